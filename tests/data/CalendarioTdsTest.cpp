// The working days of the holiday calendar read by date range on SQL Server through FreeTDS, against
// the TDS test peer on loopback: the range and the next-working-day statements, with the dates bound
// as the data layer binds them, walk to the same accreditation dates as the embedded engine.
#include "TdsFixture.h"
#include "data/ModFechas.h"
#include <gtest/gtest.h>

namespace {

// March 2026: weekends and the 23rd and 24th are no working days; nothing after the 31st.
QString calendarioDeMarzo() {
    QString init = QStringLiteral("CREATE TABLE MA_CALENDARIO (FECHA DATETIME, NOLABORABLE INT);");
    for (QDate d(2026, 3, 1); d <= QDate(2026, 3, 31); d = d.addDays(1))
        init += QStringLiteral("INSERT INTO MA_CALENDARIO VALUES ('%1', %2);")
                    .arg(d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
                    .arg(d.dayOfWeek() >= 6 || d.day() == 23 || d.day() == 24 ? 1 : 0);
    return init;
}

class CalendarioTds : public datatest::TdsFixture {
protected:
    CalendarioTds() : TdsFixture(calendarioDeMarzo()) {}
    void SetUp() override {
        TdsFixture::SetUp();
        if (IsSkipped()) return;
        abreEnPeer(QStringLiteral("127.0.0.1"), peer.port());
        ASSERT_TRUE(db().gOpenFlag);
    }
};

TEST_F(CalendarioTds, TheWalkReadsTheWorkingDaysByBoundDateRange) {
    ModGlobal::CalendarioHabil calendario;
    const auto suma = [&](const QDate& d, double horas) {
        return calendario.SumaHorasHabiles(QDateTime(d, QTime(0, 0)), horas).date();
    };
    EXPECT_EQ(suma(QDate(2026, 3, 13), 24), QDate(2026, 3, 16));
    EXPECT_EQ(suma(QDate(2026, 3, 19), 48), QDate(2026, 3, 25)); // a weekend and two holidays in a run
    EXPECT_EQ(suma(QDate(2026, 3, 23), 24), QDate(2026, 3, 25)); // due on a holiday
    EXPECT_EQ(suma(QDate(2026, 3, 2), 24), QDate(2026, 3, 3)); // the calendar's first days
    EXPECT_EQ(suma(QDate(2026, 3, 30), 48), QDate(2026, 4, 1)); // past the calendar: the first day without one
    EXPECT_LE(calendario.Lecturas(), 4);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

} // namespace
