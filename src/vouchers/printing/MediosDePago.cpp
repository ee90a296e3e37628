// How an invoice was paid, who receives a voucher by mail, and the accounting entries of a
// voucher printed in its place.
#include "vouchers/printing/ImprimirComprobante.h"

#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/inhouse/report/Expression.h"
#include "vouchers/ast.h"

namespace impresion {

namespace {

inhouse::UtilidadesComunes& util() { return inhouse::gUtil(); }

QString texto(const std::shared_ptr<ado::Recordset>& rs, const char* campo) {
    return util().ValorCampo(rs->Fields()(QString::fromLatin1(campo)).Value());
}

// The whole trimmed code has to match, in upper or lower case; the listed codes are compared as
// written.
bool esTipo(const QString& tc, std::initializer_list<const char*> tipos) {
    for (const char* t : tipos)
        if (tc.trimmed().compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A flag column read as true: Null and 0 are false.
bool marcado(const QVariant& v) {
    // Null and empty leave here, before CBool gets them. Text that CBool refuses ends as false in
    // the catch, so one odd flag value drops that contact instead of stopping the whole recipient
    // list.
    if (base::IsNullOrEmpty(v)) return false;
    try {
        return base::CBool(v);
    } catch (const base::VbError&) {
        return false;
    }
}

// A zero amount becomes an empty text, so an unused means of payment shows no 0 in the footer.
QString importeTexto(double importe) { return importe == 0 ? QString() : base::CStr(importe); }

} // namespace

// Works in two reads: MV_APLICACION gives the receipt applied to the invoice, then that receipt's
// entry lines are added up by means of payment. The voucher number is cut by position:
// "000100001234A" is SUCURSAL "0001", NUMERO "00001234" and LETRA "A".
MediosDePago ObtieneMediosDePagoCobro(const QString& TC, const QString& IdComprobante) {
    MediosDePago m;
    data::DB_Dll& db = data::gBaseDatos();
    const QString recibo = esTipo(TC, {"FP"}) ? QStringLiteral("CBFP") : QStringLiteral("CBCT");
    // The invoice stands in the _ORIGEN columns and the receipt in the plain ones of the same row.
    // Only the first row is read, so with several applied receipts the one with the lowest ID
    // decides. IN (?, ?) relies on FormasCodigo giving exactly two values.
    auto ap = db.AbreRecordset(QStringLiteral("SELECT * FROM MV_APLICACION WHERE TC IN (?, ?) AND SUCURSAL_ORIGEN = ? AND "
                                              "NUMERO_ORIGEN = ? AND LETRA_ORIGEN = ? ORDER BY ID"),
                               inhouse::FormasCodigo(recibo) + QVariantList{IdComprobante.mid(0, 4), IdComprobante.mid(4, 8),
                                                          IdComprobante.mid(12, 1)});
    if (!ap || ap->Eof()) return m;
    // Lines of an account without a means of payment (the customer's own line) are no payment.
    auto rs = db.AbreRecordset(
        QStringLiteral("SELECT CUENTA, IMPORTE, MEDIODEPAGO, [DEBE-HABER], DESCRIPCION FROM MV_ASIENTOS INNER JOIN "
                       "MA_CUENTAS ON CUENTA = CODIGO WHERE TC IN (?, ?) AND SUCURSAL = ? AND NUMERO = ? AND LETRA = ? AND NOT "
                       "MEDIODEPAGO IS NULL AND LTRIM(RTRIM(MEDIODEPAGO)) <> '' ORDER BY SECUENCIA"),
        inhouse::FormasCodigo(recibo) + QVariantList{texto(ap, "SUCURSAL"), texto(ap, "NUMERO"), texto(ap, "LETRA")});
    QString primeroEfectivo, primeroTarjeta, primeroOtros, primeroCheque;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const QString medio = texto(rs, "MEDIODEPAGO").trimmed().toUpper();
        const QString descripcion = texto(rs, "DESCRIPCION");
        // These four have no initial value; every branch below must set them all, because the code
        // after the chain writes through the pointers.
        double* importe;
        QString* detalle;
        QString* primero;
        const char* palabra;
        if (medio == QLatin1String("EF")) {
            importe = &m.ImporteEfectivo, detalle = &m.DetalleEfectivo, primero = &primeroEfectivo, palabra = "EFECTIVO";
        } else if (medio == QLatin1String("TJ")) {
            importe = &m.ImporteTarjeta, detalle = &m.DetalleTarjeta, primero = &primeroTarjeta, palabra = "TARJETA";
        } else if (medio == QLatin1String("CH")) {
            importe = &m.ImporteCheque, detalle = &m.DetalleCheque, primero = &primeroCheque, palabra = "CHEQUE";
        } else {
            importe = &m.ImporteOtros, detalle = &m.DetalleOtros, primero = &primeroOtros, palabra = "OTROS";
        }
        // One account of a means names it; lines of several accounts take the means' word.
        if (primero->isEmpty()) *primero = descripcion;
        *detalle = descripcion.compare(*primero, Qt::CaseInsensitive) == 0 ? descripcion : QString::fromLatin1(palabra);
        const double valor = util().ValorMoneda(rs->Fields()(QStringLiteral("IMPORTE")).Value());
        // Debit lines add and all others subtract: 1000 on D followed by 200 on H leaves 800.
        // Rounding to 4 decimals after each line keeps binary fractions from piling up.
        const bool debe = texto(rs, "DEBE-HABER").trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
        *importe = base::Round(*importe + (debe ? valor : -valor), 4);
    }
    return m;
}

QString FormulaPieDePago(const MediosDePago& m) {
    // The lead words depend on the texts, not on the amounts. The separating blanks are written
    // regardless, so with no payment the footer is seven blanks rather than an empty text.
    const bool alguno = !m.DetalleEfectivo.trimmed().isEmpty() || !m.DetalleTarjeta.trimmed().isEmpty() ||
                        !m.DetalleOtros.trimmed().isEmpty() || !m.DetalleCheque.trimmed().isEmpty();
    const QString pie = (alguno ? QStringLiteral("Su pago: ") : QString()) + m.DetalleEfectivo + QLatin1Char(' ') +
                        importeTexto(m.ImporteEfectivo) + QLatin1Char(' ') + m.DetalleTarjeta + QLatin1Char(' ') +
                        importeTexto(m.ImporteTarjeta) + QLatin1Char(' ') + m.DetalleOtros + QLatin1Char(' ') +
                        importeTexto(m.ImporteOtros) + QLatin1Char(' ') + m.DetalleCheque + QLatin1Char(' ') +
                        importeTexto(m.ImporteCheque);
    return QStringLiteral("PieDePagina = ") + inhouse::report::formulaText(pie);
}

QString ObtieneMailsComprobante(const QString& TC, const QString& Cuenta) {
    data::DB_Dll& db = data::gBaseDatos();
    // Every contact of the account with an address; the flag of the voucher's kind decides. (A
    // contact flagged only for work orders or purchase orders counts for them.)
    auto rs = db.AbreRecordset(
        QStringLiteral("SELECT * FROM MA_CONTACTOS WHERE CUENTAREL = ? AND EMAIL <> '' ORDER BY IDCONTACTO"), {Cuenta});
    const char* bandera = "MAILPGCB";
    if (esTipo(TC, {"OT"})) bandera = "MAILOT";
    else if (esTipo(TC, {"OC"})) bandera = "MAILOC";
    QStringList mails;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        const QString mail = texto(rs, "EMAIL").trimmed();
        // The query drops empty addresses; one that trims to nothing is caught here, as it would
        // leave an empty entry between two semicolons.
        if (mail.isEmpty() || !marcado(rs->Fields()(QString::fromLatin1(bandera)).Value())) continue;
        mails << mail;
    }
    QString resultado = mails.join(QLatin1Char(';'));
    // The account's own address is read only when no contact gave one; the two sources are not
    // mixed.
    if (resultado.trimmed().isEmpty())
        resultado = util().ValorCampo(db.DatosTabla(QStringLiteral("MA_CUENTASADIC"), Cuenta, QStringLiteral("MAIL"),
                                                    QStringLiteral("CODIGO"), 8, QString(), true, false));
    // A stored address may end in separators of its own. Trimming and chopping alternate until
    // neither applies: "a; ;" becomes "a;" and then "a". Semicolons in the middle stay.
    resultado = resultado.trimmed();
    while (resultado.endsWith(QLatin1Char(';'))) resultado = resultado.chopped(1).trimmed();
    return resultado;
}

void ImprimeAsientosComprobante(const QString& TC, const QString& IdComprobante, const QString& Fecha, bool ConCentroCosto) {
    // A time of day in Fecha is dropped here. The query takes FECHA from midnight of that day up
    // to, but not including, the next midnight, so entries stored with a time still match.
    const QDate dia = base::CDate(Fecha).date();
    // GROUP BY folds the lines of an entry into one row per entry number, month and period;
    // without it the loop below would print the same entry once for each of its lines.
    auto rs = data::gBaseDatos().AbreRecordset(
        QStringLiteral("SELECT TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO], MES_OPERATIVO, PERIODO FROM "
                       "@ADMIN_MV_ASIENTOS WHERE TC IN (?, ?) AND SUCURSAL = ? AND NUMERO = ? AND LETRA = ? AND FECHA >= ? AND "
                       "FECHA < ? GROUP BY TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO], MES_OPERATIVO, PERIODO "
                       "ORDER BY PERIODO, MES_OPERATIVO, [NUMERO ASIENTO]"),
        inhouse::FormasCodigo(TC) + QVariantList{IdComprobante.mid(0, 4), IdComprobante.mid(4, 8), IdComprobante.mid(12, 1),
                              QDateTime(dia, QTime(0, 0)), QDateTime(dia.addDays(1), QTime(0, 0))});
    for (; rs && !rs->Eof(); rs->MoveNext())
        ast::ImprimeAsiento(TC, IdComprobante.mid(0, 4), IdComprobante.mid(4, 8), IdComprobante.mid(12, 1),
                            texto(rs, "MES_OPERATIVO"), texto(rs, "NUMERO ASIENTO"), texto(rs, "PERIODO"), ConCentroCosto,
                            true, false);
}

} // namespace impresion
