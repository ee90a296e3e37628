#pragma once
// Painting now, before a step that keeps the event loop busy for a while.
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace ui {

// Paints now what of the widget's window waits to be painted (what changed since its last paint),
// and nothing when nothing does: rows just placed are on screen before a long step starts, and
// rows a pass of the event loop has shown already (an action's close paints the window) are not
// painted again.
inline void PintaPendiente(QWidget* w) {
    if (!w || !w->isVisible()) return;
    // A change marks the window dirty and posts it one update request, which paints every dirty
    // part of it; none is posted while nothing is dirty.
    QCoreApplication::sendPostedEvents(w->window(), QEvent::UpdateRequest);
}

} // namespace ui
