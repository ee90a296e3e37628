#pragma once
// What an operation holds, one gate holds. While an operation runs (base::Operacion), and for the
// length of a pass of the window system the program lets in (a long load, a transfer, a progress
// sign, a wait for a lock), one application-wide gate is closed. It keeps back:
//   - the operator's input (keys, clicks, the wheel) and the title bar's close of every window but
//     those the operation itself shows; a close asked for meanwhile is carried out once the gate
//     opens again, and until then the window takes no new action;
//   - the program's timers: a timer that comes due is stopped and fires once after the gate opens;
//   - the program's work for the next turn (base::Operacion::AlTerminar, the one way the program
//     defers work): it runs once the gate is open, never inside an operation.
// It lets through the window system's own events (exposes, resizes, paints, layouts) and what the
// operation shows: its busy message and progress sign (Admite), and any modal window shown while
// the gate is closed (a question or error box the operation opens, a dialog it runs), which take
// the operator's answer. Nothing a wait's own steps need is held, so a wait cannot freeze.
#include <QEvent>
#include <QObject>

namespace base {

// The operator's own input (keys, clicks, the wheel, touch, drops): what reaches only the windows
// the running operation shows.
bool EsEntradaDelOperador(QEvent::Type tipo);

// One pass of the window system under the gate: exposes and paints; input stays queued.
void CedeAlSistema();

class Compuerta {
public:
    // The gate is closed: an operation runs, or a pass of the window system.
    static bool Cerrada();

    // Closes the gate for the length of a scope (a pass outside any operation).
    class Cierre {
    public:
        Cierre();
        ~Cierre();
        Cierre(const Cierre&) = delete;
        Cierre& operator=(const Cierre&) = delete;
    };

    // A window the operation itself shows (its busy message, its progress sign) takes the
    // operator's input, and its own timers run, for the length of a scope.
    class Admite {
    public:
        explicit Admite(QObject* ventana);
        ~Admite();
        Admite(const Admite&) = delete;
        Admite& operator=(const Admite&) = delete;

    private:
        QObject* m_ventana;
    };

    // Lets the window system run for `ms` under the gate: its own events and paints, and the
    // operator's input for the admitted windows when `conEntrada` (before that it stays queued).
    // Measured by the clock and slept in short steps: it ends on time whatever the gate holds.
    static void Atiende(int ms, bool conEntrada);

    // A close of `ventana` asked for while the gate is closed: carried out once it opens; until
    // then the window takes no new action. False when the gate is open (close now).
    static bool DifiereCierre(QObject* ventana);
    // The window's close waits for the gate to open.
    static bool CierrePendiente(const QObject* ventana);
    // Closes asked for since the gate closed (the busy message tells the operator).
    static int CierresPedidos();
};

} // namespace base
