/*
 * Copies the text once, character by character, so an added backslash is never itself escaped: 5%
 * gives 5\%.
 */
#include "platform/ado/Like.h"

namespace ado {

QString EscapaComodines(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 4);
    for (const QChar c : texto) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

} // namespace ado
