/*
 * Tells edited fields from untouched ones by comparing current texts with a snapshot keyed in
 * capitals, which each load or notice merges into.
 */
#include "base/Cargados.h"

namespace base {

void Cargados::Toma(const Valores& v) {
    for (auto it = v.cbegin(); it != v.cend(); ++it) m_valores.insert(it.key().toUpper(), it.value());
    m_hay = true;
}

bool Cargados::Cambiado(const QString& campo, const QString& actual) const {
    if (!m_hay) return true;
    const auto it = m_valores.constFind(campo.toUpper());
    return it == m_valores.cend() || *it != actual;
}

QSet<QString> Cargados::Cambiados(const Valores& actuales) const {
    QSet<QString> r;
    for (auto it = actuales.cbegin(); it != actuales.cend(); ++it)
        if (Cambiado(it.key(), it.value())) r.insert(it.key().toUpper());
    return r;
}

Cargados::Valores Cargados::Sigue(const Valores& actuales, const Valores& guardados) {
    Valores r = actuales;
    for (auto it = guardados.cbegin(); it != guardados.cend(); ++it) {
        // A field the window does not show is only remembered.
        for (auto a = r.begin(); a != r.end(); ++a)
            if (a.key().compare(it.key(), Qt::CaseInsensitive) == 0) {
                // Loaded "A", stored now "B": a shown "A" becomes "B", a typed "C" stays. With
                // nothing loaded, every shown text stays.
                if (!Cambiado(a.key(), a.value())) a.value() = it.value();
                break;
            }
    }
    // Comes last, since the loop compares against the old texts.
    Toma(guardados);
    return r;
}

} // namespace base
