#pragma once
// The role this program plays among the suite's voucher programs. The suite tells its programs
// apart by the executable's name; here the role is a setting of the installation (the environment
// variable AGENDA_ROL_PROGRAMA: "STOCK", "REPARTO", "PENDIENTES", "PEDIDOAFACTURA",
// "FACTURACIONAUTOMATICA" or "PRODUCCION"), none by default: this program is none of them.
#include <QString>

namespace vouchers {

enum class RolPrograma {
    Ninguno,
    MovimientosStock, // the stock-movement program
    VentasSoloReparto, // the delivery-only sales program
    CantidadesPendientes, // the pending-quantities program
    PedidoAFactura, // the order-to-invoice program
    FacturacionAutomatica, // the automatic-invoicing program
    OrdenesProduccion, // the production-order program
};

RolPrograma rolPrograma();
bool esRol(RolPrograma rol);
// Tests and tools set the role for the process; an empty text goes back to the setting.
void setRolPrograma(const QString& rol);

} // namespace vouchers
