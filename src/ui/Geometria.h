#pragma once
// Places and sizes of the windows as designed, in twips, turned into screen pixels with the
// program's one rule (data/Twips.h: 15 twips to a pixel); and the thin edge of the borderless ones.
#include "data/Twips.h"

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace ui {

inline QSize twipsAPixeles(const QSize& s) { return QSize(data::TwipsAPixeles(s.width()), data::TwipsAPixeles(s.height())); }
inline QPoint twipsAPixeles(const QPoint& p) { return QPoint(data::TwipsAPixeles(p.x()), data::TwipsAPixeles(p.y())); }
inline QRect twipsAPixeles(const QRect& r) { return QRect(twipsAPixeles(r.topLeft()), twipsAPixeles(r.size())); }

// A window without a border of its own (the progress sign, the notices) would melt into a window of
// its colour behind it: a thin grey edge keeps it apart. Called at the end of its paintEvent.
inline void DibujaBordeFino(QWidget& w) {
    QPainter p(&w);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(w.rect().adjusted(0, 0, -1, -1));
}

} // namespace ui
