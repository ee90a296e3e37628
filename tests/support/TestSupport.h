#pragma once
#include "base/ScriptedDialogs.h"
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// The application object a test program runs on: a plain QApplication, unless the test program
// gives one of its own (the whole program's tests run on the program's own class, as main() does).
std::unique_ptr<QApplication> CreaAplicacion(int& argc, char** argv);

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
