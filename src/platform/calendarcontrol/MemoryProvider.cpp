/*
 * Answers the control's provider calls from two maps keyed by id, one of events and one of
 * patterns. Objects are copied on the way in and again by the read calls, so a later change
 * reaches the store only through an update call. Exceptions are kept as event rows, and reading a
 * pattern puts them back on it. A write sets done only when it succeeds and otherwise leaves it as
 * it was, so the caller must start it at false.
 */
#include "platform/calendarcontrol/MemoryProvider.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "platform/calendarcontrol/Recurrence.h"

namespace calendarcontrol {

namespace {

// A stored copy: without links to the control's pattern and master objects.
EventPtr storedCopy(const EventPtr& e) {
    // Fields are copied one by one, so a property added to the event is lost from the store until
    // it is listed here.
    EventPtr c = CalendarEvent::create(e->id());
    c->setSubject(e->subject());
    c->setLocation(e->location());
    c->setBody(e->body());
    c->setMeeting(e->isMeeting());
    c->setPrivate(e->isPrivate());
    c->setAllDayEvent(e->isAllDayEvent());
    c->setReminder(e->isReminder());
    c->setLabelId(e->labelId());
    c->setBusyStatus(e->busyStatus());
    c->setImportance(e->importance());
    c->setScheduleId(e->scheduleId());
    c->setStartTime(e->startTime());
    c->setEndTime(e->endTime());
    c->setReminderMinutesBeforeStart(e->reminderMinutesBeforeStart());
    c->setReminderSoundFile(e->reminderSoundFile());
    c->setRecurrenceState(e->recurrenceState());
    c->setRecurrencePatternId(e->recurrenceState() == RecurrenceMaster || e->recurrenceState() == RecurrenceException
                                  ? e->recurrencePatternId()
                                  : 0);
    c->setExceptionStartOrig(e->exceptionStartOrig());
    c->setExceptionEndOrig(e->exceptionEndOrig());
    c->setExceptionDeleted(e->isExceptionDeleted());
    c->customProperties() = e->customProperties();
    c->customIcons() = e->customIcons();
    return c;
}

} // namespace

EventPtr MemoryProvider::copyOut(const EventPtr& stored) const {
    EventPtr c = storedCopy(stored);
    // Tell the control the row's recurrence state and pattern as a database provider does.
    if (stored->recurrenceState() != RecurrenceException) {
        // A master of pattern 7 leaves as not recurring with pattern id 0, and the 7 travels in
        // the custom property.
        c->customProperties().setProperty(QStringLiteral("process_RecurrenceState"), stored->recurrenceState());
        c->customProperties().setProperty(QStringLiteral("process_RecurrencePatternID"), stored->recurrencePatternId());
        c->setRecurrenceState(RecurrenceNotRecurring);
        c->setRecurrencePatternId(0);
    }
    return c;
}

void MemoryProvider::retrieveDayEvents(const QDate& day, EventList& events) {
    const QDateTime from(day, QTime(0, 0));
    const QDateTime to = from.addDays(1);
    for (const EventPtr& e : m_events) {
        const int st = e->recurrenceState();
        // A master is matched by its own row's span, without expanding its pattern; exceptions are
        // left to readPattern.
        if (st != RecurrenceNotRecurring && st != RecurrenceMaster) continue;
        // Stored span by date, as the database retrieval compares dates.
        if (e->startTime().date() <= day && e->endTime().date() >= day) events << copyOut(e);
        else if (overlaps(e->startTime(), e->endTime(), from, to)) events << copyOut(e);
    }
}

EventPtr MemoryProvider::readEvent(int eventId) {
    const EventPtr e = m_events.value(eventId);
    return e ? copyOut(e) : nullptr;
}

PatternPtr MemoryProvider::readPattern(int patternId) {
    const PatternPtr p = m_patterns.value(patternId);
    if (!p) return nullptr;
    PatternPtr c = p->clone();
    // Rows come in id order and addException replaces one with the same original start, so the
    // higher id wins.
    for (const EventPtr& e : m_events)
        if (e->recurrenceState() == RecurrenceException && e->recurrencePatternId() == patternId)
            c->addException(storedCopy(e));
    return c;
}

void MemoryProvider::createEvent(const EventPtr& event, int& newEventId, bool& done) {
    if (!event) return;
    EventPtr c = storedCopy(event);
    // The counter sets the id whatever the event carried; the caller learns it through newEventId.
    c->setId(m_nextEventId++);
    m_events.insert(c->id(), c);
    newEventId = c->id();
    done = true;
}

void MemoryProvider::updateEvent(const EventPtr& event, bool& done) {
    // An unknown id is turned away because insert would add it as a new row.
    if (!event || !m_events.contains(event->id())) return;
    m_events.insert(event->id(), storedCopy(event));
    done = true;
}

void MemoryProvider::deleteEvent(const EventPtr& event, bool& done) {
    if (!event || !m_events.remove(event->id())) return;
    done = true;
}

void MemoryProvider::createPattern(const PatternPtr& pattern, int& newPatternId, bool& done) {
    if (!pattern) return;
    PatternPtr c = pattern->clone();
    c->removeAllExceptions();
    c->setId(m_nextPatternId++);
    m_patterns.insert(c->id(), c);
    newPatternId = c->id();
    done = true;
}

void MemoryProvider::updatePattern(const PatternPtr& pattern, bool& done) {
    if (!pattern || !m_patterns.contains(pattern->id())) return;
    PatternPtr c = pattern->clone();
    // An exception kept here would come back from readPattern after its event row was deleted.
    c->removeAllExceptions();
    m_patterns.insert(c->id(), c);
    done = true;
}

void MemoryProvider::deletePattern(const PatternPtr& pattern, bool& done) {
    if (!pattern || !m_patterns.remove(pattern->id())) return;
    done = true;
}

void MemoryProvider::upcomingEvents(const QDateTime& from, int periodMinutes, EventList& events) {
    const QDateTime limit = from.addSecs(qint64(periodMinutes) * 60);
    for (const EventPtr& e : m_events) {
        const int st = e->recurrenceState();
        if (st != RecurrenceNotRecurring && st != RecurrenceMaster) continue;
        const QDateTime due = e->startTime().addSecs(-qint64(e->reminderMinutesBeforeStart()) * 60);
        // There is no lower limit, so overdue events are included. From 10:00 with 30 minutes the
        // limit is 10:30, and an event at 10:40 with a 15 minute reminder is due at 10:25.
        if (due > limit) continue;
        bool withReminder = e->isReminder();
        // An exception's reminder is enough to report the master, but the due time tested above is
        // the master's own.
        if (!withReminder && st == RecurrenceMaster) {
            for (const EventPtr& x : m_events)
                if (x->recurrenceState() == RecurrenceException && x->recurrencePatternId() == e->recurrencePatternId() &&
                    x->isReminder()) {
                    withReminder = true;
                    break;
                }
        }
        if (withReminder) events << copyOut(e);
    }
}

void MemoryProvider::clear() {
    m_events.clear();
    m_patterns.clear();
    // Ids start over, so one held from before may later name a different row.
    m_nextEventId = 1;
    m_nextPatternId = 1;
}

} // namespace calendarcontrol
