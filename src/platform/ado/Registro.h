#pragma once
// The logging category of this library ("agenda.ado"): errors a procedure passes over are written here,
// never swallowed in silence. QT_LOGGING_RULES="agenda.ado.debug=true" shows the debug lines too.
#include <QLoggingCategory>

namespace ado {
Q_DECLARE_LOGGING_CATEGORY(lcAdo)
} // namespace ado
