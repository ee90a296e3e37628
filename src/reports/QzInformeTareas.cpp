#include "reports/QzInformeTareas.h"
#include "base/ArchivoSeguro.h"

#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/ModFechas.h"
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
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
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

// The legend's font and its rows: a box of 16 pixels at the left, the text 24 pixels in.
QFont fuenteReferencias() {
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(8.25);
    return f;
}
constexpr int kAltoReferencia = 24;
constexpr int kTextoReferencia = 24;

// The narrowest the pie is let be, so that the legend does not squeeze it away.
int anchoMinimoTorta() { return px(3300); }
} // namespace

ReferenciasGrafico::ReferenciasGrafico(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("referencias"));
    setFont(fuenteReferencias());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void ReferenciasGrafico::setReferencias(std::vector<Referencia> r) {
    m_referencias = std::move(r);
    updateGeometry();
    adjustSize();
    update();
}

QSize ReferenciasGrafico::sizeHint() const {
    const QFontMetrics fm(font());
    int ancho = 0;
    for (const Referencia& r : m_referencias) ancho = std::max(ancho, fm.horizontalAdvance(r.texto));
    return QSize(kTextoReferencia + ancho + 8, kAltoReferencia * int(m_referencias.size()) + 12);
}

void ReferenciasGrafico::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    for (size_t i = 0; i < m_referencias.size(); ++i) {
        const int y = 6 + kAltoReferencia * int(i);
        const Referencia& r = m_referencias[i];
        p.setPen(r.color.darker(130));
        p.setBrush(r.color);
        p.drawRect(2, y, 16, 16);
        p.setPen(Qt::black);
        p.drawText(QRect(kTextoReferencia, y, fm.horizontalAdvance(r.texto) + 4, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   r.texto);
    }
}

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

    auto* cuerpo = new QGridLayout();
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
    // The result grid is never narrower than its columns: at 1280 x 800 they show whole, time and
    // count included, and the legend and the pie take the rest. The detail runs below the grid
    // and the legend, wide enough for its columns without scrolling sideways.
    cuerpo->addWidget(MSFlexGrid1, 0, 0);
    cuerpo->addWidget(MSFlexGrid2, 1, 0, 1, 2);
    cuerpo->setRowStretch(0, 3);
    cuerpo->setRowStretch(1, 1);
    cuerpo->setColumnStretch(0, 1);

    // The legend in a box of its own between the grid and the pie.
    referencias = new ReferenciasGrafico();
    picLabel = new QScrollArea(this);
    picLabel->setObjectName(QStringLiteral("picLabel"));
    picLabel->setWidget(referencias);
    picLabel->setWidgetResizable(false);
    picLabel->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    picLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    picLabel->setBackgroundRole(QPalette::Base);
    cuerpo->addWidget(picLabel, 0, 1);

    m_chart = new QChart();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setVisible(false);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    // The pie shrinks to leave its labels room inside the chart whatever the chart's size.
    connect(m_chart, &QChart::plotAreaChanged, this, [this](const QRectF&) { ajustaTorta(); });
    picChart = new QChartView(m_chart, this);
    picChart->setObjectName(QStringLiteral("picChart"));
    picChart->setRenderHint(QPainter::Antialiasing);
    picChart->setMinimumWidth(anchoMinimoTorta());
    cuerpo->addWidget(picChart, 0, 2, 2, 1);
    cuerpo->setColumnStretch(2, 1);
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
    // The grid as wide as its columns and its frame, with room for its vertical scroll bar.
    int ancho = 2 * MSFlexGrid1->frameWidth() + MSFlexGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    for (int c = 0; c < 6; ++c)
        if (!MSFlexGrid1->isColumnHidden(c)) ancho += MSFlexGrid1->columnWidth(c);
    MSFlexGrid1->setMinimumWidth(ancho);
    const auto a2 = ModeloDetalle::Anchos();
    for (int c = 0; c < 8; ++c) {
        MSFlexGrid2->setColumnWidth(c, px(a2[size_t(c)]));
        MSFlexGrid2->setColumnHidden(c, a2[size_t(c)] == 0);
    }
    // The customer's name and the task's text share what the other columns leave, so that the
    // detail never scrolls sideways.
    for (int c : {2, 4}) MSFlexGrid2->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
}

void QzInformeTareas::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ajustaReferencias();
}

void QzInformeTareas::ajustaTorta() {
    const auto series = m_chart->series();
    auto* serie = series.isEmpty() ? nullptr : qobject_cast<QPieSeries*>(series.first());
    if (!serie) return;
    const QRectF area = m_chart->plotArea();
    const double lado = std::min(area.width(), area.height());
    if (lado <= 0) return;
    // A label lies past the slice's edge at the end of its arm (a fifth of the radius and a bit),
    // on the side of its slice: the radius leaves the widest label and a line's height within
    // the chart.
    int ancho = 0, alto = 0;
    for (QPieSlice* s : serie->slices()) {
        if (!s->isLabelVisible()) continue;
        const QFontMetrics fm(s->labelFont());
        ancho = std::max(ancho, fm.horizontalAdvance(s->label()));
        alto = std::max(alto, fm.height());
    }
    constexpr double kBrazo = 1.3;
    const double radio = std::min((area.width() / 2 - ancho - 6) / kBrazo, (area.height() / 2 - alto - 6) / kBrazo);
    serie->setPieSize(std::clamp(2 * radio / lado, 0.2, 0.9));
}

void QzInformeTareas::ajustaReferencias() {
    if (!picLabel || !referencias) return;
    const QSize contenido = referencias->sizeHint();
    referencias->resize(contenido);
    const int marco = 2 * picLabel->frameWidth();
    const int barra = picLabel->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room for the vertical bar whenever the slices are more than the box's height shows.
    const bool altas = contenido.height() + marco > picLabel->height();
    const int deseado = contenido.width() + marco + (altas ? barra : 0);
    // What the grid and the narrowest pie leave; beyond it the box scrolls sideways, its texts
    // whole.
    const QMargins m = layout()->contentsMargins();
    const int espacio = 2 * std::max(0, layout()->spacing());
    const int libre = width() - m.left() - m.right() - MSFlexGrid1->minimumWidth() - anchoMinimoTorta() - espacio - 8;
    picLabel->setFixedWidth(std::max(px(1500), std::min(deseado, libre)));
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

void QzInformeTareas::Vaciar() {
    m_informe.Vaciar();
    Txtfields0->clear();
    lbldesc->clear();
    Mostrar();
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

std::vector<ReferenciasGrafico::Referencia> LlenaTorta(QPieSeries& serie, const std::vector<ItemGrafico>& items) {
    const int n = int(items.size());
    std::vector<ReferenciasGrafico::Referencia> refs;
    refs.reserve(size_t(n));
    // Made whole first and appended at once: the series works out every slice's share and angles
    // again at each append, which slice by slice costs the square of the slices (a period's
    // customers by technician make tens of thousands).
    QList<QPieSlice*> porciones;
    porciones.reserve(n);
    for (int i = 0; i < n; ++i) {
        const ItemGrafico& it = items[size_t(i)];
        auto* s = new QPieSlice(it.texto, double(it.monto));
        porciones << s;
        const QColor color = colorPorcion(i, n);
        s->setBrush(color);
        // The share beside its slice; the thin slices of a crowded pie have theirs in the legend
        // alone, where their labels would lie one over the other.
        s->setLabelPosition(QPieSlice::LabelOutside);
        s->setLabelVisible(n <= 12 || it.porcentaje >= 4.0);
        s->setLabel(QLocale(QLocale::Spanish, QLocale::Argentina).toString(it.porcentaje, 'f', 1) + QStringLiteral("%"));
        refs.push_back({color, it.texto});
    }
    serie.append(porciones);
    return refs;
}

void QzInformeTareas::Mostrar() {
    const auto& items = m_informe.grafico();
    // The same slices as drawn ("Cliente/periodo" keeps the last report's chart, each visit of the
    // page chooses its order again): the pie stays. Made anew, a pie of a period's customers by
    // technician (thousands of slices) takes the chart seconds.
    const auto iguales = [](const ItemGrafico& a, const ItemGrafico& b) {
        return a.clave == b.clave && a.monto == b.monto && a.porcentaje == b.porcentaje && a.texto == b.texto;
    };
    const bool dibujada = !m_chart->series().isEmpty() &&
                          std::equal(items.begin(), items.end(), m_dibujadas.begin(), m_dibujadas.end(), iguales);
    if (!dibujada) {
        m_chart->removeAllSeries();
        auto* serie = new QPieSeries();
        std::vector<ReferenciasGrafico::Referencia> refs = LlenaTorta(*serie, items);
        // The pie runs counter-clockwise from 3 o'clock, as the slices are listed.
        serie->setPieStartAngle(90);
        serie->setPieEndAngle(-270);
        m_chart->addSeries(serie);
        m_dibujadas = items;
        ajustaTorta();
        referencias->setReferencias(std::move(refs));
        ajustaReferencias();
    }
    qint64 total = 0;
    for (const ItemGrafico& it : items) total += it.monto;
    // The whole pie's time reads h:mm like every time; a pie of diary rows tells their count.
    const QString valor = m_informe.filtro().porCantidad ? QString::number(total) : ModGlobal::HorasMinutos(total);
    picChart->setToolTip(!items.empty() ? QStringLiteral("Total ") + valor : QString());
}

void QzInformeTareas::ImprimeGrafico(QPagedPaintDevice& destino) {
    QPainter p(&destino);
    const QRectF pagina(0, 0, destino.width(), destino.height());
    // The whole legend and the pie to its right, side by side, scaled to the page.
    const QSize leyenda = referencias->sizeHint();
    const QSize torta(std::max(picChart->width(), 500), std::max(picChart->height(), 500));
    const QSize anterior = picChart->size();
    picChart->resize(torta);
    const double ancho = leyenda.width() + 20 + torta.width();
    const double alto = std::max(leyenda.height(), torta.height());
    const double escala = std::min(pagina.width() / ancho, pagina.height() / alto);
    p.save();
    p.scale(escala, escala);
    referencias->render(&p, QPoint(0, 0), QRegion(QRect(QPoint(0, 0), leyenda)), QWidget::DrawChildren);
    p.restore();
    const QRectF destinoTorta((leyenda.width() + 20) * escala, 0, torta.width() * escala, torta.height() * escala);
    picChart->render(&p, destinoTorta, QRect(QPoint(0, 0), torta));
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
