// The operator message box that closes by itself, and the notices beside the taskbar: placement
// for each edge of the panel, showing, sinking and the agenda notice's links.
#include "ui/FrmMsgBox.h"
#include "ui/FrmNotificacionAgenda.h"
#include "ui/ModNotificacion.h"

#include "data/DB_Dll.h"
#include "schema/Fixtures.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {

using ui::BordeBarra;

// Runs the message box and the notices as live windows with real timers, while the placement
// arithmetic takes plain rectangles and opens nothing. Screen and panel go in as pixels and
// positions come out as twips, 15 to the pixel. Where a window unloads itself, a QPointer watches
// it and the deferred deletions are flushed by hand, because no event loop runs between the lines
// of a test. The database fixture adds a shared connection that must be in place before the notice
// looks up a task.
class AvisosTest : public testsupport::ScriptedDialogsFixture {};

TEST_F(AvisosTest, MessageBoxClosesByItselfAfterItsWait) {
    ui::FrmMsgBox m;
    m.Mensaje = QStringLiteral("Mensaje Enviado correctamente");
    m.Titulo = QStringLiteral("Aviso del mail");
    m.Espera = 1;
    QElapsedTimer t;
    t.start();
    m.exec();
    // The wait counts seconds. The lower bound sits 5% under it, the margin by which a coarse Qt
    // timer may fire early.
    EXPECT_GE(t.elapsed(), 950);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(m.windowTitle(), "Aviso del mail");
    EXPECT_EQ(m.LblMensaje()->text(), "Mensaje Enviado correctamente");
    EXPECT_FALSE(m.isVisible());
}

TEST_F(AvisosTest, MessageBoxWithoutWaitStaysUntilAceptar) {
    ui::FrmMsgBox m;
    m.Mensaje = QStringLiteral("Texto largo ") + QString(300, u'x');
    m.Titulo = QStringLiteral("Aviso");
    m.Espera = 0;
    const QSize tamano = m.size();
    bool seguiaAbierta = false;
    // Queued before exec(), which blocks until the box closes: the click has to come from inside
    // its event loop.
    QTimer::singleShot(300, &m, [&] {
        seguiaAbierta = m.isVisible();
        m.CmdAceptar()->click();
    });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(m.exec(), QDialog::Accepted);
    EXPECT_TRUE(seguiaAbierta);
    // With Espera at 0 the box keeps its own title and an empty label; the Titulo and Mensaje set
    // above do not show.
    EXPECT_EQ(m.windowTitle(), "ATENCION");
    EXPECT_TRUE(m.LblMensaje()->text().isEmpty());
    EXPECT_EQ(m.size(), tamano); // a long message wraps; nothing resizes the box
    EXPECT_TRUE(m.CmdAceptar()->isDefault());

    // "&Aceptar" during a wait closes the box at once.
    ui::FrmMsgBox w;
    // Left alone this box would stay about 10 s, so an end within 2 s must come from the click.
    w.Espera = 10;
    QTimer::singleShot(100, &w, [&] { w.CmdAceptar()->click(); });
    t.restart();
    w.exec();
    EXPECT_LT(t.elapsed(), 2000);
}

TEST_F(AvisosTest, NoticePlacementForEachEdgeOfThePanel) {
    const QSize pantalla(1920, 1080);
    const int W = 1920 * 15, H = 1080 * 15;
    struct Caso {
        const char* nombre;
        QRect barra;
        BordeBarra borde;
        int grosor;
        QPoint posicion; // twips
    } casos[] = {
        {"abajo 40", QRect(0, 1040, 1920, 40), BordeBarra::Abajo, 600, QPoint(W - 4275, H - 2205 - 600)},
        {"derecha 60", QRect(1860, 0, 60, 1080), BordeBarra::Derecha, 900, QPoint(W - 4275 - 900, H - 2205)},
        {"izquierda 62", QRect(0, 0, 62, 1080), BordeBarra::Izquierda, 930, QPoint(930, H - 2205)},
        {"arriba 30", QRect(0, 0, 1920, 30), BordeBarra::Arriba, 450, QPoint(W - 4275, 450)},
    };
    for (const Caso& c : casos) {
        // The bottom panel is 40 * 15 = 600 twips thick, so the notice stands at x = 28800 - 4275
        // = 24525 and y = 16200 - 2205 - 600 = 13395. The 3000 x 1000 passed as the window's own
        // size counts only when there is no panel.
        const ui::UbicacionNotificacion u =
            ui::CalculaUbicacionNotificacion(c.barra, pantalla, QSize(3000, 1000), 4275, 2205);
        EXPECT_TRUE(u.barraEncontrada) << c.nombre;
        EXPECT_EQ(u.borde, c.borde) << c.nombre;
        EXPECT_EQ(u.grosorTwips, c.grosor) << c.nombre;
        EXPECT_EQ(u.tamanoTwips, QSize(4275, 2205)) << c.nombre;
        EXPECT_EQ(u.posicionTwips, c.posicion) << c.nombre;
    }
    // No panel: bottom-right corner with the window's own size.
    const ui::UbicacionNotificacion n = ui::CalculaUbicacionNotificacion(QRect(), pantalla, QSize(3000, 1000), 4275, 2205);
    EXPECT_FALSE(n.barraEncontrada);
    EXPECT_EQ(n.tamanoTwips, QSize(3000, 1000));
    EXPECT_EQ(n.posicionTwips, QPoint(W - 3000, H - 1000));

    // The panel's band as the desktop leaves the screen free.
    const QRect g(0, 0, 1920, 1080);
    // The free area ends at 1040 of 1080, which leaves a band 40 px high at y = 1040. When nothing
    // is left over the result is a null rectangle, which the placement above takes as no panel.
    EXPECT_EQ(ui::RectanguloBarra(g, QRect(0, 0, 1920, 1040)), QRect(0, 1040, 1920, 40));
    EXPECT_EQ(ui::RectanguloBarra(g, QRect(0, 0, 1860, 1080)), QRect(1860, 0, 60, 1080));
    EXPECT_EQ(ui::RectanguloBarra(g, QRect(62, 0, 1858, 1080)), QRect(0, 0, 62, 1080));
    EXPECT_EQ(ui::RectanguloBarra(g, QRect(0, 30, 1920, 1050)), QRect(0, 0, 1920, 30));
    EXPECT_TRUE(ui::RectanguloBarra(g, g).isNull());
    // A second screen to the right: the rectangle is relative to its own corner.
    EXPECT_EQ(ui::RectanguloBarra(QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 990)), QRect(0, 990, 1280, 34));
}

TEST_F(AvisosTest, NoticeShowsTranslucentOnTopAndSinksWhenClosed) {
    // On the heap, since the notice deletes itself after closing; a local object would be
    // destroyed twice.
    auto* n = new ui::FrmNotificacionAgenda();
    QPointer<ui::FrmNotificacionAgenda> p(n);
    ui::MostrarNotificacion(n, 0, 220, 5, 4275, 2205);
    ASSERT_TRUE(p);
    EXPECT_TRUE(n->isVisible());
    EXPECT_NEAR(n->windowOpacity(), 220.0 / 255.0, 0.01);
    EXPECT_TRUE(n->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(n->testAttribute(Qt::WA_ShowWithoutActivating));
    // Flush with the screen's available area (the offscreen screen has no panel: bottom-right).
    const QRect libre = n->screen()->availableGeometry();
    EXPECT_NEAR(n->geometry().right(), libre.right(), 1);
    EXPECT_NEAR(n->geometry().bottom(), libre.bottom(), 1);

    // "cerrar" stops the main window's close timer and sinks the notice, which unloads itself.
    base::Reloj cierre;
    // Started first, so that the inactive timer below proves the click stopped it.
    cierre.start(15000);
    n->TimerCerrarNoti = &cierre;
    n->lblCerrar_Click();
    EXPECT_FALSE(cierre.isActive());
    // A deferred deletion waits for an event loop; this carries it out now, and only then does p
    // turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(p);
}

TEST_F(AvisosTest, ClosingAShortWindowUnloadsAtOnce) {
    auto* w = new QWidget();
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> p(w);
    w->resize(200, 30);
    w->show();
    ui::MostrarNotificacion(w, 1, 220, 5, 4275, 400); // under 520 twips
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(p);
}

class NotificacionBaseTest : public AvisosTest {
protected:
    void SetUp() override {
        AvisosTest::SetUp();
        data::resetBasesDeDatos();
        data::gBaseDatos().gCnn = std::make_shared<ado::Connection>();
        data::gBaseDatos().gCnn->Open(dbs.companyConnectionString());
        data::gBaseDatos().gEsAdmin = true;
    }
    void TearDown() override {
        // dbs is destroyed after TearDown, so the shared connection is let go while its databases
        // still exist.
        data::resetBasesDeDatos();
        AvisosTest::TearDown();
    }
    schema::TestDatabases dbs;
};

TEST_F(NotificacionBaseTest, VerOrdenAsksForTheFirstTaskOfTheOrder) {
    ui::FrmNotificacionAgenda n;
    QList<QPair<QString, long>> spy;
    QObject::connect(&n, &ui::FrmNotificacionAgenda::AsignarDatos, [&](const QString& id, long fila) {
        spy.append({id, fila});
    });
    const QString idEsperado =
        dbs.scalar(dbs.company(),
                   "SELECT MIN(T.ID) FROM V_MV_CPTETAREAS T WHERE T.TC='OT' AND T.IDCOMPROBANTE='000100000001X'")
            .toString();
    // An empty ID is also the answer for an order without tasks, so the comparison below would
    // prove nothing with one.
    ASSERT_FALSE(idEsperado.isEmpty());
    n.nIdComprobante = QStringLiteral("000100000001X");
    n.nIdComplemento = QStringLiteral("0");
    n.nCliente = QStringLiteral("1120100001");
    n.Lblver_Click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).first, idEsperado);
    EXPECT_EQ(spy.at(0).second, 0);

    // An order without tasks, and values that would break a quoted statement, ask for an empty ID.
    n.nIdComprobante = QStringLiteral("0001' OR '1'='1");
    // Pasted between quotes the value would read '0001' OR '1'='1', a condition that is true for
    // any row, and some task's ID would come back instead of the empty one.
    n.Lblver_Click();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).first, "");
    EXPECT_TRUE(dlg->questions().isEmpty());
}

} // namespace
