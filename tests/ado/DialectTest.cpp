// The SQL Server dialect the program writes, run on the embedded engine: each case is judged by
// the answer it gives, not by the translated text.
#include "AdoFixture.h"
#include "base/Clock.h"
#include "base/Variant.h"
#include "platform/ado/sqlite/Translator.h"
#include <QElapsedTimer>

using namespace adotest;

namespace {

// Each case runs SQL Server statements through the embedded engine and compares the answer, turned
// into one line of text, with the text expected. A case's setup goes first on the fixture's
// connection, then its query; column() walks the resulting recordset and show() writes each value.
// The answers rest on the fixture's rows and on a server clock fixed before any statement runs.
// Two further tests read single values through scalar() instead, for bound parameters and for very
// long expressions.
QString show(const QVariant& v) {
    // Null and an invalid variant get words of their own, since toString() would give an empty
    // text for both and hide the difference from an empty string.
    if (base::IsNull(v)) return QStringLiteral("NULL");
    if (!v.isValid()) return QStringLiteral("EMPTY");
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        // The fraction is written only when it is not zero, so the fixed clock shows as
        // 09:15:30.250 while a plain date ends in 00:00:00. Expected texts must follow the same
        // form.
        return d.toString(d.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                          : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // Fifteen significant digits drop the noise of binary fractions, and the 'g' format drops
    // trailing zeros: 2680 + 1200 from the rounding case reads 3880, with no decimals.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Whole numbers and texts come out alike here, so a case that expects 3 does not tell the
    // number from the text '3'.
    default: return v.toString();
    }
}

// The first column of every row, joined with "|".
QString column(const ado::RecordsetPtr& rs) {
    QStringList out;
    // A statement that returns no rows leaves the recordset closed, and it has no rows to walk.
    // The marker matches none of the expected texts, so such a case fails visibly.
    if (rs->State() != ado::adStateOpen) return QStringLiteral("<closed>");
    while (!rs->Eof()) {
        // Further columns are ignored: the case that selects LIMITE + 1 and 1 + 2 is judged by its
        // 11 alone, the second column being there only to be translated and run.
        out << show(rs->Fields().Item(0).Value());
        rs->MoveNext();
    }
    // No rows and a single row with an empty text both give an empty string, so a case meant to
    // tell them apart should select a count or a marker.
    return out.join(u'|');
}

// One row of the table below. The texts are read as UTF-8, because names such as JOSÉ PÉREZ appear
// in the answers.
struct Case {
    // Becomes part of the test's name through caseName(), so it must stay unique once punctuation
    // and blanks have turned into underscores.
    const char* name;
    // Use "" for none and not a null pointer, because its first character is read to decide
    // whether to run it. Several statements may follow one another, parted by a carriage return.
    const char* setup; // run first (may be empty)
    const char* query;
    // Values in the form show() writes, one per row in the order the query returns them. A query
    // of several rows needs an ORDER BY to make that order certain.
    const char* expected;
};

const Case kCases[] = {
    {"top with order", "", "SELECT TOP 3 CODIGO FROM MA_CUENTAS ORDER BY CODIGO DESC", "C4|C3|C2"},
    {"top with extra blanks", "", "SELECT  top 1  * FROM MA_CUENTAS ORDER BY NOMBRE", "C1"},
    {"top after distinct", "", "SELECT DISTINCT TOP 2 LEFT(CODIGO, 1) FROM MA_CUENTAS", "C"},
    {"top in a sub-select", "",
     "SELECT NOMBRE FROM MA_CUENTAS WHERE CODIGO = (SELECT TOP 1 CODIGO FROM MA_CUENTAS ORDER BY SALDO DESC)", "ANA"},
    {"top percent", "", "SELECT TOP 50 PERCENT CODIGO FROM MA_CUENTAS ORDER BY CODIGO", "C1|C2"},
    {"getdate", "", "select  getDate() as fecha", "2026-03-10 09:15:30.250"},
    {"isnull", "", "SELECT ISNULL(SALDO, -1) FROM MA_CUENTAS WHERE CODIGO = 'C3'", "-1"},
    {"len ignores trailing blanks", "", "SELECT LEN('abc  ')", "3"},
    {"charindex, any case", "", "SELECT CHARINDEX('N', NOMBRE) FROM MA_CUENTAS WHERE CODIGO = 'C2'", "4"},
    {"charindex from a position", "", "SELECT CHARINDEX('a', 'banana', 3)", "4"},
    {"substring", "", "SELECT SUBSTRING('Argentina', 2, 3)", "rge"},
    {"substring before the start", "", "SELECT SUBSTRING('Argentina', 0, 3)", "Ar"},
    {"convert to day-first text", "", "SELECT CONVERT(VARCHAR, ALTA, 103) FROM MA_CUENTAS WHERE CODIGO = 'C2'",
     "15/02/2026"},
    {"convert styles", "",
     "SELECT CONVERT(NVARCHAR(10), ALTA, 112) + ' ' + CONVERT(VARCHAR(8), ALTA, 108) FROM MA_CUENTAS WHERE CODIGO = 'C2'",
     "20260215 10:30:00"},
    {"convert to int", "", "SELECT CONVERT(INT, '42') + 1", "43"},
    {"cast day-first text to a date", "", "SELECT CAST('05/03/2026' AS DATETIME)", "2026-03-05 00:00:00"},
    {"dateadd bare part", "", "SELECT DATEADD(d, 1, ALTA) FROM MA_CUENTAS WHERE CODIGO = 'C1'", "2026-03-02 00:00:00"},
    {"dateadd double-quoted part", "", "SELECT DATEADD(\"n\", 90, ALTA) FROM MA_CUENTAS WHERE CODIGO = 'C2'",
     "2026-02-15 12:00:00"},
    {"dateadd month end", "", "SELECT DATEADD(month, 1, '31/01/2026')", "2026-02-28 00:00:00"},
    {"datediff and datepart", "", "SELECT DATEDIFF(day, '01/03/2026', '10/03/2026') * 100 + DATEPART(month, '10/03/2026')",
     "903"},
    {"year month day", "", "SELECT YEAR(ALTA) * 10000 + MONTH(ALTA) * 100 + DAY(ALTA) FROM MA_CUENTAS WHERE CODIGO = 'C3'",
     "20260305"},
    {"text concatenation", "", "SELECT 'A' + ' ' + NOMBRE FROM MA_CUENTAS WHERE CODIGO = 'C1'", "A ANA"},
    {"numbers add", "", "SELECT LIMITE + 1, 1 + 2 FROM MA_CUENTAS WHERE CODIGO = 'C1'", "11"},
    {"money plus int", "", "SELECT SALDO + LIMITE FROM MA_CUENTAS WHERE CODIGO = 'C1'", "110.5"},
    {"null plus text is null", "", "SELECT LIMITE + 'x' FROM MA_CUENTAS WHERE CODIGO = 'C2'", "NULL"},
    {"plus inside case", "",
     "SELECT CASE WHEN ACTIVA = 1 THEN 'Si: ' + NOMBRE ELSE NOMBRE + '!' END FROM MA_CUENTAS WHERE CODIGO IN ('C1', 'C2') ORDER BY CODIGO",
     "Si: ANA|Bruno!"},
    {"plus with an alias without AS", "", "SELECT CODIGO + NOMBRE clave FROM MA_CUENTAS WHERE CODIGO = 'C1'", "C1ANA"},
    {"plus and minus", "", "SELECT 10 - LIMITE + 2 FROM MA_CUENTAS WHERE CODIGO = 'C3'", "7"},
    {"date minus days", "", "SELECT GETDATE() - 1, LIMITE - 1 FROM MA_CUENTAS WHERE CODIGO = 'C1'",
     "2026-03-09 09:15:30.250"},
    {"numbers subtract", "", "SELECT LIMITE - 1 - SALDO FROM MA_CUENTAS WHERE CODIGO = 'C1'", "-91.5"},
    {"function result compared as the server compares", "",
     "SELECT CODIGO FROM MA_CUENTAS WHERE LTRIM(RTRIM(NOMBRE)) = 'bruno' OR 'ANA ' = UPPER(NOMBRE) ORDER BY CODIGO",
     "C1|C2"},
    {"left and right", "", "SELECT LEFT(NOMBRE, 2) + RIGHT(CODIGO, 1) FROM MA_CUENTAS WHERE CODIGO = 'C2'", "Br2"},
    {"left join is still a join", "", "SELECT COUNT(*) FROM MA_CUENTAS A LEFT JOIN MV_DIARIO D ON D.CUENTA = A.CODIGO", "4"},
    {"upper is unicode", "", "SELECT UPPER(NOMBRE) FROM MA_CUENTAS WHERE CODIGO = 'C4'", "JOSÉ PÉREZ"},
    {"replace ignores case", "", "SELECT REPLACE('Banana', 'A', 'o')", "Bonono"},
    {"ltrim rtrim", "", "SELECT '[' + LTRIM(RTRIM('  x  ')) + ']'", "[x]"},
    {"str", "", "SELECT STR(12.345, 8, 2)", "   12.35"},
    {"space and replicate", "", "SELECT REPLICATE('0', 3) + SPACE(2) + 'x'", "000  x"},
    {"round", "", "SELECT ROUND(2.675, 2) * 1000 + ROUND(1234, -2)", "3880"},
    {"bracketed names", "INSERT INTO MV_DIARIO (CUENTA, [FECHA DESDE], [IMPORTE-DEBE]) VALUES ('C1', '05/03/2026', 12.5)",
     "SELECT [IMPORTE-DEBE] FROM MV_DIARIO WHERE [FECHA DESDE] <= '06/03/2026'", "12.5"},
    {"N prefix", "", "SELECT NOMBRE FROM MA_CUENTAS WHERE CODIGO = N'C2'", "Bruno"},
    {"owner prefix", "", "SELECT COUNT(*) FROM dbo.MA_CUENTAS", "4"},
    {"nolock forms", "",
     "SELECT COUNT(*) FROM MA_CUENTAS WITH (NOLOCK) INNER JOIN MA_CUENTAS B with(nolock) ON B.CODIGO = MA_CUENTAS.CODIGO "
     "INNER JOIN MA_CUENTAS C (nolock) ON C.CODIGO = B.CODIGO INNER JOIN MA_CUENTAS D whith (nolock ) ON D.CODIGO = C.CODIGO "
     "WHERE MA_CUENTAS.ACTIVA = 1",
     "2"},
    {"delete without from", "DELETE MA_CUENTAS WHERE CODIGO = 'C4'", "SELECT COUNT(*) FROM MA_CUENTAS", "3"},
    {"access delete", "DELETE * FROM MA_CUENTAS WHERE CODIGO = 'C4'", "SELECT COUNT(*) FROM MA_CUENTAS", "3"},
    {"delete with a join",
     "INSERT INTO MV_DIARIO (CUENTA) VALUES ('C2')\r"
     "DELETE a FROM MA_CUENTAS a INNER JOIN MV_DIARIO d ON d.CUENTA = a.CODIGO",
     "SELECT CODIGO FROM MA_CUENTAS ORDER BY CODIGO", "C1|C3|C4"},
    {"update from a join",
     "INSERT INTO MV_DIARIO (CUENTA, [IMPORTE-DEBE]) VALUES ('C1', 12.5)\r"
     "UPDATE MA_CUENTAS SET MA_CUENTAS.SALDO = D.[IMPORTE-DEBE] FROM MA_CUENTAS INNER JOIN MV_DIARIO D ON D.CUENTA = MA_CUENTAS.CODIGO "
     "WHERE D.[IMPORTE-DEBE] > 0",
     "SELECT SALDO FROM MA_CUENTAS ORDER BY CODIGO", "12.5|20|NULL|7"},
    {"update through an alias",
     "INSERT INTO MV_DIARIO (CUENTA) VALUES ('C2')\r"
     "UPDATE a SET a.LIMITE = 99 FROM MA_CUENTAS a INNER JOIN MV_DIARIO b ON a.CODIGO = b.CUENTA",
     "SELECT ISNULL(LIMITE, 0) FROM MA_CUENTAS ORDER BY CODIGO", "10|99|5|1"},
    {"update from with a left join",
     "INSERT INTO MV_DIARIO (CUENTA, DETALLE) VALUES ('C1', 'uno')\r"
     "UPDATE MA_CUENTAS SET NOMBRE = ISNULL(D.DETALLE, 'sin') FROM MA_CUENTAS LEFT JOIN MV_DIARIO D ON D.CUENTA = MA_CUENTAS.CODIGO",
     "SELECT NOMBRE FROM MA_CUENTAS ORDER BY CODIGO", "uno|sin|sin|sin"},
    {"if not exists insert (runs once)",
     "IF NOT EXISTS (SELECT * FROM MA_CUENTAS WHERE CODIGO = 'C9') INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES ('C9', 'Nueva')\r"
     "IF NOT EXISTS (SELECT * FROM MA_CUENTAS WHERE CODIGO = 'C9') INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES ('C9', 'Nueva')",
     "SELECT COUNT(*) FROM MA_CUENTAS", "5"},
    {"if exists update else insert",
     "if exists(select 1 from MA_CUENTAS where CODIGO = 'C1') UPDATE MA_CUENTAS SET NOMBRE = 'Ana' WHERE CODIGO = 'C1' "
     "ELSE INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES ('C1', 'x')",
     "SELECT NOMBRE FROM MA_CUENTAS WHERE CODIGO = 'C1'", "Ana"},
    {"rowcount guard",
     "UPDATE MA_CUENTAS SET LIMITE = 1 WHERE CODIGO = 'C9'\r"
     "IF @@ROWCOUNT = 0 INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES ('C9', 'x')\r"
     "UPDATE MA_CUENTAS SET LIMITE = 1 WHERE CODIGO = 'C1'\r"
     "IF @@ROWCOUNT = 0 INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES ('C1', 'x')",
     "SELECT COUNT(*) FROM MA_CUENTAS", "5"},
    {"weekday and week of the year", "", "SELECT DATEPART(dw, '01/03/2026') * 100 + DATEPART(wk, '01/03/2026')", "110"},
    {"if with a block",
     "IF (SELECT COUNT(*) FROM MA_CUENTAS) > 3 BEGIN DELETE MA_CUENTAS WHERE CODIGO = 'C4' "
     "DELETE MA_CUENTAS WHERE CODIGO = 'C3' END",
     "SELECT COUNT(*) FROM MA_CUENTAS", "2"},
    {"identity", "",
     "INSERT INTO MV_DIARIO (CUENTA) VALUES ('C2')\rINSERT INTO MV_DIARIO (CUENTA) VALUES ('C3')\rSELECT @@IDENTITY", "2"},
    {"scope identity", "", "INSERT INTO MV_DIARIO (CUENTA) VALUES ('C2'); SELECT SCOPE_IDENTITY() AS ID", "1"},
    {"day-first literal compared as a date", "", "SELECT CODIGO FROM MA_CUENTAS WHERE ALTA >= '01/03/2026' ORDER BY CODIGO",
     "C1|C3"},
    {"short year and time literal", "",
     "SELECT CODIGO FROM MA_CUENTAS WHERE ALTA BETWEEN '1/3/26' AND '05/03/2026 08:00' ORDER BY CODIGO", "C1|C3"},
    {"access date literal", "", "SELECT CODIGO FROM MA_CUENTAS WHERE ALTA = #01/03/2026#", "C1"},
    {"odbc escape", "", "SELECT CODIGO FROM MA_CUENTAS WHERE ALTA = {ts '2026-03-05 08:00:00'}", "C3"},
    {"iso literal unchanged", "", "SELECT CODIGO FROM MA_CUENTAS WHERE ALTA = '2026-03-01 00:00:00'", "C1"},
    {"equality ignores case and trailing blanks", "", "SELECT CODIGO FROM MA_CUENTAS WHERE NOMBRE = 'ana '", "C1"},
    {"equality keeps accents", "", "SELECT COUNT(*) FROM MA_CUENTAS WHERE NOMBRE = 'Jose Perez'", "0"},
    {"like folds case and accents", "",
     "SELECT CODIGO FROM MA_CUENTAS WHERE NOMBRE LIKE '%perez%' OR NOMBRE LIKE 'nandu%' ORDER BY CODIGO", "C3|C4"},
    {"like classes", "", "SELECT CODIGO FROM MA_CUENTAS WHERE NOMBRE LIKE '[AB]%' ORDER BY CODIGO", "C1|C2"},
    {"like escape", "INSERT INTO AUX_TMP (TEXTO) VALUES ('50% off')\rINSERT INTO AUX_TMP (TEXTO) VALUES ('500 off')",
     "SELECT TEXTO FROM AUX_TMP WHERE TEXTO LIKE '50!%%' ESCAPE '!'", "50% off"},
    {"order by ignores case", "", "SELECT NOMBRE FROM MA_CUENTAS WHERE CODIGO IN ('C1','C2') ORDER BY NOMBRE DESC",
     "Bruno|ANA"},
    {"doubled apostrophe", "INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES ('C5', 'D''Angelo')",
     "SELECT NOMBRE FROM MA_CUENTAS WHERE NOMBRE = 'D''Angelo'", "D'Angelo"},
    {"quoted text survives", "", "SELECT 'TOP 3 a + b -- WITH (NOLOCK) [x] dbo.T N''y'' ; GO'",
     "TOP 3 a + b -- WITH (NOLOCK) [x] dbo.T N'y' ; GO"},
    {"a day-first text away from dates stays text", "", "SELECT 'Vence el ' + '01/03/2026'", "Vence el 01/03/2026"},
    {"statements over several lines", "",
     "SELECT CODIGO\r\nFROM MA_CUENTAS\r\nWHERE CODIGO IN\n (SELECT CODIGO FROM MA_CUENTAS WHERE LIMITE > 5)\nORDER BY CODIGO",
     "C1"},
    {"insert select", "INSERT INTO AUX_TMP (TEXTO, NUMERO)\rSELECT NOMBRE, LIMITE FROM MA_CUENTAS WHERE LIMITE > 4",
     "SELECT SUM(NUMERO) FROM AUX_TMP", "15"},
    {"insert without into", "INSERT AUX_TMP (TEXTO) VALUES ('x')", "SELECT COUNT(*) FROM AUX_TMP", "1"},
    {"set nocount and go ignored", "SET NOCOUNT ON\r\nGO\r\nDELETE FROM AUX_TMP\r\nGO\r\nSET NOCOUNT OFF",
     "SELECT COUNT(*) FROM MA_CUENTAS", "4"},
    {"alter table add",
     "ALTER TABLE dbo.MA_CUENTAS ADD EMAIL varchar(60) Null  CONSTRAINT DF_MA_CUENTAS_EMAIL DEFAULT ('-'), "
     "ORDEN int Not Null CONSTRAINT DF_O DEFAULT (0)",
     "SELECT EMAIL + CONVERT(VARCHAR, ORDEN) FROM MA_CUENTAS WHERE CODIGO = 'C1'", "-0"},
    {"views speak the dialect too",
     "CREATE VIEW dbo.V_CUENTAS AS SELECT TOP 100 PERCENT CODIGO + ' - ' + ISNULL(NOMBRE, '') AS TITULO FROM MA_CUENTAS WITH (NOLOCK)",
     "SELECT TITULO FROM V_CUENTAS WHERE TITULO LIKE 'c1%'", "C1 - ANA"},
    {"trigger body in the engine's form",
     "CREATE TRIGGER TR_CUENTAS AFTER UPDATE OF NOMBRE ON MA_CUENTAS BEGIN "
     "UPDATE MA_CUENTAS SET LIMITE = LIMITE + 1 WHERE CODIGO = NEW.CODIGO; END\r"
     "UPDATE MA_CUENTAS SET NOMBRE = 'Ana' WHERE CODIGO = 'C1'",
     "SELECT LIMITE FROM MA_CUENTAS WHERE CODIGO = 'C1'", "11"},
    {"truncate", "TRUNCATE TABLE MA_CUENTAS", "SELECT COUNT(*) FROM MA_CUENTAS", "0"},
};

// Joins the fixture's connection with one Case as the parameter. GoogleTest makes a new object of
// this class for each case.
class Dialect : public AdoFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(Dialect, AnswersAsTheServer) {
    // Set before the setup so that every statement of the case sees the same moment. GETDATE()
    // then gives 2026-03-10 09:15:30.250, and GETDATE() - 1 the same time on the 9th.
    base::Clock::setServerNow(QDateTime(QDate(2026, 3, 10), QTime(9, 15, 30, 250)));
    const Case& c = GetParam();
    // Run apart from the query, so whatever the setup returns is dropped and only the query's
    // recordset is judged.
    if (*c.setup) cn->Execute(QString::fromUtf8(c.setup));
    // A query may itself be a batch: after two inserts, SELECT @@IDENTITY must be the recordset
    // that comes back, giving 2. GoogleTest evaluates the streamed message only on failure, so the
    // extra translate() call, there to show what the engine was given, costs nothing when the case
    // passes.
    EXPECT_EQ(column(cn->Execute(QString::fromUtf8(c.query))), QString::fromUtf8(c.expected))
        << c.name << "\n"
        << ado::sqlite::describe(*ado::sqlite::translate(QString::fromUtf8(c.query))).toStdString();
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name and refuses
// duplicates. "charindex, any case" becomes charindex__any_case, one underscore for the comma and
// one for the blank.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string n;
    // The cast matters where char is signed: a byte above 127 would reach isalnum() as a negative
    // number, which is undefined.
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

// A row added to kCases becomes a test with no other change, named like
// Cases/Dialect.AnswersAsTheServer/top_with_order.
INSTANTIATE_TEST_SUITE_P(Cases, Dialect, ::testing::ValuesIn(kCases), caseName);

// A bound value compared with a function's result compares as the server compares, as a literal
// does: case and trailing blanks ignored for a text, numbers as numbers.
TEST_F(AdoFixture, BoundValueComparedWithAFunctionResult) {
    // The stored name is Bruno, so the match needs both the case and the trailing blank of the
    // bound text to be ignored. In SQLite a function's result does not carry its column's
    // collation, so this does not follow from how the column compares.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MA_CUENTAS WHERE LTRIM(RTRIM(NOMBRE)) = ?", {QStringLiteral("bruno ")}).toInt(),
              1);
    // The same rule with the parameter on the left, where the function comes second.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MA_CUENTAS WHERE ? = UPPER(NOMBRE)", {QStringLiteral("ana")}).toInt(), 1);
    // Only C1 has a LIMITE of 10. The bound integer must stay a number; the text rule must not get
    // in its way.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MA_CUENTAS WHERE ABS(LIMITE) = ?", {10}).toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MA_CUENTAS WHERE ABS(LIMITE) = ?", {10}).toInt(),
              scalar("SELECT COUNT(*) FROM MA_CUENTAS WHERE ABS(LIMITE) = 10").toInt());
}

// Long chains of "+" and "-" run as the server runs them, whatever their length, and quickly.
TEST_F(AdoFixture, LongPlusAndMinusChains) {
    // Makes an unparenthesised run of terms numbered 0 to 9 over and over, so it blends into
    // whatever stands around it. Twenty digits add up to 90: "100 - " before such a chain of
    // minuses and "+ SALDO" after it give 100 - 90 + 100.5 = 110.5 when read from left to right.
    auto chain = [](int terms, const QString& term, const QString& op) {
        QStringList parts;
        // A term without %1, such as a plain 1, comes back from arg() unchanged, so twenty of them
        // add up to 20.
        for (int i = 0; i < terms; ++i) parts << term.arg(i % 10);
        // There is one operator fewer than there are terms: 32 terms make 31 operators, and three
        // full rounds of 45 plus 0 and 1 make 136.
        return parts.join(op);
    };
    // Started before the first query, so the limit at the end covers translating and running all
    // of them together.
    QElapsedTimer t;
    t.start();
    // 31 and more operators were refused by the engine's parser
    EXPECT_EQ(scalar(QStringLiteral("SELECT ") + chain(32, QStringLiteral("%1"), QStringLiteral(" + "))).toLongLong(), 136);
    // 300 rounds of the digits 0 to 9, each worth 45, make 13500. At this length, work that grows
    // with the square of the chain, or nests one level per term, would show.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ") + chain(3000, QStringLiteral("%1"), QStringLiteral(" + "))).toLongLong(),
              13500);
    // Quoted digits are texts, so they join into four runs of 0123456789; taken as numbers they
    // would add up to 180.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ") + chain(40, QStringLiteral("'%1'"), QStringLiteral(" + "))).toString(),
              QStringLiteral("0123456789").repeated(4));
    // left to right: numbers add until a text joins them, then the rest concatenates
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIMITE + ") + chain(20, QStringLiteral("1"), QStringLiteral(" + ")) +
                     QStringLiteral(" + NOMBRE + ") + chain(15, QStringLiteral("'%1'"), QStringLiteral(" + ")) +
                     QStringLiteral(" FROM MA_CUENTAS WHERE CODIGO = 'C1'"))
                  .toString(),
              QStringLiteral("30ANA012345678901234"));
    // minus, a null and a date among them
    EXPECT_EQ(scalar(QStringLiteral("SELECT 100 - ") + chain(20, QStringLiteral("%1"), QStringLiteral(" - ")) +
                     QStringLiteral(" + SALDO FROM MA_CUENTAS WHERE CODIGO = 'C1'"))
                  .toDouble(),
              100 - 90 + 100.5);
    // C2 has no LIMITE, and a single Null turns the whole sum Null even as the last of 21 terms.
    EXPECT_TRUE(base::IsNull(scalar(QStringLiteral("SELECT ") + chain(20, QStringLiteral("%1"), QStringLiteral(" + ")) +
                                    QStringLiteral(" + LIMITE FROM MA_CUENTAS WHERE CODIGO = 'C2'"))));
    // Adding a number to a date adds days: 2026-03-01 plus twenty ones is 2026-03-21, still a
    // date-time after every step.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ALTA + ") + chain(20, QStringLiteral("1"), QStringLiteral(" + ")) +
                     QStringLiteral(" FROM MA_CUENTAS WHERE CODIGO = 'C1'"))
                  .toDateTime(),
              QDateTime(QDate(2026, 3, 21), QTime(0, 0)));
    // The limit is in milliseconds and for all the queries above, not for each one.
    EXPECT_LT(t.elapsed(), 3000);
}

} // namespace
