// bench-deps: agenda_calendarcontrol SQLite::SQLite3
// The calendar's heavy paths against the bare provider query they stand on, in the same run:
//  - the month view with 2,000 appointments in its six weeks: repaint (layout kept), and the
//    full round trip (42 day requests, series expansion, model and layout);
//  - the week view's round trip (7 day requests, model, layout and paint).
// The provider keeps the appointments in an embedded SQLite table, as the program's provider
// does; the bare query is the same SELECT per day with its rows read and nothing else.
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/CustomProvider.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>
#include <map>
#include <random>

using namespace calendarcontrol;

namespace {

const QDate kFirst(2025, 2, 24);   // the month view of March 2025 starts here (six weeks)
constexpr int kEvents = 2000;

class SqliteProvider : public CustomProvider {
public:
    SqliteProvider() {
        sqlite3_open(":memory:", &m_db);
        exec("CREATE TABLE CalendarEvents (EventID INTEGER PRIMARY KEY, Subject TEXT, Location TEXT, Body TEXT,"
             " LabelID INT, BusyStatus INT, StartDateTime TEXT, EndDateTime TEXT, IsAllDayEvent INT, IsReminder INT,"
             " ReminderMinutesBeforeStart INT, RecurrenceState INT, RecurrencePatternID INT, ScheduleID INT)");
        exec("CREATE INDEX ix_start ON CalendarEvents(StartDateTime)");
        exec("CREATE INDEX ix_end ON CalendarEvents(EndDateTime)");
        sqlite3_prepare_v2(m_db,
                           "SELECT EventID, Subject, Location, Body, LabelID, BusyStatus, StartDateTime, EndDateTime,"
                           " IsAllDayEvent, IsReminder, ReminderMinutesBeforeStart, RecurrenceState, RecurrencePatternID,"
                           " ScheduleID FROM CalendarEvents WHERE (RecurrenceState = 0 OR RecurrenceState = 1)"
                           " AND date(StartDateTime) <= ?1 AND date(EndDateTime) >= ?1",
                           -1, &m_day, nullptr);
    }
    ~SqliteProvider() override {
        sqlite3_finalize(m_day);
        sqlite3_close(m_db);
    }
    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    void fill(int n) {
        std::mt19937 rng(42);
        exec("BEGIN");
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT INTO CalendarEvents VALUES (NULL, ?, ?, '', ?, 2, ?, ?, ?, 0, 15, 0, 0, 0)", -1, &ins, nullptr);
        for (int i = 0; i < n; ++i) {
            const QDate d = kFirst.addDays(rng() % 42);
            QDateTime s(d, QTime(7 + rng() % 12, (rng() % 4) * 15));
            QDateTime e = s.addSecs(60 * (30 + (rng() % 6) * 30));
            int allDay = 0;
            if (i % 40 == 0) { s = QDateTime(d, QTime(0, 0)); e = s.addDays(1 + rng() % 3); allDay = 1; }
            const QByteArray subj = QStringLiteral("Tarea %1 - Cliente %2").arg(i).arg(rng() % 300).toUtf8();
            const QByteArray ss = s.toString(Qt::ISODate).toUtf8(), es = e.toString(Qt::ISODate).toUtf8();
            sqlite3_bind_text(ins, 1, subj.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 2, "Oficina", -1, SQLITE_STATIC);
            sqlite3_bind_int(ins, 3, int(rng() % 11));
            sqlite3_bind_text(ins, 4, ss.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 5, es.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 6, allDay);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        exec("COMMIT");
    }

    // The bare query: the rows of one day read, no objects made.
    int bareDay(const QDate& day) {
        const QByteArray d = day.toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(m_day, 1, d.constData(), -1, SQLITE_TRANSIENT);
        int rows = 0;
        while (sqlite3_step(m_day) == SQLITE_ROW) {
            for (int c = 0; c < 14; ++c) benchmark::DoNotOptimize(sqlite3_column_text(m_day, c));
            ++rows;
        }
        sqlite3_reset(m_day);
        return rows;
    }

    void retrieveDayEvents(const QDate& day, EventList& events) override {
        const QByteArray d = day.toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(m_day, 1, d.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(m_day) == SQLITE_ROW) {
            EventPtr e = CalendarEvent::create(sqlite3_column_int(m_day, 0));
            auto text = [&](int c) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_day, c))); };
            e->setSubject(text(1));
            e->setLocation(text(2));
            e->setBody(text(3));
            e->setLabelId(sqlite3_column_int(m_day, 4));
            e->setBusyStatus(sqlite3_column_int(m_day, 5));
            e->setStartTime(QDateTime::fromString(text(6), Qt::ISODate));
            e->setEndTime(QDateTime::fromString(text(7), Qt::ISODate));
            e->setAllDayEvent(sqlite3_column_int(m_day, 8) != 0);
            e->setReminder(sqlite3_column_int(m_day, 9) != 0);
            e->setReminderMinutesBeforeStart(sqlite3_column_int(m_day, 10));
            e->customProperties().setProperty(QStringLiteral("process_RecurrenceState"), sqlite3_column_int(m_day, 11));
            e->customProperties().setProperty(QStringLiteral("process_RecurrencePatternID"), sqlite3_column_int(m_day, 12));
            e->setScheduleId(sqlite3_column_int(m_day, 13));
            events << e;
        }
        sqlite3_reset(m_day);
    }
    EventPtr readEvent(int) override { return nullptr; }
    PatternPtr readPattern(int) override { return nullptr; }
    void createEvent(const EventPtr&, int&, bool&) override {}
    void updateEvent(const EventPtr&, bool&) override {}
    void deleteEvent(const EventPtr&, bool&) override {}
    void createPattern(const PatternPtr&, int&, bool&) override {}
    void updatePattern(const PatternPtr&, bool&) override {}
    void deletePattern(const PatternPtr&, bool&) override {}
    void upcomingEvents(const QDateTime&, int, EventList&) override {}

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_day = nullptr;
};

SqliteProvider& provider() {
    static SqliteProvider* p = [] {
        auto* s = new SqliteProvider();
        s->fill(kEvents);
        return s;
    }();
    return *p;
}

CalendarControl* makeControl(int view, const QDate& day) {
    auto* c = new CalendarControl();
    c->resize(1280, 800);
    c->setCustomProvider(&provider());
    c->dataProvider()->setConnectionString(QStringLiteral("Provider=Custom;DSN=bench"));
    c->dataProvider()->open();
    c->activeView().showDay(day);
    c->setViewType(view);
    c->populate();
    return c;
}

void BM_BareQueryMonth(benchmark::State& st) {
    SqliteProvider& p = provider();
    int rows = 0;
    for (auto _ : st) {
        rows = 0;
        for (int i = 0; i < 42; ++i) rows += p.bareDay(kFirst.addDays(i));
    }
    st.counters["rows"] = rows;
}
BENCHMARK(BM_BareQueryMonth)->Unit(benchmark::kMillisecond);

void BM_MonthRepaint(benchmark::State& st) {
    std::unique_ptr<CalendarControl> c(makeControl(MonthView, QDate(2025, 3, 12)));
    QImage img(c->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : st) {
        c->render(&img);
        benchmark::DoNotOptimize(img.bits());
    }
    st.counters["items"] = c->model().items(0).size();
    st.counters["bars"] = c->monthLayout().items.size();
}
BENCHMARK(BM_MonthRepaint)->Unit(benchmark::kMillisecond);

void BM_MonthRoundTrip(benchmark::State& st) {
    std::unique_ptr<CalendarControl> c(makeControl(MonthView, QDate(2025, 3, 12)));
    for (auto _ : st) c->populate();
    st.counters["items"] = c->model().items(0).size();
}
BENCHMARK(BM_MonthRoundTrip)->Unit(benchmark::kMillisecond);

void BM_BareQueryWeek(benchmark::State& st) {
    SqliteProvider& p = provider();
    for (auto _ : st)
        for (int i = 0; i < 7; ++i) benchmark::DoNotOptimize(p.bareDay(QDate(2025, 3, 10).addDays(i)));
}
BENCHMARK(BM_BareQueryWeek)->Unit(benchmark::kMillisecond);

void BM_WeekRoundTrip(benchmark::State& st) {
    std::unique_ptr<CalendarControl> c(makeControl(WorkWeekView, QDate(2025, 3, 12)));
    c->setViewType(WeekView);
    QImage img(c->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : st) {
        c->populate();
        c->render(&img);
    }
    st.counters["items"] = c->model().items(0).size();
}
BENCHMARK(BM_WeekRoundTrip)->Unit(benchmark::kMillisecond);

// Prints each heavy path's time as a multiple of its bare query.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const char* what, const char* base) {
            if (times.count(what) && times.count(base) && times[base] > 0)
                std::printf("%-20s %6.1fx %s\n", what, times[what] / times[base], base);
        };
        std::printf("\nRatios to the bare provider query of the same days:\n");
        ratio("BM_MonthRepaint", "BM_BareQueryMonth");
        ratio("BM_MonthRoundTrip", "BM_BareQueryMonth");
        ratio("BM_WeekRoundTrip", "BM_BareQueryWeek");
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
