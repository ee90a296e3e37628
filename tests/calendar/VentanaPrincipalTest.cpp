// The AGENDA page inside the main window on the demo company, handed over as the program does it:
// the start-up opens the provider for the personal agenda and the page shows its appointments.
#include "DemoAgenda.h"
#include "VentanaAgenda.h"
#include "app/Inicio.h"
#include "app/frmMain.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/PaginaCalendario.h"
#include "base/Avisos.h"
#include "data/Cambios.h"
#include "data/DB_Dll.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "support/TrazaMotor.h"
#include <QApplication>
#include <QLayout>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace calendartest;

namespace ventanaprincipal {

// Opens the main window on the demo company and compares what its AGENDA page lists with the
// stored rows: at start-up, after a change of user, and while another tab hides the page. Each
// test drops the fixture's own page, inserts rows by SQL and calls abreVentana, which fills vista
// through the installed page constructor. The helper here invalidates the provider and populates
// again before it lists a day, so its answer is freshly read, and sorted. The hidden-page test
// reads the model directly instead, because a forced read would spoil what it measures.
QStringList asuntosDelDia(calendar::PaginaCalendario* vista, const QDate& dia) {
    vista->CalendarControl->dataProvider()->invalidate();
    vista->CalendarControl->populate();
    QStringList s;
    for (const calendarcontrol::EventPtr& e : vista->CalendarControl->model().events(0, dia)) s << e->subject();
    s.sort();
    return s;
}

} // namespace ventanaprincipal

TEST_F(DemoAgendaFixture, TheMainWindowShowsTheAgendaPage) {
    pagina.reset(); // the main window's page is the one under test
    sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES "
           "('Entrega de presupuesto', '2026-03-05 11:00:00', '2026-03-05 12:00:00', 'ADMIN')");
    // Declared outside the block because the installed constructor keeps a reference to it for as
    // long as the window can use it.
    calendar::PaginaCalendario* vista = nullptr;
    {
        auto w = ventanaprincipal::abreVentana(vista);
        w->resize(1280, 860);
        w->show();
        // The pointer is filled only if the window called the installed constructor while it was
        // built or loaded.
        ASSERT_TRUE(vista);
        w->Pestanas()->setCurrentIndex(app::pagina::Agenda);
        EXPECT_EQ(calendar::gNombreAgenda(), QStringLiteral("ADMIN"));
        EXPECT_EQ(vista->cboAgendas->currentText(), QStringLiteral("Agenda Personal"));
        vista->CalendarControl->setViewType(calendarcontrol::WorkWeekView);
        vista->CalendarControl->activeView().showDay(hoy());
        vista->CalendarControl->scrollDayViewTo(QTime(8, 0));
        QApplication::processEvents();
        bool visto = false;
        for (const calendarcontrol::EventPtr& e : vista->CalendarControl->model().events(0, hoy()))
            visto = visto || e->subject() == QStringLiteral("Entrega de presupuesto");
        EXPECT_TRUE(visto);
        captura(w.get(), QStringLiteral("ventana-principal-agenda"));
        w->close();
    }
    // Takes away the constructor, whose lambda refers to the local vista, before that variable
    // goes out of scope.
    app::setConstructorPaginaAgenda(nullptr);
}

TEST_F(DemoAgendaFixture, AfterAChangeOfUserThePageShowsTheNewUsersAgenda) {
    pagina.reset();
    // Both rows fall on the same day, so only the value of NombreAgenda can decide which one the
    // page shows.
    sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES "
           "('Privada de ADMIN', '2026-03-05 11:00:00', '2026-03-05 12:00:00', 'ADMIN'), "
           "('Privada de JPEREZ', '2026-03-05 15:00:00', '2026-03-05 16:00:00', 'JPEREZ')");
    calendar::PaginaCalendario* vista = nullptr;
    {
        auto w = ventanaprincipal::abreVentana(vista);
        ASSERT_TRUE(vista);
        vista->CalendarControl->setViewType(calendarcontrol::DayView);
        vista->CalendarControl->activeView().showDay(hoy());
        const QStringList deAdmin = ventanaprincipal::asuntosDelDia(vista, hoy());
        EXPECT_TRUE(deAdmin.contains(QStringLiteral("Privada de ADMIN")));
        EXPECT_FALSE(deAdmin.contains(QStringLiteral("Privada de JPEREZ")));

        w->AsignaUsuario(QStringLiteral("JPEREZ"));
        // The combo reads the same for both users, so this text alone cannot show that the agenda
        // changed; the subjects below do.
        EXPECT_EQ(vista->cboAgendas->currentText(), QStringLiteral("Agenda Personal"));
        const QStringList deJperez = ventanaprincipal::asuntosDelDia(vista, hoy());
        EXPECT_TRUE(deJperez.contains(QStringLiteral("Privada de JPEREZ"))) << deJperez.join(u'|').toStdString();
        EXPECT_FALSE(deJperez.contains(QStringLiteral("Privada de ADMIN"))) << deJperez.join(u'|').toStdString();

        // What the new user types is stored under the new user and stays in sight.
        calendarcontrol::EventPtr e = vista->CalendarControl->dataProvider()->createNewEvent();
        // The test sets no agenda name on the event. The query below therefore proves that the
        // provider supplied JPEREZ itself.
        e->setSubject(QStringLiteral("Nueva de JPEREZ"));
        e->setStartTime(QDateTime(hoy(), QTime(17, 0)));
        e->setEndTime(QDateTime(hoy(), QTime(18, 0)));
        ASSERT_TRUE(vista->CalendarControl->dataProvider()->addEvent(e));
        EXPECT_EQ(valor("SELECT NombreAgenda FROM CalendarEvents WHERE Subject = 'Nueva de JPEREZ'").toString(),
                  QStringLiteral("JPEREZ"));
        EXPECT_TRUE(ventanaprincipal::asuntosDelDia(vista, hoy()).contains(QStringLiteral("Nueva de JPEREZ")));
        w->close();
    }
    app::setConstructorPaginaAgenda(nullptr);
}

// A change told while another page of the main window is shown (an order saved on the task page,
// two commands in a row) costs the AGENDA page no read: the calendar reads its days once, when its
// page is shown again, and then shows what is stored; shown again with nothing changed since, it
// reads nothing. Shown, it follows a change at once.
TEST_F(DemoAgendaFixture, AHiddenAgendaReadsItsDaysOnceWhenShown) {
    pagina.reset();
    // The trace runs from the start, but statements count only while this is true, which leaves
    // out the reads of the start-up.
    bool contando = false;
    int lecturas = 0;
    // SQLite calls this as a statement begins to run. Matching "FROM CalendarEvents" counts reads
    // and passes over the inserts, which say "INTO". The lambda holds references to the two
    // variables above, so they must outlive the trace.
    testsupport::TrazaMotor traza(SQLITE_TRACE_STMT, [&](unsigned, sqlite3_stmt* st) {
        if (contando && QString::fromUtf8(sqlite3_sql(st)).contains(QLatin1String("FROM CalendarEvents"), Qt::CaseInsensitive))
            ++lecturas;
    });
    calendar::PaginaCalendario* vista = nullptr;
    {
        auto w = ventanaprincipal::abreVentana(vista);
        w->resize(1280, 800);
        w->show();
        ASSERT_TRUE(vista);
        w->Pestanas()->setCurrentIndex(app::pagina::Agenda);
        vista->CalendarControl->setViewType(calendarcontrol::DayView);
        vista->CalendarControl->activeView().showDay(hoy());
        // Handling one event can post another, so a single round might return before the page has
        // finished reacting.
        const auto entrega = [] {
            for (int i = 0; i < 10; ++i) QApplication::processEvents();
        };
        // Lists what the model holds now, without invalidating or populating, so a row appears
        // only if the page read it by itself.
        const auto asuntos = [&] {
            QStringList s;
            for (const calendarcontrol::EventPtr& e : vista->CalendarControl->model().events(0, hoy())) s << e->subject();
            return s;
        };
        entrega();
        w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
        entrega();
        // The zero count further down means nothing unless the calendar is really hidden at this
        // point.
        ASSERT_FALSE(vista->CalendarControl->isVisible());

        contando = true;
        sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda, TC, IdComprobante) VALUES "
               "('Visita de la orden', '2026-03-05 10:00:00', '2026-03-05 11:00:00', 'ADMIN', 'OT', '0001000000011')");
        // Each notice is delivered before the next is published, so the two cannot merge into one
        // and hide a read caused by either.
        for (const char* tipo : {data::cambio::Orden, data::cambio::Agenda}) {
            base::Avisos::Publica(QString::fromLatin1(tipo), QStringLiteral("0001000000011"));
            entrega();
        }
        EXPECT_EQ(lecturas, 0);
        // The row is already stored but the model must still be the old one, which confirms that
        // no read was made by another route.
        EXPECT_FALSE(asuntos().contains(QStringLiteral("Visita de la orden")));

        w->Pestanas()->setCurrentIndex(app::pagina::Agenda);
        entrega();
        EXPECT_GT(lecturas, 0);
        EXPECT_TRUE(asuntos().contains(QStringLiteral("Visita de la orden"))) << asuntos().join(u'|').toStdString();

        // Going away and back with no notice in between must leave the count at zero.
        lecturas = 0;
        w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
        entrega();
        w->Pestanas()->setCurrentIndex(app::pagina::Agenda);
        entrega();
        EXPECT_EQ(lecturas, 0);

        sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES "
               "('Segunda visita', '2026-03-05 15:00:00', '2026-03-05 16:00:00', 'ADMIN')");
        // The page is visible now, so the notice alone must bring the read, with no change of tab.
        base::Avisos::Publica(QString::fromLatin1(data::cambio::Agenda));
        entrega();
        EXPECT_GT(lecturas, 0);
        EXPECT_TRUE(asuntos().contains(QStringLiteral("Segunda visita")));
        contando = false;
        w->close();
    }
    app::setConstructorPaginaAgenda(nullptr);
}
