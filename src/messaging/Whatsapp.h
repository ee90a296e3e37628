#pragma once
// WhatsApp messages of the sending window: the program does not talk to WhatsApp itself; it opens
// the WhatsApp Web send page with the recipient's number and the text in the address, and the
// operator's browser shows the message ready to send.
//
// The number: blanks, dashes and slashes are removed; a number typed with "+" keeps its own
// country code; "54" followed by an area code without the 9 gets the 9 ("54 11 ..." is
// "54911..."); any other number gets "549" in front. Number and text travel percent-encoded as
// UTF-8, so "&", "#", "%" and "+" reach WhatsApp as typed.
#include <QString>

namespace mensajeria {

// "+5491145678901" for "11 4567-8901".
QString NormalizaNumeroWhatsapp(const QString& numero);
// The text percent-encoded as UTF-8; line breaks (CR LF, CR or LF) become "%0A".
QString CodificaTextoWhatsapp(const QString& texto);
// "https://web.whatsapp.com/send?phone=...&text=..."
QString DireccionWhatsapp(const QString& numero, const QString& texto);

// The send of the WhatsApp frame: checks the number and the text (with the messages of the window
// unless silent), refuses a text that still carries the error line of a failed upload in place of
// a link, and opens the address with the desktop. Answers whether the desktop opened it; the
// caller logs the message only then. `direccion` receives the address.
bool AbreWhatsapp(const QString& numero, const QString& texto, bool pSilencioso, QString* direccion = nullptr);

// The number a contact look-up answers: the mobile number, else the telephone.
QString NumeroDeContacto(const QString& celular, const QString& telefono);

} // namespace mensajeria
