// Start parameters, the login with its three tries, the hand-off of the suite's menu program, the
// administrator flag, the access log and the statistics connection.
#include "AppFixture.h"
#include "app/ParametrosInicio.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "base/Paths.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

struct CasoParametros {
    const char* linea;
    const char* server;
    const char* db;
    const char* usuario;
    const char* logeado;
    const char* caja;
    const char* password; // nullptr: not given
};

} // namespace

TEST(ParametrosInicio, LeePares) {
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
        EXPECT_EQ(p.HayPassword, c.password != nullptr);
        if (c.password) EXPECT_EQ(p.Password, QString::fromUtf8(c.password));
    }
}

TEST(ParametrosInicio, ClavesIguales) {
    const struct {
        const char* guardada;
        const char* tecleada;
        bool iguales;
    } casos[] = {
        {"JUAN", "juan", true}, {"", "", true},       {"JUAN", "JUA", false}, {"JUA", "JUAN", false},
        {"JUAN", "", false},    {"ñandú", "ÑANDÚ", true}, {"a", "b", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.guardada) + " / " + c.tecleada);
        EXPECT_EQ(app::ClavesIguales(QString::fromUtf8(c.guardada), QString::fromUtf8(c.tecleada)), c.iguales);
    }
}

TEST(ParametrosInicio, NombreServidor) {
    EXPECT_EQ(app::NombreServidor(QStringLiteral("tcp/SRV\\INST:1433")), QStringLiteral("SRV\\INST"));
    EXPECT_EQ(app::NombreServidor(QStringLiteral("SRV")), QStringLiteral("SRV"));
    EXPECT_EQ(app::NombreServidor(QStringLiteral("SRV:1500")), QStringLiteral("SRV"));
    // The port that the server name leaves out is kept for the connection.
    EXPECT_EQ(app::PuertoServidor(QStringLiteral("tcp/SRV\\INST:1433")), QStringLiteral("1433"));
    EXPECT_EQ(app::PuertoServidor(QStringLiteral("127.0.0.1:14330")), QStringLiteral("14330"));
    EXPECT_EQ(app::PuertoServidor(QStringLiteral("SRV")), QString());
    EXPECT_EQ(app::PuertoServidor(QStringLiteral("SRV:x1")), QString());
    EXPECT_EQ(app::PuertoServidor(QStringLiteral("SRV:99999")), QString());
}

TEST_F(AppFixture, RightPasswordLogsInAndWritesOneAccessRow) {
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("admin"))), 0);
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
    EXPECT_EQ(cuenta(QStringLiteral("Control_Acceso"), QStringLiteral("Usuario = 'ADMIN' AND NombreUsuario = 'ADMIN'")), 1);
    // The statistics database beside the company's is open, with the time-out of its settings.
    EXPECT_TRUE(data::gBaseEstadisticas().gOpenFlag);
    EXPECT_EQ(data::sesion().gTimeOut, 90);
    EXPECT_EQ(data::gBaseDatos().gCnn->CommandTimeout(), 90);
}

TEST_F(AppFixture, ThreeWrongPasswordsEndTheProgramWithThreeAuditRows) {
    for (int i = 0; i < 3; ++i) respuestas.push_back({true, QStringLiteral("ADMIN"), QStringLiteral("nada")});
    EXPECT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("mala"))), app::salida::LoginRechazado);
    EXPECT_EQ(vecesDialogo, 3);
    const QStringList m = mensajes();
    ASSERT_EQ(m.size(), 5);
    EXPECT_EQ(m.at(0), QStringLiteral("El usuario o clave en la base de datos es incorrecto!\r\nIntentelo nuevamente"));
    EXPECT_EQ(m.at(1), QStringLiteral("Usuario o Clave incorrecta"));
    EXPECT_EQ(m.at(3), QStringLiteral("Usuario o Clave incorrecta"));
    EXPECT_EQ(m.at(4),
              QStringLiteral("Demasiados intentos para iniciar sesión!\r\nComuniquese con el administrador de sistemas"));
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTEACCIONES"), QStringLiteral("Proceso LIKE '%Intento de inicio de sesion fallido%' "
                                                                         "OR Tipo_accion = 'A'")),
              3);
    EXPECT_EQ(cuenta(QStringLiteral("Control_Acceso")), 0);
}

TEST_F(AppFixture, RightPasswordOnSecondTryLogsIn) {
    respuestas.push_back({true, QStringLiteral("MGOMEZ"), QStringLiteral("otra")});
    respuestas.push_back({true, QStringLiteral("MGOMEZ"), QStringLiteral("MARIA")});
    ASSERT_EQ(inicia(parametros(QStringLiteral("MGOMEZ"), QStringLiteral("mala"))), 0);
    EXPECT_EQ(vecesDialogo, 2);
    EXPECT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("MGOMEZ"));
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTEACCIONES")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("Control_Acceso"), QStringLiteral("Usuario = 'MGOMEZ'")), 1);
}

TEST_F(AppFixture, AUserNamedLikeTheDatabaseIsCheckedLikeAnyOther) {
    // Refused in the silent check; the operator then cancels the dialog: the program ends.
    EXPECT_EQ(inicia(parametros(QStringLiteral("empresa"), QString())), app::salida::SinConexion);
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
    EXPECT_TRUE(app::ValidaUsuario(QStringLiteral("JPEREZ"), QStringLiteral("JUAN")));
}

TEST_F(AppFixture, HandOffIsNotTrustedUnlessTheSettingSaysSo) {
    // Off (the default): nobody is logged in by it; the dialog asks, without the refusal message.
    respuestas.push_back({true, QStringLiteral("ADMIN"), QStringLiteral("ADMIN")});
    ASSERT_EQ(inicia(QStringLiteral("@Server=sqlite;@DbName=EMPRESA;@Usuario=ADMIN;@Password=empresa;")), 0);
    EXPECT_EQ(vecesDialogo, 1);
    EXPECT_TRUE(mostrado.at(0).TxtUserPassword.isEmpty());
    EXPECT_TRUE(mensajes().isEmpty());
}

TEST_F(AppFixture, TrustedHandOffLogsInWithoutAsking) {
    dbs->exec(dbs->company(), QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', ?, 'SI')"),
              {app::ClaveConfiaValidacion().toUpper()});
    ASSERT_EQ(inicia(QStringLiteral("@Server=sqlite;@DbName=EMPRESA;@Usuario=x;@UsuarioLogeado=JPEREZ;@Password=EMPRESA;")), 0);
    EXPECT_EQ(vecesDialogo, 0);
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
    EXPECT_FALSE(mensajes().isEmpty());
}

TEST_F(AppFixture, EmptyCommandLineAsksForTheConnection) {
    respuestas.push_back({true, QStringLiteral("ADMIN"), QStringLiteral("ADMIN"), QStringLiteral("EMPRESA"),
                          QStringLiteral("sqlite")});
    ASSERT_EQ(inicia(QString()), 0);
    EXPECT_EQ(vecesDialogo, 1);
    EXPECT_EQ(data::gBaseDatos().gDBName, QStringLiteral("EMPRESA"));
    EXPECT_EQ(data::sesion().gUsuarioSistema, QStringLiteral("ADMIN"));
    EXPECT_EQ(data::sesion().gCaja, QStringLiteral("1"));
}

TEST_F(AppFixture, AccessLogNamesTheUsersMenuEntry) {
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))), 0);
    EXPECT_TRUE(app::RegistraAcceso(QStringLiteral("agenda")));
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
    EXPECT_EQ(cuentaEstadisticas(QStringLiteral("TA_CONFIGURACION"), QStringLiteral("Clave = 'TIMEOUT' AND Valor = '0'")), 1);

    dbs->exec(dbs->statistics(), QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = '45' WHERE Clave = 'TIMEOUT'"));
    app::ConectaEstadisticas();
    EXPECT_EQ(data::sesion().gTimeOut, 45);
}

TEST_F(AppFixture, MissingStatisticsDatabaseStillStarts) {
    QFile::rename(base::dataDir() + QStringLiteral("/QZ_ESTADISTICAS.db"), base::dataDir() + QStringLiteral("/otra.db"));
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))), 0);
    EXPECT_FALSE(data::gBaseEstadisticas().gOpenFlag);
    EXPECT_EQ(data::sesion().gTimeOut, 90);
}
