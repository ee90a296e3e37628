// The day agenda: the load (current agenda, slot procedure, views, colours), the in-cell editor,
// the day notes and the reminder note window, and the day's printout.
#include "calendar/AgendaDia.h"
#include "support/FallasArchivo.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/FrmMemo_Aviso.h"
#include "calendar/NotasDia.h"
#include "support/BaseEmpresa.h"
#include "support/Instantanea.h"
#include "support/OtroPuesto.h"
#include "schema/Procedures.h"

#include "base/Clock.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using calendar::EntradaDia;
using calendar::ModeloAgendaDia;

// Drives the day agenda against a test company database and compares what the grid, the notes list
// and the message boxes show with what MV_AGENDA holds. A test first loads a day with CargarDia,
// which sets the current agenda, creates missing slots and fills the grid; it then edits, prints
// or reloads. Other workstations are played by direct SQL or by a callback run in the middle of an
// operation, and windows by a hook that fills in the operator's answer. The agenda object, its
// current name, the hook and the clock are global, so the fixture or the test has to put them
// back.
const QDate kDia(2026, 3, 5);

// Fixture for the tests below. It holds the steps that open the company and the shorthand for
// reading cells and rows; the database object, the recorded dialogs and the SQL helpers are
// inherited.
class AgendaDiaTest : public testsupport::BaseEmpresaFixture {
protected:
    // The base is set up first because abre relies on what it prepares. A fatal failure in a
    // helper returns from that helper alone, so the ASSERT_NO_FATAL_FAILURE wrapper is what stops
    // SetUp here.
    void SetUp() override {
        BaseEmpresaFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(abre(schema::TestDatabases::Options()));
    }
    // The company file on disk, where another workstation's connection shares nothing with this
    // one's but the file and its locks (in memory, the two share one cache and its mutex).
    void abreEnArchivo() {
        // Replaces the database SetUp has already opened, so a test calls this before its first
        // load; anything stored earlier is not carried over.
        schema::TestDatabases::Options o;
        o.storage = schema::TestDatabases::Storage::DataFolder;
        // The program's databases are reset before the fixture's object is destroyed, while the
        // object behind them still exists.
        data::resetBasesDeDatos();
        // Destroyed explicitly, because the assignment in abre would build the new object while
        // the old one was still alive.
        dbs.reset();
        ASSERT_NO_FATAL_FAILURE(abre(o));
    }
    // Opens the company as one fixed user and brings the agenda to a known start: no state from an
    // earlier test, opening hours 9:00 to 18:00 and 30-minute slots. Those settings give (18 - 9)
    // * 2 = 18 slots, the count many tests rely on; a change here changes their expected rows.
    void abre(const schema::TestDatabases::Options& o) {
        dbs = std::make_unique<schema::TestDatabases>(o);
        ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("MGOMEZ")));
        // Reset after the company is open and before the settings are written, so that no test
        // starts with another test's current agenda or grid.
        calendar::resetEstadoAgenda();
        calendar::resetAgendaDia();
        setting("HorarioAtencionDesde", "9:00");
        setting("HorarioAtencionHasta", "18:00");
        setting("MinutosAgenda", "30");
    }
    // The hook goes first: the tests install lambdas that capture their own local variables by
    // reference, and those are gone by now. The base comes last, in the reverse order of SetUp.
    void TearDown() override {
        calendar::setAbreRecordatorio(nullptr);
        calendar::resetAgendaDia();
        calendar::resetEstadoAgenda();
        BaseEmpresaFixture::TearDown();
    }
    // Leaves exactly one row for the key, or none when valor is null, which is how a test makes a
    // setting missing.
    void setting(const char* clave, const char* valor) {
        // Deleting first means a second call replaces the value instead of adding another row with
        // the same key.
        sqlite(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = ?"), {QString::fromLatin1(clave)});
        if (valor)
            sqlite(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', ?, ?)"),
                   {QString::fromLatin1(clave), QString::fromLatin1(valor)});
    }
    EntradaDia entrada(int posicion, const QString& texto = QString()) {
        EntradaDia e;
        e.posicion = posicion;
        e.textoCombo = texto;
        e.dia = kDia;
        e.usuario = QStringLiteral("MGOMEZ");
        e.usuarioSistema = QStringLiteral("operador");
        return e;
    }
    // Asks for the global object at each use instead of keeping a reference, since abre and
    // TearDown reset it.
    calendar::AgendaDia& agenda() { return calendar::gAgendaDia(); }
    const ModeloAgendaDia& grilla() { return agenda().grilla(); }
    // Reads the display role, so a test sees the text a view would show and not the stored column.
    QString celda(int fila, int col) { return grilla().index(fila, col).data().toString(); }
    // An invalid variant means that the row has no colour of its own, as on an empty day.
    QVariant fondo(int fila) { return grilla().index(fila, ModeloAgendaDia::ColTexto).data(Qt::BackgroundRole); }
    // Counts the slots stored for one agenda on the test day. FECHA is compared as text by its
    // prefix, so the literal has to be changed together with kDia.
    qint64 franjas(const QString& agendaNombre) {
        return valor(QStringLiteral("SELECT COUNT(*) FROM MV_AGENDA WHERE NOMBREAGENDA = ? AND FECHA LIKE '2026-03-05%'"),
                     {agendaNombre})
            .toLongLong();
    }
};

// Follows each combination of agenda, user and minutes through CargarDia to the statement and
// values it reports, then checks the slots in the table.
TEST_F(AgendaDiaTest, EachAgendaPositionAndMinutesSettingMakesItsProcedureCall) {
    struct Caso {
        const char* nombre;
        int posicion;
        // Needed just for the shared agenda, where the chosen name decides whose day is loaded.
        QString combo;
        QString usuario;
        const char* minutos; // null: the setting is missing
        QString agenda; // gNombreAgenda afterwards
        QString sentencia; // empty: no call
        // In the order of the placeholders: day, minutes and, for the longer form, the agenda
        // name.
        QVariantList valores;
    };
    // The group's agenda is called without a name, yet its slots must still end up under the
    // group's name, which the count in the loop checks.
    const QString dos = QStringLiteral("EXEC QZ_CREARAGENDA ?, ?");
    const QString tres = QStringLiteral("EXEC QZ_CREARAGENDA ?, ?, ?");
    // Missing, zero, negative and non-numeric minutes must each give 30, while a usable 15 is
    // passed on as it is. The name with a quote has to arrive unchanged as a bound value, without
    // being doubled or cut.
    const QList<Caso> casos = {
        {"group agenda, no agenda argument", 0, {}, "MGOMEZ", "30", "QUORVEL", dos, {kDia, 30}},
        {"personal agenda", 1, {}, "MGOMEZ", "15", "MGOMEZ", tres, {kDia, 15, QStringLiteral("MGOMEZ")}},
        {"personal agenda without user", 1, {}, "  ", "30", "operador", tres, {kDia, 30, QStringLiteral("operador")}},
        {"minutes missing", 1, {}, "MGOMEZ", nullptr, "MGOMEZ", tres, {kDia, 30, QStringLiteral("MGOMEZ")}},
        {"minutes zero", 0, {}, "MGOMEZ", "0", "QUORVEL", dos, {kDia, 30}},
        {"minutes negative", 1, {}, "MGOMEZ", "-15", "MGOMEZ", tres, {kDia, 30, QStringLiteral("MGOMEZ")}},
        {"minutes not a number", 0, {}, "MGOMEZ", "media hora", "QUORVEL", dos, {kDia, 30}},
        {"shared user's agenda", 3, "JPEREZ", "MGOMEZ", "30", "JPEREZ", tres, {kDia, 30, QStringLiteral("JPEREZ")}},
        {"shared name with a quote is a value",
         3,
         "O'Brien",
         "MGOMEZ",
         "30",
         "O'Brien",
         tres,
         {kDia, 30, QStringLiteral("O'Brien")}},
        {"Todos: no call", 2, {}, "MGOMEZ", "30", "Todos", {}, {}},
        {"no agenda chosen yet: no call", -1, {}, "MGOMEZ", "30", "", {}, {}},
    };
    // The cases share one database and the table is not emptied between them, so the slot check
    // asks for more than zero and not for an exact number.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A null here removes the setting instead of storing an empty one.
        setting("MinutosAgenda", c.minutos);
        EntradaDia e = entrada(c.posicion, c.combo);
        e.usuario = c.usuario;
        const calendar::LlamadaCrearAgenda ll = agenda().CargarDia(e);
        EXPECT_EQ(calendar::gNombreAgenda(), c.agenda);
        EXPECT_EQ(ll.sentencia, c.sentencia);
        EXPECT_EQ(ll.valores, c.valores);
        if (!c.sentencia.isEmpty()) EXPECT_GT(franjas(c.agenda), 0) << "the call created the day's slots";
        EXPECT_EQ(agenda().notas().habilitada, c.posicion != 2);
    }
    EXPECT_EQ(franjas(QStringLiteral("Todos")), 0);
    EXPECT_EQ(franjas(QString()), 0);
}

// Loading runs the slot procedure each time a day is opened, so a second run over existing slots
// must neither add to them nor blank what was written in them.
TEST_F(AgendaDiaTest, RunningTheProcedureAgainAddsNoSlotAndKeepsTheTexts) {
    agenda().CargarDia(entrada(1));
    const qint64 antes = franjas(QStringLiteral("MGOMEZ"));
    EXPECT_EQ(antes, 18) << "9:00 to 17:30 every 30 minutes";
    // Written straight to the table, so the text checked afterwards depends on the second load
    // alone and not on the grid's own save.
    sqlite(QStringLiteral(
        "UPDATE MV_AGENDA SET MENSAJE = 'Visita' WHERE NOMBREAGENDA = 'MGOMEZ' AND FECHA = '2026-03-05 10:00:00'"));
    agenda().CargarDia(entrada(1));
    EXPECT_EQ(franjas(QStringLiteral("MGOMEZ")), antes);
    EXPECT_EQ(valor(QStringLiteral(
                        "SELECT MENSAJE FROM MV_AGENDA WHERE NOMBREAGENDA = 'MGOMEZ' AND FECHA = '2026-03-05 10:00:00'"))
                  .toString(),
              QStringLiteral("Visita"));
}

// Two workstations open the same day at once: the other one creates the day's slots just before
// this one's procedure takes its write lock. Each slot is stored once and the grid shows each time
// once.
TEST_F(AgendaDiaTest, TwoWorkstationsOpeningTheSameDayStoreEachSlotOnce) {
    // Has to come before the other workstation is set up, because it replaces the database that
    // the callback uses.
    ASSERT_NO_FATAL_FAILURE(abreEnArchivo());
    // The callback is tied to the statement text "BEGIN" and creates the slots with the same day,
    // minutes and agenda that the load below will ask for, so both sides want the same 18 rows.
    testsupport::OtroPuesto otro(QStringLiteral("BEGIN"), [&] {
        schema::CrearAgenda(dbs->company(), {kDia, 30, QStringLiteral("MGOMEZ")});
    });
    agenda().CargarDia(entrada(1));
    // Without this check the test would also pass if the callback had never run and there had been
    // no race.
    ASSERT_TRUE(otro.actuo());
    EXPECT_EQ(franjas(QStringLiteral("MGOMEZ")), 18);
    // 18 rows and 18 different times together prove that no time is stored twice; the row count
    // alone could hide one doubled and one missing slot.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(DISTINCT FECHA) FROM MV_AGENDA WHERE NOMBREAGENDA = 'MGOMEZ'")).toInt(), 18);
    ASSERT_EQ(grilla().rowCount(), 18);
}

// A day that an earlier race between two workstations left with every slot twice still opens:
// nothing is added, nothing fails, and the grid shows the rows the table holds.
TEST_F(AgendaDiaTest, ADayDoubledByAnEarlierRaceStillOpensAsStored) {
    // A normal load first, to have the 18 proper slots that are then copied.
    agenda().CargarDia(entrada(1));
    EXPECT_EQ(franjas(QStringLiteral("MGOMEZ")), 18);
    ASSERT_EQ(grilla().rowCount(), 18);
    EXPECT_EQ(celda(0, 0), QStringLiteral("09:00"));
    EXPECT_EQ(celda(1, 0), QStringLiteral("09:30"));

    // The day doubled by the fault before it was mended.
    sqlite(QStringLiteral("INSERT INTO MV_AGENDA (FECHA, MENSAJE, NOMBREAGENDA) SELECT FECHA, 'copia', NOMBREAGENDA FROM "
                          "MV_AGENDA WHERE NOMBREAGENDA = 'MGOMEZ'"));
    // Taken after the copies are inserted, so that any difference found later comes from the load.
    const auto antes = testsupport::Instantanea::toma(dbs->company(), {QStringLiteral("MV_AGENDA")});
    // Forgets earlier messages; otherwise the check for no questions could see one from before the
    // load.
    dlg->clear();
    agenda().CargarDia(entrada(1));
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), {QStringLiteral("MV_AGENDA")}));
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    EXPECT_TRUE(dlg->questions().isEmpty());
    // 18 slots and 18 copies: the grid must not merge rows with the same time.
    EXPECT_EQ(grilla().rowCount(), 36);
}

// Adds slots on both sides of the opening hours to see where the colour changes and which row the
// grid scrolls to.
TEST_F(AgendaDiaTest, SlotsTakeTheInHoursOrOutOfHoursColourAndTheFirstShownRow) {
    // A stored 0 must not paint the rows black: the out-of-hours rows are expected in light blue,
    // 192, 192, 255.
    setting("gColorHorariosNoLaborales", "0");
    setting("gColorHorariosLaborales", "12648384"); // C0FFC0: red 192, green 255, blue 192
    // The settings were changed after the company was opened, so the colours are read again before
    // the grid is loaded.
    agenda().LeeColores();
    // Four of these times fall before opening and two after closing. 08:59 and 18:01 lie one
    // minute outside the limits, to catch a comparison that is off at the edge.
    for (const char* h : {"07:00", "07:30", "08:00", "08:59", "18:01", "18:30"})
        sqlite(QStringLiteral("INSERT INTO MV_AGENDA (FECHA, MENSAJE, NOMBREAGENDA) VALUES (?, '', 'MGOMEZ')"),
               {QStringLiteral("2026-03-05 %1:00").arg(QString::fromLatin1(h))});
    sqlite(
        QStringLiteral("INSERT INTO MV_AGENDA (FECHA, MENSAJE, NOMBREAGENDA) VALUES ('2026-03-05 18:00:00', '', 'MGOMEZ')"));
    agenda().CargarDia(entrada(1));
    // Four early rows, the 18 created by the load, the one at 18:00 and two late ones: 25 in all.
    ASSERT_EQ(grilla().rowCount(), 4 + 18 + 1 + 2);
    const QColor fuera(192, 192, 255), dentro(192, 255, 192);
    struct Caso {
        int fila;
        const char* hora;
        QColor color;
    };
    // The regular slots start at row 4, so 17:30 is row 4 + 17 = 21 and 18:00 is row 22. Closing
    // time itself still counts as within hours.
    for (const Caso& c :
         {Caso{0, "07:00", fuera}, Caso{3, "08:59", fuera}, Caso{4, "09:00", dentro}, Caso{21, "17:30", dentro},
          Caso{22, "18:00", dentro}, Caso{23, "18:01", fuera}, Caso{24, "18:30", fuera}}) {
        SCOPED_TRACE(c.hora);
        EXPECT_EQ(celda(c.fila, ModeloAgendaDia::ColHora), QString::fromLatin1(c.hora));
        EXPECT_EQ(fondo(c.fila).value<QColor>(), c.color);
    }
    // The first row within hours is 4, so the view starts at 3 and the operator sees that
    // something lies above.
    EXPECT_EQ(grilla().filaSuperior, 3) << "the slot before the first within hours";
    EXPECT_EQ(grilla().filaActual, 0);
    EXPECT_EQ(grilla().anchos[0], 5);
    // Width 0 hides the agenda column, which is of no use while a single agenda is shown.
    EXPECT_EQ(grilla().anchos[1], 0);
    // The row id has to be in the grid, since the in-cell save uses it to find its slot.
    EXPECT_FALSE(celda(4, ModeloAgendaDia::ColId).isEmpty());
}

// Goes through the views that show something other than one plain day, on the same data, so the
// order of the loads matters, above all for the fixed columns at the end.
TEST_F(AgendaDiaTest, EmptyDaySummarisedSearchAndTodosViews) {
    // A day with no rows (no agenda chosen): two blank rows, nothing coloured.
    agenda().CargarDia(entrada(-1));
    // No agenda means no procedure call and so no slots, but the grid still needs rows to draw.
    ASSERT_EQ(grilla().rowCount(), 2);
    EXPECT_EQ(grilla().columnCount(), 7);
    EXPECT_FALSE(fondo(0).isValid());

    sqlite(QStringLiteral(
        "INSERT OR IGNORE INTO MV_AGENDASCOMPARTIDAS (USUARIO, USUARIOCOMPARTIDO) VALUES ('JPEREZ', 'MGOMEZ')"));
    // Three loads create the slots of three agendas; without them the updates that follow would
    // match no row and the views would have nothing to show.
    agenda().CargarDia(entrada(1));
    agenda().CargarDia(entrada(3, QStringLiteral("JPEREZ")));
    agenda().CargarDia(entrada(0));
    sqlite(QStringLiteral("UPDATE MV_AGENDA SET MENSAJE = 'Revisar 100% caldera' WHERE FECHA = '2026-03-05 10:00:00' "
                          "AND NOMBREAGENDA IN ('MGOMEZ', 'QUORVEL')"));
    sqlite(QStringLiteral(
        "UPDATE MV_AGENDA SET MENSAJE = 'Reunión' WHERE FECHA = '2026-03-05 11:00:00' AND NOMBREAGENDA = 'JPEREZ'"));
    // Same agenda, another day, and "1000" in the text: it would match "100%" if the percent sign
    // worked as a wildcard, and it shows whether a search leaves the loaded day.
    sqlite(QStringLiteral(
        "INSERT INTO MV_AGENDA (FECHA, MENSAJE, NOMBREAGENDA) VALUES ('2026-04-01 09:00:00', 'Revisar 1000 equipos', 'MGOMEZ')"));

    EntradaDia resumido = entrada(1);
    // The summary keeps the slots that have text, here one of 18, and leaves out the row stored
    // for the later day.
    resumido.resumido = true;
    agenda().CargarDia(resumido);
    ASSERT_EQ(grilla().rowCount(), 1);
    EXPECT_EQ(celda(0, 0), QStringLiteral("05/03/26 10:00"));
    // Wider than the usual 5 because the cell now holds the date as well as the time.
    EXPECT_EQ(grilla().anchos[0], 15);

    // "%" in the word is a character, not a wildcard; every day of the agenda is searched.
    EntradaDia busca = entrada(1);
    // The blanks around the word must be trimmed, since the stored text ends in "caldera" and has
    // no blank-padded match at its end.
    busca.buscar = QStringLiteral(" 100% ");
    agenda().CargarDia(busca);
    // A wildcard would have given two rows here, as the text with "1000" would match too.
    ASSERT_EQ(grilla().rowCount(), 1);
    EXPECT_EQ(celda(0, ModeloAgendaDia::ColTexto), QStringLiteral("Revisar 100% caldera"));
    busca.buscar = QStringLiteral("Revisar");
    agenda().CargarDia(busca);
    // The plain word is in both texts, on two different days, so both are found although one day
    // was asked for.
    EXPECT_EQ(grilla().rowCount(), 2);

    // Each of the two personal agendas has one slot with text on this day, at 10:00 and 11:00, so
    // the rows come in that order. The group's slot has text as well and must stay out.
    EntradaDia todos = entrada(2);
    todos.resumido = true;
    agenda().CargarDia(todos);
    ASSERT_EQ(grilla().rowCount(), 2) << "MGOMEZ and JPEREZ, not QUORVEL";
    EXPECT_EQ(celda(0, ModeloAgendaDia::ColAgenda), QStringLiteral("MGOMEZ"));
    EXPECT_EQ(celda(1, ModeloAgendaDia::ColAgenda), QStringLiteral("JPEREZ"));
    // With several agendas mixed, the column that tells them apart has to be visible; the next
    // plain load hides it again.
    EXPECT_EQ(grilla().anchos[1], 10);
    EXPECT_EQ(grilla().columnasFijas, 2);
    agenda().CargarDia(entrada(1));
    EXPECT_EQ(grilla().anchos[1], 0);
    EXPECT_EQ(grilla().columnasFijas, 2) << "stays from the first Todos view";
}

// Covers what the editor writes, what it refuses, and where the cursor goes after a key.
TEST_F(AgendaDiaTest, InCellEditStoresTheSlotTextUnlessLinkedOrTheGroupName) {
    agenda().CargarDia(entrada(1));
    ModeloAgendaDia& g = agenda().grilla();
    const int fila = 2; // 10:00
    const QModelIndex i = g.index(fila, ModeloAgendaDia::ColTexto);
    // The id is read before the edit, so the stored row can be found whatever the grid shows
    // afterwards.
    const QString id = celda(fila, ModeloAgendaDia::ColId);
    ASSERT_TRUE(g.flags(i) & Qt::ItemIsEditable);
    // The time identifies the slot and is not for the operator to change.
    EXPECT_FALSE(g.flags(g.index(fila, ModeloAgendaDia::ColHora)) & Qt::ItemIsEditable);

    // The store gets the text trimmed and without the apostrophe.
    EXPECT_TRUE(g.setData(i, QStringLiteral(" Cliente D'Angelo ")));
    EXPECT_EQ(valor(QStringLiteral("SELECT MENSAJE FROM MV_AGENDA WHERE ID = ?"), {id}).toString(),
              QStringLiteral("Cliente DAngelo"));
    // Saving a slot also sets its alarm, to the time of the slot itself.
    EXPECT_EQ(valor(QStringLiteral("SELECT FECHAALARMA FROM MV_AGENDA WHERE ID = ?"), {id}).toString(),
              QStringLiteral("2026-03-05 10:00:00"));
    EXPECT_EQ(celda(fila, ModeloAgendaDia::ColTexto), QStringLiteral(" Cliente D'Angelo ")) << "as typed until reload";

    // The group's name in any letter case is not accepted as a text: the cell goes blank, the call
    // still returns true and the stored text stays.
    EXPECT_TRUE(g.setData(i, QStringLiteral("quorvel")));
    EXPECT_EQ(celda(fila, ModeloAgendaDia::ColTexto), QString());
    EXPECT_EQ(valor(QStringLiteral("SELECT MENSAJE FROM MV_AGENDA WHERE ID = ?"), {id}).toString(),
              QStringLiteral("Cliente DAngelo"));

    // A slot linked to another record is closed to editing. The grid learns of the link on the
    // next load, hence the reload before the flags are read.
    sqlite(QStringLiteral("UPDATE MV_AGENDA SET IdEntrevista = '77' WHERE ID = ?"), {id});
    agenda().CargarDia(entrada(1));
    EXPECT_FALSE(g.flags(g.index(fila, ModeloAgendaDia::ColTexto)) & Qt::ItemIsEditable);
    // Refused by setData as well as by the flags, so code that skips the flags cannot write
    // either.
    EXPECT_FALSE(g.setData(g.index(fila, ModeloAgendaDia::ColTexto), QStringLiteral("otro")));

    using calendar::Celda;
    using calendar::CeldaTrasTecla;
    // The arguments are the cell, the key and the number of rows. Enter in column 2 of row 3 goes
    // to column 1 of row 4, the last of five.
    EXPECT_EQ(CeldaTrasTecla({3, 2}, 13, 5).fila, 4);
    EXPECT_EQ(CeldaTrasTecla({3, 2}, 13, 5).columna, 1);
    EXPECT_EQ(CeldaTrasTecla({4, 2}, 13, 5).fila, 4) << "Enter on the last row keeps the cell";
    // On the first row there is nowhere further up to go, so the row stays 0 and not -1.
    EXPECT_EQ(CeldaTrasTecla({0, 2}, 38, 5).fila, 0);
    // Enter in column 1 moves across to the text column of the same row.
    EXPECT_EQ(CeldaTrasTecla({3, 1}, 13, 5).columna, 2);
    // Key 8 opens the editor with the text already there; a typed character replaces that text.
    EXPECT_EQ(calendar::TextoInicialEditor(QStringLiteral("abc"), 8), QStringLiteral("abc"));
    EXPECT_EQ(calendar::TextoInicialEditor(QStringLiteral("abc"), 'x'), QStringLiteral("x"));
}

// Takes one note through its whole life: created, ticked, reopened, refused for a bad date,
// corrected. The steps build on each other and use the same id.
TEST_F(AgendaDiaTest, DayNotesNewTickAlarmKeptOnATickAndClearedWhenCleared) {
    // A new note is stamped with the workstation's time, so the clock is fixed to make the stamp
    // predictable.
    base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 5), QTime(9, 41)));
    agenda().CargarDia(entrada(1));
    calendar::ModeloNotas& n = agenda().notas();
    ASSERT_EQ(n.rowCount(), 1) << "only the blank row";
    // The key of the blank row, which stands for a note not stored yet.
    EXPECT_EQ(n.index(0, 1).data().toString(), QStringLiteral("K0"));

    // Typing "a" on the blank row opens the window with "a" and the caret after it.
    calendar::EdicionNota vista;
    // Stands in for the modal window. It copies what the window was offered before changing it,
    // then answers as the operator would; aceptar set to true means the window was accepted.
    calendar::setAbreRecordatorio([&](calendar::EdicionNota& e) {
        vista = e;
        e.texto = QStringLiteral("Llamar a D'Amico");
        e.fecha = QStringLiteral("10/03/2026");
        e.hora = QStringLiteral("09:30");
        e.aceptar = true;
    });
    ASSERT_TRUE(n.EditaNota(0, 'a'));
    EXPECT_EQ(vista.texto, QStringLiteral("a"));
    EXPECT_EQ(vista.cursor, 1);
    ASSERT_EQ(n.rowCount(), 2) << "the new note and a new blank row";
    EXPECT_EQ(n.index(0, 0).data().toString(), QStringLiteral("Llamar a D'Amico"));
    EXPECT_EQ(n.index(0, 2).data().toString(), QStringLiteral("10/03/2026 09:30"));
    const QString id = n.notas()[0].id;
    // MENSAJE holds the creation stamp and not the text, FECHA the marker for an open note, and
    // FECHAALARMA the date and time typed in the window.
    EXPECT_EQ(valor(QStringLiteral("SELECT MENSAJE || '|' || FECHA || '|' || FECHAALARMA FROM MV_AGENDA WHERE ID = ?"), {id})
                  .toString(),
              QStringLiteral("05/03/26 09:41|1949-01-01 00:00:00|2026-03-10 09:30:00"));

    // A tick stores the finished marker and keeps the row, ticked, until the next load.
    ASSERT_TRUE(n.setData(n.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    // The row is still there to be read because a tick does not reload the list.
    EXPECT_EQ(n.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The finished marker is the day after the open one; the state of a note is kept in FECHA and
    // nowhere else in this check.
    EXPECT_EQ(valor(QStringLiteral("SELECT FECHA FROM MV_AGENDA WHERE ID = ?"), {id}).toString(),
              QStringLiteral("1949-01-02 00:00:00"));
    EXPECT_EQ(valor(QStringLiteral("SELECT FECHAALARMA FROM MV_AGENDA WHERE ID = ?"), {id}).toString(),
              QStringLiteral("2026-03-10 09:30:00"))
        << "an update without an alarm keeps the stored one";
    // Reloads the list with the finished notes. New notes are not added from this view, so it has
    // no blank row.
    agenda().Chkfinalizada_Click(true);
    ASSERT_EQ(n.rowCount(), 1) << "finished view: the ticked note, no blank row";

    // Editing it with the date cleared reopens it and clears the alarm, in the store as in the list.
    calendar::setAbreRecordatorio([&](calendar::EdicionNota& e) {
        vista = e;
        e.texto = QStringLiteral("Llamar mañana");
        // Only the date is cleared and the hour stays as offered; without a date there is no
        // alarm.
        e.fecha.clear();
        e.aceptar = true;
    });
    ASSERT_TRUE(n.EditaNota(0, 13));
    // Note texts keep their apostrophe, unlike the slot texts of the grid.
    EXPECT_EQ(vista.texto, QStringLiteral("Llamar a D'Amico"));
    EXPECT_EQ(vista.fecha, QStringLiteral("10/03/2026"));
    EXPECT_EQ(vista.hora, QStringLiteral("09:30"));
    // IFNULL is needed because in SQLite joining a NULL gives NULL, and the whole string would
    // come back empty.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT NOTASDELDIA || '|' || FECHA || '|' || IFNULL(FECHAALARMA, '-') FROM MV_AGENDA "
                             "WHERE ID = ?"),
              {id})
            .toString(),
        QStringLiteral("Llamar mañana|1949-01-01 00:00:00|-"));
    // The list is updated at once, before any reload; the same value is checked again after one.
    EXPECT_EQ(n.index(0, 2).data().toString(), QString());
    agenda().Chkfinalizada_Click(false);
    ASSERT_GE(n.rowCount(), 2);
    EXPECT_EQ(n.index(0, 0).data().toString(), QStringLiteral("Llamar mañana"));
    EXPECT_EQ(n.index(0, 2).data().toString(), QString()) << "reloaded: the store agrees with the list";

    // An alarm that is not a date is refused before any statement and the window opens again with
    // what was typed; cancelled then, nothing is stored.
    QList<calendar::EdicionNota> vistas;
    // Called twice by a single EditaNota. The second call leaves aceptar as it was handed over,
    // which has to count as a cancel.
    calendar::setAbreRecordatorio([&](calendar::EdicionNota& e) {
        vistas << e;
        if (vistas.size() > 1) return; // the second time the operator closes the window
        e.texto = QStringLiteral("otra cosa que no quiero perder");
        // Well formed but not in the calendar, so a check of the pattern alone would let it
        // through.
        e.fecha = QStringLiteral("31/02/2026");
        e.hora = QStringLiteral("08:00");
        e.aceptar = true;
    });
    EXPECT_FALSE(n.EditaNota(0, 13));
    // Two windows for one edit; the second must carry the typed text, date and hour, not those of
    // the stored note.
    ASSERT_EQ(vistas.size(), 2);
    EXPECT_EQ(vistas[1].texto, QStringLiteral("otra cosa que no quiero perder"));
    EXPECT_EQ(vistas[1].fecha, QStringLiteral("31/02/2026"));
    EXPECT_EQ(vistas[1].hora, QStringLiteral("08:00"));
    ASSERT_FALSE(dlg->questions().isEmpty());
    // The message names the rejected date, so the operator knows what to correct.
    EXPECT_TRUE(dlg->questions().last().prompt.contains(QStringLiteral("31/02/2026")));
    EXPECT_EQ(valor(QStringLiteral("SELECT NOTASDELDIA FROM MV_AGENDA WHERE ID = ?"), {id}).toString(),
              QStringLiteral("Llamar mañana"));
    // Mended the second time, it is stored with its alarm.
    vistas.clear();
    calendar::setAbreRecordatorio([&](calendar::EdicionNota& e) {
        vistas << e;
        // The second time the text is left as offered, so finding "otra" in the store proves that
        // the reopened window carried it over.
        e.texto = vistas.size() > 1 ? e.texto : QStringLiteral("otra");
        e.fecha = vistas.size() > 1 ? QStringLiteral("28/02/2026") : QStringLiteral("31/02/2026");
        e.hora = QStringLiteral("08:00");
        e.aceptar = true;
    });
    EXPECT_TRUE(n.EditaNota(0, 13));
    EXPECT_EQ(vistas.size(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOTASDELDIA || '|' || FECHAALARMA FROM MV_AGENDA WHERE ID = ?"), {id}).toString(),
              QStringLiteral("otra|2026-02-28 08:00:00"));
    // An accepted window with no text saves nothing, and EditaNota reports that with false.
    calendar::setAbreRecordatorio([&](calendar::EdicionNota& e) {
        e.texto.clear();
        e.aceptar = true;
    });
    EXPECT_FALSE(n.EditaNota(0, 13));
    EXPECT_FALSE(n.EditaNota(0, ' ')) << "a blank opens nothing";
    // An invalid value takes the place of the fixed time, so later tests do not run at 9:41.
    base::Clock::setWorkstationNow(QDateTime());
}

// Another workstation rewrites a note's text after this one loaded its list. A tick from the
// list writes the state alone and keeps the other text; an edit from the list's copy, or from a
// reminder window opened before the other workstation wrote, stores nothing, shows both texts and
// reloads the list; an edit of the text as stored is saved. A note deleted elsewhere is told.
TEST_F(AgendaDiaTest, DayNotesChangedElsewhereAreNotOverwrittenFromAStaleCopy) {
    // The load sets the current agenda and turns the notes on; the two notes are then inserted
    // behind its back, which is why the list is loaded again by hand.
    agenda().CargarDia(entrada(1));
    calendar::ModeloNotas& n = agenda().notas();
    sqlite(QStringLiteral("INSERT INTO MV_AGENDA (NOTASDELDIA, NombreAgenda, Fecha, Mensaje, FechaAlarma) VALUES "
                          "('Pedir toner', ?, '1949-01-01 00:00:00', '04/03/26 08:00', '2026-03-09 10:00:00'), "
                          "('Llamar al gasista', ?, '1949-01-01 00:00:00', '04/03/26 08:05', NULL)"),
           {n.agenda(), n.agenda()});
    n.CargarNotasPendientes(n.agenda(), false);
    // Two notes and the blank row.
    ASSERT_EQ(n.rowCount(), 3);
    // Kept by id because the rows move when the list reloads: the second note later becomes row 0.
    const QString toner = n.notas()[0].id, gasista = n.notas()[1].id;
    // Snapshots of the table before and after an action show every row it touched, including ones
    // the test does not look at.
    auto foto = [&] { return testsupport::Instantanea::toma(dbs->company(), {QStringLiteral("MV_AGENDA")}); };
    // Text, state and alarm in one string, with "-" for no alarm, so a single comparison covers
    // the three columns a save may write.
    auto fila = [&](const QString& id) {
        return valor(QStringLiteral("SELECT NOTASDELDIA || '|' || FECHA || '|' || IFNULL(FECHAALARMA, '-') FROM "
                                    "MV_AGENDA WHERE ID = ?"),
                     {id})
            .toString();
    };

    // The other workstation: its own connection on the same company file.
    sqlite(QStringLiteral("UPDATE MV_AGENDA SET NOTASDELDIA = 'Pedir toner y resmas' WHERE ID = ?"), {toner});
    // Taken after the other workstation's write, so the tick is the one change counted.
    auto antes = foto();
    dlg->clear();
    ASSERT_TRUE(n.setData(n.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    // The newer text and the alarm survive; only the state has moved to finished.
    EXPECT_EQ(fila(toner), QStringLiteral("Pedir toner y resmas|1949-01-02 00:00:00|2026-03-09 10:00:00"));
    auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.cambiadas(QStringLiteral("MV_AGENDA")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.tablas(), QStringList{QStringLiteral("MV_AGENDA")});
    EXPECT_TRUE(dlg->questions().isEmpty());

    // An edit from the list's copy (it still shows "Pedir toner").
    QList<calendar::EdicionNota> vistas;
    calendar::setAbreRecordatorio([&](calendar::EdicionNota& e) {
        vistas << e;
        e.texto = QStringLiteral("Pedir toner negro");
        e.aceptar = true;
    });
    // A fresh snapshot, since the previous one would still count the tick as a change.
    antes = foto();
    dlg->clear();
    EXPECT_FALSE(n.EditaNota(0, 13));
    ASSERT_EQ(vistas.size(), 1);
    // The window opens with the list's old copy. The conflict is found when saving, not when
    // opening.
    EXPECT_EQ(vistas[0].texto, QStringLiteral("Pedir toner"));
    d = antes.cambiosHasta(foto());
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    // Exactly one message, which shows the stored text and the unsaved one, so nothing the
    // operator typed is lost.
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith(QStringLiteral("Otro puesto cambió el texto de esta nota")));
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("Pedir toner y resmas")));
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("Pedir toner negro"))) << "the unsaved text is shown";
    // Reloaded: the ticked note left the open view; the gasista's note is first now.
    ASSERT_EQ(n.rowCount(), 2);
    ASSERT_EQ(n.notas()[0].id, gasista);

    // A reminder window opened on the gasista's note; meanwhile the other workstation rewrites it.
    calendar::setAbreRecordatorio([&](calendar::EdicionNota& e) {
        // Written from inside the hook, that is, after the window opened and before it is
        // accepted. The list was current when the window opened, so a check made at that point
        // alone would miss this.
        sqlite(QStringLiteral("UPDATE MV_AGENDA SET NOTASDELDIA = 'Llamar al gasista: viene el lunes' WHERE ID = ?"), {gasista});
        e.texto = QStringLiteral("Llamar al gasista urgente");
        e.fecha = QStringLiteral("11/03/2026");
        e.hora = QStringLiteral("08:00");
        e.aceptar = true;
    });
    antes = foto();
    dlg->clear();
    EXPECT_FALSE(n.EditaNota(0, 13));
    d = antes.cambiosHasta(foto());
    // The snapshot predates the window, so the other workstation's update is in the difference; a
    // count of 1 leaves no room for a second row.
    ASSERT_EQ(d.cambiadas(QStringLiteral("MV_AGENDA")), 1) << "only the other workstation's write";
    // The operator's text, date and hour are all dropped together; the alarm is not saved on its
    // own.
    EXPECT_EQ(fila(gasista), QStringLiteral("Llamar al gasista: viene el lunes|1949-01-01 00:00:00|-"));
    ASSERT_EQ(dlg->questions().size(), 1);
    // The list was reloaded after the refusal, so the next edit starts from the stored text and
    // can succeed.
    EXPECT_EQ(n.index(0, 0).data().toString(), QStringLiteral("Llamar al gasista: viene el lunes"));

    // Edited now from the text as stored, it is saved.
    calendar::setAbreRecordatorio([&](calendar::EdicionNota& e) {
        e.texto = QStringLiteral("Llamar al gasista: viene el martes");
        e.aceptar = true;
    });
    dlg->clear();
    EXPECT_TRUE(n.EditaNota(0, 13));
    EXPECT_EQ(fila(gasista), QStringLiteral("Llamar al gasista: viene el martes|1949-01-01 00:00:00|-"));
    EXPECT_TRUE(dlg->questions().isEmpty());

    // Deleted elsewhere, then ticked here: told, nothing written, the list reloaded.
    sqlite(QStringLiteral("DELETE FROM MV_AGENDA WHERE ID = ?"), {gasista});
    // Taken after the delete, so an attempt to bring the note back would show as a change.
    antes = foto();
    dlg->clear();
    EXPECT_FALSE(n.setData(n.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    d = antes.cambiosHasta(foto());
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith(QStringLiteral("La nota ya no existe")));
    // The vanished note leaves the list, and the finished one is not part of the open view.
    EXPECT_EQ(n.rowCount(), 1) << "only the blank row";
}

// Uses the window itself instead of the hook, filling its fields and pressing accept without
// showing it.
TEST_F(AgendaDiaTest, ReminderWindowStoresAndReportsOnlyWhenTheStoreSucceeded) {
    // No day is loaded in this test, so the agenda that the reminder is stored under is set
    // directly.
    calendar::gNombreAgenda() = QStringLiteral("MGOMEZ");
    // A new window for each try, so that no state of one affects the next. The result is the
    // window's Aceptar flag, which says whether it considers the request done. esAgenda chooses
    // which of the two text columns is written.
    auto acepta = [&](const QString& texto, const QString& fecha, const QString& hora, bool esAgenda = true) {
        calendar::FrmMemo_Aviso w;
        w.EsAgenda = esAgenda;
        w.DesdeAgenda = false;
        w.TxtAvisos->setPlainText(texto);
        w.txtFields[0]->setText(fecha);
        w.txtFields[1]->setText(hora);
        w.CmdAceptar_Click();
        return w.Aceptar;
    };
    const QString donde = QStringLiteral("FECHAALARMA = '2026-12-25 09:30:00' AND NOMBREAGENDA = 'MGOMEZ'");
    EXPECT_TRUE(acepta(QStringLiteral("Saludar"), QStringLiteral("25/12/2026"), QStringLiteral("09:30")));
    EXPECT_EQ(cuenta(QStringLiteral("MV_AGENDA"), donde + QStringLiteral(" AND MENSAJE = 'Saludar'")), 1);
    // Accepted although nothing is added: a reminder for that agenda and time is already there,
    // and the count stays at 1.
    EXPECT_TRUE(acepta(QStringLiteral("Otra vez"), QStringLiteral("25/12/2026"), QStringLiteral("09:30")));
    EXPECT_EQ(cuenta(QStringLiteral("MV_AGENDA"), donde), 1) << "the agenda already has a reminder then";
    // The check for an existing reminder is made for each text column apart, so the same agenda
    // and time are free here.
    EXPECT_TRUE(acepta(QStringLiteral("Nota"), QStringLiteral("25/12/2026"), QStringLiteral("09:30"), false));
    EXPECT_EQ(cuenta(QStringLiteral("MV_AGENDA"), donde), 2) << "the other text column has none";

    dlg->clear();
    // A day 32 must be reported, not rolled over into the next month.
    EXPECT_FALSE(acepta(QStringLiteral("x"), QStringLiteral("32/12/2026"), QStringLiteral("09:30")));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("no es una fecha válida")));

    // A store the database refuses (an agenda name longer than its column) is reported, not accepted.
    calendar::gNombreAgenda() = QString(60, QLatin1Char('N'));
    dlg->clear();
    EXPECT_FALSE(acepta(QStringLiteral("x"), QStringLiteral("26/12/2026"), QStringLiteral("10:00")));
    EXPECT_FALSE(dlg->questions().isEmpty());
    // The refused store must leave no half-written reminder behind.
    EXPECT_EQ(cuenta(QStringLiteral("MV_AGENDA"), QStringLiteral("FECHAALARMA = '2026-12-26 10:00:00'")), 0);

    // Without a date there is nothing to store; check-list mode stores nothing itself.
    EXPECT_TRUE(acepta(QStringLiteral("x"), QString(), QStringLiteral("10:00")));
    calendar::FrmMemo_Aviso w;
    // In this mode accepting just sets the flag and leaves the storing to the caller.
    w.DesdeAgenda = true;
    // Date without an hour, which is why the check below looks for midnight.
    w.txtFields[0]->setText(QStringLiteral("27/12/2026"));
    w.CmdAceptar_Click();
    EXPECT_TRUE(w.Aceptar);
    EXPECT_EQ(cuenta(QStringLiteral("MV_AGENDA"), QStringLiteral("FECHAALARMA = '2026-12-27 00:00:00'")), 0);
    // The title shows the user the company was opened with, even though the current agenda is the
    // sixty-letter name at this point.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("MGOMEZ"));
}

// The day's PDF on a full disk and over a file without write permission: false, the earlier file whole.
TEST_F(AgendaDiaTest, TheDayPdfKeepsTheEarlierFileWhenItCannotBeWritten) {
    // The two failures are tried one after the other on the same file, whose contents are compared
    // once at the end.
    agenda().CargarDia(entrada(1));
    testsupport::DiscoLleno disco;
    const QString pdf = disco.carpeta() + QStringLiteral("/dia.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'v'));
    // Closed before the disk is filled, so the bytes are written while there is still room.
    f.close();
    disco.llena();
    EXPECT_FALSE(agenda().ImprimeDiaPdf(pdf, QStringLiteral("EMPRESA")));
    // Space is given back before the permission case, so that the second failure can have no other
    // cause than the permissions.
    disco.libera();
    ASSERT_TRUE(QFile::setPermissions(pdf, QFileDevice::ReadOwner));
    {
        // An administrator account can write regardless of permission bits, so the privilege is
        // dropped for the call. The inner block ends it before the file is read again.
        testsupport::SinPrivilegioDeArchivos sinPrivilegio;
        EXPECT_FALSE(agenda().ImprimeDiaPdf(pdf, QStringLiteral("EMPRESA")));
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Same length and same bytes: the file was neither truncated nor partly overwritten by either
    // try.
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'v'));
}

// Prints a real day and reads the text back, which tests the contents without depending on the
// exact layout. It needs the pdftotext program on the machine.
TEST_F(AgendaDiaTest, TheDayPrintsToPdfWithItsSlots) {
    agenda().CargarDia(entrada(1));
    // Row 2 is the 10:00 slot, filled in through the grid as an operator would.
    agenda().grilla().setData(agenda().grilla().index(2, ModeloAgendaDia::ColTexto), QStringLiteral("Visita Rivadavia"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("dia.pdf"));
    ASSERT_TRUE(agenda().ImprimeDiaPdf(pdf, QStringLiteral("EMPRESA")));
    QProcess p;
    // The final "-" sends the text to standard output, and -layout keeps the columns of a line
    // together.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also false when the program could not be started, so a missing tool fails here and not as an
    // empty text further down.
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains(QStringLiteral("EMPRESA")));
    // The printed date has no leading zeros, unlike the dates in the grid and the notes.
    EXPECT_TRUE(texto.contains(QStringLiteral("5/3/2026")));
    // The first slot, one in the middle and the last, to show that the list is not cut off.
    for (const char* h : {"09:00", "10:00", "17:30"}) EXPECT_TRUE(texto.contains(QString::fromLatin1(h))) << h;
    EXPECT_TRUE(texto.contains(QStringLiteral("Visita Rivadavia")));
    EXPECT_GE(texto.count(QString(20, QLatin1Char('_'))), 18) << "a rule under every slot";
}

} // namespace

namespace {

// Saves a picture of the window for a person to look at; it checks no more than that the file
// could be saved.
TEST_F(AgendaDiaTest, CapturaDeLaVentanaRecordar) {
    const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS");
    // Skipped unless the folder is given, so an ordinary run writes no pictures. The skip also
    // returns from the test.
    if (dir.isEmpty()) GTEST_SKIP() << "AGENDA_CAPTURAS not set";
    QDir().mkpath(dir);
    calendar::FrmMemo_Aviso w;
    w.TxtAvisos->setPlainText(QStringLiteral("Llamar al consorcio por la caldera"));
    w.txtFields[0]->setText(QStringLiteral("10/03/2026"));
    w.txtFields[1]->setText(QStringLiteral("09:30"));
    w.show();
    // Lets Qt handle the pending show and layout events before the window is captured.
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QDir(dir).filePath(QStringLiteral("recordar.png"))));
}

} // namespace

namespace {
// "Recordar": a note with its alarm on 09/03 10:00 opened from the list; meanwhile another
// workstation moves the alarm to 12/03 15:00. The operator edits the text only: the note is stored
// with the new text (and reopened), the alarm stays where the other workstation put it, and the list
// shows it so. An alarm the operator changes is his, and is stored.
TEST_F(AgendaDiaTest, AnAlarmMovedElsewhereIsNotWrittenBackByAnEditOfTheText) {
    // Turns the notes on for the user's own agenda; the note is inserted afterwards, so the list
    // is loaded again by hand.
    agenda().CargarDia(entrada(1));
    calendar::ModeloNotas& n = agenda().notas();
    sqlite(QStringLiteral("INSERT INTO MV_AGENDA (NOTASDELDIA, NombreAgenda, Fecha, Mensaje, FechaAlarma) VALUES "
                          "('Pedir toner', ?, '1949-01-01 00:00:00', '04/03/26 08:00', '2026-03-09 10:00:00')"),
           {n.agenda()});
    n.CargarNotasPendientes(n.agenda(), false);
    const QString id = n.notas()[0].id;
    const auto fila = [&] {
        return valor(QStringLiteral("SELECT NOTASDELDIA || '|' || FECHAALARMA FROM MV_AGENDA WHERE ID = ?"), {id}).toString();
    };
    calendar::setAbreRecordatorio([&](calendar::EdicionNota& e) {
        // The window is offered the alarm as loaded, which is out of date a line later.
        EXPECT_EQ(e.fecha + QLatin1Char(' ') + e.hora, QStringLiteral("09/03/2026 10:00"));
        // The alarm moves while the window is open. The hook leaves the date and hour as offered,
        // so the save must compare them with what was offered and not with the store; otherwise it
        // would write the old 10:00 back.
        sqlite(QStringLiteral("UPDATE MV_AGENDA SET FechaAlarma = '2026-03-12 15:00:00' WHERE ID = ?"), {id});
        e.texto = QStringLiteral("Pedir toner negro");
        e.aceptar = true;
    });
    dlg->clear();
    ASSERT_TRUE(n.EditaNota(0, 13));
    // One save mixes two sources: the operator's text and the other workstation's alarm.
    EXPECT_EQ(fila(), QStringLiteral("Pedir toner negro|2026-03-12 15:00:00"));
    // The list takes the alarm from the store and not from the window, which still held the old
    // one.
    EXPECT_EQ(n.notas()[0].aviso, QStringLiteral("12/03/2026 15:00"));

    // Now the date and hour differ from those offered, so they count as the operator's own change;
    // the text is left alone.
    calendar::setAbreRecordatorio([&](calendar::EdicionNota& e) {
        e.fecha = QStringLiteral("13/03/2026");
        e.hora = QStringLiteral("09:30");
        e.aceptar = true;
    });
    ASSERT_TRUE(n.EditaNota(0, 13));
    EXPECT_EQ(fila(), QStringLiteral("Pedir toner negro|2026-03-13 09:30:00"));
}
} // namespace

namespace {
// The day grid loaded; before the operator's text reaches a slot, another workstation deletes the
// slot's row, or another program links the slot to its record (IdEntrevista or IdProcesoBusqueda):
// nothing is written, the operator is told why in Spanish (with his unsaved text), and the grid
// shows what the table holds (the deleted slot gone, the linked one with its stored text, no longer
// editable). A slot changed elsewhere but still free takes the operator's text.
TEST_F(AgendaDiaTest, TheInCellSaveReadsItsSlotInsideTheWrite) {
    // Each case names the write made elsewhere between loading the grid and saving the cell, and
    // the message expected for it.
    struct Caso {
        const char* nombre;
        const char* otroPuesto; // ":id" the slot
        const char* aviso; // nullptr: stored
    };
    // The linked cases also change the text, so the reloaded grid can be told from one that merely
    // dropped the typed text.
    const Caso casos[] = {
        {"deleted", "DELETE FROM MV_AGENDA WHERE ID = :id", "Este horario ya no está en la agenda: otro puesto lo borró"},
        {"linked to an interview", "UPDATE MV_AGENDA SET IdEntrevista = '77', MENSAJE = 'Entrevista: Pérez' WHERE ID = :id",
         "Este horario quedó vinculado a otro registro"},
        {"linked to a search", "UPDATE MV_AGENDA SET IdProcesoBusqueda = '12', MENSAJE = 'Búsqueda 12' WHERE ID = :id",
         "Este horario quedó vinculado a otro registro"},
        {"its text changed", "UPDATE MV_AGENDA SET MENSAJE = 'Llamar a Pérez' WHERE ID = :id", nullptr},
    };
    const int fila = 2; // 10:00
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Every case starts from an empty table and gets 18 new slots, so a link or a deletion
        // from the case before cannot interfere.
        sqlite(QStringLiteral("DELETE FROM MV_AGENDA"));
        agenda().CargarDia(entrada(1));
        ModeloAgendaDia& g = agenda().grilla();
        const int filas = g.rowCount();
        const QString id = celda(fila, ModeloAgendaDia::ColId);
        // If the slot is deleted, the next one moves up into its row; this id is how that is
        // recognised.
        const QString siguiente = celda(fila + 1, ModeloAgendaDia::ColId);
        const QModelIndex i = g.index(fila, ModeloAgendaDia::ColTexto);
        // The grid still believes the slot is free, so a refusal later can only come from the
        // check made while saving.
        ASSERT_TRUE(g.flags(i) & Qt::ItemIsEditable);
        // The id is put into the statement as text, as the marker in the table is not bound as a
        // parameter.
        sqlite(QString::fromUtf8(c.otroPuesto).replace(QStringLiteral(":id"), id));
        // Taken after the other program's write, so the save under test is the sole source of any
        // difference.
        const auto antes = testsupport::Instantanea::toma(dbs->company(), {QStringLiteral("MV_AGENDA")});
        dlg->clear();
        const bool guardado = g.setData(i, QStringLiteral("Visita a Frío Sur"));
        const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), {QStringLiteral("MV_AGENDA")}));
        // A changed text is no obstacle here: slots, unlike notes, take the last text written as
        // long as they exist and are not linked.
        if (!c.aviso) {
            EXPECT_TRUE(guardado);
            EXPECT_EQ(d.cambiadas(QStringLiteral("MV_AGENDA")), 1) << d.texto().toStdString();
            EXPECT_EQ(valor(QStringLiteral("SELECT MENSAJE FROM MV_AGENDA WHERE ID = ?"), {id}).toString(),
                      QStringLiteral("Visita a Frío Sur"));
            EXPECT_TRUE(dlg->questions().isEmpty());
            continue;
        }
        EXPECT_FALSE(guardado);
        EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_TRUE(dlg->questions()[0].prompt.startsWith(QString::fromUtf8(c.aviso)))
            << dlg->questions()[0].prompt.toStdString();
        // The typed text appears in the message because the reload removes it from the grid.
        EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("Visita a Frío Sur")));
        // The grid shows what the table holds.
        const QString mensaje = valor(QStringLiteral("SELECT MENSAJE FROM MV_AGENDA WHERE ID = ?"), {id}).toString();
        // The number of rows left with this id tells a deleted slot from a linked one, so one set
        // of checks serves the three refused cases.
        if (cuenta(QStringLiteral("MV_AGENDA"), QStringLiteral("ID = ") + id) == 0) {
            EXPECT_EQ(g.rowCount(), filas - 1);
            EXPECT_EQ(celda(fila, ModeloAgendaDia::ColId), siguiente);
        } else {
            EXPECT_EQ(g.rowCount(), filas);
            EXPECT_EQ(celda(fila, ModeloAgendaDia::ColTexto), mensaje);
            // After the reload the link is known to the grid, so a second try is stopped before
            // anything is typed.
            EXPECT_FALSE(g.flags(g.index(fila, ModeloAgendaDia::ColTexto)) & Qt::ItemIsEditable);
        }
    }
}
} // namespace
