#include "calendar/AgendaGlobal.h"

namespace calendar {

namespace {
EstadoAgenda g_estado;
}

EstadoAgenda& estadoAgenda() { return g_estado; }
void resetEstadoAgenda() { g_estado = EstadoAgenda(); }

} // namespace calendar
