/*
 * Shows a laid-out report one page at a time as an image in a scroll area, with commands to move,
 * zoom, print and export. Page moves end in showPage and zoom choices in setZoom; each changes one
 * member, m_page or m_zoom, and then calls render, which brings the label, the buttons and the
 * image in line with both. Resizes of the visible area also lead to render, through eventFilter,
 * while the zoom is a fitting one. Printing and exporting work from the document itself, so the
 * zoom on screen has no bearing on them.
 */
#include "platform/inhouse/report/PreviewWindow.h"
#include "base/Operacion.h"
#include "platform/inhouse/report/Export.h"
#include "base/Dialogs.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace inhouse::report {

namespace {

QToolButton* button(const QString& text, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

} // namespace

PreviewWindow::PreviewWindow(std::shared_ptr<const ReportDocument> doc, QWidget* parent)
    : QWidget(parent), m_doc(std::move(doc)) {
    setWindowTitle(m_doc->title.isEmpty() ? QStringLiteral("Vista previa") : m_doc->title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(6, 4, 6, 4);
    m_first = button(QStringLiteral("|<"), QStringLiteral("Primera página"), this);
    m_prev = button(QStringLiteral("<"), QStringLiteral("Página anterior"), this);
    m_pageLabel = new QLabel(this);
    m_next = button(QStringLiteral(">"), QStringLiteral("Página siguiente"), this);
    m_last = button(QStringLiteral(">|"), QStringLiteral("Última página"), this);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->addItem(QStringLiteral("Ancho de página"), 0.0);
    m_zoomBox->addItem(QStringLiteral("Página completa"), -1.0);
    // Each entry carries the number setZoom expects, so zoomChosen can pass it on unchanged: 75 is
    // listed as "75%" and stored as 0.75.
    for (int z : {50, 75, 100, 125, 150, 200}) m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    auto* print = button(QStringLiteral("Imprimir"), QStringLiteral("Imprimir el reporte"), this);
    auto* exportButton = button(QStringLiteral("Exportar"), QStringLiteral("Guardar el reporte en un archivo"), this);
    // These widgets start as children of the window; adding them to the bar's layout makes m_bar
    // their parent, which is why hiding m_bar hides them as well.
    for (QWidget* w : {static_cast<QWidget*>(m_first), static_cast<QWidget*>(m_prev), static_cast<QWidget*>(m_pageLabel),
                       static_cast<QWidget*>(m_next), static_cast<QWidget*>(m_last)})
        bar->addWidget(w);
    bar->addSpacing(12);
    bar->addWidget(m_zoomBox);
    bar->addStretch(1);
    bar->addWidget(print);
    bar->addWidget(exportButton);
    layout->addWidget(m_bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_canvas = new QLabel;
    m_canvas->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(false);
    // Page width and whole page follow the visible area, which has its real size only once the
    // window is laid out and shown (and again whenever a scroll bar comes or goes).
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);

    connect(m_first, &QToolButton::clicked, this, &PreviewWindow::firstPage);
    connect(m_prev, &QToolButton::clicked, this, &PreviewWindow::previousPage);
    connect(m_next, &QToolButton::clicked, this, &PreviewWindow::nextPage);
    connect(m_last, &QToolButton::clicked, this, &PreviewWindow::lastPage);
    // activated fires for the operator's choice and not for setCurrentIndex, so setZoom can move
    // the box without being called again.
    connect(m_zoomBox, &QComboBox::activated, this, &PreviewWindow::zoomChosen);
    connect(print, &QToolButton::clicked, this, &PreviewWindow::printReport);
    connect(exportButton, &QToolButton::clicked, this, &PreviewWindow::exportReport);
    resize(900, 1000);
    render();
}

void PreviewWindow::setCommandBarVisible(bool visible) { m_bar->setVisible(visible); }

// Pages out of range are pulled to the nearest one, which lets previousPage and nextPage pass
// their number unchecked: with 5 pages, 5 becomes 4 and -1 becomes 0. An empty document stays on
// page 0.
void PreviewWindow::showPage(int page) {
    const int last = std::max(0, m_doc->pageCount() - 1);
    m_page = std::clamp(page, 0, last);
    render();
    m_scroll->verticalScrollBar()->setValue(0);
}

void PreviewWindow::setZoom(double zoom) {
    m_zoom = zoom;
    const int i = m_zoomBox->findData(zoom);
    if (i >= 0) m_zoomBox->setCurrentIndex(i);
    render();
}

void PreviewWindow::zoomChosen(int index) { setZoom(m_zoomBox->itemData(index).toDouble()); }

void PreviewWindow::render() {
    m_rendering = true;
    // Clears the flag on every way out, the early return for an empty document included; left set,
    // it would make eventFilter postpone each later fit.
    const auto done = qScopeGuard([this] { m_rendering = false; });
    const int total = m_doc->pageCount();
    m_pageLabel->setText(total == 0 ? QStringLiteral("Sin páginas")
                                    : QStringLiteral("Página %1 de %2").arg(m_page + 1).arg(total));
    m_first->setEnabled(m_page > 0);
    m_prev->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < total);
    m_last->setEnabled(m_page + 1 < total);
    if (total == 0) {
        m_canvas->setPixmap(QPixmap());
        return;
    }
    const QSizeF mm = m_doc->pageSizeMm;
    const double screenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    const QSize view = m_scroll->viewport()->size() - QSize(24, 24);
    double dpi = screenDpi * (m_zoom > 0 ? m_zoom : 1.0);
    // A4 is 210 mm, or 8.27 inches, wide, so 800 free pixels give about 96.8 dpi. The floor of 20
    // keeps the resolution positive while the area is tiny or, less its 24 pixels of margin,
    // negative.
    if (m_zoom == 0) dpi = std::max(20.0, view.width() / (mm.width() / 25.4));
    else if (m_zoom < 0)
        dpi = std::max(20.0, std::min(view.width() / (mm.width() / 25.4), view.height() / (mm.height() / 25.4)));
    const double ratio = devicePixelRatioF();
    // On a display of ratio 2, 96 dpi is drawn at 192 and shown at half size, so the page keeps
    // its measure and gains detail. The image size counts device pixels, hence the division when
    // the canvas is sized.
    QImage img = m_doc->pageImage(m_page, dpi * ratio);
    img.setDevicePixelRatio(ratio);
    m_canvas->setPixmap(QPixmap::fromImage(img));
    m_canvas->resize(img.size() / ratio);
}

void PreviewWindow::printReport() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    if (dialog.exec() != QDialog::Accepted) return;
    PrinterSettings s;
    // The dialog's printer object only supplies the choices; printDocument receives a file name
    // for PDF output and a printer name otherwise.
    if (printer.outputFormat() == QPrinter::PdfFormat) s.outputFile = printer.outputFileName();
    else s.printerName = printer.printerName();
    s.copies = printer.copyCount();
    s.collate = printer.collateCopies();
    QString error;
    if (!printDocument(*m_doc, s, &error)) base::MsgBox(error, base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
}

void PreviewWindow::exportReport() {
    const QString path = base::dialogs().GetSaveFileName(
        QStringLiteral("Exportar reporte"),
        QStringLiteral("PDF|*.pdf|Planilla Excel|*.xls|Página web|*.html|Texto enriquecido|*.rtf|Texto|*.txt|"
                       "Valores separados|*.csv|Reporte con datos|*.rpt"),
        QString(), m_doc->title.isEmpty() ? QStringLiteral("Reporte.pdf") : m_doc->title + QStringLiteral(".pdf"));
    if (path.isEmpty()) return;
    exportTo(path);
}

bool PreviewWindow::exportTo(const QString& path) {
    int type = fileTypeFromName(path);
    QString target = path;
    // Type 0 stands for a name whose extension gives no file type: "informe" is then written as
    // "informe.pdf", so name and content agree.
    if (type == 0) {
        type = filetype::Pdf;
        target += QStringLiteral(".pdf");
    }
    QString error;
    if (!writeFile(*m_doc, target, type, &error)) {
        base::MsgBox(error, base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
        return false;
    }
    return true;
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown: nextPage(); break;
    case Qt::Key_PageUp: previousPage(); break;
    case Qt::Key_Home: firstPage(); break;
    case Qt::Key_End: lastPage(); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    // With a fixed factor the page size does not depend on the visible area, so a resize needs no
    // new image.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoom <= 0) {
        // A scroll bar that the new page brings narrows the area: fit again once the page is set.
        if (m_rendering)
            base::Operacion::AlTerminar(
                [this] {
                    // The zoom is tested again because the operator may have picked a fixed factor
                    // before this postponed call runs.
                    if (m_zoom <= 0) render();
                },
                this);
        else render();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace inhouse::report
