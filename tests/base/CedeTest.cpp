// A pass of the window system inside an operation paints and runs nothing else: a timer that comes
// due meanwhile (the notification poll, a list refresh) fires after the operation, not inside it.
#include "base/Cede.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Cede, ATimerDueDuringThePassFiresOnlyAfterIt) {
    int disparos = 0;
    QTimer reloj;
    reloj.setSingleShot(true);
    QObject::connect(&reloj, &QTimer::timeout, [&] { ++disparos; });
    reloj.start(0);
    for (int i = 0; i < 5; ++i) base::CedeAlSistema();
    EXPECT_EQ(disparos, 0) << "a timer ran inside the operation";
    // Held, not lost: it fires once the operation has ended.
    QElapsedTimer limite;
    limite.start();
    while (disparos == 0 && limite.elapsed() < 5000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(disparos, 1);
}
