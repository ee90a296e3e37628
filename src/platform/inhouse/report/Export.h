#pragma once
// Where a laid-out report goes: a PDF file, the printer, or a file of one of the report-print
// component's file types. Every writer writes the whole file or nothing (a failed write leaves no
// half-written file behind) and reports failure with a Spanish reason.
#include "platform/inhouse/report/ReportDocument.h"
#include <QString>

namespace inhouse::report {

// File-type codes of the report-print component ("PrintFileType") and of the report export.
namespace filetype {
constexpr int Csv = 5; // values separated by ";" (the Argentine spreadsheet form), UTF-8
constexpr int Rpt = 7; // saved report data: layout, values and rows, printable again later
constexpr int Text = 8; // plain text, one line per printed band
constexpr int Rtf = 15; // rich text
constexpr int Html = 22; // HTML (tables, readable in the mail window)
constexpr int Xls = 25; // spreadsheet workbook (Office Open XML)
constexpr int Pdf = 31;
} // namespace filetype

bool isKnownFileType(int type);
// The usual extension of a type ("PDF", "XLS", ...), empty for an unknown type.
QString fileTypeExtension(int type);
// The type of an extension or format word ("pdf", "HTM", "xlsx", "rtf", "txt", "csv", "rpt"); 0 when unknown.
int fileTypeFromName(const QString& name);

struct PrinterSettings {
    QString printerName; // empty: the default printer; an unknown name also falls back to it
    int copies = 1;
    bool collate = true;
    QString tray; // "Superior", "Inferior", "Manual", "Automatica" (or the Qt names); empty: the printer's
    QString outputFile; // when set, the job is written to this PDF file instead of a device
};

bool writePdf(const ReportDocument& doc, const QString& path, QString* error = nullptr);
// Writes the document as a file of the given type. An unknown type is an error.
bool writeFile(const ReportDocument& doc, const QString& path, int fileType, QString* error = nullptr);
// Prints the document: every page, `copies` times.
bool printDocument(const ReportDocument& doc, const PrinterSettings& settings, QString* error = nullptr);

} // namespace inhouse::report
