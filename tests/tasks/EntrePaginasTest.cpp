// Work orders and their task lines show on two pages of the main window. An action on either page
// that stores a change of an order or of a line shows on the other page when the operator goes
// there, and on its own page at once: each page then shows what a refresh of it shows, which is
// what the tables hold.
#include "TareasFixture.h"
#include "support/TextosModelo.h"

#include "base/Runtime.h"
#include "tasks/ListaTareas.h"
#include "tasks/PaginaTareasLista.h"
#include "workorders/FrmStatusChange.h"
#include "workorders/ListaOrdenes.h"
#include "workorders/PaginaOrdenesTrabajo.h"
#include "workorders/frmTareaAdd.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <functional>

using namespace tareastest;

namespace {

constexpr auto kOrdenConLineas = "000100000001X";

class EntrePaginas : public AmbasPaginas {
protected:
    static QStringList muestra(const QAbstractItemModel& m) { return testsupport::TextosDeModelo(m); }
    // The task list shows what a refresh of it shows.
    static void listaAlDia(tasks::PaginaTareasLista& l) {
        entregaAvisos();
        const QStringList enPantalla = muestra(*l.Modelo());
        l.CargarListTareas();
        EXPECT_EQ(enPantalla, muestra(*l.Modelo()));
    }
    static void ordenesAlDia(workorders::PaginaOrdenesTrabajo& p) {
        entregaAvisos();
        const QStringList enPantalla = muestra(*p.Modelo());
        p.CargarListV();
        EXPECT_EQ(enPantalla, muestra(*p.Modelo()));
    }
    static QStringList idsListados(const tasks::ModeloListaTareas& m) {
        QStringList r;
        for (int f = 0; f < m.rowCount(); ++f)
            if (m.Fila(f).tipo == tasks::TipoFila::Tarea) r << m.Texto(f, tasks::CT_ID).trimmed();
        return r;
    }
    static int filaDeOrden(const workorders::ModeloListaV& m, const QString& id) {
        for (int f = 0; f < m.rowCount(); ++f)
            if (!m.Fila(f).cabecera && m.Clave(f).mid(4, 13) == id) return f;
        return -1;
    }
};

// From the work-order page the operator deletes one order and finishes another, going back to the
// "Tareas" page after each: the deleted order's lines are gone from it, the finished order's lines
// no longer show as pending.
TEST_F(EntrePaginas, AnOrderDeletedOrFinishedOnItsPageShowsSoOnTheTaskPage) {
    // A second order like the first, with its two lines.
    sqlite(QStringLiteral("CREATE TEMP TABLE O AS SELECT * FROM V_MV_CPTE WHERE IDCOMPROBANTE = '%1'").arg(kOrdenConLineas));
    sqlite(QStringLiteral("UPDATE O SET IDCOMPROBANTE = '000100000002X', NUMERO = '00000002', ID = ID + 100"));
    sqlite(QStringLiteral("INSERT INTO V_MV_CPTE SELECT * FROM O"));
    sqlite(QStringLiteral("CREATE TEMP TABLE T AS SELECT * FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = '%1'")
               .arg(kOrdenConLineas));
    sqlite(QStringLiteral("UPDATE T SET IDCOMPROBANTE = '000100000002X', ID = ID + 100"));
    sqlite(QStringLiteral("INSERT INTO V_MV_CPTETAREAS SELECT * FROM T"));

    auto w = abreAmbas();
    tasks::PaginaTareasLista& l = lista(*w);
    ASSERT_TRUE(idsListados(*l.Modelo()).contains("101"));
    ASSERT_TRUE(idsListados(*l.Modelo()).contains("2"));

    struct Paso {
        const char* accion;
        const char* orden;
        QStringList ausentes;
    } const pasos[] = {{"EliminarOrdenes", "000100000002X", {"101", "102"}},
                       {"FinalizarOrden", kOrdenConLineas, {"1", "2"}}};
    workorders::PaginaOrdenesTrabajo& p = ordenes(*w);
    for (const Paso& paso : pasos) {
        SCOPED_TRACE(paso.accion);
        w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
        p.OptOrdenes[2]->setChecked(true);
        p.CargarListV();
        const int fila = filaDeOrden(*p.Modelo(), QLatin1String(paso.orden));
        ASSERT_GE(fila, 0);
        p.lvwDB->selectRow(fila);
        p.Modelo()->setMarcada(fila, true);
        dlg->clear();
        dlg->queueAnswer(base::vb::Yes);
        p.EjecutaAccion(QLatin1String(paso.accion));
        entregaAvisos();
        ASSERT_EQ(cuenta(QStringLiteral("V_MV_CPTETAREAS"),
                         QStringLiteral("IDCOMPROBANTE = '%1' AND FECHAREALFIN IS NULL").arg(QLatin1String(paso.orden))),
                  0)
            << mensajes().join('\n').toStdString();

        w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
        for (const QString& id : paso.ausentes) EXPECT_FALSE(idsListados(*l.Modelo()).contains(id)) << id.toStdString();
        listaAlDia(l);
    }
}

// On the "Tareas" page the operator saves a line of an order with another price: the order's amount
// on the work-order page is the one the save stored.
TEST_F(EntrePaginas, ATaskSavedOnTheTaskPageShowsItsOrdersAmountOnTheOrderPage) {
    auto w = abreAmbas();
    workorders::PaginaOrdenesTrabajo& p = ordenes(*w);
    w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    p.OptOrdenes[2]->setChecked(true);
    p.CargarListV();
    ASSERT_GE(filaDeOrden(*p.Modelo(), QLatin1String(kOrdenConLineas)), 0);
    const QVariant antes = valor(QStringLiteral("SELECT IMPORTE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {kOrdenConLineas});

    w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
    tasks::PanelTareas& m = panel(*w)->Modelo();
    ASSERT_TRUE(tasks::CargaFilaLista(m, QStringLiteral("2"), tasks::TipoFila::Tarea));
    m.setTexto(QStringLiteral("VALORHORA_S_IVA"), QStringLiteral("50000"));
    dlg->clear();
    ASSERT_TRUE(tasks::ValidarTarea(m)) << mensajes().join('\n').toStdString();
    bool fallo = true;
    ASSERT_TRUE(tasks::GrabaTarea(m, true, fallo).grabada) << mensajes().join('\n').toStdString();
    const QVariant despues =
        valor(QStringLiteral("SELECT IMPORTE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {kOrdenConLineas});
    ASSERT_NE(antes, despues);
    entregaAvisos();

    w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    const int fila = filaDeOrden(*p.Modelo(), QLatin1String(kOrdenConLineas));
    ASSERT_GE(fila, 0);
    EXPECT_EQ(p.Modelo()->Fila(fila).Celda(workorders::OT_Importe).trimmed(),
              base::Format(despues.toDouble(), QStringLiteral("#,##0.00")));
    ordenesAlDia(p);
}

// The task list's own actions that store a change of its lines show it in the list at once: a
// technician changed, a line added to the row's order, a state recorded for the row's line.
TEST_F(EntrePaginas, TheTaskListShowsWhatItsOwnActionsStored) {
    auto w = abreAmbas();
    tasks::PaginaTareasLista& l = lista(*w);
    const auto elige = [&](const QString& id) {
        for (int f = 0; f < l.Modelo()->rowCount(); ++f)
            if (l.Modelo()->Fila(f).tipo == tasks::TipoFila::Tarea && l.Modelo()->Texto(f, tasks::CT_ID).trimmed() == id)
                return l.LvwDiario->selectRow(f);
        FAIL() << "line " << id.toStdString() << " not listed";
    };

    elige(QStringLiteral("2"));
    eligeEnLista(QStringLiteral("5"));
    l.EjecutaAccion(QStringLiteral("CambiaTecnico"));
    ASSERT_EQ(valor(QStringLiteral("SELECT IDTECNICO FROM V_MV_CPTETAREAS WHERE ID = 2")).toString().trimmed(), "5");
    listaAlDia(l);

    elige(QStringLiteral("2"));
    const qint64 ultima = valor(QStringLiteral("SELECT MAX(ID) FROM V_MV_CPTETAREAS")).toLongLong();
    alAbrirse<frmTareaAdd>([](frmTareaAdd& f) {
        f.PonTexto(QStringLiteral("FECHA"), QStringLiteral("10/03/2026"));
        f.PonTexto(QStringLiteral("IDTecnico"), QStringLiteral("1"));
        f.TxtFields_KeyDown(f.Indice(QStringLiteral("IDTecnico")), 13, 0);
        f.PonTexto(QStringLiteral("IdTarea"), QStringLiteral("1"));
        f.TxtFields_KeyDown(f.Indice(QStringLiteral("IdTarea")), 13, 0);
        f.PonTexto(QStringLiteral("TiempoEstimado"), QStringLiteral("00:45"));
        f.GrabaTarea();
    });
    l.EjecutaAccion(QStringLiteral("Insertar"));
    const qint64 nueva = valor(QStringLiteral("SELECT MAX(ID) FROM V_MV_CPTETAREAS")).toLongLong();
    ASSERT_GT(nueva, ultima) << mensajes().join('\n').toStdString();
    EXPECT_TRUE(idsListados(*l.Modelo()).contains(QString::number(nueva)));
    listaAlDia(l);

    elige(QStringLiteral("2"));
    const qint64 movimientos = cuenta(QStringLiteral("V_MV_STATUS"));
    alAbrirse<FrmStatusChange>([](FrmStatusChange& d) {
        d.txtIdStatus->setText(QStringLiteral("4"));
        d.cmdGuardar_Click();
    });
    l.EjecutaAccion(QStringLiteral("CambiarEstado"));
    ASSERT_EQ(cuenta(QStringLiteral("V_MV_STATUS")), movimientos + 1) << mensajes().join('\n').toStdString();
    listaAlDia(l);
}

// On the work-order page the operator records a state for an order: its row shows it at once, and
// the "Tareas" page when the operator goes there.
TEST_F(EntrePaginas, AStateRecordedForAnOrderShowsOnBothPages) {
    auto w = abreAmbas();
    tasks::PaginaTareasLista& l = lista(*w);
    workorders::PaginaOrdenesTrabajo& p = ordenes(*w);
    w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    p.OptOrdenes[2]->setChecked(true);
    p.CargarListV();
    const int fila = filaDeOrden(*p.Modelo(), QLatin1String(kOrdenConLineas));
    ASSERT_GE(fila, 0);
    p.lvwDB->selectRow(fila);
    const qint64 movimientos = cuenta(QStringLiteral("V_MV_STATUS"));
    alAbrirse<FrmStatusChange>([](FrmStatusChange& d) {
        d.txtIdStatus->setText(QStringLiteral("5"));
        d.cmdGuardar_Click();
    });
    p.EjecutaAccion(QStringLiteral("CambiarEstado"));
    ASSERT_GT(cuenta(QStringLiteral("V_MV_STATUS")), movimientos) << mensajes().join('\n').toStdString();
    ordenesAlDia(p);

    w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
    listaAlDia(l);
}

} // namespace
