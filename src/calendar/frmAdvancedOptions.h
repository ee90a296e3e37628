#pragma once
// "Advanced Calendar Control options": in-place editing and creation of events, the current-time
// mark, scrolling of the views, reminders on or off, the built-in dialogs, and the two
// restrictions the page enforces itself (no dragging of recurring events, no in-place creation on
// Saturdays and Sundays). Read from the control and the page when it opens, written back on OK;
// nothing is stored.
#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace calendarcontrol {
class CalendarControl;
}

namespace calendar {

class PaginaAgenda;

class frmAdvancedOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmAdvancedOptions(PaginaAgenda& pagina, QWidget* parent = nullptr);
    ~frmAdvancedOptions() override;
    calendarcontrol::CalendarControl* CalendarControl() const;

    QCheckBox* chkEditSubject_ByMouseClick;
    QCheckBox* chkEditSubject_AfterResize;
    QCheckBox* chkEditSubject_ByF2;
    QCheckBox* chkEditSubject_ByTab;
    QCheckBox* chkInplaceCreateEvent;
    QCheckBox* chkEnablePrevNextEventButtons;
    QCheckBox* chkUseOutlookFontGlyphs;
    QCheckBox* chkShowMinutes;
    QRadioButton* optTimeMarkNone;
    QRadioButton* optTimeMarkForToday;
    QRadioButton* optTimeMarkAlways;
    QCheckBox* chkTimeMarkPrint;
    QCheckBox* chkScrollingV_DayView;
    QCheckBox* chkScrollingH_DayView;
    QCheckBox* chkScrollingV_WeekView;
    QCheckBox* chkScrollingV_MonthView;
    QCheckBox* chkEnableReminders;
    QCheckBox* chkDisableDragging_ForRecurrenceEvents;
    QCheckBox* chkDisableInPlaceCreateEvents_ForSaSu;
    QCheckBox* chkUseBuiltInDialogs;
    QPushButton* btnOK;
    QPushButton* btnCancel;

public slots:
    void btnOK_Click();
    void btnCancel_Click();
    void optTimeMark_Click();

private:
    PaginaAgenda& m_pagina;
};

} // namespace calendar
