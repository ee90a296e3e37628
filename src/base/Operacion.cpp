#include "base/Operacion.h"

#include "base/Cede.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>
#include <vector>

namespace base {

namespace detail {
// Cede.cpp: the gate an operation closes for its whole length.
void CierraCompuerta();
void AbreCompuerta();
void ProgramaPendientes();
QObject* ObjetoDeLaCompuerta();
} // namespace detail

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

// Runs the deferred work, in the order it was asked for. Work that closes the gate (it begins an
// action of its own, or lets the window system in) makes the rest wait for the gate to open.
// Work that fails stops here and is told as any failure is (its error leaves the event that ran
// it); the rest (other work, the held timers' once, the closes put off) is kept and runs after
// the failure's box, which keeps the gate closed while it is open.
void corre() {
    if (Compuerta::Cerrada()) return; // the gate's opening schedules it again
    std::vector<Pendiente> lista;
    lista.swap(pendientes());
    // What is left is kept ahead of what was deferred meanwhile.
    const auto guarda = [&](size_t desde) {
        pendientes().insert(pendientes().begin(), std::make_move_iterator(lista.begin() + long(desde)),
                            std::make_move_iterator(lista.end()));
    };
    for (size_t i = 0; i < lista.size(); ++i) {
        Pendiente& p = lista[i];
        if (p.conContexto && !p.contexto) continue;
        if (Compuerta::Cerrada()) {
            guarda(i);
            return;
        }
        try {
            p.f();
        } catch (...) {
            guarda(i + 1);
            programa();
            throw;
        }
    }
}

// The deferred work runs on a later turn of the event loop. The turn's call is the program's
// only posted call, made to the gate's own object (the gate holds the program's other queued
// work): it runs nothing while the gate is closed.
void programa() {
    if (pendientes().empty() || !QCoreApplication::instance()) return;
    QTimer::singleShot(0, detail::ObjetoDeLaCompuerta(), [] { corre(); });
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
    if (!Compuerta::Cerrada()) programa();
}

} // namespace base
