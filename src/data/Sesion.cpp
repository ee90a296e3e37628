#include "data/Sesion.h"

namespace data {

Sesion& sesion() {
    static Sesion s;
    return s;
}

void resetSesion() { sesion() = Sesion(); }

} // namespace data
