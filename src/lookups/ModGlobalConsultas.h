#pragma once
// The look-up definitions file "CONSULTAS.QZT" (fixed records of 1202 bytes in the Windows Latin
// code page, no header) and the column widths file "CONSULTASLEN.QZT", shared with the suite's
// other programs.
//
// Record (offset, bytes): NombreConsulta (0, 100), Tabla (100, 100), Campos (200, 500: the columns
// written "|COL1|COL2|", the first one searched), Condicion (700, 500: an extra condition without
// WHERE), CR LF (1200, 2). Text fields are left-aligned and padded with blanks.
//
// The file lives in the program's writable data folder; a copy shipped in the program folder is
// taken over the first time when the data folder has none.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace ModGlobal {

constexpr int kLargoDefinicionConsulta = 1202;

struct DefinicionConsulta {
    QString NombreConsulta;
    QString Tabla;
    QString Campos;
    QString Condicion;

    // The 1202-byte record (texts cut to their fields, blanks after them, CR LF at the end).
    QByteArray Registro() const;
    // Reads a record (a shorter one is read as far as it goes); fields keep their fill.
    static DefinicionConsulta DeRegistro(const QByteArray& registro);
    // A field without the Chr(0) and Chr(255) that fill it, trimmed.
    static QString Limpio(const QString& campo);
};

// The path of the definitions file in use: the look-up list component's ArchivoConsultas, else the
// data folder's "consultas.qzt".
QString RutaArchivoConsultas();
// What start-up does: the data folder's definitions file becomes the look-up list component's
// ArchivoConsultas (with the data layer's connection and row-security rewrite), and when no file
// exists there, the shipped copy is taken over or the default definitions are written.
void InicializaConsultas();
// Connects the look-up list component (and the code-search control's row-security rewrite) to the
// shared connection when start-up has not done so, and gives the list the program's captions for
// the database's names.
void ConectaConsultaCodigos();
// How a value of a look-up list's column reads (installed by ConectaConsultaCodigos): the estimated
// minutes of a task code as "hh:mm"; nothing for the columns shown as they are.
std::optional<QString> TextoCeldaConsulta(const QString& columna, const QVariant& valor);

// Every record of the file, in file order (none when the file does not exist).
QList<DefinicionConsulta> LeeDefinicionesConsulta(const QString& ruta = QString());
// Appends a record after the last whole record of the file (creating it when missing). Raises
// base::VbError when the file cannot be written.
void AgregaDefinicionConsulta(const DefinicionConsulta& d, const QString& ruta = QString());

// The eleven default definitions, appended to the definitions file.
void GeneraConsultasDefault();
// Appends the definition and the widths of the troop look-ups ("v_mv_tropa", "V_MV_TROPA_STOCK");
// any other table: nothing. Errors end it quietly.
void GeneraConsultaTropa(const QString& Tabla);
// Replaces the widths line of one look-up in "CONSULTASLEN.QZT" (atomically: the old file stays
// whole until the new one is complete).
void GrabaAnchosConsulta(const QString& Clave, const QString& Anchos);
// The lines of "CONSULTASLEN.QZT" as (key, widths) pairs.
QList<QPair<QString, QString>> LeeAnchosConsulta();

// The select list and the searched column of the table's definition ("*" and "" when it has none);
// articles get the table prefix on every column, and "STK_MA_ARTICULOS" without a definition of
// its own takes the articles' one with ",Deposito" (",Deposito,Stock,PuntoPedido" when stock is
// shown in look-ups).
void ObtieneCamposConsulta(const QString& Tabla, QString& Campos, QString& CampoBusqueda, int = 4);

} // namespace ModGlobal
