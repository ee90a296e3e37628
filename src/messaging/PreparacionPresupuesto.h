#pragma once
// The full budget-mail preparation of the sending window (ObtenerLink with CambiarLink clear):
// prints the budget to its mail files, uploads the PDF to the account's budget folder on the
// document server, records the file against the account (MA_CUENTAS_ARCHIVOS_RELACIONADOS, one row
// per account and budget) and replaces the message with the portal's link.
//
// A failed upload writes no relation row and leaves the message as it was; the operator is told.
#include <QString>

namespace mensajeria {

class Envio;

void PreparaCorreoPresupuesto(Envio& envio, QString& Suc, QString& Nro, QString& Letra, QString& Archivo,
                              QString& ArchivoAdjunto);

// Installs the preparation behind ObtenerLink and the WhatsApp frame into the sending window.
void InstalaEnvioDocumentos();

} // namespace mensajeria
