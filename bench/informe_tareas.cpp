// bench-deps: agenda_reports agenda_schema
// The task-time report over 200,000 worked-hours rows of a year (300 customers, the seeded
// technicians): the report as the page runs it (the report query with its bound period through
// the data layer, the grouped grid with its totals, the chart's query and slices), per customer and
// day and per technician and day. Against the bare engine running the very statements the layer
// runs for both queries in a plain step loop, every value read and discarded; medians of 5 runs
// taken in turn, the ratio printed first.
#include "support/SinPantalla.h"
#include "MotorBench.h"
#include "BenchSupport.h"
#include "support/AbreEmbebida.h"
#include "support/SentenciasMotor.h"
#include "platform/ado/sqlite/Extensions.h"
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

// The bare engine: the very statements the data layer runs for the report and its chart (their
// literals taken out and translated as the layer does), each in a plain step loop on the same
// connection, every value read and discarded.
qint64 bare(reports::TipoInforme tipo) {
    auto& cn = *data::gBaseDatos().gCnn;
    sqlite3* db = ado::sqlite::nativeHandle(cn);
    const reports::FiltroInforme f = filtro(tipo);
    const reports::Sentencia informeSql = reports::ArmaConsulta(f), graficoSql = reports::ArmaConsultaGrafico(f);
    qint64 minutos = 0, items = 0;
    for (const reports::Sentencia* s : {&informeSql, &graficoSql}) {
        const bool esInforme = s == &informeSql;
        for (const testsupport::SentenciaMotor& m : testsupport::sentenciasMotor(cn, s->sql, s->valores)) {
            sqlite3_stmt* st = nullptr;
            const QByteArray sql = m.sql.toUtf8();
            sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
            testsupport::enlazaMotor(st, m);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const int n = sqlite3_column_count(st);
                for (int c = 0; c < n; ++c) {
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
                    case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
                    case SQLITE_NULL: break;
                    default: benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                    }
                }
                if (esInforme) minutos += sqlite3_column_int64(st, 4);
                else ++items;
            }
            sqlite3_finalize(st);
        }
    }
    return minutos + items;
}

void BM_InformePorClienteDia(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(informe(reports::TipoInforme::ClienteDia));
}
void BM_DesnudoPorClienteDia(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bare(reports::TipoInforme::ClienteDia));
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
    };
    for (const Caso& c : {Caso{"customer and day", reports::TipoInforme::ClienteDia},
                          Caso{"technician and day", reports::TipoInforme::TecnicoDia}}) {
        qint64 a = 0, b = 0;
        informe(c.tipo); // warm the page cache and the translation
        bare(c.tipo);
        std::vector<double> ta, tb;
        for (int r = 0; r < 5; ++r) {
            ta.push_back(bench::msOf([&] { a = informe(c.tipo); }));
            tb.push_back(bench::msOf([&] { b = bare(c.tipo); }));
        }
        const double ma = bench::median(ta), mb = bench::median(tb);
        std::printf("ratio %.2f: %d worked-hours rows, %s: report %.1f ms, its statements in a bare step loop %.1f ms%s\n",
                    ma / mb, kFilas, c.nombre, ma, mb, a == b ? "" : " (totals differ!)");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    data::resetBasesDeDatos();
    g_dbs.reset();
    return 0;
}
