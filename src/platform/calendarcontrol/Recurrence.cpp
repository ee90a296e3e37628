#include "platform/calendarcontrol/Recurrence.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include <QHash>
#include <algorithm>

namespace calendarcontrol {

bool overlaps(const QDateTime& start, const QDateTime& end, const QDateTime& from, const QDateTime& to) {
    if (!start.isValid()) return false;
    const qint64 s = wallSecs(start), e = wallSecs(end), f = wallSecs(from), t = wallSecs(to);
    if (!end.isValid() || e <= s) return s >= f && s < t;
    return s < t && e > f;
}

EventList expandSeries(const EventPtr& master, const QDateTime& from, const QDateTime& to) {
    EventList out;
    if (!master) return out;
    const PatternPtr p = master->recurrencePattern();
    if (!p) return out;
    QHash<qint64, EventPtr> byOriginal;
    for (const EventPtr& e : p->exceptions())
        byOriginal.insert(e->exceptionStartOrig().toSecsSinceEpoch() / 60, e);

    const qint64 dur = qint64(qMax(0, p->duration())) * 60;
    for (const QDateTime& s : p->occurrenceStarts(from, to)) {
        if (byOriginal.contains(s.toSecsSinceEpoch() / 60)) continue;  // changed or deleted
        out << CalendarEvent::makeOccurrence(master, s, s.addSecs(dur));
    }
    for (const EventPtr& e : p->exceptions()) {
        if (e->isExceptionDeleted()) continue;
        if (overlaps(e->startTime(), e->endTime(), from, to)) out << e;
    }
    std::stable_sort(out.begin(), out.end(), [](const EventPtr& a, const EventPtr& b) {
        return wallSecs(a->startTime()) < wallSecs(b->startTime());
    });
    return out;
}

} // namespace calendarcontrol
