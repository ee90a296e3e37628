// The installer on a connection of the data layer (embedded engine only).
#include "schema/Installer.h"

#include "base/VbError.h"
#include "platform/ado/Ado.h"
#include "platform/ado/sqlite/Extensions.h"

namespace schema {

namespace {
sqlite3* handleOf(ado::Connection& connection) {
    if (sqlite3* db = ado::sqlite::nativeHandle(connection)) return db;
    throw base::VbError(base::err::Unspecified, QStringLiteral("La conexión no es de una base de datos embebida abierta."),
                        QStringLiteral("schema"));
}
} // namespace

QStringList InstallCompany(ado::Connection& connection) { return InstallCompany(handleOf(connection)); }
QStringList InstallStatistics(ado::Connection& connection) { return InstallStatistics(handleOf(connection)); }

} // namespace schema
