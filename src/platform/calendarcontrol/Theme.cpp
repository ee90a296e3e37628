/*
 * Builds the full colour set for one paint theme in a single function that returns it by value.
 * Colours common to the themes are set first, then a switch fills in the rest; the 2007 branch
 * starts from blue and swaps its base tones for silver or black. Several colours are copied or
 * computed from others set earlier in the same branch, so the order of assignments matters. A
 * QColor left unset is invalid, so a new field needs a value before the switch or in each branch.
 */
#include "platform/calendarcontrol/Theme.h"
#include "platform/calendarcontrol/CalendarTypes.h"

namespace calendarcontrol {

// The variant counts in the 2007 branch alone. An unknown paintTheme also ends there, and an
// unknown variant keeps the blue base tones.
Theme Theme::make(int paintTheme, int variant2007) {
    Theme t;
    t.background = QColor(255, 255, 255);
    t.busyFree = QColor(255, 255, 255);
    t.busyTentative = QColor(110, 140, 220);
    t.busyBusy = QColor(0, 72, 187);
    t.busyOutOfOffice = QColor(132, 0, 132);
    t.currentTimeMark = QColor(238, 147, 17);
    t.eventText = QColor(0, 0, 0);
    t.eventSelectedBorder = QColor(0, 0, 0);
    switch (paintTheme) {
    case ThemeOffice2000:
    case ThemeOfficeXP: {
        // The two themes share this branch and differ in the header and today-header colours, and
        // through headerTop in the time scale and caption backgrounds. Top and bottom are equal,
        // which gives a flat header.
        const bool xp = paintTheme == ThemeOfficeXP;
        t.headerTop = t.headerBottom = xp ? QColor(236, 233, 216) : QColor(212, 208, 200);
        t.headerText = QColor(0, 0, 0);
        t.headerBorder = QColor(128, 128, 128);
        t.todayHeaderTop = t.todayHeaderBottom = xp ? QColor(255, 222, 140) : QColor(255, 255, 213);
        t.gridLine = QColor(128, 128, 128);
        t.gridHalfLine = QColor(192, 192, 192);
        t.workCell = QColor(255, 255, 213);
        t.freeCell = QColor(255, 244, 188);
        t.allDayBackground = QColor(128, 128, 128);
        // Copied from headerTop, as is captionBar below, so the header colour has to be set first.
        t.timeScaleBackground = t.headerTop;
        t.timeScaleText = QColor(0, 0, 0);
        t.timeScaleLine = QColor(128, 128, 128);
        t.eventBackground = QColor(255, 255, 255);
        t.eventBorder = QColor(0, 0, 0);
        t.selection = QColor(10, 36, 106);
        t.monthCell = QColor(255, 255, 213);
        t.monthOtherMonthCell = QColor(255, 244, 188);
        t.monthTodayCell = QColor(255, 255, 255);
        t.captionBar = t.headerTop;
        t.captionText = QColor(0, 0, 0);
        break;
    }
    // Here the header's top and bottom differ, unlike in the two older themes, and the time scale
    // and caption have colours of their own.
    case ThemeOffice2003:
        t.headerTop = QColor(227, 239, 255);
        t.headerBottom = QColor(175, 210, 255);
        t.headerText = QColor(0, 0, 0);
        t.headerBorder = QColor(0, 45, 150);
        t.todayHeaderTop = QColor(255, 243, 207);
        t.todayHeaderBottom = QColor(255, 213, 141);
        t.gridLine = QColor(243, 228, 177);
        t.gridHalfLine = QColor(255, 244, 188);
        t.workCell = QColor(255, 255, 213);
        t.freeCell = QColor(255, 244, 188);
        t.allDayBackground = QColor(158, 190, 245);
        t.timeScaleBackground = QColor(227, 239, 255);
        t.timeScaleText = QColor(0, 0, 0);
        t.timeScaleLine = QColor(123, 164, 224);
        t.eventBackground = QColor(255, 255, 255);
        t.eventBorder = QColor(0, 45, 150);
        t.selection = QColor(49, 106, 197);
        t.monthCell = QColor(255, 255, 213);
        t.monthOtherMonthCell = QColor(255, 244, 188);
        t.monthTodayCell = QColor(255, 255, 255);
        t.captionBar = QColor(89, 135, 214);
        t.captionText = QColor(255, 255, 255);
        break;
    default: { // Office 2007
        // The blue tones are the starting values; silver and black replace all six, and the
        // assignments after them serve the three variants alike.
        QColor base = QColor(141, 174, 217), head1 = QColor(227, 239, 255), head2 = QColor(192, 211, 237);
        QColor free = QColor(230, 237, 247), allDay = QColor(200, 219, 238), caption = QColor(213, 228, 242);
        if (variant2007 == Theme2007Silver) {
            base = QColor(165, 172, 181);
            head1 = QColor(242, 243, 245);
            head2 = QColor(213, 217, 222);
            free = QColor(235, 237, 240);
            allDay = QColor(218, 222, 227);
            caption = QColor(226, 229, 233);
        } else if (variant2007 == Theme2007Black) {
            base = QColor(112, 112, 112);
            head1 = QColor(235, 235, 235);
            head2 = QColor(190, 190, 190);
            free = QColor(231, 231, 231);
            allDay = QColor(205, 205, 205);
            caption = QColor(83, 83, 83);
        }
        t.headerTop = head1;
        t.headerBottom = head2;
        t.headerText = QColor(21, 66, 139);
        // Tested against Blue, not for silver or black, so any other variant gets the dark grey
        // text. It must precede timeScaleText and captionText, which copy it.
        if (variant2007 != Theme2007Blue) t.headerText = QColor(40, 40, 40);
        t.headerBorder = base;
        t.todayHeaderTop = QColor(255, 237, 173);
        t.todayHeaderBottom = QColor(247, 192, 91);
        // Lines are tints of the base: lighter(120) multiplies its HSV value by 1.2 and
        // lighter(145) by 1.45, so black's 112 becomes about 134 and 162, the half line being the
        // fainter. Blue's 217 would pass 255, and there Qt caps the value and lowers the
        // saturation instead.
        t.gridLine = base.lighter(120);
        t.gridHalfLine = base.lighter(145);
        t.workCell = QColor(255, 255, 255);
        t.freeCell = free;
        t.allDayBackground = allDay;
        t.timeScaleBackground = head1;
        t.timeScaleText = t.headerText;
        t.timeScaleLine = base;
        t.eventBackground = QColor(255, 255, 255);
        // darker(140) divides the value by 1.4: black's 112 gives a border of 80.
        t.eventBorder = base.darker(140);
        t.selection = QColor(41, 76, 122);
        t.monthCell = QColor(255, 255, 255);
        t.monthOtherMonthCell = free;
        t.monthTodayCell = QColor(255, 250, 230);
        t.captionBar = caption;
        // Black's caption bar is dark (83), so its text is white; the others have light bars and
        // take the header text.
        t.captionText = variant2007 == Theme2007Black ? QColor(255, 255, 255) : t.headerText;
        break;
    }
    }
    return t;
}

} // namespace calendarcontrol
