#pragma once
// Dates, hours and money of the shared module: display patterns and the reading of yes/no words.
#include <QString>

namespace ModGlobal {

// Display patterns in the format language of base::Format.
inline QString FmtFechaHora() { return QStringLiteral("dd/mm/yy hh:mm"); }
inline QString FmtFecha() { return QStringLiteral("dd/mm/yy"); }
inline QString FmtHora() { return QStringLiteral("hh:mm"); }

// Reads a yes/no word. An empty text is first turned into "0" (in the caller's variable) and so
// reads as false whatever the default. With default true only FALSE, FALSO, 0, NO and N are false;
// with default false only TRUE, VERDADERO, -1, 1, SI and S are true (case is ignored).
bool ValorLogico(QString& Texto, bool PorDefecto);
inline bool ValorLogico(const QString& Texto, bool PorDefecto) {
    QString t = Texto;
    return ValorLogico(t, PorDefecto);
}

} // namespace ModGlobal
