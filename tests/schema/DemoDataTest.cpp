// The demo-data generator: what it writes, that it is valid and repeatable, and that it never
// overwrites a database by accident.
#include "tools/demodb/DemoGenerator.h"

#include "schema/Cuit.h"
#include "schema/Installer.h"
#include "schema/SqliteUtil.h"

#include "base/VbError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using schema::sqlite::column;
using schema::sqlite::scalar;

struct OpenDb {
    sqlite3* db;
    explicit OpenDb(const QString& path) : db(schema::sqlite::open(path, false)) { schema::EnsureExtensions(db); }
    ~OpenDb() { schema::sqlite::close(db); }
    qint64 count(const QString& sql) const { return scalar(db, sql.toUtf8()).toLongLong(); }
};

demodb::Options smallOptions(const QString& dir) {
    demodb::Options o;
    o.outDir = dir;
    o.name = QStringLiteral("DEMO");
    o.tasks = 300;
    o.seed = 7;
    o.today = QDate(2026, 3, 5);
    return o;
}

// A digest of the rows of the tables most of the program reads.
QByteArray digest(const QString& file) {
    OpenDb d(file);
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const char* sql : {"SELECT * FROM V_MV_CPTETAREAS ORDER BY ID", "SELECT * FROM V_MV_CPTE ORDER BY ID",
                            "SELECT * FROM MA_CUENTAS ORDER BY CODIGO", "SELECT * FROM MV_ASIENTOS ORDER BY ID",
                            "SELECT * FROM MV_AGENDANOVEDADES ORDER BY ID"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(d.db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* t = sqlite3_column_text(st, i);
                h.addData(QByteArrayView(t ? reinterpret_cast<const char*>(t) : "<null>"));
                h.addData(QByteArrayView("|"));
            }
        sqlite3_finalize(st);
    }
    return h.result();
}

} // namespace

TEST(Cuit, CheckDigitAndValidity) {
    struct Case {
        const char* cuit;
        bool valid;
    } cases[] = {
        {"30714582360", true},
        {"30-71458236-0", true},
        {"20278451233", true},
        {"30714582361", false},
        {"3071458236", false},
        {"307145823600", false},
        {"30-7145823A-0", false},
        {"", false},
        // 11 - sum % 11 = 11 gives 0; = 10 admits no digit at all
        {"20000000060", true},
        {"20000000011", false},
        {"20000000010", false},
    };
    for (const Case& c : cases) EXPECT_EQ(schema::IsValidCuit(QString::fromLatin1(c.cuit)), c.valid) << c.cuit;
    EXPECT_EQ(schema::CuitCheckDigit(QStringLiteral("3071458236")), 0);
    EXPECT_EQ(schema::CuitCheckDigit(QStringLiteral("2027845123")), 3);
    EXPECT_EQ(schema::CuitCheckDigit(QStringLiteral("2000000001")), -1);
    EXPECT_EQ(schema::CuitCheckDigit(QStringLiteral("20000000X0")), -1);
}

TEST(DemoData, WritesEveryAreaWithValidRows) {
    QTemporaryDir dir;
    const demodb::Result r = demodb::Generate(smallOptions(dir.path()));
    EXPECT_EQ(r.companyFile, QDir(dir.path()).absoluteFilePath(QStringLiteral("DEMO.db")));
    EXPECT_TRUE(QFile::exists(r.statisticsFile));
    EXPECT_FALSE(QFile::exists(r.companyFile + QStringLiteral(".tmp")));
    EXPECT_EQ(r.tasks, 300);

    OpenDb d(r.companyFile);
    // every check constraint (lengths) holds on what was written
    EXPECT_EQ(scalar(d.db, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    EXPECT_EQ(d.count(QStringLiteral("SELECT COUNT(*) FROM SCHEMA_VERSION")),
              schema::Scripts(schema::Database::Company).size());

    for (const char* table : {"TA_CONFIGURACION",
                              "TA_USUARIOS",
                              "V_TA_TECNICOS",
                              "V_TA_VENDEDORES",
                              "V_TA_STATUS",
                              "V_TA_TAREAS",
                              "V_TA_CPTE",
                              "VT_CLIENTES",
                              "VT_PROVEEDORES",
                              "MA_CONTACTOS",
                              "V_MA_MANTENIMIENTOS",
                              "V_MV_CPTE",
                              "V_MV_CPTETAREAS",
                              "V_MV_DIARIOS",
                              "V_MV_STATUS",
                              "V_MV_CRONOGRAMA",
                              "MV_AGENDANOVEDADES",
                              "CalendarEvents",
                              "MV_AGENDA",
                              "MV_ASIENTOS",
                              "VE_SALDOSCTA_UNEG",
                              "VE_CPTES_IMPAGOS",
                              "MV_APLICACION",
                              "V_ChequesEnCartera",
                              "V_ChequesFirmados",
                              "C_MV_CPTE",
                              "V_REMITOSPENDIENTES2",
                              "VE_CPTES_CREDITOS_PENDIENTES",
                              "V_MA_ARTICULOS",
                              "V_MA_PRECIOS",
                              "V_MV_STOCK",
                              "STK_SERIES_Y_LOTES",
                              "MA_CALENDARIO",
                              "MV_AGENDAMEMO",
                              "V_OT_Pendientes"})
        EXPECT_GT(d.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))), 0) << table;

    // tasks in every state and every priority; the placeholder order and tasks hanging on it
    EXPECT_EQ(d.count(QStringLiteral("SELECT COUNT(DISTINCT IDESTADO) FROM V_MV_CPTETAREAS")), 7);
    EXPECT_EQ(column(d.db, "SELECT DISTINCT PRIORIDAD FROM V_MV_CPTETAREAS ORDER BY 1"),
              (QVariantList{qint64(1), qint64(2), qint64(3), qint64(4)}));
    EXPECT_EQ(d.count(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = '999000000000X'")),
              1);
    EXPECT_GT(d.count(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = '999000000000X'")), 0);
    // every task hangs on an existing order, every worked-hours row on an existing task's order
    EXPECT_EQ(d.count(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTETAREAS T WHERE NOT EXISTS (SELECT 1 FROM V_MV_CPTE C "
                                     "WHERE C.TC = T.TC AND C.IDCOMPROBANTE = T.IDCOMPROBANTE)")),
              0);
    // a supply line of an order holds the unit's price with and without VAT, and its total is the
    // price with VAT times the quantity
    EXPECT_GT(d.count(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEINSUMOS WHERE TC = 'OT' AND CANTIDAD > 1")), 0);
    EXPECT_EQ(d.count(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEINSUMOS WHERE TC = 'OT' AND (ABS(TOTAL - IMPORTE * "
                                     "CANTIDAD) > 0.01 OR ABS(IMPORTE - IMPORTE_S_IVA * 1.21) > 0.01)")),
              0);
    // an order's amounts are those a task save recomputes from its lines: each line's amount
    // without VAT once, plus the supplies and other concepts, and the VAT at the order's rate (the
    // placeholder order of tasks not yet given one is no order of its own)
    EXPECT_EQ(
        d.count(QStringLiteral(
            "SELECT COUNT(*) FROM V_MV_CPTE C WHERE C.TC = 'OT' AND C.IDCOMPROBANTE <> '999000000000X' AND EXISTS (SELECT 1 FROM V_MV_CPTETAREAS T WHERE "
            "T.TC = C.TC AND T.IDCOMPROBANTE = C.IDCOMPROBANTE) AND (ABS(C.IMPORTESERVICIOS - (SELECT "
            "SUM(T.VALORHORA_S_IVA) FROM V_MV_CPTETAREAS T WHERE T.TC = C.TC AND T.IDCOMPROBANTE = "
            "C.IDCOMPROBANTE)) > 0.005 OR ABS(C.IMPORTE_S_IVA - C.IMPORTESERVICIOS - IFNULL(C.IMPORTEINSUMOS, 0) - "
            "IFNULL(C.IMPORTEOTROSCONCEPTOS, 0)) > 0.005 OR ABS(C.IMPORTEIVA - C.IMPORTE_S_IVA * C.ALICIVA / 100.0) "
            "> 0.005 OR ABS(C.IMPORTE - C.IMPORTE_S_IVA - C.IMPORTEIVA) > 0.005 OR ABS(C.NETOGRAVADO - "
            "C.IMPORTE_S_IVA) > 0.005)")),
        0);
    // the numbering book continues after the last order written
    EXPECT_EQ(
        d.count(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'OT'")),
        d.count(QStringLiteral("SELECT MAX(CAST(NUMERO AS INTEGER)) FROM V_MV_CPTE WHERE TC = 'OT' AND SUCURSAL = '0001'")));
    // the ledger balances: debits equal credits
    EXPECT_NEAR(
        scalar(d.db, "SELECT SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE -IMPORTE END) FROM MV_ASIENTOS").toDouble(),
        0.0, 1.0);

    // valid CUITs for every customer and supplier, and for the company
    const QVariantList cuits = column(d.db, "SELECT NUMERO_DOCUMENTO FROM MA_CUENTASADIC");
    EXPECT_GE(cuits.size(), 40);
    for (const QVariant& c : cuits) EXPECT_TRUE(schema::IsValidCuit(c.toString())) << c.toString().toStdString();
    EXPECT_TRUE(schema::IsValidCuit(scalar(d.db, "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'cuit'").toString()));

    // row security on generated data: a confidential account is visible only in the table
    EXPECT_LT(d.count(QStringLiteral("SELECT COUNT(*) FROM SS_MA_CUENTAS")),
              d.count(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")));

    OpenDb s(r.statisticsFile);
    EXPECT_EQ(
        scalar(s.db, "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'TimeOut' AND Grupo = 'BaseDeDatos'").toString(),
        QStringLiteral("90"));
    EXPECT_GT(s.count(QStringLiteral("SELECT COUNT(*) FROM MA_NOTIFICACIONES_AGENDA WHERE DBNAME = 'DEMO'")), 0);

    // Each notice names the state its order's movements leave it in (the latest by time, then by
    // movement number), never a state the order did not reach.
    const QList<QVariantList> avisos = schema::sqlite::rows(
        s.db, "SELECT NroComprobante, Estado FROM MA_NOTIFICACIONES_AGENDA WHERE DBNAME = 'DEMO' ORDER BY ID");
    ASSERT_FALSE(avisos.isEmpty());
    for (const QVariantList& a : avisos) {
        const QString ultimo =
            scalar(d.db,
                   "SELECT E.DESCRIPCION FROM V_MV_STATUS S JOIN V_TA_STATUS E ON E.CODIGOESTADO = S.IDESTADO WHERE "
                   "S.TC = 'OT' AND S.IDCOMPROBANTE = ? ORDER BY S.FECHAHORA DESC, S.NROMOV DESC LIMIT 1",
                   {a.value(0)})
                .toString()
                .trimmed();
        EXPECT_EQ(a.value(1).toString().trimmed(), ultimo) << a.value(0).toString().toStdString();
    }
}

TEST(DemoData, SameSeedAndDateGiveTheSameData) {
    QTemporaryDir a, b, c;
    demodb::Options o = smallOptions(a.path());
    const QString first = demodb::Generate(o).companyFile;
    o.outDir = b.path();
    const QString second = demodb::Generate(o).companyFile;
    o.outDir = c.path();
    o.seed = 8;
    const QString other = demodb::Generate(o).companyFile;
    EXPECT_EQ(digest(first), digest(second));
    EXPECT_NE(digest(first), digest(other));
}

TEST(DemoData, RefusesToOverwriteWithoutForceAndRejectsBadOptions) {
    QTemporaryDir dir;
    demodb::Options o = smallOptions(dir.path());
    const QString file = demodb::Generate(o).companyFile;
    const QByteArray before = digest(file);

    o.seed = 99;
    try {
        demodb::Generate(o);
        FAIL() << "overwrote an existing database";
    } catch (const base::VbError& e) {
        EXPECT_TRUE(e.Description().contains(QStringLiteral("--force"))) << e.Description().toStdString();
    }
    EXPECT_EQ(digest(file), before);

    o.force = true;
    demodb::Generate(o);
    EXPECT_NE(digest(file), before);

    // A second company on the same server shares the statistics database: its rows are added,
    // the first company's stay.
    demodb::Options second = smallOptions(dir.path());
    second.name = QStringLiteral("SUCURSAL");
    const QString stats = demodb::Generate(second).statisticsFile;
    {
        OpenDb s(stats);
        EXPECT_GT(s.count(QStringLiteral("SELECT COUNT(*) FROM MA_NOTIFICACIONES_AGENDA WHERE DBNAME = 'DEMO'")), 0);
        EXPECT_GT(s.count(QStringLiteral("SELECT COUNT(*) FROM MA_NOTIFICACIONES_AGENDA WHERE DBNAME = 'SUCURSAL'")), 0);
    }

    for (const QString& bad :
         {QStringLiteral("../fuera"), QStringLiteral("a/b"), QStringLiteral(""), QStringLiteral("QZ_ESTADISTICAS")}) {
        demodb::Options b = smallOptions(dir.path());
        b.name = bad;
        b.force = true;
        EXPECT_THROW(demodb::Generate(b), base::VbError) << bad.toStdString();
    }
    demodb::Options zero = smallOptions(dir.path());
    zero.tasks = 0;
    EXPECT_THROW(demodb::Generate(zero), base::VbError);
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("fuera.db"))));
}
