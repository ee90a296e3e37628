/*
 * Cleans a CUIT of separators before the base library checks it, and adds the dashes for display.
 */
#include "schema/Cuit.h"
#include "base/Cuit.h"

namespace schema {

int CuitCheckDigit(const QString& firstTen) { return base::DigitoVerificadorCuit(firstTen); }

bool IsValidCuit(const QString& cuit) {
    QString digits;
    for (const QChar c : cuit) {
        if (c == QLatin1Char('-') || c == QLatin1Char(' ')) continue;
        // isDigit also accepts digits of other scripts, hence the limit at '9'.
        if (!c.isDigit() || c.unicode() > '9') return false;
        digits += c;
    }
    return base::CuitValido(digits);
}

QString FormatCuit(const QString& d) {
    if (d.size() != 11) return d;
    return d.left(2) + QLatin1Char('-') + d.mid(2, 8) + QLatin1Char('-') + d.right(1);
}

} // namespace schema
