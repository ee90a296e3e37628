/*
 * Keeps labels and schedules in plain lists searched from the front by id. Adding an id that is
 * already there rewrites that entry in place, so ids stay unique and entries keep the order in
 * which they were first added. The pointers the lookups answer lead into the list itself and hold
 * only until it changes; a missing id gives a null pointer or false.
 */
#include "platform/calendarcontrol/Labels.h"

namespace calendarcontrol {

LabelList LabelList::standard() {
    LabelList l;
    l.add(0, QStringLiteral("Ninguna"), QColor(255, 255, 255));
    l.add(1, QStringLiteral("Importante"), QColor(255, 148, 132));
    l.add(2, QStringLiteral("Negocios"), QColor(132, 156, 231));
    l.add(3, QStringLiteral("Personal"), QColor(165, 222, 99));
    l.add(4, QStringLiteral("Vacaciones"), QColor(231, 231, 214));
    l.add(5, QStringLiteral("Debe asistir"), QColor(255, 198, 132));
    l.add(6, QStringLiteral("Requiere viaje"), QColor(173, 231, 231));
    l.add(7, QStringLiteral("Necesita preparación"), QColor(206, 206, 156));
    l.add(8, QStringLiteral("Cumpleaños"), QColor(189, 173, 239));
    l.add(9, QStringLiteral("Aniversario"), QColor(140, 214, 198));
    l.add(10, QStringLiteral("Llamada telefónica"), QColor(255, 239, 156));
    return l;
}

const CalendarLabel* LabelList::find(int id) const {
    for (const auto& l : m_items)
        if (l.id == id) return &l;
    return nullptr;
}

void LabelList::add(int id, const QString& name, const QColor& color) {
    for (auto& l : m_items)
        if (l.id == id) {
            l.name = name;
            l.color = color;
            return;
        }
    m_items.append({id, name, color});
}

bool LabelList::remove(int id) {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id) {
            m_items.removeAt(i);
            return true;
        }
    return false;
}

const CalendarSchedule* ScheduleList::find(int id) const {
    for (const auto& s : m_items)
        if (s.id == id) return &s;
    return nullptr;
}

// Id 0 asks for the largest id in use plus one: ids 1, 2 and 5 give 6, an empty list gives 1, and
// gaps are not filled. Another id is taken as given, and a schedule that already has it is just
// renamed.
int ScheduleList::add(const QString& name, int id) {
    if (id == 0) {
        for (const auto& s : m_items) id = qMax(id, s.id);
        ++id;
    }
    for (auto& s : m_items)
        if (s.id == id) {
            s.name = name;
            return id;
        }
    m_items.append({id, name});
    return id;
}

bool ScheduleList::remove(int id) {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id) {
            m_items.removeAt(i);
            return true;
        }
    return false;
}

bool ScheduleList::rename(int id, const QString& name) {
    for (auto& s : m_items)
        if (s.id == id) {
            s.name = name;
            return true;
        }
    return false;
}

// An unknown id gives a null string.
QString ScheduleList::name(int id) const {
    const CalendarSchedule* s = find(id);
    return s ? s->name : QString();
}

} // namespace calendarcontrol
