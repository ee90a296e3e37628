#pragma once
// The logging category of this library ("agenda.app"): errors a procedure passes over are written here,
// never swallowed in silence. QT_LOGGING_RULES="agenda.app.debug=true" shows the debug lines too.
#include <QLoggingCategory>

namespace app {
Q_DECLARE_LOGGING_CATEGORY(lcApp)
} // namespace app
