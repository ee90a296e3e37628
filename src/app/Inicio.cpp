/*
 * Takes the program from its command line to a verified user on an open company database.
 * InicioAplicacion drives it: conecta opens the company and statistics connections, then a loop
 * prepares the components and checks the login, asking through the access dialog and reconnecting
 * when the operator names another database. Only an accepted user reaches the administrator
 * decision and the access log. The functions share data::sesion() and data::gBaseDatos(), and a
 * start that cannot go on leaves as FinPrograma with an exit code. The command line and the dialog
 * must be installed before InicioAplicacion runs.
 */
#include "app/Inicio.h"
#include "app/ParametrosInicio.h"
#include "app/Vecinos.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/CausaConexion.h"
#include "data/Configuracion.h"
#include "data/GrabacionMovimientos.h"
#include "data/ModAuditoria.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "data/ModGlobalSentencias.h"
#include "data/ModScript.h"
#include "data/Sesion.h"
#include "lookups/ModGlobalConsultas.h"
#include "platform/inhouse/ArchivoIni.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "platform/net/AlmacenSecretos.h"
#include "ui/Dll_Display.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace app {

namespace {

constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;
const QString kIni = QStringLiteral("KV000lm.INI");

QString& lineaGuardada() {
    static QString s;
    return s;
}

// Empty until setDialogoAcceso runs; MuestraDialogoAcceso tests it and treats a missing dialog as
// a cancel.
DialogoAcceso& dialogoGuardado() {
    static DialogoAcceso d;
    return d;
}

// Ignores case but not surrounding blanks, so callers trim where blanks may appear.
bool iguales(const QString& a, const QString& b) { return a.compare(b, CI) == 0; }

QString programaEjecutable() { return ModGlobal::NombrePrograma(); }

// Program-name table of the access log: sibling programs of the suite and the name each is logged
// under; names whose menu entry is not looked up; the one name that is not logged at all.
struct NombreLog {
    const char* ejecutable;
    const char* registrado;
};
// RegistraAcceso replaces the program name with the registered one before the menu look-up, so
// both the look-up and the logged row use it: kv000vtc is searched and written as VENTAS.
constexpr NombreLog kNombresLog[] = {
    {"kv000vt", "VENTAS"},
    {"kv000vtc", "VENTAS"},
    {"kv000cp", "COMPRAS"},
    {"kv000cpc", "COMPRAS"},
    {"kv000cc", "CUENTAS CORRIENTES"},
    {"kv000cb", "COBRANZAS"},
    {"kv000cbr", "COBRANZAS"},
    {"kv000pg", "PAGOS"},
    {"kv000ot", "ORDENES DE TRABAJO"},
    {"kv000crm", "CRM"},
    {"kv000st", "STOCK"},
    {"kv000cl", "CLIENTES"},
};
// A program listed here still gets its row, with an empty Tarea.
constexpr const char* kSinMenu[] = {"kv000tm", "kv000rp", "kv000dt", "kv000ex", "kv000im", "kv000bk",
                                    "kv000cf", "kv000lt", "kv000pr", "kv000hr", "kv000mt"};
constexpr const char* kSinRegistro = "kv000sv";
constexpr const char* kMenuPrincipal = "KV000LM";
// The personnel program, whose users belong to a family of their own.
constexpr const char* kProgramaPersonal = "kv000rh";

// The file of the statistics database on the embedded engine: beside the company database.
QString baseEstadisticasEmbebida(const data::DB_Dll& empresa) {
    const auto conexion = empresa.Conexion();
    const QString archivo = conexion ? conexion->target().database : QString();
    // An empty name, a "file:" address or a relative path gives no folder to search, so the bare
    // database name is returned; ConectaEstadisticas sees that it is not absolute and skips its
    // missing-file test. For /datos/empresa.db the search is for QZ_ESTADISTICAS.db in /datos, in
    // whatever case it is written.
    if (archivo.isEmpty() || archivo.startsWith(QLatin1String("file:"), CI) || !QFileInfo(archivo).isAbsolute())
        return QStringLiteral("QZ_ESTADISTICAS");
    return base::findFileNoCase(QFileInfo(archivo).absolutePath(), QStringLiteral("QZ_ESTADISTICAS.db"));
}

bool esEmbebido(const QString& servidor) { return servidor.trimmed().compare(QLatin1String("sqlite"), CI) == 0; }

// Step 11: the connection of gBaseDatos and the statistics connection.
void conecta(const QString& servidor, const QString& baseDatos, const QString& usuario, QString& ConnString, long Cursor) {
    data::DB_Dll& db = data::gBaseDatos();
    auto& s = data::sesion();
    // In this mode the database name serves as both login and password, replacing what gBaseDatos
    // held.
    if (s.LoginEsNombreBase) {
        db.gUsuario = baseDatos;
        db.gUserPassWord = baseDatos;
    }
    db.gDBName = baseDatos;
    db.gServidor = NombreServidor(servidor);
    // A port written after the server ("host:port") is kept apart; otherwise the one the
    // connection dialog gave stays.
    if (!PuertoServidor(servidor).isEmpty()) db.gPuerto = PuertoServidor(servidor);
    // The password handed over is what the dialog shows when it has to ask.
    if (!iguales(s.gClaveUsuario, MarcaValidado())) db.gUsuarioClave = s.gClaveUsuario;
    // The embedded engine writes beside its database: a folder it cannot write is said as such, not
    // as a login the database refused.
    if (data::EsServidorEmbebido(servidor)) {
        const QString carpeta = data::CarpetaNoEscribible(data::CarpetaBaseEmbebida(baseDatos));
        if (!carpeta.isEmpty()) {
            ui::gCartel().CartelCerrar();
            base::MsgBox(
                data::ExplicaCausaConexion(data::CausaConexion::CarpetaSinEscritura, servidor, baseDatos, QString()),
                base::vb::Critical, QStringLiteral("Atencion!"));
            // Raised before the current connection is closed. InicioAplicacion catches it, closes
            // the sign again and passes it on with its exit code.
            throw FinPrograma(salida::SinConexion, QStringLiteral("No se puede escribir en la carpeta de datos ") + carpeta);
        }
    }
    db.CierraConexion();
    // Without a database name there is nothing to log in to: the dialog asks for it first (an Oracle
    // connection string given by the caller names its own).
    const bool pide = servidor.trimmed().isEmpty() || usuario.trimmed().isEmpty() ||
                      (baseDatos.trimmed().isEmpty() && ConnString.trimmed().isEmpty());
    db.OpenServerADODB(pide, Cursor, ConnString, true, true);
    // Both the flag and the live state must agree; otherwise the start ends here, so code after
    // conecta can count on an open company connection.
    if (!db.gOpenFlag || !db.Conectada()) {
        ui::gCartel().CartelCerrar();
        throw FinPrograma(salida::SinConexion, QStringLiteral("No se pudo conectar con la base de datos."));
    }
    // Nobody is an administrator until the login has been checked.
    db.gEsAdmin = false;
    // Must come before AjustaConexion: it sets gTimeOut, from the statistics database or to 90,
    // and the next line applies that value to the company connection.
    ConectaEstadisticas();
    db.AjustaConexion(s.gTimeOut, 256);
}

// Step 12: report folder, look-up list and business settings.
void preparaComponentes() {
    data::DB_Dll& db = data::gBaseDatos();
    auto& s = data::sesion();
    // Without a database name there is nothing to attach the reports or settings to.
    if (db.gDBName.isEmpty()) return;
    // Reports read through the open connection; this text is kept for callers of the suite's form
    // and never shown or logged.
    const auto q = [](const QString& v) { return ado::Connection::QuoteValue(v); };
    s.gConexionOdbc = QStringLiteral("DSN=") + q(db.gDBName) + QStringLiteral("; UID=") + q(db.gUsuario) +
                      QStringLiteral("; PWD=") + q(db.gUserPassWord);
    // The report engine is handed the connection open at this moment, which is why the login loop
    // runs this function again after a reconnection. The table mapper instead looks up gBaseDatos
    // at each call.
    auto& rep = inhouse::impresionReportes();
    rep.setPathSistema(inhouse::gUtil().AgregaBarra(base::programDir()));
    rep.setConexion(db.Conexion());
    rep.setTableMapper([](const QString& tabla) { return data::gBaseDatos().SS_TSinonimos(tabla); });
    db.UsaBaseDeDatos(db.gDBName);
    // The look-up list reads through the shared connection (with row security) and its
    // definitions file; the default definitions are written when the file is missing.
    ModGlobal::InicializaConsultas();
    data::CargaConfiguracion(inhouse::gUtil().AgregaBarra(base::programDir()));
    // State movements are ordered by when they were recorded: a company database of the suite
    // without that column gets it where the login may add it; where it may not, the program orders
    // them as the suite does and the operator is told, once, what the administrator should run.
    data::PreparaGrabacionMovimientos();
}

} // namespace

// Stands in gClaveUsuario for a password when the caller has already validated the user. It is not
// a password: conecta does not copy it to the connection, and the login loop shows the dialog an
// empty box in its place.
QString MarcaValidado() { return QStringLiteral("#V#"); }
// Name of the setting that decides whether such a hand-off is accepted: "SI" in either case
// accepts it, another value makes the dialog ask.
QString ClaveConfiaValidacion() { return QStringLiteral("ConfiaValidacionMenu"); }

void setLineaComando(const QString& linea) { lineaGuardada() = linea; }
QString lineaComando() { return lineaGuardada(); }

// The dialog is kept here and DB_Dll receives a wrapper around it, so a dialog raised by the
// connection layer also passes through MuestraDialogoAcceso and updates the session.
void setDialogoAcceso(DialogoAcceso dialogo) {
    dialogoGuardado() = std::move(dialogo);
    data::DB_Dll::setDialogoAcceso([](data::DatosDialogoAcceso& d) { MuestraDialogoAcceso(d); });
}

void MuestraDialogoAcceso(data::DatosDialogoAcceso& datos) {
    // Reset first, so that a missing dialog or a cancel leaves the session as it was.
    datos.Aceptar = false;
    if (dialogoGuardado()) dialogoGuardado()(datos);
    if (!datos.Aceptar) return;
    auto& s = data::sesion();
    s.gUsuarioSistema = datos.TxtUserId.trimmed();
    // The user name is trimmed but the password is kept as typed, since blanks can belong to it.
    s.gClaveUsuario = datos.TxtUserPassword;
}

namespace {
const QString kGrupoEstadisticas = QStringLiteral("BaseEstadisticas");
const QString kSecretoEstadisticas = QStringLiteral("BaseEstadisticas/Password");
bool avisoEstadisticas = false; // the missing login was said in this run

// Returned straight from the expression because QSettings cannot be copied.
QSettings ajustesPrograma() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("agenda"), QStringLiteral("agenda"));
}
} // namespace

QString UsuarioEstadisticas() {
    // The environment wins over the stored profile; a variable holding only blanks counts as not
    // set.
    const QString v = qEnvironmentVariable("AGENDA_ESTADISTICAS_USUARIO").trimmed();
    if (!v.isEmpty()) return v;
    QSettings a = ajustesPrograma();
    return a.value(kGrupoEstadisticas + QStringLiteral("/Usuario")).toString().trimmed();
}

QString ClaveEstadisticas() {
    // Unlike the user name, a variable that is set but empty counts, and means an empty password.
    // Without the variable the stored secret is read, or "" when there is none.
    if (qEnvironmentVariableIsSet("AGENDA_ESTADISTICAS_CLAVE")) return qEnvironmentVariable("AGENDA_ESTADISTICAS_CLAVE");
    return net::LeeSecreto(kSecretoEstadisticas).value_or(QString());
}

// The user goes to the program settings and the password to the secret store. sync() forces the
// write so that status() reports it, and when it failed the password is not stored either.
bool GrabaLoginEstadisticas(const QString& usuario, const QString& clave) {
    QSettings a = ajustesPrograma();
    a.setValue(kGrupoEstadisticas + QStringLiteral("/Usuario"), usuario.trimmed());
    a.sync();
    return a.status() == QSettings::NoError && net::GuardaSecreto(kSecretoEstadisticas, clave);
}

void resetAvisoEstadisticas() { avisoEstadisticas = false; }

// Compares without regard to case, so "Abc" matches "aBC". The loop runs over the longer text and
// gathers the differences instead of stopping at the first, so the number of steps does not tell
// where the texts part.
bool ClavesIguales(const QString& guardada, const QString& tecleada) {
    const QByteArray x = guardada.toUpper().toUtf8();
    const QByteArray y = tecleada.toUpper().toUtf8();
    const qsizetype n = std::max(x.size(), y.size());
    // Different lengths already count as a difference: sizes 2 and 3 give 1. The padding with 0
    // below could not reveal by itself an extra character whose value is 0.
    unsigned diferencia = unsigned(x.size() ^ y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char cx = i < x.size() ? uchar(x.at(i)) : 0;
        const unsigned char cy = i < y.size() ? uchar(y.at(i)) : 0;
        diferencia |= unsigned(cx ^ cy);
    }
    return diferencia == 0;
}

// Folds a refused login and a check that could not run into false; callers that must tell them
// apart use VerificaUsuario.
bool ValidaUsuario(const QString& Usuario, const QString& Clave) {
    return VerificaUsuario(Usuario, Clave) == Verificacion::Aceptado;
}

bool EsBaseDeLaEmpresa(QString* motivo) {
    data::DB_Dll& db = data::gBaseDatos();
    const QString nombreBase = db.gDBName.trimmed().isEmpty() ? QStringLiteral("(sin nombre)") : db.gDBName.trimmed();
    // Doubles as the result: empty means the database qualifies. The table is looked for only when
    // there is a connection, and on success motivo is overwritten with an empty text.
    QString texto;
    if (!db.Conectada())
        texto = QStringLiteral("No hay conexión con la base de datos ") + nombreBase +
                QStringLiteral(": no se pudo verificar el usuario.");
    else if (!db.ExisteTablaDB(QStringLiteral("TA_USUARIOS")))
        texto = QStringLiteral("La base de datos ") + nombreBase +
                QStringLiteral(" no tiene la tabla de usuarios TA_USUARIOS: no es una base de datos de la empresa y el "
                               "usuario no se pudo verificar.\r\nElija la base de datos de la empresa.");
    if (motivo) *motivo = texto;
    return texto.isEmpty();
}

// Answers in three ways: accepted, refused, or not verified, and fills motivo in the last case.
// The session's user changes only on acceptance, and takes the name as it was passed in.
Verificacion VerificaUsuario(const QString& Usuario, const QString& Clave, QString* motivo) {
    data::DB_Dll& db = data::gBaseDatos();
    // A check that cannot run is not a refusal: no connection, or a database without the suite's
    // user table (an empty or foreign database).
    auto sinVerificar = [&](const QString& texto) {
        if (motivo) *motivo = texto;
        return Verificacion::SinVerificar;
    };
    const QString nombreBase = db.gDBName.trimmed().isEmpty() ? QStringLiteral("(sin nombre)") : db.gDBName.trimmed();
    QString porque;
    if (!EsBaseDeLaEmpresa(&porque)) return sinVerificar(porque);
    // Without an application object the program name is not asked for, and the general user family
    // applies.
    const bool personal =
        QCoreApplication::instance() && programaEjecutable().compare(QLatin1String(kProgramaPersonal), CI) == 0;
    QVariantList valores{Usuario.trimmed()};
    QString sistemas = QStringLiteral("(SISTEMA = 'kv000lm' OR SISTEMA = 'ZORVI')");
    if (personal) {
        sistemas = QStringLiteral("SISTEMA = ?");
        // Appended after the user name because the values follow the order of the question marks:
        // NOMBRE first, then SISTEMA.
        valores << QString::fromLatin1(kProgramaPersonal);
    }
    const QString sql = QStringLiteral("SELECT * FROM TA_USUARIOS WHERE NOMBRE = ? AND ") + sistemas;
    std::shared_ptr<ado::Recordset> rs;
    if (!db.AbrirRecordset(sql, valores, rs, db.Conexion(), ado::adOpenForwardOnly, ado::adLockReadOnly))
        return sinVerificar(QStringLiteral("No se pudo leer la tabla de usuarios de la base de datos ") + nombreBase +
                            QStringLiteral(": el usuario no se pudo verificar."));
    bool acepta = false;
    try {
        if (!rs->Eof()) {
            const QString guardada = inhouse::gUtil().DecodificaClave(base::ToText(rs->Fields().Item("Password").Value()));
            acepta = ClavesIguales(guardada, Clave);
        }
    } catch (const base::VbError&) {
        // An error while reading the row counts as a refusal, the same as a user with no row.
        acepta = false;
    }
    db.CierraRecordset(rs);
    if (acepta) data::sesion().gUsuarioSistema = Usuario;
    return acepta ? Verificacion::Aceptado : Verificacion::Rechazado;
}

// ConnString works both ways: a text given by the caller is used as it is, an Oracle server gets
// one built here, and choosing another database in the dialog empties it. Returning normally means
// the user was accepted; other outcomes leave by exception, with the sign closed.
void InicioAplicacion(QString& ConnString, long Cursor) {
    auto& s = data::sesion();
    data::DB_Dll& db = data::gBaseDatos();
    auto& cartel = ui::gCartel();
    bool cancelado = false;
    cartel.CartelInicio(QStringLiteral("Conectando Base de Datos"), false);
    cartel.CartelMostrar(cancelado, QVariant(QStringLiteral("Iniciando Aplicacion")), QVariant(programaEjecutable()),
                         QVariant(QStringLiteral("Espere por favor")));
    try {
        data::configuracion().gColorLetra = 0;
        data::configuracion().gColorFondo = 0xFFFFFF;
        const QString linea = lineaComando();
        const auto& est = inhouse::gEstacion();
        QString seccion = est.NombreEquipo().toUpper() + QLatin1Char('|') + est.UsuarioWindows().toUpper();
        // The section is the machine and the Windows user, such as PC01|ANA, so each user of a
        // workstation has separate settings. It is cut at 50 characters, so longer names sharing
        // the first 50 share a section.
        if (seccion.trimmed().size() > 50) seccion = seccion.trimmed().left(50);
        s.gSeccionEstacion = seccion;
        s.gEstiloBarras =
            base::Val(inhouse::gIni().LeeIni(kIni, s.gSeccionEstacion, QStringLiteral("FlatToolbars"), QStringLiteral("1")));

        QString servidor, baseDatos, usuario;
        // With a connection already open the command line is not read, and the login check uses
        // the user and password already in the session.
        if (!db.gOpenFlag || !db.Conectada()) {
            const ParametrosInicio p = LeeParametrosInicio(linea);
            s.gParametroAdicional = p.ParametroAdicional;
            s.gParamMenu = p.Menu;
            servidor = p.Server;
            baseDatos = p.DbName;
            usuario = p.Usuario;
            s.gUsuarioSistema = p.UsuarioLogeado;
            if (p.HayPassword) {
                // The hand-off of a caller that has already validated the user.
                const bool traspaso = !p.DbName.trimmed().isEmpty() && iguales(p.Password, p.DbName);
                // A password equal to the database name, ignoring case, marks the hand-off:
                // database EMPRESA1 with password empresa1 stores the marker. Another password is
                // kept to be checked as typed.
                s.gClaveUsuario = traspaso ? MarcaValidado() : p.Password;
            }
            s.gCaja = p.Caja;
            // A leading "#" selects the Oracle provider. It is taken off here and put back below,
            // so conecta receives the server as it came on the line.
            if (!servidor.trimmed().isEmpty() && servidor.startsWith(QLatin1Char('#'))) {
                servidor.remove(0, 1);
                // A connection string supplied by the caller is left untouched.
                if (ConnString.isEmpty()) {
                    const auto q = [](const QString& v) { return ado::Connection::QuoteValue(v); };
                    ConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + q(p.DbName) +
                                 QStringLiteral(";User Id=") + q(p.Usuario) + QStringLiteral(";Password=") + q(p.Password) +
                                 QStringLiteral(";");
                }
                db.gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
                servidor = QLatin1Char('#') + servidor;
            }
            conecta(servidor, baseDatos, usuario, ConnString, Cursor);
        }

        // Each pass checks the login on the database connected at that moment. A reconnection
        // starts a new pass, which prepares the components again; an accepted user leaves the
        // loop, and a cancel or too many refusals leave by exception.
        for (;;) {
            // Login check with what was handed over, on the database now connected. A database
            // that is not the company's (no TA_USUARIOS) loads no settings and checks nothing.
            Verificacion v = Verificacion::Rechazado;
            QString motivo;
            bool preguntaSinAviso = false;
            if (!EsBaseDeLaEmpresa(&motivo)) {
                v = Verificacion::SinVerificar;
            } else if (preparaComponentes(), iguales(s.gClaveUsuario, MarcaValidado())) {
                const bool confia = ModGlobal::Cfg(ClaveConfiaValidacion()).trimmed().compare(QLatin1String("SI"), CI) == 0;
                if (confia) {
                    // The stored password of the user stands for the one the caller checked.
                    v = VerificaUsuario(s.gUsuarioSistema, QString(), &motivo);
                    // The call with an empty password serves only to learn whether the check can
                    // run at all; its answer is replaced below by the one obtained with the stored
                    // password.
                    if (v != Verificacion::SinVerificar) {
                        std::shared_ptr<ado::Recordset> rs;
                        const QString sql = QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = ?");
                        QString clave;
                        bool hay = false;
                        if (db.AbrirRecordset(sql, QVariantList{s.gUsuarioSistema}, rs) && !rs->Eof()) {
                            hay = true;
                            clave = inhouse::gUtil().DecodificaClave(base::ToText(rs->Fields().Item("Password").Value()));
                        }
                        if (rs && rs->State() == ado::adStateOpen) db.CierraRecordset(rs);
                        // The query above looks by name alone. Passing the decoded password
                        // through VerificaUsuario applies the user-family condition too, so a name
                        // found only in another family is refused, as is one with no row.
                        v = hay ? VerificaUsuario(s.gUsuarioSistema, clave, &motivo) : Verificacion::Rechazado;
                    }
                } else {
                    // The hand-off is not trusted: nobody is logged in by it, the dialog asks.
                    s.gClaveUsuario.clear();
                    // Nothing was refused, so the first dialog opens without the message about a
                    // wrong user or password.
                    preguntaSinAviso = true;
                }
            } else {
                v = VerificaUsuario(s.gUsuarioSistema, s.gClaveUsuario, &motivo);
            }

            if (v != Verificacion::Aceptado) {
                if (!preguntaSinAviso) {
                    cartel.CartelCerrar();
                    if (v == Verificacion::SinVerificar)
                        base::MsgBox(motivo, base::vb::Critical, QStringLiteral("Atencion!"));
                    else
                        base::MsgBox(
                            QStringLiteral("El usuario o clave en la base de datos es incorrecto!\r\nIntentelo nuevamente"),
                            base::vb::Critical, QStringLiteral("Atencion!"));
                }
                bool acepta = false;
                bool reconecta = false;
                // Only refusals advance the counter, at the foot of the loop. Three of them end
                // the program; a check that could not run repeats the same try.
                for (int intento = 1; intento <= 3 && !acepta && !reconecta;) {
                    data::DatosDialogoAcceso d;
                    d.TxtDbName = db.gDBName;
                    d.TxtServidor = db.gServidor;
                    d.TxtUserId = s.gUsuarioSistema;
                    // The marker must not reach the password box, where it would pass for
                    // something typed.
                    d.TxtUserPassword = iguales(s.gClaveUsuario, MarcaValidado()) ? QString() : s.gClaveUsuario;
                    d.TxtPuerto = db.gPuerto;
                    d.CboPlataformaDB = 0;
                    // Writes the typed user and password into the session as well, which is where
                    // the check below takes them from.
                    MuestraDialogoAcceso(d);
                    if (!d.Aceptar) {
                        cartel.CartelCerrar();
                        throw FinPrograma(salida::SinConexion, QStringLiteral("Inicio cancelado por el operador."));
                    }
                    // Database and server are compared without case, the port exactly, and blanks
                    // around the typed values do not count. A difference in one of the three is
                    // enough to reconnect.
                    if (!iguales(d.TxtDbName.trimmed(), db.gDBName) || !iguales(d.TxtServidor.trimmed(), db.gServidor) ||
                        d.TxtPuerto.trimmed() != db.gPuerto.trimmed()) {
                        // Another database, server or port: the login is checked there, never on
                        // the connection being left.
                        servidor = d.TxtServidor.trimmed();
                        baseDatos = d.TxtDbName.trimmed();
                        usuario = s.gUsuarioSistema;
                        db.gPuerto = d.TxtPuerto.trimmed();
                        // conecta hands this text on to the opener, so a string built for the
                        // previous database must not remain.
                        ConnString.clear();
                        conecta(servidor, baseDatos, usuario, ConnString, Cursor);
                        // Leads to the continue below; the next pass checks the login on the new
                        // connection and starts counting the tries at 1 again.
                        reconecta = true;
                        break;
                    }
                    const Verificacion r = VerificaUsuario(s.gUsuarioSistema, s.gClaveUsuario, &motivo);
                    if (r == Verificacion::Aceptado) {
                        acepta = true;
                        break;
                    }
                    if (r == Verificacion::SinVerificar) {
                        // Nothing was refused: no failed-login row, and the try is not counted.
                        base::MsgBox(motivo, base::vb::Critical, QStringLiteral("Atencion!"));
                        continue;
                    }
                    base::MsgBox(QStringLiteral("Usuario o Clave incorrecta"), base::vb::Information,
                                 QStringLiteral("Atencion"));
                    // One row for each refusal, the third included, since it is written before the
                    // counter moves.
                    ModGlobal::GrabaAccionCpte(QString(), QString(), QStringLiteral("0"), true, false,
                                               QStringLiteral("Intento de inicio de sesion fallido"), QString(), false);
                    ++intento;
                }
                if (reconecta) continue;
                if (!acepta) {
                    base::MsgBox(
                        QStringLiteral(
                            "Demasiados intentos para iniciar sesión!\r\nComuniquese con el administrador de sistemas"),
                        base::vb::Critical, QStringLiteral("Atencion!"));
                    throw FinPrograma(salida::LoginRechazado, QStringLiteral("Demasiados intentos para iniciar sesión."));
                }
            }
            break;
        }

        // The user is verified: now, and only now, decide whether they are an administrator.
        db.DecideAdministrador(true);
        // An empty form name logs the program itself. The result is ignored, so a start is not
        // stopped by a row that could not be written.
        RegistraAcceso(QString());
        cartel.CartelCerrar();
    } catch (const FinPrograma&) {
        // Caught apart from other exceptions so that the exit code chosen where it was raised is
        // kept; the handler below reports ErrorInesperado.
        cartel.CartelCerrar();
        throw;
    } catch (const std::exception& e) {
        cartel.CartelCerrar();
        // An error text may quote connection details, so it goes through OcultaClaves once and
        // that result serves both the message and the exception.
        const QString texto = data::OcultaClaves(QString::fromUtf8(e.what()));
        base::MsgBox(QStringLiteral("No se pudo iniciar la aplicación: ") + texto, base::vb::Critical,
                     QStringLiteral("Atencion!"));
        throw FinPrograma(salida::ErrorInesperado, texto);
    }
}

// Writes one row in Control_Acceso for the form, or for the program when no form is given. True
// means the row was written; false covers a failed write as well as the programs that are not
// logged.
bool RegistraAcceso(const QString& Formulario) {
    auto& s = data::sesion();
    data::DB_Dll& db = data::gBaseDatos();
    QString programa = Formulario.isEmpty() ? programaEjecutable() : Formulario;
    // Falls back to the database login and leaves it in the session, not just in the row.
    if (s.gUsuarioSistema.isEmpty()) s.gUsuarioSistema = db.gUsuario;

    bool buscaMenu = true;
    bool mapeado = false;
    for (const NombreLog& n : kNombresLog) {
        if (programa.compare(QLatin1String(n.ejecutable), CI) == 0) {
            programa = QLatin1String(n.registrado);
            mapeado = true;
            break;
        }
    }
    // A name found in the first table has been replaced already, so the two lists of exceptions
    // are tested only for names without a translation.
    if (!mapeado) {
        for (const char* n : kSinMenu)
            if (programa.compare(QLatin1String(n), CI) == 0) buscaMenu = false;
        if (programa.compare(QLatin1String(kSinRegistro), CI) == 0) return false;
    }

    QString tarea;
    const QString ejecutable = programaEjecutable();
    if (buscaMenu) {
        const QString sql =
            QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre ") +
            QStringLiteral(" FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave ") +
            QStringLiteral(" WHERE (TA_TAREAS.USUARIO = ?) AND (TA_MENU.Proceso ") + data::SQLLike(programa) +
            QStringLiteral(")");
        std::shared_ptr<ado::Recordset> rs;
        bool conFila = false;
        // A failed look-up does not prevent the logging: the task is then worked out as if no menu
        // row had been found.
        try {
            if (db.AbrirRecordset(sql, QVariantList{s.gUsuarioSistema + QLatin1Char(' ')}, rs) && !rs->Eof()) {
                tarea = inhouse::gUtil().ValorCampo(rs->Fields().Item("Nombre").Value());
                conFila = true;
            }
        } catch (const base::VbError&) {
        }
        // Without a menu row the executable's name serves as the task only when the database login
        // equals the database name or is the fixed login written here; for other logins Tarea
        // stays empty.
        if (!conFila) {
            if (ejecutable.compare(QLatin1String(kMenuPrincipal), CI) == 0) tarea = QStringLiteral("Menu Principal");
            else if (iguales(db.gUsuario, db.gDBName) || iguales(db.gUsuario, QStringLiteral("SUPERVISOR QUORVEL MC")))
                tarea = ejecutable;
        }
        if (rs && rs->State() == ado::adStateOpen) db.CierraRecordset(rs);
    }
    // Looks at the running program, not at programa, so forms opened from the main menu program
    // are not logged either.
    if (ejecutable.compare(QLatin1String(kMenuPrincipal), CI) == 0) return false;

    // The fields gather in a list shared by the whole program, so nothing else may add to it
    // between the first AgregaCampoValor and ArmaSentenciaSQL.
    auto& campos = ModGlobal::gCamposSQL();
    QString maquina = inhouse::gEstacion().NombreEquipo().trimmed().toUpper();
    QString usuario = s.gUsuarioSistema.trimmed().toUpper();
    QString formulario = programa.trimmed().toUpper();
    QString tareaMay = tarea.trimmed().toUpper();
    QString ingreso =
        base::Format(base::Clock::workstationNow(), ModGlobal::FmtFecha() + QLatin1Char(' ') + ModGlobal::FmtHora());
    // Keeps the name as the session has it, while Usuario is trimmed and in capitals.
    QString nombreUsuario = s.gUsuarioSistema;
    const QString q = QStringLiteral("'");
    ModGlobal::AgregaCampoValor(QStringLiteral("Maquina"), maquina, q, true);
    ModGlobal::AgregaCampoValor(QStringLiteral("Usuario"), usuario, q, false);
    ModGlobal::AgregaCampoValor(QStringLiteral("Formulario"), formulario, q, false);
    ModGlobal::AgregaCampoValor(QStringLiteral("Tarea"), tareaMay, q, false);
    ModGlobal::AgregaCampoValor(QStringLiteral("Ingreso"), ingreso, q, false);
    ModGlobal::AgregaCampoValor(QStringLiteral("NombreUsuario"), nombreUsuario, q, false);
    QStringList sentencias;
    ModGlobal::ArmaSentenciaSQL(campos, sentencias, QStringLiteral("Control_Acceso"));
    bool fallo = false;
    long nativo = 0;
    // Success needs both signs: the returned value and the failure flag left down.
    return ModGlobal::GActualizarDatoScript(sentencias, fallo, nativo, false, false, nullptr, nullptr, false) && !fallo;
}

// Opens the statistics database on the company's server and takes the time-out from it. Not being
// able to open it is no reason to stop: the flag is left down and the start goes on. It closes the
// previous connection first, so it can run again after the operator changes database.
void ConectaEstadisticas() {
    auto& s = data::sesion();
    data::DB_Dll& empresa = data::gBaseDatos();
    data::DB_Dll& est = data::gBaseEstadisticas();
    // Set before the early returns below, so each of them leaves a usable time-out for conecta to
    // apply.
    s.gTimeOut = 90;
    est.CierraConexion();
    est.gProveedor = data::DB_Dll::pSQLOLEDB();
    est.gServidor = empresa.gServidor;
    est.gDBName = QStringLiteral("QZ_ESTADISTICAS");
    est.gUsuario.clear();
    est.gUserPassWord.clear();
    QString cadena;
    // A server gets its login through the fields, with the connection text left empty; the
    // embedded engine gets a text naming the file, with the login fields empty.
    if (!esEmbebido(empresa.gServidor)) {
        // The login comes from the connection profile; without one no login is guessed: the
        // statistics database stays closed (its notices are not sent) and the operator is told once.
        est.gUsuario = UsuarioEstadisticas();
        if (est.gUsuario.isEmpty()) {
            est.gOpenFlag = false;
            if (!avisoEstadisticas) {
                // Raised before the message, so a reconnection in the same run does not show it
                // again.
                avisoEstadisticas = true;
                base::MsgBox(QStringLiteral("No está configurado el usuario de la base de estadísticas QZ_ESTADISTICAS: "
                                            "las notificaciones de la agenda no se enviarán. Configúrelo en el perfil de "
                                            "conexión (vea el README)."),
                             base::vb::Information, QStringLiteral("Aviso al Operador"));
            }
            return;
        }
        est.gUserPassWord = ClaveEstadisticas();
    } else {
        // The embedded engine keeps the statistics database as a second file beside the company's.
        const QString archivo = baseEstadisticasEmbebida(empresa);
        // A missing file is a missing database: it is not created empty.
        if (QFileInfo(archivo).isAbsolute() && !QFileInfo::exists(archivo)) {
            est.gOpenFlag = false;
            return;
        }
        cadena = QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =") + ado::Connection::QuoteValue(archivo) +
                 QStringLiteral(";");
    }
    est.OpenServerADODB(false, ado::adUseClient, cadena, true, false);
    if (!est.gOpenFlag || !est.Conectada()) {
        est.gOpenFlag = false;
        s.gTimeOut = 90;
        return;
    }
    est.UsaBaseDeDatos(QStringLiteral("QZ_ESTADISTICAS"));
    const double valor = base::Val(ModGlobal::CfgQZ(QStringLiteral("TimeOut")).trimmed());
    // Halves go to the even number: 44.5 gives 44 and 45.5 gives 46.
    const double redondeado = base::RoundHalfEven(valor, 0);
    // The range is checked before narrowing to 16 bits, where a larger number would not fit: 40000
    // gives 90, and so does a negative value.
    s.gTimeOut = (redondeado >= 0 && redondeado <= 32767) ? qint16(redondeado) : qint16(90);
    if (ModGlobal::CfgQZ(QStringLiteral("TimeOut")) == QLatin1String(" ")) {
        ModGlobal::GrabaCfgQZ(QStringLiteral("TimeOut"), 0, QString(), false, QStringLiteral("BaseDeDatos"), true);
    } else if (s.gTimeOut == 0) {
        ModGlobal::GrabaCfgQZ(QStringLiteral("TimeOut"), 0, QString(), false, QStringLiteral("BaseDeDatos"), true);
    }
    // Comes after the test for 0 above, which needs the value as read; from here on a configured 0
    // works as 90.
    if (s.gTimeOut <= 0) s.gTimeOut = 90;
}

} // namespace app
