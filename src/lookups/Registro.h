#pragma once
// The logging category of this library ("agenda.lookups"): errors a procedure passes over are written here,
// never swallowed in silence. QT_LOGGING_RULES="agenda.lookups.debug=true" shows the debug lines too.
#include <QLoggingCategory>

namespace lookups {
Q_DECLARE_LOGGING_CATEGORY(lcLookups)
} // namespace lookups
