#include "platform/net/Smtp.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUuid>

#include <curl/curl.h>

#include <mutex>
#include <optional>

namespace net {

namespace {

void iniciaCurl() {
    static std::once_flag una;
    std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header value on one line: control characters (a CR or LF would start a header of its own) become blanks.
QString unaLinea(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QLatin1Char(' ');
    return r.trimmed();
}

bool esAscii(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() > 0x7e) return false;
    return true;
}

// Header lines are folded at this width (RFC 2047 keeps a line that holds an encoded word within 76
// characters), and never past RFC 5322's 998 octets.
constexpr int kAnchoLinea = 76;
constexpr int kMaxLinea = 998;

// RFC 2047 encoded words (base64, UTF-8) for a text, made of whole characters and short enough to
// share the first line with the longest header name ("Reply-To: ") and a list's comma within 76
// characters: 39 octets of text make 52 of base64, 64 with "=?UTF-8?B?" and "?=".
QList<QByteArray> palabrasCodificadas(const QString& t) {
    constexpr int kOctetos = 39;
    QList<QByteArray> r;
    QByteArray trozo;
    for (qsizetype i = 0; i < t.size();) {
        const qsizetype largo = (t.at(i).isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const QByteArray c = t.mid(i, largo).toUtf8();
        if (trozo.size() + c.size() > kOctetos) {
            r << "=?UTF-8?B?" + trozo.toBase64() + "?=";
            trozo.clear();
        }
        trozo += c;
        i += largo;
    }
    if (!trozo.isEmpty() || r.isEmpty()) r << "=?UTF-8?B?" + trozo.toBase64() + "?=";
    return r;
}

// "Name: " and the pieces joined by blanks, with a fold (CRLF before the blank) wherever the line
// would pass the usual width. A piece is never cut.
QByteArray encabezado(const char* nombre, const QList<QByteArray>& piezas) {
    QByteArray r = QByteArray(nombre) + ':';
    qsizetype largo = r.size();
    bool primera = true;
    for (const QByteArray& p : piezas) {
        if (!primera && largo + 1 + p.size() > kAnchoLinea) {
            r += "\r\n";
            largo = 0;
        }
        r += ' ' + p;
        largo += 1 + p.size();
        primera = false;
    }
    return r + "\r\n";
}

// Unstructured text (the subject): plain ASCII folded at its blanks when every piece fits a line;
// anything else as encoded words.
// A text a reader would take for an encoded word ("=?UTF-8?B?...?=") and show as something else.
bool pareceCodificada(const QString& t) { return t.contains(QLatin1String("=?")); }

QByteArray encabezadoTexto(const char* nombre, const QString& s) {
    const QString t = unaLinea(s);
    if (esAscii(t) && !pareceCodificada(t)) {
        QList<QByteArray> piezas;
        bool cabe = true;
        // A fold goes only before a blank that is followed by text (a line of blanks alone is not allowed).
        QByteArray actual;
        const QByteArray b = t.toLatin1();
        for (qsizetype i = 0; i < b.size(); ++i) {
            if (b.at(i) == ' ' && !actual.isEmpty() && i + 1 < b.size() && b.at(i + 1) != ' ') {
                piezas << actual;
                actual.clear();
            } else actual += b.at(i);
        }
        if (!actual.isEmpty() || piezas.isEmpty()) piezas << actual;
        for (const QByteArray& p : piezas)
            if (p.size() + int(qstrlen(nombre)) + 2 > kMaxLinea) cabe = false;
        if (cabe) return encabezado(nombre, piezas);
    }
    return encabezado(nombre, palabrasCodificadas(t));
}

// RFC 5322 "specials": a display name holding one goes as a quoted string.
bool conEspeciales(const QString& s) {
    for (const QChar c : s)
        if (QStringLiteral("()<>[]:;@\\,.\"").contains(c)) return true;
    return false;
}

// The pieces of one mailbox: the display name (as it is, quoted, or as encoded words) and the
// address between angle brackets; the bare address when there is no name.
QList<QByteArray> piezasBuzon(const Buzon& b) {
    if (b.nombre.isEmpty()) return {b.direccion.toUtf8()};
    QList<QByteArray> r;
    // A name that looks like an encoded word is itself encoded, so it shows as it was written.
    if (esAscii(b.nombre) && b.nombre.size() <= 60 && !pareceCodificada(b.nombre)) {
        if (conEspeciales(b.nombre)) {
            QString q = b.nombre;
            q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            q.replace(QLatin1Char('"'), QLatin1String("\\\""));
            r << (QLatin1Char('"') + q + QLatin1Char('"')).toLatin1();
        } else {
            for (const QString& p : b.nombre.split(QLatin1Char(' '), Qt::SkipEmptyParts)) r << p.toLatin1();
        }
    } else {
        r = palabrasCodificadas(b.nombre);
    }
    r << "<" + b.direccion.toUtf8() + ">";
    return r;
}

// A list of mailboxes for From, Reply-To or To. A text that is not one mailbox goes as encoded words
// (it is refused before any send; here it only must not break the header).
QByteArray encabezadoBuzones(const char* nombre, const QStringList& textos) {
    QList<QByteArray> piezas;
    for (int i = 0; i < textos.size(); ++i) {
        const auto b = LeeBuzon(textos[i]);
        QList<QByteArray> estas = b ? piezasBuzon(*b) : palabrasCodificadas(unaLinea(textos[i]));
        if (i + 1 < textos.size()) estas.last() += ',';
        piezas << estas;
    }
    return encabezado(nombre, piezas);
}

QByteArray base64EnLineas(const QByteArray& datos) {
    const QByteArray b = datos.toBase64();
    QByteArray r;
    r.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) {
        r += b.mid(i, 76);
        r += "\r\n";
    }
    return r;
}

QByteArray lineasCrLf(const QString& s) {
    QString t = s;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t.toUtf8();
}

// A file name for a header parameter: no quotes, backslashes or line breaks.
QString nombreSeguro(const QString& n) {
    QString r = unaLinea(n);
    r.remove(QLatin1Char('"'));
    r.remove(QLatin1Char('\\'));
    return r;
}

QByteArray parametroNombre(const char* clave, const QString& nombre) {
    const QString n = nombreSeguro(nombre);
    if (esAscii(n)) return QByteArray(clave) + "=\"" + n.toLatin1() + "\"";
    // RFC 2231: charset'lang'percent-encoded
    return QByteArray(clave) + "*=UTF-8''" + n.toUtf8().toPercentEncoding();
}

struct Lectura {
    const QByteArray* datos;
    qsizetype pos = 0;
};

size_t leeMensaje(char* destino, size_t tam, size_t n, void* p) {
    auto* l = static_cast<Lectura*>(p);
    const qsizetype resto = l->datos->size() - l->pos;
    const qsizetype cuanto = qMin<qsizetype>(resto, static_cast<qsizetype>(tam * n));
    if (cuanto <= 0) return 0;
    memcpy(destino, l->datos->constData() + l->pos, static_cast<size_t>(cuanto));
    l->pos += cuanto;
    return static_cast<size_t>(cuanto);
}

// Follows the dialogue to tell which command the server refused. Only the verb and, for RCPT, the
// address are kept: the login lines never leave this function.
struct Dialogo {
    QByteArray ultimoComando; // "MAIL", "RCPT", "DATA", "AUTH", ...
    QString ultimoDestinatario;
    QByteArray comandoRechazado;
    QString destinatarioRechazado;
    QString respuestaRechazo;
};

int sigueDialogo(CURL*, curl_infotype tipo, char* datos, size_t n, void* p) {
    auto* d = static_cast<Dialogo*>(p);
    const QByteArray linea(datos, static_cast<qsizetype>(n));
    if (tipo == CURLINFO_HEADER_OUT) {
        const QByteArray verbo = linea.left(4).toUpper();
        if (verbo.isEmpty() || verbo == "\r\n") return 0;
        if (verbo.at(0) >= 'A' && verbo.at(0) <= 'Z') {
            d->ultimoComando = verbo;
            if (verbo == "RCPT") {
                static const QRegularExpression re(QStringLiteral("<([^>]*)>"));
                const auto m = re.match(QString::fromUtf8(linea));
                d->ultimoDestinatario = m.hasMatch() ? m.captured(1) : QString();
            }
        }
    } else if (tipo == CURLINFO_HEADER_IN) {
        if (linea.size() >= 3 && (linea.at(0) == '4' || linea.at(0) == '5') && linea.at(1) >= '0' && linea.at(1) <= '9' &&
            d->comandoRechazado.isEmpty()) {
            d->comandoRechazado = d->ultimoComando;
            d->destinatarioRechazado = d->ultimoDestinatario;
            d->respuestaRechazo = QString::fromUtf8(linea).trimmed();
        }
    }
    return 0;
}

bool servidorValido(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._-]+$|^\\[[0-9A-Fa-f:.]+\\]$"));
    return re.match(s).hasMatch();
}

} // namespace

// Control characters, line and paragraph separators, and the invisible format characters (a
// right-to-left override that shows an address backwards, a zero-width space inside one): none
// belongs in a mailbox, and each is named to the operator where it stands.
bool EsControl(char32_t c) {
    const QChar::Category k = QChar::category(c);
    return k == QChar::Other_Control || k == QChar::Separator_Line || k == QChar::Separator_Paragraph ||
           k == QChar::Other_Format;
}

QString ConControlesVisibles(const QString& texto) {
    QString r;
    for (const char32_t c : texto.toUcs4()) {
        if (EsControl(c)) r += QStringLiteral("[U+%1]").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else r += QString::fromUcs4(&c, 1);
    }
    return r;
}

bool TieneControl(const QString& texto) {
    for (const char32_t c : texto.trimmed().toUcs4())
        if (EsControl(c)) return true;
    return false;
}

std::optional<Buzon> LeeBuzon(const QString& texto) {
    // A line break inside a mailbox would end the envelope's command and start one of the text's
    // own (another recipient, another sender): a text with any control character is no mailbox.
    if (TieneControl(texto)) return std::nullopt;
    const QString t = texto.trimmed();
    Buzon b;
    const qsizetype a = t.indexOf(QLatin1Char('<'));
    if (a >= 0) {
        const qsizetype c = t.indexOf(QLatin1Char('>'), a);
        // One pair of angle brackets, and nothing after the closing one.
        if (c < 0 || t.indexOf(QLatin1Char('<'), a + 1) >= 0 || t.indexOf(QLatin1Char('>'), c + 1) >= 0 ||
            !t.mid(c + 1).trimmed().isEmpty() || t.left(a).contains(QLatin1Char('>')))
            return std::nullopt;
        b.direccion = t.mid(a + 1, c - a - 1).trimmed();
        b.nombre = t.left(a).trimmed();
        if (b.nombre.size() >= 2 && b.nombre.startsWith(QLatin1Char('"')) && b.nombre.endsWith(QLatin1Char('"')))
            b.nombre = b.nombre.mid(1, b.nombre.size() - 2).trimmed();
    } else {
        b.direccion = t;
    }
    // One address: something before and after a single "@", no blanks, brackets or separators, and
    // no longer than SMTP allows.
    static const QRegularExpression direccion(QStringLiteral("^[^\\s<>()\\[\\],;:\\\\\"@]+@[^\\s<>()\\[\\],;:\\\\\"@]+$"));
    if (b.direccion.size() > 254 || !direccion.match(b.direccion).hasMatch()) return std::nullopt;
    return b;
}

QString DireccionDe(const QString& texto) {
    if (const auto b = LeeBuzon(texto)) return b->direccion;
    return unaLinea(texto);
}

QByteArray ArmaMensaje(const Correo& correo, QString* adjuntoIlegible) {
    // Attachments first: a file that cannot be read stops the message before anything is built.
    struct Parte {
        QString nombre;
        QByteArray tipo;
        QByteArray datos;
    };
    QList<Parte> partes;
    QMimeDatabase tipos;
    for (const QString& ruta : correo.adjuntos) {
        QFile f(ruta);
        if (!QFileInfo(ruta).isFile() || !f.open(QIODevice::ReadOnly)) {
            if (adjuntoIlegible) *adjuntoIlegible = ruta;
            return {};
        }
        partes.append({QFileInfo(ruta).fileName(), tipos.mimeTypeForFile(ruta).name().toLatin1(), f.readAll()});
    }

    const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    const QByteArray mixto = "=_mixto_" + id;
    const QByteArray alterna = "=_alterna_" + id;

    QByteArray m;
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += encabezadoBuzones("From", {correo.de});
    m += encabezadoBuzones("Reply-To", {correo.de});
    m += encabezadoBuzones("To", correo.para);
    m += encabezadoTexto("Subject", correo.asunto);
    m += "Message-ID: <" + id + "@agenda>\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + mixto + "\"\r\n\r\n";

    m += "--" + mixto + "\r\n";
    if (correo.html.isEmpty()) {
        m += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        m += base64EnLineas(lineasCrLf(correo.texto));
    } else {
        m += "Content-Type: multipart/alternative; boundary=\"" + alterna + "\"\r\n\r\n";
        m += "--" + alterna + "\r\n";
        m += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        m += base64EnLineas(lineasCrLf(correo.texto));
        m += "--" + alterna + "\r\n";
        m += "Content-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        m += base64EnLineas(lineasCrLf(correo.html));
        m += "--" + alterna + "--\r\n";
    }
    for (const Parte& p : partes) {
        m += "--" + mixto + "\r\n";
        m += "Content-Type: " + (p.tipo.isEmpty() ? QByteArray("application/octet-stream") : p.tipo) + "; " +
             parametroNombre("name", p.nombre) + "\r\n";
        m += "Content-Disposition: attachment; " + parametroNombre("filename", p.nombre) + "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n\r\n";
        m += base64EnLineas(p.datos);
    }
    m += "--" + mixto + "--\r\n";
    return m;
}

ResultadoSmtp EnviaCorreo(const CuentaSmtp& cuenta, const Correo& correo) {
    ResultadoSmtp r;
    const QString servidor = cuenta.servidor.trimmed();
    if (servidor.isEmpty() || !servidorValido(servidor)) {
        r.estado = ResultadoSmtp::Conexion;
        r.detalle = QStringLiteral("El nombre del servidor de correo no es válido: \"%1\"").arg(unaLinea(servidor));
        return r;
    }
    // The envelope takes the address between the angle brackets; a text that is not one address is
    // refused by name before anything is sent.
    // A control character is named where it stands, so the operator sees what is wrong.
    const auto cual = [](const QString& t) {
        return TieneControl(t) ? QStringLiteral(" (tiene un carácter de control)") : QString();
    };
    if (!LeeBuzon(correo.de)) {
        r.estado = ResultadoSmtp::Otro;
        r.detalle = QStringLiteral("La dirección del remitente no es válida%1: \"%2\"")
                        .arg(cual(correo.de), ConControlesVisibles(correo.de.trimmed()));
        return r;
    }
    for (const QString& p : correo.para)
        if (!LeeBuzon(p)) {
            r.estado = ResultadoSmtp::Destinatario;
            r.rechazado = ConControlesVisibles(p.trimmed());
            r.detalle = QStringLiteral("La dirección del destinatario no es válida%1: \"%2\"").arg(cual(p), r.rechazado);
            return r;
        }
    QString ilegible;
    const QByteArray mensaje = ArmaMensaje(correo, &ilegible);
    if (mensaje.isEmpty()) {
        r.estado = ResultadoSmtp::Adjunto;
        r.rechazado = ilegible;
        r.detalle = QStringLiteral("No se puede leer el archivo adjunto %1").arg(ilegible);
        return r;
    }

    iniciaCurl();
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.detalle = QStringLiteral("No se pudo iniciar el envío de correo");
        return r;
    }
    const int puerto = cuenta.puerto > 0 ? cuenta.puerto : 25;
    const bool tlsDirecto = cuenta.tls == CuentaSmtp::Implicito || (cuenta.tls == CuentaSmtp::PorPuerto && puerto == 465);
    const QByteArray url = QStringLiteral("%1://%2:%3").arg(tlsDirecto ? "smtps" : "smtp", servidor).arg(puerto).toUtf8();
    const QByteArray ca = cuenta.archivoCA.toLocal8Bit();
    const QByteArray usuario = cuenta.usuario.toUtf8();
    const QByteArray clave = cuenta.clave.toUtf8();
    const QByteArray de = "<" + DireccionDe(correo.de).toUtf8() + ">";
    curl_slist* destinatarios = nullptr;
    for (const QString& p : correo.para) {
        const QByteArray d = "<" + DireccionDe(p).toUtf8() + ">";
        destinatarios = curl_slist_append(destinatarios, d.constData());
    }
    char detalle[CURL_ERROR_SIZE] = {0};
    Lectura lectura{&mensaje};
    Dialogo dialogo;

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    if (!usuario.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, clave.constData());
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(qMax(1, cuenta.segundosConexion)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(qMax(1, cuenta.segundosTotal)));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, destinatarios);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &leeMensaje);
    curl_easy_setopt(curl, CURLOPT_READDATA, &lectura);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mensaje.size()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detalle);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &sigueDialogo);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &dialogo);

    const CURLcode codigo = curl_easy_perform(curl);
    const QString tecnico = QString::fromUtf8(*detalle ? detalle : curl_easy_strerror(codigo));
    curl_slist_free_all(destinatarios);
    curl_easy_cleanup(curl);

    if (codigo == CURLE_OK) {
        r.estado = ResultadoSmtp::Enviado;
        return r;
    }
    r.detalle = dialogo.respuestaRechazo.isEmpty() ? tecnico : dialogo.respuestaRechazo;
    switch (codigo) {
    case CURLE_LOGIN_DENIED: r.estado = ResultadoSmtp::Autenticacion; return r;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING: r.estado = ResultadoSmtp::Conexion; return r;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM: r.estado = ResultadoSmtp::Seguridad; return r;
    default: break;
    }
    const QByteArray& c = dialogo.comandoRechazado;
    if (c == "AUTH") r.estado = ResultadoSmtp::Autenticacion;
    else if (c == "MAIL") r.estado = ResultadoSmtp::Remitente;
    else if (c == "RCPT") {
        r.estado = ResultadoSmtp::Destinatario;
        r.rechazado = dialogo.destinatarioRechazado;
    } else if (!c.isEmpty()) r.estado = ResultadoSmtp::Mensaje;
    else if (codigo == CURLE_RECV_ERROR || codigo == CURLE_SEND_ERROR) r.estado = ResultadoSmtp::Conexion;
    return r;
}

} // namespace net
