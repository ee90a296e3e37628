#pragma once
// The cells of one article line of a loaded voucher: what the voucher loader writes into the
// article grid's last row once the line's pending and delivered quantities are known.
#include "vouchers/ClsCmnCptes.h"

namespace vouchers {

// Fills the grid row fila.fila (the grid's last row) from the stored article row, the header row
// and the article's master row: code, description, units and equivalences, quantities, amounts
// and prices, the article's attributes, costs, totals, lots and serials, the supplier's code, the
// rest to apply, timber measures (with the merge into an equal earlier line), bulk units and VAT
// exemptions. Each step runs under fila.carga->Paso. After a timber merge fila.fusionadaEn names
// the row that took the line; the line's own row is gone and nothing more of it is written.
void LlenaCeldasArticulo(ClsCmnCptes& cls, GrillaCpte& MSFlexGrid2, FilaArticuloCargada& fila, OpcionesCarga& o);

// Timber yard: adds the grid's last line into the first earlier line of the same article, unit,
// thickness, width and amount per unit of price (columns 0, 5, 3, 4 and 15, trimmed, ignoring
// case; the code "*" never merges) and removes the last row. Quantities, equivalent quantities,
// totals and totals with taxes are summed; the length, unit amount, cost and taxes per unit are
// averaged by the quantities. Only rows from Desde on are searched: the rows of the voucher being
// loaded, so a line never takes the quantity of another voucher's line (whose origin and rest to
// apply are that voucher's). Answers the row that took the line, or 0 when none did (no equal
// line, or quantities that add up to 0, which leaves both lines as they are).
qint32 FusionaLineaMaderera(GrillaCpte& MSFlexGrid2, qint32 Desde = 1);

} // namespace vouchers
