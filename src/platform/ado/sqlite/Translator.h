#pragma once
// The SQL Server dialect, as the program writes it, turned into statements the embedded engine
// runs. A pure function of the text (cached): a tokenizer that never touches quoted text splits a
// batch into statements and rewrites each one; what SQLite cannot express as one statement
// (transactions with a nesting count, IF guards, stored procedures) comes back as a step the
// batch runner carries out.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace ado::sqlite {

// What the translator knows about a result column's type from the expression that computes it.
enum class ColumnHint : unsigned char { None, Date, Text };

struct Statement;
using StatementList = std::vector<Statement>;

struct Statement {
    enum Kind {
        Sql,      // `sql` is a SQLite statement
        Begin,    // BEGIN TRAN[SACTION]
        Commit,   // COMMIT [TRAN[SACTION]]
        Rollback, // ROLLBACK [TRAN[SACTION]]
        Exec,     // EXEC procedure args (or a bare procedure call)
        Dynamic,  // EXEC ('text'): `sql` holds the dialect text to translate and run
        If,       // IF <condition> then [ELSE else]: `sql` answers 1 or 0
        Block,    // BEGIN ... END: `thenBranch` holds the statements
        Ignored,  // SET NOCOUNT, SET DATEFORMAT, GO, PRINT...
        Error     // a statement the server would refuse before running it (bad date literal...)
    } kind = Sql;
    QString sql;
    int paramCount = 0;             // "?" placeholders in `sql`
    QString verb;                   // first keyword, upper case ("INSERT", "UPDATE"...)
    QString table;                  // the table a DML statement writes, when known
    std::vector<ColumnHint> hints;  // by result position, for the leading columns the translator knows
    // Exec
    QString procedure;
    QVariantList args;
    QStringList argNames;           // "@name" for named arguments, empty for positional ones
    // If / Block
    StatementList thenBranch, elseBranch;
    // Error
    long native = 0;
    QString message;
};

struct Program {
    StatementList statements;
    int paramCount = 0;
};

// Translates a text (one statement or a batch). Cached by text unless `useCache` is false.
std::shared_ptr<const Program> translate(const QString& sql, bool useCache = true);

// Drops the cached translations (tests and benchmarks).
void clearTranslationCache();

// The text of a SQLite statement list, for diagnostics and tests ("; " between statements).
QString describe(const Program& program);

} // namespace ado::sqlite
