// The task summary's counts kept by the company file (TA_RESUMEN_TAREAS and its triggers) equal
// what the summary's statements count from the lines and orders, after any write of any writer:
// the program's own commands (ListasAlDiaPorFila checks them after each) and the writes below,
// made on the file by another program the way the suite's may make them. The page reads them
// instead of counting a company's lines, unless its filters name a period or technicians.
#include "TareasFixture.h"
#include "support/CuentasResumen.h"
#include "support/SentenciasMotor.h"
#include "support/TrazaMotor.h"

#include "tasks/ListaTareas.h"

using namespace tareastest;

namespace {

class ResumenGuardado : public TareasFixture {
protected:
    static QStringList textos(const std::vector<tasks::FilaResumen>& r) {
        QStringList t;
        for (const tasks::FilaResumen& f : r) t << f.c0 + QLatin1Char('|') + f.c1 + QLatin1Char('|') + f.c2;
        return t;
    }
    static QDateTime ahora() { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); }
    // The statements the engine starts while `contando` is set (on the connections opened after
    // the fixture's member, the program's among them).
    testsupport::TrazaMotor traza{SQLITE_TRACE_STMT, [this](unsigned, sqlite3_stmt* st) {
                                      if (contando) sentencias << QString::fromUtf8(sqlite3_sql(st));
                                  }};
    bool contando = false;
    QStringList sentencias;
};

TEST_F(ResumenGuardado, CadaEscrituraDejaLasCuentasDeLasTablas) {
    const struct {
        const char* que;
        const char* sql;
    } pasos[] = {
        {"an order and its lines: one without task, one typed in lower case, one of '  OT'",
         "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, ANULADA) VALUES "
         "('OT', '000100000050X', 0, '1120100002', 'SUPERMERCADO LA ESQUINA S.A.', 0);"
         "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, IDTECNICO) VALUES "
         "('OT', '000100000050X', 0, '   1', '   2'), ('OT', '000100000050X', 0, NULL, '   2'), "
         "('ot', '000100000050X', 0, '   6', NULL), ('  OT', '000100000050X', 0, '   6', '   1')"},
        {"a line finished", "UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = '2026-03-10 08:00:00' "
                            "WHERE IDCOMPROBANTE = '000100000050X' AND IDTAREA = '   1'"},
        {"a line reopened with another task and technician",
         "UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = NULL, IDTAREA = '   3', IDTECNICO = '   4' "
         "WHERE IDCOMPROBANTE = '000100000050X' AND IDTAREA = '   1'"},
        {"a technician taken off", "UPDATE V_MV_CPTETAREAS SET IDTECNICO = NULL WHERE IDTAREA = '   3'"},
        {"a task code typed in another case", "UPDATE V_MV_CPTETAREAS SET IDTAREA = '   3' WHERE IDTAREA IS NULL"},
        {"the order cancelled", "UPDATE V_MV_CPTE SET ANULADA = 1 WHERE IDCOMPROBANTE = '000100000050X'"},
        {"the order restored", "UPDATE V_MV_CPTE SET ANULADA = 0 WHERE IDCOMPROBANTE = '000100000050X'"},
        {"its customer changed", "UPDATE V_MV_CPTE SET CUENTA = '1120100001', NOMBRE = 'CONSORCIO AV. RIVADAVIA 5400' "
                                 "WHERE IDCOMPROBANTE = '000100000050X'"},
        {"a complement of the same order for another customer: its lines count for both",
         "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, ANULADA) VALUES "
         "('OT', '000100000050X', 1, '1120100002', 'SUPERMERCADO LA ESQUINA S.A.', 0)"},
        {"a line added to the order with two headers",
         "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, IDTECNICO) VALUES "
         "('OT', '000100000050X', 0, '   2', '   5')"},
        {"a line of the order with two headers finished and its technician changed",
         "UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = '2026-03-10 08:30:00', IDTECNICO = '   1' "
         "WHERE IDCOMPROBANTE = '000100000050X' AND IDTAREA = '   2'"},
        {"the complement deleted", "DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = '000100000050X' AND IDCOMPLEMENTO = 1"},
        {"lines without an order header, then the header",
         "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, IDTECNICO) VALUES "
         "('OT', '000100000051X', 0, '   1', '   1'), ('OT', '000100000051X', 0, '   2', '   1');"
         "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, ANULADA) VALUES "
         "('OT', '000100000051X', 0, NULL, 'ORDEN PROVISORIA', 0)"},
        {"the order renumbered, then its lines",
         "UPDATE V_MV_CPTE SET IDCOMPROBANTE = '000100000052X' WHERE IDCOMPROBANTE = '000100000051X';"
         "UPDATE V_MV_CPTETAREAS SET IDCOMPROBANTE = '000100000052X' WHERE IDCOMPROBANTE = '000100000051X'"},
        {"an order turned into a budget", "UPDATE V_MV_CPTE SET TC = 'PR' WHERE IDCOMPROBANTE = '000100000052X'"},
        {"every pending line finished in one statement",
         "UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = '2026-03-10 09:00:00' WHERE FECHAREALFIN IS NULL"},
        {"lines deleted", "DELETE FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = '000100000050X' AND IDTAREA = '   6'"},
        {"an order deleted with its lines", "DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = '000100000001X';"
                                            "DELETE FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = '000100000001X'"},
    };
    ASSERT_EQ(testsupport::ResumenDistintoDeLasTablas(dbs->company()), QStringList{});
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.que);
        for (const QString& sql : QString::fromUtf8(p.sql).split(QLatin1Char(';'))) sqlite(sql);
        EXPECT_EQ(testsupport::ResumenDistintoDeLasTablas(dbs->company()), QStringList{});
    }
    // The steps did count something.
    EXPECT_GT(valor(QStringLiteral("SELECT COUNT(*) FROM TA_RESUMEN_TAREAS WHERE CLASE = 'C'")).toInt(), 1);
}

// The page shows the same summary from the kept counts as from counting the tables (the file
// without its counts, as a server's), under each view and filter; the kept counts are read only
// where they are of every line, and no statement then counts the company's lines.
TEST_F(ResumenGuardado, LaPaginaMuestraLoQueCuentanLasTablas) {
    sqlite(QStringLiteral(
        "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, ANULADA) VALUES "
        "('OT', '000100000060X', 0, '1120100002', 'SUPERMERCADO LA ESQUINA S.A.', 0), "
        "('OT', '000100000061X', 0, '1120100003', 'LABORATORIOS DELTA S.A.', 0), "
        "('OT', '000100000062X', 0, '1120100003', 'LABORATORIOS DELTA S.A.', 1)"));
    sqlite(QStringLiteral(
        "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, IDTECNICO, FECHAESTINICIO, FECHAREALFIN) "
        "VALUES ('OT', '000100000060X', 0, '   1', '   2', '2026-03-09 10:00:00', NULL), "
        "('OT', '000100000060X', 0, '   6', NULL, NULL, NULL), "
        "('OT', '000100000061X', 0, '   1', '   1', '2026-03-11 10:00:00', NULL), "
        "('OT', '000100000061X', 0, '   2', '   2', '2026-03-02 10:00:00', '2026-03-03 10:00:00'), "
        "('OT', '000100000062X', 0, '   1', '   1', '2026-03-09 10:00:00', NULL)"));
    struct Vista {
        const char* que;
        tasks::FiltroTareas f;
        bool guardadas; // every count is read from the kept ones
    };
    std::vector<Vista> vistas(5);
    vistas[0] = {"pending", {}, true};
    vistas[1] = {"finished and pending", {}, true};
    vistas[1].f.Opcion = tasks::VT_FinalizadasYPendientes;
    vistas[2] = {"worked hours", {}, true};
    vistas[2].f.Opcion = tasks::VT_Realizadas;
    vistas[3] = {"a technician", {}, false};
    vistas[3].f.TodosTecnicos = false;
    vistas[3].f.Tecnicos = {QStringLiteral("   1")};
    vistas[4] = {"a period, finished and pending", {}, false};
    vistas[4].f.Opcion = tasks::VT_FinalizadasYPendientes;
    vistas[4].f.FechaDesde = QStringLiteral("09/03/2026");
    vistas[4].f.FechaHasta = QStringLiteral("10/03/2026");

    std::vector<QStringList> guardado;
    for (const Vista& v : vistas) {
        SCOPED_TRACE(v.que);
        sentencias.clear();
        contando = true;
        guardado.push_back(textos(tasks::ArmaResumen(v.f, ahora())));
        contando = false;
        const auto cuentaLineas = [](const QString& s) {
            return s.contains(QLatin1String("COUNT(V_MV_CpteTareas.IDTAREA)"), Qt::CaseInsensitive) ||
                   s.contains(QLatin1String("COUNT(IDTAREA)"), Qt::CaseInsensitive);
        };
        const bool cuenta = std::any_of(sentencias.cbegin(), sentencias.cend(), cuentaLineas);
        EXPECT_EQ(cuenta, !v.guardadas) << sentencias.join(QLatin1Char('\n')).toStdString();
    }
    // The file as a server's: no kept counts.
    for (const char* t : {"TR_RESUMEN_TAREAS_LINEA_ALTA", "TR_RESUMEN_TAREAS_LINEA_BAJA", "TR_RESUMEN_TAREAS_LINEA_CAMBIO",
                          "TR_RESUMEN_TAREAS_LINEA_ALTA_VARIAS", "TR_RESUMEN_TAREAS_LINEA_BAJA_VARIAS",
                          "TR_RESUMEN_TAREAS_LINEA_CAMBIO_VARIAS", "TR_RESUMEN_TAREAS_ORDEN_ALTA",
                          "TR_RESUMEN_TAREAS_ORDEN_BAJA", "TR_RESUMEN_TAREAS_ORDEN_CAMBIO"})
        sqlite(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
    sqlite(QStringLiteral("DROP TABLE TA_RESUMEN_TAREAS"));
    for (size_t i = 0; i < vistas.size(); ++i) {
        SCOPED_TRACE(vistas[i].que);
        EXPECT_EQ(guardado[i], textos(tasks::ArmaResumen(vistas[i].f, ahora())));
    }
    // Customers with as many pending lines follow their names.
    const QStringList& pendientes = guardado[0];
    const qsizetype desde = pendientes.indexOf(QStringLiteral("RESUMEN PENDIENTES P/CLIENTE|CANTIDAD|CODIGO"));
    ASSERT_GE(desde, 0);
    EXPECT_EQ(pendientes.mid(desde + 1, 3),
              (QStringList{"CONSORCIO AV. RIVADAVIA 5400|2|1120100001", "SUPERMERCADO LA ESQUINA S.A.|2|1120100002",
                           "LABORATORIOS DELTA S.A.|1|1120100003"}));
}

// On a company of a million lines (the engine's statistics of the million-task demo company), the
// task list's first rows are read in the list's order along the pending lines' index, not found by
// reading and sorting every pending line of the company.
TEST_F(ResumenGuardado, LasPrimerasFilasDeLaListaSeLeenEnSuOrden) {
    sqlite(QStringLiteral("ANALYZE V_TA_TECNICOS")); // the engine's statistics table, where a file lacks it
    sqlite(QStringLiteral("DELETE FROM sqlite_stat1 WHERE tbl IN ('V_MV_CPTETAREAS', 'V_MV_CPTE', 'V_TA_TECNICOS')"));
    const char* const estadisticas[][3] = {
        {"V_MV_CPTE", "IX_V_MV_CPTE_CUENTA", "644468 215 3"},
        {"V_MV_CPTE", "IX_V_MV_CPTE_FECHA", "644468 107412 795"},
        {"V_MV_CPTE", "IX_V_MV_CPTE_RESUMEN", "644468 107412 1 1 1 1 1"},
        {"V_MV_CPTE", "sqlite_autoindex_V_MV_CPTE_1", "644468 107412 1 1"},
        {"V_MV_CPTETAREAS", "IX_V_MV_CPTETAREAS_CPTE", "1000000 1000000 3 3"},
        {"V_MV_CPTETAREAS", "IX_V_MV_CPTETAREAS_PENDIENTES", "492930 2 2 1 1 1 1 1 1 1"},
        {"V_MV_CPTETAREAS", "IX_V_MV_CPTETAREAS_PERIODO_FINALIZADAS", "507070 143 143 1 1 1 1 1"},
        {"V_MV_CPTETAREAS", "IX_V_MV_CPTETAREAS_PERIODO_PENDIENTES", "492930 128 128 1 1 1 1 1"},
        {"V_MV_CPTETAREAS", "IX_V_MV_CPTETAREAS_PERIODO", "1000000 256 3 3 1 1 1 1"}, // the index of both, before
        {"V_MV_CPTETAREAS", "IX_V_MV_CPTETAREAS_TECNICO", "1000000 142858 43"},
        {"V_MV_CPTETAREAS", "UX_V_MV_CPTETAREAS_SECUENCIA", "1000000 1000000 3 1"},
        {"V_TA_TECNICOS", "sqlite_autoindex_V_TA_TECNICOS_1", "6 1"},
    };
    for (const auto& e : estadisticas)
        sqlite(QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)"),
               {QString::fromLatin1(e[0]), QString::fromLatin1(e[1]), QString::fromLatin1(e[2])});
    sqlite(QStringLiteral("ANALYZE sqlite_schema"));
    const tasks::SentenciaTareas s = tasks::ArmaSentenciaTareas({});
    const auto motor = testsupport::sentenciasMotor(*data::gBaseDatos().gCnn, s.sql, s.valores);
    ASSERT_EQ(motor.size(), 1u);
    const QStringList plan = testsupport::planMotor(dbs->company(), motor.front());
    ASSERT_FALSE(plan.isEmpty());
    EXPECT_TRUE(plan.front().contains(QLatin1String("USING INDEX IX_V_MV_CPTETAREAS_PENDIENTES")))
        << plan.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(plan.join(QLatin1Char('\n')).contains(QLatin1String("TEMP B-TREE"))) << plan.join(QLatin1Char('\n')).toStdString();
}

} // namespace
