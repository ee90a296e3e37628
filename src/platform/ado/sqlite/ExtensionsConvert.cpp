/*
 * Carries out tsql_convert and, through fnTryConvert, tsql_try_convert, for CONVERT and CAST. The
 * target type arrives as text, is parsed once into a TargetType and kept in a table shared by the
 * process, and its kind picks the branch of fnConvert that builds the result. Dates pass through
 * dt::Parts: dateFromText or a day number fills it, styledDate or resultDate writes it out.
 * Failures leave through resultError, which gives NULL instead of an error while fnTryConvert is
 * running. fnToInt is a separate, narrower conversion for values assigned to integer columns.
 */
#include "platform/ado/sqlite/ExtensionsInternal.h"
#include <QDate>
#include <QHash>
#include <cmath>
#include <limits>
#include <mutex>

namespace ado::sqlite::extensions_detail {

// ---------------------------------------------------------------------------------------------
// CONVERT / CAST

struct TargetType {
    // Several type names share a kind, and a name parseType does not know stays Other, which
    // fnConvert answers with the value unchanged.
    enum Kind { Char, Integer, Float, Decimal, Money, DateTime, Date, SmallDateTime, Time, Bit, Binary, Other } kind = Other;
    bool fixed = false; // CHAR/NCHAR: padded
    int length = -1; // -1 not given; -2 MAX
    // Decimals kept by DECIMAL(p,s). It stays 0 when the type gives none, so a plain DECIMAL
    // rounds to a whole number.
    int scale = 0;
    // Upper-case name without its arguments. The Integer branch needs it because INT, SMALLINT,
    // TINYINT and BIGINT share one kind but not one range or error text.
    QString name;
};

// Splits a type such as "[decimal](10, 2)" into name DECIMAL, length 10 and scale 2. Quotes and
// brackets are dropped first, so quoted and plain names compare alike.
static TargetType parseType(const QString& text) {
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
        // MAX gets its own mark, -2, because -1 already means that no length was written and
        // fnConvert gives that case a default length.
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
    else if (name == "FLOAT" || name == "REAL" || name == "DOUBLE") t.kind = TargetType::Float;
    else if (name == "DECIMAL" || name == "NUMERIC" || name == "DEC") t.kind = TargetType::Decimal;
    else if (name == "MONEY" || name == "SMALLMONEY") t.kind = TargetType::Money;
    else if (name == "DATETIME" || name == "DATETIME2" || name == "DATETIMEOFFSET") t.kind = TargetType::DateTime;
    else if (name == "SMALLDATETIME") t.kind = TargetType::SmallDateTime;
    else if (name == "DATE") t.kind = TargetType::Date;
    else if (name == "TIME") t.kind = TargetType::Time;
    else if (name == "BIT") t.kind = TargetType::Bit;
    else if (name == "VARBINARY" || name == "BINARY" || name == "IMAGE") t.kind = TargetType::Binary;
    return t;
}

// The key is the text exactly as received, so "int" and "INT" take two entries with equal
// contents. Entries are never removed; the table grows with the number of different spellings
// used.
static const TargetType& cachedType(const QString& text) {
    static std::mutex m;
    static QHash<QString, TargetType> cache;
    // The table is static and so common to every connection. The lock covers the search and the
    // insertion together, as another thread may be adding a type.
    std::lock_guard<std::mutex> l(m);
    auto it = cache.find(text);
    if (it == cache.end()) it = cache.insert(text, parseType(text));
    return it.value();
}

// Pads to two digits but never cuts: 7 gives "07", while 123 would stay "123". Callers reduce a
// year with % 100 first.
static QString pad2(int v) { return QString::number(v).rightJustified(2, u'0'); }

// A date in one of the server's CONVERT styles; empty when the style is not a date style.
static QString styledDate(const dt::Parts& p, int style) {
    // Indexed with month - 1, so the parts must hold a month from 1 to 12.
    static const char* mon[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QString yyyy = QString::number(p.year).rightJustified(4, u'0');
    const QString yy = pad2(p.year % 100);
    const QString dd = pad2(p.day), mm = pad2(p.month);
    const QString hms = pad2(p.hour) + u':' + pad2(p.minute) + u':' + pad2(p.second);
    const QString msec = QString::number(p.msec).rightJustified(3, u'0');
    // Twelve-hour clock with the hour padded by a blank, not a zero: 14:07 gives " 2:07PM" and
    // 00:05 gives "12:05AM".
    auto ampm = [&]() {
        const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        return QString::number(h12).rightJustified(2, u' ') + u':' + pad2(p.minute) + (p.hour < 12 ? "AM" : "PM");
    };
    // For the numeric day, month and year styles, adding 100 turns a two-digit year into a
    // four-digit one: 3 gives 05/03/26 and 103 gives 05/03/2026. The pairs 0/100, 8/108, 14/114,
    // 20/120 and 21/121 are plain synonyms.
    switch (style) {
    case 0:
    case 100:
        return QString::fromLatin1(mon[p.month - 1]) + u' ' + QString::number(p.day).rightJustified(2, u' ') + u' ' + yyyy +
               u' ' + ampm();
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
    case 8:
    case 108: return hms;
    case 10: return mm + u'-' + dd + u'-' + yy;
    case 110: return mm + u'-' + dd + u'-' + yyyy;
    case 11: return yy + u'/' + mm + u'/' + dd;
    case 111: return yyyy + u'/' + mm + u'/' + dd;
    case 12: return yy + mm + dd;
    case 112: return yyyy + mm + dd;
    case 14:
    case 114: return hms + u':' + msec;
    case 20:
    case 120: return yyyy + u'-' + mm + u'-' + dd + u' ' + hms;
    case 21:
    case 121: return yyyy + u'-' + mm + u'-' + dd + u' ' + hms + u'.' + msec;
    case 23: return yyyy + u'-' + mm + u'-' + dd;
    // Milliseconds appear only when they are not zero: 2026-03-05T14:07:00, but
    // 2026-03-05T14:07:00.250.
    case 126: return yyyy + u'-' + mm + u'-' + dd + u'T' + hms + (p.msec ? u'.' + msec : QString());
    // Empty is the signal for an unknown style; fnConvert then keeps the text it was given.
    default: return QString();
    }
}

// Reads a text as a date in the given style (-1: ISO, then day first, then yyyymmdd).
static dt::DayFirst dateFromText(const QString& raw, int style, dt::Parts& p) {
    const QString s = raw.trimmed();
    // A blank text is a valid date here, 1 January 1900 at midnight, and not an error.
    if (s.isEmpty()) {
        p = dt::Parts{1900, 1, 1, 0, 0, 0, 0, true};
        return dt::DayFirst::Valid;
    }
    // ISO is tried before the style is looked at, so a stored date is read alike whatever style
    // the query names.
    if (dt::parseIso(s, p)) return dt::DayFirst::Valid;
    switch (style) {
    case 1:
    case 101: {
        // month first: swap the first two parts
        const QStringList parts = s.split(u'/');
        // "03/25/2026 10:30" splits into 03, 25 and "2026 10:30", so the time travels with the
        // year and the swapped text reads "25/03/2026 10:30".
        if (parts.size() == 3) {
            QString swapped = parts[1] + u'/' + parts[0] + u'/' + parts[2];
            return dt::parseDayFirst(swapped, p);
        }
        // Without exactly two slashes there is no fallback to day first, which could silently
        // exchange day and month.
        return dt::DayFirst::NotADate;
    }
    case 4:
    case 104:
    case 5:
    case 105: {
        QString t = s;
        // Brings "25.03.2026" and "25-03-2026" to the slashed form handed to the day-first reader.
        t.replace(u'.', u'/').replace(u'-', u'/');
        // only the date part has the separators replaced; a time keeps its colons
        return dt::parseDayFirst(t, p);
    }
    case 12:
    // These styles accept the compact form alone, with no day-first attempt.
    case 112: return dt::parseCompact(s, p, false);
    default: break;
    }
    dt::DayFirst r = dt::parseDayFirst(s, p);
    // The compact form is tried only when the text was not recognised at all. An out-of-range
    // answer is kept, so the caller reports 242 and not 241.
    if (r == dt::DayFirst::NotADate) r = dt::parseCompact(s, p, false);
    return r;
}

void fnConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Arguments are the target type, the value, the optional style and the optional declared type
    // of the value.
    const TargetType& t = cachedType(textOf(argv[0]));
    sqlite3_value* v = argv[1];
    const int vt = sqlite3_value_type(v);
    // A NULL style counts as no style. That lets a call pass the fourth argument without choosing
    // a style.
    const bool hasStyle = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL;
    const int style = hasStyle ? int(sqlite3_value_int64(argv[2])) : -1;
    // NULL converts to NULL for every target type, so the branches below need not test for it.
    if (vt == SQLITE_NULL) return sqlite3_result_null(ctx);
    switch (t.kind) {
    case TargetType::Char: {
        QString s;
        bool numeric = false;
        // the value's declared type, when the translator knew it: the server's default text of it
        const QString source = !hasStyle && argc > 3 ? textOf(argv[3]) : QString();
        dt::Parts p;
        // The source type only matters without an explicit style. It is compared as received, so
        // it must come in upper case; MONEY, SMALLMONEY, DECIMAL and NUMERIC match by prefix,
        // which admits arguments such as DECIMAL(10,3).
        if (!source.isEmpty() && (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT) &&
            (source.startsWith(QLatin1String("MONEY")) || source.startsWith(QLatin1String("SMALLMONEY")))) {
            // Money is written with two decimals, so 12.5 becomes "12.50" where valueText would
            // give "12.5".
            s = QString::number(roundAway(sqlite3_value_double(v), 2), 'f', 2);
            numeric = true;
        } else if (!source.isEmpty() && (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT) &&
                   (source.startsWith(QLatin1String("DECIMAL")) || source.startsWith(QLatin1String("NUMERIC")))) {
            // The scale comes from the source type, not the target: 1.5 declared DECIMAL(10,3)
            // becomes "1.500".
            const int scale = cachedType(source).scale;
            s = QString::number(roundAway(sqlite3_value_double(v), scale), 'f', scale);
            numeric = true;
        } else if (vt == SQLITE_TEXT && (source == QLatin1String("DATETIME") || source == QLatin1String("SMALLDATETIME")) &&
                   dt::parseIso(textOf(v), p)) {
            // Style 0 is the default text of a datetime: 2026-03-05 14:07:00 becomes "Mar  5 2026
            // 2:07PM".
            s = styledDate(p, 0);
        } else if (vt == SQLITE_TEXT && source == QLatin1String("DATE") && dt::parseIso(textOf(v), p)) {
            s = styledDate(p, 23);
        } else if (vt == SQLITE_TEXT) {
            s = textOf(v);
            dt::Parts p;
            // A style acts only on text that reads as an ISO date. Other text, and dates with an
            // unknown style, go on unchanged.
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
        // VARCHAR without a length means 30 characters. MAX is negative, so it skips both the cut
        // and the padding below.
        const int length = t.length == -1 ? 30 : t.length;
        if (length > 0 && s.size() > length) {
            // A number that does not fit becomes an asterisk, since cut digits would read as
            // another number: 12345 in VARCHAR(3) gives "*", while the text "12345" gives "123".
            if (numeric) s = QStringLiteral("*");
            else s.truncate(length);
        }
        // Runs after the cut, so a CHAR(5) holding "AB" gets three blanks and an overflowed number
        // is padded too.
        if (t.fixed && length > 0 && s.size() < length) s = s.leftJustified(length, u' ');
        return resultText(ctx, s);
    }
    case TargetType::Integer: {
        // Each integer type holds its own range, as on the server: a CUIT is no int.
        qint64 minimo = std::numeric_limits<qint64>::min(), maximo = std::numeric_limits<qint64>::max();
        // BIGINT matches none of these names and keeps the full 64-bit range set above.
        if (t.name == QLatin1String("INT") || t.name == QLatin1String("INTEGER")) {
            minimo = std::numeric_limits<qint32>::min();
            maximo = std::numeric_limits<qint32>::max();
        } else if (t.name == QLatin1String("SMALLINT")) {
            minimo = std::numeric_limits<qint16>::min();
            maximo = std::numeric_limits<qint16>::max();
        } else if (t.name == QLatin1String("TINYINT")) {
            minimo = 0;
            maximo = 255;
        }
        const QString tipo = t.name == QLatin1String("INTEGER") ? QStringLiteral("int") : t.name.toLower();
        // Checks the range and picks the error: text "300" for TINYINT reports 248 and quotes the
        // value, while the number 300 reports 8115.
        const auto entero = [&](qint64 i, bool desdeTexto) {
            if (i >= minimo && i <= maximo) return sqlite3_result_int64(ctx, i);
            if (desdeTexto)
                return resultError(ctx, 248, QStringLiteral("The conversion of the varchar value '%1' overflowed an %2 column.")
                                                 .arg(valueText(v), tipo));
            return resultError(ctx, 8115, QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(tipo));
        };
        if (vt == SQLITE_INTEGER) return entero(sqlite3_value_int64(v), false);
        if (vt == SQLITE_FLOAT) {
            const double d = std::trunc(sqlite3_value_double(v));
            // The test comes before the cast, because casting a double beyond 64 bits is
            // undefined. Written as a negation, it rejects infinity and NaN as well.
            if (!(std::fabs(d) < 9.2e18))
                return resultError(ctx, 8115, QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(tipo));
            return entero(qint64(d), false);
        }
        const QString s = valueText(v);
        const QString tr = s.trimmed();
        if (tr.isEmpty()) return sqlite3_result_int64(ctx, 0);
        bool ok = false;
        // Digits are tried as a number before a date, so "20260305" is the integer 20260305. Text
        // with decimals, such as "12.5", is not accepted as a whole number.
        const qint64 i = tr.toLongLong(&ok);
        if (ok) return entero(i, true);
        dt::Parts p;
        // An ISO date becomes its day number since 1900, rounded to the nearest day, so a time
        // after noon counts as the next day.
        if (dt::parseIso(tr, p))
            return sqlite3_result_int64(
                ctx, qint64(std::llround(dt::daysFrom1900(p.year, p.month, p.day) + msOfDay(p) / 86400000.0)));
        return resultError(ctx, 245,
                           QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.")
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
            // Blank text is zero, and an ISO date becomes its day number with the time as a
            // fraction: 18:00 adds 0.75. Only then is the text read as a number.
            if (s.trimmed().isEmpty()) d = 0;
            else if (dt::parseIso(s.trimmed(), p)) d = dt::daysFrom1900(p.year, p.month, p.day) + msOfDay(p) / 86400000.0;
            else if (!numericText(s, d))
                return resultError(ctx, 8114,
                                   QStringLiteral("Error converting data type varchar to %1.")
                                       .arg(t.kind == TargetType::Float ? "float" : "numeric"));
        }
        // DECIMAL(10,2) turns 3.14159 into 3.14, and money keeps four decimals. FLOAT is left
        // unrounded.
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
            // A number is a count of days since 1900 whose fraction is the time of day; the style
            // plays no part.
            p = dt::fromDays1900(sqlite3_value_double(v));
        } else {
            const dt::DayFirst r = dateFromText(valueText(v), style, p);
            if (r == dt::DayFirst::OutOfRange) return resultError(ctx, 242, kDateRange);
            if (r != dt::DayFirst::Valid) return resultError(ctx, 241, kNotADate);
        }
        if (t.kind == TargetType::Date) p.hour = p.minute = p.second = p.msec = 0;
        if (t.kind == TargetType::SmallDateTime) {
            // Must be read before the seconds are cleared. SMALLDATETIME holds whole minutes, and
            // 30 seconds or more go up to the next one.
            const bool up = p.second >= 30;
            p.second = p.msec = 0;
            if (up) {
                // Adding the minute through the day number lets it carry into the hour, day, month
                // or year: 23:59:45 becomes 00:00 of the following day.
                const double days = dt::daysFrom1900(p.year, p.month, p.day) + (msOfDay(p) + 60000) / 86400000.0;
                p = dt::fromDays1900(days);
                p.second = p.msec = 0;
            }
        }
        // TIME leaves as plain hh:mm:ss text, without the date or milliseconds.
        if (t.kind == TargetType::Time) return resultText(ctx, pad2(p.hour) + u':' + pad2(p.minute) + u':' + pad2(p.second));
        return resultDate(ctx, p);
    }
    case TargetType::Bit: {
        // Any number other than zero is 1, so 2 and -0.5 both give 1.
        if (vt == SQLITE_INTEGER || vt == SQLITE_FLOAT) return sqlite3_result_int(ctx, sqlite3_value_double(v) != 0);
        const QString s = valueText(v).trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return sqlite3_result_int(ctx, 1);
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return sqlite3_result_int(ctx, 0);
        double d;
        if (numericText(s, d)) return sqlite3_result_int(ctx, d != 0);
        return resultError(
            ctx, 245, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type bit.").arg(s));
    }
    case TargetType::Binary: {
        if (vt == SQLITE_BLOB) return sqlite3_result_value(ctx, v);
        const QByteArray b = valueText(v).toUtf8();
        return sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case TargetType::Other: break;
    }
    // Reached only by the Other kind: the value passes through with its own storage type.
    sqlite3_result_value(ctx, v);
}

// A value written into an integer column: a decimal is truncated toward zero and a text must hold
// a whole number, as the server converts on assignment.
void fnToInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    // The column's type is not passed in, so no narrower range than 64 bits is checked here, and
    // unlike fnConvert a date text is refused with 245.
    switch (sqlite3_value_type(v)) {
    case SQLITE_FLOAT: {
        const double d = std::trunc(sqlite3_value_double(v));
        // Fractions go toward zero, so -3.9 stores -3; the bound keeps the cast within 64 bits.
        if (std::fabs(d) < 9.2e18) return sqlite3_result_int64(ctx, qint64(d));
        return resultError(ctx, 8115, "Arithmetic overflow error converting expression to data type int.");
    }
    case SQLITE_TEXT: {
        const QString t = textOf(v).trimmed();
        // Blank text is stored as 0, as in fnConvert.
        if (t.isEmpty()) return sqlite3_result_int64(ctx, 0);
        bool ok = false;
        const qint64 i = t.toLongLong(&ok);
        if (ok) return sqlite3_result_int64(ctx, i);
        return resultError(
            ctx, 245,
            QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.").arg(textOf(v)));
    }
    // Integers, NULL and blobs are handed on untouched.
    default: return sqlite3_result_value(ctx, v);
    }
}

} // namespace ado::sqlite::extensions_detail
