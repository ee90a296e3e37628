// The start parameter string of the suite's programs.
#include "FuzzInput.h"
#include "app/ParametrosInicio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString linea = fuzz::text(data, size);
    const app::ParametrosInicio p = app::LeeParametrosInicio(linea);
    (void)app::NombreServidor(p.Server);
    (void)app::NombreServidor(linea);
    return 0;
}
