#pragma once
// What the views show: for every shown day and every resource (schedule group), the items that
// touch the day (ordinary events, occurrences and changed exceptions of series), read from the
// data provider once per data change and sorted for display.
#include "platform/calendarcontrol/CalendarTypes.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

namespace calendarcontrol {

class DataProvider;

// One group of columns of the views: a provider and the schedules it shows (none: all).
struct ResourceView {
    QString name;
    DataProvider* provider = nullptr;
    QList<int> scheduleIds;
    bool showsSchedule(int scheduleId) const { return scheduleIds.isEmpty() || scheduleIds.contains(scheduleId); }
    bool operator==(const ResourceView& o) const {
        return name == o.name && provider == o.provider && scheduleIds == o.scheduleIds;
    }
};

class CalendarModel {
public:
    using PrePopulate = std::function<void(const QDate&, EventList&)>;

    // Reads the days for every resource. `prePopulate` sees each day's list before the views do.
    void load(const QList<QDate>& days, const QList<ResourceView>& resources, const PrePopulate& prePopulate = {});
    // After a write of one ordinary event that its provider followed into the days it keeps: the
    // items of that id give way to `now` (null: none), placed as load() places it, and each day's
    // list goes through `prePopulate` again from what load() had before it, so the model is the one
    // a load would build, without going over a day of thousands of items. Only for a single shown
    // day; false, changing nothing, when it does not apply (the caller loads).
    bool replaceItem(int id, const EventPtr& now, const QList<ResourceView>& resources, const PrePopulate& prePopulate = {});
    void clear();

    const QList<QDate>& days() const { return m_days; }
    int resourceCount() const { return m_byDay.size(); }
    // The items of a day for one resource, ordered: long and all-day items first, then by start.
    const EventList& events(int resource, const QDate& day) const;
    // The distinct items of one resource over the shown days.
    const EventList& items(int resource) const;
    // Whether an item belongs in the all-day area of the day view (all-day, or a day or longer).
    static bool isLongItem(const CalendarEvent& e);
    // Days [first, last] of the shown days an item touches.
    static QDateTime dayStart(const QDate& d);
    static bool touchesDay(const CalendarEvent& e, const QDate& day);

private:
    QList<QDate> m_days;
    QVector<QHash<QDate, EventList>> m_byDay;
    QVector<QHash<QDate, EventList>> m_beforeHook; // each day's list as placed, before prePopulate
    QVector<EventList> m_items;
    EventList m_empty;
};

} // namespace calendarcontrol
