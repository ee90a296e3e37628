/*
 * Checks how an amount handed over as text is spelled in Spanish words, with an optional currency
 * word and a fraction out of 100. Tables of input and expected text run through ImporteEnLetras,
 * and a few direct calls cover NumeroEnLetras, which gives the number alone. Reading the text
 * depends on the regional settings held in base: the tables count on a decimal comma, and one test
 * switches to a decimal point for a single call. Amounts too large to spell must end in a VbError
 * instead of a text.
 */
#include "vouchers/printing/ImporteEnLetras.h"

#include "base/Runtime.h"
#include "base/VbError.h"

#include <gtest/gtest.h>

using impresion::ImporteEnLetras;
using impresion::NumeroEnLetras;

namespace {

struct Caso {
    const char* importe;
    // Longest text, in characters, that the words and currency may take; 0 sets no limit.
    int largo;
    const char* moneda; // nullptr: no currency word
    const char* esperado;
};

TEST(ImporteEnLetras, TablaDeCasos) {
    // Decimals written in the input decide the ending: "234" gets "con 00/100", "234,00" gets no
    // fraction, and "234,567" gives 56 because further digits are dropped, not rounded. With a
    // width limit, written decimals are cut along with the words, so "234,5" at 12 ends at
    // "doscientos t", while "234" at 30 keeps 30 characters and then gains " con 00/100".
    const Caso casos[] = {
        // units, teens, tens and hundreds
        {"0", 0, "Pesos", "cero Pesos con 00/100"},
        {"1", 0, "Pesos", "un Pesos con 00/100"},
        {"15", 0, "Pesos", "quince Pesos con 00/100"},
        {"16", 0, "Pesos", "dieciseis Pesos con 00/100"},
        {"21", 0, "Pesos", "veintiun Pesos con 00/100"},
        {"30", 0, "Pesos", "treinta Pesos con 00/100"},
        {"100", 0, "Pesos", "cien Pesos con 00/100"},
        {"101", 0, "Pesos", "ciento un Pesos con 00/100"},
        {"115", 0, "Pesos", "ciento quince Pesos con 00/100"},
        {"116", 0, "Pesos", "ciento dieciseis Pesos con 00/100"},
        // thousands and millions, as Spanish says them
        {"1000", 0, "Pesos", "mil Pesos con 00/100"},
        {"1999", 0, "Pesos", "mil novecientos noventa y nueve Pesos con 00/100"},
        {"21000", 0, "Pesos", "veintiun mil Pesos con 00/100"},
        {"100100", 0, "Pesos", "cien mil cien Pesos con 00/100"},
        {"1000000", 0, "Pesos", "un millón Pesos con 00/100"},
        {"1500000", 0, "Pesos", "un millón quinientos mil Pesos con 00/100"},
        {"2000000", 0, "Pesos", "dos millones Pesos con 00/100"},
        {"2500000", 0, "Pesos", "dos millones quinientos mil Pesos con 00/100"},
        {"5001000", 0, "Pesos", "cinco millones mil Pesos con 00/100"},
        {"1000000000", 0, "Pesos", "mil millones Pesos con 00/100"},
        {"123456789012", 0, nullptr,
         "ciento veintitres mil cuatrocientos cincuenta y seis millones setecientos ochenta y nueve mil doce con 00/100"},
        // negatives, cents, blanks
        {"-234", 0, "Pesos", "menos doscientos treinta y cuatro Pesos con 00/100"},
        {"234,5", 0, "Pesos", "doscientos treinta y cuatro Pesos con 50/100"},
        {"234,05", 0, "Pesos", "doscientos treinta y cuatro Pesos con 05/100"},
        {"234,567", 0, "Pesos", "doscientos treinta y cuatro Pesos con 56/100"},
        {"234,00", 0, "Pesos", "doscientos treinta y cuatro Pesos"},
        {"0,99", 0, "Pesos", "cero Pesos con 99/100"},
        {"2 345", 0, "Pesos", "dos mil trescientos cuarenta y cinco Pesos con 00/100"},
        {"234", 0, nullptr, "doscientos treinta y cuatro con 00/100"},
        {"10", 0, "  DOLARES ESTADOUNIDENSES ", "diez DOLARES ESTADOUNIDENSES con 00/100"},
        // a width limit cuts the words; the fraction of a whole amount still follows
        {"234", 30, "Pesos", "doscientos treinta y cuatro Pe con 00/100"},
        {"234,5", 12, "Pesos", "doscientos t"},
        {"5", 10, "Pesos", "cinco Peso con 00/100"},
    };
    // A null currency becomes a null QString, which leaves no gap between number and fraction. A
    // mismatch doesn't stop the loop, so one run reports every failing row.
    for (const Caso& c : casos)
        EXPECT_EQ(ImporteEnLetras(QString::fromUtf8(c.importe), c.largo, c.moneda ? QString::fromUtf8(c.moneda) : QString())
                      .toStdString(),
                  c.esperado)
            << c.importe;
}

// From a million millions on, the amount is spelled whole in the long scale or refused; it is never
// cut to its last twelve digits nor rounded away.
TEST(ImporteEnLetras, BillonesYMasAllaDelLimite) {
    // Digits are read in groups of six: 2000001000000 splits into 2, 000001 and 000000, giving
    // "dos billones un millón", with the empty last group unspoken. In "999999999999,99999"
    // rounding the cents would carry up to "un billón", so the expected 99 proves they are cut.
    const struct {
        const char* importe;
        const char* esperado;
    } casos[] = {
        {"1000000000000", "un billón Pesos con 00/100"},
        {"1.000.000.000.000", "un billón Pesos con 00/100"},
        {"999999999999,99", "novecientos noventa y nueve mil novecientos noventa y nueve millones novecientos noventa y "
                            "nueve mil novecientos noventa y nueve Pesos con 99/100"},
        {"999999999999,99999", "novecientos noventa y nueve mil novecientos noventa y nueve millones novecientos noventa "
                               "y nueve mil novecientos noventa y nueve Pesos con 99/100"},
        {"2000001000000,5", "dos billones un millón Pesos con 50/100"},
        {"1500000000000", "un billón quinientos mil millones Pesos con 00/100"},
        {"21000000000000000", "veintiun mil billones Pesos con 00/100"},
        {"123456789012345678", "ciento veintitres mil cuatrocientos cincuenta y seis billones setecientos ochenta y nueve "
                               "mil doce millones trescientos cuarenta y cinco mil seiscientos setenta y ocho Pesos con "
                               "00/100"},
        {"-3000000000000", "menos tres billones Pesos con 00/100"},
        // a number written with an exponent (as a large amount's text may come) is the same amount
        {"1E+12", "un billón Pesos con 00/100"},
        {"1,5E+15", "mil quinientos billones Pesos con 00/100"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ImporteEnLetras(QString::fromUtf8(c.importe), 0, QStringLiteral("Pesos")).toStdString(), c.esperado)
            << c.importe;
    // The receipts hand their total over as a number's text.
    EXPECT_EQ(ImporteEnLetras(base::CStr(1e12), 0, QStringLiteral("Pesos")), QStringLiteral("un billón Pesos con 00/100"));
    // Spelling stops at 10^18: the 18-digit amount above is spelled, the 19-digit one here is
    // refused. 1E+400 lies beyond the range of a double, and the last value shows that sign and
    // decimals don't get round the limit.
    for (const char* grande : {"1000000000000000000", "1E+18", "1E+400", "-99999999999999999999,5"}) {
        try {
            ImporteEnLetras(QString::fromLatin1(grande), 0, QStringLiteral("Pesos"));
            // Reached only when the call returns normally; without it, an amount wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << grande << " spelled";
        } catch (const base::VbError& e) {
            EXPECT_EQ(e.Number(), 6) << grande;
            EXPECT_TRUE(e.Description().contains(QStringLiteral("demasiado grande"))) << grande;
        }
    }
}

TEST(ImporteEnLetras, TextoQueNoEsNumeroEsCero) {
    EXPECT_EQ(NumeroEnLetras(QStringLiteral("abc")), QStringLiteral("cero"));
    EXPECT_EQ(NumeroEnLetras(QString()), QStringLiteral("cero"));
    // The decimals are dropped and the whole part is zero, so no "menos" appears either.
    EXPECT_EQ(NumeroEnLetras(QStringLiteral("-0,5")), QStringLiteral("cero"));
}

TEST(ImporteEnLetras, SeparadorPuntoDeLaEstacion) {
    const QLocale antes = base::Regional();
    base::SetRegional(QLocale(QLocale::English, QLocale::UnitedStates));
    // The result is held in a variable so that the previous locale is back before the check; the
    // setting is shared, and the other tests need their decimal comma.
    const QString r = ImporteEnLetras(QStringLiteral("234.5"), 0, QStringLiteral("Pesos"));
    base::SetRegional(antes);
    EXPECT_EQ(r, QStringLiteral("doscientos treinta y cuatro Pesos con 50/100"));
}

} // namespace
