// A news record converted into a task from the "Novedades" page: the "Tareas" page, already loaded
// before, shows the new task when the operator goes there, as a refresh of it shows.
#include "ProgramaFixture.h"
#include "support/TextosModelo.h"

#include "base/Clock.h"
#include "news/Novedades.h"
#include "news/PaginaNovedades.h"
#include "tasks/ListaTareas.h"
#include "tasks/FrmCargaTareas.h"
#include "tasks/PaginaTareasLista.h"

#include <QApplication>
#include <QTreeView>

namespace {

class NovedadEnTareas : public programatest::ProgramaFixture {
protected:
    void TearDown() override {
        news::setEnlaceTareas({});
        base::Clock::reset();
        ProgramaFixture::TearDown();
    }
    static QStringList muestra(const QAbstractItemModel& m) { return testsupport::TextosDeModelo(m); }
};

TEST_F(NovedadEnTareas, ATaskMadeFromANewsRecordShowsOnTheTaskPage) {
    const QDateTime ahora(QDate(2026, 3, 10), QTime(9, 0));
    base::Clock::setWorkstationNow(ahora);
    base::Clock::setServerNow(ahora);
    dbs->exec(dbs->company(), "INSERT INTO V_TA_TECNICOS (IdTecnico, Nombre) VALUES ('   8', 'MGOMEZ')");
    dbs->exec(dbs->company(),
              "INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, DETALLE, "
              "PRIORIDAD, TIEMPO, CodigoEstado) VALUES (1, '   1', '2026-03-09 16:45:00', 'ADMIN', 'MGOMEZ', "
              "'1120100002', '   5', 'Limpiar filtros de la cámara', 1, '00:40:00', '   1')");
    const QString id = dbs->scalar(dbs->company(), "SELECT MAX(ID) FROM MV_AGENDANOVEDADES").toString();
    const qint64 ultima = dbs->scalar(dbs->company(), "SELECT MAX(ID) FROM V_MV_CPTETAREAS").toLongLong();

    auto w = abreVentanaPrincipal(app::pagina::Tareas);
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_NE(l, nullptr);

    w->Pestanas()->setCurrentIndex(app::pagina::Novedades);
    news::PaginaNovedades* n = news::PaginaDeNovedades(*w);
    ASSERT_NE(n, nullptr);
    int fila = -1;
    for (int f = 0; f < n->Modelo->rowCount(); ++f)
        if (n->Modelo->texto(f, n->Modelo->columnCount() - 1) == id) fila = f;
    ASSERT_GE(fila, 0);
    n->LvwNovedad->setCurrentIndex(n->Modelo->index(fila, 0));
    n->EjecutaComando(QStringLiteral("ConvertirTarea"));
    const qint64 nueva = dbs->scalar(dbs->company(), "SELECT MAX(ID) FROM V_MV_CPTETAREAS").toLongLong();
    ASSERT_GT(nueva, ultima) << [&] {
        QStringList vistos;
        for (const auto& q : dlg->questions()) vistos << q.title + QLatin1Char('|') + q.prompt;
        return vistos.join(QLatin1Char('\n')).toStdString();
    }();

    // The program's next turns: what the conversion stored is told to the pages. The record, gone
    // with its conversion, is no longer on the news page.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    for (int f = 0; f < n->Modelo->rowCount(); ++f)
        EXPECT_NE(n->Modelo->texto(f, n->Modelo->columnCount() - 1), id) << "the converted record is still listed";
    w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
    const std::string enPantalla = muestra(*l->Modelo()).join(QLatin1Char('\n')).toStdString();
    l->CargarListTareas();
    EXPECT_EQ(enPantalla, muestra(*l->Modelo()).join(QLatin1Char('\n')).toStdString());
    EXPECT_GE(tasks::FilaDeTarea(l->Modelo(), QString::number(nueva), tasks::TipoFila::Tarea), 0);

    // The panel shows the stored task and is tied to it: F2 with nothing typed adds no second line,
    // and "Borrar" deletes this one.
    tasks::FrmCargaTareas* panel = w->Tareas().FrmCargaTareas->findChild<tasks::FrmCargaTareas*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Modelo().IdTareaCargada, QString::number(nueva));
    const auto lineas = [&] { return dbs->count(dbs->company(), "V_MV_CPTETAREAS"); };
    const qint64 antes = lineas();
    panel->TBarTareas_ButtonClick(QStringLiteral("Guardar"));
    EXPECT_EQ(lineas(), antes);
    EXPECT_EQ(dbs->scalar(dbs->company(), "SELECT IDTECNICO FROM V_MV_CPTETAREAS WHERE ID = ?", {nueva}).toString().trimmed(),
              "8");
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    tasks::CargaFilaLista(panel->Modelo(), QString::number(nueva), tasks::TipoFila::Tarea);
    dlg->clear();
    dlg->queueAnswer(base::vb::Yes);
    panel->TBarTareas_ButtonClick(QStringLiteral("Borrar"));
    EXPECT_EQ(dbs->count(dbs->company(), "V_MV_CPTETAREAS", QStringLiteral("ID = %1").arg(nueva)), 0);
    EXPECT_EQ(lineas(), antes - 1);
}

} // namespace
