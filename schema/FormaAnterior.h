#pragma once
// A company file as an earlier version of the program left it: the upgrade's benchmark and tests
// start from files as the project's history made them.
#include <QString>

struct sqlite3;

namespace schema {

// Takes the company file open in `db` back to the form of `version`: `forma` is a file made with the
// scripts up to `version` alone. What later scripts made is taken out (their tables, indexes,
// triggers, views and columns), what they redefined goes back to that version's form, and their
// record is taken out of SCHEMA_VERSION. One transaction; the caller compacts the file if it wants.
void VuelveALaForma(sqlite3* db, const QString& forma, int version);

} // namespace schema
