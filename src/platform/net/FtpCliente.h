#pragma once
// The FTP client: one connection to an FTP server held in the object, over libcurl. It connects,
// moves between remote folders, lists a folder, creates, renames and removes remote files and
// folders, creates a whole remote folder path in one call and transfers files with progress.
//
// Nothing here raises: every member answers true/false (or a neutral value) and keeps a readable
// text of the last failure in GetLastErrorMessage. When the server refused a command, that text is
// the server's own reply.
//
// Security: the control connection asks for explicit TLS (AUTH TLS) and uses it whenever the server
// offers it; with RequiereTls set a server without TLS is refused. The server's certificate is
// always verified (against ArchivoCA when given, else the system's store) and its name must match.
// Passwords travel only in the login, never in an address, a log line or an error text. Remote
// names with line breaks are refused (they would smuggle FTP commands). Connection and reply
// time-outs bound every request; a stalled transfer ends after a minute without progress.
//
// The remote folder is kept by the object: names are relative to it unless they begin with "/",
// and "/" is the folder the server gives the user at login. Sizes and counts are 64-bit.
//
// During a transfer the window system runs pending events now and then (the caller's window keeps
// painting); a second operation asked for meanwhile on the same object is refused.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

namespace net {

struct PedidoFtp;

// One entry of a remote listing.
struct cDirItem {
    bool ReadOnly = false;
    bool Hidden = false;
    bool System = false;
    bool Directory = false;
    bool Archive = false;
    bool Normal = false;
    bool Temporary = false;
    bool Compressed = false;
    bool Offline = false;
    QDateTime CreationTime;
    QDateTime LastAccessTime;
    QDateTime LastWriteTime;
    qint64 FileSize = 0;
    QString Filename;
};

// The entries of a listing in the order the server gave them, found by position or by name.
class cDirList {
public:
    // Windows file-attribute bits, as the listing's attribute word carries them.
    enum : quint32 {
        ReadOnlyBit = 0x1,
        HiddenBit = 0x2,
        SystemBit = 0x4,
        DirectoryBit = 0x10,
        ArchiveBit = 0x20,
        NormalBit = 0x80,
        TemporaryBit = 0x100,
        CompressedBit = 0x800,
        OfflineBit = 0x1000
    };
    void Add(quint32 lAttrib, const QDateTime& creacion, const QDateTime& acceso, const QDateTime& escritura, qint64 tamano,
             const QString& sFilename);
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    // 1-based position; nullptr outside the list.
    const cDirItem* Item(int posicion) const;
    // By name: the entry with exactly that name, else the first whose name differs only in case.
    const cDirItem* Item(const QString& nombre) const;
    QList<cDirItem>::const_iterator begin() const { return m_items.cbegin(); }
    QList<cDirItem>::const_iterator end() const { return m_items.cend(); }

private:
    QList<cDirItem> m_items;
};

class cFTP : public QObject {
    Q_OBJECT
public:
    explicit cFTP(QObject* parent = nullptr);
    ~cFTP() override;

    // True: progress texts go to the notice of a batch (ProgresoTexto); false: to a message window.
    bool OcultarMsg = false;
    // Proxy for the next requests (host[:port]) and the hosts that bypass it.
    QString pProxyName;
    QString pProxyPass;
    // TLS: required (a server without TLS is refused) or used when offered; the certification
    // authority file (PEM) that signs the server's certificate, empty for the system's store.
    bool RequiereTls = false;
    QString ArchivoCA;
    int SegundosConexion = 15;

    const cDirList& Directory() const { return m_listado; }
    QString GetLastErrorMessage() const { return m_ultimoError; }
    bool Conectado() const { return m_conectado; }
    bool EnTransferencia() const { return m_ocupado; }

    void CloseConnection();
    bool SimpleFTPPutFile(const QString& sLocal, const QString& sRemote);
    bool RenameFTPFile(const QString& sExisting, const QString& sNewName);
    bool CreateFTPDirectory(const QString& sDirectory);
    bool RemoveFTPDirectory(const QString& sDirectory);
    bool DeleteFTPFile(const QString& sRemote);
    // Logs in. The port is a number 1..65535 (text or number); anything else fails.
    bool OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword, const QVariant& sPort);
    // Block transfers: both names are trimmed in place; an empty one fails without error text.
    bool FTPUploadFile(QString& sLocal, QString& sRemote);
    bool FTPDownloadFile(QString& sLocal, QString& sRemote);
    bool SimpleFTPGetFile(const QString& sLocal, const QString& sRemote);
    // "1,5 de 10,0 MB": both counts in megabytes with the regional marks.
    static QString MuestraMB(qint64 sum, qint64 size);
    // The current remote folder ("/" after login); empty when not connected.
    QString GetFTPDirectory();
    bool SetFTPDirectory(const QString& sDir);
    // Walks into sDir from the root, creating each missing level.
    void FtpCreaArbolDirectorios(const QString& sDir);
    // Size of a remote file: -1 when it does not exist, -2 when the server could not be asked.
    qint64 GetFTPFileSize(const QString& sFile);
    // Lists the current folder (entries matching the wildcard filter; "*.*" is every entry).
    // nullptr for an empty folder (no error text) or a failure (error text).
    const cDirList* GetDirectoryListing(const QString& sFilter);
    void SetTransferASCII() { m_ascii = true; }
    void SetTransferBinary() { m_ascii = false; }
    void SetModeActive() { m_pasivo = false; }
    void SetModePassive() { m_pasivo = true; }
    bool TransferenciaAscii() const { return m_ascii; }
    bool ModoPasivo() const { return m_pasivo; }

signals:
    // Bytes moved so far and the file's size; once more at the end with both equal to the count.
    void FileTransferProgress(qint64 lCurrentBytes, qint64 lTotalBytes);
    // The megabyte counter of an upload (hidden-messages mode).
    void ProgresoTexto(const QString& texto);

public:
    struct Estado; // the connection's inner state (libcurl handle, login, folder)

private:
    int realiza(PedidoFtp& p);
    void guardaError(int codigo, const QString& rutina);
    QByteArray direccion(const QStringList& segmentos, bool carpeta) const;
    bool resuelve(const QString& nombre, QStringList& segmentos) const;
    bool listo(const QString& rutina);
    bool comando(const QString& rutina, const QList<QPair<QByteArray, QString>>& comandos);
    bool sube(const QString& sLocal, const QString& sRemote, bool progreso, const QString& rutina);
    bool baja(const QString& sLocal, const QString& sRemote, bool progreso, const QString& rutina);

    std::unique_ptr<Estado> d;
    cDirList m_listado;
    QString m_ultimoError;
    bool m_conectado = false;
    bool m_ocupado = false;
    bool m_ascii = true;
    bool m_pasivo = false;
};

} // namespace net
