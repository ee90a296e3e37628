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

    // Optional: the requests made between beginChange() and endChange() are one change of the
    // store (a series saved together with the exceptions it removed). endChange(true) keeps all
    // of them and answers false when they could not be kept; endChange(false) undoes every one.
    // beginChange() answers false when no change can start (nothing is then requested). A store
    // without transactions keeps each request as it is made.
    virtual bool beginChange() { return true; }
    virtual bool endChange(bool keep) { return keep; }
};

} // namespace calendarcontrol
