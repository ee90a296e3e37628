#pragma once
// The language runtime the behaviour is written in: text, number and date conversions with the
// program's regional rules (Argentine forms: dates dd/mm/yyyy, decimal comma, thousands dot,
// whatever the machine's locale), on QVariant values with Null and Empty.
//
// Positions are 1-based as in the classic runtime (InStr, Mid). Conversions that cannot convert
// raise base::VbError 13 (type mismatch); Null where a value is required raises 94 (invalid use of
// Null); an argument out of its range raises 5 (invalid procedure call); a result that does not
// fit its type raises 6 (overflow).
//
// Rounding: every rounding in this runtime works on the shortest decimal text of the double (the
// digits a person reads, "2.675" for 2.675), not on its binary expansion. So Round(2.675, 2) is
// 2.68 (the classic runtime gives 2.67 because the binary value is a hair below the half), while
// Round(0.125, 2) = 0.12, Round(0.135, 2) = 0.14, Round(2.5) = 2 and Round(3.5) = 4 (halves to the
// even neighbour). Format rounds halves away from zero, as the classic Format does
// (Format(2.5, "0") = "3", Format(0.125, "0.00") = "0,13").
#include "base/Variant.h"
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTime>

namespace base {

// The program's regional settings (es_AR unless the regional-settings check changed them).
const QLocale& Regional();
void SetRegional(const QLocale& locale);
QChar DecimalSeparator(); // ',' with the Argentine settings
QChar ThousandsSeparator(); // '.' with the Argentine settings

// The classic error texts.
[[noreturn]] void RaiseTypeMismatch(const QString& source = QString()); // 13 "No coinciden los tipos"
[[noreturn]] void RaiseInvalidUseOfNull(const QString& source = QString()); // 94 "Uso no válido de Null"
[[noreturn]] void RaiseInvalidCall(const QString& source = QString()); // 5 "Llamada a procedimiento o argumento no válidos"
[[noreturn]] void RaiseOverflow(const QString& source = QString()); // 6 "Desbordamiento"

// --- text ---
// CStr: numbers with the decimal comma and no thousands mark (15 significant digits, exponent form
// "1E+16" beyond); dates "dd/mm/yyyy", "dd/mm/yyyy hh:mm:ss" when there is a time, "hh:mm:ss" for
// a bare time (a date-time on 30/12/1899, the classic zero date); bool "Verdadero"/"Falso".
// Null raises 94; Empty gives "".
QString CStr(const QVariant& v);
QString Left(const QString& s, int n); // n < 0 raises 5
QString Right(const QString& s, int n); // n < 0 raises 5
QString Mid(const QString& s, int start, int length = -1); // start is 1-based; start < 1 raises 5
int Len(const QString& s);
int InStr(const QString& haystack, const QString& needle, bool caseInsensitive = false); // 0 when absent
int InStr(int start, const QString& haystack, const QString& needle, bool caseInsensitive = false);
// The last occurrence that ends at or before `start` (-1: the end of the text).
int InStrRev(const QString& haystack, const QString& needle, int start = -1, bool caseInsensitive = false);
QString Trim(const QString& s); // blanks only (not tabs), as the classic runtime
QString LTrim(const QString& s);
QString RTrim(const QString& s);
QString UCase(const QString& s);
QString LCase(const QString& s);
// Proper case: the first letter of every word in capitals, the rest in small letters.
QString ProperCase(const QString& s);
QString Space(int n);
QString StringOf(int n, QChar c);
QString StrReverse(const QString& s);
// An empty `find` leaves the text as it is.
QString Replace(const QString& s, const QString& find, const QString& with, bool caseInsensitive = false);
// Split("") gives an empty list; an empty delimiter gives the whole text as the only element.
QStringList Split(const QString& s, const QString& delimiter);
QString Join(const QStringList& parts, const QString& delimiter);
int Asc(const QString& s); // the Windows-1252 code of the first character; "" raises 5
QString Chr(int code); // from Windows-1252; outside 0..255 raises 5
int StrComp(const QString& a, const QString& b, bool caseInsensitive = false); // -1, 0, 1
bool Like(const QString& text, const QString& pattern); // the classic Like operator (*, ?, #, [..], [!..])

// Windows-1252, the code page of the suite's text files (INI file, exports). Characters that the
// code page lacks are written as "?".
QByteArray ToWindows1252(const QString& s);
QString FromWindows1252(const QByteArray& bytes);

// --- numbers ---
// Val: the leading number of a text, with "." as decimal point, blanks ignored anywhere, "&H" hex
// and "&O" octal, exponents ("1e3", "1D3"); 0 when none.
double Val(const QString& s);
// Str: a number with "." as decimal point and a leading blank for positive numbers (" 12.5").
QString Str(double v);
QString Hex(qint64 v);
// Regional numeric text: blanks around, a leading or trailing sign or parentheses, an optional "$",
// thousands dots in the integer part, one decimal comma, an optional exponent; "&H" hex.
bool IsNumeric(const QVariant& v); // Empty counts as numeric (0), Null does not, as in the classic runtime
double CDbl(const QVariant& v); // texts in the regional form; dates give their serial number
double CCur(const QVariant& v); // CDbl rounded half to even at four decimals
qint32 CLng(const QVariant& v); // rounds half to even; raises 6 on overflow
qint16 CInt(const QVariant& v); // rounds half to even; raises 6 on overflow
bool CBool(const QVariant& v); // numbers (non-zero), "Verdadero"/"Falso"/"True"/"False", numeric texts
double RoundHalfEven(double value, int decimals = 0);
double Round(double value, int decimals = 0); // the classic Round: half to even (decimals < 0 raises 5)
double Fix(double v); // towards zero
double Int(double v); // towards minus infinity
int Sgn(double v);

// --- dates ---
// IsDate/CDate accept the regional forms: "d/m/yy", "dd/mm/yyyy" ("-" also separates), "d/m"
// (this year, by the workstation clock), with an optional time "hh:mm[:ss]" and "AM"/"PM"; ISO
// "yyyy-mm-dd[ hh:mm:ss[.zzz]]" and "yyyy-mm-ddThh:mm:ss"; a bare time "hh:mm[:ss]" (on the zero
// date 30/12/1899); and date values. Two-digit years: 00-29 -> 2000s, 30-99 -> 1900s.
// Impossible dates ("31/02/2024", "13/13/2024") are refused: the month/day swap of the classic
// runtime is not copied. CDate also takes numbers as date serial numbers (days since 30/12/1899);
// IsDate of a number is false, as in the classic runtime.
bool IsDate(const QVariant& v);
QDateTime CDate(const QVariant& v); // raises 13 when not a date, 94 on Null
QDate DateSerial(int year, int month,
                 int day); // with the classic carry (month 13 -> next year, day 0 -> last of previous month)
QTime TimeSerial(int hour, int minute, int second);
QDate DateValue(const QVariant& v);
QTime TimeValue(const QVariant& v);
// Interval words: "yyyy" year, "q" quarter, "m" month, "y" day of year, "d" day, "w" weekday,
// "ww" week, "h" hour, "n" minute, "s" second. Others raise 5.
// DateAdd by months keeps the day when it exists, else takes the month's last day (31/01 + 1 m ->
// 29/02 in a leap year). A fractional number is rounded (half to even).
QDateTime DateAdd(const QString& interval, double number, const QDateTime& d);
// DateDiff counts the boundaries crossed from a to b (negative when b is earlier), as the classic
// runtime: DateDiff("d", 23:59, next day 00:01) = 1; "w" counts whole weeks, "ww" Sundays crossed.
qint64 DateDiff(const QString& interval, const QDateTime& a, const QDateTime& b, int firstDayOfWeek = 1);
int DatePart(const QString& interval, const QDateTime& d, int firstDayOfWeek = 1);
int Weekday(const QDate& d, int firstDayOfWeek = 1); // 1 = Sunday as the classic runtime
QString MonthName(int month, bool abbreviate = false); // Spanish, lower case ("enero", "ene")
QString WeekdayName(int weekday, bool abbreviate = false, int firstDayOfWeek = 1); // Spanish ("domingo", "dom")

// Seconds since midnight by the workstation clock, with the milliseconds as the fraction.
double Timer();

// Date serial numbers (days since 30/12/1899, the time as the fraction), as the classic runtime
// stores dates.
double ToDateSerial(const QDateTime& d);
QDateTime FromDateSerial(double serial);

// --- Format ---
// Format(value, pattern) with the classic patterns:
//  - dates: d dd ddd dddd ddddd dddddd, w ww, m mm mmm mmmm, q, y yy yyyy, h hh, n nn, s ss, ttttt,
//    c, AM/PM am/pm A/P a/p AMPM, "/" and ":" separators, "quoted" and \escaped literals; letters
//    in any case ("HH:MM", "DD/MM/YY"); "m"/"mm" after "h"/"hh" mean minutes;
//  - numbers: 0 # . , % E+ E- e+ e-, literals, up to four ";" sections (positive; negative shown
//    without its sign; zero; Null). In the pattern "." is the decimal point and "," the thousands
//    mark (or a scaling by 1000 right before the point); the output uses the regional characters.
//    A pattern with a point and no fraction digits keeps the point ("0." gives "12,"), as the
//    classic Format does;
//  - text: @ & < > !;
//  - named: "General Number", "Currency" ("$ 1.234,56", negative "-$ 1.234,56"), "Fixed",
//    "Standard", "Percent", "Scientific", "Yes/No", "True/False", "On/Off", "General Date",
//    "Long Date", "Medium Date", "Short Date", "Long Time", "Medium Time", "Short Time".
// Null and Empty give "" (or the Null section); a text that is not a number with a number pattern
// is returned as it is; a text that is a date takes a date pattern.
QString Format(const QVariant& value, const QString& pattern = QString());
// What Format(value, "#,##0.00") writes (and "###,###,##0.00"), with `decimals` fraction digits:
// the regional thousands mark, at least one integer digit, halves away from zero, "-" before a
// negative value that does not round to zero. For lists that write one amount per row.
QString FormatGrouped(double value, int decimals);

} // namespace base
