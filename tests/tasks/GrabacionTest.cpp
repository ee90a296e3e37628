// Saving, loading and deleting the panel's task, over the test company.
#include "TareasFixture.h"
#include "base/Avisos.h"
#include "data/Cambios.h"

#include "calendar/Rt_Agenda.h"

#include "support/Instantanea.h"
#include "support/LocaleScope.h"
#include "tasks/Grabacion.h"

#include <QTextDocument>
#include <QTreeWidget>

using namespace tareastest;
using tasks::TipoFila;

namespace {

// Exercises saving, loading and deleting from the panel, and checks the result with SQL on the
// company and statistics databases instead of trusting the panel. A typical test types a task or
// loads a row, passes it through ValidarTarea, calls GrabaTarea and then reads the order, its
// lines, the movements, the notices and the calendar. Failures are forced with SQLite triggers
// that abort an insert. Messages pile up in dlg until it is cleared, so tests clear it just before
// the step whose messages they compare.
class Grabacion : public PanelSinEnlaces {
protected:
    // The order mail hook is set through a free function and would outlast the fixture, so it is
    // taken out before the next test runs.
    void TearDown() override {
        tasks::setEnvioMailOrden(nullptr);
        PanelSinEnlaces::TearDown();
    }
    // Notices are kept in the statistics database, not in the company's, so the table snapshots
    // taken elsewhere do not cover them. An empty condition counts the whole table.
    qint64 estadistica(const QString& where = QString()) {
        return dbs->count(dbs->statistics(), QStringLiteral("MA_NOVEDADES_AGENDA"), where);
    }
    // Reads the first OT book by TALONARIO. The value is the next number to give, not the last one
    // given: a save that takes number N leaves N + 1 here.
    QString proximoNumeroOT() {
        return valor(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'OT' ORDER BY TALONARIO LIMIT 1"))
            .toString();
    }
};

TEST_F(Grabacion, ANewTaskNumbersItsOrderAndRunsTheFollowUp) {
    const qint64 ordenes = cuenta(QStringLiteral("V_MV_CPTE"), QStringLiteral("TC = 'OT'"));
    const qint64 avisos = estadistica();
    ASSERT_NO_FATAL_FAILURE(tipeaNuevaTarea());
    // Before the save the three key boxes hold the provisional order, so a real number can only
    // come from GrabaTarea.
    EXPECT_EQ(p->texto(QStringLiteral("SUCURSAL")) + p->texto(QStringLiteral("NUMERO")) + p->texto(QStringLiteral("LETRA")),
              tasks::OrdenProvisoria());
    dlg->clear();
    ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
    // Starts at the opposite of the expected value, so the check below proves that GrabaTarea
    // wrote it.
    bool fallo = true;
    const tasks::ResultadoGrabacion r = tasks::GrabaTarea(*p, true, fallo);
    ASSERT_TRUE(r.grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(fallo);
    EXPECT_TRUE(r.numerada);
    const QString ot = r.orden;
    EXPECT_NE(ot, tasks::OrdenProvisoria());
    // Four characters of branch, eight of number and one letter.
    EXPECT_EQ(ot.size(), 13);

    // The numbered order, its task row, the book moved past the number.
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTE"), QStringLiteral("TC = 'OT'")), ordenes + 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT CUENTA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {ot}).toString(), "1120100002");
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {ot}).toString(),
              "SUPERMERCADO LA ESQUINA S.A.");
    EXPECT_EQ(
        valor(QStringLiteral("SELECT SUCURSAL || NUMERO || LETRA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {ot}).toString(),
        ot);
    // Fatal, since the reads that follow select by order alone and would be ambiguous with two
    // lines.
    ASSERT_EQ(cuenta(QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("IDCOMPROBANTE = '%1'").arg(ot)), 1);
    // HORAS holds minutes: an estimate of 01:00 is stored as 60. The task code is padded on the
    // left to four characters, so "3" becomes "   3".
    EXPECT_EQ(
        valor(QStringLiteral("SELECT HORAS || '|' || IDTAREA || '|' || SECUENCIA || '|' || PRIORIDAD || '|' || USUARIO "
                             "FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ?"),
              {ot})
            .toString(),
        "60|   3|1|1|ADMIN");
    // The additional text is stored as RTF; only its opening is compared, which leaves the
    // formatting inside free to change.
    EXPECT_TRUE(valor(QStringLiteral("SELECT DESCRIPCIONADICIONAL FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ?"), {ot})
                    .toString()
                    .startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_EQ(valor(QStringLiteral("SELECT FECHAESTINICIO FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ?"), {ot}).toString(),
              "2026-03-10 11:30:00");
    EXPECT_EQ(proximoNumeroOT().toLongLong(), ot.mid(4, 8).toLongLong() + 1);

    // The state movement, the notice to the other technician (not the user's own), the amounts and
    // the calendar entry in the group agenda.
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_STATUS"), QStringLiteral("IDCOMPROBANTE = '%1' AND IDESTADO = '   2'").arg(ot)),
              1);
    EXPECT_EQ(estadistica(), avisos + 1);
    EXPECT_EQ(estadistica(
                  QStringLiteral("NroComprobante = '%1' AND TecnicoDestino = '   1' AND Tipo = 'A' AND Estado = 'ASIGNADA'")
                      .arg(ot)),
              1);
    // The three amounts belong together: 15000 net, 21% tax of 3150, and 18150 in total.
    EXPECT_DOUBLE_EQ(
        valor(QStringLiteral("SELECT IMPORTESERVICIOS FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {ot}).toDouble(), 15000);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT IMPORTEIVA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {ot}).toDouble(),
                     3150);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT IMPORTE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {ot}).toDouble(), 18150);
    EXPECT_EQ(valor(QStringLiteral("SELECT NombreAgenda || '|' || Subject || '|' || StartDateTime FROM CalendarEvents WHERE "
                                   "IDCOMPROBANTE = ?"),
                    {ot})
                  .toString(),
              "QUORVEL|CARGA DE GAS REFRIGERANTE R410A|2026-03-10 11:30:00");

    // The panel is back on the placeholder order for the next task.
    EXPECT_EQ(p->texto(QStringLiteral("SUCURSAL")) + p->texto(QStringLiteral("NUMERO")) + p->texto(QStringLiteral("LETRA")),
              tasks::OrdenProvisoria());
    // With no row loaded, the next save cannot be taken for a change to the task just stored.
    EXPECT_EQ(p->IdTareaCargada, "");

    // A second task on the numbered order keeps its key and does not touch the book.
    const QString libro = proximoNumeroOT();
    // The key is typed back in its three parts, as 0001, 00000001 and X would be for
    // 000100000001X. LETRA is validated last, when the key is complete.
    p->setTexto(QStringLiteral("SUCURSAL"), ot.mid(0, 4));
    p->setTexto(QStringLiteral("NUMERO"), ot.mid(4, 8));
    p->setTexto(QStringLiteral("LETRA"), ot.mid(12, 1));
    tasks::Campo_Valida(*p, QStringLiteral("LETRA"));
    p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("5"));
    tasks::Campo_Valida(*p, QStringLiteral("IdTarea"));
    ASSERT_TRUE(tasks::ValidarTarea(*p));
    EXPECT_EQ(tasks::GrabaTarea(*p, true, fallo).orden, ot);
    EXPECT_EQ(proximoNumeroOT(), libro);
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("IDCOMPROBANTE = '%1'").arg(ot)), 2);
    // The order's services are summed over its lines: 15000 from the first and 10000 from the new
    // one.
    EXPECT_DOUBLE_EQ(
        valor(QStringLiteral("SELECT IMPORTESERVICIOS FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {ot}).toDouble(), 25000);
    // The calendar has one visit per order, so the second line adds no entry.
    EXPECT_EQ(cuenta(QStringLiteral("CalendarEvents"), QStringLiteral("IDCOMPROBANTE = '%1'").arg(ot)), 1);
}

// With "OTAgendar": a task saved in the final state takes its order's visit off the calendar and
// places none; the operator's own appointment of the order stays.
TEST_F(Grabacion, UnaTareaGrabadaEnEstadoFinalNoDejaVisitaEnLaAgenda) {
    ASSERT_NO_FATAL_FAILURE(tipeaNuevaTarea());
    bool fallo = true;
    ASSERT_TRUE(tasks::ValidarTarea(*p));
    const QString ot = tasks::GrabaTarea(*p, true, fallo).orden;
    // Without a visit here the last check would pass even if the final state removed nothing.
    ASSERT_EQ(cuenta(QStringLiteral("CalendarEvents"), QStringLiteral("IDCOMPROBANTE = '%1'").arg(ot)), 1);
    QString sentencia;
    ASSERT_TRUE(Rt_Agenda::InsertarEventoAgenda(QStringLiteral("Reunión con el cliente"), QString(),
                                                QStringLiteral("12/03/2026 15:00"), QStringLiteral("ADMIN"),
                                                QStringLiteral("OT"), ot, QString(), QString(), false, sentencia));
    // Fills in custom properties and an end time on the ADMIN entry alone; the condition on the
    // agenda leaves the visit placed by the save as it was.
    sqlite(QStringLiteral("UPDATE CalendarEvents SET CustomPropertiesXMLData = '<x/>', EndDateTime = "
                          "'2026-03-12 16:00:00' WHERE IDCOMPROBANTE = ? AND NombreAgenda = 'ADMIN'"),
           {ot});

    p->setTexto(QStringLiteral("SUCURSAL"), ot.mid(0, 4));
    p->setTexto(QStringLiteral("NUMERO"), ot.mid(4, 8));
    p->setTexto(QStringLiteral("LETRA"), ot.mid(12, 1));
    tasks::Campo_Valida(*p, QStringLiteral("LETRA"));
    p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("5"));
    tasks::Campo_Valida(*p, QStringLiteral("IdTarea"));
    p->setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("5"));
    tasks::Campo_Valida(*p, QStringLiteral("CodigoEstado"));
    ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
    const tasks::ResultadoGrabacion r = tasks::GrabaTarea(*p, true, fallo);
    ASSERT_TRUE(r.grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.estadoFinal);
    // One query checks both halves: the names of the agendas still holding the order are joined
    // with commas, so a visit left behind would add a second name and a lost appointment would
    // leave none.
    EXPECT_EQ(valor(QStringLiteral("SELECT GROUP_CONCAT(NombreAgenda) FROM CalendarEvents WHERE IDCOMPROBANTE = ?"), {ot})
                  .toString(),
              QStringLiteral("ADMIN"));
}

// On an Argentine desktop (decimal comma in the C library) the task code fills the panel, the panel
// saves and the order and its task row are stored exactly as under C: the same time and rate, the
// same amounts, a real order number.
TEST_F(Grabacion, TheCheckAndTheSaveAreTheSameUnderAnArgentineDesktop) {
    // Saves the same task under the given locale and collects what can be compared: three panel
    // boxes, the task row, the order row and then any messages. The checks below use those
    // positions. A failed ASSERT leaves only this lambda, not the test, so the list can come back
    // short.
    auto graba = [&](const char* locale, QStringList& visto) {
        testsupport::LocaleScope scope(locale);
        ASSERT_TRUE(scope.ok()) << scope.motivo().toStdString();
        dlg->clear();
        ASSERT_NO_FATAL_FAILURE(tipeaNuevaTarea());
        for (const char* df : {"Descripcion", "TiempoEstimado", "VALORHORA_S_IVA"})
            visto << QString::fromLatin1(df) + QLatin1Char('=') + p->texto(QString::fromLatin1(df));
        ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
        bool fallo = true;
        const tasks::ResultadoGrabacion r = tasks::GrabaTarea(*p, true, fallo);
        ASSERT_TRUE(r.grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(fallo);
        // The order number differs between the two runs, so it is checked here and kept out of the
        // list.
        EXPECT_NE(r.orden, tasks::OrdenProvisoria());
        // In SQL, joining a NULL with || makes the whole result NULL, so an empty rate is replaced
        // by a word to keep the other columns visible.
        visto << valor(QStringLiteral("SELECT HORAS || '|' || IDTAREA || '|' || SECUENCIA || '|' || PRIORIDAD || '|' || "
                                      "IFNULL(VALORHORA_S_IVA, 'NULL') || '|' || FECHAESTINICIO FROM V_MV_CPTETAREAS "
                                      "WHERE IDCOMPROBANTE = ?"),
                       {r.orden})
                     .toString()
              << valor(QStringLiteral("SELECT CUENTA || '|' || IMPORTESERVICIOS || '|' || IMPORTEIVA || '|' || IMPORTE "
                                      "FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"),
                       {r.orden})
                     .toString();
        // Appends the messages one by one: a warning given under one locale alone makes the lists
        // differ.
        visto << mensajes();
    };
    QStringList enC, enArgentina;
    graba("C.UTF-8", enC);
    graba(testsupport::kLocaleArgentina, enArgentina);
    EXPECT_EQ(enArgentina, enC);
    // Protects the at() calls below when a run stopped early.
    ASSERT_GE(enC.size(), 5);
    // Equal lists could still be wrong in the same way, so the values of the C run are checked
    // against fixed ones as well: one hour, a rate other than zero, and 15000 plus 21% giving
    // 18150.
    EXPECT_EQ(enC.at(1), QStringLiteral("TiempoEstimado=01:00"));
    EXPECT_NE(enC.at(2), QStringLiteral("VALORHORA_S_IVA=0,00"));
    EXPECT_TRUE(enC.at(3).startsWith(QStringLiteral("60|   3|1|1|"))) << enC.at(3).toStdString();
    EXPECT_EQ(enC.at(4), QStringLiteral("1120100002|15000|3150|18150"));
}

// A technician whose name carries "%1" gets the notice with the name as it is: no text from data
// reshapes the statement that writes it.
TEST_F(Grabacion, ATechniciansNameWithPercentSignsStillGetsItsNotice) {
    sqlite(QStringLiteral("UPDATE V_TA_TECNICOS SET NOMBRE = 'RODRIGUEZ 100%1 SRL' WHERE IDTECNICO = '   1'"));
    const qint64 avisos = estadistica();
    ASSERT_NO_FATAL_FAILURE(tipeaNuevaTarea());
    ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
    // Cleared after the check, so the empty list expected below speaks of the save alone.
    dlg->clear();
    bool fallo = true;
    const tasks::ResultadoGrabacion r = tasks::GrabaTarea(*p, true, fallo);
    ASSERT_TRUE(r.grabada);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(estadistica(), avisos + 1);
    // The condition is joined with + because the name itself contains %1: arg() would put the
    // order number inside the name and the count would be 0.
    EXPECT_EQ(estadistica(QStringLiteral("NroComprobante = '") + r.orden +
                          QStringLiteral("' AND TecnicoDestino = '   1' AND Tecnico1 = 'RODRIGUEZ 100%1 SRL'")),
              1);
}

// The other technician's notice names the state the save left the line in: a new line saved with a
// blank state box holds no state of its own ("Pendiente", not the ASIGNADA of the order's other
// line), and a movement the database refuses leaves the state it had, not the one typed.
TEST_F(Grabacion, TheNoticeNamesTheStateThatWasStored) {
    ASSERT_NO_FATAL_FAILURE(tipeaNuevaTarea());
    ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
    bool fallo = true;
    const QString ot = tasks::GrabaTarea(*p, true, fallo).orden;
    ASSERT_EQ(ot.size(), 13);
    // Counts this order's notices to technician '   1' that carry the given state. The
    // two-argument arg() replaces both marks in one pass, so neither value is searched for marks.
    auto avisos = [&](const char* estado) {
        return estadistica(QStringLiteral("NroComprobante = '%1' AND TecnicoDestino = '   1' AND Estado = '%2'")
                               .arg(ot, QString::fromLatin1(estado)));
    };
    EXPECT_EQ(avisos("ASIGNADA"), 1);
    // Adds a line with task 5 to the same order, with technician 1 as the other technician so that
    // a notice is due. Called under ASSERT_NO_FATAL_FAILURE, because an ASSERT in here returns
    // from the lambda and not from the test.
    auto otraTarea = [&](const QString& estado) {
        p->setTexto(QStringLiteral("SUCURSAL"), ot.mid(0, 4));
        p->setTexto(QStringLiteral("NUMERO"), ot.mid(4, 8));
        p->setTexto(QStringLiteral("LETRA"), ot.mid(12, 1));
        tasks::Campo_Valida(*p, QStringLiteral("LETRA"));
        p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("5"));
        tasks::Campo_Valida(*p, QStringLiteral("IdTarea"));
        p->setTexto(QStringLiteral("IDTecnico2"), QStringLiteral("1"));
        // Typed after the task code has been validated, so the state given here, blank included,
        // is the one that reaches ValidarTarea.
        p->setTexto(QStringLiteral("CodigoEstado"), estado);
        ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
        dlg->clear();
        ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada);
    };
    ASSERT_NO_FATAL_FAILURE(otraTarea(QString()));
    EXPECT_EQ(avisos("Pendiente"), 1);
    // Still 1: the notice of the first line is not counted again or rewritten.
    EXPECT_EQ(avisos("ASIGNADA"), 1);

    // Refuses the state movement and nothing else. The lambda still requires grabada to be true,
    // so the line is stored although its state is not.
    sqlite(QStringLiteral("CREATE TRIGGER sin_movimientos BEFORE INSERT ON V_MV_STATUS BEGIN SELECT RAISE(ABORT, "
                          "'movimientos cerrados'); END"));
    ASSERT_NO_FATAL_FAILURE(otraTarea(QStringLiteral("3")));
    EXPECT_TRUE(mensajes().join(QLatin1Char('\n')).contains(QStringLiteral("su estado no se registró")))
        << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(avisos("EN CURSO"), 0);
    // The refused 3 leaves the line without a state, as the blank one before it: "Pendiente" goes
    // from 1 to 2 and "EN CURSO" stays at 0.
    EXPECT_EQ(avisos("Pendiente"), 2);
    EXPECT_EQ(avisos("ASIGNADA"), 1);
}

// A refusal at the task row has to undo the whole save. The counts of orders, tasks, movements,
// calendar entries and notices, and the next number of the book, are taken first and must be the
// same afterwards.
TEST_F(Grabacion, AFailedSaveLeavesNoOrderOrTaskRowAndSaysWhy) {
    sqlite(QStringLiteral("CREATE TRIGGER falla_tarea BEFORE INSERT ON V_MV_CPTETAREAS BEGIN SELECT RAISE(ABORT, "
                          "'restriccion forzada'); END"));
    const qint64 ordenes = cuenta(QStringLiteral("V_MV_CPTE"));
    const qint64 tareas = cuenta(QStringLiteral("V_MV_CPTETAREAS"));
    const qint64 movimientos = cuenta(QStringLiteral("V_MV_STATUS"));
    const qint64 eventos = cuenta(QStringLiteral("CalendarEvents"));
    const qint64 avisos = estadistica();
    const QString libro = proximoNumeroOT();
    ASSERT_NO_FATAL_FAILURE(tipeaNuevaTarea());
    ASSERT_TRUE(tasks::ValidarTarea(*p));
    dlg->clear();
    // Starts false here, the reverse of the successful saves, so that true has to come from
    // GrabaTarea.
    bool fallo = false;
    const tasks::ResultadoGrabacion r = tasks::GrabaTarea(*p, true, fallo);
    EXPECT_FALSE(r.grabada);
    EXPECT_TRUE(fallo);
    EXPECT_TRUE(p->HayError);
    // Exactly one message, and it must carry the text raised by the trigger, so the operator sees
    // the database's reason.
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes().at(0).contains(QStringLiteral("restriccion forzada"))) << mensajes().at(0).toStdString();
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTE")), ordenes);
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTETAREAS")), tareas);
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_STATUS")), movimientos);
    EXPECT_EQ(cuenta(QStringLiteral("CalendarEvents")), eventos);
    EXPECT_EQ(estadistica(), avisos);
    EXPECT_EQ(proximoNumeroOT(), libro);
    // Nothing was cleared: the operator corrects and saves again.
    EXPECT_EQ(p->texto(QStringLiteral("IdTarea")), "3");
    // Eight zeros are the number part of the provisional order 999000000000X; a number taken by
    // the failed save would show here.
    EXPECT_EQ(p->texto(QStringLiteral("NUMERO")), "00000000");
}

// Planned tasks and worked hours are in separate tables whose IDs overlap, so an ID alone does not
// identify a row. MarcaDiario tells which kind the panel holds, and a save that ignored it would
// write over the planned task.
TEST_F(Grabacion, SavingLoadedWorkedHoursNeverChangesAPlannedTask) {
    // Worked-hours row 1 and planned task 1 share the ID.
    const QString antes = valor(QStringLiteral("SELECT DESCRIPCION || HORAS FROM V_MV_CPTETAREAS WHERE ID = 1")).toString();
    // The row type chooses the table that ID 1 is read from, V_MV_DIARIOS in this case.
    ASSERT_TRUE(tasks::AsignarDatos(*p, QStringLiteral("1"), TipoFila::Diario));
    EXPECT_TRUE(p->MarcaDiario);
    EXPECT_EQ(p->texto(QStringLiteral("VALORHORA_S_IVA")), "0");
    EXPECT_EQ(p->texto(QStringLiteral("CodigoEstado")), "");
    // Edit mode makes the save change the loaded row; the count of 1 further down shows that no
    // second row was added.
    p->ModoEdicion = true;
    p->setTexto(QStringLiteral("Descripcion"), QStringLiteral("Diagnostico con cliente presente"));
    p->setTexto(QStringLiteral("TiempoEstimado"), QStringLiteral("1:15"));
    bool fallo = true;
    ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
    // 1:15 is stored as 60 + 15 = 75 minutes.
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION || '|' || MINUTOS FROM V_MV_DIARIOS WHERE ID = 1")).toString(),
              "Diagnostico con cliente presente|75");
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION || HORAS FROM V_MV_CPTETAREAS WHERE ID = 1")).toString(), antes);
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_DIARIOS")), 1);

    // Hours recorded against a main task are a new worked-hours row; the task stays.
    ASSERT_TRUE(tasks::AsignarDatos(*p, QStringLiteral("2"), TipoFila::Tarea));
    EXPECT_FALSE(p->MarcaDiario);
    // Turns the loaded task into a new worked-hours entry: the mark is set and the time goes back
    // to 00:00, so the planned estimate is not recorded as time worked.
    tasks::LlamarTareasDiarias(*p, true);
    EXPECT_TRUE(p->MarcaDiario);
    EXPECT_EQ(p->texto(QStringLiteral("TiempoEstimado")), "00:00");
    p->setTexto(QStringLiteral("TiempoEstimado"), QStringLiteral("0:40"));
    // Read before the save, to compare the planned task with itself afterwards.
    const QString tarea2 = valor(QStringLiteral("SELECT DESCRIPCION || HORAS FROM V_MV_CPTETAREAS WHERE ID = 2")).toString();
    ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada);
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_DIARIOS")), 2);
    // The new row also gets ID 2, the same as the planned task, so the check that follows is a
    // real one. 0:40 is stored as 40 minutes.
    EXPECT_EQ(valor(QStringLiteral("SELECT MINUTOS || '|' || IDDIARIO || '|' || IDTECNICO FROM V_MV_DIARIOS WHERE ID = 2"))
                  .toString(),
              "40|2|   6");
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION || HORAS FROM V_MV_CPTETAREAS WHERE ID = 2")).toString(), tarea2);
}

TEST_F(Grabacion, LoadingAPlannedTaskFillsThePanel) {
    // Prepares the cases checked below: two technicians, a start at midnight and an additional
    // text that is not RTF but contains braces.
    sqlite(QStringLiteral(
        "UPDATE V_MV_CPTETAREAS SET IDTECNICO = '   1', IDTECNICO2 = '   2', FECHAESTINICIO = '2024-03-15 00:00:00', "
        "DESCRIPCIONADICIONAL = 'Revisar {tablero}' WHERE ID = 2"));
    // Sixty characters, more than the panel's box keeps; 49 of them are expected after loading.
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET SOLICITANTE = ? WHERE IDCOMPROBANTE = '000100000001X'"),
           {QString(60, QLatin1Char('s'))});
    ASSERT_TRUE(tasks::AsignarDatos(*p, QStringLiteral("2"), TipoFila::Tarea));
    EXPECT_EQ(p->IdTareaCargada, "2");
    EXPECT_EQ(p->texto(QStringLiteral("SUCURSAL")) + p->texto(QStringLiteral("NUMERO")) + p->texto(QStringLiteral("LETRA")),
              "000100000001X");
    EXPECT_EQ(p->texto(QStringLiteral("FECHA")), "15/03/2024");
    // A start at 00:00:00 is taken as a date without a time, so the hour box stays empty and does
    // not show midnight.
    EXPECT_EQ(p->texto(QStringLiteral("HoraInicio")), "");
    // The stored 90 minutes are shown as 01:30, and the up-down control must hold the same 90.
    EXPECT_EQ(p->texto(QStringLiteral("TiempoEstimado")), "01:30");
    EXPECT_EQ(p->QzArribaAbajoValor, 90);
    EXPECT_EQ(p->lblTecnico, "JUAN PEREZ y CARLOS RODRIGUEZ");
    EXPECT_EQ(p->texto(QStringLiteral("Solicitante")).size(), 49);
    EXPECT_EQ(p->Prioridad, 2);
    EXPECT_EQ(p->texto(QStringLiteral("CodigoEstado")).trimmed(), "3");
    EXPECT_EQ(p->lblEstado, "EN CURSO");
    EXPECT_FALSE(p->Timer1); // a loaded task is never shown as running
    // Braces group text in RTF, so plain text read as RTF would lose them; they have to come
    // through as typed.
    EXPECT_EQ(p->rtxtFields()->toPlainText(), "Revisar {tablero}");

    // A row that is not there any more clears the panel and the loaded ID.
    EXPECT_FALSE(tasks::AsignarDatos(*p, QStringLiteral("999"), TipoFila::Tarea));
    EXPECT_EQ(p->IdTareaCargada, "");
    EXPECT_EQ(p->texto(QStringLiteral("IdTarea")), "");
    EXPECT_EQ(p->texto(QStringLiteral("NUMERO")), "");
}

// Goes through the three outcomes in turn: nothing loaded, the question answered No, and the
// question answered Yes. The changes announced are collected during all three, so the single
// notice expected at the end also shows that the first two announced nothing.
TEST_F(Grabacion, DeletingRemovesExactlyTheTaskRowAndTellsIt) {
    std::vector<base::Cambios> avisos;
    // The lambda writes to a local vector, so the connection is cut by hand further down, before
    // the vector goes away.
    const auto c = QObject::connect(&base::Avisos::Hub(), &base::Avisos::Cambiaron,
                                    [&](const base::Cambios& cambios) { avisos.push_back(cambios); });
    dlg->clear();
    EXPECT_FALSE(tasks::EliminarTarea(*p));
    EXPECT_EQ(mensajes(),
              QStringList{"Aviso al Usuario|No ha seleccionado ninguna tarea para eliminar o la tarea actual aun no ha "
                          "sido guardada"});

    const qint64 tareas = cuenta(QStringLiteral("V_MV_CPTETAREAS")), diarios = cuenta(QStringLiteral("V_MV_DIARIOS")),
                 movimientos = cuenta(QStringLiteral("V_MV_STATUS"));
    ASSERT_TRUE(tasks::AsignarDatos(*p, QStringLiteral("2"), TipoFila::Tarea));
    // The answer is queued before the call, because the question is asked and answered inside
    // EliminarTarea.
    dlg->queueAnswer(base::vb::No);
    EXPECT_FALSE(tasks::EliminarTarea(*p));
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTETAREAS")), tareas);
    dlg->clear();
    dlg->queueAnswer(base::vb::Yes);
    EXPECT_TRUE(tasks::EliminarTarea(*p));
    EXPECT_EQ(mensajes(), QStringList{"Atención|¿Está seguro de querer eliminar la tarea actual?"});
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTETAREAS")), tareas - 1);
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("ID = 2")), 0);
    // Worked hours and state movements keep their rows: deleting a planned line does not cascade
    // to them.
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_DIARIOS")), diarios);
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_STATUS")), movimientos);
    EXPECT_EQ(p->IdTareaCargada, "");
    // The delete is told, once, naming the planned line (not the worked hours of the same ID) and
    // its order: every page and window holding them reads them again.
    entregaAvisos();
    QObject::disconnect(c);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_TRUE(avisos.front().Toca(data::cambio::Tarea, QStringLiteral("2")));
    EXPECT_FALSE(avisos.front().Toca(data::cambio::Diario));
    EXPECT_TRUE(avisos.front().Toca(data::cambio::Orden, QStringLiteral("000100000001X")));
}

TEST_F(Grabacion, OrderAmounts) {
    // Tax and total start at 999, a wrong value on purpose, so amounts left untouched would be
    // noticed.
    sqlite(QStringLiteral(
        "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, ALICIVA, IMPORTEINSUMOS, IMPORTEOTROSCONCEPTOS, "
        "IMPORTEIVA, IMPORTE) VALUES ('OT', '000100000077X', 0, 21, 0, 0, 999, 999)"));
    // Three lines of 100, 200 and 50, with sequences 1 to 3.
    for (const auto& [s, v] : {std::pair{1, 100}, std::pair{2, 200}, std::pair{3, 50}})
        sqlite(
            QStringLiteral("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, SECUENCIA, DESCRIPCION, VALORHORA_S_IVA) VALUES "
                           "('OT', '000100000077X', ?, ?, ?)"),
            {s, QStringLiteral("tarea %1").arg(s), v});
    ASSERT_TRUE(tasks::ActualizaImportesOT(QStringLiteral("000100000077X")));
    const QString fila =
        valor(QStringLiteral("SELECT IMPORTESERVICIOS || '|' || IMPORTE_S_IVA || '|' || IMPORTEIVA || '|' || "
                             "NETOGRAVADO || '|' || IMPORTE || '|' || COMENTARIOS FROM V_MV_CPTE WHERE IDCOMPROBANTE "
                             "= '000100000077X'"))
            .toString();
    // 100 + 200 + 50 is 350 net; 21% of it is 73.5, and the total is 423.5. Supplies and other
    // items are 0, so net and services agree. The order's comment becomes the description of the
    // line with the highest sequence.
    EXPECT_EQ(fila, "350|350|73.5|350|423.5|tarea 3");
    // An order without task rows keeps its amounts.
    EXPECT_FALSE(tasks::ActualizaImportesOT(QStringLiteral("000100000088X")));
}

// An order and its task lines stored right-aligned ("  OT") by another program of the suite: the
// lines' amounts are summed into that order, and no other row changes.
TEST_F(Grabacion, AnOrderStoredRightAlignedGetsItsAmounts) {
    sqlite(QStringLiteral(
        "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, ALICIVA, IMPORTEINSUMOS, IMPORTEOTROSCONCEPTOS, "
        "IMPORTEIVA, IMPORTE) VALUES ('  OT', '000100000078X', 0, 21, 0, 0, 999, 999)"));
    for (const auto& [s, v] : {std::pair{1, 100}, std::pair{2, 200}, std::pair{3, 50}})
        sqlite(
            QStringLiteral("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, SECUENCIA, DESCRIPCION, VALORHORA_S_IVA) VALUES "
                           "('  OT', '000100000078X', ?, ?, ?)"),
            {s, QStringLiteral("tarea %1").arg(s), v});
    const QStringList tablas = {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS")};
    // Taken after the inserts, so the differences below come from the recalculation alone.
    const auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    ASSERT_TRUE(tasks::ActualizaImportesOT(QStringLiteral("000100000078X")));
    EXPECT_EQ(valor(QStringLiteral("SELECT IMPORTESERVICIOS || '|' || IMPORTE_S_IVA || '|' || IMPORTEIVA || '|' || "
                                   "NETOGRAVADO || '|' || IMPORTE || '|' || COMENTARIOS FROM V_MV_CPTE WHERE "
                                   "IDCOMPROBANTE = '000100000078X'"))
                  .toString(),
              "350|350|73.5|350|423.5|tarea 3");
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    // The lines are read but not written, and one single order changes.
    EXPECT_EQ(d.tablas(), QStringList{QStringLiteral("V_MV_CPTE")}) << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTE")), 1) << d.texto().toStdString();
}

// Covers the provisional order in three situations: the insert is refused, it works and is then
// repeated, and the final-consumer account is not configured. The row is deleted before the first
// and the last, so that the call cannot simply find it there.
TEST_F(Grabacion, ThePlaceholderOrderIsCreatedOnceOrStopsWithAMessage) {
    sqlite(QStringLiteral("DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = '999000000000X'"));
    sqlite(
        QStringLiteral("CREATE TRIGGER falla_orden BEFORE INSERT ON V_MV_CPTE BEGIN SELECT RAISE(ABORT, 'sin lugar'); END"));
    dlg->clear();
    EXPECT_FALSE(tasks::PreparaOrdenTarea(*p));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes().at(0).contains(QStringLiteral("No se pudo crear la orden de trabajo provisoria")))
        << mensajes().at(0).toStdString();
    // After the refusal the panel stays blank and does not show the key of an order that does not
    // exist.
    EXPECT_EQ(p->texto(QStringLiteral("SUCURSAL")), "");

    sqlite(QStringLiteral("DROP TRIGGER falla_orden"));
    EXPECT_TRUE(tasks::PreparaOrdenTarea(*p));
    // The second call finds the row the first one made; the count below stays at 1.
    EXPECT_TRUE(tasks::PreparaOrdenTarea(*p));
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTE"), QStringLiteral("IDCOMPROBANTE = '999000000000X'")), 1);
    EXPECT_EQ(p->texto(QStringLiteral("IdTarea")), "6"); // the default task, validated
    EXPECT_EQ(p->texto(QStringLiteral("Descripcion")), "DIAGNOSTICO Y PRESUPUESTO");
    EXPECT_EQ(p->texto(QStringLiteral("FECHA")), "10/03/26");
    // The customer's account can be typed, since the provisional order is where a new task gets
    // its customer.
    EXPECT_TRUE(p->campo(QStringLiteral("CUENTA"))->Habilitado);

    sqlite(QStringLiteral("DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = '999000000000X'"));
    sqlite(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '' WHERE CLAVE = 'CuentaConsunmidorFinal'"));
    // The configuration is held in memory, so it is dropped for the emptied account to be read
    // from the table.
    data::resetConfiguracion();
    dlg->clear();
    // With the row deleted and no trigger left, the refusal comes from the missing account, and
    // the one message tells the operator which setting to fill in.
    EXPECT_FALSE(tasks::PreparaOrdenTarea(*p));
    EXPECT_EQ(mensajes(),
              QStringList{"Aviso al Usuario|Debe informar la Cuenta de Consumidor Final en la Configuración del Sistema "
                          "Solapa Ventas!!!\r\nRevise la configuración y vuelva a intentarlo"});
}

} // namespace
