#pragma once
// Print data of vouchers: the rows of the work table AUX_MV_CPTE that the report layouts of a
// voucher read, written for the workstation that prints (machine name "|" user name, as the
// workstation object gives them). One call prepares one or more vouchers; the print that follows
// selects the rows by voucher key and workstation text.
//
// For each voucher, in this order: the header row with its first header note, the QR data (when a
// QR generator is installed), the task rows (or the worked hours of one task), the article rows
// with their import dispatches and lot summary, the pending lines of the origin order note
// (delivery notes, business setting "RETAIL"), the other-concept rows, the footer row with its
// first footer note, then the amount in words, the header note and the business unit's payment
// terms on every row of the voucher.
//
// Every value reaches the database as a bound value. The workstation's rows are replaced in one
// transaction, so another workstation never sees half of them and the rows of other workstations
// are never touched. A statement that fails does not stop the others: it is logged (category
// "agenda.vouchers.impresion") and the result says the data are incomplete.
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

namespace impresion {

struct ResultadoGeneracion {
    enum Estado {
        Completo, // every row was written
        Incompleto, // some statements failed (logged): the print data lack rows or values
        Fallido, // the vouchers could not be read, or the work could not be saved: nothing to print
        Rechazado, // the selection was not valid: nothing was changed
    };
    Estado estado = Completo;
    QString mensaje; // for the operator when not Completo
    int comprobantes = 0; // vouchers prepared
    int errores = 0; // statements that failed
    bool completo() const { return estado == Completo; }
    // The data can be printed (maybe with gaps the log explains).
    bool imprimible() const { return estado == Completo || estado == Incompleto; }
};

// What the print data of one voucher share, handed to the QR generator.
struct ComprobanteImpreso {
    QString TC; // the voucher type of the run, in its fixed four-character form
    QString Sucursal, Numero, Letra;
    QString IdComprobante; // Sucursal + Numero + Letra
    qint64 IdComplemento = 0;
    QString CAE; // invoices and notes ("FC", "NC", "ND"): the authorisation code
    bool EsFCE = false; // electronic credit invoice (agency codes 201-203, 206-208, 211-213)
    QString Moneda; // the currency code text ("1" when blank)
    QString ImporteEnLetras;
    QString ModoLogo; // "NO", "IZ" or "CE"
    QString Estacion; // the workstation text of the rows
    QHash<QString, QVariant> Campos; // the voucher's V_MV_CPTE row, by upper-case column name
};
using GeneradorQR = std::function<void(const ComprobanteImpreso&)>;
// Installs the step that writes the voucher's AUX_MV_CPTEQR row (none by default).
void setGeneradorQR(GeneradorQR generador);

// Prepares the print data. Selection, by the first rule that applies:
//  - ListaComprobantes (voucher numbers, "'0001000000001A','0001000000002A'" or without the
//    apostrophes): those vouchers of type TC;
//  - ListaIds (V_MV_CPTE ids, "12,13"): those vouchers, of type TC, or of their own type when TC is
//    "Todo"; an id that is not a whole number refuses the call;
//  - else the range from SucursalDesde+NumeroDesde+LetraDesde (and ComplementoDesde) to the "hasta"
//    voucher, or that one voucher when the "hasta" fields are empty.
// TC receives the type as the run used it (the fixed four-character form). FilasTitulo is the number
// of rows of each section heading (title row in the middle, spacer rows around it). IdTarea, when
// not empty, prints only that task of the voucher (no header, articles, other concepts or footer).
// NoBorrar true keeps the workstation's earlier rows.
ResultadoGeneracion GeneraAuxiliarComprobantes(QString& TC, const QString& SucursalDesde, const QString& NumeroDesde,
                                               const QString& LetraDesde, const QString& ComplementoDesde, int FilasTitulo,
                                               const QString& SucursalHasta = QString(),
                                               const QString& NumeroHasta = QString(), const QString& LetraHasta = QString(),
                                               const QString& ComplementoHasta = QString(),
                                               const QString& ListaIds = QString(),
                                               const QString& ListaComprobantes = QString(),
                                               const QString& IdTarea = QString(), const QVariant& NoBorrar = false);

// The workstation text of the print rows: machine name, "|", user name.
QString TextoEstacion();

// The plain text of a rich-text description, accents included; a text that is not rich text is
// returned as it is. The caller's variable receives the same text.
QString RestauraAcentosRtf(QString& texto);

} // namespace impresion
