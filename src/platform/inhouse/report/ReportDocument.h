#pragma once
// A laid-out report: its pages as lists of things to draw, plus the same content as a flow of rows
// (one per printed band) for the file types that do not keep pages (text, CSV, HTML, RTF, workbook).
//
// Page coordinates are in tenths of a point (1/720 inch): a font of 9 points is 90 units high, so
// fonts keep fractional sizes. paint() draws a page into any rectangle of any paint device.
#include "platform/inhouse/report/DataSource.h"
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <vector>

class QPainter;
class QTextDocument;

namespace inhouse::report {

constexpr double kUnitsPerMm = 7200.0 / 254.0; // tenths of a point per millimetre

inline double mmToUnits(double mm) { return mm * kUnitsPerMm; }

struct PageItem {
    enum Kind { Text, Line, Rect, Image };
    Kind kind = Text;
    QRectF rect; // units
    QLineF line; // units (lines)
    QString text;
    QFont font;
    int flags = 0; // Qt alignment and wrap flags
    QColor color = Qt::black;
    QColor fill; // invalid: none
    double penWidth = 0; // units; 0: no outline (texts and boxes)
    int penStyle = 1;
    double radius = 0;
    QImage image;
    bool pageVars = false; // the text holds page number or page count marks
    bool rich = false; // the text is HTML, laid out as rich text in the box's width
};

// The document a rich text of a report is laid out in: the item's font as its default, no margin,
// the box's width. Measuring and painting use the same layout.
void preparaTextoRico(QTextDocument& doc, const QString& html, const QFont& font, double width);

struct FlowCell {
    double x = 0; // millimetres from the left margin
    double y = 0; // millimetres from the top of its band
    double w = 0;
    QString text;
    QVariant raw; // the value before formatting (numbers stay numbers in a workbook)
    bool bold = false;
    int align = 0;
};

struct FlowRow {
    enum Kind { PageHeader, ReportHeader, GroupHeader, Detail, GroupFooter, ReportFooter, PageFooter };
    Kind kind = Detail;
    int page = 0;
    double heightMm = 0;
    std::vector<FlowCell> cells; // left to right
};

class ReportDocument {
public:
    QString title;
    QSizeF pageSizeMm{210, 297}; // as printed (orientation applied)
    QString paperName = QStringLiteral("A4");
    bool landscape = false;
    std::vector<std::vector<PageItem>> pages;
    std::vector<FlowRow> flow;

    // What saved report data needs (file type 7).
    QJsonObject definitionJson;
    QHash<QString, QString> formulas; // name -> value text, as passed
    QHash<QString, QVariant> parameters;
    QHash<QString, RowSource> rows; // "" main, else sub-report name

    int pageCount() const { return static_cast<int>(pages.size()); }
    QSizeF pageSizeUnits() const { return QSizeF(mmToUnits(pageSizeMm.width()), mmToUnits(pageSizeMm.height())); }

    // Draws page `index` scaled into `target` (device coordinates of the painter).
    void paint(QPainter& painter, int index, const QRectF& target) const;
    // A page as a picture at the given resolution (dots per inch).
    QImage pageImage(int index, double dpi) const;
    // The texts of a page, top to bottom (page marks resolved).
    QStringList pageTexts(int index) const;

    // Resolves the page number and page count marks of a text.
    static QString substitute(const QString& text, int page, int total);
    static const QString kPageMark; // replaced by the page number
    static const QString kTotalMark; // replaced by the page count
};

} // namespace inhouse::report
