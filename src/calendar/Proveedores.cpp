#include "calendar/Proveedores.h"
#include "base/Avisos.h"
#include "data/Cambios.h"
#include "base/Dialogs.h"
#include "base/Variant.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/Rt_Agenda.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "platform/inhouse/UtilidadesComunes.h"

namespace calendar {

using namespace calendarcontrol;

namespace {

int aEntero(const QVariant& v) {
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? int(n) : 0;
}

} // namespace

ProveedorCalendario::ProveedorCalendario() : m_cn(std::make_shared<ado::Connection>()) {}

ProveedorCalendario::~ProveedorCalendario() {
    if (m_pCalendar && m_pCalendar->customProvider() == this) m_pCalendar->setCustomProvider(nullptr);
    CloseDB();
}

void ProveedorCalendario::SetCalendar(CalendarControl* pCalendar) {
    SetCalendar(pCalendar ? pCalendar->dataProvider() : nullptr);
}

void ProveedorCalendario::SetCalendar(DataProvider* pProvider) {
    m_pCalendar = pProvider;
    if (pProvider) pProvider->setCustomProvider(this);
    m_helper.SetCalendar(pProvider);
}

void ProveedorCalendario::OpenDB(const QString& strConnection) {
    try {
        const QString dsn = SQLDataHelper::GetDSN(strConnection);
        if (dsn.trimmed().isEmpty())
            throw base::VbError(3706, QStringLiteral("No se indicó la base de datos del calendario."),
                                QStringLiteral("OpenDB"));
        const QString texto = TextoConexion(dsn);
        if (ado::ConnectionPtr cn = ConexionCompartida(texto)) {
            m_cn = std::move(cn);
            m_compartida = true;
        } else {
            if (m_compartida) m_cn = std::make_shared<ado::Connection>();
            m_compartida = false;
            m_cn->Open(texto, UsuarioConexion(), ClaveConexion());
            // The calendar's statements wait for another workstation's lock as long as the
            // program's own do, and its busy message says that limit.
            m_cn->setCommandTimeout(data::sesion().gTimeOut);
        }
        m_abierto = true;
        m_textoAbierto = dsn;
    } catch (const base::VbError& e) {
        m_abierto = false;
        base::MsgBox(MensajeApertura(data::OcultaClaves(e.Description())), base::vb::OKOnly);
    }
}

void ProveedorCalendario::CloseDB() {
    if (!m_abierto) return;
    m_abierto = false;
    if (m_compartida) {
        // The program's connection stays open for the program.
        m_cn = std::make_shared<ado::Connection>();
        m_compartida = false;
        return;
    }
    try {
        if (m_cn->State() == ado::adStateOpen) m_cn->Close();
    } catch (const base::VbError&) {
        // A link already lost: the connection is closed all the same.
    }
}

ado::RecordsetPtr ProveedorCalendario::AbreLectura(const QString& sql, const QVariantList& params) {
    return m_cn->Execute(sql, params);
}

void ProveedorCalendario::agregaFilas(ado::Recordset& rs, EventList& events) {
    if (rs.State() != ado::adStateOpen) return;
    const long n = rs.RecordCount();
    const SQLDataHelper::Columnas c = SQLDataHelper::Columnas::De(rs);
    for (long i = 0; i < n; ++i)
        if (EventPtr ev = m_helper.CreateEventFromRow(rs, i, c, false)) events << ev;
}

void ProveedorCalendario::retrieveDayEvents(const QDate& day, EventList& events) {
    if (!m_abierto) return;
    m_helper.FiltroAgenda = FiltroVigente();
    m_helper.AgendaMostrada = AgendaVigente();
    QVariantList params;
    const QString sql = m_helper.MakeRetrieveRangeEventsSQL(day, day, params);
    ado::RecordsetPtr rs = AbreLectura(sql, params);
    if (rs) agregaFilas(*rs, events);
}

bool ProveedorCalendario::retrieveRangeEvents(const QDate& first, const QDate& last, EventList& events) {
    // A closed provider answers the range as it answers each day: with nothing.
    if (!m_abierto || !first.isValid() || last < first) return true;
    m_helper.FiltroAgenda = FiltroVigente();
    m_helper.AgendaMostrada = AgendaVigente();
    QVariantList params;
    const QString sql = m_helper.MakeRetrieveRangeEventsSQL(first, last, params);
    ado::RecordsetPtr rs = AbreLectura(sql, params);
    if (rs) agregaFilas(*rs, events);
    return true;
}

EventPtr ProveedorCalendario::readEvent(int eventId) {
    if (!m_abierto) return nullptr;
    auto rs = m_cn->Execute(QStringLiteral("SELECT * FROM CalendarEvents WHERE EventID = ") + QString::number(eventId));
    return rs ? m_helper.CreateEventFromRS(*rs, false) : nullptr;
}

PatternPtr ProveedorCalendario::readPattern(int patternId) {
    if (!m_abierto) return nullptr;
    auto rs = m_cn->Execute(QStringLiteral("SELECT * FROM CalendarRecurrencePatterns  WHERE RecurrencePatternID = ") +
                            QString::number(patternId));
    return rs ? m_helper.CreateRPatternFromRS(*rs) : nullptr;
}

bool ProveedorCalendario::readPatterns(const QList<int>& patternIds, PatternList& patterns) {
    if (!m_abierto) return true;
    // A hundred numbers a statement, two statements for them: the patterns and their exceptions. A
    // longer list looks dearer to the engine than reading the whole table, when its statistics were
    // taken before the work orders were placed on the calendar (five hundred did, at a million
    // tasks: 15 ms a statement instead of under one).
    constexpr int kPorSentencia = 100;
    for (int i = 0; i < patternIds.size(); i += kPorSentencia) {
        const QList<int> ids = patternIds.mid(i, kPorSentencia);
        QVariantList p1, p2;
        ado::RecordsetPtr filas = m_cn->Execute(SQLDataHelper::MakeReadRPatternsSQL(ids, p1, false), p1);
        ado::RecordsetPtr excepciones = m_cn->Execute(SQLDataHelper::MakeReadRPatternsSQL(ids, p2, true), p2);
        if (!filas || !excepciones) return false;
        QHash<int, EventList> porPatron;
        if (excepciones->State() == ado::adStateOpen) {
            const SQLDataHelper::Columnas c = SQLDataHelper::Columnas::De(*excepciones);
            for (long f = 0, n = excepciones->RecordCount(); f < n; ++f)
                if (EventPtr e = m_helper.CreateEventFromRow(*excepciones, f, c, true)) porPatron[e->recurrencePatternId()] << e;
        }
        if (filas->State() != ado::adStateOpen) continue;
        for (; !filas->Eof(); filas->MoveNext())
            if (PatternPtr p = m_helper.CreateRPatternAlone(*filas)) {
                for (const EventPtr& e : porPatron.value(p->id())) p->addException(e);
                patterns << p;
            }
    }
    return true;
}

int ProveedorCalendario::ExcepcionGuardada(const EventPtr& e, EventPtr* maestroGuardado) {
    const int patron = e->recurrencePatternId();
    const QString pista = PistaBloqueo();
    auto serie = m_cn->Execute(QStringLiteral("SELECT RecurrencePatternID FROM CalendarRecurrencePatterns") + pista +
                                   QStringLiteral(" WHERE RecurrencePatternID = ?"),
                               QVariantList{patron});
    auto filas = m_cn->Execute(QStringLiteral("SELECT * FROM CalendarEvents") + pista +
                                   QStringLiteral(" WHERE RecurrencePatternID = ? AND RecurrenceState IN (1, 3)"),
                               QVariantList{patron});
    bool hayMaestro = false;
    int guardada = 0;
    bool borrada = false;
    if (filas && filas->State() == ado::adStateOpen) {
        const SQLDataHelper::Columnas c = SQLDataHelper::Columnas::De(*filas);
        for (long i = 0; !filas->Eof(); ++i, filas->MoveNext()) {
            const int estado = aEntero(filas->Fields()(QStringLiteral("RecurrenceState")).Value());
            if (estado == RecurrenceMaster) {
                hayMaestro = true;
                if (maestroGuardado && !*maestroGuardado)
                    *maestroGuardado = m_helper.CreateEventFromRow(*filas, i, c, false);
                continue;
            }
            const EventPtr x = m_helper.CreateEventFromRow(*filas, i, c, true);
            if (!x || x->exceptionStartOrig() != e->exceptionStartOrig()) continue;
            // Two rows for one occurrence (left by an older program): the write goes to the first.
            if (guardada == 0 || x->id() < guardada) {
                guardada = x->id();
                borrada = x->isExceptionDeleted();
            }
        }
    }
    if (!data::HayFila(serie) || !hayMaestro)
        throw base::VbError(base::err::InvalidProcedureCall,
                            QStringLiteral("Otro puesto borró la serie de este evento; la agenda se vuelve a leer."),
                            QStringLiteral("GrabaEvento"));
    if (borrada && !e->isExceptionDeleted())
        throw base::VbError(base::err::InvalidProcedureCall,
                            QStringLiteral("Otro puesto borró este evento de la serie; la agenda se vuelve a leer."),
                            QStringLiteral("GrabaEvento"));
    return guardada;
}

namespace {
// A row being updated from an edited copy: every column the copy holds as it was loaded takes back
// the value stored now (read inside the write's transaction), so the update changes only what the
// operator changed. `pon` writes a copy's values into the row's fields. A new row takes what is
// stored now from `ponGuardada` (the values its series holds).
void SoloLoCambiado(ado::Recordset& rs, const std::function<bool()>& ponCargada, const std::function<bool()>& ponEditada,
                    const std::function<bool()>& ponGuardada = nullptr) {
    ado::Fields& f = rs.Fields();
    QVariantList guardados, cargados;
    if (ponGuardada && !ponGuardada()) return;
    for (int i = 0; i < f.Count(); ++i) guardados << f.Item(i).Value();
    if (!ponCargada()) return;
    for (int i = 0; i < f.Count(); ++i) cargados << f.Item(i).Value();
    if (!ponEditada()) return;
    for (int i = 0; i < f.Count(); ++i)
        if (f.Item(i).Value() == cargados.at(i) && f.Item(i).Value() != guardados.at(i)) f.Item(i).setValue(guardados.at(i));
}
// What an occurrence's own fields hold, to compare copies of one exception: the copy without the
// properties that only name a row's recurrence (an exception is read through its pattern).
EventPtr ComoExcepcion(const EventPtr& e) {
    EventPtr c = e->cloneEvent();
    c->customProperties().removeProperty(QStringLiteral("process_RecurrenceState"));
    c->customProperties().removeProperty(QStringLiteral("process_RecurrencePatternID"));
    return c;
}

// The occurrence `cargada` as its series `maestro` holds it now: its times and its place in the
// series stay the occurrence's (they belong to the pattern), every other field is the series'.
EventPtr OcurrenciaDeSerie(const EventPtr& cargada, const EventPtr& maestro) {
    EventPtr o = ComoExcepcion(cargada);
    o->setSubject(maestro->subject());
    o->setLocation(maestro->location());
    o->setBody(maestro->body());
    o->setMeeting(maestro->isMeeting());
    o->setPrivate(maestro->isPrivate());
    o->setLabelId(maestro->labelId());
    o->setBusyStatus(maestro->busyStatus());
    o->setImportance(maestro->importance());
    o->setReminder(maestro->isReminder());
    o->setReminderMinutesBeforeStart(maestro->reminderMinutesBeforeStart());
    o->setReminderSoundFile(maestro->reminderSoundFile());
    o->setScheduleId(maestro->scheduleId());
    o->customProperties() = maestro->customProperties();
    o->customProperties().removeProperty(QStringLiteral("process_RecurrenceState"));
    o->customProperties().removeProperty(QStringLiteral("process_RecurrencePatternID"));
    o->customIcons() = maestro->customIcons();
    return o;
}

} // namespace

bool ProveedorCalendario::GrabaEvento(const EventPtr& e, bool nuevo, int& nuevoId) {
    // Every check of the write is made inside its transaction, on the rows as stored now.
    ado::Transaction t(m_cn);
    int fila = nuevo ? 0 : e->id();
    const bool excepcion = e->recurrenceState() == RecurrenceException;
    EventPtr maestro;
    if (excepcion) {
        // One occurrence has one exception row: a change or deletion of an occurrence that
        // another workstation has changed already goes to that row.
        if (const int guardada = ExcepcionGuardada(e, &maestro); guardada != 0) fila = guardada;
    }
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(QStringLiteral("SELECT * FROM CalendarEvents WHERE EventID = ") + QString::number(fila), m_cn,
             ado::adOpenDynamic, ado::adLockOptimistic);
    if (fila != 0 && rs->Eof()) return false; // the row is gone
    if (fila == 0) {
        Rt_Agenda::QuitaMarcaEntradaOrden(*e);
        rs->AddNew();
    }
    bool puesto = true;
    const EventPtr cargado = e->loadedCopy();
    // An exception edited from an occurrence: the copy was loaded from the series as the view read
    // it. Its row (another workstation's, when one made it meanwhile) or, for a new row, the series
    // as stored now gives every field the operator left as loaded.
    const bool mismaOcurrencia = excepcion && cargado && cargado->recurrencePatternId() == e->recurrencePatternId() &&
                                 cargado->exceptionStartOrig() == e->exceptionStartOrig();
    const EventPtr serie = mismaOcurrencia && fila == 0 && maestro ? OcurrenciaDeSerie(cargado, maestro) : nullptr;
    if (mismaOcurrencia && (fila != 0 || serie)) {
        const EventPtr antes = ComoExcepcion(cargado);
        SoloLoCambiado(
            *rs, [&] { return m_helper.PutEventToRS(antes, *rs); }, [&] { return puesto = m_helper.PutEventToRS(e, *rs); },
            serie ? std::function<bool()>([&] { return m_helper.PutEventToRS(serie, *rs); }) : nullptr);
    } else if (fila != 0 && fila == e->id() && cargado && cargado->id() == e->id())
        SoloLoCambiado(*rs, [&] { return m_helper.PutEventToRS(cargado, *rs); },
                       [&] { return puesto = m_helper.PutEventToRS(e, *rs); });
    else puesto = m_helper.PutEventToRS(e, *rs);
    if (!puesto) {
        rs->CancelUpdate();
        throw base::VbError(base::err::InvalidProcedureCall, QStringLiteral("Un dato del evento no pudo asignarse."));
    }
    rs->Update();
    if (fila == 0) {
        nuevoId = aEntero(rs->Fields()(QStringLiteral("EventID")).Value());
        if (nuevoId <= 0) return false;
    } else if (fila != e->id()) {
        nuevoId = fila;
        e->setId(fila);
    }
    rs->Close();
    t.commit();
    return true;
}

bool ProveedorCalendario::GrabaPatron(const PatternPtr& p, bool nuevo, int& nuevoId) {
    // The row is read inside the write's transaction: what the operator left as loaded is written
    // back as stored now.
    ado::Transaction t(m_cn);
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(QStringLiteral("SELECT * FROM CalendarRecurrencePatterns  WHERE RecurrencePatternID = ") +
                 QString::number(nuevo ? 0 : p->id()) + u' ',
             m_cn, ado::adOpenStatic, ado::adLockOptimistic);
    if (!nuevo && rs->Eof()) return false;
    if (nuevo) rs->AddNew();
    bool puesto = true;
    const EventPtr maestro = p->masterEvent();
    const EventPtr cargado = maestro ? maestro->loadedCopy() : nullptr;
    const PatternPtr patronCargado = cargado ? cargado->recurrencePattern() : nullptr;
    if (!nuevo && patronCargado && patronCargado->id() == p->id())
        SoloLoCambiado(*rs, [&] { return m_helper.PutRPatternToRS(patronCargado, *rs); },
                       [&] { return puesto = m_helper.PutRPatternToRS(p, *rs); });
    else puesto = m_helper.PutRPatternToRS(p, *rs);
    if (!puesto) {
        rs->CancelUpdate();
        throw base::VbError(base::err::InvalidProcedureCall,
                            QStringLiteral("Un dato de la repetición no pudo asignarse."));
    }
    rs->Update();
    if (nuevo) {
        nuevoId = aEntero(rs->Fields()(QStringLiteral("RecurrencePatternID")).Value());
        if (nuevoId <= 0) return false;
    }
    rs->Close();
    t.commit();
    return true;
}

calendarcontrol::CustomProvider::Unit ProveedorCalendario::beginChange() {
    if (!m_abierto) return Unit::Failed;
    if (m_cambio) return Unit::Open;
    try {
        m_cambio = std::make_unique<ado::Transaction>(m_cn);
    } catch (const base::VbError& e) {
        AvisaNoGrabado(e.Description());
        return Unit::Failed;
    }
    m_despues.clear();
    return Unit::Open;
}

bool ProveedorCalendario::endChange(bool keep) {
    if (!m_cambio) return keep;
    std::unique_ptr<ado::Transaction> t = std::move(m_cambio);
    std::vector<std::function<void()>> despues = std::move(m_despues);
    m_despues.clear();
    try {
        if (keep) t->commit();
        else t->rollback();
    } catch (const base::VbError& e) {
        if (keep) AvisaNoGrabado(e.Description());
        return false;
    }
    if (keep)
        for (const auto& f : despues) f();
    return keep;
}

void ProveedorCalendario::AvisaNoGrabado(const QString& motivo) {
    QString texto = QStringLiteral("No se pudo grabar el evento en la agenda; no se guardó nada.");
    if (!motivo.trimmed().isEmpty()) texto += QStringLiteral("\n\n") + motivo.trimmed();
    base::MsgBox(texto, base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
}

void ProveedorCalendario::createEvent(const EventPtr& event, int& newEventId, bool& done) {
    done = false;
    m_helper.AgendaMostrada = AgendaVigente();
    if (!m_abierto || !event || !PermiteEvento(event, true)) return;
    try {
        int id = 0;
        if (!GrabaEvento(event, true, id)) {
            AvisaNoGrabado(QStringLiteral("La base de datos no informó el número del evento nuevo."));
            return;
        }
        newEventId = id;
        done = true;
    } catch (const base::VbError& e) {
        // not stored: the control hears "not done" and the operator why
        AvisaNoGrabado(e.Description());
        return;
    }
    EventoGrabado(event, true, QDateTime());
}

void ProveedorCalendario::updateEvent(const EventPtr& event, bool& done) {
    done = false;
    if (!m_abierto || !event || !PermiteEvento(event, false)) return;
    // The start the operator's copy was read with: a write that keeps it did not move the event.
    const QDateTime leido = InicioLeido(*event);
    try {
        int id = 0;
        // A row deleted meanwhile: the editor asks the operator what to do with his copy.
        if (!GrabaEvento(event, false, id)) return;
        done = true;
    } catch (const base::VbError& e) {
        AvisaNoGrabado(e.Description());
        return;
    }
    if (m_cambio) m_despues.push_back([this, event, leido] { EventoGrabado(event, false, leido); });
    else EventoGrabado(event, false, leido);
}

void ProveedorCalendario::EventoGrabado(const EventPtr& e, bool, const QDateTime&) {
    // The event now stands where it was stored: the next write compares with that.
    FijaInicioLeido(*e, e->startTime());
}

void ProveedorCalendario::deleteEvent(const EventPtr& event, bool& done) {
    if (!m_abierto || !event) return;
    if (!PermiteEvento(event, false)) {
        done = false;
        return;
    }
    try {
        m_cn->Execute(PrefijoDelete() + QStringLiteral("CalendarEvents WHERE EventID = ") + QString::number(event->id()));
        done = true;
    } catch (const base::VbError&) {
        done = false;
    }
}

void ProveedorCalendario::createPattern(const PatternPtr& pattern, int& newPatternId, bool& done) {
    done = false;
    if (!m_abierto || !pattern) return;
    try {
        int id = 0;
        if (!GrabaPatron(pattern, true, id)) {
            AvisaNoGrabado(QStringLiteral("La base de datos no informó el número de la repetición nueva."));
            return;
        }
        newPatternId = id;
        done = true;
    } catch (const base::VbError& e) {
        AvisaNoGrabado(e.Description());
    }
}

void ProveedorCalendario::updatePattern(const PatternPtr& pattern, bool& done) {
    done = false;
    if (!m_abierto || !pattern || !PermitePatron(pattern)) return;
    try {
        int id = 0;
        done = GrabaPatron(pattern, false, id);
    } catch (const base::VbError& e) {
        AvisaNoGrabado(e.Description());
    }
}

void ProveedorCalendario::deletePattern(const PatternPtr& pattern, bool& done) {
    if (!m_abierto || !pattern) return;
    if (!PermitePatron(pattern)) {
        done = false;
        return;
    }
    try {
        m_cn->Execute(PrefijoDelete() + QStringLiteral("CalendarRecurrencePatterns WHERE RecurrencePatternID = ") +
                      QString::number(pattern->id()));
        done = true;
    } catch (const base::VbError&) {
        done = false;
    }
}

void ProveedorCalendario::upcomingEvents(const QDateTime& from, int periodMinutes, EventList& events) {
    if (!m_abierto) return;
    const QString sql = m_helper.MakeGetUpcomingEventsSQL(TipoDialecto(), from, periodMinutes, true);
    auto rs = m_cn->Execute(sql);
    if (rs) agregaFilas(*rs, events);
}

bool ProveedorCalendario::upcomingEventsBetween(const QDateTime& startFrom, const QDateTime& startTo,
                                                const QDateTime& dueAfter, const QDateTime& dueBy, EventList& events) {
    if (!m_abierto) return true;
    // No reminder falls due by `dueBy` for a start later than `dueBy` plus the largest lead stored:
    // the starts are read up to there, not over the two weeks a reminder may be set ahead. A lead
    // stored by another workstation after this read waits for the timer's check, as its other changes
    // do; what this workstation wrote is read by number.
    QDateTime hasta = startTo;
    {
        ado::RecordsetPtr rs = AbreLectura(SQLDataHelper::MakeLargestReminderLeadSQL(), {});
        if (!rs) return false; // not read (the operator was told): the whole request is read instead
        if (rs->State() == ado::adStateOpen && !rs->Eof()) {
            const QVariant v = rs->Fields().Item(0).Value();
            bool ok = false;
            const qint64 minutos = v.toLongLong(&ok);
            if (ok) hasta = qMin(hasta, dueBy.addSecs(minutos * 60));
            else if (v.isNull()) hasta = qMin(hasta, dueBy); // no ordinary appointment has a reminder
        }
    }
    QVariantList p1, p2;
    const QString comunes = m_helper.MakeUpcomingBetweenSQL(TipoDialecto(), startFrom, hasta, dueAfter, dueBy, p1);
    const QString series = m_helper.MakeUpcomingMastersSQL(TipoDialecto(), dueBy, p2);
    if (comunes.isEmpty() || series.isEmpty()) return false;
    if (auto rs = m_cn->Execute(comunes, p1)) agregaFilas(*rs, events);
    if (auto rs = m_cn->Execute(series, p2)) agregaFilas(*rs, events);
    return true;
}

bool ProveedorCalendario::readEvents(const QList<int>& eventIds, EventList& events) {
    if (!m_abierto) return true;
    // A few hundred numbers a statement: well under any engine's limit of bound values.
    constexpr int kPorSentencia = 500;
    for (int i = 0; i < eventIds.size(); i += kPorSentencia) {
        QVariantList params;
        const QString sql = SQLDataHelper::MakeReadEventsSQL(eventIds.mid(i, kPorSentencia), params);
        if (auto rs = m_cn->Execute(sql, params)) agregaFilas(*rs, events);
    }
    return true;
}

bool ProveedorCalendario::readRangeEvents(const QList<int>& eventIds, EventList& events) {
    if (!m_abierto || eventIds.isEmpty()) return true;
    m_helper.FiltroAgenda = FiltroVigente();
    m_helper.AgendaMostrada = AgendaVigente();
    QVariantList params;
    const QString sql = m_helper.MakeReadRangeEventsSQL(eventIds, params);
    ado::RecordsetPtr rs = AbreLectura(sql, params);
    if (!rs) return false; // not read (the operator was told): the days are read again
    agregaFilas(*rs, events);
    return true;
}

bool ProveedorCalendario::retrieveRangeBusyDays(const QDate& first, const QDate& last, QSet<QDate>& days,
                                                EventList& masters) {
    if (!m_abierto || !first.isValid() || last < first) return true;
    m_helper.FiltroAgenda = FiltroVigente();
    m_helper.AgendaMostrada = AgendaVigente();
    const auto marcaTramos = [&](const ado::RecordsetPtr& rs) {
        if (rs->State() != ado::adStateOpen) return;
        for (long i = 0, n = rs->RecordCount(); i < n; ++i) {
            bool ok1 = false, ok2 = false;
            const QDateTime desde = AFechaHora(rs->value(i, 0), &ok1), hasta = AFechaHora(rs->value(i, 1), &ok2);
            if (!ok1 || !ok2 || !desde.isValid() || !hasta.isValid()) continue; // a row the reader turns into no event
            for (QDate d = qMax(first, desde.date()); d <= qMin(last, hasta.date()); d = d.addDays(1)) days.insert(d);
        }
    };
    // On the embedded engine, with the agendas named, a page full of appointments (the orders placed
    // on it) is answered from the indexes of starts and of rows over midnight instead of every row of
    // its six weeks. Another engine, or every agenda at once, reads the distinct spans.
    const bool porDia = m_cn && m_cn->target().kind == ado::ConnectionTarget::Embedded &&
                        !m_helper.FiltroAgenda.trimmed().isEmpty();
    if (porDia) {
        QVariantList p1, p2;
        const QString inicios = m_helper.MakeRangeBusyStartsSQL(first, last, p1);
        const QString largos = m_helper.MakeRangeMultiDaySpansSQL(first, last, p2);
        ado::RecordsetPtr rs = AbreLectura(inicios, p1);
        if (!rs) return true; // not read (the operator was told): no bold days, as a failed range read
        if (rs->State() == ado::adStateOpen)
            for (long i = 0, n = rs->RecordCount(); i < n; ++i) days.insert(first.addDays(rs->value(i, 0).toLongLong()));
        rs = AbreLectura(largos, p2);
        if (!rs) return true;
        marcaTramos(rs);
    } else {
        QVariantList p1;
        ado::RecordsetPtr rs = AbreLectura(m_helper.MakeRangeSpansSQL(first, last, p1), p1);
        if (!rs) return true; // not read (the operator was told): no bold days, as a failed range read
        marcaTramos(rs);
    }
    QVariantList p2;
    if (ado::RecordsetPtr m = AbreLectura(m_helper.MakeRangeMastersSQL(first, last, p2), p2)) agregaFilas(*m, masters);
    return true;
}

QString ProveedorCalendario::readScope() const {
    return m_abierto ? m_textoAbierto + QLatin1Char('\n') + FiltroVigente() : QString();
}

QString ProveedorCalendario::changeMark() {
    if (!m_abierto || !m_cn || m_cn->target().kind != ado::ConnectionTarget::Embedded) return QString();
    // Read as the days are read (the same connection), before them.
    const ado::RecordsetPtr rs = AbreLectura(QStringLiteral("SELECT Mark FROM CalendarChanges WHERE ID = ?"), {1});
    if (!rs || rs->State() != ado::adStateOpen || rs->RecordCount() < 1) return QString();
    const QVariant v = rs->value(0, 0);
    if (base::IsNullOrEmpty(v)) return QString();
    return readScope() + QLatin1Char('\n') + AgendaVigente() + QLatin1Char('\n') + v.toString();
}

// ---------------------------------------------------------------- SQL Server

QString providerSQLServer::UsuarioConexion() const { return data::gBaseDatos().gUsuario; }
QString providerSQLServer::ClaveConexion() const { return data::gBaseDatos().gUserPassWord; }

QString providerSQLServer::TextoConexion(const QString& dsn) const {
    // "DSN=<company database>" names the data source of the company database: the provider
    // reaches that database the way the main connection does. Any other text is opened as given.
    const data::DB_Dll& b = data::gBaseDatos();
    if (dsn.trimmed().compare(QStringLiteral("DSN=") + b.gDBName.trimmed(), Qt::CaseInsensitive) == 0 &&
        !b.gConnString.isEmpty())
        return b.gConnString;
    return dsn;
}

ado::ConnectionPtr providerSQLServer::ConexionCompartida(const QString& texto) const {
    // On the embedded engine the calendar writes through the program's own connection to the
    // company file, which its reads already use. A second connection to the same file finds the
    // file changed at its first statement after each write of the other, and the engine then drops
    // every page that connection kept and maps the file anew: at a company's size, some
    // milliseconds at every write, and the pages read again after it. A server keeps its pages
    // itself, and the provider keeps its own session there.
    const data::DB_Dll& b = data::gBaseDatos();
    const ado::ConnectionPtr cn = b.Conexion();
    if (!cn || cn->State() != ado::adStateOpen || cn->target().kind != ado::ConnectionTarget::Embedded ||
        b.gConnString.isEmpty() || texto != b.gConnString)
        return nullptr;
    return cn;
}

ado::RecordsetPtr providerSQLServer::AbreLectura(const QString& sql, const QVariantList& params) {
    // The day retrievals read through the shared connection, with its recovery and error dialog.
    ado::RecordsetPtr rs;
    if (!data::gBaseDatos().AbrirRecordset(sql, params, rs)) return nullptr;
    return rs;
}

void providerSQLServer::EventoGrabado(const EventPtr& e, bool nuevo, const QDateTime& inicioAnterior) {
    // An order follows its appointment only when the operator moved the appointment's start: a
    // new appointment (a copy included), a resize of the end, a change of the reminder or its
    // dismissal leave the order where it is.
    const bool movido = !nuevo && inicioAnterior.isValid() && inicioAnterior != e->startTime();
    ProveedorCalendario::EventoGrabado(e, nuevo, inicioAnterior);
    if (movido) MueveFechasComprobante(e);
}

bool providerSQLServer::Permite(const QString& agenda) const {
    if (PuedeModificarAgenda(agenda)) return true;
    base::MsgBox(MensajeAgendaSoloLectura(agenda), base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
    return false;
}

QString providerSQLServer::AgendaDeSerie(int patternId) const {
    auto rs = m_cn->Execute(
        QStringLiteral("SELECT NombreAgenda FROM CalendarEvents WHERE RecurrenceState = 1 AND RecurrencePatternID = ?"),
        QVariantList{patternId});
    return data::HayFila(rs) ? rs->Fields().Item(0).Value().toString() : QString();
}

bool providerSQLServer::PermiteEvento(const EventPtr& e, bool nuevo) const {
    try {
        QString agenda;
        if (!nuevo && e->id() > 0) {
            auto rs = m_cn->Execute(QStringLiteral("SELECT NombreAgenda FROM CalendarEvents WHERE EventID = ?"),
                                    QVariantList{e->id()});
            if (data::HayFila(rs)) agenda = rs->Fields().Item(0).Value().toString();
        }
        if (agenda.trimmed().isEmpty() && e->recurrenceState() == calendarcontrol::RecurrenceException)
            agenda = AgendaDeSerie(e->recurrencePatternId());
        if (agenda.trimmed().isEmpty() && nuevo) {
            SQLDataHelper h;
            h.FiltroAgenda = FiltroAgenda;
            h.AgendaMostrada = AgendaMostrada;
            agenda = h.NombreAgendaNueva();
        }
        return Permite(agenda);
    } catch (const base::VbError& err) {
        AvisaPermisoNoLeido(err.Description());
        return false;
    }
}

bool providerSQLServer::PermitePatron(const PatternPtr& p) const {
    try {
        return Permite(AgendaDeSerie(p->id()));
    } catch (const base::VbError& err) {
        AvisaPermisoNoLeido(err.Description());
        return false;
    }
}

void providerSQLServer::AvisaPermisoNoLeido(const QString& motivo) {
    // The change is refused as a failed write is: the editor stays open with what was typed.
    QString texto = QStringLiteral("No se pudo comprobar si puede modificar esta agenda (la base de datos no respondió); "
                                   "no se guardó nada. Lo escrito queda en pantalla: vuelva a intentarlo.");
    if (!motivo.trimmed().isEmpty()) texto += QStringLiteral("\n\n") + motivo.trimmed();
    base::MsgBox(texto, base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
}

bool ComprobanteSigueAlEvento(const QString& tc) {
    const QString t = tc.trimmed().toUpper();
    return t == QLatin1String("OT") || t == QLatin1String("NP");
}

bool MueveFechasComprobante(const EventPtr& evento) {
    if (!evento) return false;
    const EnlacesEvento enl = LeeEnlaces(*evento);
    if (!enl.NombraComprobante() || !ComprobanteSigueAlEvento(enl.TC)) return false;
    const QVariant s = evento->startTime();
    const QString nro = enl.IdComprobante.trimmed();
    const QVariantList clave = inhouse::FormasCodigo(enl.TC) + QVariantList{nro};
    data::DB_Dll& b = data::gBaseDatos();
    ado::RecordsetPtr rs;
    const bool existe =
        b.AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM v_mv_cpte WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"), clave, rs) &&
        !rs->Eof() && aEntero(rs->Fields().Item(0).Value()) > 0;
    b.CierraRecordset(rs);
    if (!existe) return false;
    const QStringList sentencias = {
        QStringLiteral("UPDATE v_mv_cpte set fechaestinicio= ? WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
        QStringLiteral("UPDATE v_mv_cptetareas set fechaestinicio= ? WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?")};
    bool ok = true;
    for (const QString& sql : sentencias) {
        ok = b.EjecutaConsultaSQL(sql, QVariantList{s} + clave) && ok;
        if (b.Conectada() && b.Errores().Count() > 0) {
            ok = false;
            base::MsgBox(b.Errores().Item(0).Description, base::vb::OKOnly);
        }
    }
    // The voucher and its lines moved with the entry: the pages that show them read them again.
    base::Avisos::Publica(data::cambio::Orden, nro);
    return ok;
}

// ---------------------------------------------------------------- MySQL

bool providerMySQL::GrabaEvento(const EventPtr& e, bool nuevo, int& nuevoId) {
    QVariantList params;
    const QString sql = nuevo ? m_helper.MakeCreateEventSQL(e, &params) : m_helper.MakeUpdateEventSQL(e, &params);
    long n = 0;
    m_cn->Execute(sql, params, &n);
    if (!nuevo) return true;
    auto rs = m_cn->Execute(QStringLiteral("SELECT LAST_INSERT_ID() AS NewEventID"));
    nuevoId = rs && !rs->Eof() ? aEntero(rs->Fields()(QStringLiteral("NewEventID")).Value()) : 0;
    return nuevoId > 0;
}

bool providerMySQL::GrabaPatron(const PatternPtr& p, bool nuevo, int& nuevoId) {
    QVariantList params;
    const QString sql = nuevo ? m_helper.MakeCreatePatternSQL(p, &params) : m_helper.MakeUpdatePatternSQL(p, &params);
    m_cn->Execute(sql, params);
    if (!nuevo) return true;
    auto rs = m_cn->Execute(QStringLiteral("SELECT LAST_INSERT_ID() AS NewNewPatternID"));
    nuevoId = rs && !rs->Eof() ? aEntero(rs->Fields()(QStringLiteral("NewNewPatternID")).Value()) : 0;
    return nuevoId > 0;
}

} // namespace calendar
