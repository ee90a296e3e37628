// The stock posting of a voucher's articles grid: one V_MV_STOCK row per article line, or per lot,
// serial or size of the line, in one or two passes (transfers, production orders); then the
// component discharge and the accounting entry.
//
// The whole posting is one transaction. Executing mode runs each statement at once inside it (the
// caller's when one is open, else one of its own that commits at the end), so a failure anywhere
// undoes every row already written; collecting mode runs nothing that writes and hands every
// statement, the reception date of a purchase order included, to the caller's batch. The component
// discharge takes its voucher number and its lots under lock inside the transaction that stores
// them, so a collecting caller that discharges components must have its transaction open before
// the posting; without one the posting is refused and hands nothing back.
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/ModNumeracion.h"
#include "vouchers/stock/PosteoComun.h"
#include "vouchers/stock/Stock.h"

#include "base/Dialogs.h"
#include "base/Reentrada.h"
#include "base/Runtime.h"
#include "data/Configuracion.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "data/ModListas.h"
#include "data/Sesion.h"
#include "lookups/ModGlobalArticulos.h"
#include "lookups/ModGlobalCuit.h"
#include "platform/ado/Transaction.h"
#include "ui/Dll_Display.h"
#include "vouchers/RolPrograma.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <optional>

namespace vouchers {

using namespace lectura;
using namespace posteo;

namespace {

const QChar kMarca(0xFF);
const QString kDescargaSinTransaccion =
    QStringLiteral("No se grabó el stock: la descarga de insumos toma su número y sus lotes dentro de la transacción "
                   "que graba el comprobante, y no hay ninguna abierta.");

bool logico(const QString& celda) { return ModGlobal::ValorLogico(celda.trimmed(), true); }
QString CF(const QString& x) { return fijo(x.trimmed(), 25); }
// Only "SI", in any case and with blanks around it, turns such a setting on; an empty or other
// value leaves it off.
bool siCfg(const char* clave) { return igual(ModGlobal::Cfg(QString::fromLatin1(clave)), "SI"); }

// "when x holds Chr(255), the text before it is the lot and the text after it the serial"
void separa(const QString& x, QString& lote, QString& serie) {
    // Without a mark both outputs keep what the caller had put in them, and linea counts on this:
    // it loads the lot and serial first and lets the mark override them. "A1", mark, "S9" gives
    // lot A1 and serial S9; a mark at the very end gives an empty serial.
    const int i = x.indexOf(kMarca);
    if (i < 0) return;
    lote = x.left(i);
    serie = x.mid(i + 1);
}
// An incoming lot item keeps its end mark: the lot is the text without it.
QString sinMarca(const QString& lote) {
    QString t = lote.trimmed();
    while (t.endsWith(kMarca)) t.chop(1);
    return t;
}

// An argument as the posting reads it. A posting hands its warehouses, motive and origin back as
// SQL literals ("'   1'", NULL); a voucher program that posts its next voucher with the same
// argument object passes them in again, and they must mean what they meant the first time: the
// literal's text, and nothing for NULL.
QString argumento(const QString& v) {
    const QString t = v.trimmed();
    // This undoes what corre does to the arguments at its step 10: "'   1'" comes back as "   1",
    // and a doubled apostrophe becomes one again. A plain code is returned as it was passed,
    // blanks included, so the callers trim it themselves.
    if (t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) return QString();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
        return t.mid(1, t.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return v;
}

// The whole-number rounding of the run time (halves to even), refused beyond 32 bits.
double enteroPar(double v) {
    // 2.5 gives 2 and 3.5 gives 4. The error thrown beyond the range is caught in ActualizaStock,
    // which fails the whole posting.
    const double r = base::RoundHalfEven(v, 0);
    if (r > 2147483647.0 || r < -2147483648.0)
        throw base::VbError(6, QStringLiteral("Desbordamiento"), QStringLiteral("ActualizaStock"));
    return r;
}

} // namespace

// The working state of one call of ActualizaStock.
class PosteoStock {
public:
    // The grid, the date and the arguments are held by reference: the posting writes into the
    // caller's cells and arguments, and the object must not outlive the call that made it.
    PosteoStock(ClsCmnCptes& c, GrillaCpte& g, const QString& tc, const QString& snl, const QString& compl_, QString& f,
                ArgumentosStock& a)
        : cls(c), grid(g), TC(tc), SucNroLetra(snl), IdComplemento(compl_), fecha(f), A(a) {}

    void corre();

private:
    // ---- statements ----
    void ejecuta(const QString& sql);
    [[noreturn]] void falla(const QString& texto);

    // ---- lines and items ----
    void linea(int r);
    void fila(int r, int j, int N, double Q, const QString& lote, const QString& serie);
    // Items count from 1, and a position outside the list gives an empty text. That lets linea run
    // its first round on a line that has no lists at all.
    QString item(const QString& lista, int j) const { return cls.ExtraeSerieLote(lista, j); }
    QString celda(int r, int c) const { return grid.TextMatrix(r, c); }

    // ---- component discharge ----
    void descargaInsumos(bool corridaDestino);
    void movimientoInsumo(int r, bool propio, const QString& codigo, const QString& codigoCatalogo, const QString& unidad,
                          double q, const Stock::ItemStock* lote, const QString& deposito, qint16 signo);

    qint16 tipoMovimiento() const;

public:
    ClsCmnCptes& cls;
    GrillaCpte& grid;
    const QString TC, SucNroLetra, IdComplemento;
    QString& fecha;
    ArgumentosStock& A;

    // settings
    bool cargaInsumosProduccion = false, loteAutoIng = false, loteAutoIngOP = false, confirmaUDEquiv = false,
         irOblig = false;
    QString depositoDefault, motivoDefault, cuentaCtroDist;

    // prepared arguments (codes, not literals): an empty optional is SQL NULL
    bool depDelGrid = false, motivoDelGrid = false, tcOrigenDelGrid = false, cpteOrigenDelGrid = false;
    // Stays empty when the lines name their own warehouses; depDelGrid must be tested before it is
    // used.
    QString deposito; // 4 characters
    std::optional<QString> destino;
    QString motivo;
    std::optional<QString> tcOrigen, cpteOrigen;

    bool tieneSPNL = false, compras = false, produccion = false;
    // signoBase belongs to the voucher and signo to the pass now running. After the passes signo
    // keeps the value of the last one, which the component discharge takes as its sign.
    qint16 signo = 0, signoBase = 0;
    int pase = 0, pases = 1;
    // Holds the last number given out, so a row adds one before it uses it. The discharge restarts
    // it at 0 for its own voucher.
    double secuencia = 0;
    bool comodato = false;
    // Null until a row is built, which is how tipoMovimiento knows to fall back on the account in
    // the arguments.
    QString cuenta; // the account of the last row written
    // The motive and origin type of the last line posted, when each line names its own: kept here,
    // not in the arguments, so the caller's "ELDELGRID" still means each line's for its next posting.
    QString motivoLinea, tcOrigenLinea;
    QString serie; // the serial of the current item
    // Filled in the first pass and read in the second, where a transfer's incoming row names the
    // warehouse the goods came from.
    QHash<int, QString> depositoOrigen; // per grid row: the warehouse of its first pass
    QSet<int> asentadas; // grid rows whose value is in the entry
    // Filled only when the posting opens its own transaction. It stays empty in collecting mode
    // and when the caller already has one open, and then nothing here commits.
    std::optional<ado::Transaction> tx;

    // discharge
    QString nroDescarga;
    double coeficiente = 0;
    QString descripcionLibre;
    QStringList insumosSinArticulo;
    // Written by the origin run of a transfer and read by its destination run, so the two must run
    // in that order.
    QHash<QString, QList<Stock::ItemStock>> lotesTransferencia; // per line and component
};

// ------------------------------------------------------------------------------------------------

void PosteoStock::falla(const QString& texto) {
    // The progress sign is closed before the message box opens. The throw leaves the posting at
    // once, so code after a call to falla does not run and needs no check of HayError.
    if (A.MuestraCartel) ui::gCartel().CartelCerrar();
    base::MsgBox(texto, base::vb::Critical, QStringLiteral("Aviso al operador"));
    A.HayError = true;
    throw PosteoFallido{};
}

void PosteoStock::ejecuta(const QString& sql) {
    // Collecting mode only appends, each statement preceded by a carriage return, so the order of
    // the calls is the order in which the caller's batch will run them.
    if (A.GeneraSentenciaSQL) {
        A.SqlTemp += QLatin1Char('\r') + sql;
        return;
    }
    QString s = sql;
    long n = 0;
    const bool ok = db().EjecutaConsultaSQL(s, n);
    // The call's result and the connection's error list are both checked: either one is enough to
    // fail the posting, and the first listed error supplies the message.
    const auto errores = db().ErroresConexion();
    if (!ok || !errores.isEmpty())
        falla(errores.isEmpty() ? QStringLiteral("No se pudo grabar el movimiento de stock.") : errores.first().Description);
}

// The steps depend on their order. The sign is settled before a transaction opens, the lot and the
// prepared arguments before any line is walked, and the whole-voucher entry comes after the passes
// and the discharge because it uses the motive, origin type, account and loan flag those leave
// behind.
void PosteoStock::corre() {
    // 3. settings
    cargaInsumosProduccion = siCfg("CargaInsumosProduccion");
    loteAutoIng = siCfg("AsignacionAutomaticaDeLoteING");
    loteAutoIngOP = siCfg("AsignacionAutomaticaDeLoteINGOP");
    confirmaUDEquiv = siCfg("ConfirmaUDEquiv");
    {
        const QString v = ModGlobal::Cfg(QStringLiteral("IR_Oblig"));
        // This setting reads the other way round from the ones above: any value that is not blank
        // and not "NO" counts as on.
        irOblig = !(v.trimmed().isEmpty() || igual(v, "NO"));
    }
    depositoDefault = ModGlobal::Cfg(QStringLiteral("DepositoDefault"));
    motivoDefault = ModGlobal::Cfg(QStringLiteral("MotivoStockDefault"));
    cuentaCtroDist = ModGlobal::Cfg(QStringLiteral("CuentaCtroDist"));

    // 7. sign: a voucher type the numbering books do not know is refused (the operator has been
    // told by ObtieneSignoComprobante), never posted as outgoing.
    signoBase = A.SignoRemota != 0 ? (A.SignoRemota > 0 ? 1 : -1) : cls.ObtieneSignoComprobante(TC, false);
    if (signoBase == 0) {
        // Leaving here is still free of side effects on the database: no transaction has been
        // opened and no statement issued.
        A.HayError = true;
        return;
    }

    // Executing mode: one transaction for the whole posting, the caller's when it has one open.
    if (!A.GeneraSentenciaSQL && !db().EnTransaccion()) tx.emplace(db().Conexion());

    // 4. progress sign
    if (A.MuestraCartel) ui::gCartel().CartelInicio(QStringLiteral("Grabando Stock...."), false);

    // 5. origin of the voucher
    produccion = igual(TC, "OP");
    if (produccion) tieneSPNL = cls.TieneSPNL(TC, SucNroLetra);
    // The marker word is looked for before the argument is unwrapped, because an origin taken from
    // the lines leaves tcOrigen empty here and is read row by row in fila.
    tcOrigenDelGrid = igual(A.TcOrigen, "ELDELGRID");
    cpteOrigenDelGrid = igual(A.ComprobanteOrigen, "ELDELGRID");
    const QString tcOrigenDado = argumento(A.TcOrigen), cpteOrigenDado = argumento(A.ComprobanteOrigen);
    if (!tcOrigenDelGrid && !blanco(tcOrigenDado)) tcOrigen = fijo(tcOrigenDado.trimmed(), 4);
    if (!cpteOrigenDelGrid && !blanco(cpteOrigenDado)) cpteOrigen = cpteOrigenDado;

    // 6. reception date of the purchase order, only while it has none
    if (enLista(TC, {"FCC", "RMC"}) && tcOrigen && igual(*tcOrigen, "OC") && !irOblig) {
        // the order's type in both alignments a stored row may hold it in
        const QVariantList formas = inhouse::FormasCodigo(*tcOrigen);
        const QString t = QStringLiteral(" IN (") + texto(formas[0]) + QStringLiteral(", ") + texto(formas[1]) +
                          QLatin1Char(')');
        // Without an origin number the comparison is with NULL, which no row satisfies, so no
        // order is dated.
        const QString c = cpteOrigen ? texto(*cpteOrigen) : QStringLiteral("NULL");
        ejecuta(QStringLiteral("if exists(select * from c_mv_cpte  with(nolock)  where TC") + t +
                QStringLiteral(" and IDCOMPROBANTE=") + c + QStringLiteral(" and fecharecepcion is null) ") +
                QStringLiteral(" UPDATE c_mv_cpte set FechaRecepcion=") + texto(fecha) + QStringLiteral(" where TC") + t +
                QStringLiteral(" and IDCOMPROBANTE=") + c);
    }

    // 8. automatic lot, claimed inside the posting's transaction when there is one
    if (((produccion && loteAutoIngOP) || loteAutoIng) && signoBase == 1) {
        if (db().EnTransaccion()) {
            QString mensaje;
            const QString lote = cls.ReclamaLoteAutomatico(mensaje);
            if (lote.isEmpty()) falla(mensaje);
            A.LoteFijo = lote;
        } else {
            // Reached only when collecting without an open transaction. The lot is then a proposal
            // read without locks, not a claim.
            A.LoteFijo = cls.ObtieneLoteAutomatico();
        }
    }

    // 9.
    compras = igual(util().ValorCampo(db().DatosTabla(QStringLiteral("V_TA_CPTE"), fijo(TC.trimmed(), 4),
                                                      QStringLiteral("SISTEMA"), QStringLiteral("Codigo"))),
                    "COMPRAS");

    // 10. warehouse, motive, destination
    depDelGrid = igual(A.IdDeposito, "ELDELGRID");
    const QString depositoDado = argumento(A.IdDeposito);
    // A blank argument falls back on the default warehouse. When the lines name theirs, that
    // fallback happens per line in fila instead.
    if (!depDelGrid) deposito = fijo(blanco(depositoDado) ? depositoDefault.trimmed() : depositoDado.trimmed(), 4);
    motivoDelGrid = igual(A.IdMotivoStock, "ELDELGRID");
    if (!motivoDelGrid) {
        QString m = argumento(A.IdMotivoStock);
        m.remove(QLatin1Char('\''));
        motivo = fijo(blanco(m) ? motivoDefault.trimmed() : m.trimmed(), 4);
    }
    const QString destinoDado = argumento(A.IdDepositoDestino);
    if (!blanco(destinoDado)) destino = fijo(destinoDado.trimmed(), 4);
    // The arguments as SQL literals, as the voucher programs read them back.
    if (!depDelGrid) A.IdDeposito = texto(deposito);
    if (!motivoDelGrid) A.IdMotivoStock = texto(motivo);
    A.IdDepositoDestino = destino ? texto(*destino) : QStringLiteral("NULL");
    // The origin type goes back as the padded code, or empty, and not as a quoted literal like its
    // neighbours; argumento reads both forms.
    if (!tcOrigenDelGrid) A.TcOrigen = tcOrigen ? *tcOrigen : QString();
    if (!cpteOrigenDelGrid) A.ComprobanteOrigen = cpteOrigen ? texto(*cpteOrigen) : QStringLiteral("NULL");

    // 11. passes
    pases = 1;
    // A transfer goes out in pass 1 and comes in during pass 2. A production order also takes two
    // passes, or one when a SPNL voucher was made from it, and this second test overrides the
    // first.
    if (A.EsTransferencia) pases = 2;
    if (produccion) pases = tieneSPNL ? 1 : 2;

    // 12. sequence
    secuencia = A.SecuenciaFija > 0 ? A.SecuenciaFija : 0;
    if (produccion) {
        // The second pass of fila writes the destination as the row's warehouse, so giving it the
        // voucher's own one keeps both passes of a production order in the same place.
        destino = deposito;
        // An order already posted in part goes on after its stored rows. With 5 as the highest,
        // secuencia becomes 6 and linea gives its first row 7; with no rows stored it stays 0 and
        // the first row gets 1.
        secuencia = escalar(QStringLiteral("SELECT MAX(SECUENCIA) AS MAX_SECUENCIA FROM V_MV_STOCK WHERE TC IN (?, ?) AND "
                                           "IDCOMPROBANTE = ?"),
                            inhouse::FormasCodigo(TC) + QVariantList{SucNroLetra}, QStringLiteral("MAX_SECUENCIA"));
        if (secuencia != 0) secuencia += 1;
    }

    // 13. passes over the lines
    for (pase = 1; pase <= pases; ++pase) {
        // Transfers run out and then in, production orders in and then out; other vouchers keep
        // their base sign. The production test comes last and so wins if both apply.
        signo = signoBase;
        if (A.EsTransferencia) signo = pase == 1 ? -1 : 1;
        if (produccion) signo = pase == 1 ? 1 : -1;
        const int filas = grid.Rows();
        for (int r = 1; r < filas; ++r) linea(r);
    }

    // 14. component discharge: out of the origin, then (transfers) into the destination
    const bool transferencia = A.EsTransferencia;
    descargaInsumos(false);
    if (transferencia) descargaInsumos(true);
    // The discharge resets secuencia before it walks the lines, so a number together with a
    // sequence above 0 means that discharge rows were really made. The numbering then moves one
    // past the number used: after 000100000041X it is set to 42.
    if (!nroDescarga.trimmed().isEmpty() && secuencia > 0) {
        QString tcPE = QStringLiteral("PE"), letra = nroDescarga.mid(12, 1), sql;
        ActualizaNumeracionComprobante(tcPE, QStringLiteral("STOCK"), nroDescarga.left(4),
                                       QString::number(qint64(base::Val(nroDescarga.mid(4, 8))) + 1), letra, true, sql,
                                       false, false);
        if (!sql.isEmpty()) A.SqlTemp += QLatin1Char('\r') + sql;
    }
    // Checked after both runs so that one message can name all the unknown components. The throw
    // still undoes the rows, as nothing has been committed yet.
    if (!insumosSinArticulo.isEmpty())
        falla(QStringLiteral("No se pudo descargar el stock de los insumos: no existe el artículo ") +
              insumosSinArticulo.join(QStringLiteral(", ")) + QLatin1Char('.'));

    if (A.MuestraCartel) ui::gCartel().CartelCerrar();

    // 14.5 the entry of the whole voucher (collecting mode)
    if (A.GeneraSentenciaSQL) {
        // When each line has its own motive, the whole entry goes under the motive of the last
        // line posted.
        QString mot = motivoDelGrid ? motivoLinea : motivo;
        // The key is cut by position: 000100000012X gives branch 0001, number 00000012 and letter
        // X.
        QString tc = TC, suc = SucNroLetra.left(4), nro = SucNroLetra.mid(4, 8), letra = SucNroLetra.mid(12, 1);
        bool debito = true;
        qint32 sec = 1;
        QString mensaje;
        // Row 0 asks for the entry of the whole voucher; executing mode passes a real row number
        // from fila instead. This runs after the passes because tipoMovimiento reads the state
        // they leave.
        const QString asiento =
            cls.GeneraAsientoStock(grid, mot, tc, suc, nro, letra, fecha, debito, tipoMovimiento(), 0, sec, &mensaje);
        if (!mensaje.isEmpty()) falla(mensaje);
        A.SqlTemp += QLatin1Char('\r') + asiento;
    }

    // The last step, so that no failure can follow the commit. A commit that fails goes through
    // falla like any other error and the caller sees HayError set.
    if (tx) {
        try {
            tx->commit();
        } catch (const base::VbError& e) {
            falla(e.Description());
        }
    }
}

// The order of the tests decides for RM: a line on loan gives 2 even if the account matches the
// one in CuentaCtroDist, which gives 3, and 1 is left for the rest. A type that no test matches
// gives 0.
qint16 PosteoStock::tipoMovimiento() const {
    const QString origen = tcOrigenDelGrid ? tcOrigenLinea : (tcOrigen ? tcOrigen->trimmed() : QString());
    // The account is that of the last row built, discharge rows included, since movimientoInsumo
    // sets it too.
    const QString cta = cuenta.isNull() ? A.Cuenta.trimmed() : cuenta;
    if (igual(TC, "IR") && igual(origen, "OC")) return 5;
    if (igual(TC, "RMC")) return 5;
    if (igual(TC, "IR") && igual(origen, "RM")) return 4;
    if (igual(TC, "RM") && comodato) return 2;
    if (igual(TC, "RM") && !blanco(cta) && cuentaCtroDist.trimmed().compare(cta, Qt::CaseInsensitive) == 0) return 3;
    if (igual(TC, "RM")) return 1;
    return 0;
}

// ------------------------------------------------------------------------------------------------
// One grid line

void PosteoStock::linea(int r) {
    if (celda(r, 0).trimmed().isEmpty()) return;
    // A line with packages but no quantity is still posted; it is skipped when both columns are
    // zero.
    if (util().ValorMoneda(celda(r, 8)) == 0 && util().ValorMoneda(celda(r, 65)) == 0) return;
    if (produccion) {
        // The two passes of a production order share out the lines instead of repeating them:
        // those with -1 in column 30 enter in pass 1 and the others leave in pass 2. With a single
        // pass, the others are not posted by it.
        const bool primera = celda(r, 30).trimmed() == QLatin1String("-1");
        if ((pase == 1) != primera) return;
    }
    QString lote;
    const bool T = logico(celda(r, 63)), PS = logico(celda(r, 21)), PL = logico(celda(r, 22));
    const QString cel48 = celda(r, 48);
    const bool PER = cel48.trimmed().isEmpty() ? false : ModGlobal::ValorLogico(cel48, true);
    const QString L = celda(r, 23), S = celda(r, 24);
    qint32 N;
    if (signo == 1) {
        // An incoming transfer counts the lots of column 23 just as its outgoing pass does, so
        // that both passes walk the same number of items.
        if (T || (PS && A.EsTransferencia) || (!PS && A.EsTransferencia)) N = cls.Cuenta_Series_Lotes(L, QString(), false);
        else if (PS) N = cls.Cuenta_Series_Lotes(S, L, true);
        else N = cls.Cuenta_Series_Lotes(S, L, false);
    } else {
        N = cls.Cuenta_Series_Lotes(L, QString(), false);
    }
    const double R = util().ValorMoneda(celda(r, 8));

    // The test for another round stands at the end, so a line without lots or serials still gets
    // one round and one row.
    for (int j = 0;;) {
        // Taken before it is known whether the item yields a row; a skipped item gives the number
        // back below, which keeps the sequence free of gaps.
        secuencia += 1;
        ++j;
        double Q = util().ValorDoble(celda(r, 8));
        bool salta = false;
        if (signo == 1) {
            lote = CF(item(L, j));
            serie = CF(item(S, j));
            // With column 48 on, column 23 is read as one lot and not as a list, and the line's
            // full quantity goes with it.
            if (PER) {
                lote = CF(celda(r, 23));
                if (blanco(lote) && !blanco(A.LoteFijo)) lote = CF(A.LoteFijo);
            } else if (T) {
                // The lists run side by side: column 23 gives the lot and the same position in
                // column 24 its quantity. With "|A|B|" and "|3|5|", the second round posts 5 of
                // lot B. An item whose quantity is 0 writes no row.
                const QString x = item(L, j);
                if (!blanco(x)) {
                    separa(x, lote, serie);
                    lote = CF(sinMarca(lote));
                    serie.clear();
                    Q = util().ValorDoble(item(S, j));
                    salta = Q == 0;
                }
            } else {
                if (!blanco(lote) && lote.contains(kMarca)) lote = CF(sinMarca(lote));
                // The fixed or automatic lot only fills a gap; a lot given on the line is kept.
                if (blanco(lote) && !blanco(A.LoteFijo)) lote = CF(A.LoteFijo);
                if (PS) {
                    // A transfer finds the lot and serial joined in column 23 and the quantity in
                    // column 24. Any other incoming voucher has the serials themselves in column
                    // 24, so each item is worth 1.
                    const QString x = A.EsTransferencia ? item(L, j) : item(S, j);
                    if (!blanco(x)) {
                        separa(x, lote, serie);
                        lote = CF(sinMarca(lote));
                        serie = CF(sinMarca(serie));
                        Q = A.EsTransferencia ? util().ValorDoble(item(S, j)) : 1;
                        salta = Q == 0;
                    }
                } else if (A.LoteFijo.isEmpty()) {
                    if (j > 1) Q = util().ValorDoble(item(S, j));
                    if (A.EsTransferencia && PL) Q = util().ValorDoble(item(S, j));
                    if (Q == 0) {
                        if (PL) salta = true;
                        else Q = util().ValorMoneda(celda(r, 8));
                    }
                }
            }
        } else {
            // Each outgoing item names its own serial, never the one of the item before.
            serie.clear();
            // The cell is filled in the caller's own grid, so fila and later readers of this row
            // find a value there.
            if (celda(r, 63).trimmed().isEmpty()) grid.setTextMatrix(r, 63, QStringLiteral("0"));
            if (logico(celda(r, 63))) {
                lote = CF(sinMarca(item(L, j)));
                serie.clear();
                Q = util().ValorDoble(item(S, j));
                salta = Q == 0;
            } else {
                // An item with the mark holds a lot and a serial, one without it a lot alone. A
                // blank item leaves the line's full quantity in Q, which is how a line without
                // lots goes out as one row.
                const QString x = item(L, j);
                if (!blanco(x)) {
                    if (x.contains(kMarca)) separa(x, lote, serie);
                    else lote = x;
                    lote = CF(lote);
                    serie = blanco(serie) ? QString() : CF(serie);
                    Q = util().ValorDoble(item(S, j));
                    salta = Q == 0;
                }
            }
        }

        if (salta) {
            secuencia -= 1;
        } else {
            // For such an order a negative quantity ends the whole line, not just the current
            // item.
            if (Q < 0 && produccion && tieneSPNL) return;
            fila(r, j, N, Q, lote, serie);
        }

        // continuation
        bool sigue;
        // In every branch N must exceed 1 for another round, so a line with no items or with one
        // stops after its first.
        if (signo == 1) {
            if (logico(celda(r, 63)) || logico(celda(r, 21))) sigue = j < N && N > 1;
            else sigue = j < R && N > 1 && j <= N;
        } else {
            sigue = j < N && N > 1;
        }
        if (!sigue) return;
    }
}

// ------------------------------------------------------------------------------------------------
// One stock row

void PosteoStock::fila(int r, int j, int N, double Q, const QString& loteItem, const QString& serieItem) {
    Q_UNUSED(j);
    FilaSQL f;
    // The values arrive padded to 25 characters; they are trimmed so that an all-blank lot or
    // serial counts as absent in the tests below.
    const QString lote = loteItem.trimmed(), serieT = serieItem.trimmed();
    // 1 - 6
    f.agrega(QStringLiteral("TC"), texto(fijo(TC.trimmed(), 4)));
    f.agrega(QStringLiteral("IdComprobante"), texto(SucNroLetra));
    // Rows of a type that belongs to the purchases system leave this column out, so the table's
    // own default applies.
    if (!compras) f.agrega(QStringLiteral("IdComplemento"), QString::number(qint64(base::Val(IdComplemento))));
    f.agrega(QStringLiteral("Secuencia"), QString::number(qint64(secuencia)));
    f.agrega(QStringLiteral("Fecha"), texto(fecha));
    QString& caja = data::sesion().gCaja;
    if (!blanco(caja)) {
        // caja refers to the session's own value, so the apostrophes are removed there too and not
        // just in this row.
        caja.remove(QLatin1Char('\''));
        f.agrega(QStringLiteral("IdCaja"), texto(fijo(caja.trimmed(), 4)));
    }
    // 7, 8 warehouses
    QString depFila;
    if (pase == 1) {
        QString c6 = celda(r, 6).trimmed();
        // The line's own warehouse comes first; without one, the voucher's or the default is used.
        // The exception follows: with SignoRemota at 1 and a warehouse given for the voucher, the
        // voucher's wins over the line's.
        if (c6.isEmpty()) c6 = depDelGrid ? depositoDefault.trimmed() : deposito;
        depFila = (A.SignoRemota == 1 && !depDelGrid) ? deposito : fijo(c6.trimmed(), 4);
        depositoOrigen.insert(r, depFila);
        f.agrega(QStringLiteral("IdDeposito"), texto(depFila));
    } else {
        f.agrega(QStringLiteral("IdDeposito"), destino ? texto(*destino) : QStringLiteral("NULL"));
    }
    if (A.EsTransferencia) {
        // The two rows of a transfer mirror each other. Moving goods from 1 to 2 writes warehouse
        // 1 with destination 2 in the first pass, then warehouse 2 with destination 1 in the
        // second.
        if (pase == 1) f.agrega(QStringLiteral("IDDEPOSITO_DESTINO"), destino ? texto(*destino) : QStringLiteral("NULL"));
        else
            f.agrega(QStringLiteral("IDDEPOSITO_DESTINO"),
                     depositoOrigen.contains(r) ? texto(depositoOrigen.value(r)) : QStringLiteral("null"));
    }
    // 9 - 11
    f.agrega(QStringLiteral("IdPosicion"), texto(celda(r, 4).trimmed().remove(QLatin1Char('\''))));
    f.agrega(QStringLiteral("IdArticulo"), texto(fijo(celda(r, 0).trimmed(), 25)));
    f.agrega(QStringLiteral("Descripcion"), texto(celda(r, 1).trimmed().left(cls.gLenDesc).remove(QLatin1Char('\''))));
    // 12 lot; the customs dispatch of the lot
    f.agrega(QStringLiteral("NroLote"), lote.isEmpty() ? QStringLiteral("NULL") : texto(lote.left(25)));
    QString controlDespacho, origenDespacho;
    if (!lote.isEmpty()) ModGlobal::DatosDespachoLote(lote, controlDespacho, origenDespacho);
    // 13
    QString control;
    // The first value that is not blank is used: the line's column 89, its column 39, the
    // voucher's Aduana, and last what the lot's own dispatch says. The origin below is chosen in
    // the same way.
    if (!blanco(celda(r, 89))) control = celda(r, 89).trimmed();
    else if (!blanco(celda(r, 39))) control = celda(r, 39).trimmed().remove(QLatin1Char('\''));
    else if (!blanco(A.Aduana)) control = A.Aduana.trimmed().remove(QLatin1Char('\''));
    else control = controlDespacho;
    f.agrega(QStringLiteral("ControladoPor"), texto(control));
    // 14
    QString origen;
    if (!blanco(celda(r, 38))) origen = celda(r, 38);
    else if (!blanco(A.LoteOrigen)) origen = A.LoteOrigen;
    else if (!blanco(origenDespacho)) origen = origenDespacho;
    f.agrega(QStringLiteral("IdOrigen"), origen.isEmpty() ? QStringLiteral("NULL") : texto(fijo(origen.trimmed(), 4)));
    // 15
    const bool PS = logico(celda(r, 21));
    // A transfer's incoming row carries a serial only when column 21 is on; an absent serial is
    // stored as NULL and not as blanks.
    if ((A.EsTransferencia && signo == 1 && !PS) || serieT.isEmpty())
        f.agrega(QStringLiteral("NroSerie"), QStringLiteral("NULL"));
    else f.agrega(QStringLiteral("NroSerie"), texto(serieT.left(25)));
    // 16
    f.agrega(QStringLiteral("IdUnidad"),
             blanco(celda(r, 5)) ? QStringLiteral("NULL") : texto(fijo(celda(r, 5).trimmed(), 4)));
    // 17 quantity
    const double R = util().ValorMoneda(celda(r, 8));
    const bool T = logico(celda(r, 63));
    double U;
    // Goods coming in normally take the item's quantity. With column 21 on and both lot and serial
    // present, several items count 1 each, and a single item takes the quantity of the whole line.
    if (signo == 1) {
        if (T) U = Q;
        else if (!serieT.isEmpty() && lote.isEmpty()) U = Q;
        else if (!PS || (lote.isEmpty() && serieT.isEmpty())) U = Q;
        else if (N > 1) U = 1;
        else U = R;
    } else {
        // An item's quantity can stand for the row only if the line is already in its base unit:
        // an equivalence of 1 in column 9, or the same unit in columns 5 and 43. Otherwise the row
        // takes the line's quantity.
        const bool enBase = util().ValorMoneda(celda(r, 9)) == 1 ||
                            celda(r, 5).trimmed().compare(celda(r, 43).trimmed(), Qt::CaseInsensitive) == 0;
        if ((Q > 0 || !lote.isEmpty() || !serieT.isEmpty()) && enBase) {
            U = Q;
            // Column 76 is overwritten in the grid so that the base-unit quantity worked out below
            // follows this item and not the whole line. The caller finds the last item's value
            // there afterwards.
            grid.setTextMatrix(r, 76, base::CStr(Q));
        } else {
            U = R;
        }
    }
    // From here on the quantity carries the direction of the pass: 5 going out is stored as -5.
    const double cantidad = U * signo;
    f.agrega(QStringLiteral("Cantidad"), dinero(cantidad));
    // 18, 19 units
    grid.setTextMatrix(r, 10, fijo(celda(r, 10).trimmed(), 4));
    if (celda(r, 78).isEmpty()) grid.setTextMatrix(r, 78, QStringLiteral("0"));
    const bool conLote = !lote.isEmpty() || !serieT.isEmpty();
    auto unidad = [&](double cud, int col) {
        f.agrega(QStringLiteral("CantidadUD"), dinero(cud));
        f.agrega(QStringLiteral("IdUnidadBase"), texto(fijo(celda(r, col).trimmed(), 4)));
    };
    // The flag in column 78 wins, then the ConfirmaUDEquiv setting, then a unit in column 43, and
    // last the line's own unit. If the flag is on but column 43 is blank, neither column is added
    // to the row.
    if (logico(celda(r, 78))) {
        if (!blanco(celda(r, 43))) unidad(util().ValorMoneda(celda(r, 76)) * signo, 43);
    } else if (confirmaUDEquiv) {
        unidad(util().ValorMoneda(celda(r, 11)) * signo, 10);
    } else if (!blanco(celda(r, 43))) {
        double cud;
        // A row for one lot or serial must carry its own share, while columns 76 and 8 can hold
        // the figure for the line.
        if (conLote) cud = cantidad;
        else if (signo == -1) cud = util().ValorMoneda(celda(r, 76)) * signo;
        else
            cud = (cantidad != 0 && util().ValorMoneda(celda(r, 76)) == 0) ? cantidad
                                                                           : util().ValorMoneda(celda(r, 76)) * signo;
        unidad(cud, 43);
    } else {
        unidad(conLote ? cantidad : util().ValorMoneda(celda(r, 8)) * signo, 5);
    }

    // 20 account
    const QString codigo25 = fijo(celda(r, 0).trimmed(), 25);
    QString cta = A.Cuenta.trimmed();
    // This word asks for the account stored with the article. An article without one yields NULL,
    // and then the column is left out of the INSERT.
    if (igual(cta, "PorDefault")) {
        cta = util()
                  .ValorCampo(db().DatosTabla(QStringLiteral("V_MA_ARTICULOS"), codigo25, QStringLiteral("CUENTAPROVEEDOR"),
                                              QStringLiteral("IDARTICULO"), 8, QString(), true, false))
                  .trimmed();
        if (cta.isEmpty()) cta = QStringLiteral("NULL");
    }
    cuenta = cta;
    if (!igual(cta, "NULL")) f.agrega(QStringLiteral("CuentaProveedor"), texto(cta));
    // 21 motive
    QString mot = motivoDelGrid ? fijo(celda(r, 88).trimmed(), 4) : motivo;
    f.agrega(QStringLiteral("IdMotivoStock"), texto(fijo(mot.trimmed(), 4)));
    // Kept for the accounting entry, which needs a single motive even when the lines differ.
    if (motivoDelGrid) motivoLinea = mot.trimmed();
    // 22 - 26 valuation
    f.agrega(QStringLiteral("PrecioVenta"), dinero(util().ValorMoneda(celda(r, 16))));
    f.agrega(QStringLiteral("Importe_S_Iva"), dinero(util().ValorMoneda(celda(r, 19))));
    double costo = util().ValorMoneda(celda(r, 40));
    // A cost of zero on the line is taken as not given, and the article's stored cost is used.
    if (costo == 0)
        costo = util().ValorMoneda(
            util().ValorCampo(db().DatosTabla(QStringLiteral("V_MA_ARTICULOS"), codigo25, QStringLiteral("Costo"),
                                              QStringLiteral("idarticulo"), 8, QString(), false, false)));
    f.agrega(QStringLiteral("Costo"), dinero(costo));
    f.agrega(QStringLiteral("Impuestos"), dinero(util().ValorMoneda(celda(r, 42)) + util().ValorMoneda(celda(r, 95))));
    f.agrega(QStringLiteral("DtoItem"), dinero(util().ValorMoneda(celda(r, 13))));
    // 27 - 29 origin; an absent origin type or number is SQL NULL
    if (tcOrigenDelGrid) {
        // Column 36 holds the origin type in its first four characters and the number in the next
        // thirteen: "OC  000100000012X" splits into OC and 000100000012X.
        const QString t = celda(r, 36).left(4).trimmed();
        tcOrigenLinea = t;
        f.agrega(QStringLiteral("Tc_Origen"), t.isEmpty() ? QStringLiteral("NULL") : texto(t));
    } else {
        f.agrega(QStringLiteral("Tc_Origen"), tcOrigen ? texto(tcOrigen->trimmed()) : QStringLiteral("NULL"));
    }
    if (cpteOrigenDelGrid) {
        const QString c = celda(r, 36).mid(4, 13).trimmed();
        f.agrega(QStringLiteral("IdComprobante_Origen"), c.isEmpty() ? QStringLiteral("NULL") : texto(c));
    } else {
        f.agrega(QStringLiteral("IdComprobante_Origen"), cpteOrigen ? texto(*cpteOrigen) : QStringLiteral("NULL"));
    }
    f.agrega(QStringLiteral("Id_Origen"), dinero(util().ValorMoneda(celda(r, 37))));
    // 30, 31 VAT
    double ivari = util().ValorMoneda(celda(r, 35));
    const double exento = base::RoundHalfEven(util().ValorMoneda(celda(r, 18)), 0);
    // A rate of 0 is replaced by the general one in PIVA unless column 18 rounds to -1; only then
    // is the zero kept.
    if (ivari == 0 && exento != -1) ivari = cls.PIVA;
    f.agrega(QStringLiteral("IVARI"), dinero(ivari));
    f.agrega(QStringLiteral("IVARNI"), dinero(util().ValorMoneda(celda(r, 47))));
    // 32 - 46 parties and the rest
    if (!igual(A.IdTecnico, "NULL")) f.agrega(QStringLiteral("IdTecnico"), texto(fijo(A.IdTecnico.trimmed(), 4)));
    if (celda(r, 9).isEmpty()) grid.setTextMatrix(r, 9, QStringLiteral("1"));
    f.agrega(QStringLiteral("EQUIV_UDBASE"), dinero(celda(r, 9)));
    f.agrega(QStringLiteral("IDINSERT"), dinero(celda(r, 82)));
    f.agrega(QStringLiteral("IDCOMPULSA"), dinero(celda(r, 83)));
    f.agrega(QStringLiteral("Oferta"), dinero(celda(r, 87)));
    f.agrega(QStringLiteral("IdVendedor"), texto(A.IdVendedor));
    f.agrega(QStringLiteral("Importe_Ud"), dinero(celda(r, 15)));
    f.agrega(QStringLiteral("Ud_Pr"), texto(fijo(celda(r, 14).trimmed(), 4)));
    f.agrega(QStringLiteral("UNEGOCIO"), texto(fijo(data::configuracion().gUNegocio.trimmed(), 4)));
    f.agrega(QStringLiteral("ARTMONEDA"), texto(fijo(A.ArtMoneda.trimmed(), 4)));
    f.agrega(QStringLiteral("ARTCOTIZACION"), dinero(A.ArtCotizacion));
    f.agrega(QStringLiteral("EnComodato"), dinero(celda(r, 90)));
    // One such line marks the whole voucher: the flag is not reset by later lines, and
    // tipoMovimiento reads it once all rows are done.
    if (!comodato && base::Val(celda(r, 90)) == 1) comodato = true;
    // Packages are whole; kilograms and cubic metres keep their four decimals.
    f.agrega(QStringLiteral("CANT_BL"), dinero(enteroPar(util().ValorDoble(celda(r, 65))) * signo));
    f.agrega(QStringLiteral("CANT_KG"), dinero(util().ValorDoble(celda(r, 66)) * signo));
    f.agrega(QStringLiteral("CANT_M3"), dinero(util().ValorDoble(celda(r, 64)) * signo));

    const QString sql = f.insert(QStringLiteral("V_MV_STOCK"));
    if (A.MuestraCartel) {
        bool cancelado = false;
        ui::gCartel().CartelMostrar(cancelado, QStringLiteral("Grabando Stock..."),
                                    celda(r, 0).trimmed() + QStringLiteral("  ") + celda(r, 1),
                                    QString::number(r) + QStringLiteral(" de ") + QString::number(grid.Rows() - 1));
    }
    if (A.GeneraSentenciaSQL) {
        // No entry is made per row here; corre adds one for the whole voucher after the discharge.
        ejecuta(sql);
        return;
    }
    // Executing mode: the row and the entry of its grid row, in the posting's transaction. A grid
    // row is valued once, whatever its items and passes, as the whole-voucher entry values it.
    ejecuta(sql);
    if (asentadas.contains(r)) return;
    asentadas.insert(r);
    QString mot2 = motivoDelGrid ? motivoLinea : motivo, tc = TC, suc = SucNroLetra.left(4), nro = SucNroLetra.mid(4, 8),
            letra = SucNroLetra.mid(12, 1);
    bool debito = true;
    qint32 sec = 1;
    QString mensaje;
    // The row number limits the entry to this grid line. It runs after the row's INSERT and in the
    // same transaction, so a failure here takes the stock row back as well.
    const QString asiento = cls.GeneraAsientoStock(grid, mot2, tc, suc, nro, letra, fecha, debito, 0, r, sec, &mensaje);
    if (!mensaje.isEmpty()) falla(mensaje);
    if (!asiento.trimmed().isEmpty()) ejecuta(asiento);
}

// ------------------------------------------------------------------------------------------------
// Component discharge

void PosteoStock::descargaInsumos(bool corridaDestino) {
    // For these types, and under the two settings that follow, no number is claimed and secuencia
    // is left alone, which is why corre tests nroDescarga before it moves the numbering.
    if (enLista(TC, {"SPL", "AJP", "AJN", "OP"})) return;
    if (siCfg("DescargaInsumosProduccion")) return;
    if (cargaInsumosProduccion && esRol(RolPrograma::OrdenesProduccion)) return;

    // A transfer takes the components out of the origin and into the destination, under one
    // discharge voucher; any other voucher moves them with the sign of its last pass.
    qint16 signoRun = signo;
    if (A.EsTransferencia) signoRun = corridaDestino ? 1 : -1;
    // The discharge voucher numbers its rows from 1; a transfer's second run goes on after the first.
    if (!corridaDestino) secuencia = 0;

    const int filas = grid.Rows();
    for (int r = 1; r < filas; ++r) {
        // The discharge needs a real quantity; a line posted for its packages alone moves no
        // components.
        if (util().ValorMoneda(celda(r, 8)) == 0 || celda(r, 0).isEmpty()) continue;
        const QString articulo = celda(r, 0).trimmed();
        double Q = util().ValorMoneda(celda(r, 8));
        const bool P = celda(r, 70).isEmpty() ? false : logico(celda(r, 70));
        // When column 70 is on, the component quantities are percentages, and the base they apply
        // to is column 76 if it is above zero.
        if (P && util().ValorMoneda(celda(r, 76)) > 0) Q = util().ValorMoneda(celda(r, 76));
        const QString proc = util().ValorCampo(db().DatosTabla(QStringLiteral("V_MA_ARTICULOS"), fijo(articulo, 25),
                                                               QStringLiteral("PROCEDENCIA"), QStringLiteral("IDARTICULO"),
                                                               8, QString(), false));
        if (igual(proc, "PRODUCCION")) continue;
        QList<Stock::ItemStock> insumos;
        // A false answer skips the line before a number is claimed, so a voucher without
        // components uses up no discharge number.
        if (!Stock::IdArticuloTieneInsumos(articulo, insumos, false)) continue;

        // warehouse of the run
        QString dep;
        if (A.EsTransferencia && corridaDestino) dep = destino ? *destino : QString();
        else {
            QString c6 = celda(r, 6).trimmed();
            if (c6.isEmpty()) c6 = depDelGrid ? depositoDefault.trimmed() : deposito;
            dep = fijo(c6, 4);
        }

        if (nroDescarga.isEmpty()) {
            // The discharge's number and lots are taken inside the transaction that stores its rows,
            // under lock: collected before it, two postings at once would take the same number and
            // the same lot balance. Collected statements need the caller's transaction open.
            if (!db().EnTransaccion()) falla(kDescargaSinTransaccion);
            QString mensaje;
            nroDescarga = Stock::ReclamaNumeroComprobante(QStringLiteral("PE"), QStringLiteral("0001"), QStringLiteral("X"),
                                                          mensaje);
            if (nroDescarga.isEmpty())
                falla(mensaje.isEmpty() ? QStringLiteral("No se pudo numerar la descarga de insumos.") : mensaje);
        }
        // With column 70 on, the article itself also gets a row in the discharge, without a lot,
        // ahead of its components.
        if (P) movimientoInsumo(r, true, articulo, QString(), QString(), Q, nullptr, dep, signoRun);

        for (const Stock::ItemStock& e : insumos) {
            QString codigo = ModGlobal::LimpiaTexto(e.Codigo);
            // Also passes over the blank entry that closes the list from IdArticuloTieneInsumos.
            if (codigo.isEmpty()) continue;
            const QString catalogo = codigo;
            // A component such as "*LABOUR" is free text: it is stored under the code "*" with
            // LABOUR as its description and is not looked up among the articles. catalogo keeps
            // the full text.
            if (codigo.size() > 1 && codigo.startsWith(QLatin1Char('*'))) {
                descripcionLibre = codigo.mid(1);
                codigo = QStringLiteral("*");
            }
            // Two units of the article with 3 of the component each need 6. As a percentage, a
            // base of 200 with 30 needs 200 * 30 / 100 = 60.
            double q = Q * e.Cantidad;
            if (P) q /= 100;
            if (codigo != QLatin1String("*")) {
                std::shared_ptr<ado::Recordset> rs;
                bool pcb = false;
                QString d, ub, lt;
                double c0 = 0, i0 = 0;
                int aviso = 0;
                if (!ModGlobal::ExisteArticulo(codigo, rs, true, pcb, d, QString(), ub, QString(), c0, i0, lt, QString(),
                                               aviso)) {
                    // reported at the end: a component that cannot be discharged stops the posting
                    if (!insumosSinArticulo.contains(catalogo)) insumosSinArticulo << catalogo;
                    // The loop goes on to the next component so that the final message can list
                    // all the unknown ones.
                    continue;
                }
            }
            // A transfer puts into the destination the very lots it took out of the origin; the
            // lots are sought where the goods leave.
            const QString clave = QString::number(r) + QLatin1Char('|') + catalogo;
            QList<Stock::ItemStock> lotes;
            bool conLotes;
            if (A.EsTransferencia && corridaDestino) {
                // A component that left without lots is not in the table, so it also enters the
                // destination without one.
                conLotes = lotesTransferencia.contains(clave);
                lotes = lotesTransferencia.value(clave);
            } else {
                QString mensaje;
                // When the lines name their warehouses the marker word is passed on, and the
                // search then answers no without looking; the component moves as one row without a
                // lot. A message means the claim was refused, not that there was no stock.
                conLotes = Stock::ReclamaLotes(codigo, depDelGrid ? QStringLiteral("ELDELGRID") : dep, lotes, q, mensaje);
                if (!mensaje.isEmpty()) falla(mensaje);
                if (conLotes && A.EsTransferencia) lotesTransferencia.insert(clave, lotes);
            }
            if (conLotes) {
                // One row per lot. If 10 are needed and the lots hold 3 and 5, the rows are for 3,
                // 5 and 2, the last with a blank lot, so the total moved is still the quantity
                // needed.
                for (const Stock::ItemStock& l : lotes)
                    movimientoInsumo(r, false, codigo, catalogo, ModGlobal::LimpiaTexto(e.Unidad), l.Cantidad, &l, dep,
                                     signoRun);
            } else {
                movimientoInsumo(r, false, codigo, catalogo, ModGlobal::LimpiaTexto(e.Unidad), q, nullptr, dep, signoRun);
            }
        }
    }
}

// Adds one row to the discharge voucher, for the line's own article when propio is set and for a
// component otherwise. nroDescarga must have been claimed already. A null lote leaves the lot
// column out of the row.
void PosteoStock::movimientoInsumo(int r, bool propio, const QString& codigo, const QString& codigoCatalogo,
                                   const QString& unidad, double q, const Stock::ItemStock* lote, const QString& deposito_,
                                   qint16 s) {
    secuencia += 1;
    FilaSQL f;
    f.agrega(QStringLiteral("TC"), texto(fijo(QStringLiteral("PE"), 4)));
    f.agrega(QStringLiteral("IdComprobante"), texto(nroDescarga));
    if (!compras) f.agrega(QStringLiteral("IdComplemento"), QString::number(qint64(base::Val(IdComplemento))));
    f.agrega(QStringLiteral("Secuencia"), QString::number(qint64(secuencia)));
    f.agrega(QStringLiteral("Fecha"), texto(fecha));
    f.agrega(QStringLiteral("IdDeposito"), deposito_.isEmpty() ? QStringLiteral("NULL") : texto(deposito_));
    const QString catalogo25 = fijo(codigoCatalogo.trimmed(), 25);
    if (propio) {
        f.agrega(QStringLiteral("IdArticulo"), texto(fijo(celda(r, 0).trimmed(), 25)));
        f.agrega(QStringLiteral("Descripcion"), texto(celda(r, 1).trimmed().remove(QLatin1Char('\''))));
    } else {
        f.agrega(QStringLiteral("IdArticulo"), texto(fijo(codigo.trimmed(), 25)));
        // Free text has no article record, so its description was set aside by the caller just
        // before this call.
        const QString desc =
            codigo == QLatin1String("*")
                ? descripcionLibre
                : util()
                      .ValorCampo(db().DatosTabla(QStringLiteral("V_MA_ARTICULOS"), catalogo25,
                                                  QStringLiteral("DESCRIPCION"), QStringLiteral("IDARTICULO"), 8))
                      .trimmed();
        f.agrega(QStringLiteral("Descripcion"), texto(QString(desc).remove(QLatin1Char('\''))));
    }
    if (lote) f.agrega(QStringLiteral("NroLote"), texto(fijo(util().TextoFijo(lote->Codigo), 25)));
    // units: one sign for the whole row
    double cantidad = q * s;
    if (propio) {
        f.agrega(QStringLiteral("IdUnidad"), texto(fijo(celda(r, 5).trimmed(), 4)));
        if (logico(celda(r, 78))) {
            // The size and the sign are taken apart: the grid's figure may already be negative,
            // and multiplying it by the sign as it stands could turn the movement round.
            f.agrega(QStringLiteral("CantidadUD"), dinero(std::abs(util().ValorMoneda(celda(r, 76))) * s));
            f.agrega(QStringLiteral("IdUnidadBase"), texto(fijo(celda(r, 43).trimmed(), 4)));
        } else if (confirmaUDEquiv) {
            f.agrega(QStringLiteral("CantidadUD"), dinero(std::abs(util().ValorMoneda(celda(r, 11))) * s));
            f.agrega(QStringLiteral("IdUnidadBase"), texto(fijo(celda(r, 10).trimmed(), 4)));
        } else {
            f.agrega(QStringLiteral("CantidadUd"), dinero(std::abs(util().ValorMoneda(celda(r, 8))) * s));
            f.agrega(QStringLiteral("IdUnidadBase"), texto(fijo(celda(r, 43).trimmed(), 4)));
        }
        coeficiente = 1;
    } else {
        f.agrega(QStringLiteral("IdUnidad"),
                 unidad.trimmed().isEmpty() ? QStringLiteral("NULL") : texto(fijo(unidad.trimmed(), 4)));
        double ud = cantidad;
        // An equivalence that is not looked up (the component kept in the line's unit) is 1.
        coeficiente = 1;
        // The base quantity is expressed in the line's unit, so an equivalence is sought only when
        // the component's unit differs from it, ignoring case and outer blanks.
        if (unidad.trimmed().compare(celda(r, 5).trimmed(), Qt::CaseInsensitive) != 0) {
            QString oper, base = unidad.trimmed();
            double coef = 0;
            bool sinUnidad = false;
            // no equivalence found: the quantity stays as it is, so its factor is 1 too
            if (Stock::IdArticuloTieneEquivalencias(fijo(codigo.trimmed(), 25), celda(r, 5).trimmed(), oper, base, coef,
                                                    sinUnidad)) {
                coeficiente = coef;
                // With a factor of 10, "*" turns -20 into -2 and "/" turns -2 into -20. The test
                // for zero avoids a division by zero and leaves the quantity as it is.
                if (oper == QLatin1String("*") && coef != 0) ud = ud / coef;
                else if (oper == QLatin1String("/")) ud = ud * coef;
            }
        }
        f.agrega(QStringLiteral("CantidadUd"), dinero(ud));
        f.agrega(QStringLiteral("IdUnidadBase"), texto(fijo(celda(r, 5).trimmed(), 4)));
    }
    f.agrega(QStringLiteral("equiv_udbase"), dinero(coeficiente));
    f.agrega(QStringLiteral("Cantidad"), dinero(cantidad));
    QString& caja = data::sesion().gCaja;
    if (!blanco(caja)) {
        caja.remove(QLatin1Char('\''));
        f.agrega(QStringLiteral("IdCaja"), texto(fijo(caja.trimmed(), 4)));
    }
    // account
    QString cta = A.Cuenta.trimmed();
    if (igual(cta, "PorDefault")) {
        // The account is looked up under the article this row moves: the line's own or the
        // component's.
        const QString clave = propio ? fijo(celda(r, 0).trimmed(), 25) : catalogo25;
        cta = util()
                  .ValorCampo(db().DatosTabla(QStringLiteral("V_MA_ARTICULOS"), clave, QStringLiteral("CUENTAPROVEEDOR"),
                                              QStringLiteral("IDARTICULO"), 8))
                  .trimmed();
        if (cta.isEmpty()) cta = QStringLiteral("NULL");
    }
    cuenta = cta;
    if (!igual(cta, "NULL")) f.agrega(QStringLiteral("CuentaProveedor"), texto(cta));
    QString mot = motivoDelGrid ? fijo(celda(r, 88).trimmed(), 4) : motivo;
    f.agrega(QStringLiteral("IdMotivoStock"), texto(fijo(mot.remove(QLatin1Char('\'')).trimmed(), 4)));
    // Components carry a cost but no sale price or amount.
    f.agrega(QStringLiteral("PrecioVenta"), dinero(0.0));
    f.agrega(QStringLiteral("Importe_S_iva"), dinero(0.0));
    f.agrega(QStringLiteral("Costo"), dinero(propio ? util().ValorMoneda(celda(r, 40))
                                                    : util().ValorMoneda(util().ValorCampo(db().DatosTabla(
                                                          QStringLiteral("V_MA_ARTICULOS"), catalogo25,
                                                          QStringLiteral("Costo"), QStringLiteral("IDARTICULO"), 8)))));
    if (tcOrigenDelGrid) tcOrigenLinea = celda(r, 36).left(4).trimmed();
    // The discharge points back to the voucher being posted, and ControladoPor names the article
    // whose line called for it; together they tell why a component moved.
    f.agrega(QStringLiteral("Tc_Origen"), texto(fijo(TC.trimmed(), 4)));
    f.agrega(QStringLiteral("IdComprobante_Origen"), texto(SucNroLetra));
    f.agrega(QStringLiteral("ControladoPor"), texto(celda(r, 0).trimmed()));
    const QString un = data::configuracion().gUNegocio;
    f.agrega(QStringLiteral("Unegocio"), igual(un, "Null") ? QStringLiteral("NULL") : texto(un));
    f.agrega(QStringLiteral("ARTMONEDA"), texto(fijo(A.ArtMoneda.trimmed(), 4)));
    f.agrega(QStringLiteral("ARTCOTIZACION"), dinero(A.ArtCotizacion));
    ejecuta(f.insert(QStringLiteral("V_MV_STOCK")));
}

// ------------------------------------------------------------------------------------------------

bool ClsCmnCptes::ActualizaStock(GrillaCpte& MSFlexGrid2, const QString& TC, const QString& SucNroLetra,
                                 const QString& IdComplemento, QString& fecha, ArgumentosStock& a) {
    a.HayError = false;
    // The guard is held until the function returns. It is declared before p, so p and any
    // transaction it still holds are gone before another posting can start.
    base::Reentrada guarda(m_posteando);
    if (!guarda) {
        // A posting started from a window event while another one yields: refused, not interleaved.
        base::MsgBox(QStringLiteral("Ya se está grabando el stock de un comprobante. Espere a que termine."),
                     base::vb::Critical, QStringLiteral("Atencion!"));
        a.HayError = true;
        return false;
    }
    // Rows carry the business unit, so a session without one is refused before anything is
    // written.
    if (data::configuracion().gUNegocio.trimmed().isEmpty()) {
        base::MsgBox(QStringLiteral("ERROR EN ASIGNACION DE UNIDAD DE NEGOCIO") + QStringLiteral("\r\n") +
                         QStringLiteral("Verifique si el usuario tiene asignado una unidad de negocio"),
                     base::vb::Critical, QStringLiteral("Atencion!"));
        a.HayError = true;
        return false;
    }
    m_asientoLeido = false;
    // Kept before the posting appends anything, because the caller may already have statements of
    // its own in the batch.
    const QString sqlAntes = a.SqlTemp;
    // Declared outside the try, so that its transaction is still there while the errors are
    // handled and is undone on leaving the function.
    PosteoStock p(*this, MSFlexGrid2, TC, SucNroLetra, IdComplemento, fecha, a);
    try {
        p.corre();
    } catch (const PosteoFallido&) {
        // falla has already shown the message and closed the progress sign, so nothing more is
        // reported.
        a.HayError = true;
    } catch (const base::VbError& e) {
        // An error thrown elsewhere, such as a package count beyond 32 bits, did not pass through
        // falla; the sign must be closed here and the operator told.
        if (a.MuestraCartel) ui::gCartel().CartelCerrar();
        db().TratamientoErrores(e, {}, QStringLiteral("ActualizaStock"));
        a.HayError = true;
    }
    if (a.HayError) {
        // Nothing of a failed posting reaches the caller's batch; the transaction (ours) is undone
        // when p goes away, and a caller's own transaction must be rolled back by the caller.
        a.SqlTemp = sqlAntes;
    }
    return !a.HayError;
}

} // namespace vouchers
