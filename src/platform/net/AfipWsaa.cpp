/*
 * Gets access tickets from the authentication service and keeps them for reuse. ObtieneTicket
 * looks in memory, then in the ticket file, and only then builds a request, signs it, wraps it in
 * SOAP, sends it and reads the answer, storing the new ticket in both places. The ticket map and
 * the folder are shared by the whole process and used under one mutex. That mutex covers the
 * lookup and the storing but not the signing and sending between them, so a slow exchange does not
 * hold up other threads' lookups.
 */
#include "platform/net/AfipWsaa.h"
#include "base/ArchivoSeguro.h"

#include "base/Clock.h"
#include "base/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>

namespace net {

namespace {

// The shared state sits in function-local statics, which are built on first use, so it is ready
// even for a call made while other static objects are being initialised.
std::mutex& cerrojo() {
    static std::mutex m;
    return m;
}
QHash<QString, TicketAcceso>& memoria() {
    static QHash<QString, TicketAcceso> h;
    return h;
}
QString& carpeta() {
    static QString c;
    return c;
}
int& logins() {
    static int n = 0;
    return n;
}

// Reads the shared folder without locking, so callers must already hold cerrojo(). The mutex is
// not recursive: taking it here would deadlock them.
QString carpetaTickets() { return carpeta().isEmpty() ? base::dataDir() : carpeta(); }

// Gives the oldest error in this thread's OpenSSL queue and drops the rest, so they cannot show up
// in a later message. Empty when the queue is empty.
QString errorOpenSsl() {
    const unsigned long e = ERR_get_error();
    if (!e) return QString();
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    ERR_clear_error();
    return QString::fromLatin1(buf);
}

// A missing, unreadable or empty file gives the same empty result, and FirmaCms reports them
// alike.
QByteArray leeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// Tickets are kept per address, service and certificate.
QString claveTicket(const ConfigWsaa& c) {
    // The certificate's contents are hashed, not its path: moving the file keeps the ticket, while
    // a renewed certificate gets a key of its own. The line breaks separate the parts, so "ab"
    // with "c" does not hash like "a" with "bc".
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(c.url.trimmed().toLower().toUtf8());
    h.addData("\n");
    h.addData(c.servicio.trimmed().toLower().toUtf8());
    h.addData("\n");
    h.addData(leeArchivo(c.certificado));
    // The 64 hex digits are cut to 24, which are plain characters for a file name.
    return QString::fromLatin1(h.result().toHex().left(24));
}

// LimpiaTickets finds these files by the pattern "wsaa-ticket-*.txt", so a change of name has to
// be made in both places.
QString archivoTicket(const QString& clave) {
    return QDir(carpetaTickets()).filePath(QStringLiteral("wsaa-ticket-%1.txt").arg(clave));
}

// Reads back what guardaTicket wrote, one "name=value" per line in any order, ignoring unknown
// names. Expiration is not judged here; the caller asks Vigente.
std::optional<TicketAcceso> leeTicketGuardado(const QString& clave) {
    QFile f(archivoTicket(clave));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    TicketAcceso t;
    for (const QByteArray& linea : f.readAll().split('\n')) {
        // Only the first "=" splits the line, so base64 padding survives: "sign=abc==" gives
        // "sign" and "abc==". Lines without a name, such as the blank one after the last line
        // break, are skipped.
        const int igual = linea.indexOf('=');
        if (igual <= 0) continue;
        const QByteArray k = linea.left(igual);
        const QString v = QString::fromUtf8(linea.mid(igual + 1)).trimmed();
        if (k == "token") t.token = v;
        else if (k == "sign") t.sign = v;
        else if (k == "generado") t.generado = QDateTime::fromString(v, Qt::ISODateWithMs);
        else if (k == "expira") t.expira = QDateTime::fromString(v, Qt::ISODateWithMs);
    }
    // The generation time may be missing, since Vigente does not use it.
    if (t.token.isEmpty() || t.sign.isEmpty() || !t.expira.isValid()) return std::nullopt;
    return t;
}

void guardaTicket(const QString& clave, const TicketAcceso& t) {
    QDir().mkpath(carpetaTickets());
    // The ticket is a credential for twelve hours: readable by its owner only.
    base::GrabaArchivo(archivoTicket(clave),
                       "token=" + t.token.toUtf8() + "\n" + "sign=" + t.sign.toUtf8() + "\n" + "generado=" +
                           t.generado.toString(Qt::ISODateWithMs).toUtf8() + "\n" + "expira=" +
                           t.expira.toString(Qt::ISODateWithMs).toUtf8() + "\n",
                       nullptr, base::ArchivoSeguro::Acceso::Privado);
}

// Qt writes no offset for a plain local time in ISO format, so the time is first converted to one
// with a fixed offset from UTC; the instant stays the same.
QString textoIso(const QDateTime& d) {
    // The agency reads the time with its offset ("2024-05-03T10:00:00-03:00").
    return d.toOffsetFromUtc(d.offsetFromUtc()).toString(Qt::ISODate);
}

// Text of the first element with the local name, anywhere in the document.
QString textoElemento(const QByteArray& xml, const QString& nombre) {
    // Matches the local name without regard to prefix or case. An absent element and an empty one
    // both give empty text, so callers treat the two alike.
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name().compare(nombre, Qt::CaseInsensitive) == 0)
            return r.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return QString();
}

} // namespace

bool TicketAcceso::Vigente(const QDateTime& ahora) const {
    // The comparison is strict: with an expiration of 12:00:00 a ticket is usable at 11:58:59 but
    // no longer at 11:59:00. Both sides are compared as instants, so differing offsets do no harm.
    return !token.isEmpty() && !sign.isEmpty() && expira.isValid() && ahora.addSecs(60) < expira;
}

QByteArray ClienteWsaa::ArmaPedidoTicket(const QString& servicio, const QDateTime& ahora, quint32 idUnico) {
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<loginTicketRequest version=\"1.0\">\n"
                                       "  <header>\n"
                                       "    <uniqueId>%1</uniqueId>\n"
                                       "    <generationTime>%2</generationTime>\n"
                                       "    <expirationTime>%3</expirationTime>\n"
                                       "  </header>\n"
                                       "  <service>%4</service>\n"
                                       "</loginTicketRequest>\n")
                            .arg(idUnico)
                            .arg(textoIso(ahora.addSecs(-600)), textoIso(ahora.addSecs(600)), EscapaXml(servicio.trimmed()));
    return xml.toUtf8();
}

QByteArray ClienteWsaa::FirmaCms(const QByteArray& pedido, const QString& certificado, const QString& clavePrivada,
                                 QString& error) {
    // Errors left in the queue by earlier OpenSSL work would otherwise be reported by errorOpenSsl
    // as the cause of a failure here.
    ERR_clear_error();
    const QByteArray certPem = leeArchivo(certificado);
    const QByteArray clavePem = leeArchivo(clavePrivada);
    if (certPem.isEmpty()) {
        error = QStringLiteral("No se pudo leer el certificado (.crt)");
        return QByteArray();
    }
    if (clavePem.isEmpty()) {
        error = QStringLiteral("No se pudo leer la clave privada (.key)");
        return QByteArray();
    }
    // A memory BIO of this kind reads the array in place without copying it, so certPem and
    // clavePem must outlive their BIOs. Being declared earlier, they are destroyed later.
    std::unique_ptr<BIO, decltype(&BIO_free)> bioCert(BIO_new_mem_buf(certPem.constData(), static_cast<int>(certPem.size())),
                                                      &BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bioClave(
        BIO_new_mem_buf(clavePem.constData(), static_cast<int>(clavePem.size())), &BIO_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(PEM_read_bio_X509(bioCert.get(), nullptr, nullptr, nullptr),
                                                     &X509_free);
    if (!cert) {
        error = QStringLiteral("El certificado (.crt) no tiene un formato válido");
        return QByteArray();
    }
    // A key protected by a pass phrase is refused here instead of asking on a console.
    static pem_password_cb* sinClave = [](char*, int, int, void*) -> int { return 0; };
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> clave(
        PEM_read_bio_PrivateKey(bioClave.get(), nullptr, sinClave, nullptr), &EVP_PKEY_free);
    if (!clave) {
        error = QStringLiteral("La clave privada (.key) no tiene un formato válido o está protegida con contraseña");
        return QByteArray();
    }
    // Checked before signing so that a mismatched pair gets a message naming both files instead of
    // a general signing failure.
    if (X509_check_private_key(cert.get(), clave.get()) != 1) {
        error = QStringLiteral("La clave privada (.key) no corresponde al certificado (.crt)");
        ERR_clear_error();
        return QByteArray();
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> contenido(BIO_new_mem_buf(pedido.constData(), static_cast<int>(pedido.size())),
                                                        &BIO_free);
    // CMS_BINARY signs the bytes exactly as given, without line-end translation. As CMS_DETACHED
    // is not passed, the request travels inside the signature.
    std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        CMS_sign(cert.get(), clave.get(), nullptr, contenido.get(), CMS_BINARY | CMS_NOSMIMECAP), &CMS_ContentInfo_free);
    if (!cms) {
        error = QStringLiteral("No se pudo firmar el pedido de ticket (%1)").arg(errorOpenSsl());
        return QByteArray();
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> salida(BIO_new(BIO_s_mem()), &BIO_free);
    if (i2d_CMS_bio(salida.get(), cms.get()) != 1) {
        error = QStringLiteral("No se pudo firmar el pedido de ticket (%1)").arg(errorOpenSsl());
        return QByteArray();
    }
    // `datos` points into memory owned by `salida`; the QByteArray copies it before the BIO is
    // freed on return.
    char* datos = nullptr;
    const long largo = BIO_get_mem_data(salida.get(), &datos);
    return QByteArray(datos, static_cast<qsizetype>(largo)).toBase64();
}

// The signed request goes in unescaped because the base64 alphabet has no character that XML
// treats specially. Any other text would need EscapaXml.
QByteArray ClienteWsaa::ArmaSobreLogin(const QByteArray& cmsBase64) {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                             "xmlns:wsaa=\"http://wsaa.view.sua.dvadac.desein.afip.gov\">"
                             "<soapenv:Header/><soapenv:Body><wsaa:loginCms><wsaa:in0>") +
           cmsBase64 + QByteArrayLiteral("</wsaa:in0></wsaa:loginCms></soapenv:Body></soapenv:Envelope>");
}

std::optional<TicketAcceso> ClienteWsaa::LeeRespuestaLogin(const QByteArray& cuerpo, QString& error, bool* yaAutenticado) {
    // Reset first, so the caller's flag is right on every return.
    if (yaAutenticado) *yaAutenticado = false;
    const QString falla = textoElemento(cuerpo, QStringLiteral("faultstring"));
    const QString codigoFalla = textoElemento(cuerpo, QStringLiteral("faultcode"));
    // Faults are looked for before the ticket. The flag comes from the fault code, not its text,
    // and is searched for inside the code because a prefix may stand before it.
    if (!falla.isEmpty() || !codigoFalla.isEmpty()) {
        if (yaAutenticado) *yaAutenticado = codigoFalla.contains(QLatin1String("alreadyAuthenticated"), Qt::CaseInsensitive);
        error = QStringLiteral("El servicio de autenticación rechazó el pedido: %1")
                    .arg(falla.trimmed().isEmpty() ? codigoFalla : falla.trimmed());
        return std::nullopt;
    }
    // The content of loginCmsReturn is itself an XML document carried as text. Reading the element
    // undoes the escaping, and the result is then searched as a document of its own.
    const QString ticketXml = textoElemento(cuerpo, QStringLiteral("loginCmsReturn"));
    if (ticketXml.trimmed().isEmpty()) {
        error = QStringLiteral("El servicio de autenticación respondió sin ticket de acceso");
        return std::nullopt;
    }
    const QByteArray t = ticketXml.toUtf8();
    TicketAcceso ticket;
    ticket.token = textoElemento(t, QStringLiteral("token")).trimmed();
    ticket.sign = textoElemento(t, QStringLiteral("sign")).trimmed();
    ticket.generado = QDateTime::fromString(textoElemento(t, QStringLiteral("generationTime")).trimmed(), Qt::ISODateWithMs);
    ticket.expira = QDateTime::fromString(textoElemento(t, QStringLiteral("expirationTime")).trimmed(), Qt::ISODateWithMs);
    if (ticket.token.isEmpty() || ticket.sign.isEmpty() || !ticket.expira.isValid()) {
        error = QStringLiteral("El ticket de acceso recibido está incompleto");
        return std::nullopt;
    }
    return ticket;
}

// `error` is written only on failure and is not cleared on success, so callers should test the
// returned optional and not the text.
std::optional<TicketAcceso> ClienteWsaa::ObtieneTicket(const ConfigWsaa& config, QString& error) {
    // One reading of the clock serves the validity checks and the request times alike.
    const QDateTime ahora = base::Clock::workstationNow();
    const QString clave = claveTicket(config);
    {
        std::lock_guard<std::mutex> l(cerrojo());
        auto it = memoria().constFind(clave);
        // When the ticket in memory has run out, the file is still tried, as another process
        // sharing the folder may have stored a newer one there. The copy is returned while the
        // lock is held.
        if (it != memoria().constEnd() && it->Vigente(ahora)) return *it;
        if (auto guardado = leeTicketGuardado(clave); guardado && guardado->Vigente(ahora)) {
            memoria().insert(clave, *guardado);
            return guardado;
        }
    }
    // The seconds since 1970 serve as the request's id; they fit in 32 unsigned bits until the
    // year 2106.
    const QByteArray pedido = ArmaPedidoTicket(config.servicio, ahora, static_cast<quint32>(ahora.toSecsSinceEpoch()));
    const QByteArray cms = FirmaCms(pedido, config.certificado, config.clavePrivada, error);
    if (cms.isEmpty()) return std::nullopt;
    // Counted before sending, so a login that gets no answer counts too, while a request that
    // could not be signed does not.
    ++logins();
    const RespuestaHttp r = EnviaSoap(config.url, ArmaSobreLogin(cms), QString(), config.https);
    if (!r.enviado) {
        error = QStringLiteral("Servicio de autenticación: %1").arg(r.error);
        return std::nullopt;
    }
    bool yaAutenticado = false;
    auto ticket = LeeRespuestaLogin(r.cuerpo, error, &yaAutenticado);
    if (!ticket) {
        // Trying again at once would meet the same refusal, so the service's text is replaced by
        // one telling the operator to wait.
        if (yaAutenticado)
            error = QStringLiteral("El servicio de autenticación ya entregó un ticket vigente para este certificado y "
                                   "este programa no lo conserva; vuelva a intentarlo cuando ese ticket venza");
        else if (r.estado >= 400 && error.isEmpty())
            error = QStringLiteral("El servicio de autenticación respondió con el estado HTTP %1").arg(r.estado);
        return std::nullopt;
    }
    // Map and file are updated under one lock, so a change of folder or a cleanup cannot fall
    // between the two.
    std::lock_guard<std::mutex> l(cerrojo());
    memoria().insert(clave, *ticket);
    guardaTicket(clave, *ticket);
    return ticket;
}

// The map is emptied because its tickets belong to the previous folder, whose files stay where
// they are. An empty path goes back to the program's data folder.
void ClienteWsaa::setCarpetaTickets(const QString& c) {
    std::lock_guard<std::mutex> l(cerrojo());
    carpeta() = c;
    memoria().clear();
}

// Only the current folder is cleaned. The next ObtieneTicket has to log in again, which the agency
// refuses while a forgotten ticket is still valid.
void ClienteWsaa::LimpiaTickets() {
    std::lock_guard<std::mutex> l(cerrojo());
    memoria().clear();
    const QDir d(carpetaTickets());
    for (const QString& f : d.entryList({QStringLiteral("wsaa-ticket-*.txt")}, QDir::Files)) QFile::remove(d.filePath(f));
}

int ClienteWsaa::LoginsEnviados() { return logins(); }

} // namespace net
