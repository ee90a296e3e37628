#pragma once
// Print data of collection receipts and payment orders, kitchen and bar tickets, report export to
// files and the mail HTML: the services the voucher printing and the messaging call.
#include <QString>
#include <QStringList>

namespace recibos {

struct ResultadoRecibo {
    bool ok = false;
    QString mensaje; // for the operator when not ok
};

// Replaces the workstation's rows of AUX_MV_CPTE with the print lines of one receipt ("CB", "CBCT",
// "CBFP") or payment order ("PG", "OPG", "PGFP") and fills Formulas with the report formulas that
// carry its totals. A statement the database refuses stops the build: the result says so.
ResultadoRecibo GeneraAuxiliarRecibo_PagoCobranza(const QString& TC, const QString& Sucursal, const QString& Numero,
                                                  const QString& Letra, const QString& Cuenta, QStringList& Formulas,
                                                  int& CopiasPorPagina, int& LineasPorRecibo);

// Prints an order as a ticket on the kitchen printer the destination word names ("Comandera : X").
void ImprimeEnComandera(const QString& TC, const QString& IdComprobante, const QString& Destino, bool SoloCocina,
                        bool SoloBarra);

// Writes the report file Reporte (its data already prepared) to Destino in the export format
// Formato (31: PDF). ExportarArchivo asks the operator about each failure; ExportarReporte passes
// over them silently. Both answer whether the file was written.
bool ExportarArchivo(const QString& Reporte, const QString& Destino, long Formato);
bool ExportarReporte(const QString& Reporte, const QString& Destino, long Formato);

// A plain text as a minimal HTML document for a mail body; Texto is escaped and its carriage
// returns become line breaks.
QString TextoAHtml(QString& Texto);

} // namespace recibos
