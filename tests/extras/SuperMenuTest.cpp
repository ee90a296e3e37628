// The owner-drawn pop-up: layout, hit rules, keys and answers of each kind.
#include "base/Reloj.h"
#include "extras/FrmSuperMenu.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

using extras::FrmSuperMenu;

TEST(SuperMenu, ColourKind) {
    QWidget duenio;
    FrmSuperMenu m;
    m.ShowPopMenu(FrmSuperMenu::Color, &duenio, 150, 300);
    ASSERT_EQ(m.Entradas().size(), 43u);
    EXPECT_EQ(m.size(), QSize(168, 147));
    // a click on the sample square inside the Automático bar answers Automático
    m.Suelta(10, 10, Qt::LeftButton);
    EXPECT_EQ(m.ResultColor, 0);
    EXPECT_FALSE(m.isVisible());

    m.ShowPopMenu(FrmSuperMenu::Color, &duenio, 0, 0);
    EXPECT_EQ(m.ResultColor, -1);
    m.Suelta(24, 30, Qt::LeftButton); // right edge of swatch 0 / left of swatch 1: swatch 1
    EXPECT_EQ(m.ResultColor, 0x003399);
    m.ShowPopMenu(FrmSuperMenu::Color, &duenio, 0, 0);
    m.Suelta(166, 60, Qt::LeftButton); // the frame: nothing
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(m.ResultColor, -1);
    m.Suelta(50, 130, Qt::LeftButton); // Más Colores...
    EXPECT_TRUE(m.MoreColor);
    EXPECT_EQ(m.ResultColor, -1);

    // keys: nothing selected keeps the window; -1 from nothing selects the last entry
    m.ShowPopMenu(FrmSuperMenu::Color, &duenio, 0, 0);
    m.Acept();
    EXPECT_TRUE(m.isVisible());
    m.SelectIndex(-1);
    EXPECT_EQ(m.Seleccionado(), 41);
    m.SelectIndex(1);
    EXPECT_EQ(m.Seleccionado(), 0);
    m.Mueve(30, 50, false); // swatch 9
    EXPECT_EQ(m.Seleccionado(), 9);
    m.Vigila(false, QPoint(-5, -5)); // the pointer left: the selection goes
    EXPECT_EQ(m.Seleccionado(), -1);
    m.SelectIndex(16); // from -1 to entry 15
    m.Acept();
    EXPECT_EQ(m.ResultColor, 0x808080);

    EXPECT_EQ(FrmSuperMenu::BlendColor(QColor(255, 0, 0), QColor(0, 0, 255), 120), qRgb(120, 0, 135));
}

TEST(SuperMenu, FontSizeAndTableKinds) {
    QWidget duenio;
    FrmSuperMenu m;
    m.ShowPopMenu(FrmSuperMenu::Fuente, &duenio, 0, 0);
    m.Acept(); // nothing selected: hides with no face
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(m.ResultFontName, QString());
    m.ShowPopMenu(FrmSuperMenu::Fuente, &duenio, 0, 0);
    m.Suelta(100, 65, Qt::LeftButton);
    EXPECT_EQ(m.ResultFontName, QStringLiteral("Courier"));

    m.ShowPopMenu(FrmSuperMenu::Tamano, &duenio, 0, 0);
    m.Suelta(100, 140, Qt::LeftButton);
    EXPECT_EQ(m.ResultSize, 7);

    m.ShowPopMenu(FrmSuperMenu::Tabla, &duenio, 0, 0);
    m.Mueve(70, 40, false);
    EXPECT_EQ(m.TablaX, 3);
    EXPECT_EQ(m.TablaY, 2);
    m.Mueve(165, 40, true); // dragging beyond the right edge widens the grid
    EXPECT_EQ(m.width(), 184);
    m.Vigila(true, QPoint(60, 130)); // resting in the caption strip: cancelled
    EXPECT_EQ(m.TablaX, 0);
    m.Mueve(70, 40, false);
    m.Suelta(70, 40, Qt::LeftButton);
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(m.TablaX, 3);

    const QString carpeta = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (!carpeta.isEmpty()) {
        for (int tipo : {0, 1, 2, 3}) {
            m.ShowPopMenu(tipo, &duenio, 0, 0);
            m.Mueve(tipo == 0 ? 70 : 30, tipo == 0 ? 40 : 50, false);
            m.grab().save(QDir(carpeta).filePath(QStringLiteral("supermenu-%1.png").arg(tipo)));
        }
    }
}

// The owner's wait ends when the choice hides the menu, and also when something deletes the menu
// during the wait (a timer, the owner's window closed): the wait touches nothing of it then. A
// second wait on a menu already waited for returns at once.
TEST(SuperMenu, TheWaitEndsOnTheChoiceAndSurvivesTheMenusDeletion) {
    QWidget duenio;
    FrmSuperMenu m;
    m.ShowPopMenu(FrmSuperMenu::Tamano, &duenio, 0, 0);
    int esperasDentro = 0;
    QTimer::singleShot(0, &m, [&] {
        m.Esperar(); // a second wait inside the first
        ++esperasDentro;
        m.Suelta(5, 5, Qt::LeftButton);
    });
    m.Esperar();
    EXPECT_EQ(esperasDentro, 1);
    EXPECT_FALSE(m.isVisible());

    auto* borrado = new FrmSuperMenu;
    borrado->ShowPopMenu(FrmSuperMenu::Tamano, &duenio, 0, 0);
    QPointer<FrmSuperMenu> vivo(borrado);
    QTimer::singleShot(0, testsupport::ManoDelOperador(), [borrado] { delete borrado; });
    borrado->Esperar();
    EXPECT_TRUE(vivo.isNull());
}

// The owner's wait goes through the program's gate: a program timer due while the menu waits for
// the choice does not fire inside the wait, and fires after it while it still runs.
TEST(SuperMenu, AProgramTimerWaitsForTheChoice) {
    QWidget duenio;
    FrmSuperMenu m;
    m.ShowPopMenu(FrmSuperMenu::Tamano, &duenio, 0, 0);
    int disparos = 0, dentro = -1;
    base::Reloj reloj;
    reloj.setInterval(1);
    QObject::connect(&reloj, &base::Reloj::timeout, [&] { ++disparos; });
    reloj.start();
    // The operator's choice, by a timer of the menu's own (the menu's timers run during its wait).
    auto* eleccion = new base::Reloj(&m);
    eleccion->setSingleShot(true);
    QObject::connect(eleccion, &base::Reloj::timeout, &m, [&] { m.Suelta(5, 5, Qt::LeftButton); });
    eleccion->start(50);
    m.Esperar();
    dentro = disparos;
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    reloj.stop();
    EXPECT_EQ(dentro, 0);
    EXPECT_GE(disparos, 1);
    EXPECT_FALSE(m.isVisible());
}
