// The program's connection strings and the backend each one leads to.
#include "AdoFixture.h"
#include "base/Paths.h"

using ado::Connection;
using ado::ConnectionTarget;

namespace {

TEST(ConnectionString, EmbeddedNames) {
    const struct {
        const char* string;
        QString database;
        bool create;
    } cases[] = {
        {"PROVIDER=SQLOLEDB;Server=sqlite;Database =EMPRESA;UId=EMPRESA;Pwd=EMPRESA;", base::dataDir() + "/EMPRESA.db", false},
        {"PROVIDER=SQLOLEDB;Server=SQLite;Database =EMPRESA;Create=True;", base::dataDir() + "/EMPRESA.db", true},
        {"PROVIDER=SQLOLEDB;Server=sqlite;Database =/tmp/x/demo.db;", "/tmp/x/demo.db", true},
        {"PROVIDER=SQLOLEDB;Server=sqlite;Database =demo.sqlite;", "demo.sqlite", true},
        {"Server=sqlite;Database=:memory:", ":memory:", true},
        {"PROVIDER=SQLOLEDB;Server=sqlite;Database =file:m1?mode=memory&cache=shared;", "file:m1?mode=memory&cache=shared", true},
    };
    for (const auto& c : cases) {
        const ConnectionTarget t = Connection::ParseConnectionString(QString::fromLatin1(c.string));
        EXPECT_EQ(t.kind, ConnectionTarget::Embedded) << c.string;
        EXPECT_EQ(t.database, c.database) << c.string;
        EXPECT_EQ(t.createIfMissing, c.create) << c.string;
    }
}

TEST(ConnectionString, OdbcStrings) {
    qunsetenv("AGENDA_ODBC_DRIVER_SQLOLEDB");
    const struct {
        const char* string;
        const char* user;
        const char* password;
        const char* odbc;
    } cases[] = {
        {"PROVIDER=SQLOLEDB;Server=SRV\\QUENBRIX;Database =EMPRESA;UId=EMPRESA;Pwd=EMPRESA;", "", "",
         "Driver={FreeTDS};Server=SRV\\QUENBRIX;Database=EMPRESA;UID=EMPRESA;PWD=EMPRESA;TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"PROVIDER=SQLOLEDB;Server=tcp/10.0.0.5:1433;Database =EMPRESA;UId=a;Pwd=b;", "otro", "cl;ave",
         "Driver={FreeTDS};Server=10.0.0.5;Port=1433;Database=EMPRESA;UID=otro;PWD={cl;ave};TDS_Version=7.4;ClientCharset=UTF-8;"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=U;Password=P;", "", "", "Driver={Oracle};DBQ=ORCL;UID=U;PWD=P;"},
        {"DSN=Reportes; UID=u; PWD=p", "", "", "DSN=Reportes; UID=u; PWD=p;"},
        {"Driver={SQLite3};Database=/tmp/a.db", "", "", "Driver={SQLite3};Database=/tmp/a.db;"},
    };
    for (const auto& c : cases) {
        const ConnectionTarget t = Connection::ParseConnectionString(QString::fromLatin1(c.string), QString::fromLatin1(c.user),
                                                                     QString::fromLatin1(c.password));
        EXPECT_EQ(t.kind, ConnectionTarget::Odbc) << c.string;
        EXPECT_EQ(t.odbcConnectionString, QString::fromLatin1(c.odbc)) << c.string;
    }
    qputenv("AGENDA_ODBC_DRIVER_SQLOLEDB", "ODBC Driver 18 for SQL Server");
    const ConnectionTarget t =
        Connection::ParseConnectionString(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv,1500;Database =E;UId=u;Pwd=p;"));
    EXPECT_EQ(t.odbcConnectionString, "Driver={ODBC Driver 18 for SQL Server};Server=srv;Port=1500;Database=E;UID=u;PWD=p;");
    qunsetenv("AGENDA_ODBC_DRIVER_SQLOLEDB");
}

TEST(ConnectionString, CustomProvider) {
    const ConnectionTarget t = Connection::ParseConnectionString(QStringLiteral("Provider=Custom;DSN=EMPRESA"));
    EXPECT_EQ(t.kind, ConnectionTarget::Custom);
    EXPECT_EQ(t.database, "EMPRESA");
}

TEST(ConnectionString, OpensAnExistingDatabaseByName) {
    {
        auto c = std::make_shared<Connection>();
        c->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =NOMBRADA;Create=True;"));
        c->Execute(QStringLiteral("CREATE TABLE T (A INT)"));
    }
    auto c = std::make_shared<Connection>();
    c->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =nombrada;UId=x;Pwd=y;"));
    EXPECT_EQ(c->Execute(QStringLiteral("SELECT COUNT(*) FROM T"))->Fields()[0].Value().toLongLong(), 0);
    EXPECT_EQ(c->DefaultDatabase(), "NOMBRADA");
}

} // namespace
