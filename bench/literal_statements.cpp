// bench-deps: agenda_ado
// The same INSERT and SELECT sent as the builders and the batch runner write them (values as
// literals in the text, a new text every time) and with "?" and bound values, in one transaction
// on the embedded engine. Prints the cost of each form and the ratio literal / bound.
#include "platform/ado/Ado.h"
#include "platform/ado/sqlite/Translator.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Shared by every form and benchmark below. main opens it before the first measurement and must
// drop it before returning, since a global would otherwise outlive the temporary directory that
// holds the database.
ado::ConnectionPtr g_cn;
// Next row number. It is not reset, so each literal INSERT gets a text not sent before.
int g_next = 0;

void openDatabase(const QString& file) {
    g_cn = std::make_shared<ado::Connection>();
    g_cn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1;").arg(file));
    g_cn->Execute(QStringLiteral(
        "CREATE TABLE MV_MOV (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, TC VARCHAR(4) NOT NULL, IDCOMPROBANTE VARCHAR(13) NOT NULL, "
        "CUENTA VARCHAR(15), FECHA DATETIME, IMPORTE MONEY, CANTIDAD INT, DETALLE VARCHAR(100), IDDEPOSITO CHAR(4))"));
    // Covers the two equality columns of both SELECT forms, so a lookup need not scan the table as
    // it grows.
    g_cn->Execute(QStringLiteral("CREATE INDEX IX_MV_MOV ON MV_MOV (TC, IDCOMPROBANTE)"));
}

// Each arg() fills the lowest marker left, in all its places, so the chain must keep this order;
// %1 lands in both IDCOMPROBANTE and DETALLE. For i = 61 the row holds '0000000000061', 'C61',
// '06/03/2026 10:01', 183.25 and 61. The day stays within 01 to 28.
QString literalInsert(int i) {
    return QStringLiteral("INSERT INTO MV_MOV (TC, IDCOMPROBANTE, CUENTA, FECHA, IMPORTE, CANTIDAD, DETALLE, IDDEPOSITO) "
                          "VALUES ('OT', '%1', 'C%2', '%3/03/2026 10:%4', %5.25, %6, 'Detalle de la tarea %1', '   1')")
        .arg(i, 13, 10, QLatin1Char('0'))
        .arg(i % 500)
        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'))
        .arg(i * 3)
        .arg(i % 97);
}

// Must build the same row as literalInsert for a given i, or the ratio would compare different
// work: i * 3 + 0.25 is the value the other form writes as "%5.25". The text is static, so only
// the values change between calls.
void boundInsert(int i) {
    static const QString sql = QStringLiteral(
        "INSERT INTO MV_MOV (TC, IDCOMPROBANTE, CUENTA, FECHA, IMPORTE, CANTIDAD, DETALLE, IDDEPOSITO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    g_cn->Execute(
        sql,
        {QStringLiteral("OT"), QStringLiteral("%1").arg(i, 13, 10, QLatin1Char('0')), QStringLiteral("C%1").arg(i % 500),
         QStringLiteral("%1/03/2026 10:%2").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
         i * 3 + 0.25, i % 97, QStringLiteral("Detalle de la tarea %1").arg(i, 13, 10, QLatin1Char('0')),
         QStringLiteral("   1")});
}

QString literalSelect(int i) {
    return QStringLiteral(
               "SELECT TOP 1 ID, IMPORTE, FECHA FROM MV_MOV WITH (NOLOCK) WHERE TC = 'OT' AND IDCOMPROBANTE = '%1' "
               "AND FECHA >= '01/03/2026' AND IDDEPOSITO = 1")
        .arg(i, 13, 10, QLatin1Char('0'));
}

void boundSelect(int i) {
    static const QString sql = QStringLiteral("SELECT TOP 1 ID, IMPORTE, FECHA FROM MV_MOV WITH (NOLOCK) WHERE TC = ? AND "
                                              "IDCOMPROBANTE = ? AND FECHA >= ? AND IDDEPOSITO = ?");
    g_cn->Execute(sql, {QStringLiteral("OT"), QStringLiteral("%1").arg(i, 13, 10, QLatin1Char('0')),
                        QStringLiteral("01/03/2026"), QStringLiteral("   1")});
}

// Microseconds per statement of one form, `n` statements in one transaction.
double perStatement(int n, const std::function<void(int)>& run) {
    // The transaction opens before the clock starts and commits after it is read, so neither cost
    // enters the result. n must be above zero because it divides the elapsed time.
    g_cn->BeginTrans();
    QElapsedTimer t;
    t.start();
    // Advances g_next even when the callback ignores its argument, as the SELECT measurements do.
    for (int k = 0; k < n; ++k) run(g_next++);
    const double us = double(t.nsecsElapsed()) / 1000.0 / n;
    g_cn->CommitTrans();
    return us;
}

void BM_InsertLiteral(benchmark::State& state) {
    g_cn->BeginTrans();
    for (auto _ : state) g_cn->Execute(literalInsert(g_next++));
    g_cn->CommitTrans();
}
void BM_InsertBound(benchmark::State& state) {
    g_cn->BeginTrans();
    for (auto _ : state) boundInsert(g_next++);
    g_cn->CommitTrans();
}
void BM_SelectLiteral(benchmark::State& state) {
    // Wraps within keys 0 to 19999, which main has already inserted by the time the registered
    // benchmarks run.
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(g_cn->Execute(literalSelect(i++ % 20000)));
}
void BM_SelectBound(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) boundSelect(i++ % 20000);
}
BENCHMARK(BM_InsertLiteral)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertBound)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectLiteral)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectBound)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    openDatabase(dir.filePath(QStringLiteral("empresa.db")));
    constexpr int n = 20000;
    // warm up both forms once, then alternate so neither gains from the order
    perStatement(500, [](int i) { g_cn->Execute(literalInsert(i)); });
    perStatement(500, boundInsert);
    const double insertLiteral = perStatement(n, [](int i) { g_cn->Execute(literalInsert(i)); });
    const double insertBound = perStatement(n, boundInsert);
    // The SELECTs count from their own k because g_next is 41000 here (500 + 500 + 20000 + 20000),
    // past the last inserted row. Keys 0 to 19999 all exist.
    int k = 0;
    const double selectLiteral = perStatement(n, [&](int) { g_cn->Execute(literalSelect(k++)); });
    // Back to zero so the bound form looks up the same rows as the literal one.
    k = 0;
    const double selectBound = perStatement(n, [&](int) { boundSelect(k++); });
    std::printf("insert: %.2f us with literals, %.2f us bound (ratio %.2f)\n", insertLiteral, insertBound,
                insertLiteral / insertBound);
    std::printf("select: %.2f us with literals, %.2f us bound (ratio %.2f)\n", selectLiteral, selectBound,
                selectLiteral / selectBound);
    std::printf("translations cached: %zu\n", ado::sqlite::translationCacheSize());
    {
        // the part of a literal statement's cost spent taking its literals out
        const QString text = literalInsert(12345);
        QString shape;
        QVariantList values;
        int caller = 0;
        QElapsedTimer t;
        t.start();
        // Parses one fixed text each time, leaving the cost of composing it to the next loop.
        for (int i = 0; i < n; ++i) ado::sqlite::parameterize(text, {}, shape, values, caller);
        std::printf("taking the literals out: %.2f us\n", double(t.nsecsElapsed()) / 1000.0 / n);
        t.start();
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(literalInsert(i));
        std::printf("writing the literal text: %.2f us\n", double(t.nsecsElapsed()) / 1000.0 / n);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Closes this reference to the database before dir goes out of scope and removes its files.
    g_cn.reset();
    return 0;
}
