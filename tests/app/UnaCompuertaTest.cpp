// What an operation holds while it waits: for another workstation's lock (the busy message), behind
// the progress sign, or in a pass of the window system. Each wait meets each thing that can arrive
// during it: the operator's key, click and title-bar close of another window, a program timer come
// due, work deferred to the next turn, and a question box the operation itself opens. Nothing of
// the program's runs inside the operation, the close waits for its end, the timer and the deferred
// work run once after it, and the box takes the operator's Enter. A watchdog turns a freeze into a
// failure.
#include "app/BaseOcupada.h"
#include "base/Cede.h"
#include "base/Operacion.h"
#include "base/Reloj.h"
#include "support/Vigilante.h"
#include "ui/Dll_Display.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

// The busy wait with its real steps; what the test does inside the wait runs after a step.
class EsperaConPaso : public app::EsperaBaseOcupada {
public:
    std::function<void()> alPaso;

protected:
    void atiendeEventos(int ms) override {
        app::EsperaBaseOcupada::atiendeEventos(ms);
        if (auto f = std::exchange(alPaso, nullptr)) f();
    }
};

enum class Espera { Bloqueo, Cartel, Cesion };
enum class Llega { Tecla, Clic, Cierre, Reloj, Diferida, Caja };

const char* nombre(Espera e) {
    switch (e) {
    case Espera::Bloqueo: return "lock wait";
    case Espera::Cartel: return "progress sign";
    case Espera::Cesion: return "shared yield";
    }
    return "";
}

const char* nombre(Llega l) {
    switch (l) {
    case Llega::Tecla: return "key";
    case Llega::Clic: return "click";
    case Llega::Cierre: return "close";
    case Llega::Reloj: return "timer";
    case Llega::Diferida: return "deferred work";
    case Llega::Caja: return "box the operation opens";
    }
    return "";
}

// Another window of the program, with what reaches it counted.
struct Ventana : QWidget {
    Ventana() {
        auto* v = new QVBoxLayout(this);
        texto = new QLineEdit(this);
        boton = new QPushButton(QStringLiteral("Grabar"), this);
        v->addWidget(texto);
        v->addWidget(boton);
        QObject::connect(boton, &QPushButton::clicked, [this] { ++clics; });
        reloj = new base::Reloj(this);
        reloj->setSingleShot(true);
        QObject::connect(reloj, &base::Reloj::timeout, [this] { ++disparos; });
        setGeometry(100, 100, 300, 120);
    }
    QLineEdit* texto;
    QPushButton* boton;
    base::Reloj* reloj;
    int clics = 0, disparos = 0, diferidas = 0;
};

// The operator's Enter on a box as soon as it shows, through the window system's queue.
struct EnterAlMostrarse : QObject {
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            QWindow* w = static_cast<QWidget*>(o)->windowHandle();
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(w, QEvent::KeyPress,
                                                                                                 Qt::Key_Return, {});
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(w, QEvent::KeyRelease,
                                                                                                 Qt::Key_Return, {});
        }
        return false;
    }
};

TEST(Compuerta, CadaEsperaRetieneLoQueLlegaYLaCajaDeLaOperacionContesta) {
    for (const Espera espera : {Espera::Bloqueo, Espera::Cartel, Espera::Cesion}) {
        for (const Llega llega : {Llega::Tecla, Llega::Clic, Llega::Cierre, Llega::Reloj, Llega::Diferida, Llega::Caja}) {
            SCOPED_TRACE(std::string(nombre(espera)) + " x " + nombre(llega));
            auto ventana = std::make_unique<Ventana>();
            ventana->show();
            ventana->activateWindow();
            ventana->texto->setFocus();
            QApplication::processEvents();
            int teclas = 0;
            QObject::connect(ventana->texto, &QLineEdit::textEdited, [&] { ++teclas; });
            QMessageBox::StandardButton respuesta = QMessageBox::NoButton;
            EsperaConPaso bloqueo;
            testsupport::Vigilante vigilante([&] {
                testsupport::Vigilante::CierraModales();
                bloqueo.Cancelar();
            });

            // What arrives during the wait.
            const auto dentro = [&] {
                QWindow* w = ventana->windowHandle();
                switch (llega) {
                case Llega::Tecla:
                    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        w, QEvent::KeyPress, Qt::Key_A, {}, QStringLiteral("a"));
                    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        w, QEvent::KeyRelease, Qt::Key_A, {}, QStringLiteral("a"));
                    break;
                case Llega::Clic: {
                    const QPointF p = ventana->boton->mapTo(ventana.get(), ventana->boton->rect().center());
                    const QPointF g = ventana->mapToGlobal(p);
                    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        w, p, g, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
                    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        w, p, g, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
                    break;
                }
                case Llega::Cierre:
                    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(w);
                    break;
                case Llega::Reloj:
                    ventana->reloj->start(100);
                    base::Compuerta::Atiende(150, false);
                    break;
                case Llega::Diferida: base::Operacion::AlTerminar([&] { ++ventana->diferidas; }, ventana.get()); break;
                case Llega::Caja: {
                    // The operation asks, with a timer and deferred work due: the box answers,
                    // they do not run inside it.
                    ventana->reloj->start(100);
                    base::Compuerta::Atiende(150, false);
                    base::Operacion::AlTerminar([&] { ++ventana->diferidas; }, ventana.get());
                    QMessageBox caja(QMessageBox::Question, QStringLiteral("Agenda"), QStringLiteral("¿Sigue?"),
                                     QMessageBox::Yes | QMessageBox::No, ventana.get());
                    caja.setDefaultButton(QMessageBox::Yes);
                    EnterAlMostrarse enter;
                    caja.installEventFilter(&enter);
                    respuesta = QMessageBox::StandardButton(caja.exec());
                    break;
                }
                }
            };
            // Inside the operation, once the wait has let the window system run a few times.
            const auto comprueba = [&] {
                EXPECT_EQ(teclas, 0) << "a key reached another window inside the operation";
                EXPECT_EQ(ventana->clics, 0) << "a click reached another window inside the operation";
                EXPECT_TRUE(ventana->isVisible()) << "the window closed inside the operation";
                EXPECT_EQ(ventana->disparos, 0) << "a timer ran inside the operation";
                EXPECT_EQ(ventana->diferidas, 0) << "deferred work ran inside the operation";
            };

            {
                base::Operacion operacion;
                ASSERT_TRUE(operacion);
                switch (espera) {
                case Espera::Bloqueo: {
                    ASSERT_TRUE(bloqueo.waiting(0, 90000));
                    bloqueo.pause(1);
                    ASSERT_TRUE(bloqueo.waiting(app::EsperaBaseOcupada::kDemoraAviso, 90000));
                    ASSERT_NE(bloqueo.Aviso(), nullptr);
                    bloqueo.alPaso = dentro;
                    for (int i = 0; i < 4; ++i) {
                        bloqueo.pause(1);
                        ASSERT_TRUE(bloqueo.waiting(app::EsperaBaseOcupada::kDemoraAviso + i, 90000));
                    }
                    comprueba();
                    // The message still takes its Cancelar.
                    bloqueo.Aviso()->findChild<QPushButton*>(QStringLiteral("Cancelar"))->click();
                    EXPECT_FALSE(bloqueo.waiting(app::EsperaBaseOcupada::kDemoraAviso + 10, 90000));
                    bloqueo.ended(false);
                    break;
                }
                case Espera::Cartel: {
                    ui::Dll_Display& cartel = ui::gCartel();
                    cartel.CartelInicio(QStringLiteral("Procesando Datos"), true);
                    bool cancelado = false;
                    cartel.CartelMostrar(cancelado, QStringLiteral("Paso 1"));
                    dentro();
                    for (int i = 0; i < 4; ++i) cartel.CartelMostrar(cancelado, QStringLiteral("Paso %1").arg(i + 2));
                    comprueba();
                    EXPECT_FALSE(cancelado);
                    cartel.CartelCerrar();
                    break;
                }
                case Espera::Cesion:
                    base::CedeAlSistema();
                    dentro();
                    for (int i = 0; i < 4; ++i) base::CedeAlSistema();
                    comprueba();
                    break;
                }
            }
            // After the operation: what the window system kept queued is delivered.
            QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::AllEvents);
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            EXPECT_FALSE(vigilante.congelado) << "the program froze";
            // The pass of the window system kept the input queued; the waits that take the
            // operator's input for their own window dropped it.
            if (espera == Espera::Cesion && llega == Llega::Tecla) EXPECT_EQ(teclas, 1) << "the key was lost";
            if (espera == Espera::Cesion && llega == Llega::Clic) EXPECT_EQ(ventana->clics, 1) << "the click was lost";
            if (llega == Llega::Caja) EXPECT_EQ(respuesta, QMessageBox::Yes) << "the box took no answer";
            if (llega == Llega::Cierre) EXPECT_FALSE(ventana->isVisible()) << "the close asked during the wait was lost";
            if (llega == Llega::Reloj || llega == Llega::Caja) EXPECT_EQ(ventana->disparos, 1) << "the held timer";
            if (llega == Llega::Diferida || llega == Llega::Caja) EXPECT_EQ(ventana->diferidas, 1);
        }
    }
}

} // namespace
