#pragma once
// The colours of the control's paint themes: Office 2000 (0), XP (1), 2003 (2) and 2007 (3, in
// blue, silver and black).
#include <QColor>

namespace calendarcontrol {

struct Theme {
    QColor background;
    QColor headerTop, headerBottom, headerText, headerBorder;
    QColor todayHeaderTop, todayHeaderBottom;
    QColor gridLine, gridHalfLine;
    QColor workCell, freeCell;
    QColor allDayBackground;
    QColor timeScaleBackground, timeScaleText, timeScaleLine;
    QColor eventBackground, eventBorder, eventText, eventSelectedBorder;
    QColor selection;
    QColor monthCell, monthOtherMonthCell, monthTodayCell;
    QColor captionBar, captionText;
    QColor currentTimeMark;
    QColor busyFree, busyTentative, busyBusy, busyOutOfOffice;

    static Theme make(int paintTheme, int variant2007);
};

} // namespace calendarcontrol
