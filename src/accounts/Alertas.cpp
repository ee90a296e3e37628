#include "accounts/Alertas.h"

#include "base/Dialogs.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/UtilidadesComunes.h"

namespace accounts {

QString TextoAlertasCliente(const QString& Cuenta) {
    data::DB_Dll& db = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    // The account reaches the statement as a bound value.
    if (!db.AbrirRecordset(QStringLiteral("SELECT * FROM MV_ALERTA  with(nolock)  WHERE CUENTA = ? AND ACTIVO = 1"),
                           QVariantList{Cuenta}, rs))
        return QString();
    QString texto;
    while (!rs->Eof()) {
        texto += QStringLiteral("\r\n") + inhouse::gUtil().ValorCampo(rs->Fields().Item(QStringLiteral("Mensaje")).Value());
        rs->MoveNext();
    }
    db.CierraRecordset(rs);
    return texto;
}

void MostrarAlertasCliente(const QString& Cuenta) {
    const QString texto = TextoAlertasCliente(Cuenta);
    // Only blanks are trimmed for the test: any alert in force, even an empty one, shows the box.
    QString sinBlancos = texto;
    while (sinBlancos.startsWith(QLatin1Char(' '))) sinBlancos.remove(0, 1);
    while (sinBlancos.endsWith(QLatin1Char(' '))) sinBlancos.chop(1);
    if (sinBlancos.isEmpty()) return;
    base::MsgBox(QStringLiteral("El cliente tiene alertas : ") + texto, base::vb::Information, QStringLiteral("Aviso"));
}

} // namespace accounts
