// The report page control on the demo company: the pie and its legend for a period, its printout
// as a PDF, and the controls' filter.
#include "InformeFixture.h"
#include "reports/QzInformeTareas.h"
#include "base/Variant.h"
#include "data/ModFechas.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "ui/FhOcx.h"
#include "data/Twips.h"

#include "ui/Dll_Display.h"

#include <QHeaderView>
#include <QStyle>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTableView>
#include <QtMath>

#include <array>
#include <cmath>

namespace reportstest {
namespace {

class QzInformeTareasTest : public InformeFixture {
protected:
    static const std::vector<reports::TortaInforme::Porcion>& porciones(reports::QzInformeTareas& w) {
        return w.picChart->porciones();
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
    const auto& s = porciones(w);
    const auto& items = w.informe().grafico();
    ASSERT_GE(items.size(), 3u);
    ASSERT_EQ(s.size(), items.size());
    // The legend, in its own box, names every slice in the slices' order and colours.
    const auto& refs = w.referencias->referencias();
    ASSERT_EQ(refs.size(), s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].valor, double(items[i].monto));
        EXPECT_EQ(refs[i].texto, items[i].texto);
        EXPECT_EQ(refs[i].color, s[i].color);
    }
    // Measured in time, each slice's amount and the pie's total read h:mm, not minutes.
    qint64 minutos = 0;
    static const QRegularExpression hmm(QStringLiteral("\\(\\d+:\\d\\d\\)$"));
    for (const auto& it : items) {
        minutos += it.monto;
        EXPECT_TRUE(hmm.match(it.texto).hasMatch()) << it.texto.toStdString();
    }
    EXPECT_EQ(w.picChart->toolTip(), QStringLiteral("Total ") + ModGlobal::HorasMinutos(minutos));
    EXPECT_TRUE(s.front().conEtiqueta);

    // "Descendiente": the largest first.
    w.CmbOrden->setCurrentIndex(2);
    EXPECT_GE(porciones(w).front().valor, porciones(w).back().valor);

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

// On the main window's page at 1280 x 800: the result grid shows its first columns whole (the code
// or date and the description) and scrolls sideways to the time and the count; the legend has a
// box of its own between the grid and the pie, its texts whole (as they print); the slices'
// labels lie within the chart; the detail of a line fits under the grid without scrolling
// sideways.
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
        const bool aLaVista = g->columnViewportPosition(c) + g->columnWidth(c) <= g->viewport()->width();
        EXPECT_TRUE(aLaVista || (c > 2 && g->horizontalScrollBar()->isVisible()))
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
    // The disc with its side within the chart, and every shown share within the chart too.
    const QRectF area(w.picChart->rect());
    const auto trazado = w.picChart->traza(area);
    const QRectF torta = trazado.disco.adjusted(0, 0, 0, trazado.grosor);
    EXPECT_TRUE(area.contains(torta));
    EXPECT_GT(trazado.disco.width() / 2, 40);
    EXPECT_GT(trazado.grosor, 10);
    for (const auto& e : trazado.etiquetas) {
        EXPECT_TRUE(e.texto.endsWith(QLatin1Char('%')));
        EXPECT_TRUE(area.contains(e.rect)) << e.texto.toStdString();
    }
    EXPECT_FALSE(trazado.etiquetas.empty());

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

// Every report type at 1280 x 800: the grid's columns at their widths (2200, 4500, 2000 and 2000
// twips; a column narrower than its caption is widened to it), every caption whole, and every
// column either in sight or reached by scrolling the grid sideways.
TEST_F(QzInformeTareasTest, TheGridsColumnsTakeTheirWidthsAndTheirCaptionsReadWhole) {
    reports::QzInformeTareas w;
    w.resize(1256, 660); // the page of a maximized window on a 1280 x 800 screen
    w.LoadInformeTareas();
    w.FhOcx1->CargarPeriodo(QString(), QStringLiteral("01/09/2025"), QStringLiteral("05/03/2026"));
    w.show();
    QApplication::processEvents();
    QTableView* g = w.MSFlexGrid1;
    const std::array<int, 4> anchos = {2200, 4500, 2000, 2000};
    for (int tipo = 0; tipo < 5; ++tipo) {
        SCOPED_TRACE(w.OptTipo[size_t(tipo)]->text().toStdString());
        w.OptTipo[size_t(tipo)]->setChecked(true);
        w.CmdBuscar->click();
        QApplication::processEvents();
        ASSERT_GT(g->model()->rowCount(), 1);
        if (tipo == 3) {
            const QString capturas = qEnvironmentVariable("AGENDA_CAPTURAS");
            if (!capturas.isEmpty()) w.grab().save(QDir(capturas).filePath(QStringLiteral("informe-tareas-cp-1280.png")));
        }
        const QFontMetrics fm(g->horizontalHeader()->font());
        const int margen = 2 * g->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, g->horizontalHeader());
        for (int c = 1; c <= 4; ++c) {
            const QString titulo = g->model()->headerData(c, Qt::Horizontal).toString();
            const int necesita = fm.horizontalAdvance(titulo) + margen;
            const int ancho = data::TwipsAPixeles(anchos[size_t(c - 1)]);
            EXPECT_GE(g->columnWidth(c), std::max(ancho, necesita)) << titulo.toStdString();
            if (tipo == 0 && necesita <= ancho) EXPECT_EQ(g->columnWidth(c), ancho) << titulo.toStdString();
            const bool aLaVista = g->columnViewportPosition(c) + g->columnWidth(c) <= g->viewport()->width();
            EXPECT_TRUE(aLaVista || g->horizontalScrollBar()->isVisible()) << titulo.toStdString();
        }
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
    // The search says it is searching while it reads, and the sign is gone once the report shows.
    const int redibujos = ui::gCartel().Redibujos();
    w.CmdBuscar_Click();
    EXPECT_GT(ui::gCartel().Redibujos(), redibujos);
    EXPECT_EQ(ui::gCartel().Ventana(), nullptr);
    ASSERT_EQ(porciones(w).size(), 1u);
    const auto trazado = w.picChart->traza(QRectF(0, 0, 400, 300));
    ASSERT_EQ(trazado.sectores.size(), 1u);
    EXPECT_DOUBLE_EQ(trazado.sectores.front().angulo, 360.0);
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
    const auto leidas = [&] {
        QStringList r;
        for (const auto& p : porciones(w)) r << p.etiqueta + QLatin1Char('|') + QString::number(p.valor);
        return r;
    };
    const QStringList antes = leidas();
    ASSERT_GE(antes.size(), 3);
    const int cargas = w.picChart->cargas();
    const auto refs = w.referencias->referencias();

    w.OptTipo[3]->setChecked(true); // Cliente/periodo
    w.CmdBuscar_Click();
    EXPECT_GT(w.informe().grilla().rowCount(), 1);
    EXPECT_EQ(w.picChart->cargas(), cargas) << "the pie was made again";
    EXPECT_EQ(leidas(), antes);
    EXPECT_EQ(w.referencias->referencias().size(), refs.size());

    w.CmbOrden->setCurrentIndex(2); // "Descendiente"
    EXPECT_GE(porciones(w).front().valor, porciones(w).back().valor);
    EXPECT_EQ(porciones(w).size(), size_t(antes.size()));
}

// "Cliente" over a period of thousands of customers, "Imprimir" to a PDF: the legend's box as shown
// (its visible rows, not every slice's line) and the pie to its right, each the size it has on the
// screen: the legend at 100, 1000 twips, the pie at the legend's width + 100 twips, every text as
// large as on the screen and the page one page.
TEST_F(QzInformeTareasTest, ThePrintoutPutsTheLegendBoxAndThePieSideBySideInTheirNaturalSize) {
    // 3,000 customers worked in January 2031; the first (alphabetically) a quarter of the time.
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(crudo,
                           "INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, FECHA, CUENTA, IDTECNICO, MINUTOS) "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "SELECT 'OT', 'PRUEBA', '2031-01-10 10:00:00', printf('K%04d', i), '   1', "
                           "CASE WHEN i = 1 THEN 2999 * 60 / 3 ELSE 60 END FROM n",
                           nullptr, nullptr, &error),
              SQLITE_OK)
        << error;
    struct Borra {
        sqlite3* db;
        ~Borra() { sqlite3_exec(db, "DELETE FROM V_MV_DIARIOS WHERE IDCOMPROBANTE = 'PRUEBA'", nullptr, nullptr, nullptr); }
    } borra{crudo};
    reports::QzInformeTareas w;
    w.resize(1256, 660);
    w.LoadInformeTareas();
    w.FhOcx1->CargarPeriodo(QString(), QStringLiteral("01/01/2031"), QStringLiteral("31/01/2031"));
    w.OptTipo[4]->setChecked(true); // Cliente
    w.show();
    QApplication::processEvents();
    w.CmdBuscar->click();
    QApplication::processEvents();
    const auto& refs = w.referencias->referencias();
    ASSERT_EQ(refs.size(), 3000u);
    ASSERT_TRUE(refs.front().texto.contains(QStringLiteral("K0001"))) << refs.front().texto.toStdString();
    ASSERT_TRUE(w.picLabel->verticalScrollBar()->isVisible()) << "the box shows some rows only";
    const int visibles = w.picLabel->viewport()->height() / 24;
    ASSERT_GE(visibles, 5);

    QTemporaryDir dir;
    const QString capturas = qEnvironmentVariable("AGENDA_CAPTURAS");
    const QString pdf = capturas.isEmpty() ? dir.filePath(QStringLiteral("grafico.pdf"))
                                           : QDir(capturas).filePath(QStringLiteral("informe-tareas-clientes.pdf"));
    ASSERT_TRUE(w.ImprimeGraficoPdf(pdf));
    const auto corre = [](const QString& programa, const QStringList& args) {
        QProcess p;
        p.start(programa, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << programa.toStdString();
        return p.readAllStandardOutput();
    };
    // Every word with its box, in points from the page's top left.
    struct Palabra {
        QRectF caja;
        QString texto;
    };
    std::vector<Palabra> palabras;
    const QString html = QString::fromUtf8(corre(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        palabras.push_back({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                            m.captured(5)});
    }
    EXPECT_EQ(html.count(QStringLiteral("<page ")), 1);
    const auto busca = [&](const QString& t) -> const Palabra* {
        for (const Palabra& p : palabras)
            if (p.texto.startsWith(t)) return &p;
        return nullptr;
    };
    // A screen pixel is 72 / the screen's dots per inch points on paper; twips are 1/20 point.
    const double pt = 72.0 / w.picLabel->logicalDpiX();
    const QPointF leyenda(100 / 20.0, 1000 / 20.0);
    const QRect caja = w.picLabel->viewport()->rect();
    // The visible rows, at their place in the box and as large as on the screen; the rows below
    // them are not printed.
    const QFontMetricsF fm(w.referencias->font());
    for (int i = 0; i < visibles; ++i) {
        const QString clave = QStringLiteral("K%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        const Palabra* p = busca(clave);
        ASSERT_NE(p, nullptr) << clave.toStdString() << " not printed";
        EXPECT_NEAR(p->caja.height(), fm.height() * pt, 1.5) << clave.toStdString();
        EXPECT_NEAR(p->caja.top(), leyenda.y() + (6 + 24 * i + 8) * pt - p->caja.height() / 2, 2.0) << clave.toStdString();
    }
    EXPECT_EQ(busca(QStringLiteral("K3000")), nullptr);
    EXPECT_EQ(busca(QStringLiteral("K%1").arg(visibles + 3, 4, 10, QLatin1Char('0'))), nullptr);
    // The pie to the legend's right, at the legend's width + 100 twips: the quarter's share where the
    // pie of the screen has it, moved there.
    const QPointF torta(caja.width() * pt + 100 / 20.0, leyenda.y());
    const auto trazado = w.picChart->traza(QRectF(w.picChart->rect()));
    ASSERT_FALSE(trazado.etiquetas.empty());
    const auto& e = trazado.etiquetas.front();
    const Palabra* cuarto = busca(e.texto);
    ASSERT_NE(cuarto, nullptr) << e.texto.toStdString();
    EXPECT_NEAR(cuarto->caja.left(), torta.x() + e.rect.left() * pt, 2.0);
    EXPECT_NEAR(cuarto->caja.center().y(), torta.y() + e.rect.center().y() * pt, 2.0);
    for (const Palabra& p : palabras)
        if (p.texto.startsWith(QLatin1Char('K'))) EXPECT_LT(p.caja.right(), torta.x()) << p.texto.toStdString();

    // On the page's picture: the first row's box in its slice's colour, the disc's centre filled.
    const QString png = dir.filePath(QStringLiteral("pagina"));
    corre(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                       QStringLiteral("-singlefile"), pdf, png});
    const QImage pagina(png + QStringLiteral(".png"));
    ASSERT_FALSE(pagina.isNull());
    const auto cerca = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30;
    };
    const QColor primera = pagina.pixelColor((leyenda + QPointF(10, 6 + 24 * 0 + 8) * pt).toPoint());
    EXPECT_TRUE(cerca(primera, refs.front().color)) << primera.name().toStdString();
    const QColor centro = pagina.pixelColor((torta + trazado.disco.center() * pt).toPoint());
    EXPECT_FALSE(cerca(centro, Qt::white)) << "no pie";
    // No picture on the page taller than the page (the legend's every line scaled into a strip).
    const QString imagenes = QString::fromUtf8(corre(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}));
    for (const QString& l : imagenes.split(QLatin1Char('\n')).mid(2)) {
        const QStringList c = l.simplified().split(QLatin1Char(' '));
        if (c.size() > 4) EXPECT_LE(c[4].toInt(), 4 * std::max(1, c[3].toInt())) << l.toStdString();
    }
}

// A pie of a year's customers has thousands of slices: they go to the pie at once, already
// coloured and labelled as the legend and the printout show them.
TEST(TortaDelInforme, ThousandsOfSlicesGoInAtOnceAsTheLegendShowsThem) {
    std::vector<reports::ItemGrafico> items;
    for (int i = 0; i < 3000; ++i)
        items.push_back({QString::number(1120100000 + i), 3000 - i, i == 0 ? 25.0 : 75.0 / 2999,
                         QStringLiteral("CLIENTE %1 (1:00)").arg(i)});
    reports::TortaInforme torta;
    const auto refs = reports::LlenaTorta(torta, items);
    EXPECT_EQ(torta.cargas(), 1);
    const auto& s = torta.porciones();
    ASSERT_EQ(s.size(), 3000u);
    ASSERT_EQ(refs.size(), items.size());
    for (size_t i : {0u, 1u, 1500u, 2999u}) {
        EXPECT_EQ(s[i].valor, double(items[i].monto));
        EXPECT_EQ(s[i].color, refs[i].color);
        EXPECT_EQ(refs[i].texto, items[i].texto);
        // Only the wide slice of a crowded pie carries its share beside it.
        EXPECT_EQ(s[i].conEtiqueta, i == 0);
    }
    EXPECT_EQ(s.front().etiqueta, QStringLiteral("25,0%"));
    // A handful of slices each show their share.
    reports::TortaInforme pocas;
    reports::LlenaTorta(pocas, {items.begin(), items.begin() + 5});
    for (const auto& p : pocas.porciones()) EXPECT_TRUE(p.conEtiqueta);
}

// The disc seen tilted, with its thickness: the slices run counter-clockwise from 3 o'clock in
// their order, each its share of the top in its own colour, and the side below the front of the
// disc in the same slice's darker shade.
TEST(TortaDelInforme, TheTiltedDiscShowsEachSliceOnTopAndItsSideInOrder) {
    reports::TortaInforme torta;
    const std::array<QColor, 4> colores = {QColor(200, 40, 40), QColor(40, 200, 40), QColor(40, 40, 200),
                                           QColor(200, 200, 20)};
    std::vector<reports::TortaInforme::Porcion> p;
    for (const QColor& c : colores) p.push_back({25, c, QString(), false});
    torta.setPorciones(p);
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter pintor(&img);
        EXPECT_GT(torta.pinta(pintor, QRectF(img.rect())), 0);
    }
    const auto t = torta.traza(QRectF(img.rect()));
    ASSERT_EQ(t.sectores.size(), 4u);
    EXPECT_NEAR(t.disco.height(), t.disco.width() / 2, 1e-9);
    const QPointF c = t.disco.center();
    const double rx = t.disco.width() / 2, ry = t.disco.height() / 2;
    const auto en = [&](double grados, double radio, double bajo) {
        const double a = qDegreesToRadians(grados);
        return img.pixelColor(QPointF(c.x() + radio * rx * std::cos(a), c.y() - radio * ry * std::sin(a) + bajo).toPoint());
    };
    const auto oscuro = [](const QColor& x) {
        return QColor(std::max(0, x.red() - 30), std::max(0, x.green() - 30), std::max(0, x.blue() - 30));
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(en(45 + 90 * i, 0.6, 0), colores[size_t(i)]) << "top of slice " << i;
    // The side shows under the front half: slices 2 (180 to 270 degrees) and 3 (270 to 360).
    EXPECT_EQ(en(240, 1, t.grosor / 2), oscuro(colores[2]));
    EXPECT_EQ(en(300, 1, t.grosor / 2), oscuro(colores[3]));
    EXPECT_EQ(en(270, 1, t.grosor + 3), QColor(Qt::white)) << "nothing below the side";

    // On a printer's page the same picture, several device pixels to each of the screen's: the
    // side is whole from the top's edge down, without gaps between its layers.
    constexpr int k = 6;
    QImage pagina(400 * k, 300 * k, QImage::Format_RGB32);
    pagina.fill(Qt::white);
    {
        QPainter pintor(&pagina);
        pintor.scale(k, k);
        torta.pinta(pintor, QRectF(img.rect()));
    }
    const double a = qDegreesToRadians(300.0);
    const double x = (c.x() + rx * std::cos(a)) * k, borde = (c.y() - ry * std::sin(a)) * k;
    int huecos = 0;
    for (int y = int(borde) + 2 * k; y < int(borde + (t.grosor - 1) * k); ++y)
        if (pagina.pixelColor(int(x), y) != oscuro(colores[3])) ++huecos;
    EXPECT_EQ(huecos, 0) << "rows of the side not in the slice's shade";
}

// A pie of tens of thousands of slices costs the pixels of its rim, not its slices: consecutive
// slices thinner than a pixel are painted as one sector, in the colour of the widest of them; a
// wide slice keeps its own sector and colour, and the sectors still cover the disc in order.
TEST(TortaDelInforme, SlicesThinnerThanAPixelCostNoSectorOfTheirOwn) {
    constexpr int n = 20000;
    std::vector<reports::TortaInforme::Porcion> p;
    p.push_back({n / 3.0, QColor(255, 0, 0), QStringLiteral("25,0%"), true}); // a quarter of the disc
    for (int i = 1; i < n; ++i) p.push_back({1, QColor::fromHsv(i % 360, 200, 200), QString(), false});
    reports::TortaInforme torta;
    torta.setPorciones(p);
    torta.resize(600, 400);
    const auto t = torta.traza(QRectF(torta.rect()));
    const double rx = t.disco.width() / 2;
    ASSERT_GT(rx, 100);
    const double borde = 2 * M_PI * rx;
    EXPECT_LE(double(t.sectores.size()), borde + 1) << "a sector for each thin slice";
    ASSERT_GE(t.sectores.size(), 2u);
    EXPECT_EQ(t.sectores.front().color, QColor(255, 0, 0));
    EXPECT_NEAR(t.sectores.front().angulo, 90.0, 360.0 / borde);
    double desde = 0;
    for (const auto& s : t.sectores) {
        EXPECT_NEAR(s.desde, desde, 1e-6);
        desde += s.angulo;
    }
    EXPECT_NEAR(desde, 360.0, 1e-6);
    // Painted on the screen: the layers of the side and the top, each at most a sector per pixel of
    // the rim.
    QImage img(torta.size(), QImage::Format_RGB32);
    torta.render(&img);
    EXPECT_GT(torta.pintados(), 0);
    EXPECT_LE(double(torta.pintados()), 20 * (borde + 1));
}

} // namespace
} // namespace reportstest
