#pragma once
// The one data-access class of the program. An object owns a connection to one database and
// wraps what the rest of the program does with it: opening and re-opening the connection, running
// statements and opening recordsets, the row-security rewrite for users who are not administrators,
// the Oracle dialect, single-value look-ups, quoting, schema checks, and the operator error dialog
// with its log.
//
// Statements are written in the SQL Server dialect. The statement runner keeps the error-collection
// protocol of the whole program: EjecutaConsultaSQL raises nothing (except that a lost connection is
// re-opened, and the operator is asked when it cannot be), and the caller reads gCnn->Errors() right
// after the call; the collection is cleared when a statement starts. Each runner also answers
// whether the statement succeeded.
#include "base/Secretos.h"
#include "base/VbError.h"
#include "platform/ado/Ado.h"
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace data {

// What the connection dialog shows and answers (the dialog itself belongs to the application).
struct DatosDialogoAcceso {
    QString TxtDbName;
    QString TxtServidor;
    QString TxtUserId;
    QString TxtUserPassword;
    QString TxtPuerto; // the server's port ("" or 1433: the driver's default)
    int CboPlataformaDB = 0; // 0 "SQL Server", 1 "ORACLE"
    bool Aceptar = false;
    // The database login and password typed in the dialog; used only when the setting
    // Sesion::LoginEsNombreBase is off (with it on, both are the database name).
    QString UsuarioBase;
    QString ClaveBase;
};

class DB_Dll {
public:
    DB_Dll();
    ~DB_Dll();
    DB_Dll(const DB_Dll&) = delete;
    DB_Dll& operator=(const DB_Dll&) = delete;

    // ---- public members ----
    QString gUsuarioClave; // put into the password box of the connection dialog
    bool gOpenFlag = false; // the last open or re-open succeeded
    QVariant gIgnoraPassWord; // Access files: answer a protected file with gUserPassWord
    std::shared_ptr<ado::Connection> gCnn; // this object's connection (created closed)
    QString gProveedor; // OLE DB provider name
    QString gServidor; // server; a "#" anywhere marks an Oracle server
    QString gPuerto; // the server's port when its text names none ("" = default)
    QString gDBName; // database (Oracle: data source; Access: file path)
    QString gUsuario; // database login
    bool gEsAdmin = false; // the application user is an administrator
    QString gUserPassWord; // database password (never shown or logged)
    QString gConnString; // the connection string last built or given
    QString gExtended; // appended to every SQL Server / Access string built here
    QString gLogErr; // error-log path replacing the default (see ArchivoErrores)

    // Provider names.
    static QString pJETOLEDB40() { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
    static QString pJETOLEDB35() { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
    static QString pSQLOLEDB() { return QStringLiteral("SQLOLEDB"); }

    // ---- connection ----
    // Opens gCnn (asking first in the connection dialog when PideParametrosSQL); the outcome is
    // gOpenFlag and gCnn->State().
    void OpenServerADODB(bool PideParametrosSQL = false, long lCursor = ado::adUseClient,
                         const QString& ConnString = QString(), bool ValidaAdmin = true, bool MuestraError = true);
    // Closes and re-opens gCnn with this object's login; the outcome is gOpenFlag.
    void ReintentaConectar();
    // Opens an Access (Jet) file.
    void OpenLocalADODB(const QString& ConnString = QString(), const QString& CadenaId = QStringLiteral("User Id"),
                        const QString& CadenaPwd = QStringLiteral("Password"));
    // Decides gEsAdmin for the application user who is logged in (Sesion::gUsuarioSistema): the
    // administrator check of OpenServerADODB. Login and change of user call it again once the user
    // is verified.
    void DecideAdministrador(bool MuestraError = true);

    // ---- statements and recordsets ----
    // Opens Lrcs (created when null) on the text, after the row-security rewrite (written back into
    // SentenciaSQL) and, on Oracle, the dialect. Answers whether Lrcs is open.
    bool AbrirRecordset(QString& SentenciaSQL, std::shared_ptr<ado::Recordset>& Lrcs,
                        const std::shared_ptr<ado::Connection>& Conexionactiva = nullptr,
                        int CursorType = ado::adOpenForwardOnly, int LockType = ado::adLockReadOnly, long Options = -1,
                        bool ConvOracle = true);
    bool AbrirRecordset(const QString& SentenciaSQL, std::shared_ptr<ado::Recordset>& Lrcs,
                        const std::shared_ptr<ado::Connection>& Conexionactiva = nullptr,
                        int CursorType = ado::adOpenForwardOnly, int LockType = ado::adLockReadOnly, long Options = -1,
                        bool ConvOracle = true) {
        QString s = SentenciaSQL;
        return AbrirRecordset(s, Lrcs, Conexionactiva, CursorType, LockType, Options, ConvOracle);
    }
    // The same with bound values for the "?" placeholders of the text, in order: outside input
    // reaches the server as a value, never as SQL, and still passes the row-security rewrite and
    // the lost-connection recovery.
    bool AbrirRecordset(QString& SentenciaSQL, const QVariantList& Parametros, std::shared_ptr<ado::Recordset>& Lrcs,
                        const std::shared_ptr<ado::Connection>& Conexionactiva = nullptr,
                        int CursorType = ado::adOpenForwardOnly, int LockType = ado::adLockReadOnly);
    bool AbrirRecordset(const QString& SentenciaSQL, const QVariantList& Parametros, std::shared_ptr<ado::Recordset>& Lrcs,
                        const std::shared_ptr<ado::Connection>& Conexionactiva = nullptr,
                        int CursorType = ado::adOpenForwardOnly, int LockType = ado::adLockReadOnly) {
        QString s = SentenciaSQL;
        return AbrirRecordset(s, Parametros, Lrcs, Conexionactiva, CursorType, LockType);
    }
    // The same for callers that handle the error themselves (a window's own message, a control that
    // stays empty): the statement passes the row-security rewrite and a lost connection is re-opened
    // and the statement run again, but a failure is raised instead of asking the operator. Without
    // Parametros the text is opened as it stands.
    void AbreRecordset(const QString& SentenciaSQL, const QVariantList& Parametros, std::shared_ptr<ado::Recordset>& Lrcs,
                       int CursorType = ado::adOpenForwardOnly, int LockType = ado::adLockReadOnly);
    std::shared_ptr<ado::Recordset> AbreRecordset(const QString& SentenciaSQL, const QVariantList& Parametros = {},
                                                  int CursorType = ado::adOpenStatic, int LockType = ado::adLockReadOnly) {
        std::shared_ptr<ado::Recordset> rs;
        AbreRecordset(SentenciaSQL, Parametros, rs, CursorType, LockType);
        return rs;
    }
    void CierraRecordset(const std::shared_ptr<ado::Recordset>& LrcsTemp);
    // Runs a statement or a batch. Raises nothing: failure is left in gCnn->Errors() (and answered
    // false). When Lrcs is given it receives the rows the statement returns.
    bool EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected, std::shared_ptr<ado::Recordset>* Lrcs = nullptr);
    bool EjecutaConsultaSQL(const QString& SentenciaSQL) {
        QString s = SentenciaSQL;
        long n = 0;
        return EjecutaConsultaSQL(s, n);
    }
    // The same with bound values for the "?" placeholders (one statement).
    bool EjecutaConsultaSQL(QString& SentenciaSQL, const QVariantList& Parametros, long& RecordsAffected,
                            std::shared_ptr<ado::Recordset>* Lrcs = nullptr);
    bool EjecutaConsultaSQL(const QString& SentenciaSQL, const QVariantList& Parametros) {
        QString s = SentenciaSQL;
        long n = 0;
        return EjecutaConsultaSQL(s, Parametros, n);
    }
    // A batch handed over as its statements (none blank), run as the text of each on a line of its
    // own would run, under the same protocol. The embedded engine takes them one by one with their
    // own values, so a long batch is neither joined here nor split again below; other engines
    // receive that text.
    bool EjecutaLote(const QStringList& Sentencias, long& RecordsAffected);
    // Twin without reconnection, with its own message.
    bool EjecutaConsultaRSQL(QString& SentenciaSQL, long& RecordsAffected, std::shared_ptr<ado::Recordset>* Lrcs = nullptr);

    // The connection is open.
    bool Conectada() const { return gCnn && gCnn->State() == ado::adStateOpen; }
    // The connection is open and a transaction is running on it (an ado::Transaction of the caller).
    bool EnTransaccion() const { return Conectada() && gCnn->TransactionLevel() > 0; }
    // The first error the last statement left, as a run-time error to raise; the given number and
    // text stand in when the statement left none.
    base::VbError ErrorDeSentencia(long numero, const QString& texto, const QString& fuente = QString()) const;
    // Closes the connection if it is open; a failure to close is logged (the link is dropped anyway).
    void CierraConexion();
    // The session's command time-out and isolation level, set once after the login's connection opens.
    void AjustaConexion(long tiempoEspera, long aislamiento);
    // The database later statements name by default; an engine that has no such notion is logged.
    void UsaBaseDeDatos(const QString& nombre);
    // The open connection, for a component that reads through it on its own (the report layer).
    std::shared_ptr<ado::Connection> Conexion() const { return gCnn; }
    // The error collection of the connection, read right after a statement (see the protocol above).
    ado::Errors& Errores() { return gCnn->Errors(); }
    const ado::Errors& Errores() const { return gCnn->Errors(); }

    // The error collection of this object's connection as the last statement left it (the
    // collection's protocol: cleared when a statement starts, read right after it). Empty without a
    // connection.
    QList<ado::Error> ErroresConexion() const;
    // Empties it (a caller that has handled the errors it read).
    void LimpiaErroresConexion();

    // ---- row security ----
    QString SS_TSinonimos(const QString& Sql) const;
    // The same for a statement that carries text from outside the program (a look-up definitions
    // file's condition): the journal entries' exception for a business without confidentiality is
    // for the program's own statements, so outside text never turns the rewrite off.
    QString SS_TSinonimos(const QString& Sql, bool ConTextoExterno) const;
    // While one lives, the reads this object opens carry outside text: they are rewritten as above,
    // and for a user who is not an administrator the embedded engine itself refuses a statement
    // that is more than one query or reads a protected table other than through its restricted
    // view (a second line behind the check of the text).
    class TextoExterno {
    public:
        explicit TextoExterno(DB_Dll& db) : m_db(db) { ++m_db.m_textoExterno; }
        ~TextoExterno() { --m_db.m_textoExterno; }
        TextoExterno(const TextoExterno&) = delete;
        TextoExterno& operator=(const TextoExterno&) = delete;

    private:
        DB_Dll& m_db;
    };
    // The protected tables and their restricted views (upper case), as the rewrite reads them.
    static const QHash<QString, QString>& TablasProtegidas();

    // ---- Oracle dialect ----
    QString ORACLE_Dicc(const QString& Valor) const;

    // ---- single-value look-ups ----
    // Tipo 7 answers the raw maximum; otherwise a number (0 when no row matched). Condicion, when
    // given, may be extended by the article rule (written back).
    QVariant BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo = {},
                         QString* Condicion = nullptr);
    QVariant BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo = {},
                         QString* Condicion = nullptr);
    QVariant BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo = 8,
                               const QString& Condicion = QString());
    bool ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo = QStringLiteral("Codigo"),
                       std::shared_ptr<ado::Recordset>* Lrcs = nullptr, const QVariant& Tipodato = 8,
                       const QString& Condicion = QString(), bool SoloLectura = true);
    bool ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado, const QString& Campo = QStringLiteral("Codigo"),
                         std::shared_ptr<ado::Recordset>* Lrcs = nullptr, const QVariant& Tipodato = 8,
                         const QString& Condicion = QString(), bool SoloLectura = false);
    // Tipodato "'" counts as 8.
    QVariant DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                        const QString& Campo = QStringLiteral("Codigo"), const QVariant& Tipodato = 8,
                        const QString& Condicion = QString(), bool UsaTrim = true, bool IgnoraError = false);

    // ---- quoting and typed values ----
    // The literal of a value: mode "'" quoted text (apostrophes doubled), "@" an amount with "." as
    // decimal mark, anything else the bare text. Null gives NULL (0 in mode "@").
    QVariant SQLValue(const QVariant& Valor, const QString& Tipo = QStringLiteral("'")) const;
    QVariant SQLValue2(const QVariant& Valor, const QString& Tipo = QStringLiteral("'")) const {
        return SQLValue(Valor, Tipo);
    }
    static bool adodate(const QVariant& Qtype);
    static bool ADOText(const QVariant& Qtype);
    static bool ADONumeric(const QVariant& Qtype);
    static bool ADOCurrency(const QVariant& Qtype);
    static bool ADOBoolean(const QVariant& Qtype);
    static QString ADOComilla(const QVariant& Qtype);
    static QString stSTF(QString& rsName, int rnPart);
    static QString AddBrackets(const QString& rObjName);
    static QString StripConnect(const QString& rsTblName);
    static QString StripBrackets(const QString& rsObjName);
    static QString StripOwner(QString& rsTblName);
    static QString StripFileName(const QString& rsFileName);

    // ---- schema ----
    bool ExisteTablaDB(const QString& Tabla);
    bool ExisteCampoDB(const QString& Tabla, const QString& Campo);
    void AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                  const QVariant& ValorDefault = {});
    // The statement AddField runs (SQL Server text).
    static QString SentenciaAddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                                     const QVariant& ValorDefault = {});
    bool VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar = true, const QString& Tipo = QString(),
                    bool PermiteNulos = false, const QVariant& ValorDefault = {});

    // ---- error treatment ----
    QVariant ArchivoErrores() const { return gLogErr; }
    void setArchivoErrores(const QVariant& vNewValue) { gLogErr = vNewValue.toString(); }
    // Shows the Abort/Retry/Ignore dialog for the error and appends one line to the error log.
    // Answers the operator's code (0 when the error number is 0). Never raises.
    int TratamientoErrores(const base::VbError& CodErr, const QVariant& Botones = {}, const QVariant& Rutina = {});

    // ---- hooks installed by the application (and by tests) ----
    // The connection dialog: receives the values to show, fills in the answer.
    using DialogoAcceso = std::function<void(DatosDialogoAcceso&)>;
    static void setDialogoAcceso(DialogoAcceso dialogo);
    // Opens a connection on its text: by default Connection::Open. The application installs one that
    // shows the progress sign with a Cancel while a server is reached and bounds the wait by the
    // connection's login time-out; a failure raises with the connection's errors filled in.
    using AbreConexion = std::function<void(ado::Connection&, const QString&)>;
    static void setAbreConexion(AbreConexion abre);
    // Ends the program at once (the operator chose "No" after a lost connection). The default exits
    // the process; tests install one that throws.
    static void setTerminaPrograma(std::function<void()> termina);

private:
    int m_textoExterno = 0; // TextoExterno scopes alive
    QString DepurarSentenciaOracle(QString& Sentencia) const;
    QString EjecutarScriptOracle(QString& Texto, long& RecordsAffected);

    bool esConexionOracle() const;
    bool dialogoAcceso();
    QString armaCadenaConexion() const;
    bool preguntaConexionPerdida();
    // Re-opens the connection until it works; once `contador` (raised by each failed attempt) has
    // reached 3 the operator is asked after every failure. Answers false when the operator chose to
    // end the program and it did not end.
    bool reabreHastaConectar(int& contador);
    bool abrir(QString& SentenciaSQL, const QVariantList* Parametros, std::shared_ptr<ado::Recordset>& Lrcs,
               const std::shared_ptr<ado::Connection>& Conexionactiva, int CursorType, int LockType, long Options,
               bool ConvOracle, bool silencioso, std::optional<base::VbError>* fallo = nullptr);
    bool ejecuta(QString& SentenciaSQL, const QVariantList* Parametros, long& RecordsAffected,
                 std::shared_ptr<ado::Recordset>* Lrcs, bool reconecta, const QStringList* Lote = nullptr);
    bool existe(bool st, const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                std::shared_ptr<ado::Recordset>* Lrcs, const QVariant& Tipodato, const QString& Condicion, bool SoloLectura);
    QVariant agregado(const QString& sql, const QString& campo);
    QString mensajeConexionPerdida() const;
};

// The program-wide instances, created on first use: the company database and the statistics one.
DB_Dll& gBaseDatos();
DB_Dll& gBaseEstadisticas();
// Tests: drop both instances (the next use creates fresh ones).
void resetBasesDeDatos();

// Literal helpers shared by the look-ups and other subsystems.
// A text as a quoted SQL literal with its apostrophes doubled.
QString LiteralTexto(const QString& texto);
// A LIKE comparison for a text searched anywhere (or at the start with alInicio): the pattern with
// its wildcards escaped and the ESCAPE clause, e.g. "LIKE '%50\%%' ESCAPE '\'".
QString SQLLike(const QString& texto, bool alInicio = false);
// Hides passwords in a text meant for a person or a log (the program's one routine for it).
using base::OcultaClaves;

// The recordset is open and stands on a row (a statement "found" something).
inline bool HayFila(const std::shared_ptr<ado::Recordset>& rs) {
    return rs && rs->State() == ado::adStateOpen && !rs->Eof();
}

} // namespace data
