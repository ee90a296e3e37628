#include "platform/ado/sqlite/TranslatorInternal.h"
#include <atomic>
#include <algorithm>
#include <array>
#include <charconv>
#include <vector>
#include <cstring>

namespace ado::sqlite {

using namespace detail;

namespace {

// ------- literals taken out of a statement

bool wordStartChar(QChar c) { return c.isLetter() || c == u'_' || c == u'@' || c == u'#'; }

// wordChar() with the ASCII characters, which statements are nearly all made of, looked up.
inline bool wordCharAt(QChar c) {
    static constexpr auto ascii = [] {
        std::array<bool, 128> t{};
        for (int k = 0; k < 128; ++k)
            t[size_t(k)] = (k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9') || k == '_' ||
                           k == '$' || k == '#' || k == '@';
        return t;
    }();
    const char16_t u = c.unicode();
    return u < 0x80 ? ascii[u] : wordChar(c);
}

// The words that decide what parameterize() takes out.
enum class Kw : unsigned char { None, Exec, Definition, Select, As, Order, Group, Having, By, Statement, Clause, Else };

// A word of 2 to N-1 ASCII characters in capitals into `up`, ended by a zero; false for any other
// word (no keyword is shorter, longer or outside ASCII).
template <size_t N>
bool mayusculasAscii(QStringView w, char (&up)[N]) {
    const qsizetype n = w.size();
    if (n < 2 || n > qsizetype(N) - 1) return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = w[i].unicode();
        if (c >= u'a' && c <= u'z') up[i] = char(c - 32);
        else if (c < 0x80) up[i] = char(c);
        else return false;
    }
    up[n] = 0;
    return true;
}

// A word of 2 to 8 ASCII characters packed in capitals, one byte each (0 for any other word: no
// keyword is shorter, longer or outside ASCII), so a word is told from the keywords by comparing
// numbers.
constexpr quint64 packWord(const char* w) {
    quint64 v = 0;
    for (int i = 0; w[i]; ++i) v = v << 8 | quint64(static_cast<unsigned char>(w[i]));
    return v;
}
quint64 packWord(QStringView w) {
    const qsizetype n = w.size();
    if (n < 2 || n > 8) return 0;
    quint64 v = 0;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = w[i].unicode();
        if (c >= 0x80) return 0;
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        v = v << 8 | c;
    }
    return v;
}

Kw keywordOf(QStringView w) {
    struct Entry {
        quint64 word;
        Kw kw;
    };
    static const auto table = [] {
        std::array<Entry, 26> t = {{
            {packWord("ALTER"), Kw::Definition},    {packWord("AS"), Kw::As},
            {packWord("BEGIN"), Kw::Statement},     {packWord("BY"), Kw::By},
            {packWord("COMMIT"), Kw::Statement},    {packWord("CREATE"), Kw::Definition},
            {packWord("DELETE"), Kw::Statement},    {packWord("DROP"), Kw::Definition},
            {packWord("ELSE"), Kw::Else},           {packWord("END"), Kw::Else},
            {packWord("EXEC"), Kw::Exec},           {packWord("EXECUTE"), Kw::Exec},
            {packWord("FROM"), Kw::Clause},         {packWord("GROUP"), Kw::Group},
            {packWord("HAVING"), Kw::Having},       {packWord("IF"), Kw::Statement},
            {packWord("INSERT"), Kw::Statement},    {packWord("INTO"), Kw::Clause},
            {packWord("ORDER"), Kw::Order},         {packWord("ROLLBACK"), Kw::Statement},
            {packWord("SELECT"), Kw::Select},       {packWord("SET"), Kw::Clause},
            {packWord("TRUNCATE"), Kw::Definition}, {packWord("UNION"), Kw::Statement},
            {packWord("UPDATE"), Kw::Statement},    {packWord("WHERE"), Kw::Clause},
        }};
        std::sort(t.begin(), t.end(), [](const Entry& a, const Entry& b) { return a.word < b.word; });
        return t;
    }();
    const quint64 v = packWord(w);
    if (!v) return Kw::None;
    const auto* e =
        std::lower_bound(table.begin(), table.end(), v, [](const Entry& a, quint64 b) { return a.word < b; });
    return e != table.end() && e->word == v ? e->kw : Kw::None;
}

// Whether a word is one of a few keywords (upper case ASCII), without regard to case.
bool oneOf(QStringView w, std::initializer_list<const char*> words) {
    char up[11];
    if (!mayusculasAscii(w, up)) return false;
    for (const char* x : words)
        if (x[0] == up[0] && std::strcmp(x, up) == 0) return true;
    return false;
}

// Whether a literal's text reads as a number (QString::toDouble on it trimmed).
bool numericText(const QString& value) {
    const QString t = value.trimmed();
    if (t.isEmpty()) return false;
    bool digits = true;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') continue;
        digits = false;
        if (u == u'.' || u == u'+' || u == u'-' || u == u'e' || u == u'E') continue;
        if (!t.at(0).isDigit()) break; // "inf", "nan" and the like: the parser decides
        return false;
    }
    if (digits && t.size() <= 300) return true; // no such number overflows a double
    bool numeric = false;
    t.toDouble(&numeric);
    return numeric;
}

} // namespace

namespace {
std::atomic<qsizetype> g_longest{0};
}

qsizetype takeLongestTextParameterized() { return g_longest.exchange(0, std::memory_order_relaxed); }

bool parameterize(const QString& sql, const QVariantList& params, QString& shape, QVariantList& values, int& callerParams,
                  bool borrowTexts) {
    const QChar* p = sql.constData();
    const qsizetype n = sql.size();
    for (qsizetype was = g_longest.load(std::memory_order_relaxed);
         n > was && !g_longest.compare_exchange_weak(was, n, std::memory_order_relaxed);) {
    }
    // The shape is written in place: each literal becomes two characters and takes at least one,
    // so it never grows past twice the text (a caller's kept room stays). Its size is settled at
    // the end; when the text is used as it is, what the shape holds is of no use to anyone.
    shape.resize(2 * n + 2);
    QChar* out = shape.data();
    qsizetype written = 0;
    values.clear();
    // a batch of inserts carries a literal every 20 to 40 characters: room for all of them at
    // once instead of growing (and copying) the list a score of times
    values.reserve(std::max<qsizetype>(16, n / 24));
    callerParams = 0;
    int literals = 0;
    int depth = 0;
    bool topSelectList = false; // literals there name their result column: they stay
    int orderDepth = -1; // ORDER BY 1 names a column: nothing after ORDER BY is taken out
    // A GROUP BY expression is matched with its twin in the select list, which keeps its literals:
    // nothing in GROUP BY is taken out either, or the engine would see two different expressions
    // and compute both for every row.
    int groupDepth = -1;
    // The CONVERT calls open around the current position (the depth inside their parentheses and
    // the commas met there): a style argument is part of the function, never a value.
    struct Convert {
        int depth;
        int commas;
    };
    std::vector<Convert> converts;
    QStringView prevWord;
    Kw prevKw = Kw::None;
    qsizetype copied = 0; // sql[copied, i) still to be copied into the shape
    auto flush = [&](qsizetype upTo) {
        std::copy(p + copied, p + upTo, out + written);
        written += upTo - copied;
        copied = upTo;
    };
    auto keep = [&]() {
        return topSelectList || (orderDepth >= 0 && depth >= orderDepth) || (groupDepth >= 0 && depth >= groupDepth) ||
               (!converts.empty() && converts.back().depth == depth && converts.back().commas == 2);
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = p[i];
        const char16_t u = c.unicode();
        // The characters most of a statement is made of come first: blanks, words and numbers
        // (none of the marks below starts with one of them, except the N of N'...' and "#" with a
        // digit, which keep their own way).
        if (u == u' ' || u == u'\r' || u == u'\n' || u == u'\t') {
            ++i;
            continue;
        }
        const bool nPrefix = (u == u'N' || u == u'n') && i + 1 < n && p[i + 1] == u'\'' && (i == 0 || !wordChar(p[i - 1]));
        if (!nPrefix && wordStartChar(c) && !(u == u'#' && i + 1 < n && p[i + 1].isDigit())) {
            qsizetype j = i + 1;
            while (j < n && wordCharAt(p[j])) ++j;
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
                // ELSE and END close a CASE of the select list as well as IF and BEGIN blocks, and what
                // follows a block starts with a keyword of its own
                else if (kw != Kw::By && kw != Kw::As && kw != Kw::Order && kw != Kw::Else) topSelectList = false;
            }
            if (kw == Kw::By && prevKw == Kw::Order) orderDepth = depth;
            else if (orderDepth >= 0 && depth <= orderDepth && (kw == Kw::Select || kw == Kw::Statement)) orderDepth = -1;
            if (kw == Kw::By && prevKw == Kw::Group) groupDepth = depth;
            else if (groupDepth >= 0 && depth <= groupDepth &&
                     (kw == Kw::Select || kw == Kw::Statement || kw == Kw::Order || kw == Kw::Having))
                groupDepth = -1;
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
                while (j < n && wordCharAt(p[j])) ++j;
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
            out[written++] = u'?';
            if (real) {
                char buf[64];
                const qsizetype len = std::min<qsizetype>(j - start, 63);
                for (qsizetype k = 0; k < len; ++k) buf[k] = char(p[start + k].unicode());
                double d = 0;
                std::from_chars(buf, buf + len, d);
                out[written++] = QChar(char16_t(kLiteralMark + 'r'));
                values.push_back(d);
            } else {
                qint64 v = 0;
                for (qsizetype k = start; k < j; ++k) v = v * 10 + (p[k].unicode() - u'0');
                out[written++] = QChar(char16_t(kLiteralMark + 'i'));
                values.push_back(v);
            }
            copied = j;
            ++literals;
            continue;
        }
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
            if (!prevWord.isEmpty() && oneOf(prevWord, {"CONVERT", "TRY_CONVERT"})) converts.push_back({depth, 0});
            prevWord = QStringView(), prevKw = Kw::None;
            ++i;
            continue;
        }
        if (c == u')') {
            if (!converts.empty() && converts.back().depth == depth) converts.pop_back();
            if (depth > 0) --depth;
            if (orderDepth > depth) orderDepth = -1;
            if (groupDepth > depth) groupDepth = -1;
            prevWord = QStringView(), prevKw = Kw::None;
            ++i;
            continue;
        }
        if (c == u';') topSelectList = false, groupDepth = -1;
        if (c == u',' && !converts.empty() && converts.back().depth == depth) ++converts.back().commas;
        if (c == u'\'' || nPrefix) {
            const qsizetype start = i;
            qsizetype j = i + (nPrefix ? 2 : 1);
            const qsizetype from = j;
            bool closed = false, escaped = false;
            while (j < n) {
                if (p[j] == u'\'') {
                    if (j + 1 < n && p[j + 1] == u'\'') {
                        escaped = true;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            if (!closed) return false;
            const bool afterAs = prevKw == Kw::As;
            i = j + 1;
            prevWord = QStringView(), prevKw = Kw::None;
            if (keep() || afterAs) continue;
            QString value;
            if (escaped) value = QString(p + from, j - from).replace(QLatin1String("''"), QLatin1String("'"));
            else if (borrowTexts) value = QString::fromRawData(p + from, j - from);
            else value = QString(p + from, j - from);
            char cls = 's';
            dt::Parts parts;
            qsizetype first = 0;
            while (first < value.size() && value.at(first).isSpace()) ++first;
            const QChar f = first < value.size() ? value.at(first) : QChar();
            if (f.isDigit() && literalDate(value, parts) != dt::DayFirst::NotADate) {
                cls = 'd';
            } else if (f.isDigit() || f == u'-' || f == u'+' || f == u'.' || f.toLower() == u'i' || f.toLower() == u'n') {
                // what textLiteral() takes for a number; codes of digits only (accounts,
                // voucher numbers) and texts with a letter no number has are decided at once
                if (numericText(value)) cls = 'n';
            }
            flush(start);
            out[written++] = u'?';
            out[written++] = QChar(char16_t(kLiteralMark + cls));
            copied = i;
            values.push_back(value);
            ++literals;
            continue;
        }
        if (!c.isSpace()) prevWord = QStringView(), prevKw = Kw::None;
        ++i;
    }
    if (literals == 0) return false;
    flush(n);
    shape.resize(written);
    return true;
}

} // namespace ado::sqlite
