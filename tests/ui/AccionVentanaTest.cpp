// The window action guard: an action runs for a window still the operator's and outside another
// action; a modal dialog an action opened runs its own actions inside that one; a close asked for
// during an action waits for its end.
#include "ui/AccionVentana.h"

#include "base/Cede.h"
#include "base/Reloj.h"
#include "support/TeclaEnCola.h"
#include "support/TestSupport.h"
#include "support/Vigilante.h"
#include "ui/FrmMsgBox.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

class AccionVentanaTest : public testsupport::ScriptedDialogsFixture {};

TEST_F(AccionVentanaTest, RunsOnlyForAWindowStillTheOperatorsAndOneAtATime) {
    QDialog d;
    // Driven by the program without ever being shown: it runs.
    EXPECT_TRUE(ui::AccionVentana(&d));
    d.show();
    {
        ui::AccionVentana primera(&d);
        ASSERT_TRUE(primera);
        // A second press delivered while the first runs (its wait let the events in).
        ui::AccionVentana segunda(&d);
        EXPECT_FALSE(segunda);
        EXPECT_TRUE(segunda.Ocupada());
        d.accept();
    }
    // Answered and hidden: a press queued behind the first does nothing.
    ui::AccionVentana tarde(&d);
    EXPECT_FALSE(tarde);
    EXPECT_FALSE(tarde.Ocupada());
}

TEST_F(AccionVentanaTest, AModalDialogOpenedByAnActionRunsItsOwnInsideIt) {
    QDialog principal;
    principal.show();
    bool propia = false, repetida = true, otraVentana = true;
    {
        ui::AccionVentana accion(&principal);
        ASSERT_TRUE(accion);
        QDialog alta(&principal);
        base::Reloj::UnaVez(0, &alta, [&] {
            ui::AccionVentana enAlta(&alta);
            propia = bool(enAlta);
            repetida = bool(ui::AccionVentana(&alta)); // a second press on the same dialog
            otraVentana = bool(ui::AccionVentana(&principal)); // the window whose action runs
            alta.accept();
        });
        alta.exec();
    }
    EXPECT_TRUE(propia);
    EXPECT_FALSE(repetida);
    EXPECT_FALSE(otraVentana);
}

TEST_F(AccionVentanaTest, ACloseAskedForDuringAnActionClosesAfterIt) {
    QDialog d;
    d.show();
    EXPECT_FALSE(ui::AccionVentana::MarcaCierre(&d)); // no action runs: the close goes on now
    {
        ui::AccionVentana accion(&d);
        ASSERT_TRUE(accion);
        EXPECT_TRUE(ui::AccionVentana::MarcaCierre(&d));
        QApplication::processEvents();
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(ui::AccionVentana::Vigente(&d)); // no new action starts on it meanwhile
    }
    QApplication::processEvents();
    EXPECT_FALSE(d.isVisible());
    d.show();
    EXPECT_TRUE(ui::AccionVentana::Vigente(&d));
}

// A window that stays open after its F2 (an editor cleared for the next record), its F2 taken the
// three ways windows take it: the window's own key handling, a shortcut, an action.
enum class ViaF2 { Tecla, Atajo, Accion };

struct Editor : QWidget {
    explicit Editor(ViaF2 via) {
        campo = new QLineEdit(this);
        auto* v = new QVBoxLayout(this);
        v->addWidget(campo);
        if (via == ViaF2::Atajo) {
            auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
            QObject::connect(f2, &QShortcut::activated, this, [this] { graba(); });
        } else if (via == ViaF2::Accion) {
            auto* a = new QAction(QStringLiteral("Grabar"), this);
            a->setShortcut(Qt::Key_F2);
            addAction(a);
            QObject::connect(a, &QAction::triggered, this, [this] { graba(); });
        } else {
            campo->installEventFilter(this);
        }
        setGeometry(50, 50, 300, 100);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2) {
            graba();
            return true;
        }
        return false;
    }
    void graba() {
        ui::AccionVentana accion(this);
        if (!accion) return;
        ++grabaciones;
        if (durante) durante();
    }
    QLineEdit* campo;
    int grabaciones = 0;
    std::function<void()> durante;
};

const char* nombre(ViaF2 v) {
    switch (v) {
    case ViaF2::Tecla: return "key";
    case ViaF2::Atajo: return "shortcut";
    case ViaF2::Accion: return "action";
    }
    return "";
}

void muestra(QWidget& w) {
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    QApplication::processEvents();
}

void entrega() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// F2, and F2 again while the save waits (another workstation's lock): one record. Whatever the
// window system stamps on the presses (none; the first delivered late; the first stamped just
// before its 32-bit clock wraps), the second is dropped and a press made afterwards saves again.
TEST_F(AccionVentanaTest, OnePressIsOneActionWhateverTheTimeStamps) {
    struct Sellos {
        const char* caso;
        ulong primera, segunda, despues;
    };
    const Sellos casos[] = {
        {"no stamps", 0, 0, 0},
        {"the first delivered late", 1000, 2500, 9000},
        {"the clock wraps", 0xFFFFFFFFul - 300, 100, 200000},
        {"the same stamp", 5000, 5000, 5000 + 3600000},
    };
    for (const ViaF2 via : {ViaF2::Tecla, ViaF2::Atajo, ViaF2::Accion}) {
        for (const Sellos& c : casos) {
            SCOPED_TRACE(std::string(nombre(via)) + ", " + c.caso);
            Editor w(via);
            muestra(w);
            w.campo->setFocus();
            bool tecleada = false;
            w.durante = [&] {
                if (std::exchange(tecleada, true)) return;
                testsupport::teclaEnCola(w.windowHandle(), Qt::Key_F2, c.segunda);
                base::Compuerta::Atiende(20, false); // the lock wait: the key stays queued
            };
            testsupport::teclaEnCola(w.windowHandle(), Qt::Key_F2, c.primera);
            entrega();
            EXPECT_EQ(w.grabaciones, 1) << "the press made during the save ran";
            w.durante = nullptr;
            testsupport::teclaEnCola(w.windowHandle(), Qt::Key_F2, c.despues);
            entrega();
            EXPECT_EQ(w.grabaciones, 2) << "a press made after the save did nothing";
        }
    }
}

// F2 held down: the window system repeats it; one action, with the first press.
TEST_F(AccionVentanaTest, AKeyHeldDownIsOneAction) {
    for (const ViaF2 via : {ViaF2::Tecla, ViaF2::Atajo, ViaF2::Accion}) {
        SCOPED_TRACE(nombre(via));
        Editor w(via);
        muestra(w);
        w.campo->setFocus();
        QWindow* v = w.windowHandle();
        const auto pulsa = [&](bool repetida) {
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                v, 0, QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier, QString(), repetida);
            entrega();
        };
        pulsa(false);
        for (int i = 0; i < 5; ++i) pulsa(true);
        EXPECT_EQ(w.grabaciones, 1) << "a held key's repeats ran the action again";
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(v, 0, QEvent::KeyRelease,
                                                                                            Qt::Key_F2, Qt::NoModifier);
        pulsa(false);
        EXPECT_EQ(w.grabaciones, 2) << "a new press did nothing";
    }
}

// While an operation shows its progress sign (the operator's input goes to the sign alone), keys
// given to another window run none of its shortcuts and actions, and text an input method composes
// for it is held like its keys; a field of it that loses the focus to the sign runs no check of
// its own inside the operation.
TEST_F(AccionVentanaTest, AnotherWindowsShortcutsInputMethodAndFocusLossWaitForTheOperation) {
    for (const ViaF2 via : {ViaF2::Atajo, ViaF2::Accion}) {
        SCOPED_TRACE(nombre(via));
        Editor otra(via);
        muestra(otra);
        otra.campo->setFocus();
        struct Salidas : QObject {
            int n = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::FocusOut) ++n;
                return false;
            }
        } salidas;
        otra.campo->installEventFilter(&salidas);
        {
            base::Operacion operacion;
            ASSERT_TRUE(operacion);
            // The sign as on a real display, where it does not take the focus: the keys still go
            // to the other window.
            QWidget cartel;
            cartel.setGeometry(400, 400, 200, 80);
            const base::Compuerta::Admite admitido(&cartel);
            cartel.show();
            otra.activateWindow(); // (the offscreen platform activates every window it shows)
            base::Compuerta::Atiende(0, true);
            ASSERT_TRUE(otra.isActiveWindow());
            testsupport::teclaEnCola(otra.windowHandle(), Qt::Key_F2, 0);
            for (int i = 0; i < 3; ++i) base::Compuerta::Atiende(0, true);
            QInputMethodEvent texto;
            texto.setCommitString(QStringLiteral("x"));
            QApplication::sendEvent(otra.campo, &texto);
            // A message that does take the focus (the busy message).
            QWidget aviso;
            aviso.setGeometry(400, 500, 200, 80);
            const base::Compuerta::Admite admitidoAviso(&aviso);
            aviso.show();
            aviso.activateWindow();
            for (int i = 0; i < 3; ++i) base::Compuerta::Atiende(0, true);
            EXPECT_TRUE(aviso.isActiveWindow());
            EXPECT_EQ(otra.grabaciones, 0) << "another window's shortcut ran inside the operation";
            EXPECT_EQ(otra.campo->text(), QString()) << "an input method's text reached another window";
            EXPECT_EQ(salidas.n, 0) << "a field's focus loss ran inside the operation";
        }
        entrega();
        otra.campo->removeEventFilter(&salidas);
    }
}

// A modal window that something delivered inside a pass of the window system opened (not the
// operation) takes no action inside the operation; one the operation opens does.
TEST_F(AccionVentanaTest, AModalWindowTheOperationDidNotOpenTakesNoActionInsideIt) {
    QDialog principal;
    muestra(principal);
    ui::AccionVentana accion(&principal);
    ASSERT_TRUE(accion);
    const auto actuaModal = [] {
        QDialog d;
        d.setModal(true);
        d.show();
        const bool actua = bool(ui::AccionVentana(&d));
        d.hide();
        return actua;
    };
    int ajena = -1;
    QMetaObject::invokeMethod(testsupport::ManoDelOperador(), [&] { ajena = actuaModal(); }, Qt::QueuedConnection);
    base::CedeAlSistema();
    ASSERT_NE(ajena, -1);
    EXPECT_FALSE(ajena) << "a window the operation did not open acted inside it";
    EXPECT_TRUE(actuaModal()) << "the operation's own box took no action";
}

// A window an action opens runs its own timers inside the action: the box that closes itself (its
// wait is a timer of its own) closes on time, and a dialog's timers, one made as its child and one it
// keeps as a member (given the dialog as its parent: whose a timer is, the program says), run while
// it is shown. Another window's timer waits for the end.
TEST_F(AccionVentanaTest, AWindowTheActionOpensRunsItsOwnTimersInsideIt) {
    struct Dialogo : QDialog {
        explicit Dialogo(QWidget* padre) : QDialog(padre), hijo(new base::Reloj(this)) {
            hijo->setInterval(100);
            connect(hijo, &base::Reloj::timeout, this, [this] { ++delHijo; });
            propio.setInterval(100);
            connect(&propio, &base::Reloj::timeout, this, [this] {
                if (++delPropio == 3) accept();
            });
        }
        void showEvent(QShowEvent* e) override {
            QDialog::showEvent(e);
            hijo->start();
            propio.start();
        }
        base::Reloj* hijo;
        base::Reloj propio{this};
        int delHijo = 0, delPropio = 0;
    };
    QDialog principal;
    principal.show();
    int ajeno = 0;
    base::Reloj otro;
    QObject::connect(&otro, &base::Reloj::timeout, [&] { ++ajeno; });
    testsupport::Vigilante vigilante([] { testsupport::Vigilante::CierraModales(); }, std::chrono::seconds(5));
    qint64 caja = 0, dialogo = 0;
    int delHijo = 0;
    {
        ui::AccionVentana accion(&principal);
        ASSERT_TRUE(accion);
        otro.start(100);
        QElapsedTimer t;
        t.start();
        ui::FrmMsgBox::Mostrar(QStringLiteral("Mensaje Enviado correctamente"), QStringLiteral("Aviso del mail"), 1,
                               &principal);
        caja = t.restart();
        Dialogo d(&principal);
        d.exec();
        dialogo = t.elapsed();
        delHijo = d.delHijo;
        EXPECT_EQ(ajeno, 0) << "another window's timer ran inside the action";
    }
    EXPECT_FALSE(vigilante.congelado) << "a window of the action waited for the operator";
    EXPECT_GE(caja, 950);
    EXPECT_LT(caja, 2500) << "the box did not close on time";
    EXPECT_LT(dialogo, 2500) << "the dialog's own timer did not run";
    EXPECT_GE(delHijo, 2) << "the dialog's child timer did not run";
}

// A failure's box shown while an action ends (something the action's last pass delivers fails and
// tells the operator) takes the operator's answer: Enter on it closes it at once, and so does a
// click on its button, each in its own action.
TEST_F(AccionVentanaTest, ABoxShownAsTheActionEndsTakesTheOperatorsAnswer) {
    QDialog principal;
    muestra(principal);
    for (const bool conClic : {false, true}) {
        SCOPED_TRACE(conClic ? "a click on its button" : "Enter");
        testsupport::Vigilante vigilante([] { testsupport::Vigilante::CierraModales(); }, std::chrono::seconds(4));
        int respuesta = -1;
        // The operator answers the box once it shows, through the window system's queue (again a
        // moment later if the box was still getting ready, as an operator would).
        QTimer operador;
        int pasos = 0;
        QObject::connect(&operador, &QTimer::timeout, [&] {
            auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caja || !caja->isVisible() || pasos++ % 8 != 0) return;
            QWindow* w = caja->windowHandle();
            if (conClic) {
                QAbstractButton* ok = caja->button(QMessageBox::Ok);
                const QPointF punto(ok->mapTo(caja, ok->rect().center()));
                for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        w, punto, w->mapToGlobal(punto), t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::LeftButton, t);
            } else {
                for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
                    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(w, t, Qt::Key_Return,
                                                                                                         {});
            }
        });
        operador.start(50);
        {
            ui::AccionVentana accion(&principal);
            ASSERT_TRUE(accion);
            // Delivered by the action's last pass, as it ends.
            QTimer::singleShot(0, [&] {
                QMessageBox caja(QMessageBox::Critical, QStringLiteral("Agenda"),
                                 QStringLiteral("Falló la lectura de los estados."), QMessageBox::Ok, &principal);
                respuesta = caja.exec();
            });
        }
        EXPECT_FALSE(vigilante.congelado) << "the box did not take the operator's answer";
        EXPECT_EQ(respuesta, QMessageBox::Ok);
    }
}

} // namespace
