#pragma once
// The logging category of this library ("agenda.data"): errors a procedure passes over are written here,
// never swallowed in silence. QT_LOGGING_RULES="agenda.data.debug=true" shows the debug lines too.
#include <QLoggingCategory>

namespace data {
Q_DECLARE_LOGGING_CATEGORY(lcData)
} // namespace data
