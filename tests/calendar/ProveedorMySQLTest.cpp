// The MySQL provider against a real MariaDB server, started for this suite on loopback in a
// temporary folder and stopped after it; the tables come from mysql_calendar.sql. Also the Access
// provider, as far as a file can be made here.
#include "CalendarFixture.h"
#include "LecturasAcotadas.h"
#include "calendar/SQLDataHelper.h"
#include "platform/calendarcontrol/Recurrence.h"
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace calendartest;

namespace {

// A MariaDB server of its own: data folder, socket and log in a temporary folder, loopback only,
// no grant tables (the test is its only client).
class ServidorMariaDB {
public:
    // Works in steps: find the two programs, build a data folder, pick a port, launch the server,
    // then wait until it accepts a connection. Each failure returns false with the reason in por,
    // which SetUp later shows as the skip message.
    bool inicia(QString& por) {
        const QString servidor = QStandardPaths::findExecutable(QStringLiteral("mariadbd"),
                                                                {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
        const QString instalador = QStandardPaths::findExecutable(QStringLiteral("mariadb-install-db"));
        if (servidor.isEmpty() || instalador.isEmpty()) {
            por = QStringLiteral("mariadb-server is not installed (scripts/install-deps installs it)");
            return false;
        }
        QProcess inst;
        // --no-defaults has to be the first argument; it keeps the machine's own MariaDB
        // configuration from reaching the test server. The same holds for the mariadbd call below.
        inst.start(instalador,
                   {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + m_dir.filePath(QStringLiteral("data")),
                    QStringLiteral("--user=root"), QStringLiteral("--auth-root-authentication-method=normal"),
                    QStringLiteral("--skip-test-db")});
        // waitForFinished also returns false when the installer could not be launched, so this one
        // test covers a failed start, a run over 60 seconds and a bad exit code.
        if (!inst.waitForFinished(60000) || inst.exitCode() != 0) {
            por = QStringLiteral("mariadb-install-db failed: ") + QString::fromLocal8Bit(inst.readAllStandardError());
            return false;
        }
        {
            // Listening on port 0 makes the system choose a free port. The block ends here so that
            // the listener is closed and the port released before mariadbd binds to it; only the
            // number is kept.
            QTcpServer libre;
            libre.listen(QHostAddress::LocalHost, 0);
            m_puerto = libre.serverPort();
        }
        m_proceso.setProcessChannelMode(QProcess::MergedChannels);
        // Output goes to a file in the temporary folder, so the server never has to wait for
        // someone to drain a pipe.
        m_proceso.setStandardOutputFile(m_dir.filePath(QStringLiteral("salida.log")));
        // --skip-grant-tables is what lets the root login with an empty password from cadena() in.
        // The data folder, socket, pid file and logs lie inside m_dir, so they go away with it.
        // The small buffer pool and the missing binary log keep a throwaway server light.
        m_proceso.start(servidor, {QStringLiteral("--no-defaults"),
                                   QStringLiteral("--datadir=") + m_dir.filePath(QStringLiteral("data")),
                                   QStringLiteral("--socket=") + m_dir.filePath(QStringLiteral("s.sock")),
                                   QStringLiteral("--port=%1").arg(m_puerto), QStringLiteral("--bind-address=127.0.0.1"),
                                   QStringLiteral("--user=root"), QStringLiteral("--skip-grant-tables"),
                                   QStringLiteral("--pid-file=") + m_dir.filePath(QStringLiteral("m.pid")),
                                   QStringLiteral("--log-error=") + m_dir.filePath(QStringLiteral("error.log")),
                                   QStringLiteral("--innodb-buffer-pool-size=16M"), QStringLiteral("--skip-log-bin")});
        // This tells that the process was launched, not that the server is ready; the loop below
        // finds that out.
        if (!m_proceso.waitForStarted(10000)) {
            por = QStringLiteral("mariadbd did not start");
            return false;
        }
        // Ready when it takes connections; at most 20 seconds.
        QDeadlineTimer limite(20000);
        // Each round waits up to 200 ms for a connection and then sleeps 100 ms. A process seen as
        // not running ends the wait before the limit, since no later try could succeed.
        while (!limite.hasExpired()) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_puerto);
            if (s.waitForConnected(200)) return true;
            if (m_proceso.state() == QProcess::NotRunning) break;
            QThread::msleep(100);
        }
        QFile log(m_dir.filePath(QStringLiteral("error.log")));
        log.open(QIODevice::ReadOnly);
        // The last 600 bytes of the server's log go into the reason, because the cause of a failed
        // start is normally at its end.
        por = QStringLiteral("mariadbd did not take connections: ") + QString::fromLocal8Bit(log.readAll().right(600));
        return false;
    }
    // Asks for an orderly shutdown first and kills the process only if 15 seconds are not enough.
    // This body runs before the members are destroyed, so the server has been told to stop before
    // its data folder is removed.
    ~ServidorMariaDB() {
        if (m_proceso.state() == QProcess::NotRunning) return;
        m_proceso.terminate();
        if (!m_proceso.waitForFinished(15000)) {
            m_proceso.kill();
            m_proceso.waitForFinished(5000);
        }
    }
    // With an empty base the Database part is left out, which SetUp needs to connect before
    // agenda_cal exists. With port 40000 and base agenda_cal the string ends in
    // "Port=40000;UID=root;PWD=;Database=agenda_cal;".
    QString cadena(const QString& base) const {
        return QStringLiteral("Driver={MariaDB Unicode};Server=127.0.0.1;Port=%1;UID=root;PWD=;%2")
            .arg(m_puerto)
            .arg(base.isEmpty() ? QString() : QStringLiteral("Database=") + base + u';');
    }

private:
    // Declared before m_proceso so that it is destroyed after it: the folder must outlive the
    // process that writes in it.
    QTemporaryDir m_dir;
    QProcess m_proceso;
    quint16 m_puerto = 0;
};

// Null means that the server could not be started, and g_motivo then holds the reason. Tests look
// at this pointer instead of trying to start it again.
ServidorMariaDB* g_servidor = nullptr;
QString g_motivo;

} // namespace

// The tests share one server but each gets a newly created database. They write through control
// and the provider, and check the rows through admin, a separate connection, so a mistake in the
// provider's reads cannot hide one in its writes.
class ProveedorMySQL : public CalendarFixture {
public:
    static void SetUpTestSuite() {
        g_servidor = new ServidorMariaDB();
        // A failed start is not reported as a failure here: the server is discarded and each test
        // skips itself in SetUp.
        if (!g_servidor->inicia(g_motivo)) {
            delete g_servidor;
            g_servidor = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete g_servidor;
        g_servidor = nullptr;
    }

protected:
    void SetUp() override {
        CalendarFixture::SetUp();
        // The skip returns from SetUp and the test body is not run, but TearDown still is; that is
        // why it checks admin for null.
        if (!g_servidor) GTEST_SKIP() << g_motivo.toStdString();
        // A fresh store per test, made by the set-up script.
        auto cn = std::make_shared<ado::Connection>();
        // The first connection names no database, because agenda_cal is being dropped and made
        // again. The second one can name it once it exists.
        cn->Open(g_servidor->cadena(QString()));
        cn->Execute(QStringLiteral("DROP DATABASE IF EXISTS agenda_cal"));
        cn->Execute(QStringLiteral("CREATE DATABASE agenda_cal"));
        cn->Close();
        admin = std::make_shared<ado::Connection>();
        admin->Open(g_servidor->cadena(QStringLiteral("agenda_cal")));
        QFile f(QStringLiteral(AGENDA_SOURCE_DIR "/tests/calendar/mysql_calendar.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Splitting on semicolons holds only while the script has none inside a literal or a
        // comment. Pieces without CREATE, such as the blank tail, are passed over, so a statement
        // of another kind added to the script would not run here.
        for (const QString& s : QString::fromUtf8(f.readAll()).split(u';'))
            if (s.contains(QStringLiteral("CREATE"))) admin->Execute(s);
        abreMySQL();
    }
    void TearDown() override {
        mysql.reset();
        if (admin && admin->State() == ado::adStateOpen) admin->Close();
        CalendarFixture::TearDown();
    }
    // Builds a new control and provider over the same tables. Tests also call it halfway, so that
    // what they read next comes from the database and not from objects kept in memory. The old
    // provider goes first because it was handed a raw pointer to the old control.
    void abreMySQL() {
        mysql.reset();
        control = std::make_unique<DataProvider>();
        mysql = std::make_unique<calendar::providerMySQL>();
        mysql->OpenDB(QStringLiteral("Provider=Custom;") + g_servidor->cadena(QStringLiteral("agenda_cal")));
        ASSERT_TRUE(mysql->Abierto());
        control->setConnectionString(QStringLiteral("Provider=Custom;DSN=agenda_cal"));
        mysql->SetCalendar(control.get());
        control->setCacheMode(1);
        control->open();
    }
    // Gives the first column of the first row, or an invalid QVariant when there are no rows,
    // which turns into an empty string or 0 in the callers.
    QVariant dato(const QString& sql) {
        auto rs = admin->Execute(sql);
        return rs && !rs->Eof() ? rs->value(0) : QVariant();
    }
    qint64 filas(const QString& tabla, const QString& where = QString()) {
        return dato(QStringLiteral("SELECT COUNT(*) FROM ") + tabla +
                    (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toLongLong();
    }

    ado::ConnectionPtr admin;
    std::unique_ptr<calendar::providerMySQL> mysql;
};

TEST_F(ProveedorMySQL, CreateChangeMoveDeleteAndASeriesRoundTrip) {
    // The subject carries a double quote, an apostrophe and a backslash, the characters that break
    // an SQL literal if they are not escaped; in MySQL the backslash is itself an escape by
    // default.
    EventPtr e = evento(QStringLiteral("Visita a \"Delta\" d'Angelo \\ sucursal"), dt(2025, 3, 10, 9, 0), 90);
    e->setReminder(true);
    calendar::EnlacesEvento enl;
    enl.TC = QStringLiteral("OT");
    enl.IdComprobante = QStringLiteral("000100000001X");
    calendar::FijaEnlaces(*e, enl);
    ASSERT_TRUE(control->addEvent(e));
    ASSERT_GT(e->id(), 0);
    EXPECT_EQ(filas(QStringLiteral("CalendarEvents"),
                    QStringLiteral(
                        "EventID = %1 AND StartDateTime = '2025-03-10 09:00:00' AND EndDateTime = '2025-03-10 10:30:00' "
                        "AND IsReminder = 1 AND TC = 'OT' AND NombreAgenda IS NULL")
                        .arg(e->id())),
              1);
    // No WHERE is needed because this is still the only row; the check has to stay before the
    // series is added.
    EXPECT_EQ(dato(QStringLiteral("SELECT Subject FROM CalendarEvents")).toString(), e->subject());

    EventPtr m = evento(QStringLiteral("Cierre de caja"), dt(2025, 3, 10, 17, 30), 30);
    PatternPtr p = m->makeRecurring();
    p->setRecurrenceType(RecurrenceDaily);
    p->setEveryWorkDay(true);
    p->setEndMethod(EndByDate);
    // 10 March 2025 is a Monday and the 21st a Friday, so the work-day series has ten occurrences:
    // 10 to 14 and 17 to 21.
    p->setEndDate(QDate(2025, 3, 21));
    m->updateRecurrence(p);
    ASSERT_TRUE(control->addEvent(m));
    EXPECT_EQ(filas(QStringLiteral("CalendarRecurrencePatterns"),
                    QStringLiteral("MasterEventID = %1 AND OptionsData1 = 1 AND OptionsData3 = 1 AND PatternEndMethod = 0 "
                                   "AND PatternEndDate = '2025-03-21 00:00:00'")
                        .arg(m->id())),
              1);

    // Move the ordinary event, move one occurrence and delete another.
    abreMySQL();
    EventList lunes = delDia(QDate(2025, 3, 10));
    ASSERT_EQ(lunes.size(), 2);
    // The two events of Monday may come in either order, so the visit is recognised by not being
    // recurring.
    EventPtr visita = lunes[0]->recurrenceState() == RecurrenceNotRecurring ? lunes[0] : lunes[1];
    visita->setStartTime(dt(2025, 3, 12, 9, 0));
    visita->setEndTime(dt(2025, 3, 12, 10, 30));
    ASSERT_TRUE(control->changeEvent(visita));
    // The visit was read back after reopening, so finding TC in the changed row shows that the
    // links survive both a read and a rewrite.
    EXPECT_EQ(filas(QStringLiteral("CalendarEvents"), QStringLiteral("StartDateTime = '2025-03-12 09:00:00' AND TC = 'OT'")),
              1);
    EventList martes = delDia(QDate(2025, 3, 11));
    ASSERT_EQ(martes.size(), 1);
    martes[0]->setStartTime(dt(2025, 3, 11, 19, 0));
    martes[0]->setEndTime(dt(2025, 3, 11, 19, 30));
    ASSERT_TRUE(control->changeEvent(martes[0]));
    EventList jueves = delDia(QDate(2025, 3, 13));
    ASSERT_EQ(jueves.size(), 1);
    ASSERT_TRUE(control->deleteEvent(jueves[0]));
    // One row for the moved occurrence of the 11th and one for the deleted one of the 13th: a
    // deletion inside a series adds an exception row instead of removing anything.
    EXPECT_EQ(filas(QStringLiteral("CalendarEvents"), QStringLiteral("RecurrenceState = 3")), 2);

    abreMySQL();
    QStringList vistos;
    for (QDate x(2025, 3, 10); x <= QDate(2025, 3, 21); x = x.addDays(1))
        for (const EventPtr& ev : delDia(x)) vistos << ev->startTime().toString(QStringLiteral("dd HH:mm"));
    // The provider hands a day's events in no set order (the view places them by their times).
    vistos.sort();
    // Ten occurrences less the 13th make nine, with the 11th now at 19:00; the visit at 09:00 on
    // the 12th makes ten entries. Sorting as text gives time order because the dates share one
    // month.
    EXPECT_EQ(vistos, (QStringList{"10 17:30", "11 19:00", "12 09:00", "12 17:30", "14 17:30", "17 17:30", "18 17:30",
                                   "19 17:30", "20 17:30", "21 17:30"}));
    // Deleting the series and the event leaves the store empty.
    EventList dia10 = control->retrieveDayEvents(QDate(2025, 3, 10));
    ASSERT_EQ(dia10.size(), 1);
    // Asked of control directly instead of through delDia. Deleting this result removes the whole
    // series with its exceptions, as the single event left on the 12th and the zero counts below
    // show, whereas deleting Thursday's occurrence above left the series in place.
    ASSERT_TRUE(control->deleteEvent(dia10[0]));
    EventList dia12 = control->retrieveDayEvents(QDate(2025, 3, 12));
    ASSERT_EQ(dia12.size(), 1);
    ASSERT_TRUE(control->deleteEvent(dia12[0]));
    EXPECT_EQ(filas(QStringLiteral("CalendarEvents")), 0);
    EXPECT_EQ(filas(QStringLiteral("CalendarRecurrencePatterns")), 0);
}

TEST_F(ProveedorMySQL, ShowsEveryAgendaAndMovesNoVoucher) {
    // Three rows with different NombreAgenda values, written past the provider; finding all three
    // shows that the day's read does not filter by that column.
    admin->Execute(QStringLiteral(
        "INSERT INTO CalendarEvents (Subject, Body, StartDateTime, EndDateTime, CustomPropertiesXMLData, CustomIconsIDs, NombreAgenda) VALUES "
        "('de ADMIN', '', '2025-04-01 10:00:00', '2025-04-01 11:00:00', '', '', 'ADMIN'), "
        "('del grupo', '', '2025-04-01 12:00:00', '2025-04-01 13:00:00', '', '', 'QUORVEL'), "
        "('de otro', '', '2025-04-01 14:00:00', '2025-04-01 15:00:00', '', '', 'JPEREZ')"));
    EXPECT_EQ(delDia(QDate(2025, 4, 1)).size(), 3);
    // A linked event stored through MySQL does not touch the company database's vouchers.
    const QString antes =
        valor("SELECT FECHAESTINICIO FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = '000100000001X'").toString();
    EventPtr e = evento(QStringLiteral("OT"), dt(2025, 4, 2, 8, 0));
    calendar::EnlacesEvento enl;
    enl.TC = QStringLiteral("OT");
    enl.IdComprobante = QStringLiteral("000100000001X");
    calendar::FijaEnlaces(*e, enl);
    ASSERT_TRUE(control->addEvent(e));
    EXPECT_EQ(valor("SELECT FECHAESTINICIO FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = '000100000001X'").toString(),
              antes);
    // Reminders use MySQL's date arithmetic.
    admin->Execute(QStringLiteral("UPDATE CalendarEvents SET IsReminder = 1, ReminderMinutesBeforeStart = 30"));
    EventList l;
    mysql->upcomingEvents(dt(2025, 4, 1, 11, 0), 60, l);
    EXPECT_EQ(l.size(), 2); // due by 12:00: the 10:00 and 12:00 starts (reminders at 9:30 and 11:30)
}

// The reminders' bounded reads and the busy days through MySQL's date arithmetic.
TEST_F(ProveedorMySQL, TheBoundedRemindersReadsAndTheBusyDaysAnswerAsTheWholeReads) {
    comparaLecturasAcotadas(*control, *mysql, QDate(2025, 4, 2));
}

TEST_F(ProveedorMySQL, AFailedWriteStoresNothingAndTheIdIsTheInserts) {
    // Row 700 is there so that a wrongly fetched id would show: looking up the id given to e must
    // find 'propio', not 'otra'.
    admin->Execute(QStringLiteral(
        "INSERT INTO CalendarEvents (EventID, Subject, Body, StartDateTime, EndDateTime, CustomPropertiesXMLData, CustomIconsIDs) "
        "VALUES (700, 'otra', '', '2025-01-01 10:00:00', '2025-01-01 11:00:00', '', '')"));
    EventPtr e = evento(QStringLiteral("propio"), dt(2025, 1, 2, 10, 0));
    ASSERT_TRUE(control->addEvent(e));
    EXPECT_EQ(dato(QStringLiteral("SELECT Subject FROM CalendarEvents WHERE EventID = %1").arg(e->id())).toString(),
              QStringLiteral("propio"));
    // A subject of 400 characters is expected to be refused by the store. The count then stays at
    // 2, row 700 and 'propio', so nothing of the failed write remains.
    EventPtr largo = evento(QString(400, u'x'), dt(2025, 1, 3, 10, 0));
    EXPECT_FALSE(control->addEvent(largo));
    EXPECT_EQ(filas(QStringLiteral("CalendarEvents")), 2);
}

TEST(ProveedorAccess, AFileThatCannotBeOpenedAnswersNothingAndSaysSo) {
    // mdbtools reads Access files but nothing here can make one; a missing file shows the
    // provider's message and leaves it closed, so every request is answered empty.
    base::ScriptedDialogs& d = testsupport::ScriptedDialogsFixture::installScripted();
    calendar::providerAccess p;
    p.OpenDB(QStringLiteral("Provider=Custom;Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nonexistent/events.mdb;"));
    EXPECT_FALSE(p.Abierto());
    ASSERT_EQ(d.questions().size(), 1);
    EXPECT_TRUE(d.questions()[0].prompt.startsWith(QStringLiteral("Cannot open SQL Server DB: ")));
    EventList l;
    p.retrieveDayEvents(QDate(2025, 1, 1), l);
    EXPECT_TRUE(l.isEmpty());
    // Starts as true so that the check proves createEvent itself set it to false.
    bool done = true;
    int id = 0;
    p.createEvent(CalendarEvent::create(), id, done);
    EXPECT_FALSE(done);
    calendar::SQLDataHelper h;
    // Checks just the text of the query, so no open database is needed. Minutes are taken off the
    // start: 30 minutes before a 10:00 start gives 9:30.
    EXPECT_TRUE(h.MakeGetUpcomingEventsSQL(4, dt(2025, 1, 1), 60, true)
                    .contains(QStringLiteral(" DATEADD(n, -1 * ReminderMinutesBeforeStart, StartDateTime) ")));
}

TEST(ProveedorAccess, WritesWithRecordsetsInATransactionOverODBC) {
    // No Access file can be made here; the SQLite ODBC driver stands in for the file's driver to
    // show the provider's recordset writes, reads and identities over ODBC. Its deletes are
    // written for Access ("DELETE * FROM"), which this driver refuses: answered not done.
    testsupport::ScriptedDialogsFixture::installScripted();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("events.db"));
    {
        auto cn = std::make_shared<ado::Connection>();
        cn->Open(QStringLiteral("Driver={SQLite3};Database=") + file + u';');
        QFile f(QStringLiteral(AGENDA_SOURCE_DIR "/tests/calendar/mysql_calendar.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (QString s : QString::fromUtf8(f.readAll()).split(u';')) {
            if (!s.contains(QStringLiteral("CREATE"))) continue;
            // SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY, and has neither the
            // charset clause nor INDEX inside CREATE TABLE. The replacements match the script's
            // exact wording, so a change there has to be repeated here.
            s.replace(QStringLiteral("INT NOT NULL AUTO_INCREMENT PRIMARY KEY"),
                      QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
            s.replace(QStringLiteral(") DEFAULT CHARSET = utf8mb4"), QStringLiteral(")"));
            // Removes from the comma to the first closing parenthesis: ", INDEX ix (A, B)"
            // disappears whole.
            s.remove(QRegularExpression(QStringLiteral(",\\s*INDEX [^)]*\\)")));
            cn->Execute(s);
        }
        cn->Close();
    }
    // Declared before the provider, which receives its address, so that it is destroyed after it.
    DataProvider control;
    calendar::providerAccess p;
    p.OpenDB(QStringLiteral("Provider=Custom;Driver={SQLite3};Database=") + file + u';');
    ASSERT_TRUE(p.Abierto());
    control.setConnectionString(QStringLiteral("Provider=Custom;access"));
    p.SetCalendar(&control);
    control.open();
    EventPtr e = control.createNewEvent();
    e->setSubject(QStringLiteral("Visita"));
    e->setStartTime(dt(2025, 3, 10, 9, 0));
    e->setEndTime(dt(2025, 3, 10, 10, 0));
    ASSERT_TRUE(control.addEvent(e));
    EXPECT_GT(e->id(), 0);
    e->setStartTime(dt(2025, 3, 11, 9, 0));
    e->setEndTime(dt(2025, 3, 11, 10, 0));
    ASSERT_TRUE(control.changeEvent(e));
    // Comes before the read so that the day is fetched through the provider and the moved event is
    // checked as stored.
    control.invalidate();
    const EventList dia = control.retrieveDayEvents(QDate(2025, 3, 11));
    ASSERT_EQ(dia.size(), 1);
    EXPECT_EQ(dia[0]->subject(), QStringLiteral("Visita"));
    // Zero means that neither the insert nor the change left its transaction open on the
    // connection.
    EXPECT_EQ(p.Conexion()->TransactionLevel(), 0);
    EXPECT_FALSE(control.deleteEvent(dia[0]));
}
