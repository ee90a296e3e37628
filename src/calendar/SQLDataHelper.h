#pragma once
// The record mapping of the calendar tables: how a CalendarEvents row becomes an event of the
// calendar control and back, how a CalendarRecurrencePatterns row becomes a recurrence pattern
// and back, and the statements with which the data providers read and write them.
//
// Tables (schema/company/050_calendar.sql): CalendarEvents holds ordinary events (state 0), the
// masters of recurring series (1) and the exceptions of a series (3, with the original start and
// end of the occurrence they change or delete); occurrences (2) are never stored. A master's
// RecurrencePatternID names its CalendarRecurrencePatterns row, whose MasterEventID names it back.
// NombreAgenda names the agenda that owns the event (a user's name or the group agenda
// "QUORVEL"); the retrievals select on it through the agenda filter.
//
// The links of an event to the maker's records (account, maintenance plan, voucher type and
// number) are the event's own: the reader puts them on the event object as the custom properties
// named in EnlacesEvento, the event editor sets them there, and the writer stores the event's own
// values. An event written after a drag therefore keeps its links, and a voucher's dates follow
// only the events that name it.
#include "data/LectorFilas.h"
#include "platform/ado/Ado.h"
#include "platform/calendarcontrol/CalendarTypes.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <string>
#include <vector>
#include <QVariantList>

namespace calendarcontrol {
class CalendarControl;
class CalendarEvent;
class DataProvider;
} // namespace calendarcontrol

namespace calendar {

using calendarcontrol::EventPtr;
using calendarcontrol::PatternPtr;

// The four links of an event.
struct EnlacesEvento {
    QString Cuenta;
    QString Mantenimiento;
    QString TC;
    QString IdComprobante;
    // The names of the custom properties that carry them on the event object.
    static const QString PropCuenta, PropMantenimiento, PropTC, PropIdComprobante;
    bool NombraComprobante() const { return !TC.trimmed().isEmpty() && !IdComprobante.trimmed().isEmpty(); }
};
EnlacesEvento LeeEnlaces(const calendarcontrol::CalendarEvent& evento);
void FijaEnlaces(calendarcontrol::CalendarEvent& evento, const EnlacesEvento& enlaces);

// The start an event had when it was last read from (or stored in) the calendar tables, carried
// on the event object so that a write can tell whether the operator moved the start. Like the
// links, it is never stored in the custom-property text. Invalid for an event never read.
extern const QString PropInicioLeido;
QDateTime InicioLeido(const calendarcontrol::CalendarEvent& evento);
void FijaInicioLeido(calendarcontrol::CalendarEvent& evento, const QDateTime& inicio);

class SQLDataHelper {
public:
    // The agenda filter appended to the day and upcoming retrievals: empty, or a condition over
    // NOMBREAGENDA that begins with " and " (the AGENDA page builds it with its names quoted).
    QString FiltroAgenda;
    // The agenda the calendar shows (the one the filter names: "QUORVEL", a user's name or
    // "Todos"); empty when not known.
    QString AgendaMostrada;

    // The control whose data provider makes the new event and pattern objects.
    void SetCalendar(calendarcontrol::CalendarControl* pCalendar);
    void SetCalendar(calendarcontrol::DataProvider* pProvider);
    calendarcontrol::DataProvider* calendarProvider() const { return m_provider; }

    // {ts'2024-03-05 09:07:03'} (the MySQL calendar store's form)
    static QString MakeSQLDateTime(const QDateTime& valor);
    // '20240305 09:07:03': the form SQL Server reads alike under every session date format.
    static QString MakeSQLServerDateTime(const QDateTime& valor);
    // Backslashes doubled, double quotes escaped, the whole between double quotes (MySQL's form).
    static QString MakeSQLstr(const QString& texto);
    // The connection text without its first 16 characters (the length of "Provider=Custom;").
    static QString GetDSN(const QString& strConnection);

    // The event of the recordset's current row, or none (at the end, without a calendar, or when
    // a column the reader needs is NULL or not a number). The recordset is not moved.
    EventPtr CreateEventFromRS(ado::Recordset& pEventRS, bool bRException) const;
    // The positions of the columns the reader takes, found once per recordset.
    struct Columnas {
        int EventID = -1, Subject = -1, Location = -1, Body = -1, IsMeeting = -1, IsPrivate = -1, LabelID = -1,
            BusyStatus = -1, ImportanceLevel = -1, StartDateTime = -1, EndDateTime = -1, IsAllDayEvent = -1, IsReminder = -1,
            ReminderMinutesBeforeStart = -1, RemainderSoundFile = -1, CustomPropertiesXMLData = -1, CustomIconsIDs = -1,
            ScheduleID = -1, Cuenta = -1, Mantenimiento = -1, TC = -1, IdComprobante = -1, RExceptionStartTimeOrig = -1,
            RExceptionEndTimeOrig = -1, ISRecurrenceExceptionDeleted = -1, RecurrenceState = -1, RecurrencePatternID = -1;
        static Columnas De(ado::Recordset& rs);
        // The text each column gave last: a place or a note repeats from row to row, and a row that
        // repeats it gets the same string, made once.
        mutable std::vector<data::TextoRepetido> ultimos;
    };
    // The event of any row of the recordset (the same reading without moving it).
    EventPtr CreateEventFromRow(const ado::Recordset& rs, long fila, const Columnas& c, bool bRException) const;
    // Fills the recordset's current row (a new one after AddNew, or the stored one) from the event;
    // the caller stores it. Answers false when a value could not be assigned.
    bool PutEventToRS(const EventPtr& pEvent, ado::Recordset& pEventRS) const;
    // The agenda a new event is filed under: "QUORVEL" when the filter names the group agenda,
    // else the agenda the calendar shows; never "Todos", which is no agenda (the user's own then).
    QString NombreAgendaNueva() const;

    PatternPtr CreateRPatternFromRS(ado::Recordset& pRPatternRS) const;
    // The pattern of the recordset's current row, without its exceptions.
    PatternPtr CreateRPatternAlone(ado::Recordset& pRPatternRS) const;
    // The rows of the patterns of those ids (`exceptions`: the exception rows of their series).
    static QString MakeReadRPatternsSQL(const QList<int>& ids, QVariantList& params, bool exceptions);
    bool PutRPatternToRS(const PatternPtr& pRPattern, ado::Recordset& pRPatternRS) const;
    // Adds the pattern's stored exceptions, read on the given connection (no agenda filter).
    void ReadRPatternExceptions(const PatternPtr& pPattern, const ado::ConnectionPtr& pConnection) const;
    // The statement of a series' exceptions (read once per series shown, so a seek of an index).
    static QString MakeReadRPatternExceptionsSQL(long patternId);

    // Statements for providers that write with statements. With `params` the values are "?"
    // placeholders appended to it in order (the provider binds them); without, they are literals.
    QString MakeCreateEventSQL(const EventPtr& pEvent, QVariantList* params = nullptr) const;
    QString MakeUpdateEventSQL(const EventPtr& pEvent, QVariantList* params = nullptr) const;
    QString MakeCreatePatternSQL(const PatternPtr& pRPattern, QVariantList* params = nullptr) const;
    QString MakeUpdatePatternSQL(const PatternPtr& pRPattern, QVariantList* params = nullptr) const;

    // The ordinary events and masters whose stored span touches the day, in the filtered agendas.
    QString MakeRetrieveDayEventsSQL(const QDate& dtDay) const;
    // The same for every day from `first` to `last` in one read, with the span as bound values
    // so that the engine uses its index on the start.
    QString MakeRetrieveRangeEventsSQL(const QDate& first, const QDate& last, QVariantList& params) const;
    // eDBtype 4 (SQL Server dialect) or 5 (MySQL); any other gives "err".
    QString MakeGetUpcomingEventsSQL(int eDBtype, const QDateTime& dtFrom, int PeriodMinutes, bool bOptimized) const;
    // The upcoming retrieval of a reminders check that knows when it last looked, in two statements
    // (eDBtype 4 or 5, empty for any other): the ordinary events with a reminder whose start lies
    // from `startFrom` to `startTo` (a seek of the index on the start) and whose reminder time lies
    // after `dueAfter` (when valid) and not after `dueBy`; and the masters the upcoming retrieval
    // selects for `dueBy`, found through the index on the pattern number, their exceptions looked up
    // through it. Both in the filtered agendas.
    // The largest lead of an ordinary appointment's reminder (NULL when no reminder is set).
    static QString MakeLargestReminderLeadSQL();
    QString MakeUpcomingBetweenSQL(int eDBtype, const QDateTime& startFrom, const QDateTime& startTo,
                                   const QDateTime& dueAfter, const QDateTime& dueBy, QVariantList& params) const;
    QString MakeUpcomingMastersSQL(int eDBtype, const QDateTime& dueBy, QVariantList& params) const;
    // Events by number (at most a few hundred a statement), in the columns of the range retrieval.
    static QString MakeReadEventsSQL(const QList<int>& ids, QVariantList& params);
    // The read of those ids' rows as the range read gives them (its states and agenda filter).
    QString MakeReadRangeEventsSQL(const QList<int>& ids, QVariantList& params) const;
    // The date picker's bold days: the distinct stored spans of the ordinary events of the range
    // retrieval (the rows it would turn into events: no NULL where the reader requires a value); and
    // the range retrieval's masters.
    QString MakeRangeSpansSQL(const QDate& first, const QDate& last, QVariantList& params) const;
    // The same bold days on the embedded engine, without walking every entry of the range: the days
    // of the range on which such a row starts (one step down an index a day; the column read is the
    // day's number from `first`), and the distinct spans of the rows that end on a later date than
    // they start (an index of their own).
    QString MakeRangeBusyStartsSQL(const QDate& first, const QDate& last, QVariantList& params) const;
    QString MakeRangeMultiDaySpansSQL(const QDate& first, const QDate& last, QVariantList& params) const;
    QString MakeRangeMastersSQL(const QDate& first, const QDate& last, QVariantList& params) const;

private:
    calendarcontrol::DataProvider* m_provider = nullptr;
};

// Value helpers shared by the providers.
QDateTime AFechaHora(const QVariant& valor, bool* ok = nullptr);

} // namespace calendar
