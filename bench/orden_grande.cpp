// bench-deps: agenda_workorders agenda_schema agenda_demodb
// The company's largest order (the most lines: the demo's placeholder order holds 2% of the tasks)
// finished as "Finalizar Orden" finishes it (OtFinalizaTareas) or as the state dialog's FINALIZADA
// does (FrmStatusChange::GrabarEstado), timed, with the statements the engine ran and their steps.
// A finish commits: one run per copy of the company.
//
//   AGENDA_BENCH_CARPETA=/tmp/copia taskset -c 2 build/bench/bench_orden_grande [dialogo]
#include "support/SinPantalla.h"
#include "support/AbreEmbebida.h"
#include "support/TrazaMotor.h"
#include "BenchSupport.h"
#include "ProgramaBench.h"

#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/ScriptedDialogs.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "workorders/ABM_Varios.h"
#include "workorders/FrmStatusChange.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    const bool dialogo = argc > 1 && QByteArray(argv[1]) == "dialogo";
    qint64 sentencias = 0, pasos = 0;
    testsupport::TrazaMotor traza(SQLITE_TRACE_PROFILE, [&](unsigned, sqlite3_stmt* st) {
        ++sentencias;
        pasos += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
    });
    QTemporaryDir tmp;
    bench::preparaEmpresaGrande(tmp.path(), nullptr);
    if (!testsupport::abreEmbebida(QStringLiteral("DEMO"))) return 1;
    data::CargaConfiguracion();
    std::shared_ptr<ado::Recordset> rs;
    data::gBaseDatos().AbrirRecordset(
        QStringLiteral("SELECT TOP 1 IDCOMPROBANTE, COUNT(*) AS N FROM V_MV_CPTETAREAS WHERE TC = 'OT' GROUP BY IDCOMPROBANTE "
                       "ORDER BY COUNT(*) DESC"),
        rs);
    if (!rs || rs->Eof()) return 1;
    QString ot = rs->Fields()[0].Value().toString();
    const qint64 lineas = rs->Fields()[1].Value().toLongLong();
    rs.reset();
    sentencias = pasos = 0;
    bool ok = false;
    const double t = bench::msOf([&] {
        if (dialogo) {
            FrmStatusChange f;
            f.pOT = ot;
            f.show();
            for (int r = 0; r < f.MSFlexGrid1->rowCount(); ++r)
                if (f.MSFlexGrid1->item(r, 0)->text().startsWith(QLatin1String("   5 - "))) {
                    f.MSFlexGrid1->setCurrentCell(r, 0);
                    f.MSFlexGrid1_Click();
                }
            ok = f.GrabarEstado(nullptr);
        } else {
            QString tc = "OT", comp = "0", mensaje, tarea, id, fin;
            ok = ABM_Varios::OtFinalizaTareas(tc, ot, comp, mensaje, tarea, id, fin, true);
        }
    });
    std::printf("%s: order %s, %lld lines: %s in %.0f ms, %lld statements, %lld engine steps (%.0f a line)\n",
                dialogo ? "state dialog FINALIZADA" : "Finalizar Orden", qPrintable(ot), lineas, ok ? "finished" : "FAILED",
                t, sentencias, pasos, double(pasos) / double(std::max<qint64>(lineas, 1)));
    return ok ? 0 : 1;
}
