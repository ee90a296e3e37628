// What a command changed reaches the lists of the main window at the cost of what it changed: the
// task list reads again only the rows the notice names (its own statement, restricted to them), its
// summary counts again only when what it counts changed, and a page nobody sees reads once, when
// it is shown again. Counted on the statements the engine runs, and checked against what a reload
// of each list shows.
#include "TareasFixture.h"
#include "support/CuentasResumen.h"
#include "support/TextosModelo.h"
#include "support/TrazaMotor.h"

#include "app/Aspecto.h"
#include "data/Cambios.h"
#include "tasks/CargaTareas.h"
#include "tasks/ListaTareas.h"
#include "tasks/PaginaTareasLista.h"
#include "workorders/ListaOrdenes.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include "workorders/FrmStatusChange.h"

#include <QApplication>

using namespace tareastest;

namespace {

class ListasAlDiaPorFila : public AmbasPaginas {
protected:
    // Every statement the engine starts on any connection while `contando` is set.
    testsupport::TrazaMotor traza{SQLITE_TRACE_STMT, [this](unsigned, sqlite3_stmt* st) {
                                      if (!contando) return;
                                      const QString sql = QString::fromUtf8(sqlite3_sql(st));
                                      if (!sql.startsWith(QLatin1String("--"))) sentencias << sql;
                                  }};
    bool contando = false;
    QStringList sentencias;

    // The notices of the commands run so far delivered, with the statements they cost.
    QStringList entregaContando() {
        sentencias.clear();
        contando = true;
        entregaAvisos();
        contando = false;
        return sentencias;
    }
    static QStringList resumen(const tasks::PaginaTareasLista& l) {
        QStringList r;
        for (const tasks::FilaResumen& f : l.Resumen) r << f.c0 + QLatin1Char('|') + f.c1 + QLatin1Char('|') + f.c2;
        return r;
    }
    // The task list and its summary show what a reload shows, and the counts the file keeps are
    // those of its tables.
    void comoUnaRecarga(tasks::PaginaTareasLista& l) {
        EXPECT_EQ(testsupport::ResumenDistintoDeLasTablas(dbs->company()), QStringList{});
        const QStringList filas = testsupport::TextosDeModelo(*l.Modelo());
        const QStringList cuenta = resumen(l);
        l.CargarListTareas();
        entregaAvisos();
        EXPECT_EQ(filas, testsupport::TextosDeModelo(*l.Modelo()));
        EXPECT_EQ(cuenta, resumen(l));
    }
    // Both pages loaded, the order page hidden, line 2 of order 1 picked into the panel.
    void preparaPaginas(app::frmMain& w) {
        workorders::PaginaOrdenesTrabajo& p = ordenes(w);
        w.Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
        p.OptOrdenes[2]->setChecked(true);
        p.CargarListV();
        w.Pestanas()->setCurrentIndex(app::pagina::Tareas);
        entregaAvisos();
        tasks::PaginaTareasLista& l = lista(w);
        const int fila = tasks::FilaDeTarea(l.Modelo(), QStringLiteral("2"), tasks::TipoFila::Tarea);
        ASSERT_GE(fila, 0);
        l.LvwDiario->selectRow(fila);
        l.LvwDiario_ItemClick(fila);
        ASSERT_EQ(panel(w)->Modelo().IdTareaCargada, "2");
    }
    // A fresh company and main window for one case of a table, both pages prepared as above.
    std::unique_ptr<app::frmMain> casoNuevo() {
        TearDown();
        SetUp();
        auto w = abreAmbas();
        preparaPaginas(*w);
        return w;
    }
    // A statement of the summary's counts: the counts the file keeps, or a count of the lines.
    static bool cuentaResumen(const QString& sql) {
        return sql.contains(QLatin1String("TA_RESUMEN_TAREAS"), Qt::CaseInsensitive) ||
               (sql.contains(QLatin1String("COUNT("), Qt::CaseInsensitive) && !sql.contains(QLatin1String("IDCOMPROBANTE IN")));
    }
    static bool leeTareas(const QString& sql) {
        return sql.contains(QLatin1String("V_MV_CpteTareas"), Qt::CaseInsensitive) ||
               sql.contains(QLatin1String("V_MV_Cpte "), Qt::CaseInsensitive);
    }
};

// The panel's F2 on the loaded line: the list reads that line's order (the line, its order's other
// lines and worked hours) through its own statement with their keys, and no other rows; the order
// page, hidden, reads nothing. A description counts nowhere in the summary, which is not counted
// again; a technician does, and the summary then equals a fresh count.
TEST_F(ListasAlDiaPorFila, ANoticeReadsOnlyTheRowsItNames) {
    struct Caso {
        const char* nombre;
        const char* campo;
        const char* valor;
        bool cuenta; // the summary counts again
    };
    for (const Caso& k : {Caso{"description", "Descripcion", "Revisar compresor y filtros", false},
                          Caso{"technician", "IDTecnico", "5", true}}) {
        SCOPED_TRACE(k.nombre);
        auto w = casoNuevo();
        ASSERT_FALSE(HasFatalFailure());
        tasks::PaginaTareasLista& l = lista(*w);
        workorders::PaginaOrdenesTrabajo& p = ordenes(*w);
        const int cargas = l.Cargas, relecturas = l.Relecturas, cargasOrdenes = p.Cargas;
        tasks::PanelTareas& m = panel(*w)->Modelo();
        m.setTexto(QString::fromLatin1(k.campo), QString::fromLatin1(k.valor));
        panel(*w)->TBarTareas_ButtonClick(QStringLiteral("Guardar"));
        const QStringList hechas = entregaContando();
        const QString todas = hechas.join(QLatin1String("\n"));

        EXPECT_EQ(l.Cargas, cargas) << todas.toStdString();
        EXPECT_EQ(l.Relecturas, relecturas + 1);
        EXPECT_EQ(p.Cargas, cargasOrdenes);
        for (const QString& s : hechas)
            if (leeTareas(s)) EXPECT_TRUE(s.contains(QLatin1String(" IN ("))) << s.toStdString();
        int cuentas = 0;
        for (const QString& s : hechas)
            if (cuentaResumen(s)) ++cuentas;
        EXPECT_EQ(cuentas > 0, k.cuenta) << todas.toStdString();
        EXPECT_LT(hechas.size(), k.cuenta ? 25 : 12) << todas.toStdString();
        const int fila = tasks::FilaDeTarea(l.Modelo(), QStringLiteral("2"), tasks::TipoFila::Tarea);
        ASSERT_GE(fila, 0);
        EXPECT_EQ(l.Elegida(l.FilaSeleccionada()).id, "2");
        comoUnaRecarga(l);
    }
}

// The rows read again stay where they were: the list is not laid out again (the view would repaint
// every row it shows); only the cells that show differently, on rows of the order the save named,
// are told changed (the description, the state), and the list shows what a reload shows. The
// panel's F2 and the list's "Cambiar Estado" alike.
TEST_F(ListasAlDiaPorFila, RowsReadAgainInTheirPlacesRepaintAlone) {
    struct Caso {
        const char* accion;
        int columna, otra; // the cell the command changes, one it leaves as it was
    };
    for (const auto& [accion, columna, otra] : {Caso{"F2", tasks::CT_Descripcion, tasks::CT_Estado},
                                                Caso{"CambiarEstado", tasks::CT_Estado, tasks::CT_Descripcion}}) {
        SCOPED_TRACE(accion);
        auto w = casoNuevo();
        ASSERT_FALSE(HasFatalFailure());
        tasks::PaginaTareasLista& l = lista(*w);
        tasks::ModeloListaTareas& m = *l.Modelo();
        const QString orden = m.Fila(l.FilaSeleccionada()).clave.mid(4, 13);
        int diseno = 0, reinicio = 0;
        std::vector<std::pair<QModelIndex, QModelIndex>> datos; // the cells told changed, first and last
        QObject testigo;
        QObject::connect(&m, &QAbstractItemModel::layoutChanged, &testigo, [&] { ++diseno; });
        QObject::connect(&m, &QAbstractItemModel::modelReset, &testigo, [&] { ++reinicio; });
        QObject::connect(&m, &QAbstractItemModel::dataChanged, &testigo,
                         [&](const QModelIndex& a, const QModelIndex& b) { datos.push_back({a, b}); });
        const int relecturas = l.Relecturas;
        if (QLatin1String(accion) == QLatin1String("F2")) {
            panel(*w)->Modelo().setTexto(QStringLiteral("Descripcion"), QStringLiteral("Revisar compresor y filtros"));
            panel(*w)->TBarTareas_ButtonClick(QStringLiteral("Guardar"));
        } else {
            alAbrirse<FrmStatusChange>([](FrmStatusChange& d) {
                d.txtIdStatus->setText(QStringLiteral("4"));
                d.cmdGuardar_Click();
            });
            l.EjecutaAccion(QStringLiteral("CambiarEstado"));
        }
        entregaAvisos();
        ASSERT_EQ(l.Relecturas, relecturas + 1);
        EXPECT_EQ(diseno, 0);
        EXPECT_EQ(reinicio, 0);
        ASSERT_FALSE(datos.empty());
        const int elegida = l.FilaSeleccionada();
        bool celda = false;
        for (const auto& [desde, hasta] : datos) {
            for (int f = desde.row(); f <= hasta.row(); ++f) EXPECT_EQ(m.Fila(f).clave.mid(4, 13), orden) << f;
            celda = celda || (desde.row() <= elegida && elegida <= hasta.row() && desde.column() <= columna &&
                              columna <= hasta.column());
            EXPECT_FALSE(desde.column() <= otra && otra <= hasta.column()) << desde.row();
        }
        EXPECT_TRUE(celda);
        comoUnaRecarga(l);
    }
}

// A state recorded from the list ("Cambiar Estado") changes only the order's movements: the list
// reads those orders' movements in one statement and shows the new state on their lines; it reads
// no line, no worked hours and no summary, and the hidden order page reads nothing until shown.
TEST_F(ListasAlDiaPorFila, AStateRecordedReadsOnlyTheOrdersStates) {
    auto w = abreAmbas();
    ASSERT_NO_FATAL_FAILURE(preparaPaginas(*w));
    tasks::PaginaTareasLista& l = lista(*w);
    workorders::PaginaOrdenesTrabajo& p = ordenes(*w);
    const int cargas = l.Cargas, relecturas = l.Relecturas, cargasOrdenes = p.Cargas;
    alAbrirse<FrmStatusChange>([](FrmStatusChange& d) {
        d.txtIdStatus->setText(QStringLiteral("4"));
        d.cmdGuardar_Click();
    });
    const int fila = l.FilaSeleccionada();
    EXPECT_NE(l.Modelo()->Fila(fila).Celda(tasks::CT_Estado).trimmed().left(1), "4");
    l.EjecutaAccion(QStringLiteral("CambiarEstado"));
    const QStringList hechas = entregaContando();
    const QString todas = hechas.join(QLatin1String("\n"));
    int movimientos = 0;
    for (const QString& s : hechas) {
        if (s.contains(QLatin1String("FROM V_MV_STATUS"), Qt::CaseInsensitive) && s.contains(QLatin1String("IDCOMPROBANTE IN (")))
            ++movimientos;
        // (The panel, which holds a line of that order, reads its line as it always does.)
        EXPECT_FALSE(s.contains(QLatin1String("AS Tecnico"), Qt::CaseInsensitive)) << s.toStdString(); // the list's own
        EXPECT_FALSE(s.contains(QLatin1String("V_MV_DIARIOS"), Qt::CaseInsensitive)) << s.toStdString();
        EXPECT_FALSE(cuentaResumen(s)) << s.toStdString();
    }
    EXPECT_EQ(movimientos, 1) << todas.toStdString();
    EXPECT_EQ(l.Cargas, cargas);
    EXPECT_EQ(l.Relecturas, relecturas + 1);
    EXPECT_EQ(p.Cargas, cargasOrdenes);
    EXPECT_EQ(l.FilaSeleccionada(), fila);
    EXPECT_EQ(l.Modelo()->Fila(fila).Celda(tasks::CT_Estado).trimmed().left(1), "4");
    comoUnaRecarga(l);
}

// A finish on a full list (as many rows as the list's top): a line finished leaves room for one the
// list did not show, so the list reloads, once, and reads no state of the lines it re-read before
// finding so. "Finalizar Seleccionadas" reloads it itself; the list's "Finalizar Tarea" through its
// notice. The list then shows what a reload shows.
TEST_F(ListasAlDiaPorFila, AFinishOnAFullListReloadsItWithoutReadingTheRowsFirst) {
    for (const char* accion : {"Finalizar Seleccionadas", "FinalizarTarea"}) {
        SCOPED_TRACE(accion);
        auto w = casoNuevo();
        ASSERT_FALSE(HasFatalFailure());
        tasks::PaginaTareasLista& l = lista(*w);
        w->Ordenes().TxtTop->setText(QStringLiteral("1"));
        l.CargarListTareas();
        entregaAvisos();
        int principales = 0, fila = -1;
        for (int f = 0; f < l.Modelo()->rowCount(); ++f)
            if (!l.Modelo()->Fila(f).horasOrden) ++principales, fila = fila < 0 ? f : fila;
        ASSERT_EQ(principales, 1);
        const int cargas = l.Cargas;
        dlg->clear();
        sentencias.clear();
        contando = true;
        if (QLatin1String(accion) == QLatin1String("FinalizarTarea")) {
            l.LvwDiario->selectRow(fila);
            dlg->queueText(QStringLiteral("10/03/26 09:00"));
            l.EjecutaAccion(QStringLiteral("FinalizarTarea"));
        } else {
            l.Modelo()->setMarcada(fila, true);
            for (int k = 0; k < 4; ++k) dlg->queueAnswer(base::vb::Yes);
            panel(*w)->TBarTareas_ButtonClick(QStringLiteral("Finalizar Seleccionadas"));
        }
        entregaAvisos();
        contando = false;
        int movimientos = 0;
        for (const QString& s : std::as_const(sentencias))
            if (s.contains(QLatin1String("FROM V_MV_STATUS"), Qt::CaseInsensitive) &&
                s.contains(QLatin1String("IDCOMPROBANTE IN (")))
                ++movimientos;
        EXPECT_EQ(l.Cargas, cargas + 1);
        EXPECT_EQ(movimientos, 1) << sentencias.join(QLatin1String("\n")).toStdString(); // the reload's own
        comoUnaRecarga(l);
    }
}

// The panel's F2 checks every field of the task before it saves: the panel shows the outcome of the
// check once, not once per field, and shows the row as saved; a check that stops on a field shows
// its message and leaves the panel showing what the check found.
TEST_F(ListasAlDiaPorFila, TheCheckBeforeASaveShowsThePanelOnce) {
    auto w = abreAmbas();
    ASSERT_NO_FATAL_FAILURE(preparaPaginas(*w));
    tasks::FrmCargaTareas& f = *panel(*w);
    tasks::PanelTareas& m = f.Modelo();
    m.setTexto(QStringLiteral("Descripcion"), QStringLiteral("Revisar compresor y filtros"));
    int antes = f.Refrescos;
    ASSERT_TRUE(tasks::ValidarTarea(m));
    entregaAvisos();
    EXPECT_EQ(f.Refrescos - antes, 1);
    f.TBarTareas_ButtonClick(QStringLiteral("Guardar"));
    entregaAvisos();
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM V_MV_CPTETAREAS WHERE ID = 2")).toString(),
              QStringLiteral("Revisar compresor y filtros"));

    tasks::PaginaTareasLista& l = lista(*w);
    const int fila = tasks::FilaDeTarea(l.Modelo(), QStringLiteral("2"), tasks::TipoFila::Tarea);
    l.LvwDiario->selectRow(fila);
    l.LvwDiario_ItemClick(fila);
    entregaAvisos();
    m.setTexto(QStringLiteral("IDTecnico"), QStringLiteral("9999"));
    antes = f.Refrescos;
    f.TBarTareas_ButtonClick(QStringLiteral("Guardar"));
    entregaAvisos();
    EXPECT_GE(f.Refrescos - antes, 1);
    EXPECT_EQ(f.lblTecnico->text(), m.lblTecnico);
}

// Two commands while the order page is hidden: it reads nothing then, and once when it is shown,
// showing what a reload shows; shown again without a change since, it reads nothing.
TEST_F(ListasAlDiaPorFila, AHiddenPageReadsOnceWhenShown) {
    auto w = abreAmbas();
    ASSERT_NO_FATAL_FAILURE(preparaPaginas(*w));
    tasks::PaginaTareasLista& l = lista(*w);
    workorders::PaginaOrdenesTrabajo& p = ordenes(*w);
    const int cargasOrdenes = p.Cargas;
    for (const char* tecnico : {"5", "4"}) {
        eligeEnLista(QString::fromLatin1(tecnico));
        l.EjecutaAccion(QStringLiteral("CambiaTecnico"));
        entregaAvisos();
    }
    EXPECT_EQ(p.Cargas, cargasOrdenes);

    w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    entregaAvisos();
    EXPECT_EQ(p.Cargas, cargasOrdenes + 1);
    const QStringList enPantalla = testsupport::TextosDeModelo(*p.Modelo());
    p.CargarListV();
    EXPECT_EQ(enPantalla, testsupport::TextosDeModelo(*p.Modelo()));

    const int cargas = p.Cargas;
    w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
    entregaAvisos();
    w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    entregaAvisos();
    EXPECT_EQ(p.Cargas, cargas);

    // The same for the task list: hidden while the order page changes an order's line.
    const int cargasLista = l.Cargas, relecturas = l.Relecturas;
    base::Avisos::Publica(data::cambio::Tarea, QStringLiteral("2"));
    entregaAvisos();
    EXPECT_EQ(l.Cargas + l.Relecturas, cargasLista + relecturas);
    w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
    entregaAvisos();
    EXPECT_EQ(l.Cargas, cargasLista + 1);
}

// A line that leaves the list's view (finished while "Pendientes" shows) goes from it, and one the
// list did not show that now belongs (a new line) brings the list to a reload: either way the list
// and its summary are what a reload shows.
TEST_F(ListasAlDiaPorFila, RowsThatLeaveOrJoinTheViewShowAsAReloadDoes) {
    auto w = abreAmbas();
    ASSERT_NO_FATAL_FAILURE(preparaPaginas(*w));
    tasks::PaginaTareasLista& l = lista(*w);
    ASSERT_GE(tasks::FilaDeTarea(l.Modelo(), QStringLiteral("2"), tasks::TipoFila::Tarea), 0);
    sqlite(QStringLiteral("UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = '2026-03-10 08:00:00' WHERE ID = 2"));
    base::Avisos::Publica(data::cambio::Tarea, QStringLiteral("2"));
    entregaAvisos();
    EXPECT_LT(tasks::FilaDeTarea(l.Modelo(), QStringLiteral("2"), tasks::TipoFila::Tarea), 0);
    comoUnaRecarga(l);

    sqlite(QStringLiteral("UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = NULL WHERE ID = 2"));
    base::Avisos::Publica(data::cambio::Tarea, QStringLiteral("2"));
    entregaAvisos();
    EXPECT_GE(tasks::FilaDeTarea(l.Modelo(), QStringLiteral("2"), tasks::TipoFila::Tarea), 0);
    comoUnaRecarga(l);
}

} // namespace
