// Appointments linked to vouchers, worked on the calendar as an operator does (resize, drag, copy,
// reminder change, dismissal): the vouchers and their task lines compared before and after each
// step. Only a work order or order note follows its appointment, only its estimated start, and only
// when the operator moved the appointment's start.
#include "CalendarFixture.h"
#include "base/Clock.h"
#include "calendar/Rt_Agenda.h"
#include "calendar/SQLDataHelper.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/Reminders.h"
#include "support/Instantanea.h"
#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace calendartest;
using testsupport::Instantanea;

namespace citasvinculadas {

// Sends synthetic mouse events to a real calendar control and compares database snapshots taken
// around each action. The fixture stores one appointment for an order and one for an invoice,
// connects the data provider to its own calendar and shows the work week of 5 March 2026. Tests
// find an appointment by subject, turn its on-screen rectangle into drag points, and then check
// the rows inserted, changed and deleted. The calendar has to be populated again after a change
// before rectangles or events are read from it. Other tests call the provider or Rt_Agenda
// directly, where no gesture is needed.
void raton(QWidget* w, QEvent::Type type, const QPoint& p, Qt::KeyboardModifiers mods) {
    // Qt reports the buttons still held after the event, so a release carries none, while a move
    // has the left button held but names no button as its cause.
    const Qt::MouseButtons botones = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  botones, mods);
    // sendEvent delivers synchronously: the widget has handled the event before raton returns, so
    // e can live on the stack.
    QCoreApplication::sendEvent(w, &e);
}

// The halfway move makes the gesture a real drag instead of a jump: from (100, 100) to (100, 140)
// the widget sees moves at y 120 and y 140. The modifiers go with all four events, so Ctrl is
// still held at the release.
void arrastra(QWidget* w, const QPoint& desde, const QPoint& hasta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    raton(w, QEvent::MouseButtonPress, desde, mods);
    raton(w, QEvent::MouseMove, desde + (hasta - desde) / 2, mods);
    raton(w, QEvent::MouseMove, hasta, mods);
    raton(w, QEvent::MouseButtonRelease, hasta, mods);
}

// Voucher numbers of the order and the invoice. They differ in the last character alone, so
// lookups pair them with the type in TC.
const QString kOT = QStringLiteral("000100000001X");
const QString kFC = QStringLiteral("000100000001A");

class CitasVinculadas : public CalendarFixture {
protected:
    // The rows go in before the provider opens the database. The voucher with its two task lines
    // is expected to exist once the base SetUp has run, since only appointments are inserted here.
    void SetUp() override {
        CalendarFixture::SetUp();
        // The order's appointment as the task save writes it, and an appointment linked to the
        // invoice, both on Thursday 5 March 2026.
        sqlite("INSERT INTO CalendarEvents (Subject, Location, Body, IsMeeting, IsPrivate, LabelID, BusyStatus, "
               "ImportanceLevel, StartDateTime, EndDateTime, IsAllDayEvent, IsReminder, ReminderMinutesBeforeStart, "
               "RemainderSoundFile, RecurrenceState, RecurrencePatternID, CustomPropertiesXMLData, CustomIconsIDs, "
               "ScheduleID, TC, IdComprobante, Mantenimiento, Cuenta, NombreAgenda) VALUES "
               "('OT 0001', '', '', 0, 0, 0, 2, 1, '2026-03-05 10:00:00', '2026-03-05 11:00:00', 0, 1, 15, '', 0, 0, "
               "'', '', 0, 'OT', ?, '', '1120100001', 'ADMIN'), "
               "('Cobrar FC 0001', '', '', 0, 0, 0, 2, 1, '2026-03-05 14:00:00', '2026-03-05 15:00:00', 0, 0, 15, '', "
               "0, 0, '', '', 0, 'FC', ?, '', '1120100001', 'ADMIN')",
               {kOT, kFC});
        c = std::make_unique<calendarcontrol::CalendarControl>();
        c->resize(1000, 700);
        // Detaches the provider from the base fixture's control before SetCalendar hands it this
        // calendar.
        control->setCustomProvider(nullptr);
        proveedor->SetCalendar(c.get());
        c->dataProvider()->setConnectionString(QStringLiteral("Provider=Custom;DSN=") + data::gBaseDatos().gDBName);
        c->dataProvider()->setCacheMode(1);
        ASSERT_TRUE(c->dataProvider()->open());
        // 5 March 2026 is a Thursday, so the work week runs from Monday 2 to Friday 6 and the day
        // columns 0 to 4 follow that order; the drags use 3 for Thursday and 4 for Friday.
        c->activeView().showDay(QDate(2026, 3, 5));
        c->setViewType(calendarcontrol::WorkWeekView);
        // Scrolling to 8:00 brings the 10:00 and 14:00 appointments into the part of the day where
        // the mouse points are computed.
        c->scrollDayViewTo(QTime(8, 0));
        c->populate();
    }
    void TearDown() override {
        // The provider was given this calendar in SetUp, so it goes first, then the calendar, and
        // the base fixture's objects last.
        proveedor.reset();
        c.reset();
        CalendarFixture::TearDown();
    }
    // The appointment shown with that subject (the one on the earliest day when there are several).
    EventPtr cita(const QString& asunto) const {
        // Stays null when no subject matches, so callers assert on it before use. The comparison
        // is strict: of two items with the same start, the first one listed wins.
        EventPtr hallada;
        for (const EventPtr& e : c->model().items(0))
            if (e->subject() == asunto && (!hallada || e->startTime() < hallada->startTime())) hallada = e;
        return hallada;
    }
    // Covers the appointments as well as both voucher tables, so one comparison shows what a step
    // did to each side of the link.
    Instantanea foto() {
        return Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS"),
                                                  QStringLiteral("CalendarEvents")});
    }
    QString orden(const QString& columna) {
        // A column name cannot be a bound parameter, so it is put into the text; the voucher
        // number is bound.
        return valor(QStringLiteral("SELECT %1 FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?").arg(columna), {kOT})
            .toString();
    }
    QStringList inicioTareas() {
        QStringList l;
        for (int sec : {1, 2})
            l << valor("SELECT FECHAESTINICIO FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ? AND SECUENCIA = ?", {kOT, sec})
                     .toString();
        return l;
    }
    // Height in pixels of one time slot. The steps below rely on a slot being half an hour: moving
    // by 2 * slot() shifts a time by one hour.
    int slot() const { return c->dayLayout().slotHeight; }
    // Horizontal distance between the left edges of two day columns; columnas(3, 4) carries an
    // item from Thursday to Friday at the same hour.
    int columnas(int desde, int hasta) const {
        return c->dayLayout().columns[hasta].x - c->dayLayout().columns[desde].x;
    }
    std::unique_ptr<calendarcontrol::CalendarControl> c;
};

TEST_F(CitasVinculadas, OnlyAMovedStartMovesTheOrderAndNeverItsIssueDate) {
    const QString fecha = orden("FECHA");
    ASSERT_EQ(fecha, QStringLiteral("2026-03-02 09:00:00"));
    ASSERT_TRUE(cita(QStringLiteral("OT 0001")));

    // One operator action with its expected effect. The steps run in sequence on the same data, so
    // each one starts from what the previous one left and their order is part of the test.
    struct Paso {
        const char* nombre;
        std::function<void()> hace;
        QString inicioOrden; // the order's estimated start afterwards; empty: unchanged
        // Also selects the expected number of changed appointments: a step that inserts a row must
        // change none, and the others must change exactly one.
        int eventosInsertados;
        std::function<void()> antes = {}; // what happens elsewhere before the step
    };
    const std::vector<Paso> pasos = {
        {"resize of the end",
         [&] {
             const QRect r = c->itemRect(cita(QStringLiteral("OT 0001")));
             // Grabs the item just inside its lower edge, which resizes instead of moving. Two
             // slots down turn 10:00-11:00 into 10:00-12:00, with the start untouched.
             arrastra(c.get(), QPoint(r.center().x(), r.bottom() - 1), QPoint(r.center().x(), r.bottom() - 1 + 2 * slot()));
         },
         QString(), 0},
        {"reminder changed in the editor",
         [&] {
             EventPtr e = cita(QStringLiteral("OT 0001"));
             // The dismissal step depends on this value: with 30 minutes the reminder is due at
             // 9:30, so it is already pending at 9:40, whereas the stored 15 minutes would make it
             // due at 9:45.
             e->setReminderMinutesBeforeStart(30);
             ASSERT_TRUE(c->dataProvider()->changeEvent(e));
         },
         QString(), 0},
        {"dismissal after the order was rescheduled on another workstation",
         [&] {
             base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 5), QTime(9, 40)));
             c->reminders().check(QDateTime(QDate(2026, 3, 5), QTime(9, 40)));
             // The invoice's appointment is stored with IsReminder 0, so the order's reminder is
             // the one expected here.
             ASSERT_EQ(c->reminders().count(), 1);
             c->reminders().item(0)->dismiss();
             // Keeps reminders from adding changes of their own to the counts of the later steps.
             c->reminders().setEnabled(false);
         },
         QString(), 0,
         [&] { sqlite("UPDATE V_MV_CPTE SET FECHAESTINICIO = '2026-03-09 08:00:00' WHERE IDCOMPROBANTE = ?", {kOT}); }},
        {"Ctrl+drag copy to Friday",
         [&] {
             const QRect r = c->itemRect(cita(QStringLiteral("OT 0001")));
             // Ctrl turns the move into a copy: the Thursday row stays as it was and a new row
             // appears on Friday.
             arrastra(c.get(), r.center(), r.center() + QPoint(columnas(3, 4), 0), Qt::ControlModifier);
         },
         QString(), 1},
        {"drag one hour later",
         [&] {
             EventPtr e = cita(QStringLiteral("OT 0001"));
             // Two appointments now share the subject. cita returns the earlier one, and this
             // check makes sure the drag takes hold of the original and not the Friday copy.
             ASSERT_EQ(e->startTime().date(), QDate(2026, 3, 5));
             const QRect r = c->itemRect(e);
             // The start goes from 10:00 to 11:00. The order, rescheduled to 9 March in an earlier
             // step, must now take the appointment's new start.
             arrastra(c.get(), r.center(), r.center() + QPoint(0, 2 * slot()));
         },
         QStringLiteral("2026-03-05 11:00:00"), 0},
        {"resize of the start one hour earlier",
         [&] {
             EventPtr e = cita(QStringLiteral("OT 0001"));
             ASSERT_EQ(e->startTime().date(), QDate(2026, 3, 5));
             const QRect r = c->itemRect(e);
             // Grabs just inside the upper edge, so the start alone moves, from 11:00 back to
             // 10:00. A resize counts as a moved start just as a drag does.
             arrastra(c.get(), QPoint(r.center().x(), r.top() + 1), QPoint(r.center().x(), r.top() + 1 - 2 * slot()));
         },
         QStringLiteral("2026-03-05 10:00:00"), 0},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.nombre);
        QCoreApplication::processEvents(); // the view reads its days again after every change
        c->populate();
        // Runs before the snapshot and before the order's start is read, so the change made
        // elsewhere is not counted as an effect of the step. It also exposes a step that writes
        // the appointment's old start back over 9 March 08:00.
        if (p.antes) p.antes();
        const QString antesOrden = orden("FECHAESTINICIO");
        const Instantanea antes = foto();
        p.hace();
        const Instantanea::Cambios d = antes.cambiosHasta(foto());
        EXPECT_EQ(d.insertadas("CalendarEvents"), p.eventosInsertados) << d.texto().toStdString();
        EXPECT_EQ(d.cambiadas("CalendarEvents"), p.eventosInsertados ? 0 : 1) << d.texto().toStdString();
        EXPECT_EQ(d.borradas("CalendarEvents"), 0);
        EXPECT_EQ(orden("FECHA"), fecha) << "the issue date never follows an appointment";
        // With no new start expected, neither voucher table may appear in the differences at all,
        // which also catches a write to some other column.
        if (p.inicioOrden.isEmpty()) {
            EXPECT_FALSE(d.tablas().contains(QStringLiteral("V_MV_CPTE"))) << d.texto().toStdString();
            EXPECT_FALSE(d.tablas().contains(QStringLiteral("V_MV_CPTETAREAS"))) << d.texto().toStdString();
            EXPECT_EQ(orden("FECHAESTINICIO"), antesOrden);
        } else {
            EXPECT_EQ(d.cambiadas("V_MV_CPTE"), 1) << d.texto().toStdString();
            EXPECT_EQ(d.cambiadas("V_MV_CPTETAREAS"), 2) << d.texto().toStdString();
            EXPECT_EQ(orden("FECHAESTINICIO"), p.inicioOrden);
            // QStringList(2, x) is a list with x twice: both task lines must carry the order's new
            // start.
            EXPECT_EQ(inicioTareas(), QStringList(2, p.inicioOrden));
        }
    }
    // The copy is a further appointment on Friday; the order's own stays on Thursday.
    EXPECT_EQ(cuenta("CalendarEvents", "Subject = 'OT 0001' AND StartDateTime LIKE '2026-03-06%'"), 1);
    // The last two steps cancel out, 10:00 to 11:00 and back, so the original ends where it began.
    EXPECT_EQ(cuenta("CalendarEvents", "Subject = 'OT 0001' AND StartDateTime = '2026-03-05 10:00:00'"), 1);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

// The program replaces only the entry it wrote for an order; a copy the operator makes of that entry
// (Ctrl+drag) is the operator's appointment and survives the next replacement.
TEST_F(CitasVinculadas, ACopyOfTheProgramsEntryIsTheOperatorsAndSurvivesItsReplacement) {
    const QString orden2 = QStringLiteral("000100000002X");
    // Writes the entry for Thursday 5 March 08:00 without going through the calendar control, so
    // the view is populated before the entry is looked up.
    Rt_Agenda::ReemplazarEntradaOrden(QStringLiteral("OT 0002"), QString(), QStringLiteral("05/03/2026 08:00"),
                                      QStringLiteral("ADMIN"), QStringLiteral("OT"), orden2, QString(),
                                      QStringLiteral("1120100001"));
    c->populate();
    EventPtr e = cita(QStringLiteral("OT 0002"));
    ASSERT_TRUE(e);
    const QRect r = c->itemRect(e);
    arrastra(c.get(), r.center(), r.center() + QPoint(columnas(3, 4), 0), Qt::ControlModifier);
    ASSERT_EQ(cuenta("CalendarEvents", "Subject = 'OT 0002'"), 2);

    // The replacement moves the program's entry to Monday 9 March. The total must stay at two: the
    // Friday copy and the new entry, with the Thursday one gone.
    Rt_Agenda::ReemplazarEntradaOrden(QStringLiteral("OT 0002"), QString(), QStringLiteral("09/03/2026 08:00"),
                                      QStringLiteral("ADMIN"), QStringLiteral("OT"), orden2, QString(),
                                      QStringLiteral("1120100001"));
    EXPECT_EQ(cuenta("CalendarEvents", "Subject = 'OT 0002' AND StartDateTime LIKE '2026-03-06%'"), 1) << "the copy";
    EXPECT_EQ(cuenta("CalendarEvents", "Subject = 'OT 0002' AND StartDateTime = '2026-03-09 08:00:00'"), 1);
    EXPECT_EQ(cuenta("CalendarEvents", "Subject = 'OT 0002'"), 2);
}

TEST_F(CitasVinculadas, AnInvoiceKeepsItsDatesWhenItsAppointmentIsMovedOrEdited) {
    // Leaves CalendarEvents out, since the appointment itself is meant to change; the two voucher
    // tables can then be required to show no difference at all.
    const Instantanea antes = Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS")});
    EventPtr e = cita(QStringLiteral("Cobrar FC 0001"));
    ASSERT_TRUE(e);
    const QRect r = c->itemRect(e);
    // One column right and two slots down in a single drag: Thursday 14:00 becomes Friday 15:00.
    arrastra(c.get(), r.center(), r.center() + QPoint(columnas(3, 4), 2 * slot()));
    c->populate();
    // Fetched again after populate, so that the edit below starts from the event the model holds
    // now, with the dragged times.
    e = cita(QStringLiteral("Cobrar FC 0001"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->startTime(), dt(2026, 3, 6, 15, 0));
    e->setSubject(QStringLiteral("Cobrar FC 0001 (llamar antes)"));
    e->setStartTime(dt(2026, 3, 25, 10, 0));
    e->setEndTime(dt(2026, 3, 25, 11, 0));
    ASSERT_TRUE(c->dataProvider()->changeEvent(e));
    // Proves that the edit reached the database; otherwise the unchanged vouchers would show
    // nothing.
    EXPECT_EQ(cuenta("CalendarEvents", "TC = 'FC' AND StartDateTime = '2026-03-25 10:00:00'"), 1);
    const Instantanea::Cambios d =
        antes.cambiosHasta(Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS")}));
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
}

TEST_F(CitasVinculadas, AnOrderThatDoesNotExistOrAnEmptyLinkMovesNothing) {
    // A link to an order that is not stored, and an event whose type names an order but no number.
    for (const QString& nro : {QStringLiteral("000199999999X"), QString()}) {
        SCOPED_TRACE(nro.toStdString());
        EventPtr e = c->dataProvider()->createNewEvent();
        e->setSubject(QStringLiteral("Sin orden"));
        e->setStartTime(dt(2026, 3, 4, 9, 0));
        e->setEndTime(dt(2026, 3, 4, 10, 0));
        calendar::EnlacesEvento enl;
        enl.TC = QStringLiteral("OT");
        enl.IdComprobante = nro;
        calendar::FijaEnlaces(*e, enl);
        ASSERT_TRUE(c->dataProvider()->addEvent(e));
        // Taken after the event is added, so the comparison covers just the move from 9:00 to
        // 12:00.
        const Instantanea antes = Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS")});
        e->setStartTime(dt(2026, 3, 4, 12, 0));
        e->setEndTime(dt(2026, 3, 4, 13, 0));
        ASSERT_TRUE(c->dataProvider()->changeEvent(e));
        EXPECT_TRUE(antes.cambiosHasta(Instantanea::toma(dbs->company(), antes.tablas())).ninguno());
        // Calls the date update directly as well: it reports false when there is no order to move.
        EXPECT_FALSE(calendar::MueveFechasComprobante(e));
    }
    // The type is matched regardless of case and of a trailing blank: "np " still counts as an
    // order note, while an invoice does not follow its appointment.
    EXPECT_TRUE(calendar::ComprobanteSigueAlEvento(QStringLiteral("np ")));
    EXPECT_FALSE(calendar::ComprobanteSigueAlEvento(QStringLiteral("FC")));
}

// A company carried over from a version that did not mark the order's entry: the entry the program
// wrote then (no length, the 15-minute reminder, no properties) is replaced once by a marked one;
// the operator's appointments of the order, and every other order's, stay. A final state leaves
// none of the program's.
TEST_F(CitasVinculadas, AnOrdersEntryWrittenBeforeTheMarkIsReplacedOnce) {
    const QString orden3 = QStringLiteral("000100000003X");
    QString sql;
    ASSERT_TRUE(Rt_Agenda::InsertarEventoAgenda(QStringLiteral("OT 0003"), QStringLiteral("CONSORCIO"),
                                                QStringLiteral("04/03/2026 10:00"), QStringLiteral("ADMIN"),
                                                QStringLiteral("OT"), orden3, QString(), QStringLiteral("1120100001"),
                                                false, sql));
    // The operator's own appointment of the order, made in the calendar with a reminder.
    EventPtr e = c->dataProvider()->createNewEvent();
    // A near match on purpose: it has the same order link and the same 15-minute reminder as the
    // program's old entry, but it lasts an hour.
    e->setSubject(QStringLiteral("Llevar repuestos OT 0003"));
    e->setStartTime(dt(2026, 3, 6, 9, 0));
    e->setEndTime(dt(2026, 3, 6, 10, 0));
    e->setReminder(true);
    e->setReminderMinutesBeforeStart(15);
    calendar::EnlacesEvento enl;
    enl.TC = QStringLiteral("OT");
    enl.IdComprobante = orden3;
    calendar::FijaEnlaces(*e, enl);
    ASSERT_TRUE(c->dataProvider()->addEvent(e));
    // SQL condition shared by the counts below; it selects by voucher number whatever the subject
    // or date.
    const QString deLaOrden = QStringLiteral("IdComprobante = '") + orden3 + u'\'';
    ASSERT_EQ(cuenta("CalendarEvents", deLaOrden), 2);
    const Instantanea antes = Instantanea::toma(dbs->company(), {QStringLiteral("CalendarEvents")});

    Rt_Agenda::ReemplazarEntradaOrden(QStringLiteral("OT 0003"), QStringLiteral("CONSORCIO"),
                                      QStringLiteral("09/03/2026 08:00"), QStringLiteral("ADMIN"), QStringLiteral("OT"),
                                      orden3, QString(), QStringLiteral("1120100001"));
    EXPECT_EQ(cuenta("CalendarEvents", deLaOrden + " AND StartDateTime = '2026-03-04 10:00:00'"), 0) << "the old entry";
    // The mark is looked for by name inside the stored properties text, so the rest of that text
    // does not matter.
    EXPECT_EQ(cuenta("CalendarEvents", deLaOrden + " AND StartDateTime = '2026-03-09 08:00:00' AND "
                                                   "CustomPropertiesXMLData LIKE '%EntradaAutomatica%'"),
              1);
    EXPECT_EQ(cuenta("CalendarEvents", deLaOrden + " AND Subject = 'Llevar repuestos OT 0003'"), 1);
    const Instantanea::Cambios d = antes.cambiosHasta(Instantanea::toma(dbs->company(), antes.tablas()));
    const auto t = d.porTabla.value(QStringLiteral("CalendarEvents"));
    // One row deleted, one inserted and none changed: the replacement removes the old row and
    // writes a new one, and touches no other appointment in the table.
    EXPECT_EQ(t.borradas.size(), 1) << d.texto().toStdString();
    EXPECT_EQ(t.insertadas.size(), 1) << d.texto().toStdString();
    EXPECT_TRUE(t.cambiadas.isEmpty()) << d.texto().toStdString();

    // From now on the mark names the program's entry: an unmarked one of that shape written later
    // (an import of pending orders) is not the order's own and stays.
    ASSERT_TRUE(Rt_Agenda::InsertarEventoAgenda(QStringLiteral("OT 0003"), QString(), QStringLiteral("10/03/2026 10:00"),
                                                QStringLiteral("ADMIN"), QStringLiteral("OT"), orden3, QString(),
                                                QString(), false, sql));
    // An empty date stands for the final state: the marked entry is removed and no new one is
    // written.
    Rt_Agenda::ReemplazarEntradaOrden(QStringLiteral("OT 0003"), QStringLiteral("CONSORCIO"), QString(),
                                      QStringLiteral("ADMIN"), QStringLiteral("OT"), orden3, QString(),
                                      QStringLiteral("1120100001"));
    EXPECT_EQ(cuenta("CalendarEvents", deLaOrden + " AND CustomPropertiesXMLData LIKE '%EntradaAutomatica%'"), 0);
    // The two left are the operator's appointment of 6 March and the unmarked entry of 10 March.
    EXPECT_EQ(cuenta("CalendarEvents", deLaOrden), 2);
    EXPECT_EQ(cuenta("CalendarEvents", "IdComprobante = '" + kOT + "'"), 1) << "another order's entry";
    EXPECT_TRUE(dlg->questions().isEmpty());
}

} // namespace citasvinculadas
