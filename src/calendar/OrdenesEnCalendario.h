#pragma once
// Commands of the "&Archivo" menu of the AGENDA page that fill the calendar from other tables,
// and the sharing of the user's agenda.
//
//  - InsertarOrdenesTrabajo ("Insertar Ordenes de Trabajo (Desde Fecha Actual)"): every work order
//    whose estimated start is today or later gets one calendar entry in the current agenda, at its
//    start (10:00 of its day when stored at midnight); an order that already has an entry in any
//    agenda gets none, and its entries are moved to its start, their ends with them. Running it
//    again adds nothing. The entries of a hundred orders are looked up in one statement, under
//    the lock of the transaction that writes them; a transaction is committed once it has lasted
//    two seconds, so what is written stays as the run goes on and another workstation waits no
//    longer than that. A statement the database refuses is shown (its first error) and the run
//    goes on with the next order, the orders before it kept; a transaction the database cannot
//    keep (a full disk, a lost link) is shown and ends the run, the orders of the transactions
//    before it kept. A long run shows the progress sign.
//  - MigrarNotasDelDia ("Importar Datos de Version Anterior"): every slot of the older day agenda
//    that holds a message and no day note becomes an event of its agenda at the slot's time,
//    unless that agenda already has an event starting then.
//  - CompartirAgenda: the users who may see the logged-in user's agenda, replaced as a whole in
//    one transaction.
// Every value reaches SQL bound.
#include <QString>
#include <QStringList>

namespace calendar {

struct ResultadoOrdenes {
    int insertadas = 0;
    int movidas = 0; // entries whose start (and end) moved
    int errores = 0;
};
ResultadoOrdenes InsertarOrdenesTrabajo();
// The orders whose entries one statement looks up: few enough that the engine seeks each through
// the index of voucher type and number rather than reading the whole table, even when its record of
// the table's size is old (a calendar counted small and grown since).
constexpr int kOrdenesPorConsulta = 100;
// That statement for `ordenes` orders: the two forms of the type, then the orders' numbers.
QString ConsultaEntradasDeOrdenes(int ordenes);

// The subject of an order's entry: name, " /" and branch unless the branch is "0", " (", the
// comments trimmed, ")".
QString AsuntoOrden(const QString& nombre, const QString& sucursal, const QString& comentarios);

struct ResultadoMigracion {
    int leidas = 0;
    int creadas = 0;
    int errores = 0;
};
// Shows "No hay datos para importar" or, at the end, "Proceso finalizado".
ResultadoMigracion MigrarNotasDelDia();

// The users the logged-in user's agenda may be shared with (not groups, not himself), by name,
// and those who see it now.
QStringList UsuariosParaCompartir();
QStringList CompartidaCon();
// Stores the operator's changes to the share list: the users of `cargados` (what the sharing window
// showed) missing from `elegidos` lose the share, those of `elegidos` not in `cargados` get it; every
// other row stays as stored now. false (with the error shown, title "Atención") when the database
// refused it, the earlier rows then staying.
bool GuardaAgendaCompartida(const QStringList& cargados, const QStringList& elegidos);

} // namespace calendar
