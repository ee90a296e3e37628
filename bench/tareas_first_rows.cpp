// bench-deps: agenda_tasks agenda_schema agenda_demodb
// The "Tareas" list of the demo company with 100,000 pending tasks, up to its first painted rows:
// the list's statement with its bound values through the data layer, the set-wise look-ups, the
// rows, the model and the paint of the visible rows. Against the list's own statement, recorded as
// the engine received it (bound values written in) and stepped to its end in a plain loop with each
// value read and thrown away, in the same run: medians of 5 runs of each, taken in turns. The summary
// grid, filled after the list is painted, is timed on its own.
#include "support/SinPantalla.h"
#include "BenchSupport.h"
#include "support/AbreEmbebida.h"
#include "base/Paths.h"
#include "data/DB_Dll.h"
#include "platform/ado/sqlite/Extensions.h"
#include "tasks/ListaTareas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTareas = 100000;
const QDateTime kAhora(QDate(2026, 3, 5), QTime(9, 0));

std::unique_ptr<QTableView> g_vista;
bool g_graba = false;
std::string g_sentencia; // the list's statement as the engine ran it

int traza(unsigned tipo, void*, void* p, void*) {
    if (tipo != SQLITE_TRACE_STMT || !g_graba || !g_sentencia.empty()) return 0;
    char* e = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    if (e && std::string(e).find("V_MV_CpteTareas.*") != std::string::npos) g_sentencia = e;
    sqlite3_free(e);
    return 0;
}

tasks::FiltroTareas filtro() {
    tasks::FiltroTareas f;
    f.Opcion = tasks::VT_Pendientes;
    f.Top = QString::number(kTareas);
    return f;
}

std::shared_ptr<tasks::HorasPorLeer> g_horas;

tasks::ModeloListaTareas* modelo() { return static_cast<tasks::ModeloListaTareas*>(g_vista->model()); }

// The page's path: statement, look-ups, rows (with the worked hours of the orders of the first
// rows), model, the first rows painted.
qint64 primerasFilas() {
    tasks::ResultadoTareas r = tasks::CargaTareas(filtro(), kAhora, {}, tasks::kFilasPrimeraVista);
    modelo()->Carga(std::move(r.filas), false);
    g_horas = std::move(r.horasPorLeer);
    g_vista->viewport()->grab();
    return modelo()->rowCount();
}

// After the paint: the other orders' worked hours placed.
qint64 restoDeHoras() {
    if (g_horas) modelo()->CompletaHoras(*g_horas);
    return modelo()->rowCount();
}

qint64 resumen() { return qint64(tasks::ArmaResumen(filtro(), kAhora).size()); }

// The list's statement in a plain step loop, every value read and dropped.
qint64 pasoDesnudo() {
    sqlite3* db = ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion());
    return bench::pasoSimple(db, QByteArray::fromStdString(g_sentencia));
}

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString archivo = bench::demoCompany(dir.path(), kTareas);
    base::setDataDirForTests(dir.path());
    if (!testsupport::abreEmbebida(QFileInfo(archivo).completeBaseName(), QStringLiteral("ADMIN"), true)) return 1;
    sqlite3* db = ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion());
    // Every task pending, so that the "Pendientes" view lists all of them.
    sqlite3_exec(db, "UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = NULL", nullptr, nullptr, nullptr);
    g_vista = std::make_unique<QTableView>();
    g_vista->setModel(new tasks::ModeloListaTareas(g_vista.get()));
    g_vista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g_vista->verticalHeader()->setDefaultSectionSize(22);
    g_vista->resize(1200, 700);
    g_vista->show();
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &traza, nullptr);
    g_graba = true;
    const qint64 filas = primerasFilas(); // warms the page cache; records the statement
    g_graba = false;
    if (g_sentencia.empty()) {
        std::printf("the list's statement was not seen\n");
        return 1;
    }
    const qint64 desnudas = pasoDesnudo();
    // Between two loads the program's event loop turns (the list let go before is freed there).
    const bench::Medianas m =
        bench::medianasAlternas(primerasFilas, pasoDesnudo, [] { QCoreApplication::processEvents(); });
    const double ta = m.a, tb = m.b;
    std::vector<double> th;
    qint64 completas = 0;
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        primerasFilas();
        th.push_back(bench::msOf([&] { completas = restoDeHoras(); }));
    }
    const qint64 todas = qint64(tasks::CargaTareas(filtro(), kAhora).filas.size());
    if (completas != todas) {
        std::printf("the list with its hours placed after the paint has %lld rows, a whole load %lld\n",
                    static_cast<long long>(completas), static_cast<long long>(todas));
        return 1;
    }
    const double tr = bench::medianOf5(resumen);
    std::printf("ratio first rows/plain step loop: %.2f\n", ta / tb);
    std::printf("%d tasks: the list's statement in a plain step loop %.1f ms (%lld rows; median of 5)\n", kTareas, tb,
                static_cast<long long>(desnudas));
    std::printf("%d tasks: page to first painted rows %.1f ms (%lld rows, with the worked hours of the orders of "
                "the first %d; median of 5)\n",
                kTareas, ta, static_cast<long long>(filas), tasks::kFilasPrimeraVista);
    std::printf("the other orders' worked hours, placed after the paint: %.1f ms (%lld rows in all; median of 5)\n",
                bench::median(th), static_cast<long long>(completas));
    std::printf("summary grid, after the list is painted: %.1f ms (median of 5)\n", tr);
    g_vista.reset();
    data::resetBasesDeDatos();
    return 0;
}
