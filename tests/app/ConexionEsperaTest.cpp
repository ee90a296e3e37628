// Connecting under the progress sign: the wait is bounded by the login time-out, the operator may
// cancel, and a server that accepts the link and never answers is given up with its cause.
#include "app/ConexionEspera.h"
#include "data/CausaConexion.h"
#include "support/TestSupport.h"
#include "ui/Dll_Display.h"
#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ConexionEspera : public testsupport::ScriptedDialogsFixture {
protected:
    void TearDown() override {
        ui::gCartel().CartelCerrar();
        qunsetenv("AGENDA_TIEMPO_CONEXION");
        ScriptedDialogsFixture::TearDown();
    }
};

} // namespace

TEST_F(ConexionEspera, WaitEndsDoneCancelledOrTimedOut) {
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_EQ(app::EsperaConCartel([] { QThread::msleep(100); }, "t", "a", "b", 5), app::FinEspera::Hecho);
    EXPECT_FALSE(ui::gCartel().Ventana()) << "a sign that was closed is closed again";

    // The operator presses Cancel on the sign while the work goes on: the press reaches the
    // program from outside it, as the window system's does (a timer of the program's own is held
    // while the sign shows).
    std::thread operador([] {
        QThread::msleep(300);
        QMetaObject::invokeMethod(
            qApp, [] {
                if (auto* v = ui::gCartel().Ventana()) v->CmdDisplayCancelar()->click();
            },
            Qt::QueuedConnection);
    });
    reloj.restart();
    EXPECT_EQ(app::EsperaConCartel([] { QThread::msleep(4000); }, "t", "a", "b", 30), app::FinEspera::Cancelado);
    EXPECT_LT(reloj.elapsed(), 2500);
    operador.join();

    // A sign already open stays open, without the Cancel button, once the wait ends.
    ui::gCartel().CartelInicio(QStringLiteral("Iniciando"), false);
    reloj.restart();
    EXPECT_EQ(app::EsperaConCartel([] { QThread::msleep(8000); }, "t", "a", "b", 1), app::FinEspera::Vencido);
    EXPECT_LT(reloj.elapsed(), 5000);
    ASSERT_TRUE(ui::gCartel().Ventana());
    EXPECT_EQ(ui::gCartel().Ventana()->windowTitle(), QStringLiteral("Iniciando"));
    EXPECT_FALSE(ui::gCartel().Ventana()->CmdDisplayCancelar()->isVisibleTo(ui::gCartel().Ventana()));
}

// A loopback port that accepts the link and never answers: the attempt ends within the login
// time-out and is told as a server that did not answer, not as a refused login.
TEST_F(ConexionEspera, SilentServerIsGivenUpWithinTheLoginTimeOut) {
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost));
    qputenv("AGENDA_TIEMPO_CONEXION", "2");
    ado::Connection cn;
    const QString cadena =
        QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1:%1;Database =DEMO;UId=DEMO;Pwd=DEMO;").arg(mudo.serverPort());
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_THROW(app::AbreConexionConEspera(cn, cadena), base::VbError);
    EXPECT_LT(reloj.elapsed(), 9000);
    EXPECT_EQ(cn.State(), ado::adStateClosed);
    ASSERT_GT(cn.Errors().Count(), 0);
    const data::CausaConexion causa = data::ClasificaErrorConexion(cn.Errors().all(), QStringLiteral("127.0.0.1"), "DEMO");
    EXPECT_TRUE(causa == data::CausaConexion::TiempoAgotado || causa == data::CausaConexion::ServidorInalcanzable)
        << cn.Errors().Item(0).SQLState.toStdString() << " " << cn.Errors().Item(0).Description.toStdString();
}
