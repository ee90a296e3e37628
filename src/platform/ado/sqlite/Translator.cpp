#include "platform/ado/sqlite/Translator.h"
#include "platform/ado/DateText.h"
#include "platform/ado/Procedures.h"
#include <QHash>
#include <QSet>
#include <charconv>
#include <cstring>
#include <list>
#include <optional>
#include <mutex>

namespace ado::sqlite {

namespace dt = ado::datetext;

namespace {

// ---------------------------------------------------------------------------------------------
// Tokens

struct Tok {
    enum K : unsigned char { Word, Quoted, String, Number, Op, Param, Var, LParen, RParen, Comma, Semi, LBrace, RBrace, Dot };
    K k = Word;
    bool nl = false;          // a line break came before it
    unsigned char date = 0;   // String: 1 = wholly a date (day first, "yyyymmdd hh:mm", ISO with 'T'); 2 = an impossible one
    char cls = 0;             // Param: the class of the literal it stands for (0: a "?" of the caller)
    int slot = -1;            // Param: its number in the statement, from 0
    bool unterminated = false;
    QString text;             // as it goes out
    QString up;               // Word / Var: upper case
    bool isWord(const char* w) const { return k == Word && up == QLatin1String(w); }
};

using Toks = std::vector<Tok>;

inline bool wordStart(QChar c) { return c.isLetter() || c == u'_'; }
inline bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@'; }

Tok makeWord(const QString& text) {
    Tok t;
    t.k = Tok::Word;
    t.text = text;
    t.up = text.toUpper();
    return t;
}
Tok makeOp(const QString& text, Tok::K k = Tok::Op) {
    Tok t;
    t.k = k;
    t.text = text;
    return t;
}
Tok makeString(const QString& value) {
    Tok t;
    t.k = Tok::String;
    QString v = value;
    v.replace(u'\'', QLatin1String("''"));
    t.text = u'\'' + v + u'\'';
    return t;
}
QString stringValue(const Tok& t) {
    QString s = t.text.mid(1, t.text.size() - 2);
    s.replace(QLatin1String("''"), QLatin1String("'"));
    return s;
}
QString identValue(const Tok& t) {
    if (t.k == Tok::Quoted) {
        QString s = t.text.mid(1, t.text.size() - 2);
        s.replace(QLatin1String("\"\""), QLatin1String("\""));
        return s;
    }
    return t.text;
}

// Reads a quoted literal that is wholly a date in the day-first form (or SQL Server's "yyyymmdd
// hh:mm", or ISO with a 'T').
dt::DayFirst literalDate(const QString& v, dt::Parts& p) {
    if (v.size() < 6 || v.size() > 30 || !v.at(0).isDigit()) return dt::DayFirst::NotADate;
    if (v.contains(u'/')) return dt::parseDayFirst(v, p);
    if (v.size() > 8 && v.at(8) == u' ') return dt::parseCompact(v, p, true);
    if (v.size() > 10 && v.at(10) == u'T' && dt::parseIso(v, p)) return dt::DayFirst::Valid;
    return dt::DayFirst::NotADate;
}

// Marks a literal that is a date if what it meets is one; it is converted only there.
void markDateLiteral(Tok& t) {
    dt::Parts p;
    const dt::DayFirst r = literalDate(t.text.mid(1, t.text.size() - 2), p);
    if (r == dt::DayFirst::Valid) t.date = 1;
    else if (r == dt::DayFirst::OutOfRange) t.date = 2;
}

// "?" followed by kLiteralMark + class stands for a literal parameterize() took out of the text.
constexpr char16_t kLiteralMark = 0xE000;

Toks tokenize(const QString& s) {
    Toks out;
    out.reserve(s.size() / 4 + 8);
    const qsizetype n = s.size();
    qsizetype i = 0;
    bool nl = true;
    auto push = [&](Tok&& t) {
        t.nl = nl;
        nl = false;
        out.push_back(std::move(t));
    };
    while (i < n) {
        const QChar c = s.at(i);
        if (c == u'\n' || c == u'\r') {
            nl = true;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            while (i < n && s.at(i) != u'\n' && s.at(i) != u'\r') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        // N'text' is an ordinary literal here
        if ((c == u'N' || c == u'n') && i + 1 < n && s.at(i + 1) == u'\'' &&
            (i == 0 || !wordChar(s.at(i - 1)))) {
            ++i;
            continue;
        }
        if (c == u'\'') {
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == u'\'') {
                    if (j + 1 < n && s.at(j + 1) == u'\'') {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            Tok t;
            t.k = Tok::String;
            if (closed) {
                t.text = s.mid(i, j - i + 1);
                markDateLiteral(t);
                i = j + 1;
            } else {
                t.text = s.mid(i) + u'\'';
                t.unterminated = true;
                i = n;
            }
            push(std::move(t));
            continue;
        }
        if (c == u'"' || c == u'[') {
            const QChar close = c == u'"' ? u'"' : u']';
            qsizetype j = i + 1;
            QString inner;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == close) {
                    if (j + 1 < n && s.at(j + 1) == close) {
                        inner += close;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                inner += s.at(j);
                ++j;
            }
            Tok t;
            t.k = Tok::Quoted;
            t.unterminated = !closed;
            inner.replace(QLatin1String("\""), QLatin1String("\"\""));
            t.text = u'"' + inner + u'"';
            t.up = inner.toUpper();
            i = closed ? j + 1 : n;
            push(std::move(t));
            continue;
        }
        if (c == u'#') {
            // Access date literal #dd/mm/yyyy[ hh:mm[:ss]]#
            const qsizetype end = s.indexOf(u'#', i + 1);
            if (end > i + 1 && end - i < 32) {
                const QString v = s.mid(i + 1, end - i - 1).trimmed();
                dt::Parts p;
                dt::DayFirst r = dt::parseDayFirst(v, p);
                if (r == dt::DayFirst::NotADate && dt::parseIso(v, p)) r = dt::DayFirst::Valid;
                if (r != dt::DayFirst::NotADate) {
                    Tok t = makeString(r == dt::DayFirst::Valid ? dt::isoText(p) : v);
                    if (r == dt::DayFirst::OutOfRange) t.date = 2;
                    i = end + 1;
                    push(std::move(t));
                    continue;
                }
            }
            // a temporary table name
            qsizetype j = i + 1;
            while (j < n && wordChar(s.at(j))) ++j;
            Tok t;
            t.k = Tok::Quoted;
            t.text = u'"' + s.mid(i, j - i) + u'"';
            t.up = s.mid(i, j - i).toUpper();
            i = j;
            push(std::move(t));
            continue;
        }
        if (c == u'@') {
            qsizetype j = i + 1;
            if (j < n && s.at(j) == u'@') ++j;
            while (j < n && wordChar(s.at(j))) ++j;
            Tok t;
            t.k = Tok::Var;
            t.text = s.mid(i, j - i);
            t.up = t.text.toUpper();
            i = j;
            push(std::move(t));
            continue;
        }
        if (wordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && wordChar(s.at(j))) ++j;
            push(makeWord(s.mid(i, j - i)));
            i = j;
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && s.at(i + 1).isDigit())) {
            qsizetype j = i;
            if (c == u'0' && i + 1 < n && (s.at(i + 1) == u'x' || s.at(i + 1) == u'X')) {
                j = i + 2;
                while (j < n && isxdigit(s.at(j).toLatin1())) ++j;
                Tok t;
                t.k = Tok::String;
                t.text = QStringLiteral("X'") + s.mid(i + 2, j - i - 2) + u'\'';
                i = j;
                push(std::move(t));
                continue;
            }
            while (j < n && s.at(j).isDigit()) ++j;
            if (j < n && s.at(j) == u'.') {
                ++j;
                while (j < n && s.at(j).isDigit()) ++j;
            }
            if (j < n && (s.at(j) == u'e' || s.at(j) == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s.at(k) == u'+' || s.at(k) == u'-')) ++k;
                if (k < n && s.at(k).isDigit()) {
                    j = k;
                    while (j < n && s.at(j).isDigit()) ++j;
                }
            }
            Tok t;
            t.k = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
            push(std::move(t));
            continue;
        }
        switch (c.unicode()) {
        case u'(': push(makeOp(QStringLiteral("("), Tok::LParen)); ++i; continue;
        case u')': push(makeOp(QStringLiteral(")"), Tok::RParen)); ++i; continue;
        case u',': push(makeOp(QStringLiteral(","), Tok::Comma)); ++i; continue;
        case u';': push(makeOp(QStringLiteral(";"), Tok::Semi)); ++i; continue;
        case u'{': push(makeOp(QStringLiteral("{"), Tok::LBrace)); ++i; continue;
        case u'}': push(makeOp(QStringLiteral("}"), Tok::RBrace)); ++i; continue;
        case u'.': push(makeOp(QStringLiteral("."), Tok::Dot)); ++i; continue;
        case u'?': {
            Tok t = makeOp(QStringLiteral("?"), Tok::Param);
            // a literal taken out of the text: its class follows as a private-use character
            if (i + 1 < n && s.at(i + 1).unicode() >= kLiteralMark && s.at(i + 1).unicode() < kLiteralMark + 0x80) {
                t.cls = char(s.at(i + 1).unicode() - kLiteralMark);
                ++i;
            }
            push(std::move(t));
            ++i;
            continue;
        }
        default: break;
        }
        if (i + 1 < n) {
            const QString two = s.mid(i, 2);
            static const QStringList twos = {"<=", ">=", "<>", "!=", "!<", "!>", "||", "=="};
            if (twos.contains(two)) {
                QString t = two;
                if (t == QLatin1String("!<")) t = QStringLiteral(">=");
                else if (t == QLatin1String("!>")) t = QStringLiteral("<=");
                push(makeOp(t));
                i += 2;
                continue;
            }
        }
        push(makeOp(QString(c)));
        ++i;
    }
    // ODBC escapes: {ts '...'}, {d '...'}, {t '...'}, {fn ...}, {oj ...}
    Toks res;
    res.reserve(out.size());
    int braceSkip = 0;
    for (size_t k = 0; k < out.size(); ++k) {
        Tok& t = out[k];
        if (t.k == Tok::LBrace && k + 1 < out.size() && out[k + 1].k == Tok::Word) {
            const QString& w = out[k + 1].up;
            if ((w == "TS" || w == "D" || w == "T") && k + 3 < out.size() && out[k + 2].k == Tok::String &&
                out[k + 3].k == Tok::RBrace) {
                Tok lit = out[k + 2];
                QString v = stringValue(lit);
                dt::Parts p;
                if (w != "T" && dt::parseIso(v, p)) v = dt::isoText(p);
                lit = makeString(v);
                lit.nl = t.nl;
                res.push_back(lit);
                k += 3;
                continue;
            }
            if (w == "FN" || w == "OJ") {
                ++braceSkip;
                ++k;
                continue;
            }
        }
        if (t.k == Tok::RBrace && braceSkip > 0) {
            --braceSkip;
            continue;
        }
        res.push_back(std::move(t));
    }
    return res;
}

// ---------------------------------------------------------------------------------------------
// Statement splitting

const QSet<QString>& statementStarts() {
    static const QSet<QString> s = {"SELECT", "INSERT", "UPDATE", "DELETE", "EXEC", "EXECUTE", "IF", "BEGIN",
                                    "COMMIT", "ROLLBACK", "CREATE", "DROP", "ALTER", "SET", "DECLARE", "PRINT",
                                    "GO", "TRUNCATE", "MERGE", "RETURN", "SAVE", "USE", "GRANT", "REVOKE", "DENY"};
    return s;
}

// Words that begin a statement of SQL itself (anything else at the start is a procedure call).
const QSet<QString>& sqlVerbs() {
    static const QSet<QString> s = {"SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "ALTER", "WITH",
                                    "VALUES", "PRAGMA", "REPLACE", "ANALYZE", "VACUUM", "REINDEX", "ATTACH",
                                    "DETACH", "EXPLAIN", "SAVEPOINT", "RELEASE", "MERGE", "TRUNCATE", "GRANT",
                                    "REVOKE", "DENY", "USE", "RETURN", "DECLARE", "SET", "PRINT", "GO"};
    return s;
}

// Deeper nesting (IF in IF, BEGIN in BEGIN, parentheses in parentheses) is refused as the server
// refuses it, before any recursion over it could exhaust the stack.
constexpr int kMaxNesting = 128;

class Splitter {
public:
    explicit Splitter(const Toks& t) : m_t(t) {}

    // A raw statement: a token range, or a structured step.
    struct Raw {
        enum Kind { Simple, If, Block, Begin, Commit, Rollback } kind = Simple;
        Toks toks;             // Simple: the statement; If: the condition
        std::vector<Raw> thenB, elseB;
    };

    std::vector<Raw> batch() {
        std::vector<Raw> out;
        while (skipSeparators()) out.push_back(statement());
        return out;
    }

    // IF and BEGIN ... END blocks nested deeper than the server takes them.
    bool tooDeep() const { return m_tooDeep; }

private:
    const Toks& m_t;
    size_t m_i = 0;
    int m_depth = 0;
    bool m_tooDeep = false;

    bool atEnd() const { return m_i >= m_t.size(); }
    const Tok& cur() const { return m_t[m_i]; }
    bool skipSeparators() {
        while (!atEnd() && (cur().k == Tok::Semi || (cur().isWord("GO") && cur().nl))) ++m_i;
        return !atEnd();
    }

    bool isTranWord(size_t at) const {
        return at < m_t.size() && m_t[at].k == Tok::Word &&
               (m_t[at].up == "TRAN" || m_t[at].up == "TRANSACTION" || m_t[at].up == "WORK" ||
                m_t[at].up == "DISTRIBUTED");
    }

    // Consumes an optional transaction name (a word that does not start a statement).
    void skipTranName() {
        if (!atEnd() && (cur().k == Tok::Word || cur().k == Tok::Quoted) && !statementStarts().contains(cur().up) &&
            cur().up != "ELSE" && cur().up != "END" && !cur().nl)
            ++m_i;
    }

    Raw statement() {
        Raw r;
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
            if (first.up == "IF" ) {
                ++m_i;
                r.kind = Raw::If;
                r.toks = collect(true);
                skipSemis();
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

    void skipSemis() {
        while (!atEnd() && cur().k == Tok::Semi) ++m_i;
    }

    // Tokens of one statement (or of an IF condition) up to the start of the next statement.
    Toks collect(bool condition) {
        Toks out;
        int depth = 0, caseDepth = 0, blockDepth = 0;
        QString first;
        bool sawValues = false, sawSet = false, sawSelect = false, sawMain = false, trigger = false;
        const size_t start = m_i;
        while (!atEnd()) {
            const Tok& t = cur();
            // the BEGIN of a trigger opens its body; it starts no statement of its own
            const bool triggerBody = trigger && t.k == Tok::Word && t.up == "BEGIN";
            if ((m_i > start || condition) && !triggerBody) {
                if (depth == 0 && caseDepth == 0 && blockDepth == 0 && boundary(t, first, out, condition, sawValues, sawSet, sawSelect, sawMain))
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

    bool boundary(const Tok& t, const QString& first, const Toks& sofar, bool condition, bool sawValues,
                  bool sawSet, bool sawSelect, bool sawMain) const {
        if (t.k != Tok::Word) return false;
        const QString& w = t.up;
        if (w == "END" || w == "ELSE") return true;
        if (!statementStarts().contains(w)) return false;
        if (condition) return true;
        const QString prev = sofar.empty() ? QString() : sofar.back().up;
        const bool grant = first == "GRANT" || first == "REVOKE" || first == "DENY";
        if (w == "SELECT") {
            if (grant) return false;
            if (prev == "UNION" || prev == "ALL" || prev == "EXCEPT" || prev == "INTERSECT" || prev == "AS") return false;
            if (first == "INSERT" && !sawValues && !sawSelect) return false;
            if (first == "WITH" && !sawMain) return false;
            return true;
        }
        if (w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "MERGE") {
            if (grant) return false;
            if (prev == "ON" || prev == "OF" || prev == "FOR" || prev == "AFTER" || prev == "BEFORE" ||
                prev == "INSTEAD" || (!sofar.empty() && sofar.back().k == Tok::Comma && first == "CREATE"))
                return false;
            if (first == "WITH" && !sawMain) return false;
            return true;
        }
        if (w == "SET") {
            if (first == "UPDATE" && !sawSet) return false;
            if (prev == "DELETE" || prev == "UPDATE") return false;
            return true;
        }
        if (w == "EXEC" || w == "EXECUTE") {
            if (grant) return false;
            if (first == "INSERT" && !sawValues && !sawSelect) return false;
            return true;
        }
        if (w == "IF") {
            return !(prev == "TABLE" || prev == "VIEW" || prev == "INDEX" || prev == "TRIGGER" ||
                     prev == "PROCEDURE" || prev == "PROC" || prev == "FUNCTION");
        }
        if (w == "DROP" || w == "ALTER" || w == "CREATE") {
            if (first == "ALTER") return false;
            return true;
        }
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// A statement as a tree of parenthesised groups

struct Node {
    Tok tok;                  // a leaf, or the "(" of a group
    std::vector<Node> kids;   // a group's content
    bool group = false;
    bool isWord(const char* w) const { return !group && tok.isWord(w); }
    bool isKind(Tok::K k) const { return !group && tok.k == k; }
};
using Nodes = std::vector<Node>;

Nodes buildTree(const Toks& toks, size_t& i, bool inner, bool& stray) {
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

Nodes tree(const Toks& toks, bool* stray = nullptr) {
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
Node opNode(const QString& o, Tok::K k = Tok::Op) { return leaf(makeOp(o, k)); }
Node groupNode(Nodes kids) {
    Node g;
    g.group = true;
    g.tok = makeOp(QStringLiteral("("), Tok::LParen);
    g.kids = std::move(kids);
    return g;
}

void flatten(const Nodes& nodes, QString& out, const Tok*& prev);

const QSet<QString>& separatorWords();
bool isSeparator(const struct Node& n);

void emitTok(const Tok& t, QString& out, const Tok*& prev) {
    if (prev) {
        const bool tight = t.k == Tok::RParen || t.k == Tok::Comma || t.k == Tok::Dot || prev->k == Tok::LParen ||
                           prev->k == Tok::Dot ||
                           (t.k == Tok::LParen && (prev->k == Tok::Word || prev->k == Tok::Quoted) &&
                            !statementStarts().contains(prev->up) && !separatorWords().contains(prev->up));
        if (!tight) out += u' ';
    }
    out += t.text;
    prev = &t;
}

const Tok& closeParen() {
    static const Tok t = makeOp(QStringLiteral(")"), Tok::RParen);
    return t;
}

void flatten(const Nodes& nodes, QString& out, const Tok*& prev) {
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

template <typename F>
void eachLevel(Nodes& nodes, F&& f) {
    f(nodes);
    for (Node& n : nodes)
        if (n.group) eachLevel(n.kids, f);
}

// ---------------------------------------------------------------------------------------------
// Rewrites inside a statement

struct Problem {
    long native = 0;
    QString message;
};

const QSet<QString>& hintWords() {
    static const QSet<QString> s = {"NOLOCK", "READUNCOMMITTED", "UPDLOCK", "ROWLOCK", "HOLDLOCK", "READPAST",
                                    "TABLOCK", "TABLOCKX", "XLOCK", "PAGLOCK", "NOWAIT", "SERIALIZABLE",
                                    "REPEATABLEREAD", "READCOMMITTED", "READCOMMITTEDLOCK", "INDEX", "FASTFIRSTROW",
                                    "NOEXPAND", "FORCESEEK", "FORCESCAN", "KEEPIDENTITY", "KEEPDEFAULTS"};
    return s;
}

bool hintGroup(const Node& g) {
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
        } else if (w == "CONVERT") {
            // CONVERT(type, value[, style]) -> tsql_convert('type', value[, style])
            auto parts = splitCommas(args.kids);
            if (parts.size() >= 2) {
                parts[0] = {leaf(makeString(text(parts[0])))};
                args.kids = joinCommas(parts);
                n.tok = makeWord(QStringLiteral("tsql_convert"));
            }
        } else if (w == "CAST") {
            // CAST(value AS type) -> tsql_convert('type', value)
            for (size_t k = 0; k < args.kids.size(); ++k) {
                if (args.kids[k].isWord("AS")) {
                    Nodes value(args.kids.begin(), args.kids.begin() + long(k));
                    Nodes type(args.kids.begin() + long(k) + 1, args.kids.end());
                    Nodes kids = {leaf(makeString(text(type))), opNode(QStringLiteral(","), Tok::Comma)};
                    kids.insert(kids.end(), value.begin(), value.end());
                    args.kids = std::move(kids);
                    n.tok = makeWord(QStringLiteral("tsql_convert"));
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
        "SELECT", "DISTINCT", "ALL", "TOP", "FROM", "WHERE", "GROUP", "BY", "HAVING", "ORDER", "ASC", "DESC",
        "AND", "OR", "NOT", "AS", "ON", "JOIN", "INNER", "LEFT", "RIGHT", "OUTER", "CROSS", "FULL", "NATURAL",
        "USING", "SET", "VALUES", "INTO", "INSERT", "UPDATE", "DELETE", "WHEN", "THEN", "ELSE", "END", "CASE",
        "BETWEEN", "LIKE", "ESCAPE", "IN", "IS", "EXISTS", "UNION", "EXCEPT", "INTERSECT", "LIMIT", "OFFSET",
        "COLLATE", "WITH", "OVER", "PARTITION", "GLOB", "REGEXP", "MATCH", "ISNULL", "NOTNULL", "IF", "DEFAULT",
        "CHECK", "PRIMARY", "KEY", "REFERENCES", "CONSTRAINT", "UNIQUE", "TABLE", "VIEW", "CREATE", "RETURNING"};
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
bool isOperandEdge(const Node& n, const char* edgeKeyword) {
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

bool endsOperand(const Node& n) { return isOperandEdge(n, "END"); }
bool startsOperand(const Node& n) { return isOperandEdge(n, "CASE"); }

// Atoms of a level: the unit the arithmetic works on.
struct Atom {
    size_t begin, end; // [begin, end) in the level
};

// A literal taken out of the text keeps the translation of the literal it stands for.
bool numberNode(const Node& n) {
    return n.isKind(Tok::Number) || (n.isKind(Tok::Param) && (n.tok.cls == 'i' || n.tok.cls == 'r'));
}
bool textParam(const Node& n) { return n.isKind(Tok::Param) && (n.tok.cls == 's' || n.tok.cls == 'n' || n.tok.cls == 'd'); }

bool numericLiteral(const Nodes& term) {
    if (term.size() == 1) return numberNode(term[0]);
    if (term.size() == 2 && term[0].isKind(Tok::Op) && (term[0].tok.text == "-" || term[0].tok.text == "+"))
        return numberNode(term[1]);
    return false;
}

bool textLiteral(const Nodes& term) {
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

Nodes flatChain(const std::vector<Nodes>& terms, const std::vector<QString>& ops) {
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
Nodes rewriteSegment(const Nodes& seg) {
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
        const bool isPlusMinus = a.end - a.begin == 1 && first.isKind(Tok::Op) &&
                                 (first.tok.text == "+" || first.tok.text == "-");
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

// ------- statement forms

size_t findWord(const Nodes& level, const char* w, size_t from = 0) {
    for (size_t i = from; i < level.size(); ++i)
        if (level[i].isWord(w)) return i;
    return size_t(-1);
}

// A table reference of a FROM list: name [AS] [alias] (or a sub-query with its alias).
struct FromItem {
    QString join;      // "" for the first, "," or the join words
    Nodes ref;         // the table and alias nodes
    Nodes on;          // the ON condition
    QString name;      // table name (last part) when a plain table
    QString alias;
};

std::vector<FromItem> parseFrom(const Nodes& from) {
    std::vector<FromItem> items(1);
    bool inOn = false;
    QString pendingJoin;
    for (size_t i = 0; i < from.size(); ++i) {
        const Node& n = from[i];
        if (n.isKind(Tok::Comma)) {
            items.emplace_back();
            items.back().join = QStringLiteral(",");
            inOn = false;
            continue;
        }
        if (n.isWord("INNER") || n.isWord("LEFT") || n.isWord("RIGHT") || n.isWord("FULL") || n.isWord("CROSS") ||
            n.isWord("OUTER") || n.isWord("NATURAL")) {
            pendingJoin += (pendingJoin.isEmpty() ? QString() : QStringLiteral(" ")) + n.tok.up;
            continue;
        }
        if (n.isWord("JOIN")) {
            items.emplace_back();
            items.back().join = pendingJoin.isEmpty() ? QStringLiteral("INNER") : pendingJoin;
            pendingJoin.clear();
            inOn = false;
            continue;
        }
        if (n.isWord("ON") && !inOn) {
            inOn = true;
            continue;
        }
        if (inOn) items.back().on.push_back(n);
        else items.back().ref.push_back(n);
    }
    for (FromItem& it : items) {
        const Nodes& r = it.ref;
        size_t k = 0;
        if (k < r.size() && isIdent(r[k])) {
            it.name = identValue(r[k].tok);
            ++k;
            while (k + 1 < r.size() && r[k].isKind(Tok::Dot) && isIdent(r[k + 1])) {
                it.name = identValue(r[k + 1].tok);
                k += 2;
            }
        } else if (k < r.size() && r[k].group) {
            ++k;
        }
        if (k < r.size() && r[k].isWord("AS")) ++k;
        if (k < r.size() && isIdent(r[k])) it.alias = identValue(r[k].tok);
    }
    return items;
}

bool innerOnly(const std::vector<FromItem>& items) {
    for (const FromItem& it : items)
        if (!(it.join.isEmpty() || it.join == "," || it.join == "INNER" || it.join == "CROSS")) return false;
    return true;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// SET x.col = ... -> SET col = ...
void unqualifySet(Nodes& assignments) {
    auto parts = splitCommas(assignments);
    for (Nodes& p : parts) {
        if (p.size() >= 4 && isIdent(p[0]) && p[1].isKind(Tok::Dot) && isIdent(p[2]) && p[3].isKind(Tok::Op) &&
            p[3].tok.text == "=")
            p.erase(p.begin(), p.begin() + 2);
    }
    assignments = joinCommas(parts);
}

Nodes quotedName(const QString& name) {
    Tok t;
    t.k = Tok::Quoted;
    QString v = name;
    v.replace(QLatin1String("\""), QLatin1String("\"\""));
    t.text = u'"' + v + u'"';
    t.up = name.toUpper();
    return {leaf(t)};
}

Nodes andAll(const std::vector<Nodes>& conditions) {
    Nodes out;
    for (const Nodes& c : conditions) {
        if (c.empty()) continue;
        if (!out.empty()) out.push_back(wordNode("AND"));
        out.push_back(groupNode(c));
    }
    return out;
}

// UPDATE t SET t.c = ... FROM t INNER JOIN u ON ... WHERE ...  ->  SQLite's UPDATE ... FROM.
void rewriteUpdate(Nodes& st, QString& table) {
    if (st.size() < 3) return;
    const size_t set = findWord(st, "SET", 1);
    if (set == size_t(-1)) return;
    // the target: the nodes between UPDATE and SET
    Nodes target(st.begin() + 1, st.begin() + long(set));
    QString targetName;
    if (!target.empty() && isIdent(target.back())) targetName = identValue(target.back().tok);
    table = targetName;
    const size_t from = findWord(st, "FROM", set + 1);
    const size_t where = findWord(st, "WHERE", set + 1);
    const size_t setEnd = std::min(from, std::min(where, st.size()));
    Nodes assignments(st.begin() + long(set) + 1, st.begin() + long(setEnd));
    unqualifySet(assignments);
    if (from == size_t(-1)) {
        Nodes out(st.begin(), st.begin() + long(set) + 1);
        out.insert(out.end(), assignments.begin(), assignments.end());
        out.insert(out.end(), st.begin() + long(setEnd), st.end());
        st = std::move(out);
        return;
    }
    const size_t fromEnd = where == size_t(-1) || where < from ? st.size() : where;
    Nodes fromList(st.begin() + long(from) + 1, st.begin() + long(fromEnd));
    Nodes whereCond;
    if (where != size_t(-1) && where > from) whereCond.assign(st.begin() + long(where) + 1, st.end());
    auto items = parseFrom(fromList);
    int found = -1;
    for (size_t k = 0; k < items.size(); ++k) {
        const FromItem& it = items[k];
        if ((!it.alias.isEmpty() && sameName(it.alias, targetName)) || (it.alias.isEmpty() && sameName(it.name, targetName)) ||
            (!it.name.isEmpty() && sameName(it.name, targetName))) {
            found = int(k);
            break;
        }
    }
    Nodes out = {wordNode("UPDATE")};
    if (found < 0) {
        // the target is not repeated in FROM: already SQLite's form
        out.insert(out.end(), target.begin(), target.end());
        out.push_back(wordNode("SET"));
        out.insert(out.end(), assignments.begin(), assignments.end());
        out.push_back(wordNode("FROM"));
        out.insert(out.end(), fromList.begin(), fromList.end());
        if (!whereCond.empty()) {
            out.push_back(wordNode("WHERE"));
            out.insert(out.end(), whereCond.begin(), whereCond.end());
        }
        st = std::move(out);
        return;
    }
    const FromItem& t = items[size_t(found)];
    table = t.name;
    if (innerOnly(items)) {
        const Nodes tn = quotedName(t.name);
        out.insert(out.end(), tn.begin(), tn.end());
        if (!t.alias.isEmpty()) {
            out.push_back(wordNode("AS"));
            const Nodes an = quotedName(t.alias);
            out.insert(out.end(), an.begin(), an.end());
        }
        out.push_back(wordNode("SET"));
        out.insert(out.end(), assignments.begin(), assignments.end());
        std::vector<Nodes> conds;
        std::vector<Nodes> others;
        for (size_t k = 0; k < items.size(); ++k) {
            conds.push_back(items[k].on);
            if (int(k) != found) others.push_back(items[k].ref);
        }
        if (!others.empty()) {
            out.push_back(wordNode("FROM"));
            const Nodes j = joinCommas(others);
            out.insert(out.end(), j.begin(), j.end());
        }
        conds.push_back(whereCond);
        const Nodes w = andAll(conds);
        if (!w.empty()) {
            out.push_back(wordNode("WHERE"));
            out.insert(out.end(), w.begin(), w.end());
        }
    } else {
        // outer joins: keep the FROM list, the target's own entry made a sub-query that carries the
        // rowid (SQLite cannot see the rowid of a table on the left of an outer join), and tie the
        // target to its row in it
        const Nodes tn = quotedName(t.name);
        out.insert(out.end(), tn.begin(), tn.end());
        out.push_back(wordNode("AS"));
        out.push_back(wordNode("tsql_upd"));
        out.push_back(wordNode("SET"));
        out.insert(out.end(), assignments.begin(), assignments.end());
        out.push_back(wordNode("FROM"));
        const QString refName = t.alias.isEmpty() ? t.name : t.alias;
        for (size_t k = 0; k < items.size(); ++k) {
            const FromItem& it = items[k];
            if (k > 0) {
                if (it.join == ",") {
                    out.push_back(opNode(",", Tok::Comma));
                } else {
                    for (const QString& w : it.join.split(u' ')) out.push_back(wordNode(w));
                    out.push_back(wordNode("JOIN"));
                }
            }
            if (int(k) == found) {
                Nodes sub = {wordNode("SELECT"), wordNode("rowid"), wordNode("AS"), wordNode("tsql_rid"), opNode(","),
                             opNode("*"), wordNode("FROM")};
                sub.insert(sub.end(), tn.begin(), tn.end());
                out.push_back(groupNode(sub));
                out.push_back(wordNode("AS"));
                const Nodes an = quotedName(refName);
                out.insert(out.end(), an.begin(), an.end());
            } else {
                out.insert(out.end(), it.ref.begin(), it.ref.end());
            }
            if (!it.on.empty()) {
                out.push_back(wordNode("ON"));
                out.insert(out.end(), it.on.begin(), it.on.end());
            }
        }
        Nodes tie = {wordNode("tsql_upd"), opNode(".", Tok::Dot), wordNode("rowid"), opNode("=")};
        const Nodes ref = quotedName(refName);
        tie.insert(tie.end(), ref.begin(), ref.end());
        tie.push_back(opNode(".", Tok::Dot));
        tie.push_back(wordNode("tsql_rid"));
        const Nodes w = andAll({tie, whereCond});
        out.push_back(wordNode("WHERE"));
        out.insert(out.end(), w.begin(), w.end());
    }
    st = std::move(out);
}

// DELETE T WHERE..., DELETE * FROM T, DELETE a FROM T a [JOIN ...] WHERE ...
void rewriteDelete(Nodes& st, QString& table) {
    if (st.size() < 2) return;
    if (st[1].isKind(Tok::Op) && st[1].tok.text == "*") st.erase(st.begin() + 1);
    if (st.size() < 2) return;
    if (st[1].isWord("FROM")) {
        if (st.size() > 2 && isIdent(st[2])) table = identValue(st[2].tok);
        return;
    }
    // the target before FROM/WHERE
    size_t k = 1;
    while (k < st.size() && !st[k].isWord("FROM") && !st[k].isWord("WHERE")) ++k;
    Nodes target(st.begin() + 1, st.begin() + long(k));
    QString targetName = !target.empty() && isIdent(target.back()) ? identValue(target.back().tok) : QString();
    table = targetName;
    if (k >= st.size() || st[k].isWord("WHERE")) {
        st.insert(st.begin() + 1, wordNode("FROM"));
        return;
    }
    // DELETE x FROM list [WHERE ...]
    const size_t from = k;
    const size_t where = findWord(st, "WHERE", from + 1);
    Nodes fromList(st.begin() + long(from) + 1, where == size_t(-1) ? st.end() : st.begin() + long(where));
    Nodes whereCond;
    if (where != size_t(-1)) whereCond.assign(st.begin() + long(where) + 1, st.end());
    auto items = parseFrom(fromList);
    int found = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (sameName(items[i].alias, targetName) || (items[i].alias.isEmpty() && sameName(items[i].name, targetName)) ||
            sameName(items[i].name, targetName)) {
            found = int(i);
            break;
        }
    if (found < 0) return;
    const FromItem& t = items[size_t(found)];
    table = t.name;
    Nodes out = {wordNode("DELETE"), wordNode("FROM")};
    const Nodes tn = quotedName(t.name);
    out.insert(out.end(), tn.begin(), tn.end());
    if (items.size() == 1) {
        if (!t.alias.isEmpty()) {
            out.push_back(wordNode("AS"));
            const Nodes an = quotedName(t.alias);
            out.insert(out.end(), an.begin(), an.end());
        }
        if (!whereCond.empty()) {
            out.push_back(wordNode("WHERE"));
            out.insert(out.end(), whereCond.begin(), whereCond.end());
        }
    } else {
        Nodes sub = {wordNode("SELECT")};
        const Nodes ref = quotedName(t.alias.isEmpty() ? t.name : t.alias);
        sub.insert(sub.end(), ref.begin(), ref.end());
        sub.push_back(opNode(".", Tok::Dot));
        sub.push_back(wordNode("rowid"));
        sub.push_back(wordNode("FROM"));
        sub.insert(sub.end(), fromList.begin(), fromList.end());
        if (!whereCond.empty()) {
            sub.push_back(wordNode("WHERE"));
            sub.insert(sub.end(), whereCond.begin(), whereCond.end());
        }
        out.push_back(wordNode("WHERE"));
        out.push_back(wordNode("rowid"));
        out.push_back(wordNode("IN"));
        out.push_back(groupNode(sub));
    }
    st = std::move(out);
}

// ------- CREATE TABLE / ALTER TABLE ADD

bool textType(const QString& t) {
    return t == "CHAR" || t == "NCHAR" || t == "VARCHAR" || t == "NVARCHAR" || t == "TEXT" || t == "NTEXT" ||
           t == "CHARACTER" || t == "SYSNAME";
}
bool dateType(const QString& t) { return t == "DATETIME" || t == "SMALLDATETIME" || t == "DATE" || t == "DATETIME2"; }

// One column definition in SQL Server's words, in SQLite's. `identityOut` tells whether it was an
// IDENTITY column. `forAlter`: ALTER TABLE ADD rules (no key, NOT NULL only with a default).
Nodes columnDef(const Nodes& def, bool& identityOut, bool forAlter) {
    identityOut = false;
    if (def.size() < 2) return def;
    Nodes out;
    out.push_back(def[0]);
    const QString colName = identValue(def[0].tok);
    size_t i = 1;
    QString type;
    int length = -1;
    if (i < def.size() && (def[i].isKind(Tok::Word) || def[i].isKind(Tok::Quoted))) {
        // [int], [varchar](50): a type name written in brackets
        type = def[i].isKind(Tok::Quoted) ? identValue(def[i].tok).toUpper() : def[i].tok.up;
        out.push_back(def[i].isKind(Tok::Quoted) ? wordNode(identValue(def[i].tok)) : def[i]);
        ++i;
        if (i < def.size() && def[i].group) {
            const Nodes& a = def[i].kids;
            if (!a.empty() && a[0].isKind(Tok::Number)) length = a[0].tok.text.toInt();
            // SQLite takes only numbers there: "NVARCHAR(MAX)" is declared "NVARCHAR MAX"
            if (a.size() == 1 && a[0].isWord("MAX")) out.push_back(wordNode("MAX"));
            else out.push_back(def[i]);
            ++i;
        }
    }
    bool identity = false, hasCollate = false, hasDefault = false, notNull = false;
    Nodes rest;
    for (; i < def.size(); ++i) {
        const Node& n = def[i];
        if (n.isWord("IDENTITY")) {
            identity = true;
            if (i + 1 < def.size() && def[i + 1].group) ++i;
            continue;
        }
        if (n.isWord("CLUSTERED") || n.isWord("NONCLUSTERED") || n.isWord("ROWGUIDCOL") || n.isWord("SPARSE")) continue;
        if (n.isWord("PRIMARY") && i + 1 < def.size() && def[i + 1].isWord("KEY") && identity) {
            ++i;
            continue;
        }
        if (n.isWord("COLLATE") && i + 1 < def.size()) {
            rest.push_back(n);
            rest.push_back(wordNode(dateType(type) ? "SQLDATE" : "SQLCI"));
            ++i;
            hasCollate = true;
            continue;
        }
        if (n.isWord("DEFAULT")) {
            hasDefault = true;
            rest.push_back(n);
            // DEFAULT getdate() -> DEFAULT (getdate())
            if (i + 2 < def.size() + 1 && i + 1 < def.size() && def[i + 1].isKind(Tok::Word) && i + 2 < def.size() &&
                def[i + 2].group) {
                rest.push_back(groupNode({def[i + 1], def[i + 2]}));
                i += 2;
            }
            continue;
        }
        if (n.isWord("NOT") && i + 1 < def.size() && def[i + 1].isWord("NULL")) {
            notNull = true;
            if (forAlter) {
                ++i;
                continue; // put back below when there is a default
            }
        }
        rest.push_back(n);
    }
    // a CONSTRAINT name whose constraint was dropped above leaves "CONSTRAINT x" at the end
    if (rest.size() >= 2 && rest[rest.size() - 2].isWord("CONSTRAINT")) rest.resize(rest.size() - 2);
    if (identity) {
        identityOut = true;
        out.resize(1);
        out.push_back(wordNode("INTEGER"));
        if (!forAlter) {
            out.push_back(wordNode("PRIMARY"));
            out.push_back(wordNode("KEY"));
            out.push_back(wordNode("AUTOINCREMENT"));
        }
    }
    out.insert(out.end(), rest.begin(), rest.end());
    if (forAlter && notNull && hasDefault) {
        out.push_back(wordNode("NOT"));
        out.push_back(wordNode("NULL"));
    }
    if (!hasCollate && textType(type)) {
        out.push_back(wordNode("COLLATE"));
        out.push_back(wordNode("SQLCI"));
    }
    if (!hasCollate && dateType(type)) {
        out.push_back(wordNode("COLLATE"));
        out.push_back(wordNode("SQLDATE"));
    }
    if (length > 0 && textType(type) && type != "TEXT" && type != "NTEXT") {
        Nodes chk = {wordNode("length"), groupNode(quotedName(colName)), opNode("<="),
                     leaf(makeOp(QString::number(length), Tok::Number))};
        out.push_back(wordNode("CHECK"));
        out.push_back(groupNode(chk));
    }
    return out;
}

void rewriteCreateTable(Nodes& st) {
    // CREATE TABLE name ( defs ) ...
    size_t g = 0;
    while (g < st.size() && !st[g].group) ++g;
    if (g >= st.size()) return;
    // temporary tables (#name)
    for (size_t i = 2; i < g; ++i)
        if (st[i].isKind(Tok::Quoted) && st[i].tok.up.startsWith(u'#')) {
            st.insert(st.begin() + 1, wordNode("TEMP"));
            ++g;
            break;
        }
    auto defs = splitCommas(st[g].kids);
    QString identityCol;
    std::vector<Nodes> out;
    for (Nodes& d : defs) {
        if (d.empty()) continue;
        const Node& f = d[0];
        const bool constraint = f.isWord("CONSTRAINT") || f.isWord("PRIMARY") || f.isWord("UNIQUE") ||
                                f.isWord("FOREIGN") || f.isWord("CHECK") || f.isWord("INDEX");
        if (constraint) {
            Nodes c;
            for (size_t i = 0; i < d.size(); ++i) {
                if (d[i].isWord("CLUSTERED") || d[i].isWord("NONCLUSTERED")) continue;
                if (d[i].isWord("WITH") && i + 1 < d.size() && d[i + 1].group) {
                    ++i;
                    continue;
                }
                if (d[i].isWord("ON") && i + 1 < d.size() && !d[i + 1].group && !(i > 0 && d[i - 1].isWord("ON"))) {
                    // ON [PRIMARY] (a filegroup), but not ON DELETE / ON UPDATE
                    if (!(d[i + 1].isWord("DELETE") || d[i + 1].isWord("UPDATE"))) {
                        ++i;
                        continue;
                    }
                }
                c.push_back(d[i]);
            }
            out.push_back(c);
            continue;
        }
        bool identity = false;
        Nodes col = columnDef(d, identity, false);
        if (identity) identityCol = identValue(d[0].tok);
        out.push_back(col);
    }
    if (!identityCol.isEmpty()) {
        // the key is the identity column itself: drop a separate PRIMARY KEY (col) on it
        for (auto it = out.begin(); it != out.end();) {
            const Nodes& c = *it;
            size_t p = findWord(c, "PRIMARY");
            if (p != size_t(-1) && p + 2 < c.size() && c[p + 1].isWord("KEY") && c[p + 2].group) {
                auto cols = splitCommas(c[p + 2].kids);
                if (cols.size() == 1 && !cols[0].empty() && sameName(identValue(cols[0][0].tok), identityCol) &&
                    (c[0].isWord("CONSTRAINT") || c[0].isWord("PRIMARY"))) {
                    it = out.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }
    st[g].kids = joinCommas(out);
    st.resize(g + 1);
}

// ALTER TABLE T ADD c1 type ..., c2 type ... -> one ALTER TABLE T ADD COLUMN per column
std::vector<Nodes> rewriteAlterAdd(const Nodes& st) {
    const size_t add = findWord(st, "ADD");
    if (add == size_t(-1) || add < 3) return {st};
    if (add + 1 < st.size() && (st[add + 1].isWord("CONSTRAINT") || st[add + 1].isWord("PRIMARY") ||
                                st[add + 1].isWord("FOREIGN") || st[add + 1].isWord("UNIQUE") ||
                                st[add + 1].isWord("CHECK")))
        return {st};
    size_t startDefs = add + 1;
    if (startDefs < st.size() && st[startDefs].isWord("COLUMN")) ++startDefs;
    Nodes head(st.begin(), st.begin() + long(add));
    Nodes defs(st.begin() + long(startDefs), st.end());
    std::vector<Nodes> out;
    for (const Nodes& d : splitCommas(defs)) {
        if (d.empty()) continue;
        bool identity = false;
        Nodes one = head;
        one.push_back(wordNode("ADD"));
        one.push_back(wordNode("COLUMN"));
        const Nodes col = columnDef(d, identity, true);
        one.insert(one.end(), col.begin(), col.end());
        out.push_back(one);
    }
    return out;
}

// Column types the translator can tell from the SELECT list (up to the first "*").
std::vector<ColumnHint> selectHints(const Nodes& st) {
    std::vector<ColumnHint> hints;
    size_t i = 0;
    if (i < st.size() && st[i].isWord("SELECT")) ++i;
    else return hints;
    if (i < st.size() && (st[i].isWord("DISTINCT") || st[i].isWord("ALL"))) ++i;
    size_t end = i;
    while (end < st.size() && !st[end].isWord("FROM") && !st[end].isWord("INTO") && !st[end].isWord("LIMIT") &&
           !st[end].isWord("WHERE") && !st[end].isWord("ORDER") && !st[end].isWord("UNION"))
        ++end;
    const auto items = splitCommas(Nodes(st.begin() + long(i), st.begin() + long(end)));
    for (const Nodes& it : items) {
        if (it.empty()) break;
        bool star = false;
        for (const Node& n : it)
            if (n.isKind(Tok::Op) && n.tok.text == "*" && (&n == &it.back())) star = true;
        if (star) break;
        ColumnHint h = ColumnHint::None;
        const Node& f = it[0];
        if (f.isKind(Tok::Word) && it.size() > 1 && it[1].group) {
            const QString& w = f.tok.up;
            if (w == "GETDATE" || w == "SYSDATETIME" || w == "GETUTCDATE" || w == "DATEADD" || w == "DATEFROMPARTS") {
                h = ColumnHint::Date;
            } else if (w == "TSQL_CONVERT" && !it[1].kids.empty() && it[1].kids[0].isKind(Tok::String)) {
                const QString type = stringValue(it[1].kids[0].tok).trimmed().toUpper();
                if (type.startsWith("DATE") || type.startsWith("SMALLDATETIME")) h = ColumnHint::Date;
                else if (type.contains("CHAR") || type.startsWith("TEXT") || type.startsWith("NTEXT")) h = ColumnHint::Text;
            } else if (w == "DATENAME" || w == "TSQL_LEFT" || w == "TSQL_RIGHT" || w == "SUBSTRING" || w == "UPPER" ||
                       w == "LOWER" || w == "REPLACE" || w == "LTRIM" || w == "RTRIM" || w == "STR" || w == "SPACE" ||
                       w == "REPLICATE" || w == "CONCAT") {
                h = ColumnHint::Text;
            }
        }
        hints.push_back(h);
    }
    while (!hints.empty() && hints.back() == ColumnHint::None) hints.pop_back();
    return hints;
}

// Numbers the placeholders of a statement in the order of its text ("?1", "?2"...): a rewrite may
// move one (TOP n goes to the end as LIMIT) or repeat it, and each still takes its own value.
int numberParams(Toks& toks) {
    int n = 0;
    for (Tok& t : toks)
        if (t.k == Tok::Param) {
            t.slot = n++;
            t.text = u'?' + QString::number(n);
        }
    return n;
}

Statement errorStatement(long native, const QString& message) {
    Statement s;
    s.kind = Statement::Error;
    s.native = native;
    s.message = message;
    return s;
}

std::optional<Statement> literalProblems(const Toks& toks) {
    for (const Tok& t : toks) {
        if (t.unterminated) {
            if (t.k == Tok::String)
                return errorStatement(105, QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                                               .arg(t.text.mid(1, t.text.size() - 2)));
            return errorStatement(102, QStringLiteral("Incorrect syntax near '%1'.").arg(t.text));
        }
    }
    return std::nullopt;
}

bool comparison(const Node& n) {
    if (!n.isKind(Tok::Op)) return false;
    const QString& o = n.tok.text;
    return o == "=" || o == "<" || o == ">" || o == "<=" || o == ">=" || o == "<>" || o == "!=";
}

bool isoShaped(const Tok& t) {
    const QString v = stringValue(t);
    return v.size() >= 10 && v.at(4) == u'-' && v.at(7) == u'-' && v.at(0).isDigit();
}

// A text compared with a function's result ("LTRIM(RTRIM(CODIGO)) = 'x'") has no column collation
// to follow, so it gets the server's: case-insensitive, trailing blanks ignored.
void collateCallComparisons(Nodes& level) {
    auto isCall = [&](size_t word, size_t group) {
        return group < level.size() && level[group].group && level[word].isKind(Tok::Word) &&
               !separatorWords().contains(level[word].tok.up);
    };
    auto endsHere = [&](size_t i) { return i >= level.size() || isSeparator(level[i]); };
    const Node collate = wordNode("COLLATE"), name = wordNode("SQLCI");
    for (size_t i = 1; i + 1 < level.size(); ++i) {
        if (!comparison(level[i])) continue;
        const Node& right = level[i + 1];
        if (((right.isKind(Tok::String) && !isoShaped(right.tok)) || textParam(right)) && endsHere(i + 2) && i >= 2 &&
            isCall(i - 2, i - 1)) {
            level.insert(level.begin() + long(i) + 2, {collate, name});
            continue;
        }
        const Node& left = level[i - 1];
        if (((left.isKind(Tok::String) && !isoShaped(left.tok)) || textParam(left)) && (i < 2 || isSeparator(level[i - 2])) &&
            isCall(i + 1, i + 2) &&
            endsHere(i + 3)) {
            level.insert(level.begin() + long(i), {collate, name});
            i += 2;
        }
    }
}

// ------- conversions decided by the other side's type

// The schema the statement being translated is read against (null: unknown).
thread_local const SchemaInfo* tl_schema = nullptr;
// Set when a statement names a table the schema does not have.
thread_local bool tl_unknownTable = false;

enum class Ty : unsigned char { Other, UnknownColumn, Date, Text, Integer, Number };

// ISNULL, LEFT and RIGHT are words of the statement's grammar too; before "(" they are calls.
bool callWord(const Nodes& level, size_t i) {
    return i + 1 < level.size() && level[i + 1].group &&
           (level[i].isWord("ISNULL") || level[i].isWord("LEFT") || level[i].isWord("RIGHT"));
}


Ty tyOf(ColumnDecl::Kind k) {
    switch (k) {
    case ColumnDecl::Date: return Ty::Date;
    case ColumnDecl::Text: return Ty::Text;
    case ColumnDecl::Integer: return Ty::Integer;
    case ColumnDecl::Number: return Ty::Number;
    default: return Ty::Other;
    }
}

bool dateTypeName(const QString& t) {
    const QString u = t.trimmed().toUpper();
    return u.startsWith(QLatin1String("DATE")) || u.startsWith(QLatin1String("SMALLDATETIME"));
}

// The tables a statement names and the aliases that name them.
struct Tables {
    QHash<QString, QString> byAlias; // upper-case alias or name -> table
    QStringList order;               // tables in the order they appear
    void add(const QString& table, const QString& alias) {
        if (table.isEmpty()) return;
        if (!order.contains(table, Qt::CaseInsensitive)) order << table;
        byAlias.insert(table.toUpper(), table);
        if (!alias.isEmpty()) byAlias.insert(alias.toUpper(), table);
    }
};

bool clauseEnd(const Node& n) {
    return n.isWord("WHERE") || n.isWord("GROUP") || n.isWord("ORDER") || n.isWord("HAVING") || n.isWord("UNION") ||
           n.isWord("EXCEPT") || n.isWord("INTERSECT") || n.isWord("LIMIT") || n.isWord("SET") || n.isWord("VALUES") ||
           n.isWord("SELECT") || n.isKind(Tok::Semi);
}

// The name at `i` (with its owner and database parts): the last part, and the index after it.
QString dottedName(const Nodes& level, size_t i, size_t& after) {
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

Tables collectTables(const Nodes& st) {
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

const ColumnDecl* findColumn(const QString& table, const QString& column) {
    if (!tl_schema) return nullptr;
    const std::vector<ColumnDecl>* cols = tl_schema->columns(table);
    if (!cols) return nullptr;
    for (const ColumnDecl& c : *cols)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

Ty columnTy(const Tables& tables, const QString& qualifier, const QString& column) {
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
Ty operandTy(const Nodes& level, size_t b, size_t e, const Tables& tables) {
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
QString operandDecl(const Nodes& level, size_t b, size_t e, const Tables& tables) {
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
void convertSourceTypes(Nodes& level, const Tables& tables) {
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
            if (as == size_t(-1) || !text(Nodes(args.kids.begin() + long(as) + 1, args.kids.end())).toUpper().contains(QLatin1String("CHAR")))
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
bool loneLiteral(const Nodes& level, size_t b, size_t e) {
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
        if (t.k != Tok::String || !t.date) return;
        dt::Parts p;
        if (t.date == 1 && literalDate(stringValue(t), p) == dt::DayFirst::Valid) {
            t.text = u'\'' + dt::isoText(p) + u'\'';
            t.date = 0;
        } else if (pb.native == 0) {
            pb.native = 242;
            pb.message = QStringLiteral("The conversion of a varchar data type to a datetime data type resulted in an "
                                        "out-of-range value.");
        }
    }
};

// The engine compares a text column with a number as texts ('0001' <> 1); the server converts the
// text to a number. A number given the engine's numeric affinity (CAST(n AS NUMERIC)) makes the
// engine convert the column's value the same way, and keeps an integer column's index usable.
void numericCast(Nodes& level, size_t b, size_t e) {
    Nodes inner(level.begin() + long(b), level.begin() + long(e));
    inner.push_back(wordNode(QStringLiteral("AS")));
    inner.push_back(wordNode(QStringLiteral("NUMERIC")));
    Node cast = wordNode(QStringLiteral("CAST"));
    cast.tok.up = QStringLiteral("SQLITE CAST"); // the engine's own CAST: not rewritten into CONVERT
    level.erase(level.begin() + long(b), level.begin() + long(e));
    level.insert(level.begin() + long(b), {cast, groupNode(std::move(inner))});
}

// A literal that meets an operand of type `other` in a comparison.
void compareLiteral(Nodes& level, size_t b, size_t e, Ty other, Conversions& cv) {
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
size_t operandStart(const Nodes& level, size_t i) {
    size_t b = i;
    while (b > 0 && (!isSeparator(level[b - 1]) || callWord(level, b - 1)) && !level[b - 1].isWord("NOT")) --b;
    return b;
}
size_t operandEnd(const Nodes& level, size_t i) {
    size_t e = i;
    while (e < level.size() && (!isSeparator(level[e]) || callWord(level, e))) ++e;
    return e;
}

void comparisonConversions(Nodes& level, const Tables& tables, Conversions& cv) {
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
            if (fn == "DATEADD" || fn == "DATEDIFF" || fn == "DATEPART" || fn == "DATENAME" || fn == "YEAR" || fn == "MONTH" ||
                fn == "DAY" || ado::functionReturnsDate(fn) || (fn == "CONVERT" && !n.kids.empty() && dateTypeName(text(splitCommas(n.kids)[0])))) {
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
void assignValue(Nodes& value, const ColumnDecl* col, Conversions& cv) {
    if (!col || value.empty()) return;
    if (col->kind == ColumnDecl::Date) {
        if (value.size() == 1) cv.toDate(value[0].tok);
        return;
    }
    if (col->kind != ColumnDecl::Integer || col->identity) return;
    if (value.size() == 1 && (value[0].isWord("NULL") || value[0].isWord("DEFAULT"))) return;
    if (loneLiteral(value, 0, value.size()) && value.back().isKind(Tok::Number)) {
        Tok& t = value.back().tok;
        if (t.text.contains(u'.') && !t.text.contains(u'e') && !t.text.contains(u'E')) {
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
void insertConversions(Nodes& st, Conversions& cv) {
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
void updateConversions(Nodes& st, const Tables& tables, Conversions& cv) {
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

// EXEC name args
Statement execStatement(const Toks& toks, size_t start) {
    Statement s;
    s.kind = Statement::Exec;
    s.verb = QStringLiteral("EXEC");
    size_t i = start;
    // EXEC ('text' + 'text')
    if (i < toks.size() && toks[i].k == Tok::LParen) {
        QString sql;
        for (size_t k = i + 1; k < toks.size(); ++k) {
            if (toks[k].k == Tok::String) sql += stringValue(toks[k]);
            else if (toks[k].k == Tok::Var)
                return errorStatement(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(toks[k].text));
        }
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
        case Tok::Var:
            return errorStatement(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(v.text));
        default:
            return errorStatement(102, QStringLiteral("Incorrect syntax near '%1'.").arg(v.text));
        }
        s.args.push_back(value);
        s.argNames.push_back(argName);
        i = k + 1;
        if (i < toks.size() && toks[i].isWord("OUTPUT")) ++i;
        if (i < toks.size() && toks[i].k == Tok::Comma) ++i;
        else if (i < toks.size()) return errorStatement(102, QStringLiteral("Incorrect syntax near '%1'.").arg(toks[i].text));
    }
    s.paramCount = int(s.argParams.size());
    if (!s.slotKinds.empty()) s.slotKinds.resize(s.argParams.size(), SlotKind::Plain);
    return s;
}

Statement translateStatement(const Toks& rawToks);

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
        if (f.up == "GO" || f.up == "PRINT" || f.up == "USE" || f.up == "RETURN" || f.up == "DECLARE" ||
            f.up == "SAVE" || f.up == "GRANT" || f.up == "REVOKE" || f.up == "DENY") {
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
    Problem pb;
    const bool create = f.isWord("CREATE");
    if (f.isWord("TRUNCATE") && st.size() >= 3) {
        // TRUNCATE TABLE T -> DELETE FROM T
        st.erase(st.begin(), st.begin() + 2);
        st.insert(st.begin(), {wordNode("DELETE"), wordNode("FROM")});
        s.verb = QStringLiteral("DELETE");
    }
    // "+" in a view or trigger is the operator; in a table definition only defaults and checks use it
    const bool tableDefinition = create && toks.size() > 1 &&
                                 (toks[1].isWord("TABLE") || toks[1].isWord("TEMP") || toks[1].isWord("INDEX") ||
                                  toks[1].isWord("UNIQUE"));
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

int totalParams(const StatementList& list) {
    int n = 0;
    for (const Statement& s : list) n += s.paramCount + totalParams(s.thenBranch) + totalParams(s.elseBranch);
    return n;
}

std::shared_ptr<const Program> translateNow(const QString& sql, const SchemaInfo* schema) {
    struct Schema {
        explicit Schema(const SchemaInfo* s) { tl_schema = s; }
        ~Schema() { tl_schema = nullptr; }
    } withSchema(schema);
    auto prog = std::make_shared<Program>();
    const Toks toks = tokenize(sql);
    const Statement tooDeep = errorStatement(191, QStringLiteral("Some part of your SQL statement is nested too deeply. "
                                                                 "Rewrite the query or break it up into smaller queries."));
    if (parenDepth(toks) > kMaxNesting) {
        prog->statements.push_back(tooDeep);
        return prog;
    }
    Splitter sp(toks);
    auto raws = sp.batch();
    if (sp.tooDeep()) {
        prog->statements.push_back(tooDeep);
        return prog;
    }
    for (const auto& raw : raws) prog->statements.push_back(convert(raw));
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

// ------- literals taken out of a statement

bool wordStartChar(QChar c) { return c.isLetter() || c == u'_' || c == u'@' || c == u'#'; }

// The words that decide what parameterize() takes out.
enum class Kw : unsigned char { None, Exec, Definition, Select, As, Order, By, Statement, Clause };

Kw keywordOf(QStringView w) {
    const qsizetype n = w.size();
    if (n < 2 || n > 8) return Kw::None;
    char up[9];
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = w[i].unicode();
        if (c >= u'a' && c <= u'z') up[i] = char(c - 32);
        else if (c >= u'A' && c <= u'Z') up[i] = char(c);
        else return Kw::None;
    }
    up[n] = 0;
    struct Entry {
        const char* word;
        Kw kw;
    };
    // sorted
    static const Entry table[] = {
        {"ALTER", Kw::Definition}, {"AS", Kw::As},          {"BEGIN", Kw::Statement},   {"BY", Kw::By},
        {"COMMIT", Kw::Statement}, {"CREATE", Kw::Definition}, {"DELETE", Kw::Statement}, {"DROP", Kw::Definition},
        {"ELSE", Kw::Clause},      {"END", Kw::Clause},     {"EXEC", Kw::Exec},         {"EXECUTE", Kw::Exec},
        {"FROM", Kw::Clause},      {"GROUP", Kw::Clause},   {"IF", Kw::Statement},      {"INSERT", Kw::Statement},
        {"INTO", Kw::Clause},      {"ORDER", Kw::Order},    {"ROLLBACK", Kw::Statement}, {"SELECT", Kw::Select},
        {"SET", Kw::Clause},       {"TRUNCATE", Kw::Definition}, {"UNION", Kw::Statement}, {"UPDATE", Kw::Statement},
        {"WHERE", Kw::Clause},
    };
    const auto* e = std::lower_bound(std::begin(table), std::end(table), up,
                                     [](const Entry& a, const char* b) { return std::strcmp(a.word, b) < 0; });
    return e != std::end(table) && std::strcmp(e->word, up) == 0 ? e->kw : Kw::None;
}

// Whether a word is one of a few keywords (upper case ASCII), without regard to case.
bool oneOf(QStringView w, std::initializer_list<const char*> words) {
    const qsizetype n = w.size();
    if (n < 2 || n > 10) return false;
    char up[11];
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = w[i].unicode();
        if (c >= u'a' && c <= u'z') up[i] = char(c - 32);
        else if (c < 0x80) up[i] = char(c);
        else return false;
    }
    up[n] = 0;
    for (const char* x : words)
        if (x[0] == up[0] && std::strcmp(x, up) == 0) return true;
    return false;
}

} // namespace

bool parameterize(const QString& sql, const QVariantList& params, QString& shape, QVariantList& values, int& callerParams) {
    const QChar* p = sql.constData();
    const qsizetype n = sql.size();
    shape.clear();
    shape.reserve(n + 16);
    values.clear();
    values.reserve(16);
    callerParams = 0;
    int literals = 0;
    int depth = 0;
    bool topSelectList = false; // literals there name their result column: they stay
    int orderDepth = -1;        // ORDER BY 1 names a column: nothing after ORDER BY is taken out
    QStringView prevWord;
    Kw prevKw = Kw::None;
    qsizetype copied = 0; // sql[copied, i) still to be copied into the shape
    auto flush = [&](qsizetype upTo) {
        shape.append(p + copied, upTo - copied);
        copied = upTo;
    };
    auto keep = [&]() { return topSelectList || (orderDepth >= 0 && depth >= orderDepth); };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = p[i];
        if (c == u'-' && i + 1 < n && p[i + 1] == u'-') {
            while (i < n && p[i] != u'\n' && p[i] != u'\r') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && p[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == u'{') return false; // ODBC escapes are read by the tokenizer
        if (c == u'#' && i + 1 < n && p[i + 1].isDigit()) return false; // #dd/mm/yyyy#
        if (c == u'"' || c == u'[') {
            const QChar close = c == u'"' ? u'"' : u']';
            ++i;
            while (i < n && !(p[i] == close && !(i + 1 < n && p[i + 1] == close))) i += (p[i] == close) ? 2 : 1;
            ++i;
            prevWord = QStringView(), prevKw = Kw::None;
            continue;
        }
        if (c == u'?') {
            flush(i + 1);
            values.push_back(callerParams < params.size() ? params.at(callerParams) : QVariant());
            ++callerParams;
            ++i;
            continue;
        }
        if (c == u'(') {
            ++depth;
            if (!prevWord.isEmpty() && oneOf(prevWord, {"CHAR", "VARCHAR", "NCHAR", "NVARCHAR", "DECIMAL", "NUMERIC", "DEC",
                                                         "FLOAT", "BINARY", "VARBINARY", "DATETIME2", "TIME", "INDEX"})) {
                // a type's length and scale, an index hint: part of the statement's form
                int d = 1;
                ++i;
                while (i < n && d > 0) {
                    if (p[i] == u'(') ++d;
                    else if (p[i] == u')') --d;
                    else if (p[i] == u'\'') return false;
                    ++i;
                }
                --depth;
                prevWord = QStringView(), prevKw = Kw::None;
                continue;
            }
            prevWord = QStringView(), prevKw = Kw::None;
            ++i;
            continue;
        }
        if (c == u')') {
            if (depth > 0) --depth;
            if (orderDepth > depth) orderDepth = -1;
            prevWord = QStringView(), prevKw = Kw::None;
            ++i;
            continue;
        }
        if (c == u';') topSelectList = false;
        const bool nPrefix = (c == u'N' || c == u'n') && i + 1 < n && p[i + 1] == u'\'' && (i == 0 || !wordChar(p[i - 1]));
        if (c == u'\'' || nPrefix) {
            const qsizetype start = i;
            qsizetype j = i + (nPrefix ? 2 : 1);
            QString value;
            bool closed = false;
            qsizetype from = j;
            while (j < n) {
                if (p[j] == u'\'') {
                    if (j + 1 < n && p[j + 1] == u'\'') {
                        value.append(p + from, j + 1 - from);
                        j += 2;
                        from = j;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            if (!closed) return false;
            value.append(p + from, j - from);
            const bool afterAs = prevKw == Kw::As;
            i = j + 1;
            prevWord = QStringView(), prevKw = Kw::None;
            if (keep() || afterAs) continue;
            char cls = 's';
            dt::Parts parts;
            qsizetype first = 0;
            while (first < value.size() && value.at(first).isSpace()) ++first;
            const QChar f = first < value.size() ? value.at(first) : QChar();
            if (f.isDigit() && literalDate(value, parts) != dt::DayFirst::NotADate) {
                cls = 'd';
            } else if (f.isDigit() || f == u'-' || f == u'+' || f == u'.' || f.toLower() == u'i' || f.toLower() == u'n') {
                // what textLiteral() takes for a number
                bool numeric = false;
                value.trimmed().toDouble(&numeric);
                if (numeric) cls = 'n';
            }
            flush(start);
            shape += u'?';
            shape += QChar(char16_t(kLiteralMark + cls));
            copied = i;
            values.push_back(value);
            ++literals;
            continue;
        }
        if (wordStartChar(c)) {
            qsizetype j = i + 1;
            while (j < n && wordChar(p[j])) ++j;
            const QStringView w(p + i, j - i);
            const Kw kw = keywordOf(w);
            i = j;
            if (kw == Kw::None) {
                prevKw = Kw::None;
                prevWord = w;
                continue;
            }
            if (kw == Kw::Exec || kw == Kw::Definition) return false;
            if (depth == 0) {
                if (kw == Kw::Select) topSelectList = true;
                else if (kw != Kw::By && kw != Kw::As && kw != Kw::Order) topSelectList = false;
            }
            if (kw == Kw::By && prevKw == Kw::Order) orderDepth = depth;
            else if (orderDepth >= 0 && depth <= orderDepth && (kw == Kw::Select || kw == Kw::Statement)) orderDepth = -1;
            prevKw = kw;
            prevWord = w;
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && p[i + 1].isDigit())) {
            const qsizetype start = i;
            qsizetype j = i;
            bool real = false;
            if (c == u'0' && i + 1 < n && (p[i + 1] == u'x' || p[i + 1] == u'X')) {
                j = i + 2;
                while (j < n && wordChar(p[j])) ++j;
                i = j;
                continue;
            }
            while (j < n && p[j].isDigit()) ++j;
            if (j < n && p[j] == u'.') {
                real = true;
                ++j;
                while (j < n && p[j].isDigit()) ++j;
            }
            if (j < n && (p[j] == u'e' || p[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (p[k] == u'+' || p[k] == u'-')) ++k;
                if (k < n && p[k].isDigit()) {
                    real = true;
                    j = k;
                    while (j < n && p[j].isDigit()) ++j;
                }
            }
            i = j;
            prevWord = QStringView(), prevKw = Kw::None;
            if (keep() || (j < n && wordChar(p[j])) || (!real && j - start > 18)) continue;
            flush(start);
            shape += u'?';
            if (real) {
                char buf[64];
                const qsizetype len = std::min<qsizetype>(j - start, 63);
                for (qsizetype k = 0; k < len; ++k) buf[k] = char(p[start + k].unicode());
                double d = 0;
                std::from_chars(buf, buf + len, d);
                shape += QChar(char16_t(kLiteralMark + 'r'));
                values.push_back(d);
            } else {
                qint64 v = 0;
                for (qsizetype k = start; k < j; ++k) v = v * 10 + (p[k].unicode() - u'0');
                shape += QChar(char16_t(kLiteralMark + 'i'));
                values.push_back(v);
            }
            copied = j;
            ++literals;
            continue;
        }
        if (!c.isSpace()) prevWord = QStringView(), prevKw = Kw::None;
        ++i;
    }
    if (literals == 0) return false;
    flush(n);
    return true;
}

std::shared_ptr<const Program> translate(const QString& sql, bool useCache) { return translate(sql, nullptr, useCache); }

std::shared_ptr<const Program> translate(const QString& sql, const SchemaInfo* schema, bool useCache) {
    if (!useCache) return translateNow(sql, schema);
    // the text first: a translation depends on the schema only through the columns it looked up
    QString key = schema ? schema->key() : QString();
    key.reserve(key.size() + sql.size() + 1);
    key += QChar(0x1F);
    key += sql;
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

void clearTranslationCache() {
    std::lock_guard<std::mutex> l(cache().m);
    cache().clear();
}

size_t translationCacheSize() {
    std::lock_guard<std::mutex> l(cache().m);
    return cache().order.size();
}

QString describe(const Program& program) {
    QStringList out;
    describeList(program.statements, out);
    return out.join(QStringLiteral("; "));
}

} // namespace ado::sqlite
