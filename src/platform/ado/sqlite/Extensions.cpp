#include "platform/ado/sqlite/Extensions.h"
#include "platform/ado/DateText.h"
#include "base/Clock.h"
#include "base/Variant.h"
#include "base/VbError.h"
#include "platform/ado/Procedures.h"
#include <QDate>
#include <QString>
#include <QUuid>
#include <QVarLengthArray>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>

namespace ado::sqlite {

namespace dt = ado::datetext;

namespace {

// ---------------------------------------------------------------------------------------------
// Values

QString textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* ctx, int native, const char* message) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "#%d#%s", native, message);
    sqlite3_result_error(ctx, buf, -1);
}

void resultError(sqlite3_context* ctx, int native, const QString& message) {
    resultError(ctx, native, message.toUtf8().constData());
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// Number as SQL Server writes it in text: integers plainly, others with up to 15 digits.
QString numberText(double d) {
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    QString s = QString::number(d, 'g', 15);
    if (s.contains(u'e') && std::fabs(d) < 1e15 && std::fabs(d) >= 1e-6) {
        s = QString::number(d, 'f', 10);
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return s;
}

QString valueText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numberText(sqlite3_value_double(v));
    default: return textOf(v);
    }
}

// A text that SQL Server would convert to a number ("  12", "-1.5", "1e3").
bool numericText(const QString& s, double& out) {
    const QString t = s.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    out = t.toDouble(&ok);
    return ok;
}

// Reads a date value: ISO text, day-first text, "yyyymmdd", or a day number since 1900.
enum class DateRead { Ok, Null, NotADate, OutOfRange };
DateRead readDate(sqlite3_value* v, dt::Parts& p) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return DateRead::Null;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        p = dt::fromDays1900(sqlite3_value_double(v));
        return DateRead::Ok;
    default: break;
    }
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    if (dt::parseIso(s, n, p)) return DateRead::Ok;
    const QString t = QString::fromUtf8(s, n).trimmed();
    if (t.isEmpty()) {
        p = dt::Parts{1900, 1, 1, 0, 0, 0, 0, true};
        return DateRead::Ok;
    }
    if (dt::parseIso(t, p)) return DateRead::Ok;
    dt::DayFirst r = dt::parseDayFirst(t, p);
    if (r == dt::DayFirst::NotADate) r = dt::parseCompact(t, p, false);
    if (r == dt::DayFirst::Valid) return DateRead::Ok;
    return r == dt::DayFirst::OutOfRange ? DateRead::OutOfRange : DateRead::NotADate;
}

const char* kNotADate = "Conversion failed when converting date and/or time from character string.";
const char* kDateRange =
    "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.";

// Reads a date argument; on failure sets the result (Null or the error) and answers false.
bool dateArg(sqlite3_context* ctx, sqlite3_value* v, dt::Parts& p) {
    switch (readDate(v, p)) {
    case DateRead::Ok: return true;
    case DateRead::Null: sqlite3_result_null(ctx); return false;
    case DateRead::OutOfRange: resultError(ctx, 242, kDateRange); return false;
    case DateRead::NotADate: resultError(ctx, 241, kNotADate); return false;
    }
    return false;
}

void resultDate(sqlite3_context* ctx, const dt::Parts& p, bool forceMsec = false) {
    const QByteArray u = dt::isoUtf8(p, forceMsec);
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// ---------------------------------------------------------------------------------------------
// Folding for comparisons

struct FoldTables {
    // primary: case- and accent-folded key (ñ kept apart from n); secondary: case-folded only.
    char32_t primary[0x250];
    char32_t secondary[0x250];
    FoldTables() {
        for (char32_t c = 0; c < 0x250; ++c) {
            const char32_t folded = QChar::toCaseFolded(c);
            secondary[c] = folded;
            char32_t base = folded;
            if (c >= 0x80) {
                const QString dec = QChar(char16_t(c)).decomposition();
                if (!dec.isEmpty() && QChar(char16_t(c)).decompositionTag() == QChar::Canonical)
                    base = QChar::toCaseFolded(char32_t(dec.at(0).unicode()));
            }
            primary[c] = base;
        }
        // Spanish: ñ is a letter of its own, between n and o; it is not equal to n in ordering.
        primary[0xF1] = primary[0xD1] = 0xF1;
    }
};
const FoldTables& folds() {
    static const FoldTables t;
    return t;
}

inline char32_t primaryKey(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c < 0x250) return folds().primary[c];
    return QChar::toCaseFolded(c);
}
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
    char32_t cp = c & (0x3F >> extra);
    while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80) cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}

int trimmedLength(const void* s, int n) {
    const auto* b = static_cast<const unsigned char*>(s);
    while (n > 0 && b[n - 1] == ' ') --n;
    return n;
}

int collateCI(void*, int na, const void* a, int nb, const void* b) {
    na = trimmedLength(a, na);
    nb = trimmedLength(b, nb);
    auto* pa = static_cast<const unsigned char*>(a);
    auto* pb = static_cast<const unsigned char*>(b);
    const unsigned char* ea = pa + na;
    const unsigned char* eb = pb + nb;
    int secondary = 0;
    while (pa < ea && pb < eb) {
        char32_t ca, cb;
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
        if (secondary == 0) {
            const char32_t sa = secondaryKey(ca), sb = secondaryKey(cb);
            if (sa != sb) secondary = sa < sb ? -1 : 1;
        }
    }
    if (pa < ea) return 1;
    if (pb < eb) return -1;
    return secondary;
}

// ISO date texts compared with the missing parts as zero.
int collateDate(void*, int na, const void* a, int nb, const void* b) {
    static const char tmpl[] = "0000-00-00 00:00:00.000";
    auto normal = [](const void* s, int n, char* out) -> int {
        const auto* c = static_cast<const char*>(s);
        if (n < 10 || n > 23 || c[4] != '-' || c[7] != '-') return -1;
        std::memcpy(out, c, n);
        std::memcpy(out + n, tmpl + n, 23 - n);
        if (out[10] == 'T') out[10] = ' ';
        return 23;
    };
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

void foldForLike(sqlite3_value* v, Folded& out) {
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
bool likeMatch(const Folded& pat, const Folded& str, char32_t esc, bool hasEsc) {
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
        while (i < pn && (pat[i] != U']' || i == start)) {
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
            if (hasEsc && c == esc && pi + 1 < pn) {
                if (str[si] == pat[pi + 1]) {
                    pi += 2;
                    ++si;
                    advanced = true;
                }
            } else if (c == U'%') {
                while (pi < pn && pat[pi] == U'%') ++pi;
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
        if (starP < 0) return false;
        pi = starP;
        si = ++starS;
    }
    while (pi < pn && pat[pi] == U'%') ++pi;
    return pi == pn;
}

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
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_BLOB: sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0])); return;
    case SQLITE_TEXT: {
        const auto* p = sqlite3_value_text(argv[0]);
        const int n = trimmedLength(p, sqlite3_value_bytes(argv[0]));
        int chars = 0;
        for (int i = 0; i < n; ++i)
            if ((p[i] & 0xC0) != 0x80) ++chars;
        sqlite3_result_int(ctx, chars);
        return;
    }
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
    if (argc == 3) from = std::max<qint64>(0, sqlite3_value_int64(argv[2]) - 1);
    if (needle.isEmpty()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const qsizetype at = hay.indexOf(needle, from, Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

// The characters [start, start+length) of SQL Server's 1-based positions, clipped to the text.
void substringOf(sqlite3_context* ctx, sqlite3_value* v, qint64 start, qint64 length) {
    if (sqlite3_value_type(v) == SQLITE_BLOB) {
        const auto* b = static_cast<const char*>(sqlite3_value_blob(v));
        const qint64 n = sqlite3_value_bytes(v);
        const qint64 first = std::max<qint64>(1, start), last = std::min<qint64>(n, start + length - 1);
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
    const QString s = valueText(argv[0]);
    resultText(ctx, n >= s.size() ? s : s.right(n));
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, valueText(argv[0]).toUpper());
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    resultText(ctx, valueText(argv[0]).toLower());
}

void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    QString s = valueText(argv[0]);
    const QString find = valueText(argv[1]);
    if (!find.isEmpty()) s.replace(find, valueText(argv[2]), Qt::CaseInsensitive);
    resultText(ctx, s);
}

void fnSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[0]);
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

double roundAway(double x, int decimals) {
    const double f = std::pow(10.0, decimals);
    const double y = x * f;
    double t = std::trunc(y);
    const double frac = std::fabs(y - t);
    if (frac >= 0.5 - 1e-9) t += (y < 0 ? -1.0 : 1.0);
    return t / f;
}

void fnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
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
            const int room = std::max(0, length - int(whole.size()) - 1);
            s = room > 0 ? QString::number(roundAway(v, room), 'f', room) : whole;
        } else {
            s = QString(length, u'*');
        }
    }
    resultText(ctx, s.rightJustified(length, u' '));
}

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QString s;
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL) s += valueText(argv[i]);
    resultText(ctx, s);
}

void fnAscii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const QString s = valueText(argv[0]);
    if (s.isEmpty()) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, s.at(0).unicode());
}

void fnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return sqlite3_result_int(ctx, 1);
    if (t != SQLITE_TEXT) return sqlite3_result_int(ctx, 0);
    double d;
    sqlite3_result_int(ctx, numericText(textOf(argv[0]), d) ? 1 : 0);
}

void fnNewId(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void fnScopeIdentity(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
    if (id == 0) sqlite3_result_null(ctx);
    else sqlite3_result_int64(ctx, id);
}

void fnRowCount(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* st = static_cast<SessionState*>(sqlite3_user_data(ctx));
    if (st) sqlite3_result_int64(ctx, st->rowCount);
    else sqlite3_result_int64(ctx, sqlite3_changes(sqlite3_context_db_handle(ctx)));
}

void fnTranCount(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* st = static_cast<SessionState*>(sqlite3_user_data(ctx));
    if (st) sqlite3_result_int(ctx, st->tranCount);
    else sqlite3_result_int(ctx, sqlite3_get_autocommit(sqlite3_context_db_handle(ctx)) ? 0 : 1);
}

// ---------------------------------------------------------------------------------------------
// Numbers

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const int decimals = argc > 1 ? int(sqlite3_value_int64(argv[1])) : 0;
    const bool truncate = argc > 2 && sqlite3_value_int64(argv[2]) != 0;
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_INTEGER) {
        const qint64 v = sqlite3_value_int64(argv[0]);
        if (decimals >= 0) return sqlite3_result_int64(ctx, v);
        qint64 f = 1;
        for (int i = 0; i < -decimals && f < Q_INT64_C(1000000000000000000); ++i) f *= 10;
        qint64 q = v / f * f;
        const qint64 rem = v - q;
        if (!truncate && std::llabs(rem) * 2 >= f) q += (v < 0 ? -f : f);
        return sqlite3_result_int64(ctx, q);
    }
    const double v = sqlite3_value_double(argv[0]);
    if (truncate) {
        const double f = std::pow(10.0, decimals);
        return sqlite3_result_double(ctx, std::trunc(v * f) / f);
    }
    sqlite3_result_double(ctx, roundAway(v, decimals));
}

void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (type == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    sqlite3_result_double(ctx, std::floor(sqlite3_value_double(argv[0])));
}

void fnCeiling(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (type == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    sqlite3_result_double(ctx, std::ceil(sqlite3_value_double(argv[0])));
}

// A value the "+" and "-" operators work on: an argument of tsql_add / tsql_sub, or a term of a
// long chain that tsql_fold reads back.
struct Val {
    int type = SQLITE_NULL;
    qint64 i = 0;
    double d = 0;
    QByteArray s; // text (UTF-8) or blob
    double num() const { return type == SQLITE_INTEGER ? double(i) : d; }
};

Val valOf(sqlite3_value* v) {
    Val r;
    r.type = sqlite3_value_type(v);
    switch (r.type) {
    case SQLITE_INTEGER: r.i = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: r.d = sqlite3_value_double(v); break;
    case SQLITE_TEXT: r.s = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)); break;
    case SQLITE_BLOB: r.s = QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)); break;
    default: break;
    }
    return r;
}

Val intVal(qint64 i) {
    Val r;
    r.type = SQLITE_INTEGER;
    r.i = i;
    return r;
}
Val realVal(double d) {
    Val r;
    r.type = SQLITE_FLOAT;
    r.d = d;
    return r;
}
Val textVal(QByteArray s) {
    Val r;
    r.type = SQLITE_TEXT;
    r.s = std::move(s);
    return r;
}

QByteArray valText(const Val& v) {
    switch (v.type) {
    case SQLITE_INTEGER: return QByteArray::number(v.i);
    case SQLITE_FLOAT: return numberText(v.d).toUtf8();
    default: return v.s;
    }
}

void resultVal(sqlite3_context* ctx, const Val& v) {
    switch (v.type) {
    case SQLITE_INTEGER: return sqlite3_result_int64(ctx, v.i);
    case SQLITE_FLOAT: return sqlite3_result_double(ctx, v.d);
    case SQLITE_TEXT: return sqlite3_result_text(ctx, v.s.constData(), int(v.s.size()), SQLITE_TRANSIENT);
    case SQLITE_BLOB: return sqlite3_result_blob(ctx, v.s.constData(), int(v.s.size()), SQLITE_TRANSIENT);
    default: return sqlite3_result_null(ctx);
    }
}

// A text holding a number, as that number (integer when it is one).
bool numericVal(const Val& text, Val& out) {
    const QString t = QString::fromUtf8(text.s).trimmed();
    double d;
    if (!numericText(t, d)) return false;
    bool isInt = false;
    const qint64 i = t.toLongLong(&isInt);
    out = isInt ? intVal(i) : realVal(d);
    return true;
}

Val addNumbers(const Val& a, const Val& b) {
    if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) {
        qint64 r;
        if (!__builtin_add_overflow(a.i, b.i, &r)) return intVal(r);
    }
    return realVal(a.num() + b.num());
}

Val dateShifted(const dt::Parts& p, double days) {
    const double at = dt::daysFrom1900(p.year, p.month, p.day) +
                      (p.hour * 3600000.0 + p.minute * 60000.0 + p.second * 1000.0 + p.msec) / 86400000.0 + days;
    return textVal(dt::isoUtf8(dt::fromDays1900(at)));
}

// The "+" operator: texts concatenate, numbers add, a date plus a number adds days; a text that
// holds a number added to a number is converted, as the server converts by type precedence.
Val addVals(const Val& a, const Val& b) {
    if (a.type == SQLITE_NULL || b.type == SQLITE_NULL) return Val();
    const bool na = a.type == SQLITE_INTEGER || a.type == SQLITE_FLOAT;
    const bool nb = b.type == SQLITE_INTEGER || b.type == SQLITE_FLOAT;
    if (na && nb) return addNumbers(a, b);
    if (na != nb && (a.type == SQLITE_TEXT || b.type == SQLITE_TEXT)) {
        const Val& text = na ? b : a;
        const Val& num = na ? a : b;
        dt::Parts p;
        if (text.s.size() >= 19 && dt::parseIso(text.s.constData(), int(text.s.size()), p)) return dateShifted(p, num.num());
        Val n;
        if (numericVal(text, n)) return addNumbers(n, num);
    }
    if (a.type == SQLITE_BLOB && b.type == SQLITE_BLOB) {
        Val r = a;
        r.s.append(b.s);
        return r;
    }
    return textVal(valText(a) + valText(b));
}

// The "-" operator: a date minus a number of days is a date; otherwise numbers subtract (a text
// holding a number counts as that number).
Val subVals(const Val& a, const Val& b) {
    if (a.type == SQLITE_NULL || b.type == SQLITE_NULL) return Val();
    if (a.type == SQLITE_TEXT && (b.type == SQLITE_INTEGER || b.type == SQLITE_FLOAT)) {
        dt::Parts p;
        if (a.s.size() >= 19 && dt::parseIso(a.s.constData(), int(a.s.size()), p)) return dateShifted(p, -b.num());
    }
    auto asNumber = [](const Val& v) {
        if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT) return v;
        Val n;
        if (v.type == SQLITE_TEXT && numericVal(v, n)) return n;
        return intVal(0);
    };
    const Val x = asNumber(a), y = asNumber(b);
    if (x.type == SQLITE_INTEGER && y.type == SQLITE_INTEGER) {
        qint64 r;
        if (!__builtin_sub_overflow(x.i, y.i, &r)) return intVal(r);
    }
    return realVal(x.num() - y.num());
}

void fnAdd(sqlite3_context* ctx, int, sqlite3_value** argv) { resultVal(ctx, addVals(valOf(argv[0]), valOf(argv[1]))); }
void fnSub(sqlite3_context* ctx, int, sqlite3_value** argv) { resultVal(ctx, subVals(valOf(argv[0]), valOf(argv[1]))); }

// One term of a long "+"/"-" chain, as text that survives "||": the operator, the type, the
// length and the bytes ("+T5:hello", "-I2:12", " N0:").
void fnTerm(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QByteArray op = valText(valOf(argv[0]));
    const Val v = valOf(argv[1]);
    char type = 'N';
    QByteArray payload;
    switch (v.type) {
    case SQLITE_INTEGER: type = 'I'; payload = QByteArray::number(v.i); break;
    case SQLITE_FLOAT: type = 'R'; payload = QByteArray::number(v.d, 'g', 17); break;
    case SQLITE_TEXT: type = 'T'; payload = v.s; break;
    case SQLITE_BLOB: type = 'B'; payload = v.s.toHex(); break;
    default: break;
    }
    QByteArray out;
    out.reserve(payload.size() + 16);
    out += op.isEmpty() ? ' ' : op.at(0);
    out += type;
    out += QByteArray::number(payload.size());
    out += ':';
    out += payload;
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void fnFold(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* end = p + sqlite3_value_bytes(argv[0]);
    Val acc;
    bool first = true;
    while (p + 3 <= end) {
        const char op = *p++;
        const char type = *p++;
        qint64 len = 0;
        while (p < end && *p >= '0' && *p <= '9') len = len * 10 + (*p++ - '0');
        if (p >= end || *p != ':' || end - p - 1 < len) break;
        ++p;
        const QByteArray payload(p, qsizetype(len));
        p += len;
        Val v;
        switch (type) {
        case 'I': v = intVal(payload.toLongLong()); break;
        case 'R': v = realVal(payload.toDouble()); break;
        case 'T': v = textVal(payload); break;
        case 'B': v.type = SQLITE_BLOB; v.s = QByteArray::fromHex(payload); break;
        default: break;
        }
        if (first) acc = v;
        else acc = op == '-' ? subVals(acc, v) : addVals(acc, v);
        first = false;
    }
    resultVal(ctx, acc);
}

// ---------------------------------------------------------------------------------------------
// Dates

enum class Part { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Millisecond, Bad };

Part partOf(sqlite3_value* v) {
    QString s = valueText(v).trimmed().toLower();
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'' || s.front() == u'['))
        s = s.mid(1, s.size() - 2);
    static const struct {
        const char* name;
        Part part;
    } names[] = {{"year", Part::Year},       {"yy", Part::Year},        {"yyyy", Part::Year},
                 {"quarter", Part::Quarter}, {"qq", Part::Quarter},     {"q", Part::Quarter},
                 {"month", Part::Month},     {"mm", Part::Month},       {"m", Part::Month},
                 {"dayofyear", Part::DayOfYear}, {"dy", Part::DayOfYear}, {"y", Part::DayOfYear},
                 {"day", Part::Day},         {"dd", Part::Day},         {"d", Part::Day},
                 {"week", Part::Week},       {"wk", Part::Week},        {"ww", Part::Week},
                 {"weekday", Part::Weekday}, {"dw", Part::Weekday},     {"w", Part::Weekday},
                 {"hour", Part::Hour},       {"hh", Part::Hour},        {"h", Part::Hour},
                 {"minute", Part::Minute},   {"mi", Part::Minute},      {"n", Part::Minute},
                 {"second", Part::Second},   {"ss", Part::Second},      {"s", Part::Second},
                 {"millisecond", Part::Millisecond}, {"ms", Part::Millisecond}};
    for (const auto& n : names)
        if (s == QLatin1String(n.name)) return n.part;
    return Part::Bad;
}

bool partArg(sqlite3_context* ctx, sqlite3_value* v, Part& p) {
    p = partOf(v);
    if (p == Part::Bad) {
        resultError(ctx, 155, QStringLiteral("'%1' is not a recognized datepart option.").arg(valueText(v)));
        return false;
    }
    return true;
}

qint64 msOfDay(const dt::Parts& p) { return p.hour * 3600000LL + p.minute * 60000LL + p.second * 1000LL + p.msec; }

// Weekday with Sunday = 1 (the server's first day of the week 7).
int weekdayOf(const dt::Parts& p) { return QDate(p.year, p.month, p.day).dayOfWeek() % 7 + 1; }

void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Part part;
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (!partArg(ctx, argv[0], part)) return;
    dt::Parts p;
    if (!dateArg(ctx, argv[2], p)) return;
    const qint64 n = qint64(std::trunc(sqlite3_value_double(argv[1])));
    QDate d(p.year, p.month, p.day);
    qint64 ms = msOfDay(p);
    switch (part) {
    case Part::Year: d = d.addYears(int(n)); break;
    case Part::Quarter: d = d.addMonths(int(n * 3)); break;
    case Part::Month: d = d.addMonths(int(n)); break;
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday: d = d.addDays(n); break;
    case Part::Week: d = d.addDays(n * 7); break;
    case Part::Hour: ms += n * 3600000LL; break;
    case Part::Minute: ms += n * 60000LL; break;
    case Part::Second: ms += n * 1000LL; break;
    case Part::Millisecond: ms += n; break;
    case Part::Bad: break;
    }
    qint64 carry = ms >= 0 ? ms / 86400000LL : -((-ms + 86399999LL) / 86400000LL);
    ms -= carry * 86400000LL;
    d = d.addDays(carry);
    if (!d.isValid() || d.year() < 1753 || d.year() > 9999) {
        resultError(ctx, 517, "Adding a value to a 'datetime' column caused an overflow.");
        return;
    }
    dt::Parts r{d.year(), d.month(), d.day(), int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
                int(ms % 1000), true};
    resultDate(ctx, r);
}

qint64 weekNumberFrom1900(const dt::Parts& p) {
    // 1900-01-01 was a Monday; weeks start on Sunday.
    const qint64 days = dt::daysFrom1900(p.year, p.month, p.day) + 1;
    return days >= 0 ? days / 7 : -((-days + 6) / 7);
}

void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Part part;
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (!partArg(ctx, argv[0], part)) return;
    dt::Parts a, b;
    if (!dateArg(ctx, argv[1], a) || !dateArg(ctx, argv[2], b)) return;
    const qint64 da = dt::daysFrom1900(a.year, a.month, a.day), db = dt::daysFrom1900(b.year, b.month, b.day);
    qint64 r = 0;
    switch (part) {
    case Part::Year: r = b.year - a.year; break;
    case Part::Quarter: r = (b.year - a.year) * 4 + (b.month - 1) / 3 - (a.month - 1) / 3; break;
    case Part::Month: r = (b.year - a.year) * 12 + b.month - a.month; break;
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday: r = db - da; break;
    case Part::Week: r = weekNumberFrom1900(b) - weekNumberFrom1900(a); break;
    case Part::Hour: r = (db * 24 + b.hour) - (da * 24 + a.hour); break;
    case Part::Minute: r = (db * 1440 + b.hour * 60 + b.minute) - (da * 1440 + a.hour * 60 + a.minute); break;
    case Part::Second: r = (db * 86400 + msOfDay(b) / 1000) - (da * 86400 + msOfDay(a) / 1000); break;
    case Part::Millisecond: r = (db * 86400000 + msOfDay(b)) - (da * 86400000 + msOfDay(a)); break;
    case Part::Bad: break;
    }
    sqlite3_result_int64(ctx, r);
}

qint64 datePartValue(Part part, const dt::Parts& p) {
    const QDate d(p.year, p.month, p.day);
    switch (part) {
    case Part::Year: return p.year;
    case Part::Quarter: return (p.month - 1) / 3 + 1;
    case Part::Month: return p.month;
    case Part::DayOfYear: return d.dayOfYear();
    case Part::Day: return p.day;
    case Part::Week: {
        const dt::Parts jan1{p.year, 1, 1, 0, 0, 0, 0, false};
        return weekNumberFrom1900(p) - weekNumberFrom1900(jan1) + 1;
    }
    case Part::Weekday: return weekdayOf(p);
    case Part::Hour: return p.hour;
    case Part::Minute: return p.minute;
    case Part::Second: return p.second;
    case Part::Millisecond: return p.msec;
    case Part::Bad: break;
    }
    return 0;
}

void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Part part;
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (!partArg(ctx, argv[0], part)) return;
    dt::Parts p;
    if (!dateArg(ctx, argv[1], p)) return;
    sqlite3_result_int64(ctx, datePartValue(part, p));
}

void fnDateName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Part part;
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (!partArg(ctx, argv[0], part)) return;
    dt::Parts p;
    if (!dateArg(ctx, argv[1], p)) return;
    static const char* months[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                   "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    static const char* days[] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
    if (part == Part::Month) return resultText(ctx, QString::fromUtf8(months[p.month - 1]));
    if (part == Part::Weekday) return resultText(ctx, QString::fromUtf8(days[weekdayOf(p) - 1]));
    resultText(ctx, QString::number(datePartValue(part, p)));
}

template <Part P>
void fnPartOf(sqlite3_context* ctx, int, sqlite3_value** argv) {
    dt::Parts p;
    if (!dateArg(ctx, argv[0], p)) return;
    sqlite3_result_int64(ctx, datePartValue(P, p));
}

void fnGetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    resultDate(ctx, dt::fromDateTime(base::Clock::serverNow()), true);
}

void fnGetUtcDate(sqlite3_context* ctx, int, sqlite3_value**) {
    resultDate(ctx, dt::fromDateTime(base::Clock::serverNow().toUTC()), true);
}

void fnDateFromParts(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    dt::Parts p{int(sqlite3_value_int64(argv[0])), int(sqlite3_value_int64(argv[1])),
                int(sqlite3_value_int64(argv[2])), 0, 0, 0, 0, true};
    if (!dt::validParts(p)) return resultError(ctx, 289, "Cannot construct data type date, some of the arguments have values which are not valid.");
    resultDate(ctx, p);
}

// ---------------------------------------------------------------------------------------------
// CONVERT / CAST

struct TargetType {
    enum Kind { Char, Integer, Float, Decimal, Money, DateTime, Date, SmallDateTime, Time, Bit, Binary, Other } kind = Other;
    bool fixed = false; // CHAR/NCHAR: padded
    int length = -1;    // -1 not given; -2 MAX
    int scale = 0;
    QString name;
};

TargetType parseType(const QString& text) {
    TargetType t;
    QString s = text.trimmed().toUpper();
    s.remove(u'"');
    s.remove(u'[');
    s.remove(u']');
    const qsizetype paren = s.indexOf(u'(');
    QString name = (paren < 0 ? s : s.left(paren)).trimmed();
    if (paren >= 0) {
        const QString args = s.mid(paren + 1, s.lastIndexOf(u')') - paren - 1);
        const QStringList parts = args.split(u',');
        if (parts.value(0).trimmed() == QLatin1String("MAX")) t.length = -2;
        else t.length = parts.value(0).trimmed().toInt();
        if (parts.size() > 1) t.scale = parts.value(1).trimmed().toInt();
    }
    t.name = name;
    if (name == "VARCHAR" || name == "NVARCHAR" || name == "TEXT" || name == "NTEXT" || name == "SYSNAME" ||
        name == "UNIQUEIDENTIFIER")
        t.kind = TargetType::Char;
    else if (name == "CHAR" || name == "NCHAR" || name == "CHARACTER") {
        t.kind = TargetType::Char;
        t.fixed = true;
    } else if (name == "INT" || name == "INTEGER" || name == "BIGINT" || name == "SMALLINT" || name == "TINYINT")
        t.kind = TargetType::Integer;
    else if (name == "FLOAT" || name == "REAL" || name == "DOUBLE")
        t.kind = TargetType::Float;
    else if (name == "DECIMAL" || name == "NUMERIC" || name == "DEC")
        t.kind = TargetType::Decimal;
    else if (name == "MONEY" || name == "SMALLMONEY")
        t.kind = TargetType::Money;
    else if (name == "DATETIME" || name == "DATETIME2" || name == "DATETIMEOFFSET")
        t.kind = TargetType::DateTime;
    else if (name == "SMALLDATETIME")
        t.kind = TargetType::SmallDateTime;
    else if (name == "DATE")
        t.kind = TargetType::Date;
    else if (name == "TIME")
        t.kind = TargetType::Time;
    else if (name == "BIT")
        t.kind = TargetType::Bit;
    else if (name == "VARBINARY" || name == "BINARY" || name == "IMAGE")
        t.kind = TargetType::Binary;
    return t;
}

const TargetType& cachedType(const QString& text) {
    static std::mutex m;
    static QHash<QString, TargetType> cache;
    std::lock_guard<std::mutex> l(m);
    auto it = cache.find(text);
    if (it == cache.end()) it = cache.insert(text, parseType(text));
    return it.value();
}

QString pad2(int v) { return QString::number(v).rightJustified(2, u'0'); }

// A date in one of the server's CONVERT styles; empty when the style is not a date style.
QString styledDate(const dt::Parts& p, int style) {
    static const char* mon[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QString yyyy = QString::number(p.year).rightJustified(4, u'0');
    const QString yy = pad2(p.year % 100);
    const QString dd = pad2(p.day), mm = pad2(p.month);
    const QString hms = pad2(p.hour) + u':' + pad2(p.minute) + u':' + pad2(p.second);
    const QString msec = QString::number(p.msec).rightJustified(3, u'0');
    auto ampm = [&]() {
        const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        return QString::number(h12).rightJustified(2, u' ') + u':' + pad2(p.minute) + (p.hour < 12 ? "AM" : "PM");
    };
    switch (style) {
    case 0: case 100:
        return QString::fromLatin1(mon[p.month - 1]) + u' ' + QString::number(p.day).rightJustified(2, u' ') + u' ' +
               yyyy + u' ' + ampm();
    case 1: return mm + u'/' + dd + u'/' + yy;
    case 101: return mm + u'/' + dd + u'/' + yyyy;
    case 2: return yy + u'.' + mm + u'.' + dd;
    case 102: return yyyy + u'.' + mm + u'.' + dd;
    case 3: return dd + u'/' + mm + u'/' + yy;
    case 103: return dd + u'/' + mm + u'/' + yyyy;
    case 4: return dd + u'.' + mm + u'.' + yy;
    case 104: return dd + u'.' + mm + u'.' + yyyy;
    case 5: return dd + u'-' + mm + u'-' + yy;
    case 105: return dd + u'-' + mm + u'-' + yyyy;
    case 6: return dd + u' ' + QString::fromLatin1(mon[p.month - 1]) + u' ' + yy;
    case 106: return dd + u' ' + QString::fromLatin1(mon[p.month - 1]) + u' ' + yyyy;
    case 8: case 108: return hms;
    case 10: return mm + u'-' + dd + u'-' + yy;
    case 110: return mm + u'-' + dd + u'-' + yyyy;
    case 11: return yy + u'/' + mm + u'/' + dd;
    case 111: return yyyy + u'/' + mm + u'/' + dd;
    case 12: return yy + mm + dd;
    case 112: return yyyy + mm + dd;
    case 14: case 114: return hms + u':' + msec;
    case 20: case 120: return yyyy + u'-' + mm + u'-' + dd + u' ' + hms;
    case 21: case 121: return yyyy + u'-' + mm + u'-' + dd + u' ' + hms + u'.' + msec;
    case 23: return yyyy + u'-' + mm + u'-' + dd;
    case 126: return yyyy + u'-' + mm + u'-' + dd + u'T' + hms + (p.msec ? u'.' + msec : QString());
    default: return QString();
    }
}

// Reads a text as a date in the given style (-1: ISO, then day first, then yyyymmdd).
dt::DayFirst dateFromText(const QString& raw, int style, dt::Parts& p) {
    const QString s = raw.trimmed();
    if (s.isEmpty()) {
        p = dt::Parts{1900, 1, 1, 0, 0, 0, 0, true};
        return dt::DayFirst::Valid;
    }
    if (dt::parseIso(s, p)) return dt::DayFirst::Valid;
    switch (style) {
    case 1: case 101: {
        // month first: swap the first two parts
        const QStringList parts = s.split(u'/');
        if (parts.size() == 3) {
            QString swapped = parts[1] + u'/' + parts[0] + u'/' + parts[2];
            return dt::parseDayFirst(swapped, p);
        }
        return dt::DayFirst::NotADate;
    }
    case 4: case 104: case 5: case 105: {
        QString t = s;
        t.replace(u'.', u'/').replace(u'-', u'/');
        // only the date part has the separators replaced; a time keeps its colons
        return dt::parseDayFirst(t, p);
    }
    case 12: case 112: return dt::parseCompact(s, p, false);
    default: break;
    }
    dt::DayFirst r = dt::parseDayFirst(s, p);
    if (r == dt::DayFirst::NotADate) r = dt::parseCompact(s, p, false);
    return r;
}

void fnConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const TargetType& t = cachedType(textOf(argv[0]));
    sqlite3_value* v = argv[1];
    const int vt = sqlite3_value_type(v);
    const bool hasStyle = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL;
    const int style = hasStyle ? int(sqlite3_value_int64(argv[2])) : -1;
    if (vt == SQLITE_NULL) return sqlite3_result_null(ctx);
    switch (t.kind) {
    case TargetType::Char: {
        QString s;
        bool numeric = false;
        // the value's declared type, when the translator knew it: the server's default text of it
        const QString source = !hasStyle && argc > 3 ? textOf(argv[3]) : QString();
        dt::Parts p;
        if (!source.isEmpty() && (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT) &&
            (source.startsWith(QLatin1String("MONEY")) || source.startsWith(QLatin1String("SMALLMONEY")))) {
            s = QString::number(roundAway(sqlite3_value_double(v), 2), 'f', 2);
            numeric = true;
        } else if (!source.isEmpty() && (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT) &&
                   (source.startsWith(QLatin1String("DECIMAL")) || source.startsWith(QLatin1String("NUMERIC")))) {
            const int scale = cachedType(source).scale;
            s = QString::number(roundAway(sqlite3_value_double(v), scale), 'f', scale);
            numeric = true;
        } else if (vt == SQLITE_TEXT && (source == QLatin1String("DATETIME") || source == QLatin1String("SMALLDATETIME")) &&
                   dt::parseIso(textOf(v), p)) {
            s = styledDate(p, 0);
        } else if (vt == SQLITE_TEXT && source == QLatin1String("DATE") && dt::parseIso(textOf(v), p)) {
            s = styledDate(p, 23);
        } else if (vt == SQLITE_TEXT) {
            s = textOf(v);
            dt::Parts p;
            if (hasStyle && dt::parseIso(s, p)) {
                const QString styled = styledDate(p, style);
                if (!styled.isEmpty()) s = styled;
            }
        } else if (vt == SQLITE_BLOB) {
            s = QString::fromUtf8(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        } else {
            s = valueText(v);
            numeric = true;
        }
        const int length = t.length == -1 ? 30 : t.length;
        if (length > 0 && s.size() > length) {
            if (numeric) s = QStringLiteral("*");
            else s.truncate(length);
        }
        if (t.fixed && length > 0 && s.size() < length) s = s.leftJustified(length, u' ');
        return resultText(ctx, s);
    }
    case TargetType::Integer: {
        if (vt == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(v));
        if (vt == SQLITE_FLOAT) return sqlite3_result_int64(ctx, qint64(std::trunc(sqlite3_value_double(v))));
        const QString s = valueText(v);
        const QString tr = s.trimmed();
        if (tr.isEmpty()) return sqlite3_result_int64(ctx, 0);
        bool ok = false;
        const qint64 i = tr.toLongLong(&ok);
        if (ok) return sqlite3_result_int64(ctx, i);
        dt::Parts p;
        if (dt::parseIso(tr, p))
            return sqlite3_result_int64(ctx, qint64(std::llround(dt::daysFrom1900(p.year, p.month, p.day) +
                                                                 msOfDay(p) / 86400000.0)));
        return resultError(ctx, 245, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.")
                                         .arg(s, t.name.toLower()));
    }
    case TargetType::Float:
    case TargetType::Decimal:
    case TargetType::Money: {
        double d = 0;
        if (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT) {
            d = sqlite3_value_double(v);
        } else {
            const QString s = valueText(v);
            dt::Parts p;
            if (s.trimmed().isEmpty()) d = 0;
            else if (dt::parseIso(s.trimmed(), p))
                d = dt::daysFrom1900(p.year, p.month, p.day) + msOfDay(p) / 86400000.0;
            else if (!numericText(s, d))
                return resultError(ctx, 8114, QStringLiteral("Error converting data type varchar to %1.")
                                                  .arg(t.kind == TargetType::Float ? "float" : "numeric"));
        }
        if (t.kind == TargetType::Decimal) d = roundAway(d, t.scale);
        else if (t.kind == TargetType::Money) d = roundAway(d, 4);
        return sqlite3_result_double(ctx, d);
    }
    case TargetType::DateTime:
    case TargetType::SmallDateTime:
    case TargetType::Date:
    case TargetType::Time: {
        dt::Parts p;
        if (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT) {
            p = dt::fromDays1900(sqlite3_value_double(v));
        } else {
            const dt::DayFirst r = dateFromText(valueText(v), style, p);
            if (r == dt::DayFirst::OutOfRange) return resultError(ctx, 242, kDateRange);
            if (r != dt::DayFirst::Valid) return resultError(ctx, 241, kNotADate);
        }
        if (t.kind == TargetType::Date) p.hour = p.minute = p.second = p.msec = 0;
        if (t.kind == TargetType::SmallDateTime) {
            const bool up = p.second >= 30;
            p.second = p.msec = 0;
            if (up) {
                const double days = dt::daysFrom1900(p.year, p.month, p.day) + (msOfDay(p) + 60000) / 86400000.0;
                p = dt::fromDays1900(days);
                p.second = p.msec = 0;
            }
        }
        if (t.kind == TargetType::Time)
            return resultText(ctx, pad2(p.hour) + u':' + pad2(p.minute) + u':' + pad2(p.second));
        return resultDate(ctx, p);
    }
    case TargetType::Bit: {
        if (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT) return sqlite3_result_int(ctx, sqlite3_value_double(v) != 0);
        const QString s = valueText(v).trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return sqlite3_result_int(ctx, 1);
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return sqlite3_result_int(ctx, 0);
        double d;
        if (numericText(s, d)) return sqlite3_result_int(ctx, d != 0);
        return resultError(ctx, 245, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type bit.").arg(s));
    }
    case TargetType::Binary: {
        if (vt == SQLITE_BLOB) return sqlite3_result_value(ctx, v);
        const QByteArray b = valueText(v).toUtf8();
        return sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case TargetType::Other: break;
    }
    sqlite3_result_value(ctx, v);
}

// A value written into an integer column: a decimal is truncated toward zero and a text must hold
// a whole number, as the server converts on assignment.
void fnToInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_FLOAT: {
        const double d = std::trunc(sqlite3_value_double(v));
        if (std::fabs(d) < 9.2e18) return sqlite3_result_int64(ctx, qint64(d));
        return resultError(ctx, 8115, "Arithmetic overflow error converting expression to data type int.");
    }
    case SQLITE_TEXT: {
        const QString t = textOf(v).trimmed();
        if (t.isEmpty()) return sqlite3_result_int64(ctx, 0);
        bool ok = false;
        const qint64 i = t.toLongLong(&ok);
        if (ok) return sqlite3_result_int64(ctx, i);
        return resultError(ctx, 245, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.")
                                         .arg(textOf(v)));
    }
    default: return sqlite3_result_value(ctx, v);
    }
}

// The user functions of the company database registered with the data layer.
void fnUser(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* f = static_cast<const ado::FunctionDef*>(sqlite3_user_data(ctx));
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_INTEGER: args << QVariant(qint64(sqlite3_value_int64(argv[i]))); break;
        case SQLITE_FLOAT: args << QVariant(sqlite3_value_double(argv[i])); break;
        case SQLITE_TEXT: args << QVariant(textOf(argv[i])); break;
        case SQLITE_BLOB:
            args << QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(argv[i])), sqlite3_value_bytes(argv[i])));
            break;
        default: args << base::Null(); break;
        }
    }
    QVariant r;
    try {
        r = f->handler(args);
    } catch (const base::VbError& e) {
        return resultError(ctx, int(e.Number()), e.Description());
    }
    if (!r.isValid() || base::IsNull(r)) return sqlite3_result_null(ctx);
    switch (r.typeId()) {
    case QMetaType::QDateTime: return resultDate(ctx, dt::fromDateTime(r.toDateTime()));
    case QMetaType::QDate: {
        const QDate d = r.toDate();
        return resultDate(ctx, dt::Parts{d.year(), d.month(), d.day(), 0, 0, 0, 0, true});
    }
    case QMetaType::Bool: return sqlite3_result_int(ctx, r.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return sqlite3_result_int64(ctx, r.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_result_double(ctx, r.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = r.toByteArray();
        return sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default: return resultText(ctx, r.toString());
    }
}

// ---------------------------------------------------------------------------------------------

struct Fn {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

const Fn kFunctions[] = {
    {"tsql_isnull", 2, fnIsNull, true},
    {"len", 1, fnLen, true},
    {"charindex", 2, fnCharIndex, true},
    {"charindex", 3, fnCharIndex, true},
    {"substring", 3, fnSubstring, true},
    {"tsql_left", 2, fnLeft, true},
    {"tsql_right", 2, fnRight, true},
    {"upper", 1, fnUpper, true},
    {"lower", 1, fnLower, true},
    {"replace", 3, fnReplace, true},
    {"space", 1, fnSpace, true},
    {"replicate", 2, fnReplicate, true},
    {"str", 1, fnStr, true},
    {"str", 2, fnStr, true},
    {"str", 3, fnStr, true},
    {"concat", -1, fnConcat, true},
    {"ascii", 1, fnAscii, true},
    {"isnumeric", 1, fnIsNumeric, true},
    {"newid", 0, fnNewId, false},
    {"scope_identity", 0, fnScopeIdentity, false},
    {"round", 1, fnRound, true},
    {"round", 2, fnRound, true},
    {"round", 3, fnRound, true},
    {"floor", 1, fnFloor, true},
    {"ceiling", 1, fnCeiling, true},
    {"ceil", 1, fnCeiling, true},
    {"tsql_add", 2, fnAdd, true},
    {"tsql_sub", 2, fnSub, true},
    {"tsql_term", 2, fnTerm, true},
    {"tsql_toint", 1, fnToInt, true},
    {"tsql_fold", 1, fnFold, true},
    {"dateadd", 3, fnDateAdd, true},
    {"datediff", 3, fnDateDiff, true},
    {"datepart", 2, fnDatePart, true},
    {"datename", 2, fnDateName, true},
    {"year", 1, fnPartOf<Part::Year>, true},
    {"month", 1, fnPartOf<Part::Month>, true},
    {"day", 1, fnPartOf<Part::Day>, true},
    {"getdate", 0, fnGetDate, false},
    {"sysdatetime", 0, fnGetDate, false},
    {"getutcdate", 0, fnGetUtcDate, false},
    {"datefromparts", 3, fnDateFromParts, true},
    {"tsql_convert", 2, fnConvert, true},
    {"tsql_convert", 3, fnConvert, true},
    {"tsql_convert", 4, fnConvert, true},
    {"like", 2, fnLike, true},
    {"like", 3, fnLike, true},
};

} // namespace

void installExtensions(sqlite3* db, SessionState* state) {
    if (!db) return;
    // The engine's Bloom filter (3.38 on), which it puts in front of the automatic index of a join,
    // hashes a text by its length and not by its collation: "OT" and "OT  " land in different
    // buckets, so a join of a fixed-width code with the same code unpadded finds nothing although
    // the comparison says they are equal. Without the filter the automatic index is still built
    // and searched with the column's collation. The flag is the engine's SQLITE_BloomFilter.
    // A library built without its test interface cannot turn the filter off: there the automatic
    // indexes go instead, as joins must find their rows before they are fast.
    constexpr int kBloomFilter = 0x00080000;
    if (sqlite3_libversion_number() >= 3038000) {
        if (sqlite3_compileoption_used("UNTESTABLE"))
            sqlite3_exec(db, "PRAGMA automatic_index = OFF", nullptr, nullptr, nullptr);
        else
            sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilter);
    }
    sqlite3_create_collation(db, "SQLCI", SQLITE_UTF8, nullptr, collateCI);
    sqlite3_create_collation(db, "SQLDATE", SQLITE_UTF8, nullptr, collateDate);
    for (const Fn& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS : 0);
        sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    }
    for (const ado::FunctionDef& f : ado::registeredFunctions()) {
        auto* def = new ado::FunctionDef(f);
        sqlite3_create_function_v2(db, def->name.toUtf8().constData(), def->argCount, SQLITE_UTF8, def, fnUser, nullptr,
                                   nullptr, [](void* p) { delete static_cast<ado::FunctionDef*>(p); });
    }
    sqlite3_create_function_v2(db, "tsql_rowcount", 0, SQLITE_UTF8, state, fnRowCount, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_trancount", 0, SQLITE_UTF8, state, fnTranCount, nullptr, nullptr, nullptr);
}

} // namespace ado::sqlite
