// Date functions of the runtime: the regional date texts, date serial numbers and the interval
// arithmetic of DateAdd/DateDiff/DatePart.
#include "base/Clock.h"
#include "base/Runtime.h"
#include "base/RuntimeInternal.h"
#include "base/VbError.h"

#include <QRegularExpression>
#include <cmath>

namespace base {

namespace {

const QDate kZeroDate(1899, 12, 30);

int expandYear(int y, int digits) {
    if (digits <= 2) return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// "hh:mm[:ss[.zzz]] [AM|PM]" from the captured parts; false when out of range.
bool makeTime(const QString& hs, const QString& ms, const QString& ss, const QString& zs, const QString& ampm, QTime& t) {
    int h = hs.toInt(), m = ms.toInt(), s = ss.isEmpty() ? 0 : ss.toInt();
    int z = 0;
    if (!zs.isEmpty()) z = QString(zs + QStringLiteral("00")).left(3).toInt();
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12) return false;
        const bool pm = ampm[0].toUpper() == QLatin1Char('P');
        if (h == 12) h = 0;
        if (pm) h += 12;
    }
    if (h > 23 || m > 59 || s > 59) return false;
    t = QTime(h, m, s, z);
    return t.isValid();
}

const QString kTimeRx = QStringLiteral("(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:[.,](\\d{1,3}))?)?\\s*([AaPp]\\.?[Mm]\\.?)?");

} // namespace

namespace detail {

bool ParseDateText(const QString& text, QDateTime& out) {
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})(?:(?:T|\\s+)") + kTimeRx + QStringLiteral(")?$"));
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})([-/])(\\d{1,2})(?:\\2(\\d{1,4}))?(?:\\s+") + kTimeRx + QStringLiteral(")?$"));
    static const QRegularExpression timeOnly(QStringLiteral("^") + kTimeRx + QStringLiteral("$"));

    const QString s = text.trimmed();
    if (s.isEmpty()) return false;
    int y = 0, mo = 0, d = 0;
    int timeCap = -1;
    QRegularExpressionMatch m;
    if ((m = iso.match(s)).hasMatch()) {
        y = m.captured(1).toInt(); mo = m.captured(3).toInt(); d = m.captured(4).toInt();
        timeCap = 5;
    } else if ((m = dayFirst.match(s)).hasMatch()) {
        d = m.captured(1).toInt(); mo = m.captured(3).toInt();
        const QString ys = m.captured(4);
        if (ys.isEmpty()) {
            if (m.captured(2) != QLatin1String("/")) return false;  // "5-3" is not taken for a date
            y = Clock::workstationNow().date().year();
        } else {
            if (ys.size() == 3) return false;
            y = expandYear(ys.toInt(), int(ys.size()));
        }
        timeCap = 5;
    } else if ((m = timeOnly.match(s)).hasMatch()) {
        QTime t;
        if (!makeTime(m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5), t)) return false;
        out = QDateTime(kZeroDate, t);
        return true;
    } else {
        return false;
    }
    if (y < 100 || y > 9999) return false;
    if (!QDate::isValid(y, mo, d)) return false;
    QTime t(0, 0);
    if (!m.captured(timeCap).isEmpty()) {
        if (!makeTime(m.captured(timeCap), m.captured(timeCap + 1), m.captured(timeCap + 2), m.captured(timeCap + 3),
                      m.captured(timeCap + 4), t))
            return false;
    }
    out = QDateTime(QDate(y, mo, d), t);
    return out.isValid();
}

} // namespace detail

double ToDateSerial(const QDateTime& dt) {
    if (!dt.isValid()) return 0.0;
    const qint64 days = kZeroDate.daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days < 0 ? double(days) - frac : double(days) + frac;
}

QDateTime FromDateSerial(double serial) {
    if (!std::isfinite(serial) || serial < -657434.0 || serial >= 2958466.0) RaiseOverflow();
    const double whole = std::trunc(serial);
    qint64 ms = qint64(std::llround(std::fabs(serial - whole) * 86400000.0));
    QDate date = kZeroDate.addDays(qint64(whole));
    if (ms >= 86400000) { ms -= 86400000; date = date.addDays(serial < 0 ? -1 : 1); }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

bool IsDate(const QVariant& v) {
    if (IsNullOrEmpty(v)) return false;
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().isValid();
    case QMetaType::QDateTime: return v.toDateTime().isValid();
    case QMetaType::QTime: return v.toTime().isValid();
    case QMetaType::QString: { QDateTime d; return detail::ParseDateText(v.toString(), d); }
    default: return false;
    }
}

QDateTime CDate(const QVariant& v) {
    if (IsNull(v)) RaiseInvalidUseOfNull();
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
        RaiseTypeMismatch();
    }
    case QMetaType::Bool:
        return FromDateSerial(v.toBool() ? -1.0 : 0.0);
    default:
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
    const qint64 months = qint64(year) * 12 + (month - 1);
    const qint64 y = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int m = int(months - y * 12) + 1;
    if (y < 100 || y > 9999) RaiseInvalidCall();
    const QDate r = QDate(int(y), m, 1).addDays(day - 1);
    if (!r.isValid() || r.year() < 100 || r.year() > 9999) RaiseInvalidCall();
    return r;
}

QTime TimeSerial(int hour, int minute, int second) {
    qint64 total = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    total = ((total % 86400) + 86400) % 86400;
    return QTime(0, 0).addSecs(int(total));
}

QDate DateValue(const QVariant& v) { return CDate(v).date(); }
QTime TimeValue(const QVariant& v) { return CDate(v).time(); }

namespace {

enum class Unit { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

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

QDateTime checked(const QDateTime& r) {
    if (!r.isValid() || r.date().year() < 100 || r.date().year() > 9999) RaiseInvalidCall();
    return r;
}

// Wall-clock arithmetic: the time of day moves without regard to daylight-saving jumps.
QDateTime addMsecs(const QDateTime& d, qint64 ms) {
    const qint64 total = qint64(d.time().msecsSinceStartOfDay()) + ms;
    const qint64 days = total >= 0 ? total / 86400000 : -((-total + 86399999) / 86400000);
    const qint64 rest = total - days * 86400000;
    QDateTime r = d;
    r.setDate(d.date().addDays(days));
    r.setTime(QTime::fromMSecsSinceStartOfDay(int(rest)));
    return r;
}

qint64 dayNumber(const QDate& d) { return kZeroDate.daysTo(d); }

int checkFirstDay(int fdw) {
    if (fdw < 0 || fdw > 7) RaiseInvalidCall();
    return fdw == 0 ? 1 : fdw;
}

} // namespace

QDateTime DateAdd(const QString& interval, double number, const QDateTime& d) {
    const Unit u = unitOf(interval);
    if (!d.isValid()) RaiseTypeMismatch();
    const double r = RoundHalfEven(number, 0);
    if (std::fabs(r) > 4e9) RaiseInvalidCall();
    const qint64 n = qint64(r);
    auto withDate = [&](const QDate& date) { QDateTime r = d; r.setDate(date); return r; };
    switch (u) {
    case Unit::Year: return checked(withDate(d.date().addMonths(int(n * 12))));
    case Unit::Quarter: return checked(withDate(d.date().addMonths(int(n * 3))));
    case Unit::Month: return checked(withDate(d.date().addMonths(int(n))));
    case Unit::DayOfYear: case Unit::Day: case Unit::Weekday: return checked(withDate(d.date().addDays(n)));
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
    case Unit::Year: return db.year() - da.year();
    case Unit::Quarter: return (qint64(db.year()) * 4 + (db.month() - 1) / 3) - (qint64(da.year()) * 4 + (da.month() - 1) / 3);
    case Unit::Month: return (qint64(db.year()) * 12 + db.month()) - (qint64(da.year()) * 12 + da.month());
    case Unit::DayOfYear: case Unit::Day: return da.daysTo(db);
    case Unit::Weekday: return da.daysTo(db) / 7;
    case Unit::Week: {
        const QDate wa = da.addDays(-(Weekday(da, fdw) - 1)), wb = db.addDays(-(Weekday(db, fdw) - 1));
        return wa.daysTo(wb) / 7;
    }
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
    const int fromSunday = d.dayOfWeek() % 7 + 1;  // Sunday 1 .. Saturday 7
    return (fromSunday - fdw + 7) % 7 + 1;
}

QString MonthName(int month, bool abbreviate) {
    static const char* const full[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                       "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    static const char* const shortNames[] = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"};
    if (month < 1 || month > 12) RaiseInvalidCall();
    return QString::fromLatin1(abbreviate ? shortNames[month - 1] : full[month - 1]);
}

QString WeekdayName(int weekday, bool abbreviate, int firstDayOfWeek) {
    static const char16_t* const full[] = {u"domingo", u"lunes", u"martes", u"miércoles", u"jueves", u"viernes", u"sábado"};
    static const char16_t* const shortNames[] = {u"dom", u"lun", u"mar", u"mié", u"jue", u"vie", u"sáb"};
    const int fdw = checkFirstDay(firstDayOfWeek);
    if (weekday < 1 || weekday > 7) RaiseInvalidCall();
    const int fromSunday = (weekday - 1 + fdw - 1) % 7;
    return QString::fromUtf16(abbreviate ? shortNames[fromSunday] : full[fromSunday]);
}

} // namespace base
