#include "ui/AccionVentana.h"

#include "base/Cede.h"

#include <QApplication>
#include <QKeyEvent>
#include <QEvent>
#include <QInputEvent>
#include <QWidget>

namespace ui {

namespace {

// The key being delivered now is one the window system repeats while the operator holds it down:
// it never starts an action. Set as the key press (or its shortcut check) is delivered; cleared by
// the next input, and by a note posted behind it, which runs once its delivery is over.
bool g_repeticion = false;

class VigiaEntrada : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* destino, QEvent* e) override {
        const QEvent::Type tipo = e->type();
        if (destino == this && tipo == kFinTecla) {
            if (--m_notas == 0) g_repeticion = false;
            return true;
        }
        if (tipo == QEvent::KeyPress || tipo == QEvent::ShortcutOverride) {
            const auto* k = static_cast<const QKeyEvent*>(e);
            // A window system that repeats a held key as a release and a press stamped with the
            // same moment (X without detectable repeat): a press that comes so after the release
            // of its own key is a repeat even where the platform did not mark it one.
            const bool deLaSoltada = k->timestamp() != 0 && k->timestamp() == m_soltada.sello &&
                                     k->key() == m_soltada.tecla && k->nativeScanCode() == m_soltada.codigo;
            g_repeticion = k->isAutoRepeat() || deLaSoltada;
            if (g_repeticion) {
                ++m_notas;
                QCoreApplication::postEvent(this, new QEvent(kFinTecla));
            }
        } else if (tipo == QEvent::KeyRelease) {
            const auto* k = static_cast<const QKeyEvent*>(e);
            m_soltada = {k->key(), k->nativeScanCode(), k->timestamp()};
            g_repeticion = false;
        } else if (base::EsEntradaDelOperador(tipo)) {
            m_soltada = {};
            g_repeticion = false;
        }
        return false;
    }

private:
    static inline const QEvent::Type kFinTecla = static_cast<QEvent::Type>(QEvent::registerEventType());
    struct Soltada {
        int tecla = 0;
        quint32 codigo = 0;
        quint64 sello = 0;
    };
    Soltada m_soltada; // the key released last, and when
    int m_notas = 0;
};

void instalaVigiaEntrada() {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(new VigiaEntrada(app));
}
Q_COREAPP_STARTUP_FUNCTION(instalaVigiaEntrada)

// The window whose action runs now (null: none, or an action that names no window).
QPointer<QWidget> g_titular;

} // namespace

AccionVentana::AccionVentana(QWidget* ventana) {
    QWidget* w = ventana ? ventana->window() : nullptr;
    if (!Vigente(ventana)) return;
    // Inside another action: only a modal dialog that action opened (the active modal window,
    // not the one whose action runs) takes its own action, as part of the running one.
    // A modal window something else opened inside the running action (not the action itself)
    // takes no action inside it.
    if (!m_operacion && (QApplication::activeModalWidget() != w || g_titular == w ||
                         !base::Compuerta::AbiertaPorLaOperacion(w)))
        return;
    // A key held down starts one action, with its first press.
    if (g_repeticion) {
        m_repetida = true;
        return;
    }
    m_vigente = true;
    m_anterior = g_titular;
    g_titular = w;
}

AccionVentana::~AccionVentana() {
    if (!m_vigente) return;
    g_titular = m_anterior;
    // What the operator pressed while the action ran is queued by now: delivered and dropped with
    // the operation still held, so only a press made after it starts another.
    base::Compuerta::DescartaEntrada();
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
