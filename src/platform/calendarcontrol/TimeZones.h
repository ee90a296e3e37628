#pragma once
// Time zones as the calendar's option dialogs see them: a display name, the months of the
// standard-time and daylight-time transitions of the current year (0: none), and the biases in
// minutes (UTC = local time + bias; the daylight bias is added during daylight time, -60 for a
// one-hour shift). Built from the system's zone database through QTimeZone.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

namespace calendarcontrol {

struct ZoneDate {
    int month = 0; // 0: the zone has no such transition
    int day = 0;
};

class TimeZoneInfo {
public:
    TimeZoneInfo() = default;
    // The zone of `id` with the transitions of `year` (0: the current year).
    static TimeZoneInfo fromId(const QByteArray& id, int year = 0);
    static TimeZoneInfo systemZone();
    // Every zone of the system, ordered by offset and then name.
    static QList<TimeZoneInfo> allZones();

    bool isValid() const { return !m_id.isEmpty(); }
    QByteArray id() const { return m_id; }
    QString displayName() const { return m_displayName; }
    int bias() const { return m_bias; }
    int standardBias() const { return m_standardBias; }
    void setStandardBias(int b) { m_standardBias = b; }
    int daylightBias() const { return m_daylightBias; }
    void setDaylightBias(int b) { m_daylightBias = b; }
    ZoneDate standardDate() const { return m_standardDate; }
    ZoneDate daylightDate() const { return m_daylightDate; }
    bool isEqual(const TimeZoneInfo& o) const;

    // Minutes to add to UTC to get this zone's time at the UTC moment `utc`; with both biases 0
    // the zone's daylight time is not applied.
    int offsetMinutes(const QDateTime& utc) const;

private:
    QByteArray m_id;
    QString m_displayName;
    int m_bias = 0;
    int m_standardBias = 0;
    int m_daylightBias = 0;
    ZoneDate m_standardDate;
    ZoneDate m_daylightDate;
};

} // namespace calendarcontrol
