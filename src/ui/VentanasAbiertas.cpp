#include "ui/VentanasAbiertas.h"

#include "base/Cede.h"
#include "base/Dialogs.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace ui {

QList<QWidget*> VentanasAbiertas(const QWidget* principal, const QList<const QWidget*>& quedan) {
    QList<QWidget*> r;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == principal || !w->isVisible() || quedan.contains(w)) continue;
        const Qt::WindowType tipo = w->windowType();
        if (tipo == Qt::Popup || tipo == Qt::ToolTip || tipo == Qt::Desktop) continue;
        r << w;
    }
    return r;
}

bool CierraVentanasAbiertas(const QWidget* principal, const QList<const QWidget*>& quedan, const QString& titulo) {
    // While the operator answers, the program holds its timers and the other windows' input, as in
    // an operation: nothing opens for the user who is leaving (the notification poll fires once
    // the change is over, for the arriving user).
    const base::Compuerta::Cierre cierre;
    QList<QPointer<QWidget>> ventanas;
    for (QWidget* w : VentanasAbiertas(principal, quedan)) ventanas << w;
    // Every question first: a "Cancelar" on the second window leaves the first one open too.
    for (const QPointer<QWidget>& w : ventanas) {
        auto* e = dynamic_cast<EdicionSinGuardar*>(w.data());
        if (!w || !e || !e->HayCambiosSinGuardar()) continue;
        const QString nombre = w->windowTitle().trimmed();
        // The window asked about comes to the front, and the question stands over it: the click
        // that started the change raised the main window over it.
        if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
        w->activateWindow();
        const CajasSobre sobre(w);
        const int r = base::MsgBox(QStringLiteral("La ventana \"%1\" tiene cambios sin guardar.\r\n\r\n"
                                                  "¿Desea guardarlos antes de cerrarla?")
                                       .arg(nombre),
                                   base::vb::YesNoCancel | base::vb::Question, titulo);
        if (r == base::vb::Yes) {
            if (!w || !e->GuardaCambios()) return false;
        } else if (r != base::vb::No) {
            return false;
        }
    }
    // Listed again: a window that opened while the operator answered, however it opened, closes too.
    ventanas.clear();
    for (QWidget* w : VentanasAbiertas(principal, quedan)) ventanas << w;
    for (const QPointer<QWidget>& w : ventanas) {
        if (!w || !w->isVisible()) continue;
        if (!w->close()) return false;
    }
    return true;
}

} // namespace ui
