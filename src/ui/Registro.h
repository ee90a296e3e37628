#pragma once
// The logging category of this library ("agenda.ui"): errors a procedure passes over are written here,
// never swallowed in silence. QT_LOGGING_RULES="agenda.ui.debug=true" shows the debug lines too.
#include <QLoggingCategory>

namespace ui {
Q_DECLARE_LOGGING_CATEGORY(lcUi)
} // namespace ui
