/*
 * Runs translated programs on a SQLite connection. runProgram() hands statements to runList() and
 * runOne(), which picks the action by kind; SQL goes on to runSql(), which prepares, binds, steps
 * and releases it. One Run travels through all of this with the next parameter to take, the shared
 * error list, the result so far and the stop flag. Each statement must move that position past its
 * own parameters, run or not, or the ones after it read wrong values. The transaction level and
 * row count live in the backend, so procedures and dynamic text run inside the same transaction.
 */
#include "platform/ado/sqlite/SqliteBackendInternal.h"
#include "platform/ado/Procedures.h"
#include "platform/ado/sqlite/ErrorMap.h"
#include "platform/ado/BusyWait.h"
#include "base/Variant.h"
#include <QElapsedTimer>
#include <QThread>

namespace ado::sqlite {

using namespace backend_detail;

namespace {

// Parameters a list owns, nested branches included. An IF with 1 in its condition, 2 in THEN and 1
// in ELSE counts 4, whichever branch runs.
int paramsOf(const StatementList& list) {
    int n = 0;
    for (const Statement& s : list) n += s.paramCount + paramsOf(s.thenBranch) + paramsOf(s.elseBranch);
    return n;
}

// What a procedure handler is given to work with. It borrows the backend and the caller's run, so
// it must not outlive the handler's call.
class Context : public ProcedureContext {
public:
    Context(SqliteBackend* backend, SqliteBackend::Run& run, const QStringList& names)
        : m_backend(backend), m_run(run), m_names(names) {}
    StatementResult execute(const QString& sql, const QVariantList& params) override;
    sqlite3* nativeHandle() override { return m_backend->handle(); }
    const QStringList& argumentNames() const override { return m_names; }
    QString databaseName() const override { return m_backend->databaseName(); }

private:
    SqliteBackend* m_backend;
    SqliteBackend::Run& m_run;
    QStringList m_names;
};

} // namespace

StatementResult Context::execute(const QString& sql, const QVariantList& params) {
    auto program = translate(sql, m_backend);
    SqliteBackend::Run nested;
    // The nested run reads its own parameters from position 0, so the caller's position does not
    // move while a procedure runs SQL.
    nested.params = &params;
    // Sharing the caller's error list lets runOne() see, when the exception below reaches it, that
    // the error is already recorded and must not be added twice.
    nested.errors = m_run.errors;
    m_backend->runProgram(*program, nested);
    if (nested.failed) throw base::VbError(nested.first.Number, nested.first.Description, nested.first.Source);
    return std::move(nested.result);
}

namespace {

bool changesSchema(const QString& verb) {
    return verb == QLatin1String("CREATE") || verb == QLatin1String("ALTER") || verb == QLatin1String("DROP");
}

// Why the system refused the engine's I/O: its own record, else what the file and its disk show now.
int systemCause(sqlite3* db, const QString& path) {
    // The low byte is the primary code: SQLITE_IOERR_WRITE is 778, and 778 & 0xFF gives 10,
    // SQLITE_IOERR. Any other kind of failure has no system cause and returns 0.
    const int code = sqlite3_extended_errcode(db) & 0xFF;
    if (code != SQLITE_IOERR && code != SQLITE_CANTOPEN) return 0;
    if (const int e = sqlite3_system_errno(db)) return e;
    return failedWriteCause(path);
}
} // namespace

// A null map lifts the guard; a map, even an empty one, turns it on. A key with a dot is a
// TABLE.COLUMN that may not be read, and its value is ignored; a key without one is a table, and
// its value the view that may read it. Names are kept in upper case because guardReads() compares
// them that way.
void SqliteBackend::setProtectedReads(const QHash<QString, QString>* tableViews) {
    if (!tableViews) {
        m_guard.reset();
        return;
    }
    m_guard = std::make_unique<Guard>();
    for (auto it = tableViews->cbegin(); it != tableViews->cend(); ++it) {
        const QString key = it.key().toUpper();
        if (key.contains(QLatin1Char('.'))) {
            m_guard->columns.insert(key);
        } else {
            m_guard->tables.insert(key);
            // The views form one set, not tied to their tables: a listed view may read each listed
            // table, which is what lets it look at a second one.
            m_guard->views.insert(it.value().toUpper());
        }
    }
}

namespace {
// The engine's own machinery, which no outside text may reach: its schema tables (sqlite_master,
// sqlite_schema, sqlite_sequence, the statistics, the page reader), the pragmas read as tables, the
// page statistics (dbstat reads the schema and every page), and the functions that reach into the
// engine (the full-text tokenizer's pointer, extensions, the build's options, result offsets).
bool engineTable(const QString& t) {
    // Expects the name already in upper case, as guardReads() passes it; the same holds for
    // engineFunction().
    return t.startsWith(QLatin1String("SQLITE_")) || t.startsWith(QLatin1String("PRAGMA_")) || t == QLatin1String("DBSTAT");
}
bool engineFunction(const QString& f) {
    static const char* const prefixes[] = {"SQLITE_", "FTS", "RTREE", "GEOPOLY"};
    for (const char* p : prefixes)
        if (f.startsWith(QLatin1String(p))) return true;
    static const char* const names[] = {"LOAD_EXTENSION", "MATCHINFO", "OFFSETS", "SNIPPET", "OPTIMIZE", "HIGHLIGHT", "BM25"};
    for (const char* n : names)
        if (f == QLatin1String(n)) return true;
    return false;
}
} // namespace

// Called by SQLite while it compiles a statement, once for each thing the statement would do.
// SQLITE_DENY makes the prepare fail, and the reason left in refused is how prepare() tells a
// refusal from an ordinary SQL error. It needs m_guard set.
int SqliteBackend::guardReads(void* self, int action, const char* a, const char* b, const char*, const char* view) {
    Guard& g = *static_cast<SqliteBackend*>(self)->m_guard;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_FUNCTION: {
        // For a function the name comes in the second argument; for a read, the first is the table
        // and the second the column.
        const QString function = QString::fromUtf8(b).toUpper();
        if (!engineFunction(function)) return SQLITE_OK;
        g.refused = QStringLiteral("La consulta usa %1, que es del motor de la base de datos").arg(function);
        return SQLITE_DENY;
    }
    case SQLITE_READ: {
        const QString table = QString::fromUtf8(a).toUpper();
        if (engineTable(table)) {
            g.refused = QStringLiteral("La consulta usa %1, que es del motor de la base de datos").arg(table);
            return SQLITE_DENY;
        }
        // A column kept from every such statement, read directly or inside a view or trigger.
        const QString column = table + QLatin1Char('.') + QString::fromUtf8(b ? b : "").toUpper();
        // Checked before the view exception below, so a listed column stays unreadable even
        // through a permitted view. For a read that takes no column, such as COUNT(*), SQLite
        // passes an empty column name; the table check still applies then.
        if (g.columns.contains(column)) {
            g.refused = QStringLiteral("La consulta lee la columna %1, que no puede leer").arg(column);
            return SQLITE_DENY;
        }
        // A restricted view may read its table (and the accounts it looks at) as it is defined.
        if (!g.tables.contains(table) || (view && g.views.contains(QString::fromUtf8(view).toUpper())))
            return SQLITE_OK;
        g.refused = QStringLiteral("La consulta lee la tabla %1 sin pasar por su vista restringida").arg(table);
        return SQLITE_DENY;
    }
    default:
        g.refused = QStringLiteral("La consulta hace algo más que leer");
        return SQLITE_DENY;
    }
}

// Gives a statement ready to bind, or null. Null without an error recorded means the text held no
// statement, such as a lone comment. When cached comes back null the statement belongs to this
// call alone and release() finalizes it; otherwise the cache owns it and release() only frees it
// for the next use.
sqlite3_stmt* SqliteBackend::prepare(const QString& sql, Cached*& cached, Run& run, const Statement& s) {
    cached = nullptr;
    if (m_guard) {
        // Judged by the engine as it prepares it: never taken from the cache nor kept in it.
        const QByteArray u = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        // Cleared first, so a reason left by an earlier statement is not taken for this one's.
        m_guard->refused.clear();
        sqlite3_set_authorizer(m_db, &SqliteBackend::guardReads, this);
        const int rc = sqlite3_prepare_v3(m_db, u.constData(), int(u.size()), 0, &st, nullptr);
        // Removed at once: the callback is meant for this one prepare, not for what the backend
        // itself compiles later.
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
        ++m_prepared;
        if (rc == SQLITE_OK && st) return st;
        if (st) sqlite3_finalize(st);
        if (rc == SQLITE_OK) return nullptr;
        if (!m_guard->refused.isEmpty()) {
            fail(run, serverError(229, m_guard->refused + QStringLiteral(": el usuario no tiene permiso para eso.")));
            return nullptr;
        }
        fail(run, mapSqliteError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)), s.verb, s.table,
                                 m_databaseName, systemCause(m_db, m_path)));
        return nullptr;
    }
    auto it = m_stmtCache.find(sql);
    // An entry in use cannot be shared, since a second run would reset and rebind it under the
    // first. The text is then prepared again below and, as its key is already taken, that copy
    // stays out of the cache.
    if (it != m_stmtCache.end() && !it->inUse) {
        it->inUse = true;
        it->lastUse = ++m_useTick;
        cached = &*it;
        return it->stmt;
    }
    const QByteArray u = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    QElapsedTimer timer;
    timer.start();
    int rc;
    for (;;) {
        rc = sqlite3_prepare_v3(m_db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        ++m_prepared;
        // The wait is at least one second: with m_busySeconds 0 the limit is 1000 ms, with 30 it
        // is 30000 ms, tried every 5 ms.
        if ((rc & 0xFF) == SQLITE_LOCKED && timer.elapsed() < qint64(std::max(1, m_busySeconds)) * 1000) {
            QThread::msleep(5);
            continue;
        }
        break;
    }
    if (rc != SQLITE_OK || !st) {
        if (st) sqlite3_finalize(st);
        if (rc == SQLITE_OK) return nullptr; // an empty statement
        fail(run, mapSqliteError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)), s.verb, s.table,
                                 m_databaseName, systemCause(m_db, m_path)));
        return nullptr;
    }
    if (it == m_stmtCache.end()) {
        // At 256 entries the one with the lowest use tick goes. Entries in use are passed over, as
        // finalizing one would pull it from under its run; if all are in use, the cache grows past
        // 256 instead.
        if (m_stmtCache.size() >= 256) {
            auto oldest = m_stmtCache.end();
            for (auto c = m_stmtCache.begin(); c != m_stmtCache.end(); ++c)
                if (!c->inUse && (oldest == m_stmtCache.end() || c->lastUse < oldest->lastUse)) oldest = c;
            if (oldest != m_stmtCache.end()) {
                sqlite3_finalize(oldest->stmt);
                m_stmtCache.erase(oldest);
            }
        }
        cached = &*m_stmtCache.insert(sql, Cached{st, true, ++m_useTick});
    }
    return st;
}

// Ends a use of a statement from prepare(). The reset also ends its read, so that it holds no lock
// while it waits in the cache.
void SqliteBackend::release(sqlite3_stmt* st, Cached* cached) {
    sqlite3_reset(st);
    if (!cached) {
        sqlite3_finalize(st);
        return;
    }
    // A cached statement outlives the texts bound to it, which SQLite was told not to copy;
    // without this it would keep pointers to freed memory.
    sqlite3_clear_bindings(st);
    cached->inUse = false;
}

// Adds the errors to the shared list and keeps the first of the whole run in run.first. It does
// not stop the batch: the next statement still runs unless run.stop is set.
void SqliteBackend::fail(Run& run, const QList<Error>& given) {
    QList<Error> entries = given;
    // A lock not obtained is told to the operator: given up, or the time-out passed.
    for (Error& e : entries)
        if (e.NativeError == kLockTimeoutNative)
            e.Description = m_waitEnd == WaitEnd::GivenUp    ? busyCancelledText()
                            : m_waitEnd == WaitEnd::TimedOut ? busyTimeoutText(m_busySeconds)
                                                             : busyText();
    for (const Error& e : entries) run.errors->Add(e);
    if (!run.failed && !entries.isEmpty()) {
        run.failed = true;
        run.first = entries[0];
    }
    // SQLite ends the transaction by itself after some failures (a full disk, an I/O error)
    syncTransactionLevel();
}

// Called after each failure and before each BEGIN, COMMIT and ROLLBACK, so those decide on the
// level the engine really has.
void SqliteBackend::syncTransactionLevel() {
    // The engine holds no transaction although one was begun: it rolled it back by itself.
    if (m_db && m_state.tranCount > 0 && sqlite3_get_autocommit(m_db)) m_state.tranCount = 0;
}

// Runs one statement to its end. With rows, the result is gathered there; with scalar, the first
// column of the first row is stored, as for an IF condition. False means it failed or held nothing
// to run; run.next has passed its parameters in every case.
bool SqliteBackend::runSql(const Statement& s, Run& run, ResultSet* rows, qint64* scalar) {
    Cached* cached = nullptr;
    sqlite3_stmt* st = prepare(s.sql, cached, run, s);
    if (!st) {
        run.next += s.paramCount;
        return false;
    }
    // The texts are bound from this room without the engine copying them: it outlives the
    // statement's bindings, which release() clears before this returns.
    BindRoom room;
    static const QVariant missing;
    for (int p = 0; p < s.paramCount; ++p) {
        // A parameter the caller did not supply is bound from an invalid QVariant instead of
        // reading past the list.
        const QVariant& v = run.next < run.params->size() ? run.params->at(run.next) : missing;
        ++run.next;
        if (size_t(p) < s.slotKinds.size() && s.slotKinds[size_t(p)] == SlotKind::Date &&
            v.typeId() == QMetaType::QString) {
            dt::Parts parts;
            const dt::DayFirst r = dateTextParts(*static_cast<const QString*>(v.constData()), parts);
            if (r == dt::DayFirst::OutOfRange) {
                // run.next already counts this parameter, so only the rest are skipped: with 5
                // parameters and a bad date at p = 2, 3 are taken and 2 remain.
                run.next += s.paramCount - p - 1;
                release(st, cached);
                fail(run, serverError(242, QStringLiteral("The conversion of a varchar data type to a datetime data type "
                                                          "resulted in an out-of-range value.")));
                return false;
            }
            // A day-first date is bound as ISO text. A text that is not one falls through and is
            // bound as it came.
            if (r == dt::DayFirst::Valid) {
                char* iso = room.take(32);
                sqlite3_bind_text(st, p + 1, iso, dt::isoChars(parts, iso), SQLITE_STATIC);
                continue;
            }
        }
        bindValue(st, p + 1, v, &room);
    }
    const int ncol = sqlite3_column_count(st);
    // Sized from the last run of the same statement, to spare the buffer from growing row by row.
    if (cached && rows && ncol > 0) rows->packed.reserve(cached->lastCells, cached->lastBytes);
    std::vector<Conv> conv;
    std::vector<bool> fromValues; // expression columns: the type comes from the values
    if (rows && ncol > 0) {
        fromValues.assign(size_t(ncol), false);
        rows->columns.resize(size_t(ncol));
        conv.resize(size_t(ncol));
        for (int c = 0; c < ncol; ++c) {
            ColumnInfo& ci = rows->columns[size_t(c)];
            ci.name = QString::fromUtf8(sqlite3_column_name(st, c));
            const ColType t = mapDecl(sqlite3_column_decltype(st, c));
            ci.type = t.ado;
            ci.definedSize = t.size;
            ci.precision = t.precision;
            ci.scale = t.scale;
            if (const char* tn = sqlite3_column_table_name(st, c)) ci.baseTable = QString::fromUtf8(tn);
            if (const char* on = sqlite3_column_origin_name(st, c)) ci.baseColumn = QString::fromUtf8(on);
            Conv cv = t.conv;
            // Noted before the hint changes cv, so a column hinted as a date still has its type
            // settled from its values at the end.
            fromValues[size_t(c)] = cv == Conv::Auto;
            if (cv == Conv::Auto && size_t(c) < s.hints.size()) {
                if (s.hints[size_t(c)] == ColumnHint::Date) cv = Conv::Date;
            }
            conv[size_t(c)] = cv;
        }
    }
    QElapsedTimer timer;
    timer.start();
    int rc;
    qint64 count = 0;
    for (;;) {
        // A retry starts the statement over, so the count starts over with it. The timer does not:
        // the limit covers all the tries together.
        count = 0;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++count;
            if (rows && ncol > 0) {
                for (int c = 0; c < ncol; ++c) readCell(rows->packed, st, c, conv[size_t(c)]);
            } else if (scalar && count == 1) {
                *scalar = sqlite3_column_int64(st, 0);
            }
        }
        // shared-cache memory databases report a lock instead of waiting for it
        if ((rc & 0xFF) == SQLITE_LOCKED && timer.elapsed() < qint64(std::max(1, m_busySeconds)) * 1000) {
            sqlite3_reset(st);
            // Rows read before the lock would otherwise appear twice. The reset keeps the
            // bindings, so nothing is bound again.
            if (rows) rows->packed.clear();
            QThread::msleep(5);
            continue;
        }
        break;
    }
    if (rc != SQLITE_DONE) {
        // The code, system cause and message are read before release(), because later calls on the
        // connection may replace them.
        const int code = sqlite3_extended_errcode(m_db);
        const int sistema = systemCause(m_db, m_path);
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        release(st, cached);
        if (rows) rows->packed.clear();
        fail(run, mapSqliteError(code, msg, s.verb, s.table, m_databaseName, sistema));
        return false;
    }
    if (ncol > 0) {
        if (!scalar) m_state.rowCount = count; // an IF condition leaves @@ROWCOUNT to the statement before it
        if (rows) {
            if (cached) cached->lastCells = rows->packed.size(), cached->lastBytes = rows->packed.textBytes();
            for (int c = 0; c < ncol; ++c)
                if (fromValues[size_t(c)])
                    settleAutoColumn(*rows, size_t(c), size_t(c) < s.hints.size() ? s.hints[size_t(c)] : ColumnHint::None);
            rows->packed.shrink();
        }
    } else if (!sqlite3_stmt_readonly(st)) {
        if (changesSchema(s.verb)) g_schemaGeneration.fetch_add(1, std::memory_order_relaxed);
        const qint64 changes = sqlite3_changes64(m_db);
        m_state.rowCount = changes;
        const QString& v = s.verb;
        if (v == QLatin1String("INSERT") || v == QLatin1String("UPDATE") || v == QLatin1String("DELETE") ||
            v == QLatin1String("TRUNCATE")) {
            // A negative count means no statement has changed rows yet. Two updates of 3 and 2
            // rows take it from negative to 0, then 3, then 5.
            if (run.result.recordsAffected < 0) run.result.recordsAffected = 0;
            run.result.recordsAffected += long(changes);
        }
    }
    release(st, cached);
    return true;
}

// Runs transaction commands, which take no parameters and give no rows. It returns nothing:
// callers learn of a failure by comparing the error count before and after.
void SqliteBackend::control(const char* sql, const Statement& s, Run& run) {
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        fail(run, mapSqliteError(sqlite3_extended_errcode(m_db), msg, s.verb, QString(), m_databaseName,
                                 systemCause(m_db, m_path)));
    }
}

void SqliteBackend::runOne(const Statement& s, Run& run) {
    switch (s.kind) {
    case Statement::Sql: {
        // A non-empty source means a table was unknown when the batch was translated, as with
        // CREATE TABLE followed by an INSERT into it.
        if (!s.source.isEmpty() && !run.translatedAgain) {
            // a table created earlier in the batch is known now
            auto again = translate(s.source, this);
            // Keeps this from recursing without end: if the table is still unknown, the new
            // translation has a source too, and the flag makes it run as it stands. The same run
            // is passed on, so parameters are taken from where they were.
            run.translatedAgain = true;
            runProgram(*again, run);
            run.translatedAgain = false;
            return;
        }
        ResultSet rows;
        // A later query's rows replace an earlier one's; a failed query leaves them alone.
        if (runSql(s, run, &rows, nullptr) && !rows.columns.empty()) {
            run.result.hasRows = true;
            run.result.rows = std::move(rows);
        }
        return;
    }
    case Statement::Begin: {
        syncTransactionLevel();
        // Only the outermost BEGIN and its COMMIT reach the engine. Two BEGINs and two COMMITs
        // take the level 0, 1, 2, 1, 0. IMMEDIATE takes the write lock at the start, so a
        // transaction does not read first and then fail to become a writer.
        if (m_state.tranCount == 0) {
            const int count = run.errors->Count();
            control("BEGIN IMMEDIATE", s, run);
            if (run.errors->Count() > count) {
                // No transaction: the statements after it must not run one by one and be
                // committed by themselves while the batch is reported as failed.
                run.stop = true;
                return;
            }
        }
        ++m_state.tranCount;
        return;
    }
    case Statement::Commit: {
        syncTransactionLevel();
        if (m_state.tranCount == 0) {
            fail(run, serverError(3902,
                                  QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.")));
            return;
        }
        if (m_state.tranCount == 1) {
            const int count = run.errors->Count();
            control("COMMIT", s, run);
            if (run.errors->Count() > count) {
                // A refused commit either leaves the transaction open (the caller still ends it) or
                // the engine has rolled it back, and then fail() has already brought the level to
                // the engine's: counting this commit again would take it below nothing, and the
                // next BEGIN would never reach the engine.
                return;
            }
        }
        --m_state.tranCount;
        return;
    }
    case Statement::Rollback: {
        syncTransactionLevel();
        if (m_state.tranCount == 0) {
            fail(run, serverError(
                          3903, QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.")));
            return;
        }
        if (!sqlite3_get_autocommit(m_db)) control("ROLLBACK", s, run);
        // A rollback ends every level at once: from 3 the level goes to 0, not to 2.
        m_state.tranCount = 0;
        return;
    }
    case Statement::Exec: {
        // A copy, because the program may be shared through the translation cache and must keep
        // its empty places for the next call.
        QVariantList args = s.args;
        for (size_t k = 0; k < s.argParams.size(); ++k) {
            QVariant v = run.next < run.params->size() ? run.params->at(run.next) : QVariant();
            ++run.next;
            if (k < s.slotKinds.size() && s.slotKinds[k] == SlotKind::Date) asDate(v);
            // a text taken out of the statement may point into its text: the procedure gets its own
            if (v.typeId() == QMetaType::QString) {
                const QString t = v.toString();
                v = QString(t.constData(), t.size());
            }
            // argParams[k] is the place of the k-th parameter among the arguments: for 1, ?, 'x',
            // ? it holds 1 and 3. A value missing from the call becomes Null.
            args[s.argParams[k]] = v.isValid() ? v : base::Null();
        }
        const ProcedureHandler handler = findProcedure(s.procedure);
        if (!handler) {
            fail(run, serverError(2812, QStringLiteral("Could not find stored procedure '%1'.").arg(s.procedure)));
            return;
        }
        // Tells the two cases of the catch apart: more errors than this means SQL run through the
        // context recorded its own, and the first of those becomes the run's; otherwise the
        // handler raised the error itself and it is reported as 50000.
        const int count = run.errors->Count();
        Context ctx(this, run, s.argNames);
        try {
            StatementResult r = handler(ctx, args);
            if (r.hasRows) {
                run.result.hasRows = true;
                run.result.rows = std::move(r.rows);
            }
            if (r.recordsAffected >= 0) {
                if (run.result.recordsAffected < 0) run.result.recordsAffected = 0;
                run.result.recordsAffected += r.recordsAffected;
            }
        } catch (const base::VbError& e) {
            if (run.errors->Count() > count) {
                if (!run.failed) {
                    run.failed = true;
                    run.first = run.errors->Item(count);
                }
            } else {
                fail(run, serverError(50000, e.Description()));
            }
        }
        return;
    }
    case Statement::Dynamic: {
        // The text takes none of the caller's parameters, yet any in the statement must still be
        // passed over.
        run.next += s.paramCount;
        auto program = translate(s.sql, this);
        const QVariantList none;
        Run sub;
        sub.params = &none;
        sub.errors = run.errors;
        // The result is lent to the nested run and taken back, so rows and counts add to what the
        // batch already has.
        sub.result = std::move(run.result);
        runProgram(*program, sub);
        run.result = std::move(sub.result);
        // A BEGIN refused inside the text must stop the outer batch as well, or its later
        // statements would commit one by one.
        run.stop = run.stop || sub.stop;
        if (sub.failed && !run.failed) {
            run.failed = true;
            run.first = sub.first;
        }
        return;
    }
    case Statement::If: {
        // the branch not taken still owns its parameters
        const int after = run.next + s.paramCount + paramsOf(s.thenBranch) + paramsOf(s.elseBranch);
        qint64 v = 0;
        // If the condition itself fails, neither branch runs.
        if (runSql(s, run, nullptr, &v)) {
            if (v) runList(s.thenBranch, run);
            else {
                // The ELSE parameters come after those of THEN. Starting at 4 with 1, 2 and 1
                // parameters, the condition leaves 5, this step gives 7, and ELSE reads number 7.
                run.next += paramsOf(s.thenBranch);
                runList(s.elseBranch, run);
            }
        }
        // Set outright, so the position is right even when a branch stopped halfway or did not
        // run; in the example above it is 8.
        run.next = after;
        return;
    }
    case Statement::Block: runList(s.thenBranch, run); return;
    case Statement::Ignored: run.next += s.paramCount; return;
    case Statement::Error:
        // A translation error is raised only when its turn comes, after the statements before it
        // have run.
        run.next += s.paramCount;
        fail(run, serverError(s.native, s.message));
        return;
    }
}

void SqliteBackend::runList(const StatementList& list, Run& run) {
    for (const Statement& s : list) {
        // Only stop ends a list; a failed statement does not.
        if (run.stop) return;
        runOne(s, run);
    }
}

void SqliteBackend::runProgram(const Program& program, Run& run) {
    // A program holds its statements either directly or as separately translated parts. The parts
    // share one run, so parameters continue from one to the next, and a stop in one keeps the
    // later ones from running.
    if (program.parts.empty()) return runList(program.statements, run);
    for (const auto& part : program.parts) runList(part->statements, run);
}

} // namespace ado::sqlite
