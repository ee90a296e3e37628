/*
 * Keeps the calendar's process-wide state and decides by agenda name alone whether the user may
 * change an agenda's events.
 */
#include "calendar/AgendaGlobal.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"

namespace calendar {

namespace {
EstadoAgenda g_estado;
}

bool PuedeModificarAgenda(const QString& agenda) {
    const QString a = agenda.trimmed();
    if (a.isEmpty() || a.compare(AgendaGrupal(), Qt::CaseInsensitive) == 0 ||
        a.compare(AgendaTodos(), Qt::CaseInsensitive) == 0)
        return true;
    // gUsuario stands in only when gUsuarioSistema is blank. With both blank the answer is false,
    // since a holds text by this point.
    QString usuario = data::sesion().gUsuarioSistema.trimmed();
    if (usuario.isEmpty()) usuario = data::gBaseDatos().gUsuario.trimmed();
    return a.compare(usuario, Qt::CaseInsensitive) == 0;
}

QString MensajeAgendaSoloLectura(const QString& agenda) {
    return QStringLiteral("La agenda de ") + agenda.trimmed() +
           QStringLiteral(" es de solo lectura: solo su dueño puede modificar o eliminar sus eventos.");
}

EstadoAgenda& estadoAgenda() { return g_estado; }
void resetEstadoAgenda() { g_estado = EstadoAgenda(); }

} // namespace calendar
