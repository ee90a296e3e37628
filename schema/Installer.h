#pragma once
// Installs the embedded company database and the statistics database "QZ_ESTADISTICAS".
//
// The scripts live in schema/company/*.sql and schema/statistics/*.sql (embedded as resources) and
// run in name order. Each script runs once per database, inside a transaction, and is recorded in
// the table SCHEMA_VERSION (Archivo, Version, Aplicado); a later script may therefore alter what an
// earlier one created. Installing again creates only what is missing, so every call is safe.
//
// The text columns are declared with the SQLCI collation, which the data layer registers on every
// connection it opens; the installer registers it on a raw handle that lacks it.
#include <QStringList>

struct sqlite3;
namespace ado {
class Connection;
}

namespace schema {

enum class Database { Company, Statistics };

// The scripts of a database, in the order they run (resource names such as "company/010_config.sql").
QStringList Scripts(Database which);

// Applies the scripts not yet applied; answers the ones applied by this call.
// Raises base::VbError (number 0x80004005) with a Spanish description when a script fails; the
// failed script leaves nothing behind.
QStringList InstallCompany(sqlite3* db);
QStringList InstallStatistics(sqlite3* db);
// The same on an open embedded connection of the data layer (raises for another engine).
QStringList InstallCompany(ado::Connection& connection);
QStringList InstallStatistics(ado::Connection& connection);

// The task summary's counts (TA_RESUMEN_TAREAS) are kept by triggers on the task lines and order
// headers, one small update per row written. A writer of a whole company (the demo generator) sets
// them aside, writes its rows, and counts once at the end (which puts the triggers back).
void SetTaskSummaryAside(sqlite3* db);
void RecountTaskSummary(sqlite3* db);

// The scripts already applied to a database, in name order (empty for a database never installed).
QStringList AppliedScripts(sqlite3* db);

// Brings an embedded database file made by an earlier version of the program up to date, before the
// program opens it. The file's SCHEMA_VERSION says which database it is (company or statistics) and
// which scripts it has. The scripts it lacks are applied in order, in one transaction, after a copy
// of the file as it was has been kept beside it ("<file>.copia-v<its version>", one per version:
// the copy an attempt cut by a kill left is replaced). A file with a script this program does not
// know (made by a newer version) is refused and left untouched; an upgrade that fails leaves the
// file as it was (and keeps no copy), and so does a user who may not write the file: he reads what
// it lacks without leaving anything beside it. A file without SCHEMA_VERSION is none of the
// program's databases and is left to whoever opens it; one with the company's tables is opened as
// it is, and the operator is told that it is not upgraded.
struct Upgrade {
    enum class Outcome { NotOurs, UpToDate, Upgraded, NotRecorded, Newer, Failed };
    Outcome outcome = Outcome::NotOurs;
    QStringList applied;  // the scripts applied now
    QString copy;         // the copy kept (Upgraded)
    int from = 0, to = 0; // the file's version and this program's (the numbers of their last scripts)
    QString message;      // why it cannot be opened (Newer, Failed), in Spanish
    bool usable() const { return outcome != Outcome::Newer && outcome != Outcome::Failed; }
    // What the operator is told once when the file opens (Upgraded, NotRecorded); else empty.
    QString notice(const QString& path) const;
};
Upgrade UpgradeFile(const QString& path);
// UpgradeFile as the data layer asks for it before it opens a file: true when the file may be
// opened, else false with the reason for the operator in `motivo`; `aviso` is what the operator is
// told once of what was done (empty when nothing is to be told).
bool ActualizaAntesDeAbrir(const QString& archivo, QString& motivo, QString& aviso);

// Registers the collation, LIKE and functions of the embedded engine on a raw handle when it lacks
// them (handles opened by the data layer already have them).
void EnsureExtensions(sqlite3* db);

} // namespace schema
