#include "platform/ado/sqlite/TranslatorInternal.h"
#include <QHash>
#include <atomic>
#include <list>
#include <mutex>

namespace ado::sqlite {

using namespace detail;

namespace {

// EXEC name args
Statement execStatement(const Toks& toks, size_t start) {
    Statement s;
    s.kind = Statement::Exec;
    s.verb = QStringLiteral("EXEC");
    size_t i = start;
    // EXEC ('text' + 'text'): the literals of the group; nothing may follow it.
    if (i < toks.size() && toks[i].k == Tok::LParen) {
        QString sql;
        int depth = 0;
        bool closed = false;
        for (size_t k = i; k < toks.size() && !closed; ++k) {
            if (toks[k].k == Tok::LParen) ++depth;
            else if (toks[k].k == Tok::RParen && --depth == 0) {
                if (k + 1 < toks.size())
                    return errorStatement(102, QStringLiteral("Incorrect syntax near '%1'.").arg(toks[k + 1].text));
                closed = true;
            } else if (toks[k].k == Tok::String) sql += stringValue(toks[k]);
            else if (toks[k].k == Tok::Var)
                return errorStatement(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(toks[k].text));
        }
        // a group left open is no text to run
        if (!closed) return errorStatement(102, QStringLiteral("Incorrect syntax near '%1'.").arg(toks.back().text));
        s.kind = Statement::Dynamic;
        s.sql = sql;
        return s;
    }
    // EXEC @rc = name
    if (i + 1 < toks.size() && toks[i].k == Tok::Var && toks[i + 1].text == "=") i += 2;
    QString name;
    while (i < toks.size() && (toks[i].k == Tok::Word || toks[i].k == Tok::Quoted || toks[i].k == Tok::Dot)) {
        if (toks[i].k != Tok::Dot) name = identValue(toks[i]);
        ++i;
        if (i < toks.size() && toks[i].k != Tok::Dot && !(toks[i - 1].k == Tok::Dot)) break;
    }
    s.procedure = name;
    // arguments
    while (i < toks.size()) {
        QString argName;
        if (toks[i].k == Tok::Var && i + 1 < toks.size() && toks[i + 1].text == "=") {
            argName = toks[i].text;
            i += 2;
        }
        if (i >= toks.size()) break;
        QVariant value;
        const Tok& t = toks[i];
        bool negative = false;
        size_t k = i;
        if (t.k == Tok::Op && (t.text == "-" || t.text == "+") && k + 1 < toks.size() && toks[k + 1].k == Tok::Number) {
            negative = t.text == "-";
            ++k;
        }
        const Tok& v = toks[k];
        switch (v.k) {
        case Tok::String: {
            // a procedure's date parameters take a day-first text as the date it names
            QString text = stringValue(v);
            dt::Parts p;
            if (v.date == 1 && literalDate(text, p) == dt::DayFirst::Valid) text = dt::isoText(p);
            value = text;
            break;
        }
        case Tok::Quoted: value = identValue(v); break;
        case Tok::Number: {
            bool ok = false;
            const qint64 n = v.text.toLongLong(&ok);
            if (ok) value = negative ? -n : n;
            else value = negative ? -v.text.toDouble() : v.text.toDouble();
            break;
        }
        case Tok::Word:
            if (v.up == "NULL") value = QVariant::fromValue(nullptr);
            else if (v.up == "DEFAULT") value = QVariant();
            else value = v.text;
            break;
        case Tok::Param:
            // the value comes with the call's parameters
            s.argParams.push_back(int(s.args.size()));
            if (v.cls == 'd') {
                s.slotKinds.resize(s.argParams.size(), SlotKind::Plain);
                s.slotKinds.back() = SlotKind::Date;
            }
            value = QVariant();
            break;
        case Tok::Var: return errorStatement(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(v.text));
        default: return errorStatement(102, QStringLiteral("Incorrect syntax near '%1'.").arg(v.text));
        }
        s.args.push_back(value);
        s.argNames.push_back(argName);
        i = k + 1;
        if (i < toks.size() && toks[i].isWord("OUTPUT")) ++i;
        if (i < toks.size() && toks[i].k == Tok::Comma) ++i;
        else if (i < toks.size())
            return errorStatement(102, QStringLiteral("Incorrect syntax near '%1'.").arg(toks[i].text));
    }
    s.paramCount = int(s.argParams.size());
    if (!s.slotKinds.empty()) s.slotKinds.resize(s.argParams.size(), SlotKind::Plain);
    return s;
}

Statement translateStatement(const Toks& rawToks);

// SQL Server refuses an ORDER BY inside a derived table or sub-query unless TOP or OFFSET (or FOR
// XML) goes with it, as SQLite would not: the embedded engine refuses it too, so a statement that
// only the embedded engine would run is found before it reaches a server.
bool orderedSubquery(const Nodes& level, bool inGroup) {
    if (inGroup && !level.empty() && level[0].isWord("SELECT")) {
        size_t j = 1;
        if (j < level.size() && (level[j].isWord("DISTINCT") || level[j].isWord("ALL"))) ++j;
        bool limited = j < level.size() && level[j].isWord("TOP");
        bool ordered = false;
        for (size_t k = 0; k + 1 < level.size(); ++k) {
            if (level[k].isWord("ORDER") && level[k + 1].isWord("BY")) ordered = true;
            if (level[k].isWord("OFFSET") || (level[k].isWord("FOR") && level[k + 1].isWord("XML"))) limited = true;
        }
        if (ordered && !limited) return true;
    }
    for (const Node& n : level)
        if (n.group && orderedSubquery(n.kids, true)) return true;
    return false;
}

// Every statement answers for the parameters in its text, run or not, so the ones after it take
// the right values.
Statement simpleStatement(const Toks& rawToks) {
    Statement s = translateStatement(rawToks);
    if (s.kind != Statement::Sql && s.kind != Statement::Exec && s.kind != Statement::Block) {
        int n = 0;
        for (const Tok& t : rawToks)
            if (t.k == Tok::Param) ++n;
        s.paramCount = n;
    }
    return s;
}

Statement translateStatement(const Toks& rawToks) {
    if (auto p = literalProblems(rawToks)) return *p;
    Toks toks = rawToks;
    Statement s;
    if (toks.empty()) {
        s.kind = Statement::Ignored;
        return s;
    }
    const Tok& f = toks[0];
    s.verb = f.up;
    if (f.k == Tok::Word) {
        if (f.up == "SET") {
            if (toks.size() > 1 && toks[1].k == Tok::Var)
                return errorStatement(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(toks[1].text));
            s.kind = Statement::Ignored;
            return s;
        }
        if (f.up == "GO" || f.up == "PRINT" || f.up == "USE" || f.up == "RETURN" || f.up == "DECLARE" || f.up == "SAVE" ||
            f.up == "GRANT" || f.up == "REVOKE" || f.up == "DENY") {
            s.kind = Statement::Ignored;
            return s;
        }
        if (f.up == "EXEC" || f.up == "EXECUTE") return execStatement(toks, 1);
        if (!sqlVerbs().contains(f.up)) return execStatement(toks, 0);
    } else if (f.k == Tok::Quoted) {
        return execStatement(toks, 0);
    }
    s.paramCount = numberParams(toks);
    bool stray = false;
    Nodes st = tree(toks, &stray);
    if (stray || st.empty()) return errorStatement(102, QStringLiteral("Incorrect syntax near ')'."));
    if (orderedSubquery(st, false))
        return errorStatement(1033, QStringLiteral("The ORDER BY clause is invalid in views, inline functions, derived "
                                                   "tables, subqueries, and common table expressions, unless TOP, "
                                                   "OFFSET or FOR XML is also specified."));
    Problem pb;
    const bool create = f.isWord("CREATE");
    if (f.isWord("TRUNCATE") && st.size() >= 3) {
        // TRUNCATE TABLE T -> DELETE FROM T
        st.erase(st.begin(), st.begin() + 2);
        st.insert(st.begin(), {wordNode("DELETE"), wordNode("FROM")});
        s.verb = QStringLiteral("DELETE");
    }
    // "+" in a view or trigger is the operator; in a table definition only defaults and checks use it
    const bool tableDefinition =
        create && toks.size() > 1 &&
        (toks[1].isWord("TABLE") || toks[1].isWord("TEMP") || toks[1].isWord("INDEX") || toks[1].isWord("UNIQUE"));
    if (!tableDefinition) {
        tl_unknownTable = false;
        decideConversions(st, s, pb, true);
        if (tl_unknownTable) {
            QStringList parts;
            for (const Tok& t : rawToks)
                parts << (t.k == Tok::Param && t.cls ? t.text + QChar(char16_t(kLiteralMark + t.cls)) : t.text);
            s.source = parts.join(u' ');
        }
    }
    rewriteExpressions(st, pb, !tableDefinition);
    if (pb.native) return errorStatement(pb.native, pb.message);
    std::vector<Nodes> pieces;
    if (st[0].isWord("DELETE")) {
        rewriteDelete(st, s.table);
    } else if (st[0].isWord("UPDATE")) {
        rewriteUpdate(st, s.table);
    } else if (st[0].isWord("INSERT")) {
        if (st.size() > 1 && !st[1].isWord("INTO") && !st[1].isWord("OR")) st.insert(st.begin() + 1, wordNode("INTO"));
        if (st.size() > 2 && isIdent(st[2])) s.table = identValue(st[2].tok);
        for (size_t k = 3; k + 1 < st.size() && k < 6; ++k)
            if (st[k].isKind(Tok::Dot) && isIdent(st[k + 1])) s.table = identValue(st[k + 1].tok);
    } else if (create && st.size() > 2 && (st[1].isWord("TABLE") || (st[1].isWord("TEMP") && st[2].isWord("TABLE")))) {
        rewriteCreateTable(st);
    } else if (st[0].isWord("ALTER") && st.size() > 3 && st[1].isWord("TABLE")) {
        pieces = rewriteAlterAdd(st);
    } else if (st[0].isWord("SELECT")) {
        s.hints = selectHints(st);
    }
    if (pieces.size() > 1) {
        Statement block;
        block.kind = Statement::Block;
        for (const Nodes& p : pieces) {
            Statement one = s;
            one.sql = text(p);
            block.thenBranch.push_back(one);
        }
        return block;
    }
    if (pieces.size() == 1) st = pieces[0];
    s.kind = Statement::Sql;
    s.sql = text(st);
    return s;
}

Statement convert(const Splitter::Raw& raw) {
    switch (raw.kind) {
    case Splitter::Raw::Begin: {
        Statement s;
        s.kind = Statement::Begin;
        s.verb = QStringLiteral("BEGIN");
        return s;
    }
    case Splitter::Raw::Commit: {
        Statement s;
        s.kind = Statement::Commit;
        s.verb = QStringLiteral("COMMIT");
        return s;
    }
    case Splitter::Raw::Rollback: {
        Statement s;
        s.kind = Statement::Rollback;
        s.verb = QStringLiteral("ROLLBACK");
        return s;
    }
    case Splitter::Raw::Block: {
        Statement s;
        s.kind = Statement::Block;
        for (const auto& r : raw.thenB) s.thenBranch.push_back(convert(r));
        return s;
    }
    case Splitter::Raw::If: {
        if (auto p = literalProblems(raw.toks)) return *p;
        Statement s;
        s.kind = Statement::If;
        s.verb = QStringLiteral("IF");
        Toks toks = raw.toks;
        s.paramCount = numberParams(toks);
        bool stray = false;
        Nodes cond = tree(toks, &stray);
        if (stray || cond.empty()) return errorStatement(102, QStringLiteral("Incorrect syntax near ')'."));
        Problem pb;
        decideConversions(cond, s, pb, false);
        rewriteExpressions(cond, pb, true);
        if (pb.native) return errorStatement(pb.native, pb.message);
        Nodes q = {wordNode("SELECT"), wordNode("CASE"), wordNode("WHEN")};
        q.insert(q.end(), cond.begin(), cond.end());
        q.push_back(wordNode("THEN"));
        q.push_back(leaf(makeOp("1", Tok::Number)));
        q.push_back(wordNode("ELSE"));
        q.push_back(leaf(makeOp("0", Tok::Number)));
        q.push_back(wordNode("END"));
        s.sql = text(q);
        for (const auto& r : raw.thenB) s.thenBranch.push_back(convert(r));
        for (const auto& r : raw.elseB) s.elseBranch.push_back(convert(r));
        return s;
    }
    case Splitter::Raw::Simple: break;
    }
    return simpleStatement(raw.toks);
}

// Everything of a statement's tokens its conversion reads: equal keys, equal statements. Each
// token is written as fixed-width fields and its text's length before the text, so no two token
// lists give one key.
void tokenKey(const Toks& toks, QString& key) {
    key.clear();
    auto number = [&](quint32 v) {
        key += QChar(char16_t(v & 0xFFFF));
        key += QChar(char16_t(v >> 16));
    };
    for (const Tok& t : toks) {
        key += QChar(char16_t(t.k));
        key += QChar(char16_t((t.nl ? 1 : 0) | (t.unterminated ? 2 : 0) | (t.date << 2) | (uchar(t.cls) << 8)));
        number(quint32(t.slot));
        number(quint32(t.text.size()));
        key += t.text;
    }
}

int totalParams(const StatementList& list) {
    int n = 0;
    for (const Statement& s : list) n += s.paramCount + totalParams(s.thenBranch) + totalParams(s.elseBranch);
    return n;
}

std::atomic<std::uint64_t> g_tokenized{0};

// Whether the statement a raw one ends could take an INSERT, UPDATE or DELETE that starts the
// next line as its own continuation. Mirrors where the splitter ends a statement: a plain
// statement of its own verb, with no parenthesis or CASE left open and no word that makes the
// next verb part of it ("ON DELETE", "INSTEAD OF INSERT"); anything else counts as open.
bool endsOpen(const Splitter::Raw& raw) {
    switch (raw.kind) {
    case Splitter::Raw::Begin:
    case Splitter::Raw::Commit:
    case Splitter::Raw::Rollback: return false;
    case Splitter::Raw::If:
    case Splitter::Raw::Block: return true;
    case Splitter::Raw::Simple: break;
    }
    const Toks& t = raw.toks;
    if (t.empty() || t[0].k != Tok::Word ||
        !(t[0].up == "INSERT" || t[0].up == "UPDATE" || t[0].up == "DELETE" || t[0].up == "SELECT"))
        return true;
    int depth = 0, caseDepth = 0;
    for (const Tok& x : t) {
        if (x.k == Tok::LParen) ++depth;
        else if (x.k == Tok::RParen && depth > 0) --depth;
        else if (x.k == Tok::Word && depth == 0) {
            if (x.up == "CASE") ++caseDepth;
            else if (x.up == "END" && caseDepth > 0) --caseDepth;
        }
    }
    const Tok& last = t.back();
    const bool joins = last.k == Tok::Comma ||
                       (last.k == Tok::Word && (last.up == "ON" || last.up == "OF" || last.up == "FOR" ||
                                                last.up == "AFTER" || last.up == "BEFORE" || last.up == "INSTEAD"));
    return depth != 0 || caseDepth != 0 || joins;
}

std::shared_ptr<const Program> translateNow(const QString& sql, const SchemaInfo* schema) {
    struct Schema {
        explicit Schema(const SchemaInfo* s) { tl_schema = s; }
        ~Schema() { tl_schema = nullptr; }
    } withSchema(schema);
    auto prog = std::make_shared<Program>();
    // The tokens go into room kept from one translation to the next: a batch of 10,000
    // statements has some 300,000 of them, and memory taken fresh from the system for each such
    // batch costs more than the translation itself. A translation started inside another (none
    // is today) takes room of its own.
    g_tokenized.fetch_add(std::uint64_t(sql.size()), std::memory_order_relaxed);
    thread_local Toks tl_room;
    thread_local bool tl_roomInUse = false;
    Toks ownRoom;
    const bool shared = !tl_roomInUse;
    Toks& toks = shared ? tl_room : ownRoom;
    struct Release {
        bool shared;
        Toks& toks;
        ~Release() {
            if (!shared) return;
            // the tokens' texts go now; the room stays unless it is far larger than usual
            toks.clear();
            if (toks.capacity() > (size_t(1) << 20)) Toks().swap(toks);
            tl_roomInUse = false;
        }
    } release{shared, toks};
    if (shared) tl_roomInUse = true;
    tokenize(sql, toks);
    const Statement tooDeep = errorStatement(191, QStringLiteral("Some part of your SQL statement is nested too deeply. "
                                                                 "Rewrite the query or break it up into smaller queries."));
    if (parenDepth(toks) > kMaxNesting) {
        prog->statements.push_back(tooDeep);
        prog->tooDeep = true;
        return prog;
    }
    // A batch often repeats one statement with other values (the values taken out as parameters,
    // so the statements read alike): each different statement is converted once and copied.
    QHash<QString, Statement> converted;
    QString key;
    Splitter sp(toks);
    sp.each([&](Splitter::Raw&& raw) {
        prog->endsOpen = endsOpen(raw);
        if (raw.kind != Splitter::Raw::Simple) {
            prog->statements.push_back(convert(raw));
            return;
        }
        tokenKey(raw.toks, key);
        auto it = converted.constFind(key);
        if (it == converted.constEnd()) it = converted.insert(key, convert(raw));
        prog->statements.push_back(it.value());
    });
    if (sp.tooDeep()) {
        prog->statements.clear();
        prog->statements.push_back(tooDeep);
        prog->tooDeep = true;
        return prog;
    }
    prog->paramCount = totalParams(prog->statements);
    return prog;
}

// The translations used last: the least recently used goes when the cache is full.
struct Cache {
    static constexpr size_t kCapacity = 4000;
    std::mutex m;
    using Entry = std::pair<QString, std::shared_ptr<const Program>>;
    std::list<Entry> order; // most recent first
    QHash<QString, std::list<Entry>::iterator> map;

    std::shared_ptr<const Program> find(const QString& key) {
        auto it = map.constFind(key);
        if (it == map.constEnd()) return nullptr;
        order.splice(order.begin(), order, it.value());
        return it.value()->second;
    }
    void put(const QString& key, std::shared_ptr<const Program> prog) {
        auto it = map.find(key);
        if (it != map.end()) {
            it.value()->second = std::move(prog);
            order.splice(order.begin(), order, it.value());
            return;
        }
        order.emplace_front(key, std::move(prog));
        map.insert(key, order.begin());
        while (order.size() > kCapacity) {
            map.remove(order.back().first);
            order.pop_back();
        }
    }
    void clear() {
        map.clear();
        order.clear();
    }
};
Cache& cache() {
    static Cache c;
    return c;
}

void describeList(const StatementList& list, QStringList& out) {
    for (const Statement& s : list) {
        switch (s.kind) {
        case Statement::Sql: out << s.sql; break;
        case Statement::Begin: out << QStringLiteral("<BEGIN>"); break;
        case Statement::Commit: out << QStringLiteral("<COMMIT>"); break;
        case Statement::Rollback: out << QStringLiteral("<ROLLBACK>"); break;
        case Statement::Exec: out << QStringLiteral("<EXEC %1/%2>").arg(s.procedure).arg(s.args.size()); break;
        case Statement::Dynamic: out << QStringLiteral("<EXEC (%1)>").arg(s.sql); break;
        case Statement::If: {
            QStringList t, e;
            describeList(s.thenBranch, t);
            describeList(s.elseBranch, e);
            out << QStringLiteral("<IF %1 THEN %2 ELSE %3>").arg(s.sql, t.join("; "), e.join("; "));
            break;
        }
        case Statement::Block: {
            QStringList b;
            describeList(s.thenBranch, b);
            out << b;
            break;
        }
        case Statement::Ignored: out << QStringLiteral("<IGNORED>"); break;
        case Statement::Error: out << QStringLiteral("<ERROR %1>").arg(s.native); break;
        }
    }
}

} // namespace

std::shared_ptr<const Program> translate(const QString& sql, bool useCache) { return translate(sql, nullptr, useCache); }

namespace {

bool isDmlVerb(QStringView w) {
    return w.compare(QLatin1String("INSERT"), Qt::CaseInsensitive) == 0 ||
           w.compare(QLatin1String("UPDATE"), Qt::CaseInsensitive) == 0 ||
           w.compare(QLatin1String("DELETE"), Qt::CaseInsensitive) == 0;
}

// Where the statements of a batch start on lines of their own: the first word of a line, outside
// quotes, comments and parentheses, is INSERT, UPDATE or DELETE. Read as the tokenizer reads the
// text; empty when it holds a form whose tokens reach across that reading (ODBC escapes, Access
// dates and temporary tables with "#"), so such a text is translated as a whole.
std::vector<qsizetype> statementLines(const QString& s) {
    std::vector<qsizetype> starts;
    const QChar* p = s.constData();
    const qsizetype n = s.size();
    int depth = 0;
    bool lineStart = true;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = p[i];
        if (c == u'\n' || c == u'\r') {
            lineStart = true;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && p[i + 1] == u'-') {
            while (i < n && p[i] != u'\n' && p[i] != u'\r') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && p[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == u'{' || c == u'#') return {};
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (p[j] == close) {
                    if (j + 1 < n && p[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j < n ? j + 1 : n;
            lineStart = false;
            continue;
        }
        if (c == u'(') ++depth;
        else if (c == u')' && depth > 0) --depth;
        if (wordChar(c)) {
            qsizetype j = i + 1;
            while (j < n && wordChar(p[j])) ++j;
            if (lineStart && depth == 0 && wordStart(c) && isDmlVerb(QStringView(p + i, j - i))) starts.push_back(i);
            lineStart = false;
            i = j;
            continue;
        }
        lineStart = false;
        ++i;
    }
    return starts;
}

std::shared_ptr<const Program> cachedTranslation(const QString& key, const QString& sql, const SchemaInfo* schema) {
    Cache& c = cache();
    {
        std::lock_guard<std::mutex> l(c.m);
        if (auto hit = c.find(key)) return hit;
    }
    auto prog = translateNow(sql, schema);
    std::lock_guard<std::mutex> l(c.m);
    c.put(key, prog);
    return prog;
}

QString cacheKey(const QString& schemaKey, QStringView sql) {
    QString key;
    key.reserve(schemaKey.size() + sql.size() + 1);
    key += schemaKey;
    key += QChar(0x1F);
    key += sql;
    return key;
}

constexpr size_t kPiecesKept = 64;

// A batch translated statement by statement: the statements that read alike (their literals
// taken out) are translated once, and no token of the rest is made. What a statement means never
// depends on the statements around it except through the splitting, so the pieces are only cut
// where the statement before is closed; from the first open one on, the rest of the text is
// translated as one.
std::shared_ptr<const Program> translatePieces(const QString& sql, const std::vector<qsizetype>& cuts,
                                               const QString& schemaKey, const SchemaInfo* schema) {
    auto prog = std::make_shared<Program>();
    prog->parts.reserve(cuts.size());
    // A long batch keeps its pieces to itself: thousands of them would push the program's own
    // statements out of the shared cache.
    const bool shared = cuts.size() <= kPiecesKept;
    QHash<QString, std::shared_ptr<const Program>> seen;
    for (size_t k = 0; k < cuts.size(); ++k) {
        const qsizetype from = cuts[k];
        const qsizetype to = k + 1 < cuts.size() ? cuts[k + 1] : sql.size();
        std::shared_ptr<const Program> piece;
        const QString text = sql.mid(from, to - from);
        auto it = seen.constFind(text);
        if (it != seen.constEnd()) {
            piece = it.value();
        } else {
            piece = shared ? cachedTranslation(cacheKey(schemaKey, text), text, schema) : translateNow(text, schema);
            seen.insert(text, piece);
        }
        if (piece->endsOpen && k + 1 < cuts.size()) {
            // the next line may belong to it: the rest as one text
            piece = translateNow(sql.mid(from), schema);
            k = cuts.size();
        }
        if (piece->tooDeep) return translateNow(sql, schema);
        prog->paramCount += piece->paramCount;
        prog->endsOpen = piece->endsOpen;
        prog->parts.push_back(std::move(piece));
    }
    return prog;
}

} // namespace

namespace {
std::atomic<std::uint64_t> g_requested{0};
}

std::uint64_t translationsRequested() { return g_requested.load(std::memory_order_relaxed); }

std::shared_ptr<const Program> translate(const QString& sql, const SchemaInfo* schema, bool useCache) {
    g_requested.fetch_add(1, std::memory_order_relaxed);
    if (!useCache) return translateNow(sql, schema);
    const QString schemaKey = schema ? schema->key() : QString();
    std::vector<qsizetype> cuts = statementLines(sql);
    if (!cuts.empty()) {
        // what comes before the first statement line is a piece of its own unless it is blank
        bool blank = true;
        for (qsizetype i = 0; i < cuts.front() && blank; ++i) blank = sql.at(i).isSpace();
        if (!blank) cuts.insert(cuts.begin(), 0);
        if (cuts.size() > 1) return translatePieces(sql, cuts, schemaKey, schema);
    }
    // the text first: a translation depends on the schema only through the columns it looked up
    return cachedTranslation(cacheKey(schemaKey, sql), sql, schema);
}

std::uint64_t charactersTokenized() { return g_tokenized.load(std::memory_order_relaxed); }

void clearTranslationCache() {
    std::lock_guard<std::mutex> l(cache().m);
    cache().clear();
}

size_t translationCacheSize() {
    std::lock_guard<std::mutex> l(cache().m);
    return cache().order.size();
}

std::vector<const Statement*> statementsOf(const Program& program) {
    std::vector<const Statement*> out;
    for (const Statement& s : program.statements) out.push_back(&s);
    for (const auto& part : program.parts)
        for (const Statement& s : part->statements) out.push_back(&s);
    return out;
}

QString describe(const Program& program) {
    QStringList out;
    describeList(program.statements, out);
    for (const auto& part : program.parts) describeList(part->statements, out);
    return out.join(QStringLiteral("; "));
}

} // namespace ado::sqlite
