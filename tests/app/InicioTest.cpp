// Start parameters, the login with its three tries, the hand-off of the suite's menu program, the
// administrator flag, the access log and the statistics connection.
#include "AppFixture.h"
#include "app/ParametrosInicio.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "base/Paths.h"
#include "data/CausaConexion.h"
#include "platform/ado/odbc/OdbcSupport.h"
#include "support/TdsPeer.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Checks the way from a command line to a logged-in session. The first tests call the parameter,
// password and server-name functions with tables of cases and need no database. The AppFixture
// tests mostly run a whole start through inicia: respuestas holds what the login dialog will
// answer, in order, mostrado what it was given to show, and vecesDialogo how often it was asked. A
// result of 0 is a completed start, while the app::salida codes tell how it ended otherwise.
// Messages, session and table rows are then compared with that result.
struct CasoParametros {
    const char* linea;
    const char* server;
    const char* db;
    const char* usuario;
    // Takes the value of usuario when the line has no @UsuarioLogeado or leaves it blank, as
    // "@usuario=u;@UsuarioLogeado= ;" gives "u". The reverse does not hold: @UsuarioLogeado alone
    // leaves usuario empty.
    const char* logeado;
    // Box "1" is the value when the line names none.
    const char* caja;
    const char* password; // nullptr: not given
};

} // namespace

TEST(ParametrosInicio, LeePares) {
    // Keys match in upper or lower case, blanks before a value or before the equals sign do not
    // count, and unknown pieces are skipped. A pair is split at its first equals sign, so
    // "@password=a=b c" keeps "a=b c". Of a repeated key the first one counts:
    // "@Server=A;@Server=B;" gives "A".
    const CasoParametros casos[] = {
        {"@server=SRV; @dbname= DB1; @usuario= ANA; @Caja= 3;", "SRV", "DB1", "ANA", "ANA", "3", nullptr},
        // "@Usuario" is its own key: a "@UsuarioLogeado" pair before it is not mistaken for it.
        {"@UsuarioLogeado=ANA; @Usuario=PEPE; @DbName=X", "", "X", "PEPE", "ANA", "1", nullptr},
        {"@UsuarioLogeado=ANA;", "", "", "", "ANA", "1", nullptr},
        {"@DBNAME=Db1;@SERVER=s;@usuario=u;@UsuarioLogeado= ;@password=a=b c;", "s", "Db1", "u", "u", "1", "a=b c"},
        {" ; @server=S; @dbname=D; @usuario=U; @Password=; @ParametroAdicional=x; QZKV5 ; @UsuarioLogeado = V; @Caja=2;",
         "S", "D", "U", "V", "2", ""},
        {"", "", "", "", "", "1", nullptr},
        {"@Server=A;@Server=B;", "A", "", "", "", "1", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linea);
        const app::ParametrosInicio p = app::LeeParametrosInicio(QString::fromUtf8(c.linea));
        EXPECT_EQ(p.Server, QString::fromUtf8(c.server));
        EXPECT_EQ(p.DbName, QString::fromUtf8(c.db));
        EXPECT_EQ(p.Usuario, QString::fromUtf8(c.usuario));
        EXPECT_EQ(p.UsuarioLogeado, QString::fromUtf8(c.logeado));
        EXPECT_EQ(p.Caja, QString::fromUtf8(c.caja));
        // HayPassword tells an empty password from none at all: "@Password=;" gives true with an
        // empty text, while a line without the pair gives false.
        EXPECT_EQ(p.HayPassword, c.password != nullptr);
        if (c.password) EXPECT_EQ(p.Password, QString::fromUtf8(c.password));
    }
}

TEST(ParametrosInicio, ClavesIguales) {
    // Case is ignored for accented letters too, but length counts: "JUA" and "JUAN" differ
    // whichever of them is the stored one. Two empty texts are equal; an empty one against "JUAN"
    // is not.
    const struct {
        const char* guardada;
        const char* tecleada;
        bool iguales;
    } casos[] = {
        {"JUAN", "juan", true}, {"", "", true},           {"JUAN", "JUA", false}, {"JUA", "JUAN", false},
        {"JUAN", "", false},    {"ñandú", "ÑANDÚ", true}, {"a", "b", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.guardada) + " / " + c.tecleada);
        EXPECT_EQ(app::ClavesIguales(QString::fromUtf8(c.guardada), QString::fromUtf8(c.tecleada)), c.iguales);
    }
}

TEST(ParametrosInicio, NombreServidor) {
    // The protocol before the slash and the port after the colon are cut off, while the instance
    // after the backslash belongs to the name and stays.
    EXPECT_EQ(app::NombreServidor(QStringLiteral("tcp/SRV\\INST:1433")), QStringLiteral("SRV\\INST"));
    EXPECT_EQ(app::NombreServidor(QStringLiteral("SRV")), QStringLiteral("SRV"));
    EXPECT_EQ(app::NombreServidor(QStringLiteral("SRV:1500")), QStringLiteral("SRV"));
    // The port that the server name leaves out is kept for the connection.
    EXPECT_EQ(app::PuertoServidor(QStringLiteral("tcp/SRV\\INST:1433")), QStringLiteral("1433"));
    EXPECT_EQ(app::PuertoServidor(QStringLiteral("127.0.0.1:14330")), QStringLiteral("14330"));
    EXPECT_EQ(app::PuertoServidor(QStringLiteral("SRV")), QString());
    // "x1" is not a number and 99999 is above 65535, the highest TCP port. Both give an empty
    // text, just like a name without a port.
    EXPECT_EQ(app::PuertoServidor(QStringLiteral("SRV:x1")), QString());
    EXPECT_EQ(app::PuertoServidor(QStringLiteral("SRV:99999")), QString());
}

TEST_F(AppFixture, RightPasswordLogsInAndWritesOneAccessRow) {
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("admin"))), 0);
    // The password on the command line is right, so the silent check is enough and the dialog is
    // not opened.
    EXPECT_EQ(vecesDialogo, 0);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("ADMIN"));
    EXPECT_EQ(data::sesion().gCaja, QStringLiteral("1"));
    EXPECT_TRUE(data::gBaseDatos().gEsAdmin);
    // An administrator reads the tables themselves: the confidential account is there.
    EXPECT_FALSE(data::gBaseDatos()
                     .DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("1110900001"), QStringLiteral("Descripcion"))
                     .toString()
                     .trimmed()
                     .isEmpty());
    EXPECT_EQ(cuenta(QStringLiteral("Control_Acceso")), 1);
    // The first count shows that there is one row in all, this one that it belongs to the right
    // user. Either count alone would let a stray second row or a wrong name pass.
    EXPECT_EQ(cuenta(QStringLiteral("Control_Acceso"), QStringLiteral("Usuario = 'ADMIN' AND NombreUsuario = 'ADMIN'")), 1);
    // The statistics database beside the company's is open, with the time-out of its settings.
    EXPECT_TRUE(data::gBaseEstadisticas().gOpenFlag);
    EXPECT_EQ(data::sesion().gTimeOut, 90);
    EXPECT_EQ(data::gBaseDatos().gCnn->CommandTimeout(), 90);
}

TEST_F(AppFixture, ThreeWrongPasswordsEndTheProgramWithThreeAuditRows) {
    // These three answers come on top of the wrong password on the command line, so four checks
    // fail in all. Only those of the dialog count as tries.
    for (int i = 0; i < 3; ++i) respuestas.push_back({true, QStringLiteral("ADMIN"), QStringLiteral("nada")});
    EXPECT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("mala"))), app::salida::LoginRechazado);
    EXPECT_EQ(vecesDialogo, 3);
    const QStringList m = mensajes();
    // The five messages are one for the silent check, one for each of the three answers, and the
    // farewell. The indexes below depend on this count.
    ASSERT_EQ(m.size(), 5);
    EXPECT_EQ(m.at(0), QStringLiteral("El usuario o clave en la base de datos es incorrecto!\r\nIntentelo nuevamente"));
    EXPECT_EQ(m.at(1), QStringLiteral("Usuario o Clave incorrecta"));
    EXPECT_EQ(m.at(3), QStringLiteral("Usuario o Clave incorrecta"));
    EXPECT_EQ(m.at(4),
              QStringLiteral("Demasiados intentos para iniciar sesión!\r\nComuniquese con el administrador de sistemas"));
    // Four checks failed but three rows are expected: each refused answer of the dialog writes
    // one, the silent check of the command line none.
    EXPECT_EQ(
        cuenta(QStringLiteral("V_MV_CPTEACCIONES"), QStringLiteral("Proceso LIKE '%Intento de inicio de sesion fallido%' "
                                                                   "OR Tipo_accion = 'A'")),
        3);
    EXPECT_EQ(cuenta(QStringLiteral("Control_Acceso")), 0);
}

TEST_F(AppFixture, RightPasswordOnSecondTryLogsIn) {
    // The first answer is wrong and the second right, typed in the other case. With the wrong
    // password on the command line, the login succeeds at the third check.
    respuestas.push_back({true, QStringLiteral("MGOMEZ"), QStringLiteral("otra")});
    respuestas.push_back({true, QStringLiteral("MGOMEZ"), QStringLiteral("MARIA")});
    ASSERT_EQ(inicia(parametros(QStringLiteral("MGOMEZ"), QStringLiteral("mala"))), 0);
    EXPECT_EQ(vecesDialogo, 2);
    EXPECT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("MGOMEZ"));
    // The row comes from the first answer in the dialog. The refused password of the command line
    // writes none.
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTEACCIONES")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("Control_Acceso"), QStringLiteral("Usuario = 'MGOMEZ'")), 1);
}

TEST_F(AppFixture, AUserNamedLikeTheDatabaseIsCheckedLikeAnyOther) {
    // Refused in the silent check; the operator then cancels the dialog: the program ends.
    EXPECT_EQ(inicia(parametros(QStringLiteral("empresa"), QString())), app::salida::SinConexion);
    // No answer was queued, so the dialog counts as cancelled. That is why the result is
    // SinConexion and not LoginRechazado, which is kept for three refused tries.
    EXPECT_EQ(vecesDialogo, 1);
    EXPECT_EQ(cuenta(QStringLiteral("Control_Acceso")), 0);
    EXPECT_FALSE(app::ValidaUsuario(QStringLiteral("EMPRESA"), QStringLiteral("cualquiera")));
}

TEST_F(AppFixture, RefusedPasswordDoesNotChangeTheUser) {
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))), 0);
    EXPECT_FALSE(app::ValidaUsuario(QStringLiteral("JPEREZ"), QStringLiteral("mala")));
    EXPECT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("ADMIN"));
    // A quote in the typed name is a value, not SQL.
    EXPECT_FALSE(app::ValidaUsuario(QStringLiteral("x' OR '1'='1"), QStringLiteral("x")));
    // The same user passes with the right password, so the first refusal was due to the password
    // and not to the name.
    EXPECT_TRUE(app::ValidaUsuario(QStringLiteral("JPEREZ"), QStringLiteral("JUAN")));
}

TEST_F(AppFixture, HandOffIsNotTrustedUnlessTheSettingSaysSo) {
    // Off (the default): nobody is logged in by it; the dialog asks, without the refusal message.
    respuestas.push_back({true, QStringLiteral("ADMIN"), QStringLiteral("ADMIN")});
    // The menu program hands a user over by giving the database name as the password, here in
    // lower case. The user's own password is something else, so without the setting this line logs
    // nobody in.
    ASSERT_EQ(inicia(QStringLiteral("@Server=sqlite;@DbName=EMPRESA;@Usuario=ADMIN;@Password=empresa;")), 0);
    EXPECT_EQ(vecesDialogo, 1);
    // The dialog starts with an empty password box, because the text handed over is not a password
    // the operator could confirm.
    EXPECT_TRUE(mostrado.at(0).TxtUserPassword.isEmpty());
    EXPECT_TRUE(mensajes().isEmpty());
}

TEST_F(AppFixture, TrustedHandOffLogsInWithoutAsking) {
    // The setting is read from the company database during the start, so the row has to be there
    // before inicia runs. The key is stored in upper case.
    dbs->exec(dbs->company(), QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', ?, 'SI')"),
              {app::ClaveConfiaValidacion().toUpper()});
    ASSERT_EQ(inicia(QStringLiteral("@Server=sqlite;@DbName=EMPRESA;@Usuario=x;@UsuarioLogeado=JPEREZ;@Password=EMPRESA;")),
              0);
    EXPECT_EQ(vecesDialogo, 0);
    // The user taken over is the one named in @UsuarioLogeado; the "x" of @Usuario plays no part
    // in it.
    EXPECT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("JPEREZ"));
    EXPECT_FALSE(data::gBaseDatos().gEsAdmin);
}

TEST_F(AppFixture, AdministratorFlagFollowsTheUserWhoLoggedIn) {
    // Started with an administrator's name, logged in as someone else: not an administrator.
    respuestas.push_back({true, QStringLiteral("MGOMEZ"), QStringLiteral("maria")});
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("mala"))), 0);
    EXPECT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("MGOMEZ"));
    EXPECT_FALSE(data::gBaseDatos().gEsAdmin);
    // Protected tables are read through their SS_ views: the confidential account is hidden.
    EXPECT_TRUE(data::gBaseDatos()
                    .DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("1110900001"), QStringLiteral("Descripcion"))
                    .toString()
                    .trimmed()
                    .isEmpty());
}

TEST_F(AppFixture, NoConnectionEndsTheProgram) {
    EXPECT_EQ(inicia(QStringLiteral("@Server=sqlite;@DbName=NOEXISTE;@Usuario=ADMIN;@Password=ADMIN;")),
              app::salida::SinConexion);
    // The wording depends on the connection error, so the test only asks that the operator was
    // told something.
    EXPECT_FALSE(mensajes().isEmpty());
}

TEST_F(AppFixture, EmptyCommandLineAsksForTheConnection) {
    // An answer holds whether it was accepted, the user, the password, the database and the
    // server. The last two are needed here because the line is empty; where they are left out or
    // empty, what the program already has stays in force.
    respuestas.push_back(
        {true, QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), QStringLiteral("EMPRESA"), QStringLiteral("sqlite")});
    ASSERT_EQ(inicia(QString()), 0);
    EXPECT_EQ(vecesDialogo, 1);
    EXPECT_EQ(data::gBaseDatos().gDBName, QStringLiteral("EMPRESA"));
    EXPECT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("ADMIN"));
    EXPECT_EQ(data::sesion().gCaja, QStringLiteral("1"));
}

TEST_F(AppFixture, AccessLogNamesTheUsersMenuEntry) {
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))), 0);
    EXPECT_TRUE(app::RegistraAcceso(QStringLiteral("agenda")));
    // The start has already written a row of its own, and each call below adds another, so the
    // newest one is picked by the highest ID.
    EXPECT_EQ(valor(QStringLiteral("SELECT Tarea FROM Control_Acceso ORDER BY ID DESC LIMIT 1")).toString(),
              QStringLiteral("AGENDA Y SERVICIOS"));
    // No menu entry for the program: the executable's name (the login is the database name).
    EXPECT_TRUE(app::RegistraAcceso(QStringLiteral("otro_programa")));
    EXPECT_EQ(valor(QStringLiteral("SELECT Formulario FROM Control_Acceso ORDER BY ID DESC LIMIT 1")).toString(),
              QStringLiteral("OTRO_PROGRAMA"));
    EXPECT_FALSE(valor(QStringLiteral("SELECT Tarea FROM Control_Acceso ORDER BY ID DESC LIMIT 1")).toString().isEmpty());
    // A sibling of the suite is logged under its own name.
    EXPECT_TRUE(app::RegistraAcceso(QStringLiteral("KV000VT")));
    EXPECT_EQ(valor(QStringLiteral("SELECT Formulario FROM Control_Acceso ORDER BY ID DESC LIMIT 1")).toString(),
              QStringLiteral("VENTAS"));
}

TEST_F(AppFixture, StatisticsTimeOutKeyIsCreatedWhenMissing) {
    dbs->exec(dbs->statistics(), QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'"));
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))), 0);
    EXPECT_EQ(data::sesion().gTimeOut, 90);
    EXPECT_EQ(cuentaEstadisticas(QStringLiteral("TA_CONFIGURACION"), QStringLiteral("Clave = 'TIMEOUT' AND Valor = '0'")),
              1);

    dbs->exec(dbs->statistics(), QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = '45' WHERE Clave = 'TIMEOUT'"));
    // The value is read when connecting, so a change in the table takes effect only with this new
    // connection. The "0" written for a missing key leaves the time-out at 90, while 45 is taken
    // as it stands.
    app::ConectaEstadisticas();
    EXPECT_EQ(data::sesion().gTimeOut, 45);
}

TEST_F(AppFixture, MissingStatisticsDatabaseStillStarts) {
    // The file is renamed before the start, so the program finds no statistics database where it
    // looks for it.
    QFile::rename(base::dataDir() + QStringLiteral("/QZ_ESTADISTICAS.db"), base::dataDir() + QStringLiteral("/otra.db"));
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))), 0);
    // The statistics are optional: without them the login still succeeds, and the time-out keeps
    // its value of 90.
    EXPECT_FALSE(data::gBaseEstadisticas().gOpenFlag);
    EXPECT_EQ(data::sesion().gTimeOut, 90);
}

// On a database server the statistics login comes from the connection profile. Without one no
// login is tried (the peer sees none), the operator is told once and the start goes on; once set,
// that login is the one tried, and its password is not in the settings file.
TEST_F(AppFixture, StatisticsLoginComesFromTheProfileAndIsNeverGuessed) {
    if (!ado::odbc::odbcDriverInstalled(QStringLiteral("FreeTDS"))) GTEST_SKIP() << "the FreeTDS ODBC driver is not installed";
    // The login may come from the environment or from what the program has stored. Both variables
    // are removed, so that in this test it can come only from GrabaLoginEstadisticas.
    qputenv("AGENDA_SECRETOS", "archivo");
    qunsetenv("AGENDA_ESTADISTICAS_USUARIO");
    qunsetenv("AGENDA_ESTADISTICAS_CLAVE");
    qunsetenv("AGENDA_ODBC_DRIVER_SQLOLEDB");
    // The notice is given once per process, and an earlier test may already have used it up.
    app::resetAvisoEstadisticas();
    testsupport::TdsPeer::Options o;
    o.user = QStringLiteral("estadistica");
    o.password = QStringLiteral("s3creto-estad");
    o.database = QStringLiteral("QZ_ESTADISTICAS");
    o.init = QStringLiteral("CREATE TABLE TA_CONFIGURACION (Grupo TEXT, Clave TEXT, Valor TEXT, PoliticaNegocio INT, "
                            "ValorAux TEXT); INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('BaseDeDatos', "
                            "'TimeOut', '45');");
    testsupport::TdsPeer peer(o);
    // Counts only the notice about the statistics user, so that other messages do not hide whether
    // it was repeated.
    auto avisos = [&] { return mensajes().filter(QStringLiteral("usuario de la base de estadísticas")).size(); };
    if (!peer.start()) GTEST_SKIP() << peer.why().toStdString();
    // The peer's port goes after a colon in the server name, the form that PuertoServidor takes
    // apart.
    data::gBaseDatos().gServidor = QStringLiteral("127.0.0.1:") + peer.port();

    app::ConectaEstadisticas();
    app::ConectaEstadisticas(); // the task save connects again
    EXPECT_FALSE(data::gBaseEstadisticas().gOpenFlag);
    EXPECT_EQ(data::sesion().gTimeOut, 90);
    // LOGIN7 is the TDS message that carries the user and password. None in the log means that no
    // login was sent, not merely that one was refused.
    EXPECT_EQ(peer.log().count(QStringLiteral("LOGIN7")), 0) << peer.log().toStdString();
    EXPECT_EQ(mensajes().size(), 1);
    EXPECT_EQ(avisos(), 1);

    ASSERT_TRUE(app::GrabaLoginEstadisticas(QStringLiteral("estadistica"), QStringLiteral("s3creto-estad")));
    app::ConectaEstadisticas();
    EXPECT_TRUE(peer.log().contains(QStringLiteral("user='estadistica'"))) << peer.log().toStdString();
    EXPECT_TRUE(data::gBaseEstadisticas().gOpenFlag);
    // The count is still 1 after the third call: a connection that succeeds has nothing to add.
    EXPECT_EQ(avisos(), 1);
    // The connection is process-wide and would outlive the local peer, so it is closed while the
    // peer still runs.
    data::gBaseEstadisticas().CierraConexion();
    QDirIterator archivos(datos.path(), QDir::Files, QDirIterator::Subdirectories);
    while (archivos.hasNext()) {
        const QString ruta = archivos.next();
        // This file is left out of the search. In every other file below the data folder the
        // password must not appear.
        if (ruta.endsWith(QLatin1String("secretos.json"))) continue;
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("s3creto-estad")) << ruta.toStdString();
    }
}

// Started without a database name, the program asks for it first and checks the login on the
// database chosen; nothing is refused on the way.
TEST_F(AppFixture, MissingDatabaseNameIsAskedForAndTheLoginCheckedThere) {
    respuestas.push_back({true, QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), QStringLiteral("EMPRESA"), QString()});
    ASSERT_EQ(inicia(QStringLiteral("@Server=sqlite;@Usuario=ADMIN;@Password=ADMIN")), 0)
        << vecesDialogo << " " << mensajes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(vecesDialogo, 1);
    // The password from the command line is offered in the dialog, unlike that of the hand-off.
    // value(0) gives an empty record when the dialog was not shown, so the check fails without
    // stopping the program.
    EXPECT_EQ(mostrado.value(0).TxtUserPassword, QStringLiteral("ADMIN"));
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(data::gBaseDatos().gDBName, QStringLiteral("EMPRESA"));
    EXPECT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("ADMIN"));
    // No check is made before the database is known, so no failed try is written.
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTEACCIONES")), 0);
    EXPECT_EQ(cuenta(QStringLiteral("Control_Acceso")), 1);
}

// A database without the suite's user table cannot check a login: that is said, no failed-login
// row is written and no try is spent; choosing the company database in the dialog logs in there.
TEST_F(AppFixture, ADatabaseWithoutUsersIsNotAFailedLogin) {
    // An empty file is a valid, empty SQLite database. The connection therefore succeeds, and only
    // the user table is missing.
    QFile vacia(base::dataDir() + QStringLiteral("/VACIA.db"));
    ASSERT_TRUE(vacia.open(QIODevice::WriteOnly));
    vacia.close();
    const QString linea = QStringLiteral("@Server=sqlite;@DbName=VACIA;@Usuario=ADMIN;@Password=ADMIN;");
    const QString fallido = QStringLiteral("Proceso LIKE '%Intento de inicio de sesion fallido%'");
    {
        SCOPED_TRACE("the company database chosen in the dialog");
        respuestas.push_back({true, QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), QStringLiteral("EMPRESA"), QString()});
        ASSERT_EQ(inicia(linea), 0);
        ASSERT_EQ(mensajes().size(), 1) << mensajes().join(QLatin1Char('|')).toStdString();
        // The message has to name both the missing table and the database, so that the operator
        // can see that the wrong database was chosen.
        EXPECT_TRUE(mensajes().at(0).contains(QLatin1String("TA_USUARIOS")));
        EXPECT_TRUE(mensajes().at(0).contains(QLatin1String("VACIA")));
        EXPECT_EQ(data::gBaseDatos().gDBName, QStringLiteral("EMPRESA"));
        EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTEACCIONES"), fallido), 0);
        EXPECT_EQ(cuenta(QStringLiteral("Control_Acceso")), 1);
    }
    {
        SCOPED_TRACE("the same database again and again, then cancelled");
        // The second case is a new start within the same test, so connections, session, messages
        // and the dialog count are all put back first.
        data::resetBasesDeDatos();
        data::resetSesion();
        dlg->clear();
        vecesDialogo = 0;
        // Four answers are one more than the three tries allowed. All of them leave the database
        // empty and so stay on the same one; the fifth dialog finds no answer and is cancelled,
        // which makes 5 dialogs.
        for (int i = 0; i < 4; ++i)
            respuestas.push_back({true, QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), QString(), QString()});
        EXPECT_EQ(inicia(linea), app::salida::SinConexion);
        EXPECT_EQ(vecesDialogo, 5);
        for (const QString& m : mensajes()) {
            EXPECT_NE(m, QStringLiteral("Usuario o Clave incorrecta"));
            EXPECT_FALSE(m.startsWith(QLatin1String("Demasiados intentos")));
        }
        // The table was not emptied between the two cases, so a zero here covers both.
        EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTEACCIONES"), fallido), 0);
    }
}

// A data folder the program cannot write is named as such, not reported as a refused login.
TEST_F(AppFixture, UnwritableDataFolderIsNamed) {
    struct Caso {
        const char* nombre;
        QString carpeta;
        // False when the account running the test can write to the folder in spite of its
        // permissions, so that the case would prove nothing.
        bool aplica;
    };
    // A folder that cannot be made: a file stands where one of its parents should be.
    QFile archivo(datos.filePath(QStringLiteral("un-archivo")));
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.close();
    // A folder without write rights (the administrator writes anyway: that case is then skipped).
    const QString soloLectura = datos.filePath(QStringLiteral("solo-lectura"));
    ASSERT_TRUE(QDir().mkpath(soloLectura));
    // The execute right stays, so the folder can be entered and read; only writing into it is
    // refused.
    QFile::setPermissions(soloLectura, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // CarpetaNoEscribible gives an empty text for a folder it can write to. Asking it after the
    // rights were taken away shows whether they bind this account.
    const bool sinDerechos = !data::CarpetaNoEscribible(soloLectura).isEmpty();
    const Caso casos[] = {
        {"under a file", datos.filePath(QStringLiteral("un-archivo/datos")), true},
        {"read-only folder", soloLectura, sinDerechos},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (!c.aplica) continue;
        data::resetBasesDeDatos();
        data::resetSesion();
        dlg->clear();
        // The folder is changed after the resets and before inicia, so the whole start already
        // works with it.
        base::setDataDirForTests(c.carpeta);
        EXPECT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))), app::salida::SinConexion);
        ASSERT_EQ(mensajes().size(), 1) << mensajes().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(
            mensajes().at(0).startsWith(QStringLiteral("No se puede escribir en la carpeta de datos \"") + c.carpeta))
            << mensajes().at(0).toStdString();
        EXPECT_FALSE(mensajes().at(0).contains(QLatin1String("usuario"), Qt::CaseInsensitive));
        // Another user or password would not help here, so the dialog must not be opened.
        EXPECT_EQ(vecesDialogo, 0);
    }
    // The write right is needed again to delete the temporary folder, and the data folder goes
    // back to the one of the fixture.
    QFile::setPermissions(soloLectura, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    base::setDataDirForTests(datos.path());
}
