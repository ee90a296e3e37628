#pragma once
// The account-statement work table: GeneraAuxiliarCtaCte fills AUX_MAYORES (and the account list
// AUX_TMP) with the rows of one kind of statement for one workstation key, for a report to print.
//
//   accounts::ParametrosCtaCte p;
//   p.FechaDesde = "01/01/1980"; p.FechaHasta = "31/12/2050";
//   p.CuentaDesde = p.CuentaHasta = "1120100001";
//   p.Tipo = accounts::CtaCteAnalitico;
//   accounts::GeneraAuxiliarCtaCte(p);         // p.HuboError tells a failed build
//
// Kinds (Tipo): 1, 3, 17 voucher balances and pending credits; 2 ledger of entry lines; 4, 41, 42
// one balance row per account at the end date; 5 analytic statement (open items from
// QZ_RP_ANALITICOCTACTE); 6 VAT-book view; 7 collections or payments. Any other kind builds nothing.
//
// Every row a run writes carries its workstation key from its insert, and every delete and update
// is limited to that key, so two workstations building statements at once never touch each
// other's rows. Account codes, dates, sellers, the unit and the key travel as bound values. Each
// statement is checked where it runs; a failed one ends the run: the operator is told, the key's
// rows of both work tables are removed and HuboError is set.
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

namespace data {
class DB_Dll;
}

namespace accounts {

enum TipoCtaCte : int {
    CtaCteSaldos = 1,
    CtaCteMayor = 2,
    CtaCteSaldosSinPagos = 3,
    CtaCteSaldoAFecha = 4,
    CtaCteAnalitico = 5,
    CtaCteLibroIva = 6,
    CtaCteCobranzasPagos = 7,
    CtaCteSaldosConDetalle = 17,
    CtaCteSaldoAFechaVendedor = 41,
    CtaCteSaldoAFechaSinVendedor = 42,
};

struct ParametrosCtaCte {
    QString FechaDesde; // "dd/mm/yyyy"
    QString FechaHasta; // "dd/mm/yyyy": the cut-off date of the balances
    QString CuentaDesde; // first account ("" = from the smallest code)
    QString CuentaHasta; // last account ("" = no upper bound)
    int Tipo = CtaCteAnalitico;
    bool IncluyeRemitos = false;
    bool DetalleArticulos = false;
    bool DetalleCobranzas = false;
    QString Circuito = QStringLiteral("Ventas"); // "Ventas" or "Compras"
    bool MostrarProgreso = false;
    QString VendedorDesde; // in/out: adjusted as the run uses it
    QString VendedorHasta; // in/out
    bool IncluyeProforma = false; // in/out: false when proformas are not enabled
    bool HuboError = false; // out: set by a failed run, never cleared
    bool PorVencimiento = false; // modes 1, 3, 17: window on the due date
    QVariant DetalleAplicaciones; // mode 7: days of payment per row
    QString UnidadNegocio; // business unit code; "" = every unit
    // The workstation key the rows carry; empty: the login's (data::sesion().gSeccionEstacion).
    QString Clave;
    // The progress sign's three lines. When unset and MostrarProgreso is true, the program's sign.
    std::function<void(const QString&, const QString&, const QString&)> Progreso;
    // Whether the failure exit tells the operator (a caller that reports on its own turns it off).
    bool AvisaError = true;
    // After a failed run: the database's description of the failure.
    QString Error;
    // Set by the run: false when the range starts at a title account of the chart of accounts.
    bool RangoParcial = true;
};

// Fills the key's rows of AUX_MAYORES (and AUX_TMP) for the statement asked for. Answers
// !p.HuboError. Runs on the shared connection unless `db` is given.
bool GeneraAuxiliarCtaCte(ParametrosCtaCte& p, data::DB_Dll* db = nullptr);

// The workstation key of the statement rows: the login's, else machine and user in capitals
// joined by "|" (at most 50 characters).
QString ClaveEstacionCtaCte();

// Days of payment of a paying voucher (a receipt or a payment order): for each voucher it paid,
// the days between that voucher's due date and the paying voucher's ledger lines; answers the
// average over the applications, rounded half to even, and appends each application's days to
// `dias` (one decimal at most, regional decimal comma, joined by " | "). Never fails outward: a
// statement that fails is skipped.
qint64 ObtieneDiasAplicaciones(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                               QString& dias, data::DB_Dll* db = nullptr);
// The average days from `vencimiento` to the paying voucher's ledger lines (each line's due date,
// else its date). 0 without lines or with an invalid date.
double CalculaDiasPago(const QDate& vencimiento, const QString& TC, const QString& Sucursal, const QString& Numero,
                       const QString& Letra, data::DB_Dll* db = nullptr);

} // namespace accounts
