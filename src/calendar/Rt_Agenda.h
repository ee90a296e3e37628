#pragma once
// Calendar entries for vouchers: the one operation with which the task save, the change of order
// dates, the schedule generation, the news follow-up and the import of orders put an appointment
// for a voucher on the calendar. The entry is an ordinary event (no recurrence, not all-day, not
// private) with a reminder 15 minutes before its start, linked to the voucher by tc,
// IdComprobante, Mantenimiento and Cuenta, in the agenda the caller names: the group agenda
// "QUORVEL" for the task save and the change of order dates, the page's current agenda for the
// schedule generation and the import, the database login's agenda for the news follow-up.
#include <QDateTime>
#include <QString>
#include <QVariantList>

namespace calendarcontrol {
class CalendarEvent;
}

namespace Rt_Agenda {

// Who files the entry, and the agenda each one files under.
enum class Origen {
    GrabaTarea, // the task save: the group agenda
    CambiarFechas, // the change of an order's dates: the group agenda
    Cronograma, // the generation of orders from a schedule: the page's current agenda
    ImportacionOT, // the import of pending orders into the calendar: the page's current agenda
    Novedad, // the follow-up of a news record: the database login's agenda
};
QString AgendaPara(Origen origen);

// A date and time typed or composed day first ("05/03/2026 10:00" is 5 March 2026), with or
// without seconds, or in ISO form. Answers an invalid value for anything else, an impossible date
// ("31/02/2026") included.
QDateTime FechaHoraAgenda(const QString& texto);
// The date-time literal every engine of the company database reads the same way, whatever the
// session's date format: '20260305 10:00:00'.
QString LiteralFechaHora(const QDateTime& valor);

// Builds the INSERT of the entry and, unless DevolverSentencia, runs it on the shared connection.
//  - DevolverSentencia: nothing runs; SentenciaSQL receives the statement. With Parametros given,
//    the statement has "?" placeholders and Parametros its values in order (for a runner that
//    binds them); without, the values are literals quoted for the engine (apostrophes doubled),
//    ready for a batch of texts.
//  - A FechaHora that is not a date: nothing is built or run, Error (when given) receives the
//    reason, and the answer is false.
//  - A statement the database refuses: its first error is shown to the operator (OK only), and
//    the answer is false.
// Answers true when the entry was written (or built).
bool InsertarEventoAgenda(const QString& Asunto, const QString& Detalle, const QString& FechaHora,
                          const QString& NombreAgenda, const QString& TC, const QString& IdComprobante,
                          const QString& Mantenimiento, const QString& Cuenta, bool DevolverSentencia, QString& SentenciaSQL,
                          QVariantList* Parametros = nullptr, QString* Error = nullptr);

// The same entry for a command that writes many in a row: the statement InsertarEventoAgenda builds
// with "?" placeholders (the same text for every entry, so the engine prepares it once), and one
// entry's values in the order of its placeholders, the start given as a date and time.
QString SentenciaEventoAgenda();
QVariantList ValoresEventoAgenda(const QString& Asunto, const QString& Detalle, const QDateTime& Inicio,
                                 const QString& NombreAgenda, const QString& TC, const QString& IdComprobante,
                                 const QString& Mantenimiento, const QString& Cuenta);

// The calendar entry of a voucher replaced: the entries of the voucher (tc and IdComprobante) in
// that agenda are deleted and the new one is written, in one transaction of the shared
// connection; on any failure neither happens. Answers true when both were done.
bool ReemplazarEventoAgenda(const QString& Asunto, const QString& Detalle, const QString& FechaHora,
                            const QString& NombreAgenda, const QString& TC, const QString& IdComprobante,
                            const QString& Mantenimiento, const QString& Cuenta, QString* Error = nullptr);

// The calendar entry the program keeps for a work order (the task save and the change of an
// order's dates write it): the entry written here before for the voucher, recognised by a mark it
// carries, is deleted and, unless FechaHora is empty, a new marked one is written in NombreAgenda.
// Every other entry linked to the voucher (a personal appointment in any agenda, one typed in the
// group agenda) stays. Runs on the shared connection, inside the caller's transaction when one is
// open (else in its own); raises base::VbError when FechaHora is not a date or a statement is
// refused, and then writes nothing.
// An appointment the calendar stores as new (typed, copied with Ctrl+drag, pasted) is the operator's,
// never the program's entry of an order: the mark is taken off, so the next replacement of the
// order's entry leaves it.
void QuitaMarcaEntradaOrden(calendarcontrol::CalendarEvent& evento);

void ReemplazarEntradaOrden(const QString& Asunto, const QString& Detalle, const QString& FechaHora,
                            const QString& NombreAgenda, const QString& TC, const QString& IdComprobante,
                            const QString& Mantenimiento, const QString& Cuenta);

} // namespace Rt_Agenda
