// Failures reported as the suite's server reports them, in the connection's Errors.
#include "AdoFixture.h"
#include "base/Paths.h"
#include "platform/ado/sqlite/Translator.h"
#include <QFileInfo>

using namespace adotest;

namespace {

// One row of the table below: a statement to send and the failure it must produce.
// FillErrorsAndRaise checks native and number against the first entry in Errors, and number also
// against the raised exception, so one row pins both ways a caller can learn of the failure.
struct ErrorCase {
    const char* name;
    const char* sql;
    long native;
    long number;
    bool terminated; // followed by the 3621 entry
    const char* text; // a part of the description
};

// The rows rely on the fixture's MA_CUENTAS: code C1 must already exist for the duplicate key and
// truncation rows to fail as described. A new row must fail without changing that table, because
// the test expects its four rows afterwards.
const ErrorCase kErrors[] = {
    {"duplicate key", "INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES ('C1', 'otra')", 2627, ado::errnum::IntegrityViolation,
     true, "Cannot insert duplicate key in object 'dbo.MA_CUENTAS'."},
    {"null not allowed", "INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES (NULL, 'x')", 515, ado::errnum::IntegrityViolation,
     true, "Cannot insert the value NULL into column 'CODIGO'"},
    {"truncation", "UPDATE MA_CUENTAS SET CODIGO = 'ABCDEFGHIJK' WHERE CODIGO = 'C1'", 8152, ado::errnum::StatementError,
     true, "String or binary data would be truncated."},
    {"reference conflict", "INSERT INTO MV_HIJO (CUENTA) VALUES ('NO')", 547, ado::errnum::IntegrityViolation, true,
     "FOREIGN KEY"},
    {"missing table", "SELECT * FROM NO_EXISTE WHERE 1 = 1", 208, ado::errnum::MissingObject, false,
     "Invalid object name 'NO_EXISTE'."},
    {"missing column", "SELECT NO_EXISTE FROM MA_CUENTAS", 207, ado::errnum::StatementError, false,
     "Invalid column name 'NO_EXISTE'."},
    {"syntax", "SELECT FROM WHERE", 102, ado::errnum::StatementError, false, "Incorrect syntax near"},
    {"impossible date literal", "SELECT * FROM MA_CUENTAS WHERE ALTA = '31/02/2026'", 242, -2147217913, true,
     "out-of-range"},
    {"text that is no date", "SELECT CONVERT(DATETIME, 'mañana')", 241, -2147217913, true,
     "Conversion failed when converting date and/or time from character string."},
    {"unknown procedure", "EXEC QZ_NO_EXISTE 'a', 1", 2812, ado::errnum::StatementError, false,
     "Could not find stored procedure 'QZ_NO_EXISTE'."},
    {"commit without begin", "COMMIT TRANSACTION", 3902, ado::errnum::StatementError, false, "no corresponding BEGIN"},
    {"undeclared variable", "SELECT @x", 137, ado::errnum::StatementError, false,
     "Must declare the scalar variable \"@x\"."},
    {"unclosed quote", "SELECT 'abc", 105, ado::errnum::StatementError, false, "Unclosed quotation mark"},
    {"a lone closing parenthesis", ")", 102, ado::errnum::StatementError, false, "Incorrect syntax near ')'."},
    {"a closing parenthesis after a separator", "; )", 102, ado::errnum::StatementError, false,
     "Incorrect syntax near ')'."},
    {"a parenthesis that closes nothing", "SELECT COUNT(*) FROM MA_CUENTAS)", 102, ado::errnum::StatementError, false,
     "Incorrect syntax near ')'."},
    {"a condition that closes nothing", "IF 1 = 1) DELETE FROM MA_CUENTAS", 102, ado::errnum::StatementError, false,
     "Incorrect syntax near ')'."},
    {"an ordered derived table", "SELECT COUNT(*) FROM (SELECT CODIGO FROM MA_CUENTAS ORDER BY CODIGO) AS Q", 1033,
     ado::errnum::StatementError, false, "The ORDER BY clause is invalid"},
    {"an ordered sub-query",
     "SELECT * FROM MA_CUENTAS WHERE CODIGO IN (SELECT DISTINCT CODIGO FROM MA_CUENTAS ORDER BY CODIGO DESC)", 1033,
     ado::errnum::StatementError, false, "unless TOP, OFFSET or FOR XML is also specified"},
};

class ServerErrors : public AdoFixture, public ::testing::WithParamInterface<ErrorCase> {};

// Runs once per row of kErrors, each time on a newly set up fixture, so a failing statement cannot
// affect the next case.
TEST_P(ServerErrors, FillErrorsAndRaise) {
    const ErrorCase& c = GetParam();
    // Only the reference conflict row needs this child table, but it is created for every case. It
    // has to succeed before the statement under test, and its run must leave no entry that would
    // upset the count below.
    cn->Execute(QStringLiteral("CREATE TABLE MV_HIJO (CUENTA VARCHAR(10) REFERENCES MA_CUENTAS (CODIGO))"));
    // Stays 0 when nothing is thrown, so a statement that wrongly succeeds shows up in the
    // comparison with the row's number.
    long raised = 0;
    QString description;
    try {
        cn->Execute(QString::fromUtf8(c.sql));
    } catch (const base::VbError& e) {
        raised = e.Number();
        description = e.Description();
    }
    EXPECT_EQ(raised, c.number) << c.name;
    // Asserted, not just expected, because the entries are then read by index. A duplicate key
    // gives two entries, 2627 and then 3621, while a missing table gives 208 alone.
    ASSERT_EQ(cn->Errors().Count(), c.terminated ? 2 : 1) << c.name;
    const ado::Error& e = cn->Errors()(0);
    EXPECT_EQ(e.NativeError, c.native);
    EXPECT_EQ(e.Number, c.number);
    EXPECT_TRUE(e.Description.contains(QString::fromUtf8(c.text))) << e.Description.toStdString();
    EXPECT_EQ(description, e.Description);
    EXPECT_EQ(e.Source, "Microsoft OLE DB Provider for SQL Server");
    EXPECT_FALSE(e.SQLState.isEmpty());
    if (c.terminated) {
        EXPECT_EQ(cn->Errors()(1).NativeError, 3621);
        EXPECT_EQ(cn->Errors()(1).Description, "The statement has been terminated.");
    }
    // the next statement starts with a clean collection and the rows are untouched
    EXPECT_EQ(count(QStringLiteral("MA_CUENTAS")), 4);
    // Has to come after count(), since it is that statement's run which empties the collection;
    // the entry checks above must for the same reason come before it.
    EXPECT_EQ(cn->Errors().Count(), 0);
}

// Turns a row's name into a test name the framework accepts: "null not allowed" becomes
// null_not_allowed. Names must differ in more than punctuation, since two that map to the same
// text would collide. The cast keeps a negative char away from isalnum, where it is undefined
// behaviour.
std::string errorName(const ::testing::TestParamInfo<ErrorCase>& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerErrors, ::testing::ValuesIn(kErrors), errorName);

// An order inside a derived table or sub-query runs where the server takes it: with TOP,
// in a window, or outside the derived table.
TEST_F(AdoFixture, OrderInsideADerivedTableWithTopOrOffsetRuns) {
    // The last text holds a parenthesised SELECT with an ORDER BY inside a quoted literal, so it
    // fails if the check looks at raw text instead of tokens.
    for (const char* sql :
         {"SELECT COUNT(*) FROM (SELECT TOP 2 CODIGO FROM MA_CUENTAS ORDER BY CODIGO) AS Q",
          "SELECT COUNT(*) FROM (SELECT DISTINCT TOP 50 PERCENT CODIGO FROM MA_CUENTAS ORDER BY CODIGO) AS Q",
          "SELECT * FROM (SELECT CODIGO FROM MA_CUENTAS) AS Q ORDER BY CODIGO",
          "SELECT CODIGO, ROW_NUMBER() OVER (ORDER BY CODIGO) AS N FROM MA_CUENTAS ORDER BY N",
          "SELECT * FROM MA_CUENTAS WHERE NOMBRE = '(SELECT X FROM Y ORDER BY X)'"})
        EXPECT_NO_THROW(cn->Execute(QString::fromLatin1(sql))) << sql;
}

// Nesting deeper than the server takes is refused with its error, never by running out of stack;
// the refusal is quick: the whole text is refused after one reading of its tokens, before any
// statement of it is converted.
class TooDeep : public AdoFixture {};

// Each text goes through twice: first by the connection, to see the error a caller gets, then
// straight through the translator, to see how it was refused.
TEST_F(TooDeep, NestingIsRefusedWithTheServersError) {
    // The unbalanced parentheses and the BEGINs without END are also malformed, yet 191 is
    // expected for them too: depth is reported ahead of any syntax error.
    const struct {
        const char* name;
        QString sql;
    } cases[] = {
        {"IF in IF", QStringLiteral("IF 1=1 ").repeated(10000) + QStringLiteral("DELETE FROM MA_CUENTAS")},
        {"parentheses",
         QStringLiteral("SELECT ") + QStringLiteral("(").repeated(100000) + u'1' + QStringLiteral(")").repeated(100000)},
        {"BEGIN in BEGIN", QStringLiteral("BEGIN ").repeated(100000) + QStringLiteral("DELETE FROM MA_CUENTAS")},
        {"unbalanced parentheses", QStringLiteral("(").repeated(100000)},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(cn->Execute(c.sql), base::VbError) << c.name;
        ASSERT_EQ(cn->Errors().Count(), 1) << c.name;
        EXPECT_EQ(cn->Errors()(0).NativeError, 191) << c.name;
        EXPECT_EQ(cn->Errors()(0).Number, ado::errnum::StatementError) << c.name;
        // The counter is a running total that the Execute above has already advanced, so only the
        // difference counts. The IF text has 10000 times 7 characters plus 22, that is 70022; a
        // second reading would give 140044.
        const std::uint64_t before = ado::sqlite::charactersTokenized();
        const auto prog = ado::sqlite::translate(c.sql, false);
        EXPECT_EQ(ado::sqlite::charactersTokenized() - before, std::uint64_t(c.sql.size())) << c.name;
        EXPECT_TRUE(prog->tooDeep) << c.name;
        ASSERT_EQ(prog->statements.size(), 1u) << c.name;
        EXPECT_EQ(prog->statements[0].kind, ado::sqlite::Statement::Error) << c.name;
        EXPECT_TRUE(prog->parts.empty()) << c.name;
    }
    // Two of the texts end in a DELETE of this table, so four rows show that nothing of them ran.
    EXPECT_EQ(count(QStringLiteral("MA_CUENTAS")), 4);
    // what the server runs still runs
    EXPECT_EQ(scalar(QStringLiteral("IF 1=1 IF 2=2 IF 3=3 SELECT (((((7)))))")).toInt(), 7);
}

class LayerErrors : public AdoFixture {};

TEST_F(LayerErrors, ClosedAndOpenConnections) {
    auto c = std::make_shared<ado::Connection>();
    EXPECT_EQ(c->State(), ado::adStateClosed);
    EXPECT_THROW(c->Close(), base::VbError);
    try {
        c->Execute(QStringLiteral("SELECT 1"));
        // FAIL returns from the test without throwing, so the catch below cannot swallow it.
        FAIL();
    } catch (const base::VbError& e) {
        EXPECT_EQ(e.Number(), ado::errnum::ConnectionUnusable);
    }
    try {
        // The fixture's connection is already open. The refused Open must leave it open, or the
        // Close that follows would throw.
        cn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =x.db;"));
        FAIL();
    } catch (const base::VbError& e) {
        EXPECT_EQ(e.Number(), ado::errnum::ObjectOpen);
    }
    // close, then open again with the string the connection reports
    cn->Close();
    try {
        cn->Close();
        FAIL();
    } catch (const base::VbError& e) {
        EXPECT_EQ(e.Number(), ado::errnum::ObjectClosed);
    }
    // The connection string must still be readable after Close, and the four rows show that it
    // leads back to the same database.
    cn->Open(cn->ConnectionString(), QStringLiteral("usuario"), QStringLiteral("clave"));
    EXPECT_EQ(count(QStringLiteral("MA_CUENTAS")), 4);
}

// The password must be absent from the exception and from every entry, while the database name
// must appear in the exception.
TEST_F(LayerErrors, MissingDatabaseIsReportedWithoutThePassword) {
    auto c = std::make_shared<ado::Connection>();
    try {
        c->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =NO_EXISTE;UId=NO_EXISTE;Pwd=Secreto123;"));
        FAIL();
    } catch (const base::VbError& e) {
        EXPECT_FALSE(e.Description().contains(QStringLiteral("Secreto123")));
        EXPECT_TRUE(e.Description().contains(QStringLiteral("NO_EXISTE")));
    }
    ASSERT_GE(c->Errors().Count(), 1);
    EXPECT_EQ(c->Errors()(0).NativeError, 4060);
    for (const ado::Error& e : c->Errors().all()) EXPECT_FALSE(e.Description.contains(QStringLiteral("Secreto123")));
    EXPECT_EQ(c->State(), ado::adStateClosed);
    // SQLite creates a missing file by default when opening it, so a failed open must also leave
    // no empty database behind.
    EXPECT_FALSE(QFileInfo::exists(base::dataDir() + QStringLiteral("/NO_EXISTE.db")));
}

TEST_F(LayerErrors, CustomProviderIsTheCalendars) {
    auto c = std::make_shared<ado::Connection>();
    try {
        c->Open(QStringLiteral("Provider=Custom;DSN=EMPRESA"));
        FAIL();
    } catch (const base::VbError& e) {
        EXPECT_TRUE(e.Description().contains(QStringLiteral("calendario")));
    }
}

// Indexes start at 0, so on a connection with no errors even the first one is out of range.
TEST_F(LayerErrors, ErrorsCollectionIndexOutOfRange) { EXPECT_THROW(cn->Errors().Item(0), base::VbError); }

} // namespace
