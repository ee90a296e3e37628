/*
 * Gives a test a tmpfs it can fill to the last byte. The constructor enters a private mount
 * namespace first and mounts second; a failure at either step leaves m_carpeta empty and the
 * reason in m_motivo. Both m_carpeta and m_relleno are set once the mount has worked. Room is
 * controlled through one filler file: llena grows it, dejaLibres cuts it back and libera deletes
 * it.
 */
#include "support/DiscoChico.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testsupport {

namespace {

bool escribe(const char* ruta, const QByteArray& texto) {
    const int fd = ::open(ruta, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The text goes in one write: the kernel takes an id map whole and refuses a second one.
    const bool ok = ::write(fd, texto.constData(), size_t(texto.size())) == texto.size();
    ::close(fd);
    return ok;
}

// A mount namespace of this process, with nothing of it propagated back to the machine's.
bool espacioPropio(QString& motivo) {
    if (::unshare(CLONE_NEWNS) != 0) {
        // Not privileged: a user namespace of our own maps this user to itself and owns the new
        // mount namespace.
        const uid_t uid = ::getuid();
        // Both ids are read before unshare, since in a new user namespace they read as the
        // overflow id until mapped.
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            motivo = QStringLiteral("no se pudo crear un espacio de montaje propio: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        // An unprivileged process may write gid_map only once setgroups is denied, so this comes
        // first.
        escribe("/proc/self/setgroups", "deny");
        // For user 1000 the line is "1000 1000 1": id inside, id outside, one id.
        if (!escribe("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") ||
            !escribe("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1")) {
            motivo = QStringLiteral("no se pudo mapear el usuario en el espacio propio");
            return false;
        }
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        motivo = QStringLiteral("no se pudo aislar el espacio de montaje: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}

} // namespace

DiscoChico::DiscoChico(qint64 bytes, const QString& sobre) {
    QString punto = sobre;
    if (punto.isEmpty()) {
        QTemporaryDir base;
        base.setAutoRemove(false);
        if (!base.isValid()) {
            m_motivo = QStringLiteral("no hay carpeta temporal");
            return;
        }
        punto = base.path();
        m_propia = true;
    }
    const auto abandona = [&] {
        if (m_propia) QDir(punto).removeRecursively();
    };
    if (!espacioPropio(m_motivo)) {
        abandona();
        return;
    }
    const QByteArray opciones = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(punto).constData(), "tmpfs", MS_NOSUID | MS_NODEV, opciones.constData()) != 0) {
        m_motivo = QStringLiteral("no se pudo montar el tmpfs: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        abandona();
        return;
    }
    m_carpeta = punto;
    m_relleno = punto + QStringLiteral("/.relleno");
}

DiscoChico::~DiscoChico() {
    if (m_carpeta.isEmpty()) return;
    ::umount2(QFile::encodeName(m_carpeta).constData(), MNT_DETACH);
    // rmdir removes an empty folder and no more, so files of a mount still in place are not
    // deleted.
    if (m_propia) QDir().rmdir(m_carpeta);
}

void DiscoChico::llena() {
    if (m_carpeta.isEmpty()) return;
    const int fd = ::open(QFile::encodeName(m_relleno).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    static const QByteArray bloque(4096, 'x');
    while (::write(fd, bloque.constData(), size_t(bloque.size())) > 0) {
    }
    // the last bytes that a whole block no longer fits
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
}

void DiscoChico::dejaLibres(qint64 bytes) {
    libera();
    llena();
    const QByteArray relleno = QFile::encodeName(m_relleno);
    const qint64 largo = QFileInfo(m_relleno).size();
    // tmpfs gives back whole pages: with 4096-byte pages, cutting a filler of 1048576 by 10000
    // leaves 1038576 bytes in 254 pages, so 2 of 256 pages, 8192 bytes, come free.
    if (::truncate(relleno.constData(), std::max<qint64>(0, largo - bytes)) != 0) return;
}

bool DiscoChico::soloLectura() {
    if (m_carpeta.isEmpty()) return false;
    // A remount sets these flags anew, so the two of the first mount are repeated.
    return ::mount(nullptr, QFile::encodeName(m_carpeta).constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   nullptr) == 0;
}

void DiscoChico::libera() {
    if (!m_relleno.isEmpty()) QFile::remove(m_relleno);
}

qint64 DiscoChico::libres() const {
    struct statvfs s {};
    if (m_carpeta.isEmpty() || ::statvfs(QFile::encodeName(m_carpeta).constData(), &s) != 0) return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

} // namespace testsupport
