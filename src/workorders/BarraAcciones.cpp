/*
 * Builds the toolbar from one table, kBotones, which fixes the order, caption, icon and governing
 * state of the buttons. The constructor files each action in m_acciones under its word; from then
 * on a click and a key taken by ProcesaTecla both end in the same AccionBarra signal, and a state
 * change reaches the buttons through aplica.
 */
#include "workorders/BarraAcciones.h"

#include <QAction>
#include <QStyle>

namespace {
struct Boton {
    const char* palabra;
    const char* texto;
    QStyle::StandardPixmap icono;
    // Index into m_estados; buttons that share a number switch together, so setEstado(2, false)
    // greys GRABAR, BORRAR and CANCELAR at once.
    int propiedad;
};
const Boton kBotones[] = {
    {"NUEVO", "Nuevo", QStyle::SP_FileIcon, 3},
    {"GRABAR", "Grabar", QStyle::SP_DialogSaveButton, 2},
    {"BORRAR", "Borrar", QStyle::SP_TrashIcon, 2},
    {"CANCELAR", "Cancelar", QStyle::SP_DialogCancelButton, 2},
    {"CONSULTAR", "Consultar", QStyle::SP_FileDialogContentsView, 5},
    {"PLANILLA", "Planilla", QStyle::SP_FileDialogDetailedView, 4},
    {"REPORTE", "Reporte", QStyle::SP_FileDialogInfoView, 4},
    {"CERRAR", "Cerrar", QStyle::SP_DialogCloseButton, 1},
};
} // namespace

BarraAcciones::BarraAcciones(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("TbarAcciones"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setMovable(false);
    for (const Boton& b : kBotones) {
        const QString palabra = QString::fromLatin1(b.palabra);
        QAction* a = addAction(style()->standardIcon(b.icono), QString::fromUtf8(b.texto));
        a->setObjectName(palabra);
        m_acciones.insert(palabra, a);
        connect(a, &QAction::triggered, this, [this, palabra] { emit AccionBarra(palabra); });
    }
    // Must follow the loop: aplica looks up each word in m_acciones and uses the action found
    // without testing it.
    aplica();
}

bool BarraAcciones::Estado(int p) const { return p >= 1 && p <= 8 && m_estados[p]; }

void BarraAcciones::setEstado(int p, bool valor) {
    if (p < 1 || p > 8) return;
    m_estados[p] = valor;
    aplica();
}

void BarraAcciones::aplica() {
    for (const Boton& b : kBotones) m_acciones.value(QString::fromLatin1(b.palabra))->setEnabled(m_estados[b.propiedad]);
}

bool BarraAcciones::ProcesaTecla(int tecla) {
    QString palabra;
    switch (tecla) {
    case Qt::Key_F2: palabra = QStringLiteral("GRABAR"); break;
    case Qt::Key_F3: palabra = QStringLiteral("NUEVO"); break;
    case Qt::Key_F5: palabra = QStringLiteral("CONSULTAR"); break;
    case Qt::Key_F8: palabra = QStringLiteral("BORRAR"); break;
    case Qt::Key_Escape: palabra = QStringLiteral("CERRAR"); break;
    default: return false;
    }
    QAction* a = m_acciones.value(palabra);
    // A key whose button is off answers false, so the host window can still treat it as unhandled.
    if (!a || !a->isEnabled()) return false;
    emit AccionBarra(palabra);
    return true;
}
