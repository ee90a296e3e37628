// Numbers of stock vouchers, automatic lots, origin checks, lots that cover a quantity and the
// components of an article.
//
// The plain look-ups give proposals. The claims run inside the caller's transaction and read the
// stored stock rows under lock (on SQL Server an update range lock held to the commit; the
// embedded engine's transaction holds the write lock from its start): a second workstation
// claiming at the same moment waits until the first has stored its rows and then sees them.
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/ModNumeracion.h"
#include "vouchers/Lecturas.h"
#include "vouchers/stock/Stock.h"

#include "data/Configuracion.h"

#include <cmath>

namespace vouchers {

using namespace lectura;

namespace {

constexpr qint64 kMayorNumero = 99999999; // eight digits fit the 13-character voucher key
const QString kBloqueo = QStringLiteral(" WITH (UPDLOCK, HOLDLOCK) ");
const QString kSinBloqueo = QStringLiteral("  with(nolock) ");

// The zero padding makes the text order of voucher keys agree with their numeric order, which the
// MAX on IDCOMPROBANTE in numeroStock relies on: 42 becomes "00000042" and sorts below "00000100".
QString ocho(qint64 n) { return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')); }

// The leading digits of a trimmed text as a whole number (0 when none).
qint64 digitos(const QString& t) {
    // At most 18 digits are converted, because any 18-digit number fits a qint64; a longer run
    // keeps its first 18. " 0057X" gives 57, and a text with no leading digit fails the conversion
    // and gives 0.
    const QString s = t.trimmed();
    qsizetype n = 0;
    while (n < s.size() && s[n].isDigit()) ++n;
    bool ok = false;
    const qint64 v = s.left(qMin<qsizetype>(n, 18)).toLongLong(&ok);
    return ok ? v : 0;
}

// Tenths of thousandths: lot quantities are compared in fixed point so that 0.1 + 0.2 covers 0.3.
qint64 fijo4(double v) { return std::llround(v * 10000.0); }
double de4(qint64 v) { return double(v) / 10000.0; }

// The three fields serve two uses: Codigo carries a lot number in lotesQueCubren and an article
// code in IdArticuloTieneInsumos.
Stock::ItemStock item(const QString& codigo, const QString& unidad, double cantidad) {
    return {util().AlineaIzquierda(codigo, 25), util().AlineaIzquierda(unidad, 4), cantidad};
}

// Takes the number the numbering proposes and, if a stock row already uses it, goes to one past
// the highest number stored for that type, branch and letter. With 000100000012X taken and
// 000100000057X the highest, it returns 000100000058X. An empty result means failure, and Mensaje
// then holds the reason.
QString numeroStock(const QString& TC, const QString& Sucursal, const QString& Letra, bool bloqueo, QString& Mensaje) {
    Mensaje.clear();
    QString tc = TC, suc = Sucursal, numero, letra = Letra;
    bool modifica = false;
    Obtener_Nro_Comprobante(tc, suc, numero, letra, modifica, true, data::configuracion().gUNegocio, false);
    const auto agotada = [&] {
        Mensaje = QStringLiteral("Se agotó la numeración de los comprobantes de stock %1 de la sucursal %2, letra %3: el "
                                 "próximo número no cabe en ocho dígitos")
                      .arg(TC.trimmed(), Sucursal, Letra);
        return QString();
    };
    // A longer number would push the letter out of position 13, where the MAX query below looks
    // for it.
    if (numero.trimmed().size() > 8 || digitos(numero) > kMayorNumero) return agotada();
    const QString pista = bloqueo ? kBloqueo : kSinBloqueo;
    // With bloqueo on SQL Server the range lock also covers a key that has no row yet, so the
    // answer that the number is free stays true until the transaction ends.
    auto usado = abre(QStringLiteral("SELECT TC,IDCOMPROBANTE From V_MV_STOCK") + pista +
                          QStringLiteral("WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
                      inhouse::FormasCodigo(TC) + QVariantList{Sucursal + numero + Letra});
    if (!usado) {
        Mensaje = QStringLiteral("No se pudo leer la numeración de los comprobantes de stock");
        return {};
    }
    const bool tomado = HayFila(usado);
    cierra(usado);
    if (!tomado) return Sucursal + numero + Letra;
    // The values follow the order of the placeholders: the two forms of the type, the branch at
    // positions 1 to 4 of the key, then the letter at position 13.
    QVariantList valores = inhouse::FormasCodigo(TC) + QVariantList{Sucursal, Letra};
    const QString rango = RangoDeSucursal(Sucursal, QString(), valores);
    auto ultimo = abre(QStringLiteral("SELECT MAX(IDCOMPROBANTE) AS ULTIMO From V_MV_STOCK") + pista +
                           QStringLiteral("WHERE TC IN (?, ?) AND SUBSTRING(IDCOMPROBANTE, 1, 4)= ? AND "
                                          "SUBSTRING(IDCOMPROBANTE, 13, 1)= ?") +
                           rango,
                       valores);
    if (!ultimo) {
        Mensaje = QStringLiteral("No se pudo leer la numeración de los comprobantes de stock");
        return {};
    }
    qint64 siguiente = 1;
    // MAX gives a NULL when no row matches, so a branch without vouchers of this type and letter
    // starts at 1. Otherwise characters 5 to 12 of the key are the number.
    if (HayFila(ultimo) && !valor(ultimo, QStringLiteral("Ultimo")).isNull())
        siguiente = digitos(texto(ultimo, QStringLiteral("Ultimo")).mid(4, 8)) + 1;
    cierra(ultimo);
    if (siguiente > kMayorNumero) return agotada();
    return Sucursal + ocho(siguiente) + Letra;
}

// Automatic lots are the ones whose stored number begins with a blank. MAX compares them as text,
// so it finds the highest number as long as they are right-aligned to one width. The result is the
// bare number, 124 after 123; the posting aligns it when it fills a row.
QString loteAutomatico(bool bloqueo, QString& Mensaje) {
    Mensaje.clear();
    auto rs = abre(QStringLiteral("SELECT MAX(NroLote) AS Maximo From v_mv_stock") + (bloqueo ? kBloqueo : QString(" ")) +
                   QStringLiteral("WHERE (SUBSTRING(NroLote, 1, 1) = ' ') "));
    if (!rs) {
        Mensaje = QStringLiteral("No se pudo leer el último lote automático");
        return {};
    }
    qint64 mayor = 0;
    if (HayFila(rs) && !valor(rs, QStringLiteral("Maximo")).isNull()) mayor = digitos(texto(rs, QStringLiteral("Maximo")));
    cierra(rs);
    // Eighteen nines is the most digitos can read, so the next call could not count on from a
    // longer lot number.
    if (mayor >= 999999999999999999LL) {
        Mensaje = QStringLiteral("Se agotó la numeración de los lotes automáticos");
        return {};
    }
    return QString::number(mayor + 1);
}

} // namespace

QString Stock::AsignarNumeroComprobante(const QString& TC, const QString& Sucursal, const QString& Letra, QString* Mensaje) {
    QString m;
    const QString r = numeroStock(TC, Sucursal, Letra, false, m);
    if (Mensaje) *Mensaje = m;
    return r;
}

QString Stock::ReclamaNumeroComprobante(const QString& TC, const QString& Sucursal, const QString& Letra, QString& Mensaje) {
    // Outside a transaction the locks would not last until the voucher's rows are stored, and
    // another workstation could take the same number in between.
    if (!db().EnTransaccion()) {
        Mensaje = QStringLiteral("El número del comprobante de stock se toma dentro de la transacción que lo graba");
        return {};
    }
    return numeroStock(TC, Sucursal, Letra, true, Mensaje);
}

// A failed read shows here as an empty lot, since the reason is dropped.
QString ClsCmnCptes::ObtieneLoteAutomatico() const {
    QString m;
    return loteAutomatico(false, m);
}

QString ClsCmnCptes::ReclamaLoteAutomatico(QString& Mensaje) const {
    if (!db().EnTransaccion()) {
        Mensaje = QStringLiteral("El lote automático se toma dentro de la transacción que graba el stock");
        return {};
    }
    return loteAutomatico(true, Mensaje);
}

// For a production order PosteoStock turns a yes here into a single pass over the grid instead of
// two.
bool ClsCmnCptes::TieneSPNL(const QString& Tcp, const QString& IdCptep) const {
    auto rs = abre(QStringLiteral("Select * from v_mv_stock where tc = 'spnl' and tc_origen = ? and "
                                  "idcomprobante_origen = ?"),
                   {Tcp, IdCptep});
    const bool hay = HayFila(rs);
    cierra(rs);
    return hay;
}

namespace {

// The lots with stock that cover a quantity; `bloqueo` reads their balances under lock, so that a
// second posting waits for this one's rows instead of taking the same stock.
bool lotesQueCubren(const QString& IdArticulo, const QString& IdDeposito, QList<Stock::ItemStock>& Lotes, double Cantidad,
                    bool bloqueo) {
    // This word means that each grid line names its own warehouse, so there is no one warehouse to
    // search. Lotes is left as it came in.
    if (IdDeposito.compare(QLatin1String("ELDELGRID"), Qt::CaseInsensitive) == 0) return false;
    auto rs = abre(QStringLiteral("SELECT * FROM STK_SERIES_Y_LOTES") + (bloqueo ? kBloqueo : QStringLiteral(" ")) +
                       QStringLiteral("WHERE IdArticulo = ? AND CANTIDAD > 0  AND IDDEPOSITO = ? and not nrolote is null "
                                      "ORDER BY NROLOTE"),
                   {fijo(IdArticulo, 25), fijo(IdDeposito.trimmed(), 4)});
    Lotes.clear();
    const qint64 pedido = fijo4(Cantidad);
    qint64 tomado = 0;
    // Read before the loop, which moves the cursor past the rows it uses.
    const bool hay = HayFila(rs);
    // Lots are used up in the order of their number. With A holding 3 and B holding 5, a request
    // for 6 gives A 3 and B 3; a request for 10 gives A 3, B 5 and an entry of 2 with a blank lot.
    while (HayFila(rs) && tomado < pedido) {
        const QString lote = texto(rs, QStringLiteral("NroLote"));
        const qint64 enLote = fijo4(numero(rs, QStringLiteral("Cantidad")));
        const qint64 toma = qMin(enLote, pedido - tomado);
        Lotes << item(lote, QString(), de4(toma));
        tomado += toma;
        rs->MoveNext();
    }
    cierra(rs);
    if (tomado < pedido) Lotes << item(QString(), QString(), de4(pedido - tomado)); // what no lot covers
    if (Lotes.isEmpty()) Lotes << item(QString(), QString(), 0);
    return hay;
}

} // namespace

bool Stock::ArticuloTieneLotes(const QString& IdArticulo, const QString& IdDeposito, QList<ItemStock>& Lotes,
                               double Cantidad) {
    return lotesQueCubren(IdArticulo, IdDeposito, Lotes, Cantidad, false);
}

// False means either that no lot has stock or that the claim was refused; a filled Mensaje marks
// the refusal.
bool Stock::ReclamaLotes(const QString& IdArticulo, const QString& IdDeposito, QList<ItemStock>& Lotes, double Cantidad,
                         QString& Mensaje) {
    Mensaje.clear();
    if (!db().EnTransaccion()) {
        Lotes.clear();
        Mensaje = QStringLiteral("Los lotes de la descarga se toman dentro de la transacción que graba el stock");
        return false;
    }
    return lotesQueCubren(IdArticulo, IdDeposito, Lotes, Cantidad, true);
}

bool Stock::IdArticuloTieneInsumos(const QString& IdArticulo, QList<ItemStock>& Insumos, bool SoloVerificar) {
    auto rs = abre(QStringLiteral("SELECT * FROM V_MA_INSUMOS  with(nolock)  WHERE IDARTICULO = ?"),
                   {fijo(IdArticulo.trimmed(), 25)});
    Insumos.clear();
    const bool hay = HayFila(rs);
    if (hay && !SoloVerificar) {
        while (HayFila(rs)) {
            Insumos << item(texto(rs, QStringLiteral("IdArticuloInsumo")), texto(rs, QStringLiteral("IdUnidadInsumo")),
                            numero(rs, QStringLiteral("Cantidad")));
            rs->MoveNext();
        }
    }
    cierra(rs);
    // The list ends with a blank entry even when the article has no components, so a reader must
    // skip an empty code, as descargaInsumos does.
    Insumos << item(QString(), QString(), 0);
    return hay;
}

} // namespace vouchers
