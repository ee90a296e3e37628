// Issuer data of a business unit and the final work-order state.
#include "ServiciosFixture.h"
#include "base/VbError.h"
#include "data/Configuracion.h"
#include "data/Emisor.h"
#include "schema/Seed.h"
#include <gtest/gtest.h>

using namespace ModGlobal;

namespace servicios {
namespace {

// Checks how DatosEmisorUNeg fills seven issuer texts for a business unit, and when it turns from
// the unit's own data to the company-wide keys. The fixture plants company values that differ from
// the units' ones, so the result itself tells which source was used. datos() gathers the output
// arguments into one struct; the tests then remove keys or change rows and compare the outputs,
// and in places the condition left in data::configuracion(). The last test looks at
// EstadoFinalizado instead.
struct Emisor {
    QString nombre, cuit, inicio, iibb, iva, pdv, domicilio;
};

class EmisorTest : public ServiciosFixture {
protected:
    // Starts from empty texts on each call, so nothing left by an earlier unit can satisfy a
    // check. The seven outputs share one type, so swapping two of them here would still compile.
    Emisor datos(const QString& unidad) {
        Emisor e;
        DatosEmisorUNeg(unidad, e.nombre, e.cuit, e.inicio, e.iibb, e.iva, e.pdv, e.domicilio);
        return e;
    }
    void SetUp() override {
        ServiciosFixture::SetUp();
        abre();
        // The company-wide identity, apart from the units' one.
        ponClave(QStringLiteral("NOMBRE"), QStringLiteral("EMPRESA GENERAL"));
        ponClave(QStringLiteral("cuit"), QStringLiteral("30-11111111-1"));
        ponClave(QStringLiteral("CONDIVAEMPRESA"), QStringLiteral("6"));
        // Stored with blanks on both sides on purpose: the tests expect 01/01/2000, so the date
        // must come back trimmed.
        ponClave(QStringLiteral("INICIOACTIVIDADES"), QStringLiteral(" 01/01/2000 "));
        ponClave(QStringLiteral("NROINGRESOSBRUTOS"), QStringLiteral("IIBB-GENERAL"));
    }
};

TEST_F(EmisorTest, UnidadConCuitYClavesPropias) {
    const Emisor e = datos(QStringLiteral("   1"));
    EXPECT_EQ(e.nombre, schema::Company::name());
    EXPECT_FALSE(e.cuit.isEmpty());
    EXPECT_NE(e.cuit, QStringLiteral("30-11111111-1"));
    EXPECT_EQ(e.inicio, QStringLiteral("01/03/2009"));
    EXPECT_EQ(e.iibb, QStringLiteral("901-458236-0"));
    EXPECT_EQ(e.iva, QStringLiteral("1"));
    EXPECT_EQ(e.domicilio, QStringLiteral("Av. San Juan 2650 - C1232AAO - CABA"));
    EXPECT_EQ(e.pdv, QStringLiteral("0001"));
    // The call also leaves the condition as a number in the global configuration, here text "1"
    // becoming 1.
    EXPECT_EQ(data::configuracion().gCondicionIva, 1);
    // The code may come without its blanks.
    EXPECT_EQ(datos(QStringLiteral("1")).iibb, QStringLiteral("901-458236-0"));
}

TEST_F(EmisorTest, UnidadSinCuitTomaLaIdentidadDeLaEmpresa) {
    // Only the Cuit goes and the row stays, which is why pdv is still the unit's 0002 while the
    // other data is the company's.
    sql(QStringLiteral("UPDATE V_TA_UNIDADNEGOCIO SET Cuit = NULL WHERE Codigo = '   2'"));
    const Emisor e = datos(QStringLiteral("   2"));
    EXPECT_EQ(e.nombre, QStringLiteral("EMPRESA GENERAL"));
    EXPECT_EQ(e.cuit, QStringLiteral("30-11111111-1"));
    EXPECT_EQ(e.iva, QStringLiteral("6"));
    EXPECT_EQ(e.inicio, QStringLiteral("01/01/2000"));
    EXPECT_EQ(e.iibb, QStringLiteral("IIBB-GENERAL"));
    // The two literals join into one text ending in three blanks. The address is compared
    // untrimmed, so those blanks count.
    EXPECT_EQ(e.domicilio, QStringLiteral("Av. San Juan 2650  "
                                          " "));
    EXPECT_EQ(e.pdv, QStringLiteral("0002"));
    EXPECT_EQ(data::configuracion().gCondicionIva, 6);
}

TEST_F(EmisorTest, UnidadConCuitSinClavesPropias) {
    // The keys end in the bare unit number: code "   2" goes with _UN_2, without padding.
    for (const char* k : {"INICIO_ACTIVIDADES_UN_2", "INGRESOS_BRUTOS_UN_2", "CONDICIONIVA_UN_2", "DOMICILIO_UN_2"})
        quitaClave(QString::fromLatin1(k));
    const Emisor e = datos(QStringLiteral("   2"));
    EXPECT_EQ(e.nombre, schema::Company::name());
    EXPECT_NE(e.cuit, QStringLiteral("30-11111111-1"));
    EXPECT_EQ(e.pdv, QStringLiteral("0002"));
    EXPECT_EQ(e.inicio, QStringLiteral("01/01/2000"));
    EXPECT_EQ(e.iibb, QStringLiteral("IIBB-GENERAL"));
    EXPECT_EQ(e.iva, QStringLiteral("6"));
}

TEST_F(EmisorTest, UnidadVaciaOInexistenteYDomicilioSinClaves) {
    // A null code and a code with no row end alike: company name and empty pdv.
    for (const QString& unidad : {QString(), QStringLiteral("  77")}) {
        const Emisor e = datos(unidad);
        EXPECT_EQ(e.nombre, QStringLiteral("EMPRESA GENERAL"));
        EXPECT_EQ(e.pdv, QString());
    }
    for (const char* k : {"CALLE", "NUMERO", "PISO", "Departamento"}) quitaClave(QString::fromLatin1(k));
    // With the four address keys gone, only the fixed blanks between and around the parts remain,
    // eight in all.
    EXPECT_EQ(datos(QString()).domicilio, QString(8, QLatin1Char(' ')));
    // Outputs given filled keep their value when nothing overwrites them.
    Emisor e;
    e.nombre = QStringLiteral("PREVIO");
    // An empty name was filled with the company's above; one already filled is kept.
    DatosEmisorUNeg(QString(), e.nombre, e.cuit, e.inicio, e.iibb, e.iva, e.pdv, e.domicilio);
    EXPECT_EQ(e.nombre, QStringLiteral("PREVIO"));
}

TEST_F(EmisorTest, CondicionNoNumericaLlegaAlLlamadorConTodoCargado) {
    quitaClave(QStringLiteral("CONDIVAEMPRESA"));
    Emisor e;
    try {
        // Called directly, not through datos(), because the exception would lose the struct, and
        // its contents are checked below.
        DatosEmisorUNeg(QString(), e.nombre, e.cuit, e.inicio, e.iibb, e.iva, e.pdv, e.domicilio);
        FAIL() << "a VAT condition that is no number must reach the caller";
    } catch (const base::VbError& err) {
        EXPECT_EQ(err.Number(), base::err::TypeMismatch);
    }
    EXPECT_EQ(e.nombre, QStringLiteral("EMPRESA GENERAL"));
    // With the key removed the condition arrives as one blank, which is no number. The outputs and
    // the global text are set before the conversion fails.
    EXPECT_EQ(e.iva, QStringLiteral(" "));
    EXPECT_EQ(data::configuracion().gCondicionIvaTexto, QStringLiteral(" "));
}

TEST_F(EmisorTest, EstadoFinalizado) {
    const QString final = EstadoFinalizado().trimmed();
    EXPECT_TRUE(final == QLatin1String("5") || final == QLatin1String("7")) << final.toStdString();
    // Without a row of type F the answer is an empty text, not an error.
    sql(QStringLiteral("UPDATE V_TA_STATUS SET Tipo = 'T' WHERE Tipo = 'F'"));
    EXPECT_EQ(EstadoFinalizado(), QString());
}

} // namespace
} // namespace servicios
