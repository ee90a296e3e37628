#pragma once
// Date-time values as the embedded engine keeps them (ISO-8601 text, "yyyy-MM-dd HH:mm:ss[.zzz]")
// and as SQL text writes them (day first, "dd/mm/yyyy [hh:mm[:ss]]"). Hand-written parsers: the
// recordset converts every date cell of a large result with them.
#include <QDateTime>
#include <QString>
#include <QStringView>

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

bool validParts(const Parts& p);
// The local date-time of the parts (Qt's local time, as the rest of the program makes them). The
// first call pins the process's zone to the system's one (see the source), so that later calls
// do not read the zone file again.
QDateTime toDateTime(const Parts& p);
void pinLocalZone();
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
