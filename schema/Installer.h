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

// The scripts already applied to a database, in order (empty for a database never installed).
QStringList AppliedScripts(sqlite3* db);

// Brings a database file made by an earlier version of the program up to date, before the program
// opens it. The file's SCHEMA_VERSION says which database it is (company or statistics) and which
// scripts it has. The scripts it lacks are applied in order, in one transaction, after a copy of
// the file as it was has been kept beside it ("<file>.copia-v<its version>"). A file with a
// script this program does not know (made by a newer version) is refused and left untouched; an
// upgrade that fails leaves the file as it was (and keeps no copy). A file without SCHEMA_VERSION
// is none of the program's databases and is left to whoever opens it.
struct Upgrade {
    enum class Outcome { NotOurs, UpToDate, Upgraded, Newer, Failed };
    Outcome outcome = Outcome::NotOurs;
    QStringList applied; // the scripts applied now
    QString copy;        // the copy kept (Upgraded)
    QString message;     // why it cannot be opened (Newer, Failed), in Spanish
    bool usable() const { return outcome != Outcome::Newer && outcome != Outcome::Failed; }
};
Upgrade UpgradeFile(const QString& path);
// UpgradeFile as the data layer asks for it before it opens a file: true when the file may be
// opened, else false with the reason for the operator in `motivo`.
bool ActualizaAntesDeAbrir(const QString& archivo, QString& motivo);

// Registers the collation, LIKE and functions of the embedded engine on a raw handle when it lacks
// them (handles opened by the data layer already have them).
void EnsureExtensions(sqlite3* db);

} // namespace schema
