#pragma once
// The widths of the account plan's six levels (capítulo, subcapítulo, rubro, subrubro, cuenta,
// subcuenta) and where each level ends in an account code, read from the configuration keys
// "Digitos_Capitulo" ... "Digitos_SubCuenta". A key that is not configured or not numeric counts 0.
#include <array>
#include <QtGlobal>

namespace lookups {

struct DigitosPlan {
    std::array<qint16, 6> ancho{}; // width of each level
    std::array<qint16, 6> fin{}; // position at which each level ends
    qint16 largoTotal = 0; // the code length: the sum of the widths
};

// gDigitosNivel and gFinNivel: the process-wide values last loaded.
std::array<qint16, 6>& gDigitosNivel();
std::array<qint16, 6>& gFinNivel();

// Reads the six widths into gDigitosNivel (and answers them with their sum).
DigitosPlan CargaDigitosPlanCuentas();
// Reads the six widths (upper-case key names) and stores each level's end in gFinNivel.
DigitosPlan CargaDigitosAcumPlanCuentas();

} // namespace lookups
