#include "base/Cede.h"

#include "base/Operacion.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <qpa/qwindowsysteminterface.h>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <algorithm>
#include <dlfcn.h>
#include <memory>
#include <typeinfo>
#include <unordered_map>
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

// A program timer that came due while the gate was closed: its object and the timer's id then.
struct Vencido {
    QPointer<QObject> objeto;
    int id = 0;
    qint64 intervalo = 0;
    Qt::TimerType tipo = Qt::CoarseTimer;
    bool suspendido = false; // taken off the event dispatcher until the gate opens
};

struct Estado {
    int cierres = 0; // scopes that keep the gate closed
    int pasadas = 0; // passes of the window system the gate runs (Atiende, CedeAlSistema, the drain)
    int descartando = 0; // the drain at an action's end: all input is dropped, whatever its window
    std::vector<QPointer<QObject>> admitidas;
    std::vector<QPointer<QObject>> ajenas; // modal windows shown from inside a pass: not the operation's
    std::vector<Vencido> vencidos; // held, to fire once the gate opens
    int cierresPedidos = 0;
    std::unique_ptr<Filtro> filtro;
};

Estado& estado() {
    static auto* e = new Estado; // never destroyed: the gate outlives the static destructors' order
    return *e;
}

bool enLista(const std::vector<QPointer<QObject>>& lista, const QObject* o) {
    for (; o; o = o->parent())
        for (const QPointer<QObject>& a : lista)
            if (a == o) return true;
    return false;
}

bool admitido(const QObject* o) { return enLista(estado().admitidas, o); }

// A shortcut or an action belongs to the window it is set on (its parent, or the widgets and
// menus it was added to).
bool atajoAdmitido(const QObject* o) {
    if (admitido(o)) return true;
    if (const auto* a = qobject_cast<const QAction*>(o))
        for (const QObject* w : a->associatedObjects())
            if (admitido(w)) return true;
    return false;
}

// The object's class is the program's own: its code is in the program, not in a library (Qt's
// classes, and those of the libraries the program uses, keep their own timers: blinking cursors,
// animations, a job's time-outs).
bool claseDelPrograma(const QObject* o) {
    static std::unordered_map<const std::type_info*, bool> vistas;
    const std::type_info* clase = &typeid(*o);
    const auto hallada = vistas.find(clase);
    if (hallada != vistas.end()) return hallada->second;
    static const void* programa = [] {
        Dl_info i{};
        return dladdr(reinterpret_cast<const void*>(&estado), &i) ? i.dli_fbase : nullptr;
    }();
    Dl_info i{};
    const bool propia = programa && dladdr(clase, &i) && i.dli_fbase == programa;
    vistas.emplace(clase, propia);
    return propia;
}

// A timer of the program's: a QTimer, a delayed single-shot call, or a timer a program object
// started for itself. A widget's timer events are Qt's own work (layouts, scrolling, blinking).
bool relojDelPrograma(const QObject* o) {
    if (qobject_cast<const QTimer*>(o)) return true;
    if (o->isWidgetType()) return false;
    if (qstrcmp(o->metaObject()->className(), "QSingleShotTimer") == 0) return true;
    return claseDelPrograma(o);
}

// A program timer came due while the gate is closed: its event is swallowed and it is remembered,
// to fire once after. Meanwhile it keeps its id but is set to come due only in weeks (a
// zero-interval one would otherwise keep the loop busy behind a question box): the program can
// still stop, restart or delete it as it would, and what it did shows when the gate opens.
constexpr int kRetenido = 0x7fffff00;

QAbstractEventDispatcher::TimerInfo datosReloj(QObject* o, int id) {
    if (const auto* d = QAbstractEventDispatcher::instance(o->thread()))
        for (const QAbstractEventDispatcher::TimerInfo& i : d->registeredTimers(o))
            if (i.timerId == id) return i;
    return {0, 0, Qt::CoarseTimer};
}

void retieneReloj(QObject* o, int id) {
    auto& vencidos = estado().vencidos;
    for (const Vencido& v : vencidos)
        if (v.objeto == o && v.id == id) return;
    Vencido v{QPointer<QObject>(o), id};
    const QAbstractEventDispatcher::TimerInfo i = datosReloj(o, id);
    auto* d = QAbstractEventDispatcher::instance(o->thread());
    if (d && i.timerId == id && i.interval != kRetenido) {
        v.intervalo = i.interval;
        v.tipo = i.timerType;
        d->unregisterTimer(id);
        d->registerTimer(id, kRetenido, i.timerType, o);
        v.suspendido = true;
    }
    vencidos.push_back(v);
}

bool registrado(QObject* o, int id) {
    const auto* d = QAbstractEventDispatcher::instance(o->thread());
    if (!d) return false;
    for (const QAbstractEventDispatcher::TimerInfo& i : d->registeredTimers(o))
        if (i.timerId == id) return true;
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
        Estado& e = estado();
        const QEvent::Type tipo = evento->type();
        if (tipo == QEvent::Timer) {
            // A program's timer (not one of an admitted window's) fires once the gate opens. Qt's
            // own timers (layouts, blinking, animations) run: they paint.
            if (!relojDelPrograma(destino) || admitido(destino)) return false;
            retieneReloj(destino, static_cast<QTimerEvent*>(evento)->timerId());
            return true;
        }
        // Another window's shortcuts and actions (a key the window system delivers to whatever
        // has the focus, turned into a shortcut before any widget sees it) are held like its keys.
        if (tipo == QEvent::Shortcut) return e.descartando > 0 || !atajoAdmitido(destino);
        if (!destino->isWidgetType()) return false; // judged where the window passes it on
        auto* w = static_cast<QWidget*>(destino);
        if (tipo == QEvent::Show && w->isWindow() && w->isModal()) {
            // A modal window shown while the gate is closed is the operation's own: a box it
            // opens, a dialog it runs. It takes the operator's answer. One shown from inside a
            // pass of the window system was opened by something that pass delivered, not by the
            // operation: it takes the operator's answer too (it would wait for ever otherwise),
            // but takes no action inside the operation.
            e.admitidas.emplace_back(w);
            if (e.pasadas > 0) e.ajenas.emplace_back(w);
            return false;
        }
        // Text an input method composes reaches only the windows keys reach.
        if (tipo == QEvent::InputMethod) return e.descartando > 0 || !admitido(w);
        // A field of another window loses the focus because the busy message, the progress sign
        // or a box of the operation took it: the operator did not leave the field, and its checks
        // (which may write) do not run inside the operation. It gets the focus back afterwards.
        if (tipo == QEvent::FocusOut && !admitido(w)) {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(evento)->reason();
            if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason) return true;
        }
        // The drain at an action's end drops every key and click still queued, however it came.
        if (e.descartando > 0 && EsEntradaDelOperador(tipo)) return true;
        // What the window system delivers; what the program sends its own widgets is its own.
        if (!evento->spontaneous()) return false;
        if (EsEntradaDelOperador(tipo)) return e.descartando > 0 || !admitido(w);
        if (tipo == QEvent::Close && w->isWindow() && !admitido(w)) {
            evento->ignore();
            difiereCierre(w);
            return true;
        }
        return false;
    }
};

// The held timers fire once, each as its own work after the gate opened, if the program left them
// running: one it stopped, restarted or deleted meanwhile is left as the program left it.
void sueltaRelojes() {
    for (const Vencido& v : std::exchange(estado().vencidos, {})) {
        QObject* o = v.objeto.data();
        if (!o || !v.suspendido) continue;
        // Stopped (the id is gone) or started again by the program (its own interval): as it is.
        if (datosReloj(o, v.id).interval != kRetenido) continue;
        if (auto* d = QAbstractEventDispatcher::instance(o->thread())) {
            d->unregisterTimer(v.id);
            d->registerTimer(v.id, v.intervalo, v.tipo, o);
        }
        const int id = v.id;
        Operacion::AlTerminar(
            [p = v.objeto, id] {
                QObject* o = p.data();
                if (!o || !registrado(o, id)) return;
                QTimerEvent vencido(id);
                QCoreApplication::sendEvent(o, &vencido);
            },
            o);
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
    e.ajenas.clear();
    sueltaRelojes();
    detail::ProgramaPendientes();
}

// A pass of the window system the gate runs: what a modal window shown meanwhile came from.
class Pasada {
public:
    Pasada() { ++estado().pasadas; }
    ~Pasada() { --estado().pasadas; }
    Pasada(const Pasada&) = delete;
    Pasada& operator=(const Pasada&) = delete;
};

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
    const Pasada pasada;
    const QEventLoop::ProcessEventsFlags que = conEntrada ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    const QDeadlineTimer fin(std::max(ms, 0));
    for (;;) {
        QCoreApplication::processEvents(que);
        // Inside the handler of a window-system event (the key that started the operation) the
        // event loop does not take the window system's queue up again: it is sent on here, so the
        // busy message and the progress sign paint and take their "Cancelar" there too.
        QWindowSystemInterface::sendWindowSystemEvents(que);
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
    const Pasada pasada;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Compuerta::DescartaEntrada() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    const Cierre cierre;
    const Pasada pasada;
    Estado& e = estado();
    ++e.descartando;
    try {
        // What the window system holds now is delivered and dropped: the input it had queued,
        // then what reading it brought in. Its queue is sent on directly too: inside the handler
        // of one of its events (the key that started the action) the event loop does not take
        // its queue up again.
        for (int i = 0; i < 2; ++i) {
            // The platform's source is woken: input it set aside during the action (a pass that
            // excluded it) is otherwise taken up only once something new arrives.
            if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::AllEvents);
        }
    } catch (...) {
        // Nothing the pass runs may end the action that drains it.
    }
    --e.descartando;
}

bool Compuerta::AbiertaPorLaOperacion(const QObject* ventana) {
    return ventana && admitido(ventana) && !enLista(estado().ajenas, ventana);
}

} // namespace base
