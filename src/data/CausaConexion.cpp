/*
 * Tests the errors of a failed open one by one against SQL states, native numbers and fragments of
 * message text, and turns the first match into a cause and then into Spanish advice.
 * ExplicaCausaConexion needs the same server and database texts that were given to
 * ClasificaErrorConexion, because it works the embedded folder out again from them. Nothing is
 * kept between calls. The embedded check does touch the disk: it creates a short-lived file each
 * time it runs.
 */
#include "data/CausaConexion.h"
#include "base/Paths.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace data {

namespace {
constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;

// One fragment found anywhere in the description is enough, in any case, so the wording around it
// may vary between drivers.
bool contiene(const ado::Error& e, std::initializer_list<const char*> textos) {
    for (const char* t : textos)
        if (e.Description.contains(QLatin1String(t), CI)) return true;
    return false;
}
} // namespace

// The whole trimmed text has to match: " SQLite " does, "sqlite3" does not.
bool EsServidorEmbebido(const QString& servidor) { return servidor.trimmed().compare(QLatin1String("sqlite"), CI) == 0; }

// Only an absolute path names its own folder: "/srv/a/ventas.db" gives "/srv/a". A bare name, a
// relative path, an empty text or a "file:" address gives the data folder.
QString CarpetaBaseEmbebida(const QString& baseDatos) {
    const QString nombre = baseDatos.trimmed();
    if (!nombre.isEmpty() && QDir::isAbsolutePath(nombre) && !nombre.startsWith(QLatin1String("file:"), CI))
        return QFileInfo(nombre).absolutePath();
    return base::dataDir();
}

// An empty folder text is answered like a writable one, so callers that may have none must check
// that themselves.
QString CarpetaNoEscribible(const QString& carpeta) {
    if (carpeta.isEmpty()) return QString();
    // A folder still to be made is judged by the nearest one that exists (nothing is created here).
    QString existente = QFileInfo(carpeta).absoluteFilePath();
    // With only /datos present, /datos/a/b climbs through /datos/a to /datos. At a root the parent
    // is the path itself, and without that test a missing root would loop for ever.
    while (!QFileInfo::exists(existente)) {
        const QString arriba = QFileInfo(existente).absolutePath();
        if (arriba == existente) break;
        existente = arriba;
    }
    // A plain file standing where a folder is needed means nothing can be made below it.
    if (!QFileInfo(existente).isDir()) return carpeta;
    // Creating a real file also catches a read-only mount, which permission flags alone can miss.
    // Qt fills the X's with a unique name and deletes the file when the object goes out of scope.
    QTemporaryFile prueba(QDir(existente).filePath(QStringLiteral(".agenda-escritura-XXXXXX")));
    return prueba.open() ? QString() : carpeta;
}

// The order of the list decides before the order of the tests: native 4060 followed by 18456 gives
// BaseInexistente, the reverse gives LoginRechazado. Later errors are not looked at once one
// matches.
CausaConexion ClasificaErrorConexion(const QList<ado::Error>& errores, const QString& servidor, const QString& baseDatos) {
    if (EsServidorEmbebido(servidor) && !CarpetaNoEscribible(CarpetaBaseEmbebida(baseDatos)).isEmpty())
        return CausaConexion::CarpetaSinEscritura;
    for (const ado::Error& e : errores) {
        if (e.SQLState == EstadoCancelada()) return CausaConexion::Cancelada;
        // The prefix covers every HYT state, among them the HYT00 that EstadoTiempoAgotado gives
        // for the program's own time-out.
        if (e.SQLState.startsWith(QLatin1String("HYT"), CI) || contiene(e, {"timeout expired", "timed out"}))
            return CausaConexion::TiempoAgotado;
        if (e.NativeError == 18456 || e.NativeError == 18452 || e.SQLState == QLatin1String("28000") ||
            contiene(e, {"Login failed for user"}))
            return CausaConexion::LoginRechazado;
        if (e.NativeError == 4060 || contiene(e, {"Cannot open database"})) return CausaConexion::BaseInexistente;
        // FreeTDS: 20009 unreachable, 20002 the link failed during the login, 20012 the server
        // closed it; driver managers report the same as states of class 08.
        if (e.NativeError == 20009 || e.NativeError == 20002 || e.NativeError == 20012 ||
            e.SQLState.startsWith(QLatin1String("08")) ||
            contiene(e, {"Unable to connect", "is unavailable or does not exist", "Connection refused"}))
            return CausaConexion::ServidorInalcanzable;
    }
    return CausaConexion::Desconocida;
}

// The names are trimmed for display only; the folder is worked out from the untrimmed texts, which
// the helpers trim themselves.
QString ExplicaCausaConexion(CausaConexion causa, const QString& servidor, const QString& baseDatos,
                             const QString& usuario) {
    const QString srv = servidor.trimmed(), db = baseDatos.trimmed(), usr = usuario.trimmed();
    switch (causa) {
    case CausaConexion::ServidorInalcanzable:
        return QStringLiteral("No se pudo llegar al servidor \"%1\". Verifique que el nombre o la dirección y el "
                              "puerto sean correctos (SERVIDOR:1433, o SERVIDOR\\INSTANCIA con el servicio SQL "
                              "Server Browser activo), que el servidor esté encendido, que SQL Server acepte "
                              "conexiones TCP/IP y que ningún cortafuegos las bloquee.")
            .arg(srv);
    case CausaConexion::TiempoAgotado:
        return QStringLiteral("El servidor \"%1\" no respondió dentro del tiempo de espera de la conexión. "
                              "Verifique que en esa dirección y ese puerto atienda SQL Server, que el servidor no "
                              "esté sobrecargado y que la red llegue hasta él.")
            .arg(srv);
    case CausaConexion::LoginRechazado:
        // Both values go in one arg call, so a "%2" typed inside the server's name is not taken
        // for a place to fill.
        return QStringLiteral("El servidor \"%1\" rechazó el inicio de sesión \"%2\". Verifique que ese inicio de "
                              "sesión de SQL Server exista y su contraseña (por omisión ambos son el nombre de la "
                              "base de datos) y que el servidor admita la autenticación de SQL Server.")
            .arg(srv, usr);
    case CausaConexion::BaseInexistente:
        // The embedded engine has no login to name, so its text gives the folder where the file
        // was looked for.
        if (EsServidorEmbebido(servidor))
            return QStringLiteral("No existe la base de datos \"%1\" en la carpeta de datos \"%2\". Verifique el "
                                  "nombre de la base de datos.")
                .arg(db, CarpetaBaseEmbebida(baseDatos));
        return QStringLiteral("La base de datos \"%1\" no existe en el servidor \"%2\" o el inicio de sesión \"%3\" "
                              "no tiene acceso a ella. Verifique el nombre de la base de datos.")
            .arg(db, srv, usr);
    case CausaConexion::CarpetaSinEscritura:
        return QStringLiteral("No se puede escribir en la carpeta de datos \"%1\". El programa guarda allí la base "
                              "de datos y sus archivos de trabajo: verifique los permisos de la carpeta o indique "
                              "otra en AGENDA_DATA_DIR.")
            .arg(CarpetaBaseEmbebida(baseDatos));
    case CausaConexion::Cancelada: return QStringLiteral("La conexión fue cancelada por el operador.");
    // With no default label, a compiler that checks enum switches can point out a cause added
    // without its text.
    case CausaConexion::Desconocida: break;
    }
    return QString();
}

} // namespace data
