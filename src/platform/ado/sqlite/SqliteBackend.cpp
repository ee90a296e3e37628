#include "platform/ado/sqlite/SqliteBackendInternal.h"
#include "platform/ado/sqlite/ErrorMap.h"
#include "platform/ado/BusyWait.h"
#include "base/Paths.h"
#include "base/Variant.h"
#include <QFileInfo>

namespace ado::sqlite {

using namespace backend_detail;

namespace {

QString stripName(QString name) {
    name = name.trimmed();
    name.remove(u'[');
    name.remove(u']');
    name.remove(u'"');
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) name = name.mid(dot + 1);
    return name;
}

// Settings for a desktop client that reads lists of 100,000 rows: the sorts and groupings of such
// a list stay in memory instead of temporary files, the page cache holds the pages of such a list
// (64 MB a connection; the engine's default is 2 MB), and a file database is read through a
// memory map of the whole file (the engine caps it at its own limit, 2 GB here), so the scans of
// balances and statements read the operating system's cached pages without copying them. The map
// takes address space, not memory: its pages are the system's file cache.
void applyClientSettings(sqlite3* db, bool memory) {
    sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    if (!memory) sqlite3_exec(db, "PRAGMA mmap_size = 2147418112", nullptr, nullptr, nullptr);
}

QString baseName(const QString& path) {
    if (path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file:"))) {
        QString n = path.startsWith(QLatin1String("file:")) ? path.mid(5) : path;
        const qsizetype q = n.indexOf(u'?');
        if (q >= 0) n = n.left(q);
        return n;
    }
    return QFileInfo(path).completeBaseName();
}

} // namespace

namespace backend_detail {

// Bumped whenever a connection of this process changes a schema: the columns each connection
// keeps, and the translations read against them, are then read again.
std::atomic<quint64> g_schemaGeneration{1};

} // namespace backend_detail

QString SqliteBackend::key() const {
    return m_path + u':' + QString::number(g_schemaGeneration.load(std::memory_order_relaxed));
}

const std::vector<ColumnDecl>* SqliteBackend::columns(const QString& table) const {
    const quint64 generation = g_schemaGeneration.load(std::memory_order_relaxed);
    if (generation != m_columnsGeneration) {
        m_columns.clear();
        m_columnsGeneration = generation;
    }
    const QString name = stripName(table);
    const QString k = name.toUpper();
    auto it = m_columns.constFind(k);
    if (it != m_columns.constEnd()) return it.value().get();
    std::shared_ptr<std::vector<ColumnDecl>> cols;
    if (m_db && !name.isEmpty()) {
        sqlite3_stmt* st = nullptr;
        const QByteArray u = name.toUtf8();
        bool autoincrement = false;
        if (sqlite3_prepare_v2(m_db,
                               "SELECT sql FROM sqlite_master WHERE name = ?1 COLLATE NOCASE "
                               "UNION ALL SELECT sql FROM sqlite_temp_master WHERE name = ?1 COLLATE NOCASE",
                               -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                autoincrement = columnText(st, 0).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        }
        sqlite3_finalize(st);
        st = nullptr;
        const QByteArray q = "PRAGMA table_info(\"" + QByteArray(u).replace("\"", "\"\"") + "\")";
        if (sqlite3_prepare_v2(m_db, q.constData(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                if (!cols) cols = std::make_shared<std::vector<ColumnDecl>>();
                ColumnDecl c;
                c.name = columnText(st, 1);
                c.decl = columnText(st, 2).trimmed().toUpper();
                const ColType t = mapDecl(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
                switch (t.conv) {
                case Conv::Text: c.kind = ColumnDecl::Text; break;
                case Conv::Int: c.kind = ColumnDecl::Integer; break;
                case Conv::Double: c.kind = ColumnDecl::Number; break;
                case Conv::Date: c.kind = ColumnDecl::Date; break;
                default: c.kind = ColumnDecl::Other; break;
                }
                c.identity = autoincrement && sqlite3_column_int(st, 5) > 0 && t.conv == Conv::Int;
                cols->push_back(c);
            }
        }
        sqlite3_finalize(st);
    }
    m_columns.insert(k, cols);
    return cols.get();
}

SqliteBackend::SqliteBackend() = default;

SqliteBackend::~SqliteBackend() { closeNow(); }

void SqliteBackend::open(const ConnectionTarget& target, int connectionTimeoutSeconds, Errors& errors) {
    close();
    m_path = target.database;
    m_databaseName = baseName(m_path);
    m_defaultDatabase = m_databaseName;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI;
    if (target.createIfMissing) flags |= SQLITE_OPEN_CREATE;
    const bool memory = m_path == QLatin1String(":memory:") || m_path.contains(QLatin1String("mode=memory"));
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &db, flags, nullptr);
    const int busySeconds = connectionTimeoutSeconds > 0 ? connectionTimeoutSeconds : 30;
    m_busySeconds = busySeconds;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        // Before anything reads the file: another process writing or checkpointing holds a lock
        // for a moment, and an open under load waits for it like any statement instead of failing.
        sqlite3_busy_handler(db, &SqliteBackend::onBusy, this);
        // a file that is not a database is refused here, not at the first statement
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    endWait();
    if (rc != SQLITE_OK) {
        if (db) sqlite3_close_v2(db);
        m_busySeconds = -1;
        const auto entries = serverError(
            4060,
            QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(m_databaseName));
        for (const Error& e : entries) errors.Add(e);
        throw base::VbError(entries[0].Number, entries[0].Description, entries[0].Source);
    }
    m_db = db;
    m_busySeconds = busySeconds;
    installExtensions(m_db, &m_state);
    sqlite3_exec(m_db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    if (!memory) sqlite3_exec(m_db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    applyClientSettings(m_db, memory);
    m_state = SessionState();
    endWait();
}

void SqliteBackend::close() {
    // Closing the handle from an event run during a wait would free what the waiting statement
    // still uses: refused like any other call.
    if (m_inStep) {
        const auto e = serverError(kLockTimeoutNative, busyInUseText());
        throw base::VbError(e[0].Number, e[0].Description, e[0].Source);
    }
    closeNow();
}

void SqliteBackend::closeNow() {
    // The handle is let go before the kept statements: with statements still alive the engine only
    // marks it closed and frees it with the last of them. The other order would touch freed memory
    // when something closed the handle underneath while statements were kept.
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    for (auto it = m_stmtCache.begin(); it != m_stmtCache.end(); ++it) sqlite3_finalize(it->stmt);
    m_stmtCache.clear();
    m_state = SessionState();
    m_busySeconds = -1;
}

void SqliteBackend::setBusyTimeout(int seconds) {
    if (!m_db) return;
    // 0 means "wait without limit" for ADO
    m_busySeconds = std::max(seconds, 0);
}

int SqliteBackend::onBusy(void* self, int count) { return static_cast<SqliteBackend*>(self)->busyStep(count); }

int SqliteBackend::busyStep(int count) {
    BusyWatcher& watcher = busyWatcher();
    if (!m_waiting) {
        m_waiting = true;
        m_waitStart = watcher.now();
        m_waitEnd = WaitEnd::None;
    }
    const qint64 waited = watcher.now() - m_waitStart;
    const qint64 limit = m_busySeconds > 0 ? qint64(m_busySeconds) * 1000 : 0;
    if (limit > 0 && waited >= limit) {
        m_waitEnd = WaitEnd::TimedOut;
        return 0;
    }
    // Short steps at first, so a lock held for a moment (a checkpoint, another workstation's save)
    // costs little; then steps short enough for the window to stay alive.
    static constexpr int kSteps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int n = int(sizeof kSteps / sizeof kSteps[0]);
    qint64 step = kSteps[std::min(count, n - 1)];
    if (limit > 0) step = std::clamp<qint64>(limit - waited, 1, step);
    // Whatever the events of the step do with this connection's errors, the waiting call's stay.
    const QList<Error> kept = m_callErrors ? m_callErrors->all() : QList<Error>();
    m_inStep = true;
    bool goOn = false;
    try {
        goOn = watcher.waiting(waited, limit);
        if (goOn) watcher.pause(int(step));
    } catch (...) {
        // nothing may leave through the engine: a watcher that fails gives the wait up
        goOn = false;
    }
    m_inStep = false;
    if (m_callErrors) {
        m_callErrors->Clear();
        for (const Error& e : kept) m_callErrors->Add(e);
    }
    if (!goOn) {
        m_waitEnd = WaitEnd::GivenUp;
        return 0;
    }
    return 1;
}

void SqliteBackend::endWait() {
    if (!m_waiting) return;
    m_waiting = false;
    busyWatcher().ended(m_waitEnd == WaitEnd::None);
}

void SqliteBackend::refuseWhileWaiting(Errors& errors) const {
    if (!m_inStep) return;
    const auto e = serverError(kLockTimeoutNative, busyInUseText());
    for (const Error& x : e) errors.Add(x);
    throw base::VbError(e[0].Number, e[0].Description, e[0].Source);
}

// A call that may wait for a lock: the errors it fills are kept across the steps of the wait, and
// the wait ends with the call, however it leaves.
struct SqliteBackend::Engaged {
    Engaged(SqliteBackend& b, Errors& errors) : backend(b), outer(b.m_callErrors) {
        b.refuseWhileWaiting(errors);
        b.endWait(); // a wait of a call made on the handle itself (the open's settings) is over
        b.m_callErrors = &errors;
        b.m_waitEnd = WaitEnd::None;
    }
    ~Engaged() {
        backend.m_callErrors = outer;
        backend.endWait();
    }
    Engaged(const Engaged&) = delete;
    Engaged& operator=(const Engaged&) = delete;
    SqliteBackend& backend;
    Errors* outer;
};

void SqliteBackend::requireHandle(Errors& errors) const {
    if (m_db) return;
    // the handle is gone although the program did not close the connection: the link is lost
    const auto e = serverError(native::LinkLost, QStringLiteral("General network error. Check your network documentation."));
    for (const Error& x : e) errors.Add(x);
    throw base::VbError(e[0].Number, e[0].Description, e[0].Source);
}

namespace {
// A long batch's shape and values take megabytes, and memory taken fresh from the system costs
// more than the work done on it: the thread keeps that room from one statement to the next. A
// statement run while another holds it takes room of its own.
struct ShapeRoom {
    ShapeRoom() : shape(tl_inUse ? own.shape : kept.shape), values(tl_inUse ? own.values : kept.values), shared(!tl_inUse) {
        tl_inUse = true;
    }
    ~ShapeRoom() {
        if (!shared) return;
        values.clear(); // the values go, the room stays (unless far larger than usual)
        shape.resize(0);
        if (values.capacity() > (qsizetype(1) << 20)) QVariantList().swap(values);
        if (shape.capacity() > (qsizetype(1) << 24)) QString().swap(shape);
        tl_inUse = false;
    }
    ShapeRoom(const ShapeRoom&) = delete;
    ShapeRoom& operator=(const ShapeRoom&) = delete;
    struct Room {
        QString shape;
        QVariantList values;
    };
    static thread_local Room kept;
    static thread_local bool tl_inUse;
    Room own;
    QString& shape;
    QVariantList& values;
    bool shared;
};
thread_local ShapeRoom::Room ShapeRoom::kept;
thread_local bool ShapeRoom::tl_inUse = false;
} // namespace

namespace {
// Whether a translated text is one statement the engine runs as it stands, and a query.
bool oneQuery(const Program& program) {
    const StatementList* list = &program.statements;
    if (!program.parts.empty()) {
        if (program.parts.size() != 1) return false;
        list = &program.parts.front()->statements;
    }
    if (list->size() != 1) return false;
    const Statement& s = list->front();
    return s.kind == Statement::Sql && (s.verb == QLatin1String("SELECT") || s.verb == QLatin1String("WITH"));
}
} // namespace

StatementResult SqliteBackend::execute(const QString& sql, const QVariantList& params, int timeoutSeconds, Errors& errors) {
    requireHandle(errors);
    Engaged engaged(*this, errors);
    setBusyTimeout(timeoutSeconds);
    // a statement written with literals runs as its shape with the literals bound: one
    // translation and one prepared statement whatever the values
    ShapeRoom room;
    QString& shape = room.shape;
    QVariantList& values = room.values;
    int callerParams = 0;
    // (the values' texts point into `sql`: they are bound and dropped before this returns)
    const bool shaped = m_parameterize && parameterize(sql, params, shape, values, callerParams, true);
    auto program = translate(shaped ? shape : sql, this);
    if ((shaped ? callerParams : program->paramCount) != params.size() && !params.isEmpty()) {
        Error e;
        e.Number = static_cast<long>(static_cast<int>(0x80040E10));
        e.Description = QStringLiteral("No value given for one or more required parameters.");
        e.SQLState = QStringLiteral("07002");
        e.Source = QString::fromLatin1(kProviderSource);
        errors.Add(e);
        throw base::VbError(e.Number, e.Description, e.Source);
    }
    if (m_guard && !oneQuery(*program)) {
        // Text from outside the program that makes the statement more than one query.
        const QList<Error> e =
            serverError(229, QStringLiteral("La consulta no es una sola consulta: el usuario no tiene permiso para eso."));
        for (const Error& x : e) errors.Add(x);
        throw base::VbError(e.first().Number, e.first().Description, e.first().Source);
    }
    Run run;
    run.params = shaped ? &values : &params;
    run.errors = &errors;
    runProgram(*program, run);
    if (run.failed) throw base::VbError(run.first.Number, run.first.Description, run.first.Source);
    return std::move(run.result);
}

StatementResult SqliteBackend::executeBatch(const QStringList& statements, int timeoutSeconds, Errors& errors) {
    requireHandle(errors);
    Engaged engaged(*this, errors);
    setBusyTimeout(timeoutSeconds);
    ShapeRoom room;
    QString& shape = room.shape;
    QVariantList& values = room.values;
    const QVariantList none;
    Run run;
    run.errors = &errors;
    // The statements of a batch mostly share a few shapes: each shape is translated once for the
    // batch and its program reused for the statements that have it (the prepared statement with
    // it, kept by the statement cache). A statement that changes the schema ends what was learnt.
    struct Shape {
        std::shared_ptr<const Program> program;
        std::shared_ptr<const KnownShape> known;
    };
    QHash<QString, Shape> shapes;
    // The shape of the statement before, which the next one most likely has too: a statement read
    // against it skips reading its words and looking its shape up.
    Shape last;
    quint64 generation = g_schemaGeneration.load(std::memory_order_relaxed);
    for (qsizetype i = 0; i < statements.size() && !run.stop; ++i) {
        const QString& sql = statements[i];
        if (const quint64 now = g_schemaGeneration.load(std::memory_order_relaxed); now != generation) {
            shapes.clear();
            last = Shape();
            generation = now;
        }
        int callerParams = 0;
        std::shared_ptr<const Program> program;
        bool shaped = false;
        if (m_parameterize && last.known && parameterizeLike(sql, *last.known, values, true)) {
            shaped = true;
            program = last.program;
        } else {
            shaped = m_parameterize && parameterize(sql, none, shape, values, callerParams, true);
            last = Shape();
            if (shaped) {
                auto known = shapes.constFind(shape);
                if (known == shapes.constEnd()) {
                    const QString key(shape.constData(), shape.size());
                    known = shapes.insert(key, Shape{translate(key, this),
                                                     std::make_shared<const KnownShape>(key, values.size() - callerParams)});
                }
                program = known->program;
                // (a "?" of the text, bound to nothing here, is no placeholder of a known shape)
                if (callerParams == 0) last = *known;
            } else {
                program = translate(sql, this);
            }
        }
        if (program->endsOpen && i + 1 < statements.size()) {
            // the next statement may belong to this one (an IF waiting for its branch, an open
            // parenthesis): the rest runs as the one text it would have been
            const QString rest = joinBatch(statements, i);
            values.clear();
            const bool restShaped = m_parameterize && parameterize(rest, none, shape, values, callerParams, true);
            program = translate(restShaped ? shape : rest, this);
            run.params = restShaped ? &values : &none;
            run.next = 0;
            runProgram(*program, run);
            break;
        }
        run.params = shaped ? &values : &none;
        run.next = 0;
        runProgram(*program, run);
    }
    if (run.failed) throw base::VbError(run.first.Number, run.first.Description, run.first.Source);
    return std::move(run.result);
}

void SqliteBackend::raiseFirst(const Errors& errors, int before) {
    if (errors.Count() > before) {
        const Error& e = errors.Item(before);
        throw base::VbError(e.Number, e.Description, e.Source);
    }
}

// The transaction calls run as the batch runner runs the same words sent as text, so the
// nesting level and its errors are kept in one place.
void SqliteBackend::runTransactionWord(int kind, const char* verb, Errors& errors) {
    requireHandle(errors);
    Engaged engaged(*this, errors);
    Statement s;
    s.kind = static_cast<Statement::Kind>(kind);
    s.verb = QString::fromLatin1(verb);
    Run run;
    const QVariantList none;
    run.params = &none;
    run.errors = &errors;
    const int before = errors.Count();
    runOne(s, run);
    raiseFirst(errors, before);
}

void SqliteBackend::beginTrans(Errors& errors) { runTransactionWord(Statement::Begin, "BEGIN", errors); }
void SqliteBackend::commitTrans(Errors& errors) { runTransactionWord(Statement::Commit, "COMMIT", errors); }
void SqliteBackend::rollbackTrans(Errors& errors) { runTransactionWord(Statement::Rollback, "ROLLBACK", errors); }

ResultSet SqliteBackend::schema(int schemaKind, const QVariantList& restrictions, Errors& errors) {
    requireHandle(errors);
    Engaged engaged(*this, errors);
    ResultSet rs;
    auto column = [&](const char* name, int type, long size) {
        ColumnInfo c;
        c.name = QString::fromLatin1(name);
        c.type = type;
        c.definedSize = size;
        rs.columns.push_back(c);
    };
    const QString wantTable = restrictions.value(2).toString();
    const QString wantFourth = restrictions.value(3).toString();
    // tables and views
    struct Obj {
        QString name, type;
    };
    std::vector<Obj> objects;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db,
                           "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name COLLATE NOCASE",
                           -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            Obj o{columnText(st, 0),
                  columnText(st, 1) == QLatin1String("view") ? QStringLiteral("VIEW") : QStringLiteral("TABLE")};
            if (!wantTable.isEmpty() && o.name.compare(stripName(wantTable), Qt::CaseInsensitive) != 0) continue;
            objects.push_back(o);
        }
        sqlite3_finalize(st);
    }
    const QVariant null = base::Null();
    if (schemaKind == adSchemaTables) {
        column("TABLE_CATALOG", adVarWChar, 128);
        column("TABLE_SCHEMA", adVarWChar, 128);
        column("TABLE_NAME", adVarWChar, 128);
        column("TABLE_TYPE", adVarWChar, 32);
        for (const Obj& o : objects) {
            if (!wantFourth.isEmpty() && o.type.compare(wantFourth, Qt::CaseInsensitive) != 0) continue;
            rs.cells.push_back(m_databaseName);
            rs.cells.push_back(QStringLiteral("dbo"));
            rs.cells.push_back(o.name);
            rs.cells.push_back(o.type);
        }
        return rs;
    }
    if (schemaKind == adSchemaColumns) {
        column("TABLE_CATALOG", adVarWChar, 128);
        column("TABLE_SCHEMA", adVarWChar, 128);
        column("TABLE_NAME", adVarWChar, 128);
        column("COLUMN_NAME", adVarWChar, 128);
        column("ORDINAL_POSITION", adInteger, 4);
        column("COLUMN_HASDEFAULT", adBoolean, 2);
        column("COLUMN_DEFAULT", adVarWChar, 255);
        column("IS_NULLABLE", adBoolean, 2);
        column("DATA_TYPE", adSmallInt, 2);
        column("CHARACTER_MAXIMUM_LENGTH", adInteger, 4);
        column("NUMERIC_PRECISION", adSmallInt, 2);
        column("NUMERIC_SCALE", adSmallInt, 2);
        for (const Obj& o : objects) {
            sqlite3_stmt* st = nullptr;
            const QByteArray q = "PRAGMA table_info(\"" + o.name.toUtf8().replace("\"", "\"\"") + "\")";
            sqlite3_prepare_v2(m_db, q.constData(), -1, &st, nullptr);
            while (st && sqlite3_step(st) == SQLITE_ROW) {
                const QString name = columnText(st, 1);
                if (!wantFourth.isEmpty() && name.compare(wantFourth, Qt::CaseInsensitive) != 0) continue;
                const ColType t = mapDecl(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
                const bool hasDefault = sqlite3_column_type(st, 4) != SQLITE_NULL;
                rs.cells.push_back(m_databaseName);
                rs.cells.push_back(QStringLiteral("dbo"));
                rs.cells.push_back(o.name);
                rs.cells.push_back(name);
                rs.cells.push_back(qint64(sqlite3_column_int64(st, 0) + 1));
                rs.cells.push_back(hasDefault);
                rs.cells.push_back(hasDefault ? QVariant(columnText(st, 4)) : null);
                rs.cells.push_back(sqlite3_column_int(st, 3) == 0 && sqlite3_column_int(st, 5) == 0);
                rs.cells.push_back(qint64(t.ado));
                const bool isText = t.conv == Conv::Text;
                rs.cells.push_back(isText ? QVariant(qint64(t.size)) : null);
                rs.cells.push_back(isText ? null : QVariant(qint64(t.precision)));
                rs.cells.push_back(isText ? null : QVariant(qint64(t.scale)));
            }
            sqlite3_finalize(st);
        }
        return rs;
    }
    const auto e = serverError(0, QStringLiteral("El esquema pedido no está disponible en este motor."));
    errors.Add(e[0]);
    throw base::VbError(e[0].Number, e[0].Description, e[0].Source);
}

QString SqliteBackend::rowKeyExpression(const QString& table, Errors& errors) {
    if (!m_db) return QString();
    Engaged engaged(*this, errors);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(m_db, "SELECT type, sql FROM sqlite_master WHERE name = ?1 COLLATE NOCASE", -1, &st, nullptr);
    const QByteArray name = stripName(table).toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    QString key;
    bool withoutRowid = false;
    if (st && sqlite3_step(st) == SQLITE_ROW) {
        const QString type = columnText(st, 0);
        const QString sql = columnText(st, 1);
        if (type == QLatin1String("table")) {
            withoutRowid = sql.contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
            if (!withoutRowid) key = QStringLiteral("rowid");
        }
    }
    sqlite3_finalize(st);
    if (withoutRowid) {
        // a table without row ids is named by its primary key when that is one column
        QStringList keyColumns;
        const QByteArray q = "PRAGMA table_info(\"" + QByteArray(name).replace("\"", "\"\"") + "\")";
        st = nullptr;
        sqlite3_prepare_v2(m_db, q.constData(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            if (sqlite3_column_int(st, 5) > 0) keyColumns << columnText(st, 1);
        sqlite3_finalize(st);
        if (keyColumns.size() == 1) key = u'[' + QString(keyColumns.front()).replace(u']', QLatin1String("]]")) + u']';
    }
    return key;
}

void SqliteBackend::setDefaultDatabase(const QString& db, Errors& errors) {
    refuseWhileWaiting(errors);
    const QString name = db.trimmed();
    if (name.isEmpty() || name.compare(m_databaseName, Qt::CaseInsensitive) == 0 || !m_db) {
        m_defaultDatabase = name.isEmpty() ? m_databaseName : name;
        return;
    }
    // Another database of the same folder: attach it under its name so "db.dbo.T" reaches it.
    const QString dir = QFileInfo(m_path).absolutePath();
    QString file = base::findFileNoCase(dir, name + QStringLiteral(".db"));
    if (QFileInfo::exists(file)) {
        sqlite3_stmt* st = nullptr;
        const QByteArray q = "ATTACH DATABASE ?1 AS \"" + name.toUtf8().replace("\"", "\"\"") + "\"";
        if (sqlite3_prepare_v2(m_db, q.constData(), -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray f = file.toUtf8();
            sqlite3_bind_text(st, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
            sqlite3_step(st); // already attached: nothing to do
        }
        sqlite3_finalize(st);
    }
    m_defaultDatabase = name;
}

QVariant SqliteBackend::lastIdentity() {
    if (!m_db) return base::Null();
    const qint64 id = sqlite3_last_insert_rowid(m_db);
    return id == 0 ? base::Null() : QVariant(id);
}

sqlite3* nativeHandle(ado::Connection& connection) {
    auto* b = dynamic_cast<SqliteBackend*>(connection.backend());
    return b ? b->handle() : nullptr;
}

} // namespace ado::sqlite
