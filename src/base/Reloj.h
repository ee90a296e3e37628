#pragma once
// The program's timers and delayed calls. Every timer of the program is a base::Reloj (a QTimer
// with all of its interface: start, stop, interval, single shot, kind, its timeout signal), and
// every delayed call goes through Reloj::UnaVez; work for the next turn goes through
// base::Operacion::AlTerminar. That is how the gate (base/Cede.h) knows what is the program's: a
// Reloj that comes due while an operation runs is held, and fires once after the gate opens if the
// program still has it running then, and from then on runs on its own interval and kind; one the
// program stopped, restarted or deleted meanwhile follows what the program did. Any other timer is
// Qt's (its focus, tooltips, status line, animations) and runs. A Reloj is the program's by its
// type, on whatever thread it was made; the gate holds it while it lives on the window thread.
// A Reloj belonging to a window the operation shows (its child, or the window's own delayed call)
// runs inside, as the window's.
#include <QTimer>
#include <functional>

namespace base {

class Reloj : public QTimer {
    Q_OBJECT
public:
    explicit Reloj(QObject* parent = nullptr);
    ~Reloj() override;

    // Runs `f` once after `ms` (of the kind given), on `contexto`'s thread and only if `contexto`
    // is still there then (without a context: always). Zero time is work for the next turn
    // (Operacion::AlTerminar), in the order asked with the rest of it.
    static void UnaVez(int ms, QObject* contexto, std::function<void()> f);
    static void UnaVez(int ms, Qt::TimerType tipo, QObject* contexto, std::function<void()> f);

protected:
    void timerEvent(QTimerEvent* e) override;
};

} // namespace base
