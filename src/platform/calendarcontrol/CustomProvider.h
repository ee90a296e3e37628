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
#include <QList>
#include <QSet>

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
    // Optional: the upcoming request of a check that knows when it last looked. The ordinary events
    // with a reminder whose stored start lies from `startFrom` to `startTo` and whose reminder falls
    // due after `dueAfter` (no lower limit when it is not valid) and by `dueBy`, found through an
    // index on the start; then every master the upcoming request answers for `dueBy` (a series'
    // occurrences are worked out from its master). Answers false when the provider answers the whole
    // upcoming request only.
    virtual bool upcomingEventsBetween(const QDateTime& startFrom, const QDateTime& startTo, const QDateTime& dueAfter,
                                       const QDateTime& dueBy, EventList& events) {
        Q_UNUSED(startFrom);
        Q_UNUSED(startTo);
        Q_UNUSED(dueAfter);
        Q_UNUSED(dueBy);
        Q_UNUSED(events);
        return false;
    }
    // Optional: the stored events (ordinary ones and masters) of the given ids that exist, in one
    // read; answers false when the provider reads one event at a time only.
    virtual bool readEvents(const QList<int>& eventIds, EventList& events) {
        Q_UNUSED(eventIds);
        Q_UNUSED(events);
        return false;
    }
    // Optional: the patterns of the given ids that exist, each with its exceptions, as readPattern
    // answers each, in a few reads; answers false when the provider reads one pattern at a time only
    // (or the read failed).
    virtual bool readPatterns(const QList<int>& patternIds, PatternList& patterns) {
        Q_UNUSED(patternIds);
        Q_UNUSED(patterns);
        return false;
    }
    // Optional: the events of the given ids as retrieveRangeEvents answers them (ordinary events and
    // masters of the part of the store the provider reads; an id it would not answer is left out),
    // in one read. Answers false when the provider cannot, or the read failed: the control then
    // reads its days again.
    virtual bool readRangeEvents(const QList<int>& eventIds, EventList& events) {
        Q_UNUSED(eventIds);
        Q_UNUSED(events);
        return false;
    }
    // Optional: which days from `first` to `last` hold an ordinary event (one whose stored start date
    // is not after the day and whose stored end date is not before it, as retrieveRangeEvents answers
    // it), without reading the events themselves; and the masters retrieveRangeEvents answers for the
    // range, whole. Answers false when the provider cannot tell the days apart from the events.
    virtual bool retrieveRangeBusyDays(const QDate& first, const QDate& last, QSet<QDate>& days, EventList& masters) {
        Q_UNUSED(first);
        Q_UNUSED(last);
        Q_UNUSED(days);
        Q_UNUSED(masters);
        return false;
    }

    // Optional: what the provider's reads cover (its store and the part of it it answers for). Two
    // openings with the same non-empty text read the same appointments, so a reader that keeps
    // track of what it last read goes on from there; an empty text (the default) says nothing, and
    // each opening starts again.
    virtual QString readScope() const { return QString(); }

    // Optional: a text that stays the same exactly while neither the stored appointments and series
    // (changed by anyone) nor what this provider reads of them change. Answers read after it was
    // taken hold while it is the same; an empty text (the default, and a mark that could not be
    // read) says nothing, and every refresh reads again.
    virtual QString changeMark() { return QString(); }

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
