// Recurrence: the option words, the occurrences a pattern gives over a year (with libical), the
// exceptions of a series, and the engine's rules for values the recurrence editor lets through.
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/Recurrence.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "support/ZoneScope.h"
#include <gtest/gtest.h>
#include <ctime>
#include <random>

using namespace calendarcontrol;

namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

QList<QDate> datesOf(const QList<QDateTime>& l) {
    QList<QDate> out;
    for (const QDateTime& t : l) out << t.date();
    return out;
}

QList<QDate> datesOf(const EventList& l) {
    QList<QDate> out;
    for (const EventPtr& e : l) out << e->startTime().date();
    return out;
}

PatternPtr pattern(int type, QDate start, int interval = 1, int mask = 0, int day = 1, int which = 1, int month = 1) {
    PatternPtr p = RecurrencePattern::create(7);
    p->setStartDate(start);
    p->setStartTime(QTime(9, 0));
    p->setDuration(60);
    p->setRecurrenceType(type);
    p->setInterval(interval);
    p->setDayMask(mask);
    p->setDayOfMonth(day);
    p->setWhichDay(which);
    p->setMonthOfYear(month);
    p->setEndMethod(EndNone);
    return p;
}

const QDateTime kYearFrom(QDate(2025, 1, 1), QTime(0, 0));
const QDateTime kYearTo(QDate(2026, 1, 1), QTime(0, 0));

// A weekly Monday 9:00 series through 2025 whose 3 March occurrence moved to Tuesday 4 March
// 15:00 and whose 10 March occurrence was deleted.
EventPtr mondaysWithAMovedAndADeletedOne() {
    EventPtr master = CalendarEvent::create(100);
    master->setSubject(QStringLiteral("Reunión de equipo"));
    master->setStartTime(QDateTime(d(2025, 1, 6), QTime(9, 0)));
    master->setEndTime(QDateTime(d(2025, 1, 6), QTime(10, 0)));
    PatternPtr p = master->makeRecurring();
    p->setEndMethod(EndByDate);
    p->setEndDate(d(2025, 12, 31));
    master->updateRecurrence(p);
    const EventList all = expandSeries(master, kYearFrom, kYearTo);
    EventPtr moved = all[8]->cloneEvent();
    moved->makeAsRException();
    moved->setStartTime(QDateTime(d(2025, 3, 4), QTime(15, 0)));
    moved->setEndTime(QDateTime(d(2025, 3, 4), QTime(16, 0)));
    p->addException(moved);
    EventPtr deleted = all[9]->cloneEvent();
    deleted->makeAsRException();
    deleted->setExceptionDeleted(true);
    p->addException(deleted);
    return master;
}

EventPtr masterOf(const PatternPtr& p) {
    EventPtr m = CalendarEvent::create(1);
    m->updateRecurrence(p);
    return m;
}

// The n-th (1-based) day of the month that `wanted` accepts.
bool isNth(const QDate& day, int n, bool (*wanted)(const QDate&)) {
    int count = 0;
    for (QDate x(day.year(), day.month(), 1); x <= day; x = x.addDays(1))
        if (wanted(x)) ++count;
    return wanted(day) && count == n;
}
bool isWeekday(const QDate& x) { return x.dayOfWeek() <= 5; }

std::vector<std::string> texts(const QList<QDateTime>& l) {
    std::vector<std::string> out;
    for (const QDateTime& t : l) out.push_back(t.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString());
    return out;
}

} // namespace

// Each case: a series, a year, which days of that year hold an occurrence at 9:00 (written
// without the recurrence engine, day by day), and the occurrences moved elsewhere. The series'
// items over the year must be exactly those, in order.
struct YearCase {
    const char* name;
    EventPtr (*make)();
    int year;
    bool (*onDay)(const QDate&);
    QList<QDateTime> moved;
};

class RecurrenceYear : public ::testing::TestWithParam<YearCase> {};

TEST_P(RecurrenceYear, GivesExactlyTheExpectedOccurrences) {
    const YearCase& c = GetParam();
    const EventPtr master = c.make();
    const QDateTime from(d(c.year, 1, 1), QTime(0, 0)), to(d(c.year + 1, 1, 1), QTime(0, 0));
    QList<QDateTime> expected = c.moved;
    for (QDate x = from.date(); x < to.date(); x = x.addDays(1))
        if (c.onDay(x)) expected << QDateTime(x, QTime(9, 0));
    std::sort(expected.begin(), expected.end());
    QList<QDateTime> got;
    for (const EventPtr& e : expandSeries(master, from, to)) got << e->startTime();
    EXPECT_EQ(texts(got), texts(expected)) << master->recurrencePattern()->ruleText().toStdString();
    ASSERT_FALSE(expected.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecurrenceYear,
    ::testing::Values(
        YearCase{"every work day",
                 [] {
                     auto p = pattern(RecurrenceDaily, d(2025, 1, 1));
                     p->setEveryWorkDay(true);
                     return masterOf(p);
                 },
                 2025,
                 [](const QDate& x) { return x.dayOfWeek() <= 5; },
                 {}},
        YearCase{"every 3 days",
                 [] { return masterOf(pattern(RecurrenceDaily, d(2025, 1, 1), 3)); },
                 2025,
                 [](const QDate& x) { return d(2025, 1, 1).daysTo(x) % 3 == 0; },
                 {}},
        // From Monday 6 January: the Mondays and Thursdays of every other week.
        YearCase{"every 2 weeks Mon+Thu",
                 [] { return masterOf(pattern(RecurrenceWeekly, d(2025, 1, 6), 2, DayMask::Monday | DayMask::Thursday)); },
                 2025,
                 [](const QDate& x) {
                     return x >= d(2025, 1, 6) && (x.dayOfWeek() == 1 || x.dayOfWeek() == 4) &&
                            (d(2025, 1, 6).daysTo(x) / 7) % 2 == 0;
                 },
                 {}},
        YearCase{"last Friday of each month",
                 [] { return masterOf(pattern(RecurrenceMonthNth, d(2025, 1, 1), 1, DayMask::Friday, 1, WhichLast)); },
                 2025,
                 [](const QDate& x) { return x.dayOfWeek() == 5 && x.addDays(7).month() != x.month(); },
                 {}},
        YearCase{"second weekday every 3 months",
                 [] { return masterOf(pattern(RecurrenceMonthNth, d(2025, 1, 1), 3, DayMask::WeekDay, 1, WhichSecond)); },
                 2025,
                 [](const QDate& x) { return x.month() % 3 == 1 && isNth(x, 2, isWeekday); },
                 {}},
        YearCase{"day 31 monthly falls on the last day",
                 [] { return masterOf(pattern(RecurrenceMonthly, d(2025, 1, 1), 1, 0, 31)); },
                 2025,
                 [](const QDate& x) { return x.addDays(1).month() != x.month(); },
                 {}},
        YearCase{"day 15 every 2 months from 20 January",
                 [] { return masterOf(pattern(RecurrenceMonthly, d(2025, 1, 20), 2, 0, 15)); },
                 2025,
                 [](const QDate& x) { return x.day() == 15 && x.month() % 2 == 1 && x.month() > 1; },
                 {}},
        // 29 February yearly: the last day of February in a common year, the 29th in a leap year.
        YearCase{"29 February yearly in a common year",
                 [] { return masterOf(pattern(RecurrenceYearly, d(2024, 2, 29), 1, 0, 29, 1, 2)); },
                 2027,
                 [](const QDate& x) { return x == d(2027, 2, 28); },
                 {}},
        YearCase{"29 February yearly in a leap year",
                 [] { return masterOf(pattern(RecurrenceYearly, d(2024, 2, 29), 1, 0, 29, 1, 2)); },
                 2028,
                 [](const QDate& x) { return x == d(2028, 2, 29); },
                 {}},
        YearCase{"first Monday of March yearly",
                 [] { return masterOf(pattern(RecurrenceYearNth, d(2020, 1, 1), 1, DayMask::Monday, 1, WhichFirst, 3)); },
                 2025,
                 [](const QDate& x) { return x.month() == 3 && x.dayOfWeek() == 1 && x.day() <= 7; },
                 {}},
        YearCase{"9 July yearly",
                 [] { return masterOf(pattern(RecurrenceYearly, d(2016, 7, 9), 1, 0, 9, 1, 7)); },
                 2025,
                 [](const QDate& x) { return x == d(2025, 7, 9); },
                 {}},
        YearCase{"an occurrence moved and one deleted",
                 mondaysWithAMovedAndADeletedOne,
                 2025,
                 [](const QDate& x) {
                     return x.dayOfWeek() == 1 && x >= d(2025, 1, 6) && x != d(2025, 3, 3) && x != d(2025, 3, 10);
                 },
                 {QDateTime(d(2025, 3, 4), QTime(15, 0))}}),
    [](const ::testing::TestParamInfo<YearCase>& i) {
        std::string n = i.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(Recurrence, TwentyNinthFebruaryYearlyIsTheLastDayOfFebruaryInCommonYears) {
    const PatternPtr p = pattern(RecurrenceYearly, d(2024, 2, 29), 1, 0, 29, 1, 2);
    const QList<QDate> got =
        datesOf(p->occurrenceStarts(QDateTime(d(2024, 1, 1), QTime(0, 0)), QDateTime(d(2029, 1, 1), QTime(0, 0))));
    EXPECT_EQ(got, (QList<QDate>{d(2024, 2, 29), d(2025, 2, 28), d(2026, 2, 28), d(2027, 2, 28), d(2028, 2, 29)}));
}

TEST(Recurrence, AMovedOccurrenceIsAnExceptionOfItsSeriesAndShowsOnItsNewDay) {
    const EventPtr master = mondaysWithAMovedAndADeletedOne();
    const EventList after = expandSeries(master, kYearFrom, kYearTo);
    ASSERT_EQ(after.size(), 51);
    EXPECT_EQ(after[8]->startTime(), QDateTime(d(2025, 3, 4), QTime(15, 0)));
    EXPECT_EQ(after[8]->recurrenceState(), RecurrenceException);
    EXPECT_EQ(after[8]->exceptionStartOrig(), QDateTime(d(2025, 3, 3), QTime(9, 0)));
    EXPECT_EQ(after[9]->recurrenceState(), RecurrenceOccurrence);
    EXPECT_EQ(after[9]->masterEvent(), master);
    // Asked for the Tuesday alone, the series answers the moved item only; the Monday it left
    // and the deleted one are empty.
    auto on = [&](const QDate& day) {
        return expandSeries(master, QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)));
    };
    ASSERT_EQ(on(d(2025, 3, 4)).size(), 1);
    EXPECT_EQ(on(d(2025, 3, 4))[0], after[8]);
    EXPECT_TRUE(on(d(2025, 3, 3)).isEmpty());
    EXPECT_TRUE(on(d(2025, 3, 10)).isEmpty());
}

TEST(Recurrence, EndsByCountAndByDateAndTheMasterSpansTheSeries) {
    PatternPtr byCount = pattern(RecurrenceDaily, d(2025, 1, 1));
    byCount->setEndMethod(EndAfterOccurrences);
    byCount->setEndAfterOccurrences(10);
    EXPECT_EQ(byCount->occurrenceStarts(kYearFrom, kYearTo).size(), 10);
    EXPECT_EQ(byCount->lastOccurrenceStart(), QDateTime(d(2025, 1, 10), QTime(9, 0)));
    // The count runs from the series' start, whatever range is asked for.
    EXPECT_EQ(byCount->occurrenceStarts(QDateTime(d(2025, 1, 8), QTime(0, 0)), kYearTo).size(), 3);

    PatternPtr byDate = pattern(RecurrenceWeekly, d(2025, 1, 1), 1, DayMask::Friday);
    byDate->setEndMethod(EndByDate);
    byDate->setEndDate(d(2025, 1, 31)); // a Friday: included
    EXPECT_EQ(datesOf(byDate->occurrenceStarts(kYearFrom, kYearTo)),
              (QList<QDate>{d(2025, 1, 3), d(2025, 1, 10), d(2025, 1, 17), d(2025, 1, 24), d(2025, 1, 31)}));

    EventPtr master = CalendarEvent::create(1);
    master->updateRecurrence(byDate);
    EXPECT_EQ(master->recurrenceState(), RecurrenceMaster);
    EXPECT_EQ(master->startTime(), QDateTime(d(2025, 1, 3), QTime(9, 0)));
    EXPECT_EQ(master->endTime(), QDateTime(d(2025, 1, 31), QTime(10, 0)));
    byDate->setEndMethod(EndNone);
    master->updateRecurrence(byDate);
    EXPECT_EQ(master->endTime(), RecurrencePattern::seriesNoEnd());
}

TEST(Recurrence, ValuesTheEditorLetsThroughDoNotHangOrExplode) {
    // Interval 0 and a count of 0 count as 1; a weekly mask of 0 repeats on the start's weekday.
    PatternPtr p = pattern(RecurrenceDaily, d(2025, 1, 1), 0);
    EXPECT_EQ(p->occurrenceStarts(kYearFrom, kYearTo).size(), 365);
    p->setEndMethod(EndAfterOccurrences);
    p->setEndAfterOccurrences(0);
    EXPECT_EQ(p->occurrenceStarts(kYearFrom, kYearTo).size(), 1);
    PatternPtr w = pattern(RecurrenceWeekly, d(2025, 1, 1), -3, 0); // a Wednesday
    const QList<QDateTime> ws = w->occurrenceStarts(kYearFrom, kYearTo);
    ASSERT_EQ(ws.size(), 53);
    for (const QDateTime& t : ws) EXPECT_EQ(t.date().dayOfWeek(), 3);
    // An end date before the start gives no occurrence; a far range of a daily series is quick.
    PatternPtr e = pattern(RecurrenceDaily, d(2025, 5, 1));
    e->setEndMethod(EndByDate);
    e->setEndDate(d(2025, 4, 1));
    EXPECT_TRUE(e->occurrenceStarts(kYearFrom, kYearTo).isEmpty());
    PatternPtr old = pattern(RecurrenceDaily, d(1990, 1, 1), 3);
    const QList<QDateTime> olds = old->occurrenceStarts(kYearFrom, kYearTo);
    ASSERT_EQ(olds.size(), 121);
    EXPECT_EQ(olds.first().date(), d(2025, 1, 3)); // still in step with 1 January 1990
    PatternPtr fortnight = pattern(RecurrenceWeekly, d(2000, 1, 3), 2, DayMask::Monday);
    EXPECT_EQ(fortnight->occurrenceStarts(kYearFrom, kYearTo).first().date(), d(2025, 1, 13));
    // A pattern without a start date gives nothing.
    PatternPtr none = RecurrencePattern::create(1);
    EXPECT_TRUE(none->occurrenceStarts(kYearFrom, kYearTo).isEmpty());
}

TEST(Recurrence, OptionWordsRoundTripForEveryType) {
    struct Row {
        int type;
        int interval;
        bool workDay;
        int mask;
        int day;
        int which;
        int month;
        int w1, w2, w3, w4;
    };
    const Row rows[] = {
        {RecurrenceDaily, 3, false, 0, 0, 0, 0, 1, 3, 0, 0},
        {RecurrenceDaily, 1, true, 0, 0, 0, 0, 1, 1, 1, 0},
        {RecurrenceWeekly, 2, false, 42, 0, 0, 0, 2, 2, 0, 42},
        {RecurrenceMonthly, 4, false, 0, 31, 0, 0, 3, 4, 31, 0},
        {RecurrenceMonthNth, 2, false, 65, 0, 5, 0, 4, 2, 5, 65},
        {RecurrenceYearly, 1, false, 0, 29, 0, 2, 5, 1, 29, 2 << 8},
        {RecurrenceYearNth, 1, false, 2, 0, 1, 3, 6, 1, 1, 2 | (3 << 8)},
    };
    for (const Row& r : rows) {
        PatternPtr p = RecurrencePattern::create(1);
        p->setRecurrenceType(r.type);
        p->setInterval(r.interval);
        p->setEveryWorkDay(r.workDay);
        p->setDayMask(r.mask);
        p->setDayOfMonth(r.day);
        p->setWhichDay(r.which);
        p->setMonthOfYear(r.month);
        EXPECT_EQ(p->optionsData1(), r.w1);
        EXPECT_EQ(p->optionsData2(), r.w2) << r.type;
        EXPECT_EQ(p->optionsData3(), r.w3) << r.type;
        EXPECT_EQ(p->optionsData4(), r.w4) << r.type;
        PatternPtr back = RecurrencePattern::create(1);
        back->setStartDate(d(2025, 1, 1));
        back->setOptionsData(r.w1, r.w2, r.w3, r.w4);
        p->setStartDate(d(2025, 1, 1));
        EXPECT_EQ(back->ruleText(), p->ruleText()) << r.type;
    }
}

// --- daylight-saving changes and the week count, checked case by case against what an
// independent recurrence implementation gives (libical with the zone's rules) ---

namespace {

// Runs the local clock in another zone while it lives.
using LocalZone = testsupport::ZoneScope;

QDateTime at(int y, int m, int day, int h, int min = 0) { return QDateTime(d(y, m, day), QTime(h, min)); }

struct ZoneCase {
    const char* name;
    const char* zone;
    PatternPtr (*make)();
    QDate viewFrom, viewTo; // the days a view asks for (both included)
    std::vector<std::string> occurrences; // what the series shows over those days
    std::string first, last; // its first and last occurrence ("" = none)
    std::string masterStart, masterEnd; // the span a master of the series is stored with
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name << " (" << c.zone << ")"; }

class RecurrenceZones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(RecurrenceZones, SeriesAgreeWithTheIndependentExpansion) {
    const ZoneCase& c = GetParam();
    LocalZone zone(c.zone);
    const PatternPtr p = c.make();
    const EventPtr master = masterOf(p);
    QList<QDateTime> got;
    for (const EventPtr& e : expandSeries(master, c.viewFrom, c.viewTo)) got << e->startTime();
    EXPECT_EQ(texts(got), c.occurrences) << p->ruleText().toStdString();
    // Asking one day at a time, with local midnights as the range, gives the same.
    QList<QDateTime> daily;
    for (QDate x = c.viewFrom; x <= c.viewTo; x = x.addDays(1))
        for (const EventPtr& e : expandSeries(master, QDateTime(x, QTime(0, 0)), QDateTime(x.addDays(1), QTime(0, 0))))
            daily << e->startTime();
    EXPECT_EQ(texts(daily), c.occurrences);
    auto text = [](const QDateTime& t) {
        return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString() : std::string();
    };
    EXPECT_EQ(text(p->firstOccurrenceStart()), c.first);
    EXPECT_EQ(text(p->lastOccurrenceStart()), c.last);
    EXPECT_EQ(text(master->startTime()), c.masterStart);
    EXPECT_EQ(text(master->endTime()), c.masterEnd);
}

PatternPtr counted(PatternPtr p, int n) {
    p->setEndMethod(EndAfterOccurrences);
    p->setEndAfterOccurrences(n);
    return p;
}
PatternPtr until(PatternPtr p, QDate end) {
    p->setEndMethod(EndByDate);
    p->setEndDate(end);
    return p;
}
PatternPtr startingAt(PatternPtr p, QTime t) {
    p->setStartTime(t);
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecurrenceZones,
    ::testing::Values(
        // Weeks count from Monday whatever the mask: every 2 weeks on Sunday from Monday 6 January.
        ZoneCase{"sunday every 2 weeks from a monday",
                 "UTC",
                 [] { return counted(pattern(RecurrenceWeekly, d(2025, 1, 6), 2, DayMask::Sunday), 3); },
                 d(2025, 1, 1),
                 d(2025, 3, 1),
                 {"2025-01-12 09:00", "2025-01-26 09:00", "2025-02-09 09:00"},
                 "2025-01-12 09:00",
                 "2025-02-09 09:00",
                 "2025-01-12 09:00",
                 "2025-02-09 10:00"},
        ZoneCase{"sunday every 3 weeks from a wednesday, seen months later",
                 "UTC",
                 [] { return pattern(RecurrenceWeekly, d(2025, 1, 8), 3, DayMask::Sunday); },
                 d(2025, 3, 1),
                 d(2025, 3, 31),
                 {"2025-03-16 09:00"}, // 12 Jan, 2 Feb, 23 Feb, 16 Mar
                 "2025-01-12 09:00",
                 "",
                 "2025-01-12 09:00",
                 "4501-01-01 00:00"},
        ZoneCase{"saturday and sunday every 2 weeks keep the monday weeks",
                 "UTC",
                 [] { return pattern(RecurrenceWeekly, d(2025, 1, 6), 2, DayMask::WeekendDay); },
                 d(2025, 1, 6),
                 d(2025, 1, 31),
                 {"2025-01-11 09:00", "2025-01-12 09:00", "2025-01-25 09:00", "2025-01-26 09:00"},
                 "2025-01-11 09:00",
                 "",
                 "2025-01-11 09:00",
                 "4501-01-01 00:00"},
        // 02:30 does not exist on 30 March in Madrid: that occurrence shows at 03:00, the first
        // valid time after the gap, and still counts as one of the three.
        ZoneCase{"daily 02:30 across the spring-forward hour",
                 "Europe/Madrid",
                 [] { return counted(startingAt(pattern(RecurrenceDaily, d(2025, 3, 29)), QTime(2, 30)), 3); },
                 d(2025, 3, 28),
                 d(2025, 4, 2),
                 {"2025-03-29 02:30", "2025-03-30 03:00", "2025-03-31 02:30"},
                 "2025-03-29 02:30",
                 "2025-03-31 02:30",
                 "2025-03-29 02:30",
                 "2025-03-31 03:30"},
        ZoneCase{"a series that starts in the skipped hour",
                 "Europe/Madrid",
                 [] { return counted(startingAt(pattern(RecurrenceDaily, d(2025, 3, 30)), QTime(2, 30)), 2); },
                 d(2025, 3, 29),
                 d(2025, 4, 1),
                 {"2025-03-30 03:00", "2025-03-31 02:30"},
                 "2025-03-30 03:00",
                 "2025-03-31 02:30",
                 "2025-03-30 03:00",
                 "2025-03-31 03:30"},
        // In Santiago the midnight of Sunday 7 September 2025 does not exist; the days around it
        // show their occurrences and no more.
        ZoneCase{"days whose midnight does not exist",
                 "America/Santiago",
                 [] { return pattern(RecurrenceDaily, d(2025, 9, 1)); },
                 d(2025, 9, 6),
                 d(2025, 9, 7),
                 {"2025-09-06 09:00", "2025-09-07 09:00"},
                 "2025-09-01 09:00",
                 "",
                 "2025-09-01 09:00",
                 "4501-01-01 00:00"},
        ZoneCase{"an end date the day before a midnight change",
                 "America/Santiago",
                 [] { return until(pattern(RecurrenceDaily, d(2025, 9, 1)), d(2025, 9, 6)); },
                 d(2025, 9, 5),
                 d(2025, 9, 8),
                 {"2025-09-05 09:00", "2025-09-06 09:00"},
                 "2025-09-01 09:00",
                 "2025-09-06 09:00",
                 "2025-09-01 09:00",
                 "2025-09-06 10:00"},
        ZoneCase{"weekly through the autumn change",
                 "America/Argentina/Buenos_Aires",
                 [] { return until(pattern(RecurrenceWeekly, d(2025, 10, 1), 1, DayMask::Wednesday), d(2025, 10, 22)); },
                 d(2025, 10, 1),
                 d(2025, 10, 31),
                 {"2025-10-01 09:00", "2025-10-08 09:00", "2025-10-15 09:00", "2025-10-22 09:00"},
                 "2025-10-01 09:00",
                 "2025-10-22 09:00",
                 "2025-10-01 09:00",
                 "2025-10-22 10:00"}),
    [](const ::testing::TestParamInfo<ZoneCase>& i) {
        std::string n = i.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

} // namespace

// Many generated daily and weekly series in four zones against a plain day-by-day expansion:
// every n days from the start; weekly, the days of the mask in the weeks (from Monday) that are a
// multiple of the interval away from the start's week. Times in a skipped hour move past it.
TEST(RecurrenceGenerated, DailyAndWeeklySeriesInFourZonesAgreeWithADayByDayExpansion) {
    std::mt19937 rng(7);
    for (const char* zoneName : {"UTC", "Europe/Madrid", "America/Santiago", "America/New_York"}) {
        LocalZone zone(zoneName);
        for (int n = 0; n < 150; ++n) {
            const bool weekly = n % 2 == 1;
            const QDate start = d(2024, 1, 1).addDays(int(rng() % 700));
            const QTime time(int(rng() % 24), int(rng() % 4) * 15);
            const int interval = 1 + int(rng() % 4);
            const int mask = weekly ? 1 + int(rng() % 127) : 0;
            PatternPtr p = startingAt(pattern(weekly ? RecurrenceWeekly : RecurrenceDaily, start, interval, mask), time);
            p->setDuration(30);
            p->setEndMethod(EndAfterOccurrences);
            p->setEndAfterOccurrences(1 + int(rng() % 40));
            std::vector<std::string> expected;
            const QDate monday = start.addDays(1 - start.dayOfWeek());
            for (QDate x = start; int(expected.size()) < p->endAfterOccurrences(); x = x.addDays(1)) {
                const bool on = weekly ? ((mask & DayMask::bitOf(x.dayOfWeek())) && (monday.daysTo(x) / 7) % interval == 0)
                                       : start.daysTo(x) % interval == 0;
                if (on)
                    expected.push_back(
                        localFromWallClock(x, time).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString());
            }
            const QList<QDateTime> got =
                p->occurrenceStarts(QDateTime(d(2023, 1, 1), QTime(0, 0)), QDateTime(d(2030, 1, 1), QTime(0, 0)));
            ASSERT_EQ(texts(got), expected)
                << zoneName << " " << p->ruleText().toStdString() << " from " << start.toString(Qt::ISODate).toStdString()
                << " " << time.toString().toStdString();
        }
    }
}

// The days a series touches over a page of days, found in one expansion, are the days that reading
// each day alone finds an occurrence on, for every kind of rule and end.
TEST(Recurrence, DaysWithOccurrencesAreTheDaysEachDayAloneFinds) {
    struct Caso {
        const char* nombre;
        PatternPtr p;
    };
    const auto con = [](PatternPtr p, QTime hora, int minutos, int fin = EndNone, int veces = 10, QDate hasta = QDate()) {
        p->setStartTime(hora);
        p->setDuration(minutos);
        p->setEndMethod(fin);
        p->setEndAfterOccurrences(veces);
        p->setEndDate(hasta);
        return p;
    };
    const Caso casos[] = {
        {"daily every 3", con(pattern(RecurrenceDaily, d(2024, 11, 2), 3), QTime(9, 0), 60)},
        {"weekly every 2, Tue and Thu, counted",
         con(pattern(RecurrenceWeekly, d(2025, 1, 7), 2, DayMask::Tuesday | DayMask::Thursday), QTime(9, 0), 60,
             EndAfterOccurrences, 30)},
        {"monthly on the 31st", con(pattern(RecurrenceMonthly, d(2024, 1, 31), 1, 0, 31), QTime(10, 0), 30)},
        {"last Friday", con(pattern(RecurrenceMonthNth, d(2024, 6, 1), 1, DayMask::Friday, 1, WhichLast), QTime(8, 0), 45)},
        {"yearly", con(pattern(RecurrenceYearly, d(2020, 3, 1), 1, 0, 15, 1, 3), QTime(8, 0), 45)},
        {"over midnight", con(pattern(RecurrenceDaily, d(2025, 2, 20), 2), QTime(23, 30), 150)},
        {"over two days", con(pattern(RecurrenceWeekly, d(2025, 2, 3), 1, DayMask::Monday), QTime(12, 0), 60 * 50)},
        {"without length, ends on a date",
         con(pattern(RecurrenceDaily, d(2025, 2, 25), 1), QTime(0, 0), 0, EndByDate, 10, d(2025, 3, 18))},
        {"every work day", con(pattern(RecurrenceWeekly, d(2025, 1, 1), 1, DayMask::WeekDay), QTime(7, 0), 30)},
    };
    const QDate primero(2025, 2, 22), ultimo(2025, 4, 7);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QSet<QDate> esperados;
        for (QDate x = primero; x <= ultimo; x = x.addDays(1))
            if (!c.p->occurrenceStarts(QDateTime(x, QTime(0, 0)), QDateTime(x.addDays(1), QTime(0, 0)), 1).isEmpty())
                esperados.insert(x);
        const qint64 antes = RecurrencePattern::expansions();
        EXPECT_EQ(c.p->daysWithOccurrences(primero, ultimo), esperados);
        EXPECT_LE(RecurrencePattern::expansions() - antes, 1);
    }
}

// A series read for a day is kept for the days around it: the next day, the week and the date
// picker's page read from it without expanding the rule again, until the rule changes; the same
// series read again from the store (a new object with the same rule) finds it too.
TEST(Recurrence, OccurrencesAreKeptForTheDaysAroundUntilTheRuleChanges) {
    PatternPtr p = pattern(RecurrenceDaily, d(2025, 2, 1), 2);
    p->setStartTime(QTime(7, 43)); // a rule of its own: what other tests expanded is kept too
    const auto dia = [&](const QDate& x) {
        return datesOf(p->occurrenceStarts(QDateTime(x, QTime(0, 0)), QDateTime(x.addDays(1), QTime(0, 0))));
    };
    const qint64 antes = RecurrencePattern::expansions();
    EXPECT_EQ(dia(d(2025, 3, 11)), QList<QDate>{d(2025, 3, 11)});
    EXPECT_EQ(dia(d(2025, 3, 12)), QList<QDate>{});
    EXPECT_EQ(p->daysWithOccurrences(d(2025, 2, 22), d(2025, 4, 7)).size(), 22);
    EXPECT_EQ(RecurrencePattern::expansions() - antes, 1);
    PatternPtr leida = pattern(RecurrenceDaily, d(2025, 2, 1), 2);
    leida->setStartTime(QTime(7, 43));
    EXPECT_EQ(leida->daysWithOccurrences(d(2025, 3, 1), d(2025, 3, 31)).size(), 16);
    EXPECT_EQ(RecurrencePattern::expansions() - antes, 1);
    p->setInterval(3);
    EXPECT_EQ(dia(d(2025, 3, 12)), QList<QDate>{d(2025, 3, 12)});
    EXPECT_EQ(dia(d(2025, 3, 11)), QList<QDate>{});
    EXPECT_EQ(RecurrencePattern::expansions() - antes, 2);
}
