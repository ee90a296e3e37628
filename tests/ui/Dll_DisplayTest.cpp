// The progress sign: title and lines, the cancel protocol ("Abortado", reported one call late),
// reuse of the window, and the top-most band.
#include "ui/Dll_Display.h"
#include "ui/Iconos.h"

#include "base/Variant.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QMouseEvent>
#include <QPushButton>
#include <QMetaObject>
#include <qpa/qwindowsysteminterface.h>

namespace {

class Dll_DisplayTest : public testsupport::ScriptedDialogsFixture {
protected:
    void TearDown() override {
        ui::gCartel().CartelCerrar();
        ScriptedDialogsFixture::TearDown();
    }
};

TEST_F(Dll_DisplayTest, ShowsTitleLinesAndTranslucentCentredWindow) {
    ui::Dll_Display& c = ui::gCartel();
    c.CartelInicio("Exportando a Excel", false);
    ui::Lbf_CtrlDisplay* v = c.Ventana();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowTitle(), "Exportando a Excel");
    EXPECT_FALSE(v->CmdDisplayCancelar()->isVisible());
    EXPECT_NEAR(v->windowOpacity(), 200.0 / 255.0, 0.01);
    EXPECT_TRUE(v->windowFlags() & Qt::FramelessWindowHint);

    bool cancelado = true;
    c.CartelMostrar(cancelado, "Exportando a Excel", "Espere Por Favor", 5);
    EXPECT_FALSE(cancelado);
    EXPECT_EQ(v->LblCtrol(0)->text(), "Exportando a Excel");
    EXPECT_EQ(v->LblCtrol(1)->text(), "Espere Por Favor");
    EXPECT_EQ(v->LblCtrol(2)->text(), "5");

    // Only line 1 given: lines 2 and 3 keep their texts; Null shows empty; a number its text.
    c.CartelMostrar(cancelado, QStringLiteral("Paso 2"));
    EXPECT_EQ(v->LblCtrol(0)->text(), "Paso 2");
    EXPECT_EQ(v->LblCtrol(1)->text(), "Espere Por Favor");
    c.CartelMostrar(cancelado, std::nullopt, base::Null(), 1234.5);
    EXPECT_EQ(v->LblCtrol(0)->text(), "Paso 2");
    EXPECT_EQ(v->LblCtrol(1)->text(), "");
    EXPECT_EQ(v->LblCtrol(2)->text(), "1234,5");
}

// Lines longer than the sign as drawn (an upgrade's step and its detail): every line shows whole,
// inside the window, and the window inside the screen; short lines again bring it back as drawn.
TEST_F(Dll_DisplayTest, LongLinesShowWholeInsideTheScreen) {
    ui::Dll_Display& c = ui::gCartel();
    c.CartelInicio("Actualizando la base de datos", false);
    ui::Lbf_CtrlDisplay* v = c.Ventana();
    ASSERT_NE(v, nullptr);
    bool cancelado = false;
    c.CartelMostrar(cancelado, "Exportando a Excel", "Espere Por Favor", 5);
    const QSize dibujada = v->size();
    const QString lineas[3] = {
        QStringLiteral("Actualizando la base de datos EMPRESA_DE_SERVICIOS_DEL_NORTE.db de la versión 225 a la 299"),
        QStringLiteral("Paso 17 de 20: company/278_account_balance_totals.sql (copia: 1,9 GB de 2,0 GB)"),
        QStringLiteral("Tiempo transcurrido: 12:34 ") + QStringLiteral("y una espera más ").repeated(12)};
    c.CartelMostrar(cancelado, lineas[0], lineas[1], lineas[2]);
    const QRect pantalla = v->screen()->availableGeometry();
    EXPECT_TRUE(pantalla.contains(v->frameGeometry())) << pantalla.width() << "x" << pantalla.height();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QLabel* l = v->LblCtrol(i);
        EXPECT_EQ(l->text(), lineas[i]);
        EXPECT_TRUE(v->rect().contains(l->geometry()));
        const int ancho = l->fontMetrics().horizontalAdvance(l->text());
        if (l->wordWrap()) EXPECT_LE(l->heightForWidth(l->width()), l->height());
        else EXPECT_LE(ancho, l->width());
    }
    EXPECT_FALSE(v->LblCtrol(1)->geometry().intersects(v->LblCtrol(2)->geometry()));
    EXPECT_FALSE(v->LblCtrol(2)->geometry().intersects(v->Image1()->geometry()));
    EXPECT_TRUE(v->rect().contains(v->CmdDisplayCancelar()->geometry()));
    c.CartelMostrar(cancelado, "Exportando a Excel", "Espere Por Favor", 5);
    EXPECT_EQ(v->size(), dibujada);
}

TEST_F(Dll_DisplayTest, CancelIsReportedByTheNextCallAndLastsUntilClosed) {
    ui::Dll_Display& c = ui::gCartel();
    c.CartelInicio("Cargando", true);
    ui::Lbf_CtrlDisplay* v = c.Ventana();
    EXPECT_TRUE(v->CmdDisplayCancelar()->isVisible());
    EXPECT_EQ(v->CmdDisplayCancelar()->text(), "&Cancelar");

    // The click arrives while the sign lets the window system run (inside CartelMostrar).
    QMetaObject::invokeMethod(v->CmdDisplayCancelar(), "click", Qt::QueuedConnection);
    bool cancelado = true;
    c.CartelMostrar(cancelado, "x");
    EXPECT_FALSE(cancelado); // read before the pass that handled the click
    EXPECT_EQ(v->CmdDisplayCancelar()->text(), "Abortado");
    c.CartelMostrar(cancelado, "x");
    EXPECT_TRUE(cancelado);
    // A second CartelInicio reuses the window: the cancelled state stays.
    c.CartelInicio("Otro titulo", true);
    EXPECT_EQ(c.Ventana(), v);
    c.CartelMostrar(cancelado);
    EXPECT_TRUE(cancelado);
    EXPECT_EQ(v->windowTitle(), "Otro titulo");
    // Closing resets it: the next sign is a new window.
    c.CartelCerrar();
    EXPECT_EQ(c.Ventana(), nullptr);
    c.CartelInicio("Nuevo", true);
    c.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
}

// While the sign shows, the operation that shows it goes on: a key typed in another window and
// that window's close from its title bar must not run inside it. The key is dropped; the close
// waits for the sign to close; the sign's own "Cancelar" is still taken.
TEST_F(Dll_DisplayTest, OnlyTheSignTakesTheOperatorsInputWhileItShows) {
    QLineEdit otra;
    otra.show();
    otra.setFocus();
    ui::Dll_Display& c = ui::gCartel();
    c.CartelInicio("Posteando", true);
    ui::Lbf_CtrlDisplay* v = c.Ventana();
    ASSERT_NE(otra.windowHandle(), nullptr);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        otra.windowHandle(), QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        otra.windowHandle(), QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(otra.windowHandle());
    QPushButton* cancelar = v->CmdDisplayCancelar();
    const QPointF centro = QRectF(cancelar->rect()).center();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(cancelar, new QMouseEvent(t, centro, cancelar->mapToGlobal(centro), Qt::LeftButton,
                                                              t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                              Qt::NoModifier));
    bool cancelado = false;
    c.CartelMostrar(cancelado, "x");
    c.CartelMostrar(cancelado, "x");
    EXPECT_TRUE(cancelado) << "the sign's own Cancelar was not taken";
    EXPECT_EQ(otra.text(), QString()) << "a key ran inside the operation";
    EXPECT_TRUE(otra.isVisible()) << "the window closed inside the operation";
    c.CartelCerrar();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(otra.isVisible()) << "the close asked for during the operation was lost";
}

TEST_F(Dll_DisplayTest, ShowBeforeStartLoadsAHiddenWindowAndAnimationTurns) {
    ui::Dll_Display& c = ui::gCartel();
    bool cancelado = true;
    c.CartelMostrar(cancelado, "uno");
    ASSERT_NE(c.Ventana(), nullptr);
    EXPECT_FALSE(c.Ventana()->isVisible());
    EXPECT_FALSE(cancelado);
    ui::Lbf_CtrlDisplay* v = c.Ventana();
    EXPECT_EQ(v->ImageList1.size(), 12);
    for (int i = 0; i < 12; ++i) v->Timer1_Timer();
    EXPECT_EQ(v->Contador, 0); // twelve ticks: one full turn
    v->Timer1_Timer();
    EXPECT_EQ(v->Contador, 1);
}

TEST_F(Dll_DisplayTest, AlwaysVisibleKeepsPlaceAndSize) {
    ui::Dll_Display& c = ui::gCartel();
    c.CartelInicio("Procesando", false);
    const QRect antes = c.Ventana()->geometry();
    c.setSiempre_Visible(true);
    EXPECT_TRUE(c.Ventana()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(c.Ventana()->isVisible());
    c.setSiempre_Visible(false);
    EXPECT_FALSE(c.Ventana()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(c.Ventana()->geometry(), antes);
}

TEST_F(Dll_DisplayTest, FramesAreDrawnOncePerRatioAndTurn) {
    // The head of the turn (the darkest spoke) is at twelve o'clock in frame 0 and at three in frame 3.
    const auto gris = [](const QPixmap& p, int x, int y) {
        const qreal r = p.devicePixelRatio();
        return qGray(p.toImage().pixel(int(x * r), int(y * r)));
    };
    const auto gira = [&](const QVector<QPixmap>& frames, qreal dpr) {
        ASSERT_EQ(frames.size(), 12);
        for (const QPixmap& p : frames) {
            EXPECT_EQ(p.devicePixelRatio(), dpr);
            EXPECT_EQ(p.size(), QSize(32, 32) * dpr);
        }
        EXPECT_LT(gris(frames[0], 16, 5), 100);
        EXPECT_GT(gris(frames[3], 16, 5), 150);
        EXPECT_LT(gris(frames[3], 27, 16), 100);
    };

    // Signs opened one after another show the same frames.
    ui::Dll_Display& c = ui::gCartel();
    c.CartelInicio("Uno", false);
    const QVector<QPixmap> primera = c.Ventana()->ImageList1;
    c.CartelCerrar();
    c.CartelInicio("Dos", false);
    EXPECT_EQ(c.Ventana()->ImageList1.first().cacheKey(), primera.first().cacheKey());
    gira(primera, primera.first().devicePixelRatio());

    // Emptied: the next sign draws them anew, the same pictures.
    c.CartelCerrar();
    ui::VaciaIconos();
    c.CartelInicio("Tres", false);
    const QVector<QPixmap> otra = c.Ventana()->ImageList1;
    ASSERT_EQ(otra.size(), 12);
    EXPECT_NE(otra.first().cacheKey(), primera.first().cacheKey());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(otra[i].toImage(), primera[i].toImage()) << i;

    // Another ratio, then the first again: each drawn for its own.
    gira(ui::FramesCartel(2.0), 2.0);
    gira(ui::FramesCartel(1.0), 1.0);
    gira(ui::FramesCartel(2.0), 2.0);
}

} // namespace
