/*
 * Shows the calendar's reminders as rows and turns button clicks into calls on the reminder
 * concerned. Row number and position in m_cal->reminders() are the same index, and every handler
 * relies on that. Notifications enter through OnReminders, which rebuilds the rows, refreshes the
 * buttons and texts, and closes the window once no row is left. The dismiss and snooze handlers
 * leave the rows untouched and depend on a later OnReminders call to update them.
 */
#include "calendar/frmReminders.h"
#include "base/Clock.h"
#include "calendar/Utils.h"
#include "data/Twips.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace calendar {

// Qt::Window keeps this a separate window even when it has a parent. The calendar pointer is only
// stored here, but later calls use it unchecked, so it must be valid for as long as the window is
// in use.
frmReminders::frmReminders(calendarcontrol::CalendarControl* calendario, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint), m_cal(calendario) {
    setObjectName(QStringLiteral("frmReminders"));
    setWindowTitle(QStringLiteral("Recordatorio"));
    auto* g = new QGridLayout(this);
    txtDescription1 = new QLabel(QStringLiteral(".."), this);
    QFont f = txtDescription1->font();
    f.setBold(true);
    txtDescription1->setFont(f);
    txtDescription2 = new QLabel(QStringLiteral(".."), this);
    ctrlReminders = new QTreeWidget(this);
    ctrlReminders->setRootIsDecorated(false);
    ctrlReminders->setHeaderHidden(true);
    btnDismissAll = new QPushButton(QStringLiteral("Descartar &Todos"), this);
    btnOpenItem = new QPushButton(QStringLiteral("&Abrir Cita"), this);
    btnDismiss = new QPushButton(QStringLiteral("&Descartar"), this);
    Label2 = new QLabel(QStringLiteral("Haga clic en Posponer para recordarlo una vez más en"), this);
    cmbSnooze = new QComboBox(this);
    cmbSnooze->setEditable(true);
    btnSnooze = new QPushButton(QStringLiteral("&Posponer"), this);
    btnSnooze->setDefault(true);
    g->addWidget(txtDescription1, 0, 0, 1, 3);
    g->addWidget(txtDescription2, 1, 0, 1, 3);
    g->addWidget(ctrlReminders, 2, 0, 1, 3);
    g->addWidget(btnDismissAll, 3, 0);
    g->addWidget(btnOpenItem, 3, 1);
    g->addWidget(btnDismiss, 3, 2);
    g->addWidget(Label2, 4, 0, 1, 3);
    g->addWidget(cmbSnooze, 5, 0, 1, 2);
    g->addWidget(btnSnooze, 5, 2);
    resize(data::TwipsAPixeles(6600), data::TwipsAPixeles(4800));
    connect(btnDismiss, &QPushButton::clicked, this, &frmReminders::btnDismiss_Click);
    connect(btnDismissAll, &QPushButton::clicked, this, &frmReminders::btnDismissAll_Click);
    connect(btnSnooze, &QPushButton::clicked, this, &frmReminders::btnSnooze_Click);
    connect(btnOpenItem, &QPushButton::clicked, this, &frmReminders::btnOpenItem_Click);
    connect(ctrlReminders, &QTreeWidget::itemSelectionChanged, this, &frmReminders::UpdateSelection);
    Utils::FillReminderCombo(cmbSnooze, true);
}

// Gives -1 when nothing is selected; callers test for that before using the result as an index
// into the calendar's reminders.
int frmReminders::filaElegida() const {
    const QList<QTreeWidgetItem*> s = ctrlReminders->selectedItems();
    return s.isEmpty() ? -1 : ctrlReminders->indexOfTopLevelItem(s.first());
}

void frmReminders::OnReminders(int Action) {
    if (Action == calendarcontrol::RemindersMonitoringStopped) {
        ctrlReminders->clear();
        UpdateSelection();
    } else if (Action >= calendarcontrol::RemindersFire && Action <= calendarcontrol::RemindersDismissedAll) {
        FillReminders();
        UpdateSelection();
    }
    // Runs for any Action, so a stop, which has just emptied the list, closes the window too.
    if (ctrlReminders->topLevelItemCount() == 0) close();
}

void frmReminders::FillReminders() {
    ctrlReminders->clear();
    ctrlReminders->setColumnCount(2);
    ctrlReminders->setColumnWidth(0, data::TwipsAPixeles(3000));
    ctrlReminders->setColumnWidth(1, data::TwipsAPixeles(3000));
    const QDateTime ahora = base::Clock::workstationNow();
    // Seconds are dropped from both times so that the difference counts whole clock minutes. With
    // now at 10:00:50 and a start at 10:15:10, the raw gap of 860 seconds would give 14 minutes,
    // while the cut times give 15.
    const QDateTime minutoAhora(ahora.date(), QTime(ahora.time().hour(), ahora.time().minute()));
    for (const calendarcontrol::ReminderPtr& r : m_cal->reminders().items()) {
        const calendarcontrol::EventPtr e = r ? r->event() : nullptr;
        if (!e) {
            // A reminder without an event still gets an empty row; skipping it would shift the
            // rows below, and their buttons would act on the wrong reminder.
            new QTreeWidgetItem(ctrlReminders);
            continue;
        }
        const QDateTime inicio = r->startTime();
        const QDateTime minutoInicio(inicio.date(), QTime(inicio.time().hour(), inicio.time().minute()));
        // Positive before the start, negative after it. A start at 09:50 seen at 10:00 gives -10,
        // shown as the duration of 10 plus " overdue"; 0 takes that branch as well.
        const int m = int(minutoAhora.secsTo(minutoInicio) / 60);
        const QString debido =
            m > 0 ? Utils::FormatDuration(m, true) : Utils::FormatDuration(-m, true) + QStringLiteral(" overdue");
        new QTreeWidgetItem(ctrlReminders, {e->subject(), debido});
    }
}

void frmReminders::UpdateSelection() {
    const int fila = filaElegida();
    const int n = ctrlReminders->topLevelItemCount();
    // Checked against the calendar's own count, not the number of rows, because the calendar's
    // list may have shrunk since the rows were filled.
    const bool hay = fila >= 0 && fila < m_cal->reminders().count();
    for (QWidget* w :
         {static_cast<QWidget*>(btnDismissAll), static_cast<QWidget*>(btnDismiss), static_cast<QWidget*>(btnOpenItem),
          static_cast<QWidget*>(btnSnooze), static_cast<QWidget*>(cmbSnooze)})
        w->setEnabled(hay);
    if (!hay) {
        txtDescription1->clear();
        txtDescription2->setText(n > 0 ? QStringLiteral("0 recordatorios se seleccionados")
                                       : QStringLiteral("Aquí no hay recordatorios para mostrar."));
    } else {
        const calendarcontrol::ReminderPtr r = m_cal->reminders().item(fila);
        const calendarcontrol::EventPtr e = r->event();
        txtDescription1->setText(e ? e->subject() : QString());
        txtDescription2->setText(QStringLiteral("Start time:  ") +
                                 r->startTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        const int propios = r->minutesBeforeStart();
        // Each selection replaces the text in the box with the reminder's own lead time, but not
        // below 5 minutes: a lead of 15 offers 15, a lead of 0 offers "5 minutes".
        cmbSnooze->setEditText(propios >= 5 ? Utils::FormatDuration(propios, false) : QStringLiteral("5 minutes"));
    }
    setWindowTitle(QString::number(n) + QStringLiteral(" Recuerde ") + (n > 1 ? QStringLiteral("s") : QString()));
}

void frmReminders::btnDismiss_Click() {
    const int fila = filaElegida();
    if (fila < 0 || fila >= m_cal->reminders().count()) return;
    m_cal->reminders().item(fila)->dismiss();
}

void frmReminders::btnDismissAll_Click() { m_cal->reminders().dismissAll(); }

void frmReminders::btnSnooze_Click() {
    const int fila = filaElegida();
    if (fila < 0 || fila >= m_cal->reminders().count()) return;
    int minutos = 0;
    // The text is parsed instead of using the chosen entry, since the box is editable and
    // UpdateSelection writes into it directly.
    Utils::ParseDuration(cmbSnooze->currentText(), minutos);
    m_cal->reminders().item(fila)->snooze(minutos);
}

void frmReminders::btnOpenItem_Click() {
    const int fila = filaElegida();
    // AbrirEvento is empty until someone assigns it, and calling an empty std::function throws, so
    // the click is ignored until then.
    if (fila < 0 || fila >= m_cal->reminders().count() || !AbrirEvento) return;
    AbrirEvento(fila);
}

} // namespace calendar
