/*
 * Turns amounts, numbers and codes into the texts and units the data-access class works with,
 * handing part of the reading to one utility object that is created on first use and then kept.
 */
#include "data/DB_DllUtil.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QRegularExpression>
#include <cmath>

namespace data::util {

// The utility object's private instance of the class does the reading.
namespace {
inhouse::UtilidadesComunes& util() {
    static inhouse::UtilidadesComunes u;
    return u;
}
} // namespace

qint64 valorMoneda(const QString& texto) { return std::llround(util().ValorMoneda(texto) * 10000.0); }

QString monedaATexto(qint64 d, QChar marca) {
    const bool neg = d < 0;
    // Adding 1 before the sign change keeps the lowest qint64 from overflowing.
    const quint64 a = neg ? quint64(-(d + 1)) + 1 : quint64(d);
    QString s = QString::number(a / 10000);
    // Padding to four digits keeps the decimal places: 10500 splits into "1" and "0500", trimmed
    // to "05", so the text reads 1.05.
    QString frac = QStringLiteral("%1").arg(a % 10000, 4, 10, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    if (!frac.isEmpty()) s += marca + frac;
    return neg ? QLatin1Char('-') + s : s;
}

int cuentaPalabras(const QString& texto) { return util().CuentaPalabras(texto); }

QString valorCampo(const QVariant& v) { return util().ValorCampo(v); }

QString codigoFijo(const QString& codigo, int ancho) { return util().CodigoFijo(codigo, ancho); }

QString numeroSQL(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    // The point stops the zero trimming, so a whole number of 1e15 or more keeps its own zeros.
    QString s = QString::number(v, 'f', 10);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

double numeroBuscado(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.contains(QLatin1Char(',')) && base::IsNumeric(t)) return base::CDbl(t);
    return base::Val(t);
}

} // namespace data::util
