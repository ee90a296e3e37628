#pragma once
// The FTP batch transfer: one job described by a parameter text of "KEY=value;" pairs (or by the
// same items given one by one): upload, download or delete one file, upload every file of a local
// folder, download every file of the remote folder, or upload each file named in a command file
// ("ComandosI.txt"). It connects (with an alternative host when the installation names one),
// creates the remote folder path, makes sure the local folder exists, reconnects and retries once
// when an upload of a listed file fails, and shows its progress in the notice beside the taskbar.
//
// Keys: DOWNLOAD ("SI" download, "NO" upload, "BORRAR" delete), SERVER, USUARIO, PASSWORD, PUERTO
// (21 when blank), ARCHIVO (a file, "TODOS" or the command file), DIRWEB (remote folder from the
// root), DIRDESTINO (local folder), PROXY, PROXYPASS. A key counts only at the start of a pair, so a
// password that contains another key's name is still a password.
//
// The failure flag follows the job: true unless the job did what it was asked (every listed or
// folder file transferred, the single file transferred or deleted). Downloads only write plain file
// names inside DIRDESTINO, never into the program folder.
#include <QMap>
#include <QStringList>
#include <QString>

class QWidget;

namespace mensajeria {

struct TrabajoFtp {
    QString Download; // "SI", "NO", "BORRAR"
    QString Servidor;
    QString Usuario;
    QString Password;
    QString Puerto; // blank: "21"
    QString Archivo;
    QString DirWeb;
    QString DirDestino;
    QString Proxy;
    QString ProxyPass;
    // Connection security (from the installation's settings when the text gives none).
    bool RequiereTls = false;
    QString ArchivoCA;
    QString ServidorAlternativo; // tried when Servidor cannot be reached; empty: none
};

// Reads the pairs of the parameter text. A pair without its closing ";" is an error (`error`
// receives its description); the value then runs to the end of the text.
TrabajoFtp LeeParametrosFtp(const QString& parametros, QString* error = nullptr);

// Runs the job of the text. A blank text opens the FTP browser window instead (falla stays true).
// An empty carpetaComandos becomes the data folder (with its trailing separator).
void EjecutarTransferenciaFTP(const QString& parametros, bool& falla, QString& carpetaComandos);
// The same for a job given item by item (no text to quote: any character may stand in a value).
void EjecutarTransferenciaFTP(const TrabajoFtp& trabajo, bool& falla, QString& carpetaComandos);

// The texts the notice showed during the jobs, one "caption|title|info" line each time they
// change (tests read and clear it).
QStringList& HistorialNotificacionFtp();

// The FTP browser window opened by a blank text, while it is open (else nullptr).
QWidget* NavegadorFtpAbierto();

} // namespace mensajeria
