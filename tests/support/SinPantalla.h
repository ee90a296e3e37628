#pragma once
// Test and benchmark programs draw on the offscreen platform unless the caller names another one
// (xcb under xvfb-run, to look at a window while it runs). Called before the QApplication is built.
#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

inline void sinPantalla() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace testsupport
