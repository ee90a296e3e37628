#pragma once
// The logging category of this library ("agenda.messaging"): errors a procedure passes over are
// written here, never swallowed in silence. No password or message body is ever logged.
#include <QLoggingCategory>

namespace mensajeria {
Q_DECLARE_LOGGING_CATEGORY(lcMensajeria)
} // namespace mensajeria
