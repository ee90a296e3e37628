/*
 * Runs SQL text through an ODBC connection and turns what comes back into column descriptions and
 * QVariant cells. execute sets the lock wait, decides whether the text goes out whole or in
 * pieces, and hands each piece to runOne, which binds the parameters, runs the statement and walks
 * through its results. Rows are read by readResult, which describes the columns first and then
 * fetches cell by cell through readValue, readText and readBinary. Errors gather in the caller's
 * list, and execute raises only those added since it began. The bool that runOne returns tells
 * whether the link survived, not whether the SQL succeeded.
 */
#include "platform/ado/odbc/OdbcBackendInternal.h"
#include "platform/ado/BusyWait.h"
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace ado::odbc::detail {

// Chooses how readValue asks the driver for a cell, from the SQL type the driver reports. Decimals
// and GUIDs have their own kinds but are read as text and shaped by convertText afterwards. A type
// not listed is read as text too, so an unfamiliar column still yields a value.
static Fetch fetchFor(int sqlType) {
    switch (sqlType) {
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_TINYINT:
    case SQL_BIGINT: return Fetch::Int;
    case SQL_BIT: return Fetch::Bit;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_REAL: return Fetch::Double;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return Fetch::Decimal;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case -155: return Fetch::Timestamp;
    case SQL_TYPE_DATE:
    case SQL_DATE: return Fetch::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case -154: return Fetch::Time;
    case SQL_GUID: return Fetch::Guid;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return Fetch::Binary;
    default: return Fetch::Text;
    }
}

// Tries a 64-bit integer first, then a double, and at last hands the text back unchanged. "12"
// becomes the integer 12 and "12.50" the double 12.5. Digits too long for 64 bits fail the integer
// parse and fall through to the double, which keeps the size but not every digit.
static QVariant numberFromText(const QString& text, bool integral) {
    bool ok = false;
    if (integral || !text.contains(QLatin1Char('.'))) {
        const qint64 n = text.trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    const double d = text.trimmed().toDouble(&ok);
    if (ok) return d;
    return text;
}

// Gives a GUID one spelling, in braces and upper case, so that the same value compares equal
// whichever way the driver wrote it. Text that does not have the shape of a GUID is returned as it
// came, without even being trimmed.
static QString guidText(const QString& text) {
    static const QRegularExpression bare(
        QStringLiteral(R"(^\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\}?$)"));
    const QString t = text.trimmed();
    if (!bare.match(t).hasMatch()) return text;
    QString inner = t;
    if (inner.startsWith(QLatin1Char('{'))) inner = inner.mid(1, inner.size() - 2);
    return QLatin1Char('{') + inner.toUpper() + QLatin1Char('}');
}

// Tries the formats from the longest to the shortest, each on as many leading characters as the
// format has, so finer digits and suffixes are dropped. "2024-05-01T10:20:30.1234567" is cut to 23
// characters and gives 123 ms. Putting a shorter format first would lose the time of day.
static QVariant dateFromText(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t.left(QString::fromLatin1(f).size()), QString::fromLatin1(f));
        // The length test keeps a short text from passing for a longer format. "2024-05-01
        // 10:20:30.5" has 21 characters, fewer than the 23 of the first format, so the second one
        // takes it and the half second is lost.
        if (dt.isValid() && t.size() >= QString::fromLatin1(f).size()) return dt;
    }
    return text;
}

// Drivers that keep declared types as text hand numbers and dates over as text: give them the
// form the column's type promises when the text allows it.
static QVariant convertText(const QString& text, int adoType, int scale) {
    switch (adoType) {
    // The text decides more than the scale does: "12" in a column of scale 2 has no point and
    // comes out as an integer, while "12.00" in the same column comes out as a double.
    case adNumeric: return numberFromText(text, scale == 0 && !text.contains(QLatin1Char('.')));
    case adCurrency:
    case adDouble:
    case adSingle: {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        return ok ? QVariant(d) : QVariant(text);
    }
    case adInteger:
    case adSmallInt:
    case adUnsignedTinyInt:
    case adBigInt: {
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        return ok ? QVariant(n) : QVariant(text);
    }
    case adBoolean: {
        const QString t = text.trimmed();
        // Just "1" and "0" count as booleans. Other words, "true" among them, stay text.
        if (t == QLatin1String("1")) return true;
        if (t == QLatin1String("0")) return false;
        return text;
    }
    case adDBTimeStamp:
    case adDBDate: return dateFromText(text);
    case adGUID: return guidText(text);
    default: return text;
    }
}

// A bound parameter's value and indicator; the buffers live until the statement has run.
struct ParamBuffer {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    // Counts bytes for narrow text and binary but characters for wide text. The default of 1 is
    // what a bit parameter uses.
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    QByteArray data;
    // Byte length of text or binary, or SQL_NULL_DATA for a null. It stays 0 for the fixed-size
    // types, whose length the driver knows from cType. The driver keeps its address from the bind
    // to the execution.
    SQLLEN indicator = 0;
};

template <typename T>
QByteArray bytesOf(const T& v) {
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

// Picks the C type, SQL type and size for one parameter from the type the QVariant holds. It binds
// nothing: runOne does that once all the buffers are in place.
static ParamBuffer makeParam(const QVariant& v, bool narrow) {
    ParamBuffer p;
    auto text = [&](const QString& s) {
        if (narrow) {
            p.data = s.toUtf8();
            p.cType = SQL_C_CHAR;
            p.sqlType = p.data.size() > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
            p.columnSize = static_cast<SQLULEN>(std::max<qsizetype>(1, p.data.size()));
        } else {
            // The size is doubled because a QString holds two-byte UTF-16 units. "año" gives 6
            // bytes with a column size of 3 here, and 4 bytes with a column size of 4 on the
            // narrow path, where ñ takes two bytes in UTF-8.
            p.data = QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
            p.cType = SQL_C_WCHAR;
            p.sqlType = s.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            // The column size is at least 1, even for empty text, because drivers may refuse a
            // size of zero for a varying type. The indicator still says 0 bytes.
            p.columnSize = static_cast<SQLULEN>(std::max<qsizetype>(1, s.size()));
        }
        p.indicator = p.data.size();
    };
    // Tested before the type switch, so a null is sent as a one-character text type whatever type
    // the variant was meant to have.
    if (base::IsNullOrEmpty(v) || v.isNull()) {
        p.cType = narrow ? SQL_C_CHAR : SQL_C_WCHAR;
        p.sqlType = narrow ? SQL_VARCHAR : SQL_WVARCHAR;
        p.columnSize = 1;
        p.indicator = SQL_NULL_DATA;
        return p;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: {
        const unsigned char b = v.toBool() ? 1 : 0;
        p.cType = SQL_C_BIT;
        p.sqlType = SQL_BIT;
        p.data = bytesOf(b);
        p.indicator = 0;
        return p;
    }
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        const SQLINTEGER n = v.toInt();
        p.cType = SQL_C_SLONG;
        p.sqlType = SQL_INTEGER;
        p.columnSize = 10;
        p.data = bytesOf(n);
        return p;
    }
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    // Unsigned 32-bit values go this way too, because 4294967295 does not fit the signed 32-bit
    // integer used above.
    case QMetaType::ULongLong: {
        const SQLBIGINT n = v.toLongLong();
        p.cType = SQL_C_SBIGINT;
        p.sqlType = SQL_BIGINT;
        p.columnSize = 19;
        p.data = bytesOf(n);
        return p;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        p.cType = SQL_C_DOUBLE;
        p.sqlType = SQL_DOUBLE;
        p.columnSize = 15;
        p.data = bytesOf(d);
        return p;
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // A plain date is sent as midnight of that day, so both kinds share the timestamp code
        // below.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        // An invalid date is sent as a null, but one typed as a timestamp, unlike the general null
        // above.
        if (!dt.isValid()) {
            p.cType = narrow ? SQL_C_CHAR : SQL_C_WCHAR;
            p.sqlType = SQL_TYPE_TIMESTAMP;
            p.columnSize = 23;
            p.digits = 3;
            p.indicator = SQL_NULL_DATA;
            return p;
        }
        SQL_TIMESTAMP_STRUCT ts{};
        ts.year = static_cast<SQLSMALLINT>(dt.date().year());
        ts.month = static_cast<SQLUSMALLINT>(dt.date().month());
        ts.day = static_cast<SQLUSMALLINT>(dt.date().day());
        ts.hour = static_cast<SQLUSMALLINT>(dt.time().hour());
        ts.minute = static_cast<SQLUSMALLINT>(dt.time().minute());
        ts.second = static_cast<SQLUSMALLINT>(dt.time().second());
        // The fraction is counted in nanoseconds: 123 ms becomes 123000000. The size of 23 and the
        // 3 digits below describe the matching text form, "yyyy-mm-dd hh:mm:ss.fff".
        ts.fraction = static_cast<SQLUINTEGER>(dt.time().msec()) * 1000000u;
        p.cType = SQL_C_TYPE_TIMESTAMP;
        p.sqlType = SQL_TYPE_TIMESTAMP;
        p.columnSize = 23;
        p.digits = 3;
        p.data = bytesOf(ts);
        return p;
    }
    // A time of day travels as text in whole seconds; its milliseconds are dropped.
    case QMetaType::QTime: text(v.toTime().toString(QStringLiteral("HH:mm:ss"))); return p;
    case QMetaType::QByteArray: {
        p.data = v.toByteArray();
        p.cType = SQL_C_BINARY;
        p.sqlType = p.data.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
        p.columnSize = static_cast<SQLULEN>(std::max<qsizetype>(1, p.data.size()));
        p.indicator = p.data.size();
        return p;
    }
    default: text(v.toString()); return p;
    }
}

// "BEGIN", "BEGIN TRAN[SACTION]", "BEGIN IMMEDIATE|DEFERRED|EXCLUSIVE [TRANSACTION]", "START TRANSACTION".
static bool startsTransaction(const QString& statement) {
    // A bare BEGIN matches only when nothing but blanks follows it. "BEGIN UPDATE ..." opens a
    // block, not a transaction, and does not match.
    static const QRegularExpression begin(
        QStringLiteral(
            R"(^\s*(BEGIN(\s+(TRAN|TRANSACTION|WORK|IMMEDIATE|DEFERRED|EXCLUSIVE)\b.*)?|START\s+TRANSACTION\b.*)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return begin.match(statement).hasMatch();
}

// The statements of a batch made only of plain writes (INSERT, UPDATE, DELETE, no variables and
// nothing scoped to the batch), which may be sent one at a time with the same effect; empty for
// any other batch.
static QStringList plainWrites(const QString& sql) {
    static const QRegularExpression write(QStringLiteral(R"(^\s*(INSERT|UPDATE|DELETE)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QStringList pieces = odbc::splitOnSemicolons(sql);
    // One piece that fails the test rejects the whole batch. An @ inside a quoted text counts as
    // well, which merely means that the batch is sent whole.
    for (const QString& p : pieces)
        if (!write.match(p).hasMatch() || p.contains(QLatin1Char('@')) ||
            p.contains(QLatin1String("SCOPE_IDENTITY"), Qt::CaseInsensitive))
            return {};
    return pieces;
}

// ---------------------------------------------------------------------------------------------
// Statements

StatementResult OdbcBackend::execute(const QString& sql, const QVariantList& params, int timeoutSeconds, Errors& errors) {
    const int before = errors.Count();
    requireOpen(errors);
    StatementResult result;
    // A lock another workstation holds is waited for by the server, within the command time-out: it
    // gives up well before the statement's own time-out would, so the wait ends with the lock
    // error (1222), whose text tells the operator why, even for a batch that meets the lock in more
    // than one statement. Once the running operation gave a wait up, its later statements do not
    // wait again.
    const int lockMs = busyWatcher().givenUp() ? 0 : lockTimeoutFor(timeoutSeconds);
    // The server keeps this setting for the connection, so it is sent only when the value changes.
    // The remembered value is updated after the SET has gone through without errors; storing it
    // earlier would make the next call skip a setting the server never took. A value of 0 tells
    // SQL Server not to wait for locks at all.
    if (m_sqlServer && lockMs != m_lockTimeoutMs) {
        StatementResult ignored;
        const int beforeSet = errors.Count();
        if (!runOne(QStringLiteral("SET LOCK_TIMEOUT %1").arg(lockMs), {}, 0, errors, ignored))
            raiseFirstSince(errors, before);
        if (errors.Count() > beforeSet) raiseFirstSince(errors, before);
        m_lockTimeoutMs = lockMs;
    }
    QStringList pieces;
    if (params.isEmpty() && !m_batches) {
        pieces = odbc::splitOnSemicolons(sql);
    } else if (params.isEmpty() && m_sqlServer && m_level == 0 && (pieces = plainWrites(sql)).size() > 1) {
        // A batch of plain writes outside a transaction: the server would go on with the writes
        // after one that met a lock, each stored by itself while the statement fails. Sent one at
        // a time, the first lock time-out ends it.
    } else if (!sql.trimmed().isEmpty()) {
        // The test above may have left one piece in the list, as a lone UPDATE does. Without the
        // clear that statement would run twice.
        pieces.clear();
        pieces << sql;
    }
    for (const QString& piece : pieces) {
        const int beforePiece = errors.Count();
        // False means that the link is gone, so the remaining pieces have nothing to run on. An
        // ordinary SQL error returns true and lets the next piece run, unless one of the checks
        // below stops it.
        if (!runOne(piece, params, timeoutSeconds, errors, result)) break;
        // A transaction that could not start ends the batch: the statements after it must not
        // run one by one and be committed by themselves while the batch is reported as failed.
        if (errors.Count() > beforePiece && pieces.size() > 1 && startsTransaction(piece)) break;
        // The first lock time-out ends the operation: the pieces after it would wait again, and
        // outside a transaction each would be stored by itself while the statement is reported
        // as failed.
        bool bloqueada = false;
        // Only the errors of this piece are searched, starting from the count taken before it ran.
        for (int i = beforePiece; i < errors.Count() && !bloqueada; ++i)
            bloqueada = errors.Item(i).NativeError == kLockTimeoutNative;
        if (bloqueada) break;
    }
    if (errors.Count() > before) {
        // The watcher is told once per call, however many statements met a lock, and before the
        // error is raised.
        for (int i = before; i < errors.Count(); ++i)
            if (errors.Item(i).NativeError == kLockTimeoutNative) {
                busyWatcher().lockTimedOut();
                break;
            }
        raiseFirstSince(errors, before);
    }
    return result;
}

// Returns false only when the link is lost. A statement that fails on a working connection returns
// true and leaves its errors in the list, so callers must compare the error count as well.
bool OdbcBackend::runOne(const QString& text, const QVariantList& params, int timeoutSeconds, Errors& errors,
                         StatementResult& result) {
    SQLHSTMT raw = nullptr;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &raw);
    if (!SQL_SUCCEEDED(rc)) {
        const int before = errors.Count();
        // No statement handle exists yet, so the diagnostics are read from the connection. If they
        // yield nothing, a closed-link error is added and the link counts as lost; otherwise the
        // failure would go unnoticed by execute, which looks at the error count.
        bool lost = record(rc == SQL_INVALID_HANDLE ? rc : SQL_ERROR, SQL_HANDLE_DBC, m_dbc, errors);
        if (errors.Count() == before) {
            errors.Add(odbc::closedLinkError(m_source));
            lost = true;
        }
        return !lost;
    }
    StatementHandle stmt(raw);
    const SQLHSTMT h = stmt.get();
    // With zero or less the attribute is not set and the driver's own default applies.
    if (timeoutSeconds > 0)
        SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), 0);

    QByteArray utf8;
    // Declared outside the branch because binding stores addresses, not values: the driver reads
    // data and indicator when the statement executes.
    std::vector<ParamBuffer> buffers;
    if (!params.isEmpty()) {
        if (m_narrow) {
            utf8 = text.toUtf8();
            rc = SQLPrepare(h, reinterpret_cast<SQLCHAR*>(utf8.data()), static_cast<SQLINTEGER>(utf8.size()));
        } else {
            rc = SQLPrepareW(h, const_cast<SQLWCHAR*>(wide(text)), static_cast<SQLINTEGER>(text.size()));
        }
        if (!SQL_SUCCEEDED(rc)) return !record(rc, SQL_HANDLE_STMT, h, errors);
        SQLSMALLINT markers = 0;
        // If the driver cannot count the markers the check is skipped and the execution decides. A
        // mismatch is reported without running anything, and returns true because the link is
        // still good.
        if (SQL_SUCCEEDED(SQLNumParams(h, &markers)) && markers != params.size()) {
            Error e;
            e.Number = errnum::StatementError;
            e.SQLState = QStringLiteral("07002");
            e.Description = QStringLiteral("La sentencia tiene %1 marcadores de parámetro y se recibieron %2 valores.")
                                .arg(markers)
                                .arg(params.size());
            e.Source = m_source;
            errors.Add(e);
            return true;
        }
        buffers.reserve(static_cast<size_t>(params.size()));
        // All the buffers are built before the first is bound. Growing the vector afterwards could
        // move the elements and leave the driver with stale indicator addresses.
        for (const QVariant& v : params) buffers.push_back(makeParam(v, m_narrow));
        for (size_t i = 0; i < buffers.size(); ++i) {
            ParamBuffer& p = buffers[i];
            // An empty text or binary still needs a buffer: a null pointer with a length is an
            // invalid use of a null pointer to the driver.
            if (p.data.isEmpty()) p.data = QByteArray(2, '\0');
            // Parameters are numbered from 1. The padding above does not touch the indicator,
            // which still says 0 bytes for an empty text and SQL_NULL_DATA for a null.
            rc = SQLBindParameter(h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType, p.columnSize,
                                  p.digits, p.data.data(), static_cast<SQLLEN>(p.data.size()), &p.indicator);
            if (!SQL_SUCCEEDED(rc)) return !record(rc, SQL_HANDLE_STMT, h, errors);
        }
        rc = SQLExecute(h);
    } else if (m_narrow) {
        utf8 = text.toUtf8();
        rc = SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(utf8.data()), static_cast<SQLINTEGER>(utf8.size()));
    } else {
        rc = SQLExecDirectW(h, const_cast<SQLWCHAR*>(wide(text)), static_cast<SQLINTEGER>(text.size()));
    }

    // Every result of the batch: rows of the last one that had columns, errors of all of them.
    bool lost = false;
    int consecutiveErrors = 0;
    // Each round handles the result that rc describes and then moves to the next. The limit on
    // rounds, and the one on errors in a row, end the loop even if a driver never reports
    // SQL_NO_DATA.
    for (int round = 0; round < 100000; ++round) {
        lost = record(rc, SQL_HANDLE_STMT, h, errors) || lost;
        if (lost) break;
        if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
            consecutiveErrors = 0;
            SQLSMALLINT columns = 0;
            SQLNumResultCols(h, &columns);
            if (columns > 0) {
                // Read into a local and moved only when complete, so a read that fails halfway
                // leaves the rows of an earlier result in place.
                ResultSet rows;
                if (readResult(h, columns, rows, errors, lost)) {
                    result.hasRows = true;
                    result.rows = std::move(rows);
                }
                if (lost) break;
            } else {
                SQLLEN n = -1;
                // Counts are not added up: each known count replaces the one before. A negative
                // count means the driver does not know, and the earlier value stays.
                if (SQL_SUCCEEDED(SQLRowCount(h, &n)) && n >= 0) result.recordsAffected = static_cast<long>(n);
            }
        } else if (rc == SQL_NO_DATA) {
            // A searched UPDATE or DELETE that touched no row.
            SQLLEN n = -1;
            result.recordsAffected = SQL_SUCCEEDED(SQLRowCount(h, &n)) && n >= 0 ? static_cast<long>(n) : 0;
        } else if (rc == SQL_ERROR) {
            // A failed statement does not end the batch, since later ones may still have results
            // or errors to report. Any success sets the count back to zero.
            if (++consecutiveErrors > 1000) break;
        } else {
            break; // SQL_INVALID_HANDLE (recorded as a lost link), SQL_NEED_DATA...
        }
        rc = SQLMoreResults(h);
        if (rc == SQL_NO_DATA) break;
        if (rc == SQL_ERROR) {
            // Some drivers answer "function sequence error" when there is nothing more to read
            // after a failure; that is the end of the batch, not an error of the program's.
            const QList<Diagnostic> d = diagnostics(SQL_HANDLE_STMT, h);
            // An error with any other state goes round the loop again and is recorded at the top.
            if (d.isEmpty() || d.first().sqlState == QLatin1String("HY010") || d.first().sqlState == QLatin1String("24000"))
                break;
        }
    }
    return !lost;
}

// Reads one text attribute of a column, or gives an empty string if the driver refuses, so a
// driver without base table names does not make describe fail.
QString OdbcBackend::columnAttribute(SQLHSTMT h, SQLUSMALLINT index, SQLUSMALLINT field) const {
    SQLSMALLINT len = 0;
    if (m_narrow) {
        char buf[512] = {};
        if (!SQL_SUCCEEDED(SQLColAttribute(h, index, field, buf, sizeof buf, &len, nullptr))) return QString();
        return QString::fromUtf8(buf, std::clamp<SQLSMALLINT>(len, 0, sizeof buf - 1));
    }
    SQLWCHAR buf[512] = {};
    if (!SQL_SUCCEEDED(SQLColAttributeW(h, index, field, buf, sizeof buf, &len, nullptr))) return QString();
    // The length comes back in bytes, hence the halving. It is the full length even when the text
    // was cut to fit, so the clamp keeps the read inside the buffer.
    return fromWide(buf, std::clamp<SQLSMALLINT>(len / 2, 0, 511));
}

bool OdbcBackend::describe(SQLHSTMT h, SQLUSMALLINT index, Column& column) const {
    SQLSMALLINT nameLen = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    QString name;
    SQLRETURN rc;
    if (m_narrow) {
        SQLCHAR buf[512] = {};
        rc = SQLDescribeCol(h, index, buf, sizeof buf, &nameLen, &sqlType, &size, &digits, &nullable);
        name = QString::fromUtf8(reinterpret_cast<const char*>(buf), std::clamp<SQLSMALLINT>(nameLen, 0, sizeof buf - 1));
    } else {
        SQLWCHAR buf[512] = {};
        // Unlike the attribute call, this one takes the buffer size and returns the name length in
        // characters, so nothing is halved.
        rc = SQLDescribeColW(h, index, buf, 512, &nameLen, &sqlType, &size, &digits, &nullable);
        name = fromWide(buf, std::clamp<SQLSMALLINT>(nameLen, 0, 511));
    }
    if (!SQL_SUCCEEDED(rc)) return false;
    const QString typeName = columnAttribute(h, index, SQL_DESC_TYPE_NAME);
    ColumnInfo& c = column.info;
    c.name = name;
    // The ADO type may depend on the type name, while the fetch kind below depends on the SQL type
    // alone. The two can differ: a column read as text can still carry a numeric or date type, and
    // that is when convertText has work to do.
    c.type = odbc::adoTypeFor(sqlType, typeName);
    c.definedSize = odbc::definedSizeFor(c.type, size);
    // For types other than numeric and currency both precision and scale are 0. A DECIMAL(10,2)
    // that maps to adNumeric gets 10 and 2.
    c.precision = (c.type == adNumeric || c.type == adCurrency) ? static_cast<int>(size) : 0;
    c.scale = (c.type == adNumeric || c.type == adCurrency) ? digits : 0;
    c.baseTable = columnAttribute(h, index, SQL_DESC_BASE_TABLE_NAME);
    c.baseColumn = columnAttribute(h, index, SQL_DESC_BASE_COLUMN_NAME);
    column.fetch = fetchFor(sqlType);
    return true;
}

// Collects a text of any length in pieces, since each SQLGetData call goes on where the last one
// stopped. A database null sets base::Null, while an empty text gives an empty string that is not
// null, so the two stay distinct.
SQLRETURN OdbcBackend::readText(SQLHSTMT h, SQLUSMALLINT index, QVariant& value) {
    if (m_narrow) {
        QByteArray bytes;
        char buf[8192];
        for (;;) {
            SQLLEN ind = 0;
            const SQLRETURN rc = SQLGetData(h, index, SQL_C_CHAR, buf, sizeof buf, &ind);
            if (rc == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(rc)) return rc;
            if (ind == SQL_NULL_DATA) {
                value = base::Null();
                return SQL_SUCCESS;
            }
            constexpr SQLLEN avail = sizeof buf - 1;
            // The indicator holds the bytes left before this call, and one byte of the buffer goes
            // to the terminator. A text of 10000 bytes reports 10000 and gives 8191, then reports
            // 1809 and ends.
            if (ind == SQL_NO_TOTAL || ind > avail) {
                bytes.append(buf, avail);
                continue;
            }
            bytes.append(buf, ind);
            break;
        }
        // Decoded only once all the pieces are joined, because a piece may end in the middle of a
        // UTF-8 character.
        value = bytes.isEmpty() ? QStringLiteral("") : QString::fromUtf8(bytes);
        return SQL_SUCCESS;
    }
    QString text;
    SQLWCHAR buf[4096];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(h, index, SQL_C_WCHAR, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) return rc;
        if (ind == SQL_NULL_DATA) {
            value = base::Null();
            return SQL_SUCCESS;
        }
        // The terminator takes two bytes here, which leaves 8190 bytes, or 4095 characters, per
        // piece.
        constexpr SQLLEN avail = sizeof buf - sizeof(SQLWCHAR);
        if (ind == SQL_NO_TOTAL || ind > avail) {
            text += fromWide(buf, avail / 2);
            continue;
        }
        text += fromWide(buf, ind / 2);
        break;
    }
    value = text.isNull() ? QStringLiteral("") : text;
    return SQL_SUCCESS;
}

SQLRETURN OdbcBackend::readBinary(SQLHSTMT h, SQLUSMALLINT index, QVariant& value) {
    QByteArray bytes;
    char buf[8192];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(h, index, SQL_C_BINARY, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) return rc;
        if (ind == SQL_NULL_DATA) {
            value = base::Null();
            return SQL_SUCCESS;
        }
        // Binary data has no terminator, so the whole buffer counts. A value of 20000 bytes
        // arrives as 8192, 8192 and 3616.
        constexpr SQLLEN avail = sizeof buf;
        if (ind == SQL_NO_TOTAL || ind > avail) {
            bytes.append(buf, avail);
            if (rc == SQL_SUCCESS) break; // a driver that reports no total but gave the last piece
            continue;
        }
        bytes.append(buf, ind);
        break;
    }
    value = bytes;
    return SQL_SUCCESS;
}

// Reads one cell in the way describe chose for its column. The value is set only when the driver
// call succeeds; on false the caller records the diagnostics, which are still on the statement
// handle.
bool OdbcBackend::readValue(SQLHSTMT h, SQLUSMALLINT index, const Column& column, const datetext::LocalDates& dates,
                            QVariant& value) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQL_SUCCESS;
    switch (column.fetch) {
    case Fetch::Int: {
        SQLBIGINT n = 0;
        rc = SQLGetData(h, index, SQL_C_SBIGINT, &n, sizeof n, &ind);
        if (SQL_SUCCEEDED(rc)) value = ind == SQL_NULL_DATA ? base::Null() : QVariant(static_cast<qint64>(n));
        break;
    }
    case Fetch::Bit: {
        unsigned char b = 0;
        rc = SQLGetData(h, index, SQL_C_BIT, &b, sizeof b, &ind);
        if (SQL_SUCCEEDED(rc)) value = ind == SQL_NULL_DATA ? base::Null() : QVariant(b != 0);
        break;
    }
    case Fetch::Double: {
        double d = 0;
        rc = SQLGetData(h, index, SQL_C_DOUBLE, &d, sizeof d, &ind);
        if (SQL_SUCCEEDED(rc)) value = ind == SQL_NULL_DATA ? base::Null() : QVariant(d);
        break;
    }
    case Fetch::Timestamp: {
        SQL_TIMESTAMP_STRUCT ts{};
        rc = SQLGetData(h, index, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
        if (SQL_SUCCEEDED(rc))
            value = ind == SQL_NULL_DATA ? base::Null()
                                         : QVariant(dates.of({ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second,
                                                              static_cast<int>(ts.fraction / 1000000u), true}));
        break;
    }
    case Fetch::Date: {
        SQL_DATE_STRUCT d{};
        rc = SQLGetData(h, index, SQL_C_TYPE_DATE, &d, sizeof d, &ind);
        if (SQL_SUCCEEDED(rc))
            value = ind == SQL_NULL_DATA ? base::Null() : QVariant(dates.of({d.year, d.month, d.day, 0, 0, 0, 0, true}));
        break;
    }
    case Fetch::Time: {
        // A time of day is a date on the first day of the calendar of the run time, as the
        // program's date values hold it.
        SQL_TIME_STRUCT t{};
        rc = SQLGetData(h, index, SQL_C_TYPE_TIME, &t, sizeof t, &ind);
        if (SQL_SUCCEEDED(rc))
            value = ind == SQL_NULL_DATA ? base::Null() : QVariant(dates.of({1899, 12, 30, t.hour, t.minute, t.second, 0, true}));
        break;
    }
    case Fetch::Binary: rc = readBinary(h, index, value); break;
    case Fetch::Decimal:
    case Fetch::Guid:
    case Fetch::Text:
        rc = readText(h, index, value);
        // Only a string is converted, so whatever else readText stored, such as a null, passes
        // through as it is.
        if (SQL_SUCCEEDED(rc) && value.typeId() == QMetaType::QString)
            value = convertText(value.toString(), column.info.type, column.info.scale);
        break;
    }
    return SQL_SUCCEEDED(rc);
}

// Cells are appended row after row: with 3 columns, row 2 and column 1, counted from 0, is cell 7.
// The cells are not cleared here, so out must arrive empty. On false it may hold part of the rows
// and must be discarded, as runOne does.
bool OdbcBackend::readResult(SQLHSTMT h, SQLSMALLINT columnCount, ResultSet& out, Errors& errors, bool& lost) {
    std::vector<Column> columns(static_cast<size_t>(columnCount));
    for (SQLSMALLINT i = 0; i < columnCount; ++i) {
        if (!describe(h, static_cast<SQLUSMALLINT>(i + 1), columns[static_cast<size_t>(i)])) {
            // describe returns just a bool, so SQL_ERROR stands in for the return code to make
            // record read the diagnostics. The same is done for a failed cell below.
            lost = record(SQL_ERROR, SQL_HANDLE_STMT, h, errors) || lost;
            return false;
        }
    }
    out.columns.clear();
    for (const Column& c : columns) out.columns.push_back(c.info);
    const datetext::LocalDates dates;
    for (;;) {
        const SQLRETURN rc = SQLFetch(h);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) {
            lost = record(rc, SQL_HANDLE_STMT, h, errors) || lost;
            return false;
        }
        // The columns are read from left to right because many drivers allow SQLGetData only in
        // ascending column order.
        for (SQLSMALLINT i = 0; i < columnCount; ++i) {
            QVariant v;
            if (!readValue(h, static_cast<SQLUSMALLINT>(i + 1), columns[static_cast<size_t>(i)], dates, v)) {
                lost = record(SQL_ERROR, SQL_HANDLE_STMT, h, errors) || lost;
                return false;
            }
            out.cells.push_back(std::move(v));
        }
    }
    return true;
}

} // namespace ado::odbc::detail
