#pragma once
// What the sending window FrmEnviar holds and does, without the window: its public properties, the
// texts of its boxes, the sending account, the contact of the recipient, the message log, the send
// of an e-mail through SMTP and its outcome, the switch between e-mail and WhatsApp, and the
// prepared HTML mail. The window copies its boxes into an Envio before each command and shows the
// Envio's state after it; tests drive an Envio directly.
//
// Openers set the public properties and boxes, then either show the window or call cmdSend_Click.
// The parts that belong to the WhatsApp frame (sending, number look-up, pictures) plug in through
// the WhatsApp texts below and the hooks of FrmEnviar.
#include "platform/net/Smtp.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace mensajeria {

// The automatic-send mark shared by every opener: 1 after a send with "ENVIO AUTOMATICO" ticked, 0
// after one without it, 2 after leaving the window with its exit button.
int& gEnvioAutomatico();
// The addresses chosen in the window's address look-up; element 0 stays empty.
QStringList& gDestinatarios();

// The account the window's e-mails leave through. The password is never logged or shown.
struct CuentaCorreo {
    QString Servidor; // "Gmail", "Hotmail", or an own server ("Otro")
    QString Usuario;
    QString Password;
    QString ServidorOtro; // host of an own server
    QString De; // default sender
};

// Placeholders of the contact boxes.
QString PlaceholderNombre();
QString PlaceholderCargo();
QString PlaceholderTelefono();

// One contact box: its text and whether it shows the grey placeholder colour.
struct CajaContacto {
    QString texto;
    bool gris = false;
};

class Envio {
public:
    Envio();

    // ---- public properties, set by the opener ----
    bool MostrarAntes = false;
    QString ArchivoWeb;
    QString TC;
    QString IdComprobante;
    QString Cuenta;
    QString archAdjunto;
    bool EnvioManual = false;
    QString IdEvento;
    bool pSilencioso = false;
    bool pSalir = false;

    // ---- boxes (txtFields by data field, txtAttach) ----
    QString De, Para, Asunto, Mensaje, RutaImagen;
    QString Adjunto; // txtAttach: paths joined by ";"
    CajaContacto TxtNombre, TxtCargo, TxtTelefono;
    bool ChkAutomatico = false;
    int Metodo = 0; // optMetodoEnvio: 0 e-mail, 1 WhatsApp
    QString Caption = QStringLiteral("Formulario Envio de eMail");
    QString LblMailWSapp;
    QString txtParaWhatsapp;
    QString txtMensajeWhatsapp;
    QString lblProgress;
    QStringList lstStatus;

    // ---- what the window shows ----
    bool MensajeVisible = false;
    bool NavegadorVisible = false;
    int AltoMensaje = 5460; // twips
    bool cmdSendHabilitado = true;
    bool frmEsperaVisible = false;
    bool Minimizada = false;
    QString campoFoco; // the box that should take the focus after a command ("" none)
    bool descargar = false; // the window should close
    // The message box holds a ready HTML page (EnviarMail_Especial): it goes as the HTML body as it is.
    bool MensajeEsHtml = false;
    // The last send command got the message accepted by the server.
    bool Enviado = false;

    // ---- private state ----
    CuentaCorreo cuentaCorreo;
    QString GeneralinkPrespuesto;
    QString LinkDocumento; // the outcome of the last document upload (the document-links text)
    // The address the contact boxes were filled for: a send to another address (changed without
    // leaving the box) fills them again first, so one contact's data never goes under another address.
    QString paraDelContacto;
    bool marcaSalidaWhatsapp = false;
    QString adjuntoExportado; // the PDF the load made from a report attachment; removed at unload

    // ---- the window's operations ----
    void Form_Load();
    void Form_Unload();
    void CargarCuentaCorreo();
    // An empty message gets the last one typed when the mail is `revisado` (shown before it goes),
    // else the company's name alone.
    void CargaMensaje(bool revisado = true);
    void cmdSend_Click();
    void cmdExit_Click();
    // Adds files chosen in the file dialog to the attachment box.
    void AgregaAdjuntos(const QStringList& rutas);
    void optMetodoEnvio_Click(int Index);
    void MostrarProgreso(int porcentaje);
    void AgregarEstado(const QString& texto);

    // Contacts.
    void VerificarContacto();
    // The contact boxes from the address in "Para" (the look-up step of VerificarContacto).
    void LlenaContacto();
    void GrabarContacto(QString& EMail, QString& Cuenta, QString& NombreCuenta);
    qint64 ObtenerIdContacto(const QString& EMail);
    // Focus handlers of the contact boxes and the "Para" box.
    static void ContactoGotFocus(CajaContacto& caja, const QString& placeholder);
    static void ContactoLostFocus(CajaContacto& caja, const QString& placeholder);
    void txtFields_LostFocus(int Index);

    // Message log.
    void RegistrarEnvio(bool HayError, const QString& TextoError, const QString& CodigoActivador, bool esWhatsapp);
    void ActualizaContestado(const QString& Usuario, const QString& UIDL, const QString& CuentaEmail);

    // The e-mail transfer; true when the server accepted the message.
    bool EnviarPyMail();
    void ConfirmarEnvio();
    void InformarFalloCuenta();
    void InformarFalloEnvio(const QString& TextoError);

    // The prepared HTML mail.
    void EnviarMail_Especial(const QString& Cuenta, const QString& Arch);

    // The bodies of the e-mail as they go out.
    QString CuerpoTexto() const;
    QString CuerpoHtml() const;

    // ---- hooks ----
    // Sends through SMTP; the default runs the transfer on a worker thread and lets window events
    // run until it ends.
    using EnviaSmtp = std::function<net::ResultadoSmtp(const net::CuentaSmtp&, const net::Correo&)>;
    static void setEnviaSmtp(EnviaSmtp f);
    // The timed message window (message, title, seconds); the default shows FrmMsgBox.
    using AvisoTemporal = std::function<void(const QString&, const QString&, int)>;
    static void setAvisoTemporal(AvisoTemporal f);
    // Shows the window without waiting (EnviarMail_Especial), and modally (the mail of a voucher);
    // set by FrmEnviar.
    std::function<void()> mostrarVentana;
    std::function<void()> mostrarModal;

    // The name of the running program, as the remembered-message key uses it.
    static QString NombrePrograma();
    static void setNombrePrograma(const QString& nombre); // tests

    // The SMTP account the send uses (host and port worked out from the account kind and the
    // "email_puerto" setting). Empty servidor: no account is configured.
    net::CuentaSmtp CuentaSmtp() const;

private:
    QString m_mensajeReutilizado; // the last typed message that CargaMensaje put in, if any
};

// Host names of the two known providers.
QString ServidorSmtpGmail();
QString ServidorSmtpHotmail();

// The decoding of the tail of a web address into a local file name, reduced to a base name: an
// empty text when what it decodes to is "." or ".." or would climb out of the folder. Value
// receives the decoded text (blanks kept). A "%" not followed by two hexadecimal digits is left
// as it is.
QString GetStringFile(QString& Value, bool Force);
QVariant ObtenerNombreArchivoURL(const QString& Direccion);

// "#RRGGBB" of a colour number (red in the lowest byte).
QString ColorARGB(const QString& Color);

// The paths of a ";" list of attachments, trimmed, in order, each once.
QStringList ListaAdjuntos(const QString& adjuntos);

// The WhatsApp text that the switch to WhatsApp builds from the e-mail message, the subject and the
// document links.
QString ArmaMensajeWhatsapp(const QString& mensaje, const QString& asunto, const QString& documentos);

} // namespace mensajeria
