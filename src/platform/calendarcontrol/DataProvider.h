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
// Every write ends with dataChanged(); the control then reads the shown days again.
#include "platform/calendarcontrol/CalendarTypes.h"
#include "platform/calendarcontrol/CustomProvider.h"
#include "platform/calendarcontrol/Labels.h"
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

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
    // The last getEvent could not read the store (as opposed to finding no such event).
    bool lastReadFailed() const { return m_readFailed; }
    PatternPtr getPattern(int patternId);
    EventList upcomingEvents(const QDateTime& from, int periodMinutes);
    // Drops the cached answers.
    void invalidate();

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

    QString m_connection;
    CustomProvider* m_custom = nullptr;
    std::unique_ptr<MemoryProvider> m_own;
    bool m_open = false;
    int m_cacheMode = 0;
    int m_requests = 0;
    bool m_readFailed = false;
    QHash<QDate, EventList> m_dayCache;
    QHash<int, PatternPtr> m_patternCache;
    LabelList m_labels;
    ScheduleList m_schedules;
};

} // namespace calendarcontrol
