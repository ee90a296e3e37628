// Recurrence: the option words, the occurrences a pattern gives over a year (with libical), the
// exceptions of a series, and the engine's rules for values the recurrence editor lets through.
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/Recurrence.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include <gtest/gtest.h>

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

} // namespace

struct YearCase {
    const char* name;
    PatternPtr (*make)();
    int expectedCount;
    QList<QDate> expectedFirst;   // the first few occurrences
    QList<QDate> expectedLast;    // the last few
};

class RecurrenceYear : public ::testing::TestWithParam<YearCase> {};

TEST_P(RecurrenceYear, GivesExactlyTheExpectedOccurrences) {
    const YearCase& c = GetParam();
    const PatternPtr p = c.make();
    const QList<QDate> got = datesOf(p->occurrenceStarts(kYearFrom, kYearTo));
    ASSERT_EQ(got.size(), c.expectedCount) << c.name << " " << p->ruleText().toStdString();
    for (int i = 0; i < c.expectedFirst.size(); ++i) EXPECT_EQ(got[i], c.expectedFirst[i]) << c.name << " #" << i;
    for (int i = 0; i < c.expectedLast.size(); ++i)
        EXPECT_EQ(got[got.size() - c.expectedLast.size() + i], c.expectedLast[i]) << c.name << " last #" << i;
    for (const QDateTime& t : p->occurrenceStarts(kYearFrom, kYearTo)) EXPECT_EQ(t.time(), QTime(9, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecurrenceYear,
    ::testing::Values(
        // Every work day of 2025: 261 weekdays; 1 January is a Wednesday.
        YearCase{"every work day",
                 [] { auto p = pattern(RecurrenceDaily, d(2025, 1, 1)); p->setEveryWorkDay(true); return p; },
                 261, {d(2025, 1, 1), d(2025, 1, 2), d(2025, 1, 3), d(2025, 1, 6)}, {d(2025, 12, 30), d(2025, 12, 31)}},
        YearCase{"every 3 days", [] { return pattern(RecurrenceDaily, d(2025, 1, 1), 3); },
                 122, {d(2025, 1, 1), d(2025, 1, 4), d(2025, 1, 7)}, {d(2025, 12, 30)}},
        // Every 2 weeks on Monday and Thursday from Monday 6 January: 26 fortnights, 52 days.
        YearCase{"every 2 weeks Mon+Thu",
                 [] { return pattern(RecurrenceWeekly, d(2025, 1, 6), 2, DayMask::Monday | DayMask::Thursday); },
                 52, {d(2025, 1, 6), d(2025, 1, 9), d(2025, 1, 20), d(2025, 1, 23)}, {d(2025, 12, 22), d(2025, 12, 25)}},
        YearCase{"last Friday of each month",
                 [] { return pattern(RecurrenceMonthNth, d(2025, 1, 1), 1, DayMask::Friday, 1, WhichLast); },
                 12, {d(2025, 1, 31), d(2025, 2, 28), d(2025, 3, 28), d(2025, 4, 25), d(2025, 5, 30)},
                 {d(2025, 11, 28), d(2025, 12, 26)}},
        YearCase{"second weekday every 3 months",
                 [] { return pattern(RecurrenceMonthNth, d(2025, 1, 1), 3, DayMask::WeekDay, 1, WhichSecond); },
                 4, {d(2025, 1, 2), d(2025, 4, 2), d(2025, 7, 2), d(2025, 10, 2)}, {}},
        YearCase{"day 31 monthly falls on the last day",
                 [] { return pattern(RecurrenceMonthly, d(2025, 1, 1), 1, 0, 31); },
                 12, {d(2025, 1, 31), d(2025, 2, 28), d(2025, 3, 31), d(2025, 4, 30)}, {d(2025, 11, 30), d(2025, 12, 31)}},
        YearCase{"day 15 every 2 months from 20 January",
                 [] { return pattern(RecurrenceMonthly, d(2025, 1, 20), 2, 0, 15); },
                 5, {d(2025, 3, 15), d(2025, 5, 15), d(2025, 7, 15), d(2025, 9, 15), d(2025, 11, 15)}, {}},
        YearCase{"first Monday of March yearly",
                 [] { return pattern(RecurrenceYearNth, d(2020, 1, 1), 1, DayMask::Monday, 1, WhichFirst, 3); },
                 1, {d(2025, 3, 3)}, {}},
        YearCase{"9 July yearly", [] { return pattern(RecurrenceYearly, d(2016, 7, 9), 1, 0, 9, 1, 7); },
                 1, {d(2025, 7, 9)}, {}}),
    [](const ::testing::TestParamInfo<YearCase>& i) {
        std::string n = i.param.name;
        for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(Recurrence, TwentyNinthFebruaryYearlyIsTheLastDayOfFebruaryInCommonYears) {
    const PatternPtr p = pattern(RecurrenceYearly, d(2024, 2, 29), 1, 0, 29, 1, 2);
    const QList<QDate> got = datesOf(p->occurrenceStarts(QDateTime(d(2024, 1, 1), QTime(0, 0)),
                                                         QDateTime(d(2029, 1, 1), QTime(0, 0))));
    EXPECT_EQ(got, (QList<QDate>{d(2024, 2, 29), d(2025, 2, 28), d(2026, 2, 28), d(2027, 2, 28), d(2028, 2, 29)}));
}

TEST(Recurrence, SeriesWithAMovedAndADeletedOccurrence) {
    // Weekly on Monday at 9:00 through 2025; the 3 March occurrence moves to Tuesday 4 March
    // 15:00, the 10 March one is deleted.
    EventPtr master = CalendarEvent::create(100);
    master->setSubject(QStringLiteral("Reunión de equipo"));
    master->setStartTime(QDateTime(d(2025, 1, 6), QTime(9, 0)));
    master->setEndTime(QDateTime(d(2025, 1, 6), QTime(10, 0)));
    PatternPtr p = master->makeRecurring();
    p->setEndMethod(EndByDate);
    p->setEndDate(d(2025, 12, 31));
    master->updateRecurrence(p);

    const EventList before = expandSeries(master, kYearFrom, kYearTo);
    ASSERT_EQ(before.size(), 52);
    EventPtr moved = before[8]->cloneEvent();
    ASSERT_EQ(moved->startTime(), QDateTime(d(2025, 3, 3), QTime(9, 0)));
    moved->makeAsRException();
    moved->setStartTime(QDateTime(d(2025, 3, 4), QTime(15, 0)));
    moved->setEndTime(QDateTime(d(2025, 3, 4), QTime(16, 0)));
    p->addException(moved);
    EventPtr deleted = before[9]->cloneEvent();
    deleted->makeAsRException();
    deleted->setExceptionDeleted(true);
    p->addException(deleted);

    const EventList after = expandSeries(master, kYearFrom, kYearTo);
    ASSERT_EQ(after.size(), 51);
    EXPECT_EQ(after[7]->startTime().date(), d(2025, 2, 24));
    EXPECT_EQ(after[8]->startTime(), QDateTime(d(2025, 3, 4), QTime(15, 0)));
    EXPECT_EQ(after[8]->recurrenceState(), RecurrenceException);
    EXPECT_EQ(after[9]->startTime().date(), d(2025, 3, 17));
    EXPECT_EQ(after[9]->recurrenceState(), RecurrenceOccurrence);
    EXPECT_EQ(after[9]->masterEvent(), master);
    // The moved exception shows on its new day even when only that day is asked for.
    const EventList tuesday = expandSeries(master, QDateTime(d(2025, 3, 4), QTime(0, 0)), QDateTime(d(2025, 3, 5), QTime(0, 0)));
    ASSERT_EQ(tuesday.size(), 1);
    EXPECT_EQ(tuesday[0], moved);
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
    byDate->setEndDate(d(2025, 1, 31));   // a Friday: included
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
    PatternPtr w = pattern(RecurrenceWeekly, d(2025, 1, 1), -3, 0);   // a Wednesday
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
    EXPECT_EQ(olds.first().date(), d(2025, 1, 3));   // still in step with 1 January 1990
    PatternPtr fortnight = pattern(RecurrenceWeekly, d(2000, 1, 3), 2, DayMask::Monday);
    EXPECT_EQ(fortnight->occurrenceStarts(kYearFrom, kYearTo).first().date(), d(2025, 1, 13));
    // A pattern without a start date gives nothing.
    PatternPtr none = RecurrencePattern::create(1);
    EXPECT_TRUE(none->occurrenceStarts(kYearFrom, kYearTo).isEmpty());
}

TEST(Recurrence, OptionWordsRoundTripForEveryType) {
    struct Row { int type; int interval; bool workDay; int mask; int day; int which; int month; int w1, w2, w3, w4; };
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
