/*
 * Computes the numeric, "+"/"-" and date functions that SQL statements call inside SQLite,
 * answering as SQL Server would. For "+" and "-", each argument is copied into a small typed
 * value, combined by one pair of routines, and handed back as an SQLite result. A long chain of
 * operators takes the same path in two steps: its terms are first encoded as text, then decoded
 * and combined from left to right. The date functions resolve the part name, read their dates into
 * broken-down fields, and compute on day counts and milliseconds of the day. A failed argument
 * read has already set the SQL result, so the caller must return at once without setting another.
 */
#include "platform/ado/sqlite/ExtensionsInternal.h"
#include "base/Clock.h"
#include <QDate>
#include <cmath>

namespace ado::sqlite::extensions_detail {

// ---------------------------------------------------------------------------------------------
// Numbers

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const int decimals = argc > 1 ? int(sqlite3_value_int64(argv[1])) : 0;
    const bool truncate = argc > 2 && sqlite3_value_int64(argv[2]) != 0;
    const int type = sqlite3_value_numeric_type(argv[0]);
    // Integers stay integers: with zero or more decimals there is nothing to round, and going
    // through a double would lose digits beyond 2^53.
    if (type == SQLITE_INTEGER) {
        const qint64 v = sqlite3_value_int64(argv[0]);
        if (decimals >= 0) return sqlite3_result_int64(ctx, v);
        qint64 f = 1;
        // f becomes the power of ten to round to and stops growing at 10^18, the largest one that
        // fits in 64 bits.
        for (int i = 0; i < -decimals && f < Q_INT64_C(1000000000000000000); ++i) f *= 10;
        qint64 q = v / f * f;
        const qint64 rem = v - q;
        // Rounds halves away from zero. With 1250 and -2 decimals, f is 100, q is 1200 and rem is
        // 50; twice 50 reaches 100, so the answer is 1300. For -1250 it is -1300, and with
        // truncation 1250 gives 1200.
        if (!truncate && std::llabs(rem) * 2 >= f) q += (v < 0 ? -f : f);
        return sqlite3_result_int64(ctx, q);
    }
    const double v = sqlite3_value_double(argv[0]);
    // A third argument other than zero cuts the digits off instead of rounding: 2.79 to one
    // decimal gives 2.7, where roundAway would give 2.8.
    if (truncate) {
        const double f = std::pow(10.0, decimals);
        return sqlite3_result_double(ctx, std::trunc(v * f) / f);
    }
    sqlite3_result_double(ctx, roundAway(v, decimals));
}

void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The numeric type also recognizes a text that looks like a number, so '7' takes the integer
    // path and is answered as an integer rather than as 7.0.
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (type == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    sqlite3_result_double(ctx, std::floor(sqlite3_value_double(argv[0])));
}

void fnCeiling(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    // An integer is its own ceiling and is returned exact, as in fnFloor; only the other values go
    // through a double.
    if (type == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    sqlite3_result_double(ctx, std::ceil(sqlite3_value_double(argv[0])));
}

// A value the "+" and "-" operators work on: an argument of tsql_add / tsql_sub, or a term of a
// long chain that tsql_fold reads back.
struct Val {
    // Says which of the other fields holds the value, using SQLite's type codes. A default Val is
    // NULL, which addVals and subVals return when either side is NULL.
    int type = SQLITE_NULL;
    qint64 i = 0;
    double d = 0;
    QByteArray s; // text (UTF-8) or blob
    // Meaningful for the two numeric types only: a text or a blob answers 0 here, so callers
    // convert it with numericVal first.
    double num() const { return type == SQLITE_INTEGER ? double(i) : d; }
};

// Copies an SQL argument into a Val. Texts and blobs are copied byte for byte because the memory
// behind a sqlite3_value belongs to SQLite, while a Val may outlive the next call on it.
static Val valOf(sqlite3_value* v) {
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

static Val intVal(qint64 i) {
    Val r;
    r.type = SQLITE_INTEGER;
    r.i = i;
    return r;
}
static Val realVal(double d) {
    Val r;
    r.type = SQLITE_FLOAT;
    r.d = d;
    return r;
}
static Val textVal(QByteArray s) {
    Val r;
    r.type = SQLITE_TEXT;
    r.s = std::move(s);
    return r;
}

// The bytes a value contributes when it is concatenated: numbers are written out, texts and blobs
// are taken as they are, and NULL gives no bytes.
static QByteArray valText(const Val& v) {
    switch (v.type) {
    case SQLITE_INTEGER: return QByteArray::number(v.i);
    case SQLITE_FLOAT: return numberText(v.d).toUtf8();
    default: return v.s;
    }
}

static void resultVal(sqlite3_context* ctx, const Val& v) {
    switch (v.type) {
    case SQLITE_INTEGER: return sqlite3_result_int64(ctx, v.i);
    case SQLITE_FLOAT: return sqlite3_result_double(ctx, v.d);
    // SQLITE_TRANSIENT makes SQLite take its own copy; the Val passed in is usually a temporary
    // that is gone once the function returns.
    case SQLITE_TEXT: return sqlite3_result_text(ctx, v.s.constData(), int(v.s.size()), SQLITE_TRANSIENT);
    case SQLITE_BLOB: return sqlite3_result_blob(ctx, v.s.constData(), int(v.s.size()), SQLITE_TRANSIENT);
    default: return sqlite3_result_null(ctx);
    }
}

// A text holding a number, as that number (integer when it is one).
static bool numericVal(const Val& text, Val& out) {
    const QString t = QString::fromUtf8(text.s).trimmed();
    double d;
    if (!numericText(t, d)) return false;
    bool isInt = false;
    const qint64 i = t.toLongLong(&isInt);
    out = isInt ? intVal(i) : realVal(d);
    return true;
}

static Val addNumbers(const Val& a, const Val& b) {
    if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) {
        qint64 r;
        // A sum that does not fit in 64 bits falls through to the double below: the result loses
        // precision instead of wrapping round to the opposite sign.
        if (!__builtin_add_overflow(a.i, b.i, &r)) return intVal(r);
    }
    return realVal(a.num() + b.num());
}

// Moves a date by a possibly fractional number of days. The time of day becomes a fraction of a
// day, so 12:00 counts as 0.5 and adding 1.5 lands on midnight two dates later. The answer is an
// ISO text again, the form in which dates travel through these functions.
static Val dateShifted(const dt::Parts& p, double days) {
    const double at = dt::daysFrom1900(p.year, p.month, p.day) +
                      (p.hour * 3600000.0 + p.minute * 60000.0 + p.second * 1000.0 + p.msec) / 86400000.0 + days;
    return textVal(dt::isoUtf8(dt::fromDays1900(at)));
}

// The "+" operator: texts concatenate, numbers add, a date plus a number adds days; a text that
// holds a number added to a number is converted, as the server converts by type precedence.
static Val addVals(const Val& a, const Val& b) {
    if (a.type == SQLITE_NULL || b.type == SQLITE_NULL) return Val();
    const bool na = a.type == SQLITE_INTEGER || a.type == SQLITE_FLOAT;
    const bool nb = b.type == SQLITE_INTEGER || b.type == SQLITE_FLOAT;
    if (na && nb) return addNumbers(a, b);
    // Exactly one side is a number and the other is a text. The date reading is tried before the
    // numeric one, and if neither succeeds the two are concatenated further down.
    if (na != nb && (a.type == SQLITE_TEXT || b.type == SQLITE_TEXT)) {
        const Val& text = na ? b : a;
        const Val& num = na ? a : b;
        dt::Parts p;
        // 19 bytes is the length of "2024-01-05 10:30:00", so a shorter text, such as a date
        // without its time, is not treated as a date here.
        if (text.s.size() >= 19 && dt::parseIso(text.s.constData(), int(text.s.size()), p)) return dateShifted(p, num.num());
        Val n;
        if (numericVal(text, n)) return addNumbers(n, num);
    }
    if (a.type == SQLITE_BLOB && b.type == SQLITE_BLOB) {
        Val r = a;
        r.s.append(b.s);
        return r;
    }
    // Reached by two texts, even when both hold digits: '1' + '2' gives '12', not 3. A blob paired
    // with something other than a blob also ends here, as text.
    return textVal(valText(a) + valText(b));
}

// The "-" operator: a date minus a number of days is a date; otherwise numbers subtract (a text
// holding a number counts as that number).
static Val subVals(const Val& a, const Val& b) {
    if (a.type == SQLITE_NULL || b.type == SQLITE_NULL) return Val();
    // Only a date on the left can be shifted; a date text on the right goes through the numeric
    // conversion below like any other text.
    if (a.type == SQLITE_TEXT && (b.type == SQLITE_INTEGER || b.type == SQLITE_FLOAT)) {
        dt::Parts p;
        if (a.s.size() >= 19 && dt::parseIso(a.s.constData(), int(a.s.size()), p)) return dateShifted(p, -b.num());
    }
    // Numbers pass unchanged and numeric texts are converted. The fallback is an integer zero, so
    // it does not by itself turn an integer subtraction into one of doubles.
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
    // Only the first byte of the operator is kept; an empty operator is written as a blank further
    // down, which fnFold treats as "+".
    const QByteArray op = valText(valOf(argv[0]));
    const Val v = valOf(argv[1]);
    char type = 'N';
    QByteArray payload;
    switch (v.type) {
    case SQLITE_INTEGER:
        type = 'I';
        payload = QByteArray::number(v.i);
        break;
    case SQLITE_FLOAT:
        type = 'R';
        // 17 significant digits are enough for a double to come back bit for bit when fnFold
        // parses it; numberText would shorten it.
        payload = QByteArray::number(v.d, 'g', 17);
        break;
    case SQLITE_TEXT:
        type = 'T';
        payload = v.s;
        break;
    case SQLITE_BLOB:
        type = 'B';
        // Hexadecimal keeps zero bytes and invalid UTF-8 out of the text. The length written is
        // that of the hex digits, so a blob of three bytes carries the length 6.
        payload = v.s.toHex();
        break;
    default: break;
    }
    QByteArray out;
    out.reserve(payload.size() + 16);
    out += op.isEmpty() ? ' ' : op.at(0);
    out += type;
    // The length counts bytes, not characters: "ñ" is written as T2. It lets fnFold skip over a
    // payload without looking inside, so a text that itself contains "+I1:5" is not taken for
    // another term.
    out += QByteArray::number(payload.size());
    out += ':';
    out += payload;
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// Decodes the terms written by fnTerm and combines them strictly from left to right. "
// I2:10-I1:3+T1:a" starts with 10, subtracts 3 to get 7, then adds the text 'a' and answers '7a'.
// A chain without any terms answers NULL.
void fnFold(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* end = p + sqlite3_value_bytes(argv[0]);
    Val acc;
    bool first = true;
    // Three bytes are the least that the operator, the type and the colon need; the digits and the
    // payload are checked again below.
    while (p + 3 <= end) {
        const char op = *p++;
        const char type = *p++;
        qint64 len = 0;
        while (p < end && *p >= '0' && *p <= '9') len = len * 10 + (*p++ - '0');
        // The colon must be there and the whole payload must fit in what remains. Otherwise
        // decoding stops, and the answer is what had been combined up to that point.
        if (p >= end || *p != ':' || end - p - 1 < len) break;
        ++p;
        const QByteArray payload(p, qsizetype(len));
        p += len;
        Val v;
        switch (type) {
        case 'I': v = intVal(payload.toLongLong()); break;
        case 'R': v = realVal(payload.toDouble()); break;
        case 'T': v = textVal(payload); break;
        case 'B':
            v.type = SQLITE_BLOB;
            v.s = QByteArray::fromHex(payload);
            break;
        // Type N keeps the default NULL value, which makes the accumulated result NULL from this
        // term on.
        default: break;
        }
        // The first term is taken as it stands. Adding it to the initial acc would give NULL,
        // because a fresh Val is NULL.
        if (first) acc = v;
        else acc = op == '-' ? subVals(acc, v) : addVals(acc, v);
        first = false;
    }
    resultVal(ctx, acc);
}

// ---------------------------------------------------------------------------------------------
// Dates

static Part partOf(sqlite3_value* v) {
    // Resolves a part name regardless of case and surrounding blanks, and answers Part::Bad for an
    // unknown one.
    QString s = valueText(v).trimmed().toLower();
    // The part name may arrive quoted or bracketed. The first and last characters are dropped
    // together, so "[day]" becomes "day".
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'' || s.front() == u'[')) s = s.mid(1, s.size() - 2);
    static const struct {
        const char* name;
        Part part;
    } names[] = {{"year", Part::Year},
                 {"yy", Part::Year},
                 {"yyyy", Part::Year},
                 {"quarter", Part::Quarter},
                 {"qq", Part::Quarter},
                 {"q", Part::Quarter},
                 {"month", Part::Month},
                 {"mm", Part::Month},
                 {"m", Part::Month},
                 {"dayofyear", Part::DayOfYear},
                 {"dy", Part::DayOfYear},
                 {"y", Part::DayOfYear},
                 {"day", Part::Day},
                 {"dd", Part::Day},
                 {"d", Part::Day},
                 {"week", Part::Week},
                 {"wk", Part::Week},
                 {"ww", Part::Week},
                 {"weekday", Part::Weekday},
                 {"dw", Part::Weekday},
                 {"w", Part::Weekday},
                 {"hour", Part::Hour},
                 {"hh", Part::Hour},
                 {"h", Part::Hour},
                 {"minute", Part::Minute},
                 {"mi", Part::Minute},
                 {"n", Part::Minute},
                 {"second", Part::Second},
                 {"ss", Part::Second},
                 {"s", Part::Second},
                 {"millisecond", Part::Millisecond},
                 {"ms", Part::Millisecond}};
    for (const auto& n : names)
        if (s == QLatin1String(n.name)) return n.part;
    return Part::Bad;
}

// On an unknown name this sets error 155, quoting the name as it was given, and answers false; the
// caller then only has to return.
static bool partArg(sqlite3_context* ctx, sqlite3_value* v, Part& p) {
    p = partOf(v);
    if (p == Part::Bad) {
        resultError(ctx, 155, QStringLiteral("'%1' is not a recognized datepart option.").arg(valueText(v)));
        return false;
    }
    return true;
}

// Ranges from 0 to 86399999 for a valid time. The 64-bit factors matter to callers that add large
// offsets or whole days to it.
qint64 msOfDay(const dt::Parts& p) { return p.hour * 3600000LL + p.minute * 60000LL + p.second * 1000LL + p.msec; }

// Weekday with Sunday = 1 (the server's first day of the week 7).
static int weekdayOf(const dt::Parts& p) { return QDate(p.year, p.month, p.day).dayOfWeek() % 7 + 1; }

void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Part part;
    // NULL is checked before the part name, so a NULL amount or date answers NULL even when the
    // name is unknown.
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (!partArg(ctx, argv[0], part)) return;
    dt::Parts p;
    if (!dateArg(ctx, argv[2], p)) return;
    // A fractional amount is cut toward zero: 1.9 adds one unit and -1.9 subtracts one.
    const qint64 n = qint64(std::trunc(sqlite3_value_double(argv[1])));
    QDate d(p.year, p.month, p.day);
    qint64 ms = msOfDay(p);
    switch (part) {
    // Qt keeps the day of the month where it exists and otherwise takes the month's last one, so
    // January 31 plus one month is the last day of February.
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
    // Turns the milliseconds outside one day into whole days, rounding down also below zero. One
    // millisecond before midnight gives ms = -1 and carry = -1, and ms then becomes 86399999,
    // which is 23:59:59.999 of the previous date. Plain division would give a carry of 0 and leave
    // a negative time.
    qint64 carry = ms >= 0 ? ms / 86400000LL : -((-ms + 86399999LL) / 86400000LL);
    ms -= carry * 86400000LL;
    d = d.addDays(carry);
    // The year limits are those of the server's datetime type. The check comes after the carry,
    // because adding hours can also push a date over the edge.
    if (!d.isValid() || d.year() < 1753 || d.year() > 9999) {
        resultError(ctx, 517, "Adding a value to a 'datetime' column caused an overflow.");
        return;
    }
    dt::Parts r{d.year(),       d.month(), d.day(), int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60),
                int(ms % 1000), true};
    resultDate(ctx, r);
}

// Numbers the weeks so that two dates share a number exactly when they fall in the same
// Sunday-to-Saturday week.
static qint64 weekNumberFrom1900(const dt::Parts& p) {
    // 1900-01-01 was a Monday; weeks start on Sunday.
    const qint64 days = dt::daysFrom1900(p.year, p.month, p.day) + 1;
    // Division rounding down, also before 1900. Saturday 1900-01-06 gives 6 / 7 = 0 and the Sunday
    // after it 7 / 7 = 1; Saturday 1899-12-30 gives -1, which must become week -1 and not share
    // week 0.
    return days >= 0 ? days / 7 : -((-days + 6) / 7);
}

// Counts the boundaries crossed between the two dates, not the full units elapsed. From December
// 31 to January 1 is one year, and from 10:59 to 11:00 is one hour. The result is negative when
// the second date is the earlier one.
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
    // From November 2023 to February 2024: 4 for the year, plus 0 for the first quarter, minus 3
    // for the fourth, gives 1.
    case Part::Quarter: r = (b.year - a.year) * 4 + (b.month - 1) / 3 - (a.month - 1) / 3; break;
    case Part::Month: r = (b.year - a.year) * 12 + b.month - a.month; break;
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday: r = db - da; break;
    case Part::Week: r = weekNumberFrom1900(b) - weekNumberFrom1900(a); break;
    case Part::Hour: r = (db * 24 + b.hour) - (da * 24 + a.hour); break;
    case Part::Minute: r = (db * 1440 + b.hour * 60 + b.minute) - (da * 1440 + a.hour * 60 + a.minute); break;
    // Milliseconds are dropped on each side before subtracting, so 10:00:00.900 to 10:00:01.000
    // counts as one second.
    case Part::Second: r = (db * 86400 + msOfDay(b) / 1000) - (da * 86400 + msOfDay(a) / 1000); break;
    case Part::Millisecond: r = (db * 86400000 + msOfDay(b)) - (da * 86400000 + msOfDay(a)); break;
    case Part::Bad: break;
    }
    sqlite3_result_int64(ctx, r);
}

// Shared by DATEPART, DATENAME and the fnPartOf template, so a change here reaches all three.
qint64 datePartValue(Part part, const dt::Parts& p) {
    const QDate d(p.year, p.month, p.day);
    switch (part) {
    case Part::Year: return p.year;
    case Part::Quarter: return (p.month - 1) / 3 + 1;
    case Part::Month: return p.month;
    case Part::DayOfYear: return d.dayOfYear();
    case Part::Day: return p.day;
    // January 1 is in week 1 and the number goes up on each Sunday. 2024 began on a Monday, so
    // January 6 is still week 1 and January 7 is week 2.
    case Part::Week: {
        const dt::Parts jan1{p.year, 1, 1, 0, 0, 0, 0, false};
        return weekNumberFrom1900(p) - weekNumberFrom1900(jan1) + 1;
    }
    // Qt counts Monday as 1 and Sunday as 7; the remainder by 7 plus one turns that into Sunday 1
    // to Saturday 7.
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

// Only months and weekdays have names, given in Spanish; the other parts answer their number as
// text. The two tables are indexed from zero while the parts count from one, hence the
// subtractions, and the weekday table must start on Sunday to agree with weekdayOf.
void fnDateName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Part part;
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (!partArg(ctx, argv[0], part)) return;
    dt::Parts p;
    if (!dateArg(ctx, argv[1], p)) return;
    static const char* months[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                   "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    static const char* days[] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
    if (part == Part::Month) return resultText(ctx, QString::fromUtf8(months[p.month - 1]));
    if (part == Part::Weekday) return resultText(ctx, QString::fromUtf8(days[weekdayOf(p) - 1]));
    resultText(ctx, QString::number(datePartValue(part, p)));
}

// The time comes from the application's server clock and not from SQLite's own date functions.
// forceMsec is set here and in fnGetUtcDate only.
void fnGetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    resultDate(ctx, dt::fromDateTime(base::Clock::serverNow()), true);
}

void fnGetUtcDate(sqlite3_context* ctx, int, sqlite3_value**) {
    resultDate(ctx, dt::fromDateTime(base::Clock::serverNow().toUTC()), true);
}

void fnDateFromParts(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    // The year, month and day come from the arguments and the time is midnight. The parts are
    // checked before they are written, so a combination that validParts rejects gives error 289
    // instead of a malformed date text.
    dt::Parts p{int(sqlite3_value_int64(argv[0])),
                int(sqlite3_value_int64(argv[1])),
                int(sqlite3_value_int64(argv[2])),
                0,
                0,
                0,
                0,
                true};
    if (!dt::validParts(p))
        return resultError(ctx, 289,
                           "Cannot construct data type date, some of the arguments have values which are not valid.");
    resultDate(ctx, p);
}

} // namespace ado::sqlite::extensions_detail
