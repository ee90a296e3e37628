#pragma once
// The stock procedures that need no voucher object: balances by unit, units and equivalences,
// stock voucher numbers, the lots that cover a quantity and the components of an article.
//
// Codes reach SQL bound, at the width of their column (articles, lots and serials 25, positions 15,
// warehouses and units 4, as the utility object's CodigoFijo gives them). A statement the server
// refuses has been shown to the operator by the data layer; the procedure then answers as if
// nothing was found.
#include <QList>
#include <QString>

namespace vouchers {
class GrillaCpte;
}

namespace vouchers::Stock {

// Fills the bulk (column 65, unless the article asks for an equivalence), cubic-metre (64) and
// kilogram (66) quantities of the articles grid's current row from its quantity and units.
void ActualizaColumnasStock(GrillaCpte& MSFlexGrid2);

// One entry of a lot list (the lot and the quantity taken from it) or of a component list (the
// component, its unit and quantity). Codes keep their fixed widths: 25 and 4 characters.
struct ItemStock {
    QString Codigo;
    QString Unidad;
    double Cantidad = 0;
};

// The balance of an article in a unit, in one warehouse or (blank warehouse) in all of them.
// A blank article leaves Saldo untouched; no balance row gives 0.
void ControlStock(const QString& IdDeposito, const QString& IdArticulo, const QString& Unidad, double& Saldo);

// ---- units ----
// The article's own unit, trimmed ("" when the article is unknown).
QString UnidadArticulo(const QString& IdArticulo);
// The equivalence between the base unit (blank: the article's own, written back) and UdEquiv.
// Operador "/" multiplies a base quantity by Coeficiente to give UdEquiv; "*" divides it. A row
// whose coefficient is 0 is no equivalence. For the kilogram unit (setting "UNIDADDEMEDIDA_KG"),
// when no row joins the two units, the equivalence goes through the article's own unit u: with
// 1 base = c1 u and 1 kg = c2 u, 1 base = c1 / c2 kg.
bool IdArticuloTieneEquivalencias(const QString& IdArticulo, const QString& UdEquiv, QString& Operador, QString& UdBase,
                                  double& Coeficiente, bool& SinUnidad);
// A quantity in UdBase brought into UdEquiv, rounded to four decimals (halves to even); 0 when
// the article has no equivalence between the two units.
double ConvertirCantidad(const QString& IdArticulo, QString& UdBase, double Cantidad, const QString& UdEquiv);
// A quantity in UdEquiv brought back into UdBase, unrounded; the quantity itself when there is no
// equivalence.
double ConvertirCantidadInversa(const QString& IdArticulo, QString& UdBase, double Cantidad, const QString& UdEquiv);

// ---- numbers ----
// The IdComprobante (branch 4, number 8, letter 1) of a new stock voucher as a proposal: the
// numbering book's next number, or one above the highest stored stock voucher of the type, branch
// and letter when that one is taken. Empty, with the reason in Mensaje, when the next number would
// need nine digits.
QString AsignarNumeroComprobante(const QString& TC, const QString& Sucursal, const QString& Letra,
                                 QString* Mensaje = nullptr);
// The same number claimed inside the caller's open transaction on the company connection, with the
// stored stock vouchers read under lock (a second workstation waits for this one's rows). Empty
// with the reason in Mensaje when no transaction is open, the read failed or the numbers ran out.
QString ReclamaNumeroComprobante(const QString& TC, const QString& Sucursal, const QString& Letra, QString& Mensaje);

// ---- lots and components ----
// The lots with stock of an article in a warehouse, in lot order, with the quantity to take from
// each to cover Cantidad, and a last entry without lot for what no lot covers. False (Lotes
// untouched) for the warehouse marker "ELDELGRID"; false with one uncovered entry when no lot has
// stock.
bool ArticuloTieneLotes(const QString& IdArticulo, const QString& IdDeposito, QList<ItemStock>& Lotes, double Cantidad);
// The same lots claimed inside the caller's open transaction on the company connection, their
// balances read under lock (a second posting waits for this one's rows). False with the reason in
// Mensaje when no transaction is open.
bool ReclamaLotes(const QString& IdArticulo, const QString& IdDeposito, QList<ItemStock>& Lotes, double Cantidad,
                  QString& Mensaje);
// The components of an article, followed by one empty entry; SoloVerificar only answers.
bool IdArticuloTieneInsumos(const QString& IdArticulo, QList<ItemStock>& Insumos, bool SoloVerificar);

} // namespace vouchers::Stock
