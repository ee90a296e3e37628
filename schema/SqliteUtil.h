#pragma once
// Small helpers over the SQLite C API for the installer, the reference data and the test databases.
// Failures raise base::VbError (number 0x80004005) with SQLite's message.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace schema::sqlite {

// Runs one or more statements (no parameters) or one statement with bound parameters.
void exec(sqlite3* db, const QByteArray& sql);
void exec(sqlite3* db, const QByteArray& sql, const QVariantList& params);
// First column of the first row (an invalid QVariant when there is no row).
QVariant scalar(sqlite3* db, const QByteArray& sql, const QVariantList& params = {});
// First column of every row.
QVariantList column(sqlite3* db, const QByteArray& sql, const QVariantList& params = {});
// Every row, each as the list of its column values.
QList<QVariantList> rows(sqlite3* db, const QByteArray& sql, const QVariantList& params = {});
bool tableExists(sqlite3* db, const QString& name); // tables and views

// Runs work in an immediate transaction of its own, committed when it ends and rolled back when it
// raises; inside a transaction the caller already holds, work simply runs in that one.
void inTransaction(sqlite3* db, const std::function<void()>& work);

// Binds a value: null, integer, real, text (dates as ISO text), blob.
void bind(sqlite3_stmt* st, int index, const QVariant& v);

// A prepared statement reused for many rows (the generator's inserts). A row binds the values
// `bind` would, but its texts are converted into a buffer the statement keeps and handed to the
// engine without a copy of their own: a million-row load spends most of its binding time in
// those copies otherwise.
class Statement {
public:
    Statement(sqlite3* db, const QByteArray& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Binds the values in order (parameters left over are Null), runs the statement and resets it.
    void run(const QVariantList& params);
    // Rows of `perRow` values each bound one after the other: a statement for several rows.
    void runRows(const QVariantList* rows, int count, qsizetype perRow);
    qint64 lastInsertId() const;
    int parameterCount() const { return m_parameters; }
    // Texts of the last run the engine was handed without copying (for the tests).
    int textsBoundInPlace() const { return m_inPlace; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
    QByteArray m_sql;
    int m_parameters = 0;
    std::string m_text; // the row's texts, UTF-8, one after the other
    std::vector<std::pair<int, int>> m_spans; // per parameter: offset into m_text and length, or -1
    int m_inPlace = 0;
};

// An INSERT ... VALUES (?, ...) written for many rows, a number of rows per statement: the engine's
// work per statement (its start and end, the AUTOINCREMENT counter it reads and writes back) is
// then shared by those rows. Rows keep their order, and the first is written at once, so keys,
// row numbers and the counters' own rows are those a statement per row gives. Rows wait until a statement's worth has come, so a reader of the table must
// `flush` first; leaving the scope normally flushes too, leaving it by an error writes nothing
// more. A statement it cannot repeat (parameters numbered or named) runs row by row.
class BatchInsert {
public:
    BatchInsert(sqlite3* db, const QByteArray& sql, int rowsPerStatement = 32);
    ~BatchInsert() noexcept(false);
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;
    void add(const QVariantList& row);
    void flush();
    // Statements run so far (for the tests).
    qint64 statementsRun() const { return m_statements; }

private:
    Statement m_one;
    std::unique_ptr<Statement> m_many;
    int m_perRow = 0;
    int m_rows = 1;
    int m_exceptions;
    bool m_started = false;
    qint64 m_statements = 0;
    std::vector<QVariantList> m_pending;
};

// Opens a raw handle (a file path, or a "file:" URI such as an in-memory shared-cache name).
// `oneThread`: the handle is only ever used by the thread that opened it, so the engine takes
// no lock around each call on it (a bulk load makes millions of calls).
sqlite3* open(const QString& nameOrUri, bool create = true, bool oneThread = false);
void close(sqlite3* db);

} // namespace schema::sqlite
