// The report page control on the demo company: the pie and its legend for a period, its printout
// as a PDF, and the controls' filter.
#include "InformeFixture.h"
#include "reports/QzInformeTareas.h"
#include "base/Variant.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "ui/FhOcx.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLegend>
#include <QLegendMarker>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTableView>

namespace reportstest {
namespace {

class QzInformeTareasTest : public InformeFixture {
protected:
    QPieSeries* serie(reports::QzInformeTareas& w) {
        const auto s = w.picChart->chart()->series();
        return s.isEmpty() ? nullptr : qobject_cast<QPieSeries*>(s.first());
    }
};

TEST_F(QzInformeTareasTest, PieAndLegendPerTechnicianAndTheirPrintout) {
    reports::QzInformeTareas w;
    w.resize(1400, 800);
    w.LoadInformeTareas();
    ASSERT_GE(w.lstTecnicos->count(), 3);
    EXPECT_EQ(w.CmbOrden->currentText(), QStringLiteral("Alfabetico"));
    w.FhOcx1->CargarPeriodo(QString(), QStringLiteral("01/09/2025"), QStringLiteral("05/03/2026"));
    w.OptTipo[1]->setChecked(true); // Técnico/Dia
    w.CmdBuscar_Click();
    QPieSeries* s = serie(w);
    ASSERT_NE(s, nullptr);
    const auto& items = w.informe().grafico();
    ASSERT_GE(items.size(), 3u);
    ASSERT_EQ(s->count(), int(items.size()));
    double suma = 0;
    for (QPieSlice* p : s->slices()) suma += p->percentage();
    EXPECT_NEAR(suma, 1.0, 1e-9);
    const auto marcas = w.picChart->chart()->legend()->markers(s);
    ASSERT_EQ(marcas.size(), s->count());
    for (int i = 0; i < marcas.size(); ++i) EXPECT_EQ(marcas[i]->label(), items[size_t(i)].texto);
    EXPECT_TRUE(s->slices().first()->isLabelVisible());

    // "Descendiente": the largest first.
    w.CmbOrden->setCurrentIndex(2);
    EXPECT_GE(serie(w)->slices().first()->value(), serie(w)->slices().last()->value());

    w.show();
    QApplication::processEvents();
    const QString capturas = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (!capturas.isEmpty()) {
        QDir().mkpath(capturas);
        w.grab().save(QDir(capturas).filePath(QStringLiteral("informe-tareas.png")));
    }
    QTemporaryDir dir;
    const QString pdf = capturas.isEmpty() ? dir.filePath(QStringLiteral("grafico.pdf"))
                                           : QDir(capturas).filePath(QStringLiteral("informe-tareas.pdf"));
    ASSERT_TRUE(w.ImprimeGraficoPdf(pdf));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    const QString nombre = items.front().texto.section(QLatin1Char('-'), 1).section(QLatin1Char('('), 0, 0).trimmed();
    EXPECT_TRUE(texto.contains(nombre)) << nombre.toStdString() << " in " << texto.left(400).toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("%"))) << "slice labels";
}

// On the main window's page at 1280 x 800 the result grid shows its columns whole, the time and
// the count included, beside the chart.
TEST_F(QzInformeTareasTest, TheGridShowsEveryColumnAt1280x800) {
    reports::QzInformeTareas w;
    w.resize(1256, 660); // the page of a maximized window on a 1280 x 800 screen
    w.LoadInformeTareas();
    w.FhOcx1->CargarPeriodo(QString(), QStringLiteral("01/09/2025"), QStringLiteral("05/03/2026"));
    w.OptTipo[0]->setChecked(true); // Cliente/Día
    w.CmdBuscar_Click();
    w.show();
    QApplication::processEvents();
    const QString capturas = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (!capturas.isEmpty()) {
        QDir().mkpath(capturas);
        w.grab().save(QDir(capturas).filePath(QStringLiteral("informe-tareas-1280.png")));
    }
    QTableView* g = w.MSFlexGrid1;
    ASSERT_GT(g->model()->rowCount(), 3);
    for (int c = 0; c < g->model()->columnCount(); ++c) {
        if (g->isColumnHidden(c) || g->columnWidth(c) == 0) continue;
        EXPECT_LE(g->columnViewportPosition(c) + g->columnWidth(c), g->viewport()->width())
            << "column " << c << " " << g->model()->headerData(c, Qt::Horizontal).toString().toStdString();
    }
    // Each time's text fits its cell.
    const QFontMetrics fm(g->font());
    for (int r = 0; r < g->model()->rowCount(); ++r) {
        const QString t = g->model()->index(r, 3).data().toString();
        EXPECT_LE(fm.horizontalAdvance(t), g->columnWidth(3)) << t.toStdString();
    }
}

TEST_F(QzInformeTareasTest, OneCustomerDrawsTheWholeDiscAndAllTechniciansTicksEveryItem) {
    reports::QzInformeTareas w;
    w.LoadInformeTareas();
    w.ChkAllTecnicos->setChecked(true);
    w.ChkAllTecnicos_Click();
    for (int i = 0; i < w.lstTecnicos->count(); ++i) EXPECT_EQ(w.lstTecnicos->item(i)->checkState(), Qt::Checked);
    EXPECT_TRUE(w.Filtro().todosTecnicos);
    const QString cuenta =
        textoCrudo("SELECT CUENTA FROM V_MV_DIARIOS WHERE TC = 'OT' GROUP BY CUENTA ORDER BY COUNT(*) DESC LIMIT 1");
    w.Txtfields0->setText(cuenta);
    w.FhOcx1->CargarPeriodo(QString(), QStringLiteral("01/01/2025"), QStringLiteral("05/03/2026"));
    w.OptTipo[4]->setChecked(true); // Cliente
    w.CmdBuscar_Click();
    QPieSeries* s = serie(w);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->count(), 1);
    EXPECT_DOUBLE_EQ(s->slices().first()->percentage(), 1.0);
    EXPECT_TRUE(w.informe().grafico().front().texto.startsWith(QStringLiteral("(%100,00) ")));
    w.ChkAllTecnicos->setChecked(false);
    w.ChkAllTecnicos_Click();
    EXPECT_TRUE(w.Filtro().tecnicos.isEmpty());
}

// The customer field's look-up (its button or F5): the chosen customer's code goes into the field and
// its name into the label beside it, and the report then filters by that customer; a cancelled list
// empties the field.
TEST_F(QzInformeTareasTest, TheCustomerLookUpFillsTheCodeAndItsName) {
    inhouse::gConsultaCodigos().setConexion(data::gBaseDatos().Conexion());
    QString codigo;
    long elegir = 0;
    inhouse::ConsultaCodigos::setSelector([&](const ado::Recordset& filas, const QString&) {
        if (elegir >= 0) {
            auto& rs = const_cast<ado::Recordset&>(filas);
            rs.MoveFirst();
            rs.Move(elegir);
            codigo = base::ToText(rs.Fields().Item(QStringLiteral("Codigo")).Value()).trimmed();
        }
        return elegir;
    });
    reports::QzInformeTareas w;
    w.LoadInformeTareas();
    elegir = 1;
    w.cmdConsultarCliente->click();
    ASSERT_FALSE(codigo.isEmpty());
    EXPECT_EQ(w.Txtfields0->text().trimmed(), codigo);
    EXPECT_EQ(w.lbldesc->text(),
              textoCrudo("SELECT TRIM(DESCRIPCION) FROM MA_CUENTAS WHERE TRIM(CODIGO) = ?1", {codigo}));
    EXPECT_EQ(w.Filtro().cuenta, codigo);

    // F5 in the field; the list left without a choice empties it.
    elegir = -1;
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(w.Txtfields0, &f5);
    EXPECT_TRUE(w.Txtfields0->text().isEmpty());
    inhouse::ConsultaCodigos::setSelector(nullptr);
    inhouse::gConsultaCodigos().setConexion(nullptr);
}

} // namespace
} // namespace reportstest
