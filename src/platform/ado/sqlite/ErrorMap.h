#pragma once
// The embedded engine's failures reported as the suite's server reports them: native number,
// message text, SQL state and the ADO error number, followed by the 3621 entry where the server
// adds it.
#include "platform/ado/Ado.h"
#include <sqlite3.h>

namespace ado::sqlite {

extern const char* const kProviderSource; // "Microsoft OLE DB Provider for SQL Server"

// Entries for a failed SQLite call. `verb` ("INSERT", "UPDATE"...) and `table` help build the
// server's texts; `systemErrno` (the engine's sqlite3_system_errno) tells a file that can no longer
// be written from a share that failed.
QList<Error> mapSqliteError(int extendedCode, const QString& sqliteMessage, const QString& verb, const QString& table,
                            const QString& database, int systemErrno = 0);

// The system's reason why the database file at `path` can no longer be written, looked for when
// the engine reports failed I/O without one: the disk read-only (EROFS), the file or its folder
// without write permission (EACCES), no room left (ENOSPC), the file at the process's size limit
// (EFBIG); 0 when none of these holds (a share that failed, a lost link).
int failedWriteCause(const QString& path);

// Entries for a native error the layer raises itself (bad date literal, unknown procedure...).
QList<Error> serverError(long native, const QString& message);

// An entry of the layer (3704, 3709...) with a Spanish description.
Error layerError(long number, const QString& description);

} // namespace ado::sqlite
