#pragma once
// The embedded engine behind the ADO-like layer: a SQLite file (or memory) database that speaks
// the suite's SQL Server dialect through the translator and the registered functions.
#include "platform/ado/Backend.h"
#include "platform/ado/sqlite/Extensions.h"
#include "platform/ado/sqlite/Translator.h"
#include <QHash>
#include <QSet>
#include <memory>

namespace ado::sqlite {

class SqliteBackend : public Backend, public SchemaInfo {
public:
    SqliteBackend();
    ~SqliteBackend() override;

    void open(const ConnectionTarget& target, int connectionTimeoutSeconds, Errors& errors) override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }
    bool waitingForLock() const override { return m_inStep; }

    StatementResult execute(const QString& sql, const QVariantList& params, int timeoutSeconds, Errors& errors) override;
    // Each statement is taken out of the list with its own values: no batch text is made, and no
    // list of the whole batch's values.
    StatementResult executeBatch(const QStringList& statements, int timeoutSeconds, Errors& errors) override;

    void setCommandTimeout(int seconds) override { setBusyTimeout(seconds); }
    void beginTrans(Errors& errors) override;
    void commitTrans(Errors& errors) override;
    void rollbackTrans(Errors& errors) override;
    // The engine's own state decides: a transaction it rolled back by itself (a full disk, an I/O
    // error) is no longer counted, whatever failed since.
    int transactionLevel() const override {
        return m_db && m_state.tranCount > 0 && sqlite3_get_autocommit(m_db) ? 0 : m_state.tranCount;
    }

    ResultSet schema(int schemaKind, const QVariantList& restrictions, Errors& errors) override;
    QString rowKeyExpression(const QString& table, Errors& errors) override;
    QString defaultDatabase() const override { return m_defaultDatabase; }
    void setDefaultDatabase(const QString& db, Errors& errors) override;
    QVariant lastIdentity() override;
    void setAdministrator(bool administrator) override { m_state.administrator = administrator; }
    // While set, every statement is checked by the engine: the text must translate to one query,
    // prepared under an authorizer that lets a protected table (a key without a dot) be read only
    // through one of the restricted views (the innermost view of a read, as the engine reports it),
    // never reads a refused column (a key "TABLE.COLUMN", its value empty) wherever it is read from,
    // never reaches the engine's own tables and functions (its schema, pragmas, page statistics,
    // tokenizer, extensions), and refuses any write, attachment, pragma or transaction. Such
    // statements are prepared apart from the cache.
    void setProtectedReads(const QHash<QString, QString>* tableViews) override;

    // The columns the translator reads conversions from, kept until a statement changes the schema.
    QString key() const override;
    const std::vector<ColumnDecl>* columns(const QString& table) const override;

    sqlite3* handle() const { return m_db; }
    // Statements written with literals run as their shape with the literals bound (the default);
    // off, each text is translated and prepared as it is (tests compare the two).
    void setParameterizeLiterals(bool on) { m_parameterize = on; }
    QString databaseName() const { return m_databaseName; }
    // The statements this connection has had the engine prepare (tests: a batch of statements that
    // read alike prepares one, whatever its length).
    quint64 statementsPrepared() const { return m_prepared; }

    // Runs a translated program (used by procedures through their context as well).
    struct Run;
    void runList(const StatementList& list, Run& run);
    void runProgram(const Program& program, Run& run);

private:
    void runOne(const Statement& s, Run& run);
    bool runSql(const Statement& s, Run& run, ResultSet* rows, qint64* scalar);
    void fail(Run& run, const QList<Error>& entries);
    void syncTransactionLevel();
    void control(const char* sql, const Statement& s, Run& run);
    struct Cached;
    // The statement of `sql`, from the cache when it holds it idle; `cached` is its entry there, or
    // null for a statement of its own (released by finalizing it). The entry stays valid until the
    // cache changes, which nothing does while a statement runs.
    sqlite3_stmt* prepare(const QString& sql, Cached*& cached, Run& run, const Statement& s);
    void release(sqlite3_stmt* st, Cached* cached);
    void setBusyTimeout(int seconds);
    void closeNow();
    // The engine's busy handler: one step of the wait for a lock another connection holds.
    static int onBusy(void* self, int count);
    int busyStep(int count);
    // Ends the wait under way, if any (told to the watcher once).
    void endWait();
    // Raises the lock error, touching nothing, while this connection is inside a wait.
    void refuseWhileWaiting(Errors& errors) const;
    struct Engaged;
    void raiseFirst(const Errors& errors, int before);
    void requireHandle(Errors& errors) const;
    void runTransactionWord(int kind, const char* verb, Errors& errors);

    // The authorizer of a guarded statement; `refused` names what it refused ("" for none).
    static int guardReads(void* self, int action, const char* a, const char* b, const char* db, const char* view);
    struct Guard {
        QSet<QString> tables, views; // upper case
        QSet<QString> columns; // "TABLE.COLUMN", upper case
        QString refused; // what it refused, as the operator is told
    };
    std::unique_ptr<Guard> m_guard;

    sqlite3* m_db = nullptr;
    SessionState m_state;
    QString m_databaseName; // what the connection string named
    QString m_defaultDatabase;
    QString m_path;
    int m_busySeconds = -1;
    // The wait for a lock: under way, when it began, how it ended, and the errors of the call that
    // waits (kept as they were across each step, whatever the events run meanwhile do).
    enum class WaitEnd { None, TimedOut, GivenUp };
    bool m_waiting = false;
    bool m_inStep = false; // the watcher runs (other code may run meanwhile): calls are refused
    qint64 m_waitStart = 0;
    WaitEnd m_waitEnd = WaitEnd::None;
    Errors* m_callErrors = nullptr;
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
        quint64 lastUse = 0;
        // What its last run returned: a list read again takes its room at once instead of growing
        // into it.
        size_t lastCells = 0, lastBytes = 0;
    };
    QHash<QString, Cached> m_stmtCache; // the least recently used goes when it is full
    quint64 m_useTick = 0;
    quint64 m_prepared = 0;
    bool m_parameterize = true;
    mutable QHash<QString, std::shared_ptr<std::vector<ColumnDecl>>> m_columns; // null: no such object
    mutable quint64 m_columnsGeneration = 0;
};

} // namespace ado::sqlite
