/*
 * Cuts a token stream into statements, turns their tokens into trees of groups and writes trees
 * back as text. statement() takes one statement at the current position and calls itself for the
 * bodies of IF and BEGIN blocks; plain statements and IF conditions go through collect(), which
 * asks boundary() whether the next word starts something new. The splitting methods share the
 * position m_i, and statement() reads a token at once, so its callers first make sure that one is
 * left. In a tree, inner commas and words are hidden inside group nodes from code that works on
 * one level.
 */
#include "platform/ado/sqlite/TranslatorInternal.h"

namespace ado::sqlite::detail {

// ---------------------------------------------------------------------------------------------
// Statement splitting

static const QSet<QString>& statementStarts() {
    static const QSet<QString> s = {"SELECT",  "INSERT", "UPDATE",   "DELETE",   "EXEC",  "EXECUTE", "IF",
                                    "BEGIN",   "COMMIT", "ROLLBACK", "CREATE",   "DROP",  "ALTER",   "SET",
                                    "DECLARE", "PRINT",  "GO",       "TRUNCATE", "MERGE", "RETURN",  "SAVE",
                                    "USE",     "GRANT",  "REVOKE",   "DENY"};
    return s;
}

// Words that begin a statement of SQL itself (anything else at the start is a procedure call).
const QSet<QString>& sqlVerbs() {
    static const QSet<QString> s = {"SELECT",  "INSERT",    "UPDATE",  "DELETE",  "CREATE",   "DROP",    "ALTER",  "WITH",
                                    "VALUES",  "PRAGMA",    "REPLACE", "ANALYZE", "VACUUM",   "REINDEX", "ATTACH", "DETACH",
                                    "EXPLAIN", "SAVEPOINT", "RELEASE", "MERGE",   "TRUNCATE", "GRANT",   "REVOKE", "DENY",
                                    "USE",     "RETURN",    "DECLARE", "SET",     "PRINT",    "GO"};
    return s;
}

// A GO counts as a separator only when its token has nl set; any other GO stays and opens a
// statement. The result tells whether a token is left, which statement() takes for granted.
bool Splitter::skipSeparators() {
    while (!atEnd() && (cur().k == Tok::Semi || (cur().isWord("GO") && cur().nl))) ++m_i;
    return !atEnd();
}

bool Splitter::isTranWord(size_t at) const {
    return at < m_t.size() && m_t[at].k == Tok::Word &&
           (m_t[at].up == "TRAN" || m_t[at].up == "TRANSACTION" || m_t[at].up == "WORK" || m_t[at].up == "DISTRIBUTED");
}

// Consumes an optional transaction name (a word that does not start a statement).
void Splitter::skipTranName() {
    // ELSE and END are not in statementStarts(), so they need their own test: in "IF a = 1 COMMIT
    // ELSE ..." the ELSE would otherwise be eaten as the transaction's name. A word with nl set is
    // not taken either.
    if (!atEnd() && (cur().k == Tok::Word || cur().k == Tok::Quoted) && !statementStarts().contains(cur().up) &&
        cur().up != "ELSE" && cur().up != "END" && !cur().nl)
        ++m_i;
}

Splitter::Raw Splitter::statement() {
    Raw r;
    // Each nested IF or BEGIN costs one recursion. At the limit the position jumps to the end, so
    // the enclosing loops see atEnd() and unwind, and m_tooDeep records why.
    if (m_depth >= kMaxNesting) {
        m_tooDeep = true;
        m_i = m_t.size();
        return r;
    }
    struct Deeper {
        int& d;
        explicit Deeper(int& x) : d(x) { ++d; }
        ~Deeper() { --d; }
    } deeper(m_depth);
    const Tok& first = cur();
    if (first.k == Tok::Word) {
        if (first.up == "IF") {
            ++m_i;
            r.kind = Raw::If;
            // The condition ends at the first statement word outside parentheses: in "IF EXISTS
            // (SELECT 1) DELETE t" the inner SELECT is passed over and DELETE ends it.
            r.toks = collect(true);
            skipSemis();
            // One call covers a whole branch, as BEGIN ... END comes back as a single Block. With
            // nested IFs the inner call looks for an ELSE first, so an ELSE belongs to the nearest
            // IF.
            if (!atEnd() && !cur().isWord("ELSE") && !cur().isWord("END")) r.thenB.push_back(statement());
            skipSemis();
            if (!atEnd() && cur().isWord("ELSE")) {
                ++m_i;
                skipSemis();
                if (!atEnd()) r.elseB.push_back(statement());
            }
            return r;
        }
        if (first.up == "BEGIN") {
            if (isTranWord(m_i + 1)) {
                m_i += 2;
                // DISTRIBUTED was counted as the second word, so in BEGIN DISTRIBUTED TRAN the
                // TRAN is still ahead.
                if (m_t[m_i - 1].up == "DISTRIBUTED" && isTranWord(m_i)) ++m_i;
                skipTranName();
                r.kind = Raw::Begin;
                return r;
            }
            ++m_i;
            r.kind = Raw::Block;
            while (skipSeparators()) {
                if (cur().isWord("END")) {
                    ++m_i;
                    break;
                }
                r.thenB.push_back(statement());
            }
            return r;
        }
        if (first.up == "COMMIT" || first.up == "ROLLBACK") {
            r.kind = first.up == "COMMIT" ? Raw::Commit : Raw::Rollback;
            ++m_i;
            if (isTranWord(m_i)) {
                ++m_i;
                skipTranName();
            }
            return r;
        }
    }
    r.kind = Raw::Simple;
    r.toks = collect(false);
    return r;
}

// Leaves a GO where it is, so an ELSE after a GO is not joined to the IF before it.
void Splitter::skipSemis() {
    while (!atEnd() && cur().k == Tok::Semi) ++m_i;
}

// Tokens of one statement (or of an IF condition) up to the start of the next statement.
Toks Splitter::collect(bool condition) {
    Toks out;
    out.reserve(32);
    // boundary() is asked only while all three counters are zero: inside parentheses, a CASE or a
    // trigger body the words belong to the current statement.
    int depth = 0, caseDepth = 0, blockDepth = 0;
    QString first;
    bool sawValues = false, sawSet = false, sawSelect = false, sawMain = false, trigger = false;
    const size_t start = m_i;
    while (!atEnd()) {
        const Tok& t = cur();
        // the BEGIN of a trigger opens its body; it starts no statement of its own
        const bool triggerBody = trigger && t.k == Tok::Word && t.up == "BEGIN";
        // The opening word is not tested, or a statement would end before it began; a condition is
        // tested from its first token because its IF is already consumed.
        if ((m_i > start || condition) && !triggerBody) {
            if (depth == 0 && caseDepth == 0 && blockDepth == 0 &&
                boundary(t, first, out, condition, sawValues, sawSet, sawSelect, sawMain))
                break;
        }
        if (t.k == Tok::Semi && depth == 0 && blockDepth == 0) {
            ++m_i;
            break;
        }
        if (t.k == Tok::LParen) ++depth;
        else if (t.k == Tok::RParen && depth > 0) --depth;
        else if (t.k == Tok::Word && depth == 0) {
            if (first.isEmpty()) first = t.up;
            if (t.up == "CASE") ++caseDepth;
            else if (t.up == "END") {
                // END closes an open CASE before it closes a BEGIN. In a trigger body "BEGIN
                // UPDATE t SET a = CASE WHEN b THEN 1 END; END" the first END only lowers
                // caseDepth, the second brings blockDepth from 1 to 0 and completes the statement.
                if (caseDepth > 0) --caseDepth;
                else if (blockDepth > 0 && --blockDepth == 0) {
                    out.push_back(t);
                    ++m_i;
                    break;
                }
            } else if (t.up == "BEGIN" && trigger) {
                ++blockDepth;
            } else if (t.up == "TRIGGER" && first == "CREATE") {
                trigger = true;
            } else if (t.up == "VALUES") {
                sawValues = true;
            } else if (t.up == "SET") {
                sawSet = true;
            } else if (t.up == "SELECT") {
                sawSelect = true;
                // The flag is set after boundary() has seen the word, so in "WITH c AS (SELECT 1)
                // SELECT * FROM c SELECT 2" the SELECT after the parentheses is accepted as the
                // main one and the last SELECT ends the statement.
                if (first == "WITH") sawMain = true;
            } else if ((t.up == "INSERT" || t.up == "UPDATE" || t.up == "DELETE") && first == "WITH" && m_i > start) {
                sawMain = true;
            }
        } else if (first.isEmpty() && (t.k == Tok::Quoted || t.k == Tok::LParen)) {
            first = QStringLiteral("?");
        }
        out.push_back(t);
        ++m_i;
    }
    return out;
}

// sofar holds the tokens already taken, and the flags tell what they contained. After the general
// tests, each false marks a statement word used inside another statement.
bool Splitter::boundary(const Tok& t, const QString& first, const Toks& sofar, bool condition, bool sawValues, bool sawSet,
                        bool sawSelect, bool sawMain) const {
    if (t.k != Tok::Word) return false;
    const QString& w = t.up;
    if (w == "END" || w == "ELSE") return true;
    if (!statementStarts().contains(w)) return false;
    if (condition) return true;
    const QString prev = sofar.empty() ? QString() : sofar.back().up;
    // Here SELECT, INSERT or EXECUTE name permissions, as in "GRANT SELECT, INSERT ON t TO u".
    const bool grant = first == "GRANT" || first == "REVOKE" || first == "DENY";
    if (w == "SELECT") {
        if (grant) return false;
        if (prev == "UNION" || prev == "ALL" || prev == "EXCEPT" || prev == "INTERSECT" || prev == "AS") return false;
        // The first SELECT feeds the INSERT; after VALUES or that SELECT another one is a new
        // statement, so "INSERT INTO t VALUES (1) SELECT 2" gives two.
        if (first == "INSERT" && !sawValues && !sawSelect) return false;
        if (first == "WITH" && !sawMain) return false;
        return true;
    }
    if (w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "MERGE") {
        if (grant) return false;
        // Covers ON DELETE in a foreign key and the events of a trigger, where "AFTER INSERT,
        // UPDATE" needs the comma test for its second word.
        if (prev == "ON" || prev == "OF" || prev == "FOR" || prev == "AFTER" || prev == "BEFORE" || prev == "INSTEAD" ||
            (!sofar.empty() && sofar.back().k == Tok::Comma && first == "CREATE"))
            return false;
        if (first == "WITH" && !sawMain) return false;
        return true;
    }
    if (w == "SET") {
        if (first == "UPDATE" && !sawSet) return false;
        // ON DELETE SET NULL in a foreign key.
        if (prev == "DELETE" || prev == "UPDATE") return false;
        return true;
    }
    if (w == "EXEC" || w == "EXECUTE") {
        if (grant) return false;
        if (first == "INSERT" && !sawValues && !sawSelect) return false;
        return true;
    }
    if (w == "IF") {
        // DROP TABLE IF EXISTS t is one statement.
        return !(prev == "TABLE" || prev == "VIEW" || prev == "INDEX" || prev == "TRIGGER" || prev == "PROCEDURE" ||
                 prev == "PROC" || prev == "FUNCTION");
    }
    if (w == "DROP" || w == "ALTER" || w == "CREATE") {
        // ALTER TABLE t DROP COLUMN c carries such a word inside it.
        if (first == "ALTER") return false;
        return true;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// A statement as a tree of parenthesised groups

static Nodes buildTree(const Toks& toks, size_t& i, bool inner, bool& stray) {
    // The index is shared by the recursion, so the outer level resumes right after the ")" that
    // ended its group. A group left open ends with the tokens and is not reported through stray.
    Nodes out;
    while (i < toks.size()) {
        const Tok& t = toks[i];
        if (t.k == Tok::LParen) {
            ++i;
            Node g;
            g.group = true;
            g.tok = t;
            g.kids = buildTree(toks, i, true, stray);
            out.push_back(std::move(g));
            continue;
        }
        if (t.k == Tok::RParen) {
            ++i;
            if (inner) return out;
            stray = true; // a ")" that closes nothing: the statement is refused
            continue;
        }
        Node n;
        n.tok = t;
        out.push_back(std::move(n));
        ++i;
    }
    return out;
}

Nodes tree(const Toks& toks, bool* stray) {
    size_t i = 0;
    bool s = false;
    Nodes out = buildTree(toks, i, false, s);
    if (stray) *stray = s;
    return out;
}

// The deepest nesting of parentheses in a token list.
int parenDepth(const Toks& toks) {
    int depth = 0, deepest = 0;
    for (const Tok& t : toks) {
        if (t.k == Tok::LParen) deepest = std::max(deepest, ++depth);
        else if (t.k == Tok::RParen && depth > 0) --depth;
    }
    return deepest;
}

Node leaf(const Tok& t) {
    Node n;
    n.tok = t;
    return n;
}
Node wordNode(const QString& w) { return leaf(makeWord(w)); }
Node opNode(const QString& o, Tok::K k) { return leaf(makeOp(o, k)); }
Node groupNode(Nodes kids) {
    Node g;
    g.group = true;
    g.tok = makeOp(QStringLiteral("("), Tok::LParen);
    g.kids = std::move(kids);
    return g;
}

static void flatten(const Nodes& nodes, QString& out, const Tok*& prev);

static void emitTok(const Tok& t, QString& out, const Tok*& prev) {
    if (prev) {
        // The source's spacing is not kept but rebuilt from neighbouring tokens: f ( x , 1 ) comes
        // out as f(x, 1), while SELECT keeps a space before a parenthesis.
        const bool tight = t.k == Tok::RParen || t.k == Tok::Comma || t.k == Tok::Dot || prev->k == Tok::LParen ||
                           prev->k == Tok::Dot ||
                           (t.k == Tok::LParen && (prev->k == Tok::Word || prev->k == Tok::Quoted) &&
                            !statementStarts().contains(prev->up) && !separatorWords().contains(prev->up));
        if (!tight) out += u' ';
    }
    out += t.text;
    prev = &t;
}

static const Tok& closeParen() {
    // prev keeps the address of the last token written, so that token must outlive the call; a
    // static one does.
    static const Tok t = makeOp(QStringLiteral(")"), Tok::RParen);
    return t;
}

static void flatten(const Nodes& nodes, QString& out, const Tok*& prev) {
    for (const Node& n : nodes) {
        emitTok(n.tok, out, prev);
        if (n.group) {
            flatten(n.kids, out, prev);
            emitTok(closeParen(), out, prev);
        }
    }
}

QString text(const Nodes& nodes) {
    QString out;
    out.reserve(128);
    const Tok* prev = nullptr;
    flatten(nodes, out, prev);
    return out;
}

// Splits a level at its commas.
std::vector<Nodes> splitCommas(const Nodes& nodes) {
    // Starts with one part, so an empty level gives one empty part and "a,,b" gives three with an
    // empty middle; callers have to expect empty parts.
    std::vector<Nodes> parts(1);
    for (const Node& n : nodes) {
        if (n.isKind(Tok::Comma)) parts.emplace_back();
        else parts.back().push_back(n);
    }
    return parts;
}

Nodes joinCommas(const std::vector<Nodes>& parts) {
    Nodes out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.push_back(opNode(QStringLiteral(","), Tok::Comma));
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

} // namespace ado::sqlite::detail
