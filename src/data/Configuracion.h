#pragma once
// The business settings: switches and values of the configuration store and of the logged-in
// user's row in ta_usuarios, read once at start-up (CargaConfiguracion) into one process-wide
// object that the rest of the program consults instead of querying the database again. Changes to
// these keys take effect at the next start.
#include <QColor>
#include <QString>
#include <QtGlobal>

namespace data {

struct ConfiguracionNegocio {
    bool gMostrarStockEnConsultas = false; // "MostrarStockenConsultas"
    QString gTituloClientes; // "TituloClientes"
    QString gTituloProveedores; // "TituloProveedores"
    bool gExigeClaveConsultaLike = false; // "EXIGECLAVECONSULTALIKEARTICULOS"
    bool gUsaConsultaLike = false; // "UsaConsultaLike"
    QString gCantidadDecimales; // "CantidadDecimales", raw (" " when missing)
    bool gConfidencialidad = false; // "SS_CONFIDENCIALIDAD" (also copied to the session)
    bool gUsaMultiplesMonedas = false; // "UsaMultilesMonedas"
    bool gVerProforma = false; // "UsaFacturaProforma", then the user's verproforma
    bool gUsaCentroCosto = false; // "USACCOSTO"
    bool gUsaStockUdKg = false; // "USA_STK_STOCK_UDKG"
    QString gUNegocio; // the user's business unit, "   1" when none
    QString gClasePUsa; // the user's clasepusa without commas
    QString gUnidadM3; // "UNIDADDEMEDIDA_M3"
    QString gUnidadBL; // "UNIDADDEMEDIDA_BL"
    QString gUnidadKG; // "UNIDADDEMEDIDA_KG"
    qint16 gPeriodo = 0; // "PERIODO"
    bool gRazonSocialPorUNegocio = false; // "RazonSocialPorUneg"
    bool gValidaCodigoBarra = false; // "VALIDACODIGOBARRA"
    qint32 gColorFondo = 0xFFFFFF; // "CFondo" (BGR); 16776960 (cyan) when 0
    qint32 gColorLetra = 0; // "CLetra" (BGR)
    bool gModuloOT = false; // "ModuloOrdenDeTrabajo": true unless "NO"
    bool gVModificaCPrecio = false; // "V_ModificaCPrecio"
    bool gCModificaCPrecio = false; // "C_ModificaCPrecio"
    bool gMaderera = false; // "MADERERA"
    QString gMadTiras; // "MAD_TIRAS"
    QString gMadP2, gMadML, gMadM2, gMadHojas, gMadMLP2, gMadM2P2, gMadMLM2; // "MAD_P2" ... "MAD_ML_M2"
    QString gCuentaCtroDist; // "CuentaCtroDist"
    double gMaxDto = 0; // "MaxDto"
    double gMaxDtoProforma = 0; // "MaxDtoProforma"
    bool gPideClaveStockNeg = false; // "PideClave_StockNeg"
    bool gPideClaveMarkUpBase = false; // "PideClave_MarkUpBase"
    bool gPideClaveLimiteCredito = false; // "PideClave_LimiteCredito"
    bool gBloqueoActivo = false; // "SS_BloqueoActivo"
    bool gUtilizarFechaDia = false; // "UTILIZARFECHADIA"
    bool gLoteAutomaticoIng = false; // "AsignacionAutomaticaDeLoteING"
    bool gLoteAutomaticoIngOP = false; // "AsignacionAutomaticaDeLoteINGOP"
    qint16 gCondicionIva = 0; // "CONDIVAEMPRESA", then the issuer's; 1 when 0
    QString gCondicionIvaTexto; // the issuer's VAT condition as text (DatosEmisorUNeg)
    QString gTopDefault; // "Top_Default", "1000" when blank
};

// The process-wide settings; tests put them back with resetConfiguracion (which also blanks the
// configuration table name).
ConfiguracionNegocio& configuracion();
void resetConfiguracion();

// The colours the suite stores (these settings, states, priorities, menus) are Windows colour
// numbers: 0x00BBGGRR.
inline QColor ColorWindows(qint64 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// Start-up colours before the load: black text on white.
constexpr qint32 kColorFondoCian = 16776960;

// Loads every setting. CarpetaPrograma is accepted and not used (no setting depends on it). Every
// step runs with errors ignored: a step that fails leaves its setting as it was.
void CargaConfiguracion(const QString& CarpetaPrograma = QString());

} // namespace data
