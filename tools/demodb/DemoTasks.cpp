/*
 * Fills the demo database with service orders and what hangs on them: tasks, state movements,
 * worked hours, supplies and stock issues. A first batch of tasks goes on a shared placeholder
 * order; then orders are made one at a time until the requested number of tasks is reached. Dates
 * are set relative to m_today, and a task's age decides its likely state, which in turn decides
 * its real dates, movements and hours. Supplies pass through m_stock to get their lots. Some
 * finished orders are queued in m_toInvoice and those near today in m_calendarOrders.
 */
#include "tools/demodb/DemoGeneratorInternal.h"
#include "tools/demodb/DemoNames.h"

#include <algorithm>

namespace demodb::detail {

// ----- work orders, tasks, worked hours, state movements -------------------------------

namespace {

// minutes is the usual duration and rate the hourly price with VAT included, which is why the
// inserts divide it by 1.21 for the column without VAT.
struct TaskType {
    QString id;
    QString description;
    int minutes;
    double rate;
};

const QList<TaskType>& taskTypes() {
    static const QList<TaskType> v = {
        {code4(1), "MANTENIMIENTO PREVENTIVO DE AIRE ACONDICIONADO SPLIT", 90, 18000},
        {code4(2), "REPARACION DE EQUIPO DE REFRIGERACION COMERCIAL", 120, 24000},
        {code4(3), "CARGA DE GAS REFRIGERANTE R410A", 60, 15000},
        {code4(4), "INSTALACION DE EQUIPO SPLIT HASTA 6000 FRIGORIAS", 240, 38000},
        {code4(5), "LIMPIEZA DE FILTROS Y SERPENTINAS", 45, 10000},
        {code4(6), "DIAGNOSTICO Y PRESUPUESTO", 60, 12000},
        {code4(7), "SERVICE DE CAMARA FRIGORIFICA", 180, 30000},
        {code4(8), "CAMBIO DE COMPRESOR", 300, 45000},
        {code4(9), "VISITA TECNICA DE EMERGENCIA", 90, 28000},
        {code4(10), "CONTROL DE PERDIDAS CON DETECTOR ELECTRONICO", 60, 14000},
        {code4(11), "MANTENIMIENTO DE CALDERA", 120, 20000},
    };
    return v;
}

} // namespace

// Picks a state that suits the start date. Weights pair with the list by position: for a start
// more than 14 days ago, state 5 has 65 chances in 100, state 7 has 18 and state 6 has 9.
int Generator::stateFor(const QDate& start, int index) {
    if (index < 7) return index + 1; // every state appears, whatever the size
    const qint64 age = start.daysTo(m_today);
    if (age > 14) return QList<int>{5, 7, 6, 4, 3}.at(m_rng.weighted({65, 18, 9, 5, 3}));
    if (age > 0) return QList<int>{3, 5, 4, 2, 1}.at(m_rng.weighted({35, 35, 12, 12, 6}));
    // Reached for a start today or later, so none of the closing states 5, 6 and 7 can come up
    // here.
    return QList<int>{1, 2, 3}.at(m_rng.weighted({50, 45, 5}));
}

// m_customers must be filled before this runs, as every order picks one. The data depends on the
// sequence of draws from m_rng, so adding, removing or moving a draw changes all the rows
// generated after it, even with the same seed.
void Generator::makeOrdersAndTasks() {
    BatchInsert order(
        m_db, "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
              "NOMBRE, COMENTARIOS, DOMICILIO, LOCALIDAD, CODIGOMANT, MATRICULA, MODELO, IMPORTE, IDTECNICO, "
              "IDVENDEDOR, FECHAESTINICIO, FECHAESTFIN, FECHAFINALIZACION, ANULADA, FINALIZADA, USUARIO, "
              "TELEFONO, CONDICIONIVA, ImporteServicios, ImporteInsumos, Importe_S_IVA, AlicIva, ImporteIVA, NetoGravado, "
              "UNEGOCIO, APROBADO, DOCUMENTOTIPO, DOCUMENTONUMERO, FechaHora_Grabacion, FechaHora_Modificacion) "
              "VALUES ('OT',?,0,?,?,'X',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,21,?,?,?,1,'1',?,?,?)");
    BatchInsert task(m_db, "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, DESCRIPCION, "
                         "DESCRIPCIONADICIONAL, HORAS, VALORHORA, VALORHORA_S_IVA, TOTAL, IDTECNICO, IDTECNICO2, USUARIO, "
                         "PRIORIDAD, FECHAESTINICIO, FECHAESTFIN, FECHAREALINICIO, FECHAREALFIN, IDESTADO) "
                         "VALUES ('OT',?,0,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    BatchInsert diary(m_db, "INSERT INTO V_MV_DIARIOS (IDDIARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, MATRICULA, "
                          "IDTECNICO, IDTECNICO2, IDTAREA, DESCRIPCION, OBSERVACIONES, FECHAINICIO, FECHAFIN, MINUTOS, "
                          "USUARIO, PRIORIDAD) VALUES (?,'OT',?,0,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    BatchInsert status(m_db, "INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, "
                           "USUARIO, CUENTA, OBSERVACIONES, SECUENCIA, IdTecnico) VALUES (?,?,'OT',?,?,?,?,?,?,?,?,?)");
    BatchInsert supply(m_db,
                     "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDARTICULO, DESCRIPCION, "
                     "IDUNIDAD, IDUNIDADBASE, CANTIDAD, CANTIDADUD, IMPORTE, IMPORTE_S_IVA, TOTAL, ALICIVA, IDLISTA, "
                     "IDDEPOSITO) VALUES ('OT',?,0,?,?,?,?,?,?,?,?,?,?,21,'   1','   1')");
    BatchInsert stock(
        m_db,
        "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, IDDEPOSITO, IDARTICULO, "
        "Descripcion, IdUnidad, CANTIDAD, CantidadUD, IdUnidadBase, IdMotivoStock, PrecioVenta, Costo, "
        "IdTecnico, UNEGOCIO, NroLote, ControladoPor, IdOrigen) VALUES (?,?,0,?,?,'   1',?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Statement schedule(m_db,
                       "INSERT INTO V_MV_CRONOGRAMA (Cuenta, CodigoMant, IdComprobante, IdComprobanteOrigen, Frecuencia, "
                       "CADA, Fecha_Inicio, Repeticiones, Total_Repeticiones, Principal, usuarios_si_fin, Medidas, "
                       "solodiaslaborables, finalizado, actualizado) VALUES (?,?,?,NULL,'M',?,?,?,0,1,'',?,1,0,0)");

    BatchInsert control(m_db, "INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA) VALUES (?,?,?,?)");

    static const QList<int> prio = {1, 2, 3, 4};
    const QList<TaskType>& types = taskTypes();
    // One task in 50 with a minimum of three: 1000 tasks give 20, while 100 would give 2 and so
    // get 3. taskIndex runs on through both loops, so these count towards m_opt.tasks.
    const int placeholderTasks = std::max(3, m_opt.tasks / 50);
    int taskIndex = 0;
    int diaryNo = 0;
    int schedules = 0;

    // Tasks that still hang on the placeholder order (new, not yet saved with an order).
    for (int i = 0; i < placeholderTasks && taskIndex < m_opt.tasks; ++i, ++taskIndex) {
        const TaskType& t = m_rng.pick(types);
        const QDateTime start = workTime(m_today.addDays(m_rng.between(0, 10)));
        // They all share one order id, so SECUENCIA comes from i to tell them apart. They are in
        // state 1, with no real start or end. TOTAL is the hourly rate times the hours: 18000 for
        // 90 minutes gives 27000.
        task.add({QStringLiteral("999000000000X"), i + 1, t.id, t.description, QVariant(), t.minutes, t.rate,
                  round2(t.rate / 1.21), round2(t.rate * t.minutes / 60.0), code4(m_rng.between(1, 6)), QVariant(), user(),
                  prio.at(m_rng.weighted({15, 35, 40, 10})), iso(start), iso(start.addSecs(t.minutes * 60)), QVariant(),
                  QVariant(), code4(1)});
        ++m_res.tasks;
    }

    // Every pass adds at least one task, because nTasks is 1 or more and is capped at what
    // remains. The loop therefore ends exactly on the requested number.
    while (taskIndex < m_opt.tasks) {
        Customer& c = m_customers[m_rng.below(static_cast<int>(m_customers.size()))];
        // A customer may have no units. The pointer is then null, and every later use has to test
        // it and store NULL, an empty text or a dash.
        const Unit* unitPtr = c.units.isEmpty() ? nullptr : &c.units.at(m_rng.below(static_cast<int>(c.units.size())));
        const int number = ++m_lastOt;
        const QString id = QStringLiteral("0001") + num8(number) + QLatin1Char('X');
        // Most orders are recent; some are planned ahead.
        const int offset = m_rng.weighted({45, 30, 15, 10}) == 0 ? -m_rng.between(15, 180)
                           : m_rng.weighted({1, 1}) == 0         ? -m_rng.between(0, 14)
                                                                 : m_rng.between(0, 30);
        // The order is dated up to three days before its first task, and never after today. A
        // start 20 days ahead gives an order dated today or up to three days ago; a start 10 days
        // ago gives one 10 to 13 days old.
        const QDate orderDate = m_today.addDays(std::min(offset, 0) - m_rng.between(0, 3));
        const QDate firstStart = m_today.addDays(offset);
        const QString unitCode = m_rng.chance(85) ? code4(1) : code4(2);
        const int nTasks = std::min(1 + m_rng.weighted({35, 30, 20, 10, 5}), m_opt.tasks - taskIndex);
        const QString tech = code4(m_rng.between(1, 6));
        const QString fault = QString::fromUtf8(m_rng.pick(faultNotes()));

        double net = 0;
        // What the order's amounts are made of once a task of it is saved: each line's amount
        // without VAT counted once, plus the supplies.
        double services = 0;
        // allFinal stays true only if every task ends in state 5, 6 or 7. Together with lastEnd
        // these decide, after the loop, whether the order is closed and when.
        bool allFinal = true, anyCancelled = false;
        QDateTime lastEnd;
        QDate day = firstStart;
        for (int s = 1; s <= nTasks; ++s, ++taskIndex) {
            const TaskType& t = m_rng.pick(types);
            const QDateTime start = workTime(day);
            const int minutes = t.minutes * (m_rng.chance(20) ? 2 : 1);
            // The state follows this task's own day, not the order's first one, so a single order
            // can mix finished tasks with pending ones.
            const int state = stateFor(day, taskIndex);
            const int priority = taskIndex < 11 ? (taskIndex % 4) + 1 : prio.at(m_rng.weighted({15, 35, 40, 10}));
            // State 6 is final but not started, as its path goes straight from 1 to 6. Such a task
            // gets no real start and no worked hours.
            const bool started = state == 3 || state == 4 || state == 5 || state == 7;
            const bool final = state == 5 || state == 6 || state == 7;
            const int worked = minutes + m_rng.between(-15, 45);
            const QDateTime realEnd = start.addSecs(std::max(15, worked) * 60);
            const QString tech2 = m_rng.chance(20) ? code4(m_rng.between(1, 6)) : QString();
            const QString taskTech = s == 1 ? tech : code4(m_rng.between(1, 6));
            const double total = round2(t.rate * minutes / 60.0);
            // The two sums measure different things. A 90-minute task at 18000 adds 27000 to net,
            // which goes to the pending invoice, and 14876.03 to services, which goes into the
            // order's amounts.
            net += total;
            services += round2(t.rate / 1.21);
            allFinal = allFinal && final;
            anyCancelled = anyCancelled || state == 6;
            // The latest end has to be searched for, because several tasks can fall on the same
            // day and the last in sequence needn't finish last.
            if (final && (!lastEnd.isValid() || realEnd > lastEnd)) lastEnd = realEnd;
            const QString note = m_rng.chance(30) ? QStringLiteral("{\\rtf1\\ansi\\deff0 %1\\par Equipo: %2\\par}")
                                                        .arg(fault, unitPtr ? unitPtr->model : QStringLiteral("-"))
                                                  : QString();
            task.add({id, s, t.id, t.description, note.isEmpty() ? QVariant() : QVariant(note), minutes, t.rate,
                      round2(t.rate / 1.21), total, taskTech, tech2.isEmpty() ? QVariant() : QVariant(tech2), user(),
                      priority, iso(start), iso(start.addSecs(minutes * 60)), started ? QVariant(iso(start)) : QVariant(),
                      final ? QVariant(iso(realEnd)) : QVariant(), code4(state)});
            ++m_res.tasks;

            // state movements along the allowed transitions, from pending to the task's state
            static const QList<QList<int>> paths = {{},           {1},          {1, 2}, {1, 2, 3},
                                                    {1, 2, 3, 4}, {1, 2, 3, 5}, {1, 6}, {1, 2, 3, 5, 7}};
            // Indexed by the state itself, with an empty entry for 0. State 7 gives the movements
            // 1, 2, 3, 5, 7, so a new state needs its path added at the matching position.
            const QList<int>& path = paths.at(state);
            for (int k = 0; k < path.size(); ++k) {
                const int st = path.at(k);
                // States 1 and 2 are dated on the order's day, 3 at the start of the task and the
                // closing ones at its real end. State 4 falls halfway: minutes * 30 is half the
                // duration in seconds, so 45 minutes into a task of 90.
                QDateTime when = st == 1   ? dt(orderDate, QTime(9, 0))
                                 : st == 2 ? dt(orderDate, QTime(9, 30))
                                 : st == 3 ? start
                                           : (final ? realEnd : start.addSecs(minutes * 30));
                if (st == 7) when = realEnd.addDays(2);
                // Nobody records a change of state ahead of time: a movement dated after the moment
                // the demo is used would stay the line's latest, whatever is recorded later that day.
                // Held at the start of the demo's working day, the path keeps its order by number.
                if (when > dt(m_today, QTime(8, 0))) when = dt(m_today, QTime(8, 0));
                // Movements are numbered separately for each business unit. The increasing number
                // is what still orders movements that share the same time.
                status.add({++m_movement[unitCode], unitCode, id, t.id, code4(st), iso(when), user(), c.code,
                            st == 1 ? QVariant(QStringLiteral("Alta de la tarea")) : QVariant(), s, taskTech});
            }

            // worked hours of tasks that were worked on
            if (started && start.date() <= m_today) {
                // A quarter of the worked tasks are split into two consecutive entries. With 135
                // minutes worked, each gets 67 by integer division and the second starts where the
                // first ends.
                const int parts = m_rng.chance(25) ? 2 : 1;
                for (int p = 0; p < parts; ++p) {
                    const int mins = std::max(15, worked / parts);
                    const QDateTime from = start.addSecs(p * mins * 60);
                    diary.add({++diaryNo, id, isoDay(from.date()), c.code, unitPtr ? QVariant(unitPtr->plate) : QVariant(),
                               taskTech, tech2.isEmpty() ? QVariant() : QVariant(tech2), t.id, t.description,
                               p == 0 ? QVariant(QStringLiteral("{\\rtf1\\ansi %1}").arg(fault)) : QVariant(), iso(from),
                               iso(from.addSecs(mins * 60)), mins, user(), priority});
                    // Counts diary entries, not hours or minutes.
                    ++m_res.workedHours;
                }
            }
            // The next task starts zero to two days later. This also runs after the last task, so
            // the order's estimated end can fall up to two days past it.
            day = day.addDays(m_rng.between(0, 2));
        }

        // supplies used on some orders, with their stock movements
        double supplies = 0;
        // Holds pointers into the list returned by articles(). They travel on with the pending
        // invoice, so that list must outlive m_toInvoice.
        QList<SupplyLine> supplyLines;
        if (m_rng.chance(30)) {
            const int lines = m_rng.between(1, 3);
            for (int l = 1; l <= lines; ++l) {
                const Article& a = m_rng.pick(articles());
                // Articles counted in units go one at a time; those measured otherwise take 1 to
                // 4.
                const double qty = QString::fromLatin1(a.unit) == QLatin1String("UN") ? 1 : m_rng.between(1, 4);
                const double amount = round2(a.price * qty);
                supplies += amount;
                supplyLines.append({&a, qty});
                // IMPORTE and IMPORTE_S_IVA are the unit's price with and without VAT; TOTAL is the
                // line's, IMPORTE times CANTIDAD.
                const double unitWithVat = round2(a.price * 1.21);
                // With a price of 1000 and a quantity of 3, the row holds 1210, 1000 and a TOTAL
                // of 3630, while supplies grows by the 3000 without VAT.
                supply.add({id, l, QString::fromUtf8(a.id), QString::fromUtf8(a.description), QString::fromLatin1(a.unit),
                            QString::fromLatin1(a.unit), qty, qty, unitWithVat, a.price, round2(unitWithVat * qty)});
                // For an order planned ahead the issue is dated today, so no stock movement lies
                // in the future.
                const QDate used = firstStart <= m_today ? firstStart : m_today;
                // This call also tells the stock book what was used, so that finish() can create a
                // matching receipt. Writing a stock row without it would leave the issue
                // uncovered.
                const Lot lot = m_stock.take(QString::fromUtf8(a.id), qty, used);
                stock.add({QStringLiteral("OT"), id, l, isoDay(used), QString::fromUtf8(a.id),
                           QString::fromUtf8(a.description), QString::fromLatin1(a.unit), -qty, -qty,
                           QString::fromLatin1(a.unit), code4(4), a.price, a.cost, tech, unitCode, lot.number,
                           lot.controlledBy.isEmpty() ? QVariant() : QVariant(lot.controlledBy),
                           lot.origin.isEmpty() ? QVariant() : QVariant(lot.origin)});
            }
        }
        net += supplies;
        // The order's amounts agree with its lines as a task save recomputes them (the VAT at 21%).
        const double orderNet = round2(services) + round2(supplies);
        const double orderVat = orderNet * 21 / 100.0;
        // A cancelled task alone doesn't cancel the order. All its tasks must be final, at least
        // one in state 6, and then half of such orders are cancelled while the others count as
        // finished.
        const bool cancelled = anyCancelled && allFinal && m_rng.chance(50);
        const bool finished = allFinal && !cancelled;
        // Written after the tasks and supplies because the amounts, the flags and the closing date
        // are known only once those loops are done.
        order.add({id,
                   QStringLiteral("0001"),
                   num8(number),
                   isoDay(orderDate),
                   c.code,
                   c.name,
                   fault,
                   c.address,
                   c.locality,
                   unitPtr ? QVariant(unitPtr->code) : QVariant(),
                   unitPtr ? QVariant(unitPtr->plate) : QVariant(),
                   unitPtr ? QVariant(unitPtr->model) : QVariant(),
                   orderNet + orderVat,
                   tech,
                   c.seller,
                   iso(dt(firstStart, QTime(8, 0))),
                   iso(dt(day, QTime(18, 0))),
                   finished && lastEnd.isValid() ? QVariant(iso(lastEnd)) : QVariant(),
                   cancelled ? 1 : 0,
                   finished ? 1 : 0,
                   user(),
                   c.phone,
                   c.vat,
                   round2(services),
                   round2(supplies),
                   orderNet,
                   orderVat,
                   orderNet,
                   unitCode,
                   c.cuit,
                   iso(dt(orderDate, QTime(9, 0))),
                   iso(dt(orderDate, QTime(9, 0)))});
        // Splits the id back into its parts: 000100000012X gives 0001, 00000012 and X.
        control.add({QStringLiteral("OT"), id.left(4), id.mid(4, 8), id.right(1)});
        ++m_res.orders;

        // Only finished orders can be invoiced, and 60 in 100 of them are. The supplies are moved
        // rather than copied, so supplyLines mustn't be read after this block.
        if (finished && lastEnd.isValid() && m_rng.chance(60)) {
            PendingInvoice p{c.code, id, lastEnd.date(), net, unitCode, c.seller, c.vat, c.name, c.cuit, {}};
            p.supplies = std::move(supplyLines);
            m_toInvoice << p;
        }
        // At most 12 schedules are made, and only for orders with a unit. The random draw comes
        // last in the condition, so it is skipped, and the sequence of draws changes, when an
        // earlier test fails.
        if (unitPtr && schedules < 12 && m_rng.chance(5)) {
            ++schedules;
            schedule.run({c.code, unitPtr->code, id, m_rng.chance(50) ? 3 : 6, isoDay(orderDate), 4, "H"});
        }
        // Keeps the calendar to starts from two weeks back to 30 days ahead, which leaves out the
        // older orders.
        if (firstStart >= m_today.addDays(-14) && firstStart <= m_today.addDays(30))
            m_calendarOrders << CalendarOrder{
                id, c.code, c.name, unitPtr ? unitPtr->code : QString(), dt(firstStart, QTime(10, 0)), fault};
    }
}

} // namespace demodb::detail
