// Units and unit equivalences of an article. A row of S_TA_EQUIV reads "one IDUNIDAD equals
// Coeficiente units IDUNIDAD_EQUIV"; found from the base unit towards the unit sought it gives the
// operator "/" (multiply by the coefficient), found the other way "*" (divide by it).
#include "vouchers/Lecturas.h"
#include "vouchers/stock/Stock.h"

#include "base/Runtime.h"
#include "data/Configuracion.h"

namespace vouchers::Stock {

using namespace lectura;

namespace {

bool iguales(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The coefficient of the row (base, equiv) of the article; nullopt when there is none or it is 0.
std::optional<double> coeficiente(const QString& articulo, const QString& base, const QString& equiv) {
    auto rs = abre(QStringLiteral("SELECT * FROM  S_TA_EQUIV  with(nolock)  WHERE IdArticulo = ? AND IDUNIDAD = ? AND "
                                  "IDUNIDAD_EQUIV = ?"),
                   {articulo, fijo(base.trimmed(), 4), fijo(equiv.trimmed(), 4)});
    std::optional<double> c;
    if (HayFila(rs)) {
        const double v = numero(rs, QStringLiteral("Coeficiente"));
        if (v != 0) c = v; // a zero coefficient converts nothing: it would divide by zero
    }
    cierra(rs);
    return c;
}

} // namespace

QString UnidadArticulo(const QString& IdArticulo) {
    auto rs = abre(QStringLiteral("SELECT IDUNIDAD FROM V_MA_ARTICULOS WHERE IDARTICULO = ?"), {fijo(IdArticulo, 25)});
    const QString u = HayFila(rs) ? texto(rs, QStringLiteral("IdUnidad")).trimmed() : QString();
    cierra(rs);
    return u;
}

bool IdArticuloTieneEquivalencias(const QString& IdArticulo, const QString& UdEquiv, QString& Operador, QString& UdBase,
                                  double& Coeficiente, bool& SinUnidad) {
    Coeficiente = 0;
    SinUnidad = false;
    const QString base = UdBase.isEmpty() ? UnidadArticulo(IdArticulo) : UdBase;
    if (base.trimmed().isEmpty()) {
        SinUnidad = true;
        return false;
    }
    UdBase = base;
    const QString articulo = fijo(IdArticulo.trimmed(), 25);
    if (auto c = coeficiente(articulo, base, UdEquiv)) {
        Coeficiente = *c;
        Operador = QStringLiteral("/");
        return true;
    }
    if (auto c = coeficiente(articulo, UdEquiv, base)) {
        Coeficiente = *c;
        Operador = QStringLiteral("*");
        return true;
    }
    const QString kg = data::configuracion().gUnidadKG.trimmed();
    if (kg.isEmpty() || !iguales(UdEquiv.trimmed(), kg)) return false;
    auto rs = abre(QStringLiteral("SELECT IDUNIDAD FROM V_MA_ARTICULOS  with(nolock)  WHERE IdArticulo = ?"), {articulo});
    if (!HayFila(rs)) {
        cierra(rs);
        return false;
    }
    const QString propia = texto(rs, QStringLiteral("IdUnidad"));
    cierra(rs);
    if (iguales(propia.trimmed(), UdBase.trimmed())) return false;
    const auto c1 = coeficiente(articulo, base, propia); // 1 base = c1 own units
    if (!c1) return false;
    const auto c2 = coeficiente(articulo, UdEquiv, propia); // 1 kg = c2 own units
    if (!c2) return false;
    // 1 base = c1 own units = c1 / c2 kg.
    Coeficiente = *c1 / *c2;
    Operador = QStringLiteral("/");
    return true;
}

double ConvertirCantidad(const QString& IdArticulo, QString& UdBase, double Cantidad, const QString& UdEquiv) {
    if (Cantidad == 0) return 0;
    if (iguales(UdBase, UdEquiv)) return Cantidad;
    QString operador;
    double c = 0;
    bool sinUnidad = false;
    if (!IdArticuloTieneEquivalencias(IdArticulo, UdEquiv, operador, UdBase, c, sinUnidad)) return 0;
    const double v = operador == QLatin1String("*") ? Cantidad / c : c * Cantidad;
    return base::RoundHalfEven(v, 4);
}

double ConvertirCantidadInversa(const QString& IdArticulo, QString& UdBase, double Cantidad, const QString& UdEquiv) {
    if (Cantidad == 0) return 0;
    if (iguales(UdBase, UdEquiv)) return Cantidad;
    QString operador;
    double c = 0;
    bool sinUnidad = false;
    if (!IdArticuloTieneEquivalencias(IdArticulo, UdEquiv, operador, UdBase, c, sinUnidad)) return Cantidad;
    return operador == QLatin1String("*") ? c * Cantidad : Cantidad / c;
}

} // namespace vouchers::Stock
