/*
 * Wraps raw SQLite calls so that callers pass Qt values and get Qt values back, with SQLite errors
 * raised as exceptions. One-off queries compile, bind, step and finalize a statement per call,
 * finalizing before they raise so that nothing leaks. Bulk loads keep a compiled statement
 * instead: rows gather in a batch, their texts are packed into one buffer, and the whole group is
 * bound and stepped once. Rows still waiting in a batch are not in the table until it is flushed.
 */
#include "schema/SqliteUtil.h"

#include "base/VbError.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <exception>
#include <sqlite3.h>

namespace schema::sqlite {

namespace {

// SQLite keeps the message of the latest failed call on the handle, so this must run before
// another call on the same handle replaces it.
[[noreturn]] void fail(sqlite3* db, const QByteArray& sql) {
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sin conexión");
    Q_UNUSED(sql);
    throw base::VbError(base::err::Unspecified, msg, QStringLiteral("schema"));
}

// Compiles only the first statement in `sql`, because the tail pointer is not asked for. The
// caller owns the result and must finalize it.
sqlite3_stmt* prepare(sqlite3* db, const QByteArray& sql, const QVariantList& params) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) fail(db, sql);
    // SQLite numbers parameters from 1, the list from 0. Bind results are not checked: surplus
    // values are ignored and parameters without a value stay Null.
    for (int i = 0; i < params.size(); ++i) bind(st, i + 1, params.at(i));
    return st;
}

QVariant columnValue(sqlite3_stmt* st, int i) {
    // The type is that of the value stored in this row, not of the declared column, so one column
    // can give different variant types from row to row.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant::fromValue<qint64>(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    case SQLITE_BLOB: return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    // A null that is still a valid variant typed as string; this lets a caller of `scalar` tell a
    // Null value from no row at all.
    default: return QVariant(QMetaType(QMetaType::QString)); // null
    }
}

} // namespace

void bind(sqlite3_stmt* st, int index, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: sqlite3_bind_int(st, index, v.toBool() ? 1 : 0); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::ULongLong: sqlite3_bind_int64(st, index, v.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(st, index, v.toDouble()); break;
    case QMetaType::QDateTime: {
        // Milliseconds are dropped and no time zone conversion is made: the clock time is written
        // as the value holds it.
        const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(st, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate: {
        // The zeros are literal text, giving dates the same shape as date-times: 1 January 2024
        // becomes "2024-01-01 00:00:00", so both kinds compare and sort correctly as text.
        const QByteArray t = v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
        // SQLITE_TRANSIENT makes the engine take its own copy, needed because `t` is gone before
        // the statement is stepped.
        sqlite3_bind_text(st, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, index, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    }
}

// Statements run one after another up to the first failure. Outside a transaction, those that ran
// before it stay applied.
void exec(sqlite3* db, const QByteArray& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db));
        // The message was allocated by SQLite and is ours to free; it has been copied into `msg`
        // by now.
        sqlite3_free(err);
        throw base::VbError(base::err::Unspecified, msg, QStringLiteral("schema"));
    }
}

void exec(sqlite3* db, const QByteArray& sql, const QVariantList& params) {
    sqlite3_stmt* st = prepare(db, sql, params);
    int rc;
    // Rows are stepped through and discarded, so a statement that returns some still runs to its
    // end.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fail(db, sql);
}

QVariant scalar(sqlite3* db, const QByteArray& sql, const QVariantList& params) {
    sqlite3_stmt* st = prepare(db, sql, params);
    QVariant out;
    const int rc = sqlite3_step(st);
    // With no row `out` stays invalid. Only one step is made, so further rows are never read.
    if (rc == SQLITE_ROW) out = columnValue(st, 0);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(db, sql);
    return out;
}

QVariantList column(sqlite3* db, const QByteArray& sql, const QVariantList& params) {
    sqlite3_stmt* st = prepare(db, sql, params);
    QVariantList out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) out << columnValue(st, 0);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fail(db, sql);
    return out;
}

QList<QVariantList> rows(sqlite3* db, const QByteArray& sql, const QVariantList& params) {
    sqlite3_stmt* st = prepare(db, sql, params);
    QList<QVariantList> out;
    const int n = sqlite3_column_count(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row << columnValue(st, i);
        out << row;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fail(db, sql);
    return out;
}

bool tableExists(sqlite3* db, const QString& name) {
    // NOCASE folds ASCII letters only. Temporary tables are listed in another catalogue and are
    // not found here.
    return scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE",
                  {name})
               .toLongLong() > 0;
}

Statement::Statement(sqlite3* db, const QByteArray& sql) : m_db(db), m_sql(sql) {
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &m_st, nullptr) != SQLITE_OK) fail(db, sql);
    m_parameters = sqlite3_bind_parameter_count(m_st);
}

Statement::~Statement() { sqlite3_finalize(m_st); }

namespace {

// Appends the UTF-8 form of `s` (what QString::toUtf8 gives) to `out`: plain ASCII, the usual
// case, byte by byte; anything else through Qt's conversion.
void appendUtf8(std::string& out, const QString& s) {
    // Assumes one byte per UTF-16 unit and starts over if that proves false. For "Gómez" five
    // bytes are reserved and "G" is written; "ó" is above 0x7F, so the buffer shrinks back to
    // `start` and Qt's six bytes are appended.
    const auto* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(n));
    char* w = out.data() + start;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80) {
            out.resize(start);
            const QByteArray u = s.toUtf8();
            out.append(u.constData(), static_cast<size_t>(u.size()));
            return;
        }
        w[i] = static_cast<char>(p[i]);
    }
}

} // namespace

void Statement::run(const QVariantList& params) {
    // A single row may carry more values than the statement has parameters: the engine ignores
    // those, as it always has.
    runRows(&params, 1, std::max<qsizetype>(m_parameters, params.size()));
}

void Statement::runRows(const QVariantList* rows, int count, qsizetype perRow) {
    // A run that failed raised before its final reset, and SQLite refuses to bind to a statement
    // that is still in progress.
    sqlite3_reset(m_st);
    // Texts first, all into one buffer, so that it no longer moves once they are bound.
    m_text.clear();
    m_spans.clear();
    bool shortRow = false;
    for (int r = 0; r < count; ++r) {
        const QVariantList& row = rows[r];
        const qsizetype n = std::min(row.size(), perRow);
        shortRow = shortRow || n < perRow;
        for (qsizetype i = 0; i < n; ++i) {
            const QVariant& v = row.at(i);
            if (v.typeId() != QMetaType::QString || v.isNull()) {
                // An offset of -1 sends this value through `bind` in the second pass. Each value
                // gets a span, text or not, so that `k` stays in step with the rows.
                m_spans.push_back({-1, 0});
                continue;
            }
            const size_t at = m_text.size();
            appendUtf8(m_text, *static_cast<const QString*>(v.constData()));
            // Offsets are kept rather than pointers because the buffer may still move while it
            // grows. "OT" followed by "Gómez" gives {0, 2} and {2, 6}.
            m_spans.push_back({static_cast<int>(at), static_cast<int>(m_text.size() - at)});
        }
    }
    // Every parameter is bound again below, each replacing the last run's value; only when a row
    // leaves some out are they cleared to Null first.
    if (shortRow || perRow * count < m_parameters) sqlite3_clear_bindings(m_st);
    m_inPlace = 0;
    size_t k = 0;
    for (int r = 0; r < count; ++r) {
        const QVariantList& row = rows[r];
        const qsizetype n = std::min(row.size(), perRow);
        for (qsizetype i = 0; i < n; ++i, ++k) {
            // With three values per row, the first value of the second row gets index 1 * 3 + 0 +
            // 1 = 4.
            const int index = static_cast<int>(r * perRow + i + 1);
            const auto [at, length] = m_spans[k];
            if (at < 0) {
                bind(m_st, index, row.at(i));
                continue;
            }
            // The buffer outlives the step: the engine reads the text in place.
            sqlite3_bind_text(m_st, index, m_text.data() + at, length, SQLITE_STATIC);
            ++m_inPlace;
        }
    }
    const int rc = sqlite3_step(m_st);
    // A returned row counts as success, but only one step is made and its values are not read.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(m_db, m_sql);
    sqlite3_reset(m_st);
}

BatchInsert::BatchInsert(sqlite3* db, const QByteArray& sql, int rowsPerStatement)
    : m_one(db, sql), m_exceptions(std::uncaught_exceptions()) {
    m_perRow = m_one.parameterCount();
    // The row's tuple is what follows the last VALUES; the statement for many rows repeats it.
    const qsizetype at = sql.toUpper().lastIndexOf("VALUES");
    // Each early return leaves `m_many` empty and `m_rows` at 1, so `add` then runs every row
    // through `m_one`.
    if (at < 0 || rowsPerStatement < 2 || m_perRow < 1) return;
    const QByteArray tuple = sql.mid(at + 6).trimmed();
    // Text after the tuple, such as an ON CONFLICT clause, or a question mark inside a literal
    // fails this test.
    if (!tuple.startsWith('(') || !tuple.endsWith(')') || tuple.count('?') != m_perRow) return;
    QByteArray many = sql.left(at) + "VALUES " + tuple;
    for (int i = 1; i < rowsPerStatement; ++i) many += ',' + tuple;
    // The enlarged statement must stay within SQLite's parameter limit or compiling it raises.
    // With "(?1, ?2)" and 32 rows it still has 2 parameters rather than 64, and is dropped below.
    m_many = std::make_unique<Statement>(db, many);
    // Numbered or named parameters would not follow the rows: one row per statement then.
    if (m_many->parameterCount() != m_perRow * rowsPerStatement) m_many.reset();
    else m_rows = rowsPerStatement;
    m_pending.reserve(static_cast<size_t>(m_rows));
}

// The exception count is compared with the one at construction, not with zero, so a batch created
// while another error is unwinding still flushes. The flush may raise, hence noexcept(false).
BatchInsert::~BatchInsert() noexcept(false) {
    // Leaving a scope normally writes what is left; leaving it by an error does not add to it.
    if (std::uncaught_exceptions() == m_exceptions) flush();
}

void BatchInsert::add(const QVariantList& row) {
    // The first row goes at once: a table's first row is what enters it in the AUTOINCREMENT
    // counters (sqlite_sequence), whose rows keep the order the tables were first written in.
    if (!m_many || !m_started) {
        m_one.run(row);
        m_started = true;
        ++m_statements;
        return;
    }
    m_pending.push_back(row);
    // The statement needs exactly `m_rows` rows; a missing one would go in as a tuple of Nulls.
    if (static_cast<int>(m_pending.size()) < m_rows) return;
    m_many->runRows(m_pending.data(), m_rows, m_perRow);
    ++m_statements;
    m_pending.clear();
}

// Leftovers go one by one because they are too few for the large statement. With 70 rows in groups
// of 32, the first goes alone, 64 go in two statements and 5 are left for here: 8 statements in
// all.
void BatchInsert::flush() {
    for (const QVariantList& row : m_pending) {
        m_one.run(row);
        ++m_statements;
    }
    m_pending.clear();
}

// The id belongs to the connection, so read it before another insert on the same handle changes
// it.
qint64 Statement::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

sqlite3* open(const QString& nameOrUri, bool create, bool oneThread) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI;
    if (create) flags |= SQLITE_OPEN_CREATE;
    if (oneThread) flags |= SQLITE_OPEN_NOMUTEX;
    const QByteArray n = nameOrUri.toUtf8();
    if (sqlite3_open_v2(n.constData(), &db, flags, nullptr) != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sin memoria");
        // SQLite usually hands back a handle even when opening fails, and it must be closed, after
        // its message has been copied.
        sqlite3_close(db);
        throw base::VbError(base::err::Unspecified,
                            QStringLiteral("No se pudo abrir la base de datos %1: %2").arg(nameOrUri, msg),
                            QStringLiteral("schema"));
    }
    sqlite3_busy_timeout(db, 30000);
    // SQLite keeps this setting per connection, so it must be applied at each opening.
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    return db;
}

void close(sqlite3* db) {
    // Unlike sqlite3_close, this form accepts statements not yet finalized: the connection is
    // released once the last of them is.
    if (db) sqlite3_close_v2(db);
}

void inTransaction(sqlite3* db, const std::function<void()>& work) {
    // Autocommit is off while a transaction is open. A nested call therefore neither commits nor
    // rolls back: if its work fails, undoing it falls to the holder of the outer transaction.
    const bool own = sqlite3_get_autocommit(db) != 0;
    // IMMEDIATE takes the write lock now, so a busy database is reported before `work` has run.
    if (own) exec(db, "BEGIN IMMEDIATE");
    try {
        work();
        if (own) exec(db, "COMMIT");
    } catch (...) {
        // Called directly because its own error, for instance when SQLite has already rolled back,
        // must not replace the one being rethrown. A failed COMMIT also ends up here.
        if (own) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace schema::sqlite
