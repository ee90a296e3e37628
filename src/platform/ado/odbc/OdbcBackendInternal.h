#pragma once
// The ODBC backend's class and what its parts share: the parts are connection, diagnostics and
// transactions (OdbcBackend.cpp), statements and their results (OdbcStatements.cpp) and the
// catalog (OdbcCatalog.cpp). Not for use outside the backend.

#include "platform/ado/odbc/OdbcBackend.h"
#include "base/Variant.h"
#include "platform/ado/odbc/OdbcSupport.h"
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace ado::odbc::detail {

using odbc::Diagnostic;

constexpr long kNoTransaction = static_cast<long>(static_cast<int>(0x8004D00E));
constexpr long kFeatureNotAvailable = 3251;

const SQLWCHAR* wide(const QString& s);
QString fromWide(const SQLWCHAR* w, qsizetype n);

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

struct Column {
    ColumnInfo info;
    Fetch fetch = Fetch::Text;
};

class OdbcBackend final : public Backend {
public:
    ~OdbcBackend() override { close(); }

    void open(const ConnectionTarget& target, int connectionTimeoutSeconds, Errors& errors) override;
    void close() override;
    bool isOpen() const override { return m_dbc != nullptr; }

    StatementResult execute(const QString& sql, const QVariantList& params, int timeoutSeconds, Errors& errors) override;

    void beginTrans(Errors& errors) override;
    void commitTrans(Errors& errors) override;
    void rollbackTrans(Errors& errors) override;
    int transactionLevel() const override { return m_level; }

    ResultSet schema(int schemaKind, const QVariantList& restrictions, Errors& errors) override;
    QString rowKeyExpression(const QString& table, Errors& errors) override;
    QString defaultDatabase() const override;
    void setDefaultDatabase(const QString& db, Errors& errors) override;
    QVariant lastIdentity() override;
    QString identityInSameBatch() const override;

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
    bool readValue(SQLHSTMT h, SQLUSMALLINT index, const Column& column, const datetext::LocalDates& dates, QVariant& value);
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
    int m_lockTimeoutMs = -2; // the session's lock time-out as last set (-2: not set yet)
};

} // namespace ado::odbc::detail
