// Stock balances: by unit from STK_SALDOS_UNIDADES (or STK_STOCK_UDKG when the installation keeps
// unit and kilogram balances), by lot, serial and position from STK_SERIES_Y_LOTES. Nothing is
// written.
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/Lecturas.h"
#include "vouchers/stock/Stock.h"

#include "data/Configuracion.h"
#include "data/ModConfiguracion.h"

namespace vouchers {

using namespace lectura;

namespace {

// Marks an argument the caller leaves open. It differs from empty text, which the balance path
// takes as a real value.
const QString kIgnorar = QStringLiteral("Ignorar");
bool ignorar(const QString& v) { return v.compare(kIgnorar, Qt::CaseInsensitive) == 0; }

} // namespace

// Leaves the balance in Saldo. A blank article or a refused query does not touch it, so callers
// set it beforehand; a query without rows sets it to 0.
void Stock::ControlStock(const QString& IdDeposito, const QString& IdArticulo, const QString& Unidad, double& Saldo) {
    if (IdArticulo.trimmed().isEmpty()) return;
    const QString articulo = fijo(IdArticulo, 25), unidad = fijo(Unidad, 4), deposito = fijo(IdDeposito, 4);
    QString sql;
    QVariantList params;
    // In this mode Unidad plays no part and the deposit is bound even when blank, so there is no
    // sum over deposits.
    if (data::configuracion().gUsaStockUdKg) {
        sql = QStringLiteral("SELECT CantidadUd AS STOCK FROM STK_STOCK_UDKG with(nolock) WHERE IDARTICULO = ? AND "
                             "IDDEPOSITO = ?");
        params = {articulo, deposito};
    } else if (!IdDeposito.trimmed().isEmpty()) {
        sql = QStringLiteral("SELECT STOCK AS STOCK FROM STK_SALDOS_UNIDADES with(nolock) WHERE IDARTICULO = ? AND "
                             "EQUIVALENCIA = ? AND IDDEPOSITO = ?");
        params = {articulo, unidad, deposito};
    } else {
        // Without a deposit the balances of all of them are added: 10 in one and 5 in another give
        // 15.
        sql = QStringLiteral("SELECT SUM(STOCK) AS STOCK  FROM STK_SALDOS_UNIDADES with(nolock) WHERE IDARTICULO = ? "
                             "AND EQUIVALENCIA = ? ");
        params = {articulo, unidad};
    }
    auto rs = abre(sql, params);
    if (!rs) return; // refused (shown by the data layer): the balance stays as it was
    Saldo = HayFila(rs) ? numero(rs, QStringLiteral("Stock")) : 0;
    cierra(rs);
}

void ClsCmnCptes::ObtieneStockxEquiv(const QString& IdDeposito, const QString& IdArticulo, QString& UdBase,
                                     const QString& udEquivBuscada, double& StockUdBase, double& StockEquiv) const {
    // Starts at 0 because ControlStock may return without setting it; both results then derive
    // from 0.
    double saldo = 0;
    Stock::ControlStock(IdDeposito, IdArticulo, UdBase, saldo);
    StockUdBase = saldo;
    // With no target unit there is nothing to convert to, and the equivalent is 0.
    StockEquiv = udEquivBuscada.isEmpty() ? 0 : Stock::ConvertirCantidad(IdArticulo, UdBase, saldo, udEquivBuscada);
}

double ClsCmnCptes::ObtieneStockLOTE(const QString& IdArticulo, const QString& IdDeposito, const QString& NroLote) const {
    QString sql = QStringLiteral(" SELECT SUM(CANTIDAD) AS SaldoStock FROM STK_SERIES_Y_LOTES  WHERE IDARTICULO = ? AND "
                                 "IdDeposito = ? ");
    QVariantList params{fijo(IdArticulo.trimmed(), 25), fijo(IdDeposito, 4)};
    // An empty lot asks for the stock that has no lot, stored either as empty text or as null. In
    // ObtieneStock an empty lot means no condition at all.
    if (NroLote.isEmpty()) sql += QStringLiteral(" AND (NroLote = '' OR NROLOTE IS NULL)");
    else {
        sql += QStringLiteral(" AND NroLote = ? ");
        params << fijo(NroLote.trimmed(), 25);
    }
    return escalar(sql, params, QStringLiteral("SaldoStock"));
}

// Takes one of two paths. With lot and serial both "Ignorar" it reads the unit balance through
// ControlStock, where IdPosicion has no effect; otherwise it adds up the lot and serial rows,
// where the unit has none.
double ClsCmnCptes::ObtieneStock(const QString& IdArticulo, QString& IdDeposito, const QString& NroLote,
                                 const QString& NroSerie, const QString& IdPosicion, QString* IdUnidad) const {
    QString unidadPropia = kIgnorar;
    // Refers to the caller's unit when there is one, so the unit found below reaches the caller;
    // otherwise to a local that starts as "Ignorar" and so asks for the article's own.
    QString& unidad = IdUnidad ? *IdUnidad : unidadPropia;
    if (ignorar(NroLote) && ignorar(NroSerie)) {
        // The default deposit is written into the caller's variable, which then tells which
        // deposit the balance belongs to.
        if (ignorar(IdDeposito)) IdDeposito = fijo(ModGlobal::Cfg(QStringLiteral("DepositoDefault")).trimmed(), 4);
        if (ignorar(unidad)) {
            const QString u = db().DatosTabla(QStringLiteral("v_ma_articulos"), IdArticulo, QStringLiteral("IdUnidad"),
                                              QStringLiteral("IdArticulo"), 8, QString(), true, false)
                                  .toString();
            unidad = fijo(u.trimmed(), 4);
        }
        double saldo = 0;
        Stock::ControlStock(IdDeposito, IdArticulo, unidad, saldo);
        return saldo;
    }

    const QString articulo = fijo(IdArticulo.trimmed(), 25);
    auto marcas = abre(QStringLiteral("SELECT USASERIE, USALOTE FROM V_MA_ARTICULOS WHERE IDARTICULO = ? "), {articulo});
    if (!HayFila(marcas)) {
        cierra(marcas);
        return 0; // an unknown article has no lot or serial stock
    }
    const bool usaSerie = numero(marcas, QStringLiteral("USASERIE")) != 0;
    const bool usaLote = numero(marcas, QStringLiteral("USALOTE")) != 0;
    cierra(marcas);

    QString sql = QStringLiteral(" SELECT SUM(CANTIDAD) AS SaldoStock FROM STK_SERIES_Y_LOTES  WHERE IDARTICULO = ?");
    QVariantList params{articulo};
    auto condicion = [&](const QString& v, const QString& columna, int ancho, bool recorta) {
        // Blank and "Ignorar" both add no condition here. An "Ignorar" deposit therefore covers
        // all deposits, while the balance path above replaces it with the default one.
        if (v.trimmed().isEmpty() || ignorar(v)) return;
        sql += QStringLiteral(" AND ") + columna + QStringLiteral(" = ? ");
        // The value is appended together with its placeholder, which keeps the parameters in the
        // order of the text.
        params << fijo(recorta ? v.trimmed() : v, ancho);
    };
    condicion(IdDeposito, QStringLiteral("IdDeposito"), 4, false);
    condicion(NroLote, QStringLiteral("NroLote"), 25, true);
    condicion(NroSerie, QStringLiteral("NroSerie"), 25, true);
    condicion(IdPosicion, QStringLiteral("IdPosicion"), 15, true);
    // An article kept only by serial counts just the rows whose lot is null, so passing a lot for
    // it matches no row. The next line does the same for articles kept only by lot.
    if (usaSerie && !usaLote) sql += QStringLiteral(" AND NroLote is NULL ");
    if (usaLote && !usaSerie) sql += QStringLiteral(" AND NroSerie is NULL ");
    return escalar(sql, params, QStringLiteral("SaldoStock"));
}

} // namespace vouchers
