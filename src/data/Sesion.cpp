/*
 * Hands out and releases the one Sesion held by base::Unica.
 */
#include "data/Sesion.h"
#include "base/Unica.h"

namespace data {

Sesion& sesion() { return base::Unica<Sesion>::Obtener(); }

void resetSesion() { base::Unica<Sesion>::Liberar(); }

} // namespace data
