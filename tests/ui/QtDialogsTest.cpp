// The real operator dialogs on Qt widgets.
#include "ui/QtDialogs.h"
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include "support/TestSupport.h"

using namespace base;
using ui::QtDialogs;

// Opens real modal message boxes and inspects them while they are on screen. A zero-delay timer is
// queued before each MsgBox call, because that call blocks; the box's own event loop then fires
// the timer. The callback finds the box as the active modal widget, copies what it needs into
// locals and clicks a button, which lets MsgBox return. The expectations on those copies run
// afterwards.
TEST(QtMsgBox, TextIsPlainButtonsAndIconFollowTheFlags) {
    QtDialogs real;
    QString shown;
    int format = -1;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        format = box->textFormat();
        buttons = int(box->buttons().size());
        icon = box->icon();
        // The button is found by its Spanish caption, and the click is what ends the modal loop.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QLatin1String("Reintentar")) b->click();
    });
    // Tags and ampersand must come through as typed, while the carriage return and line feed pair
    // becomes a single line feed.
    const int r = real.MsgBox(QStringLiteral("<b>O'Brien</b> & <i>Cia</i>\r\nlinea"), vb::AbortRetryIgnore + vb::Critical,
                              QStringLiteral("T"));
    EXPECT_EQ(r, vb::Retry);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, QStringLiteral("<b>O'Brien</b> & <i>Cia</i>\nlinea"));
    EXPECT_EQ(buttons, 3);
    EXPECT_EQ(icon, QMessageBox::Critical);
}

// A box with a short text ("Proceso Finalizado" after a bulk action on work orders) is as wide as
// a title bar needs to show its whole title beside every button a window manager may put there.
TEST(QtMsgBox, TheBoxIsWideEnoughForItsWholeTitle) {
    // The title is measured in the bold form of the title bar font, which takes at least the room
    // a regular one usually would.
    QFont f = QApplication::font("QMdiSubWindowTitleBar");
    f.setBold(true);
    const QFontMetrics fm(f);
    struct Caso {
        QString texto, titulo;
    };
    const QList<Caso> casos = {{QStringLiteral("Proceso Finalizado"), QString()},
                               {QStringLiteral("Proceso Finalizado"), QStringLiteral("Aviso al operador!!!")},
                               {QStringLiteral("Ok"), QStringLiteral("Generar Ordenes de Trabajo segun cronogramas")}};
    QtDialogs real;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo.toStdString());
        int ancho = 0, rotulo = 0;
        QString titulo;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            titulo = box->windowTitle();
            ancho = box->width();
            // Describes a title bar as wide as the box with system menu, minimize, maximize and
            // close buttons, so the style can tell how much width is left for the label. initFrom
            // comes first because it fills in a rectangle that is replaced below.
            QStyleOptionTitleBar o;
            o.initFrom(box);
            o.text = titulo;
            o.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                              Qt::WindowCloseButtonHint;
            o.subControls = QStyle::SC_All;
            o.rect = QRect(0, 0, ancho, box->style()->pixelMetric(QStyle::PM_TitleBarHeight, &o, box));
            rotulo = box->style()->subControlRect(QStyle::CC_TitleBar, &o, QStyle::SC_TitleBarLabel, box).width();
            // Falls back to the first button when there is no standard Ok, so the modal loop ends
            // either way.
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->buttons().first()->click();
        });
        real.MsgBox(c.texto, vb::OKOnly, c.titulo);
        // An empty title is replaced by the application's own.
        EXPECT_EQ(titulo, c.titulo.isEmpty() ? base::appTitle() : c.titulo);
        EXPECT_GE(rotulo, fm.horizontalAdvance(titulo)) << "box " << ancho;
    }
}
