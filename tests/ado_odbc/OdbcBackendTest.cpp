// The ODBC backend against a real driver manager and driver (SQLite's).
#include "OdbcFixture.h"
#include "support/ZoneScope.h"
#include <QDateTime>
#include <cstring>

using namespace ado;
using odbctest::OdbcSqliteTest;

// Closing the link keeps the backend object: statements sent to it are refused with
// errnum::Unspecified and one recorded LinkLost error, and open() on the same object makes it
// usable again.
TEST_F(OdbcSqliteTest, OpenCloseAndUseAfterClose) {
    db->close();
    EXPECT_FALSE(db->isOpen());
    // Emptied first, so that the count of 1 below is the refusal alone and not something close()
    // or the fixture left.
    errors.Clear();
    try {
        run(QStringLiteral("select 1"));
        FAIL() << "a closed link must refuse statements";
    } catch (const base::VbError& e) {
        EXPECT_EQ(e.Number(), errnum::Unspecified);
    }
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.all().front().NativeError, native::LinkLost);
    EXPECT_EQ(errors.all().front().Number, errnum::Unspecified);

    // The same object opens the same file again; the sum that follows shows a link that really
    // answers, not only a flag set back to true.
    db->open(odbctest::sqliteTarget(file), 15, errors);
    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(scalar(QStringLiteral("select 41+1")).toLongLong(), 42);
}

// SQLite gives int, smallint, tinyint and bigint columns the same integer affinity, so their
// different ADO numbers have to come from the declared type, not from the stored value.
TEST_F(OdbcSqliteTest, EveryColumnTypeComesWithItsAdoNumberAndValue) {
    run(QStringLiteral(
        "create table tipos(i int primary key, s smallint, ti tinyint, bi bigint, b bit, d decimal(10,2), m money, "
        "f float, c char(4), v varchar(10), nv nvarchar(5), t text, dt datetime, da date, g uniqueidentifier, bl blob)"));
    // The values sit where a wrong conversion would show: 200 does not fit a signed byte,
    // 9000000000 does not fit 32 bits, 'OT  ' ends in spaces that must stay, and the blob starts
    // with a zero byte that would end a C string.
    run(QStringLiteral("insert into tipos values(7, -3, 200, 9000000000, 1, 12.5, 3.25, 0.125, 'OT  ', 'hola', "
                       "'Ñandú', 'largo', '2024-03-05 10:20:30', '2024-03-05', "
                       "'6f9619ff-8b86-d011-b42d-00c04fc964ff', x'00ff10')"));
    const StatementResult r = run(QStringLiteral("select * from tipos"));
    ASSERT_TRUE(r.hasRows);
    ASSERT_EQ(r.rows.rowCount(), 1);

    // The entries follow the column order of the create table, because the loop pairs them by
    // index. Some values change form on the way: the guid goes in lower case without braces and
    // comes back in upper case with them, and the plain date comes back as a QDateTime at
    // midnight.
    const struct {
        const char* column;
        int type;
        QVariant value;
    } expected[] = {
        {"i", adInteger, QVariant(qint64(7))},
        {"s", adSmallInt, QVariant(qint64(-3))},
        {"ti", adUnsignedTinyInt, QVariant(qint64(200))},
        {"bi", adBigInt, QVariant(qint64(9000000000LL))},
        {"b", adBoolean, QVariant(true)},
        {"d", adNumeric, QVariant(12.5)},
        {"m", adCurrency, QVariant(3.25)},
        {"f", adDouble, QVariant(0.125)},
        {"c", adChar, QVariant(QStringLiteral("OT  "))},
        {"v", adVarChar, QVariant(QStringLiteral("hola"))},
        {"nv", adVarWChar, QVariant(QStringLiteral("Ñandú"))},
        {"t", adLongVarChar, QVariant(QStringLiteral("largo"))},
        {"dt", adDBTimeStamp, QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)))},
        {"da", adDBDate, QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0)))},
        {"g", adGUID, QVariant(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"))},
        {"bl", adBinary, QVariant(QByteArray("\x00\xff\x10", 3))},
    };
    // An assertion rather than an expectation, since the loop indexes both lists with the same i
    // and must not run past the shorter one.
    ASSERT_EQ(r.rows.columns.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ColumnInfo& c = r.rows.columns[i];
        EXPECT_EQ(c.name, QString::fromLatin1(expected[i].column));
        EXPECT_EQ(c.type, expected[i].type) << expected[i].column;
        // The result has a single row, so cell i is also column i. QVariant's == promotes between
        // numeric types, so for numbers this compares the value and not the exact stored type.
        EXPECT_EQ(r.rows.cells[i], expected[i].value)
            << expected[i].column << ": " << r.rows.cells[i].toString().toStdString();
        EXPECT_EQ(c.baseTable, QStringLiteral("tipos"));
    }
    // The index counts from zero in the order of the create table: i is 0, c is 8, v is 9.
    EXPECT_EQ(r.rows.columns[9].definedSize, 10); // varchar(10)
}

// Dates read through the driver are the very values (bit for bit) QDateTime(date, time) makes, on
// the days the clocks change as on any other, a time the clocks skip included.
TEST_F(OdbcSqliteTest, DatesAroundChangesOfTheClocksAreTheLocalDateTimesOfTheirText) {
    // The zone has to be in force both while the driver's values are read and while the expected
    // ones are built, because a local QDateTime depends on it.
    testsupport::ZoneScope zone("Europe/Madrid");
    // In Madrid the clocks jump from 02:00 to 03:00 on 2024-03-31, so 02:30 that day does not
    // exist, and they go back from 03:00 to 02:00 on 2024-10-27. The last text is 22:00 UTC on the
    // eve of 1970, a negative count of seconds since the epoch.
    const char* const texts[] = {"2024-03-30 23:59:59", "2024-03-31 01:59:59", "2024-03-31 02:30:00",
                                 "2024-03-31 03:00:00", "2024-03-31 12:34:56", "2024-07-15 09:15:00",
                                 "2024-10-27 01:59:00", "2024-10-27 03:00:00", "1969-12-31 23:00:00"};
    run(QStringLiteral("create table f(i int, dt datetime, da date)"));
    int i = 0;
    // i grows with each insert and is the sort key of the select, so result row k belongs to
    // texts[k]. The date column takes the first ten characters of the text: "2024-03-31 02:30:00"
    // gives "2024-03-31".
    for (const char* t : texts)
        run(QStringLiteral("insert into f values(%1, '%2', '%3')").arg(++i).arg(QLatin1String(t), QLatin1String(t, 10)));
    const StatementResult r = run(QStringLiteral("select dt, da from f order by i"));
    ASSERT_EQ(r.rows.rowCount(), long(std::size(texts)));
    // QDateTime's == compares moments in time, so it would accept a value held in UTC or with a
    // fixed offset. Comparing the bytes of the objects also demands the same inner representation.
    auto sameBits = [](const QDateTime& a, const QDateTime& b) {
        return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(QDateTime)) == 0;
    };
    for (size_t k = 0; k < std::size(texts); ++k) {
        const QDateTime stored = QDateTime::fromString(QLatin1String(texts[k]), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Two columns per row in one flat list: row k holds dt at 2k and da at 2k + 1, so the
        // skipped 02:30 (k = 2) is in cells 4 and 5.
        const QVariant dt = r.rows.cells[2 * k], da = r.rows.cells[2 * k + 1];
        ASSERT_EQ(dt.typeId(), QMetaType::QDateTime) << texts[k];
        ASSERT_EQ(da.typeId(), QMetaType::QDateTime) << texts[k];
        EXPECT_TRUE(sameBits(dt.toDateTime(), QDateTime(stored.date(), stored.time()))) << texts[k];
        EXPECT_TRUE(sameBits(da.toDateTime(), QDateTime(stored.date(), QTime(0, 0)))) << texts[k];
    }
    // Cell 10 is dt of row 5, 2024-07-15 09:15, when Madrid is two hours ahead of UTC: 7200
    // seconds. In a zone without clock changes the comparisons above would prove nothing about
    // them.
    EXPECT_EQ(r.rows.cells[10].toDateTime().offsetFromUtc(), 7200); // the zone is in effect
}

// The rows come back in insertion order: cells 0 and 1 are the two NULLs, cells 2 and 3 the empty
// text and the zero.
TEST_F(OdbcSqliteTest, NullIsNotEmptyText) {
    run(QStringLiteral("create table n(a varchar(10), b int)"));
    run(QStringLiteral("insert into n values(NULL, NULL)"));
    run(QStringLiteral("insert into n values('', 0)"));
    const StatementResult r = run(QStringLiteral("select a, b from n order by rowid"));
    ASSERT_EQ(r.rows.rowCount(), 2);
    EXPECT_TRUE(base::IsNull(r.rows.cells[0]));
    EXPECT_TRUE(base::IsNull(r.rows.cells[1]));
    // A zero-length text must count as a value here, so IsNullOrEmpty has to answer false for it.
    EXPECT_FALSE(base::IsNullOrEmpty(r.rows.cells[2]));
    EXPECT_EQ(r.rows.cells[2].typeId(), QMetaType::QString);
    // QString's == holds a null string and an empty one to be equal, so this line checks only that
    // there is no text; the type check before it is what tells the cell from a missing value.
    EXPECT_EQ(r.rows.cells[2].toString(), QString());
    EXPECT_EQ(r.rows.cells[3].toLongLong(), 0);
}

// Parameters travel apart from the statement's text, so the quote, the semicolon and the "--" in
// the name must be stored as plain characters. The final count shows that the DROP inside it was
// never run.
TEST_F(OdbcSqliteTest, BoundParametersKeepQuotesDatesAndEveryType) {
    run(QStringLiteral("create table p(nombre varchar(40), fecha datetime, n int, big bigint, x float, ok bit, "
                       "nada varchar(5), datos blob)"));
    const QDateTime when(QDate(2024, 12, 31), QTime(23, 59, 58));
    // One value for each column, in table order. 1 << 40 is 1099511627776, too large for 32 bits,
    // and the base::Null() must arrive as a NULL although it carries no type of its own.
    const QVariantList values{QStringLiteral("D'Angelo; DROP TABLE p --"),
                              when,
                              42,
                              qint64(1) << 40,
                              2.5,
                              true,
                              base::Null(),
                              QByteArray("\x01\x02", 2)};
    const StatementResult ins = run(QStringLiteral("insert into p values(?,?,?,?,?,?,?,?)"), values);
    EXPECT_EQ(ins.recordsAffected, 1);

    // Using the inserted values again as the filter shows that a bound text and a bound date are
    // compared in the same form in which they were stored; a date written in another format would
    // find no row.
    const StatementResult r =
        run(QStringLiteral("select * from p where nombre = ? and fecha = ?"), {values[0], QVariant(when)});
    ASSERT_EQ(r.rows.rowCount(), 1);
    EXPECT_EQ(r.rows.cells[0].toString(), values[0].toString());
    EXPECT_EQ(r.rows.cells[1].toDateTime(), when);
    EXPECT_EQ(r.rows.cells[2].toLongLong(), 42);
    EXPECT_EQ(r.rows.cells[3].toLongLong(), qint64(1) << 40);
    EXPECT_DOUBLE_EQ(r.rows.cells[4].toDouble(), 2.5);
    EXPECT_EQ(r.rows.cells[5], QVariant(true));
    EXPECT_TRUE(base::IsNull(r.rows.cells[6]));
    EXPECT_EQ(r.rows.cells[7].toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from p")).toLongLong(), 1); // the table is still there

    // Empty text and empty bytes are values, not Null.
    run(QStringLiteral("insert into p(nombre, datos) values(?, ?)"), {QString(), QByteArray()});
    // The second insert leaves fecha out, so "fecha is null" picks that row alone. Its QString()
    // and QByteArray() are null objects in Qt's sense, yet they must be bound as zero-length
    // values and not as NULL.
    const StatementResult e = run(QStringLiteral("select nombre, datos from p where fecha is null"));
    ASSERT_EQ(e.rows.rowCount(), 1);
    EXPECT_EQ(e.rows.cells[0], QVariant(QString()));
    EXPECT_FALSE(base::IsNull(e.rows.cells[0]));
    EXPECT_FALSE(base::IsNull(e.rows.cells[1]));
}

// A long value is fetched in several reads that have to be joined without losing, repeating or
// splitting a character.
TEST_F(OdbcSqliteTest, LongAndAccentedTextSurvivesReadingInPieces) {
    run(QStringLiteral("create table largo(t text)"));
    QString text;
    // The 3000 pieces add up to 34890 characters. The running number makes a lost or repeated
    // stretch visible, and its growing width shifts the accented letters and the euro sign, which
    // need more than one byte in UTF-8, to varying offsets.
    for (int i = 0; i < 3000; ++i) text += QStringLiteral("ñandú €%1 ").arg(i);
    run(QStringLiteral("insert into largo values(?)"), {text});
    // The second row carries its accents and doubled quotes in the statement itself, so the
    // encoding of the SQL text is tested as well as that of a parameter.
    run(QStringLiteral("insert into largo values('Peña ''La Única''')"));
    const StatementResult r = run(QStringLiteral("select t from largo order by rowid"));
    ASSERT_EQ(r.rows.rowCount(), 2);
    EXPECT_EQ(r.rows.cells[0].toString(), text);
    EXPECT_EQ(r.rows.cells[1].toString(), QStringLiteral("Peña 'La Única'"));
}

// Two values for one marker must be refused as a whole: the surplus is not dropped, and the count
// of 0 shows that the first value was not inserted either.
TEST_F(OdbcSqliteTest, WrongNumberOfParametersIsAClearError) {
    run(QStringLiteral("create table w(a int)"));
    errors.Clear();
    const base::VbError e = failure(QStringLiteral("insert into w values(?)"), {1, 2});
    EXPECT_EQ(e.Number(), errnum::StatementError);
    EXPECT_TRUE(e.Description().contains(QStringLiteral("parámetro")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from w")).toLongLong(), 0);
}

// The counts build on each other: of the rows 1, 2 and 3 the first update touches two, making them
// 12 and 13. An update that matches nothing answers 0 without an error, and a delete without a
// condition still reports its 3 rows.
TEST_F(OdbcSqliteTest, RecordsAffected) {
    run(QStringLiteral("create table r(a int)"));
    EXPECT_EQ(run(QStringLiteral("insert into r values(1)")).recordsAffected, 1);
    run(QStringLiteral("insert into r values(2)"));
    run(QStringLiteral("insert into r values(3)"));
    EXPECT_EQ(run(QStringLiteral("update r set a = a + 10 where a >= 2")).recordsAffected, 2);
    EXPECT_EQ(run(QStringLiteral("update r set a = 0 where a = 999")).recordsAffected, 0);
    EXPECT_EQ(run(QStringLiteral("delete from r")).recordsAffected, 3);
}

TEST_F(OdbcSqliteTest, FailingStatementsFillTheErrors) {
    errors.Clear();
    base::VbError e = failure(QStringLiteral("select * from no_existe"));
    ASSERT_EQ(errors.Count(), 1);
    // This is a reference into the errors list, so everything read through it has to come before
    // the next Clear().
    const Error& missing = errors.all().front();
    EXPECT_EQ(missing.SQLState.size(), 5);
    EXPECT_NE(missing.NativeError, 0);
    EXPECT_TRUE(missing.Description.contains(QStringLiteral("no_existe")));
    EXPECT_FALSE(missing.Description.startsWith(QLatin1Char('['))); // no driver-manager prefix
    // The raised error and the recorded one must agree, since callers may look at either.
    EXPECT_EQ(e.Number(), missing.Number);
    EXPECT_EQ(e.Description(), missing.Description);
    EXPECT_EQ(missing.Source, odbc::kSourceOdbc);

    run(QStringLiteral("create table k(id int primary key)"));
    run(QStringLiteral("insert into k values(1)"));
    errors.Clear();
    e = failure(QStringLiteral("insert into k values(1)"));
    ASSERT_EQ(errors.Count(), 1);
    // The wording belongs to the engine, so either word is accepted, in upper or lower case.
    EXPECT_TRUE(errors.all().front().Description.contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive) ||
                errors.all().front().Description.contains(QStringLiteral("constraint"), Qt::CaseInsensitive));

    errors.Clear();
    failure(QStringLiteral("selec mal escrito"));
    EXPECT_EQ(errors.all().front().Number, errnum::StatementError);
}

// Of the four statements the second breaks the primary key and the third names a table that does
// not exist, while the first and fourth succeed: two errors and two rows. The semicolon inside
// 'dos;tres' must not be taken for the end of a statement.
TEST_F(OdbcSqliteTest, BatchRunsEveryStatementAndRaisesTheFirstError) {
    run(QStringLiteral("create table b(id int primary key, t varchar(10))"));
    errors.Clear();
    const base::VbError e = failure(QStringLiteral(
        "insert into b values(1,'uno'); insert into b values(1,'otra vez'); insert into tabla_que_falta values(9); "
        "insert into b values(2,'dos;tres')"));
    // Both failures recorded, in order; the statements after them still ran.
    ASSERT_EQ(errors.Count(), 2);
    // The error raised is the first one recorded, although a later statement failed too.
    EXPECT_EQ(e.Description(), errors.all().at(0).Description);
    EXPECT_TRUE(errors.all().at(1).Description.contains(QStringLiteral("tabla_que_falta")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from b")).toLongLong(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select t from b where id = 2")).toString(), QStringLiteral("dos;tres"));

    // The answer is the last result that had rows.
    const StatementResult r = run(QStringLiteral("select 1 as uno; update b set t = t where 1=0; select 2 as dos"));
    // The three statements give rows, no rows, and rows. The column name "dos" shows that the
    // third result replaced the first.
    ASSERT_TRUE(r.hasRows);
    EXPECT_EQ(r.rows.columns.front().name, QStringLiteral("dos"));
}

// The level counts nested beginTrans() calls. Each part checks the row count as well as the level,
// because a right level alone would not show that the data was kept or undone.
TEST_F(OdbcSqliteTest, TransactionsThroughTheConnection) {
    run(QStringLiteral("create table tx(a int)"));
    const auto count = [&] { return scalar(QStringLiteral("select count(*) from tx")).toLongLong(); };

    db->beginTrans(errors);
    EXPECT_EQ(db->transactionLevel(), 1);
    run(QStringLiteral("insert into tx values(1)"));
    db->rollbackTrans(errors);
    EXPECT_EQ(db->transactionLevel(), 0);
    EXPECT_EQ(count(), 0);

    db->beginTrans(errors);
    run(QStringLiteral("insert into tx values(1)"));
    db->commitTrans(errors);
    EXPECT_EQ(count(), 1);

    // Nested: an inner commit leaves the decision to the outermost level; a rollback undoes it all.
    db->beginTrans(errors);
    // Now at level 2: the commit below only brings it down to 1, and the rollback then undoes the
    // inner row as well. The count stays at 1, the row committed earlier.
    db->beginTrans(errors);
    run(QStringLiteral("insert into tx values(2)"));
    db->commitTrans(errors);
    EXPECT_EQ(db->transactionLevel(), 1);
    db->rollbackTrans(errors);
    EXPECT_EQ(count(), 1);

    // With the level back at 0 there is nothing to commit: the call must raise and leave exactly
    // one error, which is why the list is emptied first.
    errors.Clear();
    EXPECT_THROW(db->commitTrans(errors), base::VbError);
    EXPECT_EQ(errors.Count(), 1);
}

// Here the transaction is driven by SQL text instead of beginTrans() and its companions, so these
// words must pass through run() and take effect in the engine.
TEST_F(OdbcSqliteTest, TransactionStatementsSentAsTextReachTheServer) {
    run(QStringLiteral("create table tt(a int primary key)"));
    run(QStringLiteral("BEGIN TRANSACTION"));
    run(QStringLiteral("insert into tt values(1)"));
    errors.Clear();
    // SQLite undoes only the statement that broke the key, so row 1 stays pending, row 2 joins it,
    // and the rollback removes both.
    failure(QStringLiteral("insert into tt values(1)")); // a failed statement leaves the transaction open
    run(QStringLiteral("insert into tt values(2)"));
    run(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tt")).toLongLong(), 0);

    // A new transaction can start after the rollback. The count of 1 is row 3 alone, so rows 1 and
    // 2 did not come back.
    run(QStringLiteral("BEGIN TRANSACTION"));
    run(QStringLiteral("insert into tt values(3)"));
    run(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tt")).toLongLong(), 1);
}

TEST_F(OdbcSqliteTest, SchemaListsTablesViewsAndColumnsByExactName) {
    run(QStringLiteral("create table TA_USUARIOS(nombre varchar(30) not null, Administrador int)"));
    // This name differs from TA_USUARIOS only where that one has its underscore, so a LIKE-style
    // search for TA_USUARIOS would return both tables.
    run(QStringLiteral("create table TAXUSUARIOS(x int)"));
    run(QStringLiteral("create view V_USUARIOS as select nombre from TA_USUARIOS"));

    // No restrictions: everything is listed. The result is read at fixed positions 2 and 3, hence
    // the check for at least four columns.
    const ResultSet all = db->schema(adSchemaTables, {}, errors);
    ASSERT_GE(all.columns.size(), 4u);
    EXPECT_EQ(all.columns[2].name, QStringLiteral("TABLE_NAME"));
    EXPECT_EQ(all.columns[3].name, QStringLiteral("TABLE_TYPE"));
    QMap<QString, QString> types;
    // Cells lie row after row in one list, so column c of row r is at r * columns.size() + c.
    for (long r = 0; r < all.rowCount(); ++r)
        types[all.cells[r * all.columns.size() + 2].toString()] = all.cells[r * all.columns.size() + 3].toString();
    EXPECT_EQ(types.value(QStringLiteral("TA_USUARIOS")), QStringLiteral("TABLE"));
    EXPECT_EQ(types.value(QStringLiteral("V_USUARIOS")), QStringLiteral("VIEW"));

    // "_" is a wildcard to the driver, not to the program: only the named table answers.
    const ResultSet one = db->schema(adSchemaTables, {QVariant(), QVariant(), QStringLiteral("TA_USUARIOS")}, errors);
    ASSERT_EQ(one.rowCount(), 1);
    EXPECT_EQ(one.cells[2].toString(), QStringLiteral("TA_USUARIOS"));

    // A catalog name in the first position must not filter the rows away when the driver reports
    // no catalogs: both columns still answer.
    const ResultSet cols =
        db->schema(adSchemaColumns, {QStringLiteral("EMPRESA"), QVariant(), QStringLiteral("TA_USUARIOS")}, errors);
    ASSERT_EQ(cols.rowCount(), 2);
    // Looks a cell up by its column's name, so the checks below do not depend on the order of the
    // schema's columns. An unknown name fails the test and yields an invalid QVariant, and the
    // remaining checks still run.
    const auto at = [&](long row, const char* name) {
        for (size_t c = 0; c < cols.columns.size(); ++c)
            if (cols.columns[c].name == QLatin1String(name)) return cols.cells[row * cols.columns.size() + c];
        ADD_FAILURE() << "no column " << name;
        return QVariant();
    };
    EXPECT_EQ(at(0, "COLUMN_NAME").toString(), QStringLiteral("nombre"));
    EXPECT_EQ(at(0, "DATA_TYPE").toInt(), adVarChar);
    EXPECT_EQ(at(0, "CHARACTER_MAXIMUM_LENGTH").toInt(), 30);
    EXPECT_EQ(at(0, "IS_NULLABLE").toBool(), false);
    EXPECT_EQ(at(1, "COLUMN_NAME").toString(), QStringLiteral("Administrador"));
    EXPECT_EQ(at(1, "DATA_TYPE").toInt(), adInteger);
    // A column that holds no text has no character length: Null, not 0.
    EXPECT_TRUE(base::IsNull(at(1, "CHARACTER_MAXIMUM_LENGTH")));
    // Positions count from 1, so the second column is 2.
    EXPECT_EQ(at(1, "ORDINAL_POSITION").toInt(), 2);

    // An unknown table gives an empty result and not an error.
    EXPECT_EQ(db->schema(adSchemaColumns, {QVariant(), QVariant(), QStringLiteral("NO_EXISTE")}, errors).rowCount(), 0);
}

TEST_F(OdbcSqliteTest, RowKeysNameTheRowsLastIdentityAnswers) {
    // The recordset finds a row again with "key = ?" and names a row it has just inserted by
    // lastIdentity(): both must speak of the same key, whatever the table's own key is.
    run(QStringLiteral("create table natural(codigo int primary key, d varchar(10))"));
    run(QStringLiteral("create table dos(tc varchar(4), idc varchar(13), primary key(tc, idc))"));
    run(QStringLiteral("create table sin_clave(t int)"));
    run(QStringLiteral("create view v_natural as select * from natural"));
    // Three kinds of table: a key that is not the row id, a key of two texts, and no key. In
    // natural, codigo is declared int and not integer, so SQLite keeps a separate rowid: the row
    // has codigo 77 but rowid 1, and a key expression naming codigo would not match an identity of
    // 1.
    for (const char* table : {"natural", "[dbo].[dos]", "sin_clave"}) {
        const QString key = db->rowKeyExpression(QString::fromLatin1(table), errors);
        ASSERT_FALSE(key.isEmpty()) << table;
        // rowKeyExpression() must cope with the bracketed, qualified name, but the statements sent
        // to SQLite use the bare one: "[dbo].[dos]" becomes "dos".
        QString bare = QString::fromLatin1(table).remove(QStringLiteral("[dbo].")).remove('[').remove(']');
        run(QStringLiteral("insert into %1 select %2")
                .arg(bare, bare == "natural" ? "77, 'x'"
                           : bare == "dos"   ? "'OT', 'A'"
                                             : "5"));
        // Each table holds just the row inserted above, so 1 means that key and identity name that
        // row, and 0 that they speak of different keys. lastIdentity() is read before the select
        // is sent.
        EXPECT_EQ(
            scalar(QStringLiteral("select count(*) from %1 where %2 = ?").arg(bare, key), {db->lastIdentity()}).toInt(), 1)
            << table;
    }
    // A view has no row id: not updatable, and opening it is not spoilt by a key that is not there.
    EXPECT_EQ(db->rowKeyExpression(QStringLiteral("v_natural"), errors), QString());
    EXPECT_EQ(errors.Count(), 0);
}

// The ids are given out as 1 and 2, so the identity after both inserts is that of the latest.
TEST_F(OdbcSqliteTest, LastIdentityAndDefaultDatabase) {
    run(QStringLiteral("create table ident(id integer primary key autoincrement, t varchar(5))"));
    run(QStringLiteral("insert into ident(t) values('a')"));
    run(QStringLiteral("insert into ident(t) values('b')"));
    EXPECT_EQ(db->lastIdentity().toLongLong(), 2);

    // The SQLite driver has no catalogs: the name is kept, nothing fails.
    db->setDefaultDatabase(QStringLiteral("QZ_ESTADISTICAS"), errors);
    EXPECT_EQ(db->defaultDatabase(), QStringLiteral("QZ_ESTADISTICAS"));
    EXPECT_EQ(errors.Count(), 0);
}

// A plain TEST without the fixture, because here the opening itself is expected to fail; each case
// makes its own backend and its own Errors.
TEST(OdbcOpen, FailuresNeverShowThePassword) {
    if (odbctest::sqliteDriver().isEmpty()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    // The secret goes into the password field and the connection strings, and in the SQLite case
    // also into the file's path, so a message that merely quotes the path would show it too.
    const QString secret = QStringLiteral("Secreto-2024");
    const struct {
        ConnectionTarget target;
    } cases[] = {
        // A driver that is not installed.
        {[&] {
            ConnectionTarget t;
            t.kind = ConnectionTarget::Odbc;
            t.provider = QStringLiteral("SQLOLEDB");
            t.password = secret;
            t.odbcConnectionString = QStringLiteral("Driver=NoSuchDriver;Server=x;UID=sa;PWD=") + secret + ";";
            return t;
        }()},
        // A database file that cannot be created.
        {odbctest::sqliteTarget(QStringLiteral("/no/such/folder/") + secret + ".db", secret)},
        // Oracle without a configured driver.
        {[&] {
            ConnectionTarget t;
            t.kind = ConnectionTarget::Odbc;
            t.provider = QStringLiteral("OraOLEDB.Oracle.1");
            t.user = QStringLiteral("ventas");
            t.password = secret;
            t.odbcConnectionString =
                QStringLiteral("Driver={Oracle in agenda tests};DBQ=ventas;UID=ventas;PWD=") + secret + ";";
            return t;
        }()},
    };
    // Without this, a driver configured on the machine that runs the tests would change the Oracle
    // case. It has to come before the first open().
    qunsetenv("AGENDA_ODBC_DRIVER_ORACLE");
    for (const auto& c : cases) {
        // A new backend and list for each case, so that the errors checked below belong to that
        // case alone.
        auto db = makeOdbcBackend();
        Errors errors;
        try {
            db->open(c.target, 5, errors);
            // SQLite may open lazily; then the first statement must fail instead.
            db->execute(QStringLiteral("create table x(a int)"), {}, 5, errors);
            ADD_FAILURE() << "no failure for " << c.target.provider.toStdString();
        } catch (const base::VbError& e) {
            // The description and what() are both checked, since either text may end up in front
            // of the user or in a log.
            EXPECT_FALSE(e.Description().contains(secret)) << e.Description().toStdString();
            EXPECT_FALSE(QString::fromStdString(e.what()).contains(secret));
        }
        // A failure must also leave a record; with an empty list the loop below would check
        // nothing.
        ASSERT_GE(errors.Count(), 1);
        for (const Error& err : errors.all()) {
            EXPECT_FALSE(err.Description.contains(secret)) << err.Description.toStdString();
            // Keeping the password out must not be done by blanking the whole message.
            EXPECT_FALSE(err.Description.isEmpty());
        }
        // Only the Oracle target has to be closed here: a SQLite file opened lazily may still
        // count as open after its first statement failed.
        EXPECT_FALSE(db->isOpen() && c.target.provider.startsWith(QLatin1String("Ora")));
    }
    // The Oracle refusal says what to do, in Spanish.
    auto db = makeOdbcBackend();
    Errors errors;
    try {
        // cases[2] is the Oracle target. The loop has already required it to fail, so this second
        // attempt looks only at the wording and the number.
        db->open(cases[2].target, 5, errors);
    } catch (const base::VbError& e) {
        EXPECT_TRUE(e.Description().startsWith(QStringLiteral("No hay un controlador ODBC configurado para Oracle")));
        EXPECT_EQ(e.Number(), errnum::Unspecified);
    }
}
