/*
 * Describes time zones by bias and daylight-saving dates, worked out from Qt's zone data for one
 * year. A bias is minutes to add to local time to get UTC, the opposite sign of the usual offset.
 * The list of zones and the system zone are both built through fromId, and offsetMinutes turns the
 * biases back into an offset for a given moment.
 */
#include "platform/calendarcontrol/TimeZones.h"
#include <QDate>
#include <algorithm>

namespace calendarcontrol {

namespace {

// The sign is taken apart from the digits because -30 / 60 is 0 and would lose it: -210 gives
// "(UTC-03:30)".
QString offsetText(int minutes) {
    const QChar sign = minutes < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int a = qAbs(minutes);
    return QStringLiteral("(UTC%1%2:%3)")
        .arg(sign)
        .arg(a / 60, 2, 10, QLatin1Char('0'))
        .arg(a % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// An unknown id returns a default-constructed zone; year 0 means the current year.
TimeZoneInfo TimeZoneInfo::fromId(const QByteArray& id, int year) {
    TimeZoneInfo z;
    QTimeZone tz(id);
    if (!tz.isValid()) return z;
    if (year == 0) year = QDate::currentDate().year();
    const QDateTime jan(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime dec(QDate(year, 12, 31), QTime(23, 59), Qt::UTC);
    const int standardOffset = tz.standardTimeOffset(QDateTime(QDate(year, 1, 1), QTime(12, 0), Qt::UTC));
    z.m_id = id;
    // Qt counts seconds east of UTC: New York's -18000 becomes a bias of 300.
    z.m_bias = -standardOffset / 60;
    if (tz.hasDaylightTime()) {
        for (const QTimeZone::OffsetData& t : tz.transitions(jan, dec)) {
            // The date is read on the clock as it stands after the change. A later change of the
            // same kind in the year overwrites an earlier one.
            const QDate local = t.atUtc.toOffsetFromUtc(t.offsetFromUtc).date();
            if (t.daylightTimeOffset != 0) {
                z.m_daylightDate = {local.month(), local.day()};
                // One hour of daylight time, 3600 seconds, becomes -60.
                z.m_daylightBias = -t.daylightTimeOffset / 60;
            } else {
                z.m_standardDate = {local.month(), local.day()};
            }
        }
        // A year with just one of the two changes has no usable pair, so the zone is treated as
        // having no daylight time.
        if (z.m_daylightDate.month == 0 || z.m_standardDate.month == 0) {
            z.m_daylightDate = {};
            z.m_standardDate = {};
            z.m_daylightBias = 0;
        }
    }
    QString place = QString::fromLatin1(id);
    place.replace(QLatin1Char('_'), QLatin1Char(' '));
    z.m_displayName = offsetText(standardOffset / 60) + QLatin1Char(' ') + place;
    return z;
}

TimeZoneInfo TimeZoneInfo::systemZone() {
    QByteArray id = QTimeZone::systemTimeZoneId();
    if (!QTimeZone(id).isValid()) id = "UTC";
    return fromId(id);
}

QList<TimeZoneInfo> TimeZoneInfo::allZones() {
    QList<TimeZoneInfo> out;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        // Leaves out ids without a region, "UTC" among them, so the fallback of systemZone is not
        // in this list.
        if (!id.contains('/') || id.startsWith("Etc/") || id.startsWith("SystemV/")) continue;
        TimeZoneInfo z = fromId(id);
        if (z.isValid()) out << z;
    }
    std::stable_sort(out.begin(), out.end(), [](const TimeZoneInfo& a, const TimeZoneInfo& b) {
        // UTC-5 has bias 300 and comes before UTC+1 with -60; equal biases go by display name.
        if (a.m_bias != b.m_bias) return a.m_bias > b.m_bias; // west first
        return a.m_displayName < b.m_displayName;
    });
    return out;
}

// The change dates are not compared, so one zone built for two years can be equal though its dates
// differ.
bool TimeZoneInfo::isEqual(const TimeZoneInfo& o) const {
    return m_id == o.m_id && m_bias == o.m_bias && m_standardBias == o.m_standardBias && m_daylightBias == o.m_daylightBias;
}

int TimeZoneInfo::offsetMinutes(const QDateTime& utc) const {
    int offset = -m_bias - m_standardBias;
    // Zones without daylight time skip the lookup. For New York in summer the result is -300 + 60
    // = -240. Qt decides whether daylight time holds at that moment; the stored dates play no
    // part.
    if (m_daylightBias != 0 || m_standardBias != 0) {
        QTimeZone tz(m_id);
        if (tz.isValid() && tz.isDaylightTime(utc)) offset = -m_bias - m_daylightBias;
    }
    return offset;
}

} // namespace calendarcontrol
