// "&Mostrar al Inicio" on the work-order page: ticked, the next start finds the orders listed
// without pressing "&Actualizar/Ver OT"; unticked, the list waits for the operator.
#include "ProgramaFixture.h"

#include "workorders/PaginaOrdenesTrabajo.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QTabWidget>

namespace {

class MostrarAlInicio : public programatest::ProgramaFixture {
protected:
    std::unique_ptr<app::frmMain> abre() {
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        return abreVentanaPrincipal();
    }
    static int filas(app::frmMain& w) {
        QAbstractItemView* v = w.Ordenes().lvwDB;
        return v && v->model() ? v->model()->rowCount() : -1;
    }
};

TEST_F(MostrarAlInicio, TickedTheNextStartListsTheOrders) {
    auto w = abre();
    EXPECT_FALSE(w->Ordenes().ChkMostrar->isChecked());
    EXPECT_EQ(filas(*w), 0) << "unticked, the list waits for the operator";
    // Ticked, and kept as the page switch keeps the page's preferences.
    w->Ordenes().ChkMostrar->setChecked(true);
    w->Pestanas()->setCurrentIndex(app::pagina::Saldos);
    QApplication::processEvents();
    w->close();
    w.reset();

    auto w2 = abre();
    EXPECT_TRUE(w2->Ordenes().ChkMostrar->isChecked());
    EXPECT_GT(filas(*w2), 0) << "the orders are listed at start";
    // What the refresh button lists, no more and no less.
    const int alInicio = filas(*w2);
    workorders::PaginaOrdenesDe(*w2)->cmdRefresh_Click();
    EXPECT_EQ(filas(*w2), alInicio);
}

} // namespace
