// The data-access class: members, instances, the connection (open, re-open, Access files), quoting
// and typed values, name helpers, and the operator error dialog with its log.
#include "data/DB_Dll.h"
#include "base/Unica.h"
#include "data/Registro.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Paths.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/CausaConexion.h"
#include "data/ActualizaEmbebida.h"
#include "data/DB_DllUtil.h"
#include "data/GrabacionMovimientos.h"
#include "platform/ado/BusyWait.h"
#include "platform/ado/Like.h"
#include "data/ModGlobalErrores.h"
#include "data/Sesion.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdlib>

namespace data {

namespace {

constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;
// What the connection-string builder raises for a database name that is not a plain one.
constexpr long kNombreBaseInvalido = 3001;

// A static inside a function is built on first use, so a hook can be installed at any moment of
// start-up. There is one for all instances; while it is empty, dialogoAcceso behaves as if the
// operator had cancelled.
DB_Dll::DialogoAcceso& dialogoInstalado() {
    static DB_Dll::DialogoAcceso d;
    return d;
}

// While empty, OpenServerADODB calls Open on the connection itself.
DB_Dll::AbreConexion& abreInstalado() {
    static DB_Dll::AbreConexion f;
    return f;
}

// While empty, the step that brings embedded files up to date does nothing.
ActualizaEmbebida& actualizaInstalada() {
    static ActualizaEmbebida f;
    return f;
}

// Holds a callable function from the start, so preguntaConexionPerdida can call it without a test.
std::function<void()>& terminaInstalado() {
    static std::function<void()> f = [] { std::exit(EXIT_FAILURE); };
    return f;
}

using InstanciaBaseDatos = base::Unica<DB_Dll, struct BaseDatos>;
using InstanciaEstadisticas = base::Unica<DB_Dll, struct BaseEstadisticas>;

// Gives the file name without its folder. The path needs a Qt application object, hence the fixed
// name when there is none yet.
QString nombrePrograma() {
    if (QCoreApplication::instance()) return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QStringLiteral("agenda");
}

// Oracle is reached through ODBC; without a configured Oracle driver the driver manager's English
// diagnostic is replaced by a Spanish explanation (the entry keeps its state and numbers).
void explicaOracleSinControlador(ado::Connection& cn, const QString& cadena) {
    if (cn.Errors().Count() == 0) return;
    const ado::ConnectionTarget destino = ado::Connection::ParseConnectionString(cadena);
    // Other providers keep the driver manager's own text.
    if (!destino.provider.contains(QLatin1String("oracle"), CI)) return;
    // A copy of the entries: the first is changed here and the whole list is put back below, in
    // the same order, because the error handler reads entry 0.
    QList<ado::Error> entradas = cn.Errors().all();
    ado::Error& e = entradas.first();
    // IM002 is the ODBC state for a data source or driver that cannot be found; the texts catch
    // driver managers that report the same thing in words.
    const bool sinControlador = e.SQLState == QLatin1String("IM002") ||
                                e.Description.contains(QLatin1String("Can't open lib"), CI) ||
                                e.Description.contains(QLatin1String("not found"), CI);
    if (!sinControlador) return;
    // Read only to name the driver in the message; "Oracle" stands in when the variable is empty.
    const QString controlador = qEnvironmentVariable("AGENDA_ODBC_DRIVER_ORACLE").trimmed();
    e.Description = QStringLiteral("No hay un controlador ODBC de Oracle configurado en este equipo (controlador \"") +
                    (controlador.isEmpty() ? QStringLiteral("Oracle") : controlador) +
                    QStringLiteral("\"). La conexion a una base Oracle no esta disponible: instale el controlador "
                                   "ODBC de Oracle o indique su nombre en la variable AGENDA_ODBC_DRIVER_ORACLE.");
    cn.Errors().Clear();
    for (const ado::Error& x : entradas) cn.Errors().Add(x);
}

// Anything that does not convert to an integer gives -1, which is in none of the type lists below,
// so each of those tests answers false for it.
int tipoAdo(const QVariant& q) {
    bool ok = false;
    const int t = q.toInt(&ok);
    return ok ? t : -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Instances and hooks

DB_Dll::DB_Dll() : gCnn(std::make_shared<ado::Connection>()) {}
DB_Dll::~DB_Dll() = default;

DB_Dll& gBaseDatos() { return InstanciaBaseDatos::Obtener(); }

// The tag types BaseDatos and BaseEstadisticas keep two separate objects of the same class, each
// with its own connection, login and flags.
DB_Dll& gBaseEstadisticas() { return InstanciaEstadisticas::Obtener(); }

// The remembered columns describe the company database, so they are dropped together with its
// instance. References obtained from gBaseDatos or gBaseEstadisticas before this call must not be
// used after it.
void resetBasesDeDatos() {
    OlvidaGrabacionMovimientos();
    InstanciaBaseDatos::Liberar();
    InstanciaEstadisticas::Liberar();
}

void DB_Dll::setDialogoAcceso(DialogoAcceso dialogo) { dialogoInstalado() = std::move(dialogo); }

void setActualizaEmbebida(ActualizaEmbebida actualiza) { actualizaInstalada() = std::move(actualiza); }

// An empty function restores the default exit, so the hook stays callable.
void DB_Dll::setTerminaPrograma(std::function<void()> termina) {
    terminaInstalado() = termina ? std::move(termina) : [] { std::exit(EXIT_FAILURE); };
}

// ---------------------------------------------------------------------------------------------
// Connection

QString DB_Dll::armaCadenaConexion() const {
    // Every typed value goes quoted, so a ";" or a brace in a password, a name or a user can never
    // end the value early or add a key of its own.
    const auto q = [](const QString& v) { return ado::Connection::QuoteValue(v); };
    // A "#" in the server name marks an Oracle connection; dialogoAcceso adds it when that
    // platform is chosen. The data source is then gDBName, and neither gPuerto nor gExtended takes
    // part.
    if (gServidor.contains(QLatin1Char('#'))) {
        return QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + q(gDBName) + QStringLiteral(";User Id=") +
               q(gUsuario) + QStringLiteral(";Password=") + q(gUserPassWord) + QStringLiteral(";");
    }
    // The dialog's port reaches the server unless it is SQL Server's own default (1433), which
    // would otherwise override the port a named instance is found at.
    const QString puerto = gPuerto.trimmed() == QLatin1String("1433") ? QString() : gPuerto.trimmed();
    // gExtended is appended as it stands, without quoting, so it must hold complete key=value
    // pairs. Building the string can raise kNombreBaseInvalido, which callers have to expect.
    return ado::Connection::BuildConnectionString(pSQLOLEDB(), gServidor, gDBName, gUsuario, gUserPassWord, puerto) +
           gExtended;
}

// The connection dialog: answers whether the operator accepted (gOpenFlag tells the same).
bool DB_Dll::dialogoAcceso() {
    // The dialog opens with the session's user and not with gUsuario, which is the login of the
    // connection.
    DatosDialogoAcceso d;
    d.TxtDbName = gDBName;
    d.TxtServidor = gServidor;
    d.TxtUserId = sesion().gUsuarioSistema;
    d.TxtUserPassword = gUsuarioClave;
    d.TxtPuerto = gPuerto;
    d.CboPlataformaDB = 0;
    if (dialogoInstalado()) dialogoInstalado()(d);
    else d.Aceptar = false;
    // On a cancel only gOpenFlag changes; server, database, port and login keep their former
    // values.
    if (!d.Aceptar) {
        gOpenFlag = false;
        return false;
    }
    gOpenFlag = true;
    gDBName = d.TxtDbName;
    gServidor = d.TxtServidor;
    gPuerto = d.TxtPuerto;
    // The connection's login does not come from the user typed in the dialog: it is derived from
    // the database name or taken from UsuarioBase and ClaveBase, depending on this session
    // setting.
    if (sesion().LoginEsNombreBase) {
        gUsuario = d.TxtDbName;
        gUserPassWord = d.TxtDbName;
    } else {
        gUsuario = d.UsuarioBase;
        gUserPassWord = d.ClaveBase;
    }
    if (d.CboPlataformaDB > 0) {
        gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
        // Added only when absent, so a second pass through the dialog leaves "#SRV" as it is
        // instead of making "##SRV".
        if (!gServidor.contains(QLatin1Char('#'))) gServidor = QLatin1Char('#') + gServidor;
    } else {
        gProveedor = QStringLiteral("SQLOLEDB");
    }
    return true;
}

namespace {
// What the operator should check: the recognised cause in plain Spanish, else the three general
// hints (the login hint only then: an unreachable server says nothing about the user).
QString consejosConexion(const QList<ado::Error>& errores, const QString& servidor, const QString& base,
                         const QString& usuario) {
    // Classified from the error entries plus the server and database names, so the caller must
    // pass the entries before clearing them.
    const CausaConexion causa = ClasificaErrorConexion(errores, servidor, base);
    if (causa != CausaConexion::Desconocida)
        return QStringLiteral("Causa probable: ") + ExplicaCausaConexion(causa, servidor, base, usuario);
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("1. Verifique el Usuario, contraseña y base de datos") + crlf +
           QStringLiteral("2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la instancia, "
                          "por ejemplo : ") +
           servidor + QStringLiteral("\\QUENBRIX") + crlf +
           QStringLiteral("3. Verifique si el inicio de sesion para el usuario ") + usuario + QStringLiteral(" existe");
}
} // namespace

// An empty function brings back the direct Open.
void DB_Dll::setAbreConexion(AbreConexion abre) { abreInstalado() = std::move(abre); }

// The connection's first entry takes precedence over the number and text passed in, which serve
// only when there is none; a source given by the caller replaces the entry's. Entries left by an
// earlier statement would be reported as this one's, so the collection has to belong to the
// statement that failed.
base::VbError DB_Dll::ErrorDeSentencia(long numero, const QString& texto, const QString& fuente) const {
    if (gCnn && gCnn->Errors().Count() > 0) {
        const ado::Error& e = gCnn->Errors().Item(0);
        return base::VbError(e.Number, e.Description, fuente.isEmpty() ? e.Source : fuente);
    }
    return base::VbError(numero, texto, fuente);
}

// A failed close is logged and not raised, so callers can use this while leaving or recovering. On
// a connection that is not open it does nothing.
void DB_Dll::CierraConexion() {
    if (!Conectada()) return;
    try {
        gCnn->Close();
    } catch (const base::VbError& e) {
        qCWarning(lcData) << "la conexión no se cerró limpiamente:" << e.Number() << e.Description();
    }
}

// Without an open connection the values are dropped, not remembered, so this has to be called
// again after a later open.
void DB_Dll::AjustaConexion(long tiempoEspera, long aislamiento) {
    if (!Conectada()) return;
    gCnn->setCommandTimeout(tiempoEspera);
    gCnn->setIsolationLevel(aislamiento);
}

// A refusal goes to the debug log only; a caller that depends on the change has to check it by
// other means.
void DB_Dll::UsaBaseDeDatos(const QString& nombre) {
    if (!Conectada()) return;
    try {
        gCnn->setDefaultDatabase(nombre);
    } catch (const base::VbError& e) {
        qCDebug(lcData) << "base de datos por omisión no aplicada:" << e.Number() << e.Description();
    }
}

QList<ado::Error> DB_Dll::ErroresConexion() const { return gCnn ? gCnn->Errors().all() : QList<ado::Error>(); }

void DB_Dll::LimpiaErroresConexion() {
    if (gCnn) gCnn->Errors().Clear();
}

// Opens the connection in six ordered steps: provider, string, dialog, embedded file, open,
// administrator. The step that stops the sequence sets salir, and the later ones then do nothing.
// Errors go to the handler at the end, which repeats the failed step or leaves. Nothing is
// returned: callers read gOpenFlag for the result and gEsAdmin for the user's rights.
void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString, bool ValidaAdmin,
                             bool MuestraError) {
    // Allows a single close-and-reopen when the connection was already open; a second such error
    // is treated as an ordinary failure, so the retry cannot loop.
    bool cerradoPor3705 = false;
    bool salir = false;
    gOpenFlag = true;

    const std::vector<base::Step> pasos = {
        [&] {
            if (gProveedor.trimmed().isEmpty()) gProveedor = pSQLOLEDB();
        },
        [&] {
            // Asked for in the dialog, the string is built from its answer (what is known now may
            // be incomplete, a database name still missing).
            if (PideParametrosSQL && ConnString.trimmed().isEmpty()) return;
            // A string given by the caller is used whole; gServidor, gDBName and the login do not
            // enter into it.
            gConnString = ConnString.trimmed().isEmpty() ? armaCadenaConexion() : ConnString;
        },
        [&] {
            if (!PideParametrosSQL) return;
            // dialogoAcceso has already set gOpenFlag to false on a cancel; salir only keeps the
            // remaining steps from running.
            if (!dialogoAcceso()) {
                salir = true;
                return;
            }
            // The dialog's answer wins over a ConnString passed by the caller.
            gConnString = armaCadenaConexion();
        },
        [&] {
            // An embedded database file of an earlier version of the program is brought up to
            // date before anything reads it; one the program cannot use (a newer one, an upgrade
            // that failed) is not opened, and the operator is told why.
            if (salir || !actualizaInstalada()) return;
            const ado::ConnectionTarget destino = ado::Connection::ParseConnectionString(gConnString);
            // A path with no file behind it is not judged here; it goes on to the open step, which
            // deals with it.
            if (destino.kind != ado::ConnectionTarget::Embedded || !QFileInfo(destino.database).isFile()) return;
            QString motivo, aviso;
            // True means that the file can be opened, with aviso as optional news for the
            // operator; false means that it must not be, and motivo says why. Both messages appear
            // whatever MuestraError says.
            if (actualizaInstalada()(destino.database, motivo, aviso)) {
                if (!aviso.isEmpty())
                    // Above every window: another start of the program, waiting for this upgrade on
                    // the same desktop, opens its main window when it ends, and must not hide this.
                    base::dialogs().MsgBox(aviso, base::vb::Information | base::vb::SystemModal,
                                           QStringLiteral("Aviso al Operador"));
                return;
            }
            base::dialogs().MsgBox(motivo, base::vb::Critical, QStringLiteral("Atencion!"));
            gOpenFlag = false;
            salir = true;
        },
        [&] {
            if (salir) return;
            // What was learned of the company database's columns belonged to the one before.
            if (this == &gBaseDatos()) OlvidaGrabacionMovimientos();
            gCnn->setCursorLocation(int(lCursor));
            try {
                // The installed function takes the place of Open and must report failure by
                // raising VbError, as Open does, or the handler below will not see it.
                if (abreInstalado()) abreInstalado()(*gCnn, gConnString);
                else gCnn->Open(gConnString, QString(), QString(), -1);
            } catch (const base::VbError&) {
                // Rewrites the entries before the error goes on, because the handler builds its
                // message from the connection's entries and not from the exception.
                explicaOracleSinControlador(*gCnn, gConnString);
                throw;
            }
        },
        [&] {
            if (salir) return;
            // With ValidaAdmin false ta_usuarios is not consulted and gEsAdmin is simply true.
            if (!ValidaAdmin) {
                gEsAdmin = true;
                return;
            }
            DecideAdministrador(MuestraError);
        },
    };

    base::RunSteps(pasos, [&](const base::VbError& e, int) -> base::OnError {
        // Tested first because this error comes from building the string: the connection's
        // entries, if there are any, do not describe it.
        if (e.Number() == kNombreBaseInvalido) {
            // A database name that is no plain name of the data folder: nothing was opened.
            if (MuestraError) base::dialogs().MsgBox(e.Description(), base::vb::Critical, QString());
            gOpenFlag = false;
            return base::OnError::Leave;
        }
        // Says that Open was called on a connection still open from before, which closing it once
        // can cure.
        const bool yaAbierta = e.Number() == ado::errnum::ObjectOpen;
        // The flag is set even when the close fails, so the attempt counts as used either way.
        auto cierraUnaVez = [&] {
            try {
                gCnn->Close();
            } catch (const base::VbError& e) {
                qCDebug(lcData) << "cierre antes de reabrir:" << e.Number() << e.Description();
            }
            cerradoPor3705 = true;
        };
        // Handles the silent callers and the errors that left no entry on the connection. With
        // messages on and entries present, the full dialog below takes over.
        if (!MuestraError || gCnn->Errors().Count() == 0) {
            if (yaAbierta && !cerradoPor3705) {
                cierraUnaVez();
                return base::OnError::Retry;
            }
            if (!MuestraError) {
                // A silent caller learns of the failure from this flag alone.
                gOpenFlag = false;
                return base::OnError::Leave;
            }
            base::dialogs().MsgBox(OcultaClaves(e.Description()), base::vb::OKOnly, QString());
            // The flag tells whether the connection is usable, not merely that no dialog was
            // cancelled.
            gOpenFlag = gCnn->State() == ado::adStateOpen;
            return base::OnError::Leave;
        }
        const ado::Error& primero = gCnn->Errors().Item(0);
        const QString cr = QStringLiteral("\r"), crlf = QStringLiteral("\r\n");
        // The driver's description goes through OcultaClaves before it is shown, since such texts
        // can repeat parts of the connection string.
        const QString texto = QStringLiteral(" Estado de Sql: ") + primero.SQLState + cr +
                              QStringLiteral("Numero de Error: ") + QString::number(primero.Number) + cr +
                              QStringLiteral("Descripcion: ") + OcultaClaves(primero.Description) + cr +
                              QStringLiteral("Codigo Nativo: ") + QString::number(primero.NativeError) + cr + crlf +
                              QStringLiteral("Nombre de Proceso: ") + nombrePrograma() + cr + crlf + crlf +
                              consejosConexion(gCnn->Errors().all(), gServidor, gDBName, gUsuario) + crlf + crlf + crlf +
                              QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
        const int r = base::dialogs().MsgBox(texto, base::vb::YesNo + base::vb::Critical,
                                             QStringLiteral(" Error de Conexion a Base de Datos"));
        if (r == base::vb::Yes) {
            // Cleared so that entry 0 after the next attempt belongs to that attempt. The text
            // above has already taken what it needed.
            gCnn->Errors().Clear();
            // The dialog has set gOpenFlag to false by now, so leaving is enough.
            if (!dialogoAcceso()) return base::OnError::Leave;
            try {
                // This runs in the handler and not in a step, so a rejected database name has to
                // be caught here.
                gConnString = armaCadenaConexion();
            } catch (const base::VbError& x) {
                base::dialogs().MsgBox(x.Description(), base::vb::Critical, QString());
                gOpenFlag = false;
                return base::OnError::Leave;
            }
            // Repeats the failed step, which reads the gConnString just rebuilt.
            return base::OnError::Retry;
        }
        gOpenFlag = false;
        return base::OnError::Leave;
    });
}

// Sets gEsAdmin from the user's row and passes it on to the connection. It needs an open
// connection, and an error raised here reaches the handler of OpenServerADODB.
void DB_Dll::DecideAdministrador(bool MuestraError) {
    // With no database name gEsAdmin keeps its former value, and so it does when TA_USUARIOS does
    // not exist.
    if (gDBName.trimmed().isEmpty()) return;
    // Selected before the lookups, which name their tables without a database.
    gCnn->setDefaultDatabase(gDBName);
    if (!gBaseDatos().ExisteTablaDB(QStringLiteral("TA_USUARIOS"))) return;
    // In silent mode the row is not read: the user counts as administrator, in the flag and on the
    // connection.
    if (!MuestraError) {
        gEsAdmin = true;
        gCnn->setAdministrator(true);
        return;
    }
    const QVariant v = DatosTabla(QStringLiteral("ta_usuarios"), sesion().gUsuarioSistema, QStringLiteral("Administrador"),
                                  QStringLiteral("nombre"), 8, QString(), true, true);
    // "1", "1,00" or "1.0" make an administrator; a letter, an empty field, any other number or a
    // missing row do not.
    gEsAdmin = util::numeroBuscado(base::ToText(v)) == 1.0;
    // The embedded file's views show an administrator every row from the next statement on.
    gCnn->setAdministrator(gEsAdmin);
}

// Closes and reopens with the string the connection already holds. The flag goes down first and
// rises only when the state is really open, so a failure at any point in between leaves it false.
void DB_Dll::ReintentaConectar() {
    const std::vector<base::Step> pasos = {
        [&] { gOpenFlag = false; },
        [&] { gCnn->setCommandTimeout(90); },
        [&] { gCnn->Close(); },
        // This object's own login: the statistics connection re-opens with its own, not the
        // company's.
        [&] { gCnn->Open(gCnn->ConnectionString(), gUsuario, gUserPassWord, -1); },
        [&] { gOpenFlag = gCnn->State() == ado::adStateOpen; },
    };
    base::RunSteps(pasos, [&](const base::VbError& e, int) -> base::OnError {
        // Closing a connection that the failure had already closed is expected here; the sequence
        // goes on to Open.
        if (e.Number() == ado::errnum::ObjectClosed) return base::OnError::Next;
        gOpenFlag = false;
        // Leaves without a message; reabreHastaConectar sees the flag down, counts the failure and
        // decides whether to try again or ask.
        if (e.Number() == ado::errnum::Unspecified) return base::OnError::Leave;
        // Any other error is shown and logged, and the operator's answer decides how the steps
        // continue.
        return base::FromAnswer(TratamientoErrores(e, {}, QStringLiteral("AbrirRecordset")));
    });
}

// Opens an Access file, letting the operator pick another one or type its password when the errors
// call for it. gConnString changes only after a successful open; a cancel at any question returns
// with it untouched.
void DB_Dll::OpenLocalADODB(const QString& ConnString, const QString& CadenaId, const QString& CadenaPwd) {
    auto eligeArchivo = [&]() -> bool {
        // A cancelled choice keeps the former gDBName, and both callers then give up.
        const QString ruta = base::dialogs().GetOpenFileName(QStringLiteral("Buscar Base de Datos"),
                                                             QStringLiteral("Base de Datos de Microsoft Access |*.MDB"));
        if (ruta.isEmpty()) return false;
        gDBName = ruta;
        return true;
    };
    if (gDBName.trimmed().isEmpty() && !eligeArchivo()) return;
    QString clausulaClave;
    bool claveProbada = false;
    // The limit ends the cycle of choosing files that cannot be opened; each new choice or
    // password uses up one turn.
    for (int intentos = 0; intentos < 20; ++intentos) {
        QString cadena = ConnString;
        if (cadena.isEmpty()) {
            const auto q = [](const QString& v) { return ado::Connection::QuoteValue(v); };
            // CadenaId and CadenaPwd are the names of the keys, not their values: with "User ID"
            // as CadenaId the string gets "User ID=" followed by the quoted gUsuario.
            cadena = QStringLiteral("PROVIDER=") + gProveedor + QStringLiteral(";") + QStringLiteral("Data Source =") +
                     q(gDBName) + QStringLiteral(";") + CadenaId + QStringLiteral("=") + q(gUsuario) + QStringLiteral(";") +
                     CadenaPwd + QStringLiteral("=") + q(gUserPassWord) + QStringLiteral(";") + gExtended;
        }
        // Empty until a password is needed. As it is simply appended, the text before it has to
        // end in ";".
        cadena += clausulaClave;
        try {
            gCnn->Open(cadena, QString(), QString(), -1);
            gConnString = cadena;
            return;
        } catch (const base::VbError& e) {
            // The choice below rests on the state of the connection's first entry; without entries
            // it is empty and the error is shown as it is.
            const QString estado = gCnn->Errors().Count() > 0 ? gCnn->Errors().Item(0).SQLState : QString();
            // These three states are answered by asking for another file, and the string is
            // rebuilt with the new gDBName.
            if (estado == QLatin1String("3024") || estado == QLatin1String("3051") || estado == QLatin1String("3044")) {
                if (!eligeArchivo()) return;
                continue;
            }
            if (estado == QLatin1String("3031") && !claveProbada) {
                // A password-protected file: one more try with its password, then give up.
                claveProbada = true;
                QString clave = gUserPassWord;
                // When gIgnoraPassWord is set and true, gUserPassWord is tried without asking;
                // otherwise the operator types the password, and a cancel ends the attempt.
                if (!(gIgnoraPassWord.isValid() && base::CBool(gIgnoraPassWord))) {
                    const auto tecleada =
                        base::InputBox(QStringLiteral("ingrese el password:"), QStringLiteral("Password Access"));
                    if (!tecleada) return;
                    clave = *tecleada;
                }
                // Declared outside the loop, so the next turn adds it to the string. If the same
                // state comes back, claveProbada sends it to the message below.
                clausulaClave = QStringLiteral("Jet OLEDB:Database Password=") + ado::Connection::QuoteValue(clave) +
                                QStringLiteral(";");
                continue;
            }
            base::dialogs().MsgBox(QString::number(e.Number()) + QStringLiteral("  ") + OcultaClaves(e.Description()),
                                   base::vb::Critical, QString());
            return;
        }
    }
}

// True asks the caller to go on trying. After a No the installed function runs; the default one
// does not return, so false reaches the caller only when another function was installed and comes
// back.
bool DB_Dll::preguntaConexionPerdida() {
    const int r = base::dialogs().MsgBox(mensajeConexionPerdida(), base::vb::YesNo + base::vb::Critical,
                                         QStringLiteral("AVISO AL OPERADOR"));
    if (r == base::vb::Yes) return true;
    terminaInstalado()();
    return false;
}

// The counter belongs to the caller and is not reset here. Starting from 0, the first two failures
// are retried without a word and the third asks the operator; from then on each failure asks, as
// the counter stays at 3 or more. A counter that arrives at 2 asks on its first failure.
bool DB_Dll::reabreHastaConectar(int& contador) {
    for (;;) {
        ReintentaConectar();
        if (gOpenFlag) return true;
        ++contador;
        if (contador >= 3 && !preguntaConexionPerdida()) return false;
    }
}

QString DB_Dll::mensajeConexionPerdida() const {
    const QString crlf = QStringLiteral("\r\n");
    return crlf + crlf + crlf + QStringLiteral("Se perdio la conexion con la base de datos ") + gDBName + crlf +
           QStringLiteral(" Servidor ") + gServidor + crlf + crlf + QStringLiteral("Elija SI para reintentar conectarse") +
           crlf + QStringLiteral("Elija NO para cerrar la aplicacion") + crlf + crlf + crlf;
}

// ---------------------------------------------------------------------------------------------
// Quoting and typed values

QString LiteralTexto(const QString& texto) {
    // Doubles each quote and adds one at either end: 5' x 3' becomes '5'' x 3'''. The result is a
    // complete literal, so callers must not add quotes of their own.
    QString t = texto;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Gives the operator and its pattern together, to be placed right after a column name. For ab it
// returns LIKE 'ab%' ESCAPE '\' with alInicio and LIKE '%ab%' ESCAPE '\' without. Wildcards typed
// by the user are escaped before the quotes are doubled, so they match as plain characters. An
// empty text gives a pattern that matches any text.
QString SQLLike(const QString& texto, bool alInicio) {
    QString t = ado::EscapaComodines(texto);
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("LIKE '") + (alInicio ? QString() : QStringLiteral("%")) + t + QStringLiteral("%' ESCAPE '\\'");
}

// Tipo selects the form: "@" gives an amount with a decimal point, "'" a quoted literal, and
// anything else the bare text. The result goes straight into a statement.
QVariant DB_Dll::SQLValue(const QVariant& Valor, const QString& Tipo) const {
    QVariant trabajo = Valor;
    if (Tipo == QLatin1String("@")) {
        // An amount has no NULL form: a null is written as zero, unlike in the other two forms.
        if (base::IsNull(trabajo)) trabajo = 0;
        qint64 importe = 0;
        // Amounts are held as whole ten-thousandths, so true, worth 1, is 10000.
        if (trabajo.typeId() == QMetaType::Bool) importe = trabajo.toBool() ? 10000 : 0;
        else importe = util::valorMoneda(base::CStr(trabajo));
        return util::monedaATexto(importe, QLatin1Char('.'));
    }
    const bool comillas = Tipo == QLatin1String("'");
    // Answered before any quoting, so that a null becomes the keyword NULL and not the text
    // 'NULL'.
    if (base::IsNull(trabajo)) return QStringLiteral("NULL");
    QString cuerpo;
    if (trabajo.typeId() == QMetaType::Bool) cuerpo = trabajo.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    else cuerpo = base::IsEmpty(trabajo) ? QString() : base::CStr(trabajo);
    // The bare form does no escaping and gives an empty text for an Empty value, so it suits only
    // values the caller knows to be numbers.
    if (!comillas) return cuerpo;
    return LiteralTexto(cuerpo);
}

// The argument is a field's ADO type number, not its value. The lists in these functions do not
// overlap, so a type belongs to one group at most.
bool DB_Dll::adodate(const QVariant& q) {
    switch (tipoAdo(q)) {
    case 7:
    case 64:
    case 133:
    case 134:
    case 135:
    case 137: return true;
    default: return false;
    }
}

bool DB_Dll::ADOText(const QVariant& q) {
    switch (tipoAdo(q)) {
    case 8:
    case 129:
    case 130:
    case 200:
    case 201:
    case 202:
    case 203: return true;
    default: return false;
    }
}

// Type 6, currency, is left out and has its own test, ADOCurrency; code that wants every amount
// has to ask both.
bool DB_Dll::ADONumeric(const QVariant& q) {
    switch (tipoAdo(q)) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 131: return true;
    default: return false;
    }
}

bool DB_Dll::ADOCurrency(const QVariant& q) { return tipoAdo(q) == 6; }
bool DB_Dll::ADOBoolean(const QVariant& q) { return tipoAdo(q) == 11; }

// Gives the Tipo that SQLValue expects: "'" for type 202, and an empty text for 3 or for an
// unknown type. Currency also gives the empty text and not "@".
QString DB_Dll::ADOComilla(const QVariant& q) { return (adodate(q) || ADOText(q)) ? QStringLiteral("'") : QString(); }

// rnPart counts only for a name with exactly one dot: "dbo.Clientes" gives "dbo" for 0 and
// "Clientes" for any other value. Without a dot the whole name comes back for either part. With
// two or more, the first part is removed and rsName itself changes: "a.b.c" becomes "b.c".
QString DB_Dll::stSTF(QString& rsName, int rnPart) {
    const qsizetype puntos = rsName.count(QLatin1Char('.'));
    if (puntos == 0) return rsName;
    if (puntos >= 2) return StripOwner(rsName);
    const qsizetype p = rsName.indexOf(QLatin1Char('.'));
    return rnPart == 0 ? rsName.left(p) : rsName.mid(p + 1);
}

// Only names with a blank need brackets: "Mis Datos" becomes "[Mis Datos]", and one that already
// starts with "[" is left alone.
QString DB_Dll::AddBrackets(const QString& n) {
    if (n.contains(QLatin1Char(' ')) && !n.startsWith(QLatin1Char('['))) return QLatin1Char('[') + n + QLatin1Char(']');
    return n;
}

// Positions count from 1, and the character before the arrow is dropped with it: in "Tabla ->X"
// the arrow is at 7, so the first 5 characters remain.
QString DB_Dll::StripConnect(const QString& n) {
    const int p = base::InStr(n, QStringLiteral("->"), true);
    if (p > 0) return base::Left(n, p - 2);
    return n;
}

// Looks only at the opening bracket and takes the closing one for granted: "[Mis Datos]" has 11
// characters, and the 9 from the second on are kept.
QString DB_Dll::StripBrackets(const QString& n) {
    if (n.startsWith(QLatin1Char('['))) return base::Mid(n, 2, int(n.size()) - 2);
    return n;
}

// Changes the caller's text as well as returning it. Only the part up to the first dot goes.
QString DB_Dll::StripOwner(QString& n) {
    const qsizetype p = n.indexOf(QLatin1Char('.'));
    if (p >= 0) n = n.mid(p + 1);
    return n;
}

// Returns the folder without its final backslash: "C:\Datos\a.mdb" gives "C:\Datos". A path with
// no backslash gives an empty text.
QString DB_Dll::StripFileName(const QString& ruta) {
    const qsizetype p = ruta.lastIndexOf(QLatin1Char('\\'));
    return p < 0 ? QString() : ruta.left(p);
}

// ---------------------------------------------------------------------------------------------
// Error treatment

int DB_Dll::TratamientoErrores(const base::VbError& CodErr, const QVariant& Botones, const QVariant& Rutina) {
    int respuesta = 0;
    try {
        // gLogErr, when set, takes precedence; otherwise the log is looked up in the data folder
        // without regard to case.
        const QString ruta =
            gLogErr.trimmed().isEmpty() ? base::findFileNoCase(base::dataDir(), QStringLiteral("QZERR.LOG")) : gLogErr;
        const QString mensaje = errlog::MensajeError(CodErr);
        const QString rutina = errlog::ParteRutina(Rutina);
        const QString titulo = OcultaClaves(CodErr.Source() + rutina + QStringLiteral(" Aviso al operador!!! - 5 "));
        const int botones = base::IsNullOrEmpty(Botones) ? 18 : Botones.toInt();
        if (CodErr.Number() == 0) return 0;
        // Asked of the connection by an event while it waits for a busy database (a timer, a
        // list's re-read): the operator already sees that wait; the asking step is left, and the
        // next turn of its timer or a new request reads again.
        if (CodErr.Description() == ado::busyInUseText()) {
            // Logged as though the operator had chosen Abort, so the log still shows that the step
            // was abandoned.
            respuesta = base::vb::Abort;
            errlog::AnexaLinea(ruta, errlog::LineaLog(base::Clock::workstationNow(), rutina, mensaje, respuesta));
            return respuesta;
        }
        respuesta = base::dialogs().MsgBox(mensaje, botones, titulo);
        // Written after the dialog closes, because the line includes the answer.
        errlog::AnexaLinea(ruta, errlog::LineaLog(base::Clock::workstationNow(), rutina, mensaje, respuesta));
    } catch (const std::exception& e) {
        // Trouble while reporting must not replace the error being reported. If the dialog failed,
        // 0 is returned; if only the log did, the operator's answer still is.
        qCWarning(lcData) << "el aviso de error no pudo mostrarse o anotarse:" << e.what();
    }
    return respuesta;
}

} // namespace data
