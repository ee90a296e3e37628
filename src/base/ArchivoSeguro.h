#pragma once
// The one way the program puts a file on disk (settings, INI files, registered connections,
// secrets, exports, reports, attachments).
//
// The new content goes to a temporary file beside the old one, named ".<name>.XXXXXX" with a mark
// of this writer after it, and locked while it is written. Confirming flushes the buffered bytes
// and checks it (a buffered write that fails only when flushed, as on a full disk, would otherwise
// pass as written), forces them to the disk, and only then gives the temporary file the old one's
// name. Whatever fails on the way, the temporary file is removed and the old file stays whole; the
// answer is true only when the new file is on the disk, and error() says in Spanish what went
// wrong.
//
// The new file keeps the old one's rights, owner and group where the system lets this user give
// them (root any, an operator a group he belongs to). Where it does not (a colleague's file in a
// shared group folder), the file becomes this user's and is replaced as long as everyone who could
// use it still can: its owner through the group's or the others' rights, its group's members
// (where the group changes) through the others' rights. Where somebody would lose the use of it,
// the file is not replaced and error() says who and what. A name that is a link (or a chain of
// them) is written where the links lead, and the links stay, as long as no other user can write
// the folder of any of those links; in a folder others can write (a group's shared folder) the
// write is refused, since a colleague may have planted the link. A file with other names (hard links)
// is replaced under this name only: the other names keep the old content.
//
// A temporary file left by a kill is removed the next time the same file is written, and at start
// for the data and temporary folders (BorraTemporalesViejos); one that is still locked belongs to a
// write in progress and is left alone.
#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

namespace base {

class ArchivoSeguro {
public:
    enum class Acceso {
        Comun,  // the old file's rights (a new one: the usual rights for the user's files)
        Privado // owner-only, never through a link in the file's place
    };
    explicit ArchivoSeguro(const QString& ruta, Acceso acceso = Acceso::Comun);
    ~ArchivoSeguro(); // an unconfirmed write is discarded
    ArchivoSeguro(const ArchivoSeguro&) = delete;
    ArchivoSeguro& operator=(const ArchivoSeguro&) = delete;

    // Creates the temporary file. False when it cannot be (error() says why).
    bool abre();
    // The temporary file as a device, for writers that stream (PDF, XML); null before abre().
    QIODevice* dispositivo();
    // The temporary file's path, for a library that writes a file by its name (the workbook
    // writer, the printer's PDF output). The lock stays with this object.
    QString rutaTemporal() const { return m_temporal; }
    bool escribe(const QByteArray& bytes);
    // Puts the new file in the old one's place; true only once it is on the disk.
    bool confirma();
    // Drops the new content; the old file stays as it was.
    void descarta();

    QString error() const { return m_error; }
    QString ruta() const { return m_ruta; }

private:
    bool falla(int err);
    bool falla(const QString& causa);

    QString m_ruta;    // as the caller named it
    QString m_destino; // the file that is replaced (a link's target for a common file)
    QString m_temporal;
    Acceso m_acceso;
    int m_fd = -1;
    struct Dispositivo;
    std::unique_ptr<Dispositivo> m_dispositivo;
    QString m_error;
    bool m_fallo = false;
};

// Writes `bytes` as the whole new content of `ruta` through ArchivoSeguro.
bool GrabaArchivo(const QString& ruta, const QByteArray& bytes, QString* error = nullptr,
                  ArchivoSeguro::Acceso acceso = ArchivoSeguro::Acceso::Comun);

// "No se pudo escribir el archivo <ruta>: <causa>." for an errno value (full disk, no permission,
// read-only disk...).
QString MensajeEscritura(const QString& ruta, int err);

// Removes the temporary files that writes cut by a kill left in `carpeta` (for `nombre` alone
// when given): only names this writer makes (".<name>.XXXXXX" and its mark), of regular files of
// this user that no write holds locked, with the journal a database engine left beside one of them
// ("<temporary>-journal", "-wal", "-shm") once the temporary file is gone; never a copy an operator
// named ("BASES.TXT.backup", ".notas.backup.tmp"). Answers how many were removed.
int BorraTemporalesViejos(const QString& carpeta, const QString& nombre = QString());
// The same at the program's start, for the data folder and the private temporary folder.
int BorraTemporalesAlIniciar();

} // namespace base
