/*
 * Prints a rich-text document page by page on a QPrinter, with header lines, a rule, a footer and
 * a page number around the text. The printer comes from the caller or from a process-wide pointer
 * that falls back to a default one built on demand. Geometry is worked out in twips and converted
 * to the printer's device units for drawing. The document is cloned and laid out for the printer
 * as one tall strip, and each page paints its own slice of it.
 */
#include "ui/PrintRichText.h"

#include "base/VbError.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

namespace ui {

namespace {

// Returned by reference so that the setter can replace the pointer. It does not own the printer:
// whoever sets one must keep it alive until it is replaced or reset to null.
QPrinter*& impresoraFijada() {
    static QPrinter* p = nullptr;
    return p;
}

// Built on first use and kept for the rest of the run, so later calls share one printer object and
// its settings.
QPrinter* impresoraDelSistema() {
    static std::unique_ptr<QPrinter> p;
    if (!p) p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return p.get();
}

} // namespace

QString FaltaImpresora(const QString& nombre) {
    const QString donde =
        QStringLiteral("Las impresoras se configuran en la configuración de impresoras del sistema (CUPS, "
                       "http://localhost:631); la predeterminada es la que usa el programa.");
    if (nombre.trimmed().isEmpty())
        return QStringLiteral("Error de impresora: no hay una impresora predeterminada. ") + donde;
    return QStringLiteral("Error de impresora: la impresora \"") + nombre +
           QStringLiteral("\" no está disponible (apagada, desconectada o quitada). ") + donde;
}

QPrinter* ImpresoraActual() { return impresoraFijada() ? impresoraFijada() : impresoraDelSistema(); }
void setImpresoraActual(QPrinter* printer) { impresoraFijada() = printer; }

// Results are relative to the printable area's corner while margins count from the paper's edge,
// hence the offsets. Right and bottom add the offset, which takes the unprintable border as equal
// on opposite sides. With MarginTop 1000 and offSup 240, d is 760 and the text starts at 1520;
// with a width of 11400, MarginRight 600 and offIzq 240, the right edge is 11040.
GeometriaPagina CalculaGeometria(const QSizeF& imp, double offIzq, double offSup, long MarginTop, long MarginLeft,
                                 long MarginRight, long MarginBottom) {
    GeometriaPagina g;
    g.imprimible = imp;
    g.d = MarginTop - offSup;
    const double left = MarginLeft - offIzq;
    const double top = 2 * g.d;
    const double right = qRound(imp.width() - MarginRight + offIzq);
    const double bottom = qRound(imp.height() - MarginBottom + offSup);
    g.texto = QRectF(QPointF(left, top), QPointF(right, bottom));
    return g;
}

void PrintRichText::Imprimir(QTextEdit* UnRichText) {
    if (!UnRichText) throw base::VbError(424, QStringLiteral("Se requiere un objeto"), QStringLiteral("PrintRichText"));
    Imprimir(*UnRichText->document(), ImpresoraActual());
}

int PrintRichText::Imprimir(const QTextDocument& documento, QPrinter* printer) {
    if (!printer)
        throw base::VbError(482, QStringLiteral("Error de impresora: no hay impresora"), QStringLiteral("PrintRichText"));
    // Without a printer Qt falls back to a PDF file with no name: that is a missing printer too.
    const bool archivo = printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty();
    if (!archivo && (!printer->isValid() || printer->printerName().isEmpty()))
        throw base::VbError(482, FaltaImpresora(printer->printerName()), QStringLiteral("PrintRichText"));
    QPainter p;
    // begin() opens the job or the output file, so a path that cannot be written shows up here;
    // the checks above pass a named PDF file straight through.
    if (!p.begin(printer))
        throw base::VbError(482,
                            archivo ? QStringLiteral("Error de impresora: no se pudo escribir el archivo ") +
                                          printer->outputFileName()
                                    : FaltaImpresora(printer->printerName()),
                            QStringLiteral("PrintRichText"));

    // Twips of the printable area to device units.
    const double dpiX = printer->logicalDpiX(), dpiY = printer->logicalDpiY();
    auto dx = [&](double tw) { return tw * dpiX / 1440.0; };
    auto dy = [&](double tw) { return tw * dpiY / 1440.0; };
    auto tx = [&](double dev) { return dev * 1440.0 / dpiX; };
    auto ty = [&](double dev) { return dev * 1440.0 / dpiY; };

    const QPageLayout layout = printer->pageLayout();
    const QRect pintable = layout.paintRectPixels(printer->resolution());
    const QSizeF imp(tx(pintable.width()), ty(pintable.height()));
    const double offIzq = qRound(tx(pintable.left())), offSup = qRound(ty(pintable.top()));
    const GeometriaPagina g = CalculaGeometria(imp, offIzq, offSup, m_top, m_left, m_right, m_bottom);

    // The text laid out for the printer, broken into pages of the text rectangle's height.
    std::unique_ptr<QTextDocument> doc(documento.clone());
    // The printer has to be the layout's device before pages are counted, so that lines break by
    // its metrics. The zero document margin lets the text fill the rectangle, which already allows
    // for the page margins.
    doc->documentLayout()->setPaintDevice(printer);
    doc->setDocumentMargin(0);
    const QRectF rt(dx(g.texto.left()), dy(g.texto.top()), dx(g.texto.width()), dy(g.texto.height()));
    doc->setPageSize(rt.size());
    // An empty document still gives one page, with its header and footer.
    const int paginas = qMax(1, doc->pageCount());

    QFont h0(QStringLiteral("Courier New"), 12);
    h0.setStyleHint(QFont::TypeWriter);
    h0.setBold(true);
    QFont h1 = h0;
    h1.setPointSize(11);
    QFont h2 = h0;
    h2.setPointSize(10);
    QFont pie = h0;
    pie.setBold(false);
    const double anchoImp = pintable.width();

    // yDev is the top of the line; drawText wants the baseline, so the ascent is added.
    auto centrada = [&](const QFont& f, const QString& texto, double yDev) {
        p.setFont(f);
        const QFontMetricsF fm(f, printer);
        p.drawText(QPointF((anchoImp - fm.horizontalAdvance(texto)) / 2, yDev + fm.ascent()), texto);
    };
    auto alto = [&](const QFont& f) { return QFontMetricsF(f, printer).height(); };

    for (int n = 1; n <= paginas; ++n) {
        if (n > 1) printer->newPage();
        // The text of this page.
        p.save();
        p.translate(rt.topLeft());
        // Moves the strip up so that this page's slice lands on the text rectangle: with a height
        // of 5000, page 3 shifts by -10000. The clip below is in these shifted coordinates.
        p.translate(0, -(n - 1) * rt.height());
        QAbstractTextDocumentLayout::PaintContext ctx;
        // Lines that only touch the page's edge belong to the neighbouring page: the layout counts
        // touching as visible, so the band is taken half a dot smaller at both ends.
        ctx.clip = QRectF(0, (n - 1) * rt.height() + 0.5, rt.width(), rt.height() - 1.0);
        p.setClipRect(ctx.clip);
        ctx.palette.setColor(QPalette::Text, Qt::black);
        doc->documentLayout()->draw(&p, ctx);
        // Drops the shift and the clip, since the header and footer are placed in page coordinates
        // outside the text rectangle.
        p.restore();

        // The three header lines, centred in bands of the header's height.
        const double d = dy(g.d);
        // The line centres fall at d/2, d and 3d/2: for a d of 760 that is 380, 760 and 1140,
        // above the text at 1520.
        centrada(h0, m_header, (d - alto(h0)) / 2);
        centrada(h1, m_header1, (2 * d - alto(h1)) / 2);
        const double y2 = (3 * d - alto(h2)) / 2;
        centrada(h2, m_header2, y2);
        p.setPen(QPen(Qt::black, 0));
        const double yRegla = y2 + alto(h2);
        p.drawLine(QPointF(dx(10), yRegla), QPointF(anchoImp, yRegla));

        // Footer and page number, in the band under the text.
        const double abajo = dy(g.texto.bottom());
        // Centres the line between the bottom of the text and the bottom of the printable area;
        // the page number shares this height.
        const double yPie = (pintable.height() - abajo - alto(pie)) / 2 + abajo;
        centrada(pie, m_footer, yPie);
        const QString pagina = QStringLiteral("Página %1").arg(n);
        const QFontMetricsF fm(pie, printer);
        p.setFont(pie);
        p.drawText(QPointF(anchoImp - fm.horizontalAdvance(pagina), yPie + fm.ascent()), pagina);
    }
    p.end();
    return paginas;
}

} // namespace ui
