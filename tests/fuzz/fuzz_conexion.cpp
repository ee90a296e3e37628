// Connection strings in their original form, mapped to a backend.
#include "FuzzInput.h"
#include "platform/ado/Ado.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString texto = fuzz::text(data, size);
    (void)ado::Connection::ParseConnectionString(texto);
    (void)ado::Connection::ParseConnectionString(texto, QStringLiteral("usuario"), QStringLiteral("cla;ve}"));
    return 0;
}
