#pragma once
// Stored procedures of the company database for engines that have none of their own (the embedded
// engine). Code that knows a procedure registers a handler under its name; "EXEC name args" (or the
// bare call) on an embedded connection runs it inside the caller's batch and transaction.
#include "platform/ado/Backend.h"
#include <functional>
#include <vector>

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

// User functions of the company database ("dbo.FN_..." in the SQL the program sends), for engines
// that have none of their own. The handler gets the arguments as the engine holds them (numbers,
// texts, dates as ISO text, Null) and answers the value; a failure is raised as base::VbError
// whose number is the server's native error (241 for a text that is no date...).
using FunctionHandler = std::function<QVariant(const QVariantList& args)>;

struct FunctionDef {
    QString name; // as registered ("FN_SOLO_FECHA")
    int argCount = 1; // -1: any number
    bool returnsDate = false; // the result is a date-time: a day-first text compared with it is a date
    FunctionHandler handler;
};

// Registers (or replaces) a function; names are matched without regard to case and owner. An
// embedded connection installs the functions registered when it opens.
void registerFunction(const QString& name, int argCount, FunctionHandler handler, bool returnsDate = false);
std::vector<FunctionDef> registeredFunctions();
bool functionReturnsDate(const QString& name);

} // namespace ado
