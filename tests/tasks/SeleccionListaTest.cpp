// The task list of the "Tareas" page on the test company, as an operator uses it: a row selected,
// the list sorted by several columns, then the pop-up actions. Each action acts on the task chosen
// and writes nothing else; finishing a task another workstation finished meanwhile writes nothing.
#include "TareasFixture.h"

#include "base/Operacion.h"
#include "support/Instantanea.h"
#include "tasks/ListaTareas.h"
#include "tasks/PaginaTareasLista.h"

#include <QApplication>
#include <QTableView>

using namespace tareastest;

namespace {

class SeleccionLista : public TareasFixture {
protected:
    std::unique_ptr<app::frmMain> abreLista() {
        app::setConstructorListaTareas(&tasks::PaginaTareasLista::Construye);
        auto w = abreVentana();
        QApplication::processEvents();
        return w;
    }
    void TearDown() override {
        app::setConstructorListaTareas(nullptr);
        TareasFixture::TearDown();
    }
    testsupport::Instantanea foto() {
        return testsupport::Instantanea::toma(dbs->company(), {"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_DIARIOS", "V_MV_STATUS"});
    }
    static int filaDeTarea(const tasks::ModeloListaTareas& m, const QString& id,
                           tasks::TipoFila tipo = tasks::TipoFila::Tarea) {
        for (int f = 0; f < m.rowCount(); ++f)
            if (m.Fila(f).tipo == tipo && m.Texto(f, tasks::CT_ID).trimmed() == id) return f;
        return -1;
    }
};

TEST_F(SeleccionLista, LasAccionesActuanSobreLaTareaElegidaTrasOrdenar) {
    sqlite("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, DESCRIPCION, HORAS, "
           "IDTECNICO, USUARIO, PRIORIDAD, FECHAESTINICIO, FECHAESTFIN, IDESTADO) VALUES ('OT', '000100000001X', 0, 3, "
           "'   3', 'AJUSTE DE CARGA DE GAS', 30, '   3', 'ADMIN', 4, '2026-03-07 08:00:00', '2026-03-07 08:30:00', "
           "'   1')");
    auto w = abreLista();
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_NE(l, nullptr);
    tasks::ModeloListaTareas& m = *l->Modelo();
    const int fila = filaDeTarea(m, "2");
    ASSERT_GE(fila, 0);
    l->LvwDiario->selectRow(fila);

    // Text, number and state columns, each sorted on screen.
    bool movida = false;
    for (const int columna : {int(tasks::CT_Descripcion), int(tasks::CT_Prioridad), int(tasks::CT_Estado),
                              int(tasks::CT_Responsable), int(tasks::CT_Descripcion)}) {
        l->LvwDiario_ColumnClick(columna);
        const tasks::FilaElegida e = l->Elegida(l->FilaSeleccionada());
        EXPECT_EQ(e.id, "2") << columna;
        EXPECT_EQ(e.tipo, tasks::TipoFila::Tarea) << columna;
        EXPECT_EQ(l->LvwDiario->currentIndex().row(), l->FilaSeleccionada()) << columna;
        movida = movida || l->FilaSeleccionada() != fila;
    }
    EXPECT_TRUE(movida) << "no sort moved the row";

    auto antes = foto();
    eligeEnLista(QStringLiteral("5"));
    l->EjecutaAccion(QStringLiteral("CambiaTecnico"));
    auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.tablas(), QStringList{"V_MV_CPTETAREAS"}) << d.texto().toStdString();
    ASSERT_EQ(d.cambiadas("V_MV_CPTETAREAS"), 1) << d.texto().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT IDTECNICO FROM V_MV_CPTETAREAS WHERE ID = 2")).toString().trimmed(), "5");

    // Another workstation finishes the task after the list was loaded: finishing it here tells so
    // and writes no movement nor worked hours.
    sqlite("UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = '2026-03-09 18:00:00' WHERE ID = 2");
    antes = foto();
    dlg->clear();
    dlg->queueText(QStringLiteral("10/03/26 09:00"));
    l->EjecutaAccion(QStringLiteral("FinalizarTarea"));
    d = antes.cambiosHasta(foto());
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    EXPECT_TRUE(mensajes().join('\n').contains("La tarea ya se encuentra finalizada")) << mensajes().join('\n').toStdString();

    // Still open here. While another action runs, the row's command asks nothing and writes nothing:
    // the operator is told another operation is running.
    sqlite("UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = NULL WHERE ID = 2");
    {
        base::Operacion otra;
        ASSERT_TRUE(otra);
        antes = foto();
        dlg->clear();
        l->EjecutaAccion(QStringLiteral("FinalizarTarea"));
        EXPECT_TRUE(antes.cambiosHasta(foto()).ninguno());
        ASSERT_EQ(mensajes().size(), 1) << mensajes().join('\n').toStdString();
        EXPECT_TRUE(mensajes()[0].endsWith(base::Operacion::TextoEnCurso())) << mensajes()[0].toStdString();
    }

    // Once it is over, the same action finishes it: the task's row, its worked hours, its movements.
    antes = foto();
    dlg->clear();
    dlg->queueText(QStringLiteral("10/03/26 09:00"));
    l->EjecutaAccion(QStringLiteral("FinalizarTarea"));
    d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.cambiadas("V_MV_CPTETAREAS"), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("V_MV_DIARIOS"), 1) << d.texto().toStdString();
    EXPECT_GE(d.insertadas("V_MV_STATUS"), 1) << d.texto().toStdString();
    EXPECT_FALSE(valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = 2")).isNull());
    EXPECT_TRUE(valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = 1")).isNull());
}

// Another workstation deletes the line after the list was loaded: "Cambiar Técnico" on its row says
// the line is gone and writes nothing, neither to it nor to the line of the other kind with the
// same ID.
TEST_F(SeleccionLista, CambiarTecnicoDeUnaLineaBorradaEnOtroPuestoLoDiceYNoEscribeNada) {
    struct Caso {
        const char* nombre;
        tasks::TipoFila tipo;
        const char* tabla;
    } const casos[] = {{"planned task", tasks::TipoFila::Tarea, "V_MV_CPTETAREAS"},
                       {"worked hours", tasks::TipoFila::Diario, "V_MV_DIARIOS"}};
    auto w = abreLista();
    tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(*w);
    ASSERT_NE(l, nullptr);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const int fila = filaDeTarea(*l->Modelo(), "1", c.tipo);
        ASSERT_GE(fila, 0);
        l->LvwDiario->selectRow(fila);
        sqlite(QStringLiteral("DELETE FROM %1 WHERE ID = 1").arg(QLatin1String(c.tabla)));
        const auto antes = foto();
        dlg->clear();
        eligeEnLista(QStringLiteral("5"));
        l->EjecutaAccion(QStringLiteral("CambiaTecnico"));
        const auto d = antes.cambiosHasta(foto());
        EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
        EXPECT_EQ(mensajes(),
                  QStringList{"Aviso al Usuario|La tarea ya no existe: otro puesto la eliminó. No se cambió el técnico."});
    }
}

} // namespace
