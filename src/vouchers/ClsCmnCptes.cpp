// The settings a voucher object reads once, when its window makes it.
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/Lecturas.h"

#include "base/Runtime.h"
#include "data/ModConfiguracion.h"

namespace vouchers {

using namespace lectura;

ClsCmnCptes::ClsCmnCptes() {
    if (!db().Conectada()) return;
    PIVA = util().ValorMoneda(ModGlobal::Cfg(QStringLiteral("PIVA")));
    AsientosXStock = ModGlobal::Cfg(QStringLiteral("AsientosXStock")).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    // Read as an amount and taken to a whole number as the run time does (halves to even); 0, text
    // or a number out of range gives the 100 characters of a description.
    const double largo = base::RoundHalfEven(util().ValorMoneda(ModGlobal::Cfg(QStringLiteral("LenDescripcion"))), 0);
    gLenDesc = largo <= 0 || largo > 32767 ? 100 : qint16(largo);
}

} // namespace vouchers
