#include "base/NumerosC.h"

#include <clocale>
#include <locale.h>

namespace base {

void NumerosDeBibliotecasEnC() { std::setlocale(LC_NUMERIC, "C"); }

NumerosEnC::NumerosEnC() {
    // The process's locale as it is now, with C numbers.
    if (locale_t copia = duplocale(LC_GLOBAL_LOCALE)) {
        if (locale_t c = newlocale(LC_NUMERIC_MASK, "C", copia)) {
            m_propio = c;
            m_antes = uselocale(c);
        } else {
            freelocale(copia);
        }
    }
}

NumerosEnC::~NumerosEnC() {
    if (!m_propio) return;
    uselocale(static_cast<locale_t>(m_antes));
    freelocale(static_cast<locale_t>(m_propio));
}

} // namespace base
