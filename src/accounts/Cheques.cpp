/*
 * Loads the issued and the portfolio cheques from the database and offers them to a view as a
 * table. ListaEmitidos or ListaCartera gives an empty list with its columns, the matching load
 * function writes the SQL, and both hand it to Carga, which appends cheque and sum lines in the
 * order of the query. Sum lines reach their place through Ordena, so that runs after the load and
 * before setLista gives the list to ModeloListaCheques. Lines hold raw values that Celda turns
 * into text on request. The Cartera flag steers the columns read, the captions looked for and the
 * colours.
 */
#include "accounts/Cheques.h"

#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/LectorFilas.h"
#include "data/ModFechas.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "ui/Dll_Display.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcCheques, "agenda.accounts.cheques")

namespace accounts {

namespace {

const QString kAsteriscos = QString(43, QLatin1Char('*'));

// "yyyyMMdd" and "dd/MM/yyyy", written digit by digit (a long list writes five of them per row).
void Digitos(QChar* p, int valor, int n) {
    // Fills from the right, so a shorter number gets leading zeros: 7 in two places gives "07".
    // Digits beyond n are lost and a negative value gives no digits at all, which is why the
    // callers check the year first.
    for (int i = n - 1; i >= 0; --i, valor /= 10) p[i] = QChar(u'0' + valor % 10);
}
// The text order of these keys is the date order, which the due check and the sort rely on. An
// invalid date gives an empty key, which sorts before all others; a year outside 0 to 9999 does
// not fit the four places and is left to Qt.
QString Clave8(const QDate& d) {
    int a = 0, m = 0, dia = 0;
    d.getDate(&a, &m, &dia);
    if (!d.isValid() || a < 0 || a > 9999) return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
    QString s(8, Qt::Uninitialized);
    QChar* p = s.data();
    Digitos(p, a, 4);
    Digitos(p + 4, m, 2);
    Digitos(p + 6, dia, 2);
    return s;
}
QString DiaMesAnio(const QDate& d) {
    int a = 0, m = 0, dia = 0;
    d.getDate(&a, &m, &dia);
    if (!d.isValid() || a < 0 || a > 9999) return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    QString s(10, Qt::Uninitialized);
    QChar* p = s.data();
    Digitos(p, dia, 2);
    p[2] = QLatin1Char('/');
    Digitos(p + 3, m, 2);
    p[5] = QLatin1Char('/');
    Digitos(p + 6, a, 4);
    return s;
}

// "A <n>", the key a line of the load takes.
QString ClaveLinea(int n) {
    // The digits are counted first so that the string is allocated once at its final size: 120 is
    // divided to 12 and then 1, giving three digits and "A 120".
    int cifras = 1;
    for (int r = n; r >= 10; r /= 10) ++cifras;
    QString s(2 + cifras, Qt::Uninitialized);
    QChar* p = s.data();
    p[0] = QLatin1Char('A');
    p[1] = QLatin1Char(' ');
    Digitos(p + 2, n, cifras);
    return s;
}

QDate Acredita(const QDate& venc, double clearing, ModGlobal::CalendarioHabil& calendario) {
    // Fractions of an hour are dropped before the working days are counted.
    return calendario.SumaHorasHabiles(QDateTime(venc, QTime(0, 0)), std::trunc(clearing)).date();
}

// What a column of either list holds, by its caption (the portfolio list's captions end in ".").
enum Contenido { Vencimiento, Importe, Cheque, Concepto, FechaCarga, Acreditacion, Conciliacion, Comprobante, Cuenta,
                 // The order must match kCaptions, which is indexed by these values. Ninguno
                 // shares the value of NContenidos, one past the last caption, so it marks a
                 // column without known content and must not be used as an index.
                 AuxMov, AuxVto, AuxAcr, NContenidos, Ninguno = NContenidos };
const char* const kCaptions[NContenidos] = {"Vencimiento", "Importe",         "Cheque",      "Concepto",
                                            "Fecha Carga", "Acreditacion",    "Fh.Conciliacion", "Comprobante",
                                            "Cuenta",      "Aux_Fh. Mov.",    "Aux_Fh. Vto.",    "Aux_Fh. Acr."};

// One load of either list: the statement, then one line per row.
bool Carga(ListaCheques& l, const QString& sql, const QVariantList& valores, const QDate& hoy, const AvanceCheques& avance) {
    // Loading again replaces the lines, even when the statement then fails; captions and widths
    // stay as they were.
    l.Lineas.clear();
    std::shared_ptr<ado::Recordset> rs;
    double subtotal = 0, total = 0;
    int lineas = 0;
    const base::ErrorHandler aviso = [](const base::VbError& e, int) {
        return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e));
    };
    if (!base::RunSteps({[&] { data::gBaseDatos().AbreRecordset(sql, valores, rs, ado::adOpenForwardOnly); }}, aviso))
        return false;
    // A read the operator chose to pass over leaves the list empty and the load goes on with the
    // next list: nothing below may touch the recordset that never opened.
    if (!rs || rs->State() != ado::adStateOpen) return true;
    // A line takes the next number of the load when it is added.
    const auto agrega = [&](LineaListaCheque&& ln) {
        // Sum lines take a number too, and numbers follow the load, not the later sort. After
        // Ordena the keys therefore need not run in ascending order.
        ln.Clave = ClaveLinea(++lineas);
        l.Lineas.push_back(std::move(ln));
    };
    // The working days are read once for the load, not once per day each row walks.
    ModGlobal::CalendarioHabil calendario;
    // The accreditation of a due date and clearing, worked out once for the load: a long list has
    // many cheques due the same day.
    QHash<std::pair<qint64, double>, QDate> acreditaciones;
    // The columns of the result, found once by name; a column the result lacks is asked for by
    // name on every row, which raises the data layer's error there as before.
    enum Col { CVenc, CFecha, CImporte, CNro, CDetalle, CClearing, CConc, CTc, CSucursal, CNumero, CLetra, CCuenta, CDesc, NCols };
    // Same order as Col, since col[i] is looked up with kNombres[i]. "FechaConc" and "descripcion"
    // are asked for only when the list is not the portfolio, so that query need not supply them.
    static const char* const kNombres[NCols] = {"vencimiento", "fecha",  "Importe", "NROCOMPROBANTEBANCARIO",
                                                "Detalle",     "Clearing", "FechaConc", "TC",
                                                "Sucursal",    "Numero", "Letra",   "Cuenta",
                                                "descripcion"};
    int col[NCols];
    for (int i = 0; i < NCols; ++i) col[i] = rs ? rs->Fields().indexOf(QLatin1String(kNombres[i])) : -1;
    // A column's position; a column the result lacks is asked for by name, which raises.
    const auto columna = [&](Col c) {
        if (col[c] < 0) (void)(*rs)(QLatin1String(kNombres[c]));
        return col[c];
    };
    std::unique_ptr<data::LectorFilas> lector;
    if (rs) {
        lector = std::make_unique<data::LectorFilas>(rs);
        // a line per row, and a subtotal line now and then
        l.Lineas.reserve(size_t(lector->filas()) + (l.Cartera ? 1 : size_t(lector->filas()) / 8 + 2));
    }
    data::TextoRepetido textos[NCols];
    const auto texto = [&](Col c, long fila) {
        // A cell that comes with raw bytes goes through its column's own entry in textos; any
        // other takes the general conversion of ValorCampo.
        const data::TextoCelda t = lector->textoCrudo(fila, columna(c));
        return t.crudo ? textos[c].de(t.bytes) : inhouse::gUtil().ValorCampo(t.valor);
    };
    // What the progress sign shows of a row, read only when the sign is redrawn.
    struct Fila final : FilaAvance {
        // One object serves the whole load and only its row number changes, so a progress callback
        // must read what it needs during the call and not keep the reference.
        const data::LectorFilas* lector = nullptr;
        long fila = 0;
        int venc = -1, detalle = -1;
        QVariant Vencimiento() const override { return lector->v(fila, venc); }
        QVariant Detalle() const override { return lector->v(fila, detalle); }
    } enCurso;
    enCurso.lector = lector.get();
    enCurso.venc = col[CVenc];
    enCurso.detalle = col[CDetalle];
    const QString hoy8 = Clave8(hoy);
    // The remembered date and key start as a matching pair, invalid date and empty key, so the
    // comparison further down holds from the first row on.
    QDate vencAnterior;
    QString claveAnterior = Clave8(vencAnterior);
    bool dejo = false;
    // The row number addresses the reader while the recordset's own position decides when to stop,
    // so both must advance together, also past a row the operator skipped.
    for (long fila = 0; data::HayFila(rs); ++fila) {
        enCurso.fila = fila;
        // Stopping here leaves dejo false, so the total line is still added and the load counts as
        // complete. The row just shown to the callback is not in the list.
        if (avance && !avance(enCurso, lineas)) break;
        // A retry runs this whole step again. The cells are therefore read before agrega and
        // before the sums change; otherwise a failed read could add the same cheque or amount
        // twice.
        const bool sigue = base::RunStep(
            [&] {
                const QDate dVenc = lector->fecha(fila, columna(CVenc));
                const int cClearing = columna(CClearing);
                QDate acredita;
                if (dVenc.isValid() && !lector->nulo(fila, cClearing)) {
                    const double clearing = lector->numero(fila, cClearing);
                    // The key uses the truncated hours because Acredita truncates as well:
                    // clearings of 48.2 and 48.9 hours for the same due date share one entry.
                    const std::pair<qint64, double> clave(dVenc.toJulianDay(), std::trunc(clearing));
                    auto it = acreditaciones.constFind(clave);
                    if (it == acreditaciones.cend()) it = acreditaciones.insert(clave, Acredita(dVenc, clearing, calendario));
                    acredita = *it;
                } else {
                    // raises: the row cannot be placed
                    acredita = FechaAcreditacion(lector->v(fila, col[CVenc]), lector->v(fila, cClearing), calendario);
                }
                LineaListaCheque ln;
                ln.Vencimiento = dVenc;
                ln.FechaCarga = lector->fecha(fila, columna(CFecha));
                ln.Acreditacion = acredita;
                ln.Importe = lector->numero(fila, columna(CImporte));
                ln.Cheque = texto(CNro, fila);
                ln.Concepto = texto(CDetalle, fila);
                if (!l.Cartera) ln.Conciliacion = texto(CConc, fila);
                ln.Tc = texto(CTc, fila);
                ln.Sucursal = texto(CSucursal, fila);
                ln.Numero = texto(CNumero, fila);
                ln.Letra = texto(CLetra, fila);
                ln.Cuenta = texto(CCuenta, fila);
                if (!l.Cartera) ln.DescripcionCuenta = texto(CDesc, fila);
                // Rows come sorted by account and due date, so equal dates stand together and the
                // key is formatted again only when the date changes.
                if (dVenc != vencAnterior) {
                    vencAnterior = dVenc;
                    claveAnterior = Clave8(dVenc);
                }
                ln.ClaveVencimiento = claveAnterior;
                // Comparing the texts compares the dates. A cheque due today counts as due:
                // "20240310" <= "20240310".
                ln.Vencido = ln.ClaveVencimiento <= hoy8;
                // Copied out because ln is moved into the list by the next call and must not be
                // read afterwards.
                const double importe = ln.Importe;
                const bool vencido = ln.Vencido;
                agrega(std::move(ln));
                // Due cheques add up until a later one appears. Two due cheques of 100 and 250
                // followed by one not yet due give a subtotal line of 350, and the sum starts
                // again from zero. Further cheques that are not due add no line while the sum is
                // zero.
                if (!l.Cartera) {
                    if (vencido) {
                        subtotal += importe;
                    } else if (subtotal > 0) {
                        LineaListaCheque s;
                        s.Tipo = TipoLineaCheque::Subtotal;
                        s.Importe = subtotal;
                        // The key is the day before this cheque plus one more character. For a
                        // cheque due 15/03/2024 it is "202403140", which as text sorts after
                        // "20240314" and before "20240315", so the subtotal lands just ahead of
                        // the first cheque not yet due.
                        s.ClaveVencimiento = Clave8(dVenc.addDays(-1)) + QLatin1Char('0');
                        agrega(std::move(s));
                        subtotal = 0;
                    }
                }
                total += importe;
            },
            aviso);
        if (!sigue) {
            dejo = true;
            break;
        }
        // Reached after a row that was added and after one the operator passed over; the latter is
        // missing from the lines and from both sums.
        rs->MoveNext();
    }
    // A load the operator left gets no total, nor does one whose amounts add up to zero or less,
    // as with an empty result.
    if (!dejo && total > 0) {
        LineaListaCheque t;
        t.Tipo = TipoLineaCheque::Total;
        t.Importe = total;
        // Twelve nines sort after every eight-digit date key, even "99991231", and after the
        // subtotals built from such dates, so the total ends up last.
        t.ClaveVencimiento = QStringLiteral("999999999999");
        agrega(std::move(t));
    }
    data::gBaseDatos().CierraRecordset(rs);
    return !dejo;
}

} // namespace

// The closing dot of the portfolio captions counts: "Cuenta" is not found there, "Cuenta." is. The
// 0 for no match is also the place of the first column, so a caller cannot tell the two apart.
int ListaCheques::IndCol(const QString& caption) const {
    const QString buscado = caption.trimmed();
    for (int i = 0; i < Captions.size(); ++i)
        if (Captions.at(i).trimmed().compare(buscado, Qt::CaseInsensitive) == 0) return i;
    return 0;
}

// The column map is built on the first call and again only when the number of captions changes.
// Captions and Cartera must therefore be settled before a cell is asked for.
QString ListaCheques::Celda(const LineaListaCheque& ln, int columna) const {
    if (columna < 0 || columna >= Captions.size()) return {};
    if (m_contenidos.size() != size_t(Captions.size())) {
        // Each content goes to the first column of its caption, as cells are written by caption.
        m_contenidos.assign(size_t(Captions.size()), Ninguno);
        // The portfolio captions end in a dot, so the dot is added before comparing.
        // "Fh.Conciliacion." then matches no portfolio column and that content is simply not
        // shown.
        const QString p = Cartera ? QStringLiteral(".") : QString();
        for (int c = 0; c < NContenidos; ++c) {
            const QString caption = QLatin1String(kCaptions[c]) + p;
            for (int i = 0; i < Captions.size(); ++i)
                if (Captions.at(i).trimmed().compare(caption, Qt::CaseInsensitive) == 0) {
                    if (m_contenidos[size_t(i)] == Ninguno) m_contenidos[size_t(i)] = c;
                    break;
                }
        }
    }
    const int contenido = m_contenidos[size_t(columna)];
    auto& u = inhouse::gUtil();
    if (ln.Tipo != TipoLineaCheque::Cheque) {
        const bool sub = ln.Tipo == TipoLineaCheque::Subtotal;
        // The first column carries the label of a sum line whatever its caption says; the other
        // columns go by their content, and those without a case stay blank.
        if (columna == 0) return sub ? QStringLiteral("SUBTOTAL") : QStringLiteral("** TOTAL  ");
        switch (contenido) {
        case Importe: return ImporteCheque(ln.Importe);
        case Cheque: return sub ? QStringLiteral("SUBTOTAL") : QStringLiteral("TOTAL");
        case Concepto: return kAsteriscos;
        case AuxVto: return ln.ClaveVencimiento;
        default: return QString();
        }
    }
    switch (contenido) {
    case Vencimiento: return DiaMesAnio(ln.Vencimiento);
    case Importe: return ImporteCheque(ln.Importe);
    case Cheque: return ln.Cheque;
    case Concepto: return ln.Concepto;
    case FechaCarga: return DiaMesAnio(ln.FechaCarga);
    case Acreditacion: return DiaMesAnio(ln.Acreditacion);
    case Conciliacion: return ln.Conciliacion;
    case Comprobante: return u.AlineaIzquierda(ln.Tc, 4) + QLatin1Char(' ') + ln.Sucursal + ln.Numero + ln.Letra;
    // The portfolio load leaves DescripcionCuenta empty, so its cell shows the account code alone,
    // without a trailing blank.
    case Cuenta: return Cartera ? ln.Cuenta : ln.Cuenta + QLatin1Char(' ') + ln.DescripcionCuenta;
    case AuxMov: return Clave8(ln.FechaCarga);
    case AuxVto: return ln.ClaveVencimiento;
    case AuxAcr: return Clave8(ln.Acreditacion);
    default: return QString();
    }
}

QStringList ListaCheques::Celdas(const LineaListaCheque& ln) const {
    QStringList r;
    for (int i = 0; i < Captions.size(); ++i) r << Celda(ln, i);
    return r;
}

// Sorting by the key and not by the date is what places the sum lines, which have no due date of
// their own. The sort is stable, so cheques due the same day keep the query's order of account and
// cheque number.
void ListaCheques::Ordena() {
    // The order is found on the lines' places, then each line is moved once to its own.
    std::vector<int> orden(Lineas.size());
    for (size_t i = 0; i < orden.size(); ++i) orden[i] = int(i);
    std::stable_sort(orden.begin(), orden.end(),
                     [this](int a, int b) { return Lineas[size_t(a)].ClaveVencimiento < Lineas[size_t(b)].ClaveVencimiento; });
    std::vector<LineaListaCheque> ordenadas;
    ordenadas.reserve(Lineas.size());
    // Each place occurs once in orden, so no line is read again after it was moved away.
    for (int i : orden) ordenadas.push_back(std::move(Lineas[size_t(i)]));
    Lineas = std::move(ordenadas);
}

ListaCheques ListaEmitidos() {
    ListaCheques l;
    // The captions must agree with kCaptions, or Celda leaves the column blank. Widths are matched
    // by position, so a column added here needs its width at the same place.
    l.Captions = {QStringLiteral("Vencimiento"),     QStringLiteral("Importe"),      QStringLiteral("Cheque"),
                  QStringLiteral("Concepto"),        QStringLiteral("Fecha Carga"),  QStringLiteral("Acreditacion"),
                  QStringLiteral("Fh.Conciliacion"), QStringLiteral("Comprobante"),  QStringLiteral("Cuenta"),
                  QStringLiteral("Aux_Fh. Mov."),    QStringLiteral("Aux_Fh. Vto."), QStringLiteral("Aux_Fh. Acr.")};
    l.Anchos = {13, 11, 10, 31, 11, 11, 12, 18, 35, 0, 0, 0};
    return l;
}

ListaCheques ListaCartera() {
    ListaCheques l;
    // Must go with the dotted captions: without the flag, Celda would look for them without the
    // dot and find none.
    l.Cartera = true;
    for (const QString& c : {QStringLiteral("Vencimiento"), QStringLiteral("Importe"), QStringLiteral("Cheque"),
                             QStringLiteral("Concepto"), QStringLiteral("Fecha Carga"), QStringLiteral("Acreditacion"),
                             QStringLiteral("Comprobante"), QStringLiteral("Cuenta"), QStringLiteral("Aux_Fh. Mov."),
                             QStringLiteral("Aux_Fh. Vto."), QStringLiteral("Aux_Fh. Acr.")})
        l.Captions << c + QLatin1Char('.');
    l.Anchos = {13, 11, 10, 31, 11, 11, 18, 10, 0, 0, 0};
    return l;
}

// Catches no error itself; the caller decides how a failed read is reported.
QStringList ObtieneBancosPropios() {
    QStringList cuentas;
    auto rs = data::gBaseDatos().AbreRecordset(
        QStringLiteral("select cuentabancodiferido from v_ta_ctrl_chequeras group by cuentabancodiferido "));
    while (data::HayFila(rs)) {
        cuentas << inhouse::gUtil().ValorCampo(rs->Fields().Item(0).Value());
        rs->MoveNext();
    }
    data::gBaseDatos().CierraRecordset(rs);
    return cuentas;
}

AvanceCheques AvanceConCartel(std::function<qint64()> relojMs) {
    ui::gCartel().CartelInicio(QStringLiteral("Cargando Datos"), true);
    // Held by a shared pointer because the returned function outlives this call and may be copied;
    // all copies then keep one common rhythm of redrawing.
    auto ritmo = std::make_shared<ui::ProgresoCarga>(100, std::move(relojMs));
    return [ritmo](const FilaAvance& fila, int lineas) {
        ui::Dll_Display& c = ui::gCartel();
        bool cancelado = c.Cancelado();
        if (!cancelado && ritmo->Toca())
            c.CartelMostrar(cancelado, fila.Vencimiento(), fila.Detalle(), QString::number(lineas));
        if (!cancelado) return true;
        // The sign stops staying on top while the question is open, so that it does not cover the
        // message box.
        c.setSiempre_Visible(false);
        if (base::MsgBox(QStringLiteral("Realmente desea Abortar el Proceso"), base::vb::YesNo | base::vb::Question,
                         QStringLiteral("Aviso al operador")) == base::vb::Yes) {
            base::MsgBox(QStringLiteral("Los datos que se mostrarán serán los generados hasta el momento"),
                         base::vb::Exclamation, QStringLiteral("Aviso al Operador!!!"));
            c.CartelCerrar();
            return false;
        }
        // When the operator decides to go on, the sign is closed and opened anew, then drawn at
        // once with the current row without asking ritmo whether it is time.
        c.CartelCerrar();
        c.CartelInicio(QStringLiteral("Cargando Datos"), true);
        c.CartelMostrar(cancelado, fila.Vencimiento(), fila.Detalle(), QString::number(lineas));
        c.setSiempre_Visible(true);
        return true;
    };
}

QDate FechaAcreditacion(const QVariant& vencimiento, const QVariant& clearing) {
    ModGlobal::CalendarioHabil calendario;
    return FechaAcreditacion(vencimiento, clearing, calendario);
}

QDate FechaAcreditacion(const QVariant& vencimiento, const QVariant& clearing, ModGlobal::CalendarioHabil& calendario) {
    const QDate venc = data::DiaDe(vencimiento);
    // An empty clearing is refused, but 0 is a value and passes. Error 94 is Visual Basic's
    // invalid use of Null, and it reaches the operator through the row's error step.
    if (!venc.isValid() || base::IsNullOrEmpty(clearing)) throw base::VbError(94, QStringLiteral("Uso no válido de Null"));
    return Acredita(venc, clearing.toDouble(), calendario);
}

bool CargaChequesEmitidos(ListaCheques& l, const QDate& hoy, const AvanceCheques& avance) {
    QStringList propias;
    base::RunSteps({[&] { propias = ObtieneBancosPropios(); }},
                   [](const base::VbError& e, int) { return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e)); });
    // The own accounts travel as bound values: a code read from the chequebooks never becomes SQL.
    QString condicion;
    QVariantList valores;
    // One mark goes in per account, with its value appended in the same turn so that both stay in
    // step: two accounts give "IN(?,?)" and two values.
    if (!propias.isEmpty()) {
        QStringList marcas;
        for (const QString& c : propias) {
            marcas << QStringLiteral("?");
            valores << c;
        }
        condicion = QStringLiteral(" where (CUENTA IN(") + marcas.join(QLatin1Char(',')) + QStringLiteral("))") +
                    QStringLiteral(" AND (fechapresentacion is null and (FechaConc is null ))");
    } else {
        // With no own account there is no IN list, since SQL does not accept an empty one; the
        // filter then rests on the two dates alone.
        condicion = QStringLiteral(" where (fechapresentacion is null and (FechaConc is null ))");
    }
    // The inner join drops cheques whose account is missing from ma_cuentas. The subtotals in
    // Carga depend on due dates ascending within an account, so the order by is part of the result
    // and not just its presentation.
    const QString sql = QStringLiteral("select a.*,b.descripcion FROM ") +
                        QStringLiteral(" V_ChequesFirmados a inner join ma_cuentas b on  a.cuenta = b.codigo ") + condicion +
                        QStringLiteral(" order by cuenta, Vencimiento, NroComprobanteBancario");
    return Carga(l, sql, valores, hoy, avance);
}

bool CargaChequesCartera(ListaCheques& l, const QDate& hoy, const AvanceCheques& avance) {
    const QString sql = QStringLiteral("select * FROM ") + QStringLiteral(" V_ChequesEnCartera ") + QStringLiteral(" ") +
                        QStringLiteral(" order by cuenta, Vencimiento, NroComprobanteBancario");
    return Carga(l, sql, {}, hoy, avance);
}

QString ImporteCheque(double importe) {
    // 1234.5 takes eight characters once grouped with two decimals, so six blanks go before it.
    return inhouse::gUtil().AlineaDerecha(base::FormatGrouped(importe, 2), 14);
}

void ModeloListaCheques::setLista(ListaCheques l) {
    // A full reset is needed because the new list can differ in columns as well as in rows. The
    // model does not sort, so the list must arrive in its final order.
    beginResetModel();
    m_lista = std::move(l);
    endResetModel();
}

int ModeloListaCheques::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_lista.Lineas.size());
}

int ModeloListaCheques::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_lista.Captions.size());
}

QVariant ModeloListaCheques::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const LineaListaCheque& ln = m_lista.Lineas[size_t(index.row())];
    // Sum lines are blue and bold in both lists; red marks due cheques in the portfolio only, so
    // due issued cheques look like the rest.
    const bool azul = ln.Tipo != TipoLineaCheque::Cheque;
    const bool rojo = m_lista.Cartera && ln.Tipo == TipoLineaCheque::Cheque && ln.Vencido;
    switch (role) {
    case Qt::DisplayRole: return m_lista.Celda(ln, index.column());
    case Qt::ForegroundRole:
        if (azul) return QBrush(QColor(0, 0, 255));
        if (rojo) return QBrush(QColor(255, 0, 0));
        return {};
    case Qt::FontRole:
        if (azul || rojo) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    // Gives a view the line's load key, which still identifies the line after sorting, when the
    // row number no longer follows the load.
    case Qt::UserRole: return ln.Clave;
    default: return {};
    }
}

QVariant ModeloListaCheques::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_lista.Captions.value(section);
    return {};
}

} // namespace accounts
