// The demo databases as scripts/run leaves them (agenda-demodb into the data folder) open through
// the data-access class exactly as start-up opens them from "@Server=sqlite;@DbName=DEMO": the
// connection string it builds names the bare database, which must lead to the demo file.
#include "tools/demodb/DemoGenerator.h"

#include "base/Paths.h"
#include "data/ActualizaEmbebida.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "schema/Installer.h"
#include "schema/Procedures.h"
#include "schema/SqliteUtil.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <gtest/gtest.h>

namespace {

class DemoStartUp : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        ASSERT_TRUE(datos.isValid());
        anterior = base::dataDir();
        base::setDataDirForTests(datos.path());
        data::resetSesion();
        data::resetBasesDeDatos();
        demodb::Options o;
        o.outDir = base::dataDir();
        o.name = QStringLiteral("DEMO");
        o.tasks = 50;
        o.today = QDate(2026, 3, 5);
        demodb::Generate(o);
        schema::RegisterProcedures();
    }
    void TearDown() override {
        data::resetBasesDeDatos();
        data::resetSesion();
        base::setDataDirForTests(anterior); // the test program's private folder, never the user's
        ScriptedDialogsFixture::TearDown();
    }

    // What start-up does with the start parameters: server and database as given, the database
    // login and password by the suite's rule (both the database name).
    static void abre(data::DB_Dll& db, const QString& nombre, bool validaAdmin, bool muestraError) {
        db.gServidor = QStringLiteral("sqlite");
        db.gDBName = nombre;
        db.gUsuario = nombre;
        db.gUserPassWord = nombre;
        db.OpenServerADODB(false, ado::adUseClient, QString(), validaAdmin, muestraError);
    }

    QTemporaryDir datos;
    QString anterior;
};

} // namespace

TEST_F(DemoStartUp, StartParametersOpenTheDemoFilesOfTheDataFolder) {
    data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
    data::DB_Dll& empresa = data::gBaseDatos();
    abre(empresa, QStringLiteral("DEMO"), true, true);
    ASSERT_TRUE(empresa.gOpenFlag);
    ASSERT_EQ(empresa.gCnn->State(), ado::adStateOpen);
    EXPECT_EQ(empresa.gConnString, QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =DEMO;UId=DEMO;Pwd=DEMO;"));
    // The demo's own rows answer: the administrator of the demo is one, its accounts are there.
    EXPECT_TRUE(empresa.gEsAdmin);
    EXPECT_TRUE(empresa.ExisteTablaDB(QStringLiteral("TA_USUARIOS")));
    EXPECT_GT(empresa.BuscaMaximo(QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("ID")).toDouble(), 0.0);
    std::shared_ptr<ado::Recordset> rs;
    ASSERT_TRUE(empresa.AbrirRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM MA_CUENTAS with(nolock)"), rs));
    EXPECT_GT(rs->Fields()("N").Value().toLongLong(), 0);
    empresa.CierraRecordset(rs);

    // The statistics database, by its name, as the access log opens it.
    data::DB_Dll& estadisticas = data::gBaseEstadisticas();
    abre(estadisticas, QStringLiteral("QZ_ESTADISTICAS"), true, false);
    ASSERT_TRUE(estadisticas.gOpenFlag);
    EXPECT_TRUE(estadisticas.ExisteTablaDB(QStringLiteral("MA_NOTIFICACIONES_AGENDA")));
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(DemoStartUp, AMissingDatabaseIsRefusedNotCreated) {
    // A mistyped name must not leave a new empty company database behind.
    data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
    dlg->queueAnswer(base::vb::No);
    data::DB_Dll& empresa = data::gBaseDatos();
    abre(empresa, QStringLiteral("DEMOS"), true, true);
    EXPECT_FALSE(empresa.gOpenFlag);
    EXPECT_FALSE(QFileInfo::exists(base::findFileNoCase(base::dataDir(), QStringLiteral("DEMOS.db"))));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_FALSE(dlg->questions()[0].prompt.contains(QLatin1String("Pwd=DEMOS")));
}

// The demo database scripts/run keeps from an earlier version of the program (here: as it was
// before the states' recorded time) is brought up to date when the program opens it, its rows
// kept and a copy of it as it was beside it.
TEST_F(DemoStartUp, ADemoDatabaseOfAnEarlierVersionIsUpgradedWhenOpened) {
    const QString archivo = QDir(base::dataDir()).filePath(QStringLiteral("DEMO.db"));
    sqlite3* raw = schema::sqlite::open(archivo, false);
    schema::EnsureExtensions(raw);
    schema::sqlite::exec(raw, "DELETE FROM SCHEMA_VERSION WHERE Archivo >= 'company/215'; "
                              "DROP INDEX IX_V_MV_STATUS_ORDEN; ALTER TABLE V_MV_STATUS DROP COLUMN FechaHora_Grabacion");
    const qint64 movimientos = schema::sqlite::scalar(raw, "SELECT COUNT(*) FROM V_MV_STATUS").toLongLong();
    schema::sqlite::close(raw);
    ASSERT_GT(movimientos, 0);

    data::setActualizaEmbebida(&schema::ActualizaAntesDeAbrir);
    data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
    data::DB_Dll& empresa = data::gBaseDatos();
    abre(empresa, QStringLiteral("DEMO"), true, true);
    data::setActualizaEmbebida(nullptr);
    ASSERT_TRUE(empresa.gOpenFlag);
    // The operator is told once, with the copy's place.
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(archivo + QStringLiteral(".copia-v210")))
        << dlg->questions()[0].prompt.toStdString();
    std::shared_ptr<ado::Recordset> rs;
    ASSERT_TRUE(empresa.AbrirRecordset(
        QStringLiteral("SELECT COUNT(*) AS N, COUNT(FechaHora_Grabacion) AS G FROM V_MV_STATUS with(nolock)"), rs));
    EXPECT_EQ(rs->Fields()("N").Value().toLongLong(), movimientos);
    EXPECT_EQ(rs->Fields()("G").Value().toLongLong(), 0);
    empresa.CierraRecordset(rs);
    EXPECT_TRUE(QFile::exists(archivo + QStringLiteral(".copia-v210")));
}
