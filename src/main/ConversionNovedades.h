#pragma once
// The conversion of a news record into a task, joined to the task-entry panel: the news library
// prepares and checks the record, the task library clears, prepares, fills and saves the panel.
// Kept here, where the program puts its libraries together, so that neither knows the other.
#include "news/Novedades.h"
#include "tasks/CargaTareas.h"
#include "tasks/Grabacion.h"
#include "tasks/PanelTareas.h"

#include <functional>

namespace programa {

// The steps on the panel that `panel` answers (none: the conversion is refused).
inline news::EnlaceTareas EnlaceConversionNovedades(std::function<tasks::PanelTareas*()> panel) {
    news::EnlaceTareas e;
    e.Preparar = [panel] {
        tasks::PanelTareas* p = panel ? panel() : nullptr;
        if (!p) return false;
        tasks::LimpiarTarea(*p);
        const bool ok = tasks::PreparaOrdenTarea(*p);
        p->avisaEstado();
        return ok;
    };
    e.Grabar = [panel](const news::TareaDesdeNovedad& t, const std::function<void()>& reclamo) {
        tasks::PanelTareas* p = panel ? panel() : nullptr;
        if (!p) return false;
        p->setTexto(QStringLiteral("FECHA"), t.Fecha);
        p->setTexto(QStringLiteral("CUENTA"), t.Cuenta);
        p->setTexto(QStringLiteral("IDTAREA"), t.IdTarea);
        p->setTexto(QStringLiteral("DESCRIPCION"), t.Descripcion);
        p->setTexto(QStringLiteral("IDTECNICO"), t.IdTecnico);
        if (p->rtxtFields()) p->rtxtFields()->setPlainText(t.Detalle);
        p->setTexto(QStringLiteral("TiempoEstimado"), t.TiempoEstimado);
        if (t.Prioridad >= 1 && t.Prioridad <= 4) p->Prioridad = t.Prioridad;
        // Success only when the save says so: a save left through its error dialog keeps `fallo`.
        bool fallo = true;
        const tasks::ResultadoGrabacion r = tasks::GrabaTarea(*p, false, fallo, false, reclamo);
        p->avisaEstado();
        return r.grabada && !fallo;
    };
    return e;
}

} // namespace programa
