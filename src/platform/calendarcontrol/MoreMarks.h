#pragma once
// The "+NN" mark of a full month or week cell, sized to its count in the font the view is drawn
// with: the layout sizes it by the bar height alone, and a count of two or three digits ran past
// the cell's edge.
#include "platform/calendarcontrol/Layout.h"
#include <QFontMetrics>

namespace calendarcontrol {

inline void fitMoreMarks(QVector<MonthCell>& cells, const QFontMetrics& fm, bool rightToLeft) {
    for (MonthCell& c : cells) {
        if (c.hidden <= 0 || c.more.isNull()) continue;
        const int text = fm.horizontalAdvance(QStringLiteral("+%1").arg(c.hidden));
        const int w = qBound(c.more.width(), text + 6, qMax(c.more.width(), c.rect.width() - 4));
        // The mark keeps its corner: bottom right, bottom left when the view runs right to left.
        if (rightToLeft) c.more.setRight(c.more.left() + w - 1);
        else c.more.setLeft(c.more.right() - w + 1);
    }
}

} // namespace calendarcontrol
