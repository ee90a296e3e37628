/*
 * Runs one FTP job from start to finish. A parameter text is parsed into a TrabajoFtp, the
 * connection settings of the installation are added, and the overload that takes the TrabajoFtp
 * connects, picks a branch from Archivo and Download, and transfers or deletes. That overload sets
 * falla to true before it connects and changes it only in the branch that runs, so a job that
 * cannot connect or matches no branch counts as failed. A blank text takes another path: it only
 * shows the browser window, kept in a static pointer that a later job uses to close it.
 */
#include "messaging/TransferenciaFtp.h"
#include "base/Cede.h"

#include "base/Dialogs.h"
#include "base/Paths.h"
#include "messaging/FrmNotificacionRecepcioon.h"
#include "messaging/ServidorDocumentos.h"
#include "messaging/frmMainFTP.h"
#include "platform/net/FtpCliente.h"
#include "ui/ModNotificacion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

namespace mensajeria {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A QPointer turns null by itself when its window is destroyed, and the window is created with
// WA_DeleteOnClose, so a closed browser reads as none open and nobody has to reset this. It is
// returned by reference because EjecutarTransferenciaFTP assigns to it.
QPointer<frmMainFTP>& navegador() {
    static QPointer<frmMainFTP> n;
    return n;
}

// A name that stays inside its folder.
bool nombrePlano(const QString& n) {
    // Both separators are refused on every platform, and ".." anywhere in the name, so "a/b.txt",
    // "..\x" and even "a..b.txt" are turned down. An empty name fails too: joined to the folder it
    // would name no file.
    return !n.isEmpty() && !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\')) &&
           !n.contains(QLatin1String(".."));
}

// Qt paths use "/", so "docs\out" becomes "docs/out". An empty text becomes ".", the current
// working directory.
QString carpetaLocal(const QString& dirDestino) {
    QString d = dirDestino;
    d.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return d.isEmpty() ? QStringLiteral(".") : d;
}

// Canonical paths are compared, so a link or a relative spelling of the program folder also
// matches. A path that does not exist has an empty canonical form; without the test on `a`, two
// missing folders would count as equal. Subfolders of the program folder do not match.
bool esCarpetaDelPrograma(const QString& carpeta) {
    const QString a = QFileInfo(carpeta).canonicalFilePath();
    const QString b = QFileInfo(base::programDir()).canonicalFilePath();
    return !a.isEmpty() && a == b;
}

// The "Atencion" question of a failed step: true to go on, false to end the job.
bool PreguntaError(const QString& descripcion, const TrabajoFtp& t, const QString& linea) {
    const int r = base::MsgBox(QStringLiteral("Error ") + descripcion + kCrLf + QStringLiteral("Archivo:") + t.Archivo +
                                   kCrLf + QStringLiteral("Dest: ") + t.DirDestino + kCrLf + QStringLiteral("imagen: ") +
                                   linea + kCrLf + QStringLiteral("DirWeb ") + t.DirWeb,
                               base::vb::AbortRetryIgnore, QStringLiteral("Atencion"));
    // Retry and Ignore both answer true, so a caller cannot tell them apart and must decide itself
    // what going on means.
    return r != base::vb::Abort;
}

} // namespace

// One list for the whole process, handed out by reference: whoever clears it clears it for all
// users.
QStringList& HistorialNotificacionFtp() {
    static QStringList h;
    return h;
}

QWidget* NavegadorFtpAbierto() { return navegador().data(); }

// Scans from left to right; each round reads one pair and leaves `i` just after its ";". The value
// is kept as typed up to the first ";", so "PASSWORD=a=b;" gives "a=b", but a value read from a
// text cannot contain ";" itself. Keys are trimmed and compared in capitals.
TrabajoFtp LeeParametrosFtp(const QString& parametros, QString* error) {
    TrabajoFtp t;
    // The pointers lead into `t`, so storing through the table fills the result directly.
    QMap<QString, QString*> destinos{
        {QStringLiteral("DOWNLOAD"), &t.Download}, {QStringLiteral("SERVER"), &t.Servidor},
        {QStringLiteral("USUARIO"), &t.Usuario},   {QStringLiteral("PASSWORD"), &t.Password},
        {QStringLiteral("PUERTO"), &t.Puerto},     {QStringLiteral("ARCHIVO"), &t.Archivo},
        {QStringLiteral("DIRWEB"), &t.DirWeb},     {QStringLiteral("DIRDESTINO"), &t.DirDestino},
        {QStringLiteral("PROXY"), &t.Proxy},       {QStringLiteral("PROXYPASS"), &t.ProxyPass}};
    qsizetype i = 0;
    const qsizetype n = parametros.size();
    while (i < n) {
        // Blanks between pairs are no part of a key.
        while (i < n && parametros[i].isSpace()) ++i;
        if (i >= n) break;
        const qsizetype igual = parametros.indexOf(QLatin1Char('='), i);
        const qsizetype puntoComa = parametros.indexOf(QLatin1Char(';'), i);
        // In "X;SERVER=h;" the ";" comes before the "=", so the scan jumps over "X;" and reads
        // SERVER next. Without this test the key would be read as "X;SERVER".
        if (igual < 0 || (puntoComa >= 0 && puntoComa < igual)) {
            // A piece without "=": nothing to read in it.
            if (puntoComa < 0) break;
            i = puntoComa + 1;
            continue;
        }
        const QString clave = parametros.mid(i, igual - i).trimmed().toUpper();
        QString valor;
        // The unclosed value is still stored and `error` only reports it: "SERVER=h;PUERTO=2121"
        // gives port 2121 and an error that names PUERTO. Setting `i` to the end stops the scan.
        if (puntoComa < 0) {
            valor = parametros.mid(igual + 1);
            if (error) *error = QStringLiteral("falta el \";\" al final del valor de %1").arg(clave);
            i = n;
        } else {
            valor = parametros.mid(igual + 1, puntoComa - igual - 1);
            i = puntoComa + 1;
        }
        // An unknown key is skipped without an error; a repeated key replaces the earlier value.
        if (QString* d = destinos.value(clave, nullptr)) *d = valor;
    }
    return t;
}

void EjecutarTransferenciaFTP(const QString& parametros, bool& falla, QString& carpetaComandos) {
    if (parametros.trimmed().isEmpty()) {
        if (carpetaComandos.isEmpty()) carpetaComandos = base::dataDir() + QLatin1Char('/');
        falla = true;
        // At most one browser window exists: a second blank text shows the one already open. It
        // has no parent and deletes itself when closed.
        if (!navegador()) {
            auto* w = new frmMainFTP;
            w->setAttribute(Qt::WA_DeleteOnClose);
            navegador() = w;
        }
        navegador()->show();
        return;
    }
    QString error;
    TrabajoFtp t = LeeParametrosFtp(parametros, &error);
    // Going on uses the values as they were parsed; Abort leaves before any connection is made.
    if (!error.isEmpty() && !PreguntaError(error, t, QString())) {
        falla = true;
        if (carpetaComandos.isEmpty()) carpetaComandos = base::dataDir() + QLatin1Char('/');
        return;
    }
    // Security of the connection: the installation's settings.
    const ServidorDocumentos s = LeeServidorDocumentos();
    // The parser has no keys for these three, so a text cannot set them.
    t.RequiereTls = s.RequiereTls;
    t.ArchivoCA = s.ArchivoCA;
    t.ServidorAlternativo = s.ServidorAlternativo;
    EjecutarTransferenciaFTP(t, falla, carpetaComandos);
}

void EjecutarTransferenciaFTP(const TrabajoFtp& trabajo, bool& falla, QString& carpetaComandos) {
    if (carpetaComandos.isEmpty()) carpetaComandos = base::dataDir() + QLatin1Char('/');
    falla = true;
    // A working copy, since the job changes it on the way: the host may switch to the alternative,
    // the remote folder gets its leading "/", and Archivo follows the current file for the
    // messages.
    TrabajoFtp t = trabajo;
    if (t.Puerto.trimmed().isEmpty()) t.Puerto = QStringLiteral("21");

    net::cFTP ftp;
    ftp.OcultarMsg = true;
    ftp.pProxyName = t.Proxy;
    ftp.pProxyPass = t.ProxyPass;
    ftp.RequiereTls = t.RequiereTls;
    ftp.ArchivoCA = t.ArchivoCA;
    ftp.SetModePassive();
    ftp.SetTransferBinary();

    // Declared after `ftp` and therefore destroyed before it; Qt drops the signal connections at
    // that moment, so `ftp` cannot signal a notice that is gone.
    auto notificacion = std::make_unique<FrmNotificacionRecepcioon>();
    QObject::connect(&ftp, &net::cFTP::FileTransferProgress, notificacion.get(), &FrmNotificacionRecepcioon::Progreso);
    QObject::connect(&ftp, &net::cFTP::ProgresoTexto, notificacion->LblProgreso, &QLabel::setText);
    // Download-all and delete never show the notice; this flag keeps the closing call at the end
    // from running for them.
    bool mostrada = false;
    const auto muestra = [&] {
        ui::MostrarNotificacion(notificacion.get(), 0, 220, 5, 6375, 2190);
        mostrada = true;
    };
    const QString local = carpetaLocal(t.DirDestino);
    const auto rutaLocal = [&](const QString& nombre) { return QDir(local).filePath(nombre); };

    // Serves the first connection and each retry. It selects the remote folder every time because
    // a new FTP session does not remember the folder of the last one. False means that no transfer
    // may be tried.
    const auto conecta = [&]() -> bool {
        bool ok = ftp.OpenConnection(t.Servidor, t.Usuario, t.Password, t.Puerto);
        if (!ok && !t.ServidorAlternativo.trimmed().isEmpty()) {
            // The switch is stored in `t`, so later reconnections go straight to the alternative
            // host.
            t.Servidor = t.ServidorAlternativo.trimmed();
            ok = ftp.OpenConnection(t.Servidor, t.Usuario, t.Password, t.Puerto);
        }
        if (!ok) return false;
        // The remote path is made absolute: blank becomes "/" and "docs/in" becomes "/docs/in".
        if (t.DirWeb.trimmed().isEmpty()) t.DirWeb = QStringLiteral("/");
        if (!t.DirWeb.startsWith(QLatin1Char('/'))) t.DirWeb.prepend(QLatin1Char('/'));
        // The outcome of creating the folders is not tested here; the change of folder that
        // follows decides whether the path can be used.
        ftp.FtpCreaArbolDirectorios(t.DirWeb);
        // Files must not land in another folder than the one asked for.
        if (!ftp.SetFTPDirectory(t.DirWeb)) return false;
        if (!QFileInfo(local).isDir()) {
            QDir().mkpath(local);
            // Only a folder made here is restricted to its owner; one that already exists keeps
            // its permissions.
            QFile::setPermissions(local, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return true;
    };

    if (conecta()) {
        const QString archivo = t.Archivo.trimmed();
        const QString modo = t.Download.trimmed().toUpper();
        if (archivo.compare(QLatin1String("TODOS"), Qt::CaseInsensitive) == 0 && modo == QLatin1String("SI")) {
            // Download all: plain file names only, never into the program folder.
            bool todo = !esCarpetaDelPrograma(local);
            if (todo) {
                if (ftp.GetDirectoryListing(QStringLiteral("*.*"))) {
                    const net::cDirList lista = ftp.Directory();
                    for (const net::cDirItem& e : lista) {
                        if (e.Directory) continue;
                        QString nombre = e.Filename.trimmed();
                        t.Archivo = nombre;
                        if (!nombrePlano(nombre)) {
                            // A refused name makes the whole job count as failed, yet the loop
                            // goes on and fetches the other files.
                            todo = false;
                            continue;
                        }
                        QString destino = rutaLocal(nombre);
                        if (!ftp.FTPDownloadFile(destino, nombre)) todo = false;
                    }
                } else if (!ftp.GetLastErrorMessage().isEmpty()) {
                    // A listing that fails without a message is taken as an empty remote folder,
                    // which leaves nothing to do and counts as success.
                    todo = false;
                }
            }
            falla = !todo;
        } else if (archivo.compare(QLatin1String("TODOS"), Qt::CaseInsensitive) == 0) {
            // Upload every file of the local folder.
            bool todo = true;
            // The list is taken once, before the first upload, and leaves out subfolders.
            const QStringList archivos = QDir(local).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            for (const QString& nombre : archivos) {
                t.Archivo = nombre;
                notificacion->Textos(QStringLiteral("||FTP Subiendo||"), QStringLiteral("Subiendo Información"),
                                     QStringLiteral("Subiendo ") + nombre);
                muestra();
                base::CedeAlSistema();
                QString origen = rutaLocal(nombre), remoto = nombre;
                if (!ftp.FTPUploadFile(origen, remoto)) {
                    notificacion->Textos(QStringLiteral("||FTP Subiendo||"), QStringLiteral("Subiendo "),
                                         QStringLiteral("** FALLO  ") + nombre);
                    bool ok = false;
                    // A failed file gets one more try on a new connection. If that fails too, the
                    // job is marked as failed but the remaining files are still sent.
                    if (conecta()) {
                        origen = rutaLocal(nombre);
                        remoto = nombre;
                        ok = ftp.FTPUploadFile(origen, remoto);
                    }
                    if (!ok) todo = false;
                    muestra();
                }
                base::CedeAlSistema();
            }
            // Unlike the download of an empty remote folder, an empty local folder counts as a
            // failure.
            falla = !todo || archivos.isEmpty();
        } else if (archivo.compare(QLatin1String("ComandosI.txt"), Qt::CaseInsensitive) == 0) {
            // The command file is looked for in carpetaComandos, while the files it names are
            // taken from the local folder of DirDestino.
            QString carpeta = carpetaComandos;
            if (!carpeta.endsWith(QLatin1Char('/')) && !carpeta.endsWith(QLatin1Char('\\'))) carpeta += QLatin1Char('/');
            t.Archivo = carpeta + archivo;
            QFile f(base::findFileNoCase(carpetaLocal(carpeta), archivo));
            bool abierto = f.open(QIODevice::ReadOnly);
            while (!abierto) {
                // Abort leaves at once; any other answer brings one more attempt to open. If the
                // file stays closed, falla keeps its true.
                if (!PreguntaError(QStringLiteral("no se pudo abrir el archivo de comandos"), t, QString())) break;
                abierto = f.open(QIODevice::ReadOnly);
                if (!abierto) break; // Ignore goes on without the file
            }
            if (abierto) {
                QString texto = QString::fromUtf8(f.readAll());
                f.close();
                // "\r\n" stands first in the pattern so that a CR LF pair counts as one line end
                // and not as two.
                QStringList lineas = texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
                if (!lineas.isEmpty() && lineas.last().isEmpty()) lineas.removeLast(); // the last line's end
                const int n = int(lineas.size());
                int subidas = 0, pedidas = 0;
                for (int i = 1; i <= n; ++i) {
                    const QString linea = lineas[i - 1].trimmed();
                    // Blank lines are not requests but still count in the title: for "a", "", "b"
                    // the last one shows "Subiendo 3 de 3" while pedidas is 2.
                    if (linea.isEmpty()) continue;
                    ++pedidas;
                    const QString caption = QStringLiteral("||FTP Subiendo||");
                    const QString titulo = QStringLiteral("Subiendo %1 de %2").arg(i).arg(n);
                    notificacion->Textos(caption, titulo, QStringLiteral("Subiendo ") + linea);
                    muestra();
                    base::CedeAlSistema();
                    QString origen = rutaLocal(linea), remoto = linea;
                    // A line names a file of the local folder: nothing outside it is read.
                    bool ok = nombrePlano(linea) && ftp.FTPUploadFile(origen, remoto);
                    if (!ok) {
                        notificacion->Textos(caption, titulo, QStringLiteral("** FALLO  ") + linea);
                        // A refused name is not tried again, since a new connection would not
                        // change the refusal.
                        if (nombrePlano(linea) && conecta()) {
                            notificacion->Textos(caption, titulo, QStringLiteral("** REINTENTANDO  ") + linea);
                            origen = rutaLocal(linea);
                            remoto = linea;
                            ok = ftp.FTPUploadFile(origen, remoto);
                            if (ok) notificacion->Textos(caption, titulo, QStringLiteral("** OK  ") + linea);
                        }
                        muestra();
                    }
                    if (ok) ++subidas;
                    base::CedeAlSistema();
                }
                // Three names with two uploaded is a failure, and so is a file with blank lines
                // only.
                falla = pedidas == 0 || subidas < pedidas;
            }
        } else if (modo == QLatin1String("SI")) {
            notificacion->Textos(QStringLiteral("||FTP Descargando||"), QStringLiteral("Descargando Información"),
                                 QStringLiteral("Descargando ") + archivo);
            muestra();
            QString destino = rutaLocal(archivo), remoto = archivo;
            // The checks run from left to right, so nothing is fetched unless the name and the
            // folder have both passed.
            falla = !(nombrePlano(archivo) && !esCarpetaDelPrograma(local) && ftp.FTPDownloadFile(destino, remoto));
        } else if (modo == QLatin1String("NO")) {
            notificacion->Textos(QStringLiteral("||FTP Subiendo||"), QStringLiteral("Subiendo Información"),
                                 QStringLiteral("Subiendo ") + archivo);
            muestra();
            QString origen = rutaLocal(archivo), remoto = archivo;
            falla = !ftp.FTPUploadFile(origen, remoto);
        } else if (modo == QLatin1String("BORRAR")) {
            falla = !ftp.DeleteFTPFile(archivo);
        }
    }

    if (mostrada) ui::MostrarNotificacion(notificacion.get(), 1, 220, 5, 6375, 2190);
    if (navegador()) navegador()->close();
}

} // namespace mensajeria
