#pragma once
// Numbers as fixed-width digits with an implied decimal point (the amounts and quotes of the
// electronic-invoice QR data), and the tax agency's codes of voucher and document types.
#include <QString>
#include <QVariant>

namespace ui {

// The number's integer part zero-padded to `Enteros` digits (never cut), followed at once by
// `Decimales` decimal digits (cut, not rounded; filled with zeros). Numero is the regional text of
// a stored value ("1234,5"); a text written with a point ("1234.56") is read with the point as its
// decimal mark, so it gives the same digits. A negative number gets "-" before its digits.
QString FormatearNumeroFijo(const QString& Numero, int Enteros, int Decimales);
// The same for a number (exact up to ten decimals).
QString FormatearNumeroFijo(double Numero, int Enteros, int Decimales);

// The agency's code of a voucher type: FC/ND/NC with letters A, B, C, M and E (1, 2, 3; 6, 7, 8;
// 11, 12, 13; 51, 52, 53; 19, 20, 21); the electronic credit invoice and its notes (the flag set,
// or the types FCE, NCE, NDE) with letters A, B and C (201, 202, 203; 206, 207, 208; 211, 212,
// 213); 0 for any other voucher. The flag is never changed.
qint16 CodigoComprobanteAfip(const QString& TC, const QString& Letra, bool& Flag);
// The agency's code of a document type: CUIT 80, CUIL 86, CDI 87, LE 89, LC 90, pasaporte 94,
// DNI 96, consumidor final / sin identificar 99 (names, also written with dots such as "C.U.I.T.",
// or the agency's own numbers); 0 otherwise.
qint16 CodigoDocumentoAfip(const QString& TipoDocumento);

} // namespace ui
