/*
 * Holds the one definition of the log category the header declares.
 */
#include "messaging/Registro.h"

namespace mensajeria {
Q_LOGGING_CATEGORY(lcMensajeria, "agenda.messaging")
} // namespace mensajeria
