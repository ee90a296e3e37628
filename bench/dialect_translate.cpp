// bench-deps: agenda_ado
// Translating a typical statement of the program (TOP, table hints, bracketed names, day-first
// dates and "+") for the embedded engine, with the translation cache off and on.
#include "platform/ado/sqlite/Translator.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QString kStatement = QStringLiteral(
    "SELECT TOP 200 T.IdTarea, T.TC, T.IdComprobante, ISNULL(C.RazonSocial, '') + ' (' + T.Cuenta + ')' AS Cliente, "
    "T.[FECHA DESDE], T.[FECHA HASTA], CONVERT(VARCHAR, T.[FECHA DESDE], 103) AS Desde, T.Horas + T.Minutos / 60.0 AS Total, "
    "S.Descripcion FROM dbo.V_MV_TAREAS T WITH (NOLOCK) INNER JOIN MA_CUENTAS C with(nolock) ON C.Codigo = T.Cuenta "
    "LEFT JOIN V_TA_STATUS S (nolock) ON S.CODIGOESTADO = T.Estado WHERE T.[FECHA DESDE] >= '01/03/2026' "
    "AND T.[FECHA DESDE] <= '31/03/2026 23:59:59' AND T.Tecnico = N'JUAN' AND T.Detalle LIKE '%revisión%' "
    "ORDER BY T.[FECHA DESDE] DESC");

void BM_TranslateNoCache(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ado::sqlite::translate(kStatement, false));
}
void BM_TranslateCached(benchmark::State& state) {
    ado::sqlite::translate(kStatement, true);
    for (auto _ : state) benchmark::DoNotOptimize(ado::sqlite::translate(kStatement, true));
}
BENCHMARK(BM_TranslateNoCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslateCached)->Unit(benchmark::kMicrosecond);

double perCallMicros(bool cache, int n) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(ado::sqlite::translate(kStatement, cache));
    return double(t.nsecsElapsed()) / 1000.0 / n;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("%s\n", ado::sqlite::describe(*ado::sqlite::translate(kStatement, false)).toUtf8().constData());
    const double off = perCallMicros(false, 2000), on = perCallMicros(true, 20000);
    std::printf("translation: %.1f us without cache, %.2f us cached (ratio %.0f)\n", off, on, off / on);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
