// The Oracle dialect is checked as text: no Oracle server is needed to know what reaches it.
#include "data/DB_Dll.h"
#include "data/OracleDialect.h"
#include <gtest/gtest.h>

using data::oracle::PasoScript;

namespace {

// The name becomes part of the test name. The expected text is compared character by character, so
// a change in blanks alone fails the case.
struct CasoOracle {
    const char* nombre;
    const char* sqlServer;
    const char* oracle;
};

// The uneven blanks in the results belong to the expected text. Removing "TOP 5" leaves the two
// blanks after SELECT, and the limit comes back as a ROWNUM condition: with WHERE when the
// statement has none, with AND when it has one, and ahead of GROUP BY or ORDER BY, since a
// condition cannot follow them. Dates are read day first, so '5/3/24' becomes 05/03/2024, and one
// already inside TO_DATE is not wrapped twice. Comparisons with '' turn into IS NULL because
// Oracle treats an empty string as null and an equality with null is not true.
const CasoOracle kCasos[] = {
    {"nombre LEN solo", "len", "LENGTH"},
    {"LENGTH queda", "LENGTH", "LENGTH"},
    {"TOP sin WHERE", "SELECT TOP 5 * FROM MA_CUENTAS", "SELECT  * FROM MA_CUENTAS  WHERE ROWNUM <= 5  "},
    {"TOP con WHERE y ORDER BY", "SELECT TOP 1 * FROM MA_CUENTAS WHERE CODIGO = 'A1' ORDER BY NOMBRE",
     "SELECT  * FROM MA_CUENTAS WHERE CODIGO = 'A1'    AND ROWNUM <= 1  ORDER BY NOMBRE"},
    {"TOP con GROUP BY", "SELECT TOP 3 TC, COUNT(*) FROM V_MV_CPTE GROUP BY TC",
     "SELECT  TC, COUNT(*) FROM V_MV_CPTE    WHERE ROWNUM <= 3  GROUP BY TC "},
    {"LEN con blancos", "SELECT LEN  (CODIGO) FROM T", "SELECT LENGTH(CODIGO) FROM T"},
    {"corchetes", "SELECT [FECHA DESDE] FROM T", "SELECT \"FECHA DESDE\" FROM T"},
    {"fecha entre comillas", "SELECT * FROM T WHERE FECHA = '5/3/24'",
     "SELECT * FROM T WHERE FECHA = TO_DATE('05/03/2024','DD/MM/YYYY')"},
    {"fecha ya en TO_DATE", "SELECT * FROM T WHERE FECHA = TO_DATE('05/03/2024','DD/MM/YYYY')",
     "SELECT * FROM T WHERE FECHA = TO_DATE('05/03/2024','DD/MM/YYYY')"},
    {"codigo que no es fecha", "SELECT * FROM T WHERE CODIGO = 'A1'", "SELECT * FROM T WHERE CODIGO = 'A1'"},
    {"Charindex", "SELECT Charindex('-', CODIGO) FROM T", "SELECT InStr('-', CODIGO) FROM T"},
    {"CONVERT estilo 103", "SELECT CONVERT(NVARCHAR, FECHA, 103) AS F FROM T",
     "SELECT TO_CHAR( FECHA, 'DD/MM/YYYY') AS F FROM T"},
    {"CONVERT a entero", "SELECT CONVERT(INT, CODIGO) FROM T", "SELECT TO_NUMBER( CODIGO) FROM T"},
    {"texto vacio tras WHERE", "SELECT * FROM T WHERE NOMBRE = '' AND OBS=''",
     "SELECT * FROM T WHERE NOMBRE  IS NULL  AND OBS IS NULL "},
    {"SUBSTRING e ISNULL", "SELECT SUBSTRING(CODIGO,1,2), ISNULL(NOMBRE,'X') FROM T",
     "SELECT SUBSTR(CODIGO,1,2), NVL(NOMBRE,'X') FROM T"},
};

class OracleTraduce : public ::testing::TestWithParam<CasoOracle> {};

} // namespace

TEST_P(OracleTraduce, ReescribeElTexto) {
    // Traduce is called directly, with no connection object, so these cases hold whatever the
    // provider is.
    EXPECT_EQ(data::oracle::Traduce(QString::fromUtf8(GetParam().sqlServer)), QString::fromUtf8(GetParam().oracle));
}

INSTANTIATE_TEST_SUITE_P(Casos, OracleTraduce, ::testing::ValuesIn(kCasos), [](const auto& info) {
    std::string n = info.param.nombre;
    // GoogleTest accepts only letters, digits and underscores in a test name, so "TOP sin WHERE"
    // becomes TOP_sin_WHERE. Two names that differ only in their signs or blanks would collide,
    // and names within a suite must be unique.
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

TEST(OracleDicc, SoloTraduceEnUnaConexionOracle) {
    data::DB_Dll db;
    // Nothing is opened: the provider written in the connection string is enough to decide whether
    // the text is translated.
    db.gConnString = QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =demo;UId=demo;Pwd=demo;");
    EXPECT_EQ(db.ORACLE_Dicc(QStringLiteral("SELECT TOP 5 * FROM X")), QStringLiteral("SELECT TOP 5 * FROM X"));
    // The same object changes its answer once the string changes, so the decision made for the
    // earlier provider must not be kept.
    db.gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=u;Password=p;");
    EXPECT_EQ(db.ORACLE_Dicc(QStringLiteral("Len")), QStringLiteral("LENGTH"));
    EXPECT_EQ(db.ORACLE_Dicc(QStringLiteral("SELECT TOP 5 * FROM X")),
              QStringLiteral("SELECT  * FROM X  WHERE ROWNUM <= 5  "));
}

TEST(OracleScript, TransaccionYDosInsercionesSonCuatroPasos) {
    // A lone carriage return separates statements here, and the run of three after BEGIN
    // TRANSACTION must not produce empty steps.
    const QString script = QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT INTO A VALUES (1)\rINSERT INTO A VALUES (2)\r"
                                          "COMMIT TRANSACTION");
    // The transaction steps carry no text: their kind alone tells what to do, and only Ejecutar
    // brings a statement.
    const std::vector<PasoScript> esperado = {
        {PasoScript::Comenzar, {}},
        {PasoScript::Ejecutar, QStringLiteral("INSERT INTO A VALUES (1)")},
        {PasoScript::Ejecutar, QStringLiteral("INSERT INTO A VALUES (2)")},
        {PasoScript::Confirmar, {}},
    };
    EXPECT_EQ(data::oracle::DivideScript(script), esperado);
}

TEST(OracleScript, LimpiaNocountGoYCortaPorPalabrasClave) {
    // SET NOCOUNT ON and GO give no step and leave no trace in the neighbouring texts, which also
    // lose their line breaks. The short form ROLLBACK TRANS is recognised, and it gives its step
    // even though the script has no BEGIN.
    const QString script = QStringLiteral("SET NOCOUNT ON\r\nUPDATE A SET X=1\r\nGO\r\nDELETE FROM A\r\nROLLBACK TRANS");
    const std::vector<PasoScript> esperado = {
        {PasoScript::Ejecutar, QStringLiteral("UPDATE A SET X=1")},
        {PasoScript::Ejecutar, QStringLiteral("DELETE FROM A")},
        {PasoScript::Deshacer, {}},
    };
    EXPECT_EQ(data::oracle::DivideScript(script), esperado);
}

TEST(OracleScript, LaGuardaIfNotExistsQuedaSolaYSeDescarta) {
    // The cut falls at INSERT. The SELECT inside the guard starts no step of its own, so the guard
    // stays whole as the first of two steps.
    const auto pasos =
        data::oracle::DivideScript(QStringLiteral("IF NOT EXISTS (SELECT * FROM A WHERE X=1) INSERT INTO A VALUES (1)"));
    ASSERT_EQ(pasos.size(), 2u);
    // The step is copied to a local variable and DepurarSentencia works on that copy. For the
    // guard it returns an empty text, which marks a step with nothing to run; the insertion comes
    // back unchanged.
    QString guarda = pasos[0].texto;
    EXPECT_EQ(data::oracle::DepurarSentencia(guarda), QString());
    QString insercion = pasos[1].texto;
    EXPECT_EQ(data::oracle::DepurarSentencia(insercion), QStringLiteral("INSERT INTO A VALUES (1)"));
}

TEST(OracleScript, SinPalabrasClaveNoHayPasos) {
    // Neither EXEC nor SELECT starts a step, so a script made only of them gives an empty list. A
    // caller cannot take an empty list to mean that the script was empty.
    EXPECT_TRUE(data::oracle::DivideScript(QStringLiteral("EXEC QZ_CREARAGENDA '01/01/2024'")).empty());
    EXPECT_TRUE(data::oracle::DivideScript(QStringLiteral("SELECT * FROM T")).empty());
}

TEST(OracleConvierte, TraduccionBreveDelRegistroDeAccesos) {
    EXPECT_EQ(data::oracle::ConvierteSQLOracleTexto(QStringLiteral("len")), QStringLiteral("LENGTH"));
    EXPECT_EQ(data::oracle::ConvierteSQLOracleTexto(QStringLiteral("SELECT * FROM T")), QStringLiteral("SELECT * FROM T"));
    // This translator places its blanks differently from Traduce, so the two outputs are not
    // interchangeable in a text comparison. It also accepts "top" in lower case.
    EXPECT_EQ(data::oracle::ConvierteSQLOracleTexto(QStringLiteral("SELECT top 1 * FROM Control_Acceso")),
              QStringLiteral("SELECT  *  FROM Control_Acceso WHERE ROWNUM <=  1 "));
}
