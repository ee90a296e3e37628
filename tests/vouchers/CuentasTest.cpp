// Account-plan levels, tax and discount accounts, accounts by payment means.
#include "VouchersFixture.h"

#include "vouchers/ast.h"

#include <gtest/gtest.h>

using namespace voucherstest;

namespace {
// Fixture for the account helpers. A test writes settings or account rows into the fixture's
// database, calls the function in ast and compares what it hands back. niveles() prepares the six
// level settings that anchos() and fines() then load and read.
class Cuentas : public VouchersFixture {
protected:
    // Needs six values in the order of the keys. A null QString deletes the setting, while an
    // empty one is stored as an empty setting, so the two cases can be tested apart.
    void niveles(const QStringList& valores) {
        const char* claves[] = {"Digitos_Capitulo", "Digitos_SubCapitulo", "Digitos_Rubro",
                                "Digitos_SubRubro", "Digitos_Cuenta",      "Digitos_SubCuenta"};
        for (int i = 0; i < 6; ++i) {
            if (valores[i].isNull()) sqlite("DELETE FROM TA_CONFIGURACION WHERE CLAVE = ?", {QString(claves[i]).toUpper()});
            else configura(claves[i], valores[i]);
        }
    }
    // Loads the widths again on each call, so a change made by niveles() shows. Element 0 is
    // skipped because the levels start at index 1.
    std::vector<int> anchos() {
        ast::CargaDigitosPlanCuentas();
        return {ast::gDigitosNivel().begin() + 1, ast::gDigitosNivel().end()};
    }
    // The same for the running sums of the widths. The tests call anchos() first, so the widths
    // already match the settings when the ends are worked out.
    std::vector<int> fines() {
        ast::CargaDigitosAcumPlanCuentas();
        return {ast::gFinNivel().begin() + 1, ast::gFinNivel().end()};
    }
};
} // namespace

TEST_F(Cuentas, AccountPlanLevels) {
    niveles({"1", "1", "2", "2", "3", "0"});
    EXPECT_EQ(anchos(), (std::vector<int>{1, 1, 2, 2, 3, 0}));
    // Each end adds its own width to the end before it: 1, 1+1=2, 2+2=4, 4+2=6, 6+3=9. A width of
    // 0 repeats the last end.
    EXPECT_EQ(fines(), (std::vector<int>{1, 2, 4, 6, 9, 9}));
    // Halves to even, the leading number of a text, none for letters.
    niveles({"2.5", "3.5", "2 digitos", "dos", " 4", ""});
    // 2.5 giving 2 rules out rounding halves up, and 3.5 giving 4 rules out cutting the decimals
    // off. The blank before the 4 is skipped.
    EXPECT_EQ(anchos(), (std::vector<int>{2, 4, 2, 0, 4, 0}));
    // No key at all: every width and end is 0.
    niveles({QString(), QString(), QString(), QString(), QString(), QString()});
    EXPECT_EQ(anchos(), (std::vector<int>(6, 0)));
    EXPECT_EQ(fines(), (std::vector<int>(6, 0)));
}

TEST_F(Cuentas, TaxAndDiscountAccounts) {
    // The two settings hold different accounts, so a result tells which of them was taken.
    configura("CuentaDesCuentosOtorgados", "5210100001");
    configura("CuentaDesCuentosObtenidos", "4120100001");
    QString iva, ib, gan, desc;
    // The seeded row.
    ast::CuentaIVADF(iva, ib, gan, desc, true);
    EXPECT_EQ(QStringList({iva, ib, gan, desc}), QStringList({"1150100001", "1150100003", "1150100002", "5210100001"}));
    ast::CuentaIVADF(iva, ib, gan, desc, false);
    EXPECT_EQ(QStringList({iva, ib, gan, desc}), QStringList({"2130100002", "2130100002", "2130100002", "4120100001"}));
    // An empty own column falls back to the common one; a discount of blanks to the setting.
    sqlite("UPDATE TA_CUENTASIVA SET CB_RETIVA = NULL, CFI_RETPERC = '2130', CB_DESCUENTO = '   '");
    // CB_RETIVA is null, so iva takes 2130 from CFI_RETPERC. The row's discount holds blanks, so
    // 5210100001 can now come only from the setting.
    ast::CuentaIVADF(iva, ib, gan, desc, true);
    EXPECT_EQ(iva, "2130");
    EXPECT_EQ(desc, "5210100001");
    // No row: no retention accounts; each kind of voucher gets its own discount account.
    sqlite("DELETE FROM TA_CUENTASIVA");
    // iva still holds 2130 from the call before, so the empty result shows that the function
    // clears its outputs when there is no row.
    ast::CuentaIVADF(iva, ib, gan, desc, true);
    EXPECT_EQ(QStringList({iva, ib, gan}), QStringList({"", "", ""}));
    EXPECT_EQ(desc, "5210100001") << "a receipt discounts what the company grants";
    ast::CuentaIVADF(iva, ib, gan, desc, false);
    EXPECT_EQ(desc, "4120100001");
}

TEST_F(Cuentas, AccountsByPaymentMeans) {
    // The means are stored in lower case here and asked for in capitals below. BG1 becomes the
    // optional code that leads to 1110300001.
    sqlite("UPDATE MA_CUENTAS SET CodigoOpcional = 'BG1', MEDIODEPAGO = 'ch' WHERE CODIGO = '1110300001'");
    sqlite("UPDATE MA_CUENTAS SET MEDIODEPAGO = 'ef' WHERE CODIGO = '1110100002'");
    sqlite("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPOVISTA, MEDIODEPAGO, CodigoOpcional) VALUES "
           "('1110300009', 'BANCO DEBITOS', 'BC', 'DB', 'DEB'), ('1110300008', 'BANCO EFECTIVO', 'BC', 'EF', NULL)");

    // One call and its expected outcome. An expected description of "previa" means that the call
    // left the caller's text alone, and an empty one that it cleared it.
    struct Caso {
        const char* funcion;
        const char* opcional;
        const char* codigo;
        bool resultado;
        const char* descripcion;
        const char* codigoDespues;
    };
    const Caso casos[] = {
        // Shape A: the code first; lower case and blanks around the means do not matter.
        {"EF", "", "1110100002", true, "CAJA SUCURSAL NORTE", "1110100002"},
        {"EF", "BG1", "1150100001", true, "RETENCIONES SUFRIDAS IVA", "1150100001"},
        {"CH", "", "1110200001", true, "VALORES EN CARTERA", "1110200001"},
        {"CH", "BG1", "1110100001", false, "CAJA CENTRAL", "1110100001"},
        {"CH", "BG1", "", true, "BANCO GALICIA CTA. CTE. 4012-3", ""},
        {"TJ", "", "1110100001", false, "CAJA CENTRAL", "1110100001"},
        {"EF", "", "9999999999", false, "", "9999999999"},
        // Shape B: the optional code first, the main code handed back.
        {"BC", "BG1", "1110100001", true, "BANCO GALICIA CTA. CTE. 4012-3", "1110300001"},
        {"BC", "", "1110300008", false, "BANCO EFECTIVO", "1110300008"},
        {"DB", "DEB", "", true, "BANCO DEBITOS", "1110300009"},
        {"DB", "", "", false, "previa", ""},
        {"DC", "", " 1110300003 ", true, "BANCO GALICIA CHEQUES DIFERIDOS", "1110300003"},
        {"DC", "", "", false, "previa", ""},
        {"CH", "", "9999999999", false, "previa", "9999999999"},
    };
    for (const Caso& c : casos) {
        // Fresh variables for each case, since the functions write into them and a leftover code
        // would alter the next look-up.
        QString opcional = c.opcional, codigo = c.codigo, descripcion = "previa", nada;
        // As a QString the name is compared by its text; comparing the bare pointers with == would
        // compare addresses.
        const QString f = c.funcion;
        bool r = false;
        // EF, CH and TJ take the description before the code; BC, DB and DC take the code second
        // and the description last, with nada filling a place that is not checked. A function name
        // without a branch of its own would run as DC.
        if (f == "EF") r = ast::ValidaCuentaEF(opcional, descripcion, codigo);
        else if (f == "CH") r = ast::ValidaCuentaCH(opcional, descripcion, codigo);
        else if (f == "TJ") r = ast::ValidaCuentaTJ(opcional, descripcion, codigo);
        else if (f == "BC") r = ast::ValidaCuentaBC(opcional, codigo, nada, descripcion);
        else if (f == "DB") r = ast::ValidaCuentaDB(opcional, codigo, nada, descripcion);
        else r = ast::ValidaCuentaDC(opcional, codigo, nada, descripcion);
        EXPECT_EQ(r, c.resultado) << c.funcion << " " << c.opcional << " " << c.codigo;
        EXPECT_EQ(descripcion, c.descripcion) << c.funcion << " " << c.opcional << " " << c.codigo;
        EXPECT_EQ(codigo, c.codigoDespues) << c.funcion << " " << c.opcional << " " << c.codigo;
    }
}
