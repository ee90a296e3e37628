#pragma once
// Print data of collection receipts and payment orders, kitchen and bar tickets, report export to
// files and the mail HTML: the services the voucher printing and the messaging call.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace recibos {

struct ResultadoRecibo {
    bool ok = false;
    QString mensaje; // for the operator when not ok
};

// ------------------------------------------------------------------ receipt print data

// Replaces the workstation's rows of AUX_MV_CPTE (USUARIO = the login's workstation key) with the
// print lines of one receipt ("CB", "CBCT", "CBFP") or payment order ("PG", "OPG", "PGFP") and
// fills Formulas with the report formulas that carry its totals (position 0 keeps the caller's
// entry, positions 1 to 12 are the formulas). Every value reaches the database bound. The rows are
// written in one transaction: a statement the database refuses stops the build, nothing of it
// stays in the work table and the result says so.
ResultadoRecibo GeneraAuxiliarRecibo_PagoCobranza(const QString& TC, const QString& Sucursal, const QString& Numero,
                                                  const QString& Letra, const QString& Cuenta, QStringList& Formulas,
                                                  int& CopiasPorPagina, int& LineasPorRecibo);

// The workstation key of the receipt rows (the login state's, or the same rule when the login did
// not set it: machine and user names in capitals joined by "|", at most 50 characters).
QString ClaveEstacionRecibos();

// The retention-account checks: the code itself when MA_CUENTAS holds it with the payment means
// "RI" (IVA), "RG" (Ganancias), "RB" (IIBB) or "RO" (other), else empty text. An empty code gives
// empty text without a query. A failing query raises.
QString EsCuentaRetencionIVA(const QString& Codigo);
QString EsCuentaRetencionGanancias(const QString& Codigo);
QString EsCuentaRetencionIIBB(const QString& Codigo);
QString EsCuentaRetencionOtra(const QString& Codigo);

// The path of a temporary file in the private temporary folder, inside a folder of its own made
// for this call, so that no two calls share a path and no earlier file is ever deleted. Archivo is
// the visible name without extension (only its file-name part is used); empty gives the hours,
// minutes and seconds of the workstation clock ("153012"). Extension gets its leading "." when it
// lacks one (the caller's text too). Nothing exists at the returned path.
QString ArchivoTemporal(const QString& Archivo, QString& Extension);
QString ArchivoTemporal(const QString& Archivo, const QString& Extension);

// ------------------------------------------------------------------ kitchen and bar tickets

// A record of "Comanderas.cfg": 910 bytes, fixed-width fields in the Windows Latin code page.
struct RegistroComandera {
    static constexpr int Largo = 910;
    QString Estacion; // "MACHINE|USER"
    QString Comandera; // the printer's name
    QString Puerto; // "COM3", as stored (padding included)
    QString Campo4;
    QString ImprimeEncabezado1;
    QString Encabezado1;
    QString ImprimeEncabezado2;
    QString Encabezado2;
    QString ImprimeNumero;
    QString ImprimeCliente;
    QString ImprimePie;
    QString Pie;
    QString Campo13, Campo14, Campo15;
    QString DetalleEnDosLineas;
    QString Campo17;

    // The port number: Puerto without "COM" (any case), as an integer (0 when none).
    int NumeroPuerto() const;
    // Reads one record from its 910 bytes (fields without their padding of blanks and NULs, except
    // Puerto, which keeps its stored form).
    static RegistroComandera DesdeBytes(const QByteArray& registro);
    // The 910 bytes of the record (tests and tools write files with it).
    QByteArray Bytes() const;
};

// The one reader of "Comanderas.cfg" (in the data folder): the first record of this workstation
// (machine name "|" user name, without regard to case) whose printer name is not empty and equals
// Comandera (any name when Comandera is empty). The file is read, never held open for writing; a
// missing file is created empty. Never reports an error: a file that cannot be read finds nothing.
bool BuscaComandera(const QString& Comandera, RegistroComandera* encontrado = nullptr);
// The kitchen printer check: on success Existe becomes true and the record stays loaded in the
// shared RegistroComanderaActual(); otherwise Existe is left as it was.
void ExisteComandera(bool& Existe, const QString& NombreComandera);
bool ExisteComandera(const QString& NombreComandera);
RegistroComandera& RegistroComanderaActual();
// The path of "Comanderas.cfg".
QString ArchivoComanderas();

// What a ticket prints, read from the database by ImprimeEnComandera.
struct ItemTicket {
    QString Descripcion;
    QVariant Cantidad, CantidadPreparada, CantidadAFacturar; // Null reads 0
    double Importe = 0; // unit amount
    QVariant Pesable; // Null: the article is missing
    QString TalleDefault; // "C" kitchen, "B" bar
    double CantidadPesada = 0; // the weighed quantity of an article sold by weight (CANT_KG)
};
struct ComprobanteTicket {
    QString TC, IdComprobante;
    QString Mesa; // transporte
    QString Mozo; // the waiter's name
    QString Cliente; // Nombre
    double Importe = 0;
    // company data for the default headings
    QString Empresa, Calle, NumeroCalle, Localidad;
};

// The ticket's bytes, in the Windows Latin code page: a pure function of the printer's record, the
// voucher, its items and the workstation clock. A partial ticket (Cocina or Barra) prints only the
// items of its station with something left to prepare (more than 0), without amounts.
QByteArray ArmaTicket(const RegistroComandera& registro, const ComprobanteTicket& cpte, const QList<ItemTicket>& items,
                      bool Cocina, bool Barra, const QDateTime& ahora);
// The price line of a full ticket, Ancho characters wide.
QString FormatoLineaPrecio(const QString& Descripcion, double Importe, double Ancho);

// Where the ticket's bytes go: the serial port of the record. The default opens the port by
// number ("/dev/ttyS<n-1>", or the device named by AGENDA_COMANDERA_COM<n>), writes every byte and
// waits until they are written before closing. Answers false when the port could not be opened or
// written. Tests replace it.
using EscritorSerie = std::function<bool(int puerto, const QByteArray& bytes)>;
void setEscritorSerie(EscritorSerie escritor); // empty restores the default
// The device path the default writer opens for a port number.
QString DispositivoPuerto(int puerto);
// Writes bytes to a serial device at 9600 baud, 8 data bits, no parity, 1 stop bit, waiting until
// every byte is written. Answers whether it could.
bool EscribeEnPuertoSerie(const QString& dispositivo, const QByteArray& bytes);

// Prints an order as a ticket on the kitchen printer the destination word names ("Comandera : X").
// A missing record, a port that cannot be opened and a voucher that cannot be read are told to
// the operator; the answer says whether the ticket was sent.
bool ImprimeEnComandera(const QString& TC, const QString& IdComprobante, const QString& Destino, bool SoloCocina,
                        bool SoloBarra);

// ------------------------------------------------------------------ report export

// Writes the report file Reporte (its data already prepared) to Destino in the export format
// Formato (31: PDF). ExportarArchivo asks the operator about each failure; ExportarReporte passes
// over them silently and leaves the first one's description in `causa` when given. Both answer
// whether the file was written; a missing report shows "No se encontró el Reporte: " and writes
// nothing.
bool ExportarArchivo(const QString& Reporte, const QString& Destino, long Formato);
bool ExportarReporte(const QString& Reporte, const QString& Destino, long Formato, QString* causa = nullptr);

// ------------------------------------------------------------------ mail HTML

// Text the operator typed, made safe to stand inside HTML: "&", "<" and ">" escaped.
QString EscapaHtml(const QString& Texto);
// A text as a minimal HTML document for a mail body: "<HTML><BODY>", the text with each carriage
// return replaced by "<BR>" (Texto receives the replaced text), "</BODY></HTML>". The text is taken
// as HTML: callers escape what the operator typed with EscapaHtml where it enters, so the program's
// own markup (a prepared page, a budget link) passes unchanged.
QString TextoAHtml(QString& Texto);
// A Windows colour number ("255") as HTML "#RRGGBB"; only the lowest 24 bits count. A text that is
// no whole number gives empty text.
QString ColorAHtml(const QString& Texto);
// Writes the mail style sheet "Style_VeveDARU.css" into Carpeta (created when missing), replacing
// any earlier one, with a row class per classification colour; rows with a colour that is no number
// are skipped. Answers whether the file was written.
bool GenerarEstiloMail(const QString& Carpeta);
// The mail's own private folder for its style sheet (inside the private temporary folder), apart
// from the folder of the state history, which writes a sheet of the same name.
QString CarpetaEstiloMail();

} // namespace recibos
