// The highest worked-hours number a save or a finishing reads under its lock is one step down an
// index, however many worked hours the company has (the engine's plan on the demo company), and it
// is the highest number stored.
#include "reports/InformeFixture.h"
#include "support/SentenciasMotor.h"

#include "workorders/Ordenes.h"

namespace {

class MayorDiario : public reportstest::InformeFixture {};

TEST_F(MayorDiario, TheHighestWorkedHoursNumberIsOneStepDownAnIndex) {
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
