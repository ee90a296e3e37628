#pragma once
// The alerts in force of an account (MV_ALERTA), shown to the operator in one information box at
// the moment an entry window settles on the account.
#include <QString>

namespace accounts {

// The alerts in force of the account, each after a line break ("\r\n" + message; a Null message
// adds only the break). Empty when there is none.
QString TextoAlertasCliente(const QString& Cuenta);
// Shows "El cliente tiene alertas : " and the alerts, one per line, under the title "Aviso" when the
// account has any in force; nothing otherwise. Returns once the operator has closed the box.
void MostrarAlertasCliente(const QString& Cuenta);

} // namespace accounts
