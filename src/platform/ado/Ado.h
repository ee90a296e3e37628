#pragma once
// An ADO-like data layer: Connection, Recordset, Field, Errors, with the members the program uses.
// Backends: the embedded engine (SQLite, with a SQL Server dialect translator) and ODBC.
//
// Errors: a failing call raises base::VbError (number = the ADO/provider error number, e.g.
// 0x80040E14 for a statement error) AND records the provider's entries in Connection::Errors(),
// which is cleared when a statement starts, exactly as callers of the shared connection expect.
#include "base/VbError.h"
#include "platform/ado/RowStore.h"
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace ado {

// ObjectStateEnum
constexpr int adStateClosed = 0, adStateOpen = 1;
// CursorLocationEnum
constexpr int adUseServer = 2, adUseClient = 3;
// CursorTypeEnum
constexpr int adOpenUnspecified = -1, adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3;
// LockTypeEnum
constexpr int adLockUnspecified = -1, adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3,
              adLockBatchOptimistic = 4;
// SchemaEnum
constexpr int adSchemaTables = 20, adSchemaColumns = 4;
// DataTypeEnum
enum DataType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adError = 10,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adFileTime = 64,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarNumeric = 139,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205
};

// Error numbers of the layer (HRESULTs as signed 32-bit numbers, as the run time reports them):
// the run time's one table.
namespace errnum = base::err;

// Server (native) error numbers the program tests for.
namespace native {
constexpr long LinkLost = 11;
constexpr long SyntaxError = 102;
constexpr long InvalidColumn = 207;
constexpr long MissingObject = 208;
constexpr long NotADate = 241;
constexpr long DateOutOfRange = 242;
constexpr long NullNotAllowed = 515;
constexpr long ReferenceConflict = 547;
constexpr long DuplicateKey = 2627;
constexpr long StatementTerminated = 3621;
constexpr long Truncation = 8152;
} // namespace native

struct Error {
    long Number = 0;
    QString Description;
    QString SQLState;
    long NativeError = 0;
    QString Source;
};

class Errors {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    const Error& Item(int index) const; // raises 3265 when out of range
    const Error& operator()(int index) const { return Item(index); }
    void Clear() { m_items.clear(); }
    void Add(const Error& e) { m_items.push_back(e); }
    const QList<Error>& all() const { return m_items; }

private:
    QList<Error> m_items;
};

class Recordset;
class Backend;

// Where a connection string leads, after parsing it.
struct ConnectionTarget {
    enum Kind { Embedded, Odbc, Custom } kind = Embedded;
    QString provider; // as written ("SQLOLEDB", "OraOLEDB.Oracle.1", "Microsoft.Jet.OLEDB.4.0", "Custom"...)
    QString server;
    QString database; // embedded: the file path (resolved), ODBC: the database / data source
    QString user;
    QString password;
    QString odbcConnectionString; // the string handed to the ODBC driver manager
    // Embedded: create the file when it does not exist. True for an explicit file (an absolute path,
    // a name ending in .db/.sqlite, an in-memory name) or with "Create=True" in the string; a bare
    // database name must name an existing database, so a mistyped name is reported, not created.
    bool createIfMissing = false;
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Open with the string (or ConnectionString when empty). A non-empty user or password overrides
    // the one in the string. Raises 3705 when already open.
    void Open(const QString& connectionString = QString(), const QString& user = QString(),
              const QString& password = QString(), long options = -1);
    void Close(); // raises 3704 when already closed
    int State() const;

    QString ConnectionString() const; // as given (never logged: it may hold a password)
    void setConnectionString(const QString& s);
    int CursorLocation() const { return m_cursorLocation; }
    void setCursorLocation(int v) { m_cursorLocation = v; }
    int CommandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int seconds);
    int ConnectionTimeout() const { return m_connectionTimeout; }
    void setConnectionTimeout(int seconds) { m_connectionTimeout = seconds; }
    int IsolationLevel() const { return m_isolationLevel; }
    void setIsolationLevel(int v) { m_isolationLevel = v; }
    QString DefaultDatabase() const;
    void setDefaultDatabase(const QString& db);
    QString Provider() const;

    // Runs a statement or a batch in the SQL Server dialect. A batch runs as SQL Server runs it: its
    // statements in order, a failed statement recorded in Errors() without stopping the rest, the
    // transaction left open until a separate COMMIT/ROLLBACK. After the whole batch, when any
    // statement failed, raises the first error. Answers the rows of the last statement that
    // returned rows (an open Recordset) or a closed Recordset.
    std::shared_ptr<Recordset> Execute(const QString& sql, long* recordsAffected = nullptr, long options = -1);
    // The same with bound parameters ("?" placeholders, in order).
    std::shared_ptr<Recordset> Execute(const QString& sql, const QVariantList& params, long* recordsAffected = nullptr);

    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int TransactionLevel() const;

    // adSchemaTables / adSchemaColumns; restrictions: catalog, schema, table, column (empty = any).
    // Columns of the answer: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE"/"VIEW")
    // and for columns COLUMN_NAME, ORDINAL_POSITION, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE.
    std::shared_ptr<Recordset> OpenSchema(int schema, const QVariantList& restrictions = {});

    ado::Errors& Errors() { return m_errors; }
    const ado::Errors& Errors() const { return m_errors; }

    // Row security the engine applies itself, where it can (the embedded engine; the server's own
    // views and rights do it there). Kept across a re-open.
    // Whether the session's user is an administrator: the embedded file's views that read a
    // protected table show such a user every row, anyone else what the table's restricted view shows.
    void setAdministrator(bool administrator);
    bool administrator() const { return m_administrator; }
    // While set, a statement reads each protected table (key, upper case) only through a restricted
    // view (the values, upper case), never reads a refused column (key "TABLE.COLUMN", value empty)
    // nor the engine's own tables and functions, and is one query: the engine refuses it otherwise.
    // Null: no guard.
    void setProtectedReads(std::shared_ptr<const QHash<QString, QString>> tableViews);

    // The backend (null while closed); used by Recordset.
    Backend* backend() const { return m_backend.get(); }
    const ConnectionTarget& target() const { return m_target; }

    // Parses a connection string of the program's forms into a target (does not open anything).
    static ConnectionTarget ParseConnectionString(const QString& connectionString, const QString& user = QString(),
                                                  const QString& password = QString());

    // Typed values into a connection string. A value with a ";", a brace, a leading quote or
    // blanks at its ends is written in braces with "}" doubled (as ODBC reads it; the parser above
    // also takes OLE DB's quotes), so no value can end early or add a key of its own.
    static QString QuoteValue(const QString& value);
    // "PROVIDER=p;Server=s;Database =d;UId=u;Pwd=w;" with each value quoted, and "Port=n;" when a
    // valid port is given (a port written in the server text wins). For the embedded engine
    // (server "sqlite") the database must be a plain database name of the data folder: raises
    // VbError 3001 with a message for the operator otherwise.
    static QString BuildConnectionString(const QString& provider, const QString& server, const QString& database,
                                         const QString& user, const QString& password, const QString& port = QString());
    // A database name of the embedded engine that names a database of the data folder and nothing
    // else: no folder, no "..", no URI options (an in-memory database shared in the process is
    // allowed: it reaches no file).
    static bool IsPlainDatabaseName(const QString& name);

private:
    friend class Recordset;
    std::unique_ptr<Backend> m_backend;
    ConnectionTarget m_target;
    ado::Errors m_errors;
    QString m_connectionString;
    QString m_defaultDatabase;
    int m_cursorLocation = adUseServer;
    int m_commandTimeout = 30;
    int m_connectionTimeout = 15;
    int m_isolationLevel = 4096;
    bool m_administrator = false;
    std::shared_ptr<const QHash<QString, QString>> m_protectedReads;
};

using ConnectionPtr = std::shared_ptr<Connection>;

class Field {
public:
    QString Name() const { return m_name; }
    // The value of the current row: Null for a database NULL; dates as QDateTime, numbers as
    // qint64/double, texts as QString, binaries as QByteArray, bits as bool.
    QVariant Value() const;
    void setValue(const QVariant& v); // only while editing (AddNew, or on a current row of an updatable recordset)
    int Type() const { return m_type; }
    long DefinedSize() const { return m_definedSize; }
    int Precision() const { return m_precision; }
    int NumericScale() const { return m_scale; }
    long ActualSize() const;
    QVariant OriginalValue() const;
    void AppendChunk(const QVariant& data);

private:
    friend class Recordset;
    friend class Fields;
    Recordset* m_rs = nullptr;
    int m_index = 0;
    QString m_name;
    int m_type = adVarWChar;
    long m_definedSize = 0;
    int m_precision = 0;
    int m_scale = 0;
    QString m_baseTable; // for updates
    QString m_baseColumn;
};

class Fields {
public:
    int Count() const { return static_cast<int>(m_fields.size()); }
    Field& Item(int index); // raises 3265 when out of range
    Field& Item(const QString& name); // case-insensitive; the first of equal names; raises 3265
    Field& operator[](int index) { return Item(index); }
    Field& operator[](const QString& name) { return Item(name); }
    Field& operator()(const QString& name) { return Item(name); }
    int indexOf(const QString& name) const; // -1 when absent

private:
    friend class Recordset;
    std::vector<Field> m_fields;
    QHash<QString, int> m_byName; // name as written and upper-cased -> first index of that name
};

// Column description and rows of a result, as a backend hands them over.
struct ColumnInfo {
    QString name;
    int type = adVarWChar;
    long definedSize = 0;
    int precision = 0;
    int scale = 0;
    QString baseTable;
    QString baseColumn;
    bool key = false;
};

// The rows come either as values (cells) or, from the embedded engine, packed (see RowStore);
// never both. Readers go through cell() and rowCount(); an edit unpacks the rows first.
struct ResultSet {
    std::vector<ColumnInfo> columns;
    std::vector<QVariant> cells; // row-major: rows * columns.size()
    RowStore packed; // row-major as well, when the rows are packed
    long rowCount() const {
        return columns.empty() ? 0 : static_cast<long>((packed.empty() ? cells.size() : packed.size()) / columns.size());
    }
    QVariant cell(size_t index) const { return packed.empty() ? cells[index] : packed.value(index); }
    // Whether `row` is a whole row held: rowCount() without its division, for reads of every value.
    bool hasRow(long row) const {
        const size_t n = columns.size();
        return row >= 0 && n > 0 && (size_t(row) + 1) * n <= (packed.empty() ? cells.size() : packed.size());
    }
    // The place of a cell in `packed`, for reading it there without making a value; -1 when the
    // rows are not packed or there is no such cell.
    qint64 packedIndex(long row, int column) const {
        if (packed.empty() || row < 0 || column < 0 || size_t(column) >= columns.size() || row >= rowCount()) return -1;
        return qint64(size_t(row) * columns.size() + size_t(column));
    }
    QVariant cell(size_t row, size_t column) const { return cell(row * columns.size() + column); }
    // Turns packed rows into values (before the rows are edited).
    void unpack();
};

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens on a SQL text (or a table name) through the connection. Client-side and fully read.
    // Raises 3705 when already open; provider errors as Connection::Execute.
    void Open(const QString& source, const std::shared_ptr<Connection>& activeConnection, int cursorType = adOpenForwardOnly,
              int lockType = adLockReadOnly, long options = -1);
    // Opens with bound parameters.
    void Open(const QString& source, const QVariantList& params, const std::shared_ptr<Connection>& activeConnection,
              int cursorType = adOpenStatic, int lockType = adLockReadOnly);
    void Close(); // raises 3704 when closed
    int State() const { return m_open ? adStateOpen : adStateClosed; }
    void Requery();

    bool Bof() const; // BOF (EOF is a C macro, so both are spelt this way)
    bool Eof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext(); // raises 3021 at EOF
    void MovePrevious(); // raises 3021 at BOF
    void Move(long n);
    long RecordCount() const; // exact (client-side), -1 when closed
    long AbsolutePosition() const; // 1-based; -1 (adPosUnknown) -2 BOF -3 EOF as ADO
    void setAbsolutePosition(long pos);

    ado::Fields& Fields();
    // Shorthand for Fields().Item(name).Value().
    QVariant operator()(const QString& name) { return Fields().Item(name).Value(); }
    QVariant value(int column) const; // current row, no checks beyond range
    QVariant value(long row, int column) const; // any row (for table models)

    // Editing (on a single base table; the layer writes the row at Update).
    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete(int affect = 1);
    int EditMode() const { return m_editMode; } // 0 none, 1 in progress, 2 adding

    int CursorType() const { return m_cursorType; }
    void setCursorType(int v) { m_cursorType = v; }
    int LockType() const { return m_lockType; }
    void setLockType(int v) { m_lockType = v; }
    int CursorLocation() const { return m_cursorLocation; }
    void setCursorLocation(int v) { m_cursorLocation = v; }
    QString Source() const { return m_source; }
    std::shared_ptr<Connection> ActiveConnection() const { return m_conn; }

    // Fills this recordset from a backend result (used by Connection::Execute and OpenSchema).
    void attach(ResultSet&& rs, const std::shared_ptr<Connection>& conn, const QString& source);
    const ResultSet& data() const { return m_data; }

private:
    friend class Field;
    void requireOpen() const;
    void requireCurrent() const;
    void buildFields();
    void openWith(const QString& source, const QVariantList& params, const std::shared_ptr<Connection>& conn, int cursorType,
                  int lockType);
    void requireUpdatable() const;
    void beginEdit();
    void finishPendingEdit();
    QString quotedColumn(int index) const;
    bool reReadRow(const QVariant& key, std::vector<QVariant>& cells);
    void findKeyColumn();
    bool rowExists(const QVariant& key);
    [[noreturn]] void raiseRowNotFound();

    std::shared_ptr<Connection> m_conn;
    QString m_source;
    QVariantList m_params;
    ResultSet m_data;
    ado::Fields m_fields;
    std::vector<QVariant> m_rowKeys; // the row key (rowid, primary key) per row when updatable
    QString m_table; // the base table when updatable
    QString m_keyExpr; // how the engine names a row of it
    int m_keyColumn = -1; // the field that holds the row key, when the key is a column of the rows
    long m_pos = -1; // 0-based current row; -1 BOF, rowCount EOF
    long m_posBeforeAdd = -1;
    bool m_afterDelete = false; // the current row was deleted: the next move lands on m_pos
    bool m_open = false;
    int m_cursorType = adOpenForwardOnly;
    int m_lockType = adLockReadOnly;
    int m_cursorLocation = adUseClient;
    int m_editMode = 0;
    std::vector<QVariant> m_editBuffer;
    std::vector<bool> m_editTouched;
};

using RecordsetPtr = std::shared_ptr<Recordset>;

} // namespace ado
