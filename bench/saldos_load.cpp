// bench-deps: agenda_accounts agenda_schema
// The balances of 20,000 customer accounts (two ledger lines each, in two business units) loaded
// the way the "Saldos" page loads them, up to the first painted rows of the grid: the statement
// with its bound values through the data layer, the grid's model over the result, the totals and
// the paint of the visible rows. Against the bare engine running the statement the page runs (as
// the engine reads it, with the same bound values) on the data layer's own connection and reading
// every column's native value in its own step loop, timed in turns with the page.
#include "support/SinPantalla.h"
#include "MotorBench.h"
#include "accounts/Saldos.h"
#include "BenchSupport.h"
#include "support/AbreEmbebida.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "schema/Fixtures.h"
#include "platform/ado/sqlite/Extensions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kCuentas = 20000;

std::unique_ptr<schema::TestDatabases> g_dbs;
std::unique_ptr<QTableView> g_vista;

void creaDatos() {
    g_dbs = bench::empresaSinFilas();
    sqlite3* db = g_dbs->company();
    bench::ejecuta(db, "BEGIN");
    sqlite3_stmt* cta = nullptr;
    sqlite3_stmt* adic = nullptr;
    sqlite3_stmt* asi = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPOVISTA, TITULO) VALUES (?, ?, 'CL', 0)", -1,
                       &cta, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO MA_CUENTASADIC (CODIGO, TELEFONO, FAX, CONTACTO, MAIL) VALUES (?, ?, ?, ?, ?)", -1,
                       &adic, nullptr);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO MV_ASIENTOS (CUENTA, [DEBE-HABER], IMPORTE, UNEGOCIO, FECHA, TC, SUCURSAL, NUMERO, LETRA) "
        "VALUES (?, ?, ?, ?, '2026-03-01 00:00:00', 'FC', '0001', '00000001', 'A')",
        -1, &asi, nullptr);
    auto texto = [](sqlite3_stmt* s, int i, const QByteArray& v) {
        sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    };
    for (int i = 0; i < kCuentas; ++i) {
        const QByteArray codigo = QByteArray::number(1120100000LL + i);
        texto(cta, 1, codigo);
        texto(cta, 2, "CLIENTE DE PRUEBA NUMERO " + QByteArray::number(i));
        sqlite3_step(cta);
        sqlite3_reset(cta);
        texto(adic, 1, codigo);
        texto(adic, 2, "11 4" + QByteArray::number(100000 + i % 900000));
        texto(adic, 3, "11 15" + QByteArray::number(1000000 + i));
        texto(adic, 4, "CONTACTO " + QByteArray::number(i));
        texto(adic, 5, "cliente" + QByteArray::number(i) + "@correo.com.ar");
        sqlite3_step(adic);
        sqlite3_reset(adic);
        for (int l = 0; l < 2; ++l) {
            texto(asi, 1, codigo);
            texto(asi, 2, l == 0 ? "D" : "H");
            sqlite3_bind_double(asi, 3, l == 0 ? 1000.0 + i % 977 : 150.25 * (i % 7));
            texto(asi, 4, l == 0 ? "   1" : "   2");
            sqlite3_step(asi);
            sqlite3_reset(asi);
        }
    }
    sqlite3_finalize(cta);
    sqlite3_finalize(adic);
    sqlite3_finalize(asi);
    bench::ejecuta(db, "COMMIT");
}

void conecta() { testsupport::abreEmbebida(g_dbs->companyDatabase(), QStringLiteral("ADMIN"), false); }

accounts::VistaSaldos g_vistaSaldos = accounts::VistaSaldos::Lista;

// The page's path: statement, result, model, totals, the first rows painted.
qint64 cargaPagina() {
    accounts::FiltroSaldos f;
    const accounts::SentenciaSaldos s = accounts::ArmaSentenciaSaldos(f);
    std::shared_ptr<ado::Recordset> rs;
    data::gBaseDatos().AbrirRecordset(s.sql, s.valores, rs);
    auto* m = static_cast<accounts::ModeloSaldos*>(g_vista->model());
    m->Carga(rs, g_vistaSaldos, QStringLiteral("Clientes"), QStringLiteral("/nonexistent/"));
    const accounts::TotalesSaldos t = accounts::Totalizar(*m);
    g_vista->viewport()->grab();
    return m->rowCount() + t.TotalCasos();
}

// The page's own statement on the page's own connection, stepped through.
qint64 bare() {
    accounts::FiltroSaldos f;
    const accounts::SentenciaSaldos s = accounts::ArmaSentenciaSaldos(f);
    static const QByteArray sql = bench::traducida(s.sql);
    return bench::pasoSimple(ado::sqlite::nativeHandle(*data::gBaseDatos().gCnn), sql, s.valores) * 2;
}

void BM_PaginaSaldos(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(cargaPagina());
}
void BM_ConsultaDesnuda(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bare());
}
BENCHMARK(BM_PaginaSaldos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConsultaDesnuda)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    creaDatos();
    conecta();
    g_vista = std::make_unique<QTableView>();
    g_vista->setModel(new accounts::ModeloSaldos(g_vista.get()));
    g_vista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g_vista->verticalHeader()->setDefaultSectionSize(27);
    g_vista->resize(1200, 700);
    g_vista->show();
    qint64 a = 0, b = 0;
    cargaPagina(); // warm the page cache and the translation
    bare();
    const bench::Medianas md = bench::medianasAlternas([&] { a = cargaPagina(); }, [&] { b = bare(); });
    const double ta = md.a, tb = md.b;
    std::printf("ratio %.2f: page to first painted rows against the engine reading the same rows\n", ta / tb);
    bench::imprimeCosteDeFallo();
    std::printf("%d accounts: page to first painted rows %.1f ms, bare query %.1f ms%s\n", kCuentas, ta, tb,
                a == b ? "" : " (row counts differ!)");
    // The picture view: rows of 62 pixels with the account's picture (here the kind's, as no
    // thumbnail exists).
    g_vistaSaldos = accounts::VistaSaldos::Iconos;
    g_vista->verticalHeader()->setDefaultSectionSize(62);
    qint64 c = 0;
    const double ti = bench::medianasAlternas([&] { c = cargaPagina(); }, [&] { b = bare(); }).a;
    std::printf("picture view: %.1f ms, ratio %.2f\n", ti, ti / tb);
    g_vistaSaldos = accounts::VistaSaldos::Lista;
    g_vista->verticalHeader()->setDefaultSectionSize(27);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_vista.reset();
    data::resetBasesDeDatos();
    g_dbs.reset();
    return 0;
}
