#include "ui/AjusteVentanas.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace ui {

namespace {

bool EsVentanaAjustable(const QWidget& w) {
    if (!w.isWindow()) return false;
    // Pop-up menus, tooltips and the notices that place themselves by the screen's corner keep
    // their own placement.
    const Qt::WindowType tipo = w.windowType();
    if (tipo == Qt::Popup || tipo == Qt::ToolTip || tipo == Qt::SplashScreen || tipo == Qt::Desktop) return false;
    if (w.windowFlags().testFlag(Qt::FramelessWindowHint)) return false;
    if (w.isMaximized() || w.isFullScreen()) return false;
    return true;
}

class Ajuste : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (EsVentanaAjustable(*w)) AjustaVentana(*w);
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

QRect GeometriaAjustada(const QRect& ventana, const QSize& marco, const QRect& disponible, const QRect& padre, bool movida) {
    if (!disponible.isValid()) return ventana;
    QRect r = ventana;
    const int anchoMax = qMax(1, disponible.width() - marco.width());
    const int altoMax = qMax(1, disponible.height() - marco.height());
    r.setSize(QSize(qMin(r.width(), anchoMax), qMin(r.height(), altoMax)));
    if (!movida) {
        const QRect base = padre.isValid() ? padre : disponible;
        r.moveCenter(base.center());
    }
    // The frame (title bar at the top, borders around) inside the available area.
    const int izq = disponible.left() + marco.width() / 2;
    const int arriba = disponible.top() + (marco.height() - marco.width() / 2);
    const int der = disponible.right() - marco.width() / 2;
    const int abajo = disponible.bottom() - marco.width() / 2;
    if (r.right() > der) r.moveRight(der);
    if (r.bottom() > abajo) r.moveBottom(abajo);
    if (r.left() < izq) r.moveLeft(izq);
    if (r.top() < arriba) r.moveTop(arriba);
    return r;
}

void AjustaVentana(QWidget& w) {
    QScreen* pantalla = w.screen();
    QWidget* padre = w.parentWidget() ? w.parentWidget()->window() : nullptr;
    if (padre && padre->isVisible() && padre->screen()) pantalla = padre->screen();
    if (!pantalla) pantalla = QGuiApplication::primaryScreen();
    if (!pantalla) return;
    const QRect disponible = pantalla->availableGeometry();
    QSize marco = w.frameGeometry().size() - w.geometry().size();
    // Before the window system has framed it, count a usual title bar and border.
    if (marco.isEmpty() || marco.width() < 0 || marco.height() < 0) marco = QSize(8, 38);
    const QRect padreRect = (padre && padre->isVisible()) ? padre->geometry() : QRect();
    // A dialog Qt centred on its parent counts as not placed: centring again changes nothing then,
    // and a window whose place came from a saved layout keeps it (moved only onto the screen).
    const bool movida = w.testAttribute(Qt::WA_Moved);
    const QRect nueva = GeometriaAjustada(w.geometry(), marco, disponible, padreRect, movida);
    if (nueva.size() != w.size()) {
        // A window that cannot be as small as its minimum gets a smaller minimum: all of it on the
        // screen with scroll bars or a tighter layout is better than buttons out of reach.
        if (w.minimumWidth() > nueva.width()) w.setMinimumWidth(nueva.width());
        if (w.minimumHeight() > nueva.height()) w.setMinimumHeight(nueva.height());
        w.resize(nueva.size());
    }
    if (nueva.topLeft() != w.geometry().topLeft()) w.move(nueva.topLeft() - (w.geometry().topLeft() - w.pos()));
}

void InstalaAjusteVentanas() {
    static Ajuste* ajuste = nullptr;
    if (ajuste || !qApp) return;
    ajuste = new Ajuste(qApp);
    qApp->installEventFilter(ajuste);
}

} // namespace ui
