// Record and account existence checks.
#include "LookupsFixture.h"
#include "base/Dialogs.h"
#include "lookups/ModGlobalCuentas.h"

#include <gtest/gtest.h>

namespace lookupstest {
namespace {

class CuentasTest : public LookupsFixture {
protected:
    void SetUp() override {
        LookupsFixture::SetUp();
        cuentaCliente("1120100010", "D'Angelo Hermanos", "30712345671");
        sqlite("UPDATE MA_CUENTAS SET CodigoOpcional = 'DANG' WHERE CODIGO = '1120100010'");
        sqlite("UPDATE MA_CUENTAS SET CodigoOpcional = '1120100010' WHERE CODIGO = '1120100002'");
    }
};

TEST_F(CuentasTest, BuscaRegistroByKindOfValue) {
    std::shared_ptr<ado::Recordset> rs;
    EXPECT_TRUE(ModGlobal::BuscaRegistro("TA_USUARIOS", "admin", "Nombre", &rs, 8, QString(), true));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ((*rs)("NOMBRE").toString(), QStringLiteral("ADMIN"));
    // The field is trimmed, the value is not: a leading blank never matches.
    EXPECT_FALSE(ModGlobal::BuscaRegistro("TA_USUARIOS", " ADMIN", "Nombre", &rs, 8, QString(), true));
    EXPECT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_TRUE(rs->Bof());
    // An apostrophe in the value is data, not SQL.
    EXPECT_TRUE(ModGlobal::BuscaRegistro("MA_CUENTAS", "D'Angelo Hermanos", "DESCRIPCION", nullptr, 8));
    EXPECT_FALSE(ModGlobal::BuscaRegistro("MA_CUENTAS", "x' OR '1'='1", "DESCRIPCION", nullptr, 8));
    // Numbers: the leading number of the text.
    sqlite("INSERT INTO TA_CONDIVA (Codigo, Descripcion) VALUES ('12', 'DOCE')");
    EXPECT_TRUE(ModGlobal::BuscaRegistro("TA_CONDIVA", "12abc", "Codigo", nullptr, 3));
    EXPECT_FALSE(ModGlobal::BuscaRegistro("TA_CONDIVA", "abc", "Codigo", nullptr, 3));
    // A condition replaces the comparison; " where " in any case gets no second WHERE.
    EXPECT_TRUE(ModGlobal::BuscaRegistro("MA_CUENTAS", "", "", nullptr, 8, " where CODIGO = '1120100010'"));
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(CuentasTest, BuscaRegistroErrorsAskTheOperator) {
    dlg->queueAnswer(base::vb::Abort);
    EXPECT_FALSE(ModGlobal::BuscaRegistro("TABLA_QUE_NO_EXISTE", "1", "Codigo", nullptr, 8));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(dlg->questions()[0].flags, base::vb::AbortRetryIgnore | base::vb::Critical);
    // A table name that is not a plain name never reaches the database.
    dlg->clear();
    dlg->queueAnswer(base::vb::Abort);
    EXPECT_FALSE(ModGlobal::BuscaRegistro("MA_CUENTAS; DELETE FROM MA_CUENTAS", "1", "Codigo", nullptr, 8));
    EXPECT_EQ(dlg->questions().size(), 1);
    EXPECT_GT(cuenta("MA_CUENTAS"), 0);
}

TEST_F(CuentasTest, ExisteCuentaByCodeAndOptionalCode) {
    std::shared_ptr<ado::Recordset> rs;
    struct Caso {
        QString codigo;
        bool opcional;
        bool esperado;
        QString codigoFinal;
        bool opcionalFinal;
    };
    const Caso casos[] = {
        {"1120100010", false, true, "1120100010", false},
        {"DANG", false, true, "1120100010", true}, // found only by its optional code
        {"DANG", true, true, "1120100010", true},
        {"1120100002", true, true, "1120100002", true}, // optional first, found by code: stays as typed
        {"1120100010", true, true, "1120100002", true}, // the optional code of another account wins
        {"NOEXISTE", false, false, "NOEXISTE", false},
        {"O'Brien", false, false, "O'Brien", false},
    };
    for (const Caso& c : casos) {
        QString codigo = c.codigo;
        bool opcional = c.opcional;
        EXPECT_EQ(ModGlobal::ExisteCuenta(codigo, rs, true, opcional), c.esperado) << c.codigo.toStdString();
        EXPECT_EQ(codigo, c.codigoFinal) << c.codigo.toStdString();
        EXPECT_EQ(opcional, c.opcionalFinal) << c.codigo.toStdString();
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->State(), ado::adStateOpen);
        EXPECT_EQ(rs->Bof(), !c.esperado);
    }
    EXPECT_TRUE(dlg->questions().isEmpty());
    ModGlobal::ProcesoFormularioVacio(nullptr, QString());
}

} // namespace
} // namespace lookupstest
