#pragma once
// Expansion of a recurring series into the items a view shows: the occurrences in place and the
// changed exceptions, without the occurrences an exception changes or deletes.
#include "platform/calendarcontrol/CalendarTypes.h"
#include <QDateTime>
#include <limits>

namespace calendarcontrol {

// A date-time read as a wall-clock reading, in seconds: appointments are kept as the clock on the
// wall shows them, and comparing them this way needs no time-zone arithmetic (which is slow for
// local times and would shift items across a daylight-saving change). A reading that falls in the
// hour a spring-forward change skips (a local midnight that does not exist, say) is not a valid
// QDateTime but still names its date and time, and counts as that reading. No date: the smallest
// value.
inline bool hasWallClock(const QDateTime& t) { return t.date().isValid(); }
inline qint64 wallSecs(const QDateTime& t) {
    return hasWallClock(t) ? t.date().toJulianDay() * 86400 + t.time().msecsSinceStartOfDay() / 1000
                           : std::numeric_limits<qint64>::min();
}
inline qint64 wallSecs(const QDate& d) { return d.toJulianDay() * 86400; }

// True when the event's span touches [from, to). An event without length touches the range when
// its start lies in it.
bool overlaps(const QDateTime& start, const QDateTime& end, const QDateTime& from, const QDateTime& to);

// The items of the series of `master` (a state-1 event with its pattern) that overlap [from, to),
// ordered by start. Occurrences are state-2 events that refer to the master.
EventList expandSeries(const EventPtr& master, const QDateTime& from, const QDateTime& to);
// The same over whole days: from the start of `firstDay` to the end of `lastDay`, as wall-clock
// readings (a day whose local midnight does not exist is still a whole day).
EventList expandSeries(const EventPtr& master, const QDate& firstDay, const QDate& lastDay);

// A wall-clock reading as a local date-time; one that falls in the hour a spring-forward change
// skips becomes the first valid time after the gap, as calendar programs show it.
QDateTime localFromWallClock(const QDate& date, const QTime& time);

} // namespace calendarcontrol
