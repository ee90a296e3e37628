// The engine answers the task page's statements from indexes: every statement the page's load and
// its summary grid run (on the demo company, with the engine's statistics), for the views and
// filters an operator uses, reads the task lines, the orders and the worked hours through an index,
// never by reading a whole table; and the highest worked-hours number a save or a finishing reads
// under its lock is one step down an index, however many worked hours the company has.
#include "reports/InformeFixture.h"
#include "support/SentenciasMotor.h"
#include "support/TrazaMotor.h"

#include "tasks/ListaTareas.h"
#include "workorders/Ordenes.h"

namespace {

class PlanListaTareas : public reportstest::InformeFixture {};

// A step of a plan on one of the big tables that does not go through an index.
bool leeTodaLaTabla(const QString& paso) {
    static const QStringList tablas = {QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("V_MV_DIARIOS"),
                                       QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_STATUS")};
    const QString p = paso.toUpper();
    bool grande = false;
    for (const QString& t : tablas)
        if (p.contains(QStringLiteral(" ") + t + QStringLiteral(" ")) || p.endsWith(QStringLiteral(" ") + t))
            grande = true;
    return grande && !p.contains(QLatin1String("INDEX")) && !p.contains(QLatin1String("PRIMARY KEY"));
}

TEST_F(PlanListaTareas, EveryStatementOfTheLoadAndItsSummaryReadsThroughAnIndex) {
    QStringList sentencias;
    testsupport::TrazaMotor traza(SQLITE_TRACE_STMT, [&](unsigned, sqlite3_stmt* st) {
        char* x = sqlite3_expanded_sql(st);
        const QString sql = QString::fromUtf8(x ? x : sqlite3_sql(st));
        sqlite3_free(x);
        if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) sentencias << sql;
    });
    // The program's connection, opened again while the trace lives.
    data::resetBasesDeDatos();
    ASSERT_TRUE(testsupport::abreEmbebida(QStringLiteral("DEMO"), QStringLiteral("ADMIN"), true));
    struct Caso {
        const char* nombre;
        int opcion;
        const char *desde, *hasta;
        bool tecnico;
    };
    const QDateTime ahora(QDate(2026, 3, 5), QTime(9, 0));
    for (const Caso& k : {Caso{"pending", tasks::VT_Pendientes, "", "", false},
                          Caso{"pending of a month", tasks::VT_Pendientes, "01/03/2026", "31/03/2026", false},
                          Caso{"pending of a technician", tasks::VT_Pendientes, "", "", true},
                          Caso{"finished of a month", tasks::VT_Finalizadas, "01/02/2026", "28/02/2026", false},
                          Caso{"worked hours of a month", tasks::VT_Realizadas, "01/02/2026", "28/02/2026", false}}) {
        SCOPED_TRACE(k.nombre);
        tasks::FiltroTareas f;
        f.Opcion = k.opcion;
        f.FechaDesde = QString::fromLatin1(k.desde);
        f.FechaHasta = QString::fromLatin1(k.hasta);
        if (k.tecnico) f.TodosTecnicos = false, f.Tecnicos = {QStringLiteral("   2")};
        sentencias.clear();
        const tasks::ResultadoTareas r = tasks::CargaTareas(f, ahora);
        ASSERT_FALSE(r.filas.empty());
        ASSERT_GT(tasks::ArmaResumen(f, ahora).size(), 5u);
        ASSERT_GE(sentencias.size(), 8);
        for (const QString& s : std::as_const(sentencias)) {
            // Look-ups by the keys of the rows read (the engine weighs an index against the keys'
            // number) and schema probes are not the page's statements.
            if (s.contains(QLatin1String(" IN ('")) || s.contains(QLatin1String("1 = 0"))) continue;
            const QStringList plan = testsupport::planMotor(crudo, {s, {}});
            ASSERT_FALSE(plan.isEmpty()) << s.toStdString();
            for (const QString& paso : plan)
                EXPECT_FALSE(leeTodaLaTabla(paso)) << paso.toStdString() << "\n" << s.toStdString();
        }
    }
}

TEST_F(PlanListaTareas, TheHighestWorkedHoursNumberIsOneStepDownAnIndex) {
    const auto motor = testsupport::sentenciasMotor(*data::gBaseDatos().gCnn, QString::fromLatin1(ordenes::kMayorDiario), {});
    ASSERT_EQ(motor.size(), 1u);
    const QStringList plan = testsupport::planMotor(crudo, motor.front());
    ASSERT_EQ(plan.size(), 1) << plan.join('\n').toStdString();
    EXPECT_TRUE(plan.front().startsWith(QLatin1String("SEARCH")) && plan.front().contains(QLatin1String("INDEX")))
        << plan.front().toStdString();
    // And it is the highest number.
    EXPECT_EQ(numero("SELECT MAX(IDDIARIO) FROM V_MV_DIARIOS"), [&] {
        std::shared_ptr<ado::Recordset> rs;
        EXPECT_TRUE(data::gBaseDatos().AbrirRecordset(QString::fromLatin1(ordenes::kMayorDiario), rs));
        return rs && !rs->Eof() ? rs->Fields()[0].Value().toLongLong() : -1;
    }());
}

} // namespace
