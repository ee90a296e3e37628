// The configuration store and the business settings loaded at start-up.
#include "ServiciosFixture.h"
#include "data/Configuracion.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include <functional>
#include <gtest/gtest.h>

using namespace ModGlobal;

namespace servicios {
namespace {

// Checks how single keys are read and saved, and how CargaConfiguracion turns them into the
// settings held by data::configuracion(). Cfg and GrabaDfg work on the main database, and CfgQZ
// and GrabaCfgQZ on the statistics one. The tests put or remove rows, load, and look at the
// result. Loaded settings are shared, so tests that load more than once call resetConfiguracion
// before each new load. The connection has to be open, since a closed one answers with empty text.
class ConfiguracionTest : public ServiciosFixture {};

TEST_F(ConfiguracionTest, ClaveAusenteEsUnBlancoYConexionCerradaEsVacio) {
    QString aux = QStringLiteral("previo");
    // With the connection closed the answer is an empty text, unlike the single blank for a
    // missing key once it is open. Callers can tell the two apart.
    EXPECT_EQ(Cfg(QStringLiteral("NoExiste"), aux), QString());
    EXPECT_EQ(aux, QStringLiteral("previo")) << "closed connection leaves the auxiliary argument alone";

    abre();
    EXPECT_EQ(Cfg(QStringLiteral("NoExiste"), aux), QStringLiteral(" "));
    // With an open connection a missing key does clear the auxiliary argument, so an old text in
    // it does not pass for a stored one.
    EXPECT_EQ(aux, QString());
    EXPECT_EQ(CfgAux(QStringLiteral("NoExiste")), QStringLiteral(" "));
    EXPECT_EQ(Cfg(QStringLiteral("  separadorhora ")), QStringLiteral(":")) << "keys are trimmed and case is ignored";
    // The name is in capitals here and in lower case after CargaConfiguracion, as the test of the
    // empty table shows. Compare it without regard to case.
    EXPECT_EQ(gTablaConfiguracion(), QStringLiteral("TA_CONFIGURACION"));
    EXPECT_EQ(mensajes(), 0);
}

TEST_F(ConfiguracionTest, TemaEnBlancoEsUno) {
    abre();
    // THEME has a default of its own: a missing row and a row of blanks both answer "1", where
    // other keys answer a single blank.
    quitaClave(QStringLiteral("THEME"));
    EXPECT_EQ(Cfg(QStringLiteral("theme")), QStringLiteral("1"));
    ponClave(QStringLiteral("THEME"), QStringLiteral("  "));
    EXPECT_EQ(Cfg(QStringLiteral("Theme")), QStringLiteral("1"));
    ponClave(QStringLiteral("THEME"), QStringLiteral("3"));
    EXPECT_EQ(Cfg(QStringLiteral("THEME")), QStringLiteral("3"));
}

TEST_F(ConfiguracionTest, GrabaDfgGuardaEnMayusculasYConservaElAuxiliar) {
    abre();
    // Key and value are both trimmed and the key goes to capitals, so " 30 " is stored as "30".
    // The query below looks the key up in lower case and still finds it, then returns the stored
    // spelling.
    ASSERT_TRUE(GrabaDfg(QStringLiteral("  minutosAgendaX "), QStringLiteral(" 30 "), QStringLiteral("minutos")));
    EXPECT_EQ(valor(QStringLiteral("SELECT Clave FROM TA_CONFIGURACION WHERE Clave = 'minutosagendax'")).toString(),
              QStringLiteral("MINUTOSAGENDAX"));
    QString aux;
    EXPECT_EQ(Cfg(QStringLiteral("MinutosAgendaX"), aux), QStringLiteral("30"));
    EXPECT_EQ(aux, QStringLiteral("minutos"));

    // New value without an auxiliary one: the auxiliary value stays; the key written with blanks
    // around it still finds its row.
    ASSERT_TRUE(GrabaDfg(QStringLiteral(" MinutosAgendaX"), 45));
    EXPECT_EQ(Cfg(QStringLiteral("MINUTOSAGENDAX"), aux), QStringLiteral("45"));
    EXPECT_EQ(aux, QStringLiteral("minutos"));
    // One row: the second save updated the first instead of adding another, in spite of the blank
    // before the key.
    EXPECT_EQ(cuenta(QStringLiteral("TA_CONFIGURACION"), QStringLiteral("Clave = 'MINUTOSAGENDAX'")), 1);
    // The group stored when the caller gives none.
    EXPECT_EQ(valor(QStringLiteral("SELECT Grupo FROM TA_CONFIGURACION WHERE Clave = 'MINUTOSAGENDAX'")).toString(),
              QStringLiteral("DATOS"));

    // Without trimming the value keeps its blanks.
    ASSERT_TRUE(
        GrabaDfg(QStringLiteral("MinutosAgendaX"), QStringLiteral(" 5 "), QString(), false, QStringLiteral("DATOS"), false));
    EXPECT_EQ(Cfg(QStringLiteral("MinutosAgendaX")), QStringLiteral(" 5 "));

    // The last argument deletes the row, so the value passed does not matter. Reading the key
    // afterwards gives the single blank of a missing one.
    ASSERT_TRUE(
        GrabaDfg(QStringLiteral("MinutosAgendaX"), QString(), QString(), false, QStringLiteral("DATOS"), true, true));
    EXPECT_EQ(Cfg(QStringLiteral("MinutosAgendaX")), QStringLiteral(" "));
    // Deleting a key that has no row adds none.
    GrabaDfg(QStringLiteral("OtraClaveX"), QStringLiteral("1"), QString(), false, QStringLiteral("DATOS"), true, true);
    EXPECT_EQ(cuenta(QStringLiteral("TA_CONFIGURACION"), QStringLiteral("Clave = 'OTRACLAVEX'")), 0);
}

TEST_F(ConfiguracionTest, ApostrofesEnClavesYValoresNoCambianLaSentencia) {
    abre();
    ASSERT_TRUE(GrabaDfg(QStringLiteral("EMAIL_FIRMA"), QStringLiteral("D'Angelo y Cía."), QStringLiteral("l'aux")));
    QString aux;
    EXPECT_EQ(Cfg(QStringLiteral("EMAIL_FIRMA"), aux), QStringLiteral("D'Angelo y Cía."));
    EXPECT_EQ(aux, QStringLiteral("l'aux"));
    // The second argument is compared with the stored value, so its apostrophe has to be handled
    // as well as the one in the key.
    EXPECT_EQ(CfgAux(QStringLiteral("EMAIL_FIRMA"), QStringLiteral("D'Angelo y Cía.")), QStringLiteral("l'aux"));
    // A key made to widen the condition finds nothing.
    EXPECT_EQ(Cfg(QStringLiteral("x' OR '1'='1")), QStringLiteral(" "));
    EXPECT_EQ(mensajes(), 0);
}

TEST_F(ConfiguracionTest, CfgAuxRestringePorValor) {
    abre();
    // Sets the auxiliary text directly, leaving the value as the fixture has it; the test reads
    // that value back instead of assuming it.
    sql(QStringLiteral("UPDATE TA_CONFIGURACION SET ValorAux = 'kilos' WHERE Clave = 'UNIDADDEMEDIDA_KG'"));
    const QString v = Cfg(QStringLiteral("UNIDADDEMEDIDA_KG"));
    EXPECT_EQ(CfgAux(QStringLiteral("UnidadDeMedida_KG")), QStringLiteral("kilos"));
    EXPECT_EQ(CfgAux(QStringLiteral("UnidadDeMedida_KG"), v), QStringLiteral("kilos"));
    // The key exists, but not with this value, so the answer is the blank of a missing row.
    EXPECT_EQ(CfgAux(QStringLiteral("UnidadDeMedida_KG"), v + QStringLiteral("X")), QStringLiteral(" "));
}

TEST_F(ConfiguracionTest, GemelosEstadisticosTrabajanEnLaBaseDeEstadisticas) {
    abre();
    // Both databases have a table of this name. The key is found in the statistics one and is
    // missing in the main one, which shows that the two functions do not share rows.
    EXPECT_EQ(CfgQZ(QStringLiteral("TimeOut")), QStringLiteral("90"));
    EXPECT_EQ(Cfg(QStringLiteral("TimeOut")), QStringLiteral(" "));
    // A non-empty auxiliary value is stored trimmed even without trimming.
    ASSERT_TRUE(GrabaCfgQZ(QStringLiteral("ultimaSync"), QStringLiteral(" 2024 "), QStringLiteral("  nota  "), false,
                           QStringLiteral("DATOS"), false));
    QString aux;
    EXPECT_EQ(CfgQZ(QStringLiteral("ULTIMASYNC"), aux), QStringLiteral(" 2024 "));
    EXPECT_EQ(aux, QStringLiteral("nota"));
    EXPECT_EQ(dbs->count(dbs->statistics(), QStringLiteral("TA_CONFIGURACION"), QStringLiteral("Clave = 'ULTIMASYNC'")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("TA_CONFIGURACION"), QStringLiteral("Clave = 'ULTIMASYNC'")), 0);
    EXPECT_EQ(CfgQZ(QStringLiteral("Theme")), QStringLiteral("1"));

    // The group given is stored, on either database.
    ASSERT_TRUE(GrabaCfgQZ(QStringLiteral("TimeOut"), 120, QString(), false, QStringLiteral("BaseDeDatos")));
    EXPECT_EQ(dbs->scalar(dbs->statistics(), QStringLiteral("SELECT Grupo FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'"))
                  .toString(),
              QStringLiteral("BaseDeDatos"));
    EXPECT_EQ(CfgQZ(QStringLiteral("TimeOut")), QStringLiteral("120"));
    ASSERT_TRUE(GrabaDfg(QStringLiteral("ClaveDeGrupo"), QStringLiteral("1"), QString(), true, QStringLiteral("AGENDA")));
    EXPECT_EQ(valor(QStringLiteral("SELECT Grupo FROM TA_CONFIGURACION WHERE Clave = 'CLAVEDEGRUPO'")).toString(),
              QStringLiteral("AGENDA"));
    // The fourth argument, true in the call above, is stored in this column.
    EXPECT_TRUE(valor(QStringLiteral("SELECT PoliticaNegocio FROM TA_CONFIGURACION WHERE Clave = 'CLAVEDEGRUPO'")).toBool());
}

TEST_F(ConfiguracionTest, TablaVaciaDaLosValoresPorDefecto) {
    // Emptied before loading, so that every setting checked below is the one given for a missing
    // key.
    sql(QStringLiteral("DELETE FROM TA_CONFIGURACION"));
    abre();
    data::CargaConfiguracion();
    const auto& c = data::configuracion();
    EXPECT_EQ(gTablaConfiguracion(), QStringLiteral("ta_configuracion"));
    // The one switch here that is on without a row; the others start off.
    EXPECT_TRUE(c.gModuloOT);
    EXPECT_FALSE(c.gMaderera);
    EXPECT_FALSE(c.gUtilizarFechaDia);
    EXPECT_FALSE(c.gConfidencialidad);
    EXPECT_FALSE(c.gVerProforma);
    EXPECT_EQ(c.gColorFondo, data::kColorFondoCian);
    EXPECT_EQ(c.gColorLetra, 0);
    EXPECT_EQ(c.gTopDefault, QStringLiteral("1000"));
    // The blank that Cfg gives for a missing key is kept as it is, while the row limit above is
    // replaced by "1000". Code that reads the decimals has to allow for a blank.
    EXPECT_EQ(c.gCantidadDecimales, QStringLiteral(" "));
    EXPECT_EQ(c.gCondicionIva, 1);
    // Unit codes are right-aligned in four characters, so a comparison with plain "1" would fail.
    EXPECT_EQ(c.gUNegocio, QStringLiteral("   1"));
    EXPECT_EQ(c.gPeriodo, 0);
    EXPECT_EQ(c.gTituloClientes, QString());
    // Every other switch is off.
    using N = data::ConfiguracionNegocio;
    // Goes through pointers to members, so a failed check does not name its switch. A new switch
    // that should start off has to be added to this list.
    for (bool N::*s :
         {&N::gMostrarStockEnConsultas, &N::gExigeClaveConsultaLike, &N::gUsaConsultaLike, &N::gUsaMultiplesMonedas,
          &N::gUsaCentroCosto, &N::gUsaStockUdKg, &N::gRazonSocialPorUNegocio, &N::gValidaCodigoBarra, &N::gVModificaCPrecio,
          &N::gCModificaCPrecio, &N::gPideClaveStockNeg, &N::gPideClaveMarkUpBase, &N::gPideClaveLimiteCredito,
          &N::gBloqueoActivo, &N::gLoteAutomaticoIng, &N::gLoteAutomaticoIngOP})
        EXPECT_FALSE(c.*s);
    EXPECT_EQ(mensajes(), 0);
}

TEST_F(ConfiguracionTest, ConversionesDeLasClaves) {
    abre();
    struct Caso {
        const char* clave;
        const char* valor; // nullptr: key missing
        std::function<bool(const data::ConfiguracionNegocio&)> esperado;
    };
    // The switches do not read their text alike. MADERERA is on with "X" as well as with "SI",
    // UTILIZARFECHADIA rejects " SI" for its blank, and RazonSocialPorUneg trims it. PERIODO takes
    // the leading digits of "2024abc" but gives 0 for 99999, and a colour of 0 falls back to the
    // default.
    const std::vector<Caso> casos = {
        {"ModuloOrdenDeTrabajo", "no", [](auto& c) { return !c.gModuloOT; }},
        {"ModuloOrdenDeTrabajo", "cualquiera", [](auto& c) { return c.gModuloOT; }},
        {"MADERERA", "SI", [](auto& c) { return c.gMaderera; }},
        {"MADERERA", "X", [](auto& c) { return c.gMaderera; }},
        {"MADERERA", "NO", [](auto& c) { return !c.gMaderera; }},
        {"MADERERA", nullptr, [](auto& c) { return !c.gMaderera; }},
        {"UTILIZARFECHADIA", "si", [](auto& c) { return c.gUtilizarFechaDia; }},
        {"UTILIZARFECHADIA", " SI", [](auto& c) { return !c.gUtilizarFechaDia; }},
        {"RazonSocialPorUneg", " SI ", [](auto& c) { return c.gRazonSocialPorUNegocio; }},
        {"PERIODO", "2024abc", [](auto& c) { return c.gPeriodo == 2024; }},
        {"PERIODO", "99999", [](auto& c) { return c.gPeriodo == 0; }},
        {"CFondo", "255", [](auto& c) { return c.gColorFondo == 255; }},
        {"CFondo", "0", [](auto& c) { return c.gColorFondo == data::kColorFondoCian; }},
        {"Top_Default", "  ", [](auto& c) { return c.gTopDefault == QLatin1String("1000"); }},
        {"Top_Default", "500", [](auto& c) { return c.gTopDefault == QLatin1String("500"); }},
        {"SS_CONFIDENCIALIDAD", "SI", [](auto& c) { return c.gConfidencialidad; }},
    };
    for (const auto& k : casos) {
        // Clears what the previous case loaded. The table rows are not cleared, so keys from
        // earlier cases stay; each check therefore looks just at the setting of its own key.
        data::resetConfiguracion();
        if (k.valor) ponClave(QString::fromLatin1(k.clave), QString::fromLatin1(k.valor));
        else quitaClave(QString::fromLatin1(k.clave));
        data::CargaConfiguracion();
        EXPECT_TRUE(k.esperado(data::configuracion())) << k.clave << " = " << (k.valor ? k.valor : "(sin fila)");
    }
}

TEST_F(ConfiguracionTest, ProformaYUnidadDelUsuario) {
    // The key alone is not enough: the user's verproforma must be on too. With the same row MGOMEZ
    // gets false and ADMIN true.
    ponClave(QStringLiteral("UsaFacturaProforma"), QStringLiteral("SI"));
    abre(QStringLiteral("MGOMEZ")); // verproforma 0
    data::CargaConfiguracion();
    EXPECT_FALSE(data::configuracion().gVerProforma);

    data::resetConfiguracion();
    // Changing the user in the session is enough for the next load; the connection stays open.
    data::sesion().gUsuarioSistema = QStringLiteral("ADMIN"); // verproforma 1
    data::CargaConfiguracion();
    EXPECT_TRUE(data::configuracion().gVerProforma);

    // The key missing: the user's column is not read.
    quitaClave(QStringLiteral("UsaFacturaProforma"));
    data::resetConfiguracion();
    data::CargaConfiguracion();
    EXPECT_FALSE(data::configuracion().gVerProforma);

    // A user without a business unit works in unit "   1"; JPEREZ works in "   2".
    data::resetConfiguracion();
    data::sesion().gUsuarioSistema = QStringLiteral("JPEREZ");
    data::CargaConfiguracion();
    EXPECT_EQ(data::configuracion().gUNegocio, QStringLiteral("   2"));
    // Sets two things at once: no unit, which gives "   1", and a list with a comma, which is
    // loaded without it as "12".
    sql(QStringLiteral("UPDATE TA_USUARIOS SET UNegocio = NULL, clasepusa = '1,2' WHERE NOMBRE = 'JPEREZ'"));
    data::resetConfiguracion();
    data::CargaConfiguracion();
    EXPECT_EQ(data::configuracion().gUNegocio, QStringLiteral("   1"));
    EXPECT_EQ(data::configuracion().gClasePUsa, QStringLiteral("12"));
}

TEST_F(ConfiguracionTest, CondicionDeIvaDelEmisorReemplazaLaDeLaEmpresa) {
    // Two different conditions, so the result tells its source: 4 is the unit's and 6 the
    // company's. The unit's wins while its row exists.
    ponClave(QStringLiteral("CONDIVAEMPRESA"), QStringLiteral("6"));
    ponClave(QStringLiteral("CONDICIONIVA_UN_1"), QStringLiteral("4"));
    abre();
    data::CargaConfiguracion();
    EXPECT_EQ(data::configuracion().gCondicionIva, 4);

    // The unit's condition missing: the company's one (through the issuer's fallback).
    quitaClave(QStringLiteral("CONDICIONIVA_UN_1"));
    // Without the reset, the 4 of the first load could not be ruled out as the source of the
    // result.
    data::resetConfiguracion();
    data::CargaConfiguracion();
    EXPECT_EQ(data::configuracion().gCondicionIva, 6);
}

} // namespace
} // namespace servicios

namespace servicios {
namespace {

TEST_F(ConfiguracionTest, TablaFaltanteAvisaYNoDetieneLaCarga) {
    abre();
    sql(QStringLiteral("DROP TABLE TA_CONFIGURACION"));
    // THEME would answer "1" for a missing row, so the empty text shows that a failed read is kept
    // apart from a missing key. It also shows one message.
    EXPECT_EQ(Cfg(QStringLiteral("THEME")), QString()) << "a failed read answers empty text, not the default";
    EXPECT_EQ(mensajes(), 1);
    // A failed save reports through its result alone, so the caller has to look at it.
    EXPECT_FALSE(GrabaDfg(QStringLiteral("THEME"), QStringLiteral("2")));
    EXPECT_EQ(mensajes(), 1) << "the save shows nothing";
    // Each read fails again here, yet the load runs to its end and leaves usable defaults, such as
    // the row limit of "1000". The number of messages is not checked after this point.
    data::CargaConfiguracion();
    EXPECT_TRUE(data::configuracion().gModuloOT);
    EXPECT_EQ(data::configuracion().gTopDefault, QStringLiteral("1000"));
}

} // namespace
} // namespace servicios
