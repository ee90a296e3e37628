#pragma once
// How the lot requests show the lot windows: a replaceable step per window that shows the loaded
// table modally and answers whether the operator accepted. The program installs the Qt windows
// (FrmCargaLotesySeries, FrmLoteyPosicion); tests install their own operator. Without one, or when
// the lot request asks for no window (MostrarForm false), the loaded table is accepted as it stands
// (CmdAceptar_Click).
#include <functional>

namespace vouchers::lotes {

class CargaLotesSeries;
class LotePosicion;

using MuestraLotesSeries = std::function<bool(CargaLotesSeries&)>;
using MuestraLotePosicion = std::function<bool(LotePosicion&)>;

void setMuestraLotesSeries(MuestraLotesSeries f);
void setMuestraLotePosicion(MuestraLotePosicion f);
// Shows the window (or accepts unseen without one installed); answers whether the lists were
// accepted.
bool Muestra(CargaLotesSeries& c);
bool Muestra(LotePosicion& c);

// Installs the program's Qt windows.
void InstalaVentanasLotes();

} // namespace vouchers::lotes
