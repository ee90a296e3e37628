// bench-deps: agenda_app agenda_tasks agenda_accounts agenda_workorders agenda_news agenda_vouchers agenda_calendar agenda_reports agenda_messaging agenda_ui agenda_schema agenda_base agenda_demodb
// What the work-order page's options and date sorts cost on a big company: the main window started
// as the program starts it, the "Ordenes de Trabajo" page shown with every technician's orders, and
// each of its options ("Pendientes", "Finalizadas", "Facturadas", "Todas") chosen, from the click
// until the event loop is idle, then each of its date headers clicked under that option ("Fh.Carga",
// "Fh.Inicio", "Fh. Fin", each a reload ordered by that date), and the page's own load grouped by
// customer. Medians of six rounds, every option in turn in each round. Each option's and sort's rows
// are counted (the page lists at most its TOP, 500 unless the operator asks for another number).
//
//   AGENDA_BENCH_TAREAS=1000000 AGENDA_BENCH_CARPETA=/tmp/co1m taskset -c 2 build/bench/bench_ordenes_opciones
//
// AGENDA_BENCH_CARPETA keeps the generated company (DEMO.db) between runs; a folder that holds one
// is used as it is. AGENDA_BENCH_VUELTAS: another count of rounds.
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
#include <cstdio>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

void hastaOcioso() { bench::hastaOcioso(3); }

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
    if (!ordenes) return 1;
    w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    hastaOcioso();
    w->Ordenes().ChkVerTodas->setCheckState(Qt::Checked);
    ordenes->setCampoOrden(QString());
    ordenes->CargarListV();
    hastaOcioso();
    std::printf("company of %d tasks in %s\n", tareas, qPrintable(carpeta));

    bool ok = false;
    int vueltas = qEnvironmentVariableIntValue("AGENDA_BENCH_VUELTAS", &ok);
    if (!ok || vueltas <= 0) vueltas = 6;
    const struct {
        int indice;
        const char* nombre;
    } opciones[] = {{0, "Pendientes"}, {1, "Finalizadas"}, {3, "Facturadas"}, {2, "Todas"}};
    const struct {
        const char* caption;
        const char* campo;
    } fechas[] = {{"Fh.Carga", "V_MV_CPTE.FECHA"}, {"Fh.Inicio", "V_MV_CPTE.FECHAESTINICIO"}, {"Fh. Fin", "V_MV_CPTE.FECHAESTFIN"}};
    std::map<std::string, std::vector<double>> tiempos;
    std::map<std::string, int> filas;
    std::vector<std::string> orden;
    const auto mide = [&](const std::string& nombre, const std::function<void()>& f) {
        bench::registroVacio();
        const double t = bench::ms([&] {
            f();
            hastaOcioso();
        });
        if (!tiempos.count(nombre)) orden.push_back(nombre);
        tiempos[nombre].push_back(t);
        filas[nombre] = ordenes->Modelo()->rowCount();
    };
    for (int v = 0; v < vueltas; ++v)
        for (const auto& o : opciones) {
            // The option chosen, in the page's default order (by date as stored).
            ordenes->setCampoOrden(QString());
            ordenes->ChkAgruparCliente->setChecked(false);
            mide(std::string(o.nombre), [&] { ordenes->OptOrdenes[size_t(o.indice)]->click(); });
            for (const auto& f : fechas) {
                const int columna = int(workorders::ColumnasOrdenes().indexOf(QString::fromUtf8(f.caption)));
                mide(std::string(o.nombre) + ", " + f.caption, [&] { ordenes->lvwDB_ColumnClick(columna); });
            }
            // Grouped by customer: the page's own load.
            ordenes->ChkAgruparCliente->setChecked(true);
            mide(std::string(o.nombre) + ", grouped", [&] { ordenes->CargarListV(false); });
            ordenes->ChkAgruparCliente->setChecked(false);
        }
    std::printf("%-36s %10s %10s %10s %6s\n", "option / sort", "median ms", "min ms", "max ms", "rows");
    const double pendientes = bench::median(tiempos["Pendientes"]);
    for (const std::string& n : orden) {
        const std::vector<double>& t = tiempos[n];
        std::printf("%-36s %10.1f %10.1f %10.1f %6d   (%.2f x Pendientes)\n", n.c_str(), bench::median(t),
                    *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()), filas[n],
                    bench::median(t) / pendientes);
    }
    ordenes->setCampoOrden(QString());
    w.reset();
    data::resetBasesDeDatos();
    return 0;
}
