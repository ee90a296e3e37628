#pragma once
// The reminders window: the calendar's due reminders, one row each (subject, time to the start),
// with dismiss, dismiss all, postpone and open. It shows the calendar's list as it is and passes
// the user's choices back to the calendar, which raises its notification again; OnReminders then
// rebuilds the list, or closes the window when nothing is left.
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace calendarcontrol {
class CalendarControl;
}

namespace calendar {

class frmReminders : public QWidget {
    Q_OBJECT
public:
    explicit frmReminders(calendarcontrol::CalendarControl* calendario, QWidget* parent = nullptr);

    void OnReminders(int Action);
    // Opens an event in the event editor (set by the page; the editor is modal over this window).
    std::function<void(int fila)> AbrirEvento;

    QLabel* txtDescription1;
    QLabel* txtDescription2;
    QTreeWidget* ctrlReminders;
    QPushButton* btnDismissAll;
    QPushButton* btnOpenItem;
    QPushButton* btnDismiss;
    QLabel* Label2;
    QComboBox* cmbSnooze;
    QPushButton* btnSnooze;

public slots:
    void btnDismiss_Click();
    void btnDismissAll_Click();
    void btnSnooze_Click();
    void btnOpenItem_Click();
    void UpdateSelection();

private:
    void FillReminders();
    int filaElegida() const;
    calendarcontrol::CalendarControl* m_cal;
};

} // namespace calendar
