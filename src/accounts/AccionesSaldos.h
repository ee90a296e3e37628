#pragma once
// What the balances grid's pop-up menu runs for one account, without the page: the detailed and
// summary statement reports and the sender of a single e-mail.
#include <QString>
#include <QStringList>

namespace accounts {

// The five formulas of both statement reports: issuer, report name, parameters, "" and the cut.
QStringList FormulasCuentaCorriente(const QString& cuenta);

// The detailed statement ("RP_CTACTE2"): the ledger lines of the account. Its selection formula.
QString SeleccionCtaCteDetallada(const QString& cuenta);

// The summary statement: builds this workstation's voucher balances of the account (balance mode,
// the report's accounts and dates: 01/01/2000 to 01/01/2050) and answers the report
// ("RP_CtaCteResumidoQZ_UNEG" for a unit, else "RP_CtaCteResumidoQZ") and its selection, which
// names the workstation key. False (the operator told) when the rows could not be built.
struct CtaCteResumida {
    QString reporte;
    QString seleccion;
};
bool PreparaCtaCteResumida(const QString& cuenta, const QString& unidad, bool proveedores, CtaCteResumida& r);

// The sender of a single e-mail: the application user's own address ("email_usuario" of
// TA_USUARIOS) when it has one, else the setting "email_de".
QString RemitenteCorreo();

} // namespace accounts
