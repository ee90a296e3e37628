#pragma once
// Task entry without a window: checks of each field by its data field, the look-up of the
// focused field, the quick-entry grids, the extra date fields, clearing and the whole-task check,
// and the conversion of the time field. All of them work on a PanelTareas.
#include "tasks/PanelTareas.h"

#include <QString>
#include <functional>
#include <optional>

namespace ado {
class Recordset;
}

namespace tasks {

// ---- field checks ----
// The account typed, by its code as the server compares it (trimmed, any case): one step down the
// company file's index of that form.
inline constexpr const char* kCuentaPorCodigo = "SELECT TOP 1 * FROM VT_CLIENTES WHERE LTRIM(RTRIM(CODIGO)) = ?";
// Checks one field by its data field: completes its text, fills the fields and captions that
// depend on it, and refuses bad input with its message (title "Aviso al operador!!!"). The outcome
// is p.HayError. Fields no rule names are accepted untouched.
void Campo_Valida(PanelTareas& p, const QString& dataField, Matriz m = Matriz::txtFields);
// The hourly rate without VAT of the task row for the price class of the account: class 0 the
// cost, 1..8 the rate of that class, any other class (none, empty, not a number) the rate.
double ValorHoraT(ado::Recordset& tarea, const QString& cuenta);
// The rate box ("Importe sin IVA") holds an amount (no sign) or nothing; anything else (a paste, a
// load that is no amount) is refused with its message. True when the box may be saved.
bool ValidaImporteSinIva(PanelTareas& p);
// Shows, enables, hides or empties the four extra data fields the task code asks for.
void MostrarDatosAdicionales(PanelTareas& p, const QString& IdTarea);

// The operator leaves a field: an account or a task code typed since its last check is checked
// now, so the customer's name, or the code's own description, time and rate show (an unknown one
// is refused, once: a check by Enter is not repeated).
void SaleDeCampo(PanelTareas& p, const QString& dataField);
// The operator enters a field: an order number typed since its last check and left for a field
// outside the order number is checked now, so the order's customer and plate show before the
// task is typed (an unknown or annulled order is refused once and the focus goes back to it).
void EntraEnCampo(PanelTareas& p, const QString& dataField);

// ---- clearing and whole-task check ----
void LimpiarTarea(PanelTareas& p);
// Every field's check in index order, then the allowed state change, then the plate when the task
// asks for one. True when the task may be saved.
bool ValidarTarea(PanelTareas& p);

// Minutes <-> "HH:MM": with aHoras the minutes text becomes "HH:MM" (90 -> "01:30"); without,
// "HH:MM" (or whole hours) becomes minutes ("1:30" -> "90", "2" -> "120").
QString FormatoDosDigitos(const QString& texto, bool aHoras);

// ---- look-up of the focused field (F5) ----
// Opens the pick list the focused field's tag names, writes the chosen value and checks the field
// as Enter would.
void ConsultarCampo(PanelTareas& p);
// The open work orders' look-up: answers the chosen voucher (13 characters) and its complement,
// or nothing when closed without a choice. The program's default shows "Consulta de
// Comprobantes"; tests replace it.
using ConsultaOrdenes = std::function<std::optional<std::pair<QString, QString>>(const QString& TC, const QString& Filtro)>;
void setConsultaOrdenes(ConsultaOrdenes c);
// After an accepted Enter the focus moves on; the window installs its move.
void setSiguienteCampo(std::function<void(PanelTareas&)> f);

// ---- quick-entry grids ----
void CargaRapida(PanelTareas& p);
// A click on row `fila` of LstCli(indice) (1 tasks, 2 hours, 3 minutes, 4 customers).
void LstCli_Click(PanelTareas& p, int indice, int fila);
void MsgCli_Click(PanelTareas& p, int fila);
// Type-ahead: the next row (after the last one found, wrapping) whose text begins with the key's
// character; -1 when none. The row becomes the grid's current row.
int LstCli_KeyDown(PanelTareas& p, int indice, int codigoTecla);
// The up/down control's minutes into the time field ("HH:MM"); below 0 counts as 0.
void QzArribaAbajo_Change(PanelTareas& p, int valor);

} // namespace tasks
