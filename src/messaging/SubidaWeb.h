#pragma once
// Upload of a document to the document server and the public link it gets there.
//
// The file goes by FTP into the account's folder of the installation's document server
// (ServidorDocumentos.h): "DOC_ONLINE/<code>/CONTRATOS/", ".../PRESUPUESTOS/" or ".../<yyyymm>/",
// the code being the setting "FTP_CODIGOCTA" of the statistics database. The public link is the
// server's web address, "/Clientes/", the trimmed code, the same folder and the upload name.
//
// Upload names are unique and not guessable: the base name, "_", the database server's date and
// time written "yyyyMMddHHmmss", "_" and a random part, then "." and the extension (the year-month
// folder comes from the same clock). A contract, and an upload asked to keep its name, go up as the
// base name and the extension alone.
#include <QDateTime>
#include <QString>

namespace mensajeria {

struct ResultadoSubida {
    bool ok = false;
    QString link; // the public link of the uploaded document (empty when not ok)
    // The line that stands for a failed transfer ("** Error al subir el archivo " and the name);
    // empty when the transfer was not tried.
    QString mensaje;
    QString aviso; // why the upload could not start (already shown to the operator unless silent)
    // Whether the transfer was tried: false when the upload stopped before it (no account code, no
    // document server configured, missing file); the caller's last link then stays as it was.
    bool intentado = false;
    QString nombreSubido; // the upload name
};

// Uploads archivoOriginal under a unique name built from NombreArchivo and Ext (the caller's
// variables are adjusted as the upload uses them: an empty name becomes "DOCUMENTO_TMP", the dots
// leave Ext, a contract keeps its name). A failed upload gives no link. Unless silent, the
// operator is told why an upload could not start.
ResultadoSubida uploadAdjuntoWeb(const QString& archivoOriginal, QString& NombreArchivo, QString& Ext, bool& MantenerNombre,
                                 bool EsContrato, bool EsPresupuesto, bool pSilencioso = false);

// The upload name (pure; the stamp is the server's date and time, `azar` the random part).
QString NombreSubida(const QString& NombreArchivo, const QString& Ext, bool MantenerNombre, const QDateTime& stamp,
                     const QString& azar);

// "** Error al subir el archivo " and the upload name: the line that stands for a failed upload.
QString LineaErrorSubida(const QString& nombreSubido);

// Writes dato and a line end (CR LF) into ruta, replacing its content when NoAgrega is set and
// appending otherwise. Answers whether it was written.
bool crearArchivo(const QString& ruta, const QString& dato, bool NoAgrega);

} // namespace mensajeria
