#pragma once
// What the benchmarks on the embedded engine share: an empty company to fill, statements run
// straight on the engine, and the yardstick of the list benchmarks (a statement whose every cell of
// every row is read into a QVariant, as a model would hold it).
#include "schema/Fixtures.h"

#include <QString>
#include <QVariant>
#include <sqlite3.h>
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

// The rows of a statement read whole; answers how many.
inline qint64 leeFilasDesnudas(sqlite3* db, const char* sql, size_t filasEsperadas = 0) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const int columnas = sqlite3_column_count(st);
    std::vector<QVariant> celdas;
    celdas.reserve(filasEsperadas * size_t(columnas));
    qint64 filas = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++filas;
        for (int c = 0; c < columnas; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: celdas.emplace_back(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: celdas.emplace_back(sqlite3_column_double(st, c)); break;
            case SQLITE_NULL: celdas.emplace_back(); break;
            default:
                celdas.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                      sqlite3_column_bytes(st, c)));
            }
        }
    }
    sqlite3_finalize(st);
    return filas;
}

} // namespace bench
