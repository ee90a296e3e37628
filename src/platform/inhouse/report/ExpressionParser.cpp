/*
 * Turns formula text into a tree of shared, constant nodes. The text is first cut into a complete
 * list of tokens, then a recursive descent reads that list with one method per level of
 * precedence, from "if" at the loosest down to single values. The mode given to the parser makes
 * it refuse, while reading, what a selection may not contain; parseSelection then checks the
 * finished tree for being a condition. Problems end the parse through fail, so no partial tree
 * reaches a caller.
 */
#include "platform/inhouse/report/ExpressionInternal.h"
#include <QRegularExpression>
#include <algorithm>

namespace inhouse::report::detail {

// Reads a day-first date that fills the whole text; date literals and the evaluator's toDate share
// it. The caller must look at ok, since a failure returns an empty QDateTime.
QDateTime parseDayFirst(const QString& s, bool* ok) {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const auto m = re.match(s);
    *ok = false;
    if (!m.hasMatch()) return {};
    int y = m.captured(3).toInt();
    // Two-digit years below 30 belong to this century, the others to the last: 29 gives 2029, 30
    // gives 1930. The test uses the number of digits written, so "0029" stays the year 29.
    if (m.captured(3).size() == 2) y += (y < 30 ? 2000 : 1900);
    const QDate d(y, m.captured(2).toInt(), m.captured(1).toInt());
    // The time groups are optional and captured as empty text when absent, which counts as 0.
    // "5/3/24 14:30" gives 5 March 2024, 14:30:00.
    const QTime t(m.captured(4).isEmpty() ? 0 : m.captured(4).toInt(), m.captured(5).isEmpty() ? 0 : m.captured(5).toInt(),
                  m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    // The pattern checks only the shape; 31/02/2024 or 25:00 match it and are refused here.
    if (!d.isValid() || !t.isValid()) return {};
    *ok = true;
    return QDateTime(d, t);
}

} // namespace inhouse::report::detail

namespace inhouse::report {

using namespace detail;

namespace {

// Limits that keep a formula from exhausting the stack: how deep the parser may nest
// (parentheses, "not", signs, "if") and how deep the tree may grow (long chains of operators).
constexpr int kMaxNesting = 300; // a parenthesis costs three levels (if, not, sign)
// Chains are parsed in loops, so they do not count as nesting, yet each operator puts the tree so
// far one level deeper, and evaluation recurses through those levels. 1+1+... passes with 199
// operators (depth 200) and fails with 200.
constexpr int kMaxDepth = 200;

// Shortens formula text for error messages: line breaks and repeated blanks become single blanks,
// and longer texts end up at 60 characters, 57 plus the dots.
QString shortText(const QString& s) {
    QString t = s.simplified();
    return t.size() > 60 ? t.left(57) + QStringLiteral("...") : t;
}

// ---- tokens ----------------------------------------------------------------------------------

struct Token {
    enum Kind { End, Ident, Number, String, Date, Field, Formula, Param, Op, LParen, RParen, LBracket, RBracket, Comma };
    Kind kind = End;
    QString text; // Ident (upper case), Op, Field name, Formula/Param name
    QString table; // Field
    QVariant value; // Number, String, Date
    // Counted from 0; the messages add 1.
    int pos = 0;
};

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Cuts the whole text into tokens before parsing starts, so a bad character near the end is
// reported even when the grammar is already broken earlier. Each branch must move i past what it
// read, or the loop would not end.
std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    int i = 0;
    const int n = static_cast<int>(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == QLatin1Char('{')) {
            // The first closing brace ends the reference; there is no way to write one inside a
            // name.
            const int close = s.indexOf(QLatin1Char('}'), i + 1);
            if (close < 0) fail(QStringLiteral("Falta cerrar la llave abierta en la posición %1").arg(i + 1));
            const QString inner = s.mid(i + 1, close - i - 1).trimmed();
            if (inner.startsWith(QLatin1Char('@')) || inner.startsWith(QLatin1Char('?'))) {
                const QString name = inner.mid(1).trimmed();
                static const QRegularExpression nameRe(QStringLiteral("^[A-Za-z_][A-Za-z0-9_ ]*$"));
                if (!nameRe.match(name).hasMatch())
                    fail(QStringLiteral("Nombre no válido entre llaves: {%1}").arg(shortText(inner)));
                t.kind = inner.startsWith(QLatin1Char('@')) ? Token::Formula : Token::Param;
                t.text = name;
            } else {
                // TABLE.FIELD: a plain table name, a field that may hold blanks and hyphens
                // ("NUMERO ASIENTO", "DEBE-HABER"), nothing that could close a quoted name.
                static const QRegularExpression fieldRe(
                    QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*([A-Za-z0-9_][A-Za-z0-9_ \\-]*)$"));
                const auto m = fieldRe.match(inner);
                if (!m.hasMatch()) fail(QStringLiteral("Campo no válido: {%1}").arg(shortText(inner)));
                t.kind = Token::Field;
                t.table = m.captured(1);
                // The pattern lets the field name run over trailing blanks when they stand before
                // a tab or line break removed earlier or inside the match, so the name is trimmed
                // to what the column list can find.
                t.text = m.captured(2).trimmed();
            }
            i = close + 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString v;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == c) {
                    // Two quotes of the opening kind stand for one and the text goes on; a single
                    // one closes it. 'a''b' gives a'b. The other kind of quote is an ordinary
                    // character, so "a'b" needs no doubling.
                    if (j + 1 < n && s[j + 1] == c) {
                        v += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                v += s[j++];
            }
            if (!closed) fail(QStringLiteral("Texto sin cerrar a partir de la posición %1").arg(i + 1));
            t.kind = Token::String;
            t.value = v;
            i = j;
        } else if (c == QLatin1Char('#')) {
            const int close = s.indexOf(QLatin1Char('#'), i + 1);
            if (close < 0) fail(QStringLiteral("Fecha sin cerrar a partir de la posición %1").arg(i + 1));
            bool ok = false;
            const QDateTime d = parseDayFirst(s.mid(i + 1, close - i - 1), &ok);
            // The message quotes the literal together with its # marks, hence the different start
            // and length from the text that was parsed.
            if (!ok) fail(QStringLiteral("Fecha no válida: %1").arg(shortText(s.mid(i, close - i + 1))));
            t.kind = Token::Date;
            t.value = d;
            i = close + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit()) ++j;
            // The decimal mark is a dot, because a comma separates arguments and list items. A
            // sign is not part of the number; parseUnary turns it into a node of its own.
            if (j < n && s[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && s[j].isDigit()) ++j;
            }
            // Refuses forms such as 12abc, which would otherwise split silently into a number and
            // a word.
            if (j < n && isIdentChar(s[j])) fail(QStringLiteral("Número no válido en la posición %1").arg(i + 1));
            t.kind = Token::Number;
            t.value = s.mid(i, j - i).toDouble();
            i = j;
        } else if (isIdentStart(c)) {
            int j = i;
            while (j < n && isIdentChar(s[j])) ++j;
            t.kind = Token::Ident;
            // Upper case makes keywords and function names independent of how they are written.
            // The parser and the evaluator compare against upper-case names and rely on this.
            t.text = s.mid(i, j - i).toUpper();
            i = j;
        } else if (c == QLatin1Char('(')) {
            t.kind = Token::LParen;
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.kind = Token::RParen;
            ++i;
        } else if (c == QLatin1Char('[')) {
            t.kind = Token::LBracket;
            ++i;
        } else if (c == QLatin1Char(']')) {
            t.kind = Token::RBracket;
            ++i;
        } else if (c == QLatin1Char(',')) {
            t.kind = Token::Comma;
            ++i;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
            t.kind = Token::Op;
            // Two-character operators are tried first, otherwise "<=" would become "<" followed by
            // "=". The ">" combines only with "=", the "<" also with ">".
            if (i + 1 < n && (s[i + 1] == QLatin1Char('=') || (c == QLatin1Char('<') && s[i + 1] == QLatin1Char('>')))) {
                t.text = s.mid(i, 2);
                i += 2;
            } else {
                t.text = QString(c);
                ++i;
            }
        } else if (QStringLiteral("=+-*/&").contains(c)) {
            t.kind = Token::Op;
            t.text = QString(c);
            ++i;
        } else {
            fail(QStringLiteral("Carácter no permitido '%1' en la posición %2").arg(c).arg(i + 1));
        }
        out.push_back(t);
    }
    // The closing End token lets the parser look at the current token without testing for the end
    // of the list. Its position is the length of the text.
    Token end;
    end.pos = n;
    out.push_back(end);
    return out;
}

// ---- functions -----------------------------------------------------------------------------

struct FunctionInfo {
    int minArgs;
    int maxArgs;
    bool selection; // allowed in a selection formula
};

// The functions a formula may call, with their argument limits. A new entry also needs its branch
// in evalCall, which trusts these counts when it reads arguments. The flag decides whether a
// selection may use the function, and whatever carries it has to be understood by the SQL compiler
// too.
const QHash<QString, FunctionInfo>& functions() {
    static const QHash<QString, FunctionInfo> f = {
        {QStringLiteral("ABS"), {1, 1, true}},         {QStringLiteral("TRIM"), {1, 1, true}},
        {QStringLiteral("UPPERCASE"), {1, 1, true}},   {QStringLiteral("UCASE"), {1, 1, true}},
        {QStringLiteral("LOWERCASE"), {1, 1, true}},   {QStringLiteral("LCASE"), {1, 1, true}},
        {QStringLiteral("DATE"), {1, 3, true}},        {QStringLiteral("DATETIME"), {3, 6, true}},
        {QStringLiteral("LTRIM"), {1, 1, false}},      {QStringLiteral("RTRIM"), {1, 1, false}},
        {QStringLiteral("LEFT"), {2, 2, false}},       {QStringLiteral("RIGHT"), {2, 2, false}},
        {QStringLiteral("MID"), {2, 3, false}},        {QStringLiteral("LEN"), {1, 1, false}},
        {QStringLiteral("LENGTH"), {1, 1, false}},     {QStringLiteral("TOTEXT"), {1, 2, false}},
        {QStringLiteral("CSTR"), {1, 2, false}},       {QStringLiteral("TONUMBER"), {1, 1, false}},
        {QStringLiteral("MONEY"), {1, 2, false}},      {QStringLiteral("ROUND"), {1, 2, false}},
        {QStringLiteral("ISNULL"), {1, 1, false}},     {QStringLiteral("ISBLANK"), {1, 1, false}},
        {QStringLiteral("IIF"), {3, 3, false}},        {QStringLiteral("REPLACE"), {3, 3, false}},
        {QStringLiteral("PLAINTEXT"), {1, 1, false}},  {QStringLiteral("SUM"), {1, 1, false}},
        {QStringLiteral("RUNNINGSUM"), {1, 1, false}}, {QStringLiteral("COUNT"), {0, 1, false}},
        {QStringLiteral("MAXIMUM"), {1, 1, false}},    {QStringLiteral("MINIMUM"), {1, 1, false}},
    };
    return f;
}

// Words that stand for a value without parentheses. The parser just records the name; the context
// supplies the value during evaluation.
const QStringList& specials() {
    static const QStringList s = {QStringLiteral("PAGENUMBER"), QStringLiteral("TOTALPAGECOUNT"),
                                  QStringLiteral("PRINTDATE"), QStringLiteral("PRINTTIME"), QStringLiteral("RECORDNUMBER")};
    return s;
}

// ---- parser ----------------------------------------------------------------------------------

class Parser {
public:
    // Tokenizing happens in the initializer, so lexical errors are thrown by the constructor,
    // before parseAll is called.
    Parser(const QString& text, Mode mode) : m_text(text), m_tokens(tokenize(text)), m_mode(mode) {}

    NodePtr parseAll() {
        NodePtr n = parseIf();
        // The descent stops at the first token it cannot use, so whatever is left over is an
        // error. In "1 2" the number 1 is a full expression and the 2 is reported.
        if (peek().kind != Token::End)
            fail(QStringLiteral("Texto no esperado en la posición %1: %2")
                     .arg(peek().pos + 1)
                     .arg(shortText(m_text.mid(peek().pos))));
        return n;
    }

private:
    // The index stays inside the list because End is its last token, and the one place that may
    // consume End, parsePrimary, fails at once when it does.
    const Token& peek() const { return m_tokens[m_pos]; }
    Token next() { return m_tokens[m_pos++]; }
    bool isKeyword(const char* k) const { return peek().kind == Token::Ident && peek().text == QLatin1String(k); }
    bool isOp(const char* op) const { return peek().kind == Token::Op && peek().text == QLatin1String(op); }
    void expect(Token::Kind kind, const QString& what) {
        if (peek().kind != kind) fail(QStringLiteral("Se esperaba %1 en la posición %2").arg(what).arg(peek().pos + 1));
        ++m_pos;
    }
    // The refusals for selections are made at the point where each construct is read, so new
    // syntax has to decide there whether a selection admits it.
    bool selection() const { return m_mode == Mode::Selection; }

    // One level of the parser's descent; too many end the parse with a formula error.
    struct Nivel {
        // Counts a level for as long as the object lives, so each return path gives it back. A
        // parenthesis passes through parseIf, parseNot and parseUnary: 99 nested ones reach 300
        // and pass, one more fails. Methods that can recurse without going through one of these
        // three need a counter of their own.
        explicit Nivel(int& d) : depth(d) {
            if (++depth > kMaxNesting) fail(QStringLiteral("La fórmula tiene demasiados niveles anidados"));
        }
        ~Nivel() { --depth; }
        int& depth;
    };

    // Builds a node and sets its depth from its deepest kid. The limit is checked with each new
    // node, so a long chain is stopped while it grows. Nodes assembled without this method must
    // set the depth themselves, or the nodes above them count too little.
    static NodePtr make(Node::Kind kind, const QString& name, std::vector<NodePtr> kids = {}) {
        auto n = std::make_shared<Node>();
        n->kind = kind;
        n->name = name;
        n->kids = std::move(kids);
        for (const auto& k : n->kids)
            if (k) n->depth = std::max(n->depth, k->depth + 1);
        if (n->depth > kMaxDepth) fail(QStringLiteral("La fórmula tiene demasiados niveles anidados"));
        return n;
    }

    // The loosest level, used for the whole formula, for parentheses and for function arguments.
    // The branches are read by parseIf too, so "else if" chains work, an "else" belongs to the
    // nearest "if", and in "if c then 1 else 2 + 3" the sum is part of the else branch.
    NodePtr parseIf() {
        const Nivel nivel(m_depth);
        if (isKeyword("IF")) {
            if (selection()) fail(QStringLiteral("La fórmula de selección no admite 'if'"));
            next();
            NodePtr c = parseIf();
            if (!isKeyword("THEN")) fail(QStringLiteral("Se esperaba 'then' en la posición %1").arg(peek().pos + 1));
            next();
            NodePtr a = parseIf();
            NodePtr b;
            if (isKeyword("ELSE")) {
                next();
                b = parseIf();
            } else {
                // Without "else" the third kid is an empty text, so evaluation can count on three
                // kids and a false condition shows nothing.
                auto lit = std::make_shared<Node>();
                lit->value = QString();
                b = lit;
            }
            return make(Node::If, QString(), {c, a, b});
        }
        return parseOr();
    }

    // "or" binds looser than "and" because its operands are read by parseAnd: a or b and c groups
    // as a or (b and c). The loop makes chains lean to the left.
    NodePtr parseOr() {
        NodePtr left = parseAnd();
        while (isKeyword("OR")) {
            next();
            left = make(Node::Binary, QStringLiteral("OR"), {left, parseAnd()});
        }
        return left;
    }

    NodePtr parseAnd() {
        NodePtr left = parseNot();
        while (isKeyword("AND")) {
            next();
            left = make(Node::Binary, QStringLiteral("AND"), {left, parseNot()});
        }
        return left;
    }

    // "not" stands between "and" and the comparisons: not a = b means not (a = b), and not a and b
    // means (not a) and b. It recurses for repeated "not", hence the level counter.
    NodePtr parseNot() {
        const Nivel nivel(m_depth);
        if (isKeyword("NOT")) {
            next();
            return make(Node::Unary, QStringLiteral("NOT"), {parseNot()});
        }
        return parseComparison();
    }

    // Reads at most one comparison. In a = b = c the second "=" is left for the callers, none of
    // which takes it, and parseAll reports it. The operands are sums, so a condition as an operand
    // needs parentheses.
    NodePtr parseComparison() {
        NodePtr left = parseAdditive();
        if (peek().kind == Token::Op) {
            const QString op = peek().text;
            if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
                op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=")) {
                next();
                return make(Node::Binary, op, {left, parseAdditive()});
            }
        }
        if (isKeyword("IN")) {
            next();
            if (peek().kind == Token::LBracket) {
                next();
                // Built by hand because of isList, so the depth calculation and its check are
                // repeated below. The first kid is the tested value and the items follow it.
                auto n = std::make_shared<Node>();
                n->kind = Node::In;
                n->isList = true;
                n->kids.push_back(left);
                // An empty list is accepted and matches nothing. After a comma an item is
                // required: [1,] fails when parsePrimary meets the bracket.
                if (peek().kind != Token::RBracket) {
                    for (;;) {
                        n->kids.push_back(parseAdditive());
                        if (peek().kind == Token::Comma) {
                            next();
                            continue;
                        }
                        break;
                    }
                }
                expect(Token::RBracket, QStringLiteral("']'"));
                // Items lie side by side, so a list of 1000 numbers has depth 2; the length of a
                // list is not limited by the depth check.
                for (const auto& k : n->kids) n->depth = std::max(n->depth, k->depth + 1);
                if (n->depth > kMaxDepth) fail(QStringLiteral("La fórmula tiene demasiados niveles anidados"));
                return n;
            }
            // Without a bracket this must be a range. "to" is a plain word to the tokenizer and no
            // operator, so the lower end stops right before it.
            NodePtr low = parseAdditive();
            if (!isKeyword("TO"))
                fail(QStringLiteral("Se esperaba '[' o 'to' después de 'in' en la posición %1").arg(peek().pos + 1));
            next();
            NodePtr high = parseAdditive();
            return make(Node::Range, QString(), {left, low, high});
        }
        return left;
    }

    // "+", "-" and "&" share one level and group from the left: 10 - 4 - 3 is (10 - 4) - 3 = 3,
    // and 'N' & 1 + 2 groups as ('N' & 1) + 2, so the sum needs parentheses to be made first.
    NodePtr parseAdditive() {
        NodePtr left = parseMultiplicative();
        for (;;) {
            if (isOp("+") || isOp("-") || isOp("&")) {
                const QString op = next().text;
                if (op == QLatin1String("&") && selection()) fail(QStringLiteral("La fórmula de selección no admite '&'"));
                left = make(Node::Binary, op, {left, parseMultiplicative()});
            } else {
                return left;
            }
        }
    }

    // "mod" has the same rank as "*" and "/", again from the left: 10 / 2 * 5 is 25, and 7 * 3 mod
    // 4 is 21 mod 4 = 1.
    NodePtr parseMultiplicative() {
        NodePtr left = parseUnary();
        for (;;) {
            if (isOp("*") || isOp("/")) {
                const QString op = next().text;
                left = make(Node::Binary, op, {left, parseUnary()});
            } else if (isKeyword("MOD")) {
                if (selection()) fail(QStringLiteral("La fórmula de selección no admite 'mod'"));
                next();
                left = make(Node::Binary, QStringLiteral("MOD"), {left, parseUnary()});
            } else {
                return left;
            }
        }
    }

    // Signs bind tighter than the operators around them, so -a * b is (-a) * b and 2 - -3 is
    // valid. A plus sign leaves no node in the tree; a minus sign becomes a Unary node.
    NodePtr parseUnary() {
        const Nivel nivel(m_depth);
        if (isOp("-")) {
            next();
            return make(Node::Unary, QStringLiteral("-"), {parseUnary()});
        }
        if (isOp("+")) {
            next();
            return parseUnary();
        }
        return parsePrimary();
    }

    // Reads a single value. The token is consumed before its kind is known, so each kind that
    // cannot start a value has to end in an error here, End included.
    NodePtr parsePrimary() {
        const Token t = next();
        auto lit = [](const QVariant& v) {
            auto n = std::make_shared<Node>();
            n->value = v;
            return NodePtr(n);
        };
        switch (t.kind) {
        case Token::Number:
        case Token::String:
        case Token::Date: return lit(t.value);
        case Token::Field: {
            auto n = std::make_shared<Node>();
            n->kind = Node::Field;
            n->table = t.table;
            n->name = t.text;
            return n;
        }
        case Token::Formula: return make(Node::Formula, t.text);
        case Token::Param: return make(Node::Param, t.text);
        case Token::LParen: {
            // Parentheses leave no node; the shape of the tree carries the grouping. Going back to
            // parseIf allows a whole condition or "if" inside them.
            NodePtr inner = parseIf();
            expect(Token::RParen, QStringLiteral("')'"));
            return inner;
        }
        case Token::Ident: {
            if (t.text == QLatin1String("TRUE")) return lit(true);
            if (t.text == QLatin1String("FALSE")) return lit(false);
            const auto& fns = functions();
            const auto it = fns.find(t.text);
            if (it != fns.end()) {
                // Tested before the arguments are read, so the message names the refused function
                // and not something inside its parentheses.
                if (selection() && !it->selection)
                    fail(QStringLiteral("La fórmula de selección no admite la función %1").arg(t.text));
                std::vector<NodePtr> args;
                expect(Token::LParen, QStringLiteral("'(' después de %1").arg(t.text));
                if (peek().kind != Token::RParen) {
                    for (;;) {
                        args.push_back(parseIf());
                        if (peek().kind == Token::Comma) {
                            next();
                            continue;
                        }
                        break;
                    }
                }
                expect(Token::RParen, QStringLiteral("')'"));
                // evalCall reads arguments by index without checking, so this test is what keeps
                // it within the list.
                if (static_cast<int>(args.size()) < it->minArgs || static_cast<int>(args.size()) > it->maxArgs)
                    fail(QStringLiteral("Cantidad de argumentos incorrecta para %1").arg(t.text));
                return make(Node::Call, t.text, std::move(args));
            }
            if (specials().contains(t.text)) {
                if (selection()) fail(QStringLiteral("La fórmula de selección no admite %1").arg(t.text));
                return make(Node::Special, t.text);
            }
            // Bare words are not taken as field names, which need braces. Keywords in the wrong
            // place, such as a "then" without "if", end here too.
            fail(QStringLiteral("Palabra no reconocida '%1' en la posición %2").arg(t.text, QString::number(t.pos + 1)));
        }
        case Token::End: fail(QStringLiteral("La fórmula termina antes de lo esperado"));
        default: fail(QStringLiteral("Símbolo no esperado en la posición %1").arg(t.pos + 1));
        }
    }

    QString m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    Mode m_mode;
    int m_depth = 0;
};

// Tells by the top node alone whether a tree yields true or false. A field, parameter or function
// on its own does not count, so a flag column has to be written as a comparison, {T.F} = 1.
bool isCondition(const NodePtr& n) {
    if (!n) return false;
    switch (n->kind) {
    case Node::In:
    case Node::Range: return true;
    case Node::Unary: return n->name == QLatin1String("NOT");
    case Node::Binary:
        // Lists the operators that yield a value; the remaining ones are the comparisons, "and"
        // and "or". A new arithmetic operator has to be added here, or it would pass as a
        // condition.
        return !QStringList{QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),
                            QStringLiteral("/"), QStringLiteral("&"), QStringLiteral("MOD")}
                    .contains(n->name);
    case Node::Literal: return n->value.typeId() == QMetaType::Bool;
    default: return false;
    }
}

// Follows "and", "or" and "not" downwards, because isCondition looks at one node only: {T.F} = 1
// and 5 has a valid top but a number as its second operand, and is refused. The sides of a
// comparison are values and are not followed.
bool conditionTree(const NodePtr& n) {
    if (!isCondition(n)) return false;
    if (n->kind == Node::Binary && (n->name == QLatin1String("AND") || n->name == QLatin1String("OR")))
        return conditionTree(n->kids[0]) && conditionTree(n->kids[1]);
    // The only Unary that gets this far is "not"; isCondition has already turned the minus sign
    // away.
    if (n->kind == Node::Unary) return conditionTree(n->kids[0]);
    return true;
}

} // namespace

// ---- public ----------------------------------------------------------------------------------

NodePtr parseFormula(const QString& text, Mode mode) {
    // Blank text gets its own message; the parser would merely say that the formula ends too
    // early.
    if (text.trimmed().isEmpty()) fail(QStringLiteral("La fórmula está vacía"));
    return Parser(text, mode).parseAll();
}

NodePtr parseSelection(const QString& text) {
    // Has to be tested before parseFormula, which treats blank text as an error.
    if (text.trimmed().isEmpty()) return nullptr;
    NodePtr n = parseFormula(text, Mode::Selection);
    if (!conditionTree(n)) fail(QStringLiteral("La fórmula de selección debe ser una condición: %1").arg(shortText(text)));
    return n;
}

// With one side missing the other is returned as it is, so the result is null only when both are,
// and "no condition" still means every row. The new node shares both trees instead of copying
// them, which works because nodes are constant once built.
NodePtr andNodes(const NodePtr& a, const NodePtr& b) {
    if (!a) return b;
    if (!b) return a;
    auto n = std::make_shared<Node>();
    n->kind = Node::Binary;
    n->name = QStringLiteral("AND");
    n->kids = {a, b};
    return n;
}

} // namespace inhouse::report
