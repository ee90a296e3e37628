#pragma once
// Registered connections "BASES.TXT" (data folder): one line per connection, five comma-separated
// fields: display name ("DATABASE / SERVER"), database, database login, password, server (with
// ":port" when typed; "#" in front marks an Oracle server). The password field stays empty: the
// password lives in the keyring store (the owner-only secrets file where no keyring answers),
// under the display name. A file written by an older version, with encoded passwords in it, gives
// them up to the keyring the first time it is read and is written again without them.
// The file is written owner-only, in the owner-only data folder.
#include "platform/ado/Ado.h"
#include <QList>
#include <QString>
#include <optional>

namespace app {

struct BaseRegistrada {
    QString Nombre; // display name
    QString Base; // database
    QString Usuario; // database login
    QString Clave; // password (never shown): from the keyring in DatosBase; from an older file while it moves
    QString Servidor; // server as registered
};

QString RutaBases();
// Every record of the file, in order (records with a blank name included); none when missing.
QList<BaseRegistrada> LeeBases();
// The first record whose trimmed display name equals the trimmed name (exact comparison).
std::optional<BaseRegistrada> DatosBase(const QString& nombre);
// Appends one record; a file whose last line lacks its line break gets a lone CR first.
bool AgregarBaseRegistrada(const QString& nombre, const QString& base, const QString& login, const QString& clave,
                           const QString& servidor, bool oracle);
// Whether a connection with these values opens; tried on a connection of its own, so the program's
// open connection is never touched. The values are quoted into the connection string; the port
// (when given and not SQL Server's default 1433) reaches the server unless the server text names one.
// The wait is bounded by the login time-out; `errores`, when given, receives the errors of a failure.
bool ExisteBaseDeDatos(const QString& servidor, const QString& base, const QString& login, const QString& clave,
                       const QString& proveedor, const QString& puerto = QString(), QList<ado::Error>* errores = nullptr);
// The desktop launcher of the program (a freedesktop ".desktop" file in the desktop folder).
// Answers the file written, or "" when it could not be written.
QString CreaAccesoDirecto(const QString& carpetaEscritorio = QString());

} // namespace app
