#pragma once
// Article look-up by id, bar codes, supplier code or purchase price list, with the quantity ("3*")
// and lot ("12A345") prefixes and the labels printed by shop scales, which carry the article code
// with a weight, a quantity or a price.
#include "platform/ado/Ado.h"

#include <QString>
#include <memory>

namespace ModGlobal {

// The scale-label settings: the label pattern (one of the eighteen pattern names, e.g.
// "0CCCCCPPPPPP", or empty: labels are searched as they are) and the number of decimals of the
// label's price ("0" to "4"; any other value counts as 0).
struct ConfigBalanza {
    QString gPatronBalanza;
    QString gDecimalesBalanza;
};
ConfigBalanza& gBalanza();
// Reads the settings from the configuration keys "PatronBalanza" and "DecimalesBalanza".
void CargaConfiguracionBalanza();
// The divisor of a label's price for the decimals setting: 1, 10, 100, 1000 or 10000 (1 for a
// value outside 0 to 4, so a wrong setting never divides by zero).
double DivisorBalanza(const QString& decimales);

// Whether the running program is one of the suite's sales programs (the business-unit check of an
// article applies only there); never in this program.
bool& gEsProgramaVentas();

// Finds the article. See the header comment; arguments in the suite's order:
//  Codigo (in/out: on success the article's IdArticulo as a rule), Rs (receives the recordset of
//  the last statement, left open), SoloLectura, PrimeroCodigoBarra (in/out), Descripcion (out),
//  CuentaProveedor, UdBase (out, emptied at the start), ListaPrecios, Cantidad and Importe (in/out,
//  from a prefix or a label), Lote (out), TipoComprobante, AvisoUNegocio (in/out).
// Codes, accounts and price lists reach SQL only as quoted literals (apostrophes doubled).
bool ExisteArticulo(QString& Codigo, std::shared_ptr<ado::Recordset>& Rs, bool SoloLectura, bool& PrimeroCodigoBarra,
                    QString& Descripcion, const QString& CuentaProveedor, QString& UdBase, const QString& ListaPrecios,
                    double& Cantidad, double& Importe, QString& Lote, const QString& TipoComprobante, int& AvisoUNegocio);

// The scale-label decoding of step 9 alone: answers whether the code passes the label test and
// applies the pattern to Codigo, Cantidad and Importe.
// `signo` receives the label's sign (-1 for a label written with a leading "-").
bool DecodificaEtiquetaBalanza(QString& Codigo, double& Cantidad, double& Importe, const QString& patron,
                               const QString& decimales, double* signo = nullptr);

} // namespace ModGlobal
