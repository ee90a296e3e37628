// On the demo company: two agendas side by side through the resources manager (setup file written
// and applied, Cancel keeps nothing, an agenda not shared shows nothing), the automatic resource
// name, the agenda search from the toolbar, and labels of the label editor colouring events.
#include "DemoAgenda.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/BarraAgenda.h"
#include "calendar/FrmBuscarAg.h"
#include "calendar/FrmEtiquetas.h"
#include "calendar/frmResourcesManager.h"
#include "data/DB_Dll.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/ResourcesManager.h"
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace calendartest;
using calendar::frmResourcesManager;

namespace {

// The agenda name is the last part of the text, so the texts for two agendas differ only there,
// and the dialog's list can tell one provider from another by comparing whole texts.
QString conexion(const QString& agenda) { return QStringLiteral("Provider=Custom;DSN=DEMO;Agenda=") + agenda; }

} // namespace

// Adds to the demo company's fixture one helper that fills the resources dialog. The tests differ
// in how they leave the dialog afterwards, with OK, Cancel or the close box.
class RecursosTest : public DemoAgendaFixture {
protected:
    // Answers the resources manager the way a user would: two providers, one resource each.
    void dosAgendas(frmResourcesManager& f, const QString& a, const QString& b) {
        // One answer for each click on the add button below, taken from the front. The first two
        // are equal on purpose, so three clicks must give two providers. A fourth click would find
        // the queue empty.
        QStringList elegidas{conexion(a), conexion(a), conexion(b)};
        // The queue is copied into the callback, which stays set on the dialog after this helper
        // returns; a reference to the local list would dangle. It is mutable because each call
        // removes an answer from its own copy.
        f.ElegirProveedor = [elegidas](QString& c) mutable {
            c = elegidas.takeFirst();
            return true;
        };
        f.btnDPAdd->click();
        f.btnDPAdd->click(); // the same text again adds nothing
        f.btnDPAdd->click();
        ASSERT_EQ(f.lstDataProviders->count(), 2);
        // Each row shows its zero-based position before the connection text, so the second
        // provider reads "1: " although it came from the third click.
        EXPECT_EQ(f.lstDataProviders->item(1)->text(), QStringLiteral("1: ") + conexion(b));
        for (int i = 0; i < 2; ++i) {
            f.btnResAdd->click();
            // A resource just added becomes the current row under a placeholder name, so the two
            // edits that follow apply to it and not to the one before.
            EXPECT_EQ(f.lstResources->currentItem()->text(), QStringLiteral("new resource"));
            // Providers are listed in the order they were added, so index 0 is the one for `a` and
            // index 1 the one for `b`. The names set next rely on that order.
            f.cmbResDP->setCurrentIndex(i);
            f.txtResourceName->setText(i == 0 ? a : b);
        }
    }
};

// The dialog is filled and accepted inside the page's modal hook, so when the menu command returns
// the setup is already applied. The test then looks at it in three places: the calendar's
// resources, the setup file and the dialog opened again.
TEST_F(RecursosTest, TwoAgendasSideBySideSavedAndApplied) {
    const QDate dia = hoy();
    // The two appointments overlap from 10:30 to 11:30 but belong to different agendas. Each
    // subject must show up in its own group and be missing from the other.
    sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES "
           "('Revisar presupuesto', '2026-03-05 10:00:00', '2026-03-05 11:30:00', 'ADMIN'), "
           "('Entrega de repuestos', '2026-03-05 10:30:00', '2026-03-05 12:00:00', 'QUORVEL')");
    // The hook takes the place of the modal loop and must be set before the command runs. The cast
    // to a reference throws if the page opens any other kind of dialog, so the test cannot go on
    // with the wrong one.
    pagina->MostrarModal = [&](QDialog& d) {
        auto& f = dynamic_cast<frmResourcesManager&>(d);
        // First opening in the run: empty lists, nothing to edit.
        EXPECT_EQ(f.lstDataProviders->count(), 0);
        EXPECT_EQ(f.lstResources->count(), 0);
        EXPECT_FALSE(f.txtResourceName->isEnabled());
        EXPECT_FALSE(f.lstSchedules->isEnabled());
        dosAgendas(f, QStringLiteral("ADMIN"), QStringLiteral("QUORVEL"));
        captura(&f, QStringLiteral("recursos-dialogo"));
        f.btnOK->click();
    };
    pagina->mnuResourcesManager_Click();
    // Both agendas can be seen by the user, so applying them asks nothing. An agenda that is not
    // shared raises one message, as a later test checks.
    EXPECT_TRUE(dlg->questions().isEmpty());

    // The resources come back in the order they were added in the dialog. The loop below uses that
    // order to match index 0 with ADMIN and index 1 with QUORVEL, both here and in the model.
    const QList<calendarcontrol::ResourceView> r = calendario->resources();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].name, QStringLiteral("ADMIN"));
    EXPECT_EQ(r[1].name, QStringLiteral("QUORVEL"));
    calendario->setViewType(calendarcontrol::DayView);
    calendario->activeView().showDay(dia);
    ASSERT_EQ(calendario->model().resourceCount(), 2);
    // Each group shows exactly its agenda's appointments of the day.
    for (int i = 0; i < 2; ++i) {
        QStringList vistos;
        for (const calendarcontrol::EventPtr& e : calendario->model().events(i, dia)) vistos << e->subject();
        // The day is counted from its midnight up to, but not including, the next. Rows with
        // another RecurrenceState are left out of the count though the view may show occurrences
        // of theirs, which is why the comparison below is "at least" and not "equal".
        const qint64 esperados = valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE NombreAgenda = ? AND "
                                                      "StartDateTime >= '2026-03-05' AND StartDateTime < '2026-03-06' "
                                                      "AND RecurrenceState = 0"),
                                       {r[i].name})
                                     .toLongLong();
        EXPECT_GE(vistos.size(), esperados) << r[i].name.toStdString();
        EXPECT_TRUE(
            vistos.contains(i == 0 ? QStringLiteral("Revisar presupuesto") : QStringLiteral("Entrega de repuestos")));
        EXPECT_FALSE(
            vistos.contains(i == 0 ? QStringLiteral("Entrega de repuestos") : QStringLiteral("Revisar presupuesto")));
    }
    calendario->scrollDayViewTo(QTime(8, 0));
    captura(ventana.get(), QStringLiteral("recursos-dos-agendas"));

    // The setup file: in the data folder, both providers and resources, no temporary left over.
    QFile f(calendar::PaginaAgenda::ArchivoRecursos());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(f.fileName().startsWith(datos.path()));
    EXPECT_TRUE(xml.contains(conexion(QStringLiteral("QUORVEL"))));
    EXPECT_TRUE(xml.contains(QStringLiteral("Name=\"ADMIN\"")));
    // The star after the extension also matches the setup file's name with something appended, so
    // a count of one means that only the file itself remains.
    EXPECT_EQ(QDir(datos.path()).entryList({QStringLiteral("CalMulSchSampleVB.xml*")}, QDir::Files).size(), 1);

    // Reopened in the same run, the resources are there.
    pagina->MostrarModal = [](QDialog& d) {
        // The lists now start with the two providers and two resources accepted before, where the
        // first opening found them empty. Leaving with Cancel applies nothing from this second
        // visit.
        auto& f = dynamic_cast<frmResourcesManager&>(d);
        EXPECT_EQ(f.lstResources->count(), 2);
        EXPECT_EQ(f.lstDataProviders->count(), 2);
        f.btnCancel->click();
    };
    pagina->mnuResourcesManager_Click();
}

// Both ways of leaving must discard a dialog that was completely filled in. The checks after each
// pass cover the page's manager, the calendar and the disk, since something kept in any of them
// would bring the resources back later.
TEST_F(RecursosTest, CancelAndTheCloseBoxKeepNothing) {
    for (bool cerrar : {false, true}) {
        SCOPED_TRACE(cerrar);
        // The hook is set anew in each pass because it refers to the loop's own variable. It is
        // replaced again after the loop, before the command is next called, so it is never run
        // once that variable is gone.
        pagina->MostrarModal = [&](QDialog& d) {
            auto& f = dynamic_cast<frmResourcesManager&>(d);
            dosAgendas(f, QStringLiteral("ADMIN"), QStringLiteral("QUORVEL"));
            if (cerrar) f.close();
            else f.btnCancel->click();
            // The flag is read after the dialog has been closed, so closing must hide the dialog
            // and not destroy it while the hook is still running.
            EXPECT_TRUE(f.Cancelled);
        };
        pagina->mnuResourcesManager_Click();
        EXPECT_EQ(pagina->g_DataResourcesMan().resourceCount(), 0);
        EXPECT_EQ(pagina->g_DataResourcesMan().providerCount(), 0);
        // The calendar keeps the single resource it had before the dialog was opened.
        EXPECT_EQ(calendario->resources().size(), 1);
        EXPECT_FALSE(QFile::exists(calendar::PaginaAgenda::ArchivoRecursos()));
    }
    // While another calendar dialog is open the command does nothing.
    bool abierto = false;
    pagina->MostrarModal = [&](QDialog&) { abierto = true; };
    // A count other than zero stands for a dialog already on screen. It is put back to zero at the
    // end, since no dialog is really there to lower it.
    pagina->ModalFormsRunningCounter = 1;
    pagina->mnuResourcesManager_Click();
    EXPECT_FALSE(abierto);
    pagina->ModalFormsRunningCounter = 0;
}

TEST_F(RecursosTest, AnAgendaNotSharedWithTheUserShowsNothing) {
    sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES "
           "('Privado de Lucía', '2026-03-05 10:00:00', '2026-03-05 11:00:00', 'LUCIA')");
    pagina->MostrarModal = [&](QDialog& d) {
        auto& f = dynamic_cast<frmResourcesManager&>(d);
        dosAgendas(f, QStringLiteral("ADMIN"), QStringLiteral("LUCIA"));
        f.btnOK->click();
    };
    pagina->mnuResourcesManager_Click();
    // Only LUCIA raises a message. ADMIN, applied in the same step, raises none, so the count is
    // one and the text has to name the agenda refused.
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions().first().prompt.contains(QStringLiteral("LUCIA")));
    calendario->setViewType(calendarcontrol::DayView);
    calendario->activeView().showDay(hoy());
    // The refused agenda keeps its column: there are still two resources, and the second one is
    // just empty. Index 1 therefore stays valid for the checks that follow.
    ASSERT_EQ(calendario->model().resourceCount(), 2);
    EXPECT_TRUE(calendario->model().events(1, hoy()).isEmpty());
    // Shared with ADMIN, the next apply shows it.
    sqlite("INSERT INTO MV_AGENDASCOMPARTIDAS (USUARIO, USUARIOCOMPARTIDO) VALUES ('LUCIA', 'ADMIN')");
    // The row just inserted names LUCIA as the owner and ADMIN as the user who may look. Applying
    // the setup again is enough for it to count; the dialog does not need to be opened or the
    // resources entered again.
    pagina->GuardaYAplicaRecursos();
    calendario->activeView().showDay(hoy());
    ASSERT_EQ(calendario->model().events(1, hoy()).size(), 1);
    EXPECT_EQ(calendario->model().events(1, hoy()).first()->subject(), QStringLiteral("Privado de Lucía"));
    // Seen, not written: a new appointment in Lucía's column is refused.
    dlg->clear();
    // The provider is taken from the calendar after the second apply, so it is the one now behind
    // LUCIA's column. The messages were cleared just before, which makes the count below that of
    // the refusal alone.
    calendarcontrol::DataProvider* deLucia = calendario->resources().at(1).provider;
    calendarcontrol::EventPtr nuevo = deLucia->createNewEvent();
    nuevo->setSubject(QStringLiteral("Intruso"));
    nuevo->setStartTime(QDateTime(hoy(), QTime(16, 0)));
    nuevo->setEndTime(QDateTime(hoy(), QTime(17, 0)));
    EXPECT_FALSE(deLucia->addEvent(nuevo));
    EXPECT_EQ(dlg->questions().size(), 1);
    // The table is asked directly because a false result and a message would not prove by
    // themselves that no row was written.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE Subject = 'Intruso'")).toInt(), 0);
}

// The dialog is built here without the page's command or its modal hook, over the page's own
// manager and dialog counter. Every step is a click or an edit, and the name box, the Auto box and
// the resource held by the manager are compared after it.
TEST_F(RecursosTest, AutomaticNameFollowsTheOneTickedSchedule) {
    frmResourcesManager f(pagina->g_DataResourcesMan(), &pagina->ModalFormsRunningCounter);
    f.ElegirProveedor = [](QString& c) {
        c = conexion(QStringLiteral("ADMIN"));
        return true;
    };
    f.btnDPAdd->click();
    f.btnResAdd->click();
    // Without a provider: Auto off and disabled, schedules disabled.
    EXPECT_FALSE(f.chkNameAuto->isChecked());
    EXPECT_FALSE(f.chkNameAuto->isEnabled());
    EXPECT_FALSE(f.lstSchedules->isEnabled());
    // Choosing a provider is what opens the schedule list, because schedules belong to a provider.
    // The resource added above had none yet.
    f.cmbResDP->setCurrentIndex(0);
    EXPECT_TRUE(f.lstSchedules->isEnabled());
    f.btnScheduleAdd->click(); // empty name: nothing
    f.txtScheduleName->clear();
    f.btnScheduleAdd->click();
    EXPECT_EQ(f.lstSchedules->count(), 0);
    // The order matters below: Taller becomes row 0 and Oficina row 1.
    for (const char* n : {"Taller", "Oficina"}) {
        f.txtScheduleName->setText(QString::fromLatin1(n));
        f.btnScheduleAdd->click();
    }
    ASSERT_EQ(f.lstSchedules->count(), 2);
    // A resource naming no schedule shows them all; the user narrows it down.
    EXPECT_TRUE(f.chkSchedulesShowAll->isChecked());
    f.chkSchedulesShowAll->click();
    // With Show All off and exactly one schedule ticked there is a single name to take, so Auto
    // can now be chosen. It is not switched on by itself here; the user's click does that.
    f.lstSchedules->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(f.chkNameAuto->isEnabled());
    f.chkNameAuto->click();
    EXPECT_EQ(f.txtResourceName->text(), QStringLiteral("Taller"));
    EXPECT_FALSE(f.txtResourceName->isEnabled());
    // With two schedules ticked there is no single name to follow, so Auto goes off and cannot be
    // chosen.
    f.lstSchedules->item(1)->setCheckState(Qt::Checked);
    EXPECT_FALSE(f.chkNameAuto->isChecked());
    EXPECT_FALSE(f.chkNameAuto->isEnabled());
    // Back to one ticked schedule, this time Oficina. Auto returns without a click and the name
    // changes from Taller to Oficina, so unticking has to work out the name again and not restore
    // the earlier one.
    f.lstSchedules->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(f.chkNameAuto->isChecked());
    EXPECT_EQ(f.txtResourceName->text(), QStringLiteral("Oficina"));
    // The change is already in the dialog's manager with no OK pressed: the resource has the new
    // name and a single schedule id.
    EXPECT_EQ(f.ResourceManager().resourceAt(0)->resource->name(), QStringLiteral("Oficina"));
    EXPECT_EQ(f.ResourceManager().resourceAt(0)->resource->scheduleIds().size(), 1);
    // Show All empties the set and makes the name manual again.
    f.chkSchedulesShowAll->click();
    EXPECT_TRUE(f.ResourceManager().resourceAt(0)->resource->scheduleIds().isEmpty());
    EXPECT_FALSE(f.chkNameAuto->isChecked());
}

// ---------------------------------------------------------------- agenda search

class BusquedaTest : public DemoAgendaFixture {
protected:
    // The base fixture goes first because the page, the calendar and the window used below come
    // from it. The week is shown before any search because its first day is the date the search
    // starts from.
    void SetUp() override {
        DemoAgendaFixture::SetUp();
        // Inserted out of start order; one before the first day shown, one in another agenda.
        sqlite("INSERT INTO CalendarEvents (Subject, Body, StartDateTime, EndDateTime, NombreAgenda) VALUES "
               "('Cambio de compresor', 'Cámara 20 m3', '2026-03-20 09:00:00', '2026-03-20 10:00:00', 'ADMIN'), "
               "('Visita', 'Llevar el compresor nuevo', '2026-03-09 15:00:00', '2026-03-09 16:00:00', 'ADMIN'), "
               "('Compresor viejo', NULL, '2026-02-20 09:00:00', '2026-02-20 10:00:00', 'ADMIN'), "
               "('Compresor del grupo', NULL, '2026-03-10 09:00:00', '2026-03-10 10:00:00', 'QUORVEL'), "
               "('Presupuesto O''Brien', '100% pagado', '2026-03-11 09:00:00', '2026-03-11 10:00:00', 'ADMIN')");
        calendario->setViewType(calendarcontrol::WeekView);
        calendario->activeView().showDay(hoy());
        barra = new calendar::BarraAgenda(*pagina, ventana.get());
    }
    // Gives the subjects, column 1, in the order shown, so one comparison checks both what was
    // found and how it was sorted. Column 0 holds the start and column 2 the body.
    QStringList filas(calendar::FrmBuscarAg& f) {
        QStringList s;
        for (int i = 0; i < f.LvwBusqueda->topLevelItemCount(); ++i) s << f.LvwBusqueda->topLevelItem(i)->text(1);
        return s;
    }
    calendar::BarraAgenda* barra = nullptr;
};

TEST_F(BusquedaTest, FindsTheAgendasEventsInStartOrderAndShowsTheChosenDay) {
    ASSERT_EQ(calendar::gNombreAgenda(), QStringLiteral("ADMIN"));
    // Read before the search opens, because choosing a result changes the view and with it the
    // first day.
    const QDate primero = calendario->activeView().day(0);
    pagina->MostrarModal = [&](QDialog& d) {
        auto& f = dynamic_cast<calendar::FrmBuscarAg&>(d);
        EXPECT_EQ(f.LblDesde->text(), QStringLiteral("Desde el ") + primero.toString(QStringLiteral("dd/MM/yyyy")) +
                                          QStringLiteral(" en agenda ADMIN"));
        f.txtBuscar->setText(QStringLiteral("  compresor "));
        f.cmdBuscar->click();
        // Of the five rows, Visita matches by its body and Cambio de compresor by its subject.
        // Compresor viejo starts on 20 February, before the first day shown, Compresor del grupo
        // is in QUORVEL, and the O'Brien row lacks the word. Visita was inserted second but starts
        // on 9 March, ahead of 20 March. The blanks typed around the word do not count.
        EXPECT_EQ(filas(f), (QStringList{QStringLiteral("Visita"), QStringLiteral("Cambio de compresor")}));
        EXPECT_EQ(f.LvwBusqueda->topLevelItem(0)->text(0), QStringLiteral("09/03/2026 15:00:00"));
        EXPECT_EQ(f.LvwBusqueda->topLevelItem(1)->text(2), QStringLiteral("Cámara 20 m3"));
        captura(&f, QStringLiteral("buscar-en-agenda"));
        // The double click acts on the current row, so the row has to be made current first.
        f.LvwBusqueda->setCurrentItem(f.LvwBusqueda->topLevelItem(1));
        f.LvwBusqueda_DblClick();
        EXPECT_TRUE(f.isHidden());
    };
    barra->ButtonClick(18);
    EXPECT_EQ(calendario->viewType(), calendarcontrol::DayView);
    // The second result starts on 20 March, so the calendar leaves the week for that single day.
    // The toolbar's first button must follow, although the view was changed by the search and not
    // by a click on it.
    EXPECT_EQ(calendario->activeView().days(), QList<QDate>{QDate(2026, 3, 20)});
    EXPECT_TRUE(barra->Boton(1)->isChecked());
}

TEST_F(BusquedaTest, SearchTextIsBoundAndItsWildcardsStillWork) {
    struct Caso {
        const char* texto;
        QStringList asuntos;
    };
    // The percent sign spans any run of characters and the underscore stands for exactly one, so
    // "c_mara" reaches "Cámara" in a body. The quotes in the first and last texts are plain
    // characters to look for: one finds O'Brien, the other is in no row and gives an empty list,
    // not an error.
    const Caso casos[] = {
        {"O'Brien", {QStringLiteral("Presupuesto O'Brien")}},
        {"compr%sor", {QStringLiteral("Visita"), QStringLiteral("Cambio de compresor")}},
        {"c_mara", {QStringLiteral("Cambio de compresor")}},
        {"') or 1=1 --", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        QList<calendar::CitaEncontrada> citas;
        ASSERT_TRUE(calendar::BuscaCitas(QStringLiteral("ADMIN"), QDate(2026, 3, 2), QString::fromUtf8(c.texto), citas));
        QStringList asuntos;
        for (const auto& x : citas) asuntos << x.asunto;
        EXPECT_EQ(asuntos, c.asuntos);
    }
    // The agenda is bound too: an apostrophe in it finds nothing and breaks nothing.
    QList<calendar::CitaEncontrada> citas;
    EXPECT_TRUE(calendar::BuscaCitas(QStringLiteral("AD'MIN"), QDate(2026, 3, 2), QString(), citas));
    EXPECT_TRUE(citas.isEmpty());
    // None of the five searches above, four texts and one agenda, may have brought up a message.
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(BusquedaTest, NothingChosenLeavesTheCalendarAsItWas) {
    const QList<QDate> antes = calendario->activeView().days();
    pagina->MostrarModal = [&](QDialog& d) {
        auto& f = dynamic_cast<calendar::FrmBuscarAg&>(d);
        f.txtBuscar->setText(QStringLiteral("nada parecido"));
        f.cmdBuscar->click();
        EXPECT_EQ(f.LvwBusqueda->topLevelItemCount(), 0);
        f.LvwBusqueda_DblClick(); // an empty list: nothing happens
        // The date handed back stays empty when no row was chosen, and the calendar then keeps
        // both its view and its days, as checked after the dialog closes.
        EXPECT_TRUE(f.FechaDevuelta.isEmpty());
        f.cmdCerrar->click();
    };
    barra->ButtonClick(18);
    EXPECT_EQ(calendario->viewType(), calendarcontrol::WeekView);
    EXPECT_EQ(calendario->activeView().days(), antes);
}

TEST_F(BusquedaTest, ViewButtonsAndEditButtons) {
    // Buttons 1 to 4 stand for view types 0 to 3, hence the minus one: button 1 gives the day
    // view, type 0.
    for (int i = 1; i <= 4; ++i) {
        barra->ButtonClick(i);
        EXPECT_EQ(calendario->viewType(), i - 1);
        EXPECT_TRUE(barra->Boton(i)->isChecked());
    }
    // Nothing selected: cut and copy are off; a selected appointment turns them on after any
    // click, a separator's included.
    EXPECT_FALSE(barra->Boton(6)->isEnabled());
    calendario->setViewType(calendarcontrol::DayView);
    calendario->activeView().showDay(QDate(2026, 3, 9));
    // Stops the test here if the day is empty, since taking the first event of an empty list is
    // not allowed.
    ASSERT_FALSE(calendario->model().events(0, QDate(2026, 3, 9)).isEmpty());
    calendario->activeView().selectEvent(calendario->model().events(0, QDate(2026, 3, 9)).first());
    // Button 5 is the separator. It has no command of its own, but the click still brings the cut
    // and copy buttons up to date with the selection made just before.
    barra->ButtonClick(5);
    EXPECT_TRUE(barra->Boton(6)->isEnabled());
    EXPECT_TRUE(barra->Boton(7)->isEnabled());
    int compartir = 0;
    barra->CompartirAgenda = [&] { ++compartir; };
    barra->ButtonClick(20);
    EXPECT_EQ(compartir, 1);
}

// ---------------------------------------------------------------- labels

TEST_F(DemoAgendaFixture, LabelsOfTheEditorStayInItsListAndNeverLendAnIdToTheCalendar) {
    // Each label is written as id and name together, so the comparison notices a label added, one
    // renamed and one given another id.
    auto etiquetasDelCalendario = [&] {
        QStringList l;
        for (const calendarcontrol::CalendarLabel& e : calendario->dataProvider()->labels().items())
            l << QString::number(e.id) + u'=' + e.name;
        return l;
    };
    const QStringList delCalendario = etiquetasDelCalendario();
    pagina->mnuEditarEtiquetas_Click();
    auto* ed = dynamic_cast<calendar::FrmEtiquetas*>(pagina->EditorEtiquetas());
    ASSERT_NE(ed, nullptr);
    // This is the entry row, always at index 0. It is used again for each new label and accepted
    // labels go below it, so the pointer stays good and the tree holds one row more than there are
    // labels.
    QTreeWidgetItem* fila = ed->FilaAgregar();
    EXPECT_EQ(fila->text(0), calendar::FrmEtiquetas::kPrompt);
    EXPECT_EQ(fila->text(1), QStringLiteral("d"));
    // Enter on the untouched prompt adds nothing; Shift+Enter or a Tab adds nothing either.
    ed->KeyDown(13, Qt::NoModifier);
    // Each pair of calls stands for one finished edit: the key comes first, and the notification
    // then decides by that key whether to take the row.
    ed->EditNotification(fila);
    fila->setText(0, QStringLiteral("Urgente"));
    ed->KeyDown(13, Qt::ShiftModifier);
    ed->EditNotification(fila);
    ed->KeyDown(Qt::Key_Tab, Qt::NoModifier);
    ed->EditNotification(fila);
    // Three edits have ended by now, with the prompt untouched, with Shift+Enter and with Tab, and
    // only the entry row is there.
    EXPECT_EQ(ed->wndReportControl->topLevelItemCount(), 1);
    ed->KeyDown(13, Qt::NoModifier);
    // The colour is typed after the key but before the notification, which is the moment the row
    // is read. The label is then added and the entry row goes back to its prompt and default
    // colour.
    fila->setText(1, QStringLiteral("rojo"));
    ed->EditNotification(fila);
    ASSERT_EQ(ed->wndReportControl->topLevelItemCount(), 2);
    EXPECT_EQ(ed->wndReportControl->topLevelItem(1)->text(0), QStringLiteral("Urgente"));
    EXPECT_EQ(fila->text(0), calendar::FrmEtiquetas::kPrompt);
    EXPECT_EQ(fila->text(1), QStringLiteral("d"));
    // A second label, typed in the cell and taken with Enter, keeps the default colour text.
    ed->show();
    // This label goes through the real cell editor and not through direct calls. Editing the item
    // creates the line edit under the tree's viewport, so it can be looked up only after that.
    ed->wndReportControl->setCurrentItem(fila, 0);
    ed->wndReportControl->editItem(fila, 0);
    auto* celda = ed->wndReportControl->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(celda);
    celda->setText(QStringLiteral("Garantía"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(celda, &enter);
    // Qt's item delegate queues the commit of a line edit when Enter is pressed, so pending events
    // have to run before the new row can be counted.
    QApplication::processEvents();
    ASSERT_EQ(ed->wndReportControl->topLevelItemCount(), 3);
    EXPECT_EQ(ed->wndReportControl->topLevelItem(2)->text(1), QStringLiteral("d"));
    captura(ed, QStringLiteral("editor-etiquetas"));
    // The calendar's labels, whose ids the appointments store, are the same as before: no id is
    // handed out for this run that another label could take after a restart.
    EXPECT_EQ(etiquetasDelCalendario(), delCalendario);

    // Closed and opened again, the editor's list is empty.
    ed->close();
    pagina->mnuEditarEtiquetas_Click();
    // The editor is asked for again from the page and the earlier pointer is not used after its
    // window was closed. One row means the entry row alone: Urgente and Garantía are gone.
    auto* otro = dynamic_cast<calendar::FrmEtiquetas*>(pagina->EditorEtiquetas());
    EXPECT_EQ(otro->wndReportControl->topLevelItemCount(), 1);
    EXPECT_EQ(etiquetasDelCalendario(), delCalendario);
    otro->close();
}
