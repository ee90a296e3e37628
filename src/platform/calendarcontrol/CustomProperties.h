#pragma once
// The named values an event or a pattern carries beside its fixed members (the mark-up text, the
// "process_*" values of the data provider, anything a page adds), in the order they were first
// set; and the event's list of custom icon numbers. Both save themselves to one text that the data
// provider stores as it is and hands back later.
//
// Text form of the property set (empty set: empty text):
//   <CustomProperties><Property Name="n" Type="string" Value="v"/>...</CustomProperties>
// Type is one of string, int, double, bool, datetime (ISO), null. Text form of the icon list:
// the numbers separated by commas ("-1,3,5"); empty list: empty text.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace calendarcontrol {

class CustomProperties {
public:
    int count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    QStringList names() const; // in order
    QString nameAt(int index) const; // from 0
    bool contains(const QString& name) const;
    QVariant property(const QString& name) const; // invalid QVariant when absent
    // Sets a value; a new name goes to the end, an existing one keeps its place.
    void setProperty(const QString& name, const QVariant& value);
    // Room for n properties without growing again (a reader that sets several in a row).
    void reserve(int n) { m_items.reserve(n); }
    bool removeProperty(const QString& name);
    void removeAll() { m_items.clear(); }

    QString saveToText() const;
    // Replaces the set with the one in `text`. An empty text gives an empty set. A text that is not
    // a property set leaves the set empty and answers false.
    bool loadFromText(const QString& text);

    bool operator==(const CustomProperties& o) const { return m_items == o.m_items; }

private:
    int indexOf(const QString& name) const;
    QList<QPair<QString, QVariant>> m_items;
};

class CustomIcons {
public:
    const QList<int>& ids() const { return m_ids; }
    int count() const { return m_ids.size(); }
    void add(int id) { m_ids.append(id); }
    void removeAll() { m_ids.clear(); }
    QString saveToText() const;
    bool loadFromText(const QString& text); // false (and an empty list) when not a number list
    bool operator==(const CustomIcons& o) const { return m_ids == o.m_ids; }

private:
    QList<int> m_ids;
};

} // namespace calendarcontrol
