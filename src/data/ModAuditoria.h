#pragma once
// Traces in the company database: the audit row of a voucher action in V_MV_CPTEACCIONES and the
// row of a rolled-back transaction batch in AUX_ERR. A trace that cannot be written never stops the
// work that asked for it: both show nothing and answer whether the row was written.
#include <QString>

namespace ModGlobal {

// The batch-process name written with every audit row (empty unless a batch process sets it).
QString& gProcesoLote();

// The program's executable name as the traces write it.
QString NombrePrograma();

// Appends the audit row. The action: "ER" when Error, else "A" for an addition, else "M" for a
// modification, else "B" (deletion). The complement "" is 0. The time is the server's.
bool GrabaAccionCpte(const QString& TC, const QString& IdComprobante, const QString& IdComplemento, bool Alta,
                     bool Modificacion, const QString& Detalle, const QString& Cuenta, bool Error);

// Appends the row of a failed batch: the statement text (passwords masked), the native error and
// the message (brought to 250 characters), with the workstation's time, machine and user.
bool GrabaErrorAux(const QString& Sentencia, long ErrorNativo, const QString& Mensaje);

} // namespace ModGlobal
