#pragma once
// Start-up of the program: the start parameter string, the connection to the company database and
// to the statistics database, the business settings, the login check with up to three tries in the
// connection dialog, and the access-log row.
//
//   app::setLineaComando(argsJoined);
//   QString cadena;
//   app::InicioAplicacion(cadena, ado::adUseClient);   // throws app::FinPrograma on a fatal end
//
// A fatal condition (no connection, the connection dialog cancelled, a third refused login, an
// unexpected error) has shown its message by the time FinPrograma reaches the caller, which ends
// the process with FinPrograma::codigo() (never 0).
//
// Login rules kept here:
//  - a user named like the database is checked like any other user;
//  - a "@Password" equal to "@DbName" is the hand-off of the suite's menu program, which has
//    already validated the user. It logs the user in only when the company setting
//    "ConfiaValidacionMenu" is "SI" (off by default); otherwise the connection dialog asks.
//  - the administrator flag of the company connection is decided after the login succeeds.
#include "data/DB_Dll.h"
#include <QString>
#include <exception>
#include <functional>

namespace app {

// The program ends: the reason (for the process's standard error) and the exit code.
class FinPrograma : public std::exception {
public:
    FinPrograma(int codigo, QString motivo) : m_codigo(codigo), m_motivo(std::move(motivo)) {
        m_texto = m_motivo.toStdString();
    }
    int codigo() const { return m_codigo; }
    const QString& motivo() const { return m_motivo; }
    const char* what() const noexcept override { return m_texto.c_str(); }

private:
    int m_codigo;
    QString m_motivo;
    std::string m_texto;
};

namespace salida {
constexpr int SinConexion = 2; // no connection, or the connection dialog cancelled
constexpr int LoginRechazado = 3; // the third refused login
constexpr int ErrorInesperado = 4; // an unexpected run-time error during start-up
} // namespace salida

// The already-validated marker that stands for the password of a user validated by the caller.
QString MarcaValidado();
// The company setting that trusts the menu program's hand-off.
QString ClaveConfiaValidacion();

// The start parameter string (the program's command line after its name).
void setLineaComando(const QString& linea);
QString lineaComando();

// The connection dialog of the start-up and of the data-access class. The hook receives what the
// dialog shows and fills in the answer; accepted, the typed user and password become the login
// state's user and password (as the dialog's "Conectar" does). Installs it into DB_Dll as well.
using DialogoAcceso = std::function<void(data::DatosDialogoAcceso&)>;
void setDialogoAcceso(DialogoAcceso dialogo);
// Shows the installed dialog (a missing one answers "cancelled").
void MuestraDialogoAcceso(data::DatosDialogoAcceso& datos);

// The start-up procedure. ConnString: a connection string to use instead of the one built from the
// parameters (Oracle servers build one); Cursor: the cursor location handed to the connection.
// With the company connection already open (a second window's start-up) the parameters and the
// connection are skipped and the settings, the login check and the access-log row run again.
void InicioAplicacion(QString& ConnString, long Cursor = 3);

// The login check against TA_USUARIOS: the user of the suite's family ("kv000lm" or "ZORVI") whose
// stored password, decoded, equals Clave without regard to case. Sets the application user only
// when it accepts.
bool ValidaUsuario(const QString& Usuario, const QString& Clave);

// The same check, telling a refusal apart from a check that could not run (no connection, or a
// database without TA_USUARIOS); `motivo` then says why, in Spanish. Only a refusal is a failed
// login.
enum class Verificacion { Aceptado, Rechazado, SinVerificar };
Verificacion VerificaUsuario(const QString& Usuario, const QString& Clave, QString* motivo = nullptr);
// Whether the company connection is open on a database of the suite (one with TA_USUARIOS);
// `motivo` says otherwise why not.
bool EsBaseDeLaEmpresa(QString* motivo = nullptr);

// A typed password against the stored one: without regard to case, in a time that does not depend
// on where the texts differ. Every login check of the program compares through it.
bool ClavesIguales(const QString& guardada, const QString& tecleada);

// One row in Control_Acceso for this start. Formulario: the program name, the executable's when
// empty. Answers whether a row was written (false also when the name is one the log leaves out).
bool RegistraAcceso(const QString& Formulario = QString());

// Opens gBaseEstadisticas on the statistics database "QZ_ESTADISTICAS" (on the embedded engine the
// file beside the company database) and reads the command time-out into the session (90 when
// missing or 0; a missing key is created with 0).
void ConectaEstadisticas();

// The statistics login and password on a database server, from the connection profile: the
// environment variables AGENDA_ESTADISTICAS_USUARIO and AGENDA_ESTADISTICAS_CLAVE, else the user's
// settings ("BaseEstadisticas/Usuario") and the password in the keyring store (owner-only secrets
// file where no keyring answers). Empty when not set up: no login is guessed.
QString UsuarioEstadisticas();
QString ClaveEstadisticas();
// Keeps the statistics login in the connection profile (the password never in the settings file).
bool GrabaLoginEstadisticas(const QString& usuario, const QString& clave);
// Forgets that the missing statistics login was already said in this run (tests).
void resetAvisoEstadisticas();

} // namespace app
