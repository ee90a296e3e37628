// bench-deps: agenda_calendar agenda_schema SQLite::SQLite3
// The month view through the program's SQL Server calendar provider on the embedded engine,
// against the plainest fast way to get the same events in the same run: one indexed SELECT of the
// six weeks with its rows read by SQLite's step loop. Prints first the provider's 42 days against
// the engine running the statement the provider runs (one range read answers the 42 day requests),
// on the data layer's own connection, every cell read as the engine holds it (medians of 5 taken in
// turns, 20,000 events). The provider is timed where the program runs it, in a month view: between
// two runs the view places the answers it got and lets go of those it held. Alone in a process
// instead, each run frees its answers at the top of the heap, the C library gives that memory back
// to the system and the next run faults it in again, a page at a time; that figure follows, with
// the fresh pages each run touched.
//  - Provider/N: the control's data provider reading the month view's 42 days as the view does
//    (one range request to the program's provider, through the data layer) and answering the 42
//    day requests from it;
//  - MonthView/N: the same through the calendar control (day requests, series expansion, model
//    and layout of the month view);
//  - Bare/N: the indexed SELECT of the same rows, every column read as text, nothing else;
//  - RangeRead/N (the provider's answer to the range request) and DataLayer/N (the statement
//    through the shared connection into a recordset): the parts of Provider/N.
// N is 2,000 and 20,000 events of the agenda shown in those six weeks (and as many of another
// agenda that the filter leaves out).
#include "support/SinPantalla.h"
#include "BenchSupport.h"
#include "CalendarBench.h"
#include "platform/ado/sqlite/Extensions.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/DataProvider.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>
#include <memory>
#include <random>

using namespace calendarcontrol;

namespace {

const QDate kFirst = bench::kMesPrimero;
const QDate kLast = bench::kMesUltimo;
const QString kFiltro = bench::kFiltroAgenda;

bench::BaseCalendario& calendario(int n) { return bench::baseCalendario(n); }

std::unique_ptr<calendar::providerSQLServer> proveedor(DataProvider* dp) { return bench::proveedorCalendario(dp); }

void BM_Bare(benchmark::State& st) {
    bench::BaseCalendario& b = calendario(int(st.range(0)));
    // The provider's own statement text (it is plain SQL for SQLite), its parameters bound as text.
    calendar::SQLDataHelper h;
    h.FiltroAgenda = kFiltro;
    QVariantList params;
    const QByteArray sql = h.MakeRetrieveRangeEventsSQL(kFirst, kLast, params).toUtf8();
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(b.dbs->company(), sql.constData(), -1, &q, nullptr);
    const QByteArray to = params[0].toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    const QByteArray from = params[1].toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    long rows = 0;
    for (auto _ : st) {
        sqlite3_bind_text(q, 1, to.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 2, from.constData(), -1, SQLITE_TRANSIENT);
        const int cols = sqlite3_column_count(q);
        while (sqlite3_step(q) == SQLITE_ROW) {
            for (int c = 0; c < cols; ++c) benchmark::DoNotOptimize(sqlite3_column_text(q, c));
            ++rows;
        }
        sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    st.counters["rows"] = double(rows) / double(st.iterations());
}

void BM_Provider(benchmark::State& st) {
    calendario(int(st.range(0)));
    DataProvider dp;
    auto p = proveedor(&dp);
    long items = 0;
    for (auto _ : st) {
        dp.invalidate();
        dp.prefetchDays(kFirst, kLast);
        for (QDate d = kFirst; d <= kLast; d = d.addDays(1)) items += dp.retrieveDayEvents(d).size();
    }
    st.counters["day items"] = double(items) / double(st.iterations());
}

// The provider's answer to the range request alone.
void BM_RangeRead(benchmark::State& st) {
    calendario(int(st.range(0)));
    DataProvider dp;
    auto p = proveedor(&dp);
    long rows = 0;
    for (auto _ : st) {
        EventList l;
        p->retrieveRangeEvents(kFirst, kLast, l);
        rows += l.size();
    }
    st.counters["rows"] = double(rows) / double(st.iterations());
}

// The data layer alone: the same statement opened through the shared connection.
void BM_DataLayer(benchmark::State& st) {
    calendario(int(st.range(0)));
    calendar::SQLDataHelper h;
    h.FiltroAgenda = kFiltro;
    QVariantList params;
    const QString sql = h.MakeRetrieveRangeEventsSQL(kFirst, kLast, params);
    long rows = 0;
    for (auto _ : st) {
        ado::RecordsetPtr rs;
        data::gBaseDatos().AbrirRecordset(sql, params, rs);
        rows += rs->RecordCount();
    }
    st.counters["rows"] = double(rows) / double(st.iterations());
}

void BM_MonthView(benchmark::State& st) {
    calendario(int(st.range(0)));
    CalendarControl c;
    c.resize(1280, 800);
    auto p = proveedor(c.dataProvider());
    c.activeView().showDay(QDate(2025, 3, 12));
    c.setViewType(MonthView);
    for (auto _ : st) {
        c.populate();
    }
}

BENCHMARK(BM_Bare)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Provider)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeRead)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataLayer)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthView)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The provider's side: its answers dropped, the 42 days read (one range request), each day asked.
struct LadoProveedor {
    DataProvider& dp;
    long items = 0;
    std::vector<double> paginas; // per run
    long corridas = 0;
    long mediana() const { return long(bench::median(paginas)); }
    void operator()() {
        const long antes = bench::paginasNuevas();
        items = 0;
        dp.invalidate();
        dp.prefetchDays(kFirst, kLast);
        for (QDate d = kFirst; d <= kLast; d = d.addDays(1)) items += dp.retrieveDayEvents(d).size();
        paginas.push_back(double(bench::paginasNuevas() - antes));
        ++corridas;
    }
};

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    {
        calendario(20000);
        calendar::SQLDataHelper h;
        h.FiltroAgenda = kFiltro;
        QVariantList params;
        const QByteArray sql = bench::traducida(h.MakeRetrieveRangeEventsSQL(kFirst, kLast, params));
        sqlite3* db = ado::sqlite::nativeHandle(*data::gBaseDatos().Conexion());
        qint64 rows = 0;
        const auto motor = [&] { rows = bench::pasoSimple(db, sql, params); };
        // First alone, as the process starts: the faults of a provider with nothing else in memory.
        double alone = 0, ratioAlone = 0;
        long paginasAlone = 0;
        {
            DataProvider dp;
            auto p = proveedor(&dp);
            LadoProveedor lado{dp};
            const bench::Medianas m = bench::medianasAlternas(lado, motor);
            alone = m.a;
            paginasAlone = lado.mediana();
            ratioAlone = m.a / m.b;
        }
        {
            CalendarControl c;
            c.resize(1280, 800);
            auto p = proveedor(c.dataProvider());
            c.activeView().showDay(QDate(2025, 3, 12));
            c.setViewType(MonthView);
            c.populate();
            LadoProveedor lado{*c.dataProvider()};
            const int antes = c.dataProvider()->requestCount();
            // Between runs the view places the days it was answered (read from the provider's cache).
            const bench::Medianas m = bench::medianasAlternas(lado, motor, [&] { c.setViewType(MonthView); });
            const int pedidos = c.dataProvider()->requestCount() - antes;
            std::printf("ratio %.2f: the month's 42 days through the provider %.1f ms (%ld day items, %d request(s) per "
                        "run), the engine reading the same rows with the same statement %.1f ms (%lld rows)\n",
                        m.a / m.b, m.a, lado.items, pedidos / std::max(1L, lado.corridas), m.b,
                        static_cast<long long>(rows));
            bench::imprimeCosteDeFallo();
            std::printf("fresh pages per run in the month view: %ld (median); the provider alone in a fresh process: "
                        "%.1f ms, %ld fresh pages per run (ratio %.2f)\n",
                        lado.mediana(), alone, paginasAlone, ratioAlone);
        }
        std::fflush(stdout);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
