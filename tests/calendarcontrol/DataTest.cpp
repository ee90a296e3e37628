// Event objects and the data provider: the custom-property text, copies, the provider's recurrence
// convention, the order of the requests that store a series, and a provider that is not there.
#include "TestProvider.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/TimeZones.h"
#include "platform/calendarcontrol/CalendarModel.h"
#include <QSet>
#include <gtest/gtest.h>

using namespace calendartest;

namespace {
// Counts days from 10 March 2025, and negative values go back: at(2, 8) is 12 March 08:00 and
// at(-13, 18) is 25 February 18:00.
QDateTime at(int day, int h, int m = 0) { return QDateTime(QDate(2025, 3, 10).addDays(day), QTime(h, m)); }
} // namespace

TEST(CustomProperties, KeepOrderTypesAndAwkwardTextThroughTheirText) {
    CustomProperties a;
    a.setProperty(QStringLiteral("xtpMarkupText"), QStringLiteral("<b>\"Ñandú\" & 'cía'</b>\nsegunda línea"));
    a.setProperty(QStringLiteral("process_RecurrenceState"), 1);
    a.setProperty(QStringLiteral("Peso"), 2.5);
    a.setProperty(QStringLiteral("Desde"), QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3)));
    a.setProperty(QStringLiteral("process_RecurrenceState"), 0); // keeps its place
    CustomProperties b;
    ASSERT_TRUE(b.loadFromText(a.saveToText()));
    // Five calls to setProperty leave four names, because setting a name again replaces its value
    // in the first position instead of adding an entry at the end.
    EXPECT_EQ(b.names(), (QStringList{QStringLiteral("xtpMarkupText"), QStringLiteral("process_RecurrenceState"),
                                      QStringLiteral("Peso"), QStringLiteral("Desde")}));
    // The value mixes angle brackets, both kinds of quotes, an ampersand, a line break and
    // accented letters, so it survives only if saving escapes it and loading undoes exactly that.
    EXPECT_EQ(b.property(QStringLiteral("xtpMarkupText")).toString(),
              a.property(QStringLiteral("xtpMarkupText")).toString());
    EXPECT_EQ(b.property(QStringLiteral("process_RecurrenceState")).toInt(), 0);
    EXPECT_DOUBLE_EQ(b.property(QStringLiteral("Peso")).toDouble(), 2.5);
    EXPECT_EQ(b.property(QStringLiteral("Desde")).toDateTime(), QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3)));
    // Empty text is an empty set; a text that is not a set is refused and leaves none.
    EXPECT_TRUE(b.loadFromText(QString()));
    EXPECT_TRUE(b.isEmpty());
    EXPECT_EQ(CustomProperties().saveToText(), QString());
    EXPECT_FALSE(b.loadFromText(QStringLiteral("<CustomProperties><Property Name=")));
    EXPECT_TRUE(b.isEmpty());
    CustomIcons icons;
    // The list may hold negative numbers and a space after a comma; the space is not kept when the
    // list is written back.
    ASSERT_TRUE(icons.loadFromText(QStringLiteral("-1, 3,5")));
    EXPECT_EQ(icons.saveToText(), QStringLiteral("-1,3,5"));
    EXPECT_FALSE(icons.loadFromText(QStringLiteral("1,x")));
}

TEST(DataProvider, TakesRecurrenceFromTheProcessPropertiesAndExpandsTheSeries) {
    TestProvider p;
    PatternPtr pat = RecurrencePattern::create();
    pat->setStartDate(QDate(2025, 3, 10));
    pat->setStartTime(QTime(8, 0));
    pat->setDuration(30);
    pat->setRecurrenceType(RecurrenceDaily);
    int pid = 0, id = 0;
    bool done = false;
    // The qualified call bypasses virtual dispatch, so no override in TestProvider runs while the
    // data is being prepared. It fills pid, which the event row below needs to name its series.
    p.MemoryProvider::createPattern(pat, pid, done);
    // A row as a database provider reads it: a plain event naming its series in two properties.
    EventPtr row = CalendarEvent::create();
    row->setSubject(QStringLiteral("Apertura"));
    row->setStartTime(at(0, 8));
    // The end of a master row bounds the whole series rather than one occurrence; this value
    // leaves it open, so 12 and 13 March are still covered.
    row->setEndTime(RecurrencePattern::seriesNoEnd());
    row->setRecurrenceState(RecurrenceMaster);
    row->setRecurrencePatternId(pid);
    p.MemoryProvider::createEvent(row, id, done);

    DataProvider data;
    data.setCustomProvider(&p);
    // The provider name is matched whatever its case: this text is in lower case, while the other
    // tests write "Provider=Custom".
    data.setConnectionString(QStringLiteral("provider=custom;DSN=x"));
    ASSERT_TRUE(data.open());
    const EventList day = data.retrieveDayEvents(QDate(2025, 3, 12));
    ASSERT_EQ(day.size(), 1);
    // A read of a day hands back the master itself, with its pattern attached and pointing back to
    // the same object. Turning it into the occurrence of that day is left to CalendarModel::load,
    // as the checks on the model show.
    EXPECT_EQ(day[0]->recurrenceState(), RecurrenceMaster);
    ASSERT_TRUE(day[0]->recurrencePattern());
    EXPECT_EQ(day[0]->recurrencePattern()->masterEvent(), day[0]);
    CalendarModel model;
    model.load({QDate(2025, 3, 12), QDate(2025, 3, 13)}, {ResourceView{QString(), &data, {}}});
    ASSERT_EQ(model.events(0, QDate(2025, 3, 12)).size(), 1);
    EXPECT_EQ(model.events(0, QDate(2025, 3, 12))[0]->startTime(), at(2, 8));
    EXPECT_EQ(model.events(0, QDate(2025, 3, 13))[0]->recurrenceState(), RecurrenceOccurrence);
    // The pattern is read once per read of the days, not once per day.
    EXPECT_EQ(p.log.filter(QStringLiteral("read pattern")).size(), 1);
}

TEST(DataProvider, RemovingRecurrenceDropsThePatternAndItsExceptions) {
    TestProvider p;
    DataProvider data;
    data.setCustomProvider(&p);
    data.setConnectionString(QStringLiteral("Provider=Custom;"));
    ASSERT_TRUE(data.open());
    EventPtr m = CalendarEvent::create();
    m->setSubject(QStringLiteral("Guardia"));
    m->setStartTime(at(0, 20));
    m->setEndTime(at(0, 22));
    // The times must be set before this call, since the series takes them over: after
    // removeRecurrence the master is expected back at 20:00 to 22:00 on 10 March.
    m->makeRecurring();
    ASSERT_TRUE(data.addEvent(m));
    CalendarModel model;
    // 17 March is exactly one week after the start, and the default pattern must give one item
    // there. That item is an occurrence made by the model, not a stored row.
    model.load({QDate(2025, 3, 17)}, {ResourceView{QString(), &data, {}}});
    ASSERT_EQ(model.items(0).size(), 1);
    EventPtr occ = model.items(0)[0];
    occ->setSubject(QStringLiteral("Guardia (reemplazo)"));
    ASSERT_TRUE(data.changeEvent(occ)); // becomes an exception row
    EXPECT_EQ(p.eventCount(), 2);
    // Taken before the recurrence is removed, because the number is needed later to recognise the
    // request that deletes the pattern.
    const int pid = m->recurrencePatternId();

    EventPtr master = data.getEvent(m->id());
    ASSERT_EQ(master->recurrenceState(), RecurrenceMaster);
    master->removeRecurrence();
    EXPECT_EQ(master->startTime(), at(0, 20));
    EXPECT_EQ(master->endTime(), at(0, 22));
    // Drops the requests of the set-up, so that writes() below shows only what this one change
    // sends.
    p.log.clear();
    ASSERT_TRUE(data.changeEvent(master));
    // The event row is updated last, after the pattern is deleted. The exception row goes as well,
    // which takes the count of events from two back to one.
    EXPECT_EQ(p.writes().last(), QStringLiteral("update event %1").arg(m->id()));
    EXPECT_TRUE(p.writes().contains(QStringLiteral("delete pattern %1").arg(pid)));
    EXPECT_EQ(p.eventCount(), 1);
    EXPECT_EQ(p.patternCount(), 0);
    EXPECT_EQ(p.storedEvent(m->id())->recurrenceState(), RecurrenceNotRecurring);
}

TEST(DataProvider, AMasterThatCannotBeStoredTakesItsPatternBack) {
    struct NoEvents : TestProvider {
        // Logs the request but stores nothing and leaves the number and the done flag as the
        // caller passed them, which addEvent has to take as a failure.
        void createEvent(const EventPtr&, int&, bool&) override { log << QStringLiteral("create event"); }
    } p;
    DataProvider data;
    data.setCustomProvider(&p);
    data.setConnectionString(QStringLiteral("Provider=Custom;"));
    ASSERT_TRUE(data.open());
    EventPtr m = CalendarEvent::create();
    m->setStartTime(at(0, 9));
    m->setEndTime(at(0, 10));
    m->makeRecurring();
    EXPECT_FALSE(data.addEvent(m));
    // The pattern is stored first because the event row carries its number. When the event then
    // fails, the pattern is deleted again, so no series is left without a master.
    EXPECT_EQ(p.writes(), (QStringList{QStringLiteral("create pattern"), QStringLiteral("create event"),
                                       QStringLiteral("delete pattern 1")}));
    EXPECT_EQ(p.patternCount(), 0);
}

TEST(DataProvider, WithoutItsProviderNothingIsReadOrWritten) {
    DataProvider data;
    data.setConnectionString(QStringLiteral("Provider=Custom;DSN=empresa"));
    EXPECT_FALSE(data.open()); // the program installed no provider
    EXPECT_FALSE(data.isOpen());
    EXPECT_TRUE(data.retrieveDayEvents(QDate(2025, 3, 10)).isEmpty());
    // A new event can be made while nothing is open; only storing or deleting it fails. The same
    // object is stored further down, once a store is open, so the failed attempt must leave it
    // usable.
    EventPtr e = data.createNewEvent();
    EXPECT_FALSE(data.addEvent(e));
    EXPECT_FALSE(data.deleteEvent(e));
    // Any other connection text is served by the control's own store.
    data.setConnectionString(QStringLiteral("Provider=XML;Data Source='agenda.xml';"));
    ASSERT_TRUE(data.open());
    e->setStartTime(at(0, 9));
    e->setEndTime(at(0, 10));
    ASSERT_TRUE(data.addEvent(e));
    EXPECT_EQ(data.retrieveDayEvents(QDate(2025, 3, 10)).size(), 1);
}

TEST(TimeZones, MonthsOfTheTransitionsAndBiasesComeFromTheZoneDatabase) {
    const TimeZoneInfo ba = TimeZoneInfo::fromId("America/Argentina/Buenos_Aires", 2025);
    ASSERT_TRUE(ba.isValid());
    // The bias is the minutes to add to local time to get UTC, so its sign is opposite to the
    // usual offset: UTC-03:00 gives 180, and Madrid at UTC+01:00 gives -60.
    EXPECT_EQ(ba.bias(), 180);
    // Month 0 means that the zone has no change of that kind in the year asked for.
    EXPECT_EQ(ba.daylightDate().month, 0);
    EXPECT_EQ(ba.standardDate().month, 0);
    EXPECT_TRUE(ba.displayName().startsWith(QStringLiteral("(UTC-03:00)")));
    const TimeZoneInfo madrid = TimeZoneInfo::fromId("Europe/Madrid", 2025);
    EXPECT_EQ(madrid.bias(), -60);
    EXPECT_EQ(madrid.daylightDate().month, 3);
    EXPECT_EQ(madrid.standardDate().month, 10);
    EXPECT_EQ(madrid.daylightBias(), -60);
    const QDateTime july(QDate(2025, 7, 1), QTime(12, 0), Qt::UTC);
    // An offset has the opposite sign to the biases: in July the bias of -60 and the daylight bias
    // of -60 add up to -120, which gives 120 minutes ahead of UTC.
    EXPECT_EQ(madrid.offsetMinutes(july), 120);
    TimeZoneInfo fixed = madrid; // a copy with the biases cleared keeps standard time
    fixed.setDaylightBias(0);
    fixed.setStandardBias(0);
    EXPECT_EQ(fixed.offsetMinutes(july), 60);
    EXPECT_FALSE(fixed.isEqual(madrid));
    // Changing the copy must leave the zone it was taken from as it was.
    EXPECT_EQ(madrid.daylightBias(), -60);
    EXPECT_GT(TimeZoneInfo::allZones().size(), 100);
}

namespace {
// A provider that reads a view's days at once, as a database provider reading the range does.
class RangeProvider : public TestProvider {
public:
    // Both ends of the range are included. Returning true reports the range as answered, and the
    // test below expects no requests for single days after that.
    bool retrieveRangeEvents(const QDate& first, const QDate& last, EventList& events) override {
        log << QStringLiteral("range %1 %2").arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate));
        QSet<int> seen;
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            EventList day;
            // Calls the base class directly, so the walk over the days leaves no "day" entries in
            // the log, which the test below counts.
            MemoryProvider::retrieveDayEvents(d, day);
            for (const EventPtr& e : day)
                if (!seen.contains(e->id())) {
                    // An event that touches several days comes up once for each of them, as
                    // "Varios días" does on 12, 13 and 14 March, but a range must return it once.
                    seen.insert(e->id());
                    events << e;
                }
        }
        return true;
    }
};

// Fills both kinds of provider with the same rows, chosen around the edges of a view from 24
// February to 6 April, so that any difference in the result comes from the way of reading.
template <typename P>
void fill(P& p) {
    p.put(QStringLiteral("Antes y dentro"), at(-20, 9), at(-13, 18)); // starts before the month view
    p.put(QStringLiteral("Visita"), at(0, 10), at(0, 11));
    p.put(QStringLiteral("Varios días"), at(2, 0), at(5, 0), 0, true);
    // Ends exactly at midnight, a boundary where the two ways of reading could disagree on whether
    // 17 March has the event.
    p.put(QStringLiteral("Hasta medianoche"), at(6, 22), at(7, 0));
    p.put(QStringLiteral("Después"), at(40, 9), at(40, 10)); // after the view
    p.put(QStringLiteral("Mucho antes"), at(-60, 9), at(-60, 10)); // before the view
    PatternPtr pat = RecurrencePattern::create();
    pat->setStartDate(QDate(2025, 3, 3));
    pat->setStartTime(QTime(8, 0));
    pat->setDuration(30);
    pat->setRecurrenceType(RecurrenceDaily);
    int pid = 0, id = 0;
    bool done = false;
    p.MemoryProvider::createPattern(pat, pid, done);
    EventPtr row = CalendarEvent::create();
    row->setSubject(QStringLiteral("Serie"));
    row->setStartTime(QDateTime(QDate(2025, 3, 3), QTime(8, 0)));
    // The series has no end, so its one master row belongs to every day of the view from 3 March
    // on.
    row->setEndTime(RecurrencePattern::seriesNoEnd());
    row->setRecurrenceState(RecurrenceMaster);
    row->setRecurrencePatternId(pid);
    p.MemoryProvider::createEvent(row, id, done);
}

// Gives one line per day, such as
// "2025-03-10:Serie@2025-03-10T08:00:00,Visita@2025-03-10T10:00:00". The start time tells the
// occurrences of a series apart, and sorting keeps the order in which a provider returns its
// events out of the comparison.
QStringList dayTexts(const CalendarModel& m, const QList<QDate>& days) {
    QStringList out;
    for (const QDate& d : days) {
        QStringList subjects;
        for (const EventPtr& e : m.events(0, d)) subjects << e->subject() + u'@' + e->startTime().toString(Qt::ISODate);
        subjects.sort();
        out << d.toString(Qt::ISODate) + u':' + subjects.join(u',');
    }
    return out;
}
} // namespace

TEST(DataProvider, AViewsDaysAreReadInOneRangeRequestWithTheSameEventsPerDay) {
    TestProvider perDay;
    RangeProvider range;
    fill(perDay);
    fill(range);
    QList<QDate> days;
    for (int i = 0; i < 42; ++i) days << QDate(2025, 2, 24).addDays(i);
    CalendarModel a, b;
    DataProvider da, db;
    da.setCustomProvider(&perDay);
    db.setCustomProvider(&range);
    da.setConnectionString(QStringLiteral("Provider=Custom;DSN=x"));
    db.setConnectionString(QStringLiteral("Provider=Custom;DSN=x"));
    ASSERT_TRUE(da.open());
    ASSERT_TRUE(db.open());
    a.load(days, {ResourceView{QString(), &da, {}}});
    b.load(days, {ResourceView{QString(), &db, {}}});
    EXPECT_EQ(dayTexts(b, days), dayTexts(a, days));
    EXPECT_EQ(perDay.log.filter(QStringLiteral("day ")).size(), 42);
    EXPECT_EQ(range.log.filter(QStringLiteral("day ")).size(), 0);
    EXPECT_EQ(range.log.filter(QStringLiteral("range ")), QStringList{QStringLiteral("range 2025-02-24 2025-04-06")});
    EXPECT_EQ(range.log.filter(QStringLiteral("read pattern")).size(), 1);
    // A day the range covered is answered from it; one outside is asked for alone.
    EXPECT_EQ(db.retrieveDayEvents(QDate(2025, 3, 10)).size(), da.retrieveDayEvents(QDate(2025, 3, 10)).size());
    db.retrieveDayEvents(QDate(2025, 4, 20));
    // This is the whole list of single-day requests, so it also proves that the read of 10 March
    // above reached no provider; 20 April lies past the last day of the range.
    EXPECT_EQ(range.log.filter(QStringLiteral("day ")), QStringList{QStringLiteral("day 2025-04-20")});
}

// Two events are the same item of the calendar exactly when their keys are equal: ordinary events and
// masters by number, occurrences and exceptions by series and original start (to the second, its
// zone written as the key writes it).
TEST(CalendarEvent, SameItemExactlyWhenTheKeysAreEqual) {
    DataProvider dp;
    const QDateTime t(QDate(2026, 12, 17), QTime(8, 0, 0));
    struct Caso {
        int id, estado, patron;
        QDateTime origen;
    };
    // The cases sit close to each other on purpose: number 5 as an ordinary event and as a master,
    // an original start 400 ms or one second later, none at all, and the same instant written in
    // UTC or with an offset.
    const Caso casos[] = {
        {5, RecurrenceNotRecurring, 0, {}},          {5, RecurrenceNotRecurring, 0, {}},
        {6, RecurrenceNotRecurring, 0, {}},          {5, RecurrenceMaster, 7, {}},
        {0, RecurrenceOccurrence, 7, t},              {9, RecurrenceException, 7, t},
        {0, RecurrenceOccurrence, 7, t.addMSecs(400)}, {0, RecurrenceOccurrence, 7, t.addSecs(1)},
        {0, RecurrenceOccurrence, 8, t},              {0, RecurrenceOccurrence, 7, {}},
        {0, RecurrenceException, 7, {}},              {0, RecurrenceOccurrence, 7, t.toUTC()},
        {0, RecurrenceOccurrence, 7, t.toOffsetFromUtc(-3 * 3600)},
    };
    EventList ev;
    for (const Caso& c : casos) {
        EventPtr e = dp.createNewEvent(c.id);
        e->setRecurrenceState(c.estado);
        e->setRecurrencePatternId(c.patron);
        e->setExceptionStartOrig(c.origen);
        ev << e;
    }
    // Each pair is tried in both orders, and each event against itself. The test does not say
    // which pairs are equal, only that isSameItem and the keys agree, so a change to one needs the
    // same change in the other.
    for (int i = 0; i < ev.size(); ++i)
        for (int j = 0; j < ev.size(); ++j)
            EXPECT_EQ(ev[i]->isSameItem(*ev[j]), ev[i]->itemKey() == ev[j]->itemKey())
                << i << " " << j << " " << ev[i]->itemKey().toStdString() << " " << ev[j]->itemKey().toStdString();
}

// Whether an item is long follows every change of its times and all-day flag, in the event and in
// its copies.
TEST(CalendarEvent, LongItemFollowsItsTimes) {
    DataProvider dp;
    EventPtr e = dp.createNewEvent();
    const QDateTime t(QDate(2026, 12, 17), QTime(8, 0));
    e->setStartTime(t);
    e->setEndTime(t.addSecs(3600));
    EXPECT_FALSE(CalendarModel::isLongItem(*e));
    // Exactly 24 hours already counts as long.
    e->setEndTime(t.addDays(1));
    EXPECT_TRUE(CalendarModel::isLongItem(*e));
    // Cloned while the event is long, so the copy must stay long when the original is shortened to
    // one minute.
    EventPtr copia = e->cloneEvent();
    e->setEndTime(t.addSecs(60));
    EXPECT_FALSE(CalendarModel::isLongItem(*e));
    EXPECT_TRUE(CalendarModel::isLongItem(*copia));
    e->setAllDayEvent(true);
    EXPECT_TRUE(CalendarModel::isLongItem(*e));
    e->setAllDayEvent(false);
    // Moving the start leaves the end where it was, one minute after t, so the event now spans two
    // days and is long without the all-day flag.
    e->setStartTime(t.addDays(-2));
    EXPECT_TRUE(CalendarModel::isLongItem(*e));
}
