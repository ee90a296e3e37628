#pragma once
// Small jobs around files shared by windows, reports and the mail sender: readable-file tests, copy,
// absolute paths against the program folder, opening a document or address with the desktop's
// program, the mail footer file "PiePag.htm", file bytes into a binary column, a task handed to the
// desktop's task program (an iCalendar VTODO file), rich-text accent escapes and apostrophes.
#include <QDateTime>
#include <QString>

namespace ado {
class Field;
}

namespace ModGlobal {

// True when the file can be opened for reading (the path as given).
bool ArchivoLegible(const QString& Ruta);
// The same after removing every double quote from the path, so quoted paths are accepted.
bool ExisteArchivo(const QString& Ruta);
// Copies the file byte for byte. A missing source answers false and leaves the destination as it
// was; the destination is replaced whole or not at all.
bool CopiarArchivo(const QString& Origen, const QString& Destino);
// The absolute form of a path: "" for fewer than 3 characters; a path whose first "." comes after
// its first character is a file (a relative one gets the program folder in front); anything else is
// a folder, answered with a trailing "/". Absolute: starting with "/", "\\\\" or a drive letter.
QString RutaAbsoluta(const QString& Ruta);
// Opens a file or a web address with the program the desktop associates with it (never a shell).
// Answers whether something opened it.
bool AbrirArchivo(const QString& Ruta, bool ConVentana = true);
// Writes the mail footer "PiePag.htm" (the company "NOMBRE" in bold) into the data folder and hands
// its path back. A failure goes to AvisoError ("GeneraArchivoPie"); leaving keeps Ruta as it was.
void GeneraArchivoPie(QString& Ruta);
// The footer's text (Windows-1252 lines ended by CR LF).
QByteArray TextoArchivoPie(const QString& Nombre);
// The file's bytes become the field's value (an unreadable file gives an empty value). Answers
// whether the whole file was read and stored.
bool GrabaArchivoEnCampo(ado::Field& Campo, const QString& Ruta);
// The same, appended to the field in blocks of 1,024 bytes after a leading part of the file length
// modulo 1,024.
bool GrabaArchivoEnCampoPorBloques(ado::Field& Campo, const QString& Ruta);
// Hands one task to the desktop's task program: an iCalendar file with one VTODO (subject, body,
// start, and due date unless it is 01/01/1980 00:00) in the private temporary folder, opened with
// the desktop's default program. Answers whether the file was written and handed over; ArchivoIcs
// receives its path.
bool CrearTareaOutlook(const QString& Asunto, const QString& Cuerpo, const QDateTime& Inicio, const QDateTime& Vencimiento,
                       QString* ArchivoIcs = nullptr);
// Turns the rich-text escapes of á é í ó ú Á É Í Ó Ú (\'e1 ...; hex digits in any case) back into
// letters; the argument receives the result too.
QString DecodificaAcentosRtf(QString& Texto);
// True when the text holds an apostrophe.
bool ContieneApostrofo(const QString& Texto);

} // namespace ModGlobal
