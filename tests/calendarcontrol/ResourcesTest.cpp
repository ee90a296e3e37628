// Several agendas side by side through the resources manager, its saved setup, and the date
// picker bound to the calendar.
#include "TestProvider.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/DatePicker.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "platform/calendarcontrol/ResourcesManager.h"
#include "support/TestSupport.h"
#include "base/Clock.h"
#include <QFile>
#include <QTextCharFormat>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace calendartest;

namespace {
// The tests below also write out dates by hand that belong to this day, such as month 3 for the
// picker and 1 March as the start of its page, so moving it means moving those too.
const QDate kDay(2025, 3, 11);
QDateTime at(int h) { return QDateTime(kDay, QTime(h, 0)); }
// The calendar on the test provider, opened.
bool abre(CalendarControl& c, TestProvider& p) {
    // The provider is lent by address. The tests declare it before the calendar, so it is
    // destroyed after it. It has to be installed before the connection text is set and opened,
    // because dataProvider() is what both of those calls go through.
    c.setCustomProvider(&p);
    c.dataProvider()->setConnectionString(QStringLiteral("Provider=Custom;"));
    return c.dataProvider()->open();
}
} // namespace

TEST(Resources, CheckedResourcesShowSideBySideWithTheirSchedules) {
    base::Clock::setWorkstationNow(at(8));
    TestProvider p;
    const int a = p.put(QStringLiteral("Agenda de Ana"), at(9), at(10));
    const int b = p.put(QStringLiteral("Agenda de Beto"), at(9), at(10));
    // The ids are written before any schedule exists. They have to agree with what addSchedule
    // answers further down, since the columns are checked by comparing an event's schedule id with
    // those answers.
    p.storedEvent(a)->setScheduleId(1);
    p.storedEvent(b)->setScheduleId(2);
    CalendarControl c;
    c.resize(900, 600);
    c.setCustomProvider(&p);
    const QString conn = QStringLiteral("Provider=Custom;DSN=empresa;UID=sa;PWD=secreto");
    c.dataProvider()->setConnectionString(conn);
    ASSERT_TRUE(c.dataProvider()->open());

    ResourcesManager rm;
    EXPECT_TRUE(rm.addProvider(conn));
    // The same connection in lower case counts as a duplicate, so the comparison ignores case.
    EXPECT_FALSE(rm.addProvider(conn.toLower())); // already there
    ResourceProvider* prov = rm.providerAt(0);
    const int ana = prov->addSchedule(QStringLiteral("Ana"));
    const int beto = prov->addSchedule(QStringLiteral("Beto"));
    // The argument is a position counted from zero, so 1 is the second schedule added.
    EXPECT_EQ(prov->scheduleName(1), QStringLiteral("Beto"));
    rm.addResource(QStringLiteral("Ana"), true);
    rm.addResource(QStringLiteral("Beto"), true);
    rm.addResource(QStringLiteral("Sin marcar"), false);
    // A resource reaches its appointments through a provider and a schedule id. The third resource
    // gets neither and stays unchecked, so two columns are expected from three resources.
    rm.resourceAt(0)->resource->setProvider(prov);
    rm.resourceAt(0)->resource->addId(ana);
    rm.resourceAt(1)->resource->setProvider(prov);
    rm.resourceAt(1)->resource->addId(beto);
    rm.resourceAt(2)->checked = false;
    rm.applySetup(&c);
    c.activeView().showDay(kDay);
    c.setViewType(DayView);

    const DayViewLayout& L = c.dayLayout();
    ASSERT_EQ(L.columns.size(), 2);
    ASSERT_EQ(L.resourceHeaderRects.size(), 2);
    ASSERT_EQ(L.timedItems.size(), 2);
    // One day with two resources gives two columns. Both appointments run from 9 to 10, so the
    // hour cannot tell them apart; the schedule id must lead to the resource at the same place in
    // the manager's list, Ana 0 and Beto 1.
    for (const ItemBox& box : L.timedItems) {
        const int expected = box.event->scheduleId() == ana ? 0 : 1;
        EXPECT_EQ(L.columns[box.column].resource, expected) << box.event->subject().toStdString();
    }
    EXPECT_EQ(c.dataProvider()->schedules().count(), 2);
    // A click in Beto's column selects a time of his schedule.
    const QPoint inBeto(L.columns[1].x + 10, L.viewport.top() + L.contentYOf(QTime(15, 0)) - c.dayViewScroll() + 2);
    // The point lies 10 pixels inside the second column. Its height is the content position of
    // 15:00 moved by the viewport's top and the scroll, plus 2 pixels to fall within the slot and
    // not on its edge.
    EXPECT_EQ(c.activeView().hitTest(inBeto).scheduleId, beto);

    // The saved setup does not carry the password.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("recursos.xml"));
    ASSERT_TRUE(rm.saveSetup(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    // The manager was given the full text with the password, so its absence here comes from
    // saving; the DSN and the names must survive.
    EXPECT_FALSE(xml.contains(QStringLiteral("secreto")));
    EXPECT_TRUE(xml.contains(QStringLiteral("DSN=empresa")));
    EXPECT_TRUE(xml.contains(QStringLiteral("Beto")));
    base::Clock::reset();
}

TEST(DatePicker, FollowsTheCalendarMarksBusyDaysAndShowsTheChosenDay) {
    base::Clock::setWorkstationNow(at(8));
    TestProvider p;
    p.put(QStringLiteral("Visita"), at(10), at(11));
    CalendarControl c;
    ASSERT_TRUE(abre(c, p));
    c.activeView().showDay(kDay);
    DatePicker picker;
    picker.attachToCalendar(&c);
    EXPECT_EQ(picker.selectedDate(), kDay);
    EXPECT_EQ(picker.monthShown(), 3);
    // The one appointment, from 10 to 11, makes its own day busy and leaves the next one free.
    EXPECT_TRUE(picker.busyDays().contains(kDay));
    EXPECT_FALSE(picker.busyDays().contains(kDay.addDays(1)));
    EXPECT_EQ(picker.dateTextFormat(kDay).fontWeight(), QFont::Bold);
    // Emitting the signal stands in for a mouse click. The calendar must drop the day it showed
    // and hold the clicked one alone, and the later change of view must leave the picker in April.
    emit picker.clicked(QDate(2025, 4, 2));
    EXPECT_EQ(c.activeView().days(), QList<QDate>{QDate(2025, 4, 2)});
    c.setViewType(MonthView);
    EXPECT_EQ(picker.monthShown(), 4);
    base::Clock::reset();
}

// The picker's bold days of a page with several series: each series expanded once for the page (not
// once for each of its days), and the days bold those that reading each day alone finds busy.
TEST(DatePicker, ExpandsEachSeriesOnceForItsPage) {
    base::Clock::setWorkstationNow(at(8));
    TestProvider p;
    p.put(QStringLiteral("Visita"), at(10), at(11));
    CalendarControl c;
    ASSERT_TRUE(abre(c, p));
    struct Serie {
        int tipo, intervalo, mascara, minutos;
        QTime hora;
    };
    // Every second week on Tuesdays and Thursdays; every third day; the last Friday of each month;
    // every day at 23:30 for two hours (into the next day); every work day without length.
    const Serie series[] = {{RecurrenceWeekly, 2, DayMask::Tuesday | DayMask::Thursday, 60, QTime(9, 0)},
                            {RecurrenceDaily, 3, 0, 30, QTime(14, 0)},
                            {RecurrenceMonthNth, 1, DayMask::Friday, 45, QTime(8, 0)},
                            {RecurrenceDaily, 1, 0, 120, QTime(23, 30)},
                            {RecurrenceWeekly, 1, DayMask::WeekDay, 0, QTime(7, 0)}};
    // The five series start on Monday 3 February and end by 20 March, so the March page sees their
    // tail and then days with nothing.
    for (const Serie& s : series) {
        EventPtr m = c.dataProvider()->createNewEvent();
        m->setSubject(QStringLiteral("Serie"));
        m->setStartTime(QDateTime(QDate(2025, 2, 3), s.hora));
        m->setEndTime(QDateTime(QDate(2025, 2, 3), s.hora).addSecs(s.minutos * 60));
        PatternPtr pat = m->makeRecurring();
        pat->setRecurrenceType(s.tipo);
        pat->setInterval(s.intervalo);
        pat->setDayMask(s.mascara);
        // Together with the Friday mask this gives the last Friday of a month: 28 February is on
        // the picker's page, while 28 March falls after the end date.
        pat->setWhichDay(WhichLast);
        pat->setEndMethod(EndByDate);
        pat->setEndDate(QDate(2025, 3, 20));
        m->updateRecurrence(pat);
        ASSERT_TRUE(c.dataProvider()->addEvent(m));
    }
    c.activeView().showDay(kDay);
    DatePicker picker;
    // The counter is shared and keeps growing, and storing or showing the series may already have
    // moved it, so the difference around the attach is what counts.
    const qint64 antes = RecurrencePattern::expansions();
    picker.attachToCalendar(&c);
    EXPECT_LE(RecurrencePattern::expansions() - antes, qint64(std::size(series)));
    // Each day of the page read alone, as a day of the calendar is.
    QSet<QDate> esperados;
    // The walk runs from 22 February to 7 April, seven days either side of the month. The nightly
    // series makes 22 February busy, so the sets are equal only if the picker reads that far back
    // too.
    const QDate primero(2025, 3, 1);
    for (QDate d = primero.addDays(-7); d < primero.addDays(31 + 7); d = d.addDays(1))
        for (const EventPtr& e : c.dataProvider()->retrieveDayEvents(d))
            if (e->recurrenceState() != RecurrenceMaster ||
                !e->recurrencePattern()
                     ->occurrenceStarts(QDateTime(d, QTime(0, 0)), QDateTime(d.addDays(1), QTime(0, 0)), 1)
                     .isEmpty())
                esperados.insert(d);
    EXPECT_EQ(picker.busyDays(), esperados);
    EXPECT_TRUE(picker.busyDays().contains(QDate(2025, 3, 20)));
    // The last 23:30 occurrence starts on the 20th and runs to 01:30 on the 21st, which makes the
    // 22nd the first day that nothing touches.
    EXPECT_FALSE(picker.busyDays().contains(QDate(2025, 3, 22)));
    base::Clock::reset();
}

TEST(Resources, SavedConnectionTextsLoseTheirPasswordWhateverItHolds) {
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {"Provider=Custom;DSN=empresa;UID=sa;PWD=secreto", "Provider=Custom;DSN=empresa;UID=sa;PWD="},
        {"DSN=x;Password = s3creto;UID=sa", "DSN=x;Password = ;UID=sa"},
        {"DSN=x;pwd={se;cr}}et};UID=sa", "DSN=x;pwd=;UID=sa"}, // brace-quoted, with ; and }}
        {"DSN=x;PWD={abc}", "DSN=x;PWD="},
        {"DSN=x;UID=sa", "DSN=x;UID=sa"},
    };
    // The key is found as PWD, pwd or Password, and the text around the value stays as written,
    // blanks included. In the braced row a cut at the first semicolon would leave "cr}}et}"
    // behind; the doubled brace does not close the value, the single one before ";UID" does.
    for (const Row& r : rows) EXPECT_EQ(ResourcesManager::withoutSecrets(QString::fromUtf8(r.in)).toStdString(), r.out);
}
