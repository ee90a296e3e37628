/*
 * Holds the state of a calendar event and moves it between single event, series master, occurrence
 * and exception. A master and its pattern are tied together by updateRecurrence(), while
 * occurrences are copies of the master that refer to it and share its pattern. The original start
 * of an occurrence, together with the pattern id, is its identity and outlives later changes to
 * its times. Whether an item is long is cached, so code that changes the start or end has to reset
 * that cache.
 */
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/Recurrence.h"
#include "platform/calendarcontrol/RecurrencePattern.h"

namespace calendarcontrol {

EventPtr CalendarEvent::create(int id) {
    EventPtr e(new CalendarEvent());
    e->m_id = id;
    return e;
}

// Copies the plain values, id included, but not the loaded flag nor the links to pattern and
// master. Callers set those themselves, because the right links depend on the state of the copy.
void CalendarEvent::copyFieldsFrom(const CalendarEvent& o) {
    m_id = o.m_id;
    m_subject = o.m_subject;
    m_location = o.m_location;
    m_body = o.m_body;
    m_meeting = o.m_meeting;
    m_private = o.m_private;
    m_allDay = o.m_allDay;
    m_reminder = o.m_reminder;
    m_label = o.m_label;
    m_busy = o.m_busy;
    m_importance = o.m_importance;
    m_schedule = o.m_schedule;
    m_start = o.m_start;
    m_end = o.m_end;
    m_long = o.m_long;
    m_reminderMinutes = o.m_reminderMinutes;
    m_sound = o.m_sound;
    m_state = o.m_state;
    m_patternId = o.m_patternId;
    m_removedPatternId = o.m_removedPatternId;
    m_excStartOrig = o.m_excStartOrig;
    m_excEndOrig = o.m_excEndOrig;
    m_excDeleted = o.m_excDeleted;
    m_props = o.m_props;
    m_icons = o.m_icons;
}

EventPtr CalendarEvent::cloneEvent() const {
    EventPtr c(new CalendarEvent());
    c->copyFieldsFrom(*this);
    c->m_loaded = m_loaded;
    if (m_state == RecurrenceMaster) {
        // A cloned master gets its own pattern that points back to the clone, so changing the
        // recurrence of one does not touch the other. Clones of occurrences and exceptions stay in
        // the same series.
        if (PatternPtr p = recurrencePattern()) {
            PatternPtr pc = p->clone();
            c->m_pattern = pc;
            pc->setMasterEvent(c);
        }
    } else if (m_state == RecurrenceOccurrence || m_state == RecurrenceException) {
        c->m_pattern = recurrencePattern();
        c->m_master = masterEvent();
    }
    return c;
}

// Whole minutes, rounded down: 90 seconds give 1. Invalid times, or an end not after the start,
// give 0.
int CalendarEvent::durationMinutes() const {
    if (!m_start.isValid() || !m_end.isValid() || m_end <= m_start) return 0;
    return int(m_start.secsTo(m_end) / 60);
}

// The owning link goes first; the weak one yields null once the pattern is gone.
PatternPtr CalendarEvent::recurrencePattern() const {
    if (m_pattern) return m_pattern;
    return m_patternWeak.lock();
}

int CalendarEvent::recurrencePatternId() const {
    // The live pattern's id goes before the stored one, which is only as recent as the last
    // assignment.
    if (PatternPtr p = recurrencePattern()) return p->id();
    return m_patternId;
}

void CalendarEvent::setRecurrencePattern(const PatternPtr& p) {
    m_pattern = p;
    m_patternWeak.reset();
    // A null pattern drops both links but keeps the stored id.
    if (p) m_patternId = p->id();
}

// A master that has its pattern gets it back unchanged. Otherwise a weekly, endless pattern is
// built from the event's start, or from today at 9:00 if that is invalid. The monthly and yearly
// fields are filled as well, so they fit the start date if the type is changed later.
PatternPtr CalendarEvent::makeRecurring() {
    if (m_state == RecurrenceMaster)
        if (PatternPtr p = recurrencePattern()) return p;
    PatternPtr p = RecurrencePattern::create(0);
    const QDateTime start = m_start.isValid() ? m_start : QDateTime(QDate::currentDate(), QTime(9, 0));
    p->setStartDate(start.date());
    p->setStartTime(start.time());
    p->setDuration(durationMinutes());
    p->setRecurrenceType(RecurrenceWeekly);
    p->setInterval(1);
    p->setDayMask(DayMask::bitOf(start.date().dayOfWeek()));
    p->setDayOfMonth(start.date().day());
    p->setMonthOfYear(start.date().month());
    // Which occurrence of its weekday in the month the date is: day 14 gives 2, day 15 gives 3,
    // and days 29 to 31 give 5.
    p->setWhichDay(qMin(5, (start.date().day() - 1) / 7 + 1));
    p->setEndMethod(EndNone);
    updateRecurrence(p);
    return p;
}

void CalendarEvent::updateRecurrence(const PatternPtr& pattern) {
    if (!pattern) return;
    m_state = RecurrenceMaster;
    m_pattern = pattern;
    m_patternWeak.reset();
    m_master.reset();
    m_patternId = pattern->id();
    m_removedPatternId = 0;
    // shared_from_this() requires that the event is already owned by an EventPtr, as those from
    // create() are.
    pattern->setMasterEvent(shared_from_this());
    if (m_id != 0) pattern->setMasterEventId(m_id);
    const QDateTime s = pattern->seriesStart();
    if (s.isValid()) {
        m_start = s;
        m_end = pattern->seriesEnd();
        // -1 marks the cached answer of isLongItem() as unknown, since the times have just
        // changed.
        m_long = -1;
    }
}

void CalendarEvent::removeRecurrence() {
    // This local reference keeps the pattern alive while the event's own links are reset below.
    PatternPtr p = recurrencePattern();
    if (m_state == RecurrenceMaster && p) {
        // The single event that remains takes the time of the first occurrence, or the series
        // start if there is none. A negative duration counts as 0.
        QDateTime first = p->firstOccurrenceStart();
        if (!first.isValid()) first = p->seriesStart();
        if (first.isValid()) {
            m_start = first;
            m_end = first.addSecs(qint64(qMax(0, p->duration())) * 60);
            m_long = -1;
        }
        if (p->id() != 0) m_removedPatternId = p->id();
    }
    m_state = RecurrenceNotRecurring;
    m_pattern.reset();
    m_patternWeak.reset();
    m_master.reset();
    m_patternId = 0;
}

// An occurrence keeps its recorded original times, because its current ones may already have been
// moved. An existing exception returns at once for the same reason.
void CalendarEvent::makeAsRException() {
    if (m_state == RecurrenceException) return;
    if (m_state != RecurrenceOccurrence || !m_excStartOrig.isValid()) {
        m_excStartOrig = m_start;
        m_excEndOrig = m_end;
    }
    m_state = RecurrenceException;
    m_excDeleted = false;
}

EventPtr CalendarEvent::masterEvent() const {
    // In a const method shared_from_this() gives a pointer to const, so the cast is needed to
    // return an EventPtr.
    if (m_state == RecurrenceMaster) return std::const_pointer_cast<CalendarEvent>(shared_from_this());
    if (m_master) return m_master;
    if (PatternPtr p = recurrencePattern()) return p->masterEvent();
    return nullptr;
}

EventPtr CalendarEvent::makeOccurrence(const EventPtr& master, const QDateTime& start, const QDateTime& end) {
    EventPtr o(new CalendarEvent());
    o->copyFieldsFrom(*master);
    o->m_state = RecurrenceOccurrence;
    o->m_start = start;
    o->m_end = end;
    o->m_long = -1;
    // Start and original start are equal at first; only the latter serves as the key, as the id
    // copied from the master is the same for all its occurrences.
    o->m_excStartOrig = start;
    o->m_excEndOrig = end;
    o->m_excDeleted = false;
    o->m_pattern = master->recurrencePattern();
    o->m_patternId = master->recurrencePatternId();
    o->m_master = master;
    return o;
}

// Computed on first use and then kept. The limit is inclusive, so a difference of exactly 86400
// seconds is long.
bool CalendarEvent::isLongItem() const {
    if (m_long < 0)
        m_long = m_allDay || (m_start.isValid() && m_end.isValid() && wallSecs(m_end) - wallSecs(m_start) >= 24 * 3600);
    return m_long != 0;
}

bool CalendarEvent::isSameItem(const CalendarEvent& other) const {
    // itemKey() compared without making the two texts: the control compares a selected item with
    // every item of a day after each write, and a day of the work orders holds thousands.
    const auto deSerie = [](const CalendarEvent& e) {
        return e.m_state == RecurrenceOccurrence || e.m_state == RecurrenceException;
    };
    // A series item never equals a plain one. An occurrence and the exception made from it do
    // match, because both are series items with the same original start.
    if (deSerie(*this) != deSerie(other)) return false;
    if (!deSerie(*this)) return m_id == other.m_id;
    if (recurrencePatternId() != other.recurrencePatternId()) return false;
    const QDateTime &a = m_excStartOrig, &b = other.m_excStartOrig;
    if (a.isValid() != b.isValid()) return false;
    if (!a.isValid()) return true;
    const QTime x = a.time(), y = b.time();
    if (a.date() != b.date() || x.hour() != y.hour() || x.minute() != y.minute() || x.second() != y.second())
        return false;
    // ISO text of a local time carries no offset, so equal fields already mean equal keys. Other
    // time specs may add one and are compared as text.
    if (a.timeSpec() == Qt::LocalTime && b.timeSpec() == Qt::LocalTime) return true;
    return a.toString(Qt::ISODate) == b.toString(Qt::ISODate);
}

// Must stay in step with isSameItem(). A plain event with id 12 gives "12", while an item of
// pattern 7 gives "p7@" followed by its original start.
QString CalendarEvent::itemKey() const {
    if (m_state == RecurrenceOccurrence || m_state == RecurrenceException)
        return QStringLiteral("p%1@%2").arg(recurrencePatternId()).arg(m_excStartOrig.toString(Qt::ISODate));
    return QString::number(m_id);
}

} // namespace calendarcontrol
