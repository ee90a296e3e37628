// The program as it runs on a laptop's 1280 x 800 screen: the main window on every page and the
// dialogs that used to be taller or wider than such a screen open whole on it.
#include "ProgramaFixture.h"

#include "accounts/FrmDetalleSaldoAnterior.h"
#include "app/Frm_LoginV.h"
#include "messaging/FrmEnviar.h"
#include "platform/inhouse/report/PreviewWindow.h"
#include "platform/inhouse/report/ReportDocument.h"
#include "ui/AjusteVentanas.h"

#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

class VentanasEnPantalla : public programatest::ProgramaFixture {
protected:
    // The window with its frame (title bar included) lies on the screen.
    static void EnPantalla(QWidget& w, const char* que) {
        QApplication::processEvents();
        const QRect marco = w.frameGeometry();
        EXPECT_TRUE(disponible().contains(marco)) << que << ": " << marco.x() << "," << marco.y() << " " << marco.width()
                                                  << "x" << marco.height();
    }
};

TEST_F(VentanasEnPantalla, LaPantallaEsLaDeUnPortatil) {
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 800));
}

TEST_F(VentanasEnPantalla, CadaPaginaYLosDialogosGrandesCabenEnLaPantalla) {
    app::frmMain w;
    agenda_main::EnlazaVentanaPrincipal(w);
    w.Form_Load();
    w.setGeometry(disponible());
    w.show();
    for (int i = 0; i < w.Pestanas()->count(); ++i) {
        if (!w.Pestanas()->isTabVisible(i)) continue;
        w.Pestanas()->setCurrentIndex(i);
        EnPantalla(w, qPrintable(w.Pestanas()->tabText(i)));
    }

    {
        app::Frm_LoginV cambio(&w);
        cambio.Form_Load();
        cambio.show();
        EnPantalla(cambio, "Cambiar Usuario");
    }
    {
        mensajeria::FrmEnviar envio(&w);
        envio.Cargar();
        envio.show();
        EnPantalla(envio, "Enviar");
    }
    {
        accounts::FrmDetalleSaldoAnterior saldo(&w);
        saldo.show();
        EnPantalla(saldo, "Detalle del saldo anterior");
    }
    {
        auto doc = std::make_shared<inhouse::report::ReportDocument>();
        doc->pages.emplace_back();
        inhouse::report::PreviewWindow vista(doc); // a window of its own, as the print component opens it
        vista.show();
        EnPantalla(vista, "Vista previa");
    }
}

// The program keeps its style's standard pictures: the main window, dressed in its skin, shows the
// pictures the application's style hands out, shared, and the style keeps its name.
TEST_F(VentanasEnPantalla, LaVentanaConSuPielMuestraLosIconosGuardadosDelEstilo) {
    app::frmMain w;
    agenda_main::EnlazaVentanaPrincipal(w);
    w.Form_Load();
    EXPECT_FALSE(w.styleSheet().isEmpty());
    EXPECT_EQ(QApplication::style()->objectName(), QStringLiteral("fusion"));
    auto* barra = w.findChild<QToolBar*>(QStringLiteral("Toolbar4"));
    ASSERT_NE(barra, nullptr);
    EXPECT_NE(barra->style(), QApplication::style()); // the skin's sheet style, over the program's
    QAction* abrir = nullptr;
    for (QAction* a : barra->actions())
        if (a->text() == QLatin1String("Abrir Proveedor")) abrir = a;
    ASSERT_NE(abrir, nullptr);
    EXPECT_EQ(abrir->icon().cacheKey(), QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton).cacheKey());
}

// A window placed by a saved layout keeps its place when that is on the screen, and comes back onto
// the screen when it is not; one nobody placed is centred on its parent.
TEST(GeometriaAjustada, TamanoYLugar) {
    const QRect pantalla(0, 0, 1280, 770);
    const QSize marco(8, 38);
    const QRect padre(0, 0, 1280, 770);
    struct Caso {
        const char* que;
        QRect ventana;
        bool movida;
        QRect esperada;
    } casos[] = {
        {"pequeña sin lugar: centrada", QRect(0, 0, 400, 300), false, QRect(440, 235, 400, 300)},
        {"pequeña en su lugar", QRect(100, 100, 400, 300), true, QRect(100, 100, 400, 300)},
        {"más alta que la pantalla", QRect(100, 0, 600, 1000), true, QRect(100, 34, 600, 732)},
        {"fuera por la derecha", QRect(1200, 100, 400, 300), true, QRect(876, 100, 400, 300)},
        {"título fuera por arriba", QRect(100, -50, 400, 300), true, QRect(100, 34, 400, 300)},
    };
    for (const auto& c : casos) EXPECT_EQ(ui::GeometriaAjustada(c.ventana, marco, pantalla, padre, c.movida), c.esperada) << c.que;
}

} // namespace
