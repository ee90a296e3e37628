#include "vouchers/lots/VentanasLotes.h"

#include "vouchers/lots/CargaLotesSeries.h"
#include "vouchers/lots/LotePosicion.h"

namespace vouchers::lotes {

namespace {
MuestraLotesSeries& muestraLotes() {
    static MuestraLotesSeries f;
    return f;
}
MuestraLotePosicion& muestraPosicion() {
    static MuestraLotePosicion f;
    return f;
}
} // namespace

void setMuestraLotesSeries(MuestraLotesSeries f) { muestraLotes() = std::move(f); }
void setMuestraLotePosicion(MuestraLotePosicion f) { muestraPosicion() = std::move(f); }

bool Muestra(CargaLotesSeries& c) { return muestraLotes() ? muestraLotes()(c) : c.CmdAceptar_Click(); }
bool Muestra(LotePosicion& c) { return muestraPosicion() ? muestraPosicion()(c) : c.CmdAceptar_Click(); }

} // namespace vouchers::lotes
