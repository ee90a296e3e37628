#pragma once
#include "base/Cede.h"
#include "base/ScriptedDialogs.h"
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// The application object a test program runs on: a plain QApplication, unless the test program
// gives one of its own (the whole program's tests run on the program's own class, as main() does).
std::unique_ptr<QApplication> CreaAplicacion(int& argc, char** argv);

// The operator's hand: a call a test queues on it (a zero-time delayed call, a queued call) is the
// operator acting on the windows an action shows, and reaches them inside the action, as the
// operator's input to those windows does. The gate holds the program's other queued work until
// the action ends.
//   QTimer::singleShot(0, testsupport::ManoDelOperador(), [] { ... answers the dialog ... });
inline QObject* ManoDelOperador() {
    static QObject* mano = [] {
        auto* o = new QObject; // lives as long as the test program
        // A test thread may be the first to ask for it: its calls are still run by the window
        // thread's loop, where the operator's input arrives.
        if (QCoreApplication::instance()) o->moveToThread(QCoreApplication::instance()->thread());
        static const base::Compuerta::Admite admitida(o);
        return o;
    }();
    return mano;
}

// A fixture that installs fresh scripted dialogs (answers queued per test, questions recorded)
// and resets both clocks.
class ScriptedDialogsFixture : public ::testing::Test {
public:
    static base::ScriptedDialogs& installScripted();

protected:
    void SetUp() override;
    void TearDown() override;
    base::ScriptedDialogs* dlg = nullptr;
};

} // namespace testsupport
