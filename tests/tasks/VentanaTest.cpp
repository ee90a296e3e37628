// The panel on the "Tareas" page of the main window: docking to each side and back on the saved
// side at the next start, and pictures of it for a person to look at when AGENDA_CAPTURAS names a
// folder:
//   AGENDA_CAPTURAS=/tmp/capturas QT_QPA_PLATFORM=offscreen tests/tasks/tasks_tests --gtest_filter='Ventana*'
#include "TareasFixture.h"
#include "base/Avisos.h"
#include "data/Cambios.h"

#include "support/Instantanea.h"
#include "support/TrazaMotor.h"
#include "tasks/Acople.h"
#include "tasks/Grabacion.h"
#include "app/Aspecto.h"
#include "base/Twips.h"
#include "data/Emisor.h"
#include "workorders/ABM_Varios.h"
#include "lookups/FrmCliEventual.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <sqlite3.h>

using namespace tareastest;
using testsupport::Instantanea;

namespace {

// The work the engine does for the data layer's reads while it lives: the virtual machine's steps
// of every statement run on any connection opened meanwhile (rows visited, not rows answered), and
// the rows answered.
class TrabajoDelMotor {
public:
    qint64 pasos = 0, filas = 0;
    QStringList mayores; // the statements and their steps, for a failure's message

private:
    testsupport::TrazaMotor m_traza{SQLITE_TRACE_PROFILE | SQLITE_TRACE_ROW, [this](unsigned tipo, sqlite3_stmt* st) {
                                        if (tipo == SQLITE_TRACE_ROW) {
                                            ++filas;
                                            return;
                                        }
                                        const int n = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0);
                                        pasos += n;
                                        if (n > 1000)
                                            mayores << QString::number(n) + QLatin1Char(' ') +
                                                           QString::fromUtf8(sqlite3_sql(st));
                                    }};
};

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
    // A resize writes the row once, when it has settled, not at every step. The settling timer is
    // driven here: it cannot run out between two steps however slow the machine is.
    auto* grabaLado = f2->findChild<QTimer*>(QStringLiteral("grabaLado"));
    ASSERT_NE(grabaLado, nullptr);
    const int intervalo = grabaLado->interval();
    const auto venceAhora = [&] {
        if (!grabaLado->isActive()) return false;
        grabaLado->setInterval(0);
        grabaLado->start();
        QEventLoop espera;
        QObject::connect(grabaLado, &QTimer::timeout, &espera, &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(10000, &espera, &QEventLoop::quit); // only a bound: it fires at once
        espera.exec();
        return !grabaLado->isActive();
    };
    QApplication::processEvents();
    venceAhora(); // whatever the start left pending
    grabaLado->setInterval(60 * 60 * 1000);
    sqlite(QStringLiteral("CREATE TABLE escrituras (n INTEGER)"));
    sqlite(QStringLiteral("CREATE TRIGGER cuenta_lado AFTER INSERT ON TA_CONFIG_FORM WHEN NEW.PROPIEDAD = 'Acoplar' BEGIN "
                          "INSERT INTO escrituras VALUES (1); END"));
    for (int i = 0; i < 6; ++i) {
        w2->resize(1000 + 40 * i, 700 + 10 * i);
        QApplication::processEvents();
    }
    EXPECT_EQ(cuenta(QStringLiteral("escrituras")), 0);
    EXPECT_TRUE(grabaLado->isActive()) << "the resize did not wait to settle before writing";
    EXPECT_TRUE(venceAhora());
    grabaLado->setInterval(intervalo);
    EXPECT_EQ(cuenta(QStringLiteral("escrituras")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("TA_CONFIG_FORM"), QStringLiteral("PROPIEDAD = 'Acoplar'")), 1);
    EXPECT_EQ(tasks::LeeLadoPanel(), "Derecha");
}

} // namespace

namespace {

// Line 2 of order 1 is EN CURSO since 06/03 09:05; its planned start, shown in the list, is 06/03
// 09:00. Ticked and finished on 10/03 it gets its end, its worked hours and a movement dated when
// it is recorded, so that its current state reads FINALIZADA; the unticked line 1 and the order
// stay as they were. The panel, which holds line 2, shows it finished too.
TEST_F(Ventana, FinishingTheTickedTasksOfTheList) {
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    auto* lista = qobject_cast<QTreeWidget*>(w->Tareas().LvwDiario);
    lista->setHeaderLabels(
        {QString(), QStringLiteral("Orden Trabajo"), QStringLiteral("Fh.Est.Inicio"), QStringLiteral("ID")});
    for (const char* id : {"1", "2"}) {
        auto* it = new QTreeWidgetItem(lista, {QStringLiteral("2"), QStringLiteral("000100000001X"),
                                               QStringLiteral("06/03/2026 09:00"), QString::fromLatin1(id)});
        it->setData(0, tasks::kRolClave, QStringLiteral("  OT000100000001X ") + QString::fromLatin1(id));
        it->setCheckState(0, QString::fromLatin1(id) == QLatin1String("2") ? Qt::Checked : Qt::Unchecked);
    }
    const QString orden = QStringLiteral("000100000001X");
    ASSERT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), orden, QStringLiteral("1"), 2).trimmed(), "3");
    const QStringList tablas = {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS"),
                                QStringLiteral("V_MV_DIARIOS"), QStringLiteral("V_MV_STATUS")};
    const Instantanea antes = Instantanea::toma(dbs->company(), tablas);
    ASSERT_TRUE(tasks::CargaFilaLista(f->Modelo(), QStringLiteral("2"), tasks::TipoFila::Tarea));
    ASSERT_EQ(f->Modelo().texto(QStringLiteral("CodigoEstado")).trimmed(), "3");
    const QString descripcion = f->Modelo().texto(QStringLiteral("Descripcion"));
    int avisos = 0;
    const auto oyente = QObject::connect(&base::Avisos::Hub(), &base::Avisos::Cambiaron, [&](const base::Cambios& c) {
        if (c.Toca(data::cambio::Tarea, QStringLiteral("2")) && !c.Toca(data::cambio::Tarea, QStringLiteral("1"))) ++avisos;
    });
    f->TBarTareas_ButtonClick(QStringLiteral("Finalizar Seleccionadas"));
    entregaAvisos();
    QObject::disconnect(oyente);
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(f->Modelo().texto(QStringLiteral("CodigoEstado")).trimmed(), "5");
    EXPECT_EQ(f->Modelo().lblEstado, "FINALIZADA");
    EXPECT_EQ(f->Modelo().texto(QStringLiteral("Descripcion")), descripcion);
    if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS"); !dir.isEmpty())
        w->grab().save(QDir(dir).filePath(QStringLiteral("finalizar-seleccionadas.png")));
    const auto d = antes.cambiosHasta(Instantanea::toma(dbs->company(), tablas));
    EXPECT_EQ(d.tablas(), (QStringList{QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("V_MV_DIARIOS"),
                                       QStringLiteral("V_MV_STATUS")}))
        << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 1);
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 1);
    EXPECT_FALSE(valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = 2")).isNull());
    EXPECT_TRUE(valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = 1")).isNull()); // not ticked
    EXPECT_EQ(valor(QStringLiteral("SELECT FECHAHORA FROM V_MV_STATUS WHERE IDESTADO = ?"), {ModGlobal::EstadoFinalizado()})
                  .toString(),
              "2026-03-10 09:00:00");
    EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), orden, QStringLiteral("1"), 2).trimmed(), "5");
    ASSERT_FALSE(mensajes().isEmpty());
    EXPECT_TRUE(mensajes().last().endsWith(
        QStringLiteral("|Tareas finalizadas: 1 de 1.\r\nFinalizadas: O.T. 0001-00000001-X tarea 1 (ID 2).")))
        << mensajes().last().toStdString();
    // Worked hours shown in the list cannot be saved or finished from the panel.
    f->Modelo().ListaRealizadas = [] { return true; };
    dlg->clear();
    f->TBarTareas_ButtonClick(QStringLiteral("Guardar"));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes().at(0).endsWith(QStringLiteral(
        "|No puede Grabar una tarea realizada desde esta opcion, por favor seleccione Cargar Tareas y editarla")));
}

} // namespace

namespace {

void pulsaTecla(QWidget* destino, int key) {
    QKeyEvent pulsa(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(destino, &pulsa);
    QKeyEvent suelta(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(destino, &suelta);
}

// A person loads a stored task, starts a new one with F3, types it and saves it with F2: the new
// entry shows nothing of the task before (state box, minutes, priority), the stored rate reads as
// an amount, the save says so in the status line, and the panel goes back on the placeholder order
// without the saved customer's name or requester. Only the new task's row is written.
TEST_F(Ventana, ANewTaskStartsBlankAndTheSaveSaysSo) {
    sqlite(QStringLiteral("UPDATE V_MV_CPTETAREAS SET VALORHORA_S_IVA = 35000.5, HORAS = 180, PRIORIDAD = 1 WHERE ID = 1"));
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    ASSERT_NE(f, nullptr);
    tasks::PanelTareas& m = f->Modelo();
    auto texto = [f](const char* df) { return f->txtFields(QString::fromLatin1(df))->text(); };

    ASSERT_TRUE(tasks::CargaFilaLista(m, QStringLiteral("1"), tasks::TipoFila::Tarea));
    EXPECT_EQ(texto("VALORHORA_S_IVA"), "35000,50");
    EXPECT_EQ(texto("TiempoEstimado"), "03:00");
    EXPECT_EQ(f->QzArribaAbajo1->value(), 180);
    EXPECT_TRUE(f->OptPrioridad[0]->isChecked());
    m.setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("3"));
    tasks::Campo_Valida(m, QStringLiteral("CodigoEstado"));
    ASSERT_EQ(f->lblEstado->text(), "EN CURSO");
    ASSERT_TRUE(f->Timer1->isActive());

    pulsaTecla(f->txtFields(QStringLiteral("Descripcion")), Qt::Key_F3);
    EXPECT_EQ(texto("SUCURSAL") + texto("NUMERO") + texto("LETRA"), tasks::OrdenProvisoria());
    EXPECT_EQ(texto("CodigoEstado"), "");
    EXPECT_EQ(f->lblEstado->text(), "");
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_FALSE(f->lblTareaIn->isVisible());
    for (QRadioButton* o : f->OptPrioridad) EXPECT_FALSE(o->isChecked()) << o->objectName().toStdString();
    // The default task's time, and the same minutes beside it.
    const QString tiempo = texto("TiempoEstimado");
    EXPECT_FALSE(tiempo.isEmpty());
    EXPECT_EQ(f->QzArribaAbajo1->value(), tasks::FormatoDosDigitos(tiempo, false).toInt());
    // A time typed over it moves the minutes too.
    m.setTexto(QStringLiteral("TiempoEstimado"), QStringLiteral("2:15"));
    tasks::Campo_Valida(m, QStringLiteral("TiempoEstimado"));
    EXPECT_EQ(texto("TiempoEstimado"), "02:15");
    EXPECT_EQ(f->QzArribaAbajo1->value(), 135);

    m.setTexto(QStringLiteral("CUENTA"), QStringLiteral("1120100002"));
    tasks::Campo_Valida(m, QStringLiteral("CUENTA"));
    ASSERT_FALSE(texto("RAZON_SOCIAL").isEmpty());
    m.setTexto(QStringLiteral("Solicitante"), QStringLiteral("compras@laesquina.com.ar"));
    m.setTexto(QStringLiteral("MATRICULA"), QStringLiteral("AB123CD"));
    m.setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("2"));
    tasks::Campo_Valida(m, QStringLiteral("CodigoEstado"));
    const Instantanea antes = Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTETAREAS")});
    dlg->clear();
    pulsaTecla(f->txtFields(QStringLiteral("Descripcion")), Qt::Key_F2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    const auto d = antes.cambiosHasta(Instantanea::toma(dbs->company(), antes.tablas()));
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")) + d.borradas(QStringLiteral("V_MV_CPTETAREAS")), 0)
        << d.texto().toStdString();
    const QString orden =
        valor(QStringLiteral("SELECT IDCOMPROBANTE FROM V_MV_CPTETAREAS ORDER BY ID DESC LIMIT 1")).toString();
    ASSERT_EQ(orden.size(), 13);
    EXPECT_NE(orden, tasks::OrdenProvisoria());
    EXPECT_EQ(w->BarraDeEstado()->currentMessage(),
              QStringLiteral("Tarea grabada en la O.T. %1-%2-%3.").arg(orden.left(4), orden.mid(4, 8), orden.mid(12, 1)));
    // Back on the placeholder order, with nothing of the customer saved.
    EXPECT_EQ(texto("SUCURSAL") + texto("NUMERO") + texto("LETRA"), tasks::OrdenProvisoria());
    EXPECT_EQ(texto("CUENTA"), "");
    EXPECT_EQ(texto("RAZON_SOCIAL"), "");
    EXPECT_EQ(texto("Solicitante"), "");
    EXPECT_EQ(f->lblEstado->text(), "");
    foto(*w, QStringLiteral("tareas-nueva-tras-grabar.png"));

    // A refused save writes nothing and says nothing in the status line.
    w->BarraDeEstado()->clearMessage();
    m.setTexto(QStringLiteral("IdTarea"), QStringLiteral("999"));
    dlg->clear();
    pulsaTecla(f->txtFields(QStringLiteral("Descripcion")), Qt::Key_F2);
    EXPECT_FALSE(mensajes().isEmpty());
    EXPECT_EQ(w->BarraDeEstado()->currentMessage(), "");
}

// What a start-up reads is bounded by what its first screen shows: four hundred more orders and
// tasks of the last weeks, finished and so on no list the window opens with, cost the engine not
// one more step nor one more row. (The quick-entry counts over the last two months read them all.)
TEST_F(Ventana, TheStartUpReadsNoMoreOnABiggerCompany) {
    struct Trabajo {
        qint64 pasos = 0, filas = 0;
        QStringList mayores;
    };
    const auto arranque = [&] {
        TrabajoDelMotor t;
        auto w = abreVentana();
        // The timers that come due on their own (the panel's side, saved a moment after it settles;
        // the reminders' retry) fire in one start and not in another as the machine is busy: they
        // are no read of the start-up's.
        for (const char* nombre : {"timerRMDForm", "grabaLado"}) {
            if (auto* reloj = w->findChild<QTimer*>(QString::fromLatin1(nombre))) reloj->stop();
        }
        QApplication::processEvents();
        w.reset();
        data::resetBasesDeDatos();
        return Trabajo{t.pasos, t.filas, t.mayores};
    };
    arranque(); // the first start writes its defaults (office hours, the day's agenda)
    const Trabajo antes = arranque();
    ASSERT_GT(antes.pasos, 0) << "the engine's work is watched";
    ASSERT_GT(antes.filas, 0);
    sqlite(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, NOMBRE, "
        "FINALIZADA, ANULADA) SELECT 'OT', '0009' || printf('%08d', i) || 'X', 0, '0009', printf('%08d', i), 'X', "
        "'2026-02-20 10:00:00', '1120100002', 'CLIENTE', 1, 0 FROM n"));
    sqlite(QStringLiteral(
        "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, DESCRIPCION, IDTECNICO) "
        "SELECT TC, IDCOMPROBANTE, 0, 1, '   3', 'TAREA', '   6' FROM V_MV_CPTE WHERE SUCURSAL = '0009'"));
    ASSERT_EQ(cuenta(QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("IDCOMPROBANTE LIKE '0009%'")), 400);
    const Trabajo despues = arranque();
    EXPECT_EQ(despues.filas, antes.filas);
    EXPECT_EQ(despues.pasos, antes.pasos) << despues.mayores.join(QLatin1Char('\n')).toStdString();
}

// The quick-entry grids count the last two months' orders and tasks, seconds on a big company: the
// start-up does not read them while their frame is closed or its page hidden; the first time the
// frame is on screen reads them once, before it paints.
TEST_F(Ventana, TheQuickEntryGridsAreReadWhenTheirFrameIsFirstOnScreen) {
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    ASSERT_NE(f, nullptr);
    QApplication::processEvents();
    const tasks::PanelTareas& m = f->Modelo();
    ASSERT_FALSE(f->ChkRapida->isChecked());
    EXPECT_EQ(m.CargasRapidas, 0);
    EXPECT_EQ(f->LstCli[4]->count(), 0);
    EXPECT_EQ(f->MsgCli->count(), 0);

    // Ticked while another page is shown: still nothing read.
    w->Pestanas()->setCurrentIndex(app::pagina::Saldos);
    f->ChkRapida->setChecked(true);
    EXPECT_EQ(m.CargasRapidas, 0);
    // Its page shown: read once, as the page is shown (before it paints).
    w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
    EXPECT_EQ(m.CargasRapidas, 1);
    EXPECT_GT(f->LstCli[4]->count(), 1);
    EXPECT_GT(f->LstCli[1]->count(), 1);
    EXPECT_EQ(f->LstCli[2]->count(), 26);
    EXPECT_GT(f->MsgCli->count(), 1);
    // Closed and opened again, or its page left and shown again: not read again.
    f->ChkRapida->setChecked(false);
    f->ChkRapida->setChecked(true);
    w->Pestanas()->setCurrentIndex(app::pagina::Saldos);
    w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
    EXPECT_EQ(m.CargasRapidas, 1);
}

// On a 1280 x 800 screen the task list takes its half of the room below the filters, as the page has
// always been laid out, not the few rows it keeps at least; also when the window was sized while
// another page was in front, and again after the full-page view.
TEST_F(Ventana, TheTaskListTakesItsHalfOfThePage) {
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    w->Pestanas()->setCurrentIndex(app::pagina::Contactos);
    QApplication::processEvents();
    w->setGeometry(0, 0, 1280, 770);
    QApplication::processEvents();
    w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
    QApplication::processEvents();
    const auto mitad = [&] {
        const QList<int> partes = f->Acople->sizes();
        const int total = partes.value(0) + partes.value(1);
        return total > 0 && f->ZonaLista->height() * 100 >= total * 45;
    };
    EXPECT_TRUE(mitad()) << f->ZonaLista->height() << " of " << f->Acople->height();
    // The list's rows: at least nine of them at this height.
    EXPECT_GE(f->ZonaLista->height(), 9 * 20);
    // The requester and the rate share the formatting toolbar's line and push none of its buttons
    // out of sight.
    EXPECT_TRUE(f->BotonPlantilla->isVisible());
    EXPECT_TRUE(f->txtFields(QStringLiteral("Solicitante"))->isVisible());
    EXPECT_EQ(f->txtFields(QStringLiteral("Solicitante"))->width(), base::TwipsAPixeles(3240)); // its design width
    foto(*w, QStringLiteral("tareas-1280x770.png"));
    f->CmdPantComp->click();
    QApplication::processEvents();
    f->CmdPantComp->click();
    QApplication::processEvents();
    EXPECT_TRUE(mitad()) << f->ZonaLista->height() << " of " << f->Acople->height();
}

// Docked beside the list on a 1280 x 800 screen, the list (and its summary) keeps at least 40 % of
// the window's width, the panel scrolls its rows, and the boundary between them drags both ways.
TEST_F(Ventana, BesideTheListThePanelLeavesTheListItsShareAndTheBoundaryDrags) {
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    w->Tareas().LvwDiario->setVisible(true);
    w->Tareas().MsfgTarea->setVisible(true);
    w->setGeometry(0, 0, 1280, 800);
    QApplication::processEvents();
    for (const char* lado : {"Derecha", "Izquierda"}) {
        SCOPED_TRACE(lado);
        f->Boton(QString::fromLatin1(lado))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(f->Acople->orientation(), Qt::Horizontal);
        EXPECT_GE(f->ZonaLista->width() * 100, w->width() * 40) << f->ZonaLista->width() << " of " << w->width();
        // The whole page is used and the panel shows its first rows.
        EXPECT_LE(f->ZonaLista->width() + w->Tareas().FrmCargaTareas->width(), f->Acople->width());
        EXPECT_GE(w->Tareas().FrmCargaTareas->width(), w->width() * 40 / 100);
        EXPECT_TRUE(f->txtFields(QStringLiteral("NUMERO"))->isVisible());
        foto(*w, QStringLiteral("tareas-1280x800-%1.png").arg(QString::fromLatin1(lado).toLower()));

        // The boundary dragged 150 px towards the panel, then 300 px back.
        const int indice = 1; // the one handle between the two
        QSplitterHandle* borde = f->Acople->handle(indice);
        ASSERT_NE(borde, nullptr);
        const int listaAntes = f->ZonaLista->width();
        const bool listaPrimero = f->Acople->indexOf(f->ZonaLista) == 0;
        const auto arrastra = [&](int dx) {
            const QPoint centro = borde->rect().center();
            const QPoint global = borde->mapToGlobal(centro);
            QMouseEvent pulsa(QEvent::MouseButtonPress, centro, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(borde, &pulsa);
            const QPoint destino = centro + QPoint(dx, 0);
            QMouseEvent mueve(QEvent::MouseMove, destino, borde->mapToGlobal(destino), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(borde, &mueve);
            QMouseEvent suelta(QEvent::MouseButtonRelease, destino, borde->mapToGlobal(destino), Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(borde, &suelta);
            QApplication::processEvents();
        };
        arrastra(listaPrimero ? 150 : -150);
        EXPECT_GE(f->ZonaLista->width(), listaAntes + 140) << f->ZonaLista->width();
        arrastra(listaPrimero ? -300 : 300);
        EXPECT_LE(f->ZonaLista->width(), listaAntes - 140) << f->ZonaLista->width();
    }
    // Below the list again: the panel has its rows' whole height back.
    f->Boton(QStringLiteral("Abajo"))->trigger();
    QApplication::processEvents();
    EXPECT_GE(w->Tareas().FrmCargaTareas->height(), f->minimumSizeHint().height());
}

// Ticking "Carga Rapida>" shows the quick-entry lists inside the panel: the main window, sized to
// the screen, stays so and shows the lists whole.
TEST_F(Ventana, TheQuickEntryFitsTheScreen) {
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    // A maximized window on a 1280 x 800 laptop, its task bar left out.
    w->setGeometry(0, 0, 1280, 770);
    QApplication::processEvents();
    const QSize antes = w->size();
    f->ChkRapida->setChecked(true);
    QApplication::processEvents();
    EXPECT_EQ(w->size(), antes);
    EXPECT_LE(w->minimumSize().height(), 770);
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(f->LstCli[size_t(i)]->isVisible()) << i;
    foto(*w, QStringLiteral("tareas-carga-rapida.png"));
}

} // namespace

namespace {

// "Datos Cliente" while a new task is typed on the placeholder order: the customer stored in the
// quick-entry window becomes the task's customer (its name in the panel), and the status line says
// it was stored. The window is left only through its own [F2].
TEST_F(Ventana, DatosClienteStoresTheCustomerAndThePanelTakesIt) {
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    ASSERT_NE(f, nullptr);
    tasks::PanelTareas& m = f->Modelo();
    tasks::NuevaEntrada(m);
    m.setTexto(QStringLiteral("RAZON_SOCIAL"), QStringLiteral("Juan del mostrador"));
    bool visto = false;
    QTimer::singleShot(0, testsupport::ManoDelOperador(), [&] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<lookups::FrmCliEventual*>(t); d && d->isVisible()) {
                visto = d->Campo(QStringLiteral("CONTACTO"))->text() == QLatin1String("Juan del mostrador");
                d->Campo(QStringLiteral("NUMERO_DOCUMENTO"))->setText(QStringLiteral("20123456786"));
                d->Campo(QStringLiteral("CALLE"))->setText(QStringLiteral("Av. San Martín 1450"));
                d->Campo(QStringLiteral("FAX"))->setText(QStringLiteral("11 5555-0101"));
                d->CmdAceptar_Click();
                if (d->isVisible()) d->reject(); // never left waiting
            }
    });
    f->CmdCliente_Click();
    EXPECT_TRUE(visto);
    const QString codigo =
        valor(QStringLiteral("SELECT CODIGO FROM MA_CUENTASADIC WHERE NUMERO_DOCUMENTO = '20123456786'")).toString();
    ASSERT_FALSE(codigo.isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m.texto(QStringLiteral("CUENTA")), codigo);
    EXPECT_EQ(f->txtFields(QStringLiteral("RAZON_SOCIAL"))->text(), "Juan del mostrador");
    EXPECT_TRUE(w->BarraDeEstado()->currentMessage().startsWith(QStringLiteral("Cliente %1 (Juan del mostrador) grabado").arg(codigo)))
        << w->BarraDeEstado()->currentMessage().toStdString();
}

// "Datos Cliente" with no task in the panel: the customer is stored, the panel stays without a
// customer, and the status line says just that (there is no order to keep one). Found again by
// its document, it is named as stored.
TEST_F(Ventana, DatosClienteWithNoTaskSaysWhatWasDone) {
    auto w = abreVentana();
    tasks::FrmCargaTareas* f = panel(*w);
    ASSERT_NE(f, nullptr);
    tasks::PanelTareas& m = f->Modelo();
    auto responde = [](const char* nombre) {
        QTimer::singleShot(0, testsupport::ManoDelOperador(), [nombre] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<lookups::FrmCliEventual*>(t); d && d->isVisible()) {
                    d->Campo(QStringLiteral("CONTACTO"))->setText(QString::fromUtf8(nombre));
                    d->Campo(QStringLiteral("NUMERO_DOCUMENTO"))->setText(QStringLiteral("20-12345678-6"));
                    d->CmdAceptar_Click();
                    if (d->isVisible()) d->reject(); // never left waiting
                }
        });
    };
    responde("Juan del mostrador");
    f->CmdCliente_Click();
    const QString codigo =
        valor(QStringLiteral("SELECT CODIGO FROM MA_CUENTASADIC WHERE NUMERO_DOCUMENTO = '20-12345678-6'")).toString();
    ASSERT_FALSE(codigo.isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m.texto(QStringLiteral("CUENTA")), QString());
    EXPECT_EQ(f->txtFields(QStringLiteral("CUENTA"))->text(), QString());
    EXPECT_EQ(w->BarraDeEstado()->currentMessage(),
              QStringLiteral("Cliente %1 (Juan del mostrador) grabado; no hay una tarea en carga: no es el cliente de "
                             "ninguna tarea.")
                  .arg(codigo));
    responde("Otro nombre tipeado");
    f->CmdCliente_Click();
    EXPECT_EQ(w->BarraDeEstado()->currentMessage(),
              QStringLiteral("Cliente %1 (Juan del mostrador) ya existía con ese documento: no se grabó otro; no hay una "
                             "tarea en carga: no es el cliente de ninguna tarea.")
                  .arg(codigo));
}

} // namespace
