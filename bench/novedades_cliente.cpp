// bench-deps: agenda_news agenda_schema agenda_demodb
// The news page filtered to the customer with the most news on a demo company: the page's read
// (ConsultaNovedades, its first 200 rows) over the period its first visit shows (from the first
// news to today), as the administrator; median of seven, with the engine's steps and the rows it
// gave. `sin-indice` reads without the index of the account and date (it is dropped, and made again
// at the end), as the page read before it.
//
//   AGENDA_BENCH_CARPETA=/tmp/co1m taskset -c 2 build/bench/bench_novedades_cliente [sin-indice]
#include "support/SinPantalla.h"
#include "support/AbreEmbebida.h"
#include "support/TrazaMotor.h"
#include "BenchSupport.h"
#include "ProgramaBench.h"

#include "base/Clock.h"
#include "base/Paths.h"
#include "base/ScriptedDialogs.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "news/Novedades.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    const bool sinIndice = argc > 1 && QByteArray(argv[1]) == "sin-indice";
    qint64 pasos = 0;
    testsupport::TrazaMotor traza(SQLITE_TRACE_PROFILE, [&](unsigned, sqlite3_stmt* st) {
        pasos += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
    });
    QTemporaryDir tmp;
    bench::preparaEmpresaGrande(tmp.path(), nullptr);
    if (!testsupport::abreEmbebida(QStringLiteral("DEMO"))) return 1;
    data::CargaConfiguracion();
    auto& db = data::gBaseDatos();
    auto rs = db.AbreRecordset(QStringLiteral("SELECT TOP 1 CUENTA, COUNT(*) AS N FROM MV_AGENDANOVEDADES GROUP BY CUENTA "
                                              "ORDER BY COUNT(*) DESC"));
    const QString cuenta = rs->Fields()[0].Value().toString().trimmed();
    const qint64 n = rs->Fields()[1].Value().toLongLong();
    rs = db.AbreRecordset(QStringLiteral("SELECT MIN(FECHAHORA) AS D FROM MV_AGENDANOVEDADES"));
    const QDate desde = rs->Fields()[0].Value().toDateTime().date();
    rs.reset();
    if (sinIndice) db.EjecutaConsultaSQL(QStringLiteral("DROP INDEX IF EXISTS IX_MV_AGENDANOVEDADES_CUENTA"));
    news::FiltroNovedades f;
    f.FechaDesde = desde.toString(QStringLiteral("dd/MM/yyyy"));
    f.Hoy = base::Clock::workstationNow().date();
    f.FechaHasta = f.Hoy.toString(QStringLiteral("dd/MM/yyyy"));
    f.Usuario = QStringLiteral("ADMIN");
    f.Cuenta = cuenta;
    std::vector<double> t;
    int filas = 0;
    for (int i = 0; i < 7; ++i) {
        pasos = 0;
        t.push_back(bench::msOf([&] { filas = int(news::ConsultaNovedades(f, news::kFilasPorLectura).size()); }));
    }
    std::printf("news of customer %s (%lld news), %s: %d rows, median %.2f ms (runs %.2f .. %.2f), %lld engine steps\n",
                qPrintable(cuenta), n, sinIndice ? "without the index" : "with the index", filas, bench::median(t),
                *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()), pasos);
    if (sinIndice) {
        db.EjecutaConsultaSQL(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_MV_AGENDANOVEDADES_CUENTA ON MV_AGENDANOVEDADES "
                                             "(CUENTA, FECHAHORA)"));
        db.EjecutaConsultaSQL(QStringLiteral("ANALYZE IX_MV_AGENDANOVEDADES_CUENTA"));
    }
    return 0;
}
