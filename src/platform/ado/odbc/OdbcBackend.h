#pragma once
#include "platform/ado/Backend.h"

namespace ado {

// The ODBC backend (unixODBC): SQL Server through FreeTDS by default, other engines by the driver
// configured for their provider.
std::unique_ptr<Backend> makeOdbcBackend();

} // namespace ado
