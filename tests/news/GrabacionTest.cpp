// Saving a news record: the rows a new record, an edit and a follow-up write (number per business
// unit, priority of a finishing state, memo, calendar entry, maintained unit), the refusals, and a
// failure that leaves nothing written.
#include "NovedadesFixture.h"

#include "news/Novedades.h"

#include <gtest/gtest.h>

using namespace newstest;
using news::Novedad;

namespace {

// Drives news::GrabaNovedad against a test database and reads back with SQL what the save left
// there. The fixture adds one maintained unit, EQ-001, before each test, and nueva() builds a
// record that saves as it stands, so a test changes just the fields it is about. The save's result
// carries the ID that campo() uses to read single columns of the record, while valor() and
// cuenta() look at the memo, calendar and unit tables.
class GrabaNovedad : public NovedadesFixture {
protected:
    void SetUp() override {
        NovedadesFixture::SetUp();
        // Later checks depend on these values: 100 hours must become 120 after a good save and
        // stay 100 after a failed one. The columns not listed here start as Null.
        sqlite(
            "INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, CUENTA, DESCRIPCION, HsActuales, HsMantenimiento, HsSemanales, "
            "HsMantenimientoEsp, FhUltimoMantenimiento) VALUES ('EQ-001', '1120100001', 'Split 3000 frigorias', 100, 250, "
            "40, 1000, '2026-01-01 00:00:00')");
    }
    // Dates are day first and the codes unpadded, as typed. No maintenance code, addressee or
    // follow-up is set, so a plain save writes none of those rows.
    Novedad nueva() {
        Novedad n;
        n.Fecha = QStringLiteral("10/03/2026");
        n.Hora = QStringLiteral("11:30");
        n.Cuenta = QStringLiteral("1120100001");
        n.IdTarea = QStringLiteral("1");
        n.Detalle = QStringLiteral("El cliente pidió revisar el equipo del 1° piso");
        n.CodigoEstado = QStringLiteral("1");
        n.OpcionPrioridad = 1;
        n.Inicio = n.Fin = n.Tiempo = QStringLiteral("00:00:00");
        return n;
    }
    // The column name is joined into the statement because a placeholder can bind only a value;
    // pass fixed names here.
    QVariant campo(const QString& col, const QString& id) {
        return valor(QStringLiteral("SELECT ") + col + QStringLiteral(" FROM MV_AGENDANOVEDADES WHERE ID = ?"), {id});
    }
};

TEST_F(GrabaNovedad, NewRecordWithMemoFollowUpAndUnit) {
    Novedad n = nueva();
    // The apostrophe tells the two texts apart: the record's detail loses it, the memo keeps it.
    n.Detalle = QStringLiteral("Revisar el equipo de D'Angelo; llamar antes");
    n.Para = QStringLiteral("MGOMEZ");
    n.CodigoEstado = QStringLiteral("5"); // FINALIZADA, type "F": stored as priority 4
    n.Inicio = QStringLiteral("11:00:05");
    n.Fin = QStringLiteral("11:20:00");
    n.Tiempo = QStringLiteral("00:19:55");
    n.CodigoMant = QStringLiteral("EQ-001");
    // The braces fill the fields by position and all of them are texts, so a changed order would
    // still compile. 120 goes to HsActuales, 14/04/2026 to FhProximoMantenimiento, 15/06/2026 to
    // FhProximoMantenimientoEsp, and the empty seventh one is FhUltimoMantenimientoEsp.
    n.Unidad = {"120", "250", "40", "01/03/2026", "14/04/2026", "1000", "", "15/06/2026"};
    n.ConceptoNuevo = QStringLiteral("Volver a medir la presión del equipo");
    n.FechaNueva = QStringLiteral("17/03/2026");
    n.HoraNueva = QStringLiteral("09:15");
    // This login names the agenda of the calendar entry. The record's USUARIO does not come from
    // it and is still ADMIN below.
    data::gBaseDatos().gUsuario = QStringLiteral("EMPRESA");

    // The qualifier is needed: inside the test the bare name would mean the fixture class.
    const news::ResultadoGrabacion r = news::GrabaNovedad(n);
    ASSERT_TRUE(r.Grabada) << r.Mensaje.toStdString();
    EXPECT_EQ(r.Numero, "1");
    EXPECT_EQ(r.NumeroSeguimiento, "2");
    EXPECT_EQ(campo("FECHAHORA", r.ID).toString(), "2026-03-10 11:30:00");
    EXPECT_EQ(campo("DETALLE", r.ID).toString(), "Revisar el equipo de DAngelo; llamar antes");
    EXPECT_EQ(campo("PRIORIDAD", r.ID).toInt(), 4);
    // Codes are stored right-aligned in four characters, so the typed "1" comes back with three
    // blanks before it.
    EXPECT_EQ(campo("IDTAREA", r.ID).toString(), "   1");
    EXPECT_EQ(campo("CodigoEstado", r.ID).toString(), "   5");
    EXPECT_EQ(campo("USUARIO", r.ID).toString(), "ADMIN");
    EXPECT_EQ(campo("Unegocio", r.ID).toString(), "   1");
    EXPECT_EQ(campo("INICIO", r.ID).toString(), "11:00:05");
    EXPECT_EQ(campo("FIN", r.ID).toString(), "11:20:00");
    EXPECT_EQ(campo("TIEMPO", r.ID).toString(), "00:19:55");
    EXPECT_EQ(campo("ADJUNTO", r.ID).toString(), "");

    // Two memos (record and follow-up), the detail as typed, the option's word in the subject.
    EXPECT_EQ(cuenta("MV_AGENDAMEMO"), 2);
    EXPECT_EQ(valor("SELECT Mensaje FROM MV_AGENDAMEMO LIMIT 1").toString(), "Revisar el equipo de D'Angelo; llamar antes");
    // The operator's option 1 gives the word Alta, although the finishing state made the stored
    // priority 4.
    EXPECT_EQ(valor("SELECT Asunto FROM MV_AGENDAMEMO LIMIT 1").toString(), "Nueva Novedad (Prioridad: Alta)");
    EXPECT_EQ(valor("SELECT Para FROM MV_AGENDAMEMO LIMIT 1").toString(), "MGOMEZ");

    // The follow-up: a new record with the concept, and its calendar entry in the login's agenda.
    EXPECT_EQ(valor("SELECT DETALLE FROM MV_AGENDANOVEDADES WHERE Numero = 2").toString(),
              "Volver a medir la presión del equipo");
    EXPECT_EQ(valor("SELECT FECHAHORA FROM MV_AGENDANOVEDADES WHERE Numero = 2").toString(), "2026-03-17 09:15:00");
    // The entry points to the follow-up by its number, 2, and takes the account from the first
    // record.
    EXPECT_EQ(cuenta("CalendarEvents", "TC = 'NVDD' AND IdComprobante = '2' AND NombreAgenda = 'EMPRESA' AND "
                                       "StartDateTime = '2026-03-17 09:15:00' AND Cuenta = '1120100001'"),
              1);

    // The unit: typed values, the empty field left as it was.
    EXPECT_DOUBLE_EQ(valor("SELECT HsActuales FROM V_MA_MANTENIMIENTOS WHERE CODIGO = 'EQ-001'").toDouble(), 120);
    EXPECT_EQ(valor("SELECT FhProximoMantenimiento FROM V_MA_MANTENIMIENTOS WHERE CODIGO = 'EQ-001'").toString(),
              "2026-04-14 00:00:00");
    EXPECT_EQ(valor("SELECT FhProximoMantenimientoEsp FROM V_MA_MANTENIMIENTOS WHERE CODIGO = 'EQ-001'").toString(),
              "2026-06-15 00:00:00");
    EXPECT_TRUE(valor("SELECT FhUltimoMantenimientoEsp FROM V_MA_MANTENIMIENTOS WHERE CODIGO = 'EQ-001'").isNull());

    // The editor shows the next number.
    EXPECT_EQ(news::UltimoEvento(), "3");
}

TEST_F(GrabaNovedad, EditKeepsIdNumberAndUnitAndTakesTheSaversValues) {
    const qint64 id = novedad(7, "2026-03-01 08:00:00", "JPEREZ", QStringLiteral("ADMIN"), 2, "original");
    // The attachment is set so that the save can be seen to clear it, and the unit code so that
    // the load has to fetch EQ-001's hours and dates.
    sqlite("UPDATE MV_AGENDANOVEDADES SET CodigoMant = 'EQ-001', ADJUNTO = 'x.pdf' WHERE ID = ?", {id});
    Novedad n;
    ASSERT_TRUE(news::CargarNovedad(QString::number(id), n));
    EXPECT_EQ(n.Numero, "7");
    EXPECT_EQ(n.CodigoMant, "EQ-001");
    EXPECT_EQ(n.Unidad.HsMantenimiento, "250");
    EXPECT_EQ(n.Unidad.FhUltimoMantenimiento, "01/01/2026");
    EXPECT_EQ(n.Fecha, "01/03/2026");
    EXPECT_EQ(n.OpcionPrioridad, 2);
    n.Detalle = QStringLiteral("null");
    n.Para.clear();
    // The loaded record still carries its ID, which makes this an update: the table keeps one row.
    const auto r = news::GrabaNovedad(n);
    ASSERT_TRUE(r.Grabada) << r.Mensaje.toStdString();
    EXPECT_EQ(r.ID, QString::number(id));
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES"), 1);
    EXPECT_EQ(campo("Numero", r.ID).toInt(), 7);
    // The row was written by JPEREZ; an edit puts the user who saves in his place.
    EXPECT_EQ(campo("USUARIO", r.ID).toString(), "ADMIN");
    EXPECT_EQ(campo("ADJUNTO", r.ID).toString(), "");
    EXPECT_TRUE(campo("DETALLE", r.ID).isNull()); // the word null is stored as Null
    EXPECT_EQ(campo("CodigoMant", r.ID).toString().trimmed(), "EQ-001");
    EXPECT_EQ(cuenta("MV_AGENDAMEMO"), 0); // nobody assigned: no memo
}

TEST_F(GrabaNovedad, NumbersAreClaimedPerBusinessUnitInsideTheSave) {
    // Number 5 belongs to unit "   2", so it must not move the count of unit "   1", which still
    // starts at 1.
    novedad(5, "2026-03-01 08:00:00", "ADMIN", QStringLiteral(""), 2, "de la otra unidad", QStringLiteral("1120100001"),
            QStringLiteral("   1"), QStringLiteral("   2"));
    data::configuracion().gUNegocio.clear(); // numbers within "   1"
    EXPECT_EQ(news::UltimoEvento(), "1");
    // Two editors showing the same number: each save claims its own.
    Novedad a = nueva(), b = nueva();
    a.Numero = b.Numero = news::UltimoEvento();
    // Declarators run from left to right, so a is saved first and takes 1; b, also showing 1, gets
    // 2.
    const auto ra = news::GrabaNovedad(a), rb = news::GrabaNovedad(b);
    ASSERT_TRUE(ra.Grabada && rb.Grabada);
    EXPECT_EQ(ra.Numero, "1");
    EXPECT_EQ(rb.Numero, "2");
    data::configuracion().gUNegocio = QStringLiteral("   2");
    EXPECT_EQ(news::UltimoEvento(), "6");
    // The unique index stands behind the claim.
    EXPECT_THROW(sqlite("INSERT INTO MV_AGENDANOVEDADES (Numero, Unegocio) VALUES (1, '   1')"), std::exception);
}

TEST_F(GrabaNovedad, RefusalsAndAFailedSaveWriteNothing) {
    // Each case changes a valid record in one respect, so the message can be put down to that
    // change alone.
    struct Caso {
        const char* nombre;
        std::function<void(Novedad&)> cambia;
        QString mensaje;
    };
    const QList<Caso> casos = {
        {"detalle en blanco", [](Novedad& n) { n.Detalle = QStringLiteral("   "); }, "Debe completar el Detalle."},
        {"fecha imposible", [](Novedad& n) { n.Fecha = QStringLiteral("31/02/2026"); },
         "La fecha y hora de la novedad (31/02/2026 11:30) no son válidas."},
        {"agendar con fecha mala",
         [](Novedad& n) {
             // HoraNueva stays empty, which is why the expected message has a blank before the
             // closing parenthesis.
             n.ConceptoNuevo = QStringLiteral("volver");
             n.FechaNueva = QStringLiteral("40/03/2026");
         },
         "La fecha y hora para agendar (40/03/2026 ) no son válidas."},
        {"fecha de mantenimiento mala",
         [](Novedad& n) {
             n.CodigoMant = QStringLiteral("EQ-001");
             // Read day first, this is month 13.
             n.Unidad.FhUltimoMantenimiento = QStringLiteral("1/13/2026");
         },
         "La fecha \"1/13/2026\" del mantenimiento no es válida."},
    };
    for (const Caso& c : casos) {
        Novedad n = nueva();
        c.cambia(n);
        const auto r = news::GrabaNovedad(n);
        EXPECT_FALSE(r.Grabada) << c.nombre;
        EXPECT_EQ(r.Mensaje, c.mensaje) << c.nombre;
    }
    Novedad sinUnidad = nueva();
    // The second argument makes the maintenance code compulsory; without it the same record saves.
    EXPECT_EQ(news::GrabaNovedad(sinUnidad, true).Mensaje, "Debe informar el Codigo de Mantenimiento");

    // The memo is refused by the database after the record was written: all of it is undone.
    sqlite("CREATE TRIGGER rechaza_memo BEFORE INSERT ON MV_AGENDAMEMO BEGIN SELECT RAISE(ABORT, 'memo rechazado'); END");
    Novedad n = nueva();
    // Without an addressee there would be no memo, and the trigger would never fire.
    n.Para = QStringLiteral("MGOMEZ");
    n.CodigoMant = QStringLiteral("EQ-001");
    // The unit and the follow-up are filled in so that the undo is checked in their tables too.
    n.Unidad.HsActuales = QStringLiteral("999");
    n.ConceptoNuevo = QStringLiteral("volver");
    n.FechaNueva = QStringLiteral("20/03/2026");
    const auto r = news::GrabaNovedad(n);
    EXPECT_FALSE(r.Grabada);
    EXPECT_TRUE(r.Mensaje.contains("memo rechazado")) << r.Mensaje.toStdString();
    EXPECT_EQ(r.Titulo, "Atención");
    // Zero also covers the refused cases above, which would have left their rows in this same
    // table.
    EXPECT_EQ(cuenta("MV_AGENDANOVEDADES"), 0);
    EXPECT_EQ(cuenta("CalendarEvents", "TC = 'NVDD'"), 0);
    EXPECT_DOUBLE_EQ(valor("SELECT HsActuales FROM V_MA_MANTENIMIENTOS WHERE CODIGO = 'EQ-001'").toDouble(), 100);
}

TEST_F(GrabaNovedad, StopwatchTextsGoBackAsSaved) {
    // Saved while the stopwatch ran (F2 still saves): no end yet.
    Novedad n = nueva();
    n.Inicio = QStringLiteral("10:00:00");
    // The dots are stored as text and must come back unchanged, not be turned into a time.
    n.Fin = QStringLiteral("...");
    n.Tiempo = QStringLiteral("00:07:13");
    const auto r = news::GrabaNovedad(n);
    ASSERT_TRUE(r.Grabada) << r.Mensaje.toStdString();
    Novedad leida;
    ASSERT_TRUE(news::CargarNovedad(r.ID, leida));
    EXPECT_EQ(leida.Inicio, "10:00:00");
    EXPECT_EQ(leida.Fin, "...");
    EXPECT_EQ(leida.Tiempo, "00:07:13");
    // The demo's rows keep date and time in the start and end: the time shows.
    sqlite("UPDATE MV_AGENDANOVEDADES SET INICIO = '2026-03-01 08:15:00', FIN = NULL WHERE ID = ?", {r.ID});
    // The same object is loaded again, so the Null end has to replace the "..." left by the first
    // load.
    ASSERT_TRUE(news::CargarNovedad(r.ID, leida));
    EXPECT_EQ(leida.Inicio, "08:15:00");
    EXPECT_EQ(leida.Fin, "");
}

TEST_F(GrabaNovedad, MemoTextIsCutAfter255Characters) {
    EXPECT_EQ(news::TextoMemo(QString(255, 'a')), QString(255, 'a'));
    // One character over the limit cuts the text to 240 plus the four of " ...", 244 in all, not
    // to 255.
    EXPECT_EQ(news::TextoMemo(QString(256, 'a')), QString(240, 'a') + " ...");
}

} // namespace
