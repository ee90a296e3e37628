#pragma once
// Recurring schedules of work orders (V_MV_CRONOGRAMA): a master row (Principal 1) names the
// template order and the series (every CADA days, weeks, months or years, Repeticiones times);
// one occurrence row per repetition k (Total_Repeticiones) waits with IdComprobante '0' until a
// work order is generated for it.
//
// Occurrence rows are unique per schedule and repetition (a unique index backs the guarded
// insert), so two workstations expanding the same schedule create each row once.
#include <QString>

namespace ModCronogramasOT {

// The start-up pass: every master row whose template order exists is expanded up to one year
// ahead, and every master row visited gets the server date ("dd/mm/yy") in usuarios_si_fin. Shows
// the program's progress sign, which the operator may cancel; errors go to the operator's error
// dialog (retry, go on, leave).
void ControlarCronogramas();

// The expansion of the schedule whose master row has IdComprobante. ControlInicio true (the
// start-up pass): only missing rows dated up to one year ahead are added. False (the schedule
// dialog): the pending rows are deleted, the generated ones take the master's series, and the
// series is written to its full count (at most 999). Raises base::VbError when the master's
// values cannot be read as numbers; a refused statement is shown and the work goes on, except
// inside a transaction of the caller, where it raises (ordenes::FalloSql) for the caller to undo
// the whole save. It dispatches no window events.
void RegenerarCronograma(const QString& IdComprobante, bool ControlInicio);

// Generates the work orders of the pending occurrences of one schedule dated from 1 January 2010
// up to the start of the horizon day: FechaHasta, or the server date plus "OTDiasAnticipados"
// days when FechaHasta is empty. A FechaHasta that is not a date is told to the operator and
// nothing is generated (answer false). Answers true otherwise; Generadas (when given) receives the
// number of orders generated and Fallidas the number of occurrences that could not be.
bool GenerarOTsPendientes(const QString& IdComprobanteOrigen, const QString& FechaHasta, int* Generadas = nullptr,
                          int* Fallidas = nullptr);

// Turns one pending occurrence (its ID) into a work order copied from the template order (header,
// supplies, "OC" observations, documents, tasks), numbered from the work-order book and put on the
// calendar under its own number, and marks the occurrence with the new number: all in one
// transaction, committed only when every statement succeeded. A missing occurrence, one already
// generated, and a missing or annulled template do nothing. A failure is rolled back and told to
// the operator. Answers true when the order was stored.
bool GenerarOTDesdeCronograma(const QString& IdComprobanteOrigen, qint32 ID);

// The horizon of a generation: the date typed ("dd/mm/yyyy" or "dd/mm/yy"), or, for an empty
// text, the server date plus the configured lead days; an invalid QDateTime for a text that is not
// a date.
QDateTime HorizonteGeneracion(const QString& FechaHasta);

} // namespace ModCronogramasOT
