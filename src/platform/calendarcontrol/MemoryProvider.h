#pragma once
// A data provider that keeps events and patterns in memory: the control's own store for a
// connection text that does not name the program's provider, and a store for previews and tests.
// It hands out copies, so the control's objects and the stored ones never alias.
#include "platform/calendarcontrol/CustomProvider.h"
#include <QMap>

namespace calendarcontrol {

class MemoryProvider : public CustomProvider {
public:
    void retrieveDayEvents(const QDate& day, EventList& events) override;
    EventPtr readEvent(int eventId) override;
    PatternPtr readPattern(int patternId) override;
    void createEvent(const EventPtr& event, int& newEventId, bool& done) override;
    void updateEvent(const EventPtr& event, bool& done) override;
    void deleteEvent(const EventPtr& event, bool& done) override;
    void createPattern(const PatternPtr& pattern, int& newPatternId, bool& done) override;
    void updatePattern(const PatternPtr& pattern, bool& done) override;
    void deletePattern(const PatternPtr& pattern, bool& done) override;
    void upcomingEvents(const QDateTime& from, int periodMinutes, EventList& events) override;

    // Direct access for set-up and checks.
    int eventCount() const { return m_events.size(); }
    int patternCount() const { return m_patterns.size(); }
    QList<EventPtr> storedEvents() const { return m_events.values(); }
    EventPtr storedEvent(int id) const { return m_events.value(id); }
    PatternPtr storedPattern(int id) const { return m_patterns.value(id); }
    void clear();

private:
    EventPtr copyOut(const EventPtr& stored) const;
    QMap<int, EventPtr> m_events; // ordinary events, masters and exceptions, by id
    QMap<int, PatternPtr> m_patterns; // without their exceptions (those are event rows)
    int m_nextEventId = 1;
    int m_nextPatternId = 1;
};

} // namespace calendarcontrol
