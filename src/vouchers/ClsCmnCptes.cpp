// The settings a voucher object reads once, when its window makes it.
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/stock/Lecturas.h"

#include "data/ModConfiguracion.h"

namespace vouchers {

using namespace lectura;

ClsCmnCptes::ClsCmnCptes() {
    if (!db().Conectada()) return;
    PIVA = util().ValorMoneda(ModGlobal::Cfg(QStringLiteral("PIVA")));
    AsientosXStock = ModGlobal::Cfg(QStringLiteral("AsientosXStock")).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    const double largo = util().ValorDoble(ModGlobal::Cfg(QStringLiteral("LenDescripcion")));
    gLenDesc = largo <= 0 || largo > 32767 ? 100 : qint16(largo);
}

} // namespace vouchers
