/*
 * Fills the shared settings object from the configuration store, from the user's row in
 * ta_usuarios and from the issuer of that user's business unit. Small helpers turn each stored
 * text into a flag, a trimmed text, a number or an amount, and CargaConfiguracion runs a list of
 * steps that write the results one after another. The order of the steps matters: a later step may
 * refine or replace what an earlier one stored, and the issuer is looked up by the unit that the
 * user's row supplied. The session must already hold the user's name.
 */
#include "data/Configuracion.h"
#include "base/Unica.h"
#include "data/Registro.h"
#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "data/Emisor.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QDateTime>
#include <cstdlib>
#include <functional>
#include <vector>

namespace data {

ConfiguracionNegocio& configuracion() { return base::Unica<ConfiguracionNegocio>::Obtener(); }

// The table name is cleared along with the object because the first step of CargaConfiguracion
// sets both up again from nothing; a reading through Cfg between the two runs without that name.
void resetConfiguracion() {
    base::Unica<ConfiguracionNegocio>::Liberar();
    ModGlobal::gTablaConfiguracion().clear();
}

namespace {

using ModGlobal::Cfg;

// Keys are taken as Latin-1, so the literals passed here must stay within that character set.
QString leer(const char* clave) { return Cfg(QString::fromLatin1(clave)); }
// "SI": equal to SI without regard to case (not trimmed).
bool si(const char* clave) { return leer(clave).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0; }
// Accepts blanks around the value: " si " counts as true here, while the plain si() answers false
// for it.
bool siRecortado(const char* clave) { return leer(clave).trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0; }
// True unless the trimmed value is NO.
bool noEsNo(const char* clave) { return leer(clave).trimmed().compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0; }
// False when blank or NO, true for any other value.
bool niBlancoNiNo(const char* clave) {
    const QString v = leer(clave);
    return !(v.trimmed().isEmpty() || v.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0);
}
// A missing key read as a single blank becomes an empty text here.
QString recortado(const char* clave) { return leer(clave).trimmed(); }
// The result is a qint16, so these settings have to lie between -32768 and 32767.
qint16 numero(const char* clave) { return base::CInt(base::Val(leer(clave))); }
// Colours pass through here as well as discounts; the callers that need a whole number apply CLng
// afterwards.
double moneda(const QString& texto) { return inhouse::gUtil().ValorMoneda(texto); }

} // namespace

// Writes into the existing object, so references taken earlier see the new values. On a second
// load, a step that fails keeps the value of the load before, not the default of the struct.
void CargaConfiguracion(const QString& CarpetaPrograma) {
    Q_UNUSED(CarpetaPrograma);
    auto& c = configuracion();
    auto& util = inhouse::gUtil();
    // Seeds the C generator from the clock in milliseconds, so that sequences of rand() differ
    // from one start to the next.
    std::srand(unsigned(QDateTime::currentMSecsSinceEpoch()));

    std::vector<base::Step> pasos = {
        [] { ModGlobal::gTablaConfiguracion() = QStringLiteral("ta_configuracion"); },
        [&] {
            c.gMostrarStockEnConsultas =
                util.ValorCampo(leer("MostrarStockenConsultas")).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
        },
        [&] { c.gTituloClientes = recortado("TituloClientes"); },
        [&] { c.gTituloProveedores = recortado("TituloProveedores"); },
        [&] { c.gExigeClaveConsultaLike = si("EXIGECLAVECONSULTALIKEARTICULOS"); },
        [&] { c.gUsaConsultaLike = si("UsaConsultaLike"); },
        [&] { c.gCantidadDecimales = leer("CantidadDecimales"); },
        [&] {
            // The session gets its own copy at this point; a later change to one of the two flags
            // does not reach the other.
            c.gConfidencialidad = si("SS_CONFIDENCIALIDAD");
            sesion().gConfidencialidad = c.gConfidencialidad;
        },
        [&] { c.gUsaMultiplesMonedas = si("UsaMultilesMonedas"); },
        [&] { c.gVerProforma = si("UsaFacturaProforma"); },
        [&] { c.gUsaCentroCosto = si("USACCOSTO"); },
        [&] { c.gUsaStockUdKg = si("USA_STK_STOCK_UDKG"); },
        // The user's row.
        [&] {
            // Declared outside the try so that the recordset is closed below even when reading one
            // of its fields fails.
            std::shared_ptr<ado::Recordset> rs;
            const QString sql = QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = ?");
            try {
                // The name travels as a parameter, so a quote in it cannot alter the statement.
                // Eof and Bof true together mean that no row was found.
                if (gBaseDatos().AbrirRecordset(sql, {sesion().gUsuarioSistema}, rs) && !(rs->Eof() && rs->Bof())) {
                    c.gUNegocio = util.ValorCampo(rs->Fields()(QStringLiteral("UNegocio")).Value());
                    // The user's column can withdraw the proforma but not grant it: it is read
                    // only when the company setting is on, and a null there counts as false.
                    if (c.gVerProforma)
                        c.gVerProforma = base::CBool(base::Nz(rs->Fields()(QStringLiteral("verproforma")).Value(), false));
                    // Blanks at the ends and all commas go, so "A,B,C" is kept as "ABC".
                    c.gClasePUsa = util.ValorCampo(rs->Fields()(QStringLiteral("clasepusa")).Value())
                                       .trimmed()
                                       .remove(QLatin1Char(','));
                }
            } catch (const std::exception& e) {
                // Caught inside the step, so that the closing and the default unit below still
                // run.
                qCWarning(lcData) << "datos del usuario no leídos de TA_USUARIOS:" << e.what();
            }
            if (rs) gBaseDatos().CierraRecordset(rs);
            if (c.gUNegocio.isEmpty()) c.gUNegocio = QStringLiteral("   1");
        },
        [&] { c.gUnidadM3 = recortado("UNIDADDEMEDIDA_M3"); },
        [&] { c.gUnidadBL = recortado("UNIDADDEMEDIDA_BL"); },
        [&] { c.gUnidadKG = recortado("UNIDADDEMEDIDA_KG"); },
        [&] { c.gPeriodo = numero("PERIODO"); },
        [&] { c.gRazonSocialPorUNegocio = siRecortado("RazonSocialPorUneg"); },
        [&] { c.gValidaCodigoBarra = siRecortado("VALIDACODIGOBARRA"); },
        [&] { c.gColorFondo = base::CLng(moneda(leer("CFondo"))); },
        [&] { c.gColorLetra = base::CLng(moneda(leer("CLetra"))); },
        [&] {
            // A stored 0, which is black as a colour number, therefore ends as cyan too.
            if (c.gColorFondo == 0) c.gColorFondo = kColorFondoCian;
        },
        [&] { c.gModuloOT = noEsNo("ModuloOrdenDeTrabajo"); },
        [&] { c.gVModificaCPrecio = niBlancoNiNo("V_ModificaCPrecio"); },
        [&] { c.gCModificaCPrecio = niBlancoNiNo("C_ModificaCPrecio"); },
        [&] { c.gMaderera = niBlancoNiNo("MADERERA"); },
        [&] { c.gMadTiras = recortado("MAD_TIRAS"); },
        [&] { c.gMadP2 = recortado("MAD_P2"); },
        [&] { c.gMadML = recortado("MAD_ML"); },
        [&] { c.gMadM2 = recortado("MAD_M2"); },
        [&] { c.gMadHojas = recortado("MAD_HOJAS"); },
        [&] { c.gMadMLP2 = recortado("MAD_ML_P2"); },
        [&] { c.gMadM2P2 = recortado("MAD_M2_P2"); },
        [&] { c.gMadMLM2 = recortado("MAD_ML_M2"); },
        [&] { c.gCuentaCtroDist = recortado("CuentaCtroDist"); },
        [&] { c.gMaxDto = moneda(recortado("MaxDto")); },
        [&] { c.gMaxDtoProforma = moneda(recortado("MaxDtoProforma")); },
        [&] { c.gPideClaveStockNeg = niBlancoNiNo("PideClave_StockNeg"); },
        [&] { c.gPideClaveMarkUpBase = niBlancoNiNo("PideClave_MarkUpBase"); },
        [&] { c.gPideClaveLimiteCredito = niBlancoNiNo("PideClave_LimiteCredito"); },
        [&] { c.gBloqueoActivo = si("SS_BloqueoActivo"); },
        [&] { c.gUtilizarFechaDia = si("UTILIZARFECHADIA"); },
        [&] { c.gLoteAutomaticoIng = si("AsignacionAutomaticaDeLoteING"); },
        [&] { c.gLoteAutomaticoIngOP = si("AsignacionAutomaticaDeLoteINGOP"); },
        [&] { c.gCondicionIva = numero("CONDIVAEMPRESA"); },
        // The issuer of the user's unit; its VAT condition, when it is a number, replaces the
        // company-wide one.
        [&] {
            // These texts only satisfy the call and are dropped; the result used is
            // gCondicionIvaTexto, which the next step converts.
            QString nombre, cuit, inicio, iibb, condicion, pdv, domicilio;
            try {
                ModGlobal::DatosEmisorUNeg(c.gUNegocio, nombre, cuit, inicio, iibb, condicion, pdv, domicilio);
            } catch (const base::VbError& e) {
                qCWarning(lcData) << "emisor de la unidad de negocio no leído:" << e.Number() << e.Description();
            }
        },
        [&] { c.gCondicionIva = base::CInt(c.gCondicionIvaTexto); },
        [&] {
            // Comes after both sources have been tried, so 1 applies only when the company's and
            // the issuer's values leave a 0.
            if (c.gCondicionIva == 0) c.gCondicionIva = 1;
        },
        [&] {
            // Only the blank test trims; a value such as " 500" is kept with its blank.
            c.gTopDefault = leer("Top_Default");
            if (c.gTopDefault.trimmed().isEmpty()) c.gTopDefault = QStringLiteral("1000");
        },
    };
    base::RunSteps(pasos, base::SkipSilently);
}

} // namespace data
