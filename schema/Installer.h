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
#include <QHash>
#include <QStringList>
#include <functional>
#include <string>
#include <utility>
#include <mutex>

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
// The same on a raw handle, telling `before` of each script about to run (its name, its place
// among those this call runs, counted from 1, and how many they are).
QStringList InstallScripts(sqlite3* db, Database which,
                           const std::function<void(const QString& script, int place, int count)>& before);

// The script a script completes, read from its marker: its first line, exactly
// "-- completa: NNN_name.sql" (the name of a script of the same folder). Empty for a script that
// completes none. The order of the scripts reads the marker here, and only here.
QString CompletedScript(const QByteArray& text);

// What a failure of the engine owes to where the file lies, in words for the operator: a full
// disk, a read-only disk, a missing permission, another workstation holding the file. Empty when
// the failure is the statement's own (`code` is the engine's extended result code, `sysErrno` the
// system's error the engine met last).
QString EnvironmentCause(int code, int sysErrno);
// The source (base::VbError::Source) of an installer's error whose description is such a cause.
inline constexpr const char kEnvironmentError[] = "schema:entorno";

// The task summary's counts (TA_RESUMEN_TAREAS) are kept by triggers on the task lines and order
// headers, one small update per row written. A writer of a whole company (the demo generator) sets
// them aside, writes its rows, and counts once at the end (which puts the triggers back).
void SetTaskSummaryAside(sqlite3* db);
void RecountTaskSummary(sqlite3* db);
// The same for the accounts' balances by business unit (TA_SALDOS_CUENTAS), kept by triggers on
// the ledger lines.
void SetAccountBalancesAside(sqlite3* db);
void RecountAccountBalances(sqlite3* db);

// The scripts already applied to a database, in name order (empty for a database never installed).
QStringList AppliedScripts(sqlite3* db);
// The SHA-256 (in small hex digits) of the text of a script this program carries (empty for one it
// does not), as SCHEMA_VERSION records it in its column Suma for every script applied.
QString ScriptSum(const QString& script);
// The sums a database recorded, by the script's name in small letters (scripts applied by an
// earlier program, which recorded names alone, are not there).
QHash<QString, QString> RecordedSums(sqlite3* db);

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
// What an upgrade is doing, for a window that shows it while the upgrade runs on a thread of its
// own: the step (in Spanish, for the operator), and how far it went in it (`done` of `total`, in
// the step's own unit; total 0: no measure). Read and written from any thread.
class UpgradeProgress {
public:
    struct State {
        QString step;
        QString detail; // how far, in words ("1,2 de 2,0 GB", "paso 3 de 11")
        qint64 done = 0, total = 0;
        int changes = 0; // bumped at every report, so a reader sees that something moved
    };
    void report(const QString& step, const QString& detail, qint64 done = 0, qint64 total = 0) {
        std::function<void(const QString&, const QString&)> seen;
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_state.step = step;
            m_state.detail = detail;
            m_state.done = done;
            m_state.total = total;
            ++m_state.changes;
            seen = m_seen;
        }
        if (seen) seen(step, detail);
    }
    // Called on the upgrade's own thread at every report, before the upgrade goes on: a test acts
    // at a given step there (fills the disk, takes a folder's rights away).
    void setSeen(std::function<void(const QString& step, const QString& detail)> seen) {
        std::lock_guard<std::mutex> l(m_mutex);
        m_seen = std::move(seen);
    }
    State state() const {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_state;
    }

private:
    mutable std::mutex m_mutex;
    State m_state;
    std::function<void(const QString&, const QString&)> m_seen;
};

struct Upgrade {
    // Upgraded: the file on its own is the new database. InLog: the upgrade is committed, but the
    // engine could not write all of it back into the file (a full disk, another workstation reading
    // it all the while): the database is whole in the file together with its log beside it
    // ("<file>-wal"), which must stay there; the next start finishes the rewrite when it can.
    // Rewritten: such a rewrite left by an earlier start was finished now.
    enum class Outcome { NotOurs, UpToDate, Upgraded, NotRecorded, Newer, Failed, InLog, Rewritten };
    Outcome outcome = Outcome::NotOurs;
    QStringList applied;  // the scripts applied now
    QString copy;         // the copy kept (Upgraded)
    qint64 copyBytes = 0; // the room it takes
    int from = 0, to = 0; // the file's version and this program's (the numbers of their last scripts)
    QString message;      // why it cannot be opened (Newer, Failed), in Spanish
    QString unfinished;   // why the rewrite could not finish (InLog), in Spanish
    // The room the upgrade held beside the file at its commit (its copy, the engine's log, the
    // file's growth), and what it foresaw before it started (Upgraded, InLog).
    qint64 roomTaken = 0, roomForeseen = 0;
    bool usable() const { return outcome != Outcome::Newer && outcome != Outcome::Failed; }
    // What the operator is told once when the file opens (Upgraded, InLog, Rewritten, NotRecorded);
    // else empty.
    QString notice(const QString& path) const;
};
//
// While a workstation upgrades the file it holds a mark beside it ("<file>.actualizando", locked
// for as long as it writes the file, removed when it ends): another workstation that may write the
// file waits for it, telling `progress` so, and then finds the file up to date; one that may not
// write the file is refused at every moment, and told when the refusal is because another
// workstation is upgrading it. Every refusal names its true cause: a full disk, a read-only disk,
// a missing permission, another workstation's upgrade, or the value a script could not keep.
Upgrade UpgradeFile(const QString& path, UpgradeProgress* progress = nullptr);
// How long the engine's rewrite of the file from its log waits for other workstations' reads to end
// (30 s unless set; tests shorten it).
void SetRewriteWait(int milliseconds);

// The memory an upgrade lets the engine take: its page cache, and whether the sorts of new indexes
// are made in memory. Sized from what this process may really use: the least of the machine's
// memory, the address space it is still allowed (its limit less what it has already mapped) and
// what its control group still allows (limit less usage); -1 where there is no such limit.
struct UpgradeMemory {
    qint64 usable = 0;   // bytes the process may still take, by the least of those
    qint64 cacheKiB = 0; // the page cache
    bool sortsInMemory = false;
};
UpgradeMemory UpgradeMemoryFor(qint64 machine, qint64 addressLimit, qint64 addressUsed, qint64 groupLimit,
                               qint64 groupUsed);
// The same for this process now.
UpgradeMemory CurrentUpgradeMemory();
// The control groups' memory limit on a process and what its group uses (-1 and 0: no limit), the
// strictest of its own group's and of every group above it, in both versions of the control
// groups: `mountinfo` and `cgroup` are the texts of its /proc/<pid>/mountinfo and /proc/<pid>/cgroup,
// and `prefix` is put before every path read (empty: the system's own).
std::pair<qint64, qint64> GroupMemoryFrom(const std::string& mountinfo, const std::string& cgroup,
                                          const std::string& prefix);

// What the scripts `scripts` take when they run on the file open on `db` (of `fileBytes`), from the
// measure kept with each script (schema/lugar-de-los-scripts.txt: the bytes it wrote per row of the
// largest table it touched, on a demo company) scaled by that table's rows in this file: what the
// engine writes beside the file (its log and the file's growth; the copy is not counted), and the
// most it keeps at once in its temporary folder when its sorts do not fit in memory. A script with
// no measure counts as a rewrite of the whole file, and is named in `unmeasured`.
struct ScriptsRoom {
    qint64 beside = 0;
    qint64 temporary = 0;
    QList<qint64> each; // beside, script by script
    QStringList unmeasured;
};
ScriptsRoom RoomOfScripts(sqlite3* db, const QStringList& scripts, qint64 fileBytes);
// The folder where the engine keeps its temporary files, by the engine's own rules (the program's
// setting, SQLITE_TMPDIR, TMPDIR, /var/tmp, /usr/tmp, /tmp, the current folder); empty when none.
QString EngineTemporaryFolder();
// Runs on the file at `path` the scripts it lacks, one transaction each, with the least memory an
// upgrade gives the engine, and answers each one's measure as lugar-de-los-scripts.txt keeps it.
// The file is changed: measure a copy.
QString MeasureScriptsRoom(const QString& path, Database which);

// UpgradeFile as the data layer asks for it before it opens a file: true when the file may be
// opened, else false with the reason for the operator in `motivo`; `aviso` is what the operator is
// told once of what was done (empty when nothing is to be told).
bool ActualizaAntesDeAbrir(const QString& archivo, QString& motivo, QString& aviso);

// Registers the collation, LIKE and functions of the embedded engine on a raw handle when it lacks
// them (handles opened by the data layer already have them).
void EnsureExtensions(sqlite3* db);

} // namespace schema
