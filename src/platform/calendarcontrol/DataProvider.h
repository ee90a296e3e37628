#pragma once
// The control's data provider: what the control (and the page, through the control) calls to
// read and change appointments. A connection text that starts with "Provider=Custom;" routes every
// request to the CustomProvider the program installs; any other text is served by the control's
// own in-memory store.
//
// Changing a recurring series takes several requests, made in this order:
//  - adding a master: create the pattern, create the master (naming the pattern), then update the
//    pattern with the master's id; a master that cannot be created takes its pattern back out;
//  - changing an occurrence: it becomes an exception row (create), or the exception row it already
//    has is updated;
//  - deleting an occurrence: a deleted exception is created (or the exception is marked deleted);
//  - deleting a master: the master, then each of its exception rows, then the pattern;
//  - a master whose recurrence was removed: its exception rows and pattern are deleted, then the
//    event is updated.
// Every write ends with dataChanged(). After a write of an ordinary event the provider reads that
// event again as a range read gives it and puts it in the days and busy days it keeps (what the
// write changed, and nothing else, is read); the populate that follows builds the views from them.
// Any other write drops what is kept, and the control reads the shown days again.
#include "platform/calendarcontrol/CalendarTypes.h"
#include "platform/calendarcontrol/CustomProvider.h"
#include "platform/calendarcontrol/Labels.h"
#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace calendarcontrol {

class MemoryProvider;

class DataProvider : public QObject {
    Q_OBJECT
public:
    explicit DataProvider(QObject* parent = nullptr);
    ~DataProvider() override;

    QString connectionString() const { return m_connection; }
    // A new connection text closes the provider.
    void setConnectionString(const QString& text);
    bool isCustom() const;
    // The program's provider object for "Provider=Custom;" texts (not owned; may be null).
    void setCustomProvider(CustomProvider* provider);
    CustomProvider* customProvider() const { return m_custom; }
    // The numeric caching option: 1 keeps the answers for days already read until the next
    // Populate or change; 0 asks the provider again whenever the shown days change.
    int cacheMode() const { return m_cacheMode; }
    void setCacheMode(int mode) { m_cacheMode = mode; }

    // Opens the store: true for the program's provider when one is installed, and for the
    // control's own store. Create() makes the store (the own store is always there).
    bool open();
    bool create();
    void close();
    bool isOpen() const { return m_open; }

    // Factory: a new empty event or pattern with the given id.
    EventPtr createNewEvent(int id = 0) const;
    PatternPtr createNewPattern(int id = 0) const;

    // --- reading (events come back with their state and, for masters, their pattern) ---
    EventList retrieveDayEvents(const QDate& day);
    // Reads the days from `first` to `last` at once when the provider can (one request), so the
    // day requests that follow are answered from it; days already read are not asked again.
    void prefetchDays(const QDate& first, const QDate& last);
    EventPtr getEvent(int eventId);
    // The same with a master's pattern and exceptions read as stored now, leaving what is kept alone.
    EventPtr getStoredEvent(int eventId);
    // Whether the day's events are read already (answered without a request).
    bool isDayCached(const QDate& day) const { return m_dayCache.contains(day); }
    // The last getEvent (or upcomingEventsBetween) could not read the store (as opposed to finding
    // no such event).
    bool lastReadFailed() const { return m_readFailed; }
    PatternPtr getPattern(int patternId);
    EventList upcomingEvents(const QDateTime& from, int periodMinutes);
    // The upcoming request of a check that knows when it last looked (CustomProvider::
    // upcomingEventsBetween); `answered` is false, and nothing is read, when the provider answers
    // the whole request only.
    EventList upcomingEventsBetween(const QDateTime& startFrom, const QDateTime& startTo, const QDateTime& dueAfter,
                                    const QDateTime& dueBy, bool& answered);
    // The stored events of the given ids that exist (ordinary ones and masters, with their
    // patterns): one request when the provider reads so, else one request each.
    EventList readEvents(const QList<int>& eventIds);
    // The days from `first` to `last` that hold an ordinary event, and the masters listed on them,
    // without building the ordinary events (CustomProvider::retrieveRangeBusyDays); false when the
    // provider cannot tell (the caller reads the days' events instead).
    bool busyDays(const QDate& first, const QDate& last, QSet<QDate>& days, EventList& masters);
    // The stored events written through this provider (added, changed, deleted) since the last
    // call: their ids, and for an occurrence or exception its master's.
    QSet<int> takeWrittenIds();
    // How many times the store was opened on another store or part of it (CustomProvider::
    // readScope): a reader that keeps track of what it last read starts again after such an opening.
    int openCount() const { return m_openCount; }
    // Drops the cached answers.
    void invalidate();
    // A refresh: keeps the cached answers when the provider's change mark (CustomProvider::
    // changeMark) is the one it gave before they were read, and drops them otherwise. Answers
    // whether they were kept.
    bool refresh();
    // Changes whenever an answer given from the cached answers could be another now (they were
    // dropped, or a write was followed into them); the same value again when the answers parked at
    // a closing are taken back. A reader that built something from the answers keeps it while this
    // holds.
    quint64 generation() const { return m_generation; }
    // Whether this provider's own write was followed into the cached answers since the last call
    // (and they were not dropped since): the populate that comes with the write builds on them
    // instead of reading again.
    bool takeFollowed();
    // The writes followed into the kept days since the last call, each as the ordinary event's id
    // and what the kept days hold of it now (null: nothing, it was deleted or left what is read);
    // empty when a series was among them (its occurrences change) or what was kept was dropped since.
    struct FollowedWrite {
        int id = 0;
        EventPtr now;
    };
    QList<FollowedWrite> takeFollowedWrites();
    // The count of notices published (base::Avisos::Publicados) before and after the last write the
    // provider followed: a notice in between is that write's own (an order moved with its entry).
    QPair<quint64, quint64> ownWriteNotices() const { return m_ownNotices; }

    // --- writing: each answers whether the provider did it ---
    bool addEvent(const EventPtr& event);
    bool changeEvent(const EventPtr& event);
    bool deleteEvent(const EventPtr& event);

    LabelList& labels() { return m_labels; }
    ScheduleList& schedules() { return m_schedules; }

    // The control's own store (for connection texts that are not custom).
    MemoryProvider& ownStore();
    // How many requests went to the provider (for tests and benchmarks).
    int requestCount() const { return m_requests; }

signals:
    void dataChanged();

private:
    CustomProvider* target();
    EventPtr adopt(const EventPtr& ev);
    EventPtr readEvent(int eventId, bool storedPattern);
    // The patterns of the series among `raw` that are not kept yet, read together where the
    // provider can, before each is adopted.
    void preloadPatterns(const EventList& raw);
    // The pattern as the store has it now, with its exceptions (the cache is not used).
    PatternPtr readStoredPattern(int patternId);
    void syncProcessProperties(const EventPtr& ev) const;
    void syncMasterSpan(const EventPtr& master) const;
    template <typename F>
    bool request(const char* what, F&& call);
    bool reqCreateEvent(const EventPtr& ev, int& newId);
    bool reqUpdateEvent(const EventPtr& ev);
    bool reqDeleteEvent(const EventPtr& ev);
    bool reqCreatePattern(const PatternPtr& p, int& newId);
    bool reqUpdatePattern(const PatternPtr& p);
    bool reqDeletePattern(const PatternPtr& p);
    bool addMaster(const EventPtr& master);
    bool storeException(const EventPtr& exception);
    bool deleteSeries(const EventPtr& master);
    bool dropPattern(int patternId);
    bool changed(bool ok);
    // What a written event was before the write: not stored, an ordinary event, a series' master.
    enum class Earlier { New, Ordinary, Master };
    // The end of a write of the event `id` (the master's, for a series): follows it into the
    // caches, or drops them as changed() does.
    bool changedFollowing(bool ok, int id, Earlier earlier);
    bool follow(int id, Earlier earlier);
    void noteRead(const EventPtr& raw, const EventPtr& adopted);
    // Before a read that fills the cached answers: the first since they were dropped takes the
    // provider's change mark, which they hold to.
    void markBeforeRead();
    QString currentMark();
    // What close() leaves aside: the cached answers, with the mark they hold to and the connection
    // text, taken back by an opening of the same store, part and mark (the page's refresh opens
    // the provider again).
    struct Parked {
        QString connection, mark;
        QHash<QDate, EventList> days;
        QHash<QPair<QDate, QDate>, std::pair<QSet<QDate>, EventList>> busy;
        QHash<int, PatternPtr> patterns;
        QHash<int, QPair<QDate, QDate>> spans;
        quint64 generation = 0;
    };
    void park();
    void newGeneration();
    void noteWritten(const EventPtr& event);
    friend class WriteNote;

    QString m_connection;
    CustomProvider* m_custom = nullptr;
    std::unique_ptr<MemoryProvider> m_own;
    bool m_open = false;
    int m_cacheMode = 0;
    int m_requests = 0;
    bool m_readFailed = false;
    int m_openCount = 0;
    QString m_openScope;
    QSet<int> m_written;
    QHash<QDate, EventList> m_dayCache;
    QHash<QPair<QDate, QDate>, std::pair<QSet<QDate>, EventList>> m_busyCache;
    QHash<int, PatternPtr> m_patternCache;
    // The stored span (first and last date) of each ordinary event in the day cache, as read.
    QHash<int, QPair<QDate, QDate>> m_readSpans;
    bool m_followed = false;
    QList<FollowedWrite> m_followedWrites;
    bool m_followedSeries = false;
    bool m_markTaken = false;
    QString m_mark; // the change mark the cached answers hold to (empty: none)
    std::optional<Parked> m_parked;
    quint64 m_generation = 0;
    int m_writeDepth = 0;
    quint64 m_noticesBefore = 0;
    QPair<quint64, quint64> m_ownNotices{1, 0};
    LabelList m_labels;
    ScheduleList m_schedules;
};

} // namespace calendarcontrol
