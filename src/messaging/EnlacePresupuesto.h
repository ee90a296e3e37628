#pragma once
// Budget links of the document portal in the message of the sending window: the link itself
// (GenerarLinkPresupuesto, with the account code mixed with random digits) and ObtenerLink, which
// keeps the link inside the "Mensaje" box up to date.
//
// ObtenerLink is reached through a replaceable function: the refresh of the link (CambiarLink set)
// is built in; the full budget-mail preparation (CambiarLink clear: print, upload, relation row)
// belongs to the document upload and is installed with setObtenerLink by the part that builds it.
#include <QString>
#include <functional>

namespace mensajeria {

class Envio;

// "LINK PARA VISUALIZAR Y FIRMAR NUESTRA PROPUESTA, AQUI"
QString LeyendaLinkPresupuesto();

// The mixed identifier: each character followed or preceded by two random digits 1-9, its place in
// the group of three following a fixed cycle that the portal shares.
QString MezclarIdentificador(const QString& Texto);
// The identifier taken back out of a mixed one (the portal's side; for tests and checks).
QString DesmezclarIdentificador(const QString& Mezclado);

// The budget-file link for the account Id and the contact IdC. The portal's base address is the
// setting "URL_PORTAL_DOCUMENTOS" (there is no built-in one: empty when it is not set).
QString GenerarLinkPresupuesto(const QString& Id, const QString& IdC);

// The anchor the message carries: "<a href='" link "'> '" caption "' </a>.".
QString AnclaLink(const QString& link, const QString& leyenda);

// Refresh of the link (CambiarLink set): removes the anchor an earlier call left and, for a budget
// ("PR") with "GeneralinkPrespuesto" "SI", appends a new one for the contact of "Para".
void RefrescaLinkPresupuesto(Envio& envio);

using ObtenerLinkFn = std::function<void(Envio& envio, QString& Suc, QString& Nro, QString& Letra, bool CambiarLink,
                                         QString& Archivo, QString& ArchivoAdjunto)>;
void setObtenerLink(ObtenerLinkFn f); // empty restores the built-in one
void ObtenerLink(Envio& envio, QString& Suc, QString& Nro, QString& Letra, bool CambiarLink, QString& Archivo,
                 QString& ArchivoAdjunto);

} // namespace mensajeria
