#pragma once
// Date-time values as the embedded engine keeps them (ISO-8601 text, "yyyy-MM-dd HH:mm:ss[.zzz]")
// and as SQL text writes them (day first, "dd/mm/yyyy [hh:mm[:ss]]"). Hand-written parsers: the
// recordset converts every date cell of a large result with them.
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace ado::datetext {

struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    bool hasTime = false;
};

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss[.f...]" (also with 'T'). Checks ranges.
bool parseIso(const char* s, int len, Parts& out);
bool parseIso(QStringView s, Parts& out);

// Outcome of reading a day-first literal.
enum class DayFirst { NotADate, Valid, OutOfRange };
// "d/m/yy", "dd/mm/yyyy", with an optional " hh:mm" or " hh:mm:ss[.fff]". Two-digit years follow the
// server's cut-off: 00-49 are 20xx, 50-99 are 19xx. A text of that shape with an impossible day,
// month or time is OutOfRange.
DayFirst parseDayFirst(QStringView s, Parts& out);
// "yyyymmdd" (with an optional " hh:mm[:ss[.fff]]"), SQL Server's unambiguous form.
DayFirst parseCompact(QStringView s, Parts& out, bool requireTime);

// A text the server converts to a date-time where it meets one (a date column, a date compared):
// a day-first date, "yyyymmdd" with or without a time, or ISO with a 'T', read as the server reads
// them, blanks around the text and between the date and the hour left out. The one reading of
// such a text, whether it comes bound or written in the statement.
DayFirst parseServerDate(QStringView s, Parts& out);

bool validParts(const Parts& p);
// The local date-time of the parts: the very value QDateTime(date, time) makes (Qt's local time,
// as the rest of the program makes them). The first call pins the process's zone to the system's
// one (see base::pinLocalZone), so that later calls do not read the zone file again. Looks at the
// zone (TZ) on every call; a read of many values uses LocalDates instead.
QDateTime toDateTime(const Parts& p);
void pinLocalZone();

// Makes the local date-times of one read's values (a result's rows), each the very value
// QDateTime(date, time) makes, bit for bit. Qt works a local date-time out with the C library's
// zone walk for every value; here a day on which the clocks do not change is worked out once per
// thread and zone (its offset and the form Qt gives its values), and its values are then made
// from their wall-clock time alone. Days on which the clocks change, and values the day's form
// does not fit, are made by Qt itself. The zone (TZ) is looked at once per read and thread: a
// read started under one zone and continued after TZ changed keeps the zone it started with.
class LocalDates {
public:
    LocalDates() noexcept;
    // A copy is another read.
    LocalDates(const LocalDates&) noexcept;
    LocalDates& operator=(const LocalDates&) noexcept;

    QDateTime of(const Parts& p) const;
    // Starts a new read (the rows were read again).
    void restart() noexcept;

private:
    std::uint64_t m_read;
};
Parts fromDateTime(const QDateTime& d);

// "yyyy-MM-dd HH:mm:ss", with ".zzz" only when the milliseconds are not zero (or when forced).
QString isoText(const Parts& p, bool forceMsec = false);
QString isoText(const QDateTime& d, bool forceMsec = false);
QByteArray isoUtf8(const Parts& p, bool forceMsec = false);
// The same characters as isoUtf8 into `out` (at least 32 bytes), answering how many: for the values
// bound by the thousand, without a formatted print or a new array each.
int isoChars(const Parts& p, char* out, bool forceMsec = false);

// Days between 1900-01-01 and the date (SQL Server's day numbers; negative before it).
qint64 daysFrom1900(int year, int month, int day);
Parts fromDays1900(double days);

} // namespace ado::datetext
