// The whole conversion of a news record into a task, through the task-entry panel and its real
// save, joined as the program joins them: the task row on a numbered work order, and the news
// record gone; a refused preparation saves nothing and keeps the record; a refused conversion
// leaves the panel as typed; two workstations converting one record on one company file make one
// task.
#include "support/BaseEmpresa.h"
#include "support/Instantanea.h"
#include "support/ProgramaEnCarpeta.h"

#include "base/Clock.h"
#include "main/ConversionNovedades.h"
#include "news/Novedades.h"
#include "tasks/PanelTareas.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <optional>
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
    // Every table of the company file, for before/after comparisons that let no row change unseen.
    QStringList tablas() {
        QStringList t;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(dbs->company(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) t << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return t;
    }
    testsupport::Instantanea foto() { return testsupport::Instantanea::toma(dbs->company(), tablas()); }
    QStringList campos() {
        QStringList c;
        for (const char* f : {"FECHA", "CUENTA", "IDTAREA", "DESCRIPCION", "IDTECNICO", "TiempoEstimado", "NUMERO"})
            c << panel->texto(QString::fromLatin1(f));
        c << panel->rtxtFields()->toPlainText();
        return c;
    }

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

// Refusals come before the panel is touched: what the operator typed stays. One that passes the
// checks clears the panel for the converted task.
TEST_F(ConversionConTareas, ARefusedConversionLeavesThePanelAsTyped) {
    dbs->exec(dbs->company(),
              "INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, DETALLE, "
              "PRIORIDAD) VALUES (2, '   1', '2026-03-06 10:00:00', 'ADMIN', '', '1120100001', '   5', 'sin usuario', 2), "
              "(3, '   1', '2026-03-06 11:00:00', 'ADMIN', 'JPEREZ', '1120100001', '   5', 'sin tecnico', 2)");
    const QString nadie = valor("SELECT ID FROM MV_AGENDANOVEDADES WHERE Numero = 2").toString();
    const QString sinTecnico = valor("SELECT ID FROM MV_AGENDANOVEDADES WHERE Numero = 3").toString();
    panel->setTexto(QStringLiteral("CUENTA"), QStringLiteral("1120100001"));
    panel->setTexto(QStringLiteral("IDTAREA"), QStringLiteral("12"));
    panel->setTexto(QStringLiteral("DESCRIPCION"), QStringLiteral("Lo que el operador escribía"));
    panel->rtxtFields()->setPlainText(QStringLiteral("observaciones a medio escribir"));
    const QStringList tipeado = campos();
    const auto antes = foto();

    // Another workstation deletes the listed record before this one converts it.
    dbs->exec(dbs->company(), "DELETE FROM MV_AGENDANOVEDADES WHERE ID = " + id);
    const auto trasBorrado = foto();
    struct Caso {
        QString id;
        news::Conversion esperada;
        QString mensaje;
    };
    const Caso casos[] = {
        {nadie, news::Conversion::SinUsuario, "Para convertir una novedad en tarea deberá asignarle un usuario"},
        {sinTecnico, news::Conversion::SinTecnico, "No hay un tecnico u operador asociado al usuario JPEREZ"},
        {id, news::Conversion::NoEncontrada, "La novedad ya no existe: fue convertida en tarea o borrada desde otro puesto."},
    };
    for (const Caso& c : casos) {
        dlg->clear();
        EXPECT_EQ(news::ConvertirEnTarea(c.id), c.esperada) << c.mensaje.toStdString();
        ASSERT_EQ(dlg->questions().size(), 1) << c.mensaje.toStdString();
        EXPECT_TRUE(dlg->questions().at(0).prompt.startsWith(c.mensaje)) << dlg->questions().at(0).prompt.toStdString();
        EXPECT_EQ(campos(), tipeado) << c.mensaje.toStdString();
        const auto d = trasBorrado.cambiosHasta(foto());
        EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    }
    EXPECT_EQ(antes.cambiosHasta(trasBorrado).borradas("MV_AGENDANOVEDADES"), 1);

    // A record that passes the checks: the panel is cleared and filled from it, and the task saved.
    dbs->exec(dbs->company(), "UPDATE MV_AGENDANOVEDADES SET PARA = 'MGOMEZ' WHERE ID = " + nadie);
    dlg->clear();
    EXPECT_EQ(news::ConvertirEnTarea(nadie), news::Conversion::Convertida);
    EXPECT_EQ(panel->texto(QStringLiteral("DESCRIPCION")), valor("SELECT DESCRIPCION FROM V_TA_TAREAS WHERE IDTAREA = '   5'").toString());
    EXPECT_EQ(panel->rtxtFields()->toPlainText(), "sin usuario");
    const auto d = trasBorrado.cambiosHasta(foto());
    EXPECT_EQ(d.borradas("MV_AGENDANOVEDADES"), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("V_MV_CPTETAREAS"), 1) << d.texto().toStdString();
}

// Workstation B converts the record completely while A is converting it (after A's checks, before
// A's task save): A is told the record was already converted, and nothing of A's is stored.
TEST_F(ConversionConTareas, TwoWorkstationsConvertingOneRecordMakeOneTask) {
    const news::EnlaceTareas real = programa::EnlaceConversionNovedades([this] { return panel.get(); });
    std::optional<testsupport::Instantanea> trasB;
    news::setEnlaceTareas({[&] {
                               const bool ok = real.Preparar();
                               // B, on its own connection to the same file: its task and the news row gone.
                               dbs->exec(dbs->company(), "BEGIN IMMEDIATE");
                               dbs->exec(dbs->company(),
                                         "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, "
                                         "DESCRIPCION, IDTECNICO) VALUES ('OT', '000100000777X', 0, '   5', 'de B', '   8')");
                               dbs->exec(dbs->company(), "DELETE FROM MV_AGENDANOVEDADES WHERE ID = " + id);
                               dbs->exec(dbs->company(), "COMMIT");
                               trasB = foto();
                               return ok;
                           },
                           real.Grabar});
    const auto antes = foto();
    EXPECT_EQ(news::ConvertirEnTarea(id), news::Conversion::YaConvertida);
    ASSERT_TRUE(trasB);
    // Only B's conversion is stored: one task, the news row gone once.
    const auto deB = antes.cambiosHasta(*trasB);
    EXPECT_EQ(deB.borradas("MV_AGENDANOVEDADES"), 1) << deB.texto().toStdString();
    const auto deA = trasB->cambiosHasta(foto());
    EXPECT_TRUE(deA.ninguno()) << deA.texto().toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS WHERE IDTAREA = '   5' AND IDTECNICO = '   8'").toInt(), 1);
    ASSERT_FALSE(dlg->questions().isEmpty());
    EXPECT_TRUE(dlg->questions().last().prompt.contains("ya fue convertida en tarea")) << dlg->questions().last().prompt.toStdString();
    EXPECT_FALSE(data::gBaseDatos().EnTransaccion());
}

} // namespace
