#pragma once
// The mail of a voucher: VerificaeMail fills the sending window from defaults (forced mode) or from
// the automatic e-mail event whose trigger codes name the voucher type (as a whole code), prints
// the voucher's report into mail files, and sends at once or shows the window.
//
// The report files go into a new run folder under "E-MAILS/ENVIOS/<date>/<time>" in the private
// temporary folder (owner-only); the folder goes once the mail is sent or the window closed.
#include <QString>
#include <QStringList>

namespace mensajeria {

class Envio;

struct ArchivosCorreo {
    QString carpeta; // the run folder
    QString adjuntos; // attachment paths joined by ";"
    QString cuerpo; // the body file of the last report run
    // No voucher of that type and number: nothing was printed or attached.
    bool noEncontrado = false;
};

// The attachment step: the print data of the voucher and one or more report runs, each printing a
// body file (HTML) and an attachment file in the format of "eMail_formatoadjunto" (PDF made from
// the report file when that is PDF or blank). Cuenta blank becomes IdComprobante. Failures go to
// the operator (routine "VerificaeMail"); Abandonado is set when the operator chose to leave.
ArchivosCorreo PreparaArchivosCorreo(QString& Cuenta, const QString& TC, const QString& IdComprobante, bool PorPantalla,
                                     bool* Abandonado = nullptr);

// The run folder (created owner-only, a new one per call).
QString CarpetaEnvio();

// The mail of a voucher on a loaded sending window (its "De" and "Para" may be filled by the
// caller). The window is shown modally through envio.mostrarModal, or sent at once.
void VerificaeMail(Envio& envio, QString& Cuenta, QString& TC, const QString& IdComprobante, bool& PorPantalla,
                   bool& ForzarEnvio, const QString& eMailFijo);

// The mail recipients of a voucher's account for its type (the voucher printing's contacts rule).
QString MailsComprobante(const QString& TC, const QString& Cuenta);

} // namespace mensajeria
