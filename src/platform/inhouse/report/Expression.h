#pragma once
// The formula language of the report layer.
//
// One tokenizer and parser serve two uses:
//  - layout formulas (what a report definition shows and computes): fields "{TABLE.FIELD}", named
//    formulas "{@Name}", parameters "{?Name}", texts '..' or "..", numbers, dates #dd/mm/yyyy#,
//    operators (+ - * / & mod = <> < > <= >= and or not in [..] in a to b), "if c then a else b",
//    and a fixed set of functions (Trim, Left, ToNumber, Money, Sum, ...);
//  - record selection formulas (what a caller hands over to pick rows). These are read in the
//    strict selection mode: comparisons, and/or/not, in [..], in a to b, + - * /, texts, numbers,
//    dates, parameters and a few harmless functions (Abs, Trim, UpperCase, LowerCase, Date,
//    DateTime). Anything else is refused with a Spanish message. A selection never becomes SQL
//    text: it is compiled to a condition whose every value is a bound "?" parameter and whose
//    every column comes from the report's own list of tables.
//
// Errors are base::VbError with number kFormulaError and a Spanish description.
#include "base/VbError.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace inhouse::report {

constexpr long kFormulaError = 30501; // a formula outside the grammar
constexpr long kReportNotFound = 30502; // a report definition that is missing or unreadable
constexpr long kDataError = 30503; // the rows could not be read
constexpr long kOutputError = 30504; // the output (file, printer) could not be written

struct Node;
using NodePtr = std::shared_ptr<const Node>;

struct Node {
    enum Kind { Literal, Field, Formula, Param, Special, Unary, Binary, In, Range, Call, If };
    Kind kind = Literal;
    QVariant value; // Literal: the value (QString, double, QDateTime, bool)
    QString table; // Field: table name as written
    QString name; // Field: field name; Formula/Param/Special/Call: the name; Unary/Binary: the operator
    std::vector<NodePtr> kids;
    bool isList = false; // In: kids[1..] are the list items
    int depth = 1; // levels of the tree below and including this node
};

enum class Mode { Layout, Selection };

// Parses a formula. Throws VbError(kFormulaError) with a Spanish message naming the problem.
NodePtr parseFormula(const QString& text, Mode mode = Mode::Layout);

// A selection formula: empty (or blank) text gives nullptr (every row). The top of a selection
// must be a condition.
NodePtr parseSelection(const QString& text);

// Visits every field reference ("TABLE.FIELD", upper case) of a tree.
void collectFields(const NodePtr& node, QStringList& out);
// Visits every formula reference of a tree (names as written).
void collectFormulas(const NodePtr& node, QStringList& out);

// Joins two conditions with "and" (either may be null).
NodePtr andNodes(const NodePtr& a, const NodePtr& b);

// ---- evaluation -----------------------------------------------------------------------------

// What an evaluation can read. Fields, formulas and parameters are looked up by name (case-
// insensitive); aggregate functions (Sum, Count, Maximum, Minimum, RunningSum) evaluate their
// argument over rows the context chooses.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual QVariant field(const QString& table, const QString& field) const = 0;
    virtual QVariant formula(const QString& name) const { return QString(); }
    virtual QVariant parameter(const QString& name) const { return QVariant::fromValue(nullptr); }
    virtual QVariant special(const QString& name) const { return QVariant::fromValue(nullptr); }
    // fn is "SUM", "COUNT", "MAXIMUM", "MINIMUM", "RUNNINGSUM"; arg may be null for Count().
    virtual QVariant aggregate(const QString& fn, const NodePtr& arg) const { return QVariant::fromValue(nullptr); }
};

QVariant evaluate(const NodePtr& node, const EvalContext& ctx);
// A condition's truth: Null (unknown) counts as false.
bool isTrue(const QVariant& v);

// ---- SQL ------------------------------------------------------------------------------------

// Compiles a selection tree to a SQL Server dialect condition. columnSql maps (table, field) to the
// column expression (it throws when the table is not one of the report's); parameters of the
// formula ("{?X}") and passed formula values ("{@X}") come from ctx. Every value becomes a "?"
// appended to params.
QString compileSelectionSql(const NodePtr& node,
                            const std::function<QString(const QString& table, const QString& field)>& columnSql,
                            const EvalContext& ctx, QVariantList& params);

// A text value written into formula text: between apostrophes, an apostrophe inside doubled
// ("D'Angelo" -> 'D''Angelo'). Callers that build selection formulas use it for every value.
QString formulaText(const QString& value);

// ---- values ---------------------------------------------------------------------------------

bool isNullValue(const QVariant& v);
// A value held as a number (not a text that reads as one).
bool isNumberValue(const QVariant& v);
QVariant nullValue();
// Numbers in the texts the print data writes: "1234,50" (decimal comma), "1.234,50", "1234.50".
// Blank or not a number: Null.
QVariant toNumber(const QVariant& v);
// Dates from date values or texts ("dd/mm/yyyy[ hh:mm[:ss]]", ISO). Not a date: Null.
QVariant toDate(const QVariant& v);
// Compares two values as the company database does: texts without regard to case and trailing
// blanks, numbers as numbers (a text against a number is read as a number), dates as dates.
// Answers <0, 0, >0, or nullopt when either side is Null or they cannot be compared.
std::optional<int> compareValues(const QVariant& a, const QVariant& b);
// The text of a value as the report shows it by default.
QString valueText(const QVariant& v);
// Plain text of a rich-text value (the print data may hold RTF); other texts unchanged.
QString plainText(const QString& s);

} // namespace inhouse::report
