/*
 * Computes and checks the eleventh digit of a CUIT from a weighted sum of the other ten.
 */
#include "base/Cuit.h"

namespace base {

namespace {
// ASCII digits only, since the callers subtract '0'.
bool esDigito(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
} // namespace

int DigitoVerificadorCuit(const QString& diezDigitos) {
    static const int pesos[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    if (diezDigitos.size() != 10) return -1;
    int suma = 0;
    for (int i = 0; i < 10; ++i) {
        const QChar c = diezDigitos.at(i);
        if (!esDigito(c)) return -1;
        suma += (c.unicode() - '0') * pesos[i];
    }
    // Ranges from 1 to 11: 2012345678 sums 148, 148 % 11 is 5, so the digit is 6.
    const int digito = 11 - suma % 11;
    if (digito == 11) return 0;
    if (digito == 10) return -1;
    return digito;
}

bool CuitValido(const QString& onceDigitos) {
    if (onceDigitos.size() != 11 || !esDigito(onceDigitos.at(10))) return false;
    const int d = DigitoVerificadorCuit(onceDigitos.left(10));
    return d >= 0 && d == onceDigitos.at(10).unicode() - '0';
}

} // namespace base
