#pragma once
// Record and account existence checks of the general module.
#include "platform/ado/Ado.h"

#include <QString>
#include <QVariant>
#include <memory>

class QObject;

namespace ModGlobal {

// True when Tabla has a row whose Campo equals ValorBuscado. Tipodato: 8 text (the field compared
// trimmed on both sides with the value as passed), 7 date, 3/4/5 numbers (the value's leading
// number), any other the value as text. Condicion, when not empty, replaces the comparison (it
// comes from code, never from what an operator typed). Values reach the statement only as quoted
// literals (apostrophes doubled), parsed numbers or dates; table and column names must be plain
// names. With Lrcs the rows stay open in it (forward-only and read-only with SoloLectura, else its
// own cursor and lock types). Errors: message box "Aviso al Operador" with Abort, Retry, Ignore.
bool BuscaRegistro(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                   std::shared_ptr<ado::Recordset>* Lrcs = nullptr, const QVariant& Tipodato = QVariant(),
                   const QString& Condicion = QString(), bool SoloLectura = false);

// True when MA_CUENTAS has the account by Codigo or by CodigoOpcional (the other one is tried when
// the first fails). On success Codigo becomes the account's Codigo, except when it was found by
// code after a failed search by optional code; PorCodigoOpcional becomes true when it was found
// only by its optional code. Rs receives the recordset of the last statement, left open.
bool ExisteCuenta(QString& Codigo, std::shared_ptr<ado::Recordset>& Rs, bool SoloLectura, bool& PorCodigoOpcional);

// Does nothing (the restore of a window's saved values calls it first).
void ProcesoFormularioVacio(QObject* Formulario = nullptr, const QString& Texto = QString());

// True for a plain table, view or column name (letters, digits, "_", "$", "#", ".", brackets).
bool EsNombreSQL(const QString& nombre);

} // namespace ModGlobal
