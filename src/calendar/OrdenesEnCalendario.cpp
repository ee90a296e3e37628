#include "calendar/OrdenesEnCalendario.h"
#include "base/Avisos.h"
#include "base/Cede.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/VbError.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/Rt_Agenda.h"
#include "data/Cambios.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QCoreApplication>
#include <QEventLoop>

namespace calendar {

namespace {

data::DB_Dll& db() { return data::gBaseDatos(); }
QString texto(const QVariant& v) { return inhouse::gUtil().ValorCampo(v); }
QString usuario() { return data::sesion().gUsuarioSistema; }

void muestraPrimerError() {
    if (db().Conectada() && db().Errores().Count() > 0) base::MsgBox(db().Errores().Item(0).Description, base::vb::OKOnly);
}

} // namespace

QString AsuntoOrden(const QString& nombre, const QString& sucursal, const QString& comentarios) {
    QString s = nombre;
    if (sucursal != QLatin1String("0")) s += QStringLiteral(" /") + sucursal;
    return s + QStringLiteral(" (") + comentarios.trimmed() + QStringLiteral(")");
}

ResultadoOrdenes InsertarOrdenesTrabajo() {
    ResultadoOrdenes r;
    const QDate hoy = base::Clock::serverNow().date();
    ado::RecordsetPtr ordenes;
    if (!db().AbrirRecordset(
            QStringLiteral("Select * from v_mv_cpte where tc IN ('OT', '  OT') and FECHAESTINICIO >= ? order by FECHAESTINICIO"),
            QVariantList{QDateTime(hoy, QTime(0, 0))}, ordenes))
        return r;
    while (!ordenes->Eof()) {
        ado::Fields& f = ordenes->Fields();
        const QDateTime estimado = f(QStringLiteral("FechaEstInicio")).Value().toDateTime();
        const QString tc = texto(f(QStringLiteral("TC")).Value()).trimmed();
        const QString id = texto(f(QStringLiteral("IdComprobante")).Value()).trimmed();
        // An order stored at midnight goes at ten of its day.
        const QDateTime inicio = estimado.time() == QTime(0, 0) ? QDateTime(estimado.date(), QTime(10, 0)) : estimado;
        ado::RecordsetPtr eventos;
        if (db().AbrirRecordset(QStringLiteral("Select EventID, StartDateTime, EndDateTime from CalendarEvents where tc IN (?, ?) "
                                               "and idcomprobante = ?"),
                                inhouse::FormasCodigo(tc) + QVariantList{id}, eventos)) {
            if (eventos->Eof()) {
                QString sentencia;
                const QString comentarios = texto(f(QStringLiteral("COMENTARIOS")).Value());
                if (Rt_Agenda::InsertarEventoAgenda(AsuntoOrden(texto(f(QStringLiteral("Nombre")).Value()),
                                                                texto(f(QStringLiteral("SucursalCuenta")).Value()),
                                                                comentarios),
                                                    comentarios, inicio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                                                    gNombreAgenda(), tc, id, texto(f(QStringLiteral("CodigoMant")).Value()),
                                                    texto(f(QStringLiteral("Cuenta")).Value()), false, sentencia))
                    ++r.insertadas;
                else ++r.errores;
            } else {
                // Every entry of the order that is not at its start moves there, its end with it.
                for (; !eventos->Eof(); eventos->MoveNext()) {
                    ado::Fields& e = eventos->Fields();
                    const QDateTime desde = e(QStringLiteral("StartDateTime")).Value().toDateTime();
                    if (desde == inicio) continue;
                    const QDateTime hasta = e(QStringLiteral("EndDateTime")).Value().toDateTime();
                    const qint64 duracion = desde.isValid() && hasta.isValid() ? qMax<qint64>(0, desde.secsTo(hasta)) : 0;
                    if (db().EjecutaConsultaSQL(
                            QStringLiteral("update calendarevents set StartDateTime = ?, EndDateTime = ? where EventID = ?"),
                            QVariantList{inicio, inicio.addSecs(duracion), e(QStringLiteral("EventID")).Value()}))
                        ++r.movidas;
                    else {
                        ++r.errores;
                        muestraPrimerError();
                    }
                }
            }
        }
        db().CierraRecordset(eventos);
        ordenes->MoveNext();
    }
    db().CierraRecordset(ordenes);
    // Every view of the calendars reads its days again.
    if (r.insertadas + r.movidas > 0) base::Avisos::Publica(data::cambio::Agenda);
    return r;
}

ResultadoMigracion MigrarNotasDelDia() {
    ResultadoMigracion r;
    ado::RecordsetPtr rs;
    if (!db().AbrirRecordset(
            QStringLiteral(
                "select fecha, Mensaje, NombreAgenda from mv_agenda WHERE (NOT (Mensaje IS NULL)) AND (NotasDelDia IS NULL)"),
            QVariantList{}, rs) ||
        rs->Eof()) {
        db().CierraRecordset(rs);
        base::MsgBox(QStringLiteral("No hay datos para importar"), base::vb::OKOnly);
        return r;
    }
    for (; !rs->Eof(); rs->MoveNext()) {
        ++r.leidas;
        ado::Fields& f = rs->Fields();
        const QVariant fecha = f(QStringLiteral("fecha")).Value();
        const QVariant agenda = f(QStringLiteral("NombreAgenda")).Value();
        const QVariant mensaje = f(QStringLiteral("Mensaje")).Value();
        long n = 0;
        QString sql = QStringLiteral(
            "INSERT INTO CalendarEvents (StartDateTime, EndDateTime, Subject, NombreAgenda, RecurrenceState, location, "
            "Body, BusyStatus, ImportanceLevel, LabelID, ScheduleID, RecurrencePatternID, IsRecurrenceExceptionDeleted, "
            "IsAllDayEvent, IsMeeting, IsPrivate, IsReminder, ReminderMinutesBeforeStart, RemainderSoundFile, "
            "CustomPropertiesXMLData, CustomIconsIDs) SELECT ?, ?, ?, ?, 0, '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '0', "
            "'', '' WHERE NOT EXISTS (SELECT 1 FROM CalendarEvents WHERE NombreAgenda = ? AND StartDateTime = ?)");
        if (db().EjecutaConsultaSQL(sql, QVariantList{fecha, fecha, mensaje, agenda, agenda, fecha}, n)) {
            r.creadas += int(n);
        } else {
            ++r.errores;
            muestraPrimerError();
        }
        // Painted as it goes; the operator's keys and clicks wait for the end of the pass.
        base::CedeAlSistema();
    }
    db().CierraRecordset(rs);
    // The events made show in every view of the calendars.
    if (r.creadas > 0) base::Avisos::Publica(data::cambio::Agenda);
    base::MsgBox(QStringLiteral("Proceso finalizado"), base::vb::OKOnly);
    return r;
}

QStringList UsuariosParaCompartir() {
    QStringList l;
    ado::RecordsetPtr rs;
    if (db().AbrirRecordset(
            QStringLiteral("SELECT NOMBRE FROM TA_USUARIOS WHERE ESGRUPO = 0 AND NOMBRE <> ? ORDER BY NOMBRE"),
            QVariantList{usuario()}, rs))
        for (; !rs->Eof(); rs->MoveNext()) l << texto(rs->Fields().Item(0).Value()).trimmed();
    db().CierraRecordset(rs);
    return l;
}

QStringList CompartidaCon() {
    QStringList l;
    ado::RecordsetPtr rs;
    if (db().AbrirRecordset(QStringLiteral("SELECT USUARIOCOMPARTIDO FROM MV_AGENDASCOMPARTIDAS WHERE USUARIO = ?"),
                            QVariantList{usuario()}, rs))
        for (; !rs->Eof(); rs->MoveNext()) l << texto(rs->Fields().Item(0).Value()).trimmed();
    db().CierraRecordset(rs);
    return l;
}

bool GuardaAgendaCompartida(const QStringList& cargados, const QStringList& elegidos) {
    if (!db().Conectada()) return false;
    // Only the operator's own changes to what the window showed: a share another workstation of
    // the same user stored or removed meanwhile stays so.
    auto limpia = [](const QStringList& l) {
        QStringList r;
        for (const QString& u : l)
            if (!u.trimmed().isEmpty() && !r.contains(u.trimmed(), Qt::CaseInsensitive)) r << u.trimmed();
        return r;
    };
    const QStringList antes = limpia(cargados), ahora = limpia(elegidos);
    try {
        ado::Transaction t(db().Conexion());
        for (const QString& u : antes)
            if (!ahora.contains(u, Qt::CaseInsensitive))
                db().AbreRecordset(
                    QStringLiteral("DELETE FROM MV_AGENDASCOMPARTIDAS WHERE USUARIO = ? AND USUARIOCOMPARTIDO = ?"),
                    QVariantList{usuario(), u});
        // Shared meanwhile from another workstation too: stored once.
        for (const QString& u : ahora)
            if (!antes.contains(u, Qt::CaseInsensitive))
                db().AbreRecordset(
                    QStringLiteral("INSERT INTO MV_AGENDASCOMPARTIDAS (USUARIO,USUARIOCOMPARTIDO) SELECT ?, ? WHERE NOT "
                                   "EXISTS (SELECT 1 FROM MV_AGENDASCOMPARTIDAS WHERE USUARIO = ? AND "
                                   "USUARIOCOMPARTIDO = ?)"),
                    QVariantList{usuario(), u, usuario(), u});
        t.commit();
        return true;
    } catch (const base::VbError& e) {
        base::MsgBox(e.Description(), base::vb::Critical, QStringLiteral("Atención"));
        return false;
    }
}

} // namespace calendar
