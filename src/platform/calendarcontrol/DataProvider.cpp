#include "platform/calendarcontrol/DataProvider.h"
#include "base/Avisos.h"
#include "base/Secretos.h"
#include "platform/calendarcontrol/Registro.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/MemoryProvider.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include <QDebug>
#include <algorithm>
#include <exception>
#include <optional>

namespace calendarcontrol {

namespace {

const QString kStateProp = QStringLiteral("process_RecurrenceState");
const QString kPatternProp = QStringLiteral("process_RecurrencePatternID");

// A provider request that throws is a request that was not done.
template <typename F>
bool guarded(const char* what, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcCalendario) << "proveedor de datos:" << what
                                << "no se hizo:" << base::OcultaClaves(QString::fromUtf8(e.what()));
    }
    return false;
}

// The requests that make one change of the store: undone together unless the change is kept.
class OneChange {
public:
    explicit OneChange(CustomProvider* t) : m_t(t) {
        if (m_t)
            m_open = guarded("begin change", [&] { m_begun = m_t->beginChange() != CustomProvider::Unit::Failed; }) &&
                     m_begun;
    }
    ~OneChange() {
        if (m_open) guarded("undo change", [&] { m_t->endChange(false); });
    }
    OneChange(const OneChange&) = delete;
    OneChange& operator=(const OneChange&) = delete;
    bool open() const { return m_open; }
    bool keep() {
        if (!m_open) return false;
        m_open = false;
        bool kept = false;
        return guarded("keep change", [&] { kept = m_t->endChange(true); }) && kept;
    }

private:
    CustomProvider* m_t;
    bool m_begun = false;
    bool m_open = false;
};

} // namespace

// Notes the event an entry point writes, before (its id as it comes) and after (a new id).
class WriteNote {
public:
    WriteNote(DataProvider* p, const EventPtr& e) : m_p(p), m_e(e) {
        if (m_p->m_writeDepth++ == 0) m_p->m_noticesBefore = base::Avisos::Publicados();
        m_p->noteWritten(m_e);
    }
    ~WriteNote() {
        m_p->noteWritten(m_e);
        --m_p->m_writeDepth;
    }
    WriteNote(const WriteNote&) = delete;
    WriteNote& operator=(const WriteNote&) = delete;

private:
    DataProvider* m_p;
    EventPtr m_e;
};

DataProvider::DataProvider(QObject* parent) : QObject(parent), m_labels(LabelList::standard()) {}

DataProvider::~DataProvider() = default;

void DataProvider::setConnectionString(const QString& text) {
    close();
    m_connection = text;
}

bool DataProvider::isCustom() const {
    return m_connection.startsWith(QLatin1String("Provider=Custom;"), Qt::CaseInsensitive);
}

void DataProvider::setCustomProvider(CustomProvider* provider) {
    park();
    m_custom = provider;
}

MemoryProvider& DataProvider::ownStore() {
    if (!m_own) m_own = std::make_unique<MemoryProvider>();
    return *m_own;
}

CustomProvider* DataProvider::target() {
    if (!m_open) return nullptr;
    if (isCustom()) return m_custom;
    return &ownStore();
}

bool DataProvider::open() {
    park();
    m_open = isCustom() ? m_custom != nullptr : true;
    // What was read before the provider was closed holds when the store says nothing changed since.
    if (m_parked) {
        Parked kept = std::move(*m_parked);
        m_parked.reset();
        if (m_open && kept.connection == m_connection && currentMark() == kept.mark) {
            m_dayCache = std::move(kept.days);
            m_busyCache = std::move(kept.busy);
            m_patternCache = std::move(kept.patterns);
            m_readSpans = std::move(kept.spans);
            m_generation = kept.generation;
            m_mark = kept.mark;
            m_markTaken = true;
        }
    }
    // Opened again on the same store and part of it (the page's refresh): what readers kept of
    // their last reads still holds.
    const QString scope = isCustom() && m_custom ? m_custom->readScope() : QString();
    const QString key = m_connection + QLatin1Char('\n') + scope;
    if (scope.isEmpty() || key != m_openScope) ++m_openCount;
    m_openScope = key;
    if (m_open) emit dataChanged();
    return m_open;
}

bool DataProvider::create() {
    if (isCustom()) return open();
    ownStore();
    m_open = true;
    return true;
}

void DataProvider::close() {
    park();
    m_open = false;
}

void DataProvider::park() {
    if (!m_mark.isEmpty() && (!m_dayCache.isEmpty() || !m_busyCache.isEmpty()))
        m_parked = Parked{m_connection, m_mark, std::move(m_dayCache), std::move(m_busyCache), std::move(m_patternCache),
                          std::move(m_readSpans), m_generation};
    invalidate();
}

EventPtr DataProvider::createNewEvent(int id) const { return CalendarEvent::create(id); }

PatternPtr DataProvider::createNewPattern(int id) const { return RecurrencePattern::create(id); }

void DataProvider::newGeneration() {
    // One count for every provider: a value is never given twice, so a parked generation taken
    // back names the very answers it was given to.
    static quint64 s_generations = 0;
    m_generation = ++s_generations;
}

void DataProvider::invalidate() {
    newGeneration();
    m_dayCache.clear();
    m_busyCache.clear();
    m_patternCache.clear();
    m_readSpans.clear();
    m_followed = false;
    m_followedWrites.clear();
    m_followedSeries = false;
    m_markTaken = false;
    m_mark.clear();
}

QString DataProvider::currentMark() {
    CustomProvider* t = target();
    QString mark;
    if (!t || !guarded("change mark", [&] { mark = t->changeMark(); })) return QString();
    return mark;
}

void DataProvider::markBeforeRead() {
    if (m_markTaken) return;
    m_markTaken = true;
    m_mark = currentMark();
}

bool DataProvider::refresh() {
    // Answers read after the mark was taken are what the store held then or later: with the same
    // mark now, nothing changed since, and they are what a read would give.
    if (!m_mark.isEmpty() && (!m_dayCache.isEmpty() || !m_busyCache.isEmpty()) && currentMark() == m_mark) return true;
    invalidate();
    return false;
}

bool DataProvider::takeFollowed() {
    const bool f = m_followed;
    m_followed = false;
    return f;
}

QList<DataProvider::FollowedWrite> DataProvider::takeFollowedWrites() {
    QList<FollowedWrite> out;
    if (!m_followedSeries) out.swap(m_followedWrites);
    m_followedWrites.clear();
    m_followedSeries = false;
    return out;
}

void DataProvider::noteRead(const EventPtr& raw, const EventPtr& adopted) {
    if (adopted && adopted->recurrenceState() == RecurrenceNotRecurring && raw->id() != 0)
        m_readSpans.insert(raw->id(), {raw->startTime().date(), raw->endTime().date()});
}

// --- reading ---

EventPtr DataProvider::adopt(const EventPtr& ev) {
    if (!ev) return nullptr;
    const CustomProperties& props = ev->customProperties();
    if (props.contains(kStateProp)) ev->setRecurrenceState(props.property(kStateProp).toInt());
    if (props.contains(kPatternProp)) ev->setRecurrencePatternId(props.property(kPatternProp).toInt());
    const int state = ev->recurrenceState();
    if (state == RecurrenceMaster) {
        const PatternPtr p = getPattern(ev->recurrencePatternId());
        if (!p) {
            qWarning("calendar: the series of event %d has no pattern %d", ev->id(), ev->recurrencePatternId());
            return nullptr;
        }
        ev->setRecurrencePattern(p);
        p->setMasterEvent(ev);
        p->setMasterEventId(ev->id());
    } else if (state != RecurrenceNotRecurring) {
        return nullptr; // occurrences and exceptions reach the views through their series
    }
    return ev;
}

void DataProvider::preloadPatterns(const EventList& raw) {
    CustomProvider* t = target();
    if (!t) return;
    QList<int> ids;
    QSet<int> seen;
    for (const EventPtr& e : raw) {
        const CustomProperties& props = e->customProperties();
        const int state = props.contains(kStateProp) ? props.property(kStateProp).toInt() : e->recurrenceState();
        if (state != RecurrenceMaster) continue;
        const int id = props.contains(kPatternProp) ? props.property(kPatternProp).toInt() : e->recurrencePatternId();
        if (id != 0 && !m_patternCache.contains(id) && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    // One pattern is read as before; a page of series in a few reads instead of two each.
    if (ids.size() < 2) return;
    PatternList read;
    bool answered = false;
    markBeforeRead();
    if (!guarded("read patterns", [&] { answered = t->readPatterns(ids, read); }) || !answered) return;
    ++m_requests;
    for (const PatternPtr& p : read) {
        p->markExceptionsStored();
        m_patternCache.insert(p->id(), p);
    }
}

EventList DataProvider::retrieveDayEvents(const QDate& day) {
    auto it = m_dayCache.constFind(day);
    if (it != m_dayCache.constEnd()) return *it;
    EventList adopted;
    CustomProvider* t = target();
    if (t) {
        EventList raw;
        markBeforeRead();
        ++m_requests;
        guarded("day events", [&] { t->retrieveDayEvents(day, raw); });
        preloadPatterns(raw);
        adopted.reserve(raw.size());
        for (const EventPtr& e : raw)
            if (EventPtr a = adopt(e)) {
                noteRead(e, a);
                adopted << a;
            }
    }
    m_dayCache.insert(day, adopted);
    return adopted;
}

void DataProvider::prefetchDays(const QDate& first, const QDate& last) {
    if (!first.isValid() || !last.isValid() || last < first) return;
    bool allCached = true;
    for (QDate d = first; d <= last && allCached; d = d.addDays(1)) allCached = m_dayCache.contains(d);
    if (allCached) return;
    CustomProvider* t = target();
    if (!t) return;
    EventList raw;
    bool answered = false;
    markBeforeRead();
    if (!guarded("range events", [&] { answered = t->retrieveRangeEvents(first, last, raw); }) || !answered) return;
    ++m_requests;
    preloadPatterns(raw);
    // Each day gets the events whose stored span touches it by date, as the day request selects them.
    QHash<QDate, EventList> days;
    for (QDate d = first; d <= last; d = d.addDays(1)) days.insert(d, EventList());
    for (const EventPtr& e : raw) {
        const EventPtr a = adopt(e);
        if (!a) continue;
        noteRead(e, a);
        const QDate from = qMax(first, e->startTime().date());
        const QDate to = qMin(last, e->endTime().date());
        for (QDate d = from; d <= to; d = d.addDays(1)) days[d] << a;
    }
    for (auto it = days.begin(); it != days.end(); ++it)
        if (!m_dayCache.contains(it.key())) m_dayCache.insert(it.key(), it.value());
}

EventPtr DataProvider::getEvent(int eventId) { return readEvent(eventId, false); }

EventPtr DataProvider::getStoredEvent(int eventId) { return readEvent(eventId, true); }

EventPtr DataProvider::readEvent(int eventId, bool storedPattern) {
    m_readFailed = false;
    CustomProvider* t = target();
    if (!t) return nullptr;
    EventPtr e;
    ++m_requests;
    m_readFailed = !guarded("read event", [&] { e = t->readEvent(eventId); });
    if (!e) return nullptr;
    const CustomProperties& props = e->customProperties();
    if (props.contains(kStateProp)) e->setRecurrenceState(props.property(kStateProp).toInt());
    if (props.contains(kPatternProp)) e->setRecurrencePatternId(props.property(kPatternProp).toInt());
    if (e->recurrenceState() == RecurrenceMaster)
        if (PatternPtr p = storedPattern ? readStoredPattern(e->recurrencePatternId()) : getPattern(e->recurrencePatternId())) {
            e->setRecurrencePattern(p);
            p->setMasterEvent(e);
        }
    return e;
}

PatternPtr DataProvider::getPattern(int patternId) {
    if (patternId == 0) return nullptr;
    if (PatternPtr p = m_patternCache.value(patternId)) return p;
    const PatternPtr p = readStoredPattern(patternId);
    if (p) m_patternCache.insert(patternId, p);
    return p;
}

PatternPtr DataProvider::readStoredPattern(int patternId) {
    CustomProvider* t = target();
    if (!t) return nullptr;
    PatternPtr p;
    markBeforeRead();
    ++m_requests;
    guarded("read pattern", [&] { p = t->readPattern(patternId); });
    if (p) p->markExceptionsStored();
    return p;
}

EventList DataProvider::upcomingEvents(const QDateTime& from, int periodMinutes) {
    EventList out;
    CustomProvider* t = target();
    if (!t) return out;
    EventList raw;
    ++m_requests;
    guarded("upcoming events", [&] { t->upcomingEvents(from, periodMinutes, raw); });
    preloadPatterns(raw);
    for (const EventPtr& e : raw)
        if (EventPtr a = adopt(e)) out << a;
    return out;
}

EventList DataProvider::upcomingEventsBetween(const QDateTime& startFrom, const QDateTime& startTo,
                                             const QDateTime& dueAfter, const QDateTime& dueBy, bool& answered) {
    answered = false;
    EventList out;
    CustomProvider* t = target();
    if (!t) return out;
    EventList raw;
    m_readFailed = false;
    if (!guarded("upcoming events", [&] { answered = t->upcomingEventsBetween(startFrom, startTo, dueAfter, dueBy, raw); })) {
        // A request that failed read nothing, as the whole request would; the caller hears it.
        answered = true;
        m_readFailed = true;
    }
    if (!answered) return out;
    ++m_requests;
    preloadPatterns(raw);
    for (const EventPtr& e : raw)
        if (EventPtr a = adopt(e)) out << a;
    return out;
}

EventList DataProvider::readEvents(const QList<int>& eventIds) {
    EventList out;
    CustomProvider* t = target();
    if (!t || eventIds.isEmpty()) return out;
    EventList raw;
    bool answered = false;
    if (guarded("read events", [&] { answered = t->readEvents(eventIds, raw); }) && answered) {
        ++m_requests;
        for (const EventPtr& e : raw) {
            const CustomProperties& props = e->customProperties();
            if (props.contains(kStateProp)) e->setRecurrenceState(props.property(kStateProp).toInt());
            if (props.contains(kPatternProp)) e->setRecurrencePatternId(props.property(kPatternProp).toInt());
            if (e->recurrenceState() == RecurrenceMaster)
                if (PatternPtr p = getPattern(e->recurrencePatternId())) {
                    e->setRecurrencePattern(p);
                    p->setMasterEvent(e);
                }
            out << e;
        }
        return out;
    }
    for (int id : eventIds)
        if (EventPtr e = getEvent(id)) out << e;
    return out;
}

bool DataProvider::busyDays(const QDate& first, const QDate& last, QSet<QDate>& days, EventList& masters) {
    CustomProvider* t = target();
    if (!t || !first.isValid() || last < first) return false;
    // Kept, as the days' events are, until the next change or Populate: a move within the page
    // asks nothing again.
    const QPair<QDate, QDate> key(first, last);
    if (auto it = m_busyCache.constFind(key); it != m_busyCache.constEnd()) {
        days = it->first;
        masters = it->second;
        return true;
    }
    EventList raw;
    bool answered = false;
    markBeforeRead();
    if (!guarded("busy days", [&] { answered = t->retrieveRangeBusyDays(first, last, days, raw); }) || !answered) {
        days.clear();
        return false;
    }
    ++m_requests;
    preloadPatterns(raw);
    for (const EventPtr& e : raw)
        if (EventPtr a = adopt(e); a && a->recurrenceState() == RecurrenceMaster) masters << a;
    m_busyCache.insert(key, {days, masters});
    return true;
}

void DataProvider::noteWritten(const EventPtr& e) {
    if (!e) return;
    if (e->id() != 0) m_written.insert(e->id());
    if (const EventPtr m = e->masterEvent(); m && m->id() != 0) m_written.insert(m->id());
    if (const PatternPtr p = e->recurrencePattern(); p && p->masterEventId() != 0) m_written.insert(p->masterEventId());
}

QSet<int> DataProvider::takeWrittenIds() {
    QSet<int> out;
    out.swap(m_written);
    return out;
}

// --- requests ---

// One write request: the provider answers through `done`; a request it throws out of, or one
// made while no provider is there, was not done.
template <typename F>
bool DataProvider::request(const char* what, F&& call) {
    CustomProvider* t = target();
    if (!t) return false;
    bool done = false;
    ++m_requests;
    return guarded(what, [&] { call(t, done); }) && done;
}

bool DataProvider::reqCreateEvent(const EventPtr& ev, int& newId) {
    newId = 0;
    return request("create event", [&](CustomProvider* t, bool& done) { t->createEvent(ev, newId, done); });
}

bool DataProvider::reqUpdateEvent(const EventPtr& ev) {
    return request("update event", [&](CustomProvider* t, bool& done) { t->updateEvent(ev, done); });
}

bool DataProvider::reqDeleteEvent(const EventPtr& ev) {
    return request("delete event", [&](CustomProvider* t, bool& done) { t->deleteEvent(ev, done); });
}

bool DataProvider::reqCreatePattern(const PatternPtr& p, int& newId) {
    newId = 0;
    return request("create pattern", [&](CustomProvider* t, bool& done) { t->createPattern(p, newId, done); });
}

bool DataProvider::reqUpdatePattern(const PatternPtr& p) {
    return request("update pattern", [&](CustomProvider* t, bool& done) { t->updatePattern(p, done); });
}

bool DataProvider::reqDeletePattern(const PatternPtr& p) {
    return request("delete pattern", [&](CustomProvider* t, bool& done) { t->deletePattern(p, done); });
}

// --- writing ---

void DataProvider::syncProcessProperties(const EventPtr& ev) const {
    CustomProperties& props = ev->customProperties();
    if (ev->recurrenceState() == RecurrenceException) {
        // Copied from the master with the occurrence; an exception is read through its pattern.
        props.removeProperty(kStateProp);
        props.removeProperty(kPatternProp);
        return;
    }
    if (props.contains(kStateProp)) props.setProperty(kStateProp, ev->recurrenceState());
    if (props.contains(kPatternProp))
        props.setProperty(kPatternProp, ev->recurrenceState() == RecurrenceMaster ? ev->recurrencePatternId() : 0);
}

void DataProvider::syncMasterSpan(const EventPtr& master) const {
    const PatternPtr p = master->recurrencePattern();
    if (!p) return;
    const QDateTime s = p->seriesStart();
    if (!s.isValid()) return;
    master->setStartTime(s);
    master->setEndTime(p->seriesEnd());
}

bool DataProvider::changed(bool ok) {
    invalidate();
    emit dataChanged();
    return ok;
}

bool DataProvider::changedFollowing(bool ok, int id, Earlier earlier) {
    if (!ok || !follow(id, earlier)) return changed(ok);
    m_followed = true;
    m_ownNotices = {m_noticesBefore, base::Avisos::Publicados()};
    emit dataChanged();
    return ok;
}

// A day of thousands of entries is not read again for one of them: the written event (an ordinary
// one, or a series' master with its pattern as stored now) is read as the range read gives it (gone
// when deleted, moved to another agenda or no longer readable) and takes its place in the days
// kept and in the series of the picker's pages. A page's busy days follow where the day's events
// are kept; a page whose day is not kept, or an ordinary event whose earlier span is not known, is
// read again. Anything this cannot tell drops what is kept.
bool DataProvider::follow(int id, Earlier earlier) {
    newGeneration();
    CustomProvider* t = target();
    if (!t || id == 0) return false;
    EventList raw;
    bool answered = false;
    if (!guarded("read written", [&] { answered = t->readRangeEvents({id}, raw); }) || !answered) return false;
    ++m_requests;
    EventPtr now;
    for (const EventPtr& e : raw)
        if (e->id() == id) {
            // A series is read with its pattern and exceptions as stored now.
            const CustomProperties& props = e->customProperties();
            if (props.contains(kPatternProp)) m_patternCache.remove(props.property(kPatternProp).toInt());
            now = adopt(e);
            if (!now) return false;
        }
    const bool master = now && now->recurrenceState() == RecurrenceMaster;
    // Where an ordinary event was, as read.
    std::optional<QPair<QDate, QDate>> was;
    if (const auto it = m_readSpans.constFind(id); it != m_readSpans.cend()) was = *it;
    const bool earlierKnown = earlier != Earlier::Ordinary || was.has_value();
    // A new event has a number no kept day holds: the days of thousands are not walked for it. An
    // ordinary event is kept only on the days of its span as read (none, when it was not read); a
    // series' master may be on any.
    if (earlier != Earlier::New)
        for (auto it = m_dayCache.begin(); it != m_dayCache.end(); ++it) {
            if (earlier == Earlier::Ordinary && (!was || it.key() < was->first || it.key() > was->second)) continue;
            EventList& day = it.value();
            day.removeIf([id](const EventPtr& e) { return e->id() == id; });
        }
    m_readSpans.remove(id);
    QDate from, to;
    if (now) {
        from = now->startTime().date();
        to = now->endTime().date();
        for (auto it = m_dayCache.begin(); it != m_dayCache.end(); ++it)
            if (it.key() >= from && it.key() <= to) it.value() << now;
        if (!master) m_readSpans.insert(id, {from, to});
    }
    for (auto it = m_busyCache.begin(); it != m_busyCache.end();) {
        const QDate first = it.key().first, last = it.key().second;
        QSet<QDate>& days = it.value().first;
        EventList& masters = it.value().second;
        bool known = earlierKnown;
        if (known && was)
            for (QDate d = qMax(first, was->first); d <= qMin(last, was->second); d = d.addDays(1)) {
                const auto kept = m_dayCache.constFind(d);
                if (kept == m_dayCache.cend()) {
                    known = false;
                    break;
                }
                const bool busy = std::any_of(kept->cbegin(), kept->cend(), [](const EventPtr& e) {
                    return e->recurrenceState() == RecurrenceNotRecurring;
                });
                if (busy) days.insert(d);
                else days.remove(d);
            }
        if (!known) {
            it = m_busyCache.erase(it);
            continue;
        }
        masters.removeIf([id](const EventPtr& e) { return e->id() == id; });
        if (now && master) {
            // As the page's series are read: a start before the day after the last, an end not
            // before the first.
            if (now->startTime() < QDateTime(last.addDays(1), QTime(0, 0)) && now->endTime() >= QDateTime(first, QTime(0, 0)))
                masters << now;
        } else if (now) {
            for (QDate d = qMax(first, from); d <= qMin(last, to); d = d.addDays(1)) days.insert(d);
        }
        ++it;
    }
    if (master || earlier == Earlier::Master) m_followedSeries = true;
    else m_followedWrites << FollowedWrite{id, now};
    return true;
}

bool DataProvider::addEvent(const EventPtr& event) {
    const WriteNote note(this, event);
    if (!event || !target()) return false;
    switch (event->recurrenceState()) {
    case RecurrenceMaster:
        if (event->recurrencePattern()) return addMaster(event);
        event->setRecurrenceState(RecurrenceNotRecurring);
        break;
    case RecurrenceOccurrence: event->makeAsRException(); return storeException(event);
    case RecurrenceException: return storeException(event);
    default: break;
    }
    syncProcessProperties(event);
    int id = 0;
    const bool ok = reqCreateEvent(event, id);
    if (ok) event->setId(id);
    return changedFollowing(ok, event->id(), Earlier::New);
}

bool DataProvider::addMaster(const EventPtr& master) {
    const PatternPtr p = master->recurrencePattern();
    syncMasterSpan(master);
    // The pattern and its master are one unit of work where the provider has one: a master that
    // cannot be stored (another workstation holds the table) takes the pattern back with it,
    // without a request that would meet the same lock.
    const CustomProvider::Unit unidad = target()->beginChange();
    if (unidad == CustomProvider::Unit::Failed) return changed(false);
    const bool enUnidad = unidad == CustomProvider::Unit::Open;
    auto deshace = [&] {
        if (enUnidad) target()->endChange(false);
        p->setId(0);
        p->setMasterEventId(0);
        master->setId(0);
        master->setRecurrencePatternId(0);
        return changed(false);
    };
    int pid = 0;
    if (!reqCreatePattern(p, pid)) return deshace();
    p->setId(pid);
    master->setRecurrencePatternId(pid);
    syncProcessProperties(master);
    int eid = 0;
    if (!reqCreateEvent(master, eid)) {
        if (!enUnidad) reqDeletePattern(p); // no series without its master
        return deshace();
    }
    master->setId(eid);
    p->setMasterEventId(eid);
    if (enUnidad && !reqUpdatePattern(p)) return deshace();
    bool ok = enUnidad || reqUpdatePattern(p);
    for (const EventPtr& x : EventList(p->exceptions())) {
        x->setRecurrencePatternId(pid);
        int xid = 0;
        x->setId(0);
        syncProcessProperties(x);
        if (reqCreateEvent(x, xid)) x->setId(xid);
        else ok = false;
    }
    if (enUnidad && !target()->endChange(true)) {
        for (const EventPtr& x : EventList(p->exceptions())) x->setId(0);
        return deshace();
    }
    p->markExceptionsStored();
    return changedFollowing(ok, master->id(), Earlier::New);
}

bool DataProvider::storeException(const EventPtr& exc) {
    PatternPtr p = exc->recurrencePattern();
    if (!p) p = getPattern(exc->recurrencePatternId());
    if (!p) return changed(false);
    const EventPtr master = exc->masterEvent();
    const int masterId = master ? master->id() : p->masterEventId();
    exc->setRecurrencePatternId(p->id());
    syncProcessProperties(exc);
    bool ok = false;
    int rowId = (exc->id() != 0 && exc->id() != masterId) ? exc->id() : 0;
    if (rowId == 0) {
        // The occurrence's row as the store holds it now, not as this copy of the series was read:
        // another workstation may have changed or deleted the occurrence since. The provider
        // checks again inside its write.
        const PatternPtr stored = readStoredPattern(p->id());
        const EventPtr row = (stored ? stored : p)->findException(exc->exceptionStartOrig());
        if (row && row->id() != 0 && row->id() != masterId) rowId = row->id();
    }
    if (rowId != 0) {
        exc->setId(rowId);
        ok = reqUpdateEvent(exc);
    } else {
        exc->setId(0);
        int id = 0;
        ok = reqCreateEvent(exc, id);
        if (ok) exc->setId(id);
    }
    if (ok) {
        p->addException(exc);
        p->addStoredExceptionId(exc->id());
    }
    return changedFollowing(ok, masterId, Earlier::Master);
}

bool DataProvider::dropPattern(int patternId) {
    if (!target()) return false;
    const PatternPtr stored = readStoredPattern(patternId);
    if (!stored) return true;
    bool ok = true;
    for (const EventPtr& x : EventList(stored->exceptions())) ok = reqDeleteEvent(x) && ok;
    return reqDeletePattern(stored) && ok;
}

bool DataProvider::deleteSeries(const EventPtr& master) {
    if (!reqDeleteEvent(master)) return changed(false);
    const int pid = master->recurrencePatternId();
    const bool ok = pid == 0 || dropPattern(pid);
    m_patternCache.remove(pid);
    return changedFollowing(ok, master->id(), Earlier::Master);
}

bool DataProvider::changeEvent(const EventPtr& event) {
    const WriteNote note(this, event);
    if (!event || !target()) return false;
    switch (event->recurrenceState()) {
    case RecurrenceOccurrence: event->makeAsRException(); return storeException(event);
    case RecurrenceException: return storeException(event);
    case RecurrenceMaster: {
        const PatternPtr p = event->recurrencePattern();
        if (!p) break;
        if (event->id() == 0) return addMaster(event);
        syncMasterSpan(event);
        // The exceptions removed, the master and its pattern are stored together or not at all.
        OneChange change(target());
        if (!change.open()) return changed(false);
        const bool newPattern = p->id() <= 0;
        if (newPattern) {
            // Made recurring in the editor: the pattern is new.
            int pid = 0;
            if (!reqCreatePattern(p, pid)) return changed(false);
            p->setId(pid);
            event->setRecurrencePatternId(pid);
        } else {
            // The exception rows this copy was read with and no longer holds leave the store: the
            // operator removed them. Rows stored since (another workstation's changed or deleted
            // occurrence) were never in this copy and are not this save's to remove.
            for (int id : p->storedExceptionIds()) {
                bool kept = false;
                for (const EventPtr& x : p->exceptions()) kept = kept || x->id() == id;
                if (kept) continue;
                const EventPtr row = createNewEvent(id);
                row->setRecurrenceState(RecurrenceException);
                row->setRecurrencePatternId(p->id());
                if (!reqDeleteEvent(row)) return changed(false);
            }
        }
        p->setMasterEventId(event->id());
        syncProcessProperties(event);
        if (!reqUpdateEvent(event) || !reqUpdatePattern(p) || !change.keep()) {
            if (newPattern) {
                p->setId(0);
                event->setRecurrencePatternId(0);
            }
            return changed(false);
        }
        p->markExceptionsStored();
        return changedFollowing(true, event->id(), newPattern ? Earlier::Ordinary : Earlier::Master);
    }
    default: break;
    }
    if (event->id() == 0) return addEvent(event);
    bool ok = true;
    const bool wasSeries = event->removedPatternId() != 0;
    if (wasSeries) {
        ok = dropPattern(event->removedPatternId());
        m_patternCache.remove(event->removedPatternId());
        event->clearRemovedPatternId();
    }
    syncProcessProperties(event);
    ok = reqUpdateEvent(event) && ok;
    return changedFollowing(ok, event->id(), wasSeries ? Earlier::Master : Earlier::Ordinary);
}

bool DataProvider::deleteEvent(const EventPtr& event) {
    const WriteNote note(this, event);
    if (!event || !target()) return false;
    switch (event->recurrenceState()) {
    case RecurrenceMaster: return deleteSeries(event);
    case RecurrenceOccurrence: {
        EventPtr x = event->cloneEvent();
        x->makeAsRException();
        x->setExceptionDeleted(true);
        return storeException(x);
    }
    case RecurrenceException: event->setExceptionDeleted(true); return storeException(event);
    default: return changedFollowing(reqDeleteEvent(event), event->id(), Earlier::Ordinary);
    }
}

} // namespace calendarcontrol
