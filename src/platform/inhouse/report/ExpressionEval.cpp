/*
 * Computes the value of a parsed formula by walking its tree against an EvalContext, and holds the
 * value conversions and comparisons that the walk relies on. Control enters at evaluate, which
 * answers leaves from the node or the context and hands operators and function calls to evalBinary
 * and evalCall; both call evaluate again for their operands. Null travels through the walk as
 * "unknown", so conditions have three outcomes until isTrue reduces them to two. Operands reach
 * arithmetic through toNumber, comparisons through compareValues and text joins through valueText,
 * so a change in one of these shows in many operators at once. Nothing is kept between calls.
 */
#include "platform/inhouse/report/ExpressionInternal.h"
#include "platform/inhouse/report/Format.h"
#include "base/Runtime.h"
#include <QDateTime>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace inhouse::report {

using namespace detail;

namespace {

// The limit that keeps a formula from exhausting the memory: how long a text it may build.
constexpr qsizetype kMaxText = 1 << 20;

// A count or position of the formula as an int: NaN counts as `low`, values beyond the range are
// held at its ends (Left('abc', 1e40) is the whole text).
int clampedInt(double v, int low, int high) {
    // NaN has to leave first: std::clamp would hand it back unchanged, and casting it to int is
    // undefined.
    if (std::isnan(v)) return low;
    return static_cast<int>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
}

// A date part of the formula as an int; nullopt when it is no whole number of the int range.
std::optional<int> datePart(double v) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. A fraction is cut off by the cast: 12.9 gives 12.
    if (!(v >= -2147483648.0 && v < 2147483648.0)) return std::nullopt;
    return static_cast<int>(v);
}

// ---- values --------------------------------------------------------------------------------

bool isDateType(const QVariant& v) { return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate; }

// Gives the form in which texts are compared: trailing blanks dropped, case folded. "Abc  " and
// "abc" become equal, while leading blanks and other white space at the end still count.
QString foldText(const QString& s) {
    int end = static_cast<int>(s.size());
    while (end > 0 && s[end - 1] == QLatin1Char(' ')) --end;
    return s.left(end).toCaseFolded();
}

// Reads an operand for arithmetic, where Null and texts that are no number count as 0. Callers
// that must tell Null from 0 have to test it before they come here.
double num(const QVariant& v) {
    const QVariant n = toNumber(v);
    return isNullValue(n) ? 0.0 : n.toDouble();
}

QVariant roundHalfEvenValue(double v, int decimals) { return base::RoundHalfEven(v, std::clamp(decimals, 0, 15)); }

// "not" of an unknown condition stays unknown; turning it into true would let a row with a Null
// field satisfy a negated test.
QVariant triNot(const QVariant& v) {
    if (isNullValue(v)) return nullValue();
    return !isTrue(v);
}

// Runs a function by its upper-case name, the form the tokenizer produces. Arguments are evaluated
// on request through the lambdas, each request being a new evaluation. Indexes are not checked
// here, because the parser has already held the argument count to the limits of its function
// table.
QVariant evalCall(const Node& n, const EvalContext& ctx) {
    const QString& f = n.name;
    auto arg = [&](int i) { return evaluate(n.kids[static_cast<size_t>(i)], ctx); };
    auto text = [&](int i) { return valueText(arg(i)); };
    const int argc = static_cast<int>(n.kids.size());

    // Aggregates receive the argument as a tree, not as a value, because the context evaluates it
    // over the rows it chooses. Count() without argument passes a null tree.
    if (f == QLatin1String("SUM") || f == QLatin1String("RUNNINGSUM") || f == QLatin1String("COUNT") ||
        f == QLatin1String("MAXIMUM") || f == QLatin1String("MINIMUM"))
        return ctx.aggregate(f, argc ? n.kids[0] : NodePtr());
    // The condition picks the one branch that gets evaluated, so an error in the other branch does
    // not surface. An unknown condition takes the third argument.
    if (f == QLatin1String("IIF")) return isTrue(arg(0)) ? arg(1) : arg(2);
    if (f == QLatin1String("ISNULL")) return isNullValue(arg(0));
    if (f == QLatin1String("ISBLANK")) {
        const QVariant v = arg(0);
        return isNullValue(v) || valueText(v).trimmed().isEmpty();
    }
    if (f == QLatin1String("DATE")) {
        if (argc == 1) return toDate(arg(0));
        // The function table admits one to three arguments, so the case of two has to be refused
        // here.
        if (argc != 3) fail(QStringLiteral("Date espera una fecha o año, mes y día"));
        const auto y = datePart(num(arg(0))), m = datePart(num(arg(1))), dd = datePart(num(arg(2)));
        // The empty parts are tested before they are dereferenced. The year limits are needed as
        // well, since QDate also accepts years outside 1 to 9999.
        if (!y || !m || !dd || *y < 1 || *y > 9999) fail(QStringLiteral("Fecha no válida en Date(...)"));
        const QDate d(*y, *m, *dd);
        if (!d.isValid()) fail(QStringLiteral("Fecha no válida en Date(...)"));
        return QDateTime(d, QTime(0, 0));
    }
    if (f == QLatin1String("DATETIME")) {
        // Defaults for the parts left out: month and day 1, time 0. DateTime(2024, 3, 5, 14) fills
        // p with 2024, 3, 5, 14, 0, 0 and gives 14:00:00. The array has six places, matching the
        // maximum in the function table.
        int p[6] = {0, 1, 1, 0, 0, 0};
        for (int i = 0; i < argc; ++i) {
            const auto parte = datePart(num(arg(i)));
            if (!parte) fail(QStringLiteral("Fecha no válida en DateTime(...)"));
            p[i] = *parte;
        }
        if (p[0] < 1 || p[0] > 9999) fail(QStringLiteral("Fecha no válida en DateTime(...)"));
        const QDate d(p[0], p[1], p[2]);
        const QTime t(p[3], p[4], p[5]);
        if (!d.isValid() || !t.isValid()) fail(QStringLiteral("Fecha no válida en DateTime(...)"));
        return QDateTime(d, t);
    }

    // From here on the functions share a first argument that is evaluated once, so functions that
    // may be called without arguments or must see Null themselves belong above this line. Null
    // gives Null, except for the functions that turn a value into text or measure it: Len of Null
    // is 0.
    const QVariant a0 = arg(0);
    if (isNullValue(a0) && f != QLatin1String("TOTEXT") && f != QLatin1String("CSTR") && f != QLatin1String("MONEY") &&
        f != QLatin1String("PLAINTEXT") && f != QLatin1String("LEN") && f != QLatin1String("LENGTH"))
        return nullValue();
    const QString s = valueText(a0);
    if (f == QLatin1String("TRIM")) return s.trimmed();
    if (f == QLatin1String("LTRIM")) {
        int i = 0;
        while (i < s.size() && s[i].isSpace()) ++i;
        return s.mid(i);
    }
    if (f == QLatin1String("RTRIM")) {
        int i = static_cast<int>(s.size());
        while (i > 0 && s[i - 1].isSpace()) --i;
        return s.left(i);
    }
    if (f == QLatin1String("UPPERCASE") || f == QLatin1String("UCASE")) return s.toUpper();
    if (f == QLatin1String("LOWERCASE") || f == QLatin1String("LCASE")) return s.toLower();
    if (f == QLatin1String("LEFT")) return s.left(clampedInt(num(arg(1)), 0, INT_MAX));
    if (f == QLatin1String("RIGHT")) return s.right(clampedInt(num(arg(1)), 0, INT_MAX));
    if (f == QLatin1String("MID")) {
        // Positions in the formula start at 1, QString's at 0. Mid('ABCDE', 2, 3) becomes mid(1,
        // 3) and gives "BCD". A length of -1 stands for the rest of the text, and a start below 1
        // is held at 1.
        const int start = clampedInt(num(arg(1)), 1, INT_MAX);
        const int len = argc > 2 ? clampedInt(num(arg(2)), 0, INT_MAX) : -1;
        return s.mid(start - 1, len);
    }
    if (f == QLatin1String("LEN") || f == QLatin1String("LENGTH")) return static_cast<double>(s.size());
    if (f == QLatin1String("TOTEXT") || f == QLatin1String("CSTR"))
        return argc > 1 ? formatValue(a0, text(1)) : valueText(a0);
    if (f == QLatin1String("TONUMBER")) return toNumber(a0);
    if (f == QLatin1String("MONEY")) {
        const int decimals = argc > 1 ? clampedInt(num(arg(1)), 0, 15) : 2;
        return formatValue(a0, QStringLiteral("money:%1").arg(decimals));
    }
    if (f == QLatin1String("ROUND")) {
        const QVariant v = toNumber(a0);
        if (isNullValue(v)) return nullValue();
        return roundHalfEvenValue(v.toDouble(), argc > 1 ? clampedInt(num(arg(1)), 0, 15) : 0);
    }
    if (f == QLatin1String("ABS")) {
        const QVariant v = toNumber(a0);
        return isNullValue(v) ? nullValue() : QVariant(std::fabs(v.toDouble()));
    }
    if (f == QLatin1String("REPLACE")) {
        const QString buscado = text(1), nuevo = text(2);
        // Nothing to look for leaves the text as it is; a result past the limit is an error, not
        // an exhausted memory.
        if (buscado.isEmpty()) return s;
        // Checks the worst case before building anything: the text can hold at most size / search
        // size separate matches. Replacing 'a' by 'bb' in 1,000,000 characters could give
        // 2,000,000, above the limit of 1,048,576, so it is refused. A replacement that is no
        // longer than the search text cannot grow the result and skips the test.
        if (nuevo.size() > buscado.size() &&
            s.size() + (s.size() / buscado.size()) * (nuevo.size() - buscado.size()) > kMaxText)
            fail(QStringLiteral("El texto de Replace(...) es demasiado largo"));
        return QString(s).replace(buscado, nuevo, Qt::CaseInsensitive);
    }
    if (f == QLatin1String("PLAINTEXT")) return plainText(s);
    fail(QStringLiteral("Función no disponible: %1").arg(f));
}

// A date moved by a number of days (fractions are hours and minutes); a result outside the years
// 1 to 9999 is a formula error.
QVariant addDays(const QDateTime& d, double days) {
    // The limit exceeds the number of days in 9999 years and keeps the cast to whole seconds in
    // range; the negated form catches NaN as well. A value of 1.5 days becomes 129600 seconds.
    if (!(std::fabs(days) <= 3660000.0)) fail(QStringLiteral("Fecha fuera de rango"));
    const QDateTime r = d.addSecs(static_cast<qint64>(days * 86400));
    if (!r.isValid() || r.date().year() < 1 || r.date().year() > 9999) fail(QStringLiteral("Fecha fuera de rango"));
    return r;
}

// Applies a binary operator. "and" and "or" come first because they may settle on the left side
// alone; for the other operators both sides are evaluated before the operator is looked at.
QVariant evalBinary(const Node& n, const EvalContext& ctx) {
    const QString& op = n.name;
    if (op == QLatin1String("AND")) {
        const QVariant a = evaluate(n.kids[0], ctx);
        // A known false decides the result even when the other side is Null. Null and false is
        // false, Null and true is Null.
        if (!isNullValue(a) && !isTrue(a)) return false;
        const QVariant b = evaluate(n.kids[1], ctx);
        if (!isNullValue(b) && !isTrue(b)) return false;
        if (isNullValue(a) || isNullValue(b)) return nullValue();
        return true;
    }
    if (op == QLatin1String("OR")) {
        const QVariant a = evaluate(n.kids[0], ctx);
        // isTrue treats Null as false, so an unknown left side does not end the test here: Null or
        // true is still true. Null is returned further down when neither side is true and one is
        // unknown.
        if (isTrue(a)) return true;
        const QVariant b = evaluate(n.kids[1], ctx);
        if (isTrue(b)) return true;
        if (isNullValue(a) || isNullValue(b)) return nullValue();
        return false;
    }
    const QVariant a = evaluate(n.kids[0], ctx);
    const QVariant b = evaluate(n.kids[1], ctx);
    if (op == QLatin1String("&")) return valueText(a) + valueText(b);
    if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") || op == QLatin1String(">") ||
        op == QLatin1String("<=") || op == QLatin1String(">=")) {
        const auto c = compareValues(a, b);
        // Values that cannot be compared give Null, also for "<>": a Null field is neither equal
        // to nor different from 5.
        if (!c) return nullValue();
        if (op == QLatin1String("=")) return *c == 0;
        if (op == QLatin1String("<>")) return *c != 0;
        if (op == QLatin1String("<")) return *c < 0;
        if (op == QLatin1String(">")) return *c > 0;
        if (op == QLatin1String("<=")) return *c <= 0;
        return *c >= 0;
    }
    // A Null operand makes arithmetic Null, with one exception: "+" beside a text joins, and Null
    // adds nothing, so 'A' + Null gives "A".
    if (isNullValue(a) || isNullValue(b)) {
        if (op == QLatin1String("+") && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString))
            return valueText(a) + valueText(b);
        return nullValue();
    }
    if (op == QLatin1String("+")) {
        // Must come before the numeric case, where a date would be read through num and count as
        // 0.
        if (isDateType(a) && isNumberValue(b)) return addDays(a.toDateTime(), b.toDouble());
        const bool textA = a.typeId() == QMetaType::QString, textB = b.typeId() == QMetaType::QString;
        // Texts are joined only when neither side is held as a number. '5' + '3' gives "53", but
        // '5' + 3 is a sum and gives 8.
        if ((textA || textB) && !(isNumberValue(a) || isNumberValue(b))) return valueText(a) + valueText(b);
        if (textA && textB) return valueText(a) + valueText(b);
        return num(a) + num(b);
    }
    if (op == QLatin1String("-")) {
        // Counts calendar days and ignores the time of day. For 10/03/2024 - 01/03/2024, daysTo
        // answers -9 from the left date to the right one, and the factor -1 makes it 9.
        if (isDateType(a) && isDateType(b))
            return static_cast<double>(a.toDateTime().date().daysTo(b.toDateTime().date())) * -1.0;
        if (isDateType(a)) return addDays(a.toDateTime(), -num(b));
        return num(a) - num(b);
    }
    if (op == QLatin1String("*")) return num(a) * num(b);
    if (op == QLatin1String("/")) {
        const double d = num(b);
        if (d == 0.0) return nullValue(); // a division by zero prints blank, never stops the report
        return num(a) / d;
    }
    if (op == QLatin1String("MOD")) {
        // Whole numbers of 64 bits; -9223372036854775808 mod -1 is 0, not a trap.
        const double x = num(a), y = num(b);
        // This is 2 to the 63rd power, one above the largest qint64, hence the strict upper
        // comparison. Without the range test the casts below would be undefined for large values
        // and NaN.
        constexpr double kLimite = 9223372036854775808.0;
        if (!(x >= -kLimite && x < kLimite) || !(y >= -kLimite && y < kLimite))
            fail(QStringLiteral("Número fuera de rango en mod"));
        // The fraction is cut off before dividing, so 7.9 mod 3 is 7 mod 3 = 1, and a divisor of
        // 0.5 becomes 0 and gives Null. The result takes the sign of the left side: -7 mod 3 is
        // -1.
        const qint64 d = static_cast<qint64>(y);
        if (d == 0) return nullValue();
        if (d == -1) return 0.0;
        return static_cast<double>(static_cast<qint64>(x) % d);
    }
    fail(QStringLiteral("Operador no disponible: %1").arg(op));
}

} // namespace

// A null tree gives Null rather than an error. Nodes are read without checking their kids, so
// whoever builds a tree by hand has to supply as many as the kind needs.
QVariant evaluate(const NodePtr& node, const EvalContext& ctx) {
    if (!node) return nullValue();
    const Node& n = *node;
    switch (n.kind) {
    case Node::Literal: return n.value;
    case Node::Field: return ctx.field(n.table, n.name);
    case Node::Formula: return ctx.formula(n.name);
    case Node::Param: return ctx.parameter(n.name);
    case Node::Special: return ctx.special(n.name);
    case Node::Unary: {
        const QVariant v = evaluate(n.kids[0], ctx);
        if (n.name == QLatin1String("NOT")) return triNot(v);
        if (isNullValue(v)) return nullValue();
        return -num(v);
    }
    case Node::Binary: return evalBinary(n, ctx);
    case Node::In: {
        const QVariant x = evaluate(n.kids[0], ctx);
        if (isNullValue(x)) return nullValue();
        // A match wins over unknown items, so the answer is held back until the whole list has
        // been tried. 1 in [Null, 1] is true, 1 in [Null, 2] is Null, and an empty list gives
        // false.
        bool unknown = false;
        for (size_t i = 1; i < n.kids.size(); ++i) {
            const auto c = compareValues(x, evaluate(n.kids[i], ctx));
            if (!c) unknown = true;
            else if (*c == 0) return true;
        }
        return unknown ? nullValue() : QVariant(false);
    }
    case Node::Range: {
        const QVariant x = evaluate(n.kids[0], ctx);
        const auto lo = compareValues(x, evaluate(n.kids[1], ctx));
        const auto hi = compareValues(x, evaluate(n.kids[2], ctx));
        // Both ends belong to the range. If either comparison is unknown the whole test is, even
        // when the other end alone would already exclude the value.
        if (!lo || !hi) return nullValue();
        return *lo >= 0 && *hi <= 0;
    }
    case Node::Call: return evalCall(n, ctx);
    // An unknown condition takes the else branch; the branch not taken is not evaluated.
    case Node::If: return isTrue(evaluate(n.kids[0], ctx)) ? evaluate(n.kids[1], ctx) : evaluate(n.kids[2], ctx);
    }
    return nullValue();
}

bool isTrue(const QVariant& v) {
    if (isNullValue(v)) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (isNumberValue(v)) return v.toDouble() != 0.0;
    // Texts count as true only when they are one of these words, whatever their case. Other texts,
    // and dates, which arrive here as text, are false.
    const QString s = valueText(v).trimmed().toLower();
    return s == QLatin1String("true") || s == QLatin1String("verdadero") || s == QLatin1String("1") ||
           s == QLatin1String("si") || s == QLatin1String("sí");
}

bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull() || v.typeId() == QMetaType::Nullptr; }

bool isNumberValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::Short: return true;
    default: return false;
    }
}

QVariant nullValue() { return QVariant::fromValue(nullptr); }

QVariant toNumber(const QVariant& v) {
    if (isNullValue(v)) return nullValue();
    if (isNumberValue(v)) return v.toDouble();
    // True is -1, as in Visual Basic, so a true value compared with the number 1 is not equal.
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    QString s = valueText(v).trimmed();
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('$'));
    if (s.isEmpty()) return nullValue();
    // With a comma present, dots are thousands marks and must go before the comma becomes the
    // decimal dot, or that dot would be removed too: "1.234,50" goes to "1234,50" and then
    // "1234.50". A single dot without a comma is a decimal mark, so "1.234" reads as 1.234.
    if (s.contains(QLatin1Char(','))) {
        s.remove(QLatin1Char('.'));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (s.count(QLatin1Char('.')) > 1) {
        s.remove(QLatin1Char('.')); // "1.234.567": thousands marks only
    }
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok) return nullValue();
    return d;
}

QVariant toDate(const QVariant& v) {
    if (isNullValue(v)) return nullValue();
    if (v.typeId() == QMetaType::QDateTime) return v;
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = valueText(v).trimmed();
    bool ok = false;
    // Day-first is tried before the ISO forms; text that matches neither ends as Null.
    const QDateTime d = parseDayFirst(s, &ok);
    if (ok) return d;
    QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
    if (!iso.isValid()) iso = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!iso.isValid()) iso = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!iso.isValid()) {
        const QDate dd = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        if (dd.isValid()) iso = QDateTime(dd, QTime(0, 0));
    }
    // Rebuilds the value from its date and clock time, dropping a zone or offset the text carried.
    // "2024-03-05T10:00:00Z" stays 10:00, so it compares equal to a day-first text of the same
    // hour.
    if (iso.isValid()) return QDateTime(iso.date(), iso.time());
    return nullValue();
}

std::optional<int> compareValues(const QVariant& a, const QVariant& b) {
    if (isNullValue(a) || isNullValue(b)) return std::nullopt;
    auto sign = [](double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; };
    // A single number or boolean side is enough to compare as numbers: the text "1,50" equals 1.5.
    // This test stands before the date test, so a date against a number does not reach the date
    // rules.
    if (isNumberValue(a) || isNumberValue(b) || a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool) {
        const QVariant x = toNumber(a), y = toNumber(b);
        if (isNullValue(x) || isNullValue(y)) {
            // A text that is not a number against a number: compare as texts.
            const int c = QString::compare(foldText(valueText(a)), foldText(valueText(b)));
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        return sign(x.toDouble() - y.toDouble());
    }
    if (isDateType(a) || isDateType(b)) {
        const QVariant x = toDate(a), y = toDate(b);
        // A text that is no date has no order against a date, so the result is unknown; the
        // numeric case above falls back to comparing texts instead.
        if (isNullValue(x) || isNullValue(y)) return std::nullopt;
        const qint64 d = x.toDateTime().toMSecsSinceEpoch() - y.toDateTime().toMSecsSinceEpoch();
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    const int c = QString::compare(foldText(valueText(a)), foldText(valueText(b)));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

QString valueText(const QVariant& v) {
    if (isNullValue(v)) return QString();
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        // Midnight is taken as "no time given" and prints the date alone.
        if (d.time() == QTime(0, 0)) return d.toString(QStringLiteral("dd/MM/yyyy"));
        return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Rounding noise below 1e-9 is dropped, so 2.9999999999 prints "3". The bound of 1e15
        // keeps the cast to qint64 in range.
        if (std::fabs(d - std::round(d)) < 1e-9 && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(std::round(d)));
        // Six decimals, then trailing zeros go: 1234.5 passes through "1234.500000" and "1234.5"
        // to "1234,5". The dot stops the loop, which protects the zeros of the whole part.
        // toNumber reads the decimal comma back.
        QString s = QString::number(d, 'f', 6);
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case QMetaType::QByteArray: return QString();
    default: return v.toString();
    }
}

} // namespace inhouse::report
