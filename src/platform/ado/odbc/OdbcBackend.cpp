// The ODBC backend over unixODBC. SQL Server (FreeTDS) runs the program's batches itself; drivers
// that take one statement per call get the batch cut at its top-level semicolons and run statement
// by statement, so a failing statement never stops the rest on any engine.
//
// Texts travel as UTF-16 through the wide entry points, except for drivers that only have the
// narrow ones and keep UTF-8 themselves (the SQLite driver): there the driver manager's own
// conversion would depend on the process locale, so those get UTF-8 through the narrow calls.
#include "platform/ado/odbc/OdbcBackendInternal.h"
#include <algorithm>

namespace ado::odbc::detail {

const SQLWCHAR* wide(const QString& s) { return reinterpret_cast<const SQLWCHAR*>(s.utf16()); }
QString fromWide(const SQLWCHAR* w, qsizetype n) { return QString::fromUtf16(reinterpret_cast<const char16_t*>(w), n); }

static bool isConnectionProviderSqlServer(const ConnectionTarget& t) {
    const QString p = t.provider.toLower();
    const QString drv = odbc::connectionStringValue(t.odbcConnectionString, QStringLiteral("Driver")).toLower();
    return p.startsWith(QLatin1String("sqloledb")) || p.startsWith(QLatin1String("sqlncli")) ||
           p.startsWith(QLatin1String("msoledbsql")) || drv.contains(QLatin1String("freetds")) ||
           drv.contains(QLatin1String("sql server"));
}

// ---------------------------------------------------------------------------------------------
// Diagnostics

QList<Diagnostic> OdbcBackend::diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) const {
    QList<Diagnostic> out;
    if (!handle) return out;
    for (SQLSMALLINT i = 1; i <= 100; ++i) {
        Diagnostic d;
        SQLINTEGER nativeError = 0;
        SQLSMALLINT len = 0;
        if (m_narrow) {
            SQLCHAR state[8] = {};
            SQLCHAR msg[4096] = {};
            const SQLRETURN rc = SQLGetDiagRec(handleType, handle, i, state, &nativeError, msg, sizeof msg, &len);
            if (!SQL_SUCCEEDED(rc)) break;
            len = std::clamp<SQLSMALLINT>(len, 0, sizeof msg - 1);
            d.sqlState = QString::fromLatin1(reinterpret_cast<const char*>(state), 5);
            d.text = QString::fromUtf8(reinterpret_cast<const char*>(msg), len);
        } else {
            SQLWCHAR state[8] = {};
            SQLWCHAR msg[4096] = {};
            const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, state, &nativeError, msg, 4096, &len);
            if (!SQL_SUCCEEDED(rc)) break;
            len = std::clamp<SQLSMALLINT>(len, 0, 4095);
            d.sqlState = fromWide(state, 5);
            d.text = fromWide(msg, len);
        }
        d.native = nativeError;
        out.push_back(d);
    }
    return out;
}

bool OdbcBackend::record(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, Errors& errors, bool connecting) const {
    if (rc == SQL_INVALID_HANDLE) {
        errors.Add(odbc::closedLinkError(m_source));
        return true;
    }
    if (rc != SQL_ERROR && rc != SQL_SUCCESS_WITH_INFO) return false;
    const QList<Diagnostic> diags = diagnostics(handleType, handle);
    // FreeTDS reports the first call on a broken link as an ordinary error ("Unknown error", or
    // "Unexpected EOF from the server" as a warning state) and says "08S01" only on the next one;
    // its connection-dead attribute already tells. Every entry of such a failure is the lost link,
    // so the statement is re-opened and repeated at once instead of being lost.
    const bool dead = !connecting && rc == SQL_ERROR && connectionDead();
    const int first = errors.Count();
    bool lost = false;
    bool kept = false;
    for (const Diagnostic& d : diags) {
        const bool warning = d.sqlState.startsWith(QLatin1String("01")) || d.sqlState.startsWith(QLatin1String("00"));
        // A warning alone is not a failure; but SQL Server's "statement has been terminated"
        // trailer (an informational 3621) belongs to the error before it.
        if (rc == SQL_SUCCESS_WITH_INFO && warning && !(kept && d.native == native::StatementTerminated)) continue;
        Error e = odbc::toAdoError(d, m_source, connecting, m_password);
        if (dead) e = odbc::asLostLink(e);
        if (!connecting && e.NativeError == native::LinkLost && e.Number == errnum::Unspecified) lost = true;
        errors.Add(e);
        kept = true;
    }
    if (lost && errors.Count() > first) {
        // the lost link is what the failure was, in every entry of it
        QList<Error> all = errors.all();
        errors.Clear();
        for (int i = 0; i < all.size(); ++i) errors.Add(i >= first ? odbc::asLostLink(all[i]) : all[i]);
    }
    if (rc == SQL_ERROR && diags.isEmpty()) {
        if (dead) {
            errors.Add(odbc::closedLinkError(m_source));
            return true;
        }
        Error e;
        e.Number = connecting ? errnum::Unspecified : errnum::StatementError;
        e.Description = connecting ? QStringLiteral("No se pudo conectar con la base de datos por ODBC.")
                                   : QStringLiteral("El controlador ODBC informó un error sin descripción.");
        e.Source = m_source;
        errors.Add(e);
    }
    return lost;
}

bool OdbcBackend::connectionDead() const {
    if (!m_dbc) return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

void OdbcBackend::raiseFirstSince(const Errors& errors, int before) const {
    const Error& e = errors.all().at(before);
    throw base::VbError(e.Number, e.Description, e.Source);
}

void OdbcBackend::requireOpen(Errors& errors) const {
    if (m_dbc) return;
    const int before = errors.Count();
    errors.Add(odbc::closedLinkError(m_source));
    raiseFirstSince(errors, before);
}

// ---------------------------------------------------------------------------------------------
// Connection

QString OdbcBackend::infoText(SQLUSMALLINT what) const {
    SQLSMALLINT len = 0;
    if (m_narrow) {
        SQLCHAR buf[512] = {};
        if (!SQL_SUCCEEDED(SQLGetInfo(m_dbc, what, buf, sizeof buf, &len))) return QString();
        return QString::fromUtf8(reinterpret_cast<const char*>(buf), std::clamp<SQLSMALLINT>(len, 0, sizeof buf - 1));
    }
    SQLWCHAR buf[512] = {};
    if (!SQL_SUCCEEDED(SQLGetInfoW(m_dbc, what, buf, sizeof buf, &len))) return QString();
    return fromWide(buf, std::clamp<SQLSMALLINT>(len / 2, 0, 511));
}

void OdbcBackend::open(const ConnectionTarget& target, int connectionTimeoutSeconds, Errors& errors) {
    close();
    const int before = errors.Count();
    m_password = target.password;
    m_source = isConnectionProviderSqlServer(target) ? odbc::kSourceSqlServer : odbc::kSourceOdbc;

    if (odbc::isOracleTarget(target) && !odbc::oracleDriverConfigured(target)) {
        Error e;
        e.Number = errnum::Unspecified;
        e.SQLState = QStringLiteral("IM002");
        e.Description = odbc::oracleNotConfiguredMessage();
        e.Source = m_source;
        errors.Add(e);
        raiseFirstSince(errors, before);
    }

    const QString cs = odbc::connectionStringWithLogin(target.odbcConnectionString, target.user, target.password);
    m_narrow =
        odbc::connectionStringValue(cs, QStringLiteral("Driver")).contains(QLatin1String("sqlite"), Qt::CaseInsensitive);

    auto fail = [&](const QString& text) {
        Error e;
        e.Number = errnum::Unspecified;
        e.Description = text;
        e.Source = m_source;
        errors.Add(e);
    };
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) {
        m_env = nullptr;
        fail(QStringLiteral("No se pudo iniciar el administrador de controladores ODBC."));
        raiseFirstSince(errors, before);
    }
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
        m_dbc = nullptr;
        record(SQL_ERROR, SQL_HANDLE_ENV, m_env, errors, true);
        close();
        raiseFirstSince(errors, before);
    }
    if (connectionTimeoutSeconds > 0) {
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(connectionTimeoutSeconds)), 0);
    }
    SQLRETURN rc;
    if (m_narrow) {
        const QByteArray utf8 = cs.toUtf8();
        rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(utf8.constData())),
                              static_cast<SQLSMALLINT>(utf8.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    } else {
        rc = SQLDriverConnectW(m_dbc, nullptr, const_cast<SQLWCHAR*>(wide(cs)), static_cast<SQLSMALLINT>(cs.size()), nullptr,
                               0, nullptr, SQL_DRIVER_NOPROMPT);
    }
    if (!SQL_SUCCEEDED(rc)) {
        record(rc == SQL_SUCCESS_WITH_INFO ? SQL_ERROR : rc, SQL_HANDLE_DBC, m_dbc, errors, true);
        if (errors.Count() == before) fail(QStringLiteral("No se pudo conectar con la base de datos por ODBC."));
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = nullptr;
        close();
        raiseFirstSince(errors, before);
    }

    m_dbms = infoText(SQL_DBMS_NAME);
    // A DSN may lead to a narrow-only driver the string did not name.
    if (!m_narrow && infoText(SQL_DRIVER_NAME).contains(QLatin1String("sqlite"), Qt::CaseInsensitive)) m_narrow = true;
    m_sqlServer = m_dbms.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive);
    m_source = m_sqlServer ? odbc::kSourceSqlServer : odbc::kSourceOdbc;
    m_batches = m_sqlServer || infoText(SQL_MULT_RESULT_SETS) == QLatin1String("Y");
    m_catalogs = infoText(SQL_CATALOG_NAME) == QLatin1String("Y");
    m_escape = infoText(SQL_SEARCH_PATTERN_ESCAPE);
    m_quote = infoText(SQL_IDENTIFIER_QUOTE_CHAR);
    m_defaultDb = target.database;
    m_level = 0;
    if (m_sqlServer) {
        // The program writes dates into its statements day first ('dd/MM/yyyy'). SQL Server reads
        // such a literal by the session's date format, which follows the login's language
        // (us_english through FreeTDS: month first), so every session is made day-first as soon
        // as it opens, a re-opened one too; the language itself stays as it is.
        try {
            execute(QStringLiteral("SET DATEFORMAT dmy"), {}, 0, errors);
        } catch (const base::VbError&) {
            // a session that would read dates the other way round is not used
            close();
            throw;
        }
    }
}

void OdbcBackend::close() {
    if (m_dbc) {
        if (m_level > 0) {
            SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
            SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        }
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = nullptr;
    }
    if (m_env) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        m_env = nullptr;
    }
    m_level = 0;
    m_lockTimeoutMs = -2;
}

// ---------------------------------------------------------------------------------------------
// Transactions

void OdbcBackend::beginTrans(Errors& errors) {
    requireOpen(errors);
    if (m_level == 0) {
        const int before = errors.Count();
        const SQLRETURN rc =
            SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        if (!SQL_SUCCEEDED(rc)) {
            record(rc == SQL_INVALID_HANDLE ? rc : SQL_ERROR, SQL_HANDLE_DBC, m_dbc, errors);
            raiseFirstSince(errors, before);
        }
    }
    ++m_level;
}

void OdbcBackend::commitTrans(Errors& errors) {
    requireOpen(errors);
    const int before = errors.Count();
    if (m_level == 0) {
        errors.Add(
            {kNoTransaction, QStringLiteral("No hay ninguna transacción activa para confirmar."), QString(), 0, m_source});
        raiseFirstSince(errors, before);
    }
    if (m_level > 1) {
        --m_level; // an inner level: the outermost commit decides
        return;
    }
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT);
    if (!SQL_SUCCEEDED(rc)) {
        record(rc == SQL_INVALID_HANDLE ? rc : SQL_ERROR, SQL_HANDLE_DBC, m_dbc, errors);
        // A commit that failed leaves nothing half done: the work is undone, and the failure told.
        SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
    }
    SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    m_level = 0;
    if (errors.Count() > before) raiseFirstSince(errors, before);
}

void OdbcBackend::rollbackTrans(Errors& errors) {
    requireOpen(errors);
    const int before = errors.Count();
    if (m_level == 0) {
        errors.Add(
            {kNoTransaction, QStringLiteral("No hay ninguna transacción activa para deshacer."), QString(), 0, m_source});
        raiseFirstSince(errors, before);
    }
    // As on SQL Server, a rollback at any level undoes the whole transaction.
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc)) record(rc == SQL_INVALID_HANDLE ? rc : SQL_ERROR, SQL_HANDLE_DBC, m_dbc, errors);
    SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    m_level = 0;
    if (errors.Count() > before) raiseFirstSince(errors, before);
}

} // namespace ado::odbc::detail

namespace ado {

using odbc::detail::OdbcBackend;

std::unique_ptr<Backend> makeOdbcBackend() { return std::make_unique<OdbcBackend>(); }

} // namespace ado
