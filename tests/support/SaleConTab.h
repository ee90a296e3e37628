#pragma once
// A field left as the Tab key leaves it: the focus-out event the window's own handling receives,
// without needing the window to be active on the test's display.
#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

namespace testsupport {

inline void SaleConTab(QWidget* campo) {
    QFocusEvent sale(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(campo, &sale);
}

} // namespace testsupport
