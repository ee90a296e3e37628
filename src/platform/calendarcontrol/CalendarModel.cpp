#include "platform/calendarcontrol/CalendarModel.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/Recurrence.h"
#include <QSet>
#include <algorithm>

namespace calendarcontrol {

QDateTime CalendarModel::dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

bool CalendarModel::isLongItem(const CalendarEvent& e) { return e.isLongItem(); }

bool CalendarModel::touchesDay(const CalendarEvent& e, const QDate& day) {
    if (!e.startTime().isValid()) return false;
    const qint64 s = wallSecs(e.startTime()), t = wallSecs(e.endTime()), f = wallSecs(day), to = f + 86400;
    if (!e.endTime().isValid() || t <= s) return s >= f && s < to;
    return s < to && t > f;
}

void CalendarModel::clear() {
    m_days.clear();
    m_byDay.clear();
    m_beforeHook.clear();
    m_items.clear();
}

namespace {

// The order of a day's items in the views: long items first, then by start, the longer first.
struct Orden {
    qint64 start, end;
    bool isLong;
    static Orden of(const CalendarEvent& e) {
        return {wallSecs(e.startTime()), wallSecs(e.endTime()), CalendarModel::isLongItem(e)};
    }
    bool operator<(const Orden& y) const {
        if (isLong != y.isLong) return isLong;
        if (start != y.start) return start < y.start;
        return end > y.end;
    }
};

} // namespace

bool CalendarModel::replaceItem(int id, const EventPtr& now, const QList<ResourceView>& resources,
                                const PrePopulate& prePopulate) {
    if (id == 0 || m_days.size() != 1 || resources.size() != m_items.size() || m_beforeHook.size() != m_items.size())
        return false;
    if (now && (now->id() != id || now->recurrenceState() != RecurrenceNotRecurring)) return false;
    const QDate day = m_days.first();
    const auto same = [id](const EventPtr& e) { return e->recurrenceState() == RecurrenceNotRecurring && e->id() == id; };
    // The provider keeps the event on the days of its stored span, by date (as its reads give it).
    const bool kept = now && now->startTime().date() <= day && day <= now->endTime().date();
    for (int r = 0; r < resources.size(); ++r) {
        const bool shows = kept && resources[r].showsSchedule(now->scheduleId());
        EventList& items = m_items[r];
        items.removeIf(same);
        // Last, as the kept day lists it after the write, and so the last a load would take.
        if (shows) items << now;
        EventList& raw = m_beforeHook[r][day];
        raw.removeIf(same);
        if (shows && touchesDay(*now, day)) {
            const Orden key = Orden::of(*now);
            const auto at = std::upper_bound(raw.begin(), raw.end(), key,
                                             [](const Orden& k, const EventPtr& e) { return k < Orden::of(*e); });
            raw.insert(at, now);
        }
        EventList l = raw;
        if (prePopulate) prePopulate(day, l);
        m_byDay[r][day] = l;
    }
    return true;
}

void CalendarModel::load(const QList<QDate>& days, const QList<ResourceView>& resources, const PrePopulate& prePopulate) {
    clear();
    m_days = days;
    if (days.isEmpty()) return;
    QDate first = days.first(), last = days.first();
    for (const QDate& d : days) {
        first = qMin(first, d);
        last = qMax(last, d);
    }
    const QDateTime from = dayStart(first), to = dayStart(last.addDays(1));
    // The shown days by their place from the first: a day of thousands of items looks each one's
    // days up here instead of hashing dates.
    const qint64 span = first.daysTo(last) + 1;
    std::vector<char> shown(static_cast<size_t>(span), 0);
    for (const QDate& d : days) shown[size_t(first.daysTo(d))] = 1;

    m_byDay.resize(resources.size());
    m_beforeHook.resize(resources.size());
    m_items.resize(resources.size());
    for (int r = 0; r < resources.size(); ++r) {
        const ResourceView& res = resources[r];
        EventList& items = m_items[r];
        // An item is taken once: stored events by id (their item key), occurrences and exceptions
        // by their item key, unsaved events (id 0) by object. A view's days read at once hand the
        // same objects to several days, so this runs for every event of every day.
        QSet<int> seenIds;
        QSet<QString> seenKeys;
        QSet<const CalendarEvent*> seenObjects;
        auto take = [&](const EventPtr& e) {
            if (!res.showsSchedule(e->scheduleId())) return;
            const int state = e->recurrenceState();
            bool fresh;
            if (state == RecurrenceNotRecurring && e->id() == 0) {
                fresh = !seenObjects.contains(e.get());
                if (fresh) seenObjects.insert(e.get());
            } else if (state == RecurrenceNotRecurring || state == RecurrenceMaster) {
                fresh = !seenIds.contains(e->id());
                if (fresh) seenIds.insert(e->id());
            } else {
                const QString key = e->itemKey();
                fresh = !seenKeys.contains(key);
                if (fresh) seenKeys.insert(key);
            }
            if (fresh) items << e;
        };
        if (res.provider) {
            res.provider->prefetchDays(first, last);
            QList<EventList> lists;
            lists.reserve(days.size());
            qsizetype total = 0;
            for (const QDate& d : days) {
                lists << res.provider->retrieveDayEvents(d);
                total += lists.last().size();
            }
            seenIds.reserve(total);
            items.reserve(total);
            QSet<int> masters;
            for (const EventList& list : std::as_const(lists)) {
                for (const EventPtr& e : list) {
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
        // Each item goes to the shown days its span touches, in the order of the views: long items
        // first, then by start, the longer first. The times are worked out once per item.
        std::vector<Orden> entries;
        entries.reserve(size_t(items.size()));
        std::vector<std::vector<int>> placed(static_cast<size_t>(span));
        const qint64 firstSecs = wallSecs(first);
        for (int i = 0; i < items.size(); ++i) {
            const CalendarEvent& e = *items[i];
            const QDateTime& start = e.startTime();
            const QDateTime& finish = e.endTime();
            const bool valid = start.isValid();
            const qint64 s = wallSecs(start), t = wallSecs(finish);
            entries.push_back({s, t, isLongItem(e)});
            if (!valid) continue;
            const bool endValid = finish.isValid();
            const bool instant = !endValid || t <= s;
            const QDate startDay = start.date();
            const qint64 a = qMax<qint64>(0, first.daysTo(startDay));
            const qint64 b = qMin<qint64>(span - 1, endValid ? first.daysTo(finish.date()) : first.daysTo(startDay));
            for (qint64 k = a; k <= b; ++k) {
                if (!shown[size_t(k)]) continue;
                const qint64 f = firstSecs + k * 86400, to = f + 86400;
                if (instant ? (s >= f && s < to) : (s < to && t > f)) placed[size_t(k)].push_back(i);
            }
        }
        QHash<QDate, EventList>& byDay = m_byDay[r];
        for (qint64 k = 0; k < span; ++k) {
            std::vector<int>& l = placed[size_t(k)];
            if (l.empty()) continue;
            std::stable_sort(l.begin(), l.end(), [&](int a, int b) { return entries[size_t(a)] < entries[size_t(b)]; });
            EventList& out = byDay[first.addDays(k)];
            out.reserve(qsizetype(l.size()));
            for (int i : l) out << items[i];
        }
        for (const QDate& d : days) {
            EventList& l = byDay[d];
            m_beforeHook[r][d] = l;
            if (prePopulate) prePopulate(d, l);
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
