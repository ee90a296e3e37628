// The main window closed during an action while the notification poll comes due: the close is
// carried out once the action is over, and the poll it stopped stays stopped (it neither runs once
// more nor starts again).
#include "AppFixture.h"
#include "app/frmMain.h"
#include "base/Cede.h"
#include "base/Operacion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

class SondeoAlCerrar : public AppFixture {};

TEST_F(SondeoAlCerrar, ThePollTheCloseStoppedStaysStopped) {
    app::setLineaComando(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
    auto w = std::make_unique<app::frmMain>();
    w->Form_Load();
    auto* sondeo = w->findChild<QTimer*>(QStringLiteral("TimerNotificacion"));
    ASSERT_NE(sondeo, nullptr);
    int sondeos = 0;
    QObject::connect(sondeo, &QTimer::timeout, [&] { ++sondeos; });
    bool cerrada = false;
    {
        base::Operacion operacion;
        ASSERT_TRUE(operacion);
        sondeo->start(100); // the poll comes due during the action
        base::Compuerta::Atiende(150, false);
        // The operator's close, carried out once the action is over (as the gate carries it out).
        base::Operacion::AlTerminar([&] { cerrada = w->Form_Unload(); }, w.get());
        EXPECT_EQ(sondeos, 0) << "the poll ran inside the action";
    }
    QElapsedTimer limite;
    limite.start();
    while (limite.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(cerrada);
    EXPECT_EQ(sondeos, 0) << "the poll the close stopped ran";
    EXPECT_FALSE(sondeo->isActive()) << "the poll the close stopped runs again";
}

} // namespace
