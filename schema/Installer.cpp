#include "schema/Installer.h"
#include "schema/SqliteUtil.h"

#include "base/VbError.h"
#include "platform/ado/Ado.h"

#include "platform/ado/sqlite/Extensions.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <sqlite3.h>
#include <vector>

// The resources of a static library must be registered by name from outside any namespace.
static void initSchemaResources() { Q_INIT_RESOURCE(schema); }

namespace schema {

namespace {

QString folderOf(Database which) {
    return which == Database::Company ? QStringLiteral("company") : QStringLiteral("statistics");
}

QString readScript(const QString& name) {
    QFile f(QStringLiteral(":/schema/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw base::VbError(base::err::Unspecified,
                            QStringLiteral("No se encuentra el script de la base de datos %1.").arg(name),
                            QStringLiteral("schema"));
    return QString::fromUtf8(f.readAll());
}

int versionOf(const QString& script) {
    // "company/010_config.sql" -> 10
    static const QRegularExpression re(QStringLiteral("/(\\d+)_"));
    const auto m = re.match(script);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The statements of a script, one by one, as the engine reads them (a trigger's body, a quoted ';'
// and a comment stay inside their statement).
QList<QByteArray> statements(const QByteArray& sql) {
    QList<QByteArray> out;
    QByteArray current;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        current += sql.at(i);
        if (sql.at(i) == ';' && sqlite3_complete(current.constData())) {
            out << current;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) out << current;
    return out;
}

// The text of a statement without the comments before it.
QByteArray withoutLeadingComments(QByteArray s) {
    for (;;) {
        s = s.trimmed();
        if (s.startsWith("--")) {
            const qsizetype end = s.indexOf('\n');
            s = end < 0 ? QByteArray() : s.mid(end + 1);
        } else if (s.startsWith("/*")) {
            const qsizetype end = s.indexOf("*/");
            s = end < 0 ? QByteArray() : s.mid(end + 2);
        } else {
            return s;
        }
    }
}

QString unquoted(QString name) {
    name = name.trimmed();
    if (name.size() >= 2 && (name.front() == QLatin1Char('"') || name.front() == QLatin1Char('[') ||
                             name.front() == QLatin1Char('`')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// "ALTER TABLE t ADD [COLUMN] c ..." whose column the table already has: the change is there (a file
// whose record of a script was lost, a script that completes an earlier form of another, or a
// later script that already changed the column) and is not made twice.
bool columnAlreadyThere(sqlite3* db, const QByteArray& statement) {
    static const QRegularExpression re(
        QStringLiteral("^ALTER\\s+TABLE\\s+(\"[^\"]+\"|\\[[^\\]]+\\]|\\w+)\\s+ADD\\s+(?:COLUMN\\s+)?(\"[^\"]+\"|\\[[^\\]]+\\]|"
                       "\\w+)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromUtf8(withoutLeadingComments(statement)));
    if (!m.hasMatch()) return false;
    const QString column = unquoted(m.captured(2));
    for (const QVariant& name : sqlite::column(db, "SELECT name FROM pragma_table_info(?)", {unquoted(m.captured(1))}))
        if (name.toString().compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// What a script checks before it changes anything: a value the new form could not hold stops it,
// naming the table, the row and the value, and the file stays as it was.
struct Check {
    const char* script;
    std::function<QString(sqlite3*)> refusal; // empty: go on
    // Asked only once the script failed (what the script's own statements refuse, such as a unique
    // index over rows that share a number): a file that holds no such rows pays nothing for it.
    bool afterFailure = false;
};

// How a row is named to the operator: its key (the table's primary key, else its ID), else its
// place in the table.
QString rowName(sqlite3* db, const QString& table, qint64 rowid) {
    QStringList key;
    QString id;
    for (const QVariantList& row : sqlite::rows(db, "SELECT name, pk FROM pragma_table_info(?) ORDER BY pk", {table})) {
        if (row.at(1).toInt() > 0) key << row.at(0).toString();
        if (row.at(0).toString().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) id = row.at(0).toString();
    }
    if (key.isEmpty() && !id.isEmpty()) key << id;
    if (key.isEmpty()) return QStringLiteral("la fila número %1").arg(rowid);
    QStringList parts;
    for (const QString& k : key) {
        const QByteArray sql = "SELECT \"" + k.toUtf8() + "\" FROM \"" + table.toUtf8() + "\" WHERE rowid = ?";
        parts << QStringLiteral("%1 = '%2'").arg(k, sqlite::scalar(db, sql, {rowid}).toString());
    }
    return QStringLiteral("la fila de %1").arg(parts.join(QStringLiteral(", ")));
}

// The unit of price becomes a code of four characters: a whole number is written right-aligned, any
// other value as its text. A value longer than that (a number of five digits, one with decimals)
// would be cut or lost.
QString unitOfPriceRefusal(sqlite3* db) {
    static const char* const columns[][2] = {
        {"V_MV_STOCK", "Ud_Pr"}, {"V_MV_CPTEINSUMOS", "UD_PR"}, {"C_MV_CPTEINSUMOS", "UD_PR"}};
    for (const auto& tc : columns) {
        const QString table = QString::fromLatin1(tc[0]);
        const QString column = QString::fromLatin1(tc[1]);
        if (!sqlite::tableExists(db, table)) continue;
        bool has = false;
        for (const QVariant& n : sqlite::column(db, "SELECT name FROM pragma_table_info(?)", {table}))
            has = has || n.toString().compare(column, Qt::CaseInsensitive) == 0;
        if (!has) continue;
        const QByteArray sql = "SELECT rowid, \"" + column.toUtf8() + "\" FROM \"" + table.toUtf8() + "\" WHERE \"" +
                               column.toUtf8() + "\" IS NOT NULL AND length(CAST(\"" + column.toUtf8() +
                               "\" AS TEXT)) > 4 ORDER BY rowid LIMIT 1";
        const QList<QVariantList> bad = sqlite::rows(db, sql);
        if (bad.isEmpty()) continue;
        return QStringLiteral("la columna %1 de la tabla %2 pasa a guardar un código de unidad de hasta 4 caracteres, y "
                              "%3 tiene en ella el valor %4, que no cabe sin perderse. Corrija ese valor con la versión "
                              "anterior del programa y vuelva a abrir la base de datos")
            .arg(column, table, rowName(db, table, bad.first().at(0).toLongLong()), bad.first().at(1).toString());
    }
    return QString();
}

// A task's sequence within its order and a diary number become unique: rows that share one (saved
// twice before the rule) stop the upgrade, named, for the operator to renumber one of them.
QString uniqueNumbersRefusal(sqlite3* db) {
    static const struct {
        const char* index;
        const char* table;
        const char* columns;
        const char* where;
        const char* what;
    } rules[] = {
        {"UX_V_MV_CPTETAREAS_SECUENCIA", "V_MV_CPTETAREAS", "TC, IDCOMPROBANTE, SECUENCIA", "SECUENCIA > 0",
         "la secuencia de una tarea dentro de su orden"},
        {"UX_V_MV_DIARIOS_IDDIARIO", "V_MV_DIARIOS", "IDDIARIO", "IDDIARIO IS NOT NULL", "el número de un parte diario"},
    };
    for (const auto& r : rules) {
        if (!sqlite::tableExists(db, QString::fromLatin1(r.table)) ||
            sqlite::scalar(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?",
                           {QString::fromLatin1(r.index)})
                    .toInt() > 0)
            continue;
        const QByteArray sql = QByteArray("SELECT ") + r.columns + ", group_concat(rowid) FROM " + r.table + " WHERE " +
                               r.where + " GROUP BY " + r.columns + " HAVING COUNT(*) > 1 LIMIT 1";
        const QList<QVariantList> twice = sqlite::rows(db, sql);
        if (twice.isEmpty()) continue;
        const QVariantList& row = twice.first();
        QStringList value, rows;
        const QStringList names = QString::fromLatin1(r.columns).split(QStringLiteral(", "));
        for (int i = 0; i < names.size(); ++i) value << QStringLiteral("%1 = '%2'").arg(names[i], row.at(i).toString());
        for (const QString& id : row.last().toString().split(QLatin1Char(',')))
            rows << rowName(db, QString::fromLatin1(r.table), id.toLongLong());
        return QStringLiteral("%1 pasa a ser única en la tabla %2, y %3 tienen la misma (%4). Cambie la de una de ellas "
                              "con la versión anterior del programa y vuelva a abrir la base de datos")
            .arg(QString::fromLatin1(r.what), QString::fromLatin1(r.table), rows.join(QStringLiteral(" y ")),
                 value.join(QStringLiteral(", ")));
    }
    return QString();
}

const std::vector<Check>& checks() {
    static const std::vector<Check> all = {
        {"company/205_unit_of_price_codes.sql", unitOfPriceRefusal},
        {"company/232_workorders_earlier_forms.sql", uniqueNumbersRefusal, true},
    };
    return all;
}

QStringList runOrder(Database which) {
    initSchemaResources();
    const QString folder = folderOf(which);
    QDir dir(QStringLiteral(":/schema/") + folder);
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    // A script that completes the earlier forms of another runs right after that one: on a new
    // file, and before every later script on a file made with that one's earlier text, whose later
    // scripts may need what it adds.
    std::vector<std::pair<QString, QString>> order; // run key, name
    for (const QString& n : names) {
        const QString name = folder + QLatin1Char('/') + n;
        const QString completed = CompletedScript(readScript(name).toUtf8());
        const QString key = completed.isEmpty() ? name : folder + QLatin1Char('/') + completed + QLatin1Char('\x01') + name;
        order.emplace_back(key, name);
    }
    std::sort(order.begin(), order.end());
    QStringList out;
    for (const auto& o : order) out << o.second;
    return out;
}

// The script that keeps the task summary's counts, and the names of the triggers it creates.
constexpr const char* kTaskSummaryScript = "company/270_task_summary_counts.sql";
constexpr const char* kTaskSummaryTriggers = "'TR_RESUMEN_TAREAS_%'";
// The script that keeps the accounts' balances by business unit, and its triggers' names.
constexpr const char* kBalancesScript = "company/278_account_balance_totals.sql";
constexpr const char* kBalancesTriggers = "'TR_SALDOS_CUENTAS_%'";

void dropTriggers(sqlite3* db, const char* pattern) {
    const QVariantList triggers =
        sqlite::column(db, QByteArray("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ") + pattern);
    for (const QVariant& name : triggers) sqlite::exec(db, "DROP TRIGGER \"" + name.toString().toUtf8() + "\"");
}

QStringList install(sqlite3* db, Database which, const std::function<void(const QString&, int, int)>& before = {}) {
    if (!db)
        throw base::VbError(base::err::Unspecified, QStringLiteral("La base de datos no está abierta."),
                            QStringLiteral("schema"));
    EnsureExtensions(db);
    sqlite::exec(db, "CREATE TABLE IF NOT EXISTS SCHEMA_VERSION ("
                     "Archivo VARCHAR(100) NOT NULL PRIMARY KEY, Version INT, Aplicado DATETIME, Suma VARCHAR(64))");
    const QStringList done = AppliedScripts(db);
    QStringList pending;
    for (const QString& script : Scripts(which))
        if (!done.contains(script, Qt::CaseInsensitive)) pending << script;
    // The record of a file of an earlier version gets the sum of each text applied from now on (an
    // earlier program recorded names alone).
    if (!pending.isEmpty() &&
        sqlite::scalar(db, "SELECT COUNT(*) FROM pragma_table_info('SCHEMA_VERSION') WHERE name = 'Suma' COLLATE NOCASE")
                .toInt() == 0)
        sqlite::exec(db, "ALTER TABLE SCHEMA_VERSION ADD COLUMN Suma VARCHAR(64)");
    QStringList applied;
    // Inside a transaction the caller holds (an upgrade), a failed script fails the whole of it and
    // the caller rolls it all back: no savepoint is needed, and one would have the engine keep
    // aside every page a script changes (a script that rewrites a big table keeps the table twice).
    // Only a script whose refusal is judged on the file as it was before it keeps one; on its own,
    // each script is its own transaction.
    const bool callersTransaction = sqlite3_get_autocommit(db) == 0;
    for (const QString& script : pending) {
        if (before) before(script, int(applied.size()) + 1, int(pending.size()));
        const QByteArray sql = readScript(script).toUtf8();
        const bool judgedAfter = std::any_of(checks().begin(), checks().end(), [&](const Check& c) {
            return c.afterFailure && script == QLatin1String(c.script);
        });
        const bool savepoint = !callersTransaction || judgedAfter;
        if (savepoint) sqlite::exec(db, "SAVEPOINT schema_script");
        try {
            for (const Check& c : checks())
                if (!c.afterFailure && script == QLatin1String(c.script))
                    if (const QString why = c.refusal(db); !why.isEmpty())
                        throw base::VbError(base::err::Unspecified, why, QStringLiteral("schema"));
            for (const QByteArray& statement : statements(sql))
                if (!columnAlreadyThere(db, statement)) sqlite::exec(db, statement);
            sqlite::exec(
                db, "INSERT INTO SCHEMA_VERSION (Archivo, Version, Aplicado, Suma) VALUES (?, ?, ?, ?)",
                {script, versionOf(script), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 ScriptSum(script)});
            if (savepoint) sqlite::exec(db, "RELEASE schema_script");
        } catch (const base::VbError& e) {
            // Read before anything else runs on the handle: what the engine met is the disk's
            // (full, read-only, not ours to write) or the statement's own.
            const QString environment = EnvironmentCause(sqlite3_extended_errcode(db), sqlite3_system_errno(db));
            if (savepoint && !sqlite3_get_autocommit(db)) {
                sqlite3_exec(db, "ROLLBACK TO schema_script", nullptr, nullptr, nullptr);
                sqlite3_exec(db, "RELEASE schema_script", nullptr, nullptr, nullptr);
            }
            if (!environment.isEmpty()) throw base::VbError(e.Number(), environment, QLatin1String(kEnvironmentError));
            QString why = e.Description();
            for (const Check& c : checks())
                if (c.afterFailure && script == QLatin1String(c.script))
                    if (const QString refusal = c.refusal(db); !refusal.isEmpty()) why = refusal;
            throw base::VbError(e.Number(), QStringLiteral("el script %1 no se pudo aplicar: %2").arg(script, why),
                                QStringLiteral("schema"));
        }
        applied << script;
    }
    return applied;
}

} // namespace

QStringList Scripts(Database which) {
    static const QStringList company = runOrder(Database::Company);
    static const QStringList statistics = runOrder(Database::Statistics);
    return which == Database::Company ? company : statistics;
}

QString ScriptSum(const QString& script) {
    static std::mutex mutex;
    static QHash<QString, QString> sums;
    std::lock_guard<std::mutex> l(mutex);
    const QString key = script.toLower();
    if (!sums.contains(key)) {
        QFile f(QStringLiteral(":/schema/") + script);
        sums.insert(key, f.open(QIODevice::ReadOnly)
                             ? QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex())
                             : QString());
    }
    return sums.value(key);
}

QHash<QString, QString> RecordedSums(sqlite3* db) {
    QHash<QString, QString> out;
    if (!sqlite::tableExists(db, QStringLiteral("SCHEMA_VERSION")) ||
        sqlite::scalar(db, "SELECT COUNT(*) FROM pragma_table_info('SCHEMA_VERSION') WHERE name = 'Suma' COLLATE NOCASE")
                .toInt() == 0)
        return out;
    for (const QVariantList& row :
         sqlite::rows(db, "SELECT Archivo, Suma FROM SCHEMA_VERSION WHERE Suma IS NOT NULL AND Suma <> ''"))
        out.insert(row.at(0).toString().toLower(), row.at(1).toString().toLower());
    return out;
}

QStringList AppliedScripts(sqlite3* db) {
    QStringList out;
    if (!sqlite::tableExists(db, QStringLiteral("SCHEMA_VERSION"))) return out;
    for (const QVariant& v : sqlite::column(db, "SELECT Archivo FROM SCHEMA_VERSION ORDER BY Archivo")) out << v.toString();
    return out;
}

void EnsureExtensions(sqlite3* db) {
    // A handle of the data layer already knows the collation; a raw one gets the engine's extensions.
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db, "SELECT 'a' = 'A' COLLATE SQLCI", -1, &st, nullptr);
    sqlite3_finalize(st);
    if (rc == SQLITE_OK) return;
    ado::sqlite::installExtensions(db);
}

void SetTaskSummaryAside(sqlite3* db) { dropTriggers(db, kTaskSummaryTriggers); }

void RecountTaskSummary(sqlite3* db) {
    // The script counts from the tables and creates what is missing, so it is run as it stands.
    EnsureExtensions(db);
    for (const QByteArray& statement : statements(readScript(QLatin1String(kTaskSummaryScript)).toUtf8()))
        sqlite::exec(db, statement);
}

void SetAccountBalancesAside(sqlite3* db) { dropTriggers(db, kBalancesTriggers); }

void RecountAccountBalances(sqlite3* db) {
    // Like the task summary: the script sums from the ledger and creates what is missing.
    EnsureExtensions(db);
    for (const QByteArray& statement : statements(readScript(QLatin1String(kBalancesScript)).toUtf8()))
        sqlite::exec(db, statement);
}

QStringList InstallCompany(sqlite3* db) { return install(db, Database::Company); }
QStringList InstallScripts(sqlite3* db, Database which,
                           const std::function<void(const QString& script, int place, int count)>& before) {
    return install(db, which, before);
}

QString CompletedScript(const QByteArray& text) {
    static const QRegularExpression marker(QStringLiteral("^-- completa: (\\d+_[A-Za-z0-9_]+\\.sql)$"));
    const qsizetype end = text.indexOf('\n');
    const QString first = QString::fromUtf8(end < 0 ? text : text.left(end)).remove(QLatin1Char('\r'));
    const auto m = marker.match(first);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString EnvironmentCause(int code, int sysErrno) {
    const int primary = code & 0xff;
    if (primary == SQLITE_FULL || sysErrno == ENOSPC || sysErrno == EDQUOT) return QStringLiteral("el disco está lleno");
    if (primary == SQLITE_NOMEM || sysErrno == ENOMEM)
        return QStringLiteral("falta memoria: el sistema no le dio al programa la memoria que necesitaba");
    if (sysErrno == EROFS || code == SQLITE_READONLY_DIRECTORY)
        return QStringLiteral("el disco donde está no admite escritura (está montado solo para lectura)");
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return QStringLiteral("otro puesto la está usando y no la liberó a tiempo");
    if (sysErrno == EACCES || sysErrno == EPERM || primary == SQLITE_PERM || primary == SQLITE_READONLY)
        return QStringLiteral("este usuario no tiene permiso para escribirla");
    if (primary == SQLITE_IOERR) return QStringLiteral("error de lectura o escritura en el disco");
    return QString();
}
QStringList InstallStatistics(sqlite3* db) { return install(db, Database::Statistics); }

} // namespace schema
