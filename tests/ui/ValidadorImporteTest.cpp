// What an amount box lets the keyboard type, and which texts are whole amounts: exactly those the
// program's amount reader reads as the amount they show.
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/ValidadorImporte.h"

#include <gtest/gtest.h>

namespace validadorimportetest {

TEST(ValidadorImporte, AdmitsOnlyWhatTheAmountReaderReads) {
    const ui::ValidadorImporte sinSigno(false), conSigno(true);
    using S = QValidator::State;
    const struct {
        const char* texto;
        S sinSigno, conSigno;
        double valor; // read by ValorMoneda when the text is an amount
    } casos[] = {
        {"1500", S::Acceptable, S::Acceptable, 1500},
        {"1500,5", S::Acceptable, S::Acceptable, 1500.5},
        {"1500.5", S::Acceptable, S::Acceptable, 1500.5},
        {"1.500,50", S::Acceptable, S::Acceptable, 1500.5},
        {"1,500.50", S::Acceptable, S::Acceptable, 1500.5},
        {"1.234.567,89", S::Acceptable, S::Acceptable, 1234567.89},
        {",5", S::Acceptable, S::Acceptable, 0.5},
        {"0", S::Acceptable, S::Acceptable, 0},
        {"-250,75", S::Invalid, S::Acceptable, -250.75},
        // can still become an amount: the keyboard lets it through, a save refuses it
        {"", S::Intermediate, S::Intermediate, 0},
        {"-", S::Invalid, S::Intermediate, 0},
        {"1,5,", S::Intermediate, S::Intermediate, 0},
        {"1.2.3", S::Intermediate, S::Intermediate, 0},
        {"1,5.3,2", S::Intermediate, S::Intermediate, 0},
        // never an amount: refused at the keyboard
        {"abc", S::Invalid, S::Invalid, 0},
        {"12abc", S::Invalid, S::Invalid, 0},
        {"1e5", S::Invalid, S::Invalid, 0},
        {"01:30", S::Invalid, S::Invalid, 0},
        {"$ 100", S::Invalid, S::Invalid, 0},
        {"1 500", S::Invalid, S::Invalid, 0},
        {"5-", S::Invalid, S::Invalid, 0},
        {"١٢", S::Invalid, S::Invalid, 0},
    };
    const auto& u = inhouse::gUtil();
    for (const auto& c : casos) {
        QString t = QString::fromUtf8(c.texto);
        int pos = 0;
        EXPECT_EQ(sinSigno.validate(t, pos), c.sinSigno) << c.texto;
        EXPECT_EQ(conSigno.validate(t, pos), c.conSigno) << c.texto;
        EXPECT_EQ(u.EsImporte(t, true), c.conSigno == S::Acceptable) << c.texto;
        if (c.conSigno == S::Acceptable) EXPECT_DOUBLE_EQ(u.ValorMoneda(t), c.valor) << c.texto;
    }
}

} // namespace validadorimportetest
