#pragma once
// What the position and lot window does, without the window: the stock of an article in the
// warehouse's positions (and lots), one row per balance plus the warehouse's stock without a
// position, and the quantity of one voucher line distributed over them. The window
// (FrmLoteyPosicion) shows the table and calls these steps.
//
// Until an accept writes them, Posiciones and Lotes hold the line's earlier lists, so a cancel hands
// them back unchanged. Quantities may have decimals.
#include "vouchers/lots/TablaLotes.h"

#include <QString>

namespace vouchers::lotes {

class LotePosicion {
public:
    LotePosicion();

    QString Deposito, IUNIDAD, Articulo, ArticuloDescripcion;
    bool MostrarForm = false;
    bool EsConsultaDePosicionLote = false;
    bool EsPosicion = false, EsLote = false, EsPosicionYLote = false;
    double Cantidad1 = 0;
    QString PosicionesAnteriores, LotesAnteriores;
    QString Posiciones, Lotes; // results

    QString Caption;
    TablaLotes tabla;
    int filaDeposito = -1; // the row of the warehouse's stock without a position (-1: none)
    bool Aceptado = false;

    static constexpr int kCantidad = 4;

    void CargaDatos();
    bool CmdAceptar_Click();
    void CmdCancelar_Click() { Aceptado = false; }
    QString CampoValida(int fila, int col, const QString& texto) const;
    double SumaFilas(int MenosCual) const;
    bool ValidaCantidadCantidadPedida() const;
    void ProponeAutomaticamente();
    // Toolbar: 1 copies the current quantity below, 2 sets the quantities below to 0, 3 proposes
    // again from nothing. Only the quantity column.
    void Boton(int indice, int fila, int col);
    // Enter confirmed on cell (fila, col): down the quantity column, and from its last row to the
    // accept button; with lots, the other columns move right.
    Destino TeclaEnter(int fila, int col) const;

private:
    void filasDeSaldo();
    void filaDeposito_();
    void restaura();
};

} // namespace vouchers::lotes
