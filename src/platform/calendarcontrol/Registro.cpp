/*
 * Defines the logging category once for the library; a second definition would break linking.
 */
#include "platform/calendarcontrol/Registro.h"

namespace calendarcontrol {
Q_LOGGING_CATEGORY(lcCalendario, "agenda.calendarcontrol")
} // namespace calendarcontrol
