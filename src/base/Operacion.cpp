#include "base/Operacion.h"

#include "base/Cede.h"
#include "base/Clock.h"
#include "base/Paths.h"

#include <QCoreApplication>
#include <QEvent>
#include <QDateTime>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace base {

namespace detail {
// Cede.cpp: the gate an operation closes for its whole length.
void CierraCompuerta();
void AbreCompuerta();
void ProgramaPendientes();
bool Admitida(const QObject* o);
} // namespace detail

namespace {

bool g_enCurso = false;
bool g_turnoPedido = false;
size_t g_restantes = 0; // how much of it is not run yet
int g_aplazamientos = 0; // quits put off behind deferred work

struct Pendiente {
    std::function<void()> f;
    QPointer<QObject> contexto;
    bool conContexto = false;
    bool salida = false; // a quit put off behind the rest
};

const std::vector<Pendiente>* g_pasada = nullptr; // the pass that runs now

std::vector<Pendiente>& pendientes() {
    static std::vector<Pendiente> p;
    return p;
}

void programa();

// Runs the deferred work, in the order it was asked for. While the gate is closed only the work of
// a window the operation shows (its box's own) runs; the rest waits for the gate to open, and so
// does what follows work that closes the gate (it begins an action of its own, or lets the window
// system in). Work that fails stops here and is told as any failure is (its error leaves the event
// that ran it); the rest (other work, the held timers' once, the closes put off) is kept and runs
// after the failure's box, which keeps the gate closed while it is open.
void corre() {
    g_turnoPedido = false;
    std::vector<Pendiente> lista;
    lista.swap(pendientes());
    g_pasada = &lista;
    std::vector<Pendiente> quedan;
    // What is left is kept ahead of what was deferred meanwhile, in its order.
    const auto guarda = [&](size_t desde) {
        std::move(lista.begin() + long(desde), lista.end(), std::back_inserter(quedan));
        pendientes().insert(pendientes().begin(), std::make_move_iterator(quedan.begin()),
                            std::make_move_iterator(quedan.end()));
    };
    for (size_t i = 0; i < lista.size(); ++i) {
        g_restantes = lista.size() - i - 1;
        Pendiente& p = lista[i];
        if (p.conContexto && !p.contexto) continue;
        if (Compuerta::Cerrada() && !(p.conContexto && detail::Admitida(p.contexto.data()))) {
            quedan.push_back(std::move(p));
            continue;
        }
        try {
            p.f();
        } catch (...) {
            g_restantes = 0;
            g_pasada = nullptr;
            guarda(i + 1);
            programa();
            throw;
        }
    }
    g_restantes = 0;
    g_pasada = nullptr;
    guarda(lista.size());
}

// The deferred work's own turn: an event posted to an object of its own, delivered on a later turn
// of the event loop after what is already queued. It is the only work the program puts on the loop
// for later, and it runs only what the gate lets through (corre keeps the rest for the gate's
// opening), so it never runs inside whatever operation starts first.
class Turno : public QObject {
public:
    static QEvent::Type tipo() {
        static const auto t = QEvent::Type(QEvent::registerEventType());
        return t;
    }
    static void pide() {
        static Turno* turno = new Turno; // lives as long as the program, on the windows' thread
        QCoreApplication::postEvent(turno, new QEvent(tipo()));
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != tipo()) return QObject::event(e);
        corre();
        return true;
    }
};

// Deferred work still to run, the quits put off left aside.
bool quedaTrabajo(bool* salidaPedida) {
    bool trabajo = false;
    const auto mira = [&](const Pendiente& p) {
        if (p.salida) *salidaPedida = true;
        else if (!p.conContexto || p.contexto) trabajo = true;
    };
    for (const Pendiente& p : pendientes()) mira(p);
    if (g_pasada)
        for (size_t i = g_pasada->size() - g_restantes; i < g_pasada->size(); ++i) mira((*g_pasada)[i]);
    return trabajo;
}

// The program quits: work deferred behind the quit (a question, a failure's box) is asked before
// the event loop ends, never answered by itself by a box whose loop the quit already ended. A
// quit asked while deferred work waits is put off behind it; what is still waiting when the loop
// ends all the same is dropped, and the error log says so.
class AlSalir : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Quit || o != QCoreApplication::instance()) return false;
        bool salidaPedida = false;
        // Bounded: work that defers itself again and again does not keep the program open.
        if (!quedaTrabajo(&salidaPedida) || g_aplazamientos >= 100) {
            g_aplazamientos = 0;
            return false;
        }
        ++g_aplazamientos;
        if (!salidaPedida) {
            pendientes().push_back(Pendiente{[] { QCoreApplication::quit(); }, {}, false, true});
            programa();
        }
        return true;
    }
};

QPointer<AlSalir> g_alSalir;

void descartaAlSalir() {
    size_t n = 0;
    for (const Pendiente& p : pendientes())
        if (!p.salida && (!p.conContexto || p.contexto)) ++n;
    pendientes().clear();
    g_aplazamientos = 0;
    if (n == 0) return;
    const QDateTime ahora = Clock::workstationNow();
    const QString linea = ahora.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) +
                          QStringLiteral(" Rutina: Salir - Mensaje Al salir del programa se descartaron ") +
                          QString::number(n) + QStringLiteral(" tareas pendientes sin ejecutarse Respondió : \r\n");
    writePrivateFile(findFileNoCase(dataDir(), QStringLiteral("QZERR.LOG")), linea.toUtf8(), true);
}

void vigilaLaSalida() {
    auto* app = QCoreApplication::instance();
    if (!app || g_alSalir) return;
    g_alSalir = new AlSalir(app);
    app->installEventFilter(g_alSalir);
    QObject::connect(app, &QCoreApplication::aboutToQuit, g_alSalir, [] { descartaAlSalir(); });
}

// The deferred work runs on a later turn of the event loop, one turn asked at a time, whatever is
// asked meanwhile.
void programa() {
    if (g_turnoPedido || pendientes().empty() || !QCoreApplication::instance()) return;
    vigilaLaSalida();
    g_turnoPedido = true;
    Turno::pide();
}

} // namespace

namespace detail {
void ProgramaPendientes() { programa(); }
} // namespace detail

Operacion::Operacion() : m_tomada(!g_enCurso) {
    if (!m_tomada) return;
    g_enCurso = true;
    detail::CierraCompuerta();
}

Operacion::~Operacion() {
    if (!m_tomada) return;
    g_enCurso = false;
    detail::AbreCompuerta();
}

bool Operacion::EnCurso() { return g_enCurso; }

void Operacion::AlTerminar(std::function<void()> f, QObject* contexto) {
    pendientes().push_back(Pendiente{std::move(f), QPointer<QObject>(contexto), contexto != nullptr});
    if (!Compuerta::Cerrada() || (contexto && detail::Admitida(contexto))) programa();
}

} // namespace base
