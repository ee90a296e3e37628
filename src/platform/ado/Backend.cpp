#include "platform/ado/Backend.h"
#include "platform/ado/odbc/OdbcBackend.h"
#include "platform/ado/sqlite/SqliteBackend.h"

namespace ado {

std::unique_ptr<Backend> makeBackend(const ConnectionTarget& target) {
    switch (target.kind) {
    case ConnectionTarget::Embedded: return std::make_unique<sqlite::SqliteBackend>();
    case ConnectionTarget::Odbc: return makeOdbcBackend();
    case ConnectionTarget::Custom: break;
    }
    throw base::VbError(3706,
                        QStringLiteral("No se encuentra el proveedor. Es posible que no esté instalado correctamente."),
                        QStringLiteral("ADODB.Connection"));
}

} // namespace ado
