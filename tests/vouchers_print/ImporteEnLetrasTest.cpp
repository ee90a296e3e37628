#include "vouchers/printing/ImporteEnLetras.h"

#include "base/Runtime.h"

#include <gtest/gtest.h>

using impresion::ImporteEnLetras;
using impresion::NumeroEnLetras;

namespace {

struct Caso {
    const char* importe;
    int largo;
    const char* moneda; // nullptr: no currency word
    const char* esperado;
};

TEST(ImporteEnLetras, TablaDeCasos) {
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
    for (const Caso& c : casos)
        EXPECT_EQ(ImporteEnLetras(QString::fromUtf8(c.importe), c.largo, c.moneda ? QString::fromUtf8(c.moneda) : QString())
                      .toStdString(),
                  c.esperado)
            << c.importe;
}

TEST(ImporteEnLetras, TextoQueNoEsNumeroEsCero) {
    EXPECT_EQ(NumeroEnLetras(QStringLiteral("abc")), QStringLiteral("cero"));
    EXPECT_EQ(NumeroEnLetras(QString()), QStringLiteral("cero"));
    EXPECT_EQ(NumeroEnLetras(QStringLiteral("-0,5")), QStringLiteral("cero"));
}

TEST(ImporteEnLetras, SeparadorPuntoDeLaEstacion) {
    const QLocale antes = base::Regional();
    base::SetRegional(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString r = ImporteEnLetras(QStringLiteral("234.5"), 0, QStringLiteral("Pesos"));
    base::SetRegional(antes);
    EXPECT_EQ(r, QStringLiteral("doscientos treinta y cuatro Pesos con 50/100"));
}

} // namespace
