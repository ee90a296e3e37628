// Schedules: expansion into occurrence rows, the start-up pass, and work orders generated from
// pending occurrences.
#include "OrdenesFixture.h"

#include "base/ScriptedDialogs.h"
#include "support/OtroPuesto.h"
#include "workorders/ABM_Varios.h"
#include "workorders/FrmOTCronoAuto.h"
#include "workorders/FrmOTCronograma.h"
#include "workorders/ModCronogramasOT.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QLineEdit>

#include <functional>
#include <gtest/gtest.h>

namespace ordenestest {
namespace {

class CronogramasTest : public OrdenesFixture {
protected:
    void maestro(const QString& ot, const QString& frec, const QVariant& cada, const QVariant& rep, const QString& inicio) {
        sqlite("INSERT INTO V_MV_CRONOGRAMA (Cuenta, CodigoMant, IdComprobante, Frecuencia, CADA, Fecha_Inicio, "
               "Repeticiones, Total_Repeticiones, Principal) VALUES ('1120100001', '', ?, ?, ?, ?, ?, 0, 1)",
               {ot, frec, cada, inicio, rep});
    }
    // Occurrence dates "yyyy-mm-dd hh:mm" in repetition order.
    QStringList fechas(const QString& ot) {
        const QString t = valor("SELECT group_concat(f, ';') FROM (SELECT strftime('%Y-%m-%d %H:%M', Fecha_Inicio) "
                                "AS f FROM V_MV_CRONOGRAMA WHERE IdComprobanteOrigen = ? ORDER BY "
                                "Total_Repeticiones)",
                                {ot})
                              .toString();
        return t.isEmpty() ? QStringList() : t.split(';');
    }
};

TEST_F(CronogramasTest, TablaDeCronogramasSeExpandeEnSusRepeticiones) {
    struct Caso {
        const char* nombre;
        const char* frec;
        QVariant cada;
        QVariant rep;
        const char* inicio;
        QStringList esperado; // first dates
        int cantidad;
    };
    const QList<Caso> casos = {
        {"mensual desde el 31",
         "M",
         1,
         5,
         "2025-01-31 08:30:45",
         {"2025-02-28 08:30", "2025-03-28 08:30", "2025-04-28 08:30", "2025-05-28 08:30", "2025-06-28 08:30"},
         5},
        {"mensual bisiesto",
         "m",
         1,
         3,
         "2024-01-31 00:00:00",
         {"2024-02-29 00:00", "2024-03-29 00:00", "2024-04-29 00:00"},
         3},
        {"anual desde 29 de febrero",
         "A",
         1,
         3,
         "2024-02-29 10:00:00",
         {"2025-02-28 10:00", "2026-02-28 10:00", "2027-02-28 10:00"},
         3},
        {"semanal", "S", 1, 3, "2026-12-01 09:15:00", {"2026-12-08 09:15", "2026-12-15 09:15", "2026-12-22 09:15"}, 3},
        {"cada dos dias cruzando el año",
         "D",
         2,
         3,
         "2026-12-30 07:00:00",
         {"2027-01-01 07:00", "2027-01-03 07:00", "2027-01-05 07:00"},
         3},
        {"trimestral",
         "M",
         3,
         4,
         "2026-11-30 00:00:00",
         {"2027-02-28 00:00", "2027-05-28 00:00", "2027-08-28 00:00", "2027-11-28 00:00"},
         4},
        {"cero repeticiones da la primera", "D", 1, 0, "2026-06-01 00:00:00", {"2026-06-02 00:00"}, 1},
        {"cada cero", "D", 0, 5, "2026-06-01 00:00:00", {}, 0},
        {"cada negativo", "D", -1, 5, "2026-06-01 00:00:00", {}, 0},
        {"cada vacio", "D", QVariant(), 5, "2026-06-01 00:00:00", {}, 0},
        {"unidad desconocida", "X", 1, 5, "2026-06-01 00:00:00", {}, 0},
        {"primer paso en 2009", "M", 1, 24, "2009-11-15 00:00:00", {}, 0},
        {"tope de 999", "D", 1, 1500, "2026-01-01 00:00:00", {"2026-01-02 00:00"}, 999},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QString ot = QStringLiteral("0001%1X").arg(++n, 8, 10, QLatin1Char('0'));
        maestro(ot, c.frec, c.cada, c.rep, c.inicio);
        ModCronogramasOT::RegenerarCronograma(ot, false);
        const QStringList f = fechas(ot);
        EXPECT_EQ(f.size(), c.cantidad) << c.nombre;
        EXPECT_EQ(f.mid(0, c.esperado.size()), c.esperado) << c.nombre;
    }
    EXPECT_EQ(
        valor("SELECT MAX(Total_Repeticiones) FROM V_MV_CRONOGRAMA WHERE IdComprobanteOrigen = '000100000013X'").toInt(),
        999);
    EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "IdComprobanteOrigen = '000100000013X' AND Repeticiones <> 1500"), 0);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(CronogramasTest, ArranqueAgregaHastaUnAnioYRespetaFilasExistentes) {
    orden("000100000050X");
    maestro("000100000050X", "D", 1, 999, "2026-12-14 08:00:00"); // server now: 14/12/2026 10:30
    maestro("000100000051X", "M", 1, 10, "2026-01-10 08:00:00"); // its template order does not exist
    orden("000100000052X");
    maestro("000100000052X", "M", 1, 10, "2026-01-10 08:00:00");

    ModCronogramasOT::ControlarCronogramas();
    // Days up to one year after the server's now: 15/12/2026 to 14/12/2027.
    const QStringList diario = fechas("000100000050X");
    ASSERT_EQ(diario.size(), 365);
    EXPECT_EQ(diario.last(), "2027-12-14 08:00");
    EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "IdComprobanteOrigen = '000100000051X'"), 0);
    EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "Principal = 1 AND usuarios_si_fin = '14/12/26'"), 3);

    // Occurrence 5 deleted elsewhere and occurrence 4 moved: the next pass writes 5 again one step
    // after the moved 4, and adds nothing else.
    sqlite("DELETE FROM V_MV_CRONOGRAMA WHERE IdComprobanteOrigen = '000100000052X' AND Total_Repeticiones = 5");
    sqlite("UPDATE V_MV_CRONOGRAMA SET Fecha_Inicio = '2026-05-20 08:00:00' WHERE IdComprobanteOrigen = "
           "'000100000052X' AND Total_Repeticiones = 4");
    const qint64 antes = cuenta("V_MV_CRONOGRAMA");
    ModCronogramasOT::ControlarCronogramas();
    EXPECT_EQ(cuenta("V_MV_CRONOGRAMA"), antes + 1);
    const QStringList mensual = fechas("000100000052X");
    ASSERT_EQ(mensual.size(), 10);
    EXPECT_EQ(mensual.mid(2, 4),
              (QStringList{"2026-04-10 08:00", "2026-05-20 08:00", "2026-06-20 08:00", "2026-07-10 08:00"}));
    EXPECT_TRUE(dlg->questions().isEmpty());
}

// The stamps are written a few hundred masters per statement: every master of a long list gets
// its stamp, the ones past the first statements too.
TEST_F(CronogramasTest, ArranqueSellaCadaMaestroDeUnaListaLarga) {
    for (int i = 0; i < 1203; ++i)
        maestro(QStringLiteral("0002%1X").arg(i, 8, 10, QLatin1Char('0')), "M", 1, 3, "2026-01-10 08:00:00");
    orden("000200001202X"); // the last one has a template and is expanded
    ModCronogramasOT::ControlarCronogramas();
    EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "Principal = 1 AND usuarios_si_fin = '14/12/26'"), 1203);
    EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "Principal = 1 AND usuarios_si_fin IS NULL"), 0);
    EXPECT_EQ(fechas("000200001202X"), (QStringList{"2026-02-10 08:00", "2026-03-10 08:00", "2026-04-10 08:00"}));
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(CronogramasTest, UnaRepeticionTieneUnaSolaFila) {
    maestro("000100000060X", "D", 1, 3, "2026-06-01 00:00:00");
    ModCronogramasOT::RegenerarCronograma("000100000060X", true);
    // What a second workstation racing the guarded insert would attempt is refused by the index.
    EXPECT_THROW(sqlite("INSERT INTO V_MV_CRONOGRAMA (IdComprobante, IdComprobanteOrigen, Total_Repeticiones) "
                        "VALUES ('0', '000100000060X', 2)"),
                 std::exception);
    EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "IdComprobanteOrigen = '000100000060X'"), 3);
}

class GeneracionTest : public CronogramasTest {
protected:
    void SetUp() override {
        CronogramasTest::SetUp();
        sqlite("DELETE FROM V_TA_CPTE WHERE CODIGO = 'OT'");
        sqlite("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, SISTEMA, LETRAS, X_SUC_DEFAULT, X_NRO_DESDE, "
               "X_NRO_HASTA, X_ULTIMO_NRO) VALUES ('OT', 1, 'ORDEN DE TRABAJO', 'PRODUCCIÓN', 'X', '0002', 1, "
               "99999999, 40)");
        orden(plantilla, false, true);
        sqlite("UPDATE V_MV_CPTE SET FECHAESTINICIO = '2026-11-14 00:00:00', COMENTARIOS = 'Service mensual', "
               "CODIGOMANT = 'AUTOELEVADOR 3' WHERE IDCOMPROBANTE = ?",
               {plantilla});
        tarea(plantilla, "  12");
        tarea(plantilla, "  13");
        sqlite("INSERT INTO V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, TIPO_OBS, OBSERVACION) VALUES "
               "('OT', ?, 'OC', 'llevar filtros'), ('OT', ?, 'OI', 'interna')",
               {plantilla, plantilla});
        maestro(plantilla, "M", 1, 3, "2026-11-14 00:00:00");
        ModCronogramasOT::RegenerarCronograma(plantilla, false); // 14/12/2026, 14/01/2027, 14/02/2027
    }
    const QString plantilla = QStringLiteral("000100000007X");
};

TEST_F(GeneracionTest, GeneraCadaOrdenUnaVezConSusTareasNumeroYAgenda) {
    int generadas = 0, fallidas = 0;
    ASSERT_TRUE(ModCronogramasOT::GenerarOTsPendientes(plantilla, "15/01/2027", &generadas, &fallidas));
    EXPECT_EQ(generadas, 2);
    EXPECT_EQ(fallidas, 0);
    EXPECT_TRUE(dlg->questions().isEmpty());

    // Numbered from the book, which moved past the numbers used.
    EXPECT_EQ(valor("SELECT group_concat(IdComprobante, ';') FROM (SELECT IdComprobante FROM V_MV_CRONOGRAMA WHERE "
                    "IdComprobanteOrigen = ? ORDER BY Total_Repeticiones)",
                    {plantilla})
                  .toString(),
              "000200000040X;000200000041X;0");
    EXPECT_EQ(valor("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'OT'").toInt(), 42);
    const QString nueva = "000200000040X"; // the user's branch, the book's next number
    EXPECT_EQ(valor("SELECT strftime('%Y-%m-%d', FECHA) || '|' || FINALIZADA || '|' || COMPROBANTEORIGEN || '|' || "
                    "TCORIGEN || '|' || USUARIO || '|' || SUCURSAL || NUMERO || LETRA FROM V_MV_CPTE WHERE "
                    "IDCOMPROBANTE = ?",
                    {nueva})
                  .toString(),
              "2026-12-14|0|000100000007X|OT|Automatico 14/12/26 10:30|000200000040X");
    EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '000200000040X'"), 2);
    EXPECT_EQ(cuenta("V_MV_CPTE_OBSERV", "IDCOMPROBANTE = '000200000040X'"), 1);
    EXPECT_EQ(cuenta("V_MV_CPTE_OBSERV", "IDCOMPROBANTE = '000200000040X' AND TIPO_OBS = 'OC'"), 1);
    // The calendar entry carries the new order's own number, at 10:00 of the day for a template
    // without a start time.
    EXPECT_EQ(valor("SELECT strftime('%Y-%m-%d %H:%M', StartDateTime) FROM CalendarEvents WHERE IdComprobante = ?", {nueva})
                  .toString(),
              "2026-12-14 10:00");
    EXPECT_EQ(cuenta("CalendarEvents", "IdComprobante = '000100000007X'"), 0);

    // A second run finds nothing pending up to the same date.
    ASSERT_TRUE(ModCronogramasOT::GenerarOTsPendientes(plantilla, "15/01/2027", &generadas, &fallidas));
    EXPECT_EQ(generadas, 0);
    EXPECT_EQ(cuenta("V_MV_CPTE", "COMPROBANTEORIGEN = '000100000007X'"), 2);
}

// The template stored right-aligned ("  OT"), as other programs of the suite store it: the start-up
// pass expands its schedule, the generation dialog lists it, the schedule dialog loads it, and its
// orders are generated with its task lines.
TEST_F(GeneracionTest, PlantillaGuardadaAlineadaALaDerecha) {
    sqlite("UPDATE V_MV_CPTE SET TC = '  OT' WHERE IDCOMPROBANTE = ?", {plantilla});
    sqlite("UPDATE V_MV_CPTETAREAS SET TC = '  OT' WHERE IDCOMPROBANTE = ?", {plantilla});
    sqlite("DELETE FROM V_MV_CRONOGRAMA WHERE IdComprobanteOrigen = ?", {plantilla});
    ModCronogramasOT::ControlarCronogramas();
    EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "IdComprobanteOrigen = '000100000007X'"), 3);

    workorders::FrmOTCronoAuto a;
    a.Form_Load();
    EXPECT_EQ(a.OrdenesListadas(), QStringList{plantilla});
    workorders::FrmOTCronograma c;
    c.nroOt = plantilla;
    c.CargarOT();
    EXPECT_EQ(c.TxtFields[1]->text(), "3");
    EXPECT_EQ(c.Grilla()->rowCount(), 3);
    EXPECT_TRUE(dlg->questions().isEmpty());

    int generadas = 0, fallidas = 0;
    ASSERT_TRUE(ModCronogramasOT::GenerarOTsPendientes(plantilla, "15/01/2027", &generadas, &fallidas));
    EXPECT_EQ(generadas, 2);
    EXPECT_EQ(fallidas, 0);
    EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '000200000040X'"), 2);
}

// Another workstation changes the first occurrence (14/12/2026) after "Aceptar" read the pending
// ones and before the generation's write: the order is made from the occurrence as stored then.
class GeneracionEntrePuestos : public GeneracionTest {
protected:
    void SetUp() override {
        enArchivos = true;
        GeneracionTest::SetUp();
    }
};

TEST_F(GeneracionEntrePuestos, LaOrdenSeHaceConLaRepeticionComoEstaAlGrabar) {
    struct Caso {
        const char* nombre;
        const char* otro;
        const char* fecha; // the generated order's date; "" none
    } const casos[] = {
        {"moved earlier", "UPDATE V_MV_CRONOGRAMA SET Fecha_Inicio = '2026-12-11 00:00:00' WHERE ID = ?", "2026-12-11"},
        {"moved past the date asked", "UPDATE V_MV_CRONOGRAMA SET Fecha_Inicio = '2026-12-20 00:00:00' WHERE ID = ?", ""},
        {"deleted", "DELETE FROM V_MV_CRONOGRAMA WHERE ID = ?", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sqlite("DELETE FROM V_MV_CPTE WHERE COMPROBANTEORIGEN = ?", {plantilla});
        sqlite("DELETE FROM CalendarEvents");
        sqlite("DELETE FROM V_MV_CRONOGRAMA WHERE IdComprobanteOrigen = ?", {plantilla});
        ModCronogramasOT::RegenerarCronograma(plantilla, false);
        const QVariant primera =
            valor("SELECT ID FROM V_MV_CRONOGRAMA WHERE IdComprobanteOrigen = ? AND Total_Repeticiones = 1", {plantilla});
        testsupport::OtroPuesto otro(QStringLiteral("BEGIN"), [&] { sqlite(c.otro, {primera}); });
        int generadas = -1, fallidas = -1;
        ASSERT_TRUE(ModCronogramasOT::GenerarOTsPendientes(plantilla, "15/12/2026", &generadas, &fallidas));
        ASSERT_TRUE(otro.actuo());
        EXPECT_EQ(generadas, *c.fecha ? 1 : 0);
        const QString nueva = valor("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE COMPROBANTEORIGEN = ?", {plantilla}).toString();
        if (!*c.fecha) {
            EXPECT_TRUE(nueva.isEmpty()) << nueva.toStdString();
            EXPECT_EQ(cuenta("CalendarEvents", "1 = 1"), 0);
            continue;
        }
        EXPECT_EQ(valor("SELECT strftime('%Y-%m-%d', FECHA) || '|' || strftime('%Y-%m-%d', FECHAESTINICIO) FROM V_MV_CPTE "
                        "WHERE IDCOMPROBANTE = ?",
                        {nueva})
                      .toString()
                      .toStdString(),
                  std::string(c.fecha) + '|' + c.fecha);
        EXPECT_EQ(valor("SELECT strftime('%Y-%m-%d', StartDateTime) FROM CalendarEvents WHERE IdComprobante = ?", {nueva})
                      .toString()
                      .toStdString(),
                  c.fecha);
        EXPECT_EQ(valor("SELECT IdComprobante FROM V_MV_CRONOGRAMA WHERE ID = ?", {primera}).toString().toStdString(),
                  nueva.toStdString());
    }
}

TEST_F(GeneracionTest, HorizonteDelDiaYFechasInvalidas) {
    sqlite("UPDATE V_MV_CRONOGRAMA SET Fecha_Inicio = '2026-12-14 09:00:00' WHERE Total_Repeticiones = 1");
    int generadas = -1;
    for (const char* mala : {"31/02/2027", "mañana", "15/13/2027"}) {
        dlg->clear();
        EXPECT_FALSE(ModCronogramasOT::GenerarOTsPendientes(plantilla, mala, &generadas)) << mala;
        ASSERT_EQ(dlg->questions().size(), 1) << mala;
        EXPECT_TRUE(dlg->questions()[0].prompt.startsWith("La fecha hasta la que se generan")) << mala;
    }
    EXPECT_EQ(cuenta("V_MV_CPTE", "COMPROBANTEORIGEN = '000100000007X'"), 0);

    // The horizon is the start of its day: 09:00 today waits.
    ASSERT_TRUE(ModCronogramasOT::GenerarOTsPendientes(plantilla, "14/12/2026", &generadas));
    EXPECT_EQ(generadas, 0);
    // No lead configured: today at 00:00.
    sqlite("DELETE FROM TA_CONFIGURACION WHERE Clave = 'OTDiasAnticipados'");
    ASSERT_TRUE(ModCronogramasOT::GenerarOTsPendientes(plantilla, "", &generadas));
    EXPECT_EQ(generadas, 0);
    // A lead of 31 days reaches 14/01/2027 00:00, which is taken.
    sqlite("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('OTDiasAnticipados', '31')");
    ASSERT_TRUE(ModCronogramasOT::GenerarOTsPendientes(plantilla, "", &generadas));
    EXPECT_EQ(generadas, 2);
}

TEST_F(GeneracionTest, PlantillaAnuladaNoGeneraYFalloDeshaceTodo) {
    sqlite("UPDATE V_MV_CPTE SET ANULADA = 1 WHERE IDCOMPROBANTE = ?", {plantilla});
    int generadas = -1;
    ASSERT_TRUE(ModCronogramasOT::GenerarOTsPendientes(plantilla, "15/01/2027", &generadas));
    EXPECT_EQ(generadas, 0);
    EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "IdComprobanteOrigen = '000100000007X' AND IdComprobante = '0'"), 3);
    sqlite("UPDATE V_MV_CPTE SET ANULADA = 0 WHERE IDCOMPROBANTE = ?", {plantilla});

    // The copy of the tasks is refused after the header and the calendar entry were written.
    sqlite("CREATE TRIGGER TR_PRUEBA BEFORE INSERT ON V_MV_CPTETAREAS WHEN NEW.IDCOMPROBANTE <> '000100000007X' "
           "BEGIN SELECT RAISE(ABORT, 'tareas rechazadas'); END");
    int fallidas = 0;
    ASSERT_TRUE(ModCronogramasOT::GenerarOTsPendientes(plantilla, "15/01/2027", &generadas, &fallidas));
    EXPECT_EQ(generadas, 0);
    EXPECT_EQ(fallidas, 2);
    ASSERT_EQ(dlg->questions().size(), 2);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains("tareas rechazadas"));
    EXPECT_EQ(cuenta("V_MV_CPTE", "COMPROBANTEORIGEN = '000100000007X'"), 0);
    EXPECT_EQ(cuenta("CalendarEvents"), 0);
    EXPECT_EQ(cuenta("V_MV_CPTE_OBSERV", "IDCOMPROBANTE <> '000100000007X'"), 0);
    EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "IdComprobanteOrigen = '000100000007X' AND IdComprobante = '0'"), 3);
    EXPECT_EQ(valor("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'OT'").toInt(), 40);
}

} // namespace
} // namespace ordenestest

namespace ordenestest {
namespace {

TEST_F(GeneracionTest, DialogoDeGeneracionListaYGeneraHastaLaFecha) {
    maestro("000100000090X", "M", 1, 3, "2026-11-14 00:00:00"); // its template order does not exist
    orden("000100000091X");
    sqlite("INSERT INTO V_MV_CRONOGRAMA (IdComprobante, Frecuencia, CADA, Repeticiones, Principal) VALUES "
           "('000100000091X', 'M', 1, 3, 0)"); // origin box cleared: not a master

    workorders::FrmOTCronoAuto f;
    f.Form_Load();
    EXPECT_EQ(f.txtfields[0]->text(), "21/12/2026"); // seven days of lead
    EXPECT_EQ(f.OrdenesListadas(), QStringList{plantilla});
    f.show();
    if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURA_DIR"); !dir.isEmpty())
        f.grab().save(dir + "/FrmOTCronoAuto.png");

    // A horizon that is not a date is told once, before anything runs.
    f.txtfields[0]->setText("32/01/2027");
    f.CmdAceptar_Click();
    EXPECT_FALSE(f.Aceptar);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(cuenta("V_MV_CPTE", "COMPROBANTEORIGEN = '000100000007X'"), 0);

    // The end of the run is told while the dialog still shows it; the dialog closes after.
    class MiraAlAvisar : public base::ScriptedDialogs {
    public:
        std::function<void()> alAvisar;
        int MsgBox(const QString& prompt, int flags, const QString& title) override {
            if (alAvisar) alAvisar();
            return ScriptedDialogs::MsgBox(prompt, flags, title);
        }
    };
    auto* mira = new MiraAlAvisar;
    auto anteriores = base::setDialogs(std::unique_ptr<base::Dialogs>(mira));
    bool vistoAlAvisar = false;
    QString rotuloAlAvisar;
    mira->alAvisar = [&] {
        vistoAlAvisar = f.isVisible();
        rotuloAlAvisar = f.LblGenerando->text();
    };
    f.txtfields[0]->setText("15/01/2027");
    f.CmdAceptar_Click();
    const QList<base::ScriptedDialogs::Question> avisos = mira->questions();
    base::setDialogs(std::move(anteriores));
    EXPECT_TRUE(f.Aceptar);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Generadas, 2);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].prompt.startsWith("PROCESO FINALIZADO")) << avisos[0].prompt.toStdString();
    EXPECT_TRUE(avisos[0].prompt.contains("generadas: 2")) << avisos[0].prompt.toStdString();
    EXPECT_TRUE(vistoAlAvisar);
    EXPECT_EQ(rotuloAlAvisar, "PROCESO FINALIZADO");
    EXPECT_EQ(cuenta("V_MV_CPTE", "COMPROBANTEORIGEN = '000100000007X'"), 2);
}

} // namespace
} // namespace ordenestest

namespace ordenestest {
namespace {

TEST_F(GeneracionTest, DialogoDeCronogramaGuardaLasFechasEditadasDeLaGrilla) {
    workorders::FrmOTCronograma f;
    f.nroOt = plantilla;
    f.CargarOT();
    EXPECT_EQ(f.TxtFields[0]->text(), "1");
    EXPECT_EQ(f.TxtFields[1]->text(), "3");
    EXPECT_EQ(f.CmbFrecuencia->currentText(), "Mes/es");
    EXPECT_TRUE(f.ChkOrigen->isChecked());
    QStandardItemModel* g = f.Grilla();
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->item(2, 2)->text(), "14/02/2027");
    f.show();
    if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURA_DIR"); !dir.isEmpty())
        f.grab().save(dir + "/FrmOTCronograma.png");

    // A cell that is not a number or a date stops the save before anything is written.
    f.TxtFields[1]->setText("5");
    g->item(1, 3)->setText("dos");
    f.CmdCargar_Click();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(valor("SELECT Repeticiones FROM V_MV_CRONOGRAMA WHERE IdComprobante = ?", {plantilla}).toInt(), 3);
    g->item(1, 3)->setText("2");
    g->item(2, 2)->setText("31/02/2027");
    f.CmdCargar_Click();
    ASSERT_EQ(dlg->questions().size(), 2);

    // The edited date of a pending occurrence survives the rebuild of the pending rows; the due
    // occurrence (14/12/2026, within the seven days of lead) becomes an order.
    g->item(2, 2)->setText("20/02/2027");
    f.CmdCargar_Click();
    EXPECT_EQ(dlg->questions().size(), 2);
    EXPECT_EQ(fechas(plantilla).mid(0, 3), (QStringList{"2026-12-14 00:00", "2027-01-14 00:00", "2027-02-20 00:00"}));
    EXPECT_EQ(cuenta("V_MV_CRONOGRAMA", "IdComprobanteOrigen = '000100000007X'"), 5);
    ASSERT_EQ(g->rowCount(), 5);
    EXPECT_NE(g->item(0, 1)->text(), "0");
    EXPECT_EQ(cuenta("V_MV_CPTE", "COMPROBANTEORIGEN = '000100000007X'"), 1);
}

} // namespace
} // namespace ordenestest

namespace ordenestest {
namespace {

// The operator changes the series and saves: the pending dates follow the new series (none of them
// due), and the save writes nothing but the schedule's own rows.
TEST_F(GeneracionTest, CambioDeFrecuenciaQuedaAlGuardar) {
    workorders::FrmOTCronograma f;
    f.nroOt = plantilla;
    f.CargarOT();
    ASSERT_EQ(f.Grilla()->rowCount(), 3);

    struct Paso {
        const char* cada;
        int unidad; // index in the unit combo
        bool acepta; // F2 Aceptar, else Cargar >>>
        QStringList fechas;
    };
    const Paso pasos[] = {
        {"2", 3, false, {"2027-01-14 00:00", "2027-03-14 00:00", "2027-05-14 00:00"}},
        {"1", 4, true, {"2027-11-14 00:00", "2028-11-14 00:00", "2029-11-14 00:00"}},
    };
    for (const Paso& p : pasos) {
        const auto antes = foto();
        f.TxtFields[0]->setText(p.cada);
        f.CmbFrecuencia->setCurrentIndex(p.unidad);
        if (p.acepta) f.CmdAceptar_Click();
        else f.CmdCargar_Click();
        EXPECT_TRUE(dlg->questions().isEmpty()) << dlg->questions().value(0).prompt.toStdString();
        EXPECT_EQ(fechas(plantilla), p.fechas) << p.cada;
        const auto d = cambiosDesde(antes);
        EXPECT_EQ(d.tablas(), QStringList{"V_MV_CRONOGRAMA"}) << d.texto().toStdString();
        EXPECT_EQ(d.borradas("V_MV_CRONOGRAMA"), 3) << d.texto().toStdString();
        EXPECT_EQ(d.insertadas("V_MV_CRONOGRAMA"), 3) << d.texto().toStdString();
        EXPECT_EQ(d.cambiadas("V_MV_CRONOGRAMA"), 1) << d.texto().toStdString(); // the master's series
    }
    EXPECT_TRUE(f.Aceptar);
    EXPECT_EQ(valor("SELECT Frecuencia || CADA || Principal FROM V_MV_CRONOGRAMA WHERE IdComprobante = ?", {plantilla})
                  .toString(),
              "A11");
}

// A finished, invoiced template: the generated order's lines start open, so finishing the new order
// records their hours. On a number already taken, the order takes the branch's highest plus one.
TEST_F(GeneracionTest, OrdenGeneradaNaceAbiertaYConNumeroLibre) {
    sqlite("UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = '2026-11-20 17:00:00', IDESTADO = '   5', "
           "nrofactura = '000100000077A' WHERE IDCOMPROBANTE = ?",
           {plantilla});
    orden("000200000040X"); // the book's number
    orden("000200000041B"); // the branch's highest, under another letter
    const auto antes = foto();
    int generadas = 0;
    ASSERT_TRUE(ModCronogramasOT::GenerarOTsPendientes(plantilla, "15/12/2026", &generadas));
    ASSERT_EQ(generadas, 1);
    const QString nueva = "000200000042X";
    EXPECT_EQ(valor("SELECT IdComprobante FROM V_MV_CRONOGRAMA WHERE IdComprobanteOrigen = ? AND Total_Repeticiones = 1",
                    {plantilla})
                  .toString(),
              nueva);
    EXPECT_EQ(valor("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'OT'").toInt(), 43);
    EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '" + nueva +
                                            "' AND FECHAREALFIN IS NULL AND IDESTADO IS NULL AND nrofactura IS NULL"),
              2);
    const auto d = cambiosDesde(antes);
    EXPECT_EQ(d.tablas(), (QStringList{"CalendarEvents", "V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_CPTE_OBSERV",
                                       "V_MV_CRONOGRAMA", "V_TA_CPTE"}))
        << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("V_MV_CPTE"), 1);
    EXPECT_EQ(d.cambiadas("V_MV_CPTE") + d.borradas("V_MV_CPTE"), 0);
    EXPECT_EQ(d.insertadas("V_MV_CPTETAREAS"), 2);
    EXPECT_EQ(d.cambiadas("V_MV_CPTETAREAS"), 0); // the template's lines stay as they were

    QString tc = "OT", ot = nueva, comp = "0", mensaje, tarea, id, fin;
    ASSERT_TRUE(ABM_Varios::OtFinalizaTareas(tc, ot, comp, mensaje, tarea, id, fin, true)) << mensaje.toStdString();
    EXPECT_EQ(cuenta("V_MV_DIARIOS", "IDCOMPROBANTE = '" + nueva + "'"), 2);

    // The next one takes the book's next number again.
    ASSERT_TRUE(ModCronogramasOT::GenerarOTsPendientes(plantilla, "15/01/2027", &generadas));
    EXPECT_EQ(valor("SELECT IdComprobante FROM V_MV_CRONOGRAMA WHERE IdComprobanteOrigen = ? AND Total_Repeticiones = 2",
                    {plantilla})
                  .toString(),
              "000200000043X");
}

} // namespace
} // namespace ordenestest
