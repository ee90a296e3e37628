/*
 * Works out the role of the running program: a text fixed within the process wins over the
 * environment variable, and the choice is made anew on each query, so a change in either shows at
 * once.
 */
#include "vouchers/RolPrograma.h"

#include <optional>

namespace vouchers {

namespace {

std::optional<QString>& fijado() {
    static std::optional<QString> r;
    return r;
}

// Case and surrounding blanks don't count, so " stock " gives MovimientosStock; an empty or
// unknown text gives Ninguno without any error.
RolPrograma desdeTexto(const QString& t) {
    const QString r = t.trimmed().toUpper();
    if (r == QLatin1String("STOCK")) return RolPrograma::MovimientosStock;
    if (r == QLatin1String("REPARTO")) return RolPrograma::VentasSoloReparto;
    if (r == QLatin1String("PENDIENTES")) return RolPrograma::CantidadesPendientes;
    if (r == QLatin1String("PEDIDOAFACTURA")) return RolPrograma::PedidoAFactura;
    if (r == QLatin1String("FACTURACIONAUTOMATICA")) return RolPrograma::FacturacionAutomatica;
    if (r == QLatin1String("PRODUCCION")) return RolPrograma::OrdenesProduccion;
    return RolPrograma::Ninguno;
}

} // namespace

RolPrograma rolPrograma() { return desdeTexto(fijado() ? *fijado() : qEnvironmentVariable("AGENDA_ROL_PROGRAMA")); }

bool esRol(RolPrograma rol) { return rolPrograma() == rol; }

void setRolPrograma(const QString& rol) {
    if (rol.isEmpty()) fijado().reset();
    else fijado() = rol;
}

} // namespace vouchers
