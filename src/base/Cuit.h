#pragma once
// CUIT and CUIL numbers (the Argentine tax identification): 11 digits, the last a check digit
// computed with the weights 5,4,3,2,7,6,5,4,3,2 over the first ten: 11 - (sum mod 11), where 11
// gives 0 and 10 means the ten digits admit no check digit. The one routine of the program: the
// customer checks and the demo data generator both use it.
#include <QString>

namespace base {

// Check digit of the first ten digits, or -1 when they admit none (or are not ten digits).
int DigitoVerificadorCuit(const QString& diezDigitos);
// True for exactly eleven digits (nothing else) whose last is the right check digit.
bool CuitValido(const QString& onceDigitos);

} // namespace base
