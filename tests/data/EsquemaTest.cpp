// Schema inspection and the column addition.
#include "BaseFixture.h"
#include <gtest/gtest.h>

using datatest::BaseFixture;

namespace {
class Esquema : public BaseFixture {};
} // namespace

// Compares only the text of the statement, so no database is opened. The constraint name is built
// from table and column (DF_MV_X_Obs) and the default is put in parentheses. The blank after
// "Null" is written with or without a default, hence the double blank before CONSTRAINT and the
// trailing one in the second case.
TEST(AddFieldTexto, SentenciaSqlServer) {
    EXPECT_EQ(data::DB_Dll::SentenciaAddField(QStringLiteral("MV_X"), QStringLiteral("Obs"), QStringLiteral("varchar(50)"),
                                              true, QStringLiteral("''")),
              QStringLiteral("ALTER TABLE dbo.MV_X ADD Obs varchar(50) Null  CONSTRAINT DF_MV_X_Obs DEFAULT ('')"));
    EXPECT_EQ(data::DB_Dll::SentenciaAddField(QStringLiteral("MV_X"), QStringLiteral("N"), QStringLiteral("int"), false),
              QStringLiteral("ALTER TABLE dbo.MV_X ADD N int Not Null "));
}

TEST_F(Esquema, TablasYVistasSinDistinguirMayusculas) {
    abre();
    EXPECT_TRUE(db().ExisteTablaDB(QStringLiteral("ta_usuarios")));
    EXPECT_TRUE(db().ExisteTablaDB(QStringLiteral("  TA_USUARIOS ")));
    EXPECT_TRUE(db().ExisteTablaDB(QStringLiteral("SS_MA_CUENTAS")));
    EXPECT_FALSE(db().ExisteTablaDB(QStringLiteral("NO_EXISTE")));
    EXPECT_TRUE(db().ExisteCampoDB(QStringLiteral("TA_USUARIOS"), QStringLiteral(" administrador")));
    EXPECT_FALSE(db().ExisteCampoDB(QStringLiteral("TA_USUARIOS"), QStringLiteral("NO_EXISTE")));
    // No dialog was shown, so a missing table or column is a plain false and not an error put to
    // the operator.
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(Esquema, EnOracleTodaColumnaExiste) {
    abre();
    // Only the provider name changes; the connection stays the one abre() opened. The name alone
    // makes the answer true, even for a table that doesn't exist.
    db().gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
    EXPECT_TRUE(db().ExisteCampoDB(QStringLiteral("NO_EXISTE"), QStringLiteral("NADA")));
}

TEST_F(Esquema, VerCampoDBAgregaLaColumnaQueFalta) {
    abre();
    ejecuta(QStringLiteral("CREATE TABLE MV_X (ID INT)"));
    ejecuta(QStringLiteral("INSERT INTO MV_X (ID) VALUES (1)"));
    // The default is passed as an SQL literal, with its own quotes.
    EXPECT_TRUE(db().VerCampoDB(QStringLiteral("MV_X"), QStringLiteral("Obs"), true, QStringLiteral("varchar(50)"), true,
                                QStringLiteral("'sin datos'")));
    EXPECT_TRUE(db().ExisteCampoDB(QStringLiteral("MV_X"), QStringLiteral("Obs")));
    // Row 2 leaves Obs out, so reading "sin datos" back from it proves that the default became
    // part of the table.
    ejecuta(QStringLiteral("INSERT INTO MV_X (ID) VALUES (2)"));
    EXPECT_EQ(db().DatosTabla(QStringLiteral("MV_X"), QStringLiteral("2"), QStringLiteral("Obs"), QStringLiteral("ID"), 3)
                  .toString(),
              QStringLiteral("sin datos"));
    // A table that does not exist: true, nothing changed.
    EXPECT_TRUE(db().VerCampoDB(QStringLiteral("NO_EXISTE"), QStringLiteral("Obs")));
    EXPECT_FALSE(db().ExisteTablaDB(QStringLiteral("NO_EXISTE")));
    EXPECT_TRUE(dlg->questions().isEmpty());
}
