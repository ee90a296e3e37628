#pragma once
// The AGENDA page's data side: which agendas the user may look at (the chooser), the agenda
// filter that the SQL Server provider appends to its retrievals, the opening of the calendar data
// provider, "Cambiar Agenda", and the calendar members of the main window this page owns.
//
// Agendas: a user's personal agenda bears the user's name, the group agenda is "QUORVEL", "Todos"
// is the union of the own agenda, the group agenda and every agenda shared with the user (rows of
// MV_AGENDASCOMPARTIDAS with USUARIOCOMPARTIDO = the user). The chooser holds "Agenda Grupal",
// "Agenda Personal", "Todos" and then the users who share their agendas with the logged-in user.
// Names reach SQL as quoted literals (apostrophes doubled) or bound values.
#include "calendar/Proveedores.h"
#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QDialog;
class QLabel;
class QWidget;

namespace calendarcontrol {
class CalendarControl;
class DatePicker;
class ResourcesManager;
} // namespace calendarcontrol

namespace calendar {

// Provider types of the chooser and of OpenProvider.
enum TipoProveedor {
    ProveedorMemoria = 1,
    ProveedorAccess = 2,
    ProveedorMAPI = 3,
    ProveedorSQLServer = 4,
    ProveedorMySQL = 5
};

// The agenda name of a chooser position (the rule of the day agenda's load): 0 "QUORVEL",
// 1 the logged-in user (else the workstation's user when blank), 2 "Todos", any other the text.
QString NombreAgendaDeEleccion(int posicion, const QString& texto);

class PaginaAgenda {
public:
    // The page's controls (not owned). The chooser and the caption may be null in runs without
    // a window; the calendar is what the provider binds to.
    PaginaAgenda(calendarcontrol::CalendarControl* calendario, QComboBox* cboAgendas, QLabel* lblCaption = nullptr,
                 calendarcontrol::DatePicker* datePicker = nullptr);
    ~PaginaAgenda();

    // --- main-window state owned here ---
    int m_eActiveDataProvider = 2; // the type opened last (start-up sets 2 before its first opening)
    int ModalFormsRunningCounter = 0; // calendar dialogs open now
    bool DisableDragging_ForRecurrenceEvents = false;
    bool DisableInPlaceCreateEvents_ForSaSu = false;
    bool g_bUseBuiltInCalendarDialogs = false;
    bool EnableScrollV_DayView = true;
    bool EnableScrollH_DayView = true;
    bool EnableScrollV_WeekView = true;
    bool EnableScrollV_MonthView = true;
    calendarcontrol::CalendarControl* Calendario() const { return m_calendario; }
    // The resource manager of the calendar: created, empty, on first use.
    calendarcontrol::ResourcesManager& g_DataResourcesMan();
    // The file the resource setup is saved to: "CalMulSchSampleVB.xml" in the data folder.
    static QString ArchivoRecursos();
    // The provider object made last (none for the control's own stores).
    ProveedorCalendario* Proveedor() const { return m_proveedor.get(); }

    void OpenProvider(int eDataProviderType, const QString& strConnectionString);
    QString FiltrarAgenda();
    void CargarComboAgendas();
    // The chooser's Click: sets the agenda new events go to and reloads the day agenda (the
    // hook below); the calendar keeps its filter until "Cambiar Agenda".
    void cboAgendas_Click();
    // "Cambiar Agenda".
    void Command1_Click();
    // The start-up of the page: caption, chooser, provider on the company database.
    void Inicia();

    int ToolTips_Mode() const { return m_toolTipsMode; }
    void setToolTips_Mode(int nMode);

    // The day agenda's load (its own subsystem), run by the chooser's Click.
    std::function<void()> CargarDia;

    // --- the calendar's option commands (menus "Calendario" and "&Archivo") ---
    // The window the dialogs are shown over (may be null).
    QWidget* Ventana = nullptr;
    // Shows a dialog modally; tests replace it to answer the dialog.
    std::function<void(QDialog&)> MostrarModal;
    void mnuSettings_Click(); // "&Opciones"
    void mnuAdvancedOptions_Click(); // "&Opciones Avanzadas"
    void mnuChangeTimeZone_Click(); // "Cambiar la Zona Horaria"
    // "Abrir Administrador de Recursos": after OK the setup is saved and applied.
    void mnuResourcesManager_Click();
    // The setup saved to ArchivoRecursos() and applied to the calendar; false when the file could
    // not be written (the calendar is still given the setup).
    bool GuardaYAplicaRecursos();
    // "Editar Etiquetas": the label editor, without owner, brought forward when already open.
    void mnuEditarEtiquetas_Click();
    QWidget* EditorEtiquetas() const;

private:
    calendarcontrol::CalendarControl* m_calendario;
    QComboBox* m_cbo;
    QLabel* m_caption;
    calendarcontrol::DatePicker* m_picker;
    std::unique_ptr<ProveedorCalendario> m_proveedor;
    int m_toolTipsMode = 0;
    std::unique_ptr<calendarcontrol::ResourcesManager> m_recursos;
    std::unique_ptr<QWidget> m_etiquetas;
    QString m_agendaFiltrada; // the agenda the last filter names
};

} // namespace calendar
