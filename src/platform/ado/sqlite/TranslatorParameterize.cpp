#include "platform/ado/sqlite/TranslatorInternal.h"
#include <atomic>
#include <algorithm>
#include <array>
#include <charconv>
#include <vector>
#include <cstring>
#include <string>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A word of 2 to 8 ASCII characters packed in capitals, one byte each with the first in the
// lowest (0 for any other word: no keyword is shorter, longer or outside ASCII), so a word is told
// from the keywords by comparing numbers.
constexpr quint64 packWord(const char* w) {
    quint64 v = 0;
    int i = 0;
    for (; w[i] && i < 8; ++i) v |= quint64(static_cast<unsigned char>(w[i])) << (8 * i);
    return w[i] || i < 2 ? 0 : v;
}
quint64 packWord(QStringView w, qsizetype readable) {
    const qsizetype n = w.size();
    if (n < 2 || n > 8) return 0;
    const char16_t* c = w.utf16();
#if defined(__SSE2__)
    // Most words have eight characters of the statement to read from their start: all eight are
    // narrowed to bytes at once, those past the word masked off, and the small letters made
    // capitals together.
    if (readable >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        // Narrowing saturates: a character from U+8000 up would come out as 0 and pass for the
        // end of a shorter word, so the word's characters outside ASCII are looked for before it.
        const __m128i outside = _mm_and_si128(v, _mm_set1_epi16(short(0xFF80)));
        const unsigned ascii = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(outside, _mm_setzero_si128())));
        const unsigned wanted = (1u << (2 * n)) - 1;
        if ((ascii & wanted) != wanted) return 0;
        quint64 x = 0;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&x), _mm_packus_epi16(v, v));
        if (n < 8) x &= (quint64(1) << (8 * n)) - 1;
        constexpr quint64 ones = 0x0101010101010101ull;
        const quint64 small = (x + ones * (0x80 - 'a')) & ~(x + ones * (0x80 - 'z' - 1)) & (ones * 0x80);
        return x ^ (small >> 2);
    }
#else
    (void)readable;
#endif
    quint64 v = 0;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ch = c[i];
        if (ch >= 0x80) return 0;
        if (ch >= u'a' && ch <= u'z') ch = char16_t(ch - 32);
        v |= quint64(ch) << (8 * i);
    }
    return v;
}

// `packed` is the word's packWord().
Kw keywordOf(quint64 packed) {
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
    if (!packed) return Kw::None;
    const auto* e =
        std::lower_bound(table.begin(), table.end(), packed, [](const Entry& a, quint64 b) { return a.word < b; });
    return e != table.end() && e->word == packed ? e->kw : Kw::None;
}

// Whether a word is one of a few keywords (upper case ASCII), without regard to case; `packed` is
// its packWord(), which settles the words of up to eight letters against the keywords packed once.
template <size_t N>
struct Keywords {
    explicit constexpr Keywords(const char* const (&w)[N]) {
        for (size_t i = 0; i < N; ++i) {
            words[i] = w[i];
            packed[i] = packWord(w[i]);
        }
    }
    bool has(QStringView w, quint64 p) const {
        if (w.size() <= 8) return p && std::find(packed.begin(), packed.end(), p) != packed.end();
        char up[12];
        if (!mayusculasAscii(w, up)) return false;
        for (const char* x : words)
            if (x[0] == up[0] && std::strcmp(x, up) == 0) return true;
        return false;
    }
    std::array<const char*, N> words{};
    std::array<quint64, N> packed{}; // 0 for the words longer than eight letters
};
constexpr const char* kSizedTypes[] = {"CHAR",   "VARCHAR", "NCHAR", "NVARCHAR",  "DECIMAL",   "NUMERIC", "DEC",
                                       "FLOAT",  "BINARY",  "VARBINARY", "DATETIME2", "TIME", "INDEX"};
constexpr const char* kConverts[] = {"CONVERT", "TRY_CONVERT"};
constexpr Keywords sizedTypeWords(kSizedTypes); // a type's length and scale, an index hint
constexpr Keywords convertWords(kConverts);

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

namespace detail {

RealText readReal(QStringView text, double& value) {
    const qsizetype n = text.size();
    char room[96];
    std::string large;
    char* buf = room;
    if (n > qsizetype(sizeof room)) {
        large.resize(size_t(n));
        buf = large.data();
    }
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t u = text[k].unicode();
        if (u >= 0x80) return RealText::NotANumber;
        buf[k] = char(u);
    }
    value = 0;
    const auto r = std::from_chars(buf, buf + n, value);
    if (r.ptr != buf + n) return RealText::NotANumber;
    if (r.ec != std::errc::result_out_of_range) return RealText::Ok;
    // Past a double's range one way or the other: where the first digit that is not 0 stands, by
    // the powers of ten, tells which (too small reads as 0, as the engine reads it).
    qsizetype k = 0;
    long long power = 0; // of the first significant digit, plus one
    bool seen = false, point = false;
    for (; k < n && buf[k] != 'e' && buf[k] != 'E'; ++k) {
        if (buf[k] == '.') {
            point = true;
            continue;
        }
        if (!seen && buf[k] == '0') {
            if (point) --power;
            continue;
        }
        seen = true;
        if (!point) ++power;
    }
    if (!seen) return RealText::Ok;
    long long exponent = 0;
    bool negative = false;
    if (k < n) {
        ++k;
        if (k < n && (buf[k] == '+' || buf[k] == '-')) negative = buf[k++] == '-';
        for (; k < n && exponent < 1000000; ++k) exponent = exponent * 10 + (buf[k] - '0');
    }
    if (power + (negative ? -exponent : exponent) > 0) return RealText::Overflow;
    value = 0;
    return RealText::Ok;
}

} // namespace detail

namespace {

// A number written in the text from `i` (a digit, or a point with a digit after it): where it
// ends, whether it has a fraction or an exponent, and whether it is a hexadecimal 0x... (which
// stays written).
struct Number {
    qsizetype end;
    bool real = false;
    bool hex = false;
};
Number numberAt(const QChar* p, qsizetype n, qsizetype i) {
    Number r{i};
    qsizetype& j = r.end;
    if (p[i] == u'0' && i + 1 < n && (p[i + 1] == u'x' || p[i + 1] == u'X')) {
        j = i + 2;
        while (j < n && wordCharAt(p[j])) ++j;
        r.hex = true;
        return r;
    }
    while (j < n && p[j].isDigit()) ++j;
    if (j < n && p[j] == u'.') {
        r.real = true;
        ++j;
        while (j < n && p[j].isDigit()) ++j;
    }
    if (j < n && (p[j] == u'e' || p[j] == u'E')) {
        qsizetype k = j + 1;
        if (k < n && (p[k] == u'+' || p[k] == u'-')) ++k;
        if (k < n && p[k].isDigit()) {
            r.real = true;
            j = k;
            while (j < n && p[j].isDigit()) ++j;
        }
    }
    return r;
}

// A number's value, read from its whole text. False where the text must stay written: a digit
// outside ASCII (no number of the server's), or a value past a double's range, which the server
// refuses (the statement then goes as text and its translation gives the server's error).
bool numberValue(const QChar* p, qsizetype start, const Number& x, QVariant& out) {
    if (x.real) {
        double d = 0;
        if (readReal(QStringView(p + start, x.end - start), d) != RealText::Ok) return false;
        out = d;
        return true;
    }
    qint64 v = 0;
    for (qsizetype k = start; k < x.end; ++k) {
        const char16_t u = p[k].unicode();
        if (u < u'0' || u > u'9') return false;
        v = v * 10 + (u - u'0');
    }
    out = v;
    return true;
}

// The closing quote of a quoted text whose characters start at `from` (-1 when it is not closed);
// `escaped` tells whether a doubled quote stands inside.
qsizetype closingQuote(const QChar* p, qsizetype n, qsizetype from, bool& escaped) {
    escaped = false;
    for (qsizetype j = from;;) {
#if defined(__SSE2__)
        // eight characters at a time while as many are left
        const __m128i quote = _mm_set1_epi16(u'\'');
        for (; j + 8 <= n; j += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
            if (const unsigned bits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, quote)))) {
                j += std::countr_zero(bits) / 2;
                break;
            }
        }
#endif
        while (j < n && p[j] != u'\'') ++j;
        if (j >= n) return -1;
        if (j + 1 < n && p[j + 1] == u'\'') {
            escaped = true;
            j += 2;
            continue;
        }
        return j;
    }
}

QString quotedValue(const QChar* p, qsizetype from, qsizetype close, bool escaped, bool borrowTexts) {
    if (escaped) return QString(p + from, close - from).replace(QLatin1String("''"), QLatin1String("'"));
    if (borrowTexts) return QString::fromRawData(p + from, close - from);
    return QString(p + from, close - from);
}

// The class a quoted text's placeholder keeps: 'd' a date-like text, 'n' a number's text, 's' any
// other text.
char textClass(const QString& value) {
    dt::Parts parts;
    qsizetype first = 0;
    while (first < value.size() && value.at(first).isSpace()) ++first;
    const QChar f = first < value.size() ? value.at(first) : QChar();
    if (f.isDigit() && literalDate(value, parts) != dt::DayFirst::NotADate) return 'd';
    // what textLiteral() takes for a number; codes of digits only (accounts, voucher numbers) and
    // texts with a letter no number has are decided at once
    if ((f.isDigit() || f == u'-' || f == u'+' || f == u'.' || f.toLower() == u'i' || f.toLower() == u'n') &&
        numericText(value))
        return 'n';
    return 's';
}

std::atomic<qsizetype> g_longest{0};
std::atomic<std::uint64_t> g_readWordByWord{0};

} // namespace

qsizetype takeLongestTextParameterized() { return g_longest.exchange(0, std::memory_order_relaxed); }
std::uint64_t statementsReadWordByWord() { return g_readWordByWord.load(std::memory_order_relaxed); }

bool parameterize(const QString& sql, const QVariantList& params, QString& shape, QVariantList& values, int& callerParams,
                  bool borrowTexts) {
    const QChar* p = sql.constData();
    const qsizetype n = sql.size();
    g_readWordByWord.fetch_add(1, std::memory_order_relaxed);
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
    quint64 prevPacked = 0; // prevWord's packWord()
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
            const quint64 packed = packWord(w, n - i);
            const Kw kw = keywordOf(packed);
            i = j;
            prevPacked = packed;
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
            const Number x = numberAt(p, n, i);
            const qsizetype j = x.end;
            i = j;
            if (x.hex) continue;
            prevWord = QStringView(), prevKw = Kw::None;
            if (keep() || (j < n && wordChar(p[j])) || (!x.real && j - start > 18)) continue;
            QVariant value;
            if (!numberValue(p, start, x, value)) return false;
            flush(start);
            out[written++] = u'?';
            out[written++] = QChar(char16_t(kLiteralMark + (x.real ? 'r' : 'i')));
            values.push_back(std::move(value));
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
            if (!prevWord.isEmpty() && sizedTypeWords.has(prevWord, prevPacked)) {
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
            if (!prevWord.isEmpty() && convertWords.has(prevWord, prevPacked)) converts.push_back({depth, 0});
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
            const qsizetype from = i + (nPrefix ? 2 : 1);
            bool escaped = false;
            const qsizetype j = closingQuote(p, n, from, escaped);
            if (j < 0) return false;
            const bool afterAs = prevKw == Kw::As;
            i = j + 1;
            prevWord = QStringView(), prevKw = Kw::None;
            if (keep() || afterAs) continue;
            QString value = quotedValue(p, from, j, escaped, borrowTexts);
            flush(start);
            out[written++] = u'?';
            out[written++] = QChar(char16_t(kLiteralMark + textClass(value)));
            copied = i;
            values.push_back(std::move(value));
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

KnownShape::KnownShape(const QString& text, qsizetype literals) : m_text(text) {
    const QChar* t = m_text.constData();
    const qsizetype m = m_text.size();
    // The placeholders are found as parameterize() wrote them: what it kept written (a comment, a
    // name in brackets or quotes, a literal that stays) is passed over as it passed over it, so a
    // "?" there followed by a character that looks like a class is the statement's own text.
    for (qsizetype k = 0; k < m;) {
        const QChar c = t[k];
        if (c == u'-' && k + 1 < m && t[k + 1] == u'-') {
            while (k < m && t[k] != u'\n' && t[k] != u'\r') ++k;
        } else if (c == u'/' && k + 1 < m && t[k + 1] == u'*') {
            const qsizetype end = m_text.indexOf(QLatin1String("*/"), k + 2);
            k = end < 0 ? m : end + 2;
        } else if (c == u'"' || c == u'[') {
            const QChar close = c == u'"' ? u'"' : u']';
            ++k;
            while (k < m && !(t[k] == close && !(k + 1 < m && t[k + 1] == close))) k += (t[k] == close) ? 2 : 1;
            ++k;
        } else if (c == u'\'') {
            bool escaped = false;
            const qsizetype close = closingQuote(t, m, k + 1, escaped);
            k = close < 0 ? m : close + 1;
        } else if (c == u'?' && k + 1 < m && t[k + 1].unicode() >= kLiteralMark &&
                   t[k + 1].unicode() < kLiteralMark + 0x80) {
            m_marks.push_back(k);
            k += 2;
        } else {
            ++k;
        }
    }
    if (literals >= 0 && qsizetype(m_marks.size()) != literals) m_marks.clear();
}

bool parameterizeLike(const QString& sql, const KnownShape& known, QVariantList& values, bool borrowTexts) {
    const QChar* p = sql.constData();
    const qsizetype n = sql.size();
    const QChar* t = known.m_text.constData();
    const qsizetype m = known.m_text.size();
    if (known.m_marks.empty()) return false;
    values.clear();
    values.reserve(qsizetype(known.m_marks.size()));
    // The text between the literals must be the shape's, character for character: parameterize()
    // reads a statement from left to right, and what it decides at a literal depends only on the
    // text before it and on how far each literal before it reached, never on what the literals say.
    // So where the written parts agree and every literal is of the same kind and reaches as far by
    // the same rules, parameterize() would write this very shape, and its values are these.
    qsizetype i = 0, k = 0;
    for (const qsizetype mark : known.m_marks) {
        const qsizetype fixed = mark - k;
        if (n - i < fixed || std::memcmp(p + i, t + k, size_t(fixed) * sizeof(QChar)) != 0) return false;
        i += fixed;
        k = mark + 2;
        const char cls = char(t[mark + 1].unicode() - kLiteralMark);
        if (i >= n) return false;
        const QChar c = p[i];
        // What stands just before a literal is the shape's, but the literal's first character
        // can change how parameterize() reads it: a digit goes on with a word ("THEN1.5") or after
        // a point starts a number with it (".5.5"), and a text without its N leaves the number
        // before it free to be taken out ("1.'x'", where "1.N'x'" kept it written).
        const QChar before = i > 0 ? p[i - 1] : QChar(u' ');
        if (cls == 'i' || cls == 'r') {
            if (c.isDigit()) {
                if (before == u'.' || wordCharAt(before)) return false;
            } else if (!(c == u'.' && i + 1 < n && p[i + 1].isDigit())) {
                return false;
            }
            const Number x = numberAt(p, n, i);
            if (x.hex || x.real != (cls == 'r') || (x.end < n && wordChar(p[x.end])) || (!x.real && x.end - i > 18))
                return false;
            values.emplace_back();
            if (!numberValue(p, i, x, values.back())) return false;
            i = x.end;
            continue;
        }
        const bool nPrefix = (c == u'N' || c == u'n') && i + 1 < n && p[i + 1] == u'\'' && !wordChar(before);
        if (!nPrefix && (c != u'\'' || before == u'.' || (before >= u'0' && before <= u'9'))) return false;
        const qsizetype from = i + (nPrefix ? 2 : 1);
        bool escaped = false;
        const qsizetype j = closingQuote(p, n, from, escaped);
        if (j < 0) return false;
        QString value = quotedValue(p, from, j, escaped, borrowTexts);
        if (textClass(value) != cls) return false;
        values.push_back(std::move(value));
        i = j + 1;
    }
    const qsizetype fixed = m - k;
    if (n - i != fixed || std::memcmp(p + i, t + k, size_t(fixed) * sizeof(QChar)) != 0) return false;
    for (qsizetype was = g_longest.load(std::memory_order_relaxed);
         n > was && !g_longest.compare_exchange_weak(was, n, std::memory_order_relaxed);) {
    }
    return true;
}

} // namespace ado::sqlite
