// Statements written with literal values run as their shape with the values bound: what is taken
// out, what stays written, and that the answers are those of the text run as it is.
#include "AdoFixture.h"
#include "base/Clock.h"
#include "base/Variant.h"
#include "platform/ado/sqlite/SqliteBackend.h"
#include "platform/ado/sqlite/Translator.h"
#include <QFile>
#include <sqlite3.h>

using namespace adotest;

namespace {

// The shape with its placeholders written "?s", "?n", "?d", "?i", "?r" (a literal's class) and
// "?" (the caller's own), and the values in order.
QString shapeOf(const QString& sql, const QVariantList& params = {}) {
    // parameterize() hands back its results through shape, values and caller; only the first two
    // are shown in the answer built here.
    QString shape;
    QVariantList values;
    int caller = 0;
    // A false return means the statement is left as it is. The marker text lets the refused forms
    // sit in the same table as the others and be compared in the same way.
    if (!ado::sqlite::parameterize(sql, params, shape, values, caller)) return QStringLiteral("<as written>");
    QString readable;
    for (const QChar c : shape) {
        // A literal's placeholder is a question mark followed by one private-use character, 0xE000
        // plus the letter of its class. Taking 0xE000 away gives the letter back: 0xE073 becomes
        // 0x73, which is "s". The upper bound keeps the result within ASCII; other characters pass
        // through untouched.
        if (c.unicode() >= 0xE000 && c.unicode() < 0xE080) readable += QChar(char16_t(c.unicode() - 0xE000));
        else readable += c;
    }
    QStringList shown;
    // The values are joined by a bare comma, so blanks that belong to a literal stay visible: '
    // 12 ' shows as two spaces, 12 and one space.
    for (const QVariant& v : values) shown << (base::IsNullOrEmpty(v) ? QStringLiteral("NULL") : v.toString());
    return readable + QStringLiteral(" | ") + shown.join(u',');
}

// The rows also fix the class each literal gets: 'x' is s, 12 is i, 1.5 is r, a quoted number such
// as '  12 ' is n and a quoted date is d. A minus sign is not part of the number: -1.5 leaves
// "-?r" in the shape and 1.5 among the values.
TEST(LiteralShapes, WhatIsTakenOutAndWhatStays) {
    // The expected text is what shapeOf() returns: the readable shape, a bar between blanks, then
    // the values in the order of their placeholders.
    const struct {
        const char* sql;
        const char* shape;
    } cases[] = {
        {"SELECT * FROM T WHERE A = 'x' AND B = 12 AND C = -1.5",
         "SELECT * FROM T WHERE A = ?s AND B = ?i AND C = -?r | x,12,1.5"},
        {"UPDATE T SET A = N'D''Angelo', F = '05/03/2026' WHERE K = '  12 '",
         "UPDATE T SET A = ?s, F = ?d WHERE K = ?n | D'Angelo,05/03/2026,  12 "},
        {"INSERT INTO T (A, B) VALUES (?, 'x')", "INSERT INTO T (A, B) VALUES (?, ?s) | 7,x"},
        // result columns, ORDER BY positions, types' lengths, aliases and names stay written
        {"SELECT 'a' AS X, 1, TOP FROM T WHERE A = 2 ORDER BY 1, 'b'",
         "SELECT 'a' AS X, 1, TOP FROM T WHERE A = ?i ORDER BY 1, 'b' | 2"},
        {"SELECT TOP 5 CONVERT(VARCHAR(10), F, 103) FROM T WHERE CAST(A AS DECIMAL(18, 2)) > 3",
         "SELECT TOP 5 CONVERT(VARCHAR(10), F, 103) FROM T WHERE CAST(A AS DECIMAL(18, 2)) > ?i | 3"},
        {"SELECT X FROM (SELECT A AS 'x' FROM T2 WHERE B = 'y') Q",
         "SELECT X FROM (SELECT A AS 'x' FROM T2 WHERE B = ?s) Q | y"},
        {"SELECT MONEDA2, [COL 1], \"A'B\" FROM T WHERE ID = 0x1F AND C = 2",
         "SELECT MONEDA2, [COL 1], \"A'B\" FROM T WHERE ID = 0x1F AND C = ?i | 2"},
        {"SELECT A FROM T WHERE B = 1 -- 'comment'\r\nAND C = /* 2 */ 3",
         "SELECT A FROM T WHERE B = ?i -- 'comment'\r\nAND C = /* 2 */ ?i | 1,3"},
        {"BEGIN TRANSACTION\r\rINSERT INTO T VALUES (1)\rUPDATE T SET A = 'x'\r",
         "BEGIN TRANSACTION\r\rINSERT INTO T VALUES (?i)\rUPDATE T SET A = ?s\r | 1,x"},
        // a style of CONVERT is part of the function wherever it stands; GROUP BY keeps its literals
        // (they match the select list's) up to HAVING
        {"SELECT A FROM T WHERE CONVERT(VARCHAR(8), F, 112) = '20260305' AND CONVERT(INT, '7', 0) > 2",
         "SELECT A FROM T WHERE CONVERT(VARCHAR(8), F, 112) = ?n AND CONVERT(INT, ?n, 0) > ?i | 20260305,7,2"},
        {"SELECT A FROM T WHERE B IN (SELECT CONVERT(VARCHAR, ISNULL(F, 3), 103) FROM T2 WHERE C = 4)",
         "SELECT A FROM T WHERE B IN (SELECT CONVERT(VARCHAR, ISNULL(F, ?i), 103) FROM T2 WHERE C = ?i) | 3,4"},
        {"SELECT A FROM T WHERE TRY_CONVERT(VARCHAR(10), F, 103) = 'x' AND try_convert(INT, B, 0) > 2",
         "SELECT A FROM T WHERE TRY_CONVERT(VARCHAR(10), F, 103) = ?s AND try_convert(INT, B, 0) > ?i | x,2"},
        // words of every length up to and past eight letters, in either case, at the end of the text
        {"UPDATE Tabla_Larga SET nvarchar_x = 1, ab = 'y' WHERE CodigoLargo = 2 AND b IN (SELECT x FROM t) ORDER BY q",
         "UPDATE Tabla_Larga SET nvarchar_x = ?i, ab = ?s WHERE CodigoLargo = ?i AND b IN (SELECT x FROM t) ORDER BY q | 1,y,2"},
        {"select a from t where b = 1 order by 1", "select a from t where b = ?i order by 1 | 1"},
        {"SELECT CAST(A AS nvarchar(30)), CAST(B AS VarBinary(8)) FROM T WHERE C = 'z'",
         "SELECT CAST(A AS nvarchar(30)), CAST(B AS VarBinary(8)) FROM T WHERE C = ?s | z"},
        {"SELECT LEFT(A, 2), COUNT(*) FROM T WHERE B = 1 GROUP BY LEFT(A, 2), CASE WHEN C > 5 THEN 'x' ELSE 'y' END "
         "HAVING COUNT(*) > 3 ORDER BY 1",
         "SELECT LEFT(A, 2), COUNT(*) FROM T WHERE B = ?i GROUP BY LEFT(A, 2), CASE WHEN C > 5 THEN 'x' ELSE 'y' END "
         "HAVING COUNT(*) > ?i ORDER BY 1 | 1,3"},
        {"SELECT Q.D FROM (SELECT A AS D FROM T GROUP BY A, LEFT(B, 1)) Q WHERE Q.D = 'z'",
         "SELECT Q.D FROM (SELECT A AS D FROM T GROUP BY A, LEFT(B, 1)) Q WHERE Q.D = ?s | z"},
        // forms that stay as they are written
        {"SELECT A FROM T", "<as written>"},
        {"EXEC QZ_CREARAGENDA '05/03/2026', 30", "<as written>"},
        {"CREATE TABLE T (A VARCHAR(10) DEFAULT 'x')", "<as written>"},
        {"SELECT A FROM T WHERE F = {ts '2026-03-05 00:00:00'}", "<as written>"},
        {"SELECT A FROM T WHERE F = #05/03/2026#", "<as written>"},
        {"SELECT A FROM T WHERE B = 'unclosed", "<as written>"},
    };
    // Each statement is offered the caller's value 7, but only the row whose own text holds a "?"
    // takes it, which gives "7,x" in the order of the placeholders. In the other rows 7 must not
    // appear among the values.
    for (const auto& c : cases) EXPECT_EQ(shapeOf(QString::fromUtf8(c.sql), {7}).toStdString(), c.shape) << c.sql;
}

// A statement read against a shape already known gives what parameterize() gives it, or nothing:
// every statement of the list is read against the shape of every other, and wherever the reading
// succeeds the shape and the values (their types too) must be parameterize()'s own; wherever
// parameterize() writes the same shape, the reading must succeed.
TEST(LiteralShapes, AStatementReadAgainstAKnownShapeGetsWhatParameterizeGivesIt) {
    // This is 0xE000 plus "s", the very character that marks a text placeholder. One statement
    // below puts it after a "?" inside a quoted text, where it must be read as part of the value
    // and not as a placeholder.
    const QString pua = QString(QChar(char16_t(0xE073)));
    // The INSERT rows share this beginning, so many of them differ in their values alone and can
    // be read against each other's shape. The rest change one detail at a time: a number's form or
    // length, an unclosed quote, a missing parenthesis, a prefix before a literal.
    const QString ins = QStringLiteral("INSERT INTO T (A, B, C, D, E) VALUES (");
    const QStringList sentencias = {
        ins + "'OT', '00012X', '05/03/2026 10:15', '1120100001', 45)",
        ins + "'PR', '00013Y', '06/03/2026 11:00', '1120100002', 7)",
        ins + "N'OT', 'D''Angelo', '31/12/2026', '  12 ', 0)",
        ins + "'OT', '00012X', '31/02/2026', '1120100001', 45)",
        ins + "'OT', '00012X', 'ayer', '1120100001', 45)",
        ins + "'OT', '00012X', '05/03/2026 10:15', 'x112', 45)",
        ins + "'OT', '00012X', '05/03/2026 10:15', '1120100001', 4.5)",
        ins + "'OT', '00012X', '05/03/2026 10:15', '1120100001', 1e3)",
        ins + "'OT', '00012X', '05/03/2026 10:15', '1120100001', 0x10)",
        ins + "'OT', '00012X', '05/03/2026 10:15', '1120100001', 1234567890123456789)",
        ins + "'OT', '00012X', '05/03/2026 10:15', '1120100001', 123456789012345678)",
        ins + "'OT', '-- no', '/* tampoco', '?', 45)",
        ins + "'OT', '?" + pua + "', '', 'N''x''', 45)",
        ins + "'OT', '00012X', '05/03/2026 10:15', '1120100001', 45) -- fin",
        ins + "'OT', '00012X', '05/03/2026 10:15', '1120100001', 45",
        ins + "'OT', '00012X', '05/03/2026 10:15', '1120100001', 45a)",
        ins + "'OT', '00012X', '05/03/2026 10:15', '1120100001', .5)",
        ins + "'OT', '00012X', '05/03/2026 10:15', '1120100001', 'sin cerrar)",
        ins + "'OT', XN'00012X', '05/03/2026 10:15', '1120100001', 45)",
        ins + "'OT', X '00012X', '05/03/2026 10:15', '1120100001', 45)",
        ins + "'OT', X'00012X', '05/03/2026 10:15', '1120100001', 45)",
        ins + "'OT', X N'00012X', '05/03/2026 10:15', '1120100001', 45)",
        "UPDATE T SET A = 'x', F = '05/03/2026' WHERE K = 12 AND [a'b] = 3",
        "UPDATE T SET A = 'y', F = '06/03/2026' WHERE K = 13 AND [a'b] = 4",
        "UPDATE T SET A = 'y', F = '06/03/2026' WHERE K = 13 AND [a'c] = 4",
        "SELECT 'a' AS X, 1 FROM T WHERE A = 2 ORDER BY 1",
        "SELECT 'b' AS X, 1 FROM T WHERE A = 3 ORDER BY 1",
        "SELECT 'a' AS X, 1 FROM T WHERE A = 3 ORDER BY 1",
        "SELECT A FROM T WHERE B = 1 /* 'c' */ AND C = 'd'",
        "SELECT A FROM T WHERE B = 2 /* 'c' */ AND C = 'e'",
        "DELETE FROM T WHERE A = 'x' AND B = -1.5",
        "DELETE FROM T WHERE A = 'x' AND B = --1.5\n",
        "DELETE FROM T WHERE A = 'x' AND B = -2.5",
    };
    // Keeps the return value of parameterize() together with its out-parameters, so that a
    // statement's own reading can be held beside the one it is compared with.
    struct Leida {
        bool ok = false;
        QString shape;
        QVariantList values;
        int caller = 0;
    };
    auto lee = [](const QString& sql) {
        Leida r;
        r.ok = ado::sqlite::parameterize(sql, {}, r.shape, r.values, r.caller);
        return r;
    };
    int leidas = 0;
    for (const QString& a : sentencias) {
        const Leida base = lee(a);
        // A statement that is left as written has no shape to offer, so it cannot be the base. It
        // still takes its turn as the statement read in the inner loop, where the reading has to
        // fail.
        if (!base.ok || base.caller != 0) continue;
        // The known shape is prepared once for each base and used for the whole inner loop, so one
        // reading must leave nothing behind in it that alters the next. The inner loop also meets
        // the base itself, so each accepted base has at least one reading that must succeed.
        const ado::sqlite::KnownShape conocida(base.shape);
        for (const QString& b : sentencias) {
            SCOPED_TRACE((a + QStringLiteral("  <-  ") + b).toStdString());
            const Leida propia = lee(b);
            // A fresh list for each pair, so the values of an earlier reading cannot be taken for
            // those of this one.
            QVariantList valores;
            const bool ok = ado::sqlite::parameterizeLike(b, conocida, valores);
            // parameterize() is the reference: the reading must succeed exactly when the statement
            // has a shape of its own and that shape equals the base's. The two UPDATE texts with
            // [a'b] match although 12 and 3 become 13 and 4; the one with [a'c] does not, because
            // a name stays written in the shape.
            const bool igual = propia.ok && propia.shape == base.shape;
            EXPECT_EQ(ok, igual);
            // When either side is false there are no two lists to compare, and a disagreement has
            // already been recorded by the check above.
            if (!ok || !igual) continue;
            ++leidas;
            // The sizes must agree before the loop, which indexes both lists by the same k.
            ASSERT_EQ(valores.size(), propia.values.size());
            for (qsizetype k = 0; k < valores.size(); ++k) {
                // The types are checked apart from the values because QVariant compares numbers
                // across types: 45 held as an int equals 45 held as a long long.
                EXPECT_EQ(valores[k].typeId(), propia.values[k].typeId()) << k;
                EXPECT_EQ(valores[k], propia.values[k]) << k;
            }
        }
    }
    // Keeps the test from passing on nothing: if the shapes stopped matching one another, the loop
    // would skip its comparisons without an error.
    EXPECT_GE(leidas, 40);
}

// An expression of the select list and its twin in GROUP BY come out of the translation as one
// and the same text: the engine then computes it once per row, not once for each.
TEST(LiteralShapes, GroupByMatchesTheSelectList) {
    // The literals inside a grouped expression have to be treated alike in both places. If the 4
    // of LEFT(CUENTA, 4) were bound in one and written in the other, the two texts would differ
    // and the twin would be found once. The twin is given as translated, so 60 appears there as
    // CAST(60 AS NUMERIC).
    const struct {
        const char* sql;
        const char* twin; // as translated, found in the select list and in GROUP BY
    } cases[] = {
        {"SELECT CUENTA, CONVERT(VARCHAR(8), FECHA, 112) AS FECHA, COUNT(*) FROM T WHERE TC = 'OT' AND FECHA >= ? "
         "GROUP BY CUENTA, CONVERT(VARCHAR(8), FECHA, 112) ORDER BY CUENTA, FECHA",
         "tsql_convert('VARCHAR(8)', FECHA, 112)"},
        {"SELECT Q.D, Q.N FROM (SELECT CONVERT(VARCHAR(10), FECHA, 103) AS D, COUNT(*) AS N FROM T WHERE TC = 'OT' "
         "GROUP BY CONVERT(VARCHAR(10), FECHA, 103)) Q WHERE Q.N > 1",
         "tsql_convert('VARCHAR(10)', FECHA, 103)"},
        {"SELECT LEFT(CUENTA, 4), SUM(MINUTOS) FROM T WHERE TC = 'OT' GROUP BY LEFT(CUENTA, 4) HAVING SUM(MINUTOS) > 60",
         "tsql_left(CUENTA, 4)"},
        {"SELECT CASE WHEN MINUTOS > 60 THEN 'largo' ELSE 'corto' END, COUNT(*) FROM T WHERE TC = 'OT' "
         "GROUP BY CASE WHEN MINUTOS > 60 THEN 'largo' ELSE 'corto' END",
         "CASE WHEN MINUTOS > CAST(60 AS NUMERIC) THEN 'largo' ELSE 'corto' END"},
    };
    for (const auto& c : cases) {
        QString shape;
        QVariantList values;
        int caller = 0;
        // The date is for the "?" of the first statement; the others have none. A refused
        // statement ends the test here, since there would be no shape to translate.
        ASSERT_TRUE(ado::sqlite::parameterize(QString::fromUtf8(c.sql), {QDate(2026, 3, 5)}, shape, values, caller))
            << c.sql;
        // The shape is what gets translated, not the text of the table, so both steps are covered
        // in the order in which they work: literals taken out first, dialect translated after.
        const QString translated = ado::sqlite::describe(*ado::sqlite::translate(shape, false));
        // Exactly two: one in the select list and one in GROUP BY. A count of one means that one
        // side came out as a different text.
        EXPECT_EQ(translated.count(QString::fromUtf8(c.twin)), 2) << c.sql << "\n" << translated.toStdString();
    }
}

class LiteralStatements : public AdoFixture {
protected:
    // The connection must run on the SQLite backend: the cast's result is dereferenced at once,
    // without a check for null.
    ado::sqlite::SqliteBackend& backend(const ado::ConnectionPtr& c) {
        return *dynamic_cast<ado::sqlite::SqliteBackend*>(c->backend());
    }
};

// A builder's statements differ only in their values: one translation serves them all.
TEST_F(LiteralStatements, ShareOneTranslation) {
    // The cache is reached through free functions and not through the connection, so entries left
    // by earlier work would count in the size checked at the end.
    ado::sqlite::clearTranslationCache();
    // The day is i % 28 + 1, so it stays between 1 and 28 and is a real day of March: i = 27 gives
    // 28 and i = 28 starts again at 1.
    for (int i = 0; i < 50; ++i) {
        cn->Execute(
            QStringLiteral(
                "INSERT INTO MV_DIARIO (CUENTA, [FECHA DESDE], [IMPORTE-DEBE], DETALLE) VALUES ('C%1', '%2/03/2026', %3.5, 'd%1')")
                .arg(i)
                .arg(i % 28 + 1)
                .arg(i));
        // Each row is read back by two of its literals, the account and the date. A value bound to
        // the wrong placeholder would find no row or the wrong text: for i = 30 the query asks for
        // 'C30' and '3/03/2026' and expects d30.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT DETALLE FROM MV_DIARIO WHERE CUENTA = 'C%1' AND [FECHA DESDE] = '%2/03/2026'")
                       .arg(i)
                       .arg(i % 28 + 1))
                .toString(),
            QStringLiteral("d%1").arg(i));
    }
    // The loop runs 100 statements of two forms, 50 INSERT and 50 SELECT. Keyed by their full text
    // they would need about a hundred entries; by shape they need two, and the limit leaves a
    // little room above that.
    EXPECT_LE(ado::sqlite::translationCacheSize(), 4u);
    // The amounts are 0.5, 1.5 and so on up to 49.5: the whole parts add up to 49 * 50 / 2 = 1225
    // and the fifty halves to 25, so 1250.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM([IMPORTE-DEBE]) FROM MV_DIARIO")).toDouble(), 49 * 50 / 2 + 25.0);
}

// Each statement answers the same run as its shape with bound values as run written out: the
// same database file copied, one connection taking literals out and one not.
TEST_F(LiteralStatements, AnswerAsTheTextAsWritten) {
    // With the server's clock fixed, a value taken from the current time cannot differ between the
    // two connections.
    base::Clock::setServerNow(QDateTime(QDate(2026, 3, 10), QTime(9, 15, 30)));
    // Committed changes may still sit in the write-ahead log, which is a file of its own. The
    // checkpoint moves them into the main file and empties the log; without it the copy below,
    // which takes the main file alone, could lack them.
    sqlite3_wal_checkpoint_v2(backend(cn).handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    const QString copy = dir.filePath(QStringLiteral("copia.db"));
    ASSERT_TRUE(QFile::copy(file, copy));
    auto plain = open(copy);
    // The connection on the copy is the reference: it runs each text with its literals in place,
    // while cn is left as it was opened.
    backend(plain).setParameterizeLiterals(false);
    // The order matters, since later statements read what earlier ones wrote: the query on DETALLE
    // looks for the '10/03/26 14:30' inserted above it, the one on NUMERO = -3 for the row written
    // with -3.7, and the second IF for the account that the first one adds.
    const char* statements[] = {
        "UPDATE MA_CUENTAS SET LIMITE = 2.9, ALTA = '02/03/2026 10:00' WHERE CODIGO = 'C2'",
        "INSERT INTO MV_DIARIO (CUENTA, [FECHA DESDE], [IMPORTE-DEBE], DETALLE) VALUES ('C1', '05/03/2026', 12.5, '10/03/26 14:30')",
        "INSERT INTO AUX_TMP (USUARIO, TEXTO, NUMERO) VALUES ('a', '31/02/2026', -3.7)",
        "IF NOT EXISTS (SELECT * FROM MA_CUENTAS WHERE CODIGO = 'C9') INSERT INTO MA_CUENTAS (CODIGO, NOMBRE) VALUES ('C9', 'x')\r"
        "IF EXISTS (SELECT * FROM MA_CUENTAS WHERE CODIGO = 'C9') UPDATE MA_CUENTAS SET SALDO = 1.5 + 2 WHERE CODIGO = 'C9'",
        "SELECT CODIGO FROM MA_CUENTAS WHERE ALTA >= '01/03/2026' AND LTRIM(RTRIM(NOMBRE)) <> 'bruno' ORDER BY CODIGO",
        "SELECT 'Vence el ' + '01/03/2026', 1 + 2, 'A' + 1, NOMBRE + ' - ' + CODIGO FROM MA_CUENTAS WHERE LIMITE = '10'",
        "SELECT TOP 2 CODIGO FROM MA_CUENTAS WHERE SALDO > 5 AND NOMBRE LIKE '%a%' ORDER BY 1 DESC",
        "SELECT COUNT(*) FROM MA_CUENTAS WHERE CODIGO IN ('C1', 'C3') OR ALTA BETWEEN '1/3/26' AND '05/03/2026 08:00'",
        "SELECT CONVERT(VARCHAR, SALDO), CONVERT(VARCHAR(10), ALTA, 103), DATEADD(d, 1, '28/02/2026') FROM MA_CUENTAS WHERE CODIGO = 'C1'",
        "SELECT DETALLE, [FECHA DESDE], NUMERO, TEXTO FROM MV_DIARIO, AUX_TMP WHERE DETALLE = '10/03/26 14:30'",
        "SELECT CODIGO FROM MA_CUENTAS WHERE (SELECT TOP 1 NUMERO FROM AUX_TMP WHERE USUARIO = 'a') = -3",
        "UPDATE MA_CUENTAS SET ALTA = '31/02/2026' WHERE CODIGO = 'C1'",
        "SELECT * FROM MA_CUENTAS WHERE CODIGO = 'C1' AND LIMITE = 10 AND ACTIVA = 1 AND SALDO = 100.5",
        "SELECT CONVERT(VARCHAR(8), ALTA, 112) AS DIA, COUNT(*) AS N, SUM(SALDO) FROM MA_CUENTAS WHERE SALDO > -1 "
        "GROUP BY CONVERT(VARCHAR(8), ALTA, 112), LEFT(NOMBRE, 1) HAVING COUNT(*) > 0 ORDER BY DIA",
    };
    // Turns the outcome of a statement into one text. A statement that returns no recordset gives
    // "<no rows>", an open recordset without rows gives an empty text, and the two are told apart.
    auto answer = [](const ado::ConnectionPtr& c, const QString& sql) {
        QStringList out;
        try {
            auto rs = c->Execute(sql);
            if (rs->State() != ado::adStateOpen) return QStringLiteral("<no rows>");
            for (; !rs->Eof(); rs->MoveNext())
                for (int i = 0; i < rs->Fields().Count(); ++i) {
                    const QVariant v = rs->Fields().Item(i).Value();
                    // The type's name goes with each value, because 10 as a number and '10' as a
                    // text would otherwise print the same. It also separates a Null, shown as a
                    // plain NULL, from the text 'NULL', shown as NULL:QString.
                    out << rs->Fields().Item(i).Name() + u'=' +
                               (base::IsNull(v) ? QStringLiteral("NULL")
                                                : v.toString() + u':' + QString::fromLatin1(v.typeName()));
                }
        } catch (const base::VbError&) {
            // Errors are compared by their native number alone, so both connections must fail for
            // the same cause but need not word it alike. Rows read before the failure stay in the
            // answer.
            out << QStringLiteral("error %1").arg(c->Errors()(0).NativeError);
        }
        return out.join(u'|');
    };
    for (const char* sql : statements) {
        const QString text = QString::fromUtf8(sql);
        // Each connection works on its own file, so neither sees the other's writes. Both go
        // through the list in step, which keeps the two databases comparable from one statement to
        // the next.
        const QString expected = answer(plain, text);
        EXPECT_EQ(answer(cn, text), expected) << sql;
    }
}

} // namespace

// ------------------------------------------------------------------ batches by their statements

// A batch is translated statement by statement where its statements start on lines of their own,
// so that statements which read alike are translated once. What comes out must be what the whole
// text translated at once gives, wherever a line that starts with INSERT, UPDATE or DELETE still
// belongs to the statement before it (an IF waiting for its branch, a block, an open CASE or
// parenthesis, "ON DELETE", a trigger) or sits inside a literal or a comment.
namespace {

// The name serves only to say which text failed.
struct TextoDeLote {
    const char* nombre;
    QString sql;
};

// Balanced parentheses 200 levels deep between two plain statements: at this depth too, cutting at
// the lines must give what the whole text gives.
QString loteAnidadoDeMas() {
    return QStringLiteral("INSERT INTO T (A) VALUES (1)\rSELECT ") + QString(200, QLatin1Char('(')) + QStringLiteral("1") +
           QString(200, QLatin1Char(')')) + QStringLiteral("\rDELETE FROM T");
}

} // namespace

TEST(LotePorSentencias, CadaTextoSeTraduceComoEnteroAunqueSeCorteEnSusLineas) {
    // Lines end in a bare carriage return. No row states its translation: the test asks only that
    // both ways of translating agree.
    const TextoDeLote textos[] = {
        {"gemelas", QStringLiteral("\rINSERT INTO T (A, B) VALUES (1, 'x')\rINSERT INTO T (A, B) VALUES (2, 'y')\r"
                                   "INSERT INTO T (A, B) VALUES (1, 'x')\r")},
        {"IF sin ELSE", QStringLiteral("IF NOT EXISTS (SELECT 1 FROM T WHERE A = 1)\rINSERT INTO T (A) VALUES (1)\r"
                                       "UPDATE T SET B = 2")},
        {"IF con ELSE", QStringLiteral("IF EXISTS (SELECT 1 FROM T)\rUPDATE T SET B = 1\rELSE\rINSERT INTO T (A) VALUES (1)\r"
                                       "DELETE FROM T WHERE A = 3")},
        {"bloque", QStringLiteral("BEGIN\rINSERT INTO T (A) VALUES (1)\rUPDATE T SET B = 1\rEND\rDELETE FROM T")},
        {"transaccion", QStringLiteral("BEGIN TRANSACTION\rINSERT INTO T (A) VALUES (1)\rCOMMIT TRANSACTION\r"
                                       "DELETE FROM T\rROLLBACK\rUPDATE T SET B = 1")},
        {"parentesis abiertos", QStringLiteral("INSERT INTO T (A, B)\rSELECT A, (SELECT MAX(B) FROM U\rWHERE X IN (1,\r"
                                               "2)) FROM V\rUPDATE T SET B = 1")},
        {"CASE en lineas", QStringLiteral("UPDATE T SET B = CASE\rWHEN A = 1 THEN 2\rELSE 3\rEND\rDELETE FROM T WHERE A = 0")},
        {"CASE sin cerrar", QStringLiteral("UPDATE T SET B = CASE WHEN A = 1 THEN 2\rDELETE FROM T WHERE A = 0")},
        {"literal con lineas", QStringLiteral("INSERT INTO T (C) VALUES ('x\rINSERT INTO U VALUES (1)')\rUPDATE T SET B = 1")},
        {"literal sin cerrar", QStringLiteral("INSERT INTO T (C) VALUES ('x\rINSERT INTO U VALUES (1)\rUPDATE T SET B = 1")},
        {"nombres entre corchetes", QStringLiteral("UPDATE [T\rINSERT] SET B = 1\rDELETE FROM \"U\rDELETE\"")},
        {"comentarios", QStringLiteral("/* a\rINSERT INTO U VALUES (1) */ UPDATE T SET B = 1\r-- INSERT\rDELETE FROM T\r"
                                       "  insert into t (a) values (3) -- fin")},
        {"disparador", QStringLiteral("CREATE TRIGGER TR ON T AFTER\rINSERT AS BEGIN\rUPDATE T SET B = 1\rEND\rDELETE FROM T")},
        {"ON DELETE", QStringLiteral("CREATE TABLE H (A INT REFERENCES T (A) ON\rDELETE CASCADE)\rINSERT INTO H (A) VALUES (1)")},
        {"INSERT SELECT", QStringLiteral("INSERT INTO T (A)\rSELECT A FROM U\rINSERT INTO T (A) VALUES (2)")},
        {"WITH", QStringLiteral("WITH C AS (SELECT 1 AS A)\rINSERT INTO T (A) SELECT A FROM C\rDELETE FROM T WHERE A = 5")},
        {"GO y punto y coma", QStringLiteral("INSERT INTO T (A) VALUES (1)\rGO\rINSERT INTO T (A) VALUES (2);\r"
                                             "UPDATE T SET B = CASE WHEN A = 1 THEN 1;\rDELETE FROM T")},
        {"escape ODBC", QStringLiteral("INSERT INTO T (D) VALUES ({ts '2026-03-01 00:00:00'})\rDELETE FROM T")},
        {"parametros", QStringLiteral("INSERT INTO T (A) VALUES (?)\rUPDATE T SET B = ? WHERE A = ?\r"
                                      "IF EXISTS (SELECT 1 FROM T WHERE A = ?)\rDELETE FROM T WHERE A = ?")},
        {"fechas", QStringLiteral("INSERT INTO T (D) VALUES ('05/03/2026 10:00')\rUPDATE T SET D = '31/02/2026'\r"
                                  "DELETE FROM T WHERE D < '01/01/2026'")},
        {"procedimiento", QStringLiteral("EXEC QZ_CREARAGENDA 'X', 1\rINSERT INTO T (A) VALUES (1)\rsp_InsertaNovedad 2\r"
                                         "UPDATE T SET B = 1")},
        {"anidado de mas", loteAnidadoDeMas()},
    };
    for (const TextoDeLote& t : textos) {
        SCOPED_TRACE(t.nombre);
        // The last argument chooses the way: false reads the text whole, true cuts it into
        // statements. The cache is emptied after this reference is made, so that the first pass
        // below has to do its own work.
        const auto entero = ado::sqlite::translate(t.sql, nullptr, false);
        ado::sqlite::clearTranslationCache();
        for (int vez = 0; vez < 2; ++vez) { // translated, then found in the cache
            const auto porPartes = ado::sqlite::translate(t.sql, nullptr, true);
            EXPECT_EQ(ado::sqlite::describe(*porPartes).toStdString(), ado::sqlite::describe(*entero).toStdString());
            // The placeholders of the parts must add up to those of the whole. The text
            // "parametros" spreads five of them over an INSERT, an UPDATE and an IF with its
            // branch.
            EXPECT_EQ(porPartes->paramCount, entero->paramCount);
        }
    }
}

// A long batch of statements that differ only in their values reads one statement's worth of
// text, not the whole batch.
TEST(LotePorSentencias, LasSentenciasGemelasSeTraducenUnaVez) {
    // An entry left for this same statement would make the count of characters read below too low.
    ado::sqlite::clearTranslationCache();
    // The line is already a shape, as parameterize() writes it: each "?" is followed by its class
    // character, i for the first and third values and s for the second.
    const QString forma = QStringLiteral("INSERT INTO T (A, B, C) VALUES (?%1, ?%2, ?%1)\r")
                              .arg(QChar(char16_t(0xE000 + 'i')))
                              .arg(QChar(char16_t(0xE000 + 's')));
    // The batch opens with an empty line, which must not become a part of its own: the count below
    // is 2000 twins plus the UPDATE.
    QString lote = QStringLiteral("\r");
    for (int i = 0; i < 2000; ++i) lote += forma;
    lote += QStringLiteral("UPDATE T SET B = ?\r");
    // The counter is a running total, so the cost of this translation is the difference between
    // the readings before and after it.
    const std::uint64_t antes = ado::sqlite::charactersTokenized();
    const auto p = ado::sqlite::translate(lote, nullptr, true);
    const std::uint64_t leidos = ado::sqlite::charactersTokenized() - antes;
    ASSERT_EQ(p->parts.size(), 2001u);
    // Shared parts still count once for each place they stand in: 2000 lines of three placeholders
    // and the one of the UPDATE make 6001.
    EXPECT_EQ(p->paramCount, 2000 * 3 + 1);
    // The parts are reached through pointers, so this equality says that both places hold the very
    // same translation and not merely two that read alike.
    EXPECT_EQ(p->parts.front(), p->parts[1000]) << "twins share their translation";
    ASSERT_EQ(p->parts.back()->statements.size(), 1u);
    EXPECT_EQ(p->parts.back()->statements.front().verb.toStdString(), "UPDATE");
    // A line of the batch is 44 characters long, so the limit is 76: one INSERT and the UPDATE of
    // 19 with its line end. The whole batch has 88020.
    EXPECT_LE(leidos, std::uint64_t(forma.size() + 32)) << "the batch was read as a whole";
}
