#pragma once
// The embedded engine's failures reported as the suite's server reports them: native number,
// message text, SQL state and the ADO error number, followed by the 3621 entry where the server
// adds it.
#include "platform/ado/Ado.h"
#include <sqlite3.h>

namespace ado::sqlite {

extern const char* const kProviderSource; // "Microsoft OLE DB Provider for SQL Server"

// Entries for a failed SQLite call. `verb` ("INSERT", "UPDATE"...) and `table` help build the
// server's texts.
QList<Error> mapSqliteError(int extendedCode, const QString& sqliteMessage, const QString& verb, const QString& table,
                            const QString& database);

// Entries for a native error the layer raises itself (bad date literal, unknown procedure...).
QList<Error> serverError(long native, const QString& message);

// An entry of the layer (3704, 3709...) with a Spanish description.
Error layerError(long number, const QString& description);

} // namespace ado::sqlite
