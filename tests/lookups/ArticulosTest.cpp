// Article look-up by code, bar codes, supplier codes, prefixes and scale labels.
#include "LookupsFixture.h"
#include "data/Configuracion.h"
#include "lookups/ModGlobalArticulos.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <gtest/gtest.h>

namespace lookupstest {
namespace {

// Exercises ModGlobal::ExisteArticulo, which turns what was typed or scanned into an article, and
// the decoding of scale labels. The fixture stores two articles that can be reached by id, bar
// code, supplier code or price list, and busca() runs one search and gathers its output arguments
// in a Resultado. Scale settings live in a global object, so tests that set a label pattern rely
// on the reset before and after each test. The last test calls the decoder directly, with the
// pattern as an argument and without a database.
class ArticulosTest : public LookupsFixture {
protected:
    void SetUp() override {
        LookupsFixture::SetUp();
        ModGlobal::gBalanza() = ModGlobal::ConfigBalanza();
        // Ids, bar codes and supplier codes of this article are stored at width 25, while the
        // tests search with the short text. busca() trims the code it gets back for the same
        // reason.
        const QString id = inhouse::gUtil().CodigoFijo("01234", 25);
        sqlite("INSERT INTO V_MA_ARTICULOS (IDARTICULO, Descripcion, IDUNIDAD, codigobarra, CODIGOBARRA1, UMCB1, "
               "CodigoArtProveedor, CuentaProveedor) VALUES (?, 'Gas refrigerante R410', 'KG', ?, ?, 'CJ', ?, '2110100001')",
               {id, inhouse::gUtil().CodigoFijo("7790001234567", 25), inhouse::gUtil().CodigoFijo("7790001234999", 25),
                inhouse::gUtil().CodigoFijo("PROV.R410", 25)});
        sqlite(
            "INSERT INTO V_MA_ARTICULOS (IDARTICULO, Descripcion, IDUNIDAD) VALUES ('CAÑO-3/8', 'Caño de cobre 3/8', 'MT')");
        // The list is stored as "   2" but searched as "2", so the look-up has to allow for the
        // alignment. This row is the only link between CU38 and the article.
        sqlite("INSERT INTO V_MA_PRECIOS (IDARTICULO, IDARTICULOPROVEEDOR, idunidad, IDLISTA, TIPOLISTA, PRECIO) "
               "VALUES ('CAÑO-3/8', 'CU38', 'MT', '   2', 'C', 10)");
    }
    void TearDown() override {
        ModGlobal::gBalanza() = ModGlobal::ConfigBalanza();
        LookupsFixture::TearDown();
    }

    struct Resultado {
        bool encontrado = false;
        QString codigo, descripcion, udBase, lote, unidad;
        double cantidad = 0, importe = 0;
        bool primeroCodigoBarra = true;
        std::shared_ptr<ado::Recordset> rs;
    };
    // ExisteArticulo works on the fields of r in place: codigo goes in as the typed text and comes
    // out as the article's id. udBase starts as "previa" so that a test can see whether the search
    // touched it.
    Resultado busca(const QString& texto, const QString& proveedor = QString(), const QString& lista = QString(),
                    bool primeroCodigoBarra = true) {
        Resultado r;
        r.codigo = texto;
        r.udBase = "previa";
        r.primeroCodigoBarra = primeroCodigoBarra;
        int aviso = 0;
        r.encontrado = ModGlobal::ExisteArticulo(r.codigo, r.rs, true, r.primeroCodigoBarra, r.descripcion, proveedor,
                                                 r.udBase, lista, r.cantidad, r.importe, r.lote, "FC", aviso);
        // The unit is read only after a hit, since the recordset has no current row otherwise.
        if (r.encontrado) r.unidad = inhouse::gUtil().ValorCampo((*r.rs)("IDUNIDAD")).trimmed();
        r.codigo = r.codigo.trimmed();
        return r;
    }
};

TEST_F(ArticulosTest, ByCodeBarCodesAndSupplierCodes) {
    auto r = busca("7790001234567");
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(r.codigo, QStringLiteral("01234"));
    EXPECT_EQ(r.descripcion, QStringLiteral("Gas refrigerante R410"));
    EXPECT_EQ(r.udBase.trimmed(), QStringLiteral("KG"));

    r = busca("7790001234999"); // a further bar code counts in its own unit
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(r.codigo, QStringLiteral("01234"));

    r = busca("PROV.R410", "2110100001"); // supplier code
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(r.codigo, QStringLiteral("01234"));

    r = busca("CU38", "2110100002", "2"); // through the purchase price list
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(r.codigo, QStringLiteral("CAÑO-3/8"));

    // The apostrophe must not end the SQL text early. A failed search still hands back an open,
    // empty recordset, which callers may inspect.
    r = busca("NO'EXISTE");
    EXPECT_FALSE(r.encontrado);
    ASSERT_TRUE(r.rs);
    EXPECT_EQ(r.rs->State(), ado::adStateOpen);
    EXPECT_TRUE(r.rs->Bof());
    EXPECT_TRUE(dlg->questions().isEmpty());

    r = busca("   ");
    EXPECT_FALSE(r.encontrado);
    EXPECT_EQ(r.udBase, QStringLiteral("previa"));

    r = busca("AB"); // three characters or fewer: searched by id first
    // The flag is also an output: it went in as true and comes back false for the short text.
    EXPECT_FALSE(r.primeroCodigoBarra);
}

TEST_F(ArticulosTest, QuantityAndLotPrefixes) {
    // The text before the asterisk becomes the quantity, and only the rest is searched as a bar
    // code.
    auto r = busca("3*7790001234567");
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(r.cantidad, 3);
    r = busca("0*7790001234567"); // quantity 0: the whole text is searched
    EXPECT_FALSE(r.encontrado);
    EXPECT_EQ(r.cantidad, 0);

    // Lot prefixes are tested with this setting on. The change in the table takes effect only
    // after the configuration is loaded again.
    sqlite("UPDATE TA_CONFIGURACION SET Valor = 'SI' WHERE Clave = 'ASIGNACIONAUTOMATICADELOTEING'");
    data::CargaConfiguracion();
    // The digits before the first letter are the lot, the letter separates, and the rest is the
    // bar code: "12", "a", "7790001234567".
    r = busca("12a7790001234567");
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(r.lote, QStringLiteral("12"));
    // With no digits before the letter the lot stays empty, but the letter is still dropped and
    // the article found.
    r = busca("A7790001234567");
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(r.lote, QString());
}

TEST_F(ArticulosTest, ScaleLabelsGiveArticleQuantityAndAmount) {
    // A price label: "2" + article 01234 + price 001500 (two decimals) + check digit.
    ModGlobal::gBalanza().gPatronBalanza = "2CCCCCTTTTTT0";
    ModGlobal::gBalanza().gDecimalesBalanza = "2";
    // Against the pattern this splits into 2, 01234, 001500 and 0. The C positions give the
    // article and the T positions the amount, 1500 / 100 = 15.00. No weight is on the label, so
    // the quantity is 1.
    auto r = busca("2012340015000");
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(r.codigo, QStringLiteral("01234"));
    EXPECT_DOUBLE_EQ(r.importe, 15.0);
    EXPECT_DOUBLE_EQ(r.cantidad, 1.0);

    // A weight label: "0" + article 01234 + 01250 grams; the article counts in kilograms.
    ModGlobal::gBalanza().gPatronBalanza = "0CCCCCPPPPP";
    // Splits into 0, 01234 and 01250, and the final digit lies beyond the pattern. The article's
    // unit is KG, so 1250 / 1000 gives 1.25.
    r = busca("001234012500");
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(r.codigo, QStringLiteral("01234"));
    EXPECT_DOUBLE_EQ(r.cantidad, 1.25);
    // In another unit the grams are the quantity.
    sqlite("UPDATE V_MA_ARTICULOS SET IDUNIDAD = 'UN' WHERE Descripcion LIKE 'Gas%'");
    r = busca("001234012500");
    EXPECT_DOUBLE_EQ(r.cantidad, 1250);

    // A divisor setting out of range counts as no decimals instead of dividing by zero.
    EXPECT_EQ(ModGlobal::DivisorBalanza("7"), 1);
    EXPECT_EQ(ModGlobal::DivisorBalanza(""), 1);
    EXPECT_EQ(ModGlobal::DivisorBalanza("3"), 1000);
}

TEST(EtiquetaBalanza, TestStartPositionAndSign) {
    struct Caso {
        const char* codigo;
        bool pasa;
        const char* queda;
        double signo;
    };
    // A 13-character code starting with 2 and the 12-character texts pass, even one made of
    // letters; a 13-character code starting with 3 and a short one do not. A leading minus is
    // removed from the code and returned as sign -1.
    const Caso casos[] = {
        {"2012340015000", true, "2012340015000", 1},
        {"-2012340015000", true, "2012340015000", -1},
        {"-012340015000", true, "012340015000", -1},
        {"012340015000", true, "012340015000", 1},
        {"ABCDEFGHIJKL", true, "ABCDEFGHIJKL", 1},
        {"3012340015000", false, "3012340015000", 1},
        {"12345", false, "12345", 1},
    };
    for (const Caso& c : casos) {
        QString codigo = QString::fromLatin1(c.codigo);
        // 7 and 9 are marker values: without a pattern nothing is decoded, so both must come back
        // unchanged whether or not the code passes.
        double cantidad = 7, importe = 9, signo = 1;
        EXPECT_EQ(ModGlobal::DecodificaEtiquetaBalanza(codigo, cantidad, importe, QString(), QString(), &signo), c.pasa)
            << c.codigo;
        EXPECT_EQ(codigo, QString::fromLatin1(c.queda)) << c.codigo;
        if (c.pasa) EXPECT_EQ(signo, c.signo) << c.codigo;
        EXPECT_EQ(cantidad, 7);
        EXPECT_EQ(importe, 9);
    }
    // A returned price label: the sign goes into the quantity and the amount.
    QString codigo = "-2012340015000";
    double cantidad = 0, importe = 0;
    // Lower-case c marks the article just as the capital does. No sign pointer is passed, so the
    // minus shows in the results: quantity -1 and amount -(1500 / 100) = -15.
    ASSERT_TRUE(ModGlobal::DecodificaEtiquetaBalanza(codigo, cantidad, importe, "2cccccTTTTTT0", "2"));
    EXPECT_EQ(codigo, QStringLiteral("01234"));
    EXPECT_DOUBLE_EQ(cantidad, -1);
    EXPECT_DOUBLE_EQ(importe, -15);
}

} // namespace
} // namespace lookupstest
