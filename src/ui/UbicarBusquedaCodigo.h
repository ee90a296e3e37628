#pragma once
// Placing the code-search control over a coded entry field while the operator types: the control
// opens for the field's table (its Tag) when it offers a search for it, covers the field 20 twips
// higher with its list running down below it, searches the typed text and takes the focus.
//
//   void FrmX::txtFields_KeyUp(QLineEdit* campo, QKeyEvent* e) {
//       BusquedaCodigo1->setConnectionString(gBaseDatos().gConnString);
//       ui::UbicarBusquedaCodigo(BusquedaCodigo1, campo, ui::CodigoTeclaVB(e), "0");
//   }
//
// The field's table is handed to the control on every placement, so each field of the window
// searches its own table.
#include <QPoint>
#include <QSize>
#include <QString>

class QKeyEvent;
class QWidget;
class QLineEdit;

namespace inhouse {
class BusquedaCodigo;
}

namespace ui {

// The classic key code of a key event: letters 65-90, digits 48-57, keypad digits 96-105 and
// operators 106-111, F1-F12 112-123, Backspace 8, Tab 9, Enter 13, Shift 16, Ctrl 17, Alt 18,
// Esc 27, Space 32, arrows 37-40, Delete 46; 0 for others.
int CodigoTeclaVB(const QKeyEvent* e);

// True for the keys that start a search (8, 32, 46, 48-57, 65-90, 96-122).
bool TeclaDeBusqueda(int codigo);
// True when the Tag keeps the control closed.
bool TagExcluido(const QString& tag);

// Where the control goes, in twips, for mode "0" (containers walked outwards), "1" (the field's own
// place) or any other (0, 0). `contenedores` are the Left/Top of the field's containers from the
// innermost outwards (at most five are used; the outermost one used does not count).
QPoint PosicionBusqueda(const QPoint& campoTwips, const QList<QPoint>& contenedoresTwips, const QString& modo);
// The control's size, in twips, for a field of that size and Tag.
QSize TamanoBusqueda(const QSize& campoTwips, const QString& tag);

void UbicarBusquedaCodigo(inhouse::BusquedaCodigo* control, QLineEdit* campo, int codigoTecla, const QString& modo);

} // namespace ui
