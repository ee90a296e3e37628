// Provisional: replaced by the ODBC backend.
#include "platform/ado/odbc/OdbcBackend.h"

namespace ado {
std::unique_ptr<Backend> makeOdbcBackend() {
    throw base::VbError(errnum::Unspecified, QStringLiteral("ODBC no disponible"));
}
} // namespace ado
