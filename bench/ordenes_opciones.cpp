// bench-deps: agenda_app agenda_tasks agenda_accounts agenda_workorders agenda_news agenda_vouchers agenda_calendar agenda_reports agenda_messaging agenda_ui agenda_schema agenda_base agenda_demodb
// What the work-order page's options and date sorts cost on a big company: the main window started
// as the program starts it, the "Ordenes de Trabajo" page shown with every technician's orders (the
// company as an office has it: orders pending, finished, invoiced, cancelled and in schedules), and
// each of its options ("Pendientes", "Finalizadas", "Facturadas", "Todas") chosen, from the click
// until the event loop is idle, then each of its date headers clicked under that option ("Fh.Carga",
// "Fh.Inicio", "Fh. Fin", each a reload ordered by that date), and the page's load grouped by
// customer. Each beside its bare reads: every statement that read rows during one untimed run of the
// same click, recorded on the program's connection and stepped through on it, each cell's native
// value read (the engine's own work for the page, without the rows and texts the page makes). The
// click and its bare reads take turns at going first; medians of four rounds, every option in turn
// in each round. Each option's rows are counted (at most its TOP, 500 unless the operator asks for
// another number), and each is set against the "Pendientes" load of the same rounds.
//
//   AGENDA_BENCH_TAREAS=1000000 AGENDA_BENCH_CARPETA=/tmp/co1m taskset -c 2 build/bench/bench_ordenes_opciones
//
// AGENDA_BENCH_CARPETA keeps the generated company (DEMO.db) between runs; a folder that holds one
// is used as it is (the program brings it up to its schema when it opens it). AGENDA_BENCH_VUELTAS:
// another count of rounds.
#include "support/SinPantalla.h"
#include "BenchSupport.h"
#include "ProgramaBench.h"
#include "main/Instalacion.h"

#include "app/PaginasMain.h"
#include "app/frmMain.h"
#include "base/ScriptedDialogs.h"
#include "workorders/ListaOrdenes.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

void hastaOcioso() { bench::hastaOcioso(3); }

struct Medida {
    std::vector<double> clic, desnuda;
    int filas = 0;
    size_t lecturas = 0;
    std::unique_ptr<bench::LecturasDe> grabadas;
};

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    int tareas = 0;
    const QString carpeta = bench::preparaEmpresaGrande(dir.path(), &tareas);
    agenda_main::InstalaPrograma();
    auto w = bench::ventanaPrincipal();
    w->Form_Load();
    w->setGeometry(0, 0, 1280, 800);
    w->show();
    hastaOcioso();
    auto* ordenes = w->findChild<workorders::PaginaOrdenesTrabajo*>();
    sqlite3* db = bench::motor();
    if (!ordenes || !db) return 1;
    w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    hastaOcioso();
    w->Ordenes().ChkVerTodas->setCheckState(Qt::Checked);
    ordenes->setCampoOrden(QString());
    ordenes->CargarListV();
    hastaOcioso();
    std::printf("company of %d tasks in %s\n", tareas, qPrintable(carpeta));

    bool ok = false;
    int vueltas = qEnvironmentVariableIntValue("AGENDA_BENCH_VUELTAS", &ok);
    if (!ok || vueltas <= 0) vueltas = 4;
    const struct {
        int indice;
        const char* nombre;
    } opciones[] = {{0, "Pendientes"}, {1, "Finalizadas"}, {3, "Facturadas"}, {2, "Todas"}};
    const char* fechas[] = {"Fh.Carga", "Fh.Inicio", "Fh. Fin"};
    std::map<std::string, Medida> medidas;
    std::vector<std::string> orden;
    // One click: its reads recorded on its first run (untimed), then the click and its bare reads in
    // turns. `antes` puts the page where the click starts from, untimed.
    const auto mide = [&](int vuelta, const std::string& nombre, const std::function<void()>& antes,
                          const std::function<void()>& clic) {
        Medida& m = medidas[nombre];
        if (!m.grabadas) {
            orden.push_back(nombre);
            m.grabadas = std::make_unique<bench::LecturasDe>();
            antes();
            m.grabadas->graba(db, [&] {
                clic();
                hastaOcioso();
            });
            m.lecturas = m.grabadas->cuantas();
        }
        const auto delClic = [&] {
            antes();
            bench::registroVacio();
            m.clic.push_back(bench::ms([&] {
                clic();
                hastaOcioso();
            }));
            m.filas = ordenes->Modelo()->rowCount();
        };
        const auto laDesnuda = [&] {
            bench::registroVacio();
            m.desnuda.push_back(bench::ms([&] { m.grabadas->repite(); }));
        };
        bench::enTurnos(vuelta, delClic, laDesnuda);
    };
    const auto sinAgrupar = [&] {
        ordenes->setCampoOrden(QString());
        ordenes->ChkAgruparCliente->setChecked(false);
    };
    for (int v = 0; v < vueltas; ++v)
        for (const auto& o : opciones) {
            // The option chosen, in the page's default order (by date as stored), from another option.
            mide(v, o.nombre,
                 [&] {
                     sinAgrupar();
                     ordenes->OptOrdenes[size_t(o.indice == 0 ? 2 : 0)]->setChecked(true);
                 },
                 [&] { ordenes->OptOrdenes[size_t(o.indice)]->click(); });
            for (const char* f : fechas) {
                const int columna = int(workorders::ColumnasOrdenes().indexOf(QString::fromUtf8(f)));
                mide(v, std::string(o.nombre) + ", " + f, [&] { ordenes->setCampoOrden(QString()); },
                     [&] { ordenes->lvwDB_ColumnClick(columna); });
            }
            // Grouped by customer: the page's own load.
            mide(v, std::string(o.nombre) + ", grouped",
                 [&] {
                     ordenes->setCampoOrden(QString());
                     ordenes->ChkAgruparCliente->setChecked(true);
                 },
                 [&] { ordenes->CargarListV(false); });
            ordenes->ChkAgruparCliente->setChecked(false);
        }
    std::printf("%-26s %9s %9s %9s %9s %7s %6s %5s %s\n", "option / sort", "click ms", "min", "max", "bare ms", "ratio",
                "rows", "reads", "click / Pendientes");
    const double pendientes = bench::median(medidas["Pendientes"].clic);
    for (const std::string& n : orden) {
        const Medida& m = medidas[n];
        const double c = bench::median(m.clic), d = bench::median(m.desnuda);
        std::printf("%-26s %9.1f %9.1f %9.1f %9.1f %7.2f %6d %5zu %.2f\n", n.c_str(), c,
                    *std::min_element(m.clic.begin(), m.clic.end()), *std::max_element(m.clic.begin(), m.clic.end()), d,
                    d > 0 ? c / d : 0.0, m.filas, m.lecturas, c / pendientes);
    }
    sinAgrupar();
    ordenes->OptOrdenes[0]->setChecked(true);
    medidas.clear(); // the recorded reads finalized while their connection is open
    w.reset();
    data::resetBasesDeDatos();
    return 0;
}
