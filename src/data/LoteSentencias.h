#pragma once
// A batch of statements handed to the statement runner as its statements rather than as one text.
#include <QStringList>

namespace data {

class DB_Dll;

// Runs the statements (none blank) under the statement runner's protocol (EjecutaConsultaSQL: the
// administrator's markers, reconnection outside a transaction, the error collection left as the
// server filled it), as the text of each on a line of its own would run. The embedded engine takes
// them one by one with their own values, so a long batch is neither joined here nor split again
// below; other engines receive that text.
bool EjecutaLote(DB_Dll& Base, const QStringList& Sentencias, long& RecordsAffected);

} // namespace data
