// bench-deps: agenda_ado Qt6::Sql
// Reading a 100,000-row list of 12 columns (texts, numbers, money, dates, Nulls) through the data
// layer, against the plainest ways to get the same rows in the same run (medians of 5):
//  - bare: the engine's step loop of the same statement, each column's value read and dropped;
//  - QSqlQuery: Qt's own SQLite driver, forward-only, every value read.
// Prints the ratio to the bare step loop first, then the others, and the memory the recordset
// holds against the rows' own size (the bytes of their texts plus 8 per number or date).
#include "BenchSupport.h"
#include "platform/ado/Ado.h"
#include "platform/ado/sqlite/Extensions.h"
#include "base/Variant.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>

namespace {

int g_rows = 100000;
QString g_file;
ado::ConnectionPtr g_cn;

void createDatabase() {
    g_cn = std::make_shared<ado::Connection>();
    g_cn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1;").arg(g_file));
    g_cn->Execute(QStringLiteral(
        "CREATE TABLE T (ID INT NOT NULL PRIMARY KEY, CODIGO VARCHAR(10), NOMBRE VARCHAR(50), DETALLE VARCHAR(100), "
        "IMPORTE MONEY, CANTIDAD INT, PRECIO FLOAT, FECHA DATETIME, ALTA DATETIME, ACTIVO BIT, OBS VARCHAR(200), NUMERO BIGINT)"));
    // filled through the engine directly: the fill is not what is measured
    sqlite3* db = ado::sqlite::nativeHandle(*g_cn);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &ins, nullptr);
    const QDateTime base(QDate(2020, 1, 1), QTime(8, 0));
    for (int i = 0; i < g_rows; ++i) {
        auto text = [&](int k, const QString& s) {
            const QByteArray u = s.toUtf8();
            sqlite3_bind_text(ins, k, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        };
        auto date = [&](int k, const QDateTime& d) { text(k, ado::datetext::isoText(ado::datetext::fromDateTime(d))); };
        sqlite3_bind_int(ins, 1, i);
        text(2, QStringLiteral("C%1").arg(i % 5000));
        text(3, QStringLiteral("Cliente número %1").arg(i));
        text(4, QStringLiteral("Detalle de la tarea %1 con un texto algo más largo").arg(i));
        sqlite3_bind_double(ins, 5, i * 1.25);
        sqlite3_bind_int(ins, 6, i % 97);
        sqlite3_bind_double(ins, 7, i / 7.0);
        date(8, base.addSecs(i * 600LL));
        if (i % 3) date(9, base.addDays(i % 1000));
        else sqlite3_bind_null(ins, 9);
        sqlite3_bind_int(ins, 10, i % 2 == 0);
        if (i % 5) text(11, QStringLiteral("observación"));
        else sqlite3_bind_null(ins, 11);
        sqlite3_bind_int64(ins, 12, qint64(i) * 100000);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

size_t g_heldRecordset = 0;

// (a) the data layer: the rows read into a recordset
qint64 openRecordset() {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T"), g_cn);
    // What its rows hold, counted by the rows themselves: the heap's figures miss the blocks a
    // read takes over from the one before it.
    const ado::ResultSet& d = rs.data();
    g_heldRecordset = d.packed.bytesHeld() + d.cells.capacity() * sizeof(QVariant);
    return rs.RecordCount();
}

// (b) the same, then every value of every row read through its field
qint64 walkRecordset() {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T"), g_cn);
    ado::Fields& f = rs.Fields();
    const int n = f.Count();
    qint64 check = 0;
    while (!rs.Eof()) {
        for (int c = 0; c < n; ++c) {
            const QVariant v = f.Item(c).Value();
            check += v.typeId();
        }
        rs.MoveNext();
    }
    return check;
}

// (c) the plain engine: the same statement stepped through, every value read and dropped
qint64 readBare() { return bench::pasoSimple(ado::sqlite::nativeHandle(*g_cn), "SELECT * FROM T"); }

// The rows' own size: the bytes of their texts, 8 for each number or date that is not Null, 1 for
// the flag (not timed).
size_t ownSize() {
    sqlite3_stmt* st = bench::prepara(ado::sqlite::nativeHandle(*g_cn), "SELECT * FROM T");
    size_t own = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c : {1, 2, 3, 10})
            if (sqlite3_column_type(st, c) != SQLITE_NULL) own += size_t(sqlite3_column_bytes(st, c));
        own += 8 * 6 + 1;
        for (int c : {7, 8})
            if (sqlite3_column_type(st, c) != SQLITE_NULL) own += 8;
    }
    sqlite3_finalize(st);
    return own;
}

// (d) Qt's own SQLite driver, forward-only
qint64 readQSqlQuery() {
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench"));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT * FROM T"));
    qint64 check = 0;
    while (q.next())
        for (int c = 0; c < 12; ++c) check += q.value(c).typeId();
    return check;
}

void BM_RecordsetOpen(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(openRecordset());
}
void BM_RecordsetWalk(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(walkRecordset());
}
void BM_BareRead(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(readBare());
}
void BM_QSqlQuery(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(readQSqlQuery());
}
BENCHMARK(BM_RecordsetOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordsetWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QSqlQuery)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("BENCH_ROWS")) g_rows = qEnvironmentVariableIntValue("BENCH_ROWS");
    QTemporaryDir dir;
    g_file = dir.filePath(QStringLiteral("bench.db"));
    createDatabase();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(g_file);
        db.open();
    }
    // (each pair timed in turns with the bare loop, so that both meet the same load)
    const bench::Medianas t1 = bench::medianasAlternas([] { benchmark::DoNotOptimize(openRecordset()); },
                                                       [] { benchmark::DoNotOptimize(readBare()); });
    const bench::Medianas t2 = bench::medianasAlternas([] { benchmark::DoNotOptimize(walkRecordset()); },
                                                       [] { benchmark::DoNotOptimize(readQSqlQuery()); });
    const double open = t1.a, bare = t1.b, walk = t2.a, qsql = t2.b;
    std::printf("ratio recordset read / plain step loop: %.2f\n", open / bare);
    bench::imprimeCosteDeFallo();
    std::printf("rows %d x 12 columns (medians of 5): recordset read %.1f ms, read + every value %.1f ms, "
                "plain step loop %.1f ms, QSqlQuery forward-only %.1f ms\n",
                g_rows, open, walk, bare, qsql);
    std::printf("ratio recordset read + every value / plain step loop: %.2f\n", walk / bare);
    std::printf("ratio recordset read / QSqlQuery: %.2f\n", open / qsql);
    std::printf("ratio recordset read + every value / QSqlQuery: %.2f\n", walk / qsql);
    const size_t own = ownSize();
    std::printf("memory: rows' own size %.1f MB, recordset holds %.1f MB (%.2fx)\n", own / 1e6, g_heldRecordset / 1e6,
                double(g_heldRecordset) / double(own));
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    g_cn.reset();
    return 0;
}
