#pragma once
// The "AGENDA" page: the calendar control with its date picker, the toolbar (views, cut/copy/
// paste, provider, printing, search, sharing) with the agenda chooser and "Cambiar Agenda", the
// menus "&Archivo" and "Calendario", the three pop-up menus of the calendar, and the page's answers
// to the calendar's notifications (double-click, right click, shown days, edit permissions, the
// shaded lunch hour, reminders, item texts, icons). The data side (provider, agenda filter,
// dialogs' state) is PaginaAgenda; the windows it opens are the event editor, the occurrence
// chooser, the reminders window and the option dialogs.
//
// Reminders: a due reminder shows the reminders window at once, or, while a calendar dialog is
// open (the page's count of open dialogs above 0), once the last one closes.
#include "calendar/PaginaAgenda.h"
#include "calendar/frmReminders.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "ui/ListaOculta.h"
#include <QPointer>
#include <QWidget>
#include <functional>
#include <limits>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
namespace base {
class Reloj;
}

namespace calendarcontrol {
class DatePicker;
}

namespace calendar {

class BarraAgenda;
class frmEditEvent;
class frmReminders;

class PaginaCalendario : public QWidget {
    Q_OBJECT
public:
    explicit PaginaCalendario(QWidget* parent = nullptr);
    ~PaginaCalendario() override;

    PaginaAgenda& Pagina() { return *m_pagina; }
    // Start-up of the page: caption, chooser, provider on the company database.
    void Inicia();

    // --- controls ---
    QMenuBar* Menu;
    QMenu* mnuFile;
    QMenu* mnuCalendar;
    QAction* mnuReminders;
    QAction* mnuAdvancedOptions;
    QAction* mnuEnableMarkup;
    QAction* mnuCustomText;
    QList<QAction*> mnuThemes; // 2000, XP, 2003, 2007, 2007 Silver, 2007 Black
    BarraAgenda* Toolbar4;
    QComboBox* cboAgendas;
    QPushButton* Command1;
    QLabel* lblCaption;
    QLabel* lblDate;
    calendarcontrol::DatePicker* wndDatePicker;
    calendarcontrol::CalendarControl* CalendarControl;
    base::Reloj* timerRMDForm;
    frmReminders* Recordatorios() const { return m_recordatorios.data(); }

    // --- hooks (tests replace them) ---
    // Pops up a menu and answers the chosen action (none: cancelled).
    std::function<QAction*(QMenu&)> MostrarMenu;
    // The users the agenda is shared with: the offer, those chosen now; false when cancelled.
    std::function<bool(const QStringList& usuarios, QStringList& elegidos)> ElegirUsuarios;

    // --- notifications of the calendar (answers) ---
    void CalendarControl_DblClick();
    void CalendarControl_ContextMenu();
    void CalendarControl_ViewChanged();
    void CalendarControl_IsEditOperationDisabled(const calendarcontrol::EditOperation& op, bool* cancel);
    void CalendarControl_BeforeDrawDayViewCell(calendarcontrol::DayViewCell* cell);
    void CalendarControl_Reminders(int action, const calendarcontrol::ReminderPtr& reminder);
    void CalendarControl_PrePopulateDay(const QDate& day, calendarcontrol::EventList* events);
    void CalendarControl_GetItemText(int kind, QString* text, const calendarcontrol::ItemTextContext& ctx, int number);
    void ActualizarBotonesEdicion();

    // --- commands ---
    void mnuOpenDataProvider_Click();
    void mnuPageSetup_Click();
    void mnuPrintCalendar_Click();
    void mnuPrintPreview_Click();
    void MnuIncOT_Click();
    void MnuMigrar_Click();
    void mnuReminders_Click();
    void mnuNewEvent_Click();
    // Opens the event in the editor (after the occurrence-or-series question for a series).
    void AbrirEvento(calendarcontrol::EventPtr& evento);
    void mnuOpenEvent_Click();
    void mnuDeleteEvent_Click();
    void mnuTimeScale_Click(int minutos);
    void lblCaption_Click();
    void CompartirAgenda();
    // The paint theme by its stored word ("2000", "XP", "2003", "2007", "2007S", "2007B"); stored
    // for the user unless `guardar` is false.
    void AplicaTema(const QString& palabra, bool guardar = true);
    void mnuCalendar_AboutToShow();

    // The event the pop-up menu of an event works on.
    calendarcontrol::EventPtr EventoContexto;
    // The editor open now (none when closed).
    frmEditEvent* EditorAbierto() const { return m_editor; }

    // The retry of the reminders window (each tick of timerRMDForm).
    void timerRMDForm_Timer();

    // The calendar's reads of its days to follow a notice of what changed (shown, or when shown).
    int Lecturas() const { return m_lecturas; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Reads the shown days and the date picker's busy days again, each unless it was read after the
    // notices up to `hasta` were published (see base::Avisos::Publicados).
    void leeDias(quint64 hasta = std::numeric_limits<quint64>::max());
    ui::ListaOculta m_oculta; // changes told while the calendar was hidden
    int m_lecturas = 0;
    quint64 m_vistaHasta = 0, m_selectorHasta = 0; // the notices published when each last read
    void muestraModal(QDialog& d);
    void muestraRecordatorios();
    std::unique_ptr<PaginaAgenda> m_pagina;
    QPointer<frmReminders> m_recordatorios;
    frmEditEvent* m_editor = nullptr;
};

} // namespace calendar
