#pragma once
// What the main window's frame calls in the subsystems that own its pages, in the least form each
// call needs while those subsystems are not built: the calls exist with their names, the ones whose
// effect the frame relies on (lists filled and restored from the INI file, list preferences written
// back, the theme word stored, the agenda combo filled, the balances refusal) do it, the others do
// nothing. Each owner replaces its functions here when its own work lands.
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>

class QListWidget;

namespace app {

class frmMain;

namespace vecinos {

// Task list and entry (subsystems 6, 8, 9).
void InicializaListTareas(frmMain& f);
// Fills the list from v_ta_tecnicos (name, 50 blanks, id) and restores each item's selection from
// the workstation INI file (section gSeccionEstacion, key the item's text).
void CargarTecnicos(QListWidget* lst);
void cargarListStatus(frmMain& f);
void CargarListTareas(frmMain& f, bool Restaurar);
void ConfigurarTBarTareas(frmMain& f);
void LimpiarTarea(frmMain& f);
void CargaRapida(frmMain& f);
void CargaIconos(frmMain& f);
// Lays out the task page for the dock side (no layout yet: the side is only kept).
void AcoplarPanelTareas(frmMain& f);

// Work orders and order notes (subsystem 10).
void InicializaListV(frmMain& f);
// Writes the list preferences to the INI file: ChkMostrar, ChkVerTodas, the four contact options and
// the selection of each item of LstTecnicos and LstVen.
void GrabaColumnas(frmMain& f);
void CargarVendedores(QListWidget* lst);
void CargarNP(frmMain& f);

// Schedules (subsystem 12): runs the start-up pass installed by its owner; with none installed,
// closes the program's progress sign as the real pass does.
void ControlarCronogramas(frmMain& f);
void setControlarCronogramas(std::function<void()> pasada);

// Day agenda and calendar (subsystems 5, 13).
// Runs the day agenda's load installed by its owner (nothing while none is installed).
void CargarDia(frmMain& f);
void setCargarDia(std::function<void(frmMain&)> carga);
// "Agenda Grupal", "Agenda Personal", "Todos" and the users who share their agenda with the
// application user; "Agenda Personal" selected.
void CargarComboAgendas(QComboBox* cbo);
void OpenProvider(frmMain& f, int tipo, const QString& conexion);
// After a change of user: the calendar shows the new user's agenda, as at start-up (the company's
// calendar is opened again with the filter of the list's "Agenda Personal").
void AgendaDelUsuario(frmMain& f);
// Stores the theme word under THEMEMENU_AGENDA_ + the application user.
void AplicaTema(frmMain& f, const QString& palabra);
// Writes AvisoAlarma; when ticked, starts the settlement timer of the suite if it is installed.
void ChkAviso_Click(frmMain& f);

// News (14), cheques and contacts (16), balances (15), task report (20).
void InicializaListNov(frmMain& f);
void InicializaNovedades(frmMain& f);
void CargarLstCheques(frmMain& f);
void AjustarAPantalla(frmMain& f);
// Loads the balances when an option is chosen; refuses with its message otherwise.
void CmdBuscaSaldos_Click(frmMain& f);
// The report page's load; the report runs on the program's open connection.
void LoadInformeTareas(frmMain& f);

} // namespace vecinos
} // namespace app
