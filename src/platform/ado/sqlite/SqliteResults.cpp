#include "platform/ado/sqlite/SqliteBackendInternal.h"
#include "base/Variant.h"

#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ado::sqlite::backend_detail {

// The ADO type of a declared column type ("VARCHAR(50)", "money", "DECIMAL(18, 2)"...).
ColType mapDecl(const char* decl) {
    ColType c;
    if (!decl || !*decl) return c;
    QByteArray d = QByteArray(decl).trimmed().toUpper();
    int a = -1, b = -1;
    bool max = false;
    const qsizetype paren = d.indexOf('(');
    if (paren >= 0) {
        const QByteArray args = d.mid(paren + 1, d.indexOf(')') - paren - 1);
        const QList<QByteArray> parts = args.split(',');
        if (parts.value(0).trimmed() == "MAX") max = true;
        else a = parts.value(0).trimmed().toInt();
        if (parts.size() > 1) b = parts.value(1).trimmed().toInt();
        d = d.left(paren).trimmed();
    }
    if (d.endsWith(" MAX")) {
        max = true;
        d.chop(4);
    }
    const qsizetype space = d.indexOf(' ');
    const QByteArray name = space >= 0 ? d.left(space) : d;
    auto text = [&](int type, int longType) {
        c.conv = Conv::Text;
        if (max) {
            c.ado = longType;
            c.size = 2147483647;
        } else {
            c.ado = type;
            c.size = a > 0 ? a : 255;
        }
    };
    if (name == "VARCHAR" || (name == "CHARACTER" && d.contains("VARYING"))) text(adVarChar, adLongVarChar);
    else if (name == "NVARCHAR" || name == "SYSNAME") text(adVarWChar, adLongVarWChar);
    else if (name == "CHAR" || name == "CHARACTER") text(adChar, adLongVarChar);
    else if (name == "NCHAR") text(adWChar, adLongVarWChar);
    else if (name == "TEXT" || name == "CLOB") {
        c.conv = Conv::Text;
        c.ado = adLongVarChar;
        c.size = 2147483647;
    } else if (name == "NTEXT") {
        c.conv = Conv::Text;
        c.ado = adLongVarWChar;
        c.size = 1073741823;
    } else if (name == "INT" || name == "INTEGER" || name == "MEDIUMINT") {
        c = {adInteger, 4, 10, 0, Conv::Int};
    } else if (name == "SMALLINT") {
        c = {adSmallInt, 2, 5, 0, Conv::Int};
    } else if (name == "TINYINT") {
        c = {adUnsignedTinyInt, 1, 3, 0, Conv::Int};
    } else if (name == "BIGINT") {
        c = {adBigInt, 8, 19, 0, Conv::Int};
    } else if (name == "BIT" || name == "BOOLEAN" || name == "BOOL") {
        c = {adBoolean, 2, 1, 0, Conv::Bool};
    } else if (name == "MONEY" || name == "SMALLMONEY") {
        c = {adCurrency, 8, 19, 4, Conv::Double};
    } else if (name == "DECIMAL" || name == "NUMERIC" || name == "DEC") {
        c = {adNumeric, 19, a > 0 ? a : 18, b > 0 ? b : 0, Conv::Double};
    } else if (name == "FLOAT" || name == "DOUBLE") {
        c = {adDouble, 8, 15, 0, Conv::Double};
    } else if (name == "REAL") {
        c = {adSingle, 4, 7, 0, Conv::Double};
    } else if (name == "DATETIME" || name == "SMALLDATETIME" || name == "DATETIME2") {
        c = {adDBTimeStamp, 16, 23, 3, Conv::Date};
    } else if (name == "DATE") {
        c = {adDBDate, 16, 10, 0, Conv::Date};
    } else if (name == "TIME") {
        c = {adDBTime, 16, 8, 0, Conv::Text};
    } else if (name == "UNIQUEIDENTIFIER") {
        c = {adGUID, 16, 0, 0, Conv::Text};
    } else if (name == "BINARY" || name == "TIMESTAMP" || name == "ROWVERSION") {
        c = {adBinary, a > 0 ? a : 8, 0, 0, Conv::Blob};
    } else if (name == "VARBINARY") {
        c = {max ? adLongVarBinary : adVarBinary, max ? 2147483647 : (a > 0 ? a : 1), 0, 0, Conv::Blob};
    } else if (name == "IMAGE" || name == "BLOB") {
        c = {adLongVarBinary, 2147483647, 0, 0, Conv::Blob};
    } else if (name.contains("INT")) {
        c = {adInteger, 4, 10, 0, Conv::Int};
    } else if (name.contains("CHAR") || name.contains("TEXT")) {
        text(adVarWChar, adLongVarWChar);
    }
    return c;
}

// Reads one cell into the packed rows. Dates stay wall-clock values until they are read; texts
// are copied as the engine hands them (UTF-8). The cell is taken once from the statement and read
// through its value: one lock of the connection per cell instead of one per call (its type, then
// its text and length), on the thread that steps the statement and before its next step.
void readCell(RowStore& out, sqlite3_stmt* st, int c, Conv conv) {
    sqlite3_value* v = sqlite3_column_value(st, c);
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL) return out.pushNull();
    auto pushText = [&] {
        const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
        out.pushText(s, size_t(sqlite3_value_bytes(v)));
    };
    switch (conv) {
    case Conv::Int:
        if (t == SQLITE_INTEGER) return out.pushInt(sqlite3_value_int64(v));
        if (t == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(v);
            if (d == std::trunc(d) && std::fabs(d) < 9e18) return out.pushInt(qint64(d));
            return out.pushDouble(d);
        }
        if (t == SQLITE_TEXT) {
            const QString s = valueText(v);
            bool ok = false;
            const qint64 v = s.trimmed().toLongLong(&ok);
            return ok ? out.pushInt(v) : pushText();
        }
        break;
    case Conv::Double:
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return out.pushDouble(sqlite3_value_double(v));
        if (t == SQLITE_TEXT) {
            const QString s = valueText(v);
            bool ok = false;
            const double v = s.trimmed().toDouble(&ok);
            return ok ? out.pushDouble(v) : pushText();
        }
        break;
    case Conv::Bool:
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return out.pushBool(sqlite3_value_double(v) != 0);
        if (t == SQLITE_TEXT) {
            const QString s = valueText(v).trimmed();
            return out.pushBool(s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        }
        break;
    case Conv::Date:
        if (t == SQLITE_TEXT) {
            dt::Parts p;
            const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int n = sqlite3_value_bytes(v);
            if (dt::parseIso(s, n, p)) return out.pushDate(p);
            const QString text = QString::fromUtf8(s, n);
            if (dt::parseDayFirst(text.trimmed(), p) == dt::DayFirst::Valid) return out.pushDate(p);
            return pushText();
        }
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return out.pushDate(dt::fromDays1900(sqlite3_value_double(v)));
        break;
    case Conv::Text:
        if (t == SQLITE_TEXT) return pushText();
        if (t == SQLITE_INTEGER) {
            const QByteArray u = QByteArray::number(sqlite3_value_int64(v));
            return out.pushText(u.constData(), size_t(u.size()));
        }
        if (t == SQLITE_FLOAT) {
            const QByteArray u = QString::number(sqlite3_value_double(v), 'g', 15).toLatin1();
            return out.pushText(u.constData(), size_t(u.size()));
        }
        break;
    case Conv::Blob: return out.pushBlob(sqlite3_value_blob(v), size_t(sqlite3_value_bytes(v)));
    case Conv::Auto: break;
    }
    switch (t) {
    case SQLITE_INTEGER: return out.pushInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return out.pushDouble(sqlite3_value_double(v));
    case SQLITE_TEXT: return pushText();
    default: return out.pushBlob(sqlite3_value_blob(v), size_t(sqlite3_value_bytes(v)));
    }
}

// Expression columns: the type comes from the values; a column whose every value is a full ISO
// date-time text (GETDATE(), MAX(FECHA), ISNULL(FECHA, ...)) is a date.
void settleAutoColumn(ResultSet& rs, size_t c, ColumnHint hint) {
    const size_t n = rs.columns.size();
    RowStore& cells = rs.packed;
    const size_t rows = n ? cells.size() / n : 0;
    ColumnInfo& col = rs.columns[c];
    int storage = 0; // 1 int, 2 double, 3 text, 4 blob
    bool allDates = true, anyValue = false;
    for (size_t r = 0; r < rows; ++r) {
        const size_t i = r * n + c;
        const RowStore::Kind k = cells.kind(i);
        if (k == RowStore::Null) continue;
        anyValue = true;
        int s = 3;
        switch (k) {
        case RowStore::Int: s = 1; break;
        case RowStore::Double: s = 2; break;
        case RowStore::Blob: s = 4; break;
        case RowStore::Other: s = cells.value(i).typeId() == QMetaType::QByteArray ? 4 : 3; break;
        default: break;
        }
        if (storage == 0 || (storage == 1 && s == 2)) storage = s;
        if (s != 3) allDates = false;
        else if (allDates && hint != ColumnHint::Text) {
            dt::Parts p;
            const std::string_view str = k == RowStore::Text ? cells.text(i) : std::string_view();
            if (!((str.size() == 19 || str.size() == 23) && dt::parseIso(str.data(), int(str.size()), p))) allDates = false;
        }
    }
    if (hint == ColumnHint::Date || (anyValue && storage == 3 && allDates && hint != ColumnHint::Text)) {
        col.type = adDBTimeStamp;
        col.definedSize = 16;
        for (size_t r = 0; r < rows; ++r) {
            const size_t i = r * n + c;
            if (cells.kind(i) != RowStore::Text) continue;
            const std::string_view str = cells.text(i);
            dt::Parts p;
            if (dt::parseIso(str.data(), int(str.size()), p)) cells.setDate(i, p);
        }
        return;
    }
    switch (storage) {
    case 1:
        col.type = adInteger;
        col.definedSize = 4;
        break;
    case 2:
        col.type = adDouble;
        col.definedSize = 8;
        break;
    case 4:
        col.type = adLongVarBinary;
        col.definedSize = 2147483647;
        break;
    default:
        col.type = adVarWChar;
        col.definedSize = 255;
        break;
    }
}

namespace {
// Copies the ASCII characters `c` starts with into `out`, a byte each: how many there were.
qsizetype narrowAscii(const char16_t* c, qsizetype n, char* out) {
    qsizetype i = 0;
#if defined(__SSE2__)
    // eight at a time while as many are left: each is checked to be below 0x80, then narrowed
    const __m128i above = _mm_set1_epi16(short(0xFF80));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, above), _mm_setzero_si128())) != 0xFFFF) break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n && c[i] < 0x80; ++i) out[i] = char(c[i]);
    return i;
}
} // namespace

bool bindValue(sqlite3_stmt* st, int index, const QVariant& v, BindRoom* room) {
    if (base::IsNullOrEmpty(v)) return sqlite3_bind_null(st, index) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Bool: return sqlite3_bind_int(st, index, v.toBool() ? 1 : 0) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return sqlite3_bind_int64(st, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(st, index, v.toDouble()) == SQLITE_OK;
    case QMetaType::QDateTime: {
        const QByteArray u = dt::isoUtf8(dt::fromDateTime(v.toDateTime()));
        return sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        const QByteArray u = dt::isoUtf8(dt::Parts{d.year(), d.month(), d.day(), 0, 0, 0, 0, true});
        return sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QTime: {
        const QByteArray u = v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8();
        return sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QString: {
        // A batch binds tens of thousands of short texts, nearly all plain ASCII: those are copied
        // once, into the statement's room (which the engine reads without a copy of its own) or,
        // without one, into a buffer kept by the thread (which the engine copies).
        const QString& s = *static_cast<const QString*>(v.constData());
        // (not utf16(): on a text that borrows its characters from the statement it would copy
        // them, to end them with a zero nobody reads here)
        const char16_t* c = reinterpret_cast<const char16_t*>(s.constData());
        const qsizetype n = s.size();
        if (n > 4096) {
            const QByteArray u = s.toUtf8();
            return sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        }
        if (room) {
            char* at = room->take(size_t(n));
            if (narrowAscii(c, n, at) == n) return sqlite3_bind_text(st, index, at, int(n), SQLITE_STATIC) == SQLITE_OK;
        } else {
            thread_local std::string ascii;
            ascii.resize(size_t(n));
            if (narrowAscii(c, n, ascii.data()) == n)
                return sqlite3_bind_text(st, index, ascii.data(), int(n), SQLITE_TRANSIENT) == SQLITE_OK;
        }
        const QByteArray u = s.toUtf8();
        return sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default: {
        const QByteArray u = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

// A value bound where the server would convert it to a date-time: a text the server reads as a
// date (dt::parseServerDate, the reading a literal written there gets too) becomes ISO text; other
// values go as they are. False for a text naming an impossible date.
dt::DayFirst dateTextParts(const QString& text, dt::Parts& p) { return dt::parseServerDate(text, p); }

bool asDate(QVariant& v) {
    if (v.typeId() != QMetaType::QString) return true;
    dt::Parts p;
    const dt::DayFirst r = dateTextParts(*static_cast<const QString*>(v.constData()), p);
    if (r == dt::DayFirst::Valid) v = dt::isoText(p);
    return r != dt::DayFirst::OutOfRange;
}

} // namespace ado::sqlite::backend_detail
