/*
 * Places a window beside the desktop's panel and animates it in or out by changing its height step
 * by step. MostrarNotificacion derives the panel's rectangle from the screen, has
 * CalculaUbicacionNotificacion turn it into an edge, size and position, then runs one of two
 * loops. The loops let the system process events between steps, so the window can vanish midway; a
 * QPointer watches for that.
 */
#include "ui/ModNotificacion.h"
#include "base/Cede.h"
#include "ui/Geometria.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace ui {

QRect RectanguloBarra(const QRect& pantalla, const QRect& disponible) {
    const QRect p(QPoint(0, 0), pantalla.size());
    // Both rectangles are moved to a screen origin of 0,0, so a second monitor works like the
    // first. On a 1920 x 1080 screen with 1040 rows available, the band is y 1040 to 1079, 40
    // pixels high.
    const QRect d = disponible.translated(-pantalla.topLeft());
    if (d.bottom() < p.bottom()) return QRect(QPoint(0, d.bottom() + 1), p.bottomRight());
    if (d.right() < p.right()) return QRect(QPoint(d.right() + 1, 0), p.bottomRight());
    if (d.left() > 0) return QRect(QPoint(0, 0), QPoint(d.left() - 1, p.bottom()));
    if (d.top() > 0) return QRect(QPoint(0, 0), QPoint(p.right(), d.top() - 1));
    return QRect();
}

UbicacionNotificacion CalculaUbicacionNotificacion(const QRect& barra, const QSize& pantallaPx, const QSize& ventanaTwips,
                                                   int anchoTwips, int altoTwips) {
    UbicacionNotificacion u;
    u.tamanoTwips = ventanaTwips;
    if (barra.isNull()) {
        // No panel: bottom edge, no thickness, the window keeps its size.
        u.borde = BordeBarra::Abajo;
    } else {
        u.barraEncontrada = true;
        u.tamanoTwips = QSize(anchoTwips, altoTwips);
        // The rectangle as left, top, right, bottom with right and bottom past the last pixel.
        const int left = barra.left(), top = barra.top();
        const int right = barra.left() + barra.width(), bottom = barra.top() + barra.height();
        // The height serves as thickness for a panel at the bottom or top; the side branches
        // replace it with the width.
        u.grosorTwips = int(data::PixelesATwips(bottom - top));
        if (left <= 0 && top > 0) {
            u.borde = BordeBarra::Abajo;
        } else if (left > 0 && top <= 0) {
            u.borde = BordeBarra::Derecha;
            u.grosorTwips = int(data::PixelesATwips(right - left));
        } else if (left <= 0 && top <= 0 && right < 600) {
            u.borde = BordeBarra::Izquierda;
            u.grosorTwips = int(data::PixelesATwips(right));
        } else if (left <= 0 && top <= 0 && right > 600) {
            u.borde = BordeBarra::Arriba;
        } else {
            u.borde = BordeBarra::Ninguno;
        }
    }
    const int anchoPantalla = int(data::PixelesATwips(pantallaPx.width()));
    const int altoPantalla = int(data::PixelesATwips(pantallaPx.height()));
    const int w = u.tamanoTwips.width(), h = u.tamanoTwips.height();
    switch (u.borde) {
    case BordeBarra::Abajo: u.posicionTwips = QPoint(anchoPantalla - w, altoPantalla - h - u.grosorTwips); break;
    case BordeBarra::Derecha: u.posicionTwips = QPoint(anchoPantalla - w - u.grosorTwips, altoPantalla - h); break;
    case BordeBarra::Izquierda: u.posicionTwips = QPoint(u.grosorTwips, altoPantalla - h); break;
    case BordeBarra::Arriba: u.posicionTwips = QPoint(anchoPantalla - w, u.grosorTwips); break;
    case BordeBarra::Ninguno: u.posicionCambia = false; break;
    }
    return u;
}

namespace {

// The window's geometry kept in twips, so that steps smaller than a pixel add up.
struct GeometriaTwips {
    double left, top, width, height;
    QRect pixeles(const QPoint& origen) const {
        return QRect(origen.x() + data::TwipsAPixeles(left), origen.y() + data::TwipsAPixeles(top),
                     data::TwipsAPixeles(width), qMax(1, data::TwipsAPixeles(height)));
    }
};

} // namespace

void MostrarNotificacion(QWidget* Formulario, int Cerrando, int Opacidad, int Paso, int Ancho, int Alto) {
    if (!Formulario) return;
    QPointer<QWidget> f(Formulario);
    QScreen* s = Formulario->screen() ? Formulario->screen() : QGuiApplication::primaryScreen();
    const QRect pantalla = s ? s->geometry() : QRect(0, 0, 1024, 768);
    const QRect disponible = s ? s->availableGeometry() : pantalla;
    const QRect barra = RectanguloBarra(pantalla, disponible);
    const QSize actual(data::PixelesATwips(Formulario->width()), data::PixelesATwips(Formulario->height()));
    const UbicacionNotificacion u = CalculaUbicacionNotificacion(barra, pantalla.size(), actual, Ancho, Alto);

    // Geometry relative to the screen, in twips.
    const QPoint origen = pantalla.topLeft();
    const QRect g = Formulario->geometry();
    // The starting height is Alto, not the window's current height, whenever a panel was found, in
    // closing as well as in showing.
    GeometriaTwips t{double(data::PixelesATwips(g.x() - origen.x())), double(data::PixelesATwips(g.y() - origen.y())),
                     double(u.tamanoTwips.width()), double(u.tamanoTwips.height())};
    auto aplica = [&] {
        if (f) f->setGeometry(t.pixeles(origen));
    };
    aplica();

    // Translucent; one opacity per call, no fading.
    Formulario->setWindowOpacity(qBound(0, Opacidad, 255) / 255.0);
    // With the panel at the top the window's top edge stays put and only the height changes.
    // Otherwise top and height change by opposite amounts, which holds the bottom edge still.
    const bool arriba = u.borde == BordeBarra::Arriba;

    if (Cerrando != 0) {
        // The counter ends the loop even when Paso is 0 or negative. With height 1600 and Paso 100
        // the window shrinks eleven times, to 500, and is then closed.
        for (int i = 0; i <= 1000 && f; ++i) {
            if (t.height < 520) break;
            // The slide paints; the operator's input waits for the operation that shows it.
            base::CedeAlSistema();
            // Events handled in the call above may have deleted the window, so `f` is tested
            // before anything else touches it.
            if (!f) return;
            t.height -= Paso;
            if (!arriba) t.top += Paso;
            aplica();
        }
        if (f) f->close();
        return;
    }

    if (u.posicionCambia) {
        t.left = u.posicionTwips.x();
        t.top = u.posicionTwips.y();
        aplica();
    }
    // Top-most, shown without taking the focus.
    Formulario->setAttribute(Qt::WA_ShowWithoutActivating);
    // Changing the window flags hides a visible widget, so the geometry is applied again and
    // show() must follow.
    Formulario->setWindowFlags(Formulario->windowFlags() | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::Tool);
    aplica();
    Formulario->show();
    for (int i = 0; i <= 1000 && f; ++i) {
        // From Alto = 500 with Paso 100 the window grows eleven times, to 1600. An Alto already
        // above 1515 appears at full size without sliding.
        if (t.height > 1515) break;
        base::CedeAlSistema();
        if (!f) return;
        t.height += Paso;
        if (!arriba) t.top -= Paso;
        aplica();
    }
}

} // namespace ui
