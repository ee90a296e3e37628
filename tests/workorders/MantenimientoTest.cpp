// Planned maintenance of units: the step a finished order stands for and the next three due
// maintenances projected from the unit's plan.
#include "OrdenesFixture.h"

#include "workorders/ABM_Varios.h"
#include "workorders/V_MA_MANT.h"

#include <gtest/gtest.h>

namespace ordenestest {
namespace {

TEST(MantenimientoCalculos, HorasDiasBandasYVencimientos) {
    const QList<QPair<QString, QString>> horas = {{"36", "2"}, {"60", "2"}, {"84", "4"},   {"12", "0"},
                                                  {"13", "1"}, {"", "0"},   {"2160", "90"}};
    for (const auto& [h, d] : horas) EXPECT_EQ(V_MA_MANT::HorasADias(h), d) << h.toStdString();

    EXPECT_TRUE(V_MA_MANT::EnRangoHoras("200", "300", "200"));
    EXPECT_TRUE(V_MA_MANT::EnRangoHoras("200", "300", "300"));
    EXPECT_FALSE(V_MA_MANT::EnRangoHoras("200", "300", "301"));
    EXPECT_FALSE(V_MA_MANT::EnRangoHoras("", "300", "250"));

    const QDate hoy(2026, 12, 14);
    struct Caso {
        const char* lectura;
        const char* ultimo;
        const char* cadaHs;
        const char* cadaMes;
        bool vencido;
        bool porHoras;
    };
    const Caso casos[] = {
        {"100", "10/12/2026", "96", "", true, true}, // 4 days = 96 hours
        {"100", "11/12/2026", "96", "", false, false}, // 72 hours
        {"100", "30/09/2026", "", "3", true, false}, // the day of the month plays no part
        {"100", "01/10/2026", "100000", "3", false, false},
        {"100", "01/09/2026", "100000", "3", true, false},
        {"", "01/01/2020", "1", "1", false, false}, // no reading
        {"100", "", "1", "1", false, false}, // no last date
        {"100", "01/01/2020", "", "", false, false},
    };
    for (const Caso& c : casos) {
        bool porHoras = true;
        EXPECT_EQ(V_MA_MANT::MantenimientoVencido(c.lectura, c.ultimo, c.cadaHs, c.cadaMes, porHoras, hoy), c.vencido)
            << c.ultimo << " " << c.cadaHs << " " << c.cadaMes;
        EXPECT_EQ(porHoras, c.porHoras) << c.ultimo;
    }
}

class MantenimientoTest : public OrdenesFixture {
protected:
    void SetUp() override {
        OrdenesFixture::SetUp();
        V_MA_MANT::Instala();
    }
    void unidad(const QString& codigo, const QString& plan, const QVariant& ultimo, const QString& aceite = "0") {
        sqlite("INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, DESCRIPCION, IDMantenimiento, HsActuales, "
               "FhUltimoMantenimiento, Aceite, FHProximoMantenimiento3, TProxMantenimiento3) VALUES "
               "(?, 'Autoelevador', ?, 0, ?, ?, '2020-01-01', 'anterior')",
               {codigo.leftJustified(25), plan, ultimo, aceite});
    }
    void paso(const QString& plan, int sec, const QString& nombre, const QVariant& desde, const QVariant& hasta,
              const QVariant& cadaHs = QVariant(), const QVariant& cadaMes = QVariant(), const QVariant& alas = QVariant(),
              int activo = 1) {
        sqlite("INSERT INTO MA_PROGRAMACION_MANTENIMIENTO (Codigo, SECUENCIA, ACTIVO, Mantenimiento, Alas, HsDesde, "
               "HsHasta, CadaHs, CadaMes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {plan, sec, activo, nombre, alas, desde, hasta, cadaHs, cadaMes});
    }
    // Finishes a work order of the unit with the reading.
    void finaliza(const QString& ot, const QString& codigo, int hs) {
        orden(ot);
        sqlite("UPDATE V_MV_CPTE SET CODIGOMANT = ?, HS = ? WHERE IDCOMPROBANTE = ?", {codigo, hs, ot});
        QString tc = "OT", o = ot, comp = "0", mensaje, tarea, fila, fecha;
        ASSERT_TRUE(ABM_Varios::OtFinalizaTareas(tc, o, comp, mensaje, tarea, fila, fecha, true)) << mensaje.toStdString();
    }
    QString estado(const QString& codigo) {
        return valor("SELECT HsActuales || '|' || ifnull(tultmantenimiento,'') || '|' || "
                     "strftime('%Y-%m-%d', FhUltimoMantenimiento) || '|' || ifnull(UltimaSecuencia,'') FROM "
                     "V_MA_MANTENIMIENTOS WHERE trim(CODIGO) = ?",
                     {codigo})
            .toString();
    }
    QStringList proximos(const QString& codigo) {
        QStringList r;
        for (const char* s : {"", "2", "3"}) {
            const QString n = QString::fromLatin1(s).isEmpty() ? "1" : QString::fromLatin1(s);
            r << valor(QStringLiteral("SELECT strftime('%Y-%m-%d', FHProximoMantenimiento%1) || ' ' || "
                                      "TProxMantenimiento%2 FROM V_MA_MANTENIMIENTOS WHERE trim(CODIGO) = ?")
                           .arg(QString::fromLatin1(s), n),
                       {codigo})
                     .toString();
        }
        return r;
    }
    static QString dia(const QDate& d) { return d.toString(Qt::ISODate); }
};

TEST_F(MantenimientoTest, CierreAvanzaElPlanPorHorometro) {
    paso("P1", 1, "Service 250", 200, 300);
    paso("P1", 2, "Service 500", 450, 550);
    paso("P1", 3, "Service 750", 700, 800);
    paso("P1", 4, "Service 1000", 950, 1050);
    paso("P1", 5, "Revisión 'anual'", QVariant(), QVariant(), QVariant(), 12);
    unidad("AUTOELEVADOR 3", "P1", "2026-06-01");

    finaliza("000100000070X", "AUTOELEVADOR 3", 480);
    // 480 hours fall in the band of step 2; finished today (server date 14/12/2026).
    EXPECT_EQ(estado("AUTOELEVADOR 3"), "480|Service 500|2026-12-14|2");
    // Steps 3, 4 and 5, each dated from the one before: 700 h = 29 days, 950 h = 40 days, 12
    // months = 360 days.
    const QDate d1 = QDate(2026, 12, 14).addDays(29), d2 = d1.addDays(40), d3 = d2.addDays(360);
    EXPECT_EQ(proximos("AUTOELEVADOR 3"),
              (QStringList{dia(d1) + " Service 750", dia(d2) + " Service 1000", dia(d3) + " Revisión 'anual'"}));
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(MantenimientoTest, CierreAvanzaElPlanPorMeses) {
    paso("P2", 1, "Service trimestral", QVariant(), QVariant(), QVariant(), 3);
    paso("P2", 2, "Service anual", QVariant(), QVariant(), QVariant(), 12);
    unidad("GRUPO 7", "P2", "2026-08-10"); // four months before today: due

    finaliza("000100000071X", "GRUPO 7", 100);
    EXPECT_EQ(estado("GRUPO 7"), "100|Service trimestral|2026-12-14|1");
    // Step 2 (360 days); then the plan's first step with an interval (90 days), twice.
    const QDate d1 = QDate(2026, 12, 14).addDays(360), d2 = d1.addDays(90), d3 = d2.addDays(90);
    EXPECT_EQ(proximos("GRUPO 7"),
              (QStringList{dia(d1) + " Service anual", dia(d2) + " Service trimestral", dia(d3) + " Service trimestral"}));

    // Not due yet: the search stops at the first step with an interval and writes "1".
    sqlite("UPDATE V_MA_MANTENIMIENTOS SET FhUltimoMantenimiento = '2026-11-20' WHERE trim(CODIGO) = 'GRUPO 7'");
    QString tipo = "sin cambio";
    V_MA_MANT::RegistrarLecturaMantenimiento("GRUPO 7", "14/12/26 10:30", 0, false, tipo);
    EXPECT_EQ(tipo, "");
    EXPECT_EQ(estado("GRUPO 7"), "0||2026-12-14|1");
}

TEST_F(MantenimientoTest, LecturaCeroSinPlanYPlanSinIntervalos) {
    paso("P3", 1, "Service 250", 200, 300);
    unidad("TORNO 1", "P3", QVariant());
    unidad("TORNO 2", QString(), QVariant());

    // A reading of zero stores the reading and projects nothing.
    QString tipo;
    V_MA_MANT::RegistrarLecturaMantenimiento("TORNO 1", "14/12/26 10:30", 0, false, tipo);
    EXPECT_EQ(proximos("TORNO 1")[2], "2020-01-01 anterior");
    EXPECT_TRUE(dlg->questions().isEmpty());

    // No plan: nothing chosen, nothing projected.
    tipo.clear();
    V_MA_MANT::RegistrarLecturaMantenimiento("TORNO 2", "14/12/26 10:30", 250, false, tipo);
    EXPECT_EQ(estado("TORNO 2"), "250||2026-12-14|");
    EXPECT_TRUE(dlg->questions().isEmpty());

    // A plan without any step that has an interval: the look-up for the second slot finds
    // nothing and the projection's error dialog appears; the reading stays stored.
    dlg->queueAnswer(3);
    V_MA_MANT::RegistrarLecturaMantenimiento("TORNO 1", "14/12/26 10:30", 250, false, tipo);
    EXPECT_EQ(estado("TORNO 1"), "250|Service 250|2026-12-14|1");
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].title.contains("ActualizaMantenimientoProgramado"));
    EXPECT_EQ(proximos("TORNO 1")[2], "2020-01-01 anterior");
}

TEST_F(MantenimientoTest, MarcaDeAceiteRepiteElUltimoPaso) {
    paso("P4", 3, "Aceite", QVariant(), QVariant(), 250);
    paso("P4", 4, "Filtros", QVariant(), QVariant(), 500);
    unidad("CAMION 9", "P4", "2026-12-01", "1");
    sqlite("UPDATE V_MA_MANTENIMIENTOS SET UltimaSecuencia = '4', HsActuales = 900 WHERE trim(CODIGO) = 'CAMION 9'");
    V_MA_MANT::ActualizaMantenimientoProgramado("CAMION 9");
    // Step 4 itself (500 h = 21 days), then the plan's first step with an interval (250 h = 10
    // days); for the third, step 2 does not exist and no step with an interval lies above 4, so the
    // first step with an interval again.
    const QDate d1 = QDate(2026, 12, 1).addDays(21), d2 = d1.addDays(10), d3 = d2.addDays(10);
    EXPECT_EQ(proximos("CAMION 9"), (QStringList{dia(d1) + " Filtros", dia(d2) + " Aceite", dia(d3) + " Aceite"}));
}

} // namespace
} // namespace ordenestest
