// The whole conversion of a news record into a task, through the task-entry panel and its real
// save, joined as the program joins them: the task row on a numbered work order, and the news
// record gone; a refused preparation saves nothing and keeps the record.
#include "support/BaseEmpresa.h"
#include "support/ProgramaEnCarpeta.h"

#include "base/Clock.h"
#include "main/ConversionNovedades.h"
#include "news/Novedades.h"
#include "tasks/PanelTareas.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ConversionConTareas : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        dbs = testsupport::iniciaProgramaEnCarpeta(datos);
        ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("ADMIN")));
        const QDateTime ahora(QDate(2026, 3, 10), QTime(9, 0));
        base::Clock::setWorkstationNow(ahora);
        base::Clock::setServerNow(ahora);
        panel = std::make_unique<tasks::PanelTareas>();
        panel->TecnicoUsuario = QStringLiteral("   6");
        news::setEnlaceTareas(programa::EnlaceConversionNovedades([this] { return panel.get(); }));
        dbs->exec(dbs->company(), "INSERT INTO V_TA_TECNICOS (IdTecnico, Nombre) VALUES ('   8', 'MGOMEZ')");
        dbs->exec(dbs->company(),
                  "INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, DETALLE, "
                  "PRIORIDAD, TIEMPO) VALUES (1, '   1', '2026-03-05 16:45:00', 'ADMIN', 'MGOMEZ', '1120100002', '   5', "
                  "'Limpiar filtros de la cámara', 1, '00:40:00')");
        id = dbs->scalar(dbs->company(), "SELECT MAX(ID) FROM MV_AGENDANOVEDADES").toString();
    }
    void TearDown() override {
        news::setEnlaceTareas({});
        panel.reset();
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        dbs.reset();
        base::setDataDirForTests(QString());
        base::Clock::reset();
        ScriptedDialogsFixture::TearDown();
    }
    QVariant valor(const QString& sql) { return dbs->scalar(dbs->company(), sql); }

    QTemporaryDir datos;
    std::unique_ptr<schema::TestDatabases> dbs;
    std::unique_ptr<tasks::PanelTareas> panel;
    QString id;
};

TEST_F(ConversionConTareas, TheTaskIsSavedAndTheNewsRemoved) {
    const qint64 tareas = valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS").toLongLong();
    QStringList vistos;
    ASSERT_EQ(news::ConvertirEnTarea(id), news::Conversion::Convertida) << [&] {
        for (const auto& q : dlg->questions()) vistos << q.prompt;
        return vistos.join('\n').toStdString();
    }();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE ID = " + id).toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS").toLongLong(), tareas + 1);
    const QString fila = valor("SELECT IDTAREA || '|' || IDTECNICO || '|' || PRIORIDAD || '|' || IDCOMPROBANTE FROM "
                               "V_MV_CPTETAREAS ORDER BY ID DESC LIMIT 1")
                             .toString();
    const QStringList partes = fila.split('|');
    ASSERT_EQ(partes.size(), 4);
    EXPECT_EQ(partes.at(0), "   5");
    EXPECT_EQ(partes.at(1), "   8");
    EXPECT_EQ(partes.at(2), "1");
    EXPECT_NE(partes.at(3), tasks::OrdenProvisoria()); // the order got its number
    EXPECT_EQ(valor("SELECT CUENTA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = '" + partes.at(3) + "'").toString(),
              "1120100002");
}

TEST_F(ConversionConTareas, ARefusedPreparationKeepsTheNews) {
    dbs->exec(dbs->company(), "DELETE FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = '999000000000X'");
    dbs->exec(dbs->company(), "UPDATE TA_CONFIGURACION SET VALOR = '' WHERE CLAVE = 'CuentaConsunmidorFinal'");
    const qint64 tareas = valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS").toLongLong();
    EXPECT_EQ(news::ConvertirEnTarea(id), news::Conversion::NoPreparada);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE ID = " + id).toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS").toLongLong(), tareas);
    ASSERT_FALSE(dlg->questions().isEmpty());
    EXPECT_TRUE(dlg->questions().at(0).prompt.startsWith("Debe informar la Cuenta de Consumidor Final"));
}

} // namespace
