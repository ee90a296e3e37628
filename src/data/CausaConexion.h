#pragma once
// Why a connection could not be opened, told in Spanish: the usual causes (server unreachable or not
// answering, login refused, database missing, data folder not writable, cancelled) recognised from
// the driver's diagnostics, so the operator reads what to check instead of only the driver's text
// and a number. The data folder of the embedded engine is checked by writing a file in it.
#include "platform/ado/Ado.h"
#include <QList>
#include <QString>

namespace data {

enum class CausaConexion {
    Desconocida,
    ServidorInalcanzable, // no answer at that name and port (or the instance is unknown)
    TiempoAgotado, // the server did not answer within the login time-out
    LoginRechazado, // the server refused the SQL login or its password
    BaseInexistente, // the database does not exist (or the login may not use it)
    CarpetaSinEscritura, // embedded engine: the folder of the database cannot be written
    Cancelada, // the operator cancelled while connecting
};

// SQL states this program puts into a connection's errors when it stops waiting itself.
inline QString EstadoCancelada() { return QStringLiteral("HY008"); }
inline QString EstadoTiempoAgotado() { return QStringLiteral("HYT00"); }

// The cause told by the errors of a failed open. With the embedded server ("sqlite"), a folder of
// the database that cannot be written wins over what the engine said.
CausaConexion ClasificaErrorConexion(const QList<ado::Error>& errores, const QString& servidor, const QString& baseDatos);

// The explanation of a cause, naming the server, database, login and folder it is about; empty for
// an unknown cause.
QString ExplicaCausaConexion(CausaConexion causa, const QString& servidor, const QString& baseDatos, const QString& usuario);

// True when the server text names the embedded engine.
bool EsServidorEmbebido(const QString& servidor);
// The folder that holds the embedded database of that name (the data folder for a bare name).
QString CarpetaBaseEmbebida(const QString& baseDatos);
// Whether a file can be created in the folder (a missing one: whether it could be made). Answers the folder when
// it cannot, else an empty text.
QString CarpetaNoEscribible(const QString& carpeta);

} // namespace data
