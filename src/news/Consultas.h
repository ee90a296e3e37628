#pragma once
// The F5 look-ups of the news page and editor: each shows its list (or the date picker) and
// answers the chosen value, "" when the operator cancelled.
#include <QString>

namespace news {

// Customers and suppliers of MA_CUENTAS: the chosen CODIGO.
QString ConsultaCuentas();
// Tasks enabled for news: the chosen IDTAREA, trimmed.
QString ConsultaTareas();
// Maintained units (of the account when one is given): the chosen CODIGO, trimmed.
QString ConsultaMantenimientos(const QString& cuenta);
// The date picker, proposing the date of the text: "dd/mm/yyyy".
QString ConsultaFecha(const QString& actual);

} // namespace news
