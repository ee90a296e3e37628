// The main of every test program: a QApplication on the offscreen platform, the scripted dialogs,
// a private data folder, and the Argentine regional forms.
#include "support/SinPantalla.h"
#include "support/TestSupport.h"
#include "base/Clock.h"
#include "base/Paths.h"
#include "base/ScriptedDialogs.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    // Each test program gets a temporary folder of its own: the program's private temporary
    // folder lives inside it, so tests running side by side (with the same fixed clock, hence the
    // same run-folder names) or an earlier run's leftovers never mix their files.
    QTemporaryDir temporal;
    if (temporal.isValid()) qputenv("TMPDIR", QFile::encodeName(temporal.path()));
    QTemporaryDir dataDir;
    base::setDataDirForTests(dataDir.path());
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    base::setDialogs(nullptr);
    return rc;
}

namespace testsupport {

base::ScriptedDialogs& ScriptedDialogsFixture::installScripted() {
    auto d = std::make_unique<base::ScriptedDialogs>();
    base::ScriptedDialogs* raw = d.get();
    base::setDialogs(std::move(d));
    return *raw;
}

void ScriptedDialogsFixture::SetUp() {
    dlg = &installScripted();
    base::Clock::reset();
}

void ScriptedDialogsFixture::TearDown() { base::Clock::reset(); }

} // namespace testsupport
