#include "platform/ado/sqlite/ExtensionsInternal.h"
#include "base/Variant.h"
#include "base/VbError.h"
#include "platform/ado/Procedures.h"
#include <QDate>

namespace ado::sqlite::extensions_detail {

// ---------------------------------------------------------------------------------------------
// Values

QString textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Set while TRY_CONVERT runs a conversion: a value it cannot convert is NULL, not an error.
thread_local bool tProbando = false;

void resultError(sqlite3_context* ctx, int native, const char* message) {
    if (tProbando) return sqlite3_result_null(ctx);
    char buf[512];
    std::snprintf(buf, sizeof buf, "#%d#%s", native, message);
    sqlite3_result_error(ctx, buf, -1);
}

void resultError(sqlite3_context* ctx, int native, const QString& message) {
    resultError(ctx, native, message.toUtf8().constData());
}

void fnTryConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    tProbando = true;
    fnConvert(ctx, argc, argv);
    tProbando = false;
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// Number as SQL Server writes it in text: integers plainly, others with up to 15 digits.
QString numberText(double d) {
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    QString s = QString::number(d, 'g', 15);
    if (s.contains(u'e') && std::fabs(d) < 1e15 && std::fabs(d) >= 1e-6) {
        s = QString::number(d, 'f', 10);
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return s;
}

QString valueText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numberText(sqlite3_value_double(v));
    default: return textOf(v);
    }
}

// A text that SQL Server would convert to a number ("  12", "-1.5", "1e3").
bool numericText(const QString& s, double& out) {
    const QString t = s.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    out = t.toDouble(&ok);
    return ok;
}

// Reads a date value: ISO text, day-first text, "yyyymmdd", or a day number since 1900.
enum class DateRead { Ok, Null, NotADate, OutOfRange };
static DateRead readDate(sqlite3_value* v, dt::Parts& p) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return DateRead::Null;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: p = dt::fromDays1900(sqlite3_value_double(v)); return DateRead::Ok;
    default: break;
    }
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    if (dt::parseIso(s, n, p)) return DateRead::Ok;
    const QString t = QString::fromUtf8(s, n).trimmed();
    if (t.isEmpty()) {
        p = dt::Parts{1900, 1, 1, 0, 0, 0, 0, true};
        return DateRead::Ok;
    }
    if (dt::parseIso(t, p)) return DateRead::Ok;
    dt::DayFirst r = dt::parseDayFirst(t, p);
    if (r == dt::DayFirst::NotADate) r = dt::parseCompact(t, p, false);
    if (r == dt::DayFirst::Valid) return DateRead::Ok;
    return r == dt::DayFirst::OutOfRange ? DateRead::OutOfRange : DateRead::NotADate;
}

const char* kNotADate = "Conversion failed when converting date and/or time from character string.";
const char* kDateRange = "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.";

// Reads a date argument; on failure sets the result (Null or the error) and answers false.
bool dateArg(sqlite3_context* ctx, sqlite3_value* v, dt::Parts& p) {
    switch (readDate(v, p)) {
    case DateRead::Ok: return true;
    case DateRead::Null: sqlite3_result_null(ctx); return false;
    case DateRead::OutOfRange: resultError(ctx, 242, kDateRange); return false;
    case DateRead::NotADate: resultError(ctx, 241, kNotADate); return false;
    }
    return false;
}

void resultDate(sqlite3_context* ctx, const dt::Parts& p, bool forceMsec) {
    const QByteArray u = dt::isoUtf8(p, forceMsec);
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

} // namespace ado::sqlite::extensions_detail

namespace ado::sqlite {

using namespace extensions_detail;

namespace {

// ---------------------------------------------------------------------------------------------
// User functions

// The user functions of the company database registered with the data layer.
void fnUser(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* f = static_cast<const ado::FunctionDef*>(sqlite3_user_data(ctx));
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_INTEGER: args << QVariant(qint64(sqlite3_value_int64(argv[i]))); break;
        case SQLITE_FLOAT: args << QVariant(sqlite3_value_double(argv[i])); break;
        case SQLITE_TEXT: args << QVariant(textOf(argv[i])); break;
        case SQLITE_BLOB:
            args << QVariant(
                QByteArray(static_cast<const char*>(sqlite3_value_blob(argv[i])), sqlite3_value_bytes(argv[i])));
            break;
        default: args << base::Null(); break;
        }
    }
    QVariant r;
    try {
        r = f->handler(args);
    } catch (const base::VbError& e) {
        return resultError(ctx, int(e.Number()), e.Description());
    }
    if (!r.isValid() || base::IsNull(r)) return sqlite3_result_null(ctx);
    switch (r.typeId()) {
    case QMetaType::QDateTime: return resultDate(ctx, dt::fromDateTime(r.toDateTime()));
    case QMetaType::QDate: {
        const QDate d = r.toDate();
        return resultDate(ctx, dt::Parts{d.year(), d.month(), d.day(), 0, 0, 0, 0, true});
    }
    case QMetaType::Bool: return sqlite3_result_int(ctx, r.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return sqlite3_result_int64(ctx, r.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_result_double(ctx, r.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = r.toByteArray();
        return sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default: return resultText(ctx, r.toString());
    }
}

// ---------------------------------------------------------------------------------------------

struct Fn {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

const Fn kFunctions[] = {
    {"tsql_isnull", 2, fnIsNull, true},
    {"len", 1, fnLen, true},
    {"charindex", 2, fnCharIndex, true},
    {"charindex", 3, fnCharIndex, true},
    {"substring", 3, fnSubstring, true},
    {"tsql_left", 2, fnLeft, true},
    {"tsql_right", 2, fnRight, true},
    {"upper", 1, fnUpper, true},
    {"lower", 1, fnLower, true},
    {"lista_clave", 1, fnListaClave, true},
    {"lista_clave", 2, fnListaClave, true},
    {"lista_clave_renglon", 1, fnListaClaveRenglon, true},
    {"replace", 3, fnReplace, true},
    {"space", 1, fnSpace, true},
    {"replicate", 2, fnReplicate, true},
    {"str", 1, fnStr, true},
    {"str", 2, fnStr, true},
    {"str", 3, fnStr, true},
    {"concat", -1, fnConcat, true},
    {"ascii", 1, fnAscii, true},
    {"isnumeric", 1, fnIsNumeric, true},
    {"newid", 0, fnNewId, false},
    {"scope_identity", 0, fnScopeIdentity, false},
    {"round", 1, fnRound, true},
    {"round", 2, fnRound, true},
    {"round", 3, fnRound, true},
    {"floor", 1, fnFloor, true},
    {"ceiling", 1, fnCeiling, true},
    {"ceil", 1, fnCeiling, true},
    {"tsql_add", 2, fnAdd, true},
    {"tsql_sub", 2, fnSub, true},
    {"tsql_term", 2, fnTerm, true},
    {"tsql_toint", 1, fnToInt, true},
    {"tsql_fold", 1, fnFold, true},
    {"dateadd", 3, fnDateAdd, true},
    {"datediff", 3, fnDateDiff, true},
    {"datepart", 2, fnDatePart, true},
    {"datename", 2, fnDateName, true},
    {"year", 1, fnPartOf<Part::Year>, true},
    {"month", 1, fnPartOf<Part::Month>, true},
    {"day", 1, fnPartOf<Part::Day>, true},
    {"getdate", 0, fnGetDate, false},
    {"sysdatetime", 0, fnGetDate, false},
    {"getutcdate", 0, fnGetUtcDate, false},
    {"datefromparts", 3, fnDateFromParts, true},
    {"tsql_convert", 2, fnConvert, true},
    {"tsql_convert", 3, fnConvert, true},
    {"tsql_convert", 4, fnConvert, true},
    {"tsql_try_convert", 2, fnTryConvert, true},
    {"tsql_try_convert", 3, fnTryConvert, true},
    {"tsql_try_convert", 4, fnTryConvert, true},
    {"like", 2, fnLike, true},
    {"like", 3, fnLike, true},
};

} // namespace

void installExtensions(sqlite3* db, SessionState* state) {
    if (!db) return;
    // The engine's Bloom filter (3.38 on), which it puts in front of the automatic index of a join,
    // hashes a text by its length and not by its collation: "OT" and "OT  " land in different
    // buckets, so a join of a fixed-width code with the same code unpadded finds nothing although
    // the comparison says they are equal. Without the filter the automatic index is still built
    // and searched with the column's collation. The flag is the engine's SQLITE_BloomFilter.
    // A library built without its test interface cannot turn the filter off: there the automatic
    // indexes go instead, as joins must find their rows before they are fast.
    constexpr int kBloomFilter = 0x00080000;
    if (sqlite3_libversion_number() >= 3038000) {
        if (sqlite3_compileoption_used("UNTESTABLE"))
            sqlite3_exec(db, "PRAGMA automatic_index = OFF", nullptr, nullptr, nullptr);
        else sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilter);
    }
    sqlite3_create_collation(db, "SQLCI", SQLITE_UTF8, nullptr, collateCI);
    static int sinAcentos = 1;
    sqlite3_create_collation(db, "SQLCIAI", SQLITE_UTF8, &sinAcentos, collateCI);
    sqlite3_create_collation(db, "SQLDATE", SQLITE_UTF8, nullptr, collateDate);
    for (const Fn& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS : 0);
        sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    }
    for (const ado::FunctionDef& f : ado::registeredFunctions()) {
        auto* def = new ado::FunctionDef(f);
        sqlite3_create_function_v2(db, def->name.toUtf8().constData(), def->argCount, SQLITE_UTF8, def, fnUser, nullptr,
                                   nullptr, [](void* p) { delete static_cast<ado::FunctionDef*>(p); });
    }
    sqlite3_create_function_v2(db, "tsql_rowcount", 0, SQLITE_UTF8, state, fnRowCount, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_trancount", 0, SQLITE_UTF8, state, fnTranCount, nullptr, nullptr, nullptr);
    // Read by views, so it may run inside the schema. A connection of the layer answers for its
    // session (0 until the data layer says its user is an administrator); a bare handle, which
    // knows no user, answers 0 too: the restricted rows unless someone says otherwise.
    sqlite3_create_function_v2(
        db, "ss_es_administrador", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, state,
        [](sqlite3_context* ctx, int, sqlite3_value**) {
            const auto* st = static_cast<const SessionState*>(sqlite3_user_data(ctx));
            sqlite3_result_int(ctx, st && st->administrator ? 1 : 0);
        },
        nullptr, nullptr, nullptr);
}

} // namespace ado::sqlite
