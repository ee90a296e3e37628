// Embedded database files made by earlier versions of the program, opened as the program opens
// them (the data-access class on "@Server=sqlite;@DbName=..."): brought up to date in one
// transaction with a copy of the file kept beside it; a newer file refused untouched; an upgrade
// that fails leaves the file as it was.
#include "schema/Installer.h"
#include "schema/Procedures.h"
#include "schema/SqliteUtil.h"

#include "base/Paths.h"
#include "data/ActualizaEmbebida.h"
#include "data/DB_Dll.h"
#include "data/GrabacionMovimientos.h"
#include "data/Sesion.h"
#include "support/DiscoChico.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class Actualizacion : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        ASSERT_TRUE(datos.isValid());
        anterior = base::dataDir();
        base::setDataDirForTests(datos.path());
        data::resetSesion();
        data::resetBasesDeDatos();
        schema::RegisterProcedures();
        data::setActualizaEmbebida(&schema::ActualizaAntesDeAbrir);
        data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
    }
    void TearDown() override {
        data::resetBasesDeDatos();
        data::setActualizaEmbebida(nullptr);
        data::resetSesion();
        base::setDataDirForTests(anterior);
        ScriptedDialogsFixture::TearDown();
    }

    // A company file as the program of that time left it: the first `n` scripts, each recorded,
    // and a row of its own in the tables it has.
    QString archivoConScripts(const QString& nombre, int n) {
        const QString ruta = QDir(base::dataDir()).filePath(nombre + QStringLiteral(".db"));
        sqlite3* db = schema::sqlite::open(ruta);
        schema::EnsureExtensions(db);
        schema::sqlite::exec(db, "CREATE TABLE SCHEMA_VERSION (Archivo VARCHAR(100) NOT NULL PRIMARY KEY, Version INT, "
                                 "Aplicado DATETIME)");
        const QStringList scripts = schema::Scripts(schema::Database::Company);
        for (int i = 0; i < n; ++i) {
            QFile f(QStringLiteral(":/schema/") + scripts[i]);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << scripts[i].toStdString();
            schema::sqlite::exec(db, f.readAll());
            schema::sqlite::exec(db, "INSERT INTO SCHEMA_VERSION VALUES (?, ?, '2026-01-01 00:00:00')",
                                 {scripts[i], scripts[i].section('/', 1).section('_', 0, 0).toInt()});
        }
        schema::sqlite::exec(db, "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'DE_ANTES', 'SI')");
        if (schema::sqlite::tableExists(db, QStringLiteral("V_MV_STATUS")))
            schema::sqlite::exec(db, "INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, "
                                     "FECHAHORA, USUARIO, SECUENCIA) VALUES (1, '   1', 'OT', '000100000001X', '   1', "
                                     "'   5', '2026-01-02 10:00:00', 'ADMIN', 1)");
        schema::sqlite::close(db);
        return ruta;
    }
    // Opens the company connection on the file as the start-up does.
    bool abre(const QString& nombre) {
        data::DB_Dll& db = data::gBaseDatos();
        db.gServidor = QStringLiteral("sqlite");
        db.gDBName = nombre;
        db.gUsuario = nombre;
        db.gUserPassWord = nombre;
        db.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
        return db.gOpenFlag && db.Conectada();
    }
    static QStringList aplicados(const QString& ruta) {
        sqlite3* db = schema::sqlite::open(ruta, false);
        schema::EnsureExtensions(db);
        const QStringList r = schema::AppliedScripts(db);
        schema::sqlite::close(db);
        return r;
    }
    static QVariant valor(const QString& ruta, const char* sql) {
        sqlite3* db = schema::sqlite::open(ruta, false);
        schema::EnsureExtensions(db);
        const QVariant v = schema::sqlite::scalar(db, sql);
        schema::sqlite::close(db);
        return v;
    }
    static QByteArray huella(const QString& ruta) {
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    QStringList copias(const QString& nombre) const {
        return QDir(base::dataDir())
            .entryList({QStringLiteral("*") + nombre + QStringLiteral(".db.copia-*")}, QDir::Files | QDir::Hidden);
    }
    QStringList mensajes() const {
        QStringList r;
        for (const auto& q : dlg->questions()) r << q.prompt;
        return r;
    }

    QTemporaryDir datos;
    QString anterior;
};

TEST_F(Actualizacion, UnArchivoDeCadaVersionAnteriorSeActualizaAlAbrirlo) {
    const QStringList todos = schema::Scripts(schema::Database::Company);
    ASSERT_GE(todos.size(), 2);
    for (int n = 1; n < todos.size(); ++n) {
        SCOPED_TRACE(todos[n - 1].toStdString());
        data::resetBasesDeDatos();
        const QString nombre = QStringLiteral("VIEJA%1").arg(n);
        const QString ruta = archivoConScripts(nombre, n);
        ASSERT_TRUE(abre(nombre));
        EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join('|').toStdString();
        EXPECT_EQ(aplicados(ruta), todos);
        EXPECT_EQ(valor(ruta, "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'DE_ANTES'").toString(), "SI");
        // The copy beside it is the file as it was.
        const QString version = todos[n - 1].section('/', 1).section('_', 0, 0);
        ASSERT_EQ(copias(nombre), QStringList{nombre + QStringLiteral(".db.copia-v") + QString::number(version.toInt())});
        const QString copia = QDir(datos.path()).filePath(copias(nombre).first());
        EXPECT_EQ(aplicados(copia), todos.mid(0, n));
        EXPECT_EQ(valor(copia, "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'DE_ANTES'").toString(), "SI");
        // The states' column is there for the program, and the movement stored before it reads.
        EXPECT_TRUE(data::MovimientosConGrabacion());
        if (n >= 4) {
            std::shared_ptr<ado::Recordset> rs;
            ASSERT_TRUE(data::gBaseDatos().AbrirRecordset(
                QStringLiteral("SELECT IDESTADO FROM V_MV_STATUS WHERE IDCOMPROBANTE = '000100000001X' ORDER BY "
                               "FechaHora_Grabacion DESC, NROMOV DESC"),
                rs));
            ASSERT_FALSE(rs->Eof());
            EXPECT_EQ(rs->Fields()[0].Value().toString().trimmed(), "5");
        }
        // Opened again: nothing to do, no second copy.
        data::resetBasesDeDatos();
        ASSERT_TRUE(abre(nombre));
        EXPECT_EQ(copias(nombre).size(), 1);
    }
}

// A file with a script this program does not know is refused with a message and left as it was;
// a file without the program's record of its scripts is not the program's to upgrade.
TEST_F(Actualizacion, UnArchivoMasNuevoNoSeAbreNiSeToca) {
    const QStringList todos = schema::Scripts(schema::Database::Company);
    const QString ruta = archivoConScripts(QStringLiteral("NUEVA"), int(todos.size()));
    {
        sqlite3* db = schema::sqlite::open(ruta, false);
        schema::sqlite::exec(db, "INSERT INTO SCHEMA_VERSION VALUES ('company/990_futuro.sql', 990, '2027-01-01')");
        schema::sqlite::close(db);
    }
    const QByteArray antes = huella(ruta);
    EXPECT_FALSE(abre(QStringLiteral("NUEVA")));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes()[0].contains(QStringLiteral("más nueva"))) << mensajes()[0].toStdString();
    EXPECT_TRUE(mensajes()[0].contains(QLatin1String("990_futuro"))) << mensajes()[0].toStdString();
    EXPECT_EQ(huella(ruta), antes);
    EXPECT_FALSE(QFile::exists(ruta + QStringLiteral("-wal")));
    EXPECT_TRUE(copias(QStringLiteral("NUEVA")).isEmpty());
}

// The scripts a file lacks run in one transaction: when one of them fails (here the file already
// has the column it adds), none of them stays, the file is as it was, no copy is left, and the
// operator reads which script failed and why.
TEST_F(Actualizacion, UnaActualizacionQueFallaDejaElArchivoComoEstaba) {
    const QStringList todos = schema::Scripts(schema::Database::Company);
    const auto columna = std::find_if(todos.begin(), todos.end(),
                                      [](const QString& s) { return s.contains(QLatin1String("status_recorded_at")); });
    ASSERT_NE(columna, todos.end());
    const int n = int(columna - todos.begin()) - 2;
    const QString ruta = archivoConScripts(QStringLiteral("ROTA"), n);
    {
        sqlite3* db = schema::sqlite::open(ruta, false);
        schema::EnsureExtensions(db);
        schema::sqlite::exec(db, "ALTER TABLE V_MV_STATUS ADD COLUMN FechaHora_Grabacion DATETIME");
        schema::sqlite::close(db);
    }
    const QByteArray antes = huella(ruta);
    EXPECT_FALSE(abre(QStringLiteral("ROTA")));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes()[0].contains(QLatin1String("215_status_recorded_at"))) << mensajes()[0].toStdString();
    EXPECT_TRUE(mensajes()[0].contains(QStringLiteral("quedó como estaba"))) << mensajes()[0].toStdString();
    EXPECT_EQ(huella(ruta), antes);
    EXPECT_EQ(aplicados(ruta), todos.mid(0, n));
    EXPECT_TRUE(copias(QStringLiteral("ROTA")).isEmpty());
}

// A disk with no room for the copy: the file is not upgraded nor touched, no part of a copy is
// left, and the operator reads why; with room again, the same open upgrades it.
TEST_F(Actualizacion, SinLugarParaLaCopiaNoSeActualizaNiSeToca) {
    testsupport::DiscoChico disco(16 * 1024 * 1024);
    if (!disco.listo()) GTEST_SKIP() << disco.motivo().toStdString();
    base::setDataDirForTests(disco.carpeta());
    const QStringList todos = schema::Scripts(schema::Database::Company);
    const int n = int(todos.size()) - 2;
    const QString ruta = archivoConScripts(QStringLiteral("LLENA"), n);
    const QByteArray antes = huella(ruta);
    disco.llena();
    EXPECT_FALSE(abre(QStringLiteral("LLENA")));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes()[0].contains(QLatin1String("copia"))) << mensajes()[0].toStdString();
    EXPECT_TRUE(mensajes()[0].contains(QStringLiteral("quedó como estaba"))) << mensajes()[0].toStdString();
    EXPECT_EQ(huella(ruta), antes);
    EXPECT_TRUE(copias(QStringLiteral("LLENA")).isEmpty()) << copias(QStringLiteral("LLENA")).join(' ').toStdString();

    disco.libera();
    dlg->clear();
    data::resetBasesDeDatos();
    ASSERT_TRUE(abre(QStringLiteral("LLENA")));
    EXPECT_EQ(aplicados(ruta), todos);
    EXPECT_EQ(copias(QStringLiteral("LLENA")).size(), 1);
    data::resetBasesDeDatos();
    base::setDataDirForTests(datos.path());
}

} // namespace
