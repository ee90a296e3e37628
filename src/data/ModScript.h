#pragma once
// A change that touches several tables, collected as a list of statements and sent to the company
// database as one batch in one transaction.
#include <QString>
#include <QStringList>

namespace data {
class DB_Dll;
}

namespace ModGlobal {

// Sends the non-blank statements as one batch:
//   "BEGIN TRANSACTION " CR CR, then CR + statement for each, then CR
// (the transaction itself is opened by the layer, and the statements after that line go as one
// text) and commits it when the server reported no error. A transaction that cannot start runs
// none of the statements and is reported as the failure. Otherwise (a failed statement, or a
// commit the server refused) it rolls the batch back, writes the AUX_ERR row after the rollback, and, when
// Mostrar is set and there is an error text, shows it titled "Aviso al Operador!".
//  - Fallo: false at the start, true when the batch was rolled back.
//  - ErrorNativo: the native number of the first server error, 0 after a commit; left untouched
//    when there was nothing to send.
//  - SilencioDuplicado / SilencioReferencia: with a first error 2627 / 547, no message is shown or
//    logged and TextoError receives the bare description.
//  - TextoLote: the batch text above (what the AUX_ERR row keeps); TextoError: one "<native> : <description>" CR LF line per
//    reported error (all but the last when there are several).
// Answers true when the change is stored (also when there was nothing to send).
bool GActualizarDatoScript(const QStringList& Sentencias, bool& Fallo, long& ErrorNativo, bool SilencioDuplicado = false,
                           bool SilencioReferencia = false, QString* TextoLote = nullptr, QString* TextoError = nullptr,
                           bool Mostrar = true);

// The batch text for the statements ("" when every statement is blank).
QString ArmaLote(const QStringList& Sentencias);

// Runs one statement on the connection of Base and answers whether the server took it (no entry in
// the error collection, which is left as the server filled it). Raises nothing.
bool EjecutaSentencia(data::DB_Dll& Base, const QString& Sentencia, long* Afectadas = nullptr);
// The same with bound values for the "?" marks of one statement.
bool EjecutaSentencia(data::DB_Dll& Base, const QString& Sentencia, const QVariantList& Valores, long* Afectadas = nullptr);

} // namespace ModGlobal
