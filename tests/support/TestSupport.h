#pragma once
#include "base/ScriptedDialogs.h"
#include <gtest/gtest.h>

namespace testsupport {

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
