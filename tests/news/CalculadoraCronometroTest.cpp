// The maintenance visit calculator (a table of cases with the messages it gives) and the work
// stopwatch (play, pause, stop on a clock the test moves).
#include "news/Cronometro.h"
#include "news/Novedades.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using news::Mantenimiento;

class CalculaVisita : public testsupport::ScriptedDialogsFixture {};

TEST_F(CalculaVisita, NextVisitsFromHoursAndLastVisits) {
    const QString sinFecha = QStringLiteral("debe informar la fecha de la ultima visita, o fecha inicial");
    const QString sinHoras = QStringLiteral("Debe informar las horas semanales de uso del equipo.");
    struct Caso {
        const char* nombre;
        Mantenimiento entrada; // HsActuales, HsMant, HsSem, FhUlt, FhProx, HsMantEsp, FhUltEsp, FhProxEsp
        QString proximo, proximoEsp;
        QStringList mensajes;
    };
    const QList<Caso> casos = {
        {"ejemplo: 250 h a 40 h por semana",
         {"", "250", "40", "01/03/2024", "", "1000", "01/03/2024", ""},
         "14/04/2024",
         "23/08/2024",
         {}},
        {"2,5 dias van al par de abajo",
         {"", "10", "28", "01/03/2024", "", "14", "01/03/2024", ""},
         "03/03/2024",
         "05/03/2024",
         {}},
        {"horas de mantenimiento 0: la misma fecha", {"", "0", "40", "10/03/2026", "", "", "", "x"}, "10/03/2026", "x", {}},
        {"sin ultima visita: aviso y sigue con la completa",
         {"", "250", "40", "", "viejo", "70", "01/01/2026", ""},
         "viejo",
         "13/01/2026",
         {sinFecha}},
        {"completa sin fecha: termina callado", {"", "70", "40", "01/01/2026", "", "70", "no", "z"}, "13/01/2026", "z", {}},
        {"horas semanales 0: aviso, no error",
         {"", "250", "0", "01/03/2024", "p", "1000", "01/03/2024", "q"},
         "p",
         "q",
         {sinHoras}},
        {"horas semanales vacias y sin fechas", {"", "250", "", "", "p", "", "", "q"}, "p", "q", {sinFecha}},
        {"coma decimal", {"", "12,5", "17,5", "28/02/2024", "", "", "", ""}, "04/03/2024", "", {}},
    };
    for (const Caso& c : casos) {
        dlg->clear();
        Mantenimiento m = c.entrada;
        news::CalculaVisita(m);
        EXPECT_EQ(m.FhProximoMantenimiento, c.proximo) << c.nombre;
        EXPECT_EQ(m.FhProximoMantenimientoEsp, c.proximoEsp) << c.nombre;
        QStringList vistos;
        for (const auto& q : dlg->questions()) {
            vistos << q.prompt;
            EXPECT_EQ(q.title, "Atencion") << c.nombre;
        }
        EXPECT_EQ(vistos, c.mensajes) << c.nombre;
    }
}

TEST(Cronometro, PlayPauseStopWithTheTextsShown) {
    qint64 ms = 0;
    QTime hora(9, 0, 0);
    news::Cronometro c;
    c.setRelojes([&] { return ms; }, [&] { return hora; });
    c.Reinicia();
    EXPECT_EQ(c.Inicio(), "00:00:00");
    EXPECT_EQ(c.Fin(), "00:00:00");
    EXPECT_EQ(c.Tiempo(), "00:00:00");

    c.Play();
    EXPECT_TRUE(c.Activo());
    EXPECT_EQ(c.Inicio(), "09:00:00");
    EXPECT_EQ(c.Fin(), "...");
    // Late ticks lose nothing: the time is measured.
    ms = 2500;
    c.Tick();
    EXPECT_EQ(c.Tiempo(), "00:00:02");
    ms = 65200;
    c.Tick();
    EXPECT_EQ(c.Tiempo(), "00:01:05");

    // Paused: the display blinks and the time stands still.
    c.Pausa();
    EXPECT_TRUE(c.Pausado());
    ms = 66000;
    c.Tick();
    EXPECT_EQ(c.Tiempo(), "");
    ms = 300000;
    c.Tick();
    EXPECT_EQ(c.Tiempo(), "00:01:05");
    ms = 301000;
    c.Tick();
    EXPECT_EQ(c.Tiempo(), "");
    // Resumed in the blank phase: counting goes on from where the pause began.
    c.Pausa();
    ms = 311000;
    c.Tick();
    EXPECT_EQ(c.Tiempo(), "00:01:15");

    // Paused again and stopped in the blank phase: the time worked is what stays shown.
    c.Pausa();
    c.Tick();
    EXPECT_EQ(c.Tiempo(), "");
    hora = QTime(9, 5, 30);
    c.Stop();
    EXPECT_FALSE(c.Activo());
    EXPECT_FALSE(c.Pausado());
    EXPECT_EQ(c.Fin(), "09:05:30");
    EXPECT_EQ(c.Tiempo(), "00:01:15");
    ms = 900000;
    c.Tick();
    EXPECT_EQ(c.Tiempo(), "00:01:15");

    // A second run starts again from zero; past a day the hours go on.
    c.Play();
    EXPECT_EQ(c.Tiempo(), "00:00:00");
    ms += qint64(25) * 3600 * 1000 + 61000;
    c.Tick();
    EXPECT_EQ(c.Tiempo(), "25:01:01");
}

} // namespace
