// The main of every test program: a QApplication on the offscreen platform, the scripted dialogs,
// a private data folder, and the Argentine regional forms.
#include "support/EscriturasMotor.h"
#include "support/SinPantalla.h"
#include "support/TestSupport.h"
#include "base/Clock.h"
#include "base/Paths.h"
#include "base/ScriptedDialogs.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>

namespace {
// "--regional=LOCALE" (CTest runs every test under C.UTF-8 and under es_AR.UTF-8): the locale the
// run starts with, as a desktop's LANG gives it to the C library and to Qt. Taken out of the
// arguments before the application object reads the environment.
void tomaRegional(int& argc, char** argv) {
    constexpr char kClave[] = "--regional=";
    int j = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kClave, sizeof kClave - 1) == 0) {
            const char* locale = argv[i] + sizeof kClave - 1;
            qputenv("LANG", locale);
            qputenv("LC_ALL", locale);
            continue;
        }
        argv[j++] = argv[i];
    }
    argc = j;
    argv[argc] = nullptr;
}
} // namespace

int main(int argc, char** argv) {
    tomaRegional(argc, argv);
    testsupport::escrituras::instala();
    testsupport::sinPantalla();
    const std::unique_ptr<QApplication> app = testsupport::CreaAplicacion(argc, argv);
    // Each test program gets a temporary folder of its own: the program's private temporary
    // folder lives inside it, so tests running side by side (with the same fixed clock, hence the
    // same run-folder names) or an earlier run's leftovers never mix their files.
    QTemporaryDir temporal;
    if (temporal.isValid()) qputenv("TMPDIR", QFile::encodeName(temporal.path()));
    QTemporaryDir dataDir;
    base::setDataDirForTests(dataDir.path());
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::escrituras::escuchaPruebas();
    const int rc = RUN_ALL_TESTS();
    testsupport::escrituras::guarda();
    base::setDialogs(nullptr);
    return rc;
}

namespace testsupport {

__attribute__((weak)) std::unique_ptr<QApplication> CreaAplicacion(int& argc, char** argv) {
    return std::make_unique<QApplication>(argc, argv);
}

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
