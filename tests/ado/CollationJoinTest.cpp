// Fixed-width codes on the embedded engine: "OT" and "OT  " are one code in a join as much as in a
// comparison, with the engine's automatic indexes on, whichever side holds the padded value and
// however the text columns were declared.
#include "AdoFixture.h"
#include "base/Variant.h"
#include "platform/ado/sqlite/Extensions.h"
#include <sqlite3.h>

using namespace adotest;

namespace {

class CollationJoinTest : public AdoFixture {
protected:
    // Whether the engine plans the query with an index it builds for the statement alone.
    bool usesAutomaticIndex(const QString& sql) {
        sqlite3_stmt* st = nullptr;
        const QByteArray q = "EXPLAIN QUERY PLAN " + sql.toUtf8();
        sqlite3_prepare_v2(ado::sqlite::nativeHandle(*cn), q.constData(), -1, &st, nullptr);
        bool automatic = false;
        while (st && sqlite3_step(st) == SQLITE_ROW)
            automatic =
                automatic || QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))).contains("AUTOMATIC");
        sqlite3_finalize(st);
        return automatic;
    }
};

struct Decl {
    const char* name;
    const char* left; // L (TC, NOMBRE)
    const char* right; // R (TC, IMPORTE)
};

// Tables as the program declares them in the server's words (the translator gives their text
// columns the server's collation) and as raw engine DDL that names it.
const Decl kDecls[] = {
    {"varchar and char", "CREATE TABLE L (TC VARCHAR(4) NOT NULL, NOMBRE VARCHAR(20))",
     "CREATE TABLE R (TC CHAR(4) NULL, IMPORTE MONEY)"},
    {"key on the left", "CREATE TABLE L (TC VARCHAR(4) NOT NULL PRIMARY KEY, NOMBRE VARCHAR(20))",
     "CREATE TABLE dbo.R (TC NVARCHAR(4) NULL, IMPORTE MONEY)"},
    {"server collations named", "CREATE TABLE L (TC VARCHAR(4) COLLATE Modern_Spanish_CI_AS, NOMBRE VARCHAR(20))",
     "CREATE TABLE [R] ([TC] [char](4) COLLATE SQL_Latin1_General_CP1_CI_AS NULL, [IMPORTE] [money] NULL)"},
    {"engine DDL", "CREATE TABLE L (TC TEXT COLLATE SQLCI, NOMBRE TEXT COLLATE SQLCI)",
     "CREATE TABLE R (TC TEXT COLLATE SQLCI, IMPORTE REAL)"},
};

} // namespace

TEST_F(CollationJoinTest, PaddedCodesJoinWithAutomaticIndexesOn) {
    const char* joins[] = {
        "SELECT COUNT(*) FROM L INNER JOIN R ON L.TC = R.TC",
        "SELECT COUNT(*) FROM L INNER JOIN R ON R.TC = L.TC",
        "SELECT COUNT(*) FROM R INNER JOIN L ON L.TC = R.TC",
        "SELECT COUNT(*) FROM R INNER JOIN L ON R.TC = L.TC",
        "SELECT COUNT(*) FROM L, R WHERE L.TC = R.TC",
        "SELECT COUNT(*) FROM L LEFT JOIN R ON L.TC = R.TC WHERE R.TC IS NOT NULL",
        "SELECT COUNT(*) FROM L WHERE L.TC IN (SELECT TC FROM R)",
        "SELECT COUNT(*) FROM L WHERE EXISTS (SELECT 1 FROM R WHERE R.TC = L.TC)",
        "SELECT COUNT(*) FROM (SELECT TC FROM L) A INNER JOIN (SELECT TC FROM R) B ON A.TC = B.TC",
        "SELECT SUM(CASE WHEN L.TC = R.TC THEN 1 ELSE 0 END) FROM L, R",
    };
    for (const Decl& d : kDecls) {
        for (const bool padLeft : {false, true}) {
            SCOPED_TRACE(std::string(d.name) + (padLeft ? ", padded on L" : ", padded on R"));
            cn->Execute(QStringLiteral("DROP TABLE IF EXISTS L\rDROP TABLE IF EXISTS R"));
            cn->Execute(QString::fromLatin1(d.left));
            cn->Execute(QString::fromLatin1(d.right));
            // two codes match ("OT", "FA"), one on each side has no partner; every code of a side
            // has the same width, as a fixed-width column holds them
            auto code = [](const char* c, bool padded) {
                return padded ? QString::fromLatin1(c) + QStringLiteral("  ") : QString::fromLatin1(c);
            };
            cn->Execute(QStringLiteral("INSERT INTO L (TC, NOMBRE) VALUES (?, 'orden'), (?, 'factura'), (?, 'nota')"),
                        {code("OT", padLeft), code("FA", padLeft), code("NC", padLeft)});
            cn->Execute(QStringLiteral("INSERT INTO R (TC, IMPORTE) VALUES (?, 1), (?, 2), (?, 3), (?, 4)"),
                        {code("oT", !padLeft), code("fa", !padLeft), code("ND", !padLeft), code("OX", !padLeft)});
            for (const char* j : joins) {
                SCOPED_TRACE(j);
                EXPECT_EQ(scalar(QString::fromLatin1(j)).toLongLong(), 2);
            }
        }
    }
}

// The report layer's join of a voucher view with its work table on a three-column key, the
// padded code only in the work table: planned with an automatic index, and every line found.
TEST_F(CollationJoinTest, WorkTableJoinOnAThreeColumnKey) {
    cn->Execute(QStringLiteral(
        "CREATE TABLE V_CPTE (TC varchar(4), IDCOMPROBANTE char(13), IDCOMPLEMENTO int, NOMBRE varchar(50))\r"
        "CREATE TABLE AUX_CPTE (ID int, USUARIO varchar(100), TC varchar(4), IDCOMPROBANTE char(13), "
        "IDCOMPLEMENTO int, COLUMNA1 varchar(50))\r"
        "INSERT INTO V_CPTE VALUES ('OT', '000100000123X', 0, 'a'), ('OT', '000100000124X', 0, 'b')\r"
        "INSERT INTO AUX_CPTE VALUES (1, 'u', 'OT  ', '000100000123X', 0, 'S1'), (2, 'u', 'OT  ', '000100000123X', 0, 'S2'), "
        "(3, 'u', 'OT  ', '000100000124X', 0, 'S3'), (4, 'u', 'OT  ', '000100000125X', 0, 'S4')"));
    const QString sql = QStringLiteral(
        "SELECT t1.COLUMNA1 FROM V_CPTE t0 INNER JOIN AUX_CPTE t1 ON t0.TC = t1.TC AND "
        "t0.IDCOMPROBANTE = t1.IDCOMPROBANTE AND t0.IDCOMPLEMENTO = t1.IDCOMPLEMENTO WHERE t1.USUARIO = 'u' ORDER BY 1");
    if (!sqlite3_compileoption_used("UNTESTABLE")) // such a library runs without automatic indexes
        EXPECT_TRUE(usesAutomaticIndex(sql)) << "the case needs the engine's automatic index to show anything";
    auto rs = cn->Execute(sql);
    QStringList got;
    for (; !rs->Eof(); rs->MoveNext()) got << rs->Fields().Item(0).Value().toString();
    EXPECT_EQ(got, (QStringList{"S1", "S2", "S3"}));
}

// Dates written with and without their time part are one date in a join as well.
TEST_F(CollationJoinTest, DatesWithAndWithoutTimeJoin) {
    cn->Execute(QStringLiteral(
        "CREATE TABLE FERIADOS (FECHA DATETIME, NOMBRE VARCHAR(30))\r"
        "CREATE TABLE TAREAS (ID INT, FECHA DATETIME)\r"
        "INSERT INTO FERIADOS VALUES ('2026-03-24', 'Memoria'), ('2026-04-02', 'Malvinas'), ('2026-05-01', 'Trabajo')\r"
        "INSERT INTO TAREAS VALUES (1, '2026-03-24 00:00:00.000'), (2, '2026-04-02 00:00:00.000'), (3, '2026-04-03 00:00:00.000')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TAREAS T INNER JOIN FERIADOS F ON F.FECHA = T.FECHA")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FERIADOS F INNER JOIN TAREAS T ON T.FECHA = F.FECHA")).toInt(), 2);
}

// The text collation is a total order that agrees with its equality: equal texts sort together,
// the order is antisymmetric and transitive, so sorting, grouping, DISTINCT and indexes agree.
TEST_F(CollationJoinTest, TextCollationIsATotalOrderConsistentWithEquality) {
    cn->Execute(QStringLiteral("CREATE TABLE S (V VARCHAR(20))"));
    const QStringList samples = {"OT",     "OT  ",  "ot",    "oT ",   "OTX",   "OT\t",    "O",     "",
                                 " ",      "Ñandú", "ñandu", "Nandu", "nandú", "ÑANDÚ  ", "Óscar", "oscar",
                                 "OSCAR ", "a_b",   "A_B",   "aé",    "AÉ",    "ae",      "z",     "Z  ",
                                 "1",      "10",    "2",     "ß",     "SS",    "Ω",       "ω "};
    for (const QString& s : samples) cn->Execute(QStringLiteral("INSERT INTO S (V) VALUES (?)"), {s});
    const int n = int(samples.size());
    // cmp[i][j] as the engine compares them
    std::vector<std::vector<int>> cmp(size_t(n), std::vector<int>(size_t(n), 9));
    auto rs = cn->Execute(QStringLiteral(
        "SELECT x.rowid - 1, y.rowid - 1, CASE WHEN x.V = y.V THEN 0 WHEN x.V < y.V THEN -1 ELSE 1 END FROM S x, S y"));
    for (; !rs->Eof(); rs->MoveNext())
        cmp[size_t(rs->value(0).toInt())][size_t(rs->value(1).toInt())] = rs->value(2).toInt();
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(cmp[size_t(i)][size_t(i)], 0) << samples[i].toStdString();
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(cmp[size_t(i)][size_t(j)], -cmp[size_t(j)][size_t(i)])
                << samples[i].toStdString() << " / " << samples[j].toStdString();
            for (int k = 0; k < n; ++k) {
                const int ij = cmp[size_t(i)][size_t(j)], jk = cmp[size_t(j)][size_t(k)], ik = cmp[size_t(i)][size_t(k)];
                if (ij <= 0 && jk <= 0) {
                    EXPECT_LE(ik, 0) << samples[i].toStdString() << " / " << samples[j].toStdString() << " / "
                                     << samples[k].toStdString();
                    if (ij == 0 && jk == 0) EXPECT_EQ(ik, 0);
                    if (ij < 0 || jk < 0) EXPECT_LT(ik, 0);
                }
            }
        }
    }
    // the server's equalities
    EXPECT_EQ(cmp[0][1], 0); // trailing blanks
    EXPECT_EQ(cmp[0][2], 0); // case
    EXPECT_NE(cmp[0][5], 0); // a tab is not a blank
    EXPECT_NE(cmp[9][11], 0); // ñ is a letter of its own
    EXPECT_EQ(cmp[9][13], 0);
    // GROUP BY and DISTINCT see one code
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT V) FROM S WHERE V IN ('OT', 'ot', 'OT  ', 'oT ')")).toInt(), 1);
}
