#pragma once
// The output side of voucher printing: the dispatcher ImprimirComprobante that prints a voucher
// whose print data are prepared (GeneraAuxiliarComprobantes, or the receipt print data), the report
// file choice, the printer settings per voucher type and workstation, the payment means and mail
// recipients of a voucher, and the electronic-invoice QR data.
//
// Every value a formula or a selection carries is written as a formula literal
// (inhouse::report::formulaText), so a company called "D'Angelo" prints as it is and no stored
// value can change what a formula says. Every statement binds its values.
#include "vouchers/printing/ImpresionComprobantes.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace impresion {

// ---- printer settings per voucher type ----------------------------------------------------------

// The settings of TA_CONFIG_IMP_CPTE for the type and letter: the workstation's own row, else the
// default row (USUARIO Null). Estacion blank becomes, and is handed back as, the running
// workstation (machine name "|" user name). Without a row: printer "" and copies 0, Lineas and
// Destino keep what they held. A failure asks the operator (routine "ObtieneImpresoraComprobante").
void ObtieneImpresoraComprobante(const QString& TC, const QString& Letra, QString& Impresora, int& Copias, int& Lineas,
                                 QString& Destino, QString& Estacion);

// Splits a printer text "printer|port" into its two trimmed parts; a text without "|" is a
// printer without a port, a blank text gives two empty parts.
void SeparaImpresora(const QString& texto, QString& Impresora, QString& Puerto);

// ---- report file choice ---------------------------------------------------------------------------

// The folder report files are looked for in by default: the report-print component's system folder
// (the program folder), with its trailing separator.
QString CarpetaReportes();
// Whether the report file exists where the path says (a ".rpt" path is found as ".rpd" too; a
// relative path is under CarpetaReportes; the folder's "reports" sub-folder counts as the folder).
bool ExisteFormulario(const QString& ruta);

// The report file for a report name ("FC-A", "OT-X", "LiqOpg", "RP_CARTACTACTE"...). Estacion
// blank looks for this workstation's own TA_REPORTES row first. With Reportes, its entries 0 to 3
// receive the files of copies 1 to 4. IdComprobante (13 characters) lets a delivery note take its
// business unit's form and an electronic voucher its e-invoice form (without QR code before the
// date "FechaInicioeFacQR"). A failure asks the operator (routine "NombreReporte$").
QString NombreReporte(const QString& Nombre, const QString& Estacion, QStringList* Reportes, const QString& IdComprobante);
// A candidate file (a path, a name under the program folder, or empty for the default form) made
// into the file to print with; a missing file is reported to the operator and replaced by the
// default form.
QString VerificaReporte(const QString& Archivo, const QString& Nombre);

// ---- payment means, mail recipients, accounting entries -------------------------------------------

struct MediosDePago {
    double ImporteEfectivo = 0, ImporteTarjeta = 0, ImporteOtros = 0, ImporteCheque = 0;
    QString DetalleEfectivo, DetalleTarjeta, DetalleOtros, DetalleCheque;
};
// How an invoice was paid: the entry lines of the collection receipt ("CBFP" for "FP", else "CBCT")
// applied to it, by means of payment. No receipt: zero amounts and empty texts. Errors reach the
// caller.
MediosDePago ObtieneMediosDePagoCobro(const QString& TC, const QString& IdComprobante);
// The footer formula "PieDePagina = '...'" of the payment means.
QString FormulaPieDePago(const MediosDePago& m);

// The mail recipients of a voucher for an account, separated by ";" (none at the end): the account's
// contacts with an address flagged for that kind of voucher (MAILPGCB for payments and receipts,
// MAILOT for work orders, MAILOC for purchase orders, MAILPGCB for any other voucher), else the
// account's own address in MA_CUENTASADIC. Errors reach the caller.
QString ObtieneMailsComprobante(const QString& TC, const QString& Cuenta);

// Prints, on screen, every accounting entry of the voucher dated Fecha (dd/mm/yyyy), one report per
// entry. Errors reach the caller.
void ImprimeAsientosComprobante(const QString& TC, const QString& IdComprobante, const QString& Fecha, bool ConCentroCosto);

// ---- the dispatcher ----------------------------------------------------------------------------------

// Prints one voucher through the report-print component. ClaveReporte names the report the caller
// asks for ("OT", "OT2", "LiqOpg", "RETIBR", empty...). OrdenReporte is the sort-field list,
// FormulaSeleccion the start of the selection formula (on return: the formula used),
// FormulasAdicionales the caller's extra formulas (the receipt print data's). DestinoSolicitado is
// a destination code of the component, or -1 to take it from the printer settings (on return: the
// code used). OpcionFormulario: "Todos" or empty prints every copy with the voucher's forms;
// "Asientos con Centro de Costo" prints the entries with cost centres; any other text is one form
// file printed once. EsContable (or an accounting voucher type) prints the voucher's accounting
// entries instead. UnaCopia prints a single copy. Failures ask the operator (routine
// "ImprimirComprobante"); whatever the answer, a print run that began is closed.
void ImprimirComprobante(const QString& TC, const QString& IdComprobante, const QString& IdComplemento, QString ClaveReporte,
                         QStringList& OrdenReporte, QString& FormulaSeleccion, QStringList& FormulasAdicionales,
                         int& DestinoSolicitado, bool SinFiltroComprobante, const QString& Fecha,
                         const QString& OpcionFormulario, bool& EsContable, bool UnaCopia);

// The selection step by voucher type (part of ImprimirComprobante, callable on its own): extends
// or replaces FormulaSeleccion, may set OrdenReporte[0], and asks the report file choice for the
// report text and the four form files (Formularios, entries 0 to 3) where the type has a report.
// DestinoDefecto and DestinoSolicitado matter for "PEC" only. Raises base::VbError on failure.
void SeleccionPorTipo(const QString& TC, const QString& IdComprobante, const QString& IdComplemento, QString& Reporte,
                      QStringList& Formularios, QStringList& OrdenReporte, QString& FormulaSeleccion,
                      bool SinFiltroComprobante, bool Stock, const QString& DestinoDefecto, int& DestinoSolicitado);

// ---- electronic-invoice QR ----------------------------------------------------------------------

// The tax agency's QR data of a voucher.
struct DatosQR {
    int ver = 1;
    QDate fecha;
    QString cuit; // digits only
    qint64 ptoVta = 0;
    int tipoCmp = 0; // the agency's voucher type code
    qint64 nroCmp = 0;
    QString importe; // 13 integer and 2 decimal digits, no separator
    QString moneda; // "PES", "DOL" or the currency's agency code
    QString ctz; // "1", or 13 integer and 6 decimal digits
    int tipoDocRec = 0; // the agency's document type code
    QString nroDocRec; // without blanks, hyphens and slashes
    QString tipoCodAut = QStringLiteral("E"); // "E": CAE
    QString codAut; // the CAE
};
// The data of the voucher as the print data hold it.
DatosQR DatosQRAfip(const ComprobanteImpreso& c);
// The agency's QR text: its address with "p" = the Base64 of the JSON of the data.
QByteArray TextoQRAfip(const DatosQR& d);
// The QR step of the print data (install it with setGeneradorQR): writes the voucher's
// AUX_MV_CPTEQR row (QR picture, the agency's picture "AFIP.PNG", the company logo) in place of the
// earlier one, both in one transaction. Raises base::VbError when the row cannot be written.
void GeneraQRAfip(const ComprobanteImpreso& c);

} // namespace impresion
