// Text and number functions of the runtime, and the program's regional settings.
#include "base/Runtime.h"
#include "base/RuntimeInternal.h"
#include "base/VbError.h"

#include <QHash>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace base {

namespace {
// These three function-local statics hold the program's regional state, built on first use with
// Argentine Spanish, a comma for decimals and a dot for thousands. The two marks are kept apart
// from the locale, so they match it only because SetRegional sets all three together.
QLocale& reg() {
    static QLocale l(QLocale::Spanish, QLocale::Argentina);
    return l;
}
QChar& decimalMark() {
    static QChar c = QLatin1Char(',');
    return c;
}
QChar& thousandsMark() {
    static QChar c = QLatin1Char('.');
    return c;
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}
} // namespace

const QLocale& Regional() { return reg(); }
// Only the first character of each separator is kept. The decimal mark must be set before the
// thousands mark is checked, because the replacement for a blank thousands mark is whichever of
// dot and comma the decimal mark does not use.
void SetRegional(const QLocale& l) {
    reg() = l;
    const QString dp = l.decimalPoint(), gs = l.groupSeparator();
    decimalMark() = dp.isEmpty() ? QLatin1Char(',') : dp.at(0);
    thousandsMark() = gs.isEmpty() ? QLatin1Char('.') : gs.at(0);
    // A locale whose group mark is a non-breaking blank would make typed numbers unreadable.
    if (thousandsMark().isSpace()) thousandsMark() = decimalMark() == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
}
QChar DecimalSeparator() { return decimalMark(); }
QChar ThousandsSeparator() { return thousandsMark(); }

// Throws, so callers such as CDbl and CBool can end on it without returning a value.
void RaiseTypeMismatch(const QString& source) {
    throw VbError(err::TypeMismatch, QStringLiteral("No coinciden los tipos"), source);
}
void RaiseInvalidUseOfNull(const QString& source) { throw VbError(94, QStringLiteral("Uso no válido de Null"), source); }
void RaiseInvalidCall(const QString& source) {
    throw VbError(err::InvalidProcedureCall, QStringLiteral("Llamada a procedimiento o argumento no válidos"), source);
}
void RaiseOverflow(const QString& source) { throw VbError(err::Overflow, QStringLiteral("Desbordamiento"), source); }

// ---------------------------------------------------------------------------------------------
// Decimal digits
namespace detail {

// Splits a double into decimal digits and a point, so that the value is 0.DIGITS times ten to the
// point: 1234.5 is written "1.2345e+03" and becomes digits "12345" with point 4. Zero, infinity
// and NaN all give no digits, so a caller that must tell them apart has to test before calling.
DecimalDigits DecimalDigits::fromDouble(double v) {
    DecimalDigits d;
    if (v == 0 || !std::isfinite(v)) return d;
    d.negative = v < 0;
    char buf[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double.
    // Rounding therefore works on 2.675 as it was typed and not on its binary neighbour slightly
    // below.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string s(buf, res.ptr);
    const auto e = s.find('e');
    const int exp = std::atoi(s.c_str() + e + 1);
    std::string mant = s.substr(0, e);
    std::string digits;
    for (char c : mant)
        if (c != '.') digits += c;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    d.digits = digits;
    // The scientific form has one digit before its dot, while this form has none, hence the extra
    // one.
    d.point = exp + 1;
    return d;
}

// Rounds the digit text itself, so no binary error enters. `keep` is how many leading digits
// survive: for "12345" with point 4 and no decimals it is 4, the next digit is an exact 5, and
// HalfEven gives 1234 (the 4 is even) while HalfAwayFromZero gives 1235.
void DecimalDigits::roundTo(int decimals, Mode mode) {
    if (digits.empty()) return;
    const long keep = long(point) + decimals;
    if (keep >= long(digits.size())) return;
    // The first significant digit lies beyond the first dropped place, so the value is under a
    // tenth of the last kept unit and is zero in both modes: 0.004 to one decimal has point -2 and
    // keep -1.
    if (keep < 0) {
        digits.clear();
        point = 0;
        return;
    }
    const char next = digits[size_t(keep)];
    bool up = false;
    if (mode == Mode::HalfAwayFromZero) {
        up = next >= '5';
    } else if (next > '5') {
        up = true;
    } else if (next == '5') {
        // A 5 is an exact half only when nothing but zeros follows; otherwise the value is above
        // the half and goes up whatever the previous digit is.
        bool rest = false;
        for (size_t i = size_t(keep) + 1; i < digits.size(); ++i)
            if (digits[i] != '0') {
                rest = true;
                break;
            }
        // With keep 0 there is no previous digit and it counts as an even 0, so 0.5 to no decimals
        // goes to 0 under HalfEven.
        const int prev = keep > 0 ? digits[size_t(keep) - 1] - '0' : 0;
        up = rest || (prev % 2 == 1);
    }
    digits.resize(size_t(keep));
    if (up) {
        long i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
            } else {
                ++digits[size_t(i)];
                break;
            }
        }
        // The carry ran past the first digit, or there were no digits kept, so a new leading 1
        // moves the point: 9.99 to one decimal goes from "99" to "100" with point 2, which is 10.
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) point = 0;
}

double DecimalDigits::toDouble() const {
    if (digits.empty()) return 0.0;
    std::string s = (negative ? "-0." : "0.") + digits + "e";
    char exp[16];
    s.append(exp, std::to_chars(exp, exp + sizeof exp, point).ptr);
    double v = 0;
    ReadCNumber(s, v);
    return v;
}

// Reads a number with a dot as its decimal mark, whatever the regional settings. The whole text
// must be used up, and `out` is left untouched on failure. A number too large still answers true,
// with infinity, so callers that need a finite value must test for it, as ParseRegionalNumber and
// Val do.
bool ReadCNumber(std::string_view text, double& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // from_chars takes no sign of its own but the minus; a second sign is no number.
    if (first == last || *first == '+' || *first == '-') return false;
    double v = 0;
    const auto r = std::from_chars(first, last, v, std::chars_format::general);
    if (r.ptr != last) return false;
    // from_chars reports too large and too small with the same error and leaves `v` unset, so the
    // side is worked out from the text.
    if (r.ec == std::errc::result_out_of_range) {
        // Which side of the range: the decimal exponent of the first significant digit.
        long exp = 0;
        std::string_view s(first, size_t(last - first));
        const size_t e = s.find_first_of("eE");
        if (e != std::string_view::npos) {
            const char* b = s.data() + e + 1;
            const char* end = s.data() + s.size();
            if (b != end && *b == '+') ++b;
            // An exponent that does not even fit a long is replaced by a huge one of the same
            // sign, enough to decide the side.
            if (std::from_chars(b, end, exp).ec != std::errc()) exp = b != end && *b == '-' ? -100000 : 100000;
            s = s.substr(0, e);
        }
        const size_t nz = s.find_first_of("123456789");
        const size_t dot = std::min(s.find('.'), s.size());
        // Place of the first significant digit relative to the dot, plus the exponent: "1e400"
        // gives 1 - 0 + 400 = 401 and becomes infinity, "0.001e-400" gives 1 - 4 + 1 - 400 = -402
        // and becomes zero. The added 1 makes up for the dot itself when it comes before the
        // digit.
        const long magnitude = nz == std::string_view::npos ? -1 : long(dot) - long(nz) + (nz > dot ? 1 : 0) + exp;
        v = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
        return false;
    }
    out = negative ? -v : v;
    return true;
}

// Trailing zeros were dropped from the digits, so they are put back here: "12" with point 4 gives
// "1200". A value below one gives an empty text, not "0".
std::string DecimalDigits::integerPart() const {
    if (digits.empty() || point <= 0) return std::string();
    if (size_t(point) >= digits.size()) return digits + std::string(size_t(point) - digits.size(), '0');
    return digits.substr(0, size_t(point));
}

// Gives exactly `decimals` digits, padding with zeros or cutting; it does not round, so roundTo
// has to come first when rounding is wanted. A negative point stands for zeros after the mark:
// 0.05 is "5" with point -1, which gives "05", or "050" for three decimals.
std::string DecimalDigits::fractionPart(int decimals) const {
    std::string f;
    if (!digits.empty()) {
        if (point < 0) f.assign(size_t(-point), '0');
        if (long(digits.size()) > point) f += digits.substr(size_t(std::max(0, point)));
    }
    if (long(f.size()) < decimals) f.append(size_t(decimals - long(f.size())), '0');
    f.resize(size_t(std::max(0, decimals)));
    return f;
}

// Reads a whole text as a number written with the regional marks, and fails if anything is left
// over; `out` is written only on success. With the default marks "$ -1.234,50" loses its currency
// sign and minus, becomes "1234.50" for ReadCNumber and ends as -1234.5.
bool ParseRegionalNumber(const QString& text, double& out) {
    QString s = text.trimmed();
    if (s.isEmpty()) return false;
    // Hexadecimal and octal literals.
    if (s.size() > 2 && s[0] == QLatin1Char('&') &&
        (s[1].toUpper() == QLatin1Char('H') || s[1].toUpper() == QLatin1Char('O'))) {
        bool ok = false;
        // A digit outside the base or a value past 64 bits fails the whole parse; it does not fall
        // through to the decimal reading.
        const qulonglong n = s.mid(2).toULongLong(&ok, s[1].toUpper() == QLatin1Char('H') ? 16 : 8);
        if (!ok) return false;
        out = double(n);
        return true;
    }
    bool negative = false, signSeen = false;
    // Parentheses mean a negative amount and count as the one sign allowed: "(5)" is -5, while in
    // "(-5)" the minus is refused by takeSign, stays in the text and makes the parse fail.
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        negative = true;
        signSeen = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    auto takeSign = [&](QChar c) {
        if (c != QLatin1Char('-') && c != QLatin1Char('+')) return false;
        if (signSeen) return false;
        signSeen = true;
        negative = c == QLatin1Char('-');
        return true;
    };
    // Leading sign and currency sign in either order, blanks between.
    for (int round = 0; round < 2 && !s.isEmpty(); ++round) {
        if (takeSign(s[0])) s = s.mid(1).trimmed();
        else if (s[0] == QLatin1Char('$')) s = s.mid(1).trimmed();
    }
    // A sign may also trail, as in "5-", if none was seen before. It is taken before the currency
    // sign, so "5$-" is read and "5-$" is not.
    if (!s.isEmpty() && takeSign(s.back())) s.chop(1), s = s.trimmed();
    if (!s.isEmpty() && s.back() == QLatin1Char('$')) s.chop(1), s = s.trimmed();
    if (s.isEmpty()) return false;

    const QChar dec = DecimalSeparator(), th = ThousandsSeparator();
    std::string c;
    c.reserve(size_t(s.size()) + 4);
    int i = 0, n = s.size(), digits = 0;
    // Thousands marks are skipped wherever they fall before the decimal mark, without checking for
    // groups of three: with the default marks both "1.234" and "12.34" read as 1234. If both marks
    // are the same character, it counts as the decimal one.
    for (; i < n; ++i) {
        const QChar ch = s[i];
        // isDigit also accepts digits of other scripts, which would be garbled by the cast to
        // char, hence the ASCII limit.
        if (ch.isDigit() && ch.unicode() < 128) {
            c += char(ch.unicode());
            ++digits;
        } else if (ch == th && ch != dec) continue;
        else break;
    }
    if (i < n && s[i] == dec) {
        c += '.';
        for (++i; i < n && s[i].unicode() < 128 && s[i].isDigit(); ++i) {
            c += char(s[i].unicode());
            ++digits;
        }
    }
    if (digits == 0) return false;
    if (i < n &&
        (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E') || s[i] == QLatin1Char('d') || s[i] == QLatin1Char('D'))) {
        std::string e = "e";
        int j = i + 1;
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) e += char(s[j++].unicode());
        int ed = 0;
        for (; j < n && s[j].unicode() < 128 && s[j].isDigit(); ++j) {
            e += char(s[j].unicode());
            ++ed;
        }
        // An exponent letter without digits fails the parse here, whereas Val ignores it and keeps
        // the number before it.
        if (ed == 0) return false;
        c += e;
        i = j;
    }
    if (i != n) return false;
    double v = 0;
    // A number too large comes back as infinity and is refused, so IsNumeric answers false for it
    // and CDbl raises a type mismatch.
    if (!ReadCNumber(c, v) || !std::isfinite(v)) return false;
    out = negative ? -v : v;
    return true;
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
// Text

namespace {

// Doubles show 15 significant digits, singles 7, as the classic runtime.
QString numberText(double v, int digits = 15) {
    // Also catches negative zero, which would otherwise be written "-0".
    if (v == 0) return QStringLiteral("0");
    QString s = QString::number(v, 'g', digits);
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // "1e+16" -> "1E+16", "1.5e-07" -> "1,5E-07"
        QString mant = s.left(e), exp = s.mid(e + 1);
        const QChar sign = exp[0];
        exp = exp.mid(1);
        while (exp.size() < 2) exp.prepend(QLatin1Char('0'));
        s = mant + QLatin1Char('E') + sign + exp;
    }
    s.replace(QLatin1Char('.'), DecimalSeparator());
    return s;
}

// 30/12/1899 is day zero of the date serials, so a date-time on that day stands for a time alone.
bool isZeroDate(const QDate& d) { return d == QDate(1899, 12, 30); }

} // namespace

// Null raises while Empty gives an empty text, so the two must be told apart before the type is
// looked at. Numbers follow the regional decimal mark, but dates have a fixed day/month/year form
// that SetRegional does not change.
QString CStr(const QVariant& v) {
    if (IsNull(v)) RaiseInvalidUseOfNull();
    if (IsEmpty(v)) return QString();
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    case QMetaType::Double: return numberText(v.toDouble());
    // Seven digits hide the noise of widening a float: 0.1f as a double is about 0.10000000149 and
    // still shows as "0,1".
    case QMetaType::Float: return numberText(double(v.toFloat()), 7);
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) return QString();
        // Tested before midnight, so day zero at 00:00:00 shows as a time and not as the date
        // 30/12/1899. On other days an exact midnight shows only the date.
        if (isZeroDate(dt.date())) return dt.time().toString(QStringLiteral("HH:mm:ss"));
        if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

// A count past the end gives the whole text. A negative one must raise here, because Qt's left()
// would take it as a request for the whole text.
QString Left(const QString& s, int n) {
    if (n < 0) RaiseInvalidCall();
    return s.left(n);
}
QString Right(const QString& s, int n) {
    if (n < 0) RaiseInvalidCall();
    return s.right(n);
}
// Positions count from 1. A negative length means up to the end, and a start past the end gives an
// empty text without raising.
QString Mid(const QString& s, int start, int length) {
    if (start < 1) RaiseInvalidCall();
    if (start > s.size()) return QString(QLatin1String(""));
    return s.mid(start - 1, length < 0 ? -1 : length);
}
int Len(const QString& s) { return int(s.size()); }

int InStr(const QString& h, const QString& n, bool ci) { return InStr(1, h, n, ci); }
// Answers a position counted from 1, or 0 when not found, since indexOf's -1 becomes 0. The empty
// text is tested before the empty search text, so searching for nothing in nothing gives 0, and
// searching for nothing in a longer text gives `start`.
int InStr(int start, const QString& h, const QString& n, bool ci) {
    if (start < 1) RaiseInvalidCall();
    if (h.isEmpty()) return 0;
    if (start > h.size()) return 0;
    if (n.isEmpty()) return start;
    return int(h.indexOf(n, start - 1, ci ? Qt::CaseInsensitive : Qt::CaseSensitive)) + 1;
}
// The match must lie wholly within the first `start` characters, which is why the text is cut
// before searching: for "c" in "abcabc" from 5, "abcab" is searched and the answer is 3. A start
// of -1 means the end of the text.
int InStrRev(const QString& h, const QString& n, int start, bool ci) {
    if (start == 0 || start < -1) RaiseInvalidCall();
    if (h.isEmpty()) return 0;
    if (start == -1) start = int(h.size());
    if (start > h.size()) return 0;
    if (n.isEmpty()) return start;
    const QString within = h.left(start);
    return int(within.lastIndexOf(n, -1, ci ? Qt::CaseInsensitive : Qt::CaseSensitive)) + 1;
}

// Removes blanks only; tabs and line breaks stay, unlike with QString::trimmed().
QString Trim(const QString& s) { return LTrim(RTrim(s)); }
QString LTrim(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
    return s.mid(i);
}
QString RTrim(const QString& s) {
    int i = int(s.size());
    while (i > 0 && s[i - 1] == QLatin1Char(' ')) --i;
    return s.left(i);
}
QString UCase(const QString& s) { return s.toUpper(); }
QString LCase(const QString& s) { return s.toLower(); }
// Anything that is neither a letter nor a digit starts a new word, so "o'brien" becomes "O'Brien".
// A digit does not, so "3er piso" becomes "3er Piso".
QString ProperCase(const QString& s) {
    QString r = s.toLower();
    bool inicio = true;
    for (QChar& c : r) {
        if (inicio && c.isLetter()) c = c.toUpper();
        inicio = !c.isLetterOrNumber();
    }
    return r;
}
QString Space(int n) {
    if (n < 0) RaiseInvalidCall();
    return QString(n, QLatin1Char(' '));
}
QString StringOf(int n, QChar c) {
    if (n < 0) RaiseInvalidCall();
    return QString(n, c);
}
QString StrReverse(const QString& s) {
    QString r = s;
    std::reverse(r.begin(), r.end());
    return r;
}

QString Replace(const QString& s, const QString& find, const QString& with, bool ci) {
    // Qt would insert the replacement around every character when the search text is empty.
    if (find.isEmpty()) return s;
    QString r = s;
    return r.replace(find, with, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

// An empty text gives an empty list, where Qt would give a list with one empty part. Empty parts
// inside a text are kept, so "a,,b" gives three.
QStringList Split(const QString& s, const QString& delimiter) {
    if (s.isEmpty()) return {};
    if (delimiter.isEmpty()) return {s};
    return s.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}
QString Join(const QStringList& parts, const QString& delimiter) { return parts.join(delimiter); }

namespace {
// Windows-1252 0x80..0x9F; the five undefined codes map to the same control characters, as Windows does.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Answers the Windows-1252 code of a UTF-16 unit, or -1 if it has none. Outside 0x80 to 0x9F the
// codes equal the Unicode ones; the rest are looked up in the table, so the euro sign (0x20AC)
// gives 0x80.
int toCp1252(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u) return 0x80 + i;
    return -1;
}
} // namespace

QByteArray ToWindows1252(const QString& s) {
    QByteArray out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A surrogate pair is one character outside the code page, so it becomes one question mark
        // and not two.
        if (c.isHighSurrogate() && i + 1 < s.size()) {
            out += '?';
            ++i;
            continue;
        }
        const int code = toCp1252(c.unicode());
        out += char(code < 0 ? '?' : code);
    }
    return out;
}

QString FromWindows1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative, and both the range test and
        // the table index would go wrong.
        const unsigned char b = static_cast<unsigned char>(ch);
        out += QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

// Code of the first character only, in Windows-1252 and not Unicode: the euro sign gives 128. A
// character without a code gives that of the question mark. Chr goes the other way.
int Asc(const QString& s) {
    if (s.isEmpty()) RaiseInvalidCall();
    const int code = toCp1252(s[0].unicode());
    return code < 0 ? '?' : code;
}

QString Chr(int code) {
    if (code < 0 || code > 255) RaiseInvalidCall();
    return QString(QChar(code >= 0x80 && code < 0xA0 ? kCp1252High[code - 0x80] : char16_t(code)));
}

// Reduces Qt's result, of which only the sign has meaning, to exactly -1, 0 or 1, so callers may
// compare with those values.
int StrComp(const QString& a, const QString& b, bool ci) {
    const int c = ci ? QString::compare(a, b, Qt::CaseInsensitive) : QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Turns the pattern into a regular expression that must match the whole text, with case: "A##*"
// becomes \A(?:A[0-9][0-9].*)\z. Compiled patterns are cached per thread, so no lock is needed.
bool Like(const QString& text, const QString& pattern) {
    static thread_local QHash<QString, QRegularExpression> cache;
    auto it = cache.constFind(pattern);
    if (it == cache.constEnd()) {
        QString rx = QStringLiteral("\\A(?:");
        for (int i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern[i];
            if (c == QLatin1Char('*')) rx += QStringLiteral(".*");
            else if (c == QLatin1Char('?')) rx += QLatin1Char('.');
            else if (c == QLatin1Char('#')) rx += QStringLiteral("[0-9]");
            else if (c == QLatin1Char('[')) {
                // The first closing bracket ends the list, so a list cannot contain one; without
                // any, the pattern raises.
                const int close = int(pattern.indexOf(QLatin1Char(']'), i + 1));
                if (close < 0) throw VbError(93, QStringLiteral("Cadena de modelo no válida"));
                QString body = pattern.mid(i + 1, close - i - 1);
                QString cls;
                bool negate = false;
                if (body.startsWith(QLatin1Char('!'))) {
                    negate = true;
                    body = body.mid(1);
                }
                for (int k = 0; k < body.size(); ++k) {
                    // A dash between two characters stays a range, as in "[a-c]"; at either end of
                    // the list it is a plain character and is escaped below.
                    if (body[k] == QLatin1Char('-') && k > 0 && k + 1 < body.size()) {
                        cls += QLatin1Char('-');
                        continue;
                    }
                    const QChar bc = body[k];
                    if (bc == QLatin1Char('\\') || bc == QLatin1Char('^') || bc == QLatin1Char('[') ||
                        bc == QLatin1Char(']') || bc == QLatin1Char('-'))
                        cls += QLatin1Char('\\');
                    cls += bc;
                }
                // "[!]" excludes nothing, so it matches any one character, line breaks included.
                if (cls.isEmpty()) rx += negate ? QStringLiteral("[\\s\\S]") : QString(); // "[]" matches nothing extra
                else rx += (negate ? QStringLiteral("[^") : QStringLiteral("[")) + cls + QLatin1Char(']');
                i = close;
            } else rx += QRegularExpression::escape(QString(c));
        }
        rx += QStringLiteral(")\\z");
        // Keeps the cache from growing without limit when patterns are built from data. It must
        // come before the insert, since clearing would invalidate the iterator used below.
        if (cache.size() > 512) cache.clear();
        it = cache.insert(pattern, QRegularExpression(rx, QRegularExpression::DotMatchesEverythingOption));
    }
    return it->match(text).hasMatch();
}

// ---------------------------------------------------------------------------------------------
// Numbers

double Val(const QString& s) {
    // Blanks anywhere are skipped, as the classic runtime does ("1 2 3" is 123).
    std::string c;
    // Reads as much of the start of the text as forms a number and ignores the rest, without
    // raising: "12abc" is 12 and "abc" is 0. The decimal mark is a dot whatever the regional
    // settings, so "1,5" is 1; CDbl is the one that follows them.
    int i = 0;
    const int n = int(s.size());
    auto skip = [&] {
        while (i < n && isBlank(s[i])) ++i;
    };
    auto isDigitAt = [&](int k) { return k < n && s[k].unicode() >= '0' && s[k].unicode() <= '9'; };
    skip();
    if (i + 1 < n && s[i] == QLatin1Char('&')) {
        const QChar k = s[i + 1].toUpper();
        const int base = k == QLatin1Char('H') ? 16 : k == QLatin1Char('O') ? 8 : 0;
        if (base) {
            i += 2;
            qulonglong v = 0;
            for (; i < n; ++i) {
                if (isBlank(s[i])) continue;
                // The position in the list is the digit's value. One too large for the base ends
                // the number, so "&O18" is 1.
                const int d = QStringLiteral("0123456789ABCDEF").indexOf(s[i].toUpper());
                if (d < 0 || d >= base) break;
                v = v * base + qulonglong(d);
            }
            return double(v);
        }
    }
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        c += char(s[i].unicode());
        ++i;
    }
    bool any = false, point = false;
    for (; i < n; ++i) {
        if (isBlank(s[i])) continue;
        if (isDigitAt(i)) {
            c += char(s[i].unicode());
            any = true;
        } else if (s[i] == QLatin1Char('.') && !point) {
            c += '.';
            point = true;
        } else break;
    }
    if (!any) return 0.0;
    skip();
    if (i < n &&
        (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E') || s[i] == QLatin1Char('d') || s[i] == QLatin1Char('D'))) {
        std::string e = "e";
        int j = i + 1;
        while (j < n && isBlank(s[j])) ++j;
        if (j < n && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+'))) e += char(s[j++].unicode());
        bool ed = false;
        for (; j < n; ++j) {
            if (isBlank(s[j])) continue;
            if (isDigitAt(j)) {
                e += char(s[j].unicode());
                ed = true;
            } else break;
        }
        // The exponent is added only if it has digits, so "5e" is 5. The letter d works like e:
        // "3d2" is 300.
        if (ed) c += e;
    }
    double v = 0;
    if (!detail::ReadCNumber(c, v)) return 0.0;
    // A number too large for a double gives 0, not infinity or an error.
    return std::isfinite(v) ? v : 0.0;
}

// Always uses a dot, drops the zero before it and leaves a leading blank where a minus would go:
// 0.5 is " .5" and -0.5 is "-.5". CStr gives the regional form without the blank.
QString Str(double v) {
    QString s = QString::number(v, 'g', 15);
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString exp = s.mid(e + 2);
        while (exp.size() < 2) exp.prepend(QLatin1Char('0'));
        s = s.left(e) + QLatin1Char('E') + s[e + 1] + exp;
    }
    if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
    return v >= 0 ? QLatin1Char(' ') + s : s;
}

// The cast to unsigned makes a negative value show as its 64-bit two's complement, so -1 gives
// sixteen F's.
QString Hex(qint64 v) { return QString::number(quint64(v), 16).toUpper(); }

namespace {
// Brings the three date types to a QDateTime for ToDateSerial: a bare date at midnight, a bare
// time on day zero, the day that CStr shows as a time alone.
double dateSerialOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate: return ToDateSerial(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QTime: return ToDateSerial(QDateTime(QDate(1899, 12, 30), v.toTime()));
    default: return ToDateSerial(v.toDateTime());
    }
}
bool isDateType(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}
// Bool is left out on purpose: callers handle it themselves, because True converts to -1 and not
// to 1.
bool isNumberType(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}
} // namespace

// Not an exact forecast of CDbl: dates answer false here although CDbl converts them to their
// serial. Text is tested with the same parser that CDbl uses.
bool IsNumeric(const QVariant& v) {
    if (IsEmpty(v)) return true;
    if (IsNull(v)) return false;
    if (isNumberType(v) || v.typeId() == QMetaType::Bool) return true;
    if (isDateType(v)) return false;
    if (v.typeId() == QMetaType::QString) {
        double d;
        return detail::ParseRegionalNumber(v.toString(), d);
    }
    return false;
}

// Null raises, Empty is 0 and True is -1. Text must be a complete number in the regional form;
// otherwise it raises a type mismatch, where Val would take the leading part.
double CDbl(const QVariant& v) {
    if (IsNull(v)) RaiseInvalidUseOfNull();
    if (IsEmpty(v)) return 0.0;
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    if (isNumberType(v)) return v.toDouble();
    if (isDateType(v)) return dateSerialOf(v);
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        double d;
        if (detail::ParseRegionalNumber(v.toString(), d)) return d;
    }
    RaiseTypeMismatch();
}

// The range is checked before rounding to four decimals. Exact halves go to the even digit:
// 1.00015 gives 1.0002 and 2.00005 gives 2.
double CCur(const QVariant& v) {
    const double d = CDbl(v);
    if (std::fabs(d) > 922337203685477.0) RaiseOverflow();
    return RoundHalfEven(d, 4);
}

namespace {
// Shared by CLng and CInt. Integers are compared directly, without passing through a double, which
// cannot hold every 64-bit value. Anything else goes through CDbl and is rounded half to even, so
// 2.5 gives 2 and 3.5 gives 4.
template <typename T>
T roundedInteger(const QVariant& v) {
    if (IsNull(v)) RaiseInvalidUseOfNull();
    if (IsEmpty(v)) return 0;
    const int t = v.typeId();
    if (t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Short || t == QMetaType::Long) {
        const qint64 n = v.toLongLong();
        if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) RaiseOverflow();
        return T(n);
    }
    // Unsigned types have their own branch because a large value read as signed could turn
    // negative and pass the range check.
    if (t == QMetaType::ULongLong || t == QMetaType::UInt || t == QMetaType::UShort || t == QMetaType::ULong) {
        const quint64 n = v.toULongLong();
        if (n > quint64(std::numeric_limits<T>::max())) RaiseOverflow();
        return T(n);
    }
    const double d = RoundHalfEven(CDbl(v), 0);
    // Rounding comes first, so for CInt 32767.4 fits while 32767.5 becomes 32768 and raises. The
    // condition is written negated so that NaN, which fails every comparison, raises too.
    if (!(d >= double(std::numeric_limits<T>::min()) && d <= double(std::numeric_limits<T>::max()))) RaiseOverflow();
    return T(d);
}
} // namespace

qint32 CLng(const QVariant& v) { return roundedInteger<qint32>(v); }
qint16 CInt(const QVariant& v) { return roundedInteger<qint16>(v); }

bool CBool(const QVariant& v) {
    if (IsNull(v)) RaiseInvalidUseOfNull();
    if (IsEmpty(v)) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (isNumberType(v)) return v.toDouble() != 0;
    if (isDateType(v)) return dateSerialOf(v) != 0;
    if (v.typeId() == QMetaType::QString) {
        // The Spanish and English words are accepted in any case and whatever the regional
        // settings. Other text must be a regional number, where only zero is false; the rest
        // raises a type mismatch.
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("Verdadero"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("Falso"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        double d;
        if (detail::ParseRegionalNumber(s, d)) return d != 0;
    }
    RaiseTypeMismatch();
}

// Rounds through decimal digits and not by scaling with a power of ten: 2.675 to two decimals has
// digits "2675", the dropped 5 is an exact half after an odd 7, and the result is 2.68.
double RoundHalfEven(double value, int decimals) {
    if (decimals < 0) RaiseInvalidCall();
    // Must come before the conversion, which gives no digits for infinity and NaN and would turn
    // them into 0.
    if (!std::isfinite(value) || value == 0) return value;
    auto d = detail::DecimalDigits::fromDouble(value);
    d.roundTo(decimals, detail::DecimalDigits::Mode::HalfEven);
    return d.toDouble();
}
double Round(double value, int decimals) { return RoundHalfEven(value, decimals); }
// Fix cuts towards zero while Int goes down, so they differ for negatives: -2.5 gives -2 here and
// -3 with Int.
double Fix(double v) { return std::trunc(v); }
double Int(double v) { return std::floor(v); }
int Sgn(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

} // namespace base
