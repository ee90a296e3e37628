#include "base/ArchivoSeguro.h"
#include "base/Paths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

constexpr qsizetype kTamBuffer = 64 * 1024;

// What ends the name of a temporary file of this writer (".<name>.XXXXXX" before it): a mark no
// name an operator gives a copy ("BASES.TXT.backup", ".notas.backup.tmp") carries, so that the
// clean-up removes only what this writer made.
constexpr char kMarca[] = ".agenda-escritura.tmp";
constexpr int kLargoMarca = sizeof kMarca - 1;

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
    case ELOOP: return QStringLiteral("el nombre lleva por demasiados enlaces (o por enlaces en círculo)");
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

QString nombreUsuario(uid_t uid) {
    passwd pw{}, *hallado = nullptr;
    char buf[1024];
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &hallado) == 0 && hallado) return QString::fromLocal8Bit(pw.pw_name);
    return QString::number(uid);
}

QString nombreGrupo(gid_t gid) {
    group gr{}, *hallado = nullptr;
    char buf[4096];
    if (::getgrgid_r(gid, &gr, buf, sizeof buf, &hallado) == 0 && hallado) return QString::fromLocal8Bit(gr.gr_name);
    return QString::number(gid);
}

bool esGrupoPropio(gid_t gid) {
    if (gid == ::getegid()) return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> grupos(static_cast<size_t>(n));
    const int m = ::getgroups(n, grupos.data());
    return m > 0 && std::find(grupos.begin(), grupos.begin() + m, gid) != grupos.begin() + m;
}

// Why the new file could not keep the owner and group of the old one `st` (empty when it can: the
// user's own file of one of the user's groups, or any file for root). A file replaced by another
// user would otherwise become that user's, and its owner could no longer write it.
QString motivoDueno(const struct stat& st) {
    if (::geteuid() == 0) return QString();
    if (st.st_uid != ::geteuid())
        return QStringLiteral("el archivo es del usuario %1, y reemplazado pasaría a ser de este usuario")
            .arg(nombreUsuario(st.st_uid));
    if (!esGrupoPropio(st.st_gid))
        return QStringLiteral("el archivo es del grupo %1, al que este usuario no pertenece, y reemplazado lo perdería")
            .arg(nombreGrupo(st.st_gid));
    return QString();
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
        // other file is written where the links lead, every one of them followed to the real file
        // (a link that led to another link would otherwise be replaced by the new file), and the
        // links stay as they were.
        if (m_acceso == Acceso::Privado) return falla(QStringLiteral("el nombre es un enlace"));
        for (int saltos = 0; info.isSymLink(); ++saltos) {
            if (saltos == 40) return falla(ELOOP);
            info = QFileInfo(info.symLinkTarget());
        }
    }
    m_destino = info.absoluteFilePath();
    const QByteArray destino = QFile::encodeName(m_destino);
    struct stat st {};
    if (::stat(destino.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return falla(EISDIR);
        if (!S_ISREG(st.st_mode)) return falla(QStringLiteral("no es un archivo común"));
        // A file without write permission was protected on purpose: it is not replaced.
        if (::faccessat(AT_FDCWD, destino.constData(), W_OK, AT_EACCESS) != 0) return falla(errno == EROFS ? EROFS : EACCES);
        // The new file takes the old one's owner and group; where the system does not let this
        // user give them, the file is not taken over.
        if (const QString motivo = motivoDueno(st); !motivo.isEmpty()) return falla(motivo);
    }
    const QString carpeta = info.absolutePath();
    BorraTemporalesViejos(carpeta, info.fileName());
    // Between its making and its lock, the temporary file could be taken for a leftover by the
    // clean-up of another write of the same file (or of another start): one whose lock another
    // holds, or that is no longer under its name once locked, was removed by it, and another is
    // made.
    const QByteArray base = QFile::encodeName(carpeta + QStringLiteral("/.") + info.fileName()) + ".XXXXXX" + kMarca;
    for (int intento = 0;; ++intento) {
        QByteArray plantilla = base;
        const int fd = ::mkostemps(plantilla.data(), kLargoMarca, O_CLOEXEC);
        if (fd < 0) return falla(errno);
        struct stat propio {}, nombrado {};
        const bool bloqueado = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (bloqueado && ::fstat(fd, &propio) == 0 && propio.st_nlink > 0 && ::stat(plantilla.constData(), &nombrado) == 0 &&
            nombrado.st_ino == propio.st_ino && nombrado.st_dev == propio.st_dev) {
            m_fd = fd;
            m_temporal = QFile::decodeName(plantilla);
            break;
        }
        ::close(fd);
        if (intento == 100)
            return falla(QStringLiteral("otro programa borra sus archivos temporales de la carpeta mientras se escriben"));
    }
    m_dispositivo = std::make_unique<Dispositivo>(m_fd);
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
    const bool hayViejo = ::stat(QFile::encodeName(m_destino).constData(), &viejo) == 0;
    if (m_acceso == Acceso::Privado) derechos = 0600;
    else if (hayViejo) derechos = viejo.st_mode & 07777;
    int err = 0;
    QString motivo;
    if (::fsync(fd) != 0) err = errno;
    // the old file's owner and group first (a change of owner clears the set-id rights)
    if (!err && hayViejo && (viejo.st_uid != nombrado.st_uid || viejo.st_gid != nombrado.st_gid)) {
        motivo = motivoDueno(viejo);
        if (motivo.isEmpty() && ::fchown(fd, viejo.st_uid, viejo.st_gid) != 0)
            motivo = QStringLiteral("no se le pudo dar el dueño y el grupo del archivo que reemplaza (%1)").arg(causa(errno));
    }
    if (!err && motivo.isEmpty() && ::fchmod(fd, derechos) != 0) err = errno;
    if (fd != m_fd) ::close(fd);
    if (err) return falla(err);
    if (!motivo.isEmpty()) return falla(motivo);
    if (::rename(temporal.constData(), QFile::encodeName(m_destino).constData()) != 0) {
        const int e = errno;
        // the folder is there: what is gone is the temporary file, removed by another program
        if (e == ENOENT && QFileInfo(QFileInfo(m_destino).absolutePath()).isDir())
            return falla(QStringLiteral("otro programa borró el archivo temporal de la escritura"));
        return falla(e);
    }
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
    const QByteArray dir = QFile::encodeName(carpeta);
    DIR* d = ::opendir(dir.constData());
    if (!d) return 0;
    // ".<name>.XXXXXX" followed by the mark (for `nombre`: its own name before the six characters)
    const QByteArray propio = nombre.isEmpty() ? QByteArray() : '.' + QFile::encodeName(nombre) + '.';
    QList<QByteArray> candidatos;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray n(e->d_name);
        if (n.size() < 1 + 1 + 7 + kLargoMarca || n.at(0) != '.' || !n.endsWith(kMarca)) continue;
        const QByteArray resto = n.left(n.size() - kLargoMarca); // ".<name>.XXXXXX"
        if (resto.at(resto.size() - 7) != '.') continue;
        bool azar = true;
        for (qsizetype k = resto.size() - 6; k < resto.size(); ++k) azar = azar && std::isalnum(uchar(resto.at(k)));
        if (!azar) continue;
        if (!propio.isEmpty() && resto.left(resto.size() - 6) != propio) continue;
        candidatos << dir + '/' + n;
    }
    ::closedir(d);
    int borrados = 0;
    for (const QByteArray& ruta : candidatos) {
        const int fd = ::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {}, nombrado {};
        // Only a regular file of this user that no write holds, still the one under that name.
        const bool suyo = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
        if (suyo && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(ruta.constData(), &nombrado) == 0 &&
            nombrado.st_ino == st.st_ino && nombrado.st_dev == st.st_dev && ::unlink(ruta.constData()) == 0)
            ++borrados;
        ::close(fd);
    }
    return borrados;
}

int BorraTemporalesAlIniciar() { return BorraTemporalesViejos(dataDir()) + BorraTemporalesViejos(tempDir()); }

} // namespace base
