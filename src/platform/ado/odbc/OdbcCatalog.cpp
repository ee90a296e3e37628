/*
 * Answers questions about the connected database from the ODBC catalog: tables and columns as ADO
 * schema rowsets, one column that can name a row, the current database and the last generated id.
 * The catalog functions run through catalogCall(), which gives each call its own statement and
 * reads the answer with readResult(); callers then pick cells by the column positions ODBC fixes
 * for each function. What open() learned about the driver steers it all: m_narrow picks the text
 * encoding, m_escape and m_quote the spelling of names, m_catalogs and m_dbms which questions make
 * sense. schema() and setDefaultDatabase() raise their failures, while the row key and identity
 * lookups answer empty or Null and leave the connection's errors alone.
 */
#include "platform/ado/odbc/OdbcBackendInternal.h"
#include <algorithm>

namespace ado::odbc::detail {

// ---------------------------------------------------------------------------------------------
// Schema

QString OdbcBackend::pattern(const QString& name) const {
    // Without an escape character the name goes out as it is, so "_" and "%" still act as
    // wildcards and callers must compare the returned names themselves.
    if (m_escape.isEmpty()) return name;
    QString out;
    for (const QChar c : name) {
        // The escape character is itself escaped, or it would swallow the character after it. With
        // "\" as escape, TA_X becomes TA\_X.
        if (c == QLatin1Char('_') || c == QLatin1Char('%') || QString(c) == m_escape) out += m_escape;
        out += c;
    }
    return out;
}

// Runs the catalog function that call makes on the handle it is given. False does not always mean
// a recorded error: an answer without columns also gives false and adds nothing, so callers look
// at the error count before raising.
template <typename Call>
bool OdbcBackend::catalogCall(Call call, ResultSet& out, Errors& errors) {
    SQLHSTMT raw = nullptr;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &raw);
    if (!SQL_SUCCEEDED(rc)) {
        // No statement exists yet, so the diagnostics of a failed allocation are read from the
        // connection handle.
        record(rc == SQL_INVALID_HANDLE ? rc : SQL_ERROR, SQL_HANDLE_DBC, m_dbc, errors);
        return false;
    }
    // From here the handle is freed on every return, which also closes the cursor left open by the
    // catalog function.
    StatementHandle stmt(raw);
    rc = call(stmt.get());
    if (!SQL_SUCCEEDED(rc)) {
        record(rc == SQL_SUCCESS_WITH_INFO ? SQL_ERROR : rc, SQL_HANDLE_STMT, stmt.get(), errors);
        return false;
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt.get(), &columns);
    // The lost-link flag is dropped here: a link that breaks during a catalog read is reported as
    // a failure, and this function does not repeat the call.
    bool lost = false;
    return columns > 0 && readResult(stmt.get(), columns, out, errors, lost);
}

namespace {

// Arguments of a catalog function: null for "any", else the text in the connection's encoding.
struct CatalogArg {
    bool given = false;
    QString text;
    QByteArray utf8;
    // These pointers lead into the object's own buffers, so the CatalogArg must outlive the ODBC
    // call and stay unchanged until it returns.
    SQLCHAR* narrow() { return given ? reinterpret_cast<SQLCHAR*>(utf8.data()) : nullptr; }
    SQLWCHAR* wideText() { return given ? const_cast<SQLWCHAR*>(wide(text)) : nullptr; }
    // The texts are null-terminated, so SQL_NTS spares a length that would differ between UTF-8
    // bytes and UTF-16 units.
    SQLSMALLINT len() const { return given ? SQL_NTS : 0; }
};

// Both encodings are prepared because the choice between the narrow and the wide call is made
// later, from m_narrow. An argument not given becomes a null pointer, which differs from an empty
// string: to the catalog functions an empty owner can mean "objects without an owner".
CatalogArg arg(const QString& s, bool given) {
    CatalogArg a;
    a.given = given;
    a.text = s;
    a.utf8 = s.toUtf8();
    return a;
}

// An entry that is absent, null or only blanks comes back empty, which callers take as "no
// restriction". Callers may therefore pass a list shorter than four entries.
QString restriction(const QVariantList& r, int i) {
    if (i >= r.size() || base::IsNullOrEmpty(r.at(i))) return QString();
    return r.at(i).toString().trimmed();
}

ColumnInfo schemaColumn(const QString& name, int type) {
    ColumnInfo c;
    c.name = name;
    c.type = type;
    c.definedSize = odbc::definedSizeFor(type, 128);
    return c;
}

// Cells lie row after row in one flat list: with 5 columns, row 2 and column 3 is cell 2 * 5 + 3 =
// 13. A column the driver did not deliver reads as Null, since drivers may return fewer than
// expected; the row is not checked and must be below rowCount().
QVariant cell(const ResultSet& rs, long row, int col) {
    if (col >= static_cast<int>(rs.columns.size())) return base::Null();
    return rs.cells[static_cast<size_t>(row) * rs.columns.size() + static_cast<size_t>(col)];
}

// "[dbo].[TA_X]" / "dbo.TA_X" -> owner "dbo", table "TA_X".
void splitTableName(const QString& name, QString& owner, QString& table) {
    QString t = name.trimmed();
    const int dot = t.lastIndexOf(QLatin1Char('.'));
    // The cut is at the last dot, so "db.dbo.TA_X" first gives "db.dbo" as owner.
    owner = dot >= 0 ? t.left(dot) : QString();
    table = dot >= 0 ? t.mid(dot + 1) : t;
    auto unquote = [](QString s) {
        s = s.trimmed();
        if ((s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))) ||
            (s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))))
            s = s.mid(1, s.size() - 2);
        return s;
    };
    // Only the last part of the owner is kept, so "db.dbo" becomes "dbo" and the database name is
    // dropped.
    owner = unquote(owner.section(QLatin1Char('.'), -1));
    table = unquote(table);
}

} // namespace

// Restrictions come by position: catalog, owner, table, then table type or column name. Raises on
// a closed connection, on another schema kind and on a failed catalog call; no match gives a
// result with its columns and no rows.
ResultSet OdbcBackend::schema(int schemaKind, const QVariantList& restrictions, Errors& errors) {
    requireOpen(errors);
    const int before = errors.Count();
    if (schemaKind != adSchemaTables && schemaKind != adSchemaColumns) {
        errors.Add({kFeatureNotAvailable, QStringLiteral("El esquema pedido no está disponible en esta conexión."),
                    QString(), 0, m_source});
        raiseFirstSince(errors, before);
    }
    const bool tables = schemaKind == adSchemaTables;
    const QString catalog = m_catalogs ? restriction(restrictions, 0) : QString();
    const QString owner = restriction(restrictions, 1);
    const QString table = restriction(restrictions, 2);
    const QString fourth = restriction(restrictions, 3); // table type, or column name

    // Catalog functions take patterns ("_" and "%" are wildcards) while the restrictions are exact
    // names: the names go escaped, and the rows are filtered by exact name afterwards.
    const auto fetch = [&](bool escaped) {
        CatalogArg a1 = arg(catalog, !catalog.isEmpty());
        CatalogArg a2 = arg(owner, !owner.isEmpty());
        CatalogArg a3 = arg(escaped ? pattern(table) : table, !table.isEmpty());
        // For tables the fourth argument is a list of table types, not a pattern, so it is never
        // escaped.
        CatalogArg a4 = arg(escaped && !tables ? pattern(fourth) : fourth, !fourth.isEmpty());
        ResultSet raw;
        const bool ok = catalogCall(
            [&](SQLHSTMT h) -> SQLRETURN {
                if (tables)
                    return m_narrow ? SQLTables(h, a1.narrow(), a1.len(), a2.narrow(), a2.len(), a3.narrow(), a3.len(),
                                                a4.narrow(), a4.len())
                                    : SQLTablesW(h, a1.wideText(), a1.len(), a2.wideText(), a2.len(), a3.wideText(),
                                                 a3.len(), a4.wideText(), a4.len());
                return m_narrow ? SQLColumns(h, a1.narrow(), a1.len(), a2.narrow(), a2.len(), a3.narrow(), a3.len(),
                                             a4.narrow(), a4.len())
                                : SQLColumnsW(h, a1.wideText(), a1.len(), a2.wideText(), a2.len(), a3.wideText(), a3.len(),
                                              a4.wideText(), a4.len());
            },
            raw, errors);
        // A failure that recorded nothing, such as an answer without columns, counts as an empty
        // result.
        if (!ok && errors.Count() > before) raiseFirstSince(errors, before);
        return ok ? raw : ResultSet();
    };
    // Keeps a row only if its table name (column 2) and, when given, its type or column name
    // (column 3) equal the restriction, ignoring case. "BASE TABLE" counts as "TABLE", so asking
    // for "TABLE" works with drivers that use either word.
    const auto wanted = [&](long r, const ResultSet& raw) {
        if (!table.isEmpty() && cell(raw, r, 2).toString().compare(table, Qt::CaseInsensitive) != 0) return false;
        if (fourth.isEmpty()) return true;
        QString v = cell(raw, r, 3).toString();
        if (tables && v.compare(QLatin1String("BASE TABLE"), Qt::CaseInsensitive) == 0) v = QStringLiteral("TABLE");
        return v.compare(fourth, Qt::CaseInsensitive) == 0;
    };
    // The first pass only looks for one matching row, to decide on the second request. That
    // request can bring extra rows, as TAXX for TA_X, which the loops below drop by calling
    // wanted() again.
    ResultSet raw = fetch(true);
    bool any = false;
    for (long r = 0; r < raw.rowCount() && !any; ++r) any = wanted(r, raw);
    // A driver that names an escape character its catalog procedures then ignore finds nothing
    // with escaped names: ask again with the plain ones.
    if (!any && !m_escape.isEmpty() && (pattern(table) != table || (!tables && pattern(fourth) != fourth)))
        raw = fetch(false);

    ResultSet out;
    if (tables) {
        for (const char* n : {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "DESCRIPTION"})
            out.columns.push_back(schemaColumn(QString::fromLatin1(n), adVarWChar));
        // Each row must add exactly one cell per column declared above, in the same order; one too
        // many or too few would shift every later row.
        for (long r = 0; r < raw.rowCount(); ++r) {
            if (!wanted(r, raw)) continue;
            QString type = cell(raw, r, 3).toString();
            if (type.compare(QLatin1String("BASE TABLE"), Qt::CaseInsensitive) == 0) type = QStringLiteral("TABLE");
            out.cells.push_back(cell(raw, r, 0));
            out.cells.push_back(cell(raw, r, 1));
            out.cells.push_back(cell(raw, r, 2));
            out.cells.push_back(type);
            out.cells.push_back(cell(raw, r, 4));
        }
        return out;
    }

    const std::pair<const char*, int> cols[] = {
        {"TABLE_CATALOG", adVarWChar},     {"TABLE_SCHEMA", adVarWChar},
        {"TABLE_NAME", adVarWChar},        {"COLUMN_NAME", adVarWChar},
        {"ORDINAL_POSITION", adInteger},   {"COLUMN_HASDEFAULT", adBoolean},
        {"COLUMN_DEFAULT", adVarWChar},    {"IS_NULLABLE", adBoolean},
        {"DATA_TYPE", adUnsignedSmallInt}, {"CHARACTER_MAXIMUM_LENGTH", adInteger},
        {"NUMERIC_PRECISION", adInteger},  {"NUMERIC_SCALE", adSmallInt},
    };
    for (const auto& [n, t] : cols) out.columns.push_back(schemaColumn(QString::fromLatin1(n), t));
    // The ordinal is the 17th column of the SQLColumns answer in ODBC 3. A driver that returns
    // fewer columns gets the row's place in its answer instead, counted from 1.
    const bool hasOrdinal = raw.columns.size() >= 17;
    for (long r = 0; r < raw.rowCount(); ++r) {
        if (!wanted(r, raw)) continue;
        const int adoType = odbc::adoTypeFor(cell(raw, r, 4).toInt(), cell(raw, r, 5).toString());
        // ODBC has one size column for both meanings: it goes to the maximum length for text and
        // binary types and to the precision for numeric ones. An adNumeric column with size 18 and
        // 2 decimal digits gives length Null, precision 18, scale 2; an integer column gives Null
        // in all three.
        const QVariant size = cell(raw, r, 6);
        const QVariant def = cell(raw, r, 12);
        const bool isText = adoType == adChar || adoType == adVarChar || adoType == adLongVarChar || adoType == adWChar ||
                            adoType == adVarWChar || adoType == adLongVarWChar || adoType == adBinary ||
                            adoType == adVarBinary || adoType == adLongVarBinary;
        const bool isNumeric = adoType == adNumeric || adoType == adCurrency;
        out.cells.push_back(cell(raw, r, 0));
        out.cells.push_back(cell(raw, r, 1));
        out.cells.push_back(cell(raw, r, 2));
        out.cells.push_back(cell(raw, r, 3));
        out.cells.push_back(hasOrdinal ? cell(raw, r, 16) : QVariant(static_cast<qint64>(r + 1)));
        out.cells.push_back(!base::IsNullOrEmpty(def));
        out.cells.push_back(def);
        // Only a definite "no nulls" makes the column not nullable; when the driver answers
        // "unknown", it is reported as nullable.
        out.cells.push_back(cell(raw, r, 10).toInt() != SQL_NO_NULLS);
        out.cells.push_back(static_cast<qint64>(adoType));
        out.cells.push_back(isText && !base::IsNullOrEmpty(size) ? size : base::Null());
        out.cells.push_back(isNumeric && !base::IsNullOrEmpty(size) ? size : base::Null());
        out.cells.push_back(isNumeric ? cell(raw, r, 8) : base::Null());
    }
    return out;
}

// A quote character inside the name is doubled so it cannot end the name early: on SQL Server a]b
// becomes [a]]b], where only the closing bracket needs it.
QString OdbcBackend::quoteName(QString name) const {
    if (m_sqlServer) {
        name.replace(QLatin1Char(']'), QStringLiteral("]]"));
        return QLatin1Char('[') + name + QLatin1Char(']');
    }
    if (m_quote.trimmed().isEmpty()) return name; // the driver has no quoting of names
    name.replace(m_quote, m_quote + m_quote);
    return m_quote + name + m_quote;
}

// The recordset names a row by one expression: it selects it beside the row and finds the row
// again with "expression = ?", and it names a row it has just inserted by lastIdentity(). So the
// answer is one column that is unique per row and, wherever the table allows it, the one
// lastIdentity() answers for: SQLite's row id; else an identity column; else the primary key when
// it has one column; else the driver's best row identifier. A key of several columns cannot be
// named so: such a table is not updatable.
QString OdbcBackend::rowKeyExpression(const QString& tableName, Errors&) {
    // An empty answer stands for "no usable key" throughout this method, a closed connection
    // included.
    if (!m_dbc || tableName.trimmed().isEmpty()) return QString();
    QString owner, table;
    splitTableName(tableName, owner, table);
    CatalogArg a1 = arg(QString(), false);
    CatalogArg a2 = arg(owner, !owner.isEmpty());
    CatalogArg a3 = arg(table, true);
    // A table whose keys cannot be read is simply not updatable; that is no failure of the
    // statement that opened it, so nothing reaches the connection's errors.
    Errors quiet;

    // The row identifier must be a single row, since several would mean a key of several columns.
    // SQL_SCOPE_SESSION asks for one that stays valid for the whole session, and SQL_NO_NULLS
    // leaves out columns that can be null, which "expression = ?" could not find.
    const auto bestRowId = [&]() -> QString {
        ResultSet best;
        if (!catalogCall(
                [&](SQLHSTMT h) {
                    return m_narrow ? SQLSpecialColumns(h, SQL_BEST_ROWID, a1.narrow(), a1.len(), a2.narrow(), a2.len(),
                                                        a3.narrow(), a3.len(), SQL_SCOPE_SESSION, SQL_NO_NULLS)
                                    : SQLSpecialColumnsW(h, SQL_BEST_ROWID, a1.wideText(), a1.len(), a2.wideText(), a2.len(),
                                                         a3.wideText(), a3.len(), SQL_SCOPE_SESSION, SQL_NO_NULLS);
                },
                best, quiet) ||
            best.rowCount() != 1)
            return QString();
        const QString name = cell(best, 0, 1).toString();
        // A pseudo column (SQLite's _ROWID_, Oracle's ROWID) is named as it is; a real column is quoted.
        return cell(best, 0, 7).toInt() == SQL_PC_PSEUDO ? name : quoteName(name);
    };

    if (m_dbms.contains(QLatin1String("sqlite"), Qt::CaseInsensitive)) {
        // Every ordinary SQLite table has its row id, and last_insert_rowid() names it; views are
        // not updatable, and a table without row ids is named by its primary key below.
        Errors scratch;
        bool keyed = false;
        try {
            const StatementResult r = execute(
                QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {table}, 0, scratch);
            if (r.hasRows && r.rows.rowCount() == 1 && r.rows.cells[0].toString() == QLatin1String("table")) {
                if (!r.rows.cells[1].toString().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive))
                    return QStringLiteral("rowid");
                // A table without row ids goes on to the primary key lookup. A view, an unknown
                // name or a failed query leaves keyed false and ends with no key.
                keyed = true;
            }
        } catch (const base::VbError&) {
        }
        if (!keyed) return QString();
    }

    // The driver returns one row per key column, so the size of this list tells a simple key from
    // a composite one.
    QStringList primary;
    ResultSet keys;
    if (catalogCall(
            [&](SQLHSTMT h) {
                return m_narrow
                           ? SQLPrimaryKeys(h, a1.narrow(), a1.len(), a2.narrow(), a2.len(), a3.narrow(), a3.len())
                           : SQLPrimaryKeysW(h, a1.wideText(), a1.len(), a2.wideText(), a2.len(), a3.wideText(), a3.len());
            },
            keys, quiet))
        for (long r = 0; r < keys.rowCount(); ++r) primary << cell(keys, r, 3).toString();

    // SQLColumns reads the table name as a pattern, unlike the key and row identifier functions,
    // which take it literally; only this call gets the escaped name.
    CatalogArg a3p = arg(pattern(table), true);
    ResultSet columns;
    QStringList identity;
    if (catalogCall(
            [&](SQLHSTMT h) {
                return m_narrow
                           ? SQLColumns(h, a1.narrow(), a1.len(), a2.narrow(), a2.len(), a3p.narrow(), a3p.len(), nullptr, 0)
                           : SQLColumnsW(h, a1.wideText(), a1.len(), a2.wideText(), a2.len(), a3p.wideText(), a3p.len(),
                                         nullptr, 0);
            },
            columns, quiet)) {
        for (long r = 0; r < columns.rowCount(); ++r) {
            if (cell(columns, r, 2).toString().compare(table, Qt::CaseInsensitive) != 0) continue;
            // Identity columns are recognised by the type name the driver reports, such as "int
            // identity" on SQL Server.
            const QString type = cell(columns, r, 5).toString().toLower();
            if (type.contains(QLatin1String("identity")) || type.contains(QLatin1String("auto_increment")) ||
                type.contains(QLatin1String("autoincrement")))
                identity << cell(columns, r, 3).toString();
        }
    }
    if (identity.size() == 1) return quoteName(identity.front());
    if (primary.size() == 1) return quoteName(primary.front());
    // A composite key ends the search here, without asking for the best row identifier.
    if (primary.size() > 1) return QString();
    return bestRowId();
}

// The driver is asked first, so a database changed by a statement is seen too; the stored name
// serves when the link is closed, the driver has no catalogs or the question fails.
QString OdbcBackend::defaultDatabase() const {
    if (m_dbc && m_catalogs) {
        SQLINTEGER len = 0;
        if (m_narrow) {
            char buf[512] = {};
            if (SQL_SUCCEEDED(SQLGetConnectAttr(m_dbc, SQL_ATTR_CURRENT_CATALOG, buf, sizeof buf, &len)))
                return QString::fromUtf8(buf, std::clamp<SQLINTEGER>(len, 0, sizeof buf - 1));
        } else {
            SQLWCHAR buf[512] = {};
            if (SQL_SUCCEEDED(SQLGetConnectAttrW(m_dbc, SQL_ATTR_CURRENT_CATALOG, buf, sizeof buf, &len)))
                return fromWide(buf, std::clamp<SQLINTEGER>(len / 2, 0, 511));
        }
    }
    return m_defaultDb;
}

void OdbcBackend::setDefaultDatabase(const QString& db, Errors& errors) {
    requireOpen(errors);
    // With no catalogs or a blank name there is nothing to switch, so the name is only remembered.
    if (!m_catalogs || db.trimmed().isEmpty()) {
        m_defaultDb = db;
        return;
    }
    const int before = errors.Count();
    SQLRETURN rc;
    if (m_narrow) {
        QByteArray utf8 = db.toUtf8();
        rc = SQLSetConnectAttr(m_dbc, SQL_ATTR_CURRENT_CATALOG, utf8.data(), static_cast<SQLINTEGER>(utf8.size()));
    } else {
        // This length is in bytes even in the wide call: a name of 6 characters is passed as 12.
        rc = SQLSetConnectAttrW(m_dbc, SQL_ATTR_CURRENT_CATALOG, const_cast<SQLWCHAR*>(wide(db)),
                                static_cast<SQLINTEGER>(db.size() * 2));
    }
    if (SQL_SUCCEEDED(rc)) {
        m_defaultDb = db;
        return;
    }
    // Reading diagnostics does not remove them, so record() can read the same ones again below.
    const QList<Diagnostic> d = diagnostics(SQL_HANDLE_DBC, m_dbc);
    if (!d.isEmpty() && (d.first().sqlState == QLatin1String("HYC00") || d.first().sqlState == QLatin1String("HY092"))) {
        m_defaultDb = db; // the driver has no catalogs to switch
        return;
    }
    // record() ignores codes it does not know, so any other failure is passed as SQL_ERROR. That
    // guarantees at least one new entry, which raiseFirstSince() needs to have something to raise.
    // The remembered name stays as it was.
    record(rc == SQL_INVALID_HANDLE ? rc : SQL_ERROR, SQL_HANDLE_DBC, m_dbc, errors);
    raiseFirstSince(errors, before);
}

// On SQL Server @@IDENTITY answers the last id given in the session, by a trigger in another
// table too; SCOPE_IDENTITY() in the insert's own batch answers the insert's.
QString OdbcBackend::identityInSameBatch() const {
    return m_sqlServer ? QStringLiteral("SELECT SCOPE_IDENTITY()") : QString();
}

// The answer belongs to the session, so ask on the same connection and before another insert
// replaces it. Null means no id is known: closed link, Oracle, or an engine that refuses the
// query.
QVariant OdbcBackend::lastIdentity() {
    if (!m_dbc) return base::Null();
    const QString dbms = m_dbms.toLower();
    QString sql = QStringLiteral("SELECT @@IDENTITY");
    if (dbms.contains(QLatin1String("sqlite"))) sql = QStringLiteral("SELECT last_insert_rowid()");
    else if (dbms.contains(QLatin1String("mysql")) || dbms.contains(QLatin1String("mariadb")))
        sql = QStringLiteral("SELECT LAST_INSERT_ID()");
    else if (dbms.contains(QLatin1String("oracle"))) return base::Null();
    Errors quiet;
    try {
        const StatementResult r = execute(sql, {}, 0, quiet);
        if (r.hasRows && r.rows.rowCount() > 0 && !r.rows.columns.empty()) return r.rows.cells.front();
    } catch (const base::VbError&) {
    }
    return base::Null();
}

} // namespace ado::odbc::detail
