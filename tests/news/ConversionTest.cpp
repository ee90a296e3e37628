// Turning a news record into a task: what the task-entry panel receives, the refusals with their
// messages, and the record deleted only after the task save reported success. The task save here
// is a small one of the test's own, writing the task row the panel would.
#include "NovedadesFixture.h"

#include "base/VbError.h"
#include "news/Novedades.h"
#include "platform/ado/Transaction.h"

#include <gtest/gtest.h>

using namespace newstest;
using news::Conversion;

namespace {

class ConvertirEnTarea : public NovedadesFixture {
protected:
    void SetUp() override {
        NovedadesFixture::SetUp();
        // A technician whose name is a user of the system.
        sqlite("INSERT INTO V_TA_TECNICOS (IdTecnico, Nombre) VALUES ('   7', 'MGOMEZ')");
        news::setEnlaceTareas(
            {[this] {
                 ++preparadas;
                 return preparar;
             },
             [this](const news::TareaDesdeNovedad& t, const std::function<void()>& reclamo) {
                 recibida = t;
                 if (!grabar) return false;
                 // As the task save does: the task row and the claim of the news row in one transaction.
                 try {
                     ado::Transaction tx(db().Conexion());
                     db().AbreRecordset("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, "
                                        "DESCRIPCION, IDTECNICO, DESCRIPCIONADICIONAL) VALUES ('OT', '999000000000X', 0, "
                                        "?, ?, ?, ?)",
                                        {t.IdTarea, t.Descripcion, t.IdTecnico, t.Detalle});
                     reclamo();
                     tx.commit();
                     return true;
                 } catch (const base::VbError&) {
                     return false;
                 }
             }});
    }
    void TearDown() override {
        news::setEnlaceTareas({});
        NovedadesFixture::TearDown();
    }
    int preparadas = 0;
    bool preparar = true, grabar = true;
    news::TareaDesdeNovedad recibida;
};

TEST_F(ConvertirEnTarea, SavedTaskTakesTheNewsAway) {
    const qint64 id =
        novedad(3, "2026-03-05 16:45:00", "ADMIN", QStringLiteral("MGOMEZ"), 4, "Cambiar filtros\r\ny limpiar");
    sqlite("UPDATE MV_AGENDANOVEDADES SET TIEMPO = '00:12:34' WHERE ID = ?", {id});
    EXPECT_EQ(news::ConvertirEnTarea(QString::number(id)), Conversion::Convertida);
    EXPECT_EQ(recibida.Fecha, "05/03/2026"); // the date alone
    EXPECT_EQ(recibida.Cuenta, "1120100001");
    EXPECT_EQ(recibida.IdTarea, "   1");
    EXPECT_EQ(recibida.Descripcion, "MANTENIMIENTO PREVENTIVO DE AIRE ACONDICIONADO SPLIT");
    EXPECT_EQ(recibida.IdTecnico, "   7");
    EXPECT_EQ(recibida.Detalle, "Cambiar filtros\r\ny limpiar");
    EXPECT_EQ(recibida.TiempoEstimado, "00:12:34");
    EXPECT_EQ(recibida.Prioridad, 4);
    EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDTECNICO = '   7' AND IDCOMPROBANTE = '999000000000X'"), 1);
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES", QStringLiteral("ID = %1").arg(id)), 0);
    EXPECT_TRUE(mensajes().isEmpty());
}

TEST_F(ConvertirEnTarea, RefusalsLeaveTheNewsAndSaveNothing) {
    const qint64 nadie = novedad(1, "2026-03-05 10:00:00", "ADMIN", QStringLiteral(""), 2);
    const qint64 sinTecnico = novedad(2, "2026-03-05 11:00:00", "ADMIN", QStringLiteral("PGARCIA"), 2);
    const qint64 bueno = novedad(3, "2026-03-05 12:00:00", "ADMIN", QStringLiteral("MGOMEZ"), 2);

    EXPECT_EQ(news::ConvertirEnTarea(QString::number(nadie)), Conversion::SinUsuario);
    EXPECT_EQ(news::ConvertirEnTarea(QString::number(sinTecnico)), Conversion::SinTecnico);
    ASSERT_EQ(dlg->questions().size(), 2);
    EXPECT_EQ(dlg->questions().at(0).prompt, "Para convertir una novedad en tarea deberá asignarle un usuario");
    EXPECT_EQ(dlg->questions().at(0).title, "Aviso al operador!!!");
    EXPECT_EQ(dlg->questions().at(1).prompt,
              "No hay un tecnico u operador asociado al usuario PGARCIA\r\n-Desde Maestros, Tecnicos, deberá relacionar un "
              "tecnico con un usuario del sistema");
    EXPECT_EQ(news::ConvertirEnTarea(QStringLiteral("999999")), Conversion::NoEncontrada);
    EXPECT_EQ(dlg->questions().at(2).prompt,
              "La novedad ya no existe: fue convertida en tarea o borrada desde otro puesto.");

    // A preparation that was refused stops the conversion before anything else.
    preparar = false;
    EXPECT_EQ(news::ConvertirEnTarea(QString::number(bueno)), Conversion::NoPreparada);
    EXPECT_TRUE(recibida.Fecha.isEmpty());
    // A task save that failed keeps the news.
    preparar = true;
    grabar = false;
    EXPECT_EQ(news::ConvertirEnTarea(QString::number(bueno)), Conversion::NoGrabada);
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES"), 3);
    EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '999000000000X'"), 0);
    // The panel is prepared only for a record that passed its checks.
    EXPECT_EQ(preparadas, 2);
}

} // namespace
