#pragma once
// Expansion of a recurring series into the items a view shows: the occurrences in place and the
// changed exceptions, without the occurrences an exception changes or deletes.
#include "platform/calendarcontrol/CalendarTypes.h"
#include <QDateTime>

namespace calendarcontrol {

// True when the event's span touches [from, to). An event without length touches the range when
// its start lies in it.
bool overlaps(const QDateTime& start, const QDateTime& end, const QDateTime& from, const QDateTime& to);

// The items of the series of `master` (a state-1 event with its pattern) that overlap [from, to),
// ordered by start. Occurrences are state-2 events that refer to the master.
EventList expandSeries(const EventPtr& master, const QDateTime& from, const QDateTime& to);

} // namespace calendarcontrol
