#include "base/Cede.h"

#include "base/Operacion.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

namespace base {

namespace detail {
// Operacion.cpp: the deferred work is run once the gate is open.
void ProgramaPendientes();
} // namespace detail

bool EsEntradaDelOperador(QEvent::Type t) {
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::Drop: return true;
    default: return false;
    }
}

namespace {

constexpr const char* kCierrePendiente = "agendaCierrePendiente";

class Filtro;

struct Estado {
    int cierres = 0; // scopes that keep the gate closed
    std::vector<QPointer<QObject>> admitidas;
    std::vector<QPointer<QTimer>> relojes; // held, to fire once the gate opens
    int cierresPedidos = 0;
    std::unique_ptr<Filtro> filtro;
};

Estado& estado() {
    static auto* e = new Estado; // never destroyed: the gate outlives the static destructors' order
    return *e;
}

bool admitido(const QObject* o) {
    const Estado& e = estado();
    for (; o; o = o->parent())
        for (const QPointer<QObject>& a : e.admitidas)
            if (a == o) return true;
    return false;
}

void difiereCierre(QWidget* w) {
    if (w->property(kCierrePendiente).toBool()) return;
    w->setProperty(kCierrePendiente, true);
    ++estado().cierresPedidos;
    const QPointer<QWidget> p(w);
    Operacion::AlTerminar(
        [p] {
            if (!p) return;
            p->setProperty(kCierrePendiente, QVariant());
            p->close();
        },
        w);
}

class Filtro : public QObject {
protected:
    bool eventFilter(QObject* destino, QEvent* evento) override {
        const QEvent::Type tipo = evento->type();
        if (tipo == QEvent::Timer) {
            // A program's timer (not one of an admitted window's) is stopped and fires once the
            // gate opens. Qt's own timers (layouts, blinking, animations) run: they paint.
            auto* reloj = qobject_cast<QTimer*>(destino);
            if (!reloj || admitido(reloj)) return false;
            reloj->stop();
            auto& relojes = estado().relojes;
            if (std::find(relojes.begin(), relojes.end(), reloj) == relojes.end()) relojes.emplace_back(reloj);
            return true;
        }
        if (!destino->isWidgetType()) return false; // judged where the window passes it on
        auto* w = static_cast<QWidget*>(destino);
        if (tipo == QEvent::Show && w->isWindow() && w->isModal()) {
            // A modal window shown while the gate is closed is the operation's own: a box it
            // opens, a dialog it runs. It takes the operator's answer.
            estado().admitidas.emplace_back(w);
            return false;
        }
        // What the window system delivers; what the program sends its own widgets is its own.
        if (!evento->spontaneous()) return false;
        if (EsEntradaDelOperador(tipo)) return !admitido(w);
        if (tipo == QEvent::Close && w->isWindow() && !admitido(w)) {
            evento->ignore();
            difiereCierre(w);
            return true;
        }
        return false;
    }
};

// The held timers fire once, each as its own work after the gate opened.
void sueltaRelojes() {
    for (const QPointer<QTimer>& t : std::exchange(estado().relojes, {})) {
        if (!t) continue;
        Operacion::AlTerminar(
            [t] {
                if (!t) return;
                if (!t->isSingleShot() && !t->isActive()) t->start();
                QMetaObject::invokeMethod(t.data(), "timeout");
            },
            t.data());
    }
}

void cierra() {
    Estado& e = estado();
    if (e.cierres++ > 0) return;
    e.cierresPedidos = 0;
    if (!e.filtro) e.filtro = std::make_unique<Filtro>();
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(e.filtro.get());
}

void abre() {
    Estado& e = estado();
    if (--e.cierres > 0) return;
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(e.filtro.get());
    // The boxes the operation opened are over; the busy message and the sign unregister themselves.
    e.admitidas.erase(std::remove_if(e.admitidas.begin(), e.admitidas.end(),
                                     [](const QPointer<QObject>& a) {
                                         return !a || (a->isWidgetType() && static_cast<QWidget*>(a.data())->isModal());
                                     }),
                      e.admitidas.end());
    sueltaRelojes();
    detail::ProgramaPendientes();
}

} // namespace

namespace detail {
void CierraCompuerta() { cierra(); }
void AbreCompuerta() { abre(); }
} // namespace detail

bool Compuerta::Cerrada() { return estado().cierres > 0; }

Compuerta::Cierre::Cierre() { cierra(); }
Compuerta::Cierre::~Cierre() { abre(); }

Compuerta::Admite::Admite(QObject* ventana) : m_ventana(ventana) { estado().admitidas.emplace_back(ventana); }

Compuerta::Admite::~Admite() {
    auto& a = estado().admitidas;
    a.erase(std::remove_if(a.begin(), a.end(), [this](const QPointer<QObject>& v) { return !v || v == m_ventana; }),
            a.end());
}

void Compuerta::Atiende(int ms, bool conEntrada) {
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(std::max(ms, 0)));
        return;
    }
    const Cierre cierre;
    const QEventLoop::ProcessEventsFlags que = conEntrada ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    const QDeadlineTimer fin(std::max(ms, 0));
    for (;;) {
        QCoreApplication::processEvents(que);
        const qint64 resta = fin.remainingTime();
        if (resta <= 0) break;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(resta, 10)));
    }
}

bool Compuerta::DifiereCierre(QObject* ventana) {
    if (!Cerrada() || !ventana || !ventana->isWidgetType()) return false;
    difiereCierre(static_cast<QWidget*>(ventana)->window());
    return true;
}

bool Compuerta::CierrePendiente(const QObject* ventana) {
    if (!ventana || !ventana->isWidgetType()) return false;
    return static_cast<const QWidget*>(ventana)->window()->property(kCierrePendiente).toBool();
}

int Compuerta::CierresPedidos() { return estado().cierresPedidos; }

void CedeAlSistema() {
    if (!QCoreApplication::instance()) return;
    const Compuerta::Cierre cierre;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace base
