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
// AGENDA_BENCH_ORDENES=N adds "Insertar Ordenes de Trabajo (Desde
// Fecha Actual)" (every work order from today on placed on the calendar), N rounds: a first run (each order placed),
// and a second run after every order's start moved an hour (each entry found and moved), each against its bare write
// (the same statements on the engine in one transaction: the orders read, each order's entries looked up, its entry
// inserted or moved) followed by the page's reload; the two take turns at going first, and the calendar and the orders
// are put back after each. AGENDA_BENCH_VOLCADO=<file> writes the orders' entries after the command's two runs, and
// AGENDA_BENCH_VOLCADO_VISTAS=<file> what each view, the date picker and the reminders show.
//
//   AGENDA_BENCH_TAREAS=1000000 AGENDA_BENCH_CARPETA=/tmp/co1m taskset -c 6 build/bench/bench_acciones_agenda
//
// AGENDA_BENCH_CARPETA keeps the generated company (DEMO.db) between runs; a folder that holds one
// is used as it is. What the runs write (entries, moves, slot texts) is put back at the end.
// AGENDA_BENCH_HOY=<yyyy-MM-dd> stands the program's clock at noon of that day (the day the company was generated).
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
#include "calendar/frmEditEvent.h"
#include "calendar/frmEditRecurrence.h"
#include "tasks/Grabacion.h"
#include "tasks/PanelTareas.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/ado/sqlite/SqliteBackend.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/CalendarModel.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/DatePicker.h"
#include "platform/calendarcontrol/Reminders.h"
#include "platform/calendarcontrol/Layout.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "reports/QzInformeTareas.h"
#include "support/SentenciasMotor.h"
#include "base/Avisos.h"
#include "data/Cambios.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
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
#include <tuple>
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
        // A long column list is cut short, so that statements differing after it are told apart.
        QString sql = QString::fromUtf8(sqlite3_sql(st)).simplified();
        if (const auto de = sql.indexOf(QLatin1String(" FROM ")); de > 120) sql = sql.left(40) + QStringLiteral(" ...") + sql.mid(de);
        auto& e = porAccion[accion][sql.left(300)];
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
        bench::enTurnos(k, [&] { deLaAccion(k); }, [&] { laDesnuda(k); });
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
    base::ScriptedDialogs* dialogos = nullptr;
    const QString carpeta = bench::preparaEmpresaGrande(dir.path(), &tareas, &dialogos);
    // The program's clock at noon of that day, standing still: the company's orders are dated from the
    // day it was generated on, so figures taken on later days compare with the first ones.
    const QDate hoyFijo = QDate::fromString(qEnvironmentVariable("AGENDA_BENCH_HOY"), Qt::ISODate);
    if (hoyFijo.isValid()) {
        base::Clock::setWorkstationNow(QDateTime(hoyFijo, QTime(12, 0)));
        base::Clock::setServerNow(QDateTime(hoyFijo, QTime(12, 0)));
    }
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
    auto w = bench::ventanaPrincipal();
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
    // AGENDA_BENCH_VOLCADO_VISTAS=<file>: what each view shows over three periods from today (each
    // day's items), the date picker's bold days and the reminders due, to compare two builds.
    if (const QString archivo = qEnvironmentVariable("AGENDA_BENCH_VOLCADO_VISTAS"); !archivo.isEmpty()) {
        QStringList l;
        const auto vuelca = [&](const QString& titulo) {
            l << QStringLiteral("== ") + titulo;
            for (int r = 0; r < cal->model().resourceCount(); ++r)
                for (const QDate& d : cal->model().days())
                    for (const EventPtr& e : cal->model().events(r, d))
                        l << QStringLiteral("%1|%2|%3|%4|%5")
                                 .arg(d.toString(Qt::ISODate), e->subject(), e->startTime().toString(Qt::ISODate),
                                      e->endTime().toString(Qt::ISODate))
                                 .arg(e->recurrenceState());
            QList<QDate> negritas(vista->wndDatePicker->busyDays().begin(), vista->wndDatePicker->busyDays().end());
            std::sort(negritas.begin(), negritas.end());
            QStringList n;
            for (const QDate& d : negritas) n << d.toString(Qt::ISODate);
            l << QStringLiteral("bold: ") + n.join(QLatin1Char(' '));
            QStringList avisos;
            for (const auto& a : cal->reminders().items())
                avisos << a->event()->subject() + QLatin1Char('@') + a->startTime().toString(Qt::ISODate);
            avisos.sort();
            l << QStringLiteral("reminders: ") + avisos.join(QLatin1Char(' '));
        };
        const QDate dia = base::Clock::serverNow().date();
        // From today, and from two months before (where the company's series are thickest).
        for (const QDate& desde : {dia, dia.addDays(-60)})
            for (int boton = 1; boton <= 5; ++boton) {
                if (boton < 5) vista->Toolbar4->ButtonClick(boton);
                else cal->setViewType(calendarcontrol::TimelineView);
                cal->activeView().showDay(desde);
                hastaOcioso();
                for (int k = 0; k < 3; ++k) {
                    vuelca(QStringLiteral("%1, view %2, period %3").arg(desde.toString(Qt::ISODate)).arg(boton).arg(k));
                    cal->goNext(1);
                    hastaOcioso();
                }
            }
        vista->Toolbar4->ButtonClick(1);
        cal->activeView().showDay(dia);
        hastaOcioso();
        QFile f(archivo);
        if (f.open(QIODevice::WriteOnly)) f.write(l.join(QLatin1Char('\n')).toUtf8());
    }
    const int maxEvento = valor(QStringLiteral("SELECT MAX(EventID) FROM CalendarEvents")).toInt();
    // AGENDA_BENCH_ORDENES_PUESTAS=1: every measure below in the state an office reaches, the work
    // orders placed on the calendar first ("Insertar Ordenes de Trabajo" once); the entries it moved
    // are put back at the end, those it added taken out. AGENDA_BENCH_RECORDATORIOS=cerrada closes
    // the reminders window the orders' reminders open (it stays open otherwise).
    std::vector<QVariantList> movidas;
    if (qEnvironmentVariableIntValue("AGENDA_BENCH_ORDENES_PUESTAS") == 1) {
        ado::RecordsetPtr rs;
        if (data::gBaseDatos().AbrirRecordset(
                QStringLiteral("SELECT EventID, StartDateTime, EndDateTime FROM CalendarEvents WHERE TC IN ('OT', '  OT')"),
                {}, rs))
            for (; !rs->Eof(); rs->MoveNext())
                movidas.push_back({rs->Fields().Item(0).Value(), rs->Fields().Item(1).Value(), rs->Fields().Item(2).Value()});
        data::gBaseDatos().CierraRecordset(rs);
        const double t = ms([&] {
            vista->MnuIncOT_Click();
            hastaOcioso();
        });
        std::printf("orders placed: %d entries in %.0f ms; %d reminders listed\n",
                    valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE EventID > ?"), {maxEvento}).toInt(), t,
                    cal->reminders().count());
    }
    const auto ventanaRecordatorios = [] {
        for (QWidget* v : QApplication::topLevelWidgets())
            if (v->inherits("calendar::frmReminders") && v->isVisible()) return true;
        return false;
    };
    if (qEnvironmentVariable("AGENDA_BENCH_RECORDATORIOS") == QLatin1String("cerrada"))
        for (QWidget* v : QApplication::topLevelWidgets())
            if (v->inherits("calendar::frmReminders")) v->close();
    hastaOcioso();
    std::printf("reminders window %s, %d reminders listed\n", ventanaRecordatorios() ? "open" : "closed",
                cal->reminders().count());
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
    // "Eliminar" on each entry typed above, from the event's pop-up menu, against the provider's
    // delete of each bare one.
    {
        const auto numero = [&](const QString& asunto) {
            return valor(QStringLiteral("SELECT MAX(EventID) FROM CalendarEvents WHERE Subject = ?"), {asunto}).toInt();
        };
        contraDesnuda(
            "AGENDA \"Eliminar\" on an entry (day view), against the provider's delete", 16,
            [&](int k) {
                const int id = numero(QStringLiteral("Bench cita %1").arg(k));
                const EventPtr e = enVista(id);
                if (!e) {
                    std::printf("the entry to delete is not shown\n");
                    return;
                }
                vista->EventoContexto = e;
                vista->mnuDeleteEvent_Click();
                vista->EventoContexto = nullptr;
            },
            [&](int k) {
                EventPtr e = cal->dataProvider()->getEvent(numero(QStringLiteral("Bench cita desnuda %1").arg(k)));
                if (!e || !cal->dataProvider()->deleteEvent(e)) std::printf("the bare delete %d was not done\n", k);
            });
    }
    // "Nuevo" on a free slot and the editor's Ok, an appointment and then a weekly series (the
    // recurrence editor's "Semanal", no end), each against the provider's add of the same; what
    // they stored is taken out after, untimed.
    {
        auto& modal = vista->Pagina().MostrarModal;
        const auto previo = modal;
        const auto editor = [&](const QString& asunto, bool serie) {
            modal = [asunto, serie](QDialog& d) {
                if (auto* f = dynamic_cast<calendar::frmEditEvent*>(&d)) {
                    f->txtSubject->setText(asunto);
                    if (serie) f->btnRecurrence->click();
                    f->cmdOk->click();
                } else if (auto* r = dynamic_cast<calendar::frmEditRecurrence*>(&d)) {
                    r->optRecWeekly->click();
                    r->btnOK->click();
                }
            };
        };
        const auto nuevo = [&](const QDateTime& inicio) {
            cal->scrollDayViewTo(inicio.time().addSecs(-3600));
            cal->activeView().unselectAll();
            cal->activeView().setSelection(inicio, inicio.addSecs(30 * 60), false);
            vista->mnuNewEvent_Click();
        };
        const auto desnuda = [&](const QString& asunto, const QDateTime& inicio, bool serie) {
            EventPtr n = cal->dataProvider()->createNewEvent();
            n->setSubject(asunto);
            n->setStartTime(inicio);
            n->setEndTime(inicio.addSecs(30 * 60));
            n->setBusyStatus(calendarcontrol::BusyBusy);
            n->setReminder(true);
            n->setReminderMinutesBeforeStart(15);
            if (serie) n->updateRecurrence(n->makeRecurring());
            if (!cal->dataProvider()->addEvent(n)) std::printf("the bare add of %s was not stored\n", qPrintable(asunto));
        };
        for (const bool serie : {false, true}) {
            const QString que = serie ? QStringLiteral("serie") : QStringLiteral("ok");
            const int hora = serie ? 15 : 13;
            contraDesnuda(
                serie ? "AGENDA a weekly series' Ok (\"Nuevo\", its recurrence \"Semanal\"), against the provider's add"
                      : "AGENDA an appointment's Ok (\"Nuevo\", the editor), against the provider's add",
                8,
                [&](int k) {
                    editor(QStringLiteral("Bench cita %1 %2").arg(que).arg(k), serie);
                    nuevo(QDateTime(diaCitas, QTime(hora, 0).addSecs(60 * 5 * k)));
                },
                [&](int k) {
                    desnuda(QStringLiteral("Bench cita %1 desnuda %2").arg(que).arg(k),
                            QDateTime(diaCitas, QTime(hora, 2).addSecs(60 * 5 * k)), serie);
                });
        }
        modal = previo;
        std::vector<int> guardadas;
        {
            ado::RecordsetPtr rs;
            if (data::gBaseDatos().AbrirRecordset(
                    QStringLiteral("SELECT EventID FROM CalendarEvents WHERE (Subject LIKE 'Bench cita ok %' OR Subject "
                                   "LIKE 'Bench cita serie %') AND RecurrenceState IN (0, 1)"),
                    {}, rs))
                for (; !rs->Eof(); rs->MoveNext()) guardadas.push_back(rs->Fields().Item(0).Value().toInt());
            data::gBaseDatos().CierraRecordset(rs);
        }
        if (guardadas.size() != 32) std::printf("the editor's Ok stored %d entries of 32\n", int(guardadas.size()));
        for (int id : guardadas)
            if (EventPtr e = cal->dataProvider()->getEvent(id); !e || !cal->dataProvider()->deleteEvent(e))
                std::printf("entry %d could not be taken out\n", id);
        hastaOcioso();
    }
    // The AGENDA tab shown again after a task line was deleted on the task page (the panel's
    // delete, its question answered Yes): a line of a copy of a work order's first line, made for
    // the run and deleted by it, so that the company is left as it was.
    if (dialogos) {
        const qlonglong modelo =
            valor(QStringLiteral("SELECT MIN(ID) FROM V_MV_CPTETAREAS WHERE TC IN ('OT', '  OT')")).toLongLong();
        std::vector<double> t;
        for (int k = 0; k < 8 && modelo > 0; ++k) {
            data::gBaseDatos().EjecutaConsultaSQL(
                QStringLiteral("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, DESCRIPCION, "
                               "HORAS, IDTECNICO, FECHAESTINICIO, USUARIO, SECUENCIA) SELECT TC, IDCOMPROBANTE, "
                               "IDCOMPLEMENTO, IDTAREA, 'Bench linea borrada', HORAS, IDTECNICO, FECHAESTINICIO, USUARIO, "
                               "SECUENCIA + 1000 FROM V_MV_CPTETAREAS WHERE ID = ?"),
                {modelo});
            const QString id = valor(QStringLiteral("SELECT MAX(ID) FROM V_MV_CPTETAREAS")).toString();
            w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
            hastaOcioso();
            tasks::PanelTareas p;
            if (!tasks::CargaFilaLista(p, id, tasks::TipoFila::Tarea)) {
                std::printf("the copied line %s could not be loaded\n", qPrintable(id));
                break;
            }
            dialogos->clear();
            dialogos->queueAnswer(base::vb::Yes);
            if (!tasks::EliminarTarea(p)) std::printf("the copied line %s was not deleted\n", qPrintable(id));
            hastaOcioso();
            t.push_back(ms([&] {
                w->Pestanas()->setCurrentIndex(app::pagina::Agenda);
                hastaOcioso();
            }));
        }
        if (!t.empty())
            g_filas.push_back({"AGENDA tab shown after a task line's delete on the task page", bench::median(t), -1,
                               int(t.size())});
        w->Pestanas()->setCurrentIndex(app::pagina::Agenda);
        hastaOcioso();
    }
    if (vinculadas.size() >= 2) {
        // The entry dragged is one whose box takes the press at its centre: on a day of thousands of
        // entries at one time most boxes are too narrow, and the press would take another entry
        // (a series' occurrence, whose move is stored as an exception).
        int idAccion = vinculadas.front();
        for (int id : vinculadas) {
            const EventPtr e = enVista(id);
            if (!e) continue;
            cal->scrollDayViewTo(e->startTime().time().addSecs(-3600));
            const calendarcontrol::HitTestInfo h = cal->activeView().hitTest(cal->itemRect(e).center());
            if (h.event && h.event->id() == id && h.event->recurrenceState() == 0) {
                idAccion = id;
                break;
            }
        }
        const int idDesnuda = vinculadas.back() != idAccion ? vinculadas.back() : vinculadas.front();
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
                const calendarcontrol::HitTestInfo h = cal->activeView().hitTest(r.center());
                if ((!h.event || h.event->id() != idAccion) && k == 0)
                    std::printf("the press at the dragged entry's centre takes another entry (%s)\n",
                                h.event && h.event->recurrenceState() != 0 ? "a series' occurrence" : "an entry");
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

    // --- the work orders placed on the calendar (optional: a run writes an entry per order) ---
    if (const int rondas = qEnvironmentVariableIntValue("AGENDA_BENCH_ORDENES"); rondas > 0) {
        w->Pestanas()->setCurrentIndex(app::pagina::Agenda);
        hastaOcioso();
        data::DB_Dll& b = data::gBaseDatos();
        sqlite3* h = dynamic_cast<ado::sqlite::SqliteBackend*>(b.gCnn->backend())->handle();
        const int antes = valor(QStringLiteral("SELECT MAX(EventID) FROM CalendarEvents")).toInt();
        const QDateTime desdeHoy(base::Clock::serverNow().date(), QTime(0, 0));
        // The orders' entries there before, put back after each run.
        std::vector<QVariantList> previas;
        {
            ado::RecordsetPtr rs;
            if (b.AbrirRecordset(QStringLiteral("SELECT EventID, StartDateTime, EndDateTime FROM CalendarEvents WHERE "
                                                "EventID <= ? AND TC IN ('OT', '  OT')"),
                                 QVariantList{antes}, rs))
                for (; !rs->Eof(); rs->MoveNext())
                    previas.push_back(
                        {rs->Fields().Item(0).Value(), rs->Fields().Item(1).Value(), rs->Fields().Item(2).Value()});
            b.CierraRecordset(rs);
        }
        const auto restaura = [&] {
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            b.EjecutaConsultaSQL(QStringLiteral("DELETE FROM CalendarEvents WHERE EventID > ?"), {antes});
            for (const QVariantList& f : previas)
                b.EjecutaConsultaSQL(
                    QStringLiteral("UPDATE CalendarEvents SET StartDateTime = ?, EndDateTime = ? WHERE EventID = ?"),
                    {f[1], f[2], f[0]});
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            hastaOcioso();
        };
        // The second run finds every order placed, each an hour later than its entry.
        const auto desplaza = [&](int horas) {
            b.EjecutaConsultaSQL(QStringLiteral("UPDATE V_MV_CPTE SET FECHAESTINICIO = DATEADD(hour, ?, FECHAESTINICIO) "
                                                "WHERE TC IN ('OT', '  OT') AND FECHAESTINICIO >= ?"),
                                 {horas, horas > 0 ? desdeHoy : desdeHoy.addSecs(3600 * -horas)});
            hastaOcioso();
        };
        // The orders' entries, every column but the number, in one order.
        const auto volcado = [&] {
            QStringList filas;
            sqlite3_stmt* st = bench::prepara(h, "SELECT * FROM CalendarEvents WHERE TC IN ('OT', '  OT')");
            while (st && sqlite3_step(st) == SQLITE_ROW) {
                QStringList celdas;
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    if (qstricmp(sqlite3_column_name(st, c), "EventID") != 0)
                        celdas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
                filas << celdas.join(QLatin1Char('|'));
            }
            sqlite3_finalize(st);
            filas.sort();
            return filas;
        };
        // The bare write: the command's statements on the engine itself, in one transaction (the
        // orders read, each order's entries looked up, its entry written or moved), then the page's
        // reload ("Cambiar Agenda").
        const QString agenda = calendar::gNombreAgenda();
        const auto desnuda = [&] {
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            const auto sel = testsupport::sentenciasMotor(
                *b.gCnn,
                QStringLiteral(
                    "Select FechaEstInicio, TC, IdComprobante, Nombre, SucursalCuenta, COMENTARIOS, CodigoMant, "
                    "Cuenta from v_mv_cpte where tc IN ('OT', '  OT') and FECHAESTINICIO >= ? order by FECHAESTINICIO"),
                {desdeHoy});
            sqlite3_stmt* ordenes = bench::prepara(h, sel.front().sql.toUtf8());
            testsupport::enlazaMotor(ordenes, sel.front());
            sqlite3_stmt* busca = bench::prepara(
                h,
                "SELECT EventID, StartDateTime, EndDateTime FROM CalendarEvents WHERE TC IN (?1, ?2) AND IdComprobante = ?3");
            sqlite3_stmt* inserta = bench::prepara(
                h,
                "INSERT INTO CalendarEvents (NombreAgenda, Subject, Body, StartDateTime, EndDateTime, IsReminder, "
                "ReminderMinutesBeforeStart, RecurrenceState, BusyStatus, location, ImportanceLevel, LabelID, ScheduleID, "
                "RecurrencePatternID, IsRecurrenceExceptionDeleted, IsAllDayEvent, IsMeeting, IsPrivate, "
                "RemainderSoundFile, CustomPropertiesXMLData, CustomIconsIDs, tc, IdComprobante, Mantenimiento, Cuenta) "
                "VALUES (?1, ?2, ?3, ?4, ?4, 1, 15, 0, 0, '', 0, 0, 0, 0, 0, 0, 0, 0, 0, '', '', ?5, ?6, ?7, ?8)");
            sqlite3_stmt* mueve =
                bench::prepara(h, "UPDATE CalendarEvents SET StartDateTime = ?1, EndDateTime = ?2 WHERE EventID = ?3");
            const auto txt = [](sqlite3_stmt* st, int c) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                         sqlite3_column_bytes(st, c));
            };
            const auto fecha = [](const QString& t) { return QDateTime::fromString(t.left(19), Qt::ISODate); };
            const auto iso = [](const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(); };
            while (sqlite3_step(ordenes) == SQLITE_ROW) {
                const QDateTime estimado = fecha(txt(ordenes, 0));
                const QString tc = txt(ordenes, 1).trimmed(), id = txt(ordenes, 2).trimmed();
                const QDateTime inicio =
                    estimado.time() == QTime(0, 0) ? QDateTime(estimado.date(), QTime(10, 0)) : estimado;
                const QByteArray inicioIso = iso(inicio);
                const QByteArray tcU = tc.toUtf8(), tcD = QStringLiteral("  OT").toUtf8(), idU = id.toUtf8();
                sqlite3_bind_text(busca, 1, tcU.constData(), int(tcU.size()), SQLITE_STATIC);
                sqlite3_bind_text(busca, 2, tcD.constData(), int(tcD.size()), SQLITE_STATIC);
                sqlite3_bind_text(busca, 3, idU.constData(), int(idU.size()), SQLITE_STATIC);
                std::vector<std::tuple<qint64, QDateTime, QDateTime>> halladas;
                while (sqlite3_step(busca) == SQLITE_ROW)
                    halladas.emplace_back(sqlite3_column_int64(busca, 0), fecha(txt(busca, 1)), fecha(txt(busca, 2)));
                sqlite3_reset(busca);
                if (halladas.empty()) {
                    const QString comentarios = txt(ordenes, 5);
                    const QByteArray v[] = {agenda.toUtf8(),
                                            calendar::AsuntoOrden(txt(ordenes, 3), txt(ordenes, 4), comentarios).toUtf8(),
                                            comentarios.toUtf8(),
                                            inicioIso,
                                            tcU,
                                            idU,
                                            inhouse::gUtil().CodigoFijo(txt(ordenes, 6).trimmed(), 25).toUtf8(),
                                            txt(ordenes, 7).toUtf8()};
                    for (int k = 0; k < 8; ++k)
                        sqlite3_bind_text(inserta, k + 1, v[k].constData(), int(v[k].size()), SQLITE_STATIC);
                    if (sqlite3_step(inserta) != SQLITE_DONE) std::printf("bare insert: %s\n", sqlite3_errmsg(h));
                    sqlite3_reset(inserta);
                    continue;
                }
                for (const auto& [evento, desde, hasta] : halladas) {
                    if (desde == inicio) continue;
                    const QByteArray fin =
                        iso(inicio.addSecs(desde.isValid() && hasta.isValid() ? qMax<qint64>(0, desde.secsTo(hasta)) : 0));
                    sqlite3_bind_text(mueve, 1, inicioIso.constData(), int(inicioIso.size()), SQLITE_STATIC);
                    sqlite3_bind_text(mueve, 2, fin.constData(), int(fin.size()), SQLITE_STATIC);
                    sqlite3_bind_int64(mueve, 3, evento);
                    if (sqlite3_step(mueve) != SQLITE_DONE) std::printf("bare move: %s\n", sqlite3_errmsg(h));
                    sqlite3_reset(mueve);
                }
            }
            for (sqlite3_stmt* st : {ordenes, busca, inserta, mueve}) sqlite3_finalize(st);
            if (sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                std::printf("bare commit: %s\n", sqlite3_errmsg(h));
            base::Avisos::Publica(data::cambio::Agenda);
            vista->Command1->click();
            hastaOcioso();
        };
        const auto comando = [&] {
            vista->MnuIncOT_Click();
            hastaOcioso();
        };
        std::vector<double> c1, c2, d1, d2;
        QStringList volcadoC1, volcadoC2, volcadoD1, volcadoD2;
        int puestas = 0;
        const auto corre = [&](const std::function<void()>& f, std::vector<double>& t1, std::vector<double>& t2,
                               QStringList& v1, QStringList& v2) {
            registroVacio();
            t1.push_back(ms(f));
            puestas = valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE EventID > ?"), {antes}).toInt();
            if (v1.isEmpty()) v1 = volcado();
            desplaza(1);
            registroVacio();
            t2.push_back(ms(f));
            if (v2.isEmpty()) v2 = volcado();
            desplaza(-1);
            restaura();
        };
        for (int k = 0; k < rondas; ++k) {
            if (k % 2 == 0) {
                corre(comando, c1, c2, volcadoC1, volcadoC2);
                corre(desnuda, d1, d2, volcadoD1, volcadoD2);
            } else {
                corre(desnuda, d1, d2, volcadoD1, volcadoD2);
                corre(comando, c1, c2, volcadoC1, volcadoC2);
            }
        }
        std::printf("orders' entries after each run, the command's against the bare write's: %s, %s (%d and %d rows)\n",
                    volcadoC1 == volcadoD1 ? "the same" : "DIFFERENT", volcadoC2 == volcadoD2 ? "the same" : "DIFFERENT",
                    int(volcadoC1.size()), int(volcadoC2.size()));
        if (const QString archivo = qEnvironmentVariable("AGENDA_BENCH_VOLCADO"); !archivo.isEmpty()) {
            QFile f(archivo);
            if (f.open(QIODevice::WriteOnly))
                f.write((volcadoC1.join(QLatin1Char('\n')) + QStringLiteral("\n--\n") + volcadoC2.join(QLatin1Char('\n')))
                            .toUtf8());
        }
        g_filas.push_back(
            {QStringLiteral("\"Insertar Ordenes de Trabajo\", first run (%1 entries), against its bare write + reload")
                 .arg(puestas)
                 .toStdString(),
             bench::median(c1), bench::median(d1), rondas});
        g_filas.push_back(
            {"\"Insertar Ordenes de Trabajo\", run again (every entry moved an hour), against its bare write + reload",
             bench::median(c2), bench::median(d2), rondas});
    }

    // What the runs added is taken out again, and the entries the placed orders moved put back.
    data::gBaseDatos().EjecutaConsultaSQL(QStringLiteral("DELETE FROM CalendarEvents WHERE EventID > ?"), {maxEvento});
    for (const QVariantList& f : movidas)
        data::gBaseDatos().EjecutaConsultaSQL(
            QStringLiteral("UPDATE CalendarEvents SET StartDateTime = ?, EndDateTime = ? WHERE EventID = ?"),
            {f[1], f[2], f[0]});
    hastaOcioso();

    imprimeFilas();
    if (perfil) g_perfil.imprime();
    w.reset();
    data::resetBasesDeDatos();
    return 0;
}
