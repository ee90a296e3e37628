// bench-deps: agenda_app agenda_tasks agenda_accounts agenda_workorders agenda_news agenda_vouchers agenda_calendar agenda_reports agenda_messaging agenda_ui agenda_schema agenda_base agenda_demodb
// What one operator action costs on a big company, against its own write routine called bare in the
// same process: the main window started as the program starts it, the task page and the work-order
// page both loaded (the order page hidden, as an operator on the task page leaves it), each action
// timed from its command until the event loop would wait for something to happen (the notice of
// what changed delivered, the lists and the summary up to date). Medians of ten runs (for the order
// page's finish, as many as the listed orders last for, ten at most); of sixteen for the two saves,
// which take a millisecond or two of which the disk's flush alone varies by half from one save to
// the next.
//
//   - the panel's F2 on a loaded task (its description changed) against GrabaTarea on a panel
//     model loaded with the same task;
//   - the list's "Cambiar Estado" (a state that finishes nothing) against the state dialog's own
//     save of the same kind of change (GrabarEstado, the rule judged as its "Guardar" has it
//     judged): timed from the press of the dialog's "Guardar" until the event loop is idle, and,
//     on a line of its own, the whole command (the dialog built, filled and shown, then closed);
//   - the list's "Cambiar Técnico" against the same update through CambiaTecnicoFila alone;
//   - "Finalizar Seleccionadas" of 20 ticked lines against FinalizarMarcadas over 20 other lines in a
//     bare model, chosen to finish as many orders (an order's last line finishes the order);
//   - the task page's own load ("Actualizar") with its summary;
//   - on the order page, shown (the task page hidden), "Finalizar Orden" on 50 ticked orders
//     against FinalizarOrdenes over 50 other orders with as many pending lines and agenda entries each
//     (AGENDA_BENCH_ORDENES: another count);
//   - the order page's other commands that write, each against its own write routine called bare
//     on another order and followed at once by the page's own load: "Cambiar Fechas  Cronograma"
//     against CambiarFechas, its "Cambiar Estado" of a whole order against GrabarEstado,
//     "Eliminar Ordenes Seleccionadas " on 5 ticked orders against EliminarOrdenes over 5 orders
//     with as many task lines each, "Cambiar Comprobante Origen" on 2 orders of a schedule's
//     account against AceptaOrigenOT and CambiarOrigenOrdenes, and "Cambiar Cronograma " (the
//     master's schedule saved as it stands) against ActualizaCronograma; the last two with the
//     page filtered by the schedule's account;
//   - the list's pop-up commands that write ("&Finalizar Tarea (Completada)", "&Insertar Tarea",
//     "&Editar Tarea Original") and the panel's F2 on a new task and its "Borrar", each against its
//     own write routine called bare on another listed line (comandosDeLaLista);
//   - the order page's own load ("Refrescar"), shown.
//
// The two finishes are also set against their bare routine followed at once by the shown page's
// own load, run by run: a load that finds the engine's cache and log as the writes left them, as
// the action's own load does (the page's load timed by itself runs on a settled engine).
//
//   AGENDA_BENCH_TAREAS=1000000 AGENDA_BENCH_CARPETA=/tmp/co1m taskset -c 2 build/bench/bench_acciones_tareas
//
// AGENDA_BENCH_CARPETA keeps the generated company (DEMO.db) between runs; a folder that holds one
// is used as it is. AGENDA_BENCH_PERFIL=1 also prints, for each action, the statements the engine
// spent its time on (all runs together).
#include "support/SinPantalla.h"
#include "support/TrazaMotor.h"
#include "BenchSupport.h"
#include "ProgramaBench.h"
#include "main/Instalacion.h"

#include "app/PaginasMain.h"
#include "app/frmMain.h"
#include "base/Avisos.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/Runtime.h"
#include "base/ScriptedDialogs.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/ModFechas.h"
#include "platform/ado/sqlite/SqliteBackend.h"
#include "data/Sesion.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "tasks/CargaTareas.h"
#include "tasks/FrmCargaTareas.h"
#include "tasks/Grabacion.h"
#include "tasks/ListaTareas.h"
#include "tasks/PaginaTareasLista.h"
#include "tasks/PanelTareas.h"
#include "workorders/ABM_Varios.h"
#include "workorders/AccionesOrdenes.h"
#include "workorders/ListaOrdenes.h"
#include "workorders/FrmFechas.h"
#include "workorders/FrmOTCronograma.h"
#include "workorders/FrmOTOrigen.h"
#include "workorders/FrmStatusChange.h"
#include "workorders/PaginaOrdenesTrabajo.h"
#include "workorders/frmDescAdicional.h"
#include "workorders/frmTareaAdd.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

void hastaOcioso() { bench::hastaOcioso(3); }

// This thread's processor time, in milliseconds: what a step computed, without its waits for the
// disk (every commit waits for its flush, which varies by half from one commit to the next).
double procesador() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double g_procesador = 0; // of the last step timed

double ms(const std::function<void()>& f) {
    QElapsedTimer t;
    const double p0 = procesador();
    t.start();
    f();
    const double r = double(t.nsecsElapsed()) / 1e6;
    g_procesador = procesador() - p0;
    return r;
}

struct Medida {
    const char* nombre;
    std::vector<double> accion, desnuda;
    // The shown page's load that the bare routine's notice brings right after it, with the engine's
    // cache and log as the routine left them, as the action's own load finds them.
    std::vector<double> cargaTras;
    // The processor time of each of the finishes' runs, action, bare routine and load alike.
    std::vector<double> accionCpu, desnudaCpu, cargaTrasCpu;
};

base::ScriptedDialogs* g_dlg = nullptr;

using bench::registroVacio;

// The engine's time by statement, for the action being measured.
struct Perfil {
    const char* accion = nullptr;
    std::map<const char*, std::map<QString, std::pair<int, double>>> porAccion;
    void suma(sqlite3_stmt* st, qint64 ns) {
        if (!accion) return;
        auto& e = porAccion[accion][QString::fromUtf8(sqlite3_sql(st)).simplified().left(400)];
        ++e.first;
        e.second += double(ns) / 1e6;
    }
    void imprime() const {
        for (const auto& [accion, sentencias] : porAccion) {
            std::vector<std::pair<double, QString>> orden;
            double total = 0;
            for (const auto& [sql, e] : sentencias) {
                orden.push_back({e.second, QStringLiteral("%1x %2").arg(e.first).arg(sql)});
                total += e.second;
            }
            std::sort(orden.begin(), orden.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            std::printf("\n%s: %.1f ms of statements over all runs\n", accion, total);
            for (size_t k = 0; k < orden.size() && k < 8; ++k)
                std::printf("  %9.1f ms  %s\n", orden[k].first, qPrintable(orden[k].second));
        }
    }
} g_perfil;

// A timed action inside another one (a dialog's save inside the command that shows it) has its
// statements to itself; the outer one's profile goes on after it.
double ms(const char* accion, const std::function<void()>& f) {
    const char* fuera = std::exchange(g_perfil.accion, accion);
    const double r = ms(f);
    g_perfil.accion = fuera;
    return r;
}

tasks::FrmCargaTareas* panel(app::frmMain& w) { return w.Tareas().FrmCargaTareas->findChild<tasks::FrmCargaTareas*>(); }

// The n-th pending planned line of the list (0 the first).
int lineaPendiente(tasks::PaginaTareasLista& l, int n) {
    for (int f = 0; f < l.Modelo()->rowCount(); ++f) {
        const tasks::FilaTarea& x = l.Modelo()->Fila(f);
        if (x.tipo == tasks::TipoFila::Tarea && !x.horasOrden && n-- == 0) return f;
    }
    return -1;
}


// The planned lines of an order not finished yet: finishing the last of them finishes the order,
// which writes more (the order itself, its state, its agenda entries) than a line alone.
// The rows of an order in `tabla` (with `ademas` as a further condition), as the program finds
// them: by its code in both of its stored forms and its number.
qlonglong filasDeOrden(const char* tabla, const QString& tc, const QString& orden, const char* ademas = "") {
    auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?%2")
                                                   .arg(QLatin1String(tabla), QLatin1String(ademas)),
                                               inhouse::FormasCodigo(tc.trimmed()) + QVariantList{orden});
    return rs && !rs->Eof() ? rs->Fields().Item(0).Value().toLongLong() : 0;
}

int lineasPendientes(const QString& tc, const QString& orden) {
    return int(filasDeOrden("V_MV_CPTETAREAS", tc, orden, " AND FechaRealFin IS NULL"));
}

QString ordenDe(const tasks::FilaTarea& x) { return x.clave.left(4).trimmed() + QLatin1Char('|') + x.ClaveOrden(); }

int pendientesDe(const QString& orden) { return lineasPendientes(orden.section(QLatin1Char('|'), 0, 0), orden.section(QLatin1Char('|'), 1)); }

// How many orders finishing these lines finishes.
int ordenesTerminadas(const std::vector<tasks::FilaTarea>& filas) {
    std::map<QString, int> porOrden;
    for (const tasks::FilaTarea& x : filas) ++porOrden[ordenDe(x)];
    int n = 0;
    for (const auto& [orden, lineas] : porOrden) n += lineas == pendientesDe(orden);
    return n;
}

// As many pending lines of the list as `accion`, of other orders, from row `desde` down, that
// finish as many orders as those: the bare routine then does the same work as the action. Empty
// when the list holds no such choice.
std::vector<tasks::FilaTarea> lineasComo(const tasks::PaginaTareasLista& l, int desde,
                                         const std::vector<tasks::FilaTarea>& accion) {
    const int terminan = ordenesTerminadas(accion);
    QSet<QString> ajenas;
    for (const tasks::FilaTarea& x : accion) ajenas.insert(ordenDe(x));
    // The candidates by order, in the list's order.
    std::vector<std::pair<QString, std::vector<tasks::FilaTarea>>> grupos;
    std::map<QString, size_t> indice;
    for (int f = desde; f < l.Modelo()->rowCount(); ++f) {
        const tasks::FilaTarea& x = l.Modelo()->Fila(f);
        if (x.tipo != tasks::TipoFila::Tarea || x.horasOrden || ajenas.contains(ordenDe(x))) continue;
        const auto [it, nuevo] = indice.emplace(ordenDe(x), grupos.size());
        if (nuevo) grupos.push_back({ordenDe(x), {}});
        grupos[it->second].second.push_back(x);
    }
    std::vector<tasks::FilaTarea> r;
    std::vector<bool> usado(grupos.size(), false);
    const size_t cuantas = accion.size();
    // First whole orders, the shortest first, until as many end as the action's lines end.
    std::vector<size_t> enteras;
    for (size_t g = 0; g < grupos.size(); ++g)
        if (int(grupos[g].second.size()) == pendientesDe(grupos[g].first)) enteras.push_back(g);
    std::stable_sort(enteras.begin(), enteras.end(),
                     [&](size_t a, size_t b) { return grupos[a].second.size() < grupos[b].second.size(); });
    int terminadas = 0;
    for (size_t g : enteras) {
        if (terminadas == terminan || r.size() + grupos[g].second.size() > cuantas) continue;
        r.insert(r.end(), grupos[g].second.begin(), grupos[g].second.end());
        usado[g] = true;
        ++terminadas;
    }
    // Then lines that end no order: all but one line of an order whose lines the list shows.
    for (size_t g = 0; g < grupos.size() && r.size() < cuantas; ++g) {
        if (usado[g]) continue;
        const auto& filas = grupos[g].second;
        const bool entera = int(filas.size()) == pendientesDe(grupos[g].first);
        const size_t toma = std::min(cuantas - r.size(), entera ? filas.size() - 1 : filas.size());
        r.insert(r.end(), filas.begin(), filas.begin() + qsizetype(toma));
    }
    if (r.size() != cuantas || terminadas != terminan) return {};
    return r;
}

// The list's pop-up commands that write and the panel's save of a new task and its delete, each
// against its own write routine called bare on another listed line, the two taking turns at going
// first, after one untimed run of both (whichever runs first would pay alone for the statements
// prepared and the code read in). `corridas` timed runs of each:
//
//   - "&Finalizar Tarea (Completada)" on one line (the date question answered with the preset date)
//     against FinalizarTareaFila on another line with the same answer, followed at once by the
//     page's own load (the Part reloads the list);
//   - "&Insertar Tarea": a line added to the row's order in "Insertar Tareas" ("Grabar" to idle,
//     and the whole command) against the same window, loaded the same way and never shown, checking
//     and storing its line (Datosvalidos and GrabaTarea);
//   - "&Editar Tarea Original": the additional text stored ("&Aceptar" to idle, and the whole
//     command) against the same window's "&Aceptar" on another line, never shown;
//   - the panel's F2 on a new task ("Nuevo", then the customer and task of a listed line typed and
//     checked; a new order is numbered for it) against GrabaTarea on a panel model prepared and
//     filled the same way, followed at once by the page's own load (the Part reloads the list);
//   - the panel's "Borrar" of a loaded line (the question answered Yes) against EliminarTarea on a
//     panel model loaded with another line, followed at once by the page's own load.
//
// Every line finished or deleted is of an order with another pending line, on both sides, so that
// no order is finished by them.
void comandosDeLaLista(app::frmMain& w, tasks::PaginaTareasLista& lista, std::vector<Medida>& medidas, int corridas) {
    using tasks::TipoFila;
    const auto cargaTras = [&](Medida& x) {
        const int antes = lista.Cargas;
        const double carga = ms([&] {
            lista.TbarToolsTareas_ButtonClick(QStringLiteral("Refresh"));
            hastaOcioso();
        });
        if (lista.Cargas == antes + 1) {
            x.cargaTras.push_back(carga);
            x.cargaTrasCpu.push_back(g_procesador);
        } else {
            std::printf("%s: the page's load after the bare routine did not load it\n", x.nombre);
        }
    };
    // The first pending line from row `desde` down whose order holds another pending line and is
    // not in `usadas` (then added to it); -1 when none.
    const auto lineaDe = [&](int desde, QSet<QString>& usadas) {
        for (int f = std::max(0, desde); f < lista.Modelo()->rowCount(); ++f) {
            const tasks::FilaTarea& x = lista.Modelo()->Fila(f);
            if (x.tipo != TipoFila::Tarea || x.horasOrden || usadas.contains(ordenDe(x))) continue;
            if (pendientesDe(ordenDe(x)) < 2) continue;
            usadas.insert(ordenDe(x));
            return f;
        }
        return -1;
    };
    const auto filaDe = [&](const QString& id) { return tasks::FilaDeTarea(lista.Modelo(), id, TipoFila::Tarea); };
    const auto lineaGuardada = [](const char* condicion, const QString& id) {
        auto rs = data::gBaseDatos().AbreRecordset(
            QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTETAREAS WHERE ID = ?%1").arg(QLatin1String(condicion)),
            {id.toLongLong()});
        return rs && !rs->Eof() && rs->Fields().Item(0).Value().toLongLong() > 0;
    };
    // The customer and the plate of the line's order (a task code may ask for a plate).
    const auto cuentaDe = [](const tasks::FilaElegida& e) {
        auto rs = data::gBaseDatos().AbreRecordset(
            QStringLiteral("SELECT CUENTA, MATRICULA FROM V_MV_CPTE WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
            inhouse::FormasCodigo(e.TC().trimmed()) + QVariantList{e.Orden()});
        if (!rs || rs->Eof()) return std::pair<QString, QString>();
        const QString matricula = rs->Fields().Item(1).Value().toString().trimmed();
        return std::pair(rs->Fields().Item(0).Value().toString().trimmed(),
                         matricula.isEmpty() ? QStringLiteral("AB123CD") : matricula);
    };
    const auto maxId = [] {
        auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral("SELECT MAX(ID) FROM V_MV_CPTETAREAS"));
        return rs && !rs->Eof() ? rs->Fields().Item(0).Value().toLongLong() : 0;
    };
    const int mitad = lista.Modelo()->rowCount() / 2;
    const int c0 = lista.Cargas, r0 = lista.Relecturas;

    // "&Finalizar Tarea (Completada)".
    {
        Medida fin{"list: Finalizar Tarea, one line", {}, {}};
        int cargas = 0;
        for (int vuelta = 0; vuelta <= corridas; ++vuelta) {
            QSet<QString> usadas;
            const int fa = lineaDe(40, usadas), fd = lineaDe(mitad, usadas);
            if (fa < 0 || fd < 0) {
                std::printf("Finalizar Tarea: run %d finds no lines of orders with another pending line\n", vuelta);
                break;
            }
            const tasks::FilaElegida ea = lista.Elegida(fa), ed = lista.Elegida(fd);
            const QString fecha = base::Format(ModGlobal::FechaServidor(), ModGlobal::FmtFechaHora());
            const bool cuenta = vuelta > 0;
            const auto desnuda = [&] {
                registroVacio();
                bool hecho = false;
                const double t = ms("list: Finalizar Tarea: bare", [&] { hecho = tasks::FinalizarTareaFila(ed, fecha); });
                if (!hecho) std::printf("Finalizar Tarea: the bare finish %d stored nothing\n", vuelta);
                if (!cuenta) return hastaOcioso();
                fin.desnuda.push_back(t);
                fin.desnudaCpu.push_back(g_procesador);
                cargaTras(fin);
            };
            const bool desnudaPrimero = vuelta % 2 == 0;
            if (desnudaPrimero) desnuda();
            lista.LvwDiario->selectRow(filaDe(ea.id));
            hastaOcioso();
            g_dlg->clear();
            g_dlg->queueText(fecha);
            const int antes = lista.Cargas;
            registroVacio();
            const double t = ms("list: Finalizar Tarea", [&] {
                lista.EjecutaAccion(QStringLiteral("FinalizarTarea"));
                hastaOcioso();
            });
            if (cuenta) {
                fin.accion.push_back(t);
                fin.accionCpu.push_back(g_procesador);
                cargas += lista.Cargas - antes;
            }
            if (!lineaGuardada(" AND FechaRealFin IS NOT NULL", ea.id))
                std::printf("Finalizar Tarea: run %d left its line pending\n", vuelta);
            for (const auto& q : g_dlg->questions())
                if (!q.prompt.startsWith(QStringLiteral("Confirmar la Finalizacion")))
                    std::printf("Finalizar Tarea: run %d said: %s\n", vuelta, qPrintable(q.prompt));
            if (!desnudaPrimero) desnuda();
        }
        std::printf("Finalizar Tarea: %d loads of the list over %d runs\n", cargas, int(fin.accion.size()));
        medidas.push_back(fin);
    }

    // "&Insertar Tarea": the row's own task code, one hour, technician 2.
    {
        Medida ins{"list: Insertar Tarea, Grabar to idle", {}, {}}, entero{"list: Insertar Tarea, whole command", {}, {}};
        int cargas = 0;
        const auto llena = [](frmTareaAdd& d, const tasks::FilaElegida& e, int vuelta) {
            d.PonTexto(QStringLiteral("IdTarea"), e.tarea.trimmed());
            d.TxtFields_KeyDown(d.Indice(QStringLiteral("IdTarea")), 13, 0);
            d.PonTexto(QStringLiteral("IDTecnico"), QStringLiteral("2"));
            d.TxtFields_KeyDown(d.Indice(QStringLiteral("IDTecnico")), 13, 0);
            d.PonTexto(QStringLiteral("TiempoEstimado"), QStringLiteral("01:00"));
            d.PonTexto(QStringLiteral("Observaciones"), QStringLiteral("Agregada en la visita %1").arg(vuelta));
        };
        for (int vuelta = 0; vuelta <= corridas; ++vuelta) {
            QSet<QString> usadas;
            const int fa = lineaDe(60, usadas), fd = lineaDe(mitad + 20, usadas);
            if (fa < 0 || fd < 0) break;
            const tasks::FilaElegida ea = lista.Elegida(fa), ed = lista.Elegida(fd);
            const bool cuenta = vuelta > 0;
            const auto desnuda = [&] {
                frmTareaAdd d(&w);
                d.PonTexto(QStringLiteral("SUCURSAL"), ed.clave.mid(4, 4));
                d.PonTexto(QStringLiteral("NUMERO"), ed.clave.mid(8, 8));
                d.PonTexto(QStringLiteral("LETRA"), ed.clave.mid(16, 1));
                d.PonTexto(QStringLiteral("IDCOMPLEMENTO"), QStringLiteral("0"));
                d.TxtFields_KeyDown(2, 13, 0);
                llena(d, ed, vuelta);
                const qlonglong antes = maxId();
                registroVacio();
                bool valida = false;
                const double t = ms("list: Insertar Tarea: bare", [&] {
                    valida = d.Datosvalidos();
                    if (valida) d.GrabaTarea();
                });
                if (!valida || d.HayError || maxId() == antes)
                    std::printf("Insertar Tarea: the bare save %d stored nothing\n", vuelta);
                if (cuenta) {
                    ins.desnuda.push_back(t);
                    ins.desnudaCpu.push_back(g_procesador);
                    entero.desnuda.push_back(t);
                }
                hastaOcioso(); // its notice, untimed
            };
            const bool desnudaPrimero = vuelta % 2 == 0;
            if (desnudaPrimero) desnuda();
            lista.LvwDiario->selectRow(filaDe(ea.id));
            hastaOcioso();
            const qlonglong antes = maxId();
            double grabar = -1, cpu = 0;
            std::function<void()> responde;
            responde = [&] {
                auto* d = qobject_cast<frmTareaAdd*>(QApplication::activeModalWidget());
                if (!d || !d->isVisible()) {
                    QTimer::singleShot(0, bench::manoDelOperador(), responde);
                    return;
                }
                llena(*d, ea, vuelta);
                hastaOcioso();
                registroVacio();
                grabar = ms("list: Insertar Tarea: Grabar", [&] {
                    d->TbarAcciones_AccionBarra(QStringLiteral("Grabar"));
                    hastaOcioso();
                });
                cpu = g_procesador;
                if (d->isVisible()) d->reject();
            };
            QTimer::singleShot(0, bench::manoDelOperador(), responde);
            g_dlg->clear();
            const int c1 = lista.Cargas;
            registroVacio();
            const double t = ms("list: Insertar Tarea: whole command", [&] {
                lista.EjecutaAccion(QStringLiteral("Insertar"));
                hastaOcioso();
            });
            if (maxId() == antes) std::printf("Insertar Tarea: run %d stored nothing\n", vuelta);
            for (const auto& q : g_dlg->questions()) std::printf("Insertar Tarea: run %d said: %s\n", vuelta, qPrintable(q.prompt));
            if (cuenta) {
                ins.accion.push_back(grabar);
                ins.accionCpu.push_back(cpu);
                entero.accion.push_back(t);
                cargas += lista.Cargas - c1;
            }
            if (!desnudaPrimero) desnuda();
        }
        std::printf("Insertar Tarea: %d loads of the list over %d runs\n", cargas, int(ins.accion.size()));
        medidas.push_back(ins);
        medidas.push_back(entero);
    }

    // "&Editar Tarea Original": a new additional text.
    {
        Medida ed{"list: Editar Tarea Original, Aceptar to idle", {}, {}},
            entero{"list: Editar Tarea Original, whole command", {}, {}};
        int cargas = 0;
        const QString sello = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
        for (int vuelta = 0; vuelta <= corridas; ++vuelta) {
            QSet<QString> usadas;
            const int fa = lineaDe(80 + vuelta, usadas), fd = lineaDe(mitad + 40 + vuelta, usadas);
            if (fa < 0 || fd < 0) break;
            const tasks::FilaElegida ea = lista.Elegida(fa), eb = lista.Elegida(fd);
            const QString texto = QStringLiteral("Revisar el tablero (%1, visita %2)").arg(sello).arg(vuelta);
            const bool cuenta = vuelta > 0;
            const auto desnuda = [&] {
                frmDescAdicional d(&w);
                d.Tabla = tasks::TablaAdicional(eb.tipo);
                d.ID = eb.id;
                d.txtAdic->setPlainText(texto);
                registroVacio();
                const double t = ms("list: Editar Tarea Original: bare", [&] { d.cmdAceptar_Click(); });
                if (!lineaGuardada(" AND DESCRIPCIONADICIONAL IS NOT NULL", eb.id))
                    std::printf("Editar Tarea Original: the bare save %d stored nothing\n", vuelta);
                if (cuenta) {
                    ed.desnuda.push_back(t);
                    ed.desnudaCpu.push_back(g_procesador);
                    entero.desnuda.push_back(t);
                }
                hastaOcioso(); // its notice, untimed
            };
            const bool desnudaPrimero = vuelta % 2 == 0;
            if (desnudaPrimero) desnuda();
            lista.LvwDiario->selectRow(filaDe(ea.id));
            hastaOcioso();
            double aceptar = -1, cpu = 0;
            std::function<void()> responde;
            responde = [&] {
                auto* d = qobject_cast<frmDescAdicional*>(QApplication::activeModalWidget());
                if (!d || !d->isVisible()) {
                    QTimer::singleShot(0, bench::manoDelOperador(), responde);
                    return;
                }
                d->txtAdic->setPlainText(texto);
                hastaOcioso();
                registroVacio();
                aceptar = ms("list: Editar Tarea Original: Aceptar", [&] {
                    d->cmdAceptar_Click();
                    hastaOcioso();
                });
                cpu = g_procesador;
                if (d->isVisible()) d->reject();
            };
            QTimer::singleShot(0, bench::manoDelOperador(), responde);
            g_dlg->clear();
            const int c1 = lista.Cargas;
            registroVacio();
            const double t = ms("list: Editar Tarea Original: whole command", [&] {
                lista.EjecutaAccion(QStringLiteral("Editar"));
                hastaOcioso();
            });
            auto rs = data::gBaseDatos().AbreRecordset(
                QStringLiteral("SELECT DESCRIPCIONADICIONAL FROM V_MV_CPTETAREAS WHERE ID = ?"), {ea.id.toLongLong()});
            if (!rs || rs->Eof() || rs->Fields().Item(0).Value().toString() != texto)
                std::printf("Editar Tarea Original: run %d did not store its text\n", vuelta);
            if (cuenta) {
                ed.accion.push_back(aceptar);
                ed.accionCpu.push_back(cpu);
                entero.accion.push_back(t);
                cargas += lista.Cargas - c1;
            }
            if (!desnudaPrimero) desnuda();
        }
        std::printf("Editar Tarea Original: %d loads of the list over %d runs\n", cargas, int(ed.accion.size()));
        medidas.push_back(ed);
        medidas.push_back(entero);
    }

    // The panel's F2 on a new task: the customer and task code of a listed line, technician 2.
    tasks::FrmCargaTareas* pn = panel(w);
    {
        Medida nueva{"panel F2 on a new task (a new order)", {}, {}};
        int cargas = 0;
        const auto llena = [](tasks::PanelTareas& p, const std::pair<QString, QString>& cuenta,
                              const tasks::FilaElegida& e, int vuelta) {
            p.setTexto(QStringLiteral("CUENTA"), cuenta.first);
            tasks::Campo_Valida(p, QStringLiteral("CUENTA"));
            p.setTexto(QStringLiteral("MATRICULA"), cuenta.second);
            p.setTexto(QStringLiteral("IDTAREA"), e.tarea.trimmed());
            tasks::Campo_Valida(p, QStringLiteral("IDTAREA"));
            p.setTexto(QStringLiteral("IDTecnico"), QStringLiteral("2"));
            tasks::Campo_Valida(p, QStringLiteral("IDTecnico"));
            p.setTexto(QStringLiteral("Descripcion"), QStringLiteral("Pedido por telefono, visita %1").arg(vuelta));
            p.setTexto(QStringLiteral("TiempoEstimado"), QStringLiteral("01:00"));
            return !p.HayError;
        };
        for (int vuelta = 0; vuelta <= corridas; ++vuelta) {
            QSet<QString> usadas;
            const int fa = lineaDe(100, usadas), fd = lineaDe(mitad + 60, usadas);
            if (fa < 0 || fd < 0) break;
            const tasks::FilaElegida ea = lista.Elegida(fa), eb = lista.Elegida(fd);
            const auto cuentaA = cuentaDe(ea), cuentaB = cuentaDe(eb);
            const bool cuenta = vuelta > 0;
            const auto desnuda = [&] {
                tasks::PanelTareas p;
                p.TecnicoUsuario = pn->Modelo().TecnicoUsuario;
                tasks::NuevaEntrada(p);
                if (!llena(p, cuentaB, eb, vuelta)) std::printf("panel F2 new: the bare panel refused its fields\n");
                const qlonglong antes = maxId();
                bool error = false;
                registroVacio();
                const double t = ms("panel F2 new: bare", [&] { tasks::GrabaTarea(p, false, error); });
                if (error || maxId() == antes) std::printf("panel F2 new: the bare save %d stored nothing\n", vuelta);
                if (!cuenta) return hastaOcioso();
                nueva.desnuda.push_back(t);
                nueva.desnudaCpu.push_back(g_procesador);
                cargaTras(nueva);
            };
            const bool desnudaPrimero = vuelta % 2 == 0;
            if (desnudaPrimero) desnuda();
            pn->TBarTareas_ButtonClick(QStringLiteral("Nuevo"));
            hastaOcioso();
            if (!llena(pn->Modelo(), cuentaA, ea, vuelta)) std::printf("panel F2 new: the panel refused its fields\n");
            hastaOcioso();
            g_dlg->clear();
            const qlonglong antes = maxId();
            const int c1 = lista.Cargas;
            registroVacio();
            const double t = ms("panel F2 new", [&] {
                pn->TBarTareas_ButtonClick(QStringLiteral("Guardar"));
                hastaOcioso();
            });
            if (maxId() == antes) std::printf("panel F2 new: run %d stored nothing\n", vuelta);
            for (const auto& q : g_dlg->questions()) std::printf("panel F2 new: run %d said: %s\n", vuelta, qPrintable(q.prompt));
            if (cuenta) {
                nueva.accion.push_back(t);
                nueva.accionCpu.push_back(g_procesador);
                cargas += lista.Cargas - c1;
            }
            if (!desnudaPrimero) desnuda();
        }
        std::printf("panel F2 on a new task: %d loads of the list over %d runs\n", cargas, int(nueva.accion.size()));
        medidas.push_back(nueva);
    }

    // The panel's "Borrar" of a line loaded from the list.
    {
        Medida borra{"panel Borrar of a loaded line", {}, {}};
        int cargas = 0;
        for (int vuelta = 0; vuelta <= corridas; ++vuelta) {
            QSet<QString> usadas;
            const int fa = lineaDe(120, usadas), fd = lineaDe(mitad + 80, usadas);
            if (fa < 0 || fd < 0) break;
            const tasks::FilaElegida ea = lista.Elegida(fa), eb = lista.Elegida(fd);
            const bool cuenta = vuelta > 0;
            const auto desnuda = [&] {
                tasks::PanelTareas p;
                p.TecnicoUsuario = pn->Modelo().TecnicoUsuario;
                tasks::CargaFilaLista(p, eb.id, TipoFila::Tarea);
                g_dlg->clear();
                g_dlg->queueAnswer(base::vb::Yes);
                registroVacio();
                bool hecho = false;
                const double t = ms("panel Borrar: bare", [&] { hecho = tasks::EliminarTarea(p); });
                if (!hecho || lineaGuardada("", eb.id)) std::printf("panel Borrar: the bare delete %d took nothing\n", vuelta);
                if (!cuenta) return hastaOcioso();
                borra.desnuda.push_back(t);
                borra.desnudaCpu.push_back(g_procesador);
                cargaTras(borra);
            };
            const bool desnudaPrimero = vuelta % 2 == 0;
            if (desnudaPrimero) desnuda();
            const int f = filaDe(ea.id);
            lista.LvwDiario->selectRow(f);
            lista.LvwDiario_ItemClick(f);
            hastaOcioso();
            g_dlg->clear();
            g_dlg->queueAnswer(base::vb::Yes);
            const int c1 = lista.Cargas;
            registroVacio();
            const double t = ms("panel Borrar", [&] {
                pn->TBarTareas_ButtonClick(QStringLiteral("Borrar"));
                hastaOcioso();
            });
            if (lineaGuardada("", ea.id)) std::printf("panel Borrar: run %d left its line\n", vuelta);
            if (cuenta) {
                borra.accion.push_back(t);
                borra.accionCpu.push_back(g_procesador);
                cargas += lista.Cargas - c1;
            }
            if (!desnudaPrimero) desnuda();
        }
        std::printf("panel Borrar: %d loads of the list over %d runs\n", cargas, int(borra.accion.size()));
        medidas.push_back(borra);
    }
    std::printf("the list's commands: %d loads of the list in all, %d re-reads of named rows\n", lista.Cargas - c0,
                lista.Relecturas - r0);
}
} // namespace

int main(int argc, char** argv) {
    std::unique_ptr<testsupport::TrazaMotor> traza;
    if (qEnvironmentVariableIntValue("AGENDA_BENCH_PERFIL") > 0)
        // The engine's own profile times in whole milliseconds: each statement is timed here from
        // its start to its end instead.
        traza = std::make_unique<testsupport::TrazaMotor>(
            SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, [](unsigned tipo, sqlite3_stmt* st) {
                static QElapsedTimer reloj;
                static std::map<sqlite3_stmt*, qint64> inicios;
                if (!reloj.isValid()) reloj.start();
                if (tipo == SQLITE_TRACE_STMT) {
                    inicios.emplace(st, reloj.nsecsElapsed());
                    return;
                }
                const auto it = inicios.find(st);
                if (it == inicios.end()) return;
                g_perfil.suma(st, reloj.nsecsElapsed() - it->second);
                inicios.erase(it);
            });
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    const QString carpeta = bench::empresaGrande(dir.path());
    base::setDataDirForTests(carpeta);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, carpeta + QStringLiteral("/config"));
    auto dialogos = std::make_unique<base::ScriptedDialogs>();
    g_dlg = dialogos.get();
    base::setDialogs(std::move(dialogos));
    agenda_main::InstalaPrograma();
    auto w = bench::ventanaPrincipal();
    w->Form_Load();
    w->setGeometry(0, 0, 1280, 800);
    w->show();
    hastaOcioso();
    workorders::PaginaOrdenesTrabajo* ordenes = w->findChild<workorders::PaginaOrdenesTrabajo*>();
    tasks::PaginaTareasLista* lista = tasks::PaginaTareasLista::De(*w);
    if (!ordenes || !lista) return 1;
    w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    hastaOcioso();
    // Every technician's orders, as on the task page, so that ten runs find their pending orders.
    w->Ordenes().ChkVerTodas->setCheckState(Qt::Checked);
    ordenes->CargarListV();
    w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
    hastaOcioso();
    lista->CargarListTareas();
    hastaOcioso();
    std::printf("company in %s; list rows %d\n", qPrintable(carpeta), lista->Modelo()->rowCount());

    std::vector<Medida> medidas = {{"panel F2 on a loaded task", {}, {}},
                                   {"list: Cambiar Estado, Guardar to idle", {}, {}},
                                   {"list: Cambiar Estado, whole command", {}, {}},
                                   {"list: Cambiar Tecnico", {}, {}},
                                   {"Finalizar Seleccionadas, 20 lines", {}, {}},
                                   {"task page load with its summary", {}, {}}};
    int cargasLista = 0, cargasOrdenes = 0, relecturas = 0;
    // The two saves first, their runs in a row: the actions that count the whole company (the
    // summary, the page's load) would leave the engine's cache cold for the save that follows them
    // and not for its bare routine timed after it. Then ten runs of the others: an even count, the
    // finishes taking turns with their bare routines at writing first.
    constexpr int kGuardados = 16, kOtras = 10;
    for (int vuelta = 0; vuelta < kGuardados + kOtras; ++vuelta) {
        const bool guardados = vuelta < kGuardados;
        // Before the first finish, one untimed over two lines far down the list and the reload
        // after it: otherwise whichever of the action and its bare routine runs first pays alone
        // for the finish's statements prepared and its code read in for the first time.
        if (vuelta == kGuardados) {
            tasks::ModeloListaTareas m;
            std::vector<tasks::FilaTarea> filas;
            for (int k = 0; k < 2; ++k) {
                tasks::FilaTarea x = lista->Modelo()->Fila(lineaPendiente(*lista, 200 + k));
                x.marcada = true;
                filas.push_back(x);
            }
            m.Carga(std::move(filas), false);
            tasks::FinalizarMarcadas(&m);
            lista->TbarToolsTareas_ButtonClick(QStringLiteral("Refresh"));
            hastaOcioso();
        }
        const int c0 = lista->Cargas, o0 = ordenes->Cargas, r0 = lista->Relecturas;
        // F2: the first pending line, its description changed.
        if (guardados) {
            const int fila = lineaPendiente(*lista, 0);
            const QString id = lista->Modelo()->Fila(fila).id;
            lista->LvwDiario->selectRow(fila);
            lista->LvwDiario_ItemClick(fila);
            hastaOcioso();
            tasks::PanelTareas& m = panel(*w)->Modelo();
            m.setTexto(QStringLiteral("Descripcion"), QStringLiteral("Revision %1").arg(vuelta));
            registroVacio();
            // The session's first save apart: what a first command pays cold shows by itself.
            medidas[0].accion.push_back(ms(vuelta == 0 ? "F2, the session's first" : "F2", [&] {
                panel(*w)->TBarTareas_ButtonClick(QStringLiteral("Guardar"));
                hastaOcioso();
            }));
            tasks::PanelTareas p;
            p.TecnicoUsuario = m.TecnicoUsuario;
            tasks::AsignarDatos(p, id, tasks::TipoFila::Tarea);
            p.setTexto(QStringLiteral("Descripcion"), QStringLiteral("Revision bare %1").arg(vuelta));
            bool error = false;
            registroVacio();
            medidas[0].desnuda.push_back(ms(vuelta == 0 ? "GrabaTarea, right after the first F2" : nullptr,
                                            [&] { tasks::GrabaTarea(p, false, error); }));
            hastaOcioso();
        }
        // "Cambiar Estado" to "EN CURSO" (which every pending state may precede) on one pending line
        // after another further down, as an operator goes down the list. The save is timed from the
        // press of the dialog's "Guardar" until the event loop is idle (the notice delivered, the
        // lists and the panel up to date), the dialog still open as the operator leaves it; the
        // whole command (the dialog built, filled and shown) on its own line.
        if (guardados) {
            const int fila = lineaPendiente(*lista, 22 + vuelta);
            const tasks::FilaElegida e = lista->Elegida(fila);
            const QString estado = QStringLiteral("3");
            lista->LvwDiario->selectRow(fila);
            std::function<void()> responde;
            responde = [&] {
                auto* d = qobject_cast<FrmStatusChange*>(QApplication::activeModalWidget());
                if (!d || !d->isVisible()) {
                    QTimer::singleShot(0, bench::manoDelOperador(), responde);
                    return;
                }
                d->txtIdStatus->setText(estado);
                hastaOcioso();
                // The dialog's opening read the engine; its log is folded back before the save,
                // as before the bare save.
                registroVacio();
                medidas[1].accion.push_back(ms("Cambiar Estado: Guardar", [&] {
                    d->cmdGuardar_Click();
                    hastaOcioso();
                }));
                if (!d->Grabado) std::printf("state change: the command stored nothing\n");
                if (d->isVisible()) d->reject();
            };
            // The bare save: the same dialog, loaded as the command loads it, never shown, storing
            // the same state (a movement the rule admits, judged inside its transaction as the
            // dialog's "Guardar" has it judged). It takes turns with the command at going first:
            // whichever runs second finds the engine's code and pages warm from the first.
            const auto desnuda = [&] {
                FrmStatusChange d(w.get());
                d.pOT = e.Orden();
                d.pTarea = e.tarea;
                const float secuencia = ABM_Varios::SecuenciaDeLinea(e.id);
                if (secuencia > 0) d.pSecuencia = secuencia;
                d.Form_Load();
                d.txtIdStatus->setText(estado);
                QString rechazo;
                bool grabado = false;
                registroVacio();
                const double t = ms([&] { grabado = d.GrabarEstado(&rechazo); });
                if (!grabado) std::printf("state change: the bare save stored nothing: %s\n", qPrintable(rechazo));
                medidas[1].desnuda.push_back(t);
                medidas[2].desnuda.push_back(t);
                hastaOcioso();
            };
            const bool desnudaPrimero = vuelta % 2 == 1;
            if (desnudaPrimero) desnuda();
            QTimer::singleShot(0, bench::manoDelOperador(), responde);
            registroVacio();
            medidas[2].accion.push_back(ms("Cambiar Estado: whole command", [&] {
                lista->EjecutaAccion(QStringLiteral("CambiarEstado"));
                hastaOcioso();
            }));
            if (!desnudaPrimero) desnuda();
        }
        // "Cambiar Técnico" on the second pending line.
        if (!guardados) {
            const int fila = lineaPendiente(*lista, 1);
            const tasks::FilaElegida e = lista->Elegida(fila);
            const QString tecnico = vuelta % 2 ? QStringLiteral("2") : QStringLiteral("3");
            lista->LvwDiario->selectRow(fila);
            inhouse::ConsultaCodigos::setSelector([tecnico](const ado::Recordset& filas, const QString&) -> long {
                auto& rs = const_cast<ado::Recordset&>(filas);
                const int col = rs.Fields().indexOf(inhouse::gConsultaCodigos().CampoClave);
                for (long r = 0; col >= 0 && r < filas.data().rowCount(); ++r)
                    if (filas.value(r, col).toString().trimmed() == tecnico) return r;
                return -1;
            });
            registroVacio();
            medidas[3].accion.push_back(ms("Cambiar Tecnico", [&] {
                lista->EjecutaAccion(QStringLiteral("CambiaTecnico"));
                hastaOcioso();
            }));
            const QString otro = vuelta % 2 ? QStringLiteral("4") : QStringLiteral("5");
            registroVacio();
            medidas[3].desnuda.push_back(ms([&] { tasks::CambiaTecnicoFila(e, otro); }));
            hastaOcioso();
        }
        // "Finalizar Seleccionadas": 20 pending lines ticked. Whichever of the action and its bare
        // routine writes first after the reads pays the engine's first write: they take turns.
        if (!guardados) {
            const bool desnudaPrimero = (vuelta - kGuardados) % 2 == 1;
            // The action's 20 lines, and 20 other lines further down that finish as many orders.
            std::vector<tasks::FilaTarea> deLaAccion;
            for (int k = 0; k < 20; ++k) deLaAccion.push_back(lista->Modelo()->Fila(lineaPendiente(*lista, 2 + k)));
            std::vector<tasks::FilaTarea> deLaDesnuda = lineasComo(*lista, lineaPendiente(*lista, 22), deLaAccion);
            if (deLaDesnuda.empty()) {
                std::printf("Finalizar Seleccionadas: run %d finds no lines that finish as many orders\n", vuelta + 1);
                break;
            }
            // The bare routine over its lines, ticked in a model of their own, then the page's own
            // load at once, before the routine's notice is delivered (which then finds the list
            // read after it).
            const auto desnuda = [&] {
                tasks::ModeloListaTareas m;
                for (tasks::FilaTarea& x : deLaDesnuda) x.marcada = true;
                m.Carga(std::move(deLaDesnuda), false);
                registroVacio();
                medidas[4].desnuda.push_back(ms([&] { tasks::FinalizarMarcadas(&m); }));
                medidas[4].desnudaCpu.push_back(g_procesador);
                const int antes = lista->Cargas;
                const double carga = ms([&] {
                    lista->TbarToolsTareas_ButtonClick(QStringLiteral("Refresh"));
                    hastaOcioso();
                });
                if (lista->Cargas == antes + 1) {
                    medidas[4].cargaTras.push_back(carga);
                    medidas[4].cargaTrasCpu.push_back(g_procesador);
                }
            };
            if (desnudaPrimero) desnuda();
            int marcadas = 0;
            for (const tasks::FilaTarea& x : deLaAccion) {
                const int f = tasks::FilaDeTarea(lista->Modelo(), x.id, tasks::TipoFila::Tarea);
                if (f >= 0) lista->Modelo()->setMarcada(f, true), ++marcadas;
            }
            if (marcadas != int(deLaAccion.size()))
                std::printf("Finalizar Seleccionadas: run %d ticks %d lines of %d\n", vuelta + 1, marcadas,
                            int(deLaAccion.size()));
            // The ticks on screen before the command, as the operator sees them when pressing it.
            hastaOcioso();
            g_dlg->clear();
            for (int k = 0; k < 4; ++k) g_dlg->queueAnswer(base::vb::Yes);
            registroVacio();
            medidas[4].accion.push_back(ms("Finalizar Seleccionadas", [&] {
                panel(*w)->TBarTareas_ButtonClick(QStringLiteral("Finalizar Seleccionadas"));
                hastaOcioso();
            }));
            medidas[4].accionCpu.push_back(g_procesador);
            if (!desnudaPrimero) desnuda();
        }
        // The page's own load.
        if (!guardados) {
            registroVacio();
            medidas[5].accion.push_back(ms("page load", [&] {
                lista->TbarToolsTareas_ButtonClick(QStringLiteral("Refresh"));
                hastaOcioso();
            }));
        }
        cargasLista += lista->Cargas - c0 - (guardados ? 0 : 1);
        cargasOrdenes += ordenes->Cargas - o0;
        relecturas += lista->Relecturas - r0;
    }
    // The list's pop-up commands that write, and the panel's new task and delete.
    comandosDeLaLista(*w, *lista, medidas, kOtras);
    // The order page's "Finalizar Orden" on ticked pending orders.
    bool okOrdenes = false;
    int nOrdenes = qEnvironmentVariableIntValue("AGENDA_BENCH_ORDENES", &okOrdenes);
    if (!okOrdenes || nOrdenes <= 0) nOrdenes = 50;
    medidas.push_back({"orders: Finalizar Orden", {}, {}});
    Medida& fin = medidas.back();
    w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    hastaOcioso();
    const int cargasTareas = lista->Cargas;
    int cargasPagina = 0;
    // Ten runs, or as many as the listed orders last for (the demo company of 100,000 tasks lists
    // fewer than 300 to finish in all), an even count of them: the action and its bare routine
    // take turns at going first.
    constexpr int kFinalizaciones = 10;
    // One untimed finish of two orders the page does not list, and the page's reload after it,
    // for the same reason as the task page's.
    {
        std::shared_ptr<ado::Recordset> rs;
        data::gBaseDatos().AbrirRecordset(
            QStringLiteral("SELECT TOP 2 TC, IDCOMPROBANTE, IDCOMPLEMENTO FROM V_MV_CPTE WHERE TC = 'OT' AND "
                           "FINALIZADA = 0 AND ANULADA = 0 ORDER BY FECHA DESC, ID DESC"),
            rs);
        QStringList ultimas;
        for (; rs && !rs->Eof(); rs->MoveNext())
            ultimas << rs->Fields()[0].Value().toString().trimmed().rightJustified(4) +
                           rs->Fields()[1].Value().toString() + QLatin1Char(' ') +
                           rs->Fields()[2].Value().toString().trimmed();
        workorders::FinalizarOrdenes(ultimas);
        ordenes->cmdRefresh_Click();
        hastaOcioso();
    }
    for (int vuelta = 0; vuelta < kFinalizaciones; ++vuelta) {
        workorders::ModeloListaV& m = *ordenes->Modelo();
        // The rows past the first screen, which the list reads as the operator scrolls to them.
        while (m.canFetchMore(QModelIndex())) m.fetchMore(QModelIndex());
        // The listed pending orders, in the list's order: the action takes the first of them that
        // have a like order among the others below (an order without pending lines, or the
        // placeholder order of the tasks without one, has none).
        QStringList claves, listadas, pendientesListadas;
        for (int f = 0; f < m.rowCount(); ++f) {
            if (m.Fila(f).cabecera) continue;
            listadas << m.Clave(f);
            if (m.Fila(f).icono == 1) pendientesListadas << m.Clave(f);
        }
        // The bare routine's orders: as many other pending orders, each with as many pending lines
        // and agenda entries as one of the action's (an order's finish writes each line and takes
        // its entries out of the agenda) and as near in state movements, of the orders that follow
        // the listed ones in the list's
        // own order (by customer: their rows lie as scattered in the file as the listed ones'),
        // taken from the table
        // past those the page lists (the list holds a few hundred, and ten runs of both would use
        // them up).
        const auto pendientes = [](const QString& clave) {
            const workorders::ClaveOrden k = workorders::PartesClave(clave);
            // Its lines pending and its agenda entries, which its finish takes out of the agenda.
            const qlonglong entradas = filasDeOrden("CalendarEvents", k.TC, k.IdComprobante);
            return QStringLiteral("%1|%2").arg(lineasPendientes(k.TC, k.IdComprobante)).arg(entradas);
        };
        // Its state movements, which the finish reads line by line: of two candidates alike in the
        // rest, the one nearer the action's order in this.
        const auto movimientos = [](const QString& clave) {
            const workorders::ClaveOrden k = workorders::PartesClave(clave);
            return filasDeOrden("V_MV_STATUS", k.TC, k.IdComprobante);
        };
        std::shared_ptr<ado::Recordset> rs;
        data::gBaseDatos().AbrirRecordset(
            QStringLiteral("SELECT TOP %1 TC, IDCOMPROBANTE, IDCOMPLEMENTO FROM V_MV_CPTE WHERE TC = 'OT' AND "
                           "FINALIZADA = 0 AND ANULADA = 0 AND NOT EXISTS (SELECT 1 FROM MV_APLICACION WHERE "
                           "MV_APLICACION.IDComprobante_Origen = V_MV_CPTE.IDCOMPROBANTE AND MV_APLICACION.TCO_ORIGEN "
                           "= V_MV_CPTE.TC) ORDER BY CUENTA, SUCURSALCUENTA, FECHAESTINICIO, IDCOMPROBANTE")
                .arg(listadas.size() + std::max(20 * nOrdenes, 5000)),
            rs);
        // The candidates of each kind the action needs, with their movements.
        std::map<QString, std::vector<std::pair<QString, qlonglong>>> candidatas;
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            const QString clave = rs->Fields()[0].Value().toString().trimmed().rightJustified(4) +
                                  rs->Fields()[1].Value().toString() + QLatin1Char(' ') +
                                  rs->Fields()[2].Value().toString().trimmed();
            if (listadas.contains(clave)) continue;
            candidatas[pendientes(clave)].push_back({clave, movimientos(clave)});
        }
        QStringList otras;
        for (const QString& c : pendientesListadas) {
            if (claves.size() == nOrdenes) break;
            auto& lista = candidatas[pendientes(c)];
            const qlonglong propios = movimientos(c);
            const auto mejor = std::min_element(lista.begin(), lista.end(), [&](const auto& x, const auto& y) {
                return std::llabs(x.second - propios) < std::llabs(y.second - propios);
            });
            if (mejor == lista.end()) continue;
            claves << c;
            otras << mejor->first;
            lista.erase(mejor);
        }
        if (claves.size() < nOrdenes || otras.size() < nOrdenes) {
            std::printf("orders: run %d finds %lld listed pending orders and %lld others like them, fewer than %d: "
                        "the runs end there\n",
                        vuelta + 1, static_cast<long long>(claves.size()), static_cast<long long>(otras.size()),
                        nOrdenes);
            break;
        }
        // The action and its bare routine (then the page's own load) take turns at writing first.
        const auto desnuda = [&] {
            registroVacio();
            fin.desnuda.push_back(ms([&] { workorders::FinalizarOrdenes(otras); }));
            fin.desnudaCpu.push_back(g_procesador);
            const int antes = ordenes->Cargas;
            const double carga = ms([&] {
                ordenes->cmdRefresh_Click();
                hastaOcioso();
            });
            if (ordenes->Cargas == antes + 1) {
                fin.cargaTras.push_back(carga);
                fin.cargaTrasCpu.push_back(g_procesador);
            }
        };
        const bool desnudaPrimero = vuelta % 2 == 1;
        if (desnudaPrimero) desnuda();
        for (int f = 0; f < m.rowCount(); ++f)
            if (claves.contains(m.Clave(f))) m.setMarcada(f, true);
        hastaOcioso();
        g_dlg->clear();
        for (int k = 0; k < 4; ++k) g_dlg->queueAnswer(base::vb::Yes);
        const int c0 = ordenes->Cargas;
        registroVacio();
        fin.accion.push_back(ms("orders: Finalizar", [&] {
            ordenes->EjecutaAccion(QStringLiteral("FinalizarOrden"));
            hastaOcioso();
        }));
        fin.accionCpu.push_back(g_procesador);
        cargasPagina += ordenes->Cargas - c0;
        if (!desnudaPrimero) desnuda();
    }
    if (const size_t corridas = fin.accion.size(); corridas % 2 == 1) {
        for (auto* v : {&fin.accion, &fin.desnuda, &fin.cargaTras, &fin.accionCpu, &fin.desnudaCpu, &fin.cargaTrasCpu})
            if (v->size() == corridas) v->pop_back();
    }
    // The order page's other commands that write, the page shown: each against its own write
    // routine called bare on another order, the two taking turns at going first, and that routine
    // followed at once by the page's own load (as for the finish). The three bulk commands reload
    // the page by their Part; the commands on the selected order reload nothing by theirs, and the
    // page brings the changed order up to date on the notice of what changed.
    // The listed orders these commands may change: not finished nor invoiced (pending, or voided
    // and not finished; the finishes above leave few of the pending ones on a page of 500).
    workorders::ModeloListaV& lv = *ordenes->Modelo();
    const auto pendientesDeLaPagina = [&] {
        while (lv.canFetchMore(QModelIndex())) lv.fetchMore(QModelIndex());
        QStringList r;
        for (int f = 0; f < lv.rowCount(); ++f)
            if (!lv.Fila(f).cabecera && (lv.Fila(f).icono == 1 || lv.Fila(f).icono == 4)) r << lv.Clave(f);
        return r;
    };
    const auto eligeFila = [&](const QString& clave) {
        for (int f = 0; f < lv.rowCount(); ++f)
            if (lv.Clave(f) == clave) {
                ordenes->lvwDB->selectRow(f);
                return true;
            }
        return false;
    };
    const auto cargaTras = [&](Medida& x) {
        const int antes = ordenes->Cargas;
        const double carga = ms([&] {
            ordenes->cmdRefresh_Click();
            hastaOcioso();
        });
        if (ordenes->Cargas == antes + 1) {
            x.cargaTras.push_back(carga);
            x.cargaTrasCpu.push_back(g_procesador);
        }
    };
    const auto desnudaTomada = [&](Medida& x, double t) {
        x.desnuda.push_back(t);
        x.desnudaCpu.push_back(g_procesador);
    };
    const auto claveDe = [](const std::shared_ptr<ado::Recordset>& rs) {
        return rs->Fields()[0].Value().toString().trimmed().rightJustified(4) + rs->Fields()[1].Value().toString() +
               QLatin1Char(' ') + rs->Fields()[2].Value().toString().trimmed();
    };
    int cargasUnaOrden = 0;
    const QString hoy = QDate::currentDate().toString(QStringLiteral("dd/MM/yy"));
    // The page without its start's date filter: its first 500 orders, as at a company whose every
    // order of the period shows (the finishes above use up the few the period holds).
    std::printf("order page's dates at start: '%s' to '%s', %d rows\n", qPrintable(ordenes->FechaDesdeot->text()),
                qPrintable(ordenes->FechaHastaot->text()), lv.rowCount());
    ordenes->FechaDesdeot->clear();
    ordenes->FechaHastaot->clear();
    ordenes->cmdRefresh_Click();
    hastaOcioso();

    // "Cambiar Fechas  Cronograma": the order's start moved within its day (its place in the list
    // kept), timed from the dialog's "Aceptar" until idle, and the whole command on its own line.
    {
        Medida fe{"orders: Cambiar Fechas, Aceptar to idle", {}, {}},
            entero{"orders: Cambiar Fechas, whole command", {}, {}};
        for (int vuelta = 0; vuelta < kOtras; ++vuelta) {
            const QStringList p = pendientesDeLaPagina();
            if (p.size() < 2 * kOtras) {
                std::map<int, int> iconos;
                for (int f = 0; f < lv.rowCount(); ++f) ++iconos[lv.Fila(f).icono];
                std::printf("Cambiar Fechas: the page lists %lld orders to change of %d rows (by state picture:",
                            static_cast<long long>(p.size()), lv.rowCount());
                for (const auto& [icono, n] : iconos) std::printf(" %d: %d", icono, n);
                std::printf(")\n");
                break;
            }
            const QString deAccion = p.at(vuelta), deDesnuda = p.at(p.size() - 1 - vuelta);
            const QString hora = vuelta % 2 ? QStringLiteral("09:30") : QStringLiteral("10:30");
            const auto desnuda = [&] {
                registroVacio();
                bool hecho = false;
                const double t = ms([&] {
                    hecho = workorders::CambiarFechas(deDesnuda, [&](QString& F, QString& H) {
                        if (F.trimmed().isEmpty()) F = hoy;
                        H = hora;
                        return true;
                    });
                });
                if (!hecho) std::printf("Cambiar Fechas: the bare change %d stored nothing\n", vuelta + 1);
                desnudaTomada(fe, t);
                entero.desnuda.push_back(t);
                cargaTras(fe);
            };
            const bool desnudaPrimero = vuelta % 2 == 1;
            if (desnudaPrimero) desnuda();
            eligeFila(deAccion);
            hastaOcioso();
            QElapsedTimer desdeAceptar;
            double cpuAceptar = 0;
            std::function<void()> responde;
            responde = [&] {
                auto* d = qobject_cast<workorders::FrmFechas*>(QApplication::activeModalWidget());
                if (!d || !d->isVisible()) {
                    QTimer::singleShot(0, bench::manoDelOperador(), responde);
                    return;
                }
                if (d->txtFields[0]->text().trimmed().isEmpty()) d->txtFields[0]->setText(hoy);
                d->txtFields[1]->setText(hora);
                hastaOcioso();
                registroVacio();
                cpuAceptar = procesador();
                desdeAceptar.start();
                d->CmdAceptar_Click();
            };
            QTimer::singleShot(0, bench::manoDelOperador(), responde);
            g_dlg->clear();
            const int c0 = ordenes->Cargas;
            registroVacio();
            entero.accion.push_back(ms("orders: Cambiar Fechas", [&] {
                ordenes->EjecutaAccion(QStringLiteral("CambiarFechas"));
                hastaOcioso();
            }));
            fe.accion.push_back(double(desdeAceptar.nsecsElapsed()) / 1e6);
            fe.accionCpu.push_back(procesador() - cpuAceptar);
            cargasUnaOrden += ordenes->Cargas - c0;
            if (!g_dlg->questions().empty())
                std::printf("Cambiar Fechas: run %d asked: %s\n", vuelta + 1, qPrintable(g_dlg->questions().front().prompt));
            if (!desnudaPrimero) desnuda();
        }
        medidas.push_back(fe);
        medidas.push_back(entero);
    }

    // "Cambiar Estado" of a whole order to "EN CURSO" (which every pending state may precede), one
    // listed order after another: the dialog's "Guardar" to idle, and the whole command.
    {
        Medida es{"orders: Cambiar Estado, Guardar to idle", {}, {}},
            entero{"orders: Cambiar Estado, whole command", {}, {}};
        const QString estado = QStringLiteral("3");
        const QStringList p = pendientesDeLaPagina();
        for (int vuelta = 0; vuelta < kOtras && 2 * kOtras + 2 * vuelta + 1 < p.size(); ++vuelta) {
            const QString deAccion = p.at(2 * kOtras + 2 * vuelta), deDesnuda = p.at(2 * kOtras + 2 * vuelta + 1);
            const auto desnuda = [&] {
                FrmStatusChange d(w.get());
                d.pOT = workorders::PartesClave(deDesnuda).IdComprobante;
                d.Form_Load();
                d.txtIdStatus->setText(estado);
                QString rechazo;
                bool grabado = false;
                registroVacio();
                const double t = ms([&] { grabado = d.GrabarEstado(&rechazo); });
                if (!grabado) std::printf("order state: the bare save stored nothing: %s\n", qPrintable(rechazo));
                desnudaTomada(es, t);
                entero.desnuda.push_back(t);
                cargaTras(es);
            };
            const bool desnudaPrimero = vuelta % 2 == 1;
            if (desnudaPrimero) desnuda();
            eligeFila(deAccion);
            hastaOcioso();
            std::function<void()> responde;
            responde = [&] {
                auto* d = qobject_cast<FrmStatusChange*>(QApplication::activeModalWidget());
                if (!d || !d->isVisible()) {
                    QTimer::singleShot(0, bench::manoDelOperador(), responde);
                    return;
                }
                d->txtIdStatus->setText(estado);
                hastaOcioso();
                registroVacio();
                es.accion.push_back(ms("orders: Cambiar Estado: Guardar", [&] {
                    d->cmdGuardar_Click();
                    hastaOcioso();
                }));
                es.accionCpu.push_back(g_procesador);
                if (!d->Grabado) std::printf("order state: the command stored nothing\n");
                if (d->isVisible()) d->reject();
            };
            QTimer::singleShot(0, bench::manoDelOperador(), responde);
            g_dlg->clear();
            const int c0 = ordenes->Cargas;
            registroVacio();
            entero.accion.push_back(ms("orders: Cambiar Estado: whole command", [&] {
                ordenes->EjecutaAccion(QStringLiteral("CambiarEstado"));
                hastaOcioso();
            }));
            cargasUnaOrden += ordenes->Cargas - c0;
            if (!desnudaPrimero) desnuda();
        }
        medidas.push_back(es);
        medidas.push_back(entero);
    }

    // "Eliminar Ordenes Seleccionadas ": the first listed pending orders ticked, against
    // EliminarOrdenes over as many orders the page does not list, each with as many task lines as
    // one of the action's (the delete takes them with the order).
    constexpr int kEliminadas = 5;
    {
        Medida el{"orders: Eliminar Ordenes, 5 orders", {}, {}};
        const auto lineas = [](const QString& clave) {
            const workorders::ClaveOrden k = workorders::PartesClave(clave);
            return filasDeOrden("V_MV_CPTETAREAS", k.TC, k.IdComprobante);
        };
        for (int vuelta = 0; vuelta < kOtras; ++vuelta) {
            const QStringList p = pendientesDeLaPagina();
            std::shared_ptr<ado::Recordset> rs;
            data::gBaseDatos().AbrirRecordset(
                QStringLiteral("SELECT TOP %1 TC, IDCOMPROBANTE, IDCOMPLEMENTO FROM V_MV_CPTE WHERE TC = 'OT' AND "
                               "FINALIZADA = 0 AND ANULADA = 0 AND NOT EXISTS (SELECT 1 FROM MV_APLICACION WHERE "
                               "MV_APLICACION.IDComprobante_Origen = V_MV_CPTE.IDCOMPROBANTE AND MV_APLICACION.TCO_ORIGEN "
                               "= V_MV_CPTE.TC) ORDER BY CUENTA, SUCURSALCUENTA, FECHAESTINICIO, IDCOMPROBANTE DESC")
                    .arg(p.size() + 40 * kEliminadas),
                rs);
            std::map<qlonglong, QStringList> porLineas;
            for (; rs && !rs->Eof(); rs->MoveNext()) {
                const QString c = claveDe(rs);
                if (!p.contains(c)) porLineas[lineas(c)] << c;
            }
            QStringList claves, otras;
            for (const QString& c : p) {
                if (claves.size() == kEliminadas) break;
                QStringList& como = porLineas[lineas(c)];
                if (como.isEmpty()) continue;
                claves << c;
                otras << como.takeFirst();
            }
            if (claves.size() < kEliminadas) {
                std::printf("Eliminar Ordenes: run %d finds %lld orders of %d\n", vuelta + 1,
                            static_cast<long long>(claves.size()), kEliminadas);
                break;
            }
            const auto desnuda = [&] {
                registroVacio();
                workorders::ResultadoMasivo r;
                desnudaTomada(el, ms([&] { r = workorders::EliminarOrdenes(otras); }));
                if (r.procesadas != kEliminadas) std::printf("Eliminar Ordenes: the bare delete took %d\n", r.procesadas);
                cargaTras(el);
            };
            const bool desnudaPrimero = vuelta % 2 == 1;
            if (desnudaPrimero) desnuda();
            for (int f = 0; f < lv.rowCount(); ++f)
                if (claves.contains(lv.Clave(f))) lv.setMarcada(f, true);
            hastaOcioso();
            g_dlg->clear();
            for (int k = 0; k < 4; ++k) g_dlg->queueAnswer(base::vb::Yes);
            const int c0 = ordenes->Cargas;
            registroVacio();
            el.accion.push_back(ms("orders: Eliminar", [&] {
                ordenes->EjecutaAccion(QStringLiteral("EliminarOrdenes"));
                hastaOcioso();
            }));
            el.accionCpu.push_back(g_procesador);
            if (ordenes->Cargas != c0 + 1)
                std::printf("%s: run %d, %d loads of the page\n", "Eliminar Ordenes", vuelta + 1, ordenes->Cargas - c0);
            if (filasDeOrden("V_MV_CPTE", workorders::PartesClave(claves.front()).TC,
                             workorders::PartesClave(claves.front()).IdComprobante) != 0)
                std::printf("Eliminar Ordenes: run %d left its first order\n", vuelta + 1);
            if (!desnudaPrimero) desnuda();
        }
        medidas.push_back(el);
    }

    // The schedules' masters (the order that heads each schedule) with their accounts: the origin
    // change and the schedule's save act on them. The page is filtered by the master's account,
    // as an operator finds a customer's orders, and the bare routine's load is of that page too.
    std::vector<std::pair<QString, QString>> maestras; // account, IdComprobante
    {
        std::shared_ptr<ado::Recordset> rs;
        data::gBaseDatos().AbrirRecordset(
            QStringLiteral("SELECT C.CUENTA, C.IDCOMPROBANTE FROM V_MV_CRONOGRAMA C WHERE C.PRINCIPAL = 1 AND "
                           "ISNULL(C.IDCOMPROBANTEORIGEN, '') = '' AND EXISTS (SELECT 1 FROM V_MV_CPTE O WHERE O.TC = 'OT' "
                           "AND O.IDCOMPROBANTE = C.IDCOMPROBANTE AND O.CUENTA = C.CUENTA) ORDER BY C.ID"),
            rs);
        for (; rs && !rs->Eof(); rs->MoveNext())
            maestras.push_back({rs->Fields()[0].Value().toString().trimmed(), rs->Fields()[1].Value().toString()});
    }
    const auto pendientesDeCuenta = [&](const QString& cuenta, const QString& salvo) {
        std::shared_ptr<ado::Recordset> rs;
        data::gBaseDatos().AbrirRecordset(
            QStringLiteral("SELECT TOP 2 TC, IDCOMPROBANTE, IDCOMPLEMENTO FROM V_MV_CPTE WHERE TC = 'OT' AND FINALIZADA = 0 "
                           "AND CUENTA = ? AND IDCOMPROBANTE <> ? ORDER BY FECHA, ID"),
            {cuenta, salvo}, rs);
        QStringList r;
        for (; rs && !rs->Eof(); rs->MoveNext()) r << claveDe(rs);
        return r;
    };
    // The page filtered by an account, under an option (0 "Pendientes", 2 "Todas").
    const auto filtraCuenta = [&](const QString& cuenta, int opcion) {
        ordenes->OptOrdenes[size_t(opcion)]->setChecked(true);
        ordenes->Clienteot->setText(cuenta);
        ordenes->cmdRefresh_Click();
        hastaOcioso();
    };

    // "Cambiar Comprobante Origen": two pending orders of a schedule's account ticked, its master
    // given as their origin in the dialog; against the dialog's check and mark (AceptaOrigenOT) and
    // CambiarOrigenOrdenes over two orders of another schedule's account.
    // The schedules whose account has two pending orders besides the master.
    std::vector<std::pair<QString, QString>> conDos;
    for (const auto& m : maestras)
        if (pendientesDeCuenta(m.first, m.second).size() == 2) conDos.push_back(m);
    if (conDos.size() >= 2) {
        Medida og{"orders: Cambiar Origen, 2 orders", {}, {}};
        for (int vuelta = 0; vuelta < kOtras; ++vuelta) {
            const auto& [cuentaA, maestraA] = conDos.at(size_t(2 * vuelta) % conDos.size());
            const auto& [cuentaB, maestraB] = conDos.at(size_t(2 * vuelta + 1) % conDos.size());
            const QStringList otras = pendientesDeCuenta(cuentaB, maestraB);
            filtraCuenta(cuentaA, 0);
            QStringList claves;
            for (const QString& c : pendientesDeLaPagina())
                if (claves.size() < 2 && workorders::PartesClave(c).IdComprobante != maestraA) claves << c;
            if (claves.size() < 2 || otras.size() < 2) {
                std::printf("Cambiar Origen: run %d finds %lld and %lld orders of the schedules' accounts\n", vuelta + 1,
                            static_cast<long long>(claves.size()), static_cast<long long>(otras.size()));
                continue;
            }
            const auto desnuda = [&] {
                registroVacio();
                QString mensaje;
                bool acepta = false;
                workorders::ResultadoMasivo r;
                desnudaTomada(og, ms([&] {
                                  acepta = workorders::AceptaOrigenOT(cuentaB, maestraB, mensaje);
                                  if (acepta) r = workorders::CambiarOrigenOrdenes(otras, maestraB, cuentaB);
                              }));
                if (!acepta || r.procesadas != 2)
                    std::printf("Cambiar Origen: the bare change took %d: %s\n", r.procesadas, qPrintable(mensaje));
                cargaTras(og);
            };
            const bool desnudaPrimero = vuelta % 2 == 1;
            if (desnudaPrimero) desnuda();
            eligeFila(claves.front());
            for (int f = 0; f < lv.rowCount(); ++f)
                if (claves.contains(lv.Clave(f))) lv.setMarcada(f, true);
            hastaOcioso();
            bool aceptado = false;
            std::function<void()> responde;
            responde = [&] {
                auto* d = qobject_cast<workorders::FrmOTOrigen*>(QApplication::activeModalWidget());
                if (!d || !d->isVisible()) {
                    QTimer::singleShot(0, bench::manoDelOperador(), responde);
                    return;
                }
                d->txtFields[0]->setText(maestraA.left(4));
                d->txtFields[1]->setText(maestraA.mid(4, 8));
                d->txtFields[2]->setText(maestraA.mid(12, 1));
                d->txtFields[3]->setText(cuentaA);
                d->cmdAceptar_Click();
                aceptado = d->Aceptar;
                if (d->isVisible()) d->reject();
            };
            QTimer::singleShot(0, bench::manoDelOperador(), responde);
            g_dlg->clear();
            for (int k = 0; k < 4; ++k) g_dlg->queueAnswer(base::vb::Yes);
            const int c0 = ordenes->Cargas;
            registroVacio();
            og.accion.push_back(ms("orders: Cambiar Origen", [&] {
                ordenes->EjecutaAccion(QStringLiteral("CambiarOrigen"));
                hastaOcioso();
            }));
            og.accionCpu.push_back(g_procesador);
            if (ordenes->Cargas != c0 + 1)
                std::printf("%s: run %d, %d loads of the page\n", "Cambiar Origen", vuelta + 1, ordenes->Cargas - c0);
            if (!aceptado) std::printf("Cambiar Origen: run %d, the dialog refused the origin\n", vuelta + 1);
            if (!desnudaPrimero) desnuda();
        }
        medidas.push_back(og);
    }

    // "Cambiar Cronograma ": a schedule's master opened and saved as it stands (F2 "Aceptar": its
    // row written, its pending occurrences rebuilt, the orders due generated), the page filtered by
    // its account under "Todas"; against ActualizaCronograma of another master's window, loaded, never shown.
    if (maestras.size() >= 2) {
        Medida cr{"orders: Cambiar Cronograma, Aceptar to idle", {}, {}},
            entero{"orders: Cambiar Cronograma, whole command", {}, {}};
        for (int vuelta = 0; vuelta < kOtras; ++vuelta) {
            const auto& [cuentaA, maestraA] = maestras.at(size_t(2 * vuelta) % maestras.size());
            const QString maestraB = maestras.at(size_t(2 * vuelta + 1) % maestras.size()).second;
            filtraCuenta(cuentaA, 2);
            // The master's row, finished or not.
            QString fila;
            for (int f = 0; f < lv.rowCount() && fila.isEmpty(); ++f)
                if (!lv.Fila(f).cabecera && workorders::PartesClave(lv.Clave(f)).IdComprobante == maestraA)
                    fila = lv.Clave(f);
            if (fila.isEmpty()) {
                std::printf("Cambiar Cronograma: run %d, the page does not list the master %s\n", vuelta + 1,
                            qPrintable(maestraA));
                continue;
            }
            const auto desnuda = [&] {
                workorders::FrmOTCronograma d(w.get());
                d.nroOt = maestraB;
                d.CargarOT();
                registroVacio();
                bool hecho = false;
                const double t = ms([&] { hecho = d.ActualizaCronograma(); });
                if (!hecho) std::printf("Cambiar Cronograma: the bare save stored nothing\n");
                desnudaTomada(cr, t);
                entero.desnuda.push_back(t);
                cargaTras(cr);
            };
            const bool desnudaPrimero = vuelta % 2 == 1;
            if (desnudaPrimero) desnuda();
            eligeFila(fila);
            hastaOcioso();
            QElapsedTimer desdeAceptar;
            double cpuAceptar = 0;
            bool grabado = false;
            std::function<void()> responde;
            responde = [&] {
                auto* d = qobject_cast<workorders::FrmOTCronograma*>(QApplication::activeModalWidget());
                if (!d || !d->isVisible()) {
                    QTimer::singleShot(0, bench::manoDelOperador(), responde);
                    return;
                }
                hastaOcioso();
                registroVacio();
                cpuAceptar = procesador();
                desdeAceptar.start();
                d->CmdAceptar_Click();
                grabado = d->Grabado;
                if (d->isVisible()) d->reject();
            };
            QTimer::singleShot(0, bench::manoDelOperador(), responde);
            g_dlg->clear();
            const int c0 = ordenes->Cargas;
            registroVacio();
            entero.accion.push_back(ms("orders: Cambiar Cronograma", [&] {
                ordenes->EjecutaAccion(QStringLiteral("CambiarCronograma"));
                hastaOcioso();
            }));
            cr.accion.push_back(double(desdeAceptar.nsecsElapsed()) / 1e6);
            cr.accionCpu.push_back(procesador() - cpuAceptar);
            cargasUnaOrden += ordenes->Cargas - c0;
            if (!grabado) std::printf("Cambiar Cronograma: run %d stored nothing\n", vuelta + 1);
            if (!desnudaPrimero) desnuda();
        }
        medidas.push_back(cr);
        medidas.push_back(entero);
    }
    filtraCuenta(QString(), 0);
    std::printf("order-list loads during the commands on one order: %d\n", cargasUnaOrden);

    // The order page's own load ("Refrescar"), shown: what "one load of the shown page" costs.
    medidas.push_back({"order page load", {}, {}});
    for (int vuelta = 0; vuelta < kOtras; ++vuelta) {
        registroVacio();
        medidas.back().accion.push_back(ms("order page load", [&] {
            ordenes->cmdRefresh_Click();
            hastaOcioso();
        }));
    }
    std::printf("%d orders a run; order-list loads %d, task-list loads while hidden %d\n", nOrdenes, cargasPagina,
                lista->Cargas - cargasTareas);
    std::printf("%-40s %12s %12s %8s\n", "action", "action ms", "bare ms", "ratio");
    for (const Medida& m : medidas) {
        const double a = bench::median(m.accion);
        if (m.accion.empty()) continue;
        const double d = m.desnuda.empty() ? 0 : bench::median(m.desnuda);
        std::printf("%-40s %12.1f %12.1f %8.2f\n", m.nombre, a, d, d > 0 ? a / d : 0.0);
        if (m.cargaTras.empty() || m.cargaTras.size() != m.desnuda.size()) continue;
        // Against the bare routine plus one load of the shown page, run by run.
        std::vector<double> suma;
        for (size_t k = 0; k < m.desnuda.size(); ++k) suma.push_back(m.desnuda[k] + m.cargaTras[k]);
        std::printf("%-40s %12s %12.1f %8.2f   (the load alone %.1f ms)\n", "  against bare + the page's load after it", "",
                    bench::median(suma), a / bench::median(suma), bench::median(m.cargaTras));
        // Run by run: each action against the bare routine and load timed next to it, so that the
        // machine's drift over the whole bench (its disk, its other guests) stays out of the figure.
        if (m.accion.size() != suma.size()) continue;
        std::vector<double> diferencia;
        for (size_t k = 0; k < suma.size(); ++k) diferencia.push_back(m.accion[k] - suma[k]);
        std::printf("%-40s %12s %+12.1f %+7.1f%%\n", "  run by run, action minus both", "", bench::median(diferencia),
                    100.0 * bench::median(diferencia) / bench::median(suma));
        // The same in processor time: the work each side did, without the disk's flushes.
        if (m.accionCpu.size() != suma.size() || m.desnudaCpu.size() != suma.size() ||
            m.cargaTrasCpu.size() != suma.size())
            continue;
        std::vector<double> sumaCpu, diferenciaCpu;
        for (size_t k = 0; k < suma.size(); ++k) {
            sumaCpu.push_back(m.desnudaCpu[k] + m.cargaTrasCpu[k]);
            diferenciaCpu.push_back(m.accionCpu[k] - sumaCpu.back());
        }
        std::printf("%-40s %12.1f %+12.1f %+7.1f%%   (processor: action, and action minus both)\n",
                    "  the same in processor time", bench::median(m.accionCpu), bench::median(diferenciaCpu),
                    100.0 * bench::median(diferenciaCpu) / bench::median(sumaCpu));
    }
    // The session's first save, cold: the first F2 after the start (its statements prepared and the
    // engine's pages read for the first time), which the medians leave among the warm ones.
    if (!medidas[0].accion.empty() && !medidas[0].desnuda.empty())
        std::printf("first F2 of the session (cold): %.1f ms; its bare save, right after it: %.1f ms\n",
                    medidas[0].accion.front(), medidas[0].desnuda.front());
    std::printf("over the runs of the task page's actions: task-list loads %d, rows read again %d, order-list loads %d\n",
                cargasLista, relecturas, cargasOrdenes);
    g_perfil.imprime();
    w.reset();
    data::resetBasesDeDatos();
    return 0;
}
