/*
 * Decides whether opening a file would run it, and opens attachments through the workstation
 * object. AbrirAdjunto asks EsTipoEjecutable first and hands the name over only once that check is
 * passed or the operator has agreed. The check goes by extension first, so a name can be refused
 * even when no such file exists, and looks at the file itself only after that.
 */
#include "messaging/Adjuntos.h"

#include "base/Dialogs.h"
#include "platform/inhouse/EstacionTrabajo.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace mensajeria {

bool EsTipoEjecutable(const QString& ruta) {
    static const char* const kTipos[] = {"exe",     "com", "bat", "cmd", "msi", "scr", "pif",  "vbs", "vbe", "js",
                                         "jse",     "wsf", "ps1", "lnk", "jar", "sh",  "bash", "run", "bin", "appimage",
                                         "desktop", "py",  "pl",  "rb",  "deb", "rpm", "reg",  "hta", "cpl"};
    QString r = ruta.trimmed();
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo fi(r);
    // Just the last extension counts, in lower case: "nota.pdf.EXE" gives "exe" and matches.
    const QString ext = fi.suffix().toLower();
    for (const char* t : kTipos)
        if (ext == QLatin1String(t)) return true;
    // From here on the answer depends on the disk: a missing file, a folder or a file without the
    // executable mark is not taken as a program.
    if (!fi.isFile() || !fi.isExecutable()) return false;
    // Files copied from shared or Windows disks often carry the executable mark: only a program or
    // a script by its content counts.
    const QMimeType tipo = QMimeDatabase().mimeTypeForFile(fi);
    for (const char* m :
         {"application/x-executable", "application/x-sharedlib", "application/x-pie-executable", "application/x-shellscript",
          "application/x-desktop", "application/x-perl", "text/x-python", "application/x-ms-dos-executable"})
        if (tipo.inherits(QLatin1String(m))) return true;
    return false;
}

bool AbrirAdjunto(const QString& QueArchivo, int MostrarVentana, bool pSilencioso) {
    QString nombre = QueArchivo.trimmed();
    if (nombre.isEmpty()) return false;
    if (EsTipoEjecutable(nombre)) {
        // A silent call cannot ask, so it refuses instead of running the program.
        if (pSilencioso) return false;
        if (base::MsgBox(QStringLiteral("El archivo ") + nombre +
                             QStringLiteral(" es un programa o una secuencia de comandos: al abrirlo se ejecutará.\r\n"
                                            "¿Desea abrirlo de todos modos?"),
                         base::vb::YesNo | base::vb::Exclamation | base::vb::DefaultButton2,
                         QStringLiteral("Atencion")) != base::vb::Yes)
            return false;
    }
    const bool ok =
        inhouse::gEstacion().EjecutaArchivo(0, QString(), nombre, QString(), QString(), MostrarVentana != 0 ? 6 : 0);
    if (!ok && !pSilencioso)
        base::MsgBox(QStringLiteral("No se pudo abrir el archivo ") + nombre, base::vb::Information,
                     QStringLiteral("Aviso"));
    return ok;
}

} // namespace mensajeria
