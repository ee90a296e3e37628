#pragma once
// Lists and grids to Excel: the rows of a table model (the one model that list views, flex grids
// and hierarchical grids adapt to) written into a real .xlsx workbook, cell by cell with its type:
// numbers as numbers, dates as dates, texts as texts. The workbook is then handed to the desktop's
// default program (OpenWithDesktop, platform/office/Desktop.h).
//
// Usage:
//   office::XlsxExportOptions o = office::OptionsFromHeader(*view->horizontalHeader());
//   o.kinds[3] = office::CellKind::Amount;        // a column of "1.234,56" texts
//   o.progress = [&](qint64 done, qint64 total) { ...; return !cancelled; };
//   office::XlsxExportResult r = office::ExportToXlsx(*view->model(), path, o);
//   if (!r.ok && !r.cancelled) show r.error;
//
// The file appears complete or not at all: the workbook is written beside it under a temporary
// name and renamed when done; a cancelled or failed export leaves no file behind.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QHeaderView;

namespace office {

// How the values of a column go into the sheet.
enum class CellKind {
    Auto = 0, // by the value's type: numbers as numbers, dates as dates, the rest as text
    Text, // always text (codes, names)
    Number, // numbers; texts in the regional form ("1.234,56", "$ 1.234,56", "-15") are parsed
    Amount, // as Number, with the number format "#,##0.00"
    Date, // dates with the format "dd/mm/yyyy"; texts "dd/mm/yyyy" are parsed
    DateTime, // dates with the format "dd/mm/yyyy hh:mm"
    Guess, // texts recognised as the lists show them: bare digits a plain whole number (a code
           // or a count; text when it has leading zeros or more than 15 digits), an amount
           // ("#,##0.00"), else a date "dd/mm/yyyy" whose first "/" comes after the second
           // character, else text
};

// A model declares a column's kind in its horizontal header data under this role (an int holding
// a CellKind). The options' `kinds` take precedence.
constexpr int CellKindRole = Qt::UserRole + 0x0C1E;

struct XlsxExportOptions {
    QString sheetName = QStringLiteral("Hoja1");
    int sheetCount = 1; // sheets of the workbook; the rows go to the first, the others
                        // ("Hoja2", "Hoja3"...) stay empty
    QStringList titles; // title rows above the header, one per non-empty text
    QList<int> titleColumns; // sheet column (from 0) of each title; missing: column A
    QString titleNote; // text in the last column of the first title row (e.g. the date)
    double titleFontSize = 14;
    quint32 titleColor = 0x000000; // RGB
    int blankRowsAfterHeader = 0; // empty rows between the header and the first data row
    QVector<int> columns; // model columns in sheet order; empty: every column in model order
    QHash<int, double> widthsPx; // screen width of a model column, in pixels
    QHash<int, double> widthsChars; // sheet width of a model column in characters (takes
                                    // precedence over widthsPx)
    bool skipHidden = true; // leave out columns whose width is 0 (hidden on screen)
    QHash<int, CellKind> kinds; // kind of a model column
    CellKind defaultKind = CellKind::Auto;
    int role = Qt::DisplayRole; // the model role read for the values
    bool trimTexts = true; // blanks around texts are dropped, as the lists show them
    bool boldHeader = true;
    bool colouredHeader = true; // white text on blue, with borders
    bool autoFilter = false;
    bool freezeHeader = false;
    bool landscape = false; // page orientation for printing the sheet
    std::function<bool(int row)> includeRow; // rows to export (e.g. only the ticked ones)
    int progressEvery = 1000; // rows between two progress calls
    std::function<bool(qint64 done, qint64 total)> progress; // false cancels the export
};

struct XlsxExportResult {
    bool ok = false;
    bool cancelled = false;
    qint64 rows = 0; // data rows written
    QString error; // Spanish, for the operator
};

XlsxExportResult ExportToXlsx(const QAbstractItemModel& model, const QString& path,
                              const XlsxExportOptions& options = XlsxExportOptions());

// Options with the columns of a view's header: visual order, widths on screen, hidden columns
// (and those of width 0) left out.
XlsxExportOptions OptionsFromHeader(const QHeaderView& header, XlsxExportOptions base = XlsxExportOptions());

// An amount in the regional form: "1.234,56", "1234,5", "-15,00", "$ 1.234,56", "$-3", "(12,00)",
// "1.234,56-". Thousands dots must group by three. Nothing else is an amount.
std::optional<double> ParseAmount(const QString& text);

// A day-first date "d/m/yyyy" or "d/m/yy" (yy below 30 is 20yy), optionally followed by
// "hh:mm" or "hh:mm:ss". Impossible dates are not dates.
std::optional<QDateTime> ParseDayFirstDate(const QString& text);

} // namespace office
