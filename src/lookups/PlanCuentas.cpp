/*
 * Turns six configured level widths into the positions where each level of an account code ends.
 * Each loader reads the configuration afresh and returns the full result, but stores only its own
 * half in the shared arrays, so refreshing both takes both calls.
 */
#include "lookups/PlanCuentas.h"

#include "base/Runtime.h"
#include "data/ModConfiguracion.h"

#include <QString>

namespace lookups {

namespace {
qint16 digitos(const char* clave) {
    // The leading whole number of the value; anything that is not one counts 0.
    const double v = base::Val(ModGlobal::Cfg(QString::fromLatin1(clave)).trimmed());
    // Out-of-range widths count 0, which also keeps the six-level sum within qint16 (at most 594).
    if (v < 0 || v > 99) return 0;
    return static_cast<qint16>(v);
}

DigitosPlan lee(const std::array<const char*, 6>& claves) {
    DigitosPlan d;
    qint16 fin = 0;
    for (size_t i = 0; i < 6; ++i) {
        d.ancho[i] = digitos(claves[i]);
        // Widths 1, 1, 2, 2, 3, 0 give ends 1, 2, 4, 6, 9, 9: an unused level ends where the
        // previous one does.
        fin = static_cast<qint16>(fin + d.ancho[i]);
        d.fin[i] = fin;
    }
    d.largoTotal = fin;
    return d;
}
} // namespace

std::array<qint16, 6>& gDigitosNivel() {
    static std::array<qint16, 6> a{};
    return a;
}

std::array<qint16, 6>& gFinNivel() {
    static std::array<qint16, 6> a{};
    return a;
}

DigitosPlan CargaDigitosPlanCuentas() {
    const DigitosPlan d = lee({"Digitos_Capitulo", "Digitos_SubCapitulo", "Digitos_Rubro", "Digitos_SubRubro",
                               "Digitos_Cuenta", "Digitos_SubCuenta"});
    gDigitosNivel() = d.ancho;
    return d;
}

DigitosPlan CargaDigitosAcumPlanCuentas() {
    const DigitosPlan d = lee({"DIGITOS_CAPITULO", "DIGITOS_SUBCAPITULO", "DIGITOS_RUBRO", "DIGITOS_SUBRUBRO",
                               "DIGITOS_CUENTA", "DIGITOS_SUBCUENTA"});
    gFinNivel() = d.fin;
    return d;
}

} // namespace lookups
