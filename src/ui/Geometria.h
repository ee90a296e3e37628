#pragma once
// Places and sizes of the windows as designed, in twips, turned into screen pixels with the
// program's one rule (data/Twips.h: 15 twips to a pixel).
#include "data/Twips.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ui {

inline QSize twipsAPixeles(const QSize& s) {
    return QSize(data::TwipsAPixeles(s.width()), data::TwipsAPixeles(s.height()));
}
inline QPoint twipsAPixeles(const QPoint& p) {
    return QPoint(data::TwipsAPixeles(p.x()), data::TwipsAPixeles(p.y()));
}
inline QRect twipsAPixeles(const QRect& r) { return QRect(twipsAPixeles(r.topLeft()), twipsAPixeles(r.size())); }

} // namespace ui
