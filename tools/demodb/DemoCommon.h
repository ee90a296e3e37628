#pragma once
// What every area of the demo generator shares: the seeded random source, the fixed forms of codes
// and dates the company database keeps, and a small row reader for what an area reads back from
// the rows written before it.
#include "schema/SqliteUtil.h"
#include "platform/ado/DateText.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <sqlite3.h>

namespace demodb {

using schema::sqlite::rows;
using schema::sqlite::BatchInsert;
using schema::sqlite::Statement;

// mt19937 is fully specified, so the same seed gives the same data on every machine.
class Rng {
public:
    explicit Rng(quint32 seed) : m_gen(seed) {}
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(m_gen() % static_cast<quint32>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const QList<T>& list) {
        return list.at(below(static_cast<int>(list.size())));
    }
    // Index chosen by weights.
    int weighted(std::initializer_list<int> weights) {
        int total = 0;
        for (int w : weights) total += w;
        int r = below(total), i = 0;
        for (int w : weights) {
            if (r < w) return i;
            r -= w;
            ++i;
        }
        return i - 1;
    }

private:
    std::mt19937 m_gen;
};

// Naive date-times (no time-zone work: the stored texts carry none, and local-time conversions
// would dominate the run time of a large database).
inline QDateTime dt(const QDate& d, const QTime& t) { return QDateTime(d, t, Qt::UTC); }

inline QString code4(int n) { return QString::number(n).rightJustified(4, QLatin1Char(' ')); }
inline QString num8(int n) { return QString::number(n).rightJustified(8, QLatin1Char('0')); }
// "yyyy-MM-dd HH:mm:ss", written digit by digit by the data layer's own date writer: the generic
// date formatting, and even printf, are a large share of the run time of a big database.
inline QString isoText(const QDate& d, const QTime& t) {
    int y, m, day;
    d.getDate(&y, &m, &day);
    char buf[40];
    const int n = ado::datetext::isoChars(ado::datetext::Parts{y, m, day, t.hour(), t.minute(), t.second(), 0, true}, buf);
    return QString::fromLatin1(buf, n);
}
inline QString iso(const QDateTime& d) { return isoText(d.date(), d.time()); }
inline QString isoDay(const QDate& d) { return isoText(d, QTime(0, 0)); }
inline QDate dateOf(const QVariant& isoValue) { return QDate::fromString(isoValue.toString().left(10), Qt::ISODate); }
inline double round2(double v) { return std::round(v * 100.0) / 100.0; }

// A voucher number "SSSSNNNNNNNNL": its branch, number and letter.
inline QString branchOf(const QString& id) { return id.left(4); }
inline QString numberOf(const QString& id) { return id.mid(4, 8); }
inline QString letterOf(const QString& id) { return id.right(1); }

// What an area of the generator works with.
struct Context {
    sqlite3* db;
    Rng& rng;
    QDate today;
    int tasks; // the size asked for
};

} // namespace demodb
