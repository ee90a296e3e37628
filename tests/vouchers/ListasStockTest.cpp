// The lot, serial and position lists of an article line, and conversions between units.
#include "VouchersFixture.h"

#include "data/Configuracion.h"
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/stock/Stock.h"

#include <gtest/gtest.h>

using namespace vouchers;

namespace {

const QString y = QString(QChar(0xFF));

struct CasoLista {
    QString lista;
    QStringList items; // DescomponeSerieLote without its spare element
    QString distintos; // StrSerieLote
    qint32 cantidad; // Cantidad_Series_Lotes
    QString primero, segundo; // ExtraeSerieLote 1 and 2
};

} // namespace

TEST(ListasSerieLote, UnSoloLectorParaTodasLasFormas) {
    ClsCmnCptes c;
    const CasoLista casos[] = {
        {"", {}, "", 0, "", ""},
        {"|", {}, "", 0, "", ""},
        {"A", {"A"}, "", 1, "A", ""},
        {"|A|B|", {"A", "B"}, " A B", 2, "A", "B"},
        {"A|B|", {"A", "B"}, " A B", 2, "A", "B"},
        // A missing closing bar is repaired for every reader: B is an item, not lost.
        {"|A|B", {"A", "B"}, " A B", 2, "A", "B"},
        {"|A||B|", {"A", "", "B"}, " A B", 3, "A", ""},
        {"|a|A|", {"a", "A"}, " a", 2, "a", "A"},
        {"| A |B|", {"A", "B"}, " A B", 2, " A ", "B"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.lista.toStdString());
        QStringList a;
        c.DescomponeSerieLote(k.lista, a);
        EXPECT_EQ(a, k.items + QStringList{QString()});
        EXPECT_EQ(c.StrSerieLote(k.lista), k.distintos);
        EXPECT_EQ(c.Cantidad_Series_Lotes(k.lista), k.cantidad);
        EXPECT_EQ(c.ExtraeSerieLote(k.lista, 1), k.primero);
        EXPECT_EQ(c.ExtraeSerieLote(k.lista, 2), k.segundo);
    }
    EXPECT_EQ(c.ExtraeSerieLote("|A|B|", 0), "");
    EXPECT_EQ(c.ExtraeSerieLote("|A|B|", 3), "");
}

TEST(ListasSerieLote, BuscaCuentaYMarca) {
    ClsCmnCptes c;
    EXPECT_EQ(c.Busca_Lotes_Series("|A|B|", "b "), 2);
    EXPECT_EQ(c.Busca_Lotes_Series("|a|A|", "A"), 1);
    EXPECT_EQ(c.Busca_Lotes_Series("|A|B|", "C"), 3);
    EXPECT_EQ(c.Busca_Lotes_Series("|A|B", "C"), 3); // short list: answered, not an error
    EXPECT_EQ(c.Busca_Lotes_Series("A", "A"), 0);
    EXPECT_EQ(c.Busca_Lotes_Series("", "A"), 0);

    EXPECT_EQ(c.Cuenta_Series_Lotes("|S1|S2|", "|L1|L1|"), 2);
    EXPECT_EQ(c.Cuenta_Series_Lotes("|S1|S2|", "|L1|L1|", true), 2);
    EXPECT_EQ(c.Cuenta_Series_Lotes("", "|L1|L1|"), 1);
    EXPECT_EQ(c.Cuenta_Series_Lotes("", "|L1|L1|", true), 2);
    EXPECT_EQ(c.Cuenta_Series_Lotes("", ""), 0);
    EXPECT_EQ(c.Cuenta_Series_Lotes("   ", "|L1|"), 0);
    EXPECT_EQ(c.Cuenta_Series_Lotes("|A||B|", ""), 2);
    EXPECT_EQ(c.Cuenta_Series_Lotes("|a|A|", ""), 1);

    EXPECT_EQ(c.InsertaCHR255("|A|B|"), "|A" + y + "|B" + y + "|");
    EXPECT_EQ(c.InsertaCHR255("|A" + y + "|"), "|A" + y + y + "|");
    EXPECT_EQ(c.InsertaCHR255("A|B|"), "|" + y + "|B" + y + "|");
    EXPECT_EQ(c.InsertaCHR255(""), "|");
}

TEST(ListasSerieLote, LoteConValorYPosiciones) {
    ClsCmnCptes c;
    QString serie = "|0|3|", lote = "|L1" + y + "|L2" + y + "|";
    EXPECT_EQ(c.ExtraeSerieLoteConValor(serie, lote), "L2");
    EXPECT_EQ(lote, "|L1|L2|");
    serie = "|0| |";
    lote = "|L1|L2|";
    EXPECT_EQ(c.ExtraeSerieLoteConValor(serie, lote), "");
    // A quantity beyond the end of the lot list names no lot (it used to stop with an error).
    serie = "|0|0|4|";
    lote = "|L1|";
    EXPECT_EQ(c.ExtraeSerieLoteConValor(serie, lote), "");

    QStringList pos, cant, lotes;
    c.DescomponePosicionCantidadLote("|P1*5|P2*3|", "|L1|L2|", pos, cant, lotes);
    EXPECT_EQ(pos, (QStringList{"P1", "P2", ""}));
    EXPECT_EQ(cant, (QStringList{"5", "3", ""}));
    EXPECT_EQ(lotes, (QStringList{"L1", "L2", ""}));
    c.DescomponePosicionCantidadLote("|A*B*2|P9|P3*1", "", pos, cant, lotes);
    EXPECT_EQ(pos, (QStringList{"A", "P9", "P3", ""}));
    EXPECT_EQ(cant, (QStringList{"B*2", "", "1", ""}));
    c.DescomponePosicionCantidadLote("P1*5", "|L1|", pos, cant, lotes);
    EXPECT_EQ(pos, QStringList{""});
    EXPECT_EQ(lotes, (QStringList{"L1", ""}));
}

class Unidades : public voucherstest::VouchersFixture {
protected:
    void SetUp() override {
        VouchersFixture::SetUp();
        for (const char* a : {"CAJAS", "SINUD", "CERO"})
            sqlite("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD) VALUES (?, ?, ?)",
                   {a, a, QString(a) == "SINUD" ? QVariant() : QVariant("UN")});
        auto eq = [this](const char* art, const char* u, const char* e, double c) {
            sqlite("INSERT INTO S_TA_EQUIV (IdArticulo, IDUNIDAD, IDUNIDAD_EQUIV, Coeficiente) VALUES (?, ?, ?, ?)",
                   {art, u, e, c});
        };
        eq("CAJAS", "BOX", "UN", 12); // 1 box = 12 units
        eq("CAJAS", "KG", "UN", 4); // 1 kg = 4 units
        eq("CAJAS", "TRI", "UN", 3);
        eq("CERO", "BOX", "UN", 0);
        data::configuracion().gUnidadKG = "KG";
    }
};

TEST_F(Unidades, TablaDeConversiones) {
    struct Caso {
        const char* art;
        const char* base;
        double cantidad;
        const char* equiv;
        double directa, inversa;
    };
    const Caso casos[] = {
        {"CAJAS", "BOX", 2, "UN", 24, 2.0 / 12}, // direct row
        {"CAJAS", "UN", 24, "BOX", 2, 288}, // reverse row
        {"CAJAS", "UN", 1, "TRI", 0.3333, 3}, // rounded to four decimals one way only
        {"CAJAS", "UN", 2, "TRI", 0.6667, 6},
        {"CAJAS", "box", 5, "BOX", 5, 5}, // equal units, any case
        {"CAJAS", "BOX", 0, "UN", 0, 0},
        {"CAJAS", "BOX", 3, "LT", 0, 3}, // no equivalence
        // Through the article's own unit: 1 box = 12 units = 12 / 4 = 3 kg (not 12 x 4 = 48).
        {"CAJAS", "BOX", 2, "KG", 6, 2.0 / 3},
        {"CERO", "BOX", 5, "UN", 0, 5}, // a zero coefficient is no equivalence, not a division
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.art) + " " + k.base + "->" + k.equiv);
        QString base = k.base;
        EXPECT_DOUBLE_EQ(Stock::ConvertirCantidad(k.art, base, k.cantidad, k.equiv), k.directa);
        base = k.base;
        EXPECT_NEAR(Stock::ConvertirCantidadInversa(k.art, base, k.cantidad, k.equiv), k.inversa, 1e-12);
    }
}

TEST_F(Unidades, UnidadPropiaYArticuloSinUnidad) {
    QString base, op;
    double coef = -1;
    bool sinUnidad = false;
    EXPECT_TRUE(Stock::IdArticuloTieneEquivalencias("CAJAS", "BOX", op, base, coef, sinUnidad));
    EXPECT_EQ(base, "UN"); // the blank base unit is the article's own, written back
    EXPECT_EQ(op, "*");
    EXPECT_EQ(coef, 12);
    base.clear();
    EXPECT_FALSE(Stock::IdArticuloTieneEquivalencias("SINUD", "BOX", op, base, coef, sinUnidad));
    EXPECT_TRUE(sinUnidad);
    EXPECT_EQ(base, "");
    // Kilograms from the article's own unit: no path through itself.
    base = "UN";
    EXPECT_TRUE(Stock::IdArticuloTieneEquivalencias("CAJAS", "KG", op, base, coef, sinUnidad));
    EXPECT_EQ(op, "*"); // the reverse row (KG, UN) itself
    EXPECT_EQ(Stock::UnidadArticulo("CAJAS"), "UN");
    EXPECT_EQ(Stock::UnidadArticulo("NADA"), "");
}
