#pragma once
// What the parts of the embedded engine's backend share: the run of a translated program, the
// column types and the reading and binding of values (SqliteResults.cpp), and the generation of
// the schema every connection of the process watches. Not for use outside the backend.
#include "platform/ado/sqlite/SqliteBackend.h"
#include "platform/ado/DateText.h"
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace ado::sqlite {

struct SqliteBackend::Run {
    const QVariantList* params = nullptr;
    int next = 0;
    Errors* errors = nullptr;
    StatementResult result;
    bool failed = false;
    bool stop = false; // the rest of the batch must not run (its transaction could not start)
    Error first;
    bool translatedAgain = false;
};

namespace backend_detail {

namespace dt = ado::datetext;

enum class Conv : unsigned char { Auto, Int, Double, Bool, Date, Text, Blob };

struct ColType {
    int ado = adVarWChar;
    long size = 0;
    int precision = 0;
    int scale = 0;
    Conv conv = Conv::Auto;
};

// The ADO type of a declared column type ("VARCHAR(50)", "money", "DECIMAL(18, 2)"...).
ColType mapDecl(const char* decl);

inline QString columnText(sqlite3_stmt* st, int c) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
}
inline QString valueText(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Reads one cell into the packed rows. Dates stay wall-clock values until they are read; texts
// are copied as the engine hands them (UTF-8).
void readCell(RowStore& out, sqlite3_stmt* st, int c, Conv conv);

// Expression columns: the type comes from the values; a column whose every value is a full ISO
// date-time text (GETDATE(), MAX(FECHA), ISNULL(FECHA, ...)) is a date.
void settleAutoColumn(ResultSet& rs, size_t c, ColumnHint hint);

// Room for the texts of one run of a statement, handed to the engine without a copy: what is taken
// stays where it is (blocks are added, never moved) until the room goes, which must be after the
// statement's bindings are cleared. A statement of a long batch binds its handful of short texts
// from the room on the stack, with no allocation of ours or of the engine's.
class BindRoom {
public:
    BindRoom() = default;
    BindRoom(const BindRoom&) = delete;
    BindRoom& operator=(const BindRoom&) = delete;
    char* take(size_t n) {
        if (n > m_left) {
            const size_t size = std::max<size_t>(n, 4096);
            m_more.push_back(std::make_unique<char[]>(size));
            m_at = m_more.back().get();
            m_left = size;
        }
        char* out = m_at;
        m_at += n;
        m_left -= n;
        return out;
    }

private:
    char m_first[1024];
    char* m_at = m_first;
    size_t m_left = sizeof m_first;
    std::vector<std::unique_ptr<char[]>> m_more;
};

// Binds a value. With a room, a plain ASCII text is copied there and bound without the engine
// copying it again (the room must then outlive the binding).
bool bindValue(sqlite3_stmt* st, int index, const QVariant& v, BindRoom* room = nullptr);

// What a text bound where the server would convert it to a date-time reads as: a text wholly in
// the day-first form (or "yyyymmdd hh:mm", or ISO with a 'T', blanks around it allowed) is Valid
// with its parts, or OutOfRange when it names an impossible date; anything else is NotADate and
// goes as it is.
dt::DayFirst dateTextParts(const QString& text, dt::Parts& p);

// A value bound where the server would convert it to a date-time: a text wholly in the day-first
// form (or "yyyymmdd hh:mm", or ISO with a 'T') becomes ISO text; other values go as they are.
// False for a day-first text naming an impossible date.
bool asDate(QVariant& v);

// Bumped whenever a connection of this process changes a schema: the columns each connection
// keeps, and the translations read against them, are then read again.
extern std::atomic<quint64> g_schemaGeneration;

} // namespace backend_detail

} // namespace ado::sqlite
