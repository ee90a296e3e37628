/*
 * Pins down the value and text functions of the base runtime: conversions, text, numbers, dates
 * and Format, with the edge cases and error numbers callers rely on. Many tests walk a table of
 * inputs and expected results, and refused input goes through errorOf, which turns a thrown
 * VbError into a number to compare. The expected texts assume that the Argentine regional forms
 * (decimal comma, day before month, Spanish names) are already in force when a test starts. The
 * regional settings and the workstation clock are shared by the whole process, so a test that
 * changes either puts it back before it ends.
 */
#include "base/Clock.h"
#include "base/Runtime.h"
#include "base/VbError.h"

#include <gtest/gtest.h>
#include <functional>

using namespace base;

namespace {

// With the time left out the result is midnight, which CStr and Format treat as a date without a
// time. The minutes are called n, the same letter DateAdd and DateDiff use for them, because m is
// the month.
QDateTime dt(int y, int m, int d, int h = 0, int n = 0, int s = 0) { return QDateTime(QDate(y, m, d), QTime(h, n, s)); }

// Runs f, drops whatever it computes and gives the number of the VbError it throws. A call that
// returns normally gives 0, so an expected error that never comes shows up as a mismatch with 0.
// Other exception types are not caught here and fail the test through GoogleTest.
long errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.Number();
    }
    return 0;
}

} // namespace

// ------------------------------------------------------------------ CStr and text functions

TEST(RuntimeText, CStrUsesRegionalForms) {
    struct Case {
        QVariant v;
        const char* want;
    };
    // 0.1 + 0.2 is 0.30000000000000004 as a double, so "0,3" holds only if CStr writes fewer than
    // 17 digits. The float row needs the float's own precision: widened to double it would show
    // 0.10000000149. For dates, midnight drops the time, and the day 30/12/1899, which is serial
    // 0, drops the date and leaves the time alone.
    const Case cases[] = {
        {1234.5, "1234,5"},
        {-0.25, "-0,25"},
        {0.1 + 0.2, "0,3"},
        {1e16, "1E+16"},
        {QVariant(0.1f), "0,1"},
        {qint64(42), "42"},
        {true, "Verdadero"},
        {false, "Falso"},
        {QDate(2024, 3, 5), "05/03/2024"},
        {dt(2024, 3, 5), "05/03/2024"},
        {dt(2024, 3, 5, 9, 7, 3), "05/03/2024 09:07:03"},
        {dt(1899, 12, 30, 10, 30), "10:30:00"},
        {QString("texto"), "texto"},
        {Empty(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CStr(c.v), QString::fromUtf8(c.want)) << c.v.toString().toStdString();
    // Null and Empty differ: Empty becomes an empty text in the table above, while Null is error
    // 94.
    EXPECT_EQ(errorOf([] { CStr(Null()); }), 94);
    // Only the message is compared here; if nothing were thrown, the number check just above would
    // already have failed.
    try {
        CStr(Null());
    } catch (const VbError& e) {
        EXPECT_EQ(e.Description(), QString::fromUtf8("Uso no válido de Null"));
    }
}

TEST(RuntimeText, MidInStrAndFriendsAtTheirEdges) {
    // Positions count from 1. A start past the end gives an empty text and a length past the end
    // is cut, but a start of 0 or a negative length is error 5.
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abcdef", 4), "def");
    EXPECT_EQ(Mid("abc", 5), "");
    EXPECT_EQ(Mid("abc", 2, 100), "bc");
    EXPECT_EQ(errorOf([] { Mid("abc", 0); }), 5);
    EXPECT_EQ(errorOf([] { Left("abc", -1); }), 5);
    EXPECT_EQ(Left("abc", 10), "abc");
    EXPECT_EQ(Right("abc", 2), "bc");

    // The result counts from the beginning of the text even when the search starts later: from 4
    // in "abcabc" the "c" is found at 6, not 3. An empty search text is found at the start
    // position itself, and a start past the end gives 0 rather than an error. Case counts unless
    // the last argument is true.
    EXPECT_EQ(InStr("abcabc", "c"), 3);
    EXPECT_EQ(InStr(4, "abcabc", "c"), 6);
    EXPECT_EQ(InStr("abc", "x"), 0);
    EXPECT_EQ(InStr("abc", ""), 1);
    EXPECT_EQ(InStr(3, "abc", ""), 3);
    EXPECT_EQ(InStr("", "a"), 0);
    EXPECT_EQ(InStr(9, "abc", "a"), 0);
    EXPECT_EQ(InStr("ABC", "b"), 0);
    EXPECT_EQ(InStr("ABC", "b", true), 2);
    // A literal 0 is also a null pointer constant and could match a text parameter; an int
    // variable keeps the call on the overload that takes a start position.
    EXPECT_EQ(errorOf([] {
                  int zero = 0;
                  InStr(zero, "abc", "a");
              }),
              5);
    // The result still counts from the left. With 5 as the limit, the whole match must end by
    // position 5: the "bc" at 5 would reach 6, so the one at 2 is found.
    EXPECT_EQ(InStrRev("abcabc", "bc"), 5);
    EXPECT_EQ(InStrRev("abcabc", "bc", 5), 2);
    EXPECT_EQ(InStrRev("abc", "z"), 0);

    // Only spaces are trimmed, so a tab at either end also protects the spaces behind it. An empty
    // search text leaves Replace's input as it was, an empty text splits into no items at all, and
    // an empty separator gives the whole text as one item.
    EXPECT_EQ(Trim("\t a b \t"), "\t a b \t");
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Replace("a.b.c", "", "x"), "a.b.c");
    EXPECT_EQ(Replace("Hola hola", "HOLA", "chau", true), "chau chau");
    EXPECT_TRUE(Split("", ",").isEmpty());
    EXPECT_EQ(Split("a,,b", ","), (QStringList{"a", "", "b"}));
    EXPECT_EQ(Split("a,b", ""), (QStringList{"a,b"}));
    // Without the flag, character codes decide: "a" is 97 and "B" is 66, so "a" comes after.
    // Ignoring case, a comes before b and the sign turns.
    EXPECT_EQ(StrComp("a", "B"), 1);
    EXPECT_EQ(StrComp("a", "B", true), -1);
    EXPECT_EQ(StrComp("x", "X", true), 0);
}

TEST(RuntimeText, AscChrFollowWindows1252) {
    // Codes are those of Windows-1252, not Unicode: the euro sign is 128 here and 8364 in Unicode.
    // Chr refuses 256 because a code must fit in one byte.
    EXPECT_EQ(Asc("A"), 65);
    EXPECT_EQ(Asc(QString::fromUtf8("ñ")), 241);
    EXPECT_EQ(Asc(QString::fromUtf8("€")), 128);
    EXPECT_EQ(Asc(QString::fromUtf8("—")), 151);
    EXPECT_EQ(Chr(128), QString::fromUtf8("€"));
    EXPECT_EQ(Chr(209), QString::fromUtf8("Ñ"));
    EXPECT_EQ(Chr(13), "\r");
    EXPECT_EQ(errorOf([] { Asc(""); }), 5);
    EXPECT_EQ(errorOf([] { Chr(256); }), 5);
    // The last character has no place in Windows-1252 and comes back as "?"; the accented letter,
    // the euro sign and the curly quotes survive the round trip.
    const QString s = QString::fromUtf8("Año € “x” 中");
    EXPECT_EQ(FromWindows1252(ToWindows1252(s)), QString::fromUtf8("Año € “x” ?"));
}

TEST(RuntimeText, LikeFollowsTheClassicOperator) {
    struct Case {
        const char* text;
        const char* pattern;
        bool want;
    };
    // Only *, ?, # and brackets are special. The rows with "." and "(" would fail if the pattern
    // reached a regular expression without escaping, and "[*]" is the way to ask for a real
    // asterisk. Case counts, and an unclosed bracket is error 93.
    const Case cases[] = {
        {"abc", "a*", true},  {"abc", "a?c", true},  {"abc", "a?", false},   {"a1c", "a#c", true},   {"abc", "a#c", false},
        {"b", "[a-c]", true}, {"d", "[!a-c]", true}, {"b", "[!a-c]", false}, {"a*c", "a[*]c", true}, {"abc", "ABC", false},
        {"", "*", true},      {"x.y", "x.y", true},  {"xzy", "x.y", false},  {"a(b", "a(b", true},
    };
    for (const auto& c : cases) EXPECT_EQ(Like(c.text, c.pattern), c.want) << c.text << " Like " << c.pattern;
    EXPECT_EQ(errorOf([] { Like("a", "[a"); }), 93);
}

// ------------------------------------------------------------------ numbers

TEST(RuntimeNumbers, ValReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double want;
    };
    // Val takes the point as decimal mark whatever the region, so "1,5" stops at the comma and
    // gives 1. Blanks inside the number are skipped ("  1 2 3" is 123), an exponent without digits
    // is dropped ("1e" is 1), and a text with no number gives 0 instead of an error.
    const Case cases[] = {
        {"12abc", 12}, {"  1 2 3", 123}, {"1.5", 1.5}, {"1,5", 1},     {"-.5", -0.5},
        {"1e3", 1000}, {"2.5E-1", 0.25}, {"1e", 1},    {"&HFF", 255},  {"&O17", 15},
        {"abc", 0},    {"", 0},          {"+7", 7},    {"1.2.3", 1.2}, {"\t42\n", 42},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.want) << c.text;
    // Str keeps a place for the sign, a space when the number is not negative, and writes no zero
    // before the point: 0.5 is " .5".
    EXPECT_EQ(Str(12.5), " 12.5");
    EXPECT_EQ(Str(-3), "-3");
    EXPECT_EQ(Str(0.5), " .5");
}

TEST(RuntimeNumbers, IsNumericAndCDblReadRegionalTexts) {
    struct Case {
        const char* text;
        bool numeric;
        double value;
    };
    // Unlike Val, these read the whole text in the regional form: one stray character refuses it.
    // A minus may come before or after the digits, and parentheses also mean negative.
    const Case cases[] = {
        {"1.234,56", true, 1234.56},
        {"1234,56", true, 1234.56},
        {" 12 ", true, 12},
        {"-5", true, -5},
        {"5-", true, -5},
        {"(7,5)", true, -7.5},
        {"$ 1.000", true, 1000},
        {",5", true, 0.5},
        {"1E3", true, 1000},
        {"1.5", true, 15}, // the dot is the thousands mark in the regional form
        {"", false, 0},
        {"abc", false, 0},
        {"1,2,3", false, 0},
        {"12a", false, 0},
        {"--1", false, 0},
        {"&H1F", true, 31},
    };
    // The two functions must agree: a text IsNumeric accepts has to convert, and one it refuses
    // has to raise 13. The value column is not looked at for refused texts.
    for (const auto& c : cases) {
        EXPECT_EQ(IsNumeric(QString(c.text)), c.numeric) << c.text;
        if (c.numeric) EXPECT_DOUBLE_EQ(CDbl(QString(c.text)), c.value) << c.text;
        else EXPECT_EQ(errorOf([&] { CDbl(QString(c.text)); }), 13) << c.text;
    }
    // IsNumeric is narrower than CDbl for dates: it says no, yet CDbl gives the day's serial
    // number, 2 for 1/1/1900 because day 0 is 30/12/1899. True converts to -1.
    EXPECT_TRUE(IsNumeric(Empty()));
    EXPECT_FALSE(IsNumeric(Null()));
    EXPECT_FALSE(IsNumeric(QDate(2024, 1, 1)));
    EXPECT_TRUE(IsNumeric(3.5));
    EXPECT_DOUBLE_EQ(CDbl(true), -1);
    EXPECT_DOUBLE_EQ(CDbl(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(errorOf([] { CDbl(Null()); }), 94);
}

TEST(RuntimeNumbers, CLngAndCIntRoundHalfToEvenAndOverflow) {
    struct Case {
        QVariant v;
        qint32 want;
    };
    // Halves go to the even neighbour, also for texts: "1.234,5" is 1234.5 and gives 1234, while
    // "7,5" gives 8. The range is checked after rounding, so -2147483648.4 still fits. The lowest
    // value is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
    const Case cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {2.4999, 2},
        {2.51, 3},
        {QString("1.234,5"), 1234},
        {QString("7,5"), 8},
        {true, -1},
        {Empty(), 0},
        {qint64(2147483647), 2147483647},
        {-2147483648.4, -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(CLng(c.v), c.want) << c.v.toString().toStdString();
    // Rounding can itself cause the overflow: 2147483647.5 goes to the even 2147483648, one above
    // the largest value. CInt does the same at 32767.5, while 32767.4 still fits.
    EXPECT_EQ(errorOf([] { CLng(2147483647.5); }), 6);
    EXPECT_EQ(errorOf([] { CLng(qint64(3000000000)); }), 6);
    EXPECT_EQ(errorOf([] { CLng(QString("abc")); }), 13);
    EXPECT_EQ(errorOf([] { CLng(Null()); }), 94);
    EXPECT_EQ(CInt(32767.4), 32767);
    EXPECT_EQ(errorOf([] { CInt(32767.5); }), 6);
    EXPECT_EQ(errorOf([] { CInt(-40000); }), 6);
}

TEST(RuntimeNumbers, RoundWorksOnTheDecimalDigits) {
    struct Case {
        double v;
        int places;
        double want;
    };
    // A tie is judged on the number as written in decimal and goes to the even digit: 1.005 gives
    // 1.00 because the 0 is even, and 1.015 gives 1.02 because the 1 is odd. Format rounds ties
    // differently, so neither can stand in for the other.
    const Case cases[] = {
        {2.5, 0, 2},      {3.5, 0, 4},       {-2.5, 0, -2},    {0.125, 2, 0.12}, {0.135, 2, 0.14},
        {2.675, 2, 2.68}, // decimal, not binary: the classic runtime gives 2.67 here
        {1.005, 2, 1.0},  {1.015, 2, 1.02},  {9.995, 2, 10.0}, {0.5, 0, 0},      {1234.56785, 4, 1234.5678},
        {1e-10, 2, 0},    {123.0, 2, 123.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Round(c.v, c.places), c.want) << c.v << " @" << c.places;
    EXPECT_EQ(errorOf([] { Round(1.0, -1); }), 5);
    // CCur keeps four decimals. Fix cuts towards zero and Int goes down, which differs only for
    // negative numbers with a fraction: -2.7 gives -2 and -3.
    EXPECT_DOUBLE_EQ(CCur(QString("1,23456")), 1.2346);
    EXPECT_DOUBLE_EQ(Fix(-2.7), -2);
    EXPECT_DOUBLE_EQ(Int(-2.7), -3);
}

TEST(RuntimeNumbers, CBoolReadsWordsAndNumbers) {
    // The words are accepted in Spanish and in English, and a text that is neither a word nor a
    // number is error 13 rather than False.
    EXPECT_TRUE(CBool(QString("Verdadero")));
    EXPECT_TRUE(CBool(QString("true")));
    EXPECT_FALSE(CBool(QString("Falso")));
    EXPECT_TRUE(CBool(QString("-1")));
    EXPECT_FALSE(CBool(QString("0")));
    EXPECT_TRUE(CBool(2.5));
    EXPECT_EQ(errorOf([] { CBool(QString("quizás")); }), 13);
}

// ------------------------------------------------------------------ dates

TEST(RuntimeDates, IsDateAndCDateAcceptRegionalAndIsoForms) {
    // The clock is fixed because "5/3" has no year and takes the workstation's, 2026 here.
    Clock::setWorkstationNow(dt(2026, 6, 15, 12, 0));
    struct Case {
        QVariant v;
        QDateTime want;
    };
    // Two-digit years turn at 30: 29 is 2029 and 30 is 1930. A time alone falls on 30/12/1899, the
    // day with serial 0.
    const Case cases[] = {
        {QString("5/3/24"), dt(2024, 3, 5)},
        {QString("05/03/2024"), dt(2024, 3, 5)},
        {QString("5-3-2024"), dt(2024, 3, 5)},
        {QString("31/12/29"), dt(2029, 12, 31)},
        {QString("1/1/30"), dt(1930, 1, 1)},
        {QString("29/02/2024 23:59"), dt(2024, 2, 29, 23, 59)},
        {QString("05/03/2024 08:05:09"), dt(2024, 3, 5, 8, 5, 9)},
        {QString("05/03/2024 8:05 PM"), dt(2024, 3, 5, 20, 5)},
        {QString("2024-03-05"), dt(2024, 3, 5)},
        {QString("2024-03-05 10:20:30"), dt(2024, 3, 5, 10, 20, 30)},
        {QString("2024-03-05T10:20:30.250"), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30, 250))},
        {QString("  10:30 "), dt(1899, 12, 30, 10, 30)},
        {QString("5/3"), dt(2026, 3, 5)},
        {QDate(2024, 3, 5), dt(2024, 3, 5)},
        {dt(2024, 3, 5, 1, 2, 3), dt(2024, 3, 5, 1, 2, 3)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(IsDate(c.v)) << c.v.toString().toStdString();
        EXPECT_EQ(CDate(c.v), c.want) << c.v.toString().toStdString();
    }
    // Day and month are never swapped to make a date fit, so "12/31/2024" is refused. A day and
    // month without a year need the slash ("5-3" is refused), and 24:00 is not taken as the next
    // midnight.
    const char* refused[] = {"31/02/2024",       "13/13/2024", "12/31/2024", "29/02/2023", "1/1/100",    "05/03/2024 24:00",
                             "05/03/2024 10:60", "abc",        "",           "5-3",        "2024-13-01", "05/03/2024x"};
    for (const char* r : refused) {
        EXPECT_FALSE(IsDate(QString(r))) << r;
        EXPECT_EQ(errorOf([&] { CDate(QString(r)); }), 13) << r;
    }
    // A plain number is not a date for IsDate, yet CDate reads it as a serial: 45000.5 is noon of
    // 15/03/2023.
    EXPECT_FALSE(IsDate(45000));
    EXPECT_FALSE(IsDate(Null()));
    EXPECT_EQ(CDate(45000.5), dt(2023, 3, 15, 12, 0));
    EXPECT_EQ(errorOf([] { CDate(Null()); }), 94);
    Clock::reset();
}

TEST(RuntimeDates, SerialNumbersRoundTrip) {
    // Below zero the fraction still counts forward from midnight: -1.5 is day -1, 29/12/1899, at
    // noon, and not a day and a half before day 0, which would be noon of the 28th.
    EXPECT_DOUBLE_EQ(ToDateSerial(dt(1899, 12, 30)), 0);
    EXPECT_DOUBLE_EQ(ToDateSerial(dt(1900, 1, 1, 12)), 2.5);
    EXPECT_DOUBLE_EQ(ToDateSerial(dt(1899, 12, 29, 12)), -1.5);
    EXPECT_EQ(FromDateSerial(-1.5), dt(1899, 12, 29, 12));
    const QDateTime d = dt(2024, 2, 29, 17, 45, 12);
    EXPECT_EQ(FromDateSerial(ToDateSerial(d)), d);
}

TEST(RuntimeDates, DateSerialCarries) {
    // Months and days out of range carry into the neighbouring ones: month 0 is the previous
    // December, and day 0 is the last day of the previous month, 29/02 for March 2024.
    EXPECT_EQ(DateSerial(2024, 13, 1), QDate(2025, 1, 1));
    EXPECT_EQ(DateSerial(2024, 0, 1), QDate(2023, 12, 1));
    EXPECT_EQ(DateSerial(2024, 3, 0), QDate(2024, 2, 29));
    EXPECT_EQ(DateSerial(2024, 1, 32), QDate(2024, 2, 1));
    EXPECT_EQ(DateSerial(2024, -1, 1), QDate(2023, 11, 1));
    EXPECT_EQ(DateSerial(24, 5, 1), QDate(2024, 5, 1));
    EXPECT_EQ(DateSerial(95, 5, 1), QDate(1995, 5, 1));
    EXPECT_EQ(TimeSerial(10, 75, 0), QTime(11, 15));
    // Timer gives the seconds since midnight with their fraction: 1:00:02.500 is 3600 + 2.5.
    Clock::setWorkstationNow(QDateTime(QDate(2026, 1, 1), QTime(1, 0, 2, 500)));
    EXPECT_DOUBLE_EQ(Timer(), 3602.5);
    Clock::reset();
}

TEST(RuntimeDates, DateAddAtMonthEndsAndLeapYears) {
    struct Case {
        const char* interval;
        double n;
        QDateTime from, want;
    };
    // Months, quarters and years stop at the last day of the target month: 31/01/2024 plus one
    // month is 29/02. "w" adds plain days, like "d"; only "ww" adds weeks. The interval letter is
    // read without regard to case.
    const Case cases[] = {
        {"m", 1, dt(2024, 1, 31), dt(2024, 2, 29)},
        {"m", 1, dt(2023, 1, 31), dt(2023, 2, 28)},
        {"m", -1, dt(2024, 3, 31), dt(2024, 2, 29)},
        {"yyyy", 1, dt(2024, 2, 29), dt(2025, 2, 28)},
        {"q", 1, dt(2024, 11, 30), dt(2025, 2, 28)},
        {"d", 1, dt(2024, 2, 28), dt(2024, 2, 29)},
        {"w", 3, dt(2024, 1, 1), dt(2024, 1, 4)},
        {"ww", 2, dt(2024, 1, 1), dt(2024, 1, 15)},
        {"h", 5, dt(2024, 12, 31, 22, 0), dt(2025, 1, 1, 3, 0)},
        {"n", -90, dt(2024, 3, 1, 0, 30), dt(2024, 2, 29, 23, 0)},
        {"s", 61, dt(2024, 3, 1, 0, 0), dt(2024, 3, 1, 0, 1, 1)},
        {"D", 1.5, dt(2024, 3, 1), dt(2024, 3, 3)}, // halves go to the even neighbour
    };
    for (const auto& c : cases) EXPECT_EQ(DateAdd(c.interval, c.n, c.from), c.want) << c.interval << " " << c.n;
    EXPECT_EQ(errorOf([] { DateAdd("x", 1, dt(2024, 1, 1)); }), 5);
    // The year would be 11024, so a result out of range raises the same error 5 as an unknown
    // interval.
    EXPECT_EQ(errorOf([] { DateAdd("yyyy", 9000, dt(2024, 1, 1)); }), 5);
}

TEST(RuntimeDates, DateDiffCountsBoundaries) {
    struct Case {
        const char* interval;
        QDateTime a, b;
        qint64 want;
    };
    // Most units count boundaries crossed, not time elapsed: 23:59 to 00:01 is one day, and 31/12
    // to 1/1 is one year. "w" is different and counts full seven-day spans, so 13 days give 1. The
    // result is negative when the second date is earlier.
    const Case cases[] = {
        {"d", dt(2024, 3, 1, 23, 59), dt(2024, 3, 2, 0, 1), 1},
        {"d", dt(2024, 2, 1), dt(2024, 3, 1), 29},
        {"d", dt(2024, 3, 2), dt(2024, 3, 1), -1},
        {"m", dt(2024, 1, 31), dt(2024, 2, 1), 1},
        {"yyyy", dt(2024, 12, 31), dt(2025, 1, 1), 1},
        {"q", dt(2024, 3, 31), dt(2024, 4, 1), 1},
        {"h", dt(2024, 3, 1, 10, 59), dt(2024, 3, 1, 11, 0), 1},
        {"n", dt(2024, 3, 1, 10, 0, 59), dt(2024, 3, 1, 10, 1, 0), 1},
        {"n", dt(2024, 3, 1, 10, 0), dt(2024, 3, 2, 10, 0), 1440},
        {"s", dt(2024, 3, 1), dt(2024, 3, 1, 0, 1, 1), 61},
        {"w", dt(2024, 3, 1), dt(2024, 3, 14), 1},
        {"ww", dt(2024, 3, 2), dt(2024, 3, 3), 1}, // Saturday to Sunday crosses a week
    };
    for (const auto& c : cases) EXPECT_EQ(DateDiff(c.interval, c.a, c.b), c.want) << c.interval;
}

TEST(RuntimeDates, DatePartWeekdayAndSpanishNames) {
    // Days of the week count from Sunday as 1 unless another first day is given. Day 65 of the
    // year is 31 + 29 + 5. Week 1 holds 1 January and a new week starts on Sunday, so 6/1/2024 is
    // in week 1 and the 7th in week 2.
    const QDateTime d = dt(2024, 3, 5, 14, 7, 9); // a Tuesday
    EXPECT_EQ(Weekday(d.date()), 3);
    EXPECT_EQ(Weekday(QDate(2024, 3, 3)), 1);
    EXPECT_EQ(Weekday(d.date(), 2), 2); // counted from Monday
    EXPECT_EQ(DatePart("yyyy", d), 2024);
    EXPECT_EQ(DatePart("q", d), 1);
    EXPECT_EQ(DatePart("y", d), 65);
    EXPECT_EQ(DatePart("w", d), 3);
    EXPECT_EQ(DatePart("ww", dt(2024, 1, 6)), 1);
    EXPECT_EQ(DatePart("ww", dt(2024, 1, 7)), 2);
    EXPECT_EQ(DatePart("h", d), 14);
    EXPECT_EQ(DatePart("n", d), 7);
    EXPECT_EQ(MonthName(3), "marzo");
    EXPECT_EQ(MonthName(9, true), "sep");
    EXPECT_EQ(WeekdayName(4), QString::fromUtf8("miércoles"));
    EXPECT_EQ(WeekdayName(7, true), QString::fromUtf8("sáb"));
    EXPECT_EQ(WeekdayName(1, false, 2), "lunes");
    EXPECT_EQ(errorOf([] { MonthName(13); }), 5);
}

// ------------------------------------------------------------------ Format

TEST(RuntimeFormat, DatePatterns) {
    const QDateTime d = dt(2024, 3, 5, 14, 7, 9);
    struct Case {
        const char* pattern;
        const char* want;
    };
    // mm is the month unless it follows an hour, when it means minutes; "dd/mm/yy hh:mm" has both.
    // Quotes and the backslash protect literal text, so the d of "de" is not taken for the day. An
    // AM/PM mark turns the hour to twelve-hour form and is written in the pattern's own case.
    const Case cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"dd/mm/yy", "05/03/24"},
        {"hh:mm", "14:07"},
        {"hh:mm:ss", "14:07:09"},
        {"dd/mm/yy hh:mm", "05/03/24 14:07"},
        {"yyyymmdd", "20240305"},
        {"yyyy-mm-dd", "2024-03-05"},
        {"dddd", "martes"},
        {"ddd", "mar"},
        {"mmmm", "marzo"},
        {"mmm", "mar"},
        {"d", "5"},
        {"m", "3"},
        {"HH:MM", "14:07"},
        {"DD/MM/YY HH:MM", "05/03/24 14:07"},
        {"h:mm AM/PM", "2:07 PM"},
        {"hh:mm am/pm", "02:07 pm"},
        {"dddd d \"de\" mmmm", "martes 5 de marzo"},
        {"yyyy\\-mm", "2024-03"},
        {"q", "1"},
        {"ddddd", "05/03/2024"},
        {"Long Date", "martes, 5 de marzo de 2024"},
        {"Short Date", "05/03/2024"},
        {"Short Time", "14:07"},
        {"General Date", "05/03/2024 14:07:09"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(d, c.pattern), QString::fromUtf8(c.want)) << c.pattern;
    EXPECT_EQ(Format(QDate(2024, 3, 5), "dd/mm/yyyy hh:mm"), "05/03/2024 00:00");
    // A text is formatted as a date only if it can be read as one; otherwise it comes back
    // untouched, with no error.
    EXPECT_EQ(Format(QString("2024-03-05 10:00"), "dd/mm/yyyy"), "05/03/2024");
    EXPECT_EQ(Format(QString("5/3/24"), "yyyymmdd"), "20240305");
    EXPECT_EQ(Format(QString("no es fecha"), "dd/mm/yyyy"), "no es fecha");
    EXPECT_EQ(Format(QString("20240305"), "dd/mm/yyyy"), "20240305"); // beyond the dates' range: shown as it is
    EXPECT_EQ(Format(45000, "dd/mm/yyyy"), "15/03/2023");
    EXPECT_EQ(Format(dt(2024, 3, 5, 0, 30), "h:mm AM/PM"), "12:30 AM");
}

TEST(RuntimeFormat, NumberPatternsUseRegionalMarks) {
    struct Case {
        QVariant v;
        const char* pattern;
        const char* want;
    };
    // Patterns always use the point for decimals and the comma for groups; the output uses the
    // regional marks. Ties go away from zero, unlike Round: 2.5 gives "3" and 0.125 gives "0,13".
    // Sections after ";" serve negatives, zero and Null. A comma at the end divides by 1000, so
    // 1234567 becomes 1234,567 and then "1.235". A value that rounds to zero loses its minus sign.
    const Case cases[] = {
        {1234.567, "0", "1235"},
        {1234.567, "0.00", "1234,57"},
        {1234.567, "#,##0.00", "1.234,57"},
        {1234567, "#,##0", "1.234.567"},
        {42, "00000000", "00000042"},
        {0.5, "#,##0.00", "0,50"},
        {-1234.5, "#,##0.00", "-1.234,50"},
        {-12.5, "#0.00;(#0.00)", "(12,50)"},
        {12.5, "#0.00;(#0.00)", "12,50"},
        {0, "0.00;(0.00);\"cero\"", "cero"},
        {2.5, "0", "3"},
        {0.125, "0.00", "0,13"},
        {2.675, "0.00", "2,68"},
        {-0.001, "0.00", "0,00"},
        {0.5, "#.##", ",5"},
        {12, "############0.", "12,"},
        {1234.5, "###,###,###,###0.00", "1.234,50"},
        {0.5, "###,###,###,###.#0", ",50"},
        {25.5, "#.#", "25,5"},
        {5, "#####00", "05"},
        {100, "#####00", "100"},
        {90.0 / 60, "#####.00", "1,50"},
        {7, "0000", "0007"},
        {0.1234, "0.00%", "12,34%"},
        {1234.5, "0.00E+00", "1,23E+03"},
        {0.00012, "0.0E-00", "1,2E-04"},
        {1234567, "#,##0,", "1.235"},
        {20123456789.0, "00-00000000-0", "20-12345678-9"},
        {QString("1.234,5"), "0.00", "1234,50"},
        {QString("abc"), "0.00", "abc"},
        {true, "0", "-1"},
        {1234.5, "Standard", "1.234,50"},
        {1234.5, "Fixed", "1234,50"},
        {1234.56, "Currency", "$ 1.234,56"},
        {-1234.56, "Currency", "-$ 1.234,56"},
        {0.256, "Percent", "25,60%"},
        {1234.5, "General Number", "1234,5"},
        {1, "Yes/No", "Sí"},
        {0, "True/False", "Falso"},
        {9.995, "0.00", "10,00"},
        {999.5, "#,##0", "1.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.v, c.pattern), QString::fromUtf8(c.want)) << c.v.toString().toStdString() << " " << c.pattern;
    EXPECT_EQ(Format(Null(), "0.00"), "");
    // Null gives an empty text unless the pattern has a fourth section, which is written instead.
    EXPECT_EQ(Format(Null(), "0;-0;0;\"nada\""), "nada");
    EXPECT_EQ(Format(Empty(), "dd/mm/yyyy"), "");
    EXPECT_EQ(Format(12.5), "12,5");
}

// The grouped amount of the lists writes what Format writes with the grouped pattern: halves, carries
// into a new group, small and negative values, values that round to zero, and other regional marks.
TEST(RuntimeFormat, FormatGroupedWritesWhatTheGroupedPatternWrites) {
    const double valores[] = {0,      0.004,     0.005,      -0.004,     -0.005,       0.125,      2.675,
                              9.995,  999.995,   999999.995, 1234.567,   -1234.5,      1e15 + 0.5, 123456789012.34,
                              100000, -99999.99, 0.1 + 0.2,  5e-324,     -1000000.001, 7,          1e22};
    for (int decimales : {0, 2, 3}) {
        // Without decimals the point is left out too, because Format writes a final point as a
        // mark of its own, as in "12," above.
        const QString patron = QStringLiteral("###,###,##0") + (decimales ? QStringLiteral(".") : QString()) +
                               QString(decimales, QLatin1Char('0'));
        for (double v : valores) EXPECT_EQ(FormatGrouped(v, decimales), Format(v, patron)) << v << " " << decimales;
    }
    // The checks use EXPECT, which carries on after a mismatch, so the Argentine settings come
    // back even when one fails.
    SetRegional(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatGrouped(-1234567.5, 2), "-1,234,567.50");
    SetRegional(QLocale(QLocale::Spanish, QLocale::Argentina));
    EXPECT_EQ(FormatGrouped(1234567.5, 2), "1.234.567,50");
}

TEST(RuntimeFormat, TextPatterns) {
    // Each @ is a place filled from the right, with spaces for missing characters; "!" fills from
    // the left, and & leaves no space. Text longer than the pattern is kept whole.
    EXPECT_EQ(Format(QString("OT"), "@@@@"), "  OT");
    EXPECT_EQ(Format(QString("abc"), ">"), "ABC");
    EXPECT_EQ(Format(QString("ABC"), "<"), "abc");
    EXPECT_EQ(Format(QString("abcdef"), "@@@"), "abcdef");
    EXPECT_EQ(Format(QString("ab"), "!@@@@"), "ab  ");
    EXPECT_EQ(Format(QString("12"), "&&&&"), "12");
    EXPECT_EQ(Format(QString("1234"), "@@-@@"), "12-34");
    EXPECT_EQ(Format(7, "@@@"), "  7");
}

TEST(RuntimeFormat, RegionalSettingsCanChange) {
    // The change reaches both directions, writing with Format and reading with CDbl. The later
    // tests in the process expect the Argentine forms, so they are set again below.
    SetRegional(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(Format(1234.5, "#,##0.00"), "1,234.50");
    EXPECT_DOUBLE_EQ(CDbl(QString("1,234.5")), 1234.5);
    SetRegional(QLocale(QLocale::Spanish, QLocale::Argentina));
    EXPECT_EQ(Format(1234.5, "#,##0.00"), "1.234,50");
    EXPECT_EQ(DecimalSeparator(), QChar(','));
}
