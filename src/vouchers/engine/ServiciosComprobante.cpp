// Questions about a stored voucher and the record of what was done to it: the sign of a voucher
// type, the vouchers made from it, the quantities still to deliver, an account's real charges, the
// audit row, and the voucher look-up.
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/FrmConsComprobantes.h"
#include "vouchers/Lecturas.h"

#include "base/Paths.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "data/ModFechas.h"
#include "data/Sesion.h"
#include "platform/inhouse/EstacionTrabajo.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QVariant>
#include <cmath>

namespace vouchers {

using namespace lectura;

namespace {

// Case is ignored but padding is not, so a value must arrive trimmed to match.
bool igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
bool entre(const QString& tc, std::initializer_list<const char*> codigos) {
    for (const char* c : codigos)
        if (igual(tc, c)) return true;
    return false;
}

// Written to the audit row twice: alone as SYSTEMUSER, and followed by the session's extra
// parameter as Proceso.
QString ejecutable() { return base::programName(); }

} // namespace

// Answers by one of two rule sets: with LibroIVA false the ES column and the code lists decide,
// with it true the Signo column and the accounting side do. A result of 0 means that no type row
// was read, so a caller must not multiply by it as if it were a sign. NC and ENC in the LibroIVA
// case are settled before the table is read, so they get -1 even when the type has no row.
qint16 ClsCmnCptes::ObtieneSignoComprobante(const QString& TC, bool LibroIVA) const {
    if (LibroIVA && entre(TC, {"NC", "ENC"})) return -1;
    // FormasCodigo must supply exactly two values, one for each placeholder of the IN list.
    auto rs = abre(QStringLiteral("SELECT * FROM V_TA_CPTE  with(nolock)  WHERE CODIGO IN (?, ?)"), inhouse::FormasCodigo(TC));
    if (!HayFila(rs)) {
        cierra(rs);
        if (rs) // a refused statement has been reported by the data layer already
            base::MsgBox(QStringLiteral("El Tipo de Comprobante informado no existe en la tabla de comprobantes"),
                         base::vb::Critical, QStringLiteral("Aviso al operador!!!"));
        return 0;
    }
    auto campo = [&](const char* c) { return texto(rs, QString::fromLatin1(c)).trimmed(); };
    qint16 signo = 1;
    if (!LibroIVA) {
        // The table's ES value wins and the code lists are only the fallback. With ES "S" an NC
        // gives -1; with ES empty the same NC gives 1 and an FC gives -1. A code in neither list
        // keeps the initial 1.
        const QString es = campo("ES");
        if (igual(es, "E")) signo = 1;
        else if (igual(es, "S")) signo = -1;
        else if (entre(TC, {"IR", "AJP", "FCC", "NDC", "LNDC", "FPC", "NC", "RMC"})) signo = 1;
        else if (entre(TC, {"VS", "AJN", "FC", "ND", "FP", "NCC", "LNCC", "RM", "TR"})) signo = -1;
    } else {
        const QVariant s = valor(rs, QStringLiteral("Signo"));
        // The order of these tests is the rule. ND and the fixed positive codes are settled before
        // Signo is looked at, so the table cannot turn them. Only a null Signo lets the code list
        // and the Sistema/DebeHaber pair decide: an NCC whose row says 1 gives 1, and gives -1
        // only when the column is null.
        if (igual(TC, "ND")) signo = DebitoProveedor ? -1 : 1;
        else if (entre(TC, {"FCC", "NDC", "LNDC", "FC", "TK", "TKFC", "FP", "FPC"})) signo = 1;
        else if (!s.isNull() && s.isValid()) {
            const double v = base::RoundHalfEven(util().ValorDoble(s), 0);
            // Zero is not a usable sign here, since 0 already means "type not found", so it
            // becomes 1: a stored 0.4 rounds to 0 and yields 1. The bounds keep the cast within
            // qint16, so 40000 becomes 32767.
            signo = v == 0 ? 1 : qint16(qBound(-32768.0, v, 32767.0));
        } else if (entre(TC, {"NCC", "LNCC", "NCP", "NCCP"})) signo = -1;
        else if (igual(campo("Sistema"), "Ventas") && igual(campo("DebeHaber"), "H")) signo = -1;
        else if (igual(campo("Sistema"), "Compras") && igual(campo("DebeHaber"), "D")) signo = -1;
    }
    // Closed only here because campo and valor read from the open row.
    cierra(rs);
    return signo;
}

// Looks for rows that name this voucher as their origin. With TenerEnCuentaAnulados true the
// ANULADA condition is dropped, so a cancelled descendant counts too. False means no such row or a
// refused statement.
bool ClsCmnCptes::EstaRelacionadoAOtroComprobante(const QString& TC, const QString& SucNroLetra, const QString& Complemento,
                                                  bool TenerEnCuentaAnulados) const {
    auto rs = abre(QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE TCORIGEN = ? AND COMPROBANTEORIGEN = ? "
                                  "AND COMPLEMENTOORIGEN = ? ") +
                       (TenerEnCuentaAnulados ? QString() : QStringLiteral(" AND ANULADA = 0")),
                   {fijo(TC.trimmed(), 4), SucNroLetra.trimmed(), Complemento});
    const bool hay = HayFila(rs);
    cierra(rs);
    return hay;
}

// Adds up the vouchers made from this one whatever their complement, as the filter uses only type
// and number. Cancelled ones are left out, and with no rows the sum is 0.
double ClsCmnCptes::ObtieneImporteCptesAsociados(const QString& TC, const QString& SucNroLetra) const {
    auto rs = abre(QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE TCORIGEN = ? AND COMPROBANTEORIGEN = ? "
                                  "AND ANULADA = 0"),
                   {fijo(TC.trimmed(), 4), SucNroLetra.trimmed()});
    qint64 total = 0; // fixed point with four decimals, as a currency sum
    while (HayFila(rs)) {
        // Each amount is rounded to ten-thousandths before it is added, so binary fractions do not
        // pile up: 0.1 and 0.2 become 1000 and 2000, and the 3000 comes back as 0.3.
        total += std::llround(util().ValorMoneda(valor(rs, QStringLiteral("Importe"))) * 10000.0);
        // HayFila tests the current row, so the loop ends only because this moves on.
        rs->MoveNext();
    }
    cierra(rs);
    return double(total) / 10000.0;
}

// Pending is the ordered quantity less the delivered one, never below zero. With 10 ordered and a
// stock sum of -4, 4 are delivered and 6 pending; with a sum of -12 the answer is 0. With no order
// row the ordered quantity is 0, and so is the result.
double ClsCmnCptes::CantRepartoPend(const QString& TC, const QString& SucNroLetra, const QString& IdArticulo,
                                    double* Aplicado) const {
    const QString articulo = fijo(IdArticulo.trimmed(), 25);
    auto pedido = abre(QStringLiteral("SELECT * FROM VT_V_MV_CPTEINSUMOS_CONS2  with(nolock)  WHERE (TC IN (?, ?)) AND "
                                      "IDCOMPROBANTE = ? AND IDARTICULO = ?"),
                       inhouse::FormasCodigo(TC) + QVariantList{SucNroLetra.trimmed(), articulo});
    const double pedida = HayFila(pedido) ? numero(pedido, QStringLiteral("Cantidad")) : 0;
    cierra(pedido);
    // The voucher's stock rows carry the sign of its movement: a delivery is written as an outgoing
    // (negative) quantity. What was delivered is its size, so a delivered note has nothing pending
    // instead of showing its quantity pending twice over.
    const double entregada = std::abs(
        escalar(QStringLiteral("SELECT SUM(CANTIDAD) AS CANTIDAD FROM VT_V_MV_Stock_Cons WHERE (TC IN (?, ?)) AND "
                               "IDCOMPROBANTE = ? AND IDARTICULO = ?"),
                inhouse::FormasCodigo(TC) + QVariantList{SucNroLetra.trimmed(), articulo}, QStringLiteral("CANTIDAD")));
    // Handed over before the floor at zero is applied, so the caller can see a delivery larger
    // than the order, such as 12 against 10. The pointer may be null.
    if (Aplicado) *Aplicado = entregada;
    return pedida >= entregada ? pedida - entregada : 0;
}

double ClsCmnCptes::ImporteCargosReales(const QString& Cuenta) const {
    auto rs =
        abre(QStringLiteral("SELECT SUM (SALDO) AS IMPORTE FROM V_MV_CargosAplicados WHERE CUENTA = ?"), {Cuenta.trimmed()});
    // A SUM without GROUP BY returns one row even for an account with no charges, with NULL as its
    // value. The 0 branch therefore serves a statement that gave no row at all.
    const double v = HayFila(rs) ? util().ValorMoneda(valor(rs, QStringLiteral("Importe"))) : 0;
    cierra(rs);
    return v;
}

void ClsCmnCptes::ControlDeCargosReales(QDialog& ventana, const QString& Cliente, const QString& Matricula) const {
    // The values go in as Qt properties, so this method needs no knowledge of the dialog's class.
    // They must be set before exec, which does not return until the window closes.
    ventana.setProperty("Cliente", Cliente);
    ventana.setProperty("Matricula", Matricula);
    ventana.exec();
}

// Records one action on a voucher, either by running the INSERT or, with GeneraSentencia, by
// handing back its text without touching the database. Both ways share one value list, so a new
// column has to be added to the heading, the list and the placeholders together.
bool ClsCmnCptes::ActualizaBuchon(const QString& TC, const QString& SucNroLetra, const QString& IdComplemento, bool lEsAlta,
                                  bool lEsModificacion, bool GeneraSentencia, QString* SentenciaSQL,
                                  const QString& NroAsiento, const QString& Cuenta, const QString& ProcesoLote) const {
    // Emptied first, so that a rejected call does not leave an earlier statement in the caller's
    // batch.
    if (SentenciaSQL) SentenciaSQL->clear();
    // The complement and the entry number are numbers in the table: a text that is none stops the
    // statement instead of writing a broken one.
    bool ok = false;
    const qlonglong complemento = IdComplemento.trimmed().isEmpty() ? 0 : IdComplemento.trimmed().toLongLong(&ok);
    // An empty complement counts as 0 and leaves ok false, hence the second test for emptiness. A
    // text such as "12a" is not empty and fails the conversion, so it is refused.
    const bool complementoValido = IdComplemento.trimmed().isEmpty() || ok;
    const QString asiento = NroAsiento.trimmed();
    const bool asientoValido = asiento.isEmpty() || base::IsNumeric(asiento);
    if (!complementoValido || !asientoValido) {
        base::MsgBox(QStringLiteral("No se pudo registrar la acción sobre el comprobante %1 %2: %3 no es un número.")
                         .arg(TC.trimmed(), SucNroLetra, complementoValido ? asiento : IdComplemento),
                     base::vb::Exclamation, QStringLiteral("Aviso al operador!!!"));
        return false;
    }
    // lEsAlta wins when both flags are set; with neither, the action is written as B.
    const QString tipo = lEsAlta ? QStringLiteral("A") : (lEsModificacion ? QStringLiteral("M") : QStringLiteral("B"));
    const QString exe = ejecutable();
    // Eleven values in the order of the column list, leaving out FECHAHORA, the fifth of its
    // twelve columns. The qlonglong types matter: the text branch recognises numbers by them and
    // quotes everything else.
    const QVariantList valores{
        fijo(TC.trimmed(), 4),
        SucNroLetra,
        complemento,
        tipo,
        data::sesion().gUsuarioSistema,
        inhouse::gEstacion().NombreEquipo(),
        exe,
        qlonglong(std::llround(util().ValorMoneda(asiento))),
        util().AlineaIzquierda(exe.trimmed() + QLatin1Char(' ') + data::sesion().gParametroAdicional, 255),
        util().AlineaIzquierda(ProcesoLote.trimmed(), 25).trimmed(),
        util().AlineaIzquierda(Cuenta.trimmed(), 15).trimmed(),
    };
    const QString cabeza = QStringLiteral(
        " INSERT INTO V_MV_CPTEACCIONES (TC,IdComprobante,IdComplemento,Tipo_accion,FECHAHORA,Usuario,PC,SYSTEMUSER,"
        "NUMEROASIENTO,Proceso,ProcesoLote,Cuenta) VALUES (");
    if (GeneraSentencia) {
        // For the caller's batch: escaped literals, and the server's clock for the moment.
        QStringList l;
        for (int i = 0; i < valores.size(); ++i) {
            // Index 4 is the place of FECHAHORA, so the date goes in just before the user name.
            if (i == 4) l << QStringLiteral("GETDATE()");
            const QVariant& v = valores[i];
            l << (v.typeId() == QMetaType::LongLong ? QString::number(v.toLongLong())
                                                    : db().SQLValue(v.toString(), QStringLiteral("'")).toString());
        }
        if (SentenciaSQL) *SentenciaSQL = cabeza + l.join(QLatin1Char(',')) + QLatin1Char(')');
        return true;
    }
    QVariantList enlazados = valores;
    // The same gap at index 4 is filled here with a bound date, which brings the eleven values up
    // to the twelve placeholders.
    enlazados.insert(4, ModGlobal::FechaServidor());
    return db().EjecutaConsultaSQL(cabeza + QStringLiteral("?,?,?,?,?,?,?,?,?,?,?,?)"), enlazados);
}

void ClsCmnCptes::ConsultaComprobante(const QString& TC, QString& Respuesta, const QString& Filtro, QString* IdComplemento,
                                      QString* Proveedor) const {
    // A fresh dialog each time: two look-ups never share a choice.
    FrmConsComprobantes dialogo;
    dialogo.TC = TC;
    dialogo.Filtro = Filtro;
    dialogo.NroComprobante.clear();
    dialogo.exec();
    // Respuesta is overwritten however the dialog was closed, as exec's result is not looked at.
    // If the dialog sets no number, the caller gets the cleared text.
    Respuesta = dialogo.NroComprobante;
    if (IdComplemento) *IdComplemento = dialogo.IdComplemento;
    if (Proveedor) *Proveedor = dialogo.Proveedor;
}

} // namespace vouchers
