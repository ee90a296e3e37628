#include "base/Paths.h"
#include "base/ArchivoSeguro.h"
#include "base/Clock.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {
QString& dataOverride() {
    static QString d;
    return d;
}
} // namespace

QString programDir() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString programName() {
    if (!QCoreApplication::instance()) return QString();
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

namespace {

// The data folder holds the registered connections, the error log and the company database of the
// embedded engine: only its owner may enter it. A folder of this user (reached through a link
// too, since the user chose it) loses the rights it gave others. A group's shared folder (one that
// hands its group to new files: the office set it up so that its members share the data) keeps
// its group's rights and loses the others' (2775 becomes 2770): the company file and the key files
// are the office's, not every local user's. A folder of someone else, a shared one with the sticky
// bit (a temporary folder named as data folder), the home folder and the root are left as they are
// (files with secrets are still written owner-only).
void cierraCarpetaDatos(const QString& dir) {
    const QByteArray p = QFile::encodeName(dir);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) return;
    struct stat st {};
    if (::stat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return;
    if ((st.st_mode & S_ISVTX) != 0) return;
    const QString canonica = QFileInfo(dir).canonicalFilePath();
    if (canonica == QLatin1String("/") || canonica == QFileInfo(QDir::homePath()).canonicalFilePath()) return;
    const mode_t cerrados = (st.st_mode & S_ISGID) != 0 ? mode_t(007) : mode_t(077);
    if ((st.st_mode & cerrados) != 0) ::chmod(p.constData(), st.st_mode & 07777 & ~cerrados);
}
} // namespace

QString dataDir() {
    QString dir = dataOverride();
    if (dir.isEmpty()) dir = qEnvironmentVariable("AGENDA_DATA_DIR");
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.local/share");
        dir += QStringLiteral("/agenda");
    }
    dir = QDir(dir).absolutePath();
    QDir().mkpath(QFileInfo(dir).absolutePath());
    cierraCarpetaDatos(dir);
    return dir;
}

namespace {

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

} // namespace

bool writePrivateFile(const QString& path, const QByteArray& bytes, bool append) {
    const QByteArray name = QFile::encodeName(path);
    if (append) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_APPEND, 0600);
        if (fd < 0) return false;
        // A file left readable by others (an older copy, a restored backup) is closed before the
        // secret goes in.
        // An append is whole or nothing: one cut short (a full disk) is taken back, so the next
        // one does not run on from half a record.
        struct stat antes {};
        const bool medido = ::fstat(fd, &antes) == 0;
        bool ok = medido && ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes);
        if (!ok && medido) (void)::ftruncate(fd, antes.st_size);
        if (::close(fd) != 0) ok = false;
        return ok;
    }
    // A rewrite goes through the program's one writer: owner-only, never through a link, the old
    // content whole until the new one is on the disk.
    return GrabaArchivo(path, bytes, nullptr, ArchivoSeguro::Acceso::Privado);
}

void closePrivateFile(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) return;
    if ((st.st_mode & 077) != 0) ::chmod(p.constData(), st.st_mode & 0600);
}

namespace {

// A folder only this user can enter: created owner-only when missing; an existing one must be a real
// folder (not a link) of this user, and loses any rights it gave others.
bool carpetaPrivada(const QString& dir) {
    const QByteArray p = QFile::encodeName(dir);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(p.constData(), 0700) != 0) return false;
    return true;
}

} // namespace

QString tempDir() {
    // The shared temporary folder is open to everybody: a name there that another user took first
    // (or a link planted in its place) must not receive this user's files.
    const QString dir = QDir::tempPath() + QStringLiteral("/agenda-") + QString::number(getuid());
    if (carpetaPrivada(dir)) return dir;
    const QString propia = dataDir() + QStringLiteral("/tmp");
    carpetaPrivada(propia);
    return propia;
}

void setDataDirForTests(const QString& dir) { dataOverride() = dir; }

namespace {
// The names of the files and folders in a folder (hidden ones included), as the system lists them:
// no file is opened or examined but a link, whose target decides.
QStringList leeNombres(const QString& ruta) {
    QStringList nombres;
    const QByteArray carpeta = QFile::encodeName(ruta);
    DIR* dir = ::opendir(carpeta.constData());
    if (!dir) return nombres;
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        bool entra = e->d_type == DT_REG || e->d_type == DT_DIR;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            const QByteArray completo = carpeta + '/' + n;
            entra = ::stat(completo.constData(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
        }
        if (entra) nombres << QFile::decodeName(n);
    }
    ::closedir(dir);
    return nombres;
}

// The names in a folder, listed again only when the folder changed: a file added, removed or
// renamed changes the folder's modification and change times. The program folder is a system
// folder of thousands of names, and every read of a settings file looks there by name. A listing
// taken within two seconds of the folder's last change is not kept, so that a file system that
// keeps coarse times cannot hide a change made in the same tick.
QStringList nombresDe(const QDir& d) {
    struct Listado {
        qint64 modificado = -1, cambiado = -1;
        QStringList nombres;
    };
    constexpr qint64 kMargen = 2000000000; // ns
    static QMutex mutex;
    static QHash<QString, Listado> listados;
    struct stat st {};
    const QString ruta = d.absolutePath();
    if (::stat(QFile::encodeName(ruta).constData(), &st) != 0) return {};
    const qint64 modificado = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const qint64 cambiado = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    {
        QMutexLocker bloqueo(&mutex);
        const auto it = listados.constFind(ruta);
        if (it != listados.cend() && it->modificado == modificado && it->cambiado == cambiado) return it->nombres;
    }
    const QStringList nombres = leeNombres(ruta);
    const qint64 listado = Clock::workstationNow().toMSecsSinceEpoch() * 1000000;
    QMutexLocker bloqueo(&mutex);
    if (listado - std::max(modificado, cambiado) > kMargen) listados.insert(ruta, Listado{modificado, cambiado, nombres});
    else listados.remove(ruta);
    return nombres;
}
} // namespace

QString findFileNoCase(const QString& dir, const QString& name) {
    QDir d(dir);
    if (d.exists(name)) return d.filePath(name);
    QStringList iguales;
    for (const QString& e : nombresDe(d))
        if (e.compare(name, Qt::CaseInsensitive) == 0) iguales << e;
    if (iguales.size() == 1) return d.filePath(iguales.first());
    // Names that differ only in case: the first of the folder's sorted listing.
    if (iguales.size() > 1)
        for (const QString& e : d.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            if (e.compare(name, Qt::CaseInsensitive) == 0) return d.filePath(e);
    return d.filePath(name);
}

QString dataFile(const QString& name) {
    const QString inData = findFileNoCase(dataDir(), name);
    if (QFileInfo::exists(inData)) return inData;
    for (const QString& dir : {programDir(), programDir() + QStringLiteral("/../share/agenda")}) {
        const QString shipped = findFileNoCase(dir, name);
        if (QFileInfo::exists(shipped)) return shipped;
    }
    return inData;
}

QString localPath(const QString& stored, const QString& base) {
    QString p = stored.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter()) {
        p = p.mid(2);
        while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
        return base.isEmpty() ? p : QDir(base).filePath(p);
    }
    if (QDir::isRelativePath(p) && !base.isEmpty()) return QDir(base).filePath(p);
    return p;
}

QString ParteNombreArchivo(const QString& texto) {
    QString r;
    const QString t = texto.trimmed();
    r.reserve(t.size());
    for (QChar c : t) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Format;
        const bool reservado = QStringLiteral("/\\:*?\"<>|").contains(c);
        r += control || reservado ? QLatin1Char('_') : c;
    }
    if (!r.isEmpty() && r.count(QLatin1Char('.')) == r.size()) r.fill(QLatin1Char('_'));
    r.replace(QLatin1String(".."), QLatin1String("_"));
    // Room for the caller's own additions within the 255 bytes a name may take.
    constexpr int kBytes = 150;
    while (r.toUtf8().size() > kBytes) r.chop(1);
    if (!r.isEmpty() && r.back().isHighSurrogate()) r.chop(1);
    return r;
}

} // namespace base
