// The captions raw database names read as on screen, and the texts that already are captions and
// stay exactly as given.
#include "ui/Rotulos.h"

#include <gtest/gtest.h>

namespace rotulostest {

TEST(Rotulos, RawNamesReadAsSpanishCaptions) {
    const struct {
        const char* nombre;
        const char* rotulo;
    } casos[] = {
        // names of this database's tables and views, any letter case, schema or brackets
        {"Vt_Clientes", "Clientes"},
        {"VT_CLIENTES", "Clientes"},
        {"vt_proveedores", "Proveedores"},
        {"dbo.VT_CLIENTES", "Clientes"},
        {"[V_TA_TECNICOS]", "Técnicos"},
        {"V_MA_MANTENIMIENTOS", "Mantenimientos"},
        {"V_TA_STATUS", "Estados"},
        {"MA_CUENTAS", "Cuentas"},
        {"V_MA_ARTICULOS", "Artículos"},
        {"TA_CODIGOSPOSTALES", "Códigos postales"},
        // columns
        {"RAZON_SOCIAL", "Razón social"},
        {"razon_social", "Razón social"},
        {"CODIGO", "Código"},
        {"Codigo", "Código"},
        {"NUMERO_DOCUMENTO", "Número de documento"},
        {"FECHA", "Fecha"},
        {"CUIT", "CUIT"},
        {"Cuit", "CUIT"},
        {"DESCRIPCION", "Descripción"},
        {"Nombre_y_Apellido", "Nombre y apellido"},
        {"TELEFONO", "Teléfono"},
        {"CondicionIva", "Condición de IVA"},
        {"HorasEstimadas", "Horas estimadas"},
        {"CODIGOESTADO", "Código de estado"},
        {"MAIL", "E-mail"},
        // the general rule: prefixes go, words split at underscores and case changes, accents,
        // sentence case, acronyms in capitals
        {"IdTecnico", "Código de técnico"},
        {"IDTAREA", "Código de tarea"},
        {"IDVENDEDOR", "Código de vendedor"},
        {"FhEntrega", "Fecha de entrega"},
        {"FHPRESENTACION", "Fecha de presentación"},
        {"NroFactura", "Número de factura"},
        {"ValorHora2", "Valor hora 2"},
        {"TProxMantenimiento1", "T próximo mantenimiento 1"},
        {"V_TA_MOTIVOS_VENTA", "Motivos venta"},
        {"MA_CLIENTES_SUCURSALES", "Clientes sucursales"},
        {"ULTIMA_MODIFICACION", "Última modificación"},
        {"ALICUOTA_IVA", "Alícuota IVA"},
        {"LOCALIDAD", "Localidad"},
        {"ID", "ID"},
        // texts that already read as captions stay exactly as given
        {"Consulta de Comprobantes", "Consulta de Comprobantes"},
        {"Nombre y Apellido", "Nombre y Apellido"},
        {"Técnicos", "Técnicos"},
        {"Cuentas", "Cuentas"},
        {"Tareas", "Tareas"},
        {"Consulta", "Consulta"},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ui::RotuloLegible(QString::fromUtf8(c.nombre)).toStdString(), std::string(c.rotulo)) << c.nombre;
}

} // namespace rotulostest
