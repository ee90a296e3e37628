// bench-deps: agenda_reports agenda_schema agenda_demodb
// The task report's "&Buscar >>" over the year up to the company's date (type Cliente, every
// technician) on a demo company: the report's statement and the chart's, as the page runs them,
// timed with the statements the engine ran and their steps; median of three.
//
//   AGENDA_BENCH_CARPETA=/tmp/co1m taskset -c 2 build/bench/bench_informe_anio [tipo]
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
#include "reports/InformeTareas.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    const int tipo = argc > 1 ? QByteArray(argv[1]).toInt() : int(reports::TipoInforme::Cliente);
    qint64 sentencias = 0, pasos = 0;
    std::map<QString, std::pair<qint64, double>> porSentencia;
    testsupport::TrazaMotor traza(SQLITE_TRACE_PROFILE, [&](unsigned, sqlite3_stmt* st) {
        ++sentencias;
        const qint64 n = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
        pasos += n;
        porSentencia[QString::fromUtf8(sqlite3_sql(st)).left(160)].first += n;
    });
    QTemporaryDir tmp;
    bench::preparaEmpresaGrande(tmp.path(), nullptr);
    if (!testsupport::abreEmbebida(QStringLiteral("DEMO"))) return 1;
    data::CargaConfiguracion();
    std::shared_ptr<ado::Recordset> rs;
    data::gBaseDatos().AbrirRecordset(QStringLiteral("SELECT MAX(FECHA) AS F FROM V_MV_DIARIOS"), rs);
    const QDate hasta = rs->Fields()[0].Value().toDateTime().date();
    rs.reset();
    reports::FiltroInforme f;
    f.tipo = reports::TipoInforme(tipo);
    f.desde = hasta.addYears(-1);
    f.hasta = hasta;
    f.todosTecnicos = true;
    std::vector<double> t;
    for (int i = 0; i < 3; ++i) {
        reports::InformeTareas informe;
        sentencias = pasos = 0;
        porSentencia.clear();
        t.push_back(bench::msOf([&] { informe.Buscar(f); }));
        std::printf("run %d: %.0f ms, %d grid rows, %zu slices, %lld statements, %lld steps\n", i + 1, t.back(),
                    informe.grilla().rowCount(), informe.grafico().size(), sentencias, pasos);
    }
    for (auto& [s, v] : porSentencia) std::printf("  %lld steps: %s\n", v.first, qPrintable(s));
    std::printf("Buscar, type %d, %s to %s: median %.0f ms\n", tipo, qPrintable(f.desde.toString(Qt::ISODate)),
                qPrintable(hasta.toString(Qt::ISODate)), bench::median(t));
    return 0;
}
