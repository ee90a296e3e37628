// The AGENDA page on the demo company: a person's walk through it (views, an event typed into a
// free slot, opened, linked to a customer with [F5], made to repeat every second Tuesday, its
// occurrences), the reminders window held back by an open dialog, the work orders placed on the
// calendar once, the sharing of the personal agenda (seen, not changed), and the editor's and
// dialogs' rules (dates, reminders, properties, recurrence on a copy, the page's permissions).
#include "DemoAgenda.h"
#include "base/Avisos.h"
#include "base/Clock.h"
#include "data/Cambios.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/BarraAgenda.h"
#include "calendar/OrdenesEnCalendario.h"
#include "calendar/PaginaCalendario.h"
#include "calendar/Rt_Agenda.h"
#include "calendar/SQLDataHelper.h"
#include "calendar/frmCustomEventProperties.h"
#include "calendar/frmEditEvent.h"
#include "calendar/frmEditRecurrence.h"
#include "calendar/frmOccurrenceSeriesChooser.h"
#include "calendar/frmReminders.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "support/Instantanea.h"
#include "support/SentenciasMotor.h"
#include "platform/ado/sqlite/SqliteBackend.h"
#include <QRegularExpression>
#include <sqlite3.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace calendartest;
using namespace calendarcontrol;
using calendar::frmEditEvent;
using calendar::frmEditRecurrence;
using calendar::PaginaCalendario;

// Shows the real page on the demo database as ADMIN and works it as a person would: tests press
// its buttons and menus, answer its windows through hooks such as MostrarModal, ElegirUsuarios and
// MostrarMenu, and find its messages in dlg. What a command did is then checked on two sides, the
// rows read with valor() and the events the view has loaded, found with enModelo(). The two differ
// after a direct sqlite() write until the view reads its days again, so tests call populate() in
// between when they need the new rows.
class PaginaCalendarioTest : public DemoAgendaFixture {
protected:
    // The page gets a fixed size and is shown because several tests ask for pixel positions, such
    // as the box of an appointment, and send mouse moves there. Each test starts on the day view
    // of hoy(), which is Thursday 5 March 2026 in the demo company.
    void SetUp() override {
        DemoAgendaFixture::SetUp();
        vista = std::make_unique<PaginaCalendario>();
        vista->resize(1200, 820);
        vista->show();
        vista->Inicia();
        // A plain pointer into the page: it may be used only while vista lives, so TearDown's
        // reset of vista ends its use as well.
        cal = vista->CalendarControl;
        cal->setViewType(DayView);
        cal->activeView().showDay(hoy());
    }
    // The code look-up is global and outlives the test, while the selector one test installs
    // captures that test's local variables by reference; it must go before another test runs. The
    // connection is taken from it and the page destroyed before the base class takes down the
    // database they work on.
    void TearDown() override {
        inhouse::ConsultaCodigos::setSelector(nullptr);
        inhouse::gConsultaCodigos().setConexion(nullptr);
        vista.reset();
        DemoAgendaFixture::TearDown();
    }
    // Searches resource by resource what the view has already loaded, without reading the tables:
    // a row written directly is not found until the days are read again. Answers the first event
    // with exactly this subject, or a null pointer when the day has none or is not loaded, which
    // is what the "not there" checks rely on.
    EventPtr enModelo(const QString& asunto, const QDate& dia) {
        for (int r = 0; r < cal->model().resourceCount(); ++r)
            for (const EventPtr& e : cal->model().events(r, dia))
                if (e->subject() == asunto) return e;
        return nullptr;
    }
    // sendEvent delivers at once, without the event loop, so the key's effect can be checked on
    // the next line and the event can live on the stack.
    void tecla(QWidget* w, int key, const QString& texto = QString(), QEvent::Type tipo = QEvent::KeyPress) {
        QKeyEvent k(tipo, key, Qt::NoModifier, texto);
        QApplication::sendEvent(w, &k);
    }
    std::unique_ptr<PaginaCalendario> vista;
    CalendarControl* cal = nullptr;
};

// The steps build on each other: the hours selected in the free slot come back in the recurrence
// dialog, the customer chosen with F5 is looked for in the stored row, and the pattern set inside
// the editor gives the occurrences the month view must show. Changing the time, the weekday or the
// interval in one step changes what the later ones expect.
TEST_F(PaginaCalendarioTest, APersonCreatesLinksAndRepeatsAnAppointment) {
    EXPECT_EQ(calendar::gNombreAgenda(), QStringLiteral("ADMIN"));
    EXPECT_EQ(vista->lblCaption->text(), QStringLiteral("Agenda de DEMO"));
    cal->scrollDayViewTo(QTime(8, 0));
    captura(vista.get(), QStringLiteral("paso1-agenda-dia"));
    // The four views.
    const char* nombres[] = {"paso1-agenda-dia", "paso2-semana-trabajo", "paso3-semana", "paso4-mes"};
    // Days shown by day, work week, week and month, in button order; the month view has six whole
    // weeks, 6 x 7 = 42.
    const int dias[] = {1, 5, 7, 42};
    // Buttons count from 1 and view types from 0, so button 4 must give view type 3 and dias[3] =
    // 42 days. The picture for button 1 was taken just before the loop and is not taken again.
    for (int b = 1; b <= 4; ++b) {
        vista->Toolbar4->ButtonClick(b);
        EXPECT_EQ(cal->viewType(), b - 1);
        EXPECT_EQ(cal->activeView().dayCount(), dias[b - 1]);
        if (b > 1) captura(vista.get(), QString::fromLatin1(nombres[b - 1]));
    }
    EXPECT_TRUE(vista->lblDate->text().contains(QStringLiteral(" - ")));

    // Typing into a free slot of the day view creates the appointment.
    vista->Toolbar4->ButtonClick(1);
    cal->activeView().showDay(hoy());
    cal->scrollDayViewTo(QTime(8, 0));
    EXPECT_TRUE(vista->lblDate->text().contains(QStringLiteral("marzo")));
    // The demo data must not hold this subject on the day already, or the later searches could
    // find that entry instead of the one typed here.
    ASSERT_FALSE(enModelo(QStringLiteral("Visita a Frío Sur"), hoy()));
    // The selected span becomes the appointment's time: 15:00 to 16:00 is what the recurrence
    // dialog shows further down, and 15:00 is the start of every occurrence checked in the month
    // view.
    cal->activeView().setSelection(QDateTime(hoy(), QTime(15, 0)), QDateTime(hoy(), QTime(16, 0)), false);
    // A printable key on a selected free slot opens the line editor inside the calendar, which is
    // then found as the control's QLineEdit child; without the selection above there would be no
    // slot to type into.
    tecla(cal, Qt::Key_V, QStringLiteral("V"));
    QLineEdit* ed = cal->findChild<QLineEdit*>();
    ASSERT_TRUE(ed);
    ed->setText(QStringLiteral("Visita a Frío Sur"));
    captura(vista.get(), QStringLiteral("paso5-escribe-en-hueco"));
    // Enter in the line editor is what stores the appointment, so the row is looked for in the
    // table at once, before the view is loaded again.
    emit ed->returnPressed();
    EXPECT_EQ(valor(QStringLiteral("SELECT NombreAgenda FROM CalendarEvents WHERE Subject = ?"),
                    {QStringLiteral("Visita a Frío Sur")})
                  .toString(),
              QStringLiteral("ADMIN"));
    cal->populate();
    EventPtr e = enModelo(QStringLiteral("Visita a Frío Sur"), hoy());
    ASSERT_TRUE(e);

    // Opened by a double click; linked to a customer with [F5]; repeated every second Tuesday.
    const QString cliente =
        valor(QStringLiteral("SELECT Codigo FROM MA_CUENTAS WHERE TIPOVISTA = 'CL' ORDER BY Codigo")).toString().trimmed();
    const QString nombreCliente =
        valor(QStringLiteral("SELECT Descripcion FROM MA_CUENTAS WHERE Codigo = ?"), {cliente}).toString().trimmed();
    ASSERT_FALSE(cliente.isEmpty());
    // Stands in for the person choosing in the list: it gets the rows offered and answers the
    // position of the wanted one, counted from 0 (the third row is 2), or -1 when it is not among
    // them. The cast is needed because walking the rows moves the recordset's cursor. It captures
    // cliente by reference, so it must not outlive this test.
    inhouse::ConsultaCodigos::setSelector([&](const ado::Recordset& filas, const QString&) -> long {
        ado::Recordset& rs = const_cast<ado::Recordset&>(filas);
        rs.MoveFirst();
        for (long i = 0; !rs.Eof(); ++i, rs.MoveNext())
            if (rs.Fields()(QStringLiteral("codigo")).Value().toString().trimmed() == cliente) return i;
        return -1;
    });
    inhouse::gConsultaCodigos().setConexion(data::gBaseDatos().Conexion());
    int editores = 0;
    // Called in place of running a window modally. It is entered a second time from within itself:
    // the recurrence button pressed in the editor branch brings the recurrence dialog to this same
    // hook, and the editor goes on once that call returns. A window of another type fails the
    // test.
    vista->Pagina().MostrarModal = [&](QDialog& d) {
        if (auto* f = dynamic_cast<frmEditEvent*>(&d)) {
            ++editores;
            // The count of open windows holds reminders back, so it must be 1 while the editor is
            // up and 0 again once it is gone, which is checked after the double click.
            EXPECT_EQ(vista->Pagina().ModalFormsRunningCounter, 1);
            EXPECT_EQ(f->txtSubject->text(), QStringLiteral("Visita a Frío Sur"));
            f->show();
            captura(f, QStringLiteral("paso6-editor-abierto"));
            f->TxtCli->setFocus();
            QKeyEvent f5(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
            // The key's release alone starts the look-up. The selector above answers immediately,
            // so the code and the customer's description are in place when sendEvent returns.
            QApplication::sendEvent(f->TxtCli, &f5);
            EXPECT_EQ(f->TxtCli->text(), cliente);
            EXPECT_EQ(f->LblDesCli->text(), nombreCliente);
            captura(f, QStringLiteral("paso7-cliente-con-F5"));
            f->btnRecurrence->click();
            EXPECT_EQ(f->Evento()->recurrenceState(), RecurrenceMaster);
            f->cmdOk->click();
            EXPECT_TRUE(f->Guardado);
            f->hide();
        } else if (auto* r = dynamic_cast<frmEditRecurrence*>(&d)) {
            // The appointment does not repeat yet, so there is no recurrence to remove.
            EXPECT_FALSE(r->btnRemoveRecurrence->isEnabled());
            EXPECT_EQ(r->cmbEventStartTime->currentText(), QStringLiteral("15:00"));
            EXPECT_EQ(r->txtEventEndTime->text(), QStringLiteral("16:00"));
            r->optRecWeekly->click();
            r->txtWeeklyNWeeks->setText(QStringLiteral("2"));
            // Monday and Thursday are unticked so that Tuesday is the only day left; a day left
            // ticked would add occurrences and break the check that they lie 14 days apart.
            r->chkWeeklyMonday->setChecked(false);
            r->chkWeeklyThursday->setChecked(false);
            r->chkWeeklyTusday->setChecked(true);
            r->optPatternEndAfter->setChecked(true);
            r->txtPatternEndAfter->setText(QStringLiteral("6"));
            r->show();
            captura(r, QStringLiteral("paso8-cada-dos-martes"));
            r->btnOK->click();
            r->hide();
        } else {
            ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
        }
    };
    const QRect caja = cal->itemRect(e);
    // An empty rectangle means the appointment is not drawn, and its centre would point at nothing
    // useful; the view was scrolled to 8:00 earlier so that 15:00 can be on the screen.
    ASSERT_FALSE(caja.isEmpty());
    QMouseEvent mover(QEvent::MouseMove, QPointF(caja.center()), QPointF(cal->mapToGlobal(caja.center())), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // The double-click handler takes no position, so the mouse move before it tells the control
    // which appointment the pointer is on.
    QApplication::sendEvent(cal, &mover);
    vista->CalendarControl_DblClick();
    EXPECT_EQ(editores, 1);
    EXPECT_EQ(vista->Pagina().ModalFormsRunningCounter, 0);

    // Stored: the master with its account, the pattern every 2 weeks on Tuesdays, 6 times.
    const int id =
        valor(QStringLiteral("SELECT EventID FROM CalendarEvents WHERE Subject = ?"), {QStringLiteral("Visita a Frío Sur")})
            .toInt();
    EXPECT_EQ(valor(QStringLiteral("SELECT Cuenta FROM CalendarEvents WHERE EventID = ?"), {id}).toString().trimmed(),
              cliente);
    // In the table 1 is the master of a series; other tests here use 0 for a single appointment
    // and 3 for an occurrence changed on its own.
    EXPECT_EQ(valor(QStringLiteral("SELECT RecurrenceState FROM CalendarEvents WHERE EventID = ?"), {id}).toInt(), 1);
    const int patron =
        valor(QStringLiteral("SELECT RecurrencePatternID FROM CalendarEvents WHERE EventID = ?"), {id}).toInt();
    EXPECT_GT(patron, 0);
    // The occurrences: the month view shows Tuesdays two weeks apart at 15:00.
    vista->Toolbar4->ButtonClick(4);
    // Walks the 42 days of the month view. The model holds the occurrences worked out from the
    // pattern, not the stored master, so each one found must be in the occurrence state and keep
    // the 15:00 start.
    QList<QDate> ocurrencias;
    for (const QDate& d : cal->activeView().days())
        if (EventPtr o = enModelo(QStringLiteral("Visita a Frío Sur"), d)) {
            EXPECT_EQ(o->recurrenceState(), RecurrenceOccurrence);
            EXPECT_EQ(o->startTime().time(), QTime(15, 0));
            ocurrencias << d;
        }
    // The 17th and the 31st of March both fall within the days shown. With fewer than two
    // occurrences the loop below would compare no distance at all and pass for nothing.
    ASSERT_GE(ocurrencias.size(), 2);
    for (int i = 0; i < ocurrencias.size(); ++i) {
        EXPECT_EQ(ocurrencias[i].dayOfWeek(), Qt::Tuesday);
        if (i > 0) EXPECT_EQ(ocurrencias[i - 1].daysTo(ocurrencias[i]), 14);
    }
    // Every second week from the week of the 5th (whose Tuesday is already past): the 17th first.
    EXPECT_EQ(ocurrencias.first(), QDate(2026, 3, 17));
    captura(vista.get(), QStringLiteral("paso9-ocurrencias-mes"));
}

// The appointment starts at 9:10 with a 15 minute reminder, so it has been due since 8:55 when the
// clock stands at 9:00, and the window must say 10 minutes are left. The order matters: an editor
// is open first, the reminder falls due under it, and only its closing lets the window appear.
TEST_F(PaginaCalendarioTest, AReminderDueUnderAnOpenDialogShowsOnceItCloses) {
    const QDateTime ahora(hoy(), QTime(9, 0));
    base::Clock::setWorkstationNow(ahora);
    // The demo company has reminders of its own; without them the counts below must be exactly
    // one.
    sqlite("DELETE FROM CalendarEvents WHERE IsReminder = 1");
    sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda, IsReminder, "
           "ReminderMinutesBeforeStart, RecurrenceState) VALUES ('Llamar al proveedor de gas', '2026-03-05 09:10:00', "
           "'2026-03-05 09:40:00', 'ADMIN', 1, 15, 0)");
    // The editor is created on the heap so the test decides when it ends: it counts in
    // ModalFormsRunningCounter until its delete further down, which brings the counter back to 0.
    auto* editor = new frmEditEvent(cal, &vista->Pagina().ModalFormsRunningCounter, vista.get());
    editor->NewEvent();
    ASSERT_EQ(vista->Pagina().ModalFormsRunningCounter, 1);
    // The check finds the reminder due and the page prepares its window, but keeps it hidden and
    // starts a timer that tries again later.
    cal->reminders().check(ahora);
    ASSERT_EQ(cal->reminders().count(), 1);
    ASSERT_TRUE(vista->Recordatorios());
    EXPECT_FALSE(vista->Recordatorios()->isVisible());
    EXPECT_TRUE(vista->timerRMDForm->isActive());
    vista->timerRMDForm_Timer(); // still open: nothing yet
    EXPECT_FALSE(vista->Recordatorios()->isVisible());
    delete editor;
    EXPECT_EQ(vista->Pagina().ModalFormsRunningCounter, 0);
    // The timer's handler is called directly instead of waiting for it. With the counter at 0 it
    // shows the window and stops the timer; before, with the editor open, the same call left both
    // as they were.
    vista->timerRMDForm_Timer();
    EXPECT_FALSE(vista->timerRMDForm->isActive());
    calendar::frmReminders* r = vista->Recordatorios();
    ASSERT_TRUE(r && r->isVisible());
    ASSERT_EQ(r->ctrlReminders->topLevelItemCount(), 1);
    EXPECT_EQ(r->ctrlReminders->topLevelItem(0)->text(0), QStringLiteral("Llamar al proveedor de gas"));
    EXPECT_EQ(r->ctrlReminders->topLevelItem(0)->text(1), QStringLiteral("10 minutes"));
    EXPECT_EQ(r->windowTitle(), QStringLiteral("1 Recuerde "));
    EXPECT_EQ(r->txtDescription2->text(), QStringLiteral("0 recordatorios se seleccionados"));
    r->ctrlReminders->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(r->cmbSnooze->currentText(), QStringLiteral("15 minutes"));
    captura(r, QStringLiteral("recordatorios"));
    // Dismissed, the list is empty and the window closes.
    r->btnDismiss->click();
    QApplication::processEvents();
    // Closed may mean the window is hidden or no longer there; both count, so the pointer is
    // tested before it is asked whether it is visible.
    EXPECT_FALSE(vista->Recordatorios() && vista->Recordatorios()->isVisible());
}

// Prepares three special orders before one run: one that starts at midnight and has no entry, one
// whose entry lies at an older time, and one whose type is stored right-aligned. The counts are
// taken between these preparations, so the order of the statements decides what insertadas must
// be.
TEST_F(PaginaCalendarioTest, WorkOrdersFromTodayArePlacedOnceAndMovedWithTheirEnd) {
    const QString desde = QStringLiteral("2026-03-05 00:00:00");
    const qint64 ordenes =
        valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'OT' AND FECHAESTINICIO >= ?"), {desde})
            .toLongLong();
    ASSERT_GT(ordenes, 0);
    // One order at midnight, one with an entry of its own whose start moved since.
    const QString medianoche =
        valor(QStringLiteral(
                  "SELECT IdComprobante FROM V_MV_CPTE WHERE TC = 'OT' AND FECHAESTINICIO >= ? ORDER BY IdComprobante"),
              {desde})
            .toString();
    ASSERT_FALSE(medianoche.isEmpty());
    // The demo data may already have an entry for this order; it is removed so that the run has to
    // place the order itself.
    sqlite("DELETE FROM CalendarEvents WHERE TC = 'OT' AND IdComprobante = ?", {medianoche});
    // A start at 00:00 is a date without an hour. The entry for it must begin at 10:00 on that
    // same day, 12 March, as checked after the run.
    sqlite("UPDATE V_MV_CPTE SET FECHAESTINICIO = '2026-03-12 00:00:00' WHERE TC = 'OT' AND IdComprobante = ?",
           {medianoche});
    // Gives another order an entry of two hours, 9:00 to 11:00 on the 6th, in the group's agenda.
    // The midnight order is left out of the choice so the two cases stay on different orders.
    sqlite(
        "INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda, TC, IdComprobante, RecurrenceState) "
        "SELECT 'Entrada previa', '2026-03-06 09:00:00', '2026-03-06 11:00:00', 'QUORVEL', 'OT', IdComprobante, 0 FROM "
        "V_MV_CPTE WHERE TC = 'OT' AND FECHAESTINICIO >= ? AND IdComprobante <> ? ORDER BY IdComprobante LIMIT 1",
        {desde, medianoche});
    const QString movida =
        valor(QStringLiteral("SELECT IdComprobante FROM CalendarEvents WHERE Subject = 'Entrada previa'")).toString();
    // The order now starts on the 20th at 15:30 while its entry is still on the 6th. The run must
    // move the entry and keep its two hours, so the end becomes 17:30.
    sqlite("UPDATE V_MV_CPTE SET FECHAESTINICIO = '2026-03-20 15:30:00' WHERE TC = 'OT' AND IdComprobante = ?", {movida});
    // Counted after the preparations and before the run. Later the total must have grown by
    // exactly insertadas, which shows that the moved entry was updated and not stored a second
    // time.
    const qint64 antes = valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents")).toLongLong();
    // Orders from today on without an entry yet.
    const qint64 sinEntrada =
        valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE O WHERE O.TC = 'OT' AND O.FECHAESTINICIO >= ? AND NOT EXISTS "
                             "(SELECT 1 FROM CalendarEvents E WHERE E.TC = O.TC AND E.IdComprobante = O.IdComprobante)"),
              {desde})
            .toLongLong();
    ASSERT_GT(sinEntrada, 0);
    // One more order without an entry, stored right-aligned ("  OT") by another program of the suite.
    const QString derecha =
        valor(QStringLiteral("SELECT O.IdComprobante FROM V_MV_CPTE O WHERE O.TC = 'OT' AND O.FECHAESTINICIO < ? AND NOT "
                             "EXISTS (SELECT 1 FROM CalendarEvents E WHERE E.IdComprobante = O.IdComprobante) ORDER BY "
                             "O.IdComprobante"),
              {desde})
            .toString();
    ASSERT_FALSE(derecha.isEmpty());
    // The order is taken from those before today, so it was not counted in sinEntrada; brought
    // forward to the 13th it is one more order to place. Its type with leading blanks must be
    // recognised as a work order too, which is why the run is expected to insert sinEntrada + 1.
    sqlite("UPDATE V_MV_CPTE SET TC = '  OT', FECHAESTINICIO = '2026-03-13 09:00:00' WHERE TC = 'OT' AND IdComprobante = ?",
           {derecha});

    const calendar::ResultadoOrdenes r = calendar::InsertarOrdenesTrabajo();
    EXPECT_EQ(r.errores, 0);
    EXPECT_EQ(r.insertadas, sinEntrada + 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE IdComprobante = ?"), {derecha}).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents")).toLongLong(), antes + r.insertadas);
    // Every order from today on has an entry now; the new ones are in the current agenda.
    EXPECT_EQ(valor(QStringLiteral(
                        "SELECT COUNT(*) FROM V_MV_CPTE O WHERE O.TC = 'OT' AND O.FECHAESTINICIO >= ? AND NOT "
                        "EXISTS (SELECT 1 FROM CalendarEvents E WHERE E.TC = O.TC AND E.IdComprobante = O.IdComprobante)"),
                    {desde})
                  .toLongLong(),
              0);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT StartDateTime FROM CalendarEvents WHERE TC = 'OT' AND IdComprobante = ?"), {medianoche})
            .toDateTime(),
        QDateTime(QDate(2026, 3, 12), QTime(10, 0)));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT NombreAgenda FROM CalendarEvents WHERE TC = 'OT' AND IdComprobante = ?"), {medianoche})
            .toString(),
        QStringLiteral("ADMIN"));
    // The entry that was there moved to the order's start, its end with it.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT StartDateTime FROM CalendarEvents WHERE Subject = 'Entrada previa'")).toDateTime(),
        QDateTime(QDate(2026, 3, 20), QTime(15, 30)));
    EXPECT_EQ(valor(QStringLiteral("SELECT EndDateTime FROM CalendarEvents WHERE Subject = 'Entrada previa'")).toDateTime(),
              QDateTime(QDate(2026, 3, 20), QTime(17, 30)));

    // Again: nothing is added.
    const qint64 despues = valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents")).toLongLong();
    // The second run goes through the page's menu handler, so the command itself is exercised as
    // well as the function behind it. Each order has its entry by now, so the total must stay the
    // same.
    vista->MnuIncOT_Click();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents")).toLongLong(), despues);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

namespace {

// The statements the program's connection starts while it lives.
class SentenciasDelPrograma {
public:
    // Listens on the connection the program itself uses. SQLite keeps a single trace callback for
    // a connection, so two of these alive at once would replace each other. The object's own
    // address is handed to the callback, so it must stay where it was built while it listens.
    SentenciasDelPrograma() : m_h(dynamic_cast<ado::sqlite::SqliteBackend*>(data::gBaseDatos().gCnn->backend())->handle()) {
        sqlite3_trace_v2(
            m_h, SQLITE_TRACE_STMT,
            [](unsigned, void* yo, void*, void* x) {
                const char* t = static_cast<const char*>(x);
                // SQLite reports the statements run by a trigger as text that starts with "--".
                // They are left out, so the counts cover what the program started and not what
                // followed from it.
                if (t && !(t[0] == '-' && t[1] == '-'))
                    static_cast<SentenciasDelPrograma*>(yo)->m_textos << QString::fromUtf8(t);
                return 0;
            },
            this);
    }
    // A mask of 0 with no callback switches the trace off. Without this the connection, which
    // lives on, would call back into a list that has been destroyed.
    ~SentenciasDelPrograma() { sqlite3_trace_v2(m_h, 0, nullptr, nullptr); }
    // Counts the statements that match, not the matches within them. Each text is first brought to
    // one line with single blanks, so a pattern may start with "^" and use ".*" across what was a
    // line break in the source; upper and lower case do not matter.
    int cuantas(const QString& patron) const {
        const QRegularExpression re(patron, QRegularExpression::CaseInsensitiveOption);
        int n = 0;
        for (const QString& t : m_textos)
            if (re.match(t.simplified()).hasMatch()) ++n;
        return n;
    }

private:
    // Borrowed from the program's connection, which must outlive this object; nothing here closes
    // it.
    sqlite3* m_h;
    // The texts in the order they were started, with their parameters still as placeholders: a
    // pattern can look for column names but not for the values bound.
    QStringList m_textos;
};

} // namespace

// A run over many orders looks up their entries together and writes them in one transaction, not a
// look-up and a commit per order; a second run finds them all the same way and adds nothing.
TEST_F(PaginaCalendarioTest, WorkOrdersAreLookedUpTogetherAndWrittenInOneTransaction) {
    const QDateTime desde(hoy(), QTime(0, 0));
    // With the entries of both spellings of the type gone, each order from today on needs a new
    // one, so the first run must insert exactly ordenes.
    sqlite("DELETE FROM CalendarEvents WHERE TC IN ('OT', '  OT')");
    const int ordenes =
        valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC IN ('OT', '  OT') AND FECHAESTINICIO >= ?"), {desde})
            .toInt();
    // With six orders or more, a look-up or a commit per order would show as at least six
    // statements where one is expected; with a single order the two ways could not be told apart.
    ASSERT_GT(ordenes, 5);
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        // Created anew in each round, so the second run is counted from zero, and gone before the
        // closing queries.
        SentenciasDelPrograma s;
        const calendar::ResultadoOrdenes r = calendar::InsertarOrdenesTrabajo();
        EXPECT_EQ(r.errores, 0);
        // The first round places everything and the second nothing, yet both are held to one
        // look-up, one BEGIN and one COMMIT.
        EXPECT_EQ(r.insertadas, vez == 0 ? ordenes : 0);
        EXPECT_EQ(s.cuantas(QStringLiteral("^SELECT .* FROM CalendarEvents .*IdComprobante")), 1);
        EXPECT_EQ(s.cuantas(QStringLiteral("^BEGIN")), 1);
        EXPECT_EQ(s.cuantas(QStringLiteral("^COMMIT")), 1);
    }
    // After two runs there is still one entry per order: a second run that failed to find the
    // first one's entries would have doubled the total.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE TC IN ('OT', '  OT')")).toInt(), ordenes);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

// The look-up of a full set of orders seeks them through the index of voucher type and number,
// whatever the engine last counted of the calendar's size: a scan of the whole table for each set
// would make a run over many orders grow with the square of the entries.
TEST_F(PaginaCalendarioTest, TheOrdersEntriesAreSoughtThroughTheirIndex) {
    // The two spellings of the type come first, filled with blanks to four characters on the right
    // or on the left, and then the voucher numbers: the values must follow the order of the
    // query's placeholders.
    QVariantList valores = {QStringLiteral("OT  "), QStringLiteral("  OT")};
    // Each number is padded with zeros to 13 digits, so k = 7 gives 0000000000007. There must be
    // exactly kOrdenesPorConsulta of them, the same size the query below is built for.
    for (int k = 0; k < calendar::kOrdenesPorConsulta; ++k) valores << QStringLiteral("%1").arg(k, 13, 10, QLatin1Char('0'));
    // The engine's record of a calendar counted when it was small.
    sqlite("ANALYZE CalendarEvents");
    // The figures are the number of rows and then the average of rows that share the first column,
    // and the first two. Here 3328 rows with 1664 to a type make the voucher index look poor by
    // its type alone, while the two indexes below look far more selective: the planner is tempted
    // to take one of those.
    sqlite("UPDATE sqlite_stat1 SET stat = '3328 1664 2' WHERE idx = 'IX_CalendarEvents_Cpte'");
    sqlite("UPDATE sqlite_stat1 SET stat = '3328 4 4' WHERE idx = 'IX_CalendarEvents_Range'");
    sqlite("UPDATE sqlite_stat1 SET stat = '3328 832 4' WHERE idx = 'IX_CalendarEvents_Agenda'");
    // Makes the engine load the figures just written. Another count of the table itself would
    // replace them with the real ones and the temptation would be gone.
    sqlite("ANALYZE sqlite_schema");
    const auto sentencias = testsupport::sentenciasMotor(
        *data::gBaseDatos().gCnn, calendar::ConsultaEntradasDeOrdenes(calendar::kOrdenesPorConsulta), valores);
    // The plan is asked for the first statement, so the query must reach the engine as exactly
    // one; if it were split, the others would go unchecked.
    ASSERT_EQ(sentencias.size(), 1u);
    const QStringList plan = testsupport::planMotor(
        dynamic_cast<ado::sqlite::SqliteBackend*>(data::gBaseDatos().gCnn->backend())->handle(), sentencias.front());
    EXPECT_TRUE(plan.join(QLatin1Char(' ')).contains(QStringLiteral("USING INDEX IX_CalendarEvents_Cpte")))
        << plan.join(QLatin1Char(';')).toStdString();
}

// An order the database refuses to place is told to the operator with the database's message, and
// the run goes on: the orders before and after it get their entries, as when each was written alone.
TEST_F(PaginaCalendarioTest, AnOrderTheDatabaseRefusesIsToldAndTheOthersArePlaced) {
    const QDateTime desde(hoy(), QTime(0, 0));
    sqlite("DELETE FROM CalendarEvents WHERE TC IN ('OT', '  OT')");
    const int ordenes =
        valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC IN ('OT', '  OT') AND FECHAESTINICIO >= ?"), {desde})
            .toInt();
    // With three orders or more, the one at position ordenes / 2 has neighbours on both sides: 3 /
    // 2 = 1 is the middle of 0, 1, 2. The test needs orders both before and after the refused one.
    ASSERT_GT(ordenes, 2);
    const QString rechazada =
        valor(QStringLiteral("SELECT IdComprobante FROM V_MV_CPTE WHERE TC IN ('OT', '  OT') AND FECHAESTINICIO >= ? "
                             "ORDER BY FECHAESTINICIO LIMIT 1 OFFSET ?"),
              {desde, ordenes / 2})
            .toString();
    // RAISE(ABORT) undoes just the insert that met it and leaves the transaction open, so the run
    // is able to go on with the orders that follow. The next test uses ROLLBACK, where that is not
    // possible.
    sqlite(QStringLiteral("CREATE TRIGGER rechaza_orden BEFORE INSERT ON CalendarEvents WHEN NEW.IdComprobante = '%1' "
                          "BEGIN SELECT RAISE(ABORT, 'Entrada rechazada por la base'); END")
               .arg(rechazada));
    const calendar::ResultadoOrdenes r = calendar::InsertarOrdenesTrabajo();
    EXPECT_EQ(r.errores, 1);
    EXPECT_EQ(r.insertadas, ordenes - 1);
    // One refusal gives one message, with the database's own text in it; the orders that went in
    // are not reported one by one.
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions().front().prompt.contains(QStringLiteral("Entrada rechazada por la base")))
        << dlg->questions().front().prompt.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE TC IN ('OT', '  OT')")).toInt(), ordenes - 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE IdComprobante = ?"), {rechazada}).toInt(), 0);
    sqlite("DROP TRIGGER rechaza_orden");
}

// A transaction the database undoes itself (as on a full disk or a lost link) ends the run with one
// message: its orders are not placed and not counted, the calendar is left consistent, and a run
// afterwards places them all.
TEST_F(PaginaCalendarioTest, ARunWhoseTransactionTheDatabaseUndoesEndsAndPlacesNothingOfIt) {
    const QDateTime desde(hoy(), QTime(0, 0));
    sqlite("DELETE FROM CalendarEvents WHERE TC IN ('OT', '  OT')");
    const int ordenes =
        valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC IN ('OT', '  OT') AND FECHAESTINICIO >= ?"), {desde})
            .toInt();
    const QString media =
        valor(QStringLiteral("SELECT IdComprobante FROM V_MV_CPTE WHERE TC IN ('OT', '  OT') AND FECHAESTINICIO >= ? "
                             "ORDER BY FECHAESTINICIO LIMIT 1 OFFSET ?"),
              {desde, ordenes / 2})
            .toString();
    // RAISE(ROLLBACK) ends the whole transaction from inside the engine, so entries written before
    // the middle order vanish with it. The program has no transaction left to commit or to go on
    // in.
    sqlite(QStringLiteral("CREATE TRIGGER deshace_orden BEFORE INSERT ON CalendarEvents WHEN NEW.IdComprobante = '%1' "
                          "BEGIN SELECT RAISE(ROLLBACK, 'La base deshizo la transacción'); END")
               .arg(media));
    calendar::ResultadoOrdenes r = calendar::InsertarOrdenesTrabajo();
    // Inserts that ran before the rollback do not count as placed: the result has to say what is
    // in the table, which is nothing.
    EXPECT_EQ(r.insertadas, 0);
    EXPECT_GE(r.errores, 1);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions().front().prompt.contains(QStringLiteral("La base deshizo la transacción")));
    // The connection keeps its own count of open transactions, and it has to agree with the
    // engine, which already left the transaction. A level still at 1 would make the next run
    // believe it is inside one.
    EXPECT_EQ(data::gBaseDatos().gCnn->TransactionLevel(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE TC IN ('OT', '  OT')")).toInt(), 0);
    sqlite("DROP TRIGGER deshace_orden");
    // With the trigger gone, the same call on the same connection places every order, which shows
    // that the failed run left nothing behind that stands in the way.
    r = calendar::InsertarOrdenesTrabajo();
    EXPECT_EQ(r.insertadas, ordenes);
    EXPECT_EQ(r.errores, 0);
}

// The entry written for many orders in a row is the entry the shared routine builds for one.
TEST(EventoAgenda, TheStatementForManyIsTheOneBuiltForEach) {
    // The shared routine gets the date as text with the day first, 05/03/2026, while the other way
    // in gets 5 March as a QDateTime; both must give the same statement and the same values. Place
    // and account are passed with blanks around them, so the two must also treat blanks alike.
    QString sentencia;
    QVariantList valores;
    ASSERT_TRUE(Rt_Agenda::InsertarEventoAgenda(QStringLiteral("Frío Sur (Cámara)"), QStringLiteral(" Cámara "),
                                                QStringLiteral("05/03/2026 10:00:00"), QStringLiteral("QUORVEL"),
                                                QStringLiteral("OT"), QStringLiteral("0001000000001"),
                                                QStringLiteral(" M1 "), QStringLiteral("1001"), true, sentencia, &valores));
    EXPECT_EQ(Rt_Agenda::SentenciaEventoAgenda(), sentencia);
    EXPECT_EQ(Rt_Agenda::ValoresEventoAgenda(QStringLiteral("Frío Sur (Cámara)"), QStringLiteral(" Cámara "),
                                             QDateTime(QDate(2026, 3, 5), QTime(10, 0)), QStringLiteral("QUORVEL"),
                                             QStringLiteral("OT"), QStringLiteral("0001000000001"), QStringLiteral(" M1 "),
                                             QStringLiteral("1001")),
              valores);
}

// Branch 0 is left out of the subject, and any other is added after a slash. An empty branch is
// not taken as 0: the slash stays with nothing behind it. The comments are trimmed, and their
// parentheses stay even when there is no comment.
TEST(AsuntoOrden, BranchAndComments) {
    EXPECT_EQ(calendar::AsuntoOrden(QStringLiteral("Frío Sur"), QStringLiteral("0"), QStringLiteral("  Cámara  ")),
              QStringLiteral("Frío Sur (Cámara)"));
    EXPECT_EQ(calendar::AsuntoOrden(QStringLiteral("Frío Sur"), QStringLiteral("2"), QString()),
              QStringLiteral("Frío Sur /2 ()"));
    EXPECT_EQ(calendar::AsuntoOrden(QStringLiteral("Frío Sur"), QString(), QStringLiteral("x")),
              QStringLiteral("Frío Sur / (x)"));
}

// ADMIN shares the personal agenda through the page, then a new page is opened for each of the
// other users in turn. The limits are tried on the data provider itself, below the editor, so a
// refusal here holds whichever window the change came from.
TEST_F(PaginaCalendarioTest, ASharedAgendaIsSeenButNotChanged) {
    sqlite("DELETE FROM MV_AGENDASCOMPARTIDAS");
    sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda, RecurrenceState) VALUES "
           "('Presupuesto de ADMIN', '2026-03-05 11:00:00', '2026-03-05 12:00:00', 'ADMIN', 0), "
           "('Tarea del grupo', '2026-03-05 13:00:00', '2026-03-05 14:00:00', 'QUORVEL', 0)");
    QStringList ofrecidos;
    // Replaces the window where users are ticked: it receives the names offered, hands back those
    // chosen, and true stands for accepting. ADMIN is put in the answer although not offered, and
    // the two rows counted below show that nobody gets a share of their own agenda.
    vista->ElegirUsuarios = [&](const QStringList& usuarios, QStringList& elegidos) {
        ofrecidos = usuarios;
        elegidos = {QStringLiteral("MGOMEZ"), QStringLiteral("JPEREZ"), QStringLiteral("ADMIN")};
        return true;
    };
    vista->Toolbar4->ButtonClick(20);
    EXPECT_EQ(ofrecidos, (QStringList{QStringLiteral("JPEREZ"), QStringLiteral("MGOMEZ")})); // no ADMIN, no group
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MV_AGENDASCOMPARTIDAS WHERE USUARIO = 'ADMIN'")).toInt(), 2);
    const int id =
        valor(QStringLiteral("SELECT EventID FROM CalendarEvents WHERE Subject = 'Presupuesto de ADMIN'")).toInt();

    for (const char* quien : {"MGOMEZ", "JPEREZ"}) {
        SCOPED_TRACE(quien);
        dlg->clear();
        // The user is changed before the page is created, because Inicia fills the list of agendas
        // for whoever is logged in at that moment.
        data::sesion().gUsuarioSistema = QString::fromLatin1(quien);
        calendar::PaginaCalendario otra;
        otra.Inicia();
        ASSERT_GE(otra.cboAgendas->count(), 4);
        EXPECT_EQ(otra.cboAgendas->itemText(3), QStringLiteral("ADMIN"));
        otra.cboAgendas->setCurrentIndex(3);
        // Choosing in the list alone does not change what is shown; this button applies the
        // choice, and the caption and the events follow it.
        otra.Command1->click();
        EXPECT_EQ(otra.lblCaption->text(), QStringLiteral("Agenda de ADMIN"));
        otra.CalendarControl->setViewType(DayView);
        otra.CalendarControl->activeView().showDay(hoy());
        EventPtr visto;
        for (const EventPtr& e : otra.CalendarControl->model().events(0, hoy()))
            if (e->subject() == QStringLiteral("Presupuesto de ADMIN")) visto = e;
        ASSERT_TRUE(visto);
        // Not changed, not moved, not deleted.
        EventPtr copia = visto->cloneEvent();
        // The change is made on a copy, so visto stays as it was read and can be used for the
        // attempt to delete it.
        copia->setSubject(QStringLiteral("Cambiado"));
        EXPECT_FALSE(otra.CalendarControl->dataProvider()->changeEvent(copia));
        EXPECT_FALSE(otra.CalendarControl->dataProvider()->deleteEvent(visto));
        // Both refusals must be told to the user, not just answered with false; the first message
        // names the reason, that the agenda is read-only.
        ASSERT_GE(dlg->questions().size(), 2);
        EXPECT_TRUE(dlg->questions().first().prompt.contains(QStringLiteral("solo lectura")));
        // Nor can new appointments be filed in it.
        EventPtr nuevo = otra.CalendarControl->dataProvider()->createNewEvent();
        nuevo->setSubject(QStringLiteral("Intruso"));
        nuevo->setStartTime(QDateTime(hoy(), QTime(16, 0)));
        nuevo->setEndTime(QDateTime(hoy(), QTime(17, 0)));
        // The new appointment would be filed in the agenda on the screen, which is ADMIN's; it
        // must be refused and not slip into the user's own agenda, so the table is searched for it
        // after the loop.
        EXPECT_FALSE(otra.CalendarControl->dataProvider()->addEvent(nuevo));
        if (QString::fromLatin1(quien) == QStringLiteral("MGOMEZ"))
            captura(&otra, QStringLiteral("agenda-compartida-mgomez"));
    }
    // Looks at the row itself: a change that answered false but had been written all the same
    // would show here.
    EXPECT_EQ(valor(QStringLiteral("SELECT Subject FROM CalendarEvents WHERE EventID = ?"), {id}).toString(),
              QStringLiteral("Presupuesto de ADMIN"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE Subject = 'Intruso'")).toInt(), 0);
    // The group agenda is every user's: MGOMEZ changes its event.
    data::sesion().gUsuarioSistema = QStringLiteral("MGOMEZ");
    calendar::PaginaCalendario grupo;
    grupo.Inicia();
    grupo.cboAgendas->setCurrentIndex(0);
    grupo.Command1->click();
    grupo.CalendarControl->activeView().showDay(hoy());
    EventPtr tarea;
    // The event is taken as a copy, the new subject is set on it, and the provider is handed that
    // copy to store.
    for (const EventPtr& e : grupo.CalendarControl->model().events(0, hoy()))
        if (e->subject() == QStringLiteral("Tarea del grupo")) tarea = e->cloneEvent();
    ASSERT_TRUE(tarea);
    tarea->setSubject(QStringLiteral("Tarea del grupo (hecha)"));
    EXPECT_TRUE(grupo.CalendarControl->dataProvider()->changeEvent(tarea));
    // A user the agenda is not shared with does not get it in the chooser.
    sqlite("DELETE FROM MV_AGENDASCOMPARTIDAS WHERE USUARIOCOMPARTIDO = 'JPEREZ'");
    data::sesion().gUsuarioSistema = QStringLiteral("JPEREZ");
    calendar::PaginaCalendario sin;
    sin.Inicia();
    // Three are the fixed entries; a share that is no longer in the table adds none.
    EXPECT_EQ(sin.cboAgendas->count(), 3);
    // The session's user is global, and the page of the fixture was opened for ADMIN; it is put
    // back before that page is taken down.
    data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
}

// The sharing window changes only the shares the operator changed in it: what another workstation of the
// same user added or removed while it was open stays so, and a share both added is stored once.
TEST_F(PaginaCalendarioTest, SharingSavesOnlyWhatTheOperatorChanged) {
    // The cases run one after the other on the same rows: the second starts from what the first
    // left, LSOSA and RDIAZ, so they cannot be reordered or run alone. The row from JPEREZ to
    // ADMIN goes the other way and must survive both.
    sqlite("DELETE FROM MV_AGENDASCOMPARTIDAS");
    sqlite("INSERT INTO TA_USUARIOS (NOMBRE, ESGRUPO) VALUES ('LSOSA', 0), ('RDIAZ', 0)");
    sqlite("INSERT INTO MV_AGENDASCOMPARTIDAS (USUARIO, USUARIOCOMPARTIDO) VALUES ('ADMIN', 'MGOMEZ'), "
           "('ADMIN', 'JPEREZ'), ('JPEREZ', 'ADMIN')");
    // Gives the whole table as sorted "owner>user" texts, so one comparison shows a missing share,
    // one too many and one stored twice. If the query fails the list is empty and the comparison
    // fails.
    auto filas = [] {
        QStringList l;
        ado::RecordsetPtr rs;
        if (data::gBaseDatos().AbrirRecordset(
                QStringLiteral("SELECT USUARIO, USUARIOCOMPARTIDO FROM MV_AGENDASCOMPARTIDAS ORDER BY 1, 2"), {}, rs))
            for (; !rs->Eof(); rs->MoveNext())
                l << rs->Fields().Item(0).Value().toString() + QLatin1Char('>') + rs->Fields().Item(1).Value().toString();
        data::gBaseDatos().CierraRecordset(rs);
        return l;
    };
    struct Caso {
        const char* nombre;
        QStringList cargados; // what the window shows as shared
        QStringList otro; // statements of another workstation while the window is open
        QStringList elegidos; // what the operator leaves ticked
        QStringList despues;
    };
    // In the first case the window loads JPEREZ and MGOMEZ and the operator leaves JPEREZ and
    // RDIAZ, so the changes are one share less, MGOMEZ, and one more, RDIAZ. JPEREZ was not
    // touched in the window, so its removal elsewhere stands even though it is still ticked, and
    // LSOSA, added elsewhere, stays.
    const Caso casos[] = {
        {"another workstation adds one and removes one; the operator swaps another",
         {"JPEREZ", "MGOMEZ"},
         {"INSERT INTO MV_AGENDASCOMPARTIDAS (USUARIO, USUARIOCOMPARTIDO) VALUES ('ADMIN', 'LSOSA')",
          "DELETE FROM MV_AGENDASCOMPARTIDAS WHERE USUARIO = 'ADMIN' AND USUARIOCOMPARTIDO = 'JPEREZ'"},
         {"JPEREZ", "RDIAZ"},
         {"ADMIN>LSOSA", "ADMIN>RDIAZ", "JPEREZ>ADMIN"}},
        {"both add the same user and remove the same user",
         {"LSOSA", "RDIAZ"},
         {"INSERT INTO MV_AGENDASCOMPARTIDAS (USUARIO, USUARIOCOMPARTIDO) VALUES ('ADMIN', 'MGOMEZ')",
          "DELETE FROM MV_AGENDASCOMPARTIDAS WHERE USUARIO = 'ADMIN' AND USUARIOCOMPARTIDO = 'RDIAZ'"},
         {"LSOSA", "MGOMEZ"},
         {"ADMIN>LSOSA", "ADMIN>MGOMEZ", "JPEREZ>ADMIN"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        dlg->clear();
        // The list arrives filled with the users already shared with. The other workstation's
        // statements run here, after the window has loaded its rows and before it saves, which is
        // the moment the test is about; run earlier they would just be part of what is loaded.
        vista->ElegirUsuarios = [&](const QStringList&, QStringList& elegidos) {
            QStringList vistos = elegidos;
            vistos.sort();
            EXPECT_EQ(vistos, c.cargados);
            for (const QString& sql : c.otro) otroPuesto(sql);
            elegidos = c.elegidos;
            return true;
        };
        vista->Toolbar4->ButtonClick(20);
        EXPECT_EQ(filas(), c.despues);
        EXPECT_TRUE(dlg->questions().isEmpty());
    }
}

// ---------------------------------------------------------------- editor and dialogs

TEST_F(PaginaCalendarioTest, EditorChecksDatesAndReadsTheReminderAsADuration) {
    struct Caso {
        const char* recordar;
        int minutos; // -1: refused
    };
    // Units are accepted in Spanish and in English, and the result is in minutes: "2 Semanas" is 2
    // x 7 x 1440 = 20160. A text without a number is no duration and must be refused.
    const Caso casos[] = {{"20 minutos", 20},   {"1,5 h", 60},      {"1 Hora", 60},
                          {"2 Semanas", 20160}, {"15 minutes", 15}, {"quince", -1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.recordar);
        dlg->clear();
        // A new appointment takes its time from the selection, so the span is set again before
        // each editor is opened.
        cal->activeView().setSelection(QDateTime(hoy(), QTime(18, 0)), QDateTime(hoy(), QTime(18, 30)), false);
        frmEditEvent f(cal, &vista->Pagina().ModalFormsRunningCounter);
        f.NewEvent();
        EXPECT_EQ(f.cmbShowTimeAs->currentText(), QStringLiteral("Ocupado"));
        EXPECT_FALSE(f.cmbReminder->isEnabled());
        f.txtSubject->setText(QStringLiteral("Recordar ") + QString::fromUtf8(c.recordar));
        f.chkReminder->setChecked(true);
        f.cmbReminder->setEditText(QString::fromUtf8(c.recordar));
        f.cmdOk->click();
        // The refused text leaves the editor unsaved with a single message that speaks of the
        // duration, and there is no row to compare.
        if (c.minutos < 0) {
            EXPECT_FALSE(f.Guardado);
            ASSERT_EQ(dlg->questions().size(), 1);
            EXPECT_TRUE(dlg->questions().first().prompt.contains(QStringLiteral("duración")));
            continue;
        }
        ASSERT_TRUE(f.Guardado);
        EXPECT_EQ(valor(QStringLiteral("SELECT ReminderMinutesBeforeStart FROM CalendarEvents WHERE Subject = ?"),
                        {f.txtSubject->text()})
                      .toInt(),
                  c.minutos);
    }
    // An end before the start, or a date that is no date, is refused and nothing is stored.
    for (const char* fin : {"04/03/2026", "31/02/2026"}) {
        dlg->clear();
        frmEditEvent f(cal, nullptr);
        f.NewEvent();
        f.txtSubject->setText(QStringLiteral("Al revés"));
        // hoy() is 5 March, so the 4th lies before the start, while 31 February does not exist at
        // all. Each must give one message and leave the editor unsaved.
        f.cmbEndDate->setEditText(QString::fromLatin1(fin));
        f.cmdOk->click();
        EXPECT_FALSE(f.Guardado);
        EXPECT_EQ(dlg->questions().size(), 1);
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE Subject = 'Al revés'")).toInt(), 0);
    // An all-day event keeps its end at the next midnight.
    cal->activeView().setSelection(QDateTime(QDate(2026, 3, 10), QTime(0, 0)), QDateTime(QDate(2026, 3, 11), QTime(0, 0)),
                                   true);
    frmEditEvent f(cal, nullptr);
    f.NewEvent();
    EXPECT_TRUE(f.chkAllDayEvent->isChecked());
    EXPECT_TRUE(f.cmbStartTime->isHidden());
    // The event ends on the 11th at 00:00, but the box shows the 10th, the last day it covers. On
    // "Ok" the day is added back, so the stored end is again midnight of the 11th; storing the box
    // as it reads would make the event end as it begins.
    EXPECT_EQ(f.cmbEndDate->currentText(), QStringLiteral("10/03/2026"));
    EXPECT_EQ(f.cmbShowTimeAs->currentText(), QStringLiteral("Libre"));
    f.txtSubject->setText(QStringLiteral("Feria"));
    f.cmdOk->click();
    EXPECT_EQ(valor(QStringLiteral("SELECT EndDateTime FROM CalendarEvents WHERE Subject = 'Feria'")).toDateTime(),
              QDateTime(QDate(2026, 3, 11), QTime(0, 0)));
}

// "Ok" clicked twice quickly, for a new appointment and for a new series: the window system queues
// both clicks; the first stores and answers, the second reaches the accepted, hidden editor and
// stores nothing (one event; for the series one master and one pattern).
TEST_F(PaginaCalendarioTest, ASecondOkQueuedBehindTheFirstStoresNothing) {
    for (const bool serie : {false, true}) {
        SCOPED_TRACE(serie ? "series" : "appointment");
        const QString asunto = serie ? QStringLiteral("Serie con doble clic") : QStringLiteral("Turno con doble clic");
        cal->activeView().setSelection(QDateTime(hoy(), QTime(17, 0)), QDateTime(hoy(), QTime(17, 30)), false);
        frmEditEvent f(cal, &vista->Pagina().ModalFormsRunningCounter);
        f.NewEvent();
        f.txtSubject->setText(asunto);
        if (serie) {
            // This editor is created by the test and not by the page, so it has a hook of its own
            // for the windows it opens. The recurrence dialog is accepted as it comes up, which is
            // enough to turn the appointment into a series.
            f.MostrarModal = [](QDialog& d) {
                if (auto* r = dynamic_cast<frmEditRecurrence*>(&d)) r->btnOK->click();
            };
            f.btnRecurrence->click();
            ASSERT_EQ(f.Evento()->recurrenceState(), RecurrenceMaster);
        }
        f.show();
        // Patterns carry no subject to search by, so they are counted before the save and again
        // after it; the difference must be 1 for the series and 0 for the single appointment.
        const int patrones = valor(QStringLiteral("SELECT COUNT(*) FROM CalendarRecurrencePatterns")).toInt();
        // Both clicks are in the queue before any event is processed, so the second is already
        // waiting when the first one stores and hides the editor. Two direct calls of click()
        // would not go through the queue as a person's clicks do.
        QMetaObject::invokeMethod(f.cmdOk, "click", Qt::QueuedConnection);
        QMetaObject::invokeMethod(f.cmdOk, "click", Qt::QueuedConnection);
        QApplication::processEvents();
        EXPECT_TRUE(f.Guardado);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE Subject = ?"), {asunto}).toInt(), 1);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarRecurrencePatterns")).toInt() - patrones, serie ? 1 : 0);
    }
}

TEST(PropiedadesEvento, EveryPropertyIsKept) {
    EventPtr e = CalendarEvent::create(1);
    for (int i = 1; i <= 7; ++i)
        e->customProperties().setProperty(QStringLiteral("p%1").arg(i), QStringLiteral("v%1").arg(i));
    // The window adds itself to the counter while it exists; the inner block ends its life, so the
    // counter can be checked at 0 straight after.
    int abiertos = 0;
    {
        calendar::frmCustomEventProperties f(&abiertos);
        EXPECT_EQ(abiertos, 1);
        f.SetEvent(e);
        ASSERT_GE(f.editPropName.size(), 7);
        EXPECT_EQ(f.editPropName[6]->text(), QStringLiteral("p7"));
        f.editPropName[1]->setText(QStringLiteral("   ")); // removes p2
        // The name is trimmed and the value is kept as typed: the property is stored as "nueva"
        // with the blanks of " con blancos " intact, and it comes after those that were there.
        f.editPropName[7]->setText(QStringLiteral("  nueva "));
        f.editPropValue[7]->setText(QStringLiteral(" con blancos "));
        f.cmdOk->click();
    }
    EXPECT_EQ(abiertos, 0);
    EXPECT_EQ(e->customProperties().names(), (QStringList{"p1", "p3", "p4", "p5", "p6", "p7", QStringLiteral("nueva")}));
    EXPECT_EQ(e->customProperties().property(QStringLiteral("nueva")).toString(), QStringLiteral(" con blancos "));
    // Cancel keeps everything.
    calendar::frmCustomEventProperties c(nullptr);
    c.SetEvent(e);
    // An emptied name would remove p1 on "Ok", as the blank one did before. After Cancel the count
    // is still 7: six of the first seven and the new one.
    c.editPropName[0]->clear();
    c.cmdCancel->click();
    EXPECT_EQ(e->customProperties().count(), 7);
}

// The second argument selects the wording, for deleting when true and for opening when false. An
// empty subject still gives a whole sentence with empty quotes. Closing the window without an
// answer must leave m_bOK false, so that callers do nothing.
TEST(SerieOcurrencia, TextsAndAnswers) {
    calendar::frmOccurrenceSeriesChooser a(QString(), true, true);
    EXPECT_EQ(a.txtDescription->text(), QStringLiteral("'' es un evento recurrente."));
    EXPECT_EQ(a.optSeries->text(), QStringLiteral("Borrar toda la serie"));
    a.optSeries->setChecked(true);
    a.btnOK->click();
    EXPECT_TRUE(a.m_bOK);
    EXPECT_FALSE(a.m_bOcurrence);
    calendar::frmOccurrenceSeriesChooser b(QStringLiteral("Reunión"), false, true);
    EXPECT_EQ(b.txtAction->text(), QStringLiteral("Quiere abrir solo este evento o la serie?"));
    b.close();
    EXPECT_FALSE(b.m_bOK);
}

// The caller hands over its event in m_pMasterEvent and, after "Ok", finds there another event
// with the pattern; its own stays as it was. That is why the same e can be used again for each
// round of this test.
TEST_F(PaginaCalendarioTest, RecurrenceEditorWorksOnACopy) {
    EventPtr e = cal->dataProvider()->createNewEvent();
    e->setSubject(QStringLiteral("Control"));
    e->setStartTime(QDateTime(hoy(), QTime(9, 0)));
    e->setEndTime(QDateTime(hoy(), QTime(10, 30)));
    // Cancel: the caller's event is as it was, not recurring.
    {
        frmEditRecurrence r;
        r.m_pMasterEvent = e;
        r.Form_Load();
        EXPECT_EQ(r.cmbEventStartTime->currentText(), QStringLiteral("09:00"));
        // 9:00 to 10:30 is shown as a duration of 90 minutes. Start, duration and end are kept in
        // step: a bare 45 typed as the duration is taken as minutes, and the end becomes 9:45.
        EXPECT_EQ(r.cmbEventDuration->currentText(), QStringLiteral("90 minutes"));
        EXPECT_EQ(r.txtEventEndTime->text(), QStringLiteral("10:30"));
        EXPECT_EQ(r.txtPatternEndAfter->text(), QStringLiteral("10"));
        r.cmbEventDuration->setEditText(QStringLiteral("45"));
        EXPECT_EQ(r.txtEventEndTime->text(), QStringLiteral("09:45"));
        r.btnCancel->click();
        // After Cancel the pointer still leads to the caller's own event, so no copy with
        // half-made changes can reach it.
        EXPECT_EQ(r.m_pMasterEvent, e);
    }
    EXPECT_EQ(e->recurrenceState(), RecurrenceNotRecurring);
    EXPECT_FALSE(e->recurrencePattern());
    // Intervals below 1 become 1; a count below 1 is refused and the dialog stays open.
    struct Caso {
        const char* texto;
        int intervalo;
    };
    // A half goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Zero, an empty box and a
    // text that is no number all end as 1, and the dialog is accepted without a message.
    for (const Caso& c : {Caso{"0", 1}, Caso{"", 1}, Caso{"abc", 1}, Caso{"2.5", 2}, Caso{"3.5", 4}}) {
        SCOPED_TRACE(c.texto);
        frmEditRecurrence r;
        r.m_pMasterEvent = e;
        r.Form_Load();
        r.optRecDaily->click();
        r.txtDailyEveryNdays->setText(QString::fromLatin1(c.texto));
        r.btnOK->click();
        ASSERT_TRUE(r.Aceptado);
        EXPECT_EQ(r.m_pMasterEvent->recurrencePattern()->interval(), c.intervalo);
    }
    dlg->clear();
    frmEditRecurrence r;
    r.m_pMasterEvent = e;
    r.Form_Load();
    r.optRecMonthly->click();
    r.optMonthlyThe->setChecked(true);
    // List positions count from 0 and the pattern's values do not: position 4 is stored as 5. The
    // third entry of the weekday list stands for two days at once, so its mask has two bits set,
    // 64 + 1 = 65.
    r.cmbMonthlyDay->setCurrentIndex(4);
    r.cmbMonthlyDayOfWeek->setCurrentIndex(2);
    r.txtMonthlyOfEveryTheMonths->setText(QStringLiteral("2"));
    r.optPatternEndAfter->setChecked(true);
    r.txtPatternEndAfter->setText(QStringLiteral("0"));
    r.btnOK->click();
    EXPECT_FALSE(r.Aceptado);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions().first().prompt.contains(QStringLiteral("repeticiones")));
    // The same dialog is corrected and accepted: the refusal left it open with the other choices
    // in place, and they all have to appear in the pattern read below.
    r.txtPatternEndAfter->setText(QStringLiteral("3"));
    r.btnOK->click();
    ASSERT_TRUE(r.Aceptado);
    const PatternPtr p = r.m_pMasterEvent->recurrencePattern();
    EXPECT_EQ(p->recurrenceType(), RecurrenceMonthNth);
    EXPECT_EQ(p->whichDay(), 5);
    EXPECT_EQ(p->dayMask(), 65);
    EXPECT_EQ(p->interval(), 2);
    EXPECT_EQ(p->endAfterOccurrences(), 3);
    EXPECT_EQ(e->recurrenceState(), RecurrenceNotRecurring); // the caller decides what to keep
    // The conversions between list position and day mask must answer something usable for odd
    // input: a mask of 3 gives position 0, and position -1, a list with nothing selected, gives
    // mask 0.
    EXPECT_EQ(frmEditRecurrence::WhichDayMask2index(3), 0);
    EXPECT_EQ(frmEditRecurrence::index2WhichDayMask(-1), 0);
}

// The range's date boxes have no items to size them by: opened at its own size, each shows the
// whole date, the day included, with the cursor at its end as the operator leaves it.
TEST_F(PaginaCalendarioTest, RecurrenceEditorShowsWholeDates) {
    EventPtr e = cal->dataProvider()->createNewEvent();
    e->setStartTime(QDateTime(QDate(2026, 12, 28), QTime(9, 0)));
    e->setEndTime(QDateTime(QDate(2026, 12, 28), QTime(10, 0)));
    frmEditRecurrence r;
    r.m_pMasterEvent = e;
    r.Form_Load();
    // Ending by date is chosen so that the end date's box is in use as well as the start's.
    r.optPatternEndByDate->setChecked(true);
    r.show();
    // The layout gives the boxes their real width only once the window's events have been handled;
    // measured before, the width would say nothing.
    QApplication::processEvents();
    for (QComboBox* c : {r.ddPatternStartDate, r.ddPatternEndDate}) {
        c->setEditText(QStringLiteral("28/12/2026"));
        QLineEdit* le = c->lineEdit();
        // Moving the cursor to the end makes a line edit that is too narrow scroll its text to the
        // left. The first character still being at the left edge afterwards therefore means the
        // ten characters of the date fit.
        le->end(false);
        QApplication::processEvents();
        // Nothing scrolled out on the left: the first character is at the box's left edge.
        EXPECT_EQ(le->cursorPositionAt(QPoint(le->contentsRect().left() + 3, le->height() / 2)), 0)
            << c->objectName().toStdString() << " " << le->width();
    }
}

TEST_F(PaginaCalendarioTest, PagePermissionsShadingAndMenus) {
    // Asks the page about one edit, without doing it, and answers whether the page refused. The
    // operation carries one event in the given recurrence state, because dragging and resizing are
    // judged by the event, and creating by the selected time.
    auto op = [&](int code, const QDateTime& b, const QDateTime& e, bool allDay, int estado = 0) {
        EditOperation o;
        o.code = code;
        o.selection.begin = b;
        o.selection.end = e;
        o.selection.allDay = allDay;
        EventPtr ev = CalendarEvent::create(1);
        ev->setRecurrenceState(estado);
        o.events << ev;
        bool cancel = false;
        vista->CalendarControl_IsEditOperationDisabled(o, &cancel);
        return cancel;
    };
    // The 9th is a Monday, the 13th a Friday and the 8th a Sunday. The Friday time is midnight on
    // purpose, so that one day later is Saturday at 00:00.
    const QDateTime lun(QDate(2026, 3, 9), QTime(10, 0)), vie(QDate(2026, 3, 13), QTime(0, 0)),
        dom(QDate(2026, 3, 8), QTime(10, 0));
    EXPECT_FALSE(op(EditInPlaceCreate, vie, vie.addDays(1), false)); // options off: nothing refused
    vista->Pagina().DisableInPlaceCreateEvents_ForSaSu = true;
    vista->Pagina().DisableDragging_ForRecurrenceEvents = true;
    EXPECT_FALSE(op(EditInPlaceCreate, lun, lun.addSecs(3600), false));
    // The selection runs from Friday 00:00 to Saturday 00:00: its end falls on a Saturday, and
    // that is enough to refuse it. The same span marked as all day, in the next check, is an
    // ordinary Friday and is allowed.
    EXPECT_TRUE(op(EditInPlaceCreate, vie, vie.addDays(1), false));
    EXPECT_FALSE(op(EditInPlaceCreate, vie, vie.addDays(1), true));
    EXPECT_TRUE(op(EditInPlaceCreate, dom, dom.addSecs(3600), false));
    EXPECT_FALSE(op(EditDragMove, lun, lun, false, RecurrenceNotRecurring));
    // With the option on, dragging and resizing are refused for an occurrence and also for one
    // already changed on its own; an event that does not repeat can still be moved.
    EXPECT_TRUE(op(EditDragMove, lun, lun, false, RecurrenceOccurrence));
    EXPECT_TRUE(op(EditResizeEnd, lun, lun, false, RecurrenceException));
    // The lunch hour is shaded from Monday to Friday only, outside the all-day area.
    auto celda = [&](const QDateTime& t, bool allDay) {
        // The cell starts out white, so a colour that comes back unchanged means the handler did
        // not shade it.
        DayViewCell c;
        c.beginTime = t;
        c.allDayArea = allDay;
        c.background = Qt::white;
        vista->CalendarControl_BeforeDrawDayViewCell(&c);
        return c.background;
    };
    // The shaded hour includes its beginning and not its end: the cell of 13:00 is grey and that
    // of 14:00 is not.
    EXPECT_EQ(celda(QDateTime(QDate(2026, 3, 13), QTime(13, 0)), false), QColor(198, 198, 198));
    EXPECT_EQ(celda(QDateTime(QDate(2026, 3, 13), QTime(14, 0)), false), QColor(Qt::white));
    EXPECT_EQ(celda(QDateTime(QDate(2026, 3, 14), QTime(13, 30)), false), QColor(Qt::white));
    EXPECT_EQ(celda(QDateTime(QDate(2026, 3, 13), QTime(13, 0)), true), QColor(Qt::white));
    // A right click on the hours column offers the time scales; "&15 Minutos" sets 15.
    QStringList ofrecido;
    // Takes the place of showing the menu: it notes the texts offered and answers the entry to be
    // chosen. If "&15 Minutos" were missing it would answer a null pointer, as when a person
    // closes the menu without choosing.
    vista->MostrarMenu = [&](QMenu& m) -> QAction* {
        QAction* elegida = nullptr;
        for (QAction* a : m.actions()) {
            ofrecido << a->text();
            if (a->text() == QStringLiteral("&15 Minutos")) elegida = a;
        }
        return elegida;
    };
    const QPoint escala = cal->dayLayout().timeScale.center();
    QMouseEvent mover(QEvent::MouseMove, QPointF(escala), QPointF(cal->mapToGlobal(escala)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    // The context menu's handler takes no position either; the move onto the hours column decides
    // which menu is offered.
    QApplication::sendEvent(cal, &mover);
    vista->CalendarControl_ContextMenu();
    EXPECT_TRUE(ofrecido.contains(QStringLiteral("Cambiar la Zona Horaria")));
    EXPECT_EQ(cal->timeScale(), 15);
    // The custom tooltip mode gives the id first.
    sqlite(
        "INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES ('Ver id', '2026-03-05 10:00:00', "
        "'2026-03-05 10:30:00', 'ADMIN')");
    cal->populate();
    vista->Pagina().setToolTips_Mode(1);
    EventPtr e = enModelo(QStringLiteral("Ver id"), hoy());
    ASSERT_TRUE(e);
    EXPECT_TRUE(cal->eventToolTip(e).startsWith(QStringLiteral("ID = [") + QString::number(e->id()) + QStringLiteral("]")));
}

TEST_F(PaginaCalendarioTest, DayNotesMigrateOnceAndNotesStayBehind) {
    // The first row has a day note and must stay behind, so no event may carry its subject. The
    // second has none and becomes an event; its apostrophe must arrive in the subject as a single
    // one.
    sqlite("INSERT INTO MV_AGENDA (FECHA, MENSAJE, NOTASDELDIA, NOMBREAGENDA) VALUES ('2026-03-06 10:00:00', 'Con nota', "
           "'una nota', 'ADMIN'), ('2026-03-06 11:00:00', 'Cliente O''Brien', NULL, 'ADMIN')");
    const qint64 huecos =
        valor(QStringLiteral("SELECT COUNT(*) FROM MV_AGENDA WHERE MENSAJE IS NOT NULL AND NOTASDELDIA IS NULL"))
            .toLongLong();
    ASSERT_GE(huecos, 3);
    // A slot whose agenda already has an event starting then, or a second slot at the same time,
    // makes none.
    const qint64 esperadas =
        valor(QStringLiteral(
                  "SELECT COUNT(*) FROM (SELECT DISTINCT NOMBREAGENDA, FECHA FROM MV_AGENDA A WHERE MENSAJE IS NOT "
                  "NULL AND NOTASDELDIA IS NULL AND NOT EXISTS (SELECT 1 FROM CalendarEvents E WHERE E.NombreAgenda "
                  "= A.NOMBREAGENDA AND E.StartDateTime = A.FECHA))"))
            .toLongLong();
    const calendar::ResultadoMigracion r = calendar::MigrarNotasDelDia();
    // The slots read and the events created are counted apart: a slot that is skipped because an
    // event already starts then is read but not created, and it is no error.
    EXPECT_EQ(r.leidas, huecos);
    EXPECT_EQ(r.errores, 0);
    EXPECT_EQ(r.creadas, esperadas);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE Subject = 'Con nota'")).toInt(), 0);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT IsReminder FROM CalendarEvents WHERE Subject = ?"), {QStringLiteral("Cliente O'Brien")})
            .toInt(),
        0);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions().last().prompt, QStringLiteral("Proceso finalizado"));
    // Again: nothing new.
    const calendar::ResultadoMigracion otra = calendar::MigrarNotasDelDia();
    // The events made by the first run now start at the same times in the same agendas, so each
    // slot is passed over. The run still ends with the usual message; the other text is for a
    // table without rows.
    EXPECT_EQ(otra.creadas, 0);
    EXPECT_EQ(dlg->questions().last().prompt, QStringLiteral("Proceso finalizado"));
    // Nothing to import.
    sqlite("DELETE FROM MV_AGENDA");
    dlg->clear();
    calendar::MigrarNotasDelDia();
    EXPECT_EQ(dlg->questions().last().prompt, QStringLiteral("No hay datos para importar"));
}

TEST_F(PaginaCalendarioTest, OccurrenceOrSeriesWhenOpeningAndDeleting) {
    vista->cboAgendas->setCurrentIndex(0); // the group agenda holds the weekly meeting
    vista->Command1->click();
    const QDate lunes(2026, 3, 9);
    cal->activeView().showDay(lunes);
    // Looks the meeting up afresh at each call: opening and deleting load the view again, and an
    // event kept from before would not show what is there now.
    auto ocurrencia = [&] { return enModelo(QStringLiteral("Reunión semanal de técnicos"), lunes); };
    ASSERT_TRUE(ocurrencia());
    ASSERT_EQ(ocurrencia()->recurrenceState(), RecurrenceOccurrence);
    struct Caso {
        bool soloEsta;
        int estadoEditado;
    };
    // Opening just this occurrence gives the editor an exception with its own date; opening the
    // series gives the master, whose date boxes are hidden. The editor is cancelled each time, so
    // the second round finds the series untouched.
    for (const Caso& c : {Caso{true, RecurrenceException}, Caso{false, RecurrenceMaster}}) {
        int estado = -1;
        vista->Pagina().MostrarModal = [&](QDialog& d) {
            if (auto* ch = dynamic_cast<calendar::frmOccurrenceSeriesChooser*>(&d)) {
                EXPECT_EQ(ch->txtAction->text(), QStringLiteral("Quiere abrir solo este evento o la serie?"));
                (c.soloEsta ? static_cast<QRadioButton*>(ch->optOccurrence) : ch->optSeries)->setChecked(true);
                ch->btnOK->click();
            } else if (auto* f = dynamic_cast<frmEditEvent*>(&d)) {
                estado = f->Evento()->recurrenceState();
                EXPECT_EQ(f->cmbStartDate->isHidden(), c.estadoEditado == RecurrenceMaster);
                f->cmdCancel->click();
            }
        };
        EventPtr e = ocurrencia();
        vista->AbrirEvento(e);
        EXPECT_EQ(estado, c.estadoEditado);
    }
    // Deleting only this occurrence leaves the series and removes that Monday; Cancel deletes nothing.
    const int patron = ocurrencia()->recurrencePatternId();
    vista->Pagina().MostrarModal = [](QDialog& d) {
        if (auto* ch = dynamic_cast<calendar::frmOccurrenceSeriesChooser*>(&d)) ch->btnCancel->click();
    };
    // The menu's handler works on the event set here, which normally comes from the right click.
    // It has to be set again before the second attempt.
    vista->EventoContexto = ocurrencia();
    vista->mnuDeleteEvent_Click();
    EXPECT_TRUE(ocurrencia());
    vista->Pagina().MostrarModal = [](QDialog& d) {
        if (auto* ch = dynamic_cast<calendar::frmOccurrenceSeriesChooser*>(&d)) {
            EXPECT_EQ(ch->optOccurrence->text(), QStringLiteral("Borrar solo este evento"));
            // "Ok" is pressed without choosing, so the window's preset answer counts. It must be
            // the smaller deletion, this occurrence alone: the next Monday is still there
            // afterwards.
            ch->btnOK->click();
        }
    };
    vista->EventoContexto = ocurrencia();
    vista->mnuDeleteEvent_Click();
    EXPECT_FALSE(ocurrencia());
    cal->activeView().showDay(lunes.addDays(7));
    EXPECT_TRUE(enModelo(QStringLiteral("Reunión semanal de técnicos"), lunes.addDays(7)));
    // The series' own row must remain exactly once; deleting one occurrence may not touch it.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE RecurrenceState = 1 AND RecurrencePatternID = ?"),
              {patron})
            .toInt(),
        1);
}

TEST_F(PaginaCalendarioTest, OkOnAnEventDeletedElsewhereSaysSoAndOffersToStoreItAsNew) {
    struct Caso {
        int respuesta;
        bool guardada; // the typed event is stored as a new row
    };
    for (const Caso c : {Caso{base::vb::No, false}, Caso{base::vb::Yes, true}}) {
        SCOPED_TRACE(c.respuesta);
        sqlite("DELETE FROM CalendarEvents WHERE Subject LIKE 'Visita a Delta%'");
        // The row is written directly and not through the page, so the provider knows nothing of
        // it until its cache is discarded below.
        sqlite("INSERT INTO CalendarEvents (Subject, Location, Body, IsMeeting, IsPrivate, LabelID, BusyStatus, "
               "ImportanceLevel, StartDateTime, EndDateTime, IsAllDayEvent, IsReminder, ReminderMinutesBeforeStart, "
               "RemainderSoundFile, RecurrenceState, RecurrencePatternID, CustomPropertiesXMLData, CustomIconsIDs, "
               "ScheduleID, NombreAgenda) VALUES ('Visita a Delta', '', '', 0, 0, 0, 2, 1, '2026-03-05 10:00:00', "
               "'2026-03-05 11:00:00', 0, 0, 15, '', 0, 0, '', '', 0, 'ADMIN')");
        const int id = valor("SELECT EventID FROM CalendarEvents WHERE Subject = 'Visita a Delta'").toInt();
        cal->dataProvider()->invalidate();
        const EventPtr e = cal->dataProvider()->getEvent(id);
        ASSERT_TRUE(e);
        frmEditEvent f(cal, nullptr);
        f.ModifyEvent(e);
        f.txtSubject->setText(QStringLiteral("Visita a Delta (con repuestos)"));
        // The row disappears after the editor has loaded it and before "Ok", so the save finds
        // nothing to update.
        sqlite("DELETE FROM CalendarEvents WHERE EventID = ?", {id}); // another workstation
        dlg->clear();
        // The answer must be waiting before "Ok" is clicked, since the question comes up during
        // that click.
        dlg->queueAnswer(c.respuesta);
        f.cmdOk->click();
        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("ya no existe"))) << dlg->questions()[0].prompt.toStdString();
        EXPECT_EQ(f.Guardado, c.guardada);
        EXPECT_EQ(f.result(), c.guardada ? QDialog::Accepted : QDialog::Rejected); // the window closes either way
        EXPECT_EQ(valor("SELECT COUNT(*) FROM CalendarEvents WHERE Subject = 'Visita a Delta (con repuestos)' AND "
                        "StartDateTime = '2026-03-05 10:00:00' AND NombreAgenda = 'ADMIN'")
                      .toInt(),
                  c.guardada ? 1 : 0);
        // Storing the typed text as new must not bring the deleted row back beside it.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM CalendarEvents WHERE Subject = 'Visita a Delta'").toInt(), 0);
    }
}

// The printout of the agenda (what "Vista Preliminar" and "Imprimir" draw on the page) holds every
// appointment of the days it prints: one before the working hours, one at their end and one late
// at night, in the day view at the page's scale and at the finest one, and in the work week.
TEST_F(PaginaCalendarioTest, ThePrintoutHoldsEveryAppointmentOfTheDaysPrinted) {
    const QDate dia(2026, 3, 10);
    // Clears Monday the 9th to Friday the 13th, so the pages contain the appointments of this test
    // and a busy demo day cannot push them out of place.
    sqlite("DELETE FROM CalendarEvents WHERE StartDateTime >= '2026-03-09 00:00:00' AND StartDateTime < '2026-03-14 00:00:00'");
    for (const auto& [asunto, desde, hasta] :
         {std::tuple{"Temprana", "2026-03-10 06:30:00", "2026-03-10 07:00:00"},
          std::tuple{"Tarde", "2026-03-10 17:00:00", "2026-03-10 18:00:00"},
          std::tuple{"Nocturna", "2026-03-10 21:30:00", "2026-03-10 22:00:00"},
          std::tuple{"Miercoles", "2026-03-11 19:00:00", "2026-03-11 19:30:00"}})
        sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda, RecurrenceState) VALUES "
               "(?, ?, ?, 'ADMIN', 0)",
               {QString::fromLatin1(asunto), QString::fromLatin1(desde), QString::fromLatin1(hasta)});
    // Prints the view to a PDF in a temporary folder and reads its text back with the pdftotext
    // program, which has to be installed on the machine running the tests. The folder is removed
    // when the function returns, so it hands back the text and not the file.
    auto impreso = [&]() -> QString {
        QTemporaryDir dir;
        const QString archivo = dir.filePath(QStringLiteral("agenda.pdf"));
        {
            // The writer lives in a block of its own: the PDF is complete only once it has been
            // destroyed, and pdftotext must not read it before.
            QPdfWriter pdf(archivo);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            pdf.setResolution(150);
            EXPECT_TRUE(cal->printTo(&pdf));
        }
        QProcess pt;
        pt.start(QStringLiteral("pdftotext"), {archivo, QStringLiteral("-")});
        EXPECT_TRUE(pt.waitForFinished(30000));
        return QString::fromUtf8(pt.readAllStandardOutput());
    };
    cal->setViewType(DayView);
    cal->activeView().showDay(dia);
    cal->populate();
    // If the view had not loaded the appointments, their absence from the paper would say nothing
    // about printing.
    ASSERT_TRUE(enModelo(QStringLiteral("Tarde"), dia));
    // At 30 minutes a day has 48 rows and at 5 minutes 288, so the finest scale is the one where
    // the day is hardest to fit on the paper.
    for (int escala : {30, 5}) {
        SCOPED_TRACE(escala);
        cal->setTimeScale(escala);
        const QString texto = impreso();
        for (const char* asunto : {"Temprana", "Tarde", "Nocturna"})
            EXPECT_TRUE(texto.contains(QString::fromLatin1(asunto))) << asunto << "\n" << texto.toStdString();
    }
    cal->setTimeScale(30);
    cal->setViewType(WorkWeekView);
    cal->activeView().showDay(dia);
    const QString semana = impreso();
    for (const char* asunto : {"Temprana", "Tarde", "Nocturna", "Miercoles"})
        EXPECT_TRUE(semana.contains(QString::fromLatin1(asunto))) << asunto << "\n" << semana.toStdString();
}

// An appointment or a series opened from the page (double click: the occurrence-or-series question,
// the appointment editor, the recurrence editor), one field changed, and another workstation
// changing other fields of the same rows before "Ok": the store writes only what the operator
// changed, and the other workstation's values stay.
TEST_F(PaginaCalendarioTest, TheEditorsStoreOnlyWhatTheOperatorChanged) {
    struct Caso {
        const char* nombre;
        bool serie;
        std::function<void(frmEditEvent&)> edita;
        const char* otroPuesto; // statements of the other workstation (":e" the event, ":p" the pattern)
        const char* resultado; // the stored values, as the query below shows them
    };
    // Each result mixes both hands. In the first, the subject is the operator's, and place,
    // privacy and notes are the other workstation's. In the second, the 10 occurrences set
    // elsewhere stay although the editor had loaded 6. In the third, the operator's 8 occurrences
    // are stored and the new place stays.
    const Caso casos[] = {
        {"appointment editor, subject",
         false,
         [](frmEditEvent& f) { f.txtSubject->setText(QStringLiteral("Visita a Frío Sur (presupuesto)")); },
         "UPDATE CalendarEvents SET Location = 'Av. Rivadavia 5400, 3er piso', IsPrivate = 1, Body = 'Llevar planos' "
         "WHERE EventID = :e",
         "Visita a Frío Sur (presupuesto)|Av. Rivadavia 5400, 3er piso|1|Llevar planos|"},
        {"appointment editor on a series, subject",
         true,
         [](frmEditEvent& f) { f.txtSubject->setText(QStringLiteral("Visita a Frío Sur (presupuesto)")); },
         "UPDATE CalendarRecurrencePatterns SET PatternEndAfterOccurrences = 10 WHERE RecurrencePatternID = :p",
         "Visita a Frío Sur (presupuesto)|Rivadavia 5400|0||10"},
        {"recurrence editor, occurrences",
         true,
         [](frmEditEvent& f) { f.btnRecurrence->click(); },
         "UPDATE CalendarEvents SET Location = 'Sala 2 (planta alta)' WHERE EventID = :e",
         "Visita a Frío Sur|Sala 2 (planta alta)|0||8"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sqlite("DELETE FROM CalendarEvents WHERE Subject LIKE 'Visita a Frío Sur%'");
        EventPtr m = cal->dataProvider()->createNewEvent();
        m->setSubject(QStringLiteral("Visita a Frío Sur"));
        m->setLocation(QStringLiteral("Rivadavia 5400"));
        m->setStartTime(QDateTime(hoy(), QTime(11, 0)));
        m->setEndTime(QDateTime(hoy(), QTime(12, 0)));
        if (c.serie) {
            // The pattern is adjusted first and then handed back with updateRecurrence, so the
            // event carries its six occurrences when it is stored.
            PatternPtr p = m->makeRecurring();
            p->setEndMethod(EndAfterOccurrences);
            p->setEndAfterOccurrences(6);
            m->updateRecurrence(p);
        }
        ASSERT_TRUE(cal->dataProvider()->addEvent(m));
        // Read after addEvent, because the row's number exists only once the event is stored; the
        // other workstation's statements need it.
        const int id = m->id();
        const int patron = c.serie ? m->recurrencePatternId() : 0;
        cal->populate();
        EventPtr e = enModelo(QStringLiteral("Visita a Frío Sur"), hoy());
        ASSERT_TRUE(e);
        bool guardado = false;
        // The sequence in the editor branch is the point of the test: the operator changes a
        // field, then the other workstation writes, and then comes "Ok". For a series the chooser
        // comes first and the whole series is taken; the recurrence dialog appears only in the
        // case that presses its button.
        vista->Pagina().MostrarModal = [&](QDialog& d) {
            if (auto* ch = dynamic_cast<calendar::frmOccurrenceSeriesChooser*>(&d)) {
                ch->optSeries->setChecked(true);
                ch->btnOK->click();
            } else if (auto* r = dynamic_cast<frmEditRecurrence*>(&d)) {
                r->optPatternEndAfter->setChecked(true);
                r->txtPatternEndAfter->setText(QStringLiteral("8"));
                r->btnOK->click();
            } else if (auto* f = dynamic_cast<frmEditEvent*>(&d)) {
                c.edita(*f);
                QString sql = QString::fromUtf8(c.otroPuesto);
                sql.replace(QStringLiteral(":e"), QString::number(id)).replace(QStringLiteral(":p"), QString::number(patron));
                sqlite(sql);
                f->cmdOk->click();
                guardado = f->Guardado;
            }
        };
        dlg->clear();
        vista->AbrirEvento(e);
        ASSERT_TRUE(guardado) << dlg->questions().size();
        // Joins the fields into one text. The pattern's count is turned into an empty text when
        // there is no pattern, since joining with NULL would make the whole result NULL.
        EXPECT_EQ(valor(QStringLiteral("SELECT E.Subject || '|' || E.Location || '|' || E.IsPrivate || '|' || E.Body || '|' "
                                       "|| IFNULL(P.PatternEndAfterOccurrences, '') FROM CalendarEvents E LEFT JOIN "
                                       "CalendarRecurrencePatterns P ON P.RecurrencePatternID = E.RecurrencePatternID AND "
                                       "E.RecurrencePatternID <> 0 WHERE E.EventID = ?"),
                        {id})
                      .toString(),
                  QString::fromUtf8(c.resultado));
    }
}

// Every command of the page that writes calendar entries, run with each view of the page open on
// the day it touches: afterwards the view shows what the tables hold, as reading its days again
// shows it. Each run stores something new (another slot to import, the orders moved to another hour).
TEST_F(PaginaCalendarioTest, EveryViewShowsWhatEachCommandStored) {
    struct Comando {
        const char* nombre;
        std::function<void(int vez)> haz;
    };
    const Comando comandos[] = {
        {"Archivo: Importar Datos de Version Anterior",
         [this](int vez) {
             // Each run adds a slot one minute later, 6:02 on the first: the import passes over a
             // slot whose agenda already has an event at that time, so a repeated time would store
             // nothing.
             sqlite(QStringLiteral("INSERT INTO MV_AGENDA (FECHA, MENSAJE, NOTASDELDIA, NOMBREAGENDA) VALUES (?, "
                                   "'Llamar a Frío Sur', NULL, 'ADMIN')"),
                    {QDateTime(hoy(), QTime(6, 1)).addSecs(vez * 60)}); // a time no entry has
             vista->MnuMigrar_Click();
         }},
        {"Archivo: Insertar Ordenes de Trabajo",
         [this](int vez) {
             // Each run moves the orders half an hour further, so their entries have to move too.
             // This command has runs 5 to 8, which puts them at 14:30 up to 16:00.
             sqlite(QStringLiteral("UPDATE V_MV_CPTE SET FECHAESTINICIO = ? WHERE TC IN ('OT', '  OT')"),
                    {QDateTime(hoy(), QTime(12, 0)).addSecs(vez * 1800)});
             vista->MnuIncOT_Click();
         }},
    };
    // One text per event with its day, subject and start, sorted so that two loads compare equal
    // whatever order the model gives. A moved event changes its text, so it is noticed as well as
    // a new one.
    const auto muestra = [this] {
        QStringList r;
        for (const QDate& d : cal->activeView().days())
            for (int k = 0; k < cal->model().resourceCount(); ++k)
                for (const EventPtr& e : cal->model().events(k, d))
                    r << d.toString(Qt::ISODate) + QLatin1Char('|') + e->subject() + QLatin1Char('|') +
                             e->startTime().toString(Qt::ISODate);
        r.sort();
        return r;
    };
    int vez = 0;
    for (const Comando& c : comandos)
        for (int boton = 1; boton <= 4; ++boton) {
            SCOPED_TRACE(std::string(c.nombre) + ", view " + std::to_string(boton));
            vista->Toolbar4->ButtonClick(boton);
            cal->activeView().showDay(hoy());
            cal->populate();
            const QStringList antes = muestra();
            dlg->clear();
            c.haz(++vez);
            // The refresh after a command arrives through the event loop, and handling one event
            // may queue another, so several rounds are given before looking.
            for (int i = 0; i < 10; ++i) QApplication::processEvents();
            // Taken before populate(), so it is what the page shows by itself. If the page had
            // missed the command's change, it would differ from the fresh load that follows.
            const QStringList ahora = muestra();
            cal->populate();
            EXPECT_EQ(ahora, muestra());
            EXPECT_NE(antes, muestra()) << "the command stored nothing the view shows";
        }
}

// A weekly meeting in "Sala 1"; the operator opens this week's occurrence alone from the page and
// changes its subject. Meanwhile another workstation changes the series (place and notes), or makes
// that occurrence an exception of its own with another place. "Ok": the occurrence is stored with
// the operator's subject and everything else as the other workstation left it: a new exception row
// takes it from the series as stored now; an exception row already there keeps its other fields.
TEST_F(PaginaCalendarioTest, AnOccurrenceSavedAloneTakesWhatTheOperatorLeftFromTheSeriesAsStoredNow) {
    struct Caso {
        const char* nombre;
        const char* otroPuesto; // ":m" the master, ":p" the pattern
        int insertadas, cambiadas; // CalendarEvents rows the save adds and changes
        const char* resultado; // the occurrence's row, as the query below shows it
    };
    // In the first case no row exists yet for this occurrence, so the save inserts one, with place
    // and notes from the series as it is stored now. In the second the other workstation has
    // already stored the exception, so the save must change that row and insert none; its "Sala 3"
    // stays.
    const Caso casos[] = {
        {"the series changed elsewhere",
         "UPDATE CalendarEvents SET Location = 'Sala 2', Body = 'Traer planos' WHERE EventID = :m", 1, 0,
         "Reunión de obra (con arquitecto)|Sala 2|Traer planos|3"},
        {"the occurrence changed elsewhere",
         "INSERT INTO CalendarEvents (Subject, Location, Body, StartDateTime, EndDateTime, RecurrenceState, "
         "RecurrencePatternID, RExceptionStartTimeOrig, RExceptionEndTimeOrig, ISRecurrenceExceptionDeleted, NombreAgenda) "
         "VALUES ('Reunión de obra', 'Sala 3', '', '2026-03-05 11:00:00', '2026-03-05 12:00:00', 3, :p, "
         "'2026-03-05 11:00:00', '2026-03-05 12:00:00', 0, 'ADMIN')",
         0, 1, "Reunión de obra (con arquitecto)|Sala 3||3"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sqlite("DELETE FROM CalendarEvents WHERE Subject LIKE 'Reunión de obra%'");
        EventPtr m = cal->dataProvider()->createNewEvent();
        m->setSubject(QStringLiteral("Reunión de obra"));
        m->setLocation(QStringLiteral("Sala 1"));
        m->setStartTime(QDateTime(hoy(), QTime(11, 0)));
        m->setEndTime(QDateTime(hoy(), QTime(12, 0)));
        PatternPtr p = m->makeRecurring();
        p->setEndMethod(EndAfterOccurrences);
        p->setEndAfterOccurrences(6);
        m->updateRecurrence(p);
        ASSERT_TRUE(cal->dataProvider()->addEvent(m));
        cal->populate();
        EventPtr e = enModelo(QStringLiteral("Reunión de obra"), hoy());
        ASSERT_TRUE(e && e->recurrenceState() == RecurrenceOccurrence);
        testsupport::Instantanea antes;
        bool guardado = false;
        vista->Pagina().MostrarModal = [&](QDialog& d) {
            if (auto* ch = dynamic_cast<calendar::frmOccurrenceSeriesChooser*>(&d)) {
                ch->optOccurrence->setChecked(true);
                ch->btnOK->click();
            } else if (auto* f = dynamic_cast<frmEditEvent*>(&d)) {
                // The editor was opened before the other workstation wrote, so it still shows the
                // old place. Storing that value back would undo the other's change.
                EXPECT_EQ(f->txtLocation->text(), QStringLiteral("Sala 1"));
                f->txtSubject->setText(QStringLiteral("Reunión de obra (con arquitecto)"));
                QString sql = QString::fromUtf8(c.otroPuesto);
                sql.replace(QStringLiteral(":m"), QString::number(m->id()))
                    .replace(QStringLiteral(":p"), QString::number(p->id()));
                otroPuesto(sql);
                // The picture of the table is taken after the other workstation's statement and
                // just before "Ok", so the differences counted later come from the save alone.
                antes = testsupport::Instantanea::tomaArchivo(datos.filePath(QStringLiteral("DEMO.db")), {"CalendarEvents"});
                f->cmdOk->click();
                guardado = f->Guardado;
            }
        };
        dlg->clear();
        vista->AbrirEvento(e);
        ASSERT_TRUE(guardado) << dlg->questions().value(0).prompt.toStdString();
        const auto d = antes.cambiosHasta(
            testsupport::Instantanea::tomaArchivo(datos.filePath(QStringLiteral("DEMO.db")), {"CalendarEvents"}));
        EXPECT_EQ(d.insertadas(QStringLiteral("CalendarEvents")), c.insertadas) << d.texto().toStdString();
        EXPECT_EQ(d.cambiadas(QStringLiteral("CalendarEvents")), c.cambiadas) << d.texto().toStdString();
        EXPECT_EQ(d.borradas(QStringLiteral("CalendarEvents")), 0) << d.texto().toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT Subject || '|' || Location || '|' || Body || '|' || RecurrenceState FROM "
                                       "CalendarEvents WHERE RecurrencePatternID = ? AND RecurrenceState = 3"),
                        {p->id()})
                      .toString(),
                  QString::fromUtf8(c.resultado));
        // There may be just one row for the changed occurrence; a second would mean the save had
        // overlooked the one already stored.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE RecurrencePatternID = ? AND "
                                       "RecurrenceState = 3"),
                        {p->id()})
                      .toInt(),
                  1);
        // the rest of the series as the other workstation left it
        EXPECT_EQ(valor(QStringLiteral("SELECT Subject FROM CalendarEvents WHERE EventID = ?"), {m->id()}).toString(),
                  QStringLiteral("Reunión de obra"));
    }
}

// The reminders window lists a due appointment and a due occurrence of a weekly series; the
// appointment is deleted with the page's "Eliminar", on this workstation or on another one (seen at
// the reminders' next check), or the occurrence alone is deleted, or another workstation turns the
// appointment's (or the series') reminder off: the window drops that reminder and keeps the other;
// with none left it closes.
TEST_F(PaginaCalendarioTest, TheRemindersWindowDropsAnAppointmentDeletedOrWhoseReminderIsOff) {
    const QDateTime ahora(hoy(), QTime(9, 0));
    base::Clock::setWorkstationNow(ahora);
    struct Caso {
        const char* nombre;
        const char* borrada; // the reminder that goes
        std::function<void()> borra;
    };
    // "Eliminar" of the page's pop-up menu on the appointment shown today ("Borrar solo este evento").
    const auto eliminar = [this](const char* asunto) {
        // The view is loaded again first, so the entry to delete is found as it is stored now.
        cal->populate();
        vista->EventoContexto = enModelo(QString::fromUtf8(asunto), hoy());
        ASSERT_TRUE(vista->EventoContexto);
        // The question of occurrence or series comes up for "Parte diario", which repeats; for the
        // single appointment this answer is not needed.
        vista->Pagina().MostrarModal = [](QDialog& d) {
            if (auto* ch = dynamic_cast<calendar::frmOccurrenceSeriesChooser*>(&d)) {
                ch->optOccurrence->setChecked(true);
                ch->btnOK->click();
            }
        };
        vista->mnuDeleteEvent_Click();
        // The page must not hold on to an event that has just been deleted.
        vista->EventoContexto.reset();
    };
    const Caso casos[] = {
        {"\"Eliminar\" on the appointment", "Llamar al proveedor de gas", [&] { eliminar("Llamar al proveedor de gas"); }},
        {"\"Eliminar\" on the occurrence only", "Parte diario", [&] { eliminar("Parte diario"); }},
        {"deleted on another workstation", "Llamar al proveedor de gas",
         [this] {
             otroPuesto(QStringLiteral("DELETE FROM CalendarEvents WHERE Subject = 'Llamar al proveedor de gas'"));
             cal->reminders().check(QDateTime(hoy(), QTime(9, 1))); // the reminders' next look
         }},
        {"its reminder turned off on another workstation", "Llamar al proveedor de gas",
         [this] {
             otroPuesto(QStringLiteral("UPDATE CalendarEvents SET IsReminder = 0 WHERE Subject = 'Llamar al proveedor de gas'"));
             cal->reminders().check(QDateTime(hoy(), QTime(9, 1)));
         }},
        {"the series' reminder turned off on another workstation", "Parte diario",
         [this] {
             otroPuesto(QStringLiteral("UPDATE CalendarEvents SET IsReminder = 0 WHERE Subject = 'Parte diario'"));
             cal->reminders().check(QDateTime(hoy(), QTime(9, 1)));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A reminder an earlier case turned off goes as well.
        sqlite("DELETE FROM CalendarEvents WHERE IsReminder = 1 OR Subject IN ('Llamar al proveedor de gas', 'Parte diario')");
        // Starts at 9:10 with a 15 minute reminder, and "Parte diario" below at 9:05 with 10
        // minutes: both have been due since 8:55, so one check at 9:00 lists the two together.
        sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda, IsReminder, "
               "ReminderMinutesBeforeStart, RecurrenceState) VALUES ('Llamar al proveedor de gas', '2026-03-05 09:10:00', "
               "'2026-03-05 09:40:00', 'ADMIN', 1, 15, 0)");
        EventPtr m = cal->dataProvider()->createNewEvent();
        m->setSubject(QStringLiteral("Parte diario"));
        m->setStartTime(QDateTime(hoy(), QTime(9, 5)));
        m->setEndTime(QDateTime(hoy(), QTime(9, 20)));
        m->setReminder(true);
        m->setReminderMinutesBeforeStart(10);
        m->makeRecurring();
        ASSERT_TRUE(cal->dataProvider()->addEvent(m));
        QApplication::processEvents(); // the calendar shows the series written, as after the page's own save
        cal->reminders().check(ahora);
        ASSERT_EQ(cal->reminders().count(), 2);
        calendar::frmReminders* r = vista->Recordatorios();
        ASSERT_TRUE(r && r->isVisible());
        ASSERT_EQ(r->ctrlReminders->topLevelItemCount(), 2);

        c.borra();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        // The reminder that has to remain is the other of the two. It is also the one deleted at
        // the end of the round, to see the window close with nothing left.
        const QString queda = QString::fromUtf8(c.borrada) == QStringLiteral("Parte diario")
                                  ? QStringLiteral("Llamar al proveedor de gas")
                                  : QStringLiteral("Parte diario");
        // The window is asked for again and not reused from before: the page may have closed it or
        // made another while the events were handled.
        r = vista->Recordatorios();
        ASSERT_TRUE(r && r->isVisible());
        ASSERT_EQ(r->ctrlReminders->topLevelItemCount(), 1);
        EXPECT_EQ(r->ctrlReminders->topLevelItem(0)->text(0), queda);
        EXPECT_EQ(r->windowTitle(), QStringLiteral("1 Recuerde "));

        // The last one deleted: the window closes.
        if (queda == QStringLiteral("Parte diario")) eliminar("Parte diario");
        else otroPuesto(QStringLiteral("DELETE FROM CalendarEvents WHERE Subject = 'Llamar al proveedor de gas'"));
        // A row deleted on another workstation is noticed when the reminders look again, so this
        // later check is what empties the list in that case.
        cal->reminders().check(QDateTime(hoy(), QTime(9, 2)));
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(cal->reminders().count(), 0);
        EXPECT_FALSE(vista->Recordatorios() && vista->Recordatorios()->isVisible());
    }
}

// "Eliminar" on an entry of a busy day: the entry leaves the view and the picker without the day
// read again (what another workstation stored meanwhile is not read then); the next notice of a
// change made elsewhere reads the days again.
TEST_F(PaginaCalendarioTest, EliminarTakesTheEntryOutWithoutReadingTheDayAndANoticeReadsItAgain) {
    DataProvider* dp = cal->dataProvider();
    EventPtr e = dp->createNewEvent();
    e->setSubject(QStringLiteral("Para borrar"));
    e->setStartTime(QDateTime(hoy(), QTime(9, 0)));
    e->setEndTime(QDateTime(hoy(), QTime(9, 30)));
    ASSERT_TRUE(dp->addEvent(e));
    cal->populate();
    ASSERT_TRUE(enModelo(QStringLiteral("Para borrar"), hoy()));
    // A marker for reading the day again: it is written straight to the table with no notice, in
    // the same agenda as the entry to delete, so the view would show it as soon as it read the
    // day.
    sqlite(QStringLiteral("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) SELECT 'Otro "
                          "puesto', ?, ?, NombreAgenda FROM CalendarEvents WHERE EventID = ?"),
           {QDateTime(hoy(), QTime(10, 0)), QDateTime(hoy(), QTime(11, 0)), e->id()});
    vista->EventoContexto = enModelo(QStringLiteral("Para borrar"), hoy());
    vista->mnuDeleteEvent_Click();
    vista->EventoContexto = nullptr;
    // Gives a reload the chance to happen; without these rounds the marker's absence below would
    // prove nothing.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    EXPECT_FALSE(enModelo(QStringLiteral("Para borrar"), hoy()));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE Subject = 'Para borrar'")).toInt(), 0);
    EXPECT_FALSE(enModelo(QStringLiteral("Otro puesto"), hoy())) << "the day was read again";
    // The notice a change made elsewhere gives. It makes the page read its days again, and now the
    // marker has to appear.
    base::Avisos::Publica(QString::fromLatin1(data::cambio::Agenda));
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    EXPECT_TRUE(enModelo(QStringLiteral("Otro puesto"), hoy()));
}
