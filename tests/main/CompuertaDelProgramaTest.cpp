// The gate on the program's own application object, as main() runs it: it holds only what the
// program says is its own (its timers, delayed calls and deferred work), never what Qt or the
// application object keep for themselves, whatever class receives it and however it is connected;
// a delayed call to a box the action opened runs inside as the box's own, as soon as the box shows;
// a deferred task that fails is told and loses nothing queued behind it; a timer made where a held
// one was deleted is a timer of its own.
#include "ProgramaFixture.h"

#include "base/Cede.h"
#include "base/Operacion.h"
#include "base/Reloj.h"
#include "main/Aplicacion.h"
#include "support/Vigilante.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <private/qobject_p.h>
#include <qpa/qwindowsysteminterface.h>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

class CompuertaDelPrograma : public programatest::ProgramaFixture {
protected:
    // Runs the event loop (no action) until `listo` or for `ms` at most.
    static void bombea(int ms, const std::function<bool()>& listo) {
        QElapsedTimer limite;
        limite.start();
        while (!listo() && limite.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The application object's event filters (the gate's among them while it watches).
    static QList<QPointer<QObject>> filtros() {
        const auto* extra = QObjectPrivate::get(QCoreApplication::instance())->extraData;
        return extra ? extra->eventFilters : QList<QPointer<QObject>>();
    }
};

// The mouse rests on a control, as the window system tells it.
void posaElRaton(QWidget& control) {
    QWidget* ventana = control.window();
    const QPoint local = control.mapTo(ventana, control.rect().center());
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        ventana->windowHandle(), QPointF(local), QPointF(ventana->mapToGlobal(local)), Qt::NoButton, Qt::NoButton,
        QEvent::MouseMove);
}

// The tooltips are the application object's own timers (QApplication starts them on itself, and
// the program's application object is of a class of the program's): they show inside an action as
// without one, over a box the action opened and over the main window while the action's wait lets
// the window system in.
TEST_F(CompuertaDelPrograma, LasAyudasSeMuestranDentroDeUnaAccion) {
    ASSERT_NE(dynamic_cast<agenda_main::Aplicacion*>(QCoreApplication::instance()), nullptr)
        << "not the program's own application object";
    auto w = abreVentanaPrincipal();
    auto* cambiar = w->findChild<QToolButton*>(QStringLiteral("CmdCambiarUsuario"));
    if (!cambiar)
        for (QToolButton* b : w->findChildren<QToolButton*>())
            if (b->toolTip() == QLatin1String("Cambiar Usuario")) cambiar = b;
    ASSERT_NE(cambiar, nullptr);

    for (const bool enCaja : {true, false}) {
        SCOPED_TRACE(enCaja ? "a box the action opened" : "the main window");
        QToolTip::hideText();
        bombea(2500, [] { return !QToolTip::isVisible(); });
        w->activateWindow();
        bombea(2000, [&] { return w->isActiveWindow(); });
        ASSERT_TRUE(w->isActiveWindow());
        testsupport::Vigilante vigilante([] { testsupport::Vigilante::CierraModales(); }, std::chrono::seconds(6));
        QString vista;
        bool dentro = false;
        {
            base::Operacion operacion;
            ASSERT_TRUE(operacion);
            if (enCaja) {
                QMessageBox caja(QMessageBox::Question, QStringLiteral("Agenda"), QStringLiteral("¿Sigue?"),
                                 QMessageBox::Yes | QMessageBox::No, w.get());
                caja.button(QMessageBox::Yes)->setToolTip(QStringLiteral("Sigue con la grabación"));
                // The operator rests the mouse on the box's button; the box ends once its help shows.
                QTimer mira;
                bool posado = false;
                QObject::connect(&mira, &QTimer::timeout, &caja, [&] {
                    if (caja.isActiveWindow() && !posado) {
                        posado = true;
                        posaElRaton(*caja.button(QMessageBox::Yes));
                    }
                    if (QToolTip::isVisible()) {
                        vista = QToolTip::text();
                        caja.done(QMessageBox::Yes);
                    }
                });
                mira.start(50);
                caja.exec();
            } else {
                // A wait that lets the window system in (the busy message's own): the mouse rests
                // on the main window's button.
                posaElRaton(*cambiar);
                QElapsedTimer limite;
                limite.start();
                while (!QToolTip::isVisible() && limite.elapsed() < 5000) base::Compuerta::Atiende(20, true);
                if (QToolTip::isVisible()) vista = QToolTip::text();
            }
            dentro = !vista.isEmpty();
        }
        EXPECT_FALSE(vigilante.congelado) << "the box's help never showed";
        EXPECT_TRUE(dentro) << "the help did not show inside the action";
        EXPECT_EQ(vista, enCaja ? QStringLiteral("Sigue con la grabación") : QStringLiteral("Cambiar Usuario"));
    }
    QToolTip::hideText();
}

// A delayed call whose context is a box the action opened is the box's own and runs inside the
// action (it closes the box on time); one whose context is another window waits for the action's
// end.
TEST_F(CompuertaDelPrograma, UnaLlamadaDiferidaALaCajaDeLaAccionCorreDentro) {
    auto w = abreVentanaPrincipal();
    testsupport::Vigilante vigilante([] { testsupport::Vigilante::CierraModales(); }, std::chrono::seconds(6));
    int respuesta = 0;
    bool deLaVentana = false, ventanaDentro = false;
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        base::Reloj::UnaVez(100, w.get(), [&] { deLaVentana = true; });
        QMessageBox caja(QMessageBox::Information, QStringLiteral("Agenda"), QStringLiteral("Se grabó la tarea."),
                         QMessageBox::Ok, w.get());
        base::Reloj::UnaVez(300, &caja, [&caja] { caja.done(QMessageBox::Ok); });
        respuesta = caja.exec();
        ventanaDentro = deLaVentana;
    }
    EXPECT_FALSE(vigilante.congelado) << "the box never closed";
    EXPECT_EQ(respuesta, QMessageBox::Ok);
    EXPECT_FALSE(ventanaDentro) << "another window's delayed call ran inside the action";
    bombea(2000, [&] { return deLaVentana; });
    EXPECT_TRUE(deLaVentana) << "another window's delayed call was lost";
}

// A task deferred to after the action fails: it is told as any failure is, and what was queued
// behind it still runs at once: other deferred work, the held timers' once (a single shot, a
// repeating timer) and a title-bar close asked for during the action. The
// gate then stops watching the events.
TEST_F(CompuertaDelPrograma, UnaTareaDiferidaQueFallaSeAvisaYNoPierdeLoQueSigue) {
    auto w = abreVentanaPrincipal();
    QWidget otra;
    otra.setGeometry(100, 100, 300, 120);
    otra.show();
    QApplication::processEvents();
    const QList<QPointer<QObject>> filtrosAntes = filtros();

    QElapsedTimer reloj;
    reloj.start();
    qint64 unDisparo = -1, repetido = -1, siguiente = -1;
    base::Reloj simple, periodico;
    simple.setSingleShot(true);
    QObject::connect(&simple, &base::Reloj::timeout, [&] { unDisparo = reloj.elapsed(); });
    QObject::connect(&periodico, &base::Reloj::timeout, [&] {
        if (repetido < 0) repetido = reloj.elapsed();
    });
    qint64 fin = 0;
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        base::Operacion::AlTerminar([] { throw base::VbError(440, QStringLiteral("Falló la lectura de los estados.")); });
        base::Operacion::AlTerminar([&] { siguiente = reloj.elapsed(); });
        // Come due inside the action; their own next time is a second after the action's end.
        simple.start(1000);
        periodico.start(1000);
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(otra.windowHandle());
        base::Compuerta::Atiende(1100, true);
        EXPECT_TRUE(base::Compuerta::CierrePendiente(&otra)) << "the close was not put off";
        EXPECT_EQ(unDisparo + repetido, -2) << "a timer ran inside the action";
        fin = reloj.elapsed();
    }
    bombea(3000, [&] { return siguiente >= 0 && unDisparo >= 0 && repetido >= 0 && !otra.isVisible(); });

    bool avisado = false;
    for (const base::ScriptedDialogs::Question& q : dlg->questions())
        avisado = avisado || q.prompt.contains(QStringLiteral("Falló la lectura de los estados."));
    EXPECT_TRUE(avisado) << "the failure was not told";
    EXPECT_GE(siguiente, fin) << "the work deferred after the failing task was lost";
    // Once the action is over, not at their own next time.
    for (const auto& [nombre, cuando] : {std::pair{"single shot", unDisparo}, std::pair{"repeating timer", repetido}}) {
        SCOPED_TRACE(nombre);
        EXPECT_GE(cuando, fin) << "it never ran again";
        EXPECT_LE(cuando, fin + 300) << "it did not run once the action was over";
    }
    EXPECT_FALSE(otra.isVisible()) << "the close asked for during the action was lost";
    EXPECT_FALSE(base::Compuerta::CierrePendiente(&otra));
    EXPECT_EQ(filtros(), filtrosAntes) << "the gate still watches the events";
}

// A held timer deleted inside the action, and a new one made in its place that Qt gives the same
// id: the new one is a timer of its own, held when it comes due and run once the action ends.
TEST_F(CompuertaDelPrograma, UnRelojNuevoDondeEstuvoUnoBorradoCorreAlTerminar) {
    std::optional<base::Reloj> lugar; // the new timer is made where the old one was
    QElapsedTimer reloj;
    reloj.start();
    qint64 disparo = -1, fin = 0;
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        base::Reloj& viejo = lugar.emplace();
        QObject::connect(&viejo, &base::Reloj::timeout, [] {});
        viejo.start(100);
        const int id = viejo.timerId();
        const base::Reloj* donde = &viejo;
        base::Compuerta::Atiende(150, false);
        lugar.reset();
        base::Reloj& nuevo = lugar.emplace();
        nuevo.setSingleShot(true);
        QObject::connect(&nuevo, &base::Reloj::timeout, [&] { disparo = reloj.elapsed(); });
        nuevo.start(1000);
        ASSERT_EQ(&nuevo, donde);
        ASSERT_EQ(nuevo.timerId(), id) << "Qt gave the new timer another id";
        base::Compuerta::Atiende(1100, false);
        EXPECT_EQ(disparo, -1) << "it ran inside the action";
        fin = reloj.elapsed();
    }
    bombea(2000, [&] { return disparo >= 0; });
    EXPECT_GE(disparo, fin) << "it never ran";
    EXPECT_LE(disparo, fin + 300) << "it ran at its own next time, not once the action was over";
}

// The main window's status line clears its message on time inside an action: Qt's own timer,
// which Qt connects by name to the bar (a class of the program's), is Qt's work and runs; a timer of
// the program's with the same interval waits for the action's end.
TEST_F(CompuertaDelPrograma, LaLineaDeEstadoSeBorraATiempoDentroDeUnaAccion) {
    auto w = abreVentanaPrincipal();
    QStatusBar* barra = w->BarraDeEstado();
    ASSERT_NE(barra, nullptr);
    base::Reloj delPrograma;
    delPrograma.setSingleShot(true);
    bool corrio = false;
    QObject::connect(&delPrograma, &base::Reloj::timeout, [&] { corrio = true; });
    qint64 borrado = -1;
    bool programaDentro = false;
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        QElapsedTimer reloj;
        reloj.start();
        barra->showMessage(QStringLiteral("Se grabó la novedad."), 300);
        delPrograma.start(300);
        while (borrado < 0 && reloj.elapsed() < 5000) {
            base::Compuerta::Atiende(20, false);
            if (barra->currentMessage().isEmpty()) borrado = reloj.elapsed();
        }
        base::Compuerta::Atiende(100, false);
        programaDentro = corrio;
    }
    EXPECT_GE(borrado, 0) << "the status line kept its message until the action ended";
    EXPECT_FALSE(programaDentro) << "the program's own timer ran inside the action";
    bombea(2000, [&] { return corrio; });
    EXPECT_TRUE(corrio) << "the program's own timer was lost";
}

// Every way the program's code reaches the event loop clears another window's field: each waits
// for the end of an action that runs meanwhile, and then runs once.
TEST_F(CompuertaDelPrograma, LoQueElProgramaPoneEnElBucleEsperaAlFinDeLaAccion) {
    auto w = abreVentanaPrincipal();
    QWidget otra;
    otra.setGeometry(100, 100, 300, 120);
    auto* campo = new QLineEdit(&otra);
    otra.show();
    QApplication::processEvents();

    struct Via {
        const char* nombre;
        std::function<void(QLineEdit*, QWidget*, std::vector<std::unique_ptr<QObject>>&)> pone;
    };
    const Via vias[] = {
        {"a timer connected by name to the field's slot",
         [](QLineEdit* c, QWidget*, std::vector<std::unique_ptr<QObject>>& vivos) {
             auto t = std::make_unique<base::Reloj>();
             t->setSingleShot(true);
             QObject::connect(t.get(), SIGNAL(timeout()), c, SLOT(clear()));
             t->start(50);
             vivos.push_back(std::move(t));
         }},
        {"a timer the field owns, connected by name to the field's slot",
         [](QLineEdit* c, QWidget*, std::vector<std::unique_ptr<QObject>>&) {
             auto* t = new base::Reloj(c);
             t->setSingleShot(true);
             QObject::connect(t, SIGNAL(timeout()), c, SLOT(clear()));
             t->start(50);
         }},
        {"a delayed call on the field",
         [](QLineEdit* c, QWidget*, std::vector<std::unique_ptr<QObject>>&) {
             base::Reloj::UnaVez(50, c, [c] { c->clear(); });
         }},
        {"a zero-time delayed call",
         [](QLineEdit* c, QWidget* o, std::vector<std::unique_ptr<QObject>>&) {
             base::Reloj::UnaVez(0, o, [c] { c->clear(); });
         }},
        {"a zero-time delayed call without a context",
         [](QLineEdit* c, QWidget*, std::vector<std::unique_ptr<QObject>>&) {
             base::Reloj::UnaVez(0, nullptr, [c] { c->clear(); });
         }},
        {"work deferred to the next turn",
         [](QLineEdit* c, QWidget* o, std::vector<std::unique_ptr<QObject>>&) {
             base::Operacion::AlTerminar([c] { c->clear(); }, o);
         }},
        {"a signal with a value whose slot defers its work",
         [](QLineEdit* c, QWidget* o, std::vector<std::unique_ptr<QObject>>& vivos) {
             auto origen = std::make_unique<QLineEdit>();
             QObject::connect(origen.get(), &QLineEdit::textChanged, o, [c, o](const QString& texto) {
                 base::Operacion::AlTerminar(
                     [c, texto] {
                         if (texto == QLatin1String("listo")) c->clear();
                     },
                     o);
             });
             origen->setText(QStringLiteral("listo"));
             vivos.push_back(std::move(origen));
         }},
    };
    for (const Via& via : vias) {
        SCOPED_TRACE(via.nombre);
        campo->setText(QStringLiteral("Pedido de presupuesto"));
        std::vector<std::unique_ptr<QObject>> vivos;
        bool dentro = false;
        {
            base::Operacion operacion;
            ASSERT_TRUE(operacion);
            via.pone(campo, &otra, vivos);
            base::Compuerta::Atiende(300, true);
            dentro = campo->text().isEmpty();
        }
        EXPECT_FALSE(dentro) << "it ran inside the action";
        bombea(2000, [&] { return campo->text().isEmpty(); });
        EXPECT_TRUE(campo->text().isEmpty()) << "it never ran";
    }
}

// A delayed call or queued work for a box the action opens, that came due while the action was
// still at work before the box showed, runs as soon as the box shows, not a whole interval later
// nor after the action.
TEST_F(CompuertaDelPrograma, LoDeUnaCajaQueVencioAntesDeMostrarseCorreAlMostrarse) {
    auto w = abreVentanaPrincipal();
    for (const int intervalo : {700, 0}) {
        SCOPED_TRACE(intervalo ? "a delayed call" : "a zero-time call");
        testsupport::Vigilante vigilante([] { testsupport::Vigilante::CierraModales(); }, std::chrono::seconds(6));
        QElapsedTimer reloj;
        reloj.start();
        qint64 mostrada = -1, corrio = -1;
        {
            base::Operacion operacion;
            ASSERT_TRUE(operacion);
            QMessageBox caja(QMessageBox::Information, QStringLiteral("Agenda"), QStringLiteral("Se grabó la tarea."),
                             QMessageBox::Ok, w.get());
            base::Reloj::UnaVez(intervalo, &caja, [&] {
                corrio = reloj.elapsed();
                caja.done(QMessageBox::Ok);
            });
            base::Compuerta::Atiende(intervalo + 100, false);
            mostrada = reloj.elapsed();
            caja.exec();
        }
        EXPECT_FALSE(vigilante.congelado) << "the call never ran inside the box";
        EXPECT_GE(corrio, mostrada) << "it ran before the box showed";
        EXPECT_LT(corrio - mostrada, 250) << "it ran long after the box showed";
    }
}

} // namespace
