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

// Whether the logged-in user may change or delete the events of that agenda: his own, the group
// agenda (every user), "Todos" and rows without agenda; another user's agenda, even one shared
// with him, is read-only.
bool PuedeModificarAgenda(const QString& agenda);
// The message for a change refused by that rule.
QString MensajeAgendaSoloLectura(const QString& agenda);

EstadoAgenda& estadoAgenda();
inline QString& gNombreAgenda() { return estadoAgenda().gNombreAgenda; }
// Tests: back to the start values.
void resetEstadoAgenda();

} // namespace calendar
