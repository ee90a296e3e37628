// The generator's bulk writing: a reused statement stores what a one-off statement stores, value
// for value and type for type, while handing its texts to the engine without copying them; rows
// written several to a statement are the rows written one by one; dates written by hand read as
// the generic formatting writes them.
#include "tools/demodb/DemoCommon.h"
#include "tools/demodb/DemoGeneratorInternal.h"

#include "schema/SqliteUtil.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using schema::sqlite::BatchInsert;
using schema::sqlite::Statement;

// Every row as "type:value|..." in the order written.
std::vector<std::string> tableRows(sqlite3* db, const char* table) {
    std::vector<std::string> out;
    const QByteArray sql = QByteArray("SELECT typeof(A) || ':' || quote(A), typeof(B) || ':' || quote(B), "
                                      "typeof(C) || ':' || quote(C), typeof(D) || ':' || quote(D) FROM ") +
                           table + " ORDER BY rowid";
    for (const QVariantList& r : schema::sqlite::rows(db, sql)) {
        QStringList cells;
        for (const QVariant& v : r) cells << v.toString();
        out.push_back(cells.join(QLatin1Char('|')).toStdString());
    }
    return out;
}

class BulkWrite : public ::testing::Test {
protected:
    void SetUp() override {
        db = schema::sqlite::open(QStringLiteral(":memory:"), true, true);
        schema::sqlite::exec(db, "CREATE TABLE ONEOFF (A, B, C, D); CREATE TABLE REUSED (A, B, C, D)");
    }
    void TearDown() override { schema::sqlite::close(db); }
    sqlite3* db = nullptr;
};

TEST_F(BulkWrite, AReusedStatementStoresWhatAOneOffStatementStores) {
    // Rows in sequence: a long text followed by shorter ones (a buffer reused must not leak the
    // last row's tail), accented and non-Latin text, an empty text apart from Null, numbers of
    // every kind, a date, bytes, and rows that leave parameters unbound (Null, not the last row's).
    const QList<QVariantList> rows = {
        {QStringLiteral("REPARACION DE EQUIPO DE REFRIGERACION COMERCIAL"), QStringLiteral("OT"), 1, 2.5},
        {QStringLiteral("X"), QStringLiteral("Cámara frigorífica Ñandú"), QStringLiteral("€ 10 — 冷"), QString()},
        {QString(), QVariant(), QStringLiteral(""), QVariant(QMetaType(QMetaType::QString))},
        {true, qint64(1) << 40, -0.1, QDate(2026, 3, 5)},
        {QByteArray("\x00\x01z", 3), QStringLiteral("   1"), QStringLiteral("0001000000001X"), 7},
        {QStringLiteral("solo el primero")},
        {},
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
    };
    Statement reused(db, "INSERT INTO REUSED (A, B, C, D) VALUES (?,?,?,?)");
    for (const QVariantList& r : rows) {
        schema::sqlite::exec(db, "INSERT INTO ONEOFF (A, B, C, D) VALUES (?,?,?,?)", r);
        reused.run(r);
    }
    const std::vector<std::string> expected = tableRows(db, "ONEOFF");
    EXPECT_EQ(tableRows(db, "REUSED"), expected);
    // Spot checks that the reference itself keeps the distinctions the comparison relies on.
    EXPECT_EQ(expected.at(2), "text:''|null:NULL|text:''|null:NULL");
    EXPECT_EQ(expected.at(5), "text:'solo el primero'|null:NULL|null:NULL|null:NULL");
}

TEST_F(BulkWrite, TextsAreHandedToTheEngineWithoutACopyOfTheirOwn) {
    Statement st(db, "INSERT INTO REUSED (A, B, C, D) VALUES (?,?,?,?)");
    st.run({QStringLiteral("ASCII"), QStringLiteral("año"), 3, QVariant()});
    EXPECT_EQ(st.textsBoundInPlace(), 2);
    st.run({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    EXPECT_EQ(st.textsBoundInPlace(), 4);
}

// Two databases written in the same sequence, one statement per row and in batches: every table,
// with its row numbers and the AUTOINCREMENT counters in the order they were created, the same.
class Batches : public ::testing::Test {
protected:
    void SetUp() override {
        for (sqlite3** db : {&single, &batched}) {
            *db = schema::sqlite::open(QStringLiteral(":memory:"), true, true);
            schema::sqlite::exec(*db, "CREATE TABLE A (ID INTEGER PRIMARY KEY AUTOINCREMENT, X, Y, Z); "
                                      "CREATE TABLE B (ID INTEGER PRIMARY KEY AUTOINCREMENT, X); CREATE TABLE C (X, Y)");
        }
    }
    void TearDown() override {
        schema::sqlite::close(single);
        schema::sqlite::close(batched);
    }
    static std::vector<std::string> contents(sqlite3* db) {
        std::vector<std::string> out;
        for (const char* sql : {"SELECT rowid, * FROM A ORDER BY rowid", "SELECT rowid, * FROM B ORDER BY rowid",
                                "SELECT rowid, * FROM C ORDER BY rowid", "SELECT rowid, * FROM sqlite_sequence ORDER BY rowid"})
            for (const QVariantList& r : schema::sqlite::rows(db, sql)) {
                QStringList cells;
                for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
                out.push_back(cells.join(QLatin1Char('|')).toStdString());
            }
        return out;
    }
    sqlite3* single = nullptr;
    sqlite3* batched = nullptr;
};

TEST_F(Batches, RowsWrittenInBatchesAreTheRowsWrittenOneByOne) {
    const char* insertA = "INSERT INTO A (X, Y, Z) VALUES (?, 'fijo', ?)";
    const QList<QVariantList> rows = {
        {QStringLiteral("uno"), 1},   {QStringLiteral("dos con ñ"), 2.5}, {QStringLiteral("tres")},
        {QVariant(), QString()},      {7, QStringLiteral("siete")},       {QStringLiteral("seis"), 6, 99},
        {QStringLiteral("ocho"), 8},  {QStringLiteral("nueve"), QByteArray("\x01", 1)},
    };
    // B's first row comes after A's first and before A's first batch is full.
    Statement oneA(single, insertA), oneB(single, "INSERT INTO B (X) VALUES (?)");
    for (int i = 0; i < rows.size(); ++i) {
        oneA.run(rows.at(i));
        if (i == 1) oneB.run({QStringLiteral("b")});
    }
    {
        BatchInsert manyA(batched, insertA, 3);
        Statement oneB2(batched, "INSERT INTO B (X) VALUES (?)");
        for (int i = 0; i < rows.size(); ++i) {
            manyA.add(rows.at(i));
            if (i == 1) oneB2.run({QStringLiteral("b")});
        }
        // the first row at once, then two statements of three, then the last row by itself
        EXPECT_EQ(schema::sqlite::scalar(batched, "SELECT COUNT(*) FROM A").toInt(), 7);
        manyA.flush();
        EXPECT_EQ(manyA.statementsRun(), 4);
    }
    EXPECT_EQ(contents(batched), contents(single));
}

TEST_F(Batches, ScopeLeftNormallyWritesTheRestAndByAnErrorWritesNothingMore) {
    {
        BatchInsert c(batched, "INSERT INTO C (X, Y) VALUES (?, ?)", 4);
        for (int i = 0; i < 6; ++i) c.add({i, QStringLiteral("fila")});
    }
    EXPECT_EQ(schema::sqlite::scalar(batched, "SELECT COUNT(*) FROM C").toInt(), 6);
    try {
        BatchInsert c(batched, "INSERT INTO C (X, Y) VALUES (?, ?)", 4);
        for (int i = 0; i < 3; ++i) c.add({i, QStringLiteral("a medias")});
        throw std::runtime_error("falla");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(schema::sqlite::scalar(batched, "SELECT COUNT(*) FROM C WHERE Y = 'a medias'").toInt(), 1);
    // Numbered parameters cannot be repeated row after row: one statement per row.
    BatchInsert numbered(batched, "INSERT INTO C (X, Y) VALUES (?2, ?1)", 4);
    for (int i = 0; i < 5; ++i) numbered.add({QStringLiteral("y"), i});
    EXPECT_EQ(numbered.statementsRun(), 5);
    EXPECT_EQ(schema::sqlite::scalar(batched, "SELECT COUNT(*) FROM C WHERE Y = 'y'").toInt(), 5);
}

// The file being built is read back through a memory map, with no journal and no engine lock
// taken around each call.
TEST(BuildConnection, ReadsThroughAMapWithoutJournalNorLocks) {
    QTemporaryDir dir;
    sqlite3* db = demodb::detail::OpenForBuild(dir.filePath(QStringLiteral("DEMO.db.tmp")));
    EXPECT_GE(schema::sqlite::scalar(db, "PRAGMA mmap_size").toLongLong(), 1LL << 30);
    EXPECT_EQ(schema::sqlite::scalar(db, "PRAGMA journal_mode").toString(), QStringLiteral("off"));
    EXPECT_EQ(sqlite3_db_mutex(db), nullptr);
    schema::sqlite::close(db);
}

TEST(BulkDates, HandWrittenDatesReadAsTheGenericFormatting) {
    const QList<std::pair<QDate, QTime>> cases = {
        {QDate(2026, 12, 15), QTime(0, 0)},   {QDate(2026, 1, 1), QTime(23, 59, 59)}, {QDate(1949, 1, 2), QTime(8, 30)},
        {QDate(2000, 2, 29), QTime(12, 5, 9)}, {QDate(1, 1, 1), QTime(9, 0)},         {QDate(999, 10, 31), QTime(18, 0)},
        {QDate(9999, 12, 31), QTime(10, 10)},
    };
    for (const auto& [d, t] : cases) {
        const QString expected = QDateTime(d, t, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_EQ(demodb::isoText(d, t), expected) << expected.toStdString();
        EXPECT_EQ(demodb::iso(demodb::dt(d, t)), expected);
    }
    EXPECT_EQ(demodb::isoDay(QDate(2026, 3, 5)), QStringLiteral("2026-03-05 00:00:00"));
}

} // namespace
