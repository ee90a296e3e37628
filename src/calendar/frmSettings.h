#pragma once
// "Ver Formato Dia / Semana / Mes": how the calendar lays out its views (working days and hours,
// first day of the week, minutes per slot, week and month display options, weeks of the month
// view, start/end-time flags, tooltip mode, add-new tooltip). It reads the control when it opens
// and writes everything back on OK; it stores nothing. "Restaurar las opciones originales" clears
// the whole display-flag set at once, whatever follows. A start or end time that is not a time of
// day is refused with a message and nothing is applied.
#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace calendarcontrol {
class CalendarControl;
}

namespace calendar {

class PaginaAgenda;

class frmSettings : public QDialog {
    Q_OBJECT
public:
    explicit frmSettings(PaginaAgenda& pagina, QWidget* parent = nullptr);
    ~frmSettings() override;

    calendarcontrol::CalendarControl* CalendarControl() const;

    std::array<QCheckBox*, 7> chkWorkDay{};
    QComboBox* cmbFirstDayOfWeek;
    QComboBox* cmbStartTime;
    QComboBox* cmbEndTime;
    QComboBox* cmbTimeScale;
    QPushButton* cmdTimeZone;
    QCheckBox* chkShowTimeAsClockWeek;
    QCheckBox* chkShowEndTimeWeek;
    QCheckBox* chkShowTimeAsClockMonth;
    QCheckBox* chkShowEndTimeMonth;
    QCheckBox* chkComperssWeekendDays;
    QComboBox* cmbWeeksCount;
    QCheckBox* chkWVShowStartTimeAlways;
    QCheckBox* chkWVShowEndTimeAlways;
    QCheckBox* chkMVShowStartTimeAlways;
    QCheckBox* chkMVShowEndTimeAlways;
    QComboBox* cmbToolTipsMode;
    QCheckBox* chkOthEnableTooltip;
    QLineEdit* txtOthAddNew;
    QRadioButton* Option1;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    // Writes the dialog to the control and the page; false (nothing written) when a time is not
    // a time of day.
    bool ApplySettings();

public slots:
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdTimeZone_Click();
    void Option1_Click();
    void chkMVShowStartTimeAlways_Click();
    void chkWVShowStartTimeAlways_Click();

private:
    void AddTimeScale(int minutes);
    void AddCalendarDay(int index, int bit, const QString& caption, int value);
    void ApplyCalendarDay(int index, int bit, int value);
    PaginaAgenda& m_pagina;
    bool m_cargado = false;
};

// The time of day of a typed text ("8:30", "17:45", "08:30 PM"; a date part is dropped); an
// invalid time for any other text.
QTime HoraDelDia(const QString& texto);

} // namespace calendar
