// bench-deps: agenda_reports agenda_schema
// The task-time report over 200,000 worked-hours rows of a year (300 customers, the seeded
// technicians): the report as the page runs it (the report query with its bound period through
// the data layer, the grouped grid with its totals, the chart's query and slices), per customer and
// day and per technician and day. Against the bare engine running the same two queries, written
// for SQLite, and reading every column's native value in its own step loop, in the same run.
#include "support/SinPantalla.h"
#include "MotorBench.h"
#include "BenchSupport.h"
#include "support/AbreEmbebida.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "reports/InformeTareas.h"
#include "schema/Fixtures.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kFilas = 200000;
constexpr int kClientes = 300;

std::unique_ptr<schema::TestDatabases> g_dbs;

void creaDatos() {
    g_dbs = bench::empresaSinFilas();
    sqlite3* db = g_dbs->company();
    bench::ejecuta(db, "BEGIN");
    sqlite3_stmt* cta = nullptr;
    sqlite3_stmt* dia = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPOVISTA, TITULO) VALUES (?, ?, 'CL', 0)", -1,
                       &cta, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, FECHA, CUENTA, IDTECNICO, DESCRIPCION, MINUTOS) "
                       "VALUES ('OT', ?, ?, ?, ?, 'MANTENIMIENTO PREVENTIVO', ?)",
                       -1, &dia, nullptr);
    auto texto = [](sqlite3_stmt* s, int i, const QByteArray& v) {
        sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    };
    for (int i = 0; i < kClientes; ++i) {
        texto(cta, 1, QByteArray::number(1120100000LL + i));
        texto(cta, 2, "CLIENTE DE PRUEBA NUMERO " + QByteArray::number(i));
        sqlite3_step(cta);
        sqlite3_reset(cta);
    }
    std::mt19937 rng(20260305);
    const QDate inicio(2025, 3, 6);
    for (int i = 0; i < kFilas; ++i) {
        const QDate d = inicio.addDays(int(rng() % 365));
        texto(dia, 1, "0001" + QByteArray::number(10000000 + i / 3) + "X");
        texto(dia, 2,
              d.toString(QStringLiteral("yyyy-MM-dd")).toUtf8() + " " +
                  QByteArray::number(8 + rng() % 10).rightJustified(2, '0') + ":00:00");
        texto(dia, 3, QByteArray::number(1120100000LL + rng() % kClientes));
        texto(dia, 4, QByteArray::number(1 + rng() % 6).rightJustified(4, ' '));
        sqlite3_bind_int(dia, 5, int(15 + rng() % 240));
        sqlite3_step(dia);
        sqlite3_reset(dia);
    }
    sqlite3_finalize(cta);
    sqlite3_finalize(dia);
    bench::ejecuta(db, "COMMIT");
    bench::ejecuta(db, "ANALYZE");
}

void conecta() { testsupport::abreEmbebida(g_dbs->companyDatabase(), QStringLiteral("ADMIN"), false); }

reports::FiltroInforme filtro(reports::TipoInforme tipo) {
    reports::FiltroInforme f;
    f.tipo = tipo;
    f.desde = QDate(2025, 3, 6);
    f.hasta = QDate(2026, 3, 5);
    return f;
}

reports::InformeTareas g_informe;

qint64 informe(reports::TipoInforme tipo) {
    g_informe.Buscar(filtro(tipo));
    return g_informe.grilla().totalMinutos + qint64(g_informe.grafico().size());
}

// The bare engine: the report's grouping and the chart's, each read column by column.
qint64 bare(bool porCliente) {
    sqlite3* db = g_dbs->company();
    const char* informeSql =
        porCliente ? "SELECT D.CUENTA, strftime('%Y%m%d', D.FECHA) AS F, COUNT(*), C.DESCRIPCION, SUM(D.MINUTOS) "
                     "FROM V_MV_DIARIOS D LEFT JOIN MA_CUENTAS C ON D.CUENTA = C.CODIGO "
                     "WHERE D.TC = 'OT' AND D.FECHA >= ?1 AND D.FECHA <= ?2 GROUP BY D.CUENTA, F, C.DESCRIPCION "
                     "ORDER BY D.CUENTA, F"
                   : "SELECT D.IDTECNICO, strftime('%Y%m%d', D.FECHA) AS F, COUNT(*), T.NOMBRE, SUM(D.MINUTOS) "
                     "FROM V_MV_DIARIOS D LEFT JOIN V_TA_TECNICOS T ON D.IDTECNICO = T.IDTECNICO "
                     "WHERE D.TC = 'OT' AND D.FECHA >= ?1 AND D.FECHA <= ?2 GROUP BY D.IDTECNICO, F, T.NOMBRE "
                     "ORDER BY D.IDTECNICO, F";
    const char* graficoSql =
        porCliente ? "SELECT D.CUENTA, SUM(D.MINUTOS), C.DESCRIPCION FROM V_MV_DIARIOS D LEFT JOIN MA_CUENTAS C "
                     "ON D.CUENTA = C.CODIGO WHERE D.TC = 'OT' AND D.FECHA >= ?1 AND D.FECHA <= ?2 "
                     "GROUP BY D.CUENTA, C.DESCRIPCION"
                   : "SELECT D.IDTECNICO, SUM(D.MINUTOS), T.NOMBRE FROM V_MV_DIARIOS D LEFT JOIN V_TA_TECNICOS T "
                     "ON D.IDTECNICO = T.IDTECNICO WHERE D.TC = 'OT' AND D.FECHA >= ?1 AND D.FECHA <= ?2 "
                     "GROUP BY D.IDTECNICO, T.NOMBRE";
    qint64 minutos = 0, items = 0;
    for (const char* sql : {informeSql, graficoSql}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        sqlite3_bind_text(st, 1, "2025-03-06 00:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "2026-03-05 23:59:59", -1, SQLITE_STATIC);
        std::vector<QVariant> celdas;
        const bool esInforme = sql == informeSql;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_INTEGER) celdas.emplace_back(sqlite3_column_int64(st, c));
                else
                    celdas.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                          sqlite3_column_bytes(st, c)));
            }
            if (esInforme) minutos += sqlite3_column_int64(st, 4);
            else ++items;
        }
        sqlite3_finalize(st);
    }
    return minutos + items;
}

void BM_InformePorClienteDia(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(informe(reports::TipoInforme::ClienteDia));
}
void BM_DesnudoPorClienteDia(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bare(true));
}
BENCHMARK(BM_InformePorClienteDia)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DesnudoPorClienteDia)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    creaDatos();
    conecta();
    struct Caso {
        const char* nombre;
        reports::TipoInforme tipo;
        bool porCliente;
    };
    for (const Caso& c : {Caso{"customer and day", reports::TipoInforme::ClienteDia, true},
                          Caso{"technician and day", reports::TipoInforme::TecnicoDia, false}}) {
        qint64 a = 0, b = 0;
        informe(c.tipo); // warm the page cache and the translation
        bare(c.porCliente);
        const double ta = bench::bestOf(5, [&] { a = informe(c.tipo); });
        const double tb = bench::bestOf(5, [&] { b = bare(c.porCliente); });
        std::printf("%d worked-hours rows, %s: report %.1f ms, bare queries %.1f ms, ratio %.2f%s\n", kFilas, c.nombre, ta,
                    tb, ta / tb, a == b ? "" : " (totals differ!)");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    data::resetBasesDeDatos();
    g_dbs.reset();
    return 0;
}
