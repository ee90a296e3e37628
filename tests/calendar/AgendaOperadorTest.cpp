// The AGENDA page inside the main window, driven as an operator works: a search and a date-picker
// click followed by typing and pasting, a reminder stored and opened again, the reminders switch
// across a close and a start, changes of user (theme and presence), the search over a series
// with a deleted occurrence, and the Delete key and "Cortar" on an occurrence. Each sequence
// compares the calendar tables, the users and the settings rows before and after it.
#include "DemoAgenda.h"
#include "VentanaAgenda.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/BarraAgenda.h"
#include "calendar/FrmBuscarAg.h"
#include "calendar/frmAdvancedOptions.h"
#include "calendar/frmEditEvent.h"
#include "calendar/frmOccurrenceSeriesChooser.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/DatePicker.h"
#include "support/Instantanea.h"
#include "support/TrazaMotor.h"
#include "base/Avisos.h"
#include "data/Cambios.h"
#include <QMouseEvent>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTreeWidget>
#include <deque>
#include <gtest/gtest.h>

using namespace calendartest;
using namespace calendarcontrol;
using testsupport::Instantanea;

namespace {

const QStringList kTablas = {"CalendarEvents", "CalendarRecurrencePatterns", "TA_USUARIOS", "TA_CONFIGURACION"};

class AgendaOperadorTest : public DemoAgendaFixture {
protected:
    void SetUp() override {
        DemoAgendaFixture::SetUp();
        pagina.reset(); // the main window's page is the one under test
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, datos.filePath(QStringLiteral("config")));
    }
    void TearDown() override {
        if (w) w->Form_Unload();
        w.reset();
        app::setConstructorPaginaAgenda(nullptr);
        DemoAgendaFixture::TearDown();
    }
    void abre() {
        w = ventanaprincipal::abreVentana(vista);
        ASSERT_TRUE(vista);
        cal = vista->CalendarControl;
        w->resize(1280, 800);
        w->Pestanas()->setCurrentIndex(app::pagina::Agenda);
        w->show();
        // Each dialog the page shows is answered by the next step queued, in order.
        vista->Pagina().MostrarModal = [this](QDialog& d) {
            ASSERT_FALSE(respuestas.empty()) << "dialogo no esperado: " << d.windowTitle().toStdString();
            auto r = std::move(respuestas.front());
            respuestas.pop_front();
            r(d);
        };
    }
    Instantanea foto() const {
        return Instantanea::tomaArchivo(datos.filePath(QStringLiteral("DEMO.db")), kTablas);
    }
    EventPtr enModelo(const QString& asunto, const QDate& dia) {
        cal->populate();
        for (const EventPtr& e : cal->model().events(0, dia))
            if (e->subject() == asunto) return e;
        return nullptr;
    }
    void tecla(int key, const QString& texto = QString(), Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QKeyEvent k(QEvent::KeyPress, key, mod, texto);
        QApplication::sendEvent(cal, &k);
    }
    // Types a subject into the calendar as an operator does (a letter, the rest, Enter); false when
    // no editor opened.
    bool escribe(const QString& asunto) {
        tecla(Qt::Key_L, asunto.left(1));
        QLineEdit* ed = nullptr; // an editor closed before may still wait for its deletion, hidden
        for (QLineEdit* l : cal->findChildren<QLineEdit*>())
            if (l->isVisible()) ed = l;
        if (!ed) return false;
        ed->setText(asunto);
        emit ed->returnPressed();
        return true;
    }
    // "Buscar" with that text, choosing the find whose date starts so ("dd/MM/yyyy"); answers the
    // dates listed.
    QStringList busca(const QString& texto, const QString& elegir = QString()) {
        QStringList fechas;
        respuestas.push_back([&](QDialog& d) {
            auto& f = dynamic_cast<calendar::FrmBuscarAg&>(d);
            f.txtBuscar->setText(texto);
            f.cmdBuscar_Click();
            QTreeWidgetItem* elegido = nullptr;
            for (int i = 0; i < f.LvwBusqueda->topLevelItemCount(); ++i) {
                QTreeWidgetItem* it = f.LvwBusqueda->topLevelItem(i);
                fechas << it->text(0);
                if (!elegido && !elegir.isEmpty() && it->text(0).startsWith(elegir)) elegido = it;
            }
            if (elegido) f.LvwBusqueda->setCurrentItem(elegido);
            if (elegir.isEmpty()) f.cmdCerrar_Click();
            else f.LvwBusqueda_DblClick();
        });
        vista->Toolbar4->ButtonClick(18);
        return fechas;
    }
    // The occurrence-or-series question answered: Cancel, only this one, or the whole series.
    enum Eleccion { Cancelar, SoloEste, Serie };
    void eligeOcurrencia(Eleccion e, QStringList* textos = nullptr) {
        respuestas.push_back([e, textos](QDialog& d) {
            auto& c = dynamic_cast<calendar::frmOccurrenceSeriesChooser&>(d);
            if (textos) *textos << c.optOccurrence->text() << c.optSeries->text();
            if (e == Cancelar) return c.btnCancel->click();
            (e == SoloEste ? c.optOccurrence : c.optSeries)->setChecked(true);
            c.btnOK->click();
        });
    }
    // Makes the user the application user as the change-of-user dialog does, then runs the change.
    void cambiaUsuario(const QString& usuario) {
        data::sesion().gUsuarioSistema = usuario;
        w->AsignaUsuario(usuario);
    }
    // Switches the page to the group agenda ("Agenda Grupal", then "Cambiar Agenda").
    void agendaGrupal() {
        vista->cboAgendas->setCurrentIndex(0);
        vista->Command1->click();
        ASSERT_EQ(calendar::gNombreAgenda(), QStringLiteral("QUORVEL"));
    }
    QVariant fila(const QString& sql, const QVariantList& p = {}) { return valor(sql, p); }
    // Counts in `n`, while `contar` holds, the range reads of the calendar's entries: the views' and
    // the picker's (its days' first starts, the spans of its entries over midnight and its series),
    // not the reminders' check.
    static std::unique_ptr<testsupport::TrazaMotor> cuentaLecturasDias(int& n, const bool& contar) {
        return std::make_unique<testsupport::TrazaMotor>(SQLITE_TRACE_STMT, [&n, &contar](unsigned, sqlite3_stmt* st) {
            const QString sql = QString::fromUtf8(sqlite3_sql(st));
            if (contar && sql.contains(QStringLiteral("FROM CalendarEvents"), Qt::CaseInsensitive) &&
                sql.contains(QStringLiteral("StartDateTime <"), Qt::CaseInsensitive) &&
                !sql.contains(QStringLiteral("IsReminder <>"), Qt::CaseInsensitive))
                ++n;
        });
    }

    std::unique_ptr<app::frmMain> w;
    calendar::PaginaCalendario* vista = nullptr;
    CalendarControl* cal = nullptr;
    std::deque<std::function<void(QDialog&)>> respuestas;
};

const QString kSemanal = QStringLiteral("Reunión semanal de técnicos"); // the demo's group series, Mondays 8:30

} // namespace

// Day view of 05/03, "Copiar" on an appointment, "Buscar", a double-click on the find of 12/03:
// what is then pasted and typed lands on 12/03, the day on screen. Then a work week of Tuesday to
// Saturday and a click on Monday 09/03 in the date picker: the view shows 10-14/03, and typing or
// pasting stores nothing on the Monday nobody sees.
TEST_F(AgendaOperadorTest, WhatIsTypedOrPastedLandsOnTheDayShown) {
    sqlite("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) VALUES "
           "('Entrega de presupuesto', '2026-03-05 11:00:00', '2026-03-05 12:00:00', 'ADMIN'), "
           "('Visita QX-12 a Frío Sur', '2026-03-12 10:00:00', '2026-03-12 11:00:00', 'ADMIN')");
    abre();
    vista->Toolbar4->ButtonClick(1);
    cal->activeView().showDay(hoy());
    const EventPtr entrega = enModelo(QStringLiteral("Entrega de presupuesto"), hoy());
    ASSERT_TRUE(entrega);
    cal->activeView().selectEvent(entrega);
    vista->ActualizarBotonesEdicion();
    vista->Toolbar4->ButtonClick(7); // "Copiar"
    const Instantanea antes = foto();

    const QStringList fechas = busca(QStringLiteral("QX-12"), QStringLiteral("12/03/2026"));
    ASSERT_EQ(fechas, QStringList{QStringLiteral("12/03/2026 10:00:00")});
    ASSERT_EQ(cal->activeView().days(), QList<QDate>{QDate(2026, 3, 12)});
    EXPECT_TRUE(vista->Toolbar4->Boton(8)->isEnabled());
    vista->Toolbar4->ButtonClick(8); // "Pegar"
    ASSERT_TRUE(escribe(QStringLiteral("Llamar a Frío Sur")));
    captura(w.get(), QStringLiteral("agenda-tras-buscar-pegar-y-escribir"));

    auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.tablas(), QStringList{"CalendarEvents"}) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("CalendarEvents"), 2) << d.texto().toStdString();
    EXPECT_EQ(fila("SELECT COUNT(*) FROM CalendarEvents WHERE Subject IN ('Entrega de presupuesto', 'Llamar a Frío Sur') "
                   "AND StartDateTime >= ? AND StartDateTime < ?",
                   {QDateTime(QDate(2026, 3, 12), QTime(0, 0)), QDateTime(QDate(2026, 3, 13), QTime(0, 0))})
                  .toInt(),
              2);

    // A work week of Tuesday to Saturday, and Monday clicked in the date picker.
    cal->options().workWeekMask = 4 | 8 | 16 | 32 | 64;
    vista->Toolbar4->ButtonClick(2);
    emit vista->wndDatePicker->clicked(QDate(2026, 3, 9)); // a click on Monday in the date picker
    const QList<QDate> dias = cal->activeView().days();
    ASSERT_EQ(dias.size(), 5);
    EXPECT_EQ(dias.first(), QDate(2026, 3, 10));
    EXPECT_FALSE(dias.contains(QDate(2026, 3, 9)));
    cal->activeView().unselectAll();
    const Instantanea antesLunes = foto();
    EXPECT_FALSE(escribe(QStringLiteral("Nunca en lunes")));
    EXPECT_FALSE(vista->Toolbar4->Boton(8)->isEnabled());
    vista->Toolbar4->ButtonClick(8);
    tecla(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
    auto nada = antesLunes.cambiosHasta(foto());
    EXPECT_TRUE(nada.ninguno()) << nada.texto().toStdString();
    // A slot the operator picks on screen takes what is typed.
    cal->activeView().setSelection(QDateTime(QDate(2026, 3, 11), QTime(9, 0)), QDateTime(QDate(2026, 3, 11), QTime(9, 30)),
                                   false);
    ASSERT_TRUE(escribe(QStringLiteral("Revisión de camioneta")));
    EXPECT_EQ(fila("SELECT StartDateTime FROM CalendarEvents WHERE Subject = 'Revisión de camioneta'").toDateTime(),
              QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
}

// "Recordar" with "20 minutos": opened again the editor shows the stored lead time in its own
// words, and a change of subject alone is saved without any question.
TEST_F(AgendaOperadorTest, AStoredReminderIsShownBackAndAnUnrelatedChangeSaves) {
    abre();
    vista->Toolbar4->ButtonClick(1);
    cal->activeView().setSelection(QDateTime(hoy(), QTime(15, 0)), QDateTime(hoy(), QTime(16, 0)), false);
    const Instantanea antes = foto();
    respuestas.push_back([](QDialog& d) {
        auto& f = dynamic_cast<calendar::frmEditEvent&>(d);
        f.txtSubject->setText(QStringLiteral("Cobranza Frío Sur"));
        f.chkReminder->setChecked(true);
        f.cmbReminder->setEditText(QStringLiteral("20 minutos"));
        f.cmdOk->click();
    });
    vista->mnuNewEvent_Click();
    ASSERT_EQ(fila("SELECT ReminderMinutesBeforeStart FROM CalendarEvents WHERE Subject = 'Cobranza Frío Sur'").toInt(), 20);

    QString mostrado;
    respuestas.push_back([&](QDialog& d) {
        auto& f = dynamic_cast<calendar::frmEditEvent&>(d);
        mostrado = f.cmbReminder->currentText();
        f.txtSubject->setText(QStringLiteral("Cobranza Frío Sur (confirmada)"));
        f.cmdOk->click();
    });
    EventPtr e = enModelo(QStringLiteral("Cobranza Frío Sur"), hoy());
    ASSERT_TRUE(e);
    const auto preguntas = dlg->questions().size();
    vista->AbrirEvento(e);
    EXPECT_EQ(mostrado, QStringLiteral("20 Minutos"));
    EXPECT_EQ(dlg->questions().size(), preguntas); // Ok took the change without a word

    auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.tablas(), QStringList{"CalendarEvents"}) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("CalendarEvents"), 1) << d.texto().toStdString();
    EXPECT_EQ(fila("SELECT ReminderMinutesBeforeStart FROM CalendarEvents WHERE Subject = 'Cobranza Frío Sur (confirmada)' "
                   "AND IsReminder = 1")
                  .toInt(),
              20);
}

// The switch read at start is the calendar's, and closing writes what the operator left in
// "Opciones Avanzadas", both ways.
TEST_F(AgendaOperadorTest, TheRemindersSwitchIsAppliedAtStartAndWrittenAtClose) {
    for (const bool alInicio : {false, true}) {
        SCOPED_TRACE(alInicio);
        {
            QSettings reg(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("agenda"),
                          app::frmMain::AplicacionCalendario());
            reg.setValue(QStringLiteral("AdvancedOptions/RemindersManEnabled"), alInicio);
        }
        abre();
        const Instantanea antes = foto();
        EXPECT_EQ(cal->remindersEnabled(), alInicio);
        respuestas.push_back([alInicio](QDialog& d) {
            auto& f = dynamic_cast<calendar::frmAdvancedOptions&>(d);
            EXPECT_EQ(f.chkEnableReminders->isChecked(), alInicio);
            f.chkEnableReminders->setChecked(!alInicio);
            f.btnOK->click();
        });
        vista->Pagina().mnuAdvancedOptions_Click();
        ASSERT_TRUE(w->Form_Unload());
        w.reset();
        const auto d = antes.cambiosHasta(foto());
        EXPECT_FALSE(d.tablas().contains(QStringLiteral("CalendarEvents"))) << d.texto().toStdString();
        EXPECT_EQ(d.insertadas("TA_USUARIOS") + d.borradas("TA_USUARIOS"), 0);
        QSettings reg(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("agenda"),
                      app::frmMain::AplicacionCalendario());
        EXPECT_EQ(reg.value(QStringLiteral("AdvancedOptions/RemindersEnabled")).toString(),
                  alInicio ? QStringLiteral("False") : QStringLiteral("True"));
        // The next start takes the state left.
        abre();
        EXPECT_EQ(cal->remindersEnabled(), !alInicio);
        ASSERT_TRUE(w->Form_Unload());
        w.reset();
        data::resetSesion();
    }
}

// Each arriving user works under his own calendar theme (menu check included); one without a
// stored theme gets the calendar's own look, and nothing is stored for him.
TEST_F(AgendaOperadorTest, TheArrivingUserGetsHisOwnTheme) {
    ModGlobal::GrabaDfg(QStringLiteral("THEMEMENU_AGENDA_JPEREZ"), QStringLiteral("2007B"), QString(), false,
                        QStringLiteral("DATOS"), true);
    sqlite("DELETE FROM TA_CONFIGURACION WHERE Clave IN ('THEMEMENU_AGENDA_MGOMEZ', 'THEMEMENU_AGENDA_ADMIN')");
    abre();
    for (QAction* a : vista->mnuThemes)
        if (a->data().toString() == QLatin1String("2003")) a->trigger();
    ASSERT_EQ(cal->paintTheme(), ThemeOffice2003);
    const Instantanea antes = foto();
    auto marcado = [&] {
        QString m;
        for (QAction* a : vista->mnuThemes)
            if (a->isChecked()) m += a->data().toString();
        return m;
    };
    const struct {
        const char* usuario;
        int tema;
        int variante;
        const char* menu;
    } pasos[] = {
        {"JPEREZ", ThemeOffice2007, Theme2007Black, "2007B"},
        {"MGOMEZ", ThemeOffice2007, Theme2007Blue, ""},
        {"ADMIN", ThemeOffice2003, -1, "2003"},
    };
    for (const auto& p : pasos) {
        cambiaUsuario(QString::fromLatin1(p.usuario));
        EXPECT_EQ(cal->paintTheme(), p.tema) << p.usuario;
        if (p.variante >= 0) EXPECT_EQ(cal->theme2007Variant(), p.variante) << p.usuario;
        EXPECT_EQ(marcado(), QString::fromLatin1(p.menu)) << p.usuario;
    }
    auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.insertadas("TA_CONFIGURACION"), 0) << d.texto().toStdString();
    EXPECT_TRUE(fila("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'THEMEMENU_AGENDA_MGOMEZ'").isNull());
    EXPECT_EQ(fila("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'THEMEMENU_AGENDA_ADMIN'").toString(),
              QStringLiteral("2003"));
    EXPECT_EQ(fila("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'THEMEMENU_AGENDA_JPEREZ'").toString(),
              QStringLiteral("2007B"));
}

// ADMIN (on line) -> JPEREZ, who clicks "OFF LINE" -> ADMIN -> JPEREZ -> MGOMEZ, who never saved
// settings: at every step the stored mark, the option and its colour agree, the user who left is
// off line, a user without settings arrives on line, no other user changes.
TEST_F(AgendaOperadorTest, PresenceAgreesAcrossChangesOfUser) {
    abre();
    const Instantanea antes = foto();
    auto online = [&](const char* u) {
        return fila(QStringLiteral("SELECT ONLINE FROM TA_USUARIOS WHERE NOMBRE = ?"), {QString::fromLatin1(u)}).toInt();
    };
    auto comprueba = [&](const char* actual, bool enLinea, const char* otro) {
        SCOPED_TRACE(actual);
        EXPECT_EQ(w->Tareas().optOnline->isChecked(), enLinea);
        EXPECT_EQ(w->Tareas().optOffline->isChecked(), !enLinea);
        EXPECT_EQ(w->Tareas().lblestadoUser->property("enLinea").toBool(), enLinea);
        EXPECT_EQ(online(actual), enLinea ? 1 : 0);
        EXPECT_EQ(online(otro), 0);
    };
    comprueba("ADMIN", true, "JPEREZ");
    cambiaUsuario(QStringLiteral("JPEREZ"));
    comprueba("JPEREZ", true, "ADMIN");
    w->Tareas().optOffline->click();
    comprueba("JPEREZ", false, "ADMIN");
    cambiaUsuario(QStringLiteral("ADMIN"));
    comprueba("ADMIN", true, "JPEREZ");
    cambiaUsuario(QStringLiteral("JPEREZ"));
    comprueba("JPEREZ", false, "ADMIN");
    // MGOMEZ has no saved settings: she arrives on line, not off line as the user who left.
    cambiaUsuario(QStringLiteral("MGOMEZ"));
    comprueba("MGOMEZ", true, "JPEREZ");

    auto d = antes.cambiosHasta(foto());
    for (const auto& c : d.porTabla.value(QStringLiteral("TA_USUARIOS")).cambiadas)
        EXPECT_TRUE(c.first.contains(QStringLiteral("ADMIN")) || c.first.contains(QStringLiteral("JPEREZ")) ||
                    c.first.contains(QStringLiteral("MGOMEZ")))
            << c.first.toStdString();
    EXPECT_EQ(d.insertadas("TA_USUARIOS") + d.borradas("TA_USUARIOS"), 0);
    EXPECT_FALSE(d.tablas().contains(QStringLiteral("CalendarEvents")));
}

// "Borrar solo este evento" on the Monday 16/03 of the weekly series (begun in January), then
// "Buscar" from 05/03: the deleted occurrence is no find; the series is found by its first live
// Monday in range, and choosing it shows that day.
TEST_F(AgendaOperadorTest, TheSearchSkipsADeletedOccurrenceAndFindsALiveSeries) {
    abre();
    agendaGrupal();
    vista->Toolbar4->ButtonClick(1);
    cal->activeView().showDay(QDate(2026, 3, 16));
    const Instantanea antes = foto();
    vista->EventoContexto = enModelo(kSemanal, QDate(2026, 3, 16));
    ASSERT_TRUE(vista->EventoContexto);
    eligeOcurrencia(SoloEste);
    vista->mnuDeleteEvent_Click();
    vista->EventoContexto.reset();
    auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.tablas(), QStringList{"CalendarEvents"}) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("CalendarEvents"), 1) << d.texto().toStdString();
    EXPECT_FALSE(enModelo(kSemanal, QDate(2026, 3, 16)));

    cal->activeView().showDay(hoy());
    const QStringList fechas = busca(QStringLiteral("semanal"), QStringLiteral("09/03/2026"));
    EXPECT_EQ(fechas, QStringList{QStringLiteral("09/03/2026 08:30:00")});
    EXPECT_EQ(cal->activeView().days(), QList<QDate>{QDate(2026, 3, 9)});
    EXPECT_TRUE(enModelo(kSemanal, QDate(2026, 3, 9)));
    // From the deleted Monday on, the series is found by the next one.
    cal->activeView().showDay(QDate(2026, 3, 16));
    EXPECT_EQ(busca(QStringLiteral("semanal")), QStringList{QStringLiteral("23/03/2026 08:30:00")});
}

// The Delete key and "Cortar" on an occurrence ask whether only it or the whole series goes, as
// the pop-up menu does: Cancel changes nothing, "Borrar solo este evento" removes that Monday
// alone, "Borrar toda la serie" removes the series with its pattern and nothing else, and "Pegar"
// brings the cut series back as a series where it is pasted.
TEST_F(AgendaOperadorTest, DeleteKeyAndCutAskAboutTheSeries) {
    abre();
    agendaGrupal();
    vista->Toolbar4->ButtonClick(1);
    const int patron = fila("SELECT RecurrencePatternID FROM CalendarEvents WHERE Subject = ? AND RecurrenceState = 1",
                            {kSemanal})
                           .toInt();
    ASSERT_GT(patron, 0);
    auto selecciona = [&](const QDate& dia) {
        cal->activeView().showDay(dia);
        const EventPtr e = enModelo(kSemanal, dia);
        if (e) cal->activeView().selectEvent(e);
        vista->ActualizarBotonesEdicion();
        return e != nullptr;
    };
    const Instantanea inicio = foto();

    ASSERT_TRUE(selecciona(QDate(2026, 3, 9)));
    QStringList textos;
    eligeOcurrencia(Cancelar, &textos);
    tecla(Qt::Key_Delete);
    EXPECT_EQ(textos, (QStringList{"Borrar solo este evento", "Borrar toda la serie"}));
    EXPECT_TRUE(respuestas.empty());
    auto d = inicio.cambiosHasta(foto());
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();

    eligeOcurrencia(SoloEste);
    tecla(Qt::Key_Delete);
    d = inicio.cambiosHasta(foto());
    EXPECT_EQ(d.tablas(), QStringList{"CalendarEvents"}) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("CalendarEvents"), 1);
    EXPECT_FALSE(enModelo(kSemanal, QDate(2026, 3, 9)));
    cal->activeView().showDay(QDate(2026, 3, 16));
    EXPECT_TRUE(enModelo(kSemanal, QDate(2026, 3, 16)));

    const Instantanea antesCorte = foto();
    const qint64 filasSerie =
        fila("SELECT COUNT(*) FROM CalendarEvents WHERE RecurrencePatternID = ?", {patron}).toLongLong();
    ASSERT_TRUE(selecciona(QDate(2026, 3, 16)));
    ASSERT_TRUE(vista->Toolbar4->Boton(6)->isEnabled());
    eligeOcurrencia(Serie);
    vista->Toolbar4->ButtonClick(6); // "Cortar"
    EXPECT_TRUE(respuestas.empty());
    d = antesCorte.cambiosHasta(foto());
    EXPECT_EQ(d.tablas(), (QStringList{"CalendarEvents", "CalendarRecurrencePatterns"})) << d.texto().toStdString();
    EXPECT_EQ(d.borradas("CalendarRecurrencePatterns"), 1);
    EXPECT_EQ(d.borradas("CalendarEvents"), filasSerie) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("CalendarEvents") + d.cambiadas("CalendarEvents"), 0);
    EXPECT_EQ(fila("SELECT COUNT(*) FROM CalendarEvents WHERE RecurrencePatternID = ?", {patron}).toLongLong(), 0);
    cal->activeView().showDay(QDate(2026, 3, 23));
    EXPECT_FALSE(enModelo(kSemanal, QDate(2026, 3, 23)));

    // "Pegar" on Wednesday 18/03 at 9:00: the cut Monday 16/03 8:30 lands there and the whole
    // series with it, two days and half an hour later: a new pattern on Wednesdays at 9:00 and
    // its exceptions moved alike (the Monday deleted above is now Wednesday 11/03).
    cal->activeView().showDay(QDate(2026, 3, 18));
    cal->activeView().setSelection(QDateTime(QDate(2026, 3, 18), QTime(9, 0)), QDateTime(QDate(2026, 3, 18), QTime(9, 30)),
                                   false);
    vista->ActualizarBotonesEdicion();
    ASSERT_TRUE(vista->Toolbar4->Boton(8)->isEnabled());
    const Instantanea antesPegar = foto();
    vista->Toolbar4->ButtonClick(8); // "Pegar"
    EXPECT_TRUE(respuestas.empty());
    d = antesPegar.cambiosHasta(foto());
    EXPECT_EQ(d.tablas(), (QStringList{"CalendarEvents", "CalendarRecurrencePatterns"})) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("CalendarRecurrencePatterns"), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("CalendarEvents"), filasSerie) << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas("CalendarEvents") + d.borradas("CalendarEvents") + d.borradas("CalendarRecurrencePatterns"), 0);
    EXPECT_EQ(fila("SELECT strftime('%H:%M', EventStartTime) || '|' || OptionsData1 || '|' || OptionsData4 FROM "
                   "CalendarRecurrencePatterns ORDER BY RecurrencePatternID DESC LIMIT 1")
                  .toString(),
              QStringLiteral("09:00|2|8"));
    for (const QDate& dia : {QDate(2026, 3, 18), QDate(2026, 3, 25), QDate(2026, 3, 4)}) {
        cal->activeView().showDay(dia);
        const EventPtr e = enModelo(kSemanal, dia);
        ASSERT_TRUE(e) << dia.toString().toStdString();
        EXPECT_EQ(e->startTime().time(), QTime(9, 0)) << dia.toString().toStdString();
        EXPECT_NE(e->recurrenceState(), RecurrenceNotRecurring) << dia.toString().toStdString();
    }
    for (const QDate& dia : {QDate(2026, 3, 11), QDate(2026, 3, 23), QDate(2026, 3, 30)}) {
        cal->activeView().showDay(dia);
        EXPECT_FALSE(enModelo(kSemanal, dia)) << dia.toString().toStdString();
    }
}

// An order's entry dragged two slots later in the group agenda's day view: the entry and the
// order's estimated start move, and the calendar reads its days once, inside the drag. The notice of
// the order it publishes finds the views and the date picker read after it and reads nothing more;
// a notice of an order saved elsewhere afterwards still reads them again.
TEST_F(AgendaOperadorTest, AnOrdersEntryDraggedIsReadOnceAndAnOutsideNoticeStillReads) {
    int lecturasDias = 0;
    bool contar = false;
    const auto traza = cuentaLecturasDias(lecturasDias, contar);
    abre();
    agendaGrupal();
    const QVariant id = fila("SELECT EventID FROM CalendarEvents WHERE TC IN ('OT', '  OT') AND NombreAgenda = 'QUORVEL' "
                             "AND RecurrenceState = 0 AND IsAllDayEvent = 0 ORDER BY StartDateTime, EventID");
    ASSERT_TRUE(id.isValid()) << "the demo files an order's visit in the group agenda";
    const QDateTime inicio = fila("SELECT StartDateTime FROM CalendarEvents WHERE EventID = ?", {id}).toDateTime();
    const QString orden = fila("SELECT IdComprobante FROM CalendarEvents WHERE EventID = ?", {id}).toString().trimmed();
    vista->Toolbar4->ButtonClick(1);
    cal->activeView().showDay(inicio.date());
    cal->scrollDayViewTo(inicio.time().addSecs(-3600));
    QApplication::processEvents();
    EventPtr e;
    for (const EventPtr& x : cal->model().items(0))
        if (x->id() == id.toInt()) e = x;
    ASSERT_TRUE(e);
    const QRect r = cal->itemRect(e);
    ASSERT_FALSE(r.isNull());
    const int slot = cal->dayLayout().slotHeight;

    contar = true;
    const auto raton = [&](QEvent::Type tipo, const QPoint& p) {
        QMouseEvent m(tipo, QPointF(p), cal->mapToGlobal(QPointF(p)),
                      tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton), Qt::NoModifier);
        QApplication::sendEvent(cal, &m);
    };
    raton(QEvent::MouseButtonPress, r.center());
    raton(QEvent::MouseMove, r.center() + QPoint(0, slot));
    raton(QEvent::MouseMove, r.center() + QPoint(0, 2 * slot));
    raton(QEvent::MouseButtonRelease, r.center() + QPoint(0, 2 * slot));
    for (int i = 0; i < 3; ++i) QApplication::processEvents();

    const QDateTime movido = inicio.addSecs(2 * qint64(cal->timeScale()) * 60);
    EXPECT_EQ(fila("SELECT StartDateTime FROM CalendarEvents WHERE EventID = ?", {id}).toDateTime(), movido);
    EXPECT_EQ(
        fila("SELECT FECHAESTINICIO FROM V_MV_CPTE WHERE TC IN ('OT', '  OT') AND IDCOMPROBANTE = ?", {orden}).toDateTime(),
        movido);
    bool mostrado = false;
    for (const EventPtr& x : cal->model().items(0))
        mostrado = mostrado || (x->id() == id.toInt() && x->startTime() == movido);
    EXPECT_TRUE(mostrado) << "the view shows the entry where it was stored";
    // The entry dragged is read alone and put in the days kept (the view's and the picker's): no
    // day is read again, for the drag or for the order's notice it published.
    EXPECT_EQ(lecturasDias, 0);

    // An order saved elsewhere: the calendar reads its days and the picker's again.
    lecturasDias = 0;
    const int lecturas1 = vista->Lecturas();
    base::Avisos::Publica(data::cambio::Orden, orden);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(vista->Lecturas(), lecturas1 + 1);
    EXPECT_EQ(lecturasDias, 4);
}

// "Cambiar Agenda" pressed again, the AGENDA tab shown after a change made on another page: the day
// on screen is read again only when the calendar's tables changed since it was read (by another
// workstation too) or the agenda changed; every time, the day view shows what the tables hold.
TEST_F(AgendaOperadorTest, ARefreshKeepsWhatItReadUntilTheCalendarChanges) {
    int lecturasDias = 0;
    bool contar = true;
    const auto traza = cuentaLecturasDias(lecturasDias, contar);
    abre();
    agendaGrupal();
    const QVariant id = fila("SELECT EventID FROM CalendarEvents WHERE NombreAgenda = 'QUORVEL' AND RecurrenceState = 0 "
                             "AND IsAllDayEvent = 0 ORDER BY StartDateTime, EventID");
    ASSERT_TRUE(id.isValid());
    const QDate dia = fila("SELECT StartDateTime FROM CalendarEvents WHERE EventID = ?", {id}).toDateTime().date();
    vista->Toolbar4->ButtonClick(1);
    cal->activeView().showDay(dia);
    const auto ocioso = [] {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    ocioso();
    // What the day view shows of the day's ordinary entries, and what the table holds of them.
    const auto pantalla = [&] {
        QStringList l;
        for (const EventPtr& e : cal->model().events(0, dia))
            if (e->recurrenceState() == RecurrenceNotRecurring)
                l << QStringLiteral("%1 %2 %3").arg(e->id()).arg(e->subject(), e->startTime().toString(Qt::ISODate));
        l.sort();
        return l;
    };
    const auto tabla = [&](const QString& agenda) {
        QStringList l;
        contar = false;
        ado::RecordsetPtr rs;
        EXPECT_TRUE(data::gBaseDatos().AbrirRecordset(
            QStringLiteral("SELECT EventID, Subject, StartDateTime FROM CalendarEvents WHERE NombreAgenda = ? AND "
                           "RecurrenceState = 0 AND StartDateTime < ? AND EndDateTime >= ?"),
            {agenda, QDateTime(dia.addDays(1), QTime(0, 0)), QDateTime(dia, QTime(0, 0))}, rs));
        while (rs && !rs->Eof()) {
            l << QStringLiteral("%1 %2 %3")
                     .arg(rs->Fields()(QStringLiteral("EventID")).Value().toInt())
                     .arg(rs->Fields()(QStringLiteral("Subject")).Value().toString(),
                          rs->Fields()(QStringLiteral("StartDateTime")).Value().toDateTime().toString(Qt::ISODate));
            rs->MoveNext();
        }
        data::gBaseDatos().CierraRecordset(rs);
        contar = true;
        l.sort();
        return l;
    };
    ASSERT_FALSE(pantalla().isEmpty());
    EXPECT_EQ(pantalla().join(u'\n').toStdString(), tabla(QStringLiteral("QUORVEL")).join(u'\n').toStdString());
    const Instantanea antes = foto();
    // The model's list of the day's entries as built: held here, a list built again cannot take
    // its place in memory, so the same list after a press means the model was not built again.
    const auto construido = [&] { return cal->model().items(0); };
    EventList hecho = construido();

    // Nothing changed: pressed again, the button reads no day, and the view shows the same, from
    // the model as it was built.
    lecturasDias = 0;
    vista->Command1->click();
    ocioso();
    EXPECT_EQ(lecturasDias, 0);
    EXPECT_EQ(construido().constData(), hecho.constData()) << "nothing changed: the model is not built again";
    EXPECT_EQ(pantalla().join(u'\n').toStdString(), tabla(QStringLiteral("QUORVEL")).join(u'\n').toStdString());
    EXPECT_TRUE(antes.cambiosHasta(foto()).ninguno()) << "a refresh writes nothing";

    // Another workstation adds an entry to the day, and then retitles one: each shows at the next press.
    otroPuesto(QStringLiteral("INSERT INTO CalendarEvents (Subject, Location, Body, IsMeeting, IsPrivate, LabelID, BusyStatus, "
                              "ImportanceLevel, StartDateTime, EndDateTime, IsAllDayEvent, IsReminder, "
                              "ReminderMinutesBeforeStart, RemainderSoundFile, RecurrenceState, RecurrencePatternID, "
                              "CustomPropertiesXMLData, CustomIconsIDs, ScheduleID, NombreAgenda) VALUES ('Visita de otro puesto', "
                              "'', '', 0, 0, 0, 2, 1, ?, ?, 0, 0, 15, '', 0, 0, '', '', 0, 'QUORVEL')"),
               {QDateTime(dia, QTime(16, 0)), QDateTime(dia, QTime(17, 0))});
    lecturasDias = 0;
    vista->Command1->click();
    ocioso();
    EXPECT_GT(lecturasDias, 0);
    EXPECT_NE(construido().constData(), hecho.constData());
    EXPECT_TRUE(pantalla().join('\n').contains(QStringLiteral("Visita de otro puesto")));
    EXPECT_EQ(pantalla().join(u'\n').toStdString(), tabla(QStringLiteral("QUORVEL")).join(u'\n').toStdString());
    otroPuesto(QStringLiteral("UPDATE CalendarEvents SET Subject = 'Retitulada en otro puesto' WHERE EventID = ?"), {id});
    vista->Command1->click();
    ocioso();
    EXPECT_TRUE(pantalla().join('\n').contains(QStringLiteral("Retitulada en otro puesto")));
    EXPECT_EQ(pantalla().join(u'\n').toStdString(), tabla(QStringLiteral("QUORVEL")).join(u'\n').toStdString());

    // A change published by another page that did not touch the calendar: the tab reads nothing; one
    // that did (another workstation deleted the entry, then the notice came): the day is read again.
    lecturasDias = 0;
    const int lecturas1 = vista->Lecturas();
    hecho = construido();
    base::Avisos::Publica(data::cambio::Orden, QStringLiteral("000100000001"));
    ocioso();
    EXPECT_EQ(vista->Lecturas(), lecturas1 + 1);
    EXPECT_EQ(lecturasDias, 0);
    EXPECT_EQ(construido().constData(), hecho.constData());
    otroPuesto(QStringLiteral("DELETE FROM CalendarEvents WHERE EventID = ?"), {id});
    base::Avisos::Publica(data::cambio::Orden, QStringLiteral("000100000001"));
    ocioso();
    EXPECT_GT(lecturasDias, 0);
    EXPECT_NE(construido().constData(), hecho.constData());
    EXPECT_FALSE(pantalla().join('\n').contains(QStringLiteral("Retitulada en otro puesto")));
    EXPECT_EQ(pantalla().join(u'\n').toStdString(), tabla(QStringLiteral("QUORVEL")).join(u'\n').toStdString());

    // A series' pattern changed elsewhere is read again too; and another agenda is read, not kept.
    const QVariant patron = fila("SELECT RecurrencePatternID FROM CalendarRecurrencePatterns ORDER BY RecurrencePatternID");
    ASSERT_TRUE(patron.isValid());
    otroPuesto(QStringLiteral("UPDATE CalendarRecurrencePatterns SET PatternEndAfterOccurrences = PatternEndAfterOccurrences WHERE RecurrencePatternID = ?"),
               {patron});
    lecturasDias = 0;
    vista->Command1->click();
    ocioso();
    EXPECT_GT(lecturasDias, 0);
    vista->cboAgendas->setCurrentIndex(1);
    lecturasDias = 0;
    vista->Command1->click();
    ocioso();
    EXPECT_GT(lecturasDias, 0);
    EXPECT_EQ(pantalla().join(u'\n').toStdString(), tabla(QStringLiteral("ADMIN")).join(u'\n').toStdString());
    vista->cboAgendas->setCurrentIndex(0);
    vista->Command1->click();
    ocioso();
    EXPECT_EQ(pantalla().join(u'\n').toStdString(), tabla(QStringLiteral("QUORVEL")).join(u'\n').toStdString());
}

// On the embedded engine the calendar writes through the program's own connection to the company
// file (a second connection would make the engine drop the pages each one keeps at every write of
// the other). Its writes are committed as they are made, another workstation sees them, and
// "Cambiar Agenda" and the page's closing leave the program's connection open.
TEST_F(AgendaOperadorTest, TheCalendarWritesThroughTheProgramsConnectionAndLeavesItOpen) {
    abre();
    agendaGrupal();
    const ado::ConnectionPtr programa = data::gBaseDatos().Conexion();
    ASSERT_TRUE(vista->Pagina().Proveedor());
    EXPECT_EQ(vista->Pagina().Proveedor()->Conexion().get(), programa.get());
    const QDate dia(2026, 3, 10);
    vista->Toolbar4->ButtonClick(1);
    cal->activeView().showDay(dia);
    cal->activeView().setSelection(QDateTime(dia, QTime(13, 0)), QDateTime(dia, QTime(13, 30)), false);
    ASSERT_TRUE(escribe(QStringLiteral("Escrita por la conexión del programa")));
    EXPECT_EQ(programa->TransactionLevel(), 0);
    // Another workstation reads it at once: nothing was left inside an open transaction.
    const auto otroLee = [&](const QString& asunto) {
        const data::DB_Dll& b = data::gBaseDatos();
        auto cn = std::make_shared<ado::Connection>();
        cn->Open(b.gConnString, b.gUsuario, b.gUserPassWord);
        const ado::RecordsetPtr rs =
            cn->Execute(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE Subject = ?"), {asunto});
        const int n = rs ? rs->value(0, 0).toInt() : -1;
        cn->Close();
        return n;
    };
    EXPECT_EQ(otroLee(QStringLiteral("Escrita por la conexión del programa")), 1);
    for (int i = 0; i < 2; ++i) {
        vista->Command1->click();
        ASSERT_EQ(programa->State(), ado::adStateOpen);
        EXPECT_EQ(vista->Pagina().Proveedor()->Conexion().get(), programa.get());
    }
    const EventPtr e = enModelo(QStringLiteral("Escrita por la conexión del programa"), dia);
    ASSERT_TRUE(e);
    vista->EventoContexto = e; // "Eliminar" on its pop-up menu
    vista->mnuDeleteEvent_Click();
    vista->EventoContexto = nullptr;
    EXPECT_EQ(otroLee(QStringLiteral("Escrita por la conexión del programa")), 0);
    w->Form_Unload();
    w.reset();
    EXPECT_EQ(programa->State(), ado::adStateOpen);
    EXPECT_TRUE(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents")).toInt() > 0);
}

// Entries written in the group agenda's day view (typed in place, "Eliminar", one moved to another
// day and back, one made all-day): after each, the day view shows what a load of the day would
// build, in its order, and the day was not built again for the one entry (the series' occurrence on
// it is the same object).
TEST_F(AgendaOperadorTest, AWriteOnTheDayShowsWhatALoadWouldBuild) {
    abre();
    agendaGrupal();
    const QDate lunes(2026, 3, 9); // the demo's weekly group series meets on Mondays
    vista->Toolbar4->ButtonClick(1);
    cal->activeView().showDay(lunes);
    const auto ocioso = [] {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    ocioso();
    const auto texto = [&](const EventList& l) {
        QStringList t;
        for (const EventPtr& e : l)
            t << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(e->id())
                     .arg(e->recurrenceState())
                     .arg(e->subject(), e->startTime().toString(Qt::ISODate), e->endTime().toString(Qt::ISODate));
        return t.join(u'\n').toStdString();
    };
    const auto comoCarga = [&] {
        CalendarModel m;
        m.load(cal->model().days(), cal->resources(), [](const QDate&, EventList& l) {
            for (const EventPtr& e : l) e->customIcons().removeAll();
        });
        EXPECT_EQ(texto(cal->model().events(0, lunes)), texto(m.events(0, lunes)));
        EXPECT_EQ(texto(cal->model().items(0)), texto(m.items(0)));
    };
    const auto ocurrencia = [&]() -> const CalendarEvent* {
        for (const EventPtr& e : cal->model().events(0, lunes))
            if (e->subject() == kSemanal) return e.get();
        return nullptr;
    };
    const CalendarEvent* serie = ocurrencia();
    ASSERT_TRUE(serie) << "the weekly series meets that Monday";
    comoCarga();

    cal->activeView().setSelection(QDateTime(lunes, QTime(15, 0)), QDateTime(lunes, QTime(15, 30)), false);
    ASSERT_TRUE(escribe(QStringLiteral("Escrita en el día")));
    ocioso();
    EventPtr escrita;
    for (const EventPtr& e : cal->model().events(0, lunes))
        if (e->subject() == QStringLiteral("Escrita en el día")) escrita = e;
    ASSERT_TRUE(escrita);
    EXPECT_EQ(ocurrencia(), serie) << "the day was built again for one entry";
    comoCarga();

    // Moved to the next day and back, then made all-day, each through the provider as the editor's Ok does.
    for (const auto& cambio : std::vector<std::function<void(CalendarEvent&)>>{
             [](CalendarEvent& e) {
                 e.setStartTime(e.startTime().addDays(1));
                 e.setEndTime(e.endTime().addDays(1));
             },
             [](CalendarEvent& e) {
                 e.setStartTime(e.startTime().addDays(-1));
                 e.setEndTime(e.endTime().addDays(-1));
             },
             [](CalendarEvent& e) { e.setAllDayEvent(true); }}) {
        EventPtr copia = cal->dataProvider()->getEvent(escrita->id());
        ASSERT_TRUE(copia);
        cambio(*copia);
        ASSERT_TRUE(cal->dataProvider()->changeEvent(copia));
        ocioso();
        EXPECT_EQ(ocurrencia(), serie);
        comoCarga();
    }

    vista->EventoContexto = cal->model().events(0, lunes).isEmpty() ? nullptr : [&] {
        for (const EventPtr& e : cal->model().events(0, lunes))
            if (e->id() == escrita->id()) return e;
        return EventPtr();
    }();
    ASSERT_TRUE(vista->EventoContexto);
    vista->mnuDeleteEvent_Click();
    vista->EventoContexto = nullptr;
    ocioso();
    EXPECT_EQ(ocurrencia(), serie);
    EXPECT_FALSE(texto(cal->model().items(0)).find("Escrita en el día") != std::string::npos);
    comoCarga();
}
