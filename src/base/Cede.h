#pragma once
// Letting the window system paint while an operation works (a long load, a transfer, a slide, a
// progress sign). Nothing but painting runs inside it: the operator's keys, clicks and title-bar
// closes wait for the operation to end, and so do the program's timers, whose work (the
// notification poll, a list refreshed, the panel's side saved) is an action of its own that must
// not start inside another one's transaction. A held timer fires once the operation has ended.
#include <QObject>

namespace base {

// One pass of the window system under those rules.
void CedeAlSistema();

// For the length of a scope the program's timers do not fire (each comes due again after it):
// put around a pass of the window system that admits something of the operator's (a progress
// sign's Cancelar) but nothing of the program's own.
class RetieneRelojes : public QObject {
public:
    RetieneRelojes();
    ~RetieneRelojes() override;
    RetieneRelojes(const RetieneRelojes&) = delete;
    RetieneRelojes& operator=(const RetieneRelojes&) = delete;

protected:
    bool eventFilter(QObject* destino, QEvent* evento) override;
};

} // namespace base
