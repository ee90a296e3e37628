/*
 * Builds a pair of SQLite databases, company and statistics, ready for tests. The constructor
 * picks names or paths, opens one raw handle per database, installs the schema, seeds it and, if
 * asked, adds linked sample rows. The connection strings carry the same names, so connections made
 * from them are meant to reach the data prepared through the raw handles. The destructor closes
 * those handles first and only then deletes the files, if there are any.
 */
#include "schema/Fixtures.h"
#include "schema/Installer.h"
#include "schema/Procedures.h"
#include "schema/Seed.h"
#include "schema/SqliteUtil.h"

#include "base/Paths.h"

#include <QAtomicInt>
#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace schema {

namespace {

// The process id and a counter shared by the whole process keep names apart, so two fixtures alive
// together do not share data. In process 4321 the first fixture gets
// "file:agenda_empresa_4321_0?mode=memory&cache=shared" and its statistics database takes number
// 1.
QString memoryUri(const QString& kind) {
    static QAtomicInt counter;
    return QStringLiteral("file:agenda_%1_%2_%3?mode=memory&cache=shared")
        .arg(kind)
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1));
}

QString connectionString(const QString& database, const QString& user, const QString& password) {
    // The three-argument arg() substitutes in a single pass, so a "%2" inside a database name or
    // password stays as it is.
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1;UId=%2;Pwd=%3;").arg(database, user, password);
}

} // namespace

TestDatabases::TestDatabases() : TestDatabases(Options()) {}

TestDatabases::TestDatabases(const Options& options) : m_options(options), m_companyName(options.companyName) {
    RegisterProcedures();
    if (options.storage == Storage::Memory) {
        // The URI serves both to open the handle and as the database name in connection strings.
        // The file paths stay empty in this mode.
        m_companyDb = memoryUri(QStringLiteral("empresa"));
        m_statisticsDb = memoryUri(QStringLiteral("estadisticas"));
        m_company = sqlite::open(m_companyDb);
        m_statistics = sqlite::open(m_statisticsDb);
    } else {
        // SQLite creates a missing database file but not its folder.
        QDir().mkpath(base::dataDir());
        // Here name and path differ: "EMPRESA" goes into the connection string, while the raw
        // handle opens EMPRESA.db in the data folder. companyName must not be "QZ_ESTADISTICAS",
        // or both paths would be the same file.
        m_companyDb = options.companyName;
        m_statisticsDb = QStringLiteral("QZ_ESTADISTICAS");
        m_companyFile = QDir(base::dataDir()).filePath(options.companyName + QStringLiteral(".db"));
        m_statisticsFile = QDir(base::dataDir()).filePath(QStringLiteral("QZ_ESTADISTICAS.db"));
        // Has to come after the paths are set and before the databases are opened, so that the
        // schema is installed on new files and not over the remains of an interrupted run.
        removeFiles();
        m_company = sqlite::open(m_companyFile);
        m_statistics = sqlite::open(m_statisticsFile);
        // With a write-ahead log, readers on other connections are not blocked while one
        // connection writes.
        sqlite::exec(m_company, "PRAGMA journal_mode = WAL");
        sqlite::exec(m_statistics, "PRAGMA journal_mode = WAL");
    }
    InstallCompany(m_company);
    InstallStatistics(m_statistics);
    // One transaction for the whole seeding spares a commit per statement. SQLite does not nest
    // BEGIN, so SeedReferenceData cannot issue its own on this handle.
    sqlite::exec(m_company, "BEGIN");
    // Working days of the sample rows' years and of the years around today.
    const int year = QDate::currentDate().year();
    // The sample rows are dated 2026, so 2025 to 2027 is always covered and the range only widens
    // with the clock: run in 2026 it is exactly those years, in 2030 it goes from 2025-01-01 to
    // 2031-12-31.
    SeedReferenceData(m_company, m_companyName, QDate(std::min(2025, year - 1), 1, 1),
                      QDate(std::max(2027, year + 1), 12, 31));
    // Must precede AddSampleRows, which opens its own transaction on the same handle.
    sqlite::exec(m_company, "COMMIT");
    SeedStatisticsData(m_statistics);
    if (options.sampleRows) AddSampleRows(m_company, m_statistics, m_companyName);
}

// An in-memory database disappears with its last connection, so closing these handles ends it
// unless a test still holds one. Files go after the close because some platforms refuse to delete
// an open file.
TestDatabases::~TestDatabases() {
    sqlite::close(m_company);
    sqlite::close(m_statistics);
    if (m_options.storage == Storage::DataFolder) removeFiles();
}

// Used both before opening and after closing. A file that does not exist just makes QFile::remove
// return false, which is ignored. The -wal and -shm files that SQLite keeps beside a database in
// WAL mode can outlive an unclean end, so they go with it.
void TestDatabases::removeFiles() const {
    for (const QString& f : {m_companyFile, m_statisticsFile}) {
        if (f.isEmpty()) continue;
        QFile::remove(f);
        QFile::remove(f + QStringLiteral("-wal"));
        QFile::remove(f + QStringLiteral("-shm"));
    }
}

QString TestDatabases::companyConnectionString(const QString& user, const QString& password) const {
    return connectionString(m_companyDb, user, password);
}

QString TestDatabases::statisticsConnectionString(const QString& user, const QString& password) const {
    return connectionString(m_statisticsDb, user, password);
}

void TestDatabases::exec(sqlite3* db, const QString& sql, const QVariantList& params) const {
    if (params.isEmpty()) sqlite::exec(db, sql.toUtf8());
    else sqlite::exec(db, sql.toUtf8(), params);
}

QVariant TestDatabases::scalar(sqlite3* db, const QString& sql, const QVariantList& params) const {
    return sqlite::scalar(db, sql.toUtf8(), params);
}

// Table and condition are pasted in as SQL text, since SQLite binds values but not names. The
// caller writes any quotes: where = "TC = 'OT'" gives "... WHERE TC = 'OT'".
qint64 TestDatabases::count(sqlite3* db, const QString& tableOrView, const QString& where) const {
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + tableOrView;
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    return sqlite::scalar(db, sql.toUtf8()).toLongLong();
}

// The rows refer to each other by literal keys, so a change to one must be repeated in the others:
// '000100000001X' is branch 0001, number 00000001 and letter X run together. Codes such as '   1'
// are padded on the left to four characters throughout. The company handle must have no
// transaction open.
void AddSampleRows(sqlite3* company, sqlite3* statistics, const QString& companyName) {
    const QList<Account> accounts = {
        {"1120100001", "CONSORCIO AV. RIVADAVIA 5400", "CL", "30546372819", "Av. Rivadavia", "5400", "C1424CEP", "CABALLITO",
         "0", "11 4902-3311", "administracion@consorciorivadavia.com.ar", "Roberto Ferreyra", "1", ""},
        {"1120100002", "SUPERMERCADO LA ESQUINA S.A.", "CL", "30708529466", "Av. Calchaquí", "3120", "B1879BFP", "QUILMES",
         "1", "11 4257-8890", "compras@laesquina.com.ar", "Silvia Romero", "1", ""},
        {"1120100003", "LABORATORIOS DELTA S.A.", "CL", "30692817350", "Av. Constituyentes", "4780", "B1650AAR",
         "SAN MARTIN", "1", "11 4754-1200", "mantenimiento@labdelta.com.ar", "Ing. Hugo Benítez", "1", ""},
        {"2110100001", "DISTRIBUIDORA FRIGORIFICA DEL PLATA S.A.", "PR", "30711122237", "Av. Mitre", "1540", "B1870AAP",
         "AVELLANEDA", "1", "11 4201-5566", "ventas@frigoplata.com.ar", "Marcelo Acosta", "1", ""},
        {"2110100002", "GASES INDUSTRIALES SUR S.R.L.", "PR", "30715566776", "Calle 13", "842", "B1900ABF", "LA PLATA", "1",
         "221 482-3300", "pedidos@gasessur.com.ar", "Gabriela Ruiz", "1", ""},
    };
    sqlite::exec(company, "BEGIN");
    // Works on a copy because the list is const; the flag is not among the initialisers above and
    // comes out true for one account only.
    for (Account a : accounts) {
        a.confidential = a.code == QLatin1String("1120100003");
        InsertAccount(company, a);
    }
    sqlite::exec(company,
                 "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
                 "NOMBRE, DOMICILIO, LOCALIDAD, MATRICULA, IDTECNICO, IDVENDEDOR, FECHAESTINICIO, FECHAESTFIN, UNEGOCIO, "
                 "USUARIO, IMPORTE, FechaHora_Grabacion) VALUES ('OT', '000100000001X', 0, '0001', '00000001', 'X', "
                 "'2026-03-02 09:00:00', '1120100001', 'CONSORCIO AV. RIVADAVIA 5400', 'Av. Rivadavia 5400', "
                 "'CABALLITO', 'SPLIT-0001', '   1', '   1', '2026-03-05 10:00:00', '2026-03-06 18:00:00', '   1', "
                 "'ADMIN', 36300, '2026-03-02 09:00:00')");
    // Leaves the counter at the number of the order just inserted. Being an UPDATE, it needs the
    // row to exist already and otherwise changes nothing.
    sqlite::exec(company, "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = 1 WHERE CODIGO = 'OT' AND TALONARIO = 1");
    sqlite::exec(company,
                 "INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA) VALUES ('OT', '0001', '00000001', 'X')");
    // HORAS holds minutes while VALORHORA is per hour: 90 minutes at 18000 make 27000, and the
    // estimated times, 09:00 to 10:30, span the same 90.
    sqlite::exec(company,
                 "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, DESCRIPCION, HORAS, "
                 "VALORHORA, TOTAL, IDTECNICO, USUARIO, PRIORIDAD, FECHAESTINICIO, FECHAESTFIN, IDESTADO) VALUES "
                 "('OT', '000100000001X', 0, 1, '   6', 'DIAGNOSTICO Y PRESUPUESTO', 60, 12000, 12000, '   1', 'ADMIN', 1, "
                 "'2026-03-05 10:00:00', '2026-03-05 11:00:00', '   1'), "
                 "('OT', '000100000001X', 0, 2, '   1', 'MANTENIMIENTO PREVENTIVO DE AIRE ACONDICIONADO SPLIT', 90, 18000, "
                 "27000, '   2', 'ADMIN', 2, '2026-03-06 09:00:00', '2026-03-06 10:30:00', '   3')");
    // Worked time differs from the estimate on purpose-built figures: 10:00 to 11:15 is 75
    // minutes, against 60 planned for task '   6'.
    sqlite::exec(
        company,
        "INSERT INTO V_MV_DIARIOS (IDDIARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, MATRICULA, IDTECNICO, "
        "IDTAREA, DESCRIPCION, FECHAINICIO, FECHAFIN, MINUTOS, USUARIO, PRIORIDAD) VALUES (1, 'OT', '000100000001X', "
        "0, '2026-03-05 00:00:00', '1120100001', 'SPLIT-0001', '   1', '   6', 'DIAGNOSTICO Y PRESUPUESTO', "
        "'2026-03-05 10:00:00', '2026-03-05 11:15:00', 75, 'JPEREZ', 1)");
    // One row per task, whose state, technician and sequence repeat those of the task rows above.
    sqlite::exec(company,
                 "INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, USUARIO, "
                 "CUENTA, SECUENCIA, IdTecnico) VALUES (1, '   1', 'OT', '000100000001X', '   6', '   1', "
                 "'2026-03-02 09:00:00', 'ADMIN', '1120100001', 1, '   1'), (2, '   1', 'OT', '000100000001X', '   1', "
                 "'   3', '2026-03-06 09:05:00', 'ADMIN', '1120100001', 2, '   2')");
    // The amounts must agree: 100000 net plus 21% tax, 21000, is 121000. It falls due 30 days
    // after its date.
    sqlite::exec(
        company,
        "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, NOMBRE, "
        "IMPORTE, NetoGravado, ImporteIVA, AlicIva, UNEGOCIO, IDVENDEDOR, VENCIMIENTO, USUARIO) VALUES ('FC', "
        "'000100000001A', 0, '0001', '00000001', 'A', '2026-03-02 00:00:00', '1120100001', "
        "'CONSORCIO AV. RIVADAVIA 5400', 121000, 100000, 21000, 21, '   1', '   1', '2026-04-01 00:00:00', 'ADMIN')");
    // Entry 1 posts that invoice and balances: 121000 on the debit side against 100000 + 21000 on
    // the credit side. Entry 2 is a single debit line, so totals over the whole table do not
    // balance.
    sqlite::exec(
        company,
        "INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO], MES_OPERATIVO, PERIODO, SECUENCIA, "
        "FECHA, CUENTA, DETALLE, IMPORTE, [DEBE-HABER], UNEGOCIO, IdVendedor, VENCIMIENTO) VALUES "
        "('FC', '0001', '00000001', 'A', 1, 3, 2026, 1, '2026-03-02 00:00:00', '1120100001', 'FACTURA A 0001-00000001', "
        "121000, 'D', '   1', '   1', '2026-04-01 00:00:00'), "
        "('FC', '0001', '00000001', 'A', 1, 3, 2026, 2, '2026-03-02 00:00:00', '4110100001', 'FACTURA A 0001-00000001', "
        "100000, 'H', '   1', '   1', NULL), "
        "('FC', '0001', '00000001', 'A', 1, 3, 2026, 3, '2026-03-02 00:00:00', '2130100001', 'FACTURA A 0001-00000001', "
        "21000, 'H', '   1', '   1', NULL), "
        "('AS', '0001', '00000001', 'X', 2, 3, 2026, 1, '2026-03-03 00:00:00', '1110900001', 'APORTE GERENCIA', "
        "500000, 'D', '   1', NULL, NULL)");
    sqlite::exec(company, "COMMIT");
    // Runs on the other handle, outside the transaction above. The company name is bound as a
    // parameter, which ties the notification to this database whatever name the options gave it.
    sqlite::exec(statistics,
                 "INSERT INTO MA_NOTIFICACIONES_AGENDA (FECHAHORA, DBNAME, TecnicoDestino, idTECNICO, Tecnico, idTECNICO1, "
                 "Tecnico1, TC, NroComprobante, IdComplemento, Estado, Cliente) VALUES ('2026-03-06 09:05:00', ?, '   1', "
                 "'   2', 'CARLOS RODRIGUEZ', '   1', 'JUAN PEREZ', 'OT', '000100000001X', 0, 'EN CURSO', '1120100001')",
                 {companyName});
}

} // namespace schema
