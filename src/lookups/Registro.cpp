/*
 * Holds the single definition behind the logging category the header declares.
 */
#include "lookups/Registro.h"

namespace lookups {
Q_LOGGING_CATEGORY(lcLookups, "agenda.lookups")
} // namespace lookups
