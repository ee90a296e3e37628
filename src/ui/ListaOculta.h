#pragma once
// A list that a notice of what changed reached while nobody saw it reads nothing then: it reads once,
// when it is shown again. The page marks it when the notice comes and calls AlMostrarse from the
// list's show event.
//
//   if (!lista->isVisible()) { m_oculta.Marca(); return; }            // the notice
//   ...
//   if (o == lista && e->type() == QEvent::Show)                      // the event filter
//       m_oculta.AlMostrarse(this, [this] { return Cargas; }, [this] { return !m_cargando; },
//                            [this] { Relee(); });
#include "base/Operacion.h"

#include <QObject>
#include <functional>
#include <utility>

namespace ui {

class ListaOculta {
public:
    // A change was told while the list was hidden.
    void Marca() { m_pendiente = true; }
    // The list is shown. With a change told while it was hidden, `relee` runs: at once, so that the
    // operator sees the list as stored as soon as it shows, unless an action is running; then once
    // the action is over, if no load ran meanwhile (`cargas` counts the list's loads) and the list
    // may read (`puede`: no load of it running, still shown).
    void AlMostrarse(QObject* contexto, const std::function<int()>& cargas, std::function<bool()> puede,
                     std::function<void()> relee) {
        if (!m_pendiente) return;
        m_pendiente = false;
        if (!base::Operacion::EnCurso()) {
            if (puede()) relee();
            return;
        }
        base::Operacion::AlTerminar(
            [cargas, carga = cargas(), puede = std::move(puede), relee = std::move(relee)] {
                if (cargas() == carga && puede()) relee();
            },
            contexto);
    }

private:
    bool m_pendiente = false;
};

} // namespace ui
