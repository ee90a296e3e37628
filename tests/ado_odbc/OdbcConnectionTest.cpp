// The ODBC path as the program uses it: an ado::Connection on a "Driver=...;" string, statements,
// errors, schema and an updatable recordset.
#include "OdbcFixture.h"
#include "base/VbError.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Backend.h"

using namespace ado;

namespace {

// Gives each test a database file of its own, opened through a Connection and holding one empty
// table, clientes. GoogleTest builds a new fixture object per test, so generated ids start at 1
// again and no test sees another's rows. The recordset tests write, then read back with a separate
// query on the same connection, so what they compare comes from the database and not from the
// recordset's own copy.
class OdbcConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here returns from SetUp and the test body does not run, so cn may stay null on a
        // machine without the driver.
        if (odbctest::sqliteDriver().isEmpty()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
        ASSERT_TRUE(dir.isValid());
        // The driver part is either a registered name or a library path already in braces, so it
        // goes in as it comes. One call fills in both values, so a % in the temporary path is not
        // taken for a placeholder.
        connectionString =
            QStringLiteral("Driver=%1;Database=%2;").arg(odbctest::sqliteDriver(), dir.filePath(QStringLiteral("c.db")));
        cn = std::make_shared<Connection>();
        // Set before Open, since in ADO the cursor location applies to what is opened afterwards;
        // client-side rows are what let the tests ask for RecordCount.
        cn->setCursorLocation(adUseClient);
        cn->Open(connectionString);
        cn->Execute(QStringLiteral("create table clientes(id integer primary key autoincrement, nombre varchar(30), "
                                   "alta datetime)"));
    }

    // Declared before cn, so it is destroyed after it: the fixture lets go of its connection first
    // and the directory with the database file is removed last.
    QTemporaryDir dir;
    QString connectionString;
    ConnectionPtr cn;
};

TEST_F(OdbcConnectionTest, StatementsAndTheErrorCollection) {
    EXPECT_EQ(cn->State(), adStateOpen);
    // Starts at -1 so that the 1 checked below can come only from the call.
    long affected = -1;
    // Text and date travel as parameters, so the apostrophe needs no doubling here; the query
    // further down writes it doubled in a literal and must find the same row.
    cn->Execute(QStringLiteral("insert into clientes(nombre, alta) values(?, ?)"),
                {QStringLiteral("D'Angelo"), QDateTime(QDate(2025, 1, 2), QTime(8, 0))}, &affected);
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(cn->Errors().Count(), 0);

    auto rs = cn->Execute(QStringLiteral("select nombre, alta from clientes where nombre = 'D''Angelo'"));
    ASSERT_EQ(rs->State(), adStateOpen);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields().Item(QStringLiteral("nombre")).Value().toString(), QStringLiteral("D'Angelo"));
    EXPECT_EQ(rs->Fields().Item(QStringLiteral("alta")).Type(), adDBTimeStamp);
    EXPECT_EQ(rs->Fields().Item(QStringLiteral("alta")).Value().toDateTime(), QDateTime(QDate(2025, 1, 2), QTime(8, 0)));

    // A failed statement leaves its entries for the caller; the next good one starts clean.
    EXPECT_THROW(cn->Execute(QStringLiteral("insert into no_existe values(1)")), base::VbError);
    // Stops the test on a mismatch, because the next line reads entry 0.
    ASSERT_EQ(cn->Errors().Count(), 1);
    EXPECT_TRUE(cn->Errors().Item(0).Description.contains(QStringLiteral("no_existe")));
    // Sets the column to itself: the value stays the same, but the one matched row still counts as
    // affected.
    cn->Execute(QStringLiteral("update clientes set nombre = nombre"), &affected);
    EXPECT_EQ(cn->Errors().Count(), 0);
    EXPECT_EQ(affected, 1);

    cn->Close();
    EXPECT_EQ(cn->State(), adStateClosed);
}

TEST_F(OdbcConnectionTest, SchemaAndTransactions) {
    auto tables = cn->OpenSchema(adSchemaTables);
    bool found = false;
    // The list can hold other tables too, since autoincrement makes SQLite keep a table of its
    // own, so the whole result is walked. Once found is true the || skips reading names, but the
    // loop still runs to Eof.
    for (; !tables->Eof(); tables->MoveNext())
        found = found || tables->Fields().Item(QStringLiteral("TABLE_NAME")).Value().toString() == QLatin1String("clientes");
    EXPECT_TRUE(found);

    // The table is empty before this, so a count of 0 after the rollback means the insert was
    // undone; had it been committed on its own, the count would be 1.
    cn->BeginTrans();
    cn->Execute(QStringLiteral("insert into clientes(nombre) values('temporal')"));
    cn->RollbackTrans();
    auto rs = cn->Execute(QStringLiteral("select count(*) as n from clientes"));
    EXPECT_EQ(rs->Fields().Item(QStringLiteral("n")).Value().toLongLong(), 0);
}

TEST_F(OdbcConnectionTest, UpdatableRecordsetWritesTheRightRows) {
    cn->Execute(QStringLiteral("insert into clientes(nombre) values('uno')"));
    cn->Execute(QStringLiteral("insert into clientes(nombre) values('dos')"));

    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM clientes WHERE id > 0 ORDER BY id"), cn, adOpenKeyset, adLockOptimistic);
    ASSERT_EQ(rs.RecordCount(), 2);
    // Moves to id 2, so the edit must reach the second row; written to id 1 instead, the final
    // list would still show 2=dos.
    rs.MoveLast();
    rs.Fields().Item(QStringLiteral("nombre")).setValue(QStringLiteral("dos, cambiado"));
    rs.Update();
    rs.AddNew();
    rs.Fields().Item(QStringLiteral("nombre")).setValue(QStringLiteral("tres"));
    rs.Update();
    // The test gave no id for the new row: after ids 1 and 2 the database generates 3, and Update
    // must have brought it back into the recordset.
    EXPECT_EQ(rs.Fields().Item(QStringLiteral("id")).Value().toLongLong(), 3);
    rs.MoveFirst();
    rs.Delete();
    rs.Close();

    auto check = cn->Execute(QStringLiteral("select id, nombre from clientes order by id"));
    QStringList rows;
    for (; !check->Eof(); check->MoveNext())
        rows << check->Fields().Item(0).Value().toString() + QLatin1Char('=') + check->Fields().Item(1).Value().toString();
    // The list stands in its own parentheses because the macro would otherwise split it at the
    // commas inside the braces.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("2=dos, cambiado"), QStringLiteral("3=tres")}));
}

// Values written through a recordset take their field's type on this path too: a day-first text
// into a date-time field is that date, a decimal into an integer field is truncated, and a value
// that does not convert is refused with the server's error before anything is sent.
TEST_F(OdbcConnectionTest, RecordsetWritesConvertToTheFieldsType) {
    cn->Execute(QStringLiteral("create table mov(id integer primary key autoincrement, fecha datetime, cantidad integer, "
                               "importe decimal(18,2))"));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM mov WHERE id > 0"), cn, adOpenKeyset, adLockOptimistic);
    rs.AddNew();
    // This text could be read as 5 March or 3 May; day first gives 5 March, which the read-back
    // checks.
    rs.Fields().Item(QStringLiteral("fecha")).setValue(QStringLiteral("05/03/2026 14:30"));
    // Truncating gives 7 where rounding would give 8.
    rs.Fields().Item(QStringLiteral("cantidad")).setValue(7.9);
    rs.Fields().Item(QStringLiteral("importe")).setValue(QStringLiteral("96800.5"));
    rs.Update();

    rs.AddNew();
    rs.Fields().Item(QStringLiteral("fecha")).setValue(QStringLiteral("mañana"));
    try {
        // The error has to come from here: setValue, outside the try, must still accept the text.
        rs.Update();
        ADD_FAILURE() << "a text that is no date was written";
    } catch (const base::VbError& e) {
        EXPECT_EQ(e.Number(), -2147217913);
    }
    ASSERT_EQ(cn->Errors().Count(), 1);
    EXPECT_EQ(cn->Errors()(0).NativeError, 241);
    // Drops the refused new row before Close; in ADO, closing with an edit pending is an error.
    rs.CancelUpdate();
    rs.Close();

    // SQLite keeps a fraction such as 7.9 as a real even in an integer column, so typeof answering
    // integer shows that the value was cut to 7 before it was stored.
    auto check = cn->Execute(QStringLiteral("select fecha, cantidad, importe, typeof(cantidad) from mov"));
    ASSERT_FALSE(check->Eof());
    EXPECT_EQ(check->Fields().Item(0).Value().toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(14, 30)));
    EXPECT_EQ(check->Fields().Item(1).Value().toLongLong(), 7);
    EXPECT_EQ(check->Fields().Item(3).Value().toString(), QStringLiteral("integer"));
    EXPECT_DOUBLE_EQ(check->Fields().Item(2).Value().toDouble(), 96800.5);
    // One row in all: the refused one left nothing behind.
    check->MoveNext();
    EXPECT_TRUE(check->Eof());
}

TEST_F(OdbcConnectionTest, ARowJustAddedCanBeEditedAgainWhateverTheTablesKey) {
    // The key is the operator's code, not a generated number: the recordset must still find the
    // new row when it is changed again before the recordset is closed.
    cn->Execute(QStringLiteral("create table codigos(codigo int primary key, d varchar(20))"));
    // In SQLite a key declared int, unlike integer, is not the rowid. This row has codigo 2 and
    // rowid 1, and the row added next has codigo 77 and rowid 2. A recordset that looked for its
    // new row by the last rowid would therefore change this one, which the last check rules out.
    cn->Execute(QStringLiteral("insert into codigos values(2, 'dos')"));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM codigos WHERE codigo > 0"), cn, adOpenKeyset, adLockOptimistic);
    rs.AddNew();
    rs.Fields().Item(QStringLiteral("codigo")).setValue(77);
    rs.Fields().Item(QStringLiteral("d")).setValue(QStringLiteral("nuevo"));
    rs.Update();
    // Nothing is requeried between the two updates, so the row must be found by the 77 typed into
    // it.
    rs.Fields().Item(QStringLiteral("d")).setValue(QStringLiteral("corregido"));
    rs.Update();
    rs.Close();
    auto check = cn->Execute(QStringLiteral("select d from codigos where codigo = 77"));
    ASSERT_EQ(check->RecordCount(), 1);
    EXPECT_EQ(check->Fields().Item(0).Value().toString(), QStringLiteral("corregido"));
    check = cn->Execute(QStringLiteral("select d from codigos where codigo = 2"));
    EXPECT_EQ(check->Fields().Item(0).Value().toString(), QStringLiteral("dos"));
}

TEST_F(OdbcConnectionTest, ATypedKeyNamesTheNewRowNotTheLastIdentity) {
    // A table named by its primary key alone (as a server table keyed by the operator's code), with
    // an audit trigger that moves the last identity to another table's row.
    cn->Execute(QStringLiteral("create table talonarios(tc varchar(4) primary key, numero int) without rowid"));
    // The trigger copies the key of each inserted row into clientes, which later shows how many
    // inserts really ran.
    cn->Execute(QStringLiteral("create trigger tr_audita after insert on talonarios begin "
                               "insert into clientes(nombre) values(new.tc); end"));
    cn->Execute(QStringLiteral("insert into clientes(nombre) values('uno')"));
    cn->Execute(QStringLiteral("insert into talonarios values('FA', 10)"));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM talonarios ORDER BY tc"), cn, adOpenKeyset, adLockOptimistic);
    rs.AddNew();
    // Only the key is given; numero stays null until the second Update puts 30 on the same row.
    rs.Fields().Item(QStringLiteral("tc")).setValue(QStringLiteral("OT"));
    rs.Update();
    rs.Fields().Item(QStringLiteral("numero")).setValue(30);
    rs.Update();
    rs.AddNew();
    rs.Fields().Item(QStringLiteral("tc")).setValue(QStringLiteral("XX"));
    rs.Update();
    // Deletes the row just added, again found by its typed key. Its audit entry in clientes stays.
    rs.Delete();
    rs.MoveFirst();
    // Changes the key itself: this Update must look for the row by its old value FA, and the next
    // one, for numero, by the new value FB.
    rs.Fields().Item(QStringLiteral("tc")).setValue(QStringLiteral("FB"));
    rs.Update();
    rs.Fields().Item(QStringLiteral("numero")).setValue(11);
    rs.Update();
    rs.Close();
    // Joining text with a null gives null in SQL, so ifnull puts a dash for a missing numero and
    // the row's key stays readable.
    auto check = cn->Execute(QStringLiteral("select tc || '=' || ifnull(numero, '-') from talonarios order by tc"));
    QStringList rows;
    for (; !check->Eof(); check->MoveNext()) rows << check->Fields().Item(0).Value().toString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("FB=11"), QStringLiteral("OT=30")}));
    check = cn->Execute(QStringLiteral("select nombre from clientes order by id"));
    rows.clear();
    for (; !check->Eof(); check->MoveNext()) rows << check->Fields().Item(0).Value().toString();
    // One audit name per insert, after uno: FA by statement, OT and XX by recordset. The trigger
    // ignores updates and deletes, so an update carried out as a second insert would show as an
    // extra name.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("uno"), QStringLiteral("FA"), QStringLiteral("OT"), QStringLiteral("XX")}));

    // a row gone underneath is reported, and the edit stays pending
    rs.Open(QStringLiteral("SELECT * FROM talonarios ORDER BY tc"), cn, adOpenKeyset, adLockOptimistic);
    // The recordset still holds FB as its current row, so the update below has no row left to
    // change in the table.
    cn->Execute(QStringLiteral("delete from talonarios where tc = 'FB'"));
    rs.Fields().Item(QStringLiteral("numero")).setValue(99);
    try {
        rs.Update();
        ADD_FAILURE() << "an update of a deleted row was reported as done";
    } catch (const base::VbError& e) {
        EXPECT_EQ(e.Number(), errnum::RowNotFound);
    }
    EXPECT_EQ(rs.EditMode(), 1);
    rs.CancelUpdate();
}

TEST_F(OdbcConnectionTest, ALinkLostUnderneathLeavesTheConnectionOpenForTheReconnection) {
    // Closes the backend beneath the Connection without going through its Close, so State must
    // still answer open.
    cn->backend()->close();
    EXPECT_EQ(cn->State(), adStateOpen);
    try {
        cn->Execute(QStringLiteral("select 1"));
        ADD_FAILURE() << "no error";
    } catch (const base::VbError& e) {
        EXPECT_EQ(e.Number(), errnum::Unspecified);
    }
    // The number of entries is left free, but the first must carry the mark that tells a lost link
    // from an ordinary statement error.
    ASSERT_GE(cn->Errors().Count(), 1);
    EXPECT_EQ(cn->Errors().Item(0).NativeError, native::LinkLost);
    EXPECT_TRUE(cn->Errors().Item(0).SQLState.startsWith(QStringLiteral("08")));
    cn->Close();
    EXPECT_EQ(cn->State(), adStateClosed);
    // The same file is opened again, so clientes is still there and its count is 0 rather than a
    // missing-table error.
    cn->Open(connectionString);
    EXPECT_EQ(cn->Execute(QStringLiteral("select count(*) from clientes"))->Fields().Item(0).Value().toLongLong(), 0);
}

} // namespace
