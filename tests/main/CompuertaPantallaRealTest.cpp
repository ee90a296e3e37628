// The gate on a real X display under a window manager, on the program's own application object:
// the platform's own timers (the one that decides the program's window lost the focus) run inside
// an action. Run by CTest through run_with_window_manager.sh; skipped on the offscreen platform.
//   tests/main/run_with_window_manager.sh build/tests/main/main_tests --gtest_filter='CompuertaPantallaReal.*'
#include "ProgramaFixture.h"

#include "base/Cede.h"
#include "base/Operacion.h"
#include "main/Aplicacion.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

class CompuertaPantallaReal : public programatest::ProgramaFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a display with a window manager (run_with_window_manager.sh)";
        for (const char* programa : {"xdotool", "xmessage"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(programa)).isEmpty())
                GTEST_SKIP() << "needs " << programa << " (scripts/install-deps --pruebas)";
        ProgramaFixture::SetUp();
    }
};

// Another program takes the focus while an action runs (a save waiting on another workstation's
// lock): the program knows at once that its window is no longer the active one, as it does
// without an action, not only when the action ends.
TEST_F(CompuertaPantallaReal, OtroProgramaTomaElFocoDuranteUnaAccion) {
    ASSERT_NE(dynamic_cast<agenda_main::Aplicacion*>(QCoreApplication::instance()), nullptr)
        << "not the program's own application object";
    auto w = abreVentanaPrincipal();
    // (A window manager that has just started may not give the first window the focus: asked again
    // until it does.)
    QElapsedTimer limite, paso;
    limite.start();
    paso.start();
    w->raise();
    w->activateWindow();
    while (!w->isActiveWindow() && limite.elapsed() < 15000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (paso.elapsed() > 1000) {
            w->raise();
            w->activateWindow();
            paso.restart();
        }
    }
    ASSERT_TRUE(w->isActiveWindow());

    QProcess otro;
    otro.start(QStringLiteral("xmessage"),
               {QStringLiteral("-name"), QStringLiteral("agenda-otro-programa"), QStringLiteral("-geometry"),
                QStringLiteral("+40+40"), QStringLiteral("Otro programa")});
    ASSERT_TRUE(otro.waitForStarted());
    QElapsedTimer reloj;
    reloj.start();
    std::atomic<bool> activada{false};
    qint64 visto = -1;
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        // The window manager gives the other program's window the focus.
        std::thread activa([&] {
            activada = std::system("timeout 15 xdotool search --sync --onlyvisible --classname agenda-otro-programa "
                                   "windowactivate --sync >/dev/null 2>&1") == 0;
        });
        // The action's wait, in the lock wait's steps, until the program sees the focus gone.
        while (visto < 0 && reloj.elapsed() < 20000) {
            base::Compuerta::Atiende(20, false);
            if (!w->isActiveWindow()) visto = reloj.elapsed();
        }
        activa.join();
    }
    otro.kill();
    otro.waitForFinished();
    ASSERT_TRUE(activada) << "the other program's window never got the focus";
    EXPECT_GE(visto, 0) << "the program took itself for the active window until the action ended";
}

} // namespace
