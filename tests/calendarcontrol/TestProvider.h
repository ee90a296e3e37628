/*
 * Stands between the calendar and the in-memory store so that a test can see which requests
 * arrived and make them fail. The overrides write their line to the log first and then pass the
 * call on, so a refused or failing request is logged as well. A refused write returns without
 * touching the caller's newId or done, which is how the caller learns that nothing was stored.
 * Tests fill the store through put(), which goes around both the log and the switches, and then
 * read the log or writes().
 */
#pragma once
// The provider the tests install: the in-memory store with a log of the requests it received and
// switches to refuse writes, as a database provider whose statements fail would.
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/MemoryProvider.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include <QStringList>

namespace calendartest {

using namespace calendarcontrol;

class TestProvider : public MemoryProvider {
public:
    QStringList log; // "day 2025-03-10", "create event", "update event 4", ...
    bool refuseWrites = false;
    // Makes reading a day fail with an exception, after the request is logged; the other requests
    // are not affected.
    bool throwOnDay = false;
    // Set before the refusal is looked at, so it also holds the event of an update that was
    // refused.
    EventPtr lastUpdated;

    void retrieveDayEvents(const QDate& day, EventList& events) override {
        log << QStringLiteral("day ") + day.toString(Qt::ISODate);
        if (throwOnDay) throw std::runtime_error("database gone");
        MemoryProvider::retrieveDayEvents(day, events);
    }
    EventPtr readEvent(int id) override {
        log << QStringLiteral("read event %1").arg(id);
        return MemoryProvider::readEvent(id);
    }
    PatternPtr readPattern(int id) override {
        log << QStringLiteral("read pattern %1").arg(id);
        return MemoryProvider::readPattern(id);
    }
    void createEvent(const EventPtr& e, int& newId, bool& done) override {
        log << QStringLiteral("create event");
        if (!refuseWrites) MemoryProvider::createEvent(e, newId, done);
    }
    void updateEvent(const EventPtr& e, bool& done) override {
        log << QStringLiteral("update event %1").arg(e->id());
        lastUpdated = e;
        if (!refuseWrites) MemoryProvider::updateEvent(e, done);
    }
    void deleteEvent(const EventPtr& e, bool& done) override {
        log << QStringLiteral("delete event %1").arg(e->id());
        if (!refuseWrites) MemoryProvider::deleteEvent(e, done);
    }
    void createPattern(const PatternPtr& p, int& newId, bool& done) override {
        log << QStringLiteral("create pattern");
        if (!refuseWrites) MemoryProvider::createPattern(p, newId, done);
    }
    void updatePattern(const PatternPtr& p, bool& done) override {
        log << QStringLiteral("update pattern %1").arg(p->id());
        if (!refuseWrites) MemoryProvider::updatePattern(p, done);
    }
    void deletePattern(const PatternPtr& p, bool& done) override {
        log << QStringLiteral("delete pattern %1").arg(p->id());
        if (!refuseWrites) MemoryProvider::deletePattern(p, done);
    }
    void upcomingEvents(const QDateTime& from, int minutes, EventList& events) override {
        log << QStringLiteral("upcoming");
        MemoryProvider::upcomingEvents(from, minutes, events);
    }
    // Keeps what is left after the read requests are taken out by their wording: "day 2025-03-11",
    // "read event 3", "create event" gives "create event". A new read request logged with other
    // words would count as a write here.
    QStringList writes() const {
        QStringList w;
        for (const QString& s : log)
            if (!s.startsWith(QLatin1String("day ")) && !s.startsWith(QLatin1String("read")) &&
                s != QLatin1String("upcoming"))
                w << s;
        return w;
    }

    // Stores an event directly (no request logged) and answers its id.
    int put(const QString& subject, const QDateTime& start, const QDateTime& end, int label = 0, bool allDay = false) {
        EventPtr e = CalendarEvent::create();
        e->setSubject(subject);
        e->setStartTime(start);
        e->setEndTime(end);
        e->setLabelId(label);
        e->setAllDayEvent(allDay);
        int id = 0;
        bool done = false;
        // The call names the base class, so it works even while writes are refused. The id stays 0
        // if the store gives none.
        MemoryProvider::createEvent(e, id, done);
        return id;
    }
};

} // namespace calendartest
