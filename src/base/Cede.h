#pragma once
// What an operation holds, one gate holds. While an operation runs (base::Operacion), and for the
// length of a pass of the window system the program lets in (a long load, a transfer, a progress
// sign, a wait for a lock), one application-wide gate is closed. It keeps back:
//   - the operator's input (keys, clicks, the wheel) and the title bar's close of every window but
//     those the operation itself shows; a close asked for meanwhile is carried out once the gate
//     opens again, and until then the window takes no new action;
//   - the shortcuts and actions of those windows, and the text an input method composes for them;
//   - the program's timers: every base::Reloj (base/Reloj.h; the program says which timers are its
//     own by their type, on whatever thread they were made), whatever its kind and interval and
//     however connected. One that comes due fires once after the gate opens, if the program still
//     has it running then, and then runs on its own interval and kind, counted from that firing;
//     one it stopped, restarted or deleted meanwhile follows what the program did. A timer made
//     later where a deleted one was is another timer. Every other timer is Qt's (the focus the
//     window lost, the tooltips, the status line's time-out, animations) and runs;
//   - the program's work for the next turn (base::Operacion::AlTerminar, and the zero-time calls
//     of base::Reloj::UnaVez): it runs once the gate is open, in the order it was asked, never
//     inside an operation. Work that fails is told as any failure is, and what was queued behind
//     it still runs, after the failure's box. What Qt queues for itself is Qt's and runs;
// It lets through the window system's own events (exposes, resizes, paints, layouts) and what the
// operation shows: its busy message and progress sign (Admite), and any modal window shown while
// the gate is closed (a question or error box the operation opens, a dialog it runs), which take
// the operator's answer, in every step of an action (its end's drain included), and run their own
// timers and work (a Reloj that is their child, deferred work whose context is the window: a box
// that closes itself closes on time; what came due before the window showed runs as it shows); a
// modal window that something delivered inside a pass of the
// window system opened was not opened by the operation: it takes the answer, but no action inside
// the operation.
// A field of another window that loses the focus to the operation's windows runs no check of its
// own meanwhile. Nothing a wait's own steps need is held, so a wait cannot freeze.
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

    // At the end of an action: lets the window system deliver what it already holds, under the
    // gate and dropping the operator's input, whatever its window (but a box this drain itself
    // shows, which takes the answer). A press made while the action ran never starts another,
    // whatever time stamps the platform gives it.
    static void DescartaEntrada();

    // `ventana` is a window the running operation showed: its own modal box or dialog, its busy
    // message or progress sign (false for a modal window something else opened inside it).
    static bool AbiertaPorLaOperacion(const QObject* ventana);

    // A close of `ventana` asked for while the gate is closed: carried out once it opens; until
    // then the window takes no new action. False when the gate is open (close now).
    static bool DifiereCierre(QObject* ventana);
    // The window's close waits for the gate to open.
    static bool CierrePendiente(const QObject* ventana);
    // Closes asked for since the gate closed (the busy message tells the operator).
    static int CierresPedidos();
};

} // namespace base
