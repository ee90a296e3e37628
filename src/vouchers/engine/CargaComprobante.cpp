// Loading a stored or origin voucher into the three entry grids: the frame (settings, the line
// limit of the destination voucher, the queries), then the task lines, the article lines (which
// rows are taken, where they go, the quantities still pending from the origin vouchers) and the
// other-concept lines.
//
// Every value reaches SQL bound; the extra conditions of the caller are fragments of its own code
// with their own bound values. A failing step goes to the operator's error dialog under the name
// "AsignarDatosPresupuesto": Retry repeats it (a bounded number of times), Ignore goes on with the
// next step, anything else leaves the load with the rows loaded so far.
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/ModNumeracion.h"
#include "vouchers/RolPrograma.h"
#include "vouchers/engine/ArticulosCarga.h"
#include "vouchers/Lecturas.h"

#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "data/Configuracion.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "data/ModGlobalErrores.h"
#include "lookups/ModGlobalArticulos.h"
#include "lookups/ModGlobalCuentas.h"
#include "platform/ado/Transaction.h"

#include <QHash>

#include <cmath>
#include <functional>

namespace vouchers {

using namespace lectura;

namespace {

const QString kRutina = QStringLiteral("AsignarDatosPresupuesto");
constexpr int kReintentos = 20; // a Retry that keeps failing ends as a Leave

struct Abandono {};

bool igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
bool esSi(const QString& clave) {
    return ModGlobal::Cfg(clave).trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

// Runs one step under the error protocol; false when the operator chose to go on without it.
bool paso(const std::function<void()>& f) {
    for (int intento = 0;; ++intento) {
        try {
            f();
            return true;
        } catch (const base::VbError& e) {
            const int r = ModGlobal::AvisoError(e, {}, kRutina);
            if (r == base::vb::Retry && intento < kReintentos) continue;
            if (r == base::vb::Ignore) return false;
            throw Abandono{};
        }
    }
}

ado::RecordsetPtr consulta(const QString& sql, const QVariantList& params) {
    return db().AbreRecordset(sql, params, ado::adOpenStatic, ado::adLockReadOnly);
}

QString campo(const ado::RecordsetPtr& rs, const char* c) { return texto(rs, QString::fromLatin1(c)); }
bool nulo(const ado::RecordsetPtr& rs, const char* c) {
    const QVariant v = valor(rs, QString::fromLatin1(c));
    return v.isNull() || !v.isValid();
}
// A stored number; a Null or text that is no number is a type mismatch for the step.
double numeroExigido(const ado::RecordsetPtr& rs, const char* c) {
    const QString t = campo(rs, c).trimmed();
    if (t.isEmpty() || !base::IsNumeric(t))
        throw base::VbError(base::err::TypeMismatch, QStringLiteral("No coinciden los tipos (%1)").arg(QLatin1String(c)),
                            kRutina);
    return util().ValorDoble(t);
}

struct Carga {
    ClsCmnCptes& cls;
    const QString TC, SucNroLetra;
    qlonglong complemento = 0;
    GrillaCpte *g1, *g2, *g3;
    OpcionesCarga& o;

    bool pideBultosAPP = false, noConvertirBLaKG = false, facturaNPPreparadas = false, preciosFinales = false,
         descargaStockRemitos = false, entregaParcialRemito = true;
    qint32 cantLineas = 9999;
    bool esCompras = false, invertirSigno = false;
    QString prefijo, where;
    QVariantList claves;
    ado::RecordsetPtr cabecera, tareas, insumos, observaciones;
    ContextoCargaArticulos contexto; // what the fill of each article row reads and keeps
    QHash<QString, double> pendienteDado; // per article code: the pending quantity its earlier lines took
    QStringList devueltas; // articles of a return note already received in full, told after the walk

    QString tabla(const char* t) const { return QStringLiteral("SELECT * FROM ") + prefijo + QLatin1String(t); }
    double cotizacion() const { return util().ValorDoble(valor(cabecera, QStringLiteral("Cotizacion"))); }

    // An amount as money text, times the header's exchange rate when asked.
    QString importe(const ado::RecordsetPtr& rs, const char* c) const {
        if (!o.ConvertirMoneda) return ModGlobal::FmtMoneda(campo(rs, c).trimmed(), -1, false, 0);
        if (nulo(rs, c) || !cabecera || valor(cabecera, QStringLiteral("Cotizacion")).isNull())
            throw base::VbError(base::err::TypeMismatch, QStringLiteral("No coinciden los tipos"), kRutina);
        return ModGlobal::FmtMoneda(base::CStr(numeroExigido(rs, c) * cotizacion()).trimmed(), -1, false, 0);
    }

    void corre() {
        // 1. Settings.
        paso([&] {
            pideBultosAPP = esSi(QStringLiteral("PideBultosAPP"));
            noConvertirBLaKG = esSi(QStringLiteral("NoConvertirBLaKG"));
            facturaNPPreparadas = esSi(QStringLiteral("FacturaNPPreparadas"));
            preciosFinales = esSi(QStringLiteral("PreciosFinales"));
            descargaStockRemitos = esSi(QStringLiteral("DescargaStockRemitos"));
            invertirSigno = o.IdRepartoRM == -98;
        });
        // 2. The line limit of the destination voucher.
        paso([&] {
            auto rs =
                consulta(QStringLiteral("SELECT CANTLINEAS FROM TA_CONFIG_IMP_CPTE WHERE TC IN (?, ?) AND LETRA=? ORDER BY ID"),
                         inhouse::FormasCodigo(o.CpteDestino) + QVariantList{o.LetraDestino});
            cantLineas = HayFila(rs)
                             ? qint32(base::RoundHalfEven(util().ValorMoneda(valor(rs, QStringLiteral("CantLineas"))), 0))
                             : 9999;
            cierra(rs);
        });
        // 3. Tables and the voucher's key.
        paso([&] {
            entregaParcialRemito = ModGlobal::ValorLogico(ModGlobal::Cfg(QStringLiteral("EntregaParcialRemito")), true);
            prefijo = o.Compras ? QStringLiteral("C_") : QStringLiteral("V_");
            if (o.Compras) {
                where = QStringLiteral(" WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? AND CUENTA = ?");
                claves = inhouse::FormasCodigo(TC) + QVariantList{SucNroLetra.trimmed(), o.Proveedor};
            } else {
                where = QStringLiteral(" WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? AND IdComplemento = ?");
                claves = inhouse::FormasCodigo(TC) + QVariantList{SucNroLetra.trimmed(), complemento};
            }
        });
        // 4 and 5. Stored lines of an order note on branch 9999 are corrected before they are read.
        if (SucNroLetra.left(4) == QLatin1String("9999") && igual(TC.trimmed(), "NP")) corrigeNotaPedido();
        // 6. The voucher type's system.
        paso([&] {
            esCompras = db().DatosTabla(QStringLiteral("V_TA_CPTE"), TC, QStringLiteral("SISTEMA"), QStringLiteral("Codigo"),
                                        8, QString(), true, false)
                            .toString()
                            .trimmed()
                            .compare(QLatin1String("COMPRAS"), Qt::CaseInsensitive) == 0;
        });
        // 7 to 10. The queries.
        paso([&] { cabecera = consulta(tabla("MV_CPTE  ") + where + QStringLiteral(" ORDER BY ID "), claves); });
        paso([&] {
            tareas = consulta(tabla("MV_CPTETAREAS  ") + where + o.WhrTareas + QStringLiteral(" ORDER BY ID "),
                              claves + o.ValoresTareas);
        });
        paso([&] {
            const bool notaAFactura =
                igual(TC.trimmed(), "NP") && (igual(o.CpteDestino.trimmed(), "FC") || igual(o.CpteDestino.trimmed(), "FP"));
            const bool ordenaPorCodigo = esSi(QStringLiteral("OrdenaPorCodigo"));
            QString sql;
            QVariantList params = claves;
            if (notaAFactura) {
                if (o.LetraDestino.isEmpty()) o.LetraDestino = QStringLiteral("A");
                if (facturaNPPreparadas)
                    sql = tabla("MV_CPTEINSUMOS  ") + where +
                          QStringLiteral(" AND ((Cantidad >= 0 AND CANTIDADAFACTURAR  > 0 )) ORDER BY ID ");
                else
                    sql = tabla("MV_CPTEINSUMOS  ") + where +
                          (ordenaPorCodigo ? QStringLiteral(" ORDER BY IDARTICULO") : QStringLiteral(" ORDER BY ID"));
            } else if (facturaNPPreparadas && igual(TC.trimmed(), "NP") && !esCompras) {
                sql = tabla("MV_CPTEINSUMOS  ") + where + QStringLiteral(" ORDER BY  ID");
            } else {
                sql = tabla("MV_CPTEINSUMOS  ") + where + o.WhrInsumos +
                      (ordenaPorCodigo ? QStringLiteral(" ORDER BY IDARTICULO ") : QStringLiteral(" ORDER BY ID "));
                params += o.ValoresInsumos;
            }
            insumos = consulta(sql, params);
        });
        paso([&] {
            observaciones =
                consulta(tabla("MV_CPTE_Observ  ") + where + QStringLiteral(" AND TIPO_OBS ='OC'  ORDER BY ID "), claves);
        });
        // 11. The header's delivery trip.
        if (!esCompras)
            paso([&] {
                if (!HayFila(cabecera))
                    throw base::VbError(base::err::InvalidProcedureCall,
                                        QStringLiteral("El comprobante %1 %2 no existe").arg(TC.trimmed(), SucNroLetra),
                                        kRutina);
                o.IdRepartoRM = qint32(base::RoundHalfEven(base::Val(campo(cabecera, "IdReparto")), 0));
            });
        // 12. The grid loaders.
        if (g1) cargaTareas();
        if (g2) cargaArticulos();
        if (g3) cargaOtrosConceptos();
        // 13 and 14.
        if (o.PideCabecera) o.LrcsCpte = cabecera;
        for (auto* rs : {&tareas, &insumos, &observaciones}) {
            cierra(*rs);
            rs->reset();
        }
    }

    // The stored article lines of an order note on branch 9999: internal taxes from the article's
    // master when the line has none, and final prices with VAT where the line was stored without
    // it. All of it in one transaction: either every line is corrected or none. The note and its
    // lines are read inside that transaction, under an update lock: a quantity or price another
    // workstation changed a moment before is the one each line's total is computed from.
    void corrigeNotaPedido() {
        paso([&] {
            ado::Transaction tx(db().Conexion());
            const QString bloqueo = QStringLiteral(" WITH (UPDLOCK, HOLDLOCK) ");
            auto cab = consulta(QStringLiteral("SELECT * FROM ") + prefijo + QStringLiteral("MV_CPTE") + bloqueo + where +
                                    QStringLiteral(" ORDER BY ID "),
                                claves);
            if (!HayFila(cab))
                throw base::VbError(base::err::InvalidProcedureCall,
                                    QStringLiteral("El comprobante %1 %2 no existe").arg(TC.trimmed(), SucNroLetra),
                                    kRutina);
            auto filas = consulta(QStringLiteral("SELECT * FROM ") + prefijo + QStringLiteral("MV_CPTEINSUMOS") + bloqueo +
                                      where,
                                  claves);
            const bool letraA = LetraComprobante(ModGlobal::Cfg(QStringLiteral("CONDIVA")), campo(cab, "CondicionIva")) ==
                                QLatin1String("A");
            QString fallo;
            auto ejecuta = [&](const QString& sql, const QVariantList& params) {
                if (!fallo.isEmpty()) return;
                if (!db().EjecutaConsultaSQL(sql, params)) {
                    fallo = db().Errores().Count() == 0 ? QStringLiteral("No se pudo corregir la nota de pedido")
                                                        : db().Errores().Item(0).Description;
                }
            };
            while (HayFila(filas)) {
                QString codigo = fijo(campo(filas, "IdArticulo").trimmed(), 25), descripcion, udBase, lote;
                bool primeroBarra = false;
                double cantidad = 0, importe = 0;
                int aviso = 0;
                ado::RecordsetPtr maestro;
                const bool existe = ModGlobal::ExisteArticulo(codigo, maestro, true, primeroBarra, descripcion, QString(),
                                                              udBase, QString(), cantidad, importe, lote, QString(), aviso);
                const QVariant id = valor(filas, QStringLiteral("ID"));
                if (existe && HayFila(maestro) && numero(maestro, QStringLiteral("Impuestos")) > 0 &&
                    !nulo(filas, "Impuestos") && numero(filas, QStringLiteral("Impuestos")) == 0)
                    ejecuta(QStringLiteral("update v_mv_cpteinsumos set impuestos = ? where id = ?"),
                            {numero(maestro, QStringLiteral("Impuestos")), id});
                const QVariant exento = valor(filas, QStringLiteral("Exento"));
                const double sinIva = numero(filas, QStringLiteral("Importe_S_IVA"));
                if (preciosFinales && !exento.isNull() && exento.isValid() && !base::CBool(exento) && letraA &&
                    sinIva == numero(filas, QStringLiteral("Importe"))) {
                    const double f = sinIva * (numero(filas, QStringLiteral("AlicIva")) / 100 + 1);
                    ejecuta(QStringLiteral("update v_mv_cpteinsumos set IMPORTE = ?, TOTAL = ? where id = ?"),
                            {f, f * numero(filas, QStringLiteral("Cantidad")), id});
                }
                filas->MoveNext();
            }
            cierra(filas);
            cierra(cab);
            if (fallo.isEmpty()) {
                tx.commit();
                return;
            }
            // Undone before the operator reads why: no lock stays held while the message is open.
            tx.rollback();
            base::MsgBox(fallo + QStringLiteral("\nLa nota de pedido se carga sin corregir."), base::vb::OKOnly);
        });
    }

    void cargaTareas() {
        if (!HayFila(tareas)) return;
        bool primera = true;
        while (HayFila(tareas)) {
            if (primera) primera = false;
            else g1->setRows(g1->Rows() + 1);
            const qint32 f = g1->Rows() - 1;
            auto pon = [&](int col, const std::function<QString()>& v) { paso([&] { g1->setTextMatrix(f, col, v()); }); };
            pon(0, [&] { return campo(tareas, "IDTAREA").trimmed(); });
            pon(11, [&] { return campo(tareas, "IDTAREA").trimmed(); });
            pon(1, [&] { return campo(tareas, "Descripcion").trimmed(); });
            pon(2, [&] { return ModGlobal::FmtHoras(numeroExigido(tareas, "Horas")); });
            pon(3, [&] { return importe(tareas, "ValorHora"); });
            pon(6, [&] { return importe(tareas, "ValorHora_s_iva"); });
            pon(4, [&] { return importe(tareas, "Total"); });
            if (!o.Compras) {
                pon(7, [&] { return campo(tareas, "descripcionadicional").trimmed(); });
                pon(8, [&] { return campo(tareas, "FechaEstInicio").trimmed(); });
                pon(9, [&] { return campo(tareas, "FechaEstFin").trimmed(); });
                pon(10, [&] { return campo(tareas, "IdTecnico").trimmed(); });
                pon(12, [&] { return campo(tareas, "FechaREALInicio").trimmed(); });
                pon(13, [&] { return campo(tareas, "FechaREALFin").trimmed(); });
                pon(15, [&] { return base::CStr(base::Val(campo(tareas, "Prioridad"))); });
                pon(16, [&] { return base::CStr(base::Val(campo(tareas, "Usuario"))); });
                pon(17, [&] { return campo(tareas, "FHPRESENTACION"); });
                pon(18, [&] { return campo(tareas, "FhEmision"); });
                pon(19, [&] { return campo(tareas, "NroExp"); });
                pon(20, [&] { return campo(tareas, "FhEntrega"); });
            }
            tareas->MoveNext();
        }
        g1->setRows(g1->Rows() + 1);
    }

    void cargaOtrosConceptos() {
        if (!HayFila(observaciones)) return;
        bool primera = true;
        const bool soloReparto = esRol(RolPrograma::VentasSoloReparto) && igual(TC.trimmed(), "RM");
        while (HayFila(observaciones)) {
            if (primera) primera = false;
            else g3->setRows(g3->Rows() + 1);
            const qint32 f = g3->Rows() - 1;
            if (!(soloReparto && igual(campo(observaciones, "NroViaje").trimmed(), "TROPA"))) {
                paso([&] { g3->setTextMatrix(f, 0, campo(observaciones, "Observacion").trimmed()); });
                paso([&] { g3->setTextMatrix(f, 1, importe(observaciones, "Importe_S_IVA")); });
                paso([&] { g3->setTextMatrix(f, 2, importe(observaciones, "Importe")); });
                paso([&] { cuentaDelConcepto(f); });
            }
            observaciones->MoveNext();
        }
        g3->setRows(g3->Rows() + 1);
    }

    // An account code at the start of the concept's text names the concept's account, unless that
    // account is a heading.
    void cuentaDelConcepto(qint32 f) {
        const QString t = g3->TextMatrix(f, 0).trimmed();
        const qsizetype blanco = t.indexOf(QLatin1Char(' '));
        if (blanco < 1) return;
        QString codigo = t.left(blanco + 1);
        ado::RecordsetPtr rs;
        bool porOpcional = false;
        if (!ModGlobal::ExisteCuenta(codigo, rs, true, porOpcional) || !HayFila(rs)) return;
        const QVariant titulo = valor(rs, QStringLiteral("Titulo"));
        if (!titulo.isNull() && titulo.isValid() && !base::CBool(titulo)) g3->setTextMatrix(f, 3, codigo.trimmed());
    }

    // ---- article lines ----
    void cargaArticulos() {
        if (!HayFila(insumos)) return;
        contexto.TC = TC;
        contexto.SucNroLetra = SucNroLetra;
        contexto.EsCompras = esCompras;
        contexto.InvertirSigno = invertirSigno;
        contexto.CantLineas = cantLineas;
        contexto.PideBultosAPP = pideBultosAPP;
        contexto.NoConvertirBLaKG = noConvertirBLaKG;
        contexto.FacturaNPPreparadas = facturaNPPreparadas;
        contexto.PreciosFinales = preciosFinales;
        contexto.DescargaStockRemitos = descargaStockRemitos;
        contexto.EntregaParcialRemito = entregaParcialRemito;
        contexto.Paso = [](const std::function<void()>& f) { paso(f); };
        contexto.PrimeraFila = g2->Rows() - 1;
        pendienteDado.clear();
        devueltas.clear();
        qint32 lineas = 0;
        int avisoUNegocio = 0;
        bool primera = true;
        const qint64 cantidadFilas = insumos->RecordCount();
        paso([&] {
            const bool aviso = igual(TC.trimmed(), "NP") &&
                               (igual(o.CpteDestino.trimmed(), "FC") || igual(o.CpteDestino.trimmed(), "FP")) &&
                               cantidadFilas > cantLineas && cantLineas != 9999 && cantLineas != 0;
            if (aviso) {
                cls.NPP_Cliente = campo(cabecera, "Cuenta");
                cls.NPP_IDCpte = campo(cabecera, "IdComprobante");
                const qint64 hojas = cantidadFilas / cantLineas + (cantidadFilas % cantLineas ? 1 : 0);
                base::MsgBox(QStringLiteral("Recuerde que para facturar este pedido completo necesita %1 Hojas (El sistema "
                                            "tiene configurado %2 por hoja)")
                                 .arg(hojas)
                                 .arg(cantLineas),
                             base::vb::OKOnly | base::vb::Information, QStringLiteral("Aviso al operador"));
            } else {
                cls.NPP_Cliente.clear();
                cls.NPP_IDCpte.clear();
            }
        });
        // A timber line that merges into an earlier line of this voucher takes no place of its own,
        // so at the limit it is still tried; any other line beyond the limit is left out and the
        // operator is told which.
        const bool fusiona = !esCompras && data::configuracion().gMaderera;
        auto salteada = [&] { return base::Val(campo(insumos, "Recepcion")) == -999 && !cls.NPP_Cliente.isEmpty(); };
        QStringList afuera;
        while (HayFila(insumos)) {
            const QString codigo = campo(insumos, "IdArticulo");
            if (salteada()) {
                insumos->MoveNext();
                continue;
            }
            if (avisoUNegocio == 2) primera = true;
            if (primera) primera = false;
            else if (esRol(RolPrograma::CantidadesPendientes) && cls.ExisteEnGrid(*g2, codigo)) {
                insumos->MoveNext();
                continue;
            } else g2->setRows(g2->Rows() + 1);
            ++lineas;
            const bool excede = lineas > cantLineas && cantLineas > 0;
            if (excede && !fusiona) {
                while (HayFila(insumos)) {
                    if (!salteada()) afuera << campo(insumos, "IdArticulo").trimmed();
                    insumos->MoveNext();
                }
                break;
            }
            const Resultado r = preparaFila(codigo, avisoUNegocio);
            if (r != Resultado::Cargada) --lineas;
            if (excede && r == Resultado::Cargada) {
                // It did not merge: its row goes back to empty and takes the next line.
                const qint32 f = g2->Rows() - 1;
                for (int col = 0; col < g2->Cols(); ++col) g2->setTextMatrix(f, col, QString());
                g2->LimpiaColoresFila(f);
                --lineas;
                afuera << codigo.trimmed();
                primera = true;
            }
            insumos->MoveNext();
        }
        g2->setRows(g2->Rows() + 1);
        if (!devueltas.isEmpty())
            base::MsgBox(QStringLiteral("La devolución %1 %2 ya fue recibida: no queda nada pendiente de %3.")
                             .arg(TC.trimmed(), SucNroLetra.trimmed(), devueltas.join(QStringLiteral(", "))),
                         base::vb::Information, QStringLiteral("Aviso al operador"));
        if (!afuera.isEmpty() && cls.NPP_Cliente.isEmpty())
            base::MsgBox(QStringLiteral("El comprobante admite %1 líneas: no se cargaron %2 líneas del comprobante %3 %4 (%5).")
                             .arg(cantLineas)
                             .arg(afuera.size())
                             .arg(TC.trimmed(), SucNroLetra.trimmed(), afuera.join(QStringLiteral(", "))),
                         base::vb::Exclamation, QStringLiteral("Aviso al operador"));
    }

    double aplicadaOrigen(const QString& codigo) {
        auto rs = consulta(QStringLiteral("SELECT CantidadAplicada FROM VT_V_MV_INSUMOS_APLICACION WHERE (TCO_ORIGEN IN ('RM', '  RM') "
                                          "or TCO_ORIGEN IN ('NP', '  NP')) AND IDCOMPROBANTEORIGEN = ? AND IDARTICULO = ?"),
                           {SucNroLetra.trimmed(), fijo(codigo.trimmed(), 25)});
        const double v = HayFila(rs) ? util().ValorMoneda(valor(rs, QStringLiteral("CantidadAplicada"))) : 0;
        cierra(rs);
        return v;
    }

    enum class Resultado { Cargada, Fusionada, Descartada };

    // Sets up and fills the grid's last row with the current article line. Descartada: an article
    // of another business unit, whose row stays empty for the next line; Fusionada: a timber line
    // added into an earlier row of this voucher (its own row is gone).
    Resultado preparaFila(const QString& codigo, int& avisoUNegocio) {
        FilaArticuloCargada fila;
        fila.codigo = codigo;
        fila.insumo = insumos;
        fila.cabecera = cabecera;
        fila.carga = &contexto;
        bool seguir = true;
        paso([&] { fila.pideDeposito = esSi(QStringLiteral("PideDepositoEnCptes")); });
        // A repeated article on a delivery trip keeps its own line: the quantity pending of the
        // article is shared out over its lines (cantidades), so nothing is lost or delivered twice.
        paso([&] {
            if (!g2->TextMatrix(g2->Rows() - 1, 0).trimmed().isEmpty()) g2->setRows(g2->Rows() + 1);
        });
        paso([&] { cantidades(fila); });
        paso([&] {
            if (esRol(RolPrograma::VentasSoloReparto) && igual(TC.trimmed(), "RM") && igual(o.CpteDestino.trimmed(), "FC"))
                fila.entregada = aplicadaOrigen(codigo);
        });
        paso([&] {
            avisoUNegocio = 1;
            QString c = fijo(codigo.trimmed(), 25), descripcion, udBase, lote;
            bool primeroBarra = false;
            double cantidad = 0, importe = 0;
            ado::RecordsetPtr maestro;
            const bool existe = ModGlobal::ExisteArticulo(c, maestro, true, primeroBarra, descripcion, QString(), udBase,
                                                          QString(), cantidad, importe, lote, QString(), avisoUNegocio);
            if (existe && !igual(o.CpteDestino.trimmed(), "FP") && !igual(o.CpteDestino.trimmed(), "NCFP") &&
                avisoUNegocio == 2) {
                seguir = false;
                return;
            }
            if (existe) fila.articulo = maestro;
        });
        if (!seguir) return Resultado::Descartada;
        fila.fila = g2->Rows() - 1;
        // The row may have been used before (a grid laid out again keeps its rows): its line starts
        // with the grid's own colours.
        g2->LimpiaColoresFila(fila.fila);
        // The fill runs its own steps under the error protocol. A timber line it adds into an
        // earlier row leaves the grid one row shorter: the walk's next row is then added after
        // that earlier line, nothing more is written for this line, and the line takes no place
        // of its own in the destination's line limit.
        paso([&] {
            if (cls.LlenaArticulo) cls.LlenaArticulo(cls, *g2, fila, o);
            else LlenaCeldasArticulo(cls, *g2, fila, o);
        });
        invertirSigno = contexto.InvertirSigno;
        return fila.fusionadaEn > 0 ? Resultado::Fusionada : Resultado::Cargada;
    }

    // The quantity of an article still pending on a delivery trip is the article's, whatever its
    // lines: each line takes what the lines before it left, up to its own quantity.
    double pendienteDeLinea(const QString& codigo, double pendienteArticulo) const {
        return qMax(0.0, pendienteArticulo - pendienteDado.value(codigo.trimmed().toUpper()));
    }
    void dado(const QString& codigo, double pendiente) {
        if (pendiente > 0) pendienteDado[codigo.trimmed().toUpper()] += pendiente;
    }

    // The quantity still to deliver or invoice and the quantity already delivered, by the kind of
    // voucher and its delivery trip.
    void cantidades(FilaArticuloCargada& f) {
        const QString tc = TC.trimmed();
        const double Q = numero(insumos, QStringLiteral("Cantidad"));
        const bool sinReparto = nulo(cabecera, "IdReparto");
        const double R = base::Val(campo(cabecera, "IdReparto"));
        const bool conP = !nulo(insumos, "Cantidadpreparada");
        const double P = numero(insumos, QStringLiteral("Cantidadpreparada"));
        const double F = util().ValorMoneda(valor(insumos, QStringLiteral("CANTIDADAFACTURAR")));
        double& pend = f.pendiente;
        double& ent = f.entregada;
        pend = ent = 0;
        const bool pendientes = esRol(RolPrograma::CantidadesPendientes);
        if (!o.Compras && (igual(tc, "RM") || igual(tc, "NP")) && entregaParcialRemito && !descargaStockRemitos &&
            !sinReparto && R == -1) {
            pend = cls.CantRepartoPend(TC, SucNroLetra, f.codigo, &f.aplicada);
            if (igual(tc, "RM") && Q < 0 && pend == 0) {
                // A return: what its stock rows took back in is received. Only the rest is pending,
                // so a return posted again moves no stock twice.
                const double recibida = qMin(f.aplicada, -Q);
                pend = Q + recibida;
                ent = -recibida;
                if (recibida > 0 && pend == 0) devueltas << f.codigo.trimmed();
            } else if (pendientes) {
                ent = f.aplicada;
            } else {
                pend = pendienteDeLinea(f.codigo, pend);
                if (pend > Q) pend = Q;
                ent = Q - pend;
                dado(f.codigo, pend);
            }
        } else if (!o.Compras && (igual(tc, "RM") || igual(tc, "NP")) && entregaParcialRemito && !descargaStockRemitos) {
            pend = 0;
            ent = aplicadaOrigen(f.codigo);
        } else if (!o.Compras && (igual(tc, "FP") || igual(tc, "FC"))) {
            pend = Q;
            if (!sinReparto && R == -1) {
                pend = pendienteDeLinea(f.codigo, cls.CantRepartoPend(TC, SucNroLetra, f.codigo));
                if (pend > Q) pend = Q;
                ent = Q - pend;
                dado(f.codigo, pend);
            }
        } else if (!o.Compras && !sinReparto && R == -1 && !descargaStockRemitos) {
            pend = pendienteDeLinea(f.codigo, cls.CantRepartoPend(TC, SucNroLetra, f.codigo));
            ent = Q - pend;
            dado(f.codigo, pend);
        } else if (!o.Compras && !sinReparto && R == -1 && igual(tc, "PR")) {
            if (conP) {
                pend = Q - P;
                if (pend > Q) pend = Q;
                ent = P;
            } else pend = Q;
        } else if (!o.Compras && !sinReparto && R == 0) {
            if (conP && F > 0) {
                pend = Q - P;
                ent = Q - F;
            } else if (conP) {
                pend = Q - P;
                if (pend > Q) pend = Q;
                ent = P;
            } else pend = Q;
        }
    }
};

} // namespace

bool ClsCmnCptes::AsignarDatosComprobante(const QString& TC, const QString& SucNroLetra, const QString& IdComplemento,
                                          GrillaCpte* MSFlexGrid1, GrillaCpte* MSFlexGrid2, GrillaCpte* MSFlexGrid3,
                                          OpcionesCarga& o) {
    bool ok = true;
    const qlonglong complemento = IdComplemento.trimmed().isEmpty() ? 0 : IdComplemento.trimmed().toLongLong(&ok);
    if (!ok) {
        base::MsgBox(QStringLiteral("El complemento del comprobante (%1) debe ser un número entero.").arg(IdComplemento),
                     base::vb::Exclamation, QStringLiteral("Aviso al operador!!!"));
        return false;
    }
    Carga c{*this, TC, SucNroLetra, complemento, MSFlexGrid1, MSFlexGrid2, MSFlexGrid3, o};
    try {
        c.corre();
        return true;
    } catch (const Abandono&) {
        return false;
    }
}

} // namespace vouchers
