#pragma once
// The logging category of this library ("agenda.workorders"): errors a procedure passes over are
// written here, never swallowed in silence. QT_LOGGING_RULES="agenda.workorders.debug=true" shows
// the debug lines too.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOrdenes)
