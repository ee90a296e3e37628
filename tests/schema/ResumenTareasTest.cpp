// The task summary's counts a company file keeps are counted from its tables wherever the file
// gets them without its triggers having seen each row: the demo generator, which writes its rows
// with the triggers set aside, and the upgrade of a file made before the counts existed.
#include "support/CuentasResumen.h"
#include "tools/demodb/DemoGenerator.h"

#include "schema/Installer.h"
#include "schema/SqliteUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

struct Archivo {
    sqlite3* db;
    explicit Archivo(const QString& path) : db(schema::sqlite::open(path, false)) { schema::EnsureExtensions(db); }
    ~Archivo() { schema::sqlite::close(db); }
    qint64 cuenta(const char* sql) const { return schema::sqlite::scalar(db, sql).toLongLong(); }
};

TEST(ResumenTareas, ElGeneradorYLaActualizacionCuentanLoQueHay) {
    QTemporaryDir dir;
    demodb::Options o;
    o.outDir = dir.path();
    o.name = QStringLiteral("DEMO");
    o.tasks = 1500;
    o.seed = 11;
    o.today = QDate(2026, 3, 5);
    const QString archivo = demodb::Generate(o).companyFile;
    {
        SCOPED_TRACE("generated");
        Archivo a(archivo);
        EXPECT_EQ(testsupport::ResumenDistintoDeLasTablas(a.db), QStringList{});
        EXPECT_GT(a.cuenta("SELECT TAREAS FROM TA_RESUMEN_TAREAS WHERE CLASE = 'P'"), 100);
        // The triggers are back: a line finished afterwards is counted.
        const qint64 antes = a.cuenta("SELECT TAREAS FROM TA_RESUMEN_TAREAS WHERE CLASE = 'F'");
        schema::sqlite::exec(a.db, "UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = '2026-03-05 10:00:00' WHERE ID = "
                                   "(SELECT MIN(L.ID) FROM V_MV_CPTETAREAS L INNER JOIN V_MV_CPTE H ON L.TC = H.TC AND "
                                   "L.IDCOMPROBANTE = H.IDCOMPROBANTE WHERE H.TC = 'OT' AND H.ANULADA = 0 AND "
                                   "L.FECHAREALFIN IS NULL AND L.IDTAREA IS NOT NULL)");
        EXPECT_EQ(a.cuenta("SELECT TAREAS FROM TA_RESUMEN_TAREAS WHERE CLASE = 'F'"), antes + 1);
        EXPECT_EQ(testsupport::ResumenDistintoDeLasTablas(a.db), QStringList{});
        // The file as a version before the counts left it.
        schema::SetTaskSummaryAside(a.db);
        schema::sqlite::exec(a.db, "DROP TABLE TA_RESUMEN_TAREAS");
        schema::sqlite::exec(a.db, "DELETE FROM SCHEMA_VERSION WHERE Archivo = 'company/270_task_summary_counts.sql'");
        schema::sqlite::exec(a.db, "UPDATE V_MV_CPTETAREAS SET IDTECNICO = '   3' WHERE ID % 7 = 0");
    }
    const schema::Upgrade u = schema::UpgradeFile(archivo);
    ASSERT_EQ(u.outcome, schema::Upgrade::Outcome::Upgraded) << u.message.toStdString();
    EXPECT_EQ(u.applied, QStringList{QStringLiteral("company/270_task_summary_counts.sql")});
    SCOPED_TRACE("upgraded");
    Archivo a(archivo);
    EXPECT_EQ(testsupport::ResumenDistintoDeLasTablas(a.db), QStringList{});
    EXPECT_EQ(a.cuenta("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'TR_RESUMEN_TAREAS_%'"), 9);
}

} // namespace
