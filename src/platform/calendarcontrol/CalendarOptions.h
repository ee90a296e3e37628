#pragma once
// The settings surface of the calendar control: working week and hours, view display options,
// in-place editing, the current-time mark, display flags and time zones. A member takes effect at
// once in the stored value; the views show it after the next RefreshView (or ViewType write).
#include "platform/calendarcontrol/TimeZones.h"
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace calendarcontrol {

// A set of flag bits. Bits 1, 2, 4 and 8 make the month view (1, 2) and the week view (4, 8)
// show every event's start and end time; 64 shows the busy-status strip of events, 128 the
// reminder and recurrence glyphs, 256 the location after the subject.
class DisplayFlags {
public:
    static constexpr int MonthViewStartTimeAlways = 1;
    static constexpr int MonthViewEndTimeAlways = 2;
    static constexpr int WeekViewStartTimeAlways = 4;
    static constexpr int WeekViewEndTimeAlways = 8;
    static constexpr int ShowBusyStatus = 64;
    static constexpr int ShowGlyphs = 128;
    static constexpr int ShowLocation = 256;

    int value() const { return m_value; }
    void setValue(int v) { m_value = v; }
    bool isSet(int flag) const { return (m_value & flag) == flag && flag != 0; }
    void setFlag(int flag) { m_value |= flag; }
    void clearFlag(int flag) { m_value &= ~flag; }

private:
    int m_value = 0;
};

// Bits of the current-time mark.
namespace TimeMark {
constexpr int Today = 1, Always = 2, Print = 4;
}

struct CalendarOptions {
    int workWeekMask = 62; // Sunday 1 ... Saturday 64
    int firstDayOfTheWeek = 2; // 1 Sunday ... 7 Saturday
    QTime workDayStartTime{8, 0};
    QTime workDayEndTime{17, 0};

    bool weekViewShowTimeAsClock = false;
    bool weekViewShowEndTime = true;
    bool monthViewShowTimeAsClock = false;
    bool monthViewShowEndTime = false;
    bool monthViewCompressWeekendDays = true;

    bool editSubjectByF2 = true;
    bool editSubjectByMouseClick = false;
    bool editSubjectByTab = true;
    bool editSubjectAfterResize = false;
    bool inplaceCreateEvent = true;
    bool useOutlookFontGlyphs = false; // kept for the settings dialogs; the glyphs are drawn
    bool timeScaleShowMinutes = true;
    bool prevNextEventButtons = false;
    bool addNewTooltipEnabled = true;
    QString addNewTooltipText = QStringLiteral("Haga clic para agregar una cita");

    QString timeScaleLabel;
    QString timeScale2Label;
    bool timeScale2Visible = false;

    int currentTimeMark = TimeMark::Today;
    DisplayFlags displayFlags;

    TimeZoneInfo currentTimeZone = TimeZoneInfo::systemZone();
    std::optional<TimeZoneInfo> additionalTimeZone;
    // The zones offered by the time-zone dialog (filled on first use).
    const QList<TimeZoneInfo>& timeZones();
    void setAdditionalTimeZone(const TimeZoneInfo& zone) { additionalTimeZone = zone; }

    // Helpers the views use.
    bool isWorkDay(int qtDayOfWeek) const;

private:
    QList<TimeZoneInfo> m_zones;
};

} // namespace calendarcontrol
