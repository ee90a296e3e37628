/*
 * Loads the unpaid vouchers and unapplied credits of one account as rows ready for display, serves
 * them to a table view and prints one of them again. CargaDetalleSaldo turns database rows into
 * FilaPendiente values whose amounts are already money text, and ModeloPendientes shows such rows.
 * Every row carries a fixed-width key: claveDe writes it and ComprobanteDeClave cuts it at the
 * same positions, so the two must change together. ReimprimeComprobante prepares the print data
 * first and only then starts the preview.
 */
#include "accounts/DetalleSaldos.h"

#include "accounts/EstadoCuenta.h"
#include "base/Dialogs.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/ModFechas.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/inhouse/report/Expression.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "ui/Dll_Display.h"
#include "vouchers/printing/ImpresionComprobantes.h"
#include "vouchers/printing/ImprimirComprobante.h"
#include "vouchers/receipts/Recibos.h"

#include <QColor>
#include <QLocale>
#include <algorithm>

namespace accounts {

namespace {

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// An amount as money text the utility object reads back (regional marks, no grouping).
QString textoImporte(double v) {
    // 1234.5 becomes "1234,5000": this locale writes a decimal comma, and without the option below
    // it would also group the thousands, as "1.234,5000".
    QLocale l(QLocale::Spanish, QLocale::Argentina);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', 4);
}

QString moneda(double v) { return ModGlobal::FmtMoneda(textoImporte(v), -1); }

QString fechaTexto(const QVariant& v) {
    if (v.isNull()) return QString();
    const QDateTime d = v.toDateTime();
    return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : v.toString().trimmed();
}

// The key is 17 characters wide, so its parts are found by position: "FC", "1", "123" and "A" give
// "FC  ", "   1", "     123" and "A".
QString claveDe(const QString& tc, const QString& suc, const QString& num, const QString& let) {
    const auto& u = inhouse::gUtil();
    return u.AlineaIzquierda(tc, 4) + u.AlineaDerecha(suc, 4) + u.AlineaDerecha(num, 8) + u.AlineaIzquierda(let, 1);
}

// Numbers compare as text, so "10" comes before "9" unless both are padded to the same length. The
// stable sort keeps rows with the same number in the order read, which for supplier debits is by
// date.
void ordenaPorNumero(std::vector<FilaPendiente>& v) {
    std::stable_sort(v.begin(), v.end(),
                     [](const FilaPendiente& a, const FilaPendiente& b) { return a.Numero.compare(b.Numero) < 0; });
}

} // namespace

// The two lists load one after the other, each in its own try block, so a failed debit query does
// not stop the credits from being read. The balance label is made last because it needs both
// totals.
DetalleSaldo CargaDetalleSaldo(const QString& cuenta, bool proveedores) {
    DetalleSaldo d;
    auto& db = data::gBaseDatos();
    const auto& u = inhouse::gUtil();
    auto& cartel = ui::gCartel();

    // Pending debits: one row per voucher; a voucher read in several rows sums its pending parts.
    cartel.CartelInicio(QStringLiteral("Cargando Datos"), false);
    try {
        auto rs = db.AbreRecordset(
            proveedores ? QStringLiteral("SELECT TC,SUCURSAL,NUMERO,LETRA,IMPORTE,  PAGO,FECHA, VENCIMIENTO, MONEDA FROM "
                                         "CO_cptes_impagos WITH(NOLOCK) WHERE cuenta = ? ORDER BY FECHA")
                        : QStringLiteral("SELECT TC,SUCURSAL,NUMERO,LETRA,IMPORTE,PAGO,FECHA,VENCIMIENTO,MONEDA FROM "
                                         "VE_CPTES_IMPAGOS WITH(NOLOCK) WHERE cuenta = ? "),
            {cuenta}, ado::adOpenForwardOnly);
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString tc = texto((*rs)(QStringLiteral("TC")));
            const QString suc = texto((*rs)(QStringLiteral("SUCURSAL")));
            const QString num = texto((*rs)(QStringLiteral("NUMERO")));
            const QString let = texto((*rs)(QStringLiteral("LETRA")));
            const QString clave = claveDe(tc, suc, num, let);
            bool c = false;
            cartel.CartelMostrar(c, QStringLiteral("Cargando Datos"), suc + num + let, tc);
            const double pendiente =
                u.ValorMoneda(texto((*rs)(QStringLiteral("IMPORTE")))) - u.ValorMoneda(texto((*rs)(QStringLiteral("PAGO"))));
            // The search ignores case, so the letters "a" and "A" count as the same voucher. It
            // walks the rows gathered so far and needs no order, which is why sorting can wait
            // until the loop ends.
            auto it = std::find_if(d.Debitos.begin(), d.Debitos.end(),
                                   [&](const FilaPendiente& f) { return f.Clave.compare(clave, Qt::CaseInsensitive) == 0; });
            if (it != d.Debitos.end()) {
                // The display text is also the running sum: it is read back, increased and
                // formatted again, so 750 followed by a second row of 200 leaves 950. Date, due
                // date and currency mark stay those of the first row.
                it->Saldo = u.AlineaDerecha(moneda(u.ValorMoneda(it->Saldo) + pendiente), 10);
                d.TotalDebitos += pendiente;
                continue;
            }
            FilaPendiente f;
            f.Clave = clave;
            f.TC = u.AlineaIzquierda(tc, 4);
            f.Sucursal = suc;
            f.Numero = num;
            f.Letra = let;
            f.Saldo = u.AlineaDerecha(moneda(pendiente), 10);
            f.Fecha = fechaTexto((*rs)(QStringLiteral("FECHA")));
            f.Vencimiento = fechaTexto((*rs)(QStringLiteral("VENCIMIENTO")));
            const QString mon = texto((*rs)(QStringLiteral("MONEDA"))).trimmed();
            // Currency "1" is the only one left unmarked. An empty code also counts as another
            // currency, and each marked voucher costs one lookup in ta_monedas for the name in its
            // tooltip.
            if (mon.compare(QStringLiteral("1"), Qt::CaseInsensitive) != 0) {
                f.OtraMoneda = true;
                f.Tooltip =
                    QStringLiteral("Comprobante expresado en la siguiente moneda: ") +
                    db.DatosTabla(QStringLiteral("ta_monedas"), mon, QStringLiteral("DESCRIPCION"), QStringLiteral("Codigo"))
                        .toString();
            }
            d.TotalDebitos += u.ValorMoneda(f.Saldo);
            d.Debitos.push_back(f);
        }
        ordenaPorNumero(d.Debitos);
        d.LblPendientes = QStringLiteral("Total Comprobantes Pendientes: ") + moneda(d.TotalDebitos);
    } catch (const base::VbError& e) {
        d.Error = e.Description();
    }
    // This stands after the catch, so the progress sign closes both after a full load and after a
    // VbError.
    cartel.CartelCerrar();

    // Pending credits: one row per row read.
    try {
        auto rs = db.AbreRecordset(QStringLiteral("SELECT TC,SUCURSAL,NUMERO,LETRA,SALDO,FECHA FROM ") +
                                       (proveedores ? QStringLiteral("CO_CPTES_CREDITOS_PENDIENTES")
                                                    : QStringLiteral("VE_CPTES_CREDITOS_PENDIENTES")) +
                                       QStringLiteral(" WITH(NOLOCK) WHERE cuenta = ? "),
                                   {cuenta}, ado::adOpenForwardOnly);
        qint64 n = 0;
        for (; !rs->Eof(); rs->MoveNext()) {
            FilaPendiente f;
            const QString tc = texto((*rs)(QStringLiteral("TC")));
            f.Sucursal = texto((*rs)(QStringLiteral("SUCURSAL")));
            f.Numero = texto((*rs)(QStringLiteral("NUMERO")));
            f.Letra = texto((*rs)(QStringLiteral("LETRA")));
            // The ordinal keeps keys distinct when two credit rows name the same voucher. It sits
            // beyond the 17 characters that ComprobanteDeClave reads, so both keys still lead to
            // that voucher.
            f.Clave = claveDe(tc, f.Sucursal, f.Numero, f.Letra) + QStringLiteral("    ") + QString::number(++n);
            f.TC = u.AlineaIzquierda(tc, 4);
            const QString saldo = texto((*rs)(QStringLiteral("SALDO")));
            f.Saldo = u.AlineaDerecha(moneda(u.ValorMoneda(saldo)), 10);
            f.Fecha = fechaTexto((*rs)(QStringLiteral("FECHA")));
            d.TotalCreditos += u.ValorMoneda(saldo);
            d.Creditos.push_back(f);
        }
        ordenaPorNumero(d.Creditos);
        d.LblCreditos = QStringLiteral("Total Anticipos/Créditos Pendientes: ") + moneda(d.TotalCreditos);
        d.LblSaldo = QStringLiteral("SaldoActual: ") + moneda(d.TotalDebitos - d.TotalCreditos);
    } catch (const base::VbError& e) {
        // A debit error may already stand here; the first failure is the one kept.
        if (d.Error.isEmpty()) d.Error = e.Description();
    }
    return d;
}

// Only the type is trimmed: "FC     1     123A" gives "FC", "   1", "     123" and "A". A key
// shorter than 17 characters yields shortened or empty parts, because mid stops at the end of the
// text.
ComprobanteClave ComprobanteDeClave(const QString& clave) {
    return {clave.mid(0, 4).trimmed(), clave.mid(4, 4), clave.mid(8, 8), clave.mid(16, 1)};
}

bool ReimprimeComprobante(const ComprobanteClave& c) {
    const QString id = c.Sucursal.trimmed() + c.Numero.trimmed() + c.Letra.trimmed();
    QStringList formulas;
    QString tc = c.TC;
    // The type is compared as given, so it must arrive trimmed, as ComprobanteDeClave delivers it:
    // "CB  " with its blanks would be taken for an ordinary voucher.
    const bool recibo = c.TC.compare(QStringLiteral("CB"), Qt::CaseInsensitive) == 0 ||
                        c.TC.compare(QStringLiteral("CBCT"), Qt::CaseInsensitive) == 0;
    if (recibo) {
        int copias = 1, lineas = -1;
        formulas << QString();
        const recibos::ResultadoRecibo r = recibos::GeneraAuxiliarRecibo_PagoCobranza(
            c.TC, c.Sucursal.trimmed(), c.Numero.trimmed(), c.Letra.trimmed(), QString(), formulas, copias, lineas);
        if (!r.ok) {
            base::MsgBox(r.mensaje, base::vb::Exclamation, QStringLiteral("Aviso al operador"));
            return false;
        }
    } else {
        const auto r = impresion::GeneraAuxiliarComprobantes(tc, c.Sucursal.trimmed(), c.Numero.trimmed(), c.Letra.trimmed(),
                                                             QStringLiteral("0"), 3);
        if (!r.imprimible()) {
            base::MsgBox(r.mensaje.isEmpty() ? QStringLiteral("No se pudo preparar la impresión del comprobante ") + c.TC +
                                                   QLatin1Char(' ') + id + QStringLiteral(".")
                                             : r.mensaje,
                         base::vb::Exclamation, QStringLiteral("Aviso al operador"));
            return false;
        }
    }
    // The print chain chooses the layout for the voucher type; the reprint is "por Pantalla": the
    // preview, whatever printer the voucher type prints to (it may not be installed here).
    QStringList orden;
    QString seleccion;
    int destino = inhouse::impresionReportes().DestinoPantalla();
    bool contable = false;
    impresion::ImprimirComprobante(c.TC.trimmed(), id, QStringLiteral("0"), QString(), orden, seleccion, formulas, destino,
                                   false, QString(), QString(), contable, false);
    return true;
}

// ---------------------------------------------------------------- model

ModeloPendientes::ModeloPendientes(bool conVencimiento, QObject* parent)
    : QAbstractTableModel(parent), m_vto(conVencimiento) {}

// The rows are replaced between the two reset calls because attached views hold indexes and counts
// of the old list; a plain assignment would leave them pointing at rows that may no longer exist.
void ModeloPendientes::Carga(const std::vector<FilaPendiente>& filas) {
    beginResetModel();
    m_filas = filas;
    endResetModel();
}

// The row is used without a range check, so the index has to come from this model and its current
// rows.
QVariant ModeloPendientes::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const FilaPendiente& f = m_filas[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return f.TC;
        case 1: return f.Sucursal;
        case 2: return f.Numero;
        case 3: return f.Letra;
        case 4: return f.Saldo;
        case 5: return f.Fecha.trimmed();
        case 6: return f.Vencimiento.trimmed();
        }
        return {};
    case Qt::ForegroundRole:
        // Only the type cell turns red, while the tooltip with the currency name answers on the
        // whole row.
        if (f.OtraMoneda && index.column() == 0) return QColor(255, 0, 0);
        return {};
    case Qt::ToolTipRole: return f.Tooltip.isEmpty() ? QVariant() : QVariant(f.Tooltip);
    case Qt::TextAlignmentRole:
        if (index.column() == 4 && m_vto) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant ModeloPendientes::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Both lists share these titles: the six-column one stops before "Vencimiento" because
    // columnCount answers 6.
    static const char* t[] = {"Cpte", "Suc.", "Numero", "Let", "Saldo", "Fecha", "Vencimiento"};
    return section >= 0 && section < 7 ? QString::fromLatin1(t[section]) : QVariant();
}

} // namespace accounts
