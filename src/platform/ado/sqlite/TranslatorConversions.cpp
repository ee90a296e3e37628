#include "platform/ado/sqlite/TranslatorInternal.h"
#include "platform/ado/Procedures.h"
#include <QHash>

namespace ado::sqlite::detail {

// ------- conversions decided by the other side's type

// The schema the statement being translated is read against (null: unknown).
thread_local const SchemaInfo* tl_schema = nullptr;
// Set when a statement names a table the schema does not have.
thread_local bool tl_unknownTable = false;

enum class Ty : unsigned char { Other, UnknownColumn, Date, Text, Integer, Number };

// ISNULL, LEFT and RIGHT are words of the statement's grammar too; before "(" they are calls.
static bool callWord(const Nodes& level, size_t i) {
    return i + 1 < level.size() && level[i + 1].group &&
           (level[i].isWord("ISNULL") || level[i].isWord("LEFT") || level[i].isWord("RIGHT"));
}

static Ty tyOf(ColumnDecl::Kind k) {
    switch (k) {
    case ColumnDecl::Date: return Ty::Date;
    case ColumnDecl::Text: return Ty::Text;
    case ColumnDecl::Integer: return Ty::Integer;
    case ColumnDecl::Number: return Ty::Number;
    default: return Ty::Other;
    }
}

static bool dateTypeName(const QString& t) {
    const QString u = t.trimmed().toUpper();
    return u.startsWith(QLatin1String("DATE")) || u.startsWith(QLatin1String("SMALLDATETIME"));
}

// The tables a statement names and the aliases that name them.
struct Tables {
    QHash<QString, QString> byAlias; // upper-case alias or name -> table
    QStringList order; // tables in the order they appear
    void add(const QString& table, const QString& alias) {
        if (table.isEmpty()) return;
        if (!order.contains(table, Qt::CaseInsensitive)) order << table;
        byAlias.insert(table.toUpper(), table);
        if (!alias.isEmpty()) byAlias.insert(alias.toUpper(), table);
    }
};

static bool clauseEnd(const Node& n) {
    return n.isWord("WHERE") || n.isWord("GROUP") || n.isWord("ORDER") || n.isWord("HAVING") || n.isWord("UNION") ||
           n.isWord("EXCEPT") || n.isWord("INTERSECT") || n.isWord("LIMIT") || n.isWord("SET") || n.isWord("VALUES") ||
           n.isWord("SELECT") || n.isKind(Tok::Semi);
}

// The name at `i` (with its owner and database parts): the last part, and the index after it.
static QString dottedName(const Nodes& level, size_t i, size_t& after) {
    QString name;
    after = i;
    if (i >= level.size() || !isIdent(level[i])) return name;
    name = identValue(level[i].tok);
    after = i + 1;
    while (after + 1 < level.size() && level[after].isKind(Tok::Dot) && isIdent(level[after + 1])) {
        name = identValue(level[after + 1].tok);
        after += 2;
    }
    return name;
}

static Tables collectTables(const Nodes& st) {
    Tables t;
    const Nodes& top = st;
    if (!top.empty() && (top[0].isWord("UPDATE") || top[0].isWord("INSERT") || top[0].isWord("DELETE"))) {
        size_t i = 1;
        while (i < top.size() && (top[i].isWord("INTO") || top[i].isWord("FROM") || top[i].isWord("TOP") ||
                                  (top[i].isKind(Tok::Op) && top[i].tok.text == "*")))
            ++i;
        size_t after;
        const QString name = dottedName(top, i, after);
        t.add(name, QString());
    }
    eachLevel(const_cast<Nodes&>(st), [&](Nodes& level) {
        for (size_t i = 0; i < level.size(); ++i) {
            if (!level[i].isWord("FROM")) continue;
            size_t e = i + 1;
            while (e < level.size() && !clauseEnd(level[e])) ++e;
            for (const FromItem& it : parseFrom(Nodes(level.begin() + long(i) + 1, level.begin() + long(e))))
                if (!it.name.isEmpty()) t.add(it.name, it.alias);
            i = e - 1;
        }
    });
    if (tl_schema)
        for (const QString& table : t.order)
            if (!tl_schema->columns(table)) tl_unknownTable = true;
    return t;
}

static const ColumnDecl* findColumn(const QString& table, const QString& column) {
    if (!tl_schema) return nullptr;
    const std::vector<ColumnDecl>* cols = tl_schema->columns(table);
    if (!cols) return nullptr;
    for (const ColumnDecl& c : *cols)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

static Ty columnTy(const Tables& tables, const QString& qualifier, const QString& column) {
    if (!qualifier.isEmpty()) {
        const QString table = tables.byAlias.value(qualifier.toUpper(), qualifier);
        const ColumnDecl* c = findColumn(table, column);
        return c ? tyOf(c->kind) : Ty::UnknownColumn;
    }
    for (const QString& table : tables.order)
        if (const ColumnDecl* c = findColumn(table, column)) return tyOf(c->kind);
    return Ty::UnknownColumn;
}

// The type of an operand [b, e) of a level, as far as its form and the schema tell.
static Ty operandTy(const Nodes& level, size_t b, size_t e, const Tables& tables) {
    if (b >= e) return Ty::Other;
    if (e - b == 1 && level[b].group) return operandTy(level[b].kids, 0, level[b].kids.size(), tables);
    if (e - b == 1 && level[b].isWord("CURRENT_TIMESTAMP")) return Ty::Date;
    // a column: name, alias.name, owner.table.name
    if (isIdent(level[b]) && (!separatorWords().contains(level[b].tok.up) || callWord(level, b))) {
        size_t after;
        dottedName(level, b, after);
        if (after == e) {
            if (e - b == 1) return columnTy(tables, QString(), identValue(level[b].tok));
            return columnTy(tables, identValue(level[e - 3].tok), identValue(level[e - 1].tok));
        }
        // a call: name(args)
        if (after + 1 == e && level[after].group) {
            const QString fn = identValue(level[after - 1].tok).toUpper();
            const Nodes& args = level[after].kids;
            if (fn == "GETDATE" || fn == "SYSDATETIME" || fn == "GETUTCDATE" || fn == "DATEADD" || fn == "DATEFROMPARTS")
                return Ty::Date;
            if (fn == "CONVERT") {
                const auto parts = splitCommas(args);
                return dateTypeName(text(parts[0])) ? Ty::Date : Ty::Other;
            }
            if (fn == "CAST") {
                const size_t as = findWord(args, "AS");
                return as != size_t(-1) && dateTypeName(text(Nodes(args.begin() + long(as) + 1, args.end()))) ? Ty::Date
                                                                                                              : Ty::Other;
            }
            if (fn == "ISNULL" || fn == "COALESCE" || fn == "MAX" || fn == "MIN") {
                const auto parts = splitCommas(args);
                return operandTy(parts[0], 0, parts[0].size(), tables);
            }
            if (ado::functionReturnsDate(fn)) return Ty::Date;
        }
    }
    return Ty::Other;
}

// The declared type of an operand that is a column (or an aggregate or ISNULL of one), or of a
// date-time expression; empty when unknown.
static QString operandDecl(const Nodes& level, size_t b, size_t e, const Tables& tables) {
    if (b >= e) return QString();
    if (e - b == 1 && level[b].group) return operandDecl(level[b].kids, 0, level[b].kids.size(), tables);
    if (!isIdent(level[b])) return QString();
    size_t after;
    dottedName(level, b, after);
    if (after == e) {
        const QString column = identValue(level[e - 1].tok);
        if (e - b == 1) {
            for (const QString& t : tables.order)
                if (const ColumnDecl* c = findColumn(t, column)) return c->decl;
            return QString();
        }
        const QString q = identValue(level[e - 3].tok);
        const ColumnDecl* c = findColumn(tables.byAlias.value(q.toUpper(), q), column);
        return c ? c->decl : QString();
    }
    if (after + 1 == e && level[after].group) {
        const QString fn = identValue(level[after - 1].tok).toUpper();
        if (fn == "ISNULL" || fn == "COALESCE" || fn == "MAX" || fn == "MIN" || fn == "SUM") {
            const auto parts = splitCommas(level[after].kids);
            return operandDecl(parts[0], 0, parts[0].size(), tables);
        }
    }
    return operandTy(level, b, e, tables) == Ty::Date ? QStringLiteral("DATETIME") : QString();
}

// CONVERT(VARCHAR, x) and CAST(x AS VARCHAR) without a style write x as the server writes its type:
// money with two decimals, a decimal with its scale, a date-time as "Sep 16 2025 12:00AM". The
// engine keeps only the value, so the declared type goes along as a fourth argument.
static void convertSourceTypes(Nodes& level, const Tables& tables) {
    for (size_t i = 0; i + 1 < level.size(); ++i) {
        if (!level[i].isKind(Tok::Word) || !level[i + 1].group) continue;
        Node& args = level[i + 1];
        const QString& w = level[i].tok.up;
        if (w == "CONVERT") {
            auto parts = splitCommas(args.kids);
            if (parts.size() != 2 || !text(parts[0]).toUpper().contains(QLatin1String("CHAR"))) continue;
            const QString decl = operandDecl(parts[1], 0, parts[1].size(), tables);
            if (decl.isEmpty()) continue;
            parts.push_back({wordNode(QStringLiteral("NULL"))});
            parts.push_back({leaf(makeString(decl))});
            args.kids = joinCommas(parts);
        } else if (w == "CAST") {
            const size_t as = findWord(args.kids, "AS");
            if (as == size_t(-1) ||
                !text(Nodes(args.kids.begin() + long(as) + 1, args.kids.end())).toUpper().contains(QLatin1String("CHAR")))
                continue;
            const QString decl = operandDecl(args.kids, 0, as, tables);
            if (decl.isEmpty()) continue;
            // CAST(x AS T) -> CONVERT(T, x, NULL, 'decl')
            Nodes kids(args.kids.begin() + long(as) + 1, args.kids.end());
            kids.push_back(opNode(QStringLiteral(","), Tok::Comma));
            kids.insert(kids.end(), args.kids.begin(), args.kids.begin() + long(as));
            kids.push_back(opNode(QStringLiteral(","), Tok::Comma));
            kids.push_back(wordNode(QStringLiteral("NULL")));
            kids.push_back(opNode(QStringLiteral(","), Tok::Comma));
            kids.push_back(leaf(makeString(decl)));
            args.kids = std::move(kids);
            level[i].tok = makeWord(QStringLiteral("CONVERT"));
        }
    }
}

// A literal standing alone as an operand: a quoted text, a number (with its sign) or a placeholder.
static bool loneLiteral(const Nodes& level, size_t b, size_t e) {
    if (e - b == 1) return level[b].isKind(Tok::String) || level[b].isKind(Tok::Number) || level[b].isKind(Tok::Param);
    return e - b == 2 && level[b].isKind(Tok::Op) && (level[b].tok.text == "-" || level[b].tok.text == "+") &&
           (level[b + 1].isKind(Tok::Number) || (level[b + 1].isKind(Tok::Param) && level[b + 1].tok.cls));
}

struct Conversions {
    Statement& s;
    Problem& pb;
    void slot(const Tok& t, SlotKind k) {
        if (t.slot < 0) return;
        if (s.slotKinds.size() < size_t(s.paramCount)) s.slotKinds.resize(size_t(s.paramCount), SlotKind::Plain);
        if (size_t(t.slot) < s.slotKinds.size()) s.slotKinds[size_t(t.slot)] = k;
    }
    void toDate(Tok& t) {
        if (t.k == Tok::Param) {
            slot(t, SlotKind::Date);
            return;
        }
        if (t.k != Tok::String) return;
        // read as a value bound in its place is read, so that the statement stores one value
        // whether its literals go bound or written
        dt::Parts p;
        const dt::DayFirst r = dt::parseServerDate(stringValue(t), p);
        if (r == dt::DayFirst::Valid) {
            t.text = u'\'' + dt::isoText(p) + u'\'';
            t.date = 0;
        } else if (r == dt::DayFirst::OutOfRange && pb.native == 0) {
            pb.native = 242;
            pb.message = QStringLiteral("The conversion of a varchar data type to a datetime data type resulted in an "
                                        "out-of-range value.");
        }
    }
};

// The engine compares a text column with a number as texts ('0001' <> 1); the server converts the
// text to a number. A number given the engine's numeric affinity (CAST(n AS NUMERIC)) makes the
// engine convert the column's value the same way, and keeps an integer column's index usable.
static void numericCast(Nodes& level, size_t b, size_t e) {
    Nodes inner(level.begin() + long(b), level.begin() + long(e));
    inner.push_back(wordNode(QStringLiteral("AS")));
    inner.push_back(wordNode(QStringLiteral("NUMERIC")));
    Node cast = wordNode(QStringLiteral("CAST"));
    cast.tok.up = QStringLiteral("SQLITE CAST"); // the engine's own CAST: not rewritten into CONVERT
    level.erase(level.begin() + long(b), level.begin() + long(e));
    level.insert(level.begin() + long(b), {cast, groupNode(std::move(inner))});
}

// A literal that meets an operand of type `other` in a comparison.
static void compareLiteral(Nodes& level, size_t b, size_t e, Ty other, Conversions& cv) {
    Node& lit = level[e - 1];
    const bool dateLike = lit.isKind(Tok::String) ? lit.tok.date != 0 : lit.tok.cls == 'd';
    if (other == Ty::Date || (other == Ty::UnknownColumn && dateLike && (lit.isKind(Tok::String) || lit.tok.cls))) {
        if (e - b == 1) cv.toDate(lit.tok);
        return;
    }
    const bool number = lit.isKind(Tok::Number) || (lit.isKind(Tok::Param) && (lit.tok.cls == 'i' || lit.tok.cls == 'r'));
    if (number && (other == Ty::Text || other == Ty::UnknownColumn)) numericCast(level, b, e);
}

// The operand that ends before `i` / starts after `i`.
static size_t operandStart(const Nodes& level, size_t i) {
    size_t b = i;
    while (b > 0 && (!isSeparator(level[b - 1]) || callWord(level, b - 1)) && !level[b - 1].isWord("NOT")) --b;
    return b;
}
static size_t operandEnd(const Nodes& level, size_t i) {
    size_t e = i;
    while (e < level.size() && (!isSeparator(level[e]) || callWord(level, e))) ++e;
    return e;
}

static void comparisonConversions(Nodes& level, const Tables& tables, Conversions& cv) {
    for (size_t i = 0; i < level.size(); ++i) {
        Node& n = level[i];
        if (comparison(n) && i > 0) {
            const size_t lb = operandStart(level, i), re = operandEnd(level, i + 1);
            if (loneLiteral(level, i + 1, re) && !loneLiteral(level, lb, i)) {
                compareLiteral(level, i + 1, re, operandTy(level, lb, i, tables), cv);
            } else if (loneLiteral(level, lb, i) && !loneLiteral(level, i + 1, re)) {
                const size_t before = level.size();
                compareLiteral(level, lb, i, operandTy(level, i + 1, re, tables), cv);
                i += level.size() - before;
            }
            continue;
        }
        if (n.isWord("BETWEEN") && i > 0) {
            const size_t lb = operandStart(level, i);
            const Ty other = operandTy(level, lb, i, tables);
            size_t b = i + 1;
            for (int bound = 0; bound < 2 && b < level.size(); ++bound) {
                size_t e = b;
                while (e < level.size() && !isSeparator(level[e])) ++e;
                if (loneLiteral(level, b, e)) {
                    const size_t before = level.size();
                    compareLiteral(level, b, e, other, cv);
                    e += level.size() - before;
                }
                if (e < level.size() && level[e].isWord("AND")) b = e + 1;
                else break;
            }
            continue;
        }
        if (n.isWord("IN") && i > 0 && i + 1 < level.size() && level[i + 1].group && !level[i + 1].kids.empty() &&
            !level[i + 1].kids[0].isWord("SELECT")) {
            const bool negated = i > 0 && level[i - 1].isWord("NOT");
            const size_t xe = negated ? i - 1 : i;
            const size_t xb = operandStart(level, xe);
            const Ty other = operandTy(level, xb, xe, tables);
            if (other == Ty::Text && xb < xe) {
                // a text column in a list of numbers: each comparison converts the text, as "=" does
                auto items = splitCommas(level[i + 1].kids);
                bool numbers = true;
                for (const Nodes& it : items) numbers = numbers && loneLiteral(it, 0, it.size()) && numberNode(it.back());
                if (!numbers) continue;
                const Nodes x(level.begin() + long(xb), level.begin() + long(xe));
                Nodes ors;
                for (Nodes& it : items) {
                    if (!ors.empty()) ors.push_back(wordNode(QStringLiteral("OR")));
                    numericCast(it, 0, it.size());
                    ors.insert(ors.end(), x.begin(), x.end());
                    ors.push_back(opNode(QStringLiteral("=")));
                    ors.insert(ors.end(), it.begin(), it.end());
                }
                Nodes replacement;
                if (negated) replacement.push_back(wordNode(QStringLiteral("NOT")));
                replacement.push_back(groupNode(std::move(ors)));
                level.erase(level.begin() + long(xb), level.begin() + long(i) + 2);
                level.insert(level.begin() + long(xb), replacement.begin(), replacement.end());
                i = xb + replacement.size() - 1;
                continue;
            }
            if (other != Ty::Date && other != Ty::UnknownColumn) continue;
            for (Node& item : level[i + 1].kids)
                if (item.isKind(Tok::String) || item.isKind(Tok::Param)) {
                    const bool dateLike = item.isKind(Tok::String) ? item.tok.date != 0 : item.tok.cls == 'd';
                    if (other == Ty::Date || dateLike) cv.toDate(item.tok);
                }
            continue;
        }
        // the date functions read their date arguments as dates
        if (n.group && i > 0 && isIdent(level[i - 1])) {
            const QString fn = level[i - 1].tok.up;
            if (fn == "DATEADD" || fn == "DATEDIFF" || fn == "DATEPART" || fn == "DATENAME" || fn == "YEAR" ||
                fn == "MONTH" || fn == "DAY" || ado::functionReturnsDate(fn) ||
                (fn == "CONVERT" && !n.kids.empty() && dateTypeName(text(splitCommas(n.kids)[0])))) {
                for (Node& a : n.kids)
                    if (a.isKind(Tok::String) && a.tok.date) cv.toDate(a.tok);
            } else if (fn == "ISNULL" || fn == "COALESCE") {
                auto parts = splitCommas(n.kids);
                if (operandTy(parts[0], 0, parts[0].size(), tables) == Ty::Date) {
                    for (Node& a : n.kids)
                        if ((a.isKind(Tok::String) && a.tok.date) || a.isKind(Tok::Param)) cv.toDate(a.tok);
                }
            }
        }
    }
}

// A value written into a column: a date column takes a day-first text as a date; an integer
// column truncates a decimal toward zero, as the server converts on assignment.
static void assignValue(Nodes& value, const ColumnDecl* col, Conversions& cv) {
    if (!col || value.empty()) return;
    if (col->kind == ColumnDecl::Date) {
        if (value.size() == 1) cv.toDate(value[0].tok);
        return;
    }
    if (col->kind != ColumnDecl::Integer || col->identity) return;
    if (value.size() == 1 && (value[0].isWord("NULL") || value[0].isWord("DEFAULT"))) return;
    // (a number with an exponent is converted as a bound one is, below: its written digits do not
    // say where its fraction starts)
    if (loneLiteral(value, 0, value.size()) && value.back().isKind(Tok::Number) &&
        !value.back().tok.text.contains(u'e') && !value.back().tok.text.contains(u'E')) {
        Tok& t = value.back().tok;
        if (t.text.contains(u'.')) {
            t.text = t.text.left(t.text.indexOf(u'.'));
            if (t.text.isEmpty()) t.text = QStringLiteral("0");
        }
        return;
    }
    // a text or whole number: the engine's affinity converts it
    if (loneLiteral(value, 0, value.size()) &&
        (value.back().isKind(Tok::String) || textParam(value.back()) || value.back().tok.cls == 'i'))
        return;
    Nodes wrapped = {wordNode(QStringLiteral("tsql_toint")), groupNode(std::move(value))};
    value = std::move(wrapped);
}

// INSERT INTO T [(columns)] VALUES (...) | SELECT ...: each value meets its column. Without a
// column list the values fill the columns in order leaving out the identity column, which the
// engine would count: the list is written out then.
static void insertConversions(Nodes& st, Conversions& cv) {
    size_t i = 1;
    if (i < st.size() && st[i].isWord("INTO")) ++i;
    size_t after;
    const QString table = dottedName(st, i, after);
    if (table.isEmpty() || !tl_schema) return;
    const std::vector<ColumnDecl>* all = tl_schema->columns(table);
    if (!all) return;
    std::vector<const ColumnDecl*> cols;
    size_t body = after;
    if (body < st.size() && st[body].group) {
        for (const Nodes& c : splitCommas(st[body].kids)) {
            size_t a2;
            cols.push_back(c.empty() ? nullptr : findColumn(table, dottedName(c, 0, a2)));
        }
        ++body;
    } else {
        bool identity = false;
        Nodes list;
        for (const ColumnDecl& c : *all) {
            if (c.identity) {
                identity = true;
                continue;
            }
            cols.push_back(&c);
            if (!list.empty()) list.push_back(opNode(QStringLiteral(","), Tok::Comma));
            list.push_back(quotedName(c.name)[0]);
        }
        if (identity && body < st.size() && (st[body].isWord("SELECT") || st[body].isWord("VALUES"))) {
            st.insert(st.begin() + long(body), groupNode(std::move(list)));
            ++body;
        }
    }
    if (body >= st.size()) return;
    if (st[body].isWord("VALUES")) {
        for (size_t g = body + 1; g < st.size(); ++g) {
            if (!st[g].group) continue;
            auto parts = splitCommas(st[g].kids);
            for (size_t k = 0; k < parts.size() && k < cols.size(); ++k) assignValue(parts[k], cols[k], cv);
            st[g].kids = joinCommas(parts);
        }
    } else if (st[body].isWord("SELECT")) {
        size_t b = body + 1;
        if (b < st.size() && (st[b].isWord("DISTINCT") || st[b].isWord("ALL"))) ++b;
        if (b + 1 < st.size() && st[b].isWord("TOP")) b += 2;
        size_t e = b;
        while (e < st.size() && !st[e].isWord("FROM") && !clauseEnd(st[e])) ++e;
        auto parts = splitCommas(Nodes(st.begin() + long(b), st.begin() + long(e)));
        for (size_t k = 0; k < parts.size() && k < cols.size(); ++k) {
            // an alias after the value stays outside the conversion
            Nodes& p = parts[k];
            Nodes alias;
            if (p.size() >= 3 && p[p.size() - 2].isWord("AS")) {
                alias.assign(p.end() - 2, p.end());
                p.resize(p.size() - 2);
            }
            assignValue(p, cols[k], cv);
            p.insert(p.end(), alias.begin(), alias.end());
        }
        const Nodes joined = joinCommas(parts);
        st.erase(st.begin() + long(b), st.begin() + long(e));
        st.insert(st.begin() + long(b), joined.begin(), joined.end());
    }
}

// UPDATE T SET col = value, ...
static void updateConversions(Nodes& st, const Tables& tables, Conversions& cv) {
    const size_t set = findWord(st, "SET", 1);
    if (set == size_t(-1)) return;
    size_t e = set + 1;
    while (e < st.size() && !st[e].isWord("FROM") && !st[e].isWord("WHERE")) ++e;
    auto parts = splitCommas(Nodes(st.begin() + long(set) + 1, st.begin() + long(e)));
    for (Nodes& p : parts) {
        size_t eq = 0;
        while (eq < p.size() && !(p[eq].isKind(Tok::Op) && p[eq].tok.text == "=")) ++eq;
        if (eq == 0 || eq >= p.size()) continue;
        size_t after;
        const QString column = dottedName(p, 0, after);
        if (after != eq) continue;
        const QString qualifier = eq >= 3 ? identValue(p[eq - 3].tok) : QString();
        const ColumnDecl* col = nullptr;
        if (!qualifier.isEmpty()) col = findColumn(tables.byAlias.value(qualifier.toUpper(), qualifier), column);
        else
            for (const QString& t : tables.order)
                if ((col = findColumn(t, column))) break;
        Nodes value(p.begin() + long(eq) + 1, p.end());
        assignValue(value, col, cv);
        p.erase(p.begin() + long(eq) + 1, p.end());
        p.insert(p.end(), value.begin(), value.end());
    }
    const Nodes joined = joinCommas(parts);
    st.erase(st.begin() + long(set) + 1, st.begin() + long(e));
    st.insert(st.begin() + long(set) + 1, joined.begin(), joined.end());
}

void decideConversions(Nodes& st, Statement& s, Problem& pb, bool assignments) {
    Conversions cv{s, pb};
    const Tables tables = collectTables(st);
    if (assignments && !st.empty()) {
        if (st[0].isWord("INSERT")) insertConversions(st, cv);
        else if (st[0].isWord("UPDATE")) updateConversions(st, tables, cv);
    }
    eachLevel(st, [&](Nodes& level) {
        comparisonConversions(level, tables, cv);
        convertSourceTypes(level, tables);
    });
}

// Applies every expression rewrite to a statement tree.
void rewriteExpressions(Nodes& st, Problem& pb, bool arithmetic) {
    eachLevel(st, [&](Nodes& level) {
        dropHints(level);
        dropOwners(level);
        replaceVariables(level, pb);
        rewriteFunctions(level);
        rewriteTop(level);
        collateCallComparisons(level);
    });
    if (arithmetic) {
        rewritePlusInCase(st);
        rewritePlusLevel(st);
    }
}

} // namespace ado::sqlite::detail
