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
#include "ui/Dll_Display.h"
#include "ui/FhOcx.h"

#include <QAction>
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
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPdfWriter>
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
#include <QtMath>

#include <cmath>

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
    const QFontMetrics fm(font());
    int ancho = 0;
    for (const Referencia& x : m_referencias) ancho = std::max(ancho, fm.horizontalAdvance(x.texto));
    m_tamano = QSize(kTextoReferencia + ancho + 8, kAltoReferencia * int(m_referencias.size()) + 12);
    updateGeometry();
    adjustSize();
    update();
}

void ReferenciasGrafico::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    const int n = int(m_referencias.size());
    const int primera = std::max(0, (e->rect().top() - 6) / kAltoReferencia - 1);
    const int ultima = std::min(n - 1, (e->rect().bottom() - 6) / kAltoReferencia + 1);
    for (int i = primera; i <= ultima; ++i) {
        const int y = 6 + kAltoReferencia * i;
        const Referencia& r = m_referencias[size_t(i)];
        p.setPen(r.color.darker(130));
        p.setBrush(r.color);
        p.drawRect(2, y, 16, 16);
        p.setPen(Qt::black);
        p.drawText(QRect(kTextoReferencia, y, fm.horizontalAdvance(r.texto) + 4, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   r.texto);
    }
}

namespace {
// The disc seen tilted: half as high as wide. Its side is the layers from 24 pixels below the
// top's centre up to 6, the top at 5 (37 - 25 x the aspect, rounded half to even, is the lowest).
constexpr double kAspecto = 0.5;
constexpr int kCapaBaja = 24;
constexpr int kCapaAlta = 6;
constexpr int kTope = 5;
// A slice's share lies past the disc's edge at the end of an arm of a seventh of the radius.
constexpr double kBrazo = 1.15;
constexpr double kMargenTorta = 5;

// The side's shade of a colour: each component 30 lower, not below 0.
QColor colorOscuro(const QColor& c) {
    return QColor(std::max(0, c.red() - 30), std::max(0, c.green() - 30), std::max(0, c.blue() - 30));
}
} // namespace

TortaInforme::TortaInforme(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

QFont TortaInforme::fuenteEtiquetas() const {
    // Sized in pixels: a printer's resolution would make a size in points larger beside the disc
    // than on the screen, and the shares would not fit the room measured for them.
    QFont f = font();
    f.setPixelSize(QFontInfo(f).pixelSize());
    return f;
}

void TortaInforme::setPorciones(std::vector<Porcion> p) {
    m_porciones = std::move(p);
    ++m_cargas;
    update();
}

TortaInforme::Trazado TortaInforme::traza(const QRectF& area, double pixel) const {
    Trazado t;
    t.grosor = kCapaBaja - kTope;
    double suma = 0;
    for (const Porcion& p : m_porciones)
        if (p.valor > 0) suma += p.valor;
    if (suma <= 0 || area.isEmpty()) return t;
    // The shares beside their slices take their room first; the disc gets the rest.
    const QFontMetricsF fm(fuenteEtiquetas());
    double ancho = 0;
    bool conEtiquetas = false;
    for (const Porcion& p : m_porciones)
        if (p.conEtiqueta && p.valor > 0) {
            ancho = std::max(ancho, fm.horizontalAdvance(p.etiqueta));
            conEtiquetas = true;
        }
    const double alto = conEtiquetas ? fm.height() : 0;
    const double brazo = conEtiquetas ? kBrazo : 1.0;
    const double rx = std::min((area.width() / 2 - ancho - kMargenTorta - (conEtiquetas ? 4 : 0)) / brazo,
                               (area.height() - t.grosor - alto - 2 * kMargenTorta) / (2 * brazo * kAspecto));
    if (rx < 4) return t;
    const double ry = rx * kAspecto;
    const QPointF c(area.center().x(), area.center().y() - t.grosor / 2);
    t.disco = QRectF(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
    // Consecutive slices together until they span a pixel of the rim, in the widest one's colour.
    const double minimo = 360.0 * std::max(pixel, 1e-6) / (2 * M_PI * rx);
    double desde = 0, mayor = 0;
    bool abierto = false;
    Sector s;
    for (const Porcion& p : m_porciones) {
        if (p.valor <= 0) continue;
        const double angulo = 360.0 * p.valor / suma;
        if (!abierto) {
            s = Sector{desde, 0, p.color};
            mayor = angulo;
            abierto = true;
        }
        s.angulo += angulo;
        if (angulo > mayor) {
            mayor = angulo;
            s.color = p.color;
        }
        desde += angulo;
        if (s.angulo >= minimo) {
            t.sectores.push_back(s);
            abierto = false;
        }
    }
    if (abierto) t.sectores.push_back(s);
    if (!conEtiquetas) return t;
    desde = 0;
    for (const Porcion& p : m_porciones) {
        if (p.valor <= 0) continue;
        const double angulo = 360.0 * p.valor / suma;
        if (p.conEtiqueta) {
            const double medio = qDegreesToRadians(desde + angulo / 2);
            const double cx = std::cos(medio), sy = -std::sin(medio);
            // Below the disc's middle the share hangs under its side.
            const QPointF bajo(0, sy > 0 ? t.grosor : 0);
            Etiqueta e;
            e.texto = p.etiqueta;
            e.borde = c + QPointF(rx * cx, ry * sy) + bajo;
            e.codo = c + QPointF(rx * brazo * cx, ry * brazo * sy) + bajo;
            const double w = fm.horizontalAdvance(p.etiqueta);
            e.rect = QRectF(cx >= 0 ? e.codo.x() + 4 : e.codo.x() - 4 - w, e.codo.y() - alto / 2, w, alto);
            t.etiquetas.push_back(std::move(e));
        }
        desde += angulo;
    }
    return t;
}

int TortaInforme::pinta(QPainter& p, const QRectF& area) const {
    const double escala = std::sqrt(std::abs(p.deviceTransform().determinant()));
    const Trazado t = traza(area, escala > 0 ? 1 / escala : 1);
    if (t.sectores.empty()) return 0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centro = t.disco.center();
    // A layer shows only past the one above it: a layer's step at the front of the disc, less at
    // its sides. Of each layer's sectors the rim alone, that step and two pixels deep, is painted;
    // the rest lies under the layers above and the top.
    const double pixel = escala > 0 ? 1 / escala : 1;
    const double hondo = 1 + 2 * pixel;
    const QRectF interior = t.disco.adjusted(hondo, hondo, -hondo, -hondo);
    const bool bordes = interior.height() > 2 * pixel;
    std::vector<QPainterPath> lados(t.sectores.size()), caras(t.sectores.size());
    for (size_t i = 0; i < t.sectores.size(); ++i) {
        const Sector& s = t.sectores[i];
        QPainterPath& c = caras[i];
        c.moveTo(centro);
        c.arcTo(t.disco, s.desde, s.angulo);
        c.closeSubpath();
        if (!bordes) {
            lados[i] = c;
            continue;
        }
        QPainterPath& l = lados[i];
        l.arcMoveTo(t.disco, s.desde);
        l.arcTo(t.disco, s.desde, s.angulo);
        l.arcTo(interior, s.desde + s.angulo, -s.angulo);
        l.closeSubpath();
    }
    p.setPen(Qt::NoPen);
    int pintados = 0;
    const double ry = t.disco.height() / 2;
    for (int capa = kCapaBaja; capa >= kCapaAlta; --capa) {
        const double bajo = capa - kTope;
        // What lies within the back of the disc stays under the top: only the sectors that reach
        // its front or its sides are painted.
        const double oculto = bajo + 1 < 2 * ry ? qRadiansToDegrees(std::asin((bajo + 1) / (2 * ry))) : 90;
        p.save();
        p.translate(0, bajo);
        for (size_t i = 0; i < t.sectores.size(); ++i) {
            const Sector& s = t.sectores[i];
            if (s.desde >= oculto && s.desde + s.angulo <= 180 - oculto) continue;
            p.setBrush(colorOscuro(s.color));
            p.drawPath(lados[i]);
            ++pintados;
        }
        p.restore();
    }
    for (size_t i = 0; i < t.sectores.size(); ++i) {
        p.setBrush(t.sectores[i].color);
        p.drawPath(caras[i]);
        ++pintados;
    }
    p.setFont(fuenteEtiquetas());
    for (const Etiqueta& e : t.etiquetas) {
        p.setPen(QPen(Qt::darkGray, 0));
        p.drawLine(e.borde, e.codo);
        p.setPen(Qt::black);
        p.drawText(e.rect, Qt::AlignCenter | Qt::TextDontClip, e.texto);
    }
    p.restore();
    return pintados;
}

void TortaInforme::paintEvent(QPaintEvent*) {
    QPainter p(this);
    m_pintados = pinta(p, QRectF(rect()));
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

    picChart = new TortaInforme(this);
    picChart->setObjectName(QStringLiteral("picChart"));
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
    ajustaTitulos();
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

void QzInformeTareas::ajustaTitulos() {
    // A column is never narrower than its caption (each report type names its columns).
    const QFontMetrics fm(MSFlexGrid1->horizontalHeader()->font());
    const int margen =
        2 * MSFlexGrid1->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, MSFlexGrid1->horizontalHeader());
    for (int c = 1; c < 6; ++c) {
        if (MSFlexGrid1->isColumnHidden(c)) continue;
        const int necesita = fm.horizontalAdvance(m_informe.grilla().headerData(c, Qt::Horizontal).toString()) + margen;
        if (MSFlexGrid1->columnWidth(c) < necesita) MSFlexGrid1->setColumnWidth(c, necesita);
    }
    ajustaReferencias();
}

int QzInformeTareas::anchoGrilla() const {
    // The grid as wide as its columns and its frame, with room for its vertical scroll bar.
    int ancho = 2 * MSFlexGrid1->frameWidth() + MSFlexGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    for (int c = 0; c < 6; ++c)
        if (!MSFlexGrid1->isColumnHidden(c)) ancho += MSFlexGrid1->columnWidth(c);
    return ancho;
}

void QzInformeTareas::ajustaReferencias() {
    if (!picLabel || !referencias || !MSFlexGrid1) return;
    const QSize contenido = referencias->sizeHint();
    referencias->resize(contenido);
    const int marco = 2 * picLabel->frameWidth();
    const int barra = picLabel->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room for the vertical bar whenever the slices are more than the box's height shows.
    const bool altas = contenido.height() + marco > picLabel->height();
    const int deseado = contenido.width() + marco + (altas ? barra : 0);
    // Beside the narrowest pie, the legend takes the width of its texts, leaving the grid at least
    // its first columns (the code or date and the name); the grid takes the rest up to its
    // columns' width and scrolls sideways when the page holds less than that.
    const QMargins m = layout()->contentsMargins();
    const int espacio = 2 * std::max(0, layout()->spacing());
    const int libre = width() - m.left() - m.right() - anchoMinimoTorta() - espacio - 8;
    const int grilla = anchoGrilla();
    const int minimaGrilla = std::min(grilla, grilla - MSFlexGrid1->columnWidth(3) - MSFlexGrid1->columnWidth(4));
    const int leyenda = std::max(px(1500), std::min(deseado, libre - minimaGrilla));
    MSFlexGrid1->setMinimumWidth(std::max(minimaGrilla, std::min(grilla, libre - leyenda)));
    picLabel->setFixedWidth(leyenda);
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
    // A long period of a large company takes the report more than a second to read: the sign says
    // it is searching while the statements run, rather than a window that does not answer.
    ui::Dll_Display& cartel = ui::gCartel();
    cartel.CartelInicio(QStringLiteral("Cargando Datos"), false);
    bool cancelado = false;
    cartel.CartelMostrar(cancelado, QString(), QStringLiteral("Espere por Favor..."));
    m_informe.Buscar(Filtro());
    cartel.CartelCerrar();
    ajustaTitulos();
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

std::vector<ReferenciasGrafico::Referencia> LlenaTorta(TortaInforme& torta, const std::vector<ItemGrafico>& items) {
    const int n = int(items.size());
    std::vector<ReferenciasGrafico::Referencia> refs;
    refs.reserve(size_t(n));
    std::vector<TortaInforme::Porcion> porciones;
    porciones.reserve(size_t(n));
    const QLocale argentina(QLocale::Spanish, QLocale::Argentina);
    for (int i = 0; i < n; ++i) {
        const ItemGrafico& it = items[size_t(i)];
        const QColor color = colorPorcion(i, n);
        // The share beside its slice; the thin slices of a crowded pie have theirs in the legend
        // alone, where their labels would lie one over the other.
        porciones.push_back({double(it.monto), color, argentina.toString(it.porcentaje, 'f', 1) + QStringLiteral("%"),
                             n <= 12 || it.porcentaje >= 4.0});
        refs.push_back({color, it.texto});
    }
    torta.setPorciones(std::move(porciones));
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
    const bool dibujada =
        m_dibujada && std::equal(items.begin(), items.end(), m_dibujadas.begin(), m_dibujadas.end(), iguales);
    if (!dibujada) {
        std::vector<ReferenciasGrafico::Referencia> refs = LlenaTorta(*picChart, items);
        m_dibujada = true;
        m_dibujadas = items;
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
    // Each picture in its natural size, a pixel of the screen as large on paper as on the screen:
    // the legend's box as it is shown (its visible rows) at 100, 1000 twips, and the pie at the
    // box's width + 100 twips, the two touching. Only a page too small for them both has them
    // reduced together, as little as it needs.
    QWidget* leyenda = picLabel->viewport();
    const QSize caja = leyenda->size();
    const QSize torta = picChart->size();
    const double ppp = std::max(1, leyenda->logicalDpiX());
    const double natural = destino.logicalDpiX() / ppp; // device units per pixel of the screen
    const double twip = destino.logicalDpiX() / 1440.0;
    const QPointF origen(100 * twip, 1000 * twip);
    const double ancho = (caja.width() + torta.width()) * natural;
    const double alto = std::max(caja.height(), torta.height()) * natural;
    const double libreX = destino.width() - origen.x(), libreY = destino.height() - origen.y();
    const double reduce = std::min({1.0, ancho > 0 ? libreX / ancho : 1.0, alto > 0 ? libreY / alto : 1.0});
    const double escala = natural * reduce;
    p.save();
    p.translate(origen);
    p.scale(escala, escala);
    leyenda->render(&p, QPoint(0, 0), QRegion(leyenda->rect()), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    p.restore();
    // The pie painted on the page itself, as on the screen.
    p.save();
    p.translate(origen.x() + caja.width() * escala, origen.y());
    p.scale(escala, escala);
    picChart->pinta(p, QRectF(QPointF(0, 0), QSizeF(torta)));
    p.restore();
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
        // The page's own origin: the pictures' places are measured from its corner.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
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
