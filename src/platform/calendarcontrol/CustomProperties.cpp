/*
 * Keeps a small ordered list of named values, and a list of icon numbers, and turns each into one
 * text and back. Lookups and changes by name go through one linear search. Saving writes a type
 * word beside each value's text, and loading uses that word to rebuild the value, so the two
 * directions must agree on the words. Both loaders empty their list first and fill it only once
 * the whole text has been read without error.
 */
#include "platform/calendarcontrol/CustomProperties.h"
#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace calendarcontrol {

// Exact, case-sensitive match. Names stay unique because setting and loading both replace the
// value of a name already present.
int CustomProperties::indexOf(const QString& name) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].first == name) return i;
    return -1;
}

QStringList CustomProperties::names() const {
    QStringList out;
    out.reserve(m_items.size());
    for (const auto& it : m_items) out << it.first;
    return out;
}

QString CustomProperties::nameAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index].first : QString();
}

bool CustomProperties::contains(const QString& name) const { return indexOf(name) >= 0; }

QVariant CustomProperties::property(const QString& name) const {
    const int i = indexOf(name);
    return i >= 0 ? m_items[i].second : QVariant();
}

void CustomProperties::setProperty(const QString& name, const QVariant& value) {
    const int i = indexOf(name);
    if (i >= 0) m_items[i].second = value;
    else m_items.append({name, value});
}

// Later entries move down one place, so an index used with nameAt() before the removal may then
// name another property.
bool CustomProperties::removeProperty(const QString& name) {
    const int i = indexOf(name);
    if (i < 0) return false;
    m_items.removeAt(i);
    return true;
}

namespace {

QString typeName(const QVariant& v) {
    // Only an invalid QVariant is "null"; a valid QVariant holding a null QString is still saved
    // as "string".
    if (v.isNull() && !v.isValid()) return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt: return QStringLiteral("int");
    case QMetaType::Double:
    case QMetaType::Float: return QStringLiteral("double");
    case QMetaType::Bool: return QStringLiteral("bool");
    case QMetaType::QDateTime:
    case QMetaType::QDate: return QStringLiteral("datetime");
    default: return QStringLiteral("string");
    }
}

QString valueText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    // 17 significant digits bring a double back exactly: 0.1 is written as 0.10000000000000001 and
    // reads back as the same number.
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODate);
    // A date is saved as the start of its day, so 2024-03-05 becomes 2024-03-05T00:00:00 and loads
    // as a QDateTime, no longer a QDate.
    case QMetaType::QDate: return v.toDate().startOfDay().toString(Qt::ISODate);
    default: return v.toString();
    }
}

// Each integer type comes back as a 64-bit integer, and number text that cannot be parsed gives 0.
// A type word not listed here keeps the value as plain text.
QVariant fromText(const QString& type, const QString& text) {
    if (type == QLatin1String("null")) return QVariant();
    if (type == QLatin1String("int")) return QVariant(text.toLongLong());
    if (type == QLatin1String("double")) return QVariant(text.toDouble());
    if (type == QLatin1String("bool"))
        return QVariant(text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    if (type == QLatin1String("datetime")) return QVariant(QDateTime::fromString(text, Qt::ISODate));
    return QVariant(text);
}

} // namespace

QString CustomProperties::saveToText() const {
    if (m_items.isEmpty()) return QString();
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("CustomProperties"));
    for (const auto& it : m_items) {
        w.writeStartElement(QStringLiteral("Property"));
        w.writeAttribute(QStringLiteral("Name"), it.first);
        w.writeAttribute(QStringLiteral("Type"), typeName(it.second));
        w.writeAttribute(QStringLiteral("Value"), valueText(it.second));
        w.writeEndElement();
    }
    w.writeEndElement();
    return out;
}

bool CustomProperties::loadFromText(const QString& text) {
    m_items.clear();
    if (text.trimmed().isEmpty()) return true;
    QXmlStreamReader r(text);
    // Collected apart from m_items, so an XML error halfway leaves the set empty and not partly
    // filled.
    QList<QPair<QString, QVariant>> items;
    bool root = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        if (r.name() == QLatin1String("CustomProperties")) {
            root = true;
            continue;
        }
        if (root && r.name() == QLatin1String("Property")) {
            const auto a = r.attributes();
            const QString name = a.value(QLatin1String("Name")).toString();
            const QString type =
                a.hasAttribute(QLatin1String("Type")) ? a.value(QLatin1String("Type")).toString() : QStringLiteral("string");
            const QVariant value = fromText(type, a.value(QLatin1String("Value")).toString());
            bool found = false;
            // A repeated name keeps its first place and takes the last value, as setProperty()
            // would: a=1, b=2, a=3 loads as a=3, b=2.
            for (auto& it : items)
                if (it.first == name) {
                    it.second = value;
                    found = true;
                }
            if (!found) items.append({name, value});
        }
    }
    if (r.hasError() || !root) return false;
    m_items = items;
    return true;
}

QString CustomIcons::saveToText() const {
    QStringList parts;
    for (int id : m_ids) parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

bool CustomIcons::loadFromText(const QString& text) {
    m_ids.clear();
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    QList<int> ids;
    for (const QString& part : t.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        // One bad part refuses the whole list: "1, 3" loads as 1 and 3, but "1,,3" fails on its
        // empty part.
        if (!ok) return false;
        ids << id;
    }
    m_ids = ids;
    return true;
}

} // namespace calendarcontrol
