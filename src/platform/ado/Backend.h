#pragma once
// What a database engine offers the ADO-like layer. The SQLite and ODBC backends implement it.
#include "platform/ado/Ado.h"

namespace ado {

// One statement's outcome.
struct StatementResult {
    bool hasRows = false; // the statement produced a result set (even an empty one)
    ResultSet rows;
    long recordsAffected = -1;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Opens the target; on failure fills errors and raises VbError.
    virtual void open(const ConnectionTarget& target, int connectionTimeoutSeconds, Errors& errors) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // A statement of this connection is waiting for a lock (see BusyWait.h): close() then raises.
    virtual bool waitingForLock() const { return false; }

    // Runs one text in the SQL Server dialect, which may be a batch of several statements. Every
    // statement's errors are appended to `errors` (SQL Server's pair: the error, then 3621). Answers
    // the result of the last statement that produced rows (or of the last statement). Raises
    // VbError after the batch when any statement failed, with the first error's number/description.
    virtual StatementResult execute(const QString& sql, const QVariantList& params, int timeoutSeconds, Errors& errors) = 0;
    // The same for a batch handed over as its statements, which run as the text "\r" + each
    // statement + ... + "\r" would run. An engine that takes the batch as one text gets that text;
    // one that runs statement by statement is spared joining and splitting it again.
    virtual StatementResult executeBatch(const QStringList& statements, int timeoutSeconds, Errors& errors) {
        return execute(joinBatch(statements), QVariantList(), timeoutSeconds, errors);
    }
    // "\r" before every statement and after the last ("" for none).
    static QString joinBatch(const QStringList& statements, qsizetype from = 0);

    // The command time-out (seconds, 0 = no limit) for the calls that take no time-out of their
    // own: the transaction calls wait for a lock as long as a statement would.
    virtual void setCommandTimeout(int seconds) { (void)seconds; }
    virtual void beginTrans(Errors& errors) = 0;
    virtual void commitTrans(Errors& errors) = 0;
    virtual void rollbackTrans(Errors& errors) = 0;
    virtual int transactionLevel() const = 0;

    virtual ResultSet schema(int schemaKind, const QVariantList& restrictions, Errors& errors) = 0;

    // Rows of a single base table by key, for updatable recordsets: the engine-specific way to
    // name a row (SQLite rowid; ODBC primary key columns). Answers the key column expression to
    // select alongside the rows (e.g. "rowid") or empty when the table cannot be updated.
    virtual QString rowKeyExpression(const QString& table, Errors& errors) = 0;
    virtual QString defaultDatabase() const = 0;
    virtual void setDefaultDatabase(const QString& db, Errors& errors) = 0;
    virtual QVariant lastIdentity() = 0;
    // Row security the engine applies itself (see Connection): an engine that has no means for it
    // leaves it to the server's own views and rights.
    virtual void setAdministrator(bool administrator) { (void)administrator; }
    virtual void setProtectedReads(const QHash<QString, QString>* tableViews) { (void)tableViews; }
    // A statement to run in the same batch right after an INSERT that answers the id the insert
    // itself gave (not one a trigger gave in another table); empty when the engine reads it with
    // lastIdentity() after the insert.
    virtual QString identityInSameBatch() const { return QString(); }
};

// Factory for the target's kind.
std::unique_ptr<Backend> makeBackend(const ConnectionTarget& target);

} // namespace ado
