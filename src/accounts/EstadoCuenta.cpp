/*
 * Builds the rows of an account statement in the work table AUX_MAYORES, tagging them with a run
 * key in USUARIO so that several workstations can share the table. GeneraAuxiliarCtaCte creates a
 * Generador for one run; ejecuta settles the parameters, deletes what the key held before, and
 * lets the report type choose the method that inserts the rows. Balances, cheques, remitos and
 * details are added afterwards, because those steps work on rows already stored under the key. A
 * refused statement is thrown as FalloCtaCte and ends in one failure exit that deletes the run's
 * rows. The two functions at the end measure days between due dates and also serve the collections
 * and payments report.
 */
#include "accounts/EstadoCuenta.h"

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/Dll_Display.h"

#include <QLocale>
#include <cmath>

namespace accounts {

namespace {

// A day-first text date as a date value (the statements compare bound dates, never date text).
QVariant fecha(const QString& texto) {
    const QString t = texto.trimmed();
    // Four-digit years are tried first, then two-digit ones, which Qt reads as 19xx. "05/03/24"
    // becomes 1924 and is moved to 2024 below, while "05/03/45" stays in 1945.
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy", "d/M/yy"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
            if (d.year() < 1930) d = d.addYears(100);
            return QDateTime(d, QTime(0, 0));
        }
    }
    // Text in none of the formats gives a null value. modoSaldos and saldoPorCuenta test for it
    // and then leave that date bound out.
    return QVariant();
}

QString codigoFijo(const QString& codigo, int ancho) { return inhouse::gUtil().CodigoFijo(codigo, ancho); }

// Ignores case but not blanks, so callers trim first wherever padding may occur.
bool igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Ends a run: the failure exit (message, HuboError, no rows left for the key).
struct FalloCtaCte {
    // Text that salidaPorError stores in p.Error and shows to the operator.
    QString descripcion;
};

// Serves a single run. It keeps references to the caller's parameters and connection, so both must
// outlive it. The parameters are also changed in place: seller ends, IncluyeProforma and
// RangoParcial hold the adjusted values when the run is over.
class Generador {
public:
    Generador(ParametrosCtaCte& p, data::DB_Dll& db) : p(p), db(db) {}

    void ejecuta();
    void salidaPorError(const QString& descripcion);
    // Called from the normal end and from the failure exit; the flag makes a call without an open
    // panel do nothing.
    void cierraCartel() {
        if (m_cartelAbierto) ui::gCartel().CartelCerrar();
        m_cartelAbierto = false;
    }

private:
    // One statement with its values; a failure ends the run.
    void sql(const QString& texto, const QVariantList& valores = {}) {
        // EjecutaConsultaSQL reports a refusal by returning false. Turning that into an exception
        // keeps later steps from working on a half-filled table.
        if (!db.EjecutaConsultaSQL(texto, valores)) throw FalloCtaCte{primerError()};
    }
    // Opens a forward-only, read-only recordset, so each result can be walked just once. The loops
    // over it test the pointer as well as Eof.
    std::shared_ptr<ado::Recordset> abre(const QString& texto, const QVariantList& valores = {}) {
        std::shared_ptr<ado::Recordset> rs;
        try {
            db.AbreRecordset(texto, valores, rs, ado::adOpenForwardOnly, ado::adLockReadOnly);
        } catch (const base::VbError& e) {
            // Changed to the run's own failure type, so a failed read leaves by the same exit as a
            // failed statement.
            throw FalloCtaCte{e.Description()};
        }
        return rs;
    }
    QString primerError() const {
        const auto errores = db.ErroresConexion();
        return errores.isEmpty() ? QStringLiteral("Error desconocido") : errores.first().Description;
    }
    // The middle line comes first because it is the one that changes from step to step; the other
    // two have defaults.
    void progreso(const QString& l2, const QString& l1 = QStringLiteral("Generando Reporte"),
                  const QString& l3 = QStringLiteral("Por Favor Espere....")) {
        if (!p.MostrarProgreso) return;
        muestra(l1, l2, l3);
    }
    // Sends the text to the caller's callback if there is one, otherwise to the panel if this run
    // opened it. Callers that come here directly skip the MostrarProgreso test, so a callback gets
    // their messages even when that option is off.
    void muestra(const QString& l1, const QString& l2, const QString& l3) {
        if (p.Progreso) {
            p.Progreso(l1, l2, l3);
        } else if (m_cartelAbierto) {
            bool c = false;
            ui::gCartel().CartelMostrar(c, l1, l2, l3);
        }
    }

    // The usual test for the circuit: whatever is not Compras is handled as sales by the methods
    // that ask it.
    bool compras() const { return igual(p.Circuito, QStringLiteral("Compras")); }
    // Stricter than !compras(), since the circuit has to be the word Ventas itself. modoSaldos
    // needs the difference to decide whether to look up details.
    bool ventasExacto() const { return igual(p.Circuito, QStringLiteral("Ventas")); }
    bool hayUnidad() const { return !p.UnidadNegocio.trimmed().isEmpty(); }
    QString unidad() const { return codigoFijo(p.UnidadNegocio.trimmed(), 4); }
    // True when both ends name the same seller. Then rows can be matched by equality on the seller
    // instead of by a range.
    bool vendedorUnico() const { return !p.VendedorDesde.isEmpty() && igual(p.VendedorDesde, p.VendedorHasta); }
    // One filled end is enough to count as a range; ejecuta then completes the other one.
    bool hayRangoVendedor() const { return !(p.VendedorDesde.trimmed() + p.VendedorHasta.trimmed()).isEmpty(); }
    QVariantList cuentas() const { return {m_desde, m_hasta}; }

    void modoSaldos();
    void modoMayor();
    void modoSaldoAFecha();
    void modoAnalitico();
    void modoLibroIva();
    void modoCobranzasPagos();

    void saldoPorCuenta();
    void chequesNoVencidos();
    void remitosComoFilas();
    void remitosEnSaldos();
    void detalleArticulos();
    void detalleCobranzas();

    ParametrosCtaCte& p;
    data::DB_Dll& db;
    // Value written to USUARIO. Deletes and updates filter on it, which keeps them off the rows of
    // other runs.
    QString m_clave;
    QString m_desde, m_hasta; // the account range as bound values
    QVariant m_fd, m_fh; // the date window
    QString m_colImporte, m_colPago, m_vistaRemitos;
    // True only while a panel opened by this run is showing; it stays false when the caller
    // supplies a callback.
    bool m_cartelAbierto = false;
};

// The order matters: the parameters are settled first, since the later statements bind them, then
// the key's old rows go, and only then is anything inserted.
void Generador::ejecuta() {
    // The global setting wins over the caller: with it off, proforma vouchers stay out whatever
    // was asked.
    if (!data::configuracion().gVerProforma) p.IncluyeProforma = false;
    m_clave = p.Clave.trimmed().isEmpty() ? ClaveEstacionCtaCte() : p.Clave.trimmed();
    m_vistaRemitos = compras() ? QStringLiteral("C_RemitosPendientes") : QStringLiteral("V_REMITOSPENDIENTES2");
    m_colImporte = QStringLiteral("[IMPORTE-DEBE]");
    m_colPago = QStringLiteral("[IMPORTE-HABER]");
    // A sales voucher's amount goes to the debit column and its payment to the credit column. For
    // purchases the two change places, so modoSaldos can use the same statement text for both
    // circuits.
    if (compras()) std::swap(m_colImporte, m_colPago);
    m_fd = fecha(p.FechaDesde);
    m_fh = fecha(p.FechaHasta);

    // Seller range: a missing end is the widest code.
    if (hayRangoVendedor()) {
        if (p.VendedorHasta.trimmed().isEmpty()) p.VendedorHasta = QString(4, QChar(255));
        if (p.VendedorDesde.trimmed().isEmpty()) p.VendedorDesde = QStringLiteral("    ");
        // Done after the missing end is filled in, so that both ends pass through the same fixed
        // width of 4.
        p.VendedorDesde = codigoFijo(p.VendedorDesde, 4);
        p.VendedorHasta = codigoFijo(p.VendedorHasta, 4);
    }

    // A range that starts at the customers' or suppliers' title account is the whole chapter.
    p.RangoParcial = true;
    const QString desde = p.CuentaDesde.trimmed();
    // With RangoParcial false, saldoPorCuenta may take ready-made balances from the views; while
    // it is true, balances are summed from the entries.
    for (const char* clave : {"TituloClientes", "TituloProveedores"})
        if (igual(desde, ModGlobal::Cfg(QString::fromLatin1(clave)).trimmed())) p.RangoParcial = false;

    m_desde = p.CuentaDesde;
    // An empty end account becomes fifteen nines, so the "<= ?" tests always have an upper bound.
    // Only the bound value changes; p.CuentaHasta stays as given, and modoAnalitico passes it on
    // in that form.
    m_hasta = p.CuentaHasta.trimmed().isEmpty() ? QStringLiteral("999999999999999") : p.CuentaHasta;

    // Without these deletes a second run under the same key would add its rows to those of the
    // first, and the balances would be spread over both.
    sql(QStringLiteral("DELETE AUX_MAYORES WHERE USUARIO = ?"), {m_clave});
    sql(QStringLiteral("DELETE AUX_TMP WHERE USUARIO = ?"), {m_clave});
    sql(QStringLiteral("INSERT INTO AUX_TMP(USUARIO,Cuenta) SELECT ?,CODIGO FROM MA_CUENTAS WHERE CODIGO >= ? AND "
                       "CODIGO <= ?"),
        {m_clave, m_desde, m_hasta});

    // The panel is used only when progress is wanted and the caller has no callback. From here
    // cierraCartel has something to close.
    if (p.MostrarProgreso && !p.Progreso) {
        ui::gCartel().CartelInicio(QStringLiteral("Generando Reporte de Saldos"), false);
        m_cartelAbierto = true;
    }

    // In each case the mode inserts its rows before the optional steps run, because the detail
    // procedures are told the run key and not the dates or the account range.
    switch (p.Tipo) {
    case CtaCteSaldos:
    case CtaCteSaldosSinPagos:
    case CtaCteSaldosConDetalle:
        modoSaldos();
        // Comes after modoSaldos has finished its balances, so saldoPorCuenta has not worked on
        // the rows this procedure adds.
        if (p.IncluyeRemitos) remitosComoFilas();
        if (p.DetalleArticulos) detalleArticulos();
        if (p.DetalleCobranzas) detalleCobranzas();
        break;
    case CtaCteMayor:
        modoMayor();
        if (p.IncluyeRemitos) remitosComoFilas();
        if (p.DetalleArticulos) detalleArticulos();
        if (p.DetalleCobranzas) detalleCobranzas();
        break;
    case CtaCteSaldoAFecha:
    case CtaCteSaldoAFechaVendedor:
    // Handles remitos and cheques by itself: here remitos are added to the balance instead of
    // being listed as rows. The detail options are not consulted.
    case CtaCteSaldoAFechaSinVendedor: modoSaldoAFecha(); break;
    case CtaCteAnalitico:
        modoAnalitico();
        if (p.IncluyeRemitos) remitosComoFilas();
        // Comes after the remitos so that its update, which goes by run key, also reaches rows
        // added under that key in the step before.
        chequesNoVencidos();
        if (p.DetalleArticulos) detalleArticulos();
        if (p.DetalleCobranzas) detalleCobranzas();
        break;
    // Remitos are dealt with inside the method, which splits their amounts into the columns this
    // report uses.
    case CtaCteLibroIva: modoLibroIva(); break;
    case CtaCteCobranzasPagos:
        modoCobranzasPagos();
        if (p.DetalleCobranzas) detalleCobranzas();
        break;
    // An unlisted type inserts nothing and raises no error, so the run ends with no rows under its
    // key.
    default: break;
    }
    cierraCartel();
}

// If the run stopped before m_clave was chosen, the workstation key is worked out again, so the
// deletes still have a key to go by.
void Generador::salidaPorError(const QString& descripcion) {
    p.HuboError = true;
    p.Error = descripcion;
    // The rows go first, so that nothing of the failed run is left while the operator reads.
    const QString clave = m_clave.isEmpty() ? ClaveEstacionCtaCte() : m_clave;
    // Calls the connection directly and ignores the result. Going through sql() could throw from
    // inside the catch handlers of GeneraAuxiliarCtaCte, and the exception would reach the caller.
    db.EjecutaConsultaSQL(QStringLiteral("DELETE AUX_MAYORES WHERE USUARIO = ?"), {clave});
    db.EjecutaConsultaSQL(QStringLiteral("DELETE AUX_TMP WHERE USUARIO = ?"), {clave});
    // The progress panel is closed before the message box starts waiting for the operator.
    cierraCartel();
    if (p.AvisaError)
        base::MsgBox(QStringLiteral("Se ha detectado un error durante la generacion del reporte...") + QStringLiteral("\n") +
                         descripcion + QStringLiteral("\n\nPor favor, vuelva a intentarlo"),
                     base::vb::Critical, QStringLiteral("Aviso al operador"));
}

// ---------------------------------------------------------------- modes 1, 3 and 17

void Generador::modoSaldos() {
    // Sets the paid column to 0 for open vouchers, and for purchases also sets the partial balance
    // of pending credits to 0.
    const bool sinPagos = p.Tipo == CtaCteSaldosSinPagos;
    // Used only for sales and a single seller. The text is added to both sales statements below,
    // so the list of values must gain its extra entry under the same condition.
    const QString filtroVendedor = (!compras() && vendedorUnico()) ? QStringLiteral(" and IdVendedor = ?") : QString();
    // Values stand in the order of the question marks: the key is in the select list, ahead of the
    // account range and the seller.
    QVariantList valores = {m_clave, m_desde, m_hasta};
    if (!filtroVendedor.isEmpty()) valores << p.VendedorDesde;

    progreso(QStringLiteral("5 % Completado"));
    const QString vista = compras() ? QStringLiteral("CO_CPTES_SALDOS_UNEG") : QStringLiteral("VE_CPTES_SALDOS_UNEG");
    // Inserts the open vouchers. With IMPORTE 1000, PAGO 400 and SALDO 600, sales stores debit
    // 1000, credit 400 and SALDO_PARCIAL 600; purchases swaps debit and credit; without payments
    // the 400 becomes 0 and the 600 stays. IDVENDEDOR must appear in both the column list and the
    // select list or in neither. A voucher without a due date takes its own date.
    sql(QStringLiteral("Insert Into Aux_Mayores (Cuenta,Fecha,TC,Sucursal,Numero,Letra,") + m_colImporte +
            QStringLiteral(",") + m_colPago + QStringLiteral(",SALDO_PARCIAL,Vencimiento,unegocio,usuario") +
            (compras() ? QString() : QStringLiteral(",IDVENDEDOR")) +
            QStringLiteral(") SELECT CUENTA,FECHA,TC,SUCURSAL,NUMERO,LETRA,IMPORTE,") +
            (sinPagos ? QStringLiteral("0,") : QStringLiteral("PAGO,")) +
            QStringLiteral("SALDO,isnull(Vencimiento,fecha),UNEGOCIO,?") +
            (compras() ? QString() : QStringLiteral(",IDVENDEDOR")) + QStringLiteral(" FROM ") + vista +
            QStringLiteral(" where (Importe > 0) and cuenta >= ? and cuenta <= ?") + filtroVendedor,
        valores);

    progreso(QStringLiteral("35 % Completado"));
    // Pending credits go to the opposite column with a negative partial balance, so they reduce
    // the account's total. A sales credit of 300 is stored as credit 300 and SALDO_PARCIAL -300.
    // Their own date serves as due date.
    if (compras()) {
        sql(QStringLiteral("Insert Into Aux_Mayores (Cuenta,Fecha,TC,Sucursal,Numero,Letra,") + m_colPago +
                QStringLiteral(
                    ",SALDO_PARCIAL,Vencimiento,unegocio,usuario) SELECT CUENTA,FECHA,TC,SUCURSAL,NUMERO,LETRA,SALDO,") +
                (sinPagos ? QStringLiteral("0,") : QStringLiteral("SALDO*-1,")) +
                QStringLiteral("Fecha,UNEGOCIO,? FROM CO_CPTES_CREDITOS_PENDIENTES where cuenta >= ? and cuenta <= ?"),
            {m_clave, m_desde, m_hasta});
    } else {
        sql(QStringLiteral("Insert Into Aux_Mayores (Cuenta,Fecha,TC,Sucursal,Numero,Letra,") + m_colPago +
                QStringLiteral(
                    ",SALDO_PARCIAL,Vencimiento,unegocio,usuario,IDVENDEDOR) SELECT CUENTA,FECHA,TC,SUCURSAL,"
                    "NUMERO,LETRA,SALDO,SALDO*-1,Fecha,UNEGOCIO,?,IDVENDEDOR FROM VE_CPTES_CREDITOS_PENDIENTES_SINREMITOS "
                    "where cuenta >= ? and cuenta <= ?") +
                filtroVendedor,
            valores);
    }

    // The date window, on the due date or the voucher date, over this run's rows only.
    const QString col = p.PorVencimiento ? QStringLiteral("VENCIMIENTO") : QStringLiteral("Fecha");
    // The inserts above take every date; cutting afterwards applies one window to vouchers and
    // credits alike. The comparisons are strict, so rows dated exactly on either bound stay.
    if (!m_fd.isNull())
        sql(QStringLiteral("Delete Aux_Mayores Where usuario = ? and ") + col + QStringLiteral(" < ?"), {m_clave, m_fd});
    if (!m_fh.isNull())
        sql(QStringLiteral("Delete Aux_Mayores Where usuario = ? and ") + col + QStringLiteral(" > ?"), {m_clave, m_fh});

    progreso(QStringLiteral("70 % Completado"));
    // Copies the description from the entries, except for plain balances in sales. MAX picks one
    // text when a voucher has several lines, and COALESCE keeps the present value when there is
    // none.
    if (!(ventasExacto() && p.Tipo == CtaCteSaldos))
        sql(QStringLiteral("UPDATE AUX_MAYORES SET DETALLE = COALESCE((SELECT MAX(M.DETALLE) FROM MV_ASIENTOS M "
                           "WHERE AUX_MAYORES.CUENTA = M.CUENTA AND AUX_MAYORES.TC = M.TC AND AUX_MAYORES.SUCURSAL = "
                           "M.SUCURSAL AND AUX_MAYORES.NUMERO = M.NUMERO AND AUX_MAYORES.Letra = M.Letra), DETALLE) "
                           "WHERE USUARIO = ?"),
            {m_clave});
    progreso(QStringLiteral("90 % Completado"));
    // Left until last so that the rows inserted above also receive the account's balance.
    saldoPorCuenta();
    progreso(QStringLiteral("100 % Completado"));
}

// ---------------------------------------------------------------- mode 2

void Generador::modoMayor() {
    // With a seller range, the seller is read from the account's record in MA_CUENTASADIC; without
    // one, from the entry itself. Join, column and filter must change together.
    const bool conVendedor = hayRangoVendedor();
    const QString vendedor =
        conVendedor ? QStringLiteral("MA_CUENTASADIC.IdVendedor, ") : QStringLiteral("MV_ASIENTOS.IdVendedor, ");
    const QString join = conVendedor ? QStringLiteral("MV_ASIENTOS.CUENTA = MA_CUENTAS.CODIGO LEFT OUTER JOIN "
                                                      "MA_CUENTASADIC ON MA_CUENTAS.CODIGO = MA_CUENTASADIC.CODIGO ")
                                     : QStringLiteral("MV_ASIENTOS.Cuenta = MA_CUENTAS.CODIGO ");
    // Although the join is a left one, this condition drops accounts with no MA_CUENTASADIC
    // record, because a null seller is not between two values.
    const QString filtro = conVendedor ? QStringLiteral(" AND (MA_CUENTASADIC.IdVendedor BETWEEN ? AND ?)") : QString();
    // Inserts the entries of one side, leaving out summaries, opening balances and closing
    // entries. Debits keep their sign in SALDO_PARCIAL and credits are negated: 150 on side H
    // gives credit 150 and SALDO_PARCIAL -150.
    auto lineas = [&](const QString& lado) {
        const bool debe = lado == QLatin1String("D");
        // Both dates are bound here without a null test, unlike in modoSaldos, so both date texts
        // have to be readable.
        QVariantList v = {m_clave, m_fd, m_fh, m_desde, m_hasta};
        if (conVendedor) v << p.VendedorDesde << p.VendedorHasta;
        sql(QStringLiteral("Insert Into Aux_Mayores (Cuenta,Fecha,TC,Sucursal,Numero,Letra,") +
                (debe ? QStringLiteral("[IMPORTE-DEBE]") : QStringLiteral("[IMPORTE-HABER]")) +
                QStringLiteral(",[SALDO_PARCIAL],IdVendedor,Vencimiento,Detalle,usuario) SELECT MV_ASIENTOS.CUENTA, "
                               "MV_ASIENTOS.FECHA, MV_ASIENTOS.TC, MV_ASIENTOS.SUCURSAL, MV_ASIENTOS.NUMERO, "
                               "MV_ASIENTOS.LETRA, MV_ASIENTOS.IMPORTE, ") +
                (debe ? QStringLiteral("MV_ASIENTOS.IMPORTE, ") : QStringLiteral("(MV_ASIENTOS.IMPORTE*-1), ")) + vendedor +
                QStringLiteral("MV_ASIENTOS.VENCIMIENTO, MV_ASIENTOS.DETALLE, ? FROM MV_ASIENTOS with(nolock) INNER JOIN "
                               "MA_CUENTAS ON ") +
                join + QStringLiteral("WHERE (MV_ASIENTOS.[DEBE-HABER] = '") + lado +
                QStringLiteral("') AND (MV_ASIENTOS.ESRESUMEN = 0 AND MV_ASIENTOS.ES_SALDO_APERTURA = 0 AND "
                               "(MV_ASIENTOS.EsCierre IS NULL OR MV_ASIENTOS.EsCierre = 0)) AND MV_ASIENTOS.fecha "
                               "Between ? and ? and MV_ASIENTOS.cuenta >= ? and MV_ASIENTOS.cuenta <= ?") +
                filtro,
            v);
    };
    progreso(QStringLiteral("10 % Completado"));
    lineas(QStringLiteral("D"));
    // Must run between the two inserts: at this point only debit rows exist, so credit rows keep
    // the description of their entry. A debit row with no matching RM origin gets a null Detalle,
    // which the later update fills again.
    if (!compras())
        sql(QStringLiteral("Update Aux_mayores set Detalle = (Select MAX(Tco_Origen + IdComprobante_origen) From "
                           "Mv_Aplicacion with(nolock) Where tco_origen IN ('RM', '  RM') and Aux_mayores.TC = Mv_APLICACION.TC AND "
                           "Aux_mayores.SUCURSAL = Mv_APLICACION.SUCURSAL AND Aux_mayores.NUMERO = Mv_APLICACION.NUMERO "
                           "AND Aux_mayores.LETRA = Mv_APLICACION.LETRA) WHERE USUARIO = ?"),
            {m_clave});
    progreso(QStringLiteral("35 % Completado"));
    lineas(QStringLiteral("H"));
    progreso(QStringLiteral("80 % Completado"));
    // Touches empty descriptions only, so an origin found in the step above is not overwritten.
    sql(QStringLiteral("UPDATE AUX_MAYORES SET DETALLE = (SELECT MAX(M.DETALLE) FROM MV_ASIENTOS M WHERE "
                       "AUX_MAYORES.CUENTA = M.CUENTA AND AUX_MAYORES.TC = M.TC AND AUX_MAYORES.SUCURSAL = M.SUCURSAL "
                       "AND AUX_MAYORES.NUMERO = M.NUMERO AND AUX_MAYORES.Letra = M.Letra) WHERE USUARIO = ? AND "
                       "(AUX_MAYORES.DETALLE = '' OR AUX_MAYORES.DETALLE IS NULL)"),
        {m_clave});
    saldoPorCuenta();
    progreso(QStringLiteral("100 % Completado"));
}

// ---------------------------------------------------------------- modes 4, 41 and 42

void Generador::modoSaldoAFecha() {
    // Nothing has been inserted for this report yet, so the rows are just the one per account that
    // this call adds. The steps that follow only update them, which is why it has to come first.
    saldoPorCuenta();
    if (p.IncluyeRemitos) remitosEnSaldos();
    chequesNoVencidos();
    const bool sinVendedores = p.VendedorDesde.isEmpty() && p.VendedorHasta.isEmpty();
    // EXISTS leaves accounts without a MA_CUENTASADIC record untouched instead of setting their
    // seller to null.
    if (p.Tipo == CtaCteSaldoAFechaVendedor && sinVendedores)
        sql(QStringLiteral("UPDATE AUX_MAYORES SET IdVendedor = (SELECT MAX(MA_CUENTASADIC.IdVendedor) FROM "
                           "MA_CUENTASADIC WHERE MA_CUENTASADIC.CODIGO = AUX_MAYORES.CUENTA) WHERE USUARIO = ? AND "
                           "EXISTS (SELECT 1 FROM MA_CUENTASADIC WHERE MA_CUENTASADIC.CODIGO = AUX_MAYORES.CUENTA)"),
            {m_clave});
    // The plain report clears the seller in any case; the variant without sellers does so only
    // when no seller end was given.
    if (p.Tipo == CtaCteSaldoAFecha || (p.Tipo == CtaCteSaldoAFechaSinVendedor && sinVendedores))
        sql(QStringLiteral("UPDATE AUX_MAYORES SET IdVendedor = '' WHERE USUARIO = ?"), {m_clave});
}

// ---------------------------------------------------------------- mode 5

void Generador::modoAnalitico() {
    // Needed when no range was given, since ejecuta fills a missing end only if the other is
    // present. It has a second effect: hayRangoVendedor() becomes true, so saldoPorCuenta sums the
    // entries instead of reading the balance views.
    if (p.VendedorHasta.isEmpty()) p.VendedorHasta = QStringLiteral("ZZZZ");
    if (p.VendedorDesde.isEmpty()) p.VendedorDesde = QStringLiteral("    ");
    // Accounts and dates go to the procedure as the caller wrote them, not as the converted bounds
    // in m_desde, m_hasta, m_fd and m_fh.
    auto rs = abre(QStringLiteral("EXEC QZ_RP_ANALITICOCTACTE ?, ?, ?, ?, ?, ?"),
                   {p.CuentaDesde, p.CuentaHasta, p.FechaDesde, p.FechaHasta, p.VendedorDesde, p.VendedorHasta});
    const QString unidadPedida = p.UnidadNegocio.trimmed();
    const QString insert =
        QStringLiteral("INSERT INTO AUX_MAYORES ( Cuenta,Fecha,TC,Sucursal,Numero,Letra,[IMPORTE-DEBE],[IMPORTE-HABER],"
                       "[SALDO_PARCIAL], IdVendedor,Vencimiento,Detalle,Usuario,unegocio) values (?,?,?,?,?,?,?,?,?,?,?,?,"
                       "?,?)");
    auto importe = [](const QVariant& v) {
        // An amount with four decimals, as the money columns keep it; Null reads 0.
        return v.isNull() ? 0.0 : std::round(v.toDouble() * 10000.0) / 10000.0;
    };
    // The open items go in as one unit of work: a refused row leaves none of them behind, and the
    // rows are written without a commit each.
    ado::Transaction tx(db.Conexion());
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        auto& f = rs->Fields();
        const QVariant un = f(QStringLiteral("unegocio")).Value();
        // The procedure has no argument for the unit, so other units are skipped here. Both sides
        // are trimmed, which lets a padded code match the one asked for.
        if (!unidadPedida.isEmpty() && !igual(un.toString().trimmed(), unidadPedida)) continue;
        const QString lado = f(QStringLiteral("debe-haber")).Value().toString().trimmed();
        const double imp = importe(f(QStringLiteral("Importe")).Value());
        const double saldo = importe(f(QStringLiteral("Saldo")).Value());
        // The item's own side shows the full amount and the other side what has been settled. Side
        // D with amount 1000 and balance 400 gives debit 1000, credit 600 and SALDO_PARCIAL 400.
        const double debe = std::fabs(igual(lado, QStringLiteral("D")) ? imp : imp - saldo);
        const double haber = std::fabs(igual(lado, QStringLiteral("H")) ? imp : imp - saldo);
        // A refused row throws out of the loop, so the commit below is not reached.
        sql(insert,
            {f(QStringLiteral("Cuenta")).Value(), f(QStringLiteral("fecha")).Value(), f(QStringLiteral("TC")).Value(),
             f(QStringLiteral("Sucursal")).Value(), f(QStringLiteral("Numero")).Value(), f(QStringLiteral("Letra")).Value(),
             debe, haber, saldo, f(QStringLiteral("IdVendedor")).Value(), f(QStringLiteral("vencimiento")).Value(),
             f(QStringLiteral("Detalle")).Value(), m_clave,
             un.isNull() ? QVariant() : QVariant(codigoFijo(un.toString().trimmed(), 4))});
    }
    try {
        tx.commit();
    } catch (const base::VbError& e) {
        throw FalloCtaCte{e.Description()};
    }
    // Runs once the items are committed. If it fails, they are removed by the deletes in
    // salidaPorError, not by the transaction.
    saldoPorCuenta();
}

// ---------------------------------------------------------------- modes 6 and 7

void Generador::modoLibroIva() {
    progreso(QStringLiteral("15 % Completado"));
    // This report gives the columns another use: the credit column holds LIVA_ImpNetoGrav, the
    // debit column the sum of five tax amounts, and both balances LIVA_TOTAL. ISNULL is applied to
    // each tax amount, because one null would make the whole sum null: 21, null and 10.5 give
    // 31.5. The circuit text itself selects the book through LIVA_TIPO.
    sql(QStringLiteral("Insert Into Aux_Mayores (Cuenta,Fecha,TC,Sucursal,Numero,Letra,[IMPORTE-HABER],[IMPORTE-DEBE],"
                       "[SALDO_PARCIAL],[SALDO_ACTUAL], IdVendedor,Vencimiento,Detalle, idcomprobante, USUARIO) SELECT "
                       "MV_ASIENTOS.CUENTA, MV_ASIENTOS.FECHA, MV_ASIENTOS.TC, MV_ASIENTOS.SUCURSAL, MV_ASIENTOS.NUMERO, "
                       "MV_ASIENTOS.LETRA, MV_ASIENTOS.LIVA_ImpNetoGrav, ISNULL(MV_ASIENTOS.LIVA_ImpIVA,0)+"
                       "ISNULL(MV_ASIENTOS.LIVA_ImpIVAREC,0)+ISNULL(MV_ASIENTOS.LIVA_ImpIVA2,0)+"
                       "ISNULL(MV_ASIENTOS.LIVA_ImpIVA3,0)+ISNULL(MV_ASIENTOS.LIVA_ImpIVA4,0), MV_ASIENTOS.LIVA_TOTAL, "
                       "MV_ASIENTOS.LIVA_TOTAL,MV_ASIENTOS.IdVendedor, MV_ASIENTOS.VENCIMIENTO, MV_ASIENTOS.DETALLE, "
                       "MV_ASIENTOS.SUCURSAL + MV_ASIENTOS.NUMERO + MV_ASIENTOS.LETRA, ? FROM MV_ASIENTOS with(nolock) "
                       "WHERE LIVA_TIPO = ? and fecha between ? and ? and cuenta >= ? and cuenta <= ?"),
        {m_clave, p.Circuito, m_fd, m_fh, m_desde, m_hasta});
    // Proforma rows carry 0 in the debit and credit columns and their amount only in the balances.
    // FP and FPC count as positive; the other codes let in by the filter, NCFP and NCCP, as
    // negative.
    if (p.IncluyeProforma) {
        const QString tipos =
            compras() ? QStringLiteral(" (tc IN ('FPC', ' FPC') or tc='NCCP')") : QStringLiteral(" (tc='NCFP' or tc IN ('FP', '  FP'))");
        sql(QStringLiteral("Insert Into Aux_Mayores (Cuenta,Fecha,TC,Sucursal,Numero,Letra,[IMPORTE-HABER],[IMPORTE-DEBE],"
                           "[SALDO_PARCIAL],[SALDO_ACTUAL], IdVendedor,Vencimiento,Detalle,USUARIO) SELECT "
                           "MV_ASIENTOS.CUENTA, MV_ASIENTOS.FECHA, MV_ASIENTOS.TC, MV_ASIENTOS.SUCURSAL, "
                           "MV_ASIENTOS.NUMERO, MV_ASIENTOS.LETRA, 0, 0, case when MV_ASIENTOS.TC IN ('FP', '  FP') OR "
                           "MV_ASIENTOS.TC IN ('FPC', ' FPC') THEN MV_ASIENTOS.Importe ELSE MV_ASIENTOS.Importe *-1 END, case when "
                           "MV_ASIENTOS.TC IN ('FP', '  FP') OR MV_ASIENTOS.TC IN ('FPC', ' FPC') THEN MV_ASIENTOS.Importe ELSE "
                           "MV_ASIENTOS.Importe *-1 END, MV_ASIENTOS.IdVendedor, MV_ASIENTOS.VENCIMIENTO, "
                           "MV_ASIENTOS.DETALLE, ? FROM MV_ASIENTOS with(nolock) WHERE") +
                tipos + QStringLiteral(" and fecha between ? and ? and cuenta >= ? and cuenta <= ?"),
            {m_clave, m_fd, m_fh, m_desde, m_hasta});
    }
    progreso(QStringLiteral("25 % Completado"));
    progreso(QStringLiteral("35% Completado"));
    // Fills the seller from the account only where the entry had none. It comes before the remitos
    // are inserted, so those rows keep the seller given by their view.
    sql(QStringLiteral("UPDATE AUX_MAYORES SET IdVendedor = (SELECT MAX(MA_CUENTASADIC.IdVendedor) FROM MA_CUENTASADIC "
                       "WHERE MA_CUENTASADIC.CODIGO = AUX_MAYORES.CUENTA) WHERE USUARIO = ? AND (AUX_MAYORES.IDVENDEDOR = "
                       "'' OR AUX_MAYORES.IDVENDEDOR IS NULL) AND EXISTS (SELECT 1 FROM MA_CUENTASADIC WHERE "
                       "MA_CUENTASADIC.CODIGO = AUX_MAYORES.CUENTA)"),
        {m_clave});
    progreso(QStringLiteral("80% Completado"));
    if (p.IncluyeRemitos) {
        auto rs = abre(QStringLiteral("SELECT * FROM ") + m_vistaRemitos +
                           QStringLiteral(" WHERE CUENTA >= ? AND CUENTA <= ? and Fecha >= ? and Fecha <= ?"),
                       {m_desde, m_hasta, m_fd, m_fh});
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            auto& f = rs->Fields();
            const QVariant cuenta = f(QStringLiteral("Cuenta")).Value();
            const QString id = f(QStringLiteral("IdComprobante")).Value().toString();
            const QVariant nulo;
            // Adds the named columns of the current row, but one null column makes the result
            // null. The ISNULL sum used for the entries above would count it as 0.
            auto suma = [&](std::initializer_list<const char*> cols) -> QVariant {
                double s = 0;
                for (const char* c : cols) {
                    const QVariant v = f(QString::fromLatin1(c)).Value();
                    if (v.isNull()) return nulo;
                    s += v.toDouble();
                }
                return s;
            };
            const QVariant importe = f(QStringLiteral("Importe")).Value();
            // IdComprobante is cut by position: 4 characters of branch, 8 of number and 1 of
            // letter. "000100001234A" gives "0001", "00001234" and "A". A null identifier leaves
            // all three columns null.
            const bool hayId = !f(QStringLiteral("IdComprobante")).Value().isNull();
            QString tc = f(QStringLiteral("TC")).Value().toString();
            QString vend = f(QStringLiteral("IdVendedor")).Value().toString();
            sql(QStringLiteral("INSERT INTO AUX_MAYORES (Usuario, Cuenta, fecha, TC, Sucursal, Numero, Letra, "
                               "[Importe-Haber], [Importe-debe], SALDO_PARCIAL, Saldo_Actual, IdVendedor) VALUES "
                               "(?,?,?,?,?,?,?,?,?,?,?,?)"),
                {m_clave, cuenta, f(QStringLiteral("Fecha")).Value(), tc, hayId ? QVariant(id.mid(0, 4)) : nulo,
                 hayId ? QVariant(id.mid(4, 8)) : nulo, hayId ? QVariant(id.mid(12, 1)) : nulo,
                 f(QStringLiteral("NetoGravado")).Value(),
                 suma({"ImporteIVA", "ImporteIVAREC", "Liva_ImpIva2", "Liva_ImpIva3", "Liva_ImpIva4"}), importe, importe,
                 vend});
            // Adds the remito's amount to SALDO_ACTUAL on all rows the account has in this run; a
            // null amount counts as 0.
            sql(QStringLiteral("UPDATE AUX_MAYORES SET SALDO_ACTUAL = ISNULL(Saldo_Actual,0) + ? WHERE CUENTA = ? AND "
                               "USUARIO = ?"),
                {importe.isNull() ? 0.0 : importe.toDouble(), cuenta, m_clave});
        }
    }
    progreso(QStringLiteral("100% Completado"));
}

void Generador::modoCobranzasPagos() {
    // Here whatever is not Ventas is handled as payments, whereas methods that ask compras()
    // handle an unknown circuit as sales.
    const bool ventas = igual(p.Circuito, QStringLiteral("VENTAS"));
    QStringList tipos = ventas ? QStringList{QStringLiteral("CB"), QStringLiteral("CBCT")}
                               : QStringList{QStringLiteral("PG"), QStringLiteral("OPG")};
    if (p.IncluyeProforma) tipos << (ventas ? QStringLiteral("CBFP") : QStringLiteral("PGFP"));
    // Collections are read from the credit side of the entries and payments from the debit side.
    const QString lado = ventas ? QStringLiteral("H") : QStringLiteral("D");
    QStringList marcas;
    QVariantList v = {m_clave};
    // Each code adds one pair of question marks, so FormasCodigo has to return exactly two values
    // for it. Two codes bind four values; with the proforma code there are three codes and six
    // values.
    for (const QString& t : tipos) {
        marcas << QStringLiteral("tc IN (?, ?)");
        v += inhouse::FormasCodigo(t);
    }
    // Added after the voucher codes because the side, the dates and the accounts come later in the
    // statement.
    v << lado << m_fd << m_fh << m_desde << m_hasta;
    progreso(QStringLiteral("35% Completado"));
    // The amount goes to the credit column in both circuits, with 0 in the debit column and in
    // SALDO_ACTUAL. This report does not call saldoPorCuenta, so that 0 remains.
    sql(QStringLiteral("Insert Into Aux_Mayores (Cuenta,Fecha,TC,Sucursal,Numero,Letra,[IMPORTE-HABER],[IMPORTE-DEBE],"
                       "[SALDO_PARCIAL],[SALDO_ACTUAL], IdVendedor,Vencimiento,Detalle,unegocio,USUARIO) SELECT "
                       "MV_ASIENTOS.CUENTA, MV_ASIENTOS.FECHA, MV_ASIENTOS.TC, MV_ASIENTOS.SUCURSAL, MV_ASIENTOS.NUMERO, "
                       "MV_ASIENTOS.LETRA, MV_ASIENTOS.IMPORTE,0, MV_ASIENTOS.IMPORTE, 0,MV_ASIENTOS.IdVendedor, "
                       "MV_ASIENTOS.VENCIMIENTO, MV_ASIENTOS.DETALLE,MV_ASIENTOS.UNEGOCIO, ? FROM MV_ASIENTOS with(nolock) "
                       "WHERE (") +
            marcas.join(QStringLiteral(" or ")) +
            QStringLiteral(") and ([Debe-Haber] = ?) and (fecha between ? and ?) and cuenta >= ? and cuenta <= ?"),
        v);
    progreso(QStringLiteral("70% Completado"));
    const QVariant& da = p.DetalleAplicaciones;
    // An option that was not set, or is null, counts as no.
    const bool conDias = da.isValid() && !da.isNull() && da.toBool();
    if (conDias) {
        // The days belong to the voucher, so each voucher of the run is measured once and its rows
        // are written together.
        auto rs = abre(QStringLiteral("select DISTINCT TC, Sucursal, Numero, Letra from aux_mayores where USUARIO = ?"),
                       {m_clave});
        // The update inside the loop writes only Adicional6 and Detalle, so the voucher columns
        // this query reads do not change while it is being walked.
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            auto& f = rs->Fields();
            const QString tc = f(QStringLiteral("TC")).Value().toString();
            const QString suc = f(QStringLiteral("Sucursal")).Value().toString();
            const QString num = f(QStringLiteral("Numero")).Value().toString();
            const QString let = f(QStringLiteral("Letra")).Value().toString();
            progreso(QStringLiteral("70% Completado"), QStringLiteral("Generando Reporte"),
                     tc + suc + num + let + QStringLiteral(" Por Favor Espere...."));
            // Declared inside the loop because ObtieneDiasAplicaciones appends to it; a shared
            // string would carry one voucher's days into the next.
            QString dias;
            // Returns the average and fills dias with the separate figures. Passing db keeps these
            // reads on the connection of the run.
            const qint64 promedio = ObtieneDiasAplicaciones(tc, suc, num, let, dias, &db);
            sql(QStringLiteral("UPDATE AUX_MAYORES SET Adicional6 = ?, Detalle = ? WHERE USUARIO = ? AND TC = ? AND "
                               "Sucursal = ? AND Numero = ? AND Letra = ?"),
                {promedio, dias, m_clave, tc, suc, num, let});
        }
    }
    progreso(QStringLiteral("100% Completado"));
}

// ---------------------------------------------------------------- closing steps

void Generador::saldoPorCuenta() {
    // Adds one balance row per account, recognisable by its null TC, and sets SALDO_ACTUAL on the
    // run's rows. The figure comes either from summing the entries up to the end date or from the
    // balance views.
    progreso(QStringLiteral("95% Completado"));
    // The entries after the end date decide whether the balance views (which hold every date) can
    // stand for the balance at that date.
    bool hayPosteriores = false;
    // Only the existence of a later entry matters, so one row is enough. Without an end date no
    // entry can be later.
    if (!m_fh.isNull()) {
        QVariantList v = {m_fh};
        if (hayUnidad()) v << unidad();
        auto rs = abre(QStringLiteral("SELECT TOP 1 CUENTA FROM MV_ASIENTOS with(nolock) WHERE FECHA > ?") +
                           (hayUnidad() ? QStringLiteral(" AND UNEGOCIO = ?") : QString()),
                       v);
        hayPosteriores = rs && !rs->Eof();
    }
    // Any one of these forces the sum over the entries: movements after the end date, a range not
    // starting at a title account, or a seller range.
    if (hayPosteriores || p.RangoParcial || hayRangoVendedor()) {
        progreso(QStringLiteral("96% Completado"));
        // Title accounts are left out. The other accounts get a row starting at 0, even those
        // without movements.
        sql(QStringLiteral("INSERT INTO AUX_MAYORES (CUENTA,SALDO_ACTUAL,USUARIO) SELECT CODIGO,0,? FROM MA_CUENTAS WHERE "
                           "(TITULO = 0) AND CODIGO >= ? AND CODIGO <= ?"),
            {m_clave, m_desde, m_hasta});
        if (vendedorUnico()) {
            // Each row counts the entry lines of its own seller (balance rows have none and keep 0).
            for (const char* lado : {"D", "H"}) {
                // The debit pass sets the balance and the credit pass subtracts from it, so D has
                // to come first. With debits of 900 and credits of 250 the row goes to 900 and
                // then to 650.
                const bool debe = lado[0] == 'D';
                // The date and the unit inside the subquery come before the key and the unit of
                // the outer WHERE, so the unit is bound twice.
                QVariantList v;
                if (!m_fh.isNull()) v << m_fh;
                if (hayUnidad()) v << unidad();
                v << m_clave;
                if (hayUnidad()) v << unidad();
                sql(QStringLiteral("UPDATE AUX_MAYORES SET SALDO_ACTUAL = ") +
                        (debe ? QString() : QStringLiteral("ISNULL(SALDO_ACTUAL,0) - ")) +
                        QStringLiteral("ISNULL((SELECT SUM(M.IMPORTE) FROM MV_ASIENTOS M WHERE (M.EsResumen = 0) AND "
                                       "(M.[DEBE-HABER] = '") +
                        QString::fromLatin1(lado) + QStringLiteral("')") +
                        (m_fh.isNull() ? QString() : QStringLiteral(" AND (M.FECHA <= ?)")) +
                        QStringLiteral(" AND M.CUENTA = AUX_MAYORES.CUENTA AND M.IDVENDEDOR = AUX_MAYORES.IDVENDEDOR") +
                        (hayUnidad() ? QStringLiteral(" AND M.UNEGOCIO = ?") : QString()) +
                        QStringLiteral("),0) WHERE AUX_MAYORES.USUARIO = ?") +
                        (hayUnidad() ? QStringLiteral(" AND AUX_MAYORES.UNEGOCIO = ?") : QString()),
                    v);
            }
        } else {
            // The account's balance is summed once, on its balance row, and carried to the account's
            // other rows (of the unit, when one is asked for): the sum does not run once per row.
            QVariantList v;
            if (!m_fh.isNull()) v << m_fh;
            if (hayUnidad()) v << unidad();
            v << m_clave;
            // Debits add and credits subtract in a single sum: 900 and 250 give 650. Only rows
            // with a null TC are written here.
            sql(QStringLiteral("UPDATE AUX_MAYORES SET SALDO_ACTUAL = ISNULL((SELECT SUM(CASE WHEN M.[DEBE-HABER] = 'D' "
                               "THEN M.IMPORTE WHEN M.[DEBE-HABER] = 'H' THEN -M.IMPORTE ELSE 0 END) FROM MV_ASIENTOS M "
                               "WHERE (M.EsResumen = 0)") +
                    (m_fh.isNull() ? QString() : QStringLiteral(" AND (M.FECHA <= ?)")) +
                    QStringLiteral(" AND M.CUENTA = AUX_MAYORES.CUENTA") +
                    (hayUnidad() ? QStringLiteral(" AND M.UNEGOCIO = ?") : QString()) +
                    QStringLiteral("),0) WHERE AUX_MAYORES.USUARIO = ? AND AUX_MAYORES.TC IS NULL"),
                v);
            // The key is bound twice, once for the balance rows being read and once for the rows
            // being written.
            QVariantList w = {m_clave, m_clave};
            if (hayUnidad()) w << unidad();
            // Copies the figure from the balance row to the voucher rows of the same account. This
            // has to happen before the balance rows are set back to 0 below.
            sql(QStringLiteral("UPDATE AUX_MAYORES SET SALDO_ACTUAL = ISNULL((SELECT MAX(B.SALDO_ACTUAL) FROM AUX_MAYORES B "
                               "WHERE B.USUARIO = ? AND B.Cuenta = AUX_MAYORES.Cuenta AND B.TC IS NULL),0) WHERE "
                               "AUX_MAYORES.USUARIO = ? AND AUX_MAYORES.TC IS NOT NULL") +
                    (hayUnidad() ? QStringLiteral(" AND AUX_MAYORES.UNEGOCIO = ?") : QString()),
                w);
            // With a unit the balance rows, which carry no unit, are no rows of the unit: they keep 0.
            if (hayUnidad())
                sql(QStringLiteral("UPDATE AUX_MAYORES SET SALDO_ACTUAL = 0 WHERE USUARIO = ? AND TC IS NULL"), {m_clave});
        }
    } else {
        sql(QStringLiteral("INSERT INTO AUX_MAYORES (CUENTA,SALDO_ACTUAL,USUARIO) SELECT CUENTA,SALDO,? FROM VE_SALDOSCTA "
                           "WHERE CUENTA >= ? AND CUENTA <= ?"),
            {m_clave, m_desde, m_hasta});
        progreso(QStringLiteral("97% Completado"));
        // Without a unit, all rows of the run take the account's overall balance. With one, only
        // rows carrying that unit are changed, and their figure comes from the view kept by unit.
        // An account that is not in the view read gets null.
        if (!hayUnidad())
            sql(QStringLiteral("UPDATE AUX_MAYORES SET SALDO_ACTUAL = (SELECT SALDO FROM VE_SALDOSCTA WHERE "
                               "VE_SALDOSCTA.CUENTA = AUX_MAYORES.CUENTA) WHERE AUX_MAYORES.USUARIO = ?"),
                {m_clave});
        else
            sql(QStringLiteral("UPDATE AUX_MAYORES SET SALDO_ACTUAL = (SELECT SALDO FROM VE_SALDOSCTA_UNEG WHERE "
                               "VE_SALDOSCTA_UNEG.CUENTA = AUX_MAYORES.CUENTA AND VE_SALDOSCTA_UNEG.UNEGOCIO = ?) WHERE "
                               "AUX_MAYORES.USUARIO = ? AND AUX_MAYORES.UNEGOCIO = ?"),
                {unidad(), m_clave, unidad()});
    }
    if (p.Tipo == CtaCteSaldoAFechaSinVendedor) progreso(QStringLiteral("97% Completado"));
    // Every insert of a run writes its key, so there are no unkeyed rows of this run to stamp, and
    // rows another workstation is building are never claimed.
}

// Writes to SALDO_ANTERIOR the sum of the account's cheques that fall due after today. The total
// is repeated on each updated row of the account, so it must not be added up over rows. The
// report's end date plays no part.
void Generador::chequesNoVencidos() {
    // Cheques due after today (the workstation's clock) count as not yet due.
    const QVariant hoy = QDateTime(base::Clock::workstationNow().date(), QTime(0, 0));
    const QString vista = compras() ? QStringLiteral("V_ChequesEntregados") : QStringLiteral("V_ChequesRecibidos");
    if (!compras()) progreso(QStringLiteral("89% Completado"));
    // Today and the unit belong to the subquery, the key and the second unit to the outer WHERE;
    // the order must follow the text below.
    QVariantList v = {hoy};
    if (hayUnidad()) v << unidad();
    v << m_clave;
    if (hayUnidad()) v << unidad();
    sql(QStringLiteral("UPDATE AUX_MAYORES SET SALDO_ANTERIOR = (SELECT isnull(sum(C.Importe),0) From ") + vista +
            QStringLiteral(" C where C.CuentaOrigen = AUX_MAYORES.CUENTA and C.Vencimiento > ?") +
            (hayUnidad() ? QStringLiteral(" AND C.UNEGOCIO = ?") : QString()) +
            QStringLiteral(") WHERE AUX_MAYORES.USUARIO = ?") +
            (hayUnidad() ? QStringLiteral(" AND AUX_MAYORES.UNEGOCIO = ?") : QString()),
        v);
}

void Generador::remitosComoFilas() {
    muestra(QStringLiteral("Agregando remitos Pendientes de Facturar"), QStringLiteral("..."),
            QStringLiteral("Por Favor sea Paciente"));
    // The single quotes are part of the bound values, so the procedure receives the dates and the
    // key with quotes around them. The last argument is 1 for purchases and 0 otherwise.
    sql(QStringLiteral("EXEC QZInsertaRemitosSF ?, ?, ?, ?"),
        {QStringLiteral("'") + p.FechaDesde + QStringLiteral("'"), QStringLiteral("'") + p.FechaHasta + QStringLiteral("'"),
         QStringLiteral("'") + m_clave + QStringLiteral("'"), compras() ? 1 : 0});
}

// Adds each account's pending remitos to its balance: 1000 with remitos of 200 becomes 1200. The
// rows must already exist, since this only updates, and the date window is not applied to the
// remitos.
void Generador::remitosEnSaldos() {
    auto rs = abre(QStringLiteral("SELECT SUM(IMPORTE) AS IMPORTE, CUENTA FROM ") + m_vistaRemitos +
                       QStringLiteral(" WHERE CUENTA >= ? AND CUENTA <= ? GROUP BY CUENTA"),
                   {m_desde, m_hasta});
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const QVariant cuenta = (*rs)(QStringLiteral("CUENTA"));
        const QVariant imp = (*rs)(QStringLiteral("IMPORTE"));
        muestra(cuenta.toString(), QString(), QString());
        // ISNULL makes a balance that is still null count as 0; otherwise the addition would give
        // null.
        sql(QStringLiteral(
                "UPDATE AUX_MAYORES SET SALDO_ACTUAL = ISNULL(SALDO_ACTUAL,0) + ? WHERE CUENTA = ? AND USUARIO = ?"),
            {imp.isNull() ? 0.0 : imp.toDouble(), cuenta, m_clave});
    }
}

void Generador::detalleArticulos() {
    muestra(QStringLiteral("Agregando Detalle de Articulos"), QStringLiteral("..."),
            QStringLiteral("Por Favor sea Paciente"));
    // The key goes without added quotes here, unlike in remitosComoFilas.
    sql(QStringLiteral("EXEC QZInsertaDetalleArticulos ?, ?"), {m_clave, compras() ? 1 : 0});
}

void Generador::detalleCobranzas() {
    muestra(QStringLiteral("Agregando Detalle Cobranzas"), QStringLiteral("..."), QStringLiteral("Por Favor sea Paciente"));
    sql(QStringLiteral("EXEC QZInsertaDetalleCobranzas ?"), {m_clave});
}

} // namespace

// Prefers the section stored in the session and otherwise joins computer and user names in
// capitals, such as "CAJA1|OPERADOR". Both forms are cut to 50 characters. Two runs with the same
// result share their rows, so the later one deletes those of the earlier.
QString ClaveEstacionCtaCte() {
    const QString s = data::sesion().gSeccionEstacion;
    if (!s.trimmed().isEmpty()) return s.trimmed().left(50);
    const auto& est = inhouse::gEstacion();
    return (est.NombreEquipo().toUpper() + QLatin1Char('|') + est.UsuarioWindows().toUpper()).trimmed().left(50);
}

// Uses the given connection, or the global one when db is null. Returns true when the run left
// HuboError unset.
bool GeneraAuxiliarCtaCte(ParametrosCtaCte& p, data::DB_Dll* db) {
    data::DB_Dll& base = db ? *db : data::gBaseDatos();
    // Created outside the try block so that the handlers can still reach its key and its open
    // panel.
    Generador g(p, base);
    try {
        g.ejecuta();
    } catch (const FalloCtaCte& f) {
        // When this handler runs, the locals of the failed method, including modoAnalitico's
        // transaction, have already been destroyed, so the deletes come after the transaction's
        // end.
        g.salidaPorError(f.descripcion);
    } catch (const base::VbError& e) {
        // Takes errors raised outside sql() and abre(), for instance while reading fields, to the
        // same exit.
        g.salidaPorError(e.Description());
    }
    return !p.HuboError;
}

// ---------------------------------------------------------------- days of payment

double CalculaDiasPago(const QDate& vencimiento, const QString& TC, const QString& Sucursal, const QString& Numero,
                       const QString& Letra, data::DB_Dll* db) {
    // Averages the days from vencimiento to the due date of each line of the voucher. The result
    // is positive when the lines fall due later and negative when earlier.
    data::DB_Dll& base = db ? *db : data::gBaseDatos();
    if (!vencimiento.isValid()) return 0;
    std::shared_ptr<ado::Recordset> rs;
    try {
        base.AbreRecordset(QStringLiteral("Select vencimiento, fecha from mv_asientos where tc IN (?, ?) and sucursal = ? and "
                                          "numero = ? and letra = ?"),
                           inhouse::FormasCodigo(TC) + QVariantList{Sucursal, Numero, Letra}, rs);
    } catch (const base::VbError&) {
        // A failed read gives 0, which the caller cannot tell from an average of zero days.
        return 0;
    }
    qint64 suma = 0, lineas = 0;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        QVariant v = (*rs)(QStringLiteral("vencimiento"));
        // A line without a due date is measured by its own date.
        if (v.isNull()) v = (*rs)(QStringLiteral("fecha"));
        const QDate d = v.toDateTime().date();
        // Lines with no usable date are not counted, so they do not pull the average towards 0.
        if (!d.isValid()) continue;
        // From 10/03, lines due on 15/03 and 25/03 give 5 and 15 days: a sum of 20 over 2 lines,
        // hence 10.
        suma += vencimiento.daysTo(d);
        ++lineas;
    }
    if (suma == 0 || lineas == 0) return 0;
    return double(suma) / double(lineas);
}

qint64 ObtieneDiasAplicaciones(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                               QString& dias, data::DB_Dll* db) {
    // Goes through the vouchers to which this one is applied, measures the days for each, appends
    // them to dias and returns the rounded average.
    data::DB_Dll& base = db ? *db : data::gBaseDatos();
    std::shared_ptr<ado::Recordset> apl;
    try {
        base.AbreRecordset(QStringLiteral("Select Tco_Origen, Sucursal_Origen, Numero_Origen, Letra_Origen, Cuenta from "
                                          "mv_aplicacion where tc IN (?, ?) and sucursal = ? and numero = ? and letra = ?"),
                           inhouse::FormasCodigo(TC) + QVariantList{Sucursal, Numero, Letra}, apl);
    } catch (const base::VbError&) {
        // dias is left as the caller passed it.
        return 0;
    }
    // Fixed locale, so the decimal comma does not depend on the settings of the workstation.
    const QLocale regional(QLocale::Spanish, QLocale::Argentina);
    double total = 0;
    qint64 aplicaciones = 0;
    for (; apl && !apl->Eof(); apl->MoveNext()) {
        std::shared_ptr<ado::Recordset> linea;
        try {
            base.AbreRecordset(QStringLiteral("Select vencimiento from mv_asientos where tc IN (?, ?) and sucursal = ? and "
                                              "numero = ? and letra = ? and cuenta = ?"),
                               inhouse::FormasCodigo((*apl)(QStringLiteral("Tco_Origen"))) +
                                   QVariantList{(*apl)(QStringLiteral("Sucursal_Origen")),
                                                (*apl)(QStringLiteral("Numero_Origen")),
                                                (*apl)(QStringLiteral("Letra_Origen")), (*apl)(QStringLiteral("Cuenta"))},
                               linea);
        } catch (const base::VbError&) {
            // An origin that cannot be read is skipped and left out of the count.
            continue;
        }
        if (!linea || linea->Eof()) continue;
        // Counted before its due date is known. An origin without one adds 0 days, because
        // CalculaDiasPago returns 0 for an invalid date, yet still weighs in the average.
        ++aplicaciones;
        const QDate vto = (*linea)(QStringLiteral("vencimiento")).toDateTime().date();
        // The origin's due date is the starting point and the lines of the applied voucher are the
        // end, so a positive figure means they fall due after the origin.
        const double d = CalculaDiasPago(vto, TC, Sucursal, Numero, Letra, &base);
        total += d;
        // Only the text is rounded to one decimal; total adds the full value.
        const double r = base::RoundHalfEven(d, 1);
        // Whole figures are written without decimals: 10 gives "10" and 12.5 gives "12,5".
        QString texto = regional.toString(r, 'f', r == std::floor(r) ? 0 : 1);
        // Takes the thousands point out, so "1.250" is written as "1250".
        texto.remove(regional.groupSeparator());
        // Appends to what is already there, so the caller must pass an empty string. Figures of 10
        // and 12.5 give "10 | 12,5".
        dias = dias.isEmpty() ? texto : dias + QStringLiteral(" | ") + texto;
    }
    if (total == 0 || aplicaciones == 0) return 0;
    // Rounded to whole days: 10 and 12.5 add up to 22.5, which over 2 origins is 11.25 and returns
    // 11.
    return qint64(base::RoundHalfEven(total / double(aplicaciones), 0));
}

} // namespace accounts
