#pragma once
// The HTML page of the work-order and order-note lists: a title, then a table with a header cell
// per column (in the columns' creation order, whatever their display order) and a row per list
// row. Every text taken from the list is escaped, so a customer name or a comment holding markup is
// shown as written and never becomes part of the page.
#include <QList>
#include <QString>

class QAbstractItemModel;

namespace workorders {

// n copies of "&nbsp;".
QString CeldaHtml(int n);
// "Ordenes de Trabajo (Pendientes)": the caption of the chosen option without "&"; empty when none.
QString TituloOrdenesHtml(const QString& captionOpcion);
// "Notas de Pedido(Todas)".
QString TituloNotasPedidoHtml(const QString& captionOpcion);
// The name chosen in the save dialog with the button's extension appended unless it already ends in
// ".htm" or ".xls" (any case).
QString CompletaNombreExportacion(const QString& nombre, const QString& extension);
// The page's text (lines ended by CR LF).
QString PaginaHtmlLista(const QString& titulo, const QAbstractItemModel& modelo, const QList<int>& columnas);
// Writes the page in the workstation's code page (Windows-1252; other characters as numeric
// references), replacing the file. False with the reason when it could not be written.
bool EscribePaginaHtml(const QString& archivo, const QString& pagina, QString* error = nullptr);

} // namespace workorders
