#include "ui/AccionVentana.h"

#include "base/Cede.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QInputEvent>
#include <QWidget>

namespace ui {

namespace {
// Set on a window when its action ends: the latest window-system stamp a press made during the
// action can carry, and how many presses had been delivered by then.
constexpr const char* kFinAccion = "agendaFinAccion";
constexpr const char* kEntradasAlFin = "agendaEntradasAlFin";

// The operator's newest key or click as delivered: the window system's stamp on it (0 for input
// the program made without one) and how many have been delivered.
quint64 g_sello = 0;
quint64 g_entradas = 0;

class VigiaEntrada : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (base::EsEntradaDelOperador(e->type()))
            if (const auto* i = dynamic_cast<const QInputEvent*>(e)) {
                g_sello = i->timestamp();
                ++g_entradas;
            }
        return false;
    }
};

void instalaVigiaEntrada() {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(new VigiaEntrada(app));
}
Q_COREAPP_STARTUP_FUNCTION(instalaVigiaEntrada)

qint64 relojAccion() {
    static QElapsedTimer reloj = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return reloj.elapsed();
}

// The press being delivered now was made while the window's last action ran.
bool hechaDuranteLaAnterior(const QWidget* w) {
    const QVariant fin = w->property(kFinAccion);
    if (!fin.isValid() || g_sello == 0) return false;
    // Only a press delivered since that action ended; an action the program starts by itself
    // carries no press of the operator's.
    if (g_entradas <= w->property(kEntradasAlFin).toULongLong()) return false;
    return g_sello <= fin.toULongLong();
}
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
    if (hechaDuranteLaAnterior(w)) return;
    m_vigente = true;
    m_anterior = g_titular;
    g_titular = w;
    m_ventana = w;
    m_inicio = g_sello;
    m_reloj = relojAccion();
}

AccionVentana::~AccionVentana() {
    if (!m_vigente) return;
    g_titular = m_anterior;
    // Presses stamped up to the action's end are the ones made while it ran.
    if (m_ventana && m_inicio != 0) {
        m_ventana->setProperty(kFinAccion, QVariant::fromValue<quint64>(m_inicio + quint64(relojAccion() - m_reloj)));
        m_ventana->setProperty(kEntradasAlFin, QVariant::fromValue<quint64>(g_entradas));
    }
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
