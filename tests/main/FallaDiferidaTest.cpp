// A failure while an action's deferred work runs, on the program's own application object with the
// real error boxes: the news editor's F2 waits on another workstation's lock; meanwhile two deferred
// tasks that will fail are queued and the operator closes the editor with its title bar (the window
// manager's close on a real display). Each failure is told once its own work has stopped, on a box
// that belongs to no window, and gets its own box and its own line in the error log; a timer's
// failure that comes while a box is open waits for it; the editor, which deletes itself on close,
// closes after the boxes, never inside one.
#include "ProgramaFixture.h"

#include "base/Cede.h"
#include "base/Operacion.h"
#include "base/Reloj.h"
#include "base/Paths.h"
#include "main/Aplicacion.h"
#include "news/FrmNovedades.h"
#include "news/PaginaNovedades.h"
#include "support/CerrojoUnRato.h"
#include "support/Vigilante.h"
#include "ui/QtDialogs.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

class FallaDiferida : public programatest::ProgramaFixture {
protected:
    static news::FrmNovedades* editorNuevo(app::frmMain& w) {
        const QList<QWidget*> antes = QApplication::topLevelWidgets();
        news::PaginaDeNovedades(w)->Toolbar3_ButtonClick(QStringLiteral("Nuevo"));
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<news::FrmNovedades*>(t); e && !antes.contains(t)) return e;
        return nullptr;
    }
    static void bombea(int ms, const std::function<bool()>& listo) {
        QElapsedTimer limite;
        limite.start();
        while (!listo() && limite.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The window is the active one (a window manager that has just started may need asking again).
    static bool activa(QWidget& w) {
        QElapsedTimer limite, paso;
        limite.start();
        paso.start();
        w.raise();
        w.activateWindow();
        while (!w.isActiveWindow() && limite.elapsed() < 15000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (paso.elapsed() > 1000) {
                w.raise();
                w.activateWindow();
                paso.restart();
            }
        }
        return w.isActiveWindow();
    }
};

// The operator at the error boxes: an object the gate lets through, as it does the windows an
// action shows. It reads each box (its text, whether a window owns it, what `alVer` notes then) and
// answers it a moment later.
class Operador {
public:
    struct Caja {
        QString texto;
        bool conDuenio = false;
        bool editorAbierto = false;
    };
    std::vector<Caja> vistas;
    std::function<bool()> editorAbierto;
    std::function<void(size_t)> alVer;

    Operador() : m_admitido(&m_raiz) {
        QObject::connect(&m_mira, &QTimer::timeout, [this] { mira(); });
        m_mira.start(30);
    }

private:
    void mira() {
        auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caja || caja->buttons().isEmpty()) return;
        if (caja != m_actual) {
            m_actual = caja;
            m_pasos = 0;
            vistas.push_back({caja->text(), caja->parentWidget() != nullptr, editorAbierto && editorAbierto()});
            if (alVer) alVer(vistas.size());
        }
        if (++m_pasos == 6) caja->buttons().first()->click();
    }

    QObject m_raiz;
    base::Compuerta::Admite m_admitido;
    QTimer m_mira{&m_raiz};
    QPointer<QMessageBox> m_actual;
    int m_pasos = 0;
};

TEST_F(FallaDiferida, CadaFallaSeAvisaEnSuCajaYLoQueSigueCorreDespues) {
    ASSERT_NE(dynamic_cast<agenda_main::Aplicacion*>(QCoreApplication::instance()), nullptr)
        << "not the program's own application object";
    const bool pantallaReal = QGuiApplication::platformName() == QLatin1String("xcb");
    if (pantallaReal && QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs xdotool (scripts/install-deps --pruebas)";
    auto w = abreVentanaPrincipal(app::pagina::Novedades);
    news::FrmNovedades* editor = editorNuevo(*w);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->testAttribute(Qt::WA_DeleteOnClose));
    editor->PonTexto(QStringLiteral("Cuenta"), QStringLiteral("1120100002"));
    editor->PonTexto(QStringLiteral("Detalle"), QStringLiteral("Pedido de presupuesto"));
    ASSERT_TRUE(activa(*editor));
    const QPointer<news::FrmNovedades> vivo(editor);
    const qint64 novedades = dbs->count(dbs->company(), "MV_AGENDANOVEDADES");

    auto previas = base::setDialogs(std::make_unique<ui::QtDialogs>());
    Operador operador;
    operador.editorAbierto = [&] { return vivo && vivo->isVisible(); };
    // While the first box is open a timer of the program's comes due, and its handler fails.
    operador.alVer = [](size_t n) {
        if (n == 1) base::Reloj::UnaVez(20, nullptr, [] { throw base::VbError(440, QStringLiteral("falla C")); });
    };
    testsupport::Vigilante vigilante([] { testsupport::Vigilante::CierraModales(); }, std::chrono::seconds(20));
    {
        testsupport::CerrojoUnRato otroPuesto(dbs->company(), std::chrono::milliseconds(2000));
        ASSERT_TRUE(otroPuesto.tomado());
        base::Operacion::AlTerminar([] { throw base::VbError(440, QStringLiteral("falla A")); });
        base::Operacion::AlTerminar([] { throw base::VbError(440, QStringLiteral("falla B")); });
        // The operator closes the editor with its title bar while the save waits: the window
        // manager asks the program to close it, as its close button does.
        std::thread cierra;
        if (pantallaReal)
            cierra = std::thread([] { std::system("xdotool key alt+F4 >/dev/null 2>&1"); });
        else
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(editor->windowHandle());
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(editor, &f2);
        if (cierra.joinable()) cierra.join();
        otroPuesto.suelta();
        ASSERT_TRUE(vivo) << "the editor closed inside the save";
        EXPECT_TRUE(base::Compuerta::CierrePendiente(editor)) << "the close did not come during the save";
    }
    EXPECT_EQ(dbs->count(dbs->company(), "MV_AGENDANOVEDADES"), novedades + 1) << "the save did not store the record";

    bombea(15000, [&] { return !vivo && operador.vistas.size() >= 3 && !QApplication::activeModalWidget(); });
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    base::setDialogs(std::move(previas));
    EXPECT_FALSE(vigilante.congelado) << "a box was never answered";

    ASSERT_EQ(operador.vistas.size(), 3u) << "a failure was not told in a box of its own";
    const char* fallas[] = {"falla A", "falla B", "falla C"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(fallas[i]);
        EXPECT_TRUE(operador.vistas[i].texto.contains(QLatin1String(fallas[i]))) << operador.vistas[i].texto.toStdString();
        EXPECT_FALSE(operador.vistas[i].conDuenio) << "a window owns the box";
    }
    // The close asked for during the save waits for the boxes of the work queued before it.
    EXPECT_TRUE(operador.vistas[0].editorAbierto) << "the editor closed inside the first box";
    EXPECT_TRUE(operador.vistas[1].editorAbierto) << "the editor closed inside the second box";
    EXPECT_FALSE(operador.vistas[2].editorAbierto) << "the close waited for the timer's failure";
    EXPECT_FALSE(vivo) << "the close asked for during the save was lost";

    // One line per box in the error log.
    QFile log(base::findFileNoCase(base::dataDir(), QStringLiteral("QZERR.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lineas = QString::fromUtf8(log.readAll());
    for (const char* falla : fallas) EXPECT_EQ(lineas.count(QLatin1String(falla)), 1) << falla << " in the error log";
}

} // namespace

namespace {

// The program quits with work deferred behind the quit in the same turn (the main window's close
// queues the quit; a failure and a question come after it): each box is really shown and takes the
// operator's answer before the program ends; none answers itself.
TEST_F(FallaDiferida, LoDiferidoTrasLaSalidaSePreguntaAntesDeSalir) {
    ASSERT_NE(dynamic_cast<agenda_main::Aplicacion*>(QCoreApplication::instance()), nullptr)
        << "not the program's own application object";
    auto previas = base::setDialogs(std::make_unique<ui::QtDialogs>());
    Operador operador;
    int respuesta = -1;
    testsupport::Vigilante vigilante([] { testsupport::Vigilante::CierraModales(); }, std::chrono::seconds(10));
    QTimer::singleShot(0, [&] {
        base::Operacion::AlTerminar([] { QCoreApplication::quit(); });
        base::Operacion::AlTerminar([] { throw base::VbError(440, QStringLiteral("falla al salir")); });
        base::Operacion::AlTerminar([&] {
            respuesta = base::MsgBox(QStringLiteral("¿Guarda los cambios de la novedad?"),
                                     base::vb::YesNo | base::vb::Question, QStringLiteral("Agenda"));
        });
    });
    QApplication::exec();
    base::setDialogs(std::move(previas));
    EXPECT_FALSE(vigilante.congelado) << "the program did not end";
    ASSERT_EQ(operador.vistas.size(), 2u) << "a box answered itself as the program quit";
    EXPECT_TRUE(operador.vistas[0].texto.contains(QLatin1String("falla al salir")));
    EXPECT_TRUE(operador.vistas[1].texto.contains(QStringLiteral("¿Guarda los cambios de la novedad?")));
    EXPECT_TRUE(respuesta == base::vb::Yes || respuesta == base::vb::No) << respuesta;
    // Nothing was left to drop as the program ended.
    QFile log(base::findFileNoCase(base::dataDir(), QStringLiteral("QZERR.LOG")));
    if (log.open(QIODevice::ReadOnly)) EXPECT_FALSE(log.readAll().contains("se descartaron"));
}

} // namespace

namespace {

// A timer of the program's that fails at each tick gives one box, not a series: the failures that
// come again after it are counted until they stop, and the error log says how many there were.
TEST_F(FallaDiferida, UnaFallaQueSeRepiteEsUnaSolaCaja) {
    auto w = abreVentanaPrincipal();
    auto previas = base::setDialogs(std::make_unique<ui::QtDialogs>());
    Operador operador;
    testsupport::Vigilante vigilante([] { testsupport::Vigilante::CierraModales(); }, std::chrono::seconds(15));
    int fallas = 0;
    base::Reloj reloj;
    QObject::connect(&reloj, &base::Reloj::timeout, [&] {
        ++fallas;
        throw base::VbError(440, QStringLiteral("Falló el sondeo de avisos."));
    });
    reloj.start(200);
    bombea(3000, [] { return false; });
    reloj.stop();
    const int hechas = fallas;
    bombea(4000, [] { return false; }); // it has stopped: the count is written
    base::setDialogs(std::move(previas));
    EXPECT_FALSE(vigilante.congelado);
    ASSERT_GE(hechas, 5) << "the timer did not fail at its ticks";
    EXPECT_EQ(operador.vistas.size(), 1u) << "a failure that repeats opened box after box";
    QFile log(base::findFileNoCase(base::dataDir(), QStringLiteral("QZERR.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    EXPECT_EQ(texto.count(QStringLiteral("Falló el sondeo de avisos.")), 2) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("(se repitió %1 veces más)").arg(hechas - 1))) << texto.toStdString();
}

} // namespace
