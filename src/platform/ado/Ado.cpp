/*
 * Implements connections and recordsets with ADO's behaviour over an interchangeable Backend that
 * runs the statements. A Connection owns its backend from a successful Open until Close, and a
 * statement's rows reach a Recordset through attach, which rebuilds the fields over them. A
 * recordset opened with an updatable lock on a single table also fetches each row's key in an
 * extra leading column, split off into m_rowKeys, and Update and Delete address rows by it.
 * Assigning a field fills an edit buffer (m_editMode 0 none, 1 change, 2 new row), and the local
 * rows change once the server has accepted the statement. Cells, row keys and position must
 * therefore move together. Failures leave as base::VbError, apart from the direct value() readers,
 * which throw std::out_of_range.
 */
#include "platform/ado/Ado.h"
#include "platform/ado/TransaccionExterior.h"
#include "platform/ado/Registro.h"
#include "platform/ado/Backend.h"
#include "platform/ado/DateText.h"
#include "base/Variant.h"
#include <QRegularExpression>
#include <QHash>
#include <QMutex>
#include <atomic>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace ado {

namespace {

// The layer's own errors carry the texts of the Spanish ADO run time.
[[noreturn]] void raise(long number) {
    QString text;
    switch (number) {
    case errnum::ObjectClosed:
        text = QStringLiteral("No se permite realizar esta operación si el objeto está cerrado.");
        break;
    case errnum::ObjectOpen:
        text = QStringLiteral("No se permite realizar esta operación si el objeto está abierto.");
        break;
    case errnum::ConnectionUnusable:
        text = QStringLiteral(
            "No se puede usar la conexión para realizar esta operación. Está cerrada o no es válida en este contexto.");
        break;
    case errnum::EofOrBof:
        text = QStringLiteral(
            "BOF o EOF es True, o el actual registro se eliminó. La operación solicitada requiere un registro actual.");
        break;
    case errnum::ItemNotFound:
        text =
            QStringLiteral("No se encontró el elemento en la colección correspondiente al nombre o al ordinal solicitado.");
        break;
    case errnum::OperationNotAllowed: text = QStringLiteral("No se permite la operación en este contexto."); break;
    case 3251:
        text = QStringLiteral("El conjunto de registros actual no admite la actualización. Puede deberse a una "
                              "limitación del proveedor o del tipo de bloqueo seleccionado.");
        break;
    case 3706: text = QStringLiteral("No se encuentra el proveedor. Es posible que no esté instalado correctamente."); break;
    default: text = QStringLiteral("Error de la capa de datos."); break;
    }
    // A number without a text of its own still goes out unchanged, with the general text, so
    // callers can test the number.
    throw base::VbError(number, text, QStringLiteral("ADODB"));
}

constexpr long NotUpdatable = 3251;
constexpr long ProviderNotFound = 3706;

// Quotes a name as one identifier, doubling each closing bracket so that it cannot end the quoting
// early: a]b becomes [a]]b]. A dot inside the name is quoted too, so schema and table must not be
// passed together.
QString bracket(const QString& name) {
    QString n = name;
    n.replace(u']', QLatin1String("]]"));
    return u'[' + n + u']';
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Errors

const Error& Errors::Item(int index) const {
    if (index < 0 || index >= m_items.size()) raise(errnum::ItemNotFound);
    return m_items[index];
}

// ---------------------------------------------------------------------------------------------
// Connection

namespace {
// Guards outermostNumbers, which is shared by the connections of all threads. Being a local
// static, it is created on first use, whatever the order in which other statics are initialised.
QMutex& outermostMutex() {
    static QMutex m;
    return m;
}
// The number of each connection's outermost transaction (TransaccionExterior.h).
QHash<const Connection*, quint64>& outermostNumbers() {
    // Keyed by the connection's address and read or written with outermostMutex held. The
    // destructor removes the entry, so a later connection at the same address does not inherit a
    // number.
    static QHash<const Connection*, quint64> h;
    return h;
}
void numberOutermost(const Connection* c) {
    static std::atomic<quint64> last{0};
    // The counter starts at 0 and the first number given is 1, which leaves 0 free to mean "no
    // transaction". The atomic increment alone makes the numbers unique across threads; the lock
    // below is for the map.
    const quint64 n = last.fetch_add(1, std::memory_order_relaxed) + 1;
    const QMutexLocker lock(&outermostMutex());
    outermostNumbers().insert(c, n);
}
} // namespace

Connection::Connection() = default;

Connection::~Connection() {
    {
        const QMutexLocker lock(&outermostMutex());
        outermostNumbers().remove(this);
    }
    if (m_backend) {
        // An exception leaving a destructor would end the program, so a failed close is only
        // logged.
        try {
            m_backend->close();
        } catch (const std::exception& e) {
            qCWarning(ado::lcAdo) << "cierre de la conexión al destruirla:" << e.what();
        }
    }
}

// Opens with the given string, or with the one already stored when it is empty. The backend
// becomes the connection's own only after its open succeeds, so a failure leaves the connection
// closed and free to be opened again.
void Connection::Open(const QString& connectionString, const QString& user, const QString& password, long) {
    if (State() == adStateOpen) raise(errnum::ObjectOpen);
    // A successful open leaves the collection alone (a caller that re-opens after a lost link still
    // reads the failure that made it re-open); a failed one replaces it with its own entries.
    if (!connectionString.isEmpty()) m_connectionString = connectionString;
    ConnectionTarget target = ParseConnectionString(m_connectionString, user, password);
    if (target.kind == ConnectionTarget::Custom) {
        // the calendar's own provider is not a database the layer can open
        throw base::VbError(ProviderNotFound,
                            QStringLiteral("El proveedor \"Custom\" lo atiende el proveedor de datos del calendario; "
                                           "no es un origen de datos de la capa ADO."),
                            QStringLiteral("ADODB.Connection"));
    }
    std::unique_ptr<Backend> backend = makeBackend(target);
    // The attempt reports into a list of its own, so m_errors is replaced only on the failure
    // path.
    ado::Errors opening;
    try {
        backend->open(target, m_connectionTimeout, opening);
    } catch (...) {
        m_errors = opening;
        throw;
    }
    m_backend = std::move(backend);
    m_target = std::move(target);
    // What was set while the connection was closed lives in the members and is handed to each new
    // backend here. A setting left out of these lines would be lost on a Close followed by an
    // Open.
    m_backend->setAdministrator(m_administrator);
    m_backend->setProtectedReads(m_protectedReads.get());
    if (!m_defaultDatabase.isEmpty()) m_backend->setDefaultDatabase(m_defaultDatabase, m_errors);
}

void Connection::setAdministrator(bool administrator) {
    m_administrator = administrator;
    if (m_backend) m_backend->setAdministrator(administrator);
}

// The connection shares ownership of the map, while the backend gets only a raw pointer to it. The
// member must therefore hold the map for as long as the backend may read it, and the backend must
// be told at once when the map is replaced.
void Connection::setProtectedReads(std::shared_ptr<const QHash<QString, QString>> tableViews) {
    m_protectedReads = std::move(tableViews);
    if (m_backend) m_backend->setProtectedReads(m_protectedReads.get());
}

void Connection::Close() {
    if (!m_backend) raise(errnum::ObjectClosed);
    // Asked by an event run while a statement of this connection waits for a lock: the backend
    // refuses (it raises) and the connection stays as the waiting statement needs it.
    if (m_backend->waitingForLock()) m_backend->close();
    // The backend is moved out first, so State already answers closed and the backend is destroyed
    // on leaving, even if its close raises.
    std::unique_ptr<Backend> b = std::move(m_backend);
    b->close();
}

// Open from a successful Open until the program's Close, as ADO keeps it: when the engine's link
// fails underneath, the connection stays open and every call reports the lost link (native 11),
// which is what the program's reconnection (Close, then Open) looks for. Only a connection the
// program never opened or closed itself answers 3709.
int Connection::State() const { return m_backend ? adStateOpen : adStateClosed; }

QString Connection::ConnectionString() const { return m_connectionString; }

void Connection::setConnectionString(const QString& s) {
    if (State() == adStateOpen) raise(errnum::ObjectOpen);
    m_connectionString = s;
}

// A negative time is stored as 0.
void Connection::setCommandTimeout(int seconds) { m_commandTimeout = seconds < 0 ? 0 : seconds; }

// While open the backend's answer counts, as it may differ from the name last set here. While
// closed it is the name that the next Open will apply.
QString Connection::DefaultDatabase() const {
    if (m_backend) return m_backend->defaultDatabase();
    return m_defaultDatabase;
}

void Connection::setDefaultDatabase(const QString& db) {
    m_defaultDatabase = db;
    if (m_backend) m_backend->setDefaultDatabase(db, m_errors);
}

// The target of the last successful open outlives Close, so its provider is still answered
// afterwards. Before any open it is read from the stored connection string.
QString Connection::Provider() const {
    if (!m_target.provider.isEmpty()) return m_target.provider;
    return ParseConnectionString(m_connectionString).provider;
}

std::shared_ptr<Recordset> Connection::Execute(const QString& sql, long* recordsAffected, long) {
    return Execute(sql, QVariantList(), recordsAffected);
}

// Runs one statement and answers a recordset object in every case. It stays closed when the
// statement gives no rows, so callers must look at its state before reading. The count is written
// only when the statement succeeds.
std::shared_ptr<Recordset> Connection::Execute(const QString& sql, const QVariantList& params, long* recordsAffected) {
    if (State() != adStateOpen) raise(errnum::ConnectionUnusable);
    m_errors.Clear();
    StatementResult r = m_backend->execute(sql, params, m_commandTimeout, m_errors);
    if (recordsAffected) *recordsAffected = r.recordsAffected;
    auto rs = std::make_shared<Recordset>();
    if (r.hasRows) {
        rs->setCursorType(adOpenStatic);
        // Only attach is called here, which sets neither m_table nor m_keyExpr, so
        // requireUpdatable refuses edits on these rows. The lock() gives a null connection if this
        // object is not held by a shared_ptr.
        rs->attach(std::move(r.rows), weak_from_this().lock(), sql);
    }
    return rs;
}

// Answers the nesting level after the begin: 1 for an outermost transaction, 2 for one begun
// inside it.
long Connection::BeginTrans() {
    if (State() != adStateOpen) raise(errnum::ConnectionUnusable);
    m_errors.Clear();
    m_backend->setCommandTimeout(m_commandTimeout);
    // Read before the begin, since afterwards the level is no longer 0. The number is given only
    // once the begin has succeeded, and inner transactions keep the outermost one's number.
    const bool outermost = m_backend->transactionLevel() == 0;
    m_backend->beginTrans(m_errors);
    if (outermost) numberOutermost(this);
    return m_backend->transactionLevel();
}

void Connection::CommitTrans() {
    if (State() != adStateOpen) raise(errnum::ConnectionUnusable);
    m_errors.Clear();
    m_backend->setCommandTimeout(m_commandTimeout);
    m_backend->commitTrans(m_errors);
}

void Connection::RollbackTrans() {
    if (State() != adStateOpen) raise(errnum::ConnectionUnusable);
    m_errors.Clear();
    m_backend->setCommandTimeout(m_commandTimeout);
    m_backend->rollbackTrans(m_errors);
}

int Connection::TransactionLevel() const { return m_backend ? m_backend->transactionLevel() : 0; }

// Tells one outermost transaction from another, so a caller can see whether work noted earlier
// belongs to the one now open. Answers 0 when none is open.
quint64 OutermostTransaction(const Connection& connection) {
    // Commit and rollback leave the map entry in place, so this test is what hides an ended
    // transaction's number. After transaction 7 commits the map still says 7, the answer is 0, and
    // the next outermost begin overwrites the entry.
    if (connection.TransactionLevel() <= 0) return 0;
    const QMutexLocker lock(&outermostMutex());
    return outermostNumbers().value(&connection, 0);
}

std::shared_ptr<Recordset> Connection::OpenSchema(int schema, const QVariantList& restrictions) {
    if (State() != adStateOpen) raise(errnum::ConnectionUnusable);
    m_errors.Clear();
    ResultSet r = m_backend->schema(schema, restrictions, m_errors);
    auto rs = std::make_shared<Recordset>();
    rs->setCursorType(adOpenStatic);
    rs->attach(std::move(r), weak_from_this().lock(), QString());
    return rs;
}

// ---------------------------------------------------------------------------------------------
// ResultSet

void ResultSet::unpack() {
    // Turns the packed cells into the plain vector, row after row, where column c of row r is at r
    // * columns + c. The editing code indexes and changes that vector directly, so it must call
    // this first. With nothing packed the plain cells are already the ones in use.
    if (packed.empty()) return;
    cells.clear();
    cells.reserve(packed.size());
    for (size_t i = 0; i < packed.size(); ++i) cells.push_back(packed.value(i));
    // The packed copy goes at once: two copies would waste memory, and a non-empty one would make
    // the next call overwrite edited cells.
    packed.clear();
    packed.shrink();
}

// ---------------------------------------------------------------------------------------------
// Field / Fields

QVariant Field::Value() const {
    const Recordset* rs = m_rs;
    // A pending edit shows its own values, so a field reads back what was just assigned before
    // Update has written it.
    if (rs->m_editMode != 0) return rs->m_editBuffer[size_t(m_index)];
    if (!rs->m_data.hasRow(rs->m_pos) || rs->m_afterDelete) raise(errnum::EofOrBof);
    return rs->m_data.cell(size_t(rs->m_pos), size_t(m_index));
}

// The first assignment to a row starts its edit, which raises if the recordset cannot be updated
// or has no current row. An invalid QVariant is stored as Null.
void Field::setValue(const QVariant& v) {
    Recordset* rs = m_rs;
    if (rs->m_editMode == 0) rs->beginEdit();
    rs->m_editBuffer[size_t(m_index)] = v.isValid() ? v : base::Null();
    // Update writes only the columns marked here, so even assigning the same value again sends the
    // column.
    rs->m_editTouched[size_t(m_index)] = true;
}

// The length of the value itself for text (in characters) and binary data (in bytes), 0 for Null,
// and the defined size for every other type.
long Field::ActualSize() const {
    const QVariant v = Value();
    if (base::IsNullOrEmpty(v)) return 0;
    if (v.typeId() == QMetaType::QByteArray) return long(v.toByteArray().size());
    if (v.typeId() == QMetaType::QString) return long(v.toString().size());
    return m_definedSize;
}

// Reads the stored cell past the edit buffer. This works because Update copies the buffer into the
// cells only after the server accepted it. A new row has nothing stored and answers Null.
QVariant Field::OriginalValue() const {
    const Recordset* rs = m_rs;
    if (rs->m_editMode == 2) return base::Null();
    const long rows = rs->m_data.rowCount();
    if (rs->m_pos < 0 || rs->m_pos >= rows) raise(errnum::EofOrBof);
    return rs->m_data.cell(size_t(rs->m_pos), size_t(m_index));
}

// Joins a piece to the field's current value and stages the result as an ordinary assignment, so
// nothing reaches the server before Update. Null counts as empty: "ab" and then "cd" on a Null
// field give "abcd". If either side is binary the two are joined as bytes.
void Field::AppendChunk(const QVariant& data) {
    const QVariant cur = m_rs->m_editMode != 0 ? m_rs->m_editBuffer[size_t(m_index)] : Value();
    QVariant next;
    if (data.typeId() == QMetaType::QByteArray || cur.typeId() == QMetaType::QByteArray)
        next = (base::IsNullOrEmpty(cur) ? QByteArray() : cur.toByteArray()) + data.toByteArray();
    else next = (base::IsNullOrEmpty(cur) ? QString() : cur.toString()) + data.toString();
    setValue(next);
}

// The index counts from 0.
Field& Fields::Item(int index) {
    if (index < 0 || index >= Count()) raise(errnum::ItemNotFound);
    return m_fields[size_t(index)];
}

Field& Fields::Item(const QString& name) {
    const int i = indexOf(name);
    if (i < 0) raise(errnum::ItemNotFound);
    return m_fields[size_t(i)];
}

// Answers -1 for an unknown name. For a column written Id the map holds "Id" and "ID": "Id" is
// found directly, while "id" or " iD " is found by the second look-up, trimmed and in upper case.
int Fields::indexOf(const QString& name) const {
    // the name as written in the query first (no new string), then without regard to case
    auto it = m_byName.constFind(name);
    if (it != m_byName.constEnd()) return it.value();
    it = m_byName.constFind(name.trimmed().toUpper());
    return it == m_byName.constEnd() ? -1 : it.value();
}

// ---------------------------------------------------------------------------------------------
// Recordset

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::requireOpen() const {
    if (!m_open) raise(errnum::ObjectClosed);
}

void Recordset::requireCurrent() const {
    requireOpen();
    // A row being added counts as current although it has no place among the stored rows yet.
    if (m_editMode == 2) return;
    if (m_pos < 0 || m_pos >= m_data.rowCount() || m_afterDelete) raise(errnum::EofOrBof);
}

void Recordset::buildFields() {
    // Every attach builds the fields anew, so a Field reference kept from before a Requery or
    // Close must not be used.
    m_fields.m_fields.clear();
    m_fields.m_byName.clear();
    m_fields.m_fields.resize(m_data.columns.size());
    for (size_t i = 0; i < m_data.columns.size(); ++i) {
        const ColumnInfo& c = m_data.columns[i];
        Field& f = m_fields.m_fields[i];
        // Fields read and write through this pointer, so they are of use only while the recordset
        // lives at the same address.
        f.m_rs = this;
        f.m_index = int(i);
        f.m_name = c.name;
        f.m_type = c.type;
        f.m_definedSize = c.definedSize;
        f.m_precision = c.precision;
        f.m_scale = c.scale;
        f.m_baseTable = c.baseTable;
        f.m_baseColumn = c.baseColumn;
        // the first of equal names wins; both the name as written and its upper case lead to it
        const QString key = c.name.toUpper();
        if (!m_fields.m_byName.contains(key)) {
            m_fields.m_byName.insert(key, int(i));
            m_fields.m_byName.insert(c.name, int(i));
        }
    }
}

void Recordset::attach(ResultSet&& rs, const std::shared_ptr<Connection>& conn, const QString& source) {
    m_data = std::move(rs);
    m_conn = conn;
    m_source = source;
    m_open = true;
    m_editMode = 0;
    m_afterDelete = false;
    m_editBuffer.clear();
    m_editTouched.clear();
    buildFields();
    m_pos = m_data.rowCount() > 0 ? 0 : -1;
    // With -1 Eof would test -1 >= 0 and answer false, and a loop that runs until Eof would try to
    // read a row that is not there. With 0 it tests 0 >= 0, and Bof is true by the row count.
    if (m_data.rowCount() == 0) m_pos = 0; // BOF and EOF both true on an empty result
}

namespace {

// The single base table of "SELECT ... FROM T [alias] [WHERE ...]" (no join, no grouping); empty
// otherwise. Skips quoted text and parentheses.
QString singleTable(const QString& sql) {
    // An empty answer makes the recordset read-only, so every doubtful statement is answered that
    // way: guessing a table wrongly could write to rows that are not the ones shown.
    const qsizetype n = sql.size();
    int depth = 0;
    qsizetype from = -1;
    // Matches a whole word in any case: the neighbours must not be letters, digits or underscores,
    // so neither FROMAGE nor VALID_FROM counts as FROM.
    auto wordAt = [&](qsizetype i, const char* w) {
        const qsizetype len = qsizetype(strlen(w));
        if (i + len > n || sql.mid(i, len).compare(QLatin1String(w), Qt::CaseInsensitive) != 0) return false;
        const bool before = i == 0 || !(sql.at(i - 1).isLetterOrNumber() || sql.at(i - 1) == u'_');
        const bool after = i + len >= n || !(sql.at(i + len).isLetterOrNumber() || sql.at(i + len) == u'_');
        return before && after;
    };
    QString rest;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        // Steps over a quoted text, where two quotes in a row stand for one and do not end it. In
        // 'it''s' the pair is jumped by 2 and the scan stops on the last quote, which the loop's
        // own ++i then passes.
        if (c == u'\'') {
            ++i;
            while (i < n && !(sql.at(i) == u'\'' && (i + 1 >= n || sql.at(i + 1) != u'\'')))
                i += (sql.at(i) == u'\'') ? 2 : 1;
            continue;
        }
        if (c == u'(') ++depth;
        else if (c == u')') --depth;
        else if (depth == 0 && from < 0 && wordAt(i, "FROM")) {
            // The first FROM outside parentheses belongs to the outer SELECT; one inside a
            // subquery in the column list is at depth 1 or more and is passed over.
            from = i + 4;
            break;
        }
    }
    if (from < 0) return QString();
    // the table reference
    QString tail = sql.mid(from).trimmed();
    QString table;
    qsizetype i = 0;
    // Reads the dotted name part by part, each overwriting the one before, so the last remains:
    // "dbo.Tareas t" gives Tareas, with " t" left over for the checks below.
    while (i < tail.size()) {
        if (tail.at(i) == u'[') {
            const qsizetype e = tail.indexOf(u']', i);
            if (e < 0) return QString();
            table = tail.mid(i + 1, e - i - 1);
            i = e + 1;
        } else if (tail.at(i) == u'"') {
            const qsizetype e = tail.indexOf(u'"', i + 1);
            if (e < 0) return QString();
            table = tail.mid(i + 1, e - i - 1);
            i = e + 1;
        } else {
            qsizetype e = i;
            while (e < tail.size() &&
                   (tail.at(e).isLetterOrNumber() || tail.at(e) == u'_' || tail.at(e) == u'#' || tail.at(e) == u'$'))
                ++e;
            // No name starts here, as with a subquery "FROM (SELECT ...", so there is no single
            // base table.
            if (e == i) return QString();
            table = tail.mid(i, e - i);
            i = e;
        }
        if (i < tail.size() && tail.at(i) == u'.') {
            ++i;
            continue;
        }
        break;
    }
    const QString after = tail.mid(i).toUpper();
    // joins, lists and groupings make a result that is not one table's rows
    static const QStringList refuse = {" JOIN ", ",", " GROUP ", " UNION ", " DISTINCT "};
    // Single blanks between words and one at each end let the clause words be searched with their
    // blanks, even at the very start or end of the text.
    QString scan = u' ' + after.simplified() + u' ';
    // the table part ends where the row conditions or the order begin ("ORDER BY A, B" lists no tables)
    qsizetype tableEnd = scan.size();
    for (const char* clause : {" WHERE ", " ORDER BY ", " HAVING ", " OPTION "}) {
        // The earliest clause sets the limit. In "T WHERE A IN (1, 2)" the comma lies after WHERE
        // and does no harm, while in "T, U WHERE ..." it lies before it and refuses the statement.
        const qsizetype at = scan.indexOf(QLatin1String(clause));
        if (at >= 0) tableEnd = std::min(tableEnd, at);
    }
    const QString head = scan.left(tableEnd);
    for (const QString& r : refuse)
        if (head.contains(r)) return QString();
    // These two can follow a WHERE, beyond the part just checked, so the whole remainder is
    // searched for them.
    if (scan.contains(QLatin1String(" GROUP BY ")) || scan.contains(QLatin1String(" UNION "))) return QString();
    const QString upSql = sql.toUpper();
    // DISTINCT stands before the FROM, so only the full statement shows it. Its rows may each
    // stand for several rows of the table, and an added key column would also change which rows
    // count as equal.
    if (upSql.contains(QLatin1String("SELECT DISTINCT"))) return QString();
    return table;
}

// Inserts "<key> AS tsql_rowkey, " after SELECT [DISTINCT] [TOP n [PERCENT]].
QString withRowKey(const QString& sql, const QString& key) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s+(TOP\\s+(\\(\\s*\\d+\\s*\\)|\\d+)\\s+(PERCENT\\s+)?)?"),
        QRegularExpression::CaseInsensitiveOption);
    // The key must come after any TOP and before the other columns, since openWith expects it
    // first: "SELECT TOP 5 A FROM T" with key [Id] becomes "SELECT TOP 5 [Id] AS tsql_rowkey, A
    // FROM T". A statement that does not begin with SELECT gives an empty text and runs without a
    // key.
    const auto m = re.match(sql);
    if (!m.hasMatch()) return QString();
    return sql.left(m.capturedEnd()) + key + QStringLiteral(" AS tsql_rowkey, ") + sql.mid(m.capturedEnd());
}

} // namespace

void Recordset::Open(const QString& source, const std::shared_ptr<Connection>& activeConnection, int cursorType,
                     int lockType, long) {
    openWith(source, QVariantList(), activeConnection, cursorType, lockType);
}

void Recordset::Open(const QString& source, const QVariantList& params, const std::shared_ptr<Connection>& activeConnection,
                     int cursorType, int lockType) {
    openWith(source, params, activeConnection, cursorType, lockType);
}

// Runs the source and attaches its rows, deciding on the way whether they can be edited. It is
// shared by both forms of Open and by Requery.
void Recordset::openWith(const QString& source, const QVariantList& params, const std::shared_ptr<Connection>& conn,
                         int cursorType, int lockType) {
    if (m_open) raise(errnum::ObjectOpen);
    if (!conn || conn->State() != adStateOpen) raise(errnum::ConnectionUnusable);
    Backend* backend = conn->backend();
    conn->Errors().Clear();
    QString sql = source.trimmed();
    // a bare table name
    static const QRegularExpression bare(QStringLiteral("^[\\[\\]\\w.#$]+$"));
    // A source that is a single word cannot be a query, so Tareas becomes "SELECT * FROM Tareas".
    // Text with a blank in it is left as written.
    if (bare.match(sql).hasMatch()) sql = QStringLiteral("SELECT * FROM ") + sql;
    // The key state of an earlier opening must go first, or a query without a key would be edited
    // through the previous table's rows.
    m_table.clear();
    m_keyExpr.clear();
    m_keyColumn = -1;
    m_rowKeys.clear();
    QString run = sql;
    // A read-only recordset needs no keys, so it is spared the key look-up and the extra column.
    // If any step below finds no table or key, the statement runs as written and edits are refused
    // later by requireUpdatable.
    if (lockType != adLockReadOnly && lockType != adLockUnspecified) {
        const QString table = singleTable(sql);
        if (!table.isEmpty()) {
            const QString key = backend->rowKeyExpression(table, conn->Errors());
            const QString keyed = key.isEmpty() ? QString() : withRowKey(sql, key);
            if (!keyed.isEmpty()) {
                m_table = table;
                m_keyExpr = key;
                run = keyed;
            }
        }
    }
    StatementResult r = backend->execute(run, params, conn->CommandTimeout(), conn->Errors());
    m_cursorType = cursorType;
    m_lockType = lockType;
    m_params = params;
    if (!r.hasRows) {
        // a statement without rows leaves the recordset closed, as ADO does
        m_conn = conn;
        m_source = source;
        return;
    }
    if (!m_keyExpr.isEmpty()) {
        // split the key column off
        ResultSet& d = r.rows;
        // The loop below indexes the plain cells, so they must be unpacked first.
        d.unpack();
        const size_t n = d.columns.size();
        const size_t rows = n ? d.cells.size() / n : 0;
        m_rowKeys.reserve(rows);
        std::vector<QVariant> cells;
        cells.reserve(rows * (n - 1));
        // Column 0 of each row is the key. With 3 columns and 2 rows, the cells k1 a1 b1 k2 a2 b2
        // become the keys k1 k2 and the cells a1 b1 a2 b2. From here on m_rowKeys[i] belongs to
        // row i, which every later insertion and removal has to keep.
        for (size_t row = 0; row < rows; ++row) {
            m_rowKeys.push_back(d.cells[row * n]);
            for (size_t c = 1; c < n; ++c) cells.push_back(std::move(d.cells[row * n + c]));
        }
        d.cells = std::move(cells);
        // The column description goes with its cells, before attach builds the fields, so the
        // program never sees the key column and its field numbers match its own query.
        d.columns.erase(d.columns.begin());
    }
    // The caller's text is kept, not the one with the key added, so Requery passes through the
    // same steps and adds the key afresh.
    attach(std::move(r.rows), conn, source);
    // Needs the columns that attach has just put in m_data.
    if (!m_keyExpr.isEmpty()) findKeyColumn();
}

// The key that names the rows may be a column the rows show (a primary key the operator types):
// a row added or re-keyed here is then found again by the value written, not by the engine's
// last identity, which names some other table's row or none.
void Recordset::findKeyColumn() {
    m_keyColumn = -1;
    QString key = m_keyExpr.trimmed();
    // The key expression arrives quoted as the engine writes it, while column names are plain. The
    // quotes are taken off and a doubled closing one made single again: [a]]b] becomes a]b.
    if (key.size() >= 2 && ((key.front() == u'[' && key.back() == u']') || (key.front() == u'"' && key.back() == u'"') ||
                            (key.front() == u'`' && key.back() == u'`'))) {
        const QChar close = key.back();
        key = key.mid(1, key.size() - 2);
        key.replace(QString(2, close), QString(close));
    }
    QString table = m_table;
    const qsizetype dot = table.lastIndexOf(u'.');
    if (dot >= 0) table = table.mid(dot + 1);
    table.remove(u'[').remove(u']').remove(u'"');
    for (size_t i = 0; i < m_data.columns.size(); ++i) {
        const ColumnInfo& c = m_data.columns[i];
        // The base column comes before the shown name, because an alias may hide the key or lend
        // its name to another column.
        const QString& column = c.baseColumn.isEmpty() ? c.name : c.baseColumn;
        if (column.compare(key, Qt::CaseInsensitive) != 0) continue;
        // A column known to come from another table is not the key even if its name is the same;
        // one whose table the driver does not tell is accepted on its name.
        if (!c.baseTable.isEmpty() && c.baseTable.compare(table, Qt::CaseInsensitive) != 0) continue;
        m_keyColumn = int(i);
        return;
    }
}

// Asks whether the row is still in the table. A query that fails counts as not found, so Update
// then reports the row as missing.
bool Recordset::rowExists(const QVariant& key) {
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(bracket(m_table), m_keyExpr);
    // Goes straight to the backend with a separate list, as Connection::Execute would clear the
    // connection's errors.
    ado::Errors scratch;
    try {
        const StatementResult r = m_conn->backend()->execute(sql, {key}, m_conn->CommandTimeout(), scratch);
        return r.hasRows && r.rows.rowCount() > 0 && r.rows.cell(0).toLongLong() > 0;
    } catch (const base::VbError&) {
        return false;
    }
}

// Puts the error in the connection's collection as well as throwing it, so callers that inspect
// the collection find the same number and text.
void Recordset::raiseRowNotFound() {
    Error e;
    e.Number = errnum::RowNotFound;
    e.Description = QStringLiteral("No se encuentra la fila para actualizarla. Puede que se hayan cambiado algunos "
                                   "valores desde la última vez que se leyó.");
    e.Source = QStringLiteral("ADODB.Recordset");
    if (m_conn) m_conn->Errors().Add(e);
    throw base::VbError(e.Number, e.Description, e.Source);
}

void Recordset::Close() {
    requireOpen();
    // A pending edit is neither written nor dropped silently: the caller must call Update or
    // CancelUpdate first.
    if (m_editMode != 0) raise(errnum::OperationNotAllowed);
    m_open = false;
    m_data = ResultSet();
    m_fields.m_fields.clear();
    m_fields.m_byName.clear();
    m_rowKeys.clear();
    m_pos = -1;
    m_afterDelete = false;
}

// Runs the same source again with the same parameters and lock, and stands on the first row
// afterwards. A pending edit makes Close raise before anything is lost; if the new run fails, the
// recordset is left closed.
void Recordset::Requery() {
    requireOpen();
    const QString source = m_source;
    const QVariantList params = m_params;
    auto conn = m_conn;
    const int ct = m_cursorType, lt = m_lockType;
    Close();
    openWith(source, params, conn, ct, lt);
}

bool Recordset::Bof() const {
    requireOpen();
    if (m_editMode == 2) return false;
    return m_pos < 0 || m_data.rowCount() == 0;
}

bool Recordset::Eof() const {
    requireOpen();
    if (m_editMode == 2) return false;
    // Until the next move the deleted row is still the place the program stands on, even if it was
    // the last. With 3 rows, deleting at position 2 leaves 2 rows and Eof false; MoveNext then
    // clears the flag and 2 >= 2 makes it true.
    if (m_afterDelete) return false;
    return m_pos >= m_data.rowCount();
}

// Moving away from an edited row writes it, as in ADO. If that fails the exception leaves before
// the move, with position and edit as they were.
void Recordset::finishPendingEdit() {
    if (m_editMode != 0) Update();
}

void Recordset::MoveFirst() {
    requireOpen();
    // Comes before the row count is tested, because the pending edit may be adding the very first
    // row.
    finishPendingEdit();
    if (m_data.rowCount() == 0) raise(errnum::EofOrBof);
    m_afterDelete = false;
    m_pos = 0;
}

void Recordset::MoveLast() {
    requireOpen();
    finishPendingEdit();
    if (m_data.rowCount() == 0) raise(errnum::EofOrBof);
    m_afterDelete = false;
    m_pos = m_data.rowCount() - 1;
}

void Recordset::MoveNext() {
    requireOpen();
    finishPendingEdit();
    // The row after the deleted one has slid into its position, so clearing the flag is the whole
    // step; adding 1 would skip a row.
    if (m_afterDelete) {
        m_afterDelete = false;
        return;
    }
    // One step past the last row is allowed and makes Eof true; a further one raises.
    if (m_pos >= m_data.rowCount()) raise(errnum::EofOrBof);
    ++m_pos;
}

void Recordset::MovePrevious() {
    requireOpen();
    finishPendingEdit();
    if (m_afterDelete) {
        m_afterDelete = false;
        // Unlike the row after it, the row before the deleted one has not shifted, so a real step
        // back is needed.
        --m_pos;
        return;
    }
    if (m_pos < 0 || m_data.rowCount() == 0) raise(errnum::EofOrBof);
    --m_pos;
}

void Recordset::Move(long n) {
    requireOpen();
    finishPendingEdit();
    if (n == 0) return;
    // After a deletion at position 3 the next row is already at 3, so Move(1) gives 3 + 1 - 1 = 3,
    // while Move(-1) gives 2.
    long target = (m_afterDelete && n > 0) ? m_pos + n - 1 : m_pos + n;
    m_afterDelete = false;
    // Steps too far stop at -1 (Bof) or at the row count (Eof) and do not raise, unlike repeated
    // MoveNext or MovePrevious.
    if (target < -1) target = -1;
    if (target > m_data.rowCount()) target = m_data.rowCount();
    m_pos = target;
}

// Answers -1 while closed. A row being added is counted only after Update.
long Recordset::RecordCount() const { return m_open ? m_data.rowCount() : -1; }

// Counts from 1, with ADO's own marks for the places that are not a row: -1 no rows, -2 before the
// first, -3 past the last.
long Recordset::AbsolutePosition() const {
    requireOpen();
    if (m_data.rowCount() == 0) return -1;
    if (m_pos < 0) return -2;
    if (m_pos >= m_data.rowCount()) return -3;
    return m_pos + 1;
}

void Recordset::setAbsolutePosition(long pos) {
    requireOpen();
    // Tested before the pending edit is written, so a refused position leaves both the edit and
    // the current row alone.
    if (pos < 1 || pos > m_data.rowCount()) raise(errnum::EofOrBof);
    finishPendingEdit();
    m_afterDelete = false;
    m_pos = pos - 1;
}

ado::Fields& Recordset::Fields() {
    requireOpen();
    return m_fields;
}

// Reads the current row by column number without the Field objects, and shows a pending edit's
// values as Field::Value does. A wrong column or no row throws std::out_of_range and not an ADO
// error.
QVariant Recordset::value(int column) const {
    if (m_editMode != 0) return m_editBuffer.at(size_t(column));
    if (m_pos < 0 || m_pos >= m_data.rowCount() || column < 0 || size_t(column) >= m_data.columns.size())
        throw std::out_of_range("Recordset::value");
    return m_data.cell(size_t(m_pos), size_t(column));
}

// Reads any row, both numbers counting from 0, without moving the position. It takes the stored
// cells, so a pending edit does not show.
QVariant Recordset::value(long row, int column) const {
    if (row < 0 || row >= m_data.rowCount() || column < 0 || size_t(column) >= m_data.columns.size())
        throw std::out_of_range("Recordset::value");
    return m_data.cell(size_t(row), size_t(column));
}

// ------- editing

void Recordset::requireUpdatable() const {
    requireOpen();
    // Table and key are filled only when openWith could add the key column, so a join, a grouping
    // or a read-only lock all end in the same ADO error.
    if (m_lockType == adLockReadOnly || m_table.isEmpty() || m_keyExpr.isEmpty() || !m_conn) raise(NotUpdatable);
}

void Recordset::beginEdit() {
    requireUpdatable();
    requireCurrent();
    m_data.unpack();
    const size_t n = m_data.columns.size();
    // Copies the current row out of the cells: at position 2 with 3 columns these are cells 6 to
    // 8. The cells themselves stay untouched, which is what CancelUpdate and OriginalValue depend
    // on.
    m_editBuffer.assign(m_data.cells.begin() + long(size_t(m_pos) * n), m_data.cells.begin() + long(size_t(m_pos) * n + n));
    m_editTouched.assign(n, false);
    m_editMode = 1;
}

void Recordset::AddNew() {
    requireUpdatable();
    m_data.unpack();
    // A row still being edited is written first, and if that fails no new row is started.
    if (m_editMode != 0) Update();
    const size_t n = m_data.columns.size();
    m_editBuffer.assign(n, base::Null());
    m_editTouched.assign(n, false);
    // Taken after the Update above, which may itself have moved the position to a row it added.
    // CancelUpdate comes back here.
    m_posBeforeAdd = m_pos;
    m_afterDelete = false;
    m_editMode = 2;
}

QString Recordset::quotedColumn(int index) const {
    // Statements must name the table's column and not the query's alias, so the shown name serves
    // only when the driver tells no other.
    const ColumnInfo& c = m_data.columns[size_t(index)];
    return bracket(c.baseColumn.isEmpty() ? c.name : c.baseColumn);
}

// The new or changed row as the table holds it, read by the table and key the recordset knows.
// Its columns are matched by name: the column each field came from (when the driver tells it),
// else the field's own name. FreeTDS tells no base column outside browse mode, so matching only by
// base columns would read nothing back on SQL Server. Fields that name no column of the table (an
// expression) keep the value written. False when the row is not there.
bool Recordset::reReadRow(const QVariant& key, std::vector<QVariant>& cells) {
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(bracket(m_table), m_keyExpr);
    ado::Errors scratch;
    StatementResult r = m_conn->backend()->execute(sql, {key}, m_conn->CommandTimeout(), scratch);
    // The cells are left as the caller filled them unless exactly one row answers to the key.
    if (!r.hasRows || r.rows.rowCount() != 1) return false;
    QHash<QString, size_t> byName;
    for (size_t i = 0; i < r.rows.columns.size(); ++i) {
        const ColumnInfo& c = r.rows.columns[i];
        const QString nombre = (c.baseColumn.isEmpty() ? c.name : c.baseColumn).toUpper();
        if (!byName.contains(nombre)) byName.insert(nombre, i); // the first of equal names
    }
    for (size_t i = 0; i < m_data.columns.size() && i < cells.size(); ++i) {
        const ColumnInfo& c = m_data.columns[i];
        const auto it = byName.constFind((c.baseColumn.isEmpty() ? c.name : c.baseColumn).toUpper());
        if (it != byName.constEnd()) cells[i] = r.rows.cell(it.value());
    }
    return true;
}

namespace {

// A value written through a recordset becomes its field's type, as the server converts it on
// the way into the column; what does not convert is refused with the server's error.
struct Refusal {
    // 0 means the value was accepted; any other number is the server's own error code, from which
    // Update also chooses the SQL state.
    long native = 0;
    QString message;
};

bool isIntegerType(int t) {
    return t == adSmallInt || t == adInteger || t == adTinyInt || t == adUnsignedTinyInt || t == adUnsignedSmallInt ||
           t == adUnsignedInt || t == adBigInt || t == adUnsignedBigInt;
}
bool isDecimalType(int t) { return t == adCurrency || t == adDecimal || t == adNumeric || t == adVarNumeric; }
bool isFloatType(int t) { return t == adSingle || t == adDouble; }
bool isDateType(int t) { return t == adDate || t == adDBDate || t == adDBTimeStamp; }

// Answers the value to send, converted where the field's type asks for it. A refused value comes
// back unchanged with refusal filled in, so the caller must test refusal and not the result. Null
// and empty values pass as they are.
QVariant toFieldType(const QVariant& v, const ColumnInfo& c, Refusal& refusal) {
    if (base::IsNullOrEmpty(v)) return v;
    const int t = c.type;
    const bool text = v.typeId() == QMetaType::QString;
    const QString s = text ? v.toString() : QString();
    if (isDateType(t)) {
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) return v;
        namespace dt = ado::datetext;
        if (text) {
            const QString trimmed = s.trimmed();
            dt::Parts p;
            // Blank text becomes the first of January 1900, as SQL Server converts an empty string
            // to datetime.
            if (trimmed.isEmpty()) return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
            // The order matters: the ISO form is tried first, then the day-first one, and the
            // compact one only for text that the day-first parser did not take for a date at all.
            // A date it found out of range is reported as such and not tried again.
            if (dt::parseIso(trimmed, p)) return dt::toDateTime(p);
            dt::DayFirst r = dt::parseDayFirst(trimmed, p);
            if (r == dt::DayFirst::NotADate) r = dt::parseCompact(trimmed, p, false);
            if (r == dt::DayFirst::Valid) return dt::toDateTime(p);
            if (r == dt::DayFirst::OutOfRange) {
                refusal = {native::DateOutOfRange, QStringLiteral("The conversion of a varchar data type to a datetime "
                                                                  "data type resulted in an out-of-range value.")};
            } else {
                refusal = {native::NotADate,
                           QStringLiteral("Conversion failed when converting date and/or time from character string.")};
            }
            return v;
        }
        bool ok = false;
        const double days = v.toDouble(&ok);
        // A number is taken as a count of days; a value that gives no number passes unchanged, for
        // the server to judge.
        return ok ? QVariant(dt::toDateTime(dt::fromDays1900(days))) : v;
    }
    if (isIntegerType(t)) {
        if (text) {
            const QString trimmed = s.trimmed();
            // Blank text is 0 for an integer column, following the server's conversion. Text with
            // decimals, such as "12.5", is refused, whereas the number 12.9 is cut to 12 below.
            if (trimmed.isEmpty()) return qint64(0);
            bool ok = false;
            const qint64 i = trimmed.toLongLong(&ok);
            if (ok) return i;
            refusal = {245,
                       QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.").arg(s)};
            return v;
        }
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return qint64(std::trunc(v.toDouble())); // toward zero, as the server converts
        if (v.typeId() == QMetaType::Bool) return qint64(v.toBool() ? 1 : 0);
        return v;
    }
    if (isDecimalType(t) || isFloatType(t)) {
        if (!text) return v.typeId() == QMetaType::Bool ? QVariant(v.toBool() ? 1.0 : 0.0) : v;
        const QString trimmed = s.trimmed();
        // Only the floating types take blank text as 0; for the decimal ones it fails the
        // conversion below and is refused with 8114, as on the server.
        if (trimmed.isEmpty() && isFloatType(t)) return 0.0;
        bool ok = false;
        const double d = trimmed.toDouble(&ok);
        if (ok) return d;
        refusal = {8114, QStringLiteral("Error converting data type varchar to %1.")
                             .arg(isFloatType(t) ? QStringLiteral("float") : QStringLiteral("numeric"))};
        return v;
    }
    if (t == adBoolean && text) {
        const QString trimmed = s.trimmed();
        if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        bool ok = false;
        const double d = trimmed.toDouble(&ok);
        // Any number other than zero is true, so "-1" and "2" both give true.
        if (ok) return d != 0;
        refusal = {245, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type bit.").arg(s)};
        return v;
    }
    return v;
}

} // namespace

// Writes the pending edit: an INSERT for a new row, an UPDATE by key for a changed one. Does
// nothing when no edit is pending. The edit is closed only on the last lines, so any failure
// before them leaves it pending for a correction or CancelUpdate.
void Recordset::Update() {
    requireOpen();
    if (m_editMode == 0) return;
    requireUpdatable();
    const size_t n = m_data.columns.size();
    QStringList cols;
    QVariantList values;
    for (size_t i = 0; i < n; ++i) {
        // Columns never assigned stay out of the statement, so an INSERT leaves them to the
        // table's defaults and an UPDATE does not overwrite what others changed in them meanwhile.
        if (!m_editTouched[i]) continue;
        Refusal refusal;
        const QVariant v = toFieldType(m_editBuffer[i], m_data.columns[i], refusal);
        if (refusal.native) {
            // nothing is written and the edit stays pending, as after any refused Update
            Error e;
            // The cast through int keeps the sign where long has 64 bits: the value is
            // -2147217913, the number programs compare with, and not 2147749383.
            e.Number = static_cast<long>(static_cast<int>(0x80040E07));
            e.Description = refusal.message;
            e.NativeError = refusal.native;
            e.SQLState = refusal.native == native::DateOutOfRange ? QStringLiteral("22008")
                         : refusal.native == native::NotADate     ? QStringLiteral("22007")
                                                                  : QStringLiteral("22018");
            e.Source = QStringLiteral("Microsoft OLE DB Provider for SQL Server");
            m_conn->Errors().Clear();
            m_conn->Errors().Add(e);
            throw base::VbError(e.Number, e.Description, e.Source);
        }
        // The converted value replaces the typed one, so the local row holds what was sent.
        m_editBuffer[i] = v;
        cols << quotedColumn(int(i));
        values << v;
    }
    if (m_editMode == 2) {
        QString sql;
        if (cols.isEmpty()) {
            // With no column assigned an empty column list would not be valid SQL, so this form
            // inserts a row made of defaults.
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(bracket(m_table));
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(bracket(m_table), cols.join(u','), marks.join(u','));
        }
        // The program gave the key itself, so it is known without asking the engine. A key
        // assigned as Null does not count, since the engine may then supply it.
        const bool typedKey = m_keyColumn >= 0 && m_editTouched[size_t(m_keyColumn)] &&
                              !base::IsNullOrEmpty(m_editBuffer[size_t(m_keyColumn)]);
        const QString idEnLote = typedKey ? QString() : m_conn->backend()->identityInSameBatch();
        QVariant key;
        if (typedKey) {
            m_conn->Execute(sql, values);
            key = m_editBuffer[size_t(m_keyColumn)];
        } else if (!idEnLote.isEmpty()) {
            // the new row's id comes back from the insert's own batch
            auto id = m_conn->Execute(sql + QStringLiteral("; ") + idEnLote, values);
            // RecordCount is -1 for a closed recordset, so a batch that answered no rows leaves
            // the key empty and raises nothing here.
            if (id->RecordCount() > 0) key = id->value(0L, 0);
            bool entero = false;
            const qlonglong n = key.toLongLong(&entero);
            // The engine may hand the id over in another numeric type; as a plain integer it
            // compares with the key column like any other key.
            if (entero) key = n;
        } else {
            m_conn->Execute(sql, values);
            // Must follow the insert directly, as another insert on the connection could change
            // the identity it answers.
            key = m_conn->backend()->lastIdentity();
        }
        // Starts from the values written, and the re-read replaces those it can match, which
        // brings in defaults and the generated id. If the row cannot be found again, the written
        // values stay.
        std::vector<QVariant> cells = m_editBuffer;
        // the key as the engine keeps it (a fixed-width code with its blanks)
        if (reReadRow(key, cells) && typedKey) key = cells[size_t(m_keyColumn)];
        // The new row goes to the end of the local rows, whatever the query's order, and its key
        // to the end of m_rowKeys, so both keep the same numbering.
        m_data.cells.insert(m_data.cells.end(), cells.begin(), cells.end());
        m_rowKeys.push_back(key);
        m_pos = m_data.rowCount() - 1;
    } else {
        if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString& c : cols) sets << c + QStringLiteral(" = ?");
            // Added after the column values because its mark, in the WHERE, is the last one in the
            // statement.
            values << m_rowKeys[size_t(m_pos)];
            const QString sql =
                QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(bracket(m_table), sets.join(u','), m_keyExpr);
            // Starts at -1 so that only a reported 0 is taken as a sign that the row is gone.
            long affected = -1;
            m_conn->Execute(sql, values, &affected);
            // the edit stays pending, as the server's copy of the row is not what it was (some
            // engines count only the rows whose values changed, so the row is looked for first)
            if (affected == 0 && !rowExists(m_rowKeys[size_t(m_pos)])) raiseRowNotFound();
            // The row now answers to its new key; with the old one kept, the next Update or Delete
            // would not find it.
            if (m_keyColumn >= 0 && m_editTouched[size_t(m_keyColumn)])
                m_rowKeys[size_t(m_pos)] = m_editBuffer[size_t(m_keyColumn)];
        }
        // Unlike an added row, a changed one is not read back, so values the server alters on its
        // own show only after a Requery.
        std::copy(m_editBuffer.begin(), m_editBuffer.end(), m_data.cells.begin() + long(size_t(m_pos) * n));
    }
    m_editMode = 0;
    m_editBuffer.clear();
    m_editTouched.clear();
}

void Recordset::CancelUpdate() {
    requireOpen();
    // Returns to the row that was current before AddNew. For a changed row the position never
    // moved, and dropping the buffer is enough.
    if (m_editMode == 2) m_pos = m_posBeforeAdd;
    m_editMode = 0;
    m_editBuffer.clear();
    m_editTouched.clear();
}

// On a row still being added there is nothing in the table to delete, so the new row is just
// dropped. On a stored row, unwritten changes are discarded first.
void Recordset::Delete(int) {
    requireUpdatable();
    if (m_editMode == 2) {
        CancelUpdate();
        return;
    }
    m_editMode = 0;
    requireCurrent();
    m_data.unpack();
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(bracket(m_table), m_keyExpr);
    long affected = -1;
    m_conn->Execute(sql, {m_rowKeys[size_t(m_pos)]}, &affected);
    // Raised before the local copy is touched, so a row that somebody else already removed stays
    // in the recordset until a Requery.
    if (affected == 0) raiseRowNotFound();
    const size_t n = m_data.columns.size();
    m_data.cells.erase(m_data.cells.begin() + long(size_t(m_pos) * n), m_data.cells.begin() + long(size_t(m_pos) * n + n));
    // Cells and key leave together, or every later row would be paired with its neighbour's key.
    m_rowKeys.erase(m_rowKeys.begin() + m_pos);
    // The position now holds the following row. The flag keeps that row from being read or edited
    // as if it were the deleted one until the program moves.
    m_afterDelete = true;
}

} // namespace ado
