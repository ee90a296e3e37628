// An entry written on this workstation (an ordinary one, or a series' master with its pattern) is
// read again alone and put where the days and the picker's pages kept by the provider hold it, so
// that a day of thousands of entries is not read again for one of them; a page whose day is not
// kept, or an entry whose earlier place is not known, is read again. Each step compared with what
// a fresh read of the company database shows.
#include "CalendarFixture.h"
#include "platform/calendarcontrol/Recurrence.h"
#include <gtest/gtest.h>

using namespace calendartest;

namespace {

// Turns what a provider holds into plain text lines, one for each day of the view and two for the
// picker's page, so that the state kept after a write and a fresh read can be compared as string
// lists.
class DiasTrasGrabar : public CalendarFixture {
protected:
    // The entries of each day and the busy days of the page, as `p` holds them.
    static QStringList vista(DataProvider& p, const QDate& desde, const QDate& hasta, const QDate& pagina0,
                             const QDate& pagina1) {
        QStringList l;
        p.prefetchDays(desde, hasta);
        for (QDate d = desde; d <= hasta; d = d.addDays(1)) {
            QStringList dia;
            for (const EventPtr& e : p.retrieveDayEvents(d)) {
                // A series shows its occurrences of the day, as its pattern and exceptions give them.
                const EventList shown = e->recurrenceState() == RecurrenceMaster ? expandSeries(e, d, d) : EventList{e};
                for (const EventPtr& o : shown)
                    dia << QStringLiteral("%1 %2-%3 %4")
                               .arg(o->subject(), o->startTime().toString(Qt::ISODate), o->endTime().toString(Qt::ISODate))
                               .arg(o->id());
            }
            // The order of the entries within a day is not part of the comparison.
            dia.sort();
            l << d.toString(Qt::ISODate) + QStringLiteral(": ") + dia.join(QStringLiteral("; "));
        }
        QSet<QDate> ocupados;
        EventList series;
        EXPECT_TRUE(p.busyDays(pagina0, pagina1, ocupados, series));
        QList<QDate> orden(ocupados.begin(), ocupados.end());
        std::sort(orden.begin(), orden.end());
        QStringList o;
        for (const QDate& d : orden) o << d.toString(Qt::ISODate);
        // The bold days and the series are the last two lines, in this order; the end of the first
        // test picks them by that position.
        l << QStringLiteral("en negrita: ") + o.join(QLatin1Char(' '));
        QStringList m;
        for (const EventPtr& e : series) m << e->subject();
        m.sort();
        l << QStringLiteral("series: ") + m.join(QLatin1Char(' '));
        return l;
    }
    // What a workstation that reads everything now shows.
    QStringList fresca() {
        // A provider made here has no days kept from before, so its answer comes from the database
        // and not from what control holds.
        DataProvider p;
        p.setConnectionString(control->connectionString());
        p.setCustomProvider(proveedor.get());
        p.setCacheMode(1);
        EXPECT_TRUE(p.open());
        QStringList l = vista(p, desde, hasta, pagina0, pagina1);
        // The custom provider is shared with control, so it is pointed back at it once p has done
        // its reading.
        proveedor->SetCalendar(control.get());
        return l;
    }
    // One dropped day of the view is enough to answer false.
    bool nadaReleido() const {
        for (QDate d = desde; d <= hasta; d = d.addDays(1))
            if (!control->isDayCached(d)) return false;
        return true;
    }
    // A Wednesday. The view kept is 10 to 13 March, and the page covers six whole weeks, Monday 23
    // February to Sunday 5 April, so a day can be on the page without being in the view.
    const QDate dia{2026, 3, 11};
    const QDate desde = dia.addDays(-1), hasta = dia.addDays(2);
    const QDate pagina0{2026, 2, 23}, pagina1{2026, 4, 5};
};

} // namespace

TEST_F(DiasTrasGrabar, AnEntryWrittenHereTakesItsPlaceInTheDaysKeptAsAFreshReadShowsIt) {
    // Stores the entry through control and answers the id it has after saving, which the steps use
    // to fetch it again.
    const auto guarda = [&](const QString& asunto, const QDateTime& inicio, int minutos) {
        EventPtr e = evento(asunto, inicio, minutos);
        EXPECT_TRUE(control->addEvent(e));
        return e->id();
    };
    guarda(QStringLiteral("A"), QDateTime(dia, QTime(9, 0)), 60);
    const int b = guarda(QStringLiteral("B"), QDateTime(dia, QTime(10, 0)), 60);
    const int c = guarda(QStringLiteral("C"), QDateTime(dia.addDays(1), QTime(8, 0)), 30);
    // From 22:00 on the 10th to 22:00 on the 11th, so it belongs to two of the kept days and both
    // must follow when it changes.
    const int cruza = guarda(QStringLiteral("Cruza"), QDateTime(dia.addDays(-1), QTime(22, 0)), 24 * 60);
    // On the page but outside the view: it makes the 25th bold while its day is not kept.
    const int lejos = guarda(QStringLiteral("Lejos"), QDateTime(QDate(2026, 3, 25), QTime(9, 0)), 30);
    // Written by SQL under another agenda's name, so neither the kept days nor a fresh read may
    // show it.
    sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES "
           "('Otra agenda', '2026-03-12 09:00:00', '2026-03-12 10:00:00', 'OTRA')");
    // The insert went round control, so whatever it holds is dropped before the starting point is
    // compared.
    control->invalidate();
    const QStringList inicial = vista(*control, desde, hasta, pagina0, pagina1);
    ASSERT_EQ(inicial, fresca());

    struct Paso {
        const char* que;
        std::function<bool()> hace;
        bool sigue; // the days kept are brought up to date, not read again
    };
    // Asks for the newest series master each time it is called, because the steps run long after
    // the list is built and the series is created by one of them.
    const auto serie = [&] {
        return valor(QStringLiteral("SELECT MAX(EventID) FROM CalendarEvents WHERE RecurrenceState = 1")).toInt();
    };
    // Sets both ends, so minutos is the new length of the entry and not a shift.
    const auto mueve = [&](int id, const QDateTime& inicio, int minutos) {
        EventPtr e = control->getEvent(id);
        e->setStartTime(inicio);
        e->setEndTime(inicio.addSecs(minutos * 60));
        return control->changeEvent(e);
    };
    const std::vector<Paso> pasos = {
        {"a new entry", [&] { return guarda(QStringLiteral("Nueva"), QDateTime(dia, QTime(11, 0)), 30) > 0; }, true},
        {"an entry moved to the next day", [&] { return mueve(b, QDateTime(dia.addDays(1), QTime(15, 0)), 60); }, true},
        {"its subject changed",
         [&] {
             EventPtr e = control->getEvent(b);
             e->setSubject(QStringLiteral("B cambiada"));
             return control->changeEvent(e);
         },
         true},
        {"an entry moved and then deleted",
         [&] { return mueve(c, QDateTime(dia, QTime(16, 0)), 30) && control->deleteEvent(control->getEvent(c)); }, true},
        {"an entry over midnight shortened to its first day",
         [&] { return mueve(cruza, QDateTime(dia.addDays(-1), QTime(22, 0)), 60); }, true},
        {"the only entry of a day kept deleted (the day is no longer bold)",
         [&] { return control->deleteEvent(control->getEvent(cruza)); }, true},
        {"an entry of the page whose day is not kept, moved into the view",
         [&] { return mueve(lejos, QDateTime(dia.addDays(2), QTime(9, 0)), 30); }, true},
        {"a weekly series",
         [&] {
             // The start falls on a Wednesday, the same day as the mask, so the first occurrence
             // is the 11th itself.
             EventPtr m = evento(QStringLiteral("Serie"), QDateTime(dia, QTime(7, 0)), 30);
             PatternPtr p = m->makeRecurring();
             p->setRecurrenceType(RecurrenceWeekly);
             p->setInterval(1);
             p->setDayMask(DayMask::Wednesday);
             p->setEndMethod(EndNone);
             return control->addEvent(m);
         },
         true},
        {"an occurrence of the series moved to another day (an exception)",
         [&] {
             EventPtr m = control->getEvent(serie());
             // Expanding the single day 18 March must give exactly one occurrence. It is moved to
             // the 12th, so the exception shows inside the view although its original day lies
             // outside.
             const EventList o = expandSeries(m, dia.addDays(7), dia.addDays(7));
             if (o.size() != 1) return false;
             EventPtr x = o[0];
             x->setStartTime(QDateTime(dia.addDays(1), QTime(7, 0)));
             x->setEndTime(QDateTime(dia.addDays(1), QTime(7, 30)));
             return control->changeEvent(x);
         },
         true},
        {"the series' rule changed in the recurrence editor's copy (daily)",
         [&] {
             // Both the master and its pattern are copied, so the change reaches control through
             // changeEvent and not through edits to the objects it handed out.
             EventPtr m = control->getEvent(serie())->cloneEvent();
             PatternPtr p = m->recurrencePattern()->clone();
             p->setRecurrenceType(RecurrenceDaily);
             p->setInterval(1);
             m->updateRecurrence(p);
             return control->changeEvent(m);
         },
         true},
        {"the series' subject changed",
         [&] {
             EventPtr m = control->getEvent(serie());
             m->setSubject(QStringLiteral("Serie cambiada"));
             return control->changeEvent(m);
         },
         true},
        {"the series deleted", [&] { return control->deleteEvent(control->getEvent(serie())); }, true},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.que);
        // Each step starts with the view and the page freshly read and kept; without this, a step
        // would be judged on what the previous one left.
        control->invalidate();
        (void)vista(*control, desde, hasta, pagina0, pagina1);
        ASSERT_TRUE(p.hace());
        // Both checks must come before vista, whose prefetch would read dropped days again and
        // hide that they had been lost.
        EXPECT_EQ(nadaReleido(), p.sigue);
        EXPECT_EQ(control->takeFollowed(), p.sigue);
        EXPECT_EQ(vista(*control, desde, hasta, pagina0, pagina1), fresca());
    }
    // Where it ended: what the steps did, the row of the other agenda never shown.
    const QStringList fin = fresca();
    EXPECT_TRUE(fin.join(u'\n').contains(QStringLiteral("B cambiada 2026-03-12T15:00:00")));
    EXPECT_FALSE(fin.join(u'\n').contains(QStringLiteral("Otra agenda")));
    // The bold days are the last line but one, as vista writes them.
    const QString negrita = fin[fin.size() - 2];
    EXPECT_TRUE(negrita.contains(QStringLiteral("2026-03-13")));
    // The 10th lost its only entry when Cruza was deleted, and the 25th when Lejos moved to the
    // 13th.
    EXPECT_FALSE(negrita.contains(QStringLiteral("2026-03-10")));
    EXPECT_FALSE(negrita.contains(QStringLiteral("2026-03-25")));
    // The series was deleted in the last step, so no name follows the label.
    EXPECT_EQ(fin.last(), QStringLiteral("series: "));
}

// The series of a picker's page are read with their patterns together, not two reads each.
TEST_F(DiasTrasGrabar, ThePagesSeriesAreReadWithTheirPatternsTogether) {
    // Five endless daily series starting on 11, 10, 9, 8 and 7 March, all of them within the page.
    for (int i = 0; i < 5; ++i) {
        EventPtr m = evento(QStringLiteral("Serie %1").arg(i), QDateTime(dia.addDays(-i), QTime(7, 0)), 30);
        PatternPtr p = m->makeRecurring();
        p->setRecurrenceType(RecurrenceDaily);
        p->setInterval(1);
        p->setEndMethod(EndNone);
        ASSERT_TRUE(control->addEvent(m));
    }
    // Drops what the writes left in memory, so that the count below measures reads from the
    // database.
    control->invalidate();
    // The counter also includes the saves above, so only its growth from here on is compared.
    const int antes = control->requestCount();
    QSet<QDate> dias;
    EventList series;
    ASSERT_TRUE(control->busyDays(pagina0, pagina1, dias, series));
    ASSERT_EQ(series.size(), 5);
    for (const EventPtr& m : series) EXPECT_TRUE(m->recurrencePattern()) << m->subject().toStdString();
    // One request for the page and one for all five patterns; a pattern read per series would
    // already make six.
    EXPECT_EQ(control->requestCount() - antes, 2) << "the page's busy days and the patterns of its series";
}
