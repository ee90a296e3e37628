/*
 * Rolls a company database back by comparing its sqlite_master with that of a reference file
 * attached as f. Objects are dropped from dependents down to columns, then the reference's own SQL
 * recreates the missing indexes, views and triggers. The script records are trimmed last, in the
 * same transaction.
 */
#include "FormaAnterior.h"

#include "Installer.h"
#include "SqliteUtil.h"

namespace schema {

void VuelveALaForma(sqlite3* db, const QString& forma, int version) {
    // "company/205_unit_of_price_codes.sql" gives 205: the part after the slash, up to the first
    // underscore.
    const auto numero = [](const QString& s) { return s.section(QLatin1Char('/'), 1).section(QLatin1Char('_'), 0, 0).toInt(); };
    sqlite::exec(db, "ATTACH ? AS f", {forma});
    sqlite::exec(db, "BEGIN");
    // Views, triggers and indexes that later scripts redefined go back to that version's form: they
    // go first (one of them may read a table that goes below), and come back at the end.
    for (const QVariantList& o : sqlite::rows(
             db, "SELECT m.type, m.name FROM main.sqlite_master m JOIN f.sqlite_master o ON o.type = m.type AND o.name "
                 "= m.name WHERE m.type IN ('view', 'trigger', 'index') AND m.sql IS NOT o.sql"))
        sqlite::exec(db, "DROP " + o.at(0).toString().toUpper().toUtf8() + " IF EXISTS \"" + o.at(1).toString().toUtf8() + "\"");
    // The sort key is 0 for everything but tables, so tables go last, after what hangs on them.
    for (const QVariantList& o : sqlite::rows(
             db, "SELECT type, name FROM main.sqlite_master WHERE name NOT LIKE 'sqlite_%' AND name <> 'SCHEMA_VERSION' "
                 "AND name NOT IN (SELECT name FROM f.sqlite_master) ORDER BY type = 'table'"))
        sqlite::exec(db, "DROP " + o.at(0).toString().toUpper().toUtf8() + " IF EXISTS \"" + o.at(1).toString().toUtf8() + "\"");
    // SQLite refuses to drop a column that an index, view or trigger still uses, so this must
    // follow the drops above.
    for (const QVariant& tabla : sqlite::column(db, "SELECT name FROM f.sqlite_master WHERE type = 'table'"))
        for (const QVariant& c : sqlite::column(db,
                                                "SELECT name FROM pragma_table_info(?1, 'main') WHERE name NOT IN (SELECT name "
                                                "FROM pragma_table_info(?1, 'f'))",
                                                {tabla}))
            sqlite::exec(db, "ALTER TABLE \"" + tabla.toString().toUtf8() + "\" DROP COLUMN \"" + c.toString().toUtf8() + "\"");
    // Automatic indexes have null sql and come with their table; rowid order follows the
    // reference's own.
    for (const QVariant& sql : sqlite::column(
             db, "SELECT sql FROM f.sqlite_master WHERE type IN ('index', 'view', 'trigger') AND sql IS NOT NULL AND "
                 "name NOT IN (SELECT name FROM main.sqlite_master) ORDER BY rowid"))
        sqlite::exec(db, sql.toString().toUtf8());
    // With version 205, the record of a 232 script goes and that of 205 stays.
    for (const QString& s : Scripts(Database::Company))
        if (numero(s) > version) sqlite::exec(db, "DELETE FROM SCHEMA_VERSION WHERE Archivo = ?", {s});
    sqlite::exec(db, "COMMIT");
    // SQLite cannot detach a file that an open transaction is reading, hence after COMMIT.
    sqlite::exec(db, "DETACH f");
}

} // namespace schema
