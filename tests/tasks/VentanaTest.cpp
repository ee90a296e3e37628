// The panel on the "Tareas" page of the main window: docking to each side and back on the saved
// side at the next start, and pictures of it for a person to look at when AGENDA_CAPTURAS names a
// folder:
//   AGENDA_CAPTURAS=/tmp/capturas QT_QPA_PLATFORM=offscreen tests/tasks/tasks_tests --gtest_filter='Ventana*'
#include "TareasFixture.h"

#include "tasks/Acople.h"
#include "tasks/Grabacion.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>

using namespace tareastest;

namespace {

class Ventana : public TareasFixture {
protected:
    void foto(QWidget& w, const QString& nombre) {
        const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        QApplication::processEvents();
        w.grab().save(QDir(dir).filePath(nombre));
    }
};

TEST_F(Ventana, ThePanelDocksToEachSideAndComesBackOnTheSavedSide) {
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    ASSERT_NE(f, nullptr);
    // The task list's zone is shown so that the pictures show where the panel sits.
    w->Tareas().LvwDiario->setVisible(true);
    qobject_cast<QTreeWidget*>(w->Tareas().LvwDiario)->setHeaderLabels({QString(), QStringLiteral("Orden Trabajo"), QStringLiteral("Tarea")});
    w->Tareas().MsfgTarea->setVisible(true);
    QApplication::processEvents();
    EXPECT_EQ(w->LadoAcople, "Abajo");
    EXPECT_TRUE(f->Boton(QStringLiteral("Abajo"))->isChecked());

    struct Caso {
        const char* lado;
        Qt::Orientation orientacion;
        int posicionPanel;
    } const casos[] = {{"Izquierda", Qt::Horizontal, 0},
                       {"Derecha", Qt::Horizontal, 1},
                       {"Arriba", Qt::Vertical, 0},
                       {"Abajo", Qt::Vertical, 1},
                       {"Derecha", Qt::Horizontal, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lado);
        const QString lado = QString::fromLatin1(c.lado);
        f->Boton(lado)->trigger();
        EXPECT_EQ(w->LadoAcople, lado);
        EXPECT_EQ(f->Acople->orientation(), c.orientacion);
        EXPECT_EQ(f->Acople->indexOf(w->Tareas().FrmCargaTareas), c.posicionPanel);
        for (const char* otro : {"Izquierda", "Derecha", "Arriba", "Abajo"})
            EXPECT_EQ(f->Boton(QString::fromLatin1(otro))->isChecked(), lado == QLatin1String(otro)) << otro;
        EXPECT_EQ(tasks::LeeLadoPanel(), lado);
        foto(*w, QStringLiteral("tareas-%1.png").arg(lado.toLower()));
    }
    // A second click on the pressed side leaves it pressed.
    f->Boton(QStringLiteral("Derecha"))->trigger();
    EXPECT_TRUE(f->Boton(QStringLiteral("Derecha"))->isChecked());
    w.reset();

    // The next start reads the side back and docks there.
    auto w2 = abreVentana();
    QApplication::processEvents();
    tasks::FrmCargaTareas* f2 = panel(*w2);
    EXPECT_EQ(w2->LadoAcople, "Derecha");
    EXPECT_EQ(f2->Acople->orientation(), Qt::Horizontal);
    EXPECT_EQ(f2->Acople->indexOf(w2->Tareas().FrmCargaTareas), 1);
    EXPECT_TRUE(f2->Boton(QStringLiteral("Derecha"))->isChecked());
    // A resize writes the row once, when it has settled, not at every step.
    QApplication::processEvents();
    QEventLoop espera;
    QTimer::singleShot(600, &espera, &QEventLoop::quit);
    espera.exec();
    sqlite(QStringLiteral("CREATE TABLE escrituras (n INTEGER)"));
    sqlite(QStringLiteral("CREATE TRIGGER cuenta_lado AFTER INSERT ON TA_CONFIG_FORM WHEN NEW.PROPIEDAD = 'Acoplar' BEGIN "
                          "INSERT INTO escrituras VALUES (1); END"));
    for (int i = 0; i < 6; ++i) {
        w2->resize(1000 + 40 * i, 700 + 10 * i);
        QApplication::processEvents();
    }
    EXPECT_EQ(cuenta(QStringLiteral("escrituras")), 0);
    QTimer::singleShot(800, &espera, &QEventLoop::quit);
    espera.exec();
    EXPECT_EQ(cuenta(QStringLiteral("escrituras")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("TA_CONFIG_FORM"), QStringLiteral("PROPIEDAD = 'Acoplar'")), 1);
    EXPECT_EQ(tasks::LeeLadoPanel(), "Derecha");
}

} // namespace

namespace {

TEST_F(Ventana, FinishingTheTickedTasksOfTheList) {
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    auto* lista = qobject_cast<QTreeWidget*>(w->Tareas().LvwDiario);
    lista->setHeaderLabels(
        {QString(), QStringLiteral("Orden Trabajo"), QStringLiteral("Fh.Est.Inicio"), QStringLiteral("ID")});
    for (const char* id : {"1", "2"}) {
        auto* it = new QTreeWidgetItem(lista, {QStringLiteral("2"), QStringLiteral("000100000001X"),
                                               QStringLiteral("02/03/2026 09:00"), QString::fromLatin1(id)});
        it->setData(0, tasks::kRolClave, QStringLiteral("  OT000100000001X ") + QString::fromLatin1(id));
        it->setCheckState(0, QString::fromLatin1(id) == QLatin1String("2") ? Qt::Checked : Qt::Unchecked);
    }
    const qint64 movimientos =
        cuenta(QStringLiteral("V_MV_STATUS"), QStringLiteral("IDCOMPROBANTE = '000100000001X' AND IDTAREA = '   1'"));
    const QVariant fin1 = valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = 1"));
    int recargas = 0;
    tasks::EnlacesTareas e = tasks::Enlaces();
    e.CargarListTareas = [&] { ++recargas; };
    tasks::setEnlacesTareas(e);
    f->TBarTareas_ButtonClick(QStringLiteral("Finalizar Seleccionadas"));
    EXPECT_EQ(recargas, 1);
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_STATUS"), QStringLiteral("IDCOMPROBANTE = '000100000001X' AND IDTAREA = '   1'")),
              movimientos + 1);
    EXPECT_TRUE(valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = 2")).isValid());
    EXPECT_FALSE(valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = 2")).isNull());
    EXPECT_EQ(valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = 1")), fin1); // not ticked
    // Worked hours shown in the list cannot be saved or finished from the panel.
    f->Modelo().ListaRealizadas = [] { return true; };
    dlg->clear();
    f->TBarTareas_ButtonClick(QStringLiteral("Guardar"));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes().at(0).endsWith(QStringLiteral(
        "|No puede Grabar una tarea realizada desde esta opcion, por favor seleccione Cargar Tareas y editarla")));
}

} // namespace
