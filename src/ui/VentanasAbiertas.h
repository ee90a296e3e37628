#pragma once
// The windows the program has open beside its main window without waiting for them (the news
// editor, the state history, the find window, report previews, reminders, notices...). They
// hold what was read for the application user: a change of user, like the end of the program,
// closes them all, each through its own close handling. A window that can hold edits the
// operator has not stored says so first, and the operator decides while still the user who made
// them: "Sí" stores them, "No" lets them go, "Cancelar" keeps every window open and the change
// (or the end) does not happen.
//
//   class FrmEditor : public QDialog, public ui::EdicionSinGuardar { ... };
//   if (!ui::CierraVentanasAbiertas(principal, {...}, titulo)) return;   // the operator stayed
#include <QList>
#include <QString>

class QWidget;

namespace ui {

// A window that can hold edits the operator has not stored.
class EdicionSinGuardar {
public:
    virtual ~EdicionSinGuardar() = default;
    // The window holds edits that are not stored.
    virtual bool HayCambiosSinGuardar() const = 0;
    // Stores them; false when they were not stored (the window has told the operator why).
    virtual bool GuardaCambios() = 0;
};

// The windows open beside `principal`: visible top-level windows other than it, those in `quedan`
// and the window system's own passing ones (menus, tool tips).
QList<QWidget*> VentanasAbiertas(const QWidget* principal, const QList<const QWidget*>& quedan = {});

// Closes the windows open beside `principal`. First each one holding unstored edits asks about
// them (under `titulo`); a "Cancelar", or a store that fails, ends it there with every window
// still open. While the questions wait for the operator the program's timers are held, as in an
// operation; then the windows open are listed again and each closes, however it opened. Answers
// true when every window closed; false when the operator stayed or a window refused to close.
bool CierraVentanasAbiertas(const QWidget* principal, const QList<const QWidget*>& quedan, const QString& titulo);

} // namespace ui
