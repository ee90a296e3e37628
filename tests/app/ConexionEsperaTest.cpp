// Connecting under the progress sign: the wait is bounded by the login time-out, the operator may
// cancel, and a server that accepts the link and never answers is given up with its cause.
#include "app/ConexionEspera.h"
#include "data/CausaConexion.h"
#include "support/TestSupport.h"
#include "ui/Dll_Display.h"
#include <QElapsedTimer>
#include <QLabel>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>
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
            testsupport::ManoDelOperador(), [] {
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

namespace {

// What the sign showed each time the window system painted it.
class PinturasDelCartel : public QObject {
public:
    std::atomic<int> pintado{0}; // the last step seen painted on the sign's first line
    QStringList lineas;
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* cartel = qobject_cast<ui::Lbf_CtrlDisplay*>(o);
        if (cartel && e->type() == QEvent::Paint) {
            const QString linea = cartel->LblCtrol(0)->text();
            if (lineas.isEmpty() || lineas.last() != linea) lineas << linea;
            if (linea.startsWith(QLatin1String("Paso "))) pintado.store(linea.mid(5).toInt());
        }
        return false;
    }
};

bool esperaHasta(const std::atomic<int>& valor, int esperado) {
    QElapsedTimer reloj;
    reloj.start();
    while (valor.load() < esperado && reloj.elapsed() < 30000) QThread::msleep(5);
    return valor.load() >= esperado;
}

} // namespace

// A long work on its own thread (an upgrade of a big company file): the sign shows each step the
// work reports, painted while the work goes on, and the sign that was open before comes back.
TEST_F(ConexionEspera, ALongWorkShowsEachStepOnTheSignWhileItRuns) {
    PinturasDelCartel pinturas;
    qApp->installEventFilter(&pinturas);
    ui::gCartel().CartelInicio(QStringLiteral("Iniciando"), false);
    std::atomic<int> paso{0};
    bool vistos = true;
    // Each step waits until the sign was painted with it: a step the window system never painted
    // would hold the work until the cap.
    app::TrabajoConAvance(
        [&] {
            for (int i = 1; i <= 3; ++i) {
                paso.store(i);
                vistos = esperaHasta(pinturas.pintado, i) && vistos;
            }
        },
        QStringLiteral("Actualizando la base de datos"),
        [&] {
            return std::array<QString, 3>{QStringLiteral("Paso %1").arg(paso.load()), QStringLiteral("detalle"),
                                          QString()};
        });
    qApp->removeEventFilter(&pinturas);
    EXPECT_TRUE(vistos) << pinturas.lineas.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(pinturas.lineas.contains(QStringLiteral("Paso 1")) && pinturas.lineas.contains(QStringLiteral("Paso 3")))
        << pinturas.lineas.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(ui::gCartel().Ventana()) << "the sign open before the work is open again";
    EXPECT_EQ(ui::gCartel().Ventana()->windowTitle(), QStringLiteral("Iniciando"));
    ui::gCartel().CartelCerrar();

    // A work that ends at once shows no sign; one that throws ends the wait all the same.
    int pintadas = 0;
    pinturas.lineas.clear();
    qApp->installEventFilter(&pinturas);
    app::TrabajoConAvance([] {}, QStringLiteral("t"), [] { return std::array<QString, 3>{}; });
    pintadas = int(pinturas.lineas.size());
    app::TrabajoConAvance([] { throw std::runtime_error("roto"); }, QStringLiteral("t"),
                          [] { return std::array<QString, 3>{}; });
    qApp->removeEventFilter(&pinturas);
    EXPECT_EQ(pintadas, 0);
    EXPECT_FALSE(ui::gCartel().Ventana());

    // Every open of an embedded database checks its version this way: a check that ends at once
    // costs what it costs, not a step of the sign (40 ms each, twenty of them at least 800 ms).
    QElapsedTimer reloj;
    reloj.start();
    for (int i = 0; i < 20; ++i)
        app::TrabajoConAvance([] {}, QStringLiteral("t"), [] { return std::array<QString, 3>{}; });
    EXPECT_LT(reloj.elapsed(), 600);
}
