#pragma once
// Loosely typed values of the behaviour: QVariant, with Null and Empty kept apart.
//  - Empty: a variable never assigned (an invalid QVariant).
//  - Null : a database NULL or an explicit Null (a QVariant holding std::nullptr_t).
// A Null shown in a control is empty text.
#include <QVariant>
#include <QString>

namespace base {

inline QVariant Null() { return QVariant::fromValue(nullptr); }
inline QVariant Empty() { return QVariant(); }

inline bool IsNull(const QVariant& v) { return v.isValid() && v.typeId() == QMetaType::Nullptr; }
inline bool IsEmpty(const QVariant& v) { return !v.isValid(); }
inline bool IsNullOrEmpty(const QVariant& v) { return !v.isValid() || v.typeId() == QMetaType::Nullptr; }

// Text of a value as a control shows it: Null and Empty are "".
QString ToText(const QVariant& v);

// The value, or the replacement when it is Null or Empty.
inline QVariant Nz(const QVariant& v, const QVariant& replacement = QString()) { return IsNullOrEmpty(v) ? replacement : v; }

} // namespace base
