// Passwords are masked in every form the program and its drivers write them, before a text reaches
// a log, a message or the error table.
#include "base/Secretos.h"
#include <gtest/gtest.h>

namespace {

// Checks that password values are masked wherever they occur in connection strings, SQL
// statements, labelled lines and driver messages, while other text passes unchanged. The cases are
// pairs of input and full expected output; one test runs them through OcultaClaves with its
// default mask, and a second passes an empty mask of its own. The tests share nothing but this
// constant table, so they can run in any order.
struct Caso {
    // Decoded as UTF-8 before the call, which the rows with "ñ" in a key depend on.
    const char* entrada;
    // The whole text expected, not a fragment, so a change outside the value fails too. Where it
    // equals entrada, nothing may be masked.
    const char* salida;
};

// Quotes around a value and an N prefix stay outside the mask, but braces are replaced with the
// value. A doubled delimiter belongs to the value, so "}}" does not end it. In an INSERT the value
// is found by the position of its column: second column, second value of each tuple, and commas or
// brackets inside a literal must not shift that count.
const Caso kCasos[] = {
    {"Server=x;Pwd=secreto;UId=u", "Server=x;Pwd=****;UId=u"},
    {"Driver={FreeTDS};PWD={se;cr}}et};UID=u", "Driver={FreeTDS};PWD=****;UID=u"},
    {"PWD={sin;cierre", "PWD=****"},
    {"Server=x;Pwd=\"s;x\";UId=u", "Server=x;Pwd=\"****\";UId=u"},
    {"Pwd='s';UId=u", "Pwd='****';UId=u"},
    {"Pwd=\"a\"\"b'c\";UID=u", "Pwd=\"****\";UID=u"},
    {"Pwd=ab'c\"d;UID=u", "Pwd=****;UID=u"},
    {"Provider=OraOLEDB.Oracle.1;User Id=u;Password = conBlancos ;",
     "Provider=OraOLEDB.Oracle.1;User Id=u;Password = **** ;"},
    {"Jet OLEDB:Database Password=jet123;Data Source=a.mdb", "Jet OLEDB:Database Password=****;Data Source=a.mdb"},
    {"@server=S; @Password=abc; @Caja=3;", "@server=S; @Password=****; @Caja=3;"},
    {"UPDATE TA_USUARIOS SET Password = 'o''k' WHERE NOMBRE = 'ANA'",
     "UPDATE TA_USUARIOS SET Password = '****' WHERE NOMBRE = 'ANA'"},
    // An unquoted value runs to the end of its pair or line: more is hidden, never less.
    {"update ta_usuarios set password=N'x', NOMBRE = 7 where 1=1",
     "update ta_usuarios set password=N'****', NOMBRE = 7 where 1=1"},
    {"update ta_usuarios set password=7, NOMBRE = 'A' where 1=1", "update ta_usuarios set password=****"},
    {"INSERT INTO TA_USUARIOS (NOMBRE, [Password], ADMINISTRADOR) VALUES ('ANA', 'se,c)r''et', 1), ('LUIS', N'otra', 0)",
     "INSERT INTO TA_USUARIOS (NOMBRE, [Password], ADMINISTRADOR) VALUES ('ANA', '****', 1), ('LUIS', N'****', 0)"},
    {"insert into TA_USUARIOS (Password,NOMBRE) values (12345,'ANA')",
     "insert into TA_USUARIOS (Password,NOMBRE) values (****,'ANA')"},
    {"Usuario: ANA\r\nContraseña: s3cr3t\r\nBase: EMPRESA", "Usuario: ANA\r\nContraseña: ****\r\nBase: EMPRESA"},
    {"contrasena = x y z; resto", "contrasena = ****; resto"},
    {"Usuario: ANA, Clave: abc", "Usuario: ANA, Clave: ****"},
    // Every key the program keeps a password under, in any letter case.
    {"Server=x;clave=s3cr3t;Usuario=u", "Server=x;clave=****;Usuario=u"},
    {"CLAVE = \"a;b\"; CLAVE=x", "CLAVE = \"****\"; CLAVE=****"},
    {"PASSWD: x1\r\nemail_password=x2;eMail_Respaldo_Password = 'x3'; UserPassword=x4",
     "PASSWD: ****\r\nemail_password=****;eMail_Respaldo_Password = '****'; UserPassword=****"},
    {"AGENDA_ESTADISTICAS_CLAVE=x5; db_pwd=x6; CONTRASEÑA=x7", "AGENDA_ESTADISTICAS_CLAVE=****; db_pwd=****; CONTRASEÑA=****"},
    {"INSERT INTO T (email_password, USUARIO) VALUES ('x8', 'ANA')", "INSERT INTO T (email_password, USUARIO) VALUES ('****', 'ANA')"},
    // The key column of the settings is no password.
    {"INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'LOTE1', 'x'); UPDATE TA_CONFIGURACION SET "
     "VALOR = 'SI' WHERE CLAVE = 'SS_CONFIDENCIALIDAD'",
     "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'LOTE1', 'x'); UPDATE TA_CONFIGURACION SET "
     "VALOR = 'SI' WHERE CLAVE = 'SS_CONFIDENCIALIDAD'"},
    // Nothing else is touched.
    {"Clave duplicada en la tabla; Pwd=", "Clave duplicada en la tabla; Pwd="},
    {"PasswordHash=abc; INSERT INTO T (A) VALUES ('Pwd')", "PasswordHash=abc; INSERT INTO T (A) VALUES ('Pwd')"},
    {"SELECT Valor FROM TA_CONFIGURACION WHERE Clave = N'email_password' AND Claves=1",
     "SELECT Valor FROM TA_CONFIGURACION WHERE Clave = N'email_password' AND Claves=1"},
    {"Login failed for user 'sa'.", "Login failed for user 'sa'."},
};

} // namespace

TEST(Secretos, CadaFormaDeClaveSeOculta) {
    // EXPECT rather than ASSERT, so a failing row does not hide the rows after it; the input is
    // printed to tell which one failed.
    for (const Caso& c : kCasos)
        EXPECT_EQ(base::OcultaClaves(QString::fromUtf8(c.entrada)).toStdString(), c.salida) << c.entrada;
}

// The second argument replaces the default four asterisks.
TEST(Secretos, UnaMascaraVaciaDejaLaClaveSinValor) {
    // The value goes together with its braces, and the semicolon inside them does not end it:
    // "pwd=" is left directly before ";UID".
    EXPECT_EQ(base::OcultaClaves(QStringLiteral("DSN=x;pwd={se;cr}}et};UID=sa"), QString()),
              QStringLiteral("DSN=x;pwd=;UID=sa"));
}
