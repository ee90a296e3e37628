// List, array and lot-text helpers.
#include "ServiciosFixture.h"
#include "base/VbError.h"
#include "data/ModListas.h"
#include <QListWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ModGlobal;

namespace servicios {
namespace {

// Checks the helper that joins values into an OR condition, the lookups of a column title and of
// an array element, the splitting of lot texts at their bars, and the dispatch data of one lot.
// Conditions are compared as exact text, blanks included, and one test puts them into a real
// DELETE to show that a failed build leaves the table as it was. Only the tests that touch tables
// call abre(); the rest work on plain values.
class ListasTest : public ServiciosFixture {};

TEST_F(ListasTest, CondicionOr) {
    const QString campo = QStringLiteral(" idarticulo ");
    const QString o = QStringLiteral(" OR ");
    const QString q = QStringLiteral("'");
    EXPECT_EQ(ArmaCondicionOr(campo, QStringLiteral("="), {QStringLiteral("A"), QStringLiteral("B")}, o, q),
              QStringLiteral(" idarticulo ='A' OR  idarticulo ='B'"));
    EXPECT_EQ(ArmaCondicionOr(campo, QStringLiteral("="), {QStringLiteral("A")}, o, q), QStringLiteral(" idarticulo ='A'"));
    // Of the three values the empty one is left out, while the single blank stays as a value of
    // its own.
    EXPECT_EQ(ArmaCondicionOr(campo, QStringLiteral("="), {QStringLiteral(" "), QStringLiteral(""), QStringLiteral("C")}, o,
                              q, false, true),
              QStringLiteral(" idarticulo =' ' OR  idarticulo ='C'"));
    // The sixth argument adds an is null test on the same field, joined with the same OR.
    EXPECT_EQ(ArmaCondicionOr(campo, QStringLiteral("="), {QStringLiteral("A")}, o, q, true),
              QStringLiteral(" idarticulo ='A' OR  idarticulo  is null "));
    // A quote inside a value is doubled, so it cannot end the SQL literal early.
    EXPECT_EQ(ArmaCondicionOr(QStringLiteral("NROLOTE"), QStringLiteral("="), {QStringLiteral("O'Neil")}, o, q),
              QStringLiteral("NROLOTE='O''Neil'"));
    // With an empty quote the values go in bare, as numeric fields need.
    EXPECT_EQ(ArmaCondicionOr(QStringLiteral("ID"), QStringLiteral("="), {QStringLiteral("12"), QStringLiteral("7")}, o,
                              QString()),
              QStringLiteral("ID=12 OR ID=7"));
}

TEST_F(ListasTest, CondicionOrFallidaNoAlcanzaTodasLasFilas) {
    abre();
    const qint64 antes = cuenta(QStringLiteral("TA_CONFIGURACION"));
    // The caller's protocol: a failure leaves before the statement runs.
    auto borra = [&](const QStringList& valores, const QString& comilla) {
        const QString condicion =
            ArmaCondicionOr(QStringLiteral("Clave"), QStringLiteral("="), valores, QStringLiteral(" OR "), comilla);
        // The condition alone limits this DELETE, so a wrong one could empty the table.
        db().EjecutaConsultaSQL(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE ") + condicion);
    };
    try {
        borra({}, QStringLiteral("'"));
        FAIL() << "an empty list must fail";
    } catch (const base::VbError& e) {
        // An empty list gives the error of an index outside an array, not an empty condition.
        EXPECT_EQ(e.Number(), base::err::SubscriptOutOfRange);
    }
    // Bare, this would read Clave=1 OR 1=1 and match every row, so a value that is no number must
    // be refused when there is no quote.
    EXPECT_THROW(borra({QStringLiteral("1 OR 1=1")}, QString()), base::VbError);
    // The sixth argument must read as yes or no; a text such as quizas raises an error.
    EXPECT_THROW(ArmaCondicionOr(QStringLiteral("X"), QStringLiteral("="), {QStringLiteral("A")}, QStringLiteral(" OR "),
                                 QStringLiteral("'"), QStringLiteral("quizas")),
                 base::VbError);
    EXPECT_EQ(cuenta(QStringLiteral("TA_CONFIGURACION")), antes);
}

TEST_F(ListasTest, ColumnaPorTituloYBusquedaEnArreglo) {
    QTreeWidget lista;
    lista.setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descripción"), QStringLiteral("Importe")});
    // Outer blanks and case are ignored, and columns count from 1.
    EXPECT_EQ(IndColListView(QStringLiteral("  descripción "), &lista), 2);
    EXPECT_EQ(IndColListView(QStringLiteral("Código"), &lista), 1);
    // A missing title gives the column count plus one, here 3 + 1 = 4, so callers must compare
    // with the count and not with 0 or -1.
    EXPECT_EQ(IndColListView(QStringLiteral("Cliente"), &lista), 4);

    const QStringList a = {QStringLiteral("L1"), QStringLiteral("l2"), QStringLiteral("L3"), QStringLiteral("L2")};
    // Positions count from 0 and case is ignored: l2 at 1 is found first, and a search starting at
    // 2 finds L2 at 3.
    EXPECT_EQ(BuscaEnArray(a, QStringLiteral("L2")), 1);
    EXPECT_EQ(BuscaEnArray(a, QStringLiteral("L2"), 2), 3);
    // A start beyond the end simply finds nothing.
    EXPECT_EQ(BuscaEnArray(a, QStringLiteral("L1"), 9), -1);
    EXPECT_EQ(BuscaEnArray(a, QStringLiteral("X")), -1);
}

TEST_F(ListasTest, SeparaListasDeLotes) {
    // The result has one empty element at its end, even when the text has no closing bar.
    const QStringList ab = {QStringLiteral("A"), QStringLiteral("B"), QString()};
    struct Caso {
        const char* lista;
        QStringList esperado;
    };
    // One leading bar is dropped and each part is trimmed, but an empty part between two bars
    // keeps its place. That keeps positions in step, so A||B gives four elements.
    for (const Caso& k : {Caso{"|A|B|", ab}, Caso{"A|B|", ab}, Caso{"A|B", ab}, Caso{"  A | B  ", ab},
                          Caso{"A", {QStringLiteral("A"), QString()}}, Caso{"", {QString()}}, Caso{"   ", {QString()}},
                          Caso{"A||B", {QStringLiteral("A"), QString(), QStringLiteral("B"), QString()}}})
        EXPECT_EQ(Cuenta_Series_Y_Lotes(QString::fromLatin1(k.lista)), k.esperado) << k.lista;
}

TEST_F(ListasTest, LotesConCantidad) {
    // The 0xFF character after L2 is removed from the caller's own variable, as the comparison
    // below shows.
    QString lotes = QStringLiteral("L1|L2") + QChar(0xFF) + QStringLiteral("|L3|");
    // Lots and quantities pair by position: 2, 0 and 1 keep L1 and L3, each followed by a blank.
    EXPECT_EQ(Cuenta_Series_Lotes(lotes, QStringLiteral("2|0|1|")), QStringLiteral("L1 L3 "));
    EXPECT_EQ(lotes, QStringLiteral("L1|L2|L3|"));
    QString otros = QStringLiteral("L1|L2|");
    EXPECT_EQ(Cuenta_Series_Lotes(otros, QString()), QString());
    otros = QStringLiteral("L1|L2|L3|");
    EXPECT_EQ(Cuenta_Series_Lotes(otros, QStringLiteral("1,5|")), QStringLiteral("L1 ")) << "lots beyond the quantities";
}

TEST_F(ListasTest, DespachoDeUnLote) {
    abre();
    sql(QStringLiteral(
        "INSERT INTO stk_despachos VALUES ('LOTE-1', 'ADUANA EZEIZA', 'Despacho 24001IC04', '24001IC04000123A')"));
    // The second column is blank and the third is NULL, while the fourth is filled.
    sql(QStringLiteral("INSERT INTO stk_despachos VALUES ('LOTE-2', '  ', NULL, 'SIN-DESCRIPCION')"));
    QString controlado = QStringLiteral("previo"), origen = QStringLiteral("previo");
    // The lot is found in spite of outer blanks and lower case.
    DatosDespachoLote(QStringLiteral(" lote-1 "), controlado, origen);
    EXPECT_EQ(controlado, QStringLiteral("ADUANA EZEIZA"));
    EXPECT_EQ(origen, QStringLiteral("24001IC04000123A"));

    controlado = origen = QStringLiteral("previo");
    // Neither output is overwritten. The filled fourth column is not enough for origen when the
    // third is NULL.
    DatosDespachoLote(QStringLiteral("LOTE-2"), controlado, origen);
    EXPECT_EQ(controlado, QStringLiteral("previo"));
    EXPECT_EQ(origen, QStringLiteral("previo"));
    // The quote in the lot must not break the query; with no row, the previous values stay.
    DatosDespachoLote(QStringLiteral("NO'EXISTE"), controlado, origen);
    EXPECT_EQ(controlado, QStringLiteral("previo"));
    EXPECT_EQ(mensajes(), 0);
}

} // namespace
} // namespace servicios
