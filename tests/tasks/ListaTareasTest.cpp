// The task list of the "Tareas" page on the test company: one order with two planned tasks (ID 1,
// priority 1, JUAN PEREZ, state 1 PENDIENTE; ID 2, priority 2, CARLOS RODRIGUEZ, state 3 EN CURSO)
// and one worked-hours record (also ID 1) of 75 minutes on 05/03/2026; both clocks on 10/03/2026.
#include "TareasFixture.h"
#include "support/FallasArchivo.h"

#include "data/Emisor.h"
#include "platform/inhouse/report/Export.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "platform/office/Desktop.h"
#include "tasks/Grabacion.h"
#include "tasks/ListaTareas.h"
#include "ui/ModExportarExcel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <QTextDocument>

using namespace tareastest;
using tasks::TipoFila;

namespace {

// The tests read the list through carga, which passes a fixed clock, so the delays they expect do
// not change with the day the tests run.
class ListaTareas : public TareasFixture {
protected:
    // Delays are counted back from this moment: a task planned for 06/03 is 4 days late on 10/03.
    QDateTime ahora() const { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); }
    // Only the rows of the result are kept; tests that need the SQL text call ArmaSentenciaTareas
    // themselves.
    std::vector<tasks::FilaTarea> carga(const tasks::FiltroTareas& f) { return tasks::CargaTareas(f, ahora()).filas; }
    // "T1", "D1", ...: the kind and ID of each row.
    static QStringList filas(const std::vector<tasks::FilaTarea>& r) {
        // The letter is needed because tasks and worked hours are numbered in separate tables: the
        // company has a task 1 and a worked-hours record 1, and the bare ID would not tell them
        // apart.
        QStringList s;
        for (const auto& f : r) s << (f.tipo == TipoFila::Diario ? QStringLiteral("D") : QStringLiteral("T")) + f.id;
        return s;
    }
};

TEST_F(ListaTareas, PlannedRowsCarryTheirKindStateColourDelayAndTheOrdersHoursOnce) {
    const auto r = carga({});
    // This check has to stop the test, since the rows are taken by position below. The worked
    // hours belong to the whole order, so they come once, after its first task, and not again
    // after T2.
    ASSERT_EQ(filas(r), (QStringList{"T1", "D1", "T2"}));
    const tasks::FilaTarea& t1 = r[0];
    // The key carries the order's type right-aligned in four characters, although the tables hold
    // plain 'OT', followed by the order's number.
    EXPECT_EQ(t1.clave, "  OT000100000001X 1");
    EXPECT_EQ(t1.prioridad, 1);
    // The text of this cell is 100 blanks and then the digit, so code that needs the number takes
    // it from prioridad and not from the text.
    EXPECT_EQ(t1.Celda(tasks::CT_Prioridad), QString(100, QLatin1Char(' ')) + QStringLiteral("1"));
    EXPECT_EQ(t1.Celda(tasks::CT_Orden), "000100000001X 0");
    EXPECT_EQ(t1.Celda(tasks::CT_Tarea), "   6");
    EXPECT_EQ(t1.Celda(tasks::CT_Responsable), "JUAN PEREZ");
    EXPECT_EQ(t1.Celda(tasks::CT_Cliente), "CONSORCIO AV. RIVADAVIA 5400");
    EXPECT_EQ(t1.Celda(tasks::CT_Matricula), "SPLIT-0001");
    EXPECT_EQ(t1.Celda(tasks::CT_Estado), "1 PENDIENTE");
    EXPECT_EQ(t1.ColorEstado(), QColor(0xFF, 0xFF, 0x80)); // 0x80FFFF is blue-green-red
    // The delay counts calendar days, not full 24-hour spans: from 05/03 at 10:00 to 10/03 at
    // 09:00 is an hour short of five days and still gives 5. The number is right-aligned in four
    // characters.
    EXPECT_EQ(t1.Celda(tasks::CT_Atraso), "   5");
    // The worked hours of the order, once, below its first task, in cyan and keyed as worked hours.
    const tasks::FilaTarea& d1 = r[1];
    EXPECT_TRUE(d1.horasOrden);
    // The same column holds something else on a worked-hours row: the four-character type joined
    // to the number, where a task row has the number, a blank and the complement.
    EXPECT_EQ(d1.Celda(tasks::CT_Orden), "  OT000100000001X");
    EXPECT_EQ(d1.Celda(tasks::CT_Responsable), "JUAN PEREZ");
    EXPECT_EQ(d1.Celda(tasks::CT_Cliente), "CONSORCIO AV. RIVADAVIA 5400");
    EXPECT_EQ(r[2].Celda(tasks::CT_Estado), "3 EN CURSO");
    EXPECT_EQ(r[2].Celda(tasks::CT_Atraso), "   4");
    EXPECT_EQ(r[2].Celda(tasks::CT_Responsable), "CARLOS RODRIGUEZ");

    // The model: kind and key in column 0, colours and icons.
    tasks::ModeloListaTareas m;
    m.Carga(carga({}), false);
    // A heading is found whatever its case and outer blanks, so " id " finds "ID". A name that is
    // no heading gives -1, which callers have to check before they use it as a column.
    EXPECT_EQ(tasks::IndColTareas(&m, QStringLiteral(" id ")), tasks::CT_ID);
    EXPECT_EQ(tasks::IndColTareas(&m, QStringLiteral("Prioridad")), -1);
    EXPECT_EQ(tasks::TipoDeFila(m.index(1, 0)), TipoFila::Diario);
    // Rows 0 and 1 both have ID 1, so the ID alone is ambiguous. The kind decides: worked hours
    // give row 1, a task gives row 0.
    EXPECT_EQ(tasks::FilaDeTarea(&m, QStringLiteral("1"), TipoFila::Diario), 1);
    EXPECT_EQ(tasks::FilaDeTarea(&m, QStringLiteral("1"), TipoFila::Tarea), 0);
    EXPECT_EQ(m.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 255));
    EXPECT_EQ(m.index(1, tasks::CT_Descripcion).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 255));
    EXPECT_FALSE(m.index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_TRUE(m.index(0, tasks::CT_Tarea).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m.index(1, tasks::CT_Tarea).data(Qt::FontRole).value<QFont>().bold());
}

TEST_F(ListaTareas, EachFilterNarrowsTheList) {
    // Task 1 has technician 1 and task 2 has technician 2 as their first one. With 3 as the second
    // technician of task 1, a filter by 3 can find that task only through IDTECNICO2.
    sqlite(QStringLiteral("UPDATE V_MV_CPTETAREAS SET IDTECNICO2 = '   3' WHERE ID = 1"));
    // The worked hours come with the order: D1 follows whichever task of the order is listed
    // first, so it moves below T2 when T1 is filtered out, and it goes when no task is left. TOP 1
    // counts tasks only, so D1 still comes with T1. The client value with quotes must be compared
    // as plain text and match nothing; pasted into the SQL, its OR would let rows through.
    struct Caso {
        const char* nombre;
        std::function<void(tasks::FiltroTareas&)> pon;
        QStringList esperado;
    } const casos[] = {
        {"sin filtro", [](tasks::FiltroTareas&) {}, {"T1", "D1", "T2"}},
        {"Alta", [](tasks::FiltroTareas& f) { f.Alta = true; }, {"T1", "D1"}},
        {"Intermedia y Baja", [](tasks::FiltroTareas& f) { f.Intermedia = f.Baja = true; }, {"T2", "D1"}},
        {"cliente", [](tasks::FiltroTareas& f) { f.Cliente = "1120100002"; }, {}},
        {"cliente con apostrofo", [](tasks::FiltroTareas& f) { f.Cliente = "x' OR '1'='1"; }, {}},
        {"tarea 6", [](tasks::FiltroTareas& f) { f.Tarea = " 6"; }, {"T1", "D1"}},
        {"matricula", [](tasks::FiltroTareas& f) { f.Matricula = " SPLIT-0001 "; }, {"T1", "D1", "T2"}},
        {"segundo tecnico",
         [](tasks::FiltroTareas& f) {
             f.TodosTecnicos = false;
             f.Tecnicos = {"   3"};
         },
         {"T1", "D1"}},
        {"tecnico 2",
         [](tasks::FiltroTareas& f) {
             // D1 is expected here although its hours are JUAN PEREZ's, technician 1: the filter
             // chooses the tasks, and the hours follow their order.
             f.TodosTecnicos = false;
             f.Tecnicos = {"   2"};
         },
         {"T2", "D1"}},
        {"periodo", [](tasks::FiltroTareas& f) { f.FechaDesde = f.FechaHasta = "06/03/2026"; }, {"T2", "D1"}},
        {"finalizadas", [](tasks::FiltroTareas& f) { f.Opcion = tasks::VT_Finalizadas; }, {}},
        {"realizadas", [](tasks::FiltroTareas& f) { f.Opcion = tasks::VT_Realizadas; }, {"D1"}},
        {"TOP 1", [](tasks::FiltroTareas& f) { f.Top = "1"; }, {"T1", "D1"}},
    };
    for (const Caso& c : casos) {
        // Each case starts from a new filter, so no condition is carried over from the case before
        // it.
        tasks::FiltroTareas f;
        c.pon(f);
        EXPECT_EQ(filas(carga(f)), c.esperado) << c.nombre;
    }
    // The finished view and its server order on the real end.
    sqlite(QStringLiteral("UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = '2026-03-07 12:00:00' WHERE ID = 2"));
    tasks::FiltroTareas f;
    f.Opcion = tasks::VT_Finalizadas;
    f.CampoOrden = QStringLiteral("V_MV_CPTETAREAS.FechaRealFin");
    // The column is asked for in mixed case and comes out in capitals in the SQL, so the text is
    // compared with the capital form.
    EXPECT_TRUE(tasks::ArmaSentenciaTareas(f).sql.contains(QLatin1String("ORDER BY V_MV_CPTETAREAS.FECHAREALFIN")));
    EXPECT_EQ(filas(carga(f)), (QStringList{"T2", "D1"}));
    // The finished-and-pending view: finished rows first, then the pending ones of any date.
    f.Opcion = tasks::VT_FinalizadasYPendientes;
    // Task 2 was planned for 06/03 and finished on 07/03. A period of 07/03 lists nothing and one
    // of 06/03 lists it, so the dates of this view apply to the planned start and not to the real
    // end.
    f.FechaDesde = f.FechaHasta = QStringLiteral("07/03/2026");
    // The filter is the one used for the finished view, so its sort column has to be taken off
    // first.
    f.CampoOrden.clear();
    EXPECT_EQ(filas(carga(f)), QStringList{});
    f.FechaDesde = f.FechaHasta = QStringLiteral("06/03/2026");
    EXPECT_EQ(filas(carga(f)), (QStringList{"T2", "D1"}));
    // Task 1 is planned for 05/03, outside the period, and is listed all the same. The order's
    // hours are not repeated here, as the finished rows already brought them.
    EXPECT_EQ(filas(tasks::CargaPendientes(f, ahora()).filas), QStringList{"T1"});
    // In the worked-hours view the planned-start sort maps to the worked-hours column.
    f.Opcion = tasks::VT_Realizadas;
    f.CampoOrden = QStringLiteral("V_MV_CPTETAREAS.FECHAESTINICIO");
    EXPECT_TRUE(tasks::ArmaSentenciaTareas(f).sql.endsWith(
        QLatin1String("ORDER BY V_MV_DIARIOS.FECHAINICIO, V_MV_DIARIOS.IDCOMPROBANTE")));
}

// On the embedded engine the list's order with no date column chosen (the order's and the line's
// keys) is the one the engine reads the lines in anyway: with lines stored out of their orders'
// numbers, each view reads the same rows, in the same order, with and without it.
TEST_F(ListaTareas, TheTopTakesTheLinesTheEngineAlreadyGave) {
    // The orders are inserted as 5, 3, 4, 2, so the order of insertion differs from that of their
    // numbers and a list that merely followed insertion would show.
    for (int n : {5, 3, 4, 2}) {
        const QString id = QStringLiteral("00010000000%1X").arg(n);
        sqlite(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, ANULADA) "
                              "VALUES ('OT', ?, 0, '2026-03-05 00:00:00', '1120100002', 'SUPERMERCADO', 0)"),
               {id});
        // Odd orders are stored as finished and even ones as open. The finished view then has
        // orders 3 and 5, and the pending one has orders 2 and 4 besides the two tasks of order 1,
        // so each view can fill a TOP of 2.
        sqlite(QStringLiteral("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, "
                              "PRIORIDAD, FECHAESTINICIO, FECHAREALFIN) VALUES ('OT', ?, 0, 1, '   6', 1, "
                              "'2026-03-06 00:00:00', ?)"),
               {id, n % 2 ? QVariant(QStringLiteral("2026-03-07 00:00:00")) : QVariant()});
        // One record for each new order gives the worked-hours view more rows than the TOP takes.
        sqlite(QStringLiteral("INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, PRIORIDAD, FECHA, "
                              "MINUTOS) VALUES ('OT', ?, 0, '   6', 1, '2026-03-06 00:00:00', 30)"),
               {id});
    }
    // Gives "order/ID" for each row in the order read, so two readings are equal only if they have
    // the same rows in the same sequence. A query that could not be opened gives an empty list.
    const auto lee = [](const QString& sql, const QVariantList& valores) {
        QStringList r;
        auto rs = data::gBaseDatos().AbreRecordset(sql, valores);
        for (; rs && !rs->Eof(); rs->MoveNext())
            r << rs->Fields().Item(QStringLiteral("IDCOMPROBANTE")).Value().toString() + QLatin1Char('/') +
                     rs->Fields().Item(QStringLiteral("ID")).Value().toString();
        return r;
    };
    for (int opcion : {tasks::VT_Pendientes, tasks::VT_Finalizadas, tasks::VT_Realizadas}) {
        SCOPED_TRACE(opcion);
        tasks::FiltroTareas f;
        f.Opcion = opcion;
        f.Top = QStringLiteral("2");
        const tasks::SentenciaTareas s = tasks::ArmaSentenciaTareas(f);
        // The last ORDER BY is the one that sorts the whole result. The check after it matters:
        // left() with -1 returns the entire text, and the query would be compared with itself.
        const qsizetype orden = s.sql.lastIndexOf(QLatin1String(" ORDER BY "));
        ASSERT_GT(orden, 0) << s.sql.toStdString();
        const QStringList leidas = lee(s.sql, s.valores);
        // Without this size check two empty readings would count as equal.
        EXPECT_EQ(leidas.size(), 2);
        // The cut removes the sorting and leaves the TOP, which stands before it, so both readings
        // are limited to two rows.
        EXPECT_EQ(leidas, lee(s.sql.left(orden), s.valores));
    }
}

// A company carried over from an older version may hold its work orders' type right-aligned
// ("  OT"): the list, its states and its worked hours read the same as with the program's own form.
TEST_F(ListaTareas, OrdersStoredRightAlignedListTheSame) {
    // Every cell of every row goes into one flat list, so a changed value, a missing row or a
    // different sequence all make the comparison fail.
    const auto celdas = [&] {
        QStringList r;
        for (const auto& f : carga({}))
            for (int c = 0; c < tasks::CT_Columnas; ++c) r << f.Celda(c);
        return r;
    };
    const QStringList antes = celdas();
    ASSERT_FALSE(antes.isEmpty());
    // The four tables change together because the order, its tasks, its states and its hours are
    // related by type as well as number. One left in the old form would test a mixture instead of
    // a company stored wholly right-aligned.
    for (const char* t : {"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_STATUS", "V_MV_DIARIOS"})
        sqlite(QStringLiteral("UPDATE %1 SET TC = '  OT' WHERE TC = 'OT'").arg(QLatin1String(t)));
    EXPECT_EQ(celdas(), antes);
}

TEST_F(ListaTareas, SummaryGridTotalsTodayAndPendingAndItsDoubleClick) {
    // The day runs to midnight: the last minute counts, the next day's first does not. Times read
    // as a clock does: 5 minutes are 0:05, never 0:5 (which reads as 0:50).
    sqlite(QStringLiteral("INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, FECHA, IDTECNICO, MINUTOS) VALUES "
                          "('OT', '000100000001X', '2026-03-05 23:59:30', '   9', 5), "
                          "('OT', '000100000001X', '2026-03-06 00:00:00', '   1', 500)"));
    // The clock is moved to 05/03, the day of the 75 minutes. With the 5 minutes of 23:59:30 the
    // total is 80, written 1:20, in 2 cases; the 500 minutes stamped at midnight of 06/03 would
    // make it 9:40. Technician 9 is not in the company, so those 5 minutes go under "No asignado".
    const auto r = tasks::ArmaResumen({}, QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    QStringList t;
    for (const auto& f : r) t << f.c0 + "|" + f.c1 + "|" + f.c2;
    // The third column of the task and technician rows packs two things: the four-character code
    // and, after 20 blanks, a mark. InterpretaResumen takes them apart again, so this layout and
    // that function have to change together.
    const QString blancos(20, QLatin1Char(' '));
    const QStringList esperado = {
        "TRABAJADO HOY 05/03/26|TIEMPO|CASOS",
        "TIEMPO TOTAL  05/03/26|1:20|2",
        "JUAN PEREZ|1:15|1",
        "No asignado|0:05|1",
        "RESUMEN ESTADOS SEGUN FILTROS|CANTIDAD|CODIGO",
        "PENDIENTES|2|",
        "FINALIZADAS|0|",
        "PENDIENTES P/TAREA|CANTIDAD|CODIGO",
        "MANTENIMIENTO PREVENTIVO DE AIRE ACONDICIONADO SPLIT|1|   1" + blancos + "P1",
        "DIAGNOSTICO Y PRESUPUESTO|1|   6" + blancos + "P1",
        "RESUMEN PENDIENTES P/CLIENTE|CANTIDAD|CODIGO",
        "CONSORCIO AV. RIVADAVIA 5400|2|1120100001",
        "PENDIENTES P/TECNICO|CANTIDAD|CODIGO",
        "JUAN PEREZ|1|   1" + blancos + "P",
        "CARLOS RODRIGUEZ|1|   2" + blancos + "P",
    };
    EXPECT_EQ(t, esperado);
    EXPECT_EQ(r[0].fondo, QColor(0, 0, 255));
    EXPECT_TRUE(r[4].cabecera);

    // A day without worked hours has worked no time.
    const auto vacio = tasks::ArmaResumen({}, ahora());
    EXPECT_EQ(vacio[1].c1, "0:00");
    EXPECT_EQ(vacio[1].c2, "0");
    // With no hours on 10/03 the total stays, at 0:00, but there are no technician rows. The
    // states heading therefore moves up from position 4 to position 2, and positions in this grid
    // depend on the day's data.
    EXPECT_EQ(vacio[2].c0, "RESUMEN ESTADOS SEGUN FILTROS");

    // What a double-click asks for; headers and counts filter nothing.
    using P = tasks::PedidoResumen;
    // The positions refer to the grid of 05/03 checked above; a row added there shifts them. The
    // value comes back without padding or mark: row 9 holds "   6", 20 blanks and "P1", and asks
    // for task "6".
    const struct {
        int fila;
        P::Tipo tipo;
        const char* valor;
    } dobles[] = {{11, P::Cliente, "1120100001"},
                  {9, P::Tarea, "6"},
                  {14, P::Tecnico, "2"},
                  {0, P::Nada, ""},
                  {4, P::Nada, ""},
                  {1, P::Nada, ""}};
    for (const auto& d : dobles) {
        const P p = tasks::InterpretaResumen(r[size_t(d.fila)]);
        EXPECT_EQ(p.tipo, d.tipo) << d.fila;
        EXPECT_EQ(p.valor, QString::fromLatin1(d.valor)) << d.fila;
    }
    EXPECT_EQ(tasks::InterpretaResumen(r[14]).marca, QLatin1Char('P'));
}

TEST_F(ListaTareas, PriorityAndActionsWriteTheTableOfTheRowsKind) {
    auto prioridad = [&](const char* tabla, int id) {
        return valor(QStringLiteral("SELECT PRIORIDAD FROM %1 WHERE ID = ?").arg(QLatin1String(tabla)), {id}).toInt();
    };
    // Empty panel: nothing written.
    EXPECT_FALSE(tasks::ActualizaPrioridadTarea(*p, 1));
    // AsignarDatos puts the row of that ID and kind in the panel, and ActualizaPrioridadTarea then
    // writes to the row the panel holds. It returns true only when it wrote something.
    ASSERT_TRUE(tasks::AsignarDatos(*p, QStringLiteral("2"), TipoFila::Tarea));
    EXPECT_FALSE(tasks::ActualizaPrioridadTarea(*p, 2)); // the loaded one
    EXPECT_TRUE(tasks::ActualizaPrioridadTarea(*p, 1));
    EXPECT_EQ(prioridad("V_MV_CPTETAREAS", 2), 1);
    // The write before also updated the panel's own priority, so asking for 1 again is no longer a
    // change.
    EXPECT_FALSE(tasks::ActualizaPrioridadTarea(*p, 1));
    // Worked hours with the same ID as task 1: only the worked-hours record changes.
    ASSERT_TRUE(tasks::AsignarDatos(*p, QStringLiteral("1"), TipoFila::Diario));
    EXPECT_TRUE(tasks::ActualizaPrioridadTarea(*p, 3));
    EXPECT_EQ(prioridad("V_MV_DIARIOS", 1), 3);
    // Task 1 has the same ID as the record just changed; its priority would be 3 if the kind had
    // been ignored.
    EXPECT_EQ(prioridad("V_MV_CPTETAREAS", 1), 1);

    tasks::FilaElegida diario{
        QStringLiteral("  OT000100000001X 1"),       TipoFila::Diario, QStringLiteral("1"), QStringLiteral("   6"),
        QStringLiteral("DIAGNOSTICO Y PRESUPUESTO"), QString()};
    // Only the kind, the ID and the task code are changed for task 2. The order key and the
    // description are still those of diario, so the checks below look at the ID and the code
    // alone.
    tasks::FilaElegida tarea = diario;
    tarea.tipo = TipoFila::Tarea;
    tarea.id = QStringLiteral("2");
    tarea.tarea = QStringLiteral("   1");
    // A technician code made of blanks is refused, so a row cannot lose its technician this way.
    EXPECT_FALSE(tasks::CambiaTecnicoFila(diario, QStringLiteral("  ")));
    EXPECT_TRUE(tasks::CambiaTecnicoFila(diario, QStringLiteral("   4")));
    EXPECT_EQ(valor(QStringLiteral("SELECT IDTECNICO FROM V_MV_DIARIOS WHERE ID = 1")).toString(), "   4");
    // The worked-hours record and task 1 share ID 1, so the task's technician shows whether the
    // right table was written.
    EXPECT_EQ(valor(QStringLiteral("SELECT IDTECNICO FROM V_MV_CPTETAREAS WHERE ID = 1")).toString(), "   1");
    EXPECT_EQ(tasks::TablaAdicional(TipoFila::Diario), "V_MV_Diarios");

    // The count is taken before the refused calls, to show that a refusal adds no state movement.
    const qint64 movimientos = cuenta(QStringLiteral("V_MV_STATUS"));
    dlg->clear();
    EXPECT_FALSE(tasks::FinalizarTareaFila(tarea, QString()));
    EXPECT_FALSE(tasks::FinalizarTareaFila(tarea, QStringLiteral("mañana")));
    EXPECT_FALSE(tasks::FinalizarTareaFila(diario, QStringLiteral("10/03/26 09:00")));
    // Three calls are refused but only two messages appear, so one of the refusals is silent.
    ASSERT_EQ(mensajes().size(), 2);
    EXPECT_EQ(mensajes().at(0), "Atencion|Formato de fecha incorrecta");
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_STATUS")), movimientos);
    // The refused worked-hours row has ID 1, so this also shows that task 1 was not closed in its
    // place.
    EXPECT_TRUE(valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = 1")).isNull());
    EXPECT_TRUE(tasks::FinalizarTareaFila(tarea, QStringLiteral("10/03/26 09:00")));
    EXPECT_FALSE(valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = 2")).isNull());
    EXPECT_TRUE(valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = 1")).isNull());
    // Finishing a task writes in two places, the real end on the task and one movement with the
    // finished state, and the movement is found by the task's code and not by its row ID.
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_STATUS"),
                     QStringLiteral("IDTAREA = '   1' AND IDESTADO = '%1'").arg(ModGlobal::EstadoFinalizado())),
              1);

    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET ANULADA = 1 WHERE IDCOMPROBANTE = '000100000001X'"));
    dlg->clear();
    // The row was put together before the order was cancelled, so the refusal has to come from the
    // order as it is now in the database.
    EXPECT_FALSE(tasks::OrdenAdmiteTareas(tarea));
    EXPECT_EQ(mensajes(), QStringList{"Aviso al Usuario|La Orden de Trabajo informada fue anulada previamente!!!"});
}

TEST_F(ListaTareas, WaybillFileHoldsOnlyTheValidatedIds) {
    QTemporaryDir carpeta;
    dlg->clear();
    QString ruta;
    // The file must already exist: the call replaces it and does not create it. The path is handed
    // back even on this failure, and the test uses it below to create the file.
    EXPECT_FALSE(tasks::EscribeParametrosCPorte(carpeta.path(), {"12"}, &ruta));
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes().at(0).endsWith("|No existe el archivo " + ruta));
    // QFile does not create missing folders, so without this the open below would fail.
    QDir(carpeta.path()).mkpath(QStringLiteral("rpts_personalizados"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("WHERE V_MV_CPTEtareas.ID IN(1)\r\n");
    f.close();
    // " 15" loses its blank. The last two entries leave a single 20 in the file, and nothing that
    // follows the number in "20) OR (1=1" gets there. The old WHERE text is replaced whole, with
    // one ID to a line ended by CR LF.
    EXPECT_TRUE(tasks::EscribeParametrosCPorte(carpeta.path(), {"12", " 15", "20) OR (1=1", "20"}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("12\r\n15\r\n20\r\n"));
}

// The waybill file on a full disk: refused with the reason told, the earlier file whole.
TEST_F(ListaTareas, WaybillFileOnAFullDiskKeepsTheEarlierOne) {
    testsupport::DiscoLleno disco;
    QDir(disco.carpeta()).mkpath(QStringLiteral("rpts_personalizados"));
    const QString ruta = disco.carpeta() + QStringLiteral("/rpts_personalizados/CPORTESERV.SQL");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1\r\n2\r\n");
    f.close();
    // The disk is filled only now, because the earlier file needs room to be written.
    disco.llena();
    dlg->clear();
    EXPECT_FALSE(tasks::EscribeParametrosCPorte(disco.carpeta(), {"12", "15"}));
    disco.libera();
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(testsupport::DiscoLleno::esDiscoLleno(mensajes().at(0))) << mensajes().at(0).toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Emptying the file first and then failing to write would have lost these two IDs, so the old
    // content must last until the new one is stored.
    EXPECT_EQ(f.readAll(), QByteArray("1\r\n2\r\n"));
}

TEST_F(ListaTareas, ExportsToExcelAndICalendarAndPrintsTheTask) {
    tasks::ModeloListaTareas m;
    m.Carga(carga({}), false);
    QTableView vista;
    vista.setModel(&m);
    QTemporaryDir dir;
    namespace X = ui::ModExportarExcel;
    X::setCarpetaExportacion(dir.path());
    int previas = 0;
    // The preview is replaced by a counter, so no window waits for an answer, and the opener below
    // reports success without starting a program.
    X::setVistaPrevia([&](const QAbstractItemModel&, const office::XlsxExportOptions&) { ++previas; });
    office::SetDesktopOpener([](const QUrl&) { return true; });
    // These hooks outlive the test, and the preview one refers to a local counter. The destructor
    // takes them off even when an ASSERT leaves the test early, and it runs before the counter
    // goes because reset is declared after it.
    struct Reset {
        ~Reset() {
            X::setCarpetaExportacion(QString());
            X::setVistaPrevia(nullptr);
            office::SetDesktopOpener(nullptr);
        }
    } reset;
    const auto r = X::ExportarListView(&vista, true, false);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The three rows are T1, D1 and T2: worked hours are exported along with the tasks.
    EXPECT_EQ(r.filas, 3);
    EXPECT_EQ(previas, 1);
    QProcess py;
    // The workbook is read back by a separate script, so the test sees what is in the file and not
    // what the exporter believes it wrote.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(AGENDA_SOURCE_DIR "/tests/office/read_xlsx.py"), r.archivo});
    ASSERT_TRUE(py.waitForFinished(30000));
    const QByteArray json = py.readAllStandardOutput();
    EXPECT_TRUE(json.contains("DIAGNOSTICO Y PRESUPUESTO")) << json.toStdString();
    EXPECT_TRUE(json.contains("Orden Trabajo"));
    // Task codes and row IDs are numbers of things, not amounts: never "#,##0.00" (6,00).
    const QJsonArray hoja = QJsonDocument::fromJson(json).object().value("rows").toArray();
    // Row 0 holds the headings and the data starts at row 2, so three list rows need at least five
    // here. Sheet row f is compared with list row f - 2.
    ASSERT_GE(hoja.size(), 5);
    const QJsonArray cabecera = hoja.at(0).toArray();
    int vistas = 0;
    for (int c = 0; c < cabecera.size(); ++c) {
        const QString titulo = cabecera.at(c).toObject().value("v").toString();
        if (titulo != QLatin1String("Tarea") && titulo != QLatin1String("ID")) continue;
        ++vistas;
        for (int f = 2; f < hoja.size(); ++f) {
            const QJsonObject celda = hoja.at(f).toArray().at(c).toObject();
            EXPECT_NE(celda.value("fmt").toString(), "#,##0.00") << titulo.toStdString() << " row " << f;
            // The list pads task codes, as in "   6", while the sheet holds 6; both are brought to
            // trimmed text before they are compared.
            EXPECT_EQ(
                celda.value("v").toVariant().toString(),
                m.index(f - 2, titulo == QLatin1String("ID") ? tasks::CT_ID : tasks::CT_Tarea).data().toString().trimmed());
        }
    }
    // If a heading were renamed, the loop would skip its column and pass without checking
    // anything; this count catches that.
    EXPECT_EQ(vistas, 2);

    // Tasks to iCalendar: the ticked rows only.
    const QString ics = dir.filePath(QStringLiteral("tareas.ics"));
    dlg->clear();
    EXPECT_EQ(tasks::ExportarTareasOutlook(m, ics), 0);
    EXPECT_EQ(mensajes(), QStringList{"Aviso al Usuario|No se marcó ninguna tarea para Exportar al OutLook"});
    // Rows 0 and 2 are the two tasks; row 1, the worked hours between them, stays unticked.
    m.setMarcada(0, true);
    m.setMarcada(2, true);
    dlg->clear();
    EXPECT_EQ(tasks::ExportarTareasOutlook(m, ics), 2);
    // It says it wrote a calendar file, and where, not that a mail program got the tasks.
    EXPECT_EQ(mensajes(), QStringList{QStringLiteral("Aviso al Usuario|Se exportaron 2 tareas al archivo de calendario \"%1\".")
                                          .arg(QFileInfo(ics).absoluteFilePath())});
    QFile f(ics);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_EQ(texto.count(QStringLiteral("BEGIN:VTODO")), 2);
    EXPECT_TRUE(texto.contains(QStringLiteral("SUMMARY:DIAGNOSTICO Y PRESUPUESTO")));
    EXPECT_TRUE(texto.contains(QStringLiteral("DTSTART:20260305T100000")));
    EXPECT_TRUE(texto.contains(QStringLiteral("END:VCALENDAR")));

    // The task loaded in the panel, printed as rich text with its header.
    ASSERT_TRUE(tasks::AsignarDatos(*p, QStringLiteral("2"), TipoFila::Tarea));
    // The text is set in the panel and never saved, so finding it in the PDF shows that the
    // printout takes what the panel holds at that moment.
    p->rtxtFields()->setPlainText(QStringLiteral("Se limpiaron las serpentinas del equipo."));
    const QString pdf = dir.filePath(QStringLiteral("tarea.pdf"));
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);
    // Row 2 of the list is T2, the task just loaded: the key and the panel have to speak of the
    // same task.
    tasks::ImprimirTarea(*p, m.Fila(2).clave, &impresora);
    QProcess pt;
    pt.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pt.waitForFinished(30000));
    const QString impreso = QString::fromUtf8(pt.readAllStandardOutput());
    EXPECT_TRUE(impreso.contains(QStringLiteral("OT 000100000001X Fecha: 06/03/2026"))) << impreso.toStdString();
    EXPECT_TRUE(impreso.contains(QStringLiteral("Cliente: CONSORCIO AV. RIVADAVIA 5400")));
    EXPECT_TRUE(impreso.contains(QStringLiteral("Tarea: 1 MANTENIMIENTO PREVENTIVO")));
    EXPECT_TRUE(impreso.contains(QStringLiteral("Se limpiaron las serpentinas del equipo."))) << impreso.toStdString();
    EXPECT_TRUE(impreso.contains(QStringLiteral("Tecnico Asignado: CARLOS RODRIGUEZ")));
}

} // namespace

namespace {

TEST_F(ListaTareas, PrintingARowPrintsItsWorkOrderRestrictedToItsTask) {
    // The report object is shared by the whole process, so the test resets it before use and again
    // at the end, to leave no connection or handler to other tests.
    auto& rep = inhouse::impresionReportes();
    rep.reset();
    rep.setConexion(data::gBaseDatos().Conexion());
    rep.setPathSistema(QStringLiteral(AGENDA_SOURCE_DIR "/"));
    rep.setDestinoImpresion(rep.DestinoImpresora());
    data::sesion().gSeccionEstacion = QStringLiteral("PC-TAREAS|ADMIN");
    QTemporaryDir dir;
    QStringList pdfs;
    // Each document sent to the printer becomes a numbered PDF instead. An ASSERT in here only
    // leaves the handler, but the file is then not added to pdfs and the size check after printing
    // stops the test.
    rep.setPrinterHandler([&](const inhouse::report::ReportDocument& d, const inhouse::report::PrinterSettings&) {
        const QString pdf = dir.filePath(QStringLiteral("ot%1.pdf").arg(pdfs.size() + 1));
        QString error;
        ASSERT_TRUE(inhouse::report::writePdf(d, pdf, &error)) << error.toStdString();
        pdfs << pdf;
    });
    // The handler refers to dir and pdfs. Being declared after them, this object is destroyed
    // first and removes the handler while both still exist.
    struct Reset {
        ~Reset() { inhouse::impresionReportes().reset(); }
    } reset;
    tasks::ImprimirOrdenFila(QStringLiteral("  OT000100000001X 2"), QStringLiteral("   1"));
    ASSERT_GE(pdfs.size(), 1);
    QProcess pt;
    pt.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfs.first(), QStringLiteral("-")});
    ASSERT_TRUE(pt.waitForFinished(30000));
    const QString impreso = QString::fromUtf8(pt.readAllStandardOutput());
    EXPECT_TRUE(impreso.contains(QStringLiteral("MANTENIMIENTO PREVENTIVO"))) << impreso.toStdString();
    // Both tasks belong to the order printed, so the absence of the other one shows that the code
    // "   1" did restrict the lines.
    EXPECT_FALSE(impreso.contains(QStringLiteral("DIAGNOSTICO Y PRESUPUESTO"))) << impreso.toStdString();
    // The order's total and amount in words, printed under the task's lines alone, are named as
    // the whole order's.
    const qsizetype nota = impreso.indexOf(QStringLiteral("Detalle de la tarea 1 solamente."));
    // The note has to be found before positions are compared: with -1 here, the checks below would
    // pass wherever their texts stood.
    EXPECT_GE(nota, 0) << impreso.toStdString();
    EXPECT_GT(impreso.indexOf(QStringLiteral("orden completa")), nota) << impreso.toStdString();
    EXPECT_GT(impreso.indexOf(QStringLiteral("TOTAL $")), nota) << impreso.toStdString();
    // No row selected: nothing printed.
    pdfs.clear();
    tasks::ImprimirOrdenFila(QString(), QString());
    EXPECT_TRUE(pdfs.isEmpty());
}

} // namespace
