// Format: the classic display patterns for dates, numbers and texts, written with the program's
// regional marks.
#include "base/Runtime.h"
#include "base/RuntimeInternal.h"
#include "base/VbError.h"

#include <QHash>
#include <cmath>

namespace base {

namespace {

using detail::DecimalDigits;

// ------------------------------------------------------------------ pattern sections and literals

// Splits a pattern at the ";" that stand outside quotes and escapes.
QStringList sectionsOf(const QString& pattern) {
    // Quotes and backslashes stay in the pieces because the section readers interpret them again.
    // The list has at least one element, even for an empty pattern, so callers may index [0].
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) quoted = !quoted;
        else if (c == QLatin1Char('\\') && !quoted && i + 1 < pattern.size()) {
            // The escaped pair is copied in one step, so an escaped quote does not open a literal
            // and an escaped ";" does not split.
            cur += c;
            cur += pattern[++i];
            continue;
        } else if (c == QLatin1Char(';') && !quoted) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// Decides which formatter Format hands the value to, and so how the value is converted first.
enum class PatternKind { Number, Date, Text };

// What a section asks for: digit placeholders make a number pattern, date letters a date pattern,
// @ & < > ! a text pattern.
PatternKind kindOf(const QString& section) {
    // Only notes which groups occur; the order of the tests at the end settles mixed patterns.
    // Quoted and escaped characters are skipped, so the letters of a literal such as "mes" do not
    // make a date pattern.
    bool digits = false, date = false, text = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('"')) {
            // A quote that is not closed runs to the end of the section, as in the other readers
            // of this file.
            const int close = int(section.indexOf(QLatin1Char('"'), i + 1));
            i = close < 0 ? int(section.size()) : close;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        const char16_t u = c.toLower().unicode();
        if (u == '0' || u == '#') digits = true;
        else if (u == '@' || u == '&' || u == '<' || u == '>' || u == '!') text = true;
        else if (u == 'd' || u == 'm' || u == 'y' || u == 'h' || u == 'n' || u == 's' || u == 'w' || u == 'q' || u == 't' ||
                 u == 'c')
            date = true;
        else if (u == 'a' && (section.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0 ||
                              section.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0 ||
                              section.mid(i, 4).compare(QLatin1String("AMPM"), Qt::CaseInsensitive) == 0))
            date = true;
    }
    // A digit placeholder outweighs letters, so `0 m` is a number pattern with a literal m.
    if (digits) return PatternKind::Number;
    if (text && !date) return PatternKind::Text;
    // Date letters outweigh the text marks when both occur.
    if (date) return PatternKind::Date;
    // A section holding just literals ends up here and counts as a number pattern.
    return text ? PatternKind::Text : PatternKind::Number;
}

// ------------------------------------------------------------------ numbers

struct NumTok {
    // A Percent token has an empty text, which is why the code that writes literals supplies the
    // "%" itself.
    enum Kind { Zero, Hash, Point, Comma, Percent, Exp, Lit } kind;
    QString text; // Lit: the literal; Exp: "E+" / "E-" / "e+" / "e-"
};

// Unquoted characters without a meaning become one literal each, blanks included. The tokens still
// carry pattern positions, so "." and "," are not yet the regional marks.
QList<NumTok> numberTokens(const QString& section) {
    QList<NumTok> toks;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        switch (c.unicode()) {
        case '0': toks.append(NumTok{NumTok::Zero, QString()}); break;
        case '#': toks.append(NumTok{NumTok::Hash, QString()}); break;
        case '.': toks.append(NumTok{NumTok::Point, QString()}); break;
        case ',': toks.append(NumTok{NumTok::Comma, QString()}); break;
        case '%': toks.append(NumTok{NumTok::Percent, QString()}); break;
        case '"': {
            const int close = int(section.indexOf(QLatin1Char('"'), i + 1));
            const int end = close < 0 ? int(section.size()) : close;
            toks.append(NumTok{NumTok::Lit, section.mid(i + 1, end - i - 1)});
            // Leaves `i` on the closing quote; the loop's own step passes it.
            i = end;
            break;
        }
        case '\\':
            // A backslash at the very end has nothing to escape and is dropped.
            if (i + 1 < section.size()) toks.append(NumTok{NumTok::Lit, QString(section[++i])});
            break;
        case 'E':
        case 'e':
            // "E" is an exponent mark only with a sign right behind it; otherwise it falls through
            // and is copied as a letter.
            if (i + 1 < section.size() && (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'))) {
                toks.append(NumTok{NumTok::Exp, section.mid(i, 2)});
                ++i;
                break;
            }
            [[fallthrough]];
        default: toks.append(NumTok{NumTok::Lit, QString(c)}); break;
        }
    }
    return toks;
}

bool isDigitTok(const NumTok& t) { return t.kind == NumTok::Zero || t.kind == NumTok::Hash; }

// Expects bare digits without a sign. A mark goes in wherever the digits still to come are a
// multiple of three: in "1234567" before the 2 and before the 5.
QString groupDigits(const QString& digits) {
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ThousandsSeparator();
        out += digits[i];
    }
    return out;
}

// Formats the absolute value of `value` with one section; `rounded` tells whether it came out zero.
QString formatNumberSection(double value, const QString& section, bool& roundedToZero) {
    // The steps depend on each other: find the point and the exponent, count commas and percent
    // signs, scale and round the digits, then write the integer part, the fraction and the
    // exponent. The sign is left to formatNumber, which needs `roundedToZero` to decide on it.
    QList<NumTok> toks = numberTokens(section);
    const double v = std::fabs(value);

    // Where the point and the exponent stand.
    int pointAt = -1, expAt = -1;
    // The first point before an exponent is the decimal point; later ones, and any after the
    // exponent, become literal dots. "0.0.0" writes 1.5 as "1,5.0". A second exponent mark is
    // copied as text too.
    for (int i = 0; i < toks.size(); ++i) {
        if (toks[i].kind == NumTok::Point && pointAt < 0 && expAt < 0) pointAt = i;
        else if (toks[i].kind == NumTok::Point) toks[i] = {NumTok::Lit, QStringLiteral(".")};
        if (toks[i].kind == NumTok::Exp && expAt < 0) expAt = i;
        else if (toks[i].kind == NumTok::Exp) toks[i].kind = NumTok::Lit;
    }
    // Without a point the integer part runs up to the exponent, or to the end of the section.
    const int intEnd = pointAt >= 0 ? pointAt : (expAt >= 0 ? expAt : int(toks.size()));
    const int fracEnd = expAt >= 0 ? expAt : int(toks.size());

    // Commas: between digit placeholders of the integer part they group; right before the point
    // (or the end of the integer part) each scales the value down by 1000.
    bool grouping = false;
    int scale = 0, percent = 0;
    {
        int lastDigitInt = -1;
        // The last integer placeholder separates the two uses of a comma: before it a comma can
        // group, after it a comma scales.
        for (int i = 0; i < intEnd; ++i)
            if (isDigitTok(toks[i])) lastDigitInt = i;
        for (int i = 0; i < toks.size(); ++i) {
            // Counted anywhere in the section, and each one multiplies by 100. A quoted or escaped
            // "%" is a literal token and does not scale.
            if (toks[i].kind == NumTok::Percent) ++percent;
            if (toks[i].kind != NumTok::Comma) continue;
            // A comma groups only with a placeholder on both sides; one ahead of the first
            // placeholder has no effect. "#,##0" groups, while "0,," shows 12345678 as 12.
            if (i < intEnd && i < lastDigitInt) {
                bool digitBefore = false;
                for (int k = 0; k < i; ++k)
                    if (isDigitTok(toks[k])) digitBefore = true;
                if (digitBefore) grouping = true;
            } else if (i < intEnd) {
                // Only reached for commas of the integer part; those in the fraction or the
                // exponent are ignored.
                ++scale;
            }
        }
    }
    // From here on the commas have done their work and are left out, so the lists hold just
    // placeholders, literals and percent signs.
    QList<NumTok> intToks, fracToks, expToks;
    for (int i = 0; i < intEnd; ++i)
        if (toks[i].kind != NumTok::Comma) intToks << toks[i];
    if (pointAt >= 0)
        for (int i = pointAt + 1; i < fracEnd; ++i)
            if (toks[i].kind != NumTok::Comma) fracToks << toks[i];
    if (expAt >= 0)
        for (int i = expAt + 1; i < toks.size(); ++i)
            if (toks[i].kind != NumTok::Comma) expToks << toks[i];

    int fracPlaces = 0, intPlaces = 0;
    for (const auto& t : fracToks)
        if (isDigitTok(t)) ++fracPlaces;
    for (const auto& t : intToks)
        if (isDigitTok(t)) ++intPlaces;

    DecimalDigits d = DecimalDigits::fromDouble(v);
    // Scaling moves the decimal point and leaves the digits alone, so there is no binary error:
    // 0.285 with "0%" becomes exactly 28.5 and then "29%", whereas 0.285 * 100 in doubles falls
    // just below 28.5.
    if (!d.isZero()) d.point += 2 * percent - 3 * scale;
    int exponent = 0;
    if (expAt >= 0) {
        // The mantissa gets as many integer digits as there are placeholders before the point, and
        // at least one.
        const int lead = std::max(1, intPlaces);
        if (!d.isZero()) {
            // What the point moves by goes into the exponent: 12345.678 with "0.00E+00" has its
            // point after five digits and lead = 1, so the exponent is 4 and the result
            // "1,23E+04".
            exponent = d.point - lead;
            d.point = lead;
            d.roundTo(fracPlaces, DecimalDigits::Mode::HalfAwayFromZero);
            // Rounding can carry into a new digit: 9.999 with two places becomes 10.00. The point
            // goes back and the exponent takes the difference, giving 1,00 and one more in the
            // exponent.
            if (d.point > lead) {
                d.point = lead;
                ++exponent;
            }
        }
    } else {
        d.roundTo(fracPlaces, DecimalDigits::Mode::HalfAwayFromZero);
    }
    // Judged after rounding, so -0.004 with "0.00" counts as zero and formatNumber leaves out its
    // minus sign.
    roundedToZero = d.isZero();

    // Integer part: digits padded with zeros up to the leftmost "0" placeholder.
    QString intDigits = QString::fromStdString(d.integerPart());
    // The number of placeholders from the leftmost "0" to the end of the integer part, whichever
    // kind the later ones are: "#0#0" requires 3 digits, so 7 becomes "007".
    int required = 0;
    {
        int seen = 0;
        bool fromZero = false;
        for (const auto& t : intToks) {
            if (!isDigitTok(t)) continue;
            if (t.kind == NumTok::Zero && !fromZero) {
                fromZero = true;
                required = intPlaces - seen;
            }
            ++seen;
        }
    }
    while (intDigits.size() < required) intDigits.prepend(QLatin1Char('0'));

    QString intOut;
    // With no placeholder before the point the integer digits are not lost; they follow the
    // literals, so ".00" writes 12.5 as "12,50".
    if (intPlaces == 0) {
        for (const auto& t : intToks) intOut += t.kind == NumTok::Percent ? QStringLiteral("%") : t.text;
        intOut += intDigits;
    } else if (grouping) {
        // Grouped digits are written as one block. Literals before the first placeholder stay in
        // front, and the rest come after the block, even those that stand between placeholders.
        int first = -1, last = -1;
        for (int i = 0; i < intToks.size(); ++i)
            if (isDigitTok(intToks[i])) {
                if (first < 0) first = i;
                last = i;
            }
        for (int i = 0; i < first; ++i) intOut += intToks[i].kind == NumTok::Percent ? QStringLiteral("%") : intToks[i].text;
        // Groups after the zero padding, so the padding zeros get marks too: "0,000" writes 5 as
        // "0.005".
        intOut += groupDigits(intDigits);
        for (int i = first + 1; i < intToks.size(); ++i)
            if (!isDigitTok(intToks[i]) && i != last)
                intOut += intToks[i].kind == NumTok::Percent ? QStringLiteral("%") : intToks[i].text;
    } else {
        // Right to left: each placeholder takes the next digit; the leftmost takes what is left.
        QString rev;
        // `di` is the next digit to place and `placesLeft` the placeholders still to the left.
        // "00-00" writes 1234 as "12-34" and 12345 as "123-45", since the leftmost placeholder
        // takes the surplus.
        int di = int(intDigits.size()) - 1, placesLeft = intPlaces;
        for (int i = int(intToks.size()) - 1; i >= 0; --i) {
            const auto& t = intToks[i];
            if (isDigitTok(t)) {
                --placesLeft;
                if (placesLeft == 0) {
                    while (di >= 0) rev += intDigits[di--];
                } else if (di >= 0) rev += intDigits[di--];
            } else {
                const QString lit = t.kind == NumTok::Percent ? QStringLiteral("%") : t.text;
                // Literals go in backwards because the whole text is reversed at the end.
                for (int k = int(lit.size()) - 1; k >= 0; --k) rev += lit[k];
            }
        }
        intOut.reserve(rev.size());
        for (int k = int(rev.size()) - 1; k >= 0; --k) intOut += rev[k];
    }

    QString out = intOut;
    if (pointAt >= 0) {
        out += DecimalSeparator();
        // The loops below index this text by placeholder and so rely on it having `fracPlaces`
        // characters.
        const std::string frac = d.fractionPart(fracPlaces);
        // Trailing zeros under "#" placeholders are left out.
        int shown = fracPlaces;
        {
            // Works from the right and stops at the first "0" placeholder or non-zero digit.
            // "0.0#" shows 1.5 as "1,5", but "0.#0" shows "1,50" because the final "0" protects
            // the digits before it.
            int k = fracPlaces - 1;
            for (int i = int(fracToks.size()) - 1; i >= 0 && k >= 0; --i) {
                if (!isDigitTok(fracToks[i])) continue;
                if (fracToks[i].kind == NumTok::Hash && frac[size_t(k)] == '0') {
                    shown = k;
                    --k;
                    continue;
                }
                break;
            }
        }
        int k = 0;
        // `k` advances for dropped digits too, which keeps digits and placeholders in step.
        // Literals are written even when the digits around them are dropped.
        for (const auto& t : fracToks) {
            if (isDigitTok(t)) {
                if (k < shown) out += QChar(frac[size_t(k)]);
                ++k;
            } else out += t.kind == NumTok::Percent ? QStringLiteral("%") : t.text;
        }
    }
    if (expAt >= 0) {
        const QString e = toks[expAt].text;
        out += e[0];
        // A negative exponent shows its sign with either mark; a plus sign appears only with "E+".
        if (exponent < 0) out += QLatin1Char('-');
        else if (e[1] == QLatin1Char('+')) out += QLatin1Char('+');
        // The zeros after the mark give the least number of digits: "E+00" writes 4 as "E+04", and
        // a longer exponent is written in full.
        int minDigits = 0;
        for (const auto& t : expToks)
            if (t.kind == NumTok::Zero) ++minDigits;
        QString ed = QString::number(std::abs(exponent));
        while (ed.size() < minDigits) ed.prepend(QLatin1Char('0'));
        bool digitsDone = false;
        for (const auto& t : expToks) {
            if (isDigitTok(t)) {
                // The first placeholder takes the complete exponent and later ones write nothing
                // more.
                if (!digitsDone) {
                    out += ed;
                    digitsDone = true;
                }
            } else out += t.kind == NumTok::Percent ? QStringLiteral("%") : t.text;
        }
        // Without a placeholder behind the mark the exponent is still written, since the mantissa
        // alone would give a different number.
        if (!digitsDone) out += ed;
    }
    return out;
}

// Chooses the section and adds the sign. `sections` needs at least one element, which sectionsOf
// provides. An empty section counts as absent, and the first one takes its place.
QString formatNumber(double value, const QStringList& sections) {
    bool zero = false;
    if (value == 0) {
        if (sections.size() >= 3 && !sections[2].isEmpty()) return formatNumberSection(0, sections[2], zero);
        return formatNumberSection(0, sections[0], zero);
    }
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        // A negative section writes its own marks, so no "-" is added: "0;(0)" shows -5 as "(5)".
        const QString s = formatNumberSection(value, sections[1], zero);
        if (!zero) return s;
        // Rounded away to nothing: shown as a zero, without the negative section's marks.
        if (sections.size() >= 3 && !sections[2].isEmpty()) return formatNumberSection(0, sections[2], zero);
        // With "0.00;(0.00)", -0.001 comes out as "0,00" and not as "(0,00)".
        return formatNumberSection(0, sections[0], zero);
    }
    const QString s = formatNumberSection(value, sections[0], zero);
    // The sign goes before the whole section, literals included: `"$ "0` shows -5 as "-$ 5".
    if (value < 0 && !zero) return QLatin1Char('-') + s;
    // A value that rounds to zero takes the zero section as if it were zero: 0.001 with
    // "0.00;-0.00;0" gives "0".
    if (zero && sections.size() >= 3 && !sections[2].isEmpty()) return formatNumberSection(0, sections[2], zero);
    return s;
}

// ------------------------------------------------------------------ dates

QString pad2(int n) { return n < 10 ? QLatin1Char('0') + QString::number(n) : QString::number(n); }

// Declared ahead because longDate and formatDate call each other.
QString formatDate(const QDateTime& dt, const QString& section);

// The pattern has four "d", not six, so the call back into formatDate does not come here again.
// "de" is quoted because d is a pattern letter. The result reads "lunes, 1 de enero de 2024".
QString longDate(const QDateTime& dt) { return formatDate(dt, QStringLiteral("dddd, d \"de\" mmmm \"de\" yyyy")); }

QString formatDate(const QDateTime& dt, const QString& section) {
    const QDate date = dt.date();
    const QTime time = dt.time();
    // A 12-hour clock when the pattern holds an AM/PM marker.
    const bool twelve = section.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive) ||
                        section.contains(QLatin1String("A/P"), Qt::CaseInsensitive) ||
                        section.contains(QLatin1String("AMPM"), Qt::CaseInsensitive);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    QString out;
    // Tells "m" as minutes from "m" as month. An hour field sets it, the other date and time
    // fields clear it, and literals and separators leave it alone: in "dd/mm hh:mm" the first "mm"
    // is the month and the second the minutes.
    bool afterHour = false;
    const int n = int(section.size());
    for (int i = 0; i < n;) {
        const QChar c = section[i];
        const char16_t u = c.toLower().unicode();
        if (c == QLatin1Char('"')) {
            const int close = int(section.indexOf(QLatin1Char('"'), i + 1));
            const int end = close < 0 ? n : close;
            // Copied without touching `afterHour`, so a quoted text between hour and minutes does
            // not turn the minutes into a month.
            out += section.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n) out += section[i + 1];
            i += 2;
            continue;
        }
        // The slashed markers take their case from the first letter of the pattern, while "AMPM"
        // writes the regional "a.m." or "p.m.". An "a" that starts none of them is copied as a
        // plain character below.
        if (u == 'a') {
            if (section.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
                const bool upper = section[i].isUpper();
                const QString s = time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
                out += upper ? s : s.toLower();
                i += 5;
                continue;
            }
            if (section.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
                const bool upper = section[i].isUpper();
                const QString s = time.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
                out += upper ? s : s.toLower();
                i += 3;
                continue;
            }
            if (section.mid(i, 4).compare(QLatin1String("AMPM"), Qt::CaseInsensitive) == 0) {
                out += time.hour() < 12 ? QStringLiteral("a.m.") : QStringLiteral("p.m.");
                i += 4;
                continue;
            }
        }
        // A field is a run of one letter in either case. Cases that understand fewer letters
        // shorten `run`, and the rest of the run is then read as a new field.
        int run = 1;
        while (i + run < n && section[i + run].toLower() == c.toLower()) ++run;
        switch (u) {
        case 'd':
            // Takes the whole run however long it is; the other letters cap theirs.
            if (run >= 6) out += longDate(dt);
            else if (run == 5) out += date.toString(QStringLiteral("dd/MM/yyyy"));
            else if (run == 4) out += WeekdayName(Weekday(date), false);
            else if (run == 3) {
                QString s = WeekdayName(Weekday(date), true);
                out += s;
            } else if (run == 2) out += pad2(date.day());
            else out += QString::number(date.day());
            afterHour = false;
            break;
        case 'w':
            if (run >= 2) {
                // Week and weekday numbers here use the default of both functions, weeks starting
                // on Sunday.
                out += QString::number(DatePart(QStringLiteral("ww"), dt));
                run = 2;
            } else out += QString::number(Weekday(date));
            afterHour = false;
            break;
        case 'm':
            // Three or more letters mean a month name even after an hour. The flag is cleared
            // afterwards, so a second "mm" is the month again.
            if (afterHour && run <= 2) {
                out += run == 2 ? pad2(time.minute()) : QString::number(time.minute());
            } else {
                if (run > 4) run = 4;
                if (run == 4) out += MonthName(date.month());
                else if (run == 3) out += MonthName(date.month(), true);
                else if (run == 2) out += pad2(date.month());
                else out += QString::number(date.month());
            }
            afterHour = false;
            break;
        case 'q':
            run = 1;
            out += QString::number((date.month() - 1) / 3 + 1);
            afterHour = false;
            break;
        case 'y':
            if (run >= 4) {
                run = 4;
                // Padded because years down to 100 are possible and must still fill four places.
                out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            } else if (run >= 2) {
                run = 2;
                // Loses the century: 1924 and 2024 both show as 24.
                out += pad2(date.year() % 100);
            } else out += QString::number(date.dayOfYear());
            afterHour = false;
            break;
        case 'h': {
            if (run > 2) run = 2;
            const int h = twelve ? hour12 : time.hour();
            out += run == 2 ? pad2(h) : QString::number(h);
            afterHour = true;
            break;
        }
        case 'n':
            if (run > 2) run = 2;
            out += run == 2 ? pad2(time.minute()) : QString::number(time.minute());
            afterHour = false;
            break;
        case 's':
            if (run > 2) run = 2;
            out += run == 2 ? pad2(time.second()) : QString::number(time.second());
            afterHour = false;
            break;
        case 't':
            if (run >= 5) {
                run = 5;
                out += time.toString(QStringLiteral("HH:mm:ss"));
            } else out += section.mid(i, run);
            afterHour = false;
            break;
        case 'c':
            run = 1;
            // Uses CStr, so the time is left out when the date has none.
            out += CStr(dt);
            afterHour = false;
            break;
        default:
            // Separators and other characters are copied; they do not break the "h:mm" rule.
            out += section.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

// ------------------------------------------------------------------ texts

QString formatText(const QString& text, const QString& section) {
    // Reads the section into tokens first, because the text can be filled in from either end and
    // the "!" that decides this may stand anywhere in the section.
    bool upper = false, lower = false, leftToRight = false;
    struct T {
        bool place;
        // What an unfilled placeholder leaves: "@" a blank, "&" nothing.
        bool blank;
        QString lit;
    };
    QList<T> toks;
    int places = 0;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('@')) {
            toks.append(T{true, true, QString()});
            ++places;
        } else if (c == QLatin1Char('&')) {
            toks.append(T{true, false, QString()});
            ++places;
        } else if (c == QLatin1Char('<')) lower = true;
        else if (c == QLatin1Char('>')) upper = true;
        else if (c == QLatin1Char('!')) leftToRight = true;
        else if (c == QLatin1Char('"')) {
            const int close = int(section.indexOf(QLatin1Char('"'), i + 1));
            const int end = close < 0 ? int(section.size()) : close;
            toks.append(T{false, false, section.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == QLatin1Char('\\') && i + 1 < section.size()) toks.append(T{false, false, QString(section[++i])});
        else toks.append(T{false, false, QString(c)});
    }
    // Capitals win when both ">" and "<" are present.
    QString t = upper ? text.toUpper() : lower ? text.toLower() : text;
    // Without placeholders the literals come first and then the whole text, so ">" alone turns
    // "abc" into "ABC".
    if (places == 0) {
        QString out;
        for (const auto& k : toks) out += k.lit;
        return out + t;
    }
    QStringList fill(toks.size());
    if (!leftToRight) {
        // Fills from the right, so a short text ends up right-aligned: "@@@@" shows "ab" behind
        // two blanks.
        int ci = int(t.size()) - 1, left = places;
        for (int i = int(toks.size()) - 1; i >= 0; --i) {
            if (!toks[i].place) {
                fill[i] = toks[i].lit;
                continue;
            }
            --left;
            if (left == 0) {
                // The leftmost placeholder takes all that remains, so a long text is not cut:
                // "@@-@@" writes "abcde" as "abc-de".
                fill[i] = ci >= 0 ? t.left(ci + 1) : (toks[i].blank ? QStringLiteral(" ") : QString());
                ci = -1;
            } else if (ci >= 0) fill[i] = QString(t[ci--]);
            else fill[i] = toks[i].blank ? QStringLiteral(" ") : QString();
        }
    } else {
        // With "!" the filling starts at the left and the last placeholder takes the rest:
        // "!@@-@@" writes "abcde" as "ab-cde", and blanks for missing characters fall at the end.
        int ci = 0, left = places;
        for (int i = 0; i < toks.size(); ++i) {
            if (!toks[i].place) {
                fill[i] = toks[i].lit;
                continue;
            }
            --left;
            if (left == 0) {
                fill[i] = ci < t.size() ? t.mid(ci) : (toks[i].blank ? QStringLiteral(" ") : QString());
                ci = int(t.size());
            } else if (ci < t.size()) fill[i] = QString(t[ci++]);
            else fill[i] = toks[i].blank ? QStringLiteral(" ") : QString();
        }
    }
    return fill.join(QString());
}

// ------------------------------------------------------------------ values

bool isDateValue(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}
bool isTextValue(const QVariant& v) { return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray; }

// The value as a number for a number pattern; false when it is a text that is no number.
bool numberOf(const QVariant& v, double& out) {
    // Texts are parsed here instead of going through CDbl so that one that is no number gives
    // false rather than an error, and Format can return it unchanged.
    if (isTextValue(v)) return detail::ParseRegionalNumber(v.toString(), out);
    out = CDbl(v);
    return true;
}

// The value as a date for a date pattern; false when it is a text that is neither a date nor a number.
// A number beyond the dates' range (years 100 to 9999) is no date either: it is shown as it is.
bool dateOf(const QVariant& v, QDateTime& out) {
    // The same limits as in FromDateSerial, tested beforehand because that function raises 6
    // outside them and Format is to show such a number as it is.
    constexpr double kFirst = -657434.0, kPastLast = 2958466.0;
    if (isTextValue(v)) {
        // The date reading comes first; only a text that is no date is tried as a serial number,
        // so "45292" shows as 01/01/2024.
        if (detail::ParseDateText(v.toString(), out)) return true;
        double d;
        if (detail::ParseRegionalNumber(v.toString(), d) && d >= kFirst && d < kPastLast) {
            out = FromDateSerial(d);
            return true;
        }
        return false;
    }
    if (isDateValue(v)) {
        out = CDate(v);
        return out.isValid();
    }
    const double d = CDbl(v);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(d >= kFirst && d < kPastLast)) return false;
    out = FromDateSerial(d);
    return true;
}

// `handled` tells the caller whether the pattern was a name; the returned text means nothing when
// it is false. The whole pattern is compared, without regard to case or surrounding blanks.
QString named(const QVariant& value, const QString& pattern, bool& handled) {
    handled = true;
    const QString p = pattern.trimmed().toLower();
    auto num = [&](const QString& pat) -> QString {
        double d;
        // A value that does not fit the named pattern is shown as CStr writes it, with no error
        // raised. The date helper below does the same.
        if (!numberOf(value, d)) return CStr(value);
        return formatNumber(d, sectionsOf(pat));
    };
    auto date = [&](const QString& pat) -> QString {
        QDateTime dt;
        if (!dateOf(value, dt)) return CStr(value);
        return formatDate(dt, pat);
    };
    if (p == QLatin1String("general number")) {
        double d;
        if (!numberOf(value, d)) return CStr(value);
        return CStr(d);
    }
    if (p == QLatin1String("currency")) {
        double d;
        if (!numberOf(value, d)) return CStr(value);
        // The negative section puts the minus before the "$". An amount such as -0.001 rounds to
        // zero and goes back to the first section, "$ 0,00".
        return formatNumber(d, sectionsOf(QStringLiteral("\"$ \"#,##0.00;-\"$ \"#,##0.00")));
    }
    if (p == QLatin1String("fixed")) return num(QStringLiteral("0.00"));
    if (p == QLatin1String("standard")) return num(QStringLiteral("#,##0.00"));
    if (p == QLatin1String("percent")) return num(QStringLiteral("0.00%"));
    if (p == QLatin1String("scientific")) return num(QStringLiteral("0.00E+00"));
    // Any non-zero number counts as true, negative ones included. A text has to be numeric; others
    // are returned as they are.
    if (p == QLatin1String("yes/no") || p == QLatin1String("true/false") || p == QLatin1String("on/off")) {
        double d;
        if (!numberOf(value, d)) return CStr(value);
        if (p == QLatin1String("yes/no")) return d != 0 ? QStringLiteral("Sí") : QStringLiteral("No");
        if (p == QLatin1String("true/false")) return d != 0 ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
        return d != 0 ? QStringLiteral("Activado") : QStringLiteral("Desactivado");
    }
    if (p == QLatin1String("general date")) {
        QDateTime dt;
        if (!dateOf(value, dt)) return CStr(value);
        return CStr(dt);
    }
    // Six "d" lead formatDate to longDate.
    if (p == QLatin1String("long date")) return date(QStringLiteral("dddddd"));
    if (p == QLatin1String("medium date")) return date(QStringLiteral("dd-mmm-yy"));
    if (p == QLatin1String("short date")) return date(QStringLiteral("dd/mm/yyyy"));
    // "mm" means minutes here and in the next two because it follows the hour.
    if (p == QLatin1String("long time")) return date(QStringLiteral("hh:mm:ss"));
    if (p == QLatin1String("medium time")) return date(QStringLiteral("hh:mm AMPM"));
    if (p == QLatin1String("short time")) return date(QStringLiteral("hh:mm"));
    handled = false;
    return QString();
}

} // namespace

// Builds the text directly, without reading a pattern for each value. The rounding must stay the
// same as in formatNumberSection, or lists and single fields would show different amounts.
QString FormatGrouped(double value, int decimals) {
    // Values without digits of their own take the ordinary path, so both functions write them
    // alike.
    if (!std::isfinite(value)) return formatNumber(value, {QStringLiteral("#,##0.") + QString(decimals, QLatin1Char('0'))});
    DecimalDigits d = DecimalDigits::fromDouble(value);
    d.roundTo(decimals, DecimalDigits::Mode::HalfAwayFromZero);
    const std::string entero = d.integerPart();
    const std::string fraccion = d.fractionPart(decimals);
    // An empty integer part still needs one place, for the "0" written below.
    const int n = entero.empty() ? 1 : int(entero.size());
    // Looks at the rounded digits, so -0.004 with two decimals has no sign.
    const bool signo = value < 0 && !d.isZero();
    // The length must match exactly what the loops write, as the buffer starts uninitialized. For
    // -1234567.891 with two decimals it is 1 + 7 + 2 + 3 = 13, the length of "-1.234.567,89".
    QString out(int(signo) + n + (n - 1) / 3 + (decimals > 0 ? 1 + decimals : 0), Qt::Uninitialized);
    QChar* p = out.data();
    if (signo) *p++ = QLatin1Char('-');
    const QChar miles = ThousandsSeparator();
    for (int i = 0; i < n; ++i) {
        // One mark for each full group of three still to come, which adds up to the (n - 1) / 3
        // places reserved above.
        if (i > 0 && (n - i) % 3 == 0) *p++ = miles;
        *p++ = QLatin1Char(entero.empty() ? '0' : entero[size_t(i)]);
    }
    if (decimals > 0) {
        *p++ = DecimalSeparator();
        for (int i = 0; i < decimals; ++i) *p++ = QLatin1Char(fraccion[size_t(i)]);
    }
    return out;
}

QString Format(const QVariant& value, const QString& pattern) {
    // Null is caught before CStr, which would raise 94 for it.
    if (pattern.isEmpty()) return IsNullOrEmpty(value) ? QString() : CStr(value);
    const QStringList sections = sectionsOf(pattern);
    if (IsNullOrEmpty(value)) {
        // Only a fourth section of a number pattern has something to show for Null or Empty. It is
        // formatted with the value 0, so placeholders in it show a zero.
        if (sections.size() >= 4 && kindOf(sections[0]) == PatternKind::Number) {
            bool zero;
            return formatNumberSection(0, sections[3], zero);
        }
        return QString();
    }
    bool handled = false;
    // Names must be tried before kindOf, which would take the letters of "Standard" or "Fixed" for
    // date fields.
    const QString n = named(value, pattern, handled);
    if (handled) return n;

    // The first section alone decides the kind. Text and date patterns use just that section; the
    // later ones serve numbers.
    switch (kindOf(sections[0])) {
    case PatternKind::Text: return formatText(CStr(value), sections[0]);
    case PatternKind::Date: {
        QDateTime dt;
        if (!dateOf(value, dt)) return CStr(value);
        return formatDate(dt, sections[0]);
    }
    case PatternKind::Number: {
        double d;
        // A date value with a number pattern shows its serial number: 01/01/2024 with "0" gives
        // "45292".
        if (isDateValue(value)) d = CDbl(value);
        else if (!numberOf(value, d)) return CStr(value);
        return formatNumber(d, sections);
    }
    }
    return CStr(value);
}

} // namespace base
