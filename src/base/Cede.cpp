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
#include <QProperty>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <private/qhooks_p.h>
#include <private/qobject_p_p.h>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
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

// A program timer that came due while the gate was closed, held to fire once after. What the
// release needs is kept here when the timer is held, never read back from the event dispatcher
// when it is let go: the dispatcher reports a timer's kind and interval otherwise than they were
// asked for (a coarse one of 20 s or more as very coarse, a very coarse one in whole seconds).
enum class ClaseReloj {
    Temporizador, // a QTimer: it stays on the event dispatcher as the program set it
    Llamada, // a delayed single-shot call: it fires once and goes
    DelObjeto, // a timer a program object started for itself: set aside until it fires
};

struct Retenido {
    QObject* crudo = nullptr; // the object, to know it while it is being destroyed
    QPointer<QObject> objeto;
    int id = 0;
    ClaseReloj clase = ClaseReloj::Temporizador;
    quint64 serie = 0; // this holding, apart from a later one of the same timer
    // The program stopped, started again or changed the timer since it came due (a QTimer tells
    // as it happens).
    bool tocado = false;
    // The gate opened: it fires once, as work of its own after the gate opened, unless the timer
    // comes due first (then that is its once).
    bool suelto = false;
    std::unique_ptr<QPropertyNotifier> alActivo, alIntervalo;
    // A timer an object started for itself has no handle but its id: it is set aside (on the
    // gate's own object, with the same id) until it fires, so that the program's stop or restart
    // of it, which takes the set-aside one off, shows. What it runs with is the dispatcher's own
    // listing of it as it is held: registered again, that listing gives the same timer.
    qint64 intervalo = 0;
    Qt::TimerType tipo = Qt::CoarseTimer;
    bool apartado = false;
    QMetaObject::Connection alDestruir;

    Retenido() = default;
    ~Retenido() { QObject::disconnect(alDestruir); }
    Retenido(const Retenido&) = delete;
    Retenido& operator=(const Retenido&) = delete;
};

// Work the program queued for a later turn by Qt's means (a zero-time delayed call, a queued call)
// that reached the event loop while the gate was closed: a copy of Qt's call, for its receiver.
struct EnCola {
    QPointer<QObject> destino;
    std::shared_ptr<QMetaCallEvent> llamada;
};

struct Estado {
    int cierres = 0; // scopes that keep the gate closed
    int pasadas = 0; // passes of the window system the gate runs (Atiende, CedeAlSistema, the drain)
    int descartando = 0; // the drain at an action's end: all input is dropped, whatever its window
    std::vector<QPointer<QObject>> admitidas;
    std::vector<QPointer<QObject>> ajenas; // modal windows shown from inside a pass: not the operation's
    std::vector<std::unique_ptr<Retenido>> retenidos; // held, to fire once the gate opens
    std::vector<EnCola> enCola; // queued work held, in the order it came
    quint64 series = 0;
    int cierresPedidos = 0;
    std::unique_ptr<Filtro> filtro;
    bool filtrando = false;
    QObject* guarda = nullptr; // the gate's own object: the set-aside timers are its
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

// Whose code a timer runs is told by the module the code is in: the program's own (its libraries
// are built into the one program), or Qt's and its plugins' (shared libraries of their own).
const void* moduloDe(const void* codigo) {
    Dl_info i{};
    return codigo && dladdr(codigo, &i) ? i.dli_fbase : nullptr;
}

bool enElPrograma(const void* codigo) {
    static std::unordered_map<const void*, bool> vistos;
    if (!codigo) return false;
    const auto hallado = vistos.find(codigo);
    if (hallado != vistos.end()) return hallado->second;
    static const void* programa = moduloDe(reinterpret_cast<const void*>(&estado));
    const bool propio = programa && moduloDe(codigo) == programa;
    vistos.emplace(codigo, propio);
    return propio;
}

// Who made a timer object. A connection by name to a slot Qt declares runs Qt's code whoever
// made it: on a timer Qt made for itself (the status line's time-out, which Qt connects by name to
// the bar, a program class) that is Qt's own work; on a timer the program made (a QTimer, a
// delayed call) it is the program's. Qt tells every QObject it makes to a hook; the maker of a
// QTimer's or a delayed call's object is the first code outside Qt's core library on the stack
// then (the program's constructor or call, or Qt's widget that made it). Only the objects of the
// user-interface thread, and of the two private classes those timers have, are looked at.
namespace hechos {

struct Registro {
    std::mutex m;
    std::unordered_set<const QObject*> delPrograma; // timer objects the program's code made
};
// Never destroyed: objects are deleted after the static destructors have run.
Registro& registro() {
    static auto* r = new Registro;
    return *r;
}
const std::thread::id hiloPrincipal = std::this_thread::get_id(); // static initialisation runs there
quintptr alCrearPrevio = 0, alBorrarPrevio = 0;

bool puedeSerReloj(QObject* o) {
    const QObjectPrivate* d = QObjectPrivate::get(o);
    // (A class built without run-time type information has none to ask for: not one of Qt's.)
    const void* const* tabla = *reinterpret_cast<const void* const* const*>(d);
    if (!tabla || !tabla[-1]) return false;
    const std::type_info& t = typeid(*d);
    // A QTimer's private part, or the bare one of a plain QObject class (Qt's delayed call).
    return t == typeid(QObjectPrivate) || std::strcmp(t.name(), "13QTimerPrivate") == 0;
}

bool hechoDesdeElPrograma() {
    void* marcos[24];
    const int n = backtrace(marcos, 24);
    static const void* nucleo = moduloDe(reinterpret_cast<const void*>(&QObject::staticMetaObject));
    int i = 0;
    while (i < n && enElPrograma(marcos[i])) ++i; // this hook
    while (i < n && moduloDe(marcos[i]) == nucleo) ++i; // the constructor, a delayed call's set-up
    return i < n && enElPrograma(marcos[i]);
}

void alCrear(QObject* o) {
    if (std::this_thread::get_id() == hiloPrincipal && puedeSerReloj(o) && hechoDesdeElPrograma()) {
        Registro& r = registro();
        const std::lock_guard<std::mutex> l(r.m);
        r.delPrograma.insert(o);
    }
    if (alCrearPrevio) reinterpret_cast<QHooks::AddQObjectCallback>(alCrearPrevio)(o);
}

void alBorrar(QObject* o) {
    {
        Registro& r = registro();
        const std::lock_guard<std::mutex> l(r.m);
        r.delPrograma.erase(o);
    }
    if (alBorrarPrevio) reinterpret_cast<QHooks::RemoveQObjectCallback>(alBorrarPrevio)(o);
}

// Set before any object is made (a static of the gate's, which every program links).
[[maybe_unused]] const bool instalado = [] {
    // The stack is read once here: the unwinder's library is loaded now, not inside a constructor.
    void* uno[1];
    backtrace(uno, 1);
    alCrearPrevio = qtHookData[QHooks::AddQObject];
    alBorrarPrevio = qtHookData[QHooks::RemoveQObject];
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&alCrear);
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&alBorrar);
    return true;
}();

bool delPrograma(const QObject* o) {
    Registro& r = registro();
    const std::lock_guard<std::mutex> l(r.m);
    return r.delPrograma.count(o) > 0;
}

} // namespace hechos

// The object's class is the program's own: its code is in the program, not in a library (Qt's
// classes, and those of the libraries the program uses, keep their own timers: blinking cursors,
// animations, a job's time-outs).
bool claseDelPrograma(const QObject* o) { return enElPrograma(&typeid(*o)); }

// A program class built straight on QObject: every timer on one of its objects is the program's.
// One built on another class of Qt's (the application object, a model, a window) also runs the
// timers that class keeps for itself on the same object (QApplication's tooltips): Qt's own. The
// program starts its timers on QTimer objects and delayed calls, which are judged by their code.
bool objetoDelPrograma(const QObject* o) {
    if (!claseDelPrograma(o)) return false;
    const QMetaObject* m = o->metaObject();
    while (m && enElPrograma(m)) m = m->superClass();
    return m == &QObject::staticMetaObject;
}

// A connection (or a delayed call) keeps what it runs in one of Qt's slot objects: a reference
// count, then the function that runs it, made where the connection was made (a lambda, a
// function, a pointer to a member, in the code that connected it).
struct EspejoRanura {
    QAtomicInt ref;
    void (*impl)(int, QtPrivate::QSlotObjectBase*, QObject*, void**, bool*);
};
static_assert(sizeof(EspejoRanura) == sizeof(QtPrivate::QSlotObjectBase), "Qt's slot object is laid out otherwise");

bool ranuraDelPrograma(const QtPrivate::QSlotObjectBase* ranura) {
    if (!ranura) return false;
    decltype(EspejoRanura::impl) impl = nullptr;
    std::memcpy(&impl, reinterpret_cast<const char*>(ranura) + offsetof(EspejoRanura, impl), sizeof impl);
    return enElPrograma(reinterpret_cast<const void*>(impl));
}

// Runs `f` on each connection of the object's signal.
template <class F>
void porConexion(const QObject* emisor, const char* senal, F f) {
    const QObjectPrivate* d = QObjectPrivate::get(emisor);
    const int indice = d->signalIndex(senal);
    const QObjectPrivate::ConnectionData* cd = d->connections.loadRelaxed();
    if (indice < 0 || !cd || indice >= cd->signalVectorCount()) return;
    for (const QObjectPrivate::Connection* c = cd->signalVector.loadRelaxed()->at(indice).first.loadRelaxed(); c;
         c = c->nextConnectionList.loadRelaxed())
        if (const QObject* r = c->receiver.loadRelaxed()) f(*c, r);
}

// The connection runs the program's code: a slot object the program's code made, a slot a program
// class declares (connected by name), or a slot of Qt's connected by name on a timer the program
// made (Qt's own timer connected by name to a program class runs Qt's code: not the program's).
bool conexionDelPrograma(const QObjectPrivate::Connection& c, const QObject* emisor) {
    if (c.isSlotObject) return ranuraDelPrograma(c.slotObj);
    return enElPrograma(reinterpret_cast<const void*>(c.callFunction)) || hechos::delPrograma(emisor);
}

bool senalDelPrograma(const QObject* emisor, const char* senal) {
    bool propia = false;
    porConexion(emisor, senal, [&](const QObjectPrivate::Connection& c, const QObject*) {
        propia = propia || conexionDelPrograma(c, emisor);
    });
    return propia;
}

// Qt keeps a delayed single-shot call (QTimer::singleShot with a time) in an object of a private
// class of its own, known only by that class's name; the tests hold a delayed call at every
// interval the program uses and fail, naming the class, on a Qt that calls it otherwise.
bool esLlamadaDiferida(const QObject* o) { return qstrcmp(o->metaObject()->className(), "QSingleShotTimer") == 0; }

// What a delayed call runs, and on what (its context): kept in the members of Qt's private class,
// after its QObject, as Qt 6.4 lays them out. They are read only when they agree with the call
// (the timer that came due is its own; a context exactly when it was given one).
struct ColaLlamada {
    int timerId;
    bool hasValidReceiver;
    QPointer<const QObject> receiver;
    QtPrivate::QSlotObjectBase* slotObj;
};

struct Llamada {
    bool leida = false;
    const QObject* contexto = nullptr;
    bool delPrograma = true; // unread: taken as the program's, and held
};

Llamada leeLlamada(const QObject* o, int id) {
    Llamada l;
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    const auto* cola = reinterpret_cast<const ColaLlamada*>(reinterpret_cast<const char*>(o) + sizeof(QObject));
    unsigned char conContexto = 2;
    std::memcpy(&conContexto, &cola->hasValidReceiver, 1);
    const void* enlace = nullptr; // the weak pointer's shared count: set exactly when a context was given
    std::memcpy(&enlace, &cola->receiver, sizeof enlace);
    if (cola->timerId != id || conContexto > 1 || (enlace && !conContexto)) return l;
    l.leida = true;
    if (cola->slotObj) {
        l.contexto = cola->receiver.data();
        l.delPrograma = ranuraDelPrograma(cola->slotObj);
    } else {
        // A call connected by name runs a slot of its context, through its own signal.
        porConexion(o, "timeout()", [&](const QObjectPrivate::Connection&, const QObject* r) { l.contexto = r; });
        l.delPrograma = senalDelPrograma(o, "timeout()");
    }
#else
    Q_UNUSED(o);
    Q_UNUSED(id);
#endif
    return l;
}

// A timer of the program's: a QTimer or a delayed single-shot call whose code is the program's (a
// QTimer of Qt's or of a platform plugin, such as the one that tells the window it lost the focus,
// runs Qt's code), or a timer a program object started for itself. A widget's timer events are
// Qt's own work (layouts, scrolling, blinking).
bool relojDelPrograma(const QObject* o, int id) {
    if (qobject_cast<const QTimer*>(o)) return claseDelPrograma(o) || senalDelPrograma(o, "timeout()");
    if (o->isWidgetType()) return false;
    if (esLlamadaDiferida(o)) return leeLlamada(o, id).delPrograma;
    return objetoDelPrograma(o);
}

// A timer of a window the gate lets through runs inside the operation as the window's own: one of
// its children, one it keeps without a parent (a member) whose time-out reaches that window only
// (the self-closing box's wait), or a delayed call whose context is that window.
bool relojAdmitido(QObject* o, int id) {
    if (admitido(o)) return true;
    if (esLlamadaDiferida(o)) {
        const Llamada l = leeLlamada(o, id);
        return l.leida && l.contexto && admitido(l.contexto);
    }
    auto* t = qobject_cast<QTimer*>(o);
    if (!t || t->parent()) return false;
    const QObjectList destinos = QObjectPrivate::get(t)->receiverList("timeout()");
    if (destinos.isEmpty()) return false;
    for (const QObject* d : destinos)
        if (d == t || !admitido(d)) return false;
    return true;
}

// Work queued for a later turn (a zero-time delayed call, a queued call) comes as one of Qt's call
// events; what it runs, and the wait of a call made from another thread, are kept in its private
// members, as Qt 6.4 lays them out.
struct EspejoBaseLlamada : QEvent {
    int signalId;
    const QObject* sender;
    void* semaforo; // set for a call whose caller waits for it
};
static_assert(sizeof(EspejoBaseLlamada) == sizeof(QAbstractMetaCallEvent), "Qt's call event is laid out otherwise");
struct EspejoLlamada : EspejoBaseLlamada {
    QtPrivate::QSlotObjectBase* slotObj;
    void** args;
    QObjectPrivate::StaticMetaCallFunction callFunction;
    int nargs;
    ushort methodOffset;
    ushort methodRelative;
    alignas(void*) char prealloc[3 * sizeof(void*) + 3 * sizeof(QMetaType)];
};
static_assert(sizeof(EspejoLlamada) == sizeof(QMetaCallEvent), "Qt's call event is laid out otherwise");

const EspejoLlamada& espejo(const QMetaCallEvent* m) { return *reinterpret_cast<const EspejoLlamada*>(m); }

// The call runs the program's code: a slot object the program's code made (a lambda, a function),
// or a slot a program class declares.
bool llamadaDelPrograma(const QMetaCallEvent* m) {
    const EspejoLlamada& e = espejo(m);
    return e.slotObj ? ranuraDelPrograma(e.slotObj) : enElPrograma(reinterpret_cast<const void*>(e.callFunction));
}

// The same call again, with copies of its arguments: Qt deletes the one it delivered.
QMetaCallEvent* copiaLlamada(const QMetaCallEvent* m) {
    const EspejoLlamada& e = espejo(m);
    auto* c = e.slotObj ? new QMetaCallEvent(e.slotObj, m->sender(), m->signalId(), e.nargs)
                        : new QMetaCallEvent(e.methodOffset, e.methodRelative, e.callFunction, m->sender(),
                                             m->signalId(), e.nargs);
    for (int i = 0; i < e.nargs; ++i) {
        const QMetaType tipo = m->types()[i];
        c->types()[i] = tipo;
        c->args()[i] = tipo.isValid() && m->args()[i] ? tipo.create(m->args()[i]) : nullptr;
    }
    return c;
}

// Queued work of the program's reached the event loop while the gate is closed: it is kept, to
// run once the gate opens. The gate's own turn, Qt's own calls, a call whose caller waits for it
// and work for a window the operation shows (its own) run.
bool retieneEnCola(QObject* destino, QEvent* evento) {
    if (destino == estado().guarda) return false;
    const auto* m = dynamic_cast<const QMetaCallEvent*>(evento);
    if (!m || espejo(m).semaforo || !llamadaDelPrograma(m) || admitido(destino)) return false;
    estado().enCola.push_back(EnCola{QPointer<QObject>(destino), std::shared_ptr<QMetaCallEvent>(copiaLlamada(m))});
    return true;
}

Retenido* retenido(const QObject* o, int id) {
    for (const auto& r : estado().retenidos)
        if (r->crudo == o && r->id == id) return r.get();
    return nullptr;
}

// The set-aside timers stay on the event dispatcher under the gate's own object, due only in
// weeks: whatever the program does with the id (a stop, a restart) takes them off.
constexpr qint64 kApartado = 0x7fffff00;

QObject* guarda() {
    Estado& e = estado();
    if (!e.guarda) e.guarda = new QObject; // lives as long as the gate
    return e.guarda;
}

QAbstractEventDispatcher* despachador(const QObject* o) { return QAbstractEventDispatcher::instance(o->thread()); }

bool sigueApartado(const Retenido& r) {
    const auto* d = despachador(r.crudo);
    if (!d || !r.apartado) return false;
    for (const QAbstractEventDispatcher::TimerInfo& i : d->registeredTimers(guarda()))
        if (i.timerId == r.id) return true;
    return false;
}

// The timer comes back to its object as it was started, and the set-aside one goes.
void devuelveApartado(Retenido& r, bool reanuda) {
    if (!sigueApartado(r)) return;
    auto* d = despachador(r.crudo);
    d->unregisterTimer(r.id);
    r.apartado = false;
    if (reanuda) d->registerTimer(r.id, r.intervalo, r.tipo, r.crudo);
}

void quitaRetenido(const Retenido* r);

// A program timer came due while the gate is closed: its event is swallowed and it is remembered,
// to fire once after.
void retieneReloj(QObject* o, int id) {
    Estado& e = estado();
    Retenido* r = retenido(o, id);
    if (!r) {
        auto nuevo = std::make_unique<Retenido>();
        r = nuevo.get();
        r->crudo = o;
        r->objeto = o;
        r->id = id;
        if (auto* t = qobject_cast<QTimer*>(o)) {
            r->clase = ClaseReloj::Temporizador;
            // A QTimer left on the event dispatcher keeps coming due while held (the same
            // event, swallowed again); a stop, a start or a new interval the program gives it
            // meanwhile is seen here as it happens.
            const auto tocado = [r] { r->tocado = true; };
            r->alActivo = std::make_unique<QPropertyNotifier>(t->bindableActive().addNotifier(tocado));
            r->alIntervalo = std::make_unique<QPropertyNotifier>(t->bindableInterval().addNotifier(tocado));
        } else if (esLlamadaDiferida(o)) {
            r->clase = ClaseReloj::Llamada;
        } else {
            r->clase = ClaseReloj::DelObjeto;
        }
        // The record is that object's and goes with it: a timer made later where it was, and
        // given its id, is another timer. A set-aside timer goes with its object too, before
        // its id is given to another timer.
        r->alDestruir = QObject::connect(o, &QObject::destroyed, guarda(), [r] {
            devuelveApartado(*r, false);
            quitaRetenido(r);
        });
        e.retenidos.push_back(std::move(nuevo));
    }
    // Come due (again): the program's latest doing is what is held.
    r->serie = ++e.series;
    r->tocado = false;
    r->suelto = false;
    if (r->clase == ClaseReloj::DelObjeto) {
        // Its own event comes from the program's timer (a set-aside one reaches the gate's
        // object): set it aside with what it runs with.
        auto* d = despachador(o);
        if (!d) return;
        for (const QAbstractEventDispatcher::TimerInfo& i : d->registeredTimers(o))
            if (i.timerId == id) {
                r->intervalo = i.interval;
                r->tipo = i.timerType;
            }
        d->unregisterTimer(id);
        d->registerTimer(id, kApartado, Qt::VeryCoarseTimer, guarda());
        r->apartado = true;
    }
}

void ajustaFiltro();

void quitaRetenido(const Retenido* r) {
    auto& v = estado().retenidos;
    v.erase(std::remove_if(v.begin(), v.end(), [r](const std::unique_ptr<Retenido>& x) { return x.get() == r; }),
            v.end());
    ajustaFiltro();
}

// The held timer fires once, if the program left it running; then it runs on its own interval
// and kind, counted from this firing.
void disparaRetenido(quint64 serie) {
    Retenido* r = nullptr;
    for (const auto& x : estado().retenidos)
        if (x->serie == serie) r = x.get();
    if (!r || !r->suelto) return; // it came due first, or is held again by a later operation
    const QPointer<QObject> o = r->objeto;
    const int id = r->id;
    int dispara = 0;
    switch (r->clase) {
    case ClaseReloj::Temporizador: {
        auto* t = qobject_cast<QTimer*>(o.data());
        if (!t || r->tocado || !t->isActive() || t->timerId() != id) break;
        r->alActivo.reset();
        r->alIntervalo.reset();
        if (!t->isSingleShot()) t->start(); // its interval counts from now
        dispara = t->timerId();
        break;
    }
    case ClaseReloj::Llamada:
        if (o) dispara = id;
        break;
    case ClaseReloj::DelObjeto:
        if (o && sigueApartado(*r)) dispara = id;
        devuelveApartado(*r, o != nullptr);
        break;
    }
    quitaRetenido(r);
    if (!o || dispara <= 0) return;
    QTimerEvent vencido(dispara);
    QCoreApplication::sendEvent(o.data(), &vencido);
}

// The gate opened: each held timer fires once, as its own work, unless the program stopped,
// restarted or deleted it meanwhile; the queued work held runs, in the order it came, for the
// receivers still there.
void sueltaRelojes() {
    auto& v = estado().retenidos;
    for (const auto& r : v) {
        if (r->suelto) continue;
        r->suelto = true;
        const quint64 serie = r->serie;
        Operacion::AlTerminar([serie] { disparaRetenido(serie); });
    }
    std::vector<EnCola> enCola;
    enCola.swap(estado().enCola);
    for (EnCola& c : enCola) {
        QObject* destino = c.destino.data();
        if (!destino) continue;
        Operacion::AlTerminar(
            [d = c.destino, llamada = std::move(c.llamada)] {
                if (d) QCoreApplication::sendEvent(d.data(), llamada.get());
            },
            destino);
    }
}

// A modal window the operation shows: the held timers and delayed calls that are its own (they
// came due before it showed) fire in its loop at once, and the queued work for it is delivered
// there, instead of waiting for the operation's end or a whole interval more.
void sueltaLosDeLaVentana() {
    Estado& e = estado();
    for (const auto& r : e.retenidos) {
        if (r->suelto || !r->objeto || !relojAdmitido(r->objeto.data(), r->id)) continue;
        r->suelto = true;
        const quint64 serie = r->serie;
        QTimer::singleShot(0, guarda(), [serie] { disparaRetenido(serie); });
    }
    for (auto it = e.enCola.begin(); it != e.enCola.end();) {
        if (it->destino && admitido(it->destino.data())) {
            QCoreApplication::postEvent(it->destino.data(), copiaLlamada(it->llamada.get()));
            it = e.enCola.erase(it);
        } else {
            ++it;
        }
    }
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
        if (tipo == QEvent::MetaCall) return e.cierres > 0 && retieneEnCola(destino, evento);
        if (tipo == QEvent::Timer) {
            const int id = static_cast<QTimerEvent*>(evento)->timerId();
            if (e.cierres == 0) {
                // The gate is open and a held timer comes due before its once: this is its once.
                if (Retenido* r = retenido(destino, id); r && r->suelto) quitaRetenido(r);
                return false;
            }
            // A program's timer (not one of an admitted window's) fires once the gate opens. Qt's
            // own timers (layouts, blinking, animations) run: they paint.
            if (!relojDelPrograma(destino, id) || relojAdmitido(destino, id)) return false;
            retieneReloj(destino, id);
            return true;
        }
        if (e.cierres == 0) return false; // only held timers are watched until they fire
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
            sueltaLosDeLaVentana();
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

// The gate watches the events while it is closed, and while a timer it held has not fired yet.
void ajustaFiltro() {
    Estado& e = estado();
    const bool mira = e.cierres > 0 || !e.retenidos.empty();
    if (mira == e.filtrando) return;
    auto* app = QCoreApplication::instance();
    if (!app) return;
    if (mira)
        app->installEventFilter(e.filtro.get());
    else
        app->removeEventFilter(e.filtro.get());
    e.filtrando = mira;
}

void cierra() {
    Estado& e = estado();
    if (e.cierres++ > 0) return;
    e.cierresPedidos = 0;
    if (!e.filtro) e.filtro = std::make_unique<Filtro>();
    // First among the filters: the gate decides before anything else sees the event.
    if (e.filtrando) {
        if (auto* app = QCoreApplication::instance()) app->removeEventFilter(e.filtro.get());
        e.filtrando = false;
    }
    ajustaFiltro();
}

void abre() {
    Estado& e = estado();
    if (--e.cierres > 0) return;
    // The boxes the operation opened are over; the busy message and the sign unregister themselves.
    e.admitidas.erase(std::remove_if(e.admitidas.begin(), e.admitidas.end(),
                                     [](const QPointer<QObject>& a) {
                                         return !a || (a->isWidgetType() && static_cast<QWidget*>(a.data())->isModal());
                                     }),
                      e.admitidas.end());
    e.ajenas.clear();
    sueltaRelojes();
    ajustaFiltro();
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
QObject* ObjetoDeLaCompuerta() { return guarda(); }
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
