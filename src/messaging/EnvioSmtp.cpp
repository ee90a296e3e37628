// The e-mail transfer of the sending window over SMTP, its outcome, and the prepared HTML mail.
#include "messaging/Envio.h"

#include "base/Cede.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/VbError.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "messaging/Registro.h"
#include "vouchers/RolPrograma.h"
#include "ui/FrmMsgBox.h"
#include "vouchers/receipts/Recibos.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <atomic>
#include <thread>

namespace mensajeria {

namespace {
const QString CRLF = QStringLiteral("\r\n");
const QString kAvisoOperador = QStringLiteral("Aviso al operador");

net::ResultadoSmtp enviaEnSegundoPlano(const net::CuentaSmtp& cuenta, const net::Correo& correo) {
    // Without an application object there is no window to keep alive, so the transfer simply runs
    // in the calling thread.
    if (!QCoreApplication::instance()) return net::EnviaCorreo(cuenta, correo);
    // The transfer runs on a worker thread. The wait goes through the program's one gate: the
    // window keeps repainting, while the operator's input, the program's timers and its deferred
    // work wait for the transfer's end, which the wait reads from the worker's own flag.
    net::ResultadoSmtp r;
    // Set by the worker only after the result has been assigned, and atomic because the waiting
    // thread reads it while the worker runs.
    std::atomic<bool> terminado{false};
    // The worker uses the account, the mail and the result by reference, so this function must not
    // return before the thread has ended.
    std::thread hilo([&] {
        r = net::EnviaCorreo(cuenta, correo);
        terminado = true;
    });
    while (!terminado) base::Compuerta::Atiende(20, false);
    // The flag alone does not end the thread: a std::thread destroyed without a join would
    // terminate the program. After the join the result belongs to this thread alone.
    hilo.join();
    return r;
}

// Hands out a reference to the one stored function, so setEnviaSmtp can replace it and
// EnviarPyMail calls whatever is set at that moment. The static inside the function is built on
// first use, which avoids depending on the start order of globals.
Envio::EnviaSmtp& enviaSmtp() {
    static Envio::EnviaSmtp f = &enviaEnSegundoPlano;
    return f;
}

// The same arrangement for the brief notice that ConfirmarEnvio shows.
Envio::AvisoTemporal& avisoTemporal() {
    static Envio::AvisoTemporal f = [](const QString& m, const QString& t, int s) { ui::FrmMsgBox::Mostrar(m, t, s); };
    return f;
}

// The parts of a ";" list that name something.
QStringList lista(const QString& s) {
    // Blank parts and a closing separator add nothing: "uno; ;dos;" gives "uno" and "dos", and ";"
    // gives an empty list, which EnviarPyMail refuses as having no recipient.
    QStringList r;
    for (const QString& p : s.trimmed().split(QLatin1Char(';')))
        if (!p.trimmed().isEmpty()) r << p.trimmed();
    return r;
}

} // namespace

// An empty function brings the background transfer back, so the stored one can be called without a
// check.
void Envio::setEnviaSmtp(EnviaSmtp f) { enviaSmtp() = f ? std::move(f) : EnviaSmtp(&enviaEnSegundoPlano); }

void Envio::setAvisoTemporal(AvisoTemporal f) {
    if (f) avisoTemporal() = std::move(f);
    else avisoTemporal() = [](const QString& m, const QString& t, int s) { ui::FrmMsgBox::Mostrar(m, t, s); };
}

QString Envio::CuerpoTexto() const {
    if (!MensajeEsHtml) return Mensaje;
    // The prepared page's text for readers without HTML.
    QString t = Mensaje;
    // These blocks go first and with their contents: removing only the tags, as the last step
    // does, would leave style rules and script code in the text. The back reference pairs each
    // opening with its own closing tag, the short match stops at the first one, and the dot has to
    // span line breaks.
    t.remove(QRegularExpression(QStringLiteral("<(style|script)[^>]*>.*?</\\1>"),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption));
    // Line ends have to be made before the remaining tags are dropped: "uno<br>dos" becomes two
    // lines here, but would end up as "unodos" if the order were turned round.
    t.replace(QRegularExpression(QStringLiteral("<br\\s*/?>|</p>|</tr>"), QRegularExpression::CaseInsensitiveOption),
              QStringLiteral("\n"));
    t.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return t.trimmed();
}

// Returns a prepared page as it stands and builds one from plain text otherwise. The plain text is
// escaped piece by piece around the links, and its line ends are unified last. There the pair of
// carriage return and line feed is replaced before the single line feed, or one line end would
// give two breaks.
QString Envio::CuerpoHtml() const {
    if (MensajeEsHtml) return Mensaje;
    // What the operator typed is escaped; the budget link the program put into the message passes as markup.
    static const QRegularExpression ancla(QStringLiteral("<a href='[^'<>]*'> '[^'<>]*' </a>\\."),
                                          QRegularExpression::CaseInsensitiveOption);
    QString texto;
    // End of the last link taken over. For "a<b " followed by a link and " fin", the loop escapes
    // "a<b ", copies the link unchanged and leaves this at the start of " fin".
    qsizetype desde = 0;
    auto it = ancla.globalMatch(Mensaje);
    while (it.hasNext()) {
        const auto m = it.next();
        texto += recibos::EscapaHtml(Mensaje.mid(desde, m.capturedStart() - desde));
        texto += m.captured();
        desde = m.capturedEnd();
    }
    // The rest after the last link; with no link at all this is the whole message. Markup that
    // does not match the link pattern exactly is escaped like any other text.
    texto += recibos::EscapaHtml(Mensaje.mid(desde));
    // The window's text box ends lines with a line feed alone; each line end becomes one carriage
    // return, which the page turns into a break.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return recibos::TextoAHtml(texto);
}

// Checks the mail, sends it and sets the window's state from the outcome. Refusals the operator
// can mend return early through rechazo and keep the window open; a send and a failure of sender
// or message run on to the closing steps. The result is true only when the transfer reported the
// mail as sent.
bool Envio::EnviarPyMail() {
    const QString usuario = data::sesion().gUsuarioSistema.trimmed();
    const auto aviso = [&](const QString& texto, int icono, const QString& titulo) {
        if (!pSilencioso) base::MsgBox(texto, icono, titulo);
    };
    // The message text is kept under a key of user and program before anything is checked, so it
    // survives a refused send. The automatic invoicing role does not store it.
    if (!vouchers::esRol(vouchers::RolPrograma::FacturacionAutomatica))
        ModGlobal::GrabaDfg(QStringLiteral("UM_") + usuario + NombrePrograma(), QString(), Mensaje, false,
                            QStringLiteral("DATOS"), true);
    {
        // With all three empty, GrabarContacto takes the address from "Para", adds the contact
        // only when it is unknown and makes no account link.
        QString a, b, c;
        GrabarContacto(a, b, c);
    }
    const net::CuentaSmtp cuenta = CuentaSmtp();
    if (cuenta.servidor.isEmpty()) {
        // No account at all: said even in silent use (automatic mails must not vanish) and logged as
        // a failed send.
        const QString falta = QStringLiteral("Faltan Datos. Verifique su Configuracion");
        base::MsgBox(falta, base::vb::Critical, QStringLiteral("Error al enviar correo"));
        RegistrarEnvio(true, falta, QString(), false);
        return false;
    }

    // Keeps a second send from starting while this one runs. Each later way out has to switch it
    // on again: rechazo, InformarFalloEnvio and the closing steps do.
    cmdSendHabilitado = false;
    lstStatus.clear();
    // Failures the operator can mend in the window: a message, the send button back, the window open.
    const auto rechazo = [&](const QString& texto, int icono, const QString& titulo, const QString& foco = QString()) {
        // Silent use suppresses only the message; the focus and the button are set all the same.
        // Nothing is written to the log here, so a refusal leaves no row. The result is false so
        // that callers can return it directly.
        aviso(texto, icono, titulo);
        if (!foco.isEmpty()) campoFoco = foco;
        cmdSendHabilitado = true;
        return false;
    };

    net::Correo correo;
    // An "@" is all that is asked of the typed sender. Without one the configured address replaces
    // it, and the send is refused only when that is empty too.
    if (De.contains(QLatin1Char('@'))) correo.de = De;
    else {
        const QString deConfig = ModGlobal::Cfg(QStringLiteral("email_de")).trimmed();
        if (!deConfig.isEmpty()) correo.de = deConfig;
        else
            return rechazo(QStringLiteral("Por favor escriba el Email De, y vuelva a intentar"), base::vb::Information,
                           kAvisoOperador, QStringLiteral("De"));
    }
    correo.para = lista(Para);
    const QString mensajeDestinatarios =
        QStringLiteral("No se ha podido agregar los destinatarios el correo con los parametros indicados, verifiquelo y "
                       "vuelva a intentarlo");
    if (correo.para.isEmpty())
        return rechazo(mensajeDestinatarios, base::vb::Critical, kAvisoOperador, QStringLiteral("Para"));
    correo.asunto = Asunto;
    // Both versions come from the same message, so a reader without HTML gets the same text.
    correo.texto = CuerpoTexto();
    correo.html = CuerpoHtml();
    correo.adjuntos = ListaAdjuntos(Adjunto);
    const QString mensajeAdjunto =
        QStringLiteral("No se ha podido Adjuntar al correo con los parametros indicados, verifiquelo y vuelva a intentarlo");
    // Checked before the transfer, so the operator learns which file is missing or unreadable
    // without waiting for the server. The first bad file ends the check.
    for (const QString& a : correo.adjuntos)
        if (!QFileInfo(a).isFile() || !QFileInfo(a).isReadable())
            return rechazo(mensajeAdjunto + CRLF + a, base::vb::Critical, kAvisoOperador);

    // Returns only when the transfer has ended; while it waits the window is still repainted. The
    // call goes through the replaceable function.
    const net::ResultadoSmtp r = enviaSmtp()(cuenta, correo);
    if (!r.ok()) qCWarning(lcMensajeria) << "SMTP send failed:" << r.estado << r.detalle;
    bool enviado = false;
    switch (r.estado) {
    case net::ResultadoSmtp::Enviado:
        enviado = true;
        Enviado = true;
        ConfirmarEnvio();
        break;
    // These two are logged as failed and leave by break, not through rechazo, so the closing steps
    // run for them too while enviado stays false.
    case net::ResultadoSmtp::Remitente:
    case net::ResultadoSmtp::Mensaje: InformarFalloCuenta(); break;
    case net::ResultadoSmtp::Autenticacion:
        return rechazo(QStringLiteral("No se ha podido autenticar en el server SMTP con los parametros indicados") + CRLF +
                           QStringLiteral("Verifique los puertos habituales son: 587 465 25 verifique tambien usuario y "
                                          "contraseña") +
                           CRLF + QStringLiteral("y vuelva a intentarlo"),
                       base::vb::Critical, kAvisoOperador);
    // Adds the address the server turned down, which tells the operator which entry of a longer
    // list to correct.
    case net::ResultadoSmtp::Destinatario:
        return rechazo(mensajeDestinatarios + CRLF + QStringLiteral("Destinatario rechazado: ") + r.rechazado,
                       base::vb::Critical, kAvisoOperador, QStringLiteral("Para"));
    case net::ResultadoSmtp::Adjunto:
        return rechazo(mensajeAdjunto + CRLF + r.rechazado, base::vb::Critical, kAvisoOperador);
    case net::ResultadoSmtp::Conexion:
        return rechazo(QStringLiteral(" No hay conexión a internet. Proceso cancelado."), base::vb::Critical,
                       QStringLiteral("Error al enviar correo"));
    case net::ResultadoSmtp::Seguridad:
        return rechazo(QStringLiteral("No se pudo establecer una conexión segura con el servidor de correo, o su "
                                      "certificado no es de confianza.") +
                           CRLF + r.detalle,
                       base::vb::Critical, QStringLiteral(" No se envió el correo. "));
    case net::ResultadoSmtp::Otro: return rechazo(r.detalle, base::vb::Critical, QStringLiteral(" No se envió el correo. "));
    }

    // Closing steps, after the server reported the send.
    EnvioManual = false;
    cmdSendHabilitado = true;
    pSalir = true;
    // The sender becomes the general default only when the window was shown and no default exists
    // yet, so a configured one is never overwritten. With no default, the check above let only a
    // sender with "@" get this far.
    if (MostrarAntes && !De.trimmed().isEmpty() && ModGlobal::Cfg(QStringLiteral("email_de")).trimmed().isEmpty())
        ModGlobal::GrabaDfg(QStringLiteral("email_de"), De.trimmed(), QString(), false, QStringLiteral("DATOS"), true);
    // Asks for the window to be unloaded; the refusals return before this line, which is what
    // keeps it open for them.
    descargar = true;
    return enviado;
}

void Envio::ConfirmarEnvio() {
    // Logged first, because the returns below skip only the notice, not the record.
    RegistrarEnvio(false, QString(), QString(), false);
    // A mail that belongs to an event gives no notice.
    if (!IdEvento.isEmpty()) {
        lblProgress.clear();
        return;
    }
    // True from three entries on: 3 - 1 = 2 skips the notice, 2 - 1 = 1 still shows it. A longer
    // run of mails is thus not held up by a message for each.
    if (gDestinatarios().size() - 1 >= 2) {
        lblProgress.clear();
        return;
    }
    if (!pSilencioso) avisoTemporal()(QStringLiteral("Mensaje Enviado correctamente"), QStringLiteral("Aviso del mail"), 2);
    lblProgress.clear();
}

void Envio::InformarFalloCuenta() {
    InformarFalloEnvio(QStringLiteral("No se pudo enviar el correo, verifique la configuracion de la cuenta"));
}

void Envio::InformarFalloEnvio(const QString& TextoError) {
    // The message needs a window that was shown and no silent use. The log entry below is written
    // in either case, so a silent failure can still be found there.
    if (MostrarAntes && !pSilencioso)
        base::MsgBox(QStringLiteral("El envío del Email falló por las posibles razones:: ") + CRLF + TextoError,
                     base::vb::OKOnly);
    lblProgress.clear();
    cmdSendHabilitado = true;
    RegistrarEnvio(true, TextoError, QString(), false);
}

// Prepares a mail from a finished HTML page and opens the window on it; nothing is sent here. The
// recipient comes from the account's additional data and the sender from the current user's row.
void Envio::EnviarMail_Especial(const QString& CuentaDestino, const QString& Arch) {
    MostrarAntes = true;
    ArchivoWeb = Arch;
    auto& db = data::gBaseDatos();
    QString destinatario;
    auto rs = db.AbreRecordset(QStringLiteral("SELECT * FROM MA_CUENTASADIC WHERE CODIGO = ?"), {CuentaDestino});
    // An account without a row or with a Null address leaves the recipient empty, and the operator
    // can fill it in the window.
    if (rs && !rs->Eof()) destinatario = base::Nz((*rs)(QStringLiteral("Mail"))).toString();
    rs = db.AbreRecordset(QStringLiteral("SELECT * FROM ta_usuarios WHERE LTRIM(RTRIM(nombre)) = ?"),
                          {data::sesion().gUsuarioSistema.trimmed()});
    if (rs && !rs->Eof()) De = base::Nz((*rs)(QStringLiteral("email_usuario"))).toString();
    // Without a file the method ends here: the sender and the flags are already set, but message,
    // recipient and attachments keep their former values and no window opens.
    if (Arch.isEmpty()) return;
    QFile f(Arch);
    if (!f.open(QIODevice::ReadOnly))
        throw base::VbError(53, QStringLiteral("No se encontró el archivo %1").arg(Arch),
                            QStringLiteral("EnviarMail_Especial"));
    QString pagina = QString::fromUtf8(f.readAll());
    pagina.remove(QLatin1Char('\r'));
    pagina.remove(QLatin1Char('\n'));
    recibos::GenerarEstiloMail(base::tempDir());
    // The page is attached as well as shown in the body. The closing semicolon makes it an entry
    // of the attachment list, so further files can be appended.
    Adjunto = Arch + QLatin1Char(';');
    Mensaje = pagina;
    // Has to go with the page: without it CuerpoHtml would escape the markup and the recipient
    // would read the tags as text.
    MensajeEsHtml = true;
    Para = destinatario;
    // Called last, so the window opens with the fields filled; with no callback set, the mail is
    // only prepared.
    if (mostrarVentana) mostrarVentana();
}

} // namespace mensajeria
