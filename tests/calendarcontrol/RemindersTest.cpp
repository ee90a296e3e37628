// Reminders: a due reminder is raised once, comes back after a snooze, stays away after a dismiss
// (also after the program starts again), and a series reminds of each occurrence.
#include "TestProvider.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/Recurrence.h"
#include "platform/calendarcontrol/Reminders.h"
#include "support/TestSupport.h"
#include "base/Clock.h"
#include "base/Cede.h"
#include "base/Operacion.h"
#include <QApplication>
#include <gtest/gtest.h>

using namespace calendartest;

namespace {

const QDateTime kNow(QDate(2025, 3, 11), QTime(9, 50));

class RemindersTest : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        base::Clock::setWorkstationNow(kNow);
        data.setConnectionString(QStringLiteral("Provider=Custom;"));
        data.setCustomProvider(&p);
        ASSERT_TRUE(data.open());
        listen(rm);
    }
    void listen(RemindersManager& m) {
        QObject::connect(&m, &RemindersManager::reminders, &m, [this](int action, ReminderPtr r) {
            actions << action;
            last = r;
        });
    }
    int putWithReminder(const QString& subject, const QDateTime& start, int minutes) {
        const int id = p.put(subject, start, start.addSecs(3600));
        EventPtr e = p.storedEvent(id);
        e->setReminder(true);
        e->setReminderMinutesBeforeStart(minutes);
        return id;
    }
    // "Parte diario", a daily series since 03/03/2025 at 10:00 with its reminder 15 minutes before.
    EventPtr parteDiario() {
        EventPtr m = CalendarEvent::create();
        m->setSubject(QStringLiteral("Parte diario"));
        m->setStartTime(QDateTime(QDate(2025, 3, 3), QTime(10, 0)));
        m->setEndTime(QDateTime(QDate(2025, 3, 3), QTime(10, 15)));
        m->setReminder(true);
        m->setReminderMinutesBeforeStart(15);
        PatternPtr pat = m->makeRecurring();
        pat->setRecurrenceType(RecurrenceDaily);
        m->updateRecurrence(pat);
        return data.addEvent(m) ? m : nullptr;
    }
    void at(const QDateTime& t) {
        base::Clock::setWorkstationNow(t);
        rm.check(t);
    }
    TestProvider p;
    DataProvider data;
    RemindersManager rm{&data};
    QList<int> actions;
    ReminderPtr last;
};

} // namespace

TEST_F(RemindersTest, ADueReminderIsRaisedOnceSnoozedItComesBackDismissedItDoesNot) {
    const int id = putWithReminder(QStringLiteral("Visita a cliente"), kNow.addSecs(10 * 60), 15);
    putWithReminder(QStringLiteral("Más tarde"), kNow.addSecs(3 * 3600), 15);
    rm.setEnabled(true);
    EXPECT_EQ(actions, (QList<int>{RemindersMonitoringStarted, RemindersFire}));
    ASSERT_EQ(rm.count(), 1);
    EXPECT_EQ(rm.item(0)->event()->subject(), QStringLiteral("Visita a cliente"));
    EXPECT_EQ(rm.item(0)->minutesBeforeStart(), 15);
    EXPECT_EQ(last, rm.item(0));

    actions.clear();
    at(kNow.addSecs(60));
    at(kNow.addSecs(120));
    EXPECT_TRUE(actions.isEmpty()); // raised once
    EXPECT_EQ(rm.count(), 1);

    rm.item(0)->snooze(5);
    EXPECT_EQ(actions, QList<int>{ReminderSnoozed});
    EXPECT_EQ(rm.count(), 0);
    actions.clear();
    at(kNow.addSecs(120 + 4 * 60));
    EXPECT_TRUE(actions.isEmpty());
    at(kNow.addSecs(120 + 5 * 60));
    EXPECT_EQ(actions, QList<int>{RemindersFire});
    ASSERT_EQ(rm.count(), 1);

    p.log.clear();
    rm.item(0)->dismiss();
    EXPECT_EQ(actions.last(), ReminderDismissed);
    EXPECT_EQ(rm.count(), 0);
    // The dismissal is kept with the event, so it holds after a restart as well.
    EXPECT_EQ(p.writes(), QStringList{QStringLiteral("update event %1").arg(id)});
    EXPECT_FALSE(p.storedEvent(id)->isReminder());
    actions.clear();
    at(kNow.addSecs(20 * 60));
    EXPECT_TRUE(actions.isEmpty());
    RemindersManager restarted(&data);
    listen(restarted);
    restarted.setEnabled(true);
    EXPECT_EQ(actions, QList<int>{RemindersMonitoringStarted});
    EXPECT_EQ(restarted.count(), 0);
}

TEST_F(RemindersTest, ASeriesRemindsOfEachOccurrenceAndDismissingOneKeepsTheNext) {
    ASSERT_TRUE(parteDiario());
    rm.setEnabled(true);
    ASSERT_EQ(rm.count(), 1);
    const ReminderPtr r = rm.item(0);
    EXPECT_EQ(r->event()->startTime(), kNow.addSecs(10 * 60)); // today's, not the old ones
    EXPECT_EQ(r->event()->recurrenceState(), RecurrenceOccurrence);
    r->dismiss();
    at(kNow.addSecs(30 * 60));
    EXPECT_EQ(rm.count(), 0);
    // Tomorrow's occurrence is raised in its turn, also by a manager started afresh.
    RemindersManager tomorrow(&data);
    tomorrow.setEnabled(false);
    tomorrow.setEnabled(true);
    EXPECT_EQ(tomorrow.count(), 0);
    tomorrow.check(kNow.addDays(1));
    ASSERT_EQ(tomorrow.count(), 1);
    EXPECT_EQ(tomorrow.item(0)->event()->startTime(), kNow.addDays(1).addSecs(10 * 60));
}

// A listed reminder whose appointment's reminder is turned off in the store (by another
// workstation) leaves the list at the next check, told once; an appointment whose reminder stays
// on stays listed. The same for an occurrence whose series' reminder is turned off.
TEST_F(RemindersTest, AReminderTurnedOffInTheStoreLeavesTheList) {
    const int apagado = putWithReminder(QStringLiteral("Llamar al proveedor de gas"), kNow.addSecs(10 * 60), 15);
    putWithReminder(QStringLiteral("Visita a cliente"), kNow.addSecs(5 * 60), 15);
    const EventPtr m = parteDiario();
    ASSERT_TRUE(m);
    rm.setEnabled(true);
    ASSERT_EQ(rm.count(), 3);
    const auto asuntos = [this] {
        QStringList r;
        for (int i = 0; i < rm.count(); ++i) r << rm.item(i)->event()->subject();
        return r;
    };

    p.storedEvent(apagado)->setReminder(false);
    actions.clear();
    at(kNow.addSecs(60));
    EXPECT_EQ(asuntos(), (QStringList{QStringLiteral("Visita a cliente"), QStringLiteral("Parte diario")}));
    EXPECT_EQ(actions, QList<int>{ReminderDismissed});

    p.storedEvent(m->id())->setReminder(false);
    actions.clear();
    at(kNow.addSecs(120));
    EXPECT_EQ(asuntos(), QStringList{QStringLiteral("Visita a cliente")});
    EXPECT_EQ(actions, QList<int>{ReminderDismissed});
}

TEST_F(RemindersTest, DismissAllAndDisablingClearTheListAndOldAppointmentsDoNotFlood) {
    putWithReminder(QStringLiteral("Uno"), kNow.addSecs(5 * 60), 15);
    putWithReminder(QStringLiteral("Dos"), kNow.addSecs(-30 * 60), 15); // started half an hour ago
    putWithReminder(QStringLiteral("Del año pasado"), kNow.addDays(-400), 15);
    rm.setEnabled(true);
    ASSERT_EQ(rm.count(), 2);
    EXPECT_EQ(rm.item(0)->event()->subject(), QStringLiteral("Dos"));
    rm.dismissAll();
    EXPECT_EQ(actions.last(), RemindersDismissedAll);
    EXPECT_EQ(rm.count(), 0);
    putWithReminder(QStringLiteral("Tres"), kNow.addSecs(5 * 60), 15);
    at(kNow.addSecs(60));
    ASSERT_EQ(rm.count(), 1);
    rm.setEnabled(false);
    EXPECT_EQ(actions.last(), RemindersMonitoringStopped);
    EXPECT_EQ(rm.count(), 0);
    // A snooze of nothing still waits a minute instead of coming straight back.
    rm.setEnabled(true);
    ASSERT_EQ(rm.count(), 1);
    rm.item(0)->snooze(0);
    at(kNow.addSecs(60));
    EXPECT_EQ(rm.count(), 0);
    at(kNow.addSecs(2 * 60));
    EXPECT_EQ(rm.count(), 1);
}

TEST_F(RemindersTest, ADismissalChangesOnlyTheReminderOfWhatIsStoredNow) {
    // A reminder is raised, then the appointment is changed elsewhere (the editor, a drag) while
    // the reminders window is open. Dismissing must not write back the copy the reminder holds.
    const int id = putWithReminder(QStringLiteral("Visita a cliente"), kNow.addSecs(10 * 60), 15);
    rm.setEnabled(true);
    ASSERT_EQ(rm.count(), 1);
    EventPtr edited = data.getEvent(id);
    edited->setSubject(QStringLiteral("Visita a cliente (con el técnico)"));
    edited->setStartTime(kNow.addSecs(20 * 60));
    edited->setEndTime(kNow.addSecs(80 * 60));
    ASSERT_TRUE(data.changeEvent(edited));
    at(kNow.addSecs(60));
    ASSERT_EQ(rm.count(), 1);
    EXPECT_EQ(rm.item(0)->event()->subject(), QStringLiteral("Visita a cliente (con el técnico)")); // shows what is stored
    rm.item(0)->dismiss();
    EXPECT_FALSE(p.storedEvent(id)->isReminder());
    EXPECT_EQ(p.storedEvent(id)->subject(), QStringLiteral("Visita a cliente (con el técnico)"));
    EXPECT_EQ(p.storedEvent(id)->startTime(), kNow.addSecs(20 * 60));

    // A series: an occurrence of another day is moved after the reminder came up; dismissing
    // today's reminder keeps that exception and the series as they are stored.
    EventPtr m = CalendarEvent::create();
    m->setSubject(QStringLiteral("Parte diario"));
    m->setStartTime(QDateTime(QDate(2025, 3, 3), QTime(10, 0)));
    m->setEndTime(QDateTime(QDate(2025, 3, 3), QTime(10, 15)));
    m->setReminder(true);
    PatternPtr pat = m->makeRecurring();
    pat->setRecurrenceType(RecurrenceDaily);
    m->updateRecurrence(pat);
    ASSERT_TRUE(data.addEvent(m));
    at(kNow.addSecs(2 * 60));
    ASSERT_EQ(rm.count(), 1);
    data.invalidate(); // the views read the days again after every change
    EventPtr fresh = data.getEvent(m->id());
    const QDateTime tomorrow(kNow.date().addDays(1), QTime(0, 0));
    EventPtr occ = expandSeries(fresh, tomorrow, tomorrow.addDays(1)).value(0);
    ASSERT_TRUE(occ);
    occ->setSubject(QStringLiteral("Parte diario (mañana a las 11)"));
    occ->setStartTime(occ->startTime().addSecs(3600));
    occ->setEndTime(occ->endTime().addSecs(3600));
    ASSERT_TRUE(data.changeEvent(occ));
    const int rows = p.eventCount();
    rm.item(0)->dismiss();
    EXPECT_EQ(p.eventCount(), rows);
    EventPtr exc;
    for (const EventPtr& e : p.storedEvents())
        if (e->recurrenceState() == RecurrenceException) exc = e;
    ASSERT_TRUE(exc);
    EXPECT_EQ(exc->subject(), QStringLiteral("Parte diario (mañana a las 11)"));
    EXPECT_TRUE(p.storedEvent(m->id())->customProperties().contains(RemindersManager::kDismissedUntilProperty));
}

TEST_F(RemindersTest, AReminderSetAgainAfterItsDismissalFiresAtItsTime) {
    const int id = putWithReminder(QStringLiteral("Visita a cliente"), kNow.addSecs(10 * 60), 15);
    rm.setEnabled(true);
    ASSERT_EQ(rm.count(), 1);
    rm.item(0)->dismiss();
    at(kNow.addSecs(60));
    EXPECT_EQ(rm.count(), 0);

    // The user turns the reminder on again in the editor, now 5 minutes before the start: it
    // waits for its time and then fires.
    EventPtr e = data.getEvent(id);
    e->setReminder(true);
    e->setReminderMinutesBeforeStart(5);
    ASSERT_TRUE(data.changeEvent(e));
    at(kNow.addSecs(4 * 60));
    EXPECT_EQ(rm.count(), 0);
    actions.clear();
    at(kNow.addSecs(5 * 60));
    EXPECT_EQ(actions, QList<int>{RemindersFire});
    ASSERT_EQ(rm.count(), 1);

    // Set again with the same lead time as the one dismissed: due already, it fires at once.
    rm.item(0)->dismiss();
    e = data.getEvent(id);
    e->setReminder(true);
    ASSERT_TRUE(data.changeEvent(e));
    at(kNow.addSecs(6 * 60));
    EXPECT_EQ(rm.count(), 1);

    // A dismissal the store refused holds for this run, until the reminder is set for another time.
    p.refuseWrites = true;
    rm.item(0)->dismiss();
    EXPECT_TRUE(p.storedEvent(id)->isReminder());
    at(kNow.addSecs(7 * 60));
    EXPECT_EQ(rm.count(), 0);
}

// An appointment stored by an operation that goes on working (and lets the window system paint):
// the reminders' look at the change waits for the operation's end instead of reading inside it.
TEST_F(RemindersTest, TheCheckAfterAChangeWaitsForTheRunningOperation) {
    rm.setEnabled(true);
    actions.clear();
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        putWithReminder(QStringLiteral("Visita"), kNow.addSecs(600), 15);
        emit data.dataChanged();
        base::CedeAlSistema();
        base::CedeAlSistema();
        EXPECT_TRUE(actions.isEmpty()) << "the reminders were checked inside the operation";
    }
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_FALSE(actions.isEmpty());
    ASSERT_TRUE(last);
}
