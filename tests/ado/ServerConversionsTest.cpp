// Conversions the server makes by the types of what meets a value: each statement's expected answer
// is the one the suite's SQL Server gives, written by hand.
#include "AdoFixture.h"
#include "base/Variant.h"
#include "platform/ado/Procedures.h"
#include "platform/ado/sqlite/SqliteBackend.h"
#include "schema/Procedures.h"

using namespace adotest;

namespace {

// Turns a cell into the text that the expected answers are written in. Null is tested first so
// that it reads NULL and can't be mistaken for an empty string, which prints as nothing.
QString show(const QVariant& v) {
    if (base::IsNull(v)) return QStringLiteral("NULL");
    if (!v.isValid()) return QStringLiteral("EMPTY");
    switch (v.typeId()) {
    // A fixed format keeps dates independent of the locale, and midnight is written out: a date
    // alone shows as 2026-04-01 00:00:00.
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Fifteen significant digits hide binary rounding noise and drop trailing zeros, so 100.5
    // prints as 100.5 and 20 as 20. Scale such as 21.0000 therefore shows only when the query
    // itself returns text.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

// Every cell of every row: cells joined with ",", rows with "|".
QString rows(const ado::RecordsetPtr& rs) {
    // A closed recordset gets its own mark, because an open one without rows gives an empty string
    // and the two must not compare equal.
    if (rs->State() != ado::adStateOpen) return QStringLiteral("<closed>");
    QStringList out;
    // Reads from the current position to the end and leaves the recordset there, so it can be
    // rendered only once.
    while (!rs->Eof()) {
        QStringList cells;
        for (int i = 0; i < rs->Fields().Count(); ++i) cells << show(rs->Fields().Item(i).Value());
        out << cells.join(u',');
        rs->MoveNext();
    }
    // Two rows of one cell come out as L1|L2, and one row of two cells as 21.0000,21.0000.
    // Separators inside a value are not escaped.
    return out.join(u'|');
}

// One row of the table below: setup runs first and may be empty, then query, whose rendered rows
// must equal server. The name also becomes the test's name, so two names must differ in more than
// punctuation.
struct Case {
    const char* name;
    const char* setup;
    const char* query;
    const char* server; // SQL Server's answer
};

// The answers follow from the rows written in SetUp and by the fixture. '0001' equals the number 1
// once converted, while '   1' compared with the quoted '1' stays text and finds nothing, hence 0.
// LIMITE = SALDO / 3 with 100.5 gives 33.5, stored as 33, and -2.7 becomes -2, not -3. From
// 01/03/2026 to 5 March is 4 days. Queries that can return several rows need an ORDER BY, since
// the comparison depends on row order.
const Case kCases[] = {
    // a text column compared with a number is converted to a number
    {"fixed-width branch equals a number", "", "SELECT CODIGO FROM TA_CPTE WHERE A_SUC_DEFAULT = 1", "OT"},
    {"number on the left", "", "SELECT CODIGO FROM TA_CPTE WHERE 2 = A_SUC_DEFAULT", "FA"},
    {"greater than a number", "", "SELECT CODIGO FROM TA_CPTE WHERE A_SUC_DEFAULT > 1", "FA"},
    {"between numbers", "", "SELECT CODIGO FROM TA_CPTE WHERE A_SUC_DEFAULT BETWEEN 2 AND 5", "FA"},
    {"right-aligned warehouse equals a number", "", "SELECT NROLOTE FROM STK_SERIES_Y_LOTES WHERE IDDEPOSITO = 1", "L1"},
    {"warehouse code written without quotes", "",
     "SELECT NROLOTE FROM STK_SERIES_Y_LOTES WHERE IdArticulo = 'A1' AND CANTIDAD > 0  AND IDDEPOSITO =    2", "L2"},
    {"qualified column and a negative number", "",
     "SELECT S.NROLOTE FROM STK_SERIES_Y_LOTES S WHERE S.IDDEPOSITO > -1 ORDER BY 1", "L1|L2"},
    {"in a list of numbers", "", "SELECT CODIGO FROM TA_CPTE WHERE A_SUC_DEFAULT IN (1, 3) OR A_SUC_DEFAULT NOT IN (1, 2)",
     "OT"},
    {"quoted text compares as text", "", "SELECT COUNT(*) FROM STK_SERIES_Y_LOTES WHERE IDDEPOSITO = '1'", "0"},
    {"padded text compares as text", "", "SELECT NROLOTE FROM STK_SERIES_Y_LOTES WHERE IDDEPOSITO = '   1'", "L1"},
    {"integer column with a text", "", "SELECT CODIGO FROM MA_CUENTAS WHERE LIMITE = '10'", "C1"},
    {"integer key keeps finding its row", "", "SELECT ID FROM MV_AGENDA WHERE ID = 2", "2"},

    // day-first literals are dates only where they meet a date
    {"into a text column it stays as written",
     "INSERT INTO MV_AGENDA (fecha, Mensaje, NombreAgenda) VALUES ('11/03/2026', '10/03/26 14:30', 'B')",
     "SELECT Mensaje FROM MV_AGENDA WHERE NombreAgenda = 'B'", "10/03/26 14:30"},
    {"and is found by that text",
     "INSERT INTO MV_AGENDA (fecha, Mensaje, NombreAgenda) VALUES ('11/03/2026', '10/03/26 14:30', 'B')",
     "SELECT NombreAgenda FROM MV_AGENDA WHERE Mensaje = '10/03/26 14:30'", "B"},
    {"into a date column it is the date",
     "INSERT INTO MV_AGENDA (fecha, Mensaje, NombreAgenda) VALUES ('10/03/26 14:30', 'x', 'B')",
     "SELECT fecha FROM MV_AGENDA WHERE NombreAgenda = 'B'", "2026-03-10 14:30:00"},
    {"compared with a date column", "", "SELECT Mensaje FROM MV_AGENDA WHERE fecha = '05/03/2026 09:00'", "hola"},
    {"between dates through an alias", "",
     "SELECT A.Mensaje FROM MV_AGENDA A WHERE A.fecha BETWEEN '05/03/2026' AND '5/3/26 23:59:59'", "hola"},
    {"set into a date column", "UPDATE MV_AGENDA SET fecha = '01/04/2026' WHERE ID = 1",
     "SELECT fecha FROM MV_AGENDA WHERE ID = 1", "2026-04-01 00:00:00"},
    {"set into a text column", "UPDATE MV_AGENDA SET Mensaje = '01/04/2026' WHERE ID = 1",
     "SELECT Mensaje FROM MV_AGENDA WHERE fecha < '06/03/2026' AND ID = 1", "01/04/2026"},
    {"compared with a date written as text", "",
     "SELECT Mensaje FROM MV_AGENDA WHERE CONVERT(VARCHAR(10), fecha, 103) = '05/03/2026'", "hola"},
    {"an impossible date into a text column", "INSERT INTO MV_AGENDA (Mensaje, NombreAgenda) VALUES ('31/02/2026', 'C')",
     "SELECT Mensaje FROM MV_AGENDA WHERE NombreAgenda = 'C'", "31/02/2026"},
    {"passed to a date function", "",
     "SELECT DATEADD(d, 1, '28/02/2026'), DATEDIFF(d, '01/03/2026', fecha) FROM MV_AGENDA WHERE ID = 1",
     "2026-03-01 00:00:00,4"},
    {"in a list of dates", "", "SELECT COUNT(*) FROM MV_AGENDA WHERE fecha IN ('05/03/2026 09:00', '06/03/2026')", "1"},
    {"isnull of a date column", "INSERT INTO MV_AGENDA (Mensaje, NombreAgenda) VALUES ('sin fecha', 'D')",
     "SELECT Mensaje FROM MV_AGENDA WHERE ISNULL(fecha, '01/01/1900') < '02/01/1900'", "sin fecha"},

    // CONVERT to text without a style: the server's default text of each type
    {"money", "UPDATE MA_CUENTAS SET SALDO = 96800 WHERE CODIGO = 'C1'",
     "SELECT CONVERT(VARCHAR, SALDO), CONVERT(NVARCHAR(20), SALDO) FROM MA_CUENTAS WHERE CODIGO = 'C1'",
     "96800.00,96800.00"},
    {"decimal with its scale", "",
     "SELECT CONVERT(VARCHAR, CANTIDAD), CAST(CANTIDAD AS VARCHAR(12)) FROM STK_SERIES_Y_LOTES WHERE NROLOTE = 'L1'",
     "21.0000,21.0000"},
    {"sum of money", "", "SELECT CONVERT(VARCHAR, SUM(SALDO)) FROM MA_CUENTAS", "127.50"},
    {"date-time", "", "SELECT CONVERT(VARCHAR, fecha), CONVERT(VARCHAR(30), fecha) FROM MV_AGENDA WHERE ID = 2",
     "Sep 16 2025 12:00AM,Sep 16 2025 12:00AM"},
    {"date-time in the afternoon", "", "SELECT CONVERT(NVARCHAR, fecha) FROM MV_AGENDA WHERE ID = 1", "Mar  5 2026  9:00AM"},
    {"styles stay as they are", "",
     "SELECT CONVERT(VARCHAR, fecha, 103), CONVERT(VARCHAR, fecha, 108) FROM MV_AGENDA WHERE ID = 1", "05/03/2026,09:00:00"},
    {"integers and texts as they are", "",
     "SELECT CONVERT(VARCHAR, LIMITE) + CONVERT(VARCHAR, NOMBRE) FROM MA_CUENTAS WHERE CODIGO = 'C1'", "10ANA"},

    // INSERT ... SELECT and VALUES without a column list skip the identity column
    {"insert select into a table with identity",
     "INSERT INTO MV_DIARIO SELECT CODIGO, '05/03/2026', SALDO, NOMBRE FROM MA_CUENTAS WHERE CODIGO IN ('C1', 'C2')",
     "SELECT ID, CUENTA, [FECHA DESDE], [IMPORTE-DEBE], DETALLE FROM MV_DIARIO ORDER BY ID",
     "1,C1,2026-03-05 00:00:00,100.5,ANA|2,C2,2026-03-05 00:00:00,20,Bruno"},
    {"insert values into a table with identity", "INSERT INTO MV_DIARIO VALUES ('C3', '06/03/2026', 1.25, 'x')",
     "SELECT ID, CUENTA, [FECHA DESDE], [IMPORTE-DEBE] FROM MV_DIARIO", "1,C3,2026-03-06 00:00:00,1.25"},

    // the company database's user functions
    {"date part of a date-time", "", "SELECT DBO.FN_SOLO_FECHA(FECHA_HORA) FROM TA_COTIZACION WHERE ID = 2",
     "2026-03-05 00:00:00"},
    {"exchange rate of a day", "",
     "SELECT top 1 MONEDA2 FROM TA_COTIZACION WITH(NOLOCK) WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = '05/03/2026' AND ID = "
     "(SELECT MAX(ID) AS ELID FROM TA_COTIZACION WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = '05/03/2026' )",
     "1050.5"},

    // a decimal written into an integer column is truncated toward zero
    {"insert a decimal",
     "INSERT INTO AUX_TMP (TEXTO, NUMERO) VALUES ('a', 2.7)\rINSERT INTO AUX_TMP (TEXTO, NUMERO) VALUES ('b', -2.7)",
     "SELECT NUMERO FROM AUX_TMP ORDER BY TEXTO", "2|-2"},
    {"set an expression", "UPDATE MA_CUENTAS SET LIMITE = SALDO / 3 WHERE CODIGO = 'C1'",
     "SELECT LIMITE FROM MA_CUENTAS WHERE CODIGO = 'C1'", "33"},
    {"insert select a decimal",
     "INSERT INTO AUX_TMP (TEXTO, NUMERO) SELECT NOMBRE, SALDO FROM MA_CUENTAS WHERE CODIGO = 'C1'",
     "SELECT NUMERO FROM AUX_TMP", "100"},
    {"compared decimals are not truncated", "", "SELECT COUNT(*) FROM MA_CUENTAS WHERE LIMITE = 10.5", "0"},
};

// Runs the same test body once per Case, with the tables of SetUp added to those of the fixture.
class ServerConversions : public AdoFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        // Registration comes before the base SetUp because user functions reach only the
        // connections opened after it. The cases calling DBO.FN_SOLO_FECHA depend on this order.
        schema::RegisterProcedures();
        AdoFixture::SetUp();
        // One batch with its statements separated by carriage returns. Insertion order matters,
        // because the cases refer to the identities it produces: in MV_AGENDA 1 is 'hola' and 2 is
        // 'otro'; in TA_COTIZACION 2 and 3 fall on 5 March, so the highest of that day gives
        // 1050.5. IDDEPOSITO is padded on the left and A_SUC_DEFAULT with zeros, so that comparing
        // as text and as number give different results.
        cn->Execute(QStringLiteral(
            "CREATE TABLE TA_CPTE (CODIGO VARCHAR(4) NOT NULL, A_SUC_DEFAULT CHAR(4) NULL)\r"
            "INSERT INTO TA_CPTE (CODIGO, A_SUC_DEFAULT) VALUES ('OT', '0001')\r"
            "INSERT INTO TA_CPTE (CODIGO, A_SUC_DEFAULT) VALUES ('FA', '0002')\r"
            "CREATE TABLE STK_SERIES_Y_LOTES (IdArticulo VARCHAR(25), IDDEPOSITO CHAR(4), NROLOTE VARCHAR(20), CANTIDAD DECIMAL(18,4))\r"
            "INSERT INTO STK_SERIES_Y_LOTES VALUES ('A1', '   1', 'L1', 21)\r"
            "INSERT INTO STK_SERIES_Y_LOTES VALUES ('A1', '   2', 'L2', 3.5)\r"
            "CREATE TABLE MV_AGENDA (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, fecha DATETIME NULL, Mensaje VARCHAR(255) NULL, "
            "NombreAgenda VARCHAR(50) NULL)\r"
            "INSERT INTO MV_AGENDA (fecha, Mensaje, NombreAgenda) VALUES ('05/03/2026 09:00', 'hola', 'A')\r"
            "INSERT INTO MV_AGENDA (fecha, Mensaje, NombreAgenda) VALUES ('16/09/2025', 'otro', 'A')\r"
            "CREATE TABLE TA_COTIZACION (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, FECHA_HORA DATETIME, MONEDA2 DECIMAL(18,6))\r"
            "INSERT INTO TA_COTIZACION VALUES ('04/03/2026 18:00', 1040)\r"
            "INSERT INTO TA_COTIZACION VALUES ('05/03/2026 10:00', 1045)\r"
            "INSERT INTO TA_COTIZACION VALUES ('05/03/2026 15:30', 1050.5)"));
    }
};

TEST_P(ServerConversions, AnswerAsTheServer) {
    const Case& c = GetParam();
    // An empty setup is skipped, so no empty statement is sent.
    if (*c.setup) cn->Execute(QString::fromUtf8(c.setup));
    // The streamed part is evaluated only when the comparison fails. It adds the case's name and a
    // description of the translated query, which shows whether the translation or the execution
    // went astray.
    EXPECT_EQ(rows(cn->Execute(QString::fromUtf8(c.query))), QString::fromUtf8(c.server))
        << c.name << "\n"
        << ado::sqlite::describe(
               *ado::sqlite::translate(QString::fromUtf8(c.query), dynamic_cast<ado::sqlite::SqliteBackend*>(cn->backend())))
               .toStdString();
}

// GoogleTest accepts only letters, digits and underscores here and needs each name to be unique.
// "insert a decimal" becomes insert_a_decimal.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string n;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes outside ASCII.
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

// With these names one case can be run alone, for example
// Cases/ServerConversions.AnswerAsTheServer/money.
INSTANTIATE_TEST_SUITE_P(Cases, ServerConversions, ::testing::ValuesIn(kCases), caseName);

// Conversions the server refuses are refused with its errors, and nothing is written.
TEST_F(AdoFixture, RefusedConversions) {
    cn->Execute(QStringLiteral(
        "CREATE TABLE MV_AGENDA (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, fecha DATETIME NULL, Mensaje VARCHAR(255) NULL)"));
    // 242 is SQL Server's error for a text that gives an out-of-range date, here 31 February and
    // month 13; 245 is the one for a text that can't become a number. The UPDATE meets an empty
    // table, as the INSERT before it was refused, so its error must come from the literal and not
    // from converting a row.
    const struct {
        const char* sql;
        long native;
    } cases[] = {
        {"INSERT INTO MV_AGENDA (fecha, Mensaje) VALUES ('31/02/2026', 'x')", 242},
        {"UPDATE MV_AGENDA SET fecha = '30/13/2026'", 242},
        {"INSERT INTO AUX_TMP (NUMERO) SELECT NOMBRE FROM MA_CUENTAS", 245},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(cn->Execute(QString::fromUtf8(c.sql)), base::VbError) << c.sql;
        // Stops the test before the first error is read from an empty collection.
        ASSERT_GE(cn->Errors().Count(), 1) << c.sql;
        EXPECT_EQ(cn->Errors()(0).NativeError, c.native) << c.sql;
    }
    // A refused statement must leave no partial rows, including the INSERT ... SELECT that reads
    // several accounts.
    EXPECT_EQ(count(QStringLiteral("MV_AGENDA")), 0);
    EXPECT_EQ(count(QStringLiteral("AUX_TMP")), 0);
}

// A function registered with the data layer is there for every embedded connection opened after.
TEST_F(AdoFixture, RegisteredUserFunctions) {
    // Registered with one argument under a mixed-case name, then called below as
    // DBO.FN_PRUEBA_DOBLE and dbo.fn_prueba_doble: the lookup must ignore case.
    ado::registerFunction(QStringLiteral("dbo.FN_PRUEBA_DOBLE"), 1, [](const QVariantList& a) -> QVariant {
        // The 'x' branch lets the test see an error raised inside the function travel out through
        // the running statement.
        if (a.value(0).toString() == QLatin1String("x")) throw base::VbError(245, QStringLiteral("no es un número"));
        return a.value(0).toLongLong() * 2;
    });
    // A second connection is needed because cn was already open when the function was registered.
    auto other = open();
    auto rs = other->Execute(QStringLiteral("SELECT DBO.FN_PRUEBA_DOBLE(LIMITE) FROM MA_CUENTAS WHERE CODIGO = 'C1'"));
    // LIMITE of C1 is 10, so doubling gives 20.
    EXPECT_EQ(rs->Fields().Item(0).Value().toLongLong(), 20);
    EXPECT_THROW(other->Execute(QStringLiteral("SELECT dbo.fn_prueba_doble('x')")), base::VbError);
    // Number and text must arrive unchanged in the errors of the connection that ran the
    // statement, accent included.
    EXPECT_EQ(other->Errors()(0).NativeError, 245);
    EXPECT_EQ(other->Errors()(0).Description, QStringLiteral("no es un número"));
}

} // namespace
