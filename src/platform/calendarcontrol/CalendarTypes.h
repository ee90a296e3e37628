#pragma once
// The calendar control's vocabulary: the numeric codes the page reads and writes (views, busy
// status, recurrence, edit operations, hit-test areas, item-text kinds, reminder actions, themes).
// The values are the ones the calendar page and its option dialogs use.
#include <QList>
#include <memory>

namespace calendarcontrol {

class CalendarEvent;
class RecurrencePattern;
using EventPtr = std::shared_ptr<CalendarEvent>;
using PatternPtr = std::shared_ptr<RecurrencePattern>;
using EventList = QList<EventPtr>;
using PatternList = QList<PatternPtr>;

enum ViewType { DayView = 0, WorkWeekView = 1, WeekView = 2, MonthView = 3, TimelineView = 5 };

enum BusyStatus { BusyFree = 0, BusyTentative = 1, BusyBusy = 2, BusyOutOfOffice = 3 };

enum Importance { ImportanceLow = 0, ImportanceNormal = 1, ImportanceHigh = 2 };

enum RecurrenceState {
    RecurrenceNotRecurring = 0,
    RecurrenceMaster = 1,
    RecurrenceOccurrence = 2, // made by the control, never stored
    RecurrenceException = 3,
};

enum RecurrenceType {
    RecurrenceDaily = 1,
    RecurrenceWeekly = 2,
    RecurrenceMonthly = 3, // on a day number
    RecurrenceMonthNth = 4, // on the Nth day of a kind
    RecurrenceYearly = 5, // on a date
    RecurrenceYearNth = 6, // on the Nth day of a kind in a month
};

enum PatternEndMethod { EndByDate = 0, EndAfterOccurrences = 1, EndNone = 2 };

// Weekday bits of a day mask (Sunday 1 ... Saturday 64) and the three combined kinds of day.
namespace DayMask {
constexpr int Sunday = 1, Monday = 2, Tuesday = 4, Wednesday = 8, Thursday = 16, Friday = 32, Saturday = 64;
constexpr int AnyDay = 127, WeekDay = 62, WeekendDay = 65;
// The bit of a Qt day of week (1 Monday ... 7 Sunday).
constexpr int bitOf(int qtDayOfWeek) { return qtDayOfWeek == 7 ? Sunday : (1 << qtDayOfWeek); }
} // namespace DayMask

// "Which" of the Nth-day patterns.
enum WhichDay { WhichFirst = 1, WhichSecond = 2, WhichThird = 3, WhichFourth = 4, WhichLast = 5 };

// Operations the control asks the page's permission for before it does them.
enum EditOperationCode {
    EditDragCopy = 1,
    EditDragMove = 2,
    EditResizeBegin = 3,
    EditResizeEnd = 4,
    EditSubjectByF2 = 5,
    EditSubjectByMouseClick = 6,
    EditSubjectByTab = 7,
    EditSubjectAfterResize = 8,
    EditCut = 9,
    EditCopy = 10,
    EditPaste = 11,
    EditDeleteSelected = 12,
    EditDeleteEvent = 13,
    EditInPlaceCreate = 14,
};

// Hit-test areas. Event areas carry the HitEvent bit.
namespace Hit {
constexpr int None = 0;
constexpr int DayViewCell = 0x0001;
constexpr int DayViewAllDayArea = 0x0002;
constexpr int DayHeader = 0x0004;
constexpr int MonthDay = 0x0008;
constexpr int WeekDay = 0x0010;
constexpr int TimelineArea = 0x0020;
constexpr int Event = 0x0100;
constexpr int EventResizeBegin = 0x0200;
constexpr int EventResizeEnd = 0x0400;
constexpr int MoreEvents = 0x0800; // the "more events" mark of a full month or week cell
constexpr int DayViewTimeScale = 0x1000; // 4096, the time scale of the day view
constexpr int CaptionBar = 0x2000;
constexpr int CaptionPrev = 0x4000;
constexpr int CaptionNext = 0x8000;
} // namespace Hit

// Texts the control can ask the page for (request flags, one bit per kind).
namespace ItemText {
constexpr int EventSubject = 1;
constexpr int EventLocation = 2;
constexpr int DayViewDayHeader = 4;
constexpr int WeekViewDayHeader = 8;
constexpr int MonthViewDayHeader = 16;
constexpr int MonthViewWeekDayHeader = 32; // the number carried is the weekday (1 Sunday)
constexpr int EventToolTip = 64;
constexpr int EventStartTime = 128;
constexpr int EventEndTime = 256;
constexpr int EventBody = 65536;
constexpr int DayHeaderDay = 131072; // day of the month in the day view header
constexpr int DayHeaderWeekday = 262144;
constexpr int DayHeaderYear = 524288;
constexpr int All = -1;
} // namespace ItemText

// Reminder notifications to the page.
enum ReminderAction {
    RemindersMonitoringStarted = 1,
    RemindersMonitoringStopped = 2, // the list was cleared
    RemindersFire = 3, // reminders fell due: show the window
    ReminderSnoozed = 4,
    ReminderDismissed = 5,
    RemindersDismissedAll = 6,
};

enum PaintTheme { ThemeOffice2000 = 0, ThemeOfficeXP = 1, ThemeOffice2003 = 2, ThemeOffice2007 = 3 };
enum Theme2007Variant { Theme2007Blue = 0, Theme2007Silver = 1, Theme2007Black = 2 };

enum SelectionChangedKind { SelectionEvents = 1, SelectionDays = 2 };

} // namespace calendarcontrol
