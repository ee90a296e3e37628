/*
 * Builds each calendar test's state from nothing and takes it down again. SetUp clears the
 * program's globals, opens the company database, then binds a provider to a control; the helpers
 * make events on that control and read days back through it.
 */
#include "CalendarFixture.h"
#include "support/BaseEmpresa.h"
#include "data/Sesion.h"
#include "platform/calendarcontrol/Recurrence.h"

namespace calendartest {

QDateTime dt(int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

void CalendarFixture::SetUp() {
    ScriptedDialogsFixture::SetUp();
    data::resetSesion();
    data::resetBasesDeDatos();
    calendar::resetEstadoAgenda();
    dbs = std::make_unique<schema::TestDatabases>();
    // A fatal failure here leaves SetUp at once; abreProveedor needs gBaseDatos open, since it
    // takes gDBName from it.
    ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("ADMIN")));
    calendar::gNombreAgenda() = QStringLiteral("ADMIN");
    abreProveedor(QStringLiteral(" and NOMBREAGENDA = 'ADMIN' "));
}

void CalendarFixture::TearDown() {
    // The provider holds a raw pointer to the control, so it goes first.
    proveedor.reset();
    control.reset();
    data::resetBasesDeDatos();
    data::resetSesion();
    calendar::resetEstadoAgenda();
    dbs.reset();
    ScriptedDialogsFixture::TearDown();
}

void CalendarFixture::abreProveedor(const QString& filtro) {
    // On a repeated call, the old provider must go before the next assignment destroys its
    // control.
    proveedor.reset();
    control = std::make_unique<DataProvider>();
    proveedor = std::make_unique<calendar::providerSQLServer>();
    proveedor->OpenDB(QStringLiteral("Provider=Custom;DSN=") + data::gBaseDatos().gDBName);
    proveedor->FiltroAgenda = filtro;
    proveedor->SetCalendar(control.get());
    control->setConnectionString(QStringLiteral("Provider=Custom;DSN=") + data::gBaseDatos().gDBName);
    proveedor->SetCalendar(control.get());
    control->setCacheMode(1);
    control->open();
}

EventPtr CalendarFixture::evento(const QString& asunto, const QDateTime& inicio, int minutos) {
    EventPtr e = control->createNewEvent();
    e->setSubject(asunto);
    e->setStartTime(inicio);
    // 90 minutes add 5400 seconds: 9:00 ends at 10:30.
    e->setEndTime(inicio.addSecs(minutos * 60));
    return e;
}

EventList CalendarFixture::delDia(const QDate& dia) {
    control->invalidate();
    EventList out;
    for (const EventPtr& e : control->retrieveDayEvents(dia)) {
        // A master stands for its whole series, so it is replaced by its occurrences on that day.
        if (e->recurrenceState() == RecurrenceMaster) out << expandSeries(e, dia, dia);
        else out << e;
    }
    return out;
}

} // namespace calendartest
