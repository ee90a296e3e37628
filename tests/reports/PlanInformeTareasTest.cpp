// The task-time report's statements on the embedded engine reach the worked-hours table through
// an index that holds what they read: the engine's plan of each statement the data layer runs for
// the report and its chart (on the demo company, with the engine's statistics of the demo and with
// those of a company of a million tasks, where a week holds a sixth of the worked hours) reads a
// range or a key of such an index, never the whole table of worked hours nor its rows one by one.
#include "InformeFixture.h"
#include "reports/InformeTareas.h"
#include "support/SentenciasMotor.h"

namespace reportstest {
namespace {

using reports::FiltroInforme;
using reports::TipoInforme;

class PlanInformeTareas : public InformeFixture {
protected:
    // The statistics of the worked hours' table and its indexes: as they are, or as they read on a
    // company of a million tasks (743,526 worked hours; six technicians, 4,108 hours a day).
    void estadisticas(const QStringList& filas) {
        char* error = nullptr;
        QString sql = QStringLiteral("DELETE FROM sqlite_stat1 WHERE tbl = 'V_MV_DIARIOS';");
        for (const QString& f : filas) sql += QStringLiteral("INSERT INTO sqlite_stat1 VALUES ('V_MV_DIARIOS', %1);").arg(f);
        sql += QStringLiteral("ANALYZE sqlite_schema;");
        ASSERT_EQ(sqlite3_exec(crudo, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK) << error;
    }
    QStringList estadisticasActuales() {
        QStringList r;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(crudo, "SELECT quote(idx), quote(stat) FROM sqlite_stat1 WHERE tbl = 'V_MV_DIARIOS'", -1, &st,
                           nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + QStringLiteral(", ") +
                     QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        return r;
    }
};

} // namespace

TEST_F(PlanInformeTareas, CadaConsultaDelInformeLeeLosPartesPorUnIndice) {
    struct Caso {
        const char* nombre;
        TipoInforme tipo;
        bool cuenta, tecnico;
    };
    const QStringList propias = estadisticasActuales();
    const QStringList millon = {QStringLiteral("'IX_V_MV_DIARIOS_INFORME', '743526 4108 4108 3 2 2'"),
                                QStringLiteral("'IX_V_MV_DIARIOS_TECNICO', '743526 123921 685 685 2 2'"),
                                QStringLiteral("'IX_V_MV_DIARIOS_CPTE', '743526 743526 3 3'"),
                                QStringLiteral("'UX_V_MV_DIARIOS_IDDIARIO', '743526 1'")};
    for (bool grande : {false, true}) {
        if (grande) estadisticas(millon);
        for (const Caso& k : {Caso{"cliente", TipoInforme::Cliente, false, false},
                              Caso{"cliente y dia", TipoInforme::ClienteDia, false, false},
                              Caso{"tecnico y dia", TipoInforme::TecnicoDia, false, false},
                              Caso{"tecnico y cliente", TipoInforme::TecnicoCliente, false, false},
                              Caso{"cliente y dia de un cliente", TipoInforme::ClienteDia, true, false},
                              Caso{"tecnico y dia de un tecnico", TipoInforme::TecnicoDia, false, true},
                              Caso{"clientes del periodo", TipoInforme::ClientePeriodo, false, false}}) {
            SCOPED_TRACE(k.nombre);
            SCOPED_TRACE(grande ? "statistics of a million tasks" : "the demo's statistics");
            FiltroInforme f;
            f.tipo = k.tipo;
            f.desde = QDate(2025, 9, 1);
            f.hasta = QDate(2026, 3, 5);
            if (k.cuenta) f.cuenta = QStringLiteral("1120100001");
            if (k.tecnico) {
                f.todosTecnicos = false;
                f.tecnicos = {QStringLiteral("1")};
            }
            std::vector<reports::Sentencia> sentencias = {reports::ArmaConsulta(f)};
            const reports::Sentencia grafico = reports::ArmaConsultaGrafico(f);
            if (!grafico.sql.isEmpty()) sentencias.push_back(grafico);
            for (const reports::Sentencia& s : sentencias) {
                const auto motor = testsupport::sentenciasMotor(*data::gBaseDatos().gCnn, s.sql, s.valores);
                ASSERT_FALSE(motor.empty());
                for (const auto& m : motor) {
                    const QStringList plan = testsupport::planMotor(crudo, m);
                    ASSERT_FALSE(plan.isEmpty()) << m.sql.toStdString();
                    for (const QString& paso : plan) {
                        if (!paso.contains(QLatin1String("V_MV_DIARIOS"))) continue;
                        // a range or a key of an index holding every column read: not a scan of the
                        // table, nor an index whose rows each send the engine back to the table (a
                        // range per technician is a range too, when the index holds what is read);
                        // the customer list's orders find their own hours by the order's number
                        EXPECT_TRUE(
                            paso.startsWith(QLatin1String("SEARCH")) &&
                            (paso.contains(QLatin1String("COVERING INDEX")) ||
                             (paso.contains(QLatin1String("INDEX")) && paso.contains(QLatin1String("IDCOMPROBANTE=?")))))
                            << paso.toStdString() << "\n"
                            << m.sql.toStdString();
                    }
                }
            }
        }
    }
    estadisticas(propias);
}

// The customer list ("Cliente/periodo") figures each customer's invoices, budgets and orders from
// that customer's own vouchers: each sub-query seeks them by the customer and their type in an index
// that holds what it reads of them, instead of reading every voucher of a type in the period (of
// every customer) or every voucher of the customer in the table, once per customer.
TEST_F(PlanInformeTareas, LaListaDeClientesBuscaLosComprobantesDeCadaClientePorSuCuentaYTipo) {
    FiltroInforme f;
    f.tipo = TipoInforme::ClientePeriodo;
    f.desde = QDate(2026, 2, 26);
    f.hasta = QDate(2026, 3, 5);
    const reports::Sentencia s = reports::ArmaConsulta(f);
    const auto motor = testsupport::sentenciasMotor(*data::gBaseDatos().gCnn, s.sql, s.valores);
    ASSERT_EQ(motor.size(), 1u);
    const QStringList plan = testsupport::planMotor(crudo, motor.front());
    int comprobantes = 0;
    for (const QString& paso : plan) {
        if (!paso.contains(QLatin1String("V_MV_CPTE "), Qt::CaseInsensitive) &&
            !paso.endsWith(QLatin1String("V_MV_CPTE"), Qt::CaseInsensitive))
            continue;
        ++comprobantes;
        EXPECT_TRUE(paso.startsWith(QLatin1String("SEARCH")) && paso.contains(QLatin1String("COVERING INDEX")) &&
                    paso.contains(QLatin1String("CUENTA=?")) && paso.contains(QLatin1String("TC=?")))
            << paso.toStdString() << "\n"
            << plan.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(comprobantes, 4) << plan.join(QLatin1Char('\n')).toStdString();
}

} // namespace reportstest
