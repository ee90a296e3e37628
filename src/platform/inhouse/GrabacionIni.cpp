// Kept apart from the INI reader itself, which the fuzz targets build without the operator dialogs.
#include "base/Dialogs.h"
#include "platform/inhouse/ArchivoIni.h"

namespace inhouse {

bool GrabacionIni::Graba(const QString& archivo, const QString& seccion, const QString& clave, const QString& valor) {
    if (gIni().GrabaIni(archivo, seccion, clave, valor)) return true;
    if (!m_fallo) m_motivo = gIni().UltimoError();
    m_fallo = true;
    return false;
}

void GrabacionIni::Avisa(const QString& que) const {
    if (!m_fallo) return;
    QString texto = QStringLiteral("No se pudo guardar ") + que + QLatin1Char('.');
    if (!m_motivo.isEmpty()) texto += QStringLiteral("\r\n") + m_motivo;
    base::MsgBox(texto, base::vb::Exclamation, QStringLiteral("Aviso al Usuario"));
}

} // namespace inhouse
