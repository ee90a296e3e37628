#pragma once
// The issuer data printed on vouchers, receipts and statements for one business unit: from the
// unit's row and its per-unit configuration keys when the unit has a CUIT of its own, else from the
// company-wide keys. And the code of the final work-order state.
#include <QString>

namespace ModGlobal {

// Fills the outputs for the unit (a code such as "1" or "   1"). Outputs that are not empty on entry
// and are not overwritten keep their value. Keeps the VAT condition text in the business settings
// and sets gCondicionIva to it; when that text is not a number (a missing company-wide key gives
// " ") it raises the conversion error 13 after every output has been set, as its callers expect.
void DatosEmisorUNeg(const QString& UNegocio, QString& Nombre, QString& Cuit, QString& InicioActividades,
                     QString& IngresosBrutos, QString& CondicionIva, QString& PuntoVenta, QString& Domicilio);

// The state code of type "F" in v_ta_status, or "" when no state is final.
QString EstadoFinalizado();

} // namespace ModGlobal
