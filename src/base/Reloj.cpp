#include "base/Reloj.h"

#include "base/Operacion.h"

#include <QPointer>
#include <QTimerEvent>
#include <utility>

namespace base {

namespace detail {
// Cede.cpp: the gate keeps the program's timers that come due while it is closed.
bool RetieneReloj(Reloj* reloj);
void OlvidaReloj(const Reloj* reloj);
} // namespace detail

Reloj::Reloj(QObject* parent) : QTimer(parent) {}

// The gate's record of it goes first, while the timer's own state is still there.
Reloj::~Reloj() { detail::OlvidaReloj(this); }

void Reloj::timerEvent(QTimerEvent* e) {
    if (e->timerId() == timerId() && detail::RetieneReloj(this)) return;
    QTimer::timerEvent(e);
}

void Reloj::UnaVez(int ms, QObject* contexto, std::function<void()> f) {
    UnaVez(ms, Qt::CoarseTimer, contexto, std::move(f));
}

void Reloj::UnaVez(int ms, Qt::TimerType tipo, QObject* contexto, std::function<void()> f) {
    if (ms <= 0) {
        Operacion::AlTerminar(std::move(f), contexto);
        return;
    }
    // The call's own timer is its context's child: it goes with it, and a window's call is the
    // window's own.
    auto* reloj = new Reloj(contexto);
    reloj->setSingleShot(true);
    reloj->setTimerType(tipo);
    QObject::connect(reloj, &QTimer::timeout, reloj, [reloj, f = std::move(f)] {
        reloj->deleteLater();
        f();
    });
    reloj->start(ms);
}

} // namespace base
