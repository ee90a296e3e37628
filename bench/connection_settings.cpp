// bench-deps: agenda_ado agenda_demodb
// The data layer's connection on the demo company at a large size: each statement read into the
// layer's Recordset, against the plain step loop of the same statement on the same connection (the
// same engine settings), medians of 5 timed in turns; that ratio is printed first. Then what the layer's settings
// (memory temporary store, page cache, memory map) give against a connection with the engine's
// defaults, the same step loop on each.
//
//   bench_connection_settings [--db DEMO.db] [--tasks N]
// Without --db it builds a demo company of N tasks (100,000 by default) in a temporary folder;
// `agenda-demodb --out DIR --tasks 1000000` makes a larger one to pass with --db.
#include "BenchSupport.h"
#include "platform/ado/Ado.h"
#include "platform/ado/sqlite/Extensions.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <cstdio>

namespace {

struct Query {
    const char* name;
    const char* sqlite; // as the engine reads it
    const char* layer; // as the program writes it
};

const Query kQueries[] = {
    {"latest 100,000 tasks in order", "SELECT * FROM V_MV_CPTETAREAS ORDER BY FECHAESTINICIO DESC, ID DESC LIMIT 100000",
     "SELECT TOP 100000 * FROM V_MV_CPTETAREAS ORDER BY FECHAESTINICIO DESC, ID DESC"},
    {"balances of every account and business unit", "SELECT * FROM VE_SALDOSCTA_UNEG ORDER BY SALDO DESC",
     "SELECT * FROM VE_SALDOSCTA_UNEG ORDER BY SALDO DESC"},
    {"tasks per technician and state",
     "SELECT IDTECNICO, IDESTADO, COUNT(*), SUM(HORAS), MAX(FECHAESTINICIO) FROM V_MV_CPTETAREAS "
     "GROUP BY IDTECNICO, IDESTADO ORDER BY 3 DESC",
     "SELECT IDTECNICO, IDESTADO, COUNT(*), SUM(HORAS), MAX(FECHAESTINICIO) FROM V_MV_CPTETAREAS "
     "GROUP BY IDTECNICO, IDESTADO ORDER BY 3 DESC"},
};

qint64 stepAll(sqlite3* db, const char* sql) { return bench::pasoSimple(db, sql); }

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString file;
    int tasks = 100000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--db")) file = args[i + 1];
        if (args[i] == QLatin1String("--tasks")) tasks = args[i + 1].toInt();
    }
    QTemporaryDir dir;
    if (file.isEmpty()) {
        QElapsedTimer t;
        t.start();
        file = bench::demoCompany(dir.path(), tasks);
        std::fprintf(stderr, "demo company of %d tasks generated in %.1f s\n", tasks, t.elapsed() / 1000.0);
    } else {
        std::fprintf(stderr, "demo company: %s\n", qPrintable(file));
    }

    // the engine's defaults (only the program's collation and functions installed)
    sqlite3* plain = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &plain, SQLITE_OPEN_READWRITE, nullptr);
    ado::sqlite::installExtensions(plain);
    // the layer's settings without the memory map, to show what the map adds
    sqlite3* noMap = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &noMap, SQLITE_OPEN_READWRITE, nullptr);
    ado::sqlite::installExtensions(noMap);
    // (BENCH_PRAGMAS replaces these settings, to try others)
    const QByteArray trial = qEnvironmentVariableIsSet("BENCH_PRAGMAS")
                                 ? qgetenv("BENCH_PRAGMAS")
                                 : QByteArray("PRAGMA temp_store = MEMORY; PRAGMA cache_size = -65536");
    sqlite3_exec(noMap, trial.constData(), nullptr, nullptr, nullptr);
    // the data layer's connection
    auto cn = std::make_shared<ado::Connection>();
    cn->Open(bench::layerConnectionString(file));
    sqlite3* layer = ado::sqlite::nativeHandle(*cn);

    for (const Query& q : kQueries) {
        qint64 rows = 0;
        const bench::Medianas t = bench::medianasAlternas(
            [&] {
                ado::Recordset rs;
                rs.Open(QString::fromLatin1(q.layer), cn);
            },
            [&] { rows = stepAll(layer, q.sqlite); });
        const double tRecordset = t.a, tLayer = t.b;
        const double tDefaults = bench::medianOf5([&] { stepAll(plain, q.sqlite); });
        const double tNoMap = bench::medianOf5([&] { stepAll(noMap, q.sqlite); });
        std::printf("%s (%lld rows): ratio Recordset / plain step loop on the same connection %.2f "
                    "(%.0f ms / %.0f ms)\n",
                    q.name, rows, tRecordset / tLayer, tRecordset, tLayer);
        std::printf("    step loop with the engine's defaults %.0f ms (ratio defaults / layer's settings %.2f; "
                    "without the memory map %.0f ms)\n",
                    tDefaults, tDefaults / tLayer, tNoMap);
    }
    sqlite3_close(plain);
    sqlite3_close(noMap);
    cn.reset();
    return 0;
}
