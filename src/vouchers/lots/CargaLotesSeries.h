#pragma once
// What the lot and serial window does, without the window: for one article line, the identifiers
// of the units that come in (one row per unit, one lot, serial or size-colour text each) or the
// distribution of the quantity that goes out over the lots and serials with stock in the deposit.
// The window (FrmCargaLotesySeries) shows the table and calls these steps.
//
// The caller sets the public values, calls CargaDatos, shows the window and reads Series, Lotes and
// Cantidad back. Until an accept writes them, Series and Lotes hold the line's earlier lists, so a
// cancel hands the line's lists back unchanged.
#include "vouchers/lots/TablaLotes.h"

#include <QString>

namespace vouchers::lotes {

class CargaLotesSeries {
public:
    CargaLotesSeries();

    // Inputs (and Series, Lotes, Cantidad also the results).
    QString Deposito;
    bool MostrarForm = true;
    bool EsConsultaDeSerieLote = false; // outgoing goods
    bool EsSerie = false, EsLote = false, EsSerieYLote = false, EsTalle = false;
    double Cantidad = 0;
    QString Articulo, ArticuloDescripcion;
    QString SeriesAnteriores, LotesAnteriores; // entry: the line's earlier lists
    QString Series, Lotes; // outgoing in: the line's earlier quantity and lot-and-serial lists; out: the new ones
    QString SeriesExistentes, LotesExistentes; // outgoing: the lists of all lines of the article in the voucher
    bool FormatoSerieAsterisco = false; // setting "ART_FormatoSerieAsterisco"

    QString Caption;
    TablaLotes tabla;
    bool Aceptado = false;

    // Quantity too large to give one row per unit in entry mode.
    static constexpr int kMaximoFilas = 10000;

    // Loads caption, grid and earlier values (or the proposal). False, with the reason in Mensaje,
    // when the quantity cannot be entered one row per unit.
    bool CargaDatos(QString* Mensaje = nullptr);
    // Accept (button or F2): true when the lists were written and the window may hide.
    bool CmdAceptar_Click();
    void CmdCancelar_Click() { Aceptado = false; }

    // The check of a typed value: empty accepts it, otherwise the message that refuses it.
    QString CampoValida(int fila, int col, const QString& texto) const;
    void CompletaTodoIgual();
    double SumaFilas(int MenosCual) const;
    // Toolbar: copy the current cell's text below it, or blank the cells below it.
    void LlenarDesde(int fila, int col);
    void BlanquearDesde(int fila, int col);
    void ProponeAutomaticamente();

    int columnaCantidad() const { return EsConsultaDeSerieLote ? 3 : 1; }
    // Enter confirmed on cell (fila, col): entry mode walks down its one column and stays on the
    // last row; going out, an article without serials walks down the quantities and one with
    // serials stays on its cell; an article with lots and serials moves right first.
    Destino TeclaEnter(int fila, int col) const;

private:
    void cargaSalidas();
    QString lista(int col) const;
};

} // namespace vouchers::lotes
