// CUIT checks, the CUIT document type, the totals list and the cleaning of fixed-length texts.
#include "LookupsFixture.h"
#include "lookups/ModGlobalCuit.h"

#include <gtest/gtest.h>

namespace lookupstest {
namespace {

// Checks CUIT numbers by document type, finds which type is the CUIT one from the descriptions in
// TA_TIPODOCUMENTO, and looks names up in the totals list. The first two groups run on the
// fixture, and the second rewrites a description between calls to see the answer change. The
// totals test uses no fixture but works on one global list, so it resets that list at both ends.
class CuitTest : public LookupsFixture {};

TEST_F(CuitTest, CheckDigitOfCuitAndCuilTypes) {
    struct Caso {
        const char* numero;
        const char* tipo;
        bool valido;
    };
    // The check digit weighs the first ten digits by 5, 4, 3, 2, 7, 6, 5, 4, 3, 2. For 20-12345678
    // the sum is 148, 148 mod 11 is 5, and 11 - 5 gives 6.
    const Caso casos[] = {
        {"20-12345678-6", "1", true},
        {"20123456786", "1", true},
        {"20.12345678.6", "1", true},
        {"20/12345678/6", "1", true},
        {" 20 12345678 6 ", "1", true},
        {"30-71234567-1", "1", true},
        {"20-12345678-5", "1", false},
        {"2012345678", "1", false},
        {"", "1", false},
        // twelve or thirteen characters are not a CUIT, whatever follows the eleven digits
        {"201234567861", "1", false},
        {"20123456786X", "1", false},
        {"20-12345678-6-00", "1", false},
        {"20-12345678-5", "2", false},
        {"20-12345678-6", "2", true}, // CUIL type
        {"cualquier cosa", "3", true},
        {"", "3", true}, // DNI: not checked
        {"20-12345678-5", "99", true}, // a type not in the table
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ModGlobal::ValidaCuit(QString::fromUtf8(c.numero), QString::fromLatin1(c.tipo)), c.valido)
            << c.numero << " / " << c.tipo;

    // Any one digit changed breaks it.
    const QString bueno = QStringLiteral("20123456786");
    for (int i = 0; i < bueno.size(); ++i) {
        QString malo = bueno;
        // Adding 3 modulo 10 yields a different digit each time, so no round tests the good number
        // again; the final 6 becomes 9.
        malo[i] = QChar('0' + (bueno[i].digitValue() + 3) % 10);
        EXPECT_FALSE(ModGlobal::ValidaCuit(malo, "1")) << malo.toStdString();
    }
}

TEST_F(CuitTest, CuitDocumentTypeFollowsTheDescriptions) {
    EXPECT_EQ(ModGlobal::ObtieneTipoDocumentoCuit(), QStringLiteral("1"));
    // Blanks around the description and its case don't matter, but blanks between the letters do,
    // as the next update shows.
    sqlite("UPDATE TA_TIPODOCUMENTO SET Descripcion = '  cuit ' WHERE Codigo = '1'");
    EXPECT_TRUE(ModGlobal::EsTipoDocumentoCuit("1"));
    EXPECT_EQ(ModGlobal::ObtieneTipoDocumentoCuit(), QStringLiteral("1"));
    sqlite("UPDATE TA_TIPODOCUMENTO SET Descripcion = 'C U I T' WHERE Codigo = '1'");
    EXPECT_FALSE(ModGlobal::EsTipoDocumentoCuit("1"));
    // Only a CUIL type left: no CUIT type.
    EXPECT_EQ(ModGlobal::ObtieneTipoDocumentoCuit(), QString());
    // A CUIL type passes this check although ObtieneTipoDocumentoCuit won't return it.
    EXPECT_TRUE(ModGlobal::EsTipoDocumentoCuit("2"));
}

TEST(ListaTotales, FindsNamesAndCleansFixedTexts) {
    auto& l = ModGlobal::gListaTotales();
    l = ModGlobal::ListaTotales();
    // Looking up before Reinicia throws; afterwards a missing name gives -1.
    EXPECT_THROW(ModGlobal::IndiceEnListaTotales("IVA"), base::VbError);
    l.Reinicia();
    l.Entradas << ModGlobal::EntradaTotal{QStringLiteral("Iva 21%") + QChar(0) + QChar(255), "10"}
               << ModGlobal::EntradaTotal{"Neto", "5"};
    // Positions count from 1, and the Chr(0) and Chr(255) filling of the stored name is ignored.
    EXPECT_EQ(ModGlobal::IndiceEnListaTotales("  IVA 21% "), 1);
    EXPECT_EQ(ModGlobal::IndiceEnListaTotales("neto"), 2);
    EXPECT_EQ(ModGlobal::IndiceEnListaTotales("Otro"), -1);
    l = ModGlobal::ListaTotales();

    EXPECT_EQ(ModGlobal::LimpiaTexto(QStringLiteral("LOTE 12   ") + QChar(0) + QChar(0)), QStringLiteral("LOTE 12"));
    // Line feeds are dropped but the carriage return stays.
    EXPECT_EQ(ModGlobal::LimpiaTexto(QStringLiteral(" a\nb\r\nc ")), QStringLiteral("ab\rc"));
    EXPECT_EQ(ModGlobal::LimpiaTexto(QVariant()), QString());
}

} // namespace
} // namespace lookupstest
