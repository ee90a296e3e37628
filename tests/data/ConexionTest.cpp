// Opening the company connection: the string built, the connection dialog, the administrator
// flag of the application user, and the connection-error message.
#include "BaseFixture.h"
#include <QFileInfo>
#include <gtest/gtest.h>

using datatest::BaseFixture;

namespace {

// Drives OpenServerADODB and the calls around it, then reads the outcome from the state of db():
// the string built, the open flag, the connection's own state and the administrator flag. A test
// fills in the server, database and login fields or installs a dialog callback with
// setDialogoAcceso, which edits the data it is given and accepts or cancels. Messages to the
// operator are collected in dlg->questions(), and the answers to them must be queued before the
// open that asks. The first flag of OpenServerADODB shows the dialog; the last two turn on the
// administrator check and the display of errors.
class Conexion : public BaseFixture {};

TEST_F(Conexion, NombreDeBaseQueNoEsUnNombreSimpleNoAbreNada) {
    // Typed names that would reach a file outside the data folder, or change how it is opened.
    for (const QString& nombre :
         {QStringLiteral("../../x"), QStringLiteral("file:EMPRESA.db?nolock=1"), datos.filePath(QStringLiteral("OTRA"))}) {
        // Emptied for each name, so that the count of one question below belongs to this name
        // alone.
        dlg->clear();
        auto& b = db();
        b.gServidor = QStringLiteral("sqlite");
        b.gDBName = nombre;
        // Errors are displayed here because the refusal is checked through its message.
        b.OpenServerADODB(false, ado::adUseClient, QString(), false, true);
        EXPECT_FALSE(b.gOpenFlag) << nombre.toStdString();
        EXPECT_EQ(b.gCnn->State(), ado::adStateClosed);
        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("no es válido")))
            << dlg->questions()[0].prompt.toStdString();
    }
    // The refused path must not have been created either, as given or with the .db ending.
    EXPECT_FALSE(QFileInfo::exists(datos.filePath(QStringLiteral("OTRA"))));
    EXPECT_FALSE(QFileInfo::exists(datos.filePath(QStringLiteral("OTRA.db"))));
}

TEST_F(Conexion, ClaveConPuntoYComaYPuertoDelDialogo) {
    // The typed values reach the connection whole; the dialog's port goes with them (1433, the
    // default, does not). Nothing listens on the port: the open fails at once.
    auto& b = db();
    b.gServidor = QStringLiteral("127.0.0.1");
    // A leading brace opens a quoted value in an ODBC string; unescaped, it would swallow the keys
    // that follow.
    b.gDBName = QStringLiteral("{EMPRESA");
    // Joined in as it is, this user would add a Pwd key of its own to the string.
    b.gUsuario = QStringLiteral("x;Pwd=conocida");
    b.gUserPassWord = QStringLiteral("se;creta");
    b.gPuerto = QStringLiteral("9");
    b.OpenServerADODB(false, ado::adUseClient, QString(), false, false);
    EXPECT_FALSE(b.gOpenFlag);
    // Parsing the built string back shows whether each value survived the quoting, whatever form
    // the quoting takes.
    const ado::ConnectionTarget t = ado::Connection::ParseConnectionString(b.gConnString);
    EXPECT_EQ(t.database, QStringLiteral("{EMPRESA"));
    EXPECT_EQ(t.user, QStringLiteral("x;Pwd=conocida"));
    EXPECT_EQ(t.password, QStringLiteral("se;creta"));
    EXPECT_TRUE(t.odbcConnectionString.contains(QStringLiteral("Server=127.0.0.1;Port=9;")))
        << t.odbcConnectionString.toStdString();
    b.gPuerto = QStringLiteral("1433");
    b.OpenServerADODB(false, ado::adUseClient, QString(), false, false);
    EXPECT_FALSE(
        ado::Connection::ParseConnectionString(b.gConnString).odbcConnectionString.contains(QStringLiteral("Port=")));

    // The connection dialog: a failed open and Yes show the dialog again with the port the
    // operator typed the first time, not the default.
    QStringList vistos;
    int veces = 0;
    data::DB_Dll::setDialogoAcceso([&](data::DatosDialogoAcceso& d) {
        // Noted before the callback overwrites it, so the list holds the port each dialog was
        // opened with.
        vistos << d.TxtPuerto;
        if (++veces == 1) {
            d.TxtServidor = QStringLiteral("127.0.0.1");
            d.TxtDbName = QStringLiteral("EMPRESA");
            d.TxtPuerto = QStringLiteral("9");
        } else {
            d.TxtServidor = QStringLiteral("sqlite");
            d.TxtDbName = dbs->companyDatabase();
        }
        d.Aceptar = true;
    });
    dlg->clear();
    // Answers the question raised by the first, failed open; the second dialog points to the
    // embedded engine and succeeds.
    dlg->queueAnswer(base::vb::Yes);
    b.gPuerto = QStringLiteral("14330");
    b.OpenServerADODB(true, ado::adUseClient, QString(), false, true);
    // 14330 comes from gPuerto, and 9 is what the first dialog left behind.
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("14330"), QStringLiteral("9")}));
    EXPECT_TRUE(b.gOpenFlag);
}

} // namespace

TEST_F(Conexion, ArmaLaCadenaSqlServerYAbre) {
    abre();
    // User and password are both the database name, which is the login rule in force here. The
    // text is compared exactly, down to the blank in "Database =".
    const QString esperada = QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =") + dbs->companyDatabase() +
                             QStringLiteral(";UId=") + dbs->companyDatabase() + QStringLiteral(";Pwd=") +
                             dbs->companyDatabase() + QStringLiteral(";");
    EXPECT_EQ(db().gConnString, esperada);
    EXPECT_EQ(db().gProveedor, QStringLiteral("SQLOLEDB"));
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(Conexion, ServidorConNumeralArmaLaCadenaOracle) {
    auto& b = db();
    // The leading # selects the Oracle form of the string. Neither the server name nor gExtended
    // appears in it; the data source is the database name.
    b.gServidor = QStringLiteral("#ORASRV");
    b.gDBName = QStringLiteral("XE");
    b.gUsuario = QStringLiteral("XE");
    b.gUserPassWord = QStringLiteral("XE");
    b.gExtended = QStringLiteral("Extra=1;");
    // Only the string matters in this test, so errors are not displayed and the open flag is not
    // checked.
    b.OpenServerADODB(false, ado::adUseClient, QString(), false, false);
    EXPECT_EQ(b.gConnString, QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=XE;Password=XE;"));
}

TEST_F(Conexion, ElAdministradorSeDecidePorElUsuarioDeLaAplicacion) {
    // The database login is the same for everybody; only the application user decides.
    dbs->exec(dbs->company(), QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, Administrador) VALUES ('D''Angelo', 1)"));
    // Only a flag of 1 makes an administrator: with 2, LETRA is expected to be an ordinary user.
    dbs->exec(dbs->company(), QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, Administrador) VALUES ('LETRA', 2)"));
    const struct {
        const char* usuario;
        bool admin;
    } casos[] = {{"ADMIN", true},  {"MGOMEZ", false}, {"D'Angelo", true},
                 {"NADIE", false}, {"LETRA", false},  {"x' OR '1'='1", false}};
    // The names with apostrophes show that the user is looked up as a value: D'Angelo is found,
    // and the last name matches nobody instead of turning the condition true.
    for (const auto& c : casos) {
        // Each user starts over, so the flag decided for the previous row cannot be mistaken for
        // this one's.
        data::resetBasesDeDatos();
        abre(QString::fromUtf8(c.usuario));
        EXPECT_EQ(db().gEsAdmin, c.admin) << c.usuario;
    }
    // A change of user decides again.
    data::sesion().gUsuarioSistema = QStringLiteral("MGOMEZ");
    // Reads the session's user again and sets the flag without opening the connection a second
    // time.
    db().DecideAdministrador();
    EXPECT_FALSE(db().gEsAdmin);
    data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
    db().DecideAdministrador();
    EXPECT_TRUE(db().gEsAdmin);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(Conexion, SinValidarAdministradorEsAdministrador) {
    data::sesion().gUsuarioSistema = QStringLiteral("MGOMEZ");
    auto& b = db();
    b.gServidor = QStringLiteral("sqlite");
    b.gDBName = dbs->companyDatabase();
    // With the administrator check off the user is not looked up: MGOMEZ, an ordinary user when
    // checked, gets the flag.
    b.OpenServerADODB(false, ado::adUseClient, QString(), false, true);
    EXPECT_TRUE(b.gOpenFlag);
    EXPECT_TRUE(b.gEsAdmin);
}

TEST_F(Conexion, ElDialogoReemplazaLaCadenaDadaYAplicaLaReglaDeLogin) {
    data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
    data::DatosDialogoAcceso mostrado;
    data::DB_Dll::setDialogoAcceso([&](data::DatosDialogoAcceso& d) {
        // Copied before the edits below, to see what the dialog was offered.
        mostrado = d;
        d.TxtDbName = dbs->companyDatabase();
        d.TxtServidor = QStringLiteral("sqlite");
        d.Aceptar = true;
    });
    auto& b = db();
    b.gDBName = QStringLiteral("VIEJA");
    b.gServidor = QStringLiteral("otro");
    // The string given here names a server that is not used: what the dialog returns takes its
    // place.
    b.OpenServerADODB(true, ado::adUseClient, QStringLiteral("PROVIDER=SQLOLEDB;Server=nada;Database =nada;"), true, true);
    EXPECT_EQ(mostrado.TxtDbName, QStringLiteral("VIEJA"));
    EXPECT_EQ(mostrado.TxtUserId, QStringLiteral("ADMIN"));
    EXPECT_EQ(mostrado.CboPlataformaDB, 0);
    EXPECT_TRUE(b.gOpenFlag);
    // The dialog was offered ADMIN as its user, yet the login rule sets both user and password to
    // the database name.
    EXPECT_EQ(b.gUsuario, dbs->companyDatabase());
    EXPECT_EQ(b.gUserPassWord, dbs->companyDatabase());
    EXPECT_TRUE(b.gConnString.contains(QLatin1String("Server=sqlite;Database =") + dbs->companyDatabase()));
    EXPECT_TRUE(b.gEsAdmin);
}

TEST_F(Conexion, DialogoCanceladoDejaLaConexionCerrada) {
    data::DB_Dll::setDialogoAcceso([](data::DatosDialogoAcceso& d) { d.Aceptar = false; });
    db().OpenServerADODB(true, ado::adUseClient, QString(), true, true);
    // The layer's flag and the connection's own state are separate, so both are checked.
    EXPECT_FALSE(db().gOpenFlag);
    EXPECT_EQ(db().gCnn->State(), ado::adStateClosed);
}

TEST_F(Conexion, PlataformaOracleAnteponeElNumeral) {
    // With this rule off, UsuarioBase and ClaveBase from the dialog become the login; with it on,
    // the database name would be used.
    data::sesion().LoginEsNombreBase = false;
    data::DB_Dll::setDialogoAcceso([](data::DatosDialogoAcceso& d) {
        d.TxtDbName = QStringLiteral("XE");
        d.TxtServidor = QStringLiteral("orasrv");
        // Platform 1 is Oracle: the layer puts the # before the server name itself, so "orasrv" is
        // stored as "#orasrv".
        d.CboPlataformaDB = 1;
        d.UsuarioBase = QStringLiteral("agenda");
        d.ClaveBase = QStringLiteral("s3creto");
        d.Aceptar = true;
    });
    // Declines the retry; Yes would show the dialog again.
    dlg->queueAnswer(base::vb::No);
    db().OpenServerADODB(true, ado::adUseClient, QString(), true, true);
    EXPECT_EQ(db().gServidor, QStringLiteral("#orasrv"));
    EXPECT_EQ(db().gProveedor, QStringLiteral("OraOLEDB.Oracle.1"));
    EXPECT_EQ(db().gConnString,
              QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=agenda;Password=s3creto;"));
    // No Oracle driver here: the open is refused, the operator answers No.
    EXPECT_FALSE(db().gOpenFlag);
    ASSERT_FALSE(dlg->questions().isEmpty());
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QLatin1String("No hay un controlador ODBC de Oracle")))
        << dlg->questions()[0].prompt.toStdString();
    // The password is part of the connection string, so no message may carry it, in its text or
    // its title.
    for (const auto& q : dlg->questions()) {
        EXPECT_FALSE(q.prompt.contains(QLatin1String("s3creto"))) << q.prompt.toStdString();
        EXPECT_FALSE(q.title.contains(QLatin1String("s3creto")));
    }
}

TEST_F(Conexion, ErrorDeConexionReintentaConElDialogo) {
    // A first open that fails (a database that does not exist), Yes, then the dialog gives the good one.
    auto& b = db();
    // The failing values are set without the dialog; the callback below is reached only through
    // the Yes.
    b.gServidor = QStringLiteral("sqlite");
    b.gDBName = QStringLiteral("NO_EXISTE_BASE");
    data::DB_Dll::setDialogoAcceso([&](data::DatosDialogoAcceso& d) {
        d.TxtDbName = dbs->companyDatabase();
        d.TxtServidor = QStringLiteral("sqlite");
        d.Aceptar = true;
    });
    dlg->queueAnswer(base::vb::Yes);
    b.OpenServerADODB(false, ado::adUseClient, QString(), false, true);
    // Exactly one question: the second open succeeds and asks nothing. The assertion also guards
    // the index 0 used below.
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_EQ(dlg->questions()[0].flags, base::vb::YesNo + base::vb::Critical);
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith(QLatin1String(" Estado de Sql: ")));
    // The cause in Spanish, not the general hints about the user.
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QLatin1String("Causa probable: No existe la base de datos")))
        << dlg->questions()[0].prompt.toStdString();
    EXPECT_FALSE(dlg->questions()[0].prompt.contains(QLatin1String("inicio de sesion para el usuario")));
    EXPECT_TRUE(b.gOpenFlag);
    EXPECT_EQ(b.gCnn->State(), ado::adStateOpen);
}

TEST_F(Conexion, YaAbiertaSeCierraUnaVezYSeReabre) {
    abre();
    // Called while the connection is open, with the values that abre() left in place; it must end
    // open again and without a message.
    db().OpenServerADODB(false, ado::adUseClient, QString(), true, false);
    EXPECT_TRUE(db().gOpenFlag);
    EXPECT_EQ(db().gCnn->State(), ado::adStateOpen);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(Conexion, ReintentaConectarSobreConexionCerrada) {
    abre();
    // Closes the connection directly, not through the layer, as the starting point for the
    // reconnection.
    db().gCnn->Close();
    db().ReintentaConectar();
    EXPECT_TRUE(db().gOpenFlag);
    EXPECT_EQ(db().gCnn->State(), ado::adStateOpen);
    // The time limit for commands must be in place on the reopened connection too, at 90 seconds.
    EXPECT_EQ(db().gCnn->CommandTimeout(), 90);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(Conexion, SinMostrarErroresEsAdministradorSiHayTablaDeUsuarios) {
    // The statistics connection: administrator check on, error display off.
    abre(QStringLiteral("MGOMEZ"));
    // Establishes that MGOMEZ is no administrator, so the flag seen below can only come from the
    // second open.
    ASSERT_FALSE(db().gEsAdmin);
    // With the check on but errors not displayed, the flag is given even to this user.
    db().OpenServerADODB(false, ado::adUseClient, QString(), true, false);
    EXPECT_TRUE(db().gEsAdmin);
}

TEST_F(Conexion, ArchivoAccessSinNombrePideElArchivo) {
    db().gProveedor = data::DB_Dll::pJETOLEDB40();
    db().OpenLocalADODB();
    ASSERT_EQ(dlg->questions().size(), 1);
    // The request for a file is recorded like any other question, with the kind Open. No file is
    // chosen, so the connection stays closed.
    EXPECT_EQ(dlg->questions()[0].kind, QStringLiteral("Open"));
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Buscar Base de Datos"));
    EXPECT_EQ(db().gCnn->State(), ado::adStateClosed);
}
