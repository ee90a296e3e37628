#pragma once
// Window places and sizes of the program's windows are given in twips; the screen counts 15 twips
// to a pixel.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtMath>

namespace ui {

constexpr int kTwipsPorPixel = 15;

inline int twipsAPixeles(double twips) { return qRound(twips / kTwipsPorPixel); }
inline int pixelesATwips(int pixeles) { return pixeles * kTwipsPorPixel; }
inline QSize twipsAPixeles(const QSize& s) { return QSize(twipsAPixeles(s.width()), twipsAPixeles(s.height())); }
inline QPoint twipsAPixeles(const QPoint& p) { return QPoint(twipsAPixeles(p.x()), twipsAPixeles(p.y())); }
inline QRect twipsAPixeles(const QRect& r) { return QRect(twipsAPixeles(r.topLeft()), twipsAPixeles(r.size())); }

} // namespace ui
