/*
 * Searches folders for files that meet a mask or list of extensions, a name, and limits on size,
 * attributes and dates, and offers helpers for drives, paths, dates and icons. Find stores the
 * criteria, resets the counters and hands SearchFolder either one start folder or each drive found
 * by ListDrives. SearchFolder checks the entries of a folder and takes the first that passes,
 * which ends that folder; only a folder without a match leads on into its subfolders. Matches go
 * out through the GetFile signal and the list of found files. The size, attribute and date limits
 * must be set before Find is called.
 */
#include "extras/cFindFiles.h"
#include "base/Cede.h"

#include "base/Dialogs.h"
#include "base/VbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QPainter>
#include <QStorageInfo>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcBusqueda, "agenda.extras.busqueda")

namespace extras {

namespace {

// Names the kernel file system types whose mounts ListDrives keeps out of the drive list.
bool esPseudo(const QByteArray& tipo) {
    static const QSet<QByteArray> pseudo = {
        "proc",    "sysfs",      "devtmpfs", "devpts",   "cgroup", "cgroup2",   "securityfs",  "pstore",
        "debugfs", "tracefs",    "configfs", "fusectl",  "mqueue", "hugetlbfs", "bpf",         "binfmt_misc",
        "autofs",  "rpc_pipefs", "nsfs",     "efivarfs", "ramfs",  "selinuxfs", "overlay_proc"};
    return pseudo.contains(tipo);
}

// Lets the window system paint during a long search; the operator's input waits for the search to
// end (no window of the program runs a search with a button to press meanwhile; StopSearch stays
// open to the caller's own code, e.g. a handler of GetFile).
void cede() { base::CedeAlSistema(); }

// The entry itself (a link is not followed).
bool lstatDe(const QString& ruta, struct stat& st) { return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0; }

} // namespace

cFindFiles::cFindFiles(QObject* parent) : QObject(parent) { ListDrives(); }

// Takes a snapshot of the mounts, so a volume mounted later is unknown until this runs again.
// Roots to search and roots to avoid go to separate lists.
void cFindFiles::ListDrives() {
    m_colDrives.clear();
    m_pseudo.clear();
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        QString raiz = v.rootPath();
        // All roots end in a slash, the same form SearchFolder gives its folders. Without it /proc
        // would miss the prefix test below and the later lookups would fail.
        if (!raiz.endsWith(QLatin1Char('/'))) raiz += QLatin1Char('/');
        if (esPseudo(v.fileSystemType()) || raiz.startsWith(QStringLiteral("/proc/")) ||
            raiz.startsWith(QStringLiteral("/sys/")) || raiz.startsWith(QStringLiteral("/dev/"))) {
            m_pseudo.insert(raiz);
            continue;
        }
        if (!v.isValid() || !v.isReady()) continue;
        // One mount point can be reported more than once; it is listed a single time.
        if (!m_colDrives.contains(raiz)) m_colDrives << raiz;
    }
    m_colDrives.sort();
    // Added even when they are not mounts of their own, so a walk that starts at the root also
    // stops at them.
    for (const char* p : {"/proc/", "/sys/", "/dev/", "/run/"}) m_pseudo.insert(QString::fromLatin1(p));
}

// What it returns depends on the last Find: bare extensions such as txt when several patterns were
// given, or the whole mask, such as *.txt, when there was one.
QStringList cFindFiles::ColExtensions() const {
    QStringList r;
    for (const QString& p : m_patterns)
        if (!p.isEmpty()) r << p;
    return r;
}

// Zero means no limit. A maximum below the current minimum is refused with a message and leaves no
// maximum at all, not the earlier one. To move a range from 100-200 up to 500-900, set the maximum
// first, because a minimum of 500 would be refused against 200.
void cFindFiles::setMaxFileSize(qint64 v) {
    if (v != 0 && m_minSize != 0 && v < m_minSize) {
        base::MsgBox(QStringLiteral("El valor máximo no puede ser menor al valor mínimo. cambie el valor de MinFileSize."),
                     base::vb::Exclamation, base::appTitle());
        m_maxSize = 0;
        return;
    }
    m_maxSize = v;
}

void cFindFiles::setMinFileSize(qint64 v) {
    if (v != 0 && m_maxSize != 0 && v > m_maxSize) {
        base::MsgBox(QStringLiteral("El valor mínimo no puede ser mayor al valor máximo. Cambie el valor de MaxFileSize."),
                     base::vb::Exclamation, base::appTitle());
        m_minSize = 0;
        return;
    }
    m_minSize = v;
}

void cFindFiles::Find(const QString& sDirPath, const QString& sPattern, const QString& sFilename, qint32 lFindOption,
                      QString& Archivo) {
    static const QString prohibidos = QStringLiteral("*|><?:/\\");
    // Checked before anything is reset, so a refused name leaves the results and counters of the
    // previous search in place.
    for (QChar c : sFilename) {
        if (prohibidos.contains(c)) {
            base::MsgBox(
                QStringLiteral("El nombre de archivo no puede contener ninguno de estos caracteres : / \\ * ? : | < > "),
                base::vb::Critical, QStringLiteral("Error en nombre de archivo"));
            emit EndSearch();
            return;
        }
    }
    try {
        m_filesCount = 0;
        m_dirCount = 0;
        m_totalSize = 0;
        m_stop = false;
        m_nameText = sFilename;
        m_nameMode = lFindOption;
        m_colFiles.clear();

        QString p = sPattern;
        // The added semicolon gives one pattern and many the same shape, and the empty last piece
        // it creates is removed again. *.txt stays a single mask, while *.txt;*.doc becomes the
        // extensions txt and doc, which SearchFolder compares itself.
        if (!p.endsWith(QLatin1Char(';'))) p += QLatin1Char(';');
        m_patterns = p.split(QLatin1Char(';'));
        if (m_patterns.size() >= 2 && m_patterns.last().isEmpty()) m_patterns.removeLast();
        if (m_patterns.size() >= 2)
            for (QString& e : m_patterns) e.remove(QStringLiteral("*."));
        if (m_patterns.size() == 1 && m_patterns.first().isEmpty()) m_patterns.first() = QStringLiteral("*.*");
        emit InitSearch();

        // With a start folder, Archivo receives a match lying directly in that folder; otherwise
        // it keeps what the caller put in it.
        if (!sDirPath.isEmpty()) {
            SearchFolder(sDirPath, Archivo);
            return;
        }
        for (const QString& raiz : m_colDrives) {
            cede();
            // On a search of all drives the paths are not returned through Archivo, only through
            // GetFile and the list.
            QString descarte;
            SearchFolder(raiz, descarte);
        }
        cede();
        emit EndSearch();
        m_stop = false;
    } catch (const base::VbError& e) {
        base::MsgBox(e.Description(), base::vb::Critical, QStringLiteral("Error: %1").arg(e.Number()));
        emit EndSearch();
    }
}

// Takes effect when the next folder is entered; the folder being read is finished first. Find
// clears the flag at its start, so a stop requested beforehand has no effect.
void cFindFiles::StopSearch() {
    cede();
    m_stop = true;
}

void cFindFiles::SearchFolder(QString carpeta, QString& resultado) {
    if (m_stop) return;
    cede();
    if (!carpeta.endsWith(QLatin1Char('/'))) carpeta += QLatin1Char('/');
    // Pseudo file systems hold no files to find, and some never end.
    if (m_pseudo.contains(carpeta) && !m_colDrives.contains(carpeta)) return;
    // Subfolders are listed separately and without the mask, which would hide them: *.txt does not
    // match a folder called docs.
    QDir dir(carpeta);
    QStringList subcarpetas;
    if (m_subDirs) {
        const QStringList nombres =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& n : nombres) {
            struct stat st {};
            if (!lstatDe(carpeta + n, st)) continue;
            // Because links are not followed, a link pointing back up the tree cannot make the
            // recursion endless.
            if (S_ISDIR(st.st_mode)) { // a link to a folder is no folder here
                subcarpetas << n;
                ++m_dirCount;
            }
        }
    }
    const bool porExtension = m_patterns.size() >= 2;
    // Several extensions cannot be given as one mask, so everything is listed and filtered below.
    // *.* becomes * because Qt would take the dot literally and leave out names without one.
    const QStringList mascara =
        porExtension ? QStringList{QStringLiteral("*")}
                     : QStringList{m_patterns.value(0) == QLatin1String("*.*") ? QStringLiteral("*") : m_patterns.value(0)};
    const QStringList entradas =
        dir.entryList(mascara, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Entries come in name order, so the match taken is the first by name. Folders pass the type
    // test with size 0 but are rejected by MatchesFileName.
    for (const QString& n : entradas) {
        const QString ruta = carpeta + n;
        struct stat st {};
        if (!lstatDe(ruta, st) || S_ISLNK(st.st_mode)) continue;
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue; // devices, pipes, sockets
        const qint64 tamano = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
        const QFileInfo fi(ruta);
        QDateTime creado = fi.birthTime();
        // Not every file system records a birth time; the time of the last metadata change stands
        // in for it.
        if (!creado.isValid()) creado = fi.metadataChangeTime();
        const QDate diaCreado = creado.date(), diaEscrito = fi.lastModified().date(), diaLeido = fi.lastRead().date();
        // A zero limit or an invalid date switches its test off. Attributes must be equal, not
        // merely included: a filter of 32 rejects a read-only file, which has 33. Dates are
        // compared by day, and both end days count as inside.
        const bool rechazado = (m_minSize != 0 && tamano < m_minSize) || (m_maxSize != 0 && tamano > m_maxSize) ||
                               (m_attributes != 0 && m_attributes != AtributosDe(ruta)) ||
                               (DateCreationFrom.isValid() && diaCreado < DateCreationFrom) ||
                               (DateCreationTo.isValid() && diaCreado > DateCreationTo) ||
                               (DateLastModifiedFrom.isValid() && diaEscrito < DateLastModifiedFrom) ||
                               (DateLastModifiedTo.isValid() && diaEscrito > DateLastModifiedTo) ||
                               (DateLastAccessFrom.isValid() && diaLeido < DateLastAccessFrom) ||
                               (DateLastAccessTo.isValid() && diaLeido > DateLastAccessTo) ||
                               (porExtension && !m_patterns.contains(GetExtension(ruta), Qt::CaseInsensitive)) ||
                               // the name is part of what a file must meet: a file of another name does not end
                               // the search of its folder
                               !MatchesFileName(ruta);
        if (rechazado) continue;
        // A handler of GetFile runs inside this call, so a VbError it raises is shown here and the
        // path is still returned.
        try {
            AddFoundFile(ruta, tamano);
        } catch (const base::VbError& e) {
            base::MsgBox(e.Description(), base::vb::Critical, QStringLiteral("Error: %1").arg(e.Number()));
            emit EndSearch();
        }
        resultado = ruta;
        // Ends this folder after one match, so the subfolders below are not visited.
        return;
    }
    for (const QString& s : subcarpetas) {
        // A match in a subfolder does not reach the caller's result; it is known only through
        // GetFile and the list.
        QString descarte;
        SearchFolder(carpeta + s + QLatin1Char('/'), descarte);
    }
}

// Compares without case and without the extension: a.b.txt is compared as a.b, so the text
// searched for must not include the extension. Mode 1 accepts the text anywhere in the name; other
// modes need the whole name, ignoring blanks at its ends.
bool cFindFiles::MatchesFileName(const QString& ruta) const {
    if (IsDirectory(ruta)) return false;
    QString nombre = GetFileName(ruta).toLower();
    const int punto = int(nombre.lastIndexOf(QLatin1Char('.')));
    if (punto >= 0) nombre = nombre.left(punto);
    if (m_nameMode == 1) return nombre.contains(m_nameText.toLower());
    return nombre.trimmed() == m_nameText.toLower().trimmed();
}

void cFindFiles::AddFoundFile(const QString& ruta, qint64 tamano) {
    if (!MatchesFileName(ruta)) return;
    m_totalSize += double(tamano);
    ++m_filesCount;
    // Sent after the counters change but before the path joins the list, so a handler sees this
    // file in the count and not yet in the list.
    emit GetFile(ruta);
    m_colFiles << ruta;
}

// Builds an attribute number from the entry itself: 16 for a folder, 32 for anything else, plus 2
// for a name starting with a dot and, on non-folders, 1 when the owner may not write. A read-only
// .config file gives 32 + 1 + 2 = 35; an entry that cannot be read gives 0.
qint32 cFindFiles::AtributosDe(const QString& ruta) {
    struct stat st {};
    if (!lstatDe(ruta, st)) return 0;
    if (S_ISDIR(st.st_mode)) return 16 | (QFileInfo(ruta).fileName().startsWith(QLatin1Char('.')) ? 2 : 0);
    qint32 a = 32;
    if (!(st.st_mode & S_IWUSR)) a |= 1;
    if (QFileInfo(ruta).fileName().startsWith(QLatin1Char('.'))) a |= 2;
    return a;
}

// The option from 0 to 8 carries two choices. Its remainder by 3 picks creation, modification or
// last access, and its group of three picks the form: date only, time only, or both. Option 7 is
// the modification date with its time. An option outside the range or a missing file gives an
// invalid date.
QDateTime cFindFiles::GetFileDateTime(const QString& sPath, qint32 lOptionDate) const {
    const QFileInfo fi(sPath);
    if (!fi.exists()) return {};
    QDateTime creado = fi.birthTime();
    if (!creado.isValid()) creado = fi.metadataChangeTime();
    QDateTime t;
    switch (lOptionDate % 3) {
    case 0: t = creado; break;
    case 1: t = fi.lastModified(); break;
    default: t = fi.lastRead(); break;
    }
    if (lOptionDate < 0 || lOptionDate > 8 || !t.isValid()) return {};
    const QDateTime local = t.toLocalTime();
    if (lOptionDate <= 2) return QDateTime(local.date(), QTime(0, 0));
    // A time alone is placed on 30 December 1899, day zero of Visual Basic dates, and loses its
    // seconds.
    if (lOptionDate <= 5) return QDateTime(QDate(1899, 12, 30), QTime(local.time().hour(), local.time().minute()));
    return QDateTime(local.date(), QTime(local.time().hour(), local.time().minute(), local.time().second()));
}

// Steps by 1024 and writes a decimal comma with no thousands mark: 1536 gives 1,50 KB. Gigabytes
// are the largest unit, so 2 TB reads 2048,00 GB.
QString cFindFiles::GetFormatSize(double n) {
    const QLocale ar(QLocale::Spanish, QLocale::Argentina);
    if (n < 1024) return ar.toString(n, 'g', 15).remove(ar.groupSeparator()) + QStringLiteral(" bytes");
    if (n < 1048576) return ar.toString(n / 1024, 'f', 2).remove(ar.groupSeparator()) + QStringLiteral(" KB");
    if (n < 1073741824) return ar.toString(n / 1048576, 'f', 2).remove(ar.groupSeparator()) + QStringLiteral(" MB");
    return ar.toString(n / 1073741824, 'f', 2).remove(ar.groupSeparator()) + QStringLiteral(" GB");
}

// The return value is 0 in either case; an invalid drive shows as a total of 0.
qint32 cFindFiles::GetDiskFreeSpace(const QString& sDrive, qint64& FreeSpace, qint64& TotalSpace) const {
    const QStorageInfo v(sDrive);
    FreeSpace = v.isValid() ? v.bytesFree() : 0;
    TotalSpace = v.isValid() ? v.bytesTotal() : 0;
    return 0;
}

void cFindFiles::GetDriveInfo(const QString& sDrive, qint32& lSerialNumber, QString& sLabel, QString& sFileSystem) const {
    const QStorageInfo v(sDrive);
    // An invalid drive leaves the three outputs as the caller set them.
    if (!v.isValid()) return;
    // A hash of the device name, not a number stored on the volume, so it changes if the device
    // gets another name.
    lSerialNumber = qint32(qHash(v.device()));
    sLabel = v.name();
    sFileSystem = QString::fromLatin1(v.fileSystemType());
}

bool cFindFiles::DriveIsReady(const QString& sDrive) const {
    const QStorageInfo v(sDrive);
    return v.isValid() && v.isReady();
}

// Judges by the file system type alone: a vfat volume counts as removable whatever hardware holds
// it, and a type not listed counts as fixed.
QString cFindFiles::GetDriveType(const QString& sDrive) const {
    const QStorageInfo v(sDrive);
    if (!v.isValid()) return QStringLiteral("DRIVE_NO_ROOT_DIR");
    const QByteArray t = v.fileSystemType();
    if (t.startsWith("nfs") || t == "cifs" || t == "smb3" || t.startsWith("fuse.sshfs"))
        return QStringLiteral("DRIVE_REMOTE");
    if (t == "iso9660" || t == "udf") return QStringLiteral("DRIVE_CDROM");
    if (t == "tmpfs" || t == "ramfs") return QStringLiteral("DRIVE_RAMDISK");
    if (t == "vfat" || t == "exfat") return QStringLiteral("DRIVE_REMOVABLE");
    return QStringLiteral("DRIVE_FIXED");
}

// Shortens the folder part and keeps the file name. With lMaxChar 21, 20 characters fit:
// /srv/datos/ventas/marzo.txt keeps 20 - 9 - 4 = 7 from the left and becomes /srv/da.../marzo.txt.
QString cFindFiles::CompactPath(const QString& sPath, qint32 lMaxChar) {
    const int cabe = lMaxChar - 1; // room for the terminator
    if (cabe <= 0) return QString();
    if (sPath.size() <= cabe) return sPath;
    const QString nombre = QFileInfo(sPath).fileName();
    // A name too long for that form keeps only its end after the dots; the outer cut covers limits
    // shorter than the dots themselves.
    if (nombre.size() + 4 > cabe) return (QStringLiteral("...") + nombre.right(cabe - 3)).left(cabe);
    const int resto = cabe - int(nombre.size()) - 4;
    return sPath.left(resto) + QStringLiteral(".../") + nombre;
}

bool cFindFiles::DrawIcon(const QString& SpathFile, QPainter* lHdc, int X, int Y, int lWidth, int lHeight) const {
    if (!lHdc || !QGuiApplication::instance()) return false;
    const QIcon icono = LoadIcon(SpathFile);
    if (icono.isNull()) return false;
    icono.paint(lHdc, QRect(X, Y, lWidth, lHeight));
    return true;
}

QIcon cFindFiles::LoadIcon(const QString& sFilename) const {
    // Icons need a GUI application, and the program may be running with only a core one. The test
    // comes before the static provider, so that is not built too early.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    static QFileIconProvider proveedor;
    return proveedor.icon(QFileInfo(sFilename));
}

QString cFindFiles::GetExecutable(const QString&) const { return QString(); }

// Follows links, unlike the checks in SearchFolder.
bool cFindFiles::IsDirectory(const QString& sPath) { return QFileInfo(sPath).isDir(); }

// True for folders as well as files. A final slash is dropped only from texts longer than three
// characters, which leaves the root path whole.
bool cFindFiles::FileExist(const QString& strFile) {
    QString r = strFile;
    if (r.size() > 3 && r.endsWith(QLatin1Char('/'))) r.chop(1);
    return QFileInfo::exists(r);
}

QString cFindFiles::GetFileType(const QString& sPath) {
    static const QMimeDatabase db;
    return db.mimeTypeForFile(sPath).comment();
}

QString cFindFiles::BrowseForFolder(const QString& sTitle) const { return base::dialogs().BrowseForFolder(sTitle); }

QString cFindFiles::GetFileName(const QString& sPath) { return QFileInfo(sPath).fileName(); }

// Returns the part after the last dot, without the dot, which is the form Find gives its patterns:
// a.tar.gz yields gz.
QString cFindFiles::GetExtension(const QString& sPath) {
    const QString nombre = QFileInfo(sPath).fileName();
    const int punto = int(nombre.lastIndexOf(QLatin1Char('.')));
    return punto < 0 ? QString() : nombre.mid(punto + 1);
}

// Gives the mount point that holds the path, ending in a slash like the entries of the drive list.
QString cFindFiles::GetDriveFromPath(const QString& sPath) {
    const QStorageInfo v(sPath);
    if (!v.isValid()) return QString();
    QString r = v.rootPath();
    return r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/');
}

} // namespace extras
