/*
 * Turns report values into printed text: formatValue matches the format string against named forms
 * first and patterns after, then hands the value to a number or a date routine. Number forms meet
 * in formatNumber, which rounds, groups and sets the sign, while date forms end in
 * QDateTime::toString, classic patterns being translated by datePattern on the way. A value that
 * does not convert to the kind its format asks for falls back to its plain text. No state is kept
 * between calls.
 */
#include "platform/inhouse/report/Format.h"
#include "platform/inhouse/report/Expression.h"
#include "base/Runtime.h"
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace inhouse::report {

namespace {

// Works through runs of the same letter, ignoring case, and writes a QDateTime pattern. In
// "dd/mm/yy hh:mm" the first "mm" becomes MM and the second stays mm, because the hour run has set
// afterHour in between.
QString datePattern(const QString& classic) {
    // Classic date patterns: "mm" after "h" means minutes, otherwise months.
    QString out;
    const QString p = classic;
    bool afterHour = false;
    for (int i = 0; i < p.size();) {
        const QChar c = p[i].toLower();
        int n = 1;
        while (i + n < p.size() && p[i + n].toLower() == c) ++n;
        if (c == QLatin1Char('d')) out += QString(n, QLatin1Char('d'));
        else if (c == QLatin1Char('y')) out += (n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
        else if (c == QLatin1Char('h')) {
            out += QString(std::min(n, 2), QLatin1Char('H'));
            afterHour = true;
        } else if (c == QLatin1Char('n')) out += QString(std::min(n, 2), QLatin1Char('m'));
        else if (c == QLatin1Char('s')) out += QString(std::min(n, 2), QLatin1Char('s'));
        else if (c == QLatin1Char('m'))
            out += afterHour ? QString(std::min(n, 2), QLatin1Char('m')) : QString(std::min(n, 4), QLatin1Char('M'));
        else {
            // Other characters are quoted so that QDateTime::toString prints them as they stand
            // instead of reading a letter as a field.
            out += QLatin1Char('\'') + QString(n, p[i]) + QLatin1Char('\'');
        }
        i += n;
    }
    return out;
}

bool looksLikeDatePattern(const QString& f) {
    // One fragment is enough: "hh:mm" passes through "hh:" and "yyyymmdd" through "dd".
    static const char* known[] = {"dd", "mm/", "yy", "hh:"};
    for (const char* k : known)
        if (f.contains(QLatin1String(k), Qt::CaseInsensitive)) return true;
    return false;
}

QString numberPattern(double v, const QString& pattern) {
    // "#,##0.00" / "0.00" / "00000000"
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString decPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    // Both marks count as fixed places, so "0.0#" prints two decimals just as "0.00" does.
    const int decimals = static_cast<int>(decPart.count(QLatin1Char('0')) + decPart.count(QLatin1Char('#')));
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minInt = static_cast<int>(intPart.count(QLatin1Char('0')));
    QString s = formatNumber(v, decimals, thousands);
    // Pads the whole part up to the number of 0 marks: 123 under "00000000" gives 00000123. The
    // sign is set aside so that the zeros go behind it, -5 under "000" giving -005. Without
    // grouping, the only comma in the text is the decimal one, so it marks where the whole part
    // ends.
    if (!thousands && minInt > 1) {
        const bool neg = s.startsWith(QLatin1Char('-'));
        QString body = neg ? s.mid(1) : s;
        int intLen = body.indexOf(QLatin1Char(','));
        if (intLen < 0) intLen = body.size();
        if (intLen < minInt) body = QString(minInt - intLen, QLatin1Char('0')) + body;
        s = neg ? QLatin1Char('-') + body : body;
    }
    return s;
}

} // namespace

QString formatNumber(double value, int decimals, bool thousands) {
    decimals = std::clamp(decimals, 0, 15);
    // The program's one half-to-even rule, on the value's decimal digits: 1,015 prints 1,02 here
    // as it does on screen (a rounding of the binary value would print 1,01).
    const double r = base::RoundHalfEven(value, decimals);
    // The absolute value keeps a minus sign out of the grouping loop, and QString::number writes a
    // dot in every locale, which the split below relies on.
    QString s = QString::number(std::fabs(r), 'f', decimals);
    QString intPart = s, decPart;
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = s.left(dot);
        decPart = s.mid(dot + 1);
    }
    if (thousands) {
        QString grouped;
        int count = 0;
        for (int i = intPart.size() - 1; i >= 0; --i) {
            grouped.prepend(intPart[i]);
            // Counts digits from the right; the i > 0 test keeps 123456 from becoming .123.456.
            if (++count % 3 == 0 && i > 0) grouped.prepend(QLatin1Char('.'));
        }
        intPart = grouped;
    }
    QString out = intPart;
    if (!decPart.isEmpty()) out += QLatin1Char(',') + decPart;
    // The sign needs a rounded value of at least half a unit in the last place, so -0.001 with two
    // decimals prints 0,00 and not -0,00.
    const bool negative = r < 0 && (r * std::pow(10.0, decimals)) <= -0.5;
    return negative ? QLatin1Char('-') + out : out;
}

QString formatValue(const QVariant& value, const QString& format) {
    if (isNullValue(value)) return QString();
    const QString f = format.trimmed();
    const QString lf = f.toLower();
    if (f.isEmpty()) return valueText(value);
    if (lf == QLatin1String("upper")) return valueText(value).toUpper();
    if (lf == QLatin1String("lower")) return valueText(value).toLower();

    // Blank text under a number format becomes empty, so stray spaces do not reach the page.
    auto numberOr = [&](auto fn) -> QString {
        const QVariant n = toNumber(value);
        if (isNullValue(n)) {
            const QString t = valueText(value);
            return t.trimmed().isEmpty() ? QString() : t;
        }
        return fn(n.toDouble());
    };
    auto dateOr = [&](const QString& qtPattern) -> QString {
        const QVariant d = toDate(value);
        if (isNullValue(d)) return valueText(value);
        return d.toDateTime().toString(qtPattern);
    };

    if (lf == QLatin1String("money")) return numberOr([](double v) { return formatNumber(v, 2, true); });
    if (lf.startsWith(QLatin1String("money:"))) {
        // toInt gives 0 when no number follows the colon, so "money:" prints without decimals;
        // formatNumber limits larger counts to 15.
        const int d = lf.mid(6).toInt();
        return numberOr([d](double v) { return formatNumber(v, d, true); });
    }
    if (lf.startsWith(QLatin1String("number:"))) {
        const int d = lf.mid(7).toInt();
        return numberOr([d](double v) { return formatNumber(v, d, true); });
    }
    if (lf.startsWith(QLatin1String("plain:"))) {
        const int d = lf.mid(6).toInt();
        return numberOr([d](double v) { return formatNumber(v, d, false); });
    }
    if (lf == QLatin1String("integer")) return numberOr([](double v) { return formatNumber(v, 0, true); });
    if (lf == QLatin1String("date")) return dateOr(QStringLiteral("dd/MM/yyyy"));
    if (lf == QLatin1String("date2")) return dateOr(QStringLiteral("dd/MM/yy"));
    if (lf == QLatin1String("datetime")) return dateOr(QStringLiteral("dd/MM/yy HH:mm"));
    if (lf == QLatin1String("time")) return dateOr(QStringLiteral("HH:mm"));
    // Tested ahead of the number patterns: a format holding both a date fragment and a 0 or # is
    // taken as a date.
    if (looksLikeDatePattern(lf)) return dateOr(datePattern(f));
    // A single 0 or # makes it a number pattern: 1234.5 under "#,##0.00" prints 1.234,50.
    if (f.contains(QLatin1Char('0')) || f.contains(QLatin1Char('#')))
        return numberOr([&f](double v) { return numberPattern(v, f); });
    return valueText(value);
}

} // namespace inhouse::report
