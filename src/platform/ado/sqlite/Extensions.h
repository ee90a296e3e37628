#pragma once
// What the embedded engine needs to understand the SQL Server dialect, registered on a raw SQLite
// handle: the collations, a LIKE with SQL Server's rules and the SQL Server functions.
//
//  - Collation SQLCI: case-insensitive (Unicode case folding; accents significant) and ignoring
//    trailing blanks, as the suite's server compares text. Declared on text columns
//    ("VARCHAR(n) COLLATE SQLCI").
//  - Collation SQLDATE: compares ISO date texts with missing parts taken as zero, so
//    "2026-03-01" = "2026-03-01 00:00:00" = "2026-03-01 00:00:00.000". Optional on DATETIME columns.
//  - LIKE: ignores case and folds accented letters (á = a, ñ = n), knows "[a-z]" / "[^x]" classes
//    and honours ESCAPE.
//  - Functions: GETDATE, tsql_isnull (ISNULL), LEN, CHARINDEX, SUBSTRING, tsql_left / tsql_right
//    (LEFT, RIGHT), LTRIM/RTRIM (native), UPPER/LOWER (Unicode), REPLACE (case-insensitive), SPACE,
//    REPLICATE, STR, DATEADD, DATEDIFF, DATEPART, DATENAME, YEAR, MONTH, DAY, tsql_convert (CONVERT
//    and CAST: tsql_convert('TYPE(n)', value[, style])), ROUND, FLOOR, CEILING, NEWID, SCOPE_IDENTITY,
//    ISNUMERIC, CONCAT, ASCII, tsql_add (the "+" operator), tsql_rowcount / tsql_trancount
//    (@@ROWCOUNT / @@TRANCOUNT), ss_es_administrador (1 for a session of an administrator, else 0:
//    the company file's views read it to show such a user every row).
//
// A function that fails reports "#<native>#<SQL Server's message>" so the layer maps it to the
// server's error number.
#include <sqlite3.h>
#include <QtGlobal>

namespace ado {
class Connection;
}

namespace ado::sqlite {

// Per-connection values the @@ functions read. The backend keeps them up to date.
struct SessionState {
    int tranCount = 0;
    qint64 rowCount = 0;
    // The session's user is an administrator: ss_es_administrador() answers 1, and the file's views
    // that read a protected table show every row.
    bool administrator = false;
};

// Registers everything on the handle. `state` (owned by the caller, outliving the handle) feeds
// @@TRANCOUNT and @@ROWCOUNT; without one they answer 0 and the changes of the last statement.
void installExtensions(sqlite3* db, SessionState* state = nullptr);

// The SQLite handle of an open embedded connection; null when the connection is closed or not
// embedded.
sqlite3* nativeHandle(ado::Connection& connection);

} // namespace ado::sqlite
