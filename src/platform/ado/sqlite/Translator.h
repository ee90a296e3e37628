#pragma once
// The SQL Server dialect, as the program writes it, turned into statements the embedded engine
// runs. A pure function of the text (cached): a tokenizer that never touches quoted text splits a
// batch into statements and rewrites each one; what SQLite cannot express as one statement
// (transactions with a nesting count, IF guards, stored procedures) comes back as a step the
// batch runner carries out.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace ado::sqlite {

// What the translator knows about a result column's type from the expression that computes it.
enum class ColumnHint : unsigned char { None, Date, Text };

// How a value bound to a "?" of a statement is converted before it reaches the engine, as the
// server converts a value by the type of what it is compared with or written into.
enum class SlotKind : unsigned char {
    Plain,
    Date, // a date-time column or expression: a day-first text becomes ISO (242 when impossible)
};

// The columns of the tables a statement names, as far as the engine knows them. The translator
// asks it to decide conversions by the other side's type; the translation depends on it, so its
// key takes part in the translation cache's key.
struct ColumnDecl {
    enum Kind : unsigned char { Other, Text, Integer, Number, Date } kind = Other;
    QString name;
    QString decl; // the declared type, upper case ("MONEY", "DECIMAL(18,4)", "DATETIME")
    bool identity = false;
};
class SchemaInfo {
public:
    virtual ~SchemaInfo() = default;
    // Changes whenever an answer of columns() may have changed.
    virtual QString key() const = 0;
    // The columns of a table or view in order; null when there is no such object.
    virtual const std::vector<ColumnDecl>* columns(const QString& table) const = 0;
};

struct Statement;
using StatementList = std::vector<Statement>;

struct Statement {
    enum Kind {
        Sql, // `sql` is a SQLite statement
        Begin, // BEGIN TRAN[SACTION]
        Commit, // COMMIT [TRAN[SACTION]]
        Rollback, // ROLLBACK [TRAN[SACTION]]
        Exec, // EXEC procedure args (or a bare procedure call)
        Dynamic, // EXEC ('text'): `sql` holds the dialect text to translate and run
        If, // IF <condition> then [ELSE else]: `sql` answers 1 or 0
        Block, // BEGIN ... END: `thenBranch` holds the statements
        Ignored, // SET NOCOUNT, SET DATEFORMAT, GO, PRINT...
        Error // a statement the server would refuse before running it (bad date literal...)
    } kind = Sql;
    QString sql;
    int paramCount = 0; // "?1".."?n" placeholders in `sql`, numbered in the order of the text
    std::vector<SlotKind> slotKinds; // by placeholder, when any is not Plain
    QString source; // set when the statement names a table the schema did not have
                    // (created earlier in the same batch): translated again to run
    QString verb; // first keyword, upper case ("INSERT", "UPDATE"...)
    QString table; // the table a DML statement writes, when known
    std::vector<ColumnHint> hints; // by result position, for the leading columns the translator knows
    // Exec
    QString procedure;
    QVariantList args;
    QStringList argNames; // "@name" for named arguments, empty for positional ones
    std::vector<int> argParams; // the arguments whose values are the statement's parameters, in order
    // If / Block
    StatementList thenBranch, elseBranch;
    // Error
    long native = 0;
    QString message;
};

struct Program {
    StatementList statements;
    // A batch translated by its statements: what it runs is the parts' statements in order
    // (`statements` is then empty), each part shared by the statements of the batch that read
    // alike.
    std::vector<std::shared_ptr<const Program>> parts;
    int paramCount = 0;
    // Whether an INSERT, UPDATE or DELETE on a line after the text could still belong to its last
    // statement (an IF waiting for its branch, an open parenthesis or CASE, "ON DELETE"...). A
    // batch is translated by its statements only where the one before is closed.
    bool endsOpen = false;
    bool tooDeep = false; // refused as a whole: nested deeper than the server takes
};

// Translates a text (one statement or a batch). Cached by text (and the schema's key) unless
// `useCache` is false. Without a schema, column types are unknown: a day-first literal compared
// with a column is taken for a date.
std::shared_ptr<const Program> translate(const QString& sql, bool useCache = true);
std::shared_ptr<const Program> translate(const QString& sql, const SchemaInfo* schema, bool useCache = true);

// Where an Access date literal that opens with the "#" at i ("#31/12/2026#") ends, just after its
// closing "#", or -1 when the translation reads no date there (the "#" then starts a name). Code
// that must read a text as the engine does asks this, so both read one date alike.
qsizetype accessDateEnd(const QString& s, qsizetype i);
// Whether the Access date literal that opens at i names no day ("#1/21/2020#": month 21), which
// the engine refuses wherever it stands.
bool accessDateImpossible(const QString& s, qsizetype i);

// Whether a word (in upper case) is one of the table hints the translation drops with its group
// ("WITH (NOLOCK)", a bare "(UPDLOCK)" after a table).
bool isTableHint(const QString& upperWord);

// Takes the literals out of a statement's text, as the server's simple parameterisation does, so
// statements that differ only in their values share one translation and one prepared statement:
// `shape` is the text with each literal replaced by a placeholder that keeps its class (text,
// number, date-like text), `values` the values of every placeholder in order (the caller's own
// "?" taking `params` in turn). A literal keeps its treatment: where the shape decides that it
// meets a date, the value is converted when it is bound. Answers false (and the text is used as
// it is) when it has no literal or a form that must stay written out (definitions, EXEC, ODBC
// escapes, Access dates); literals that name result columns or ORDER BY positions stay in it.
// With `borrowTexts` the text values are not copied: they point into `sql`, and neither they nor a
// copy of them may outlive it (the statement runner binds them, and the engine copies what it keeps).
bool parameterize(const QString& sql, const QVariantList& params, QString& shape, QVariantList& values, int& callerParams,
                  bool borrowTexts = false);

// A statement's shape as parameterize() wrote it (without caller's "?"), with where its
// placeholders stand. `literals`, where given, is how many literals parameterize() took out: a
// shape in which more are found (a "?" and a class character that the statement itself held
// where it stays written) is read against nothing.
class KnownShape {
public:
    explicit KnownShape(const QString& shape, qsizetype literals = -1);
    const QString& text() const { return m_text; }

private:
    friend bool parameterizeLike(const QString&, const KnownShape&, QVariantList&, bool);
    QString m_text;
    std::vector<qsizetype> m_marks;
};

// parameterize() for a statement that may have a shape already known (the statements of a batch
// mostly share a few): true, with the statement's values, only where parameterize() would write
// exactly that shape and those values; false when it would not (the values are then of no use).
// It compares the text between the literals instead of reading its words.
bool parameterizeLike(const QString& sql, const KnownShape& shape, QVariantList& values, bool borrowTexts = false);

// The translations asked for since the program started, found in the cache or not: a batch asks
// once per shape of its statements, not once per statement (tests).
std::uint64_t translationsRequested();

// The characters the tokenizer has read since the program started: a batch of statements that
// differ only in their values reads one statement's worth, not the whole batch (tests).
std::uint64_t charactersTokenized();

// The statements parameterize() has read word by word since the program started: of a batch whose
// statements share a shape only the first is (tests).
std::uint64_t statementsReadWordByWord();

// The longest text parameterize() was given since the last call (which starts the count again): a
// batch handed over as its statements is taken statement by statement, never as its whole text
// (tests).
qsizetype takeLongestTextParameterized();

// Drops the cached translations (tests and benchmarks).
void clearTranslationCache();
size_t translationCacheSize();

// The statements a program runs, in order (its parts' for a batch translated by its statements).
std::vector<const Statement*> statementsOf(const Program& program);

// The text of a SQLite statement list, for diagnostics and tests ("; " between statements).
QString describe(const Program& program);

} // namespace ado::sqlite
