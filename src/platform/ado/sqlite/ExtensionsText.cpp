/*
 * Implements the text side of the SQL dialect for SQLite: two collations, LIKE, the string
 * functions, the sort keys of lists, and a few session values. The comparisons decode UTF-8 and
 * reduce characters to folded keys taken from tables built once; the collation and LIKE share
 * those keys but treat ñ differently. The string functions mostly turn their arguments into
 * QString and work there with 1-based positions, so they count UTF-16 units, whereas fnLen counts
 * code points of a text. The list keys do the folding up front, so that sorting them needs only a
 * byte comparison. The session functions read the state attached when they were registered, or ask
 * the connection if there is none.
 */
#include "platform/ado/sqlite/ExtensionsInternal.h"
#include <QUuid>
#include <QVarLengthArray>
#include <cmath>
#include <cstring>

namespace ado::sqlite::extensions_detail {

// ---------------------------------------------------------------------------------------------
// Folding for comparisons

struct FoldTables {
    // primary: case- and accent-folded key (ñ kept apart from n); secondary: case-folded only.
    char32_t primary[0x250];
    // Differs from primary only where an accent was removed: for "É" the primary key is "e" and
    // the secondary key "é".
    char32_t secondary[0x250];
    FoldTables() {
        for (char32_t c = 0; c < 0x250; ++c) {
            const char32_t folded = QChar::toCaseFolded(c);
            secondary[c] = folded;
            char32_t base = folded;
            if (c >= 0x80) {
                const QString dec = QChar(char16_t(c)).decomposition();
                // Only canonical decompositions count as a letter plus an accent, and the first
                // character is the letter. Compatibility forms such as "ª" or "²" keep a key of
                // their own and do not become equal to "a" or "2".
                if (!dec.isEmpty() && QChar(char16_t(c)).decompositionTag() == QChar::Canonical)
                    base = QChar::toCaseFolded(char32_t(dec.at(0).unicode()));
            }
            primary[c] = base;
        }
        // Spanish: ñ is a letter of its own, between n and o; it is not equal to n in ordering.
        primary[0xF1] = primary[0xD1] = 0xF1;
    }
};
static const FoldTables& folds() {
    // Built on first use; the language guarantees that this happens once, even with several
    // threads.
    static const FoldTables t;
    return t;
}

// The key that decides whether two characters are the same letter. ASCII is answered without the
// table because it is by far the most common case. From 0x250 on only case is folded, so an
// accented letter up there stays different from its base letter.
inline char32_t primaryKey(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c < 0x250) return folds().primary[c];
    return QChar::toCaseFolded(c);
}
// Tells accents apart after the primary keys were found equal. Case is folded here too, so a
// difference in case alone does not make two texts differ.
inline char32_t secondaryKey(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c < 0x250) return folds().secondary[c];
    return QChar::toCaseFolded(c);
}
// Primary order: ñ sorts after every n-word and before o.
inline double primaryOrder(char32_t k) { return k == 0xF1 ? double('n') + 0.5 : double(k); }

// Decodes one UTF-8 code point (lenient).
inline char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end) {
    const unsigned char c = *p++;
    if (c < 0x80) return c;
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : 0;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. For ñ (C3 B1), 0x03 shifted by six is 0xC0, and joined with 0x31 it gives
    // 0xF1.
    char32_t cp = c & (0x3F >> extra);
    while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80) cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}

// Trailing blanks do not count in the server's comparisons nor in LEN. Only the blank itself is
// cut; tabs and line ends stay.
static int trimmedLength(const void* s, int n) {
    const auto* b = static_cast<const unsigned char*>(s);
    while (n > 0 && b[n - 1] == ' ') --n;
    return n;
}

// With an argument (the SQLCIAI collation) accents are ignored too: only the letters count.
int collateCI(void* sinAcentos, int na, const void* a, int nb, const void* b) {
    na = trimmedLength(a, na);
    nb = trimmedLength(b, nb);
    auto* pa = static_cast<const unsigned char*>(a);
    auto* pb = static_cast<const unsigned char*>(b);
    const unsigned char* ea = pa + na;
    const unsigned char* eb = pb + nb;
    int secondary = 0;
    while (pa < ea && pb < eb) {
        char32_t ca, cb;
        // Fast path for two ASCII characters. It must order them exactly as primaryKey and
        // primaryOrder would, or a sort mixing plain and accented texts would be inconsistent.
        if (*pa < 0x80 && *pb < 0x80) {
            ca = *pa++;
            cb = *pb++;
            if (ca == cb) continue;
            const char32_t la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
            const char32_t lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
            if (la != lb) return la < lb ? -1 : 1;
            continue;
        }
        ca = nextCodePoint(pa, ea);
        cb = nextCodePoint(pb, eb);
        if (ca == cb) continue;
        const char32_t ka = primaryKey(ca), kb = primaryKey(cb);
        if (ka != kb) return primaryOrder(ka) < primaryOrder(kb) ? -1 : 1;
        // Only the first accent difference is kept, and it is used only if the letters and lengths
        // turn out equal: "resumé" then sorts after "resume".
        if (secondary == 0 && !sinAcentos) {
            const char32_t sa = secondaryKey(ca), sb = secondaryKey(cb);
            if (sa != sb) secondary = sa < sb ? -1 : 1;
        }
    }
    // One text is the beginning of the other; the shorter one sorts first, whatever accent
    // difference was seen before.
    if (pa < ea) return 1;
    if (pb < eb) return -1;
    return secondary;
}

// ISO date texts compared with the missing parts as zero.
int collateDate(void*, int na, const void* a, int nb, const void* b) {
    static const char tmpl[] = "0000-00-00 00:00:00.000";
    auto normal = [](const void* s, int n, char* out) -> int {
        const auto* c = static_cast<const char*>(s);
        // The length is tested first, so the dashes are read only when those bytes exist. Anything
        // not shaped like a date answers -1 and is compared by its raw bytes.
        if (n < 10 || n > 23 || c[4] != '-' || c[7] != '-') return -1;
        std::memcpy(out, c, n);
        // Fills in the rest from the template: "2024-01-05 10:30" has 16 characters and receives
        // ":00.000", which makes it equal to the same time written in full.
        std::memcpy(out + n, tmpl + n, 23 - n);
        if (out[10] == 'T') out[10] = ' ';
        return 23;
    };
    // The buffers are compared by length and are not terminated.
    char ba[24], bb[24];
    const int la = normal(a, na, ba), lb = normal(b, nb, bb);
    const void* pa = la > 0 ? ba : a;
    const void* pb = lb > 0 ? bb : b;
    const int ra = la > 0 ? la : na, rb = lb > 0 ? lb : nb;
    const int r = std::memcmp(pa, pb, std::min(ra, rb));
    if (r != 0) return r;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// LIKE

using Folded = QVarLengthArray<char32_t, 256>;

// Turns a text into one key per character, so that "_" in a pattern stands for a character and not
// for a byte. Case and accents disappear here. Trailing blanks are kept, so they count in LIKE
// although the collation ignores them.
static void foldForLike(sqlite3_value* v, Folded& out) {
    const auto* p = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    const unsigned char* e = p + n;
    out.clear();
    out.reserve(n);
    while (p < e) {
        const char32_t c = nextCodePoint(p, e);
        char32_t k = primaryKey(c);
        if (k == 0xF1) k = 'n'; // LIKE folds ñ to n as well
        out.append(k);
    }
}

// SQL Server LIKE: %, _, [set], [^set], [a-z], and an escape character.
static bool likeMatch(const Folded& pat, const Folded& str, char32_t esc, bool hasEsc) {
    int pi = 0, si = 0, starP = -1, starS = -1;
    const int pn = int(pat.size()), sn = int(str.size());
    auto matchClass = [&](int at, char32_t c, int& endOut) -> int {
        // answers 1 match, 0 no match, -1 not a class (no closing bracket)
        int i = at + 1;
        bool negate = false;
        if (i < pn && pat[i] == U'^') {
            negate = true;
            ++i;
        }
        bool found = false;
        const int start = i;
        // A "]" directly after the opening, or after "^", belongs to the set instead of closing
        // it.
        while (i < pn && (pat[i] != U']' || i == start)) {
            // A dash makes a range only with a character on both sides; in "[a-]" it stands for
            // itself. The limits are folded keys, so "[A-C]" and "[a-c]" accept the same letters.
            if (i + 2 < pn && pat[i + 1] == U'-' && pat[i + 2] != U']') {
                if (c >= pat[i] && c <= pat[i + 2]) found = true;
                i += 3;
            } else {
                if (c == pat[i]) found = true;
                ++i;
            }
        }
        if (i >= pn) return -1;
        endOut = i;
        return (found != negate) ? 1 : 0;
    };
    while (si < sn) {
        bool advanced = false;
        if (pi < pn) {
            const char32_t c = pat[pi];
            // The character after the escape is compared literally, so with "!" as the escape
            // "10!%" matches only "10%". An escape at the very end of the pattern has nothing to
            // protect and is treated as an ordinary character.
            if (hasEsc && c == esc && pi + 1 < pn) {
                if (str[si] == pat[pi + 1]) {
                    pi += 2;
                    ++si;
                    advanced = true;
                }
            } else if (c == U'%') {
                while (pi < pn && pat[pi] == U'%') ++pi;
                // The first try lets "%" match nothing. starS advances by one on each return, so
                // the retries end when the text does.
                starP = pi;
                starS = si;
                continue;
            } else if (c == U'_') {
                ++pi;
                ++si;
                advanced = true;
            } else if (c == U'[') {
                int end = 0;
                const int m = matchClass(pi, str[si], end);
                // A bracket that is not closed is an ordinary character.
                if (m < 0) {
                    if (str[si] == c) {
                        ++pi;
                        ++si;
                        advanced = true;
                    }
                } else if (m == 1) {
                    pi = end + 1;
                    ++si;
                    advanced = true;
                }
            } else if (c == str[si]) {
                ++pi;
                ++si;
                advanced = true;
            }
        }
        if (advanced) continue;
        // Without a "%" behind, there is nothing left to stretch and the mismatch is final.
        if (starP < 0) return false;
        pi = starP;
        si = ++starS;
    }
    while (pi < pn && pat[pi] == U'%') ++pi;
    // The text is used up; what remains of the pattern may only be "%", which also matches
    // nothing.
    return pi == pn;
}

// SQLite turns "x LIKE y" into like(y, x), so the pattern is the first argument and the text the
// second. The third is present only with an ESCAPE clause.
void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t esc = 0;
    bool hasEsc = false;
    if (argc == 3) {
        Folded e;
        foldForLike(argv[2], e);
        // Counted after decoding, so an accented character of two bytes is still one character.
        // The escape is folded like the pattern, or the two would not compare equal.
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e[0];
        hasEsc = true;
    }
    Folded pat, str;
    foldForLike(argv[0], pat);
    foldForLike(argv[1], str);
    sqlite3_result_int(ctx, likeMatch(pat, str, esc, hasEsc) ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Texts

void fnIsNull(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Passes the chosen value on with its own type, without converting the second argument to the
    // type of the first.
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_BLOB: sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0])); return;
    case SQLITE_TEXT: {
        const auto* p = sqlite3_value_text(argv[0]);
        // "año  " has six bytes: cutting the two blanks leaves four, and skipping the continuation
        // byte of ñ leaves a length of 3.
        const int n = trimmedLength(p, sqlite3_value_bytes(argv[0]));
        int chars = 0;
        for (int i = 0; i < n; ++i)
            if ((p[i] & 0xC0) != 0x80) ++chars;
        sqlite3_result_int(ctx, chars);
        return;
    }
    // A number's length is that of its written form.
    default: sqlite3_result_int(ctx, int(valueText(argv[0]).size()));
    }
}

void fnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString needle = valueText(argv[0]);
    const QString hay = valueText(argv[1]);
    qsizetype from = 0;
    // The SQL position counts from 1 and the QString index from 0; a start of zero or less
    // searches from the beginning.
    if (argc == 3) from = std::max<qint64>(0, sqlite3_value_int64(argv[2]) - 1);
    // An empty search text answers 0; indexOf would report it as found at the starting position.
    if (needle.isEmpty()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // Ignores case but not accents, unlike LIKE. Searching 'B' in 'abcb' from position 3 starts at
    // index 2, finds index 3 and answers 4.
    const qsizetype at = hay.indexOf(needle, from, Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

// The characters [start, start+length) of SQL Server's 1-based positions, clipped to the text.
static void substringOf(sqlite3_context* ctx, sqlite3_value* v, qint64 start, qint64 length) {
    if (sqlite3_value_type(v) == SQLITE_BLOB) {
        const auto* b = static_cast<const char*>(sqlite3_value_blob(v));
        const qint64 n = sqlite3_value_bytes(v);
        // Positions before the text use up length without giving characters: start 0 with length 3
        // has last = 2 and returns only the first two.
        const qint64 first = std::max<qint64>(1, start), last = std::min<qint64>(n, start + length - 1);
        // The pointer to an empty literal keeps this an empty blob; SQLite turns a null pointer
        // into NULL.
        if (last < first) sqlite3_result_blob(ctx, "", 0, SQLITE_STATIC);
        else sqlite3_result_blob(ctx, b + first - 1, int(last - first + 1), SQLITE_TRANSIENT);
        return;
    }
    const QString s = valueText(v);
    const qint64 n = s.size();
    const qint64 first = std::max<qint64>(1, start), last = std::min<qint64>(n, start + length - 1);
    if (last < first) resultText(ctx, QString());
    else resultText(ctx, s.mid(first - 1, last - first + 1));
}

void fnSubstring(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 length = sqlite3_value_int64(argv[2]);
    // A negative length is an error, while zero is valid and gives an empty result.
    if (length < 0) {
        resultError(ctx, 537, "Invalid length parameter passed to the LEFT or SUBSTRING function.");
        return;
    }
    substringOf(ctx, argv[0], sqlite3_value_int64(argv[1]), length);
}

void fnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        resultError(ctx, 536, "Invalid length parameter passed to the left function.");
        return;
    }
    substringOf(ctx, argv[0], 1, n);
}

void fnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        resultError(ctx, 536, "Invalid length parameter passed to the right function.");
        return;
    }
    // Asking for more characters than there are returns the whole text.
    const QString s = valueText(argv[0]);
    resultText(ctx, n >= s.size() ? s : s.right(n));
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Converts letters beyond ASCII too, such as ñ to Ñ, which SQLite's built-in upper leaves
    // alone.
    resultText(ctx, valueText(argv[0]).toUpper());
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, valueText(argv[0]).toLower());
}

// A list's sort key of a value shown as text: the text as the list shows it (a missing value
// empty, a whole number without decimals), its letters folded as the list folds them when it
// compares without regard to case, as UTF-16 code units in big-endian order, so that the engine's
// byte comparison of two keys orders them as the list's own comparison of the two texts does. With
// two values, the text is both joined by a blank; lista_clave_renglon shows each CR LF as a blank.
namespace {
QString textoDeLista(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return QString();
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        // Below 1e15 a whole double converts exactly to a 64-bit integer, so 12.0 shows as "12",
        // like the integer 12, and both get the same key.
        if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
        return valueText(v);
    }
    default: return valueText(v);
    }
}

// Builds the key: the text "Ab" gives the bytes 01 00 61 00 62. The high byte goes first because
// SQLite compares blobs from the first byte on.
void resultadoClave(sqlite3_context* ctx, const QString& t) {
    // A first byte of its own: an empty text's key is not an empty value, which a reader may take
    // for a missing one.
    QByteArray clave(1, '\x01');
    clave.reserve(t.size() * 2 + 1);
    const auto pon = [&clave](char16_t u) {
        clave += char(u >> 8);
        clave += char(u & 0xFF);
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        char32_t c = t.at(i).unicode();
        // A pair of surrogates is joined before folding, since case folding is defined on the
        // whole character; the halves are written separately again afterwards.
        if (QChar::isHighSurrogate(c) && i + 1 < t.size() && t.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(t.at(i), t.at(i + 1));
            ++i;
        }
        const char32_t plegado = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(plegado)) {
            pon(QChar::highSurrogate(plegado));
            pon(QChar::lowSurrogate(plegado));
        } else {
            pon(char16_t(plegado));
        }
    }
    sqlite3_result_blob(ctx, clave.constData(), int(clave.size()), SQLITE_TRANSIENT);
}
} // namespace

void fnListaClave(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A text of ASCII alone (most of them) straight from its bytes: its capitals to small letters.
    if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const auto* p = sqlite3_value_text(argv[0]);
        const int n = sqlite3_value_bytes(argv[0]);
        bool ascii = true;
        for (int i = 0; i < n && ascii; ++i) ascii = p[i] < 0x80;
        if (ascii) {
            // Must give the same bytes as resultadoClave, or plain and accented texts would not
            // sort together. The zero fill provides the high bytes, and character i has its low
            // byte at 2 * i + 2, after the leading 01.
            QByteArray clave(2 * n + 1, '\0');
            clave[0] = '\x01';
            for (int i = 0; i < n; ++i) clave[2 * i + 2] = char(p[i] >= 'A' && p[i] <= 'Z' ? p[i] + 32 : p[i]);
            sqlite3_result_blob(ctx, clave.constData(), int(clave.size()), SQLITE_TRANSIENT);
            return;
        }
    }
    QString t = textoDeLista(argv[0]);
    // The blank is added even if one of the values is missing, so a NULL second value leaves a key
    // ending in a blank.
    if (argc > 1) t += QLatin1Char(' ') + textoDeLista(argv[1]);
    resultadoClave(ctx, t);
}

void fnListaClaveRenglon(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QString t = textoDeLista(argv[0]);
    // Replaced before the key is built, so the line break sorts as the blank that is shown. A CR
    // or LF on its own stays.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    resultadoClave(ctx, t);
}

void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    QString s = valueText(argv[0]);
    const QString find = valueText(argv[1]);
    // Ignores case when searching. An empty search text leaves the value unchanged;
    // QString::replace would insert the replacement between the characters.
    if (!find.isEmpty()) s.replace(find, valueText(argv[2]), Qt::CaseInsensitive);
    resultText(ctx, s);
}

void fnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[0]);
    // A negative count answers NULL, and a large one is limited to 8000 blanks.
    if (n < 0) return sqlite3_result_null(ctx);
    resultText(ctx, QString(qsizetype(std::min<qint64>(n, 8000)), u' '));
}

void fnReplicate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) return sqlite3_result_null(ctx);
    const QString s = valueText(argv[0]);
    if (s.isEmpty() || n == 0) return resultText(ctx, QString());
    // the server's texts stop at 8000 characters
    const qint64 times = std::min<qint64>(n, 8000 / s.size() + 1);
    resultText(ctx, s.repeated(qsizetype(times)).left(8000));
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. Negative decimals round to the left
// of the point.
double roundAway(double x, int decimals) {
    const double f = std::pow(10.0, decimals);
    const double y = x * f;
    double t = std::trunc(y);
    const double frac = std::fabs(y - t);
    // The small tolerance catches decimals that a double holds slightly low: 1.005 * 100 is just
    // under 100.5 and would otherwise round to 1.00 instead of 1.01.
    if (frac >= 0.5 - 1e-9) t += (y < 0 ? -1.0 : 1.0);
    return t / f;
}

void fnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    // Without further arguments the result is ten characters wide and has no decimals.
    const int length = argc > 1 ? int(sqlite3_value_int64(argv[1])) : 10;
    const int decimals = argc > 2 ? std::clamp(int(sqlite3_value_int64(argv[2])), 0, 16) : 0;
    double v = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        if (!numericText(textOf(argv[0]), v)) {
            resultError(ctx, 8114, "Error converting data type varchar to float.");
            return;
        }
    } else {
        v = sqlite3_value_double(argv[0]);
    }
    if (length <= 0) return sqlite3_result_null(ctx);
    QString s = QString::number(roundAway(v, decimals), 'f', decimals);
    if (s.size() > length) {
        // Fewer decimals first, as the server does, then the stars.
        const QString whole = QString::number(roundAway(v, 0), 'f', 0);
        if (whole.size() <= length) {
            // One place is kept for the decimal point. For 123.456 in 6 characters with 3
            // decimals, the full text needs 7, the whole part takes 3, and the 2 places left give
            // "123.46".
            const int room = std::max(0, length - int(whole.size()) - 1);
            s = room > 0 ? QString::number(roundAway(v, room), 'f', room) : whole;
        } else {
            // Not even the whole part fits: 1234 in 3 characters gives "***" rather than a cut
            // number.
            s = QString(length, u'*');
        }
    }
    resultText(ctx, s.rightJustified(length, u' '));
}

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QString s;
    // NULL arguments are skipped, whereas the "+" operator answers NULL when either side is NULL.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL) s += valueText(argv[i]);
    resultText(ctx, s);
}

void fnAscii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const QString s = valueText(argv[0]);
    if (s.isEmpty()) return sqlite3_result_null(ctx);
    // Answers the first UTF-16 unit, so "A" gives 65 and "ñ" gives 241. An empty text has no first
    // character and answers NULL.
    sqlite3_result_int(ctx, s.at(0).unicode());
}

void fnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return sqlite3_result_int(ctx, 1);
    // NULL and blobs answer 0, so the result is not NULL even for a NULL argument.
    if (t != SQLITE_TEXT) return sqlite3_result_int(ctx, 0);
    double d;
    sqlite3_result_int(ctx, numericText(textOf(argv[0]), d) ? 1 : 0);
}

void fnNewId(sqlite3_context* ctx, int, sqlite3_value**) {
    // A random identifier in capitals without braces, 36 characters long.
    resultText(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void fnScopeIdentity(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
    // SQLite reports 0 while the connection has not inserted a row yet, which is answered as NULL.
    if (id == 0) sqlite3_result_null(ctx);
    else sqlite3_result_int64(ctx, id);
}

void fnRowCount(sqlite3_context* ctx, int, sqlite3_value**) {
    // The state comes from the pointer given when the function was registered. Without it, the
    // count is that of the connection's latest INSERT, UPDATE or DELETE.
    auto* st = static_cast<SessionState*>(sqlite3_user_data(ctx));
    if (st) sqlite3_result_int64(ctx, st->rowCount);
    else sqlite3_result_int64(ctx, sqlite3_changes(sqlite3_context_db_handle(ctx)));
}

void fnTranCount(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* st = static_cast<SessionState*>(sqlite3_user_data(ctx));
    if (st) sqlite3_result_int(ctx, st->tranCount);
    else sqlite3_result_int(ctx, sqlite3_get_autocommit(sqlite3_context_db_handle(ctx)) ? 0 : 1);
}

} // namespace ado::sqlite::extensions_detail
