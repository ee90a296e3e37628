#include "calendar/Rt_Agenda.h"
#include "base/Avisos.h"
#include "data/Cambios.h"
#include "base/Dialogs.h"
#include "base/Operacion.h"
#include "base/VbError.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/SQLDataHelper.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/CustomProperties.h"
#include "data/DB_Dll.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QApplication>
#include <QRegularExpression>

namespace Rt_Agenda {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A voucher's entries written or taken away (an order finished, deleted, its dates changed, a task
// saved): told through the notice of what changed, so every calendar view reads its days again once
// the action is over, its transaction committed or undone, and shows what the table holds.
void recargaCalendarios() { base::Avisos::Publica(data::cambio::Agenda); }

QString error(const QString& fecha) {
    return QStringLiteral("La fecha y hora \"%1\" del evento de agenda no es válida.").arg(fecha);
}

// The statement with its values as placeholders (params) or as quoted literals.
QString armaSentencia(const QStringList& texto, const QDateTime& inicio, QVariantList* params,
                      const QString& propiedades = QString()) {
    data::DB_Dll& b = data::gBaseDatos();
    auto valor = [&](const QVariant& v) {
        if (params) {
            params->append(v);
            return QStringLiteral("?");
        }
        if (v.typeId() == QMetaType::QDateTime) return LiteralFechaHora(v.toDateTime());
        return b.SQLValue(v, QStringLiteral("'")).toString();
    };
    QString s = QStringLiteral(
                    "INSERT INTO CalendarEvents (NombreAgenda, Subject, Body, StartDateTime, EndDateTime, IsReminder, "
                    "ReminderMinutesBeforeStart, RecurrenceState, BusyStatus, location,ImportanceLevel,LabelID,ScheduleID,"
                    "RecurrencePatternID,IsRecurrenceExceptionDeleted,IsAllDayEvent,IsMeeting,IsPrivate,RemainderSoundFile,"
                    "CustomPropertiesXMLData,CustomIconsIDs ,tc, IdComprobante, Mantenimiento, Cuenta) ") +
                CRLF + QStringLiteral("VALUES(");
    s += valor(texto[0]) + QStringLiteral(", ") + CRLF; // agenda
    s += valor(texto[1]) + QStringLiteral(", ") + CRLF; // subject
    s += valor(texto[2]) + QStringLiteral(", ") + CRLF; // body
    s += valor(inicio) + QStringLiteral(", ") + CRLF; // start and end: the entry has no length
    s += valor(inicio) + QStringLiteral(", ") + CRLF;
    for (const char* fijo : {"1, ", "15, ", "0, ", "0,'',0,0,0,0,", "0,0,0,0,0,"}) s += QLatin1String(fijo) + CRLF;
    s += (propiedades.isEmpty() ? QStringLiteral("''") : valor(propiedades)) + QStringLiteral(",'',") + CRLF;
    s += valor(texto[3]) + QStringLiteral(", ") + CRLF; // tc
    s += valor(texto[4]) + QStringLiteral(", ") + CRLF; // voucher number
    s += valor(texto[5]) + QStringLiteral(", ") + CRLF; // maintenance plan, fixed width
    s += valor(texto[6]) + QStringLiteral(");") + CRLF; // account
    return s;
}

bool prepara(const QString& Asunto, const QString& Detalle, const QString& FechaHora, const QString& NombreAgenda,
             const QString& TC, const QString& IdComprobante, const QString& Mantenimiento, const QString& Cuenta,
             QStringList& texto, QDateTime& inicio, QString* Error) {
    inicio = FechaHoraAgenda(FechaHora);
    if (!inicio.isValid()) {
        if (Error) *Error = error(FechaHora);
        return false;
    }
    texto = {NombreAgenda, Asunto, Detalle, TC, IdComprobante, inhouse::gUtil().CodigoFijo(Mantenimiento.trimmed(), 25),
             Cuenta};
    return true;
}

bool ejecuta(const QString& sql, const QVariantList& params) {
    data::DB_Dll& b = data::gBaseDatos();
    const bool ok = b.EjecutaConsultaSQL(sql, params);
    if (b.Conectada() && b.Errores().Count() > 0) {
        base::MsgBox(b.Errores().Item(0).Description, base::vb::OKOnly);
        return false;
    }
    return ok;
}

} // namespace

QString AgendaPara(Origen origen) {
    switch (origen) {
    case Origen::GrabaTarea:
    case Origen::CambiarFechas: return calendar::AgendaGrupal();
    case Origen::Cronograma:
    case Origen::ImportacionOT: return calendar::gNombreAgenda();
    case Origen::Novedad: return data::gBaseDatos().gUsuario;
    }
    return calendar::AgendaGrupal();
}

QDateTime FechaHoraAgenda(const QString& texto) {
    static const QRegularExpression diaPrimero(
        QStringLiteral("^\\s*(\\d{1,2})[/-](\\d{1,2})[/-](\\d{2}|\\d{4})(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    static const QRegularExpression iso(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    int d = 0, m = 0, y = 0;
    QRegularExpressionMatch r = diaPrimero.match(texto);
    if (r.hasMatch()) {
        d = r.captured(1).toInt();
        m = r.captured(2).toInt();
        y = r.captured(3).toInt();
        // Two-digit years as the regional rules read them: 00-29 this century, 30-99 the last.
        if (r.captured(3).size() == 2) y += y < 30 ? 2000 : 1900;
    } else {
        r = iso.match(texto);
        if (!r.hasMatch()) return QDateTime();
        y = r.captured(1).toInt();
        m = r.captured(2).toInt();
        d = r.captured(3).toInt();
    }
    const QDate fecha(y, m, d);
    if (!fecha.isValid()) return QDateTime();
    QTime hora(0, 0);
    if (!r.captured(4).isEmpty()) {
        hora = QTime(r.captured(4).toInt(), r.captured(5).toInt(), r.captured(6).isEmpty() ? 0 : r.captured(6).toInt());
        if (!hora.isValid()) return QDateTime();
    }
    return QDateTime(fecha, hora);
}

QString LiteralFechaHora(const QDateTime& valor) { return calendar::SQLDataHelper::MakeSQLServerDateTime(valor); }

bool InsertarEventoAgenda(const QString& Asunto, const QString& Detalle, const QString& FechaHora,
                          const QString& NombreAgenda, const QString& TC, const QString& IdComprobante,
                          const QString& Mantenimiento, const QString& Cuenta, bool DevolverSentencia, QString& SentenciaSQL,
                          QVariantList* Parametros, QString* Error) {
    QStringList texto;
    QDateTime inicio;
    if (!prepara(Asunto, Detalle, FechaHora, NombreAgenda, TC, IdComprobante, Mantenimiento, Cuenta, texto, inicio, Error))
        return false;
    if (DevolverSentencia) {
        if (Parametros) Parametros->clear();
        SentenciaSQL = armaSentencia(texto, inicio, Parametros);
        return true;
    }
    QVariantList params;
    recargaCalendarios();
    return ejecuta(armaSentencia(texto, inicio, &params), params);
}

QString SentenciaEventoAgenda() {
    static const QString sentencia = [] {
        QVariantList valores;
        return armaSentencia(QStringList(7, QString()), QDateTime(), &valores);
    }();
    return sentencia;
}

QVariantList ValoresEventoAgenda(const QString& Asunto, const QString& Detalle, const QDateTime& Inicio,
                                 const QString& NombreAgenda, const QString& TC, const QString& IdComprobante,
                                 const QString& Mantenimiento, const QString& Cuenta) {
    // The values in the order of the statement's placeholders, as the statement itself takes them.
    QVariantList valores;
    armaSentencia({NombreAgenda, Asunto, Detalle, TC, IdComprobante,
                   inhouse::gUtil().CodigoFijo(Mantenimiento.trimmed(), 25), Cuenta},
                  Inicio, &valores);
    return valores;
}

bool ReemplazarEventoAgenda(const QString& Asunto, const QString& Detalle, const QString& FechaHora,
                            const QString& NombreAgenda, const QString& TC, const QString& IdComprobante,
                            const QString& Mantenimiento, const QString& Cuenta, QString* Error) {
    QStringList texto;
    QDateTime inicio;
    if (!prepara(Asunto, Detalle, FechaHora, NombreAgenda, TC, IdComprobante, Mantenimiento, Cuenta, texto, inicio, Error))
        return false;
    data::DB_Dll& b = data::gBaseDatos();
    if (!b.Conectada()) return false;
    QVariantList params;
    const QString insert = armaSentencia(texto, inicio, &params);
    recargaCalendarios();
    try {
        ado::Transaction t(b.Conexion());
        // Only the entries of this voucher in this agenda: a user's own appointment linked to the
        // same voucher stays.
        // Through the data layer, which raises without asking: no dialog while the transaction is open.
        b.AbreRecordset(QStringLiteral("DELETE FROM CalendarEvents WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? AND NombreAgenda = ?"),
                        inhouse::FormasCodigo(TC) + QVariantList{IdComprobante, NombreAgenda});
        b.AbreRecordset(insert, params);
        t.commit();
        return true;
    } catch (const base::VbError& e) {
        // The transaction is undone as it leaves its scope.
        if (Error) *Error = e.Description();
        base::MsgBox(e.Description(), base::vb::OKOnly);
        return false;
    }
}

// The mark of the entry a work order gets from the program: a custom property the calendar keeps
// with the event (a drag or an edit in the calendar leaves it in place).
namespace {
const QString kMarcaEntradaOrden = QStringLiteral("EntradaAutomatica");
QString marcaEntradaOrden() {
    calendarcontrol::CustomProperties p;
    p.setProperty(kMarcaEntradaOrden, true);
    return p.saveToText();
}
} // namespace

void QuitaMarcaEntradaOrden(calendarcontrol::CalendarEvent& evento) {
    evento.customProperties().removeProperty(kMarcaEntradaOrden);
}

void ReemplazarEntradaOrden(const QString& Asunto, const QString& Detalle, const QString& FechaHora,
                            const QString& NombreAgenda, const QString& TC, const QString& IdComprobante,
                            const QString& Mantenimiento, const QString& Cuenta) {
    QStringList texto;
    QDateTime inicio;
    QString insert;
    QVariantList params;
    if (!FechaHora.trimmed().isEmpty()) {
        QString motivo;
        if (!prepara(Asunto, Detalle, FechaHora, NombreAgenda, TC, IdComprobante, Mantenimiento, Cuenta, texto, inicio,
                     &motivo))
            throw base::VbError(base::err::InvalidProcedureCall, motivo);
        insert = armaSentencia(texto, inicio, &params, marcaEntradaOrden());
    }
    data::DB_Dll& b = data::gBaseDatos();
    recargaCalendarios();
    ado::Transaction t(b.Conexion());
    // Only the program's own entry: appointments linked to the voucher in any agenda stay. While
    // the order has no marked entry (a company carried over from a version that did not mark
    // them), its own is the one in the shape the program always wrote: no length, the 15-minute
    // reminder, no recurrence and no properties, which an appointment made in the calendar never
    // has (the calendar stores properties and a length). It is replaced once; from then on the
    // mark names it.
    const QString marca = QStringLiteral("%Name=\"") + kMarcaEntradaOrden + QStringLiteral("\"%");
    const QString deLaOrden = QStringLiteral("DELETE FROM CalendarEvents WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? AND ");
    const QVariantList clave = inhouse::FormasCodigo(TC) + QVariantList{IdComprobante};
    // Looked for first, in the transaction: a DELETE that tested the mark row by row could see the
    // marked entry already gone and take an operator's copy of it for an unmarked one.
    auto marcadas = b.AbreRecordset(
        QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? AND "
                       "CustomPropertiesXMLData LIKE ?"),
        clave + QVariantList{marca});
    const bool hayMarcada = marcadas && !marcadas->Eof() && marcadas->Fields().Item(0).Value().toLongLong() > 0;
    if (hayMarcada)
        b.AbreRecordset(deLaOrden + QStringLiteral("CustomPropertiesXMLData LIKE ?"), clave + QVariantList{marca});
    else
        b.AbreRecordset(deLaOrden + QStringLiteral("(CustomPropertiesXMLData IS NULL OR CustomPropertiesXMLData LIKE '') AND "
                                                   "StartDateTime = EndDateTime AND IsReminder = 1 AND "
                                                   "ReminderMinutesBeforeStart = 15 AND RecurrenceState = 0"),
                        clave);
    if (!insert.isEmpty()) b.AbreRecordset(insert, params);
    t.commit();
}

} // namespace Rt_Agenda
