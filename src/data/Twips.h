#pragma once
// The data layer and the windows convert twips and pixels with the runtime's one conversion.
#include "base/Twips.h"

namespace data {
using base::PixelesATwips;
using base::PuntosPorPulgada;
using base::TwipsAPixeles;
using base::TwipsPorPixel;
} // namespace data
