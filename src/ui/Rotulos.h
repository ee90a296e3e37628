#pragma once
// How a raw name of the company database (a table, a view or a column: "VT_CLIENTES",
// "RAZON_SOCIAL", "IdTarea") reads on screen where nothing else gives it a caption: the title of a
// look-up list over a table and the headers taken from a statement's column names.
//
//   ui::RotuloLegible("Vt_Clientes")        -> "Clientes"
//   ui::RotuloLegible("NUMERO_DOCUMENTO")   -> "Número de documento"
//   ui::RotuloLegible("FhProximoMantenimiento") -> "Fecha de próximo mantenimiento"
//   ui::RotuloLegible("Consulta de Comprobantes") -> unchanged
//
// The names this database shows are in a table; any other raw name loses its prefix ("VT_", "V_",
// "MA_", "TA_", ...), its words are split at underscores and at letter-case changes, the usual
// words get their accents, and the caption is in sentence case. A text that already reads as a
// caption (words separated by blanks, or accented letters) is returned exactly as given.
//
// Display only: the names stay the keys of columns in code, sorting, filtering and exports.
#include <QString>

namespace ui {

QString RotuloLegible(const QString& nombre);

} // namespace ui
