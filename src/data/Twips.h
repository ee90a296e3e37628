#pragma once
// Positions and sizes the suite stores are in twips. One rule for the whole program: 15 twips per
// pixel (1,440 twips per inch at 96 dots per inch), whatever the screen.
#include <QtGlobal>
#include <cmath>

namespace data {

constexpr int kTwipsPorPixel = 15;

inline qint64 PixelesATwips(qint64 pixeles) { return pixeles * kTwipsPorPixel; }
// Rounded to the nearest pixel.
inline int TwipsAPixeles(double twips) { return int(std::lround(twips / kTwipsPorPixel)); }

} // namespace data
