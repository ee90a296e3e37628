// Renders the day, work-week, week and month views with a dozen appointments into PNG files under
// $AGENDA_SCREENSHOT_DIR, for a person to look at (into a temporary folder when it is not set, so
// that every view and theme is still drawn once).
#include "TestProvider.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "base/Clock.h"
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace calendartest;

namespace {

// Appointments are placed by day offset from the given Monday, so the same set can be moved to
// another week by changing that date alone.
void fillDemo(TestProvider& p, const QDate& monday) {
    auto at = [&](int day, int h, int m) { return QDateTime(monday.addDays(day), QTime(h, m)); };
    p.put(QStringLiteral("Reunión de equipo"), at(0, 9, 0), at(0, 10, 0), 2);
    p.put(QStringLiteral("Visita técnica - Ferretería Don Pepe"), at(0, 11, 0), at(0, 13, 0), 5);
    // Overlaps the visit from 11 to 13 above, which makes the views draw two appointments that
    // share the same time.
    p.put(QStringLiteral("Llamar a proveedor"), at(0, 11, 30), at(0, 12, 0), 10);
    p.put(QStringLiteral("Almuerzo con cliente"), at(1, 13, 0), at(1, 14, 30), 3);
    p.put(QStringLiteral("Entrega OT 0001-00000123"), at(1, 16, 0), at(1, 17, 0), 1);
    p.put(QStringLiteral("Capacitación AFIP"), at(2, 10, 0), at(2, 12, 30), 7);
    // An all-day event ends at midnight after its last day: offsets 2 to 4 cover Wednesday and
    // Thursday, not Friday.
    p.put(QStringLiteral("Feria de proveedores"), at(2, 0, 0), at(4, 0, 0), 6, true);
    p.put(QStringLiteral("Mantenimiento preventivo"), at(3, 8, 30), at(3, 10, 0), 4);
    p.put(QStringLiteral("Cobranza"), at(3, 15, 0), at(3, 16, 0), 0);
    p.put(QStringLiteral("Cierre de caja"), at(4, 17, 0), at(4, 18, 0), 1);
    p.put(QStringLiteral("Cumpleaños de Marta"), at(5, 0, 0), at(6, 0, 0), 8, true);
    // Offset 7 is the following Monday, outside the week being drawn but inside the same month.
    p.put(QStringLiteral("Turno médico"), at(7, 9, 0), at(7, 10, 0), 3);
    EventPtr weekly = CalendarEvent::create();
    weekly->setSubject(QStringLiteral("Control de stock"));
    weekly->setStartTime(at(0, 8, 0));
    weekly->setEndTime(at(0, 8, 30));
    weekly->setReminder(true);
    // put() makes single appointments, so the series is built by hand. With the mask below it
    // falls on the 10th and the 13th at 8:00 when the Monday is 10 March.
    PatternPtr pat = weekly->makeRecurring();
    pat->setDayMask(DayMask::Monday | DayMask::Thursday);
    weekly->updateRecurrence(pat);
    int pid = 0, id = 0;
    bool done = false;
    // The pattern is stored first because the event has to carry its id. Naming the base class
    // skips the logging overrides, so filling the demo leaves no requests in the log.
    p.MemoryProvider::createPattern(pat, pid, done);
    pat->setId(pid);
    weekly->setRecurrencePatternId(pid);
    p.MemoryProvider::createEvent(weekly, id, done);
}

} // namespace

TEST(Screenshots, DayWeekAndMonthViews) {
    // The folder is deleted when this object goes, so it must live until the last picture is
    // written, even though the test goes on with just the path.
    QTemporaryDir tmp;
    QString dir = qEnvironmentVariable("AGENDA_SCREENSHOT_DIR");
    if (dir.isEmpty()) dir = tmp.path();
    // save() does not create folders, so a path from the environment that does not exist yet would
    // fail every picture.
    QDir().mkpath(dir);
    const QDate monday(2025, 3, 10);
    // Tuesday at 11:20 is pinned so that whatever the views draw from the current time does not
    // change from run to run.
    base::Clock::setWorkstationNow(QDateTime(monday.addDays(1), QTime(11, 20)));
    TestProvider provider;
    fillDemo(provider, monday);
    CalendarControl c;
    c.resize(1000, 700);
    c.setCustomProvider(&provider);
    c.dataProvider()->setConnectionString(QStringLiteral("Provider=Custom;DSN=demo"));
    ASSERT_TRUE(c.dataProvider()->open());
    c.activeView().showDay(monday);
    c.setViewType(DayView);
    c.populate();
    c.scrollDayViewTo(QTime(8, 0));
    // grab() paints the widget without it being shown. The check is that the file was written;
    // what it looks like is left to the person.
    EXPECT_TRUE(c.grab().save(dir + QStringLiteral("/day.png")));
    c.activeView().showDay(monday.addDays(1));
    c.setViewType(WorkWeekView);
    c.scrollDayViewTo(QTime(8, 0));
    EXPECT_TRUE(c.grab().save(dir + QStringLiteral("/workweek.png")));
    c.setViewType(WeekView);
    EXPECT_TRUE(c.grab().save(dir + QStringLiteral("/week.png")));
    c.options().weekViewShowTimeAsClock = true;
    // The option is a plain field, so setting it draws nothing by itself; the view has to be
    // refreshed before the picture.
    c.refreshView();
    EXPECT_TRUE(c.grab().save(dir + QStringLiteral("/week-clocks.png")));
    c.options().weekViewShowTimeAsClock = false;
    c.setViewType(MonthView);
    EXPECT_TRUE(c.grab().save(dir + QStringLiteral("/month.png")));
    c.setPaintTheme(ThemeOffice2003);
    c.setViewType(WorkWeekView);
    c.scrollDayViewTo(QTime(8, 0));
    EXPECT_TRUE(c.grab().save(dir + QStringLiteral("/workweek-2003.png")));
    c.setPaintTheme(ThemeOffice2007);
    c.setThemeResourceFile(QStringLiteral("Styles/Office2007Black.dll"));
    c.setViewType(MonthView);
    EXPECT_TRUE(c.grab().save(dir + QStringLiteral("/month-black.png")));
    c.setThemeResourceFile(QString());
    c.setViewType(TimelineView);
    EXPECT_TRUE(c.grab().save(dir + QStringLiteral("/timeline.png")));
    c.resize(1900, 500); // room for every hour's label
    EXPECT_TRUE(c.grab().save(dir + QStringLiteral("/timeline-wide.png")));
    base::Clock::reset();
}
