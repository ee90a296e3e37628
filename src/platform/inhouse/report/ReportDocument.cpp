/*
 * Draws the laid-out pages with QPainter and reads their texts back. paint() maps page units onto
 * a target rectangle, so screen, printer and raster share one drawing path; pageImage() calls it
 * on a white bitmap. Page number and page count are stored in the texts as marks and resolved
 * here, because the count is known once layout has ended. Items are drawn in list order, so later
 * ones cover earlier ones.
 */
#include "platform/inhouse/report/ReportDocument.h"
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <algorithm>

namespace inhouse::report {

// The control character on both sides keeps a mark apart from typed text; the layout looks for
// that character to set pageVars.
const QString ReportDocument::kPageMark = QStringLiteral("\x01P\x01");
const QString ReportDocument::kTotalMark = QStringLiteral("\x01T\x01");

// The margin is zeroed because Qt's default would narrow the lines, and the height measured for
// the box would no longer match.
void preparaTextoRico(QTextDocument& doc, const QString& html, const QFont& font, double width) {
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    doc.setTextWidth(width);
}

QString ReportDocument::substitute(const QString& text, int page, int total) {
    QString s = text;
    s.replace(kPageMark, QString::number(page));
    s.replace(kTotalMark, QString::number(total));
    return s;
}

void ReportDocument::paint(QPainter& p, int index, const QRectF& target) const {
    // An index outside the pages draws nothing, so pageImage() then gives a blank white sheet.
    if (index < 0 || index >= pageCount()) return;
    const QSizeF size = pageSizeUnits();
    p.save();
    p.translate(target.topLeft());
    // From here on everything is in page units. An A4 page is 5952.8 units wide; on 794 pixels the
    // scale is 0.133, and a 90-unit font comes out 12 pixels high.
    p.scale(target.width() / size.width(), target.height() / size.height());
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const int total = pageCount();
    for (const PageItem& it : pages[static_cast<size_t>(index)]) {
        switch (it.kind) {
        case PageItem::Text: {
            if (it.fill.isValid()) p.fillRect(it.rect, it.fill);
            if (it.penWidth > 0) {
                p.setPen(QPen(it.color, it.penWidth));
                p.setBrush(Qt::NoBrush);
                p.drawRect(it.rect);
            }
            p.setFont(it.font);
            p.setPen(it.color);
            const QString text = it.pageVars ? substitute(it.text, index + 1, total) : it.text;
            if (it.rich) {
                QTextDocument doc;
                preparaTextoRico(doc, text, it.font, it.rect.width());
                QAbstractTextDocumentLayout::PaintContext ctx;
                ctx.palette.setColor(QPalette::Text, it.color);
                ctx.clip = QRectF(QPointF(0, 0), it.rect.size());
                // This inner save keeps the translation and the clip from reaching the items drawn
                // after this one.
                p.save();
                p.translate(it.rect.topLeft());
                p.setClipRect(ctx.clip, Qt::IntersectClip);
                doc.documentLayout()->draw(&p, ctx);
                p.restore();
            } else {
                p.drawText(it.rect, it.flags, text);
            }
            break;
        }
        case PageItem::Line:
            p.setPen(QPen(it.color, it.penWidth, static_cast<Qt::PenStyle>(it.penStyle)));
            p.drawLine(it.line);
            break;
        case PageItem::Rect: {
            // A pen of width 0 would still draw a hairline in Qt, so a box without outline, such
            // as a band's fill, needs NoPen.
            p.setPen(it.penWidth > 0 ? QPen(it.color, it.penWidth, static_cast<Qt::PenStyle>(it.penStyle))
                                     : QPen(Qt::NoPen));
            p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            if (it.radius > 0) p.drawRoundedRect(it.rect, it.radius, it.radius);
            else p.drawRect(it.rect);
            break;
        }
        case PageItem::Image:
            if (!it.image.isNull()) {
                // Keep the picture's proportions inside its box.
                QSizeF s = it.image.size();
                s.scale(it.rect.size(), Qt::KeepAspectRatio);
                // Centres what is left over: a 400 x 200 picture in a 1000 x 1000 box becomes 1000
                // x 500 and starts 250 units down.
                const QRectF r(it.rect.left() + (it.rect.width() - s.width()) / 2,
                               it.rect.top() + (it.rect.height() - s.height()) / 2, s.width(), s.height());
                p.drawImage(r, it.image);
            }
            break;
        }
    }
    p.restore();
}

QImage ReportDocument::pageImage(int index, double dpi) const {
    const QSizeF mm = pageSizeMm;
    // Millimetres to inches to pixels: A4 at 96 dpi gives 794 x 1123.
    const QSize px(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    paint(p, index, QRectF(QPointF(0, 0), QSizeF(px)));
    p.end();
    return img;
}

QStringList ReportDocument::pageTexts(int index) const {
    QStringList out;
    if (index < 0 || index >= pageCount()) return out;
    std::vector<const PageItem*> texts;
    for (const PageItem& it : pages[static_cast<size_t>(index)])
        if (it.kind == PageItem::Text && !it.text.isEmpty()) texts.push_back(&it);
    // Tops no more than one unit apart (a tenth of a point) are compared by their left edge, so
    // the texts of one line read left to right.
    std::stable_sort(texts.begin(), texts.end(), [](const PageItem* a, const PageItem* b) {
        if (std::abs(a->rect.top() - b->rect.top()) > 1.0) return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    for (const PageItem* t : texts) out << (t->pageVars ? substitute(t->text, index + 1, pageCount()) : t->text);
    return out;
}

} // namespace inhouse::report
