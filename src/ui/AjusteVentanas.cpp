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

const char* const kCentrada = "ajusteVentanaCentrada";

// The rectangle the window is centred in: the screen's available area for a window that asks for
// it, else its parent window when that is shown, else the screen's area.
QRect BaseDeCentrado(const QWidget& w, const QWidget* padre, const QRect& disponible) {
    if (w.property(kCentrarEnPantalla).toBool()) return disponible;
    return (padre && padre->isVisible()) ? padre->geometry() : QRect();
}

// A window that was not placed, or that Qt (or its caller) centred on its parent or on the screen
// before it knew its final size, counts as centred: it is centred again once its size is final.
bool EstaCentrada(const QWidget& w) {
    if (!w.testAttribute(Qt::WA_Moved)) return true;
    QWidget* padre = w.parentWidget() ? w.parentWidget()->window() : nullptr;
    QScreen* pantalla = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    const QPoint centro = w.geometry().center();
    auto cerca = [&centro](const QRect& r) {
        return r.isValid() && qAbs(r.center().x() - centro.x()) <= 2 && qAbs(r.center().y() - centro.y()) <= 2;
    };
    if (padre && padre->isVisible() && (cerca(padre->geometry()) || cerca(padre->frameGeometry()))) return true;
    return pantalla && (cerca(pantalla->availableGeometry()) || cerca(pantalla->geometry()));
}

class Ajuste : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if ((e->type() == QEvent::Show || e->type() == QEvent::ShowToParent) && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (!EsVentanaAjustable(*w)) return QObject::eventFilter(o, e);
            // Show comes before the window takes its final size (a message box sizes itself to its
            // text in its own show handling, a dialog's layout may grow it): it is placed once with
            // what it has, and again once it is shown, centred as it was meant to be.
            if (e->type() == QEvent::Show) w->setProperty(kCentrada, EstaCentrada(*w));
            AjustaVentana(*w);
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
    const QRect padreRect = BaseDeCentrado(w, padre, disponible);
    // A window centred on its parent (by Qt or by us) is centred again with its final size; a window
    // whose place came from a saved layout or its caller keeps it (moved only onto the screen).
    const QVariant centrada = w.property(kCentrada);
    const bool movida = centrada.isValid() ? !centrada.toBool() : w.testAttribute(Qt::WA_Moved);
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
