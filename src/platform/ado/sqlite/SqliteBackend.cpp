#include "platform/ado/sqlite/SqliteBackend.h"
#include "platform/ado/DateText.h"
#include "platform/ado/Procedures.h"
#include "platform/ado/sqlite/ErrorMap.h"
#include "base/Paths.h"
#include "base/Variant.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <climits>

namespace ado::sqlite {

namespace dt = ado::datetext;

namespace {

enum class Conv : unsigned char { Auto, Int, Double, Bool, Date, Text, Blob };

struct ColType {
    int ado = adVarWChar;
    long size = 0;
    int precision = 0;
    int scale = 0;
    Conv conv = Conv::Auto;
};

// The ADO type of a declared column type ("VARCHAR(50)", "money", "DECIMAL(18, 2)"...).
ColType mapDecl(const char* decl) {
    ColType c;
    if (!decl || !*decl) return c;
    QByteArray d = QByteArray(decl).trimmed().toUpper();
    int a = -1, b = -1;
    bool max = false;
    const qsizetype paren = d.indexOf('(');
    if (paren >= 0) {
        const QByteArray args = d.mid(paren + 1, d.indexOf(')') - paren - 1);
        const QList<QByteArray> parts = args.split(',');
        if (parts.value(0).trimmed() == "MAX") max = true;
        else a = parts.value(0).trimmed().toInt();
        if (parts.size() > 1) b = parts.value(1).trimmed().toInt();
        d = d.left(paren).trimmed();
    }
    if (d.endsWith(" MAX")) {
        max = true;
        d.chop(4);
    }
    const qsizetype space = d.indexOf(' ');
    const QByteArray name = space >= 0 ? d.left(space) : d;
    auto text = [&](int type, int longType) {
        c.conv = Conv::Text;
        if (max) {
            c.ado = longType;
            c.size = 2147483647;
        } else {
            c.ado = type;
            c.size = a > 0 ? a : 255;
        }
    };
    if (name == "VARCHAR" || (name == "CHARACTER" && d.contains("VARYING"))) text(adVarChar, adLongVarChar);
    else if (name == "NVARCHAR" || name == "SYSNAME") text(adVarWChar, adLongVarWChar);
    else if (name == "CHAR" || name == "CHARACTER") text(adChar, adLongVarChar);
    else if (name == "NCHAR") text(adWChar, adLongVarWChar);
    else if (name == "TEXT" || name == "CLOB") {
        c.conv = Conv::Text;
        c.ado = adLongVarChar;
        c.size = 2147483647;
    } else if (name == "NTEXT") {
        c.conv = Conv::Text;
        c.ado = adLongVarWChar;
        c.size = 1073741823;
    } else if (name == "INT" || name == "INTEGER" || name == "MEDIUMINT") {
        c = {adInteger, 4, 10, 0, Conv::Int};
    } else if (name == "SMALLINT") {
        c = {adSmallInt, 2, 5, 0, Conv::Int};
    } else if (name == "TINYINT") {
        c = {adUnsignedTinyInt, 1, 3, 0, Conv::Int};
    } else if (name == "BIGINT") {
        c = {adBigInt, 8, 19, 0, Conv::Int};
    } else if (name == "BIT" || name == "BOOLEAN" || name == "BOOL") {
        c = {adBoolean, 2, 1, 0, Conv::Bool};
    } else if (name == "MONEY" || name == "SMALLMONEY") {
        c = {adCurrency, 8, 19, 4, Conv::Double};
    } else if (name == "DECIMAL" || name == "NUMERIC" || name == "DEC") {
        c = {adNumeric, 19, a > 0 ? a : 18, b > 0 ? b : 0, Conv::Double};
    } else if (name == "FLOAT" || name == "DOUBLE") {
        c = {adDouble, 8, 15, 0, Conv::Double};
    } else if (name == "REAL") {
        c = {adSingle, 4, 7, 0, Conv::Double};
    } else if (name == "DATETIME" || name == "SMALLDATETIME" || name == "DATETIME2") {
        c = {adDBTimeStamp, 16, 23, 3, Conv::Date};
    } else if (name == "DATE") {
        c = {adDBDate, 16, 10, 0, Conv::Date};
    } else if (name == "TIME") {
        c = {adDBTime, 16, 8, 0, Conv::Text};
    } else if (name == "UNIQUEIDENTIFIER") {
        c = {adGUID, 16, 0, 0, Conv::Text};
    } else if (name == "BINARY" || name == "TIMESTAMP" || name == "ROWVERSION") {
        c = {adBinary, a > 0 ? a : 8, 0, 0, Conv::Blob};
    } else if (name == "VARBINARY") {
        c = {max ? adLongVarBinary : adVarBinary, max ? 2147483647 : (a > 0 ? a : 1), 0, 0, Conv::Blob};
    } else if (name == "IMAGE" || name == "BLOB") {
        c = {adLongVarBinary, 2147483647, 0, 0, Conv::Blob};
    } else if (name.contains("INT")) {
        c = {adInteger, 4, 10, 0, Conv::Int};
    } else if (name.contains("CHAR") || name.contains("TEXT")) {
        text(adVarWChar, adLongVarWChar);
    }
    return c;
}

inline QString columnText(sqlite3_stmt* st, int c) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
}

// Reads one cell into the packed rows. Dates stay wall-clock values until they are read; texts
// are copied as the engine hands them (UTF-8).
void readCell(RowStore& out, sqlite3_stmt* st, int c, Conv conv) {
    const int t = sqlite3_column_type(st, c);
    if (t == SQLITE_NULL) return out.pushNull();
    auto pushText = [&] {
        const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        out.pushText(s, size_t(sqlite3_column_bytes(st, c)));
    };
    switch (conv) {
    case Conv::Int:
        if (t == SQLITE_INTEGER) return out.pushInt(sqlite3_column_int64(st, c));
        if (t == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(st, c);
            if (d == std::trunc(d) && std::fabs(d) < 9e18) return out.pushInt(qint64(d));
            return out.pushDouble(d);
        }
        if (t == SQLITE_TEXT) {
            const QString s = columnText(st, c);
            bool ok = false;
            const qint64 v = s.trimmed().toLongLong(&ok);
            return ok ? out.pushInt(v) : pushText();
        }
        break;
    case Conv::Double:
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return out.pushDouble(sqlite3_column_double(st, c));
        if (t == SQLITE_TEXT) {
            const QString s = columnText(st, c);
            bool ok = false;
            const double v = s.trimmed().toDouble(&ok);
            return ok ? out.pushDouble(v) : pushText();
        }
        break;
    case Conv::Bool:
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return out.pushBool(sqlite3_column_double(st, c) != 0);
        if (t == SQLITE_TEXT) {
            const QString s = columnText(st, c).trimmed();
            return out.pushBool(s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        }
        break;
    case Conv::Date:
        if (t == SQLITE_TEXT) {
            dt::Parts p;
            const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            const int n = sqlite3_column_bytes(st, c);
            if (dt::parseIso(s, n, p)) return out.pushDate(p);
            const QString text = QString::fromUtf8(s, n);
            if (dt::parseDayFirst(text.trimmed(), p) == dt::DayFirst::Valid) return out.pushDate(p);
            return pushText();
        }
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return out.pushDate(dt::fromDays1900(sqlite3_column_double(st, c)));
        break;
    case Conv::Text:
        if (t == SQLITE_TEXT) return pushText();
        if (t == SQLITE_INTEGER) {
            const QByteArray u = QByteArray::number(sqlite3_column_int64(st, c));
            return out.pushText(u.constData(), size_t(u.size()));
        }
        if (t == SQLITE_FLOAT) {
            const QByteArray u = QString::number(sqlite3_column_double(st, c), 'g', 15).toLatin1();
            return out.pushText(u.constData(), size_t(u.size()));
        }
        break;
    case Conv::Blob:
        return out.pushBlob(sqlite3_column_blob(st, c), size_t(sqlite3_column_bytes(st, c)));
    case Conv::Auto: break;
    }
    switch (t) {
    case SQLITE_INTEGER: return out.pushInt(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT: return out.pushDouble(sqlite3_column_double(st, c));
    case SQLITE_TEXT: return pushText();
    default: return out.pushBlob(sqlite3_column_blob(st, c), size_t(sqlite3_column_bytes(st, c)));
    }
}

// Expression columns: the type comes from the values; a column whose every value is a full ISO
// date-time text (GETDATE(), MAX(FECHA), ISNULL(FECHA, ...)) is a date.
void settleAutoColumn(ResultSet& rs, size_t c, ColumnHint hint) {
    const size_t n = rs.columns.size();
    RowStore& cells = rs.packed;
    const size_t rows = n ? cells.size() / n : 0;
    ColumnInfo& col = rs.columns[c];
    int storage = 0; // 1 int, 2 double, 3 text, 4 blob
    bool allDates = true, anyValue = false;
    for (size_t r = 0; r < rows; ++r) {
        const size_t i = r * n + c;
        const RowStore::Kind k = cells.kind(i);
        if (k == RowStore::Null) continue;
        anyValue = true;
        int s = 3;
        switch (k) {
        case RowStore::Int: s = 1; break;
        case RowStore::Double: s = 2; break;
        case RowStore::Blob: s = 4; break;
        case RowStore::Other: s = cells.value(i).typeId() == QMetaType::QByteArray ? 4 : 3; break;
        default: break;
        }
        if (storage == 0 || (storage == 1 && s == 2)) storage = s;
        if (s != 3) allDates = false;
        else if (allDates && hint != ColumnHint::Text) {
            dt::Parts p;
            const std::string_view str = k == RowStore::Text ? cells.text(i) : std::string_view();
            if (!((str.size() == 19 || str.size() == 23) && dt::parseIso(str.data(), int(str.size()), p))) allDates = false;
        }
    }
    if (hint == ColumnHint::Date || (anyValue && storage == 3 && allDates && hint != ColumnHint::Text)) {
        col.type = adDBTimeStamp;
        col.definedSize = 16;
        for (size_t r = 0; r < rows; ++r) {
            const size_t i = r * n + c;
            if (cells.kind(i) != RowStore::Text) continue;
            const std::string_view str = cells.text(i);
            dt::Parts p;
            if (dt::parseIso(str.data(), int(str.size()), p)) cells.setDate(i, p);
        }
        return;
    }
    switch (storage) {
    case 1: col.type = adInteger; col.definedSize = 4; break;
    case 2: col.type = adDouble; col.definedSize = 8; break;
    case 4: col.type = adLongVarBinary; col.definedSize = 2147483647; break;
    default: col.type = adVarWChar; col.definedSize = 255; break;
    }
}

bool bindValue(sqlite3_stmt* st, int index, const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return sqlite3_bind_null(st, index) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Bool: return sqlite3_bind_int(st, index, v.toBool() ? 1 : 0) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return sqlite3_bind_int64(st, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(st, index, v.toDouble()) == SQLITE_OK;
    case QMetaType::QDateTime: {
        const QByteArray u = dt::isoUtf8(dt::fromDateTime(v.toDateTime()));
        return sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        const QByteArray u = dt::isoUtf8(dt::Parts{d.year(), d.month(), d.day(), 0, 0, 0, 0, true});
        return sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QTime: {
        const QByteArray u = v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8();
        return sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default: {
        const QByteArray u = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

// A value bound where the server would convert it to a date-time: a text wholly in the day-first
// form (or "yyyymmdd hh:mm", or ISO with a 'T') becomes ISO text; other values go as they are.
// False for a day-first text naming an impossible date.
bool asDate(QVariant& v) {
    if (v.typeId() != QMetaType::QString) return true;
    const QString t = v.toString().trimmed();
    if (t.size() < 6 || t.size() > 30 || !t.at(0).isDigit()) return true;
    dt::Parts p;
    dt::DayFirst r = dt::DayFirst::NotADate;
    if (t.contains(u'/')) r = dt::parseDayFirst(t, p);
    else if (t.size() > 8 && t.at(8) == u' ') r = dt::parseCompact(t, p, true);
    else if (t.size() > 10 && t.at(10) == u'T' && dt::parseIso(t, p)) r = dt::DayFirst::Valid;
    if (r == dt::DayFirst::Valid) v = dt::isoText(p);
    return r != dt::DayFirst::OutOfRange;
}

int paramsOf(const StatementList& list) {
    int n = 0;
    for (const Statement& s : list) n += s.paramCount + paramsOf(s.thenBranch) + paramsOf(s.elseBranch);
    return n;
}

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

// ---------------------------------------------------------------------------------------------

struct SqliteBackend::Run {
    const QVariantList* params = nullptr;
    int next = 0;
    Errors* errors = nullptr;
    StatementResult result;
    bool failed = false;
    bool stop = false; // the rest of the batch must not run (its transaction could not start)
    Error first;
    bool translatedAgain = false;
};

namespace {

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
    nested.params = &params;
    nested.errors = m_run.errors;
    m_backend->runList(program->statements, nested);
    if (nested.failed) throw base::VbError(nested.first.Number, nested.first.Description, nested.first.Source);
    return std::move(nested.result);
}

namespace {
// Bumped whenever a connection of this process changes a schema: the columns each connection
// keeps, and the translations read against them, are then read again.
std::atomic<quint64> g_schemaGeneration{1};

bool changesSchema(const QString& verb) {
    return verb == QLatin1String("CREATE") || verb == QLatin1String("ALTER") || verb == QLatin1String("DROP");
}
} // namespace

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
        if (sqlite3_prepare_v2(m_db, "SELECT sql FROM sqlite_master WHERE name = ?1 COLLATE NOCASE "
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

SqliteBackend::~SqliteBackend() { close(); }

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
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        // Before anything reads the file: another process writing or checkpointing holds a lock
        // for a moment, and an open under load waits for it like any statement instead of failing.
        sqlite3_busy_timeout(db, busySeconds * 1000);
        // a file that is not a database is refused here, not at the first statement
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        if (db) sqlite3_close_v2(db);
        const auto entries =
            serverError(4060, QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                                  .arg(m_databaseName));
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
}

void SqliteBackend::close() {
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
    if (seconds == m_busySeconds || !m_db) return;
    m_busySeconds = seconds;
    // 0 means "wait without limit" for ADO; a day is as good as that here
    sqlite3_busy_timeout(m_db, seconds <= 0 ? 86400000 : seconds * 1000);
}

sqlite3_stmt* SqliteBackend::prepare(const QString& sql, bool& cached, Run& run, const Statement& s) {
    cached = false;
    auto it = m_stmtCache.find(sql);
    if (it != m_stmtCache.end() && !it->inUse) {
        it->inUse = true;
        it->lastUse = ++m_useTick;
        cached = true;
        return it->stmt;
    }
    const QByteArray u = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    QElapsedTimer timer;
    timer.start();
    int rc;
    for (;;) {
        rc = sqlite3_prepare_v3(m_db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if ((rc & 0xFF) == SQLITE_LOCKED && timer.elapsed() < qint64(std::max(1, m_busySeconds)) * 1000) {
            QThread::msleep(5);
            continue;
        }
        break;
    }
    if (rc != SQLITE_OK || !st) {
        if (st) sqlite3_finalize(st);
        if (rc == SQLITE_OK) return nullptr; // an empty statement
        fail(run, mapSqliteError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)), s.verb,
                                 s.table, m_databaseName));
        return nullptr;
    }
    if (it == m_stmtCache.end()) {
        if (m_stmtCache.size() >= 256) {
            auto oldest = m_stmtCache.end();
            for (auto c = m_stmtCache.begin(); c != m_stmtCache.end(); ++c)
                if (!c->inUse && (oldest == m_stmtCache.end() || c->lastUse < oldest->lastUse)) oldest = c;
            if (oldest != m_stmtCache.end()) {
                sqlite3_finalize(oldest->stmt);
                m_stmtCache.erase(oldest);
            }
        }
        m_stmtCache.insert(sql, Cached{st, true, ++m_useTick});
        cached = true;
    }
    return st;
}

void SqliteBackend::release(sqlite3_stmt* st, bool cached) {
    sqlite3_reset(st);
    if (!cached) {
        sqlite3_finalize(st);
        return;
    }
    sqlite3_clear_bindings(st);
    for (auto& c : m_stmtCache)
        if (c.stmt == st) {
            c.inUse = false;
            break;
        }
}

void SqliteBackend::fail(Run& run, const QList<Error>& entries) {
    for (const Error& e : entries) run.errors->Add(e);
    if (!run.failed && !entries.isEmpty()) {
        run.failed = true;
        run.first = entries[0];
    }
    // SQLite ends the transaction by itself after some failures (a full disk, an I/O error)
    if (m_db && m_state.tranCount > 0 && sqlite3_get_autocommit(m_db)) m_state.tranCount = 0;
}

bool SqliteBackend::runSql(const Statement& s, Run& run, ResultSet* rows, qint64* scalar) {
    bool cached = false;
    sqlite3_stmt* st = prepare(s.sql, cached, run, s);
    if (!st) {
        run.next += s.paramCount;
        return false;
    }
    for (int p = 0; p < s.paramCount; ++p) {
        QVariant v = run.next < run.params->size() ? run.params->at(run.next) : QVariant();
        ++run.next;
        if (size_t(p) < s.slotKinds.size() && s.slotKinds[size_t(p)] == SlotKind::Date && !asDate(v)) {
            run.next += s.paramCount - p - 1;
            release(st, cached);
            fail(run, serverError(242, QStringLiteral("The conversion of a varchar data type to a datetime data type "
                                                      "resulted in an out-of-range value.")));
            return false;
        }
        bindValue(st, p + 1, v);
    }
    const int ncol = sqlite3_column_count(st);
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
            if (rows) rows->packed.clear();
            QThread::msleep(5);
            continue;
        }
        break;
    }
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(m_db);
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        release(st, cached);
        if (rows) rows->packed.clear();
        fail(run, mapSqliteError(code, msg, s.verb, s.table, m_databaseName));
        return false;
    }
    if (ncol > 0) {
        if (!scalar) m_state.rowCount = count; // an IF condition leaves @@ROWCOUNT to the statement before it
        if (rows) {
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
        if (v == "INSERT" || v == "UPDATE" || v == "DELETE" || v == "TRUNCATE") {
            if (run.result.recordsAffected < 0) run.result.recordsAffected = 0;
            run.result.recordsAffected += long(changes);
        }
    }
    release(st, cached);
    return true;
}

void SqliteBackend::control(const char* sql, const Statement& s, Run& run) {
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        fail(run, mapSqliteError(sqlite3_extended_errcode(m_db), msg, s.verb, QString(), m_databaseName));
    }
}

void SqliteBackend::runOne(const Statement& s, Run& run) {
    switch (s.kind) {
    case Statement::Sql: {
        if (!s.source.isEmpty() && !run.translatedAgain) {
            // a table created earlier in the batch is known now
            auto again = translate(s.source, this);
            run.translatedAgain = true;
            runList(again->statements, run);
            run.translatedAgain = false;
            return;
        }
        ResultSet rows;
        if (runSql(s, run, &rows, nullptr) && !rows.columns.empty()) {
            run.result.hasRows = true;
            run.result.rows = std::move(rows);
        }
        return;
    }
    case Statement::Begin: {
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
        if (m_state.tranCount == 0) {
            fail(run, serverError(3902, QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.")));
            return;
        }
        if (m_state.tranCount == 1) {
            const int count = run.errors->Count();
            control("COMMIT", s, run);
            if (run.errors->Count() > count && !sqlite3_get_autocommit(m_db)) return; // still open
        }
        --m_state.tranCount;
        return;
    }
    case Statement::Rollback: {
        if (m_state.tranCount == 0) {
            fail(run, serverError(3903, QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.")));
            return;
        }
        if (!sqlite3_get_autocommit(m_db)) control("ROLLBACK", s, run);
        m_state.tranCount = 0;
        return;
    }
    case Statement::Exec: {
        QVariantList args = s.args;
        for (size_t k = 0; k < s.argParams.size(); ++k) {
            QVariant v = run.next < run.params->size() ? run.params->at(run.next) : QVariant();
            ++run.next;
            if (k < s.slotKinds.size() && s.slotKinds[k] == SlotKind::Date) asDate(v);
            args[s.argParams[k]] = v.isValid() ? v : base::Null();
        }
        const ProcedureHandler handler = findProcedure(s.procedure);
        if (!handler) {
            fail(run, serverError(2812, QStringLiteral("Could not find stored procedure '%1'.").arg(s.procedure)));
            return;
        }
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
        run.next += s.paramCount;
        auto program = translate(s.sql, this);
        const QVariantList none;
        Run sub;
        sub.params = &none;
        sub.errors = run.errors;
        sub.result = std::move(run.result);
        runList(program->statements, sub);
        run.result = std::move(sub.result);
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
        if (runSql(s, run, nullptr, &v)) {
            if (v) runList(s.thenBranch, run);
            else {
                run.next += paramsOf(s.thenBranch);
                runList(s.elseBranch, run);
            }
        }
        run.next = after;
        return;
    }
    case Statement::Block: runList(s.thenBranch, run); return;
    case Statement::Ignored: run.next += s.paramCount; return;
    case Statement::Error:
        run.next += s.paramCount;
        fail(run, serverError(s.native, s.message));
        return;
    }
}

void SqliteBackend::runList(const StatementList& list, Run& run) {
    for (const Statement& s : list) {
        if (run.stop) return;
        runOne(s, run);
    }
}

void SqliteBackend::requireHandle(Errors& errors) const {
    if (m_db) return;
    // the handle is gone although the program did not close the connection: the link is lost
    const auto e = serverError(native::LinkLost, QStringLiteral("General network error. Check your network documentation."));
    for (const Error& x : e) errors.Add(x);
    throw base::VbError(e[0].Number, e[0].Description, e[0].Source);
}

StatementResult SqliteBackend::execute(const QString& sql, const QVariantList& params, int timeoutSeconds,
                                       Errors& errors) {
    requireHandle(errors);
    setBusyTimeout(timeoutSeconds);
    // a statement written with literals runs as its shape with the literals bound: one
    // translation and one prepared statement whatever the values
    QString shape;
    QVariantList values;
    int callerParams = 0;
    const bool shaped = m_parameterize && parameterize(sql, params, shape, values, callerParams);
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
    Run run;
    run.params = shaped ? &values : &params;
    run.errors = &errors;
    runList(program->statements, run);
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
            Obj o{columnText(st, 0), columnText(st, 1) == QLatin1String("view") ? QStringLiteral("VIEW") : QStringLiteral("TABLE")};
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

QString SqliteBackend::rowKeyExpression(const QString& table, Errors&) {
    if (!m_db) return QString();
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

void SqliteBackend::setDefaultDatabase(const QString& db, Errors&) {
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
