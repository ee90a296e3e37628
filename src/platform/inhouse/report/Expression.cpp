#include "platform/inhouse/report/Expression.h"
#include "platform/inhouse/report/Format.h"
#include "base/Runtime.h"
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <optional>
#include <cmath>

namespace inhouse::report {

namespace {

[[noreturn]] void fail(const QString& message) {
    throw base::VbError(kFormulaError, message, QStringLiteral("Reportes"));
}

// Limits that keep a formula from exhausting the stack or the memory: how deep the parser may
// nest (parentheses, "not", signs, "if"), how deep the tree may grow (long chains of operators),
// and how long a text the formula may build.
constexpr int kMaxNesting = 300; // a parenthesis costs three levels (if, not, sign)
constexpr int kMaxDepth = 200;
constexpr qsizetype kMaxText = 1 << 20;

// A count or position of the formula as an int: NaN counts as `low`, values beyond the range are
// held at its ends (Left('abc', 1e40) is the whole text).
int clampedInt(double v, int low, int high) {
    if (std::isnan(v)) return low;
    return static_cast<int>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
}

// A date part of the formula as an int; nullopt when it is no whole number of the int range.
std::optional<int> datePart(double v) {
    if (!(v >= -2147483648.0 && v < 2147483648.0)) return std::nullopt;
    return static_cast<int>(v);
}

QString shortText(const QString& s) {
    QString t = s.simplified();
    return t.size() > 60 ? t.left(57) + QStringLiteral("...") : t;
}

// ---- tokens ----------------------------------------------------------------------------------

struct Token {
    enum Kind { End, Ident, Number, String, Date, Field, Formula, Param, Op, LParen, RParen, LBracket, RBracket, Comma };
    Kind kind = End;
    QString text;   // Ident (upper case), Op, Field name, Formula/Param name
    QString table;  // Field
    QVariant value; // Number, String, Date
    int pos = 0;
};

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

QDateTime parseDayFirst(const QString& s, bool* ok) {
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const auto m = re.match(s);
    *ok = false;
    if (!m.hasMatch()) return {};
    int y = m.captured(3).toInt();
    if (m.captured(3).size() == 2) y += (y < 30 ? 2000 : 1900);
    const QDate d(y, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime t(m.captured(4).isEmpty() ? 0 : m.captured(4).toInt(), m.captured(5).isEmpty() ? 0 : m.captured(5).toInt(),
                  m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!d.isValid() || !t.isValid()) return {};
    *ok = true;
    return QDateTime(d, t);
}

std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    int i = 0;
    const int n = static_cast<int>(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        Token t;
        t.pos = i;
        if (c == QLatin1Char('{')) {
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
                t.text = m.captured(2).trimmed();
            }
            i = close + 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString v;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) { v += c; j += 2; continue; }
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
            if (!ok) fail(QStringLiteral("Fecha no válida: %1").arg(shortText(s.mid(i, close - i + 1))));
            t.kind = Token::Date;
            t.value = d;
            i = close + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit()) ++j;
            if (j < n && s[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && s[j].isDigit()) ++j;
            }
            if (j < n && isIdentChar(s[j])) fail(QStringLiteral("Número no válido en la posición %1").arg(i + 1));
            t.kind = Token::Number;
            t.value = s.mid(i, j - i).toDouble();
            i = j;
        } else if (isIdentStart(c)) {
            int j = i;
            while (j < n && isIdentChar(s[j])) ++j;
            t.kind = Token::Ident;
            t.text = s.mid(i, j - i).toUpper();
            i = j;
        } else if (c == QLatin1Char('(')) { t.kind = Token::LParen; ++i; }
        else if (c == QLatin1Char(')')) { t.kind = Token::RParen; ++i; }
        else if (c == QLatin1Char('[')) { t.kind = Token::LBracket; ++i; }
        else if (c == QLatin1Char(']')) { t.kind = Token::RBracket; ++i; }
        else if (c == QLatin1Char(',')) { t.kind = Token::Comma; ++i; }
        else if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
            t.kind = Token::Op;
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

const QHash<QString, FunctionInfo>& functions() {
    static const QHash<QString, FunctionInfo> f = {
        {QStringLiteral("ABS"), {1, 1, true}},
        {QStringLiteral("TRIM"), {1, 1, true}},
        {QStringLiteral("UPPERCASE"), {1, 1, true}},
        {QStringLiteral("UCASE"), {1, 1, true}},
        {QStringLiteral("LOWERCASE"), {1, 1, true}},
        {QStringLiteral("LCASE"), {1, 1, true}},
        {QStringLiteral("DATE"), {1, 3, true}},
        {QStringLiteral("DATETIME"), {3, 6, true}},
        {QStringLiteral("LTRIM"), {1, 1, false}},
        {QStringLiteral("RTRIM"), {1, 1, false}},
        {QStringLiteral("LEFT"), {2, 2, false}},
        {QStringLiteral("RIGHT"), {2, 2, false}},
        {QStringLiteral("MID"), {2, 3, false}},
        {QStringLiteral("LEN"), {1, 1, false}},
        {QStringLiteral("LENGTH"), {1, 1, false}},
        {QStringLiteral("TOTEXT"), {1, 2, false}},
        {QStringLiteral("CSTR"), {1, 2, false}},
        {QStringLiteral("TONUMBER"), {1, 1, false}},
        {QStringLiteral("MONEY"), {1, 2, false}},
        {QStringLiteral("ROUND"), {1, 2, false}},
        {QStringLiteral("ISNULL"), {1, 1, false}},
        {QStringLiteral("ISBLANK"), {1, 1, false}},
        {QStringLiteral("IIF"), {3, 3, false}},
        {QStringLiteral("REPLACE"), {3, 3, false}},
        {QStringLiteral("PLAINTEXT"), {1, 1, false}},
        {QStringLiteral("SUM"), {1, 1, false}},
        {QStringLiteral("RUNNINGSUM"), {1, 1, false}},
        {QStringLiteral("COUNT"), {0, 1, false}},
        {QStringLiteral("MAXIMUM"), {1, 1, false}},
        {QStringLiteral("MINIMUM"), {1, 1, false}},
    };
    return f;
}

const QStringList& specials() {
    static const QStringList s = {QStringLiteral("PAGENUMBER"), QStringLiteral("TOTALPAGECOUNT"),
                                  QStringLiteral("PRINTDATE"), QStringLiteral("PRINTTIME"),
                                  QStringLiteral("RECORDNUMBER")};
    return s;
}

// ---- parser ----------------------------------------------------------------------------------

class Parser {
public:
    Parser(const QString& text, Mode mode) : m_text(text), m_tokens(tokenize(text)), m_mode(mode) {}

    NodePtr parseAll() {
        NodePtr n = parseIf();
        if (peek().kind != Token::End)
            fail(QStringLiteral("Texto no esperado en la posición %1: %2")
                     .arg(peek().pos + 1)
                     .arg(shortText(m_text.mid(peek().pos))));
        return n;
    }

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    Token next() { return m_tokens[m_pos++]; }
    bool isKeyword(const char* k) const { return peek().kind == Token::Ident && peek().text == QLatin1String(k); }
    bool isOp(const char* op) const { return peek().kind == Token::Op && peek().text == QLatin1String(op); }
    void expect(Token::Kind kind, const QString& what) {
        if (peek().kind != kind)
            fail(QStringLiteral("Se esperaba %1 en la posición %2").arg(what).arg(peek().pos + 1));
        ++m_pos;
    }
    bool selection() const { return m_mode == Mode::Selection; }

    // One level of the parser's descent; too many end the parse with a formula error.
    struct Nivel {
        explicit Nivel(int& d) : depth(d) {
            if (++depth > kMaxNesting) fail(QStringLiteral("La fórmula tiene demasiados niveles anidados"));
        }
        ~Nivel() { --depth; }
        int& depth;
    };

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
                auto lit = std::make_shared<Node>();
                lit->value = QString();
                b = lit;
            }
            return make(Node::If, QString(), {c, a, b});
        }
        return parseOr();
    }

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

    NodePtr parseNot() {
        const Nivel nivel(m_depth);
        if (isKeyword("NOT")) {
            next();
            return make(Node::Unary, QStringLiteral("NOT"), {parseNot()});
        }
        return parseComparison();
    }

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
                auto n = std::make_shared<Node>();
                n->kind = Node::In;
                n->isList = true;
                n->kids.push_back(left);
                if (peek().kind != Token::RBracket) {
                    for (;;) {
                        n->kids.push_back(parseAdditive());
                        if (peek().kind == Token::Comma) { next(); continue; }
                        break;
                    }
                }
                expect(Token::RBracket, QStringLiteral("']'"));
                for (const auto& k : n->kids) n->depth = std::max(n->depth, k->depth + 1);
                if (n->depth > kMaxDepth) fail(QStringLiteral("La fórmula tiene demasiados niveles anidados"));
                return n;
            }
            NodePtr low = parseAdditive();
            if (!isKeyword("TO")) fail(QStringLiteral("Se esperaba '[' o 'to' después de 'in' en la posición %1").arg(peek().pos + 1));
            next();
            NodePtr high = parseAdditive();
            return make(Node::Range, QString(), {left, low, high});
        }
        return left;
    }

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
        case Token::Date:
            return lit(t.value);
        case Token::Field: {
            auto n = std::make_shared<Node>();
            n->kind = Node::Field;
            n->table = t.table;
            n->name = t.text;
            return n;
        }
        case Token::Formula:
            return make(Node::Formula, t.text);
        case Token::Param:
            return make(Node::Param, t.text);
        case Token::LParen: {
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
                if (selection() && !it->selection)
                    fail(QStringLiteral("La fórmula de selección no admite la función %1").arg(t.text));
                std::vector<NodePtr> args;
                expect(Token::LParen, QStringLiteral("'(' después de %1").arg(t.text));
                if (peek().kind != Token::RParen) {
                    for (;;) {
                        args.push_back(parseIf());
                        if (peek().kind == Token::Comma) { next(); continue; }
                        break;
                    }
                }
                expect(Token::RParen, QStringLiteral("')'"));
                if (static_cast<int>(args.size()) < it->minArgs || static_cast<int>(args.size()) > it->maxArgs)
                    fail(QStringLiteral("Cantidad de argumentos incorrecta para %1").arg(t.text));
                return make(Node::Call, t.text, std::move(args));
            }
            if (specials().contains(t.text)) {
                if (selection()) fail(QStringLiteral("La fórmula de selección no admite %1").arg(t.text));
                return make(Node::Special, t.text);
            }
            fail(QStringLiteral("Palabra no reconocida '%1' en la posición %2").arg(t.text).arg(t.pos + 1));
        }
        case Token::End:
            fail(QStringLiteral("La fórmula termina antes de lo esperado"));
        default:
            fail(QStringLiteral("Símbolo no esperado en la posición %1").arg(t.pos + 1));
        }
    }

    QString m_text;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    Mode m_mode;
    int m_depth = 0;
};

bool isCondition(const NodePtr& n) {
    if (!n) return false;
    switch (n->kind) {
    case Node::In:
    case Node::Range:
        return true;
    case Node::Unary:
        return n->name == QLatin1String("NOT");
    case Node::Binary:
        return !QStringList{QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"),
                            QStringLiteral("&"), QStringLiteral("MOD")}
                    .contains(n->name);
    case Node::Literal:
        return n->value.typeId() == QMetaType::Bool;
    default:
        return false;
    }
}

bool conditionTree(const NodePtr& n) {
    if (!isCondition(n)) return false;
    if (n->kind == Node::Binary && (n->name == QLatin1String("AND") || n->name == QLatin1String("OR")))
        return conditionTree(n->kids[0]) && conditionTree(n->kids[1]);
    if (n->kind == Node::Unary) return conditionTree(n->kids[0]);
    return true;
}

// ---- values --------------------------------------------------------------------------------

bool isDateType(const QVariant& v) {
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

QString foldText(const QString& s) {
    int end = static_cast<int>(s.size());
    while (end > 0 && s[end - 1] == QLatin1Char(' ')) --end;
    return s.left(end).toCaseFolded();
}

double num(const QVariant& v) {
    const QVariant n = toNumber(v);
    return isNullValue(n) ? 0.0 : n.toDouble();
}

QVariant roundHalfEvenValue(double v, int decimals) {
    return base::RoundHalfEven(v, std::clamp(decimals, 0, 15));
}

QVariant triNot(const QVariant& v) {
    if (isNullValue(v)) return nullValue();
    return !isTrue(v);
}

QVariant evalCall(const Node& n, const EvalContext& ctx) {
    const QString& f = n.name;
    auto arg = [&](int i) { return evaluate(n.kids[static_cast<size_t>(i)], ctx); };
    auto text = [&](int i) { return valueText(arg(i)); };
    const int argc = static_cast<int>(n.kids.size());

    if (f == QLatin1String("SUM") || f == QLatin1String("RUNNINGSUM") || f == QLatin1String("COUNT") ||
        f == QLatin1String("MAXIMUM") || f == QLatin1String("MINIMUM"))
        return ctx.aggregate(f, argc ? n.kids[0] : NodePtr());
    if (f == QLatin1String("IIF")) return isTrue(arg(0)) ? arg(1) : arg(2);
    if (f == QLatin1String("ISNULL")) return isNullValue(arg(0));
    if (f == QLatin1String("ISBLANK")) {
        const QVariant v = arg(0);
        return isNullValue(v) || valueText(v).trimmed().isEmpty();
    }
    if (f == QLatin1String("DATE")) {
        if (argc == 1) return toDate(arg(0));
        if (argc != 3) fail(QStringLiteral("Date espera una fecha o año, mes y día"));
        const auto y = datePart(num(arg(0))), m = datePart(num(arg(1))), dd = datePart(num(arg(2)));
        if (!y || !m || !dd || *y < 1 || *y > 9999) fail(QStringLiteral("Fecha no válida en Date(...)"));
        const QDate d(*y, *m, *dd);
        if (!d.isValid()) fail(QStringLiteral("Fecha no válida en Date(...)"));
        return QDateTime(d, QTime(0, 0));
    }
    if (f == QLatin1String("DATETIME")) {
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

    const QVariant a0 = arg(0);
    if (isNullValue(a0) && f != QLatin1String("TOTEXT") && f != QLatin1String("CSTR") &&
        f != QLatin1String("MONEY") && f != QLatin1String("PLAINTEXT") && f != QLatin1String("LEN") &&
        f != QLatin1String("LENGTH"))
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
        if (nuevo.size() > buscado.size() && s.size() + (s.size() / buscado.size()) * (nuevo.size() - buscado.size()) > kMaxText)
            fail(QStringLiteral("El texto de Replace(...) es demasiado largo"));
        return QString(s).replace(buscado, nuevo, Qt::CaseInsensitive);
    }
    if (f == QLatin1String("PLAINTEXT")) return plainText(s);
    fail(QStringLiteral("Función no disponible: %1").arg(f));
}

// A date moved by a number of days (fractions are hours and minutes); a result outside the years
// 1 to 9999 is a formula error.
QVariant addDays(const QDateTime& d, double days) {
    if (!(std::fabs(days) <= 3660000.0)) fail(QStringLiteral("Fecha fuera de rango"));
    const QDateTime r = d.addSecs(static_cast<qint64>(days * 86400));
    if (!r.isValid() || r.date().year() < 1 || r.date().year() > 9999) fail(QStringLiteral("Fecha fuera de rango"));
    return r;
}

QVariant evalBinary(const Node& n, const EvalContext& ctx) {
    const QString& op = n.name;
    if (op == QLatin1String("AND")) {
        const QVariant a = evaluate(n.kids[0], ctx);
        if (!isNullValue(a) && !isTrue(a)) return false;
        const QVariant b = evaluate(n.kids[1], ctx);
        if (!isNullValue(b) && !isTrue(b)) return false;
        if (isNullValue(a) || isNullValue(b)) return nullValue();
        return true;
    }
    if (op == QLatin1String("OR")) {
        const QVariant a = evaluate(n.kids[0], ctx);
        if (isTrue(a)) return true;
        const QVariant b = evaluate(n.kids[1], ctx);
        if (isTrue(b)) return true;
        if (isNullValue(a) || isNullValue(b)) return nullValue();
        return false;
    }
    const QVariant a = evaluate(n.kids[0], ctx);
    const QVariant b = evaluate(n.kids[1], ctx);
    if (op == QLatin1String("&")) return valueText(a) + valueText(b);
    if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
        op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=")) {
        const auto c = compareValues(a, b);
        if (!c) return nullValue();
        if (op == QLatin1String("=")) return *c == 0;
        if (op == QLatin1String("<>")) return *c != 0;
        if (op == QLatin1String("<")) return *c < 0;
        if (op == QLatin1String(">")) return *c > 0;
        if (op == QLatin1String("<=")) return *c <= 0;
        return *c >= 0;
    }
    if (isNullValue(a) || isNullValue(b)) {
        if (op == QLatin1String("+") && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString))
            return valueText(a) + valueText(b);
        return nullValue();
    }
    if (op == QLatin1String("+")) {
        if (isDateType(a) && isNumberValue(b)) return addDays(a.toDateTime(), b.toDouble());
        const bool textA = a.typeId() == QMetaType::QString, textB = b.typeId() == QMetaType::QString;
        if ((textA || textB) && !(isNumberValue(a) || isNumberValue(b))) return valueText(a) + valueText(b);
        if (textA && textB) return valueText(a) + valueText(b);
        return num(a) + num(b);
    }
    if (op == QLatin1String("-")) {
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
        constexpr double kLimite = 9223372036854775808.0;
        if (!(x >= -kLimite && x < kLimite) || !(y >= -kLimite && y < kLimite))
            fail(QStringLiteral("Número fuera de rango en mod"));
        const qint64 d = static_cast<qint64>(y);
        if (d == 0) return nullValue();
        if (d == -1) return 0.0;
        return static_cast<double>(static_cast<qint64>(x) % d);
    }
    fail(QStringLiteral("Operador no disponible: %1").arg(op));
}

bool hasFieldRef(const NodePtr& n) {
    if (!n) return false;
    if (n->kind == Node::Field) return true;
    for (const auto& k : n->kids)
        if (hasFieldRef(k)) return true;
    return false;
}

class NoRowContext : public EvalContext {
public:
    explicit NoRowContext(const EvalContext& outer) : m_outer(outer) {}
    QVariant field(const QString&, const QString&) const override { return nullValue(); }
    QVariant formula(const QString& name) const override { return m_outer.formula(name); }
    QVariant parameter(const QString& name) const override { return m_outer.parameter(name); }

private:
    const EvalContext& m_outer;
};

QString compileNode(const NodePtr& n, const std::function<QString(const QString&, const QString&)>& columnSql,
                    const EvalContext& ctx, QVariantList& params) {
    auto bind = [&](const QVariant& v) {
        QVariant b = v;
        if (b.typeId() == QMetaType::Bool) b = b.toBool() ? 1 : 0;
        params.append(b);
        return QStringLiteral("?");
    };
    auto sub = [&](size_t i) { return compileNode(n->kids[i], columnSql, ctx, params); };
    switch (n->kind) {
    case Node::Literal:
        return bind(n->value);
    case Node::Field:
        return columnSql(n->table, n->name);
    case Node::Param:
        return bind(ctx.parameter(n->name));
    case Node::Formula:
        return bind(ctx.formula(n->name));
    case Node::Unary: {
        const QString inner = sub(0);
        if (n->name == QLatin1String("NOT")) return QStringLiteral("(NOT %1)").arg(inner);
        return QStringLiteral("(-%1)").arg(inner);
    }
    case Node::Binary: {
        // Operands are compiled left to right so that the parameters follow the "?" marks.
        const QString op = n->name;
        static const QStringList allowed = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("="),
                                            QStringLiteral("<>"), QStringLiteral("<"), QStringLiteral(">"),
                                            QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("+"),
                                            QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/")};
        if (!allowed.contains(op)) fail(QStringLiteral("La fórmula de selección no admite '%1'").arg(op));
        const QString left = sub(0);
        const QString right = sub(1);
        return QStringLiteral("(%1 %2 %3)").arg(left, op, right);
    }
    case Node::In: {
        const QString x = sub(0);
        if (n->kids.size() == 1) return QStringLiteral("(1=0)");
        QStringList items;
        for (size_t i = 1; i < n->kids.size(); ++i) items << sub(i);
        return QStringLiteral("(%1 IN (%2))").arg(x, items.join(QLatin1Char(',')));
    }
    case Node::Range: {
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
            const QVariant v = evaluate(n, NoRowContext(ctx));
            if (isNullValue(v)) fail(QStringLiteral("Fecha no válida en la fórmula de selección"));
            return bind(v);
        }
        fail(QStringLiteral("La fórmula de selección no admite la función %1").arg(f));
    }
    default:
        fail(QStringLiteral("La fórmula de selección contiene una expresión no admitida"));
    }
}

void collect(const NodePtr& n, Node::Kind kind, QStringList& out) {
    if (!n) return;
    if (n->kind == kind) {
        const QString key = kind == Node::Field ? (n->table + QLatin1Char('.') + n->name).toUpper() : n->name;
        if (!out.contains(key, Qt::CaseInsensitive)) out << key;
    }
    for (const auto& k : n->kids) collect(k, kind, out);
}

int cp1252Char(int code) {
    static const ushort high[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                    0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
    if (code >= 0x80 && code < 0xA0) return high[code - 0x80];
    return code;
}

} // namespace

// ---- public ----------------------------------------------------------------------------------

NodePtr parseFormula(const QString& text, Mode mode) {
    if (text.trimmed().isEmpty()) fail(QStringLiteral("La fórmula está vacía"));
    return Parser(text, mode).parseAll();
}

NodePtr parseSelection(const QString& text) {
    if (text.trimmed().isEmpty()) return nullptr;
    NodePtr n = parseFormula(text, Mode::Selection);
    if (!conditionTree(n))
        fail(QStringLiteral("La fórmula de selección debe ser una condición: %1").arg(shortText(text)));
    return n;
}

void collectFields(const NodePtr& node, QStringList& out) { collect(node, Node::Field, out); }
void collectFormulas(const NodePtr& node, QStringList& out) { collect(node, Node::Formula, out); }

NodePtr andNodes(const NodePtr& a, const NodePtr& b) {
    if (!a) return b;
    if (!b) return a;
    auto n = std::make_shared<Node>();
    n->kind = Node::Binary;
    n->name = QStringLiteral("AND");
    n->kids = {a, b};
    return n;
}

QVariant evaluate(const NodePtr& node, const EvalContext& ctx) {
    if (!node) return nullValue();
    const Node& n = *node;
    switch (n.kind) {
    case Node::Literal:
        return n.value;
    case Node::Field:
        return ctx.field(n.table, n.name);
    case Node::Formula:
        return ctx.formula(n.name);
    case Node::Param:
        return ctx.parameter(n.name);
    case Node::Special:
        return ctx.special(n.name);
    case Node::Unary: {
        const QVariant v = evaluate(n.kids[0], ctx);
        if (n.name == QLatin1String("NOT")) return triNot(v);
        if (isNullValue(v)) return nullValue();
        return -num(v);
    }
    case Node::Binary:
        return evalBinary(n, ctx);
    case Node::In: {
        const QVariant x = evaluate(n.kids[0], ctx);
        if (isNullValue(x)) return nullValue();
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
        if (!lo || !hi) return nullValue();
        return *lo >= 0 && *hi <= 0;
    }
    case Node::Call:
        return evalCall(n, ctx);
    case Node::If:
        return isTrue(evaluate(n.kids[0], ctx)) ? evaluate(n.kids[1], ctx) : evaluate(n.kids[2], ctx);
    }
    return nullValue();
}

bool isTrue(const QVariant& v) {
    if (isNullValue(v)) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (isNumberValue(v)) return v.toDouble() != 0.0;
    const QString s = valueText(v).trimmed().toLower();
    return s == QLatin1String("true") || s == QLatin1String("verdadero") || s == QLatin1String("1") ||
           s == QLatin1String("si") || s == QLatin1String("sí");
}

QString compileSelectionSql(const NodePtr& node,
                            const std::function<QString(const QString&, const QString&)>& columnSql,
                            const EvalContext& ctx, QVariantList& params) {
    if (!node) return QString();
    return compileNode(node, columnSql, ctx, params);
}

QString formulaText(const QString& value) {
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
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
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

QVariant nullValue() { return QVariant::fromValue(nullptr); }

QVariant toNumber(const QVariant& v) {
    if (isNullValue(v)) return nullValue();
    if (isNumberValue(v)) return v.toDouble();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    QString s = valueText(v).trimmed();
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('$'));
    if (s.isEmpty()) return nullValue();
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
    const QDateTime d = parseDayFirst(s, &ok);
    if (ok) return d;
    QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
    if (!iso.isValid()) iso = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!iso.isValid()) iso = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!iso.isValid()) {
        const QDate dd = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        if (dd.isValid()) iso = QDateTime(dd, QTime(0, 0));
    }
    if (iso.isValid()) return QDateTime(iso.date(), iso.time());
    return nullValue();
}

std::optional<int> compareValues(const QVariant& a, const QVariant& b) {
    if (isNullValue(a) || isNullValue(b)) return std::nullopt;
    auto sign = [](double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; };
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
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        if (d.time() == QTime(0, 0)) return d.toString(QStringLiteral("dd/MM/yyyy"));
        return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::fabs(d - std::round(d)) < 1e-9 && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(std::round(d)));
        QString s = QString::number(d, 'f', 6);
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        return s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    case QMetaType::QByteArray:
        return QString();
    default:
        return v.toString();
    }
}

QString plainText(const QString& s) {
    if (!s.trimmed().startsWith(QLatin1String("{\\rtf"))) return s;
    // A small RTF reader: keeps the text, turns \par and \line into line breaks, reads \'hh as a
    // Windows-1252 character and \uN as a Unicode one, and skips the font, colour and style tables.
    // A missing closing brace does no harm.
    QString out;
    int depth = 0;
    std::vector<int> skipStack;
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
                i += 3;
                continue;
            }
            if (d == QLatin1Char('\\') || d == QLatin1Char('{') || d == QLatin1Char('}')) {
                if (!skipping) out += d;
                ++i;
                continue;
            }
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
                    if (code < 0) code += 65536;
                    out += QChar(code);
                    ucSkip = 1;
                }
            }
            continue;
        }
        if (skipping || c == QLatin1Char('\r') || c == QLatin1Char('\n')) continue;
        if (ucSkip > 0) {
            --ucSkip;
            continue;
        }
        out += c;
    }
    while (out.endsWith(QLatin1Char('\n')) || out.endsWith(QLatin1Char(' '))) out.chop(1);
    return out;
}

} // namespace inhouse::report
