// The embedded schema: installation, the server's constraint behaviour, row security views.
#include "schema/Fixtures.h"
#include "schema/Installer.h"
#include "schema/SqliteUtil.h"

#include "base/VbError.h"
#include "platform/ado/Ado.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

struct RawDb {
    sqlite3* db = nullptr;
    RawDb() { db = schema::sqlite::open(QStringLiteral(":memory:")); }
    ~RawDb() { schema::sqlite::close(db); }
};

// Runs a statement, answering SQLite's error text (empty on success).
QString tryExec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    QString out;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) out = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
    sqlite3_free(err);
    return out;
}

int extendedError(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return sqlite3_extended_errcode(db);
}

} // namespace

TEST(SchemaInstall, InstallsEveryScriptOnceAndAgainWithoutError) {
    RawDb raw;
    const QStringList first = schema::InstallCompany(raw.db);
    EXPECT_EQ(first, schema::Scripts(schema::Database::Company));
    EXPECT_GE(first.size(), 9);
    EXPECT_TRUE(schema::InstallCompany(raw.db).isEmpty()); // nothing left to do
    QStringList porNombre = first;
    porNombre.sort(Qt::CaseInsensitive);
    EXPECT_EQ(schema::AppliedScripts(raw.db), porNombre);

    RawDb stats;
    EXPECT_FALSE(schema::InstallStatistics(stats.db).isEmpty());
    EXPECT_TRUE(schema::InstallStatistics(stats.db).isEmpty());
    EXPECT_TRUE(schema::sqlite::tableExists(stats.db, QStringLiteral("MA_NOTIFICACIONES_AGENDA")));
    EXPECT_FALSE(schema::sqlite::tableExists(stats.db, QStringLiteral("MA_CUENTAS")));
}

// The constraints the data layer maps to the server's errors: duplicate key (2627), over-long
// text (8152, from "CHECK constraint failed: length(...)"), and keys compared as the server does.
TEST(SchemaConstraints, DuplicateKeysFailWhateverTheCaseOrTrailingBlanks) {
    schema::TestDatabases dbs;
    sqlite3* db = dbs.company();
    struct Case {
        const char* sql;
        int expected;
    } cases[] = {
        // settings keys are unique without regard to case
        {"INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'minutosagenda', '15')",
         SQLITE_CONSTRAINT_UNIQUE},
        {"INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1120100001 ', 'OTRO')", SQLITE_CONSTRAINT_PRIMARYKEY},
        {"INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA) VALUES ('admin', 'kv000lm')", SQLITE_CONSTRAINT_PRIMARYKEY},
        {"INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO) VALUES ('ot', '999000000000X', 0)",
         SQLITE_CONSTRAINT_UNIQUE},
        {"INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO) VALUES (1, '   1')", SQLITE_CONSTRAINT_PRIMARYKEY},
        {"INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA) VALUES ('OT', '0001', '00000001', 'x')",
         SQLITE_CONSTRAINT_PRIMARYKEY},
        {"INSERT INTO V_MV_CRONOGRAMA (IdComprobanteOrigen, Total_Repeticiones) VALUES ('000100000009X', 1);"
         "INSERT INTO V_MV_CRONOGRAMA (IdComprobanteOrigen, Total_Repeticiones) VALUES ('000100000009X', 1)",
         SQLITE_CONSTRAINT_UNIQUE},
        // numbers read as the largest plus one before a save: the second save is refused
        {"INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, SECUENCIA) VALUES ('OT', '000100000001X', 2)",
         SQLITE_CONSTRAINT_UNIQUE},
        {"INSERT INTO V_MV_DIARIOS (IDDIARIO, TC, IDCOMPROBANTE) VALUES (1, 'OT', '000100000001X')",
         SQLITE_CONSTRAINT_UNIQUE},
        // distinct keys go in
        {"INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, SECUENCIA) VALUES ('OT', '000100000001X', 0), ('OT', '000100000001X', 0)",
         SQLITE_OK},
        {"INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO) VALUES (1, '   2')", SQLITE_OK},
        {"INSERT INTO V_MV_CRONOGRAMA (IdComprobanteOrigen, Principal) VALUES (NULL, 1);"
         "INSERT INTO V_MV_CRONOGRAMA (IdComprobanteOrigen, Principal) VALUES (NULL, 1)",
         SQLITE_OK},
    };
    for (const Case& c : cases) EXPECT_EQ(extendedError(db, c.sql), c.expected) << c.sql;
}

TEST(SchemaConstraints, OverLongTextFailsAsTruncationAndStoresNothing) {
    schema::TestDatabases dbs;
    sqlite3* db = dbs.company();
    const qint64 before = dbs.count(db, QStringLiteral("MA_CUENTAS"));
    const QString err = tryExec(db, "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1234567890123456', 'X')");
    EXPECT_TRUE(err.startsWith(QStringLiteral("CHECK constraint failed: length(CODIGO)"))) << err.toStdString();
    EXPECT_EQ(dbs.count(db, QStringLiteral("MA_CUENTAS")), before);

    // the limit itself is accepted, on texts with accents too (characters, not bytes)
    EXPECT_TRUE(
        tryExec(
            db,
            "INSERT INTO V_TA_CAJAS (IdCajas, Descripcion) VALUES ('  10', 'ÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑ')")
            .isEmpty());
    EXPECT_TRUE(
        tryExec(
            db,
            "INSERT INTO V_TA_CAJAS (IdCajas, Descripcion) VALUES ('  11', 'ÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑ')")
            .startsWith(QStringLiteral("CHECK constraint failed: length(")));
    // texts of unlimited length stay unlimited
    const QByteArray longText = "UPDATE TA_CONFIG_FORM SET VALOR = '" + QByteArray(20000, 'x') + "'";
    EXPECT_TRUE(tryExec(db, longText.constData()).isEmpty());
}

TEST(SchemaConstraints, TextKeysCompareWithoutCaseOrTrailingBlanks) {
    schema::TestDatabases dbs;
    EXPECT_EQ(dbs.scalar(dbs.company(), QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'MinutosAgenda  '"))
                  .toString(),
              QStringLiteral("30"));
    EXPECT_EQ(dbs.count(dbs.company(), QStringLiteral("V_MV_CPTE"),
                        QStringLiteral("TC = 'ot  ' AND IDCOMPROBANTE = '999000000000x'")),
              1);
    // leading blanks matter: "   1" is not "1"
    EXPECT_EQ(dbs.count(dbs.company(), QStringLiteral("V_TA_TECNICOS"), QStringLiteral("IdTecnico = '1'")), 0);
    EXPECT_EQ(dbs.count(dbs.company(), QStringLiteral("V_TA_TECNICOS"), QStringLiteral("IdTecnico = '   1'")), 1);
}

// Maintenance intervals written as empty texts count as 0, as the server stores them.
TEST(SchemaConstraints, EmptyMaintenanceIntervalsAreZero) {
    schema::TestDatabases dbs;
    dbs.exec(dbs.company(), QStringLiteral("INSERT INTO MA_PROGRAMACION_MANTENIMIENTO (Codigo, SECUENCIA, CadaHs, CadaMes) "
                                           "VALUES ('EQ000001', 1, '', '6')"));
    EXPECT_EQ(dbs.count(dbs.company(), QStringLiteral("MA_PROGRAMACION_MANTENIMIENTO"), QStringLiteral("CadaHs > 0")), 0);
    EXPECT_EQ(dbs.count(dbs.company(), QStringLiteral("MA_PROGRAMACION_MANTENIMIENTO"), QStringLiteral("CadaMes = 6")), 1);
    dbs.exec(dbs.company(),
             QStringLiteral("UPDATE MA_PROGRAMACION_MANTENIMIENTO SET CadaMes = ' ' WHERE Codigo = 'EQ000001'"));
    EXPECT_EQ(dbs.count(dbs.company(), QStringLiteral("MA_PROGRAMACION_MANTENIMIENTO"),
                        QStringLiteral("CadaMes = 0 AND CadaHs = 0")),
              1);
}

// Row security: the SS_ views offer the columns of their tables and hide confidential rows.
TEST(SchemaRowSecurity, ViewsExistWithTheTablesColumnsAndHideConfidentialRows) {
    schema::TestDatabases dbs;
    sqlite3* db = dbs.company();
    struct Pair {
        const char* table;
        const char* view;
    } pairs[] = {{"MA_CUENTAS", "SS_MA_CUENTAS"},
                 {"V_TA_DEPOSITO", "SS_V_TA_DEPOSITO"},
                 {"MV_ASIENTOS", "SS_MV_ASIENTOS"},
                 {"V_TA_FAMILIAS", "SS_V_TA_FAMILIAS"},
                 {"V_TA_CAJAS", "SS_V_TA_CAJAS"},
                 {"AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO"},
                 {"AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO"}};
    dbs.exec(db,
             QStringLiteral(
                 "INSERT INTO AC_CUENTASDIARIO (CUENTA, FECHA, DEBE) VALUES ('1110900001', '2026-03-03 00:00:00', 500000), "
                 "('1110100001', '2026-03-03 00:00:00', 1000)"));
    dbs.exec(
        db,
        QStringLiteral(
            "INSERT INTO AC_CUENTASDIARIO_CCOSTO (CUENTA, FECHA, CCOSTO, DEBE) VALUES ('1110900001', '2026-03-03 00:00:00', '   1', 5)"));
    for (const Pair& p : pairs) {
        const auto cols = [&](const char* name) {
            return schema::sqlite::column(db, QByteArray("SELECT name FROM pragma_table_info('") + name + "')");
        };
        EXPECT_EQ(cols(p.view), cols(p.table)) << p.view;
        const qint64 all = dbs.count(db, QString::fromLatin1(p.table));
        const qint64 visible = dbs.count(db, QString::fromLatin1(p.view));
        EXPECT_GT(all, 0) << p.table;
        EXPECT_LT(visible, all) << p.view << " shows every row";
    }
    EXPECT_EQ(dbs.count(db, QStringLiteral("SS_MA_CUENTAS"), QStringLiteral("CODIGO IN ('1120100003', '1110900001')")), 0);
    EXPECT_EQ(dbs.count(db, QStringLiteral("SS_MV_ASIENTOS"), QStringLiteral("CUENTA = '1110900001'")), 0);
    EXPECT_EQ(dbs.count(db, QStringLiteral("SS_MV_ASIENTOS"), QStringLiteral("CUENTA = '1120100001'")), 1);
}

// The installer on a connection of the data layer, and the users' stored passwords.
TEST(SchemaInstall, OnAnEmbeddedConnectionAndWithEncodedPasswords) {
    schema::TestDatabases dbs;
    auto cn = std::make_shared<ado::Connection>();
    cn->Open(dbs.companyConnectionString());
    EXPECT_TRUE(schema::InstallCompany(*cn).isEmpty()); // already complete
    ado::Connection closed;
    EXPECT_THROW(schema::InstallCompany(closed), base::VbError);

    const QString stored =
        dbs.scalar(dbs.company(), QStringLiteral("SELECT Password FROM TA_USUARIOS WHERE NOMBRE = 'MGOMEZ'")).toString();
    EXPECT_NE(stored, QStringLiteral("maria")); // never in the clear
    EXPECT_EQ(inhouse::gUtil().DecodificaClave(stored), QStringLiteral("maria"));
}

// Through the data layer the same refusals arrive as the server's errors: 2627 and 8152.
TEST(SchemaConstraints, ReachTheProgramAsTheServersErrors) {
    schema::TestDatabases dbs;
    auto cn = std::make_shared<ado::Connection>();
    cn->Open(dbs.companyConnectionString());
    struct Case {
        const char* sql;
        long native;
    } cases[] = {
        {"INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'MINUTOSAGENDA ', '15')",
         ado::native::DuplicateKey},
        {"INSERT INTO MA_CUENTASADIC (CODIGO, CALLE) VALUES ('1120100009', 'AVENIDA DEL LIBERTADOR GENERAL SAN MARTIN 14500 PISO 3')",
         ado::native::Truncation},
        {"UPDATE V_TA_TECNICOS SET IdTecnico = '12345' WHERE IdTecnico = '   1'", ado::native::Truncation},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(cn->Execute(QString::fromLatin1(c.sql)), base::VbError) << c.sql;
        ASSERT_GE(cn->Errors().Count(), 1) << c.sql;
        EXPECT_EQ(cn->Errors().Item(0).NativeError, c.native) << c.sql;
    }
    EXPECT_EQ(dbs.count(dbs.company(), QStringLiteral("MA_CUENTASADIC"), QStringLiteral("CODIGO = '1120100009'")), 0);
}

TEST(SchemaInstall, ADatabaseOfAnEarlierVersionKeepsItsPrintSettings) {
    // A database installed before the print destination became a word: its table as it was then,
    // with a row, and the later script not yet applied.
    RawDb raw;
    schema::InstallCompany(raw.db);
    schema::sqlite::exec(
        raw.db, "DROP TABLE TA_CONFIG_IMP_CPTE; "
                "CREATE TABLE TA_CONFIG_IMP_CPTE (ID INTEGER PRIMARY KEY AUTOINCREMENT, TC VARCHAR(4), LETRA CHAR(1), "
                "USUARIO VARCHAR(50), IMPRESORA VARCHAR(255), CANTCOPIAS INT DEFAULT 1, CANTLINEAS INT DEFAULT 0, "
                "DESTINODEFAULT INT DEFAULT 0); "
                "INSERT INTO TA_CONFIG_IMP_CPTE (ID, TC, LETRA, IMPRESORA, CANTCOPIAS, CANTLINEAS, DESTINODEFAULT) "
                "VALUES (7, 'FC', 'A', 'HP|USB001', 2, 20, 1); "
                "DELETE FROM SCHEMA_VERSION WHERE Archivo = 'company/150_stock_units.sql'");
    EXPECT_EQ(schema::InstallCompany(raw.db), QStringList{QStringLiteral("company/150_stock_units.sql")});
    EXPECT_EQ(schema::sqlite::scalar(raw.db, "SELECT CANTLINEAS FROM TA_CONFIG_IMP_CPTE WHERE ID = 7 AND TC = 'fc  ' AND "
                                             "IMPRESORA = 'HP|USB001'")
                  .toInt(),
              20);
    schema::sqlite::exec(raw.db, "INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, DESTINODEFAULT) VALUES ('PR', 'X', 'E-M@ail')");
    EXPECT_EQ(schema::sqlite::scalar(raw.db, "SELECT DESTINODEFAULT FROM TA_CONFIG_IMP_CPTE WHERE TC = 'PR'").toString(),
              QStringLiteral("E-M@ail"));
    EXPECT_EQ(schema::sqlite::scalar(raw.db, "SELECT MAX(ID) FROM TA_CONFIG_IMP_CPTE").toInt(), 8);
}

// The views that pick vouchers by a literal type list a voucher whatever the alignment its type was
// stored in by the suite's other programs ("OT  " or "  OT"); other types stay out.
TEST(SchemaViews, VouchersStoredInEitherAlignmentAreListed) {
    schema::TestDatabases dbs;
    sqlite3* db = dbs.company();
    struct Case {
        const char* tipo;
        const char* vista;
        const char* otro;
    } cases[] = {
        {"OT", "V_OT_Pendientes", "NP"},
        {"PR", "V_PR_PENDIENTES", "OT"},
        {"RM", "V_REMITOSPENDIENTES2", "FC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vista);
        const QString tipo = QString::fromLatin1(c.tipo);
        const QString antes = QString::number(dbs.count(db, QString::fromLatin1(c.vista)));
        int n = 0;
        for (const QString& forma : {tipo.leftJustified(4), tipo.rightJustified(4), QString::fromLatin1(c.otro)}) {
            dbs.exec(db, QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, ANULADA, "
                                        "FINALIZADA) VALUES (?, ?, 0, '2026-03-04 00:00:00', '1120100001', 0, 0)"),
                     {forma, QStringLiteral("77770000%1X").arg(++n, 4, 10, QLatin1Char('0'))});
        }
        EXPECT_EQ(dbs.count(db, QString::fromLatin1(c.vista), QStringLiteral("IDCOMPROBANTE LIKE '77770000%'")), 2);
        dbs.exec(db, QStringLiteral("DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE LIKE '77770000%'"));
        EXPECT_EQ(QString::number(dbs.count(db, QString::fromLatin1(c.vista))), antes);
    }
    dbs.exec(db, QStringLiteral("INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDARTICULO, "
                                "CANTIDAD) VALUES ('NP  ', '777700000001X', 0, 1, 'A1', 2), ('  NP', '777700000002X', 0, 1, "
                                "'A1', 2), ('OT  ', '777700000003X', 0, 1, 'A1', 2)"));
    EXPECT_EQ(dbs.count(db, QStringLiteral("VT_V_MV_Insumos_NPPendiente"), QStringLiteral("IDCOMPROBANTE LIKE '77770000%'")),
              2);
}

// Inside the transaction of an upgrade, a script is not made a savepoint of its own: the engine
// would keep aside every page it changes, twice the work for a script that rewrites a big table,
// and a failure rolls the whole upgrade back anyway. The one script whose refusal is judged on the
// file as it was before it keeps its savepoint; on their own, the scripts are one transaction each.
TEST(SchemaInstall, InsideACallersTransactionOnlyAScriptJudgedAfterItsFailureIsASavepoint) {
    RawDb raw;
    schema::InstallCompany(raw.db);
    const char* pendientes = "DELETE FROM SCHEMA_VERSION WHERE Archivo IN ('company/232_workorders_earlier_forms.sql', "
                             "'company/240_status_recording_number.sql', 'company/276_work_order_list_indexes.sql')";
    QStringList savepoints;
    sqlite3_trace_v2(
        raw.db, SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void*, void* x) {
            const QString sql = QString::fromUtf8(static_cast<const char*>(x)).trimmed();
            if (sql.startsWith(QLatin1String("SAVEPOINT"), Qt::CaseInsensitive))
                static_cast<QStringList*>(ctx)->append(sql);
            return 0;
        },
        &savepoints);

    schema::sqlite::exec(raw.db, pendientes);
    schema::sqlite::exec(raw.db, "BEGIN IMMEDIATE");
    EXPECT_EQ(schema::InstallScripts(raw.db, schema::Database::Company, {}).size(), 3);
    schema::sqlite::exec(raw.db, "COMMIT");
    EXPECT_EQ(savepoints.size(), 1) << savepoints.join(QLatin1Char('|')).toStdString();

    savepoints.clear();
    schema::sqlite::exec(raw.db, pendientes);
    EXPECT_EQ(schema::InstallCompany(raw.db).size(), 3);
    EXPECT_EQ(savepoints.size(), 3);
    sqlite3_trace_v2(raw.db, 0, nullptr, nullptr);
}
