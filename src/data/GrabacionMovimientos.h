#pragma once
// When each state movement was recorded: the column FechaHora_Grabacion that this program adds to
// the suite's movement table V_MV_STATUS, so that "the latest movement" is the one recorded last,
// whatever date the operator typed for it.
//
// The column is optional. A company database of the suite may lack it, and on SQL Server the
// program's login may not be allowed to add it: the program then works as the suite's other
// programs do (no statement names the column; movements are ordered by their own date and time,
// then by their number) and tells the operator once, at start, what the administrator should run.
#include <QString>

namespace data {

// Whether V_MV_STATUS of the company database has FechaHora_Grabacion. Read from the table itself
// (its columns, with no row) once per connection: at start-up, or at the first question after the
// connection opened. A read that fails teaches nothing and answers as for a table that has it, so a
// passing fault never makes the program record movements without their time.
bool MovimientosConGrabacion();

// Whether the embedded company file keeps the order in which movements were recorded in V_MV_STATUS
// (NroGrabacion, given by the file itself to every movement, whoever records it): the workstations'
// clocks then decide nothing. Learned with the columns above; false on a server and when unread.
bool MovimientosNumerados();

// Start-up, on the company connection just opened: learns whether the column is there and, on a
// server, adds it where it is missing. An addition the server refuses (a login that may not alter
// the table) is told to the operator once, with the server's reason and the statement the
// administrator runs; nothing else changes for the operator. Answers whether the column is there.
bool PreparaGrabacionMovimientos();

// The statement the administrator runs on the suite's server: the column with the server's clock
// as its default, so the suite's other programs' movements get their time too.
QString SentenciaGrabacionMovimientos();

// What the operator is told when the column is missing and could not be added.
QString AvisoSinGrabacion(const QString& motivo);

// Forgets what was learned (a new connection, or tests putting the process back).
void OlvidaGrabacionMovimientos();

} // namespace data
