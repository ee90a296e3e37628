#pragma once
// The date picker beside the calendar: a month calendar in Spanish that shows which days the
// calendar shows and which days hold appointments; choosing a day shows it in the calendar.
#include <QCalendarWidget>
#include <QPointer>
#include <QSet>

namespace calendarcontrol {

class CalendarControl;

class DatePicker : public QCalendarWidget {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);
    // Binds the picker to the calendar: it follows the calendar's shown days, and a chosen day
    // is shown in the calendar's view.
    void attachToCalendar(CalendarControl* calendar);
    CalendarControl* calendar() const { return m_calendar; }
    // Reads again which days hold appointments and repaints.
    void redrawControl();
    // Days of the shown page that hold appointments (bold).
    const QSet<QDate>& busyDays() const { return m_busy; }

signals:
    // The busy days of the page shown were read again from the data provider.
    void formatsRefreshed();

private:
    void refreshFormats();
    void onCalendarChanged();
    void onDateChosen(const QDate& d);
    QPointer<CalendarControl> m_calendar;
    QSet<QDate> m_busy;
    QList<QDate> m_shown;
    bool m_syncing = false;
    // A change of the page or of the calendar's days inside another one: the outer one reads the
    // busy days once, at its end.
    bool m_deferRefresh = false;
    bool m_refreshQueued = false;
};

} // namespace calendarcontrol
