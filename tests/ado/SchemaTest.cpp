// Tables, views and columns of the database, and the handle other code builds on.
#include "AdoFixture.h"
#include "platform/ado/sqlite/Extensions.h"

using namespace adotest;

namespace {

class Schema : public AdoFixture {};

// The view is created through the connection first, so the list has to reflect the database as it
// stands now.
TEST_F(Schema, TablesIncludeViews) {
    cn->Execute(QStringLiteral("CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS WHERE ACTIVA = 1"));
    auto rs = cn->OpenSchema(ado::adSchemaTables);
    QStringList names;
    // Name and type are joined into one string, so a single lookup proves that both belong to the
    // same row, whatever the row order.
    for (; !rs->Eof(); rs->MoveNext())
        names << rs->Fields()("TABLE_NAME").Value().toString() + u':' + rs->Fields()("TABLE_TYPE").Value().toString();
    EXPECT_TRUE(names.contains("MA_CUENTAS:TABLE"));
    EXPECT_TRUE(names.contains("SS_MA_CUENTAS:VIEW"));
    // Restrictions go by position: empty variants leave catalog and schema open, the third is the
    // table name. The lower-case name must still find the view.
    auto one = cn->OpenSchema(ado::adSchemaTables, {QVariant(), QVariant(), QStringLiteral("ss_ma_cuentas")});
    EXPECT_EQ(one->RecordCount(), 1);
}

TEST_F(Schema, Columns) {
    // The fourth restriction narrows the answer to one column, again regardless of case.
    auto rs = cn->OpenSchema(ado::adSchemaColumns,
                             {QVariant(), QVariant(), QStringLiteral("MA_CUENTAS"), QStringLiteral("nombre")});
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields()("COLUMN_NAME").Value().toString(), "NOMBRE");
    EXPECT_EQ(rs->Fields()("DATA_TYPE").Value().toInt(), ado::adVarChar);
    EXPECT_EQ(rs->Fields()("CHARACTER_MAXIMUM_LENGTH").Value().toInt(), 50);
    auto all = cn->OpenSchema(ado::adSchemaColumns, {QVariant(), QVariant(), QStringLiteral("MA_CUENTAS")});
    // Counts the columns of the fixture's table, so adding one there changes this number.
    EXPECT_EQ(all->RecordCount(), 6);
}

TEST_F(Schema, NativeHandleHasTheExtensions) {
    sqlite3* db = ado::sqlite::nativeHandle(*cn);
    ASSERT_NE(db, nullptr);
    sqlite3_stmt* st = nullptr;
    // Preparing fails unless both SQLCI and len are registered on this very handle. The row counts
    // only if the collation ignores case and trailing blanks, and len leaves the blank out: 'ab '
    // gives 2.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT COUNT(*) FROM MA_CUENTAS WHERE NOMBRE = 'BRUNO  ' COLLATE SQLCI AND len('ab ') = 2",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
    // A connection that was never opened has no handle to give.
    auto closed = std::make_shared<ado::Connection>();
    EXPECT_EQ(ado::sqlite::nativeHandle(*closed), nullptr);
}

TEST_F(Schema, CreateTableInTheServersWords) {
    cn->Execute(QStringLiteral(
        "CREATE TABLE [dbo].[TA_CONFIG_FORM] ([id] [int] IDENTITY(1,1) NOT NULL, [FORMULARIO] [varchar](50) COLLATE Modern_Spanish_CI_AS NULL, "
        "[VALOR] [nvarchar](max) NULL, [FECHA] [datetime] NULL DEFAULT (getdate()), "
        "CONSTRAINT [PK_TA_CONFIG_FORM] PRIMARY KEY CLUSTERED ([id] ASC) WITH (PAD_INDEX = OFF) ON [PRIMARY]) ON [PRIMARY] "
        "TEXTIMAGE_ON [PRIMARY]"));
    // id and FECHA are left out on purpose: the identity has to supply 1 and the default the
    // current date.
    cn->Execute(QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO, VALOR) VALUES ('frmMain', 'x')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT id FROM TA_CONFIG_FORM WHERE FORMULARIO = 'FRMMAIN '")).toLongLong(), 1);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT FECHA FROM TA_CONFIG_FORM")).toDateTime().isNull());
}

} // namespace
