// Diagnostics, types, secrets and batch cutting of the ODBC backend, without a driver.
#include "platform/ado/odbc/OdbcSupport.h"
#include "platform/ado/BusyWait.h"
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

using namespace ado;
using namespace ado::odbc;

// Runs one diagnostic record after another through toAdoError and compares the numbers that come
// out. State, native number and whether a connection is being opened decide together: HYT00 has an
// error number of its own with native 0 but is a statement error with 1222, and 42000 is a missing
// object with 208 but a statement error with 102. A new rule belongs here as a row, beside the
// rows it could affect.
TEST(OdbcDiagnostics, MapToTheLayersErrorNumbers) {
    struct Case {
        const char* state;
        // In rows with 0 it gives no help and the state has to decide.
        long native;
        // True while a connection is being opened. In those rows the native number is kept, even
        // for class 08, so a failed login does not pass for a link lost in use.
        bool connecting;
        long number;
        // This is native::LinkLost in the lost-link rows; in the others it is the number that went
        // in.
        long nativeOut;
    } cases[] = {
        // Lost link: class 08 or the server's network error, whatever the native number.
        {"08S01", 10054, false, errnum::Unspecified, native::LinkLost},
        {"08S01", 0, false, errnum::Unspecified, native::LinkLost},
        {"HY000", 11, false, errnum::Unspecified, native::LinkLost},
        // FreeTDS's own link failures: read, write, unexpected end of the data.
        {"HY000", 20004, false, errnum::Unspecified, native::LinkLost},
        {"HY000", 20006, false, errnum::Unspecified, native::LinkLost},
        {"01000", 20017, false, errnum::Unspecified, native::LinkLost},
        // Statement errors keep the server's native number.
        {"42S02", 208, false, errnum::MissingObject, 208},
        {"42000", 208, false, errnum::MissingObject, 208},
        {"42S02", 1146, false, errnum::MissingObject, 1146},
        {"23000", 2627, false, errnum::IntegrityViolation, 2627},
        {"23000", 547, false, errnum::IntegrityViolation, 547},
        {"42000", 102, false, errnum::StatementError, 102},
        {"22001", 8152, false, errnum::StatementError, 8152},
        {"HY000", 1, false, errnum::StatementError, 1},
        {"HYT00", 0, false, static_cast<long>(static_cast<int>(0x80040E31)), 0},
        // The lock time-out is a statement error, not a lost link to open again.
        {"HYT00", 1222, false, errnum::StatementError, 1222},
        // A refused login is a connection failure, not a lost link, in every entry of it.
        {"28000", 18456, true, errnum::Unspecified, 18456},
        {"08001", 0, true, errnum::Unspecified, 0},
        {"08001", 17, true, errnum::Unspecified, 17},
        {"IM002", 0, true, errnum::Unspecified, 0},
    };
    for (const Case& c : cases) {
        // The message is the same x for every row, so its text cannot influence the result.
        const Error e =
            toAdoError({QString::fromLatin1(c.state), c.native, QStringLiteral("x")}, kSourceSqlServer, c.connecting);
        // A mismatch prints the row's state and native number and does not stop the loop, so one
        // run shows every failing row.
        EXPECT_EQ(e.Number, c.number) << c.state << " " << c.native;
        EXPECT_EQ(e.NativeError, c.nativeOut) << c.state << " " << c.native;
        EXPECT_EQ(e.SQLState, QString::fromLatin1(c.state));
        EXPECT_EQ(e.Source, kSourceSqlServer);
    }
}

// For native 1222 the server's wording is dropped and the description becomes the layer's own
// text. Comparing with busyText lets that wording change in one place.
TEST(OdbcDiagnostics, TheLockTimeOutTellsTheOperatorWhy) {
    const Error e = toAdoError({QStringLiteral("HYT00"), 1222, QStringLiteral("Lock request time out period exceeded.")},
                               kSourceSqlServer, false);
    EXPECT_EQ(e.Description, ado::busyText());
}

// closedLinkError takes no diagnostic record, just the source, yet must look like any other lost
// link. isLinkLost is asked with native number 0, so the SQLSTATE alone has to be enough.
TEST(OdbcDiagnostics, ClosedHandleIsALostLink) {
    const Error e = closedLinkError(kSourceOdbc);
    EXPECT_EQ(e.Number, errnum::Unspecified);
    EXPECT_EQ(e.NativeError, native::LinkLost);
    EXPECT_TRUE(isLinkLost(e.SQLState, 0));
    EXPECT_FALSE(e.Description.isEmpty());
}

TEST(OdbcDiagnostics, DescriptionLosesDriverPrefixesAndPasswords) {
    QString vendor;
    // Both leading bracketed parts go, [FreeTDS] and [SQL Server], and the first of them is
    // returned through vendor. The quoted object name in the message is left as it is.
    EXPECT_EQ(stripDriverPrefix(QStringLiteral("[FreeTDS][SQL Server]Invalid object name 'X'."), &vendor),
              QStringLiteral("Invalid object name 'X'."));
    EXPECT_EQ(vendor, QStringLiteral("FreeTDS"));
    EXPECT_EQ(stripDriverPrefix(QStringLiteral("no prefix")), QStringLiteral("no prefix"));

    // The message repeats the connection string, as a driver may do. The password must go while
    // UID=sa stays, so the text still tells which login was tried.
    const Error e = toAdoError(
        {QStringLiteral("08001"), 0, QStringLiteral("[unixODBC]Cannot connect with Server=srv;UID=sa;PWD=Secreto99;")},
        kSourceOdbc, true, QStringLiteral("Secreto99"));
    EXPECT_FALSE(e.Description.contains(QStringLiteral("Secreto99")));
    EXPECT_TRUE(e.Description.contains(QStringLiteral("UID=sa")));
}

// stripSecrets must find the password under several keys: Pwd, PWD, Password, a lower-case key
// with blanks around the equals sign, and a longer key that ends in Password. In the braced case a
// semicolon is part of the value and }} stands for one }, so {a;b}}c} means a;b}c and ends at the
// last brace.
TEST(OdbcSecrets, StripEveryPasswordForm) {
    const struct {
        const char* in;
        // Text that must not appear in the result; for the braced value it is just the beginning.
        const char* secret;
    } cases[] = {
        {"PROVIDER=SQLOLEDB;Server=s;Database =d;UId=u;Pwd=clave1;", "clave1"},
        {"Driver=FreeTDS;PWD={a;b}}c};Server=s", "a;b"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=x;User Id=u;Password=Oculta;", "Oculta"},
        {"password = conBlancos ;", "conBlancos"},
        {"Jet OLEDB:Database Password=jet123;Data Source=a.mdb", "jet123"},
    };
    for (const auto& c : cases) {
        const QString out = stripSecrets(QString::fromLatin1(c.in));
        EXPECT_FALSE(out.contains(QString::fromLatin1(c.secret))) << c.in << " -> " << out.toStdString();
    }
    // The password itself, echoed without its key, is hidden too when it is long enough to be
    // told from ordinary words.
    EXPECT_EQ(stripSecrets(QStringLiteral("Login failed: Xy7!pass"), QStringLiteral("Xy7!pass")),
              QStringLiteral("Login failed: ****"));
    // A one-letter password is left alone, since replacing every a would garble ordinary text.
    EXPECT_EQ(stripSecrets(QStringLiteral("a b c"), QStringLiteral("a")), QStringLiteral("a b c"));
}

TEST(OdbcConnectionString, LoginGivenApartReplacesTheStringsOwn) {
    // The old UID and PWD must be gone, not just followed by new ones, since with a repeated key
    // the first could win. The new password holds a semicolon and braces, so it has to be quoted
    // to stay one value.
    const QString s = connectionStringWithLogin(
        QStringLiteral("Driver={ODBC Driver 18 for SQL Server};Server=srv;UID=viejo;PWD=vieja;Database=EMPRESA;"),
        QStringLiteral("nuevo"), QStringLiteral("clave;con{llaves}"));
    EXPECT_FALSE(s.contains(QStringLiteral("viejo")));
    EXPECT_FALSE(s.contains(QStringLiteral("vieja")));
    // Reading back ignores the case of the key and undoes the quoting, so the password returns
    // exactly as it was given.
    EXPECT_EQ(connectionStringValue(s, QStringLiteral("uid")), QStringLiteral("nuevo"));
    EXPECT_EQ(connectionStringValue(s, QStringLiteral("PWD")), QStringLiteral("clave;con{llaves}"));
    EXPECT_EQ(connectionStringValue(s, QStringLiteral("Database")), QStringLiteral("EMPRESA"));
    // FreeTDS reads a braced value up to the "}" that ends the pair, without undoing "}}".
    EXPECT_TRUE(connectionStringWithLogin(QStringLiteral("Driver=FreeTDS;Server=srv;"), QStringLiteral("u"),
                                          QStringLiteral("clave;con{llaves}"))
                    .endsWith(QStringLiteral("PWD={clave;con{llaves}};")));
    // Nothing given apart: the string is used as written.
    const QString dsn = QStringLiteral("DSN=agenda; UID=u; PWD=p");
    // Even the blanks after the semicolons must survive.
    EXPECT_EQ(connectionStringWithLogin(dsn, QString(), QString()), dsn);
    // The blank before the equals sign is not part of the key.
    EXPECT_EQ(connectionStringValue(QStringLiteral("Database =EMP;"), QStringLiteral("database")), QStringLiteral("EMP"));
}

TEST(OdbcConnectionString, OracleNeedsAConfiguredDriver) {
    ConnectionTarget t;
    t.kind = ConnectionTarget::Odbc;
    t.provider = QStringLiteral("OraOLEDB.Oracle.1");
    // The connection-string parser names a default driver when the setting is empty.
    t.odbcConnectionString = QStringLiteral("Driver={Oracle in agenda tests};DBQ=ventas;UID=u;PWD=p;");
    // Clears a value the machine may have set, which could otherwise change the answers below.
    qunsetenv("AGENDA_ODBC_DRIVER_ORACLE");
    EXPECT_TRUE(isOracleTarget(t));
    // False although the string names a driver: that name may be just the parser's default, so
    // without the setting it does not count as configured.
    EXPECT_FALSE(oracleDriverConfigured(t));
    t.odbcConnectionString = QStringLiteral("Driver=;DBQ=ventas;");
    EXPECT_FALSE(oracleDriverConfigured(t));
    // With a DSN the driver comes from the data source's own definition, so neither a Driver key
    // nor the setting is needed.
    t.odbcConnectionString = QStringLiteral("DSN=ventas;");
    EXPECT_TRUE(oracleDriverConfigured(t));
    qputenv("AGENDA_ODBC_DRIVER_ORACLE", "Oracle 19 ODBC driver");
    t.odbcConnectionString = QStringLiteral("Driver={Oracle 19 ODBC driver};DBQ=ventas;");
    EXPECT_TRUE(oracleDriverConfigured(t));
    // The environment belongs to the whole process, so the setting is removed again for the tests
    // that follow.
    qunsetenv("AGENDA_ODBC_DRIVER_ORACLE");
    // The string still names the Oracle driver, but with another provider the target no longer
    // counts as Oracle.
    t.provider = QStringLiteral("SQLOLEDB");
    EXPECT_FALSE(isOracleTarget(t));
    EXPECT_FALSE(odbcDriverInstalled(QStringLiteral("No such driver")));
}

// adoTypeFor weighs the ODBC type number and the type name together. SQL_DECIMAL is adNumeric
// under the name decimal but adCurrency under money, and SQL_VARCHAR named decimal(10,2) is
// numeric. An unknown name such as whatever leaves the number to decide. Extra words or a length
// in the name, as in int identity or nvarchar(5), must not upset the match.
TEST(OdbcTypes, DriverTypesMapToAdoNumbers) {
    const struct {
        int sqlType;
        const char* name;
        int ado;
    } cases[] = {
        {SQL_CHAR, "char", adChar},
        {SQL_VARCHAR, "varchar", adVarChar},
        {SQL_WVARCHAR, "nvarchar", adVarWChar},
        {SQL_LONGVARCHAR, "text", adLongVarChar},
        {SQL_WLONGVARCHAR, "ntext", adLongVarWChar},
        {SQL_WLONGVARCHAR, "nvarchar", adLongVarWChar}, // nvarchar(max) stays long
        {SQL_INTEGER, "int identity", adInteger},
        {SQL_SMALLINT, "smallint", adSmallInt},
        {SQL_TINYINT, "tinyint", adUnsignedTinyInt},
        {SQL_BIGINT, "bigint", adBigInt},
        {SQL_BIT, "bit", adBoolean},
        {SQL_DECIMAL, "decimal", adNumeric},
        {SQL_NUMERIC, "numeric", adNumeric},
        {SQL_DECIMAL, "money", adCurrency},
        {SQL_FLOAT, "float", adDouble},
        {SQL_DOUBLE, "double", adDouble},
        {SQL_REAL, "real", adSingle},
        {SQL_TYPE_TIMESTAMP, "datetime", adDBTimeStamp},
        {SQL_TYPE_DATE, "date", adDBDate},
        {SQL_GUID, "uniqueidentifier", adGUID},
        {SQL_BINARY, "binary", adBinary},
        {SQL_VARBINARY, "varbinary", adVarBinary},
        {SQL_LONGVARBINARY, "image", adLongVarBinary},
        // Drivers that report declared types as text: the declared name decides.
        {SQL_VARCHAR, "decimal(10,2)", adNumeric},
        {SQL_VARCHAR, "money", adCurrency},
        {SQL_VARCHAR, "nvarchar(5)", adVarWChar},
        {SQL_VARCHAR, "uniqueidentifier", adGUID},
        {SQL_VARCHAR, "whatever", adVarChar},
    };
    for (const auto& c : cases)
        EXPECT_EQ(adoTypeFor(c.sqlType, QString::fromLatin1(c.name)), c.ado) << c.sqlType << " " << c.name;
    // Text keeps its declared length, 30 here; an integer ignores the reported 10 and takes its
    // width in bytes, 4.
    EXPECT_EQ(definedSizeFor(adVarChar, 30), 30);
    EXPECT_EQ(definedSizeFor(adInteger, 10), 4);
}

// splitOnSemicolons has to track where it is in the text: a semicolon inside quotes, square
// brackets, a comment or a trigger body does not cut. In the second case the doubled quote in
// It''s keeps the literal open, so the semicolon after it is text; the two separate semicolons
// that follow enclose an empty piece, which is dropped, and two statements come out. A -- comment
// ends with its line, so the semicolon on the next line cuts again.
TEST(OdbcBatch, CutsOnlyAtTopLevelSemicolons) {
    const struct {
        const char* sql;
        // Expected pieces, trimmed and without the separating semicolon; the trigger stays whole,
        // down to the semicolon after END. Blank text gives an empty list.
        QStringList parts;
    } cases[] = {
        {"insert into t values('a;b'); update t set x=1", {"insert into t values('a;b')", "update t set x=1"}},
        {"select 'It''s; fine' ; ; select [a;b] from t;", {"select 'It''s; fine'", "select [a;b] from t"}},
        {"select 1 -- ; not here\n; select \"x;y\"", {"select 1 -- ; not here", "select \"x;y\""}},
        {"select /* ; */ 1", {"select /* ; */ 1"}},
        {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN update t set a=1; END;",
         {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN update t set a=1; END;"}},
        {"  ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitOnSemicolons(QString::fromLatin1(c.sql)), c.parts) << c.sql;
}
