#pragma once
// "Edit Recurrence": how an event repeats (time and duration of the occurrences, the pattern, the
// range). The dialog works on a copy: m_pMasterEvent holds, after it closes, the event the caller
// takes over: on "OK" the edited copy (for an occurrence or exception, a copy of its series'
// master, with m_bUpdateFromEvent set), on "Borrar Repeticion" the copy without recurrence, on
// "Cancelar" (Esc, close box) the event exactly as the caller gave it. Intervals below 1 are taken
// as 1; a number of occurrences below 1 is refused with a message and the dialog stays open.
#include "platform/calendarcontrol/CalendarTypes.h"
#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace calendar {

class frmEditRecurrence : public QDialog {
    Q_OBJECT
public:
    // `seleccion`: the start of the calendar's selection, to preset the monthly and yearly lists
    // (invalid: none).
    explicit frmEditRecurrence(QWidget* parent = nullptr);

    calendarcontrol::EventPtr m_pMasterEvent;
    bool m_bUpdateFromEvent = false;
    QDateTime SeleccionInicio;
    // True when "OK" or "Borrar Repeticion" closed the dialog.
    bool Aceptado = false;

    // Form_Load: call after setting m_pMasterEvent (and SeleccionInicio).
    void Form_Load();

    static int WhichDayMask2index(int nWDay);
    static int index2WhichDayMask(int nIndex);

    QComboBox* cmbEventStartTime;
    QLabel* txtEventEndTime;
    QComboBox* cmbEventDuration;
    QRadioButton* optRecDaily;
    QRadioButton* optRecWeekly;
    QRadioButton* optRecMonthly;
    QRadioButton* optRecYearly;
    QGroupBox* pageDaily;
    QGroupBox* pageWeekly;
    QGroupBox* pageMonthly;
    QGroupBox* pageYearly;
    QRadioButton* optDailyEveryNdays;
    QLineEdit* txtDailyEveryNdays;
    QRadioButton* optDailyEveryWorkDay;
    QLineEdit* txtWeeklyNWeeks;
    QCheckBox* chkWeeklyMonday;
    QCheckBox* chkWeeklyTusday;
    QCheckBox* chkWeeklyWednesday;
    QCheckBox* chkWeeklyThursday;
    QCheckBox* chkWeeklyFriday;
    QCheckBox* chkWeeklySaturday;
    QCheckBox* chkWeeklySunday;
    QRadioButton* optMonthlyDay;
    QComboBox* cmbMonthlyDayOfMonth;
    QLineEdit* txtMonthlyEveryMonth;
    QRadioButton* optMonthlyThe;
    QComboBox* cmbMonthlyDay;
    QComboBox* cmbMonthlyDayOfWeek;
    QLineEdit* txtMonthlyOfEveryTheMonths;
    QRadioButton* optYearlyDay;
    QComboBox* cmbYearlyEveryDate;
    QComboBox* cmbYearlyDate;
    QRadioButton* optYearlyThe;
    QComboBox* cmdYearlyThePartOfWeek;
    QComboBox* cmbYearlyTheDay;
    QComboBox* cmbYearlyTheMonth;
    QComboBox* ddPatternStartDate;
    QRadioButton* optPatternNoEnd;
    QRadioButton* optPatternEndAfter;
    QLineEdit* txtPatternEndAfter;
    QRadioButton* optPatternEndByDate;
    QComboBox* ddPatternEndDate;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnRemoveRecurrence;

public slots:
    void btnOK_Click();
    void btnCancel_Click();
    void btnRemoveRecurrence_Click();
    void ShowPatternPage(int page);
    void ActualizaFin();

protected:
    void reject() override;

private:
    void FillMonthlyCombos();
    void FillYearlyCombos();
    void UpdateControlsFromPattern();
    // False (with a message) when a value cannot be taken.
    bool UpdatePatternFromControls();
    QList<QCheckBox*> diasSemana() const; // Sunday first

    calendarcontrol::EventPtr m_original; // as the caller gave it
    calendarcontrol::PatternPtr m_pEditPattern;
    bool m_bPatternCreated = false;
};

} // namespace calendar
