// The whole program's tests run on the program's own application object, as main() runs it: what
// its class changes (what the gate takes for the program's, how an error out of an event is told)
// shows here.
#include "main/Aplicacion.h"
#include "support/TestSupport.h"

namespace testsupport {

std::unique_ptr<QApplication> CreaAplicacion(int& argc, char** argv) {
    return std::make_unique<agenda_main::Aplicacion>(argc, argv);
}

} // namespace testsupport
