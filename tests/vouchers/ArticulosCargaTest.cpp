// The cells of the article lines of a loaded voucher: units and equivalences, quantities, amounts
// and prices with and without VAT, costs and totals, lots and serials, purchases, the rest to
// apply, VAT rules, bulk units, and the timber yard's measures with the merge of equal lines.
#include "VouchersFixture.h"

#include "base/ScriptedDialogs.h"
#include "data/Configuracion.h"
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/RolPrograma.h"
#include "vouchers/engine/ArticulosCarga.h"

#include <gtest/gtest.h>
#include <map>

using namespace vouchers;

namespace articuloscargatest {

// One stored voucher line and what its grid row must show.
struct Caso {
    const char* nombre;
    // "FCC" makes the test store and load the case as a purchase; the other types go to the sales
    // tables.
    const char* tc = "FC";
    QVariantMap cabecera; // header fields besides the key
    QVariantMap linea; // article-row fields besides the key
    QVariantMap maestro; // the article's master row (none when empty)
    // Grid column to expected text. Columns left out are not checked, so a case lists just the
    // cells it is about.
    std::map<int, QString> celdas;
    // Settings for this case alone, split at the first equals sign. A key used here must also be
    // in the list that the test resets to "NO" before each case, or it would carry over to the
    // next one.
    QStringList ajustes; // "key=value"
    // Type of the voucher being filled from the stored one, handed over as CpteDestino. It stays
    // empty when the voucher is loaded as itself.
    QString destino;
    bool convertir = false;
    // Adds rows in other tables, such as stock movements or prices. It runs after the voucher is
    // stored and before it is loaded, and gets the voucher number generated for the case.
    std::function<void(const QString& id)> ademas;
    const char* rol = ""; // the suite program this one plays
};

class ArticulosCarga : public voucherstest::VouchersFixture {
protected:
    // The program role and the configuration object outlive a single test, so the role is cleared
    // here and again in TearDown, and the unit codes are written before any voucher is loaded.
    void SetUp() override {
        VouchersFixture::SetUp();
        setRolPrograma(QString());
        auto& cfg = data::configuracion();
        cfg.gUnidadKG = "KG";
        cfg.gUnidadBL = "BL";
        cfg.gUnidadM3 = "M3";
        configura("CONDIVA", "1");
        // The voucher types must be registered with their system, sales or purchases, before a
        // voucher of that type is loaded.
        for (const char* tc : {"FC", "NP", "RM", "FP"}) tipo(tc, "VENTAS");
        tipo("FCC", "COMPRAS");
        sqlite("INSERT INTO V_TA_TipoArticulo (IdTipo, Descripcion) VALUES ('FE', 'Ferretería')");
    }
    void TearDown() override {
        setRolPrograma(QString());
        VouchersFixture::TearDown();
    }
    void tipo(const char* tc, const char* sistema) {
        voucherstest::Libro l;
        l.codigo = tc;
        l.sistema = sistema;
        libro(l);
    }
    // Builds the statement from the map, so columns, placeholders and values are collected in one
    // loop and stay in the same order. Values are bound, while table and column names go into the
    // text as they are.
    void inserta(const QString& tabla, const QVariantMap& campos) {
        QStringList cols, marcas;
        QVariantList valores;
        for (auto it = campos.begin(); it != campos.end(); ++it) {
            cols << it.key();
            marcas << "?";
            valores << it.value();
        }
        sqlite(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, cols.join(','), marcas.join(',')), valores);
    }
    // The header and the line of a stored voucher (sales, or purchases of the supplier below).
    void guarda(const QString& tc, const QString& id, bool compras, QVariantMap cabecera, const QVariantMap& linea) {
        // The key shared by header and line. Purchases are told apart by the supplier account,
        // sales by a complement number of 0, so the same map is merged into both rows to keep them
        // joined.
        QVariantMap clave{{"TC", tc}, {"IDCOMPROBANTE", id}};
        if (compras) clave["CUENTA"] = kProveedor;
        else clave["IDCOMPLEMENTO"] = 0;
        // Merged over the case's own fields, so a case cannot change the key by mistake; the date
        // below and the sales account are fixed in the same way.
        cabecera.insert(clave);
        cabecera.insert("FECHA", "2026-03-10 00:00:00");
        if (!compras) cabecera.insert("CUENTA", "1120100001");
        // The VAT condition is a default, unlike the date: a case that brings its own, such as "4"
        // for an invoice B, keeps it.
        if (!cabecera.contains("CONDICIONIVA")) cabecera["CONDICIONIVA"] = "1";
        inserta(compras ? "C_MV_CPTE" : "V_MV_CPTE", cabecera);
        QVariantMap l = linea;
        l.insert(clave);
        inserta(compras ? "C_MV_CPTEINSUMOS" : "V_MV_CPTEINSUMOS", l);
    }
    // Unit "UN" is filled in when the case gives none. The article sold by the kilo brings "KG"
    // and keeps it.
    void maestro(const QVariantMap& campos) {
        QVariantMap m = campos;
        if (!m.contains("IDUNIDAD")) m["IDUNIDAD"] = "UN";
        inserta("V_MA_ARTICULOS", m);
    }
    // Lays the grids out and loads the voucher with the cell rules of the program.
    bool carga(const QString& tc, const QString& id, OpcionesCarga& o) {
        // Grids and loader are made anew for each load, so no cell, colour or row count is left
        // from the case before.
        g1 = std::make_unique<GrillaCpte>();
        g2 = std::make_unique<GrillaCpte>();
        g3 = std::make_unique<GrillaCpte>();
        g2->setWidth(30000);
        c = std::make_unique<ClsCmnCptes>();
        // The rate the loader falls back on. It is where the "21" in column 35 comes from when
        // neither the article nor the line gives a usable rate.
        c->PIVA = 21;
        // The layout has to be done before the load fills the cells. The measuring function counts
        // 100 units per character, which keeps the widths independent of the fonts installed.
        c->InicializaGrids(
            g1.get(), g2.get(), g3.get(), nullptr, nullptr, nullptr, [](const QString& t) { return t.size() * 100.0; }, tc,
            nullptr);
        return c->AsignarDatosComprobante(tc, id, "0", g1.get(), g2.get(), g3.get(), o);
    }
    // Reads the second grid, the one that holds the article lines. Row 0 is the caption, so the
    // first line is row 1.
    QString celda(int fila, int col) const { return g2->TextMatrix(fila, col); }

    const QString kProveedor = "2110100001";
    std::unique_ptr<ClsCmnCptes> c;
    std::unique_ptr<GrillaCpte> g1, g2, g3;
};

TEST_F(ArticulosCarga, CeldasDeCadaLinea) {
    // Lots are stored between bars with character 255 inside. The expected cell is this text
    // trimmed, so the outer spaces go while the inner separators must survive.
    const QString lotes = QStringLiteral(" |L1") + QChar(255) + "|L2" + QChar(255) + "| ";
    // The master's rate of 10.5 and cost of 41 differ from the 21 and 40 expected in the grid, so
    // a cell wrongly filled from the master would be noticed.
    const QVariantMap ferreteria{{"IDARTICULO", "A01"},
                                 {"Descripcion", "Tornillos"},
                                 {"idTipo", "FE"},
                                 {"Presentacion", "Caja x 24"},
                                 {"UsaSerie", 1},
                                 {"UsaLote", 0},
                                 {"codigobarra", "779123"},
                                 {"CuentaContable", "4110100001"},
                                 {"CodigoArtProveedor", "PRV-9"},
                                 {"TasaIVA", 10.5},
                                 {"Costo", 41}};
    // Without final prices, column 20 is the total of column 17 plus the quantity times the taxes
    // in 42 and 95. The first case gives 242 + 2 × (5 + 2) = 256, and the purchase 150 + 3 × 1 =
    // 153. With an exchange rate of 2 the amounts are converted first: 10 becomes 20, the total
    // 40, and column 20 is 40 + 2 × (2 + 1) = 46. The cases share one database and run in this
    // order.
    const Caso casos[] = {
        {.nombre = "unidades, equivalencia, costo y totales sin IVA (factura A)",
         .linea = {{"IDARTICULO", "A01"},
                   {"DESCRIPCION", " Caja de tornillos "},
                   {"IDUNIDAD", "CJ"},
                   {"IDUNIDADBASE", "UN"},
                   {"CANTIDAD", 2},
                   {"CANTIDADUD", 24},
                   {"SECUENCIA", 3},
                   {"IMPORTE", 121},
                   {"IMPORTE_S_IVA", 100},
                   {"TOTAL", 242},
                   {"COSTO", 40},
                   {"IMPUESTOS", 5},
                   {"ITC", 2}},
         .maestro = ferreteria,
         .celdas = {{0, "A01"},
                    {1, "Caja de tornillos"},
                    {5, "CJ"},
                    {69, "CJ"},
                    {97, "3"},
                    {8, "2"},
                    {10, "UN"},
                    {11, "24"},
                    {9, "24"},
                    {43, "UN"},
                    {16, "100"},
                    {29, ""},
                    {13, "0"},
                    {90, "0"},
                    {61, "Ferretería"},
                    {62, "Caja x 24"},
                    {21, "-1"},
                    {22, "0"},
                    {32, "*"},
                    {79, "779123"},
                    {41, "4110100001"},
                    {99, "PRV-9"},
                    {35, "21"},
                    {80, "100"},
                    {40, "40"},
                    {19, "100"},
                    {42, "5"},
                    {95, "2"},
                    {17, "242"},
                    {20, "256"},
                    {18, "0"},
                    {25, "2"},
                    {71, "000100000001X"},
                    {28, ""}}},
        {.nombre = "nota de pedido en otra unidad de un artículo por kilo",
         .tc = "NP",
         .linea = {{"IDARTICULO", "A02"},
                   {"IDUNIDAD", "UN"},
                   {"IDUNIDADBASE", "KG"},
                   {"CANTIDAD", 5},
                   {"CANT_KG", 12.5},
                   {"CANTIDADUD", 12.5},
                   {"CANT_BL", 3},
                   {"NRO_LOTE", "|L9|"}},
         .maestro = {{"IDARTICULO", "A02"}, {"IDUNIDAD", "KG"}, {"Costo", 7.25}},
         .celdas = {{5, "KG"},
                    {69, "UN"},
                    {8, "12,5"},
                    {11, "12,5"},
                    {10, "KG"},
                    {66, "12,5"},
                    {40, "7,25"},
                    {23, ""},
                    {25, "5"}}},
        {.nombre = "la misma nota sin pasar a kilos",
         .tc = "NP",
         .linea = {{"IDARTICULO", "A02"},
                   {"IDUNIDAD", "UN"},
                   {"IDUNIDADBASE", "KG"},
                   {"CANTIDAD", 5},
                   {"CANT_KG", 12.5},
                   {"CANTIDADUD", 12.5}},
         .celdas = {{5, "UN"}, {8, "5"}, {11, "12,5"}},
         .ajustes = {"NoConvertirBLaKG=SI"}},
        {.nombre = "precio con IVA de una factura B",
         .cabecera = {{"CONDICIONIVA", "4"}},
         .linea = {{"IDARTICULO", "A03"},
                   {"IDUNIDAD", "UN"},
                   {"CANTIDAD", 2},
                   {"IMPORTE", 121},
                   {"IMPORTE_S_IVA", 100},
                   {"TOTAL", 200}},
         .celdas =
             {{43, "UN"}, {29, "121"}, {16, "121"}, {17, "242"}, {20, "242"}, {9, "1"}, {62, ""}, {99, ""}, {35, "21"}}},
        {.nombre = "precios finales con lista que incluye IVA",
         .linea = {{"IDARTICULO", "A04"},
                   {"IDLISTA", "   1"},
                   {"CANTIDAD", 2},
                   {"IMPORTE", 100},
                   {"IMPORTE_S_IVA", 100},
                   {"IMPUESTOS", 3},
                   {"TOTAL", 100},
                   {"TOTALFINAL", 121}},
         .celdas = {{2, "1"}, {28, "-1"}, {29, "97"}, {17, "121"}, {16, "60,50"}, {20, "121"}},
         .ajustes = {"PreciosFinales=SI"},
         .ademas =
             [this](const QString&) {
                 // This price row marks list 1 as including VAT, which puts -1 in column 28. The
                 // final total is then divided by the quantity, 121 / 2 = 60,50, and column 29 is
                 // 100 less the taxes of 3. The row is not deleted afterwards: the credit note
                 // case that follows uses the same article and list and expects -1 too, so it must
                 // stay behind this one. There the total is 97 × 2 = 194.
                 sqlite("INSERT INTO V_MA_PRECIOS (IDARTICULO, idunidad, IDLISTA, TIPOLISTA, CONIVA) VALUES ('A04', 'UN', "
                        "'   1', 'V', 1)");
             }},
        {.nombre = "factura cargada en una nota de crédito: sus totales quedan",
         .linea = {{"IDARTICULO", "A04"},
                   {"IDLISTA", "   1"},
                   {"CANTIDAD", 2},
                   {"IMPORTE", 100},
                   {"IMPORTE_S_IVA", 100},
                   {"IMPUESTOS", 3},
                   {"TOTAL", 100},
                   {"TOTALFINAL", 121}},
         .celdas = {{28, "-1"}, {17, "194"}, {16, "100"}},
         .ajustes = {"PreciosFinales=SI"},
         .destino = "NC"},
        {.nombre = "precios finales de una línea sin cantidad: no divide por cero",
         .linea = {{"IDARTICULO", "A04"},
                   {"IDLISTA", "   2"},
                   {"CANTIDAD", 0},
                   {"IMPORTE", 100},
                   {"IMPORTE_S_IVA", 100},
                   {"TOTAL", 100},
                   {"TOTALFINAL", 121}},
         .celdas = {{28, "0"}, {8, "0"}, {17, "121"}, {16, "100"}},
         .ajustes = {"PreciosFinales=SI"}},
        {.nombre = "precios finales sin lista: el total con descuento se divide por la cantidad",
         .linea = {{"IDARTICULO", "A04"},
                   {"CANTIDAD", 4},
                   {"IMPORTE", 100},
                   {"IMPORTE_S_IVA", 100},
                   {"TOTAL", 90},
                   {"TOTALFINAL", 108.9}},
         .celdas = {{17, "108,9"}, {16, "22,50"}, {28, ""}},
         .ajustes = {"PreciosFinales=SI"}},
        {.nombre = "importes en la moneda del comprobante por su cotización",
         .cabecera = {{"COTIZACION", 2}},
         .linea = {{"IDARTICULO", "A05"},
                   {"CANTIDAD", 2},
                   {"IMPORTE", 10},
                   {"IMPORTE_S_IVA", 8},
                   {"COSTO", 4},
                   {"IMPUESTOS", 1},
                   {"ITC", 0.5},
                   {"TOTAL", 20}},
         .celdas = {{16, "20"}, {29, ""}, {40, "8"}, {19, "16"}, {42, "2"}, {95, "1"}, {17, "40"}, {20, "46"}, {28, ""}},
         .convertir = true},
        {.nombre = "lotes, series, control y origen tal como están guardados",
         .linea = {{"IDARTICULO", "A06"},
                   {"CANTIDAD", 1},
                   {"NRO_LOTE", lotes},
                   {"NRO_SERIE", "|S1|S2|"},
                   {"CONTROLADOPOR", "ADUANA"},
                   {"IDORIGEN", "ORIG1"},
                   {"EXENTO", 1},
                   {"IMPORTE", 10}},
         .celdas = {{23, lotes.trimmed()}, {24, "|S1|S2|"}, {39, "ADUANA"}, {38, "ORIG1"}, {18, "-1"}, {29, ""}}},
        {.nombre = "compra de un perecedero: costo del maestro, lote del movimiento, precio de lista",
         .tc = "FCC",
         .linea = {{"IDARTICULO", "A08"},
                   {"IDUNIDAD", "CJ"},
                   {"IDUNIDADBASE", "UN"},
                   {"EQUIV_UDBASE", 12},
                   {"CANTIDAD", 3},
                   {"COSTO", 99},
                   {"IMPORTE", 50},
                   {"IMPORTE_S_IVA", 50},
                   {"IMPUESTOS", 1},
                   {"TOTAL", 150},
                   {"PRECIO_LISTA", 55},
                   {"CODIGOARTPROVEEDOR", "PRV-A08 "},
                   {"PORCDTO", 5}},
         .maestro = {{"IDARTICULO", "A08"}, {"Perecedero", 1}, {"Costo", 33}},
         .celdas = {{9, "12"},
                    {40, "33"},
                    {23, "L-77"},
                    {81, "55"},
                    {77, "PRV-A08 "},
                    {20, "153"},
                    {13, ""},
                    {2, ""},
                    {90, ""},
                    {8, "3"},
                    {35, "21"}},
         .ademas =
             [this](const QString& id) {
                 // The purchase line has no lot of its own, so "L-77" can reach column 23 only
                 // from this movement, matched by voucher and article. The cost expected is the
                 // master's 33 and not the 99 on the line.
                 sqlite("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, CANTIDAD, NROLOTE) VALUES "
                        "('FCC', ?, 'A08', '   1', 3, 'L-77')",
                        {id});
             }},
        {.nombre = "remito con entregas: cantidad y resto por aplicar",
         .tc = "RM",
         .cabecera = {{"IdReparto", -1}},
         .linea = {{"IDARTICULO", "A09"}, {"CANTIDAD", 10}},
         .celdas = {{8, "6"}, {25, "6"}},
         .ademas =
             [this](const QString& id) {
                 // A movement of 4 against a line of 10 leaves 6, expected both as the quantity
                 // and as the rest to apply.
                 sqlite("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, CANTIDAD) VALUES ('RM', ?, "
                        "'A09', '   1', 4)",
                        {id});
             }},
        {.nombre = "devolución cargada en una nota de crédito cambia de signo",
         .tc = "RM",
         .cabecera = {{"IdReparto", -1}},
         .linea = {{"IDARTICULO", "A10"}, {"CANTIDAD", -3}},
         .celdas = {{8, "3"}, {25, "-3"}},
         .destino = "NC"},
        {.nombre = "pro-forma con tasa y exención por ley",
         .cabecera = {{"CONDICIONIVA", "3"}},
         .linea = {{"IDARTICULO", "A11"}, {"CANTIDAD", 1}},
         .maestro = {{"IDARTICULO", "A11"}, {"Descripabrev", "PROFORMA10,5"}, {"procedencia", " exento ley "}},
         .celdas = {{35, "10,5"}, {18, "1"}},
         .destino = "FP"},
        {.nombre = "pro-forma: todo el artículo exento",
         .linea = {{"IDARTICULO", "A13"}, {"CANTIDAD", 1}},
         .maestro = {{"IDARTICULO", "A13"}, {"Descripabrev", " proforma "}, {"procedencia", "EXENTO LEY"}},
         .celdas = {{18, "1"}, {35, "21"}},
         .destino = "NCFP"},
        {.nombre = "bultos pedidos en la aplicación",
         .linea = {{"IDARTICULO", "A12"}, {"CANTIDAD", 1}, {"CANT_BL", 7}, {"CANT_M3", 0.25}},
         .celdas = {{65, "7"}},
         .ajustes = {"PideBultosAPP=SI"}},
        {.nombre = "artículo que pide equivalencia: los bultos guardados quedan",
         .linea = {{"IDARTICULO", "A14"}, {"CANTIDAD", 1}, {"CANT_BL", 4}},
         .maestro = {{"IDARTICULO", "A14"}, {"PIDEEQUIVALENCIA", 1}},
         .celdas = {{96, "-1"}, {65, "4"}}},
        {.nombre = "tasa cero del maestro y de la línea: la del objeto",
         .linea = {{"IDARTICULO", "A15"}, {"CANTIDAD", 1}, {"ALICIVA", 0}},
         .maestro = {{"IDARTICULO", "A15"}, {"TasaIVA", 0}},
         .celdas = {{35, "21"}}},
        {.nombre = "factura pro-forma en nota de crédito: la tasa de la línea",
         .tc = "FP",
         .linea = {{"IDARTICULO", "A16"}, {"CANTIDAD", 1}, {"ALICIVA", 27}},
         .maestro = {{"IDARTICULO", "A16"}, {"TasaIVA", 10.5}},
         .celdas = {{35, "27"}},
         .destino = "NCFP"},
        {.nombre = "programa de cantidades pendientes: lo pendiente en cantidad y resto",
         .tc = "RM",
         .cabecera = {{"IdReparto", -1}},
         .linea = {{"IDARTICULO", "A18"}, {"CANTIDAD", 10}},
         .celdas = {{8, "6"}, {11, "6"}, {25, "6"}},
         .ademas =
             [this](const QString& id) {
                 // The same 10 less 4 as in the delivery note case above, but under the role
                 // "PENDIENTES" the equivalent quantity in column 11 must be 6 as well. The
                 // movement carries this case's voucher number, so the earlier one does not count
                 // here.
                 sqlite("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, CANTIDAD) VALUES ('RM', ?, "
                        "'A18', '   1', 4)",
                        {id});
             },
         .rol = "PENDIENTES"},
        {.nombre = "programa de reparto: la cantidad equivalente es la cantidad",
         .linea = {{"IDARTICULO", "A19"}, {"IDUNIDAD", "CJ"}, {"IDUNIDADBASE", "UN"}, {"CANTIDAD", 2}, {"CANTIDADUD", 24}},
         .celdas = {{8, "2"}, {11, "2"}},
         .rol = "REPARTO"},
        {.nombre = "pedido a factura: la tasa cero del artículo queda",
         .tc = "NP",
         .linea = {{"IDARTICULO", "A21"}, {"CANTIDAD", 1}, {"ALICIVA", 0}},
         .maestro = {{"IDARTICULO", "A21"}, {"TasaIVA", 0}},
         .celdas = {{35, "0"}},
         .rol = "PEDIDOAFACTURA"},
        {.nombre = "nota de pedido preparada: la cantidad a facturar",
         .tc = "NP",
         .linea = {{"IDARTICULO", "A22"}, {"CANTIDAD", 10}, {"CANTIDADAFACTURAR", 4}},
         .celdas = {{8, "4"}, {25, "10"}},
         .ajustes = {"FacturaNPPreparadas=SI"}},
        {.nombre = "comodato y depósito",
         .cabecera = {{"EnComodato", 1}},
         .linea = {{"IDARTICULO", "A17"}, {"CANTIDAD", 1}, {"IDDEPOSITO", "   2"}, {"PORCDTO", 5}},
         .celdas = {{90, "1"}, {6, "2"}, {13, "5"}},
         .ajustes = {"PideDepositoEnCptes=SI"}},
    };
    // Gives each case a voucher number of its own, so that stored vouchers never collide. The
    // first becomes 000100000001X, which that case expects in column 71, so it has to remain
    // first.
    int n = 0;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nombre);
        // Settings persist between cases, so the ones used by the table go back to "NO" before the
        // case applies its own.
        for (const char* clave :
             {"PreciosFinales", "PideBultosAPP", "NoConvertirBLaKG", "PideDepositoEnCptes", "FacturaNPPreparadas"})
            configura(clave, "NO");
        for (const QString& a : k.ajustes) configura(a.section('=', 0, 0), a.section('=', 1));
        // Set for each case even when empty, which takes away the role left by the one before.
        setRolPrograma(k.rol);
        // Pads the counter to eight digits between the "0001" and the final "X".
        const QString id = QStringLiteral("0001%1X").arg(++n, 8, 10, QLatin1Char('0'));
        const bool compras = QLatin1String(k.tc) == QLatin1String("FCC");
        // Articles are cleared so that a case without a master row really has none. Other tables
        // keep their rows from case to case.
        sqlite("DELETE FROM V_MA_ARTICULOS");
        if (!k.maestro.isEmpty()) maestro(k.maestro);
        guarda(k.tc, id, compras, k.cabecera, k.linea);
        // An empty function cannot be called, so cases without extra rows are skipped here.
        if (k.ademas) k.ademas(id);
        OpcionesCarga o;
        o.CpteDestino = k.destino;
        o.ConvertirMoneda = k.convertir;
        o.Compras = compras;
        o.Proveedor = compras ? kProveedor : QString();
        // The questions add up over all the cases, so the count is taken before the load and
        // compared after it: none of these vouchers may ask the operator anything.
        const int antes = int(dlg->questions().size());
        ASSERT_TRUE(carga(k.tc, id, o));
        EXPECT_EQ(int(dlg->questions().size()), antes) << preguntas().join(" / ").toStdString();
        // Stops the test if the line is missing, since the cells below are read from row 1.
        ASSERT_EQ(g2->Rows(), 3); // caption, the line, the blank entry row
        for (const auto& [col, texto] : k.celdas) EXPECT_EQ(celda(1, col), texto) << "columna " << col;
    }
}

TEST_F(ArticulosCarga, UnaCotizacionVaciaLlegaAlOperadorSinCortarLaCarga) {
    // The empty exchange rate matters because the load below asks for conversion, which has to
    // calculate with it.
    guarda("FC", "000100000099X", false, {{"COTIZACION", QVariant()}},
           {{"IDARTICULO", "A20"}, {"CANTIDAD", 1}, {"IMPORTE", 10}, {"TOTAL", 10}});
    // Answers are queued before the load because the questions come up while it runs.
    for (int i = 0; i < 4; ++i) dlg->queueAnswer(base::vb::Ignore);
    OpcionesCarga o;
    o.ConvertirMoneda = true;
    ASSERT_TRUE(carga("FC", "000100000099X", o));
    ASSERT_FALSE(preguntas().isEmpty());
    // The wording is checked on the first question alone; how many follow is left open.
    EXPECT_TRUE(preguntas().first().contains("No coinciden los tipos")) << preguntas().first().toStdString();
    // Each refused step is skipped on its own; the rest of the line is there.
    EXPECT_EQ(celda(1, 0), "A20");
    EXPECT_EQ(celda(1, 8), "1");
    // The price is calculated with the empty rate and stays blank, while the code, quantity and
    // voucher number do not depend on it and are filled.
    EXPECT_EQ(celda(1, 16), "");
    EXPECT_EQ(celda(1, 71), "000100000099X");
    EXPECT_EQ(g2->Rows(), 3);
}

// ---- timber yard ----

// A grid with the article layout's 117 columns and the given lines (column -> text).
void llena(GrillaCpte& g, const QList<std::map<int, QString>>& lineas) {
    // One row more than there are lines, because row 0 is the caption; line r of the list lands in
    // row r + 1.
    g.setCols(117);
    g.setRows(int(lineas.size()) + 1);
    for (int r = 0; r < lineas.size(); ++r)
        for (const auto& [col, t] : lineas[r]) g.setTextMatrix(r + 1, col, t);
}

// A line with the cells the merge compares or adds up. Two calls with the same code, amount,
// thickness and unit give lines that can be merged whatever their quantity and length.
std::map<int, QString> tabla(const QString& codigo, const QString& cantidad, const QString& largo,
                             const QString& importeUd = "10", const QString& espesor = "2", const QString& unidad = "TI") {
    return {{0, codigo}, {5, unidad}, {3, espesor}, {4, "4"},   {15, importeUd}, {8, cantidad}, {9, largo},
            {11, "1"},   {16, "10"},  {17, "20"},   {20, "24"}, {40, "5"},       {42, "1"},     {95, "0,5"}};
}

// Works on grids filled by hand, without a load, so the merge rule is tested alone. In these
// checks the last row is the new line and the rows above it are the candidates that may take it
// in.
TEST_F(ArticulosCarga, FusionDeLineasIgualesDeMaderera) {
    // Quantities 2 and 3, lengths 4 and 6: one line of 5 with the length weighted by quantity.
    {
        auto a = tabla("M1", "2", "4");
        // Lower case and a trailing space do not make it another article.
        auto b = tabla("m1 ", "3", "6");
        // Prices, like lengths, are averaged by quantity: (2 × 40 + 3 × 60) / 5 = 52, and costs (2
        // × 20 + 3 × 30) / 5 = 26. Length is (2 × 4 + 3 × 6) / 5 = 5,2. Units and totals are added
        // instead: 1 + 2 = 3, 20 + 180 = 200 and 24 + 189 = 213.
        a[16] = "40";
        b[16] = "60";
        a[40] = "20";
        b[40] = "30";
        b[11] = "2";
        b[17] = "180";
        b[20] = "189";
        GrillaCpte g;
        llena(g, {a, b});
        ASSERT_EQ(FusionaLineaMaderera(g), 1);
        // The caption and one line: the row merged into the other is removed.
        ASSERT_EQ(g.Rows(), 2);
        const std::map<int, QString> esperado{{8, "5"},    {9, "5,2"},  {86, "5,2"}, {11, "3"}, {16, "52"}, {19, "52"},
                                              {17, "200"}, {20, "213"}, {40, "26"},  {42, "1"}, {95, "0,5"}};
        for (const auto& [col, t] : esperado) EXPECT_EQ(g.TextMatrix(1, col), t) << "columna " << col;
    }
    // Lines that are not equal, or that cannot be averaged, stay as they are.
    struct NoFusiona {
        const char* porque;
        std::map<int, QString> nueva;
    };
    // Takes the map by value, so the caller's line is untouched. It is needed for the width in
    // column 4, which tabla() has no argument for.
    auto conCelda = [](std::map<int, QString> m, int col, const QString& t) {
        m[col] = t;
        return m;
    };
    // Each line differs in one respect from the first, M1 with quantity 2 and length 4. "10,00"
    // does not match "10", so that amount is compared as text and not as a number. Quantities 2
    // and -2 add up to 0, which leaves nothing to divide the weighted averages by.
    const NoFusiona casos[] = {
        {"otro importe por unidad de precio", tabla("M1", "3", "6", "10,5")},
        {"el mismo importe escrito de otro modo", tabla("M1", "3", "6", "10,00")},
        {"otro espesor", tabla("M1", "3", "6", "10", "3")},
        {"otra unidad", tabla("M1", "3", "6", "10", "2", "UN")},
        {"otro ancho", conCelda(tabla("M1", "3", "6"), 4, "5")},
        {"cantidades que suman cero", tabla("M1", "-2", "6")},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.porque);
        GrillaCpte g;
        llena(g, {tabla("M1", "2", "4"), k.nueva});
        // A result of 0 means that nothing was merged.
        EXPECT_EQ(FusionaLineaMaderera(g), 0);
        EXPECT_EQ(g.Rows(), 3);
        // Both quantities are read back, so a merge that added to one line without removing the
        // other would also fail.
        EXPECT_EQ(g.TextMatrix(1, 8), "2");
        EXPECT_EQ(g.TextMatrix(2, 8), k.nueva.at(8));
    }
    {
        GrillaCpte g, unaSola;
        // Lines with the code "*" stay apart even when all that is compared is equal.
        llena(g, {tabla("*", "2", "4"), tabla("*", "3", "6")});
        EXPECT_EQ(FusionaLineaMaderera(g), 0);
        llena(unaSola, {tabla("M1", "2", "4")});
        // A single line has no earlier one to go into.
        EXPECT_EQ(FusionaLineaMaderera(unaSola), 0);
        EXPECT_EQ(unaSola.Rows(), 2);
    }
    // Two earlier equal lines: the upper one takes the new line.
    {
        GrillaCpte g;
        // The last line, with quantity 2, goes into row 1 and makes it 4. Rows 2 and 3 keep their
        // 1 although they are equal to it too, so one call places the last line and does not join
        // the earlier ones.
        llena(g, {tabla("M1", "2", "4"), tabla("M2", "1", "4"), tabla("M1", "1", "4"), tabla("M1", "2", "4")});
        g.setTextMatrix(2, 0, "M1"); // row 2 is equal too, but below row 1
        EXPECT_EQ(FusionaLineaMaderera(g), 1);
        EXPECT_EQ(g.TextMatrix(1, 8), "4");
        EXPECT_EQ(g.TextMatrix(2, 8), "1");
        EXPECT_EQ(g.TextMatrix(3, 8), "1");
    }
}

TEST_F(ArticulosCarga, MedidasDeMadereraYLineaFusionadaAlCargar) {
    auto& cfg = data::configuracion();
    // Turns on the timber yard rules and names "TI" as the strip unit. Both are read from the
    // shared configuration, so they are set before the load.
    cfg.gMaderera = true;
    cfg.gMadTiras = "TI";
    configura("PideBultosAPP", "SI");
    // The four articles cover the ways of asking for measures: "SI" and "1" count as yes, "NO" and
    // an empty value as no.
    maestro({{"IDARTICULO", "M1"}, {"PIDEMEDIDAS", "SI"}});
    maestro({{"IDARTICULO", "M2"}, {"PIDEMEDIDAS", "NO"}});
    maestro({{"IDARTICULO", "M3"}, {"PIDEMEDIDAS", QVariant()}});
    maestro({{"IDARTICULO", "M4"}, {"PIDEMEDIDAS", "1"}});
    const QString id = "000100000077X";
    // Stores a line without a header, because the five lines share the one inserted below. The
    // equivalent quantity and the total are worked out from the arguments, so each line is
    // consistent: 2 strips of length 4 at 40 give 8 units and a total of 80.
    auto linea = [&](const char* art, const char* ud, double cant, double largo, double importe, double costo,
                     double impuestos, double itc, double bultos) {
        QVariantMap l{{"TC", "FC"},
                      {"IDCOMPROBANTE", id},
                      {"IDCOMPLEMENTO", 0},
                      {"IDARTICULO", art},
                      {"IDUNIDAD", ud},
                      {"IDUNIDADBASE", "M"},
                      {"CANTIDAD", cant},
                      {"CANTIDADUD", cant * largo},
                      {"EQUIV_UDBASE", largo},
                      {"ESPESOR", 2},
                      {"ANCHO", 4},
                      {"UD_PR", 1},
                      {"IMPORTE_UD", 10},
                      {"IMPORTE", importe},
                      {"IMPORTE_S_IVA", importe},
                      {"TOTAL", importe * cant},
                      {"COSTO", costo},
                      {"IMPUESTOS", impuestos},
                      {"ITC", itc},
                      {"CANT_BL", bultos}};
        inserta("V_MV_CPTEINSUMOS", l);
    };
    inserta("V_MV_CPTE", {{"TC", "FC"},
                          {"IDCOMPROBANTE", id},
                          {"IDCOMPLEMENTO", 0},
                          {"CUENTA", "1120100001"},
                          {"CONDICIONIVA", "1"},
                          {"FECHA", "2026-03-10 00:00:00"}});
    linea("M1", "TI", 2, 4, 40, 20, 1, 0.5, 2);
    linea("M2", "UN", 1, 1, 15, 5, 0, 0, 1);
    // Equal to the first line but with M2 between them, so the merge has to look further up than
    // the row just above.
    linea("M1", "TI", 3, 6, 60, 30, 2, 1, 3);
    linea("M3", "UN", 1, 1, 8, 1, 0, 0, 1);
    linea("M4", "UN", 1, 1, 9, 1, 0, 0, 1);
    // Four lines fit the destination: the merged line takes no place of its own.
    sqlite("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, CANTLINEAS) VALUES ('', '', 4)");
    OpcionesCarga o;
    ASSERT_TRUE(carga("FC", id, o));
    // Five lines are stored against a limit of 4, so the load stays without questions only if the
    // merged line is not counted.
    EXPECT_TRUE(preguntas().isEmpty()) << preguntas().join(" / ").toStdString();
    // The second M1 line went into the first; M2, M3 and M4 keep rows of their own.
    ASSERT_EQ(g2->Rows(), 6);
    // The order shows that the merged line took the place of the first M1, and that the blank
    // entry row is still last.
    QStringList codigos;
    for (int r = 1; r < g2->Rows(); ++r) codigos << celda(r, 0);
    EXPECT_EQ(codigos, (QStringList{"M1", "M2", "M3", "M4", ""}));
    // Units are 2 × 4 + 3 × 6 = 26 and the total 80 + 180 = 260. Per unit, the price is 260 / 5 =
    // 52, the cost 130 / 5 = 26, and the taxes (2 × 1 + 3 × 2) / 5 = 1,6 and (2 × 0,5 + 3 × 1) / 5
    // = 0,8. Column 20 adds the taxes back: 260 + 5 × (1,6 + 0,8) = 272. Packages are added, 2 + 3
    // = 5.
    const std::map<int, QString> m1{{8, "5"},    {9, "5,2"}, {86, "5,2"}, {11, "26"},  {16, "52"},  {19, "52"},
                                    {17, "260"}, {40, "26"}, {42, "1,6"}, {95, "0,8"}, {20, "272"}, {65, "5"},
                                    {3, "2"},    {4, "4"},   {14, "1"},   {15, "10"},  {85, "1"},   {25, "5"}};
    for (const auto& [col, t] : m1) EXPECT_EQ(celda(1, col), t) << "columna " << col;
    // -1 means that the cell has no text colour of its own.
    EXPECT_EQ(g2->ColorLetraCelda(1, 9), -1); // strips show their length
    // An article without measures ("NO", or none at all) shows none of them.
    for (int r : {2, 3}) {
        // Column 85 tells whether the article asks for measures, and the colours of the measure
        // cells must agree with it.
        EXPECT_EQ(celda(r, 85), "0") << r;
        // The measure cells are hidden by giving them white text, so their colour has to be
        // checked as well as their content.
        for (int col : {3, 4, 9}) EXPECT_EQ(g2->ColorLetraCelda(r, col), 0xFFFFFF) << r << " " << col;
        EXPECT_EQ(celda(r, 3), "") << r;
    }
    // M4 asks for measures in a unit other than strips: its length cell is hidden.
    EXPECT_EQ(celda(4, 85), "1");
    EXPECT_EQ(celda(4, 3), "2");
    EXPECT_EQ(g2->ColorLetraCelda(4, 3), -1);
    EXPECT_EQ(g2->ColorLetraCelda(4, 9), 0xFFFFFF);
    // Packages come from the line as stored, and the rest to apply is its whole quantity, since
    // nothing was merged into it.
    EXPECT_EQ(celda(2, 65), "1");
    EXPECT_EQ(celda(2, 25), "1");
}

// Colours belong to the row and not to its position. If they stayed behind, a line added later at
// the same place would take on white text and could not be read.
TEST_F(ArticulosCarga, UnaFilaQuitadaSeLlevaSusColores) {
    GrillaCpte g;
    llena(g, {tabla("M1", "1", "1"), tabla("M2", "1", "1")});
    // The colour setters act on the current cell, so row and column are chosen first.
    g.setRow(2);
    g.setCol(3);
    g.setCellForeColor(0xFFFFFF);
    g.setCellBackColor(255);
    // Shrinking to two rows drops row 2, and growing again creates a new one in its place, which
    // must come back without colours.
    g.setRows(2);
    g.setRows(3);
    EXPECT_EQ(g.ColorLetraCelda(2, 3), -1);
    EXPECT_EQ(g.ColorCelda(2, 3), -1);
}

} // namespace articuloscargatest
