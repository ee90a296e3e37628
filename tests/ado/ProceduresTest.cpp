// Stored procedures of the company database registered for the embedded engine.
#include "AdoFixture.h"
#include "base/Variant.h"
#include "platform/ado/Procedures.h"

using namespace adotest;

namespace {

class Procedures : public AdoFixture {
protected:
    // The base fixture goes first. The lambda below captures this, so its registration must not
    // outlive the test object; TearDown() removes it.
    void SetUp() override {
        AdoFixture::SetUp();
        ado::registerProcedure(
            QStringLiteral("sp_PruebaNovedad"), [this](ado::ProcedureContext& ctx, const QVariantList& args) {
                seen = args;
                names = ctx.argumentNames();
                // The user is looked up by name and, failing that, at position 0; the other two
                // values are taken by position alone.
                ctx.execute(QStringLiteral("INSERT INTO AUX_TMP (USUARIO, TEXTO, NUMERO) VALUES (?, ?, ?)"),
                            {ctx.argument(args, QStringLiteral("usuario"), 0), args.value(1), args.value(2)});
                return ctx.execute(QStringLiteral("SELECT COUNT(*) AS N FROM AUX_TMP"));
            });
        // Registered with its schema but called and removed without it: both forms name the same
        // procedure.
        ado::registerProcedure(QStringLiteral("dbo.QZ_FALLA"),
                               [](ado::ProcedureContext& ctx, const QVariantList&) -> ado::StatementResult {
                                   // Account C1 already exists, so this insert breaks the key and
                                   // raises the 2627 that the test expects.
                                   ctx.execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO) VALUES ('C1')"));
                                   return {};
                               });
        ado::registerProcedure(QStringLiteral("QZ_RECHAZA"),
                               [](ado::ProcedureContext&, const QVariantList&) -> ado::StatementResult {
                                   throw base::VbError(5, QStringLiteral("Cuenta inexistente"));
                               });
    }
    void TearDown() override {
        ado::unregisterProcedure(QStringLiteral("sp_PruebaNovedad"));
        ado::unregisterProcedure(QStringLiteral("QZ_FALLA"));
        ado::unregisterProcedure(QStringLiteral("QZ_RECHAZA"));
        AdoFixture::TearDown();
    }
    QVariantList seen;
    QStringList names;
};

TEST_F(Procedures, ExecWithArgumentsAndRows) {
    auto rs = cn->Execute(QStringLiteral("exec sp_PruebaNovedad 'B', 'D''Angelo', -12, NULL, 1.5, '05/03/2026'"));
    ASSERT_EQ(seen.size(), 6);
    EXPECT_EQ(seen[0].toString(), "B");
    EXPECT_EQ(seen[1].toString(), "D'Angelo");
    EXPECT_EQ(seen[2].toLongLong(), -12);
    EXPECT_TRUE(base::IsNull(seen[3]));
    EXPECT_DOUBLE_EQ(seen[4].toDouble(), 1.5);
    // The date is read day first and arrives as a text in the engine's own form, with midnight
    // added.
    EXPECT_EQ(seen[5].toString(), "2026-03-05 00:00:00");
    EXPECT_EQ(rs->Fields()("N").Value().toLongLong(), 1);
}

TEST_F(Procedures, BareCallWithDoubleQuotedTextsAndNamedArguments) {
    cn->Execute(QStringLiteral("sp_PruebaNovedad \"O'Brien\", \"texto\", 3"));
    EXPECT_EQ(seen.value(0).toString(), "O'Brien");
    cn->Execute(QStringLiteral("EXEC dbo.[sp_PruebaNovedad] @Numero = 4, @Usuario = 'ANA'"));
    EXPECT_EQ(names, QStringList({"@Numero", "@Usuario"}));
    // The call gave two arguments, so args.value(2) is an invalid variant and NUMERO is stored as
    // Null. The user is found by its name although it came second.
    EXPECT_EQ(scalar(QStringLiteral("SELECT USUARIO FROM AUX_TMP WHERE NUMERO IS NULL")).toString(), "ANA");
}

TEST_F(Procedures, RunInsideTheCallersTransaction) {
    cn->Execute(QStringLiteral("BEGIN TRANSACTION\rEXEC sp_PruebaNovedad 'X', 'y', 1\rEXEC sp_PruebaNovedad 'X', 'z', 2"));
    EXPECT_EQ(count(QStringLiteral("AUX_TMP")), 2);
    // Undoing the caller's transaction also removes the rows that the procedures inserted, so they
    // open no separate one that survives it.
    cn->Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(count(QStringLiteral("AUX_TMP")), 0);
}

TEST_F(Procedures, FailuresReachErrors) {
    EXPECT_THROW(cn->Execute(QStringLiteral("EXEC QZ_FALLA")), base::VbError);
    ASSERT_EQ(cn->Errors().Count(), 2);
    EXPECT_EQ(cn->Errors()(0).NativeError, 2627);
    EXPECT_THROW(cn->Execute(QStringLiteral("EXEC QZ_RECHAZA 1")), base::VbError);
    // One entry, not three: the errors of the previous failure were cleared before this one was
    // recorded.
    ASSERT_EQ(cn->Errors().Count(), 1);
    EXPECT_EQ(cn->Errors()(0).NativeError, 50000);
    EXPECT_EQ(cn->Errors()(0).Description, "Cuenta inexistente");
}

TEST_F(Procedures, DynamicText) {
    // The doubled quotes become single ones, so the text that runs compares CODIGO with 'C4', and
    // one of the four accounts goes.
    cn->Execute(QStringLiteral("EXEC ('DELETE MA_CUENTAS WHERE CODIGO = ''C4''')"));
    EXPECT_EQ(count(QStringLiteral("MA_CUENTAS")), 3);
}

} // namespace
