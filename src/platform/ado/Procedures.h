#pragma once
// Stored procedures of the company database for engines that have none of their own (the embedded
// engine). Code that knows a procedure registers a handler under its name; "EXEC name args" (or the
// bare call) on an embedded connection runs it inside the caller's batch and transaction.
#include "platform/ado/Backend.h"
#include <functional>

struct sqlite3;

namespace ado {

// What a handler may do on the connection that called it.
class ProcedureContext {
public:
    virtual ~ProcedureContext() = default;
    // Runs SQL Server dialect text (with "?" parameters) on the calling connection, in its current
    // transaction. Failures are appended to the connection's Errors and raised as base::VbError.
    virtual StatementResult execute(const QString& sql, const QVariantList& params = {}) = 0;
    // The raw handle (null for engines that are not embedded).
    virtual sqlite3* nativeHandle() = 0;
    // "@name" for each argument given by name, empty for positional ones (same order as the args).
    virtual const QStringList& argumentNames() const = 0;
    // The database the connection opened.
    virtual QString databaseName() const = 0;

    // The argument given by name (case-insensitive, with or without "@"), else the one at
    // `position` when that one was given by position; Empty when absent.
    QVariant argument(const QVariantList& args, const QString& name, int position) const;
};

// Answers the procedure's rows (hasRows) or only recordsAffected. A failure is raised as
// base::VbError (its number and description become the server error 50000 unless the handler's
// own statements already reported one).
using ProcedureHandler = std::function<StatementResult(ProcedureContext&, const QVariantList& args)>;

// Registers (or replaces) a procedure; names are matched without regard to case and owner ("dbo.").
void registerProcedure(const QString& name, ProcedureHandler handler);
void unregisterProcedure(const QString& name);
ProcedureHandler findProcedure(const QString& name);

} // namespace ado
