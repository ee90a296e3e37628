/*
 * Reads the time-zone list on first request and keeps it, and tests a Qt weekday against the
 * working-week mask.
 */
#include "platform/calendarcontrol/CalendarOptions.h"
#include "platform/calendarcontrol/CalendarTypes.h"

namespace calendarcontrol {

const QList<TimeZoneInfo>& CalendarOptions::timeZones() {
    if (m_zones.isEmpty()) m_zones = TimeZoneInfo::allZones();
    return m_zones;
}

bool CalendarOptions::isWorkDay(int qtDayOfWeek) const { return (workWeekMask & DayMask::bitOf(qtDayOfWeek)) != 0; }

} // namespace calendarcontrol
