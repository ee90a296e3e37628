/*
 * Carries out FTP work as blocking libcurl requests over one reusable handle. An operation fills a
 * PedidoFtp, realiza turns it into curl options and performs it, and the callbacks move the bytes
 * and note the server's replies, from which the error text is later built. The current remote
 * folder is kept on this side as a list of segments, and names are resolved against it and sent as
 * absolute paths. OpenConnection has to succeed first. Because progress reports let pending events
 * run in the middle of a transfer, m_ocupado turns away calls that arrive before the running one
 * ends.
 */
#include "platform/net/FtpCliente.h"
#include "base/Cede.h"
#include "base/ArchivoSeguro.h"

#include "base/Reentrada.h"
#include "base/Runtime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace net {

// ---------------------------------------------------------------------------------------------
// Listing

void cDirList::Add(quint32 a, const QDateTime& creacion, const QDateTime& acceso, const QDateTime& escritura, qint64 tamano,
                   const QString& nombre) {
    // The bits are tested independently, so an entry may carry several flags at once: DirectoryBit
    // with ReadOnlyBit sets both and leaves the others false.
    cDirItem it;
    it.ReadOnly = a & ReadOnlyBit;
    it.Hidden = a & HiddenBit;
    it.System = a & SystemBit;
    it.Directory = a & DirectoryBit;
    it.Archive = a & ArchiveBit;
    it.Normal = a & NormalBit;
    it.Temporary = a & TemporaryBit;
    it.Compressed = a & CompressedBit;
    it.Offline = a & OfflineBit;
    it.CreationTime = creacion;
    it.LastAccessTime = acceso;
    it.LastWriteTime = escritura;
    it.FileSize = tamano;
    it.Filename = nombre;
    m_items.append(it);
}

// Positions count from 1: with three items 1 to 3 are valid, while 0 and 4 give nullptr. The
// pointer leads into m_items, so it must not be kept across a later change of the list.
const cDirItem* cDirList::Item(int posicion) const {
    if (posicion < 1 || posicion > m_items.size()) return nullptr;
    return &m_items[posicion - 1];
}

// An exact match anywhere in the list wins over one that differs in case. With "LEEME.txt" and
// "leeme.txt" both present, asking for "leeme.txt" gives the second; asking for "Leeme.TXT" gives
// the first.
const cDirItem* cDirList::Item(const QString& nombre) const {
    for (const cDirItem& it : m_items)
        if (it.Filename == nombre) return &it;
    for (const cDirItem& it : m_items)
        if (it.Filename.compare(nombre, Qt::CaseInsensitive) == 0) return &it;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Client

namespace {

// curl_global_init must run before the first handle is made, and once per process is enough;
// call_once keeps that true when clients are built in several threads.
void iniciaCurl() {
    static std::once_flag una;
    std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Pending window events run at most this often during a transfer.
constexpr int kMsEntreEventos = 40;

// Codes without a text here fall back to libcurl's own description, so the result is a usable
// message for unlisted codes too.
QString mensajeCurl(int codigo) {
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("No se encontró el servidor");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("No se pudo conectar con el servidor");
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("El servidor no respondió a tiempo");
    case CURLE_LOGIN_DENIED: return QStringLiteral("El servidor rechazó el usuario o la contraseña");
    case CURLE_USE_SSL_FAILED: return QStringLiteral("El servidor no ofrece una conexión segura (TLS)");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR: return QStringLiteral("No se pudo verificar el certificado del servidor");
    case CURLE_REMOTE_FILE_NOT_FOUND: return QStringLiteral("El archivo no existe en el servidor");
    case CURLE_REMOTE_ACCESS_DENIED: return QStringLiteral("El servidor negó el acceso a la carpeta");
    case CURLE_READ_ERROR: return QStringLiteral("No se pudo leer el archivo local");
    case CURLE_WRITE_ERROR: return QStringLiteral("No se pudo escribir el archivo local");
    case CURLE_ABORTED_BY_CALLBACK: return QStringLiteral("Transferencia interrumpida");
    case CURLE_PARTIAL_FILE: return QStringLiteral("La transferencia quedó incompleta");
    default: return QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(codigo)));
    }
}

// FTP commands are lines of text: a CR or LF inside a name would end the command and start another
// one, and a NUL would cut the C string handed to curl.
bool nombreSeguro(const QString& s) {
    return !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n')) && !s.contains(QChar(0));
}

// A host name, an IPv4 address or a bracketed IPv6 address: nothing that could change the address.
bool hostValido(const QString& h) {
    // The pattern covers the whole text, so "ftp.example.com" and "[::1]" pass, while a slash, an
    // "@" or a ":port" does not. OpenConnection trims the name before asking, which matters
    // because "$" also matches before a final line feed.
    static const QRegularExpression re(
        QStringLiteral("^(?:[A-Za-z0-9](?:[A-Za-z0-9.\\-_]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])$"));
    return re.match(h).hasMatch();
}

// MLSD gives times in UTC. The first 14 digits are enough: a fraction such as ".123" after the
// seconds is dropped. A text that is no date gives an invalid QDateTime.
QDateTime fechaMlsd(const QString& s) {
    QDateTime t = QDateTime::fromString(s.left(14), QStringLiteral("yyyyMMddHHmmss"));
    if (!t.isValid()) return {};
    // fromString took the digits as local time; this only relabels them as UTC, and the conversion
    // on the next line then shifts the clock.
    t.setTimeSpec(Qt::UTC);
    return t.toLocalTime();
}

// An empty filter, "*" and "*.*" accept names without a dot as well. Other filters must match the
// whole name, ignoring case: "*.txt" takes "NOTAS.TXT" but not "notas.txt.bak".
bool coincide(const QString& nombre, const QString& filtro) {
    const QString f = filtro.trimmed();
    if (f.isEmpty() || f == QLatin1String("*") || f == QLatin1String("*.*")) return true;
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(f),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(nombre).hasMatch();
}

// What both listing parsers produce, so that GetDirectoryListing can treat their lines alike. Each
// parser resets it first, and its content counts only when the parser returns true.
struct Entrada {
    quint32 atributos = 0;
    QDateTime modificado;
    qint64 tamano = 0;
    QString nombre;
};

// "type=file;size=6;modify=20240305090703; name"
bool lineaMlsd(const QString& linea, Entrada& e) {
    // The first blank ends the facts, and everything after it is the name, further blanks
    // included: "type=file;size=6; mi nota.txt" gives "mi nota.txt". A line without a blank is no
    // entry.
    const qsizetype blanco = linea.indexOf(QLatin1Char(' '));
    if (blanco < 0) return false;
    e = Entrada{};
    e.nombre = linea.mid(blanco + 1);
    QString tipo;
    // Stays false unless the server sends a "perm" fact with neither "w" nor "a": "perm=r" means
    // read-only, "perm=adfrw" does not, and without the fact the file counts as writable.
    bool soloLectura = false;
    for (const QString& hecho : linea.left(blanco).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype igual = hecho.indexOf(QLatin1Char('='));
        if (igual < 0) continue;
        const QString k = hecho.left(igual).toLower();
        const QString v = hecho.mid(igual + 1);
        if (k == QLatin1String("type")) tipo = v.toLower();
        else if (k == QLatin1String("size") || k == QLatin1String("sizd")) e.tamano = v.toLongLong();
        else if (k == QLatin1String("modify")) e.modificado = fechaMlsd(v);
        else if (k == QLatin1String("perm"))
            soloLectura =
                !v.contains(QLatin1Char('w'), Qt::CaseInsensitive) && !v.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    }
    // These types stand for the listed folder itself and its parent, whatever name the server
    // gives them, so the test on the name below would not catch them all.
    if (tipo == QLatin1String("cdir") || tipo == QLatin1String("pdir")) return false;
    if (e.nombre == QLatin1String(".") || e.nombre == QLatin1String("..")) return false;
    // Whatever is not "dir", a missing type included, is listed as a normal file.
    e.atributos = tipo == QLatin1String("dir") ? cDirList::DirectoryBit : cDirList::NormalBit;
    // Folders are left out because "w" and "a" speak of storing into a file and appending to it;
    // their absence says nothing about a folder.
    if (soloLectura && tipo != QLatin1String("dir")) e.atributos |= cDirList::ReadOnlyBit;
    return true;
}

// A line of a LIST answer, in the Unix form ("drwxr-xr-x 2 u g 4096 Dec 14 15:25 name") or the DOS
// form ("12-14-26  03:25PM  <DIR>  name").
bool lineaList(const QString& linea, Entrada& e) {
    // The groups are type, size, month, day, time or year, and name. Just one blank is consumed
    // before the name, so a name that begins with blanks keeps them. A heading such as "total 12"
    // fits neither pattern and is rejected.
    static const QRegularExpression unix(QStringLiteral(
        "^([dl\\-])[rwxsStT\\-]{9}\\S*\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+(\\w{3})\\s+(\\d{1,2})\\s+(\\d{1,2}:\\d{2}|\\d{4})\\s(.+)$"));
    static const QRegularExpression dos(
        QStringLiteral("^(\\d{2})-(\\d{2})-(\\d{2,4})\\s+(\\d{1,2}):(\\d{2})([AaPp][Mm])\\s+(<DIR>|\\d+)\\s+(.+)$"));
    e = Entrada{};
    if (const auto m = unix.match(linea); m.hasMatch()) {
        e.nombre = m.captured(6);
        if (m.captured(1) == QLatin1String("l")) {
            // A link is listed as "actual -> v2"; only the part before the arrow is a name that
            // can be requested. The link itself is listed as a normal file, even if it leads to a
            // folder.
            const qsizetype flecha = e.nombre.indexOf(QLatin1String(" -> "));
            if (flecha > 0) e.nombre = e.nombre.left(flecha);
        }
        e.atributos = m.captured(1) == QLatin1String("d") ? cDirList::DirectoryBit : cDirList::NormalBit;
        e.tamano = m.captured(2).toLongLong();
        const QString anioOHora = m.captured(5);
        const int anio = anioOHora.contains(QLatin1Char(':')) ? QDate::currentDate().year() : anioOHora.toInt();
        const QString hora = anioOHora.contains(QLatin1Char(':')) ? anioOHora : QStringLiteral("00:00");
        e.modificado =
            QDateTime::fromString(QStringLiteral("%1 %2 %3 %4").arg(m.captured(3)).arg(m.captured(4)).arg(anio).arg(hora),
                                  QStringLiteral("MMM d yyyy H:mm"));
    } else if (const auto m2 = dos.match(linea); m2.hasMatch()) {
        e.nombre = m2.captured(8);
        e.atributos = m2.captured(7) == QLatin1String("<DIR>") ? cDirList::DirectoryBit : cDirList::NormalBit;
        e.tamano = m2.captured(7) == QLatin1String("<DIR>") ? 0 : m2.captured(7).toLongLong();
        int anio = m2.captured(3).toInt();
        // Two-digit years turn at 70: 26 becomes 2026, 69 becomes 2069 and 70 becomes 1970.
        // Four-digit years stay as they are.
        if (anio < 100) anio += anio < 70 ? 2000 : 1900;
        // The remainder turns 12 into 0 before the afternoon is added: 12:05AM gives hour 0,
        // 12:05PM gives 12 and 03:25PM gives 15.
        int hora = m2.captured(4).toInt() % 12;
        if (m2.captured(6).compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0) hora += 12;
        e.modificado =
            QDateTime(QDate(anio, m2.captured(1).toInt(), m2.captured(2).toInt()), QTime(hora, m2.captured(5).toInt()));
    } else {
        return false;
    }
    return e.nombre != QLatin1String(".") && e.nombre != QLatin1String("..");
}

} // namespace

// One request's options and the state its callbacks share.
struct PedidoFtp {
    QByteArray url;
    QList<QByteArray> comandos; // commands sent before the transfer (MKD, DELE, RNFR...)
    // The default asks for no data at all, which suits logins, folder changes, commands and size
    // queries. Uploads, downloads and listings must set it to false.
    bool sinCuerpo = true;
    QByteArray metodo; // a listing command (MLSD) in place of the default LIST
    bool listado = false;
    // Transfers
    QFile* origen = nullptr; // upload
    qint64 tamanoSubida = -1;
    // When set, escribe sends the received bytes here; when null they are gathered in cuerpo.
    QIODevice* destino = nullptr; // download
    QByteArray cuerpo; // listing
    bool progreso = false;
    // Bytes moved so far, raised by lee and escribe. After a binary upload sube compares it with
    // the size the server reports.
    qint64 cuenta = 0;
    qint64 total = 0;
    // Set by the callbacks when the local file fails, so that the error is reported under the
    // local routine's name and not under the network one.
    bool fallaLocal = false;
    // Answers
    qint64 tamano = -1;
    // Filled in by realiza; avisa emits its signals through it.
    cFTP* cliente = nullptr;
    QElapsedTimer reloj;
};

// The connection and what is known of the session. It owns the curl handle, and its address is
// given to cabecera, so it must outlive a running request.
struct cFTP::Estado {
    CURL* curl = nullptr;
    QString servidor;
    QString usuario;
    QByteArray clave;
    int puerto = 21;
    // Empty means the root; "/www/img" is kept as "www" and "img". It changes only after the
    // server has accepted the folder.
    QStringList carpeta; // segments of the current remote folder
    QString ultimaRespuesta; // the server's last reply line
    int codigoRespuesta = 0;

    ~Estado() {
        if (curl) curl_easy_cleanup(curl);
    }
    // libcurl keeps the open connection inside the handle, so replacing the handle also drops the
    // connection. curl may be null afterwards, which realiza and listo check.
    void nuevaConexion() {
        if (curl) curl_easy_cleanup(curl);
        curl = curl_easy_init();
    }
};

namespace {

// Receives the server's replies line by line. In a long reply both "230-Bienvenido" and the
// closing "230 Listo" match, so the last one remains; lines without a three-digit code are
// ignored.
size_t cabecera(char* datos, size_t tam, size_t n, void* p) {
    auto* e = static_cast<cFTP::Estado*>(p);
    // The buffer is not closed by a NUL, so the length has to be passed.
    QString linea = QString::fromUtf8(datos, qsizetype(tam * n)).trimmed();
    static const QRegularExpression re(QStringLiteral("^(\\d{3})[ -]"));
    if (const auto m = re.match(linea); m.hasMatch()) {
        e->ultimaRespuesta = linea;
        e->codigoRespuesta = m.captured(1).toInt();
    }
    // Any other count would make curl abort the request.
    return tam * n;
}

// Reports progress and then lets pending events run. Requests without progreso return at once, so
// no events run in the middle of them.
void avisa(PedidoFtp& p, bool forzar = false) {
    if (!p.progreso || !p.cliente) return;
    // The timer is invalid until the first report, so that one goes out without waiting; later
    // ones need 40 ms to have passed, unless forced.
    if (!forzar && p.reloj.isValid() && p.reloj.elapsed() < kMsEntreEventos) return;
    p.reloj.restart();
    emit p.cliente->FileTransferProgress(p.cuenta, p.total);
    if (p.origen && p.cliente->OcultarMsg) emit p.cliente->ProgresoTexto(cFTP::MuestraMB(p.cuenta, p.total));
    // Code run from here may call this same client while curl_easy_perform is still on the stack;
    // the m_ocupado test in listo turns it away.
    base::CedeAlSistema();
}

// Fills the buffer: reads until it is full or the file ends.
size_t lee(char* buf, size_t tam, size_t n, void* data) {
    auto* p = static_cast<PedidoFtp*>(data);
    const qint64 max = qint64(tam * n);
    qint64 leidos = 0;
    while (leidos < max) {
        const qint64 r = p->origen->read(buf + leidos, max - leidos);
        if (r < 0) {
            // Marked before aborting, because curl's result code alone would not tell sube that
            // the local file was at fault.
            p->fallaLocal = true;
            return CURL_READFUNC_ABORT;
        }
        // End of the file. If nothing was read in this call, the 0 returned below tells curl that
        // the upload is complete.
        if (r == 0) break;
        leidos += r;
    }
    p->cuenta += leidos;
    avisa(*p);
    return size_t(leidos);
}

// Serves downloads and listings alike. A device may take fewer bytes than offered, so the write is
// repeated until the block is through; progress is counted only for downloads.
size_t escribe(char* datos, size_t tam, size_t n, void* data) {
    auto* p = static_cast<PedidoFtp*>(data);
    const qint64 total = qint64(tam * n);
    if (p->destino) {
        qint64 escritos = 0;
        while (escritos < total) {
            const qint64 w = p->destino->write(datos + escritos, total - escritos);
            // Zero counts as a failure too, as the loop would otherwise not end. Returning less
            // than was received makes curl stop with a write error.
            if (w <= 0) {
                p->fallaLocal = true;
                return 0;
            }
            escritos += w;
        }
        p->cuenta += total;
        avisa(*p);
    } else {
        p->cuerpo.append(datos, total);
    }
    return size_t(total);
}

} // namespace

cFTP::cFTP(QObject* parent) : QObject(parent), d(std::make_unique<Estado>()) {
    iniciaCurl();
    d->nuevaConexion();
    if (!d->curl) m_ultimoError = QStringLiteral("InternetOpen error code: 0 Message: no se pudo iniciar el cliente FTP");
}

// Defined here, where Estado is a complete type, because the unique_ptr needs its destructor.
cFTP::~cFTP() = default;

// Chooses between the server's words and our own. A refused command with the reply "550 Permission
// denied" leaves just that line; a timeout leaves the routine's name, "error code: 28" and the
// text of mensajeCurl.
void cFTP::guardaError(int codigo, const QString& rutina) {
    // A command the server refused: its own reply says why.
    const bool rechazo = codigo == CURLE_REMOTE_ACCESS_DENIED || codigo == CURLE_FTP_COULDNT_RETR_FILE ||
                         codigo == CURLE_QUOTE_ERROR || codigo == CURLE_UPLOAD_FAILED || codigo == CURLE_LOGIN_DENIED ||
                         codigo == CURLE_REMOTE_FILE_NOT_FOUND;
    // Codes below 400 are no refusals; such a line would not explain the failure, so the general
    // text is used then.
    if (rechazo && d->codigoRespuesta >= 400) m_ultimoError = d->ultimaRespuesta;
    else m_ultimoError = QStringLiteral("%1 error code: %2 Message: %3").arg(rutina).arg(codigo).arg(mensajeCurl(codigo));
}

// The leading "%2F" makes the path start at the server's root and not at the login folder. With
// port 21, the segments "mis fotos" and "a.txt" end as ":21/%2Fmis%20fotos/a.txt". A final slash
// makes curl treat the address as a folder.
QByteArray cFTP::direccion(const QStringList& segmentos, bool carpeta) const {
    QByteArray host = d->servidor.toUtf8();
    QByteArray u = "ftp://" + host + ':' + QByteArray::number(d->puerto) + "/%2F";
    for (int i = 0; i < segmentos.size(); ++i) {
        if (i > 0) u += '/';
        // Encoding each segment by itself keeps "#", "?" or "%" as part of the name, while the
        // slashes between segments stay separators.
        u += QUrl::toPercentEncoding(segmentos[i]);
    }
    if (carpeta) u += '/';
    return u;
}

// Turns a name into segments counted from the root, without asking the server. From "/www/img",
// "../css/a.css" gives "www", "css", "a.css", and "/datos" gives "datos" alone. Backslashes count
// as slashes, and ".." at the root stays there. An empty name gives the current folder with true,
// so callers that need a file must check for it.
bool cFTP::resuelve(const QString& nombre, QStringList& segmentos) const {
    if (!nombreSeguro(nombre)) return false;
    QString n = nombre.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    segmentos = n.startsWith(QLatin1Char('/')) ? QStringList() : d->carpeta;
    for (const QString& parte : n.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (parte == QLatin1String(".")) continue;
        if (parte == QLatin1String("..")) {
            if (!segmentos.isEmpty()) segmentos.removeLast();
            continue;
        }
        segmentos << parte;
    }
    return true;
}

// The one place where requests are performed; it blocks until curl ends and returns curl's code.
// Since the reset wipes the options, those a request needs must be set here again.
int cFTP::realiza(PedidoFtp& p) {
    CURL* c = d->curl;
    if (!c) return CURLE_FAILED_INIT;
    curl_easy_reset(c); // keeps the open connection
    // Cleared so that guardaError cannot take the reply to an earlier command for the reason of
    // this failure.
    d->ultimaRespuesta.clear();
    d->codigoRespuesta = 0;
    p.cliente = this;
    const QByteArray usuario = d->usuario.toUtf8();
    const QByteArray ca = ArchivoCA.toLocal8Bit();
    const QByteArray proxy = pProxyName.trimmed().toUtf8();
    // Despite its name, pProxyPass is used as the list of hosts to reach without the proxy, not as
    // a password.
    const QByteArray sinProxy = pProxyPass.trimmed().toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, p.url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, d->clave.constData());
    // With RequiereTls a server that offers no TLS makes the request fail; without it, TLS is
    // tried and the session goes on if the server does not offer it.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(RequiereTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // TLS 1.3 servers send session tickets after the handshake, also on a data connection the client
    // only writes to; libcurl closes an upload's connection with them unread, the system then resets
    // it and the server may keep a cut file while it still answers "226". TLS 1.2 sends nothing after
    // the handshake.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2 | CURL_SSLVERSION_MAX_TLSv1_2));
    // Without a file of its own the request relies on libcurl's default certificates.
    if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    // At least 1, because 0 would mean libcurl's own default of 300 seconds, not "no wait".
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(qMax(1, SegundosConexion)));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L);
    // Together with the next option: a transfer that stays below 1 byte per second for 60 seconds
    // ends as a timeout, so a dead connection cannot hang the program, and slow ones may go on.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Goes to the target folder with one CWD for the whole path, not one per segment.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    // "-" asks for active mode on the default local address; null leaves passive mode.
    curl_easy_setopt(c, CURLOPT_FTPPORT, m_pasivo ? nullptr : "-");
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, m_ascii ? 1L : 0L);
    if (!proxy.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
        // The FTP session passes through the proxy unchanged. Without the tunnel an HTTP proxy
        // would get an HTTP request in its place, and commands such as RNFR could not be sent.
        curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 1L);
        if (!sinProxy.isEmpty()) curl_easy_setopt(c, CURLOPT_NOPROXY, sinProxy.constData());
    }
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &cabecera);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, d.get());
    // curl does not copy this list, so it must stay alive until curl_easy_perform returns and is
    // freed only after that.
    curl_slist* comandos = nullptr;
    for (const QByteArray& cmd : p.comandos) comandos = curl_slist_append(comandos, cmd.constData());
    if (comandos) curl_easy_setopt(c, CURLOPT_QUOTE, comandos);
    if (p.sinCuerpo) {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(c, CURLOPT_FILETIME, 1L);
    }
    if (!p.metodo.isEmpty()) curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, p.metodo.constData());
    if (p.origen) {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &lee);
        curl_easy_setopt(c, CURLOPT_READDATA, &p);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(p.tamanoSubida));
    }
    // Without this function curl would write received data to the standard output.
    if (p.destino || p.listado) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &escribe);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &p);
    }
    const CURLcode r = curl_easy_perform(c);
    if (comandos) curl_slist_free_all(comandos);
    if (r == CURLE_OK && p.sinCuerpo) {
        curl_off_t largo = -1;
        // curl gives -1 when the server reported no size; GetFTPFileSize depends on that.
        if (curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &largo) == CURLE_OK) p.tamano = largo;
    }
    return r;
}

// The test that operations pass before touching the connection; on failure it leaves the reason in
// m_ultimoError. It does not set m_ocupado: callers take the guard afterwards, and must have let
// it go before calling another method that asks here.
bool cFTP::listo(const QString& rutina) {
    if (m_ocupado) {
        m_ultimoError = rutina + QStringLiteral(" error code: 0 Message: hay una transferencia en curso");
        return false;
    }
    if (!m_conectado || !d->curl) {
        m_ultimoError = rutina + QStringLiteral(" error code: 0 Message: no hay conexión con el servidor");
        return false;
    }
    return true;
}

void cFTP::CloseConnection() {
    // The handle is in use by the running request, so it cannot be replaced now.
    if (m_ocupado) return;
    if (m_conectado) d->nuevaConexion();
    m_conectado = false;
    d->carpeta.clear();
}

bool cFTP::OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword, const QVariant& sPort) {
    // While busy, listo is sure to return false; it is called for the error text it leaves.
    if (m_ocupado) return listo(QStringLiteral("InternetConnect"));
    // The earlier session ends before the arguments are checked, so a wrong port or host also
    // leaves the client disconnected.
    CloseConnection();
    bool numero = false;
    // The port may come as a number or as text: 21 and " 21 " both work, while an empty text or
    // "ftp" fails the conversion.
    const int puerto = sPort.toString().trimmed().toInt(&numero);
    const QString servidor = sServer.trimmed();
    if (!numero || puerto < 1 || puerto > 65535) {
        m_ultimoError = QStringLiteral("InternetConnect error code: 0 Message: puerto inválido");
        return false;
    }
    if (!hostValido(servidor)) {
        m_ultimoError = QStringLiteral("InternetConnect error code: 0 Message: nombre de servidor inválido");
        return false;
    }
    // CloseConnection renews the handle only after a successful login; this also drops what a
    // failed attempt may have left.
    d->nuevaConexion();
    d->servidor = servidor;
    d->usuario = sUser;
    d->clave = sPassword.toUtf8();
    d->puerto = puerto;
    d->carpeta.clear();
    PedidoFtp p;
    // The login alone: the server's root address without a folder change.
    p.url = "ftp://" + servidor.toUtf8() + ':' + QByteArray::number(puerto) + '/';
    const int r = realiza(p);
    if (r != CURLE_OK) {
        guardaError(r, QStringLiteral("InternetConnect"));
        // Overwritten before it is let go, as clear alone would leave the password's bytes in
        // freed memory.
        d->clave.fill('\0');
        d->clave.clear();
        return false;
    }
    m_conectado = true;
    // The folder the server gave the user: the last 257 reply (PWD).
    static const QRegularExpression pwd(QStringLiteral("^257 \"((?:[^\"]|\"\")*)\""));
    // The reply 257 "/home/ana" becomes "home" and "ana"; a doubled quote inside the path stands
    // for a single one. If the last reply has another form, the current folder stays at the root.
    if (const auto m = pwd.match(d->ultimaRespuesta); m.hasMatch()) {
        QStringList segs;
        resuelve(QLatin1Char('/') + m.captured(1).replace(QLatin1String("\"\""), QLatin1String("\"")), segs);
        d->carpeta = segs;
    }
    return true;
}

// Answers from the folder kept here, without asking the server; an empty list gives "/".
QString cFTP::GetFTPDirectory() {
    if (!m_conectado) {
        m_ultimoError = QStringLiteral("FtpGetCurrentDirectory error code: 0 Message: no hay conexión con el servidor");
        return QString();
    }
    return QLatin1Char('/') + d->carpeta.join(QLatin1Char('/'));
}

// Has the server enter the folder by requesting its address without a body. If it refuses, the
// earlier folder stays current.
bool cFTP::SetFTPDirectory(const QString& sDir) {
    if (!listo(QStringLiteral("FtpSetCurrentDirectory"))) return false;
    QStringList segs;
    if (!resuelve(sDir, segs)) {
        m_ultimoError = QStringLiteral("FtpSetCurrentDirectory error code: 0 Message: nombre inválido");
        return false;
    }
    base::Reentrada guarda(m_ocupado);
    PedidoFtp p;
    p.url = direccion(segs, true);
    const int r = realiza(p);
    if (r != CURLE_OK) {
        guardaError(r, QStringLiteral("FtpSetCurrentDirectory"));
        return false;
    }
    d->carpeta = segs;
    return true;
}

// Checks all the names before sending anything, so a bad second name does not leave the first
// command half done. The commands go in one request, which keeps RNFR and RNTO next to each other
// as FTP requires. Empty names and the root are refused.
bool cFTP::comando(const QString& rutina, const QList<QPair<QByteArray, QString>>& comandos) {
    if (!listo(rutina)) return false;
    PedidoFtp p;
    for (const auto& [verbo, nombre] : comandos) {
        QStringList segs;
        if (nombre.trimmed().isEmpty() || !resuelve(nombre, segs) || segs.isEmpty()) {
            m_ultimoError = rutina + QStringLiteral(" error code: 0 Message: nombre inválido");
            return false;
        }
        // Commands carry the plain UTF-8 path, not the percent-encoded one of the addresses: from
        // "/www", "a b.txt" becomes "DELE /www/a b.txt".
        p.comandos << verbo + " /" + segs.join(QLatin1Char('/')).toUtf8();
    }
    base::Reentrada guarda(m_ocupado);
    // curl needs an address even when only commands matter; the root folder serves for that.
    p.url = direccion({}, true);
    const int r = realiza(p);
    if (r != CURLE_OK) {
        guardaError(r, rutina);
        return false;
    }
    return true;
}

// Both names are resolved against the current folder, so from "/www" renaming "viejo/a.txt" to
// "b.txt" also moves it, to "/www/b.txt".
bool cFTP::RenameFTPFile(const QString& sExisting, const QString& sNewName) {
    return comando(QStringLiteral("RenameFTPFile"), {{"RNFR", sExisting}, {"RNTO", sNewName}});
}
bool cFTP::CreateFTPDirectory(const QString& sDirectory) {
    return comando(QStringLiteral("CreateFTPDirectory"), {{"MKD", sDirectory}});
}
bool cFTP::RemoveFTPDirectory(const QString& sDirectory) {
    return comando(QStringLiteral("RemoveFTPDirectory"), {{"RMD", sDirectory}});
}
bool cFTP::DeleteFTPFile(const QString& sRemote) { return comando(QStringLiteral("DeleteFTPFile"), {{"DELE", sRemote}}); }

// Works from the root even if sDir has no leading slash: "a/b/c" is tried as "/a", "/a/b" and
// "/a/b/c", since MKD makes one level and needs its parent. No result is returned; the current
// folder ends at the last level the server accepted.
void cFTP::FtpCreaArbolDirectorios(const QString& sDir) {
    if (!m_conectado) return;
    const bool existe = SetFTPDirectory(sDir.startsWith(QLatin1Char('/')) ? sDir : QLatin1Char('/') + sDir);
    QString camino;
    for (const QString& parte : sDir.split(QLatin1Char('/'))) {
        if (parte.trimmed().isEmpty()) continue;
        camino += QLatin1Char('/') + parte.trimmed();
        if (existe) {
            SetFTPDirectory(camino);
        } else if (!SetFTPDirectory(camino)) {
            CreateFTPDirectory(camino);
            SetFTPDirectory(camino);
        }
    }
}

// Returns the size, or -1 when the name is unusable, the file does not exist or the server gives
// no size, or -2 when the query itself failed. Only -2 leaves an error text, so callers must word
// the -1 case themselves.
qint64 cFTP::GetFTPFileSize(const QString& sFile) {
    if (!listo(QStringLiteral("FtpFindFirstFile"))) return -2;
    QStringList segs;
    if (sFile.trimmed().isEmpty() || !resuelve(sFile, segs) || segs.isEmpty()) return -1;
    base::Reentrada guarda(m_ocupado);
    PedidoFtp p;
    p.url = direccion(segs, false);
    const int r = realiza(p);
    if (r == CURLE_REMOTE_FILE_NOT_FOUND || (r == CURLE_OK && p.tamano < 0)) return -1;
    if (r != CURLE_OK) {
        guardaError(r, QStringLiteral("FtpFindFirstFile"));
        return -2;
    }
    return p.tamano;
}

// The list belongs to the client and is cleared by the next call, so the pointer must not be kept.
// nullptr means a failure and also a folder where nothing passes the filter.
const cDirList* cFTP::GetDirectoryListing(const QString& sFilter) {
    m_listado.Clear();
    if (!listo(QStringLiteral("FtpFindFirstFile"))) return nullptr;
    base::Reentrada guarda(m_ocupado);
    PedidoFtp p;
    p.url = direccion(d->carpeta, true);
    p.sinCuerpo = false;
    p.listado = true;
    p.metodo = "MLSD";
    int r = realiza(p);
    bool mlsd = true;
    // These codes say that the command is not understood or not supported. Other failures, such as
    // 550 for a forbidden folder, are not repeated with LIST.
    if (r != CURLE_OK && d->codigoRespuesta >= 500 && d->codigoRespuesta <= 504) {
        // A server without MLSD: the classic listing.
        PedidoFtp q;
        q.url = p.url;
        q.sinCuerpo = false;
        q.listado = true;
        r = realiza(q);
        // The text goes back into p so that both forms share the parsing below; mlsd picks the
        // parser.
        p.cuerpo = q.cuerpo;
        mlsd = false;
    }
    if (r != CURLE_OK) {
        guardaError(r, QStringLiteral("FtpFindFirstFile"));
        return nullptr;
    }
    const QStringList lineas =
        QString::fromUtf8(p.cuerpo).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    for (const QString& linea : lineas) {
        Entrada e;
        if (!(mlsd ? lineaMlsd(linea, e) : lineaList(linea, e))) continue;
        if (!coincide(e.nombre, sFilter)) continue;
        // Only the time of the last change is read from the listing, so it stands for all three
        // dates.
        m_listado.Add(e.atributos, e.modificado, e.modificado, e.modificado, e.tamano, e.nombre);
    }
    return m_listado.Count() > 0 ? &m_listado : nullptr;
}

// Sends the file under a temporary name, compares its size in binary mode and then renames it.
// Each step is a request of its own, and the temporary file is removed when one fails for good.
bool cFTP::sube(const QString& sLocal, const QString& sRemote, bool progreso, const QString& rutina) {
    if (!listo(rutina)) return false;
    QStringList segs;
    if (!resuelve(sRemote, segs) || segs.isEmpty()) {
        m_ultimoError = rutina + QStringLiteral(" error code: 0 Message: nombre remoto inválido");
        return false;
    }
    QFile origen(sLocal);
    if (!origen.open(QIODevice::ReadOnly)) {
        m_ultimoError = rutina + QStringLiteral(" error code: 0 Message: no se pudo abrir el archivo local ") + sLocal;
        return false;
    }
    // The bytes go to a temporary name in the same folder and take the real name only once they are
    // all on the server: a transfer cut half-way never leaves the earlier copy empty or cut.
    QStringList temporal = segs;
    // "datos.txt" becomes something like ".datos.txt.9f3c21aa.subiendo"; the random part keeps two
    // uploads of the same file from writing to one temporary name.
    temporal.last() = QLatin1Char('.') + segs.last() + QLatin1Char('.') +
                      QString::number(QRandomGenerator::system()->generate(), 16) + QStringLiteral(".subiendo");
    // The leading slash makes comando resolve these paths from the root, whatever the current
    // folder is.
    const QString rutaTemporal = QLatin1Char('/') + temporal.join(QLatin1Char('/'));
    const QString rutaFinal = QLatin1Char('/') + segs.join(QLatin1Char('/'));
    const auto descartaTemporal = [&] {
        // The DELE is a request too and may replace m_ultimoError; the caller must get the reason
        // of the upload's failure, not that of the cleaning.
        const QString error = m_ultimoError;
        comando(rutina, {{"DELE", rutaTemporal}});
        m_ultimoError = error;
    };
    PedidoFtp p;
    int r = CURLE_OK;
    {
        // Held only for this block: the size query, the renames and the cleaning below go through
        // listo, which would refuse them while m_ocupado is set.
        base::Reentrada guarda(m_ocupado);
        p.url = direccion(temporal, false);
        p.sinCuerpo = false;
        p.origen = &origen;
        p.tamanoSubida = origen.size();
        p.total = p.tamanoSubida;
        p.progreso = progreso;
        if (progreso) emit FileTransferProgress(0, p.total);
        r = realiza(p);
        if (r != CURLE_OK) guardaError(r, p.fallaLocal ? rutina : QStringLiteral("InternetWriteFile"));
    }
    if (r != CURLE_OK) {
        descartaTemporal();
        return false;
    }
    // A binary upload is checked against the size the server kept: a cut file is a failure, not a
    // success. (Text transfers change line ends, so their sizes differ by design.)
    if (!m_ascii) {
        const qint64 kept = GetFTPFileSize(rutaTemporal);
        // cuenta is what was really read and sent: 640 bytes kept of 1000 fails. The -1 and -2 of
        // GetFTPFileSize differ from it as well, so a size that cannot be confirmed counts as a
        // failure.
        if (kept != p.cuenta) {
            m_ultimoError = QStringLiteral("InternetWriteFile2 error code: 0 Message: el servidor guardó %1 de %2 bytes")
                                .arg(kept)
                                .arg(p.cuenta);
            descartaTemporal();
            return false;
        }
    }
    // Some servers refuse to rename onto an existing name: the old copy goes only then, right before.
    if (!comando(rutina, {{"RNFR", rutaTemporal}, {"RNTO", rutaFinal}})) {
        // Kept because the attempts below overwrite it; if they fail too, the first refusal is
        // what gets reported.
        const QString error = m_ultimoError;
        if (!comando(rutina, {{"DELE", rutaFinal}}) || !comando(rutina, {{"RNFR", rutaTemporal}, {"RNTO", rutaFinal}})) {
            m_ultimoError = error;
            descartaTemporal();
            return false;
        }
    }
    // avisa may have skipped the last block because of its 40 ms limit; this makes the bar end
    // full, and only after the rename.
    if (progreso) {
        emit FileTransferProgress(p.cuenta, p.cuenta);
        if (OcultarMsg) emit ProgresoTexto(MuestraMB(p.cuenta, p.cuenta));
    }
    return true;
}

// The local file is opened before the request, so a bad local path fails without touching the
// network. After that one of two calls must end it: descarta when the transfer fails, confirma
// when all bytes have arrived.
bool cFTP::baja(const QString& sLocal, const QString& sRemote, bool progreso, const QString& rutina) {
    if (!listo(rutina)) return false;
    QStringList segs;
    if (!resuelve(sRemote, segs) || segs.isEmpty()) {
        m_ultimoError = rutina + QStringLiteral(" error code: 0 Message: nombre remoto inválido");
        return false;
    }
    base::ArchivoSeguro destino(sLocal);
    if (!destino.abre()) {
        m_ultimoError = rutina + QStringLiteral(" error code: 0 Message: no se pudo crear el archivo local ") + sLocal +
                        QStringLiteral(" (") + destino.error() + QLatin1Char(')');
        return false;
    }
    base::Reentrada guarda(m_ocupado);
    PedidoFtp p;
    p.url = direccion(segs, false);
    p.sinCuerpo = false;
    p.destino = destino.dispositivo();
    p.progreso = progreso;
    // The size is not asked for here, so the total is 0 until the closing signal gives the real
    // count.
    if (progreso) emit FileTransferProgress(0, p.total);
    const int r = realiza(p);
    if (r != CURLE_OK) {
        destino.descarta();
        guardaError(r, p.fallaLocal ? rutina : QStringLiteral("InternetReadFile"));
        return false;
    }
    if (!destino.confirma()) {
        m_ultimoError = rutina + QStringLiteral(" error code: 0 Message: ") + destino.error();
        return false;
    }
    if (progreso) emit FileTransferProgress(p.cuenta, p.cuenta);
    return true;
}

// Without progress no events run during the transfer, so the caller is blocked until it ends.
bool cFTP::SimpleFTPPutFile(const QString& sLocal, const QString& sRemote) {
    return sube(sLocal, sRemote, false, QStringLiteral("SimpleFtpPutFile"));
}

bool cFTP::SimpleFTPGetFile(const QString& sLocal, const QString& sRemote) {
    return baja(sLocal, sRemote, false, QStringLiteral("SimpleFtpGetFile"));
}

// Trims the caller's own strings, which therefore change. An empty one returns false without a new
// error text.
bool cFTP::FTPUploadFile(QString& sLocal, QString& sRemote) {
    sLocal = sLocal.trimmed();
    sRemote = sRemote.trimmed();
    if (sLocal.isEmpty() || sRemote.isEmpty()) return false;
    return sube(sLocal, sRemote, true, QStringLiteral("FtpOpenFile:PutFile"));
}

bool cFTP::FTPDownloadFile(QString& sLocal, QString& sRemote) {
    sLocal = sLocal.trimmed();
    sRemote = sRemote.trimmed();
    if (sLocal.isEmpty() || sRemote.isEmpty()) return false;
    // Asked before the local file is opened, so a missing or empty remote file leaves the local
    // one untouched. GetFTPFileSize has let go of m_ocupado when it returns, and listo can pass
    // again below.
    const qint64 tamano = GetFTPFileSize(sRemote);
    // Each failure says why this transfer failed, never what an earlier command left.
    if (tamano == -1) {
        m_ultimoError = QStringLiteral("FtpOpenFile:GetFile error code: 0 Message: el archivo no existe en el servidor: ") +
                        sRemote;
        return false;
    }
    if (tamano < 0) return false; // the search's own error text
    if (tamano == 0) {
        m_ultimoError = QStringLiteral("FtpOpenFile:GetFile error code: 0 Message: el archivo está vacío: ") + sRemote;
        return false;
    }
    if (!listo(QStringLiteral("FtpOpenFile:GetFile"))) return false;
    // The total is known before the transfer: the bar runs from 0 to the size.
    QStringList segs;
    // The result need not be checked: GetFTPFileSize has just resolved the same name with success.
    resuelve(sRemote, segs);
    base::ArchivoSeguro destino(sLocal);
    if (!destino.abre()) {
        m_ultimoError = QStringLiteral("ftpdownloadfile error code: 0 Message: no se pudo crear el archivo local ") + sLocal +
                        QStringLiteral(" (") + destino.error() + QLatin1Char(')');
        return false;
    }
    base::Reentrada guarda(m_ocupado);
    PedidoFtp p;
    p.url = direccion(segs, false);
    p.sinCuerpo = false;
    p.destino = destino.dispositivo();
    p.progreso = true;
    p.total = tamano;
    emit FileTransferProgress(0, tamano);
    const int r = realiza(p);
    if (r != CURLE_OK) {
        destino.descarta();
        guardaError(r, p.fallaLocal ? QStringLiteral("ftpdownloadfile") : QStringLiteral("InternetReadFile"));
        return false;
    }
    if (!destino.confirma()) {
        m_ultimoError = QStringLiteral("ftpdownloadfile error code: 0 Message: ") + destino.error();
        return false;
    }
    // The count is sent as the total too, so the bar ends full even if the bytes received differ
    // from the size asked before, as in text mode.
    emit FileTransferProgress(p.cuenta, p.cuenta);
    return true;
}

// A megabyte is 1024 * 1024 bytes here: 1572864 bytes come to 1.5 before the format is applied.
QString cFTP::MuestraMB(qint64 sum, qint64 size) {
    const auto mb = [](qint64 bytes) {
        return base::Format(double(bytes) / 1024.0 / 1024.0, QStringLiteral("###,###,###,###.#0"));
    };
    return mb(sum) + QStringLiteral(" de ") + mb(size) + QStringLiteral(" MB");
}

} // namespace net
