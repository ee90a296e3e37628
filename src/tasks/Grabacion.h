#pragma once
// Loading, saving and deleting the task of the entry panel, the work order a new task hangs on,
// the follow-up of a save (technicians' notices, state movement and finishing, order amounts,
// calendar entry), the re-reading of the row the panel holds when another command changed it, and
// the worked-hours entry against a main task.
//
// What the save writes:
//   - in one transaction: for a task on the placeholder order, the claimed "OT" number (the book
//     moved past it and a stale control row removed), the order row (inserted for the number just
//     claimed, else updated; an order deleted by another workstation since it was validated
//     refuses the save), the requester and plate of an edited task's order, and the task row; a
//     failure rolls all of it back, says why and runs none of what follows;
//   - after a successful save, each in its own unit of work: the technicians' notices
//     (sp_InsertaNovedad in the statistics database), the state movement (and the finishing of a
//     task whose state is final), the order's amounts and the order's calendar entry in the group
//     agenda.
#include "tasks/PanelTareas.h"

#include <QString>
#include <functional>

namespace base {
class Cambios;
}

class QAbstractItemModel;
class QModelIndex;

namespace tasks {

// Which table a task-list row (and the panel) holds: a planned task (V_MV_CPTETAREAS) or worked
// hours (V_MV_DIARIOS).
enum class TipoFila { Tarea, Diario };

// ---- the task list, as the panel reaches it ----
// The list is any item model whose rows keep, in column 0, Qt::UserRole the row key (type, order,
// blank, ID) and Qt::UserRole + 1 the kind ("D" for worked hours, anything else a planned task);
// its columns are found by their header captions.
constexpr int kRolClave = 0x0100; // Qt::UserRole
constexpr int kRolTipo = 0x0101; // Qt::UserRole + 1
TipoFila TipoDeFila(const QModelIndex& fila);
// The 0-based column whose trimmed caption equals the caption (case ignored), -1 when none.
int IndColTareas(const QAbstractItemModel* lista, const QString& caption);
// The row of the task of that ID and kind, -1 when it is not listed.
int FilaDeTarea(const QAbstractItemModel* lista, const QString& id, TipoFila tipo);
// The reload hold: held while a save runs, so that the save's own steps do not reload the list
// half-way; the load returns at once while it is held.
bool OmitirRecarga();

// ---- the work order of a task entry ----
// New-task mode: the placeholder order (created once for the final-consumer account when it is
// missing) in the order fields, the account's e-mail and name, the default task, the server's
// date and time. Answers false, with the operator told why, when the placeholder is missing and
// cannot be created; the panel is then left as it was.
bool PreparaOrdenTarea(PanelTareas& p);

// ---- load, save, delete ----
// Loads the task row of that kind into the panel. A row that is not found clears the panel and
// the loaded ID (answers false).
bool AsignarDatos(PanelTareas& p, const QString& ID, TipoFila tipo);

struct ResultadoGrabacion {
    bool grabada = false; // the transaction committed
    QString orden; // the order key used (13 characters)
    bool numerada = false; // the save claimed the order's number
    bool estadoFinal = false;
    QString id; // the ID of the row stored (empty when it could not be read back)
    bool diario = false; // the row is worked hours (V_MV_DIARIOS)
};
// Saves the panel (after ValidarTarea answered true). ComoDiario inserts the entry as worked hours.
// The save is told through the notice of what changed (the row stored, by its key in `id`, and its
// order): the pages and windows that show them read them again. With Refrescar the task fields are
// cleared for the next task of the same order (after a numbering: back on the placeholder order).
// A save of a loaded row writes only the fields the operator changed since the load. AntesDeConfirmar, when
// given, runs inside the save's transaction just before it commits (a caller's own change that must
// be stored with the task or not at all); raising base::VbError there undoes the save.
ResultadoGrabacion GrabaTarea(PanelTareas& p, bool Refrescar, bool& ErrorGrabacion, bool ComoDiario = false,
                              const std::function<void()>& AntesDeConfirmar = {});
// What the operator reads when the task was stored but its state movement was not: the task is
// not to be typed again. `ocupada`: another workstation held the movements past the lock time-out.
QString MensajeEstadoNoRegistrado(bool ocupada, const QString& falla);

// ---- the panel's commands, as the toolbar, the list and the view switch run them ----
// A row of the task list picked into the panel: it is edited (and saved back to its own table).
bool CargaFilaLista(PanelTareas& p, const QString& ID, TipoFila tipo);
// The state of the planned line the panel holds, read again after an action changed it elsewhere
// (the list's finishing): the state box and its label show the state the line now holds, unless the
// operator has typed one; the rest of the panel stays as the operator left it.
void RefrescaEstadoCargado(PanelTareas& p);
// A notice of what changed that names the row the panel holds (or its order): the panel shows the
// row as stored now. The fields the operator has changed since the load stay as typed (his save
// writes those alone); a row deleted meanwhile is let go and the operator told.
void RepasaCargada(PanelTareas& p, const base::Cambios& c);
// "Nuevo": a new planned task on the placeholder order.
void NuevaEntrada(PanelTareas& p);
// What entering the full-page view does to the entry: the worked-hours marker goes. A loaded row
// keeps its kind, so it is still saved to its own table.
void EntraVistaCompleta(PanelTareas& p);
// The quick entry's "[F2] Grabar": checks and saves the panel as a new entry and clears it once
// the save succeeded; a refused or failed save keeps what was typed. Answers whether it saved.
bool GrabaRapida(PanelTareas& p);

// "Datos Cliente" stored (or found) the account `codigo`: a task on the placeholder order takes it
// as its customer, checked as if typed (name and requester follow). An order with a number keeps
// its own customer. Answers whether the panel took it.
bool TomaClienteNuevo(PanelTareas& p, const QString& codigo);
// What the status line says after "Datos Cliente" stored (`nuevo`) or found by its document an
// account (`nombre` as stored), and what became of it in the panel: the task took it, or the
// panel's numbered order keeps its own customer (`hayOrden`), or no task is in the panel to take it.
QString TextoClienteGrabado(const QString& codigo, const QString& nombre, bool nuevo, bool tomado, bool hayOrden);
// Whether the panel shows a numbered work order (not the placeholder order of new tasks).
bool HayOrdenNumerada(const PanelTareas& p);

// Deletes the loaded task row after the operator confirms; its list row goes away.
bool EliminarTarea(PanelTareas& p);

// Prepares the panel for worked hours against the main task it holds (the next save inserts a
// V_MV_DIARIOS row). Nothing without a selected list row.
void LlamarTareasDiarias(PanelTareas& p, bool hayFilaSeleccionada);

// The order's amounts from its stored task rows, in one transaction. The order's own text
// (COMENTARIOS) is the operator's and stays; only an order without one takes the description given
// (the task just saved), else that of a task row.
bool ActualizaImportesOT(const QString& orden, const QString& descripcion = QString());
// The order's calendar entries replaced by one at the task's date and start time (none for a
// final state), in one transaction, when "OTAgendar" is "SI".
void AgendaOT(PanelTareas& p, const QString& orden, const QString& descripcion, bool estadoFinal);

// The customer e-mail of a work order: (account, voucher type, voucher number, sender, addressee).
// Installed by messaging; without it the operator is told that mail is not available.
using EnvioMailOrden = std::function<bool(const QString& cuenta, const QString& tc, const QString& idComprobante,
                                          const QString& de, const QString& para)>;
void setEnvioMailOrden(EnvioMailOrden f);
// The "Email" command after its save: mails the (numbered) order of the saved task to the account.
void EnviaMailCliente(const QString& cuenta, const QString& orden);

} // namespace tasks
