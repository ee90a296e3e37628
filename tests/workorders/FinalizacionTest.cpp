// Finishing of orders and tasks: one transaction, the refusals, the requirement check, and an order
// already closed keeping its closing.
#include "OrdenesFixture.h"

#include "base/Dialogs.h"
#include "base/ScriptedDialogs.h"
#include "data/ModConfiguracion.h"
#include "workorders/ABM_Varios.h"

#include <gtest/gtest.h>

using namespace ABM_Varios;

namespace ordenestest {
namespace finalizacion {

// Runs OtFinalizaTareas against the sample database and reads back what it left in the order, its
// task lines, the diary and the state movements. Most tests build an order with orden and tarea,
// close it through the finaliza helper, then compare rows, the message and the returned date.
// Tests that need the count of finished lines or a closing state call the function directly. Dates
// left empty come from the fixture's clock, 14/12/26 10:30. Where a run must write nothing, the
// proof is either zero counts or a before-and-after picture of the tables.
const QString OT = QStringLiteral("000200000020X");

class Finalizacion : public OrdenesFixture {
protected:
    // The function under test takes its arguments by reference and may change them, so the values
    // are copied into locals first. With both arguments empty the whole order is finished; a task
    // code or a row id narrows it to one line. The document complement is passed as "0".
    bool finaliza(const QString& idTarea = QString(), const QString& id = QString(), QString fecha = QString(),
                  bool sinAviso = false) {
        QString tc = "OT", ot = OT, comp = "0", tarea = idTarea, fila = id;
        // Cleared on each call so a refusal's text from an earlier run cannot pass for this one's.
        mensaje.clear();
        // Goes in as the requested date and comes back as the date used: empty returns "14/12/26
        // 10:30", and "12/12/2026" returns "12/12/26 10:30".
        fechaFin = fecha;
        return OtFinalizaTareas(tc, ot, comp, mensaje, tarea, fila, fechaFin, sinAviso);
    }
    // Counts only this order's rows, so what the sample database already holds does not disturb
    // the figures.
    qint64 diarios() { return cuenta("V_MV_DIARIOS", "IDCOMPROBANTE = '" + OT + "'"); }
    qint64 movimientos() { return cuenta("V_MV_STATUS", "IDCOMPROBANTE = '" + OT + "'"); }
    // Results of the latest finaliza call, read by the tests after it returns.
    QString mensaje, fechaFin;
};

TEST_F(Finalizacion, OrdenConTareasAbiertasEnUnaTransaccion) {
    orden(OT);
    // Added as 5, 1, 3 on purpose: the diary below comes out as 1, 3, 5, which shows that lines
    // are closed by task code and not in the order they were added.
    tarea(OT, "   5", 45);
    tarea(OT, "   1", 90);
    tarea(OT, "   3", 60);
    ASSERT_TRUE(finaliza()) << mensaje.toStdString();
    EXPECT_EQ(fechaFin, "14/12/26 10:30");
    EXPECT_EQ(diarios(), 3);
    // Sorting by ID gives the order of writing, so diary numbers 2, 3, 4 must follow task codes 1,
    // 3, 5. The diary's user is CRODRIGUEZ, while the movements further down carry the session's
    // JPEREZ.
    EXPECT_EQ(valor("SELECT group_concat(trim(IDTAREA) || ':' || MINUTOS || ':' || IDDIARIO || ':' || USUARIO || ':' || "
                    "IDTECNICO || ':' || IDTECNICO2 || ':' || MATRICULA, ',') FROM (SELECT * FROM V_MV_DIARIOS WHERE "
                    "IDCOMPROBANTE = ? ORDER BY ID)",
                    {OT})
                  .toString(),
              "1:90:2:CRODRIGUEZ:   2:   3:AB-123-CD,3:60:3:CRODRIGUEZ:   2:   3:AB-123-CD,"
              "5:45:4:CRODRIGUEZ:   2:   3:AB-123-CD");
    EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '" + OT +
                                            "' AND FECHAREALFIN = '2026-12-14 10:30:00' AND "
                                            "IDESTADO = '   5'"),
              3);
    EXPECT_EQ(valor("SELECT FINALIZADA || '|' || FECHAFINALIZACION FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {OT}).toString(),
              "1|2026-12-14 10:30:00");
    // The order's movement, and one of each line closed with it, so that each line holds the
    // finished state as its own; all dated with the order's end.
    EXPECT_EQ(valor("SELECT group_concat(IDESTADO || '|' || trim(IDTAREA) || '|' || OBSERVACIONES || '|' || USUARIO || "
                    "'|' || FECHAHORA, ',') FROM (SELECT * FROM V_MV_STATUS WHERE IDCOMPROBANTE = ? ORDER BY "
                    "FechaHora_Grabacion)",
                    {OT})
                  .toString(),
              "   5|1|FINALIZADA|JPEREZ|2026-12-14 10:30:00,   5|3|FINALIZADA|JPEREZ|2026-12-14 10:30:00,"
              "   5|5|FINALIZADA|JPEREZ|2026-12-14 10:30:00,   5||FINALIZADA|JPEREZ|2026-12-14 10:30:00");
    // EstadoActual can fall back to the order's movement when a line has none, so this check alone
    // would not prove that each line got its own; the list of movements above does.
    for (const char* t : {"1", "3", "5"}) EXPECT_EQ(ABM_Varios::EstadoActual("OT", OT, t, 0).trimmed(), "5") << t;
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(Finalizacion, Rechazos) {
    struct Caso {
        bool existe, anulada, finalizada;
        const char* mensaje;
    };
    // The last row sets both flags: an order both annulled and finished is refused as finished, so
    // that test has to win over the annulled one.
    const Caso casos[] = {
        {false, false, false, "La Orden de Trabajo informada es inexistente!"},
        {true, true, false, "La Orden de Trabajo informada fue anulada previamente!!!"},
        {true, false, true, "La Orden de Trabajo informada fue finalizada, no se pueden cargar datos"},
        {true, true, true, "La Orden de Trabajo informada fue finalizada, no se pueden cargar datos"},
    };
    for (const Caso& c : casos) {
        sqlite("DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {OT});
        sqlite("DELETE FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ?", {OT});
        if (c.existe) orden(OT, c.anulada, c.finalizada);
        // The line is added even when the order does not exist, so there is always an open line
        // that a missed refusal would close.
        tarea(OT, "   1");
        EXPECT_FALSE(finaliza());
        EXPECT_EQ(mensaje, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(diarios(), 0);
        EXPECT_EQ(movimientos(), 0);
        EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '" + OT + "' AND FECHAREALFIN IS NOT NULL"), 0);
    }
}

TEST_F(Finalizacion, UnaOrdenYaCerradaConservaSuCierreAunConFila) {
    orden(OT, false, true);
    sqlite("UPDATE V_MV_CPTE SET FECHAFINALIZACION = '2026-11-02 18:00:00' WHERE IDCOMPROBANTE = ?", {OT});
    const qint64 id = tarea(OT, "   1");
    // Naming the row lets a line be closed inside an order already finished, which a call for the
    // whole order refuses. The line takes the date given here, and the order must keep its
    // November one.
    ASSERT_TRUE(finaliza("1", QString::number(id), "12/12/26 09:15")) << mensaje.toStdString();
    EXPECT_EQ(fechaFin, "12/12/26 09:15");
    EXPECT_EQ(valor("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = ?", {id}).toString(), "2026-12-12 09:15:00");
    EXPECT_EQ(valor("SELECT FECHAFINALIZACION FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {OT}).toString(),
              "2026-11-02 18:00:00");
    EXPECT_EQ(movimientos(), 1);
}

TEST_F(Finalizacion, ModoTareaCierraLaOrdenConSuUltimaTarea) {
    orden(OT);
    tarea(OT, "   1");
    tarea(OT, "   2");
    // The code is passed trimmed although the line stores it padded as "   1". A date without a
    // time takes the clock's time, 10:30, unlike GrabarMovimientoEstado, which stores midnight for
    // such a date.
    ASSERT_TRUE(finaliza("1", QString(), "12/12/2026"));
    EXPECT_EQ(fechaFin, "12/12/26 10:30");
    EXPECT_EQ(valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {OT}).toInt(), 0);
    EXPECT_EQ(movimientos(), 0);

    // With the setting the order stays open but its movement is recorded.
    ModGlobal::GrabaDfg("OTNoFinalizarConTarea", "si");
    ASSERT_TRUE(finaliza("2"));
    EXPECT_EQ(valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {OT}).toInt(), 0);
    EXPECT_EQ(movimientos(), 1);
    ModGlobal::GrabaDfg("OTNoFinalizarConTarea", "NO");
    sqlite("UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = NULL WHERE IDCOMPROBANTE = ? AND IDTAREA = '   2'", {OT});
    ASSERT_TRUE(finaliza("2"));
    EXPECT_EQ(valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {OT}).toInt(), 1);
    EXPECT_EQ(movimientos(), 2);
}

TEST_F(Finalizacion, UnDatoExigidoQueFaltaNoDejaNadaEscrito) {
    orden(OT);
    // Task type 2 asks for three data: presentation date, file number and delivery date. Type 1
    // gets a 0 and a NULL below, and both mean that nothing is asked.
    sqlite("UPDATE V_TA_TAREAS SET pidefhpresentacion = 1, pidenroexp = 1, pidefhentrega = 1 WHERE IDTAREA = '   2'");
    sqlite("UPDATE V_TA_TAREAS SET pidefhemision = 0, pidenroexp = NULL WHERE IDTAREA = '   1'");
    tarea(OT, "   1");
    const qint64 segunda = tarea(OT, "   2");
    tarea(OT, "   3");
    // A file number made of blanks counts as missing, while the presentation date is filled in.
    // Two of the three data are therefore reported, each on its own line after a line break.
    sqlite("UPDATE V_MV_CPTETAREAS SET NROEXP = '   ', FHPRESENTACION = '2026-12-01 00:00:00' WHERE ID = ?", {segunda});
    EXPECT_FALSE(finaliza());
    EXPECT_EQ(mensaje, QStringLiteral("\r\nDebe completar el número de expediente de la tarea    2 REPARACION DE EQUIPO "
                                      "DE REFRIGERACION COMERCIAL\r\nDebe completar la fecha de entrega de la tarea    2 "
                                      "REPARACION DE EQUIPO DE REFRIGERACION COMERCIAL"));
    EXPECT_EQ(diarios(), 0);
    EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '" + OT + "' AND FECHAREALFIN IS NOT NULL"), 0);
    EXPECT_EQ(valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {OT}).toInt(), 0);
}

// Records, at each question, whether a transaction was open on the shared connection.
class DialogosQueMiran : public base::ScriptedDialogs {
public:
    int MsgBox(const QString& prompt, int flags, const QString& title) override {
        // The level is taken before the base class answers, while the caller is still waiting.
        // Without a connection it counts as 0.
        niveles << (data::gBaseDatos().gCnn ? data::gBaseDatos().gCnn->TransactionLevel() : 0);
        return base::ScriptedDialogs::MsgBox(prompt, flags, title);
    }
    QList<int> niveles;
};

TEST_F(Finalizacion, NingunaPreguntaConLaTransaccionAbiertaYUnFalloDeshaceTodo) {
    auto propio = std::make_unique<DialogosQueMiran>();
    // Ownership passes to setDialogs on the next line, so the plain pointer is kept to queue
    // answers and read the questions.
    auto* d = propio.get();
    auto previo = base::setDialogs(std::move(propio));
    orden(OT);
    tarea(OT, "   1", 60, "2026-12-01 10:00:00"); // already finished: a notice
    tarea(OT, "   2");
    tarea(OT, "   3");
    sqlite("CREATE TRIGGER TR_FALLA BEFORE INSERT ON V_MV_DIARIOS WHEN NEW.IDTAREA = '   3' "
           "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    // Answers the error dialog, so the run gives up instead of trying again.
    d->queueAnswer(base::vb::Abort);
    EXPECT_FALSE(finaliza());
    EXPECT_EQ(diarios(), 0);
    EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '" + OT + "' AND FECHAREALFIN IS NOT NULL"), 1);
    EXPECT_EQ(movimientos(), 0);
    ASSERT_EQ(d->questions().size(), 1); // the error dialog; the notice of a run that was undone is not shown
    EXPECT_TRUE(d->questions()[0].prompt.contains("disco lleno"));

    // Retry after the cause is gone: the whole run is stored, and the notice comes after it.
    sqlite("DROP TRIGGER TR_FALLA");
    d->clear();
    d->niveles.clear();
    EXPECT_TRUE(finaliza());
    EXPECT_EQ(diarios(), 2);
    ASSERT_EQ(d->questions().size(), 1);
    EXPECT_TRUE(d->questions()[0].prompt.startsWith("La tarea ya se encuentra finalizada, fecha de finalizacion:"));
    for (int n : d->niveles) EXPECT_EQ(n, 0);
    // Puts the earlier dialogs back for the fixture; d must not be used after this.
    base::setDialogs(std::move(previo));
}

TEST_F(Finalizacion, LecturaDeMantenimiento) {
    QVariantList recibido;
    int llamadas = 0;
    setRegistrarLecturaMantenimiento([&](const QString& c, const QString& f, qint64 hs, bool solo, const QString&) {
        ++llamadas;
        recibido = {c, f, hs, solo};
    });
    orden(OT);
    // Kilometres are enough for the reading to be reported, even with an empty CODIGOMANT.
    sqlite("UPDATE V_MV_CPTE SET KM = 120, CODIGOMANT = '' WHERE IDCOMPROBANTE = ?", {OT});
    ASSERT_TRUE(finaliza());
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(recibido, (QVariantList{"", "14/12/26 10:30", qint64(0), false}));

    // Hours without kilometres are not reported while CODIGOMANT is empty, so the counter stays at
    // 1. FINALIZADA goes back to 0 because a finished order would be refused.
    sqlite("UPDATE V_MV_CPTE SET KM = 0, HS = 300, CODIGOMANT = '', FINALIZADA = 0 WHERE IDCOMPROBANTE = ?", {OT});
    ASSERT_TRUE(finaliza());
    EXPECT_EQ(llamadas, 1);

    // The same case with a code is reported, and the hours are rounded, not cut: 300.6 arrives as
    // 301.
    sqlite("UPDATE V_MV_CPTE SET KM = NULL, HS = 300.6, CODIGOMANT = 'EQ-0001', FINALIZADA = 0 WHERE IDCOMPROBANTE = ?",
           {OT});
    ASSERT_TRUE(finaliza());
    EXPECT_EQ(llamadas, 2);
    EXPECT_EQ(recibido.at(0).toString(), "EQ-0001");
    EXPECT_EQ(recibido.at(2).toLongLong(), 301);
}

// Work finished elsewhere after the caller read it (another workstation, the finished view): each
// way of reaching it finishes nothing and writes nothing, and says how many lines it finished.
TEST_F(Finalizacion, LoYaFinalizadoNoEscribeNada) {
    struct Caso {
        const char* modo;
        bool ordenCerrada;
        bool porTarea, conId;
    };
    const Caso casos[] = {
        {"task row, order open with another open task", false, true, true},
        {"task code, order open with another open task", false, true, false},
        {"task row, order closed", true, true, true},
        {"whole order by row, order closed", true, false, true},
    };
    for (const Caso& c : casos) {
        sqlite("DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {OT});
        sqlite("DELETE FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ?", {OT});
        orden(OT, false, c.ordenCerrada);
        const qint64 hecha = tarea(OT, "   1", 60, "2026-12-01 12:00:00");
        // A second open line keeps the order open, so an unchanged order cannot be put down to its
        // having been closed before.
        if (!c.ordenCerrada) tarea(OT, "   2");
        // Taken after the set-up, so only what the call itself writes can show as a difference.
        const auto antes = foto();
        QString tc = "OT", ot = OT, comp = "0", idTarea = c.porTarea ? "1" : "",
                id = c.conId ? QString::number(hecha) : QString(), fin = "14/12/26 10:00";
        // Starts at -1 so that the 0 expected below must have been written by the function.
        int finalizadas = -1;
        dlg->clear();
        ASSERT_TRUE(OtFinalizaTareas(tc, ot, comp, mensaje, idTarea, id, fin, false, &finalizadas)) << c.modo;
        EXPECT_EQ(finalizadas, 0) << c.modo;
        const auto d = cambiosDesde(antes);
        EXPECT_TRUE(d.ninguno()) << c.modo << "\n" << d.texto().toStdString();
        ASSERT_EQ(dlg->questions().size(), 1) << c.modo;
        EXPECT_TRUE(dlg->questions()[0].prompt.startsWith("La tarea ya se encuentra finalizada")) << c.modo;
    }
}

// Closing through a "T" state (a cancellation): no worked hours for work nobody did, the lines closed
// in that state, and no movement added after the operator's.
TEST_F(Finalizacion, CierrePorCancelacionNoRegistraTrabajo) {
    orden(OT);
    tarea(OT, "   1", 90);
    const qint64 hecha = tarea(OT, "   2", 30, "2026-12-01 12:00:00");
    const auto antes = foto();
    QString tc = "OT", ot = OT, comp = "0", idTarea, id, fin;
    int finalizadas = -1;
    // The last argument is the closing state, "6", which the catalogue holds as a cancellation.
    ASSERT_TRUE(OtFinalizaTareas(tc, ot, comp, mensaje, idTarea, id, fin, true, &finalizadas, "6"))
        << mensaje.toStdString();
    EXPECT_EQ(finalizadas, 1);
    // V_MV_DIARIOS is missing from the list of changed tables, and that is the proof that no
    // worked hours were stored.
    const auto d = cambiosDesde(antes);
    // Each line holds the state it was given as its own (none had a closing state of its own); no
    // movement closes the order after the operator's.
    EXPECT_EQ(d.tablas(), (QStringList{"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_STATUS"})) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("V_MV_STATUS"), 2) << d.texto().toStdString();
    EXPECT_EQ(cuenta("V_MV_STATUS", "IDCOMPROBANTE = '" + OT + "' AND trim(IDTAREA) = ''"), 0);
    EXPECT_EQ(ABM_Varios::EstadoActual("OT", OT, "1", 0).trimmed(), "6");
    EXPECT_EQ(valor("SELECT FINALIZADA || '|' || FECHAFINALIZACION FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {OT}).toString(),
              "1|2026-12-14 10:30:00");
    EXPECT_EQ(valor("SELECT group_concat(IDESTADO || '|' || FECHAREALFIN, ',') FROM (SELECT * FROM V_MV_CPTETAREAS "
                    "WHERE IDCOMPROBANTE = ? ORDER BY ID)",
                    {OT})
                  .toString(),
              "   6|2026-12-14 10:30:00,   6|2026-12-01 12:00:00");
    EXPECT_NE(hecha, 0);
}

} // namespace finalizacion
} // namespace ordenestest
