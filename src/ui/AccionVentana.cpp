#include "ui/AccionVentana.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace ui {

namespace {
// Set on a window whose close waits for the running action.
constexpr const char* kCierrePendiente = "agendaCierrePendiente";
} // namespace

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
    if (w->property(kCierrePendiente).toBool()) return false;
    // Accepted, rejected or closed: a dialog's end hides it. A window never shown nor hidden is
    // driven by the program's own code (no operator can press it twice), and runs.
    return w->isVisible() || !w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

bool AccionVentana::MarcaCierre(QWidget* ventana) {
    if (!ventana || !base::Operacion::EnCurso()) return false;
    QWidget* w = ventana->window();
    if (w->property(kCierrePendiente).toBool()) return true; // already waiting
    w->setProperty(kCierrePendiente, true);
    const QPointer<QWidget> p(w);
    base::Operacion::AlTerminar(
        [p] {
            if (!p) return;
            p->setProperty(kCierrePendiente, QVariant());
            p->close();
        },
        w);
    return true;
}

bool EsEntradaDelOperador(int tipoEvento) {
    switch (static_cast<QEvent::Type>(tipoEvento)) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::Drop: return true;
    default: return false;
    }
}

} // namespace ui
