#pragma once
// The calendar data providers: the objects that keep the calendar control's events and recurrence
// patterns in CalendarEvents and CalendarRecurrencePatterns, answering the control's ten requests
// with SQL and the record mapping of SQLDataHelper.
//
//   providerSQLServer  (type 4) the company database: its own connection, opened on the database
//                      the main connection reaches, with the main login; the day retrievals read
//                      through the shared connection and apply the page's agenda filter; moving
//                      the start of an appointment linked to a work order or order note moves
//                      the order's estimated start.
//   providerMySQL      (type 5) a MySQL/MariaDB database through ODBC; writes with statements,
//                      no agenda filter, no agenda name and no voucher dates.
//   providerAccess     an Access file through the mdbtools ODBC driver; writes with recordsets.
//
// A provider that could not open its database answers every request as not done and stores
// nothing: create and update requests answer done = false, delete requests leave `done` as the
// control passed it, reads answer none and retrievals add nothing.
//
// New identifiers are those the engine gave the insert, read on the same connection (never the
// table's largest key, which another workstation's insert can move). A write that fails leaves
// nothing behind: its transaction is rolled back.
//
// Range reads: a view asks for all its days at once (retrieveRangeEvents), answered with one
// indexed statement of the range; the control files the events by day.
#include "calendar/SQLDataHelper.h"
#include "platform/calendarcontrol/CustomProvider.h"
#include "platform/ado/Transaction.h"
#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace calendarcontrol {
class CalendarControl;
class DataProvider;
} // namespace calendarcontrol

namespace calendar {

class ProveedorCalendario : public calendarcontrol::CustomProvider {
public:
    ProveedorCalendario();
    ~ProveedorCalendario() override;
    ProveedorCalendario(const ProveedorCalendario&) = delete;
    ProveedorCalendario& operator=(const ProveedorCalendario&) = delete;

    // Binds the control: its requests reach this object from then on.
    void SetCalendar(calendarcontrol::CalendarControl* pCalendar);
    void SetCalendar(calendarcontrol::DataProvider* pProvider);
    // Opens the provider's own connection from "Provider=Custom;" + the text; on failure shows
    // the provider's message and stays closed.
    void OpenDB(const QString& strConnection);
    void CloseDB();
    bool Abierto() const { return m_abierto; }
    // The provider's own connection (for tests and the statement runner).
    const ado::ConnectionPtr& Conexion() const { return m_cn; }
    SQLDataHelper& Helper() { return m_helper; }

    // --- the control's requests ---
    void retrieveDayEvents(const QDate& day, calendarcontrol::EventList& events) override;
    // Every event of the days from `first` to `last`, each once, in one read.
    bool retrieveRangeEvents(const QDate& first, const QDate& last, calendarcontrol::EventList& events) override;
    EventPtr readEvent(int eventId) override;
    PatternPtr readPattern(int patternId) override;
    void createEvent(const EventPtr& event, int& newEventId, bool& done) override;
    void updateEvent(const EventPtr& event, bool& done) override;
    void deleteEvent(const EventPtr& event, bool& done) override;
    void createPattern(const PatternPtr& pattern, int& newPatternId, bool& done) override;
    void updatePattern(const PatternPtr& pattern, bool& done) override;
    void deletePattern(const PatternPtr& pattern, bool& done) override;
    void upcomingEvents(const QDateTime& from, int periodMinutes, calendarcontrol::EventList& events) override;
    // A reminders check's read of what came due since it last looked, and of its listed reminders;
    // the date picker's bold days from the distinct spans of the range, not its events.
    bool upcomingEventsBetween(const QDateTime& startFrom, const QDateTime& startTo, const QDateTime& dueAfter,
                               const QDateTime& dueBy, calendarcontrol::EventList& events) override;
    bool readEvents(const QList<int>& eventIds, calendarcontrol::EventList& events) override;
    bool readRangeEvents(const QList<int>& eventIds, calendarcontrol::EventList& events) override;
    bool readPatterns(const QList<int>& patternIds, calendarcontrol::PatternList& patterns) override;
    bool retrieveRangeBusyDays(const QDate& first, const QDate& last, QSet<QDate>& days,
                               calendarcontrol::EventList& masters) override;
    // The database the provider opened and the agenda filter its reads apply.
    QString readScope() const override;
    // On the embedded engine, the calendar tables' change mark (kept by the company database's
    // triggers) with the scope and agenda read; elsewhere nothing, and every refresh reads again.
    QString changeMark() override;
    // A change made of several requests is one transaction on the provider's connection: a new
    // series (its pattern, its master and the pattern's master id), or a series saved with the
    // exceptions it removed. What follows a stored event outside the calendar tables (an order's
    // dates) is done once the change is kept.
    Unit beginChange() override;
    bool endChange(bool keep) override;

protected:
    // How each provider differs.
    virtual QString UsuarioConexion() const { return QString(); }
    virtual QString ClaveConexion() const { return QString(); }
    virtual QString TextoConexion(const QString& dsn) const { return dsn; }
    // An open connection of the program's that the text names, to be used instead of a second
    // one (none: the provider opens its own).
    virtual ado::ConnectionPtr ConexionCompartida(const QString&) const { return nullptr; }
    virtual QString MensajeApertura(const QString& descripcion) const = 0;
    virtual int TipoDialecto() const = 0; // 4 or 5 for the upcoming statement
    virtual QString PrefijoDelete() const { return QStringLiteral("DELETE FROM "); }
    virtual QString FiltroVigente() const { return QString(); }
    virtual QString AgendaVigente() const { return QString(); }
    // The rows of a retrieval (own connection unless a provider says otherwise).
    virtual ado::RecordsetPtr AbreLectura(const QString& sql, const QVariantList& params);
    // Writes: by recordset (default) or by statement. False: the row to change is gone (an update)
    // or the new row got no identifier; any other failure raises.
    virtual bool GrabaEvento(const EventPtr& e, bool nuevo, int& nuevoId);
    virtual bool GrabaPatron(const PatternPtr& p, bool nuevo, int& nuevoId);
    // After an event was stored (`nuevo`: by the create request).
    virtual void EventoGrabado(const EventPtr& e, bool nuevo, const QDateTime& inicioAnterior);
    // Whether the event (a new one: the agenda it will be filed under) or the series of the
    // pattern may be written or deleted; a refusal has been shown to the operator.
    virtual bool PermiteEvento(const EventPtr&, bool nuevo) const { return true; }
    virtual bool PermitePatron(const PatternPtr&) const { return true; }
    // The hint that makes a read inside a write's transaction hold what it read until the commit
    // (SQL Server's update lock; the embedded engine's transaction holds the write lock already).
    virtual QString PistaBloqueo() const { return QString(); }

    ado::ConnectionPtr m_cn;
    SQLDataHelper m_helper;
    calendarcontrol::DataProvider* m_pCalendar = nullptr;
    bool m_abierto = false;
    bool m_compartida = false; // m_cn is the program's connection, not the provider's to close
    QString m_textoAbierto;

private:
    // Tells the operator that an event or a series was not stored, and why when known.
    static void AvisaNoGrabado(const QString& motivo);
    void agregaFilas(ado::Recordset& rs, calendarcontrol::EventList& events);
    // Inside the write of an exception: its series as stored now. Raises, with the reason, when
    // the series is gone or another workstation deleted the occurrence; answers the stored
    // exception row of the occurrence (0 when it has none), which the write changes instead of
    // adding a second row for one occurrence, and the series' master as stored now.
    int ExcepcionGuardada(const EventPtr& e, EventPtr* maestroGuardado = nullptr);

    std::unique_ptr<ado::Transaction> m_cambio;
    std::vector<std::function<void()>> m_despues;
};

class providerSQLServer : public ProveedorCalendario {
public:
    // The agenda filter the page sets (Part of the AGENDA page); copied to the helper at every
    // day request.
    QString FiltroAgenda;
    // The agenda that filter names (set with it): where new events are filed.
    QString AgendaMostrada;

protected:
    QString UsuarioConexion() const override;
    QString ClaveConexion() const override;
    QString TextoConexion(const QString& dsn) const override;
    ado::ConnectionPtr ConexionCompartida(const QString& texto) const override;
    QString MensajeApertura(const QString& d) const override { return QStringLiteral("Cannot open SQL Server DB: ") + d; }
    int TipoDialecto() const override { return 4; }
    QString FiltroVigente() const override { return FiltroAgenda; }
    QString AgendaVigente() const override { return AgendaMostrada; }
    ado::RecordsetPtr AbreLectura(const QString& sql, const QVariantList& params) override;
    void EventoGrabado(const EventPtr& e, bool nuevo, const QDateTime& inicioAnterior) override;
    // Only the owner of an agenda (every user for the group agenda) writes or deletes its events.
    bool PermiteEvento(const EventPtr& e, bool nuevo) const override;
    bool PermitePatron(const PatternPtr& p) const override;
    QString PistaBloqueo() const override { return QStringLiteral(" WITH (UPDLOCK, HOLDLOCK) "); }

private:
    QString AgendaDeSerie(int patternId) const;
    bool Permite(const QString& agenda) const;
    // A permission that could not be read (a lock time-out, a lost link) refuses the change, said.
    static void AvisaPermisoNoLeido(const QString& motivo);
};

class providerMySQL : public ProveedorCalendario {
protected:
    QString MensajeApertura(const QString& d) const override { return QStringLiteral("Cannot open SQL Server DB") + d; }
    int TipoDialecto() const override { return 5; }
    bool GrabaEvento(const EventPtr& e, bool nuevo, int& nuevoId) override;
    bool GrabaPatron(const PatternPtr& p, bool nuevo, int& nuevoId) override;
};

class providerAccess : public ProveedorCalendario {
protected:
    QString UsuarioConexion() const override { return QStringLiteral("admin"); }
    QString MensajeApertura(const QString& d) const override { return QStringLiteral("Cannot open SQL Server DB: ") + d; }
    int TipoDialecto() const override { return 4; }
    QString PrefijoDelete() const override { return QStringLiteral("DELETE * FROM "); }
};

// Whether an event's linked voucher follows it: only work orders ("OT") and order notes ("NP").
// Invoices, credit and debit notes and every other voucher keep their dates whatever their
// appointments do.
bool ComprobanteSigueAlEvento(const QString& tc);
// Moves the estimated start of the order an event names (its own links) to the event's start:
// the order's header and its task lines, through the shared connection. Runs only for a work
// order or order note that exists; the order's issue date (`fecha`) is never touched. A failed
// statement is shown to the operator; the event stays stored. Answers whether the order moved.
bool MueveFechasComprobante(const EventPtr& evento);

} // namespace calendar
