// Date values of a recordset are the program's local date-times, the very value (bit for bit) of a
// QDateTime made from the stored date and time, also around daylight-saving changes (Argentina's
// past ones, Madrid's current ones and zones that change at midnight, by half an hour or skip a
// day), for Nulls, for texts that are not dates and after edits; and they are made without the C
// library's zone walk for every value.
#include "AdoFixture.h"
#include "base/Variant.h"
#include "support/ZoneScope.h"
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <optional>

using namespace adotest;

namespace {
std::atomic<long> g_mktime{0};
std::atomic<long> g_localtime{0};
// The C library's walks of the zone's rules so far, both ways.
long zoneWalks() { return g_mktime.load() + g_localtime.load(); }
}

// Count the C library's walks of the zone's rules, from a wall-clock time and from an instant (Qt's
// local date-times call one or the other for every value it makes); the real ones do the work.
extern "C" time_t mktime(struct tm* t) {
    using Real = time_t (*)(struct tm*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "mktime"));
    ++g_mktime;
    return real(t);
}
extern "C" struct tm* localtime_r(const time_t* t, struct tm* out) {
    using Real = struct tm* (*)(const time_t*, struct tm*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "localtime_r"));
    ++g_localtime;
    return real(t, out);
}

namespace {

using testsupport::ZoneScope;

// The very same value: the bytes a QDateTime is held in, not only what it compares equal to.
bool sameBits(const QDateTime& a, const QDateTime& b) {
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(QDateTime)) == 0;
}

struct ZoneCase {
    const char* zone;
    std::vector<const char*> values; // stored ISO texts; nullptr is a Null
    // one value whose instant is known, to show the zone really is in effect
    const char* known;
    qint64 knownUtcSecs;
    // wall-clock times of the hour that happens twice when the clocks go back: the C library
    // picks either instant, by what it converted last, so only the wall-clock is fixed there
    std::vector<const char*> repeated;
};

class DateValuesTest : public AdoFixture, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(DateValuesTest, EveryValueIsTheLocalDateTimeOfItsText) {
    const ZoneCase& c = GetParam();
    ZoneScope zone(c.zone);
    cn->Execute(QStringLiteral("CREATE TABLE FECHAS (ID INT, F DATETIME)"));
    int id = 0;
    for (const char* v : c.values)
        cn->Execute(QStringLiteral("INSERT INTO FECHAS (ID, F) VALUES (?, ?)"),
                    {++id, v ? QVariant(QString::fromLatin1(v)) : base::Null()});
    // a text that is no date comes back as the text
    cn->Execute(QStringLiteral("INSERT INTO FECHAS (ID, F) VALUES (?, ?)"), {++id, QStringLiteral("sin fecha")});

    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT ID, F, MAX(F) OVER (PARTITION BY ID) AS G FROM FECHAS WHERE ID < ? ORDER BY ID"), {id},
            cn);
    for (const char* v : c.values) {
        ASSERT_FALSE(rs.Eof());
        const QVariant f = rs(QStringLiteral("F"));
        const QVariant g = rs(QStringLiteral("G")); // an expression column: typed from its values
        if (!v) {
            EXPECT_TRUE(base::IsNull(f));
            EXPECT_TRUE(base::IsNull(g));
        } else {
            const QDateTime stored = QDateTime::fromString(QString::fromLatin1(v), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QDateTime expected(stored.date(), stored.time()); // the local date-time, as made until now
            const bool twice =
                std::any_of(c.repeated.begin(), c.repeated.end(), [&](const char* r) { return std::strcmp(r, v) == 0; });
            for (const QVariant& got : {f, g}) {
                ASSERT_EQ(got.typeId(), QMetaType::QDateTime) << v;
                const QDateTime d = got.toDateTime();
                if (twice) {
                    EXPECT_EQ(d.date(), expected.date()) << v;
                    EXPECT_EQ(d.time(), expected.time()) << v;
                    EXPECT_EQ(std::abs(d.toMSecsSinceEpoch() - expected.toMSecsSinceEpoch()) % 3600000, 0) << v;
                    continue;
                }
                EXPECT_TRUE(sameBits(d, expected)) << v;
                EXPECT_EQ(d, expected) << v;
                EXPECT_EQ(d.timeSpec(), Qt::LocalTime) << v;
                EXPECT_EQ(d.date(), expected.date()) << v;
                EXPECT_EQ(d.time(), expected.time()) << v;
                EXPECT_EQ(d.offsetFromUtc(), expected.offsetFromUtc()) << v;
                EXPECT_EQ(d.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch()) << v;
                EXPECT_EQ(d.toString(Qt::ISODate), expected.toString(Qt::ISODate)) << v;
            }
            if (std::strcmp(v, c.known) == 0) EXPECT_EQ(f.toDateTime().toSecsSinceEpoch(), c.knownUtcSecs) << v;
        }
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.Eof());
    ado::Recordset text;
    text.Open(QStringLiteral("SELECT F FROM FECHAS WHERE ID = ?"), {id}, cn);
    EXPECT_EQ(text(QStringLiteral("F")), QVariant(QStringLiteral("sin fecha")));

    // the values stay the same once the rows are edited (they are turned into values then)
    ado::Recordset ed;
    ed.Open(QStringLiteral("SELECT ID, F FROM FECHAS ORDER BY ID"), cn, ado::adOpenKeyset, ado::adLockOptimistic);
    ed.Fields()(QStringLiteral("ID")).setValue(100);
    ed.Update();
    const QDateTime first =
        QDateTime::fromString(QString::fromLatin1(c.values.front()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(ed(QStringLiteral("F")).toDateTime(), QDateTime(first.date(), first.time()));
}

INSTANTIATE_TEST_SUITE_P(
    Zones, DateValuesTest,
    ::testing::Values(
        // Argentina: summer time 2007-12-30 00:00 -> 01:00, back 2008-03-16 00:00 -> 23:00 the day
        // before; 2008-10-19 00:00 -> 01:00, back 2009-03-15 00:00; none since.
        ZoneCase{"America/Argentina/Buenos_Aires",
             {"2007-12-29 23:30:00", "2007-12-30 00:30:00", "2007-12-30 01:30:00", nullptr, "2008-03-15 23:30:00",
              "2008-03-16 00:00:00", "2008-10-19 00:00:00", "2008-10-19 00:59:59", "2009-03-14 23:59:59",
              "2009-03-15 00:00:00", "2024-06-01 12:00:00", "1969-12-31 21:00:00", "1900-01-01 00:00:00", nullptr},
             "2024-06-01 12:00:00",
             1717254000,
             {"2008-03-15 23:30:00", "2009-03-14 23:59:59"}},
        // Madrid: 2024-03-31 02:00 -> 03:00 (02:30 does not exist), 2024-10-27 03:00 -> 02:00
        // (02:30 happens twice).
        ZoneCase{"Europe/Madrid",
             {"2024-03-31 01:59:59", "2024-03-31 02:00:00", "2024-03-31 02:30:00", "2024-03-31 03:00:00", nullptr,
              "2024-10-27 01:30:00", "2024-10-27 02:00:00", "2024-10-27 02:30:00", "2024-10-27 03:00:00",
              "2024-07-15 09:15:00", "2025-03-30 02:30:00"},
             "2024-07-15 09:15:00",
             1721027700,
             {"2024-10-27 02:00:00", "2024-10-27 02:30:00"}}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) {
        return info.index == 0 ? std::string("BuenosAires") : std::string("Madrid");
    });

// Lists repeat dates: the same stored value read many times gives equal values, and many
// different values do not get mixed up by the values kept for reuse.
class DateReuseTest : public AdoFixture {};

TEST_F(DateReuseTest, ManyDatesReadBackInOrder) {
    cn->Execute(QStringLiteral("CREATE TABLE MUCHAS (ID INT, F DATETIME)"));
    cn->BeginTrans();
    const QDateTime base(QDate(2023, 1, 1), QTime(0, 0));
    for (int i = 0; i < 5000; ++i)
        cn->Execute(QStringLiteral("INSERT INTO MUCHAS VALUES (?, ?)"), {i, base.addSecs(qint64(i % 1500) * 3607)});
    cn->CommitTrans();
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT ID, F FROM MUCHAS ORDER BY ID"), cn);
    for (int i = 0; i < 5000; ++i, rs.MoveNext())
        ASSERT_EQ(rs.value(1).toDateTime(), base.addSecs(qint64(i % 1500) * 3607)) << i;
}

// Dates are made from their day, worked out once per day, not by walking the zone's rules for every
// value: a list of thousands of different times over a few days costs a few walks.
TEST_F(DateReuseTest, ManyTimesOfAFewDaysWalkTheZoneRulesOncePerDay) {
    ZoneScope zone("Europe/Madrid");
    cn->Execute(QStringLiteral("CREATE TABLE HORAS (ID INT, F DATETIME)"));
    cn->BeginTrans();
    const QDateTime base(QDate(2024, 5, 6), QTime(0, 0));
    for (int i = 0; i < 3000; ++i)
        cn->Execute(QStringLiteral("INSERT INTO HORAS VALUES (?, ?)"), {i, base.addSecs(qint64(i) * 83)});
    cn->CommitTrans();
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT ID, F FROM HORAS ORDER BY ID"), cn);
    std::vector<QDateTime> leidas;
    const long antes = zoneWalks();
    for (; !rs.Eof(); rs.MoveNext()) leidas.push_back(rs.value(1).toDateTime());
    const long caminatas = zoneWalks() - antes;
    ASSERT_EQ(leidas.size(), 3000u);
    EXPECT_LT(caminatas, 30) << "every value walked the zone's rules";
    for (int i = 0; i < 3000; ++i) {
        const QDateTime esperada = base.addSecs(qint64(i) * 83);
        ASSERT_EQ(leidas[size_t(i)].date(), esperada.date()) << i;
        ASSERT_EQ(leidas[size_t(i)].time(), esperada.time()) << i;
        ASSERT_EQ(leidas[size_t(i)].timeSpec(), Qt::LocalTime) << i;
        ASSERT_EQ(leidas[size_t(i)], esperada) << i;
        ASSERT_TRUE(sameBits(leidas[size_t(i)], esperada)) << i;
    }
}

// A list whose rows each bring a new time (a task's start) beside a column of a thousand
// different days (a due date): the days are kept between one row and the next, so the zone's
// rules are walked a few times per day, not for every value read.
TEST_F(DateReuseTest, AThousandDaysBesideNewTimesOnEveryRowWalkTheZoneRulesOncePerDay) {
    ZoneScope zone("Europe/Madrid");
    cn->Execute(QStringLiteral("CREATE TABLE VENCE (ID INT, F DATETIME, V DATETIME)"));
    cn->BeginTrans();
    const QDateTime base(QDate(2024, 5, 6), QTime(8, 0));
    auto fecha = [&](int i) { return base.addSecs(qint64(i) * 600); };
    auto vence = [&](int i) { return base.addDays(i % 1000); };
    for (int i = 0; i < 3000; ++i) cn->Execute(QStringLiteral("INSERT INTO VENCE VALUES (?, ?, ?)"), {i, fecha(i), vence(i)});
    cn->CommitTrans();
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT ID, F, V FROM VENCE ORDER BY ID"), cn);
    std::vector<QDateTime> f, v;
    const long antes = zoneWalks();
    for (; !rs.Eof(); rs.MoveNext()) {
        f.push_back(rs.value(1).toDateTime());
        v.push_back(rs.value(2).toDateTime());
    }
    const long caminatas = zoneWalks() - antes;
    ASSERT_EQ(f.size(), 3000u);
    // about 1,021 days, a day's offset costing four walks (its first and last moment), and the
    // few days the clocks change on
    EXPECT_LT(caminatas, 4400) << "values walked the zone's rules, or the days were not kept from one row to the next";
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(f[size_t(i)], fecha(i)) << i;
        ASSERT_EQ(v[size_t(i)], vence(i)) << i;
        ASSERT_EQ(v[size_t(i)].time(), QTime(8, 0)) << i;
        ASSERT_EQ(v[size_t(i)].timeSpec(), Qt::LocalTime) << i;
    }
}

} // namespace

namespace {

// A day and the zone it is read in.
struct SweptDay {
    const char* zone;
    QDate day;
};

// Wall-clock times through the whole day, at an odd step so that hours, half hours, seconds and
// milliseconds all vary, and the day's first and last millisecond.
std::vector<QTime> timesOfADay() {
    std::vector<QTime> t{QTime(0, 0), QTime(23, 59, 59, 999)};
    for (int ms = 0; ms < 86400000; ms += 1033457) t.push_back(QTime::fromMSecsSinceStartOfDay(ms));
    for (int h = 0; h < 24; ++h)
        for (int m : {0, 15, 30, 45}) t.push_back(QTime(h, m));
    return t;
}

} // namespace

// Every value made from its day is the very value Qt makes from the wall-clock time: on the days the
// clocks go forward or back (at 2 or 3 in the morning, at midnight, by half an hour, a whole day
// skipped, to a new standard time), the days around them, far past and far future days, in zone
// after zone (a day worked out under one zone is not taken for another zone's).
TEST(LocalDates, EveryValueIsTheOneQtMakesFromItsWallClockTime) {
    const std::vector<SweptDay> days = [] {
        std::vector<SweptDay> d;
        auto add = [&](const char* zone, std::initializer_list<QDate> list) {
            for (const QDate& x : list)
                for (int k : {-1, 0, 1}) d.push_back({zone, x.addDays(k)});
            // the same days in every zone, the first and last days of the program's range among them
            for (const QDate& x : {QDate(2024, 3, 31), QDate(2024, 10, 27), QDate(1, 1, 1), QDate(9999, 12, 31),
                                   QDate(1900, 1, 1), QDate(1970, 1, 1), QDate(2100, 3, 28), QDate(2100, 10, 31)})
                d.push_back({zone, x});
        };
        add("America/Argentina/Buenos_Aires",
            {QDate(2007, 12, 30), QDate(2008, 3, 16), QDate(2008, 10, 19), QDate(2009, 3, 15), QDate(1969, 12, 31)});
        add("Europe/Madrid", {QDate(2024, 3, 31), QDate(2024, 10, 27), QDate(2025, 3, 30)});
        add("America/Sao_Paulo", {QDate(2018, 11, 4), QDate(2019, 2, 17)});   // at midnight
        add("Australia/Lord_Howe", {QDate(2024, 4, 7), QDate(2024, 10, 6)});  // by half an hour
        add("Pacific/Apia", {QDate(2011, 12, 30)});                           // the day skipped
        add("Europe/Moscow", {QDate(2011, 3, 27), QDate(2014, 10, 26)});     // new standard offsets
        add("UTC", {QDate(2024, 3, 31)});
        add("America/Argentina/Buenos_Aires", {QDate(2024, 6, 1)}); // back to a zone read before
        return d;
    }();
    const std::vector<QTime> times = timesOfADay();
    const char* current = nullptr;
    std::optional<ZoneScope> zone;
    std::optional<ado::datetext::LocalDates> dates; // one read per zone
    for (const SweptDay& sd : days) {
        if (!current || std::strcmp(current, sd.zone) != 0) {
            dates.reset();
            zone.reset();
            zone.emplace(sd.zone);
            dates.emplace();
            current = sd.zone;
        }
        for (const QTime& t : times) {
            ado::datetext::Parts p{sd.day.year(), sd.day.month(), sd.day.day(), t.hour(), t.minute(), t.second(), t.msec(),
                                   true};
            const QDateTime got = dates->of(p);
            const QDateTime qt(sd.day, t);
            ASSERT_TRUE(sameBits(got, qt)) << sd.zone << ' ' << qPrintable(sd.day.toString(Qt::ISODate)) << ' '
                                           << qPrintable(t.toString(QStringLiteral("HH:mm:ss.zzz"))) << " made "
                                           << qPrintable(got.toString(Qt::ISODateWithMs)) << " for "
                                           << qPrintable(qt.toString(Qt::ISODateWithMs));
        }
    }
    // the zones really were in effect
    ZoneScope madrid("Europe/Madrid");
    EXPECT_EQ(ado::datetext::LocalDates().of({2024, 7, 15, 9, 15, 0, 0, true}).offsetFromUtc(), 7200);
}
