// The program's own numbers do not go through the C library's locale: on an Argentine desktop
// (es_AR.UTF-8, decimal comma) every conversion gives what it gives under C. A conversion that
// comes back to strtod, a stream or printf makes these tests fail under es_AR.
#include "support/LocaleScope.h"
#include "base/NumerosC.h"
#include "base/Runtime.h"
#include "base/RuntimeInternal.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <functional>

using namespace base;
using testsupport::kLocaleArgentina;
using testsupport::LocaleScope;

namespace {

// What every conversion of the runtime gives, as one text to compare.
QString conversiones() {
    QStringList r;
    auto n = [&](double v) { r << QString::number(v, 'g', 17); };
    n(RoundHalfEven(1080.0, 0));
    n(RoundHalfEven(2.675, 2));
    n(Round(3895353.004, 2));
    n(CCur(QStringLiteral("1.234,5678")));
    n(CDbl(QStringLiteral("$ 3.895.353,00")));
    n(CDbl(QStringLiteral("1,5E-3")));
    n(Val(QStringLiteral("0.999e4")));
    n(Val(QStringLiteral(" 12.5 kg")));
    n(Val(QStringLiteral("-.5")));
    n(Val(QStringLiteral("1e400"))); // too large: 0, as before
    n(CLng(QStringLiteral("390")));
    n(CLng(QVariant(1695.5)));
    n(CInt(QStringLiteral("7,5")));
    n(detail::DecimalDigits::fromDouble(0.1 + 0.2).toDouble());
    r << CStr(QVariant(1.5)) << CStr(QVariant(1.5e-7)) << Str(-0.25);
    r << Format(QVariant(3895353.0), QStringLiteral("#,##0.00")) << Format(QVariant(0.125), QStringLiteral("0.00"))
      << FormatGrouped(1234.5, 2);
    r << (IsNumeric(QStringLiteral("1.234,56")) ? QStringLiteral("sí") : QStringLiteral("no"));
    return r.join(QLatin1Char('|'));
}

} // namespace

TEST(NumerosRegion, ConversionsAreTheSameUnderAnArgentineDesktop) {
    QString enC, enArgentina;
    {
        LocaleScope c("C.UTF-8");
        ASSERT_TRUE(c.ok()) << c.motivo().toStdString();
        enC = conversiones();
    }
    {
        LocaleScope argentina(kLocaleArgentina);
        ASSERT_TRUE(argentina.ok()) << argentina.motivo().toStdString();
        // The locale is the one that breaks conversions through the C library.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        ASSERT_STREQ(buf, "1,5");
        enArgentina = conversiones();
    }
    EXPECT_EQ(enArgentina, enC);
    // And both are the right values, not the same wrong ones.
    const QStringList v = enC.split(QLatin1Char('|'));
    EXPECT_EQ(v.at(0), QStringLiteral("1080"));
    EXPECT_EQ(v.at(1), QStringLiteral("2.6800000000000002"));
    EXPECT_EQ(v.at(4), QStringLiteral("3895353"));
    EXPECT_EQ(v.at(6), QStringLiteral("9990"));
    EXPECT_EQ(v.at(9), QStringLiteral("0"));
    EXPECT_EQ(v.at(10), QStringLiteral("390"));
    EXPECT_EQ(v.at(17), QStringLiteral("3.895.353,00"));
}

TEST(NumerosRegion, ReadCNumberReadsOnlyPointNumbersAndTellsTheRangeApart) {
    struct Case {
        const char* text;
        bool ok;
        double want;
    };
    const Case cases[] = {
        {"12.5", true, 12.5}, {"+3", true, 3},           {"-0.999e4", true, -9990},
        {".5", true, 0.5},    {"1e400", true, HUGE_VAL}, {"-1e400", true, -HUGE_VAL},
        {"1e-400", true, 0},  {"0.0001e-330", true, 0},  {"12,5", false, 0},
        {"", false, 0},       {"+-1", false, 0},         {"1.5x", false, 0},
    };
    LocaleScope argentina(kLocaleArgentina);
    ASSERT_TRUE(argentina.ok()) << argentina.motivo().toStdString();
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(detail::ReadCNumber(c.text, v), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(v, c.want) << c.text;
    }
}

TEST(NumerosRegion, LibrariesWriteNumbersWithAPointInTheScopeAndAfterTheStart) {
    LocaleScope argentina(kLocaleArgentina);
    ASSERT_TRUE(argentina.ok()) << argentina.motivo().toStdString();
    auto escrito = [] {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.16G", 1234.5);
        return std::string(buf);
    };
    ASSERT_EQ(escrito(), "1234,5");
    {
        const NumerosEnC numerosC;
        EXPECT_EQ(escrito(), "1234.5");
    }
    EXPECT_EQ(escrito(), "1234,5"); // the scope leaves the thread as it was
    // What the program's start does right after the application object sets the desktop's locale.
    NumerosDeBibliotecasEnC();
    EXPECT_EQ(escrito(), "1234.5");
}
