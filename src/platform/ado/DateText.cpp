#include "platform/ado/DateText.h"
#include <cstring>
#include "base/Clock.h"
#include <QDate>
#include <QFileInfo>
#include <QtGlobal>
#include <atomic>
#include <cstring>
#include <QTime>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace ado::datetext {

namespace {

template <typename Ch>
inline int digit(Ch c) {
    return (c >= Ch('0') && c <= Ch('9')) ? int(c - Ch('0')) : -1;
}

// Reads exactly n digits at s[i]; -1 when any is not a digit.
template <typename Ch>
int fixedDigits(const Ch* s, int len, int i, int n) {
    if (i + n > len) return -1;
    int v = 0;
    for (int k = 0; k < n; ++k) {
        const int d = digit(s[i + k]);
        if (d < 0) return -1;
        v = v * 10 + d;
    }
    return v;
}

// Reads 1..maxN digits; answers the count read (0 when none).
template <typename Ch>
int someDigits(const Ch* s, int len, int i, int maxN, int& value) {
    int n = 0;
    value = 0;
    while (i + n < len && n < maxN) {
        const int d = digit(s[i + n]);
        if (d < 0) break;
        value = value * 10 + d;
        ++n;
    }
    return n;
}

int daysInMonth(int y, int m) {
    static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2) return ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 29 : 28;
    return dm[m - 1];
}

// The time part " HH:mm[:ss[.fff...]]" (also with 'T' as separator when allowT) from position i to
// the end. Answers false when the shape is wrong.
template <typename Ch>
bool parseTimeTail(const Ch* s, int len, int i, Parts& p, bool allowT, bool oneDigitHour) {
    if (i == len) return true;
    if (!(s[i] == Ch(' ') || (allowT && s[i] == Ch('T')))) return false;
    ++i;
    int h = 0;
    const int nh = someDigits(s, len, i, 2, h);
    if (nh == 0 || (nh == 1 && !oneDigitHour)) return false;
    i += nh;
    if (i >= len || s[i] != Ch(':')) return false;
    ++i;
    const int mi = fixedDigits(s, len, i, 2);
    if (mi < 0) return false;
    i += 2;
    int sec = 0, ms = 0;
    if (i < len) {
        if (s[i] != Ch(':')) return false;
        ++i;
        sec = fixedDigits(s, len, i, 2);
        if (sec < 0) return false;
        i += 2;
        if (i < len) {
            if (s[i] != Ch('.')) return false;
            ++i;
            int frac = 0, n = 0;
            while (i < len && digit(s[i]) >= 0) {
                if (n < 3) frac = frac * 10 + digit(s[i]);
                ++n;
                ++i;
            }
            if (n == 0 || i != len) return false;
            for (int k = n; k < 3; ++k) frac *= 10;
            ms = frac;
        }
    }
    p.hour = h;
    p.minute = mi;
    p.second = sec;
    p.msec = ms;
    p.hasTime = true;
    return true;
}

template <typename Ch>
bool parseIsoT(const Ch* s, int len, Parts& p) {
    p = Parts();
    if (len < 10) return false;
    const int y = fixedDigits(s, len, 0, 4);
    if (y < 0 || s[4] != Ch('-')) return false;
    const int m = fixedDigits(s, len, 5, 2);
    if (m < 0 || s[7] != Ch('-')) return false;
    const int d = fixedDigits(s, len, 8, 2);
    if (d < 0) return false;
    p.year = y;
    p.month = m;
    p.day = d;
    if (!parseTimeTail(s, len, 10, p, true, false)) return false;
    return validParts(p);
}

} // namespace

bool validParts(const Parts& p) {
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12) return false;
    if (p.day < 1 || p.day > daysInMonth(p.year, p.month)) return false;
    if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59) return false;
    return p.msec >= 0 && p.msec <= 999;
}

bool parseIso(const char* s, int len, Parts& out) { return parseIsoT(s, len, out); }
bool parseIso(QStringView s, Parts& out) { return parseIsoT(s.utf16(), int(s.size()), out); }

DayFirst parseDayFirst(QStringView sv, Parts& p) {
    p = Parts();
    const char16_t* s = sv.utf16();
    const int len = int(sv.size());
    int i = 0, d = 0, m = 0, y = 0;
    int n = someDigits(s, len, i, 2, d);
    if (n == 0) return DayFirst::NotADate;
    i += n;
    if (i >= len || s[i] != u'/') return DayFirst::NotADate;
    ++i;
    n = someDigits(s, len, i, 2, m);
    if (n == 0) return DayFirst::NotADate;
    i += n;
    if (i >= len || s[i] != u'/') return DayFirst::NotADate;
    ++i;
    n = someDigits(s, len, i, 4, y);
    if (n != 2 && n != 4) return DayFirst::NotADate;
    i += n;
    if (n == 2) y += (y < 50) ? 2000 : 1900;
    p.year = y;
    p.month = m;
    p.day = d;
    if (!parseTimeTail(s, len, i, p, false, true)) return DayFirst::NotADate;
    return validParts(p) ? DayFirst::Valid : DayFirst::OutOfRange;
}

DayFirst parseCompact(QStringView sv, Parts& p, bool requireTime) {
    p = Parts();
    const char16_t* s = sv.utf16();
    const int len = int(sv.size());
    if (len < 8 || (len > 8 && s[8] != u' ')) return DayFirst::NotADate;
    const int y = fixedDigits(s, len, 0, 4), m = fixedDigits(s, len, 4, 2), d = fixedDigits(s, len, 6, 2);
    if (y < 0 || m < 0 || d < 0) return DayFirst::NotADate;
    if (requireTime && len == 8) return DayFirst::NotADate;
    p.year = y;
    p.month = m;
    p.day = d;
    if (!parseTimeTail(s, len, 8, p, false, true)) return DayFirst::NotADate;
    return validParts(p) ? DayFirst::Valid : DayFirst::OutOfRange;
}

DayFirst parseServerDate(QStringView s, Parts& p) {
    p = Parts();
    QStringView t = s.trimmed();
    if (t.size() < 6 || t.size() > 64 || !t.at(0).isDigit()) return DayFirst::NotADate;
    // more than one blank between the date and the hour: one
    char16_t room[64];
    if (const qsizetype blank = t.indexOf(u' '); blank > 0 && blank + 1 < t.size() && t.at(blank + 1) == u' ') {
        qsizetype n = 0;
        for (qsizetype k = 0; k < t.size(); ++k)
            if (!(k > blank && t.at(k) == u' ' && t.at(k - 1) == u' ')) room[n++] = t.at(k).unicode();
        t = QStringView(room, n);
    }
    if (t.size() > 30) return DayFirst::NotADate;
    if (t.contains(u'/')) return parseDayFirst(t, p);
    if (t.size() == 8 || (t.size() > 8 && t.at(8) == u' ')) return parseCompact(t, p, false);
    if (t.size() > 10 && t.at(10) == u'T' && parseIso(t, p)) return DayFirst::Valid;
    return DayFirst::NotADate;
}

void pinLocalZone() { base::pinLocalZone(); }

namespace {

constexpr qint64 kJulianDay1970 = 2440588;
constexpr qint64 kMsecsPerDay = 86400000;

// The day number of a date of the proleptic Gregorian calendar (QDate::toJulianDay's), years 1 to
// 9999, without making a QDate.
inline qint64 julianDay(int y, int m, int d) {
    const int a = (14 - m) / 12;
    const qint64 yy = qint64(y) + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// A local QDateTime of this Qt is held in place in one word: a status byte (its lowest bit marks
// that form) and, above it, the wall-clock milliseconds since 1970 as if they were UTC. Nothing
// else: the offset is worked out again whenever it is asked for. So a value whose wall-clock time
// lies on a day without a change of the clocks is the word of any other value of that day with
// the milliseconds replaced. That is checked for every day against two values Qt makes itself
// (the day's first and last millisecond) before it is relied on; a Qt that holds its values in
// another way fails the check and every value is made by Qt.
static_assert(sizeof(QDateTime) == sizeof(quintptr), "a QDateTime is one word");
inline quintptr wordOf(const QDateTime& v) {
    quintptr w;
    std::memcpy(&w, static_cast<const void*>(&v), sizeof w);
    return w;
}
inline quintptr wordFor(qint64 wallMsecs, quint8 status) { return (quintptr(wallMsecs) << 8) | status; }
inline QDateTime fromWord(quintptr w) {
    QDateTime r; // held in place, owns nothing: overwriting it leaks nothing
    std::memcpy(static_cast<void*>(&r), &w, sizeof w);
    return r;
}

struct Day {
    enum How : quint8 {
        Walk,    // the clocks change that day (or Qt does not make its values): Qt makes each value
        Offset,  // one offset all day: each value made from its instant, checked against its parts
        InPlace, // one offset all day, and Qt's values of that day checked to be held as above
    };
    qint64 julian = std::numeric_limits<qint64>::min();
    int offset = 0;    // seconds east of UTC, for Offset
    quint8 status = 0; // the status byte of the day's values, for InPlace
    How how = Walk;
};

// The days worked out by this thread under one zone. Room for some eleven years of days: a list of
// due dates or start dates spread over years finds each of its days here from one read to the
// next. Made on the first date made.
struct ThreadDays {
    static constexpr size_t kDays = 4096;
    std::unique_ptr<Day[]> days;
    std::uint64_t checkedRead = 0; // the last read that looked at the zone
    bool zoneSet = false;
    QByteArray zone;

    // Starts again when TZ is not what the days were worked out under.
    void checkZone() {
        pinLocalZone();
        const bool set = qEnvironmentVariableIsSet("TZ");
        const QByteArray tz = set ? qgetenv("TZ") : QByteArray();
        if (days && set == zoneSet && tz == zone) return;
        zoneSet = set;
        zone = tz;
        days.reset(new Day[kDays]);
    }

    const Day& day(qint64 julian, const Parts& p) {
        Day& e = days[size_t(std::uint64_t(julian) & (kDays - 1))];
        if (e.julian != julian) workOut(e, julian, p);
        return e;
    }

    static void workOut(Day& e, qint64 julian, const Parts& p) {
        e = Day();
        e.julian = julian;
        const QDate d(p.year, p.month, p.day);
        const QDateTime first(d, QTime(0, 0)), last(d, QTime(23, 59, 59, 999));
        if (!first.isValid() || !last.isValid()) return;
        // A day whose two ends have one offset is taken for a day without a change: no zone of the
        // system's zone database changes its clocks twice within one day and back.
        const int offset = first.offsetFromUtc();
        if (offset != last.offsetFromUtc()) return;
        e.offset = offset;
        e.how = Day::Offset;
        const quintptr w = wordOf(first);
        const quint8 status = quint8(w & 0xFF);
        const qint64 start = (julian - kJulianDay1970) * kMsecsPerDay;
        if ((w & 1) && w == wordFor(start, status) && wordOf(last) == wordFor(start + kMsecsPerDay - 1, status)) {
            e.status = status;
            e.how = Day::InPlace;
        }
    }
};

thread_local ThreadDays t_days;
std::atomic<std::uint64_t> g_reads{0};

QDateTime make(ThreadDays& t, const Parts& p) {
    if (!validParts(p)) return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
    const qint64 julian = julianDay(p.year, p.month, p.day);
    const Day& e = t.day(julian, p);
    const qint64 wall = (julian - kJulianDay1970) * kMsecsPerDay +
                        ((qint64(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 + p.msec;
    switch (e.how) {
    case Day::InPlace: return fromWord(wordFor(wall, e.status));
    case Day::Offset: {
        // the same value the wall-clock constructor makes; anything else takes that constructor
        QDateTime r = QDateTime::fromMSecsSinceEpoch(wall - qint64(e.offset) * 1000, Qt::LocalTime);
        const QDate d(p.year, p.month, p.day);
        const QTime tm(p.hour, p.minute, p.second, p.msec);
        if (r.date() == d && r.time() == tm) return r;
        return QDateTime(d, tm);
    }
    case Day::Walk: break;
    }
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}

} // namespace

QDateTime toDateTime(const Parts& p) {
    ThreadDays& t = t_days;
    t.checkZone();
    t.checkedRead = 0;
    return make(t, p);
}

LocalDates::LocalDates() noexcept : m_read(++g_reads) {}
LocalDates::LocalDates(const LocalDates&) noexcept : m_read(++g_reads) {}
LocalDates& LocalDates::operator=(const LocalDates&) noexcept {
    restart();
    return *this;
}
void LocalDates::restart() noexcept { m_read = ++g_reads; }

QDateTime LocalDates::of(const Parts& p) const {
    ThreadDays& t = t_days;
    if (t.checkedRead != m_read) {
        t.checkZone();
        t.checkedRead = m_read;
    }
    return make(t, p);
}

Parts fromDateTime(const QDateTime& dt) {
    Parts p;
    const QDate d = dt.date();
    const QTime t = dt.time();
    p.year = d.year();
    p.month = d.month();
    p.day = d.day();
    p.hour = t.hour();
    p.minute = t.minute();
    p.second = t.second();
    p.msec = t.msec();
    p.hasTime = true;
    return p;
}

QByteArray isoUtf8(const Parts& p, bool forceMsec) {
    char buf[32];
    const bool ms = forceMsec || p.msec != 0;
    int n;
    if (ms)
        n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour, p.minute,
                          p.second, p.msec);
    else
        n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                          p.second);
    return QByteArray(buf, n);
}

int isoChars(const Parts& p, char* out, bool forceMsec) {
    const bool ms = forceMsec || p.msec != 0;
    auto in = [](int v, int hi) { return v >= 0 && v <= hi; };
    if (!in(p.year, 9999) || !in(p.month, 99) || !in(p.day, 99) || !in(p.hour, 99) || !in(p.minute, 99) ||
        !in(p.second, 99) || !in(p.msec, 999)) {
        const QByteArray u = isoUtf8(p, forceMsec); // what the fixed widths cannot hold
        std::memcpy(out, u.constData(), size_t(u.size()));
        return int(u.size());
    }
    auto two = [](char* at, int v) {
        at[0] = char('0' + v / 10);
        at[1] = char('0' + v % 10);
    };
    two(out, p.year / 100);
    two(out + 2, p.year % 100);
    out[4] = '-';
    two(out + 5, p.month);
    out[7] = '-';
    two(out + 8, p.day);
    out[10] = ' ';
    two(out + 11, p.hour);
    out[13] = ':';
    two(out + 14, p.minute);
    out[16] = ':';
    two(out + 17, p.second);
    if (!ms) return 19;
    out[19] = '.';
    out[20] = char('0' + p.msec / 100);
    two(out + 21, p.msec % 100);
    return 23;
}

QString isoText(const Parts& p, bool forceMsec) { return QString::fromLatin1(isoUtf8(p, forceMsec)); }
QString isoText(const QDateTime& d, bool forceMsec) { return isoText(fromDateTime(d), forceMsec); }

qint64 daysFrom1900(int year, int month, int day) {
    return QDate(year, month, day).toJulianDay() - QDate(1900, 1, 1).toJulianDay();
}

Parts fromDays1900(double days) {
    const double whole = std::floor(days);
    const QDate d = QDate(1900, 1, 1).addDays(qint64(whole));
    qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    if (ms >= 86400000) ms = 86399999;
    Parts p;
    p.year = d.year();
    p.month = d.month();
    p.day = d.day();
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.msec = int(ms % 1000);
    p.hasTime = true;
    return p;
}

} // namespace ado::datetext
