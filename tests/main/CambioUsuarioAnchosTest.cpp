// "Cambiar Usuario" on the whole program at 1280 x 800, from the "Tareas" page: the "Informe de
// Tareas" grid, never shown in the session, keeps each user's column widths; widths stored all the
// same and narrow are not brought back; and the work-order list still shows its orders.
#include "ProgramaFixture.h"

#include "data/Sesion.h"
#include "data/Twips.h"
#include "reports/InformeTareas.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QAction>
#include <QHeaderView>
#include <QSet>
#include <QTabWidget>
#include <QTableView>

namespace {

class CambioUsuarioAnchos : public programatest::ProgramaFixture {
protected:
    std::unique_ptr<app::frmMain> abre() { return abreVentanaPrincipal(app::pagina::Tareas); }
    QStringList guardados(const QString& usuario) {
        QStringList r;
        auto rs = data::gBaseDatos().AbreRecordset(
            QStringLiteral("SELECT DATAFIELD, VALOR FROM TA_CONFIG_FORM WHERE FORMULARIO = 'frmMain' AND USUARIO = ? AND "
                           "NOMBRE = 'MSFlexGrid1' AND PROPIEDAD = 'ColWidth' ORDER BY ID"),
            {usuario});
        while (rs && !rs->Eof()) {
            r << rs->Fields().Item(0).Value().toString().trimmed() + QLatin1Char('=') +
                     rs->Fields().Item(1).Value().toString().trimmed();
            rs->MoveNext();
        }
        return r;
    }
    // The grid's widths in pixels, the hidden columns left out.
    static QList<int> anchos(QTableView* g) {
        QList<int> r;
        for (int i = 0; i < g->horizontalHeader()->count(); ++i)
            if (!g->isColumnHidden(i)) r << g->columnWidth(i);
        return r;
    }
    // The page's own widths (the header keeps no column narrower than its minimum).
    static QList<int> anchosDeDiseno(QTableView* g) {
        QList<int> r;
        for (int t : reports::ModeloInforme::Anchos())
            if (t > 0) r << std::max(data::TwipsAPixeles(t), g->horizontalHeader()->minimumSectionSize());
        return r;
    }
    static int filas(QAbstractItemView* v) { return v && v->model() ? v->model()->rowCount() : -1; }
    static QTableView* grilla(app::frmMain& w) { return w.findChild<QTableView*>(QStringLiteral("MSFlexGrid1")); }
    static void muestraInforme(app::frmMain& w) {
        w.Pestanas()->setCurrentIndex(app::pagina::InformeDeTareas);
        QApplication::processEvents();
    }
};

TEST_F(CambioUsuarioAnchos, AGridNeverShownKeepsEachUsersWidthsAcrossAChangeOfUser) {
    auto w = abre();
    QTableView* g = grilla(*w);
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(g->isVisible());
    // The work-order list, ticked to show at start, with its orders.
    w->Ordenes().ChkMostrar->setChecked(true);
    workorders::PaginaOrdenesDe(*w)->cmdRefresh_Click();
    const int ordenes = filas(w->Ordenes().lvwDB);
    ASSERT_GT(ordenes, 0);
    cambiaUsuario(*w, QStringLiteral("MGOMEZ"));
    // The grid was never laid out: nothing of it is stored for the one who left.
    EXPECT_TRUE(guardados(QStringLiteral("ADMIN")).isEmpty()) << guardados(QStringLiteral("ADMIN")).join(' ').toStdString();
    // The work-order list shows the orders it showed, for the one who arrived.
    EXPECT_EQ(filas(w->Ordenes().lvwDB), ordenes);
    cambiaUsuario(*w, QStringLiteral("ADMIN"));
    EXPECT_TRUE(guardados(QStringLiteral("MGOMEZ")).isEmpty()) << guardados(QStringLiteral("MGOMEZ")).join(' ').toStdString();
    muestraInforme(*w);
    EXPECT_EQ(anchos(g), anchosDeDiseno(g));
    // Shown now, the grid's own widths are the ones stored at the close.
    ASSERT_TRUE(w->Form_Unload());
    QStringList esperados;
    for (int i = 0; i < g->horizontalHeader()->count(); ++i)
        esperados << QStringLiteral("=") + QString::number(data::PixelesATwips(g->horizontalHeader()->sectionSize(i)));
    EXPECT_EQ(guardados(QStringLiteral("ADMIN")), esperados);
}

TEST_F(CambioUsuarioAnchos, WidthsStoredAllTheSameAndNarrowAreNotAppliedAndThePageOffersItsOwn) {
    for (int i = 0; i < 6; ++i)
        dbs->exec(dbs->company(),
                  QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO, USUARIO, TIPOOBJETO, NOMBRE, PROPIEDAD, DATAFIELD, "
                                 "VALOR) VALUES ('frmMain', 'ADMIN', 'ListView', 'MSFlexGrid1', 'ColWidth', '', '390')"));
    auto w = abre();
    muestraInforme(*w);
    QTableView* g = grilla(*w);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(anchos(g), anchosDeDiseno(g));
    // Columns the operator narrowed come back to the page's widths from the header's menu.
    for (int i = 0; i < 5; ++i) g->setColumnWidth(i, 20);
    auto* restablece = g->horizontalHeader()->findChild<QAction*>(QStringLiteral("AnchosPredeterminados"));
    ASSERT_NE(restablece, nullptr);
    EXPECT_TRUE(g->horizontalHeader()->actions().contains(restablece));
    restablece->trigger();
    EXPECT_EQ(anchos(g), anchosDeDiseno(g));
    ASSERT_TRUE(w->Form_Unload());
    const QStringList guardadas = guardados(QStringLiteral("ADMIN"));
    EXPECT_GT(QSet<QString>(guardadas.begin(), guardadas.end()).size(), 1) << guardadas.join(' ').toStdString();
}

} // namespace
