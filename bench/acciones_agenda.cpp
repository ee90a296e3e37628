// bench-deps: agenda_app agenda_tasks agenda_accounts agenda_workorders agenda_news agenda_vouchers agenda_calendar agenda_reports agenda_messaging agenda_ui agenda_schema agenda_base agenda_demodb
// What the calendar, the day agenda and the task-time report cost on a big company: the main window
// started as the program starts it, each page shown through its tab, each action timed from its command
// until the event loop is idle (the notice of what changed delivered, every view read again and
// painted):
//
//   - the "AGENDA" page's first visit, its refresh ("Cambiar Agenda", the group agenda chosen: the
//     agenda with the company's entries), each view kind from its toolbar button (day, work week,
//     week, month; the timeline from its menu command) and a move to the next period of each;
//   - an entry typed in place on a free slot of the day view and Enter, against the calendar's
//     own store of a new entry (the data provider's add) called bare; an entry linked to a work
//     order dragged two slots later, against the same move stored bare through the data provider
//     (the order's estimated start follows both); the two sides take turns at going first, medians
//     of sixteen;
//   - the day agenda's load (a choice in the agenda chooser) and a text typed into a slot of its
//     grid, against the slot's store (GuardaTextoSlot) called bare;
//   - the "Informe de Tareas" page's first visit and a later one (each visit loads it again), and
//     "&Buscar >>" for each of the five report types over its period ("Semana Actual"); on each
//     type's pie, the window resized and "Imprimir" (to a PDF).
//
// AGENDA_BENCH_SIN_INFORME=1 leaves the report page out; AGENDA_BENCH_SOLO_INFORME=1 measures it alone.
// AGENDA_BENCH_ORDENES=1 adds "Insertar Ordenes de Trabajo (Desde
// Fecha Actual)" (every work order from today on placed on the calendar, one statement each): run once, its entries then
// removed, against the same entries inserted bare through InsertarEventoAgenda.
//
//   AGENDA_BENCH_TAREAS=1000000 AGENDA_BENCH_CARPETA=/tmp/co1m taskset -c 6 build/bench/bench_acciones_agenda
//
// AGENDA_BENCH_CARPETA keeps the generated company (DEMO.db) between runs; a folder that holds one
// is used as it is. What the runs write (entries, moves, slot texts) is put back at the end.
// AGENDA_BENCH_PERFIL=1 also prints, for each action, the statements the engine spent its time on.
#include "support/SinPantalla.h"
#include "BenchSupport.h"
#include "ProgramaBench.h"
#include "main/Instalacion.h"

#include "app/PaginasMain.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/ScriptedDialogs.h"
#include "calendar/AgendaDia.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/BarraAgenda.h"
#include "calendar/OrdenesEnCalendario.h"
#include "calendar/PaginaCalendario.h"
#include "calendar/Rt_Agenda.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/ado/sqlite/SqliteBackend.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/CalendarModel.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/Layout.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "reports/QzInformeTareas.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using calendarcontrol::EventPtr;

void hastaOcioso() { bench::hastaOcioso(3); }

using bench::ms;

using bench::registroVacio;

// The engine's time by statement, for the action being measured (AGENDA_BENCH_PERFIL=1).
struct Perfil {
    const char* accion = nullptr;
    std::map<std::string, std::map<QString, std::pair<int, double>>> porAccion;
    void suma(sqlite3_stmt* st, qint64 ns) {
        if (!accion) return;
        auto& e = porAccion[accion][QString::fromUtf8(sqlite3_sql(st)).simplified().left(300)];
        ++e.first;
        e.second += double(ns) / 1e6;
    }
    void imprime() const {
        for (const auto& [accion, sentencias] : porAccion) {
            std::vector<std::pair<double, QString>> orden;
            for (const auto& [sql, v] : sentencias)
                orden.emplace_back(v.second, QStringLiteral("%1x %2").arg(v.first).arg(sql));
            std::sort(orden.rbegin(), orden.rend());
            std::printf("-- %s\n", accion.c_str());
            for (size_t i = 0; i < orden.size() && i < 6; ++i)
                std::printf("   %9.2f ms  %s\n", orden[i].first, qPrintable(orden[i].second));
        }
    }
};
Perfil g_perfil;

struct Fila {
    std::string nombre;
    double accion = 0, desnuda = -1;
    int muestras = 0;
};
std::vector<Fila> g_filas;

// The median of `n` runs of `accion`, with `antes` run untimed before each.
double mediana(
    const char* nombre, int n, const std::function<void()>& accion, const std::function<void()>& antes = [] {}) {
    std::vector<double> t;
    g_perfil.accion = nombre;
    for (int k = 0; k < n; ++k) {
        antes();
        hastaOcioso();
        registroVacio();
        t.push_back(ms([&] {
            accion();
            hastaOcioso();
        }));
    }
    g_perfil.accion = nullptr;
    const double m = bench::median(t);
    g_filas.push_back({nombre, m, -1, n});
    return m;
}

// An action against its bare routine, taking turns at going first; medians of `n` of each.
void contraDesnuda(const char* nombre, int n, const std::function<void(int)>& accion,
                   const std::function<void(int)>& desnuda) {
    std::vector<double> a, d;
    const std::string nombreDesnuda = std::string(nombre) + " (bare)";
    const auto deLaAccion = [&](int k) {
        hastaOcioso();
        registroVacio();
        g_perfil.accion = nombre;
        a.push_back(ms([&] {
            accion(k);
            hastaOcioso();
        }));
        g_perfil.accion = nullptr;
    };
    const auto laDesnuda = [&](int k) {
        hastaOcioso();
        registroVacio();
        g_perfil.accion = nombreDesnuda.c_str();
        d.push_back(ms([&] { desnuda(k); }));
        g_perfil.accion = nullptr;
        hastaOcioso(); // its notice, untimed
    };
    for (int k = 0; k < n; ++k) {
        if (k % 2) {
            laDesnuda(k);
            deLaAccion(k);
        } else {
            deLaAccion(k);
            laDesnuda(k);
        }
    }
    g_filas.push_back({nombre, bench::median(a), bench::median(d), n});
}

void raton(QWidget* w, QEvent::Type tipo, const QPoint& p) {
    const Qt::MouseButtons botones = tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(tipo, QPointF(p), w->mapToGlobal(QPointF(p)), tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  botones, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void arrastra(QWidget* w, const QPoint& desde, const QPoint& hasta) {
    raton(w, QEvent::MouseButtonPress, desde);
    raton(w, QEvent::MouseMove, desde + (hasta - desde) / 2);
    raton(w, QEvent::MouseMove, hasta);
    raton(w, QEvent::MouseButtonRelease, hasta);
}

QVariant valor(const QString& sql, const QVariantList& p = {}) {
    ado::RecordsetPtr rs;
    QVariant v;
    if (data::gBaseDatos().AbrirRecordset(sql, p, rs) && !rs->Eof()) v = rs->Fields().Item(0).Value();
    data::gBaseDatos().CierraRecordset(rs);
    return v;
}

// Every figure taken, one line each.
void imprimeFilas() {
    std::printf("%-88s %10s %10s %7s\n", "action (medians)", "ms", "bare ms", "ratio");
    for (const Fila& f : g_filas) {
        if (f.desnuda >= 0)
            std::printf("%-88s %10.2f %10.2f %7.2f\n", f.nombre.c_str(), f.accion, f.desnuda,
                        f.desnuda > 0 ? f.accion / f.desnuda : 0.0);
        else std::printf("%-88s %10.2f\n", f.nombre.c_str(), f.accion);
    }
}

// The "Informe de Tareas" page: its first visit and a later one, and for each report type
// "&Buscar >>" from an empty page (the grid filled and the pie drawn anew) and pressed again; on the
// pie of each type, the window resized (the pie laid out and painted again), "Imprimir" (the
// legend and the pie printed, to a PDF here, and drawn again as the button does) and the chart's
// order changed (the pie alone drawn anew).
void mideInforme(app::frmMain& w) {
    const double primera = ms([&] {
        w.Pestanas()->setCurrentIndex(app::pagina::InformeDeTareas);
        hastaOcioso();
    });
    g_filas.push_back({"\"Informe de Tareas\" page, first visit", primera, -1, 1});
    mediana(
        "\"Informe de Tareas\" page, a later visit (loaded again)", 10,
        [&] { w.Pestanas()->setCurrentIndex(app::pagina::InformeDeTareas); },
        [&] { w.Pestanas()->setCurrentIndex(app::pagina::Agenda); });
    w.Pestanas()->setCurrentIndex(app::pagina::InformeDeTareas);
    hastaOcioso();
    auto* informe = w.Pagina(app::pagina::InformeDeTareas)->findChild<reports::QzInformeTareas*>();
    if (!informe) {
        std::printf("the report page has no QzInformeTareas\n");
        return;
    }
    QTemporaryDir impresos;
    const char* tipos[5] = {"Cliente/Dia", "Tecnico/Dia", "Tecnico/Cliente", "Cliente/periodo", "Cliente"};
    for (int t = 0; t < 5; ++t) {
        informe->OptTipo[size_t(t)]->setChecked(true);
        // From an empty page (as after a change of user): the grid filled and the pie drawn anew.
        const std::string nueva = std::string("\"&Buscar >>\" ") + tipos[t] + ", the pie drawn anew";
        mediana(
            nueva.c_str(), 3, [&] { informe->CmdBuscar->click(); }, [&] { informe->Vaciar(); });
        std::printf("  %s: %d rows in the grid, %d slices\n", tipos[t], informe->informe().grilla().rowCount(),
                    int(informe->informe().grafico().size()));
        // Pressed again: the same rows, the pie as drawn.
        const std::string otra = std::string("\"&Buscar >>\" ") + tipos[t] + " again (the same chart)";
        mediana(otra.c_str(), 5, [&] { informe->CmdBuscar->click(); });
        // The window a little smaller and back: the pie and its legend laid out and painted anew.
        const std::string tam = std::string("  ") + tipos[t] + ": the window resized (pie painted again)";
        bool chica = false;
        mediana(tam.c_str(), 5, [&] {
            chica = !chica;
            w.setGeometry(0, 0, chica ? 1180 : 1280, chica ? 740 : 800);
        });
        w.setGeometry(0, 0, 1280, 800);
        hastaOcioso();
        // "Imprimir": the printout (here its PDF) and the pie drawn again after it.
        const std::string imp = std::string("  ") + tipos[t] + ": \"Imprimir\" (to a PDF) and the pie drawn again";
        const QString pdf = impresos.filePath(QStringLiteral("grafico.pdf"));
        mediana(imp.c_str(), 3, [&] {
            if (!informe->ImprimeGraficoPdf(pdf)) std::printf("the printout was not written\n");
            informe->Mostrar();
        });
        // "Ordenar Gráfico" changed, "Alfabetico" and "Descendiente" in turn: the pie and its legend
        // drawn anew from the loaded chart, without a query.
        const std::string ord = std::string("  ") + tipos[t] + ": \"Ordenar Grafico\" changed (the pie drawn anew)";
        bool descendiente = false;
        mediana(ord.c_str(), 5, [&] {
            descendiente = !descendiente;
            informe->CmbOrden->setCurrentIndex(descendiente ? 2 : 0);
        });
        informe->CmbOrden->setCurrentIndex(0);
        hastaOcioso();
    }
}

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    int tareas = 0;
    const QString carpeta = bench::preparaEmpresaGrande(dir.path(), &tareas);
    // Every connection the program opens from here on (its own and the calendar's) reports each
    // statement's time to the profile.
    const bool perfil = qEnvironmentVariableIntValue("AGENDA_BENCH_PERFIL") == 1;
    if (perfil)
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(+[](sqlite3* db, char**, const sqlite3_api_routines*) {
            sqlite3_trace_v2(
                db, SQLITE_TRACE_PROFILE,
                [](unsigned, void*, void* p, void* x) {
                    g_perfil.suma(static_cast<sqlite3_stmt*>(p), *static_cast<qint64*>(x));
                    return 0;
                },
                nullptr);
            return SQLITE_OK;
        }));
    agenda_main::InstalaPrograma();
    calendar::PaginaCalendario* vista = nullptr;
    app::setConstructorPaginaAgenda(
        [&vista](QWidget* p, app::PaginaAgenda& c) { vista = agenda_main::ArmaPaginaAgenda(p, c); });
    app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=DEMO;@Usuario=ADMIN;@Password=ADMIN"));
    auto w = std::make_unique<app::frmMain>();
    agenda_main::EnlazaVentanaPrincipal(*w);
    w->Form_Load();
    w->setGeometry(0, 0, 1280, 800);
    w->show();
    hastaOcioso();
    if (!vista) {
        std::printf("the AGENDA page was not built\n");
        return 1;
    }
    // Entries an interrupted run left behind.
    data::gBaseDatos().EjecutaConsultaSQL(QStringLiteral("DELETE FROM CalendarEvents WHERE Subject LIKE 'Bench cita%'"), {});
    hastaOcioso();
    std::printf("company of %d tasks in %s\n", tareas, qPrintable(carpeta));
    // AGENDA_BENCH_SOLO_INFORME=1: the report page alone.
    if (qEnvironmentVariableIntValue("AGENDA_BENCH_SOLO_INFORME") == 1) {
        mideInforme(*w);
        imprimeFilas();
        if (perfil) g_perfil.imprime();
        w.reset();
        data::resetBasesDeDatos();
        return 0;
    }
    calendarcontrol::CalendarControl* cal = vista->CalendarControl;

    // --- the AGENDA page ---
    {
        const double primera = ms([&] {
            w->Pestanas()->setCurrentIndex(app::pagina::Agenda);
            hastaOcioso();
        });
        g_filas.push_back({"AGENDA page, first visit (personal agenda, its view)", primera, -1, 1});
    }
    // The group agenda: the one with the company's entries (orders' visits among them).
    vista->cboAgendas->setCurrentIndex(0);
    hastaOcioso();
    mediana("AGENDA \"Cambiar Agenda\" (group agenda): the refresh", 10, [&] { vista->Command1->click(); });
    const QDate hoy = base::Clock::serverNow().date();
    cal->activeView().showDay(hoy);
    hastaOcioso();
    struct Vista {
        const char* nombre;
        const char* siguiente;
        std::function<void()> elige;
    };
    const std::vector<Vista> vistas = {
        {"AGENDA view \"Dia\"", "AGENDA next day", [&] { vista->Toolbar4->ButtonClick(1); }},
        {"AGENDA view \"Semana Trabajo\"", "AGENDA next work week", [&] { vista->Toolbar4->ButtonClick(2); }},
        {"AGENDA view \"Semana\"", "AGENDA next week", [&] { vista->Toolbar4->ButtonClick(3); }},
        {"AGENDA view \"Mes\"", "AGENDA next month", [&] { vista->Toolbar4->ButtonClick(4); }},
        {"AGENDA timeline view", "AGENDA next period of the timeline",
         [&] { cal->setViewType(calendarcontrol::TimelineView); }},
    };
    for (size_t i = 0; i < vistas.size(); ++i) {
        const Vista& v = vistas[i];
        const Vista& otra = vistas[(i + 1) % vistas.size()];
        mediana(v.nombre, 10, v.elige, otra.elige);
        v.elige();
        hastaOcioso();
        // Forward and back again, the step back untimed: the same days every run.
        mediana(
            v.siguiente, 10, [&] { cal->goNext(1); },
            [&] {
                cal->activeView().showDay(hoy);
                hastaOcioso();
            });
        cal->activeView().showDay(hoy);
        hastaOcioso();
    }

    // Entries saved and moved, in the day view of the busiest day near today.
    const int maxEvento = valor(QStringLiteral("SELECT MAX(EventID) FROM CalendarEvents")).toInt();
    QDate diaCitas = hoy;
    {
        ado::RecordsetPtr rs;
        if (data::gBaseDatos().AbrirRecordset(
                QStringLiteral("SELECT StartDateTime FROM CalendarEvents WHERE TC IN ('OT', '  OT') AND NombreAgenda = "
                               "'QUORVEL' AND RecurrenceState = 0 AND IsAllDayEvent = 0 AND StartDateTime >= ? "
                               "ORDER BY StartDateTime"),
                QVariantList{QDateTime(hoy, QTime(0, 0))}, rs)) {
            std::map<QDate, int> porDia;
            for (; !rs->Eof(); rs->MoveNext()) ++porDia[rs->Fields().Item(0).Value().toDateTime().date()];
            int mas = 0;
            for (const auto& [d, n] : porDia)
                if (n > mas && d.dayOfWeek() < 6) {
                    mas = n;
                    diaCitas = d;
                }
        }
        data::gBaseDatos().CierraRecordset(rs);
    }
    vista->Toolbar4->ButtonClick(1);
    cal->activeView().showDay(diaCitas);
    hastaOcioso();
    // Entries linked to an order on that day: the first dragged by the operator, the second moved bare.
    std::vector<int> vinculadas;
    for (const EventPtr& e : cal->model().items(0))
        if (!e->isAllDayEvent() && e->recurrenceState() == 0 &&
            !e->customProperties().property(QStringLiteral("process_TC")).toString().isEmpty())
            vinculadas.push_back(e->id());
    std::printf("entries of %s: %d, %d of them linked\n", qPrintable(diaCitas.toString(QStringLiteral("dd/MM/yyyy"))),
                int(cal->model().items(0).size()), int(vinculadas.size()));
    const auto enVista = [&](int id) -> EventPtr {
        for (const EventPtr& e : cal->model().items(0))
            if (e->id() == id) return e;
        return nullptr;
    };
    const int slot = cal->dayLayout().slotHeight;
    // A new entry typed on a free slot late in the day (a different slot each run).
    {
        const auto tecla = [&](int key, const QString& texto) {
            QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier, texto);
            QApplication::sendEvent(cal, &k);
        };
        contraDesnuda(
            "AGENDA an entry typed in place and Enter (day view), against the provider's add", 16,
            [&](int k) {
                const QDateTime inicio(diaCitas, QTime(12, 0).addSecs(60 * 5 * (k / 2)));
                cal->scrollDayViewTo(QTime(11, 0));
                cal->activeView().unselectAll(); // the entry typed before stays selected otherwise
                cal->activeView().setSelection(inicio, inicio.addSecs(30 * 60), false);
                tecla(Qt::Key_B, QStringLiteral("B"));
                QLineEdit* ed = nullptr;
                for (QLineEdit* l : cal->findChildren<QLineEdit*>())
                    if (l->isVisible()) ed = l;
                if (!ed) {
                    std::printf("no in-place editor opened\n");
                    return;
                }
                ed->setText(QStringLiteral("Bench cita %1").arg(k));
                emit ed->returnPressed();
            },
            [&](int k) {
                EventPtr n = cal->dataProvider()->createNewEvent();
                const QDateTime inicio(diaCitas, QTime(12, 2).addSecs(60 * 5 * (k / 2)));
                n->setSubject(QStringLiteral("Bench cita desnuda %1").arg(k));
                n->setStartTime(inicio);
                n->setEndTime(inicio.addSecs(30 * 60));
                n->setBusyStatus(calendarcontrol::BusyBusy);
                if (!cal->dataProvider()->addEvent(n)) std::printf("the bare add %d was not stored\n", k);
            });
    }
    if (vinculadas.size() >= 2) {
        const int idAccion = vinculadas.front(), idDesnuda = vinculadas.back();
        const auto inicioDe = [](int id) {
            return valor(QStringLiteral("SELECT StartDateTime FROM CalendarEvents WHERE EventID = ?"), {id}).toDateTime();
        };
        const QDateTime inicioAccion = inicioDe(idAccion), inicioDesnuda = inicioDe(idDesnuda);
        contraDesnuda(
            "AGENDA an order's entry dragged two slots (day view), against the provider's change", 16,
            [&](int k) {
                const EventPtr e = enVista(idAccion);
                if (!e) {
                    std::printf("the dragged entry is not shown\n");
                    return;
                }
                cal->scrollDayViewTo(e->startTime().time().addSecs(-3600));
                const QRect r = cal->itemRect(e);
                const int paso = (k % 2 ? -2 : 2) * slot;
                arrastra(cal, r.center(), r.center() + QPoint(0, paso));
            },
            [&](int k) {
                EventPtr e = cal->dataProvider()->getEvent(idDesnuda);
                if (!e) return;
                const qint64 paso = (k % 2 ? -2 : 2) * qint64(cal->timeScale()) * 60;
                e->setStartTime(e->startTime().addSecs(paso));
                e->setEndTime(e->endTime().addSecs(paso));
                if (!cal->dataProvider()->changeEvent(e)) std::printf("the bare move %d was not stored\n", k);
            });
        if (inicioDe(idAccion) != inicioAccion || inicioDe(idDesnuda) != inicioDesnuda)
            std::printf("an entry did not come back to its start (%s, %s)\n",
                        qPrintable(inicioDe(idAccion).toString(Qt::ISODate)),
                        qPrintable(inicioDe(idDesnuda).toString(Qt::ISODate)));
    }

    // --- the day agenda ---
    calendar::AgendaDia& ad = calendar::gAgendaDia();
    mediana("day agenda load (a choice in the agenda chooser)", 10,
            [&] { vista->cboAgendas->setCurrentIndex(vista->cboAgendas->currentIndex() == 0 ? 1 : 0); });
    vista->cboAgendas->setCurrentIndex(0);
    hastaOcioso();
    {
        calendar::ModeloAgendaDia& g = ad.grilla();
        std::vector<int> editables;
        for (int f = 0; f < g.rowCount(); ++f)
            if (g.Editable(f)) editables.push_back(f);
        std::printf("day agenda of %s: %d slots, %d editable\n",
                    qPrintable(ad.diaCargado().toString(QStringLiteral("dd/MM/yyyy"))), g.rowCount(), int(editables.size()));
        std::map<QString, QString> textos; // the slots' texts before, put back at the end
        if (editables.size() >= 4) {
            for (int f : editables)
                textos[g.filas()[size_t(f)].celdas[calendar::ModeloAgendaDia::ColId]] =
                    g.filas()[size_t(f)].celdas[calendar::ModeloAgendaDia::ColTexto];
            const int fa = editables[editables.size() / 2], fd = editables[editables.size() / 2 + 1];
            const QString idDesnuda = g.filas()[size_t(fd)].celdas[calendar::ModeloAgendaDia::ColId];
            contraDesnuda(
                "day agenda: a slot's text typed in its grid, against GuardaTextoSlot", 16,
                [&](int k) {
                    g.setData(g.index(fa, calendar::ModeloAgendaDia::ColTexto), QStringLiteral("Bench %1").arg(k));
                },
                [&](int k) {
                    if (calendar::GuardaTextoSlot(idDesnuda, QStringLiteral("Bench %1").arg(k)) !=
                        calendar::ResultadoSlot::Grabado)
                        std::printf("the bare slot save %d was not stored\n", k);
                });
            for (const auto& [id, texto] : textos)
                if (id == g.filas()[size_t(fa)].celdas[calendar::ModeloAgendaDia::ColId] || id == idDesnuda)
                    calendar::GuardaTextoSlot(id, texto);
        }
    }

    // --- the task-time report (AGENDA_BENCH_SIN_INFORME=1 leaves it out) ---
    if (qEnvironmentVariableIntValue("AGENDA_BENCH_SIN_INFORME") != 1) mideInforme(*w);

    // --- the work orders placed on the calendar (optional: one statement per order) ---
    if (qEnvironmentVariableIntValue("AGENDA_BENCH_ORDENES") == 1) {
        w->Pestanas()->setCurrentIndex(app::pagina::Agenda);
        hastaOcioso();
        const int antes = valor(QStringLiteral("SELECT MAX(EventID) FROM CalendarEvents")).toInt();
        registroVacio();
        calendar::ResultadoOrdenes r;
        const double accion = ms([&] {
            vista->MnuIncOT_Click();
            hastaOcioso();
        });
        const int puestas = valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE EventID > ?"), {antes}).toInt();
        // The same entries inserted bare: each through InsertarEventoAgenda, read back from what the
        // command wrote.
        std::vector<QVariantList> filas;
        {
            ado::RecordsetPtr rs;
            if (data::gBaseDatos().AbrirRecordset(
                    QStringLiteral("SELECT Subject, Body, StartDateTime, NombreAgenda, TC, IdComprobante, Mantenimiento, "
                                   "Cuenta FROM CalendarEvents WHERE EventID > ? ORDER BY EventID"),
                    QVariantList{antes}, rs))
                for (; !rs->Eof(); rs->MoveNext()) {
                    QVariantList f;
                    for (int c = 0; c < 8; ++c) f << rs->Fields().Item(c).Value();
                    filas.push_back(f);
                }
            data::gBaseDatos().CierraRecordset(rs);
        }
        data::gBaseDatos().EjecutaConsultaSQL(QStringLiteral("DELETE FROM CalendarEvents WHERE EventID > ?"), {antes});
        hastaOcioso();
        registroVacio();
        const double desnuda = ms([&] {
            for (const QVariantList& f : filas) {
                QString sentencia;
                Rt_Agenda::InsertarEventoAgenda(
                    f[0].toString(), f[1].toString(), f[2].toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                    f[3].toString(), f[4].toString(), f[5].toString(), f[6].toString(), f[7].toString(), false, sentencia);
            }
        });
        data::gBaseDatos().EjecutaConsultaSQL(QStringLiteral("DELETE FROM CalendarEvents WHERE EventID > ?"), {antes});
        hastaOcioso();
        g_filas.push_back({QStringLiteral("\"Insertar Ordenes de Trabajo\" (%1 entries), against InsertarEventoAgenda")
                               .arg(puestas)
                               .toStdString(),
                           accion, desnuda, 1});
    }

    // What the runs added is taken out again.
    data::gBaseDatos().EjecutaConsultaSQL(QStringLiteral("DELETE FROM CalendarEvents WHERE EventID > ?"), {maxEvento});
    hastaOcioso();

    imprimeFilas();
    if (perfil) g_perfil.imprime();
    w.reset();
    data::resetBasesDeDatos();
    return 0;
}
