/*
 * Defines the logging category that the library's warnings are written to.
 */
#include "platform/inhouse/Registro.h"

namespace inhouse {
Q_LOGGING_CATEGORY(lcInhouse, "agenda.inhouse")
} // namespace inhouse
