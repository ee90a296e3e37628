/*
 * Checks message boxes answered from a script, the rewriting of classic file filters into Qt's
 * form, and a step runner whose handler decides after each error whether to retry, skip or stop.
 */
#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include <QApplication>
#include "support/TestSupport.h"

using namespace base;

class DialogsTest : public testsupport::ScriptedDialogsFixture {};

TEST_F(DialogsTest, ScriptedAnswersAreTakenInOrderThenDefaults) {
    dlg->queueAnswer(vb::Retry);
    EXPECT_EQ(MsgBox("uno", vb::AbortRetryIgnore, "T"), vb::Retry);
    // The one queued answer is spent, so the box's default button answers: the first, Abort, here,
    // and the second, No, below.
    EXPECT_EQ(MsgBox("dos", vb::AbortRetryIgnore), vb::Abort);
    EXPECT_EQ(MsgBox("tres", vb::YesNo | vb::DefaultButton2), vb::No);
    ASSERT_EQ(dlg->questions().size(), 3);
    EXPECT_EQ(dlg->questions()[0].title, "T");
    EXPECT_EQ(dlg->questions()[1].title, appTitle());
}

TEST(ClassicFilter, ConvertsToQtForm) {
    EXPECT_EQ(QtFilterFromClassic("Base de Datos de Microsoft Access |*.MDB"), "Base de Datos de Microsoft Access (*.MDB)");
    EXPECT_EQ(QtFilterFromClassic("Excel|*.xls;*.xlsx|Todos|*.*"), "Excel (*.xls *.xlsx);;Todos (*.*)");
}

TEST(RunSteps, RetryRepeatsNextSkipsLeaveStops) {
    int attempts = 0;
    std::vector<int> ran;
    bool done = RunSteps({[&] { ran.push_back(0); },
                          [&] {
                              // Error 11 is retried, so runs one and two throw and the third
                              // records 1; error 5 then skips its step and 3 still runs.
                              if (++attempts < 3) throw VbError(11, "x");
                              ran.push_back(1);
                          },
                          [&] { throw VbError(5, "y"); }, [&] { ran.push_back(3); }},
                         [](const VbError& e, int) { return e.Number() == 11 ? OnError::Retry : OnError::Next; });
    EXPECT_TRUE(done);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 3}));
    EXPECT_FALSE(
        RunSteps({[] { throw VbError(1, "z"); }, [] { FAIL(); }}, [](const VbError&, int) { return OnError::Leave; }));
    int tries = 0;
    EXPECT_FALSE(RunSteps(
        {[&] {
            ++tries;
            throw VbError(1, "z");
        }},
        [](const VbError&, int) { return OnError::Retry; }, 3));
    // The limit of 3 counts retries, not runs: one first try plus three repeats, then RunSteps
    // gives up and returns false.
    EXPECT_EQ(tries, 4);
}
