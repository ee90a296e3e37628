#pragma once
// The generic F5 look-up of an entry field: the field's Tag names the table or view; the column map
// gives its description, key and further columns; the look-up list (inhouse::ConsultaCodigos) is
// shown and the chosen key and further value come back through the arguments.
//
//   QString tabla = campo->property("Tag").toString(), desc, clave, extra;
//   ui::ConsultarTabla(tabla, desc, clave, extra, true, QString());
//   if (!clave.isEmpty()) { campo->setText(clave); ... validate as on Enter ... }
//
// Table and column names come from the map or the caller's code: a name that is not a plain
// identifier is refused (VbError 5) before any statement is built. Errors of the list or the
// database rise to the caller.
#include <QString>

namespace ui {

// The column map alone (with the "ta_codigospostales" override): fills the three column names for
// the table, rewriting the table name where the map says so. A table the map does not know leaves
// the arguments as they are.
void MapaColumnasConsulta(QString& Tabla, QString& Descripcion, QString& Clave, QString& Extra);

// Shows the look-up (when `Mostrar`, or always when the look-up definitions file "consultas.qzt"
// exists) and answers through the arguments: Clave the chosen key ("" when cancelled), Extra the
// further column's value of the chosen row. ExtraDevuelto, when given, tells whether Extra holds a
// value that came back from the list (and not the column's name the map left there).
void ConsultarTabla(QString& Tabla, QString& Descripcion, QString& Clave, QString& Extra, bool Mostrar,
                    const QString& Condicion, bool* ExtraDevuelto = nullptr);

} // namespace ui
