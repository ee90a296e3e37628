// One operator action is one operation on the work-order dialogs: a second F2 queued behind the
// first stores nothing more, a save that meets another workstation's lock stores nothing and says
// so once (the dialog stays with what was typed), and a state with the finishing it causes is one
// transaction. The other workstation holds the company file's write lock on its own connection;
// this one's waits give up at once, as at the end of the command time-out.
#include "OrdenesFixture.h"

#include "base/ScriptedDialogs.h"
#include "platform/ado/BusyWait.h"
#include "platform/ado/sqlite/Extensions.h"
#include "support/OtroPuesto.h"
#include "workorders/ABM_Varios.h"
#include "workorders/FrmOTCronograma.h"
#include "workorders/FrmStatusChange.h"
#include "workorders/FrmVerHistorialEstados.h"
#include "workorders/ModCronogramasOT.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace ordenestest {
namespace unaoperacion {

// Every wait for a lock ends at once without it (the command time-out, without the test waiting).
class SinEspera : public ado::BusyWatcher {
public:
    SinEspera() { ado::setBusyWatcher(this); }
    ~SinEspera() override { ado::setBusyWatcher(nullptr); }
    bool waiting(qint64, qint64) override {
        ++esperas;
        return false;
    }
    int esperas = 0;
};

class UnaOperacion : public OrdenesFixture {
protected:
    void SetUp() override {
        enArchivos = true;
        OrdenesFixture::SetUp();
    }
    void TearDown() override {
        sueltaBloqueo();
        OrdenesFixture::TearDown();
    }
    // The other workstation takes the write lock, if nobody holds it; answers whether it got it.
    bool tomaBloqueo() {
        sqlite3_busy_timeout(dbs->company(), 0);
        const bool ok = sqlite3_exec(dbs->company(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_busy_timeout(dbs->company(), 30000);
        return ok;
    }
    void sueltaBloqueo() {
        if (!sqlite3_get_autocommit(dbs->company())) sqlite("ROLLBACK");
    }
    QStringList mensajes() const {
        QStringList r;
        for (const auto& q : dlg->questions()) r << q.prompt;
        return r;
    }
    // A key the operator pressed twice quickly: both wait in the queue, delivered one after the other.
    static void dobleTecla(QWidget* destino, int tecla) {
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::postEvent(destino, new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier));
            QCoreApplication::postEvent(destino, new QKeyEvent(QEvent::KeyRelease, tecla, Qt::NoModifier));
        }
        QApplication::processEvents();
    }
};

// ------------------------------------------------------------------ state change

// FINALIZADA chosen for an order with an open task; the other workstation takes the lock right
// after the movement could have been stored on its own. Nothing is stored (no FINALIZADA movement
// with the order still open), the operator reads one message and no "éxito". Once the lock is let
// go, the same Guardar stores the movement, the finishing and the task's end, with one "éxito".
TEST_F(UnaOperacion, EstadoQueFinalizaEsUnaSolaTransaccion) {
    const QString ot = QStringLiteral("000200000061X");
    orden(ot);
    tarea(ot, "   1", 90);
    FrmStatusChange f;
    f.pOT = ot;
    f.show();
    f.txtIdStatus->setText("5");
    f.txtDetalle->setPlainText("Trabajo terminado");
    const auto antes = foto();
    {
        SinEspera sinEspera;
        testsupport::OtroPuesto otro(QStringLiteral("SELECT * FROM V_TA_STATUS WHERE CODIGOESTADO"),
                                     [&] { ASSERT_TRUE(tomaBloqueo()); });
        f.cmdGuardar_Click();
        ASSERT_TRUE(otro.actuo());
    }
    sueltaBloqueo();
    const auto d = cambiosDesde(antes);
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    ASSERT_EQ(mensajes().size(), 1) << mensajes().join('\n').toStdString();
    EXPECT_TRUE(mensajes()[0].startsWith("No se grabó el estado ni se finalizó la orden.")) << mensajes()[0].toStdString();
    EXPECT_TRUE(mensajes()[0].contains("No se guardó nada")) << mensajes()[0].toStdString();
    EXPECT_TRUE(f.isVisible());

    dlg->clear();
    f.cmdGuardar_Click();
    EXPECT_EQ(mensajes(), QStringList{"Estado grabado con éxito!!!"});
    EXPECT_EQ(valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {ot}).toInt(), 1);
    EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '" + ot + "' AND FECHAREALFIN IS NOT NULL"), 1);
    EXPECT_EQ(cuenta("V_MV_STATUS", "IDCOMPROBANTE = '" + ot + "' AND IDESTADO = '   5'"), 2);
}

// ------------------------------------------------------------------ schedule dialog

class CronogramaUnaOperacion : public UnaOperacion {
protected:
    void SetUp() override {
        UnaOperacion::SetUp();
        orden(plantilla, false, true);
        sqlite("UPDATE V_MV_CPTE SET FECHAESTINICIO = '2027-03-14 00:00:00' WHERE IDCOMPROBANTE = ?", {plantilla});
        sqlite("INSERT INTO V_MV_CRONOGRAMA (Cuenta, CodigoMant, IdComprobante, Frecuencia, CADA, Fecha_Inicio, "
               "Repeticiones, Total_Repeticiones, Principal) VALUES ('1120100001', '', ?, 'M', 1, "
               "'2027-03-14 00:00:00', 3, 0, 1)",
               {plantilla});
        ModCronogramasOT::RegenerarCronograma(plantilla, false);
        f.nroOt = plantilla;
        f.CargarOT();
        f.show();
        // The operator changes "cada 1" to "cada 2" months.
        f.TxtFields[0]->setText("2");
    }
    // The master's step and the steps its pending occurrences were written with agree.
    void serieCoherente() {
        const int cada = valor("SELECT CADA FROM V_MV_CRONOGRAMA WHERE IdComprobante = ?", {plantilla}).toInt();
        EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "IdComprobanteOrigen = '" + plantilla + "' AND IdComprobante = '0'"), 3);
        EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "IdComprobanteOrigen = '" + plantilla + "' AND CADA <> " +
                                                QString::number(cada)),
                  0)
            << "the master says every " << cada << " months, its occurrences another series";
    }
    const QString plantilla = QStringLiteral("000100000071X");
    workorders::FrmOTCronograma f;
};

// F2 twice: one save; the second key finds the dialog accepted and hidden and saves nothing.
TEST_F(CronogramaUnaOperacion, UnSegundoF2NoVuelveAGuardar) {
    int borrados = 0;
    sqlite3* h = ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion());
    ASSERT_NE(h, nullptr);
    auto traza = [](unsigned, void* n, void* st, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
        if (sql && QString::fromUtf8(sql).contains(QStringLiteral("DELETE"), Qt::CaseInsensitive)) ++*static_cast<int*>(n);
        return 0;
    };
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, traza, &borrados);
    dobleTecla(f.TxtFields[0], Qt::Key_F2);
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    EXPECT_TRUE(f.Aceptar);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(borrados, 1) << "a second save ran on the hidden dialog";
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join('\n').toStdString();
    serieCoherente();
    EXPECT_EQ(valor("SELECT CADA FROM V_MV_CRONOGRAMA WHERE IdComprobante = ?", {plantilla}).toInt(), 2);
}

// Another workstation holds the lock when F2 is pressed (twice, quickly): nothing is stored, the
// operator is told once (one wait, one press), and the dialog stays open, not accepted, with "2"
// typed. Once the lock is let go, F2 stores the new series.
TEST_F(CronogramaUnaOperacion, ConElBloqueoNoGuardaNadaYQuedaAbierto) {
    const auto antes = foto();
    {
        SinEspera sinEspera;
        ASSERT_TRUE(tomaBloqueo());
        dobleTecla(f.TxtFields[0], Qt::Key_F2);
        EXPECT_LE(sinEspera.esperas, 2); // one per F2: the first time-out ends each operation
    }
    sueltaBloqueo();
    const auto d = cambiosDesde(antes);
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    EXPECT_FALSE(f.Aceptar);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.TxtFields[0]->text(), "2");
    ASSERT_FALSE(mensajes().isEmpty());
    for (const QString& m : mensajes()) EXPECT_TRUE(m.startsWith("El cronograma no se grabó.")) << m.toStdString();
    // Once: the second F2, queued behind the first, was pressed while the first ran.
    EXPECT_EQ(mensajes().size(), 1);

    dlg->clear();
    dobleTecla(f.TxtFields[0], Qt::Key_F2);
    EXPECT_TRUE(f.Aceptar);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join('\n').toStdString();
    serieCoherente();
    EXPECT_EQ(valor("SELECT CADA FROM V_MV_CRONOGRAMA WHERE IdComprobante = ?", {plantilla}).toInt(), 2);
}

// The other workstation tries to take the lock just before the pending occurrences are deleted:
// the save is one transaction, so it cannot come in between; the series the operator typed is
// stored whole, master and occurrences alike.
TEST_F(CronogramaUnaOperacion, NadieSeMeteEntreElMaestroYSusRepeticiones) {
    bool tomado = false;
    {
        SinEspera sinEspera;
        testsupport::OtroPuesto otro(QStringLiteral("DELETE"), [&] { tomado = tomaBloqueo(); });
        f.CmdAceptar_Click();
        ASSERT_TRUE(otro.actuo());
    }
    sueltaBloqueo();
    EXPECT_FALSE(tomado) << "another workstation came in between two statements of the save";
    serieCoherente();
    EXPECT_TRUE(f.Aceptar);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join('\n').toStdString();
}

// ------------------------------------------------------------------ state history

// The history page opened as the work-order page opens it (not modal, deleted on close) while the
// main window goes away as its page is built: the page is built without running window events,
// so the window goes once it is over, and nothing runs on a deleted window.
TEST_F(UnaOperacion, HistorialSobreviveAlCierreDuranteLaCarga) {
    const QString ot = QStringLiteral("000200000062X");
    orden(ot);
    for (int i = 0; i < 60; ++i)
        movimiento(1000 + i, ot, QString(), i % 2 ? "   3" : "   4",
                   QStringLiteral("2026-12-%1 09:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
    auto* principal = new QWidget;
    principal->show();
    auto* h = new FrmVerHistorialEstados(principal);
    h->setAttribute(Qt::WA_DeleteOnClose, true);
    h->pOT = ot;
    h->setModal(false);
    QPointer<FrmVerHistorialEstados> vivo(h);
    QPointer<QWidget> p(principal);
    QTimer::singleShot(0, principal, [p] { delete p.data(); });
    h->show();
    EXPECT_TRUE(vivo) << "the window was deleted while its page was built";
    QApplication::processEvents();
    EXPECT_FALSE(vivo);
    EXPECT_FALSE(p);
}

} // namespace unaoperacion
} // namespace ordenestest
