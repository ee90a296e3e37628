/*
 * Keeps one white canvas per page for the caller to paint, shows them through a PreviewWindow and
 * sends them to a printer. Callers set the page size first, add pages in order and paint them,
 * then show the dialog; showing it runs Activar, which builds a new document and view from the
 * canvases. Zoom steps move the combo's index, and its change signal updates m_zoom and the view.
 * The tabs choose the page the view shows.
 */
#include "extras/frmPreview.h"
#include "data/Twips.h"

#include "base/Dialogs.h"
#include "platform/inhouse/report/PreviewWindow.h"
#include "platform/inhouse/report/ReportDocument.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace extras {

namespace {
// A page canvas is drawn at 96 dots per inch of its own, whatever the screen.
constexpr double kPuntosLienzo = 96.0;
QSize pixeles(const QSize& twips) {
    // At least one pixel each way, since a zero-sized QImage is null and cannot be painted on.
    return QSize(std::max(1, data::TwipsAPixeles(twips.width(), kPuntosLienzo)),
                 std::max(1, data::TwipsAPixeles(twips.height(), kPuntosLienzo)));
}
QImage lienzo(const QSize& twips) {
    QImage i(pixeles(twips), QImage::Format_RGB32);
    // 96 / 0.0254 rounds to 3780 dots per metre; text sized in points on the canvas follows this
    // figure rather than the screen's.
    i.setDotsPerMeterX(qRound(kPuntosLienzo / 0.0254));
    i.setDotsPerMeterY(qRound(kPuntosLienzo / 0.0254));
    // A new QImage holds uninitialised pixels until it is filled.
    i.fill(Qt::white);
    return i;
}
} // namespace

frmPreview::frmPreview(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("Print Preview"));
    auto* v = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    btnPreview[0] = new QPushButton(QStringLiteral("Imprimir"), this);
    btnPreview[1] = new QPushButton(QStringLiteral("+"), this);
    btnPreview[2] = new QPushButton(QStringLiteral("--"), this);
    cboPercent = new QComboBox(this);
    cmdClose = new QPushButton(QStringLiteral("Cerrar"), this);
    for (QWidget* w :
         {static_cast<QWidget*>(btnPreview[0]), static_cast<QWidget*>(btnPreview[1]), static_cast<QWidget*>(btnPreview[2]),
          static_cast<QWidget*>(cboPercent), static_cast<QWidget*>(cmdClose)})
        barra->addWidget(w);
    barra->addStretch(1);
    v->addLayout(barra);
    m_zona = new QWidget(this);
    auto* zona = new QVBoxLayout(m_zona);
    zona->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_zona, 1);
    tabPreview = new QTabBar(this);
    tabPreview->addTab(QStringLiteral("Pág 1"));
    v->addWidget(tabPreview);
    // Page 1 gets its canvas and tab here, so AddPage starts at page 2.
    m_paginas.push_back(lienzo(m_twips));

    // Filling the list changes the combo's index; while this flag is up cboPercent_Click leaves
    // m_zoom alone.
    m_cargando = true;
    FillZoomList();
    m_zoom = 100;
    m_cargando = false;
    connect(btnPreview[0], &QPushButton::clicked, this, [this] {
        QPrinter impresora;
        PrintPages(impresora);
    });
    connect(btnPreview[1], &QPushButton::clicked, this, &frmPreview::ZoomIn);
    connect(btnPreview[2], &QPushButton::clicked, this, &frmPreview::ZoomOut);
    // This signal also fires when code sets the index, which ZoomIn and ZoomOut rely on.
    connect(cboPercent, &QComboBox::currentIndexChanged, this, [this] { cboPercent_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(tabPreview, &QTabBar::currentChanged, this, &frmPreview::tabPreview_Click);
}

frmPreview::~frmPreview() = default;

void frmPreview::FillZoomList() {
    // Largest first: index 0 is 200%, index 10 is 100% and the last, 17, is 30%.
    for (int z = 200; z >= 30; z -= 10) cboPercent->addItem(QStringLiteral("%1%").arg(z));
    cboPercent->setCurrentIndex(cboPercent->findText(QStringLiteral("100%")));
}

void frmPreview::SizePreview(int lWidth, int lHeight) {
    m_twips = QSize(lWidth, lHeight);
    // Every canvas is replaced by a blank one, so anything already painted is lost.
    for (QImage& p : m_paginas) p = lienzo(m_twips);
}

void frmPreview::AddPage(int PageNumber) {
    if (PageNumber <= 1) return;
    // The canvas goes to the end but the tab to its number's place, so pages must be added in
    // sequence for the two to match.
    m_paginas.push_back(lienzo(m_twips));
    tabPreview->insertTab(PageNumber - 1, QStringLiteral("Pág %1").arg(PageNumber));
}

void frmPreview::Activar() {
    auto doc = std::make_shared<inhouse::report::ReportDocument>();
    doc->title = windowTitle();
    // 1440 twips to the inch: the default 11906 x 16838 gives about 210 x 297 mm.
    doc->pageSizeMm = QSizeF(m_twips.width() / 1440.0 * 25.4, m_twips.height() / 1440.0 * 25.4);
    for (const QImage& p : m_paginas) {
        inhouse::report::PageItem item;
        item.kind = inhouse::report::PageItem::Image;
        item.rect = QRectF(QPointF(0, 0), doc->pageSizeUnits());
        // Image copies share pixels until one is written to, so later painting on a canvas reaches
        // the view at the next Activar.
        item.image = p;
        doc->pages.push_back({item});
    }
    delete m_vista;
    m_vista = new inhouse::report::PreviewWindow(doc, m_zona);
    m_vista->setCommandBarVisible(false);
    m_zona->layout()->addWidget(m_vista);
    m_vista->show();
    {
        // page 1 is shown again: its tab goes with it
        QSignalBlocker b(tabPreview);
        tabPreview->setCurrentIndex(0);
    }
    // The new view takes the current zoom, so a rebuild keeps the operator's choice.
    PictureShow();
}

void frmPreview::PictureShow() {
    if (!m_vista) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_vista->setZoom(m_zoom / 100.0);
    QApplication::restoreOverrideCursor();
}

void frmPreview::cboPercent_Click() {
    if (m_cargando) return;
    QString t = cboPercent->currentText();
    // Drops the percent sign: "150%" becomes 150, a factor of 1.5 for the view.
    t.chop(1);
    m_zoom = t.toInt();
    PictureShow();
}

void frmPreview::ZoomIn() {
    const int i = cboPercent->currentIndex();
    if (i - 1 >= 0) {
        // From 100% at index 10 this gives 110 and index 9; the index change then runs
        // cboPercent_Click, which redraws.
        m_zoom += 10;
        cboPercent->setCurrentIndex(i - 1);
    }
}

void frmPreview::ZoomOut() {
    const int i = cboPercent->currentIndex();
    if (i + 1 < cboPercent->count()) {
        m_zoom -= 10;
        cboPercent->setCurrentIndex(i + 1);
    }
}

void frmPreview::tabPreview_Click(int indice) {
    // QTabBar reports -1 when no tab is current, and there is no view before the first show.
    if (m_vista && indice >= 0) m_vista->showPage(indice);
}

void frmPreview::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Activar();
}

void frmPreview::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // The event comes on losing activation too, so only gaining it rebuilds the view.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_vista) Activar();
}

void frmPreview::PrintPages(QPrinter& impresora) {
    if (Copias <= 0) {
        base::MsgBox(QStringLiteral("No se imprimió ninguna página: la cantidad de copias de la impresora es 0."),
                     base::vb::OKOnly | base::vb::Information, QStringLiteral("Print Preview"));
        close();
        return;
    }
    for (int copia = 1; copia <= Copias; ++copia) {
        QPainter p;
        if (!p.begin(&impresora)) {
            base::MsgBox(
                QStringLiteral("Make sure that you have a printer installed.  If a printer is installed, go into your "
                               "printer properties look under the Setup tab, and make sure the ICM checkbox is "
                               "checked and try printing again."),
                base::vb::OKOnly, QStringLiteral("Printer Error"));
            // Copies already ended stay printed, and the window still closes.
            break;
        }
        for (size_t i = 0; i < m_paginas.size(); ++i) {
            // Called between pages only, so no blank sheet follows the last one.
            if (i > 0) impresora.newPage();
            // each page at its own size: twips to the printer's resolution
            const QSizeF destino(m_twips.width() / 1440.0 * impresora.resolution(),
                                 m_twips.height() / 1440.0 * impresora.resolution());
            p.drawImage(QRectF(QPointF(0, 0), destino), m_paginas[i]);
        }
        p.end();
    }
    close();
}

} // namespace extras
