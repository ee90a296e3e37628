// The pop-up menu of the balances grid and the statement mailing button of the "Saldos" page.
#include "accounts/AccionesSaldos.h"

#include "accounts/EnvioCtaCte.h"
#include "accounts/EstadoCuenta.h"
#include "accounts/FrmConsultaChequesEnCartera.h"
#include "accounts/FrmDetalleSaldoAnterior.h"
#include "accounts/PaginaSaldosCuentas.h"
#include "app/MenuExes.h"
#include "app/frmMain.h"
#include "base/Dialogs.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/inhouse/report/Expression.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "ui/FrmMenus.h"

#include <QAction>

namespace accounts {

using inhouse::report::formulaText;

// Values read from the settings or from the account pass through formulaText, while the fixed
// texts carry their own single quotes inside the literal. The account is trimmed and then wrapped
// in blanks, so "  1101 " yields the parameter text " Cuenta: 1101 ".
QStringList FormulasCuentaCorriente(const QString& cuenta) {
    return {QStringLiteral("empresa = ") + formulaText(ModGlobal::Cfg(QStringLiteral("nombre"))),
            QStringLiteral("NOMBREREP= 'Cuenta Corriente'"),
            QStringLiteral("Parametros = ") +
                formulaText(QStringLiteral(" Cuenta: ") + cuenta.trimmed() + QStringLiteral(" ")),
            QString(), QStringLiteral("Corte = '0'")};
}

// Restricts the report to one account by comparing the trimmed code for equality, so padding
// around the grid's value does not enter the formula.
QString SeleccionCtaCteDetallada(const QString& cuenta) {
    return QStringLiteral(" {mv_asientos.CUENTA} = ") + formulaText(cuenta.trimmed());
}

// Works in two steps: GeneraAuxiliarCtaCte writes the rows, then a report and a formula that picks
// those rows are chosen. On false, r is left as the caller passed it, so its contents must not be
// used.
bool PreparaCtaCteResumida(const QString& cuenta, const QString& unidad, bool proveedores, CtaCteResumida& r) {
    ParametrosCtaCte p;
    p.FechaDesde = QStringLiteral("01/01/2000");
    p.FechaHasta = QStringLiteral("01/01/2050");
    // The same code at both ends narrows the range to this single account.
    p.CuentaDesde = p.CuentaHasta = cuenta.trimmed();
    p.Tipo = CtaCteSaldos;
    p.Circuito = proveedores ? QStringLiteral("Compras") : QStringLiteral("Ventas");
    p.MostrarProgreso = true;
    if (!GeneraAuxiliarCtaCte(p)) return false;
    // The workstation key keeps rows generated by other stations out of the report. The filter
    // added to it takes the absolute value, so an open part of -50 stays as well as one of 50, and
    // only zero rows drop out.
    const QString clave = QStringLiteral("{AUX_MAYORES.USUARIO} = ") + formulaText(ClaveEstacionCtaCte());
    // The rows carry their open part in SALDO_PARCIAL (the SALDO column is written by no build).
    const QString filtro = QStringLiteral(" AND {AUX_MAYORES.CUENTA} = ") + formulaText(cuenta.trimmed()) +
                           QStringLiteral(" AND (ABS({Aux_Mayores.SALDO_PARCIAL}) > 0) ");
    // A unit made only of blanks counts as no unit and takes the report without a unit condition.
    if (!unidad.trimmed().isEmpty()) {
        r.reporte = QStringLiteral("RP_CtaCteResumidoQZ_UNEG");
        r.seleccion = clave + QStringLiteral(" AND {AUX_MAYORES.UNEGOCIO} = ") +
                      formulaText(inhouse::gUtil().CodigoFijo(unidad.trimmed(), 4)) + filtro;
    } else {
        r.reporte = QStringLiteral("RP_CtaCteResumidoQZ");
        r.seleccion = clave + filtro;
    }
    return true;
}

QString RemitenteCorreo() {
    // Read before the query so that a database error, swallowed below, still leaves the setting as
    // the answer.
    QString de = ModGlobal::Cfg(QStringLiteral("email_de")).trimmed();
    try {
        // The application user who is working, not the database login every workstation shares.
        auto rs = data::gBaseDatos().AbreRecordset(
            QStringLiteral("SELECT TOP 1 email_usuario FROM ta_usuarios WHERE LTRIM(RTRIM(nombre)) = ?"),
            {data::sesion().gUsuarioSistema.trimmed()});
        // With no recordset or no matching user, the value already in de stands.
        if (rs && !rs->Eof()) {
            const QVariant v = (*rs)(QStringLiteral("email_usuario"));
            // A Null address becomes an empty string, so Null and empty both fall back to the
            // setting.
            const QString propio = v.isNull() ? QString() : v.toString();
            de = propio.isEmpty() ? ModGlobal::Cfg(QStringLiteral("email_de")) : propio;
        }
    } catch (const base::VbError&) {
    }
    return de;
}

// ---------------------------------------------------------------- the page

QString PaginaSaldosCuentas::celdaSeleccionada(int columna) const {
    // Uses the current cell, not the ticked rows, and gives an empty string when there is none.
    // The view's row number indexes m_modelo directly, which holds only while the grid shows that
    // model without a sorting or filtering proxy between them.
    const QModelIndex i = MSFGSaldo->currentIndex();
    if (!i.isValid()) return QString();
    return m_modelo->Texto(i.row(), columna);
}

void PaginaSaldosCuentas::MSFGSaldo_MouseDown(int boton) {
    if (boton != 2) return;
    ui::FrmMenus& m = ui::gFrmMenus();
    m.PRespuesta.clear();
    // Visibility is set both ways on each opening, because the menu object outlives this call and
    // would otherwise keep what the last page kind left.
    for (const char* n : {"MENU_EMERGENTE_CONSULTA_CH_CARTERA", "MENU_EMERGENTE_CONSULTA_SALDOS_CRM"})
        if (QAction* a = m.Item(QString::fromLatin1(n))) a->setVisible(!EsProveedores);
    if (QAction* a = m.Item(QStringLiteral("MENU_EMERGENTE_CONSULTA_SALDOS_COBRANAS")))
        a->setText(EsProveedores ? QStringLiteral("Acceso a Pagos") : QStringLiteral("Acceso a Cobranzas"));
    const QString palabra = m.MostrarMenu(QStringLiteral("MENU_EMERGENTE_CONSULTA_SALDOS"));
    auto& rep = inhouse::impresionReportes();
    // The report object is shared, so its destination is put back to the screen before any choice
    // runs.
    rep.setDestinoImpresion(rep.DestinoPantalla());
    AccionMenuSaldos(palabra);
}

// Dispatches on the word the menu returned, ignoring case. An empty or unknown word does nothing.
void PaginaSaldosCuentas::AccionMenuSaldos(const QString& palabra) {
    auto es = [&](const char* w) { return palabra.compare(QString::fromLatin1(w), Qt::CaseInsensitive) == 0; };
    const QString codigo = celdaSeleccionada(ModeloSaldos::Codigo);
    auto& rep = inhouse::impresionReportes();
    if (palabra.isEmpty()) return;
    if (es("MENU_EMERGENTE_CONSULTA_SALDOS_EMAIL")) {
        const QString para = celdaSeleccionada(ModeloSaldos::Mail).trimmed();
        if (para.isEmpty()) {
            base::MsgBox(QStringLiteral("No hay e-mail informado"), base::vb::Information,
                         QStringLiteral("Aviso al operador"));
            return;
        }
        CorreoCtaCte c;
        c.De = RemitenteCorreo();
        c.Para = para;
        c.Asunto = ModGlobal::Cfg(QStringLiteral("email_Asunto")).trimmed();
        c.Mensaje = ModGlobal::Cfg(QStringLiteral("email_Mensaje")).trimmed();
        c.Cuenta = codigo.trimmed();
        // The sender is a callable that may be unset, so it is tested before use.
        if (auto enviar = enviaCorreoCtaCte()) {
            const ResultadoCorreo r = enviar(c, ModoEnvio::Revision);
            // A negative mode means there is nothing to store, and the current mode stays.
            if (r.ModoEnvioMail >= 0) setModoEnvioMail(r.ModoEnvioMail);
            if (!r.enviado && !r.error.isEmpty())
                base::MsgBox(r.error, base::vb::Exclamation, QStringLiteral("Aviso al operador"));
        } else {
            base::MsgBox(QStringLiteral("No hay un servicio de correo disponible."), base::vb::Exclamation,
                         QStringLiteral("Aviso al operador"));
        }
    } else if (es("MENU_EMERGENTE_CONSULTA_CTACTERES")) {
        // Uses the unit the grid was loaded with, so the report agrees with the balances on
        // display.
        CtaCteResumida r;
        if (!PreparaCtaCteResumida(codigo, UnidadCargada, EsProveedores, r))
            return;
        m_f.Reporte(r.reporte, {QString()}, r.seleccion, QString(), FormulasCuentaCorriente(codigo));
    } else if (es("MENU_EMERGENTE_CONSULTA_CTACTE")) {
        try {
            rep.setDestinoImpresion(rep.DestinoPantalla());
            rep.ImprimeReporte(QStringLiteral("RP_CTACTE2"), {QString()}, SeleccionCtaCteDetallada(codigo),
                               FormulasCuentaCorriente(codigo));
        } catch (const base::VbError& e) {
            base::MsgBox(e.Description(), base::vb::Exclamation, QStringLiteral("Aviso al operador"));
        }
        // Sits after the catch so that the destination is reset whether the report printed or
        // failed.
        rep.setDestinoImpresion(rep.DestinoPantalla());
    } else if (es("ACCESO_A_CHEQUES_EN_CARTERA")) {
        FrmConsultaChequesEnCartera w(MSFGSaldo->window());
        // The account must be set before Form_Load, which is called by hand here ahead of the
        // modal exec.
        w.pCuenta = codigo;
        w.Form_Load();
        w.exec();
    } else if (es("ACCESO_A_PAGOS_COBRANZAS")) {
        // The two programs get differently shaped arguments: for account 123, suppliers give
        // "@Cliente=123|;" and customers " ;@Cliente=123|;".
        QString extra = EsProveedores ? QStringLiteral("@Cliente=") + codigo.trimmed() + QStringLiteral("|;")
                                      : QStringLiteral(" ;@Cliente=") + codigo.trimmed() + QStringLiteral("|;");
        app::MenuExes(EsProveedores ? QStringLiteral("SHELL:kv000pg") : QStringLiteral("SHELL:kv000cb"), extra);
    } else if (es("ACCESO_A_CRM")) {
        QString extra = codigo;
        app::MenuExes(QStringLiteral("SHELL:kv000crm"), extra);
    } else if (es("ACCESO_A_COMPROBANTES")) {
        FrmDetalleSaldoAnterior w(MSFGSaldo->window());
        // Both the kind and the account have to be in place before Form_Load runs.
        w.pEsProveedores = EsProveedores;
        w.pCuenta = codigo;
        w.Form_Load();
        w.exec();
    } else if (es("ACCESO_A_CUENTA")) {
        // The account code goes as one argument of its own, whatever it holds.
        QString extra;
        app::MenuExes(QStringLiteral("shell:kv000cl"),
                      {QStringLiteral("@PARAMETROADICIONAL=1") + codigo.trimmed() + QStringLiteral("; ")}, extra);
    }
}

// Collects the marked rows in grid order and hands them over in one call, even when the list is
// empty.
void PaginaSaldosCuentas::CmdMail_Click() {
    QList<CuentaEnvio> cuentas;
    for (int f = 0; f < m_modelo->rowCount(); ++f) {
        if (m_modelo->MarcaFila(f).compare(QStringLiteral("þ"), Qt::CaseInsensitive) != 0) continue;
        // Rows without an address are not filtered out here. The values fill CuentaEnvio by
        // position, so their order must follow its fields.
        cuentas.append({m_modelo->Texto(f, ModeloSaldos::Codigo).trimmed(), m_modelo->Texto(f, ModeloSaldos::RazonSocial),
                        m_modelo->Texto(f, ModeloSaldos::Mail)});
    }
    // The statements of the unit and the kind the grid was loaded with, whatever the filters now show.
    EnviaCtaCte(cuentas, UnidadCargada, EsProveedores);
}

} // namespace accounts
