#pragma once
// One writing action of a window (a save, an "Aceptar", a delete) as one operator operation. It
// takes the program-wide operation (base::Operacion) for its whole length and runs only for a
// window that is still the operator's: shown, not accepted or rejected, not waiting to close. A
// second press the window system queued behind the first (a quick double F2 or click) reaches the
// window after the first one accepted and hid it, or while the first still runs: it does nothing.
//
//   void Dialogo::CmdAceptar_Click() {
//       ui::AccionVentana accion(this);
//       if (!accion) return;   // another action runs, or the window is no longer the operator's
//       ... the checks, then the writes in one ado::Transaction, then one message ...
//   }
//
// Its writes go in one transaction, so a failure (a lock held past the time-out, a refusal)
// stores nothing; what the operator is told says exactly what was stored, once.
//
// A modal dialog an action opened (a customer entry asked for from a save) runs its own actions
// inside that one's operation; a second press on the same window is still refused.
//
// A close the operator asks for while an action runs waits for it to end (MarcaCierre): the
// window is closed once no action runs any more, and meanwhile no new action starts on it.
//
// One physical press is one action. A window that stays open after its action (an editor cleared
// for the next record) takes a new action from a press made after the first ended; a press the
// operator made while it ran is dropped: when the action ends, what the window system already
// holds is delivered with the operation still held, its input dropped, and only then does the
// operation end. A key held down starts one action: its repeats start none (those the platform
// marks, and on X the release and press of the same key stamped with one moment, which is how it
// repeats a held key). No time stamp decides whether a press was made during an action: platforms
// give none, late ones, or ones that wrap.
#include "base/Operacion.h"

#include <QPointer>

class QWidget;

namespace ui {

class AccionVentana {
public:
    explicit AccionVentana(QWidget* ventana);
    ~AccionVentana();
    AccionVentana(const AccionVentana&) = delete;
    AccionVentana& operator=(const AccionVentana&) = delete;

    // True for the action that runs.
    explicit operator bool() const { return m_vigente; }
    // Refused because another action was running (not because of the window).
    bool Ocupada() const { return !m_vigente && !m_operacion; }
    // Refused because the key that asked for it is a held key's repeat.
    bool Repetida() const { return m_repetida; }

    // The window may still take an action: shown, not accepted or rejected, no close pending (a
    // window the program drives without ever showing it counts as shown).
    static bool Vigente(const QWidget* ventana);
    // A close asked for while an action runs: the window closes once no action runs, and takes no
    // new action meanwhile. Answers true when the close was put off (the caller ignores its close
    // event); false when no action runs and the close can go on now.
    static bool MarcaCierre(QWidget* ventana);

private:
    base::Operacion m_operacion;
    bool m_vigente = false;
    QPointer<QWidget> m_anterior; // the window whose action ran when this one began
    bool m_repetida = false;
};

} // namespace ui
