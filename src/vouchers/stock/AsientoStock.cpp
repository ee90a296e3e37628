// The accounting entry of a stock movement (MV_ASIENTOS): a counter line on the account of the
// stock motive for the value of the movement, and one line per accounting account of the articles
// on the other side. The value of an article is its quantity times its unit cost in the grid.
//
// Amounts are added in fixed point (ten-thousandths), so the counter line is exactly the sum of
// the article lines and the entry always balances; a negative total goes to the other side. The
// entry number is read from the database each time an entry is opened (inside the posting's
// transaction, which holds it until the end), never derived from the last number this object used.
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/ModNumeracion.h"
#include "vouchers/stock/PosteoComun.h"

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "data/Configuracion.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"

#include <QMap>
#include <cmath>

namespace vouchers {

using namespace lectura;
using namespace posteo;

namespace {

// Rounds to four decimals first and then scales, so 10.5 becomes 105000. The llround removes the
// binary residue that the multiplication can leave.
qint64 fijo4(double v) { return qint64(std::llround(base::RoundHalfEven(v, 4) * 10000.0)); }
// The way back from fixed point, 105000 to 10.5, as the text that goes unquoted into the
// statements.
QString importe(qint64 diezmilesimos) { return dinero(QVariant(double(diezmilesimos) / 10000.0)); }

} // namespace

// Builds the statements of the entry as text, each preceded by a line break, and runs none of
// them: the caller has to. SoloRegistro 0 values the whole grid, a positive number only that row.
// The motive, TC, side and Secuencia are written back to the caller's variables. Empty text means
// either nothing to book or a refusal; a refusal that goes through informa also leaves its reason
// in Mensaje.
QString ClsCmnCptes::GeneraAsientoStock(const GrillaCpte& Grid, QString& eMotivoStock, QString& TC, QString& Suc,
                                        QString& Nro, QString& Letra, const QString& fecha, bool& EsDebito, qint16 TipoMov,
                                        qint32 SoloRegistro, qint32& Secuencia, QString* Mensaje) {
    // Cleared first, so that a reason left by an earlier call is not taken for a refusal of this
    // one.
    if (Mensaje) Mensaje->clear();
    // A reason the books cannot be written: handed to the caller when it asked, else shown.
    auto informa = [&](const QString& texto) -> QString {
        // With Mensaje given no dialog opens here. The empty text returned either way lets each
        // check leave with a single return statement.
        if (Mensaje) *Mensaje = texto;
        else base::MsgBox(texto, base::vb::Information, QStringLiteral("Aviso al Operador"));
        return QString();
    };
    const QString R = QStringLiteral("GenerarAsientoStock");
    try {
        // 1. gate
        if (!AsientosXStock) return {};
        // The motive is later padded and bound as a parameter, where a quote would count as part
        // of the code and match no row.
        eMotivoStock.remove(QLatin1Char('\''));
        // Sales vouchers get an entry only through type 99, the cost-of-goods entry; with other
        // types they leave here without one.
        if (TipoMov != 99 && enLista(TC, {"FC", "TK", "TKFC", "FP", "NC", "NCP", "ND"})) return {};
        if (enLista(TC, {"FCC", "FPC", "NCC", "LNCC", "NCCP", "NDC", "LNDC"})) return {};

        // 2. motive, side and cost column
        const bool dif = Grid.objectName().compare(QLatin1String("MSFlexGridDif"), Qt::CaseInsensitive) == 0;
        // Grid column of the unit cost. Purchase receptions, type 5 and "RMC", switch it to 19
        // before the articles are valued.
        int colCosto = 40;
        // For the grid MSFlexGridDif the caller's motive stays and the side is reversed: type 1 is
        // normally debit, and with that grid it becomes credit. For other grids the motive comes
        // from the configuration and replaces what the caller passed.
        auto motivoDe = [&](const char* clave, bool debito) {
            if (!dif) eMotivoStock = ModGlobal::Cfg(QString::fromLatin1(clave));
            EsDebito = dif ? !debito : debito;
        };
        // Hold the identity of the sales voucher while TC and its number are replaced by those of
        // the "CMV" entry; they fill TC_ORIGEN and CPTE_ORIGEN below.
        QString tcOrigen, cpteOrigen;
        switch (TipoMov) {
        case 1: motivoDe("MotivoStockRemito", true); break;
        case 2: motivoDe("MotivoStockComodato", true); break;
        // Types 3 and 4 share one motive and take opposite sides, so the two halves of a transfer
        // offset each other on the motive's account.
        case 3: motivoDe("MotivoStockTransferencias", true); break;
        case 4: motivoDe("MotivoStockTransferencias", false); break;
        case 5:
            colCosto = 19;
            motivoDe("MotivoStockRecepcionOC", false);
            break;
        case 99: {
            if (enLista(TC, {"FC", "TK", "TKFC", "FP", "ND"})) EsDebito = true;
            else if (enLista(TC, {"NC", "NCFP"})) EsDebito = false;
            else return {};
            tcOrigen = TC;
            // Has to be joined before the numbering below, which receives these same variables for
            // the new voucher.
            cpteOrigen = Suc + Nro + Letra;
            TC = QStringLiteral("CMV");
            bool modifica = false;
            // Inside a transaction the number is claimed, and a failed claim ends the build with
            // its message before anything is written.
            if (db().EnTransaccion()) {
                QString mensaje;
                if (!ReclamaNroComprobante(TC, Suc, Nro, Letra, mensaje)) return informa(mensaje);
            } else {
                Obtener_Nro_Comprobante(TC, Suc, Nro, Letra, modifica, true, QString(), false);
            }
            break;
        }
        default:
            if (igual(TC, "RMC")) {
                colCosto = 19;
                motivoDe("MotivoStockRecepcionOC", false);
            } else if (enLista(TC, {"IR", "AJP", "SI"})) {
                // These codes, like the other ones of the default branch except "RMC", keep the
                // motive the caller passed; only the side is decided here.
                EsDebito = false;
            } else if (enLista(TC, {"VS", "AJN"})) {
                EsDebito = true;
            } else {
                // Goods going out put the motive's account on the debit side, as "VS" and "AJN" do.
                EsDebito = ObtieneSignoComprobante(TC, false) == -1;
            }
        }
        // Repeated because motivoDe may have replaced the motive with a configuration value since
        // the first removal.
        eMotivoStock.remove(QLatin1Char('\''));

        // 3. counter account and description
        const QString codMotivo = fijo(eMotivoStock.trimmed(), 4);
        QString cuentaCab, detalle;
        // The cost entry takes its counter account from the sales motive, every other type from
        // the stock motive. In both cases a missing motive or an empty account refuses the entry,
        // since the counter line would have no account to go to.
        if (TipoMov == 99) {
            auto rs = abre(QStringLiteral("SELECT V_TA_MotivoVta.IdMotivoVta, V_TA_MotivoVta.Descripcion, "
                                          "V_TA_Input_Ventas.COSTO_MERCADERIA FROM V_TA_Input_Ventas INNER JOIN "
                                          "V_TA_MotivoVta ON V_TA_Input_Ventas.IdMotivoVta = V_TA_MotivoVta.IdMotivoVta "
                                          "WHERE V_TA_MotivoVta.IdMotivoVta = ?"),
                           {codMotivo});
            if (!HayFila(rs)) {
                // The recordset is closed before leaving; the path that finds the motive closes it
                // after its two reads.
                cierra(rs);
                return informa(QStringLiteral("No se puede generar el asiento de stock: no existe el motivo de venta ") +
                               eMotivoStock.trimmed() + QLatin1Char('.'));
            }
            cuentaCab = texto(rs, QStringLiteral("COSTO_MERCADERIA")).trimmed();
            detalle = texto(rs, QStringLiteral("Descripcion"));
            cierra(rs);
            if (cuentaCab.isEmpty())
                return informa(QStringLiteral(
                    "No se puede generar el asiento de Costo de mercaderia!.. no esta configurada la cuenta"));
        } else {
            auto rs =
                abre(QStringLiteral("SELECT CUENTACONTABLE, Descripcion FROM V_TA_MOTIVOSTOCK WHERE IDMOTIVOSTOCK = ?"),
                     {codMotivo});
            if (!HayFila(rs)) {
                cierra(rs);
                return informa(QStringLiteral("No se puede generar el asiento de stock: no existe el motivo de stock '") +
                               eMotivoStock.trimmed() + QStringLiteral("'."));
            }
            cuentaCab = texto(rs, QStringLiteral("CUENTACONTABLE")).trimmed();
            detalle = texto(rs, QStringLiteral("Descripcion"));
            cierra(rs);
            if (cuentaCab.isEmpty())
                return informa(QStringLiteral("No se puede generar el asiento de stock: el motivo de stock '") +
                               eMotivoStock.trimmed() + QStringLiteral("' no tiene cuenta contable."));
        }

        // 4. register type and entry number
        if (SoloRegistro == 0) {
            // Only a whole build checks for an earlier entry. Row by row, the entry is expected to
            // exist from the second row on, and its lines are extended instead.
            QString existente;
            if (ExisteAsientoComprobante(TC, Suc, Nro, Letra, existente, QString(), true)) {
                base::MsgBox(QStringLiteral("El comprobante ya ha Sido Cargado. Asiento ") + existente,
                             base::vb::Information, QStringLiteral("Aviso al Operador"));
                // This case shows its own dialog and does not fill Mensaje, so the caller sees
                // only empty text.
                return {};
            }
        }
        const QString tipoReg = ObtieneTipoRegCont(TC);
        if (tipoReg.trimmed().isEmpty())
            return informa(QStringLiteral("No se ha informado El Tipo de Registro que generará el Asiento, corrija esto "
                                          "desde configuración y vuelva a intentarlo"));
        const QDate dia = base::IsDate(fecha) ? base::CDate(fecha).date() : QDate();
        // A date that cannot be read gives month 0, which goes both to the numbering and to
        // Mes_Operativo.
        const int mes = dia.isValid() ? dia.month() : 0;
        const QString periodo = QString::number(data::configuracion().gPeriodo).trimmed();
        // A whole build and row 1 open an entry and read a new number. Later rows reuse
        // m_nroAsiento, so that all rows of a voucher land in one entry. A caller that goes row by
        // row therefore has to start at 1: starting at 2 would continue the number left by the
        // entry before.
        if (SoloRegistro == 0 || SoloRegistro == 1 || !m_asientoLeido || m_nroAsiento == 0) {
            QString motivo;
            m_nroAsiento = ValidaTCRegistraciones(mes, periodo, tipoReg, &motivo);
            // Zero stands for no number, so a failed read also makes the next call ask again.
            m_asientoLeido = m_nroAsiento != 0;
            // Without its number the entry is not written, nor anything of the posting.
            if (m_nroAsiento == 0)
                return informa(QStringLiteral("No se pudo numerar el asiento del stock: ") +
                               (motivo.trimmed().isEmpty() ? QStringLiteral("no se leyó el último número.") : motivo.trimmed()));
        }

        // 5. value of the articles
        QStringList articulos;
        // Runs parallel to articulos: the same index is the same article, so both lists must grow
        // together.
        QList<qint64> valores;
        // Adds one grid row to its article, joining repeated ones without regard to case. Rows of
        // 2 and 3 units at 10.5 give 210000 and 315000, held as one value of 525000. Each row is
        // rounded before it is added.
        auto suma = [&](int r) {
            const QString cod = fijo(Grid.TextMatrix(r, 0).trimmed(), 25);
            const qint64 v =
                fijo4(util().ValorMoneda(Grid.TextMatrix(r, 8)) * util().ValorMoneda(Grid.TextMatrix(r, colCosto)));
            for (int i = 0; i < articulos.size(); ++i)
                if (articulos[i].compare(cod, Qt::CaseInsensitive) == 0) {
                    valores[i] += v;
                    return;
                }
            articulos << cod;
            valores << v;
        };
        // Starts at row 1, so row 0 is never valued.
        if (SoloRegistro == 0) {
            for (int r = 1; r < Grid.Rows(); ++r) suma(r);
        } else if (SoloRegistro > 0 && SoloRegistro < Grid.Rows()) {
            // A negative row, or one past the end of the grid, adds nothing, and the empty check
            // below then ends the call without text.
            suma(SoloRegistro);
        }
        if (articulos.isEmpty()) return {};

        // 6. value per account (accounts in code order)
        QMap<QString, qint64> porCuenta;
        {
            // One placeholder per article. The codes are bound in the same order, and since suma
            // joined the repeated ones, none is asked for twice.
            QStringList marcas;
            QVariantList params;
            for (const QString& a : articulos) {
                marcas << QStringLiteral("?");
                params << a;
            }
            auto rs = abre(QStringLiteral("select idarticulo, cuentacontableC from v_ma_articulos where idarticulo in (") +
                               marcas.join(QLatin1Char(',')) + QLatin1Char(')'),
                           params);
            QHash<QString, QString> cuentaDe;
            while (HayFila(rs)) {
                // Trimmed and in capitals, exactly as the lookup below does it. The codes in
                // articulos are padded to 25 characters, so without the same treatment on both
                // sides they would not meet.
                cuentaDe.insert(texto(rs, QStringLiteral("idarticulo")).trimmed().toUpper(),
                                texto(rs, QStringLiteral("cuentacontableC")).trimmed());
                rs->MoveNext();
            }
            cierra(rs);
            // An article without an account, or not in the articles at all (a service, a free
            // text line), is valued in no account: the entry books the others and the movement
            // goes on.
            for (int i = 0; i < articulos.size(); ++i) {
                const QString cta = cuentaDe.value(articulos[i].trimmed().toUpper());
                // Articles that share an account are added together, so an account gets one line
                // however many articles it has.
                if (!cta.isEmpty()) porCuenta[cta] += valores[i];
            }
        }

        // 7. lines
        struct Linea {
            QString cuenta;
            qint32 secuencia;
            qint64 importe;
            QString lado;
        };
        QList<Linea> lineas;
        qint64 total = 0;
        // Added from the accounts and not from valores: an article left out for lack of an account
        // must be missing from the counter line too, or the entry would not balance.
        for (auto it = porCuenta.cbegin(); it != porCuenta.cend(); ++it) total += it.value();
        qint32 sec = Secuencia;
        // "D" is the debit side and "H" the credit side; the article lines take the opposite of
        // the counter line.
        const QString ladoCab = EsDebito ? QStringLiteral("D") : QStringLiteral("H");
        const QString ladoArt = EsDebito ? QStringLiteral("H") : QStringLiteral("D");
        // Traced with EsDebito true, one account at 100 and another at -30: the total is 70, so
        // the counter line is 70 on "D", the first account 100 on "H" and the second 30 on "D",
        // which makes 100 on each side. Amounts are stored positive and the sign only picks the
        // side. A total of zero writes no counter line.
        if (total > 0) lineas << Linea{cuentaCab, sec, total, ladoCab};
        else if (total < 0) lineas << Linea{cuentaCab, sec, -total, ladoArt};
        for (auto it = porCuenta.cbegin(); it != porCuenta.cend(); ++it) {
            // Advances also for an account whose value is zero and gets no line, so the sequence
            // can have gaps.
            ++sec;
            if (it.value() > 0) lineas << Linea{it.key(), sec, it.value(), ladoArt};
            else if (it.value() < 0) lineas << Linea{it.key(), sec, -it.value(), ladoCab};
        }

        // 8. statements
        const QVariantList tcFormas = inhouse::FormasCodigo(TC);
        const QString& un = data::configuracion().gUNegocio;
        const QString& caja = data::sesion().gCaja;
        const QString grabacion =
            base::Clock::workstationNow().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); // day first, 4-digit year
        QString resultado;
        for (const Linea& l : lineas) {
            QString sql;
            // Row by row, a line that already exists for the voucher, account and side is
            // increased instead of repeated: 20 from row 1 and 15 from row 2 leave one line of 35.
            // The check reads the table, so the statements returned for earlier rows must have run
            // before the next call.
            if (SoloRegistro != 0) {
                // The two TC placeholders take the two forms given by FormasCodigo. That list has
                // to hold exactly two, or the parameters after it would shift.
                auto rs = abre(QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC IN (?, ?) AND SUCURSAL = ? AND "
                                              "NUMERO = ? AND LETRA = ? AND CUENTA = ? AND [DEBE-HABER] = ?"),
                               tcFormas + QVariantList{Suc, Nro, Letra, l.cuenta, l.lado});
                const bool hay = HayFila(rs);
                cierra(rs);
                if (hay)
                    sql = QStringLiteral("UPDATE MV_ASIENTOS SET IMPORTE = IMPORTE + ") + importe(l.importe) +
                          QStringLiteral(" WHERE TC IN (") + posteo::texto(tcFormas[0].toString()) +
                          QStringLiteral(", ") + posteo::texto(tcFormas[1].toString()) + QStringLiteral(") AND SUCURSAL = ") +
                          posteo::texto(Suc) + QStringLiteral(" AND NUMERO = ") + posteo::texto(Nro) +
                          QStringLiteral(" AND LETRA = ") + posteo::texto(Letra) + QStringLiteral(" AND CUENTA = ") +
                          posteo::texto(l.cuenta) + QStringLiteral(" AND [DEBE-HABER] = ") + posteo::texto(l.lado);
            }
            // Still empty for a whole build, or when no matching line was found: both insert a new
            // one.
            if (sql.isEmpty()) {
                FilaSQL f;
                f.agrega(QStringLiteral("Cuenta"), posteo::texto(l.cuenta));
                f.agrega(QStringLiteral("Secuencia"), posteo::texto(QString::number(l.secuencia)));
                f.agrega(QStringLiteral("Mes_Operativo"), posteo::texto(QString::number(mes)));
                f.agrega(QStringLiteral("[Numero Asiento]"), posteo::texto(QString::number(qint64(m_nroAsiento))));
                f.agrega(QStringLiteral("Fecha"), posteo::texto(fecha));
                f.agrega(QStringLiteral("FechaSubDiario"), posteo::texto(fecha));
                f.agrega(QStringLiteral("Detalle"), posteo::texto(detalle));
                f.agrega(QStringLiteral("TC"), posteo::texto(TC));
                f.agrega(QStringLiteral("SUCURSAL"), posteo::texto(Suc));
                f.agrega(QStringLiteral("NUMERO"), posteo::texto(Nro));
                f.agrega(QStringLiteral("LETRA"), posteo::texto(Letra));
                f.agrega(QStringLiteral("PERIODO"), posteo::texto(periodo));
                f.agrega(QStringLiteral("Tipo_Reg"), posteo::texto(tipoReg));
                f.agrega(QStringLiteral("[DEBE-HABER]"), posteo::texto(l.lado));
                f.agrega(QStringLiteral("FechaHora_Grabacion"), posteo::texto(grabacion));
                f.agrega(QStringLiteral("USUARIO_LOGEADO"), posteo::texto(data::sesion().gUsuarioSistema));
                f.agrega(QStringLiteral("Importe"), importe(l.importe));
                // Given already quoted and padded to four characters, so it does not pass through
                // posteo::texto.
                f.agrega(QStringLiteral("Moneda"), QStringLiteral("'   1'"));
                f.agrega(QStringLiteral("Cotizacion"), QStringLiteral("1"));
                // The size of the counter line without its sign, the same on each line inserted by
                // this call.
                f.agrega(QStringLiteral("CABImporte"), importe(total < 0 ? -total : total));
                f.agrega(QStringLiteral("CABCuenta"), posteo::texto(cuentaCab.trimmed()));
                f.agrega(QStringLiteral("CABNombre"), posteo::texto(eMotivoStock));
                // The word "Null" goes in without quotes so that the database stores a null and
                // not that text.
                f.agrega(QStringLiteral("Unegocio"), igual(un, "Null") ? un : posteo::texto(un));
                f.agrega(QStringLiteral("IdCajas"),
                         blanco(caja) ? QStringLiteral("NULL") : posteo::texto(fijo(caja.trimmed(), 4)));
                // The line carries the "CMV" number, so these two columns are what ties it to the
                // sales voucher it came from.
                if (TipoMov == 99) {
                    f.agrega(QStringLiteral("TC_ORIGEN"), posteo::texto(fijo(tcOrigen.trimmed(), 4)));
                    f.agrega(QStringLiteral("CPTE_ORIGEN"), posteo::texto(cpteOrigen));
                }
                sql = f.insert(QStringLiteral("MV_ASIENTOS "));
            }
            resultado += QStringLiteral("\r\n") + sql;
        }
        // The next free sequence for the caller. Starting at 1 with two accounts, the counter line
        // takes 1, the accounts 2 and 3, and 4 comes back.
        Secuencia = sec + 1;
        return resultado;
    } catch (const base::VbError& e) {
        // A database error drops the statements gathered so far: the caller gets empty text plus
        // the reason, never part of an entry.
        db().TratamientoErrores(e, {}, R);
        return informa(e.Description());
    }
}

} // namespace vouchers
