// The panel checks the account typed on every save: a seek of the company file's index on the code
// as the server compares it (the engine's plan on the demo company), which finds the account
// however the code was typed.
#include "reports/InformeFixture.h"
#include "support/SentenciasMotor.h"

#include "tasks/CargaTareas.h"

namespace {

class CuentaPorCodigo : public reportstest::InformeFixture {};

TEST_F(CuentaPorCodigo, TheAccountTypedIsOneStepDownAnIndex) {
    const auto motor =
        testsupport::sentenciasMotor(*data::gBaseDatos().gCnn, QString::fromLatin1(tasks::kCuentaPorCodigo), {QStringLiteral("x")});
    ASSERT_EQ(motor.size(), 1u);
    const QStringList plan = testsupport::planMotor(crudo, motor.front());
    ASSERT_FALSE(plan.isEmpty());
    EXPECT_TRUE(plan.front().contains(QLatin1String("USING INDEX IX_MA_CUENTAS_CODIGO_RECORTADO"))) << plan.join('\n').toStdString();
    // Typed in other case, with blanks after it: the same account.
    std::shared_ptr<ado::Recordset> todas;
    ASSERT_TRUE(data::gBaseDatos().AbrirRecordset(QStringLiteral("SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES"), todas));
    ASSERT_TRUE(todas && !todas->Eof());
    const QString codigo = todas->Fields()[0].Value().toString().trimmed();
    for (const QString& tipeado : {codigo, codigo.toLower() + QStringLiteral("  ")}) {
        std::shared_ptr<ado::Recordset> rs;
        ASSERT_TRUE(data::gBaseDatos().AbrirRecordset(QString::fromLatin1(tasks::kCuentaPorCodigo), {tipeado}, rs));
        ASSERT_TRUE(rs && !rs->Eof()) << tipeado.toStdString();
        EXPECT_EQ(rs->Fields().Item(QStringLiteral("RAZON_SOCIAL")).Value(), todas->Fields()[1].Value());
    }
}

} // namespace
