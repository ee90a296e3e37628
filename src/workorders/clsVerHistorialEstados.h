#pragma once
// Writes the state history of a work order (or of one of its tasks) as an HTML page with its style
// sheet. Every text taken from the database is escaped, so a movement's observations show as the
// text they are and never become markup. Files are written whole (the program's one writer) in the folder given,
// which the window takes from the program's private temporary folder.
#include <QString>

class clsVerHistorialEstados {
public:
    // "Style_VeveDARU.css" in the folder (a trailing separator is added when missing). Answers
    // whether it was written.
    bool writeStyleCSS(const QString& strDirectorio);
    // The page. Errors go to the operator's error dialog with the routine "Generar": retry writes
    // again, anything else gives up. Answers whether the page was written.
    bool writeHTML(const QString& strNombreArchivo, const QString& Titulo, const QString& TC, const QString& IdComprobante,
                   const QString& IDTAREA);
    // The page's head line; with blnWithFrames false followed by "<BODY>".
    QString getCabeceraHTML(const QString& Titulo, bool blnWithFrames) const;

    // The page text that writeHTML stores (CR LF lines), for the given title and movements.
    QString ArmaPagina(const QString& Titulo, const QString& TC, const QString& IdComprobante, const QString& IDTAREA) const;
    static QStringList LineasEstilo();
};
