#pragma once
// Every top-level window fits the screen it opens on. Windows are laid out in twips for the
// suite's larger screens; on a laptop's 1280 x 800 a fixed size would leave buttons off the screen.
// When a window is shown its size is clamped to the screen's available area (the task bar left
// out), a window nobody placed is centred on its parent (or the screen), and its frame is kept
// inside the available area. Windows a caller placed keep their place unless it is off the screen.
#include <QObject>
#include <QRect>

class QWidget;

namespace ui {

// Installs the adjustment for every window of the application (once; later calls do nothing).
void InstalaAjusteVentanas();

// The rectangle `ventana` takes on a screen whose available area is `disponible`: its size at most
// the area's (less `marco`, the window frame's extra size), centred on `padre` when it has one and
// was not placed (`movida` false), and moved inside the area.
QRect GeometriaAjustada(const QRect& ventana, const QSize& marco, const QRect& disponible, const QRect& padre, bool movida);

// Applies GeometriaAjustada to a window now (what the installed filter does when it is shown).
void AjustaVentana(QWidget& w);

// A window with this property set to true is centred on the screen's available area, whatever its
// parent ("Cambiar Usuario").
inline constexpr const char* kCentrarEnPantalla = "centrarEnPantalla";

} // namespace ui
