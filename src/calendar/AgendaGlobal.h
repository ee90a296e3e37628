#pragma once
// Process-wide state of the calendar: the agenda last chosen on the AGENDA page, under which new
// events are filed, and the names of the agendas.
#include <QString>

namespace calendar {

// The group agenda.
inline QString AgendaGrupal() { return QStringLiteral("QUORVEL"); }
// The chooser's union of every agenda the user may see.
inline QString AgendaTodos() { return QStringLiteral("Todos"); }

struct EstadoAgenda {
    // The agenda last chosen in the page's agenda chooser: "QUORVEL", a user's name or "Todos".
    QString gNombreAgenda;
};

EstadoAgenda& estadoAgenda();
inline QString& gNombreAgenda() { return estadoAgenda().gNombreAgenda; }
// Tests: back to the start values.
void resetEstadoAgenda();

} // namespace calendar
