// Recordsets: moves, counts, fields and their types, reuse, bound parameters and editing.
#include "AdoFixture.h"
#include "base/Clock.h"
#include "base/Variant.h"
#include "platform/ado/sqlite/Extensions.h"
#include <sqlite3.h>

using namespace adotest;
using ado::Recordset;

namespace {

// Gives the number of the error that f raises, or 0 when it raises none, so a refusal that does
// not happen shows up as a wrong number. Exceptions of other types are not caught.
long vbNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const base::VbError& e) {
        return e.Number();
    }
    return 0;
}

class RecordsetTest : public AdoFixture {};

TEST_F(RecordsetTest, MovesCountsAndPositions) {
    Recordset rs;
    rs.Open(QStringLiteral("SELECT CODIGO FROM MA_CUENTAS ORDER BY CODIGO"), cn);
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_FALSE(rs.Bof());
    // Positions start at 1, while the fields of a row are indexed from 0.
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    rs.MoveLast();
    EXPECT_EQ(rs("codigo").toString(), "C4");
    // A single step past the last row is allowed and leads to Eof. From there another step, or
    // reading a value, is an error, as the next checks show.
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    // Past the last row the position is a negative marker and not a row number.
    EXPECT_EQ(rs.AbsolutePosition(), -3);
    EXPECT_EQ(vbNumber([&] { rs.MoveNext(); }), ado::errnum::EofOrBof);
    EXPECT_EQ(vbNumber([&] { rs.Fields().Item(0).Value(); }), ado::errnum::EofOrBof);
    rs.MoveFirst();
    // The same holds at the start: a step back from the first row raises nothing and sets Bof. The
    // recordset can then be placed on a row again by its position.
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    rs.setAbsolutePosition(3);
    EXPECT_EQ(rs.Fields()[0].Value().toString(), "C3");
    // Move() counts from the current row: from position 3, one back is position 2.
    rs.Move(-1);
    EXPECT_EQ(rs.Fields()[0].Value().toString(), "C2");

    Recordset empty;
    // The condition is false for each row, so the result has no rows but still has its columns:
    // six fields can be counted, while moving to a first row is an error.
    empty.Open(QStringLiteral("SELECT * FROM MA_CUENTAS WHERE 1 = 0"), cn);
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_EQ(vbNumber([&] { empty.MoveFirst(); }), ado::errnum::EofOrBof);
    EXPECT_EQ(empty.Fields().Count(), 6);
}

TEST_F(RecordsetTest, OpenCloseAndReuse) {
    Recordset rs;
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    // A closed recordset has no count to give and answers -1; an open one without rows answers 0.
    EXPECT_EQ(rs.RecordCount(), -1);
    EXPECT_EQ(vbNumber([&] { rs.Close(); }), ado::errnum::ObjectClosed);
    rs.Open(QStringLiteral("MA_CUENTAS"), cn); // a bare table name
    EXPECT_EQ(rs.RecordCount(), 4);
    // An open recordset must be closed before it is opened again. The refusal leaves it open,
    // which is why the Close() that follows works.
    EXPECT_EQ(vbNumber([&] { rs.Open(QStringLiteral("SELECT 1"), cn); }), ado::errnum::ObjectOpen);
    rs.Close();
    rs.Open(QStringLiteral("SELECT NOMBRE FROM MA_CUENTAS WHERE CODIGO = 'C2'"), cn);
    EXPECT_EQ(rs.Fields().Item(0).Value().toString(), "Bruno");
    rs.Close();
    // a statement without rows leaves it closed
    rs.Open(QStringLiteral("UPDATE MA_CUENTAS SET LIMITE = 1 WHERE CODIGO = 'C1'"), cn);
    // Since the UPDATE left it closed, the next Open() needs no Close() before it, and the error
    // it meets is the connection's and not ObjectOpen.
    EXPECT_EQ(rs.State(), ado::adStateClosed);

    auto closed = std::make_shared<ado::Connection>();
    EXPECT_EQ(vbNumber([&] { rs.Open(QStringLiteral("SELECT 1"), closed); }), ado::errnum::ConnectionUnusable);
}

TEST_F(RecordsetTest, FieldTypesSizesAndValues) {
    // The query returns GETDATE(), which the test compares with an exact time, so the clock is
    // fixed first.
    base::Clock::setServerNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // C5 has an empty name and no balance: the same row later shows that an empty text and a Null
    // are told apart.
    cn->Execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES ('C5', '')"));
    // Gives the first row, C1, a partner in the LEFT JOIN. Without it IMPORTE-DEBE would be Null
    // there and its value would have no type to check.
    cn->Execute(QStringLiteral("INSERT INTO MV_DIARIO (CUENTA, [IMPORTE-DEBE]) VALUES ('C1', 3.25)"));
    Recordset rs;
    // The window functions and GETDATE() have no table column behind them to declare a type, yet
    // they must report one: integer for the count, date and time for the other two.
    rs.Open(QStringLiteral(
                "SELECT M.*, D.[IMPORTE-DEBE], GETDATE() AS HOY, COUNT(*) OVER () AS N, MAX(M.ALTA) OVER () AS ULTIMA "
                "FROM MA_CUENTAS M LEFT JOIN MV_DIARIO D ON D.CUENTA = M.CODIGO ORDER BY M.CODIGO"),
            cn);
    auto& f = rs.Fields();
    // What each field must report about itself, and the type of the value it hands over in the row
    // being read.
    struct Expect {
        const char* name;
        int type;
        long size;
        QMetaType::Type value;
    };
    const Expect expected[] = {
        {"CODIGO", ado::adVarChar, 10, QMetaType::QString},      {"NOMBRE", ado::adVarChar, 50, QMetaType::QString},
        {"SALDO", ado::adCurrency, 8, QMetaType::Double},        {"ALTA", ado::adDBTimeStamp, 16, QMetaType::QDateTime},
        {"ACTIVA", ado::adBoolean, 2, QMetaType::Bool},          {"LIMITE", ado::adInteger, 4, QMetaType::LongLong},
        {"IMPORTE-DEBE", ado::adNumeric, 19, QMetaType::Double}, {"HOY", ado::adDBTimeStamp, 16, QMetaType::QDateTime},
        {"N", ado::adInteger, 4, QMetaType::LongLong},           {"ULTIMA", ado::adDBTimeStamp, 16, QMetaType::QDateTime}};
    for (const Expect& e : expected) {
        // The loop does not move the recordset, so the types of the values are those of the first
        // row, where none of the fields is Null.
        const ado::Field& fld = f(QString::fromLatin1(e.name));
        EXPECT_EQ(fld.Type(), e.type) << e.name;
        EXPECT_EQ(fld.DefinedSize(), e.size) << e.name;
        EXPECT_EQ(fld.Value().typeId(), int(e.value)) << e.name;
    }
    EXPECT_EQ(f("alta").Value().toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(f("Hoy").Value().toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    EXPECT_EQ(vbNumber([&] { f("NO_EXISTE"); }), ado::errnum::ItemNotFound);
    // Two ways to ask for an unknown name: indexOf() answers -1, while the call operator raises
    // ItemNotFound.
    EXPECT_EQ(f.indexOf(QStringLiteral("no_existe")), -1);
    // Null is not an empty text
    rs.MoveLast(); // C5
    EXPECT_TRUE(base::IsNull(f("SALDO").Value()));
    EXPECT_FALSE(base::IsNull(f("NOMBRE").Value()));
    EXPECT_EQ(f("NOMBRE").Value().toString(), "");
    rs.setAbsolutePosition(4); // C4: no date
    EXPECT_TRUE(base::IsNull(f("ALTA").Value()));
}

// The embedded engine keeps any value in any column: each value is read as its column's declared
// type says, and a value that type cannot hold is handed over as the engine stored it.
TEST_F(RecordsetTest, EveryStoredValueIsReadAsItsColumnsDeclaredType) {
    // The values go in through SQLite's own handle, past the translation that cn->Execute()
    // applies, so what the columns hold is decided by the engine alone.
    sqlite3* db = ado::sqlite::nativeHandle(*cn);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE MEZCLA (N INTEGER PRIMARY KEY, ENTERO INT, IMPORTE MONEY, MARCA BIT, "
                           "FECHA DATETIME, TEXTO VARCHAR(20), DATOS VARBINARY(8));"
                           "INSERT INTO MEZCLA VALUES (1, 7, 3.25, 1, '2026-03-05 09:30:00', 'hola', X'0102');"
                           "INSERT INTO MEZCLA VALUES (2, 8.0, 4, 0, 46084.5, 12, 'ab');"
                           "INSERT INTO MEZCLA VALUES (3, ' 12 ', ' 1.5 ', 'true', '05/03/2026', 1.5, NULL);"
                           "INSERT INTO MEZCLA VALUES (4, 2.5, 'mucho', 'no', 'ayer', 'año', X'');"
                           "INSERT INTO MEZCLA VALUES (5, 'doce', NULL, 2.0, NULL, '', NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM MEZCLA ORDER BY N"), cn);
    const QVariant null = base::Null();
    // Midnight of 5 March, for the text '05/03/2026' read day first. The number 46084.5 in the row
    // before it gives the same day at noon: it counts days from 1 January 1900, and 46084 of them
    // lead to 5 March 2026.
    const QDateTime marzo5(QDate(2026, 3, 5), QTime(0, 0));
    // One list for each row, in the order of the columns named below. Row 4 shows the fallback:
    // 2.5 is not a whole number, so the INT column hands over the double, and 'mucho' and 'ayer'
    // stay texts. An empty blob is an empty byte array, while a Null stays Null.
    const std::vector<QVariantList> expected = {
        {qlonglong(7), 3.25, true, QDateTime(QDate(2026, 3, 5), QTime(9, 30)), QStringLiteral("hola"),
         QByteArray("\x01\x02", 2)},
        {qlonglong(8), 4.0, false, QDateTime(QDate(2026, 3, 5), QTime(12, 0)), QStringLiteral("12"), QByteArray("ab")},
        {qlonglong(12), 1.5, true, marzo5, QStringLiteral("1.5"), null},
        {2.5, QStringLiteral("mucho"), false, QStringLiteral("ayer"), QStringLiteral("año"), QByteArray()},
        {QStringLiteral("doce"), null, true, null, QString(), null}};
    // N is left out: it only fixes the order of the rows.
    const char* campos[] = {"ENTERO", "IMPORTE", "MARCA", "FECHA", "TEXTO", "DATOS"};
    // The recordset and the index advance together. The check for Eof stops the test if rows are
    // missing, and the one after the loop shows that none are left over.
    for (size_t fila = 0; fila < expected.size(); ++fila, rs.MoveNext()) {
        ASSERT_FALSE(rs.Eof());
        for (int c = 0; c < 6; ++c) {
            const QVariant v = rs.Fields()(QString::fromLatin1(campos[c])).Value();
            const QVariant& e = expected[fila].at(c);
            SCOPED_TRACE(testing::Message() << "row " << fila + 1 << " " << campos[c]);
            EXPECT_EQ(base::IsNull(v), base::IsNull(e));
            // For a Null the agreement above is all there is to compare.
            if (base::IsNull(e)) continue;
            // Needed beside the comparison of values, since a QVariant holding 8 equals one
            // holding 8.0.
            EXPECT_EQ(v.typeId(), e.typeId());
            EXPECT_EQ(v, e);
        }
    }
    EXPECT_TRUE(rs.Eof());
}

TEST_F(RecordsetTest, EqualNamesFirstWins) {
    cn->Execute(QStringLiteral("INSERT INTO MV_DIARIO (CUENTA, DETALLE) VALUES ('C2', 'detalle')"));
    Recordset rs;
    // The alias repeats the name of a column that D.* already brings, in another case. Names are
    // matched without regard to case, so both spellings find the first of the two, with C2.
    rs.Open(QStringLiteral("SELECT D.*, M.CODIGO AS cuenta FROM MV_DIARIO D INNER JOIN MA_CUENTAS M ON M.CODIGO = 'C4'"),
            cn);
    EXPECT_EQ(rs("CUENTA").toString(), "C2");
    EXPECT_EQ(rs("cuenta").toString(), "C2");
    // The second of two equal names can be reached only by its position, here the last one.
    EXPECT_EQ(rs.Fields().Item(rs.Fields().Count() - 1).Value().toString(), "C4");
}

TEST_F(RecordsetTest, BoundParametersKeepApostrophesAndDates) {
    long affected = 0;
    // The apostrophe needs no doubling here, because the value is bound and does not become part
    // of the text.
    cn->Execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, NOMBRE, ALTA, SALDO) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("C7"), QStringLiteral("D'Angelo"), QDateTime(QDate(2026, 4, 2), QTime(8, 5)), 1.5},
                &affected);
    EXPECT_EQ(affected, 1);
    Recordset rs;
    // The search is by 'd''angelo' in small letters and must find the name as stored, so texts
    // compare without regard to case. The bound day counts from its midnight: 2 April at 08:05 is
    // after 1 April.
    rs.Open(QStringLiteral("SELECT NOMBRE, ALTA FROM MA_CUENTAS WHERE NOMBRE = ? AND ALTA > ?"),
            {QStringLiteral("d'angelo"), QDate(2026, 4, 1)}, cn);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs("NOMBRE").toString(), "D'Angelo");
    EXPECT_EQ(rs("ALTA").toDateTime(), QDateTime(QDate(2026, 4, 2), QTime(8, 5)));
    // the same through a literal: stored the same way
    cn->Execute(QStringLiteral("UPDATE MA_CUENTAS SET NOMBRE = 'D''Angelo 2' WHERE CODIGO = 'C7'"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOMBRE FROM MA_CUENTAS WHERE CODIGO = ?"), {QStringLiteral("C7")}).toString(),
              "D'Angelo 2");
}

TEST_F(RecordsetTest, RecordsAffected) {
    // The starting value is none of the expected answers, so each check shows that Execute()
    // really wrote the count.
    long affected = -5;
    cn->Execute(QStringLiteral("UPDATE MA_CUENTAS SET LIMITE = 0 WHERE CODIGO = 'NADA'"), &affected);
    EXPECT_EQ(affected, 0);
    cn->Execute(QStringLiteral("UPDATE MA_CUENTAS SET LIMITE = 0 WHERE ACTIVA = 1"), &affected);
    EXPECT_EQ(affected, 2);
    cn->Execute(QStringLiteral("SELECT * FROM MA_CUENTAS"), &affected);
    // A query changes no rows and reports -1, which keeps it apart from an UPDATE that matched
    // none and reports 0.
    EXPECT_EQ(affected, -1);
}

TEST_F(RecordsetTest, AddNewUpdateDeleteOnATableWithoutKey) {
    cn->Execute(QStringLiteral("INSERT INTO AUX_TMP (USUARIO, TEXTO, NUMERO) VALUES ('PC|ANA', 'uno', 1)\r"
                               "INSERT INTO AUX_TMP (USUARIO, TEXTO, NUMERO) VALUES ('PC|ANA', 'dos', 2)\r"
                               "INSERT INTO AUX_TMP (USUARIO, TEXTO, NUMERO) VALUES ('PC|ANA', 'tres', 3)"));
    Recordset rs;
    // Updates need a lock type that allows them; with the default one an edit is refused, as
    // ReadOnlyRecordsetsRefuseEdits shows.
    rs.Open(QStringLiteral("SELECT * FROM AUX_TMP WHERE USUARIO = 'PC|ANA' ORDER BY NUMERO"), cn, ado::adOpenDynamic,
            ado::adLockOptimistic);
    EXPECT_EQ(rs.Fields().Count(), 3); // the row key stays hidden
    // edit the first row
    rs.Fields()("TEXTO").setValue(QStringLiteral("UNO"));
    // Setting a value only marks the row as being edited; it is Update() that writes it.
    EXPECT_EQ(rs.EditMode(), 1);
    rs.Update();
    // add a row
    rs.AddNew();
    rs.Fields()("USUARIO").setValue(QStringLiteral("PC|ANA"));
    rs.Fields()("TEXTO").setValue(QStringLiteral("cuatro"));
    rs.Fields()("NUMERO").setValue(4);
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 4);
    // After the addition the recordset stays on the new row and counts it without being opened
    // again.
    EXPECT_EQ(rs("TEXTO").toString(), "cuatro");
    // delete the second row; the next move lands on the third
    rs.setAbsolutePosition(2);
    rs.Delete();
    // The deleted row remains the current position until the next move, so one step forward
    // reaches "tres" and does not skip it.
    rs.MoveNext();
    EXPECT_EQ(rs("TEXTO").toString(), "tres");
    // a cancelled addition writes nothing
    rs.AddNew();
    rs.Fields()("TEXTO").setValue(QStringLiteral("no"));
    // Cancelling an addition returns to the row that was current before AddNew().
    rs.CancelUpdate();
    EXPECT_EQ(rs("TEXTO").toString(), "tres");
    // closing with a pending edit is refused (the caller cancels it first)
    rs.Fields()("NUMERO").setValue(30);
    EXPECT_EQ(vbNumber([&] { rs.Close(); }), ado::errnum::OperationNotAllowed);
    rs.CancelUpdate();
    rs.Close();

    Recordset check;
    check.Open(QStringLiteral("SELECT TEXTO FROM AUX_TMP ORDER BY NUMERO"), cn);
    QStringList texts;
    for (; !check.Eof(); check.MoveNext()) texts << check("TEXTO").toString();
    // Read through a new query, so this is what the table holds and not what the recordset
    // remembers. The order says more: had the cancelled 30 been written, "tres" would come after
    // "cuatro", whose number is 4.
    EXPECT_EQ(texts, QStringList({"UNO", "tres", "cuatro"}));
}

TEST_F(RecordsetTest, AddNewGetsTheIdentityAndDefaults) {
    Recordset rs;
    rs.Open(QStringLiteral("select top 1 * from MV_DIARIO"), cn, ado::adOpenKeyset, ado::adLockOptimistic);
    // The table is still empty, and a row can be added to a recordset that has none.
    EXPECT_TRUE(rs.Eof());
    rs.AddNew();
    rs.Fields()("CUENTA").setValue(QStringLiteral("C1"));
    rs.Fields()("FECHA DESDE").setValue(QDate(2026, 3, 2));
    rs.Update();
    // ID was not set by the test: the number the engine assigned has come back into the current
    // row after Update().
    EXPECT_EQ(rs("ID").toLongLong(), 1);
    EXPECT_EQ(rs("FECHA DESDE").toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    EXPECT_EQ(count(QStringLiteral("MV_DIARIO")), 1);
}

// Values written through a recordset take their field's type, as the server converts them.
TEST_F(RecordsetTest, WritesConvertToTheFieldsType) {
    // Dates are read day first, so '5/3/26' is 5 March 2026. A decimal written to a whole-number
    // field loses its fraction toward zero: 7.9 gives 7, and -7.9 gives -7, not -8.
    const struct {
        const char* field;
        QVariant value;
        QVariant stored; // as read back through a new query
    } cases[] = {
        {"ALTA", QStringLiteral("05/03/2026"), QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
        {"ALTA", QStringLiteral("5/3/26 14:30"), QDateTime(QDate(2026, 3, 5), QTime(14, 30))},
        {"ALTA", QStringLiteral("2026-03-05 08:15:00"), QDateTime(QDate(2026, 3, 5), QTime(8, 15))},
        {"SALDO", QStringLiteral(" 1234.5 "), 1234.5},
        {"LIMITE", QStringLiteral("42"), qint64(42)},
        {"LIMITE", 7.9, qint64(7)},
        {"LIMITE", -7.9, qint64(-7)},
        {"ACTIVA", QStringLiteral("true"), true},
        {"NOMBRE", 12, QStringLiteral("12")},
    };
    for (const auto& c : cases) {
        Recordset rs;
        // No account C9 exists at this point, so the recordset opens empty and serves only to add
        // the row. The DELETE at the end of the loop restores that for the next case, which uses
        // the same code.
        rs.Open(QStringLiteral("SELECT * FROM MA_CUENTAS WHERE CODIGO = 'C9'"), cn, ado::adOpenKeyset,
                ado::adLockOptimistic);
        rs.AddNew();
        rs.Fields()("CODIGO").setValue(QStringLiteral("C9"));
        rs.Fields()(QString::fromLatin1(c.field)).setValue(c.value);
        rs.Update();
        rs.Close();
        // Read back through a separate query, so the value compared is the stored one and not the
        // one that was set.
        const QVariant back =
            scalar(QStringLiteral("SELECT %1 FROM MA_CUENTAS WHERE CODIGO = 'C9'").arg(QString::fromLatin1(c.field)));
        EXPECT_EQ(back, c.stored) << c.field << " " << c.value.toString().toStdString();
        cn->Execute(QStringLiteral("DELETE FROM MA_CUENTAS WHERE CODIGO = 'C9'"));
    }

    // what does not convert is refused with the server's error; nothing is written
    const struct {
        const char* field;
        const char* value;
        long native;
    } refused[] = {
        {"ALTA", "mañana", 241},    {"ALTA", "31/02/2026", 242}, {"LIMITE", "2,5", 245},
        {"SALDO", "1.234,5", 8114}, {"ACTIVA", "quizás", 245},
    };
    for (const auto& c : refused) {
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM MA_CUENTAS WHERE CODIGO = 'C1'"), cn, ado::adOpenKeyset,
                ado::adLockOptimistic);
        rs.Fields()(QString::fromLatin1(c.field)).setValue(QString::fromUtf8(c.value));
        // Setting the value is accepted and Update() does the refusing. The VB number is the same
        // for each of these failures, so only the native one says why.
        EXPECT_EQ(vbNumber([&] { rs.Update(); }), -2147217913) << c.value;
        ASSERT_EQ(cn->Errors().Count(), 1) << c.value;
        EXPECT_EQ(cn->Errors()(0).NativeError, c.native) << c.value;
        // The edit is still pending after the refusal. It has to be cancelled before Close(),
        // which does not accept a recordset with a pending edit.
        EXPECT_EQ(rs.EditMode(), 1) << c.value;
        rs.CancelUpdate();
        rs.Close();
    }
    // One count covers the four fields that the refused edits aimed at: it is 1 only if C1 still
    // has all its first values.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS WHERE CODIGO = 'C1' AND ALTA = '01/03/2026' AND LIMITE = 10 "
                              "AND SALDO = 100.5 AND ACTIVA = 1"))
            .toInt(),
        1);
}

TEST_F(RecordsetTest, ReadOnlyRecordsetsRefuseEdits) {
    // Opened without a lock type, the recordset is read-only and refuses already when a value is
    // set.
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM MA_CUENTAS"), cn);
    EXPECT_EQ(vbNumber([&] { rs.Fields()("NOMBRE").setValue(QStringLiteral("x")); }), 3251);
    // Here the lock type does allow edits, and it is the join that rules them out, even though the
    // select list names the columns of one table only.
    Recordset joined;
    joined.Open(QStringLiteral("SELECT M.* FROM MA_CUENTAS M INNER JOIN MV_DIARIO D ON D.CUENTA = M.CODIGO"), cn,
                ado::adOpenDynamic, ado::adLockOptimistic);
    EXPECT_EQ(vbNumber([&] { joined.AddNew(); }), 3251);
}

// A row added with the key the operator typed is found again by that key, not by the engine's
// last identity (which a trigger may have moved to another table's row): a second change and a
// delete before any requery reach that row and no other. Changing the key itself keeps the row
// reachable, and an edit of a row that is gone is reported, not lost.
TEST_F(RecordsetTest, RowsAddedOrReKeyedByATypedKeyAreFoundAgain) {
    // Created once, outside the loop, so its identity keeps counting through both rounds.
    cn->Execute(QStringLiteral("CREATE TABLE AUDITORIA (ID INT IDENTITY(1,1) PRIMARY KEY, TEXTO VARCHAR(50))"));
    for (const bool rowIds : {true, false}) {
        SCOPED_TRACE(rowIds ? "row ids" : "no row ids");
        // Dropping the table also drops its trigger, so the second round can create both again
        // under the same names.
        cn->Execute(QStringLiteral("DROP TABLE IF EXISTS TALONARIOS"));
        if (rowIds) {
            cn->Execute(QStringLiteral(
                "CREATE TABLE TALONARIOS (TC CHAR(4) NOT NULL PRIMARY KEY, DESCRIPCION VARCHAR(30), NUMERO INT)"));
        } else {
            // the engine's own form: named by its key alone
            ASSERT_EQ(sqlite3_exec(ado::sqlite::nativeHandle(*cn),
                                   "CREATE TABLE TALONARIOS (TC CHAR(4) COLLATE SQLCI NOT NULL PRIMARY KEY, "
                                   "DESCRIPCION VARCHAR(30) COLLATE SQLCI, NUMERO INT) WITHOUT ROWID",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        // the audit trigger moves the last identity to its own table's rows
        cn->Execute(QStringLiteral("CREATE TRIGGER TR_AUDITA AFTER INSERT ON TALONARIOS BEGIN "
                                   "INSERT INTO AUDITORIA (TEXTO) VALUES (NEW.TC); END"));
        cn->Execute(QStringLiteral("INSERT INTO TALONARIOS VALUES ('FA', 'Factura', 10)\r"
                                   "INSERT INTO TALONARIOS VALUES ('NC', 'Nota de crédito', 20)"));
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM TALONARIOS ORDER BY TC"), cn, ado::adOpenKeyset, ado::adLockOptimistic);
        rs.AddNew();
        rs.Fields()("TC").setValue(QStringLiteral("OT"));
        rs.Fields()("DESCRIPCION").setValue(QStringLiteral("Orden"));
        rs.Update();
        // This second change comes with no requery in between, so the row just added must be found
        // by the key that was typed, OT.
        rs.Fields()("NUMERO").setValue(30);
        rs.Update();
        rs.AddNew();
        rs.Fields()("TC").setValue(QStringLiteral("XX"));
        rs.Update();
        // The delete must reach XX, the row just added. If it hit another one, that row would be
        // missing from the list checked below and XX would still be in it.
        rs.Delete();
        // re-key a row and change it again
        rs.MoveFirst();
        rs.Fields()("TC").setValue(QStringLiteral("FB"));
        // The first row in order is FA. Once this is written, the row must be looked up as FB, or
        // the change of NUMERO that follows would find nothing.
        rs.Update();
        rs.Fields()("NUMERO").setValue(11);
        rs.Update();
        rs.Close();
        // RTRIM removes blanks that a CHAR(4) code may carry at its end, and ISNULL shows a
        // missing number as "-" instead of making the whole text Null.
        auto check = cn->Execute(
            QStringLiteral("SELECT RTRIM(TC) + '=' + ISNULL(CONVERT(VARCHAR, NUMERO), '-') FROM TALONARIOS ORDER BY TC"));
        QStringList rows;
        for (; !check->Eof(); check->MoveNext()) rows << check->Fields().Item(0).Value().toString();
        EXPECT_EQ(rows, (QStringList{"FB=11", "NC=20", "OT=30"}));

        // a row deleted underneath: the change is refused and stays pending, nothing else is touched
        rs.Open(QStringLiteral("SELECT * FROM TALONARIOS ORDER BY TC"), cn, ado::adOpenKeyset, ado::adLockOptimistic);
        // Goes through the connection and not the recordset, whose current row is still FB and
        // which does not know that the row is gone.
        cn->Execute(QStringLiteral("DELETE FROM TALONARIOS WHERE TC = 'FB'"));
        rs.Fields()("NUMERO").setValue(99);
        EXPECT_EQ(vbNumber([&] { rs.Update(); }), ado::errnum::RowNotFound);
        EXPECT_EQ(rs.EditMode(), 1);
        rs.CancelUpdate();
        // A delete of the missing row is reported as well. The two checks below show that NC and
        // OT are both there and that neither took the 99.
        EXPECT_EQ(vbNumber([&] { rs.Delete(); }), ado::errnum::RowNotFound);
        EXPECT_EQ(count(QStringLiteral("TALONARIOS")), 2);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TALONARIOS WHERE NUMERO = 99")).toInt(), 0);
        rs.Close();
    }
}

// One table's rows stay updatable whatever their order; a list of tables is refused.
TEST_F(RecordsetTest, UpdatableSingleTableWhateverItsOrder) {
    struct Case {
        const char* sql;
        bool updatable;
    };
    const Case cases[] = {
        {"SELECT * FROM MA_CUENTAS ORDER BY ACTIVA, CODIGO", true},
        {"SELECT * FROM MA_CUENTAS M WHERE M.CODIGO IN ('C1', 'C2') ORDER BY M.SALDO DESC, M.CODIGO", true},
        {"SELECT * FROM MA_CUENTAS, MV_DIARIO ORDER BY CODIGO, ID", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Recordset rs;
        rs.Open(QString::fromLatin1(c.sql), cn, ado::adOpenKeyset, ado::adLockOptimistic);
        // For the list of tables Open() itself succeeds; the refusal comes with the first attempt
        // to add a row.
        if (!c.updatable) {
            EXPECT_EQ(vbNumber([&] { rs.AddNew(); }), 3251);
            continue;
        }
        rs.Fields()("NOMBRE").setValue(QStringLiteral("cambiado"));
        rs.Update();
        // The recordset says which row was current, whatever the order made first, and that row is
        // then read by its key.
        const QString code = rs("CODIGO").toString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT NOMBRE FROM MA_CUENTAS WHERE CODIGO = ?"), {code}).toString(), "cambiado");
    }
}

} // namespace

namespace {

// Each row's own values: a number and a text whose length changes from row to row.
QString textoDeFila(int i) { return QString(i % 97, QLatin1Char('a' + i % 26)) + QString::number(i); }

} // namespace

// The rows a statement holds grow in place and a statement read again starts with the room of its
// last rows: a small result after a large one, and a large one after it, hold only their own rows,
// and a copy or a move of the rows keeps every value.
TEST_F(RecordsetTest, AStatementReadAgainHoldsOnlyItsOwnRowsWhateverItsLastRunHeld) {
    cn->Execute(QStringLiteral("CREATE TABLE FILAS (ID INT PRIMARY KEY, TEXTO VARCHAR(200))"));
    sqlite3* db = ado::sqlite::nativeHandle(*cn);
    // One transaction around the 20000 inserts, opened on the engine's own handle, so that each
    // insert does not pay for a commit of its own.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    // The numbers run from 1 without gaps, so "ID <= n" returns exactly n rows and the row at
    // index i has ID i + 1. The text has i % 97 letters before the number, so the lengths keep
    // changing: i = 96 has 96 letters and i = 97 has none.
    for (int i = 1; i <= 20000; ++i)
        cn->Execute(QStringLiteral("INSERT INTO FILAS (ID, TEXTO) VALUES (?, ?)"), {i, textoDeFila(i)});
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString sql = QStringLiteral("SELECT ID, TEXTO FROM FILAS WHERE ID <= ? ORDER BY ID");
    // The order is the point: nothing after a large result, then a few rows, then somewhat more,
    // then the large one again and a single row after it.
    for (const int hasta : {20000, 0, 3, 257, 20000, 1}) {
        SCOPED_TRACE(hasta);
        Recordset rs;
        // The text is the same each time and only the bound value changes, so it is one statement
        // that is read again.
        rs.Open(sql, {hasta}, cn);
        ASSERT_EQ(rs.RecordCount(), hasta);
        const ado::ResultSet copia = rs.data();
        // The move takes a second copy as its source, so the first one stays whole and all three
        // can be compared.
        ado::ResultSet movida = copia;
        const ado::ResultSet destino = std::move(movida);
        for (const ado::ResultSet* r : {&rs.data(), &copia, &destino}) {
            ASSERT_EQ(r->rowCount(), hasta);
            for (int i = 0; i < hasta; ++i) {
                ASSERT_EQ(r->cell(size_t(i), 0).toInt(), i + 1);
                ASSERT_EQ(r->cell(size_t(i), 1).toString(), textoDeFila(i + 1));
            }
        }
    }
}

// Reading a big result writes megabytes of rows: a finished big result leaves its buffers to the
// thread's next big read, so that read does not fault fresh pages in again.
TEST_F(RecordsetTest, ABigResultClosedLeavesItsRoomToTheNextBigRead) {
    using Words = ado::PodBuffer<std::uint64_t>;
    using Bytes = ado::PodBuffer<char>;
    cn->Execute(QStringLiteral("CREATE TABLE FILAS (ID INT PRIMARY KEY, TEXTO VARCHAR(200))"));
    sqlite3* db = ado::sqlite::nativeHandle(*cn);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    // 40000 rows of two columns make 80000 cells, the least room that the check on the kept words
    // asks for.
    for (int i = 1; i <= 40000; ++i)
        cn->Execute(QStringLiteral("INSERT INTO FILAS (ID, TEXTO) VALUES (?, ?)"), {i, textoDeFila(i)});
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    // two statements, so the second read owes nothing to a statement's own memory of its last run
    const QString primera = QStringLiteral("SELECT ID, TEXTO FROM FILAS ORDER BY ID");
    const QString segunda = QStringLiteral("SELECT TEXTO, ID FROM FILAS WHERE ID <= 30000");
    {
        Recordset rs;
        rs.Open(primera, cn);
        ASSERT_EQ(rs.RecordCount(), 40000);
    }
    // Read only after the block has ended: the buffers are left to the thread when the recordset
    // that held them is destroyed.
    const size_t palabras = Words::keptCapacity(), bytes = Bytes::keptCapacity();
    EXPECT_GE(palabras, size_t(80000)) << "the closed result's cells were given back to the system";
    // The letters of the texts alone come to about 1.9 million characters, well above this limit
    // of one mebibyte.
    EXPECT_GT(bytes, size_t(1) << 20);
    {
        Recordset rs;
        rs.Open(segunda, cn);
        ASSERT_EQ(rs.RecordCount(), 30000);
        // Checked while the second result is still open: nothing is left in keeping because this
        // read is using it.
        EXPECT_EQ(Words::keptCapacity(), 0u) << "the read took fresh memory instead of the room left to it";
        EXPECT_EQ(Bytes::keptCapacity(), 0u);
        // Index 29999 is the row with ID 30000. The select list is turned round in this query, so
        // the text is in column 0 and the number in column 1.
        EXPECT_EQ(rs.data().cell(29999, 0).toString(), textoDeFila(30000));
        EXPECT_EQ(rs.data().cell(0, 1).toInt(), 1);
    }
    // The second result had 30000 rows of two cells, so at least 60000 words must be kept once it
    // is gone.
    EXPECT_GE(Words::keptCapacity(), size_t(60000)); // and left again for the next
}
