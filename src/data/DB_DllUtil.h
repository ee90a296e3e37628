#pragma once
// Small conversions the data-access class shares between its parts (internal to src/data).
#include <QString>
#include <QVariant>

namespace data::util {

// An amount read from a text, fixed point with four decimals (units of 1/10000). Regional input
// ("1.234,56") and plain input with a decimal point ("1234.56") are both read; text that is no
// number gives 0.
qint64 valorMoneda(const QString& texto);
// The amount as text with the given decimal mark, no thousands marks, no trailing zeros.
QString monedaATexto(qint64 diezmilesimos, QChar marcaDecimal);
// Number of blank-separated words.
int cuentaPalabras(const QString& texto);
// A value of a field as text: Null and Empty are "", other values in the regional forms.
QString valorCampo(const QVariant& v);
// A code brought to a column width: digits only right-aligned, anything else left-aligned.
QString codigoFijo(const QString& codigo, int ancho);
// A number as SQL text (decimal point, no thousands marks).
QString numeroSQL(double v);
// The number a look-up compares with: regional text ("12,5", "1.234,5") when it has a decimal
// comma, else the leading number ("0012" -> 12).
double numeroBuscado(const QString& texto);
// Case-insensitive containment.
inline bool contiene(const QString& texto, const QString& buscado) { return texto.contains(buscado, Qt::CaseInsensitive); }

} // namespace data::util
