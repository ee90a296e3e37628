// Print data of a collection receipt or payment order: the rows of AUX_MV_CPTE that pair the
// documents it settles with its values, the applying vouchers printed under it, blank lines,
// copies, and the report formulas with its totals.
#include "vouchers/receipts/Recibos.h"
#include "base/Paths.h"

#include "base/Clock.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/LectorFilas.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "vouchers/ast.h"
#include "vouchers/printing/ImporteEnLetras.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QTemporaryDir>

// Fills AUX_MV_CPTE for one voucher and one workstation, then builds the report formulas from
// totals gathered on the way. GeneraAuxiliarRecibo_PagoCobranza clears the station's rows, loads
// the applied documents and the entry lines into a Recibo, and walks both lists side by side, one
// stored row per step. The Recibo carries the two positions and the running totals, so aplicado
// and CargaLineaValor depend on where the loop has left them. Its cierre must come last, because
// it counts, pads and copies the rows already stored and turns the finished totals into formulas.
// The retention lookups, the station key and the temporary path are also offered to callers
// outside.
Q_LOGGING_CATEGORY(lcRecibos, "agenda.vouchers.recibos")

namespace recibos {

namespace {

constexpr auto CI = Qt::CaseInsensitive;
using Fila = QHash<QString, QVariant>; // by upper-case column name

data::DB_Dll& db() { return data::gBaseDatos(); }
inhouse::UtilidadesComunes& util() { return inhouse::gUtil(); }

// Ignores case but not blanks, so callers trim first wherever a stored value may carry padding.
bool igual(const QString& a, const QString& b) { return a.compare(b, CI) == 0; }
// Trims the voucher type before comparing, so a padded " CB" still matches "CB". The whole type
// has to match: "CBCT" is not found by a list that holds only "CB".
bool esUno(const QString& tc, std::initializer_list<const char*> lista) {
    const QString t = tc.trimmed();
    for (const char* c : lista)
        if (igual(t, QLatin1String(c))) return true;
    return false;
}

// Reads a whole bound query; a refused statement raises.
QList<Fila> lee(const QString& sql, const QVariantList& valores) {
    auto rs = db().AbreRecordset(sql, valores);
    QList<Fila> filas;
    if (!rs) return filas;
    for (; !rs->Eof(); rs->MoveNext()) {
        Fila f;
        for (int i = 0; i < rs->Fields().Count(); ++i)
            f.insert(rs->Fields().Item(i).Name().toUpper(), rs->Fields().Item(i).Value());
        filas << f;
    }
    return filas;
}

// Turns a refused statement into an exception, so a failed write leaves the whole run before its
// commit instead of going on with rows missing.
void ejecuta(const QString& sql, const QVariantList& valores) {
    if (!db().EjecutaConsultaSQL(sql, valores))
        throw db().ErrorDeSentencia(ado::errnum::StatementError, QStringLiteral("La base de datos rechazó la sentencia."));
}

QString texto(const Fila& f, const char* campo) { return util().ValorCampo(f.value(QLatin1String(campo))); }
bool esNulo(const QVariant& v) { return !v.isValid() || v.isNull(); }
double monto(const QVariant& v) { return util().ValorMoneda(util().ValorCampo(v)); }

// The money form of the rows: configured decimals, no thousands marks.
QString formaMoneda(double importe) { return ModGlobal::FmtMoneda(base::CStr(importe), -1, false, 0); }
// The money form of the formulas: two decimals with the regional thousands marks.
QString formaFormula(double importe) { return ModGlobal::FmtMoneda(base::CStr(importe), 2, true, 0); }
// The amount format of the value lines.
QString formaImporte(double importe) { return base::Format(importe, QStringLiteral("########0.00")); }

// Null gives an empty text. Text that reads as a date is formatted like a real date, and any other
// text is passed on as it stands.
QString textoFecha(const QVariant& v) {
    if (esNulo(v)) return QString();
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate || base::IsDate(v))
        return base::Format(v, QStringLiteral("dd/mm/yyyy"));
    return util().ValorCampo(v);
}

// Every word with its first letter in capitals and the rest in small letters.
QString capitaliza(const QString& s) {
    QString r = s;
    bool inicio = true;
    for (QChar& c : r) {
        // Only white space starts a new word; a letter after a hyphen or a bracket is made small.
        if (c.isSpace()) {
            inicio = true;
            continue;
        }
        c = inicio ? c.toUpper() : c.toLower();
        inicio = false;
    }
    return r;
}

// Answers yes or no in the form of a code: it gives back Codigo itself when ma_cuentas holds it
// with that MedioDePago, and an empty text otherwise. Callers compare the answer with the code
// they passed, so an empty code would compare equal and has to be ruled out beforehand.
QString retencion(const QString& Codigo, const char* medio) {
    if (Codigo.isEmpty()) return QString();
    const auto filas = lee(QStringLiteral("select * from ma_cuentas where codigo = ? and MedioDePago = ?"),
                           {Codigo, QString::fromLatin1(medio)});
    return filas.isEmpty() ? QString() : Codigo;
}

// The columns guarda writes. A column a row builder fills must be listed here, or its value is
// dropped without an error.
const char* const kColumnas[] = {"COLUMNA1", "COLUMNA2", "COLUMNA3",  "COLUMNA4",  "COLUMNA5",  "COLUMNA6", "COLUMNA7",
                                 "COLUMNA8", "COLUMNA9", "COLUMNA10", "COLUMNA11", "COLUMNA12", "COLUMNA13"};

// One run of the procedure: the arguments, the two source lists with their positions, the totals.
class Recibo {
public:
    QString TC, Sucursal, Numero, Letra, Cuenta, IdComprobante, Estacion;
    // Must hold exactly two values, because each query that binds it has a fixed "IN (?, ?)".
    QVariantList TCFormas; // the voucher type in both alignments a stored row may hold
    // Lineas of -1 means no padding; Copias of 1 or less means only the first copy is stored.
    int Copias = 1, Lineas = -1;

    bool IncluirCuitLibrador = false;
    // Loaded once per run, but CargaLineaValor may empty it, and from then on no line counts as a
    // discount.
    QString CtaDescuento;

    QList<Fila> documentos, lineas;
    // Positions of the current document and entry line. The main loop moves both; CargaLineaValor
    // also moves iLinea when it passes over a line of no kind. Either may end beyond its list,
    // which hayDocumento and hayLinea report as false.
    qsizetype iDoc = 0, iLinea = 0;

    // The first three are summed from the formatted text in the rows, so they agree with the
    // printed columns. The others are summed from the amounts as read.
    double TotalImporteCpte = 0, TotalAplicado = 0, TotalSaldo = 0, TotalMediosPago = 0, TotalRetGanancias = 0,
           TotalRetIVA = 0, TotalRetOtras = 0, TotalRetIIBB = 0, TotalRetSUSS = 0, TotalDescuentos = 0;
    // The first non-blank DETALLE among the entry lines walked; later ones are ignored.
    QString Concepto;

    bool hayDocumento() const { return iDoc < documentos.size(); }
    bool hayLinea() const { return iLinea < lineas.size(); }

    void aplicado(Fila& fila, bool documentosPrimero) const;
    void CargaLineaValor(Fila& fila);
    void guarda(const Fila& fila) const;
    void cierre(QStringList& Formulas);

private:
    void lineaEfectivo(Fila& fila, const Fila& l, const QString& descripcion);
    void lineaCheque(Fila& fila, const Fila& l, const QString& descripcion, bool tarjeta);
    QStringList formulas() const;
};

// Starts a row with its key columns. TIPO "1" marks the first copy, and cierre selects on that
// mark when it makes the further copies.
Fila filaNueva(const Recibo& r) {
    Fila f;
    f.insert(QStringLiteral("USUARIO"), r.Estacion);
    f.insert(QStringLiteral("TC"), r.TC);
    f.insert(QStringLiteral("IDCOMPROBANTE"), r.IdComprobante);
    f.insert(QStringLiteral("IDCOMPLEMENTO"), 0);
    f.insert(QStringLiteral("TIPO"), QStringLiteral("1"));
    return f;
}

// The column list and the values are built from the same sequence, so each mark meets its own
// value. A column the row never received is bound as an invalid QVariant, which lets half-filled
// rows be stored by the same statement.
void Recibo::guarda(const Fila& fila) const {
    QStringList columnas = {QStringLiteral("USUARIO"), QStringLiteral("TC"), QStringLiteral("IDCOMPROBANTE"),
                            QStringLiteral("IDCOMPLEMENTO"), QStringLiteral("TIPO")};
    for (const char* c : kColumnas) columnas << QString::fromLatin1(c);
    QVariantList valores;
    for (const QString& c : columnas) valores << fila.value(c);
    ejecuta(QStringLiteral("INSERT INTO AUX_MV_CPTE (") + columnas.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                data::Marcas(columnas.size()) + QLatin1Char(')'),
            valores);
}

// The applied-documents half of a row, from the current applied document.
void Recibo::aplicado(Fila& fila, bool documentosPrimero) const {
    const Fila& d = documentos.at(iDoc);
    const QString tco = texto(d, "TCO_ORIGEN");
    const QString suc = texto(d, "SUCURSAL_ORIGEN"), num = texto(d, "NUMERO_ORIGEN"), let = texto(d, "LETRA_ORIGEN");
    // Codes are searched in both alignments, so a document is found however its type was padded
    // when stored.
    const QVariantList tcoFormas = inhouse::FormasCodigo(tco);
    fila.insert(QStringLiteral("COLUMNA2"), tco + QLatin1Char('-') + suc + num + let);

    // The account condition is optional and goes last in each statement that uses it. Its value
    // must therefore be appended last too, or the marks and the values fall out of step.
    QString clausula;
    QVariantList valorCuenta;
    if (!Cuenta.trimmed().isEmpty()) {
        clausula = QStringLiteral(" AND CUENTA = ?");
        valorCuenta << Cuenta.trimmed();
    }

    QList<Fila> hallado;
    bool desdeAsiento = false;
    // The source tables depend on which list leads the run. When documents lead, SISTEMA chooses
    // between C_MV_CPTE and V_MV_CPTE, with the entry's IMPORTE as fallback. When lines lead, only
    // V_MV_CPTE is tried, and the fallback takes CABIMPORTE and the subledger date from the entry.
    if (documentosPrimero) {
        const auto sistema = lee(QStringLiteral("SELECT SISTEMA FROM V_TA_CPTE WHERE CODIGO IN (?, ?)"), tcoFormas);
        const bool compras =
            !sistema.isEmpty() && igual(texto(sistema.first(), "SISTEMA").trimmed(), QStringLiteral("COMPRAS"));
        const QString tabla = compras ? QStringLiteral("C_MV_CPTE") : QStringLiteral("V_MV_CPTE");
        hallado = lee(QStringLiteral("SELECT FECHA,IMPORTE FROM ") + tabla +
                          QStringLiteral(" WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?") + clausula,
                      tcoFormas + QVariantList{suc + num + let} + valorCuenta);
        if (hallado.isEmpty())
            hallado =
                lee(QStringLiteral("SELECT FECHA,IMPORTE FROM MV_ASIENTOS WHERE TC IN (?, ?) AND SUCURSAL + NUMERO + LETRA = ?") +
                        clausula,
                    tcoFormas + QVariantList{suc + num + let} + valorCuenta);
    } else {
        hallado = lee(QStringLiteral("SELECT FECHA,IMPORTE FROM V_MV_CPTE WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?") + clausula,
                      tcoFormas + QVariantList{suc + num + let} + valorCuenta);
        if (hallado.isEmpty()) {
            hallado =
                lee(QStringLiteral("SELECT FECHA,CABIMPORTE, FECHASUBDIARIO FROM MV_ASIENTOS WHERE TC IN (?, ?) AND SUCURSAL = ? "
                                   "AND NUMERO = ? AND LETRA = ?") +
                        clausula,
                    tcoFormas + QVariantList{suc, num, let} + valorCuenta);
            // Set only for this fallback, whose result has other column names. The fallback of the
            // other branch selects FECHA and IMPORTE, so it is read like a voucher row.
            desdeAsiento = true;
        }
    }
    // A document found nowhere keeps its reference and applied amount, but columns 1 and 9 stay
    // unset, and the caller then adds 0 to the voucher total.
    if (!hallado.isEmpty()) {
        const Fila& h = hallado.first();
        if (desdeAsiento) {
            const QVariant sub = h.value(QStringLiteral("FECHASUBDIARIO"));
            fila.insert(QStringLiteral("COLUMNA1"), textoFecha(esNulo(sub) ? h.value(QStringLiteral("FECHA")) : sub));
            fila.insert(QStringLiteral("COLUMNA9"), formaMoneda(monto(h.value(QStringLiteral("CABIMPORTE")))));
        } else {
            fila.insert(QStringLiteral("COLUMNA1"), textoFecha(h.value(QStringLiteral("FECHA"))));
            fila.insert(QStringLiteral("COLUMNA9"), formaMoneda(monto(h.value(QStringLiteral("IMPORTE")))));
        }
    }

    const auto saldo =
        lee(QStringLiteral("SELECT SALDO FROM VE_SALDOAPLICACION WHERE TCO_ORIGEN IN (?, ?) AND SUCURSAL_ORIGEN = ? AND "
                           "NUMERO_ORIGEN = ? AND LETRA_ORIGEN = ?") +
                clausula,
            tcoFormas + QVariantList{suc, num, let} + valorCuenta);
    // No balance row means a printed "0", not an empty column.
    fila.insert(QStringLiteral("COLUMNA11"),
                saldo.isEmpty() ? QStringLiteral("0") : formaMoneda(monto(saldo.first().value(QStringLiteral("SALDO")))));
    // This is the amount applied by this receipt, already summed per document by the main query,
    // and not the document's full amount, which is in COLUMNA9.
    fila.insert(QStringLiteral("COLUMNA3"), formaMoneda(monto(d.value(QStringLiteral("IMPORTE")))));
}

// The value half of a row: walks the entry lines from the current one to the next line of a
// recognised kind. Payment lines are written; retention and discount lines only add to their totals.
void Recibo::CargaLineaValor(Fila& fila) {
    while (hayLinea()) {
        const Fila& l = lineas.at(iLinea);
        const QString A = texto(l, "CUENTA");
        const QString cuentaDoc = hayDocumento() ? texto(documentos.at(iDoc), "CUENTA") : QString();

        // Marks a line on the receipt's own account. It counts as such if the current document has
        // the same account, or else if ValidaCuentaEF accepts it. Such a line is kept out of the
        // cash, ValidaCuentaDB, card and ValidaCuentaDC tests, but can still match ValidaCuentaCH
        // or ValidaCuentaBC.
        bool propia = false;
        if (!Cuenta.isEmpty() && igual(A, Cuenta)) {
            if (igual(A, cuentaDoc)) {
                propia = true;
            } else {
                QString opcional, descripcion, codigo = A;
                propia = ast::ValidaCuentaEF(opcional, descripcion, codigo);
            }
        }
        // When the receipt is made out to the discount account itself, its lines must not be taken
        // as discounts. Clearing the account switches the discount test off for the rest of the
        // run.
        if (!propia && igual(Cuenta, CtaDescuento)) CtaDescuento.clear();
        if (Concepto.isEmpty()) Concepto = texto(l, "DETALLE").trimmed();

        const double importe = monto(l.value(QStringLiteral("IMPORTE")));
        // An empty account has to skip these tests: the retention functions answer an empty code
        // with an empty text, which would equal A and count the line as a retention.
        if (!A.isEmpty()) {
            if (EsCuentaRetencionOtra(A) == A) {
                QString aux;
                // The setting for this account decides the total: "SU" adds to TotalRetSUSS,
                // anything else to TotalRetOtras, which is later printed together with the IVA
                // retentions.
                if (ModGlobal::Cfg(QStringLiteral("CTA_RET_OTRA_") + A, aux) == QLatin1String("SU")) TotalRetSUSS += importe;
                else TotalRetOtras += importe;
                return;
            }
            if (EsCuentaRetencionIVA(A) == A) {
                TotalRetIVA += importe;
                return;
            }
            if (EsCuentaRetencionIIBB(A) == A) {
                TotalRetIIBB += importe;
                return;
            }
            if (EsCuentaRetencionGanancias(A) == A) {
                TotalRetGanancias += importe;
                return;
            }
            if (igual(A, CtaDescuento)) {
                TotalDescuentos += importe;
                return;
            }
            QString opcional, descripcion, codigo = A, noUsado;
            if (!propia && ast::ValidaCuentaEF(opcional, descripcion, codigo)) {
                lineaEfectivo(fila, l, descripcion);
                return;
            }
            // The arguments are set back before each test, so nothing an earlier test wrote into
            // them reaches the next one or the printed description.
            descripcion.clear();
            codigo = A;
            bool cheque = ast::ValidaCuentaCH(opcional, descripcion, codigo);
            if (!cheque) {
                descripcion.clear();
                codigo = A;
                cheque = ast::ValidaCuentaBC(opcional, codigo, noUsado, descripcion);
            }
            if (!cheque && !propia) {
                descripcion.clear();
                codigo = A;
                cheque = ast::ValidaCuentaDB(opcional, codigo, noUsado, descripcion);
            }
            if (cheque) {
                lineaCheque(fila, l, descripcion, false);
                return;
            }
            if (!propia) {
                descripcion.clear();
                codigo = A;
                if (ast::ValidaCuentaTJ(opcional, descripcion, codigo)) {
                    lineaCheque(fila, l, descripcion, true);
                    return;
                }
                descripcion.clear();
                codigo = A;
                if (ast::ValidaCuentaDC(opcional, codigo, noUsado, descripcion)) {
                    lineaEfectivo(fila, l, descripcion);
                    return;
                }
            }
        }
        // a line of no kind is passed over
        ++iLinea;
    }
}

// Writes a cash-like line and adds its signed amount to the payment total.
void Recibo::lineaEfectivo(Fila& fila, const Fila& l, const QString& descripcion) {
    fila.insert(QStringLiteral("COLUMNA4"), descripcion);
    const double importe = monto(l.value(QStringLiteral("IMPORTE")));
    const QString dh = texto(l, "DEBE-HABER").trimmed();
    // An entry on the opposite side takes money back from the receipt. A line of 500 on the H side
    // of a CB prints as -500 and lowers TotalMediosPago by 500; on the D side it prints and adds
    // 500. Types outside these lists keep the amount as stored.
    const bool negativo = (esUno(TC, {"PG", "OPG", "PGFP"}) && igual(dh, QStringLiteral("D"))) ||
                          (esUno(TC, {"CB", "CBFP"}) && igual(dh, QStringLiteral("H")));
    const double s = negativo ? -importe : importe;
    fila.insert(QStringLiteral("COLUMNA8"), formaImporte(s));
    TotalMediosPago += s;
    const QString moneda = texto(l, "MONEDA");
    const QString cotizacion = texto(l, "COTIZACION");
    fila.insert(QStringLiteral("COLUMNA10"), moneda);
    fila.insert(QStringLiteral("COLUMNA12"), cotizacion);
    // A currency code above 1 is treated as foreign. An amount of 1000 at a rate of 250 gives a
    // quantity of 4, shown in COLUMNA13 and again in the text of COLUMNA6. The quantity is taken
    // from the unsigned amount, so it does not turn negative with COLUMNA8.
    if (base::Val(moneda.trimmed()) > 1) {
        // A rate of 0 (or none) leaves the quantity blank: there is nothing to divide by.
        const double tasa = monto(l.value(QStringLiteral("COTIZACION")));
        const QString q = tasa == 0 ? QString() : base::CStr(importe / tasa);
        fila.insert(QStringLiteral("COLUMNA13"), q);
        fila.insert(QStringLiteral("COLUMNA6"), QStringLiteral("Cotiz: ") + cotizacion + QStringLiteral(" Cant: ") + q);
    } else {
        fila.insert(QStringLiteral("COLUMNA13"), texto(l, "IMPORTE"));
    }
}

// Fills the same columns from two sets of fields: coupon, member and instalments for a card, or
// number, bank and due date for a cheque or bank line. Unlike lineaEfectivo, it does not look at
// the debit or credit side, so the amount is added as stored.
void Recibo::lineaCheque(Fila& fila, const Fila& l, const QString& descripcion, bool tarjeta) {
    if (tarjeta) {
        fila.insert(QStringLiteral("COLUMNA4"), descripcion + QStringLiteral("(Propio)"));
        fila.insert(QStringLiteral("COLUMNA5"), texto(l, "TJ_NROCUPON").toUpper());
        const QVariant socio = l.value(QStringLiteral("TJ_NROSOCIO"));
        fila.insert(QStringLiteral("COLUMNA6"),
                    esNulo(socio) ? QVariant() : QVariant(QStringLiteral("Socio: ") + util().ValorCampo(socio)));
        fila.insert(QStringLiteral("COLUMNA7"), QStringLiteral(" Nº Cuotas ") + texto(l, "TJ_CUOTAS"));
    } else {
        const QVariant propio = l.value(QStringLiteral("CHPROPIO"));
        bool esPropio = false;
        // A CHPROPIO value that cannot be read as a boolean counts as not own, so one odd value
        // does not stop the whole receipt.
        try {
            esPropio = !esNulo(propio) && base::CBool(propio);
        } catch (const base::VbError&) {
        }
        fila.insert(QStringLiteral("COLUMNA4"), esPropio ? descripcion + QStringLiteral("(Propio)") : descripcion);
        const QString numero = texto(l, "NROCOMPROBANTEBANCARIO").toUpper();
        const QString cuit = texto(l, "TJ_OBSERVACIONES").trimmed();
        // The tax number is added only if the setting is on and the line has one; otherwise the
        // cheque number stands alone, without empty brackets.
        fila.insert(QStringLiteral("COLUMNA5"),
                    IncluirCuitLibrador && !cuit.isEmpty()
                        ? numero + QStringLiteral(" (") +
                              util().QuitaTextos(cuit, QStringLiteral("-"), QStringLiteral("/")) + QLatin1Char(')')
                        : numero);
        const QString banco = texto(l, "IDBANCO");
        QString nombre;
        try {
            const auto b = lee(QStringLiteral("SELECT DESCRIPCION FROM V_TA_BANCOS WHERE LTRIM(RTRIM(IDBANCO)) = ?"),
                               {banco.trimmed()});
            if (!b.isEmpty()) nombre = texto(b.first(), "DESCRIPCION");
        } catch (const base::VbError& e) {
            // the line keeps its bank code; the missing name is no lost line
            qCWarning(lcRecibos) << "banco" << banco << e.Description();
        }
        fila.insert(QStringLiteral("COLUMNA6"), banco + QLatin1Char('-') + nombre);
        fila.insert(QStringLiteral("COLUMNA7"), textoFecha(l.value(QStringLiteral("VENCIMIENTO"))));
    }
    const double importe = monto(l.value(QStringLiteral("IMPORTE")));
    fila.insert(QStringLiteral("COLUMNA8"), formaImporte(importe));
    TotalMediosPago += importe;
    fila.insert(QStringLiteral("COLUMNA10"), QStringLiteral("   1"));
}

// The closing steps: the second applied list, blank lines, copies, header totals, formulas.
void Recibo::cierre(QStringList& Formulas) {
    // 1. Other applying vouchers listed under this voucher's print key.
    QStringList tipos;
    // Each list names the types that may appear as values under this kind of voucher. For any
    // other type the list stays empty and the step is skipped.
    if (esUno(TC, {"CB", "CBCT", "CBFP"}))
        tipos = {QStringLiteral("NC"), QStringLiteral("CB"), QStringLiteral("CBCT"), QStringLiteral("CBFP")};
    else if (esUno(TC, {"PG", "OPG", "PGFP"}))
        tipos = {QStringLiteral("NCC"), QStringLiteral("NCCP"), QStringLiteral("ND"),
                 QStringLiteral("FC"),  QStringLiteral("PG"),   QStringLiteral("OPG"),
                 QStringLiteral("CJA"), QStringLiteral("CC"),   QStringLiteral("RC")};
    if (!tipos.isEmpty()) {
        QString sql = QStringLiteral("SELECT TC, IDCOMPROBANTE, IMPORTE FROM MV_APLICACION WHERE TC_PRINT IN (?, ?) AND "
                                     "IDCOMPROBANTE_PRINT = ? AND TC IN (");
        QVariantList valores = TCFormas + QVariantList{IdComprobante};
        // Each type is bound in its two alignments, so four types need eight marks and nine need
        // eighteen. The values must follow the order of the text: print key, types, account, then
        // the excluded voucher.
        sql += data::Marcas(2 * tipos.size()) + QLatin1Char(')');
        for (const QString& t : tipos) valores += inhouse::FormasCodigo(t);
        if (!Cuenta.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND CUENTA = ?");
            valores << Cuenta.trimmed();
        }
        // the voucher itself is never listed
        sql += QStringLiteral(" AND NOT (TC IN (?, ?) AND IDCOMPROBANTE = ?) ORDER BY IDCOMPROBANTE_PRINT");
        valores += TCFormas;
        valores << IdComprobante;
        for (const Fila& a : lee(sql, valores)) {
            Fila f = filaNueva(*this);
            f.insert(QStringLiteral("COLUMNA4"), texto(a, "TC"));
            f.insert(QStringLiteral("COLUMNA6"), texto(a, "TC") + QLatin1Char(' ') + texto(a, "IDCOMPROBANTE"));
            const double importe = monto(a.value(QStringLiteral("IMPORTE"))); // a Null amount reads 0
            f.insert(QStringLiteral("COLUMNA8"), formaMoneda(importe));
            f.insert(QStringLiteral("COLUMNA10"), QStringLiteral("   1"));
            guarda(f);
            // These vouchers count as means of payment, so they also enter the amount in words and
            // the closing difference.
            TotalMediosPago += importe;
        }
    }

    const QString filtro = QStringLiteral(" WHERE USUARIO = ? AND TC = ? AND IDCOMPROBANTE = ?");
    const QVariantList clave = {Estacion, TC, IdComprobante};

    // 2. Blank lines up to the receipt's line count; nothing is ever cut.
    if (Lineas != -1) {
        const auto n = lee(QStringLiteral("SELECT COUNT(*) AS N FROM AUX_MV_CPTE") + filtro, clave);
        const qint64 cuenta = n.isEmpty() ? 0 : n.first().value(QStringLiteral("N")).toLongLong();
        // With Lineas at 10 and 7 rows stored, three blank rows are added; with 10 or more rows,
        // or none, nothing is. This has to precede the copies, so that each copy takes the padding
        // along.
        if (cuenta != 0 && cuenta < Lineas) {
            for (qint64 i = cuenta; i < Lineas; ++i)
                ejecuta(QStringLiteral("INSERT INTO AUX_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, USUARIO, COLUMNA4, TIPO) "
                                       "VALUES (?, ?, 0, ?, '  ', '1')"),
                        {TC, IdComprobante, Estacion});
        }
    }

    // 3. Further copies: every column of the first copy's rows, so foreign-currency details print on
    // every copy too.
    if (Copias > 1) {
        // The same list serves as target and source, so the two cannot drift apart. It must name
        // each column the report needs on the further copies.
        QString columnas = QStringLiteral("USUARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECCION, ENCABEZADO, PIEDEPAGINA, "
                                          "FORMADEPAGO, IMPORTEENLETRAS, CANTIDAD_ORIGEN, IDARTICULO");
        for (int i = 1; i <= 17; ++i) columnas += QStringLiteral(", COLUMNA") + QString::number(i);
        // With Copias at 3, this writes the rows again as TIPO '2' and '3'. Reading only TIPO '1'
        // keeps the third copy from also duplicating the second. The TIPO value is bound first
        // because its mark comes before those of the filter.
        for (int k = 2; k <= Copias; ++k)
            ejecuta(QStringLiteral("INSERT INTO AUX_MV_CPTE (") + columnas + QStringLiteral(", TIPO) SELECT ") + columnas +
                        QStringLiteral(", ? FROM AUX_MV_CPTE") + filtro + QStringLiteral(" AND TIPO = '1' ORDER BY ID"),
                    QVariantList{QString::number(k)} + clave);
    }

    // 4. Retentions and discounts from the voucher header where the entry gave none.
    const QString cabecera = QStringLiteral("SELECT * FROM V_MV_CPTE WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?");
    // These totals grow only while entry lines are walked, so this serves a voucher without any.
    // With entry lines present, zero totals are left at zero.
    if (TotalRetGanancias + TotalRetIVA + TotalRetIIBB + TotalDescuentos == 0 && lineas.isEmpty()) {
        const auto c = lee(cabecera, TCFormas + QVariantList{IdComprobante});
        if (!c.isEmpty()) {
            const Fila& h = c.first();
            TotalRetGanancias = monto(h.value(QStringLiteral("RETGAN_IMPORTE")));
            TotalRetIVA = monto(h.value(QStringLiteral("RETIVA_IMPORTE")));
            TotalRetIIBB = monto(h.value(QStringLiteral("RETIBR_IMPORTE")));
            TotalDescuentos = monto(h.value(QStringLiteral("IMPDESCUENTO1")));
            TotalRetSUSS = monto(h.value(QStringLiteral("RETSUSS_IMPORTE")));
        }
    }
    // SUSS is looked up separately, even when there are entry lines, because they may have given
    // none.
    if (TotalRetSUSS == 0) {
        const auto c = lee(cabecera, TCFormas + QVariantList{IdComprobante});
        if (!c.isEmpty()) TotalRetSUSS = monto(c.first().value(QStringLiteral("RETSUSS_IMPORTE")));
    }

    // 5. The formulas, at positions 1 to 12; position 0 keeps the caller's entry.
    const QStringList lista = formulas();
    // Position 0 must exist before it is kept; otherwise the first formula would slide into it.
    // Whatever the caller had from position 1 on is replaced.
    if (Formulas.isEmpty()) Formulas << QString();
    Formulas = Formulas.mid(0, 1) + lista;
}

// Gives twelve entries in a fixed order, each as a name, an equals sign and a quoted value. The
// last is TOTAL or Anticipo, depending on the voucher type.
QStringList Recibo::formulas() const {
    auto f = [](const char* nombre, const QString& valor) {
        return QString::fromLatin1(nombre) + QStringLiteral(" = '") + valor + QLatin1Char('\'');
    };
    // Everything received or withheld, less what was applied. Payments of 900 with 100 of
    // retentions against 800 applied leave 200.
    const double diferencia = TotalMediosPago + TotalDescuentos + TotalRetGanancias + TotalRetIIBB + TotalRetIVA +
                              TotalRetOtras + TotalRetSUSS - TotalAplicado;
    // The words spell the payment total, without retentions or discounts, so they match
    // Prm_ImporteMP and not the applied total.
    QString letras = impresion::ImporteEnLetras(base::CStr(TotalMediosPago), 0, QStringLiteral(" Pesos "));
    QStringList l;
    l << f("Prm_ImporteCpte", formaFormula(TotalImporteCpte));
    // The applied total keeps the regional marks, as every other amount of the receipt.
    l << f("Prm_ImporteAplicado", formaFormula(TotalAplicado));
    l << f("Prm_ImporteSaldo", formaFormula(TotalSaldo));
    l << f("Prm_ImporteEnLetras", capitaliza(letras));
    l << f("Prm_ImporteMP", formaFormula(TotalMediosPago));
    l << f("Prm_RetGanancias", formaFormula(TotalRetGanancias));
    l << f("Prm_RetIVA", formaFormula(TotalRetIVA + TotalRetOtras));
    l << f("Prm_RetIBrtos", formaFormula(TotalRetIIBB));
    l << f("Prm_RetSUSS", formaFormula(TotalRetSUSS));
    l << f("Prm_DescuentosOtorgados", formaFormula(TotalDescuentos));
    l << f("Prm_Concepto", util().TextoSQL(Concepto));
    // Types beginning with CB print the difference whatever its sign. The others print it as
    // Anticipo only if it is positive, and '0' when the payment just covers or falls short of the
    // applied amount.
    if (TC.trimmed().left(2).compare(QLatin1String("CB"), CI) == 0)
        l << QStringLiteral("TOTAL =  '") + formaFormula(diferencia) + QLatin1Char('\'');
    else if (diferencia > 0) l << QStringLiteral("Anticipo =  '") + formaFormula(diferencia) + QLatin1Char('\'');
    else l << QStringLiteral("Anticipo =  '0'");
    return l;
}

} // namespace

// The value of USUARIO that separates one station's rows from another's. Whoever reads the rows
// back must use this same key, and two runs with equal keys replace each other's rows. A
// configured section is used as it stands; otherwise the key is computer and user in capitals, as
// in "PC1|ANA", cut to 50 characters.
QString ClaveEstacionRecibos() {
    const QString s = data::sesion().gSeccionEstacion;
    if (!s.trimmed().isEmpty()) return s;
    const auto& est = inhouse::gEstacion();
    QString clave = est.NombreEquipo().toUpper() + QLatin1Char('|') + est.UsuarioWindows().toUpper();
    if (clave.trimmed().size() > 50) clave = clave.trimmed().left(50);
    return clave;
}

QString EsCuentaRetencionIVA(const QString& Codigo) { return retencion(Codigo, "RI"); }
QString EsCuentaRetencionGanancias(const QString& Codigo) { return retencion(Codigo, "RG"); }
QString EsCuentaRetencionIIBB(const QString& Codigo) { return retencion(Codigo, "RB"); }
QString EsCuentaRetencionOtra(const QString& Codigo) { return retencion(Codigo, "RO"); }

// Returns a free path but does not create the file. Extension is also an output: "pdf" comes back
// as ".pdf", so the caller sees the form used in the path.
QString ArchivoTemporal(const QString& Archivo, QString& Extension) {
    if (!Extension.startsWith(QLatin1Char('.'))) Extension.prepend(QLatin1Char('.'));
    QString carpeta = inhouse::gEstacion().CarpetaTemporal();
    // A folder of its own for every call: a later call with the same name (or in the same second)
    // gets another path, so an earlier attachment is never deleted under its sender.
    QTemporaryDir propia(QDir(carpeta).filePath(QStringLiteral("adj-XXXXXX")));
    // Without this the folder would be deleted when propia goes out of scope, before the caller
    // could write into the path returned.
    propia.setAutoRemove(false);
    if (propia.isValid()) carpeta = util().AgregaBarra(propia.path());
    // Only the name: a visible name never leads the file out of its folder.
    QString nombre =
        base::ParteNombreArchivo(QFileInfo(QString(Archivo).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
    if (nombre.isEmpty()) nombre = base::Clock::workstationNow().toString(QStringLiteral("HHmmss"));
    const QString ruta = carpeta + nombre + Extension;
    // A folder just made is empty, so this matters when it could not be made and the shared
    // temporary folder is used instead.
    if (QFileInfo::exists(ruta)) QFile::remove(ruta);
    return ruta;
}

// For callers that do not need the corrected extension. The local copy is not const, so the call
// resolves to the overload above and does not recurse.
QString ArchivoTemporal(const QString& Archivo, const QString& Extension) {
    QString e = Extension;
    return ArchivoTemporal(Archivo, e);
}

// Prepares the whole receipt in one transaction and reports failure through the result, for a
// missing connection as for a database error. Formulas is replaced only after the commit, so on
// failure the caller keeps its own. CopiasPorPagina and LineasPorRecibo are only read.
ResultadoRecibo GeneraAuxiliarRecibo_PagoCobranza(const QString& TC, const QString& Sucursal, const QString& Numero,
                                                  const QString& Letra, const QString& Cuenta, QStringList& Formulas,
                                                  int& CopiasPorPagina, int& LineasPorRecibo) {
    if (!db().Conectada())
        return {false, QStringLiteral("No hay conexión con la base de datos: no se prepararon los datos del recibo.")};
    Recibo r;
    r.TC = TC;
    r.Sucursal = Sucursal;
    r.Numero = Numero;
    r.Letra = Letra;
    r.Cuenta = Cuenta;
    r.IdComprobante = Sucursal + Numero + Letra;
    r.TCFormas = inhouse::FormasCodigo(TC);
    r.Estacion = ClaveEstacionRecibos();
    r.Copias = CopiasPorPagina;
    r.Lineas = LineasPorRecibo;
    QStringList formulas = Formulas;
    try {
        {
            QString aux;
            r.IncluirCuitLibrador =
                igual(ModGlobal::Cfg(QStringLiteral("IncluirCuitLibrador"), aux).trimmed(), QStringLiteral("SI"));
        }
        {
            QString iva, ib, gan;
            // Only the discount account is kept; the other three results are discarded.
            ast::CuentaIVADF(iva, ib, gan, r.CtaDescuento, esUno(TC, {"CB", "CBFP", "CBCT"}));
        }
        ado::Transaction tx(db().Conexion());
        // Removes all rows of this station, whatever voucher they belong to, so an earlier receipt
        // cannot mix with this one.
        ejecuta(QStringLiteral("DELETE FROM AUX_MV_CPTE WHERE USUARIO = ?"), {r.Estacion});
        r.documentos =
            lee(QStringLiteral("SELECT CUENTA,TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUM(IMPORTE) AS IMPORTE, TC_PRINT, "
                               "IDCOMPROBANTE_PRINT, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN From MV_APLICACION "
                               "WHERE TC_PRINT IN (?, ?) AND IDCOMPROBANTE_PRINT = ? GROUP BY CUENTA, TCO_ORIGEN, "
                               "IDCOMPROBANTE_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, SUCURSAL_ORIGEN, NUMERO_ORIGEN, "
                               "LETRA_ORIGEN ORDER BY TCO_ORIGEN, IDCOMPROBANTE_ORIGEN"),
                r.TCFormas + QVariantList{r.IdComprobante});
        r.lineas =
            lee(QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE TC IN (?, ?) AND SUCURSAL = ? AND NUMERO = ? AND LETRA = ?"),
                r.TCFormas + QVariantList{Sucursal, Numero, Letra});
        // Nothing to print still counts as success. The commit makes the clearing of old rows
        // final, and Formulas is left as the caller passed it.
        if (r.documentos.isEmpty() && r.lineas.isEmpty()) {
            tx.commit();
            return {true, QString()};
        }
        // The longer list leads, and documents win a tie. With 3 documents and 2 payment lines
        // there are three rows, the last without a value half; with 1 document and 3 payment
        // lines, the second and third rows lack the document half.
        const bool documentosPrimero = r.documentos.size() >= r.lineas.size();
        auto lider = [&] { return documentosPrimero ? r.hayDocumento() : r.hayLinea(); };
        while (lider()) {
            Fila fila = filaNueva(r);
            if (r.hayDocumento()) r.aplicado(fila, documentosPrimero);
            // A row without a document has none of these columns, so it adds 0 to the three
            // totals.
            r.TotalImporteCpte += monto(fila.value(QStringLiteral("COLUMNA9")));
            r.TotalAplicado += monto(fila.value(QStringLiteral("COLUMNA3")));
            r.TotalSaldo += monto(fila.value(QStringLiteral("COLUMNA11")));
            if (r.hayLinea()) r.CargaLineaValor(fila);
            r.guarda(fila);
            if (documentosPrimero) {
                ++r.iDoc;
                // The follower moves only while both lists have something left. The leader's step
                // is enough to end the loop.
                if (r.hayDocumento() && r.hayLinea()) ++r.iLinea;
            } else {
                ++r.iLinea;
                if (r.hayLinea() && r.hayDocumento()) ++r.iDoc;
            }
        }
        r.cierre(formulas);
        tx.commit();
    } catch (const base::VbError& e) {
        qCWarning(lcRecibos) << "recibo" << TC << r.IdComprobante << e.Number() << e.Description();
        return {false, QStringLiteral("No se pudieron preparar los datos de impresión del comprobante %1 %2: %3")
                           .arg(TC.trimmed(), r.IdComprobante, e.Description())};
    }
    Formulas = formulas;
    return {true, QString()};
}

} // namespace recibos
