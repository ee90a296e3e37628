// The tooltip and the two progress windows.
#include "extras/Splash.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace extras;

TEST(Splash, SynchronisationRowsAndTitle) {
    FrmSplashDatos f;
    // The name is trimmed before it is shown, and the picture number may come as text: "2" is
    // stored as 2.
    f.ActualizarInfo(3, QStringLiteral("  Cuentas  "), QStringLiteral("Recibiendo"), QStringLiteral("2"));
    f.ActualizarInfo(5, QStringLiteral("Rubros"), QString(), 9); // no such picture: the row still shows
    // The second call passed an empty title, which leaves the earlier one standing.
    EXPECT_EQ(f.LblTitulo->text(), QStringLiteral("Recibiendo"));
    EXPECT_FALSE(f.LblDato[3]->isHidden());
    EXPECT_EQ(f.LblDato[3]->text(), QStringLiteral("Cuentas"));
    EXPECT_EQ(f.CuadroDato[3], 2);
    EXPECT_FALSE(f.ImgDato[5]->isHidden());
    EXPECT_EQ(f.CuadroDato[5], 0);
    EXPECT_TRUE(f.Timer1.isActive());
    EXPECT_EQ(f.Timer1.interval(), 60000);
    // index 0 starts a new run; blanks replace the title, an index out of range changes no row
    f.ActualizarInfo(0, QStringLiteral("Articulos"), QStringLiteral("  "), 1);
    // Row 3 belonged to the previous run, so index 0 hides it before showing its own row.
    EXPECT_TRUE(f.LblDato[3]->isHidden());
    EXPECT_FALSE(f.LblDato[0]->isHidden());
    EXPECT_EQ(f.LblTitulo->text(), QStringLiteral("  "));
    // Rows run from 0 to 13, so 14 is the first index out of range.
    f.ActualizarInfo(14, QStringLiteral("x"), QString(), 1);
    EXPECT_TRUE(f.LblDato[13]->isHidden());
    const QString carpeta = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (!carpeta.isEmpty()) {
        // Starts at 1 because index 0 would clear the rows; i % 8 + 1 keeps the picture number
        // between 1 and 8.
        for (int i = 1; i < 14; ++i) f.ActualizarInfo(i, f.LblDato[i]->text(), QStringLiteral("Enviando Datos"), i % 8 + 1);
        f.show();
        f.grab().save(QDir(carpeta).filePath(QStringLiteral("sincronizando.png")));
    }
}

TEST(Splash, BackupClockAndTooltip) {
    FrmSplashBCK b;
    b.ActualizarDatos(QStringLiteral("Copia de seguridad"), QStringLiteral(" "), QString());
    EXPECT_EQ(b.LblTitulo->text(), QStringLiteral("Copia de seguridad"));
    // With only blank or null text after the title, the state label falls back to dots.
    EXPECT_EQ(b.LblEstado->text(), QStringLiteral("..."));
    EXPECT_TRUE(b.Timer1.isActive());
    // The handler is called directly, so no real time passes; the picture goes from 4 back to 1.
    for (int esperado : {1, 2, 3, 4, 1}) {
        b.Timer1_Timer();
        EXPECT_EQ(b.CuadroReloj, esperado);
    }
    frmToolTip* t = gToolTip();
    ASSERT_NE(t, nullptr);
    // Repeated calls return the same window while it lives.
    EXPECT_EQ(gToolTip(), t);
    EXPECT_TRUE(t->Timer1.isActive());
    EXPECT_EQ(t->Timer1.interval(), 5000);
    // Shortens the wait from 5000 ms to 1 ms so that the window's own timeout closes it during the
    // test.
    t->Timer1.setInterval(1);
    t->Timer1.start();
    QElapsedTimer reloj;
    reloj.start();
    // Passing false asks for the window without creating one; the 2000 ms limit keeps a window
    // that never closes from hanging the test.
    while (gToolTip(false) && reloj.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents does not deliver deferred deletions here, as no event loop is running, so
        // they are sent explicitly. Once the window is deleted, t dangles and must not be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(gToolTip(false), nullptr); // the next use creates a fresh window
}
