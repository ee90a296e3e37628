#pragma once
// What the parts of the dialect translator share: the tokens, the tree of parenthesised groups a
// statement is read into, and the steps one part hands to another. Not for use outside the
// translator.

#include "platform/ado/sqlite/Translator.h"
#include "platform/ado/DateText.h"
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace ado::sqlite::detail {

namespace dt = ado::datetext;

// ---------------------------------------------------------------------------------------------
// Tokens (TranslatorTokens.cpp)

struct Tok {
    enum K : unsigned char {
        Word,
        Quoted,
        String,
        Number,
        Op,
        Param,
        Var,
        LParen,
        RParen,
        Comma,
        Semi,
        LBrace,
        RBrace,
        Dot
    };
    K k = Word;
    bool nl = false; // a line break came before it
    unsigned char date = 0; // String: 1 = wholly a date (day first, "yyyymmdd hh:mm", ISO with 'T'); 2 = an impossible one
    char cls = 0; // Param: the class of the literal it stands for (0: a "?" of the caller)
    int slot = -1; // Param: its number in the statement, from 0
    bool unterminated = false;
    bool impossibleDate = false; // "#...#" that names no day: refused whatever it meets
    QString text; // as it goes out
    QString up; // Word / Var: upper case
    bool isWord(const char* w) const { return k == Word && up == QLatin1String(w); }
};

using Toks = std::vector<Tok>;

inline bool wordStart(QChar c) { return c.isLetter() || c == u'_'; }
inline bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@'; }

Tok makeWord(const QString& text);
Tok makeOp(const QString& text, Tok::K k = Tok::Op);
Tok makeString(const QString& value);
QString stringValue(const Tok& t);
QString identValue(const Tok& t);
dt::DayFirst literalDate(const QString& v, dt::Parts& p);
qsizetype accessDate(const QString& s, qsizetype i, dt::Parts& p, dt::DayFirst& r);

// A number written with a fraction or an exponent ("1.5", ".5", "2.5E-3"), read from its whole
// text without regard to the locale. Overflow: its value is past a double's range (the server
// refuses it with an arithmetic overflow); a value too small for a double is 0.
enum class RealText { Ok, NotANumber, Overflow };
RealText readReal(QStringView text, double& value);

// "?" followed by kLiteralMark + class stands for a literal parameterize() took out of the text.
constexpr char16_t kLiteralMark = 0xE000;

Toks tokenize(const QString& s);
// The same into `out` (emptied first), whose room is reused.
void tokenize(const QString& s, Toks& out);

// ---------------------------------------------------------------------------------------------
// Statement splitting and the tree of groups (TranslatorSplitter.cpp)

// Words that begin a statement of SQL itself (anything else at the start is a procedure call).
const QSet<QString>& sqlVerbs();

// Deeper nesting (IF in IF, BEGIN in BEGIN, parentheses in parentheses) is refused as the server
// refuses it, before any recursion over it could exhaust the stack.
constexpr int kMaxNesting = 128;

class Splitter {
public:
    explicit Splitter(const Toks& t) : m_t(t) {}

    // A raw statement: a token range, or a structured step.
    struct Raw {
        enum Kind { Simple, If, Block, Begin, Commit, Rollback } kind = Simple;
        Toks toks; // Simple: the statement; If: the condition
        std::vector<Raw> thenB, elseB;
    };

    std::vector<Raw> batch() {
        std::vector<Raw> out;
        each([&](Raw&& r) { out.push_back(std::move(r)); });
        return out;
    }
    // Hands over each statement as it is read: a long batch never holds all of them at once.
    template <typename F>
    void each(F&& f) {
        while (skipSeparators()) f(statement());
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
    bool skipSeparators();
    bool isTranWord(size_t at) const;
    void skipTranName();
    Raw statement();
    void skipSemis();
    Toks collect(bool condition);
    bool boundary(const Tok& t, const QString& first, const Toks& sofar, bool condition, bool sawValues, bool sawSet,
                  bool sawSelect, bool sawMain) const;
};

struct Node {
    Tok tok; // a leaf, or the "(" of a group
    std::vector<Node> kids; // a group's content
    bool group = false;
    bool isWord(const char* w) const { return !group && tok.isWord(w); }
    bool isKind(Tok::K k) const { return !group && tok.k == k; }
};
using Nodes = std::vector<Node>;

Nodes tree(const Toks& toks, bool* stray = nullptr);
// The deepest nesting of parentheses in a token list.
int parenDepth(const Toks& toks);
Node leaf(const Tok& t);
Node wordNode(const QString& w);
Node opNode(const QString& o, Tok::K k = Tok::Op);
Node groupNode(Nodes kids);
QString text(const Nodes& nodes);
// Splits a level at its commas.
std::vector<Nodes> splitCommas(const Nodes& nodes);
Nodes joinCommas(const std::vector<Nodes>& parts);

template <typename F>
void eachLevel(Nodes& nodes, F&& f) {
    f(nodes);
    for (Node& n : nodes)
        if (n.group) eachLevel(n.kids, f);
}

// ---------------------------------------------------------------------------------------------
// Rewrites inside a statement (TranslatorRewrites.cpp)

struct Problem {
    long native = 0;
    QString message;
};

void dropHints(Nodes& level);
void dropOwners(Nodes& level);
bool isIdent(const Node& n);
void replaceVariables(Nodes& level, Problem& pb);
void rewriteFunctions(Nodes& level);
void rewriteTop(Nodes& level);
const QSet<QString>& separatorWords();
bool isSeparator(const Node& n);
bool numberNode(const Node& n);
bool textParam(const Node& n);
void rewritePlusLevel(Nodes& level);
void rewritePlusInCase(Nodes& level);

// ---------------------------------------------------------------------------------------------
// Statement forms (TranslatorStatements.cpp)

size_t findWord(const Nodes& level, const char* w, size_t from = 0);

// A table reference of a FROM list: name [AS] [alias] (or a sub-query with its alias).
struct FromItem {
    QString join; // "" for the first, "," or the join words
    Nodes ref; // the table and alias nodes
    Nodes on; // the ON condition
    QString name; // table name (last part) when a plain table
    QString alias;
};

std::vector<FromItem> parseFrom(const Nodes& from);
Nodes quotedName(const QString& name);
void rewriteUpdate(Nodes& st, QString& table);
void rewriteDelete(Nodes& st, QString& table);
void rewriteCreateTable(Nodes& st);
std::vector<Nodes> rewriteAlterAdd(const Nodes& st);
std::vector<ColumnHint> selectHints(const Nodes& st);
int numberParams(Toks& toks);
Statement errorStatement(long native, const QString& message);
std::optional<Statement> literalProblems(const Toks& toks);
bool comparison(const Node& n);
void collateCallComparisons(Nodes& level);

// ---------------------------------------------------------------------------------------------
// Conversions decided by the other side's type (TranslatorConversions.cpp)

// The schema the statement being translated is read against (null: unknown).
extern thread_local const SchemaInfo* tl_schema;
// Set when a statement names a table the schema does not have.
extern thread_local bool tl_unknownTable;

void decideConversions(Nodes& st, Statement& s, Problem& pb, bool assignments);
// Applies every expression rewrite to a statement tree.
void rewriteExpressions(Nodes& st, Problem& pb, bool arithmetic);

} // namespace ado::sqlite::detail
