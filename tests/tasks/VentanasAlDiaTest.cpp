// Every command of the program that changes a task line or an order, run from its own page, window or
// menu: afterwards the task panel holding the line, the task list, its summary and the work-order list
// show what the tables hold, each as a reload of it would show it; the panel never writes back a
// value it only loaded.
#include "TareasFixture.h"
#include "support/CuentasResumen.h"
#include "support/TextosModelo.h"

#include "app/Aspecto.h"
#include "data/Cambios.h"

#include "tasks/ListaTareas.h"
#include "tasks/PaginaTareasLista.h"
#include "workorders/FrmStatusChange.h"
#include "workorders/FrmVerHistorialEstados.h"
#include "workorders/frmDescAdicional.h"
#include "workorders/ListaOrdenes.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QApplication>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTableView>
#include <QTimer>
#include <functional>

using namespace tareastest;

namespace {

constexpr auto kOrden = "000100000001X";

class VentanasAlDia : public AmbasPaginas {
protected:
    static int filaDeLinea(tasks::PaginaTareasLista& l, const QString& id) {
        return tasks::FilaDeTarea(l.Modelo(), id, tasks::TipoFila::Tarea);
    }
    static int filaDeOrden(const workorders::ModeloListaV& m, const QString& id) {
        for (int f = 0; f < m.rowCount(); ++f)
            if (!m.Fila(f).cabecera && m.Clave(f).mid(4, 13) == id) return f;
        return -1;
    }
    static QStringList resumen(const tasks::PaginaTareasLista& l) {
        QStringList r;
        for (const tasks::FilaResumen& f : l.Resumen) r << f.c0 + QLatin1Char('|') + f.c1 + QLatin1Char('|') + f.c2;
        return r;
    }
    // The order page's "Ver Historial Estados" of order 1, left open beside the other windows.
    static FrmVerHistorialEstados* abreHistorial(app::frmMain& w) {
        workorders::PaginaOrdenesTrabajo& p = ordenes(w);
        p.lvwDB->selectRow(filaDeOrden(*p.Modelo(), QLatin1String(kOrden)));
        p.EjecutaAccion(QStringLiteral("HistorialEstados"));
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<FrmVerHistorialEstados*>(t); h && h->isVisible()) return h;
        return nullptr;
    }
    // What a history window of the order opened now shows.
    static QString historialAhora() {
        FrmVerHistorialEstados h;
        h.pOT = QLatin1String(kOrden);
        h.MostrarHistorial();
        return h.wbExplorer->toPlainText();
    }
    // The work-order page loaded on every order, then back on the "Tareas" page with line 2 of
    // order 1 picked in the list (so the panel holds it).
    void preparaPaginas(app::frmMain& w) {
        workorders::PaginaOrdenesTrabajo& p = ordenes(w);
        w.Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
        p.OptOrdenes[2]->setChecked(true);
        p.CargarListV();
        ASSERT_GE(filaDeOrden(*p.Modelo(), QLatin1String(kOrden)), 0);
        w.Pestanas()->setCurrentIndex(app::pagina::Tareas);
        tasks::PaginaTareasLista& l = lista(w);
        entregaAvisos();
        const int fila = filaDeLinea(l, QStringLiteral("2"));
        ASSERT_GE(fila, 0);
        l.LvwDiario->selectRow(fila);
        l.LvwDiario_ItemClick(fila);
        ASSERT_EQ(panel(w)->Modelo().IdTareaCargada, "2");
        ASSERT_EQ(panel(w)->Modelo().texto(QStringLiteral("CodigoEstado")).trimmed(), "3");
        ASSERT_EQ(panel(w)->Modelo().texto(QStringLiteral("IDTecnico")).trimmed(), "2");
    }
};

// One row per command that changes line 2 or its order, run as the operator runs it. After each,
// every page and window that showed the line or the order shows it as stored.
TEST_F(VentanasAlDia, AfterEveryCommandEachPageAndWindowShowsWhatIsStored) {
    struct Comando {
        const char* nombre;
        std::function<void(app::frmMain&)> haz;
        bool panelSuelta; // the command leaves the panel without the line (its own save or delete)
    };
    const Comando comandos[] = {
        {"list: Cambiar Tecnico",
         [this](app::frmMain& w) {
             eligeEnLista(QStringLiteral("5"));
             lista(w).EjecutaAccion(QStringLiteral("CambiaTecnico"));
         },
         false},
        {"list: Cambiar Estado",
         [](app::frmMain& w) {
             alAbrirse<FrmStatusChange>([](FrmStatusChange& d) {
                 d.txtIdStatus->setText(QStringLiteral("4"));
                 d.cmdGuardar_Click();
             });
             lista(w).EjecutaAccion(QStringLiteral("CambiarEstado"));
         },
         false},
        {"list: Finalizar Tarea",
         [this](app::frmMain& w) {
             dlg->queueText(QStringLiteral("10/03/26 09:00"));
             lista(w).EjecutaAccion(QStringLiteral("FinalizarTarea"));
         },
         false},
        {"orders: Cambiar Estado to a finishing state",
         [](app::frmMain& w) {
             workorders::PaginaOrdenesTrabajo& p = ordenes(w);
             p.lvwDB->selectRow(filaDeOrden(*p.Modelo(), QLatin1String(kOrden)));
             alAbrirse<FrmStatusChange>([](FrmStatusChange& d) {
                 d.txtIdStatus->setText(QStringLiteral("5"));
                 d.cmdGuardar_Click();
             });
             p.EjecutaAccion(QStringLiteral("CambiarEstado"));
         },
         false},
        {"orders: Eliminar Ordenes Seleccionadas",
         [this](app::frmMain& w) {
             workorders::PaginaOrdenesTrabajo& p = ordenes(w);
             const int fila = filaDeOrden(*p.Modelo(), QLatin1String(kOrden));
             p.lvwDB->selectRow(fila);
             p.Modelo()->setMarcada(fila, true);
             dlg->queueAnswer(base::vb::Yes);
             p.EjecutaAccion(QStringLiteral("EliminarOrdenes"));
         },
         false},
        {"panel: Borrar",
         [this](app::frmMain& w) {
             dlg->queueAnswer(base::vb::Yes);
             panel(w)->TBarTareas_ButtonClick(QStringLiteral("Borrar"));
         },
         true},
        {"list: Editar",
         [](app::frmMain& w) {
             alAbrirse<frmDescAdicional>([](frmDescAdicional& d) {
                 d.txtAdic->setPlainText(QStringLiteral("Cambiar el capacitor del compresor"));
                 d.cmdAceptar_Click();
             });
             lista(w).EjecutaAccion(QStringLiteral("Editar"));
         },
         false},
        {"list: Editar left with Esc",
         [](app::frmMain& w) {
             alAbrirse<frmDescAdicional>([](frmDescAdicional& d) {
                 d.txtAdic->setPlainText(QStringLiteral("Texto que no se guarda"));
                 QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                 QApplication::sendEvent(&d, &esc);
             });
             lista(w).EjecutaAccion(QStringLiteral("Editar"));
         },
         false},
        {"panel: F2 with state 4",
         [](app::frmMain& w) {
             panel(w)->Modelo().setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("4"));
             panel(w)->TBarTareas_ButtonClick(QStringLiteral("Guardar"));
         },
         true},
    };
    for (const Comando& c : comandos) {
        SCOPED_TRACE(c.nombre);
        // Each command on the company as the fixture makes it.
        TearDown();
        SetUp();
        auto w = abreAmbas();
        ASSERT_NO_FATAL_FAILURE(preparaPaginas(*w));
        const QString descripcion = panel(*w)->Modelo().texto(QStringLiteral("Descripcion"));
        FrmVerHistorialEstados* historial = abreHistorial(*w);
        ASSERT_NE(historial, nullptr);
        w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
        dlg->clear();
        c.haz(*w);
        entregaAvisos();
        const QString dijo = mensajes().join('\n');

        // The panel: the line as stored, or let go (and said so) when it is gone.
        tasks::PanelTareas& m = panel(*w)->Modelo();
        tasks::PanelTareas guardada;
        const bool existe = tasks::AsignarDatos(guardada, QStringLiteral("2"), tasks::TipoFila::Tarea);
        if (!c.panelSuelta) {
            if (existe) {
                EXPECT_EQ(m.IdTareaCargada, "2") << dijo.toStdString();
                for (const QString& df : tasks::PanelTareas::CamposGrabados())
                    EXPECT_EQ(m.texto(df), guardada.texto(df)) << df.toStdString();
                EXPECT_EQ(m.lblEstado, guardada.lblEstado);
                EXPECT_EQ(m.rtxtFields()->toPlainText(), guardada.rtxtFields()->toPlainText());
            } else {
                EXPECT_EQ(m.IdTareaCargada, "");
                EXPECT_NE(m.texto(QStringLiteral("Descripcion")), descripcion);
                EXPECT_TRUE(w->BarraDeEstado()->currentMessage().contains(QStringLiteral("eliminada")))
                    << w->BarraDeEstado()->currentMessage().toStdString();
            }
        }

        // The task list and its summary: as a reload shows them.
        tasks::PaginaTareasLista& l = lista(*w);
        const QStringList enPantalla = testsupport::TextosDeModelo(*l.Modelo());
        const QStringList resumenEnPantalla = resumen(l);
        l.CargarListTareas();
        entregaAvisos();
        EXPECT_EQ(enPantalla, testsupport::TextosDeModelo(*l.Modelo()));
        EXPECT_EQ(resumenEnPantalla, resumen(l));
        // And the counts the reload read are those of the tables.
        EXPECT_EQ(testsupport::ResumenDistintoDeLasTablas(dbs->company()), QStringList{});

        // The work-order list, once shown: as a reload shows it.
        workorders::PaginaOrdenesTrabajo& p = ordenes(*w);
        w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
        entregaAvisos();
        const QStringList ordenesEnPantalla = testsupport::TextosDeModelo(*p.Modelo());
        p.CargarListV();
        EXPECT_EQ(ordenesEnPantalla, testsupport::TextosDeModelo(*p.Modelo()));

        // The order's state history left open: as opening it again shows it.
        EXPECT_EQ(historial->wbExplorer->toPlainText(), historialAhora());
        delete historial;
    }
}

// The list's "Cambiar Técnico" gives line 2 technician 5 while the panel holds the line with 2. F2
// with nothing typed keeps 5; with the description typed meanwhile, the save stores the description
// and still keeps 5 (no window writes back a value it only loaded).
TEST_F(VentanasAlDia, TheTechnicianChangedInTheListIsNotSavedOverByThePanel) {
    for (const bool tipea : {false, true}) {
        SCOPED_TRACE(tipea ? "description typed" : "nothing typed");
        TearDown();
        SetUp();
        auto w = abreAmbas();
        ASSERT_NO_FATAL_FAILURE(preparaPaginas(*w));
        tasks::PanelTareas& m = panel(*w)->Modelo();
        if (tipea) m.setTexto(QStringLiteral("Descripcion"), QStringLiteral("Revisar compresor y filtros"));
        eligeEnLista(QStringLiteral("5"));
        lista(*w).EjecutaAccion(QStringLiteral("CambiaTecnico"));
        entregaAvisos();
        ASSERT_EQ(valor(QStringLiteral("SELECT IDTECNICO FROM V_MV_CPTETAREAS WHERE ID = 2")).toString().trimmed(), "5");
        if (tipea)
            EXPECT_EQ(m.texto(QStringLiteral("Descripcion")), "Revisar compresor y filtros"); // the typing stays
        EXPECT_EQ(m.texto(QStringLiteral("IDTecnico")).trimmed(), "5");

        dlg->clear();
        panel(*w)->TBarTareas_ButtonClick(QStringLiteral("Guardar"));
        entregaAvisos();
        EXPECT_EQ(valor(QStringLiteral("SELECT IDTECNICO FROM V_MV_CPTETAREAS WHERE ID = 2")).toString().trimmed(), "5")
            << mensajes().join('\n').toStdString();
        if (tipea)
            EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM V_MV_CPTETAREAS WHERE ID = 2")).toString(),
                      "Revisar compresor y filtros");
    }
}

// The panel holds line 2 in state 3; the operator types 4 and then 3 again (nothing of his own);
// the list's "Cambiar Estado" stores 4. The panel shows 4, and F2 records no state: the list's change
// stays. A technician typed and typed back is likewise no change.
TEST_F(VentanasAlDia, AStateTypedAndTypedBackIsNotTheOperatorsChange) {
    auto w = abreAmbas();
    ASSERT_NO_FATAL_FAILURE(preparaPaginas(*w));
    tasks::PanelTareas& m = panel(*w)->Modelo();
    m.setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("4"));
    m.setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("3"));
    alAbrirse<FrmStatusChange>([](FrmStatusChange& d) {
        d.txtIdStatus->setText(QStringLiteral("4"));
        d.cmdGuardar_Click();
    });
    lista(*w).EjecutaAccion(QStringLiteral("CambiarEstado"));
    entregaAvisos();
    EXPECT_EQ(m.texto(QStringLiteral("CodigoEstado")).trimmed(), "4");
    const QString estado = QStringLiteral("SELECT IDESTADO FROM V_MV_STATUS WHERE IDCOMPROBANTE = '%1' ORDER BY "
                                          "FechaHora_Grabacion DESC, NROMOV DESC LIMIT 1")
                               .arg(QLatin1String(kOrden));
    const qint64 movimientos = cuenta(QStringLiteral("V_MV_STATUS"));
    ASSERT_EQ(valor(estado).toString().trimmed(), "4");
    dlg->clear();
    panel(*w)->TBarTareas_ButtonClick(QStringLiteral("Guardar"));
    entregaAvisos();
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_STATUS")), movimientos) << mensajes().join('\n').toStdString();
    EXPECT_EQ(valor(estado).toString().trimmed(), "4");
}

// The panel holds line 2 of order 1 (customer 1120100001) and the operator changes only the
// line's technician; another workstation moves the order to another customer before F2. The save
// writes the technician and leaves the order's customer as the other workstation stored it.
TEST_F(VentanasAlDia, TheOrdersCustomerIsNotWrittenBackFromThePanelsCopy) {
    auto w = abreAmbas();
    ASSERT_NO_FATAL_FAILURE(preparaPaginas(*w));
    tasks::PanelTareas& m = panel(*w)->Modelo();
    m.setTexto(QStringLiteral("IDTecnico"), QStringLiteral("5"));
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET CUENTA = '1120100002', NOMBRE = 'SUPERMERCADO LA ESQUINA S.A.' WHERE "
                          "IDCOMPROBANTE = '%1'")
               .arg(QLatin1String(kOrden)));
    dlg->clear();
    panel(*w)->TBarTareas_ButtonClick(QStringLiteral("Guardar"));
    entregaAvisos();
    EXPECT_EQ(valor(QStringLiteral("SELECT IDTECNICO FROM V_MV_CPTETAREAS WHERE ID = 2")).toString().trimmed(), "5")
        << mensajes().join('\n').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT CUENTA || '|' || NOMBRE FROM V_MV_CPTE WHERE IDCOMPROBANTE = '%1'")
                        .arg(QLatin1String(kOrden)))
                  .toString(),
              "1120100002|SUPERMERCADO LA ESQUINA S.A.");
}

// The program's own reloads keep the operator's ticks, selected row and scroll on both lists; the
// operator's own reload of the order list clears its ticks.
TEST_F(VentanasAlDia, TheProgramsReloadsKeepTheOperatorsTicksAndSelection) {
    auto w = abreAmbas();
    ASSERT_NO_FATAL_FAILURE(preparaPaginas(*w));
    tasks::PaginaTareasLista& l = lista(*w);
    workorders::PaginaOrdenesTrabajo& p = ordenes(*w);
    const int linea1 = filaDeLinea(l, QStringLiteral("1"));
    ASSERT_GE(linea1, 0);
    l.Modelo()->setMarcada(linea1, true);
    l.LvwDiario->selectRow(filaDeLinea(l, QStringLiteral("2")));
    const int orden = filaDeOrden(*p.Modelo(), QLatin1String(kOrden));
    p.Modelo()->setMarcada(orden, true);
    p.lvwDB->selectRow(orden);
    const int cargasLista = l.Cargas, cargasOrdenes = p.Cargas;

    const int relecturas = l.Relecturas;
    eligeEnLista(QStringLiteral("5"));
    l.EjecutaAccion(QStringLiteral("CambiaTecnico"));
    entregaAvisos();
    ASSERT_GT(l.Cargas + l.Relecturas, cargasLista + relecturas);
    EXPECT_EQ(l.Modelo()->Marcadas(), QList<int>{filaDeLinea(l, QStringLiteral("1"))});
    EXPECT_EQ(l.Elegida(l.FilaSeleccionada()).id, "2");
    // The whole list read again keeps them too.
    l.Relee();
    EXPECT_EQ(l.Modelo()->Marcadas(), QList<int>{filaDeLinea(l, QStringLiteral("1"))});
    EXPECT_EQ(l.Elegida(l.FilaSeleccionada()).id, "2");
    // The order page reads once it is shown.
    w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    entregaAvisos();
    ASSERT_GT(p.Cargas, cargasOrdenes);
    const int ordenAhora = filaDeOrden(*p.Modelo(), QLatin1String(kOrden));
    EXPECT_EQ(p.Modelo()->Marcadas(), QList<int>{ordenAhora});
    EXPECT_EQ(p.ClaveSeleccionada(), p.Modelo()->Clave(ordenAhora));

    p.cmdRefresh_Click();
    EXPECT_TRUE(p.Modelo()->Marcadas().isEmpty());
}

// "Finalizar Seleccionadas" reloads the list as its refresh does, once, whatever it finished or not:
// the load clears every tick. Lines 1, 2 and 3 of order 1 ticked, the database refusing line 2's
// worked hours: lines 1 and 3 are finished and leave the pending list, line 2 is named in the
// message and stays listed, unticked. Line 2 alone ticked and refused: the same reload. Nothing
// ticked while another workstation stored a line: the command only reloads (no message), and the
// new line shows. A notice of another window afterwards keeps the operator's new ticks.
TEST_F(VentanasAlDia, FinishingTheTickedLinesReloadsTheListClearingEveryTick) {
    struct Caso {
        const char* nombre;
        QStringList marcadas; // line IDs ("3": the line this test adds)
        int finalizadas;
        const char* mensaje; // the start of the closing message ("" none)
    };
    const Caso casos[] = {
        {"one of three refused", {"1", "2", "3"}, 2, "Tareas finalizadas: 2 de 3; omitidas: 1."},
        {"every ticked line refused", {"2"}, 0, "Tareas finalizadas: 0 de 1; omitidas: 1."},
        {"nothing ticked, a line stored meanwhile", {}, 0, ""},
    };
    const QStringList tablas = {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS"),
                                QStringLiteral("V_MV_DIARIOS"), QStringLiteral("V_MV_STATUS")};
    const auto nuevaLinea = [this](int secuencia) {
        sqlite(QStringLiteral("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, "
                              "DESCRIPCION, HORAS, IDTECNICO, USUARIO, PRIORIDAD, FECHAESTINICIO) VALUES ('OT', ?, 0, ?, "
                              "'   3', 'REVISION', 30, '   3', 'JPEREZ', 2, '2026-03-06 10:00:00')"),
               {QLatin1String(kOrden), secuencia});
        return valor(QStringLiteral("SELECT MAX(ID) FROM V_MV_CPTETAREAS")).toString();
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        TearDown();
        SetUp();
        const QString linea3 = nuevaLinea(3);
        // The database refuses the worked hours of task 1 (line 2) and so the whole finish of it.
        sqlite(QStringLiteral("CREATE TRIGGER sin_horas_tarea1 BEFORE INSERT ON V_MV_DIARIOS WHEN NEW.IDTAREA = '   1' "
                              "BEGIN SELECT RAISE(ABORT, 'horas no admitidas'); END"));
        auto w = abreAmbas();
        tasks::PaginaTareasLista& l = lista(*w);
        entregaAvisos();
        for (const QString& id : k.marcadas) {
            const int fila = filaDeLinea(l, id == QLatin1String("3") ? linea3 : id);
            ASSERT_GE(fila, 0) << id.toStdString();
            l.Modelo()->setMarcada(fila, true);
        }
        // Another workstation stores a line of order 1 after the list was read.
        const QString otra = k.marcadas.isEmpty() ? nuevaLinea(4) : QString();
        if (!otra.isEmpty()) ASSERT_EQ(filaDeLinea(l, otra), -1);
        const auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);
        const int cargas = l.Cargas;
        dlg->clear();
        panel(*w)->TBarTareas_ButtonClick(QStringLiteral("Finalizar Seleccionadas"));
        entregaAvisos();
        const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));

        EXPECT_EQ(l.Cargas, cargas + 1);
        EXPECT_TRUE(l.Modelo()->Marcadas().isEmpty());
        EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")), k.finalizadas) << d.texto().toStdString();
        EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), k.finalizadas) << d.texto().toStdString();
        EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), k.finalizadas) << d.texto().toStdString();
        EXPECT_FALSE(d.tablas().contains(QStringLiteral("V_MV_CPTE"))) << d.texto().toStdString();
        EXPECT_TRUE(valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = 2")).isNull());
        EXPECT_GE(filaDeLinea(l, QStringLiteral("2")), 0);
        if (k.finalizadas > 0) {
            EXPECT_EQ(filaDeLinea(l, QStringLiteral("1")), -1);
            EXPECT_EQ(filaDeLinea(l, linea3), -1);
        }
        if (!otra.isEmpty()) EXPECT_GE(filaDeLinea(l, otra), 0) << "the line the other workstation stored";
        if (QLatin1String(k.mensaje).isEmpty()) {
            EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
        } else {
            ASSERT_EQ(mensajes().size(), 1) << mensajes().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(mensajes().at(0).startsWith(QStringLiteral("Aviso al Usuario|") + QLatin1String(k.mensaje)))
                << mensajes().at(0).toStdString();
            EXPECT_TRUE(mensajes().at(0).contains(QStringLiteral("- O.T. 0001-00000001-X tarea 1 (ID 2): ")))
                << mensajes().at(0).toStdString();
        }
        // The list shows what its refresh shows.
        const QStringList enPantalla = testsupport::TextosDeModelo(*l.Modelo());
        l.CargarListTareas();
        entregaAvisos();
        EXPECT_EQ(enPantalla, testsupport::TextosDeModelo(*l.Modelo()));

        // The operator ticks line 2 again; another window's notice of it keeps the tick.
        l.Modelo()->setMarcada(filaDeLinea(l, QStringLiteral("2")), true);
        base::Avisos::Publica(data::cambio::Tarea, QStringLiteral("2"));
        entregaAvisos();
        EXPECT_EQ(l.Modelo()->Marcadas(), QList<int>{filaDeLinea(l, QStringLiteral("2"))});
    }
}

} // namespace
