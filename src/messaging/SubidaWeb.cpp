// Placeholder until the file transfer lands: no upload, no link.
#include "messaging/SubidaWeb.h"

namespace mensajeria {

ResultadoSubida uploadAdjuntoWeb(const QString&, QString& NombreArchivo, QString& Ext, bool& MantenerNombre, bool EsContrato,
                                 bool) {
    if (NombreArchivo.isEmpty()) NombreArchivo = QStringLiteral("DOCUMENTO_TMP");
    Ext.remove(QLatin1Char('.'));
    if (EsContrato) MantenerNombre = true;
    return {false, QString(), QStringLiteral("La subida de documentos no está disponible.")};
}

} // namespace mensajeria
