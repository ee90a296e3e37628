#pragma once
// Where each view puts its parts and items, computed once per data change, size change or option
// change and kept for painting, hit testing and printing. No pixels are drawn here, so a layout
// can be checked on its own. Coordinates are the widget's, except the day view's time grid, whose
// y runs over the whole day (content coordinates; the view scrolls over it).
#include "platform/calendarcontrol/CalendarModel.h"
#include "platform/calendarcontrol/CalendarOptions.h"
#include <QDateTime>
#include <QRect>
#include <QVector>

namespace calendarcontrol {

struct LayoutMetrics {
    int lineHeight = 18; // one line of event text
    int headerHeight = 22; // a day header
    int timeScaleWidth = 52; // one time scale
    int slotHeight = 22; // one slot of the day view's time scale
    int barHeight = 18; // one event bar (all-day area, month and week views)
};

struct ItemBox {
    EventPtr event;
    QRect rect;
    int column = -1; // day view: the column; month view: the cell
    bool continuesBefore = false;
    bool continuesAfter = false;
};

// --- day view (day, work week, and the days the date picker selects) ---

struct DayColumn {
    QDate date;
    int resource = 0;
    QRect header; // the day's header
    QRect allDay; // its part of the all-day area
    int x = 0, width = 0;
};

struct DayViewLayout {
    QRect area;
    QRect timeScale; // the time scale column(s) beside the grid, widget coordinates
    QRect timeScale2; // the additional zone's scale (empty when hidden)
    QRect resourceHeaders; // one row of resource names (empty with one resource)
    QVector<QRect> resourceHeaderRects;
    QRect allDayArea;
    QRect viewport; // where the time grid shows, widget coordinates
    int slotMinutes = 30;
    int slotHeight = 22;
    int slotCount = 48;
    int contentHeight = 0;
    int allDayLanes = 0;
    QVector<DayColumn> columns;
    QVector<ItemBox> allDayItems; // widget coordinates
    QVector<ItemBox> timedItems; // x in widget coordinates, y in content coordinates
    QVector<int> allDayHidden; // per column: items the all-day area could not show

    static DayViewLayout compute(const QRect& area, const QList<QDate>& days, const QStringList& resources,
                                 const CalendarModel& model, const CalendarOptions& options, int slotMinutes,
                                 const LayoutMetrics& m, bool rightToLeft = false);

    int columnAt(int x) const;
    // The start of the slot at content y (clamped to the day).
    QTime timeAtContentY(int y) const;
    int contentYOf(const QTime& t) const;
};

// --- month view ---

struct MonthCell {
    QDate date;
    QRect rect;
    QRect header;
    int hidden = 0; // items that did not fit
    QRect more; // the "more" mark when some are hidden
};

struct MonthViewLayout {
    QRect area;
    QVector<QRect> weekdayHeaders; // one per column
    QVector<int> weekdayOfHeader; // Qt day of week (1 Monday) of each header; 67 = Sat/Sun
    QVector<QRect> weekHeaders; // the narrow column of week dates on the left
    QVector<MonthCell> cells; // in date order
    QVector<ItemBox> items; // bars; column = cell index of the bar's first day
    QDate firstDate;
    int weeks = 0;

    static MonthViewLayout compute(const QRect& area, const QDate& firstDate, int weeks, const CalendarModel& model,
                                   const CalendarOptions& options, const LayoutMetrics& m, bool rightToLeft = false);
    int cellAt(const QPoint& p) const;
};

// --- week view: two columns of three cells, the weekend sharing the last cell ---

struct WeekViewLayout {
    QRect area;
    QVector<MonthCell> cells; // seven, in date order
    QVector<ItemBox> items;

    static WeekViewLayout compute(const QRect& area, const QDate& firstDate, const CalendarModel& model,
                                  const CalendarOptions& options, const LayoutMetrics& m, bool rightToLeft = false);
    int cellAt(const QPoint& p) const;
};

// --- timeline: the shown days across, their hours under the day headers, items in lanes ---

struct TimelineLayout {
    QRect area;
    QVector<QRect> dayHeaders;
    QVector<QDate> days;
    QRect hourScale; // the row of hours under the day headers
    QRect body;
    QVector<ItemBox> items;
    QDateTime from, to;
    bool rightToLeft = false;

    static TimelineLayout compute(const QRect& area, const QList<QDate>& days, const CalendarModel& model,
                                  const LayoutMetrics& m, bool rightToLeft = false);
    QDateTime timeAt(int x) const;
    // The x of a moment of the shown days (mirrored right to left); -1 outside them.
    int xOf(const QDateTime& t) const;
    // Every how many hours the scale can write an hour whose label is labelWidth pixels wide
    // (1, 2, 3, 4, 6, 12 or 24: always a divisor of the day, so every day shows the same hours).
    int hourStep(int labelWidth) const;
};

} // namespace calendarcontrol
