// The program's connection strings and the backend each one leads to.
#include "AdoFixture.h"
#include "base/Paths.h"

using ado::Connection;
using ado::ConnectionTarget;

namespace {

// Connection strings are parsed into a ConnectionTarget, whose kind says whether the embedded
// engine, an ODBC driver or a custom provider serves them, and the fields that matter for that
// kind are compared. Later tests start from typed values: BuildConnectionString turns them into a
// string and ParseConnectionString must give the same values back. One test opens a real database
// instead of looking at the parsed target. The ODBC results depend on environment variables, which
// belong to the whole process, so a test that sets one clears it again afterwards.
TEST(ConnectionString, EmbeddedNames) {
    const struct {
        const char* string;
        QString database;
        // Whether opening may make the file. A bare name such as EMPRESA gives false unless the
        // string says Create=True; a path, a name with an extension, :memory: and a file: URI give
        // true.
        bool create;
    } cases[] = {
        {"PROVIDER=SQLOLEDB;Server=sqlite;Database =EMPRESA;UId=EMPRESA;Pwd=EMPRESA;", base::dataDir() + "/EMPRESA.db",
         false},
        {"PROVIDER=SQLOLEDB;Server=SQLite;Database =EMPRESA;Create=True;", base::dataDir() + "/EMPRESA.db", true},
        {"PROVIDER=SQLOLEDB;Server=sqlite;Database =/tmp/x/demo.db;", "/tmp/x/demo.db", true},
        {"PROVIDER=SQLOLEDB;Server=sqlite;Database =demo.sqlite;", base::dataDir() + "/demo.sqlite", true},
        {"Server=sqlite;Database=:memory:", ":memory:", true},
        {"PROVIDER=SQLOLEDB;Server=sqlite;Database =file:m1?mode=memory&cache=shared;", "file:m1?mode=memory&cache=shared",
         true},
    };
    for (const auto& c : cases) {
        const ConnectionTarget t = Connection::ParseConnectionString(QString::fromLatin1(c.string));
        EXPECT_EQ(t.kind, ConnectionTarget::Embedded) << c.string;
        // A bare name gets the data folder and .db, while demo.sqlite keeps its own extension. The
        // file: value holds "=" signs of its own, so only the one after the key may split it.
        EXPECT_EQ(t.database, c.database) << c.string;
        EXPECT_EQ(t.createIfMissing, c.create) << c.string;
    }
}

TEST(ConnectionString, OdbcStrings) {
    // A driver name left in the environment would replace {FreeTDS} in the expected strings.
    qunsetenv("AGENDA_ODBC_DRIVER_SQLOLEDB");
    const struct {
        const char* string;
        // An empty user or password argument leaves the string's own value; otro and cl;ave take
        // the place of a and b.
        const char* user;
        const char* password;
        const char* odbc;
    } cases[] = {
        {"PROVIDER=SQLOLEDB;Server=SRV\\QUENBRIX;Database =EMPRESA;UId=EMPRESA;Pwd=EMPRESA;", "", "",
         "Driver={FreeTDS};Server=SRV\\QUENBRIX;Database=EMPRESA;UID=EMPRESA;PWD=EMPRESA;TDS_Version=auto;ClientCharset=UTF-8;"},
        {"PROVIDER=SQLOLEDB;Server=tcp/10.0.0.5:1433;Database =EMPRESA;UId=a;Pwd=b;", "otro", "cl;ave",
         "Driver={FreeTDS};Server=10.0.0.5;Port=1433;Database=EMPRESA;UID=otro;PWD={cl;ave};TDS_Version=auto;ClientCharset=UTF-8;"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=U;Password=P;", "", "",
         "Driver={Oracle};DBQ=ORCL;UID=U;PWD=P;"},
        {"DSN=Reportes; UID=u; PWD=p", "", "", "DSN=Reportes; UID=u; PWD=p;"},
        {"Driver={SQLite3};Database=/tmp/a.db", "", "", "Driver={SQLite3};Database=/tmp/a.db;"},
    };
    for (const auto& c : cases) {
        const ConnectionTarget t = Connection::ParseConnectionString(
            QString::fromLatin1(c.string), QString::fromLatin1(c.user), QString::fromLatin1(c.password));
        EXPECT_EQ(t.kind, ConnectionTarget::Odbc) << c.string;
        // The whole text is compared, so key order and the closing semicolon count. In the second
        // case the tcp/ prefix goes, the part after the colon becomes Port=1433, and the semicolon
        // in cl;ave calls for braces.
        EXPECT_EQ(t.odbcConnectionString, QString::fromLatin1(c.odbc)) << c.string;
    }
    qputenv("AGENDA_ODBC_DRIVER_SQLOLEDB", "ODBC Driver 18 for SQL Server");
    const ConnectionTarget t =
        Connection::ParseConnectionString(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv,1500;Database =E;UId=u;Pwd=p;"));
    // This driver gets neither TDS_Version nor ClientCharset. The comma in srv,1500 marks the port
    // just as a colon does.
    EXPECT_EQ(t.odbcConnectionString, "Driver={ODBC Driver 18 for SQL Server};Server=srv;Port=1500;Database=E;UID=u;PWD=p;");
    qunsetenv("AGENDA_ODBC_DRIVER_SQLOLEDB");
}

TEST(ConnectionString, CustomProvider) {
    const ConnectionTarget t = Connection::ParseConnectionString(QStringLiteral("Provider=Custom;DSN=EMPRESA"));
    // A DSN without this provider leads to ODBC, as DSN=Reportes does; here the provider decides
    // the kind and the DSN only supplies the database name.
    EXPECT_EQ(t.kind, ConnectionTarget::Custom);
    EXPECT_EQ(t.database, "EMPRESA");
}

TEST(ConnectionString, OpensAnExistingDatabaseByName) {
    {
        auto c = std::make_shared<Connection>();
        // Create=True is needed because a bare name does not make its file. The inner scope drops
        // this connection before the next one opens the database.
        c->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =NOMBRADA;Create=True;"));
        c->Execute(QStringLiteral("CREATE TABLE T (A INT)"));
    }
    auto c = std::make_shared<Connection>();
    // The name differs in case and there is no Create=True, so this works only if the existing
    // file is found whatever the case typed.
    c->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =nombrada;UId=x;Pwd=y;"));
    // A count of 0, rather than an error for a table that does not exist, shows this is the
    // database made above and not a new one.
    EXPECT_EQ(c->Execute(QStringLiteral("SELECT COUNT(*) FROM T"))->Fields()[0].Value().toLongLong(), 0);
    EXPECT_EQ(c->DefaultDatabase(), "NOMBRADA");
}

// Typed values built into a connection string come back as typed, whatever characters they hold,
// and never add or replace a key.
TEST(ConnectionString, TypedValuesStayWhole) {
    qunsetenv("AGENDA_ODBC_DRIVER_SQLOLEDB");
    qunsetenv("AGENDA_TDS_VERSION");
    const struct {
        // An empty port means none was typed. One written in the server wins over it: 14331 after
        // a comma or colon beats a port of 14330.
        const char *server, *database, *user, *password, *port;
        const char* odbcHas; // a piece the ODBC string must hold
    } cases[] = {
        {"SRV", "EMPRESA", "u", "se;cret", "", "PWD={se;cret};"},
        {"SRV", "{EMPRESA", "u", "p", "", "Database={{EMPRESA};UID=u;PWD=p;"},
        {"SRV", "EMPRESA", "x;Pwd=known", "typed", "", "UID={x;Pwd=known};PWD=typed;"},
        // FreeTDS reads braces to the "}" that ends the pair and keeps "}}" as it is
        {"SRV", "EMPRESA", "u", "a}b{c", "", "PWD={a}b{c};"},
        {"SRV", "EMPRESA", "u", "ab}", "", "PWD={ab}};"},
        {"SRV", "EMPRESA", "u", " p ", "", "PWD={ p };"},
        {"SRV", "EMPRESA", "u", "\"q\"", "", "PWD={\"q\"};"},
        {"SRV", "EMPRESA", "u", "", "", "Database=EMPRESA;UID=u;TDS"},
        {"127.0.0.1", "EMPRESA", "u", "p", "14330", "Server=127.0.0.1;Port=14330;"},
        {"127.0.0.1:14330", "EMPRESA", "u", "p", "", "Server=127.0.0.1;Port=14330;"},
        {"tcp/127.0.0.1:14331", "EMPRESA", "u", "p", "14330", "Server=127.0.0.1;Port=14331;"},
        {"127.0.0.1,14331", "EMPRESA", "u", "p", "14330", "Server=127.0.0.1;Port=14331;"},
        {"127.0.0.1", "EMPRESA", "u", "p", "x14", "Server=127.0.0.1;Database"},
    };
    for (const auto& c : cases) {
        const QString built =
            Connection::BuildConnectionString("SQLOLEDB", c.server, c.database, c.user, c.password, c.port);
        const ConnectionTarget t = Connection::ParseConnectionString(built);
        EXPECT_EQ(t.kind, ConnectionTarget::Odbc) << c.password;
        EXPECT_EQ(t.database, QString::fromUtf8(c.database)) << built.toStdString();
        EXPECT_EQ(t.user, QString::fromUtf8(c.user)) << built.toStdString();
        EXPECT_EQ(t.password, QString::fromUtf8(c.password)) << built.toStdString();
        // An empty password leaves PWD out altogether, and the port x14, not being a number,
        // leaves Port out.
        EXPECT_TRUE(t.odbcConnectionString.contains(QString::fromUtf8(c.odbcHas))) << t.odbcConnectionString.toStdString();
        // The driver's own settings must still close the string, which shows that no brace or
        // semicolon in a value swallowed what follows it.
        EXPECT_TRUE(t.odbcConnectionString.endsWith("TDS_Version=auto;ClientCharset=UTF-8;"))
            << t.odbcConnectionString.toStdString();
    }
    // OLE DB's own quoting is read too.
    const ConnectionTarget q = Connection::ParseConnectionString(
        QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV;Database =E;UId='o''neil';Pwd=\"se;\"\"cret\";"));
    EXPECT_EQ(q.user, "o'neil");
    // Inside quotes a semicolon does not end the value, and a doubled quote of the same kind
    // stands for one.
    EXPECT_EQ(q.password, "se;\"cret");
    // Other drivers read the standard's doubled "}".
    qputenv("AGENDA_ODBC_DRIVER_SQLOLEDB", "ODBC Driver 18 for SQL Server");
    EXPECT_TRUE(Connection::ParseConnectionString(Connection::BuildConnectionString("SQLOLEDB", "SRV", "E", "u", "a}b{c"))
                    .odbcConnectionString.contains("PWD={a}}b{c};"));
    qunsetenv("AGENDA_ODBC_DRIVER_SQLOLEDB");
    // The protocol version is a setting.
    qputenv("AGENDA_TDS_VERSION", "7.3");
    EXPECT_TRUE(Connection::ParseConnectionString(Connection::BuildConnectionString("SQLOLEDB", "SRV", "E", "u", "p"))
                    .odbcConnectionString.contains("TDS_Version=7.3;"));
    qunsetenv("AGENDA_TDS_VERSION");
}

TEST(ConnectionString, EmbeddedDatabaseIsAPlainNameOfTheDataFolder) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"EMPRESA", true},
        {"Empresa 2024", true},
        {"file:agenda_1_2?mode=memory&cache=shared", true},
        {":memory:", true},
        {"../../x", false},
        {"..", false},
        {"/etc/passwd", false},
        {"sub/EMPRESA", false},
        {"C:\\datos\\EMPRESA", false},
        {"file:EMPRESA.db?nolock=1", false},
        {"file:/tmp/x.db", false},
        {"file:x?mode=memory&vfs=unix-none", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // Separators, parent folders and drive paths are refused. Of the file: names, the accepted
        // one is a shared in-memory database with no further options; adding vfs is enough to
        // refuse it.
        EXPECT_EQ(Connection::IsPlainDatabaseName(QString::fromUtf8(c.name)), c.accepted) << c.name;
        if (c.accepted) {
            const QString built = Connection::BuildConnectionString("SQLOLEDB", "sqlite", c.name, "u", "p");
            EXPECT_EQ(Connection::ParseConnectionString(built).kind, ConnectionTarget::Embedded) << c.name;
        } else {
            try {
                Connection::BuildConnectionString("SQLOLEDB", "sqlite", c.name, "u", "p");
                // Reached only when nothing was thrown; without it a refused name that got through
                // would pass unnoticed.
                ADD_FAILURE() << "accepted: " << c.name;
            } catch (const base::VbError& e) {
                EXPECT_EQ(e.Number(), 3001);
                EXPECT_TRUE(e.Description().contains(QStringLiteral("no es válido"))) << e.Description().toStdString();
            }
        }
    }
    EXPECT_EQ(Connection::ParseConnectionString(Connection::BuildConnectionString("SQLOLEDB", "sqlite", "EMPRESA", "u", "p"))
                  .database,
              base::dataDir() + "/EMPRESA.db");
}

} // namespace
