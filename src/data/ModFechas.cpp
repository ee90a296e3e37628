#include "data/ModFechas.h"
#include <QStringList>

namespace ModGlobal {

bool ValorLogico(QString& Texto, bool PorDefecto) {
    if (Texto.isEmpty()) Texto = QStringLiteral("0");
    const QString u = Texto.toUpper();
    if (PorDefecto) {
        static const QStringList falsos = {QStringLiteral("FALSE"), QStringLiteral("FALSO"), QStringLiteral("0"),
                                           QStringLiteral("NO"), QStringLiteral("N")};
        return !falsos.contains(u);
    }
    static const QStringList verdaderos = {QStringLiteral("TRUE"), QStringLiteral("VERDADERO"), QStringLiteral("-1"),
                                           QStringLiteral("1"), QStringLiteral("SI"), QStringLiteral("S")};
    return verdaderos.contains(u);
}

} // namespace ModGlobal
