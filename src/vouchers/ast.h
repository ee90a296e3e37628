#pragma once
// The accounting module: the levels of the chart of accounts, the tax and discount accounts of
// receipts and payment orders, the payment means of an account, and the print of an accounting
// entry.
#include <QString>
#include <array>

namespace ast {

// Width in digits of each level of the chart (index 1 to 6: Capitulo, SubCapitulo, Rubro,
// SubRubro, Cuenta, SubCuenta); 0 for a level the plan does not use. Index 0 is not used.
std::array<qint16, 7>& gDigitosNivel();
// Position of the last digit of each level in an account code (index 1 to 6).
std::array<qint16, 7>& gFinNivel();

// Reads the six level widths from the configuration into gDigitosNivel.
void CargaDigitosPlanCuentas();
// Reads the six widths again and stores where each level ends into gFinNivel.
void CargaDigitosAcumPlanCuentas();

// The IVA, gross-income and income-tax retention accounts and the discount account of a
// collection receipt (EsCobranza) or a payment order, from TA_CUENTASIVA and the configuration.
void CuentaIVADF(QString& CuentaRetIVA, QString& CuentaRetIB, QString& CuentaRetGanancias, QString& CuentaDescuento,
                 bool EsCobranza);

// Payment means of an account of MA_CUENTAS. Shape A (cash, cheque, card) looks the account up by
// CodigoCuenta first; shape B (bank, deferred cheque, debit) by ValorOpcional first and hands back
// the account's main code. Each answers whether the account is of that means and gives its
// description.
bool ValidaCuentaEF(QString& ValorOpcional, QString& DescripcionCuenta, QString& CodigoCuenta);
bool ValidaCuentaCH(QString& ValorOpcional, QString& DescripcionCuenta, QString& CodigoCuenta);
bool ValidaCuentaTJ(QString& ValorOpcional, QString& DescripcionCuenta, QString& CodigoCuenta);
bool ValidaCuentaBC(QString& ValorOpcional, QString& CodigoCuenta, QString& NoUsado, QString& DescripcionCuenta);
bool ValidaCuentaDC(QString& ValorOpcional, QString& CodigoCuenta, QString& NoUsado, QString& DescripcionCuenta);
bool ValidaCuentaDB(QString& ValorOpcional, QString& CodigoCuenta, QString& NoUsado, QString& DescripcionCuenta);

// The record-selection formula of an accounting entry: every entry of the voucher when Periodo is
// 0, else the one entry of that period, operating month and number. Values are written as
// formula literals; month and entry number must be whole numbers (error 13 otherwise).
QString SeleccionAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                         const QString& MesOperativo, const QString& NumeroAsiento, const QString& Periodo);

// Prints one accounting entry through the report-print component: "Asientos", "Asientos_80mm"
// (ticket printer) or "AsientoCCosto" with its cost-centre sub-report, to the screen or the
// printer. Errors of the component reach the caller.
void ImprimeAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                    const QString& MesOperativo, const QString& NumeroAsiento, const QString& Periodo, bool CentroCosto,
                    bool Pantalla, bool Ticket80mm);

} // namespace ast
