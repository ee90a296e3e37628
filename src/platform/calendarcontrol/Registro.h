#pragma once
// The logging category of this library ("agenda.calendarcontrol"): errors a procedure passes over are written here,
// never swallowed in silence. QT_LOGGING_RULES="agenda.calendarcontrol.debug=true" shows the debug lines too.
#include <QLoggingCategory>

namespace calendarcontrol {
Q_DECLARE_LOGGING_CATEGORY(lcCalendario)
} // namespace calendarcontrol
