// bench-deps: agenda_ado
// Translating a typical statement of the program (TOP, table hints, bracketed names, day-first
// dates and "+") for the embedded engine, as part of running it: the statement translated (cache
// on, as the program runs, and off), prepared, bound and stepped through, against the same work on
// the already-translated text, in the same run (medians of 5). The ratio with the cache on is
// printed first.
#include "BenchSupport.h"
#include "platform/ado/sqlite/Extensions.h"
#include "platform/ado/sqlite/Translator.h"
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>

namespace {

// Runs one statement in the program's dialect against an in-memory database in three ways: already
// translated, translated with the cache on, and translated with it off. main fills g_db and
// g_translated first, takes the ratios with perCall, and only then hands over to the benchmark
// library. The runs share rows and connection, so what separates their times is the work of
// translating.
const QString kStatement = QStringLiteral(
    "SELECT TOP 200 T.IdTarea, T.TC, T.IdComprobante, ISNULL(C.RazonSocial, '') + ' (' + T.Cuenta + ')' AS Cliente, "
    "T.[FECHA DESDE], T.[FECHA HASTA], CONVERT(VARCHAR, T.[FECHA DESDE], 103) AS Desde, T.Horas + T.Minutos / 60.0 AS Total, "
    "S.Descripcion FROM dbo.V_MV_TAREAS T WITH (NOLOCK) INNER JOIN MA_CUENTAS C with(nolock) ON C.Codigo = T.Cuenta "
    "LEFT JOIN V_TA_STATUS S (nolock) ON S.CODIGOESTADO = T.Estado WHERE T.[FECHA DESDE] >= '01/03/2026' "
    "AND T.[FECHA DESDE] <= '31/03/2026 23:59:59' AND T.Tecnico = N'JUAN' AND T.Detalle LIKE '%revisión%' "
    "ORDER BY T.[FECHA DESDE] DESC");

// The tables the statement reads, with 5,000 tasks of which a few hundred match.
sqlite3* database() {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    ado::sqlite::installExtensions(db);
    // Ends with BEGIN, so the transaction stays open across both insert loops until the COMMIT
    // further down. Otherwise each row would be a transaction of its own.
    sqlite3_exec(db,
                 "CREATE TABLE V_MV_TAREAS (IdTarea INTEGER PRIMARY KEY, TC TEXT, IdComprobante TEXT, Cuenta TEXT,"
                 " [FECHA DESDE] DATETIME, [FECHA HASTA] DATETIME, Horas INT, Minutos INT, Estado TEXT, Tecnico TEXT,"
                 " Detalle TEXT);"
                 "CREATE INDEX IX_T_DESDE ON V_MV_TAREAS ([FECHA DESDE]);"
                 "CREATE TABLE MA_CUENTAS (Codigo TEXT PRIMARY KEY, RazonSocial TEXT);"
                 "CREATE TABLE V_TA_STATUS (CODIGOESTADO TEXT PRIMARY KEY, Descripcion TEXT);"
                 "INSERT INTO V_TA_STATUS VALUES ('PEND', 'Pendiente'), ('TERM', 'Terminada');"
                 "BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* c = bench::prepara(db, "INSERT INTO MA_CUENTAS VALUES (?, ?)");
    for (int i = 0; i < 300; ++i) {
        bench::enlaza(c, {QStringLiteral("C%1").arg(i), QStringLiteral("Cliente %1 S.R.L.").arg(i)});
        sqlite3_step(c);
        sqlite3_reset(c);
    }
    sqlite3_finalize(c);
    // NULL lets SQLite number IdTarea itself. The fixed 1 and 30 are Horas and Minutos, so Total
    // comes to 1 + 30 / 60.0 = 1.5, in step with the 5400 seconds between the two dates.
    sqlite3_stmt* t = bench::prepara(db, "INSERT INTO V_MV_TAREAS VALUES (NULL, 'OT', ?, ?, ?, ?, 1, 30, ?, ?, ?)");
    const QDateTime from(QDate(2026, 1, 1), QTime(8, 0));
    for (int i = 0; i < 5000; ++i) {
        // Tasks are one hour apart from 1 January 08:00. With no clock change in between, March
        // holds i = 1408 to 2151, and the 372 odd ones pass the technician and text conditions, so
        // TOP 200 does cut the result.
        const QDateTime d = from.addSecs(i * 3600LL);
        bench::enlaza(t, {QStringLiteral("0001%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("C%1").arg(i % 300), d,
                          d.addSecs(5400), i % 3 ? QStringLiteral("PEND") : QStringLiteral("TERM"),
                          i % 2 ? QStringLiteral("JUAN") : QStringLiteral("MARIA"),
                          i % 4 ? QStringLiteral("revisión del equipo %1").arg(i) : QStringLiteral("instalación")});
        sqlite3_step(t);
        sqlite3_reset(t);
    }
    sqlite3_finalize(t);
    // ANALYZE comes after the rows are in, because the planner statistics it stores describe the
    // tables as they are at that moment.
    sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr);
    return db;
}

sqlite3* g_db = nullptr;
QByteArray g_translated;

qint64 runTranslated() { return bench::pasoSimple(g_db, g_translated); }
qint64 runProgramText(bool cache) {
    // kStatement is a single statement, so the first translated one is all of it. The conversion
    // to UTF-8 counts towards this path, while runTranslated starts from bytes made beforehand.
    const auto p = ado::sqlite::translate(kStatement, cache);
    return bench::pasoSimple(g_db, p->statements.front().sql.toUtf8());
}

void BM_TranslateNoCache(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ado::sqlite::translate(kStatement, false));
}
void BM_TranslateCached(benchmark::State& state) {
    // One translation before the loop fills the cache, so no timed iteration pays for the first
    // miss.
    ado::sqlite::translate(kStatement, true);
    for (auto _ : state) benchmark::DoNotOptimize(ado::sqlite::translate(kStatement, true));
}
void BM_RunTranslatedText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(runTranslated());
}
BENCHMARK(BM_TranslateNoCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslateCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunTranslatedText)->Unit(benchmark::kMicrosecond);

// Microseconds per run of f, over n runs.
template <typename F>
double perCall(int n, F&& f) {
    // medianOf5 gives milliseconds for a batch of n calls: 200 calls in 50 ms come out as 50 *
    // 1000 / 200 = 250 us each. f must return a value, since DoNotOptimize takes one to keep the
    // call from being dropped.
    return bench::medianOf5([&] {
               for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(f());
           }) *
           1000.0 / n;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_db = database();
    g_translated = bench::traducida(kStatement);
    const qint64 rows = runTranslated();
    const double bare = perCall(200, runTranslated);
    const double cached = perCall(200, [] { return runProgramText(true); });
    const double uncached = perCall(200, [] { return runProgramText(false); });
    std::printf("ratio translated (cache on) and run / already-translated text run: %.3f (%.1f us / %.1f us, %lld rows)\n",
                cached / bare, cached, bare, rows);
    std::printf("ratio translated (cache off) and run / already-translated text run: %.3f (%.1f us)\n", uncached / bare,
                uncached);
    const double off = perCall(2000, [] { return ado::sqlite::translate(kStatement, false); });
    const double on = perCall(20000, [] { return ado::sqlite::translate(kStatement, true); });
    std::printf("translation alone: %.1f us without cache, %.2f us cached\n", off, on);
    std::printf("%s\n", ado::sqlite::describe(*ado::sqlite::translate(kStatement, false)).toUtf8().constData());
    // Sends the ratios out before the longer library run, as stdout to a pipe or file is held in a
    // buffer.
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    sqlite3_close(g_db);
    return 0;
}
