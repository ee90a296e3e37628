// F2 on the task panel while another workstation holds the company file's write lock: the window
// shows the busy cursor at once and, after a few seconds, the message with "Cancelar"; its events
// go on (the clock, the panel's settling timer) without touching the waiting connection. Cancelar
// or the time-out write nothing and say so; a lock released during the wait lets the save finish.
// Each case runs with the other workstation's lock taken before F2 and compares the tables after.
// A second F2, or the window's close, given during the wait runs nothing inside the save; a state
// movement that meets the lock after the task was stored says the task was saved.
// The wait's clock is the test's: each step moves it on by the step's length.
//   AGENDA_CAPTURAS=/tmp/capturas QT_QPA_PLATFORM=offscreen:configfile=tests/support/pantalla-1280x800.json \
//     tests/tasks/tasks_tests --gtest_filter='BaseOcupada*'
#include "TareasFixture.h"

#include "app/BaseOcupada.h"
#include "base/Operacion.h"
#include "platform/ado/BusyWait.h"
#include "platform/ado/sqlite/Extensions.h"
#include "support/Instantanea.h"
#include "tasks/Acople.h"
#include "ui/AjusteVentanas.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <functional>
#include <qpa/qwindowsysteminterface.h>

using namespace tareastest;
using testsupport::Instantanea;

namespace {

class VigiaPrueba : public app::EsperaBaseOcupada {
public:
    VigiaPrueba() { ado::setBusyWatcher(this); }
    ~VigiaPrueba() override { ado::setBusyWatcher(nullptr); }
    bool waiting(qint64 esperado, qint64 limite) override {
        ultimo = esperado;
        tope = limite;
        ++pasos;
        return app::EsperaBaseOcupada::waiting(esperado, limite);
    }
    void ended(bool obtenido) override {
        ++finales;
        app::EsperaBaseOcupada::ended(obtenido);
    }
    qint64 now() override { return reloj; }

    qint64 reloj = 0, ultimo = -1, tope = -1;
    int pasos = 0, finales = 0;
    bool cursorEnEspera = false, avisoVisto = false;
    std::function<void()> alPaso;

protected:
    void atiendeEventos(int ms) override {
        reloj += ms;
        const QCursor* c = QGuiApplication::overrideCursor();
        cursorEnEspera = c && (c->shape() == Qt::WaitCursor || c->shape() == Qt::BusyCursor);
        if (Aviso() && Aviso()->isVisible()) avisoVisto = true;
        // The program's own step, without its length: the test's clock stands for it.
        app::EsperaBaseOcupada::atiendeEventos(0);
        app::EsperaBaseOcupada::atiendeEventos(0);
        if (alPaso) alPaso();
    }
};

class BaseOcupada : public TareasFixture {
protected:
    void SetUp() override {
        TareasFixture::SetUp();
        // Windows placed as the program places them.
        ui::InstalaAjusteVentanas();
        w = abreVentana();
        f = panel(*w);
        ASSERT_NE(f, nullptr);
        // The operator types a new task for a new order.
        tasks::PanelTareas& m = f->Modelo();
        pulsa(Qt::Key_F3);
        m.setTexto(QStringLiteral("CUENTA"), QStringLiteral("1120100002"));
        tasks::Campo_Valida(m, QStringLiteral("CUENTA"));
        m.setTexto(QStringLiteral("IdTarea"), QStringLiteral("3"));
        tasks::Campo_Valida(m, QStringLiteral("IdTarea"));
        m.setTexto(QStringLiteral("Solicitante"), QStringLiteral("compras@laesquina.com.ar"));
        antes = Instantanea::toma(dbs->company(), tablas);
        // Statements of the program's own connection, counted while the wait runs events.
        sqlite3_trace_v2(ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion()), SQLITE_TRACE_STMT,
                         &BaseOcupada::traza, this);
        vigia.alPaso = [this] { enPaso(); };
        // The window's own timers run by the wall clock: one come due during F2 (the panel's
        // settling timer on a slow machine) would be an operation of its own meeting the lock. The
        // steps of the wait fire them instead.
        for (QTimer* t : w->findChildren<QTimer*>()) t->stop();
        // The other workstation takes the write lock and keeps it.
        sqlite(QStringLiteral("BEGIN IMMEDIATE"));
    }
    void TearDown() override {
        if (!sqlite3_get_autocommit(dbs->company())) sqlite(QStringLiteral("ROLLBACK"));
        if (auto* h = ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion())) sqlite3_trace_v2(h, 0, nullptr, nullptr);
        w.reset();
        TareasFixture::TearDown();
    }
    static int traza(unsigned, void* yo, void*, void*) {
        auto* self = static_cast<BaseOcupada*>(yo);
        if (self->dentroDelPaso) ++self->sentenciasEnEspera;
        return 0;
    }
    // A key the operator presses while the program is busy: it comes through the window system's
    // queue, as on a desktop, and is delivered whenever the program next lets the window system in.
    void tecleaEnCola(int tecla) {
        QWindow* ventana = w->windowHandle();
        ASSERT_NE(ventana, nullptr);
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(ventana, QEvent::KeyPress,
                                                                                            tecla, Qt::NoModifier);
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(ventana, QEvent::KeyRelease,
                                                                                            tecla, Qt::NoModifier);
    }
    // The window system's close of a window (its title bar's button), through the same queue.
    void cierraEnCola(QWidget& ventana) {
        ASSERT_NE(ventana.windowHandle(), nullptr);
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(ventana.windowHandle());
    }
    void pulsa(int tecla) {
        QWidget* destino = f->txtFields(QStringLiteral("Descripcion"));
        QKeyEvent p(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(destino, &p);
        QKeyEvent s(QEvent::KeyRelease, tecla, Qt::NoModifier);
        QApplication::sendEvent(destino, &s);
    }
    // Each step: the clock and the panel's settling timer come due, then what the test asks.
    void enPaso() {
        dentroDelPaso = true;
        if (vigia.pasos == 15 && relojesEnLaEspera) {
            for (const char* nombre : {"timerRMDForm", "grabaLado"}) {
                auto* t = w->findChild<QTimer*>(QString::fromLatin1(nombre));
                ASSERT_NE(t, nullptr) << nombre;
                t->start(0);
            }
            QApplication::processEvents();
            QApplication::processEvents();
            // A list read again meanwhile is left without a message of its own.
            std::shared_ptr<ado::Recordset> rs;
            QString sql = QStringLiteral("SELECT * FROM V_TA_STATUS");
            EXPECT_FALSE(data::gBaseDatos().AbrirRecordset(sql, rs));
        }
        dentroDelPaso = false;
        if (accion) accion();
    }
    Instantanea::Cambios cambios() const { return antes.cambiosHasta(Instantanea::toma(dbs->company(), tablas)); }
    QString texto(const char* df) { return f->txtFields(QString::fromLatin1(df))->text(); }
    void foto(const QString& nombre) {
        const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS");
        if (dir.isEmpty() || !vigia.Aviso()) return;
        QDir().mkpath(dir);
        // The main window with the message where it shows on the screen.
        QPixmap pantalla = w->grab();
        QPainter p(&pantalla);
        p.drawPixmap(vigia.Aviso()->geometry().topLeft() - w->geometry().topLeft(), vigia.Aviso()->grab());
        p.end();
        pantalla.save(QDir(dir).filePath(nombre));
    }

    // A statement of one row of its own that meets the lock.
    static bool escribe(const QString& nombre) {
        QString sql = QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO, USUARIO, TIPOOBJETO, NOMBRE, PROPIEDAD, "
                                     "VALOR) VALUES ('FrmPrueba', 'ADMIN', 'Texto', ?, 'Valor', '1')");
        long filas = 0;
        return data::gBaseDatos().EjecutaConsultaSQL(sql, {nombre}, filas);
    }
    // The operator's Cancelar on the busy message, once it shows.
    void cancelaElAviso() {
        if (vigia.Aviso() && vigia.Aviso()->isVisible())
            vigia.Aviso()->findChild<QPushButton*>(QStringLiteral("Cancelar"))->click();
    }

    const QStringList tablas = {QStringLiteral("V_MV_CPTE"),      QStringLiteral("V_MV_CPTETAREAS"),
                                QStringLiteral("V_MV_STATUS"),    QStringLiteral("V_TA_CPTE"),
                                QStringLiteral("CalendarEvents"), QStringLiteral("TA_CONFIG_FORM")};
    VigiaPrueba vigia;
    std::unique_ptr<app::frmMain> w;
    tasks::FrmCargaTareas* f = nullptr;
    Instantanea antes;
    std::function<void()> accion;
    bool dentroDelPaso = false;
    int sentenciasEnEspera = 0;
    bool relojesEnLaEspera = true; // the window's timers come due during the wait
};

TEST_F(BaseOcupada, CancelarNoGrabaNadaYLoDice) {
    bool cancelado = false;
    accion = [&] {
        if (cancelado || !vigia.Aviso() || !vigia.Aviso()->isVisible()) return;
        EXPECT_GE(vigia.ultimo, app::EsperaBaseOcupada::kDemoraAviso);
        EXPECT_EQ(vigia.Aviso()->findChild<QLabel*>(QStringLiteral("Texto"))->text(),
                  QStringLiteral("La base de datos está ocupada por otro puesto. Esperando..."));
        // The message shows whole on the screen, over the main window's middle.
        const QRect r = vigia.Aviso()->frameGeometry();
        EXPECT_TRUE(w->screen()->availableGeometry().contains(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_LE(std::abs(r.center().x() - w->geometry().center().x()), 2);
        foto(QStringLiteral("base-ocupada-aviso.png"));
        cancelado = true;
        vigia.Aviso()->findChild<QPushButton*>(QStringLiteral("Cancelar"))->click();
    };
    dlg->clear();
    pulsa(Qt::Key_F2);
    EXPECT_TRUE(cancelado);
    EXPECT_TRUE(vigia.cursorEnEspera);
    EXPECT_LT(vigia.reloj, app::EsperaBaseOcupada::kDemoraAviso + 500) << "the wait went on after Cancelar";
    EXPECT_EQ(vigia.finales, 1);
    EXPECT_EQ(mensajes(), QStringList{QStringLiteral("Aviso al Operador!|No se pudo grabar la tarea:\r\n") +
                                      ado::busyCancelledText()});
    EXPECT_EQ(sentenciasEnEspera, 0) << "an event run during the wait reached the engine";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(vigia.Aviso(), nullptr);
    EXPECT_EQ(w->BarraDeEstado()->currentMessage(), "");
    // What was typed stays for another try.
    EXPECT_EQ(texto("CUENTA"), "1120100002");
    EXPECT_EQ(texto("Solicitante"), "compras@laesquina.com.ar");
    sqlite(QStringLiteral("ROLLBACK"));
    const auto d = cambios();
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    EXPECT_EQ(data::gBaseDatos().Conexion()->TransactionLevel(), 0);
}

TEST_F(BaseOcupada, SinCancelarTerminaAlTiempoLimiteSinGrabarNada) {
    dlg->clear();
    pulsa(Qt::Key_F2);
    const qint64 limite = qint64(data::sesion().gTimeOut) * 1000;
    EXPECT_EQ(vigia.tope, limite);
    EXPECT_EQ(vigia.reloj, limite) << "the wait is the command time-out, no longer";
    EXPECT_TRUE(vigia.avisoVisto);
    EXPECT_EQ(vigia.finales, 1);
    EXPECT_EQ(mensajes(), QStringList{QStringLiteral("Aviso al Operador!|No se pudo grabar la tarea:\r\n") +
                                      ado::busyTimeoutText(data::sesion().gTimeOut)});
    EXPECT_EQ(sentenciasEnEspera, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    sqlite(QStringLiteral("ROLLBACK"));
    const auto d = cambios();
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
}

TEST_F(BaseOcupada, LiberadaDuranteLaEsperaLaTareaSeGraba) {
    accion = [&] {
        if (vigia.ultimo >= 5000 && !sqlite3_get_autocommit(dbs->company())) sqlite(QStringLiteral("COMMIT"));
    };
    dlg->clear();
    pulsa(Qt::Key_F2);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(vigia.avisoVisto);
    EXPECT_EQ(sentenciasEnEspera, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(vigia.Aviso(), nullptr);
    const auto d = cambios();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTE")), 1) << d.texto().toStdString();
    EXPECT_TRUE(w->BarraDeEstado()->currentMessage().startsWith(QStringLiteral("Tarea grabada en la O.T.")))
        << w->BarraDeEstado()->currentMessage().toStdString();
}

// The operator moved the panel to the right and, before its side was stored, pressed F2, which
// meets the other workstation's lock. The side's save comes due during the wait: it waits for the
// save's end and then stores the side chosen, once; the task is saved too.
TEST_F(BaseOcupada, ElLadoDelPanelElegidoDuranteUnaEsperaQuedaGrabado) {
    w->LadoAcople = QStringLiteral("Derecha");
    f->AcoplarPanelTareas(); // the side's save waits for the layout to settle
    auto* grabaLado = w->findChild<QTimer*>(QStringLiteral("grabaLado"));
    ASSERT_NE(grabaLado, nullptr);
    grabaLado->stop(); // the step below makes it come due inside the wait
    bool enEspera = true;
    int lados = 0;
    QObject::connect(grabaLado, &QTimer::timeout, w.get(), [&] {
        EXPECT_FALSE(enEspera) << "the side was saved inside the task's save";
        ++lados;
    });
    accion = [&] {
        if (vigia.ultimo >= 5000 && !sqlite3_get_autocommit(dbs->company())) sqlite(QStringLiteral("COMMIT"));
    };
    dlg->clear();
    pulsa(Qt::Key_F2);
    enEspera = false;
    EXPECT_TRUE(vigia.avisoVisto);
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    EXPECT_EQ(lados, 1);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tasks::LeeLadoPanel(), QStringLiteral("Derecha"));
    EXPECT_EQ(cuenta(QStringLiteral("TA_CONFIG_FORM"), QStringLiteral("PROPIEDAD = 'Acoplar' AND VALOR = 'Derecha'")), 1);
    EXPECT_EQ(cambios().insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1);
}

// An operation of several statements that each meet the lock (a window that reads and writes
// as it opens): once its first wait is given up, the next ones give up at once instead of making
// the operator wait and cancel again; once the window's events have run, a new operation waits
// again, and completes when the lock is released.
TEST_F(BaseOcupada, TrasCancelarElRestoDeLaOperacionNoVuelveAEsperar) {
    data::DB_Dll& db = data::gBaseDatos();
    accion = [&] { cancelaElAviso(); };
    EXPECT_FALSE(escribe(QStringLiteral("uno")));
    EXPECT_TRUE(vigia.avisoVisto);
    const qint64 reloj = vigia.reloj;
    EXPECT_TRUE(vigia.Rendida());
    EXPECT_FALSE(escribe(QStringLiteral("dos")));
    EXPECT_EQ(vigia.reloj, reloj) << "the operation waited again after Cancelar";
    ASSERT_GT(db.ErroresConexion().size(), 0);
    EXPECT_EQ(db.ErroresConexion().first().Description, ado::busyCancelledText());
    EXPECT_EQ(vigia.Aviso(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    QApplication::processEvents();
    EXPECT_FALSE(vigia.Rendida());
    vigia.avisoVisto = false;
    accion = [&] {
        if (vigia.ultimo >= 4000 && !sqlite3_get_autocommit(dbs->company())) sqlite(QStringLiteral("COMMIT"));
    };
    EXPECT_TRUE(escribe(QStringLiteral("tres")));
    EXPECT_GT(vigia.reloj, reloj + 4000);
    EXPECT_TRUE(vigia.avisoVisto);
    EXPECT_TRUE(dlg->questions().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    const auto d = cambios();
    EXPECT_EQ(d.tablas(), QStringList{QStringLiteral("TA_CONFIG_FORM")}) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("TA_CONFIG_FORM")), 1) << d.texto().toStdString();
    EXPECT_EQ(cuenta(QStringLiteral("TA_CONFIG_FORM"), QStringLiteral("NOMBRE = 'tres'")), 1);
}

// An operation meets the lock and gives the wait up, then shows a message (whose box runs the
// window's events) before its next statement: that statement gives up at once too. The first
// time-out ends the whole operation; the next operation waits again.
TEST_F(BaseOcupada, UnaEsperaRendidaDuraHastaElFinDeLaOperacion) {
    // No timer comes due during the wait: its work, run after the operation, would meet the lock
    // with an operation of its own.
    relojesEnLaEspera = false;
    accion = [&] { cancelaElAviso(); };
    qint64 reloj = 0;
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        EXPECT_FALSE(escribe(QStringLiteral("uno")));
        reloj = vigia.reloj;
        // The operation's message: its box lets the window's events run.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(vigia.Rendida());
        EXPECT_FALSE(escribe(QStringLiteral("dos")));
        EXPECT_EQ(vigia.reloj, reloj) << "the operation waited again after its first time-out";
    }
    QApplication::processEvents();
    EXPECT_FALSE(vigia.Rendida());
    accion = [&] {
        if (vigia.ultimo >= 1000 && !sqlite3_get_autocommit(dbs->company())) sqlite(QStringLiteral("COMMIT"));
    };
    EXPECT_TRUE(escribe(QStringLiteral("tres")));
    EXPECT_GT(vigia.reloj, reloj);
    const auto d = cambios();
    EXPECT_EQ(d.insertadas(QStringLiteral("TA_CONFIG_FORM")), 1) << d.texto().toStdString();
}

// F2, and F2 again half a second later while the other workstation still holds the lock, which
// it lets go at 2 s: the task is saved once. The second key, held back while the save waits, must
// not run a save of its own inside the first one (nor one of the order the first one numbered),
// nor another action once it is over.
TEST_F(BaseOcupada, UnSegundoF2DuranteLaEsperaNoGrabaOtraOrden) {
    f->txtFields(QStringLiteral("Descripcion"))->setFocus();
    bool tecleado = false;
    accion = [&] {
        if (!tecleado && vigia.ultimo >= 500) {
            tecleado = true;
            tecleaEnCola(Qt::Key_F2);
        }
        if (vigia.ultimo >= 2000 && !sqlite3_get_autocommit(dbs->company())) sqlite(QStringLiteral("COMMIT"));
    };
    dlg->clear();
    pulsa(Qt::Key_F2);
    EXPECT_TRUE(tecleado);
    // The key pressed during the save was pressed for it: it is dropped, not run on the panel the
    // save cleared.
    QApplication::processEvents();
    QApplication::processEvents();
    for (const QString& m : mensajes()) {
        EXPECT_FALSE(m.contains(QStringLiteral("No se pudo grabar"))) << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("Debe informar"))) << "the second F2 ran: " << m.toStdString();
    }
    const auto d = cambios();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTE")), 1) << d.texto().toStdString();
    EXPECT_LE(d.insertadas(QStringLiteral("CalendarEvents")), 1) << d.texto().toStdString();
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTE"), QStringLiteral("TC = 'OT' AND IFNULL(CUENTA, '') = '' AND "
                                                                 "IDCOMPROBANTE <> '999000000000X'")),
              0);
}

// A running task's "TAREA INICIADA" blinks by the panel's timer, which came due while the save
// waited for the lock; the save clears the panel and stops it. Once the save is over the timer
// stays stopped and the sign hidden: a timer the program stopped is not started again.
TEST_F(BaseOcupada, ElCartelDeTareaIniciadaQuedaApagadoTrasGrabar) {
    relojesEnLaEspera = false;
    auto* parpadeo = w->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(parpadeo, nullptr);
    // The task on the panel is one of a running kind: its sign blinks.
    f->Modelo().Timer1 = true;
    parpadeo->start(1);
    f->txtFields(QStringLiteral("Descripcion"))->setFocus();
    int activoEnLaEspera = 0;
    accion = [&] {
        if (parpadeo->isActive()) ++activoEnLaEspera;
        QThread::msleep(2); // the sign's timer comes due during the wait
        if (vigia.ultimo >= 1000 && !sqlite3_get_autocommit(dbs->company())) sqlite(QStringLiteral("COMMIT"));
    };
    dlg->clear();
    pulsa(Qt::Key_F2);
    EXPECT_GT(activoEnLaEspera, 0) << "the sign did not blink through the wait";
    EXPECT_EQ(cambios().insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1);
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_FALSE(parpadeo->isActive()) << "the sign's timer, stopped by the save, runs again";
    EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("lblTareaIn"))->isVisible());
}

// The window's close button pressed while the message shows: the window stays until the save is
// over, the message says it will close then, and it closes then.
TEST_F(BaseOcupada, CerrarDuranteElAvisoCierraAlTerminar) {
    struct Cierres : QObject {
        int alTerminar = 0, durante = 0;
        bool enEspera = true;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::Close) return false;
            // The program's shutdown is not run here: the close is only counted.
            (enEspera ? durante : alTerminar)++;
            e->ignore();
            return true;
        }
    } cierres;
    w->installEventFilter(&cierres);
    bool pedido = false;
    QString detalle;
    accion = [&] {
        if (!vigia.Aviso() || !vigia.Aviso()->isVisible()) return;
        if (!pedido) {
            pedido = true;
            cierraEnCola(*w);
            return;
        }
        if (detalle.isEmpty()) {
            detalle = vigia.Aviso()->findChild<QLabel*>(QStringLiteral("Detalle"))->text();
            foto(QStringLiteral("base-ocupada-cierre.png"));
            sqlite(QStringLiteral("COMMIT"));
        }
    };
    dlg->clear();
    pulsa(Qt::Key_F2);
    cierres.enEspera = false;
    EXPECT_TRUE(pedido);
    EXPECT_TRUE(detalle.contains(app::EsperaBaseOcupada::TextoCierre())) << detalle.toStdString();
    EXPECT_EQ(cierres.durante, 0) << "the window's close ran inside the save";
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cambios().insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(cierres.alTerminar, 1) << "the close asked during the wait was lost";
    w->removeEventFilter(&cierres);
}

// The task is stored, and the other workstation takes the lock right after, before the task's
// state movement: the operator reads that the task was saved and its state was not, once, and is
// not told that nothing was saved. The task and its order stay; no movement is written.
TEST_F(BaseOcupada, ElEstadoQueNoSePudoRegistrarNoNiegaLaTareaGrabada) {
    sqlite(QStringLiteral("ROLLBACK"));
    f->Modelo().setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("2"));
    struct Toma {
        decltype(this) t;
        qint64 tareas;
        bool tomada = false;
    } toma{this, cuenta(QStringLiteral("V_MV_CPTETAREAS"))};
    // The other workstation takes the lock as soon as the save's transaction is committed.
    sqlite3* programa = ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion());
    sqlite3_trace_v2(
        programa, SQLITE_TRACE_STMT,
        [](unsigned, void* c, void* st, void*) {
            auto* x = static_cast<Toma*>(c);
            if (x->tomada || !sqlite3_get_autocommit(sqlite3_db_handle(static_cast<sqlite3_stmt*>(st)))) return 0;
            if (x->t->cuenta(QStringLiteral("V_MV_CPTETAREAS")) == x->tareas) return 0;
            x->tomada = true;
            x->t->sqlite(QStringLiteral("BEGIN IMMEDIATE"));
            return 0;
        },
        &toma);
    dlg->clear();
    pulsa(Qt::Key_F2);
    sqlite3_trace_v2(programa, 0, nullptr, nullptr);
    EXPECT_TRUE(toma.tomada);
    EXPECT_EQ(mensajes(), QStringList{QStringLiteral("Atención|") + tasks::MensajeEstadoNoRegistrado(true, QString())});
    EXPECT_FALSE(mensajes().join(QLatin1Char(' ')).contains(QStringLiteral("No se guardó nada")));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    sqlite(QStringLiteral("ROLLBACK"));
    const auto d = cambios();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTE")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 0) << d.texto().toStdString();
}

} // namespace
