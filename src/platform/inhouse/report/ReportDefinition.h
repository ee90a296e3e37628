#pragma once
// Report definitions: the layout files the program ships (folder "reports", extension ".rpd").
//
// FORMAT
// ------
// A definition is a UTF-8 JSON object. "format": "agenda-report/1" marks it. The callers name
// reports as the suite always did ("OT-X", "C:\\Sistema\\FC-A.rpt", "Asientos"): a name ending in
// ".rpt" is looked for first as written (a file of ours, such as saved report data) and then with
// ".rpd" in its place, file names matched without regard to case; a bare name is looked for in
// the report folder and in its "reports" sub-folder.
//
//   {
//     "format": "agenda-report/1",
//     "base": "Comprobante",                 // optional: start from another definition of the same
//                                            // folder; keys given here replace the base's ("formulas"
//                                            // and "parameters" are merged name by name)
//     "title": "Orden de trabajo",
//     "page": {"size": "A4" | "Letter" | "Legal" | [width, height], "orientation": "portrait",
//              "margins": [top, right, bottom, left]},           // millimetres
//     "font": {"family": "DejaVu Sans", "size": 9},             // the default font (points)
//     "data": {"table": "V_MV_CPTE",
//              "joins": [{"table": "AUX_MV_CPTE", "type": "inner" | "left",
//                         "on": "{V_MV_CPTE.TC} = {AUX_MV_CPTE.TC} and ..."}],
//              "where": "<fixed condition, selection grammar>",
//              "sort": ["+{AUX_MV_CPTE.ID}"]},
//     "parameters": {"CUENTAD": ""},          // "@" parameters and their defaults
//     "formulas": {"Total": "Sum(ToNumber({AUX_MV_CPTE.COLUMNA6}))", "NombreEmpresa": "''"},
//     "groups": [{"key": "{MV_ASIENTOS.NUMERO ASIENTO}", "newPage": false,
//                 "header": [band...], "footer": [band...]}],
//     "pageHeader": [band...], "reportHeader": [band...], "detail": [band...],
//     "reportFooter": [band...], "pageFooter": [band...],
//     "subreports": {"AsientoSueldosCC": {"data": {...}, "formulas": {...}, "detail": [...], ...}}
//   }
//
// A band: {"height": mm, "visible": "<formula>", "canGrow": true, "keepTogether": true,
// "newPageBefore": false, "newPageAfter": false, "fill": "#rrggbb", "elements": [...]}. Elements
// are placed in millimetres from the band's top left corner (inside the page margins):
//   text      {"type": "text", "x", "y", "w", "h", "text": "literal" | "value": "<formula>",
//              "format": "money" | "date" | "#,##0.00" | ..., "font": {...} | "bold": true | "size": 8,
//              "align": "left|center|right|justify", "valign": "top|middle|bottom", "wrap": true,
//              "grow": false, "color": "#rrggbb", "fill": "#rrggbb", "border": 0.5}
//   line      {"type": "line", "x", "y", "x2", "y2", "width": 0.5 (points), "color", "style": "solid|dash|dot"}
//   box       {"type": "box", "x", "y", "w", "h", "width", "color", "fill", "radius"}
//   image     {"type": "image", "x", "y", "w", "h", "value": "<formula giving bytes or a file>" | "file": "logo.png"}
//   subreport {"type": "subreport", "name": "X", "x", "y", "w",
//              "link": "{SUB.FIELD} = {MAIN.FIELD} and ..."}
// Every element also takes "visible": "<formula>". Formulas use the language of Expression.h;
// the special values PageNumber, TotalPageCount, PrintDate and PrintTime print the page number,
// the page count and the date and time of the run. A band's summaries (Sum, Count, Maximum,
// Minimum) cover the rows of its group in group bands and every row elsewhere; RunningSum covers
// the rows printed so far.
//
// On every page the page header comes first, then (on the first page) the report header, the
// groups and details, the report footer after the last row, and the page footer at the foot.
//
// Saved report data (file type 7 of the report-print component) is a JSON object with "format":
// "agenda-report-data/1", the definition under "definition", the values of formulas and
// parameters under "values" and the rows read under "rows"; it prints again without the database.
#include "platform/inhouse/report/DataSource.h"
#include "platform/inhouse/report/Expression.h"
#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <memory>

namespace inhouse::report {

struct FontStyle {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct Element {
    enum Type { Text, Line, Box, Image, Subreport };
    Type type = Text;
    double x = 0, y = 0, w = 0, h = 0; // millimetres
    double x2 = 0, y2 = 0; // lines
    QString text; // literal text
    NodePtr value; // formula (text, image)
    QString format;
    FontStyle font;
    int align = 0; // Qt alignment flags
    bool wrap = true;
    bool grow = false;
    bool rich = false; // a value that holds HTML (a company header typed with marks) is laid out as rich text
    QColor color = Qt::black;
    QColor fill; // invalid: none
    double border = 0; // points
    double lineWidth = 0.5; // points
    int penStyle = 1; // Qt::PenStyle
    double radius = 0;
    QString file; // image file
    QString subreport;
    QList<QPair<QString, QString>> links; // sub-report "TABLE.FIELD" -> main "TABLE.FIELD"
    NodePtr visible;
};

struct Band {
    double height = 5; // millimetres
    NodePtr visible;
    bool canGrow = true;
    bool keepTogether = true;
    bool newPageBefore = false;
    bool newPageAfter = false;
    QColor fill;
    QVector<Element> elements;
};

struct Group {
    NodePtr key;
    bool newPage = false;
    QVector<Band> header;
    QVector<Band> footer;
};

struct Section {
    QString name;
    DataPlan data;
    QHash<QString, NodePtr> formulas; // upper-case name -> formula
    QHash<QString, QString> formulaNames; // upper-case name -> name as written
    QHash<QString, QVariant> parameters; // upper-case name (without "@") -> default
    QVector<Band> pageHeader, reportHeader, detail, reportFooter, pageFooter;
    QVector<Group> groups;
    // Every "TABLE.FIELD" the section reads (upper case), for the fetch.
    QStringList fieldsUsed() const;
};

struct PageSetup {
    QSizeF sizeMm{210, 297};
    QString sizeName = QStringLiteral("A4");
    bool landscape = false;
    QMarginsF marginsMm{10, 10, 10, 10}; // left, top, right, bottom
    QSizeF orientedMm() const { return landscape ? QSizeF(sizeMm.height(), sizeMm.width()) : sizeMm; }
};

// Rows and values kept in a saved report data file.
struct SavedData {
    QHash<QString, QString> formulas; // name as written -> value text
    QHash<QString, QVariant> parameters;
    QHash<QString, RowSource> rows; // "" main, else sub-report name (upper case)
};

struct ReportDefinition : Section {
    QString title;
    PageSetup page;
    FontStyle font;
    QMap<QString, Section> subreports; // upper-case name
    QString path; // the file it was read from
    QJsonObject json; // the definition as read (bases merged)
    std::shared_ptr<SavedData> saved; // set for saved report data

    const Section* subreport(const QString& name) const;
};

// The folder of the shipped layouts for a program in programDir: "reports" beside the program (the
// build tree links it there), else "../share/agenda/reports" (installed in <prefix>/bin). Empty
// when neither holds a layout.
QString reportFolderFor(const QString& programDir);

// The file that holds the report named by nameOrPath ("OT-X", "Asientos", a full path with "\" or
// "/", with or without ".rpt"), looked up as the header says; folder is the report folder. Empty
// when there is none.
QString resolveReportPath(const QString& nameOrPath, const QString& folder = QString());
// Whether a report file of the suite's form ("...\OT-X.rpt") exists for the report layer.
bool reportExists(const QString& path, const QString& folder = QString());

// Reads a definition or saved report data. Throws VbError(kReportNotFound) when the file is
// missing and VbError(kFormulaError / kReportNotFound) when it is not a valid definition.
ReportDefinition loadReport(const QString& nameOrPath, const QString& folder = QString());
// Reads a definition from JSON (baseDir: where "base" definitions are looked for).
ReportDefinition parseReport(const QJsonObject& json, const QString& baseDir, const QString& path = QString());

} // namespace inhouse::report
