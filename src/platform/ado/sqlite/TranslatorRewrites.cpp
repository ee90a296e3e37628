#include "platform/ado/sqlite/TranslatorInternal.h"

namespace ado::sqlite::detail {

// ---------------------------------------------------------------------------------------------
// Rewrites inside a statement

static const QSet<QString>& hintWords() {
    static const QSet<QString> s = {
        "NOLOCK",       "READUNCOMMITTED", "UPDLOCK",        "ROWLOCK",       "HOLDLOCK",
        "READPAST",     "TABLOCK",         "TABLOCKX",       "XLOCK",         "PAGLOCK",
        "NOWAIT",       "SERIALIZABLE",    "REPEATABLEREAD", "READCOMMITTED", "READCOMMITTEDLOCK",
        "INDEX",        "FASTFIRSTROW",    "NOEXPAND",       "FORCESEEK",     "FORCESCAN",
        "KEEPIDENTITY", "KEEPDEFAULTS"};
    return s;
}

} // namespace ado::sqlite::detail

bool ado::sqlite::isTableHint(const QString& upperWord) { return detail::hintWords().contains(upperWord); }

namespace ado::sqlite::detail {

static bool hintGroup(const Node& g) {
    if (!g.group || g.kids.empty()) return false;
    bool any = false;
    for (size_t i = 0; i < g.kids.size(); ++i) {
        const Node& k = g.kids[i];
        if (k.isKind(Tok::Comma)) continue;
        if (k.group && i > 0 && g.kids[i - 1].isWord("INDEX")) continue;
        if (k.isKind(Tok::Op) && k.tok.text == QLatin1String("=")) continue;
        if ((k.isKind(Tok::Number) || k.isKind(Tok::Quoted) || k.isKind(Tok::Word)) && i > 0 &&
            g.kids[i - 1].isKind(Tok::Op))
            continue;
        if (k.isKind(Tok::Word) && hintWords().contains(k.tok.up)) {
            any = true;
            continue;
        }
        return false;
    }
    return any;
}

// WITH (NOLOCK), with(nolock), the typo "whith (nolock )", a bare (NOLOCK) after a table.
void dropHints(Nodes& level) {
    for (size_t i = 0; i < level.size(); ++i) {
        if (!level[i].group || !hintGroup(level[i])) continue;
        if (i > 0 && (level[i - 1].isWord("WITH") || level[i - 1].isWord("WHITH"))) {
            level.erase(level.begin() + long(i) - 1, level.begin() + long(i) + 1);
            i -= 2; // the loop's ++ comes back to the node after the hint
            continue;
        }
        if (i > 0 && (level[i - 1].isKind(Tok::Word) || level[i - 1].isKind(Tok::Quoted))) {
            level.erase(level.begin() + long(i));
            --i;
        }
    }
}

// dbo.T -> T, db.dbo.T -> db.T, db..T -> db.T
void dropOwners(Nodes& level) {
    for (size_t i = 0; i < level.size(); ++i) {
        const Node& n = level[i];
        const bool ident = n.isKind(Tok::Word) || n.isKind(Tok::Quoted);
        if (ident && n.tok.up == "DBO" && i + 2 < level.size() && level[i + 1].isKind(Tok::Dot) &&
            (level[i + 2].isKind(Tok::Word) || level[i + 2].isKind(Tok::Quoted) || level[i + 2].isKind(Tok::Op))) {
            // db.dbo.T: the dot before dbo now joins db and T
            level.erase(level.begin() + long(i), level.begin() + long(i) + 2);
            continue;
        }
        if (n.isKind(Tok::Dot) && i + 1 < level.size() && level[i + 1].isKind(Tok::Dot)) {
            level.erase(level.begin() + long(i));
            continue;
        }
    }
}

bool isIdent(const Node& n) { return n.isKind(Tok::Word) || n.isKind(Tok::Quoted); }

// @@IDENTITY and friends; a T-SQL variable is refused as the server refuses an undeclared one.
void replaceVariables(Nodes& level, Problem& pb) {
    for (size_t i = 0; i < level.size(); ++i) {
        Node& n = level[i];
        if (!n.isKind(Tok::Var)) continue;
        const QString& v = n.tok.up;
        QString fn;
        if (v == "@@IDENTITY") fn = QStringLiteral("scope_identity");
        else if (v == "@@ROWCOUNT") fn = QStringLiteral("tsql_rowcount");
        else if (v == "@@TRANCOUNT") fn = QStringLiteral("tsql_trancount");
        else if (v == "@@ERROR" || v == "@@SPID") {
            n.tok = makeOp(v == "@@ERROR" ? QStringLiteral("0") : QStringLiteral("1"), Tok::Number);
            continue;
        } else {
            if (pb.native == 0) {
                pb.native = 137;
                pb.message = QStringLiteral("Must declare the scalar variable \"%1\".").arg(n.tok.text);
            }
            continue;
        }
        n.tok = makeWord(fn);
        level.insert(level.begin() + long(i) + 1, groupNode({}));
        ++i;
    }
}

// Function names and argument forms SQLite does not share.
void rewriteFunctions(Nodes& level) {
    for (size_t i = 0; i + 1 < level.size(); ++i) {
        Node& n = level[i];
        if (!n.isKind(Tok::Word) || !level[i + 1].group) continue;
        Node& args = level[i + 1];
        const QString& w = n.tok.up;
        if (w == "LEFT" || w == "RIGHT") {
            // LEFT JOIN never has a group right after the word: this is the function
            n.tok = makeWord(w == "LEFT" ? QStringLiteral("tsql_left") : QStringLiteral("tsql_right"));
        } else if (w == "ISNULL") {
            n.tok = makeWord(QStringLiteral("tsql_isnull"));
        } else if (w == "CONVERT" || w == "TRY_CONVERT") {
            // CONVERT(type, value[, style]) -> tsql_convert('type', value[, style]); the TRY_ form
            // answers NULL where the conversion fails
            auto parts = splitCommas(args.kids);
            if (parts.size() >= 2) {
                parts[0] = {leaf(makeString(text(parts[0])))};
                args.kids = joinCommas(parts);
                n.tok = makeWord(w == "CONVERT" ? QStringLiteral("tsql_convert") : QStringLiteral("tsql_try_convert"));
            }
        } else if (w == "CAST" || w == "TRY_CAST") {
            // CAST(value AS type) -> tsql_convert('type', value)
            for (size_t k = 0; k < args.kids.size(); ++k) {
                if (args.kids[k].isWord("AS")) {
                    Nodes value(args.kids.begin(), args.kids.begin() + long(k));
                    Nodes type(args.kids.begin() + long(k) + 1, args.kids.end());
                    Nodes kids = {leaf(makeString(text(type))), opNode(QStringLiteral(","), Tok::Comma)};
                    kids.insert(kids.end(), value.begin(), value.end());
                    args.kids = std::move(kids);
                    n.tok = makeWord(w == "CAST" ? QStringLiteral("tsql_convert") : QStringLiteral("tsql_try_convert"));
                    break;
                }
            }
        } else if (w == "DATEADD" || w == "DATEDIFF" || w == "DATEPART" || w == "DATENAME") {
            if (!args.kids.empty()) {
                Node& part = args.kids[0];
                if (part.isKind(Tok::Word)) part.tok = makeString(part.tok.text);
                else if (part.isKind(Tok::Quoted)) part.tok = makeString(identValue(part.tok));
            }
        }
    }
    // A server collation names how it compares: the engine has the same comparisons under its own
    // names (case and trailing blanks ignored; accents too where the name says AI; binary).
    for (size_t i = 0; i + 1 < level.size(); ++i) {
        if (!level[i].isWord("COLLATE") || !level[i + 1].isKind(Tok::Word)) continue;
        const QString& nombre = level[i + 1].tok.up;
        if (nombre == "SQLCI" || nombre == "SQLCIAI" || nombre == "SQLDATE" || nombre == "BINARY" || nombre == "NOCASE" ||
            nombre == "RTRIM")
            continue;
        const bool binaria = nombre.endsWith(QLatin1String("_BIN")) || nombre.endsWith(QLatin1String("_BIN2")) ||
                             nombre.contains(QLatin1String("_CS"));
        level[i + 1].tok = makeWord(binaria                                 ? QStringLiteral("BINARY")
                                    : nombre.contains(QLatin1String("_AI")) ? QStringLiteral("SQLCIAI")
                                                                            : QStringLiteral("SQLCI"));
    }
    for (size_t i = 0; i < level.size(); ++i) {
        if (level[i].isWord("CURRENT_TIMESTAMP")) {
            level[i].tok = makeWord(QStringLiteral("getdate"));
            level.insert(level.begin() + long(i) + 1, groupNode({}));
        }
    }
}

// SELECT [DISTINCT] TOP n [PERCENT] [WITH TIES] -> LIMIT n at the end of that SELECT's level.
void rewriteTop(Nodes& level) {
    for (size_t i = 0; i < level.size(); ++i) {
        if (!level[i].isWord("SELECT")) continue;
        size_t j = i + 1;
        if (j < level.size() && (level[j].isWord("DISTINCT") || level[j].isWord("ALL"))) ++j;
        if (j + 1 >= level.size() || !level[j].isWord("TOP")) continue;
        Node count = level[j + 1];
        size_t end = j + 2;
        bool percent = false;
        if (end < level.size() && level[end].isWord("PERCENT")) {
            percent = true;
            ++end;
        }
        if (end + 1 < level.size() && level[end].isWord("WITH") && level[end + 1].isWord("TIES")) end += 2;
        level.erase(level.begin() + long(j), level.begin() + long(end));
        if (percent) {
            const bool all = count.isKind(Tok::Number) && count.tok.text.toDouble() >= 100;
            if (all) continue;
            // LIMIT (SELECT CEILING(COUNT(*) * n / 100.0) FROM (<the same select>))
            Nodes copy(level.begin() + long(i), level.end());
            Nodes sub = {wordNode("SELECT"), wordNode("ceiling"),
                         groupNode({wordNode("COUNT"), groupNode({opNode("*")}), opNode("*"), count, opNode("/"),
                                    leaf(makeOp("100.0", Tok::Number))}),
                         wordNode("FROM"), groupNode(copy)};
            level.push_back(wordNode("LIMIT"));
            level.push_back(groupNode(sub));
        } else {
            level.push_back(wordNode("LIMIT"));
            level.push_back(count);
        }
    }
}

// ------- the "+" operator

const QSet<QString>& separatorWords() {
    static const QSet<QString> s = {
        "SELECT",     "DISTINCT", "ALL",     "TOP",     "FROM",    "WHERE",    "GROUP",     "BY",    "HAVING",
        "ORDER",      "ASC",      "DESC",    "AND",     "OR",      "NOT",      "AS",        "ON",    "JOIN",
        "INNER",      "LEFT",     "RIGHT",   "OUTER",   "CROSS",   "FULL",     "NATURAL",   "USING", "SET",
        "VALUES",     "INTO",     "INSERT",  "UPDATE",  "DELETE",  "WHEN",     "THEN",      "ELSE",  "END",
        "CASE",       "BETWEEN",  "LIKE",    "ESCAPE",  "IN",      "IS",       "EXISTS",    "UNION", "EXCEPT",
        "INTERSECT",  "LIMIT",    "OFFSET",  "COLLATE", "WITH",    "OVER",     "PARTITION", "GLOB",  "REGEXP",
        "MATCH",      "ISNULL",   "NOTNULL", "IF",      "DEFAULT", "CHECK",    "PRIMARY",   "KEY",   "REFERENCES",
        "CONSTRAINT", "UNIQUE",   "TABLE",   "VIEW",    "CREATE",  "RETURNING"};
    return s;
}

bool isSeparator(const Node& n) {
    if (n.group) return false;
    switch (n.tok.k) {
    case Tok::Comma:
    case Tok::Semi: return true;
    case Tok::Op: {
        const QString& o = n.tok.text;
        return o == "=" || o == "<" || o == ">" || o == "<=" || o == ">=" || o == "<>" || o == "!=" || o == "==";
    }
    case Tok::Word: return separatorWords().contains(n.tok.up);
    default: return false;
    }
}

// Operand pieces: a name (with its dots), a call (name and group), a literal, a group, CASE..END.
// `edgeKeyword` is the one separator word that may stand at that edge ("END" closes, "CASE" opens).
static bool isOperandEdge(const Node& n, const char* edgeKeyword) {
    if (n.group) return true;
    switch (n.tok.k) {
    case Tok::Word: return !separatorWords().contains(n.tok.up) || n.tok.up == QLatin1String(edgeKeyword);
    case Tok::Quoted:
    case Tok::String:
    case Tok::Number:
    case Tok::Param:
    case Tok::Var: return true;
    default: return false;
    }
}

static bool endsOperand(const Node& n) { return isOperandEdge(n, "END"); }
static bool startsOperand(const Node& n) { return isOperandEdge(n, "CASE"); }

// Atoms of a level: the unit the arithmetic works on.
struct Atom {
    size_t begin, end; // [begin, end) in the level
};

// A literal taken out of the text keeps the translation of the literal it stands for.
bool numberNode(const Node& n) {
    return n.isKind(Tok::Number) || (n.isKind(Tok::Param) && (n.tok.cls == 'i' || n.tok.cls == 'r'));
}
bool textParam(const Node& n) { return n.isKind(Tok::Param) && (n.tok.cls == 's' || n.tok.cls == 'n' || n.tok.cls == 'd'); }

static bool numericLiteral(const Nodes& term) {
    if (term.size() == 1) return numberNode(term[0]);
    if (term.size() == 2 && term[0].isKind(Tok::Op) && (term[0].tok.text == "-" || term[0].tok.text == "+"))
        return numberNode(term[1]);
    return false;
}

static bool textLiteral(const Nodes& term) {
    if (term.size() == 1 && textParam(term[0])) return term[0].tok.cls != 'n';
    if (term.size() != 1 || !term[0].isKind(Tok::String)) return false;
    bool ok = false;
    stringValue(term[0].tok).trimmed().toDouble(&ok);
    return !ok;
}

void rewritePlusLevel(Nodes& level);

// A long chain of "+" and "-" is not nested call in call (the engine's parser gives up past a few
// dozen levels, and rebuilding the nesting costs the square of the length): every term becomes
// tsql_term(op, term), the terms are joined by "||" in groups of about the square root of their
// number (so the expression tree stays shallow), and tsql_fold reads them back and adds or
// subtracts from left to right as tsql_add and tsql_sub do.
constexpr size_t kFlatChain = 16;

static Nodes flatChain(const std::vector<Nodes>& terms, const std::vector<QString>& ops) {
    const size_t n = terms.size();
    size_t group = 1;
    while (group * group < n) ++group;
    Nodes all;
    Nodes chunk;
    for (size_t k = 0; k < n; ++k) {
        Nodes args = {leaf(makeString(k == 0 ? QStringLiteral(" ") : ops[k - 1])), opNode(QStringLiteral(","), Tok::Comma)};
        args.insert(args.end(), terms[k].begin(), terms[k].end());
        if (!chunk.empty()) chunk.push_back(opNode(QStringLiteral("||")));
        chunk.push_back(wordNode(QStringLiteral("tsql_term")));
        chunk.push_back(groupNode(std::move(args)));
        if (chunk.size() >= group * 3 || k + 1 == n) {
            if (!all.empty()) all.push_back(opNode(QStringLiteral("||")));
            all.push_back(groupNode(std::move(chunk)));
            chunk.clear();
        }
    }
    return {wordNode(QStringLiteral("tsql_fold")), groupNode(std::move(all))};
}

// Rewrites one segment (no separators inside) holding binary "+".
static Nodes rewriteSegment(const Nodes& seg) {
    // atoms
    std::vector<Atom> atoms;
    for (size_t i = 0; i < seg.size();) {
        size_t j = i + 1;
        if (isIdent(seg[i]) && !seg[i].isWord("CASE")) {
            while (j + 1 < seg.size() + 1 && j < seg.size() && seg[j].isKind(Tok::Dot)) j += (j + 1 < seg.size()) ? 2 : 1;
            if (j < seg.size() && seg[j].group) ++j; // a call
        } else if (seg[i].isWord("CASE")) {
            int d = 1;
            while (j < seg.size() && d > 0) {
                if (seg[j].isWord("CASE")) ++d;
                else if (seg[j].isWord("END")) --d;
                ++j;
            }
        }
        atoms.push_back({i, j});
        i = j;
    }
    // terms split at binary + and -
    std::vector<Nodes> terms(1);
    std::vector<QString> ops;
    bool prevOperand = false;
    for (const Atom& a : atoms) {
        const Node& first = seg[a.begin];
        const bool isPlusMinus =
            a.end - a.begin == 1 && first.isKind(Tok::Op) && (first.tok.text == "+" || first.tok.text == "-");
        if (isPlusMinus && prevOperand) {
            ops.push_back(first.tok.text);
            terms.emplace_back();
            prevOperand = false;
            continue;
        }
        terms.back().insert(terms.back().end(), seg.begin() + long(a.begin), seg.begin() + long(a.end));
        const Node& last = seg[a.end - 1];
        prevOperand = a.end - a.begin > 1 ? true : endsOperand(last);
    }
    if (ops.empty()) return seg;
    if (ops.size() >= kFlatChain) return flatChain(terms, ops);
    Nodes acc = terms[0];
    bool accSimple = true; // a single atom (no operators at this level)
    auto isSingle = [](const Nodes& t) {
        for (const Node& n : t)
            if (n.isKind(Tok::Op)) return false;
        return true;
    };
    accSimple = isSingle(acc);
    for (size_t k = 0; k < ops.size(); ++k) {
        const Nodes& term = terms[k + 1];
        if (ops[k] == "-") {
            // a date minus a number of days is a date, as on the server
            if (numericLiteral(acc) || (numericLiteral(term) && !accSimple)) {
                acc.push_back(opNode("-"));
                acc.insert(acc.end(), term.begin(), term.end());
                accSimple = false;
            } else {
                Nodes args = acc;
                args.push_back(opNode(",", Tok::Comma));
                args.insert(args.end(), term.begin(), term.end());
                acc = {wordNode("tsql_sub"), groupNode(args)};
                accSimple = true;
            }
            continue;
        }
        if (numericLiteral(acc) && numericLiteral(term)) {
            acc.push_back(opNode("+"));
            acc.insert(acc.end(), term.begin(), term.end());
            accSimple = false;
            continue;
        }
        if (textLiteral(acc) || textLiteral(term)) {
            Nodes joined;
            joined.push_back(accSimple ? (acc.size() == 1 ? acc[0] : groupNode(acc)) : groupNode(acc));
            joined.push_back(opNode("||"));
            joined.push_back(isSingle(term) && term.size() == 1 ? term[0] : groupNode(term));
            acc = {groupNode(joined)};
            accSimple = true;
            continue;
        }
        Nodes args = acc;
        args.push_back(opNode(",", Tok::Comma));
        args.insert(args.end(), term.begin(), term.end());
        acc = {wordNode("tsql_add"), groupNode(args)};
        accSimple = true;
    }
    return acc;
}

void rewritePlusLevel(Nodes& level) {
    for (Node& n : level)
        if (n.group) rewritePlusLevel(n.kids);
    bool anyPlus = false;
    for (const Node& n : level)
        if (n.isKind(Tok::Op) && (n.tok.text == "+" || n.tok.text == "-")) anyPlus = true;
    if (!anyPlus) return;
    Nodes out;
    out.reserve(level.size());
    Nodes seg;
    int caseDepth = 0;
    auto flush = [&]() {
        if (!seg.empty()) {
            Nodes r = rewriteSegment(seg);
            out.insert(out.end(), r.begin(), r.end());
            seg.clear();
        }
    };
    for (size_t i = 0; i < level.size(); ++i) {
        const Node& n = level[i];
        if (caseDepth > 0) {
            // inside CASE ... END the whole expression is one operand; its inner parts are
            // rewritten on their own below
            seg.push_back(n);
            if (n.isWord("CASE")) ++caseDepth;
            else if (n.isWord("END")) --caseDepth;
            continue;
        }
        if (n.isWord("CASE")) {
            if (!seg.empty() && endsOperand(seg.back()) && !(seg.back().isKind(Tok::Op))) flush();
            seg.push_back(n);
            caseDepth = 1;
            continue;
        }
        if (isSeparator(n)) {
            flush();
            out.push_back(n);
            continue;
        }
        // an alias after an expression ("a + b x") starts a new segment
        if (!seg.empty() && startsOperand(n) && !n.group && endsOperand(seg.back()) && !seg.back().isKind(Tok::Dot) &&
            !n.isKind(Tok::Dot)) {
            flush();
        }
        seg.push_back(n);
    }
    flush();
    level = std::move(out);
}

// CASE ... END bodies: WHEN/THEN/ELSE parts hold their own "+" expressions.
void rewritePlusInCase(Nodes& level) {
    for (Node& n : level)
        if (n.group) rewritePlusInCase(n.kids);
    for (size_t i = 0; i < level.size(); ++i) {
        if (!level[i].isWord("CASE")) continue;
        int d = 1;
        size_t j = i + 1;
        while (j < level.size() && d > 0) {
            if (level[j].isWord("CASE")) ++d;
            else if (level[j].isWord("END")) --d;
            if (d > 0) ++j;
        }
        if (j >= level.size()) return;
        Nodes body(level.begin() + long(i) + 1, level.begin() + long(j));
        rewritePlusInCase(body);
        rewritePlusLevel(body);
        level.erase(level.begin() + long(i) + 1, level.begin() + long(j));
        level.insert(level.begin() + long(i) + 1, body.begin(), body.end());
        i += body.size() + 1;
    }
}

} // namespace ado::sqlite::detail
