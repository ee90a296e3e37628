// The date-change dialog of the work-order list.
#include "OrdenesFixture.h"

#include "workorders/FrmFechas.h"

#include <QLineEdit>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace ordenestest {
namespace {

using FechasTest = OrdenesFixture;

TEST_F(FechasTest, AceptaCancelaYCompletaConLaFechaDelServidor) {
    workorders::FrmFechas f;
    f.FhFecha = "20/12/26";
    f.FhHora = "08:30";
    f.show();
    EXPECT_EQ(f.windowTitle(), "JPEREZ");
    EXPECT_EQ(f.txtFields[0]->text(), "20/12/26");
    // AGENDA_CAPTURA_DIR=folder keeps a picture of the window.
    if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURA_DIR"); !dir.isEmpty())
        f.grab().save(dir + "/FrmFechas.png");

    // Cancelling after editing keeps what the caller put in.
    f.txtFields[0]->setText("21/12/26");
    f.CmdCancelar_Click();
    EXPECT_FALSE(f.Aceptar);
    EXPECT_EQ(f.FhFecha, "20/12/26");

    // Empty fields fill with the server's date and time when they get the focus; F2 accepts.
    f.FhFecha.clear();
    f.FhHora.clear();
    f.show();
    f.activateWindow();
    f.txtFields[0]->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.txtFields[0]->text(), "14/12/26");
    f.txtFields[1]->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.txtFields[1]->text(), "10:30");
    f.txtFields[1]->clear();
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(f.txtFields[1], &f2);
    EXPECT_TRUE(f.Aceptar);
    EXPECT_EQ(f.FhFecha, "14/12/26");
    EXPECT_EQ(f.FhHora, ""); // emptied and accepted at once
    EXPECT_FALSE(f.isVisible());
}

} // namespace
} // namespace ordenestest
