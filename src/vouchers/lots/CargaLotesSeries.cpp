/*
 * Assigns lot and serial identifiers to the quantity of one voucher line, in one of two modes. On
 * entry there is one row per unit and the operator types an identifier in column 1; with
 * EsConsultaDeSerieLote the rows come from stock and the operator fills quantities in column 3.
 * The caller sets the article, quantity, flags and earlier lists, then calls CargaDatos, which
 * builds the table; CmdAceptar_Click checks it and turns it into the texts Lotes and Series, with
 * Aceptado telling whether they were confirmed. In the stock mode Series carries the quantities,
 * matched by position to the items of Lotes, and not serial numbers.
 */
#include "vouchers/lots/CargaLotesSeries.h"

#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "data/ModConfiguracion.h"
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/Lecturas.h"

#include <QHash>
#include <cmath>

namespace vouchers::lotes {

using namespace vouchers::lectura;

namespace {

// Separates the lot from the serial inside one item of a list.
const QChar kMarca(0xFF);
const QString kAviso = QStringLiteral("Aviso al Operador");
const QString kAvisoFuerte = QStringLiteral("Aviso al Operador!!!");

// The key of a lot alone ends in the mark, so it equals the full row key of a row that has no
// serial.
QString claveLote(const TablaLotes& t, int f) { return t.texto(f, 0).trimmed() + kMarca; }
QString claveFila(const TablaLotes& t, int f) { return t.texto(f, 0).trimmed() + kMarca + t.texto(f, 1).trimmed(); }

} // namespace

CargaLotesSeries::CargaLotesSeries() {
    FormatoSerieAsterisco = ModGlobal::Cfg(QStringLiteral("ART_FormatoSerieAsterisco"))
                                .trimmed()
                                .compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    // Both callbacks capture this, so they are valid only while the table belongs to this same
    // object.
    tabla.valida = [this](int f, int c, const QString& t) { return CampoValida(f, c, t); };
    tabla.editada = [this](int f, int) {
        // The first identifier typed fills the rows still empty, as the operator usually moves a
        // single lot or size.
        if (!EsConsultaDeSerieLote && f == 0) CompletaTodoIgual();
    };
}

// The flags must be set before the call, as they choose the caption, the columns and the source of
// the rows. It returns false only when the quantity needs too many rows, and then Mensaje, if
// given, receives the text.
bool CargaLotesSeries::CargaDatos(QString* Mensaje) {
    Aceptado = false;
    EsSerieYLote = EsSerie && EsLote;
    ArticuloDescripcion = base::ProperCase(ArticuloDescripcion);
    const QString dep = QStringLiteral(" (Deposito: ") + Deposito + QLatin1Char(')');
    if (EsTalle) {
        Caption = QStringLiteral("Talles, Colores, Sexo") + dep;
        if (EsSerieYLote) EsSerieYLote = EsLote = false; // a size-colour article counts as a serial article
    } else if (EsSerieYLote) Caption = QStringLiteral("Números de Lote y Serie") + dep;
    else if (EsSerie) Caption = QStringLiteral("Números de Serie") + dep;
    else if (EsLote) Caption = QStringLiteral("Números de Lote") + dep;
    else Caption = QStringLiteral("Numeros de Serie");

    if (EsConsultaDeSerieLote) {
        tabla.define({EsTalle ? QStringLiteral("TALLE-COLOR-SEXO") : QStringLiteral("LOTE"), QStringLiteral("SERIE"),
                      QStringLiteral("CANT. STOCK"), QStringLiteral("CANT. ")},
                     {false, false, true, true});
        tabla.editables = {3};
        cargaSalidas();
        return true;
    }

    // Entry: one row per unit.
    const double filas = base::RoundHalfEven(Cantidad + 1, 0) - 1;
    // The one added before rounding changes how halves fall: 2.5 becomes 3.5, rounds to 4 and
    // gives 3 rows, while 1.5 becomes 2.5, rounds to 2 and gives 1. The value stays a double until
    // this check, so a huge quantity is refused before any row is made.
    if (filas > kMaximoFilas) {
        const QString m = QStringLiteral("La cantidad %1 es demasiado grande para informar un número por unidad (hasta %2 "
                                         "unidades por renglón).")
                              .arg(TextoCantidad(Cantidad))
                              .arg(kMaximoFilas);
        if (Mensaje) *Mensaje = m;
        return false;
    }
    tabla.define({QString(), EsSerie ? QStringLiteral("Número de Serie") : QString()}, {false, false});
    tabla.editables = {1};
    for (int i = 0; i < filas; ++i) tabla.agregaFila();
    // The line's earlier identifiers come back down the column: serials (then lots) for a serial
    // article, lots for a lot article.
    QStringList previos;
    // The last piece of a decomposed list is not an identifier and is dropped. removeLast needs a
    // list that is not empty, so this relies on getting at least one piece even from an empty
    // text.
    auto agrega = [&](const QString& l) {
        QStringList a;
        ClsCmnCptes::DescomponeSerieLote(l, a);
        a.removeLast();
        previos += a;
    };
    if (EsSerie) {
        agrega(SeriesAnteriores);
        agrega(LotesAnteriores);
    } else if (EsLote) agrega(LotesAnteriores);
    // If the quantity went down, the identifiers beyond the last row are not shown: 5 earlier ones
    // over 3 rows keep the first 3.
    for (int i = 0; i < previos.size() && i < tabla.filas(); ++i) tabla.setTexto(i, 1, previos[i]);
    // A cancel hands the earlier lists back.
    Series = SeriesAnteriores;
    Lotes = LotesAnteriores;
    return true;
}

// The order of the steps matters: stock rows, earlier choices without stock, the blank row, the
// earlier quantities, the stock taken by the voucher's lines, and last the proposal, which needs
// the reduced stock figures.
void CargaLotesSeries::cargaSalidas() {
    // This order by lot and serial is also the order in which the automatic proposal uses up the
    // stock.
    auto rs = abre(QStringLiteral("SELECT * FROM STK_SERIES_Y_LOTES WHERE IdArticulo = ? AND CANTIDAD > 0  AND IDDEPOSITO "
                                  "= ? ORDER BY NROLOTE, NROSERIE "),
                   {fijo(Articulo, 25), Deposito});
    bool hubo = false;
    while (HayFila(rs)) {
        hubo = true;
        const int f = tabla.agregaFila();
        // For a serial article only column 1 is filled, so its row key is the mark followed by the
        // serial.
        if (EsSerie) tabla.setTexto(f, 1, texto(rs, QStringLiteral("NROSERIE")).trimmed());
        else {
            tabla.setTexto(f, 0, texto(rs, QStringLiteral("NROLOTE")).trimmed());
            tabla.setTexto(f, 1, texto(rs, QStringLiteral("NROSERIE")).trimmed());
            tabla.setNumero(f, 2, numero(rs, QStringLiteral("CANTIDAD")));
        }
        rs->MoveNext();
    }
    cierra(rs);

    // Earlier choices that no longer have stock are shown again, with nothing available. An item
    // names a lot, a serial or both: one whose lot or whose whole lot-and-serial still has a stock
    // row is that row (a serial chosen before is not listed again as a lot), and one shown again
    // keeps its lot and its serial apart, so accepting the line unchanged gives the same list.
    QStringList anteriores;
    ClsCmnCptes::DescomponeSerieLote(Lotes, anteriores);
    anteriores.removeLast();
    QStringList claves;
    for (int f = 0; f < tabla.filas(); ++f) {
        claves << claveLote(tabla, f).toUpper();
        claves << claveFila(tabla, f).toUpper();
    }
    for (const QString& item : anteriores) {
        // A lone mark is the key of a blank row, which an accepted list can contain because every
        // row is written to it; it names nothing and is not brought back.
        if (item == QString(kMarca) || claves.contains(item.toUpper())) continue;
        const int f = tabla.agregaFila();
        const int marca = item.indexOf(kMarca);
        tabla.setTexto(f, 0, (marca < 0 ? item : item.left(marca)).trimmed());
        tabla.setTexto(f, 1, marca < 0 ? QString() : QString(item.mid(marca + 1)).remove(kMarca).trimmed());
        tabla.setNumero(f, 2, 0);
        tabla.setNumero(f, 3, 0);
    }
    // The blank row is added after the keys were collected. Having no lot, it is exempt from the
    // stock limit in CampoValida.
    if (hubo) tabla.agregaFila();

    if (hubo && !Lotes.isEmpty())
        for (int f = 0; f < tabla.filas(); ++f) {
            // The position found in Lotes, counted from 1, picks the quantity at the same position
            // in Series.
            const int pos = ClsCmnCptes::Busca_Lotes_Series(Lotes, claveFila(tabla, f));
            if (pos > 0 && pos <= ClsCmnCptes::Cantidad_Series_Lotes(Lotes))
                tabla.setNumero(f, 3, LeeCantidad(ClsCmnCptes::ExtraeSerieLote(Series, pos)));
        }

    // What the voucher's lines of the article already take leaves less in stock, except what this
    // very line took before (its earlier quantities are its own, not another line's).
    QHash<QString, double> tomado;
    // Adds up quantities by upper-case item, with signo -1 to take them off again. A quantity list
    // shorter than the lot list yields empty texts through value() instead of reading past its
    // end.
    auto suma = [&](const QString& lotes, const QString& cantidades, double signo) {
        QStringList l, q;
        ClsCmnCptes::DescomponeSerieLote(lotes, l);
        ClsCmnCptes::DescomponeSerieLote(cantidades, q);
        for (int i = 0; i + 1 < l.size(); ++i) tomado[l[i].toUpper()] += signo * LeeCantidad(q.value(i));
    };
    if (!LotesExistentes.isEmpty()) {
        suma(LotesExistentes, SeriesExistentes, 1);
        // If the voucher's lines take 5 of a lot and this line accounts for 2 of them, 3 remain as
        // taken by others, and a stock of 10 is shown as 7.
        suma(Lotes, Series, -1);
        for (auto it = tomado.cbegin(); it != tomado.cend(); ++it) {
            if (Fijo4(it.value()) == 0) continue;
            for (int f = 0; f < tabla.filas(); ++f)
                if (claveLote(tabla, f).toUpper() == it.key()) {
                    tabla.setNumero(f, 2, tabla.numero(f, 2) - it.value());
                    // The amount is taken from the first row of the lot only; going on would
                    // subtract it again from each further row with the same lot.
                    break;
                }
        }
    }

    // Without an earlier choice the quantities start at zero, and the proposal then fills them.
    if (Lotes.isEmpty()) {
        for (int f = 0; f < tabla.filas(); ++f) tabla.setNumero(f, 3, 0);
        ProponeAutomaticamente();
    }
}

void CargaLotesSeries::ProponeAutomaticamente() {
    // Row by row, each taking what it has available until the quantity is covered; rows with
    // nothing available are passed over and no row gets more than it has.
    qint64 resto = Fijo4(Cantidad) - Fijo4(SumaFilas(-1));
    for (int f = 0; f < tabla.filas() && resto > 0; ++f) {
        // Worked in integer ten-thousandths, so the rest reaches exactly zero. For a quantity of
        // 10 with 4, 0 and 8 available, the rows take 4, nothing and 6.
        const qint64 disponible = Fijo4(tabla.numero(f, 2)) - Fijo4(tabla.numero(f, 3));
        if (disponible <= 0) continue;
        const qint64 toma = qMin(disponible, resto);
        tabla.setNumero(f, 3, double(Fijo4(tabla.numero(f, 3)) + toma) / 10000.0);
        resto -= toma;
    }
}

// Returns the message to show, or an empty text when the value is accepted. Outside the quantity
// column of the stock mode only the length is checked.
QString CargaLotesSeries::CampoValida(int fila, int col, const QString& texto) const {
    const QString t = texto.trimmed();
    if (!EsConsultaDeSerieLote || col != 3) {
        if (t.size() > 25) return QStringLiteral("El texto no puede tener más de 25 caracteres");
        return {};
    }
    if (!EsCantidad(t)) return QStringLiteral("La Cantidad debe ser un número");
    const double v = LeeCantidad(t);
    if (v < 0) return QStringLiteral("La Cantidad no puede ser Menor a Cero");
    if (v != std::floor(v)) return QStringLiteral("No Puede Informase Cantidades que no Sean Enteras");
    // The stock limit holds for articles with a lot and no serial, and only on rows that name a
    // lot. Column 2 is already reduced by what other lines of the voucher take.
    if (EsLote && !EsSerieYLote && !tabla.vacia(fila, 0) && Fijo4(v) > Fijo4(tabla.numero(fila, 2)))
        return QStringLiteral("La Cantidad supera a la cantidad disponible en Stock");
    return {};
}

// Copies the first row's identifier into the empty rows and leaves typed ones alone. It runs after
// an edit of the first row and again on accepting.
void CargaLotesSeries::CompletaTodoIgual() {
    if (tabla.filas() == 0) return;
    const QString primero = tabla.texto(0, 1).trimmed();
    for (int f = 0; f < tabla.filas(); ++f)
        if (tabla.vacia(f, 1)) tabla.setTexto(f, 1, primero);
}

// MenosCual is the row to leave out; -1 matches no row and adds them all. Adding in
// ten-thousandths keeps decimals exact, so ten rows of 0.1 give 1.
double CargaLotesSeries::SumaFilas(int MenosCual) const {
    const int col = EsConsultaDeSerieLote ? 3 : 1;
    qint64 s = 0;
    for (int f = 0; f < tabla.filas(); ++f)
        if (f != MenosCual) s += Fijo4(tabla.numero(f, col));
    return double(s) / 10000.0;
}

// Copies the cell into the rows below, checking each one for itself. For a lot article, a 5 goes
// into a row with 8 in stock, while a row with 3 keeps what it had.
void CargaLotesSeries::LlenarDesde(int fila, int col) {
    if (col != columnaCantidad()) return; // only the column the operator fills
    const QString t = tabla.texto(fila, col).trimmed();
    for (int f = fila + 1; f < tabla.filas(); ++f)
        if (CampoValida(f, col, t).isEmpty()) tabla.setTexto(f, col, t);
}

// Clears only the rows below; the cell it starts from keeps its value.
void CargaLotesSeries::BlanquearDesde(int fila, int col) {
    if (col != columnaCantidad()) return;
    for (int f = fila + 1; f < tabla.filas(); ++f) tabla.setVacia(f, col);
}

// Gives one item per row between bars, with a dash for a blank cell so that positions still match
// the rows: a, blank, b becomes |a|-|b|. A table without rows gives an empty text.
QString CargaLotesSeries::lista(int col) const {
    QString l = QStringLiteral("|");
    for (int f = 0; f < tabla.filas(); ++f) {
        const QString t = tabla.texto(f, col).trimmed();
        l += (t.isEmpty() ? QStringLiteral("-") : t) + QLatin1Char('|');
    }
    return QString(l).remove(QLatin1Char('|')).isEmpty() ? QString() : l;
}

// False means the operator has to go on editing or the line cannot be covered; Lotes, Series and
// Cantidad then keep their values. On true the caller must read Cantidad back, since it may have
// been adjusted to the sum.
bool CargaLotesSeries::CmdAceptar_Click() {
    if (!EsConsultaDeSerieLote) {
        CompletaTodoIgual();
        if (EsSerie && FormatoSerieAsterisco)
            for (int f = 0; f < tabla.filas(); ++f)
                if (!tabla.vacia(f, 1) && !tabla.texto(f, 1).contains(QLatin1Char('*'))) {
                    base::MsgBox(QStringLiteral("Segun configuracion del sistema, debe informar NRODESERIE * CANTIDAD "
                                                "\r\nVerifique la configuracion del sistema - Stock / Otros"));
                    return false;
                }
        // Only one list is filled on entry and the other is cleared, so no identifiers from before
        // the edit remain. An article with both serial and lot goes to Series.
        if (EsLote && !EsSerie) {
            Lotes = lista(1);
            Series.clear();
        } else {
            Series = lista(1);
            Lotes.clear();
        }
        Aceptado = true;
        return true;
    }

    // Compared as integers of four decimals, so rounding noise in the doubles cannot make equal
    // quantities differ.
    const qint64 suma = Fijo4(SumaFilas(-1)), pedida = Fijo4(Cantidad);
    if (suma != pedida) {
        const double s = double(suma) / 10000.0;
        // With MostrarForm off, a shortfall is refused outright and the question about adjusting
        // the quantity is not asked.
        if (suma < pedida && !MostrarForm) {
            base::MsgBox(QStringLiteral("El Stock es Menor a la cantidad solicitada "), base::vb::Information, kAvisoFuerte);
            return false;
        }
        const QString primera = suma > pedida
                                    ? QStringLiteral("La suma de las cantidades Informadas, supera a la solicitada en el "
                                                     "Formulario de Carga de Datos")
                                    : QStringLiteral("La suma de las cantidades Informadas, Es Menor a la solicitada en el "
                                                     "Formulario de Carga de Datos");
        if (base::MsgBox(primera + QStringLiteral("\r\n¿Desea Ajustar la Cantidad Solicitada en el Formulario?"),
                         base::vb::YesNo | base::vb::Question, kAvisoFuerte) != base::vb::Yes) {
            base::MsgBox(QStringLiteral("Debe Ajustar la suma de las cantidades a :") + TextoCantidad(Cantidad),
                         base::vb::Critical, kAviso);
            return false;
        }
        Cantidad = s;
    }
    QString l = QStringLiteral("|");
    // Rows without a quantity are written too, because Series is built from the same rows and the
    // two are matched by position. Two rows with quantities 2 and blank give two items here and
    // |2|-| in Series.
    for (int f = 0; f < tabla.filas(); ++f) l += claveFila(tabla, f) + QLatin1Char('|');
    Lotes = QString(l).remove(QLatin1Char('|')).isEmpty() ? QString() : l;
    Series = lista(3);
    Aceptado = true;
    return true;
}

// Works out the cell the cursor goes to after Enter, without moving it. The rules run in order and
// a later one overrides an earlier one, so their order is part of the result.
Destino CargaLotesSeries::TeclaEnter(int fila, int col) const {
    // The last column, each rule over the one before.
    int ultima = 2;
    if (EsSerieYLote) ultima = 3;
    if (EsConsultaDeSerieLote) ultima = 3;
    if (EsSerie) ultima = 2;
    if (tabla.columnas() == 2) ultima = 1;
    Destino d{fila, col};
    // A column the grid does not have leaves the cursor where it is.
    auto columna = [&](int c) {
        if (c >= 0 && c < tabla.columnas()) d.col = c;
    };
    // From the last column the cursor goes down a row, or stays on the final one. In a two-column
    // entry grid Enter on row 0, column 1 leads to row 1, column 1; for a lot article in the stock
    // mode column 3 leads to column 3 of the next row.
    if (col == ultima) {
        if (fila + 1 < tabla.filas()) d.fila = fila + 1;
        else columna(1);
        if (EsSerieYLote) columna(2);
        if (EsConsultaDeSerieLote) columna(3);
    } else {
        if (EsSerieYLote && col != tabla.columnas() - 1) columna(col + 1);
        if (EsConsultaDeSerieLote) columna(3);
    }
    return d;
}

} // namespace vouchers::lotes
