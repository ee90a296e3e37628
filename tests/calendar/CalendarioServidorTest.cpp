// The calendar on SQL Server through FreeTDS, against the TDS test peer: the peer reads date texts
// as SQL Server does under the session's DATEFORMAT dmy and, like FreeTDS with a real server, tells
// no base column names. New appointments and series are stored and read back, a refused save is
// told to the operator, reminders are found on every day of the month, and the entries the program
// writes as statement texts land on the day they name.
#include "LecturasAcotadas.h"
#include "base/Paths.h"
#include "base/Clock.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/OrdenesEnCalendario.h"
#include "calendar/Proveedores.h"
#include "calendar/Rt_Agenda.h"
#include "calendar/frmEditEvent.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/ado/odbc/OdbcSupport.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/Recurrence.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "support/TdsEmpresa.h"
#include "support/TestSupport.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace calendarcontrol;

namespace calendarioservidor {

QDateTime dt(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// The calendar tables as a SQL Server company database declares them (voucher types and numbers
// compared without their trailing blanks, as the server compares text); a save of the subject
// "rechazado" breaks a constraint (error 547).
const char* kTablas =
    "CREATE TABLE CalendarEvents (EventID INTEGER PRIMARY KEY, Subject NVARCHAR(255) DEFAULT '' "
    "CHECK (Subject <> 'rechazado'), Location NVARCHAR(255) DEFAULT '', Body NVARCHAR(4000) DEFAULT '', "
    "IsMeeting INT DEFAULT 0, IsPrivate INT DEFAULT 0, LabelID INT DEFAULT 0, BusyStatus INT DEFAULT 0, "
    "ImportanceLevel INT DEFAULT 1, StartDateTime DATETIME, EndDateTime DATETIME, IsAllDayEvent INT DEFAULT 0, "
    "IsReminder INT DEFAULT 0, ReminderMinutesBeforeStart INT DEFAULT 15, RemainderSoundFile NVARCHAR(255) DEFAULT '', "
    "RecurrenceState INT DEFAULT 0, RecurrencePatternID INT DEFAULT 0, RExceptionStartTimeOrig DATETIME, "
    "RExceptionEndTimeOrig DATETIME, ISRecurrenceExceptionDeleted INT, CustomPropertiesXMLData NVARCHAR(4000) DEFAULT '', "
    "CustomIconsIDs NVARCHAR(4000) DEFAULT '', ScheduleID INT DEFAULT 0, TC NVARCHAR(4) COLLATE RTRIM, "
    "IdComprobante NVARCHAR(13) COLLATE RTRIM, "
    "Mantenimiento NVARCHAR(25), Cuenta NVARCHAR(15), NombreAgenda NVARCHAR(50) DEFAULT '');"
    "CREATE TABLE CalendarRecurrencePatterns (RecurrencePatternID INTEGER PRIMARY KEY, MasterEventID INT DEFAULT 0, "
    "EventStartTime DATETIME, EventDuration INT DEFAULT 0, PatternStartDate DATETIME, PatternEndMethod INT DEFAULT 0, "
    "PatternEndDate DATETIME, PatternEndAfterOccurrences INT DEFAULT 0, OptionsData1 INT DEFAULT 0, "
    "OptionsData2 INT DEFAULT 0, OptionsData3 INT DEFAULT 0, OptionsData4 INT DEFAULT 0, "
    "CustomPropertiesXMLData NVARCHAR(4000) DEFAULT '');"
    "CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13) COLLATE RTRIM, "
    "FECHAESTINICIO DATETIME, "
    "NOMBRE NVARCHAR(100), SUCURSALCUENTA NVARCHAR(6), COMENTARIOS NVARCHAR(4000), CODIGOMANT NVARCHAR(25), "
    "CUENTA NVARCHAR(15));";

class CalendarioServidor : public testsupport::ScriptedDialogsFixture {
protected:
    static testsupport::TdsPeer::Options opciones() { return testsupport::opcionesEmpresa(QString::fromLatin1(kTablas)); }

    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        base::setDataDirForTests(datos.path());
        data::resetSesion();
        data::resetBasesDeDatos();
        calendar::resetEstadoAgenda();
        if (const QString no = testsupport::startForFreeTds(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
        data::DB_Dll& b = data::gBaseDatos();
        testsupport::abreEmpresaEnPeer(b, peer.port());
        ASSERT_TRUE(b.gOpenFlag);
        calendar::gNombreAgenda() = QStringLiteral("EMPRESA");

        control = std::make_unique<DataProvider>();
        proveedor = std::make_unique<calendar::providerSQLServer>();
        const QString cadena = QStringLiteral("Provider=Custom;DSN=EMPRESA");
        proveedor->OpenDB(cadena);
        proveedor->FiltroAgenda = QStringLiteral(" and NOMBREAGENDA = 'EMPRESA' ");
        proveedor->SetCalendar(control.get());
        control->setConnectionString(cadena);
        proveedor->SetCalendar(control.get());
        control->setCacheMode(1);
        ASSERT_TRUE(control->open());
    }

    void TearDown() override {
        proveedor.reset();
        control.reset();
        data::resetBasesDeDatos();
        data::resetSesion();
        calendar::resetEstadoAgenda();
        base::setDataDirForTests(QString());
        ScriptedDialogsFixture::TearDown();
    }

    // A value read on a connection of its own.
    QVariant valor(const QString& sql, const QVariantList& params = {}) {
        auto cn = testsupport::conexionAlPeer(peer);
        auto rs = cn->Execute(sql, params);
        return rs && !rs->Eof() ? rs->Fields()[0].Value() : QVariant();
    }
    // A statement of another workstation: a connection of its own.
    void otroPuesto(const QString& sql) {
        auto cn = testsupport::conexionAlPeer(peer);
        cn->Execute(sql);
    }
    void ejecuta(const QString& sql, const QVariantList& params = {}) {
        QString s = sql;
        ASSERT_TRUE(data::gBaseDatos().EjecutaConsultaSQL(s, params)) << sql.toStdString();
    }
    EventPtr evento(const QString& asunto, const QDateTime& inicio, int minutos = 60) {
        EventPtr e = control->createNewEvent();
        e->setSubject(asunto);
        e->setStartTime(inicio);
        e->setEndTime(inicio.addSecs(minutos * 60));
        return e;
    }

    QTemporaryDir datos;
    testsupport::TdsPeer peer{opciones()};
    std::unique_ptr<DataProvider> control;
    std::unique_ptr<calendar::providerSQLServer> proveedor;
};

TEST_F(CalendarioServidor, ANewAppointmentAndANewSeriesAreStoredWithTheirIds) {
    EventPtr e = evento(QStringLiteral("Visita a Delta"), dt(2026, 12, 15, 9, 0), 90);
    ASSERT_TRUE(control->addEvent(e)) << peer.log().right(3000).toStdString();
    ASSERT_GT(e->id(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT Subject FROM CalendarEvents WHERE EventID = ?"), {e->id()}).toString(),
              QStringLiteral("Visita a Delta"));
    EXPECT_EQ(valor(QStringLiteral("SELECT StartDateTime FROM CalendarEvents WHERE EventID = ?"), {e->id()}).toDateTime(),
              dt(2026, 12, 15, 9, 0));

    EventPtr m = evento(QStringLiteral("Reunión de técnicos"), dt(2026, 12, 14, 8, 30), 60);
    PatternPtr p = m->makeRecurring();
    p->setEndMethod(EndAfterOccurrences);
    p->setEndAfterOccurrences(4);
    ASSERT_TRUE(control->addEvent(m));
    ASSERT_GT(m->id(), 0);
    ASSERT_GT(p->id(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT MasterEventID FROM CalendarRecurrencePatterns WHERE RecurrencePatternID = ?"),
                    {p->id()})
                  .toInt(),
              m->id());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents")).toInt(), 2);
    EXPECT_TRUE(dlg->questions().isEmpty());

    // Read back afresh: the appointment on its day.
    control->invalidate();
    int vistos = 0;
    for (const EventPtr& r : control->retrieveDayEvents(QDate(2026, 12, 15)))
        vistos += r->subject() == QStringLiteral("Visita a Delta") && r->id() == e->id();
    EXPECT_EQ(vistos, 1);
}

TEST_F(CalendarioServidor, ARefusedSaveIsToldAndStoresNothing) {
    EventPtr e = evento(QStringLiteral("rechazado"), dt(2026, 12, 15, 9, 0));
    EXPECT_FALSE(control->addEvent(e));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents")).toInt(), 0);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("No se pudo grabar el evento")))
        << dlg->questions()[0].prompt.toStdString();
}

// Another workstation holds the events table while a new series is saved: the master cannot be
// stored, and its pattern, written first, goes with it. The operator is told once that nothing was
// saved, and nothing is.
TEST_F(CalendarioServidor, ANewSeriesThatMeetsALockLeavesNoPatternBehind) {
    auto otro = std::make_shared<ado::Connection>();
    otro->Open(ado::Connection::BuildConnectionString(QStringLiteral("SQLOLEDB"), QStringLiteral("127.0.0.1"),
                                                      QStringLiteral("EMPRESA"), QStringLiteral("EMPRESA"),
                                                      QStringLiteral("EMPRESA"), peer.port()));
    otro->Execute(QStringLiteral("EXEC fake_lock 'CalendarEvents'"));
    EventPtr m = evento(QStringLiteral("Reunión de técnicos"), dt(2026, 12, 14, 8, 30), 60);
    PatternPtr p = m->makeRecurring();
    p->setEndMethod(EndAfterOccurrences);
    p->setEndAfterOccurrences(4);
    EXPECT_FALSE(control->addEvent(m));
    otro->Execute(QStringLiteral("EXEC fake_unlock"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarRecurrencePatterns")).toInt(), 0)
        << peer.log().right(4000).toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents")).toInt(), 0);
    EXPECT_EQ(p->id(), 0);
    EXPECT_EQ(m->id(), 0);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("no se guardó nada")))
        << dlg->questions()[0].prompt.toStdString();
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("ocupada por otro puesto")))
        << dlg->questions()[0].prompt.toStdString();
}

// The reminder limit is written so that no day of the month is misread: from the 13th on the
// year-day-month reading fails, before it names another date.
// The reminders' bounded reads and the busy days through SQL Server's dialect and bound dates.
TEST_F(CalendarioServidor, TheBoundedRemindersReadsAndTheBusyDaysAnswerAsTheWholeReads) {
    calendartest::comparaLecturasAcotadas(*control, *proveedor, QDate(2026, 12, 15));
}

TEST_F(CalendarioServidor, RemindersDueAreFoundOnEveryDayOfTheMonth) {
    for (int dia : {5, 15}) {
        SCOPED_TRACE(dia);
        ejecuta(QStringLiteral("DELETE FROM CalendarEvents"));
        EventPtr e = evento(QStringLiteral("Llamar al cliente"), dt(2026, 12, dia, 9, 20), 30);
        e->setReminder(true);
        e->setReminderMinutesBeforeStart(15);
        ASSERT_TRUE(control->addEvent(e));
        // not due yet an hour earlier
        EXPECT_TRUE(control->upcomingEvents(dt(2026, 12, dia, 7, 0), 60).isEmpty());
        const EventList l = control->upcomingEvents(dt(2026, 12, dia, 9, 0), 10);
        ASSERT_EQ(l.size(), 1) << peer.log().right(2000).toStdString();
        EXPECT_EQ(l[0]->subject(), QStringLiteral("Llamar al cliente"));
    }
    EXPECT_FALSE(peer.log().contains(QStringLiteral("DATEADD(\"")));
}

// An entry the program hands back as a statement text (for a batch) names its day however the
// session reads dates.
TEST_F(CalendarioServidor, AnEntryWrittenAsATextLandsOnItsDay) {
    for (const QString& fecha : {QStringLiteral("05/12/2026 10:30"), QStringLiteral("15/12/2026 10:30")}) {
        SCOPED_TRACE(fecha.toStdString());
        ejecuta(QStringLiteral("DELETE FROM CalendarEvents"));
        QString sql;
        ASSERT_TRUE(Rt_Agenda::InsertarEventoAgenda(QStringLiteral("Visita"), QString(), fecha, QStringLiteral("EMPRESA"),
                                                    QStringLiteral("OT"), QStringLiteral("000100000001X"), QString(),
                                                    QString(), true, sql));
        ejecuta(sql);
        EXPECT_EQ(valor(QStringLiteral("SELECT StartDateTime FROM CalendarEvents")).toDateTime(),
                  QDateTime(QDate(2026, 12, fecha.left(2).toInt()), QTime(10, 30)));
    }
}

// The work orders from today on placed on the calendar: their entries looked up in one statement
// under an update lock inside the transaction that writes them, each order placed once at its start
// (ten of its day when stored at midnight), an entry of an order in any agenda moved there with its
// end, an order of yesterday left alone; a second run adds nothing.
TEST_F(CalendarioServidor, WorkOrdersArePlacedOnceAndMovedUnderLock) {
    base::Clock::setServerNow(dt(2026, 12, 15, 9, 0));
    const auto orden = [&](const char* id, const QDateTime& inicio, const char* sucursal, const char* comentarios) {
        ejecuta(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHAESTINICIO, NOMBRE, SUCURSALCUENTA, "
                               "COMENTARIOS, CODIGOMANT, CUENTA) VALUES ('OT', ?, ?, 'Frío Sur', ?, ?, 'M1', '1001')"),
                {QString::fromLatin1(id), inicio, QString::fromLatin1(sucursal), QString::fromUtf8(comentarios)});
    };
    orden("0001000000001", dt(2026, 12, 20), "0", " Cámara ");
    orden("0001000000002", dt(2026, 12, 21, 15, 30), "2", "");
    orden("0001000000003", dt(2026, 12, 22, 8, 0), "0", "Ya agendada");
    orden("0001000000004", dt(2026, 12, 14, 8, 0), "0", "Ayer");
    // The third order's entry, in another agenda, two hours long and at another time.
    ejecuta(QStringLiteral("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda, TC, "
                           "IdComprobante, RecurrenceState) VALUES ('Previa', ?, ?, 'OTRA', 'OT', '0001000000003', 0)"),
            {dt(2026, 12, 23, 9, 0), dt(2026, 12, 23, 11, 0)});
    const qsizetype logAntes = peer.log().size();
    calendar::ResultadoOrdenes r = calendar::InsertarOrdenesTrabajo();
    EXPECT_EQ(r.insertadas, 2);
    EXPECT_EQ(r.movidas, 1);
    EXPECT_EQ(r.errores, 0);
    const QString log = peer.log().mid(logAntes);
    EXPECT_TRUE(log.contains(QStringLiteral("WITH (UPDLOCK, HOLDLOCK)"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("STATEMENT Select EventID, IdComprobante")), 1);
    const auto filas = [&] {
        QStringList l;
        auto cn = testsupport::conexionAlPeer(peer);
        auto rs = cn->Execute(QStringLiteral(
            "SELECT IdComprobante, NombreAgenda, Subject, Body, StartDateTime, EndDateTime, IsReminder, "
            "ReminderMinutesBeforeStart, RecurrenceState, TC, Mantenimiento, Cuenta FROM CalendarEvents ORDER BY IdComprobante"));
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            QStringList c;
            for (int i = 0; i < rs->Fields().Count(); ++i) {
                const QVariant v = rs->Fields()[i].Value();
                c << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                                         : v.toString().trimmed());
            }
            l << c.join(QLatin1Char('|'));
        }
        return l;
    };
    const QStringList esperadas = {
        QStringLiteral("0001000000001|EMPRESA|Frío Sur (Cámara)|Cámara|20/12/2026 10:00|20/12/2026 10:00|1|15|0|OT|M1|1001"),
        QStringLiteral("0001000000002|EMPRESA|Frío Sur /2 ()||21/12/2026 15:30|21/12/2026 15:30|1|15|0|OT|M1|1001"),
        QStringLiteral("0001000000003|OTRA|Previa||22/12/2026 08:00|22/12/2026 10:00|0|15|0|OT||"),
    };
    EXPECT_EQ(filas().join(QLatin1Char('\n')).toStdString(), esperadas.join(QLatin1Char('\n')).toStdString());
    r = calendar::InsertarOrdenesTrabajo();
    EXPECT_EQ(r.insertadas + r.movidas + r.errores, 0);
    EXPECT_EQ(filas().join(QLatin1Char('\n')).toStdString(), esperadas.join(QLatin1Char('\n')).toStdString());
    base::Clock::reset();
}

// Moving an occurrence reads its series and the occurrence's stored exception inside the write's
// transaction under an update lock held to the commit, so that another workstation deleting or
// moving it meanwhile waits instead of being overwritten.
TEST_F(CalendarioServidor, AMovedOccurrenceReadsItsSeriesUnderLock) {
    EventPtr m = evento(QStringLiteral("Reunión de técnicos"), dt(2026, 12, 14, 8, 30), 60);
    PatternPtr p = m->makeRecurring();
    p->setEndMethod(EndAfterOccurrences);
    p->setEndAfterOccurrences(4);
    ASSERT_TRUE(control->addEvent(m));
    const EventList ocurrencias = expandSeries(m, dt(2026, 12, 21), dt(2026, 12, 22));
    ASSERT_EQ(ocurrencias.size(), 1);
    EventPtr o = ocurrencias[0];
    o->setStartTime(dt(2026, 12, 22, 10, 0));
    o->setEndTime(dt(2026, 12, 22, 11, 0));
    ASSERT_TRUE(control->changeEvent(o)) << peer.log().right(3000).toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE RecurrenceState = 3")).toInt(), 1);
    EXPECT_TRUE(peer.log().contains(QLatin1String("FROM CalendarEvents WITH (UPDLOCK, HOLDLOCK) ")))
        << peer.log().right(3000).toStdString();
    EXPECT_TRUE(peer.log().contains(QLatin1String("FROM CalendarRecurrencePatterns WITH (UPDLOCK, HOLDLOCK) ")));
}

// A weekly meeting in "Sala 1"; the operator opens one occurrence alone in the event editor and
// changes its subject; meanwhile another workstation moves the series to "Sala 2", or makes that
// occurrence an exception of its own in "Sala 3". "Ok" stores the operator's subject and leaves
// every other field as the other workstation stored it, reading the series and the occurrence's
// row under an update lock inside the write.
TEST_F(CalendarioServidor, AnOccurrenceSavedAloneTakesWhatTheOperatorLeftFromTheSeriesAsStoredNow) {
    struct Caso {
        const char* nombre;
        const char* otroPuesto; // ":m" the master, ":p" the pattern
        const char* lugar; // the stored exception's place
    };
    const Caso casos[] = {
        {"the series changed elsewhere", "UPDATE CalendarEvents SET Location = 'Sala 2' WHERE EventID = :m", "Sala 2"},
        {"the occurrence changed elsewhere",
         "INSERT INTO CalendarEvents (Subject, Location, StartDateTime, EndDateTime, RecurrenceState, RecurrencePatternID, "
         "RExceptionStartTimeOrig, RExceptionEndTimeOrig, ISRecurrenceExceptionDeleted, NombreAgenda) VALUES ('Reunión de "
         "obra', 'Sala 3', '20261221 08:30:00', '20261221 09:30:00', 3, :p, '20261221 08:30:00', '20261221 09:30:00', 0, "
         "'EMPRESA')",
         "Sala 3"},
    };
    // The editor works on a calendar control, bound to the provider as the page binds it.
    calendarcontrol::CalendarControl cal;
    struct Devuelve {
        std::function<void()> f;
        ~Devuelve() { f(); }
    } devuelve{[&] { proveedor->SetCalendar(control.get()); }};
    cal.dataProvider()->setConnectionString(QStringLiteral("Provider=Custom;DSN=EMPRESA"));
    proveedor->SetCalendar(&cal);
    cal.dataProvider()->setCacheMode(1);
    ASSERT_TRUE(cal.dataProvider()->open());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ejecuta(QStringLiteral("DELETE FROM CalendarEvents"));
        EventPtr m = evento(QStringLiteral("Reunión de obra"), dt(2026, 12, 14, 8, 30), 60);
        m->setLocation(QStringLiteral("Sala 1"));
        PatternPtr p = m->makeRecurring();
        p->setEndMethod(EndAfterOccurrences);
        p->setEndAfterOccurrences(4);
        ASSERT_TRUE(cal.dataProvider()->addEvent(m)) << peer.log().right(3000).toStdString();
        const EventList ocurrencias = expandSeries(m, dt(2026, 12, 21), dt(2026, 12, 22));
        ASSERT_EQ(ocurrencias.size(), 1);
        // As the page opens an occurrence alone: a copy made an exception, handed to the editor.
        EventPtr o = ocurrencias[0]->cloneEvent();
        o->makeAsRException();
        int modales = 0;
        calendar::frmEditEvent ed(&cal, &modales);
        ed.ModifyEvent(o->cloneEvent());
        ASSERT_EQ(ed.txtLocation->text(), QStringLiteral("Sala 1"));
        ed.txtSubject->setText(QStringLiteral("Reunión de obra (con arquitecto)"));
        QString sql = QString::fromUtf8(c.otroPuesto);
        sql.replace(QStringLiteral(":m"), QString::number(m->id())).replace(QStringLiteral(":p"), QString::number(p->id()));
        otroPuesto(sql);
        ed.cmdOk->click();
        ASSERT_TRUE(ed.Guardado) << dlg->questions().value(0).prompt.toStdString() << peer.log().right(3000).toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CalendarEvents WHERE RecurrenceState = 3")).toInt(), 1);
        EXPECT_EQ(valor(QStringLiteral("SELECT Subject FROM CalendarEvents WHERE RecurrenceState = 3")).toString(),
                  QStringLiteral("Reunión de obra (con arquitecto)"));
        EXPECT_EQ(valor(QStringLiteral("SELECT Location FROM CalendarEvents WHERE RecurrenceState = 3")).toString(),
                  QString::fromUtf8(c.lugar));
        EXPECT_EQ(valor(QStringLiteral("SELECT Subject FROM CalendarEvents WHERE EventID = ?"), {m->id()}).toString(),
                  QStringLiteral("Reunión de obra"));
        EXPECT_TRUE(peer.log().contains(QLatin1String("FROM CalendarEvents WITH (UPDLOCK, HOLDLOCK) ")));
    }
}

// The suite's server keeps no change mark: a refresh reads the days again (what another workstation
// stored shows), and nothing asks the server for the embedded file's mark.
TEST_F(CalendarioServidor, ARefreshOnTheServerReadsTheDaysAgain) {
    // The server keeps its pages itself: the calendar keeps a session of its own there (on the
    // embedded file it writes through the program's connection).
    EXPECT_NE(proveedor->Conexion().get(), data::gBaseDatos().Conexion().get());
    ASSERT_TRUE(control->addEvent(evento(QStringLiteral("Visita a Delta"), dt(2026, 12, 15, 9, 0))));
    const auto asuntos = [&] {
        QStringList l;
        for (const EventPtr& r : control->retrieveDayEvents(QDate(2026, 12, 15))) l << r->subject();
        l.sort();
        return l;
    };
    EXPECT_EQ(asuntos(), QStringList{QStringLiteral("Visita a Delta")});
    otroPuesto(QStringLiteral("INSERT INTO CalendarEvents (Subject, StartDateTime, EndDateTime, NombreAgenda) "
                              "VALUES ('Visita de otro puesto', '15/12/2026 16:00:00', '15/12/2026 17:00:00', 'EMPRESA')"));
    EXPECT_FALSE(control->refresh());
    EXPECT_EQ(asuntos(), (QStringList{QStringLiteral("Visita a Delta"), QStringLiteral("Visita de otro puesto")}));
    EXPECT_FALSE(peer.log().contains(QStringLiteral("CalendarChanges"))) << peer.log().right(2000).toStdString();
    EXPECT_TRUE(dlg->questions().isEmpty());
}

} // namespace calendarioservidor
