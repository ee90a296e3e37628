// bench-deps: agenda_ado Qt6::Sql
// Reading a 100,000-row list of 12 columns (texts, numbers, money, dates, Nulls) through the data
// layer, against the plainest ways to get the same rows in the same run:
//  - bare: the engine's step loop reading each column with sqlite3_column_* into a native value
//    (std::string, qint64, double, bool, a wall-clock date word), kept row by row;
//  - QSqlQuery: Qt's own SQLite driver, forward-only, every value read.
// Prints the time ratios and the memory each holds against the rows' own size (the bytes of
// their texts plus 8 per number or date).
#include "platform/ado/Ado.h"
#include "platform/ado/DateText.h"
#include "platform/ado/sqlite/Extensions.h"
#include "base/Variant.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <cstdio>
#include <string>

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

size_t heapInUse() { return mallinfo2().uordblks; }
size_t g_heldRecordset = 0, g_heldBare = 0, g_ownSize = 0;

// (a) the data layer: the rows read into a recordset
qint64 openRecordset() {
    const size_t before = heapInUse();
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T"), g_cn);
    g_heldRecordset = heapInUse() - before;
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

// (c) the bare engine: each column into a native value
struct Row {
    qint64 id = 0, cantidad = 0, numero = 0;
    std::string codigo, nombre, detalle, obs;
    double importe = 0, precio = 0;
    std::uint64_t fecha = 0, alta = 0; // wall-clock words; 0 for Null
    bool activo = false, obsNull = true;
};

std::uint64_t dateWord(sqlite3_stmt* st, int c) {
    if (sqlite3_column_type(st, c) == SQLITE_NULL) return 0;
    ado::datetext::Parts p;
    ado::datetext::parseIso(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c), p);
    return ado::RowStore::packDate(p);
}

std::string textOf(sqlite3_stmt* st, int c) {
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), size_t(sqlite3_column_bytes(st, c)));
}

qint64 readBare() {
    const size_t before = heapInUse();
    sqlite3* db = ado::sqlite::nativeHandle(*g_cn);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM T", -1, &st, nullptr);
    std::vector<Row> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row r;
        r.id = sqlite3_column_int64(st, 0);
        r.codigo = textOf(st, 1);
        r.nombre = textOf(st, 2);
        r.detalle = textOf(st, 3);
        r.importe = sqlite3_column_double(st, 4);
        r.cantidad = sqlite3_column_int64(st, 5);
        r.precio = sqlite3_column_double(st, 6);
        r.fecha = dateWord(st, 7);
        r.alta = dateWord(st, 8);
        r.activo = sqlite3_column_int(st, 9) != 0;
        r.obsNull = sqlite3_column_type(st, 10) == SQLITE_NULL;
        if (!r.obsNull) r.obs = textOf(st, 10);
        r.numero = sqlite3_column_int64(st, 11);
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    g_heldBare = heapInUse() - before;
    size_t own = 0;
    for (const Row& r : rows) {
        own += r.codigo.size() + r.nombre.size() + r.detalle.size() + r.obs.size();
        own += 8 * 6 + 1 + (r.fecha ? 8 : 0) + (r.alta ? 8 : 0);
    }
    g_ownSize = own;
    return qint64(rows.size());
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

double bestOf(int runs, qint64 (*f)()) {
    double best = 1e100;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(f());
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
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
    // warm the page cache, the translation and the zone
    openRecordset();
    readBare();
    readQSqlQuery();
    const double open = bestOf(5, openRecordset);
    const double walk = bestOf(5, walkRecordset);
    const double bare = bestOf(5, readBare);
    const double qsql = bestOf(5, readQSqlQuery);
    std::printf("rows %d x 12 columns: recordset read %.1f ms, read + every value %.1f ms, bare step loop %.1f ms, "
                "QSqlQuery forward-only %.1f ms\n",
                g_rows, open, walk, bare, qsql);
    std::printf("ratio recordset read / bare: %.2f\n", open / bare);
    std::printf("ratio recordset read + every value / bare: %.2f\n", walk / bare);
    std::printf("ratio recordset read / QSqlQuery: %.2f\n", open / qsql);
    std::printf("ratio recordset read + every value / QSqlQuery: %.2f\n", walk / qsql);
    std::printf("memory: rows' own size %.1f MB, recordset holds %.1f MB (%.2fx), bare loop holds %.1f MB (%.2fx)\n",
                g_ownSize / 1e6, g_heldRecordset / 1e6, double(g_heldRecordset) / double(g_ownSize), g_heldBare / 1e6,
                double(g_heldBare) / double(g_ownSize));
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    g_cn.reset();
    return 0;
}
