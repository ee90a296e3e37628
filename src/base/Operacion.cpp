#include "base/Operacion.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>
#include <vector>

namespace base {

namespace {

bool g_enCurso = false;

struct Pendiente {
    std::function<void()> f;
    QPointer<QObject> contexto;
    bool conContexto = false;
};

std::vector<Pendiente>& pendientes() {
    static std::vector<Pendiente> p;
    return p;
}

void programa();

// Runs what waited for the end of the actions. An action started before the event loop came
// back (its own wait runs timers) makes the work wait for its end instead.
void corre() {
    if (g_enCurso) return; // the running action's end schedules it again
    std::vector<Pendiente> lista;
    lista.swap(pendientes());
    for (Pendiente& p : lista) {
        if (p.conContexto && !p.contexto) continue;
        if (g_enCurso) {
            // a pending call began an action of its own: the rest waits for its end
            pendientes().push_back(std::move(p));
            continue;
        }
        p.f();
    }
}

void programa() {
    if (pendientes().empty() || !QCoreApplication::instance()) return;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { corre(); });
}

} // namespace

Operacion::Operacion() : m_tomada(!g_enCurso) {
    if (m_tomada) g_enCurso = true;
}

Operacion::~Operacion() {
    if (!m_tomada) return;
    g_enCurso = false;
    programa();
}

bool Operacion::EnCurso() { return g_enCurso; }

void Operacion::AlTerminar(std::function<void()> f, QObject* contexto) {
    pendientes().push_back(Pendiente{std::move(f), QPointer<QObject>(contexto), contexto != nullptr});
    if (!g_enCurso) programa();
}

} // namespace base
