#pragma once
// Positions and sizes the suite stores are in twips: 1,440 to the inch. On the screen an inch is the
// screen's logical inch, so the twips of a pixel follow the screen's logical dots per inch: 15 at
// 96 DPI, 10 at 144. Every conversion between twips and pixels goes through here, both ways, so a
// width stored in twips comes back at the size it was saved with.
#include <QtGlobal>
#include <cmath>

namespace base {

constexpr double kTwipsPorPulgada = 1440.0;
constexpr double kPuntosPorPulgadaHabitual = 96.0;

// At a given resolution (dots per inch; 96 when it is not above 0).
inline double TwipsPorPixel(double puntosPorPulgada) {
    return kTwipsPorPulgada / (puntosPorPulgada > 0 ? puntosPorPulgada : kPuntosPorPulgadaHabitual);
}
// Both rounded to the nearest whole unit.
inline qint64 PixelesATwips(double pixeles, double puntosPorPulgada) {
    return std::llround(pixeles * TwipsPorPixel(puntosPorPulgada));
}
inline int TwipsAPixeles(double twips, double puntosPorPulgada) {
    return int(std::lround(twips / TwipsPorPixel(puntosPorPulgada)));
}

// The screen's logical dots per inch (the primary screen's; 96 without a screen), or the value fixed
// with FijaPuntosPorPulgada (0 goes back to the screen's).
double PuntosPorPulgada();
void FijaPuntosPorPulgada(double puntosPorPulgada);

// On this screen.
inline double TwipsPorPixel() { return TwipsPorPixel(PuntosPorPulgada()); }
inline qint64 PixelesATwips(double pixeles) { return PixelesATwips(pixeles, PuntosPorPulgada()); }
inline int TwipsAPixeles(double twips) { return TwipsAPixeles(twips, PuntosPorPulgada()); }

} // namespace base
