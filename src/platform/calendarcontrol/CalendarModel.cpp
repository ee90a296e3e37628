#include "platform/calendarcontrol/CalendarModel.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/Recurrence.h"
#include <QSet>
#include <algorithm>

namespace calendarcontrol {

QDateTime CalendarModel::dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

bool CalendarModel::isLongItem(const CalendarEvent& e) {
    if (e.isAllDayEvent()) return true;
    return e.startTime().isValid() && e.endTime().isValid() && wallSecs(e.endTime()) - wallSecs(e.startTime()) >= 24 * 3600;
}

bool CalendarModel::touchesDay(const CalendarEvent& e, const QDate& day) {
    if (!e.startTime().isValid()) return false;
    const qint64 s = wallSecs(e.startTime()), t = wallSecs(e.endTime()), f = wallSecs(day), to = f + 86400;
    if (!e.endTime().isValid() || t <= s) return s >= f && s < to;
    return s < to && t > f;
}

void CalendarModel::clear() {
    m_days.clear();
    m_byDay.clear();
    m_items.clear();
}

void CalendarModel::load(const QList<QDate>& days, const QList<ResourceView>& resources, const PrePopulate& prePopulate) {
    clear();
    m_days = days;
    if (days.isEmpty()) return;
    QDate first = days.first(), last = days.first();
    for (const QDate& d : days) { first = qMin(first, d); last = qMax(last, d); }
    const QDateTime from = dayStart(first), to = dayStart(last.addDays(1));
    QSet<QDate> shown(days.begin(), days.end());

    m_byDay.resize(resources.size());
    m_items.resize(resources.size());
    for (int r = 0; r < resources.size(); ++r) {
        const ResourceView& res = resources[r];
        EventList& items = m_items[r];
        QSet<QString> seen;
        auto take = [&](const EventPtr& e) {
            if (!res.showsSchedule(e->scheduleId())) return;
            const QString key = e->id() != 0 || e->recurrenceState() != RecurrenceNotRecurring
                ? e->itemKey() : QStringLiteral("#%1").arg(quintptr(e.get()));
            if (seen.contains(key)) return;
            seen.insert(key);
            items << e;
        };
        if (res.provider) {
            QSet<int> masters;
            for (const QDate& d : days) {
                for (const EventPtr& e : res.provider->retrieveDayEvents(d)) {
                    if (e->recurrenceState() == RecurrenceMaster) {
                        if (masters.contains(e->id())) continue;
                        masters.insert(e->id());
                        for (const EventPtr& o : expandSeries(e, from, to)) take(o);
                    } else {
                        take(e);
                    }
                }
            }
        }
        QHash<QDate, EventList>& byDay = m_byDay[r];
        for (const EventPtr& e : items) {
            QDate d = qMax(first, e->startTime().date());
            const QDate end = qMin(last, e->endTime().isValid() ? e->endTime().date() : d);
            for (; d <= end; d = d.addDays(1))
                if (shown.contains(d) && touchesDay(*e, d)) byDay[d] << e;
        }
        for (auto it = byDay.begin(); it != byDay.end(); ++it) {
            EventList& l = it.value();
            std::stable_sort(l.begin(), l.end(), [](const EventPtr& a, const EventPtr& b) {
                const bool la = isLongItem(*a), lb = isLongItem(*b);
                if (la != lb) return la;
                const qint64 sa = wallSecs(a->startTime()), sb = wallSecs(b->startTime());
                if (sa != sb) return sa < sb;
                return wallSecs(a->endTime()) > wallSecs(b->endTime());
            });
        }
        if (prePopulate)
            for (const QDate& d : days) {
                EventList& l = byDay[d];
                prePopulate(d, l);
            }
    }
}

const EventList& CalendarModel::events(int resource, const QDate& day) const {
    if (resource < 0 || resource >= m_byDay.size()) return m_empty;
    auto it = m_byDay[resource].constFind(day);
    return it == m_byDay[resource].constEnd() ? m_empty : *it;
}

const EventList& CalendarModel::items(int resource) const {
    if (resource < 0 || resource >= m_items.size()) return m_empty;
    return m_items[resource];
}

} // namespace calendarcontrol
