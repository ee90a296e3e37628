#pragma once
// The logging category of this library ("agenda.inhouse"): errors a procedure passes over are written here,
// never swallowed in silence. QT_LOGGING_RULES="agenda.inhouse.debug=true" shows the debug lines too.
#include <QLoggingCategory>

namespace inhouse {
Q_DECLARE_LOGGING_CATEGORY(lcInhouse)
} // namespace inhouse
