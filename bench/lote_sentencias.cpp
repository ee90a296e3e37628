// bench-deps: agenda_data agenda_schema
// A statement batch of 10,000 inserts written with their values in the text, as the program's
// screens build it (GActualizarDatoScript: one text, one transaction, commit), against the engine
// doing only the same writes: one prepared insert with bound values in one transaction. On a
// company database file of the embedded engine; medians of 5 runs taken in turn. Prints that ratio
// first, then the same statements sent one by one through the data layer in one transaction, and a
// commit per row on the engine. Both sides run on the data layer's connection, with their texts or
// values made before their clocks start.
#include "BenchSupport.h"
#include "MotorBench.h"
#include "support/AbreEmbebida.h"
#include "base/Paths.h"
#include "data/DB_Dll.h"
#include "data/ModScript.h"
#include "platform/ado/Transaction.h"
#include "platform/ado/sqlite/Translator.h"
#include "platform/ado/sqlite/Extensions.h"
#include "schema/Fixtures.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kSentencias = 10000;
std::unique_ptr<schema::TestDatabases> g_dbs;
int g_serie = 0; // every run writes new values, as every real batch does

QStringList sentencias() {
    QStringList out;
    out.reserve(kSentencias);
    const int base = (g_serie++) * kSentencias;
    for (int i = 0; i < kSentencias; ++i) {
        const int n = base + i;
        out << QStringLiteral("INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, FECHA, CUENTA, IDTECNICO, DESCRIPCION, MINUTOS) "
                              "VALUES ('OT', '0001%1X', '%2/03/2026 10:%3', '%4', '   1', 'MANTENIMIENTO PREVENTIVO %5', %6)")
                   .arg(n, 8, 10, QLatin1Char('0'))
                   .arg(n % 28 + 1, 2, 10, QLatin1Char('0'))
                   .arg(n % 60, 2, 10, QLatin1Char('0'))
                   .arg(1120100000 + n % 300)
                   .arg(n)
                   .arg(15 + n % 240);
    }
    return out;
}

void vacia() { bench::ejecuta(g_dbs->company(), "DELETE FROM V_MV_DIARIOS"); }

bool lote(const QStringList& s) {
    bool fallo = false;
    long nativo = 0;
    return ModGlobal::GActualizarDatoScript(s, fallo, nativo);
}

bool capa(const QStringList& s) {
    auto& db = data::gBaseDatos();
    ado::Transaction tx(db.gCnn);
    bool ok = true;
    for (const QString& x : s) ok = db.EjecutaConsultaSQL(x) && ok;
    tx.commit();
    return ok;
}

// The engine's side of the same rows: its values made before its clock starts, as the batch's
// statements are.
struct Filas {
    std::vector<QByteArray> id, fecha, cuenta, desc;
    std::vector<int> minutos;
};

Filas filas(int cuantas = kSentencias) {
    Filas f;
    const int base = (g_serie++) * kSentencias;
    for (int i = 0; i < cuantas; ++i) {
        const int n = base + i;
        f.id.push_back("0001" + QByteArray::number(n).rightJustified(8, '0') + "X");
        f.fecha.push_back("2026-03-" + QByteArray::number(n % 28 + 1).rightJustified(2, '0') + " 10:" +
                          QByteArray::number(n % 60).rightJustified(2, '0') + ":00");
        f.cuenta.push_back(QByteArray::number(1120100000 + n % 300));
        f.desc.push_back("MANTENIMIENTO PREVENTIVO " + QByteArray::number(n));
        f.minutos.push_back(15 + n % 240);
    }
    return f;
}

// The engine alone, on the data layer's own connection: one prepared insert with bound values, in
// one transaction or a commit per row.
void motor(const Filas& f, bool unaTransaccion) {
    sqlite3* db = ado::sqlite::nativeHandle(*data::gBaseDatos().gCnn);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, FECHA, CUENTA, IDTECNICO, DESCRIPCION, MINUTOS) "
                       "VALUES ('OT', ?, ?, ?, '   1', ?, ?)",
                       -1, &st, nullptr);
    if (unaTransaccion) bench::ejecuta(db, "BEGIN IMMEDIATE");
    for (size_t i = 0; i < f.id.size(); ++i) {
        sqlite3_bind_text(st, 1, f.id[i].constData(), int(f.id[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, f.fecha[i].constData(), int(f.fecha[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 3, f.cuenta[i].constData(), int(f.cuenta[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 4, f.desc[i].constData(), int(f.desc[i].size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 5, f.minutos[i]);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    if (unaTransaccion) bench::ejecuta(db, "COMMIT");
    sqlite3_finalize(st);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir datos;
    base::setDataDirForTests(datos.path());
    schema::TestDatabases::Options o;
    o.storage = schema::TestDatabases::Storage::DataFolder;
    o.sampleRows = false;
    g_dbs = std::make_unique<schema::TestDatabases>(o);
    if (!testsupport::abreEmbebida(g_dbs->companyDatabase(), QStringLiteral("ADMIN"), false)) {
        std::fprintf(stderr, "no se pudo abrir la base\n");
        return 1;
    }
    // warm up both sides once (translations, prepared statements, the file's pages)
    lote(sentencias());
    vacia();
    capa(sentencias());
    vacia();
    std::vector<double> tLote, tCapa, tMotor, tFilaAFila;
    bool ok = true;
    for (int r = 0; r < 5; ++r) {
        const QStringList a = sentencias(), b = sentencias();
        const Filas m = filas();
        // Each batch a screen sends is a text of its own: neither side finds its translation made.
        ado::sqlite::clearTranslationCache();
        tLote.push_back(bench::msOf([&] { ok = lote(a) && ok; }));
        vacia();
        tMotor.push_back(bench::msOf([&] { motor(m, true); }));
        vacia();
        ado::sqlite::clearTranslationCache();
        tCapa.push_back(bench::msOf([&] { ok = capa(b) && ok; }));
        vacia();
        if (r < 1) { // a commit per row is slow: one run of a tenth of the rows, times ten
            const Filas d = filas(kSentencias / 10);
            tFilaAFila.push_back(10 * bench::msOf([&] { motor(d, false); }));
            vacia();
        }
    }
    const double l = bench::median(tLote), m = bench::median(tMotor), c = bench::median(tCapa);
    std::printf("ratio %.2f: a batch of %d inserts %.1f ms, the engine's prepared insert in one transaction %.1f ms%s\n",
                l / m, kSentencias, l, m, ok ? "" : " (a statement failed!)");
    bench::imprimeCosteDeFallo();
    std::printf("the same statements through the data layer one by one in one transaction %.1f ms (batch / that %.2f), "
                "a commit per row on the engine %.1f ms\n",
                c, l / c, bench::median(tFilaAFila));
    data::resetBasesDeDatos();
    g_dbs.reset();
    base::setDataDirForTests(QString());
    return 0;
}
