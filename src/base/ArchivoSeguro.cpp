#include "base/ArchivoSeguro.h"
#include "base/Paths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringList>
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

// Whether the user `uid` belongs to the group `gid` (as his own group or as one more): the
// system's user and group lists say it. A user the lists do not know belongs to none.
bool esMiembro(uid_t uid, gid_t gid) {
    passwd pw{}, *hallado = nullptr;
    char buf[4096];
    if (::getpwuid_r(uid, &pw, buf, sizeof buf, &hallado) != 0 || !hallado) return false;
    if (pw.pw_gid == gid) return true;
    int n = 64;
    for (int intento = 0; intento < 4; ++intento) {
        std::vector<gid_t> grupos(static_cast<size_t>(n));
        int m = n;
        if (::getgrouplist(pw.pw_name, pw.pw_gid, grupos.data(), &m) >= 0)
            return std::find(grupos.begin(), grupos.begin() + m, gid) != grupos.begin() + m;
        n = std::max(m, n * 2);
    }
    return false;
}

// Whether a user other than this one can add, remove or replace names in the folder: its owner
// (root aside, who can anyway), anyone through the others' write right, the members of its group
// through the group's. A group of this user alone (the private group named after him, with no other
// member listed) lets nobody else in.
bool otrosEscribenEn(const QString& carpeta) {
    struct stat st {};
    if (::stat(QFile::encodeName(carpeta).constData(), &st) != 0) return true;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return true;
    if (st.st_mode & S_IWOTH) return true;
    if (!(st.st_mode & S_IWGRP)) return false;
    passwd pw{}, *yo = nullptr;
    char bufU[4096];
    if (::getpwuid_r(::geteuid(), &pw, bufU, sizeof bufU, &yo) != 0 || !yo || yo->pw_gid != st.st_gid) return true;
    group gr{}, *g = nullptr;
    char bufG[16384];
    if (::getgrgid_r(st.st_gid, &gr, bufG, sizeof bufG, &g) != 0 || !g) return true;
    if (qstrcmp(g->gr_name, yo->pw_name) != 0) return true;
    for (char** m = g->gr_mem; m && *m; ++m)
        if (qstrcmp(*m, yo->pw_name) != 0) return true;
    return false;
}

// The rights of one class of users (6 owner, 3 group, 0 the others) in a mode: read 4, write 2,
// execute 1.
unsigned clase(mode_t modo, int desplazamiento) { return (unsigned(modo) >> desplazamiento) & 7u; }

QString queDejaria(unsigned perdidos) {
    QStringList q;
    if (perdidos & 4u) q << QStringLiteral("leerlo");
    if (perdidos & 2u) q << QStringLiteral("escribirlo");
    if (perdidos & 1u) q << QStringLiteral("ejecutarlo");
    return q.join(QStringLiteral(" ni "));
}

// Why the old file `st` cannot be replaced by one of the owner `dueno`, the group `grupo` and the
// rights `modo` (empty when it can). Root keeps any owner and group; another user keeps the group
// when he belongs to it, and the file becomes his. That is only allowed while everyone who could
// use the old file still can: its owner through the group's or the others' rights of the new
// file, its group's members (when the group changes) through the others' rights. A private file
// answers only for its owner (its group and the others lose their rights on purpose).
QString motivoPerdida(const struct stat& st, uid_t dueno, gid_t grupo, mode_t modo, bool privado) {
    if (dueno != st.st_uid && st.st_uid != 0) {
        const bool delGrupo = esMiembro(st.st_uid, grupo);
        const unsigned perdidos = clase(st.st_mode, 6) & ~clase(modo, delGrupo ? 3 : 0);
        if (perdidos)
            return QStringLiteral("el archivo es del usuario %1, que reemplazado por este usuario dejaría de poder %2 "
                                  "(no se lo permitirían ni los derechos del grupo %3 ni los de los demás)")
                .arg(nombreUsuario(st.st_uid), queDejaria(perdidos), nombreGrupo(grupo));
    }
    if (!privado && grupo != st.st_gid) {
        const unsigned perdidos = clase(st.st_mode, 3) & ~clase(modo, 0);
        if (perdidos)
            return QStringLiteral("el archivo es del grupo %1, al que este usuario no pertenece, y reemplazado sus "
                                  "miembros dejarían de poder %2")
                .arg(nombreGrupo(st.st_gid), queDejaria(perdidos));
    }
    return QString();
}

// The group the new file gets where this user cannot give it the old one's: the folder's, in a
// folder that hands its group to new files, else the user's own.
gid_t grupoDeLaCarpeta(const QString& carpeta) {
    struct stat st {};
    if (::stat(QFile::encodeName(carpeta).constData(), &st) == 0 && (st.st_mode & S_ISGID)) return st.st_gid;
    return ::getegid();
}

// The rights the new file gets in place of the old one `st`: the same, but the set-id rights of
// an owner or a group it does not keep.
mode_t derechosHeredados(const struct stat& st, uid_t dueno, gid_t grupo) {
    mode_t m = st.st_mode & 07777;
    if (dueno != st.st_uid) m &= ~mode_t(S_ISUID);
    if (grupo != st.st_gid) m &= ~mode_t(S_ISGID);
    return m;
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
        // links stay as they were. Only links in folders no other user can write are followed: in
        // a shared folder a colleague could have planted one under the name of this user's file,
        // and the save would overwrite whatever it leads to.
        if (m_acceso == Acceso::Privado) return falla(QStringLiteral("el nombre es un enlace"));
        for (int saltos = 0; info.isSymLink(); ++saltos) {
            if (saltos == 40) return falla(ELOOP);
            if (otrosEscribenEn(info.absolutePath()))
                return falla(QStringLiteral("el nombre es un enlace en una carpeta en la que otros usuarios pueden "
                                            "escribir, y no se escribe a través de él"));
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
        // The new file takes the old one's owner and group where the system lets this user give
        // them; where not, the file is replaced only if nobody loses the use of it.
        const bool root = ::geteuid() == 0;
        const uid_t dueno = root ? st.st_uid : ::geteuid();
        const gid_t grupo = root || esGrupoPropio(st.st_gid) ? st.st_gid : grupoDeLaCarpeta(info.absolutePath());
        const mode_t modo = m_acceso == Acceso::Privado ? mode_t(0600) : derechosHeredados(st, dueno, grupo);
        if (const QString motivo = motivoPerdida(st, dueno, grupo, modo, m_acceso == Acceso::Privado); !motivo.isEmpty())
            return falla(motivo);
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
    // The file the rename replaces is the name itself: a link put there since the start is replaced,
    // never read for rights to give the new file.
    const bool hayViejo = ::lstat(QFile::encodeName(m_destino).constData(), &viejo) == 0 && S_ISREG(viejo.st_mode);
    int err = 0;
    QString motivo;
    if (::fsync(fd) != 0) err = errno;
    if (!err && hayViejo) {
        // The old file's owner and group first (a change of owner clears the set-id rights): all
        // of them for root, the group for its member. Then, whatever could not be kept, nobody
        // may lose the use of the file (the old file may have changed since the check at the
        // start).
        const bool root = ::geteuid() == 0;
        const uid_t dueno = root ? viejo.st_uid : uid_t(-1);
        const gid_t grupo = root || esGrupoPropio(viejo.st_gid) ? viejo.st_gid : gid_t(-1);
        uid_t duenoNuevo = nombrado.st_uid;
        gid_t grupoNuevo = nombrado.st_gid;
        if ((dueno != uid_t(-1) && dueno != duenoNuevo) || (grupo != gid_t(-1) && grupo != grupoNuevo)) {
            if (::fchown(fd, dueno, grupo) != 0) {
                motivo =
                    QStringLiteral("no se le pudo dar el dueño y el grupo del archivo que reemplaza (%1)").arg(causa(errno));
            } else {
                if (dueno != uid_t(-1)) duenoNuevo = dueno;
                if (grupo != gid_t(-1)) grupoNuevo = grupo;
            }
        }
        derechos = m_acceso == Acceso::Privado ? mode_t(0600) : derechosHeredados(viejo, duenoNuevo, grupoNuevo);
        if (motivo.isEmpty()) motivo = motivoPerdida(viejo, duenoNuevo, grupoNuevo, derechos, m_acceso == Acceso::Privado);
    } else if (m_acceso == Acceso::Privado) {
        derechos = 0600;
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
    QList<QByteArray> candidatos, companeros;
    while (const dirent* e = ::readdir(d)) {
        QByteArray n(e->d_name);
        // A database engine that wrote a temporary file by its name (the upgrade's copy) keeps its
        // journal beside it: it goes with the temporary file it belongs to.
        QByteArray companero;
        for (const char* sufijo : {"-journal", "-wal", "-shm"})
            if (n.endsWith(QByteArray(kMarca) + sufijo)) companero = sufijo;
        if (!companero.isEmpty()) n.chop(companero.size());
        if (n.size() < 1 + 1 + 7 + kLargoMarca || n.at(0) != '.' || !n.endsWith(kMarca)) continue;
        const QByteArray resto = n.left(n.size() - kLargoMarca); // ".<name>.XXXXXX"
        if (resto.at(resto.size() - 7) != '.') continue;
        bool azar = true;
        for (qsizetype k = resto.size() - 6; k < resto.size(); ++k) azar = azar && std::isalnum(uchar(resto.at(k)));
        if (!azar) continue;
        if (!propio.isEmpty() && resto.left(resto.size() - 6) != propio) continue;
        if (companero.isEmpty()) candidatos << dir + '/' + n;
        else companeros << dir + '/' + n + companero;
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
    // A companion whose temporary file is gone (removed now, or before) belongs to no write.
    for (const QByteArray& ruta : companeros) {
        QByteArray temporal = ruta;
        temporal.truncate(temporal.lastIndexOf(kMarca) + kLargoMarca);
        struct stat st {};
        if (::lstat(temporal.constData(), &st) == 0) continue;
        if (::lstat(ruta.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::unlink(ruta.constData()) == 0)
            ++borrados;
    }
    return borrados;
}

int BorraTemporalesAlIniciar() { return BorraTemporalesViejos(dataDir()) + BorraTemporalesViejos(tempDir()); }

} // namespace base
