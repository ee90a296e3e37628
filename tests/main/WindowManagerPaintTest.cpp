// Under a stacking window manager on a virtual display, each window the program opens after
// start-up shows its own content on the screen, not a black box: the main window, the schedule
// generation dialog, the Reintentar/Omitir/Anular question, a pop-up menu and the reminder notice.
// What the screen shows in the window's place is compared with what the window draws.
// Runs only on the xcb platform; tests/main/run_with_window_manager.sh starts the display and the
// window manager and runs this suite there (elsewhere it is skipped).
#include "ProgramaFixture.h"

#include "app/BaseOcupada.h"
#include "base/VbError.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/FrmMenus.h"
#include "ui/FrmNotificacionAgenda.h"
#include "ui/ModNotificacion.h"
#include "ui/QtDialogs.h"
#include "workorders/FrmOTCronoAuto.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

namespace {

class WindowManagerPaint : public programatest::ProgramaFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a display with a window manager (run_with_window_manager.sh)";
        ProgramaFixture::SetUp();
    }

    // The share of sample points where the screen shows what the window draws, in [0, 1].
    static double coincidencia(QWidget& v) {
        const QRect r(v.mapToGlobal(QPoint(0, 0)), v.size());
        const QImage pantalla = v.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
        const QImage propia = v.grab().toImage().scaled(pantalla.size());
        if (pantalla.isNull() || propia.isNull()) return 0;
        int iguales = 0, total = 0;
        for (int y = 2; y < pantalla.height() - 2; y += qMax(1, pantalla.height() / 24))
            for (int x = 2; x < pantalla.width() - 2; x += qMax(1, pantalla.width() / 24)) {
                const QColor a = pantalla.pixelColor(x, y), b = propia.pixelColor(x, y);
                ++total;
                if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24) ++iguales;
            }
        return total ? double(iguales) / total : 0;
    }
    // Runs the events until the screen shows the window's content. The bound only ends a window
    // that never paints; a window that paints passes as soon as the window system shows it.
    static bool pintada(QWidget& v, double* visto = nullptr) {
        QElapsedTimer t;
        t.start();
        double c = 0;
        while (t.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            if (!v.isVisible() || !v.windowHandle() || !v.windowHandle()->isExposed()) continue;
            c = coincidencia(v);
            if (c >= 0.9) break;
        }
        if (visto) *visto = c;
        return c >= 0.9;
    }
    // Acts once on the window `busca` finds, looked for every few milliseconds while a modal loop
    // runs (the loop's window shows only after its load).
    static std::unique_ptr<QTimer> alAparecer(std::function<QWidget*()> busca, std::function<void(QWidget&)> accion) {
        auto t = std::make_unique<QTimer>();
        t->setInterval(10);
        QTimer* crudo = t.get();
        QObject::connect(crudo, &QTimer::timeout, [crudo, busca = std::move(busca), accion = std::move(accion)] {
            if (QWidget* v = busca()) {
                crudo->stop();
                accion(*v);
            }
        });
        t->start();
        return t;
    }
    // The window manager frames the window (title bar and borders beyond its own area): it states
    // the frame's margins on the window (_NET_FRAME_EXTENTS), read here from the window system. Qt's
    // own copy (frameGeometry(), QWindow::frameMargins()) is read once; on a loaded machine it can
    // be read before the manager framed the window and then report no frame for good.
    static bool enmarcada(QWidget& v) {
        const QString id = QString::number(v.winId());
        static const QRegularExpression margenes(QStringLiteral("_NET_FRAME_EXTENTS\\(CARDINAL\\) = (\\d+), (\\d+), (\\d+), (\\d+)"));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
            if (!xprop.waitForFinished(5000)) continue;
            const auto m = margenes.match(QString::fromLatin1(xprop.readAllStandardOutput()));
            if (m.hasMatch() && (m.captured(1).toInt() + m.captured(2).toInt() + m.captured(3).toInt() + m.captured(4).toInt()) > 0)
                return true;
        }
        return false;
    }
};

TEST_F(WindowManagerPaint, EachWindowOpenedAfterStartUpShowsItsContent) {
    base::setDialogs(std::make_unique<ui::QtDialogs>());
    app::frmMain w;
    agenda_main::EnlazaVentanaPrincipal(w);
    w.Form_Load();
    w.setGeometry(disponible());
    w.show();
    ASSERT_TRUE(enmarcada(w)) << "no window manager framed the main window";
    double c = 0;
    EXPECT_TRUE(pintada(w, &c)) << "main window: " << c;

    // The schedule generation dialog, shown modal as its page button shows it.
    {
        bool visto = false;
        auto t = alAparecer([] { return qobject_cast<workorders::FrmOTCronoAuto*>(QApplication::activeModalWidget()); },
                            [&](QWidget& v) {
                                double cd = 0;
                                visto = pintada(v, &cd);
                                EXPECT_TRUE(visto) << "generation dialog: " << cd;
                                static_cast<workorders::FrmOTCronoAuto&>(v).CmdCancelar_Click();
                            });
        workorders::FrmOTCronoAuto d(&w);
        d.Form_Load();
        d.exec();
        EXPECT_TRUE(visto);
    }

    // The question a failed step asks.
    {
        bool visto = false;
        auto t = alAparecer([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                            [&](QWidget& v) {
                                double cm = 0;
                                visto = pintada(v, &cm);
                                EXPECT_TRUE(visto) << "question: " << cm;
                                for (QAbstractButton* b : static_cast<QMessageBox&>(v).buttons())
                                    if (b->text() == QLatin1String("Omitir")) b->click();
                            });
        const int r = inhouse::gUtil().AvisoErrorComun(base::VbError(3021, QStringLiteral("No hay registro actual."),
                                                                    QStringLiteral("prueba")));
        EXPECT_TRUE(visto);
        EXPECT_EQ(r, base::vb::Ignore);
    }

    // A pop-up menu of the task list.
    {
        bool visto = false;
        auto t = alAparecer([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                            [&](QWidget& v) {
                                double cp = 0;
                                visto = pintada(v, &cp);
                                EXPECT_TRUE(visto) << "pop-up menu: " << cp;
                                v.close();
                            });
        ui::gFrmMenus().MostrarMenu(QStringLiteral("mnu_emergenteXXXIII"), w.geometry().center());
        EXPECT_TRUE(visto);
    }

    // A window that shows while a statement waits for a lock: only the busy wait's own steps run
    // the events (user input held back), and the window still paints.
    {
        app::EsperaBaseOcupada espera;
        ASSERT_TRUE(espera.waiting(0, 30000));
        workorders::FrmOTCronoAuto d(&w);
        d.show();
        double cd = 0;
        for (int i = 0; i < 400 && cd < 0.9; ++i) {
            espera.pause(50);
            if (d.windowHandle() && d.windowHandle()->isExposed()) cd = coincidencia(d);
        }
        espera.ended(true);
        EXPECT_GE(cd, 0.9) << "dialog shown during a busy wait";
        d.hide();
    }

    // The reminder notice in the screen's corner.
    {
        auto* n = new ui::FrmNotificacionAgenda;
        n->setAttribute(Qt::WA_DeleteOnClose);
        ui::MostrarNotificacion(n, 0, 220, 5, 4275, 2205);
        double cn = 0;
        EXPECT_TRUE(pintada(*n, &cn)) << "notice: " << cn;
        n->close();
    }
}

} // namespace
