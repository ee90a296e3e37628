// The cells of one article line of a loaded voucher. The voucher loader has placed the line in the
// article grid's last row and worked out its pending and delivered quantities; this fill writes
// the row in three stretches: description, units, quantities, amounts and the article's
// attributes; unit equivalence, costs, price totals, lots and serials; supplier code, rest to
// apply, timber measures, bulk units, VAT exemptions and cost.
//
// Every cell is text: numbers in the regional form without thousands marks, yes/no as "-1" and "0".
// Each numbered step runs under the loader's error protocol, so Retry repeats only that step.
#include "vouchers/engine/ArticulosCarga.h"

#include "vouchers/ModNumeracion.h"
#include "vouchers/RolPrograma.h"
#include "vouchers/Lecturas.h"
#include "vouchers/stock/Stock.h"

#include "base/Runtime.h"
#include "data/Configuracion.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"

#include <cmath>

namespace vouchers {

using namespace lectura;

namespace {

const QString kRutina = QStringLiteral("AsignarDatosPresupuesto");
constexpr qint32 kBlanco = 0xFFFFFF;

bool igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
bool igualT(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

QString numTxt(double v) { return base::CStr(QVariant(v)); }
// The money text of an amount: the configured money decimals, halves to even.
QString dinero(double v) { return ModGlobal::FmtMoneda(numTxt(v), -1, false, 0); }

[[noreturn]] void tipos(const QString& que) {
    throw base::VbError(base::err::TypeMismatch, QStringLiteral("No coinciden los tipos (%1)").arg(que), kRutina);
}

bool nulo(const ado::RecordsetPtr& rs, const char* c) {
    if (!rs) return true;
    const QVariant v = valor(rs, QString::fromLatin1(c));
    return v.isNull() || !v.isValid();
}
// A field as text (Null as ""), trimmed or as stored.
QString txt(const ado::RecordsetPtr& rs, const char* c) {
    return rs ? texto(rs, QString::fromLatin1(c)).trimmed() : QString();
}
QString crudo(const ado::RecordsetPtr& rs, const char* c) { return rs ? texto(rs, QString::fromLatin1(c)) : QString(); }
// A field as a number, Null as 0.
double num(const ado::RecordsetPtr& rs, const char* c) { return rs ? numero(rs, QString::fromLatin1(c)) : 0; }
// A field that must hold a number: Null or text that is no number is a type mismatch for the step.
double exigido(const ado::RecordsetPtr& rs, const char* c) {
    if (nulo(rs, c)) tipos(QString::fromLatin1(c));
    const QVariant v = valor(rs, QString::fromLatin1(c));
    if (v.typeId() == QMetaType::QString && !base::IsNumeric(v.toString().trimmed())) tipos(QString::fromLatin1(c));
    return util().ValorDoble(v);
}
// A yes/no field: true only when it holds a true value.
bool verdadero(const ado::RecordsetPtr& rs, const char* c) {
    if (nulo(rs, c)) return false;
    try {
        return base::CBool(valor(rs, QString::fromLatin1(c)));
    } catch (const base::VbError&) {
        return false;
    }
}
QString bandera(bool si) { return si ? QStringLiteral("-1") : QStringLiteral("0"); }

struct Llenado {
    ClsCmnCptes& cls;
    GrillaCpte& g;
    FilaArticuloCargada& f;
    OpcionesCarga& o;
    ContextoCargaArticulos& c;
    ado::RecordsetPtr ins, cab, art;
    qint32 n = 0;
    bool kg = false; // an order-note line taken in another unit of a kilogram article
    bool detenido = false; // the line was added into an earlier row: nothing more of it is written
    QString descripAbrev, procedencia;
    const double entregadaOriginal;

    Llenado(ClsCmnCptes& cls_, GrillaCpte& g_, FilaArticuloCargada& f_, OpcionesCarga& o_, ContextoCargaArticulos& c_)
        : cls(cls_), g(g_), f(f_), o(o_), c(c_), ins(f_.insumo), cab(f_.cabecera), art(f_.articulo),
          entregadaOriginal(f_.entregada) {}

    void paso(const std::function<void()>& fn) {
        if (detenido) return;
        if (c.Paso) c.Paso(fn);
        else fn();
    }
    QString celda(int col) const { return g.TextMatrix(n, col); }
    void pon(int col, const QString& t) { g.setTextMatrix(n, col, t); }
    // A grid cell as a number in the regional form; a text that is no number is a type mismatch.
    double numCelda(int col) const {
        const QString t = celda(col).trimmed();
        if (t.isEmpty() || !base::IsNumeric(t)) tipos(QStringLiteral("columna %1").arg(col));
        return base::CDbl(t);
    }
    double amount(int col) const { return util().ValorMoneda(celda(col)); }
    double cotizacion() const { return exigido(cab, "Cotizacion"); }
    // A stored amount times the header's exchange rate, unrounded.
    QString convertido(const char* campo) const { return numTxt(exigido(ins, campo) * cotizacion()).trimmed(); }
    bool existeArticulo() const { return art && HayFila(art); }
    const data::ConfiguracionNegocio& cfg() const { return data::configuracion(); }

    void corre() {
        n = g.Rows() - 1;
        f.fila = n;
        f.fusionadaEn = 0;
        descripcionYAtributos();
        equivalenciaCostosYTotales();
        ultimasColumnas();
    }

    // ---- description, units, quantities, amounts and attributes ----
    void descripcionYAtributos() {
        const QString tc = c.TC.trimmed();
        const QString tcFila = txt(ins, "TC");
        const QString destino = o.CpteDestino.trimmed();
        // 1. Code and description.
        paso([&] {
            pon(0, txt(ins, "IdArticulo"));
            pon(1, txt(ins, "Descripcion"));
        });
        // 2. Units and sequence.
        paso([&] {
            kg = !c.NoConvertirBLaKG && !o.esModificacion && igual(tcFila, "NP") &&
                 igualT(crudo(ins, "IdUnidadBase"), cfg().gUnidadKG) && !igualT(crudo(ins, "IdUnidad"), cfg().gUnidadKG);
            pon(5, kg ? txt(ins, "IdUnidadBase") : txt(ins, "IdUnidad"));
            pon(69, txt(ins, "IdUnidad"));
            pon(97, txt(ins, "Secuencia"));
        });
        // 3. Sign reversal: a delivery note loaded into a credit note.
        paso([&] {
            if (igual(tc, "RM") && (igual(destino, "NC") || igual(destino, "NCFP"))) c.InvertirSigno = true;
            f.entregada = c.InvertirSigno ? -entregadaOriginal : entregadaOriginal;
        });
        // 4. Quantity.
        paso([&] {
            const double cantidad = num(ins, "Cantidad");
            if (c.InvertirSigno) pon(8, numTxt(-cantidad - f.entregada));
            else if (esRol(RolPrograma::CantidadesPendientes)) pon(8, numTxt(f.pendiente));
            else if (kg) {
                pon(8, txt(ins, "CANT_KG"));
                pon(11, txt(ins, "CANT_KG"));
            } else if (igual(tc, "FC") || igual(tc, "FP") || igual(tc, "TK") || igual(tc, "TKFC"))
                pon(8, txt(ins, "Cantidad"));
            else if (c.FacturaNPPreparadas && igual(tcFila, "NP") && !o.esModificacion)
                pon(8, txt(ins, "CANTIDADAFACTURAR"));
            else pon(8, numTxt(cantidad - f.entregada));
            // A quantity below zero is none, except on a return delivery note: it keeps what it
            // still has to take back (negative), also after part of it came back.
            if (amount(8) < 0 && !(igual(tc, "RM") && cantidad < 0 && (f.entregada == 0 || f.pendiente < 0)))
                pon(8, numTxt(0));
        });
        // 5. Equivalent unit and quantity.
        paso([&] {
            pon(10, txt(ins, "IdUnidadBase"));
            if (esRol(RolPrograma::CantidadesPendientes)) pon(11, numTxt(f.pendiente));
            else if (esRol(RolPrograma::VentasSoloReparto)) pon(11, celda(8));
            else if (amount(11) == 0) pon(11, igualT(celda(5), celda(10)) ? txt(ins, "Cantidad") : txt(ins, "CantidadUd"));
        });
        // 6. Amount.
        paso([&] {
            if (o.ConvertirMoneda) pon(16, convertido("Importe"));
            else if (txt(cab, "CondicionIva") == QLatin1String("1") && !nulo(ins, "Importe") &&
                     !nulo(ins, "Importe_S_IVA") && num(ins, "Importe") > num(ins, "Importe_S_IVA") && !c.PreciosFinales)
                pon(16, txt(ins, "Importe_S_IVA"));
            else pon(16, txt(ins, "Importe"));
        });
        // 7. Price with VAT, for a taxed line of a "B" voucher or under final prices.
        paso([&] {
            if (nulo(ins, "Exento") || verdadero(ins, "Exento")) return;
            const bool letraB = LetraComprobante(ModGlobal::Cfg(QStringLiteral("CONDIVA")), crudo(cab, "CondicionIva")) ==
                                QLatin1String("B");
            if (!letraB && !c.PreciosFinales) return;
            if (o.ConvertirMoneda) pon(29, convertido("Importe"));
            else if (c.PreciosFinales) pon(29, numTxt(num(ins, "Importe") - num(ins, "Impuestos")));
            else pon(29, txt(ins, "Importe"));
        });
        // 8. Sales-only cells.
        if (!c.EsCompras)
            paso([&] {
                pon(13, txt(ins, "PorcDto"));
                pon(2, txt(ins, "IdLista"));
                // A loan voucher marks its lines; the header's flag is a yes/no field.
                pon(90, verdadero(cab, "EnComodato") ? QStringLiteral("1") : QStringLiteral("0"));
                if (f.pideDeposito) pon(6, txt(ins, "IdDeposito"));
            });
        // 9 and 10. The article's attributes and VAT rate, when the master knows the article.
        if (!existeArticulo()) return;
        paso([&] {
            pon(61, db().DatosTabla(QStringLiteral("V_TA_TipoArticulo"), crudo(art, "idTipo"), QStringLiteral("Descripcion"),
                                    QStringLiteral("IdTipo"), 8, QString(), true, false)
                        .toString());
            pon(62, txt(art, "Presentacion"));
            pon(18, bandera(verdadero(art, "Exento")));
            auto siNo = [&](const char* campo) {
                return crudo(art, campo).isEmpty() ? QStringLiteral("0") : bandera(verdadero(art, campo));
            };
            pon(21, siNo("UsaSerie"));
            pon(22, siNo("UsaLote"));
            if (cfg().gLoteAutomaticoIng || cfg().gLoteAutomaticoIngOP) pon(22, QStringLiteral("-1"));
            pon(48, siNo("Perecedero"));
            pon(9, QStringLiteral("1"));
            pon(32, QStringLiteral("*"));
            pon(63, siNo("UsaTalle"));
            pon(96, siNo("PIDEEQUIVALENCIA"));
            pon(78, bandera(verdadero(art, "pesable")));
            pon(79, txt(art, "codigobarra"));
            pon(41, txt(art, "CuentaContable"));
            pon(99, txt(art, "codigoArtProveedor"));
        });
        paso([&] {
            pon(35, crudo(art, "TasaIVA"));
            // A rate of 0 (or none) takes the class's rate, except the article's own zero rate on an
            // order note that the order-to-invoice program loads.
            if (util().ValorMoneda(celda(35)) == 0) {
                if (igual(tc, "NP") && esRol(RolPrograma::PedidoAFactura)) pon(35, crudo(art, "TasaIVA"));
                else pon(35, numTxt(cls.PIVA));
            }
            if (igual(tc, "FP") && igual(destino, "NCFP")) pon(35, crudo(ins, "alicIva"));
            pon(80, txt(ins, "Importe_S_IVA"));
        });
    }

    // ---- unit equivalence, costs, price totals, lots and serials ----
    void equivalenciaCostosYTotales() {
        const QString tc = c.TC.trimmed();
        // 1. The pro-forma and legal-exemption rules read two texts of the master row; then it closes.
        paso([&] {
            descripAbrev = existeArticulo() ? txt(art, "Descripabrev") : QString();
            procedencia = existeArticulo() ? txt(art, "procedencia") : QString();
            cierra(art);
        });
        // 2. Unit equivalence: the stored coefficient when the line is not in the base unit.
        paso([&] {
            const char* campo = c.EsCompras ? "Equiv_UDBase" : "CantidadUd";
            const bool unidadesIguales =
                nulo(ins, "IdUnidadBase") || nulo(ins, "IdUnidad") ||
                crudo(ins, "IdUnidadBase").compare(crudo(ins, "IdUnidad"), Qt::CaseInsensitive) == 0;
            if (nulo(ins, campo)) pon(9, QStringLiteral("1"));
            else if (!unidadesIguales) pon(9, txt(ins, campo));
        });
        // 3 and 4. Base unit and presentation.
        paso([&] {
            pon(43, nulo(ins, "IdUnidadBase") ? celda(5) : txt(ins, "IdUnidadBase"));
            if (!nulo(ins, "Presentacion")) pon(62, txt(ins, "Presentacion"));
        });
        // 5. Cost and amounts, in the voucher's currency times its exchange rate when asked.
        paso([&] {
            if (o.ConvertirMoneda) {
                pon(40, convertido("Costo"));
                pon(19, convertido("Importe_S_IVA"));
                pon(42, convertido("Impuestos"));
                pon(95, numTxt(util().ValorMoneda(txt(ins, "iTc")) * cotizacion()));
                pon(17, !celda(29).trimmed().isEmpty() ? numTxt(numCelda(29) * numCelda(8)) : convertido("Total"));
                return;
            }
            if (c.EsCompras)
                pon(40, db().DatosTabla(QStringLiteral("V_MA_ARTICULOS"), crudo(ins, "IdArticulo"), QStringLiteral("Costo"),
                                        QStringLiteral("IdArticulo"), 8, QString(), true, false)
                            .toString());
            else pon(40, txt(ins, "Costo"));
            pon(19, txt(ins, "Importe_S_IVA"));
            pon(42, txt(ins, "Impuestos"));
            pon(95, txt(ins, "iTc"));
            pon(17, !celda(29).trimmed().isEmpty() ? numTxt(numCelda(29) * numCelda(8)) : txt(ins, "Total"));
        });
        // 6. The price list's VAT flag and the final-price corrections (sales, own currency).
        if (!o.ConvertirMoneda && !c.EsCompras) paso([&] { listaYPreciosFinales(tc); });
        // 7. Lots, serials, control and origin (order notes carry none).
        if (!igual(tc, "NP"))
            paso([&] {
                pon(23, txt(ins, "Nro_Lote"));
                if (c.EsCompras && celda(48) == QLatin1String("-1") && celda(23).trimmed().isEmpty()) {
                    auto rs = abre(QStringLiteral("SELECT TOP 1 NROLOTE FROM V_MV_STOCK WHERE idarticulo = ? AND TC IN (?, ?) AND "
                                                  "IDCOMPROBANTE = ? ORDER BY ID"),
                                   QVariantList{fijo(celda(0).trimmed(), 25)} + inhouse::FormasCodigo(c.TC) +
                                       QVariantList{c.SucNroLetra});
                    pon(23, HayFila(rs) ? texto(rs, QStringLiteral("NROLOTE")) : QString());
                    cierra(rs);
                }
                pon(24, txt(ins, "Nro_Serie"));
                pon(39, txt(ins, "ControladoPor"));
                pon(38, txt(ins, "IdOrigen"));
            });
        // 8. The stored line's exempt flag replaces the master's.
        paso([&] { pon(18, bandera(verdadero(ins, "Exento"))); });
        // 9 and 10. VAT rate, list price and the total with taxes.
        paso([&] {
            if (!c.EsCompras) {
                if (util().ValorMoneda(txt(ins, "alicIva")) > 0) pon(35, txt(ins, "alicIva"));
                if (c.PreciosFinales) pon(20, numTxt(amount(17)));
                else pon(20, numTxt(amount(17) + numCelda(8) * amount(42) + numCelda(8) * amount(95)));
            } else {
                if (!nulo(ins, "Precio_Lista"))
                    pon(81,
                        o.ConvertirMoneda ? numTxt(exigido(ins, "Precio_Lista") * cotizacion()) : txt(ins, "Precio_Lista"));
                pon(20, numTxt(amount(17) + numCelda(8) * amount(42) + numCelda(8) * amount(95)));
            }
        });
    }

    void listaYPreciosFinales(const QString& tc) {
        const double cantidad = num(ins, "Cantidad");
        const bool mismoImporte =
            !nulo(ins, "Importe_S_IVA") && !nulo(ins, "Importe") && num(ins, "Importe_S_IVA") == num(ins, "Importe");
        if (!nulo(ins, "IdLista")) {
            auto rs = abre(QStringLiteral("SELECT CONIVA FROM  VT_MA_PRECIOS_ARTICULOS WHERE IDARTICULO = ? AND IDLISTA = ? "
                                          "AND TIPOLISTA = 'V'"),
                           {crudo(ins, "IdArticulo"), fijo(crudo(ins, "IdLista"), 4)});
            pon(28, bandera(HayFila(rs) && verdadero(rs, "ConIva")));
            cierra(rs);
            // An invoice loaded into a credit note keeps its own totals.
            if (igual(o.CpteDestino.trimmed(), "NC") && igual(tc, "FC")) return;
            if (c.PreciosFinales && mismoImporte && !nulo(ins, "TotalFinal") &&
                std::abs(num(ins, "TotalFinal")) > std::abs(num(ins, "Total"))) {
                pon(17, txt(ins, "TotalFinal"));
                // A line without quantity keeps its unit amount rather than divide by zero.
                if (cantidad != 0) pon(16, dinero(num(ins, "TotalFinal") / cantidad));
            }
            return;
        }
        if (!c.PreciosFinales) return;
        if (!txt(ins, "TotalFinal").isEmpty()) {
            pon(17, txt(ins, "TotalFinal"));
            if (num(ins, "Total") > 0) {
                if (num(ins, "PorcDto") <= 0 && cantidad != 0) pon(16, dinero(num(ins, "Total") / cantidad));
            } else pon(16, cantidad > 0 ? dinero(num(ins, "TotalFinal") / cantidad) : dinero(num(ins, "TotalFinal")));
        } else if (txt(ins, "Total").isEmpty() && igual(c.TC, "NP")) {
            pon(17, dinero(num(ins, "Importe") * cantidad));
        }
    }

    // ---- supplier code, rest to apply, timber measures, bulk units, exemptions and cost ----
    void ultimasColumnas() {
        // 1. Supplier's code (purchases).
        if (c.EsCompras) paso([&] { pon(77, crudo(ins, "codigoArtProveedor")); });
        // 2. Quantity still to apply.
        paso([&] {
            pon(25, esRol(RolPrograma::CantidadesPendientes) ? numTxt(f.pendiente).trimmed()
                                                             : numTxt(num(ins, "Cantidad") - f.entregada).trimmed());
        });
        // 3. The loaded voucher's number.
        paso([&] { pon(71, c.SucNroLetra.trimmed()); });
        // 4. Timber yard (sales): measures, price unit, and the merge into an equal earlier line.
        if (!c.EsCompras && cfg().gMaderera) {
            maderera();
            if (detenido) return;
        }
        // 5. Bulk units, kilograms and cubic metres as stored.
        paso([&] {
            pon(65, kg ? crudo(ins, "Equiv_UDBase") : crudo(ins, "Cant_BL"));
            pon(66, crudo(ins, "CANT_KG"));
            pon(64, crudo(ins, "CANT_M3"));
        });
        // 6. Pro-forma rule of the destination.
        if (igual(o.CpteDestino, "FP") || igual(o.CpteDestino, "NCFP"))
            paso([&] {
                if (igual(descripAbrev, "PROFORMA")) pon(18, QStringLiteral("1"));
                else if (descripAbrev.size() > 8 && igual(descripAbrev.left(8), "PROFORMA")) pon(35, descripAbrev.mid(8));
            });
        // 7. Legal exemption of the customer's VAT condition.
        paso([&] {
            if (txt(cab, "CondicionIva") == QLatin1String("3") && igual(procedencia, "EXENTO LEY"))
                pon(18, QStringLiteral("1"));
        });
        // 8. An order-note line without cost takes the article's.
        paso([&] {
            if (igual(crudo(ins, "TC"), "NP") && amount(40) == 0)
                pon(40, db().DatosTabla(QStringLiteral("V_MA_ARTICULOS"), crudo(ins, "IdArticulo"), QStringLiteral("Costo"),
                                        QStringLiteral("IdArticulo"), 8, QString(), true, false)
                            .toString());
        });
        // 9. Quantities in the installation's bulk, cubic-metre and kilogram units.
        paso([&] {
            g.setRow(n);
            Stock::ActualizaColumnasStock(g);
        });
        // 10. Packages typed on the application.
        if (c.PideBultosAPP) paso([&] { pon(65, crudo(ins, "Cant_BL")); });
    }

    void pinta(int col) {
        g.setCol(col);
        g.setRow(g.Rows() - 1);
        g.setCellForeColor(kBlanco);
    }

    void maderera() {
        bool pideMedidas = false;
        paso([&] {
            QString m =
                db().DatosTabla(QStringLiteral("V_MA_ARTICULOS"), crudo(ins, "IdArticulo"), QStringLiteral("PIDEMEDIDAS"),
                                QStringLiteral("IDARTICULO"), 8, QString(), true, false)
                    .toString()
                    .trimmed();
            if (m.isEmpty()) m = QStringLiteral("FALSO");
            pideMedidas = ModGlobal::ValorLogico(m, true);
            pon(85, pideMedidas ? QStringLiteral("1") : QStringLiteral("0"));
        });
        paso([&] {
            if (pideMedidas) {
                pon(3, txt(ins, "Espesor"));
                pon(4, txt(ins, "Ancho"));
                pon(69, txt(ins, "IdUnidad"));
                // Strips carry their length; other units show no length.
                if (celda(5).compare(cfg().gMadTiras, Qt::CaseInsensitive) == 0) pon(9, txt(ins, "Equiv_UDBase"));
                else pinta(9);
            } else {
                for (int col : {3, 4, 9}) pinta(col);
            }
        });
        paso([&] { pon(14, txt(ins, "Ud_Pr")); });
        paso([&] { pon(15, o.ConvertirMoneda ? convertido("Importe_Ud") : txt(ins, "Importe_Ud")); });
        paso([&] {
            const qint32 destino = FusionaLineaMaderera(g, c.PrimeraFila);
            if (destino == 0) return;
            f.fusionadaEn = destino;
            detenido = true;
            alFusionar(destino);
        });
    }

    // The line now lives in row i, whose quantity grew: its bulk, cubic-metre and kilogram
    // quantities are worked out again. Packages that the unit rule does not derive (typed on the
    // application, or an article that asks for its equivalence) add the line's stored packages.
    // Nothing else of the line is written: every other cell of row i already holds the same
    // article's values, and the line's own row is gone.
    void alFusionar(qint32 i) {
        const bool paquetesGuardados = c.PideBultosAPP || g.TextMatrix(i, 96) == QLatin1String("-1");
        const double paquetesAntes = util().ValorMoneda(g.TextMatrix(i, 65));
        g.setRow(i);
        Stock::ActualizaColumnasStock(g);
        if (paquetesGuardados) {
            const QString propios = !c.PideBultosAPP && kg ? crudo(ins, "Equiv_UDBase") : crudo(ins, "Cant_BL");
            g.setTextMatrix(i, 65, numTxt(base::RoundHalfEven(paquetesAntes + util().ValorMoneda(propios), 4)));
        }
    }
};

// An amount of the money type: four decimals, halves to even, within the type's range.
double monto(double v) {
    if (!std::isfinite(v) || std::abs(v) > 922337203685477.5807)
        throw base::VbError(base::err::Overflow, QStringLiteral("Desbordamiento"), kRutina);
    return base::RoundHalfEven(v, 4);
}

} // namespace

void LlenaCeldasArticulo(ClsCmnCptes& cls, GrillaCpte& MSFlexGrid2, FilaArticuloCargada& fila, OpcionesCarga& o) {
    ContextoCargaArticulos porDefecto;
    Llenado l(cls, MSFlexGrid2, fila, o, fila.carga ? *fila.carga : porDefecto);
    l.corre();
}

qint32 FusionaLineaMaderera(GrillaCpte& g, qint32 Desde) {
    const qint32 n = g.Rows() - 1;
    if (g.Rows() < 3) return 0;
    auto t = [&](qint32 fila, int col) { return g.TextMatrix(fila, col).trimmed(); };
    if (t(n, 0) == QLatin1String("*")) return 0;
    qint32 i = 0;
    for (qint32 r = qMax(Desde, 1); r <= g.Rows() - 2; ++r) {
        bool igualFila = true;
        for (int col : {0, 5, 3, 4, 15})
            if (!igualT(t(r, col), t(n, col))) igualFila = false;
        if (igualFila) {
            i = r;
            break;
        }
    }
    if (i == 0) return 0;

    const auto& u = util();
    auto d = [&](qint32 fila, int col) { return u.ValorDoble(g.TextMatrix(fila, col)); };
    auto m = [&](qint32 fila, int col) { return u.ValorMoneda(g.TextMatrix(fila, col)); };
    const double qaD = d(i, 8), qbD = d(n, 8);
    const double qa = m(i, 8), qb = m(n, 8);
    const double sumaD = qaD + qbD, suma = monto(qa + qb);
    // Quantities that cancel out give no average: both lines stay as they are.
    if (sumaD == 0 || suma == 0) return 0;

    // Every value is worked out before any cell is written, so a failure leaves both rows whole.
    const double largo = u.ValorDoble(numTxt(d(i, 9) * qaD + d(n, 9) * qbD)) / sumaD;
    const QString largoTxt = numTxt(largo);
    const double largoAnterior = u.ValorMoneda(largoTxt);
    const double equivalente = monto(m(i, 11) + m(n, 11));
    const double ponderado16 = monto(monto(monto(m(i, 16) * qa) + monto(m(n, 16) * qb)) / suma);
    const double total = monto(m(i, 17) + m(n, 17));
    double porUnidad[3];
    const int colsPorUnidad[3] = {40, 42, 95};
    for (int k = 0; k < 3; ++k)
        porUnidad[k] = monto(monto(m(i, colsPorUnidad[k]) * qa) + monto(m(n, colsPorUnidad[k]) * qb)) / suma;
    const double totalConImpuestos = monto(m(i, 20) + m(n, 20));
    // The merged line is applied against its voucher for both quantities: its rest to apply is the
    // sum of the two lines' rests, or the voucher would stay open for the units of the second.
    const double resto = monto(m(i, 25) + m(n, 25));

    g.setTextMatrix(i, 9, largoTxt);
    g.setTextMatrix(i, 86, numTxt(largoAnterior));
    g.setTextMatrix(i, 11, numTxt(equivalente));
    g.setTextMatrix(i, 8, numTxt(suma));
    g.setTextMatrix(i, 16, numTxt(ponderado16));
    g.setTextMatrix(i, 17, numTxt(total));
    g.setTextMatrix(i, 19, numTxt(ponderado16));
    for (int k = 0; k < 3; ++k) g.setTextMatrix(i, colsPorUnidad[k], numTxt(porUnidad[k]));
    g.setTextMatrix(i, 20, numTxt(totalConImpuestos));
    g.setTextMatrix(i, 25, numTxt(resto));
    g.setRows(g.Rows() - 1);
    return i;
}

} // namespace vouchers
