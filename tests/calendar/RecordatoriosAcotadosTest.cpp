// The reminders' check after a change made here reads, on the company database, what came due since
// it last looked and the appointments written (its timer's check reads every reminder due, and the
// listed reminders' own rows that read did not bring); the date picker learns
// its bold days from the spans of the entries, not the entries. Each against the whole reads (the
// same control over a provider that answers only those), through an operator's morning with another
// workstation writing between the checks.
#include "CalendarFixture.h"
#include "calendar/SQLDataHelper.h"
#include "support/SentenciasMotor.h"
#include "base/Clock.h"
#include "platform/calendarcontrol/Recurrence.h"
#include "platform/calendarcontrol/Reminders.h"
#include <QApplication>
#include <gtest/gtest.h>
#include <functional>

using namespace calendartest;

namespace {

// The program's provider, with the reads a check can bound and the busy days taken away when
// `acotado` is false (the control then reads as it did before them). Counts what the reads answer.
class Intermediario : public CustomProvider {
public:
    Intermediario(CustomProvider& p, bool acotado) : m_p(p), m_acotado(acotado) {}
    int filas = 0;                  // rows answered by the upcoming reads
    QList<QList<int>> porNumero;    // the numbers of each read by number
    QList<QDateTime> desde;         // the lower limit of each bounded upcoming read
    int dias = 0;                   // day and range reads

    void retrieveDayEvents(const QDate& d, EventList& e) override {
        ++dias;
        m_p.retrieveDayEvents(d, e);
    }
    bool retrieveRangeEvents(const QDate& a, const QDate& b, EventList& e) override {
        ++dias;
        return m_p.retrieveRangeEvents(a, b, e);
    }
    EventPtr readEvent(int id) override { return m_p.readEvent(id); }
    PatternPtr readPattern(int id) override { return m_p.readPattern(id); }
    void createEvent(const EventPtr& e, int& id, bool& done) override { m_p.createEvent(e, id, done); }
    void updateEvent(const EventPtr& e, bool& done) override { m_p.updateEvent(e, done); }
    void deleteEvent(const EventPtr& e, bool& done) override { m_p.deleteEvent(e, done); }
    void createPattern(const PatternPtr& p, int& id, bool& done) override { m_p.createPattern(p, id, done); }
    void updatePattern(const PatternPtr& p, bool& done) override { m_p.updatePattern(p, done); }
    void deletePattern(const PatternPtr& p, bool& done) override { m_p.deletePattern(p, done); }
    void upcomingEvents(const QDateTime& f, int m, EventList& e) override {
        const auto antes = e.size();
        m_p.upcomingEvents(f, m, e);
        filas += int(e.size() - antes);
    }
    bool upcomingEventsBetween(const QDateTime& a, const QDateTime& b, const QDateTime& despues, const QDateTime& hasta,
                               EventList& e) override {
        if (!m_acotado) return false;
        desde << despues;
        const auto antes = e.size();
        const bool r = m_p.upcomingEventsBetween(a, b, despues, hasta, e);
        filas += int(e.size() - antes);
        return r;
    }
    bool readEvents(const QList<int>& ids, EventList& e) override {
        if (!m_acotado) return false;
        porNumero << ids;
        return m_p.readEvents(ids, e);
    }
    bool retrieveRangeBusyDays(const QDate& a, const QDate& b, QSet<QDate>& d, EventList& m) override {
        return m_acotado && m_p.retrieveRangeBusyDays(a, b, d, m);
    }
    QString readScope() const override { return m_p.readScope(); }

private:
    CustomProvider& m_p;
    bool m_acotado;
};

class RecordatoriosAcotados : public CalendarFixture {
protected:
    void SetUp() override {
        CalendarFixture::SetUp();
        conLimite = std::make_unique<Intermediario>(*proveedor, true);
        sinLimite = std::make_unique<Intermediario>(*proveedor, false);
        for (auto [dp, i] : {std::pair<DataProvider*, Intermediario*>{&acotado, conLimite.get()},
                             std::pair<DataProvider*, Intermediario*>{&entero, sinLimite.get()}}) {
            dp->setConnectionString(control->connectionString());
            dp->setCustomProvider(i);
            dp->setCacheMode(1);
            ASSERT_TRUE(dp->open());
        }
    }
    void TearDown() override {
        base::Clock::setWorkstationNow(QDateTime());
        CalendarFixture::TearDown();
    }
    int guarda(const QString& asunto, const QDateTime& inicio, int minutos, bool aviso = true) {
        EventPtr e = evento(asunto, inicio, 30);
        e->setReminder(aviso);
        e->setReminderMinutesBeforeStart(minutos);
        EXPECT_TRUE(acotado.addEvent(e));
        return e->id();
    }
    // Both checks at `t`: the bounded one after a change made here runs as the program runs it (once
    // the change is over), the whole one on demand.
    void checa(const QDateTime& t, bool timer) {
        base::Clock::setWorkstationNow(t);
        if (timer) ra.check(t);
        QApplication::processEvents();
        QApplication::processEvents();
        rb.check(t);
    }
    // The reminders listed, by start (the list's order; those of one start in either read's order).
    static QStringList lista(const RemindersManager& m) {
        QStringList l;
        for (const ReminderPtr& r : m.items())
            l << r->startTime().toString(Qt::ISODate) + QLatin1Char('|') + r->key() + QLatin1Char('|') +
                     r->event()->subject() + QLatin1Char('|') + r->dueTime().toString(Qt::ISODate);
        QStringList ordenada = l;
        ordenada.sort();
        EXPECT_EQ(l.size(), ordenada.size());
        for (int i = 0; i < l.size(); ++i) EXPECT_EQ(l[i].section(u'|', 0, 0), ordenada[i].section(u'|', 0, 0));
        return ordenada;
    }
    ReminderPtr de(const RemindersManager& m, const QString& asunto) {
        for (const ReminderPtr& r : m.items())
            if (r->event()->subject() == asunto) return r;
        return nullptr;
    }

    DataProvider acotado, entero;
    std::unique_ptr<Intermediario> conLimite, sinLimite;
    RemindersManager ra{&acotado}, rb{&entero};
};

} // namespace

TEST_F(RecordatoriosAcotados, TheCheckReadsWhatCameDueSinceItLastLookedAndListsWhatTheWholeReadLists) {
    const QDate hoy(2026, 3, 10);
    const QDateTime t0(hoy, QTime(9, 0));
    base::Clock::setWorkstationNow(t0);
    QList<int> vencidas;
    for (int k = 0; k < 20; ++k) vencidas << guarda(QStringLiteral("Orden %1").arg(k), QDateTime(hoy, QTime(8, 0)), 15);
    guarda(QStringLiteral("Ayer temprano"), QDateTime(hoy.addDays(-1), QTime(7, 0)), 15);
    guarda(QStringLiteral("Nueve y veinte"), QDateTime(hoy, QTime(9, 20)), 15);
    guarda(QStringLiteral("Diez"), QDateTime(hoy, QTime(10, 0)), 30);
    guarda(QStringLiteral("Sin aviso"), QDateTime(hoy, QTime(8, 30)), 15, false);
    guarda(QStringLiteral("En dos semanas"), QDateTime(hoy.addDays(14), QTime(9, 0)), 14 * 24 * 60 - 10);
    {
        EventPtr m = evento(QStringLiteral("Diaria"), QDateTime(hoy.addDays(-5), QTime(9, 40)), 20);
        m->setReminder(true);
        m->setReminderMinutesBeforeStart(15);
        PatternPtr p = m->makeRecurring();
        p->setStartDate(hoy.addDays(-5));
        p->setStartTime(QTime(9, 40));
        p->setDuration(20);
        p->setRecurrenceType(RecurrenceDaily);
        p->setInterval(1);
        p->setEndMethod(EndNone);
        ASSERT_TRUE(acotado.addEvent(m));
    }
    acotado.takeWrittenIds();
    ra.setEnabled(true);
    rb.setEnabled(true);
    EXPECT_EQ(lista(ra), lista(rb));
    EXPECT_EQ(ra.count(), 20 + 1) << "the orders and yesterday's occurrence of the series";

    // On the timer: every reminder due (another workstation may have written anything).
    checa(t0.addSecs(6 * 60), true);
    EXPECT_EQ(lista(ra), lista(rb));
    EXPECT_FALSE(conLimite->desde.last().isValid());

    // A change made here: the check that follows reads the appointment written, not the listed ones.
    conLimite->porNumero.clear();
    conLimite->filas = 0;
    base::Clock::setWorkstationNow(t0.addSecs(7 * 60));
    const int nueva = guarda(QStringLiteral("Cargada ahora"), QDateTime(hoy, QTime(9, 10)), 15);
    checa(t0.addSecs(7 * 60), false);
    EXPECT_EQ(lista(ra), lista(rb));
    ASSERT_EQ(conLimite->porNumero.size(), 1);
    EXPECT_EQ(conLimite->porNumero.last(), QList<int>{nueva});
    EXPECT_EQ(conLimite->desde.last(), t0.addSecs(6 * 60));
    EXPECT_LT(conLimite->filas, 5) << "only what came due since 09:06 and the series";

    // Another workstation: a new appointment due later, one listed appointment deleted and another
    // renamed. The timer's check finds all three.
    sqlite(QStringLiteral("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, IsReminder, "
                          "ReminderMinutesBeforeStart, NombreAgenda) VALUES ('De otro puesto', ?, ?, 1, 15, 'ADMIN')"),
           {QStringLiteral("2026-03-10 09:50:00"), QStringLiteral("2026-03-10 10:20:00")});
    sqlite(QStringLiteral("DELETE FROM CalendarEvents WHERE EventID = ?"), {vencidas[3]});
    sqlite(QStringLiteral("UPDATE CalendarEvents SET Subject = 'Renombrada' WHERE EventID = ?"), {vencidas[4]});
    checa(t0.addSecs(36 * 60), true);
    EXPECT_EQ(lista(ra), lista(rb));
    EXPECT_TRUE(de(ra, QStringLiteral("De otro puesto")));
    EXPECT_TRUE(de(ra, QStringLiteral("Renombrada")));
    EXPECT_FALSE(de(ra, QStringLiteral("Orden 3")));
    // A listed reminder whose appointment left the reminders' read is asked for by number.
    EXPECT_EQ(conLimite->porNumero.last(), QList<int>{vencidas[3]});

    // A snooze brings the reminder back once it is over; the same reminder dismissed on both.
    for (RemindersManager* m : {&ra, &rb}) de(*m, QStringLiteral("Nueve y veinte"))->snooze(5);
    checa(t0.addSecs(38 * 60), true);
    EXPECT_EQ(lista(ra), lista(rb));
    EXPECT_FALSE(de(ra, QStringLiteral("Nueve y veinte")));
    checa(t0.addSecs(42 * 60), false);
    checa(t0.addSecs(42 * 60), true);
    EXPECT_EQ(lista(ra), lista(rb));
    EXPECT_TRUE(de(ra, QStringLiteral("Nueve y veinte")));
    for (RemindersManager* m : {&ra, &rb}) de(*m, QStringLiteral("Orden 7"))->dismiss();
    checa(t0.addSecs(43 * 60), false);
    checa(t0.addSecs(50 * 60), true);
    EXPECT_EQ(lista(ra), lista(rb));
    EXPECT_FALSE(de(ra, QStringLiteral("Orden 7")));

    // The page's refresh opens the same agenda again: the next check goes on from its last look. An
    // agenda of another filter is read anew.
    ASSERT_TRUE(acotado.open());
    ASSERT_TRUE(entero.open());
    QApplication::processEvents(); // the check the opening asks for
    QApplication::processEvents();
    EXPECT_EQ(conLimite->desde.last(), t0.addSecs(50 * 60));
    checa(t0.addSecs(51 * 60), true);
    EXPECT_EQ(lista(ra), lista(rb));
    proveedor->FiltroAgenda = QStringLiteral(" and NOMBREAGENDA = 'OTRA' ");
    ASSERT_TRUE(acotado.open());
    ASSERT_TRUE(entero.open());
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(conLimite->desde.last().isValid());
    checa(t0.addSecs(52 * 60), true);
    EXPECT_EQ(lista(ra), lista(rb));
}

// With hundreds of reminders listed (the orders placed, all due at one hour), the check after each
// kind of write made here judges only what the write touched and the series' occurrences, never the
// whole list, and lists what a whole check lists, in order of start: an appointment added, one
// moved, one deleted, a series added and one of its occurrences deleted. Another workstation's move
// and deletion show at the timer's check.
TEST_F(RecordatoriosAcotados, TheCheckAfterAWriteJudgesWhatTheWriteTouched) {
    const QDate hoy(2026, 3, 10);
    const QDateTime t0(hoy, QTime(9, 0));
    base::Clock::setWorkstationNow(t0);
    constexpr int kOrdenes = 300;
    QList<int> ordenes;
    for (int k = 0; k < kOrdenes; ++k) ordenes << guarda(QStringLiteral("Orden %1").arg(k), QDateTime(hoy, QTime(8, 0)), 15);
    const auto diaria = [&](const QString& asunto, const QTime& hora) {
        EventPtr m = evento(asunto, QDateTime(hoy.addDays(-3), hora), 20);
        m->setReminder(true);
        m->setReminderMinutesBeforeStart(15);
        PatternPtr p = m->makeRecurring();
        p->setStartDate(hoy.addDays(-3));
        p->setStartTime(hora);
        p->setDuration(20);
        p->setRecurrenceType(RecurrenceDaily);
        p->setInterval(1);
        p->setEndMethod(EndNone);
        EXPECT_TRUE(acotado.addEvent(m));
        return m;
    };
    // The two lists, what only one of them holds.
    const auto iguales = [&] {
        const QStringList a = lista(ra), b = lista(rb);
        QStringList solo;
        for (const QString& x : a)
            if (!b.contains(x)) solo << QStringLiteral("bounded only: ") + x;
        for (const QString& x : b)
            if (!a.contains(x)) solo << QStringLiteral("whole only: ") + x;
        EXPECT_EQ(a.size(), b.size());
        EXPECT_TRUE(solo.isEmpty()) << solo.join(u'\n').toStdString();
    };
    diaria(QStringLiteral("Parte diario"), QTime(8, 30));
    acotado.takeWrittenIds();
    ra.setEnabled(true);
    rb.setEnabled(true);
    ASSERT_EQ(ra.count(), kOrdenes + 1);
    iguales();

    int minuto = 0;
    const auto despues = [&](const char* escrito, const std::function<void()>& escribe, int leidas) {
        SCOPED_TRACE(escrito);
        const QDateTime t = t0.addSecs(++minuto * 60);
        base::Clock::setWorkstationNow(t);
        conLimite->porNumero.clear();
        conLimite->filas = 0;
        escribe();
        entero.invalidate(); // the whole check reads the series as stored, not as its provider kept them
        checa(t, false);
        iguales();
        // Those written, asked for by number, and the listed occurrences with their series.
        EXPECT_LE(ra.lastCheckJudged(), leidas + 2);
        EXPECT_LT(conLimite->filas, 10);
    };
    despues("added", [&] { guarda(QStringLiteral("Cargada ahora"), QDateTime(hoy, QTime(8, 40)), 15); }, 1);
    EXPECT_TRUE(de(ra, QStringLiteral("Cargada ahora")));
    despues("moved", [&] {
        EventPtr e = acotado.getEvent(ordenes[10]);
        e->setStartTime(QDateTime(hoy, QTime(8, 50)));
        e->setEndTime(QDateTime(hoy, QTime(9, 20)));
        EXPECT_TRUE(acotado.changeEvent(e));
    }, 1);
    EXPECT_EQ(ra.items().last()->event()->subject(), QStringLiteral("Orden 10"));
    despues("moved earlier", [&] {
        EventPtr e = acotado.getEvent(ordenes[20]);
        e->setStartTime(QDateTime(hoy, QTime(7, 50)));
        e->setEndTime(QDateTime(hoy, QTime(8, 20)));
        EXPECT_TRUE(acotado.changeEvent(e));
    }, 1);
    EXPECT_EQ(ra.items().first()->event()->subject(), QStringLiteral("Orden 20"));
    despues("deleted", [&] { EXPECT_TRUE(acotado.deleteEvent(acotado.getEvent(ordenes[30]))); }, 1);
    EXPECT_FALSE(de(ra, QStringLiteral("Orden 30")));
    EventPtr semanal;
    despues("series added", [&] { semanal = diaria(QStringLiteral("Ronda"), QTime(8, 45)); }, 1);
    ASSERT_TRUE(de(ra, QStringLiteral("Ronda")));
    despues("occurrence deleted", [&] {
        const ReminderPtr r = de(ra, QStringLiteral("Ronda"));
        EXPECT_TRUE(acotado.deleteEvent(r->event()));
    }, 1);
    EXPECT_FALSE(de(ra, QStringLiteral("Ronda")));
    EXPECT_EQ(ra.count(), kOrdenes + 1);

    // Another workstation moves one listed order and deletes another: a write here does not judge the
    // list for them; the timer's check does.
    sqlite(QStringLiteral("UPDATE CalendarEvents SET StartDateTime = '2026-03-10 08:55:00', EndDateTime = "
                          "'2026-03-10 09:25:00' WHERE EventID = ?"),
           {ordenes[40]});
    sqlite(QStringLiteral("DELETE FROM CalendarEvents WHERE EventID = ?"), {ordenes[41]});
    const QDateTime t = t0.addSecs(++minuto * 60);
    base::Clock::setWorkstationNow(t);
    guarda(QStringLiteral("Otra más"), QDateTime(hoy, QTime(8, 42)), 15);
    checa(t, false);
    EXPECT_LE(ra.lastCheckJudged(), 3);
    EXPECT_TRUE(de(ra, QStringLiteral("Orden 41")));
    checa(t0.addSecs(++minuto * 60), true);
    EXPECT_EQ(ra.lastCheckJudged(), kOrdenes + 2) << "the timer's check judges every listed reminder";
    iguales();
    EXPECT_FALSE(de(ra, QStringLiteral("Orden 41")));
    EXPECT_EQ(ra.items().last()->event()->subject(), QStringLiteral("Orden 40"));
}

// The date picker's bold days from the spans of the range's entries and its series, against the
// days' events read whole: entries of one day, across days and midnight, ending before they start,
// rows the reader refuses (alone on their day, before an accepted one, across days), other agendas'
// entries and a series; with one agenda named, with the agendas shared with the user, with every
// agenda.
TEST_F(RecordatoriosAcotados, TheBoldDaysOfAPageAreThoseOfItsEntriesReadWhole) {
    const char* filas[][4] = {
        {"antes de la página", "2026-01-20 10:00:00", "2026-01-20 11:00:00", "ADMIN"},
        {"primer día", "2026-01-26 10:00:00", "2026-01-26 11:00:00", "ADMIN"},
        {"cruza", "2026-01-20 10:00:00", "2026-01-27 11:00:00", "ADMIN"},
        {"medianoche", "2026-02-03 00:00:00", "2026-02-03 00:00:00", "ADMIN"},
        {"hasta las 00:00", "2026-02-04 22:00:00", "2026-02-05 00:00:00", "ADMIN"},
        {"otra agenda", "2026-02-12 10:00:00", "2026-02-12 11:00:00", "OTRA"},
        {"otra agenda, tres días", "2026-02-25 10:00:00", "2026-02-27 11:00:00", "OTRA"},
        {"rechazada", "2026-02-13 10:00:00", "2026-02-13 11:00:00", "ADMIN"},
        {"rechazada antes", "2026-02-16 08:00:00", "2026-02-16 09:00:00", "ADMIN"},
        {"aceptada después", "2026-02-16 10:00:00", "2026-02-16 11:00:00", "ADMIN"},
        {"rechazada, tres días", "2026-02-18 10:00:00", "2026-02-20 11:00:00", "ADMIN"},
        {"termina antes de empezar", "2026-02-23 10:00:00", "2026-02-23 09:00:00", "ADMIN"},
        {"termina el día anterior", "2026-03-04 10:00:00", "2026-03-03 09:00:00", "ADMIN"},
        {"último", "2026-03-08 09:00:00", "2026-03-08 10:00:00", "ADMIN"},
        {"último, pasa la página", "2026-03-07 23:00:00", "2026-03-09 01:00:00", "ADMIN"},
        {"después", "2026-03-09 09:00:00", "2026-03-09 10:00:00", "ADMIN"},
    };
    for (auto& f : filas)
        sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES (?, ?, ?, ?)",
               {QString::fromUtf8(f[0]), QString::fromLatin1(f[1]), QString::fromLatin1(f[2]), QString::fromLatin1(f[3])});
    sqlite("UPDATE CalendarEvents SET CustomIconsIDs = NULL WHERE Subject IN ('rechazada', 'rechazada antes')");
    sqlite("UPDATE CalendarEvents SET Body = NULL WHERE Subject = 'rechazada, tres días'");
    {
        EventPtr m = evento(QStringLiteral("Semanal"), QDateTime(QDate(2026, 1, 5), QTime(9, 0)), 60);
        PatternPtr p = m->makeRecurring();
        p->setStartDate(QDate(2026, 1, 5));
        p->setStartTime(QTime(9, 0));
        p->setDuration(60);
        p->setRecurrenceType(RecurrenceWeekly);
        p->setInterval(1);
        p->setDayMask(DayMask::Tuesday);
        p->setEndMethod(EndNone);
        ASSERT_TRUE(acotado.addEvent(m));
    }
    const QDate desde(2026, 1, 26), hasta(2026, 3, 8);
    for (const QString& filtro : {QStringLiteral(" and NOMBREAGENDA = 'ADMIN' "),
                                  QStringLiteral(" and (NOMBREAGENDA = 'ADMIN' OR NOMBREAGENDA = 'OTRA') "), QString()}) {
        SCOPED_TRACE(filtro.toStdString());
        proveedor->FiltroAgenda = filtro;
        acotado.invalidate();
        entero.invalidate();
        QSet<QDate> dias;
        EventList series;
        conLimite->dias = 0;
        ASSERT_TRUE(acotado.busyDays(desde, hasta, dias, series));
        // As the picker read them before: each day's events, a series where one of its occurrences is.
        QSet<QDate> todos;
        entero.prefetchDays(desde, hasta);
        for (QDate d = desde; d <= hasta; d = d.addDays(1))
            for (const EventPtr& e : entero.retrieveDayEvents(d)) {
                if (e->recurrenceState() != RecurrenceMaster) todos.insert(d);
                else if (e->recurrencePattern()->daysWithOccurrences(d, d).contains(d)) todos.insert(d);
            }
        ASSERT_EQ(series.size(), 1);
        for (const QDate& d : series[0]->recurrencePattern()->daysWithOccurrences(desde, hasta)) dias.insert(d);
        EXPECT_EQ(dias, todos);
        EXPECT_EQ(conLimite->dias, 0) << "the bold days were read without the entries";
        for (auto [dia, negrita] : std::initializer_list<std::pair<QDate, bool>>{
                 {QDate(2026, 1, 26), true},  {QDate(2026, 1, 27), true},  {QDate(2026, 2, 5), true},
                 {QDate(2026, 2, 13), false}, {QDate(2026, 2, 16), true},  {QDate(2026, 2, 19), false},
                 {QDate(2026, 2, 23), true},  {QDate(2026, 3, 2), false},  {QDate(2026, 3, 4), false},
                 {QDate(2026, 3, 7), true},   {QDate(2026, 3, 8), true}})
            EXPECT_EQ(dias.contains(dia), negrita) << dia.toString(Qt::ISODate).toStdString();
        const bool deOtra = filtro.isEmpty() || filtro.contains(QLatin1String("OTRA"));
        EXPECT_EQ(dias.contains(QDate(2026, 2, 12)), deOtra);
        EXPECT_EQ(dias.contains(QDate(2026, 2, 26)), deOtra);
    }
}

// With the work orders placed, a six-week page holds tens of thousands of entries: its bold days
// are found one step down an index a day and its rows over midnight and series through indexes of
// their own, never a walk of the page's entries nor a sort of them (the engine's plans on the
// company database, the agenda named and the agendas shared).
TEST_F(RecordatoriosAcotados, TheBoldDaysOfAPageAreOneStepDownAnIndexADay) {
    const QDate desde(2026, 11, 23), hasta(2027, 1, 3);
    // Without statistics, and with those a company made by the demo generator carries (taken over
    // its 3,328 entries: the multi-day expression's two values make half the table look multi-day,
    // and the engine would rather walk the agenda's entries by their start).
    for (const bool estadisticas : {false, true}) {
    if (estadisticas) {
        sqlite("ANALYZE");
        sqlite("DELETE FROM sqlite_stat1 WHERE tbl = 'CalendarEvents'");
        for (const auto& [indice, stat] :
             {std::pair{"IX_CalendarEvents_VariosDias", "3328 1664 832 4 4"},
              std::pair{"IX_CalendarEvents_AgendaEstado", "3328 832 416 4"}, std::pair{"IX_CalendarEvents_Aviso", "3328 3328 1664 666"},
              std::pair{"IX_CalendarEvents_Patron", "3328 3 3"}, std::pair{"IX_CalendarEvents_Range", "3328 4 4"},
              std::pair{"IX_CalendarEvents_Cpte", "3328 1664 2"}, std::pair{"IX_CalendarEvents_Agenda", "3328 832 4"}})
            sqlite(QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('CalendarEvents', ?, ?)"),
                   {QString::fromLatin1(indice), QString::fromLatin1(stat)});
        sqlite("ANALYZE sqlite_schema");
    }
    for (const QString& filtro : {QStringLiteral(" and NOMBREAGENDA = 'ADMIN' "),
                                  QStringLiteral(" and (NOMBREAGENDA = 'ADMIN' OR NOMBREAGENDA = 'OTRA') ")}) {
        calendar::SQLDataHelper h;
        h.FiltroAgenda = filtro;
        QVariantList p1, p2, p3;
        const QString inicios = h.MakeRangeBusyStartsSQL(desde, hasta, p1);
        const QString largos = h.MakeRangeMultiDaySpansSQL(desde, hasta, p2);
        const QString series = h.MakeRangeMastersSQL(desde, hasta, p3);
        for (const auto& [sql, valores] : {std::pair{inicios, p1}, std::pair{largos, p2}, std::pair{series, p3}}) {
            const auto motor = testsupport::sentenciasMotor(*data::gBaseDatos().gCnn, sql, valores);
            ASSERT_EQ(motor.size(), 1u);
            const QStringList plan = testsupport::planMotor(dbs->company(), motor.front());
            const std::string texto = (filtro + QLatin1Char('\n') + plan.join('\n')).toStdString();
            EXPECT_FALSE(plan.join('\n').contains(QLatin1String("TEMP B-TREE"))) << texto;
            for (const QString& paso : plan)
                if (paso.contains(QLatin1String("CalendarEvents")))
                    EXPECT_TRUE(paso.startsWith(QLatin1String("SEARCH")) && paso.contains(QLatin1String("RecurrenceState=?")))
                        << texto;
            if (sql == inicios)
                EXPECT_TRUE(plan.join('\n').contains(QLatin1String("StartDateTime>? AND StartDateTime<?"))) << texto;
            if (sql == largos) EXPECT_TRUE(plan.join('\n').contains(QLatin1String("<expr>=?"))) << texto;
        }
    }
    }
}

// The largest lead that bounds a check's starts is one step down an index, however many
// appointments the calendar holds (the engine's plan on the company database), and it is the
// largest lead of an ordinary appointment with a reminder.
TEST_F(RecordatoriosAcotados, TheLargestLeadIsOneStepDownAnIndex) {
    const QString sql = calendar::SQLDataHelper::MakeLargestReminderLeadSQL();
    const auto motor = testsupport::sentenciasMotor(*data::gBaseDatos().gCnn, sql, {});
    ASSERT_EQ(motor.size(), 1u);
    const QStringList plan = testsupport::planMotor(dbs->company(), motor.front());
    ASSERT_EQ(plan.size(), 1) << plan.join('\n').toStdString();
    EXPECT_TRUE(plan.front().startsWith(QLatin1String("SEARCH")) && plan.front().contains(QLatin1String("COVERING INDEX")))
        << plan.front().toStdString();
    guarda(QStringLiteral("Un día"), dt(2026, 5, 4, 9), 24 * 60);
    guarda(QStringLiteral("Sin aviso"), dt(2026, 5, 4, 9), 7 * 24 * 60, false);
    sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda, IsReminder, "
           "ReminderMinutesBeforeStart, RecurrenceState, RecurrencePatternID) VALUES ('Excepción', '2026-05-04 09:00:00', "
           "'2026-05-04 10:00:00', 'ADMIN', 1, 9000, 3, 1)");
    EXPECT_EQ(valor(sql).toInt(), 24 * 60);
}
