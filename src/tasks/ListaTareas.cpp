#include "tasks/ListaTareas.h"

#include "base/Avisos.h"
#include "data/Cambios.h"
#include "base/Operacion.h"
#include "data/Configuracion.h"

#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/LectorFilas.h"
#include "data/Emisor.h"
#include "data/ModFechas.h"
#include "platform/ado/Ado.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/office/Rtf.h"
#include "tasks/Comun.h"
#include "tasks/ListaTareasComun.h"
#include "workorders/ABM_Varios.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <string_view>
#include <utility>
#include <algorithm>

namespace tasks {

using namespace detalle;

namespace {

const QColor kCian(0, 255, 255);
const QColor kBlanco(255, 255, 255);


// Runs a select once per chunk of the keys (bound values).
void PorTramos(const QString& antes, const QString& despues, const QStringList& claves,
               const std::function<void(const Lector&)>& tramo) {
    const auto abre = [](const QString& sql, const QVariantList& v) { return lee(sql, v); };
    data::PorTramos<Lector>(antes, despues, claves, abre, tramo);
}

QString sinRetornos(QString s) { return s.replace(QLatin1Char('\r'), QLatin1Char(' ')); }
QString textoPlano(const QString& rtf) { return sinRetornos(office::RtfToPlainText(rtf)); }

QColor colorVB(const QString& numero) {
    const qint64 c = qint64(base::Val(numero.trimmed()));
    return data::ColorWindows(c);
}

QString tipoAlineado(const QString& tc) {
    const QString t = tc.trimmed();
    return t.size() < 4 ? QString(4 - t.size(), QLatin1Char(' ')) + t : t;
}


struct Estado {
    QString descripcion;
    QColor color;
};

// The current state of each task line as EstadoActual reads it (the movements come newest first, in
// the order every reader shares): the newest movement of the task line (code and sequence), else of
// the task code while the order has no other line of that code, else of the whole order (blank
// task). Never another line's.
struct EstadosActuales {
    QHash<QString, QString> porLinea, porTarea, porOrden;
    QHash<QString, qint64> lineasPorTarea; // the order's lines of each task code
    QString de(const QString& orden, const QString& tarea, double secuencia) const {
        const QString o = mayus(orden), t = mayus(tarea);
        const QString kt = o + QLatin1Char('|') + t;
        if (secuencia > 0) {
            auto it = porLinea.constFind(kt + QLatin1Char('|') + QString::number(secuencia));
            if (it != porLinea.cend() && !it->isEmpty()) return *it;
        }
        if (lineasPorTarea.value(kt) <= 1) {
            auto it = porTarea.constFind(kt);
            if (it != porTarea.cend() && !it->isEmpty()) return *it;
        }
        return porOrden.value(o);
    }
};

// The movements of the orders given, newest first, added to the states already read.
void leeMovimientos(EstadosActuales& r, const QStringList& ordenes) {
    const auto lee_ = [&](const Lector& l) {
        const int id = l.col("IDCOMPROBANTE"), tarea = l.col("IDTAREA"), sec = l.col("SECUENCIA"), est = l.col("IDESTADO");
        for (long f = 0; f < l.filas(); ++f) {
            const QString estado = l.v(f, est).toString();
            if (estado.trimmed().isEmpty()) continue;
            const QString o = mayus(l.v(f, id).toString()), t = mayus(l.v(f, tarea).toString());
            if (t.isEmpty()) {
                if (!r.porOrden.contains(o)) r.porOrden.insert(o, estado);
                continue;
            }
            const QString kt = o + QLatin1Char('|') + t;
            const QString kl = kt + QLatin1Char('|') + QString::number(l.v(f, sec).toDouble());
            if (!r.porLinea.contains(kl)) r.porLinea.insert(kl, estado);
            if (!r.porTarea.contains(kt)) r.porTarea.insert(kt, estado);
        }
    };
    if (ordenes.isEmpty()) return;
    PorTramos(QStringLiteral("SELECT IDCOMPROBANTE, IDTAREA, SECUENCIA, IDESTADO FROM V_MV_STATUS WHERE TC IN ('OT', '  OT') AND "
                             "IDCOMPROBANTE IN ("),
              QStringLiteral(") ORDER BY IDCOMPROBANTE, ") + ABM_Varios::OrdenMovimientos(), ordenes, lee_);
}

// The movements of the orders given and their lines per task code, added to the states already read.
void leeEstados(EstadosActuales& r, const QStringList& ordenes) {
    const auto lineas = [&](const Lector& l) {
        const int id = l.col("IDCOMPROBANTE"), tarea = l.col("IDTAREA"), n = l.col("N");
        for (long f = 0; f < l.filas(); ++f)
            r.lineasPorTarea.insert(mayus(l.v(f, id).toString()) + QLatin1Char('|') + mayus(l.v(f, tarea).toString()),
                                    l.v(f, n).toLongLong());
    };
    if (ordenes.isEmpty()) return;
    leeMovimientos(r, ordenes);
    PorTramos(QStringLiteral("SELECT IDCOMPROBANTE, IDTAREA, COUNT(*) AS N FROM V_MV_CPTETAREAS WHERE TC IN ('OT', '  OT') "
                             "AND IDCOMPROBANTE IN ("),
              QStringLiteral(") GROUP BY IDCOMPROBANTE, IDTAREA"), ordenes, lineas);
}

// The current states, read when a row first shows its state: the movements of the next few
// hundred orders of the list in one statement, so that painting the first rows of a long list
// reads only theirs.
struct EstadosDeLista {
    QStringList ordenes; // in the list's order
    QHash<QString, int> posicion; // by order (capitals) its place in `ordenes`
    QSet<QString> leidas;
    EstadosActuales estados;
    bool leida(const QString& orden) const { return leidas.contains(mayus(orden)); }
    // Reads the movements of the order and of the next orders of the list not read yet.
    void lee(const QString& orden) {
        const QString o = mayus(orden);
        if (leidas.contains(o)) return;
        QStringList tramo;
        for (int i = posicion.value(o, 0); i < ordenes.size() && tramo.size() < 400; ++i) {
            const QString k = mayus(ordenes.at(i));
            if (leidas.contains(k)) continue;
            leidas.insert(k);
            tramo << ordenes.at(i);
        }
        if (!leidas.contains(o)) leidas.insert(o), tramo << orden;
        try {
            leeEstados(estados, tramo);
        } catch (const base::VbError&) {
            // A state that cannot be read shows empty; the list stays usable.
        }
    }
    // Reads again the movements of the orders given (capitals) that were read: states recorded
    // since. Their lines are as they were, and so are their counts per task code.
    void releeMovimientos(const QStringList& claves) {
        QStringList tramo;
        for (const QString& k : claves)
            if (leidas.contains(k)) {
                const int i = posicion.value(k, -1);
                tramo << (i >= 0 ? ordenes.at(i) : k);
            }
        if (tramo.isEmpty()) return;
        // Read first: a failure (told by the caller) leaves the states shown as they were.
        EstadosActuales nuevos;
        leeMovimientos(nuevos, tramo);
        // Movements are only ever added: every line, task and order that had one has one now, and
        // the newest takes its place.
        for (auto it = nuevos.porLinea.cbegin(); it != nuevos.porLinea.cend(); ++it) estados.porLinea.insert(it.key(), it.value());
        for (auto it = nuevos.porTarea.cbegin(); it != nuevos.porTarea.cend(); ++it) estados.porTarea.insert(it.key(), it.value());
        for (auto it = nuevos.porOrden.cbegin(); it != nuevos.porOrden.cend(); ++it) estados.porOrden.insert(it.key(), it.value());
    }
};

QHash<QString, Estado> catalogoEstados() {
    QHash<QString, Estado> r;
    Lector l(lee(QStringLiteral("SELECT CodigoEstado, Descripcion, Color FROM V_TA_STATUS")));
    const int c = l.col("CodigoEstado"), d = l.col("Descripcion"), co = l.col("Color");
    for (long i = 0; i < l.filas(); ++i) {
        const QString k = mayus(l.t(i, c));
        const QString color = l.t(i, co);
        if (!r.contains(k)) r.insert(k, Estado{l.t(i, d), color.trimmed().isEmpty() ? QColor() : colorVB(color)});
    }
    return r;
}

} // namespace

namespace detalle {

QHash<QString, QString> tecnicos() {
    QHash<QString, QString> r;
    Lector l(lee(QStringLiteral("SELECT IdTecnico, Nombre FROM V_TA_TECNICOS")));
    const int id = l.col("IdTecnico"), nombre = l.col("Nombre");
    for (long i = 0; i < l.filas(); ++i) {
        const QString k = mayus(l.t(i, id));
        if (!r.contains(k)) r.insert(k, l.t(i, nombre));
    }
    return r;
}

QVariant fechaDesde(const QString& t) {
    if (t.trimmed().isEmpty() || !base::IsDate(t.trimmed())) return QVariant();
    return QDateTime(base::CDate(t.trimmed()).date(), QTime(0, 0, 0));
}
QVariant fechaHasta(const QString& t) {
    if (t.trimmed().isEmpty() || !base::IsDate(t.trimmed())) return QVariant();
    return QDateTime(base::CDate(t.trimmed()).date(), QTime(23, 59, 59));
}

// The technicians' IN list of bound values; empty when every technician shows.
QStringList tecnicosDelFiltro(const FiltroTareas& f) {
    QStringList r;
    if (f.TodosTecnicos) return r;
    for (const QString& t : f.Tecnicos)
        if (!t.trimmed().isEmpty()) r << t;
    return r;
}

} // namespace detalle

// The texts of a row, made when the row is first read.
struct FuenteTareas {
    std::function<void(const FilaTarea&)> completa;
    // Reads what the rows' texts still lack from the database (the current states), outside any
    // painting; their texts are then made again.
    std::function<void(const FilaTarea&)> prepara;
    // Reads again the current states of the orders given (capitals) for the rows of this load.
    std::function<void(const QStringList& ordenes)> releeEstados;
    // What the summary grid counts of the row (its type, period date, end, technicians, task code,
    // customer), as one text: the same text before and after a change means the change moved no count.
    std::function<QString(long fila)> firma;
};

const QString& FilaTarea::Celda(int columna) const {
    if (celdas.empty() && fuente && fuente->completa) fuente->completa(*this);
    static const QString vacio;
    return columna >= 0 && size_t(columna) < celdas.size() ? celdas[size_t(columna)] : vacio;
}

const QString& FilaTarea::ClaveOrden() const {
    if (claveOrden.isNull()) claveOrden = mayus(clave.mid(4, 13));
    return claveOrden;
}

QColor FilaTarea::ColorEstado() const {
    if (celdas.empty()) Celda(0);
    return colorEstado;
}

// ---------------------------------------------------------------------------------------------
// Columns

QStringList ColumnasTareas(bool realizadas, const QString& captionMatricula) {
    return {QString(),
            QStringLiteral("Orden Trabajo"),
            realizadas ? QStringLiteral("Fh.Inicio") : QStringLiteral("Fh.Est.Inicio"),
            realizadas ? QStringLiteral("Fh. Fin") : QStringLiteral("Fecha Fin"),
            QStringLiteral("Tarea"),
            QStringLiteral("Descripcion"),
            QStringLiteral("Adicional"),
            QStringLiteral("Responsable"),
            QStringLiteral("Cliente"),
            QStringLiteral("Proyecto"),
            QStringLiteral("ID"),
            QStringLiteral("USUARIO"),
            QStringLiteral("Fh. Pres."),
            QStringLiteral("Fh. Emisión"),
            QStringLiteral("Nro Exp."),
            QStringLiteral("Fh. Entrega"),
            captionMatricula.trimmed(),
            QStringLiteral("Estado"),
            QStringLiteral("Factura"),
            QStringLiteral("Atraso")};
}

QString ClaveColumnaTareas(int columna, const QString& captionMatricula) {
    if (columna == CT_Prioridad) return QStringLiteral("Prioridad");
    return ColumnasTareas(false, captionMatricula).value(columna);
}

int AnchoColumnaTareas(int columna, bool realizadas) {
    static const int anchos[CT_Columnas] = {500, 1800, 1100, 1100, 800,  2000, 3000, 1100, 2000, 2000,
                                            500, 1500, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 550};
    if (columna == CT_Atraso && realizadas) return 1100;
    return columna >= 0 && columna < CT_Columnas ? anchos[columna] : 1100;
}

bool ColumnaEnNegrita(int columna) {
    return (columna >= CT_Orden && columna <= CT_Inicio) || (columna >= CT_Tarea && columna <= CT_Usuario);
}

int PosicionColumnaTareas(int columna) { return columna == CT_Atraso ? 19 : columna + 1; }

// ---------------------------------------------------------------------------------------------
// Statement

QStringList ListaPrioridades(const FiltroTareas& f) {
    QStringList r;
    if (f.Alta) r << QStringLiteral("1");
    if (f.Intermedia) r << QStringLiteral("2");
    if (f.Baja) r << QStringLiteral("3");
    if (f.Otras) r << QStringLiteral("4");
    if (r.isEmpty())
        r = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    return r;
}

int TopTareas(const QString& top) {
    const double n = base::Val(top.trimmed());
    return n >= 1 ? int(std::min(n, 2e9)) : 500;
}

QString OrdenServidor(const FiltroTareas& f) {
    const QString c = mayus(f.CampoOrden);
    const bool inicio = c == QLatin1String("V_MV_CPTETAREAS.FECHAESTINICIO");
    // The end-date header stores the real end; the planned end is accepted as well.
    const bool fin = c == QLatin1String("V_MV_CPTETAREAS.FECHAESTFIN") || c == QLatin1String("V_MV_CPTETAREAS.FECHAREALFIN");
    if (!inicio && !fin) return QString();
    if (f.Opcion == VT_Realizadas)
        return inicio ? QStringLiteral("V_MV_DIARIOS.FECHAINICIO, V_MV_DIARIOS.IDCOMPROBANTE")
                      : QStringLiteral("V_MV_DIARIOS.FECHAFIN, V_MV_DIARIOS.IDCOMPROBANTE");
    if (inicio) return QStringLiteral("V_MV_CPTETAREAS.FECHAESTINICIO, V_MV_CPTETAREAS.IDCOMPROBANTE");
    return c == QLatin1String("V_MV_CPTETAREAS.FECHAESTFIN")
               ? QStringLiteral("V_MV_CPTETAREAS.FECHAESTFIN, V_MV_CPTETAREAS.IDCOMPROBANTE")
               : QStringLiteral("V_MV_CPTETAREAS.FECHAREALFIN, V_MV_CPTETAREAS.IDCOMPROBANTE");
}

SentenciaTareas ArmaSentenciaTareas(const FiltroTareas& f, bool pendientes) {
    SentenciaTareas s;
    const bool realizadas = f.Opcion == VT_Realizadas && !pendientes;
    const QString t = realizadas ? QStringLiteral("V_MV_DIARIOS") : QStringLiteral("V_MV_CpteTareas");
    s.sql = QStringLiteral("SELECT TOP %1 %2.*, V_TA_Tecnicos.Nombre AS Tecnico, V_MV_Cpte.CUENTA AS Cuenta, "
                           "V_MV_Cpte.NOMBRE AS Nombre, V_MV_Cpte.COMENTARIOS AS Comentarios, V_MV_Cpte.MATRICULA "
                           "FROM %2 LEFT OUTER JOIN V_MV_Cpte ON %2.TC = V_MV_Cpte.TC AND %2.IdComprobante = "
                           "V_MV_Cpte.IdComprobante AND %2.IdComplemento = V_MV_Cpte.IdComplemento "
                           "LEFT OUTER JOIN V_TA_Tecnicos ON %2.IdTecnico = V_TA_Tecnicos.IdTecnico "
                           "WHERE (%2.TC IN ('OT', '  OT') AND %2.PRIORIDAD IN (")
                .arg(TopTareas(f.Top))
                .arg(t);
    const QStringList prioridades = ListaPrioridades(f);
    s.sql += data::Marcas(prioridades.size()) + QStringLiteral(")) AND V_MV_Cpte.ANULADA = 0");
    for (const QString& p : prioridades) s.valores << p.toInt();
    // Period (not for the pending statement of the finished-and-pending view).
    if (!pendientes) {
        const QString fecha =
            realizadas ? QStringLiteral("V_MV_DIARIOS.FECHA") : QStringLiteral("V_MV_CpteTareas.FechaEstInicio");
        const QVariant desde = fechaDesde(f.FechaDesde), hasta = fechaHasta(f.FechaHasta);
        if (desde.isValid()) s.sql += QStringLiteral(" AND ") + fecha + QStringLiteral(" >= ?"), s.valores << desde;
        if (hasta.isValid()) s.sql += QStringLiteral(" AND ") + fecha + QStringLiteral(" <= ?"), s.valores << hasta;
    }
    if (!f.Cliente.trimmed().isEmpty()) s.sql += QStringLiteral(" AND V_MV_CPTE.CUENTA = ?"), s.valores << f.Cliente;
    if (!f.Tarea.trimmed().isEmpty())
        s.sql += QStringLiteral(" AND ") + t + QStringLiteral(".IDTAREA = ?"),
            s.valores << u().CodigoFijo(f.Tarea.trimmed(), 4);
    if (!f.Matricula.trimmed().isEmpty())
        s.sql += QStringLiteral(" AND RTRIM(LTRIM(V_MV_CPTE.MATRICULA)) = ?"), s.valores << f.Matricula.trimmed();
    const QStringList tec = tecnicosDelFiltro(f);
    if (!tec.isEmpty()) {
        if (realizadas) {
            s.sql += QStringLiteral(" AND (V_MV_DIARIOS.IDTECNICO IN (") + data::Marcas(tec.size()) + QStringLiteral("))");
            for (const QString& c : tec) s.valores << c;
        } else {
            s.sql += QStringLiteral(" AND (V_MV_CpteTareas.IDTECNICO IN (") + data::Marcas(tec.size()) +
                     QStringLiteral(") OR V_MV_CpteTareas.IDTECNICO2 IN (") + data::Marcas(tec.size()) +
                     QStringLiteral("))");
            for (int k = 0; k < 2; ++k)
                for (const QString& c : tec) s.valores << c;
        }
    }
    if (pendientes) {
        s.sql += QStringLiteral(" AND (V_MV_CpteTareas.FechaRealFin IS NULL) ORDER BY V_MV_CPTETAREAS.FECHAREALFIN, "
                                "V_MV_CPTETAREAS.FechaEstInicio, V_MV_CPTETAREAS.IDCOMPROBANTE");
        return s;
    }
    if (f.Opcion == VT_Pendientes) s.sql += QStringLiteral(" AND (V_MV_CpteTareas.FechaRealFin IS NULL)");
    else if (f.Opcion == VT_Finalizadas || f.Opcion == VT_FinalizadasYPendientes)
        s.sql += QStringLiteral(" AND NOT V_MV_CpteTareas.FechaRealFin IS NULL");
    // The TOP takes the first rows of a defined order, the same ones on every read and engine. With
    // no date column chosen it is the order's and the line's keys: the order in which the embedded
    // engine reads the rows through the order-key index, so the list keeps the rows it always had there.
    const QString orden = OrdenServidor(f);
    s.sql += QStringLiteral(" ORDER BY ") +
             (orden.isEmpty() ? t + QStringLiteral(".IDCOMPROBANTE, ") + t + QStringLiteral(".IDCOMPLEMENTO, ") + t +
                                    QStringLiteral(".ID")
                              : orden);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Load

// What a load keeps to place the worked hours of its orders under their first listed task: those
// of the first rows are read with the list, the rest once the list is painted.
struct HorasPorLeer {
    explicit HorasPorLeer(Lector l) : lista(std::move(l)) {}
    Lector lista;                         // the list's statement
    std::weak_ptr<const FuenteTareas> fuente; // the task rows of this load, while any is left
    std::shared_ptr<const QHash<QString, QString>> nombres;
    QStringList ordenes;              // in the list's order
    QHash<QString, int> porClave;     // by order as the database compares it, its place in `ordenes`
    std::vector<QString> claves;      // per order, the key of `porClave`
    std::vector<int> ordenDe;         // per row of the statement, its order
    std::vector<QString> prefijos;    // the key texts: type right-aligned, order, a blank
    std::vector<int> prefijoDe;       // per row of the statement, its key text
    std::vector<bool> leidas;         // per order: its worked hours are placed
};

namespace {

// The worked hours of some orders: their statement and, per order, its rows in the statement.
struct HorasLeidas {
    std::shared_ptr<Lector> diarios;
    std::shared_ptr<FuenteTareas> fuente;
    std::vector<std::vector<long>> de; // by order
    std::vector<bool> pedidas;         // by order: asked for in this read
};

// Reads the worked hours of the orders `pedidas` (places in h.ordenes): one statement with their
// keys, or every worked-hours record of the orders when they are more than 2,000.
HorasLeidas leeHoras(const HorasPorLeer& h, const std::vector<int>& pedidas) {
    HorasLeidas r;
    r.de.resize(size_t(h.ordenes.size()));
    r.pedidas.assign(size_t(h.ordenes.size()), false);
    for (int k : pedidas) r.pedidas[size_t(k)] = true;
    if (pedidas.empty()) return r;
    const QString sql = QStringLiteral("SELECT ID, TC, IDCOMPROBANTE, FECHA, IDTAREA, DESCRIPCION, OBSERVACIONES, "
                                       "IDTECNICO, USUARIO FROM V_MV_DIARIOS WHERE TC IN ('OT', '  OT')");
    const QString orden = QStringLiteral(" ORDER BY IDCOMPROBANTE, FECHA, ID");
    std::shared_ptr<ado::Recordset> rs;
    if (pedidas.size() > 2000) {
        rs = lee(sql + orden);
    } else {
        QVariantList valores;
        valores.reserve(qsizetype(pedidas.size()));
        for (int k : pedidas) valores << h.ordenes.at(k);
        // One statement: the keys of up to 2,000 orders.
        rs = lee(sql + QStringLiteral(" AND IDCOMPROBANTE IN (") + data::Marcas(qsizetype(pedidas.size())) +
                     QStringLiteral(")") + orden,
                 valores);
    }
    r.diarios = std::make_shared<Lector>(rs);
    const Lector& d = *r.diarios;
    const int dId = d.col("IDCOMPROBANTE");
    std::string_view anterior; // the records come by order: the order before is looked up once
    int kAnterior = -2;
    for (long i = 0; i < d.filas(); ++i) {
        const data::TextoCelda o = d.textoCrudo(i, dId);
        int k = o.crudo && kAnterior > -2 && o.bytes == anterior ? kAnterior : h.porClave.value(mayus(o.aQString()), -1);
        anterior = o.bytes, kAnterior = o.crudo ? k : -2;
        if (k >= 0 && r.pedidas[size_t(k)] && !h.leidas[size_t(k)]) r.de[size_t(k)].push_back(i);
    }
    r.fuente = std::make_shared<FuenteTareas>();
    r.fuente->completa = [l = h.lista, diarios = r.diarios, nombres = h.nombres](const FilaTarea& fila) {
        const Lector& d = *diarios;
        const long i = fila.filaFuente;
        std::vector<QString>& c = fila.celdas;
        c.assign(CT_Columnas, QString());
        c[CT_Orden] = tipoAlineado(d.t(i, d.col("TC"))) + d.t(i, d.col("IDCOMPROBANTE"));
        c[CT_Inicio] = d.t(i, d.col("FECHA"));
        c[CT_Tarea] = d.t(i, d.col("IDTAREA"));
        c[CT_Descripcion] = sinRetornos(d.t(i, d.col("DESCRIPCION")));
        c[CT_Adicional] = textoPlano(d.t(i, d.col("OBSERVACIONES")));
        c[CT_Responsable] = nombres->value(mayus(d.t(i, d.col("IDTECNICO"))));
        c[CT_Cliente] = l.t(fila.filaPadre, l.col("NOMBRE"));
        c[CT_Proyecto] = c[CT_Descripcion];
        c[CT_ID] = d.t(i, d.col("ID"));
        c[CT_Usuario] = d.t(i, d.col("USUARIO"));
    };
    return r;
}

// Below row `i` of the statement (a task), the worked hours of its order the first time the order
// is met, when they were read in `leidas`.
void agregaHoras(HorasPorLeer& h, const HorasLeidas& leidas, long i, std::vector<FilaTarea>& filas) {
    const size_t k = size_t(h.ordenDe[size_t(i)]);
    if (h.leidas[k] || !leidas.pedidas[k]) return;
    h.leidas[k] = true;
    const QString& prefijo = h.prefijos[size_t(h.prefijoDe[size_t(i)])];
    const int dID = leidas.diarios->col("ID");
    for (long d : leidas.de[k]) {
        FilaTarea& hora = filas.emplace_back();
        hora.tipo = TipoFila::Diario;
        hora.horasOrden = true;
        hora.id = leidas.diarios->t(d, dID);
        hora.clave = prefijo + hora.id;
        hora.claveOrden = h.claves[k];
        hora.prioridad = 0;
        hora.fuente = leidas.fuente;
        hora.filaFuente = d;
        hora.filaPadre = i;
    }
}

ResultadoTareas carga(const FiltroTareas& f, const QDateTime& ahora, const std::function<bool()>& progreso,
                      bool pendientes, int horasPrimerasFilas, const SentenciaTareas* propia = nullptr) {
    ResultadoTareas r;
    auto punto = [&] {
        if (progreso && progreso()) r.cancelado = true;
        return r.cancelado;
    };
    if (punto()) return r;
    const bool realizadas = f.Opcion == VT_Realizadas && !pendientes;
    const SentenciaTareas s = propia ? *propia : ArmaSentenciaTareas(f, pendientes);
    const Lector l(lee(s.sql, s.valores));
    if (punto()) return r;
    const long n = l.filas();
    const int cTC = l.col("TC"), cId = l.col("IDCOMPROBANTE"), cCompl = l.col("IDCOMPLEMENTO"), cID = l.col("ID"),
              cPri = l.col("PRIORIDAD"), cTarea = l.col("IDTAREA"), cSec = l.col("SECUENCIA");

    // Each row's order. The orders are told apart as the database compares them (trimmed, any
    // case), in the order they are first listed; the texts of an order are made once, not per row.
    auto horas = std::make_shared<HorasPorLeer>(l);
    HorasPorLeer& h = *horas;
    h.ordenDe.resize(size_t(std::max(0L, n)));
    h.prefijoDe.resize(h.ordenDe.size());
    {
        std::vector<int> ordenDelPrefijo, siguiente; // per key text: its order, the order's next one
        std::vector<int> primero;                    // per order: its first key text
        std::string_view anterior, tcAnterior;       // lists sorted by order repeat it row after row
        int pAnterior = -1;
        // A list of many orders would otherwise rehash its index of orders again and again.
        h.porClave.reserve(qsizetype(std::max(0L, n)));
        for (long i = 0; i < n; ++i) {
            const data::TextoCelda o = l.textoCrudo(i, cId), tc = l.textoCrudo(i, cTC);
            const bool crudos = o.crudo && tc.crudo;
            int p = crudos && pAnterior >= 0 && o.bytes == anterior && tc.bytes == tcAnterior ? pAnterior : -1;
            if (p < 0) {
                const QString orden = o.aQString();
                const QString clave = mayus(orden);
                // Looked up and, when new, added with one hashing of its key.
                const qsizetype antes = h.porClave.size();
                int& lugar = h.porClave[clave];
                if (h.porClave.size() != antes) {
                    lugar = int(h.ordenes.size());
                    h.ordenes << orden;
                    h.claves.push_back(clave);
                    primero.push_back(-1);
                }
                const int k = lugar;
                // A spelling of the order and its type met before keeps its key text.
                const QString prefijo = tipoAlineado(tc.aQString()) + orden + QLatin1Char(' ');
                for (int c = primero[size_t(k)]; c >= 0 && p < 0; c = siguiente[size_t(c)])
                    if (h.prefijos[size_t(c)] == prefijo) p = c;
                if (p < 0) {
                    p = int(h.prefijos.size());
                    h.prefijos.push_back(prefijo);
                    ordenDelPrefijo.push_back(k);
                    siguiente.push_back(primero[size_t(k)]);
                    primero[size_t(k)] = p;
                }
            }
            anterior = o.bytes, tcAnterior = tc.bytes, pAnterior = crudos ? p : -1;
            h.prefijoDe[size_t(i)] = p;
            h.ordenDe[size_t(i)] = ordenDelPrefijo[size_t(p)];
        }
    }
    h.leidas.assign(size_t(h.ordenes.size()), false);
    const auto nombres = std::make_shared<QHash<QString, QString>>(tecnicos());
    h.nombres = nombres;
    const auto catalogo = std::make_shared<QHash<QString, Estado>>(catalogoEstados());
    const auto estados = std::make_shared<EstadosDeLista>();
    if (!realizadas) {
        estados->ordenes = h.ordenes;
        estados->posicion = h.porClave;
    }
    if (punto()) return r;

    // The orders' worked hours, shown once under the first listed task of each order: every order's
    // now, or those of the first rows now and the rest once the list is painted.
    const bool conHoras = !realizadas && !pendientes && n > 0;
    HorasLeidas leidas;
    if (conHoras) {
        std::vector<int> primeras;
        if (horasPrimerasFilas < 0) {
            primeras.resize(size_t(h.ordenes.size()));
            std::iota(primeras.begin(), primeras.end(), 0);
        } else {
            std::vector<bool> vista(size_t(h.ordenes.size()), false);
            for (long i = 0; i < std::min<long>(n, horasPrimerasFilas); ++i) {
                const int k = h.ordenDe[size_t(i)];
                if (!vista[size_t(k)]) vista[size_t(k)] = true, primeras.push_back(k);
            }
        }
        leidas = leeHoras(h, primeras);
    }

    auto fuente = std::make_shared<FuenteTareas>();
    const long ahoraDias = ahora.date().toJulianDay();
    fuente->completa = [l, realizadas, nombres, catalogo, estados, ahora, ahoraDias, cTC, cId, cCompl, cID, cTarea,
                        cSec](const FilaTarea& fila) {
        const long i = fila.filaFuente;
        std::vector<QString>& c = fila.celdas;
        c.assign(CT_Columnas, QString());
        c[CT_Prioridad] = QString(100, QLatin1Char(' ')) + l.t(i, l.col("PRIORIDAD"));
        c[CT_Orden] = l.t(i, cId) + QLatin1Char(' ') + l.t(i, cCompl);
        c[CT_Inicio] = l.t(i, l.col(realizadas ? "FECHAINICIO" : "FECHAESTINICIO"));
        c[CT_Fin] = l.t(i, l.col(realizadas ? "FECHAFIN" : "FECHAREALFIN"));
        c[CT_Tarea] = l.t(i, cTarea);
        c[CT_Descripcion] = sinRetornos(l.t(i, l.col("DESCRIPCION")));
        c[CT_Adicional] = textoPlano(l.t(i, l.col(realizadas ? "OBSERVACIONES" : "DESCRIPCIONADICIONAL")));
        QString resp = l.t(i, l.col("TECNICO"));
        const QString t2 = l.t(i, l.col("IDTECNICO2")).trimmed();
        if (resp.trimmed().isEmpty()) resp = nombres->value(mayus(t2));
        else if (!realizadas && !t2.isEmpty()) resp += QStringLiteral(" y ") + nombres->value(mayus(t2));
        c[CT_Responsable] = resp;
        c[CT_Cliente] = l.t(i, l.col("NOMBRE"));
        c[CT_Proyecto] = sinRetornos(l.t(i, l.col("COMENTARIOS")));
        c[CT_ID] = l.t(i, cID);
        c[CT_Usuario] = l.t(i, l.col("USUARIO"));
        c[CT_FhPres] = l.t(i, l.col("FHPRESENTACION"));
        c[CT_FhEmision] = l.t(i, l.col("FHEMISION"));
        c[CT_NroExp] = l.t(i, l.col("NROEXP"));
        c[CT_FhEntrega] = l.t(i, l.col("FHENTREGA"));
        c[CT_Matricula] = l.t(i, l.col("MATRICULA"));
        if (realizadas) return;
        const QString orden = l.v(i, cId).toString();
        // A row painted before its order's movements are read shows its state once they are.
        fila.estadoPendiente = !estados->leida(orden);
        const QString codigo =
            fila.estadoPendiente ? QString() : estados->estados.de(orden, l.t(i, cTarea), l.v(i, cSec).toDouble()).trimmed();
        if (!codigo.isEmpty()) {
            const auto e = catalogo->constFind(mayus(codigo));
            if (e != catalogo->cend()) {
                c[CT_Estado] = codigo + QLatin1Char(' ') + e->descripcion;
                fila.colorEstado = e->color;
            } else {
                c[CT_Estado] = codigo;
            }
        }
        c[CT_Factura] = l.t(i, l.col("NROFACTURA"));
        const QVariant inicio = l.v(i, l.col("FECHAESTINICIO"));
        QDateTime di;
        if (!base::IsNullOrEmpty(inicio)) {
            try {
                di = base::CDate(inicio);
            } catch (...) {
            }
        }
        c[CT_Atraso] = di.isValid() && di < ahora
                           ? u().AlineaDerecha(QString::number(ahoraDias - di.date().toJulianDay()), 4)
                           : QStringLiteral("    0");
        (void)cTC;
    };
    fuente->firma = [l, realizadas, cTC, cTarea](long i) {
        QString r = l.t(i, cTC).trimmed() + QLatin1Char('|') + l.t(i, l.col("CUENTA")) + QLatin1Char('|') +
                    l.t(i, l.col("NOMBRE"));
        if (realizadas) return r;
        for (const char* c : {"FECHAESTINICIO", "FECHAREALFIN", "IDTECNICO", "IDTECNICO2"})
            r += QLatin1Char('|') + l.t(i, l.col(c)).trimmed().toUpper();
        return r + QLatin1Char('|') + l.t(i, cTarea).trimmed().toUpper();
    };
    if (!realizadas) fuente->releeEstados = [estados](const QStringList& ordenes) { estados->releeMovimientos(ordenes); };
    fuente->prepara = [l, estados, cId](const FilaTarea& fila) {
        estados->lee(l.v(fila.filaFuente, cId).toString());
        fila.celdas.clear();
        fila.colorEstado = QColor();
        fila.estadoPendiente = false;
    };
    // The first orders of the list are read now, so that the first rows show complete. Rows read
    // again (a statement of its own) have theirs read once it is known that they take their places.
    if (!realizadas && !h.ordenes.isEmpty() && !propia) estados->lee(h.ordenes.first());
    // Room for the worked-hours rows as well: a list of a hundred thousand rows is not moved when
    // they come in.
    r.filas.reserve(size_t(n) + size_t(leidas.diarios ? leidas.diarios->filas() : 0));
    h.fuente = fuente;
    if (conHoras && horasPrimerasFilas >= 0) r.horasPorLeer = horas;
    for (long i = 0; i < n; ++i) {
        if ((i & 255) == 0 && punto()) return r;
        FilaTarea& fila = r.filas.emplace_back();
        fila.tipo = realizadas ? TipoFila::Diario : TipoFila::Tarea;
        fila.id = l.t(i, cID);
        fila.clave = h.prefijos[size_t(h.prefijoDe[size_t(i)])] + fila.id;
        fila.claveOrden = h.claves[size_t(h.ordenDe[size_t(i)])];
        const QVariant pri = l.v(i, cPri);
        fila.prioridad = base::IsNullOrEmpty(pri) ? 2 : int(pri.toDouble());
        fila.fuente = fuente;
        fila.filaFuente = i;
        if (conHoras) agregaHoras(h, leidas, i, r.filas);
    }
    punto();
    return r;
}

} // namespace

ResultadoTareas CargaTareas(const FiltroTareas& f, const QDateTime& ahora, const std::function<bool()>& progreso,
                            int horasPrimerasFilas) {
    return carga(f, ahora, progreso, false, horasPrimerasFilas);
}

ResultadoTareas CargaPendientes(const FiltroTareas& f, const QDateTime& ahora, const std::function<bool()>& progreso) {
    return carga(f, ahora, progreso, true, -1);
}

// ---------------------------------------------------------------------------------------------
// Model

ModeloListaTareas::ModeloListaTareas(QObject* parent)
    : ModeloFilas(ColumnasTareas(false, QStringLiteral("Matricula:")), parent) {}

void ModeloListaTareas::setColumnas(const QStringList& columnas) {
    beginResetModel();
    m_columnas = columnas;
    endResetModel();
}

void ModeloListaTareas::Carga(std::vector<FilaTarea> filas, bool realizadas) {
    beginResetModel();
    m_pendientes.clear();
    const bool liberar = m_anteriores.empty() && m_filas.size() > 1000;
    if (liberar) m_anteriores = std::exchange(m_filas, std::move(filas));
    else m_filas = std::move(filas);
    m_realizadas = realizadas;
    endResetModel();
    if (liberar) base::Operacion::AlTerminar([this] { std::vector<FilaTarea>().swap(m_anteriores); }, this);
}

void ModeloListaTareas::CompletaHoras(HorasPorLeer& h) {
    // Hours go only below rows of their own load; with none of them left there is nothing to place.
    const std::shared_ptr<const FuenteTareas> fuente = h.fuente.lock();
    if (!fuente) return;
    std::vector<int> faltan;
    for (size_t k = 0; k < h.leidas.size(); ++k)
        if (!h.leidas[k]) faltan.push_back(int(k));
    if (faltan.empty()) return;
    const HorasLeidas leidas = leeHoras(h, faltan);
    // The rows as they stand (marks, states read) with the hours placed below each order's first
    // task; every row keeps its place relative to the others.
    std::vector<FilaTarea> filas;
    filas.reserve(m_filas.size() + size_t(leidas.diarios ? leidas.diarios->filas() : 0));
    std::vector<int> nueva(m_filas.size());
    for (size_t i = 0; i < m_filas.size(); ++i) {
        nueva[i] = int(filas.size());
        FilaTarea& f = filas.emplace_back(std::move(m_filas[i]));
        if (f.fuente == fuente && !f.horasOrden && f.filaFuente >= 0)
            agregaHoras(h, leidas, f.filaFuente, filas);
    }
    std::fill(h.leidas.begin(), h.leidas.end(), true);
    if (filas.size() == m_filas.size()) {
        m_filas = std::move(filas);
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_filas = std::move(filas);
    MuevePersistentes(nueva);
    QSet<int> pendientes;
    for (int i : std::as_const(m_pendientes))
        if (i >= 0 && size_t(i) < nueva.size()) pendientes.insert(nueva[size_t(i)]);
    m_pendientes = pendientes;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::pair<int, int> ModeloListaTareas::ColumnasDistintas(const FilaTarea& antes, const FilaTarea& ahora) const {
    const int ultima = columnCount() - 1;
    antes.Celda(0);
    ahora.Celda(0);
    // A state not read yet on either side, or a row of another kind: all of it.
    if (antes.estadoPendiente || ahora.estadoPendiente || antes.horasOrden != ahora.horasOrden || antes.tipo != ahora.tipo)
        return {0, ultima};
    int desde = -1, hasta = -1;
    for (int c = 0; c <= ultima; ++c) {
        bool distinta = antes.Celda(c) != ahora.Celda(c);
        if (c == 0) distinta = distinta || antes.prioridad != ahora.prioridad || antes.marcada != ahora.marcada;
        // The state's colour paints its cell, and with it its bold font.
        if (c == CT_Estado) distinta = distinta || antes.ColorEstado() != ahora.ColorEstado();
        if (!distinta) continue;
        if (desde < 0) desde = c;
        hasta = c;
    }
    return {desde, hasta};
}

Relectura ModeloListaTareas::ReleeFilas(const FiltroTareas& f, const QDateTime& ahora, const FilasNombradas& n,
                                        HorasPorLeer* pendientes) {
    Relectura r;
    const bool realizadas = f.Opcion == VT_Realizadas;
    if (f.Opcion == VT_FinalizadasYPendientes || realizadas != m_realizadas) return r;
    const TipoFila tipo = realizadas ? TipoFila::Diario : TipoFila::Tarea;
    QSet<QString> ids, diarios, ordenes, nombradas;
    for (const QString& k : realizadas ? n.diarios : n.tareas) ids.insert(mayus(k));
    if (!realizadas)
        for (const QString& k : n.diarios) diarios.insert(mayus(k));
    for (const QString& k : n.ordenes) ordenes.insert(mayus(k)), nombradas.insert(mayus(k));
    // The orders of the records named, as listed.
    QSet<QString> idsListados, diariosListados, ordenesListadas;
    for (const FilaTarea& x : m_filas) {
        if (x.horasOrden) {
            if (!diarios.isEmpty() && diarios.contains(mayus(x.id)))
                ordenes.insert(x.ClaveOrden()), diariosListados.insert(mayus(x.id));
            continue;
        }
        if (!nombradas.isEmpty() && nombradas.contains(x.ClaveOrden())) ordenesListadas.insert(x.ClaveOrden());
        if (!ids.isEmpty() && x.tipo == tipo && ids.contains(mayus(x.id)))
            ordenes.insert(x.ClaveOrden()), idsListados.insert(mayus(x.id));
    }
    const auto numeros = [](const QSet<QString>& claves) {
        QVariantList v;
        for (const QString& k : claves) {
            bool ok = false;
            const qlonglong x = k.toLongLong(&ok);
            if (ok) v << x;
        }
        return v;
    };
    // Worked hours named that the list does not show: their orders, from the table.
    QSet<QString> faltan;
    for (const QString& d : std::as_const(diarios))
        if (!diariosListados.contains(d)) faltan.insert(d);
    if (const QVariantList v = numeros(faltan); !v.isEmpty()) {
        Lector l(lee(QStringLiteral("SELECT IDCOMPROBANTE FROM V_MV_DIARIOS WHERE ID IN (") + data::Marcas(v.size()) +
                         QStringLiteral(")"),
                     v));
        for (long i = 0; i < l.filas(); ++i) ordenes.insert(mayus(l.t(i, 0)));
    }
    bool resumenIgual = !realizadas && diarios.isEmpty() && idsListados.size() == ids.size();
    for (const QString& o : std::as_const(nombradas))
        if (!ordenesListadas.contains(o)) resumenIgual = false;
    if (ordenes.isEmpty() && ids.isEmpty()) {
        r.hecha = true;
        r.resumenIgual = resumenIgual;
        return r;
    }

    // The list's own statement, restricted to the records named and their orders.
    SentenciaTareas s = ArmaSentenciaTareas(f);
    const QString t = realizadas ? QStringLiteral("V_MV_DIARIOS") : QStringLiteral("V_MV_CpteTareas");
    QStringList partes;
    QVariantList valores;
    if (const QVariantList v = numeros(ids); !v.isEmpty())
        partes << t + QStringLiteral(".ID IN (") + data::Marcas(v.size()) + QStringLiteral(")"), valores += v;
    if (!ordenes.isEmpty()) {
        partes << t + QStringLiteral(".IDCOMPROBANTE IN (") + data::Marcas(ordenes.size()) + QStringLiteral(")");
        for (const QString& o : std::as_const(ordenes)) valores << o;
    }
    const qsizetype donde = s.sql.lastIndexOf(QLatin1String(" ORDER BY "));
    if (partes.isEmpty() || donde < 0) return r;
    s.sql.insert(donde, QStringLiteral(" AND (") + partes.join(QStringLiteral(" OR ")) + QStringLiteral(")"));
    s.valores += valores; // the order has no marks of its own
    ResultadoTareas nuevas = carga(f, ahora, {}, false, -1, &s);
    r.filas = int(nuevas.filas.size());

    // The listed rows of the orders read, told once: the passes below go over every row of the list.
    std::vector<char> leida(m_filas.size());
    for (size_t i = 0; i < m_filas.size(); ++i) leida[i] = ordenes.contains(m_filas[i].ClaveOrden());
    QHash<QString, int> nuevaPorId; // the lines read, by ID
    QHash<QString, std::vector<int>> horasNuevas; // the worked hours read, by order
    for (int i = 0; i < int(nuevas.filas.size()); ++i) {
        const FilaTarea& y = nuevas.filas[size_t(i)];
        if (y.horasOrden) horasNuevas[y.ClaveOrden()].push_back(i);
        else nuevaPorId.insert(mayus(y.id), i);
    }
    long principales = 0;
    for (const FilaTarea& x : m_filas)
        if (!x.horasOrden) ++principales;
    const bool llena = principales >= TopTareas(f.Top);
    const bool porFecha = !OrdenServidor(f).isEmpty();
    QSet<QString> viejas;
    QHash<QString, QStringList> horasViejas; // the worked hours listed, by order
    bool quitadas = false;
    for (size_t i = 0; i < m_filas.size(); ++i) {
        if (!leida[i]) continue;
        const FilaTarea& x = m_filas[i];
        const QString& o = x.ClaveOrden();
        if (x.horasOrden) {
            horasViejas[o] << mayus(x.id);
            continue;
        }
        viejas.insert(mayus(x.id));
        const auto it = nuevaPorId.constFind(mayus(x.id));
        if (it == nuevaPorId.cend()) {
            quitadas = true;
            continue;
        }
        const FilaTarea& y = nuevas.filas[size_t(*it)];
        // A row keeps its place only when its place in the server's order is the same.
        if (x.Celda(CT_Orden) != y.Celda(CT_Orden)) return r;
        if (porFecha && (x.Celda(CT_Inicio) != y.Celda(CT_Inicio) || x.Celda(CT_Fin) != y.Celda(CT_Fin))) return r;
        if (!x.fuente || !x.fuente->firma || !y.fuente || !y.fuente->firma ||
            x.fuente->firma(x.filaFuente) != y.fuente->firma(y.filaFuente))
            resumenIgual = false;
    }
    // A row that now belongs and was not listed: only a reload knows its place among the others.
    for (auto it = nuevaPorId.cbegin(); it != nuevaPorId.cend(); ++it)
        if (!viejas.contains(it.key())) return r;
    // A row that left a full list lets in one that a reload would read.
    if (quitadas && llena) return r;
    // The rows read take their places: their orders' states now, in one statement. A text made
    // before (the comparisons above) is made again with them.
    for (const FilaTarea& y : nuevas.filas)
        if (!y.horasOrden && y.fuente && y.fuente->prepara) {
            y.fuente->prepara(y);
            break;
        }
    for (const FilaTarea& y : nuevas.filas)
        if (y.estadoPendiente) y.celdas.clear(), y.estadoPendiente = false;
    for (auto it = horasNuevas.cbegin(); it != horasNuevas.cend(); ++it) {
        QStringList k;
        for (int i : it.value()) k << mayus(nuevas.filas[size_t(i)].id);
        if (k != horasViejas.value(it.key())) resumenIgual = false;
    }
    for (auto it = horasViejas.cbegin(); it != horasViejas.cend(); ++it)
        if (!horasNuevas.contains(it.key())) resumenIgual = false;
    r.resumenIgual = resumenIgual && !quitadas;

    // The rows in their places: the lines read over the listed ones, each order's worked hours
    // below its first listed line, the marks and the selection kept.
    QHash<QString, int> viejaHora; // by order and ID, the worked-hours row listed
    for (size_t i = 0; i < m_filas.size(); ++i)
        if (m_filas[i].horasOrden && leida[i])
            viejaHora.insert(m_filas[i].ClaveOrden() + QLatin1Char('|') + mayus(m_filas[i].id), int(i));
    // Where each row goes, before any row is moved: a row of an order not read stays, a listed
    // line read is the line read (its mark kept), its order's worked hours read right below it.
    struct Origen {
        int vieja; // the listed row, or -1
        int leida; // the row read, or -1 (the listed row as it is)
    };
    std::vector<Origen> plan;
    plan.reserve(m_filas.size() + nuevas.filas.size());
    std::vector<int> nueva(m_filas.size(), -1);
    QSet<QString> conHoras;
    for (size_t i = 0; i < m_filas.size(); ++i) {
        const FilaTarea& x = m_filas[i];
        if (!leida[i]) {
            nueva[i] = int(plan.size());
            plan.push_back({int(i), -1});
            continue;
        }
        if (x.horasOrden) continue;
        const auto it = nuevaPorId.constFind(mayus(x.id));
        if (it == nuevaPorId.cend()) continue; // no longer belongs
        const QString& o = x.ClaveOrden();
        nueva[i] = int(plan.size());
        plan.push_back({int(i), *it});
        if (conHoras.contains(o)) continue;
        conHoras.insert(o);
        for (int h : horasNuevas.value(o)) {
            const int vieja = viejaHora.value(o + QLatin1Char('|') + mayus(nuevas.filas[size_t(h)].id), -1);
            if (vieja >= 0) nueva[size_t(vieja)] = int(plan.size());
            plan.push_back({vieja, h});
        }
    }
    if (pendientes)
        for (const QString& o : std::as_const(ordenes)) {
            const int k = pendientes->porClave.value(o, -1);
            if (k >= 0 && size_t(k) < pendientes->leidas.size()) pendientes->leidas[size_t(k)] = true;
        }
    r.hecha = true;
    // Every row where it was (the usual case: the rows named read over themselves): the rows read
    // take the places of the listed ones, and only they are shown again; the view keeps its layout
    // and repaints those rows alone. Each is told changed in the columns that show differently now
    // (a line whose state alone changed repaints its state cell); a row that shows the same is not.
    bool enSuLugar = plan.size() == m_filas.size();
    for (size_t k = 0; enSuLugar && k < nueva.size(); ++k) enSuLugar = nueva[k] == int(k);
    if (enSuLugar) {
        std::vector<std::pair<int, std::pair<int, int>>> cambiadas;
        for (size_t k = 0; k < plan.size(); ++k) {
            if (plan[k].leida < 0) continue;
            FilaTarea& y = nuevas.filas[size_t(plan[k].leida)];
            y.marcada = m_filas[k].marcada;
            const auto columnas = ColumnasDistintas(m_filas[k], y);
            m_filas[k] = std::move(y);
            if (columnas.first >= 0) cambiadas.push_back({int(k), columnas});
        }
        for (const auto& [fila, columnas] : cambiadas)
            emit dataChanged(index(fila, columnas.first), index(fila, columnas.second));
        return r;
    }
    std::vector<FilaTarea> filas;
    filas.reserve(plan.size());
    for (const Origen& o : plan) {
        if (o.leida < 0) {
            filas.push_back(std::move(m_filas[size_t(o.vieja)]));
            continue;
        }
        FilaTarea& y = filas.emplace_back(std::move(nuevas.filas[size_t(o.leida)]));
        if (o.vieja >= 0) y.marcada = m_filas[size_t(o.vieja)].marcada;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_filas = std::move(filas);
    MuevePersistentes(nueva);
    QSet<int> estados;
    for (int i : std::as_const(m_pendientes))
        if (i >= 0 && size_t(i) < nueva.size() && nueva[size_t(i)] >= 0) estados.insert(nueva[size_t(i)]);
    m_pendientes = estados;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return r;
}

void ModeloListaTareas::ReleeEstados(const QSet<QString>& ordenes) {
    if (ordenes.isEmpty() || m_realizadas) return;
    std::vector<size_t> filas;
    std::vector<std::pair<const FuenteTareas*, QStringList>> porFuente; // the rows of a load share one
    // A command names an order or a few: compared as they are, not hashed once per listed row.
    const QStringList nombradas = ordenes.values();
    const auto nombrada = [&](const QString& o) {
        return nombradas.size() > 8 ? ordenes.contains(o) : nombradas.contains(o);
    };
    for (size_t i = 0; i < m_filas.size(); ++i) {
        const FilaTarea& x = m_filas[i];
        if (x.horasOrden || x.tipo != TipoFila::Tarea || !x.fuente || !x.fuente->releeEstados) continue;
        if (!nombrada(x.ClaveOrden())) continue;
        filas.push_back(i);
        auto it = std::find_if(porFuente.begin(), porFuente.end(), [&](const auto& e) { return e.first == x.fuente.get(); });
        if (it == porFuente.end()) it = porFuente.insert(porFuente.end(), {x.fuente.get(), {}});
        if (!it->second.contains(x.ClaveOrden())) it->second << x.ClaveOrden();
    }
    for (const auto& [fuente, claves] : porFuente) fuente->releeEstados(claves);
    // The rows' texts made again; a row shown differently now repaints the columns that changed.
    for (size_t i : filas) {
        FilaTarea& x = m_filas[i];
        if (x.celdas.empty() || x.estadoPendiente) continue; // made from the states read when shown
        FilaTarea antes;
        antes.tipo = x.tipo;
        antes.prioridad = x.prioridad;
        antes.marcada = x.marcada;
        antes.celdas = std::move(x.celdas);
        antes.colorEstado = x.colorEstado;
        x.celdas.clear();
        x.colorEstado = QColor();
        const auto columnas = ColumnasDistintas(antes, x);
        if (columnas.first >= 0) emit dataChanged(index(int(i), columnas.first), index(int(i), columnas.second));
    }
}

void ModeloListaTareas::Agrega(std::vector<FilaTarea> filas) {
    if (filas.empty()) return;
    beginInsertRows(QModelIndex(), int(m_filas.size()), int(m_filas.size() + filas.size()) - 1);
    for (FilaTarea& f : filas) m_filas.push_back(std::move(f));
    endInsertRows();
}

void ModeloListaTareas::Limpia() { Carga({}, m_realizadas); }

void ModeloListaTareas::pide(int fila) const {
    // The database is not read while the view paints: the states are read on the next turn of
    // the event loop and the rows shown again.
    if (m_pendientes.isEmpty())
        base::Operacion::AlTerminar([this] { const_cast<ModeloListaTareas*>(this)->leePendientes(); },
                                    const_cast<ModeloListaTareas*>(this));
    m_pendientes.insert(fila);
}

void ModeloListaTareas::leePendientes() {
    const QSet<int> filas = std::exchange(m_pendientes, {});
    int desde = -1, hasta = -1;
    for (int i : filas) {
        if (i < 0 || size_t(i) >= m_filas.size()) continue;
        const FilaTarea& f = m_filas[size_t(i)];
        if (!f.estadoPendiente || !f.fuente || !f.fuente->prepara) continue;
        f.fuente->prepara(f);
        desde = desde < 0 ? i : std::min(desde, i);
        hasta = std::max(hasta, i);
    }
    if (hasta >= 0) emit dataChanged(index(desde, 0), index(hasta, columnCount() - 1));
}

void ModeloListaTareas::CompletaEstados() {
    bool alguna = false;
    for (const FilaTarea& f : m_filas) {
        f.Celda(0);
        if (f.estadoPendiente && f.fuente && f.fuente->prepara) f.fuente->prepara(f), alguna = true;
    }
    m_pendientes.clear();
    if (alguna && !m_filas.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant ModeloListaTareas::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= m_filas.size()) return {};
    const FilaTarea& f = m_filas[size_t(index.row())];
    const int c = index.column();
    // The row's texts are made (and its state asked for) when a role shows them: a pass over the
    // ticks or the keys of a long list (a finish of the ticked rows) makes none.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::FontRole:
    case Qt::ForegroundRole:
        f.Celda(0);
        if (f.estadoPendiente) pide(index.row());
        break;
    default: break;
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return c == CT_Prioridad && role == Qt::ToolTipRole ? QVariant() : QVariant(f.Celda(c));
    case Qt::CheckStateRole:
        if (c == 0) return f.marcada ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (c == 0 && !f.horasOrden) return Icono(f.prioridad);
        return {};
    case Qt::FontRole: {
        const bool negrita = (!f.horasOrden && ColumnaEnNegrita(c)) || (c == CT_Estado && f.ColorEstado().isValid());
        if (!negrita) return {};
        QFont fuente;
        fuente.setBold(true);
        return fuente;
    }
    case Qt::ForegroundRole:
        if (c == CT_Prioridad) return f.horasOrden ? kCian : kBlanco;
        if (f.horasOrden && (c == CT_Tarea || c == CT_Descripcion)) return kCian;
        if (c == CT_Estado && f.ColorEstado().isValid()) return f.ColorEstado();
        return {};
    case Qt::BackgroundRole:
        if (m_realizadas) return kCian;
        return {};
    case kRolClave: return f.clave;
    case kRolTipo: return f.tipo == TipoFila::Diario ? QStringLiteral("D") : QStringLiteral("T");
    case kRolTipo + 1: return f.prioridad;
    default: return {};
    }
}

bool ModeloListaTareas::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || size_t(index.row()) >= m_filas.size()) return false;
    FilaTarea& f = m_filas[size_t(index.row())];
    const int c = index.column();
    if (role == Qt::CheckStateRole && c == 0) {
        setMarcada(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role == kRolTipo + 1 && c == 0) {
        f.prioridad = value.toInt();
    } else if (role == Qt::DisplayRole || role == Qt::EditRole) {
        f.Celda(0); // the row's texts first, then the one written over
        if (size_t(c) >= f.celdas.size()) return false;
        f.celdas[size_t(c)] = value.toString();
    } else {
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

bool ModeloListaTareas::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count <= 0 || size_t(row + count) > m_filas.size()) return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_pendientes.clear();
    m_filas.erase(m_filas.begin() + row, m_filas.begin() + row + count);
    endRemoveRows();
    return true;
}

void ModeloListaTareas::sort(int column, Qt::SortOrder order) {
    if (column == CT_Estado) CompletaEstados();
    ordenaPorTexto(column, order);
}

QPixmap ModeloListaTareas::Icono(int prioridad) {
    static QHash<int, QPixmap> cache;
    const auto it = cache.constFind(prioridad);
    if (it != cache.cend()) return it.value();
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    if (prioridad >= 1 && prioridad <= 4) {
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        const QColor color = prioridad == 1   ? QColor(210, 30, 30)
                             : prioridad == 2 ? QColor(230, 150, 0)
                             : prioridad == 3 ? QColor(40, 140, 60)
                                              : QColor(110, 110, 110);
        g.setBrush(color);
        g.setPen(color.darker(150));
        g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        g.setPen(Qt::white);
        QFont fuente = g.font();
        fuente.setPixelSize(10);
        fuente.setBold(true);
        g.setFont(fuente);
        g.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString::number(prioridad));
    }
    cache.insert(prioridad, p);
    return p;
}

} // namespace tasks
