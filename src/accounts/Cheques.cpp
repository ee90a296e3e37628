#include "accounts/Cheques.h"

#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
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

Q_LOGGING_CATEGORY(lcCheques, "agenda.accounts.cheques")

namespace accounts {

namespace {

const QString kAsteriscos = QString(43, QLatin1Char('*'));

// "yyyyMMdd" and "dd/MM/yyyy", written digit by digit (a long list writes five of them per row).
void Digitos(QChar* p, int valor, int n) {
    for (int i = n - 1; i >= 0; --i, valor /= 10) p[i] = QChar(u'0' + valor % 10);
}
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

QDate ComoFecha(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return QDate();
    if (v.canConvert<QDateTime>() && v.toDateTime().isValid()) return v.toDateTime().date();
    return v.toDate();
}

// One load of either list: the statement, then one line per row.
bool Carga(ListaCheques& l, const QString& sql, const QVariantList& valores, const QDate& hoy, const AvanceCheques& avance) {
    auto& u = inhouse::gUtil();
    l.Lineas.clear();
    std::shared_ptr<ado::Recordset> rs;
    double subtotal = 0, total = 0;
    int lineas = 0;
    const auto aviso = [](const base::VbError& e, int) { return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e)); };
    if (!base::RunSteps({[&] { data::gBaseDatos().AbreRecordset(sql, valores, rs, ado::adOpenForwardOnly); }}, aviso))
        return false;
    const auto nueva = [&](TipoLineaCheque tipo) {
        LineaListaCheque ln;
        ln.Tipo = tipo;
        ln.Celdas = QStringList(l.Captions.size(), QString());
        return ln;
    };
    // The column of each caption, found once per load.
    QHash<QString, int> columnas;
    const auto pon = [&](LineaListaCheque& ln, const QString& caption, const QString& texto) {
        auto it = columnas.constFind(caption);
        if (it == columnas.cend()) it = columnas.insert(caption, l.IndCol(caption));
        ln.Celdas[*it] = texto;
    };
    const QString p = l.Cartera ? QStringLiteral(".") : QString();
    // The working days are read once for the load, not once per day each row walks.
    ModGlobal::CalendarioHabil calendario;
    // The accreditation of a due date and clearing, worked out once for the load: a long list has
    // many cheques due the same day.
    QHash<std::pair<qint64, double>, QDate> acreditaciones;
    // The columns of the result, found once by name; a column the result lacks is asked for by
    // name on every row, which raises the data layer's error there as before.
    enum Col { Venc, Fecha, Importe, Nro, Detalle, Clearing, Conc, Tc, Sucursal, Numero, Letra, Cuenta, Desc, NCols };
    static const char* const kNombres[NCols] = {"vencimiento", "fecha",  "Importe", "NROCOMPROBANTEBANCARIO",
                                                "Detalle",     "Clearing", "FechaConc", "TC",
                                                "Sucursal",    "Numero", "Letra",   "Cuenta",
                                                "descripcion"};
    int col[NCols];
    for (int i = 0; i < NCols; ++i) col[i] = rs ? rs->Fields().indexOf(QLatin1String(kNombres[i])) : -1;
    const auto v = [&](Col c) { return col[c] >= 0 ? rs->value(col[c]) : (*rs)(QLatin1String(kNombres[c])); };
    const QString hoy8 = Clave8(hoy);
    // The cell of each caption of a cheque line.
    const auto celda = [&](const char* caption) { return l.IndCol(QLatin1String(caption) + p); };
    const int cVenc = celda("Vencimiento"), cImporte = celda("Importe"), cCheque = celda("Cheque"),
              cConcepto = celda("Concepto"), cCarga = celda("Fecha Carga"), cAcredita = celda("Acreditacion"),
              cConc = l.Cartera ? -1 : celda("Fh.Conciliacion"), cCpte = celda("Comprobante"), cCuenta = celda("Cuenta"),
              cMov8 = celda("Aux_Fh. Mov."), cVenc8 = celda("Aux_Fh. Vto."), cAcredita8 = celda("Aux_Fh. Acr.");
    bool dejo = false;
    while (data::HayFila(rs)) {
        if (avance && !avance(v(Venc), v(Detalle), lineas)) break;
        const bool sigue = base::RunSteps(
            {[&] {
                LineaListaCheque ln = nueva(TipoLineaCheque::Cheque);
                const QVariant venc = v(Venc);
                const QVariant fecha = v(Fecha);
                const double importe = v(Importe).toDouble();
                const QDate dVenc = ComoFecha(venc), dFecha = ComoFecha(fecha);
                const QVariant clearing = v(Clearing);
                QDate acredita;
                if (dVenc.isValid() && !base::IsNullOrEmpty(clearing)) {
                    const std::pair<qint64, double> clave(dVenc.toJulianDay(), std::trunc(clearing.toDouble()));
                    auto it = acreditaciones.constFind(clave);
                    if (it == acreditaciones.cend())
                        it = acreditaciones.insert(clave, FechaAcreditacion(venc, clearing, calendario));
                    acredita = *it;
                } else {
                    acredita = FechaAcreditacion(venc, clearing, calendario); // raises: the row cannot be placed
                }
                const QString venc8 = Clave8(dVenc);
                QStringList& c = ln.Celdas;
                c[cVenc] = DiaMesAnio(dVenc);
                c[cImporte] = ImporteCheque(importe);
                c[cCheque] = u.ValorCampo(v(Nro));
                c[cConcepto] = u.ValorCampo(v(Detalle));
                c[cCarga] = DiaMesAnio(dFecha);
                c[cAcredita] = DiaMesAnio(acredita);
                if (cConc >= 0) c[cConc] = u.ValorCampo(v(Conc));
                c[cCpte] = u.AlineaIzquierda(u.ValorCampo(v(Tc)), 4) + QLatin1Char(' ') + u.ValorCampo(v(Sucursal)) +
                           u.ValorCampo(v(Numero)) + u.ValorCampo(v(Letra));
                const QString cuenta = u.ValorCampo(v(Cuenta));
                c[cCuenta] = l.Cartera ? cuenta : cuenta + QLatin1Char(' ') + u.ValorCampo(v(Desc));
                c[cMov8] = Clave8(dFecha);
                c[cVenc8] = venc8;
                c[cAcredita8] = Clave8(acredita);
                const bool vencido = venc8 <= hoy8;
                ln.Vencido = vencido;
                ln.Clave = QStringLiteral("A ") + QString::number(++lineas);
                l.Lineas.push_back(std::move(ln));
                if (!l.Cartera) {
                    if (vencido) {
                        subtotal += importe;
                    } else if (subtotal > 0) {
                        LineaListaCheque s = nueva(TipoLineaCheque::Subtotal);
                        s.Clave = QStringLiteral("A ") + QString::number(++lineas);
                        s.Celdas[0] = QStringLiteral("SUBTOTAL");
                        pon(s, QStringLiteral("Importe"), ImporteCheque(subtotal));
                        pon(s, QStringLiteral("Cheque"), QStringLiteral("SUBTOTAL"));
                        pon(s, QStringLiteral("Concepto"), kAsteriscos);
                        pon(s, QStringLiteral("Aux_Fh. Vto."), Clave8(dVenc.addDays(-1)) + QLatin1Char('0'));
                        l.Lineas.push_back(std::move(s));
                        subtotal = 0;
                    }
                }
                total += importe;
            }},
            aviso);
        if (!sigue) {
            dejo = true;
            break;
        }
        rs->MoveNext();
    }
    if (!dejo && total > 0) {
        LineaListaCheque t = nueva(TipoLineaCheque::Total);
        t.Clave = QStringLiteral("A ") + QString::number(++lineas);
        t.Celdas[0] = QStringLiteral("** TOTAL  ");
        pon(t, QStringLiteral("Importe") + p, ImporteCheque(total));
        pon(t, QStringLiteral("Cheque") + p, QStringLiteral("TOTAL"));
        pon(t, QStringLiteral("Concepto") + p, kAsteriscos);
        pon(t, QStringLiteral("Aux_Fh. Vto.") + p, QStringLiteral("999999999999"));
        l.Lineas.push_back(t);
    }
    data::gBaseDatos().CierraRecordset(rs);
    return !dejo;
}

} // namespace

int ListaCheques::IndCol(const QString& caption) const {
    const QString buscado = caption.trimmed();
    for (int i = 0; i < Captions.size(); ++i)
        if (Captions.at(i).trimmed().compare(buscado, Qt::CaseInsensitive) == 0) return i;
    return 0;
}

void ListaCheques::Ordena() {
    const int k = IndCol(Cartera ? QStringLiteral("Aux_Fh. Vto..") : QStringLiteral("Aux_Fh. Vto."));
    std::stable_sort(Lineas.begin(), Lineas.end(),
                     [k](const LineaListaCheque& a, const LineaListaCheque& b) { return a.Celdas.at(k) < b.Celdas.at(k); });
}

ListaCheques ListaEmitidos() {
    ListaCheques l;
    l.Captions = {QStringLiteral("Vencimiento"),     QStringLiteral("Importe"),      QStringLiteral("Cheque"),
                  QStringLiteral("Concepto"),        QStringLiteral("Fecha Carga"),  QStringLiteral("Acreditacion"),
                  QStringLiteral("Fh.Conciliacion"), QStringLiteral("Comprobante"),  QStringLiteral("Cuenta"),
                  QStringLiteral("Aux_Fh. Mov."),    QStringLiteral("Aux_Fh. Vto."), QStringLiteral("Aux_Fh. Acr.")};
    l.Anchos = {13, 11, 10, 31, 11, 11, 12, 18, 35, 0, 0, 0};
    return l;
}

ListaCheques ListaCartera() {
    ListaCheques l;
    l.Cartera = true;
    for (const QString& c : {QStringLiteral("Vencimiento"), QStringLiteral("Importe"), QStringLiteral("Cheque"),
                             QStringLiteral("Concepto"), QStringLiteral("Fecha Carga"), QStringLiteral("Acreditacion"),
                             QStringLiteral("Comprobante"), QStringLiteral("Cuenta"), QStringLiteral("Aux_Fh. Mov."),
                             QStringLiteral("Aux_Fh. Vto."), QStringLiteral("Aux_Fh. Acr.")})
        l.Captions << c + QLatin1Char('.');
    l.Anchos = {13, 11, 10, 31, 11, 11, 18, 10, 0, 0, 0};
    return l;
}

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
    auto ritmo = std::make_shared<ui::ProgresoCarga>(100, std::move(relojMs));
    return [ritmo](const QVariant& vencimiento, const QVariant& detalle, int lineas) {
        ui::Dll_Display& c = ui::gCartel();
        bool cancelado = c.Cancelado();
        if (!cancelado && ritmo->Toca()) c.CartelMostrar(cancelado, vencimiento, detalle, QString::number(lineas));
        if (!cancelado) return true;
        c.setSiempre_Visible(false);
        if (base::MsgBox(QStringLiteral("Realmente desea Abortar el Proceso"), base::vb::YesNo | base::vb::Question,
                         QStringLiteral("Aviso al operador")) == base::vb::Yes) {
            base::MsgBox(QStringLiteral("Los datos que se mostrarán serán los generados hasta el momento"),
                         base::vb::Exclamation, QStringLiteral("Aviso al Operador!!!"));
            c.CartelCerrar();
            return false;
        }
        c.CartelCerrar();
        c.CartelInicio(QStringLiteral("Cargando Datos"), true);
        c.CartelMostrar(cancelado, vencimiento, detalle, QString::number(lineas));
        c.setSiempre_Visible(true);
        return true;
    };
}

QDate FechaAcreditacion(const QVariant& vencimiento, const QVariant& clearing) {
    ModGlobal::CalendarioHabil calendario;
    return FechaAcreditacion(vencimiento, clearing, calendario);
}

QDate FechaAcreditacion(const QVariant& vencimiento, const QVariant& clearing, ModGlobal::CalendarioHabil& calendario) {
    const QDate venc = ComoFecha(vencimiento);
    if (!venc.isValid() || base::IsNullOrEmpty(clearing)) throw base::VbError(94, QStringLiteral("Uso no válido de Null"));
    // Fractions of an hour are dropped before the working days are counted.
    const double horas = std::trunc(clearing.toDouble());
    return calendario.SumaHorasHabiles(QDateTime(venc, QTime(0, 0)), horas).date();
}

bool CargaChequesEmitidos(ListaCheques& l, const QDate& hoy, const AvanceCheques& avance) {
    QStringList propias;
    base::RunSteps({[&] { propias = ObtieneBancosPropios(); }},
                   [](const base::VbError& e, int) { return base::FromAnswer(inhouse::gUtil().AvisoErrorComun(e)); });
    // The own accounts travel as bound values: a code read from the chequebooks never becomes SQL.
    QString condicion;
    QVariantList valores;
    if (!propias.isEmpty()) {
        QStringList marcas;
        for (const QString& c : propias) {
            marcas << QStringLiteral("?");
            valores << c;
        }
        condicion = QStringLiteral(" where (CUENTA IN(") + marcas.join(QLatin1Char(',')) + QStringLiteral("))") +
                    QStringLiteral(" AND (fechapresentacion is null and (FechaConc is null ))");
    } else {
        condicion = QStringLiteral(" where (fechapresentacion is null and (FechaConc is null ))");
    }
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
    return inhouse::gUtil().AlineaDerecha(base::FormatGrouped(importe, 2), 14);
}

void ModeloListaCheques::setLista(ListaCheques l) {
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
    const bool azul = ln.Tipo != TipoLineaCheque::Cheque;
    const bool rojo = m_lista.Cartera && ln.Tipo == TipoLineaCheque::Cheque && ln.Vencido;
    switch (role) {
    case Qt::DisplayRole: return ln.Celdas.value(index.column());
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
    case Qt::UserRole: return ln.Clave;
    default: return {};
    }
}

QVariant ModeloListaCheques::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_lista.Captions.value(section);
    return {};
}

} // namespace accounts
