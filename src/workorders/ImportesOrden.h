#pragma once
// An order's stored amounts follow its task lines: every operation that inserts, changes or
// deletes lines of a work order recomputes them here, inside its own transaction, so that the
// order never holds amounts of lines it no longer has (nor misses those of a line just added).
#include <QString>

namespace ordenes {

// Recomputes the work order's service amount (the sum of its lines' amount without VAT), amount
// without VAT, VAT, net and total from its stored lines, and gives the order the last line's
// description (or `descripcion` when given) as its comment when it has none. Runs on the shared
// connection inside the caller's transaction; a refused statement raises base::VbError, so the
// caller's scope undoes the whole operation.
//
// An order without lines keeps its amounts (the suite may have set them) unless `sinLineasEsCero`:
// after lines were removed, an order left without lines has no service amount.
// Answers whether the order had lines.
bool RecalculaImportesOT(const QString& orden, const QString& descripcion = QString(), bool sinLineasEsCero = false);

} // namespace ordenes
