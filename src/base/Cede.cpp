#include "base/Cede.h"

#include <QCoreApplication>
#include <QEvent>

namespace base {

RetieneRelojes::RetieneRelojes() {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

RetieneRelojes::~RetieneRelojes() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool RetieneRelojes::eventFilter(QObject*, QEvent* evento) {
    // A timer's event left undelivered is not lost: the timer stays armed and comes due again.
    return evento->type() == QEvent::Timer;
}

void CedeAlSistema() {
    if (!QCoreApplication::instance()) return;
    const RetieneRelojes relojes;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace base
