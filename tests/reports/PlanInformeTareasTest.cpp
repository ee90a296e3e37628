// The task-time report's statements on the embedded engine reach the worked-hours table through
// an index: the engine's plan of each statement the data layer runs for the report and its chart
// (on the demo company, with the engine's statistics) reads a range or a key of an index, never the
// whole table of worked hours.
#include "InformeFixture.h"
#include "reports/InformeTareas.h"
#include "support/SentenciasMotor.h"

namespace reportstest {
namespace {

using reports::FiltroInforme;
using reports::TipoInforme;

class PlanInformeTareas : public InformeFixture {};

} // namespace

TEST_F(PlanInformeTareas, CadaConsultaDelInformeLeeLosPartesPorUnIndice) {
    struct Caso {
        const char* nombre;
        TipoInforme tipo;
        bool cuenta, tecnico;
    };
    for (const Caso& k : {Caso{"cliente", TipoInforme::Cliente, false, false},
                          Caso{"cliente y dia", TipoInforme::ClienteDia, false, false},
                          Caso{"tecnico y dia", TipoInforme::TecnicoDia, false, false},
                          Caso{"tecnico y cliente", TipoInforme::TecnicoCliente, false, false},
                          Caso{"cliente y dia de un cliente", TipoInforme::ClienteDia, true, false},
                          Caso{"tecnico y dia de un tecnico", TipoInforme::TecnicoDia, false, true},
                          Caso{"clientes del periodo", TipoInforme::ClientePeriodo, false, false}}) {
        SCOPED_TRACE(k.nombre);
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
                    // a range or a key of an index: not a scan of the table, nor a skip-scan that
                    // walks every leading key of an index made for other statements
                    EXPECT_TRUE(paso.startsWith(QLatin1String("SEARCH")) && paso.contains(QLatin1String("INDEX")) &&
                                !paso.contains(QLatin1String("ANY(")))
                        << paso.toStdString() << "\n" << m.sql.toStdString();
                }
            }
        }
    }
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
