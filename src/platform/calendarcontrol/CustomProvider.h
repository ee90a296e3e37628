#pragma once
// The data-provider interface: the object the program installs to keep the calendar's events
// and recurrence patterns. The control never stores appointments itself: it raises these requests
// one at a time, on the user-interface thread, and waits for each answer.
//
// Requests that change data answer through `done` (and the new id of a created row); the control
// passes done = false and a new id of 0. A provider that cannot serve a request leaves done false
// or answers none; an exception thrown out of a request counts the same way.
//
// Events handed back by the day and upcoming retrievals and by readEvent may name their recurrence
// state and pattern in the custom properties "process_RecurrenceState" and
// "process_RecurrencePatternID"; the control takes them from there. A pattern is answered with
// its exceptions (events in state 3 added with RecurrencePattern::addException).
#include "platform/calendarcontrol/CalendarTypes.h"
#include <QDate>
#include <QDateTime>

namespace calendarcontrol {

class CustomProvider {
public:
    virtual ~CustomProvider() = default;

    // Every stored ordinary event and recurrence master whose stored span touches `day`.
    virtual void retrieveDayEvents(const QDate& day, EventList& events) = 0;
    // Optional: the same for every day from `first` to `last` at once (a view asks for all its
    // days together): every event whose stored start date is not after `last` and whose stored end
    // date is not before `first`, each once. A database provider answers it with one indexed read
    // of the range (StartDateTime < the day after `last` AND EndDateTime >= `first`). Answers false
    // when the provider reads day by day only; the control then asks retrieveDayEvents per day.
    virtual bool retrieveRangeEvents(const QDate& first, const QDate& last, EventList& events) {
        Q_UNUSED(first);
        Q_UNUSED(last);
        Q_UNUSED(events);
        return false;
    }
    // One event by id, or none.
    virtual EventPtr readEvent(int eventId) = 0;
    // One pattern by id with its exceptions, or none.
    virtual PatternPtr readPattern(int patternId) = 0;
    virtual void createEvent(const EventPtr& event, int& newEventId, bool& done) = 0;
    virtual void updateEvent(const EventPtr& event, bool& done) = 0;
    virtual void deleteEvent(const EventPtr& event, bool& done) = 0;
    virtual void createPattern(const PatternPtr& pattern, int& newPatternId, bool& done) = 0;
    virtual void updatePattern(const PatternPtr& pattern, bool& done) = 0;
    virtual void deletePattern(const PatternPtr& pattern, bool& done) = 0;
    // Every ordinary event and master whose reminder falls due by from + periodMinutes.
    virtual void upcomingEvents(const QDateTime& from, int periodMinutes, EventList& events) = 0;

    // Optional: the requests made between beginChange() and endChange() are one unit of work, so a
    // change of several rows (a new series: its pattern and its master) is stored whole or not at
    // all. Answers Open when the unit began; Failed when it could not (the provider has told the
    // operator why, and the change is not made); None for a provider without units of work, whose
    // requests each keep their own work. endChange(true) stores the unit's work, endChange(false)
    // undoes it; it answers whether the work is stored.
    enum class Unit { None, Open, Failed };
    virtual Unit beginChange() { return Unit::None; }
    virtual bool endChange(bool keep) { return keep; }
};

} // namespace calendarcontrol
