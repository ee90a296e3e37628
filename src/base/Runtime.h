#pragma once
// The language runtime the behaviour is written in: text, number and date conversions with the
// program's regional rules (Argentine forms: dates dd/mm/yyyy, decimal comma, thousands dot,
// whatever the machine's locale), on QVariant values with Null and Empty.
//
// Positions are 1-based as in the classic runtime (InStr, Mid). Conversions that cannot convert
// raise base::VbError 13 (type mismatch); Null where a value is required raises 94 (invalid use of Null).
#include "base/Variant.h"
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace base {

// The program's regional settings (es_AR unless the regional-settings check changed them).
const QLocale& Regional();
void SetRegional(const QLocale& locale);
QChar DecimalSeparator();   // ','
QChar ThousandsSeparator(); // '.'

// --- text ---
QString CStr(const QVariant& v);           // numbers with the decimal comma; dates "dd/mm/yyyy[ hh:mm:ss]"; bool "Verdadero"/"Falso"
QString Left(const QString& s, int n);
QString Right(const QString& s, int n);
QString Mid(const QString& s, int start, int length = -1);  // start is 1-based
int InStr(const QString& haystack, const QString& needle, bool caseInsensitive = false); // 0 when absent
int InStr(int start, const QString& haystack, const QString& needle, bool caseInsensitive = false);
int InStrRev(const QString& haystack, const QString& needle, int start = -1, bool caseInsensitive = false);
QString Trim(const QString& s);   // blanks only (not tabs), as the classic runtime
QString LTrim(const QString& s);
QString RTrim(const QString& s);
QString UCase(const QString& s);
QString LCase(const QString& s);
QString Space(int n);
QString StringOf(int n, QChar c);
QString Replace(const QString& s, const QString& find, const QString& with, bool caseInsensitive = false);
QStringList Split(const QString& s, const QString& delimiter);
QString Join(const QStringList& parts, const QString& delimiter);
int Asc(const QString& s);       // the Windows-1252 code of the first character
QString Chr(int code);           // from Windows-1252
int StrComp(const QString& a, const QString& b, bool caseInsensitive = false); // -1, 0, 1
bool Like(const QString& text, const QString& pattern); // the classic Like operator (*, ?, #, [..])

// --- numbers ---
// Val: the leading number of a text, with "." as decimal point, blanks ignored, "&H" hex; 0 when none.
double Val(const QString& s);
bool IsNumeric(const QVariant& v);  // texts with the regional decimal comma and thousands dot
double CDbl(const QVariant& v);     // texts in the regional form
qint32 CLng(const QVariant& v);     // rounds half to even; raises 6 on overflow
qint16 CInt(const QVariant& v);     // rounds half to even; raises 6 on overflow
bool CBool(const QVariant& v);
double RoundHalfEven(double value, int decimals = 0);
double Round(double value, int decimals = 0); // the classic Round: half to even
double Fix(double v);
double Int(double v);

// --- dates ---
// IsDate/CDate accept the regional forms: "d/m/yy", "dd/mm/yyyy", with an optional time
// "hh:mm[:ss]", ISO "yyyy-mm-dd[ hh:mm:ss]", and date values. Two-digit years: 00-29 -> 2000s,
// 30-99 -> 1900s.
bool IsDate(const QVariant& v);
QDateTime CDate(const QVariant& v); // raises 13 when not a date
QDate DateSerial(int year, int month, int day); // with the classic overflow carry (month 13 -> next year)
QDateTime DateAdd(const QString& interval, double number, const QDateTime& d); // "yyyy","q","m","y","d","w","ww","h","n","s"
qint64 DateDiff(const QString& interval, const QDateTime& a, const QDateTime& b);
int DatePart(const QString& interval, const QDateTime& d);
int Weekday(const QDate& d, int firstDayOfWeek = 1); // 1 = Sunday as the classic runtime
QString MonthName(int month, bool abbreviate = false);   // Spanish
QString WeekdayName(int weekday, bool abbreviate = false, int firstDayOfWeek = 1); // Spanish

// --- Format ---
// Format(value, pattern) with the classic patterns: dates ("dd/mm/yyyy", "dd/mm/yy hh:mm", "hh:mm",
// "yyyymmdd", "dddd", "mmmm" in Spanish...), numbers ("0.00", "#,##0.00", "00000000", "Standard",
// "Fixed", "Currency", "Percent") with the regional marks, and "@"/"!"/">"/"<" text patterns.
QString Format(const QVariant& value, const QString& pattern = QString());

} // namespace base
