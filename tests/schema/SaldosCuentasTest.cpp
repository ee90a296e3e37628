// The balances a company file keeps by account and business unit are the sums of its ledger,
// whoever writes the lines and however: the demo generator (which writes with the triggers set
// aside), lines added, changed, moved and removed one by one and in bulk (with the ledger's odd
// rows: lines without an amount, without a unit, of an account outside the chart, of neither side),
// and the upgrade of a file made before the balances were kept.
#include "tools/demodb/DemoGenerator.h"

#include "schema/Installer.h"
#include "schema/SqliteUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The views as they read the ledger before the balances were kept.
const char kDelMayorPorUnidad[] =
    "SELECT A.CUENTA, C.DESCRIPCION, SUM(CASE WHEN A.[DEBE-HABER] = 'D' THEN A.IMPORTE ELSE 0 END), "
    "SUM(CASE WHEN A.[DEBE-HABER] = 'H' THEN A.IMPORTE ELSE 0 END), "
    "SUM(CASE WHEN A.[DEBE-HABER] = 'D' THEN A.IMPORTE ELSE -A.IMPORTE END), A.UNEGOCIO, C.TIPOVISTA "
    "FROM MV_ASIENTOS A INNER JOIN MA_CUENTAS C ON C.CODIGO = A.CUENTA GROUP BY A.CUENTA, A.UNEGOCIO";
const char kGuardadosPorUnidad[] =
    "SELECT CUENTA, DESCRIPCION, TOTALDEBE, TOTALHABER, SALDO, UNEGOCIO, TIPOVISTA FROM VE_SALDOSCTA_UNEG";
const char kDelMayor[] =
    "SELECT A.CUENTA, SUM(CASE WHEN A.[DEBE-HABER] = 'D' THEN A.IMPORTE ELSE -A.IMPORTE END) FROM MV_ASIENTOS A "
    "GROUP BY A.CUENTA";
const char kGuardados[] = "SELECT CUENTA, SALDO FROM VE_SALDOSCTA";

// Each row as text, amounts to the four decimals of money, sorted.
QStringList filasSaldos(sqlite3* db, const char* sql) {
    QStringList out;
    for (const QVariantList& r : schema::sqlite::rows(db, sql)) {
        QStringList c;
        for (const QVariant& v : r) {
            if (v.isNull()) c << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                c << QString::number(v.toDouble(), 'f', 4);
            else c << v.toString();
        }
        out << c.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

struct ArchivoSaldos {
    sqlite3* db;
    explicit ArchivoSaldos(const QString& path) : db(schema::sqlite::open(path, false)) { schema::EnsureExtensions(db); }
    ~ArchivoSaldos() { schema::sqlite::close(db); }
    void exec(const QByteArray& sql) const { schema::sqlite::exec(db, sql); }
    qint64 cuenta(const char* sql) const { return schema::sqlite::scalar(db, sql).toLongLong(); }
    // The kept balances against the ledger's sums, both views.
    void igualesAlMayor(const char* paso) const {
        SCOPED_TRACE(paso);
        const QStringList mayor = filasSaldos(db, kDelMayorPorUnidad);
        EXPECT_GT(mayor.size(), 10);
        EXPECT_EQ(filasSaldos(db, kGuardadosPorUnidad), mayor);
        EXPECT_EQ(filasSaldos(db, kGuardados), filasSaldos(db, kDelMayor));
    }
};

QString demoSaldos(const QString& carpeta) {
    demodb::Options o;
    o.outDir = carpeta;
    o.name = QStringLiteral("DEMO");
    o.tasks = 1500;
    o.seed = 7;
    o.today = QDate(2026, 3, 5);
    return demodb::Generate(o).companyFile;
}

TEST(SaldosCuentas, LasLineasQueCambianSeSumanComoElMayor) {
    QTemporaryDir dir;
    ArchivoSaldos a(demoSaldos(dir.path()));
    a.igualesAlMayor("generated");
    // A customer of the chart, an account outside it, and odd lines.
    a.exec("INSERT INTO MV_ASIENTOS (CUENTA, [DEBE-HABER], IMPORTE, UNEGOCIO, FECHA) "
           "SELECT MIN(CODIGO), 'D', 0.1, '   9', '2026-03-05 00:00:00' FROM MA_CUENTAS WHERE TIPOVISTA = 'CL'");
    a.exec("INSERT INTO MV_ASIENTOS (CUENTA, [DEBE-HABER], IMPORTE, UNEGOCIO, FECHA) "
           "SELECT MIN(CODIGO), 'd', 0.2, '   9', '2026-03-05 00:00:00' FROM MA_CUENTAS WHERE TIPOVISTA = 'CL'");
    a.exec("INSERT INTO MV_ASIENTOS (CUENTA, [DEBE-HABER], IMPORTE, UNEGOCIO, FECHA) "
           "SELECT MIN(CODIGO), 'h', 1234.5678, NULL, '2026-03-05 00:00:00' FROM MA_CUENTAS WHERE TIPOVISTA = 'CL'");
    a.exec("INSERT INTO MV_ASIENTOS (CUENTA, [DEBE-HABER], IMPORTE, UNEGOCIO, FECHA) "
           "SELECT MAX(CODIGO), 'X', 50, '   1', '2026-03-05 00:00:00' FROM MA_CUENTAS WHERE TIPOVISTA = 'PR'");
    a.exec("INSERT INTO MV_ASIENTOS (CUENTA, [DEBE-HABER], IMPORTE, UNEGOCIO, FECHA) "
           "SELECT MAX(CODIGO), NULL, 7, '   1', '2026-03-05 00:00:00' FROM MA_CUENTAS WHERE TIPOVISTA = 'PR'");
    a.exec("INSERT INTO MV_ASIENTOS (CUENTA, [DEBE-HABER], IMPORTE, UNEGOCIO, FECHA) "
           "VALUES ('9999999999', 'D', 10, '   1', '2026-03-05 00:00:00')");
    // Groups whose lines have no amount: every line a debit (unit 7), every line a credit (8), both (6).
    for (const char* linea : {"'D', NULL, '   7'", "'H', NULL, '   8'", "'D', NULL, '   6'", "'H', NULL, '   6'"})
        a.exec(QByteArray("INSERT INTO MV_ASIENTOS (CUENTA, [DEBE-HABER], IMPORTE, UNEGOCIO, FECHA) SELECT MAX(CODIGO), ") +
               linea + ", '2026-03-05 00:00:00' FROM MA_CUENTAS WHERE TIPOVISTA = 'CL'");
    a.igualesAlMayor("lines added");
    EXPECT_EQ(a.cuenta("SELECT GROUP_CONCAT(TRIM(UNEGOCIO)) FROM VE_SALDOSCTA_UNEG WHERE TOTALDEBE IS NULL"), 7);
    EXPECT_EQ(a.cuenta("SELECT GROUP_CONCAT(TRIM(UNEGOCIO)) FROM VE_SALDOSCTA_UNEG WHERE TOTALHABER IS NULL"), 8);
    EXPECT_EQ(a.cuenta("SELECT COUNT(*) FROM VE_SALDOSCTA_UNEG WHERE SALDO IS NULL"), 3);

    // Changed one by one: amount, side, unit, account; an amount taken away; a column the sums do
    // not read.
    a.exec("UPDATE MV_ASIENTOS SET IMPORTE = IMPORTE + 0.01 WHERE ID IN (SELECT ID FROM MV_ASIENTOS ORDER BY ID LIMIT 3)");
    a.exec("UPDATE MV_ASIENTOS SET [DEBE-HABER] = CASE WHEN [DEBE-HABER] = 'D' THEN 'H' ELSE 'D' END "
           "WHERE ID = (SELECT MAX(ID) - 20 FROM MV_ASIENTOS)");
    a.exec("UPDATE MV_ASIENTOS SET UNEGOCIO = '   9' WHERE ID = (SELECT MAX(ID) - 30 FROM MV_ASIENTOS)");
    a.exec("UPDATE MV_ASIENTOS SET CUENTA = (SELECT MAX(CODIGO) FROM MA_CUENTAS WHERE TIPOVISTA = 'CL') "
           "WHERE ID = (SELECT MAX(ID) - 40 FROM MV_ASIENTOS)");
    a.exec("UPDATE MV_ASIENTOS SET IMPORTE = NULL WHERE ID = (SELECT MAX(ID) - 50 FROM MV_ASIENTOS)");
    a.exec("UPDATE MV_ASIENTOS SET IMPORTE = 3 WHERE IMPORTE IS NULL AND UNEGOCIO = '   8'");
    a.exec("UPDATE MV_ASIENTOS SET FECHA = '2026-03-06 00:00:00' WHERE ID % 11 = 0");
    a.igualesAlMayor("lines changed");
    // In bulk, and a whole group removed.
    a.exec("UPDATE MV_ASIENTOS SET UNEGOCIO = '   2', IMPORTE = IMPORTE * 2 WHERE ID % 5 = 0");
    a.exec("DELETE FROM MV_ASIENTOS WHERE UNEGOCIO = '   9'");
    a.exec("DELETE FROM MV_ASIENTOS WHERE ID % 7 = 0");
    a.igualesAlMayor("lines moved and removed");
    EXPECT_EQ(a.cuenta("SELECT COUNT(*) FROM TA_SALDOS_CUENTAS WHERE UNEGOCIO = '   9'"), 0);
    // Every line back and forth leaves no remainder behind.
    a.exec("UPDATE MV_ASIENTOS SET IMPORTE = IMPORTE + 0.3333");
    a.exec("UPDATE MV_ASIENTOS SET IMPORTE = IMPORTE - 0.3333");
    a.igualesAlMayor("amounts changed and changed back");
}

TEST(SaldosCuentas, LaActualizacionSumaElMayor) {
    QTemporaryDir dir;
    const QString archivo = demoSaldos(dir.path());
    {
        ArchivoSaldos a(archivo);
        // The file as a version before the balances were kept left it: the views read the ledger.
        schema::SetAccountBalancesAside(a.db);
        a.exec("DROP VIEW VE_SALDOSCTA_UNEG");
        a.exec("DROP VIEW VE_SALDOSCTA");
        a.exec("DROP TABLE TA_SALDOS_CUENTAS");
        a.exec("CREATE VIEW VE_SALDOSCTA_UNEG AS SELECT A.CUENTA AS CUENTA, C.DESCRIPCION AS DESCRIPCION, "
               "SUM(CASE WHEN A.[DEBE-HABER] = 'D' THEN A.IMPORTE ELSE 0 END) AS TOTALDEBE, "
               "SUM(CASE WHEN A.[DEBE-HABER] = 'H' THEN A.IMPORTE ELSE 0 END) AS TOTALHABER, "
               "SUM(CASE WHEN A.[DEBE-HABER] = 'D' THEN A.IMPORTE ELSE -A.IMPORTE END) AS SALDO, "
               "A.UNEGOCIO AS UNEGOCIO, C.TIPOVISTA AS TIPOVISTA "
               "FROM MV_ASIENTOS A INNER JOIN MA_CUENTAS C ON C.CODIGO = A.CUENTA GROUP BY A.CUENTA, A.UNEGOCIO");
        a.exec("CREATE VIEW VE_SALDOSCTA AS SELECT A.CUENTA AS CUENTA, "
               "SUM(CASE WHEN A.[DEBE-HABER] = 'D' THEN A.IMPORTE ELSE -A.IMPORTE END) AS SALDO "
               "FROM MV_ASIENTOS A GROUP BY A.CUENTA");
        a.exec("DELETE FROM SCHEMA_VERSION WHERE Archivo = 'company/278_account_balance_totals.sql'");
        a.exec("UPDATE MV_ASIENTOS SET UNEGOCIO = '   2' WHERE ID % 3 = 0");
    }
    const schema::Upgrade u = schema::UpgradeFile(archivo);
    ASSERT_EQ(u.outcome, schema::Upgrade::Outcome::Upgraded) << u.message.toStdString();
    EXPECT_EQ(u.applied, QStringList{QStringLiteral("company/278_account_balance_totals.sql")});
    ArchivoSaldos a(archivo);
    a.igualesAlMayor("upgraded");
    EXPECT_EQ(a.cuenta("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'TR_SALDOS_CUENTAS_%'"), 3);
    a.exec("UPDATE MV_ASIENTOS SET IMPORTE = IMPORTE + 1 WHERE ID % 4 = 0");
    a.igualesAlMayor("changed after the upgrade");
}

} // namespace
