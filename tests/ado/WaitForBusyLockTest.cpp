// Another workstation holds the company file's write lock while this one saves: the save waits in
// steps the installed watcher sees, ends at the command time-out or when the watcher gives up
// (writing nothing, with the operator's message), completes once the lock is released, and
// anything asked of the waiting connection meanwhile is refused without reaching the engine.
// The wait's clock is the watcher's own: nothing here depends on the time it takes.
#include "AdoFixture.h"
#include "platform/ado/BusyWait.h"
#include "platform/ado/Transaction.h"
#include "platform/ado/sqlite/Extensions.h"
#include <functional>
#include <sqlite3.h>

using namespace adotest;

namespace {

// A watcher on a clock of its own: each step moves it on by the step's length and runs `alPaso`.
class Vigia : public ado::BusyWatcher {
public:
    Vigia() { ado::setBusyWatcher(this); }
    ~Vigia() override { ado::setBusyWatcher(nullptr); }
    bool waiting(qint64 esperado, qint64 limite) override {
        ++pasos;
        ultimo = esperado;
        tope = limite;
        return !abandonaEn || esperado < abandonaEn;
    }
    void ended(bool obtenido) override {
        ++finales;
        obtenidos += obtenido ? 1 : 0;
    }
    void pause(int ms) override {
        reloj += ms;
        if (alPaso) alPaso(pasos);
    }
    qint64 now() override { return reloj; }

    qint64 reloj = 1000000, ultimo = -1, tope = -1, abandonaEn = 0;
    int pasos = 0, finales = 0, obtenidos = 0;
    std::function<void(int)> alPaso;
};

class EsperaOcupada : public AdoFixture {
protected:
    void SetUp() override {
        AdoFixture::SetUp();
        otro = open();
        otro->BeginTrans(); // the other workstation's write lock, held from here
        cn->setCommandTimeout(90);
    }
    void TearDown() override {
        if (otro->TransactionLevel() > 0) otro->RollbackTrans();
        otro.reset();
        AdoFixture::TearDown();
    }
    long filas() {
        return long(otro->Execute(QStringLiteral("SELECT COUNT(*) FROM AUX_TMP"))->Fields()[0].Value().toLongLong());
    }
    // The save of one row in a scoped transaction, as the program's saves are written.
    void graba() {
        ado::Transaction tx(*cn);
        cn->Execute(QStringLiteral("INSERT INTO AUX_TMP (NUMERO) VALUES (1)"));
        tx.commit();
    }
    ado::ConnectionPtr otro;
};

TEST_F(EsperaOcupada, SinLiberarseTerminaAlTiempoLimiteSinGrabarNada) {
    Vigia v;
    try {
        graba();
        FAIL() << "the save did not wait for the lock";
    } catch (const base::VbError& e) {
        EXPECT_EQ(e.Description(), ado::busyTimeoutText(90));
        EXPECT_EQ(e.Number(), ado::errnum::StatementError) << "a lock time-out is no lost link";
    }
    ASSERT_GT(cn->Errors().Count(), 0);
    EXPECT_EQ(cn->Errors().Item(0).NativeError, ado::kLockTimeoutNative);
    EXPECT_EQ(v.tope, 90000);
    EXPECT_LT(v.ultimo, 90000);
    EXPECT_EQ(v.reloj - 1000000, 90000) << "the wait is never longer than the time-out";
    EXPECT_EQ(v.finales, 1);
    EXPECT_EQ(v.obtenidos, 0);
    EXPECT_EQ(cn->TransactionLevel(), 0);
    otro->RollbackTrans();
    EXPECT_EQ(filas(), 0);
}

TEST_F(EsperaOcupada, AbandonadaFallaEnSeguidaConElAvisoDeCancelacion) {
    Vigia v;
    v.abandonaEn = 3000;
    // The same for a batch that opens its own transaction.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        v.reloj = 1000000;
        try {
            if (vez == 0) graba();
            else cn->Execute(QStringLiteral("BEGIN TRANSACTION\rINSERT INTO AUX_TMP (NUMERO) VALUES (2)"));
            FAIL() << "the save went on after the wait was given up";
        } catch (const base::VbError& e) {
            EXPECT_EQ(e.Description(), ado::busyCancelledText());
        }
        EXPECT_GE(v.ultimo, 3000);
        EXPECT_LT(v.reloj - 1000000, 3200);
        EXPECT_EQ(v.finales, vez + 1);
        EXPECT_EQ(v.obtenidos, 0);
        EXPECT_EQ(cn->TransactionLevel(), 0);
    }
    otro->RollbackTrans();
    EXPECT_EQ(filas(), 0);
}

TEST_F(EsperaOcupada, LiberadaDuranteLaEsperaLaGrabacionTermina) {
    Vigia v;
    v.alPaso = [&](int paso) {
        if (paso == 20) otro->CommitTrans();
    };
    EXPECT_NO_THROW(graba());
    EXPECT_GE(v.pasos, 20);
    EXPECT_EQ(v.finales, 1);
    EXPECT_EQ(v.obtenidos, 1);
    EXPECT_EQ(cn->Errors().Count(), 0);
    EXPECT_EQ(filas(), 1);
}

// What an event run during a step asks of the waiting connection (a clock reading the server's
// date, a timer saving a setting, a list re-read) is refused at once: no statement reaches the
// engine, the connection is not closed under the waiting statement, and the waiting save, once
// the lock is free, completes with no error left behind.
TEST_F(EsperaOcupada, LoQuePideUnEventoDuranteLaEsperaSeRechazaSinTocarElMotor) {
    Vigia v;
    int sentencias = 0;
    bool enPaso = false;
    struct Traza {
        int* cuenta;
        bool* activa;
    } traza{&sentencias, &enPaso};
    sqlite3* h = ado::sqlite::nativeHandle(*cn);
    ASSERT_NE(h, nullptr);
    sqlite3_trace_v2(
        h, SQLITE_TRACE_STMT,
        [](unsigned, void* t, void*, void*) -> int {
            auto* x = static_cast<Traza*>(t);
            if (*x->activa) ++*x->cuenta;
            return 0;
        },
        &traza);
    QStringList rechazos;
    v.alPaso = [&](int paso) {
        enPaso = true;
        const std::vector<std::function<void()>> pedidos = {
            [&] { cn->Execute(QStringLiteral("select  getDate() as fecha")); },
            [&] { ado::Transaction tx(*cn); },
            [&] {
                ado::Recordset rs;
                rs.Open(QStringLiteral("SELECT * FROM MA_CUENTAS"), cn, ado::adOpenKeyset, ado::adLockOptimistic);
            },
            [&] { cn->setDefaultDatabase(QStringLiteral("OTRA")); },
            [&] { cn->Close(); },
        };
        if (paso == 3)
            for (const auto& pide : pedidos) {
                try {
                    pide();
                    rechazos << QStringLiteral("(aceptado)");
                } catch (const base::VbError& e) {
                    rechazos << e.Description();
                }
            }
        enPaso = false;
        if (paso == 5) otro->CommitTrans();
    };
    EXPECT_NO_THROW(graba());
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    EXPECT_EQ(rechazos, QStringList(5, ado::busyInUseText()));
    EXPECT_EQ(sentencias, 0);
    EXPECT_EQ(cn->State(), ado::adStateOpen);
    EXPECT_EQ(cn->Errors().Count(), 0) << "the refusals are not the waiting save's errors";
    EXPECT_EQ(filas(), 1);
    // Once the wait is over the connection answers again.
    EXPECT_EQ(count(QStringLiteral("MA_CUENTAS")), 4);
}

// A wait of a call made on the engine's handle itself, outside the layer's calls (the settings an
// open applies, a tool's own statement), leaves the connection usable: the next call is not taken
// for one made during that wait, and the watcher hears the wait end once.
TEST_F(EsperaOcupada, UnaEsperaFueraDeLasLlamadasNoDejaLaConexionTomada) {
    Vigia v;
    v.abandonaEn = 500;
    sqlite3* h = ado::sqlite::nativeHandle(*cn);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) & 0xFF, SQLITE_BUSY);
    EXPECT_GT(v.pasos, 0);
    otro->RollbackTrans();
    EXPECT_EQ(count(QStringLiteral("AUX_TMP")), 0);
    EXPECT_EQ(v.finales, 1);
    EXPECT_NO_THROW(graba());
    EXPECT_EQ(filas(), 1);
}

} // namespace
