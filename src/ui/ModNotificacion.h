#pragma once
// Notices beside the taskbar: MostrarNotificacion places any window in the screen corner next to the
// desktop's panel, translucent, on top and without taking the focus; asked to close it, it lets the
// window sink towards the panel and unloads it. It knows nothing of the window's content.
//
// The panel is found from the screen: the band between the screen's geometry and its available
// geometry (what the desktop's panels leave free) is the taskbar's rectangle.
#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

enum class BordeBarra { Ninguno, Abajo, Derecha, Izquierda, Arriba };

struct UbicacionNotificacion {
    bool barraEncontrada = false;
    BordeBarra borde = BordeBarra::Ninguno;
    int grosorTwips = 0; // the panel's thickness in twips
    QSize tamanoTwips; // the window's size (Ancho x Alto when the panel was found)
    QPoint posicionTwips; // the window's place, relative to the screen's top-left corner
    bool posicionCambia = true; // false: the window keeps its place (edge none)
};

// The taskbar's rectangle, in pixels relative to the screen (an empty rectangle when the desktop
// reserves no band). With several panels, the first of bottom, right, left and top.
QRect RectanguloBarra(const QRect& pantalla, const QRect& disponible);

// Where a notice goes: the panel's edge and thickness, the window's size and place, in twips.
// `barra` is the panel's rectangle in pixels relative to the screen (null: no panel);
// `pantallaPx` the screen's size; `ventanaTwips` the window's current size.
UbicacionNotificacion CalculaUbicacionNotificacion(const QRect& barra, const QSize& pantallaPx, const QSize& ventanaTwips,
                                                   int anchoTwips, int altoTwips);

// Shows (Cerrando 0) or closes (Cerrando non-zero) the window as a notice. Opacidad 0..255; Paso
// twips per animation step; Ancho and Alto the window's size in twips. Closing ends with the window
// closed (a window with Qt::WA_DeleteOnClose is deleted).
void MostrarNotificacion(QWidget* Formulario, int Cerrando, int Opacidad, int Paso, int Ancho, int Alto);

} // namespace ui
