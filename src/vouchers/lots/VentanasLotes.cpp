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

bool Muestra(CargaLotesSeries& c) {
    // A request that asks for no window accepts the loaded table as it stands.
    if (!c.MostrarForm || !muestraLotes()) return c.CmdAceptar_Click();
    return muestraLotes()(c);
}
bool Muestra(LotePosicion& c) { return muestraPosicion() ? muestraPosicion()(c) : c.CmdAceptar_Click(); }

} // namespace vouchers::lotes
