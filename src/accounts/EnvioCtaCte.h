#pragma once
// The mailing of account statements: every ticked account of the balances page gets its analytic
// statement (open items, balance at the end date, cheques not yet due) by e-mail, as an HTML copy
// shown in the mail and an attachment in the configured format ("eMail_formatoadjunto": PDF by
// default, or RPT, HTML/HTM, RTF, XLS). All files of one run go into one new folder under the
// private temporary folder: E-MAILS/ENVIOS/<date>/<time>.
//
// The mail itself goes through a sender the program installs (the messaging's mail form and SMTP
// client); the accounts library only prepares it:
//
//   accounts::setEnviaCorreoCtaCte([](const accounts::CorreoCtaCte& c, accounts::ModoEnvio m) { ... });
//   accounts::ResultadoEnvioCtaCte r = accounts::EnviaCtaCte(cuentasMarcadas, unidad);
//
// In review mode the sender shows the mail to the operator, who may correct the recipient, send it
// or leave; in automatic mode it sends at once. The run asks once per click before sending
// automatically. An account whose statement or attachment could not be made, or (automatic mode)
// that has no recipient, is skipped; the run goes on and the operator is told at the end.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace accounts {

struct CuentaEnvio {
    QString Codigo;
    QString Nombre; // the mail form's caption
    QString Mail; // the recipient as the grid shows it
};

struct CorreoCtaCte {
    QString De, Para, Asunto;
    QString Mensaje; // the mail's text; empty lets the mail form offer the user's remembered one
    QString Adjunto; // the attachment's path
    QString ArchivoWeb; // the HTML copy the form shows
    QString Cuenta;
    QString Titulo; // the account's name
};

enum class ModoEnvio { Revision, Automatico };

struct ResultadoCorreo {
    bool enviado = false;
    QString error; // the sender's reason, when the mail was neither sent nor left by the operator
    QString Mensaje; // the message text the form held when it returned (kept as a setting)
    // The form's sending mode after it returned: 1 automatic ticked, 0 sent without it, 2 left with
    // its exit button; -1 leaves the mode as it was.
    int ModoEnvioMail = -1;
};

using EnviaCorreoCtaCte = std::function<ResultadoCorreo(const CorreoCtaCte&, ModoEnvio)>;
void setEnviaCorreoCtaCte(EnviaCorreoCtaCte enviador);
EnviaCorreoCtaCte enviaCorreoCtaCte();

// The shared sending mode of the mail form (0 when the program starts): 1 means the operator's
// last send had "ENVIO AUTOMATICO" ticked. The program links it to the messaging's own.
int ModoEnvioMail();
void setModoEnvioMail(int modo);
// Where the mode is kept (the mail form's own mark); nullptr: a mark of this library.
void setOrigenModoEnvioMail(std::function<int&()> origen);

struct ResultadoEnvioCtaCte {
    QString Carpeta; // the run folder ("" when it could not be made)
    int Enviados = 0;
    QStringList Omitidas; // "code: reason" per skipped account
    QStringList Archivos; // every file written, in order
    bool Cancelado = false;
};

// The attachment written by the report run for a format text (compared without regard to case):
// the export type and the extension of the file the report writes; 0 for a format it cannot write.
int TipoExportacionAdjunto(const QString& formato);

// Sends the statements of `cuentas` (in order) for the business unit ("" for every unit), as sales
// statements of customers or, with `proveedores`, purchase statements of suppliers. Each mail
// carries the run's own message, never a text remembered from another recipient's mail.
ResultadoEnvioCtaCte EnviaCtaCte(const QList<CuentaEnvio>& cuentas, const QString& unidad, bool proveedores = false);

// Creates the run folder under `base` (the private temporary folder by default) for the moment
// given: base/E-MAILS/ENVIOS/dd-MM-yyyy/hh.mm.ss, each level owner-only. "" when it cannot.
QString CreaCarpetaEnvio(const QDateTime& momento, const QString& base = QString());

} // namespace accounts
