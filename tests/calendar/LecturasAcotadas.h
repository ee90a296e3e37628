/*
 * Stores a known set of entries and two series through the control, then checks that the bounded
 * reads of the provider agree with the wider or one-by-one reads and with lists of expected names.
 * Both parameters must work on the same database, and the calendar should hold no other entries
 * that fit the ranges, since the lists are compared whole. Times are placed around 09:00 of the
 * given day, and the reads look one hour ahead. The ids returned by the first saves feed the reads
 * by number at the end.
 */
#pragma once
// The reads of a reminders check after a change and the date picker's busy days, against the whole
// upcoming read and the days' events, on the rows a test stores through `control`: for each engine
// whose statements differ.
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/CustomProvider.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/Recurrence.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include <QStringList>
#include <gtest/gtest.h>

namespace calendartest {

// It returns void because the ASSERT macros need it; a failed one leaves this function but does
// not stop the calling test.
inline void comparaLecturasAcotadas(calendarcontrol::DataProvider& control, calendarcontrol::CustomProvider& p,
                                    const QDate& dia) {
    using namespace calendarcontrol;
    // Here minutos is how long before the start the reminder falls due, not the length: each of
    // these entries lasts half an hour.
    auto guarda = [&](const QString& asunto, const QDateTime& inicio, int minutos, bool aviso) {
        EventPtr e = control.createNewEvent();
        e->setSubject(asunto);
        e->setStartTime(inicio);
        e->setEndTime(inicio.addSecs(1800));
        e->setReminder(aviso);
        e->setReminderMinutesBeforeStart(minutos);
        EXPECT_TRUE(control.addEvent(e)) << asunto.toStdString();
        return e;
    };
    // Due at 09:05, before the 09:10 limit of the second check, while the next one is due at 09:30
    // and passes it.
    const int a = guarda(QStringLiteral("Nueve y veinte"), QDateTime(dia, QTime(9, 20)), 15, true)->id();
    const int b = guarda(QStringLiteral("Diez"), QDateTime(dia, QTime(10, 0)), 30, true)->id();
    // Due yesterday at 07:45. The first check still has to find it; the second leaves it out
    // because it accepts starts from today on.
    guarda(QStringLiteral("Ayer"), QDateTime(dia.addDays(-1), QTime(8, 0)), 15, true);
    guarda(QStringLiteral("Sin aviso"), QDateTime(dia, QTime(8, 30)), 15, false);
    // A reminder set three days ahead, due at 09:30: the starts a check reads reach past it.
    guarda(QStringLiteral("Tres dias antes"), QDateTime(dia.addDays(3), QTime(9, 30)), 3 * 24 * 60, true);
    // With its nine days of notice it would be due today at 09:00, so the reminder switch alone
    // keeps it out.
    guarda(QStringLiteral("Sin aviso, lejos"), QDateTime(dia.addDays(9), QTime(9, 0)), 9 * 24 * 60, false);
    int serie = 0;
    {
        EventPtr m = control.createNewEvent();
        m->setSubject(QStringLiteral("Serie"));
        // Three daily occurrences from three days before, so the last one falls yesterday. The
        // series is still expected in both checks, even the one limited to starts from today: a
        // master is not held to that range.
        m->setStartTime(QDateTime(dia.addDays(-3), QTime(9, 40)));
        m->setEndTime(QDateTime(dia.addDays(-3), QTime(10, 0)));
        m->setReminder(true);
        m->setReminderMinutesBeforeStart(15);
        PatternPtr pt = m->makeRecurring();
        pt->setRecurrenceType(RecurrenceDaily);
        pt->setInterval(1);
        pt->setEndMethod(EndAfterOccurrences);
        pt->setEndAfterOccurrences(3);
        EXPECT_TRUE(control.addEvent(m));
        // Taken after the save, when the pattern has its number.
        serie = m->recurrencePatternId();
    }
    int patron = 0;
    {
        // A second series, one occurrence changed and another deleted: the patterns read together are
        // those read one by one, exceptions and all.
        EventPtr m = control.createNewEvent();
        m->setSubject(QStringLiteral("Semanal"));
        // Two weeks back on the same weekday as dia, and the mask is built from that weekday, so
        // this holds for whatever day the caller passes. No reminder is set, and the upcoming
        // lists below leave this series out.
        m->setStartTime(QDateTime(dia.addDays(-14), QTime(11, 0)));
        m->setEndTime(QDateTime(dia.addDays(-14), QTime(11, 30)));
        PatternPtr pt = m->makeRecurring();
        pt->setRecurrenceType(RecurrenceWeekly);
        pt->setInterval(1);
        pt->setDayMask(DayMask::bitOf(dia.dayOfWeek()));
        pt->setEndMethod(EndNone);
        EXPECT_TRUE(control.addEvent(m));
        patron = m->recurrencePatternId();
        // The range holds the occurrences of a week ago and of today, in that order; the first is
        // changed and the second deleted.
        const EventList o = expandSeries(m, dia.addDays(-7), dia);
        EXPECT_EQ(o.size(), 2);
        // EXPECT does not stop on a wrong count, so the indexes need this guard.
        if (o.size() == 2) {
            o[0]->setSubject(QStringLiteral("Semanal, esta vez a las doce"));
            o[0]->setStartTime(QDateTime(dia.addDays(-7), QTime(12, 0)));
            o[0]->setEndTime(QDateTime(dia.addDays(-7), QTime(12, 30)));
            EXPECT_TRUE(control.changeEvent(o[0]));
            EXPECT_TRUE(control.deleteEvent(o[1]));
        }
    }
    // Sorted names, so the order in which a read returns its rows does not matter.
    const auto asuntos = [](const EventList& l) {
        QStringList s;
        for (const EventPtr& e : l) s << e->subject();
        s.sort();
        return s;
    };
    const QDateTime ahora(dia, QTime(9, 0));
    EventList entero, acotado, desde;
    p.upcomingEvents(ahora, 60, entero);
    // The empty date sets no lower limit on the due time, which is why yesterday's reminder is
    // included. The upper limit, 3600 seconds on, matches the 60 minutes of the whole read.
    ASSERT_TRUE(p.upcomingEventsBetween(QDateTime(dia.addDays(-1), QTime(0, 0)), ahora.addDays(15), QDateTime(),
                                        ahora.addSecs(3600), acotado));
    EXPECT_EQ(asuntos(acotado), asuntos(entero));
    EXPECT_EQ(asuntos(entero), (QStringList{"Ayer", "Diez", "Nueve y veinte", "Serie", "Tres dias antes"}));
    // Due after 09:10 and by 10:00, started today.
    ASSERT_TRUE(p.upcomingEventsBetween(QDateTime(dia, QTime(0, 0)), ahora.addDays(15), QDateTime(dia, QTime(9, 10)),
                                        ahora.addSecs(3600), desde));
    // "Nueve y veinte" drops out for being due at 09:05 and "Ayer" for its start; the entry three
    // days ahead stays, being due at 09:30.
    EXPECT_EQ(asuntos(desde), (QStringList{"Diez", "Serie", "Tres dias antes"}));
    EventList porNumero;
    // A number without a row is skipped and the read still succeeds.
    ASSERT_TRUE(p.readEvents({a, b, 999999}, porNumero));
    EXPECT_EQ(asuntos(porNumero), (QStringList{"Diez", "Nueve y veinte"}));
    {
        // Writes a pattern and its exceptions as one line of text. The exceptions are sorted, and
        // deleted ones are marked, so two patterns are equal when their lines are.
        const auto describe = [](const PatternPtr& pt) {
            QStringList l{QString::number(pt->id()), QString::number(pt->masterEventId()),
                          pt->startDate().toString(Qt::ISODate), pt->startTime().toString(Qt::ISODate),
                          QString::number(pt->recurrenceType()), QString::number(pt->endMethod())};
            QStringList x;
            for (const EventPtr& e : pt->exceptions())
                x << e->exceptionStartOrig().toString(Qt::ISODate) + (e->isExceptionDeleted() ? QStringLiteral(" borrada ") : QStringLiteral(" ")) +
                         e->subject() + QLatin1Char(' ') + e->startTime().toString(Qt::ISODate);
            x.sort();
            return (l + x).join(QLatin1Char('|'));
        };
        PatternList juntos;
        ASSERT_TRUE(p.readPatterns({patron, serie, 999999}, juntos));
        // These lists hide the outer a and b, the entry ids, inside this block.
        QStringList a, b;
        for (const PatternPtr& pt : juntos) a << describe(pt);
        for (int id : {patron, serie})
            if (PatternPtr pt = p.readPattern(id)) b << describe(pt);
        a.sort();
        b.sort();
        EXPECT_EQ(a, b);
        // Two empty lists would also be equal, so the count is checked as well.
        ASSERT_EQ(a.size(), 2);
        EXPECT_TRUE(a.join(u'\n').contains(QStringLiteral("borrada")));
        EXPECT_TRUE(a.join(u'\n').contains(QStringLiteral("Semanal, esta vez a las doce")));
    }
    QSet<QDate> dias;
    EventList series;
    ASSERT_TRUE(p.retrieveRangeBusyDays(dia.addDays(-7), dia.addDays(7), dias, series));
    // Yesterday, today and three days ahead hold ordinary entries; the one nine days ahead is past
    // the range. Days with nothing but occurrences, or the changed occurrence of a week ago, are
    // not marked here: their masters come back in series for the caller to expand.
    EXPECT_EQ(dias, (QSet<QDate>{dia.addDays(-1), dia, dia.addDays(3)}));
    EXPECT_EQ(asuntos(series), (QStringList{"Semanal", "Serie"}));
}

} // namespace calendartest
