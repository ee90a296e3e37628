// bench-deps: agenda_calendarcontrol agenda_ado SQLite::SQLite3
// The calendar's heavy paths against one indexed read of the same events, in the same run:
//  - the month view with 2,000 appointments in its six weeks: repaint (layout kept), and the
//    full round trip (the days' events read, series expanded, model and layout);
//  - the week view's round trip (days read, model, layout and paint).
// The provider keeps the appointments in an embedded SQLite table with the company database's
// range index and answers a view's days from one read of the range, as the program's provider
// does; the baseline is that one range query with every column of its rows read and nothing else.
// The provider's day query (the per-day request, kept for providers that read day by day) is
// measured too, for a week read day by day.
#include "support/SinPantalla.h"
#include "CalendarBench.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/CustomProvider.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "platform/ado/DateText.h"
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

const QDate kFirst(2025, 2, 24); // the month view of March 2025 starts here (six weeks)
constexpr int kEvents = 2000;

class SqliteProvider : public CustomProvider {
public:
    SqliteProvider() {
        sqlite3_open(":memory:", &m_db);
        exec("CREATE TABLE CalendarEvents (EventID INTEGER PRIMARY KEY, Subject TEXT, Location TEXT, Body TEXT,"
             " LabelID INT, BusyStatus INT, StartDateTime TEXT, EndDateTime TEXT, IsAllDayEvent INT, IsReminder INT,"
             " ReminderMinutesBeforeStart INT, RecurrenceState INT, RecurrencePatternID INT, ScheduleID INT)");
        // the company database's index (schema/company/055_calendar_range_index.sql)
        exec("CREATE INDEX IX_CalendarEvents_Range ON CalendarEvents (EndDateTime, StartDateTime)");
        // Days from ?1 up to the day ?2 (not included): events whose start date is not after the
        // last day and whose end date is not before the first, on the stored texts.
        sqlite3_prepare_v2(m_db,
                           "SELECT EventID, Subject, Location, Body, LabelID, BusyStatus, StartDateTime, EndDateTime,"
                           " IsAllDayEvent, IsReminder, ReminderMinutesBeforeStart, RecurrenceState, RecurrencePatternID,"
                           " ScheduleID FROM CalendarEvents WHERE (RecurrenceState = 0 OR RecurrenceState = 1)"
                           " AND StartDateTime < ?2 AND EndDateTime >= ?1",
                           -1, &m_range, nullptr);
    }
    ~SqliteProvider() override {
        sqlite3_finalize(m_range);
        sqlite3_close(m_db);
    }
    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    void fill(int n) {
        std::mt19937 rng(42);
        exec("BEGIN");
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT INTO CalendarEvents VALUES (NULL, ?, ?, '', ?, 2, ?, ?, ?, 0, 15, 0, 0, 0)", -1,
                           &ins, nullptr);
        for (int i = 0; i < n; ++i) {
            const auto [s, e, allDay] = bench::randomAppointment(rng, kFirst, i);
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

    void bind(const QDate& first, const QDate& last) {
        const QByteArray a = first.toString(Qt::ISODate).toUtf8(), b = last.addDays(1).toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(m_range, 1, a.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_range, 2, b.constData(), -1, SQLITE_TRANSIENT);
    }

    // The baseline: one indexed read of the range, every column of its rows read, no objects made.
    int bareRange(const QDate& first, const QDate& last) {
        bind(first, last);
        int rows = 0;
        while (sqlite3_step(m_range) == SQLITE_ROW) {
            for (int c = 0; c < 14; ++c) benchmark::DoNotOptimize(sqlite3_column_text(m_range, c));
            ++rows;
        }
        sqlite3_reset(m_range);
        return rows;
    }

    void read(const QDate& first, const QDate& last, EventList& events) {
        bind(first, last);
        while (sqlite3_step(m_range) == SQLITE_ROW) {
            EventPtr e = CalendarEvent::create(sqlite3_column_int(m_range, 0));
            auto text = [&](int c) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_range, c)));
            };
            e->setSubject(text(1));
            e->setLocation(text(2));
            e->setBody(text(3));
            e->setLabelId(sqlite3_column_int(m_range, 4));
            e->setBusyStatus(sqlite3_column_int(m_range, 5));
            // dates as the program's provider gets them from its recordset
            auto date = [&](int c) {
                ado::datetext::Parts p;
                ado::datetext::parseIso(reinterpret_cast<const char*>(sqlite3_column_text(m_range, c)),
                                        sqlite3_column_bytes(m_range, c), p);
                return ado::datetext::toDateTime(p);
            };
            e->setStartTime(date(6));
            e->setEndTime(date(7));
            e->setAllDayEvent(sqlite3_column_int(m_range, 8) != 0);
            e->setReminder(sqlite3_column_int(m_range, 9) != 0);
            e->setReminderMinutesBeforeStart(sqlite3_column_int(m_range, 10));
            e->customProperties().setProperty(QStringLiteral("process_RecurrenceState"), sqlite3_column_int(m_range, 11));
            e->customProperties().setProperty(QStringLiteral("process_RecurrencePatternID"),
                                              sqlite3_column_int(m_range, 12));
            e->setScheduleId(sqlite3_column_int(m_range, 13));
            events << e;
        }
        sqlite3_reset(m_range);
    }

    void retrieveDayEvents(const QDate& day, EventList& events) override { read(day, day, events); }
    bool retrieveRangeEvents(const QDate& first, const QDate& last, EventList& events) override {
        if (!m_rangeReads) return false;
        read(first, last, events);
        return true;
    }
    bool m_rangeReads = true;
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
    sqlite3_stmt* m_range = nullptr;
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

void BM_BareRangeMonth(benchmark::State& st) {
    SqliteProvider& p = provider();
    int rows = 0;
    for (auto _ : st) rows = p.bareRange(kFirst, kFirst.addDays(41));
    st.counters["rows"] = rows;
}
BENCHMARK(BM_BareRangeMonth)->Unit(benchmark::kMillisecond);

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

void BM_BareRangeWeek(benchmark::State& st) {
    SqliteProvider& p = provider();
    for (auto _ : st) benchmark::DoNotOptimize(p.bareRange(QDate(2025, 3, 10), QDate(2025, 3, 16)));
}
BENCHMARK(BM_BareRangeWeek)->Unit(benchmark::kMillisecond);

// The same week read day by day (a provider without range reads).
void BM_WeekRoundTripDayByDay(benchmark::State& st) {
    provider().m_rangeReads = false;
    std::unique_ptr<CalendarControl> c(makeControl(WorkWeekView, QDate(2025, 3, 12)));
    c->setViewType(WeekView);
    QImage img(c->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : st) {
        c->populate();
        c->render(&img);
    }
    provider().m_rangeReads = true;
}
BENCHMARK(BM_WeekRoundTripDayByDay)->Unit(benchmark::kMillisecond);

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
        std::printf("\nRatios to one indexed read of the same days' events:\n");
        ratio("BM_MonthRepaint", "BM_BareRangeMonth");
        ratio("BM_MonthRoundTrip", "BM_BareRangeMonth");
        ratio("BM_WeekRoundTrip", "BM_BareRangeWeek");
        ratio("BM_WeekRoundTripDayByDay", "BM_BareRangeWeek");
    }
};

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
