// The demo company a fixed seed and date give, row for row: a digest of every table of both
// databases, pinned. Speeding the generator up must not change one value it writes; a change of
// the data made on purpose updates the pinned digests (the failure prints the new ones).
#include "tools/demodb/DemoGenerator.h"

#include "schema/SqliteUtil.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Every table by name, its rows in the order they were written; not the engine's statistics, the
// installed schema versions (stamped with the clock of the installation), the calendar's change mark
// (random on purpose), nor the task summary's counts and the accounts' balances (summed from the
// other tables, and checked against them by their own tests).
std::string tablesDigest(const QString& file) {
    sqlite3* db = schema::sqlite::open(file, false);
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QVariantList tables = schema::sqlite::column(
        db,
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_stat%' AND name <> 'SCHEMA_VERSION' "
        "AND name <> 'TA_RESUMEN_TAREAS' AND name <> 'TA_SALDOS_CUENTAS' AND name <> 'CalendarChanges' "
        "ORDER BY name");
    for (const QVariant& t : tables) {
        h.addData(t.toString().toUtf8() + '\n');
        const QByteArray sql = "SELECT * FROM \"" + t.toString().toUtf8() + "\" ORDER BY rowid";
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK) << sql.constData();
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // The type and the text of each value: 1 and '1' are different data.
                const int type = sqlite3_column_type(st, i);
                const auto* text = sqlite3_column_text(st, i);
                h.addData(QByteArray::number(type) + ':');
                h.addData(QByteArrayView(text ? reinterpret_cast<const char*>(text) : ""));
                h.addData(QByteArrayView("|"));
            }
        sqlite3_finalize(st);
    }
    schema::sqlite::close(db);
    return h.result().toHex().toStdString();
}

} // namespace

TEST(DemoChecksum, AFixedSeedAndDateWriteTheSameRowsAsBefore) {
    QTemporaryDir dir;
    demodb::Options o;
    o.outDir = dir.path();
    o.tasks = 1500;
    o.seed = 20260305;
    o.today = QDate(2026, 3, 5);
    const demodb::Result r = demodb::Generate(o);
    EXPECT_EQ(tablesDigest(r.companyFile), "3eec538fae76a67bd4bb1b013238ad5590ff7ff4dc094ea9eb6238ab54397015");
    EXPECT_EQ(tablesDigest(r.statisticsFile), "3a8ec9bfe1bee779031a307154504d2cd52d7b9a33f5989fbe6c3fcf219c9e59");
}
