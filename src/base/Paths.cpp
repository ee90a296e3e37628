#include "base/Paths.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {
QString& dataOverride() { static QString d; return d; }
} // namespace

QString programDir() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString dataDir() {
    QString dir = dataOverride();
    if (dir.isEmpty()) dir = qEnvironmentVariable("AGENDA_DATA_DIR");
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.local/share");
        dir += QStringLiteral("/agenda");
    }
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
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

QString findFileNoCase(const QString& dir, const QString& name) {
    QDir d(dir);
    if (d.exists(name)) return d.filePath(name);
    const QStringList entries = d.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& e : entries)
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

} // namespace base
