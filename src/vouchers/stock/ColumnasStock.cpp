// The quantities of an article line in the installation's bulk, cubic-metre and kilogram units.
#include "vouchers/stock/Stock.h"

#include "base/Runtime.h"
#include "data/Configuracion.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "vouchers/grids/GrillaCpte.h"

namespace vouchers::Stock {

// Works on the grid's current row, so the caller must select the line first. It writes columns 64,
// 65 and 66.
void ActualizaColumnasStock(GrillaCpte& g) {
    const qint32 f = g.Row();
    const auto& cfg = data::configuracion();
    auto igual = [](const QString& a, const QString& b) {
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    };
    const QString articulo = g.TextMatrix(f, 0);
    const QString unidad = g.TextMatrix(f, 5).trimmed();
    const QString equiv = g.TextMatrix(f, 10);
    const double cantidad = inhouse::gUtil().ValorMoneda(g.TextMatrix(f, 8));
    auto convertida = [&](const QString& destino) {
        // A copy, because ConvertirCantidad gets the unit as a variable of its own and unidad is
        // needed again for the next column.
        QString base = unidad;
        return base::CStr(ConvertirCantidad(articulo, base, cantidad, destino));
    };
    // A "-1" in column 96 keeps the bulk quantity already in the line.
    if (g.TextMatrix(f, 96) != QLatin1String("-1"))
        g.setTextMatrix(f, 65, igual(equiv, cfg.gUnidadBL) ? g.TextMatrix(f, 11) : convertida(cfg.gUnidadBL));
    auto porUnidad = [&](int col, const QString& ud) {
        // No conversion when the line's equivalence is already the wanted unit: column 8 serves if
        // the line is also in that unit, otherwise column 11.
        if (igual(equiv, ud)) g.setTextMatrix(f, col, igual(unidad, equiv) ? g.TextMatrix(f, 8) : g.TextMatrix(f, 11));
        else g.setTextMatrix(f, col, convertida(ud));
    };
    porUnidad(64, cfg.gUnidadM3);
    porUnidad(66, cfg.gUnidadKG);
}

} // namespace vouchers::Stock
