/*
 * Works on parsed report formulas and on the text values around them. A selection formula is
 * compiled by walking its node tree into SQL with "?" marks, while the values go to a parameter
 * list in step with those marks; constructs that SQL output does not cover end in fail(), which
 * throws. The same kind of tree walk lists the fields or formulas that a tree names. Two text
 * helpers stand apart from the trees: one quotes a string as a formula literal, the other reduces
 * RTF to plain text.
 */
#include "platform/inhouse/report/ExpressionInternal.h"
#include "base/Runtime.h"

namespace inhouse::report::detail {

// [[noreturn]] matters to compileNode, where the last path of a branch may end in fail() without a
// return value.
[[noreturn]] void fail(const QString& message) { throw base::VbError(kFormulaError, message, QStringLiteral("Reportes")); }

} // namespace inhouse::report::detail

namespace inhouse::report {

using namespace detail;

namespace {

bool hasFieldRef(const NodePtr& n) {
    if (!n) return false;
    if (n->kind == Node::Field) return true;
    for (const auto& k : n->kids)
        if (hasFieldRef(k)) return true;
    return false;
}

// Passes formulas and parameters on to the outer context but gives null for any field, so an
// expression can be evaluated before a row exists. It keeps only a reference, so the outer context
// must outlive it.
class NoRowContext : public EvalContext {
public:
    explicit NoRowContext(const EvalContext& outer) : m_outer(outer) {}
    QVariant field(const QString&, const QString&) const override { return nullValue(); }
    QVariant formula(const QString& name) const override { return m_outer.formula(name); }
    QVariant parameter(const QString& name) const override { return m_outer.parameter(name); }

private:
    const EvalContext& m_outer;
};

// Returns the SQL for one node and, by recursion, for its children. Values never enter the text;
// they are appended to params. A formula like {t.a} > 100 AND {t.b} IN ["x","y"] gives ((a > ?)
// AND (b IN (?,?))) with 100, x, y, where a and b stand for what columnSql returns. Each compound
// part has its own brackets, so the tree's grouping survives SQL precedence.
QString compileNode(const NodePtr& n, const std::function<QString(const QString&, const QString&)>& columnSql,
                    const EvalContext& ctx, QVariantList& params) {
    auto bind = [&](const QVariant& v) {
        QVariant b = v;
        // Booleans are bound as 1 or 0, a form that also suits databases without a boolean type.
        if (b.typeId() == QMetaType::Bool) b = b.toBool() ? 1 : 0;
        params.append(b);
        return QStringLiteral("?");
    };
    auto sub = [&](size_t i) { return compileNode(n->kids[i], columnSql, ctx, params); };
    switch (n->kind) {
    case Node::Literal: return bind(n->value);
    case Node::Field: return columnSql(n->table, n->name);
    case Node::Param: return bind(ctx.parameter(n->name));
    // The formula's value is fetched once, here, and bound as a constant; it does not vary with
    // the rows of the query.
    case Node::Formula: return bind(ctx.formula(n->name));
    case Node::Unary: {
        const QString inner = sub(0);
        if (n->name == QLatin1String("NOT")) return QStringLiteral("(NOT %1)").arg(inner);
        return QStringLiteral("(-%1)").arg(inner);
    }
    case Node::Binary: {
        // Operands are compiled left to right so that the parameters follow the "?" marks.
        const QString op = n->name;
        static const QStringList allowed = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("="),
                                            QStringLiteral("<>"),  QStringLiteral("<"),  QStringLiteral(">"),
                                            QStringLiteral("<="),  QStringLiteral(">="), QStringLiteral("+"),
                                            QStringLiteral("-"),   QStringLiteral("*"),  QStringLiteral("/")};
        // The operator is the one piece of the node that is copied into the SQL text, so only
        // those in this list get through.
        if (!allowed.contains(op)) fail(QStringLiteral("La fórmula de selección no admite '%1'").arg(op));
        const QString left = sub(0);
        const QString right = sub(1);
        return QStringLiteral("(%1 %2 %3)").arg(left, op, right);
    }
    case Node::In: {
        const QString x = sub(0);
        if (n->kids.size() == 1) return QStringLiteral("(1=0)");
        QStringList items;
        // The first child is the value tested, the others are the list, each compiled in turn so
        // that its parameters keep the order of the marks.
        for (size_t i = 1; i < n->kids.size(); ++i) items << sub(i);
        return QStringLiteral("(%1 IN (%2))").arg(x, items.join(QLatin1Char(',')));
    }
    case Node::Range: {
        // Three separate statements fix the order of compilation. As arguments of arg() the calls
        // could run in any order, and the limits might be bound to the wrong marks.
        const QString x = sub(0);
        const QString low = sub(1);
        const QString high = sub(2);
        return QStringLiteral("(%1 BETWEEN %2 AND %3)").arg(x, low, high);
    }
    case Node::Call: {
        const QString& f = n->name;
        if (f == QLatin1String("ABS")) return QStringLiteral("ABS(%1)").arg(sub(0));
        if (f == QLatin1String("TRIM")) return QStringLiteral("LTRIM(RTRIM(%1))").arg(sub(0));
        if (f == QLatin1String("UPPERCASE") || f == QLatin1String("UCASE")) return QStringLiteral("UPPER(%1)").arg(sub(0));
        if (f == QLatin1String("LOWERCASE") || f == QLatin1String("LCASE")) return QStringLiteral("LOWER(%1)").arg(sub(0));
        if (f == QLatin1String("DATE") || f == QLatin1String("DATETIME")) {
            if (hasFieldRef(n)) fail(QStringLiteral("La fórmula de selección admite %1 sólo con valores fijos").arg(f));
            // Dates are worked out here and bound as one value, so the SQL needs no date function
            // of its own. That is possible only without fields, hence the check before it.
            const QVariant v = evaluate(n, NoRowContext(ctx));
            if (isNullValue(v)) fail(QStringLiteral("Fecha no válida en la fórmula de selección"));
            return bind(v);
        }
        fail(QStringLiteral("La fórmula de selección no admite la función %1").arg(f));
    }
    default: fail(QStringLiteral("La fórmula de selección contiene una expresión no admitida"));
    }
}

// Walks the tree from the top and adds each name once, compared without regard to case, in the
// order first met. Fields are listed as TABLE.NAME in capitals, other names as written. Entries
// already in out are kept, so several trees can be gathered into one list.
void collect(const NodePtr& n, Node::Kind kind, QStringList& out) {
    if (!n) return;
    if (n->kind == kind) {
        const QString key = kind == Node::Field ? (n->table + QLatin1Char('.') + n->name).toUpper() : n->name;
        if (!out.contains(key, Qt::CaseInsensitive)) out << key;
    }
    for (const auto& k : n->kids) collect(k, kind, out);
}

// Windows-1252 differs from Unicode only between 0x80 and 0x9F: 0x93 becomes U+201C, while 0xE9 is
// returned unchanged. Codes with no character assigned map to themselves.
int cp1252Char(int code) {
    static const ushort high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (code >= 0x80 && code < 0xA0) return high[code - 0x80];
    return code;
}

} // namespace

// ---- public ----------------------------------------------------------------------------------

void collectFields(const NodePtr& node, QStringList& out) { collect(node, Node::Field, out); }
void collectFormulas(const NodePtr& node, QStringList& out) { collect(node, Node::Formula, out); }

// A null tree gives an empty string and leaves params alone, meaning no condition at all. New
// values are appended to params, not put in place of earlier ones.
QString compileSelectionSql(const NodePtr& node, const std::function<QString(const QString&, const QString&)>& columnSql,
                            const EvalContext& ctx, QVariantList& params) {
    if (!node) return QString();
    return compileNode(node, columnSql, ctx, params);
}

// Doubles the single quotes and wraps the text in quotes, giving a string literal for a formula:
// d'oro becomes 'd''oro'.
QString formulaText(const QString& value) {
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString plainText(const QString& s) {
    if (!s.trimmed().startsWith(QLatin1String("{\\rtf"))) return s;
    // A small RTF reader: keeps the text, turns \par and \line into line breaks, reads \'hh as a
    // Windows-1252 character and \uN as a Unicode one, and skips the font, colour and style tables.
    // A missing closing brace does no harm.
    QString out;
    int depth = 0;
    std::vector<int> skipStack;
    // The brace depth of the group being skipped, or -1 when none is. Text at that depth or deeper
    // is dropped.
    int skipDepth = -1;
    int ucSkip = 0;
    const int n = static_cast<int>(s.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('{')) {
            ++depth;
            continue;
        }
        if (c == QLatin1Char('}')) {
            // Compared before depth goes down, because the closing brace still belongs to the
            // group that began the skipping.
            if (skipDepth == depth) skipDepth = -1;
            --depth;
            continue;
        }
        const bool skipping = skipDepth >= 0 && depth >= skipDepth;
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= n) break;
            const QChar d = s[i + 1];
            if (d == QLatin1Char('\'') && i + 3 < n) {
                bool ok = false;
                const int code = s.mid(i + 2, 2).toInt(&ok, 16);
                if (ok && !skipping) {
                    if (ucSkip > 0) --ucSkip;
                    else out += QChar(cp1252Char(code));
                }
                // Together with the loop's own ++i this passes the four characters of \'hh. The
                // other branches leave i on the last character they used for the same reason.
                i += 3;
                continue;
            }
            if (d == QLatin1Char('\\') || d == QLatin1Char('{') || d == QLatin1Char('}')) {
                if (!skipping) out += d;
                ++i;
                continue;
            }
            // \* marks a group that a reader may ignore if it does not know it, so the rest of the
            // group is skipped.
            if (d == QLatin1Char('*')) {
                skipDepth = depth;
                ++i;
                continue;
            }
            if (!d.isLetter()) {
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && s[j].isLetter()) ++j;
            const QString word = s.mid(i + 1, j - i - 1);
            int k = j;
            if (k < n && (s[k] == QLatin1Char('-') || s[k].isDigit())) {
                ++k;
                while (k < n && s[k].isDigit()) ++k;
            }
            const QString numText = s.mid(j, k - j);
            // One space after a control word ends the word and is not text: in "\par Hola" the
            // text starts at the H. A second space would be kept.
            if (k < n && s[k] == QLatin1Char(' ')) ++k;
            i = k - 1;
            if (word == QLatin1String("fonttbl") || word == QLatin1String("colortbl") ||
                word == QLatin1String("stylesheet") || word == QLatin1String("info") || word == QLatin1String("pict")) {
                skipDepth = depth;
            } else if (!skipping) {
                if (word == QLatin1String("par") || word == QLatin1String("line")) out += QLatin1Char('\n');
                else if (word == QLatin1String("tab")) out += QLatin1Char('\t');
                else if (word == QLatin1String("u")) {
                    int code = numText.toInt();
                    // RTF writes the code as a signed 16-bit number, so -255 stands for 65281,
                    // U+FF01. This undoes the cast to short in rtfText.
                    if (code < 0) code += 65536;
                    out += QChar(code);
                    ucSkip = 1;
                }
            }
            continue;
        }
        // Raw line breaks only wrap the RTF source; real ones come as \par or \line.
        if (skipping || c == QLatin1Char('\r') || c == QLatin1Char('\n')) continue;
        if (ucSkip > 0) {
            --ucSkip;
            continue;
        }
        out += c;
    }
    while (out.endsWith(QLatin1Char('\n')) || out.endsWith(QLatin1Char(' '))) out.chop(1);
    // The trimming just done keeps a final \par from leaving an empty line; text that was not RTF
    // was returned earlier, untouched.
    return out;
}

} // namespace inhouse::report
