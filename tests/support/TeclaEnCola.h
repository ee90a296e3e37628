#pragma once
// A key the operator pressed, as the window system hands it over: queued for the window and
// delivered whenever the program next lets the window system in, stamped with the moment it was
// pressed (ms on the window system's clock). Two presses with the same stamp were made at once;
// a press stamped long after was made after whatever the first one started had ended.
// Test programs that use it link Qt6::GuiPrivate.
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace testsupport {

inline void teclaEnCola(QWindow* ventana, int tecla, ulong sello) {
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(ventana, sello, QEvent::KeyPress,
                                                                                         tecla, Qt::NoModifier);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(ventana, sello, QEvent::KeyRelease,
                                                                                         tecla, Qt::NoModifier);
}

} // namespace testsupport
