// A news record converted into a task from the "Novedades" page: the "Tareas" page, already loaded
// before, shows the new task when the operator goes there, as a refresh of it shows.
#include "ProgramaFixture.h"
#include "support/Instantanea.h"
#include "support/TextosModelo.h"

#include "base/Clock.h"
#include "news/Novedades.h"
#include "news/PaginaNovedades.h"
#include "tasks/ListaTareas.h"
#include "tasks/FrmCargaTareas.h"
#include "tasks/PaginaTareasLista.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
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

// A record of account 1120100002 and task 9 (list rate 28.000) converted while the panel holds a
// task code the operator typed and did not save: the conversion asks first, and "No" leaves the
// panel and every table as they were. "Sí" stores the line at its own task's rate and its order
// under the account's name, as typing the account and the code into the panel gives.
TEST_F(NovedadEnTareas, AConvertedTaskTakesItsOwnRateAndItsAccountsNameAndAsksBeforeReplacingTyping) {
    const QDateTime ahora(QDate(2026, 3, 10), QTime(9, 0));
    base::Clock::setWorkstationNow(ahora);
    base::Clock::setServerNow(ahora);
    dbs->exec(dbs->company(),
              "INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, DETALLE, "
              "PRIORIDAD, TIEMPO) VALUES (1, '   1', '2026-03-09 16:45:00', 'ADMIN', 'JPEREZ', '1120100002', '   9', "
              "'Sin frío en la cámara', 1, '01:30')");
    const QString id = dbs->scalar(dbs->company(), "SELECT MAX(ID) FROM MV_AGENDANOVEDADES").toString();
    const QString nombre =
        dbs->scalar(dbs->company(), "SELECT RAZON_SOCIAL FROM VT_CLIENTES WHERE CODIGO = '1120100002'").toString().trimmed();
    ASSERT_FALSE(nombre.isEmpty());

    auto w = abreVentanaPrincipal(app::pagina::Tareas);
    tasks::FrmCargaTareas* panel = w->Tareas().FrmCargaTareas->findChild<tasks::FrmCargaTareas*>();
    ASSERT_NE(panel, nullptr);
    // "Nuevo", then code 8 typed over the default one.
    panel->TBarTareas_ButtonClick(QStringLiteral("Nuevo"));
    QLineEdit* codigo = panel->txtFields(QStringLiteral("IdTarea"));
    codigo->setFocus();
    codigo->selectAll();
    QKeyEvent pulsa(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier, QStringLiteral("8"));
    QApplication::sendEvent(codigo, &pulsa);
    ASSERT_EQ(panel->Modelo().texto(QStringLiteral("IdTarea")), "8");

    w->Pestanas()->setCurrentIndex(app::pagina::Novedades);
    news::PaginaNovedades* n = news::PaginaDeNovedades(*w);
    ASSERT_NE(n, nullptr);
    const auto convierte = [&] {
        for (int f = 0; f < n->Modelo->rowCount(); ++f)
            if (n->Modelo->texto(f, n->Modelo->columnCount() - 1) == id) n->LvwNovedad->setCurrentIndex(n->Modelo->index(f, 0));
        n->EjecutaComando(QStringLiteral("ConvertirTarea"));
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    };
    QStringList tablas;
    for (const char* t : {"MV_AGENDANOVEDADES", "V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_STATUS", "V_TA_CPTE"})
        tablas << QString::fromLatin1(t);
    const auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);

    dlg->clear();
    dlg->queueAnswer(base::vb::No);
    convierte();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions().at(0).prompt.startsWith(QStringLiteral("El panel de tareas tiene datos sin grabar")))
        << dlg->questions().at(0).prompt.toStdString();
    EXPECT_EQ(panel->Modelo().texto(QStringLiteral("IdTarea")), "8");
    EXPECT_EQ(codigo->text(), "8");
    const auto sinCambios = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_TRUE(sinCambios.ninguno()) << sinCambios.texto().toStdString();

    dlg->clear();
    dlg->queueAnswer(base::vb::Yes);
    convierte();
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_EQ(d.borradas(QStringLiteral("MV_AGENDANOVEDADES")), 1) << d.texto().toStdString();
    ASSERT_EQ(d.insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    ASSERT_EQ(d.insertadas(QStringLiteral("V_MV_CPTE")), 1) << d.texto().toStdString();
    const QString linea = dbs->scalar(dbs->company(), "SELECT TRIM(IDTAREA) || '|' || VALORHORA_S_IVA || '|' || TRIM(IDTECNICO) "
                                                      "|| '|' || IDCOMPROBANTE FROM V_MV_CPTETAREAS ORDER BY ID DESC LIMIT 1")
                              .toString();
    const QStringList partes = linea.split(QLatin1Char('|'));
    ASSERT_EQ(partes.size(), 4) << linea.toStdString();
    EXPECT_EQ(partes.mid(0, 3), (QStringList{"9", "28000", "1"})) << linea.toStdString();
    EXPECT_EQ(dbs->scalar(dbs->company(), "SELECT CUENTA || '|' || NOMBRE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?",
                          {partes.at(3)})
                  .toString(),
              QStringLiteral("1120100002|") + nombre);
    // The panel shows the stored task with its customer.
    EXPECT_EQ(panel->Modelo().lblCliente.trimmed(), nombre);
    EXPECT_EQ(panel->Modelo().texto(QStringLiteral("IdTarea")).trimmed(), "9");
}

} // namespace
