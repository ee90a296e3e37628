/*
 * Turns rows of CalendarEvents and CalendarRecurrencePatterns into the calendar control's events
 * and patterns and back, and writes the statements that read and store them. Reading needs a
 * provider given first through SetCalendar: column positions are resolved once for a recordset,
 * then a row is built into an event, or into a null pointer when it cannot be read. A voucher's
 * links and the start as read travel inside the event as custom properties, and are taken out
 * again before the property text is stored. Builders given a value list append to it in the order
 * of their "?" marks. FiltroAgenda is joined to the end of a WHERE as it stands.
 */
#include "calendar/SQLDataHelper.h"
#include "data/Sesion.h"

#include "data/DB_Dll.h"
#include "base/Variant.h"
#include "calendar/AgendaGlobal.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "platform/inhouse/UtilidadesComunes.h"

namespace calendar {

using namespace calendarcontrol;

// FijaEnlaces, LeeEnlaces and propiedadesGuardadas share these four keys. A link added here must
// be added to those three as well, or it would be lost or end up in the stored property text.
const QString EnlacesEvento::PropCuenta = QStringLiteral("process_Cuenta");
const QString EnlacesEvento::PropMantenimiento = QStringLiteral("process_Mantenimiento");
const QString EnlacesEvento::PropTC = QStringLiteral("process_TC");
const QString EnlacesEvento::PropIdComprobante = QStringLiteral("process_IdComprobante");
// Holds the start the row had when it was read, apart from startTime(), which can change while the
// event is on screen. It lives in memory and is not stored.
const QString PropInicioLeido = QStringLiteral("process_InicioLeido");

namespace {

// The reader leaves the series state and pattern number of ordinary events and masters under these
// keys. Exceptions do not get them, and propiedadesGuardadas does not strip them.
const QString kStateProp = QStringLiteral("process_RecurrenceState");
const QString kPatternProp = QStringLiteral("process_RecurrencePatternID");
const QString CRLF = QStringLiteral("\r\n");

// A column the reader takes without a test for NULL: NULL (or a missing column) fails the row.
struct Falla {};

// Looks the column up by name on each call, which suits the single row of a pattern; events are
// read by position through Columnas instead. A missing column and a NULL both raise Falla, which
// the pattern reader turns into a null answer.
QVariant requerido(ado::Recordset& rs, const QString& col) {
    ado::Fields& f = rs.Fields();
    const int i = f.indexOf(col);
    if (i < 0) throw Falla{};
    const QVariant v = f.Item(i).Value();
    if (base::IsNullOrEmpty(v)) {
        // An empty text is a value; NULL is not.
        if (v.typeId() == QMetaType::QString) return v;
        throw Falla{};
    }
    return v;
}

// Takes a cell as an int whatever type the engine gave it. A text is tried as a whole number first
// and then as a decimal, cut toward zero: "12" gives 12, and "12.7" fails the first conversion and
// gives 12 by the second. A text that is no number raises Falla.
int entero(const QVariant& v) {
    // The engine's whole numbers come as 64-bit values: taken as the variant's own conversion takes
    // them, without going through its general conversion.
    if (v.typeId() == QMetaType::LongLong) return int(v.toLongLong());
    if (v.typeId() == QMetaType::Int) return v.toInt();
    bool ok = false;
    // The boolean branch never sets ok, so the test that follows has to leave booleans out;
    // without that, true would be sent through the decimal conversion.
    const int n = v.typeId() == QMetaType::Bool ? int(v.toBool()) : v.toInt(&ok);
    if (v.typeId() != QMetaType::Bool && !ok) {
        // A value stored as a decimal text or a floating number.
        const double d = v.toDouble(&ok);
        if (!ok) throw Falla{};
        return int(d);
    }
    return n;
}

QString texto(const QVariant& v) { return v.toString(); }

// Raises Falla for a value AFechaHora does not recognise, so one unreadable date fails the whole
// row instead of leaving an event without a start.
QDateTime fecha(const QVariant& v) {
    bool ok = false;
    const QDateTime t = AFechaHora(v, &ok);
    if (!ok) throw Falla{};
    return t;
}

// Pads 0 to 9 to two digits: 7 gives "07" and 12 gives "12". A negative number, such as the hour
// of an invalid QTime, is written as it is.
QString dos(int n) { return n < 10 && n >= 0 ? QStringLiteral("0%1").arg(n) : QString::number(n); }

QString bandera(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// The property set as stored: without the links, which live in their own columns.
QString propiedadesGuardadas(const CalendarEvent& e) {
    // Works on a copy: the removals must not reach the event itself, since PutEventToRS reads the
    // links from it after calling this.
    CustomProperties p = e.customProperties();
    p.removeProperty(EnlacesEvento::PropCuenta);
    p.removeProperty(EnlacesEvento::PropMantenimiento);
    p.removeProperty(EnlacesEvento::PropTC);
    p.removeProperty(EnlacesEvento::PropIdComprobante);
    // The start as read belongs to one reading of the row; stored, it would come back later as a
    // stale value.
    p.removeProperty(PropInicioLeido);
    return p.saveToText();
}

// Only masters and exceptions are stored with a pattern number; other states store 0. The series
// queries rely on this when they look for RecurrencePatternID > 0.
int patronDe(const CalendarEvent& e) {
    const int st = e.recurrenceState();
    return (st == RecurrenceException || st == RecurrenceMaster) ? e.recurrencePatternId() : 0;
}

// Trimmed before CodigoFijo, so that a code read from the column with blanks around it and the
// same code typed without them start from the same text.
QString mantenimientoFijo(const QString& m) { return inhouse::gUtil().CodigoFijo(m.trimmed(), 25); }

// Builds a statement's values either as literals or as placeholders with bound values.
class Valores {
public:
    // The pointer decides the mode for the life of the object: null gives literals, a list gives
    // "?" marks. The list is not owned and has to outlive the object. Values are appended at the
    // moment of each call, so the calls must follow the order in which their results stand in the
    // statement.
    explicit Valores(QVariantList* params) : m_params(params) {}
    // The quoted and escaped form is for literals only. A bound text goes in raw, since escaping
    // it too would store the added backslashes.
    QString txt(const QString& s) { return put(s, SQLDataHelper::MakeSQLstr(s)); }
    QString fh(const QDateTime& t) {
        // A reading in a skipped hour (a midnight that does not exist) still names its day and time.
        const bool hay = t.date().isValid();
        // A date-time without a valid date becomes NULL in both modes, for example the original
        // times of an event that is no exception.
        return put(hay ? QVariant(t) : base::Null(), hay ? SQLDataHelper::MakeSQLDateTime(t) : QStringLiteral("NULL"));
    }
    QString num(qint64 n) { return put(n, QString::number(n)); }
    // Bound as the number 1 or 0 and not as a boolean, so both modes store the same value.
    QString flag(bool b) { return put(b ? 1 : 0, bandera(b)); }

private:
    // The only place where the two modes part. The append and the returned mark go together: a
    // mark without its value would shift the values after it by one.
    QString put(const QVariant& v, const QString& literal) {
        if (!m_params) return literal;
        m_params->append(v);
        return QStringLiteral("?");
    }
    QVariantList* m_params;
};

} // namespace

// A property the event lacks reads as an empty text, so an event without links and one with empty
// links look alike to the writers.
EnlacesEvento LeeEnlaces(const CalendarEvent& evento) {
    const CustomProperties& p = evento.customProperties();
    EnlacesEvento e;
    e.Cuenta = p.property(EnlacesEvento::PropCuenta).toString();
    e.Mantenimiento = p.property(EnlacesEvento::PropMantenimiento).toString();
    e.TC = p.property(EnlacesEvento::PropTC).toString();
    e.IdComprobante = p.property(EnlacesEvento::PropIdComprobante).toString();
    return e;
}

// Answers an invalid date-time for an event on which FijaInicioLeido was never called, such as one
// just typed.
QDateTime InicioLeido(const CalendarEvent& evento) {
    return evento.customProperties().property(PropInicioLeido).toDateTime();
}

// CreateEventFromRow calls this with the start it has just read. Code that stores a new start and
// keeps the same event has to call it again, or InicioLeido goes on answering the old one.
void FijaInicioLeido(CalendarEvent& evento, const QDateTime& inicio) {
    evento.customProperties().setProperty(PropInicioLeido, inicio);
}

// Sets the four properties even when a text is empty, so links the event had before are replaced
// and not mixed with the new ones.
void FijaEnlaces(CalendarEvent& evento, const EnlacesEvento& e) {
    CustomProperties& p = evento.customProperties();
    p.setProperty(EnlacesEvento::PropCuenta, e.Cuenta);
    p.setProperty(EnlacesEvento::PropMantenimiento, e.Mantenimiento);
    p.setProperty(EnlacesEvento::PropTC, e.TC);
    p.setProperty(EnlacesEvento::PropIdComprobante, e.IdComprobante);
}

// Accepts a date-time, a date (taken at midnight) or an ISO-like text. The formats must match the
// whole text: "2026-03-05 10:00" fails the ones with seconds and matches the fourth, and
// "2026-03-05" matches the last and gives midnight. Other input sets ok to false and answers an
// invalid value; ok may be null when the caller does not need it.
QDateTime AFechaHora(const QVariant& v, bool* ok) {
    if (ok) *ok = true;
    switch (v.typeId()) {
    // Passed on without a check, so ok is true here even if the date-time inside is invalid; ok
    // speaks of the type and the format.
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        for (const char* f :
             {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
            const QDateTime t = QDateTime::fromString(s, QLatin1String(f));
            // Tests the date alone. A time skipped by a change to summer time makes the whole
            // QDateTime invalid although its day is known, and a row must not fail for that.
            if (t.date().isValid()) return t;
        }
        break;
    }
    default: break;
    }
    if (ok) *ok = false;
    return QDateTime();
}

// A null calendar clears the provider. Until another is set, the readers answer null, while the
// statement builders go on working because they do not use it.
void SQLDataHelper::SetCalendar(CalendarControl* pCalendar) { m_provider = pCalendar ? pCalendar->dataProvider() : nullptr; }
void SQLDataHelper::SetCalendar(DataProvider* pProvider) { m_provider = pProvider; }

// Writes the ODBC timestamp escape: 5 March 2026 at 10:00 gives {ts'2026-03-05 10:00:00'}.
// Milliseconds are dropped.
QString SQLDataHelper::MakeSQLDateTime(const QDateTime& v) {
    const QDate d = v.date();
    const QTime t = v.time();
    return QStringLiteral("{ts'") + QString::number(d.year()) + u'-' + dos(d.month()) + u'-' + dos(d.day()) + u' ' +
           dos(t.hour()) + u':' + dos(t.minute()) + u':' + dos(t.second()) + QStringLiteral("'}");
}

// Writes the date without separators, which SQL Server reads as year, month, day under any
// DATEFORMAT: 5 March 2026 at 10:00 gives '20260305 10:00:00'. The parts are told apart by
// position alone, so the year is filled to four digits, 987 becoming 0987.
QString SQLDataHelper::MakeSQLServerDateTime(const QDateTime& v) {
    const QDate d = v.date();
    const QTime t = v.time();
    return QStringLiteral("'") + QString::number(d.year()).rightJustified(4, u'0') + dos(d.month()) + dos(d.day()) +
           u' ' + dos(t.hour()) + u':' + dos(t.minute()) + u':' + dos(t.second()) + u'\'';
}

QString SQLDataHelper::MakeSQLstr(const QString& s) {
    QString r = s;
    // Backslashes are doubled before the quotes are escaped. The other way round, the backslash
    // just put before a quote would itself be doubled and the quote would end the text.
    r.replace(u'\\', QStringLiteral("\\\\"));
    r.replace(u'"', QStringLiteral("\\\""));
    return u'"' + r + u'"';
}

// Drops the first 16 characters without looking at them, so the string has to begin with a prefix
// of exactly that length. One of 16 characters or fewer gives an empty text.
QString SQLDataHelper::GetDSN(const QString& strConnection) { return strConnection.mid(16); }

// Looks the names up once, so that reading many rows does not repeat the search for each cell. The
// positions hold only for recordsets with the same column list. A column that is not there gets a
// negative position, which the row reader refuses for a required value and reads as empty for a
// link.
SQLDataHelper::Columnas SQLDataHelper::Columnas::De(ado::Recordset& rs) {
    ado::Fields& f = rs.Fields();
    Columnas c;
    auto i = [&](const char* n) { return f.indexOf(QString::fromLatin1(n)); };
    c.EventID = i("EventID");
    c.Subject = i("Subject");
    c.Location = i("Location");
    c.Body = i("Body");
    c.IsMeeting = i("IsMeeting");
    c.IsPrivate = i("IsPrivate");
    c.LabelID = i("LabelID");
    c.BusyStatus = i("BusyStatus");
    c.ImportanceLevel = i("ImportanceLevel");
    c.StartDateTime = i("StartDateTime");
    c.EndDateTime = i("EndDateTime");
    c.IsAllDayEvent = i("IsAllDayEvent");
    c.IsReminder = i("IsReminder");
    c.ReminderMinutesBeforeStart = i("ReminderMinutesBeforeStart");
    c.RemainderSoundFile = i("RemainderSoundFile");
    c.CustomPropertiesXMLData = i("CustomPropertiesXMLData");
    c.CustomIconsIDs = i("CustomIconsIDs");
    c.ScheduleID = i("ScheduleID");
    c.Cuenta = i("Cuenta");
    c.Mantenimiento = i("Mantenimiento");
    c.TC = i("TC");
    c.IdComprobante = i("IdComprobante");
    // The three exception columns are missing from the list in kColumnasLectura, so only a SELECT
    // * gives the reader what it needs to build an exception.
    c.RExceptionStartTimeOrig = i("RExceptionStartTimeOrig");
    c.RExceptionEndTimeOrig = i("RExceptionEndTimeOrig");
    c.ISRecurrenceExceptionDeleted = i("ISRecurrenceExceptionDeleted");
    c.RecurrenceState = i("RecurrenceState");
    c.RecurrencePatternID = i("RecurrencePatternID");
    return c;
}

// Reads the row the recordset stands on; AbsolutePosition counts from 1 and the row reader from 0.
// The columns are resolved again on each call, so a loop should take Columnas::De once and call
// CreateEventFromRow, as ReadRPatternExceptions does.
EventPtr SQLDataHelper::CreateEventFromRS(ado::Recordset& rs, bool bRException) const {
    if (!m_provider || rs.State() != ado::adStateOpen || rs.Eof() || rs.Bof()) return nullptr;
    return CreateEventFromRow(rs, rs.AbsolutePosition() - 1, Columnas::De(rs), bRException);
}

// Builds an event from row number fila, counted from 0, without moving the recordset. The result
// is whole or nothing: a required column that is missing or NULL drops the half-built event and
// answers null, so callers have to test each answer.
EventPtr SQLDataHelper::CreateEventFromRow(const ado::Recordset& rs, long fila, const Columnas& c, bool bRException) const {
    if (!m_provider || fila < 0) return nullptr;
    // A column the reader takes without a test for NULL: NULL (or a missing column) fails the row.
    const ado::ResultSet& datos = rs.data();
    // The value of a cell, a text the column repeats from the row before handed out as before.
    auto celda = [&](int col) -> QVariant {
        // A negative index means the cell is not in the packed store, and its value is then taken
        // from the recordset.
        const qint64 i = datos.packedIndex(fila, col);
        if (i >= 0 && datos.packed.kind(size_t(i)) == ado::RowStore::Text) {
            // The memory of the last text of each column lives in the Columnas object and gets its
            // size at the first text cell. It helps only if the same object is passed for row
            // after row.
            if (c.ultimos.size() < datos.columns.size()) c.ultimos.resize(datos.columns.size());
            return c.ultimos[size_t(col)].de(datos.packed.text(size_t(i)));
        }
        return rs.value(fila, col);
    };
    auto req = [&](int col) -> QVariant {
        if (col < 0) throw Falla{};
        QVariant v = celda(col);
        if (base::IsNullOrEmpty(v)) throw Falla{};
        return v;
    };
    // A whole number the engine stored as one is taken as it is, without making a value of it.
    auto reqEntero = [&](int col) -> int {
        // Settles only cells packed as whole numbers or NULL. Other kinds go on through req and
        // entero, so a flag that came as a boolean or as the text "1" still gives 1.
        const qint64 i = datos.packedIndex(fila, col);
        if (i >= 0 && datos.packed.kind(size_t(i)) == ado::RowStore::Int) return int(datos.packed.integer(size_t(i)));
        if (i >= 0 && datos.packed.kind(size_t(i)) == ado::RowStore::Null) throw Falla{};
        return entero(req(col));
    };
    // Links are optional: a result without the column gives an empty text and does not fail the
    // row.
    auto opt = [&](int col) { return col < 0 ? QString() : inhouse::gUtil().ValorCampo(celda(col)); };
    try {
        // The event is created with the row's EventID, the number MakeUpdateEventSQL later puts in
        // its WHERE.
        EventPtr ev = m_provider->createNewEvent(reqEntero(c.EventID));
        if (!ev) return nullptr;
        ev->setSubject(texto(req(c.Subject)));
        ev->setLocation(texto(req(c.Location)));
        ev->setBody(texto(req(c.Body)));
        // Any number other than zero counts as true, so -1 reads the same as 1. The writers here
        // store 1 or 0.
        ev->setMeeting(reqEntero(c.IsMeeting) != 0);
        ev->setPrivate(reqEntero(c.IsPrivate) != 0);
        ev->setLabelId(reqEntero(c.LabelID));
        ev->setBusyStatus(reqEntero(c.BusyStatus));
        ev->setImportance(reqEntero(c.ImportanceLevel));
        ev->setStartTime(fecha(req(c.StartDateTime)));
        ev->setEndTime(fecha(req(c.EndDateTime)));
        ev->setAllDayEvent(reqEntero(c.IsAllDayEvent) != 0);
        ev->setReminder(reqEntero(c.IsReminder) != 0);
        ev->setReminderMinutesBeforeStart(reqEntero(c.ReminderMinutesBeforeStart));
        ev->setReminderSoundFile(texto(req(c.RemainderSoundFile)));
        const QString props = texto(req(c.CustomPropertiesXMLData));
        const QString icons = texto(req(c.CustomIconsIDs));
        ev->setScheduleId(reqEntero(c.ScheduleID));
        // The links are read before the property text is loaded because they decide the room
        // reserved below: the start as read, the state and the pattern number make 3, and the four
        // links bring it to 7.
        EnlacesEvento enl;
        enl.Cuenta = opt(c.Cuenta);
        enl.Mantenimiento = opt(c.Mantenimiento);
        enl.TC = opt(c.TC);
        enl.IdComprobante = opt(c.IdComprobante);
        // An event without links carries none (reading them back gives empty texts all the same).
        const bool enlazado =
            !enl.Cuenta.isEmpty() || !enl.Mantenimiento.isEmpty() || !enl.TC.isEmpty() || !enl.IdComprobante.isEmpty();
        // Room for what is set below at once: the start as read, the series state and pattern, the links.
        if (!props.isEmpty()) ev->customProperties().loadFromText(props);
        else ev->customProperties().reserve(enlazado ? 7 : 3);
        if (!icons.isEmpty()) ev->customIcons().loadFromText(icons);
        // Comes after the stored property text is loaded, so that the values of the link columns
        // are the ones that stay.
        if (enlazado) FijaEnlaces(*ev, enl);
        // Takes the start from the event and not from the cell, so it can be compared directly
        // with a later startTime().
        FijaInicioLeido(*ev, ev->startTime());
        if (bRException) {
            // The exception state comes from this call and not from the RecurrenceState column, so
            // the caller must pass bRException only for rows it selected with state 3.
            ev->makeAsRException();
            ev->setExceptionStartOrig(fecha(req(c.RExceptionStartTimeOrig)));
            ev->setExceptionEndOrig(fecha(req(c.RExceptionEndTimeOrig)));
            ev->setExceptionDeleted(reqEntero(c.ISRecurrenceExceptionDeleted) != 0);
            ev->setRecurrencePatternId(reqEntero(c.RecurrencePatternID));
        } else {
            // The event is not made a master here. The row's state and pattern number are only
            // noted as properties, and attaching the pattern is a separate step.
            ev->customProperties().setProperty(kStateProp, reqEntero(c.RecurrenceState));
            ev->customProperties().setProperty(kPatternProp, reqEntero(c.RecurrencePatternID));
        }
        return ev;
    } catch (const Falla&) {
        return nullptr;
    } catch (const base::VbError&) {
        return nullptr;
    }
}

// Chooses the owner of a new event in this order: the group agenda when the filter names it, the
// agenda shown, the one from gNombreAgenda(), the system user, and last the database login. A
// later choice is used only when the ones before it are blank or, for an agenda name, equal to
// AgendaTodos().
QString SQLDataHelper::NombreAgendaNueva() const {
    // The filter names the group agenda (after its leading " and "): the event is the group's.
    if (FiltroAgenda.indexOf(AgendaGrupal()) >= 1) return AgendaGrupal();
    // The agenda the calendar shows, not the one chosen in the list meanwhile: an event typed
    // into the screen belongs where the screen says.
    QString agenda = AgendaMostrada.trimmed().isEmpty() ? gNombreAgenda() : AgendaMostrada;
    // AgendaTodos() is treated like a blank name, in any mixture of capitals: an event is not
    // filed under it but under the user.
    if (agenda.trimmed().isEmpty() || agenda.trimmed().compare(AgendaTodos(), Qt::CaseInsensitive) == 0) {
        agenda = data::sesion().gUsuarioSistema;
        if (agenda.trimmed().isEmpty()) agenda = data::gBaseDatos().gUsuario;
    }
    return agenda;
}

// Fills the fields of the recordset's current row and stops there: the caller opens the row for
// adding or editing beforehand and sends it afterwards. On false some fields may already hold new
// values, so the row should be cancelled and not sent.
bool SQLDataHelper::PutEventToRS(const EventPtr& e, ado::Recordset& rs) const {
    if (!e) return false;
    try {
        ado::Fields& f = rs.Fields();
        f(QStringLiteral("Subject")).setValue(e->subject());
        f(QStringLiteral("Location")).setValue(e->location());
        f(QStringLiteral("Body")).setValue(e->body());
        f(QStringLiteral("IsMeeting")).setValue(e->isMeeting() ? 1 : 0);
        f(QStringLiteral("IsPrivate")).setValue(e->isPrivate() ? 1 : 0);
        f(QStringLiteral("LabelID")).setValue(e->labelId());
        f(QStringLiteral("BusyStatus")).setValue(e->busyStatus());
        f(QStringLiteral("ImportanceLevel")).setValue(e->importance());
        f(QStringLiteral("StartDateTime")).setValue(e->startTime());
        f(QStringLiteral("EndDateTime")).setValue(e->endTime());
        f(QStringLiteral("IsAllDayEvent")).setValue(e->isAllDayEvent() ? 1 : 0);
        f(QStringLiteral("IsReminder")).setValue(e->isReminder() ? 1 : 0);
        f(QStringLiteral("ReminderMinutesBeforeStart")).setValue(e->reminderMinutesBeforeStart());
        f(QStringLiteral("RemainderSoundFile")).setValue(e->reminderSoundFile());
        f(QStringLiteral("RecurrenceState")).setValue(e->recurrenceState());
        // Goes through patronDe, so an event that is neither master nor exception stores 0 even if
        // it still carries a pattern number.
        f(QStringLiteral("RecurrencePatternID")).setValue(patronDe(*e));
        f(QStringLiteral("RExceptionStartTimeOrig"))
            .setValue(e->exceptionStartOrig().date().isValid() ? QVariant(e->exceptionStartOrig()) : base::Null());
        f(QStringLiteral("RExceptionEndTimeOrig"))
            .setValue(e->exceptionEndOrig().date().isValid() ? QVariant(e->exceptionEndOrig()) : base::Null());
        f(QStringLiteral("ISRecurrenceExceptionDeleted")).setValue(e->isExceptionDeleted() ? 1 : 0);
        f(QStringLiteral("CustomPropertiesXMLData")).setValue(propiedadesGuardadas(*e));
        f(QStringLiteral("CustomIconsIDs")).setValue(e->customIcons().saveToText());
        f(QStringLiteral("ScheduleID")).setValue(e->scheduleId());
        const EnlacesEvento enl = LeeEnlaces(*e);
        f(QStringLiteral("Mantenimiento")).setValue(mantenimientoFijo(enl.Mantenimiento));
        f(QStringLiteral("Cuenta")).setValue(enl.Cuenta.trimmed());
        f(QStringLiteral("tc")).setValue(enl.TC.trimmed());
        f(QStringLiteral("idcomprobante")).setValue(enl.IdComprobante.trimmed());
        // The agenda: a stored event keeps the one it is filed under, whatever agenda the page
        // shows; an exception goes with its series; a new event by the owner rule.
        ado::Field& agenda = f(QStringLiteral("NombreAgenda"));
        // 2 is ADO's adEditAdd, a row being added. Its agenda field holds nothing worth keeping,
        // so it is not read.
        const bool nueva = rs.EditMode() == 2;
        QString nombre = nueva ? QString() : agenda.Value().toString();
        // An exception whose row has no agenda yet takes the one of its series, found through the
        // master row (state 1) with the same pattern number. Without this, moving one occurrence
        // while another agenda is shown would part it from its series. With no connection or no
        // master row, the rule for new events applies.
        if (nombre.trimmed().isEmpty() && e->recurrenceState() == RecurrenceException && rs.ActiveConnection()) {
            auto m = rs.ActiveConnection()->Execute(
                QStringLiteral(
                    "SELECT NombreAgenda FROM CalendarEvents WHERE RecurrenceState = 1 AND RecurrencePatternID = ?"),
                QVariantList{patronDe(*e)});
            if (data::HayFila(m)) nombre = m->Fields()(QStringLiteral("NombreAgenda")).Value().toString();
        }
        if (nombre.trimmed().isEmpty()) nombre = NombreAgendaNueva();
        agenda.setValue(nombre);
        return true;
    } catch (const base::VbError&) {
        return false;
    }
}

// Runs one more query per pattern to fetch its exceptions. For many patterns at once,
// CreateRPatternAlone together with MakeReadRPatternsSQL avoids that. If the recordset has no
// connection, the pattern comes back without exceptions.
PatternPtr SQLDataHelper::CreateRPatternFromRS(ado::Recordset& rs) const {
    PatternPtr p = CreateRPatternAlone(rs);
    if (p) ReadRPatternExceptions(p, rs.ActiveConnection());
    return p;
}

// Reads the pattern row only. Like the event reader it answers null when there is no provider, no
// current row, or a required value that is missing or cannot be converted.
PatternPtr SQLDataHelper::CreateRPatternAlone(ado::Recordset& rs) const {
    if (!m_provider || rs.State() != ado::adStateOpen || rs.Eof() || rs.Bof()) return nullptr;
    try {
        const int id = entero(requerido(rs, QStringLiteral("RecurrencePatternID")));
        PatternPtr p = m_provider->createNewPattern(id);
        if (!p) return nullptr;
        p->setMasterEventId(entero(requerido(rs, QStringLiteral("MasterEventID"))));
        // Only the time of day is used; the first day comes from PatternStartDate. A stored
        // 2026-03-05 10:00 gives 10:00.
        p->setStartTime(fecha(requerido(rs, QStringLiteral("EventStartTime"))).time());
        p->setDuration(entero(requerido(rs, QStringLiteral("EventDuration"))));
        p->setStartDate(fecha(requerido(rs, QStringLiteral("PatternStartDate"))).date());
        p->setEndMethod(entero(requerido(rs, QStringLiteral("PatternEndMethod"))));
        // The end method has to be set first, since it decides which end column is required. A
        // series that ends after a number of occurrences may have a NULL end date, as the writers
        // store it, and reading that column anyway would fail the pattern.
        if (p->endMethod() == EndByDate) p->setEndDate(fecha(requerido(rs, QStringLiteral("PatternEndDate"))).date());
        else if (p->endMethod() == EndAfterOccurrences)
            p->setEndAfterOccurrences(entero(requerido(rs, QStringLiteral("PatternEndAfterOccurrences"))));
        p->setOptionsData(
            entero(requerido(rs, QStringLiteral("OptionsData1"))), entero(requerido(rs, QStringLiteral("OptionsData2"))),
            entero(requerido(rs, QStringLiteral("OptionsData3"))), entero(requerido(rs, QStringLiteral("OptionsData4"))));
        // An empty text is accepted here, but a NULL fails the whole pattern.
        p->customProperties().loadFromText(texto(requerido(rs, QStringLiteral("CustomPropertiesXMLData"))));
        return p;
    } catch (const Falla&) {
        return nullptr;
    } catch (const base::VbError&) {
        return nullptr;
    }
}

// Works as PutEventToRS does: it fills the current row and leaves adding and sending it to the
// caller. RecurrencePatternID is not among the fields it sets.
bool SQLDataHelper::PutRPatternToRS(const PatternPtr& p, ado::Recordset& rs) const {
    if (!p) return false;
    try {
        ado::Fields& f = rs.Fields();
        f(QStringLiteral("MasterEventID")).setValue(p->masterEventId());
        // The column needs a full date-time, so the first day is joined to the time;
        // CreateRPatternAlone uses only the time.
        f(QStringLiteral("EventStartTime")).setValue(QDateTime(p->startDate(), p->startTime()));
        f(QStringLiteral("EventDuration")).setValue(p->duration());
        // Days as dates: the local midnight of a day may not exist.
        f(QStringLiteral("PatternStartDate")).setValue(p->startDate());
        f(QStringLiteral("PatternEndMethod")).setValue(p->endMethod());
        // NULL when the series has no end date, which the reader accepts because it asks for this
        // column only when the method is EndByDate.
        f(QStringLiteral("PatternEndDate")).setValue(p->endDate().isValid() ? QVariant(p->endDate()) : base::Null());
        f(QStringLiteral("PatternEndAfterOccurrences")).setValue(p->endAfterOccurrences());
        f(QStringLiteral("OptionsData1")).setValue(p->optionsData1());
        f(QStringLiteral("OptionsData2")).setValue(p->optionsData2());
        f(QStringLiteral("OptionsData3")).setValue(p->optionsData3());
        f(QStringLiteral("OptionsData4")).setValue(p->optionsData4());
        f(QStringLiteral("CustomPropertiesXMLData")).setValue(p->customProperties().saveToText());
        return true;
    } catch (const base::VbError&) {
        return false;
    }
}

// State 3 marks an exception. The SELECT * matters, since it brings the original times and the
// deleted flag that building an exception requires.
QString SQLDataHelper::MakeReadRPatternExceptionsSQL(long patternId) {
    return QStringLiteral("SELECT * FROM CalendarEvents WHERE ") + CRLF + QStringLiteral(" RecurrenceState = 3 AND ") +
           CRLF + QStringLiteral(" RecurrencePatternID = ") + QString::number(patternId);
}

namespace {

// A mark for each number of a list ("?, ?, ?"), the numbers appended to the statement's values.
QString marcasDe(const QList<int>& ids, QVariantList& params) {
    // For the ids 4 and 9 it answers "?, ?" and appends 4 and then 9. Because it appends at once,
    // it has to be called at the point where its marks stand among the statement's other values.
    QString marcas;
    for (int id : ids) {
        marcas += marcas.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        params << id;
    }
    return marcas;
}

} // namespace

// Reads many patterns, or the exceptions of many, in one statement. No order is asked for, so the
// caller matches rows to patterns by RecurrencePatternID. The list should hold at least one id: an
// empty one leaves IN () with nothing inside, which SQL Server and MySQL refuse.
QString SQLDataHelper::MakeReadRPatternsSQL(const QList<int>& ids, QVariantList& params, bool exceptions) {
    const QString marcas = marcasDe(ids, params);
    return exceptions ? QStringLiteral("SELECT * FROM CalendarEvents WHERE RecurrenceState = 3 AND RecurrencePatternID IN (") +
                            marcas + QLatin1Char(')')
                      : QStringLiteral("SELECT * FROM CalendarRecurrencePatterns WHERE RecurrencePatternID IN (") + marcas +
                            QLatin1Char(')');
}

// Adds each exception row that can be read and passes over the others. Rows are taken by index, so
// the recordset's cursor plays no part.
void SQLDataHelper::ReadRPatternExceptions(const PatternPtr& pPattern, const ado::ConnectionPtr& cn) const {
    if (!pPattern || !cn) return;
    auto rs = cn->Execute(MakeReadRPatternExceptionsSQL(pPattern->id()));
    if (!rs || rs->State() != ado::adStateOpen) return;
    const Columnas c = Columnas::De(*rs);
    for (long i = 0; i < rs->RecordCount(); ++i)
        if (EventPtr e = CreateEventFromRow(*rs, i, c, true)) pPattern->addException(e);
}

// With params the text has "?" marks and the values are appended to the list; with null it is
// complete with literals. The event must not be null, as it is used without a test.
QString SQLDataHelper::MakeCreateEventSQL(const EventPtr& e, QVariantList* params) const {
    Valores v(params);
    const EnlacesEvento enl = LeeEnlaces(*e);
    QString s =
        QStringLiteral(
            "INSERT INTO CalendarEvents (Subject, Location, Body, IsMeeting, IsPrivate, LabelID, BusyStatus, "
            "ImportanceLevel, StartDateTime, EndDateTime, IsAllDayEvent, IsReminder, ReminderMinutesBeforeStart, "
            "RemainderSoundFile, RecurrenceState, RecurrencePatternID, RExceptionStartTimeOrig, RExceptionEndTimeOrig, "
            "ISRecurrenceExceptionDeleted, CustomPropertiesXMLData, CustomIconsIDs, ScheduleID, tc, IdComprobante, "
            "Mantenimiento, Cuenta) ") +
        CRLF + QStringLiteral("VALUES(");
    // The 26 values stand in the order of the column list above, and a new column needs its value
    // at the same place in both. The calls also fill params: C++ evaluates the items of a braced
    // list from left to right, which keeps the bound values in step with their marks.
    const QStringList vals = {v.txt(e->subject()),
                              v.txt(e->location()),
                              v.txt(e->body()),
                              v.flag(e->isMeeting()),
                              v.flag(e->isPrivate()),
                              v.num(e->labelId()),
                              v.num(e->busyStatus()),
                              v.num(e->importance()),
                              v.fh(e->startTime()),
                              v.fh(e->endTime()),
                              v.flag(e->isAllDayEvent()),
                              v.flag(e->isReminder()),
                              v.num(e->reminderMinutesBeforeStart()),
                              v.txt(e->reminderSoundFile()),
                              v.num(e->recurrenceState()),
                              v.num(patronDe(*e)),
                              v.fh(e->exceptionStartOrig()),
                              v.fh(e->exceptionEndOrig()),
                              v.flag(e->isExceptionDeleted()),
                              v.txt(propiedadesGuardadas(*e)),
                              v.txt(e->customIcons().saveToText()),
                              v.num(e->scheduleId()),
                              v.txt(enl.TC),
                              v.txt(enl.IdComprobante),
                              v.txt(enl.Mantenimiento),
                              v.txt(enl.Cuenta)};
    for (int i = 0; i < vals.size(); ++i)
        s += vals[i] + (i + 1 < vals.size() ? QStringLiteral(", ") : QStringLiteral(");")) + CRLF;
    return s;
}

// NombreAgenda is not among the columns set, so an update leaves the event in the agenda it is
// filed under. The EventID in the WHERE is written as a number and not bound, so params holds only
// the values of the SET list.
QString SQLDataHelper::MakeUpdateEventSQL(const EventPtr& e, QVariantList* params) const {
    Valores v(params);
    const EnlacesEvento enl = LeeEnlaces(*e);
    QString s = QStringLiteral("UPDATE CalendarEvents SET ") + CRLF;
    // Each call receives its value already made, so one call adds one mark and one bound value and
    // the order of the calls keeps both in step.
    auto line = [&](const char* name, const QString& value, const char* sep = ", ") {
        s += QLatin1String(name) + value + QLatin1String(sep) + CRLF;
    };
    line("Subject = ", v.txt(e->subject()));
    line("Location = ", v.txt(e->location()));
    line("Body = ", v.txt(e->body()));
    line("IsMeeting = ", v.flag(e->isMeeting()));
    line("IsPrivate = ", v.flag(e->isPrivate()));
    line("LabelID = ", v.num(e->labelId()));
    line("BusyStatus = ", v.num(e->busyStatus()));
    line("ImportanceLevel = ", v.num(e->importance()));
    line("StartDateTime = ", v.fh(e->startTime()));
    line("EndDateTime = ", v.fh(e->endTime()));
    line("IsAllDayEvent = ", v.flag(e->isAllDayEvent()));
    line("IsReminder = ", v.flag(e->isReminder()));
    line("ReminderMinutesBeforeStart = ", v.num(e->reminderMinutesBeforeStart()));
    line("RemainderSoundFile = ", v.txt(e->reminderSoundFile()));
    line("RecurrenceState = ", v.num(e->recurrenceState()));
    line("RecurrencePatternID = ", v.num(patronDe(*e)));
    line("Mantenimiento = ", v.txt(mantenimientoFijo(enl.Mantenimiento)), " , ");
    line("Cuenta = ", v.txt(enl.Cuenta.trimmed()), " , ");
    line("tc = ", v.txt(enl.TC.trimmed()), " , ");
    line("idcomprobante = ", v.txt(enl.IdComprobante.trimmed()), " , ");
    line("RExceptionStartTimeOrig = ", v.fh(e->exceptionStartOrig()));
    line("RExceptionEndTimeOrig = ", v.fh(e->exceptionEndOrig()));
    line("ISRecurrenceExceptionDeleted = ", v.flag(e->isExceptionDeleted()));
    line("CustomPropertiesXMLData = ", v.txt(propiedadesGuardadas(*e)));
    line("CustomIconsIDs = ", v.txt(e->customIcons().saveToText()));
    // The last assignment passes a blank in place of the comma, as a comma before WHERE would
    // break the statement. New columns belong above this line.
    line("ScheduleID = ", v.num(e->scheduleId()), " ");
    s += QStringLiteral("WHERE EventID = ") + QString::number(e->id()) + u';';
    return s;
}

// The pattern's number is not among the columns, so it is not known from this text. The pattern
// must not be null.
QString SQLDataHelper::MakeCreatePatternSQL(const PatternPtr& p, QVariantList* params) const {
    Valores v(params);
    QString s = QStringLiteral("INSERT INTO CalendarRecurrencePatterns (");
    for (const char* c : {"MasterEventID, ", "EventStartTime, ", "EventDuration, ", "PatternStartDate, ",
                          "PatternEndMethod, ", "PatternEndDate, ", "PatternEndAfterOccurrences, ", "OptionsData1, ",
                          "OptionsData2, ", "OptionsData3, ", "OptionsData4, "})
        s += QLatin1String(c) + CRLF;
    s += QStringLiteral("CustomPropertiesXMLData) ") + CRLF + QStringLiteral("VALUES(");
    // These are the values of the first eleven columns, in their order. An end date that is not
    // set gives an invalid QDateTime, which becomes NULL.
    const QStringList vals = {v.num(p->masterEventId()),
                              v.fh(QDateTime(p->startDate(), p->startTime())),
                              v.num(p->duration()),
                              v.fh(QDateTime(p->startDate(), QTime(0, 0))),
                              v.num(p->endMethod()),
                              v.fh(QDateTime(p->endDate(), QTime(0, 0))),
                              v.num(p->endAfterOccurrences()),
                              v.num(p->optionsData1()),
                              v.num(p->optionsData2()),
                              v.num(p->optionsData3()),
                              v.num(p->optionsData4())};
    for (const QString& x : vals) s += x + QStringLiteral(", ") + CRLF;
    // The twelfth value is made only here, after the other eleven, so that it is also the last one
    // appended to params.
    s += v.txt(p->customProperties().saveToText()) + QStringLiteral("); ");
    return s;
}

// Sets the same twelve columns as the insert. The number in the WHERE is written into the text, so
// it has no entry in params.
QString SQLDataHelper::MakeUpdatePatternSQL(const PatternPtr& p, QVariantList* params) const {
    Valores v(params);
    QString s = QStringLiteral("UPDATE CalendarRecurrencePatterns SET ") + CRLF;
    auto line = [&](const char* name, const QString& value) {
        s += QLatin1String(name) + value + QStringLiteral(", ") + CRLF;
    };
    line("MasterEventID = ", v.num(p->masterEventId()));
    line("EventStartTime = ", v.fh(QDateTime(p->startDate(), p->startTime())));
    line("EventDuration = ", v.num(p->duration()));
    line("PatternStartDate = ", v.fh(QDateTime(p->startDate(), QTime(0, 0))));
    line("PatternEndMethod = ", v.num(p->endMethod()));
    line("PatternEndDate = ", v.fh(QDateTime(p->endDate(), QTime(0, 0))));
    line("PatternEndAfterOccurrences = ", v.num(p->endAfterOccurrences()));
    line("OptionsData1 = ", v.num(p->optionsData1()));
    line("OptionsData2 = ", v.num(p->optionsData2()));
    line("OptionsData3 = ", v.num(p->optionsData3()));
    line("OptionsData4 = ", v.num(p->optionsData4()));
    // Written apart from the others because the last assignment takes no comma.
    s += QStringLiteral("CustomPropertiesXMLData = ") + v.txt(p->customProperties().saveToText()) + QStringLiteral(" ") +
         CRLF;
    s += QStringLiteral(" WHERE RecurrencePatternID = ") + QString::number(p->id());
    return s;
}

// Selects ordinary events and masters that touch day d, comparing year, month and day so that
// times do not count. For 5 March 2026, an event from 28 February to 5 March at 00:00 is included:
// month 2 is below 3 for the start, and day 5 reaches 5 for the end. Exceptions are left out
// because they are read with their pattern. AND binds tighter than OR, so the day is compared only
// when the month is equal.
QString SQLDataHelper::MakeRetrieveDayEventsSQL(const QDate& d) const {
    const QString Y = QString::number(d.year()), M = QString::number(d.month()), D = QString::number(d.day());
    return QStringLiteral("SELECT * FROM CalendarEvents WHERE ") + CRLF + QStringLiteral(" ( RecurrenceState = 0 OR ") +
           CRLF + QStringLiteral("   RecurrenceState = 1) AND ") + CRLF + QStringLiteral("( YEAR(StartDateTime) < ") + Y +
           CRLF + QStringLiteral("  OR ( YEAR(StartDateTime) = ") + Y + QStringLiteral(" AND ") + CRLF +
           QStringLiteral("       ( MONTH(StartDateTime) < ") + M + QStringLiteral(" OR ") +
           QStringLiteral("         MONTH(StartDateTime) = ") + M + QStringLiteral(" AND ") + CRLF +
           QStringLiteral("         DAY(StartDateTime) <= ") + D + CRLF + QStringLiteral("     ) ) )AND ") + CRLF +
           QStringLiteral("( YEAR(EndDateTime) > ") + Y + CRLF + QStringLiteral("  OR ( YEAR(EndDateTime) = ") + Y +
           QStringLiteral(" AND ") + CRLF + QStringLiteral("       (MONTH(EndDateTime) > ") + M + QStringLiteral(" OR ") +
           QStringLiteral("        MONTH(EndDateTime) = ") + M + QStringLiteral(" AND ") + CRLF +
           QStringLiteral("        DAY(EndDateTime) >= ") + D + CRLF + QStringLiteral("     ) ) ) ") + FiltroAgenda + CRLF;
}

namespace {

// The columns the reader takes for an ordinary event or a master.
const QString kColumnasLectura = QStringLiteral(
    "SELECT EventID, Subject, Location, Body, IsMeeting, IsPrivate, LabelID, BusyStatus, ImportanceLevel, "
    "StartDateTime, EndDateTime, IsAllDayEvent, IsReminder, ReminderMinutesBeforeStart, RemainderSoundFile, "
    "RecurrenceState, RecurrencePatternID, CustomPropertiesXMLData, CustomIconsIDs, ScheduleID, TC, "
    "IdComprobante, Mantenimiento, Cuenta FROM CalendarEvents ");

// The reminder time of a row in the dialect of `eDBtype` (empty for another), as the upcoming
// retrieval writes it.
QString horaAviso(int eDBtype) {
    // Type 4 gets SQL Server's DATEADD and type 5 MySQL's ADDDATE. Both take the lead off the
    // start: 10:00 with 15 minutes gives 09:45. For another type the text is empty, and the
    // callers then answer an empty statement.
    if (eDBtype == 4) return QStringLiteral(" DATEADD(n, -1 * ReminderMinutesBeforeStart, StartDateTime) ");
    if (eDBtype == 5) return QStringLiteral(" ADDDATE(StartDateTime, INTERVAL -1*ReminderMinutesBeforeStart MINUTE) ");
    return QString();
}

} // namespace

// The first bound value is the midnight after the last day, the second the midnight of the first
// day. For 2 to 8 March, an event starting on the 8th at 23:30 is included and one starting on the
// 9th at 00:00 is not.
QString SQLDataHelper::MakeRetrieveRangeEventsSQL(const QDate& first, const QDate& last, QVariantList& params) const {
    // Start date not after the last day, end date not before the first: the same rows as the day
    // retrieval of each day, as comparisons the engine answers from its index on the start. Only
    // the columns the reader takes for an ordinary event or a master.
    params << QDateTime(last.addDays(1), QTime(0, 0)) << QDateTime(first, QTime(0, 0));
    return kColumnasLectura +
           QStringLiteral("WHERE (RecurrenceState = 0 OR RecurrenceState = 1) AND StartDateTime < ? AND EndDateTime >= ? ") +
           FiltroAgenda;
}

namespace {

// The rows the reader turns into events: no NULL where it requires a value.
const QString kSinNulos = QStringLiteral(
    "AND Subject IS NOT NULL AND Location IS NOT NULL "
    "AND Body IS NOT NULL AND IsMeeting IS NOT NULL AND IsPrivate IS NOT NULL AND LabelID IS NOT NULL "
    "AND BusyStatus IS NOT NULL AND ImportanceLevel IS NOT NULL AND IsAllDayEvent IS NOT NULL "
    "AND IsReminder IS NOT NULL AND ReminderMinutesBeforeStart IS NOT NULL AND RemainderSoundFile IS NOT NULL "
    "AND RecurrencePatternID IS NOT NULL AND CustomPropertiesXMLData IS NOT NULL "
    "AND CustomIconsIDs IS NOT NULL AND ScheduleID IS NOT NULL ");

} // namespace

// Gives only the distinct pairs of start and end, so two events at the same hours come back as one
// row: enough to mark days, not to count events. kSinNulos leaves out rows the reader would
// refuse. It need not name the two dates, since a comparison with NULL does not hold.
QString SQLDataHelper::MakeRangeSpansSQL(const QDate& first, const QDate& last, QVariantList& params) const {
    params << QDateTime(last.addDays(1), QTime(0, 0)) << QDateTime(first, QTime(0, 0));
    return QStringLiteral("SELECT DISTINCT StartDateTime, EndDateTime FROM CalendarEvents WHERE RecurrenceState = 0 "
                          "AND StartDateTime < ? AND EndDateTime >= ? ") +
           kSinNulos + FiltroAgenda;
}

// Answers the days on which an ordinary event starts, as offsets from first: with first on 2
// March, n = 1 means 3 March. Days that an event only runs on into are not answered;
// MakeRangeMultiDaySpansSQL gives the spans for those. The range must hold at least one day, or
// the VALUES list would be empty.
QString SQLDataHelper::MakeRangeBusyStartsSQL(const QDate& first, const QDate& last, QVariantList& params) const {
    // A row of the range read starting on day d ends on or after d: it makes d bold. Each day asks
    // for one such row through the index of the agenda's starts by state.
    QString dias;
    int n = 0;
    // Each day adds one row and two bound values, its own midnight and the next. Three days give
    // (0, ?, ?), (1, ?, ?), (2, ?, ?) and six values, so the size of the statement grows with the
    // range.
    for (QDate d = first; d <= last; d = d.addDays(1), ++n) {
        if (n > 0) dias += QStringLiteral(", ");
        dias += QStringLiteral("(%1, ?, ?)").arg(n);
        params << QDateTime(d, QTime(0, 0)) << QDateTime(d.addDays(1), QTime(0, 0));
    }
    return QStringLiteral("WITH dias(n, desde, hasta) AS (VALUES ") + dias +
           QStringLiteral(") SELECT n FROM dias WHERE EXISTS (SELECT 1 FROM CalendarEvents WHERE RecurrenceState = 0 "
                          "AND StartDateTime >= dias.desde AND StartDateTime < dias.hasta AND EndDateTime >= dias.desde ") +
           kSinNulos + FiltroAgenda + QStringLiteral(")");
}

// Gives the spans of ordinary events that end on a later date than they start. INDEXED BY is
// SQLite's: the engine refuses the statement if that index does not exist or cannot serve it, so
// index and condition have to change together.
QString SQLDataHelper::MakeRangeMultiDaySpansSQL(const QDate& first, const QDate& last, QVariantList& params) const {
    // The condition is the one the index of these rows is made on, word for word: the engine uses
    // that index only for the same expression. The index is named, since statistics taken while
    // the calendar held a few thousand entries (as the demo generator leaves them) say half the
    // table is multi-day, and the engine would walk the agenda's entries by start instead (30 ms a
    // page with the orders placed, against a few rows).
    params << QDateTime(last.addDays(1), QTime(0, 0)) << QDateTime(first, QTime(0, 0));
    return QStringLiteral("SELECT DISTINCT StartDateTime, EndDateTime FROM CalendarEvents "
                          "INDEXED BY IX_CalendarEvents_VariosDias WHERE "
                          "(date(EndDateTime) > date(StartDateTime)) = 1 AND RecurrenceState = 0 "
                          "AND StartDateTime < ? AND EndDateTime >= ? ") +
           kSinNulos + FiltroAgenda;
}

// The dates compared are those of the master's own row, not of its occurrences.
QString SQLDataHelper::MakeRangeMastersSQL(const QDate& first, const QDate& last, QVariantList& params) const {
    // A master has a pattern number: the index on it finds the series without the ordinary events.
    params << QDateTime(last.addDays(1), QTime(0, 0)) << QDateTime(first, QTime(0, 0));
    return kColumnasLectura +
           QStringLiteral("WHERE RecurrencePatternID > 0 AND RecurrenceState = 1 AND StartDateTime < ? AND EndDateTime >= ? ") +
           FiltroAgenda;
}

// Reads the events by number whatever their state or agenda, unlike MakeReadRangeEventsSQL. The
// ids follow the rule for empty lists given at MakeReadRPatternsSQL.
QString SQLDataHelper::MakeReadEventsSQL(const QList<int>& ids, QVariantList& params) {
    const QString marcas = marcasDe(ids, params);
    return kColumnasLectura + QStringLiteral("WHERE EventID IN (") + marcas + QStringLiteral(")");
}

QString SQLDataHelper::MakeReadRangeEventsSQL(const QList<int>& ids, QVariantList& params) const {
    // The rows of those ids that the range read of their days would give: the same columns,
    // states and agenda filter.
    const QString marcas = marcasDe(ids, params);
    // An id that has since become an exception, or has moved to an agenda outside the filter,
    // gives no row, so fewer rows than ids can come back.
    return kColumnasLectura + QStringLiteral("WHERE EventID IN (") + marcas +
           QStringLiteral(") AND (RecurrenceState = 0 OR RecurrenceState = 1) ") + FiltroAgenda;
}

// Selects ordinary events whose reminder falls after dueAfter and up to dueBy. With one bound open
// and the other closed, a caller that passes the last dueBy as the next dueAfter gets a reminder
// due at 09:45 once: by "<=" the first time, and shut out by ">" the second. For an unknown
// eDBtype the answer is empty and params is left untouched.
QString SQLDataHelper::MakeUpcomingBetweenSQL(int eDBtype, const QDateTime& startFrom, const QDateTime& startTo,
                                              const QDateTime& dueAfter, const QDateTime& dueBy,
                                              QVariantList& params) const {
    const QString R = horaAviso(eDBtype);
    if (R.isEmpty()) return QString();
    params << startFrom << startTo << dueBy;
    QString s = kColumnasLectura + QStringLiteral("WHERE RecurrenceState = 0 AND IsReminder <> 0 AND StartDateTime >= ? "
                                                  "AND StartDateTime <= ? AND") +
                R + QStringLiteral("<= ? ");
    // Without a valid dueAfter there is no lower limit on the reminder time. Its mark stands last
    // in the text, so its value is appended last.
    if (dueAfter.isValid()) {
        s += QStringLiteral("AND") + R + QStringLiteral("> ? ");
        params << dueAfter;
    }
    return s + FiltroAgenda;
}

// The result limits how far ahead a start can lie and still have its reminder due. With a largest
// lead of 1440 minutes, a reminder due now belongs to an event starting within a day. MAX gives
// NULL when no ordinary event has a reminder.
QString SQLDataHelper::MakeLargestReminderLeadSQL() {
    // Of every agenda (a bound of the agenda shown's): the leads' index is walked from its top to the
    // first ordinary appointment with a reminder.
    return QStringLiteral("SELECT MAX(ReminderMinutesBeforeStart) FROM CalendarEvents WHERE RecurrenceState = 0 "
                          "AND IsReminder <> 0");
}

// An unknown eDBtype gives an empty text and leaves params untouched. The last condition applies
// to each master: its own start less its lead must be reached by dueBy, even when it is an
// exception that has the reminder.
QString SQLDataHelper::MakeUpcomingMastersSQL(int eDBtype, const QDateTime& dueBy, QVariantList& params) const {
    const QString R = horaAviso(eDBtype);
    if (R.isEmpty()) return QString();
    // The masters of the upcoming retrieval: a reminder of their own, or an exception with one due
    // by then; an exception is looked up by its series' pattern number.
    QString Rx = R;
    // Puts the alias x on both columns, so the inner condition plainly reads the exception's
    // reminder time and not the master's.
    Rx.replace(QStringLiteral("ReminderMinutesBeforeStart"), QStringLiteral("x.ReminderMinutesBeforeStart"))
        .replace(QStringLiteral("StartDateTime"), QStringLiteral("x.StartDateTime"));
    // The same limit is bound twice, first for the exception's reminder inside EXISTS and then for
    // the master's own.
    params << dueBy << dueBy;
    return kColumnasLectura +
           QStringLiteral("WHERE RecurrencePatternID > 0 AND RecurrenceState = 1 AND (IsReminder <> 0 OR EXISTS "
                          "(SELECT x.EventID FROM CalendarEvents x WHERE x.RecurrencePatternID = "
                          "CalendarEvents.RecurrencePatternID AND x.RecurrenceState = 3 AND x.IsReminder <> 0 AND") +
           Rx + QStringLiteral("<= ?)) AND") + R + QStringLiteral("<= ? ") + FiltroAgenda;
}

// Without bOptimized it selects the ordinary events and masters of the agenda filter, and dtFrom
// and PeriodMinutes go unused. With it, rows must also have a reminder time up to dtFrom plus the
// period: 08:00 and 120 minutes give a limit of 10:00. Values are written into the text, so there
// is nothing to bind.
QString SQLDataHelper::MakeGetUpcomingEventsSQL(int eDBtype, const QDateTime& dtFrom, int PeriodMinutes,
                                                bool bOptimized) const {
    QString s = QStringLiteral("SELECT * FROM CalendarEvents WHERE ") + CRLF + QStringLiteral("(RecurrenceState = 0 OR ") +
                CRLF + QStringLiteral(" RecurrenceState = 1) ") + CRLF;
    if (bOptimized) {
        QString R;
        // SQL Server: the date part bare (a quoted one is an identifier under QUOTED_IDENTIFIER, which
        // FreeTDS's login sets) and the limit in the form no session date format misreads (FreeTDS
        // sends {ts'...'} as the bare text, which DATEFORMAT dmy reads year-day-month).
        const QDateTime limite = dtFrom.addSecs(qint64(PeriodMinutes) * 60);
        QString L;
        if (eDBtype == 4) {
            R = QStringLiteral(" DATEADD(n, -1 * ReminderMinutesBeforeStart, StartDateTime) ");
            L = MakeSQLServerDateTime(limite);
        } else if (eDBtype == 5) {
            R = QStringLiteral(" ADDDATE(StartDateTime, INTERVAL -1*ReminderMinutesBeforeStart MINUTE) ");
            L = MakeSQLDateTime(limite);
        } else {
            // Not a statement but a marker for a type without a dialect here. The caller has to
            // test for it before running the text, whereas the newer builders answer an empty
            // text.
            return QStringLiteral("err");
        }
        // A master is also taken when one of its exceptions has a reminder due by the limit, even
        // if its own reminder is off. The outer parentheses hold the OR together, so that the
        // reminder time after them applies to both cases.
        s += QStringLiteral(" AND ") + CRLF + QStringLiteral(" ( IsReminder <> 0 OR ") + CRLF +
             QStringLiteral("     ( RecurrenceState = 1 AND ") + CRLF + QStringLiteral("       RecurrencePatternID IN ") +
             CRLF + QStringLiteral("         ( SELECT RecurrencePatternID  FROM CalendarEvents ") + CRLF +
             QStringLiteral("           WHERE ") + CRLF + QStringLiteral("             RecurrenceState = 3 AND ") + CRLF +
             QStringLiteral("             IsReminder <> 0 AND ") + CRLF + QStringLiteral("         ") + R +
             QStringLiteral(" <= ") + L + CRLF + QStringLiteral("         ) ") + CRLF + QStringLiteral("     ) ") + CRLF +
             QStringLiteral(" ) AND ") + CRLF + R + QStringLiteral(" <= ") + L;
    }
    return s + QStringLiteral(" ") + FiltroAgenda;
}

} // namespace calendar
