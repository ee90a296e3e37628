#include "reports/QzInformeTareas.h"
#include "base/ArchivoSeguro.h"

#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/Twips.h"
#include "base/VbError.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/office/Desktop.h"
#include "platform/office/XlsxExport.h"
#include "ui/FhOcx.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace reports {

namespace {
// Twips of the design to pixels.
int px(int twips) { return data::TwipsAPixeles(twips); }

// A steady colour per slice: neighbours far apart on the colour wheel.
QColor colorPorcion(int i, int n) {
    const int h = n > 0 ? (i * 360 / std::max(n, 1) + (i % 2) * 17) % 360 : 0;
    return QColor::fromHsv(h, 150 + (i * 37) % 80, 230 - (i * 23) % 60);
}
} // namespace

QzInformeTareas::QzInformeTareas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QzInformeTareas"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);

    Frame1 = new QGroupBox(QStringLiteral("Parametros"), this);
    auto* g = new QGridLayout(Frame1);
    FhOcx1 = new ui::FhOcx(Frame1);
    FhOcx1->setObjectName(QStringLiteral("FhOcx1"));
    g->addWidget(FhOcx1, 0, 0, 1, 5);
    static const char* const tipos[] = {"Cliente/Día", "Técnico/Dia", "Tecnico/Cliente", "Cliente/periodo", "Cliente"};
    auto* opciones = new QHBoxLayout();
    for (int i : {4, 0, 1, 2, 3}) {
        OptTipo[size_t(i)] = new QRadioButton(QString::fromUtf8(tipos[i]), Frame1);
        OptTipo[size_t(i)]->setObjectName(QStringLiteral("OptTipo"));
        OptTipo[size_t(i)]->setProperty("index", i);
        opciones->addWidget(OptTipo[size_t(i)]);
    }
    OptTipo[4]->setChecked(true);
    opciones->addStretch(1);
    g->addLayout(opciones, 1, 0, 1, 5);
    auto* cliente = new QHBoxLayout();
    cliente->addWidget(new QLabel(QStringLiteral("Cliente"), Frame1));
    Txtfields0 = new QLineEdit(Frame1);
    Txtfields0->setObjectName(QStringLiteral("Txtfields"));
    Txtfields0->setProperty("index", 0);
    Txtfields0->setProperty("DataField", QStringLiteral("CUENTA"));
    Txtfields0->setProperty("tag", QStringLiteral("MA_CUENTAS"));
    Txtfields0->setMaximumWidth(px(1500));
    cliente->addWidget(Txtfields0);
    cmdConsultarCliente = new QPushButton(QStringLiteral("[F5]"), Frame1);
    cmdConsultarCliente->setObjectName(QStringLiteral("cmdConsultar"));
    cmdConsultarCliente->setToolTip(QStringLiteral("Consultar clientes"));
    cmdConsultarCliente->setFocusPolicy(Qt::NoFocus);
    cliente->addWidget(cmdConsultarCliente);
    lbldesc = new QLabel(QStringLiteral("..."), Frame1);
    cliente->addWidget(lbldesc, 1);
    g->addLayout(cliente, 2, 0, 1, 5);

    auto* tecnicos = new QVBoxLayout();
    auto* cabTec = new QHBoxLayout();
    Label1 = new QLabel(QStringLiteral("Técnicos"), Frame1);
    ChkAllTecnicos = new QCheckBox(QStringLiteral("Todos los técnicos"), Frame1);
    ChkAllTecnicos->setLayoutDirection(Qt::RightToLeft);
    cabTec->addWidget(Label1);
    cabTec->addStretch(1);
    cabTec->addWidget(ChkAllTecnicos);
    tecnicos->addLayout(cabTec);
    lstTecnicos = new QListWidget(Frame1);
    lstTecnicos->setObjectName(QStringLiteral("lstTecnicos"));
    lstTecnicos->setMaximumHeight(px(1100));
    tecnicos->addWidget(lstTecnicos);
    g->addLayout(tecnicos, 0, 5, 3, 1);

    auto* acciones = new QGridLayout();
    CmdBuscar = new QPushButton(QStringLiteral("&Buscar >>"), Frame1);
    QFont negrita = CmdBuscar->font();
    negrita.setBold(true);
    CmdBuscar->setFont(negrita);
    acciones->addWidget(CmdBuscar, 0, 0, 1, 2);
    auto* Frame2 = new QWidget(Frame1);
    Frame2->setAutoFillBackground(true);
    QPalette pal = Frame2->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xC0, 0x80)); // &H0080C0FF
    Frame2->setPalette(pal);
    auto* f2 = new QGridLayout(Frame2);
    f2->addWidget(new QLabel(QStringLiteral("Ordenar Gráfico"), Frame2), 0, 0);
    CmbOrden = new QComboBox(Frame2);
    CmbOrden->setObjectName(QStringLiteral("CmbOrden"));
    f2->addWidget(CmbOrden, 1, 0);
    OptGrafico[1] = new QRadioButton(QStringLiteral("Tiempo"), Frame2);
    OptGrafico[0] = new QRadioButton(QStringLiteral("Cantidad "), Frame2);
    OptGrafico[1]->setChecked(true);
    f2->addWidget(OptGrafico[1], 0, 1);
    f2->addWidget(OptGrafico[0], 1, 1);
    Command1 = new QPushButton(QStringLiteral("Imprimir"), Frame2);
    f2->addWidget(Command1, 2, 1);
    acciones->addWidget(Frame2, 1, 0);
    cmdExportar = new QPushButton(QStringLiteral("Exportar a Excel"), Frame1);
    acciones->addWidget(cmdExportar, 1, 1);
    g->addLayout(acciones, 0, 6, 3, 1);
    v->addWidget(Frame1);

    cmdOrdenarList = new QComboBox(this);
    cmdOrdenarList->setObjectName(QStringLiteral("cmdOrdenarList"));
    cmdOrdenarList->setMaximumWidth(px(2415));
    v->addWidget(cmdOrdenarList);

    auto* cuerpo = new QHBoxLayout();
    auto* grillas = new QVBoxLayout();
    MSFlexGrid1 = new QTableView(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setModel(&m_informe.grilla());
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->verticalHeader()->setVisible(false);
    MSFlexGrid1->verticalHeader()->setDefaultSectionSize(20);
    MSFlexGrid2 = new QTableView(this);
    MSFlexGrid2->setObjectName(QStringLiteral("MSFlexGrid2"));
    MSFlexGrid2->setModel(&m_informe.detalle());
    MSFlexGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid2->verticalHeader()->setVisible(false);
    MSFlexGrid2->verticalHeader()->setDefaultSectionSize(20);
    AnchosPredeterminados();
    for (QTableView* g : {MSFlexGrid1, MSFlexGrid2}) {
        auto* a = new QAction(QStringLiteral("Restablecer anchos de columna"), g->horizontalHeader());
        a->setObjectName(QStringLiteral("AnchosPredeterminados"));
        connect(a, &QAction::triggered, this, &QzInformeTareas::AnchosPredeterminados);
        g->horizontalHeader()->addAction(a);
        g->horizontalHeader()->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    grillas->addWidget(MSFlexGrid1, 3);
    grillas->addWidget(MSFlexGrid2, 1);
    // The grid takes the larger share: at 1280 x 800 its columns, time and count included, show
    // whole beside the chart.
    cuerpo->addLayout(grillas, 4);

    m_chart = new QChart();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setAlignment(Qt::AlignLeft);
    m_chart->legend()->setShowToolTips(true);
    QFont fl(QStringLiteral("Calibri"));
    fl.setPointSizeF(8.25);
    m_chart->legend()->setFont(fl);
    picChart = new QChartView(m_chart, this);
    picChart->setObjectName(QStringLiteral("picChart"));
    picChart->setRenderHint(QPainter::Antialiasing);
    picChart->setMinimumWidth(px(5295));
    cuerpo->addWidget(picChart, 3);
    v->addLayout(cuerpo, 1);

    connect(cmdConsultarCliente, &QPushButton::clicked, this, &QzInformeTareas::cmdConsultar);
    Txtfields0->installEventFilter(this);
    connect(CmdBuscar, &QPushButton::clicked, this, &QzInformeTareas::CmdBuscar_Click);
    connect(ChkAllTecnicos, &QCheckBox::clicked, this, &QzInformeTareas::ChkAllTecnicos_Click);
    connect(CmbOrden, &QComboBox::currentIndexChanged, this, &QzInformeTareas::CmbOrden_Click);
    connect(Command1, &QPushButton::clicked, this, &QzInformeTareas::Command1_Click);
    connect(cmdExportar, &QPushButton::clicked, this, &QzInformeTareas::cmdExportar_Click);
    connect(MSFlexGrid1, &QTableView::clicked, this, &QzInformeTareas::MSFlexGrid1_Click);
    connect(MSFlexGrid1, &QTableView::doubleClicked, this, &QzInformeTareas::MSFlexGrid1_DblClick);
    Mostrar();
}

void QzInformeTareas::AnchosPredeterminados() {
    const auto a1 = ModeloInforme::Anchos();
    for (int c = 0; c < 6; ++c) {
        MSFlexGrid1->setColumnWidth(c, px(a1[size_t(c)]));
        MSFlexGrid1->setColumnHidden(c, a1[size_t(c)] == 0);
    }
    const auto a2 = ModeloDetalle::Anchos();
    for (int c = 0; c < 8; ++c) {
        MSFlexGrid2->setColumnWidth(c, px(a2[size_t(c)]));
        MSFlexGrid2->setColumnHidden(c, a2[size_t(c)] == 0);
    }
}

bool QzInformeTareas::eventFilter(QObject* o, QEvent* e) {
    if (o == Txtfields0 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5) {
        cmdConsultar();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void QzInformeTareas::cmdConsultar() {
    if (Txtfields0->property("tag").toString().trimmed().compare(QLatin1String("MA_CUENTAS"), Qt::CaseInsensitive) != 0)
        return;
    auto& cc = inhouse::gConsultaCodigos();
    cc.CampoClave = QStringLiteral("Codigo");
    cc.CamposAdicionales.clear();
    QString codigo;
    try {
        cc.MuestraConsulta({QStringLiteral("SELECT * FROM VT_CLIENTES"), {}, QStringLiteral("VT_CLIENTES")});
        codigo = cc.CodigoSeleccionado();
    } catch (const base::VbError& e) {
        base::MsgBox(e.Description(), base::vb::Critical, QStringLiteral("Aviso al operador"));
        return;
    }
    Txtfields0->setText(codigo);
    if (codigo.trimmed().isEmpty()) return;
    data::DB_Dll& b = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    if (b.AbrirRecordset(QStringLiteral("SELECT Descripcion FROM MA_CUENTAS WHERE LTRIM(RTRIM(Codigo)) = ?"),
                         QVariantList{codigo.trimmed()}, rs)) {
        if (!rs->Eof()) lbldesc->setText(base::ToText(rs->Fields().Item(0).Value()).trimmed());
        b.CierraRecordset(rs);
    }
}

void QzInformeTareas::CargarTecnicos(QListWidget* lst) {
    lst->clear();
    data::DB_Dll& b = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    if (!b.AbrirRecordset(QStringLiteral("select * from v_ta_tecnicos order by nombre"), QVariantList{}, rs)) return;
    while (!rs->Eof()) {
        auto* it = new QListWidgetItem(base::ToText(rs->Fields().Item(QStringLiteral("Nombre")).Value()).trimmed(), lst);
        it->setData(Qt::UserRole, base::ToText(rs->Fields().Item(QStringLiteral("IdTecnico")).Value()));
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
        rs->MoveNext();
    }
    b.CierraRecordset(rs);
}

void QzInformeTareas::LoadInformeTareas() {
    CargarTecnicos(lstTecnicos);
    {
        const QSignalBlocker b(CmbOrden);
        CmbOrden->clear();
        CmbOrden->addItems({QStringLiteral("Alfabetico"), QStringLiteral("Ascendiente"), QStringLiteral("Descendiente")});
        CmbOrden->setCurrentIndex(0);
    }
    CmbOrden_Click();
    cmdOrdenarList->clear();
    cmdOrdenarList->addItems({QStringLiteral("Ascendiente"), QStringLiteral("Descendiente")});
    cmdOrdenarList->setCurrentIndex(0);
    try {
        FhOcx1->CargarPeriodo(QStringLiteral("Semana Actual"), QString(), QString());
    } catch (const base::VbError&) {
    }
}

FiltroInforme QzInformeTareas::Filtro() const {
    FiltroInforme f;
    for (int i = 0; i < 5; ++i)
        if (OptTipo[size_t(i)]->isChecked()) f.tipo = TipoInforme(i);
    f.desde = FhOcx1->FechaDesde();
    f.hasta = FhOcx1->FechaHasta();
    f.cuenta = Txtfields0->text().trimmed();
    f.todosTecnicos = ChkAllTecnicos->isChecked();
    for (int i = 0; i < lstTecnicos->count(); ++i) {
        const QListWidgetItem* it = lstTecnicos->item(i);
        if (it->checkState() == Qt::Checked || it->isSelected()) f.tecnicos << it->data(Qt::UserRole).toString();
    }
    f.porCantidad = OptGrafico[0]->isChecked();
    return f;
}

void QzInformeTareas::CmdBuscar_Click() {
    m_informe.Buscar(Filtro());
    Mostrar();
}

void QzInformeTareas::ChkAllTecnicos_Click() {
    const bool todos = ChkAllTecnicos->isChecked();
    for (int i = 0; i < lstTecnicos->count(); ++i) {
        lstTecnicos->item(i)->setCheckState(todos ? Qt::Checked : Qt::Unchecked);
        lstTecnicos->item(i)->setSelected(false);
    }
}

void QzInformeTareas::CmbOrden_Click() {
    const QString t = CmbOrden->currentText();
    m_informe.OrdenaGrafico(t.compare(QLatin1String("Alfabetico"), Qt::CaseInsensitive) == 0 ? OrdenGrafico::Alfabetico
                            : t.compare(QLatin1String("Ascendiente"), Qt::CaseInsensitive) == 0
                                ? OrdenGrafico::Ascendiente
                                : OrdenGrafico::Descendiente);
    Mostrar();
}

void QzInformeTareas::Mostrar() {
    m_chart->removeAllSeries();
    auto* serie = new QPieSeries();
    const auto& items = m_informe.grafico();
    const int n = int(items.size());
    for (int i = 0; i < n; ++i) {
        const ItemGrafico& it = items[size_t(i)];
        auto* s = serie->append(it.texto, double(it.monto));
        s->setBrush(colorPorcion(i, n));
        s->setLabelVisible(n <= 24 || it.porcentaje >= 2.0);
        s->setLabel(QLocale(QLocale::Spanish, QLocale::Argentina).toString(it.porcentaje, 'f', 1) + QStringLiteral("%"));
    }
    // The pie runs counter-clockwise from 3 o'clock, as the slices are listed.
    serie->setPieStartAngle(90);
    serie->setPieEndAngle(-270);
    serie->setPieSize(0.7);
    m_chart->addSeries(serie);
    const auto marcas = m_chart->legend()->markers(serie);
    for (int i = 0; i < marcas.size() && i < n; ++i) marcas[i]->setLabel(items[size_t(i)].texto);
    m_chart->legend()->setVisible(n > 0);
    // The legend as wide as its longest text (within half the chart), so that no key is cut.
    const QFontMetrics fm(m_chart->legend()->font());
    int ancho = 0;
    for (const ItemGrafico& it : items) ancho = std::max(ancho, fm.horizontalAdvance(it.texto));
    m_chart->legend()->setMinimumWidth(std::min(ancho + 60, 600));
    qint64 total = 0;
    for (const ItemGrafico& it : items) total += it.monto;
    picChart->setToolTip(n > 0 ? QStringLiteral("Total ") + QString::number(total) : QString());
}

void QzInformeTareas::ImprimeGrafico(QPagedPaintDevice& destino) {
    QPainter p(&destino);
    const QRectF pagina(0, 0, destino.width(), destino.height());
    // The chart as it is on screen, legend and pie side by side, scaled to the page's width.
    const QSize tam(std::max(picChart->width(), 900), std::max(picChart->height(), 500));
    const QSize anterior = picChart->size();
    picChart->resize(tam);
    const double escala = std::min(pagina.width() / tam.width(), pagina.height() / tam.height());
    const QRectF destinoRect(0, 0, tam.width() * escala, tam.height() * escala);
    picChart->render(&p, destinoRect, QRect(QPoint(0, 0), tam));
    picChart->resize(anterior);
}

bool QzInformeTareas::ImprimeGraficoPdf(const QString& archivo) {
    // An earlier file of that name is replaced only by a whole document.
    base::ArchivoSeguro f(archivo);
    if (!f.abre()) return false;
    {
        QPdfWriter pdf(f.dispositivo());
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setResolution(150);
        pdf.setTitle(QStringLiteral("Informe de Tareas"));
        ImprimeGrafico(pdf);
    }
    return f.confirma();
}

void QzInformeTareas::Command1_Click() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog d(&printer, this);
    if (d.exec() != QDialog::Accepted) return;
    ImprimeGrafico(printer);
    Mostrar();
}

void QzInformeTareas::cmdExportar_Click() {
    const QString archivo =
        QDir(base::tempDir())
            .filePath(QStringLiteral("InformeTareas_%1.xlsx")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    const office::XlsxExportResult r = m_informe.Exportar(archivo);
    if (!r.ok) {
        if (!r.cancelled) base::MsgBox(r.error, base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
        return;
    }
    office::AbreArchivoExportado(archivo);
}

void QzInformeTareas::MSFlexGrid1_Click(const QModelIndex& i) {
    if (!i.isValid() || i.row() != 0) return;
    m_informe.grilla().Ordena(i.column(),
                              cmdOrdenarList->currentText().compare(QLatin1String("Ascendiente"), Qt::CaseInsensitive) == 0);
}

void QzInformeTareas::MSFlexGrid1_DblClick(const QModelIndex& i) {
    if (!i.isValid()) return;
    m_informe.CargarDetalle(i.row(), Txtfields0->text());
}

} // namespace reports
