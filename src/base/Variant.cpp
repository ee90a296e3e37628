/*
 * Converts values to text, keeping Null and Empty away from CStr.
 */
#include "base/Variant.h"
#include "base/Runtime.h"

namespace base {

QString ToText(const QVariant& v) {
    if (IsNullOrEmpty(v)) return QString();
    return CStr(v);
}

} // namespace base
