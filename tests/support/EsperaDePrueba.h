#pragma once
// The program's own busy wait on the test's clock: each step moves the clock on by a second, so a
// lock another workstation holds runs into the command time-out at once, without the test waiting,
// and the wait ends as the program's does (its time-out ends the running operation's later waits).
// Installed for its lifetime. Test programs that use it link the app library.
#include "app/BaseOcupada.h"

namespace testsupport {

class EsperaDePrueba : public app::EsperaBaseOcupada {
public:
    EsperaDePrueba() { ado::setBusyWatcher(this); }
    ~EsperaDePrueba() override { ado::setBusyWatcher(nullptr); }
    qint64 now() override { return reloj += 1000; }
    bool waiting(qint64 esperado, qint64 limite) override {
        const bool sigue = app::EsperaBaseOcupada::waiting(esperado, limite);
        if (sigue && !enEspera) ++esperas;
        enEspera = enEspera || sigue;
        return sigue;
    }
    void ended(bool obtenido) override {
        enEspera = false;
        app::EsperaBaseOcupada::ended(obtenido);
    }
    int esperas = 0; // waits the operator sat through (one given up at once is none)

protected:
    void atiendeEventos(int) override {}

private:
    qint64 reloj = 0;
    bool enEspera = false;
};

} // namespace testsupport
