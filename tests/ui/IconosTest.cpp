// The program's pictures, the style's standard pictures made once, and Qt's own texts in Spanish.
#include "ui/Iconos.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Iconos, EveryPictureTheWindowsAskForHasOurFallback) {
    // The names the main window, the connection dialog and the change-of-user dialog use.
    for (const char* n :
         {"system-users", "network-connect", "dialog-ok", "dialog-cancel", "document-save", "user-desktop", "edit-find",
          "system-run", "view-list-details", "money", "x-office-address-book", "x-office-spreadsheet", "x-office-document",
          "appointment-new", "mail-message-new", "accessories-calculator", "x-office-calendar"}) {
        // Adds the picture's name to a failure message, since the loop uses the same checks for
        // each one.
        SCOPED_TRACE(n);
        EXPECT_TRUE(ui::HayIconoPropio(QString::fromLatin1(n)));
        EXPECT_FALSE(ui::Icono(QString::fromLatin1(n)).isNull());
        // An icon can be non-null and still have nothing to draw, so a 16x16 picture is asked for
        // as well.
        EXPECT_FALSE(ui::Icono(QString::fromLatin1(n)).pixmap(16, 16).isNull());
    }
    EXPECT_FALSE(ui::IconoPrograma().pixmap(64, 64).isNull());
    EXPECT_TRUE(ui::Icono(QStringLiteral("nombre-que-no-existe")).isNull());
}

namespace {

// Draws the icon at a fixed size so that two icons can be compared pixel by pixel. The tests use
// this for "looks the same" and cacheKey for "is the same kept icon"; a remade icon passes the
// first and fails the second.
QImage imagen(const QIcon& i) { return i.pixmap(16, 16).toImage(); }

} // namespace

TEST(Iconos, EachNameIsMadeOnceAndMadeAnewOnceEmptied) {
    const QIcon ok = ui::Icono(QStringLiteral("dialog-ok"));
    const QIcon cancelar = ui::Icono(QStringLiteral("dialog-cancel"));
    // Copies of a QIcon share their cacheKey, so equal keys show that the second request returned
    // the kept icon and not a lookalike.
    EXPECT_EQ(ui::Icono(QStringLiteral("dialog-ok")).cacheKey(), ok.cacheKey());
    EXPECT_NE(imagen(cancelar), imagen(ok));
    EXPECT_EQ(imagen(ui::Icono(QStringLiteral("dialog-cancel"))), imagen(cancelar));
    // A name we do not ship stays without a picture, asked before or after the others.
    EXPECT_TRUE(ui::Icono(QStringLiteral("nombre-que-no-existe")).isNull());
    // Having asked for the unknown name twice by now must not make it count as one of our own
    // pictures.
    EXPECT_FALSE(ui::HayIconoPropio(QStringLiteral("nombre-que-no-existe")));

    ui::VaciaIconos();
    const QIcon nuevo = ui::Icono(QStringLiteral("dialog-ok"));
    // ok still holds the icon from before the emptying, so a different key proves that a new one
    // was made, while the next check proves it looks the same.
    EXPECT_NE(nuevo.cacheKey(), ok.cacheKey());
    EXPECT_EQ(imagen(nuevo), imagen(ok));
    EXPECT_TRUE(ui::HayIconoPropio(QStringLiteral("dialog-ok")));
}

TEST(Iconos, AnIconThemeChosenLaterIsSeen) {
    // A desktop theme with its own red "dialog-ok".
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("prueba/16x16")));
    QFile indice(dir.filePath(QStringLiteral("prueba/index.theme")));
    ASSERT_TRUE(indice.open(QIODevice::WriteOnly));
    indice.write("[Icon Theme]\nName=prueba\nDirectories=16x16\n\n[16x16]\nSize=16\nType=Fixed\n");
    // Closing writes the buffered text to disk, so the index is complete when the theme is looked
    // up.
    indice.close();
    QPixmap rojo(16, 16);
    rojo.fill(Qt::red);
    ASSERT_TRUE(rojo.save(dir.filePath(QStringLiteral("prueba/16x16/dialog-ok.png"))));

    // Asked for before the theme changes, so the name has already been served once; the request
    // under the new theme must not simply get this icon again.
    const QIcon propio = ui::Icono(QStringLiteral("dialog-ok"));
    // Search paths and theme name belong to the whole application, so both are saved here and put
    // back before the checks; a failed check then leaves nothing changed for other tests.
    const QStringList rutas = QIcon::themeSearchPaths();
    const QString tema = QIcon::themeName();
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName(QStringLiteral("prueba"));
    // Turned into an image while the test theme is still set, because an icon taken from a theme
    // may look its picture up again once the theme changes.
    const QImage deTema = imagen(ui::Icono(QStringLiteral("dialog-ok")));
    QIcon::setThemeName(tema);
    QIcon::setThemeSearchPaths(rutas);
    const QImage otraVez = imagen(ui::Icono(QStringLiteral("dialog-ok")));

    EXPECT_EQ(deTema.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_NE(imagen(propio), deTema);
    // Back under the first theme, the red picture must not linger: the name gives our picture
    // again.
    EXPECT_EQ(otraVez, imagen(propio));
}

// The layer over the application's style that keeps its standard pictures.
class EstiloIconos : public ::testing::Test {
protected:
    // Runs before each test, so the layer is usually installed already and the call must be
    // harmless when repeated. If the application's style is not a QProxyStyle, the ASSERT stops
    // here and the test body is not run.
    void SetUp() override {
        ui::InstalaEstiloIconos();
        capa = dynamic_cast<QProxyStyle*>(QApplication::style());
        ASSERT_NE(capa, nullptr);
        base = capa->baseStyle();
    }
    // The direction is application-wide, so it is reset here even if a test ends while it is right
    // to left.
    void TearDown() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }

    QProxyStyle* capa = nullptr;
    QStyle* base = nullptr;
};

TEST_F(EstiloIconos, InstalledOnceOverTheSameStyleWithItsLooks) {
    // Taken after SetUp has installed the layer, so the comparison below covers only the repeated
    // installation.
    const QPalette paleta = QApplication::palette();
    ui::InstalaEstiloIconos();
    EXPECT_EQ(QApplication::style(), capa);
    EXPECT_EQ(dynamic_cast<QProxyStyle*>(base), nullptr); // not a layer over a layer
    EXPECT_EQ(capa->objectName(), base->name());
    EXPECT_EQ(QApplication::palette(), paleta);
    EXPECT_EQ(capa->standardPalette(), base->standardPalette());
    EXPECT_EQ(capa->pixelMetric(QStyle::PM_ButtonMargin), base->pixelMetric(QStyle::PM_ButtonMargin));
}

TEST_F(EstiloIconos, EachPictureIsTheBaseStylesAndSharedEvenUnderAStyleSheet) {
    for (QStyle::StandardPixmap sp : {QStyle::SP_DialogOpenButton, QStyle::SP_DirIcon, QStyle::SP_MessageBoxInformation,
                                      QStyle::SP_FileDialogDetailedView, QStyle::SP_ToolBarHorizontalExtensionButton}) {
        SCOPED_TRACE(int(sp));
        const QIcon i = capa->standardIcon(sp);
        EXPECT_EQ(capa->standardIcon(sp).cacheKey(), i.cacheKey());
        // The base style's icon is a separate object with its own key, so only the pixels can be
        // compared with it.
        EXPECT_EQ(imagen(i), imagen(base->standardIcon(sp)));
    }
    // Guards against a layer that hands out one kept picture for different requests.
    EXPECT_NE(imagen(capa->standardIcon(QStyle::SP_DialogOpenButton)), imagen(capa->standardIcon(QStyle::SP_DirIcon)));

    // A window under the skin's style sheet asks the sheet's style, which asks ours.
    QWidget ventana;
    ventana.setStyleSheet(QStringLiteral("QWidget { background: #dfe8f6; }"));
    QPushButton boton(&ventana);
    // The window is never shown, so the button is made to take on its style here.
    boton.ensurePolished();
    // Under a style sheet Qt gives the widget a style of its own, so the equal keys below show
    // that the request was passed down to our layer.
    EXPECT_NE(boton.style(), capa);
    EXPECT_EQ(boton.style()->standardIcon(QStyle::SP_DirIcon).cacheKey(), capa->standardIcon(QStyle::SP_DirIcon).cacheKey());
}

TEST_F(EstiloIconos, DirectionOptionAndEmptyingGiveTheRightPicture) {
    const QImage izquierda = imagen(capa->standardIcon(QStyle::SP_ArrowBack));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QImage derecha = imagen(capa->standardIcon(QStyle::SP_ArrowBack));
    // Asked while the application is still right to left, because without an option the base style
    // also follows the application's direction.
    const QImage derechaBase = imagen(base->standardIcon(QStyle::SP_ArrowBack));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_NE(derecha, izquierda);
    EXPECT_EQ(derecha, derechaBase);
    // The left-to-right picture must survive the right-to-left request; keeping one picture per
    // name, without its direction, would return the wrong arrow here.
    EXPECT_EQ(imagen(capa->standardIcon(QStyle::SP_ArrowBack)), izquierda);

    // An option's own direction wins over the application's.
    QStyleOption opcion;
    opcion.direction = Qt::RightToLeft;
    // The application is left to right again, so only the option can produce this picture; the
    // next request, without an option, must not be affected by it.
    EXPECT_EQ(imagen(capa->standardIcon(QStyle::SP_ArrowBack, &opcion)), derecha);
    EXPECT_EQ(imagen(capa->standardIcon(QStyle::SP_ArrowBack)), izquierda);

    // A tool bar's extension button, asked with the bar's own option, is kept by that option's
    // direction, whatever the application's.
    for (QStyle::StandardPixmap sp : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
        for (Qt::LayoutDirection d : {Qt::RightToLeft, Qt::LeftToRight, Qt::RightToLeft}) {
            // The last digit of the trace is the direction: 0 for left to right, 1 for right to
            // left.
            SCOPED_TRACE(int(sp) * 10 + int(d));
            QStyleOption barra;
            barra.direction = d;
            // The third round repeats the first direction after the other has been asked for,
            // which would expose one kept picture overwriting the other.
            EXPECT_EQ(imagen(capa->standardIcon(sp, &barra)), imagen(base->standardIcon(sp, &barra)));
            EXPECT_EQ(capa->standardIcon(sp, &barra).cacheKey(), capa->standardIcon(sp, &barra).cacheKey());
        }
    // barraIzquierda keeps its default direction, which is left to right here, so the two options
    // differ in direction alone.
    QStyleOption barraIzquierda, barraDerecha;
    barraDerecha.direction = Qt::RightToLeft;
    EXPECT_NE(imagen(capa->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &barraIzquierda)),
              imagen(capa->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &barraDerecha)));

    // Emptied: made anew, the same picture.
    const QIcon antes = capa->standardIcon(QStyle::SP_DialogOpenButton);
    // The same call that empties the named icons also empties the layer's standard pictures.
    ui::VaciaIconos();
    const QIcon despues = capa->standardIcon(QStyle::SP_DialogOpenButton);
    EXPECT_NE(despues.cacheKey(), antes.cacheKey());
    EXPECT_EQ(imagen(despues), imagen(antes));
}

TEST(Iconos, QtsOwnTextsAreSpanish) {
    // Without a loaded translation, translate returns the English source text, so the comparisons
    // below would only repeat this failure.
    ASSERT_TRUE(ui::CargaTraduccionesQt());
    // The text boxes' context menu and the standard buttons.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Deshacer"));
    // A text is found by its context and its exact source, including any "&", so both must match
    // what Qt itself uses.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
}
