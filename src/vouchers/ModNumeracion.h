#pragma once
// Numbering of vouchers from their numbering books (V_TA_CPTE), the voucher letter from the VAT
// conditions, and the numbers and sub-ledgers of accounting entries.
//
// Numbering is propose-then-claim. Obtener_Nro_Comprobante proposes a number to show the operator;
// it reserves nothing. The number a voucher is stored under is taken with ReclamaNroComprobante
// inside the transaction that stores the voucher: the book row is locked, numbers already used by
// stored vouchers are passed over and the book moves forward in the same transaction, so two
// workstations never get the same number.
//
// Column names are built from a voucher letter ("A_ULTIMO_NRO", "VenceA"); only the letters
// A, B, C, E, R, X and M build one, any other letter is refused with error 5. Every value reaches
// SQL as a bound parameter.
#include <QString>
#include <QVariant>

namespace vouchers {

// The letters a numbering book can serve.
QString LetrasValidas(); // "A,B,C,E,R,X,M"
// True for one of those letters (either case).
bool EsLetraValida(const QString& letra);

// The book of the last choice (or of the last range check), for the whole process.
qint16& gTalonario();

// The type whose books number TC: the setting "NUM_" + TC when it names a type that has numbering
// books, else TC as passed.
QString ObtieneTCNumeracion(const QString& TC);

// Proposes branch, number (8 digits) and letter of a new voucher of type TC. With
// ControlaExistentes the proposal is moved past the numbers already stored. Writes nothing.
void Obtener_Nro_Comprobante(QString& TC, QString& Sucursal, QString& Numero, QString& Letra, bool& ModificaNumeracion,
                             bool ControlaExistentes, const QString& UNegocio = QString(), bool SinAlias = false);

// Chooses the numbering book of TC: the first, in book order, that still has numbers for the
// letter, has not expired on Fecha and serves the branch asked for. The last number of a range is
// handed out; a book is used up only once its next number is past the last.
void Obtener_Nro_Comprobante_Contable(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra,
                                      bool& ModificaNumeracion, const QString& Fecha, const QString& UNegocio,
                                      QString& NroHasta);

// Whether Numero may be used in its book (letter, range, expiry). Sets gTalonario to the book whose
// range covers the number. Mensaje receives the reason when the answer is false.
bool ValidaNumeracionTalonario(const QString& TC, const QString& Sucursal, const QString& Numero, QString& Letra,
                               QString& Mensaje, const QString& Fecha = QString());

// Moves the book of TC to Numero (the number used + 1). SoloSQL: the statements are returned in SQL
// for the caller's transaction (with the control row of accounting books); otherwise the book row
// is written at once.
void ActualizaNumeracionComprobante(QString& TC, const QString& Sistema, const QString& Sucursal, const QString& Numero,
                                    QString& Letra, bool SoloSQL, QString& SQL, bool ForzarControl = false,
                                    bool NoActualizar = false);

// Claims the number of a new voucher of type TC inside the transaction the caller has begun on the
// company connection (an ado::Transaction on gBaseDatos().Conexion()) and in which it stores the voucher: chooses the book
// as Obtener_Nro_Comprobante_Contable does (Sucursal, Letra and UNegocio ask as there), locks it, passes over the numbers
// already used by stored vouchers of the type, moves the book past the number claimed, removes a stale control row of that
// number and records the control row of an accounting book. Answers true with Sucursal (4 digits), Numero (8 digits) and
// Letra set; false with the reason in Mensaje (no transaction open, every book used up, a letter no book can serve, a
// statement the database refused), after which the caller rolls its transaction back.
// MayorDeSucursal: when the book's number is taken, the number claimed is the highest one stored
// in the branch (whatever its letter) plus one, instead of the next free one (work orders generated
// from a schedule number so).
bool ReclamaNroComprobante(const QString& TC, QString& Sucursal, QString& Numero, QString& Letra, QString& Mensaje,
                           const QString& UNegocio = QString(), bool SinAlias = false, bool MayorDeSucursal = false);

// A voucher key is its branch (4 digits), number (8) and letter. For a statement that picks a
// branch's keys by parts of the key (which no index serves), the condition on the key itself that
// holds the same keys, from the branch's number `desde` on (8 digits) or the whole branch (empty):
// " AND IDCOMPROBANTE >= ?" and, below the last branch, " AND IDCOMPROBANTE < ?" (the next branch),
// their values appended to `valores`. Empty, adding nothing, for a branch that is not four digits.
QString RangoDeSucursal(const QString& sucursal, const QString& desde, QVariantList& valores);

// The letter of a sales voucher from the issuer's and the customer's VAT conditions.
QString LetraComprobante(const QString& CondIvaEmisor, const QString& CondIvaCliente);

// Whether the voucher has an accounting entry; Asiento receives "MM - NNNNNN" of the first found.
bool ExisteAsientoComprobante(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                              QString& Asiento, const QString& Cuenta = QString(), bool SinBloqueo = true);
// The register type (sub-ledger) of a voucher type, four characters; four blanks for none.
QString ObtieneTipoRegCont(const QString& TC);
// The next entry number of an operating month, period and register type, over both entry tables.
// Called inside the transaction that writes the entry, the number is held for it until the end.
// A read the database refuses (another workstation holds the entries past the lock time-out) answers
// 0; with Motivo given it is not asked about, the database's text is left there and the caller's
// operation ends with its own message; without, the operator is told once.
qint32 ValidaTCRegistraciones(const QVariant& MesOperativo, const QVariant& Periodo, const QString& TipoReg = QString(),
                              QString* Motivo = nullptr);

} // namespace vouchers
