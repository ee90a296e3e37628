#pragma once
// The conversion of a news record into a task, joined to the task-entry panel: the news library
// prepares and checks the record, the task library clears, prepares, fills and saves the panel.
// Kept here, where the program puts its libraries together, so that neither knows the other.
#include "base/Dialogs.h"
#include "news/Novedades.h"
#include "tasks/CargaTareas.h"
#include "tasks/Grabacion.h"
#include "tasks/PanelTareas.h"

#include <functional>
#include <memory>
#include <optional>

namespace programa {

// The steps on the panel that `panel` answers (none: the conversion is refused).
// A refused conversion (the placeholder order missing, the record converted or changed by another
// workstation, a failed save) puts the panel back as it was before the conversion started: a task
// left there from the record would be stored by the next F2, and a second one by the conversion the
// refusal asks for.
inline news::EnlaceTareas EnlaceConversionNovedades(std::function<tasks::PanelTareas*()> panel) {
    news::EnlaceTareas e;
    auto previa = std::make_shared<std::optional<tasks::PanelTareas::Copia>>();
    e.Preparar = [panel, previa] {
        tasks::PanelTareas* p = panel ? panel() : nullptr;
        if (!p) return false;
        // The operator's typing not yet saved is not replaced without a word: "No" converts
        // nothing and leaves the panel and the record as they are.
        if (p->hayTipeoSinGrabar() &&
            base::MsgBox(QStringLiteral("El panel de tareas tiene datos sin grabar, que la tarea de la novedad "
                                        "reemplazará.\r\n¿Desea convertir la novedad de todos modos?"),
                         base::vb::Question | base::vb::YesNo | base::vb::DefaultButton2,
                         QStringLiteral("Atención")) != base::vb::Yes)
            return false;
        *previa = p->copia();
        tasks::LimpiarTarea(*p);
        const bool ok = tasks::PreparaOrdenTarea(*p);
        if (!ok) {
            p->restaura(**previa);
            previa->reset();
        }
        p->avisaEstado();
        return ok;
    };
    e.Grabar = [panel, previa](const news::TareaDesdeNovedad& t, const std::function<void()>& reclamo) {
        tasks::PanelTareas* p = panel ? panel() : nullptr;
        if (!p) return false;
        // The account and the task code are checked as typed into the panel: the order takes the
        // account's name and requester, the line its own task's rate (by the account's price
        // class) and extra dates; a code the panel would refuse stores nothing.
        const auto rehusa = [&] {
            if (*previa) p->restaura(**previa);
            previa->reset();
            p->avisaEstado();
            return false;
        };
        p->setTexto(QStringLiteral("FECHA"), t.Fecha);
        p->setTexto(QStringLiteral("CUENTA"), t.Cuenta);
        tasks::Campo_Valida(*p, QStringLiteral("CUENTA"));
        if (p->HayError) return rehusa();
        p->setTexto(QStringLiteral("IDTAREA"), t.IdTarea);
        tasks::Campo_Valida(*p, QStringLiteral("IDTAREA"));
        if (p->HayError) return rehusa();
        p->setTexto(QStringLiteral("DESCRIPCION"), t.Descripcion);
        p->setTexto(QStringLiteral("IDTECNICO"), t.IdTecnico);
        if (p->rtxtFields()) p->rtxtFields()->setPlainText(t.Detalle);
        p->setTexto(QStringLiteral("TiempoEstimado"), t.TiempoEstimado);
        if (t.Prioridad >= 1 && t.Prioridad <= 4) p->Prioridad = t.Prioridad;
        // Success only when the save says so: a save left through its error dialog keeps `fallo`.
        bool fallo = true;
        const tasks::ResultadoGrabacion r = tasks::GrabaTarea(*p, false, fallo, false, reclamo);
        const bool ok = r.grabada && !fallo;
        if (!ok && *previa) p->restaura(**previa);
        // The panel holds the stored task, tied to its row: "Borrar" deletes it, and a save with
        // nothing typed adds no second line.
        if (ok && !r.id.isEmpty()) tasks::CargaFilaLista(*p, r.id, tasks::TipoFila::Tarea);
        previa->reset();
        p->avisaEstado();
        return ok;
    };
    return e;
}

} // namespace programa
