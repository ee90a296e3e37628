#include "workorders/ListaOrdenes.h"
#include "workorders/ABM_Varios.h"
#include "data/Configuracion.h"
#include "workorders/Ordenes.h"

#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/LectorFilas.h"
#include "platform/ado/Like.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <QByteArrayView>

namespace workorders {

namespace {

inhouse::UtilidadesComunes& u() { return inhouse::gUtil(); }

// Two digits (or four for the year) written straight into the buffer.
void dos(QChar*& p, int v) {
    *p++ = QChar(u'0' + v / 10);
    *p++ = QChar(u'0' + v % 10);
}

// A field's text as ValorCampo gives it (Null as empty text, dates in the regional form), with the
// dates composed directly: a list of tens of thousands of orders shows three dates per row.
QString texto(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) return QString();
        const QDate d = dt.date();
        const QTime t = dt.time();
        if (d == QDate(1899, 12, 30)) return u().ValorCampo(v);
        const bool conHora = t != QTime(0, 0);
        QString r(conHora ? 19 : 10, Qt::Uninitialized);
        QChar* p = r.data();
        dos(p, d.day());
        *p++ = u'/';
        dos(p, d.month());
        *p++ = u'/';
        const int y = d.year();
        if (y < 1000 || y > 9999) return u().ValorCampo(v);
        dos(p, y / 100);
        dos(p, y % 100);
        if (conHora) {
            *p++ = u' ';
            dos(p, t.hour());
            *p++ = u':';
            dos(p, t.minute());
            *p++ = u':';
            dos(p, t.second());
        }
        return r;
    }
    if (v.typeId() == QMetaType::QString) return v.toString();
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == double(qint64(d)) && std::abs(d) < 1e15) return QString::number(qint64(d));
    }
    return u().ValorCampo(v);
}
bool verdadero(const QVariant& v) { return !base::IsNullOrEmpty(v) && base::CBool(v); }
QString mayus(const QString& s) { return s.trimmed().toUpper(); }
QString tecla(const QString& clave) { return mayus(clave); }

// The list's reader, its cells as text the way the list shows them.
class Lector : public data::LectorFilas {
public:
    using LectorFilas::LectorFilas;
    QString t(long fila, int col) const { return texto(v(fila, col)); }
    // What verdadero() says of the cell; a number the result keeps is judged without making a value.
    bool cierto(long fila, int col) const {
        switch (tipo(fila, col)) {
        case ado::RowStore::Null: return false;
        case ado::RowStore::Int:
        case ado::RowStore::Double:
        case ado::RowStore::Bool: return numero(fila, col) != 0;
        default: return verdadero(v(fila, col));
        }
    }
};

// A column's texts read row after row (t() of each cell): a text or whole number equal to the row
// before's gives the text made for it again (a list repeats its type and line number on every row).
class TextoColumna {
public:
    TextoColumna(const Lector& l, int col) : m_l(l), m_col(col) {}
    const QString& de(long fila) {
        switch (m_l.tipo(fila, m_col)) {
        case ado::RowStore::Text: m_hayEntero = false; return m_repetido.de(m_l.textoCrudo(fila, m_col).bytes);
        case ado::RowStore::Int: {
            const qint64 n = m_l.entero(fila, m_col);
            if (!m_hayEntero || n != m_entero) m_texto = QString::number(n), m_entero = n, m_hayEntero = true;
            return m_texto;
        }
        default: m_hayEntero = false; return m_texto = m_l.t(fila, m_col);
        }
    }

private:
    const Lector& m_l;
    int m_col;
    data::TextoRepetido m_repetido;
    QString m_texto;
    qint64 m_entero = 0;
    bool m_hayEntero = false;
};

// A key as the database compares it (tecla(): trimmed, any case), in UTF-8. The usual key
// ("0001000000001X": no blank, no small letter, nothing beyond ASCII) is its own bytes; any other is
// made once and kept in `hechas` for as long as the views handed out are used.
std::string_view claveComparada(std::string_view bytes, std::deque<std::string>& hechas) {
    bool propia = true;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F || (c >= 'a' && c <= 'z')) {
            propia = false;
            break;
        }
    if (propia) return bytes;
    const QByteArray k = tecla(QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))).toUtf8();
    return hechas.emplace_back(k.constData(), size_t(k.size()));
}
std::string_view claveComparada(const QString& texto, std::deque<std::string>& hechas) {
    const QByteArray k = tecla(texto).toUtf8();
    return hechas.emplace_back(k.constData(), size_t(k.size()));
}

// The key of a cell, found from the bytes the result keeps when it keeps them.
std::string_view claveDeCelda(const Lector& l, long fila, int col, std::deque<std::string>& hechas) {
    const data::TextoCelda t = l.textoCrudo(fila, col);
    return t.crudo ? claveComparada(t.bytes, hechas) : claveComparada(texto(t.valor), hechas);
}

// The orders of a load, told apart as the database compares their keys, each with its place in the
// order the list first meets them. Sized for the list at once, so that it is not rehashed as it
// grows; its views point into the list's result and into `hechas`, which must outlive it.
class OrdenesDeCarga {
public:
    explicit OrdenesDeCarga(long filas) { m_lugar.reserve(std::max(0L, filas)); }
    // The key's place, and whether it was met now for the first time.
    std::pair<int, bool> agrega(std::string_view clave) {
        const qsizetype antes = m_lugar.size();
        int& lugar = m_lugar[vista(clave)]; // looked up and, when new, added with one hashing
        const bool nueva = m_lugar.size() != antes;
        if (nueva) lugar = int(antes);
        return {lugar, nueva};
    }
    // The key's place, -1 for an order the list does not hold.
    int busca(std::string_view clave) const { return m_lugar.value(vista(clave), -1); }
    std::deque<std::string> hechas;

private:
    static QByteArrayView vista(std::string_view v) { return QByteArrayView(v.data(), qsizetype(v.size())); }
    QHash<QByteArrayView, int> m_lugar;
};

// Runs a select once per chunk of the keys (bound values).
void PorTramos(const QString& antes, const QString& despues, const QStringList& claves,
               const std::function<void(const Lector&)>& tramo) {
    const auto abre = [](const QString& sql, const QVariantList& v) { return ordenes::Lee(sql, v); };
    data::PorTramos<Lector>(antes, despues, claves, abre, tramo);
}

// The operator ended a load on a refused read.
struct FinDeCarga {};

// A load answered "Anular": every read comes before the first row is built, so an ended load has
// no rows.
template <typename Carga>
ResultadoLista hastaElFin(Carga&& carga) {
    try {
        return carga();
    } catch (const FinDeCarga&) {
        ResultadoLista r;
        r.cancelado = true;
        return r;
    }
}

// One read of a load under the load's error handler: Retry reads again, Next passes the read over
// (what it fills stays as far as it got), Leave ends the load. Without a handler the refusal
// goes to the caller as it is.
template <typename F>
void lectura(const base::ErrorHandler& alFallar, F&& lee) {
    if (!alFallar) return lee();
    const auto paso = [&] {
        try {
            lee();
        } catch (const ordenes::FalloSql& e) {
            throw base::VbError(e.numero ? e.numero : -1, e.descripcion);
        }
    };
    if (!base::RunStep(paso, [&](const base::VbError& e, int i) {
            const base::OnError a = alFallar(e, i);
            if (a == base::OnError::Leave) throw FinDeCarga{};
            return a;
        }))
        throw FinDeCarga{};
}

// The names of the technicians (or sellers) by trimmed code.
QHash<QString, QString> nombres(const QString& sql, const char* campoId) {
    QHash<QString, QString> r;
    auto rs = ordenes::Lee(sql);
    if (!rs) return r;
    Lector l(rs);
    const int id = l.col(campoId), nombre = l.col("NOMBRE");
    for (long f = 0; f < l.filas(); ++f) {
        const QString k = tecla(l.t(f, id));
        if (!r.contains(k)) r.insert(k, l.t(f, nombre));
    }
    return r;
}

struct Estado {
    QString descripcion;
    QColor color; // invalid: no colour
};

QColor colorVB(const QString& numero) {
    const qint64 c = qint64(base::Val(numero.trimmed()));
    return data::ColorWindows(c);
}

// The current state of each order, as EstadoActual reads it: the latest movement of the whole
// order (no task) with sequence 0, else of the whole order, else of any of its lines.
struct EstadosActuales {
    std::vector<QString> textos; // the state codes read (a code may come more than once)
    std::vector<int> deOrden;    // per order of the load: its state's place in `textos`, -1 for none
};

// A task cell that is blank (not Null) marks a movement of the whole order.
bool sinTarea(const Lector& l, long fila, int col) {
    const data::TextoCelda t = l.textoCrudo(fila, col);
    if (t.crudo) {
        bool ascii = true;
        for (const char c : t.bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x80) {
                ascii = false;
                break;
            }
            if (b != ' ' && (b < '\t' || b > '\r')) return false;
        }
        if (ascii) return true;
    }
    const QVariant v = t.crudo ? l.v(fila, col) : t.valor;
    return !base::IsNullOrEmpty(v) && v.toString().trimmed().isEmpty();
}

EstadosActuales estadosActuales(const QStringList& ids, const OrdenesDeCarga& ordenes) {
    EstadosActuales r;
    r.deOrden.assign(size_t(ids.size()), -1);
    const auto lee = [&](const Lector& l) {
        const int id = l.col("IDCOMPROBANTE"), tarea = l.col("IDTAREA"), sec = l.col("SECUENCIA"), est = l.col("IDESTADO");
        std::deque<std::string> hechas;
        // The codes of this result by their bytes: a few codes repeat over all the movements.
        std::unordered_map<std::string_view, int> codigos;
        const auto codigo = [&](long f) {
            const data::TextoCelda t = l.textoCrudo(f, est);
            if (t.crudo) {
                const auto [it, nuevo] = codigos.try_emplace(t.bytes, int(r.textos.size()));
                if (nuevo) r.textos.push_back(t.aQString());
                return it->second;
            }
            r.textos.push_back(texto(t.valor));
            return int(r.textos.size()) - 1;
        };
        // The rows come by order as the database compares keys (any case, trailing blanks aside) and
        // newest first: the first row of each category is the order's latest, whatever the spelling
        // of the order's key in each movement.
        std::string_view actual, bytesAnterior;
        bool hay = false, crudoAnterior = false;
        long sec0 = -1, orden = -1, cualquiera = -1;
        const auto cierra = [&] {
            if (!hay || actual.empty()) return;
            int e = -1;
            for (const long f : {sec0, orden})
                if (e < 0 && f >= 0) {
                    const int c = codigo(f);
                    if (!r.textos[size_t(c)].isEmpty()) e = c;
                }
            if (e < 0) e = codigo(cualquiera);
            const int k = ordenes.busca(actual);
            if (k >= 0) r.deOrden[size_t(k)] = e;
        };
        for (long f = 0; f < l.filas(); ++f) {
            const data::TextoCelda o = l.textoCrudo(f, id);
            // The bytes of the row before: the same order, its key not worked out again.
            if (!(hay && o.crudo && crudoAnterior && o.bytes == bytesAnterior)) {
                const std::string_view k =
                    o.crudo ? claveComparada(o.bytes, hechas) : claveComparada(texto(o.valor), hechas);
                if (!hay || k != actual) {
                    cierra();
                    actual = k, hay = true;
                    sec0 = orden = cualquiera = -1;
                }
            }
            bytesAnterior = o.bytes, crudoAnterior = o.crudo;
            if (cualquiera < 0) cualquiera = f;
            if (orden >= 0 && sec0 >= 0) continue;
            if (!sinTarea(l, f, tarea)) continue;
            if (orden < 0) orden = f;
            if (sec0 < 0 && !l.nulo(f, sec) && l.numero(f, sec) == 0) sec0 = f;
        }
        cierra();
    };
    const QString sql =
        QStringLiteral("SELECT IDCOMPROBANTE, IDTAREA, SECUENCIA, IDESTADO FROM V_MV_STATUS WHERE TC IN ('OT', '  OT')");
    const QString orden = QStringLiteral(" ORDER BY IDCOMPROBANTE, ") + ABM_Varios::OrdenMovimientos();
    if (ids.size() > 2000) {
        // Most of the orders: one pass over every movement of work orders costs less than the
        // chunks of keys.
        auto rs = ordenes::Lee(sql + orden);
        if (rs) lee(Lector(rs));
    } else {
        PorTramos(sql + QStringLiteral(" AND IDCOMPROBANTE IN ("), QStringLiteral(")") + orden, ids, lee);
    }
    return r;
}

QString alinea15(const QString& s) { return u().AlineaDerecha(s, 15); }

const QLocale& regional() {
    static const QLocale l(QLocale::Spanish, QLocale::Argentina);
    return l;
}

// The icon of a row (finished, invoiced, cancelled: the last rule wins).
int iconoDe(bool finalizada, const QString& aplicado, bool anulada) {
    int icono = finalizada ? 3 : 1;
    if (!aplicado.isEmpty()) icono = 2;
    if (anulada) icono = 4;
    return icono;
}

QString textoEstado(int icono, const QString& aplicado) {
    switch (icono) {
    case 2: return QStringLiteral("Facturada en ") + aplicado;
    case 3: return QStringLiteral("Finalizada");
    default: return QStringLiteral("Pendiente");
    }
}

// The type as a row key begins: right-aligned in four.
QString tipoDeClave(const QString& tc) {
    const QString t = tc.trimmed();
    return t.size() < 4 ? QString(4 - t.size(), QLatin1Char(' ')) + t : t;
}
// A row key from its type (as tipoDeClave gives it), order and line, made in one piece.
QString claveDe(const QString& tipo, const QString& id, const QString& complemento) {
    QString k;
    k.reserve(tipo.size() + id.size() + 1 + complemento.size());
    k.append(tipo).append(id).append(QLatin1Char(' ')).append(complemento);
    return k;
}

// Adds the row, or writes its cells over the row already listed under its key (an order applied by
// several vouchers comes back once per voucher; it is listed and counted once).
void agrega(ResultadoLista& r, QHash<QString, size_t>& indice, FilaLista&& fila, bool cuenta) {
    const auto it = indice.constFind(fila.clave);
    if (it != indice.cend()) {
        FilaLista& ya = r.filas[it.value()];
        const double importe = ya.importe;
        const bool marcada = ya.marcada;
        ya = std::move(fila);
        ya.importe = importe;
        ya.marcada = marcada;
        return;
    }
    if (cuenta) r.total += fila.importe;
    indice.insert(fila.clave, r.filas.size());
    r.filas.push_back(std::move(fila));
}

} // namespace

struct FuenteLista {
    std::function<void(const FilaLista&)> completa; // fills the row's texts
};

const QString& FilaLista::Celda(int columna) const {
    if (celdas.empty() && fuente && fuente->completa) fuente->completa(*this);
    static const QString vacio;
    return columna >= 0 && size_t(columna) < celdas.size() ? celdas[size_t(columna)] : vacio;
}

// ---------------------------------------------------------------------------------------------
// Columns

const QStringList& ColumnasOrdenes() {
    static const QStringList c = {QStringLiteral("Orden Trabajo"),
                                  QStringLiteral("Asunto"),
                                  QStringLiteral("Cliente"),
                                  QStringLiteral("Nro de Máquina"),
                                  QStringLiteral("Descripción de Máquina"),
                                  QStringLiteral("Fh.Carga"),
                                  QStringLiteral("Fh.Inicio"),
                                  QStringLiteral("Fh. Fin"),
                                  QStringLiteral("Responsable"),
                                  QStringLiteral("Estado"),
                                  QStringLiteral("Codigo Estado"),
                                  QStringLiteral("Serie"),
                                  QStringLiteral("Importe"),
                                  QStringLiteral("PR.Costo"),
                                  QStringLiteral("Importe PRC"),
                                  QStringLiteral("PR.Venta"),
                                  QStringLiteral("Importe PRV"),
                                  QStringLiteral("Domicilio"),
                                  QStringLiteral("Origen"),
                                  QStringLiteral("Repeticion"),
                                  QStringLiteral("Usuario"),
                                  QStringLiteral(" ")};
    return c;
}

const QList<int>& AnchosOrdenes() {
    static const QList<int> a = {1800, 1000, 3400, 1000, 3000, 1100, 1100, 1100, 1100, 1100, 1800,
                                 1800, 1100, 1100, 1100, 1100, 1100, 1800, 1800, 800,  1800, 100};
    return a;
}

bool EsColumnaImporte(int columna) { return columna >= OT_Importe && columna <= OT_ImportePRV; }

const QStringList& ColumnasNotasPedido() {
    static const QStringList c = {QStringLiteral("Nota de Pedido"), QStringLiteral("Asunto"),    QStringLiteral("Cliente"),
                                  QStringLiteral("Fh.Carga"),       QStringLiteral("Fh.Inicio"), QStringLiteral("Fh. Fin"),
                                  QStringLiteral("Responsable"),    QStringLiteral("Estado")};
    return c;
}

const QList<int>& AnchosNotasPedido() {
    static const QList<int> a = {1800, 1000, 3400, 1100, 1100, 1100, 1100, 1100};
    return a;
}

// ---------------------------------------------------------------------------------------------
// Statement

int TopDeTexto(const QString& t) {
    const QString s = t.trimmed();
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+)([.,]\\d*)?"));
    const QRegularExpressionMatch m = numero.match(s);
    if (!m.hasMatch()) return 500;
    const bool negativo = s.startsWith(QLatin1Char('-'));
    const QString fraccion = m.captured(2);
    const bool fraccionaria = fraccion.size() > 1 && fraccion.mid(1).toLongLong() != 0;
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    if (!ok) return -1;
    if (n == 0) return 500;
    if (negativo || fraccionaria || n > 100000000) return -1;
    return int(n);
}

QDateTime FechaFiltro(const QString& t) {
    if (t.trimmed().isEmpty() || !base::IsDate(t)) return QDateTime();
    return base::CDate(t);
}

bool EsCampoOrdenFecha(const QString& c) {
    for (const char* campo : {"V_MV_CPTE.FECHA", "V_MV_CPTE.FECHAESTINICIO", "V_MV_CPTE.FECHAESTFIN"})
        if (c.compare(QLatin1String(campo), Qt::CaseInsensitive) == 0) return true;
    return false;
}

SentenciaLista ArmaSentenciaOrdenes(const FiltroOrdenes& f) {
    SentenciaLista s;
    QString& q = s.sql;
    const int top = TopDeTexto(f.Top);
    q = QStringLiteral("SELECT  TOP ") + QString::number(top < 0 ? 500 : top) + QLatin1Char(' ');
    if (f.Agrupar)
        q += QStringLiteral(
            " V_MV_Cpte.*, MV_APLICACION.TC AS AP_TC, MV_APLICACION.IDComprobante AS AP_IDCPTE, v_mv_cronograma.principal, "
            "v_mv_cronograma.total_repeticiones,v_mv_cronograma.repeticiones,v_mv_cronograma.cada,"
            "v_mv_cronograma.frecuencia,isnull(v_mv_cronograma.idComprobanteOrigen, v_mv_cpte.idComprobante ) as "
            "IdComprobanteOrigen, ");
    else q += QStringLiteral(" V_MV_Cpte.*, MV_APLICACION.TC AS AP_TC, MV_APLICACION.IDComprobante AS AP_IDCPTE, ");
    q += QStringLiteral("(SELECT V_MA_MANTENIMIENTOS.DESCRIPCION FROM V_MA_MANTENIMIENTOS WHERE V_MV_CPTE.CODIGOMANT = "
                        "V_MA_MANTENIMIENTOS.CODIGO) AS DESCMANT ");
    // The orders first, their applications joined to them (the same rows as the applications
    // joined on the right): the engine then reads the orders in the list's order from an index of
    // the pending ones and stops at the TOP, instead of reading and sorting every order. The type
    // is tested as two comparisons, which that index's condition is written as: the embedded engine
    // takes the literals as values and matches those against a partial index's condition one by
    // one, but not inside a list.
    q += QStringLiteral("FROM V_MV_Cpte LEFT OUTER JOIN MV_APLICACION ON MV_APLICACION.IDComprobante_Origen = "
                        "V_MV_Cpte.IDCOMPROBANTE ");
    if (f.Agrupar)
        q += QStringLiteral("AND MV_APLICACION.TCO_ORIGEN = V_MV_Cpte.TC left outer join v_mv_cronograma on "
                            "v_mv_cpte.idcomprobante = v_mv_cronograma.idcomprobante  WHERE (V_MV_Cpte.TC = N'OT' OR "
                            "V_MV_Cpte.TC = N'  OT') ");
    else
        q += QStringLiteral(
            "AND MV_APLICACION.TCO_ORIGEN = V_MV_Cpte.TC WHERE (V_MV_Cpte.TC = N'OT' OR V_MV_Cpte.TC = N'  OT')");
    const QDateTime desde = FechaFiltro(f.FechaDesde), hasta = FechaFiltro(f.FechaHasta);
    if (desde.isValid()) {
        q += QStringLiteral(" AND V_MV_Cpte.FECHAESTINICIO >= ? ");
        s.valores << desde;
    }
    if (hasta.isValid()) {
        q += QStringLiteral(" AND V_MV_Cpte.FECHAESTINICIO <= ? ");
        s.valores << hasta;
    }
    if (!f.Cliente.trimmed().isEmpty()) {
        q += QStringLiteral(" AND V_MV_CPTE.CUENTA = ? ");
        s.valores << f.Cliente;
    }
    if (!f.TodosTecnicos && !f.Tecnicos.isEmpty()) {
        q += QStringLiteral(" AND (V_mv_Cpte.IDTECNICO IN (") + data::Marcas(f.Tecnicos.size()) + QStringLiteral(") )");
        for (const QString& t : f.Tecnicos) s.valores << t;
    }
    if (!f.Solo.isEmpty()) {
        q += QStringLiteral(" AND V_MV_CPTE.IDCOMPROBANTE IN (") + data::Marcas(f.Solo.size()) + QStringLiteral(") ");
        for (const QString& id : f.Solo) s.valores << id;
    }
    switch (f.Opcion) {
    case 0: q += QStringLiteral(" and V_mv_Cpte.Finalizada = 0 AND MV_APLICACION.TC IS NULL "); break;
    case 1: q += QStringLiteral(" and Finalizada = 1 AND MV_APLICACION.TC IS NULL "); break;
    case 3: q += QStringLiteral(" and NOT MV_APLICACION.TC IS NULL "); break;
    default: break;
    }
    if (f.Agrupar)
        q += QStringLiteral(" ORDER BY V_MV_CPTE.CUENTA,V_MV_CPTE.SUCURSALCUENTA,V_MV_Cronograma.IDCOMPROBANTEORIGEN,"
                            "V_MV_CPTE.Repeticion, V_MV_CPTE.FECHAESTINICIO, V_MV_CPTE.IDCOMPROBANTE");
    else if (EsCampoOrdenFecha(f.CampoOrden))
        q += QStringLiteral(" ORDER BY ") + f.CampoOrden.trimmed().toUpper() + QStringLiteral(", V_MV_CPTE.IDCOMPROBANTE");
    else // the TOP takes the first orders of a defined order, the same ones on every read and engine: by
         // date, then as stored, the order in which the embedded engine reads them through its date index
        q += QStringLiteral(" ORDER BY V_MV_CPTE.FECHA, V_MV_CPTE.ID");
    return s;
}

QString TextoRepeticion(const QVariant& repeticiones, const QVariant& totalRepeticiones, const QVariant& cada,
                        const QVariant& frecuencia) {
    if (!base::IsNullOrEmpty(repeticiones) && base::Val(texto(repeticiones)) == 0) return QStringLiteral("Sin repeticiones");
    const QString fr = texto(frecuencia);
    QString unidad = fr;
    if (fr.trimmed().compare(QLatin1String("M"), Qt::CaseInsensitive) == 0) unidad = QStringLiteral("Mes/es");
    else if (fr.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0) unidad = QStringLiteral("Semana/s");
    else if (fr.trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0) unidad = QStringLiteral("Dia/s");
    return texto(totalRepeticiones) + QStringLiteral(" de ") + texto(repeticiones) + QStringLiteral(" Cada ") + texto(cada) +
           QLatin1Char(' ') + unidad;
}

QString TextoTotal(double total) {
    // The program's money form, as the balances page shows its totals: "$ 54.799.164,99".
    // A blank keeps the word apart from an amount that fills its 15 characters.
    return QStringLiteral("Total: ") + alinea15(base::Format(total, QStringLiteral("Currency")));
}

namespace {
ResultadoLista cargaOrdenes(const FiltroOrdenes& f, const std::function<bool()>& progreso,
                            const base::ErrorHandler& alFallar) {
    ResultadoLista r;
    auto punto = [&] {
        if (progreso && progreso()) r.cancelado = true;
        return r.cancelado;
    };
    if (punto()) return r;
    const SentenciaLista s = ArmaSentenciaOrdenes(f);
    if (punto()) return r;
    std::shared_ptr<ado::Recordset> rs;
    lectura(alFallar, [&] { rs = ordenes::Lee(s.sql, s.valores); });
    // A read passed over leaves the list empty: nothing below touches a result that never came.
    if (punto() || !rs) return r;
    const Lector l(rs);
    const long n = l.filas();
    const int cTC = l.col("TC"), cId = l.col("IDCOMPROBANTE"), cCompl = l.col("IDCOMPLEMENTO"), cCta = l.col("CUENTA"),
              cSucCta = l.col("SUCURSALCUENTA"), cApTc = l.col("AP_TC"), cApId = l.col("AP_IDCPTE"),
              cFin = l.col("FINALIZADA"), cAnu = l.col("ANULADA"), cCom = l.col("COMENTARIOS"), cNom = l.col("NOMBRE"),
              cMant = l.col("CODIGOMANT"), cDescMant = l.col("DESCMANT"), cFecha = l.col("FECHA"),
              cIni = l.col("FECHAESTINICIO"), cFinEst = l.col("FECHAESTFIN"), cTec = l.col("IDTECNICO"),
              cSerie = l.col("SERIE"), cImp = l.col("IMPORTE"), cPrc = l.col("PRCOSTO"), cPrv = l.col("PRVENTA"),
              cDom = l.col("DOMICILIO"), cLoc = l.col("LOCALIDAD"), cOrig = l.col("IDCOMPROBANTEORIGEN"),
              cTcOrig = l.col("TCORIGEN"), cCpteOrig = l.col("COMPROBANTEORIGEN"), cUsu = l.col("USUARIO"),
              cPrin = l.col("PRINCIPAL"), cTotRep = l.col("TOTAL_REPETICIONES"), cRep = l.col("REPETICIONES"),
              cCada = l.col("CADA"), cFrec = l.col("FRECUENCIA");

    // What the rows look up, read set-wise. Each row's order is found from the bytes of its key;
    // the text of an order's key is made once (a row that spells it otherwise, "...x" beside "...X",
    // gets its own).
    OrdenesDeCarga porOrden(n);
    QStringList ids, presupuestos; // ids: each order as first spelled, in the list's order
    std::vector<std::string_view> bytesDeId; // per order: the bytes it was first spelled with
    std::vector<bool> idDeBytes;             // per order: it was made from bytes
    std::vector<int> ordenDe(size_t(std::max(0L, n)));
    std::vector<int> grafiaDe(size_t(std::max(0L, n)), -1); // per row: its own spelling in `grafias`, -1 none
    std::vector<QString> grafias;
    QSet<QString> vistosPr;
    QString prAnterior[2];
    std::string_view prBytes[2]; // the bytes of the row before, when it had some
    bool prDeBytes[2] = {false, false};
    for (long i = 0; i < n; ++i) {
        const data::TextoCelda o = l.textoCrudo(i, cId);
        QString hecho;
        if (!o.crudo) hecho = texto(o.valor);
        const auto [k, nueva] =
            porOrden.agrega(o.crudo ? claveComparada(o.bytes, porOrden.hechas) : claveComparada(hecho, porOrden.hechas));
        ordenDe[size_t(i)] = k;
        if (nueva) {
            ids << (o.crudo ? o.aQString() : hecho);
            bytesDeId.push_back(o.bytes);
            idDeBytes.push_back(o.crudo);
        } else if (!(o.crudo && idDeBytes[size_t(k)] && o.bytes == bytesDeId[size_t(k)])) {
            QString propia = o.crudo ? o.aQString() : hecho;
            if (propia != ids.at(k)) {
                grafiaDe[size_t(i)] = int(grafias.size());
                grafias.push_back(std::move(propia));
            }
        }
        if (f.MuestraImportes)
            for (int k = 0; k < 2; ++k) {
                const int c = k == 0 ? cPrc : cPrv;
                if (l.tipo(i, c) == ado::RowStore::Null) {
                    // Its text is empty: nothing to look up.
                    prAnterior[k].clear();
                    prDeBytes[k] = false;
                    continue;
                }
                const data::TextoCelda t = l.textoCrudo(i, c);
                // The same bytes as the row before: the same budget, already looked at.
                if (t.crudo && prDeBytes[k] && t.bytes == prBytes[k]) continue;
                prBytes[k] = t.bytes, prDeBytes[k] = t.crudo;
                const QString pr = (t.crudo ? t.aQString() : texto(t.valor)).trimmed();
                if (pr == prAnterior[k]) continue;
                prAnterior[k] = pr;
                if (!pr.isEmpty() && !vistosPr.contains(tecla(pr))) {
                    vistosPr.insert(tecla(pr));
                    presupuestos << pr;
                }
            }
    }
    QHash<QString, QString> tecnicos;
    lectura(alFallar,
            [&] { tecnicos = nombres(QStringLiteral("SELECT IdTecnico, Nombre FROM v_ta_tecnicos"), "IDTECNICO"); });
    QHash<QString, Estado> catalogo;
    {
        std::shared_ptr<ado::Recordset> st;
        lectura(alFallar,
                [&] { st = ordenes::Lee(QStringLiteral("SELECT CodigoEstado, Descripcion, Color FROM v_ta_status")); });
        if (st) {
            Lector ls(st);
            const int c = ls.col("CODIGOESTADO"), d = ls.col("DESCRIPCION"), co = ls.col("COLOR");
            for (long i = 0; i < ls.filas(); ++i) {
                const QString k = tecla(ls.t(i, c));
                const QString color = ls.t(i, co);
                if (!catalogo.contains(k))
                    catalogo.insert(k, Estado{ls.t(i, d), color.trimmed().isEmpty() ? QColor() : colorVB(color)});
            }
        }
    }
    EstadosActuales estados;
    estados.deOrden.assign(size_t(ids.size()), -1);
    lectura(alFallar, [&] { estados = estadosActuales(ids, porOrden); });
    QHash<QString, double> importesPr;
    if (!presupuestos.isEmpty())
        lectura(alFallar, [&] {
            PorTramos(QStringLiteral("SELECT IDCOMPROBANTE, IMPORTE FROM V_MV_CPTE WHERE TC IN ('PR', '  PR') AND IDCOMPROBANTE IN ("),
                      QStringLiteral(")"), presupuestos, [&](const Lector& lp) {
                          const int ci = lp.col("IDCOMPROBANTE"), cm = lp.col("IMPORTE");
                          for (long i = 0; i < lp.filas(); ++i) {
                              const QString k = tecla(lp.t(i, ci));
                              if (!importesPr.contains(k)) importesPr.insert(k, lp.numero(i, cm));
                          }
                      });
        });
    std::vector<bool> conTexto(size_t(ids.size()), false); // per order
    const bool busca = !f.Contenido.trimmed().isEmpty();
    if (busca) {
        // The orders whose name, comments, task descriptions or codes, supply descriptions or
        // article codes, or observations contain the text (taken literally, wildcards included).
        const QString p = QStringLiteral("%") + ado::EscapaComodines(f.Contenido) + QStringLiteral("%");
        auto like = [](const QString& col) { return col + QStringLiteral(" LIKE ? ESCAPE '\\'"); };
        const QString sql =
            QStringLiteral("SELECT C.IDCOMPROBANTE FROM V_MV_Cpte C WHERE C.TC IN ('OT', '  OT') AND (") + like("C.NOMBRE") +
            QStringLiteral(" OR ") + like("C.COMENTARIOS") +
            QStringLiteral(" OR EXISTS (SELECT 1 FROM V_MV_CpteTareas T WHERE T.TC = C.TC AND T.IDCOMPROBANTE = "
                           "C.IDCOMPROBANTE AND T.IDCOMPLEMENTO = C.IDCOMPLEMENTO AND (") +
            like("T.DESCRIPCION") + QStringLiteral(" OR ") + like("T.IDTAREA") +
            QStringLiteral(")) OR EXISTS (SELECT 1 FROM V_MV_CpteInsumos I WHERE I.TC = C.TC AND I.IDCOMPROBANTE = "
                           "C.IDCOMPROBANTE AND I.IDCOMPLEMENTO = C.IDCOMPLEMENTO AND (") +
            like("I.DESCRIPCION") + QStringLiteral(" OR ") + like("I.IDARTICULO") +
            QStringLiteral(")) OR EXISTS (SELECT 1 FROM V_MV_CPTE_OBSERV O WHERE O.TC = C.TC AND O.IDCOMPROBANTE = "
                           "C.IDCOMPROBANTE AND O.IDCOMPLEMENTO = C.IDCOMPLEMENTO AND ") +
            like("O.OBSERVACION") + QStringLiteral("))");
        std::shared_ptr<ado::Recordset> rb;
        lectura(alFallar, [&] { rb = ordenes::Lee(sql, {p, p, p, p, p, p, p}); });
        if (rb) {
            Lector lb(rb);
            std::deque<std::string> hechas;
            for (long i = 0; i < lb.filas(); ++i) {
                const int k = porOrden.busca(claveDeCelda(lb, i, 0, hechas));
                if (k >= 0) conTexto[size_t(k)] = true;
            }
        }
    }

    // The texts of an order's row, made when the row is first shown, exported or sorted.
    auto fuente = std::make_shared<FuenteLista>();
    fuente->completa = [l, tecnicos, importesPr, f, cCom, cNom, cMant, cDescMant, cFecha, cIni, cFinEst, cTec, cSerie, cImp,
                        cPrc, cPrv, cDom, cLoc, cOrig, cTcOrig, cCpteOrig, cUsu, cTotRep, cRep, cCada, cFrec, cId,
                        cCompl](const FilaLista& fila) {
        const long i = fila.filaFuente;
        std::vector<QString>& c = fila.celdas;
        c.assign(OT_Columnas, QString());
        c[OT_Orden] = l.t(i, cId) + QLatin1Char(' ') + l.t(i, cCompl);
        c[OT_Asunto] = l.t(i, cCom);
        c[OT_Cliente] = f.OcultaCliente ? QStringLiteral("...") : l.t(i, cNom);
        c[OT_NroMaquina] = l.t(i, cMant);
        c[OT_DescMaquina] = l.t(i, cDescMant);
        c[OT_FhCarga] = l.t(i, cFecha);
        c[OT_FhInicio] = l.t(i, cIni);
        c[OT_FhFin] = l.t(i, cFinEst);
        c[OT_Responsable] = tecnicos.value(tecla(l.t(i, cTec)));
        c[OT_Estado] = textoEstado(fila.icono, fila.aplicado);
        c[OT_CodigoEstado] = fila.codigoEstado;
        c[OT_Serie] = l.t(i, cSerie);
        if (f.MuestraImportes) {
            c[OT_Importe] = alinea15(regional().toString(fila.importe, 'f', 2));
            c[OT_PRCosto] = l.t(i, cPrc);
            c[OT_PRVenta] = l.t(i, cPrv);
            for (auto [nro, celda] : {std::pair{OT_PRCosto, OT_ImportePRC}, std::pair{OT_PRVenta, OT_ImportePRV}}) {
                const QString pr = c[nro].trimmed();
                // A budget's amount reads as the order's beside it, with thousands marks and cents.
                const auto importe = importesPr.constFind(tecla(pr));
                c[celda] = alinea15(pr.isEmpty()                   ? QStringLiteral("0")
                                    : importe == importesPr.cend() ? QString()
                                                                   : base::FormatGrouped(*importe, 2));
            }
        }
        c[OT_Domicilio] = l.t(i, cDom) + QLatin1Char(' ') + l.t(i, cLoc);
        if (f.Agrupar) {
            c[OT_Origen] = l.t(i, cOrig);
            c[OT_Repeticion] = TextoRepeticion(l.v(i, cRep), l.v(i, cTotRep), l.v(i, cCada), l.v(i, cFrec));
        } else {
            c[OT_Origen] = l.t(i, cTcOrig) + QLatin1Char(' ') + l.t(i, cCpteOrig);
        }
        c[OT_Usuario] = l.t(i, cUsu);
    };
    QHash<QString, size_t> indice;
    indice.reserve(n + n / 4);
    r.filas.reserve(size_t(n));
    // The text and colour of each state read, made once per load.
    struct TextoEstado {
        bool hecho = false;
        bool blanco = false;
        QString texto;
        QColor color;
    };
    std::vector<TextoEstado> textosEstado(estados.textos.size());
    TextoColumna tipos(l, cTC), lineas(l, cCompl);
    QString tipoAnterior, tipoClave;
    QString grupoAnterior;
    const QString estadoFiltro = f.CodigoEstado.trimmed();
    for (long i = 0; i < n; ++i) {
        const QString& tc = tipos.de(i);
        const int k = ordenDe[size_t(i)];
        const QString& id = grafiaDe[size_t(i)] < 0 ? ids.at(k) : grafias[size_t(grafiaDe[size_t(i)])];
        const QString& compl_ = lineas.de(i);
        const QString grupo = f.Agrupar ? l.t(i, cCta) + QLatin1Char('/') + l.t(i, cSucCta) : QString();
        if (punto()) return r;
        const QString aplicado = l.nulo(i, cApTc) && l.nulo(i, cApId)
                                     ? QString()
                                     : (l.t(i, cApTc) + QLatin1Char(' ') + l.t(i, cApId)).trimmed();
        const auto siguiente = [&] { grupoAnterior = grupo; };
        if (busca && !conTexto[size_t(k)]) {
            siguiente();
            if (punto()) return r;
            continue;
        }
        const bool finalizada = l.cierto(i, cFin);
        const bool anulada = l.cierto(i, cAnu);
        const int icono = iconoDe(finalizada, aplicado, anulada);
        if (f.Agrupar && grupo.compare(grupoAnterior, Qt::CaseInsensitive) != 0) {
            FilaLista cab;
            cab.cabecera = true;
            cab.clave = u().AlineaDerecha(tc.trimmed(), 4) + QString::number(i + 1);
            cab.celdas.assign(OT_Columnas, QString());
            cab.celdas[OT_Orden] = QLatin1Char('*') + l.t(i, cCta) + QLatin1Char('/') + l.t(i, cSucCta) + QLatin1Char('*');
            cab.celdas[OT_Asunto] = cab.celdas[OT_Cliente] = QStringLiteral("***");
            cab.icono = icono;
            agrega(r, indice, std::move(cab), false);
        }
        if (anulada || l.nulo(i, cAnu)) {
            siguiente();
            if (punto()) return r;
            continue;
        }
        FilaLista fila;
        if (tc != tipoAnterior) tipoAnterior = tc, tipoClave = tipoDeClave(tc);
        fila.clave = claveDe(tipoClave, id, compl_);
        fila.icono = icono;
        fila.fuente = fuente;
        fila.filaFuente = i;
        fila.aplicado = aplicado;
        if (const int e = estados.deOrden[size_t(k)]; e >= 0) {
            const QString& actual = estados.textos[size_t(e)];
            TextoEstado& t = textosEstado[size_t(e)];
            if (!t.hecho) {
                t.hecho = true;
                t.blanco = actual.trimmed().isEmpty();
                const auto c = catalogo.constFind(tecla(actual));
                if (c == catalogo.cend()) t.texto = actual;
                else t.texto = actual.trimmed() + QLatin1Char(' ') + c->descripcion, t.color = c->color;
            }
            fila.codigoEstado = actual;
            if (!t.blanco) {
                fila.codigoEstado = t.texto;
                fila.colorEstado = t.color;
            }
        }
        if (f.MuestraImportes) {
            switch (l.tipo(i, cImp)) {
            case ado::RowStore::Null: break;
            case ado::RowStore::Int:
            case ado::RowStore::Double: fila.importe = l.numero(i, cImp); break;
            default: {
                const QVariant imp = l.v(i, cImp);
                fila.importe = base::IsNullOrEmpty(imp) ? 0.0 : base::CDbl(imp);
            }
            }
        }
        if (f.Agrupar) {
            const QVariant rep = l.v(i, cRep);
            if (!(!base::IsNullOrEmpty(rep) && base::Val(texto(rep)) == 0) && verdadero(l.v(i, cPrin)))
                fila.negritaMaestra = true;
        }
        bool queda = true;
        if (!estadoFiltro.isEmpty()) {
            const QString& celda = fila.codigoEstado;
            const qsizetype blanco = celda.indexOf(QLatin1Char(' '));
            const QString codigo = blanco < 0 ? QString() : celda.left(blanco + 1).trimmed();
            queda = codigo.compare(estadoFiltro, Qt::CaseInsensitive) == 0;
        }
        if (queda) agrega(r, indice, std::move(fila), true);
        siguiente();
        if (punto()) return r;
    }
    punto();
    return r;
}
} // namespace

ResultadoLista CargaOrdenes(const FiltroOrdenes& f, const std::function<bool()>& progreso,
                            const base::ErrorHandler& alFallar) {
    return hastaElFin([&] { return cargaOrdenes(f, progreso, alFallar); });
}

// ---------------------------------------------------------------------------------------------
// Order notes

SentenciaLista ArmaSentenciaNotasPedido(const FiltroNotasPedido& f) {
    SentenciaLista s;
    QString& q = s.sql;
    q = QStringLiteral("SELECT V_MV_Cpte.*, MV_APLICACION.TC AS AP_TC, MV_APLICACION.IDComprobante AS AP_IDCPTE ") +
        QStringLiteral("FROM MV_APLICACION RIGHT OUTER JOIN V_MV_Cpte ON MV_APLICACION.IDComprobante_Origen = "
                       "V_MV_Cpte.IDCOMPROBANTE ") +
        QStringLiteral("AND MV_APLICACION.TCO_ORIGEN = V_MV_Cpte.TC WHERE (V_MV_Cpte.TC IN (N'NP', N'  NP'))");
    if (!f.TodosVendedores && !f.Vendedores.isEmpty()) {
        q += QStringLiteral(" AND (V_mv_Cpte.idvendedor IN (") + data::Marcas(f.Vendedores.size()) + QStringLiteral(") )");
        for (const QString& v : f.Vendedores) s.valores << v;
    }
    switch (f.Opcion) {
    case 0: q += QStringLiteral(" and V_mv_Cpte.Finalizada = 0 AND MV_APLICACION.TC IS NULL "); break;
    case 1: q += QStringLiteral(" and Finalizada = 1 AND MV_APLICACION.TC IS NULL "); break;
    case 2: q += QStringLiteral(" and NOT MV_APLICACION.TC IS NULL "); break;
    default: break;
    }
    if (EsCampoOrdenFecha(f.CampoOrden))
        q += QStringLiteral(" ORDER BY ") + f.CampoOrden.trimmed().toUpper() + QStringLiteral(", V_MV_CPTE.IDCOMPROBANTE");
    return s;
}

namespace {
ResultadoLista cargaNotasPedido(const FiltroNotasPedido& f, const std::function<bool()>& progreso,
                                const base::ErrorHandler& alFallar) {
    ResultadoLista r;
    auto punto = [&] {
        if (progreso && progreso()) r.cancelado = true;
        return r.cancelado;
    };
    if (punto()) return r;
    const SentenciaLista s = ArmaSentenciaNotasPedido(f);
    std::shared_ptr<ado::Recordset> rs;
    lectura(alFallar, [&] { rs = ordenes::Lee(s.sql, s.valores); });
    if (punto() || !rs) return r;
    const Lector l(rs);
    const int cTC = l.col("TC"), cId = l.col("IDCOMPROBANTE"), cCompl = l.col("IDCOMPLEMENTO"), cApTc = l.col("AP_TC"),
              cApId = l.col("AP_IDCPTE"), cFin = l.col("FINALIZADA"), cAnu = l.col("ANULADA"), cCom = l.col("COMENTARIOS"),
              cNom = l.col("NOMBRE"), cFecha = l.col("FECHA"), cIni = l.col("FECHAESTINICIO"),
              cFinEst = l.col("FECHAESTFIN"), cVen = l.col("IDVENDEDOR");
    QHash<QString, QString> vendedores;
    lectura(alFallar,
            [&] { vendedores = nombres(QStringLiteral("SELECT IdVendedor, Nombre FROM v_ta_vendedores"), "IDVENDEDOR"); });
    QHash<QString, size_t> indice;
    for (long i = 0; i < l.filas(); ++i) {
        if (punto()) return r;
        const QVariant anulada = l.v(i, cAnu);
        if (base::IsNullOrEmpty(anulada) || base::CBool(anulada)) {
            if (punto()) return r;
            continue;
        }
        const QString id = l.t(i, cId), compl_ = l.t(i, cCompl);
        const QString aplicado = (l.t(i, cApTc) + QLatin1Char(' ') + l.t(i, cApId)).trimmed();
        const bool finalizada = verdadero(l.v(i, cFin));
        FilaLista fila;
        fila.clave = claveDe(tipoDeClave(l.t(i, cTC)), id, compl_);
        fila.icono = aplicado.isEmpty() ? (finalizada ? 3 : 1) : 2;
        fila.marcada = finalizada;
        std::vector<QString>& c = fila.celdas;
        c.assign(NP_Columnas, QString());
        c[NP_Nota] = id + QLatin1Char(' ') + compl_;
        c[NP_Asunto] = l.t(i, cCom);
        c[NP_Cliente] = l.t(i, cNom);
        c[NP_FhCarga] = l.t(i, cFecha);
        c[NP_FhInicio] = l.t(i, cIni);
        c[NP_FhFin] = l.t(i, cFinEst);
        c[NP_Responsable] = vendedores.value(tecla(l.t(i, cVen)));
        c[NP_Estado] = textoEstado(fila.icono, aplicado);
        const auto it = indice.constFind(fila.clave);
        if (it != indice.cend()) {
            r.filas[it.value()] = std::move(fila);
        } else {
            indice.insert(fila.clave, r.filas.size());
            r.filas.push_back(std::move(fila));
        }
        if (punto()) return r;
    }
    punto();
    return r;
}
} // namespace

ResultadoLista CargaNotasPedido(const FiltroNotasPedido& f, const std::function<bool()>& progreso,
                                const base::ErrorHandler& alFallar) {
    return hastaElFin([&] { return cargaNotasPedido(f, progreso, alFallar); });
}

ClaveOrden PartesClave(const QString& clave) {
    ClaveOrden k;
    k.TC = clave.left(4).trimmed();
    k.Sucursal = clave.mid(4, 4);
    k.Numero = clave.mid(8, 8);
    k.Letra = clave.mid(16, 1);
    k.IdComprobante = clave.mid(4, 13);
    k.IdComplemento = clave.mid(17).trimmed();
    bool entero = false;
    k.IdComplemento.toLongLong(&entero);
    k.valida =
        !k.TC.isEmpty() && k.IdComprobante.size() == 13 && clave.size() > 17 && clave.at(17) == QLatin1Char(' ') && entero;
    return k;
}

// ---------------------------------------------------------------------------------------------
// Model

ModeloListaV::ModeloListaV(QStringList columnas, QObject* parent) : ModeloFilas(std::move(columnas), parent) {}

void ModeloListaV::Carga(std::vector<FilaLista> filas) {
    beginResetModel();
    m_filas = std::move(filas);
    endResetModel();
}

void ModeloListaV::Limpia() { Carga({}); }

void ModeloListaV::Reemplaza(int fila, FilaLista nueva) {
    if (fila < 0 || size_t(fila) >= m_filas.size()) return;
    nueva.marcada = m_filas[size_t(fila)].marcada;
    m_filas[size_t(fila)] = std::move(nueva);
    emit dataChanged(index(fila, 0), index(fila, columnCount() - 1));
}

QVariant ModeloListaV::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= m_filas.size()) return {};
    const FilaLista& f = m_filas[size_t(index.row())];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return f.Celda(c);
    case Qt::CheckStateRole:
        if (c == 0) return f.marcada ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (c == 0) return Icono(f.icono);
        return {};
    case Qt::FontRole: {
        const bool estado = f.colorEstado.isValid() && (c == 0 || c == OT_CodigoEstado);
        const bool maestra = f.negritaMaestra && c >= 1 && c <= 18;
        if (!estado && !maestra) return {};
        QFont fuente;
        fuente.setBold(true);
        return fuente;
    }
    case Qt::ForegroundRole:
        if (f.colorEstado.isValid() && (c == 0 || c == OT_CodigoEstado)) return f.colorEstado;
        return {};
    case Qt::UserRole: return f.clave;
    default: return {};
    }
}

bool ModeloListaV::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
    setMarcada(index.row(), value.toInt() == Qt::Checked);
    return true;
}

void ModeloListaV::sort(int column, Qt::SortOrder order) { ordenaPorTexto(column, order); }

QPixmap ModeloListaV::Icono(int estado) {
    static QHash<int, QPixmap> cache;
    const auto it = cache.constFind(estado);
    if (it != cache.cend()) return it.value();
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor color = estado == 2   ? QColor(0, 150, 60)
                         : estado == 3 ? QColor(90, 90, 90)
                         : estado == 4 ? QColor(200, 30, 30)
                                       : QColor(230, 160, 0);
    g.setBrush(color);
    g.setPen(color.darker(150));
    g.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    g.setPen(QPen(Qt::white, 1.6));
    if (estado == 3) g.drawLine(QPointF(5, 8), QPointF(11, 8));
    else if (estado == 4) {
        g.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        g.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    } else if (estado == 2) {
        g.drawLine(QPointF(5, 8.5), QPointF(7.5, 11));
        g.drawLine(QPointF(7.5, 11), QPointF(11.5, 5.5));
    }
    g.end();
    cache.insert(estado, p);
    return p;
}

} // namespace workorders
