#pragma once
// An appointment of the calendar: an ordinary event (recurrence state 0), the master of a
// recurring series (1, with its pattern), one occurrence of a series (2, made by the control,
// never stored) or an exception that changes or deletes one occurrence (3).
//
// A master's own start and end span its whole series (first occurrence start to last occurrence
// end, or RecurrencePattern::seriesNoEnd()), so a data provider that selects events by their
// stored span finds the master on every day the series touches. The occurrences take their times
// from the pattern.
#include "platform/calendarcontrol/CalendarTypes.h"
#include "platform/calendarcontrol/CustomProperties.h"
#include <QDateTime>
#include <QString>

namespace calendarcontrol {

class CalendarEvent : public std::enable_shared_from_this<CalendarEvent> {
public:
    static EventPtr create(int id = 0);
    // A copy with the same id. A master's copy gets a copy of its pattern; an occurrence's or
    // exception's copy shares the series' pattern.
    EventPtr cloneEvent() const;

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }

    QString subject() const { return m_subject; }
    void setSubject(const QString& s) { m_subject = s; }
    QString location() const { return m_location; }
    void setLocation(const QString& s) { m_location = s; }
    QString body() const { return m_body; }
    void setBody(const QString& s) { m_body = s; }

    bool isMeeting() const { return m_meeting; }
    void setMeeting(bool b) { m_meeting = b; }
    bool isPrivate() const { return m_private; }
    void setPrivate(bool b) { m_private = b; }
    bool isAllDayEvent() const { return m_allDay; }
    void setAllDayEvent(bool b) {
        m_allDay = b;
        m_long = -1;
    }
    bool isReminder() const { return m_reminder; }
    void setReminder(bool b) { m_reminder = b; }

    int labelId() const { return m_label; }
    void setLabelId(int id) { m_label = id; }
    int busyStatus() const { return m_busy; }
    void setBusyStatus(int s) { m_busy = s; }
    int importance() const { return m_importance; }
    void setImportance(int i) { m_importance = i; }
    int scheduleId() const { return m_schedule; }
    void setScheduleId(int id) { m_schedule = id; }

    const QDateTime& startTime() const { return m_start; }
    void setStartTime(const QDateTime& t) {
        m_start = t;
        m_long = -1;
    }
    const QDateTime& endTime() const { return m_end; }
    void setEndTime(const QDateTime& t) {
        m_end = t;
        m_long = -1;
    }
    // Minutes from start to end (0 when the end is not after the start).
    int durationMinutes() const;

    int reminderMinutesBeforeStart() const { return m_reminderMinutes; }
    void setReminderMinutesBeforeStart(int m) { m_reminderMinutes = m; }
    QString reminderSoundFile() const { return m_sound; }
    void setReminderSoundFile(const QString& f) { m_sound = f; }

    // --- recurrence ---
    int recurrenceState() const { return m_state; }
    // The series' pattern for states 1, 2 and 3 (none for 0 or when it was never read).
    PatternPtr recurrencePattern() const;
    // The pattern's id; for an event received from a data provider, the id it names.
    int recurrencePatternId() const;
    // Used by the control when it takes an event from a data provider, which names the state and
    // the pattern in the custom properties "process_RecurrenceState" and
    // "process_RecurrencePatternID".
    void setRecurrenceState(int state) { m_state = state; }
    void setRecurrencePatternId(int id) { m_patternId = id; }
    void setRecurrencePattern(const PatternPtr& p);

    // Makes the event recurring: a new pattern from the event's times (weekly on the start's
    // weekday, no end); the event becomes its master. Answers the pattern.
    PatternPtr makeRecurring();
    // The event becomes (or stays) the master of `pattern` and takes its span from it.
    void updateRecurrence(const PatternPtr& pattern);
    // The event is ordinary again, at the time of its series' first occurrence. The pattern it had
    // is remembered so that the data provider can drop it when the event is stored.
    void removeRecurrence();
    int removedPatternId() const { return m_removedPatternId; }
    void clearRemovedPatternId() { m_removedPatternId = 0; }
    // Turns the event into a recurrence exception: an occurrence keeps its original times as the
    // exception's original start and end.
    void makeAsRException();
    // The series' master: for an occurrence or exception the master it came from, for a master
    // itself; none for an ordinary event.
    EventPtr masterEvent() const;

    QDateTime exceptionStartOrig() const { return m_excStartOrig; }
    void setExceptionStartOrig(const QDateTime& t) { m_excStartOrig = t; }
    QDateTime exceptionEndOrig() const { return m_excEndOrig; }
    void setExceptionEndOrig(const QDateTime& t) { m_excEndOrig = t; }
    bool isExceptionDeleted() const { return m_excDeleted; }
    void setExceptionDeleted(bool b) { m_excDeleted = b; }

    CustomProperties& customProperties() { return m_props; }
    const CustomProperties& customProperties() const { return m_props; }
    CustomIcons& customIcons() { return m_icons; }
    const CustomIcons& customIcons() const { return m_icons; }

    // The copy an editor loaded this event from (a series' master with its pattern): a store
    // writes only what differs from it, and leaves every other value as stored. Kept by a copy
    // made with cloneEvent; null for an event not being edited.
    EventPtr loadedCopy() const { return m_loaded; }
    void setLoadedCopy(const EventPtr& e) { m_loaded = e; }

    // An occurrence of `master` at `start`..`end` (state 2); used by the recurrence expansion.
    static EventPtr makeOccurrence(const EventPtr& master, const QDateTime& start, const QDateTime& end);
    // The same appointment in the calendar: the same id and, for occurrences and exceptions, the
    // same original start.
    bool isSameItem(const CalendarEvent& other) const;
    // A key for that identity.
    QString itemKey() const;
    // All day, or a day or more long on the wall clock: the item goes to the all-day area and the
    // month's bars. Kept until the start, the end or the all-day flag changes (the views ask it of
    // every item of a day several times a layout, and a day of work orders holds thousands).
    bool isLongItem() const;

private:
    friend class RecurrencePattern;
    CalendarEvent() = default;
    void copyFieldsFrom(const CalendarEvent& o);

    int m_id = 0;
    QString m_subject, m_location, m_body;
    bool m_meeting = false, m_private = false, m_allDay = false, m_reminder = false;
    int m_label = 0, m_busy = BusyBusy, m_importance = ImportanceNormal, m_schedule = 0;
    QDateTime m_start, m_end;
    mutable signed char m_long = -1; // isLongItem() once asked, -1 before
    int m_reminderMinutes = 15;
    QString m_sound;
    int m_state = RecurrenceNotRecurring;
    int m_patternId = 0;
    int m_removedPatternId = 0;
    PatternPtr m_pattern; // masters and occurrences hold their pattern
    std::weak_ptr<RecurrencePattern> m_patternWeak; // exceptions listed in the pattern refer back weakly
    EventPtr m_master; // occurrences and exceptions made from a master
    QDateTime m_excStartOrig, m_excEndOrig;
    bool m_excDeleted = false;
    CustomProperties m_props;
    CustomIcons m_icons;
    EventPtr m_loaded;
};

} // namespace calendarcontrol
