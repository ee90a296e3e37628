// The program's pictures and Qt's own texts in Spanish.
#include "ui/Iconos.h"
#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(Iconos, EveryPictureTheWindowsAskForHasOurFallback) {
    // The names the main window, the connection dialog and the change-of-user dialog use.
    for (const char* n :
         {"system-users", "network-connect", "dialog-ok", "dialog-cancel", "document-save", "user-desktop", "edit-find",
          "system-run", "view-list-details", "money", "x-office-address-book", "x-office-spreadsheet", "x-office-document",
          "appointment-new", "mail-message-new", "accessories-calculator", "x-office-calendar"}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(ui::HayIconoPropio(QString::fromLatin1(n)));
        EXPECT_FALSE(ui::Icono(QString::fromLatin1(n)).isNull());
        EXPECT_FALSE(ui::Icono(QString::fromLatin1(n)).pixmap(16, 16).isNull());
    }
    EXPECT_FALSE(ui::IconoPrograma().pixmap(64, 64).isNull());
    EXPECT_TRUE(ui::Icono(QStringLiteral("nombre-que-no-existe")).isNull());
}

TEST(Iconos, QtsOwnTextsAreSpanish) {
    ASSERT_TRUE(ui::CargaTraduccionesQt());
    // The text boxes' context menu and the standard buttons.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Deshacer"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
}
