// Placeholders until the receipt print data, tickets and export land: each answers that it could
// not do the work, so no caller mistakes them for success.
#include "vouchers/receipts/Recibos.h"

namespace recibos {

ResultadoRecibo GeneraAuxiliarRecibo_PagoCobranza(const QString&, const QString&, const QString&, const QString&,
                                                  const QString&, QStringList&, int&, int&) {
    return {false, QStringLiteral("La impresión de recibos no está disponible.")};
}

void ImprimeEnComandera(const QString&, const QString&, const QString&, bool, bool) {}

bool ExportarArchivo(const QString&, const QString&, long) { return false; }
bool ExportarReporte(const QString&, const QString&, long) { return false; }

QString TextoAHtml(QString& Texto) {
    Texto.replace(QLatin1Char('\r'), QString());
    return QStringLiteral("<html><body>") + Texto.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
           QStringLiteral("</body></html>");
}

} // namespace recibos
