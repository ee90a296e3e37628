#pragma once
// Walks folders and collects the files that pass a set of filters (a name, patterns or
// extensions, size bounds, date bounds, an exact attribute word), and offers helpers on drives,
// paths, file types and icons. On this system a "drive" is a mounted volume of a real file system:
// pseudo file systems (/proc, /sys, device and control groups) are neither listed nor walked, and
// symbolic links are never followed.
//
// Attribute words keep the classic bits: 1 read-only, 2 hidden (a name starting with "."),
// 16 folder, 32 archive (set on every file).
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>

class QPainter;
class QIcon;

namespace extras {

class cFindFiles : public QObject {
    Q_OBJECT
public:
    explicit cFindFiles(QObject* parent = nullptr);

    // ---- results ----
    const QStringList& ColFiles() const { return m_colFiles; }
    const QStringList& ColDrives() const { return m_colDrives; }
    // The entries of the pattern list that are not empty (none before the first search).
    QStringList ColExtensions() const;
    qint32 FilesCount() const { return m_filesCount; }
    qint32 DirCount() const { return m_dirCount; }
    double TotalSize() const { return m_totalSize; }

    // ---- filters ----
    bool SearchSubDirs() const { return m_subDirs; }
    void setSearchSubDirs(bool v) { m_subDirs = v; }
    qint64 MaxFileSize() const { return m_maxSize; }
    void setMaxFileSize(qint64 v);
    qint64 MinFileSize() const { return m_minSize; }
    void setMinFileSize(qint64 v);
    // Bounds on the day (invalid: no bound).
    QDate DateCreationFrom, DateCreationTo, DateLastModifiedFrom, DateLastModifiedTo, DateLastAccessFrom, DateLastAccessTo;
    qint32 Attributes() const { return m_attributes; }
    // A word other than 0 gets the archive bit added; 0 means no attribute test.
    void setAttributes(qint32 v) { m_attributes = v == 0 ? 0 : v | 32; }

    // ---- search ----
    // sFilename: the name to look for (without extension); lFindOption 1 = the name contains it,
    // anything else = the name equals it. Archivo receives the first file accepted directly in
    // sDirPath. An empty sDirPath searches every drive.
    void Find(const QString& sDirPath, const QString& sPattern, const QString& sFilename, qint32 lFindOption,
              QString& Archivo);
    void StopSearch();

    // ---- helpers ----
    // 0-2: day of creation, last write, last access; 3-5: their time of day (hours and minutes);
    // 6-8: date and time to the second. Invalid for a missing file or another option.
    QDateTime GetFileDateTime(const QString& sPath, qint32 lOptionDate) const;
    static QString GetFormatSize(double n_bytes);
    qint32 GetDiskFreeSpace(const QString& sDrive, qint64& FreeSpace, qint64& TotalSpace) const;
    void GetDriveInfo(const QString& sDrive, qint32& lSerialNumber, QString& sLabel, QString& sFileSystem) const;
    bool DriveIsReady(const QString& sDrive) const;
    QString GetDriveType(const QString& sDrive) const;
    static QString CompactPath(const QString& sPath, qint32 lMaxChar);
    bool DrawIcon(const QString& SpathFile, QPainter* lHdc, int X, int Y, int lWidth, int lHeight) const;
    QIcon LoadIcon(const QString& sFilename) const;
    QString GetExecutable(const QString& sPath) const;
    static bool IsDirectory(const QString& sPath);
    static bool FileExist(const QString& strFile);
    static QString GetFileType(const QString& sPath);
    QString BrowseForFolder(const QString& sTitle) const;
    static QString GetFileName(const QString& sPath);
    static QString GetExtension(const QString& sPath);
    static QString GetDriveFromPath(const QString& sPath);

    // The attribute word of a path, as the filters compare it.
    static qint32 AtributosDe(const QString& ruta);

signals:
    void GetFile(const QString& ruta);
    void InitSearch();
    void EndSearch();

private:
    void SearchFolder(QString carpeta, QString& resultado);
    bool MatchesFileName(const QString& ruta) const;
    void AddFoundFile(const QString& ruta, qint64 tamano);
    void ListDrives();

    QStringList m_colFiles;
    QStringList m_colDrives;
    QSet<QString> m_pseudo; // mount points of pseudo file systems
    qint32 m_filesCount = 0;
    qint32 m_dirCount = 0;
    double m_totalSize = 0;
    bool m_subDirs = true;
    qint64 m_maxSize = 0;
    qint64 m_minSize = 0;
    qint32 m_attributes = 0;
    bool m_stop = false;
    QStringList m_patterns;
    QString m_nameText;
    qint32 m_nameMode = 0;
};

} // namespace extras
