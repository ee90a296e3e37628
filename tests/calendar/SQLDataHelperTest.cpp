// The record mapping's literal forms and statements: the texts the Part fixes, the day statement
// against the range statement on the same rows, and rows the reader refuses.
#include "CalendarFixture.h"
#include "calendar/SQLDataHelper.h"
#include "data/DB_Dll.h"
#include "support/SentenciasMotor.h"
#include <gtest/gtest.h>

using namespace calendartest;
using calendar::SQLDataHelper;

class SQLDataHelperTest : public CalendarFixture {};

TEST_F(SQLDataHelperTest, LiteralForms) {
    EXPECT_EQ(SQLDataHelper::MakeSQLDateTime(dt(2024, 3, 5, 9, 7).addSecs(3)), QStringLiteral("{ts'2024-03-05 09:07:03'}"));
    EXPECT_EQ(SQLDataHelper::MakeSQLDateTime(dt(2024, 12, 25, 23, 59)), QStringLiteral("{ts'2024-12-25 23:59:00'}"));
    EXPECT_EQ(SQLDataHelper::MakeSQLstr(QStringLiteral("a \"b\" c\\d 'e'")), QStringLiteral("\"a \\\"b\\\" c\\\\d 'e'\""));
    EXPECT_EQ(SQLDataHelper::GetDSN(QStringLiteral("Provider=Custom;DSN=EMPRESA")), QStringLiteral("DSN=EMPRESA"));
    EXPECT_EQ(SQLDataHelper::GetDSN(QStringLiteral("Otra cosa enter;DSN=X")), QStringLiteral("DSN=X"));
    EXPECT_EQ(SQLDataHelper::GetDSN(QStringLiteral("corto")), QString());
    SQLDataHelper h;
    EXPECT_EQ(h.MakeGetUpcomingEventsSQL(7, dt(2025, 1, 1), 10, true), QStringLiteral("err"));
    h.FiltroAgenda = QStringLiteral(" and NOMBREAGENDA = 'ADMIN' ");
    EXPECT_TRUE(
        h.MakeGetUpcomingEventsSQL(5, dt(2025, 1, 1), 10, true)
            .contains(QStringLiteral(
                " ADDDATE(StartDateTime, INTERVAL -1*ReminderMinutesBeforeStart MINUTE)  <= {ts'2025-01-01 00:10:00'}")));
    EXPECT_TRUE(
        h.MakeGetUpcomingEventsSQL(4, dt(2025, 1, 1), 10, false).endsWith(QStringLiteral(" and NOMBREAGENDA = 'ADMIN' ")));
    EXPECT_TRUE(h.MakeRetrieveDayEventsSQL(QDate(2025, 3, 5)).contains(QStringLiteral("DAY(StartDateTime) <= 5\r\n")));
}

TEST_F(SQLDataHelperTest, TheDayStatementAndTheRangeStatementSelectTheSameRows) {
    const char* filas[][4] = {
        {"antes", "2025-03-04 10:00:00", "2025-03-04 11:00:00", "0"},
        {"mismo día", "2025-03-05 10:00:00", "2025-03-05 11:00:00", "0"},
        {"medianoche", "2025-03-05 00:00:00", "2025-03-05 00:00:00", "0"},
        {"termina a las 00:00 del día", "2025-03-04 22:00:00", "2025-03-05 00:00:00", "0"},
        {"cruza", "2025-03-01 10:00:00", "2025-03-09 11:00:00", "1"},
        {"después", "2025-03-06 00:00:00", "2025-03-06 01:00:00", "0"},
        {"excepción", "2025-03-05 10:00:00", "2025-03-05 11:00:00", "3"},
    };
    for (auto& f : filas)
        sqlite(
            "INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, RecurrenceState, NombreAgenda) VALUES (?, ?, ?, ?, 'ADMIN')",
            {QString::fromUtf8(f[0]), QString::fromLatin1(f[1]), QString::fromLatin1(f[2]),
             QString::fromLatin1(f[3]).toInt()});
    SQLDataHelper h;
    h.FiltroAgenda = QStringLiteral(" and NOMBREAGENDA = 'ADMIN' ");
    auto sujetos = [](const ado::RecordsetPtr& rs) {
        QStringList s;
        while (rs && !rs->Eof()) {
            s << rs->Fields()(QStringLiteral("Subject")).Value().toString();
            rs->MoveNext();
        }
        s.sort();
        return s;
    };
    for (const QDate& dia : {QDate(2025, 3, 4), QDate(2025, 3, 5), QDate(2025, 3, 6)}) {
        ado::RecordsetPtr a, b;
        ASSERT_TRUE(data::gBaseDatos().AbrirRecordset(h.MakeRetrieveDayEventsSQL(dia), a));
        QVariantList p;
        const QString rango = h.MakeRetrieveRangeEventsSQL(dia, dia, p);
        ASSERT_TRUE(data::gBaseDatos().AbrirRecordset(rango, p, b));
        EXPECT_EQ(sujetos(a), sujetos(b)) << dia.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(SQLDataHelperTest, ARowWithANullWhereAValueIsNeededYieldsNoEvent) {
    sqlite(
        "INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES ('bien', '2025-03-05 10:00:00', "
        "'2025-03-05 11:00:00', 'ADMIN'), (NULL, '2025-03-05 12:00:00', '2025-03-05 13:00:00', 'ADMIN'), "
        "('sin props', '2025-03-05 14:00:00', '2025-03-05 15:00:00', 'ADMIN')");
    sqlite("UPDATE CalendarEvents SET CustomPropertiesXMLData = NULL WHERE Subject = 'sin props'");
    // A whole-number column read straight from the row fails it on NULL just the same.
    sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES ('sin etiqueta', "
           "'2025-03-05 16:00:00', '2025-03-05 17:00:00', 'ADMIN'), ('sin importancia', '2025-03-05 18:00:00', "
           "'2025-03-05 19:00:00', 'ADMIN')");
    sqlite("UPDATE CalendarEvents SET LabelID = NULL WHERE Subject = 'sin etiqueta'");
    sqlite("UPDATE CalendarEvents SET ImportanceLevel = NULL WHERE Subject = 'sin importancia'");
    const EventList dia = delDia(QDate(2025, 3, 5));
    ASSERT_EQ(dia.size(), 1);
    EXPECT_EQ(dia[0]->subject(), QStringLiteral("bien"));
}

// The exceptions of a series are read once for every series the calendar shows (over a thousand at
// the start-up of a large company): a seek of an index, not a read of every calendar entry.
TEST_F(SQLDataHelperTest, ASeriesExceptionsAreOneSeekOfAnIndex) {
    const auto motor = testsupport::sentenciasMotor(*data::gBaseDatos().gCnn,
                                                    SQLDataHelper::MakeReadRPatternExceptionsSQL(42), {});
    ASSERT_EQ(motor.size(), 1u);
    const QStringList plan = testsupport::planMotor(dbs->company(), motor.front());
    ASSERT_FALSE(plan.isEmpty());
    EXPECT_TRUE(plan.front().contains(QLatin1String("USING INDEX IX_CalendarEvents_Patron"))) << plan.join('\n').toStdString();
}

// A reminders check and the date picker run after every change of the calendar: each of their
// statements seeks an index (the whole upcoming retrieval reads every entry of the table, and its
// reminder time, computed, serves no index).
TEST_F(SQLDataHelperTest, TheRemindersCheckAndTheDatePickerSeekIndexes) {
    SQLDataHelper h;
    h.FiltroAgenda = QStringLiteral(" and NOMBREAGENDA = 'ADMIN' ");
    struct Caso {
        const char* que;
        QString sql;
        QVariantList p;
        const char* busca = "USING"; // what the first step seeks by
    };
    std::vector<Caso> casos(5);
    casos[0].busca = "StartDateTime>";
    casos[0].que = "ordinary reminders due since the last look";
    casos[0].sql = h.MakeUpcomingBetweenSQL(4, dt(2025, 3, 10, 9, 0), dt(2025, 3, 26, 10, 0), dt(2025, 3, 11, 9, 0),
                                            dt(2025, 3, 11, 10, 0), casos[0].p);
    casos[1].que = "the series of the upcoming retrieval";
    casos[1].sql = h.MakeUpcomingMastersSQL(4, dt(2025, 3, 11, 10, 0), casos[1].p);
    casos[2].que = "the listed reminders by number";
    casos[2].sql = SQLDataHelper::MakeReadEventsSQL({4, 8, 15}, casos[2].p);
    casos[3].que = "the spans of a page of the date picker";
    casos[3].sql = h.MakeRangeSpansSQL(QDate(2025, 2, 22), QDate(2025, 4, 7), casos[3].p);
    casos[4].que = "the series of a page of the date picker";
    casos[4].sql = h.MakeRangeMastersSQL(QDate(2025, 2, 22), QDate(2025, 4, 7), casos[4].p);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const auto motor = testsupport::sentenciasMotor(*data::gBaseDatos().gCnn, c.sql, c.p);
        ASSERT_EQ(motor.size(), 1u);
        const QStringList plan = testsupport::planMotor(dbs->company(), motor.front());
        ASSERT_FALSE(plan.isEmpty());
        // Neither a read of the table nor an index the engine builds for the statement (from the table).
        for (const QString& paso : plan)
            EXPECT_FALSE(paso.startsWith(QLatin1String("SCAN")) || paso.contains(QLatin1String("AUTOMATIC")))
                << plan.join('\n').toStdString();
        EXPECT_TRUE(plan.front().contains(QLatin1String(c.busca))) << plan.join('\n').toStdString();
    }
}
