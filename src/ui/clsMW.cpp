/*
 * Replaces the wheel handling of hooked widgets through a Qt event filter. Hooking records the
 * widget and installs the filter, on the viewport too for a scroll area; each vertical wheel event
 * is then traced to a scroll bar, moved one single step and consumed. The destructor takes the
 * filters off again.
 */
#include "ui/clsMW.h"
#include "base/Secretos.h"

#include "base/Dialogs.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>
#include <QtDebug>

namespace ui {

clsMW::clsMW(QObject* parent) : QObject(parent) {}

clsMW::~clsMW() {
    // Last hooked first.
    for (auto it = m_ventanas.rbegin(); it != m_ventanas.rend(); ++it) {
        // The list holds QPointers, so a widget deleted before this object reads as null here and
        // is skipped.
        if (*it) {
            (*it)->removeEventFilter(this);
            if (auto* a = qobject_cast<QAbstractScrollArea*>(it->data())) a->viewport()->removeEventFilter(this);
        }
    }
}

void clsMW::falla(const QString& rutina, const QString& mensaje) {
    const QString titulo = QStringLiteral("Error in clsMW.") + rutina;
    qWarning().noquote() << base::OcultaClaves(QStringLiteral("clsMW.%1: %2").arg(rutina, mensaje));
    base::MsgBox(mensaje + u'.', base::vb::Exclamation | base::vb::OKOnly, titulo);
}

bool clsMW::Enganchado(QWidget* w) const {
    // Entries of deleted widgets are null and would match a null w; InitMouseWheel refuses null
    // before asking.
    for (const auto& p : m_ventanas)
        if (p == w) return true;
    return false;
}

long clsMW::InitMouseWheel(QWidget* w) {
    if (!w) {
        falla(QStringLiteral("ssc_Subclass"), QStringLiteral("Invalid window handle"));
        return 0;
    }
    // Qt does not deliver events to a filter living in another thread than the watched object.
    if (w->thread() != QThread::currentThread()) {
        falla(QStringLiteral("ssc_Subclass"), QStringLiteral("Window handle belongs to another process"));
        return 0;
    }
    if (Enganchado(w)) {
        falla(QStringLiteral("ssc_Subclass"), QStringLiteral("Window handle is already subclassed"));
        return 0;
    }
    m_ventanas.append(w);
    // A scroll area receives the wheel on its viewport.
    if (auto* a = qobject_cast<QAbstractScrollArea*>(w)) a->viewport()->installEventFilter(this);
    w->installEventFilter(this);
    return 0;
}

bool clsMW::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::Wheel) return QObject::eventFilter(o, e);
    auto* rueda = static_cast<QWheelEvent*>(e);
    const int delta = rueda->angleDelta().y();
    // A purely horizontal turn has no vertical delta and stays with the widget.
    if (delta == 0) return QObject::eventFilter(o, e);
    QScrollBar* barra = qobject_cast<QScrollBar*>(o);
    if (!barra) {
        if (auto* a = qobject_cast<QAbstractScrollArea*>(o)) {
            barra = a->verticalScrollBar();
        } else if (auto* vp = qobject_cast<QWidget*>(o)) {
            // The parent's viewport must be this very widget; other children of a scroll area do
            // not scroll it.
            auto* area = qobject_cast<QAbstractScrollArea*>(vp->parentWidget());
            if (area && area->viewport() == vp) barra = area->verticalScrollBar();
        }
    }
    if (!barra) return QObject::eventFilter(o, e); // other windows keep their own wheel handling
    // One line per notification, whatever the size of the turn.
    barra->triggerAction(delta < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
    // Consuming the event keeps the grid from scrolling a second time by its own rule.
    return true;
}

} // namespace ui
