// Services over the voucher grids while the operator edits: the line limit of the printed form,
// item counts, the row detail in the status bar, the totals grid, row painting and duplicate
// checks.
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/Lecturas.h"

#include "base/Runtime.h"
#include "data/ModFechas.h"
#include "lookups/ModGlobalCuit.h"

#include <cmath>

namespace vouchers {

using namespace lectura;

namespace {

constexpr qint32 kAmarillo = 255 | (255 << 8) | (192 << 16); // summary rows
constexpr qint32 kNaranja = 255 | (224 << 8) | (192 << 16); // breakdown rows
constexpr qint32 kAzul = 255 << 16; // the empty last row

// A null grid counts as having no lines, so a caller can pass only the grids it has. The captions
// in row 0 are left out.
qint32 lineasUsadas(const GrillaCpte* g) {
    qint32 n = 0;
    if (g)
        for (qint32 f = 1; f < g->Rows(); ++f) n += g->LineaUsada(f) ? 1 : 0;
    return n;
}

// Amounts added in the currency's fixed point (four decimals), as a running quantity total is.
double sumaMoneda(double a, double b) { return double(std::llround(a * 10000.0) + std::llround(b * 10000.0)) / 10000.0; }

// Compares column 0 of each line with the code, trimmed and without regard to case, and stops at
// the first match. FilaIgnorar keeps a line from counting as its own duplicate; as the search
// starts at row 1, a value of 0 or less leaves no line out. FilaEncontrada is written only on a
// match and otherwise keeps the caller's value.
bool repetido(const GrillaCpte& g, const QString& codigo, qint32 FilaIgnorar, qint32& FilaEncontrada) {
    const QString buscado = codigo.trimmed();
    for (qint32 f = 1; f < g.Rows(); ++f) {
        if (f == FilaIgnorar) continue;
        if (g.TextMatrix(f, 0).trimmed().compare(buscado, Qt::CaseInsensitive) == 0) {
            FilaEncontrada = f;
            return true;
        }
    }
    return false;
}

// Drops the 0xFF and NUL characters and then the outer blanks, so that a totals key can be used
// for a table lookup.
QString sinMarcas(QString t) {
    t.remove(QChar(0xFF));
    t.remove(QChar(0));
    return t.trimmed();
}

} // namespace

// Tells whether Agragarle more lines still fit on the form. With a limit of 20 and 18 lines in
// use, adding 2 gives 20 and passes, adding 3 gives 21 and fails. CantLineasUsadas is only written
// when a limit applies, so after an early true it still holds whatever the caller had in it.
bool ClsCmnCptes::ValidaCantidadLineasCpte(const QString& TC, const QString& Letra, const GrillaCpte* MSFlexGrid1,
                                           const GrillaCpte* MSFlexGrid2, const GrillaCpte* MSFlexGrid3, qint32& CantLineas,
                                           qint32& CantLineasUsadas, qint32 Agragarle, bool LineasAnteriores) const {
    if (esElectronica) {
        CantLineas = 0;
        return true;
    }
    // With LineasAnteriores set, CantLineas is an input: the limit from an earlier call is used
    // again and the query is skipped.
    if (!LineasAnteriores) {
        // The two TC placeholders take the values of FormasCodigo and the third takes Letra, so
        // that function has to supply exactly two forms. When several rows match, the one with the
        // lowest ID gives the limit.
        auto rs = abre(QStringLiteral("SELECT CANTLINEAS FROM TA_CONFIG_IMP_CPTE WHERE TC IN (?, ?) AND LETRA=? ORDER BY ID"),
                       inhouse::FormasCodigo(TC) + QVariantList{Letra});
        CantLineas = HayFila(rs) ? qint32(std::llround(util().ValorMoneda(valor(rs, QStringLiteral("CantLineas"))))) : 0;
        cierra(rs);
    }
    // Zero, which is also the result when no configuration row exists, means there is no limit.
    if (CantLineas == 0) return true;
    CantLineasUsadas = lineasUsadas(MSFlexGrid1) + lineasUsadas(MSFlexGrid2) + lineasUsadas(MSFlexGrid3);
    // Widened to 64 bits before adding, so a large Agragarle cannot overflow the sum.
    return qint64(CantLineasUsadas) + Agragarle <= CantLineas;
}

qint32 ClsCmnCptes::CuentaItems(const GrillaCpte* MSFlexGrid1, const GrillaCpte* MSFlexGrid2, const GrillaCpte* MSFlexGrid3,
                                qint32& CantTareas, qint32& CantArticulos, qint32& CantOtrosConceptos,
                                double& TotUnidades) const {
    CantTareas = lineasUsadas(MSFlexGrid1);
    CantArticulos = 0;
    TotUnidades = 0;
    if (MSFlexGrid2)
        for (qint32 f = 1; f < MSFlexGrid2->Rows(); ++f) {
            // Unused lines are passed over for the units as well, so a quantity left in a line
            // without a code does not reach the total.
            if (!MSFlexGrid2->LineaUsada(f)) continue;
            ++CantArticulos;
            TotUnidades = sumaMoneda(TotUnidades, util().ValorMoneda(MSFlexGrid2->TextMatrix(f, 8).trimmed()));
        }
    CantOtrosConceptos = lineasUsadas(MSFlexGrid3);
    return CantTareas + CantArticulos + CantOtrosConceptos;
}

// Columna counts from 1 while Panels counts from 0. A panel the bar does not have gives false and
// nothing is written.
bool ClsCmnCptes::MuestraDetalle(const QString& Detalle, BarraEstado& StatB, qint32 Columna) const {
    if (Columna < 1 || Columna > StatB.Panels.size()) return false;
    StatB.Panels[Columna - 1].Text = Detalle;
    return true;
}

void ClsCmnCptes::MuestraDetalleTareas(const GrillaCpte& g, BarraEstado& StatB) const {
    const qint32 f = g.Row();
    MuestraDetalle(g.TextMatrix(f, 0).trimmed() + QStringLiteral(" - ") + g.TextMatrix(f, 1).trimmed(), StatB, 4);
}

void ClsCmnCptes::MuestraDetalleArticulos(const GrillaCpte& g, BarraEstado& StatB, qint32 Columna) const {
    const qint32 f = g.Row();
    MuestraDetalle(g.TextMatrix(f, 0).trimmed() + QStringLiteral(" - ") + g.TextMatrix(f, 1).trimmed(), StatB, Columna);
    for (auto& p : StatB.Panels) {
        if (p.Key != QLatin1String("Stock")) continue;
        // Column 33 is read only if the grid is that wide; a narrower grid shows a stock of 0.
        const double stock = g.Cols() > 33 ? util().ValorDoble(g.TextMatrix(f, 33)) : 0;
        p.Text = QStringLiteral("Stock: ") + base::CStr(stock);
        break;
    }
}

void ClsCmnCptes::MuestraDetalleOtrosConceptos(const GrillaCpte& g, BarraEstado& StatB) const {
    MuestraDetalle(g.TextMatrix(g.Row(), 0).trimmed(), StatB, 4);
}

// Rebuilds g4 from the visible tabs: a summary row for each, and under the second tab one
// breakdown row per key. The source grids may be null and then count as empty, but g4 is painted
// through its cursor, which moves.
void ClsCmnCptes::TotalizadorControl(const GrillaCpte* g1, const GrillaCpte* g2, const GrillaCpte* g3, GrillaCpte& g4,
                                     const PestanasCpte& SSTab1, bool AbiertoPorRubro, bool AbiertoPorTipo) const {
    g4.setRows(2);
    // Writes into the last row and then adds a new one, so the grid always ends in a free row for
    // the next call. The first call fills row 1 and grows the grid from 2 rows to 3.
    auto escribe = [&](const QString& c0, const QString& c1, const QString& c2, bool conC2, qint32 color) {
        const qint32 f = g4.Rows() - 1;
        g4.setTextMatrix(f, 0, c0);
        g4.setTextMatrix(f, 1, c1);
        if (conC2) g4.setTextMatrix(f, 2, c2);
        PintarFila(f, g4, color);
        g4.setRows(f + 2);
    };

    if (SSTab1.TabVisible(0)) {
        qint64 lineas = 0, minutos = 0;
        if (g1)
            for (qint32 f = 1; f < g1->Rows(); ++f) {
                if (!g1->LineaUsada(f)) continue;
                ++lineas;
                // Each line is rounded to whole minutes before it is added, so the total is an
                // exact integer sum.
                minutos += std::llround(ModGlobal::HorasANumero(g1->TextMatrix(f, 2), QString(), QString(), true));
            }
        escribe(SSTab1.TabCaption(0), QString::number(lineas), ModGlobal::HorasMinutos(minutos), true, kAmarillo);
    }

    if (SSTab1.TabVisible(1)) {
        auto& lista = ModGlobal::gListaTotales();
        // The list is shared through ModGlobal, so it is reset before use; entries from an earlier
        // run would otherwise be added to these totals.
        lista.Reinicia();
        int columnaClave = 0;
        QString tabla, campo;
        // AbiertoPorRubro wins when both flags are set. With neither, the key stays at column 0
        // and the lines are grouped by article code.
        if (AbiertoPorRubro) {
            columnaClave = 27;
            tabla = QStringLiteral("V_ta_Rubros");
            campo = QStringLiteral("IdRubro");
        } else if (AbiertoPorTipo) {
            columnaClave = 26;
            tabla = QStringLiteral("V_ta_TipoArticulo");
            campo = QStringLiteral("Tipo");
        }
        qint64 lineas = 0;
        double total = 0;
        if (g2)
            for (qint32 f = 1; f < g2->Rows(); ++f) {
                if (!g2->LineaUsada(f)) continue;
                const QString clave = g2->TextMatrix(f, columnaClave).trimmed();
                const double cantidad = util().ValorDoble(g2->TextMatrix(f, 8));
                const qint32 i = ModGlobal::IndiceEnListaTotales(clave);
                // Totals are kept as text, so each addition parses the stored value and writes it
                // back: a key seen with 2 and then 3 ends as the text of 5.
                if (i < 0) lista.Entradas << ModGlobal::EntradaTotal{clave, base::CStr(cantidad)};
                else lista.Entradas[i].Total = base::CStr(util().ValorDoble(lista.Entradas[i].Total) + cantidad);
                total += cantidad;
                ++lineas;
            }
        escribe(SSTab1.TabCaption(1), QString::number(lineas), base::CStr(total), true, kAmarillo);
        if (lineas > 0)
            for (const auto& e : lista.Entradas) {
                // Without a breakdown table the key is the article code and stands for itself.
                const QString clave = sinMarcas(e.Nombre);
                const QString descripcion =
                    tabla.isEmpty() ? clave : db().DatosTabla(tabla, clave, QStringLiteral("Descripcion"), campo).toString();
                escribe(e.Nombre + QLatin1Char('-') + descripcion, QString(), e.Total, true, kNaranja);
            }
    }

    if (SSTab1.TabVisible(2)) escribe(SSTab1.TabCaption(2), QString::number(lineasUsadas(g3)), QString(), false, kAmarillo);

    PintarFila(g4.Rows() - 1, g4, kAzul);
}

// Colours can only be set on the current cell, so the cursor walks along the row. The column is
// put back at the end but the row stays on Fila; a caller that needs the earlier row must save it.
void ClsCmnCptes::PintarFila(qint32 Fila, GrillaCpte& g, qint32 Color) const {
    const qint32 col = g.Col();
    for (qint32 c = 0; c < g.Cols(); ++c) {
        g.setCol(c);
        g.setRow(Fila);
        g.setCellBackColor(Color);
    }
    g.setCol(col);
}

// Here the row is put back and the column stays on Columna. A limit of -1 means the first or last
// row, and limits outside the grid are cut to it: in a grid of 10 rows, -1 to 50 colours rows 0 to
// 9, captions included.
void ClsCmnCptes::PintarColuma(qint32 Columna, GrillaCpte& g, qint32 FilaDesde, qint32 FilaHasta, qint32 Color) const {
    const qint32 fila = g.Row();
    const qint32 desde = FilaDesde == -1 ? 0 : FilaDesde;
    const qint32 hasta = FilaHasta == -1 ? g.Rows() - 1 : FilaHasta;
    if (Columna < 0 || Columna >= g.Cols()) return; // out of reach: nothing to colour
    for (qint32 f = qMax(desde, 0); f <= qMin(hasta, g.Rows() - 1); ++f) {
        g.setCol(Columna);
        g.setRow(f);
        g.setCellBackColor(Color);
    }
    g.setRow(fila);
}

// Unlike the duplicate checks, this search also covers row 0, so a code equal to the caption of
// column 0 is found.
bool ClsCmnCptes::ExisteEnGrid(const GrillaCpte& g, const QString& idArt) const {
    const QString buscado = idArt.trimmed();
    for (qint32 f = 0; f < g.Rows(); ++f)
        if (g.TextMatrix(f, 0).trimmed().compare(buscado, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool ClsCmnCptes::TareaRepetida(const GrillaCpte& g, const QString& Tarea, qint32 FilaIgnorar,
                                qint32& FilaEncontrada) const {
    return repetido(g, Tarea, FilaIgnorar, FilaEncontrada);
}
bool ClsCmnCptes::ArticuloRepetido(const GrillaCpte& g, const QString& Articulo, qint32 FilaIgnorar,
                                   qint32& FilaEncontrada) const {
    return repetido(g, Articulo, FilaIgnorar, FilaEncontrada);
}
bool ClsCmnCptes::OtrosConceptosRepetidos(const GrillaCpte& g, const QString& OtroConcepto, qint32 FilaIgnorar,
                                          qint32& FilaEncontrada) const {
    return repetido(g, OtroConcepto, FilaIgnorar, FilaEncontrada);
}

// 2.5 rounds to 3 and differs, so it is a fraction; 4 rounds to itself and is not.
bool ClsCmnCptes::NumeroEsFraccion(const QVariant& Numero) const {
    const double v = util().ValorDoble(Numero.toString());
    return v != std::round(v); // a double comparison: no 16-bit limit
}

} // namespace vouchers
