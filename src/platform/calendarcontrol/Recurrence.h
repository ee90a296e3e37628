#pragma once
// Expansion of a recurring series into the items a view shows: the occurrences in place and the
// changed exceptions, without the occurrences an exception changes or deletes.
#include "platform/calendarcontrol/CalendarTypes.h"
#include <QDateTime>
#include <limits>

namespace calendarcontrol {

// A date-time read as a wall-clock reading, in seconds: appointments are kept as the clock on the
// wall shows them, and comparing them this way needs no time-zone arithmetic (which is slow for
// local times and would shift items across a daylight-saving change). Invalid: the smallest value.
inline qint64 wallSecs(const QDateTime& t) {
    return t.isValid() ? t.date().toJulianDay() * 86400 + t.time().msecsSinceStartOfDay() / 1000
                       : std::numeric_limits<qint64>::min();
}
inline qint64 wallSecs(const QDate& d) { return d.toJulianDay() * 86400; }

// True when the event's span touches [from, to). An event without length touches the range when
// its start lies in it.
bool overlaps(const QDateTime& start, const QDateTime& end, const QDateTime& from, const QDateTime& to);

// The items of the series of `master` (a state-1 event with its pattern) that overlap [from, to),
// ordered by start. Occurrences are state-2 events that refer to the master.
EventList expandSeries(const EventPtr& master, const QDateTime& from, const QDateTime& to);

} // namespace calendarcontrol
