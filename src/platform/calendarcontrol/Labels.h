#pragma once
// The control's event labels (id, name, colour) and schedules (id, name).
#include <QColor>
#include <QList>
#include <QString>

namespace calendarcontrol {

struct CalendarLabel {
    int id = 0;
    QString name;
    QColor color;
};

class LabelList {
public:
    // The standard labels, in Spanish.
    static LabelList standard();
    int count() const { return m_items.size(); }
    const CalendarLabel& item(int index) const { return m_items.at(index); } // from 0
    const CalendarLabel* find(int id) const;
    void add(int id, const QString& name, const QColor& color);
    bool remove(int id);
    void removeAll() { m_items.clear(); }
    const QList<CalendarLabel>& items() const { return m_items; }

private:
    QList<CalendarLabel> m_items;
};

struct CalendarSchedule {
    int id = 0;
    QString name;
};

class ScheduleList {
public:
    int count() const { return m_items.size(); }
    const CalendarSchedule& item(int index) const { return m_items.at(index); }
    const CalendarSchedule* find(int id) const;
    // Adds a schedule; id 0 takes the next free id. Answers the id.
    int add(const QString& name, int id = 0);
    bool remove(int id);
    bool rename(int id, const QString& name);
    QString name(int id) const;
    void removeAll() { m_items.clear(); }
    const QList<CalendarSchedule>& items() const { return m_items; }

private:
    QList<CalendarSchedule> m_items;
};

} // namespace calendarcontrol
