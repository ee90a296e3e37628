#pragma once
// What the engine's SQL functions share: reading and answering values, the date-part names, and
// the functions themselves for the table that registers them. Not for use outside the extensions.

#include "platform/ado/sqlite/Extensions.h"
#include "platform/ado/DateText.h"
#include <QString>

namespace ado::sqlite::extensions_detail {

namespace dt = ado::datetext;

// ---------------------------------------------------------------------------------------------
// Values (Extensions.cpp)

QString textOf(sqlite3_value* v);
void resultText(sqlite3_context* ctx, const QString& s);
void resultError(sqlite3_context* ctx, int native, const char* message);
void resultError(sqlite3_context* ctx, int native, const QString& message);
bool anyNull(int argc, sqlite3_value** argv);
// Number as SQL Server writes it in text: integers plainly, others with up to 15 digits.
QString numberText(double d);
QString valueText(sqlite3_value* v);
// A text that SQL Server would convert to a number ("  12", "-1.5", "1e3").
bool numericText(const QString& s, double& out);
extern const char* kNotADate;
extern const char* kDateRange;
// Reads a date argument; on failure sets the result (Null or the error) and answers false.
bool dateArg(sqlite3_context* ctx, sqlite3_value* v, dt::Parts& p);
void resultDate(sqlite3_context* ctx, const dt::Parts& p, bool forceMsec = false);

// ---------------------------------------------------------------------------------------------
// Collations, LIKE and texts (ExtensionsText.cpp)

int collateCI(void*, int na, const void* a, int nb, const void* b);
// ISO date texts compared with the missing parts as zero.
int collateDate(void*, int na, const void* a, int nb, const void* b);
void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnIsNull(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnSubstring(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnListaClave(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnListaClaveRenglon(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnSpace(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnReplicate(sqlite3_context* ctx, int argc, sqlite3_value** argv);
double roundAway(double x, int decimals);
void fnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnAscii(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnNewId(sqlite3_context* ctx, int, sqlite3_value**);
void fnScopeIdentity(sqlite3_context* ctx, int, sqlite3_value**);
void fnRowCount(sqlite3_context* ctx, int, sqlite3_value**);
void fnTranCount(sqlite3_context* ctx, int, sqlite3_value**);

// ---------------------------------------------------------------------------------------------
// Numbers and dates (ExtensionsNumbersDates.cpp)

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnCeiling(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnAdd(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnSub(sqlite3_context* ctx, int, sqlite3_value** argv);
// One term of a long "+"/"-" chain, as text that survives "||": the operator, the type, the
// length and the bytes ("+T5:hello", "-I2:12", " N0:").
void fnTerm(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnFold(sqlite3_context* ctx, int, sqlite3_value** argv);

enum class Part { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Millisecond, Bad };

qint64 msOfDay(const dt::Parts& p);
qint64 datePartValue(Part part, const dt::Parts& p);
void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv);
void fnDateName(sqlite3_context* ctx, int, sqlite3_value** argv);

template <Part P>
void fnPartOf(sqlite3_context* ctx, int, sqlite3_value** argv) {
    dt::Parts p;
    if (!dateArg(ctx, argv[0], p)) return;
    sqlite3_result_int64(ctx, datePartValue(P, p));
}

void fnGetDate(sqlite3_context* ctx, int, sqlite3_value**);
void fnGetUtcDate(sqlite3_context* ctx, int, sqlite3_value**);
void fnDateFromParts(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// ---------------------------------------------------------------------------------------------
// CONVERT / CAST (ExtensionsConvert.cpp)

void fnConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// TRY_CONVERT and TRY_CAST: the same, with NULL where the conversion fails.
void fnTryConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// A value written into an integer column: a decimal is truncated toward zero and a text must hold
// a whole number, as the server converts on assignment.
void fnToInt(sqlite3_context* ctx, int, sqlite3_value** argv);

} // namespace ado::sqlite::extensions_detail
