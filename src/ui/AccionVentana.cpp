#include "ui/AccionVentana.h"

#include "base/Cede.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace ui {

namespace {
// The window whose action runs now (null: none, or an action that names no window).
QPointer<QWidget> g_titular;
} // namespace

AccionVentana::AccionVentana(QWidget* ventana) {
    QWidget* w = ventana ? ventana->window() : nullptr;
    if (!Vigente(ventana)) return;
    // Inside another action: only a modal dialog that action opened (the active modal window,
    // not the one whose action runs) takes its own action, as part of the running one.
    if (!m_operacion && (QApplication::activeModalWidget() != w || g_titular == w)) return;
    m_vigente = true;
    m_anterior = g_titular;
    g_titular = w;
}

AccionVentana::~AccionVentana() {
    if (m_vigente) g_titular = m_anterior;
}

bool AccionVentana::Vigente(const QWidget* ventana) {
    if (!ventana) return false;
    const QWidget* w = ventana->window();
    if (base::Compuerta::CierrePendiente(w)) return false;
    // Accepted, rejected or closed: a dialog's end hides it. A window never shown nor hidden is
    // driven by the program's own code (no operator can press it twice), and runs.
    return w->isVisible() || !w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

bool AccionVentana::MarcaCierre(QWidget* ventana) {
    if (!ventana || !base::Operacion::EnCurso()) return false;
    return base::Compuerta::DifiereCierre(ventana);
}

} // namespace ui
