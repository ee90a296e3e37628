#pragma once
// Test databases: a company database and a statistics database with the whole schema, the
// reference data of schema/Seed.h and a handful of rows, for the test suites of every area.
//
//   schema::TestDatabases dbs;                      // in memory, private to this object
//   auto cn = std::make_shared<ado::Connection>();
//   cn->Open(dbs.companyConnectionString());        // "PROVIDER=SQLOLEDB;Server=sqlite;Database
//   =file:...;UId=ADMIN;Pwd=ADMIN;"
//
// In memory, each database is a shared-cache in-memory database with a unique name: every
// connection opened on its connection string sees the same data, for as long as this object
// lives. With Storage::DataFolder the databases are files in the program's data folder
// (base::dataDir()): "<companyName>.db" and "QZ_ESTADISTICAS.db", so a connection made from a
// server "sqlite" and the database name alone (as the statistics connection is) finds them;
// existing files of those names are replaced, and removed again by the destructor.
//
// Rows besides the reference data (see Seed.h for users, units, states, tasks, books...):
//   customers 1120100001 "Consorcio Av. Rivadavia 5400" (Caballito), 1120100002 "Supermercado
//     La Esquina S.A." (Quilmes), 1120100003 "Laboratorios Delta S.A." (Confidencial, hidden by
//     SS_MA_CUENTAS); suppliers 2110100001 "Distribuidora Frigorífica del Plata S.A.",
//     2110100002 "Gases Industriales Sur S.R.L.";
//   work order OT 0001 00000001 X (customer 1120100001, technician "   1") with two tasks
//     (state "   1" priority 1; state "   3" priority 2) and one worked-hours row;
//   ledger entries: invoice FC 0001 00000001 A to 1120100001 (debit 121000) and a cash entry on
//     the confidential account 1110900001 (hidden by SS_MV_ASIENTOS);
//   statistics: "TimeOut" 90 and one pending notification for technician "   1" of this company.
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;

namespace schema {

class TestDatabases {
public:
    enum class Storage { Memory, DataFolder };
    struct Options {
        Storage storage = Storage::Memory;
        QString companyName = QStringLiteral("EMPRESA"); // the database name (DataFolder: the file name)
        bool sampleRows = true; // the handful of rows above
    };

    TestDatabases();
    explicit TestDatabases(const Options& options);
    ~TestDatabases();
    TestDatabases(const TestDatabases&) = delete;
    TestDatabases& operator=(const TestDatabases&) = delete;

    // Raw handles kept open for the object's life (they keep in-memory databases alive).
    sqlite3* company() const { return m_company; }
    sqlite3* statistics() const { return m_statistics; }

    // What goes after "Database =" in a connection string: the in-memory URI, or the plain name
    // of a file in the data folder.
    QString companyDatabase() const { return m_companyDb; }
    QString statisticsDatabase() const { return m_statisticsDb; }
    // The database name the program would hold in gDBName ("EMPRESA" by default).
    QString companyName() const { return m_companyName; }

    QString companyConnectionString(const QString& user = QStringLiteral("ADMIN"),
                                    const QString& password = QStringLiteral("ADMIN")) const;
    QString statisticsConnectionString(const QString& user = QStringLiteral("QZ_ESTADISTICAS"),
                                       const QString& password = QString()) const;

    // Direct access for test set-up and checks (SQLite dialect, "?" parameters).
    void exec(sqlite3* db, const QString& sql, const QVariantList& params = {}) const;
    QVariant scalar(sqlite3* db, const QString& sql, const QVariantList& params = {}) const;
    qint64 count(sqlite3* db, const QString& tableOrView, const QString& where = QString()) const;

private:
    void removeFiles() const;

    Options m_options;
    sqlite3* m_company = nullptr;
    sqlite3* m_statistics = nullptr;
    QString m_companyDb;
    QString m_statisticsDb;
    QString m_companyName;
    QString m_companyFile;
    QString m_statisticsFile;
};

// Adds the sample rows described above to an installed company / statistics database.
void AddSampleRows(sqlite3* company, sqlite3* statistics, const QString& companyName);

} // namespace schema
