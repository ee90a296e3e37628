#pragma once
// One e-mail over SMTP through libcurl. The link is always encrypted and the server verified:
// port 465 speaks TLS from the first byte, any other port must offer STARTTLS (a server that does
// not is refused); the certificate is checked against the given certification-authority file (else
// the system's store) and the host name must match it. Connection and whole-transfer time-outs
// bound every send. The call blocks: run it off the window's thread.
//
// The message is built here as MIME: a text and an HTML alternative (UTF-8, base64), then one part
// per attachment. Addresses stay readable: only a display name with other than plain ASCII becomes
// RFC 2047 encoded words. Header lines are folded (RFC 5322) and encoded words kept short.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace net {

struct CuentaSmtp {
    QString servidor; // host name or address
    int puerto = 0; // 0: 25
    // How TLS starts: by the port (465 speaks TLS at once, any other requires STARTTLS), or as given.
    enum Tls { PorPuerto, Implicito, Starttls };
    Tls tls = PorPuerto;
    QString usuario; // empty: no login
    QString clave; // never logged
    QString archivoCA; // certification-authority file (PEM); empty: the system's store
    int segundosConexion = 15;
    int segundosTotal = 120;
};

struct Correo {
    QString de; // sender (also the reply-to address)
    QStringList para; // recipients, each one address
    QString asunto;
    QString texto; // plain-text body
    QString html; // HTML body (empty: text only)
    QStringList adjuntos; // file paths
};

struct ResultadoSmtp {
    enum Estado {
        Enviado, // the server accepted the message
        Conexion, // the server could not be reached, or did not answer in time
        Seguridad, // TLS could not be set up or the server's certificate was not trusted
        Autenticacion, // the server refused the login
        Remitente, // the server refused the sender
        Destinatario, // the server refused a recipient (see rechazado)
        Adjunto, // an attachment could not be read (see rechazado); nothing was sent
        Mensaje, // the server refused the message itself
        Otro,
    };
    Estado estado = Otro;
    QString rechazado; // the recipient or the attachment refused
    QString detalle; // the server's answer or the library's description (no password in it)
    bool ok() const { return estado == Enviado; }
};

// Sends the message. Never raises.
ResultadoSmtp EnviaCorreo(const CuentaSmtp& cuenta, const Correo& correo);

// The message as it goes to the server (headers and MIME body, CRLF lines). Fails (empty, with the
// file in `adjuntoIlegible`) when an attachment cannot be read.
QByteArray ArmaMensaje(const Correo& correo, QString* adjuntoIlegible = nullptr);

// One mailbox: an optional display name and the address.
struct Buzon {
    QString nombre; // without surrounding quotes; empty when there is none
    QString direccion;
};
// "Nombre <a@b>", "\"Nombre\" <a@b>", "<a@b>" or "a@b"; nothing when the text is not exactly one
// address (text after the closing bracket, a stray bracket, blanks or separators in the address, or
// a control character anywhere but in the blanks around it).
std::optional<Buzon> LeeBuzon(const QString& texto);

// Whether the text, without its surrounding blanks, holds a control character (a line break...) or
// an invisible format character (U+202E, U+200B...).
bool TieneControl(const QString& texto);
// The text with each such character written as "[U+000D]", "[U+202E]", to name it to the operator.
QString ConControlesVisibles(const QString& texto);

// The address inside "Nombre <a@b>" or the text itself, trimmed.
QString DireccionDe(const QString& texto);

} // namespace net
