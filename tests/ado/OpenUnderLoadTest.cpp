// Opening the embedded database while other processes open it and write to it: every open waits
// for a momentary lock as a statement does, none fails.
#include "AdoFixture.h"
#include "support/ChildProcesses.h"
#include <QElapsedTimer>

using namespace adotest;

namespace {

class OpenUnderLoad : public AdoFixture {};

TEST_F(OpenUnderLoad, FourProcessesOpeningBesideTwoWritersAllOpen) {
    cn.reset(); // the children's opens and closes are the only traffic besides the writers
    const QString path = file;
    constexpr int kWriters = 2, kOpeners = 4, kOpensEach = 60;
    const auto codes = testsupport::runInChildren(kWriters + kOpeners, [&](int i) -> int {
        auto c = std::make_shared<ado::Connection>();
        if (i < kWriters) {
            // A writer: short transactions, one after the other, for a little longer than the opens.
            c->setConnectionTimeout(10);
            c->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1;").arg(path));
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 2500) {
                c->Execute(QStringLiteral("BEGIN TRANSACTION\rINSERT INTO AUX_TMP (NUMERO) VALUES (%1)").arg(i));
                c->Execute(QStringLiteral("COMMIT TRANSACTION"));
            }
            return 0;
        }
        int failures = 0;
        for (int k = 0; k < kOpensEach; ++k) {
            auto o = std::make_shared<ado::Connection>();
            o->setConnectionTimeout(10);
            try {
                o->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1;").arg(path));
                o->Execute(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS"));
                o->Close();
            } catch (const base::VbError&) {
                ++failures;
            }
        }
        return failures;
    });
    for (int i = 0; i < kWriters + kOpeners; ++i) EXPECT_EQ(codes[size_t(i)], 0) << "process " << i;
}

} // namespace
