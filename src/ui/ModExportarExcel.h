#pragma once
// Export of lists and grids to Excel: what a list or grid shows goes into a new .xlsx workbook,
// which the desktop then opens with its spreadsheet program; the workbook is the operator's to keep
// or throw away. With VistaPrevia the rows are also shown in a print preview (landscape for lists).
//
//   ui::ModExportarExcel::ExportarListView(LvwDiario, true, algunaMarcada);   // a list view
//   ui::ModExportarExcel::ExportarFlexGrid(MSFlexGrid1, true, "", "");        // a flat grid
//   ui::ModExportarExcel::ExportaExcelHFlexGrid(MSFGSaldo, false, "", "");    // a hierarchical grid
//
// Every kind of list is read through one table model (ModeloPlano): a tree's child rows follow
// their parent. The sheet shows the columns in the order they have on screen (hidden and very
// narrow columns are left out), each as wide in characters as its width in twips / 90; the header
// row (white bold on blue) holds their captions. A list leaves the row below the header empty
// (its k-th item lands in row k + 2); a grid's rows follow the header, below its titles: the
// first in column B with the server date ("DD/MM") in the last column, the second in column A,
// both red, 16 points, bold. The workbook has two sheets, the second empty. Values are typed:
// bare digits (account codes, task and order numbers, counts) become plain whole numbers, or text
// when they have leading zeros; amounts in the regional form ("1.234,56", "-15,00", "0,00") become
// numbers with "#,##0.00", dates "dd/mm/yyyy" (first "/" after the second character) become
// dates, the rest stays text; a
// list's first column is always text. ColFecha1..3 (sheet columns from 1, negative for none) are
// read and formatted as dates.
//
// A workbook that cannot be written is reported to the operator ("No se pudo generar el archivo
// Excel: ..."); nothing is ever left half written.
#include "platform/office/XlsxExport.h"

#include <QString>
#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QHeaderView;
class QPrinter;

namespace ui::ModExportarExcel {

struct Resultado {
    bool ok = false;
    QString archivo; // the workbook written
    qint64 filas = 0; // data rows written
    QString error; // Spanish, as shown to the operator
};

Resultado ExportarListView(QAbstractItemView* Lista, bool VistaPrevia, bool SoloMarcados, int ColFecha1 = -1,
                           int ColFecha2 = -1, int ColFecha3 = -1);
Resultado ExportarFlexGrid(QAbstractItemView* Grilla, bool VistaPrevia, const QString& Titulo1 = QString(),
                           const QString& Titulo2 = QString(), int ColFecha1 = -1, int ColFecha2 = -1, int ColFecha3 = -1);
Resultado ExportaExcelHFlexGrid(QAbstractItemView* Grilla, bool VistaPrevia, const QString& Titulo1 = QString(),
                                const QString& Titulo2 = QString(), int ColFecha1 = -1, int ColFecha2 = -1,
                                int ColFecha3 = -1);

// The options the exporters build for a view (exposed for the tests and the benchmark).
enum class Origen { Lista, Grilla };
office::XlsxExportOptions OpcionesDeVista(const QAbstractItemModel& modelo, const QHeaderView* cabecera, Origen origen,
                                          bool soloMarcados, const QString& titulo1, const QString& titulo2,
                                          const QList<int>& colFechas);

// Where the workbooks go (default: the program's private temporary folder).
void setCarpetaExportacion(const QString& carpeta);
// The print preview of the exported rows. The default shows the system's print preview of
// ImprimirTabla; tests install their own (nullptr restores the default).
using VistaPreviaFn = std::function<void(const QAbstractItemModel& modelo, const office::XlsxExportOptions& opciones)>;
void setVistaPrevia(VistaPreviaFn fn);

// Prints the rows on the printer as a table: the titles, the header row repeated on every page,
// then the rows. Each cell holds its whole text within the page's width: the columns take the
// width their texts need (a smaller letter, down to 6 points, when the page is narrow) and a text
// still wider than its column goes on over as many lines as it needs. Answers the pages printed.
int ImprimirTabla(QPrinter* printer, const QAbstractItemModel& modelo, const office::XlsxExportOptions& opciones);

} // namespace ui::ModExportarExcel
