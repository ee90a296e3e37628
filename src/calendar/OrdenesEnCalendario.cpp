#include "calendar/OrdenesEnCalendario.h"
#include "base/Avisos.h"
#include "base/Cede.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/Rt_Agenda.h"
#include "data/Cambios.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/Dll_Display.h"
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <vector>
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

namespace {

// One work order to place, as read from the orders' statement.
struct OrdenParaAgenda {
    QString tc, id, asunto, cuerpo, mantenimiento, cuenta;
    QDateTime inicio;
};

// An entry of an order found by the look-up.
struct EntradaDeOrden {
    QVariant eventId;
    QDateTime desde, hasta;
};

// Voucher numbers compare as the server compares text: without regard to case or trailing blanks.
QString claveComprobante(const QString& id) { return base::RTrim(id).toUpper(); }

// A transaction of the run is committed once it has lasted this long: the write lock is held about
// that long at most, and the work is kept as it goes. Each commit of a big company file waits for
// the disk (its log folded into the file): a commit every few hundred orders would cost more than
// the writes.
constexpr qint64 kMsPorTransaccion = 2000;
// The progress sign shows once a run lasts this long.
constexpr qint64 kMsAntesDelCartel = 250;

} // namespace

QString ConsultaEntradasDeOrdenes(int ordenes) {
    QString marcas = QStringLiteral("?");
    for (int k = 1; k < ordenes; ++k) marcas += QStringLiteral(", ?");
    return QStringLiteral("Select EventID, IdComprobante, StartDateTime, EndDateTime from CalendarEvents WITH (UPDLOCK, "
                          "HOLDLOCK) where tc IN (?, ?) and idcomprobante IN (") +
           marcas + QLatin1Char(')');
}

ResultadoOrdenes InsertarOrdenesTrabajo() {
    ResultadoOrdenes r;
    const QDate hoy = base::Clock::serverNow().date();
    // Only the columns the entries are made of: the same values as every column read would give.
    ado::RecordsetPtr ordenes;
    if (!db().AbrirRecordset(
            QStringLiteral(
                "Select FechaEstInicio, TC, IdComprobante, Nombre, SucursalCuenta, COMENTARIOS, CodigoMant, "
                "Cuenta from v_mv_cpte where tc IN ('OT', '  OT') and FECHAESTINICIO >= ? order by FECHAESTINICIO"),
            QVariantList{QDateTime(hoy, QTime(0, 0))}, ordenes))
        return r;
    std::vector<OrdenParaAgenda> lista;
    lista.reserve(size_t(qMax<long>(0, ordenes->RecordCount())));
    for (; !ordenes->Eof(); ordenes->MoveNext()) {
        ado::Fields& f = ordenes->Fields();
        OrdenParaAgenda o;
        const QDateTime estimado = f.Item(0).Value().toDateTime();
        o.tc = texto(f.Item(1).Value()).trimmed();
        o.id = texto(f.Item(2).Value()).trimmed();
        // An order stored at midnight goes at ten of its day.
        o.inicio = estimado.time() == QTime(0, 0) ? QDateTime(estimado.date(), QTime(10, 0)) : estimado;
        o.cuerpo = texto(f.Item(5).Value());
        o.asunto = AsuntoOrden(texto(f.Item(3).Value()), texto(f.Item(4).Value()), o.cuerpo);
        o.mantenimiento = texto(f.Item(6).Value());
        o.cuenta = texto(f.Item(7).Value());
        lista.push_back(std::move(o));
    }
    db().CierraRecordset(ordenes);
    if (lista.empty()) return r;

    QElapsedTimer reloj;
    reloj.start();
    ui::ProgresoCarga progreso;
    bool cartel = false;
    const auto avanza = [&](size_t hechas) {
        if (reloj.elapsed() < kMsAntesDelCartel || !progreso.Toca()) return;
        if (!cartel) ui::gCartel().CartelInicio(QStringLiteral("Insertar Ordenes de Trabajo"), false);
        cartel = true;
        bool cancelado = false;
        ui::gCartel().CartelMostrar(
            cancelado, QStringLiteral("Espere por Favor..."),
            QStringLiteral("Orden %1 de %2")
                .arg(base::Regional().toString(qulonglong(hechas)), base::Regional().toString(qulonglong(lista.size()))));
    };

    // The entry as the shared agenda routine writes it, its statement prepared once.
    const QString sentenciaInsercion = Rt_Agenda::SentenciaEventoAgenda();
    // The run goes in transactions of whole look-ups: an entry is looked up and written under one
    // lock, so another workstation cannot place the same order in between. A statement the database
    // refuses ends its transaction with what was done before it kept, its error is shown, and the run
    // goes on with the next order, as when each statement stood alone. A transaction the database
    // cannot keep ends the run: the orders of that transaction (two seconds of work at most) are not
    // placed, those before it are.
    size_t i = 0;
    while (i < lista.size()) {
        QString error;
        // What this transaction wrote: counted once it is committed.
        int insertadas = 0, movidas = 0;
        try {
            ado::Transaction t(db().Conexion());
            QElapsedTimer duracion;
            duracion.start();
            while (i < lista.size() && error.isEmpty() && duracion.elapsed() < kMsPorTransaccion) {
                // The orders of one look-up; an order whose number comes again waits for the next one,
                // which finds the entry written for the first.
                size_t fin = i;
                QSet<QString> claves;
                QVariantList valores = inhouse::FormasCodigo(QStringLiteral("OT"));
                while (fin < lista.size() && int(fin - i) < kOrdenesPorConsulta) {
                    const QString k = claveComprobante(lista[fin].id);
                    if (claves.contains(k)) break;
                    claves.insert(k);
                    valores << lista[fin].id;
                    ++fin;
                }
                QHash<QString, std::vector<EntradaDeOrden>> entradas;
                {
                    ado::RecordsetPtr rs = db().AbreRecordset(ConsultaEntradasDeOrdenes(int(fin - i)), valores);
                    for (; rs && !rs->Eof(); rs->MoveNext()) {
                        ado::Fields& e = rs->Fields();
                        entradas[claveComprobante(texto(e.Item(1).Value()))].push_back(
                            {e.Item(0).Value(), e.Item(2).Value().toDateTime(), e.Item(3).Value().toDateTime()});
                    }
                    // Each order's entries in the order they were stored.
                    for (auto& l : entradas)
                        std::sort(l.begin(), l.end(), [](const EntradaDeOrden& a, const EntradaDeOrden& b) {
                            return a.eventId.toLongLong() < b.eventId.toLongLong();
                        });
                }
                for (; i < fin && error.isEmpty(); ++i) {
                    const OrdenParaAgenda& o = lista[i];
                    const auto it = entradas.constFind(claveComprobante(o.id));
                    if (it == entradas.constEnd()) {
                        if (!o.inicio.isValid()) {
                            ++r.errores;
                            continue;
                        }
                        try {
                            db().AbreRecordset(sentenciaInsercion,
                                               Rt_Agenda::ValoresEventoAgenda(o.asunto, o.cuerpo, o.inicio, gNombreAgenda(),
                                                                              o.tc, o.id, o.mantenimiento, o.cuenta));
                            ++insertadas;
                        } catch (const base::VbError& e) {
                            ++r.errores;
                            error = e.Description();
                        }
                        continue;
                    }
                    // Every entry of the order that is not at its start moves there, its end with it.
                    for (const EntradaDeOrden& e : *it) {
                        if (e.desde == o.inicio) continue;
                        const qint64 largo =
                            e.desde.isValid() && e.hasta.isValid() ? qMax<qint64>(0, e.desde.secsTo(e.hasta)) : 0;
                        try {
                            db().AbreRecordset(
                                QStringLiteral(
                                    "update calendarevents set StartDateTime = ?, EndDateTime = ? where EventID = ?"),
                                QVariantList{o.inicio, o.inicio.addSecs(largo), e.eventId});
                            ++movidas;
                        } catch (const base::VbError& x) {
                            ++r.errores;
                            if (error.isEmpty()) error = x.Description();
                        }
                    }
                }
                // The sign is painted between two sets of orders; the operator's input waits.
                avanza(i);
            }
            t.commit();
            r.insertadas += insertadas;
            r.movidas += movidas;
        } catch (const base::VbError& e) {
            // The transaction could not begin, a look-up or the commit failed, or the database undid
            // it (a full disk, a lost link): what it held is not stored, and the run ends there with
            // the orders before it kept.
            if (error.isEmpty()) error = e.Description();
            ++r.errores;
            i = lista.size();
        }
        if (!error.isEmpty()) base::MsgBox(error, base::vb::OKOnly);
    }
    if (cartel) ui::gCartel().CartelCerrar();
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
