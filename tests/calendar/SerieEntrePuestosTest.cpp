// A recurring series edited on two workstations at once: A's view or series editor was read
// before B deleted or moved one of its occurrences, or the whole series; then A saves. A's save
// changes only what A changed, the other workstation's change stays, a refused save is told and
// stores nothing, and one occurrence never gets two exception rows.
#include "CalendarFixture.h"
#include "platform/calendarcontrol/Recurrence.h"
#include "support/Instantanea.h"
#include <functional>
#include <gtest/gtest.h>

using namespace calendartest;
using testsupport::Instantanea;

namespace serieentrepuestos {

const QStringList kTablas{QStringLiteral("CalendarEvents"), QStringLiteral("CalendarRecurrencePatterns")};

// The occurrence of a series that starts on the given day, as a view shows it.
EventPtr ocurrencia(const EventList& dia) {
    for (const EventPtr& e : dia)
        if (e->recurrenceState() == RecurrenceOccurrence || e->recurrenceState() == RecurrenceException) return e;
    return nullptr;
}

class SerieEntrePuestos : public CalendarFixture {
protected:
    void SetUp() override {
        CalendarFixture::SetUp();
        // Weekly on Mondays from 3 March 2025, six times; the second occurrence moved to Tuesday.
        EventPtr m = evento(QStringLiteral("Reunión de técnicos"), dt(2025, 3, 3, 8, 30), 60);
        PatternPtr p = m->makeRecurring();
        p->setEndMethod(EndAfterOccurrences);
        p->setEndAfterOccurrences(6);
        m->updateRecurrence(p);
        ASSERT_TRUE(control->addEvent(m));
        maestro = m->id();
        patron = p->id();
        EventPtr movida = ocurrencia(delDia(QDate(2025, 3, 10)));
        ASSERT_TRUE(movida);
        movida->setStartTime(dt(2025, 3, 11, 10, 0));
        movida->setEndTime(dt(2025, 3, 11, 11, 0));
        ASSERT_TRUE(control->changeEvent(movida));
        movidaA = movida->id();
        ASSERT_GT(movidaA, 0);

        // Workstation B: its own calendar and provider on the same company database.
        controlB = std::make_unique<DataProvider>();
        proveedorB = std::make_unique<calendar::providerSQLServer>();
        const QString cadena = QStringLiteral("Provider=Custom;DSN=") + data::gBaseDatos().gDBName;
        proveedorB->OpenDB(cadena);
        proveedorB->FiltroAgenda = QStringLiteral(" and NOMBREAGENDA = 'ADMIN' ");
        controlB->setConnectionString(cadena);
        proveedorB->SetCalendar(controlB.get());
        controlB->setCacheMode(1);
        ASSERT_TRUE(controlB->open());
        dlg->clear();
    }
    void TearDown() override {
        proveedorB.reset();
        controlB.reset();
        CalendarFixture::TearDown();
    }
    // What B's view shows on a day.
    EventList delDiaB(const QDate& dia) {
        controlB->invalidate();
        EventList out;
        for (const EventPtr& e : controlB->retrieveDayEvents(dia))
            out << (e->recurrenceState() == RecurrenceMaster ? expandSeries(e, dia, dia) : EventList{e});
        return out;
    }
    EventPtr maestroB() {
        controlB->invalidate();
        const EventList l = controlB->retrieveDayEvents(QDate(2025, 3, 3));
        return l.isEmpty() ? nullptr : l.first();
    }
    Instantanea foto() { return Instantanea::toma(dbs->company(), kTablas); }
    QString avisos() const {
        QStringList l;
        for (const auto& q : dlg->questions()) l << q.prompt;
        return l.join(QLatin1Char('\n'));
    }

    int maestro = 0, patron = 0, movidaA = 0;
    std::unique_ptr<DataProvider> controlB;
    std::unique_ptr<calendar::providerSQLServer> proveedorB;
};

// A's series editor was opened before B deleted the fourth occurrence. A removes the moved second
// occurrence's exception and gives the series a new subject: the exception A removed goes, B's
// deleted occurrence stays deleted.
TEST_F(SerieEntrePuestos, ASeriesSavedFromAStaleCopyDeletesOnlyTheExceptionsItRemoved) {
    EventPtr copiaA = control->retrieveDayEvents(QDate(2025, 3, 3)).value(0);
    ASSERT_TRUE(copiaA && copiaA->recurrencePattern());
    ASSERT_EQ(copiaA->recurrencePattern()->exceptionCount(), 1);

    ASSERT_TRUE(controlB->deleteEvent(ocurrencia(delDiaB(QDate(2025, 3, 24)))));
    const int borradaB = valor("SELECT EventID FROM CalendarEvents WHERE ISRecurrenceExceptionDeleted = 1").toInt();
    ASSERT_GT(borradaB, 0);

    const Instantanea antes = foto();
    copiaA->setSubject(QStringLiteral("Reunión de técnicos y ventas"));
    copiaA->recurrencePattern()->removeAllExceptions();
    ASSERT_TRUE(control->changeEvent(copiaA)) << avisos().toStdString();

    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.borradas(QStringLiteral("CalendarEvents")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("CalendarEvents")), 0) << d.texto().toStdString();
    EXPECT_EQ(cuenta("CalendarEvents", QStringLiteral("EventID = %1").arg(movidaA)), 0);
    EXPECT_EQ(cuenta("CalendarEvents", QStringLiteral("EventID = %1 AND ISRecurrenceExceptionDeleted = 1").arg(borradaB)), 1);
    EXPECT_EQ(valor("SELECT Subject FROM CalendarEvents WHERE EventID = ?", {maestro}).toString(),
              QStringLiteral("Reunión de técnicos y ventas"));
    // the cancelled meeting does not show again on either workstation
    EXPECT_EQ(delDia(QDate(2025, 3, 24)).size(), 0);
    EXPECT_EQ(delDiaB(QDate(2025, 3, 24)).size(), 0);
}

// A save that fails half way (the master's subject does not fit its column) stores nothing: the
// exception A removed is still there, the pattern unchanged, and the connection left no
// transaction open.
TEST_F(SerieEntrePuestos, ASeriesSaveThatFailsStoresNoneOfItsChanges) {
    EventPtr copiaA = control->retrieveDayEvents(QDate(2025, 3, 3)).value(0);
    ASSERT_TRUE(copiaA && copiaA->recurrencePattern());
    const Instantanea antes = foto();
    copiaA->recurrencePattern()->removeAllExceptions();
    copiaA->recurrencePattern()->setEndAfterOccurrences(8);
    copiaA->setSubject(QString(300, u'x'));
    EXPECT_FALSE(control->changeEvent(copiaA));
    const auto d = antes.cambiosHasta(foto());
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    EXPECT_EQ(proveedor->Conexion()->TransactionLevel(), 0);
}

// A's view shows an occurrence that B then deletes, or B deletes the whole series, or B moves it;
// A drags the occurrence it still shows. Deleted: refused, told, nothing written. Moved by B: A's
// move goes to B's exception row, never to a second row of that occurrence.
TEST_F(SerieEntrePuestos, MovingAnOccurrenceAnotherWorkstationChangedOrDeleted) {
    struct Caso {
        const char* nombre;
        std::function<void()> accionB;
        const char* aviso; // nullptr: stored
    };
    const QDate cuarta(2025, 3, 24);
    const Caso casos[] = {
        {"B deleted the occurrence", [&] { ASSERT_TRUE(controlB->deleteEvent(ocurrencia(delDiaB(cuarta)))); },
         "Otro puesto borró este evento de la serie"},
        {"B deleted the series", [&] { ASSERT_TRUE(controlB->deleteEvent(maestroB())); },
         "Otro puesto borró la serie de este evento"},
        {"B moved the occurrence",
         [&] {
             EventPtr o = ocurrencia(delDiaB(cuarta));
             o->setStartTime(dt(2025, 3, 24, 14, 0));
             o->setEndTime(dt(2025, 3, 24, 15, 0));
             ASSERT_TRUE(controlB->changeEvent(o));
         },
         nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // each case on the series as SetUp left it
        TearDown();
        SetUp();
        EventPtr vistaA = ocurrencia(delDia(cuarta));
        ASSERT_TRUE(vistaA);
        c.accionB();
        dlg->clear();
        const Instantanea antes = foto();
        vistaA->setStartTime(dt(2025, 3, 25, 9, 0));
        vistaA->setEndTime(dt(2025, 3, 25, 10, 0));
        const bool hecho = control->changeEvent(vistaA);
        const auto d = antes.cambiosHasta(foto());
        if (c.aviso) {
            EXPECT_FALSE(hecho);
            EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
            EXPECT_TRUE(avisos().contains(QString::fromUtf8(c.aviso))) << avisos().toStdString();
        } else {
            EXPECT_TRUE(hecho) << avisos().toStdString();
            EXPECT_EQ(d.insertadas(QStringLiteral("CalendarEvents")), 0) << d.texto().toStdString();
            EXPECT_EQ(d.cambiadas(QStringLiteral("CalendarEvents")), 1) << d.texto().toStdString();
            EXPECT_EQ(cuenta("CalendarEvents", QStringLiteral("RecurrenceState = 3 AND "
                                                              "RExceptionStartTimeOrig = '2025-03-24 08:30:00'")),
                      1);
            EXPECT_EQ(cuenta("CalendarEvents", QStringLiteral("RecurrenceState = 3 AND "
                                                              "StartDateTime = '2025-03-25 09:00:00'")),
                      1);
        }
        EXPECT_EQ(proveedor->Conexion()->TransactionLevel(), 0);
    }
}

} // namespace serieentrepuestos
