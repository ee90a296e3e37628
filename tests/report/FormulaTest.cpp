// The formula language: selection formulas compiled to bound SQL, refusals, and the value rules
// (texts compared as the database compares them, three-valued conditions, number texts).
#include "platform/inhouse/report/Expression.h"
#include "platform/inhouse/report/Format.h"
#include "platform/inhouse/report/ReportEngine.h"
#include <QDateTime>
#include <gtest/gtest.h>

using namespace inhouse::report;

namespace {

// In-memory evaluation context for the tests. The keys of fields must be stored as TABLE.FIELD in
// upper case: field() upper-cases the name it is asked for but not the stored keys, so {t.tc}
// finds an entry stored as T.TC and would miss one stored as t.tc.
class Values : public EvalContext {
public:
    QHash<QString, QVariant> fields;
    QVariant field(const QString& t, const QString& f) const override {
        // A field nobody filled in reads as nullValue(), not as an invalid QVariant, so a formula
        // sees it as a database null.
        return fields.value((t + QLatin1Char('.') + f).toUpper(), nullValue());
    }
    QVariant parameter(const QString& name) const override {
        // CUENTA is the one parameter with a value, in any letter case. It is what {?Cuenta}
        // becomes in the compile test: C0042 bound as a value, not written into the SQL.
        return name.toUpper() == QLatin1String("CUENTA") ? QVariant(QStringLiteral("C0042")) : nullValue();
    }
};

// Column map handed to the SQL compiler. The alias number is the table's position in the list, so
// V_MV_CPTE gives t0 and AUX_MAYORES gives t3; reordering the list breaks the expected SQL below.
// The table matches in any letter case, while the field keeps its spelling and inner blanks, as in
// t2.[NUMERO ASIENTO].
QString column(const QString& table, const QString& field) {
    static const QStringList tables = {QStringLiteral("V_MV_CPTE"), QStringLiteral("AUX_MV_CPTE"),
                                       QStringLiteral("MV_ASIENTOS"), QStringLiteral("AUX_MAYORES")};
    const int i = static_cast<int>(tables.indexOf(table.toUpper()));
    // indexOf gives -1 for a table not in the list. The error carries kDataError rather than
    // kFormulaError, which is why the TA_USUARIOS check further down stands outside the loop that
    // demands kFormulaError.
    if (i < 0) throw base::VbError(kDataError, QStringLiteral("tabla ajena"));
    return QStringLiteral("t%1.[%2]").arg(i).arg(field);
}

// A compiled selection: params holds one value for each question mark in sql, in the order they
// appear from left to right.
struct Compiled {
    QString sql;
    QVariantList params;
};

// Parses and compiles in one step. The context is empty because fields are turned into columns
// through column() and not read; only its parameter() supplies a value. The bound values come back
// through the last argument, and errors from either step pass through to the caller.
Compiled compile(const QString& formula) {
    Values v;
    Compiled c;
    c.sql = compileSelectionSql(parseSelection(formula), column, v, c.params);
    return c;
}

} // namespace

// The SQL is compared letter by letter, so the parentheses are part of what is fixed here. Every
// comparison and every AND or OR gets its own pair, and chains group from the left: a AND b AND c
// comes out as ((a AND b) AND c).
TEST(SelectionFormula, CompilesTheShapesCallersWriteToBoundSql) {
    struct Case {
        const char* formula;
        const char* sql;
        QVariantList params;
    };
    // Literals are bound as written, so 'OT  ' keeps its trailing blanks, while the doubled quote
    // in 'B''2' becomes B'2. Dates are day first: #01/03/2021# is 1 March. A range with "to"
    // becomes BETWEEN, which includes both ends, and DateTime over constants is worked out
    // beforehand and bound, while ABS over a field stays in the SQL. An empty list becomes (1=0),
    // which matches no row, because IN () is not valid SQL.
    const std::vector<Case> cases = {
        {" {V_MV_CPTE.TC} = 'OT  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000123X' AND {V_MV_CPTE.IDCOMPLEMENTO} = 0 "
         "AND {Aux_MV_CPte.USUARIO} = 'PC|marta'",
         "((((t0.[TC] = ?) AND (t0.[IDCOMPROBANTE] = ?)) AND (t0.[IDCOMPLEMENTO] = ?)) AND (t1.[USUARIO] = ?))",
         {QStringLiteral("OT  "), QStringLiteral("000100000123X"), 0.0, QStringLiteral("PC|marta")}},
        {"{AUX_MAYORES.UNEGOCIO}='   1' AND {AUX_MAYORES.CUENTA} = 'C0042' AND (ABS({Aux_Mayores.SALDO}) > 0) ",
         "(((t3.[UNEGOCIO] = ?) AND (t3.[CUENTA] = ?)) AND (ABS(t3.[SALDO]) > ?))",
         {QStringLiteral("   1"), QStringLiteral("C0042"), 0.0}},
        {"{MV_ASIENTOS.PERIODO} = '2025' AND {MV_ASIENTOS.MES_OPERATIVO} = 3 AND {MV_ASIENTOS.NUMERO ASIENTO} = 17",
         "(((t2.[PERIODO] = ?) AND (t2.[MES_OPERATIVO] = ?)) AND (t2.[NUMERO ASIENTO] = ?))",
         {QStringLiteral("2025"), 3.0, 17.0}},
        {"{AUX_MV_CPTE.IDARTICULO} in ['A1', 'B''2'] or not ({AUX_MV_CPTE.TIPO} <> 'IN')",
         "((t1.[IDARTICULO] IN (?,?)) OR (NOT (t1.[TIPO] <> ?)))",
         {QStringLiteral("A1"), QStringLiteral("B'2"), QStringLiteral("IN")}},
        {"{V_MV_CPTE.FECHA} in #01/03/2021# to DateTime(2021, 3, 31, 23, 59, 59) and {V_MV_CPTE.CUENTA} = {?Cuenta}",
         "((t0.[FECHA] BETWEEN ? AND ?) AND (t0.[CUENTA] = ?))",
         {QDateTime(QDate(2021, 3, 1), QTime(0, 0)), QDateTime(QDate(2021, 3, 31), QTime(23, 59, 59)),
          QStringLiteral("C0042")}},
        {"{AUX_MV_CPTE.IDARTICULO} in []", "(1=0)", {}},
        {"({Aux_Mayores.SALDO_PARCIAL} ) <> 0", "(t3.[SALDO_PARCIAL] <> ?)", {0.0}},
    };
    for (const Case& c : cases) {
        const Compiled got = compile(QString::fromUtf8(c.formula));
        EXPECT_EQ(got.sql.toStdString(), std::string(c.sql)) << c.formula;
        EXPECT_EQ(got.params, c.params) << c.formula;
    }
}

// The refused texts cover a second statement, a comment, leftovers after a complete condition, an
// apostrophe not doubled, a bracket inside a field name that would end the quoted column early, an
// unclosed text, a bare field that is no condition, and a date that does not exist. All must fail
// with kFormulaError and a non-empty description.
TEST(SelectionFormula, RefusesAnythingOutsideTheGrammarWithAMessage) {
    const std::vector<const char*> refused = {
        "{V_MV_CPTE.TC} = 'OT'; DROP TABLE AUX_MV_CPTE",
        "{V_MV_CPTE.TC} = 'OT' -- comentario",
        "{V_MV_CPTE.TC} = 'x' OR 1=1 UNION SELECT * FROM TA_USUARIOS",
        "{V_MV_CPTE.TC} = 'D'Angelo'",
        "{V_MV_CPTE.TC] = 'OT'} = 1",
        "{V_MV_CPTE.TC]; DELETE FROM X; --} = 1",
        "{V_MV_CPTE.TC} = 'OT' and Sum({V_MV_CPTE.IMPORTE}) > 0",
        "if {V_MV_CPTE.TC} = 'OT' then true else false",
        "{V_MV_CPTE.TC}",
        "{V_MV_CPTE.TC} = 'abierto",
        "{V_MV_CPTE.IMPORTE} > 1e3",
        "{V_MV_CPTE.TC} & 'x' = 'OTx'",
        "UPPER({V_MV_CPTE.TC}) = 'OT'",
        "{V_MV_CPTE.FECHA} = #31/02/2025#",
    };
    for (const char* f : refused) {
        // Parsing and compiling share the try block, so a formula may be refused by either step.
        // An exception of another type is not caught here and fails the test.
        try {
            Values v;
            QVariantList params;
            compileSelectionSql(parseSelection(QString::fromUtf8(f)), column, v, params);
            // Reached only when nothing was thrown. ADD_FAILURE does not stop the loop, so one run
            // lists every formula wrongly accepted.
            ADD_FAILURE() << "accepted: " << f;
        } catch (const base::VbError& e) {
            EXPECT_EQ(e.Number(), kFormulaError) << f;
            EXPECT_FALSE(e.Description().isEmpty()) << f;
        }
    }
    // A table the report does not read is refused by the column map, never passed on.
    EXPECT_THROW(compile(QStringLiteral("{TA_USUARIOS.NOMBRE} = 'x'")), base::VbError);
    // Blank means every row.
    EXPECT_EQ(parseSelection(QStringLiteral("   ")), nullptr);
}

// Evaluates formulas in memory and expects the results the database would give. The three fields
// stand for a padded code, a number kept as text with a decimal comma, and a null. An unknown
// operand decides nothing by itself: unknown or true is true, unknown and false is false, and not
// unknown stays unknown.
TEST(FormulaValues, ComparesAsTheCompanyDatabaseDoes) {
    Values v;
    v.fields.insert(QStringLiteral("T.TC"), QStringLiteral("OT  "));
    v.fields.insert(QStringLiteral("T.N"), QStringLiteral("12,50"));
    v.fields.insert(QStringLiteral("T.NUL"), nullValue());
    struct Case {
        const char* formula;
        QVariant expected;
    };
    // Mid counts from 1: eight characters from the fifth of 000100000123X are 00000123. Round(2.5)
    // is 2 and Round(3.5) is 4, hence 6. The double nearest 1.015 lies slightly below it, so
    // rounding the binary value would give 1,01; rounding the written digits sees an exact half
    // and goes to the even cent, 1,02. In the same way 2.675 gives 2,68, while 0.125 stays at 0,12
    // and 1234.565 at 1.234,56.
    const std::vector<Case> cases = {
        {"{T.TC} = 'ot'", true}, // case and trailing blanks ignored
        {"{T.TC} = ' OT'", false}, // leading blanks count
        {"{T.N} = 12.5", true}, // a number text against a number
        {"{T.NUL} = 'x'", nullValue()}, // unknown
        {"not ({T.NUL} = 'x')", nullValue()},
        {"{T.NUL} = 'x' or {T.TC} = 'OT'", true},
        {"{T.NUL} = 'x' and {T.TC} = 'XX'", false},
        {"{T.TC} in ['FC', 'ot']", true},
        {"ToNumber('1.234,56') = 1234.56", true},
        {"ToNumber('1234.56') = 1234.56", true},
        {"Money(1234567.891)", QStringLiteral("1.234.567,89")},
        {"Money(-0.004)", QStringLiteral("0,00")},
        {"ToText(#05/03/2025#, 'date')", QStringLiteral("05/03/2025")},
        {"ToText(0.5, '#,##0.00')", QStringLiteral("0,50")},
        {"ToText(7, '00000000')", QStringLiteral("00000007")},
        {"Mid('000100000123X', 5, 8)", QStringLiteral("00000123")},
        {"IIf(IsBlank('  '), 'vacío', 'lleno')", QStringLiteral("vacío")},
        {"10 / 0", nullValue()}, // prints blank, never stops the report
        {"Round(2.5) + Round(3.5)", 6.0}, // halves to the even neighbour
        // Halves of the decimal digits written, not of the binary value: the same cent as on screen.
        {"Money(1.015)", QStringLiteral("1,02")},
        {"Money(2.675)", QStringLiteral("2,68")},
        {"Money(0.125)", QStringLiteral("0,12")},
        {"Round(1.015, 2) = 1.02", true},
        {"ToText(1234.565, '#,##0.00')", QStringLiteral("1.234,56")},
    };
    for (const Case& c : cases) {
        const QVariant got = evaluate(parseFormula(QString::fromUtf8(c.formula)), v);
        // Nulls are checked with isNullValue instead of equality, so an expected unknown is not
        // satisfied by false or by an empty text.
        if (isNullValue(c.expected)) EXPECT_TRUE(isNullValue(got)) << c.formula;
        else EXPECT_EQ(got, c.expected) << c.formula << " gave " << valueText(got).toStdString();
    }
}

// A \' escape takes exactly two hex digits: \'f3n is ó followed by n, and in \'edas the a must
// stay a letter although it is also a hex digit. The font names in the table must not reach the
// text, \par becomes a line break, and the missing last brace must not lose the ending.
TEST(FormulaValues, RichTextPrintsAsPlainText) {
    // Accented letters as hex escapes, a font switch, and no closing brace (as the print data writes it).
    EXPECT_EQ(plainText(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f3 Tahoma;}}\\f3 Revisi\\'f3n del motor\\par "
                                       "Cambio de buj\\'edas")),
              QStringLiteral("Revisión del motor\nCambio de bujías"));
    // Braces alone do not make a text rich: without the \rtf opening it comes back unchanged,
    // braces included.
    EXPECT_EQ(plainText(QStringLiteral("texto común {con llaves}")), QStringLiteral("texto común {con llaves}"));
}

// Names are stored in upper case and may contain a blank. Only the outer quotes are removed: the
// apostrophe inside D'Angelo and the blank before Cuenta stay, while blanks outside the quotes go.
// An unquoted 0 is stored as the text 0.
TEST(FormulaAssignments, ReadTheValueTheCallerMeant) {
    RunOptions opt;
    opt.addFormulaAssignment(QStringLiteral("NombreEmpresa = 'D'Angelo Hnos.'")); // apostrophe not doubled by the caller
    opt.addFormulaAssignment(QStringLiteral("Parametros = ' Cuenta: C0042' "));
    opt.addFormulaAssignment(QStringLiteral("Condicion IVA= 'IVA:Monotributo'"));
    opt.addFormulaAssignment(QStringLiteral("Corte = 0"));
    // A blank assignment is skipped and reported with false, whereas a text without an equals sign
    // is an error.
    EXPECT_FALSE(opt.addFormulaAssignment(QStringLiteral("  ")));
    EXPECT_THROW(opt.addFormulaAssignment(QStringLiteral("sin igual")), base::VbError);
    EXPECT_EQ(opt.formulas.value(QStringLiteral("NOMBREEMPRESA")), QStringLiteral("D'Angelo Hnos."));
    EXPECT_EQ(opt.formulas.value(QStringLiteral("PARAMETROS")), QStringLiteral(" Cuenta: C0042"));
    EXPECT_EQ(opt.formulas.value(QStringLiteral("CONDICION IVA")), QStringLiteral("IVA:Monotributo"));
    EXPECT_EQ(opt.formulas.value(QStringLiteral("CORTE")), QStringLiteral("0"));
    // The name loses its leading @ and the value is the part between the two semicolons.
    opt.addParameterAssignment(QStringLiteral("@CUENTAD;C0042;TRUE"));
    EXPECT_EQ(opt.parameters.value(QStringLiteral("CUENTAD")), QVariant(QStringLiteral("C0042")));
}

// Values at the edges of the number range and formulas nested without end are formula errors (or
// a sensible value), never a trap, a stack overflow or an exhausted memory.
TEST(FormulaValues, ExtremeNumbersAndNestingAreFormulaErrorsNotCrashes) {
    // Written out in digits because exponent notation is not part of the grammar, as the refusal
    // of 1e3 above shows. It fits a double but is far beyond any 64-bit integer, so a conversion
    // without a range check would be undefined.
    const QString grande = QStringLiteral("10000000000000000000000000000000000000000"); // 1e40
    struct Caso {
        QString formula;
        QVariant valor; // invalid: a formula error is expected
    };
    // Builds a text result. d("") is a valid QVariant holding an empty text, which is a different
    // expectation from {}, an invalid one that asks for a formula error.
    auto d = [](const char* t) { return QVariant(QString::fromUtf8(t)); };
    // The lowest 64-bit integer mod -1 overflows in C++ integer arithmetic, yet must give 0 here.
    // The remainder takes the sign of the left side, so -7 mod 3 is -1. Huge counts and positions
    // in text functions are brought into range, but in dates and mod they are errors. The nested
    // Replace calls multiply the length at each level, and the result must be refused before it
    // fills memory. A depth of 50 parentheses and a chain of 150 additions must keep working, so
    // any limit on nesting has to stay above them.
    const std::vector<Caso> casos = {
        {QStringLiteral("-9223372036854775808 mod -1"), 0.0},
        {QStringLiteral("7 mod -1"), 0.0},
        {QStringLiteral("-7 mod 3"), -1.0},
        {grande + QStringLiteral(" mod 7"), {}},
        {QStringLiteral("7 mod ") + grande, {}},
        {QStringLiteral("Left('abc', %1)").arg(grande), d("abc")},
        {QStringLiteral("Right('abc', -%1)").arg(grande), d("")},
        {QStringLiteral("Mid('abcdef', %1, 2)").arg(grande), d("")},
        {QStringLiteral("Mid('abcdef', 2, %1)").arg(grande), d("bcdef")},
        {QStringLiteral("Mid('abcdef', -%1, 2)").arg(grande), d("ab")},
        {QStringLiteral("Left('abc', ToNumber('nan'))"), d("")},
        {QStringLiteral("Date(%1, 1, 1)").arg(grande), {}},
        {QStringLiteral("Date(2024, %1, 1)").arg(grande), {}},
        {QStringLiteral("DateTime(2024, 1, 1, %1, 0, 0)").arg(grande), {}},
        {QStringLiteral("DateTime(ToNumber('nan'), 1, 1)"), {}},
        {QStringLiteral("Date(2024, 1, 1) + %1").arg(grande), {}},
        {QStringLiteral("Date(2024, 1, 1) - %1").arg(grande), {}},
        {QStringLiteral("Date(2024, 1, 1) + 7000000"), {}},
        {QStringLiteral("Date(2024, 1, 1) + ToNumber('inf')"), {}},
        {QStringLiteral("Round(2.5, %1)").arg(grande), 2.5},
        {QStringLiteral("Round(2.5, -%1)").arg(grande), 2.0},
        {QStringLiteral("Money(1234.5, %1)").arg(grande), d("1.234,500000000000000")},
        {QStringLiteral("Replace('abab', '', 'x')"), d("abab")},
        {QStringLiteral("Replace(Replace(Replace(Replace(Replace('aaaaaaaaaa', 'a', 'aaaaaaaaaaaaaaaaaaaa'), 'a', "
                        "'aaaaaaaaaaaaaaaaaaaa'), 'a', 'aaaaaaaaaaaaaaaaaaaa'), 'a', 'aaaaaaaaaaaaaaaaaaaa'), 'a', "
                        "'aaaaaaaaaaaaaaaaaaaa')"),
         {}},
        {QString(10000, QLatin1Char('(')) + QStringLiteral("1") + QString(10000, QLatin1Char(')')), {}},
        {QStringLiteral("not ").repeated(100000) + QStringLiteral("true"), {}},
        {QStringLiteral("- ").repeated(100000) + QStringLiteral("1"), {}},
        {QStringLiteral("1") + QStringLiteral(" + 1").repeated(100000), {}},
        {QStringLiteral("if true then ").repeated(10000) + QStringLiteral("1"), {}},
        {QStringLiteral("1 in [") + QStringLiteral("(").repeated(5000) + QStringLiteral("1") +
             QStringLiteral(")").repeated(5000) + QStringLiteral("]"),
         {}},
        // Moderate nesting still works.
        {QString(50, QLatin1Char('(')) + QStringLiteral("1") + QString(50, QLatin1Char(')')), 1.0},
        {QStringLiteral("1") + QStringLiteral(" + 1").repeated(150), 151.0},
    };
    Values v;
    for (const Caso& c : casos) {
        // Shortens the label, since some of these formulas run to hundreds of thousands of
        // characters.
        const std::string f = c.formula.left(80).toStdString();
        // An expected value makes any formula error a failure; an invalid one makes any result a
        // failure. The second branch accepts the error from parsing or from evaluation, since deep
        // nesting may be refused before anything is computed.
        if (c.valor.isValid()) {
            try {
                const QVariant r = evaluate(parseFormula(c.formula), v);
                EXPECT_EQ(r, c.valor) << f << " -> " << r.toString().toStdString();
            } catch (const base::VbError& e) {
                ADD_FAILURE() << f << ": " << e.Description().toStdString();
            }
        } else {
            try {
                evaluate(parseFormula(c.formula), v);
                ADD_FAILURE() << f << " did not fail";
            } catch (const base::VbError& e) {
                EXPECT_EQ(e.Number(), kFormulaError) << f;
                EXPECT_FALSE(e.Description().isEmpty());
            }
        }
    }
}
