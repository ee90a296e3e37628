/*
 * Builds the items of a series for a range: the pattern gives the starts, those claimed by an
 * exception are dropped, the rest become occurrences, and exceptions that fall in the range join
 * them before sorting. Spans are compared as wall-clock seconds. A helper moves a time the clocks
 * skip to a valid one.
 */
#include "platform/calendarcontrol/Recurrence.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include <QHash>
#include <algorithm>

namespace calendarcontrol {

bool overlaps(const QDateTime& start, const QDateTime& end, const QDateTime& from, const QDateTime& to) {
    if (!hasWallClock(start)) return false;
    const qint64 s = wallSecs(start), e = wallSecs(end), f = wallSecs(from), t = wallSecs(to);
    if (!hasWallClock(end) || e <= s) return s >= f && s < t;
    // An event from 9:00 to 10:00 does not touch a range that begins at 10:00.
    return s < t && e > f;
}

EventList expandSeries(const EventPtr& master, const QDateTime& from, const QDateTime& to) {
    EventList out;
    if (!master) return out;
    const PatternPtr p = master->recurrencePattern();
    if (!p) return out;
    QHash<qint64, EventPtr> byOriginal;
    // Keyed by the minute, so seconds within it do not matter when matching.
    for (const EventPtr& e : p->exceptions()) byOriginal.insert(wallSecs(e->exceptionStartOrig()) / 60, e);

    const qint64 dur = qint64(qMax(0, p->duration())) * 60;
    for (const QDateTime& s : p->occurrenceStarts(from, to)) {
        if (byOriginal.contains(wallSecs(s) / 60)) continue; // changed or deleted
        out << CalendarEvent::makeOccurrence(master, s, s.addSecs(dur));
    }
    // Exceptions are tested by their present times, so one moved into the range shows even when
    // its original start lies outside.
    for (const EventPtr& e : p->exceptions()) {
        if (e->isExceptionDeleted()) continue;
        if (overlaps(e->startTime(), e->endTime(), from, to)) out << e;
    }
    std::stable_sort(out.begin(), out.end(), [](const EventPtr& a, const EventPtr& b) {
        return wallSecs(a->startTime()) < wallSecs(b->startTime());
    });
    return out;
}

EventList expandSeries(const EventPtr& master, const QDate& firstDay, const QDate& lastDay) {
    // Invalid local midnights keep their date and time, which is all the expansion reads.
    return expandSeries(master, QDateTime(firstDay, QTime(0, 0)), QDateTime(lastDay.addDays(1), QTime(0, 0)));
}

QDateTime localFromWallClock(const QDate& date, const QTime& time) {
    QDateTime t(date, time);
    if (t.isValid() || !date.isValid()) return t;
    // In a gap: the first whole minute after it (gaps last an hour or less, never a whole day).
    QTime m(time.hour(), time.minute());
    // In a gap from 02:00 to 03:00, 02:30 steps through 02:31 and on to 03:00.
    for (int i = 0; i < 24 * 60; ++i) {
        m = m.addSecs(60);
        // After 23:59 the time wraps to 0:00, which belongs to the next day.
        if (m == QTime(0, 0)) return QDateTime(date.addDays(1), m);
        const QDateTime c(date, m);
        if (c.isValid()) return c;
    }
    return t;
}

} // namespace calendarcontrol
