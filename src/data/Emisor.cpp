/*
 * Resolves the issuer's printed identity in two layers and looks up the code of the final
 * work-order state. The unit's row and its own configuration keys are read first, then the outputs
 * still empty, except the point of sale, are filled from company-wide keys. The resulting VAT
 * condition goes last into the shared configuration object, so a call also changes state that
 * other code reads.
 */
#include "data/Emisor.h"
#include "base/Runtime.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "platform/inhouse/UtilidadesComunes.h"

namespace ModGlobal {

void DatosEmisorUNeg(const QString& UNegocio, QString& Nombre, QString& Cuit, QString& InicioActividades,
                     QString& IngresosBrutos, QString& CondicionIva, QString& PuntoVenta, QString& Domicilio) {
    const auto& util = inhouse::gUtil();
    auto& db = data::gBaseDatos();

    if (!UNegocio.isEmpty()) {
        std::shared_ptr<ado::Recordset> rs;
        if (db.ExisteEnTabla(QStringLiteral("v_ta_unidadNegocio"), util.CodigoFijo(UNegocio, 4), QStringLiteral("codigo"),
                             &rs, 8)) {
            Nombre = util.ValorCampo(rs->Fields()(QStringLiteral("razon_social")).Value());
            Cuit = util.ValorCampo(rs->Fields()(QStringLiteral("Cuit")).Value());
            if (!Cuit.isEmpty()) {
                // The row is searched by the fixed-width code, but the keys end in the trimmed
                // one: "   1" reads INICIO_ACTIVIDADES_UN_1. Trimming the values turns a blank
                // setting into an empty text, which lets the company-wide value replace it below.
                const QString un = UNegocio.trimmed();
                InicioActividades = Cfg(QStringLiteral("INICIO_ACTIVIDADES_UN_") + un).trimmed();
                IngresosBrutos = Cfg(QStringLiteral("INGRESOS_BRUTOS_UN_") + un).trimmed();
                CondicionIva = Cfg(QStringLiteral("CONDICIONIVA_UN_") + un).trimmed();
                Domicilio = Cfg(QStringLiteral("DOMICILIO_UN_") + un).trimmed();
            } else {
                // A unit without a CUIT of its own takes the company's identity.
                Nombre.clear();
                InicioActividades.clear();
                IngresosBrutos.clear();
                CondicionIva.clear();
                Domicilio.clear();
            }
            // Taken from the unit's row with or without a CUIT; no company-wide key stands in for
            // it.
            PuntoVenta = util.ValorCampo(rs->Fields()(QStringLiteral("PDV")).Value()).trimmed();
            db.CierraRecordset(rs);
        }
    }

    if (Nombre.isEmpty()) Nombre = Cfg(QStringLiteral("NOMBRE"));
    if (Cuit.isEmpty()) Cuit = Cfg(QStringLiteral("cuit"));
    if (CondicionIva.isEmpty()) CondicionIva = Cfg(QStringLiteral("CONDIVAEMPRESA"));
    if (InicioActividades.isEmpty()) InicioActividades = Cfg(QStringLiteral("INICIOACTIVIDADES")).trimmed();
    if (IngresosBrutos.isEmpty()) IngresosBrutos = Cfg(QStringLiteral("NROINGRESOSBRUTOS")).trimmed();
    // The separators are fixed, so street, number, floor and flat keep their places even when one
    // is blank.
    if (Domicilio.isEmpty())
        Domicilio = Cfg(QStringLiteral("CALLE")) + QStringLiteral(" ") + Cfg(QStringLiteral("NUMERO")) +
                    QStringLiteral("  ") + Cfg(QStringLiteral("PISO")) + QStringLiteral(" ") +
                    Cfg(QStringLiteral("Departamento"));

    auto& cfg = data::configuracion();
    // The text is stored before the conversion, so it is already updated if CInt raises.
    cfg.gCondicionIvaTexto = CondicionIva;
    cfg.gCondicionIva = base::CInt(CondicionIva); // raises 13 when the text is no number
}

QString EstadoFinalizado() {
    const QVariant v =
        data::gBaseDatos().DatosTabla(QStringLiteral("v_ta_status"), QStringLiteral("F"), QStringLiteral("codigoestado"),
                                      QStringLiteral("tipo"), 8, QString(), true, false);
    return inhouse::gUtil().ValorCampo(v);
}

} // namespace ModGlobal
