#include "base/ArchivoSeguro.h"
#include "base/Paths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

constexpr qsizetype kTamBuffer = 64 * 1024;

QString causa(int err) {
    switch (err) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("el disco está lleno");
    case EFBIG: return QStringLiteral("el archivo supera el tamaño que el sistema permite");
    case EACCES:
    case EPERM: return QStringLiteral("no hay permiso para escribirlo");
    case EROFS: return QStringLiteral("el disco no admite escritura");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("la carpeta no existe");
    case EISDIR: return QStringLiteral("el nombre es el de una carpeta");
    case EIO: return QStringLiteral("error de lectura o escritura en el disco");
    case ENAMETOOLONG: return QStringLiteral("el nombre es demasiado largo");
    default: return QStringLiteral("error del sistema %1").arg(err);
    }
}

bool escribeTodo(int fd, const char* datos, qsizetype n, int& err) {
    qsizetype hecho = 0;
    while (hecho < n) {
        const ssize_t r = ::write(fd, datos + hecho, size_t(n - hecho));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            err = r < 0 ? errno : ENOSPC;
            return false;
        }
        hecho += r;
    }
    return true;
}

// The rights a new file gets: the usual ones less the user's mask (read from the system, so that
// the mask is never changed while other threads create files).
mode_t derechosNuevos() {
    QFile estado(QStringLiteral("/proc/self/status"));
    if (estado.open(QIODevice::ReadOnly))
        for (const QByteArray& linea : estado.readAll().split('\n'))
            if (linea.startsWith("Umask:")) {
                bool ok = false;
                const uint mascara = linea.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return 0666 & ~mode_t(mascara);
            }
    return 0644;
}

void sincronizaCarpeta(const QString& carpeta) {
    const int dfd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

} // namespace

// The temporary file as a device: writes gather in a buffer and go to the file in large blocks;
// the first failure is kept (with the system's reason) and every later write fails.
struct ArchivoSeguro::Dispositivo : QIODevice {
    int fd;
    QByteArray buffer;
    int err = 0;
    explicit Dispositivo(int f) : fd(f) { buffer.reserve(kTamBuffer); }
    bool isSequential() const override { return true; }
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* datos, qint64 n) override {
        if (err) return -1;
        if (buffer.size() + n > kTamBuffer) {
            if (!vacia()) return -1;
            if (n >= kTamBuffer) return escribeTodo(fd, datos, n, err) ? n : -1;
        }
        buffer.append(datos, n);
        return n;
    }
    bool vacia() {
        if (err) return false;
        if (!buffer.isEmpty() && !escribeTodo(fd, buffer.constData(), buffer.size(), err)) return false;
        buffer.clear();
        return true;
    }
};

ArchivoSeguro::ArchivoSeguro(const QString& ruta, Acceso acceso) : m_ruta(ruta), m_destino(ruta), m_acceso(acceso) {}

ArchivoSeguro::~ArchivoSeguro() { descarta(); }

bool ArchivoSeguro::falla(int err) {
    m_fallo = true;
    m_error = MensajeEscritura(m_ruta, err);
    descarta();
    return false;
}

bool ArchivoSeguro::falla(const QString& motivo) {
    m_fallo = true;
    m_error = QStringLiteral("No se pudo escribir el archivo %1: %2.").arg(QDir::toNativeSeparators(m_ruta), motivo);
    descarta();
    return false;
}

bool ArchivoSeguro::abre() {
    if (m_fd >= 0) return true;
    m_fallo = false;
    m_error.clear();
    if (m_ruta.trimmed().isEmpty()) return falla(QStringLiteral("no se indicó el nombre"));
    QFileInfo info(QFileInfo(m_ruta).absoluteFilePath());
    if (info.isSymLink()) {
        // A file that holds a secret is never written through a link planted in its place; any
        // other file is written where the link leads, as the operator set it up.
        if (m_acceso == Acceso::Privado) return falla(QStringLiteral("el nombre es un enlace"));
        info = QFileInfo(info.symLinkTarget());
    }
    m_destino = info.absoluteFilePath();
    const QByteArray destino = QFile::encodeName(m_destino);
    struct stat st {};
    if (::stat(destino.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return falla(EISDIR);
        if (!S_ISREG(st.st_mode)) return falla(QStringLiteral("no es un archivo común"));
        // A file without write permission was protected on purpose: it is not replaced.
        if (::faccessat(AT_FDCWD, destino.constData(), W_OK, AT_EACCESS) != 0) return falla(errno == EROFS ? EROFS : EACCES);
    }
    const QString carpeta = info.absolutePath();
    BorraTemporalesViejos(carpeta, info.fileName());
    QByteArray plantilla = QFile::encodeName(carpeta + QStringLiteral("/.") + info.fileName()) + ".XXXXXX.tmp";
    const int fd = ::mkostemps(plantilla.data(), 4, O_CLOEXEC);
    if (fd < 0) return falla(errno);
    m_fd = fd;
    m_temporal = QFile::decodeName(plantilla);
    // The lock tells a cleanup at another start that this file is being written.
    ::flock(fd, LOCK_EX | LOCK_NB);
    m_dispositivo = std::make_unique<Dispositivo>(fd);
    m_dispositivo->open(QIODevice::WriteOnly);
    return true;
}

QIODevice* ArchivoSeguro::dispositivo() { return m_dispositivo.get(); }

bool ArchivoSeguro::escribe(const QByteArray& bytes) {
    if (m_fd < 0) {
        if (!m_fallo) falla(QStringLiteral("el archivo no se abrió"));
        return false;
    }
    if (m_dispositivo->write(bytes) == bytes.size()) return true;
    return falla(m_dispositivo->err ? m_dispositivo->err : EIO);
}

bool ArchivoSeguro::confirma() {
    if (m_fd < 0) {
        if (!m_fallo) falla(QStringLiteral("el archivo no se abrió"));
        return false;
    }
    if (!m_dispositivo->vacia()) return falla(m_dispositivo->err ? m_dispositivo->err : EIO);
    // A writer that worked by the file's name (the workbook writer, the printer) may have made a
    // new file under it: what is put in place is what the name holds, brought to the disk.
    const QByteArray temporal = QFile::encodeName(m_temporal);
    int fd = m_fd;
    struct stat propio {}, nombrado {};
    if (::fstat(m_fd, &propio) != 0 || ::stat(temporal.constData(), &nombrado) != 0) return falla(errno ? errno : EIO);
    if (propio.st_ino != nombrado.st_ino || propio.st_dev != nombrado.st_dev) {
        fd = ::open(temporal.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return falla(errno);
    }
    mode_t derechos = derechosNuevos();
    struct stat viejo {};
    if (m_acceso == Acceso::Privado) derechos = 0600;
    else if (::stat(QFile::encodeName(m_destino).constData(), &viejo) == 0) derechos = viejo.st_mode & 07777;
    int err = 0;
    if (::fsync(fd) != 0) err = errno;
    if (!err && ::fchmod(fd, derechos) != 0) err = errno;
    if (fd != m_fd) ::close(fd);
    if (err) return falla(err);
    if (::rename(temporal.constData(), QFile::encodeName(m_destino).constData()) != 0) return falla(errno);
    m_temporal.clear();
    ::close(m_fd);
    m_fd = -1;
    m_dispositivo.reset();
    // The new name itself reaches the disk with the folder.
    sincronizaCarpeta(QFileInfo(m_destino).absolutePath());
    return true;
}

void ArchivoSeguro::descarta() {
    if (!m_temporal.isEmpty()) ::unlink(QFile::encodeName(m_temporal).constData());
    m_temporal.clear();
    m_dispositivo.reset();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool GrabaArchivo(const QString& ruta, const QByteArray& bytes, QString* error, ArchivoSeguro::Acceso acceso) {
    ArchivoSeguro f(ruta, acceso);
    const bool ok = f.abre() && f.escribe(bytes) && f.confirma();
    if (!ok && error) *error = f.error();
    return ok;
}

QString MensajeEscritura(const QString& ruta, int err) {
    return QStringLiteral("No se pudo escribir el archivo %1: %2.").arg(QDir::toNativeSeparators(ruta), causa(err));
}

int BorraTemporalesViejos(const QString& carpeta, const QString& nombre) {
    static const QRegularExpression propio(QStringLiteral("^\\.(.+)\\.([A-Za-z0-9]{6}|[0-9a-f]{12})\\.tmp$"));
    static const QRegularExpression antiguo(QStringLiteral("^(secretos\\.json|BASES\\.TXT)\\.[A-Za-z0-9]{6}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QByteArray dir = QFile::encodeName(carpeta);
    DIR* d = ::opendir(dir.constData());
    if (!d) return 0;
    struct Candidato {
        QByteArray ruta;
        bool antiguo;
    };
    QList<Candidato> candidatos;
    while (const dirent* e = ::readdir(d)) {
        const QString n = QFile::decodeName(e->d_name);
        auto m = propio.match(n);
        QString de;
        bool deAntes = false;
        if (m.hasMatch()) de = m.captured(1);
        else if ((m = antiguo.match(n)).hasMatch()) de = m.captured(1), deAntes = true;
        else continue;
        if (!nombre.isEmpty() && de.compare(nombre, deAntes ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0) continue;
        candidatos << Candidato{dir + '/' + e->d_name, deAntes};
    }
    ::closedir(d);
    int borrados = 0;
    for (const Candidato& c : candidatos) {
        const int fd = ::open(c.ruta.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        // Only a file of this user that no write holds; one of an older version's names only with
        // the owner-only rights its writer gave it (a copy the operator made keeps other rights).
        bool suyo = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
        if (c.antiguo && (st.st_mode & 07777) != 0600) suyo = false;
        if (suyo && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(c.ruta.constData()) == 0) ++borrados;
        ::close(fd);
    }
    return borrados;
}

int BorraTemporalesAlIniciar() { return BorraTemporalesViejos(dataDir()) + BorraTemporalesViejos(tempDir()); }

} // namespace base
