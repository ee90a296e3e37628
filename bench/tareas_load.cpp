// bench-deps: agenda_tasks agenda_schema agenda_demodb
// The demo company with 100,000 planned tasks loaded the way the "Tareas" page loads them with
// "Pendientes y Finalizadas" (every task: the finished ones, then the pending ones), up to the
// first painted rows of the list: both statements with their bound values through the data layer,
// the set-wise look-ups (technicians, state catalogue, current states, the orders' worked hours),
// the rows with their kind, the summary grid, the model and the paint of the visible rows. Against
// the bare engine running every read the page runs (recorded on the data layer's connection during
// a load) on that connection, reading every column's native value in its own step loop, timed in
// turns with the page.
#include "support/SinPantalla.h"
#include "BenchSupport.h"
#include "MotorBench.h"
#include "support/AbreEmbebida.h"
#include "base/Paths.h"
#include "data/DB_Dll.h"
#include "platform/ado/sqlite/Extensions.h"
#include "tasks/ListaTareas.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kTareas = 100000;

QString g_archivo;
std::unique_ptr<QTableView> g_vista;

bench::LecturasDe g_lecturas;

// The page's path: statement, look-ups, rows, model, the first rows painted.
qint64 cargaPagina() {
    tasks::FiltroTareas f;
    f.Top = QString::number(kTareas);
    auto* m = static_cast<tasks::ModeloListaTareas*>(g_vista->model());
    tasks::ResultadoTareas r = tasks::CargaTareas(f, QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    m->Carga(std::move(r.filas), false);
    g_vista->viewport()->grab();
    return m->rowCount();
}

// The summary grid the load builds after the rows.
qint64 resumen() {
    tasks::FiltroTareas f;
    return qint64(tasks::ArmaResumen(f, QDateTime(QDate(2026, 3, 5), QTime(9, 0))).size());
}

qint64 bare() { return g_lecturas.repite(); }

void BM_PaginaTareas(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(cargaPagina());
}
void BM_ConsultaDesnuda(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bare());
}
void BM_Resumen(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(resumen());
}
BENCHMARK(BM_Resumen)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PaginaTareas)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ConsultaDesnuda)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_archivo = bench::demoCompany(dir.path(), kTareas);
    base::setDataDirForTests(dir.path());
    if (!testsupport::abreEmbebida(QFileInfo(g_archivo).completeBaseName(), QStringLiteral("ADMIN"), true)) return 1;
    g_vista = std::make_unique<QTableView>();
    auto* modelo = new tasks::ModeloListaTareas(g_vista.get());
    g_vista->setModel(modelo);
    g_vista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g_vista->verticalHeader()->setDefaultSectionSize(22);
    g_vista->resize(1200, 700);
    g_vista->show();
    // Every task pending, so that the "Pendientes" view lists all of them.
    sqlite3_exec(ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion()), "UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = NULL",
                 nullptr, nullptr, nullptr);
    qint64 a = 0, b = 0;
    cargaPagina(); // warm the page cache and the translation
    // The data layer's own connection: the engine with the company's collation registered.
    g_lecturas.graba(ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion()), [] { cargaPagina(); });
    const bench::Medianas md = bench::medianasAlternas([&] { a = cargaPagina(); }, [&] { b = bare(); });
    const double ta = md.a, tb = md.b;
    const double tr = bench::medianOf5([&] { resumen(); });
    std::printf("ratio %.2f: page to first painted rows against the engine running the page's reads\n", ta / tb);
    bench::imprimeCosteDeFallo();
    std::printf("%d tasks: page to first painted rows %.1f ms (%lld rows with the orders' worked hours), its %zu reads "
                "on the engine %.1f ms (%lld rows in all)\n",
                kTareas, ta, static_cast<long long>(a), g_lecturas.cuantas(), tb, static_cast<long long>(b));
    std::printf("summary grid after the rows: %.1f ms (whole load %.1f ms, ratio %.2f)\n", tr, ta + tr, (ta + tr) / tb);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_vista.reset();
    data::resetBasesDeDatos();
    return 0;
}
