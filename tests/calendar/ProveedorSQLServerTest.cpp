// The SQL Server provider on the embedded engine: the rows the control's create, change, move and
// delete requests write, recurring series with their exceptions, links, agendas, identifiers, and
// a provider whose database could not be opened.
#include "CalendarFixture.h"
#include "calendar/SQLDataHelper.h"
#include "platform/calendarcontrol/Recurrence.h"
#include "support/ZoneScope.h"
#include <gtest/gtest.h>

using namespace calendartest;
using calendar::EnlacesEvento;

namespace {

// Turns a list into "subject dd/MM HH:mm" texts, so one comparison checks both which events came
// back and when they start. The list's own order is kept, so callers sort the result where that
// order does not matter. The year is left out.
QStringList asuntos(const EventList& l) {
    QStringList s;
    for (const EventPtr& e : l)
        s << e->subject() + QStringLiteral(" ") + e->startTime().toString(QStringLiteral("dd/MM HH:mm"));
    return s;
}

} // namespace

class ProveedorSQLServer : public CalendarFixture {};

// The event is written through the control, its row is checked with direct SQL, and a newly opened
// provider then reads it back, moves it and deletes it. Each stage works on what the one before it
// left in the table.
TEST_F(ProveedorSQLServer, CreateChangeMoveAndDeleteWriteTheRowsAndReadBackTheSameEvent) {
    // The subject carries both kinds of quote, so a write that does not quote its values properly
    // would fail or store another text. In the SQL condition below, the apostrophe has to be
    // doubled.
    EventPtr e = evento(QStringLiteral("Visita a \"Delta\" d'Angelo"), dt(2025, 3, 10, 9, 0), 90);
    e->setLocation(QStringLiteral("Quilmes"));
    e->setBody(QStringLiteral("Llevar repuestos\ncon factura"));
    e->setPrivate(true);
    e->setLabelId(3);
    e->setBusyStatus(BusyOutOfOffice);
    e->setReminder(true);
    e->setReminderMinutesBeforeStart(30);
    e->customIcons().add(4);
    // Stops the test on failure, because the id read next is the one addEvent puts into e.
    ASSERT_TRUE(control->addEvent(e));
    const int id = e->id();
    ASSERT_GT(id, 0);
    EXPECT_EQ(valor("SELECT MAX(EventID) FROM CalendarEvents").toInt(), id);
    // The end comes from the duration: 09:00 plus 90 minutes is 10:30. An event that does not
    // repeat is stored with RecurrenceState and RecurrencePatternID at 0, and the icon list is
    // stored as text. The event was never given an agenda here, yet the row must carry ADMIN.
    EXPECT_EQ(cuenta("CalendarEvents",
                     QStringLiteral("EventID = %1 AND Subject = 'Visita a \"Delta\" d''Angelo' AND "
                                    "Location = 'Quilmes' AND IsPrivate = 1 AND LabelID = 3 AND BusyStatus = 3 AND "
                                    "StartDateTime = '2025-03-10 09:00:00' AND EndDateTime = '2025-03-10 10:30:00' AND "
                                    "IsReminder = 1 AND ReminderMinutesBeforeStart = 30 AND RecurrenceState = 0 AND "
                                    "RecurrencePatternID = 0 AND CustomIconsIDs = '4' AND NombreAgenda = 'ADMIN'")
                         .arg(id)),
              1);

    // Read back through a fresh provider: the same event.
    abreProveedor(QStringLiteral(" and NOMBREAGENDA = 'ADMIN' "));
    EventList dia = delDia(QDate(2025, 3, 10));
    ASSERT_EQ(dia.size(), 1);
    const EventPtr r = dia[0];
    EXPECT_EQ(r->id(), id);
    EXPECT_EQ(r->subject(), e->subject());
    EXPECT_EQ(r->body(), e->body());
    EXPECT_EQ(r->startTime(), e->startTime());
    EXPECT_EQ(r->endTime(), e->endTime());
    EXPECT_TRUE(r->isPrivate());
    EXPECT_EQ(r->reminderMinutesBeforeStart(), 30);
    EXPECT_EQ(r->customIcons().ids(), QList<int>{4});

    // Move to the next day (a drag): start and end together.
    r->setStartTime(dt(2025, 3, 11, 15, 0));
    // The new end keeps the 90 minutes of the original, 15:00 to 16:30. Setting the start alone
    // would leave the end on the previous day, before the start.
    r->setEndTime(dt(2025, 3, 11, 16, 30));
    ASSERT_TRUE(control->changeEvent(r));
    // Joins both columns into one text, so a single lookup shows that start and end were written
    // together.
    EXPECT_EQ(valor("SELECT StartDateTime || ' ' || EndDateTime FROM CalendarEvents WHERE EventID = ?", {id}).toString(),
              QStringLiteral("2025-03-11 15:00:00 2025-03-11 16:30:00"));
    // The old day must lose the event and the new day must gain it. The row count after that shows
    // the move updated the existing row and did not insert a second one.
    EXPECT_TRUE(delDia(QDate(2025, 3, 10)).isEmpty());
    ASSERT_EQ(delDia(QDate(2025, 3, 11)).size(), 1);
    EXPECT_EQ(cuenta("CalendarEvents"), 1);

    ASSERT_TRUE(control->deleteEvent(delDia(QDate(2025, 3, 11))[0]));
    EXPECT_EQ(cuenta("CalendarEvents"), 0);
}

// A series is one master row in CalendarEvents plus one row in CalendarRecurrencePatterns. Moving
// or deleting a single occurrence leaves those two in place and adds an exception row with
// RecurrenceState 3 to CalendarEvents, tied to the series by the pattern id.
TEST_F(ProveedorSQLServer, ARecurringSeriesWithAMovedAndADeletedOccurrenceRoundTrips) {
    EventPtr m = evento(QStringLiteral("Reunión de técnicos"), dt(2025, 3, 3, 8, 30), 60);
    PatternPtr p = m->makeRecurring(); // weekly on Monday
    p->setEndMethod(EndAfterOccurrences);
    // Six Mondays from 3 March are 3, 10, 17, 24 and 31 March and 7 April. That is why the master
    // row checked below ends on 7 April at 09:30.
    p->setEndAfterOccurrences(6);
    // Hands the edited pattern back to the event before it is saved. After addEvent the same p is
    // expected to hold the id of the stored pattern.
    m->updateRecurrence(p);
    ASSERT_TRUE(control->addEvent(m));
    const int mid = m->id(), pid = p->id();
    ASSERT_GT(pid, 0);
    // Master and pattern refer to each other: this row names the master's id, and the master row
    // names the pattern's. The pattern start is stored as midnight of the first day, while the
    // 08:30 stays in the master's own start.
    EXPECT_EQ(cuenta("CalendarRecurrencePatterns", QStringLiteral("RecurrencePatternID = %1 AND MasterEventID = %2 AND "
                                                                  "EventDuration = 60 AND PatternEndMethod = 1 AND "
                                                                  "PatternEndAfterOccurrences = 6 AND OptionsData1 = 2 AND "
                                                                  "PatternStartDate = '2025-03-03 00:00:00'")
                                                       .arg(pid)
                                                       .arg(mid)),
              1);
    // The master spans its series, so the day retrieval finds it on every day of it.
    EXPECT_EQ(cuenta("CalendarEvents",
                     QStringLiteral("EventID = %1 AND RecurrenceState = 1 AND RecurrencePatternID = %2 AND "
                                    "StartDateTime = '2025-03-03 08:30:00' AND EndDateTime = '2025-04-07 09:30:00'")
                         .arg(mid)
                         .arg(pid)),
              1);

    // Move the second occurrence to Tuesday and delete the fourth.
    EventList semana2 = delDia(QDate(2025, 3, 10));
    ASSERT_EQ(semana2.size(), 1);
    EventPtr movida = semana2[0];
    // Confirms that the day list gave one occurrence and not the series itself, since the steps
    // below must touch a single date.
    ASSERT_EQ(movida->recurrenceState(), RecurrenceOccurrence);
    movida->setStartTime(dt(2025, 3, 11, 10, 0));
    movida->setEndTime(dt(2025, 3, 11, 11, 0));
    ASSERT_TRUE(control->changeEvent(movida));
    EventList semana4 = delDia(QDate(2025, 3, 24));
    ASSERT_EQ(semana4.size(), 1);
    ASSERT_TRUE(control->deleteEvent(semana4[0]));
    // A deleted occurrence is a stored row too. Without it the pattern would produce 24 March
    // again on the next read.
    EXPECT_EQ(cuenta("CalendarEvents", QStringLiteral("RecurrenceState = 3 AND RecurrencePatternID = %1").arg(pid)), 2);
    EXPECT_EQ(cuenta("CalendarEvents", QStringLiteral("RecurrenceState = 3 AND ISRecurrenceExceptionDeleted = 1 AND "
                                                      "RExceptionStartTimeOrig = '2025-03-24 08:30:00'")),
              1);
    // The exception holds two starts: the new one, 11 March 10:00, and the one the pattern gives,
    // 10 March 08:30. The original start ties the row to the occurrence it replaces, so it must
    // not follow the move.
    EXPECT_EQ(cuenta("CalendarEvents",
                     QStringLiteral("RecurrenceState = 3 AND ISRecurrenceExceptionDeleted = 0 AND "
                                    "StartDateTime = '2025-03-11 10:00:00' AND "
                                    "RExceptionStartTimeOrig = '2025-03-10 08:30:00' AND NombreAgenda = 'ADMIN'")),
              1);

    // Read back by a new provider: the series with its exceptions.
    abreProveedor(QStringLiteral(" and NOMBREAGENDA = 'ADMIN' "));
    QStringList mes;
    // Walks two months day by day, so an occurrence shown twice, or left on its old date, would
    // appear as an extra entry.
    for (QDate x(2025, 3, 1); x <= QDate(2025, 4, 30); x = x.addDays(1)) mes << asuntos(delDia(x));
    // Six occurrences less the deleted 24 March leave five, and the second appears on Tuesday 11
    // March at 10:00 instead of Monday the 10th.
    EXPECT_EQ(mes, (QStringList{"Reunión de técnicos 03/03 08:30", "Reunión de técnicos 11/03 10:00",
                                "Reunión de técnicos 17/03 08:30", "Reunión de técnicos 31/03 08:30",
                                "Reunión de técnicos 07/04 08:30"}));
    const PatternPtr leido = control->getPattern(pid);
    ASSERT_TRUE(leido);
    // The moved and the deleted occurrence both count as exceptions.
    EXPECT_EQ(leido->exceptionCount(), 2);
    EXPECT_EQ(leido->masterEventId(), mid);

    // Deleting the series removes the master, its exceptions and its pattern.
    EventList primero = control->retrieveDayEvents(QDate(2025, 3, 3));
    ASSERT_EQ(primero.size(), 1);
    // Deleting what retrieveDayEvents returned clears the whole series, whereas deleting an event
    // taken from delDia above only recorded an exception. Which call supplied the event decides
    // how much is removed.
    ASSERT_TRUE(control->deleteEvent(primero[0]));
    EXPECT_EQ(cuenta("CalendarEvents"), 0);
    EXPECT_EQ(cuenta("CalendarRecurrencePatterns"), 0);
}

TEST_F(ProveedorSQLServer, TheNewIdIsTheRowTheInsertMadeNotTheLargestKey) {
    // Another workstation's row with a larger key, inserted before ours commits, must not be
    // answered: on the embedded engine the key is the one this insert got.
    sqlite("INSERT INTO CalendarEvents (EventID, Subject, StartDateTime, EndDateTime, NombreAgenda) "
           "VALUES (5000, 'otra estación', '2025-01-01 10:00:00', '2025-01-01 11:00:00', 'ADMIN')");
    sqlite("DELETE FROM CalendarEvents WHERE EventID = 5000");
    sqlite("INSERT INTO CalendarEvents (EventID, Subject, StartDateTime, EndDateTime, NombreAgenda) "
           "VALUES (9000, 'otra estación', '2025-01-01 10:00:00', '2025-01-01 11:00:00', 'ADMIN')");
    EventPtr e = evento(QStringLiteral("Propio"), dt(2025, 1, 2, 10, 0));
    ASSERT_TRUE(control->addEvent(e));
    // Looks the row up by the id the event received. If that id belonged to the other
    // workstation's row, 9000, the answer would be 'otra estación'.
    EXPECT_EQ(valor("SELECT Subject FROM CalendarEvents WHERE EventID = ?", {e->id()}).toString(), QStringLiteral("Propio"));
}

TEST_F(ProveedorSQLServer, AFailedWriteLeavesNoRowAndNoOpenTransaction) {
    // A subject longer than its column fails the insert: not done, nothing stored, and the
    // provider's connection is not left inside a transaction.
    EventPtr e = evento(QString(300, u'x'), dt(2025, 1, 2, 10, 0));
    EXPECT_FALSE(control->addEvent(e));
    EXPECT_EQ(cuenta("CalendarEvents"), 0);
    // A level of 0 means the failed insert was closed as well as refused. The addEvent that
    // follows shows that the same connection still accepts writes.
    EXPECT_EQ(proveedor->Conexion()->TransactionLevel(), 0);
    EventPtr ok = evento(QStringLiteral("Después"), dt(2025, 1, 2, 11, 0));
    EXPECT_TRUE(control->addEvent(ok));
    ok->setSubject(QString(300, u'y'));
    EXPECT_FALSE(control->changeEvent(ok));
    // Reads the table and not the event, because the object in memory was given the long subject
    // before the change was refused.
    EXPECT_EQ(valor("SELECT Subject FROM CalendarEvents WHERE EventID = ?", {ok->id()}).toString(),
              QStringLiteral("Después"));
    EXPECT_EQ(proveedor->Conexion()->TransactionLevel(), 0);
}

TEST_F(ProveedorSQLServer, LinksBelongToTheirEventAndMoveOnlyTheVoucherTheyName) {
    // Two events, one linked to the sample work order; reading both and moving the unlinked one
    // leaves the order's dates alone; moving the linked one moves them.
    const QString ot = QStringLiteral("000100000001X");
    EventPtr linked = evento(QStringLiteral("OT 0001"), dt(2025, 5, 5, 10, 0));
    EnlacesEvento enl;
    enl.TC = QStringLiteral("OT");
    enl.IdComprobante = ot;
    enl.Cuenta = QStringLiteral("1120100001");
    enl.Mantenimiento = QStringLiteral("M-1");
    // The links are attached before addEvent so that they are stored with the event's row.
    calendar::FijaEnlaces(*linked, enl);
    ASSERT_TRUE(control->addEvent(linked));
    // A new appointment does not reschedule the order.
    EXPECT_EQ(valor("SELECT FECHAESTINICIO FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {ot}).toString(),
              QStringLiteral("2026-03-05 10:00:00"));
    // The column comes back at a fixed width of 25, so the three characters of "M-1" are followed
    // by 22 blanks. Comparing with the bare text would fail.
    EXPECT_EQ(valor("SELECT Mantenimiento FROM CalendarEvents WHERE EventID = ?", {linked->id()}).toString(),
              QStringLiteral("M-1").leftJustified(25, u' '));
    ASSERT_TRUE(control->addEvent(evento(QStringLiteral("Sin vínculo"), dt(2025, 5, 5, 12, 0))));

    abreProveedor(QStringLiteral(" and NOMBREAGENDA = 'ADMIN' "));
    EventList dia = delDia(QDate(2025, 5, 5));
    ASSERT_EQ(dia.size(), 2);
    // Picks the events by subject, so the test does not depend on the order in which the day's
    // events are returned.
    EventPtr libre = dia[0]->subject() == QStringLiteral("Sin vínculo") ? dia[0] : dia[1];
    EventPtr conOt = dia[0] == libre ? dia[1] : dia[0];
    libre->setStartTime(dt(2025, 6, 1, 9, 0));
    libre->setEndTime(dt(2025, 6, 1, 10, 0));
    ASSERT_TRUE(control->changeEvent(libre));
    EXPECT_EQ(valor("SELECT FECHAESTINICIO FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {ot}).toString(),
              QStringLiteral("2026-03-05 10:00:00"));
    // The unlinked event was read together with the linked one and then saved, so its row must not
    // have picked up the other's voucher or account. NULL and empty both count as no link.
    EXPECT_EQ(
        cuenta("CalendarEvents",
               QStringLiteral("Subject = 'Sin vínculo' AND (TC IS NULL OR TC = '') AND (Cuenta = '' OR Cuenta IS NULL)")),
        1);
    conOt->setStartTime(dt(2025, 5, 7, 8, 0));
    conOt->setEndTime(dt(2025, 5, 7, 9, 0));
    ASSERT_TRUE(control->changeEvent(conOt));
    EXPECT_EQ(valor("SELECT FECHAESTINICIO FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {ot}).toString(),
              QStringLiteral("2025-05-07 08:00:00"));
    // The new start also reaches the order's two task rows, not just its header.
    EXPECT_EQ(
        cuenta("V_MV_CPTETAREAS", QStringLiteral("IDCOMPROBANTE = '%1' AND FechaEstInicio = '2025-05-07 08:00:00'").arg(ot)),
        2);
    // FECHA is a separate date of the order and stays as it was; the move changes the estimated
    // start.
    EXPECT_EQ(valor("SELECT FECHA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {ot}).toString(),
              QStringLiteral("2026-03-02 09:00:00"));
    EXPECT_EQ(cuenta("CalendarEvents", QStringLiteral("Subject = 'OT 0001' AND TC = 'OT' AND Cuenta = '1120100001'")), 1);
    // None of these writes, including the one that rescheduled the order, may put a question to
    // the operator.
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(ProveedorSQLServer, AnEventKeepsItsAgendaWhenEditedFromTheGroupOrTodosView) {
    ASSERT_TRUE(control->addEvent(evento(QStringLiteral("Personal"), dt(2025, 2, 3, 9, 0))));
    // The page now shows "Todos": the filter names the group agenda.
    abreProveedor(QStringLiteral(" and (NOMBREAGENDA = 'ADMIN'  OR NOMBREAGENDA = 'QUORVEL') "));
    EventList dia = delDia(QDate(2025, 2, 3));
    ASSERT_EQ(dia.size(), 1);
    dia[0]->setSubject(QStringLiteral("Personal cambiado"));
    // The filter now names two agendas, so the agenda written back has to be the event's own.
    // Taking it from the filter would move a personal appointment to the group.
    ASSERT_TRUE(control->changeEvent(dia[0]));
    EXPECT_EQ(valor("SELECT NombreAgenda FROM CalendarEvents WHERE Subject = 'Personal cambiado'").toString(),
              QStringLiteral("ADMIN"));
    // A new event made in that view belongs to the group agenda.
    ASSERT_TRUE(control->addEvent(evento(QStringLiteral("Nuevo"), dt(2025, 2, 4, 9, 0))));
    EXPECT_EQ(valor("SELECT NombreAgenda FROM CalendarEvents WHERE Subject = 'Nuevo'").toString(),
              QStringLiteral("QUORVEL"));
}

// With no connection, reads must come back empty and creating or updating must report failure
// through the done flag. The calls go straight to the provider, without the control in between.
TEST_F(ProveedorSQLServer, AProviderThatCouldNotOpenAnswersNothingAndStoresNothing) {
    // Empties the shared connection string as well, so that neither it nor the text passed to
    // OpenDB names a database.
    data::gBaseDatos().gConnString.clear();
    proveedor = std::make_unique<calendar::providerSQLServer>();
    proveedor->OpenDB(QStringLiteral("Provider=Custom;")); // no data source at all
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith(QStringLiteral("Cannot open SQL Server DB: ")));
    EXPECT_FALSE(proveedor->Abierto());
    // This row goes in through the test's own access to the database, so the empty answer for its
    // day below comes from the unopened provider and not from an empty table.
    sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) "
           "VALUES ('guardado', '2025-01-01 10:00:00', '2025-01-01 11:00:00', 'ADMIN')");
    EventList l;
    proveedor->retrieveDayEvents(QDate(2025, 1, 1), l);
    EXPECT_TRUE(l.isEmpty());
    // The window is given in minutes: 60 * 24 * 365 is 525,600, a full year.
    proveedor->upcomingEvents(dt(2025, 1, 1), 60 * 24 * 365, l);
    EXPECT_TRUE(l.isEmpty());
    EXPECT_FALSE(proveedor->readEvent(1));
    EXPECT_FALSE(proveedor->readPattern(1));
    EventPtr e = CalendarEvent::create();
    e->setStartTime(dt(2025, 1, 1, 9));
    e->setEndTime(dt(2025, 1, 1, 10));
    int nuevo = 0;
    // Set to true beforehand so that createEvent has to clear it itself; a flag left untouched
    // would fail the check. The same is done before updateEvent and createPattern.
    bool done = true;
    proveedor->createEvent(e, nuevo, done);
    EXPECT_FALSE(done);
    EXPECT_EQ(nuevo, 0);
    done = true;
    proveedor->updateEvent(e, done);
    EXPECT_FALSE(done);
    PatternPtr p = RecurrencePattern::create(1);
    done = true;
    proveedor->createPattern(p, nuevo, done);
    EXPECT_FALSE(done);
    // A delete request leaves the flag as the control passed it.
    done = true;
    proveedor->deleteEvent(e, done);
    EXPECT_TRUE(done);
    // Starts from false this time. Together with the true passed to deleteEvent, it shows that the
    // deletes leave the flag alone instead of setting a fixed answer.
    done = false;
    proveedor->deletePattern(p, done);
    EXPECT_FALSE(done);
    // The one row left is 'guardado'; neither the create nor the delete requests reached the
    // table.
    EXPECT_EQ(cuenta("CalendarEvents"), 1);
    EXPECT_EQ(cuenta("CalendarRecurrencePatterns"), 0);
}

TEST_F(ProveedorSQLServer, UpcomingRemindersFollowTheFilterOfTheLastDayRequest) {
    // 'mio' and 'grupo' start at 10:00 with a 15 minute reminder, due at 09:45 and so inside the
    // hour asked for from 09:00. 'sin aviso' has its reminder off and 'lejano' is two months away,
    // so neither may appear.
    sqlite(
        "INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, IsReminder, ReminderMinutesBeforeStart, NombreAgenda) VALUES "
        "('mio', '2025-01-01 10:00:00', '2025-01-01 11:00:00', 1, 15, 'ADMIN'), "
        "('grupo', '2025-01-01 10:00:00', '2025-01-01 11:00:00', 1, 15, 'QUORVEL'), "
        "('sin aviso', '2025-01-01 10:00:00', '2025-01-01 11:00:00', 0, 15, 'ADMIN'), "
        "('lejano', '2025-03-01 10:00:00', '2025-03-01 11:00:00', 1, 15, 'ADMIN')");
    abreProveedor(QStringLiteral(" and NOMBREAGENDA = 'ADMIN' "));
    EventList l;
    proveedor->upcomingEvents(dt(2025, 1, 1, 9, 0), 60, l);
    EXPECT_EQ(l.size(), 2); // before any day request: every agenda
    EventList dia;
    // Called for its side effect: the provider keeps the filter of this request and applies it to
    // later reminder queries. The events it returns are not checked.
    proveedor->retrieveDayEvents(QDate(2025, 1, 1), dia);
    l.clear();
    proveedor->upcomingEvents(dt(2025, 1, 1, 9, 0), 60, l);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0]->subject(), QStringLiteral("mio"));
}

TEST_F(ProveedorSQLServer, AViewsDaysAreAnsweredFromOneReadOfTheRange) {
    // The day number is padded to two digits, so 5 becomes "05" and the stored text keeps the
    // fixed date format of the other rows.
    for (int d = 1; d <= 28; ++d)
        sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES (?, ?, ?, 'ADMIN')",
               {QStringLiteral("día %1").arg(d), QStringLiteral("2025-02-%1 10:00:00").arg(d, 2, 10, QLatin1Char('0')),
                QStringLiteral("2025-02-%1 11:00:00").arg(d, 2, 10, QLatin1Char('0'))});
    // These rows test the edges: 'semana' covers several days, 'otro' belongs to another agenda,
    // 'de enero' starts before the range but ends inside it, and 'de marzo' starts at the first
    // midnight after it. Of 32 rows, the range must leave out 'otro' and 'de marzo'.
    sqlite(
        "INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES "
        "('semana', '2025-02-03 00:00:00', '2025-02-09 23:59:00', 'ADMIN'), ('otro', '2025-02-05 10:00:00', '2025-02-05 11:00:00', 'MGOMEZ'), "
        "('de enero', '2025-01-31 10:00:00', '2025-02-01 09:00:00', 'ADMIN'), ('de marzo', '2025-03-01 00:00:00', '2025-03-01 01:00:00', 'ADMIN')");
    EventList rango;
    ASSERT_TRUE(proveedor->retrieveRangeEvents(QDate(2025, 2, 1), QDate(2025, 2, 28), rango));
    EXPECT_EQ(rango.size(), 30); // each event once: 28 days, the week, the one from January
    const int antes = control->requestCount();
    // The prefetch has to come before the daily requests. The 28 days are then served from what it
    // read, and the request counter rises by one instead of 28.
    control->prefetchDays(QDate(2025, 2, 1), QDate(2025, 2, 28));
    for (QDate x(2025, 2, 1); x <= QDate(2025, 2, 28); x = x.addDays(1)) control->retrieveDayEvents(x);
    EXPECT_EQ(control->requestCount(), antes + 1);
    QStringList cinco = asuntos(control->retrieveDayEvents(QDate(2025, 2, 5)));
    cinco.sort();
    // 'semana' is listed on 5 February with its own start, 3 February, and 'otro' is missing
    // although it falls on that day.
    EXPECT_EQ(cinco, (QStringList{"día 5 05/02 10:00", "semana 03/02 00:00"}));
    QStringList uno = asuntos(control->retrieveDayEvents(QDate(2025, 2, 1)));
    uno.sort();
    // 'de enero' ends on 1 February at 09:00, so it belongs to that day too and is shown with its
    // January start.
    EXPECT_EQ(uno, (QStringList{"de enero 31/01 10:00", "día 1 01/02 10:00"}));
    // A provider that could not open answers the range with nothing, as each of its days.
    data::gBaseDatos().gConnString.clear();
    calendar::providerSQLServer cerrado;
    cerrado.OpenDB(QStringLiteral("Provider=Custom;"));
    EventList nada;
    // True here means the range was answered, not that the provider is open; the empty list is the
    // answer.
    EXPECT_TRUE(cerrado.retrieveRangeEvents(QDate(2025, 2, 1), QDate(2025, 2, 28), nada));
    EXPECT_TRUE(nada.isEmpty());
}

// Rows read in one go repeat a place or a note, change it, leave it empty: each event keeps the
// texts of its own row.
TEST_F(ProveedorSQLServer, EventsReadTogetherKeepTheTextsOfTheirOwnRows) {
    // The two lists pair up by index, and row i falls on day i + 3, from 3 to 8 February. Equal
    // neighbours, empty texts and "Taller" as the beginning of "Taller Núñez" are the cases where
    // a text kept from another row would show.
    const QStringList lugares = {"Oficina", "Oficina", "Taller Núñez", "", "Oficina", "Taller"};
    const QStringList notas = {"Llevar presupuesto", "Llevar presupuesto", "", "", "Cobrar", "Cobrar"};
    for (int i = 0; i < lugares.size(); ++i)
        sqlite("INSERT INTO CalendarEvents (Subject, Location, Body, StartDateTime, EndDateTime, NombreAgenda) "
               "VALUES (?, ?, ?, ?, ?, 'ADMIN')",
               {QStringLiteral("visita %1").arg(i), lugares[i], notas[i], QStringLiteral("2025-02-%1 10:00:00").arg(i + 3, 2, 10, QLatin1Char('0')),
                QStringLiteral("2025-02-%1 11:00:00").arg(i + 3, 2, 10, QLatin1Char('0'))});
    EventList rango;
    ASSERT_TRUE(proveedor->retrieveRangeEvents(QDate(2025, 2, 1), QDate(2025, 2, 28), rango));
    ASSERT_EQ(rango.size(), lugares.size());
    QStringList leidos, esperados;
    // Joins the three fields of an event into one text, so a place or note that slipped to another
    // row changes the result. Row 3, with both texts empty, gives "visita 3||".
    for (const EventPtr& e : rango) leidos << e->subject() + u'|' + e->location() + u'|' + e->body();
    for (int i = 0; i < lugares.size(); ++i) esperados << QStringLiteral("visita %1|%2|%3").arg(i).arg(lugares[i], notas[i]);
    leidos.sort();
    esperados.sort();
    EXPECT_EQ(leidos, esperados);
}

TEST_F(ProveedorSQLServer, ASeriesFromADayWithoutMidnightIsStoredAndReadBack) {
    // In Santiago the midnight of 7 September 2025 does not exist; a daily series from that day
    // keeps its first day and its end.
    bool guardado = false;
    QString inicio;
    QStringList vistos;
    {
        // The zone applies to this block, where the series is saved and read back. Results are
        // collected in the outer variables and checked after the block ends.
        testsupport::ZoneScope zona("America/Santiago");
        EventPtr m = evento(QStringLiteral("Guardia"), dt(2025, 9, 7, 9, 0), 60);
        PatternPtr p = m->makeRecurring();
        p->setRecurrenceType(RecurrenceDaily);
        p->setEndMethod(EndByDate);
        // The end date is included: a daily series from 7 to 9 September has three occurrences.
        p->setEndDate(QDate(2025, 9, 9));
        m->updateRecurrence(p);
        guardado = control->addEvent(m);
        abreProveedor(QStringLiteral(" and NOMBREAGENDA = 'ADMIN' "));
        // Starts two days before the series and ends one day after it, so an occurrence shifted by
        // the missing hour would show up.
        for (QDate x(2025, 9, 5); x <= QDate(2025, 9, 10); x = x.addDays(1)) vistos << asuntos(delDia(x));
        inicio = valor("SELECT PatternStartDate FROM CalendarRecurrencePatterns").toString();
    }
    ASSERT_TRUE(guardado);
    // The stored text must be the plain date with 00:00:00, even though clocks in that zone jump
    // from 00:00 to 01:00 that night. A value passed through local time could come out an hour
    // later or invalid.
    EXPECT_EQ(inicio, QStringLiteral("2025-09-07 00:00:00"));
    EXPECT_EQ(vistos, (QStringList{"Guardia 07/09 09:00", "Guardia 08/09 09:00", "Guardia 09/09 09:00"}));
}

// The permission to change an appointment cannot be read (the store refuses the read): the change
// is refused with a word to the operator, nothing is stored, and the stored appointment stays.
TEST_F(ProveedorSQLServer, APermissionThatCannotBeReadRefusesTheChangeAndSaysSo) {
    EventPtr e = evento(QStringLiteral("Revisión del split"), dt(2025, 3, 10, 9, 0), 60);
    ASSERT_TRUE(control->addEvent(e));
    // Renaming the column makes a query that asks for NombreAgenda fail, while the row and its
    // subject remain readable for the check at the end.
    sqlite("ALTER TABLE CalendarEvents RENAME COLUMN NombreAgenda TO NombreAgendaX");
    // Drops earlier messages, so the single one counted below belongs to the refused change.
    dlg->clear();
    // Edits a copy, leaving e as it was saved.
    EventPtr copia = e->cloneEvent();
    copia->setSubject(QStringLiteral("Revisión del split y del compresor"));
    EXPECT_FALSE(control->changeEvent(copia));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions().first().prompt.startsWith(QStringLiteral("No se pudo comprobar si puede modificar esta agenda")))
        << dlg->questions().first().prompt.toStdString();
    EXPECT_EQ(valor("SELECT Subject FROM CalendarEvents WHERE EventID = ?", {e->id()}).toString(),
              QStringLiteral("Revisión del split"));
    EXPECT_EQ(proveedor->Conexion()->TransactionLevel(), 0);
}
