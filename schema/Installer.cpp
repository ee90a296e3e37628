#include "schema/Installer.h"
#include "schema/SqliteUtil.h"

#include "base/VbError.h"
#include "platform/ado/Ado.h"

#include "platform/ado/sqlite/Extensions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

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

QStringList install(sqlite3* db, Database which) {
    if (!db)
        throw base::VbError(base::err::Unspecified, QStringLiteral("La base de datos no está abierta."),
                            QStringLiteral("schema"));
    EnsureExtensions(db);
    sqlite::exec(db, "CREATE TABLE IF NOT EXISTS SCHEMA_VERSION ("
                     "Archivo VARCHAR(100) NOT NULL PRIMARY KEY, Version INT, Aplicado DATETIME)");
    const QStringList done = AppliedScripts(db);
    QStringList applied;
    for (const QString& script : Scripts(which)) {
        if (done.contains(script, Qt::CaseInsensitive)) continue;
        const QString sql = readScript(script);
        // A savepoint works inside a transaction the caller holds as well as on its own.
        sqlite::exec(db, "SAVEPOINT schema_script");
        try {
            sqlite::exec(db, sql.toUtf8());
            sqlite::exec(
                db, "INSERT INTO SCHEMA_VERSION (Archivo, Version, Aplicado) VALUES (?, ?, ?)",
                {script, versionOf(script), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
            sqlite::exec(db, "RELEASE schema_script");
        } catch (const base::VbError& e) {
            sqlite3_exec(db, "ROLLBACK TO schema_script", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "RELEASE schema_script", nullptr, nullptr, nullptr);
            throw base::VbError(e.Number(),
                                QStringLiteral("el script %1 no se pudo aplicar: %2").arg(script, e.Description()),
                                QStringLiteral("schema"));
        }
        applied << script;
    }
    return applied;
}

} // namespace

QStringList Scripts(Database which) {
    initSchemaResources();
    const QString folder = folderOf(which);
    QDir dir(QStringLiteral(":/schema/") + folder);
    QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QStringList out;
    for (const QString& n : names) out << folder + QLatin1Char('/') + n;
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

QStringList InstallCompany(sqlite3* db) { return install(db, Database::Company); }
QStringList InstallStatistics(sqlite3* db) { return install(db, Database::Statistics); }

} // namespace schema
