// The window action guard: an action runs for a window still the operator's and outside another
// action; a modal dialog an action opened runs its own actions inside that one; a close asked for
// during an action waits for its end.
#include "ui/AccionVentana.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class AccionVentanaTest : public testsupport::ScriptedDialogsFixture {};

TEST_F(AccionVentanaTest, RunsOnlyForAWindowStillTheOperatorsAndOneAtATime) {
    QDialog d;
    // Driven by the program without ever being shown: it runs.
    EXPECT_TRUE(ui::AccionVentana(&d));
    d.show();
    {
        ui::AccionVentana primera(&d);
        ASSERT_TRUE(primera);
        // A second press delivered while the first runs (its wait let the events in).
        ui::AccionVentana segunda(&d);
        EXPECT_FALSE(segunda);
        EXPECT_TRUE(segunda.Ocupada());
        d.accept();
    }
    // Answered and hidden: a press queued behind the first does nothing.
    ui::AccionVentana tarde(&d);
    EXPECT_FALSE(tarde);
    EXPECT_FALSE(tarde.Ocupada());
}

TEST_F(AccionVentanaTest, AModalDialogOpenedByAnActionRunsItsOwnInsideIt) {
    QDialog principal;
    principal.show();
    bool propia = false, repetida = true, otraVentana = true;
    {
        ui::AccionVentana accion(&principal);
        ASSERT_TRUE(accion);
        QDialog alta(&principal);
        QTimer::singleShot(0, &alta, [&] {
            ui::AccionVentana enAlta(&alta);
            propia = bool(enAlta);
            repetida = bool(ui::AccionVentana(&alta)); // a second press on the same dialog
            otraVentana = bool(ui::AccionVentana(&principal)); // the window whose action runs
            alta.accept();
        });
        alta.exec();
    }
    EXPECT_TRUE(propia);
    EXPECT_FALSE(repetida);
    EXPECT_FALSE(otraVentana);
}

TEST_F(AccionVentanaTest, ACloseAskedForDuringAnActionClosesAfterIt) {
    QDialog d;
    d.show();
    EXPECT_FALSE(ui::AccionVentana::MarcaCierre(&d)); // no action runs: the close goes on now
    {
        ui::AccionVentana accion(&d);
        ASSERT_TRUE(accion);
        EXPECT_TRUE(ui::AccionVentana::MarcaCierre(&d));
        QApplication::processEvents();
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(ui::AccionVentana::Vigente(&d)); // no new action starts on it meanwhile
    }
    QApplication::processEvents();
    EXPECT_FALSE(d.isVisible());
    d.show();
    EXPECT_TRUE(ui::AccionVentana::Vigente(&d));
}

} // namespace
