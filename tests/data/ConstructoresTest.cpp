// The statement builders: field list, INSERT and UPDATE texts.
#include "data/ModFechas.h"
#include "data/ModGlobalSentencias.h"
#include <gtest/gtest.h>

using namespace ModGlobal;

namespace {

// Checks the text of INSERT and UPDATE statements built from a shared list of fields.
// AgregaCampoValor adds a column, its value and its quoting mode to gCamposSQL(), and
// ArmaSentenciaSQL or GeneraSentenciaInsert turns the list into a statement. The first field of a
// statement must pass true to start a new list. The list outlives a test, so it is released before
// and after each one. ValorLogico, tested last, does not use it.
class Constructores : public ::testing::Test {
protected:
    void SetUp() override { gCamposSQL().Libera(); }
    void TearDown() override { gCamposSQL().Libera(); }

    void tresCampos() {
        QString tc = QStringLiteral("OT"), nro = QStringLiteral("15"), obs = QStringLiteral("NULL");
        AgregaCampoValor(QStringLiteral("TC"), tc, QStringLiteral("'"), true);
        AgregaCampoValor(QStringLiteral("NroMov"), nro, QStringLiteral("@"), false);
        // The text NULL is written as a bare Null even in the quoted mode.
        AgregaCampoValor(QStringLiteral("Obs"), obs, QStringLiteral("'"), false);
    }
};

} // namespace

TEST_F(Constructores, InsertYUpdateDelMismoRenglon) {
    QStringList sentencias{QString()};
    tresCampos();
    QString condicion = QStringLiteral("ID = 7");
    // The final true keeps the fields, so the UPDATE below can be built from the same list; the
    // condition plays no part in an INSERT.
    ArmaSentenciaSQL(gCamposSQL(), sentencias, QStringLiteral("MV_X"), false, condicion, true);
    ArmaSentenciaSQL(gCamposSQL(), sentencias, QStringLiteral("MV_X"), true, condicion);
    EXPECT_EQ(sentencias,
              (QStringList{QString(), QStringLiteral("INSERT INTO MV_X (TC,NroMov,Obs) VALUES ('OT',15,Null)"), QString(),
                           QStringLiteral("UPDATE MV_X SET TC = 'OT',NroMov = 15,Obs = Null  WHERE ID = 7"), QString()}));
    // The missing WHERE is added in the caller's own variable.
    EXPECT_EQ(condicion, QStringLiteral(" WHERE ID = 7"));
    // Without the keep flag the list is back to one empty entry.
    ASSERT_EQ(gCamposSQL().Items.size(), 1);
    EXPECT_TRUE(gCamposSQL().Items[0].NombreCampo.isEmpty());
}

TEST_F(Constructores, CondicionConWhereSeUsaTalCual) {
    QStringList sentencias;
    QString v = QStringLiteral("1");
    AgregaCampoValor(QStringLiteral("A"), v, QStringLiteral("@"), true);
    // A condition that already starts with WHERE, in any case, gets no second one.
    QString condicion = QStringLiteral("where ID IN (SELECT ID FROM T WHERE X = 1)");
    ArmaSentenciaSQL(gCamposSQL(), sentencias, QStringLiteral("T"), true, condicion);
    EXPECT_EQ(sentencias.value(0), QStringLiteral("UPDATE T SET A = 1 where ID IN (SELECT ID FROM T WHERE X = 1)"));
}

TEST_F(Constructores, ApostrofosSeConservanYNullEnCualquierForma) {
    QString nombre = QStringLiteral("O'Brien"), a = QStringLiteral("null"), b = QStringLiteral("Null");
    AgregaCampoValor(QStringLiteral("Nombre"), nombre, QStringLiteral("'"), true);
    AgregaCampoValor(QStringLiteral("A"), a, QStringLiteral("@"), false);
    AgregaCampoValor(QStringLiteral("B"), b, QStringLiteral("N"), false);
    // The apostrophe is doubled only in the statement; the caller's variable stays as it was.
    EXPECT_EQ(nombre, QStringLiteral("O'Brien"));
    QString sql = QStringLiteral("INSERT INTO T ");
    GeneraSentenciaInsert(sql, gCamposSQL(), true);
    EXPECT_EQ(sql, QStringLiteral("INSERT INTO T (Nombre,A,B) VALUES ('O''Brien',Null,Null)"));
    // The true passed above releases the list, so the next field must start a new one.
    EXPECT_FALSE(gCamposSQL().Asignada);
}

TEST_F(Constructores, ListaSinAsignarYPrimeraColumnaVacia) {
    QString v = QStringLiteral("1");
    try {
        // Adding to a released list without starting a new one raises error 9.
        AgregaCampoValor(QStringLiteral("X"), v, QStringLiteral("'"), false);
        FAIL() << "se esperaba el error 9";
    } catch (const base::VbError& e) {
        EXPECT_EQ(e.Number(), 9);
    }
    // After a statement the list holds one empty entry: continuing without a new list leaves an
    // empty first column in the next statement.
    QStringList sentencias;
    AgregaCampoValor(QStringLiteral("X"), v, QStringLiteral("'"), true);
    ArmaSentenciaSQL(gCamposSQL(), sentencias, QStringLiteral("T"));
    AgregaCampoValor(QStringLiteral("X"), v, QStringLiteral("'"), false);
    ArmaSentenciaSQL(gCamposSQL(), sentencias, QStringLiteral("T"));
    // Each call appends its statement and then an empty entry, so the second statement is at index
    // 2.
    EXPECT_EQ(sentencias.value(2), QStringLiteral("INSERT INTO T (,X) VALUES (,'1')"));
}

TEST(ValorLogico, PalabrasDeSiYNo) {
    struct Caso {
        const char* texto;
        bool porDefecto;
        bool esperado;
    };
    // Empty text means no even when the default is yes, whereas a blank or an unknown word such as
    // X takes the default.
    const Caso casos[] = {{"", true, false},          {"", false, false},  {"s", false, true}, {"Si", false, true},
                          {"verdadero", false, true}, {"-1", false, true}, {"n", true, false}, {"Falso", true, false},
                          {"X", true, true},          {"X", false, false}, {" ", true, true}};
    for (const Caso& c : casos) {
        QString t = QString::fromUtf8(c.texto);
        EXPECT_EQ(ValorLogico(t, c.porDefecto), c.esperado) << '"' << c.texto << "\" " << c.porDefecto;
    }
    QString vacio;
    ValorLogico(vacio, true);
    // The argument is changed too: empty text comes back as "0".
    EXPECT_EQ(vacio, QStringLiteral("0"));
}
