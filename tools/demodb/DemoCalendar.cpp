// Recurring appointments of the demo company: the weekly meeting of the technicians (with one
// occurrence moved and one cancelled), the monthly preventive visits of the maintenance contracts,
// the accountant's monthly meeting, the daily cash closing and the yearly renewal of the vans'
// insurance.
#include "tools/demodb/DemoAreas.h"

namespace demodb {

namespace {

// The four words of a recurrence rule, packed as the calendar control packs them: type (1 daily,
// 2 weekly, 3 monthly on a day, 4 monthly on the Nth weekday, 5 yearly on a date), interval, day
// or which, and the day mask (Sunday 1 ... Saturday 64) with the month in bits 8-11.
struct Rule {
    int type, interval, day, mask;
};

enum EndMethod { EndByDate = 0, EndAfterOccurrences = 1, NoEnd = 2 };

class Writer {
public:
    explicit Writer(sqlite3* db)
        : m_event(db, "INSERT INTO CalendarEvents (Subject, Location, Body, IsMeeting, IsPrivate, LabelID, BusyStatus, "
                      "ImportanceLevel, StartDateTime, EndDateTime, IsAllDayEvent, IsReminder, ReminderMinutesBeforeStart, "
                      "RecurrenceState, RecurrencePatternID, RExceptionStartTimeOrig, RExceptionEndTimeOrig, "
                      "ISRecurrenceExceptionDeleted, Mantenimiento, Cuenta, NombreAgenda) "
                      "VALUES (?,?,'',?,0,?,2,1,?,?,?,?,15,?,?,?,?,?,?,?,?)"),
          m_pattern(
              db, "INSERT INTO CalendarRecurrencePatterns (MasterEventID, EventStartTime, EventDuration, PatternStartDate, "
                  "PatternEndMethod, PatternEndDate, PatternEndAfterOccurrences, OptionsData1, OptionsData2, "
                  "OptionsData3, OptionsData4, CustomPropertiesXMLData) VALUES (?,?,?,?,?,?,?,?,?,?,?,'')"),
          m_link(db, "UPDATE CalendarEvents SET RecurrencePatternID = ? WHERE EventID = ?") {}

    // A series: its master event and its pattern. Returns the pattern's identifier.
    qint64 series(const QString& subject, const QString& location, const QDateTime& start, int minutes, bool allDay,
                  const Rule& rule, EndMethod end, const QDate& endDate, int occurrences, const QString& agenda,
                  const QVariant& unit = QVariant(), const QVariant& account = QVariant(), int label = 0) {
        // A master's stored span covers its whole series, as the calendar stores it, so a read by
        // span finds it on every day the series touches: to the end date's occurrence end, or to
        // the calendar's "no end" date.
        const QDateTime spanEnd = end == NoEnd ? QDateTime(QDate(4501, 1, 1), QTime(0, 0))
                                               : QDateTime(endDate, start.time()).addSecs(minutes * 60);
        m_event.run({subject, location, 0, label, iso(start), iso(spanEnd), allDay ? 1 : 0, allDay ? 0 : 1, 1, 0, QVariant(),
                     QVariant(), QVariant(), unit, account, agenda});
        const qint64 master = m_event.lastInsertId();
        m_pattern.run({master, iso(start), minutes, isoDay(start.date()), int(end), isoDay(endDate), occurrences, rule.type,
                       rule.interval, rule.day, rule.mask});
        const qint64 pattern = m_pattern.lastInsertId();
        m_link.run({pattern, master});
        ++written;
        return pattern;
    }

    // An occurrence of a series moved to another time, or deleted.
    void exception(qint64 pattern, const QString& subject, const QDateTime& original, const QDateTime& moved, int minutes,
                   bool deleted, const QString& agenda) {
        m_event.run({subject, QStringLiteral("Taller"), 0, 0, iso(moved), iso(moved.addSecs(minutes * 60)), 0, 0, 3, pattern,
                     iso(original), iso(original.addSecs(minutes * 60)), deleted ? 1 : 0, QVariant(), QVariant(), agenda});
        ++written;
    }

    int written = 0;

private:
    Statement m_event, m_pattern, m_link;
};

} // namespace

int WriteRecurringEvents(Context& ctx) {
    Writer w(ctx.db);
    const QString group = QStringLiteral("QUORVEL");

    // Weekly meeting, Mondays 8:30, for a year from two months ago.
    QDate monday = ctx.today.addDays(-60);
    while (monday.dayOfWeek() != Qt::Monday) monday = monday.addDays(1);
    const QString meeting = QStringLiteral("Reunión semanal de técnicos");
    const qint64 weekly = w.series(meeting, QStringLiteral("Taller"), dt(monday, QTime(8, 30)), 60, false, {2, 1, 0, 2},
                                   EndByDate, monday.addYears(1), 0, group, QVariant(), QVariant(), 3);
    const QDateTime moved = dt(monday.addDays(21), QTime(8, 30));
    w.exception(weekly, meeting, moved, moved.addDays(1), 60, false, group);
    const QDateTime holiday = dt(monday.addDays(35), QTime(8, 30));
    w.exception(weekly, meeting, holiday, holiday, 60, true, group);

    // The accountant, the first Tuesday of every month.
    w.series(QStringLiteral("Reunión con el estudio contable"), QStringLiteral("Oficina"),
             dt(monday.addDays(1), QTime(16, 0)), 90, false, {4, 1, 1, 4}, NoEnd, monday.addDays(1), 0,
             QStringLiteral("ADMIN"));
    // The cash closing, every work day.
    w.series(QStringLiteral("Cierre de caja"), QStringLiteral("Administración"), dt(monday, QTime(17, 30)), 30, false,
             {1, 1, 1, 0}, NoEnd, monday, 0, QStringLiteral("MGOMEZ"));
    // The vans' insurance, every 15 August.
    const QDate insurance(ctx.today.year(), 8, 15);
    w.series(QStringLiteral("Vencimiento del seguro de las camionetas"), QString(), dt(insurance, QTime(0, 0)), 1440, true,
             {5, 1, 15, 8 << 8}, EndAfterOccurrences, insurance.addYears(4), 5, group);

    // The monthly preventive visit of every maintenance contract: cold rooms, roof-tops and
    // display fridges, twelve visits a year on a day of the month of their own.
    const int contracts = std::max(2, ctx.tasks / 40);
    const QList<QVariantList> units =
        rows(ctx.db,
             "SELECT M.CODIGO, M.CUENTA, C.DESCRIPCION, M.MODELO FROM V_MA_MANTENIMIENTOS M "
             "JOIN MA_CUENTAS C ON C.CODIGO = M.CUENTA "
             "WHERE M.MODELO IN ('CAMARA 20 M3', 'ROOF TOP 15 TR', 'HELADERA EXHIBIDORA') ORDER BY M.CODIGO LIMIT ?",
             {contracts});
    for (const QVariantList& u : units) {
        const int day = ctx.rng.between(1, 28);
        QDate first(ctx.today.year(), ctx.today.month(), day);
        first = first.addMonths(-ctx.rng.between(1, 6));
        w.series(QStringLiteral("Mantenimiento preventivo mensual - %1").arg(u.at(2).toString()).left(255),
                 u.at(3).toString(), dt(first, QTime(ctx.rng.between(8, 15), 0)), 120, false, {3, 1, day, 0},
                 EndAfterOccurrences, first.addMonths(11), 12, group, u.at(0), u.at(1), 2);
    }
    return w.written;
}

} // namespace demodb
