// The report page control on the demo company: the pie and its legend for a period, its printout
// as a PDF, and the controls' filter.
#include "InformeFixture.h"
#include "reports/QzInformeTareas.h"
#include "base/Variant.h"
#include "data/ModFechas.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "ui/FhOcx.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLegend>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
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
    // The legend, in its own box, names every slice in the slices' order and colours.
    const auto& refs = w.referencias->referencias();
    ASSERT_EQ(int(refs.size()), s->count());
    for (int i = 0; i < s->count(); ++i) {
        EXPECT_EQ(refs[size_t(i)].texto, items[size_t(i)].texto);
        EXPECT_EQ(refs[size_t(i)].color, s->slices().at(i)->brush().color());
    }
    EXPECT_FALSE(w.picChart->chart()->legend()->isVisible());
    // Measured in time, each slice's amount and the pie's total read h:mm, not minutes.
    qint64 minutos = 0;
    static const QRegularExpression hmm(QStringLiteral("\\(\\d+:\\d\\d\\)$"));
    for (const auto& it : items) {
        minutos += it.monto;
        EXPECT_TRUE(hmm.match(it.texto).hasMatch()) << it.texto.toStdString();
    }
    EXPECT_EQ(w.picChart->toolTip(), QStringLiteral("Total ") + ModGlobal::HorasMinutos(minutos));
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

// On the main window's page at 1280 x 800: the result grid shows its columns whole, the time and
// the count included; the legend has a box of its own between the grid and the pie, its texts
// whole; the slices' labels lie within the chart; the detail of a line fits under the grid
// without scrolling sideways.
TEST_F(QzInformeTareasTest, GridLegendPieAndDetailEachShowWholeAt1280x800) {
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

    // The legend: beside the grid, clear of the chart, every text whole without scrolling sideways.
    const QRect leyenda = w.picLabel->geometry(), grafico = w.picChart->geometry();
    ASSERT_GT(w.referencias->referencias().size(), 20u) << "a crowded pie";
    EXPECT_FALSE(leyenda.intersects(grafico));
    EXPECT_FALSE(leyenda.intersects(g->geometry()));
    EXPECT_LE(g->geometry().right(), leyenda.left());
    EXPECT_LE(leyenda.right(), grafico.left());
    EXPECT_FALSE(w.picLabel->horizontalScrollBar()->isVisible());
    const QFontMetrics fl(w.referencias->font());
    for (const auto& r : w.referencias->referencias())
        EXPECT_LE(24 + fl.horizontalAdvance(r.texto), w.picLabel->viewport()->width()) << r.texto.toStdString();
    // The pie itself within the chart, and every shown label within the chart's visible area.
    QPieSeries* s = serie(w);
    ASSERT_NE(s, nullptr);
    const QRectF area = w.picChart->chart()->plotArea();
    const double radio = s->pieSize() * std::min(area.width(), area.height()) / 2;
    const QRect torta =
        w.picChart->mapFromScene(QRectF(area.center() - QPointF(radio, radio), QSizeF(2 * radio, 2 * radio))).boundingRect();
    EXPECT_TRUE(w.picChart->viewport()->rect().contains(torta));
    EXPECT_GT(radio, 40);
    int etiquetas = 0;
    for (QGraphicsItem* it : w.picChart->scene()->items()) {
        auto* t = dynamic_cast<QGraphicsTextItem*>(it);
        if (!t || !t->isVisible() || !t->toPlainText().endsWith(QLatin1Char('%'))) continue;
        ++etiquetas;
        const QRect r = w.picChart->mapFromScene(t->sceneBoundingRect()).boundingRect();
        EXPECT_TRUE(w.picChart->viewport()->rect().contains(r)) << t->toPlainText().toStdString();
    }
    EXPECT_GT(etiquetas, 0);

    // The detail of a line, below the grid and the legend and clear of the chart, without a
    // sideways scroll bar.
    int linea = -1;
    for (int r = 0; r < int(w.informe().grilla().filas().size()) && linea < 0; ++r)
        if (w.informe().grilla().filas()[size_t(r)].tipo == reports::ModeloInforme::Detalle) linea = r;
    ASSERT_GE(linea, 0);
    w.MSFlexGrid1_DblClick(g->model()->index(linea, 1));
    QApplication::processEvents();
    QTableView* d = w.MSFlexGrid2;
    ASSERT_GT(d->model()->rowCount(), 1);
    EXPECT_FALSE(d->horizontalScrollBar()->isVisible());
    EXPECT_EQ(d->geometry().left(), g->geometry().left());
    EXPECT_GE(d->geometry().top(), std::max(g->geometry().bottom(), leyenda.bottom()));
    EXPECT_FALSE(d->geometry().intersects(grafico));
    // Its account, date, technician and time read whole.
    const QFontMetrics fd(d->font());
    for (int c : {1, 3, 5, 6})
        EXPECT_LE(fd.horizontalAdvance(d->model()->index(0, c).data().toString()) + 6, d->columnWidth(c)) << c;
    if (!capturas.isEmpty()) w.grab().save(QDir(capturas).filePath(QStringLiteral("informe-tareas-1280-detalle.png")));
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

// "Cliente/periodo" leaves the chart as the last report drew it: the pie (thousands of slices for a
// period's customers by technician) stays the one drawn, not made again; a change of what the
// chart shows (its order) draws it anew.
TEST_F(QzInformeTareasTest, ACustomerListSearchKeepsThePieAsDrawn) {
    reports::QzInformeTareas w;
    w.resize(1400, 800);
    w.LoadInformeTareas();
    w.FhOcx1->CargarPeriodo(QString(), QStringLiteral("01/09/2025"), QStringLiteral("05/03/2026"));
    w.OptTipo[2]->setChecked(true); // Técnico/Cliente
    w.CmdBuscar_Click();
    QPieSeries* antes = serie(w);
    ASSERT_NE(antes, nullptr);
    ASSERT_GE(antes->count(), 3);
    QStringList porciones;
    for (QPieSlice* p : antes->slices()) porciones << p->label() + QLatin1Char('|') + QString::number(p->value());
    const auto refs = w.referencias->referencias();

    w.OptTipo[3]->setChecked(true); // Cliente/periodo
    w.CmdBuscar_Click();
    EXPECT_GT(w.informe().grilla().rowCount(), 1);
    EXPECT_EQ(serie(w), antes) << "the pie was made again";
    QStringList despues;
    for (QPieSlice* p : serie(w)->slices()) despues << p->label() + QLatin1Char('|') + QString::number(p->value());
    EXPECT_EQ(despues, porciones);
    EXPECT_EQ(w.referencias->referencias().size(), refs.size());

    w.CmbOrden->setCurrentIndex(2); // "Descendiente"
    ASSERT_NE(serie(w), nullptr);
    EXPECT_GE(serie(w)->slices().first()->value(), serie(w)->slices().last()->value());
    EXPECT_EQ(serie(w)->count(), int(porciones.size()));
}

// A pie of a year's customers has thousands of slices, and the series works out every slice's share
// again at each append: the slices go in with one append, already coloured and labelled as the
// legend and the printout show them.
TEST(TortaDelInforme, ThousandsOfSlicesGoInWithOneAppendAsTheLegendShowsThem) {
    std::vector<reports::ItemGrafico> items;
    for (int i = 0; i < 3000; ++i)
        items.push_back({QString::number(1120100000 + i), 3000 - i, i == 0 ? 25.0 : 75.0 / 2999,
                         QStringLiteral("CLIENTE %1 (1:00)").arg(i)});
    QPieSeries serie;
    int altas = 0;
    QObject::connect(&serie, &QPieSeries::added, &serie, [&altas] { ++altas; });
    const auto refs = reports::LlenaTorta(serie, items);
    EXPECT_EQ(altas, 1);
    ASSERT_EQ(serie.count(), 3000);
    ASSERT_EQ(refs.size(), items.size());
    for (int i : {0, 1, 1500, 2999}) {
        QPieSlice* s = serie.slices().at(i);
        EXPECT_EQ(s->value(), double(items[size_t(i)].monto));
        EXPECT_EQ(s->brush().color(), refs[size_t(i)].color);
        EXPECT_EQ(refs[size_t(i)].texto, items[size_t(i)].texto);
        EXPECT_EQ(s->labelPosition(), QPieSlice::LabelOutside);
        // Only the wide slice of a crowded pie carries its share beside it.
        EXPECT_EQ(s->isLabelVisible(), i == 0);
    }
    EXPECT_EQ(serie.slices().first()->label(), QStringLiteral("25,0%"));
    // A handful of slices each show their share.
    QPieSeries pocas;
    reports::LlenaTorta(pocas, {items.begin(), items.begin() + 5});
    for (QPieSlice* s : pocas.slices()) EXPECT_TRUE(s->isLabelVisible());
}

} // namespace
} // namespace reportstest
