// The voucher entry grids: layout by voucher type and settings, edit-box bindings, the line limit,
// counts, totals, painting and duplicate checks.
#include "VouchersFixture.h"

#include "data/Configuracion.h"
#include "data/Twips.h"
#include "vouchers/ClsCmnCptes.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QTableView>
#include <gtest/gtest.h>

using namespace vouchers;

namespace {

// Every capital letter is 100 twips wide: widths read as plain sums.
const MedidorTexto kMedidor = [](const QString& t) { return double(t.size()) * 100; };

// Fixture with one ClsCmnCptes, the four grids of a voucher and its three edit boxes. The tests
// usually lay the grids out with disponer(), fill cells by hand and then check widths, counts,
// totals or colours. Row 0 holds the headings, so lines start at row 1.
class GrillasCpte : public voucherstest::VouchersFixture {
protected:
    // The base set-up goes first because tipo() writes its voucher types through the base fixture.
    // The types cover the three systems that the layout tells apart: sales, stock and purchases.
    void SetUp() override {
        VouchersFixture::SetUp();
        for (const char* tc : {"FC", "OT", "OP", "DVPE"}) tipo(tc, "VENTAS");
        tipo("AJP", "STOCK");
        tipo("OC", "Compras");
    }
    void tipo(const char* tc, const char* sistema) {
        voucherstest::Libro l;
        l.codigo = tc;
        l.sistema = sistema;
        libro(l);
    }
    // Lays the four grids out for TC and answers them.
    void disponer(const QString& TC, double anchoArticulos = 20000) {
        // The width has to be set before the layout, which cuts columns to fit it. The boxes start
        // visible and with text, so a test can see that the layout hides the first two and empties
        // the third.
        g2.setWidth(anchoArticulos);
        caja1.Visible = caja2.Visible = true;
        caja3.Text = "resto";
        c.InicializaGrids(&g1, &g2, &g3, &caja1, &caja2, &caja3, kMedidor, TC, &g4);
    }
    // Picks the widths of the given columns in the order asked, so that one comparison covers
    // several columns.
    QList<double> anchos(const GrillaCpte& g, std::initializer_list<int> cols) {
        QList<double> r;
        for (int col : cols) r << g.ColWidth(col);
        return r;
    }

    ClsCmnCptes c;
    GrillaCpte g1, g2, g3, g4;
    CajaTexto caja1{"TxtEdit"}, caja2{"txtEdit2"}, caja3{"TxtEdit3"};
};

TEST_F(GrillasCpte, DisposicionDeUnaFacturaDeVenta) {
    disponer("FC");
    // The heading and one empty line.
    EXPECT_EQ(g2.Rows(), 2);
    EXPECT_EQ(g2.Cols(), 117);
    EXPECT_EQ(g2.FontSize(), 10);
    EXPECT_EQ(anchos(g2, {0, 1, 2, 5, 6, 8, 16, 17, 20, 35, 42, 65, 95, 99, 106}),
              (QList<double>{1500, 2900, 0, 400, 0, 600, 1100, 0, 1000, 1000, 1000, 500, 0, 1100, 0}));
    EXPECT_EQ(g2.TextMatrix(0, 0), "Código");
    EXPECT_EQ(g2.TextMatrix(0, 23), "AuxNroLote");
    EXPECT_EQ(g2.TextMatrix(0, 30), "AuxCantidadInsumo");
    EXPECT_EQ(g2.TextMatrix(0, 89), "");
    EXPECT_EQ(g1.Cols(), 24);
    // Hours and the two amounts take 700 + 1100 + 1100 = 2900 beside a description of 3700. The
    // next test relies on these figures when columns are hidden.
    EXPECT_EQ(anchos(g1, {0, 1, 2, 3, 4, 5, 23}), (QList<double>{700, 3700, 700, 1100, 1100, 0, 0}));
    EXPECT_EQ(g1.TextMatrix(0, 23), "AuxTasaIVA");
    EXPECT_EQ(g3.Cols(), 7);
    EXPECT_EQ(anchos(g3, {0, 1, 2, 3}), (QList<double>{5000, 800, 800, 0}));
    EXPECT_EQ(g4.Rows(), 5);
    EXPECT_EQ(g4.TextMatrix(0, 1), "Cantidad ITEM'S");
    EXPECT_FALSE(caja1.Visible);
    EXPECT_FALSE(caja2.Visible);
    EXPECT_EQ(caja3.Text, "");
}

TEST_F(GrillasCpte, DisposicionPorTipoYAjustes) {
    configura("NoMostrarImportesEnOT", "SI");
    configura("PideDepositoEnCptes", "SI");
    disponer("OT");
    // The description takes over the room of the hidden columns: 3700 + 700 + 1100 + 1100 = 6600.
    EXPECT_EQ(anchos(g1, {1, 2, 3, 4}), (QList<double>{6600, 0, 0, 0}));
    // Here 2900 + 1100 + 1000 = 5000, the widths that columns 16 and 20 have in an invoice. Column
    // 6 stays at 0 although the deposit setting is on, because this type does not take it.
    EXPECT_EQ(anchos(g2, {1, 6, 16, 17, 20}), (QList<double>{5000, 0, 0, 0, 0}));
    EXPECT_EQ(anchos(g3, {0, 1, 2}), (QList<double>{6600, 0, 0}));

    disponer("OP"); // amounts hidden, the hours stay
    // Only the two amounts are given to the description, 3700 + 2200 = 5900, and the hours keep
    // their 700.
    EXPECT_EQ(anchos(g1, {1, 2, 3, 4}), (QList<double>{5900, 700, 0, 0}));
    disponer("FC"); // the deposit column where the type allows it
    EXPECT_EQ(g2.ColWidth(6), 400);

    disponer("AJP"); // the stock system
    EXPECT_EQ(anchos(g2, {1, 5, 8, 13, 16, 17, 20, 35, 42, 95}),
              (QList<double>{3900 + 1100 - 480, 800, 1300, 0, 0, 0, 0, 0, 0, 0}));
    for (int col : {13, 20, 35, 42, 95}) EXPECT_EQ(g2.TextMatrix(0, col), "") << col;

    configura("V_ListaPreciosPorItemArticulos", "SI");
    configura("V_DescuentoPorArticulos", "SI");
    disponer("FC");
    // The two new columns are paid for by the others: 1500 + 2900 + 1100 = 5500 before, and 1300 +
    // 2300 + 400 + 500 + 1000 = 5500 now.
    EXPECT_EQ(anchos(g2, {0, 1, 2, 13, 16}), (QList<double>{1300, 2300, 400, 500, 1000}));
    disponer("OC"); // purchases: no list price; the purchases discount setting is its own
    EXPECT_EQ(anchos(g2, {2, 13, 106, 107, 108}), (QList<double>{0, 0, 1000, 1000, 1000}));

    // Both settings go back to NO so that the wood layout below is measured without their columns.
    configura("V_ListaPreciosPorItemArticulos", "NO");
    configura("V_DescuentoPorArticulos", "NO");
    data::configuracion().gMaderera = true;
    // The odd capitals show that the heading is put in proper case, each word starting with a
    // capital.
    configura("NombreArticulos", "mADERA cepillada");
    disponer("FC");
    EXPECT_EQ(anchos(g2, {1, 3, 4, 9, 14, 15, 16, 89}), (QList<double>{2900, 700, 700, 700, 400, 900, 0, 1000}));
    EXPECT_EQ(g2.TextMatrix(0, 9), "Largo");
    EXPECT_EQ(g2.TextMatrix(0, 89), "ML/M2");
    EXPECT_EQ(g2.TextMatrix(0, 0), "Madera Cepillada");
    // The configuration object outlives this test, so the flag has to be put back or later layouts
    // would get the wood columns. A failed EXPECT does not leave the test, so this line is still
    // reached; an ASSERT above it could skip it.
    data::configuracion().gMaderera = false;

    disponer("DVPE");
    // The lot columns are hidden in an invoice, where column 23 is headed AuxNroLote; this type
    // shows them under a readable heading.
    EXPECT_EQ(anchos(g2, {23, 24}), (QList<double>{1200, 1300}));
    EXPECT_EQ(g2.TextMatrix(0, 23), "Nro. Lote");

    disponer("ZZ"); // a type without a row lays out as a sale
    EXPECT_EQ(g2.ColWidth(20), 1000);
}

TEST_F(GrillasCpte, LimiteDeAnchoNuncaNegativo) {
    disponer("FC", 1500); // limit 1100: the description is cut, the code column is not
    // The limit is 1500 - 400 = 1100, which cuts the description from 2900 and leaves column 16 at
    // its usual 1100.
    EXPECT_EQ(anchos(g2, {0, 1, 16}), (QList<double>{1500, 1100, 1100}));
    disponer("FC", 300); // a grid narrower than 400: every column from 1 on is hidden, none negative
    // 300 - 400 would give a limit of -100, which has to end as 0. The code column is exempt and
    // keeps 1500, wider than the grid itself.
    EXPECT_EQ(g2.ColWidth(0), 1500);
    for (int col = 1; col < g2.Cols(); ++col) EXPECT_EQ(g2.ColWidth(col), 0) << col;

    GrillaCpte solo;
    // Null grids and boxes are skipped, so the totals grid can be laid out alone.
    c.InicializaGrids(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, kMedidor, "FC", &solo);
    EXPECT_EQ(solo.Rows(), 5);
    EXPECT_EQ(solo.TextMatrix(0, 0), "Descripcion");
}

// Needs no database, because the binding follows from the name of the box and the column alone.
TEST(TextPropiedades, EnlacesPorCajaYColumna) {
    ClsCmnCptes c;
    struct Caso {
        const char* caja;
        int col;
        const char* campo;
        const char* tag;
        int largo;
    };
    // Names match without regard to case or outer blanks. Column 119 is bound and 120 is not,
    // which marks the upper edge for TxtEdit2; a negative column or an unknown box gives an empty
    // binding.
    const Caso casos[] = {
        {" txtedit2 ", 0, "IdArticulo", "v_ma_articulos", 35},
        {"TXTAUX3", 6, "IdDepositoArt", "V_TA_DEPOSITO", 4},
        {"TxtEdit2", 119, "porcentaje_cantidad", "", 0},
        {"TxtEdit2", 18, "", "", 0},
        {"TxtEdit2", 120, "", "", 0},
        {"TxtEdit2", -1, "", "", 0},
        {"TxtEdit", 0, "IdTarea", "v_ta_tareas", 4},
        {"TxtEdit", 5, "", "", 0},
        {"TxtEdit3", 0, "OCDescripcion", "MA_CUENTAS/SOLOIMPUTABLES", 200},
        {"Otro", 0, "", "", 0},
    };
    for (const auto& k : casos) {
        // The box starts with old values, so the unbound cases prove that the binding is cleared
        // and not just left alone.
        CajaTexto caja{k.caja, "previo", "previo", 9};
        c.TextPropiedades(caja, k.col);
        EXPECT_EQ(caja.DataField, k.campo) << k.caja << " " << k.col;
        EXPECT_EQ(caja.Tag, k.tag) << k.caja << " " << k.col;
        EXPECT_EQ(caja.MaxLength, k.largo) << k.caja << " " << k.col;
    }
}

TEST_F(GrillasCpte, LineasDelFormularioYCuentas) {
    disponer("FC");
    // Eight rows are the heading and seven lines, six of which have a code and count.
    g1.setRows(8);
    for (int f = 1; f <= 6; ++f) g1.setTextMatrix(f, 0, "T");
    g1.setTextMatrix(7, 0, "   "); // blanks only: not a line
    g1.setTextMatrix(7, 1, "descripción sola");
    g2.setRows(4);
    // Quantities use the decimal comma. The line with "x" still counts as an article but adds no
    // units, so the sum is 1.5 + 2.25 = 3.75.
    const char* cants[] = {"1,5", "2,25", "x"};
    for (int f = 1; f <= 3; ++f) {
        g2.setTextMatrix(f, 0, "ART");
        g2.setTextMatrix(f, 8, cants[f - 1]);
    }
    sqlite("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, CANTLINEAS) VALUES ('FC', 'A', 'OTRO', 10), ('FC', 'A', "
           "'ADMIN', 30)");
    qint32 lineas = 0, usadas = -1;
    // Six tasks and three articles make 9 lines in use. One more reaches the limit of 10 and is
    // accepted; two more make 11 and are refused below.
    EXPECT_TRUE(c.ValidaCantidadLineasCpte("FC", "A", &g1, &g2, &g3, lineas, usadas, 1, false));
    EXPECT_EQ(lineas, 10); // the lowest ID decides, whoever it belongs to
    EXPECT_EQ(usadas, 9);
    EXPECT_FALSE(c.ValidaCantidadLineasCpte("FC", "A", &g1, &g2, &g3, lineas, usadas, 2, true));
    usadas = -1;
    // Letter B has no form row, hence no limit, and even 50 more lines pass. The -1 put into
    // usadas beforehand reveals whether anything was counted.
    EXPECT_TRUE(c.ValidaCantidadLineasCpte("FC", "B", &g1, &g2, &g3, lineas, usadas, 50, false));
    EXPECT_EQ(usadas, -1); // no form: nothing counted
    ClsCmnCptes electronica;
    electronica.esElectronica = true;
    // Set to 10 so that the 0 expected afterwards shows that the call resets the limit for an
    // electronic voucher, where 500 more lines pass.
    lineas = 10;
    EXPECT_TRUE(electronica.ValidaCantidadLineasCpte("FC", "A", &g1, &g2, &g3, lineas, usadas, 500, true));
    EXPECT_EQ(lineas, 0);

    qint32 t = 0, a = 0, o = 0;
    double unidades = 0;
    EXPECT_EQ(c.CuentaItems(&g1, &g2, &g3, t, a, o, unidades), 9);
    EXPECT_EQ(unidades, 3.75);
    // A null grid counts as no lines. The units go back to 0 and do not keep the 3.75 of the call
    // before.
    EXPECT_EQ(c.CuentaItems(&g1, nullptr, &g3, t, a, o, unidades), 6);
    EXPECT_EQ(unidades, 0);

    g2.setTextMatrix(2, 1, "  Vino tinto ");
    g2.setTextMatrix(2, 33, "12,5");
    // The detail is taken from the current row, so the row has to be chosen before the call.
    g2.setRow(2);
    // Two panels share the key Stock to show that only the first of them is written.
    BarraEstado barra{{{"Info", ""}, {"Stock", ""}, {"Stock", "sin tocar"}}};
    c.MuestraDetalleArticulos(g2, barra, 1);
    EXPECT_EQ(barra.Panels[0].Text, "ART - Vino tinto");
    EXPECT_EQ(barra.Panels[1].Text, "Stock: 12,5");
    EXPECT_EQ(barra.Panels[2].Text, "sin tocar");
    c.MuestraDetalleArticulos(g2, barra, 9); // no such panel: only the stock
    // Three panels have the indexes 0 to 2, so 4 is refused with false and not with an error.
    EXPECT_FALSE(c.MuestraDetalle("x", barra, 4));
}

TEST_F(GrillasCpte, TotalesPintadosYDesglosePorRubro) {
    disponer("FC");
    sqlite("INSERT INTO V_ta_Rubros (IdRubro, Descripcion) VALUES ('A', 'Bebidas'), ('B', 'Almacén')");
    g1.setRows(4);
    // A bare "2" counts as two hours: 1:30 + 0:35 + 2:00 = 4:05.
    const char* tiempos[] = {"1:30", "0:35", "2"}; // 4:05 in all, never 4:5
    for (int f = 1; f <= 3; ++f) {
        g1.setTextMatrix(f, 0, "T");
        g1.setTextMatrix(f, 2, tiempos[f - 1]);
    }
    g2.setRows(6);
    // Code, group and quantity. The last line has no code, so its 9 units stay out and the total
    // is 2 + 3 + 1.5 + 4 = 10.5 for four articles.
    const std::tuple<const char*, const char*, const char*> lineas[] = {
        {"VINO", "a", "2"}, {"ARROZ", "B", "3"}, {"AGUA", "A", "1,5"}, {"SAL", "", "4"}, {"", "A", "9"}};
    for (int f = 1; f <= 5; ++f) {
        g2.setTextMatrix(f, 0, std::get<0>(lineas[f - 1]));
        g2.setTextMatrix(f, 27, std::get<1>(lineas[f - 1]));
        g2.setTextMatrix(f, 8, std::get<2>(lineas[f - 1]));
    }
    g3.setRows(3);
    g3.setTextMatrix(1, 0, "Flete");
    PestanasCpte pestanas{{true, true, true}, {"Tareas", "Artículos", "Otros"}};
    g4.setCol(1);
    c.TotalizadorControl(&g1, &g2, &g3, g4, pestanas, true, false);
    QStringList filas;
    for (int f = 1; f < g4.Rows(); ++f) filas << g4.TextMatrix(f, 0) + "|" + g4.TextMatrix(f, 1) + "|" + g4.TextMatrix(f, 2);
    // Groups "a" and "A" are merged into 2 + 1.5 = 3.5 under the spelling met first, and the
    // group's name is found whatever the case. Articles without a group come first, under a bare
    // dash, and an empty row closes the grid.
    EXPECT_EQ(filas, (QStringList{"Tareas|3|4:05", "Artículos|4|10,5", "-||4", "a-Bebidas||3,5", "B-Almacén||3", "Otros|1|",
                                  "||"}));
    // Colours keep red in the lowest byte, then green, then blue, so 255 << 16 below is pure blue.
    const qint32 amarillo = 255 | (255 << 8) | (192 << 16), naranja = 255 | (224 << 8) | (192 << 16);
    EXPECT_EQ(g4.ColorCelda(1, 0), amarillo);
    EXPECT_EQ(g4.ColorCelda(3, 2), naranja);
    EXPECT_EQ(g4.ColorCelda(7, 1), 255 << 16);
    EXPECT_EQ(g4.Col(), 1); // painting leaves the column where it was

    // Without a breakdown table the rows name the article itself (no look-up on an empty table).
    c.TotalizadorControl(nullptr, &g2, nullptr, g4, PestanasCpte{{false, true, false}, {"", "Art", ""}}, false, false);
    EXPECT_EQ(g4.TextMatrix(3, 0), "VINO-VINO");
    EXPECT_TRUE(preguntas().isEmpty()) << preguntas().join('\n').toStdString();
    c.TotalizadorControl(nullptr, nullptr, nullptr, g4, PestanasCpte{{false, false, false}, {}}, false, false);
    // With every section switched off, the heading and the closing row remain, and the closing row
    // is still painted.
    EXPECT_EQ(g4.Rows(), 2);
    EXPECT_EQ(g4.ColorCelda(1, 2), 255 << 16);
}

TEST_F(GrillasCpte, PinturaDuplicadosYFracciones) {
    GrillaCpte g;
    g.setCols(5);
    g.setRows(7);
    g.setTextMatrix(0, 0, "Código");
    // Rows 1, 2 and 4 hold the same code once blanks and case are set aside; row 5 is empty.
    const char* codigos[] = {"A1", " a1 ", "B", "A1", "", "C"};
    for (int f = 1; f <= 6; ++f) g.setTextMatrix(f, 0, codigos[f - 1]);
    g.setCol(3);
    g.setRow(5);
    c.PintarFila(2, g, 0x00FF00);
    for (int col = 0; col < 5; ++col) EXPECT_EQ(g.ColorCelda(2, col), 0x00FF00);
    EXPECT_EQ(g.Col(), 3);
    // Painting a row puts the column back at 3 but leaves the painted row as the current one,
    // where row 5 was before.
    EXPECT_EQ(g.Row(), 2);
    // With -1 for both ends the whole column is painted, the heading row included. The current row
    // stays at 2.
    c.PintarColuma(4, g, -1, -1, 0x0000FF);
    for (int f = 0; f < 7; ++f) EXPECT_EQ(g.ColorCelda(f, 4), 0x0000FF);
    EXPECT_EQ(g.Row(), 2);
    c.PintarColuma(1, g, 3, 5, 7);
    // Rows 3 to 5 are painted, both ends included. A cell that was not painted answers -1.
    EXPECT_EQ(g.ColorCelda(1, 1), -1);
    EXPECT_EQ(g.ColorCelda(5, 1), 7);
    c.PintarColuma(1, g, 6, 2, 9); // first after last: nothing
    c.PintarColuma(9, g, -1, -1, 9); // out of the grid: nothing, no error
    EXPECT_EQ(g.ColorCelda(6, 1), -1);

    // The match is the heading in row 0, so this search covers the headings too and ignores case.
    EXPECT_TRUE(c.ExisteEnGrid(g, "código"));
    EXPECT_FALSE(c.ExisteEnGrid(g, "Z"));
    qint32 encontrada = -7;
    // The third argument is the row being edited, which must not count as its own duplicate. With
    // row 1 left out the first match is " a1 " in row 2; with -1 no row is left out and row 1 is
    // found.
    EXPECT_TRUE(c.ArticuloRepetido(g, "a1", 1, encontrada));
    EXPECT_EQ(encontrada, 2);
    EXPECT_TRUE(c.TareaRepetida(g, "A1", -1, encontrada));
    EXPECT_EQ(encontrada, 1);
    encontrada = -7;
    // C stands in row 6 alone, the row left out, so nothing is found and the output keeps its -7.
    EXPECT_FALSE(c.OtrosConceptosRepetidos(g, "C", 6, encontrada));
    EXPECT_EQ(encontrada, -7);

    for (const QVariant& v : {QVariant(3), QVariant("3"), QVariant(0), QVariant(100000)})
        EXPECT_FALSE(c.NumeroEsFraccion(v));
    // Text is read with the decimal comma, and a negative fraction counts as well.
    for (const QVariant& v : {QVariant(2.5), QVariant(-0.25), QVariant("100000,5")}) EXPECT_TRUE(c.NumeroEsFraccion(v));
}

// A demo invoice in the grids as the operator sees them: laid out, lines typed into the cells,
// painted and totalled.
TEST_F(GrillasCpte, FacturaEnPantalla) {
    QWidget ventana;
    ventana.resize(1100, 320);
    auto* capa = new QHBoxLayout(&ventana);
    // The layout hands both views to the window, which deletes them at the end of the test. The
    // grids are members of the fixture and outlive the views bound to them.
    auto* vArticulos = new QTableView;
    auto* vTotales = new QTableView;
    capa->addWidget(vArticulos, 3);
    capa->addWidget(vTotales, 1);
    // Grid widths are in twips, so the 800 pixels are converted first.
    g2.setWidth(data::PixelesATwips(800));
    // Real font metrics replace the fixed letter width here, so the checks below compare columns
    // and do not expect exact figures.
    c.InicializaGrids(nullptr, &g2, nullptr, nullptr, nullptr, nullptr, MedidorDeFuente(vArticulos->font()), "FC", &g4);
    EnlazaVista(vArticulos, &g2);
    EnlazaVista(vTotales, &g4);
    EXPECT_FALSE(vArticulos->isColumnHidden(0));
    // A column of width 0 in the grid becomes a hidden column in the view.
    EXPECT_TRUE(vArticulos->isColumnHidden(23));
    EXPECT_GT(vArticulos->columnWidth(1), vArticulos->columnWidth(0));

    g2.setRows(4);
    const std::tuple<const char*, const char*, const char*, const char*, const char*> lineas[] = {
        {"VINO750", "Vino tinto 750 ml", "UN", "12", "1.234,50"},
        {"ARROZ1", "Arroz largo fino 1 kg", "UN", "3,5", "980,00"},
        {"AGUA2", "Agua mineral 2 l", "PAQ", "6", "450,00"}};
    for (int f = 0; f < 3; ++f) {
        const auto& [cod, desc, ud, cant, precio] = lineas[f];
        // The view's model leaves the heading out, so its row 0 is row 1 of the grid. The first
        // pair is spelled out because the list takes its element type from it.
        for (const auto& [col, v] : {std::pair{0, cod}, {1, desc}, {5, ud}, {8, cant}, {16, precio}})
            ASSERT_TRUE(g2.setData(g2.index(f, col), QString::fromUtf8(v), Qt::EditRole));
    }
    qint32 filaRepetida = 0;
    EXPECT_FALSE(c.ArticuloRepetido(g2, "VINO750", 1, filaRepetida));
    c.PintarFila(2, g2, 255 | (224 << 8) | (192 << 16));
    c.TotalizadorControl(nullptr, &g2, nullptr, g4, PestanasCpte{{false, true, false}, {"", "Artículos", ""}}, false, false);
    EXPECT_EQ(g4.TextMatrix(1, 1), "3");
    // 12 + 3.5 + 6 = 21.5 units in three lines.
    EXPECT_EQ(g4.TextMatrix(1, 2), "21,5");
    // Row 1 of the model is row 2 of the grid, the one painted above.
    EXPECT_EQ(g2.data(g2.index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 224, 192));
    EXPECT_EQ(vArticulos->model()->headerData(1, Qt::Horizontal).toString(), "Descripción");

    ventana.show();
    // The picture is saved only if the environment variable names a folder; otherwise the test
    // ends with the checks above.
    const QString carpeta = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (!carpeta.isEmpty()) {
        QDir().mkpath(carpeta);
        ventana.grab().save(carpeta + "/grilla-factura.png");
    }
}

} // namespace
