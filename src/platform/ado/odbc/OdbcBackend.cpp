// The ODBC backend over unixODBC. SQL Server (FreeTDS) runs the program's batches itself; drivers
// that take one statement per call get the batch cut at its top-level semicolons and run statement
// by statement, so a failing statement never stops the rest on any engine.
//
// Texts travel as UTF-16 through the wide entry points, except for drivers that only have the
// narrow ones and keep UTF-8 themselves (the SQLite driver): there the driver manager's own
// conversion would depend on the process locale, so those get UTF-8 through the narrow calls.
#include "platform/ado/odbc/OdbcBackend.h"
#include "base/Variant.h"
#include "platform/ado/odbc/OdbcSupport.h"
#include <QDateTime>
#include <QRegularExpression>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ado {

namespace {

using odbc::Diagnostic;

constexpr long kNoTransaction = static_cast<long>(static_cast<int>(0x8004D00E));
constexpr long kFeatureNotAvailable = 3251;

const SQLWCHAR* wide(const QString& s) { return reinterpret_cast<const SQLWCHAR*>(s.utf16()); }
QString fromWide(const SQLWCHAR* w, qsizetype n) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(w), n);
}

// A statement handle freed on every way out.
class StatementHandle {
public:
    explicit StatementHandle(SQLHSTMT h) : m_h(h) {}
    ~StatementHandle() {
        if (m_h) SQLFreeHandle(SQL_HANDLE_STMT, m_h);
    }
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    SQLHSTMT get() const { return m_h; }

private:
    SQLHSTMT m_h;
};

// How a column's values are read.
enum class Fetch { Int, Bit, Double, Decimal, Timestamp, Date, Time, Guid, Binary, Text };

Fetch fetchFor(int sqlType) {
    switch (sqlType) {
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_TINYINT:
    case SQL_BIGINT: return Fetch::Int;
    case SQL_BIT: return Fetch::Bit;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_REAL: return Fetch::Double;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return Fetch::Decimal;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case -155: return Fetch::Timestamp;
    case SQL_TYPE_DATE:
    case SQL_DATE: return Fetch::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case -154: return Fetch::Time;
    case SQL_GUID: return Fetch::Guid;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return Fetch::Binary;
    default: return Fetch::Text;
    }
}

struct Column {
    ColumnInfo info;
    Fetch fetch = Fetch::Text;
};

QVariant numberFromText(const QString& text, bool integral) {
    bool ok = false;
    if (integral || !text.contains(QLatin1Char('.'))) {
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    const double d = text.trimmed().toDouble(&ok);
    if (ok) return d;
    return text;
}

QString guidText(const QString& text) {
    static const QRegularExpression bare(
        QStringLiteral(R"(^\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\}?$)"));
    const QString t = text.trimmed();
    if (!bare.match(t).hasMatch()) return text;
    QString inner = t;
    if (inner.startsWith(QLatin1Char('{'))) inner = inner.mid(1, inner.size() - 2);
    return QLatin1Char('{') + inner.toUpper() + QLatin1Char('}');
}

QVariant dateFromText(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t.left(QString::fromLatin1(f).size()), QString::fromLatin1(f));
        if (dt.isValid() && t.size() >= QString::fromLatin1(f).size()) return dt;
    }
    return text;
}

// Drivers that keep declared types as text hand numbers and dates over as text: give them the
// form the column's type promises when the text allows it.
QVariant convertText(const QString& text, int adoType, int scale) {
    switch (adoType) {
    case adNumeric: return numberFromText(text, scale == 0 && !text.contains(QLatin1Char('.')));
    case adCurrency:
    case adDouble:
    case adSingle: {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        return ok ? QVariant(d) : QVariant(text);
    }
    case adInteger:
    case adSmallInt:
    case adUnsignedTinyInt:
    case adBigInt: {
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        return ok ? QVariant(n) : QVariant(text);
    }
    case adBoolean: {
        const QString t = text.trimmed();
        if (t == QLatin1String("1")) return true;
        if (t == QLatin1String("0")) return false;
        return text;
    }
    case adDBTimeStamp:
    case adDBDate: return dateFromText(text);
    case adGUID: return guidText(text);
    default: return text;
    }
}

// A bound parameter's value and indicator; the buffers live until the statement has run.
struct ParamBuffer {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    QByteArray data;
    SQLLEN indicator = 0;
};

template <typename T>
QByteArray bytesOf(const T& v) {
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

ParamBuffer makeParam(const QVariant& v, bool narrow) {
    ParamBuffer p;
    auto text = [&](const QString& s) {
        if (narrow) {
            p.data = s.toUtf8();
            p.cType = SQL_C_CHAR;
            p.sqlType = p.data.size() > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
            p.columnSize = static_cast<SQLULEN>(std::max<qsizetype>(1, p.data.size()));
        } else {
            p.data = QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
            p.cType = SQL_C_WCHAR;
            p.sqlType = s.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            p.columnSize = static_cast<SQLULEN>(std::max<qsizetype>(1, s.size()));
        }
        p.indicator = p.data.size();
    };
    if (base::IsNullOrEmpty(v) || v.isNull()) {
        p.cType = narrow ? SQL_C_CHAR : SQL_C_WCHAR;
        p.sqlType = narrow ? SQL_VARCHAR : SQL_WVARCHAR;
        p.columnSize = 1;
        p.indicator = SQL_NULL_DATA;
        return p;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: {
        const unsigned char b = v.toBool() ? 1 : 0;
        p.cType = SQL_C_BIT;
        p.sqlType = SQL_BIT;
        p.data = bytesOf(b);
        p.indicator = 0;
        return p;
    }
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        const SQLINTEGER n = v.toInt();
        p.cType = SQL_C_SLONG;
        p.sqlType = SQL_INTEGER;
        p.columnSize = 10;
        p.data = bytesOf(n);
        return p;
    }
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const SQLBIGINT n = v.toLongLong();
        p.cType = SQL_C_SBIGINT;
        p.sqlType = SQL_BIGINT;
        p.columnSize = 19;
        p.data = bytesOf(n);
        return p;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        p.cType = SQL_C_DOUBLE;
        p.sqlType = SQL_DOUBLE;
        p.columnSize = 15;
        p.data = bytesOf(d);
        return p;
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (!dt.isValid()) {
            p.cType = narrow ? SQL_C_CHAR : SQL_C_WCHAR;
            p.sqlType = SQL_TYPE_TIMESTAMP;
            p.columnSize = 23;
            p.digits = 3;
            p.indicator = SQL_NULL_DATA;
            return p;
        }
        SQL_TIMESTAMP_STRUCT ts{};
        ts.year = static_cast<SQLSMALLINT>(dt.date().year());
        ts.month = static_cast<SQLUSMALLINT>(dt.date().month());
        ts.day = static_cast<SQLUSMALLINT>(dt.date().day());
        ts.hour = static_cast<SQLUSMALLINT>(dt.time().hour());
        ts.minute = static_cast<SQLUSMALLINT>(dt.time().minute());
        ts.second = static_cast<SQLUSMALLINT>(dt.time().second());
        ts.fraction = static_cast<SQLUINTEGER>(dt.time().msec()) * 1000000u;
        p.cType = SQL_C_TYPE_TIMESTAMP;
        p.sqlType = SQL_TYPE_TIMESTAMP;
        p.columnSize = 23;
        p.digits = 3;
        p.data = bytesOf(ts);
        return p;
    }
    case QMetaType::QTime:
        text(v.toTime().toString(QStringLiteral("HH:mm:ss")));
        return p;
    case QMetaType::QByteArray: {
        p.data = v.toByteArray();
        p.cType = SQL_C_BINARY;
        p.sqlType = p.data.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
        p.columnSize = static_cast<SQLULEN>(std::max<qsizetype>(1, p.data.size()));
        p.indicator = p.data.size();
        return p;
    }
    default:
        text(v.toString());
        return p;
    }
}

// "BEGIN", "BEGIN TRAN[SACTION]", "BEGIN IMMEDIATE|DEFERRED|EXCLUSIVE [TRANSACTION]", "START TRANSACTION".
bool startsTransaction(const QString& statement) {
    static const QRegularExpression begin(
        QStringLiteral(R"(^\s*(BEGIN(\s+(TRAN|TRANSACTION|WORK|IMMEDIATE|DEFERRED|EXCLUSIVE)\b.*)?|START\s+TRANSACTION\b.*)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return begin.match(statement).hasMatch();
}

bool isConnectionProviderSqlServer(const ConnectionTarget& t) {
    const QString p = t.provider.toLower();
    const QString drv = odbc::connectionStringValue(t.odbcConnectionString, QStringLiteral("Driver")).toLower();
    return p.startsWith(QLatin1String("sqloledb")) || p.startsWith(QLatin1String("sqlncli")) ||
           p.startsWith(QLatin1String("msoledbsql")) || drv.contains(QLatin1String("freetds")) ||
           drv.contains(QLatin1String("sql server"));
}

class OdbcBackend final : public Backend {
public:
    ~OdbcBackend() override { close(); }

    void open(const ConnectionTarget& target, int connectionTimeoutSeconds, Errors& errors) override;
    void close() override;
    bool isOpen() const override { return m_dbc != nullptr; }

    StatementResult execute(const QString& sql, const QVariantList& params, int timeoutSeconds,
                            Errors& errors) override;

    void beginTrans(Errors& errors) override;
    void commitTrans(Errors& errors) override;
    void rollbackTrans(Errors& errors) override;
    int transactionLevel() const override { return m_level; }

    ResultSet schema(int schemaKind, const QVariantList& restrictions, Errors& errors) override;
    QString rowKeyExpression(const QString& table, Errors& errors) override;
    QString defaultDatabase() const override;
    void setDefaultDatabase(const QString& db, Errors& errors) override;
    QVariant lastIdentity() override;

private:
    // Diagnostics of a handle, as the driver gives them.
    QList<Diagnostic> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) const;
    // Appends the entries a call's outcome calls for; answers whether the link was lost.
    bool record(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, Errors& errors, bool connecting = false) const;
    [[noreturn]] void raiseFirstSince(const Errors& errors, int before) const;
    // The driver says the link to the server is gone (SQL_ATTR_CONNECTION_DEAD).
    bool connectionDead() const;
    void requireOpen(Errors& errors) const;

    // Runs one text (a whole batch on drivers that take batches); answers false when the link was lost.
    bool runOne(const QString& text, const QVariantList& params, int timeoutSeconds, Errors& errors,
                StatementResult& result);
    // Reads the current result set; answers false on a failure (recorded), setting lost on a lost link.
    bool readResult(SQLHSTMT h, SQLSMALLINT columns, ResultSet& out, Errors& errors, bool& lost);
    bool describe(SQLHSTMT h, SQLUSMALLINT index, Column& column) const;
    QString columnAttribute(SQLHSTMT h, SQLUSMALLINT index, SQLUSMALLINT field) const;
    bool readValue(SQLHSTMT h, SQLUSMALLINT index, const Column& column, QVariant& value);
    SQLRETURN readText(SQLHSTMT h, SQLUSMALLINT index, QVariant& value);
    SQLRETURN readBinary(SQLHSTMT h, SQLUSMALLINT index, QVariant& value);

    QString infoText(SQLUSMALLINT what) const;
    // A catalog function (SQLTables, SQLColumns, SQLPrimaryKeys) read into a result set.
    template <typename Call>
    bool catalogCall(Call call, ResultSet& out, Errors& errors);
    QString pattern(const QString& name) const;
    QString quoteName(QString name) const;

    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
    bool m_narrow = false;
    bool m_sqlServer = false;
    bool m_batches = true;
    bool m_catalogs = true;
    QString m_dbms;
    QString m_source = odbc::kSourceOdbc;
    QString m_password;
    QString m_escape;
    QString m_quote = QStringLiteral("\"");
    QString m_defaultDb;
    int m_level = 0;
};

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

bool OdbcBackend::record(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, Errors& errors,
                         bool connecting) const {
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
    m_narrow = odbc::connectionStringValue(cs, QStringLiteral("Driver")).contains(QLatin1String("sqlite"), Qt::CaseInsensitive);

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
        rc = SQLDriverConnectW(m_dbc, nullptr, const_cast<SQLWCHAR*>(wide(cs)), static_cast<SQLSMALLINT>(cs.size()),
                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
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
}

// ---------------------------------------------------------------------------------------------
// Statements

StatementResult OdbcBackend::execute(const QString& sql, const QVariantList& params, int timeoutSeconds,
                                     Errors& errors) {
    const int before = errors.Count();
    requireOpen(errors);
    StatementResult result;
    QStringList pieces;
    if (params.isEmpty() && !m_batches) {
        pieces = odbc::splitOnSemicolons(sql);
    } else if (!sql.trimmed().isEmpty()) {
        pieces << sql;
    }
    for (const QString& piece : pieces) {
        const int beforePiece = errors.Count();
        if (!runOne(piece, params, timeoutSeconds, errors, result)) break;
        // A transaction that could not start ends the batch: the statements after it must not
        // run one by one and be committed by themselves while the batch is reported as failed.
        if (errors.Count() > beforePiece && pieces.size() > 1 && startsTransaction(piece)) break;
    }
    if (errors.Count() > before) raiseFirstSince(errors, before);
    return result;
}

bool OdbcBackend::runOne(const QString& text, const QVariantList& params, int timeoutSeconds, Errors& errors,
                         StatementResult& result) {
    SQLHSTMT raw = nullptr;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &raw);
    if (!SQL_SUCCEEDED(rc)) {
        const int before = errors.Count();
        bool lost = record(rc == SQL_INVALID_HANDLE ? rc : SQL_ERROR, SQL_HANDLE_DBC, m_dbc, errors);
        if (errors.Count() == before) {
            errors.Add(odbc::closedLinkError(m_source));
            lost = true;
        }
        return !lost;
    }
    StatementHandle stmt(raw);
    const SQLHSTMT h = stmt.get();
    if (timeoutSeconds > 0)
        SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), 0);

    QByteArray utf8;
    std::vector<ParamBuffer> buffers;
    if (!params.isEmpty()) {
        if (m_narrow) {
            utf8 = text.toUtf8();
            rc = SQLPrepare(h, reinterpret_cast<SQLCHAR*>(utf8.data()), static_cast<SQLINTEGER>(utf8.size()));
        } else {
            rc = SQLPrepareW(h, const_cast<SQLWCHAR*>(wide(text)), static_cast<SQLINTEGER>(text.size()));
        }
        if (!SQL_SUCCEEDED(rc)) return !record(rc, SQL_HANDLE_STMT, h, errors);
        SQLSMALLINT markers = 0;
        if (SQL_SUCCEEDED(SQLNumParams(h, &markers)) && markers != params.size()) {
            Error e;
            e.Number = errnum::StatementError;
            e.SQLState = QStringLiteral("07002");
            e.Description = QStringLiteral("La sentencia tiene %1 marcadores de parámetro y se recibieron %2 valores.")
                                .arg(markers)
                                .arg(params.size());
            e.Source = m_source;
            errors.Add(e);
            return true;
        }
        buffers.reserve(static_cast<size_t>(params.size()));
        for (const QVariant& v : params) buffers.push_back(makeParam(v, m_narrow));
        for (size_t i = 0; i < buffers.size(); ++i) {
            ParamBuffer& p = buffers[i];
            // An empty text or binary still needs a buffer: a null pointer with a length is an
            // invalid use of a null pointer to the driver.
            if (p.data.isEmpty()) p.data = QByteArray(2, '\0');
            rc = SQLBindParameter(h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType, p.columnSize,
                                  p.digits, p.data.data(), static_cast<SQLLEN>(p.data.size()), &p.indicator);
            if (!SQL_SUCCEEDED(rc)) return !record(rc, SQL_HANDLE_STMT, h, errors);
        }
        rc = SQLExecute(h);
    } else if (m_narrow) {
        utf8 = text.toUtf8();
        rc = SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(utf8.data()), static_cast<SQLINTEGER>(utf8.size()));
    } else {
        rc = SQLExecDirectW(h, const_cast<SQLWCHAR*>(wide(text)), static_cast<SQLINTEGER>(text.size()));
    }

    // Every result of the batch: rows of the last one that had columns, errors of all of them.
    bool lost = false;
    int consecutiveErrors = 0;
    for (int round = 0; round < 100000; ++round) {
        lost = record(rc, SQL_HANDLE_STMT, h, errors) || lost;
        if (lost) break;
        if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
            consecutiveErrors = 0;
            SQLSMALLINT columns = 0;
            SQLNumResultCols(h, &columns);
            if (columns > 0) {
                ResultSet rows;
                if (readResult(h, columns, rows, errors, lost)) {
                    result.hasRows = true;
                    result.rows = std::move(rows);
                }
                if (lost) break;
            } else {
                SQLLEN n = -1;
                if (SQL_SUCCEEDED(SQLRowCount(h, &n)) && n >= 0) result.recordsAffected = static_cast<long>(n);
            }
        } else if (rc == SQL_NO_DATA) {
            // A searched UPDATE or DELETE that touched no row.
            SQLLEN n = -1;
            result.recordsAffected = SQL_SUCCEEDED(SQLRowCount(h, &n)) && n >= 0 ? static_cast<long>(n) : 0;
        } else if (rc == SQL_ERROR) {
            if (++consecutiveErrors > 1000) break;
        } else {
            break; // SQL_INVALID_HANDLE (recorded as a lost link), SQL_NEED_DATA...
        }
        rc = SQLMoreResults(h);
        if (rc == SQL_NO_DATA) break;
        if (rc == SQL_ERROR) {
            // Some drivers answer "function sequence error" when there is nothing more to read
            // after a failure; that is the end of the batch, not an error of the program's.
            const QList<Diagnostic> d = diagnostics(SQL_HANDLE_STMT, h);
            if (d.isEmpty() || d.first().sqlState == QLatin1String("HY010") || d.first().sqlState == QLatin1String("24000"))
                break;
        }
    }
    return !lost;
}

QString OdbcBackend::columnAttribute(SQLHSTMT h, SQLUSMALLINT index, SQLUSMALLINT field) const {
    SQLSMALLINT len = 0;
    if (m_narrow) {
        char buf[512] = {};
        if (!SQL_SUCCEEDED(SQLColAttribute(h, index, field, buf, sizeof buf, &len, nullptr))) return QString();
        return QString::fromUtf8(buf, std::clamp<SQLSMALLINT>(len, 0, sizeof buf - 1));
    }
    SQLWCHAR buf[512] = {};
    if (!SQL_SUCCEEDED(SQLColAttributeW(h, index, field, buf, sizeof buf, &len, nullptr))) return QString();
    return fromWide(buf, std::clamp<SQLSMALLINT>(len / 2, 0, 511));
}

bool OdbcBackend::describe(SQLHSTMT h, SQLUSMALLINT index, Column& column) const {
    SQLSMALLINT nameLen = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    QString name;
    SQLRETURN rc;
    if (m_narrow) {
        SQLCHAR buf[512] = {};
        rc = SQLDescribeCol(h, index, buf, sizeof buf, &nameLen, &sqlType, &size, &digits, &nullable);
        name = QString::fromUtf8(reinterpret_cast<const char*>(buf), std::clamp<SQLSMALLINT>(nameLen, 0, sizeof buf - 1));
    } else {
        SQLWCHAR buf[512] = {};
        rc = SQLDescribeColW(h, index, buf, 512, &nameLen, &sqlType, &size, &digits, &nullable);
        name = fromWide(buf, std::clamp<SQLSMALLINT>(nameLen, 0, 511));
    }
    if (!SQL_SUCCEEDED(rc)) return false;
    const QString typeName = columnAttribute(h, index, SQL_DESC_TYPE_NAME);
    ColumnInfo& c = column.info;
    c.name = name;
    c.type = odbc::adoTypeFor(sqlType, typeName);
    c.definedSize = odbc::definedSizeFor(c.type, size);
    c.precision = (c.type == adNumeric || c.type == adCurrency) ? static_cast<int>(size) : 0;
    c.scale = (c.type == adNumeric || c.type == adCurrency) ? digits : 0;
    c.baseTable = columnAttribute(h, index, SQL_DESC_BASE_TABLE_NAME);
    c.baseColumn = columnAttribute(h, index, SQL_DESC_BASE_COLUMN_NAME);
    column.fetch = fetchFor(sqlType);
    return true;
}

SQLRETURN OdbcBackend::readText(SQLHSTMT h, SQLUSMALLINT index, QVariant& value) {
    if (m_narrow) {
        QByteArray bytes;
        char buf[8192];
        for (;;) {
            SQLLEN ind = 0;
            const SQLRETURN rc = SQLGetData(h, index, SQL_C_CHAR, buf, sizeof buf, &ind);
            if (rc == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(rc)) return rc;
            if (ind == SQL_NULL_DATA) {
                value = base::Null();
                return SQL_SUCCESS;
            }
            constexpr SQLLEN avail = sizeof buf - 1;
            if (ind == SQL_NO_TOTAL || ind > avail) {
                bytes.append(buf, avail);
                continue;
            }
            bytes.append(buf, ind);
            break;
        }
        value = bytes.isEmpty() ? QStringLiteral("") : QString::fromUtf8(bytes);
        return SQL_SUCCESS;
    }
    QString text;
    SQLWCHAR buf[4096];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(h, index, SQL_C_WCHAR, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) return rc;
        if (ind == SQL_NULL_DATA) {
            value = base::Null();
            return SQL_SUCCESS;
        }
        constexpr SQLLEN avail = sizeof buf - sizeof(SQLWCHAR);
        if (ind == SQL_NO_TOTAL || ind > avail) {
            text += fromWide(buf, avail / 2);
            continue;
        }
        text += fromWide(buf, ind / 2);
        break;
    }
    value = text.isNull() ? QStringLiteral("") : text;
    return SQL_SUCCESS;
}

SQLRETURN OdbcBackend::readBinary(SQLHSTMT h, SQLUSMALLINT index, QVariant& value) {
    QByteArray bytes;
    char buf[8192];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(h, index, SQL_C_BINARY, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) return rc;
        if (ind == SQL_NULL_DATA) {
            value = base::Null();
            return SQL_SUCCESS;
        }
        constexpr SQLLEN avail = sizeof buf;
        if (ind == SQL_NO_TOTAL || ind > avail) {
            bytes.append(buf, avail);
            if (rc == SQL_SUCCESS) break; // a driver that reports no total but gave the last piece
            continue;
        }
        bytes.append(buf, ind);
        break;
    }
    value = bytes;
    return SQL_SUCCESS;
}

bool OdbcBackend::readValue(SQLHSTMT h, SQLUSMALLINT index, const Column& column, QVariant& value) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQL_SUCCESS;
    switch (column.fetch) {
    case Fetch::Int: {
        SQLBIGINT n = 0;
        rc = SQLGetData(h, index, SQL_C_SBIGINT, &n, sizeof n, &ind);
        if (SQL_SUCCEEDED(rc)) value = ind == SQL_NULL_DATA ? base::Null() : QVariant(static_cast<qint64>(n));
        break;
    }
    case Fetch::Bit: {
        unsigned char b = 0;
        rc = SQLGetData(h, index, SQL_C_BIT, &b, sizeof b, &ind);
        if (SQL_SUCCEEDED(rc)) value = ind == SQL_NULL_DATA ? base::Null() : QVariant(b != 0);
        break;
    }
    case Fetch::Double: {
        double d = 0;
        rc = SQLGetData(h, index, SQL_C_DOUBLE, &d, sizeof d, &ind);
        if (SQL_SUCCEEDED(rc)) value = ind == SQL_NULL_DATA ? base::Null() : QVariant(d);
        break;
    }
    case Fetch::Timestamp: {
        SQL_TIMESTAMP_STRUCT ts{};
        rc = SQLGetData(h, index, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
        if (SQL_SUCCEEDED(rc))
            value = ind == SQL_NULL_DATA ? base::Null()
                                         : QVariant(QDateTime(QDate(ts.year, ts.month, ts.day),
                                                              QTime(ts.hour, ts.minute, ts.second,
                                                                    static_cast<int>(ts.fraction / 1000000u))));
        break;
    }
    case Fetch::Date: {
        SQL_DATE_STRUCT d{};
        rc = SQLGetData(h, index, SQL_C_TYPE_DATE, &d, sizeof d, &ind);
        if (SQL_SUCCEEDED(rc))
            value = ind == SQL_NULL_DATA ? base::Null() : QVariant(QDateTime(QDate(d.year, d.month, d.day), QTime(0, 0)));
        break;
    }
    case Fetch::Time: {
        // A time of day is a date on the first day of the calendar of the run time, as the
        // program's date values hold it.
        SQL_TIME_STRUCT t{};
        rc = SQLGetData(h, index, SQL_C_TYPE_TIME, &t, sizeof t, &ind);
        if (SQL_SUCCEEDED(rc))
            value = ind == SQL_NULL_DATA ? base::Null()
                                         : QVariant(QDateTime(QDate(1899, 12, 30), QTime(t.hour, t.minute, t.second)));
        break;
    }
    case Fetch::Binary: rc = readBinary(h, index, value); break;
    case Fetch::Decimal:
    case Fetch::Guid:
    case Fetch::Text:
        rc = readText(h, index, value);
        if (SQL_SUCCEEDED(rc) && value.typeId() == QMetaType::QString)
            value = convertText(value.toString(), column.info.type, column.info.scale);
        break;
    }
    return SQL_SUCCEEDED(rc);
}

bool OdbcBackend::readResult(SQLHSTMT h, SQLSMALLINT columnCount, ResultSet& out, Errors& errors, bool& lost) {
    std::vector<Column> columns(static_cast<size_t>(columnCount));
    for (SQLSMALLINT i = 0; i < columnCount; ++i) {
        if (!describe(h, static_cast<SQLUSMALLINT>(i + 1), columns[static_cast<size_t>(i)])) {
            lost = record(SQL_ERROR, SQL_HANDLE_STMT, h, errors) || lost;
            return false;
        }
    }
    out.columns.clear();
    for (const Column& c : columns) out.columns.push_back(c.info);
    for (;;) {
        const SQLRETURN rc = SQLFetch(h);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) {
            lost = record(rc, SQL_HANDLE_STMT, h, errors) || lost;
            return false;
        }
        for (SQLSMALLINT i = 0; i < columnCount; ++i) {
            QVariant v;
            if (!readValue(h, static_cast<SQLUSMALLINT>(i + 1), columns[static_cast<size_t>(i)], v)) {
                lost = record(SQL_ERROR, SQL_HANDLE_STMT, h, errors) || lost;
                return false;
            }
            out.cells.push_back(std::move(v));
        }
    }
    return true;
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
        errors.Add({kNoTransaction, QStringLiteral("No hay ninguna transacción activa para confirmar."), QString(), 0,
                    m_source});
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
        errors.Add({kNoTransaction, QStringLiteral("No hay ninguna transacción activa para deshacer."), QString(), 0,
                    m_source});
        raiseFirstSince(errors, before);
    }
    // As on SQL Server, a rollback at any level undoes the whole transaction.
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc)) record(rc == SQL_INVALID_HANDLE ? rc : SQL_ERROR, SQL_HANDLE_DBC, m_dbc, errors);
    SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    m_level = 0;
    if (errors.Count() > before) raiseFirstSince(errors, before);
}

// ---------------------------------------------------------------------------------------------
// Schema

QString OdbcBackend::pattern(const QString& name) const {
    if (m_escape.isEmpty()) return name;
    QString out;
    for (const QChar c : name) {
        if (c == QLatin1Char('_') || c == QLatin1Char('%') || QString(c) == m_escape) out += m_escape;
        out += c;
    }
    return out;
}

template <typename Call>
bool OdbcBackend::catalogCall(Call call, ResultSet& out, Errors& errors) {
    SQLHSTMT raw = nullptr;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &raw);
    if (!SQL_SUCCEEDED(rc)) {
        record(rc == SQL_INVALID_HANDLE ? rc : SQL_ERROR, SQL_HANDLE_DBC, m_dbc, errors);
        return false;
    }
    StatementHandle stmt(raw);
    rc = call(stmt.get());
    if (!SQL_SUCCEEDED(rc)) {
        record(rc == SQL_SUCCESS_WITH_INFO ? SQL_ERROR : rc, SQL_HANDLE_STMT, stmt.get(), errors);
        return false;
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt.get(), &columns);
    bool lost = false;
    return columns > 0 && readResult(stmt.get(), columns, out, errors, lost);
}

namespace {

// Arguments of a catalog function: null for "any", else the text in the connection's encoding.
struct CatalogArg {
    bool given = false;
    QString text;
    QByteArray utf8;
    SQLCHAR* narrow() { return given ? reinterpret_cast<SQLCHAR*>(utf8.data()) : nullptr; }
    SQLWCHAR* wideText() { return given ? const_cast<SQLWCHAR*>(wide(text)) : nullptr; }
    SQLSMALLINT len() const { return given ? SQL_NTS : 0; }
};

CatalogArg arg(const QString& s, bool given) {
    CatalogArg a;
    a.given = given;
    a.text = s;
    a.utf8 = s.toUtf8();
    return a;
}

QString restriction(const QVariantList& r, int i) {
    if (i >= r.size() || base::IsNullOrEmpty(r.at(i))) return QString();
    return r.at(i).toString().trimmed();
}

ColumnInfo schemaColumn(const QString& name, int type) {
    ColumnInfo c;
    c.name = name;
    c.type = type;
    c.definedSize = odbc::definedSizeFor(type, 128);
    return c;
}

QVariant cell(const ResultSet& rs, long row, int col) {
    if (col >= static_cast<int>(rs.columns.size())) return base::Null();
    return rs.cells[static_cast<size_t>(row) * rs.columns.size() + static_cast<size_t>(col)];
}

// "[dbo].[TA_X]" / "dbo.TA_X" -> owner "dbo", table "TA_X".
void splitTableName(const QString& name, QString& owner, QString& table) {
    QString t = name.trimmed();
    const int dot = t.lastIndexOf(QLatin1Char('.'));
    owner = dot >= 0 ? t.left(dot) : QString();
    table = dot >= 0 ? t.mid(dot + 1) : t;
    auto unquote = [](QString s) {
        s = s.trimmed();
        if ((s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))) ||
            (s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))))
            s = s.mid(1, s.size() - 2);
        return s;
    };
    owner = unquote(owner.section(QLatin1Char('.'), -1));
    table = unquote(table);
}

} // namespace

ResultSet OdbcBackend::schema(int schemaKind, const QVariantList& restrictions, Errors& errors) {
    requireOpen(errors);
    const int before = errors.Count();
    if (schemaKind != adSchemaTables && schemaKind != adSchemaColumns) {
        errors.Add({kFeatureNotAvailable, QStringLiteral("El esquema pedido no está disponible en esta conexión."),
                    QString(), 0, m_source});
        raiseFirstSince(errors, before);
    }
    const bool tables = schemaKind == adSchemaTables;
    const QString catalog = m_catalogs ? restriction(restrictions, 0) : QString();
    const QString owner = restriction(restrictions, 1);
    const QString table = restriction(restrictions, 2);
    const QString fourth = restriction(restrictions, 3); // table type, or column name

    // Catalog functions take patterns ("_" and "%" are wildcards) while the restrictions are exact
    // names: the names go escaped, and the rows are filtered by exact name afterwards.
    const auto fetch = [&](bool escaped) {
        CatalogArg a1 = arg(catalog, !catalog.isEmpty());
        CatalogArg a2 = arg(owner, !owner.isEmpty());
        CatalogArg a3 = arg(escaped ? pattern(table) : table, !table.isEmpty());
        CatalogArg a4 = arg(escaped && !tables ? pattern(fourth) : fourth, !fourth.isEmpty());
        ResultSet raw;
        const bool ok = catalogCall(
            [&](SQLHSTMT h) -> SQLRETURN {
                if (tables)
                    return m_narrow ? SQLTables(h, a1.narrow(), a1.len(), a2.narrow(), a2.len(), a3.narrow(), a3.len(),
                                                a4.narrow(), a4.len())
                                    : SQLTablesW(h, a1.wideText(), a1.len(), a2.wideText(), a2.len(), a3.wideText(),
                                                 a3.len(), a4.wideText(), a4.len());
                return m_narrow ? SQLColumns(h, a1.narrow(), a1.len(), a2.narrow(), a2.len(), a3.narrow(), a3.len(),
                                             a4.narrow(), a4.len())
                                : SQLColumnsW(h, a1.wideText(), a1.len(), a2.wideText(), a2.len(), a3.wideText(),
                                              a3.len(), a4.wideText(), a4.len());
            },
            raw, errors);
        if (!ok && errors.Count() > before) raiseFirstSince(errors, before);
        return ok ? raw : ResultSet();
    };
    const auto wanted = [&](long r, const ResultSet& raw) {
        if (!table.isEmpty() && cell(raw, r, 2).toString().compare(table, Qt::CaseInsensitive) != 0) return false;
        if (fourth.isEmpty()) return true;
        QString v = cell(raw, r, 3).toString();
        if (tables && v.compare(QLatin1String("BASE TABLE"), Qt::CaseInsensitive) == 0) v = QStringLiteral("TABLE");
        return v.compare(fourth, Qt::CaseInsensitive) == 0;
    };
    ResultSet raw = fetch(true);
    bool any = false;
    for (long r = 0; r < raw.rowCount() && !any; ++r) any = wanted(r, raw);
    // A driver that names an escape character its catalog procedures then ignore finds nothing
    // with escaped names: ask again with the plain ones.
    if (!any && !m_escape.isEmpty() && (pattern(table) != table || (!tables && pattern(fourth) != fourth)))
        raw = fetch(false);

    ResultSet out;
    if (tables) {
        for (const char* n : {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "DESCRIPTION"})
            out.columns.push_back(schemaColumn(QString::fromLatin1(n), adVarWChar));
        for (long r = 0; r < raw.rowCount(); ++r) {
            if (!wanted(r, raw)) continue;
            QString type = cell(raw, r, 3).toString();
            if (type.compare(QLatin1String("BASE TABLE"), Qt::CaseInsensitive) == 0) type = QStringLiteral("TABLE");
            out.cells.push_back(cell(raw, r, 0));
            out.cells.push_back(cell(raw, r, 1));
            out.cells.push_back(cell(raw, r, 2));
            out.cells.push_back(type);
            out.cells.push_back(cell(raw, r, 4));
        }
        return out;
    }

    const std::pair<const char*, int> cols[] = {
        {"TABLE_CATALOG", adVarWChar},     {"TABLE_SCHEMA", adVarWChar},     {"TABLE_NAME", adVarWChar},
        {"COLUMN_NAME", adVarWChar},       {"ORDINAL_POSITION", adInteger},  {"COLUMN_HASDEFAULT", adBoolean},
        {"COLUMN_DEFAULT", adVarWChar},    {"IS_NULLABLE", adBoolean},       {"DATA_TYPE", adUnsignedSmallInt},
        {"CHARACTER_MAXIMUM_LENGTH", adInteger}, {"NUMERIC_PRECISION", adInteger}, {"NUMERIC_SCALE", adSmallInt},
    };
    for (const auto& [n, t] : cols) out.columns.push_back(schemaColumn(QString::fromLatin1(n), t));
    const bool hasOrdinal = raw.columns.size() >= 17;
    for (long r = 0; r < raw.rowCount(); ++r) {
        if (!wanted(r, raw)) continue;
        const int adoType = odbc::adoTypeFor(cell(raw, r, 4).toInt(), cell(raw, r, 5).toString());
        const QVariant size = cell(raw, r, 6);
        const QVariant def = cell(raw, r, 12);
        const bool isText = adoType == adChar || adoType == adVarChar || adoType == adLongVarChar ||
                            adoType == adWChar || adoType == adVarWChar || adoType == adLongVarWChar ||
                            adoType == adBinary || adoType == adVarBinary || adoType == adLongVarBinary;
        const bool isNumeric = adoType == adNumeric || adoType == adCurrency;
        out.cells.push_back(cell(raw, r, 0));
        out.cells.push_back(cell(raw, r, 1));
        out.cells.push_back(cell(raw, r, 2));
        out.cells.push_back(cell(raw, r, 3));
        out.cells.push_back(hasOrdinal ? cell(raw, r, 16) : QVariant(static_cast<qint64>(r + 1)));
        out.cells.push_back(!base::IsNullOrEmpty(def));
        out.cells.push_back(def);
        out.cells.push_back(cell(raw, r, 10).toInt() != SQL_NO_NULLS);
        out.cells.push_back(static_cast<qint64>(adoType));
        out.cells.push_back(isText && !base::IsNullOrEmpty(size) ? size : base::Null());
        out.cells.push_back(isNumeric && !base::IsNullOrEmpty(size) ? size : base::Null());
        out.cells.push_back(isNumeric ? cell(raw, r, 8) : base::Null());
    }
    return out;
}

QString OdbcBackend::quoteName(QString name) const {
    if (m_sqlServer) {
        name.replace(QLatin1Char(']'), QStringLiteral("]]"));
        return QLatin1Char('[') + name + QLatin1Char(']');
    }
    if (m_quote.trimmed().isEmpty()) return name; // the driver has no quoting of names
    name.replace(m_quote, m_quote + m_quote);
    return m_quote + name + m_quote;
}

// The recordset names a row by one expression: it selects it beside the row and finds the row
// again with "expression = ?", and it names a row it has just inserted by lastIdentity(). So the
// answer is one column that is unique per row and, wherever the table allows it, the one
// lastIdentity() answers for: SQLite's row id; else an identity column; else the primary key when
// it has one column; else the driver's best row identifier. A key of several columns cannot be
// named so: such a table is not updatable.
QString OdbcBackend::rowKeyExpression(const QString& tableName, Errors&) {
    if (!m_dbc || tableName.trimmed().isEmpty()) return QString();
    QString owner, table;
    splitTableName(tableName, owner, table);
    CatalogArg a1 = arg(QString(), false);
    CatalogArg a2 = arg(owner, !owner.isEmpty());
    CatalogArg a3 = arg(table, true);
    // A table whose keys cannot be read is simply not updatable; that is no failure of the
    // statement that opened it, so nothing reaches the connection's errors.
    Errors quiet;

    const auto bestRowId = [&]() -> QString {
        ResultSet best;
        if (!catalogCall(
                [&](SQLHSTMT h) {
                    return m_narrow ? SQLSpecialColumns(h, SQL_BEST_ROWID, a1.narrow(), a1.len(), a2.narrow(), a2.len(),
                                                        a3.narrow(), a3.len(), SQL_SCOPE_SESSION, SQL_NO_NULLS)
                                    : SQLSpecialColumnsW(h, SQL_BEST_ROWID, a1.wideText(), a1.len(), a2.wideText(),
                                                         a2.len(), a3.wideText(), a3.len(), SQL_SCOPE_SESSION,
                                                         SQL_NO_NULLS);
                },
                best, quiet) ||
            best.rowCount() != 1)
            return QString();
        const QString name = cell(best, 0, 1).toString();
        // A pseudo column (SQLite's _ROWID_, Oracle's ROWID) is named as it is; a real column is quoted.
        return cell(best, 0, 7).toInt() == SQL_PC_PSEUDO ? name : quoteName(name);
    };

    if (m_dbms.contains(QLatin1String("sqlite"), Qt::CaseInsensitive)) {
        // Every ordinary SQLite table has its row id, and last_insert_rowid() names it; views are
        // not updatable, and a table without row ids is named by its primary key below.
        Errors scratch;
        bool keyed = false;
        try {
            const StatementResult r = execute(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = ? COLLATE NOCASE"),
                                              {table}, 0, scratch);
            if (r.hasRows && r.rows.rowCount() == 1 && r.rows.cells[0].toString() == QLatin1String("table")) {
                if (!r.rows.cells[1].toString().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive))
                    return QStringLiteral("rowid");
                keyed = true;
            }
        } catch (const base::VbError&) {
        }
        if (!keyed) return QString();
    }

    QStringList primary;
    ResultSet keys;
    if (catalogCall(
            [&](SQLHSTMT h) {
                return m_narrow ? SQLPrimaryKeys(h, a1.narrow(), a1.len(), a2.narrow(), a2.len(), a3.narrow(), a3.len())
                                : SQLPrimaryKeysW(h, a1.wideText(), a1.len(), a2.wideText(), a2.len(), a3.wideText(),
                                                  a3.len());
            },
            keys, quiet))
        for (long r = 0; r < keys.rowCount(); ++r) primary << cell(keys, r, 3).toString();

    CatalogArg a3p = arg(pattern(table), true);
    ResultSet columns;
    QStringList identity;
    if (catalogCall(
            [&](SQLHSTMT h) {
                return m_narrow ? SQLColumns(h, a1.narrow(), a1.len(), a2.narrow(), a2.len(), a3p.narrow(), a3p.len(),
                                             nullptr, 0)
                                : SQLColumnsW(h, a1.wideText(), a1.len(), a2.wideText(), a2.len(), a3p.wideText(),
                                              a3p.len(), nullptr, 0);
            },
            columns, quiet)) {
        for (long r = 0; r < columns.rowCount(); ++r) {
            if (cell(columns, r, 2).toString().compare(table, Qt::CaseInsensitive) != 0) continue;
            const QString type = cell(columns, r, 5).toString().toLower();
            if (type.contains(QLatin1String("identity")) || type.contains(QLatin1String("auto_increment")) ||
                type.contains(QLatin1String("autoincrement")))
                identity << cell(columns, r, 3).toString();
        }
    }
    if (identity.size() == 1) return quoteName(identity.front());
    if (primary.size() == 1) return quoteName(primary.front());
    if (primary.size() > 1) return QString();
    return bestRowId();
}

QString OdbcBackend::defaultDatabase() const {
    if (m_dbc && m_catalogs) {
        SQLINTEGER len = 0;
        if (m_narrow) {
            char buf[512] = {};
            if (SQL_SUCCEEDED(SQLGetConnectAttr(m_dbc, SQL_ATTR_CURRENT_CATALOG, buf, sizeof buf, &len)))
                return QString::fromUtf8(buf, std::clamp<SQLINTEGER>(len, 0, sizeof buf - 1));
        } else {
            SQLWCHAR buf[512] = {};
            if (SQL_SUCCEEDED(SQLGetConnectAttrW(m_dbc, SQL_ATTR_CURRENT_CATALOG, buf, sizeof buf, &len)))
                return fromWide(buf, std::clamp<SQLINTEGER>(len / 2, 0, 511));
        }
    }
    return m_defaultDb;
}

void OdbcBackend::setDefaultDatabase(const QString& db, Errors& errors) {
    requireOpen(errors);
    if (!m_catalogs || db.trimmed().isEmpty()) {
        m_defaultDb = db;
        return;
    }
    const int before = errors.Count();
    SQLRETURN rc;
    if (m_narrow) {
        QByteArray utf8 = db.toUtf8();
        rc = SQLSetConnectAttr(m_dbc, SQL_ATTR_CURRENT_CATALOG, utf8.data(), static_cast<SQLINTEGER>(utf8.size()));
    } else {
        rc = SQLSetConnectAttrW(m_dbc, SQL_ATTR_CURRENT_CATALOG, const_cast<SQLWCHAR*>(wide(db)),
                                static_cast<SQLINTEGER>(db.size() * 2));
    }
    if (SQL_SUCCEEDED(rc)) {
        m_defaultDb = db;
        return;
    }
    const QList<Diagnostic> d = diagnostics(SQL_HANDLE_DBC, m_dbc);
    if (!d.isEmpty() && (d.first().sqlState == QLatin1String("HYC00") || d.first().sqlState == QLatin1String("HY092"))) {
        m_defaultDb = db; // the driver has no catalogs to switch
        return;
    }
    record(rc == SQL_INVALID_HANDLE ? rc : SQL_ERROR, SQL_HANDLE_DBC, m_dbc, errors);
    raiseFirstSince(errors, before);
}

QVariant OdbcBackend::lastIdentity() {
    if (!m_dbc) return base::Null();
    const QString dbms = m_dbms.toLower();
    QString sql = QStringLiteral("SELECT @@IDENTITY");
    if (dbms.contains(QLatin1String("sqlite"))) sql = QStringLiteral("SELECT last_insert_rowid()");
    else if (dbms.contains(QLatin1String("mysql")) || dbms.contains(QLatin1String("mariadb")))
        sql = QStringLiteral("SELECT LAST_INSERT_ID()");
    else if (dbms.contains(QLatin1String("oracle"))) return base::Null();
    Errors quiet;
    try {
        const StatementResult r = execute(sql, {}, 0, quiet);
        if (r.hasRows && r.rows.rowCount() > 0 && !r.rows.columns.empty()) return r.rows.cells.front();
    } catch (const base::VbError&) {
    }
    return base::Null();
}

} // namespace

std::unique_ptr<Backend> makeOdbcBackend() { return std::make_unique<OdbcBackend>(); }

} // namespace ado
