#include "platform/ado/DateText.h"
#include <cstring>
#include "base/Clock.h"
#include <QDate>
#include <QFileInfo>
#include <QtGlobal>
#include <ctime>
#include <mutex>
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

void pinLocalZone() { base::pinLocalZone(); }

namespace {
constexpr int kSinDesfase = std::numeric_limits<int>::min(); // a day whose offset changes

// The offset from UTC (seconds) that holds through the whole local day, or kSinDesfase. Worked out
// by the C library once per day and kept per thread: making a local date-time from its wall-clock
// value walks the zone's rules (mktime) for every value, while one from its instant takes a single
// conversion.
int desfaseDelDia(qint64 dia, const QDate& d) {
    struct Entrada {
        qint64 dia = std::numeric_limits<qint64>::min();
        int desfase = 0;
    };
    // Room for some eleven years of days: a list of due dates or start dates spread over years
    // (a column of a thousand different days, read row after row) finds each of its days here
    // instead of walking the zone's rules twice per value. Made on the first date read.
    constexpr size_t kDias = 4096;
    thread_local std::unique_ptr<Entrada[]> tabla;
    if (!tabla) tabla.reset(new Entrada[kDias]);
    Entrada& e = tabla[std::uint64_t(dia) & (kDias - 1)];
    if (e.dia != dia) {
        const int inicio = QDateTime(d, QTime(0, 0)).offsetFromUtc();
        const int fin = QDateTime(d, QTime(23, 59, 59, 999)).offsetFromUtc();
        e.dia = dia;
        e.desfase = inicio == fin ? inicio : kSinDesfase;
    }
    return e.desfase;
}
} // namespace

QDateTime toDateTime(const Parts& p) {
    pinLocalZone();
    const QDate d(p.year, p.month, p.day);
    const QTime t(p.hour, p.minute, p.second, p.msec);
    if (d.isValid() && t.isValid()) {
        const qint64 dia = d.toJulianDay();
        const int desfase = desfaseDelDia(dia, d);
        if (desfase != kSinDesfase) {
            constexpr qint64 kDia1970 = 2440588;
            const qint64 ms = (dia - kDia1970) * 86400000 + t.msecsSinceStartOfDay() - qint64(desfase) * 1000;
            QDateTime r = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
            // the same value the wall-clock constructor makes; anything else (a zone that moves
            // within the day) takes that constructor
            if (r.date() == d && r.time() == t) return r;
        }
    }
    return QDateTime(d, t);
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
