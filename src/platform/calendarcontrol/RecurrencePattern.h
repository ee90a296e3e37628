#pragma once
// A recurrence rule of the calendar: when the occurrences of a series start, how long each lasts,
// how the series ends, and the changed or deleted occurrences (exceptions) of the series.
//
// The rule's kind and options travel through the data provider as four whole numbers, packed so:
//   OptionsData1  the recurrence type (1 daily, 2 weekly, 3 monthly on a day, 4 monthly on the Nth
//                 day of a kind, 5 yearly on a date, 6 yearly on the Nth day of a kind)
//   OptionsData2  the interval: days (1), weeks (2), months (3, 4); 1 for the yearly types
//   OptionsData3  daily: 1 every work day, 0 every n days; types 3 and 5: the day of the month;
//                 types 4 and 6: which (1 first ... 4 fourth, 5 last); weekly: 0
//   OptionsData4  bits 0-6 the day mask (Sunday 1 ... Saturday 64; types 2, 4, 6);
//                 bits 8-11 the month (types 5 and 6)
// Values of other types are kept in their own fields but are not packed; a pattern read back from
// the four words has the fields of its own type only.
//
// Occurrences are expanded with libical from an RFC 5545 rule. The engine's rules for values a
// rule does not allow: an interval or a number of occurrences below 1 counts as 1; a day of the
// month beyond the month's length falls on the month's last day (31 monthly is 30 April and 28 or
// 29 February; 29 February yearly is 28 February in other years); a weekly mask of 0 repeats on
// the start date's weekday; an Nth-day mask of 0 means any day; which 0 means the first.
#include "platform/calendarcontrol/CalendarTypes.h"
#include "platform/calendarcontrol/CustomProperties.h"
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>
#include <QTime>

namespace calendarcontrol {

class RecurrencePattern : public std::enable_shared_from_this<RecurrencePattern> {
public:
    static PatternPtr create(int id = 0);
    // A deep copy: the exceptions are copied too and refer to the copy.
    PatternPtr clone() const;

    int id() const { return m_id; }
    void setId(int id);
    int masterEventId() const { return m_masterEventId; }
    void setMasterEventId(int id) { m_masterEventId = id; }

    QTime startTime() const { return m_startTime; }
    void setStartTime(const QTime& t) { m_startTime = t; }
    int duration() const { return m_duration; } // minutes
    void setDuration(int minutes) { m_duration = minutes; }
    QDate startDate() const { return m_startDate; }
    void setStartDate(const QDate& d) { m_startDate = d; }
    int endMethod() const { return m_endMethod; }
    void setEndMethod(int m) { m_endMethod = m; }
    QDate endDate() const { return m_endDate; }
    void setEndDate(const QDate& d) { m_endDate = d; }
    int endAfterOccurrences() const { return m_occurrences; }
    void setEndAfterOccurrences(int n) { m_occurrences = n; }

    // The options.
    int recurrenceType() const { return m_type; }
    void setRecurrenceType(int t) { m_type = t; }
    bool isEveryWorkDay() const { return m_everyWorkDay; }
    void setEveryWorkDay(bool b) { m_everyWorkDay = b; }
    int interval() const { return m_interval; }
    void setInterval(int n) { m_interval = n; }
    int dayMask() const { return m_dayMask; }
    void setDayMask(int m) { m_dayMask = m; }
    int dayOfMonth() const { return m_dayOfMonth; }
    void setDayOfMonth(int d) { m_dayOfMonth = d; }
    int whichDay() const { return m_which; }
    void setWhichDay(int w) { m_which = w; }
    int monthOfYear() const { return m_month; }
    void setMonthOfYear(int m) { m_month = m; }

    int optionsData1() const;
    int optionsData2() const;
    int optionsData3() const;
    int optionsData4() const;
    void setOptionsData(int data1, int data2, int data3, int data4);

    CustomProperties& customProperties() { return m_props; }
    const CustomProperties& customProperties() const { return m_props; }

    // Exceptions: events in state 3 whose original start names the occurrence they change or
    // delete. Adding an exception for an occurrence that already has one replaces it.
    int exceptionCount() const { return m_exceptions.size(); }
    EventPtr exception(int index) const { return m_exceptions.value(index); }
    const EventList& exceptions() const { return m_exceptions; }
    void addException(const EventPtr& ev);
    bool removeException(const EventPtr& ev);
    void removeAllExceptions();
    EventPtr findException(const QDateTime& originalStart) const;
    // The ids of the exception rows the pattern held when it was last read from the store or
    // written to it. A save of the series removes from the store only those of them the pattern
    // no longer holds: rows another workstation stored since were never seen here and stay.
    const QList<int>& storedExceptionIds() const { return m_storedExceptionIds; }
    void markExceptionsStored();
    void addStoredExceptionId(int id);

    // The series' master event (kept while something else holds it) and its id.
    EventPtr masterEvent() const { return m_master.lock(); }
    void setMasterEvent(const EventPtr& master);

    // The RFC 5545 rule text (without DTSTART) the engine expands.
    QString ruleText() const;
    // The original start of every occurrence that overlaps [from, to), in order; at most `limit`.
    QList<QDateTime> occurrenceStarts(const QDateTime& from, const QDateTime& to, int limit = 100000) const;
    // The days from `first` to `last` that an occurrence overlaps, each day read as
    // occurrenceStarts reads the range of that one day; one expansion for the whole range.
    QSet<QDate> daysWithOccurrences(const QDate& first, const QDate& last) const;
    // How many times a rule has been expanded in this process (tests of how often a view expands).
    static qint64 expansions();
    // The first occurrence's start, and the last one's (invalid when the series has no end or
    // no occurrence).
    QDateTime firstOccurrenceStart() const;
    QDateTime lastOccurrenceStart() const;
    // The time span the series covers: from the first occurrence's start to the last one's end;
    // a series without end ends on seriesNoEnd().
    QDateTime seriesStart() const;
    QDateTime seriesEnd() const;
    static QDateTime seriesNoEnd();

private:
    RecurrencePattern() = default;
    // The occurrences that overlap [from, to), in order, at most `limit`: each handed over as its
    // wall-clock day, time and reading in seconds.
    void walk(const QDateTime& from, const QDateTime& to, int limit,
              const std::function<void(const QDate&, const QTime&, qint64)>& take) const;
    // The rule's occurrences that overlap [fromW, toW) (wall-clock seconds; without `hasFrom`, all
    // from the first), in order, until `take` answers false; `whole` tells whether the safety bound
    // on the steps cut it short.
    void expand(qint64 fromW, qint64 toW, bool hasFrom, qint64 startW, const QTime& startTime, qint64 durSecs,
                const std::function<bool(const QDate&, const QTime&, qint64)>& take, bool* whole = nullptr) const;
    // The rule as its fields stand: a change to any of them makes the kept occurrences stale.
    std::vector<qint64> ruleKey() const;
    // The occurrences of the last range expanded (somewhat wider than the range asked for), kept
    // while the rule is unchanged: the views, the date picker's page and the next day or week read
    // from them instead of expanding the rule again.
    struct Occurrence {
        QDate day;
        QTime time;
        qint64 wall;
    };
    struct Expanded {
        std::vector<qint64> key;
        qint64 fromW = 0, toW = 0;
        std::vector<Occurrence> occurrences;
    };
    mutable std::shared_ptr<const Expanded> m_expanded;
    static std::shared_ptr<const Expanded> keptExpansion(const std::vector<qint64>& key);
    static void keepExpansion(const std::shared_ptr<const Expanded>& e);
    int m_id = 0;
    int m_masterEventId = 0;
    QTime m_startTime{9, 0};
    int m_duration = 30;
    QDate m_startDate;
    int m_endMethod = EndNone;
    QDate m_endDate;
    int m_occurrences = 10;
    int m_type = RecurrenceWeekly;
    bool m_everyWorkDay = false;
    int m_interval = 1;
    int m_dayMask = 0;
    int m_dayOfMonth = 1;
    int m_which = WhichFirst;
    int m_month = 1;
    CustomProperties m_props;
    EventList m_exceptions;
    QList<int> m_storedExceptionIds;
    std::weak_ptr<CalendarEvent> m_master;
};

} // namespace calendarcontrol
