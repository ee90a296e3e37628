// The AGENDA page inside the main window on the demo company, handed over as the program does it:
// the start-up opens the provider for the personal agenda and the page shows its appointments.
#include "DemoAgenda.h"
#include "VentanaAgenda.h"
#include "app/Inicio.h"
#include "app/frmMain.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/PaginaCalendario.h"
#include "data/DB_Dll.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include <QApplication>
#include <QLayout>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace calendartest;

namespace ventanaprincipal {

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
    calendar::PaginaCalendario* vista = nullptr;
    {
        auto w = ventanaprincipal::abreVentana(vista);
        w->resize(1280, 860);
        w->show();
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
    app::setConstructorPaginaAgenda(nullptr);
}

TEST_F(DemoAgendaFixture, AfterAChangeOfUserThePageShowsTheNewUsersAgenda) {
    pagina.reset();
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
        EXPECT_EQ(vista->cboAgendas->currentText(), QStringLiteral("Agenda Personal"));
        const QStringList deJperez = ventanaprincipal::asuntosDelDia(vista, hoy());
        EXPECT_TRUE(deJperez.contains(QStringLiteral("Privada de JPEREZ"))) << deJperez.join(u'|').toStdString();
        EXPECT_FALSE(deJperez.contains(QStringLiteral("Privada de ADMIN"))) << deJperez.join(u'|').toStdString();

        // What the new user types is stored under the new user and stays in sight.
        calendarcontrol::EventPtr e = vista->CalendarControl->dataProvider()->createNewEvent();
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
