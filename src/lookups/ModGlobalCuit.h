#pragma once
// CUIT and CUIL checks, the CUIT document type of the company database, the totals list of the
// voucher grids and the cleaning of fixed-length field texts.
#include <QList>
#include <QString>
#include <QVariant>

namespace ModGlobal {

// True for a document type (a TA_TIPODOCUMENTO code) whose description is a CUIT or CUIL form
// ("CUIT.", "CUIT", "C.U.I.T.", "C.U.I.T", and the same for CUIL), case and surrounding blanks
// ignored. A code that is not in the table is not one.
bool EsTipoDocumentoCuit(const QString& TipoDocumento);

// True for a document type whose description is a DNI form ("D.N.I.", "D.N.I", "DNI", "DNI."),
// compared the same way.
bool EsTipoDocumentoDni(const QString& TipoDocumento);

// True when the number is acceptable for the document type: numbers of types other than CUIT and
// CUIL are not checked. A CUIT or CUIL must be exactly eleven digits once the separators ("-",
// "/", ".", blanks) are removed, and its weighted sum (5 4 3 2 7 6 5 4 3 2 1) must be a multiple of
// 11, which is the check-digit rule with its two special cases built in.
bool ValidaCuit(const QString& Cuit, const QString& TipoDocumento);

// The check digit's test alone (the separators removed as above).
bool DigitoVerificadorCuitValido(const QString& Cuit);

// The code of the first document type (in the table's order) whose description is a CUIT form,
// trimmed; "" when none. CUIL forms do not count here.
QString ObtieneTipoDocumentoCuit();

// The totals list of the voucher grids: a process-wide list of category names and totals, sized
// by its owner before it is searched.
struct EntradaTotal {
    QString Nombre;
    QString Total;
};
struct ListaTotales {
    bool Dimensionada = false;
    QList<EntradaTotal> Entradas;
    void Reinicia() {
        Dimensionada = true;
        Entradas = {EntradaTotal{}};
    }
};
ListaTotales& gListaTotales();

// Index of the first entry whose name (without Chr(255) and Chr(0), trimmed) equals the trimmed
// name, case ignored; -1 when none. On a list never sized raises error 9.
qint32 IndiceEnListaTotales(const QString& Nombre);

// The value as text without Chr(0), Chr(255) and line feeds, trimmed of blanks.
QString LimpiaTexto(const QVariant& Valor);

} // namespace ModGlobal
