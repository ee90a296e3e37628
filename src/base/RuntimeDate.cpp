// Date functions of the runtime: the regional date texts, date serial numbers and the interval
// arithmetic of DateAdd/DateDiff/DatePart.
#include "base/Clock.h"
#include "base/Runtime.h"
#include "base/RuntimeInternal.h"
#include "base/VbError.h"

#include <cmath>

namespace base {

namespace {

// Serial number 0. A bare time is stored on this date, Empty converts to it, and ToDateSerial,
// FromDateSerial and dayNumber count their days from it.
const QDate kZeroDate(1899, 12, 30);

// `digits` is how many digits were typed, not the size of the number. "29" gives 2029 and "30"
// gives 1930, but "0029" stays 29 and is then refused by the caller's lower limit of 100.
int expandYear(int y, int digits) {
    if (digits <= 2) return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// A forward cursor over a text it only refers to, so the text must outlive the scanner. A failed
// read does not move the cursor back; the parsers below give up at once or set `i` themselves.
struct Scanner {
    const QString& s;
    int i = 0;
    bool atEnd() const { return i >= s.size(); }
    // The null character at the end of the text lets take() and the separator tests fail there
    // without a bounds check of their own.
    QChar peek() const { return atEnd() ? QChar() : s[i]; }
    // Compares with '0'..'9' instead of using QChar::isDigit, which also accepts digits of other
    // scripts; number() subtracts '0' and would get wrong values from those.
    bool digit() const { return !atEnd() && s[i].unicode() >= '0' && s[i].unicode() <= '9'; }
    // Reads 1 to maxDigits digits; false when there is none.
    bool number(int maxDigits, int& value, int& count) {
        value = 0;
        count = 0;
        while (digit() && count < maxDigits) {
            value = value * 10 + (s[i].unicode() - '0');
            ++i;
            ++count;
        }
        // A digit left over means the run was longer than allowed, so it is refused rather than
        // cut: number(2) on "123" reads 12, sees the 3 and fails.
        return count > 0 && !digit();
    }
    bool take(QChar c) {
        if (peek() == c) {
            ++i;
            return true;
        }
        return false;
    }
    void blanks() {
        while (!atEnd() && s[i].isSpace()) ++i;
    }
};

// "h:mm[:ss[.zzz]] [AM|PM|a.m.|p.m.]" up to the end of the text.
bool scanTime(Scanner& sc, QTime& t) {
    // `n` receives the digit count of the latest number() call; only the count of the fraction is
    // used, further down.
    int h, m, sec = 0, ms = 0, n;
    if (!sc.number(2, h, n) || !sc.take(QLatin1Char(':')) || !sc.number(2, m, n)) return false;
    if (sc.take(QLatin1Char(':'))) {
        if (!sc.number(2, sec, n)) return false;
        if (sc.peek() == QLatin1Char('.') || sc.peek() == QLatin1Char(',')) {
            ++sc.i;
            if (!sc.number(3, ms, n)) return false;
            // The fraction is scaled by the digits typed: ".5" reads ms = 5 with n = 1, and two
            // turns make it 500; ".25" needs one turn and gives 250.
            for (; n < 3; ++n) ms *= 10;
        }
    }
    sc.blanks();
    QString ampm;
    if (!sc.atEnd()) {
        const QChar a = sc.peek().toUpper();
        // After the time and its blanks only an AM/PM marker may follow, so any other trailing
        // text refuses the whole value.
        if (a != QLatin1Char('A') && a != QLatin1Char('P')) return false;
        ++sc.i;
        // Each dot is optional, so "pm", "p.m." and "p.m" are all read the same way.
        sc.take(QLatin1Char('.'));
        if (sc.peek().toUpper() != QLatin1Char('M')) return false;
        ++sc.i;
        sc.take(QLatin1Char('.'));
        if (!sc.atEnd()) return false;
        ampm = a;
    }
    if (!ampm.isEmpty()) {
        // With a marker the hour must be 1 to 12, so "13:00 PM" is refused. 12 becomes 0 before
        // the PM shift: 12 AM ends as 0 and 12 PM as 12.
        if (h < 1 || h > 12) return false;
        if (h == 12) h = 0;
        if (ampm == QLatin1String("P")) h += 12;
    }
    // Tested after the AM/PM shift, on the 24-hour value. "24:00" is refused, not carried to the
    // next day.
    if (h > 23 || m > 59 || sec > 59) return false;
    t = QTime(h, m, sec, ms);
    return t.isValid();
}

} // namespace

namespace detail {

// Joins the two parts found by the overload below. `out` is not touched when the text does not
// parse.
bool ParseDateText(const QString& text, QDateTime& out) {
    QDate date;
    QTime time;
    if (!ParseDateText(text, date, time)) return false;
    out = QDateTime(date, time);
    return out.isValid();
}

// The first number and the character after it choose the form: ":" means a bare time, four digits
// mean year first, one or two digits mean day first, and three digits are refused. The out
// parameters are written only on success.
bool ParseDateText(const QString& text, QDate& outDate, QTime& outTime) {
    const QString s = text.trimmed();
    if (s.isEmpty() || s.size() > 40) return false;
    Scanner sc{s};
    int a, la;
    // Up to four digits are read because this may be a year, a day or an hour. For a bare time the
    // cursor goes back to the start, and scanTime reads the hour again with its own limit of two
    // digits.
    if (!sc.number(4, a, la)) return false;
    if (sc.peek() == QLatin1Char(':')) {
        // A bare time, on the zero date.
        sc.i = 0;
        QTime t;
        if (!scanTime(sc, t)) return false;
        outDate = kZeroDate;
        outTime = t;
        return true;
    }
    const QChar sep = sc.peek();
    if (sep != QLatin1Char('/') && sep != QLatin1Char('-')) return false;
    ++sc.i;
    int y, mo, d, n;
    if (la == 4) {
        // ISO: yyyy-mm-dd or yyyy/mm/dd.
        y = a;
        // take(sep) demands the same separator both times, so "2024-03/05" is refused. Month and
        // day may have a single digit.
        if (!sc.number(2, mo, n) || !sc.take(sep) || !sc.number(2, d, n)) return false;
        if (!sc.atEnd() && sc.peek() != QLatin1Char('T') && !sc.peek().isSpace()) return false;
        if (sc.peek() == QLatin1Char('T')) ++sc.i;
    } else if (la <= 2) {
        d = a;
        if (!sc.number(2, mo, n)) return false;
        if (sc.take(sep)) {
            int yl;
            // Years of one, two or four digits are accepted; "5/3/024" is refused.
            if (!sc.number(4, y, yl) || yl == 3) return false;
            y = expandYear(y, yl);
        } else {
            if (sep != QLatin1Char('/')) return false; // "5-3" is not taken for a date
            // The answer depends on the workstation clock: "29/2" is a date in a leap year and is
            // refused in other years.
            y = Clock::workstationNow().date().year();
        }
        if (!sc.atEnd() && !sc.peek().isSpace()) return false;
    } else {
        return false;
    }
    // Keeps to years 100 to 9999, the span that FromDateSerial accepts, and refuses days the month
    // does not have.
    if (y < 100 || y > 9999 || !QDate::isValid(y, mo, d)) return false;
    sc.blanks();
    // A date without a time means midnight.
    QTime t(0, 0);
    if (!sc.atEnd() && !scanTime(sc, t)) return false;
    outDate = QDate(y, mo, d);
    outTime = t;
    return true;
}

} // namespace detail

// An invalid date-time gives 0, the same number as midnight of the zero date, so callers that must
// tell them apart have to test validity first.
double ToDateSerial(const QDateTime& dt) {
    if (!dt.isValid()) return 0.0;
    const qint64 days = kZeroDate.daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // The fraction counts forward within the day even before the zero date, so it is subtracted
    // from a negative day number: 29/12/1899 18:00 is -1.75, not -0.25.
    return days < 0 ? double(days) - frac : double(days) + frac;
}

QDateTime FromDateSerial(double serial) {
    // The limits are 01/01/100 and the day after 31/12/9999. isfinite is needed for NaN, which
    // would pass both comparisons.
    if (!std::isfinite(serial) || serial < -657434.0 || serial >= 2958466.0) RaiseOverflow();
    const double whole = std::trunc(serial);
    // Whole part and fraction are split towards zero and the fraction loses its sign, the reverse
    // of ToDateSerial: -1.75 gives day -1 and 0.75 of a day, 29/12/1899 18:00.
    qint64 ms = qint64(std::llround(std::fabs(serial - whole) * 86400000.0));
    QDate date = kZeroDate.addDays(qint64(whole));
    // Rounding to milliseconds can fill a whole day, which QTime cannot hold. The extra day moves
    // away from zero, so a serial just above -2 becomes day -2 at midnight.
    if (ms >= 86400000) {
        ms -= 86400000;
        date = date.addDays(serial < 0 ? -1 : 1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Never raises for Null or Empty, it answers false, so it can be asked before CDate.
bool IsDate(const QVariant& v) {
    if (IsNullOrEmpty(v)) return false;
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().isValid();
    case QMetaType::QDateTime: return v.toDateTime().isValid();
    case QMetaType::QTime: return v.toTime().isValid();
    case QMetaType::QString: {
        QDate d;
        QTime t;
        return detail::ParseDateText(v.toString(), d, t);
    }
    default: return false;
    }
}

QDateTime CDate(const QVariant& v) {
    if (IsNull(v)) RaiseInvalidUseOfNull();
    // Empty behaves as the number 0 here, although IsDate says false for it.
    if (IsEmpty(v)) return QDateTime(kZeroDate, QTime(0, 0));
    switch (v.typeId()) {
    case QMetaType::QDate:
        if (!v.toDate().isValid()) RaiseTypeMismatch();
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        if (!v.toDateTime().isValid()) RaiseTypeMismatch();
        return v.toDateTime();
    case QMetaType::QTime:
        if (!v.toTime().isValid()) RaiseTypeMismatch();
        return QDateTime(kZeroDate, v.toTime());
    case QMetaType::QString: {
        QDateTime d;
        if (detail::ParseDateText(v.toString(), d)) return d;
        // The raise does not return, so this case cannot run on into the Bool case.
        RaiseTypeMismatch();
    }
    // True counts as -1 in the classic runtime, hence 29/12/1899.
    case QMetaType::Bool: return FromDateSerial(v.toBool() ? -1.0 : 0.0);
    default:
        // A number that is out of the date range raises 6 from FromDateSerial; a value that does
        // not convert to a number raises 13.
        if (v.canConvert<double>()) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok) return FromDateSerial(d);
        }
        RaiseTypeMismatch();
    }
}

QDate DateSerial(int year, int month, int day) {
    if (year >= 0 && year <= 99) year = expandYear(year, 2);
    // Months are counted from zero on one line so that any month carries into the year: (2024, 13)
    // gives 24300, which is January 2025, and (2024, 0) gives 24287, December 2023.
    const qint64 months = qint64(year) * 12 + (month - 1);
    // Division rounded down. Plain integer division rounds towards zero and would give a wrong
    // month for negative totals.
    const qint64 y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int m = int(months - y * 12) + 1;
    if (y < 100 || y > 9999) RaiseInvalidCall();
    // Starts on the 1st and moves by days, so the day carries as well: (2024, 2, 31) is 1 February
    // plus 30 days, 2 March.
    const QDate r = QDate(int(y), m, 1).addDays(day - 1);
    // The year is tested again because the day carry can leave the range, as in (9999, 12, 32).
    if (!r.isValid() || r.year() < 100 || r.year() > 9999) RaiseInvalidCall();
    return r;
}

QTime TimeSerial(int hour, int minute, int second) {
    qint64 total = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    // Wraps around midnight and drops whole days: 25:00:00 gives 01:00:00. The second addition is
    // needed because % keeps the sign of a negative total; -1 second gives 23:59:59.
    total = ((total % 86400) + 86400) % 86400;
    return QTime(0, 0).addSecs(int(total));
}

double Timer() { return base::Clock::workstationNow().time().msecsSinceStartOfDay() / 1000.0; }

// Both go through CDate and raise its errors. A bare time gives the zero date here, and a date
// without a time gives midnight below.
QDate DateValue(const QVariant& v) { return CDate(v).date(); }
QTime TimeValue(const QVariant& v) { return CDate(v).time(); }

namespace {

enum class Unit { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

// Case and surrounding blanks are ignored. Note "m" for month against "n" for minute, and "y" for
// day of year against "yyyy" for year.
Unit unitOf(const QString& interval) {
    const QString i = interval.trimmed().toLower();
    if (i == QLatin1String("yyyy")) return Unit::Year;
    if (i == QLatin1String("q")) return Unit::Quarter;
    if (i == QLatin1String("m")) return Unit::Month;
    if (i == QLatin1String("y")) return Unit::DayOfYear;
    if (i == QLatin1String("d")) return Unit::Day;
    if (i == QLatin1String("w")) return Unit::Weekday;
    if (i == QLatin1String("ww")) return Unit::Week;
    if (i == QLatin1String("h")) return Unit::Hour;
    if (i == QLatin1String("n")) return Unit::Minute;
    if (i == QLatin1String("s")) return Unit::Second;
    RaiseInvalidCall();
}

// Holds the results of DateAdd to the same years, 100 to 9999, as the other conversions; outside
// them it raises 5.
QDateTime checked(const QDateTime& r) {
    if (!r.isValid() || r.date().year() < 100 || r.date().year() > 9999) RaiseInvalidCall();
    return r;
}

// Wall-clock arithmetic: the time of day moves without regard to daylight-saving jumps.
QDateTime addMsecs(const QDateTime& d, qint64 ms) {
    const qint64 total = qint64(d.time().msecsSinceStartOfDay()) + ms;
    // Rounded down so that `rest` stays within 0 to 86399999. 00:30 minus one hour gives a total
    // of -1800000, so days = -1 and rest = 84600000, which is 23:30 of the day before.
    const qint64 days = total >= 0 ? total / 86400000 : -((-total + 86399999) / 86400000);
    const qint64 rest = total - days * 86400000;
    QDateTime r = d;
    r.setDate(d.date().addDays(days));
    r.setTime(QTime::fromMSecsSinceStartOfDay(int(rest)));
    return r;
}

qint64 dayNumber(const QDate& d) { return kZeroDate.daysTo(d); }

// 1 is Sunday and 7 Saturday; 0 is accepted and taken as Sunday.
int checkFirstDay(int fdw) {
    if (fdw < 0 || fdw > 7) RaiseInvalidCall();
    return fdw == 0 ? 1 : fdw;
}

} // namespace

QDateTime DateAdd(const QString& interval, double number, const QDateTime& d) {
    const Unit u = unitOf(interval);
    if (!d.isValid()) RaiseTypeMismatch();
    // Rounded before the unit is applied: 1.5 days moves two days, not 36 hours, and 2.5 also
    // moves two.
    const double r = RoundHalfEven(number, 0);
    // With this limit the largest product below, hours in milliseconds, is about 1.4e16 and fits a
    // qint64.
    if (std::fabs(r) > 4e9) RaiseInvalidCall();
    const qint64 n = qint64(r);
    auto withDate = [&](const QDate& date) {
        QDateTime r = d;
        r.setDate(date);
        return r;
    };
    switch (u) {
    // Years and quarters are added as months so that addMonths shortens the day where needed:
    // 29/02/2024 plus one year is 28/02/2025.
    case Unit::Year: return checked(withDate(d.date().addMonths(int(n * 12))));
    case Unit::Quarter: return checked(withDate(d.date().addMonths(int(n * 3))));
    case Unit::Month: return checked(withDate(d.date().addMonths(int(n))));
    // "y", "d" and "w" all add plain days; "w" does not skip weekends.
    case Unit::DayOfYear:
    case Unit::Day:
    case Unit::Weekday: return checked(withDate(d.date().addDays(n)));
    case Unit::Week: return checked(withDate(d.date().addDays(n * 7)));
    case Unit::Hour: return checked(addMsecs(d, n * 3600000));
    case Unit::Minute: return checked(addMsecs(d, n * 60000));
    case Unit::Second: return checked(addMsecs(d, n * 1000));
    }
    RaiseInvalidCall();
}

qint64 DateDiff(const QString& interval, const QDateTime& a, const QDateTime& b, int firstDayOfWeek) {
    const Unit u = unitOf(interval);
    const int fdw = checkFirstDay(firstDayOfWeek);
    if (!a.isValid() || !b.isValid()) RaiseTypeMismatch();
    const QDate da = a.date(), db = b.date();
    switch (u) {
    // Only the year numbers count: 31/12/2023 to 01/01/2024 is 1.
    case Unit::Year: return db.year() - da.year();
    case Unit::Quarter:
        return (qint64(db.year()) * 4 + (db.month() - 1) / 3) - (qint64(da.year()) * 4 + (da.month() - 1) / 3);
    case Unit::Month: return (qint64(db.year()) * 12 + db.month()) - (qint64(da.year()) * 12 + da.month());
    case Unit::DayOfYear:
    case Unit::Day: return da.daysTo(db);
    // Division towards zero: 13 days give 1, and 6 days in either direction give 0.
    case Unit::Weekday: return da.daysTo(db) / 7;
    case Unit::Week: {
        // Both dates go back to the first day of their week, so the distance is an exact multiple
        // of 7. From a Saturday to the next day it is 1 with weeks starting on Sunday.
        const QDate wa = da.addDays(-(Weekday(da, fdw) - 1)), wb = db.addDays(-(Weekday(db, fdw) - 1));
        return wa.daysTo(wb) / 7;
    }
    // Each side becomes a running count of whole hours before the subtraction, so 10:59 to 11:00
    // is 1. Minutes and seconds work the same way.
    case Unit::Hour: return (dayNumber(db) * 24 + b.time().hour()) - (dayNumber(da) * 24 + a.time().hour());
    case Unit::Minute:
        return (dayNumber(db) * 1440 + b.time().hour() * 60 + b.time().minute()) -
               (dayNumber(da) * 1440 + a.time().hour() * 60 + a.time().minute());
    case Unit::Second:
        return (dayNumber(db) * 86400 + b.time().msecsSinceStartOfDay() / 1000) -
               (dayNumber(da) * 86400 + a.time().msecsSinceStartOfDay() / 1000);
    }
    RaiseInvalidCall();
}

int DatePart(const QString& interval, const QDateTime& d, int firstDayOfWeek) {
    const Unit u = unitOf(interval);
    const int fdw = checkFirstDay(firstDayOfWeek);
    if (!d.isValid()) RaiseTypeMismatch();
    const QDate date = d.date();
    switch (u) {
    case Unit::Year: return date.year();
    case Unit::Quarter: return (date.month() - 1) / 3 + 1;
    case Unit::Month: return date.month();
    case Unit::DayOfYear: return date.dayOfYear();
    case Unit::Day: return date.day();
    case Unit::Weekday: return Weekday(date, fdw);
    case Unit::Week: {
        // Week 1 is the one holding the 1st of January.
        const QDate jan1(date.year(), 1, 1);
        // Adds the days of the first week that fall before 1 January. 2024 began on a Monday, so
        // with Sunday first the offset is 1: 6 January gives (5 + 1) / 7 + 1 = 1, and 7 January
        // gives 2.
        return (date.dayOfYear() - 1 + Weekday(jan1, fdw) - 1) / 7 + 1;
    }
    case Unit::Hour: return d.time().hour();
    case Unit::Minute: return d.time().minute();
    case Unit::Second: return d.time().second();
    }
    RaiseInvalidCall();
}

int Weekday(const QDate& d, int firstDayOfWeek) {
    const int fdw = checkFirstDay(firstDayOfWeek);
    if (!d.isValid()) RaiseTypeMismatch();
    const int fromSunday = d.dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
    // Shifts the Sunday-based number to the wanted first day; adding 7 keeps the operand of % from
    // going negative. With Monday first (2), Sunday gives (1 - 2 + 7) % 7 + 1 = 7.
    return (fromSunday - fdw + 7) % 7 + 1;
}

QString MonthName(int month, bool abbreviate) {
    static const char* const full[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                       "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    static const char* const shortNames[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                             "jul", "ago", "sep", "oct", "nov", "dic"};
    if (month < 1 || month > 12) RaiseInvalidCall();
    return QString::fromLatin1(abbreviate ? shortNames[month - 1] : full[month - 1]);
}

QString WeekdayName(int weekday, bool abbreviate, int firstDayOfWeek) {
    static const char16_t* const full[] = {u"domingo", u"lunes", u"martes", u"miércoles", u"jueves", u"viernes", u"sábado"};
    static const char16_t* const shortNames[] = {u"dom", u"lun", u"mar", u"mié", u"jue", u"vie", u"sáb"};
    const int fdw = checkFirstDay(firstDayOfWeek);
    if (weekday < 1 || weekday > 7) RaiseInvalidCall();
    // The reverse of Weekday: the position within the chosen week becomes an index from Sunday.
    // Weekday 1 with first day 2 gives index 1, "lunes". Both calls must use the same first day.
    const int fromSunday = (weekday - 1 + fdw - 1) % 7;
    return QString::fromUtf16(abbreviate ? shortNames[fromSunday] : full[fromSunday]);
}

} // namespace base
