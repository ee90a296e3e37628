// "Cambiar Estado" of the task list and of the order page while another workstation deletes what the
// dialog shows: the line, or the whole order, goes between the dialog's opening and its Guardar (just
// before the movement's transaction begins). No movement is stored for what is gone, the finishing
// state brings no order back, and the operator reads what happened instead of "Estado grabado con
// éxito!!!". The movements, orders and lines are compared before and after.
#include "TareasFixture.h"
#include "support/Instantanea.h"
#include "support/OtroPuesto.h"

#include "tasks/ListaTareas.h"
#include "tasks/PaginaTareasLista.h"
#include "workorders/FrmStatusChange.h"
#include "workorders/ListaOrdenes.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

using namespace tareastest;
using testsupport::Instantanea;

namespace {

const QString kOrdenBorrable = QStringLiteral("000100000001X");

class EstadoDeLoBorrado : public AmbasPaginas {
protected:
    Instantanea tablas() {
        return Instantanea::toma(dbs->company(), {QStringLiteral("V_MV_STATUS"), QStringLiteral("V_MV_CPTE"),
                                                  QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("V_MV_DIARIOS")});
    }
    static int filaDeOrden(const workorders::ModeloListaV& m, const QString& id) {
        for (int f = 0; f < m.rowCount(); ++f)
            if (!m.Fila(f).cabecera && m.Clave(f).mid(4, 13) == id) return f;
        return -1;
    }
    void borraLinea2() { sqlite(QStringLiteral("DELETE FROM V_MV_CPTETAREAS WHERE ID = 2")); }
    void borraOrden() {
        sqlite(QStringLiteral("DELETE FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ?"), {kOrdenBorrable});
        sqlite(QStringLiteral("DELETE FROM V_MV_DIARIOS WHERE IDCOMPROBANTE = ?"), {kOrdenBorrable});
        sqlite(QStringLiteral("DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {kOrdenBorrable});
    }
};

struct CasoBorrado {
    const char* nombre;
    bool desdeOrdenes; // the order page's command, else the task list's on line 2
    bool ordenEntera; // the other workstation deletes the whole order, else line 2
    const char* estado;
    const char* mensaje;
};

const char* const kSinOrden = "Atención|La Orden de Trabajo ya no existe: otro puesto la eliminó. No se grabó el estado.";
const char* const kSinLinea =
    "Atención|La tarea ya no existe en la Orden de Trabajo: otro puesto la eliminó. No se grabó el estado.";

void PrintTo(const CasoBorrado& c, std::ostream* os) { *os << c.nombre; }

const CasoBorrado kCasosBorrado[] = {
    {"list, line deleted", false, false, "4", kSinLinea},
    {"list, line deleted, finishing state", false, false, "5", kSinLinea},
    {"list, order deleted", false, true, "4", kSinOrden},
    {"orders, order deleted", true, true, "4", kSinOrden},
    {"orders, order deleted, finishing state", true, true, "5", kSinOrden},
};

class EstadoDeLoBorradoCaso : public EstadoDeLoBorrado, public ::testing::WithParamInterface<CasoBorrado> {};

TEST_P(EstadoDeLoBorradoCaso, NothingIsRecordedForALineOrAnOrderDeletedBeforeGuardar) {
    const CasoBorrado& c = GetParam();
    {
        auto w = abreAmbas();
        tasks::PaginaTareasLista& l = lista(*w);
        workorders::PaginaOrdenesTrabajo& o = ordenes(*w);
        if (c.desdeOrdenes) {
            w->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
            o.OptOrdenes[2]->setChecked(true);
            o.CargarListV();
            const int fila = filaDeOrden(*o.Modelo(), kOrdenBorrable);
            ASSERT_GE(fila, 0);
            o.lvwDB->selectRow(fila);
        } else {
            entregaAvisos();
            const int fila = tasks::FilaDeTarea(l.Modelo(), QStringLiteral("2"), tasks::TipoFila::Tarea);
            ASSERT_GE(fila, 0);
            l.LvwDiario->selectRow(fila);
        }
        Instantanea antes = tablas();
        bool actuo = false;
        dlg->clear();
        alAbrirse<FrmStatusChange>([&](FrmStatusChange& d) {
            d.txtIdStatus->setText(QString::fromLatin1(c.estado));
            testsupport::OtroPuesto otro(QStringLiteral("BEGIN"), [&] {
                if (c.ordenEntera) borraOrden();
                else borraLinea2();
                // What the other workstation did is the starting point of the comparison.
                antes = tablas();
            });
            d.cmdGuardar_Click();
            actuo = otro.actuo();
        });
        if (c.desdeOrdenes) o.EjecutaAccion(QStringLiteral("CambiarEstado"));
        else l.EjecutaAccion(QStringLiteral("CambiarEstado"));
        ASSERT_TRUE(actuo);
        EXPECT_EQ(mensajes(), QStringList{QString::fromUtf8(c.mensaje)});
        const auto d = antes.cambiosHasta(tablas());
        EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
        EXPECT_EQ(cuenta(QStringLiteral("V_MV_CPTE"), QStringLiteral("IDCOMPROBANTE = '000100000001X'")),
                  c.ordenEntera ? 0 : 1);
        w.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, EstadoDeLoBorradoCaso, ::testing::ValuesIn(kCasosBorrado));

} // namespace
