#pragma once
// The total of a voucher in Spanish words, as the printed vouchers and receipts carry it:
// 234,50 pesos read "doscientos treinta y cuatro Pesos con 50/100".
#include <QString>
#include <QVariant>

namespace impresion {

// The words of the integer value of a number text written in the workstation's number format
// ("cero" for less than 1 or for a text that is no number; "menos " in front of a negative one).
// The text is read digit by digit, so no amount is rounded on the way. Up to eighteen digits are
// spelled, in the long scale ("un billón" is a million millions, "mil billones" a thousand of
// them); a longer amount is refused with run-time error 6 and a message saying so, never spelled
// short. The words carry no accents but "millón" and "billón"; the thousands and the million are
// said as Spanish says them: "mil", "un millón", "cinco millones mil".
QString NumeroEnLetras(const QString& numero);

// The amount text in words followed by the currency word and the cents as a fraction of 100.
// Blanks in the amount are ignored; the cents are cut to two digits, never rounded. An amount with
// decimals that are zero ends with the currency word; one written without decimals ends in
// " con 00/100". With `largo` > 0 the words (without that last fraction) are left-aligned in
// `largo` characters, cut when longer.
QString ImporteEnLetras(const QString& importe, int largo = 0, const QString& moneda = QString());

} // namespace impresion
