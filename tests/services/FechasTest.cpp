// Money, hours, the server date and working days.
#include "ServiciosFixture.h"
#include "base/Clock.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "data/Configuracion.h"
#include "data/ModFechas.h"
#include <gtest/gtest.h>

using namespace ModGlobal;

namespace servicios {
namespace {

// Checks money and hour texts, yes/no texts, the server date and working-day sums, with a decimal
// comma and a point for thousands. Tables of cases drive the conversions, one row per input and
// expected result. FmtHoras and FechaServidor are checked both without and with a connection,
// because their answer depends on it. Tests that rely on the configured decimals or on a clock set
// them first, since those are globals that the functions read.
class FechasTest : public ServiciosFixture {};

TEST_F(FechasTest, FormatoDeMoneda) {
    // Only the leading number of this text counts: with decimales at -1, 12,3456 becomes 12,346.
    data::configuracion().gCantidadDecimales = QStringLiteral("3 decimales");
    struct Caso {
        const char* importe;
        // A positive value is the number of decimals. 0 takes the regional digits, -1 the
        // configured ones and -2 none, so 1235,5 gives 1236.
        QVariant decimales;
        bool separadores;
        // Total width, filled with blanks on the left, 0 for no filling. Width 8 puts three blanks
        // before 12,00; width 40 would need 35 but gets 20, so the filling has a ceiling.
        int ancho;
        QString esperado;
    };
    // A text that is no number, such as abc, comes back unchanged. Ties go to the even digit: 0,25
    // with one decimal gives 0,2, and 2,665 with two gives 2,66.
    const std::vector<Caso> casos = {
        {"abc", -3, false, 0, QStringLiteral("abc")},
        {"1234,5", 2, false, 0, QStringLiteral("1234,50")},
        {"1234567,891", 2, true, 0, QStringLiteral("1.234.567,89")},
        {"1234,5", -2, false, 0, QStringLiteral("1234")}, // half to even
        {"1235,5", -2, false, 0, QStringLiteral("1236")},
        {"1235,5", -2, true, 0, QStringLiteral("1.236")},
        {"2,675", 2, false, 0, QStringLiteral("2,68")}, // decided in decimal, not in binary
        {"2,665", 2, false, 0, QStringLiteral("2,66")},
        {"1,005", 0, false, 0, QStringLiteral("1,00")}, // regional currency digits: 2
        {"-1234,5", 2, false, 0, QStringLiteral("-1234,50")},
        {"0,25", 1, false, 0, QStringLiteral("0,2")},
        {"12,3456", -1, false, 0, QStringLiteral("12,346")}, // the configured decimals
        {"12", 2, false, 40, QString(20, QLatin1Char(' ')) + QStringLiteral("12,00")},
        {"12", 2, false, 8, QStringLiteral("   12,00")},
    };
    for (const auto& k : casos)
        EXPECT_EQ(FmtMoneda(QString::fromUtf8(k.importe), k.decimales, k.separadores, k.ancho), k.esperado)
            << k.importe << " " << k.decimales.toInt();

    // A configured text without a leading number falls back to two decimals.
    for (const char* sinDecimales : {" ", "", "no"}) {
        data::configuracion().gCantidadDecimales = QString::fromLatin1(sinDecimales);
        EXPECT_EQ(FmtMoneda(QStringLiteral("7"), -1), QStringLiteral("7,00"));
    }
    EXPECT_EQ(mensajes(), 0);
}

TEST_F(FechasTest, FormasDeFechaYHora) {
    // The 44 seconds are cut, not rounded up to 09:08.
    const QDateTime d(QDate(2024, 3, 5), QTime(9, 7, 44));
    EXPECT_EQ(base::Format(d, FmtFechaHora()), QStringLiteral("05/03/24 09:07"));
    EXPECT_EQ(base::Format(d, FmtFecha()), QStringLiteral("05/03/24"));
    EXPECT_EQ(base::Format(d, FmtHora()), QStringLiteral("09:07"));
    EXPECT_EQ(base::Format(QDateTime(QDate(2024, 12, 31), QTime(23, 59)), FmtFechaHora()), QStringLiteral("31/12/24 23:59"));
}

TEST_F(FechasTest, ValorLogico) {
    struct Caso {
        const char* texto;
        bool conVerdadero, conFalso; // the answer with default true, with default false
    };
    // The default matters only for texts that are not recognised. " SI" is one of them, as its
    // leading blank is not trimmed, while an empty text is false even when the default is true.
    for (const Caso k :
         {Caso{"", false, false}, Caso{"s", true, true}, Caso{"Si", true, true}, Caso{"verdadero", true, true},
          Caso{"-1", true, true}, Caso{"1", true, true}, Caso{"TRUE", true, true}, Caso{"n", false, false},
          Caso{"Falso", false, false}, Caso{"no", false, false}, Caso{"0", false, false}, Caso{"X", true, false},
          Caso{" ", true, false}, Caso{" SI", true, false}}) {
        EXPECT_EQ(ValorLogico(QString::fromLatin1(k.texto), true), k.conVerdadero) << "'" << k.texto << "'";
        EXPECT_EQ(ValorLogico(QString::fromLatin1(k.texto), false), k.conFalso) << "'" << k.texto << "'";
    }
    QString vacio;
    // Needs a named variable, since the change to the argument itself is what is checked.
    ValorLogico(vacio, true);
    EXPECT_EQ(vacio, QStringLiteral("0")) << "an empty text becomes 0 in the caller's variable";
}

TEST_F(FechasTest, HorasANumero) {
    struct Caso {
        const char *texto, *horas, *minutos;
        bool duracion;
        double esperado;
    };
    // Results are in minutes: 2:05 gives 2 * 60 + 5 = 125. A point makes a fraction of an hour, so
    // 1.5 gives 90, but a comma ends the number, so 1,5 gives 60. When the text is empty the
    // separate hours and minutes are used, and 25:00 is not wrapped at 24 hours.
    for (const Caso k :
         {Caso{"2:05", "", "", true, 125}, Caso{"1.5", "", "", true, 90}, Caso{"1,5", "", "", true, 60},
          Caso{"3", "", "", true, 180}, Caso{"", "1", "30", false, 90}, Caso{"", "", "", false, 0},
          Caso{"25:00", "", "", false, 1500}, Caso{"10:15", "", "", false, 615}, Caso{"", "0", "45", false, 45}})
        EXPECT_DOUBLE_EQ(HorasANumero(QString::fromLatin1(k.texto), QString::fromLatin1(k.horas),
                                      QString::fromLatin1(k.minutos), k.duracion),
                         k.esperado)
            << k.texto << "|" << k.horas << "|" << k.minutos;
}

TEST_F(FechasTest, FormatoDeHoras) {
    qint32 h = -1, m = -1;
    EXPECT_EQ(FmtHoras(90, &h, &m), QStringLiteral("01:30")); // no connection: the colon
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 30);
    // Hours have at least two digits and do not wrap at a day: 6000 / 60 = 100.
    EXPECT_EQ(FmtHoras(6000), QStringLiteral("100:00"));
    EXPECT_EQ(FmtHoras(0), QStringLiteral("00:00"));

    abre();
    ponClave(QStringLiteral("SeparadorHora"), QStringLiteral("."));
    // Reset to -1 so that the check below can tell an untouched output from a written one.
    h = m = -1;
    // A point as separator switches to decimal hours, 90 / 60 = 1.50, and h is then left alone.
    EXPECT_EQ(FmtHoras(90, &h, &m), QStringLiteral("1.50"));
    EXPECT_EQ(h, -1);
    // Below one hour the decimal form has no leading zero.
    EXPECT_EQ(FmtHoras(30), QStringLiteral(".50"));
    // The last argument forces hours and minutes with a colon, whatever separator is configured.
    EXPECT_EQ(FmtHoras(30, nullptr, nullptr, true), QStringLiteral("00:30"));
    ponClave(QStringLiteral("SeparadorHora"), QStringLiteral("h"));
    EXPECT_EQ(FmtHoras(125), QStringLiteral("02h05"));
    quitaClave(QStringLiteral("SeparadorHora"));
    EXPECT_EQ(FmtHoras(125), QStringLiteral("02:05"));
    EXPECT_EQ(SeparadorDecimal(), QStringLiteral(","));
}

TEST_F(FechasTest, FechaDelServidor) {
    // The two clocks are set years apart, so the returned date shows which one was read.
    const QDateTime estacion(QDate(2030, 1, 2), QTime(3, 4, 5));
    base::Clock::setWorkstationNow(estacion);
    EXPECT_EQ(FechaServidor(), estacion) << "no connection: the workstation clock";

    abre();
    const QDateTime servidor(QDate(2024, 3, 5), QTime(10, 20, 30, 750));
    base::Clock::setServerNow(servidor);
    // The 750 milliseconds of the server clock are dropped.
    EXPECT_EQ(FechaServidor(), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    EXPECT_EQ(mensajes(), 0);

    // The link gone: the operative date cannot be read either, so the workstation clock.
    ponClave(QStringLiteral("FECHAOPERHASTA"), QStringLiteral("31/12/2024"));
    // The operative date is stored and switched on before the link is closed, so the fallback is
    // tried with that option active.
    data::configuracion().gUtilizarFechaDia = true;
    db().gCnn->Close();
    EXPECT_EQ(FechaServidor(), estacion);
    EXPECT_EQ(mensajes(), 0);
}

TEST_F(FechasTest, DiasHabiles) {
    abre();
    const QDateTime viernes(QDate(2025, 6, 6), QTime(0, 0));
    EXPECT_TRUE(EsDiaHabil(viernes));
    EXPECT_FALSE(EsDiaHabil(viernes.addDays(1)));
    // This date is a Friday too, so the calendar row decides and not the day of the week.
    EXPECT_FALSE(EsDiaHabil(QDateTime(QDate(2099, 3, 6), QTime(0, 0)))) << "no row: not a working day";

    EXPECT_EQ(SumaHorasHabiles(viernes, 0), viernes);
    EXPECT_EQ(SumaHorasHabiles(viernes, -5), viernes);
    // Each 24 hours is one working day: from Friday the 6th, one day skips the weekend and lands
    // on Monday the 9th.
    EXPECT_EQ(SumaHorasHabiles(viernes, 24).date(), QDate(2025, 6, 9));
    // From Thursday the 5th, 48 hours count Friday and then Monday.
    EXPECT_EQ(SumaHorasHabiles(viernes.addDays(-1), 48).date(), QDate(2025, 6, 9));
    EXPECT_EQ(SumaHorasHabiles(viernes, 12.5).date(), QDate(2025, 6, 9)) << "a started block counts";
    // Beyond the calendar: the last date reached.
    const QDate ultimo = QDate::fromString(valor(QStringLiteral("SELECT MAX(FECHA) FROM MA_CALENDARIO")).toString().left(10),
                                           QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(ultimo.isValid());
    // Starting on the last row, the sum steps one day past the calendar and stops there, although
    // that day has no row.
    EXPECT_EQ(SumaHorasHabiles(QDateTime(ultimo, QTime(0, 0)), 24).date(), ultimo.addDays(1));
    // A count this large ends in an error, not in a date. Only the exception type is checked, not
    // its number.
    EXPECT_THROW(SumaHorasHabiles(viernes, 40000), base::VbError);
}

} // namespace
} // namespace servicios
