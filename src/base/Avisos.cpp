#include "base/Avisos.h"

#include "base/Operacion.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace base {

void Cambios::Agrega(const QString& tipo, const QString& clave) { m_claves[normal(tipo)].insert(normal(clave)); }

void Cambios::Agrega(const Cambios& otros) {
    m_hasta = std::max(m_hasta, otros.m_hasta);
    for (auto it = otros.m_claves.cbegin(); it != otros.m_claves.cend(); ++it) m_claves[it.key()].unite(it.value());
}

bool Cambios::Toca(const QString& tipo) const { return m_claves.contains(normal(tipo)); }

bool Cambios::Toca(const QString& tipo, const QString& clave) const {
    const auto it = m_claves.constFind(normal(tipo));
    if (it == m_claves.cend()) return false;
    return it->contains(QString()) || it->contains(normal(clave));
}

QSet<QString> Cambios::Claves(const QString& tipo) const { return m_claves.value(normal(tipo)); }

QStringList Cambios::Tipos() const { return m_claves.keys(); }

Avisos& Avisos::Hub() {
    static Avisos* hub = new Avisos; // lives as long as the program: listeners may outlive statics
    return *hub;
}

void Avisos::Publica(const QString& tipo, const QString& clave) {
    Avisos& h = Hub();
    h.m_pendientes.Agrega(tipo, clave);
    h.m_pendientes.setHasta(++h.m_publicados);
    h.programa();
}

void Avisos::Publica(const Cambios& c) {
    if (c.Vacio()) return;
    Avisos& h = Hub();
    h.m_pendientes.Agrega(c);
    h.m_pendientes.setHasta(++h.m_publicados);
    h.programa();
}

bool Avisos::HayPendientes() { return !Hub().m_pendientes.Vacio(); }

quint64 Avisos::Publicados() { return Hub().m_publicados; }

void Avisos::programa() {
    // One delivery for everything published until it runs: the notices of one operation (and of
    // whatever else ran before the gate opened) coalesce.
    if (m_programado) return;
    m_programado = true;
    Operacion::AlTerminar([this] { entrega(); });
}

void Avisos::entrega() {
    m_programado = false;
    if (m_pendientes.Vacio()) return;
    const Cambios c = std::exchange(m_pendientes, Cambios());
    // A listener's own write (rare) publishes again: that batch goes out on a later turn.
    emit Cambiaron(c);
}

} // namespace base
