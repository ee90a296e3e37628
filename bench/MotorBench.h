#pragma once
// What the benchmarks on the embedded engine share: an empty company to fill, statements run
// straight on the engine, and the yardstick of the list benchmarks (a statement whose every cell of
// every row is read as the engine holds it, and nothing more).
#include "BenchSupport.h"
#include "schema/Fixtures.h"

#include <QString>
#include <QVariant>
#include <sqlite3.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace bench {

// A company database with its schema and settings but none of the sample rows.
inline std::unique_ptr<schema::TestDatabases> empresaSinFilas() {
    schema::TestDatabases::Options o;
    o.sampleRows = false;
    return std::make_unique<schema::TestDatabases>(o);
}

// A statement on the engine itself, its outcome not asked for (the set-up of the data).
inline void ejecuta(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The rows of a statement stepped through, each cell's native value read and dropped (no value
// is boxed: that is the layer's work, not the engine's); answers how many.
inline qint64 leeFilasDesnudas(sqlite3* db, const char* sql, size_t = 0) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const qint64 filas = recorreFilas(st);
    sqlite3_finalize(st);
    return filas;
}

} // namespace bench
