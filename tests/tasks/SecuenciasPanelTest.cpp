// What the operator does in the task-entry panel, in sequence (load a row, switch the view, "Nuevo",
// "Horas", clear, pick from the quick entry, look-ups, save), and the rows each sequence writes:
// the task tables, the calendar and the technicians' notices are compared before and after, so
// any row written to the wrong table, overwritten or deleted fails.
#include "TareasFixture.h"
#include "support/Instantanea.h"
#include "support/OtroPuesto.h"

#include "calendar/Rt_Agenda.h"
#include "tasks/Grabacion.h"
#include "workorders/AccionesOrdenes.h"

#include <QTextDocument>
#include <functional>

using namespace tareastest;
using tasks::TipoFila;
using testsupport::Instantanea;

namespace {

// Order key as one string of 13 characters: four of SUCURSAL, eight of NUMERO and one of LETRA.
// ponOrden cuts it at those positions, so a key of another length would fill the panel's fields
// wrongly.
const QString kOrden1 = QStringLiteral("000100000001X");
const QString kOrden2 = QStringLiteral("000100000002X");

// Adds to the shared fixture a second order and a populated calendar, plus the helpers that drive
// the panel `p` as the operator would and the snapshots that show which rows a sequence touched.
// The tests rely on the row counts left by SetUp, so a row added there can change the expected
// figures.
class Secuencias : public TareasFixture {
protected:
    // The base SetUp goes first because the statements below need the databases it prepares.
    void SetUp() override {
        TareasFixture::SetUp();
        // A second order, of another customer.
        sqlite(QStringLiteral(
            "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, NOMBRE, "
            "ALICIVA, IMPORTEINSUMOS, IMPORTEOTROSCONCEPTOS, UNEGOCIO, USUARIO) VALUES ('OT', '000100000002X', 0, '0001', "
            "'00000002', 'X', '2026-03-03 09:00:00', '1120100002', 'SUPERMERCADO LA ESQUINA S.A.', 21, 0, 0, '   1', "
            "'ADMIN')"));
        // Order 1 on the calendar: the entry the program keeps for it, a personal appointment of
        // another user and an appointment typed in the group agenda, both linked to the order.
        Rt_Agenda::ReemplazarEntradaOrden(QStringLiteral("DIAGNOSTICO"), QStringLiteral("CONSORCIO"),
                                          QStringLiteral("05/03/2026 10:00:00"), QStringLiteral("QUORVEL"),
                                          QStringLiteral("OT"), kOrden1, QString(), QStringLiteral("1120100001"));
        // Both appointments share one Subject, which later checks use to count them, and neither
        // sets CustomPropertiesXMLData, which is how the program's own entry is told apart from
        // them.
        for (const char* agenda : {"JPEREZ", "QUORVEL"})
            sqlite(QStringLiteral("INSERT INTO CalendarEvents (NombreAgenda, Subject, StartDateTime, EndDateTime, TC, "
                                  "IdComprobante, Cuenta) VALUES (?, 'Visita acordada con el encargado', "
                                  "'2026-03-12 15:00:00', '2026-03-12 16:00:00', 'OT', ?, '1120100001')"),
                   {QString::fromLatin1(agenda), kOrden1});
        // One program entry plus two appointments of people make three. A fatal failure here keeps
        // the test body from running, so no sequence is judged against a wrong starting calendar.
        ASSERT_EQ(cuenta(QStringLiteral("CalendarEvents"), QStringLiteral("IDCOMPROBANTE = '000100000001X'")), 3);
    }
    void TearDown() override {
        TareasFixture::TearDown();
    }

    // Snapshot of the company tables a save may write. Taken before and after a sequence, two of
    // them give the net difference: a row inserted and deleted again in between leaves no trace.
    Instantanea tareas() {
        return Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("V_MV_DIARIOS"),
                                                  QStringLiteral("CalendarEvents")});
    }
    // The notices are in the statistics database, not the company one, so they need a snapshot of
    // their own.
    Instantanea avisos() { return Instantanea::toma(dbs->statistics(), {QStringLiteral("MA_NOVEDADES_AGENDA")}); }

    // Saves as Guardar does, validation first and then the write, and expects both to succeed. Its
    // ASSERT macros return only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE; a
    // bare call would let the test go on after a failed save.
    void guarda() {
        // Earlier messages are dropped so that a failure prints only what this save said.
        dlg->clear();
        ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
        bool fallo = true;
        ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
    }
    // Types an order into its three fields: "000100000002X" becomes "0001", "00000002" and "X".
    // Validation runs once, on the letter, when the whole key is in place; run earlier it would
    // look at a mix of the old order and the new one.
    void ponOrden(const QString& orden) {
        p->setTexto(QStringLiteral("SUCURSAL"), orden.mid(0, 4));
        p->setTexto(QStringLiteral("NUMERO"), orden.mid(4, 8));
        p->setTexto(QStringLiteral("LETRA"), orden.mid(12, 1));
        tasks::Campo_Valida(*p, QStringLiteral("LETRA"));
    }
    // Sets the task code and then validates the field, the same two steps the operator's typing
    // and Enter produce.
    void ponTarea(const QString& codigo) {
        p->setTexto(QStringLiteral("IdTarea"), codigo);
        tasks::Campo_Valida(*p, QStringLiteral("IdTarea"));
    }
    // The row of a quick-entry grid whose code (the end of its text) is `codigo`.
    int filaRapida(int grilla, const QString& codigo, int largo) {
        // The grids are filled only when the wanted one is still empty, so a second search in the
        // same test works on the rows already loaded.
        if (p->LstCli[grilla].isEmpty()) tasks::CargaRapida(*p);
        const auto& g = p->LstCli[grilla];
        // The code is compared without its padding: with `largo` 4, a text ending in "   3" gives
        // "3" and matches the code "3". Empty rows are skipped, and the first match wins.
        for (int i = 0; i < g.size(); ++i)
            if (!g.at(i).Texto.isEmpty() && g.at(i).Texto.right(largo).trimmed() == codigo) return i;
        // No row has the code. A caller that needs a real row has to check for this value before
        // clicking.
        return -1;
    }
};

// One operator action of a sequence.
struct PasoSecuencia {
    // CargaTarea, CargaDiario, Orden, Tarea, Numero and RapidaTarea read `dato`; the other steps
    // ignore it. A new step also needs its case in the switch of the test below, otherwise it does
    // nothing there.
    enum Tipo { CargaTarea, CargaDiario, PantCompleta, Nuevo, Horas, Limpiar, Orden, Tarea, Numero, SinTecnico, Escribe,
                RapidaTarea, Guardar } tipo;
    // The empty default lets steps without data be written as {PS::Guardar}.
    const char* dato = "";
};

// One sequence and the exact effect it must have. The seven counts are filled by position in the
// table below, so changing the order of the fields silently changes what each case expects.
struct CasoSecuencia {
    const char* nombre;
    std::vector<PasoSecuencia> pasos;
    // Rows inserted / changed in V_MV_CPTETAREAS and V_MV_DIARIOS; calendar entries inserted /
    // deleted; technicians' notices sent.
    int tareasIns, tareasCam, diariosIns, diariosCam, agendaIns, agendaBor, avisos;
};
// GoogleTest finds this overload through the type's namespace and prints the case's name in
// failures instead of the bytes of the struct.
void PrintTo(const CasoSecuencia& c, std::ostream* os) { *os << c.nombre; }

using PS = PasoSecuencia;
// The counts are net. In the first case, 0, 1, 0, 0, 1, 1, 1 means one planned task changed, the
// order's calendar entry replaced (one inserted, one deleted) and one notice sent. Entries for an
// order that had none, as after Nuevo or with order 2, give 1 and 0. With two saves in one
// sequence the calendar still shows 1 and 1, because the first save's entry is gone by the end,
// while the notices add up to 2.
const CasoSecuencia kSecuencias[] = {
        {"planned task loaded and edited", {{PS::CargaTarea, "2"}, {PS::Escribe}, {PS::Guardar}}, 0, 1, 0, 0, 1, 1, 1},
        {"worked hours loaded and edited", {{PS::CargaDiario, "1"}, {PS::Escribe}, {PS::Guardar}}, 0, 0, 0, 1, 1, 1, 1},
        {"worked hours loaded, full page, edited",
         {{PS::CargaDiario, "1"}, {PS::PantCompleta}, {PS::Escribe}, {PS::Guardar}}, 0, 0, 0, 1, 1, 1, 1},
        {"worked hours loaded, then Nuevo", {{PS::CargaDiario, "1"}, {PS::Nuevo}, {PS::Tarea, "3"}, {PS::Guardar}}, 1, 0, 0, 0, 1, 0,
         0},
        {"worked hours loaded, cleared, a task typed on its order",
         {{PS::CargaDiario, "1"}, {PS::Limpiar}, {PS::Orden, "000100000001X"}, {PS::Tarea, "3"}, {PS::Guardar}}, 1, 0, 0, 0, 1, 1,
         0},
        {"worked hours saved, then the next task of the order",
         {{PS::CargaDiario, "1"}, {PS::Escribe}, {PS::Guardar}, {PS::Tarea, "3"}, {PS::Guardar}}, 1, 0, 0, 1, 1, 1, 2},
        {"Horas over a loaded task", {{PS::CargaTarea, "2"}, {PS::Horas}, {PS::Guardar}}, 0, 0, 1, 0, 1, 1, 0},
        {"Horas, then the full page", {{PS::CargaTarea, "2"}, {PS::Horas}, {PS::PantCompleta}, {PS::Guardar}}, 1, 0, 0, 0, 1, 1,
         0},
        {"a new task without a technician", {{PS::Nuevo}, {PS::SinTecnico}, {PS::Tarea, "3"}, {PS::Guardar}}, 1, 0, 0, 0, 1, 0, 0},
        {"another order's number typed over a loaded task", {{PS::CargaTarea, "2"}, {PS::Numero, "2"}, {PS::Guardar}}, 1, 0, 0,
         0, 1, 0, 1},
        {"a quick-entry pick over a loaded task", {{PS::CargaTarea, "2"}, {PS::RapidaTarea, "3"}, {PS::Guardar}}, 1, 0, 0, 0, 1,
         1, 1},
};

// Joins the calendar fixture with the table's cases; GoogleTest builds a new fixture for each one,
// so no sequence sees the panel state of another.
class Secuencia : public Secuencias, public ::testing::WithParamInterface<CasoSecuencia> {};

// Runs the steps in order on one panel, then compares both databases with the snapshots taken
// before the first step. Insertions, changes and deletions are checked table by table, so a save
// that reaches the right row count in the wrong table still fails.
TEST_P(Secuencia, WritesExactlyTheExpectedRowInTheExpectedTable) {
    const CasoSecuencia& c = GetParam();
    {
        // Taken after SetUp, so the rows it prepared are part of the starting point and are not
        // counted as the sequence's.
        const Instantanea antes = tareas();
        const Instantanea avisosAntes = avisos();
        for (const PasoSecuencia& paso : c.pasos) {
            const QString dato = QString::fromLatin1(paso.dato);
            switch (paso.tipo) {
            case PS::CargaTarea: ASSERT_TRUE(tasks::CargaFilaLista(*p, dato, TipoFila::Tarea)); break;
            case PS::CargaDiario: ASSERT_TRUE(tasks::CargaFilaLista(*p, dato, TipoFila::Diario)); break;
            case PS::PantCompleta: tasks::EntraVistaCompleta(*p); break;
            case PS::Nuevo: tasks::NuevaEntrada(*p); break;
            case PS::Horas: tasks::LlamarTareasDiarias(*p, true); break;
            case PS::Limpiar: tasks::LimpiarTarea(*p); break;
            case PS::Orden: ponOrden(dato); break;
            case PS::Tarea: ponTarea(dato); break;
            // Only the number is typed; SUCURSAL and LETRA stay as the loaded task left them. That
            // is how "2" over a task of order 1 leads to order 2, where the save inserts a line
            // and leaves the loaded one unchanged.
            case PS::Numero:
                p->setTexto(QStringLiteral("NUMERO"), dato);
                tasks::Campo_Valida(*p, QStringLiteral("NUMERO"));
                break;
            case PS::SinTecnico: p->setTexto(QStringLiteral("IDTecnico"), QString()); break;
            case PS::Escribe: p->setTexto(QStringLiteral("Descripcion"), QStringLiteral("Texto de la secuencia")); break;
            // Grid 1 holds the tasks, whose code takes the last 4 characters of the row's text;
            // the customers' grid used further down is number 4, with 15.
            case PS::RapidaTarea: tasks::LstCli_Click(*p, 1, filaRapida(1, dato, 4)); break;
            case PS::Guardar: ASSERT_NO_FATAL_FAILURE(guarda()); break;
            }
        }
        const auto d = antes.cambiosHasta(tareas());
        EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTETAREAS")), c.tareasIns) << d.texto().toStdString();
        EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")), c.tareasCam) << d.texto().toStdString();
        EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), c.diariosIns) << d.texto().toStdString();
        EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_DIARIOS")), c.diariosCam) << d.texto().toStdString();
        // No sequence of the table deletes a task or worked-hours row, so both tables share one
        // check for zero.
        EXPECT_EQ(d.borradas(QStringLiteral("V_MV_CPTETAREAS")) + d.borradas(QStringLiteral("V_MV_DIARIOS")), 0)
            << d.texto().toStdString();
        EXPECT_EQ(d.insertadas(QStringLiteral("CalendarEvents")), c.agendaIns) << d.texto().toStdString();
        EXPECT_EQ(d.borradas(QStringLiteral("CalendarEvents")), c.agendaBor) << d.texto().toStdString();
        // The program's calendar entry is replaced by deleting and inserting, never edited in
        // place, so a changed row here would mean that some existing appointment was overwritten.
        EXPECT_EQ(d.cambiadas(QStringLiteral("CalendarEvents")), 0) << d.texto().toStdString();
        const auto n = avisosAntes.cambiosHasta(avisos());
        EXPECT_EQ(n.insertadas(QStringLiteral("MA_NOVEDADES_AGENDA")), c.avisos) << n.texto().toStdString();
        // The appointments linked to the order by people stay, in every sequence.
        EXPECT_EQ(cuenta(QStringLiteral("CalendarEvents"), QStringLiteral("Subject = 'Visita acordada con el encargado'")), 2);
        // No prompt was stored as observations.
        EXPECT_EQ(cuenta(QStringLiteral("V_MV_DIARIOS"), QStringLiteral("OBSERVACIONES LIKE '%Complete aqui%'")), 0);
    }
}

// Each row of kSecuencias becomes a separate test, numbered by its position, so a new sequence
// needs only a new row.
INSTANTIATE_TEST_SUITE_P(Panel, Secuencia, ::testing::ValuesIn(kSecuencias));

// The prompt is kept in AyudaObservaciones, apart from the observations text, so a save cannot
// store it as something the operator wrote.
TEST_F(Secuencias, HorasShowsItsPromptWithoutMakingItTheObservations) {
    ASSERT_TRUE(tasks::CargaFilaLista(*p, QStringLiteral("2"), TipoFila::Tarea));
    tasks::LlamarTareasDiarias(*p, true);
    EXPECT_TRUE(p->rtxtFields()->isEmpty());
    EXPECT_EQ(p->AyudaObservaciones, "Complete aqui el detalle de la tarea, no olvide completar las horas");
    // With no loaded id the next save adds a worked-hours row instead of changing planned task 2,
    // which is the 0, 0, 1, 0 of "Horas over a loaded task".
    EXPECT_EQ(p->IdTareaCargada, "");
    // Clearing ends the worked-hours entry: the prompt and the marker go.
    tasks::LimpiarTarea(*p);
    EXPECT_FALSE(p->MarcaDiario);
    EXPECT_EQ(p->AyudaObservaciones, "");
}

// The same pick is tried on both kinds of order: on a real one the customer must stay, on the
// placeholder one the pick supplies it. The save in between checks that the refusal also holds for
// the stored header, not just for the panel.
TEST_F(Secuencias, APickNeverChangesTheAccountOfARealOrderAndTheOrderKeepsOneCustomer) {
    ASSERT_TRUE(tasks::CargaFilaLista(*p, QStringLiteral("2"), TipoFila::Tarea));
    const int otro = filaRapida(4, QStringLiteral("1120100002"), 15);
    ASSERT_GE(otro, 0);
    tasks::LstCli_Click(*p, 4, otro);
    EXPECT_EQ(p->texto(QStringLiteral("CUENTA")), "1120100001");
    EXPECT_EQ(p->texto(QStringLiteral("RAZON_SOCIAL")), "CONSORCIO AV. RIVADAVIA 5400");
    EXPECT_EQ(p->IdTareaCargada, "2"); // a refused pick leaves the loaded task as it is
    // Saved after the refused pick, so that an account left changed somewhere in the panel would
    // show up in the order's header.
    ASSERT_NO_FATAL_FAILURE(guarda());
    EXPECT_EQ(valor(QStringLiteral("SELECT CUENTA || '|' || NOMBRE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {kOrden1})
                  .toString(),
              "1120100001|CONSORCIO AV. RIVADAVIA 5400");

    // On a new entry of the placeholder order the pick fills the account and its name.
    tasks::NuevaEntrada(*p);
    tasks::LstCli_Click(*p, 4, otro);
    EXPECT_EQ(p->texto(QStringLiteral("CUENTA")), "1120100002");
    EXPECT_EQ(p->texto(QStringLiteral("RAZON_SOCIAL")), "SUPERMERCADO LA ESQUINA S.A.");
}

TEST_F(Secuencias, ALookUpClosedWithoutAChoiceThenAPlainSaveChangesNothingStored) {
    // In SQL, NULL joined to text gives NULL, so COALESCE is needed to read both columns as one
    // string. It also tells a stored NULL from an empty text: a save that turned SOLICITANTE into
    // '' would give "|SPLIT-0001" instead of "NULL|SPLIT-0001".
    const QString antesOrden =
        valor(QStringLiteral("SELECT COALESCE(SOLICITANTE, 'NULL') || '|' || MATRICULA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"),
              {kOrden1})
            .toString();
    ASSERT_EQ(antesOrden, "NULL|SPLIT-0001");
    const Instantanea antes = Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTETAREAS")});
    ASSERT_TRUE(tasks::CargaFilaLista(*p, QStringLiteral("2"), TipoFila::Tarea));
    // ConsultarCampo takes the field to look up from CampoActivo, so it has to be set before the
    // call.
    p->CampoActivo = QStringLiteral("IDTecnico");
    // The answer matches no row of the list, which stands for closing the look-up without
    // choosing.
    eligeEnLista(QStringLiteral("no-existe"));
    tasks::ConsultarCampo(*p);
    EXPECT_EQ(p->texto(QStringLiteral("IDTecnico")), "2");
    ASSERT_NO_FATAL_FAILURE(guarda());
    // Reusing the first snapshot's table list keeps both snapshots on the same tables; a different
    // list would make the comparison meaningless.
    const auto d = antes.cambiosHasta(Instantanea::toma(dbs->company(), antes.tablas()));
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COALESCE(SOLICITANTE, 'NULL') || '|' || MATRICULA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"),
              {kOrden1})
            .toString(),
        antesOrden);

    // What the operator empties is written as typed.
    ASSERT_TRUE(tasks::CargaFilaLista(*p, QStringLiteral("2"), TipoFila::Tarea));
    // The counterpart of the check above: one field really edited must reach the row, which shows
    // that the unchanged save was not simply a save that writes nothing.
    p->setTexto(QStringLiteral("NroExp"), QStringLiteral("EXP-7"));
    ASSERT_NO_FATAL_FAILURE(guarda());
    EXPECT_EQ(valor(QStringLiteral("SELECT NROEXP FROM V_MV_CPTETAREAS WHERE ID = 2")).toString(), "EXP-7");
}

TEST_F(Secuencias, ARefusedQuickSaveKeepsWhatWasTyped) {
    tasks::NuevaEntrada(*p);
    p->setTexto(QStringLiteral("CUENTA"), QStringLiteral("1120100002"));
    tasks::Campo_Valida(*p, QStringLiteral("CUENTA"));
    p->setTexto(QStringLiteral("MATRICULA"), QStringLiteral("AB123CD"));
    // Leaves the task code empty for the first case, whose own change is therefore nothing.
    p->setTexto(QStringLiteral("IdTarea"), QString());
    const Instantanea antes = tareas();
    // Local type that hides the sequence struct of the same name inside this test.
    struct CasoSecuencia {
        const char* nombre;
        std::function<void()> cambia;
        const char* mensaje;
    } const casos[] = {
        {"no task code", [] {}, "Aviso al operador!!!|Debe informar un código de tarea!!!"},
        {"an order that does not exist",
         [&] {
             // The cases build on each other and must run in this order. The task code is filled
             // in here so that the save gets past the first refusal and reaches the check of the
             // order, which fails for number 00000099.
             p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("3"));
             p->setTexto(QStringLiteral("SUCURSAL"), QStringLiteral("0001"));
             p->setTexto(QStringLiteral("NUMERO"), QStringLiteral("00000099"));
         },
         "Aviso al operador!!!|La Orden de Trabajo informada no existe!!!"},
    };
    for (const CasoSecuencia& c : casos) {
        SCOPED_TRACE(c.nombre);
        c.cambia();
        dlg->clear();
        EXPECT_FALSE(tasks::GrabaRapida(*p));
        // Compares the whole list, so a second message after the refusal would fail too.
        EXPECT_EQ(mensajes(), QStringList{QString::fromUtf8(c.mensaje)});
        EXPECT_EQ(p->texto(QStringLiteral("CUENTA")), "1120100002");
        EXPECT_EQ(p->texto(QStringLiteral("MATRICULA")), "AB123CD");
        EXPECT_EQ(p->texto(QStringLiteral("RAZON_SOCIAL")), "SUPERMERCADO LA ESQUINA S.A.");
    }
    // Compared once after both refusals, since neither may write a row.
    EXPECT_TRUE(antes.cambiosHasta(tareas()).ninguno());
}

// The task is loaded first and deleted behind the panel's back, so the panel still holds an id
// that no longer has a row. Saving must not insert it again, and deleting must say that it is
// already gone.
TEST_F(Secuencias, SavingOrDeletingATaskAnotherWorkstationDeletedSaysSoAndWritesNothing) {
    ASSERT_TRUE(tasks::CargaFilaLista(*p, QStringLiteral("2"), TipoFila::Tarea));
    // The other workstation: its own connection on the same company file.
    sqlite(QStringLiteral("DELETE FROM V_MV_CPTETAREAS WHERE ID = 2"));
    p->setTexto(QStringLiteral("Descripcion"), QStringLiteral("Cambio que llega tarde"));
    // Taken after the other workstation's deletion, so that row is not counted as a change made by
    // the save.
    const Instantanea antes = Instantanea::toma(
        dbs->company(), {QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("V_MV_STATUS"), QStringLiteral("CalendarEvents")});
    const Instantanea avisosAntes = avisos();
    // Validation passes although the row is gone; the refusal comes from GrabaTarea itself, which
    // is the part under test.
    ASSERT_TRUE(tasks::ValidarTarea(*p));
    dlg->clear();
    // Starts as false so that the true expected below can only have been set by GrabaTarea.
    bool fallo = false;
    EXPECT_FALSE(tasks::GrabaTarea(*p, true, fallo).grabada);
    EXPECT_TRUE(fallo);
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes().at(0).contains(QStringLiteral("otro puesto la eliminó"))) << mensajes().at(0).toStdString();
    EXPECT_EQ(p->texto(QStringLiteral("Descripcion")), "Cambio que llega tarde");
    const auto d = antes.cambiosHasta(Instantanea::toma(dbs->company(), antes.tablas()));
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    EXPECT_TRUE(avisosAntes.cambiosHasta(avisos()).ninguno());

    ASSERT_TRUE(tasks::CargaFilaLista(*p, QStringLiteral("1"), TipoFila::Tarea));
    sqlite(QStringLiteral("DELETE FROM V_MV_CPTETAREAS WHERE ID = 1"));
    dlg->clear();
    // The question is asked inside EliminarTarea, so the answer has to be queued before the call.
    dlg->queueAnswer(base::vb::Yes);
    EXPECT_FALSE(tasks::EliminarTarea(*p));
    EXPECT_EQ(mensajes(), (QStringList{"Atención|¿Está seguro de querer eliminar la tarea actual?",
                                       "Aviso al Usuario|La tarea ya no existe: otro puesto la eliminó."}));
    // After the failed deletion the panel lets go of the id, so a later save cannot aim at the
    // missing row.
    EXPECT_EQ(p->IdTareaCargada, "");
}

// Takes order 1 through three writers of the calendar: a task save, a change of dates and a final
// state. After each, the program's entries must be one, one and none, while the two appointments
// of people remain.
TEST_F(Secuencias, TheOrderKeepsOneProgramEntryAndEveryAppointmentOfPeople) {
    // Counts the entries that carry CustomPropertiesXMLData. A row where the column is NULL is
    // left out as well, because comparing NULL with '' is not true in SQL.
    auto propias = [&] {
        return cuenta(QStringLiteral("CalendarEvents"),
                      QStringLiteral("IDCOMPROBANTE = '000100000001X' AND CustomPropertiesXMLData <> ''"));
    };
    auto dePersonas = [&] {
        return cuenta(QStringLiteral("CalendarEvents"), QStringLiteral("IDCOMPROBANTE = '000100000001X' AND "
                                                                       "Subject = 'Visita acordada con el encargado'"));
    };
    // The task save.
    ASSERT_TRUE(tasks::CargaFilaLista(*p, QStringLiteral("2"), TipoFila::Tarea));
    ASSERT_NO_FATAL_FAILURE(guarda());
    EXPECT_EQ(propias(), 1);
    EXPECT_EQ(dePersonas(), 2);
    // SetUp placed the entry on 5 March at 10:00, so this other date shows that the save really
    // replaced it and did not just leave the old one.
    EXPECT_EQ(valor(QStringLiteral("SELECT StartDateTime FROM CalendarEvents WHERE IDCOMPROBANTE = ? AND "
                                   "CustomPropertiesXMLData <> ''"),
                    {kOrden1})
                  .toString(),
              "2026-03-06 09:00:00");
    // The work-order list's "Cambiar Fechas".
    ASSERT_TRUE(workorders::CambiarFechas(QStringLiteral("  OT") + kOrden1 + QStringLiteral(" 0"), [](QString& F, QString& H) {
        // The callback plays the dialog's part: it fills in date and time, and returning true
        // accepts them. "20/03/26" and "08:30" must end up as 2026-03-20 08:30:00.
        F = QStringLiteral("20/03/26");
        H = QStringLiteral("08:30");
        return true;
    })) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(propias(), 1);
    EXPECT_EQ(dePersonas(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT StartDateTime FROM CalendarEvents WHERE IDCOMPROBANTE = ? AND "
                                   "CustomPropertiesXMLData <> ''"),
                    {kOrden1})
                  .toString(),
              "2026-03-20 08:30:00");
    // A final state: the program's entry goes, the people's stay.
    tasks::AgendaOT(*p, kOrden1, QStringLiteral("fin"), true);
    EXPECT_EQ(propias(), 0);
    EXPECT_EQ(dePersonas(), 2);
}

} // namespace

namespace {

TEST_F(Secuencias, AnAccountTypedAndLeftShowsItsNameAndAnUnknownOneIsRefusedOnce) {
    tasks::NuevaEntrada(*p);
    // What the window does as the operator types in the account and leaves it.
    auto tipea = [&](const QString& cuenta) {
        p->setTexto(QStringLiteral("CUENTA"), cuenta);
        // Set by hand because setTexto only puts the text in the panel; the flag marks the account
        // as typed by the operator.
        p->CuentaTipeada = true;
    };
    tipea(QStringLiteral("1120100002"));
    dlg->clear();
    tasks::SaleDeCampo(*p, QStringLiteral("CUENTA"));
    EXPECT_EQ(p->lblCliente, "SUPERMERCADO LA ESQUINA S.A.");
    EXPECT_EQ(p->texto(QStringLiteral("RAZON_SOCIAL")), "SUPERMERCADO LA ESQUINA S.A.");
    EXPECT_TRUE(mensajes().isEmpty());

    tipea(QStringLiteral("9999999999"));
    // Both events validate the same unknown account, yet only one message is expected. The list
    // was empty after the first account, so a repeated notice would appear here as a second
    // element.
    tasks::Campo_Valida(*p, QStringLiteral("CUENTA")); // Enter
    tasks::SaleDeCampo(*p, QStringLiteral("CUENTA")); // then leaving it
    EXPECT_EQ(mensajes(), QStringList{"Aviso al operador!!!|El cliente informado es inexistente!!!"});

    // Cancelled: nothing is said.
    tipea(QStringLiteral("8888888888"));
    dlg->clear();
    tasks::LimpiarTarea(*p);
    tasks::SaleDeCampo(*p, QStringLiteral("CUENTA"));
    EXPECT_TRUE(mensajes().isEmpty());
}

} // namespace

namespace {

// A new entry typed on an existing order that another workstation deletes before Guardar: the save
// is refused and says why; the order is not brought back with a header made up from the panel, and
// nothing of the entry is written (calendar and technicians' notices included). The operator keeps
// what was typed.
TEST_F(Secuencias, ANewEntryOnAnOrderDeletedMeanwhileIsRefusedAndTheOrderNotRecreated) {
    struct Caso {
        const char* nombre;
        bool horas;
    } const casos[] = {{"planned task", false}, {"worked hours", true}};
    // Both kinds of entry must be refused in the same way, although they are saved to different
    // tables.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each pass removes and inserts the order again: the first finds the one from SetUp, the
        // second finds none because the first pass deleted it.
        sqlite(QStringLiteral("DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {kOrden2});
        sqlite(QStringLiteral(
                   "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, NOMBRE, "
                   "ALICIVA, UNEGOCIO, USUARIO) VALUES ('OT', ?, 0, '0001', '00000002', 'X', '2026-03-03 09:00:00', "
                   "'1120100002', 'SUPERMERCADO LA ESQUINA S.A.', 21, '   1', 'ADMIN')"),
               {kOrden2});
        tasks::NuevaEntrada(*p);
        ponOrden(kOrden2);
        ponTarea(QStringLiteral("3"));
        // Set after NuevaEntrada and the typing, this marker alone makes the same entry a
        // worked-hours one.
        p->MarcaDiario = c.horas;
        p->setTexto(QStringLiteral("Descripcion"), QStringLiteral("Revisar el tablero"));
        dlg->clear();
        // Must run while the order still exists. Validating after the deletion would stop the
        // entry earlier and never reach the check made during the save.
        ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
        // The other workstation deletes the order and its lines.
        sqlite(QStringLiteral("DELETE FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ?"), {kOrden2});
        sqlite(QStringLiteral("DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {kOrden2});
        // Taken once the order is gone. V_MV_CPTE is among the tables so that a header created
        // again from the panel counts as an insertion and fails the test.
        const Instantanea antes =
            Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS"),
                                               QStringLiteral("V_MV_DIARIOS"), QStringLiteral("V_MV_STATUS"),
                                               QStringLiteral("CalendarEvents"), QStringLiteral("V_TA_CPTE")});
        const Instantanea avisosAntes = avisos();
        bool fallo = false;
        EXPECT_FALSE(tasks::GrabaTarea(*p, true, fallo).grabada);
        EXPECT_TRUE(fallo);
        ASSERT_EQ(mensajes().size(), 1);
        EXPECT_TRUE(mensajes().at(0).contains(QStringLiteral("La Orden de Trabajo informada ya no existe: otro puesto la "
                                                             "eliminó")))
            << mensajes().at(0).toStdString();
        const auto d = antes.cambiosHasta(Instantanea::toma(dbs->company(), antes.tablas()));
        EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
        EXPECT_TRUE(avisosAntes.cambiosHasta(avisos()).ninguno());
        EXPECT_EQ(p->texto(QStringLiteral("NUMERO")), "00000002");
        EXPECT_EQ(p->texto(QStringLiteral("Descripcion")), "Revisar el tablero");
    }
}

// Two workstations press "Nuevo" on a database without the placeholder order: the other one
// creates it between this one's look-up and its insert. This one's insert then finds the key taken
// and uses the row that is there: no message, one placeholder order, the panel on it. (The
// placeholder's insert is the first insert of "Nuevo".)
TEST_F(Secuencias, ThePlaceholderOrderCreatedByAnotherWorkstationAtTheSameMomentServesThisOne) {
    sqlite(QStringLiteral("DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = '999000000000X'"));
    const QString cuentaFinal =
        valor(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'CuentaConsunmidorFinal'")).toString().trimmed();
    // Without a configured account the other workstation's row and the final comparison would both
    // use an empty text and prove nothing.
    ASSERT_FALSE(cuentaFinal.isEmpty());
    const Instantanea antes = Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS")});
    dlg->clear();
    {
        // Runs the lambda when the program issues its INSERT, that is, after its look-up found no
        // order. The inner block ends the hook before the checks that follow.
        testsupport::OtroPuesto otro(QStringLiteral("INSERT"), [&] {
            sqlite(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, "
                                  "CUENTA, NOMBRE, UNEGOCIO) VALUES ('OT', '999000000000X', 0, '9990', '00000000', 'X', "
                                  "'2026-03-10 08:59:00', ?, 'CONSUMIDOR FINAL', '')"),
                   {cuentaFinal});
        });
        tasks::NuevaEntrada(*p);
        // Proves that the collision took place; without it, the test could pass with the program
        // creating the order undisturbed.
        EXPECT_TRUE(otro.actuo());
    }
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    const auto d = antes.cambiosHasta(Instantanea::toma(dbs->company(), antes.tablas()));
    EXPECT_EQ(d.tablas(), QStringList{QStringLiteral("V_MV_CPTE")}) << d.texto().toStdString();
    ASSERT_EQ(d.insertadas(QStringLiteral("V_MV_CPTE")), 1) << d.texto().toStdString();
    EXPECT_TRUE(d.porTabla.value(QStringLiteral("V_MV_CPTE")).insertadas.at(0).contains(QStringLiteral("NOMBRE=CONSUMIDOR FINAL")));
    // The three fields joined must give back the key: "9990", "00000000" and "X" make
    // 999000000000X.
    EXPECT_EQ(p->texto(QStringLiteral("SUCURSAL")) + p->texto(QStringLiteral("NUMERO")) + p->texto(QStringLiteral("LETRA")),
              "999000000000X");
    EXPECT_EQ(p->CuentaActual, cuentaFinal);
}

} // namespace
