/*
 * Spreads the quantity of one voucher line over the balances an article has in a warehouse and
 * turns the result into bar-separated position and lot lists. CargaDatos comes first: it shapes
 * the table, reads the balances, adds the stock without a position as the last row, and then
 * restores the earlier lists or proposes a distribution. Edits, the toolbar and the proposal work
 * on the quantity column of that one table, and CmdAceptar_Click compares its sum with Cantidad1
 * before it writes the lists. Sums and comparisons go through Fijo4, so they hold to four
 * decimals.
 */
#include "base/Runtime.h"
#include "vouchers/lots/LotePosicion.h"

#include "base/Dialogs.h"
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/Lecturas.h"
#include "vouchers/stock/Stock.h"

namespace vouchers::lotes {

using namespace vouchers::lectura;

namespace {

const QString kAviso = QStringLiteral("Aviso al Operador");
const QString kAvisoFuerte = QStringLiteral("Aviso al Operador!!!");

} // namespace

LotePosicion::LotePosicion() {
    // The check needs the available figure of the edited row, so the table calls back into this
    // object. The table is a member, so the captured pointer is valid for as long as the table
    // exists.
    tabla.valida = [this](int f, int c, const QString& t) { return CampoValida(f, c, t); };
}

void LotePosicion::CargaDatos() {
    Aceptado = false;
    // Derived again on each load; a value the caller set here is overwritten.
    EsPosicionYLote = EsPosicion && EsLote;
    const QString dep = QStringLiteral(" (Deposito: ") + Deposito + QLatin1Char(')');
    if (EsPosicionYLote) Caption = QStringLiteral("Posiciones y Lotes") + dep;
    else if (EsPosicion) Caption = QStringLiteral("Posiciones") + dep;
    else if (EsLote) Caption = QStringLiteral("Números de Lote") + dep;
    else Caption = QStringLiteral("Posiciones");
    ArticuloDescripcion = base::ProperCase(ArticuloDescripcion);

    // The table has five columns in every mode, with a blank caption where lots do not apply, so
    // the available figure stays in column 3 and the quantity in kCantidad.
    if (EsPosicion)
        tabla.define({QStringLiteral("POSICION"), EsPosicionYLote ? QStringLiteral("LOTE") : QString(),
                      QStringLiteral("UNIDAD"), QStringLiteral("DISPONIBLE"), QStringLiteral("CANT.")},
                     {false, false, false, true, true});
    else tabla.define({QString(), QString(), QString(), QString(), QString()}, {false, false, false, true, true});
    tabla.editables = {kCantidad};
    // Forgotten before the rows are read: an index left from an earlier load would point at an
    // ordinary position.
    filaDeposito = -1;
    // A cancel hands the earlier lists back.
    Posiciones = PosicionesAnteriores;
    Lotes = LotesAnteriores;

    // The rows are loaded first because restaura and the proposal only fill quantities into
    // existing rows. The warehouse row goes last, so the proposal draws on it after the positions.
    if (EsConsultaDePosicionLote) {
        filasDeSaldo();
        filaDeposito_();
        restaura();
    } else if (EsPosicion) {
        filasDeSaldo();
        filaDeposito_();
        ProponeAutomaticamente();
    }
}

// The query's order matters beyond display, since ProponeAutomaticamente takes stock from the top
// row down. The join with ma_posiciones leaves out balances whose idposicion is null;
// filaDeposito_ brings those in.
void LotePosicion::filasDeSaldo() {
    const QString columnas = EsPosicionYLote ? QStringLiteral("AC_SALDOSLAYOUT.idposicion,AC_SALDOSLAYOUT.nrolote,")
                                             : QStringLiteral("AC_SALDOSLAYOUT.idposicion,AC_SALDOSLAYOUT.nrolote,");
    auto rs = abre(QStringLiteral("SELECT ") + columnas +
                       QStringLiteral("AC_SALDOSLAYOUT.idunidadbase, isnull(AC_SALDOSLAYOUT.saldo,0) as disponible FROM "
                                      "AC_SALDOSLAYOUT, ma_posiciones WHERE  ac_saldoslayout.iddeposito=ma_posiciones."
                                      "iddeposito and ac_saldoslayout.idposicion=ma_posiciones.idposicion and  "
                                      "ac_saldoslayout.IDDEPOSITO=? and ac_saldoslayout.idarticulo=? and "
                                      "ac_saldoslayout.saldo > 0 order by ac_saldoslayout.nrolote,ma_posiciones."
                                      "ordeningreso,ac_saldoslayout.idposicion  "),
                   {fijo(Deposito, 4), fijo(Articulo, 25)});
    while (HayFila(rs)) {
        const int f = tabla.agregaFila();
        tabla.setTexto(f, 0, texto(rs, QStringLiteral("IdPosicion")).trimmed());
        if (EsPosicionYLote) tabla.setTexto(f, 1, texto(rs, QStringLiteral("NroLote")).trimmed());
        tabla.setTexto(f, 2, IUNIDAD);
        QString base = fijo(texto(rs, QStringLiteral("IdUnidadBase")), 4);
        tabla.setNumero(f, 3,
                        Stock::ConvertirCantidadInversa(Articulo, base, numero(rs, QStringLiteral("disponible")), IUNIDAD));
        tabla.setNumero(f, kCantidad, 0);
        rs->MoveNext();
    }
    cierra(rs);
}

// Unlike filasDeSaldo this query does not filter on a positive balance, so the row may show zero
// or less; the proposal then passes over it. The text in column 0 is only a label: the lists name
// this row with an empty position.
void LotePosicion::filaDeposito_() {
    auto rs = abre(QStringLiteral("SELECT (ISNULL(SALDO,0)) AS SALDO FROM AC_SALDOSLAYOUT WHERE IDDEPOSITO=? AND "
                                  "IDARTICULO=? and idposicion is null"),
                   {fijo(Deposito, 4), fijo(Articulo, 25)});
    if (HayFila(rs)) {
        const int f = tabla.agregaFila();
        tabla.setTexto(f, 0, QStringLiteral("DEPOSITO ") + Deposito);
        tabla.setNumero(f, 3, numero(rs, QStringLiteral("SALDO")));
        tabla.setNumero(f, kCantidad, 0);
        filaDeposito = f;
    }
    cierra(rs);
}

void LotePosicion::restaura() {
    QStringList posiciones, cantidades, lotes;
    ClsCmnCptes::DescomponePosicionCantidadLote(PosicionesAnteriores, LotesAnteriores, posiciones, cantidades, lotes);
    // A position holding several lots has one row per lot, and the list names it once per row
    // that took a quantity, in the rows' order: the n-th item of a position goes to its n-th row
    // still without an item, so a reopened line shows what was accepted.
    QList<bool> tomada(tabla.filas(), false);
    for (int i = 0; i + 1 < posiciones.size(); ++i) {
        const QString pos = posiciones[i].trimmed();
        const double cantidad = LeeCantidad(cantidades.value(i));
        // An empty position stands for the warehouse row, the way CmdAceptar_Click writes it.
        if (pos.isEmpty()) {
            if (filaDeposito >= 0) tabla.setNumero(filaDeposito, kCantidad, cantidad);
            continue;
        }
        for (int f = 0; f < tabla.filas(); ++f) {
            if (f == filaDeposito || tomada[f]) continue;
            if (tabla.texto(f, 0).compare(pos, Qt::CaseInsensitive) != 0) continue;
            if (EsPosicionYLote && tabla.texto(f, 1).compare(lotes.value(i).trimmed(), Qt::CaseInsensitive) != 0) continue;
            tabla.setNumero(f, kCantidad, cantidad);
            tomada[f] = true;
            break;
        }
    }
}

// For example, with Cantidad1 at 10 and 4, 0 and 8 available, the rows get 4, 0 and 6. If the
// stock runs out first the rest stays uncovered, and the accept step deals with the difference.
void LotePosicion::ProponeAutomaticamente() {
    // Rows in order (lot, position's order of entry, position, the warehouse's stock last), each
    // taking what it has until the quantity is covered; no row gets more than it has and rows
    // with nothing available are passed over.
    qint64 resto = Fijo4(Cantidad1) - Fijo4(SumaFilas(-1));
    for (int f = 0; f < tabla.filas() && resto > 0; ++f) {
        const qint64 disponible = Fijo4(tabla.numero(f, 3)) - Fijo4(tabla.numero(f, kCantidad));
        if (disponible <= 0) continue;
        const qint64 toma = qMin(disponible, resto);
        tabla.setNumero(f, kCantidad, double(Fijo4(tabla.numero(f, kCantidad)) + toma) / 10000.0);
        resto -= toma;
    }
}

// An empty text passes the number check and counts as 0. The comparison in fixed point lets the
// operator take exactly what is available, without a binary remainder refusing it.
QString LotePosicion::CampoValida(int fila, int col, const QString& texto) const {
    if (col != kCantidad) return {};
    if (!EsCantidad(texto)) return QStringLiteral("La Cantidad debe ser un número");
    const double v = LeeCantidad(texto);
    if (v < 0) return QStringLiteral("La Cantidad no puede ser Menor a Cero");
    if (Fijo4(v) > Fijo4(tabla.numero(fila, 3))) return QStringLiteral("No hay disponible para esa posicion");
    return {};
}

// Adds in whole ten-thousandths, so 0,1 and 0,2 give 1000 + 2000 = 3000, exactly 0,3. MenosCual
// leaves one row out; -1 matches no row and adds them all.
double LotePosicion::SumaFilas(int MenosCual) const {
    qint64 s = 0;
    for (int f = 0; f < tabla.filas(); ++f)
        if (f != MenosCual) s += Fijo4(tabla.numero(f, kCantidad));
    return double(s) / 10000.0;
}

bool LotePosicion::ValidaCantidadCantidadPedida() const { return Fijo4(SumaFilas(-1)) == Fijo4(Cantidad1); }

void LotePosicion::Boton(int indice, int fila, int col) {
    // Handled before the column test because it works from any cell. The quantities go to 0 first,
    // since the proposal would otherwise only top them up.
    if (indice == 3) {
        for (int f = 0; f < tabla.filas(); ++f) tabla.setNumero(f, kCantidad, 0);
        ProponeAutomaticamente();
        return;
    }
    if (col != kCantidad) return;
    if (indice == 2) {
        for (int f = fila + 1; f < tabla.filas(); ++f) tabla.setNumero(f, kCantidad, 0);
        return;
    }
    if (indice != 1) return;
    // Each row below takes the quantity, or what it has when it has less; the operator is told
    // which rows could not take it all.
    const qint64 valor = Fijo4(tabla.numero(fila, kCantidad));
    QStringList cortas;
    for (int f = fila + 1; f < tabla.filas(); ++f) {
        // setNumero does not run CampoValida, so the limit is applied here. With 5 to copy and 8
        // and 3 available below, the rows get 5 and 3, and the second is reported. A negative
        // balance counts as 0, so it cannot produce a negative quantity.
        const qint64 disponible = qMax<qint64>(0, Fijo4(tabla.numero(f, 3)));
        const qint64 toma = qMin(valor, disponible);
        tabla.setNumero(f, kCantidad, double(toma) / 10000.0);
        if (toma < valor) {
            QString fila_ = tabla.texto(f, 0).trimmed();
            if (EsPosicionYLote && !tabla.vacia(f, 1)) fila_ += QStringLiteral(" lote ") + tabla.texto(f, 1).trimmed();
            cortas << fila_ + QStringLiteral(" (") + TextoCantidad(double(toma) / 10000.0) + QLatin1Char(')');
        }
    }
    if (!cortas.isEmpty())
        base::MsgBox(QStringLiteral("No hay disponible para esa posicion en: ") + cortas.join(QStringLiteral(", ")) +
                         QStringLiteral(". Se cargó lo disponible."),
                     base::vb::Exclamation, kAviso);
}

bool LotePosicion::CmdAceptar_Click() {
    if (!ValidaCantidadCantidadPedida()) {
        const qint64 t = Fijo4(SumaFilas(-1)), pedida = Fijo4(Cantidad1);
        // With MostrarForm false a shortage is refused outright, without the offer to adjust the
        // requested quantity.
        if (t < pedida && !MostrarForm) {
            base::MsgBox(QStringLiteral("La suma de cantidades informadas es Menor a la cantidad solicitada "),
                         base::vb::Information, kAvisoFuerte);
            return false;
        }
        const QString primera = t > pedida ? QStringLiteral("La suma de las cantidades Informadas, supera a la solicitada "
                                                            "en el Formulario de Carga de Datos")
                                           : QStringLiteral("La suma de las cantidades Informadas, Es Menor a la "
                                                            "solicitada en el Formulario de Carga de Datos");
        if (base::MsgBox(primera + QStringLiteral("\r\n¿Desea Ajustar la Cantidad Solicitada en el Formulario?"),
                         base::vb::YesNo | base::vb::Question, kAvisoFuerte) != base::vb::Yes) {
            base::MsgBox(QStringLiteral("Debe Ajustar la suma de las cantidades a :") + TextoCantidad(Cantidad1),
                         base::vb::Critical, kAviso);
            return false;
        }
        // Cantidad1 changes only after the operator agrees; the caller reads the adjusted quantity
        // from it.
        Cantidad1 = double(t) / 10000.0;
    }
    if (EsPosicion) {
        // Both lists get one item per row with a quantity, in the same order, so the n-th lot
        // belongs to the n-th position. Position A with lot L1 taking 5 and the warehouse row
        // taking 2 give "|A*5|*2|" and "|L1||".
        QString p = QStringLiteral("|"), l = QStringLiteral("|");
        for (int f = 0; f < tabla.filas(); ++f) {
            const QString q = tabla.texto(f, kCantidad).trimmed();
            if (q.isEmpty() || Fijo4(tabla.numero(f, kCantidad)) == 0) continue;
            const bool deposito = f == filaDeposito;
            p += (deposito ? QString() : tabla.texto(f, 0).trimmed()) + QLatin1Char('*') + q + QLatin1Char('|');
            l += (deposito ? QString() : tabla.texto(f, 1).trimmed()) + QLatin1Char('|');
        }
        Posiciones = p;
        // Without lots the list built here is dropped, and Lotes keeps the earlier value
        // CargaDatos put there.
        if (EsPosicionYLote) Lotes = l;
    } else {
        Posiciones.clear();
        Lotes.clear();
    }
    Aceptado = true;
    return true;
}

Destino LotePosicion::TeclaEnter(int fila, int col) const {
    Destino d{fila, col};
    if (col == kCantidad) {
        // From the last row the cell stays the same and only the focus request is set.
        if (fila + 1 < tabla.filas()) d.fila = fila + 1;
        else d.aceptar = true;
        if (EsPosicionYLote) d.col = kCantidad;
    } else if (EsPosicionYLote && col + 1 < tabla.columnas()) {
        d.col = col + 1;
    }
    return d;
}

} // namespace vouchers::lotes
