// Durations of the calendar dialogs: parsing, formatting, the reminder list, check values and the
// list's horizontal range.
#include "calendar/Utils.h"
#include "support/TestSupport.h"
#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

// Feeds tables of text and minute values to the duration helpers, then checks the reminder combo,
// the check-value conversions and the extent stored on a list widget. Parsing and formatting are
// tested apart and then against each other, so that text written by one reads back to the same
// minutes in the other. The last test also reads the messages the helpers raise, through the
// scripted dialogs of the fixture.
class UtilsTest : public testsupport::ScriptedDialogsFixture {};

TEST_F(UtilsTest, ParseDurationReadsANumberAndAUnit) {
    struct Caso {
        const char* texto;
        bool ok;
        int minutos;
    };
    // Halves round to the even number: 2.5 gives 2 but 3.5 gives 4. A comma is no decimal sign, so
    // "1,5 h" counts as 1 hour, and the unknown unit in "7x" falls back to minutes.
    const Caso casos[] = {
        {"90", true, 90},       {"1.5h", true, 90},        {"2 hours", true, 120},
        {"0.5 Dia", true, 720}, {"1 Semana", true, 10080}, {"2 Semanas", true, 20160},
        {"5 minutos", true, 5}, {"  3 d  ", true, 4320},   {"1,5 h", true, 60},
        {"2.5", true, 2},       {"3.5", true, 4},          {"-5m", true, -5},
        {"7x", true, 7},        {"2w", true, 20160},       {"abc", false, 0},
        {"", false, 0},         {"   ", false, 0},         {"-h", true, 0},
    };
    for (const Caso& c : casos) {
        // Starting at 99 shows that a failed parse still writes 0 to the output.
        int m = 99;
        EXPECT_EQ(Utils::ParseDuration(QString::fromUtf8(c.texto), m), c.ok) << c.texto;
        EXPECT_EQ(m, c.minutos) << c.texto;
    }
}

TEST_F(UtilsTest, FormatDurationExactAndRounded) {
    struct Caso {
        int minutos;
        bool redondear;
        const char* texto;
    };
    // Exact text uses the largest unit that divides evenly, so 90 stays in minutes. Rounded text
    // sends halves to even: 90 is 1.5 hours and 150 is 2.5, and both give 2 hours.
    const Caso casos[] = {
        {0, false, "0 minute"},   {1, false, "1 minute"},  {90, false, "90 minutes"}, {120, false, "2 hours"},
        {1440, false, "1 day"},   {4320, false, "3 days"}, {10080, false, "1 week"},  {20160, false, "2 weeks"},
        {30, true, "30 minutes"}, {45, true, "1 hour"},    {90, true, "2 hours"},     {150, true, "2 hours"},
        {720, true, "12 hours"},  {2160, true, "2 days"},  {5040, true, "4 days"},    {5041, true, "1 week"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Utils::FormatDuration(c.minutos, c.redondear), QString::fromLatin1(c.texto)) << c.minutos;
    // The exact text reads back as the same minutes.
    for (int m = 0; m <= 30000; ++m) {
        int back = -1;
        ASSERT_TRUE(Utils::ParseDuration(Utils::FormatDuration(m, false), back));
        ASSERT_EQ(back, m);
    }
}

TEST_F(UtilsTest, TheReminderList) {
    QComboBox c;
    Utils::FillReminderCombo(&c, false);
    ASSERT_EQ(c.count(), 17);
    EXPECT_EQ(c.itemText(0), QStringLiteral("0 Minutos"));
    Utils::FillReminderCombo(&c, true);
    ASSERT_EQ(c.count(), 32);
    EXPECT_EQ(c.itemText(17), QStringLiteral("5 minutos"));
    EXPECT_EQ(Utils::DurationToMinutes(QStringLiteral("5 Minutos")), 5);
    EXPECT_EQ(Utils::DurationToMinutes(QStringLiteral("1 SEMANA")), 10080);
    // Text outside the list gives 0 here, whereas ParseDuration would read the number.
    EXPECT_EQ(Utils::DurationToMinutes(QStringLiteral("6 minutos")), 0);
    EXPECT_EQ(Utils::MinutesToDurationText(5), QStringLiteral("5 Minutos"));
    EXPECT_EQ(Utils::MinutesToDurationText(720), QStringLiteral("0.5 Dia"));
    EXPECT_EQ(Utils::MinutesToDurationText(45), QStringLiteral("45 Minutos"));
    EXPECT_EQ(Utils::MinutesToDurationText(180), QStringLiteral("3 Horas"));
    // Every lead time the editor can store is shown back in words it reads as the same minutes.
    for (int m : {0, 1, 5, 20, 45, 90, 180, 720, 1500, 2880, 7200, 10080, 30240, 100000}) {
        int leido = -1;
        EXPECT_TRUE(Utils::ParseDuration(Utils::MinutesToDurationText(m), leido)) << m;
        EXPECT_EQ(leido, m) << Utils::MinutesToDurationText(m).toStdString();
    }
    // A nonzero check value counts as true but goes back as 1, so 2 does not survive a round trip.
    EXPECT_TRUE(Utils::CheckValueToBool(2));
    EXPECT_FALSE(Utils::CheckValueToBool(0));
    EXPECT_EQ(Utils::BoolToCheckValue(true), 1);
}

TEST_F(UtilsTest, HorizontalRangeOfAList) {
    QListWidget l;
    Utils::mListBoxAdjustHScroll(&l); // empty: unchanged
    EXPECT_FALSE(l.property("horizontalExtent").isValid());
    l.addItems({QStringLiteral("corto"), QStringLiteral("un texto bastante más largo"), QStringLiteral("medio texto")});
    Utils::mListBoxAdjustHScroll(&l);
    EXPECT_EQ(l.property("horizontalExtent").toInt(),
              Utils::mlStringLenInControl(&l, QStringLiteral("un texto bastante más largo")) + 4);
    // A plain QWidget is no list, so the call must raise a message.
    QWidget otro;
    Utils::mListBoxAdjustHScroll(&otro);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, QStringLiteral("mListBoxAdjustHScroll: Invalid argument value for ctlControl."));
    Utils::WinAPIErrorText(QStringLiteral("Rutina"), 2);
    EXPECT_TRUE(dlg->questions().last().prompt.startsWith(QStringLiteral("WinAPI (Rutina): ")));
}
