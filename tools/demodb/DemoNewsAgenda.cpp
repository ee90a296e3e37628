/*
 * Fills the demo data that surrounds the orders: news, calendar, day agenda, memos, alerts, map
 * tables and mail, then the closing counters and the pending notifications. The methods draw on
 * the Generator's shared customers, calendar orders, random source and result counts, so customers
 * and orders have to be in place first. closeBooks copies out counters and sums the ledger, and
 * therefore belongs after the sales and purchases. readNoticeStates leaves the latest state of the
 * first calendar orders in m_calendarOrders, where makeNotifications picks it up and writes
 * through another connection, m_st.
 */
#include "tools/demodb/DemoGeneratorInternal.h"
#include "tools/demodb/DemoNames.h"

#include "schema/Procedures.h"

#include <QHash>
#include <algorithm>

namespace demodb::detail {

// ----- news, calendar, day agenda ------------------------------------------------------

void Generator::makeNews() {
    // The inserts have a function of their own, so the batch object is already destroyed when the
    // updates below run. The updates fill keys only for rows that are in the table by then.
    makeNewsRows();
    // The list's sort keys, as the program writes them for rows that lack them.
    schema::sqlite::exec(
        m_db, "UPDATE MV_AGENDANOVEDADES SET ORDEN_PRIORIDAD = lista_clave(CASE WHEN PRIORIDAD > 0 THEN PRIORIDAD END), "
              "ORDEN_PARA = lista_clave(PARA), ORDEN_DETALLE = lista_clave_renglon(DETALLE), "
              "ORDEN_USUARIO = lista_clave(USUARIO), ORDEN_NUMERO = lista_clave(Numero) WHERE ORDEN_NUMERO IS NULL");
    // These keys come from descriptions in other tables. Codes are padded with blanks, so the task
    // and status codes are trimmed on both sides of the comparison, and the account code on the
    // news side. One missing key is enough for a row to be chosen, and all three are then written
    // again.
    schema::sqlite::exec(
        m_db, "UPDATE MV_AGENDANOVEDADES SET ORDEN_CUENTA = lista_clave((SELECT C.DESCRIPCION FROM MA_CUENTAS C "
              "WHERE C.CODIGO = LTRIM(RTRIM(MV_AGENDANOVEDADES.CUENTA)))), "
              "ORDEN_TAREA = lista_clave((SELECT T.DESCRIPCION FROM V_TA_TAREAS T "
              "WHERE LTRIM(RTRIM(T.IDTAREA)) = LTRIM(RTRIM(MV_AGENDANOVEDADES.IDTAREA)))), "
              "ORDEN_ESTADO = lista_clave(CodigoEstado, (SELECT S.DESCRIPCION FROM V_TA_STATUS S "
              "WHERE LTRIM(RTRIM(S.CODIGOESTADO)) = LTRIM(RTRIM(MV_AGENDANOVEDADES.CodigoEstado)))) "
              "WHERE ORDEN_CUENTA IS NULL OR ORDEN_TAREA IS NULL OR ORDEN_ESTADO IS NULL");
}

// Each row takes a random customer and a moment in the last four months. The fault note goes into
// the %1 of the chosen text.
void Generator::makeNewsRows() {
    BatchInsert news(m_db,
                   "INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio, FECHAHORA, USUARIO, PARA, CUENTA, IDTAREA, DETALLE, "
                   "INICIO, FIN, TIEMPO, CodigoEstado, PRIORIDAD, CodigoMant) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    static const QList<QString> newsTasks = {code4(1), code4(5), code4(6), code4(9), code4(12)};
    static const QList<QString> texts = {QStringLiteral("Llamó el cliente: %1"), QStringLiteral("Reclamo por garantía. %1"),
                                         QStringLiteral("Solicita visita técnica. %1"),
                                         QStringLiteral("Consulta por mantenimiento programado. %1"),
                                         QStringLiteral("Se coordinó la visita con el encargado. %1")};
    // A small run still gets 30 rows: 80 tasks would give 20 and are raised to 30, while 400 tasks
    // give 100.
    const int count = std::max(30, m_opt.tasks / 4);
    // News numbers count up separately per unit. Reading an unseen key with [] inserts a zero, so
    // the first row of each unit gets number 1.
    QHash<QString, int> numbers;
    for (int i = 0; i < count; ++i) {
        const Customer& c = m_customers.at(m_rng.below(static_cast<int>(m_customers.size())));
        const QString unit = m_rng.chance(85) ? code4(1) : code4(2);
        const QDateTime when =
            dt(m_today.addDays(-m_rng.between(0, 120)), QTime(m_rng.between(8, 18), m_rng.between(0, 59)));
        const bool timed = m_rng.chance(30);
        // The length is drawn even for an untimed row, so that choice does not shift the draws
        // that follow. It has to stay under 24 hours, because the QTime used for TIEMPO wraps at
        // midnight; 5400 seconds becomes 01:30:00.
        const int secs = m_rng.between(120, 5400);
        // The test for units comes first because first() needs a non-empty list. It also means
        // that a customer without units uses up no random draw here.
        const QString mant = !c.units.isEmpty() && m_rng.chance(40) ? c.units.first().code : QString();
        // Values inside the braces are evaluated left to right, so the draws happen in column
        // order; moving a column changes the data a given random sequence produces. INICIO, FIN
        // and TIEMPO are filled together or left null together.
        news.add({++numbers[unit], unit, iso(when), user(), m_rng.chance(50) ? QVariant(user()) : QVariant(QString()),
                  c.code, m_rng.pick(newsTasks), m_rng.pick(texts).arg(QString::fromUtf8(m_rng.pick(faultNotes()))),
                  timed ? QVariant(iso(when)) : QVariant(), timed ? QVariant(iso(when.addSecs(secs))) : QVariant(),
                  timed ? QVariant(QTime(0, 0).addSecs(secs).toString(QStringLiteral("HH:mm:ss"))) : QVariant(),
                  code4(QList<int>{1, 3, 5}.at(m_rng.weighted({40, 20, 40}))), 1 + m_rng.weighted({15, 35, 40, 10}),
                  mant.isEmpty() ? QVariant() : QVariant(mant)});
        ++m_res.news;
    }
}

// One statement serves three kinds of entry: the orders' visits, the people's appointments and a
// holiday. Only the visits carry the program's mark and an order number.
void Generator::makeCalendar() {
    Statement ev(m_db,
                 "INSERT INTO CalendarEvents (Subject, Location, Body, IsMeeting, IsPrivate, LabelID, BusyStatus, "
                 "ImportanceLevel, StartDateTime, EndDateTime, IsAllDayEvent, IsReminder, ReminderMinutesBeforeStart, "
                 "RecurrenceState, RecurrencePatternID, ScheduleID, TC, IdComprobante, Mantenimiento, Cuenta, NombreAgenda, "
                 "CustomPropertiesXMLData) VALUES (?,?,?,?,?,?,2,1,?,?,?,?,15,0,0,0,?,?,?,?,?,?)");
    // The orders' entries are the ones the program files for them when a task is saved, with the
    // mark by which it finds and replaces its own entry (and never the people's appointments).
    const QString marcaPrograma = QStringLiteral(
        "<CustomProperties><Property Name=\"EntradaAutomatica\" Type=\"bool\" Value=\"1\"/></CustomProperties>");
    // At most 2000 orders get an entry. The count is raised before the insert, so the 2001st order
    // ends the loop; the appointments and the holiday are written regardless.
    int n = 0;
    for (const CalendarOrder& o : m_calendarOrders) {
        if (++n > 2000) break;
        // The id is cut by position: 000100000012X shows as OT 0001-00000012. The three-argument
        // arg() replaces its places in one pass, so a percent sign in the name is not taken for
        // another placeholder. A visit lasts one hour, and its reminder is on only when it falls
        // today or later.
        ev.run({QStringLiteral("OT %1-%2 %3").arg(o.id.left(4), o.id.mid(4, 8), o.name), QString(), o.fault, 0, 0,
                1 + m_rng.below(5), iso(o.when), iso(o.when.addSecs(3600)), 0, o.when.date() >= m_today ? 1 : 0,
                QStringLiteral("OT"), o.id, o.unit.isEmpty() ? QVariant() : QVariant(o.unit), o.customer,
                QStringLiteral("QUORVEL"), marcaPrograma});
        ++m_res.events;
    }
    static const QList<QString> personal = {QStringLiteral("Reunión con proveedor"), QStringLiteral("Llamar al contador"),
                                            QStringLiteral("Revisión de stock"), QStringLiteral("Visita a cliente"),
                                            QStringLiteral("Capacitación técnica")};
    for (const QString& who : {QStringLiteral("ADMIN"), QStringLiteral("MGOMEZ"), QStringLiteral("JPEREZ")}) {
        for (int i = 0; i < 8; ++i) {
            const QDateTime when = dt(m_today.addDays(m_rng.between(-10, 20)), QTime(m_rng.between(9, 17), 0));
            // Appointments start on the hour and last a multiple of 1800 seconds, so a draw of 3
            // gives an hour and a half. The last value is empty, which keeps them apart from the
            // entries the program may replace.
            ev.run({m_rng.pick(personal), QStringLiteral("Oficina"), QString(), 0, m_rng.chance(20) ? 1 : 0, 0, iso(when),
                    iso(when.addSecs(1800 * m_rng.between(1, 4))), 0, when.date() >= m_today ? 1 : 0, QVariant(), QVariant(),
                    QVariant(), QVariant(), who, QStringLiteral("")});
            ++m_res.events;
        }
    }
    // a national holiday as an all-day event of the group agenda
    const QDate holiday(m_today.year(), 7, 9);
    // The end is the next midnight, so the event runs from 9 July 00:00 to 10 July 00:00 and
    // covers the whole day. The year is that of m_today, so the date may lie before or after it.
    ev.run({QStringLiteral("Feriado: Día de la Independencia"), QString(), QString(), 0, 0, 0, iso(dt(holiday, QTime(0, 0))),
            iso(dt(holiday.addDays(1), QTime(0, 0))), 1, 0, QVariant(), QVariant(), QVariant(), QVariant(),
            QStringLiteral("QUORVEL"), QStringLiteral("")});
    ++m_res.events;
}

// CrearAgenda has to run before the updates: they only change rows that already exist at exactly
// 09:00 and 14:00 today, and where no row matches they change nothing.
void Generator::makeDayAgenda() {
    schema::CrearAgenda(m_db, {m_today.toString(QStringLiteral("dd/MM/yyyy")), 30});
    schema::CrearAgenda(m_db, {m_today.toString(QStringLiteral("dd/MM/yyyy")), 30, QStringLiteral("ADMIN")});
    schema::sqlite::exec(m_db, "UPDATE MV_AGENDA SET MENSAJE = ? WHERE NOMBREAGENDA = 'QUORVEL' AND FECHA = ?",
                         {QStringLiteral("Entrega de equipos del proveedor"), iso(dt(m_today, QTime(9, 0)))});
    schema::sqlite::exec(m_db, "UPDATE MV_AGENDA SET MENSAJE = ? WHERE NOMBREAGENDA = 'QUORVEL' AND FECHA = ?",
                         {QStringLiteral("Reunión de coordinación de técnicos"), iso(dt(m_today, QTime(14, 0)))});
    Statement note(m_db,
                   "INSERT INTO MV_AGENDA (FECHA, MENSAJE, NOTASDELDIA, NOMBREAGENDA, FECHAALARMA) VALUES (?,?,?,?,?)");
    const QString stamp = dt(m_today, QTime(8, 30)).toString(QStringLiteral("dd/MM/yy HH:mm"));
    // In these rows MENSAJE holds the time stamp and the text goes to NOTASDELDIA. Only this first
    // note has an alarm, three days from today at 09:00; the others leave FECHAALARMA null.
    note.run({"1949-01-01 00:00:00", stamp, QStringLiteral("Renovar seguro de la camioneta"), QStringLiteral("QUORVEL"),
              iso(dt(m_today.addDays(3), QTime(9, 0)))});
    note.run({"1949-01-01 00:00:00", stamp, QStringLiteral("Pedir cotización de gas R410A"), QStringLiteral("QUORVEL"),
              QVariant()});
    note.run({"1949-01-02 00:00:00", stamp, QStringLiteral("Pagar alquiler del depósito"), QStringLiteral("QUORVEL"),
              QVariant()});
    note.run({"1949-01-01 00:00:00", stamp, QStringLiteral("Preparar liquidación de comisiones"), QStringLiteral("ADMIN"),
              QVariant()});
}

void Generator::makeMisc() {
    Statement memo(m_db, "INSERT INTO MV_AGENDAMEMO (fecha, De, Para, Asunto, Mensaje, FECHALEIDO) VALUES (?,?,?,?,?,?)");
    memo.run({iso(dt(m_today.addDays(-2), QTime(10, 0))), "MGOMEZ", "ADMIN", QStringLiteral("Cobranza pendiente"),
              QStringLiteral("Recordar llamar a los clientes con facturas vencidas."), QVariant()});
    // This is the only memo with a FECHALEIDO, so the list starts with both read and unread
    // messages.
    memo.run({iso(dt(m_today.addDays(-1), QTime(16, 20))), "ADMIN", "JPEREZ", QStringLiteral("Herramientas"),
              QStringLiteral("Pasar a retirar el detector de pérdidas nuevo."), iso(dt(m_today, QTime(8, 5)))});
    memo.run({iso(dt(m_today, QTime(8, 45))), "JPEREZ", "MGOMEZ", QStringLiteral("Nueva Novedad (Prioridad: Alta)"),
              QStringLiteral("Cliente sin servicio en la cámara frigorífica."), QVariant()});

    Statement alert(m_db, "INSERT INTO MV_ALERTA (CUENTA, ACTIVO, Mensaje) VALUES (?,?,?)");
    // The step of 7 spreads the alerts over the list: with 40 customers they go to positions 0, 7,
    // 14, 21 and 28. The fifth is inactive. With no customers the loop does not run, so the
    // remainder is never taken by zero.
    for (int i = 0; i < std::min<int>(5, m_customers.size()); ++i)
        alert.run({m_customers.at(i * 7 % m_customers.size()).code, i < 4 ? 1 : 0,
                   QStringLiteral("Cliente con deuda vencida: solicitar el pago antes de nuevos trabajos.")});

    Statement street(m_db, "INSERT OR IGNORE INTO MAPINFO_CALLES (STREET, LOCALIDAD) VALUES (?, ?)");
    Statement town(m_db, "INSERT OR IGNORE INTO MAPINFO_LOCALIDADES (LOCALIDAD, PARTIDO, Cod_postal) VALUES (?, ?, ?)");
    for (const Locality& l : localities()) {
        // Province code "0" gets CABA as its PARTIDO; elsewhere the locality's own name is
        // repeated there. OR IGNORE lets a row that breaks a unique key be dropped without
        // stopping the run.
        town.run({QString::fromLatin1(l.name),
                  QString::fromLatin1(l.province) == QLatin1String("0") ? "CABA" : QString::fromLatin1(l.name),
                  QString::fromLatin1(l.postalCode)});
        // Each street is drawn anew for each locality, so the same street can appear in several of
        // them.
        for (const char* st : streets())
            if (m_rng.chance(30)) street.run({upperAscii(QString::fromUtf8(st)), QString::fromLatin1(l.name)});
    }

    Statement mail(m_db, "INSERT INTO V_MA_EMAILMOV (DE, PARA, ASUNTO, MENSAJE, CODIGOACTIVADOR, FECHAHORA, USUARIO, TC, "
                         "IDCOMPROBANTE, STATUS, CUENTA, TIPO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    // Account statements: every month, to a third of the customers in turn.
    for (int i = 0; i < m_customers.size(); ++i) {
        const Customer& c = m_customers.at(i);
        // Starting at i % 3 and stepping by 3 gives each customer two statements. Customer 4 gets
        // months 1 and 4, sent 34 and 124 days ago; the i % 28 part spreads the sending days
        // within a month.
        for (int month = i % 3; month < 6; month += 3) {
            const QDate sent = m_today.addDays(-30 * month - i % 28);
            mail.run({"servicio@frioaustral.com.ar", QStringLiteral("contacto%1@correo.com.ar").arg(i + 1),
                      QStringLiteral("Resumen de cuenta"), QStringLiteral("Adjuntamos el resumen de su cuenta corriente."),
                      "", iso(dt(sent, QTime(11, 0))), "ADMIN", QVariant(), QVariant(), QStringLiteral("ENVIADO"), c.code,
                      QStringLiteral("SALDO")});
        }
    }
}

// Run this after the last document and ledger row are written: numbers used later would not be in
// the counters, nor later entries in the totals. In the daily totals a debit of 1210 and a credit
// of 200 on one account, day and unit give a SALDO of 1010. The insert does not clear the table
// first, so it is meant to run once.
void Generator::closeBooks() {
    schema::sqlite::exec(m_db, "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = ? WHERE CODIGO = 'OT' AND TALONARIO = 1", {m_lastOt});
    // Invoices keep two counters, one for each letter, while the other documents here have a
    // single one in the column of their own letter.
    schema::sqlite::exec(m_db,
                         "UPDATE V_TA_CPTE SET A_ULTIMO_NRO = ?, B_ULTIMO_NRO = ? WHERE CODIGO = 'FC' AND TALONARIO = 1",
                         {m_lastFcA, m_lastFcB});
    schema::sqlite::exec(m_db, "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = ? WHERE CODIGO = 'CB' AND TALONARIO = 1", {m_lastCb});
    schema::sqlite::exec(m_db, "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = ? WHERE CODIGO = 'PG' AND TALONARIO = 1", {m_lastPg});
    schema::sqlite::exec(m_db, "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = ? WHERE CODIGO = 'NP' AND TALONARIO = 1", {m_lastNp});
    schema::sqlite::exec(m_db, "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = ? WHERE CODIGO = 'PR' AND TALONARIO = 1", {m_lastPr});
    schema::sqlite::exec(m_db, "UPDATE V_TA_CPTE SET R_ULTIMO_NRO = ? WHERE CODIGO = 'RM' AND TALONARIO = 1", {m_lastRm});
    schema::sqlite::exec(m_db, "UPDATE v_ta_ctrl_chequeras SET UltimoNro = ? WHERE CuentaBanco = '1110300001'",
                         {m_lastCheque});
    // Daily account totals, from the ledger.
    schema::sqlite::exec(m_db, "INSERT INTO AC_CUENTASDIARIO (CUENTA, FECHA, UNEGOCIO, DEBE, HABER, SALDO) "
                               "SELECT CUENTA, FECHA, UNEGOCIO, "
                               "SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE 0 END), "
                               "SUM(CASE WHEN [DEBE-HABER] = 'H' THEN IMPORTE ELSE 0 END), "
                               "SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE -IMPORTE END) "
                               "FROM MV_ASIENTOS GROUP BY CUENTA, FECHA, UNEGOCIO");
}

// ----- statistics: pending notifications ----------------------------------------------

namespace {
// Pending notifications the demo company starts with: one for each of the first orders on the calendar.
constexpr int kNotices = 6;
} // namespace

// The notices name the state each order's movements leave it in, by the order every list of the
// program takes as the latest (time, then movement number), and the technician who moved it.
void Generator::readNoticeStates() {
    // Works on the first orders of the calendar, as makeNotifications does, so both loops must
    // keep the same limit. The order is taken by reference because the result is stored in it.
    for (int i = 0; i < kNotices && i < m_calendarOrders.size(); ++i) {
        CalendarOrder& o = m_calendarOrders[i];
        const QList<QVariantList> r = schema::sqlite::rows(
            m_db,
            "SELECT S.IDESTADO, E.DESCRIPCION, S.IdTecnico FROM V_MV_STATUS S LEFT JOIN V_TA_STATUS E ON "
            "E.CODIGOESTADO = S.IDESTADO WHERE S.TC = 'OT' AND S.IDCOMPROBANTE = ? ORDER BY S.FECHAHORA DESC, "
            "S.NROMOV DESC LIMIT 1",
            {o.id});
        // An order without movements keeps its state as it was. The left join still returns a
        // movement whose state has no description; the state is then empty, and makeNotifications
        // passes over that order too.
        if (r.isEmpty()) continue;
        o.state = r.first().value(1).toString().trimmed();
        o.stateTechnician = r.first().value(2).toString().trimmed();
    }
}

// Needs readNoticeStates to have run, since it takes both the state and the technician from the
// calendar orders.
void Generator::makeNotifications() {
    static const QStringList names = {"JUAN PEREZ",      "CARLOS RODRIGUEZ", "LUCAS FERNANDEZ",
                                      "MATIAS GONZALEZ", "DIEGO LOPEZ",      "SERGIO MARTINEZ"};
    Statement n(m_st, "INSERT INTO MA_NOTIFICACIONES_AGENDA (FECHAHORA, DBNAME, TecnicoDestino, idTECNICO, Tecnico, "
                      "idTECNICO1, Tecnico1, TC, NroComprobante, IdComplemento, Estado, Cliente) "
                      "VALUES (?,?,?,?,?,?,?,'OT',?,0,?,?)");
    for (int i = 0; i < kNotices && i < m_calendarOrders.size(); ++i) {
        const CalendarOrder& o = m_calendarOrders.at(i);
        if (o.state.isEmpty()) continue; // an order nobody moved has no change to tell
        // addressed to the technicians of the demo's users: "   6" (ADMIN) and "   1" (JPEREZ)
        const int to = i % 2 == 0 ? 6 : 1;
        // told by the technician who moved the order, when that is someone else
        bool ok = false;
        int from = o.stateTechnician.toInt(&ok);
        // The stored technician is used only if it is a number from 1 to 6 and not the addressee.
        // Otherwise the sender is 2 + i % 4, which stays between 2 and 5 and so can never equal 1
        // or 6. The range also protects the names.at(from - 1) below.
        if (!ok || from < 1 || from > names.size() || from == to) from = 2 + (i % 4);
        // Notices are stamped an hour apart, from 08:15 for the first order to 13:15 for the
        // sixth.
        n.run({iso(dt(m_today, QTime(8 + i, 15))), m_opt.name, code4(to), code4(from), names.at(from - 1), code4(to),
               names.at(to - 1), o.id, o.state, o.customer});
    }
}

} // namespace demodb::detail
