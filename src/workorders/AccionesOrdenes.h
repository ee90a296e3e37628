#pragma once
// What the pop-up menu of the work-order list does to orders, without the window: the texts handed
// to the suite's work-order editor and daily-work programs, the change of an order's dates (with
// its calendar entry), and the three bulk actions on the ticked orders (finish, change origin,
// delete). Rows are named by their list key ("  OT" + IdComprobante + " " + IdComplemento); the
// key of a group header names no order and is passed over by every action.
//
// Each order is changed in a transaction of its own; an order that is refused or whose change the
// database refuses is told and counted, and the closing message says how many could not be done.
// A lock another workstation holds past the time-out (or the operator's "Cancelar" on the busy
// message) ends the action there: the orders after it are not tried, nothing is asked per order,
// and the closing message alone names that cause and how many orders were done.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace workorders {

// "Editar Orden": the extra parameter of the work-order editor for the order of the key.
QString ParametroEditarOrden(const QString& clave);
// "Nueva Orden".
QString ParametroNuevaOrden();
// "Cargar Tarea": the order's number and complement run together, then the technician code of the
// user or, when the user is no technician, the technicians of the last filtered load (without
// quotes, separated by commas). Neither the user's code nor the filter is changed.
QString ParametroCargarTarea(const QString& clave, const QString& tecnicoUsuario, const QString& filtroTecnicos);

// The date and the hour of the date dialog, checked before anything is written: a date "dd/mm/yy"
// or "dd/mm/yyyy" and an hour "hh:mm" (or "hh:mm:ss"), the hour may be left blank (midnight).
// False with the Spanish reason when either is not valid.
bool ValidaFechaHora(const QString& fecha, const QString& hora, QDateTime& inicio, QString& mensaje);

// "Cambiar Fechas  Cronograma". `pideFechas` shows the date dialog with the order's date and hour
// and answers false when the operator cancelled (the texts come back as typed). The order's dates,
// its schedule's start and its calendar entries (a new one in the group agenda when "OTAgendar" is
// "SI") change in one transaction, which reads the order again first: an order finished or deleted
// while the dialog was open is refused with the reason and nothing is written. Answers true when
// they were written.
using PideFechas = std::function<bool(QString& fecha, QString& hora)>;
bool CambiarFechas(const QString& clave, const PideFechas& pideFechas);

// Bulk actions. `claves`: the keys of the ticked rows, first to last.
struct ResultadoMasivo {
    bool confirmado = false; // the operator answered Yes
    int procesadas = 0; // orders changed
    int fallidas = 0; // orders refused or whose change failed
    QStringList omitidas; // orders left as they were, with the reason, one line each
    QString interrupcion; // why the action ended before its last order (the database busy), or empty
    int marcadas = 0; // the orders the action was asked for
};
// The closing message: "Proceso Finalizado", and under it "n órdenes no se pudieron procesar" when
// any could not be done. An action the database's lock ended says so instead, with how many of the
// ticked orders were done.
QString TextoCierre(int fallidas);
// The same, followed by the lines of the orders left as they were.
QString TextoCierre(const ResultadoMasivo& r);
// Asks the action's confirmation ("Aviso al operador!", Yes/No, No as default when `porDefectoNo`).
bool ConfirmaAccion(const QString& texto, bool porDefectoNo);

extern const char* const kConfirmaFinalizar;
extern const char* const kConfirmaOrigen;
extern const char* const kConfirmaEliminar;
// Told instead of the confirmation when no order is ticked: nothing is done.
extern const char* const kSinOrdenesMarcadas;

// "Finalizar Orden" after its confirmation: each order finished through OtFinalizaTareas.
// `avance`, when given, is told before each order how many of the ticked orders came before it and
// how many there are (the page's sign: an order of thousands of lines takes seconds).
ResultadoMasivo FinalizarOrdenes(const QStringList& claves, const std::function<void(int, int)>& avance = {});
// "Eliminar Ordenes Seleccionadas " after its confirmation: each pending order that no voucher has
// taken (invoiced) is deleted with its lines and schedule rows. The order is judged inside its
// delete's transaction; one finished, invoiced or no longer there is told, counted and left.
ResultadoMasivo EliminarOrdenes(const QStringList& claves);

// The origin dialog's proposal for the selected order: its account and name, and the account
// branch's earliest order that is not cancelled.
struct PropuestaOrigen {
    bool hay = false;
    QString Cuenta, Descripcion, Sucursal, Numero, Letra;
};
PropuestaOrigen ProponerOrigen(const QString& claveSeleccionada);
// "Cambiar Comprobante Origen" once the dialog accepted `origen` (13 characters) for `cuenta`: the
// ticked orders of that account take it as their origin, their schedule rows too. The origin order
// itself, when ticked, is left as it was (an order is never its own origin) and named in `omitidas`.
ResultadoMasivo CambiarOrigenOrdenes(const QStringList& claves, const QString& origen, const QString& cuenta);

} // namespace workorders
