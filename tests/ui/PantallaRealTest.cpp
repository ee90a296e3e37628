// One physical press is one action, on a real X display with real key presses (xdotool through the
// X server's test extension): a key held down, a second press made while the action runs, and a
// press into another window while an operation shows a sign that does not take the focus. Run by
// CTest on a virtual display under a window manager; skipped on the offscreen platform.
//   tests/main/run_with_window_manager.sh build/tests/ui/ui_tests --gtest_filter='PantallaReal*'
#include "base/Cede.h"
#include "ui/AccionVentana.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

class PantallaReal : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        testsupport::ScriptedDialogsFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs xdotool (scripts/install-deps --pruebas)";
    }
    // Runs the operator's keys (an xdotool script) while the program's event loop runs, then lets
    // the program deliver what came in.
    // `hecho`, when given, is set once the keys have all been made.
    static void teclea(const std::string& guion, std::atomic<bool>* avisa = nullptr) {
        std::atomic<bool> hecho{false};
        std::thread t([&] {
            std::system(guion.c_str());
            hecho = true;
            if (avisa) *avisa = true;
        });
        QElapsedTimer limite;
        limite.start();
        while (!hecho && limite.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        t.join();
        limite.restart();
        while (limite.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static void activa(QWidget& w) {
        w.show();
        w.raise();
        w.activateWindow();
        // (A window manager that has just started may not give the first window the focus: asked
        // again until it does.)
        QElapsedTimer limite, paso;
        limite.start();
        paso.start();
        while (!w.isActiveWindow() && limite.elapsed() < 15000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (paso.elapsed() > 1000) {
                w.raise();
                w.activateWindow();
                paso.restart();
            }
        }
        ASSERT_TRUE(w.isActiveWindow());
    }
};

// An editor whose F2 saves for a while (as under another workstation's lock) and stays open.
struct EditorReal : QWidget {
    explicit EditorReal(int msGrabando) : ms(msGrabando) {
        auto* v = new QVBoxLayout(this);
        campo = new QLineEdit(this);
        v->addWidget(campo);
        auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
        QObject::connect(f2, &QShortcut::activated, this, [this] {
            ui::AccionVentana accion(this);
            if (!accion) return;
            ++grabaciones;
            // A save that lasts until the operator's keys have all been made, however slowly a
            // loaded machine runs them, and then its own time.
            while (hastaQue && !*hastaQue) base::Compuerta::Atiende(20, false);
            base::Compuerta::Atiende(ms, false);
        });
        setGeometry(100, 100, 320, 80);
    }
    QLineEdit* campo;
    int ms;
    std::atomic<bool>* hastaQue = nullptr;
    int grabaciones = 0;
};

TEST_F(PantallaReal, AKeyHeldDownSavesOnce) {
    EditorReal w(100);
    ASSERT_NO_FATAL_FAILURE(activa(w));
    teclea("xdotool keydown F2; sleep 1.2; xdotool keyup F2");
    EXPECT_EQ(w.grabaciones, 1);
}

TEST_F(PantallaReal, APressMadeDuringTheSaveIsDroppedAndOneMadeAfterSaves) {
    EditorReal w(500);
    ASSERT_NO_FATAL_FAILURE(activa(w));
    std::atomic<bool> hechas{false};
    w.hastaQue = &hechas;
    teclea("xdotool key F2; sleep 0.2; xdotool key F2; sleep 0.2; xdotool key F2", &hechas);
    w.hastaQue = nullptr;
    EXPECT_EQ(w.grabaciones, 1) << "a press made during the save ran";
    teclea("xdotool key F2");
    EXPECT_EQ(w.grabaciones, 2) << "a press made after the save did nothing";
}

TEST_F(PantallaReal, AnotherWindowsShortcutWaitsWhileTheSignShows) {
    EditorReal otra(0);
    ASSERT_NO_FATAL_FAILURE(activa(otra));
    int dentro = -1;
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        // The progress sign shows without taking the focus: the keys still go to the other window.
        QWidget cartel;
        cartel.setAttribute(Qt::WA_ShowWithoutActivating);
        cartel.setGeometry(500, 400, 200, 80);
        const base::Compuerta::Admite admitido(&cartel);
        cartel.show();
        std::atomic<bool> hecho{false};
        std::thread t([&] {
            std::system("xdotool key F2; sleep 0.2; xdotool key F2");
            hecho = true;
        });
        QElapsedTimer limite;
        limite.start();
        while ((!hecho || limite.elapsed() < 300) && limite.elapsed() < 20000) base::Compuerta::Atiende(20, true);
        t.join();
        for (int i = 0; i < 10; ++i) base::Compuerta::Atiende(20, true);
        dentro = otra.grabaciones;
    }
    EXPECT_EQ(dentro, 0) << "another window's shortcut ran inside the operation";
}

} // namespace
