// Layout of the four entry grids of a voucher (tasks, articles, other concepts, totals) for a
// voucher type, and the binding of an edit box to the field its column edits. The hidden columns
// of the articles grid are the working record of a voucher line that the other services and the
// stock posting read back.
#include "base/Runtime.h"
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/RolPrograma.h"
#include "vouchers/Lecturas.h"

#include "data/Configuracion.h"
#include "data/ModConfiguracion.h"
#include "data/Twips.h"

#include <QFontMetricsF>

namespace vouchers {

using namespace lectura;

namespace {

// Only "SI", in any case and with any padding, switches an option on; an empty or different text
// counts as off.
bool esSi(const QString& clave) {
    return ModGlobal::Cfg(clave).trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}
bool igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

} // namespace

MedidorTexto MedidorDeFuente(const QFont& fuente) {
    // The font metrics give pixels, and the factor turns them into the twips in which the grids
    // keep their widths. The metrics are captured by value, so the measurer outlives the font
    // object passed in, but a changed font needs a new measurer.
    return [fm = QFontMetricsF(fuente)](const QString& t) { return fm.horizontalAdvance(t) * data::TwipsPorPixel(); };
}

// Lays out whichever of the four grids is given; a null grid is skipped. It runs in layers: base
// widths first, then adjustments that read those widths back and move space between columns. A
// step moved ahead of the one that sets its column would add to a stale width or be overwritten.
void ClsCmnCptes::InicializaGrids(GrillaCpte* g1, GrillaCpte* g2, GrillaCpte* g3, CajaTexto* TxtEdit, CajaTexto* txtEdit2,
                                  CajaTexto* txtEdit3, const MedidorTexto& obj, const QString& TC, GrillaCpte* g4) const {
    // Widths are counted in capital X's of the measured font, so the layout scales with it: w(7)
    // is the width of "XXXXXXX".
    auto w = [&obj](int n) { return n == 0 ? 0.0 : obj(QString(n, QLatin1Char('X'))); };

    // 1. The system of the voucher type.
    QString sistema;
    {
        auto rs =
            abre(QStringLiteral("SELECT Sistema FROM V_TA_CPTE with(nolock) WHERE CODIGO IN (?, ?)"), inhouse::FormasCodigo(TC));
        // A type with no row still gets a layout: STOCK when the program runs in the stock role,
        // Ventas otherwise.
        if (HayFila(rs)) sistema = texto(rs, QStringLiteral("Sistema")).trimmed();
        else sistema = esRol(RolPrograma::MovimientosStock) ? QStringLiteral("STOCK") : QStringLiteral("Ventas");
        cierra(rs);
    }
    // At most one of the three flags is true. A system that matches none of them gets the
    // non-stock layout without the sales and purchase options.
    const bool S = igual(sistema, "STOCK");
    const bool ventas = igual(sistema, "VENTAS"), compras = igual(sistema, "Compras");

    // 2. Switches.
    bool H = false, D = esSi(QStringLiteral("PideDepositoEnCptes"));
    if (TC == QLatin1String("OP")) H = true;
    else if (TC == QLatin1String("OT")) {
        H = esSi(QStringLiteral("NoMostrarImportesEnOT"));
        D = false;
    } else if (TC == QLatin1String("PR")) D = false;
    const bool L = ventas && esSi(QStringLiteral("V_ListaPreciosPorItemArticulos"));
    // The discount column has a separate switch for sales and for purchases, and each counts only
    // for its own system.
    const bool R = !S && ((ventas && esSi(QStringLiteral("V_DescuentoPorArticulos"))) ||
                          (compras && esSi(QStringLiteral("ComprasDescuentoPorArticulo"))));
    const bool E = esSi(QStringLiteral("ConfirmaUDEquiv"));
    const bool M = ventas && data::configuracion().gMaderera;
    const bool T = !S && esSi(QStringLiteral("TransporteCombustibles"));
    const bool P = compras;
    const bool V = TC == QLatin1String("DVPE");

    auto col = [](GrillaCpte* g, int c, double ancho, const QString& titulo) {
        g->setColWidth(c, ancho);
        g->setTextArray(c, titulo);
    };
    auto ancho = [](GrillaCpte* g, int c, double a) { g->setColWidth(c, a); };

    // 3. Tasks grid.
    if (g1) {
        // Clear empties the texts but keeps the widths, so a grid used before for another voucher
        // type still carries that type's widths until they are set again.
        g1->Clear();
        g1->setRows(2);
        // The columns must exist before they are laid out, because setColWidth throws for a column
        // outside the grid.
        g1->setCols(24);
        col(g1, 0, w(7), QStringLiteral("Código"));
        col(g1, 1, w(37), QStringLiteral("Descripción"));
        g1->setColAlignment(1, 1);
        col(g1, 2, w(7), QStringLiteral("Cantidad"));
        col(g1, 3, w(11), QStringLiteral("Importe"));
        col(g1, 4, w(11), QStringLiteral("Total"));
        if (H) {
            // The room of the hidden columns goes to the description, so the overall width stays
            // the same: 37 + 11 + 11 makes 59 characters. The sum must be taken before the two
            // widths are set to zero.
            ancho(g1, 1, g1->ColWidth(1) + g1->ColWidth(3) + g1->ColWidth(4));
            ancho(g1, 3, 0);
            ancho(g1, 4, 0);
            if (TC.trimmed() == QLatin1String("OT")) {
                // An OT with hidden amounts hides the quantity too, and the description grows from
                // 59 to 66 characters.
                ancho(g1, 1, g1->ColWidth(1) + g1->ColWidth(2));
                ancho(g1, 2, 0);
            }
        }
        const std::pair<int, const char*> ocultas[] = {
            {6, "ImporteSinIVA"},    {7, "AuxObservAdic"},      {5, "AuxEsExento"},     {8, "AuxFechaInicio"},
            {9, "AuxFechaFin"},      {10, "AuxIdTecnico"},      {11, "CodigoOriginal"}, {12, "AuxFechaREALInicio"},
            {13, "AuxFechaREALFin"}, {14, "AuxCuentaContable"}, {15, "Prioridad"},      {16, "Usuario"},
            {23, "AuxTasaIVA"},      {17, "AuxFhPresentacion"}, {18, "AuxFhEmision"},   {19, "AuxNroExp"},
            {20, "AuxFhEntrega"}};
        for (const auto& [c, t] : ocultas) col(g1, c, 0, QString::fromUtf8(t));
        // Setting a width only stores it and signals nothing, so a bound view takes up the
        // finished layout here.
        g1->Refresh();
        // The box is hidden because the cell it was placed over may have moved or lost its width.
        if (TxtEdit) TxtEdit->Visible = false;
    }

    // 4. The article caption (read even without an articles grid).
    QString nombreArticulos = ModGlobal::Cfg(QStringLiteral("NombreArticulos"));
    if (nombreArticulos.trimmed().isEmpty()) nombreArticulos = QStringLiteral("Código");
    const QString captionArticulo = base::ProperCase(nombreArticulos);

    // 5 and 6. Articles grid.
    if (g2) {
        g2->Clear();
        g2->FillStyle = 1;
        g2->CellAlignment = 0;
        g2->FillStyle = 0;
        g2->setFontSize(10);
        g2->setRows(2);
        // Columns run from 0 to 116, and 116 is used below, so a smaller count would make the
        // layout throw. A new column starts with a visible default width, which is why the working
        // columns are all set to zero explicitly.
        g2->setCols(117);
        auto a = [g2](int c) { return g2->ColWidth(c); };
        // 6.1
        col(g2, 0, w(15), captionArticulo);
        g2->setColAlignment(0, 1);
        // A stock voucher has no TOTAL column, so its description starts 10 characters wider.
        col(g2, 1, S ? w(39) : w(29), QStringLiteral("Descripción"));
        g2->setColAlignment(1, 1);
        col(g2, 2, 0, QStringLiteral("Lista"));
        // 6.2
        if (L) {
            // The price list column takes its 4 characters from the article code (1) and the
            // description (3), leaving the total about the same.
            ancho(g2, 0, a(0) - w(1));
            ancho(g2, 1, a(1) - w(3));
            ancho(g2, 2, w(4));
        }
        // 6.3
        col(g2, 5, w(4), QStringLiteral("UD"));
        col(g2, 7, 0, QStringLiteral("Imp. Lista"));
        col(g2, 12, 0, QStringLiteral("% Dto."));
        col(g2, 8, w(6), QStringLiteral("Cant."));
        ancho(g2, 10, 0);
        ancho(g2, 11, 0);
        // 6.4
        if (E) {
            // These two columns are added on top of the rest; nothing else is narrowed to make
            // room for them.
            col(g2, 10, w(7), QStringLiteral("UDEquiv"));
            col(g2, 11, w(9), QStringLiteral("Cant. Equiv"));
        }
        // 6.5
        col(g2, 6, D ? w(4) : 0, QStringLiteral("Dep."));
        col(g2, 16, w(11), QStringLiteral("Importe"));
        // 6.6
        if (!S) {
            col(g2, 13, 0, QStringLiteral("% Dto."));
            if (R) {
                // The 5 characters of the discount column come from the amount (1), the code (1)
                // and the description (3). This has to follow the step that gives the amount its
                // width.
                ancho(g2, 16, a(16) - w(1));
                ancho(g2, 0, a(0) - w(1));
                ancho(g2, 1, a(1) - w(3));
                ancho(g2, 13, w(5));
            }
        } else col(g2, 13, 0, QString());
        // 6.7
        col(g2, 17, 0, QStringLiteral("Total"));
        if (!S) col(g2, 20, w(10), QStringLiteral("TOTAL"));
        else col(g2, 20, 0, QString());
        // 6.8
        if (H) {
            // Column 20 must already have its width here, as it is added to the description.
            // Without the list and discount columns, 29 + 11 + 10 gives 50 characters; with the
            // discount column it is 26 + 10 + 10, or 46.
            ancho(g2, 1, a(1) + a(16) + a(20));
            ancho(g2, 16, 0);
            ancho(g2, 17, 0);
            ancho(g2, 20, 0);
        }
        // 6.9
        col(g2, 18, 0, QStringLiteral("AuxEsExento"));
        col(g2, 19, 0, QStringLiteral("AuxPrecioSinIVA"));
        // 6.10
        if (!S) {
            col(g2, 42, w(10), QStringLiteral("Impuestos"));
            col(g2, 95, T ? w(10) : 0, QStringLiteral("ITC"));
        } else {
            col(g2, 95, 0, QString());
            col(g2, 42, 0, QString());
        }
        // 6.11
        col(g2, 21, 0, QStringLiteral("AuxPideSerie"));
        col(g2, 22, 0, QStringLiteral("AuxPidelote"));
        for (int c : {48, 63, 96, 70, 88, 89}) ancho(g2, c, 0);
        // 6.12
        if (V) {
            // Only DVPE shows the serial and lot numbers. The width is measured on a slightly
            // longer text than the caption, which leaves some space around it. For other types the
            // columns stay as hidden working data.
            col(g2, 24, obj(QStringLiteral("Nro. de Serie")), QStringLiteral("Nro. Serie"));
            col(g2, 23, obj(QStringLiteral("Nro. de Lote")), QStringLiteral("Nro. Lote"));
        } else {
            col(g2, 24, 0, QStringLiteral("AuxNroSerie"));
            col(g2, 23, 0, QStringLiteral("AuxNroLote"));
        }
        col(g2, 25, 0, QStringLiteral("AuxRestoPorAplicar"));
        // 6.13
        if (S) {
            // Stock lines carry no amount, so the description takes that column's room less 480
            // twips. The unit grows from 4 to 8 characters and the quantity from 6 to 13.
            ancho(g2, 1, a(1) + (a(16) - 480));
            ancho(g2, 16, 0);
            ancho(g2, 35, 0);
            ancho(g2, 5, a(5) + w(4));
            ancho(g2, 8, a(8) + w(7));
        }
        // 6.14
        const std::pair<int, const char*> aux1[] = {{27, "AuxRubroArticulo"},   {26, "AuxTipoArticulo"},
                                                    {28, "AuxListaConIVA"},     {29, "AuxPrecioConIVA"},
                                                    {30, "AuxCantidadInsumo"},  {31, "AuxImporteDescuentoArticulo"},
                                                    {32, "AuxTipoCoeficiente"}, {9, "AuxCoeficiente"},
                                                    {33, "AuxStockDisponible"}, {34, "AuxStockMinimo"}};
        // Hidden columns still hold text, so a line's working values travel in the grid without
        // being shown. Column 9 is among them, and a later step may turn it into a visible one.
        for (const auto& [c, t] : aux1) col(g2, c, 0, QString::fromUtf8(t));
        col(g2, 35, w(10), QStringLiteral("IVA"));
        if (S) {
            // Repeated for stock because the line before the test has just given column 35 a
            // visible width.
            col(g2, 35, 0, QString());
            col(g2, 42, 0, QString());
        }
        const std::pair<int, const char*> aux2[] = {{36, "AuxCpteOrigen"},
                                                    {37, "AuxIdCpteOrigen"},
                                                    {116, "AuxCodigoPercepcion"},
                                                    {38, "Lote_Origen"},
                                                    {39, "Lote_Aduana"}};
        for (const auto& [c, t] : aux2) col(g2, c, 0, QString::fromUtf8(t));
        // 6.15
        for (int c : {40, 41}) col(g2, c, 0, QString());
        // The ranges here and below leave out 64, 65 and 70, which are set on their own. A column
        // moved into a range would lose its caption and width.
        for (int c = 43; c <= 63; ++c) col(g2, c, 0, QString());
        for (int c : {96, 70, 88, 89}) col(g2, c, 0, QString());
        col(g2, 65, w(5), QStringLiteral("Bl/Pq"));
        col(g2, 99, w(11), QStringLiteral("Cod.Proveedor"));
        col(g2, 64, 0, QString());
        for (int c = 66; c <= 69; ++c) col(g2, c, 0, QString());
        for (int c = 71; c <= 84; ++c) col(g2, c, 0, QString());
        // 6.16
        if (M) {
            // With gMaderera on, sales lines show measurements. This has to come after the hidden
            // columns are set, because it takes over columns 9 and 89, which were given zero width
            // earlier.
            col(g2, 3, w(7), QStringLiteral("Espesor"));
            col(g2, 4, w(7), QStringLiteral("Ancho"));
            col(g2, 9, w(7), QStringLiteral("Largo"));
            col(g2, 14, w(4), QStringLiteral("UDP"));
            col(g2, 15, w(9), QStringLiteral("Importe"));
            // The amount is shown in column 15 instead, so the usual amount column is hidden to
            // avoid two columns with the same caption.
            ancho(g2, 16, 0);
            col(g2, 89, w(10), QStringLiteral("ML/M2"));
        } else
            for (int c : {3, 4, 14, 15}) ancho(g2, c, 0);
        // 6.17
        const std::pair<int, const char*> aux3[] = {{85, "PideMedidas"},
                                                    {86, "LargoAnt"},
                                                    {87, ""},
                                                    {90, "EnComodato"},
                                                    {91, "MKBaseFamilia"},
                                                    {92, "CodError"},
                                                    {93, "Moneda"},
                                                    {94, "Cotizacion"},
                                                    {97, "AuxSecuenciaOrigen"},
                                                    {98, "AuxRedondeoLinea"},
                                                    {100, "ColorDefault"},
                                                    {101, "SexoDefault"},
                                                    {102, ""},
                                                    {103, ""},
                                                    {104, ""},
                                                    {105, ""}};
        for (const auto& [c, t] : aux3) col(g2, c, 0, QString::fromUtf8(t));
        // 6.18
        col(g2, 108, P ? w(10) : 0, QStringLiteral("Precio Proveedor"));
        col(g2, 106, P ? w(10) : 0, QStringLiteral("Descuentos"));
        col(g2, 107, P ? w(10) : 0, QStringLiteral("Recargos"));
        for (int c = 109; c <= 115; ++c) col(g2, c, 0, QString());
        // 6.19 The width limit: the control's width less 400, never below nothing.
        const double limite = qMax(0.0, g2->Width() - 400);
        for (int c = 1; c < g2->Cols(); ++c)
            if (a(c) > limite) ancho(g2, c, limite);
        // 6.20
        g2->Refresh();
        if (txtEdit2) txtEdit2->Visible = false;
    }

    // 7. Other concepts.
    if (g3) {
        // This box is emptied but not hidden, unlike those of the tasks and articles grids.
        if (txtEdit3) txtEdit3->Text.clear();
        g3->Clear();
        g3->setRows(2);
        g3->setCols(7);
        col(g3, 0, w(50), QStringLiteral("Detalle"));
        g3->setColAlignment(0, 1);
        col(g3, 1, w(8), QStringLiteral("Importe S/Iva"));
        col(g3, 2, w(8), QStringLiteral("Importe"));
        col(g3, 3, 0, QStringLiteral("Cuenta"));
        if (H) {
            // As in the tasks grid, the description takes over the hidden amounts: 50 + 8 + 8
            // gives 66 characters.
            ancho(g3, 0, g3->ColWidth(0) + g3->ColWidth(1) + g3->ColWidth(2));
            ancho(g3, 1, 0);
            ancho(g3, 2, 0);
        }
        col(g3, 5, 0, QString());
        col(g3, 4, 0, QString());
        g3->Refresh();
    }

    // 8. Totals.
    if (g4) {
        g4->Clear();
        // One caption row and four rows below it. The layout is the same for every voucher type,
        // and H has no effect here.
        g4->setRows(5);
        g4->setCols(3);
        col(g4, 0, w(50), QStringLiteral("Descripcion"));
        g4->setColAlignment(0, 1);
        col(g4, 1, w(15), QStringLiteral("Cantidad ITEM'S"));
        col(g4, 2, w(10), QStringLiteral("Cantidad"));
        g4->Refresh();
    }
}

// Ties an edit box to the field behind a column: the box's name picks the table and the column
// number picks the entry. The TXTAUX boxes share the articles table. For example, TxtEdit2 on
// column 5 gets IdUnidad, the tag V_TA_UNIDAD and a length of 4.
void ClsCmnCptes::TextPropiedades(CajaTexto& Texto, qint32 Columna) const {
    // Cleared first because one box serves many columns: a column or box name without an entry
    // must not keep the previous binding.
    Texto.DataField.clear();
    Texto.Tag.clear();
    Texto.MaxLength = 0;
    struct Enlace {
        int col;
        const char* campo;
        const char* tag;
        int largo;
    };
    // Column numbers here must follow those set in InicializaGrids; moving a column there without
    // changing its entry would bind the box to another field.
    static const Enlace tareas[] = {{0, "IdTarea", "v_ta_tareas", 4},
                                    {1, "Descripcion", "", 0},
                                    {2, "HorasEstimadas", "", 0},
                                    {3, "ValorHora", "", 0},
                                    {4, "Total", "", 0}};
    static const Enlace articulos[] = {{0, "IdArticulo", "v_ma_articulos", 35},
                                       {1, "Descripcion", "", 50},
                                       {2, "IdListaPrecioArticulo", "V_MA_PRECIOS", 4},
                                       {3, "Espesor", "", 0},
                                       {4, "Ancho", "", 0},
                                       {5, "IdUnidad", "V_TA_UNIDAD", 4},
                                       {6, "IdDepositoArt", "V_TA_DEPOSITO", 4},
                                       {7, "ImporteLista", "", 0},
                                       {8, "Cantidad", "", 0},
                                       {9, "Largo", "", 0},
                                       {10, "IdUnidadEquiv", "V_TA_UNIDAD", 4},
                                       {11, "CantidadEquiv", "", 0},
                                       {12, "ProcDtoArticuloRenglon", "", 0},
                                       {13, "PorcDtoArticulo", "", 0},
                                       {14, "Ud_Pr", "V_TA_UNIDAD", 4},
                                       {15, "Importe_Ud", "", 0},
                                       {16, "ArtImporte", "", 0},
                                       {17, "Total", "", 0},
                                       {20, "TotalFinal", "", 0},
                                       {35, "TasaIVA", "", 0},
                                       {42, "Impuestos", "", 0},
                                       {95, "ITC", "", 0},
                                       {119, "porcentaje_cantidad", "", 0}};
    static const Enlace otros[] = {
        {0, "OCDescripcion", "MA_CUENTAS/SOLOIMPUTABLES", 200}, {1, "OCImporteSinIva", "", 0}, {2, "OCImporte", "", 0}};
    const QString nombre = Texto.Name.trimmed();
    // A generic lambda because the three arrays differ in length, and each length is part of the
    // array's type. The first matching column wins.
    auto aplica = [&](const auto& tabla) {
        for (const Enlace& e : tabla) {
            if (e.col != Columna) continue;
            Texto.DataField = QString::fromUtf8(e.campo);
            Texto.Tag = QString::fromUtf8(e.tag);
            Texto.MaxLength = e.largo;
            return;
        }
    };
    if (igual(nombre, "TxtEdit")) aplica(tareas);
    else if (igual(nombre, "TxtEdit2") || igual(nombre, "TXTAUX1") || igual(nombre, "TXTAUX2") || igual(nombre, "TXTAUX3"))
        aplica(articulos);
    else if (igual(nombre, "TxtEdit3")) aplica(otros);
}

} // namespace vouchers
