#include "base/Cede.h"

#include "base/Operacion.h"
#include "base/Reloj.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QProperty>
#include <QThread>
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

// A program timer (a Reloj) that came due while the gate was closed, held to fire once after.
// What the release needs is the timer's own: its interval, kind and single shot stay as the
// program set them, never read back from what the event dispatcher reports (it reports a coarse
// one of 20 s or more as very coarse, a very coarse one in whole seconds).
struct Retenido {
    QPointer<Reloj> reloj; // null once deleted: a timer made later where it was is another one
    int id = 0;
    quint64 serie = 0; // this holding, apart from a later one of the same timer
    // The program stopped, started again or changed the timer since it came due (a QTimer tells
    // as it happens).
    bool tocado = false;
    // The gate opened: it fires once, as work of its own after the gate opened, unless the timer
    // comes due first (then that is its once).
    bool suelto = false;
    std::unique_ptr<QPropertyNotifier> alActivo, alIntervalo;
};

struct Estado {
    int cierres = 0; // scopes that keep the gate closed
    int pasadas = 0; // passes of the window system the gate runs (Atiende, CedeAlSistema, the drain)
    int descartando = 0; // the drain at an action's end: input is dropped but for a box it shows
    std::vector<QPointer<QObject>> admitidas;
    std::vector<QPointer<QObject>> ajenas; // modal windows shown from inside a pass: not the operation's
    std::vector<QPointer<QObject>> delDescarte; // modal windows shown during the drain: they take input
    std::vector<std::unique_ptr<Retenido>> retenidos; // held, to fire once the gate opens
    quint64 series = 0;
    int cierresPedidos = 0;
    std::unique_ptr<Filtro> filtro;
    bool filtrando = false;
    QObject* guarda = nullptr; // the gate's own object: the deferred work's turn is posted to it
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

// During the drain at an action's end only a box the drain itself showed (a failure's) takes input.
bool delDescarte(const QObject* o) {
    if (enLista(estado().delDescarte, o)) return true;
    if (const auto* a = qobject_cast<const QAction*>(o))
        for (const QObject* w : a->associatedObjects())
            if (enLista(estado().delDescarte, w)) return true;
    return false;
}

bool enElHiloDeLasVentanas() {
    const auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QObject* guarda() {
    Estado& e = estado();
    if (!e.guarda) e.guarda = new QObject; // lives as long as the gate
    return e.guarda;
}

Retenido* retenido(const Reloj* o) {
    if (!o) return nullptr;
    for (const auto& r : estado().retenidos)
        if (r->reloj.data() == o) return r.get();
    return nullptr;
}

void quitaRetenido(const Retenido* r) {
    auto& v = estado().retenidos;
    v.erase(std::remove_if(v.begin(), v.end(), [r](const std::unique_ptr<Retenido>& x) { return x.get() == r; }),
            v.end());
}

// A program timer came due while the gate is closed: its event is swallowed and it is remembered,
// to fire once after. Left on the event dispatcher it keeps coming due while held (the same event,
// swallowed again); a stop, a start or a new interval the program gives it meanwhile is seen here
// as it happens.
void retieneReloj(Reloj* t) {
    Estado& e = estado();
    Retenido* r = retenido(t);
    if (!r) {
        auto nuevo = std::make_unique<Retenido>();
        r = nuevo.get();
        r->reloj = t;
        const auto tocado = [r] { r->tocado = true; };
        r->alActivo = std::make_unique<QPropertyNotifier>(t->bindableActive().addNotifier(tocado));
        r->alIntervalo = std::make_unique<QPropertyNotifier>(t->bindableInterval().addNotifier(tocado));
        e.retenidos.push_back(std::move(nuevo));
    }
    // Come due (again): the program's latest doing is what is held.
    r->id = t->timerId();
    r->serie = ++e.series;
    r->tocado = false;
    r->suelto = false;
}

// The held timer fires once, if the program left it running; then it runs on its own interval
// and kind, counted from this firing.
void disparaRetenido(quint64 serie) {
    Retenido* r = nullptr;
    for (const auto& x : estado().retenidos)
        if (x->serie == serie) r = x.get();
    if (!r || !r->suelto) return; // it came due first, or is held again by a later operation
    const QPointer<Reloj> t = r->reloj;
    const bool dispara = t && !r->tocado && t->isActive() && t->timerId() == r->id;
    quitaRetenido(r);
    if (!dispara) return;
    if (!t->isSingleShot()) t->start(); // its interval counts from now
    QTimerEvent vencido(t->timerId());
    QCoreApplication::sendEvent(t.data(), &vencido);
}

void suelta(Retenido& r, QObject* contexto) {
    r.suelto = true;
    const quint64 serie = r.serie;
    Operacion::AlTerminar([serie] { disparaRetenido(serie); }, contexto);
}

// The gate opened: each held timer fires once, as its own work, unless the program stopped,
// restarted or deleted it meanwhile.
void sueltaRelojes() {
    for (const auto& r : estado().retenidos)
        if (!r->suelto) suelta(*r, nullptr);
}

// A modal window the operation shows: the held timers that are its own (they came due before it
// showed) fire in its loop at once, and the deferred work for it runs there, instead of waiting
// for the operation's end or a whole interval more.
void sueltaLosDeLaVentana() {
    for (const auto& r : estado().retenidos)
        if (!r->suelto && r->reloj && admitido(r->reloj.data())) suelta(*r, r->reloj.data());
    detail::ProgramaPendientes();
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
        if (e.cierres == 0) return false;
        // Another window's shortcuts and actions (a key the window system delivers to whatever
        // has the focus, turned into a shortcut before any widget sees it) are held like its keys.
        if (tipo == QEvent::Shortcut) return e.descartando > 0 ? !delDescarte(destino) : !atajoAdmitido(destino);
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
            // A failure's box the drain at an action's end shows takes the operator's answer.
            if (e.descartando > 0) e.delDescarte.emplace_back(w);
            sueltaLosDeLaVentana();
            return false;
        }
        // Text an input method composes reaches only the windows keys reach.
        if (tipo == QEvent::InputMethod) return e.descartando > 0 ? !delDescarte(w) : !admitido(w);
        // A field of another window loses the focus because the busy message, the progress sign
        // or a box of the operation took it: the operator did not leave the field, and its checks
        // (which may write) do not run inside the operation. It gets the focus back afterwards.
        if (tipo == QEvent::FocusOut && !admitido(w)) {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(evento)->reason();
            if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason) return true;
        }
        // The drain at an action's end drops every key and click still queued, however it came,
        // but for a box the drain itself showed.
        if (e.descartando > 0 && EsEntradaDelOperador(tipo)) return !delDescarte(w);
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

// The gate watches the events while it is closed.
void ajustaFiltro() {
    Estado& e = estado();
    const bool mira = e.cierres > 0;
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
bool Admitida(const QObject* o) { return admitido(o); }

// A Reloj came due: held while the gate is closed (on the window thread, not a window the
// operation shows); with the gate open, a held one that comes due before its once has it now.
bool RetieneReloj(Reloj* t) {
    if (!enElHiloDeLasVentanas()) return false;
    if (!Compuerta::Cerrada()) {
        if (Retenido* r = retenido(t); r && r->suelto) quitaRetenido(r);
        return false;
    }
    if (admitido(t)) return false;
    retieneReloj(t);
    return true;
}

void OlvidaReloj(const Reloj* t) {
    if (!enElHiloDeLasVentanas()) return;
    if (Retenido* r = retenido(t)) quitaRetenido(r);
}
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
        // then what reading it brought in.
        for (int i = 0; i < 2; ++i) {
            // The platform's source is woken: input it set aside during the action (a pass that
            // excluded it) is otherwise taken up only once something new arrives.
            if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    } catch (...) {
        // Nothing the pass runs may end the action that drains it.
    }
    if (--e.descartando == 0) e.delDescarte.clear();
}

bool Compuerta::AbiertaPorLaOperacion(const QObject* ventana) {
    return ventana && admitido(ventana) && !enLista(estado().ajenas, ventana);
}

} // namespace base
