#include "reports/InformeTareas.h"

#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/ModFechas.h"
#include "platform/office/XlsxExport.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <limits>

namespace reports {

namespace {

data::DB_Dll& db() { return data::gBaseDatos(); }

const QColor kGris(192, 192, 192); // &HC0C0C0
const QColor kRojo(255, 0, 0); // 255
const QColor kVerde(0, 255, 0); // 65280

QString texto(const std::shared_ptr<ado::Recordset>& rs, int i) { return base::ToText(rs->Fields().Item(i).Value()); }
qint64 entero(const std::shared_ptr<ado::Recordset>& rs, int i) {
    const QVariant v = rs->Fields().Item(i).Value();
    return base::IsNullOrEmpty(v) ? 0 : v.toLongLong();
}

// "20260305" (style 112) as a date. Read by hand: a report of a year per customer and day has
// some 100,000 lines, and a date format read anew for each is a good part of its time.
QDate diaCompacto(const QString& s) {
    const QString t = s.trimmed();
    if (t.size() != 8) return QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    int v[8];
    for (int i = 0; i < 8; ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9') return QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        v[i] = c - u'0';
    }
    return QDate(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

QString diaTexto(const QDate& d) {
    if (!d.isValid() || d.year() < 1000 || d.year() > 9999) return d.toString(QStringLiteral("dd/MM/yyyy"));
    return QString::asprintf("%02d/%02d/%04d", d.day(), d.month(), d.year());
}

// Texts keyed by a number, made once each and then shared.
class TextosRepetidos {
public:
    template <class Hace>
    QString de(qint64 clave, Hace hace) {
        auto it = m_textos.constFind(clave);
        if (it == m_textos.constEnd()) it = m_textos.insert(clave, hace());
        return it.value();
    }

private:
    QHash<qint64, QString> m_textos;
};

} // namespace

QString CodigoInforme(TipoInforme tipo) {
    switch (tipo) {
    case TipoInforme::Cliente:
    case TipoInforme::ClienteDia: return QStringLiteral("CD");
    case TipoInforme::TecnicoDia: return QStringLiteral("TD");
    case TipoInforme::TecnicoCliente: return QStringLiteral("TC");
    case TipoInforme::ClientePeriodo: return QStringLiteral("CP");
    }
    return QString();
}

QString ObtieneHsMIn(qint64 horas, qint64 minutos) {
    return TiempoGrupo(horas * 60 + minutos);
}

// Every time of the report reads as a clock does: whole hours, ":" and the minutes in two digits.
QString TiempoGrupo(qint64 minutos) { return ModGlobal::HorasMinutos(minutos); }

Sentencia ArmaWhere(const FiltroInforme& f) {
    Sentencia s;
    const QDateTime desde = f.desde.isValid() ? QDateTime(f.desde, QTime(0, 0)) : QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    const QDateTime hasta =
        f.hasta.isValid() ? QDateTime(f.hasta, QTime(23, 59, 59)) : QDateTime(QDate(2200, 1, 1), QTime(23, 59, 59));
    s.sql = QStringLiteral(" WHERE V_MV_DIARIOS.TC IN ('OT', '  OT') AND V_MV_DIARIOS.FECHA >= ? AND V_MV_DIARIOS.FECHA <= ?");
    s.valores = {desde, hasta};
    if (!f.cuenta.trimmed().isEmpty()) {
        s.sql += QStringLiteral(" AND V_MV_DIARIOS.CUENTA = ?");
        s.valores << f.cuenta.trimmed();
    }
    if (!f.todosTecnicos && !f.tecnicos.isEmpty()) {
        QStringList marcas;
        for (const QString& t : f.tecnicos) {
            // The diary keeps the code right-aligned in four characters; the list gives it as stored.
            marcas << QStringLiteral("?");
            s.valores << t.trimmed().rightJustified(4, QLatin1Char(' '));
        }
        s.sql += QStringLiteral(" AND V_MV_DIARIOS.IDTECNICO IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return s;
}

Sentencia ArmaConsulta(const FiltroInforme& f) {
    const Sentencia w = ArmaWhere(f);
    // The period's diary rows are grouped first and the names joined to each group after: a week of
    // a large company holds over a hundred thousand rows but a few thousand groups, and a name looked
    // up for every row was most of the statement's time. A day is grouped by its year, month and
    // day, numbers either engine reads from the date as it stands, and its text (yyyymmdd) made once
    // per group from the group's first hour, rather than made for every row to group by it. The
    // rows, their order and their columns are those of the names joined to every row and grouped
    // with them by the day's text (a name is one per key, a text one per day).
    const QString desde = QStringLiteral(" FROM VT_V_MV_DIARIOS_UNSOLOTECNICO AS V_MV_DIARIOS");
    const QString dia = QStringLiteral("YEAR(V_MV_DIARIOS.FECHA), MONTH(V_MV_DIARIOS.FECHA), DAY(V_MV_DIARIOS.FECHA)) AS D");
    const QString sumas =
        QStringLiteral(", MIN(V_MV_DIARIOS.FECHA) AS DIA, COUNT(*) AS CANTIDAD, SUM(V_MV_DIARIOS.MINUTOS) AS MINUTOS");
    switch (f.tipo) {
    case TipoInforme::Cliente:
        // By customer alone: the report shows each customer's sums and no line of a day, so the
        // period's rows are summed by customer (a year of a large company holds a few thousand
        // customers but hundreds of thousands of customer-days). The day is the customer's first,
        // the columns those of the report by customer and day.
        return {QStringLiteral("SELECT D.CUENTA, CONVERT(VARCHAR(8), D.DIA, 112) AS FECHA, D.CANTIDAD, "
                               "MA_CUENTAS.DESCRIPCION, D.MINUTOS FROM (SELECT V_MV_DIARIOS.CUENTA") +
                    sumas + desde + w.sql +
                    QStringLiteral(" GROUP BY V_MV_DIARIOS.CUENTA) AS D LEFT OUTER JOIN MA_CUENTAS ON D.CUENTA = "
                                   "MA_CUENTAS.CODIGO ORDER BY D.CUENTA"),
                w.valores};
    case TipoInforme::ClienteDia:
        return {QStringLiteral("SELECT D.CUENTA, CONVERT(VARCHAR(8), D.DIA, 112) AS FECHA, D.CANTIDAD, "
                               "MA_CUENTAS.DESCRIPCION, D.MINUTOS FROM (SELECT V_MV_DIARIOS.CUENTA") +
                    sumas + desde + w.sql + QStringLiteral(" GROUP BY V_MV_DIARIOS.CUENTA, ") + dia +
                    QStringLiteral(" LEFT OUTER JOIN MA_CUENTAS ON D.CUENTA = MA_CUENTAS.CODIGO ORDER BY D.CUENTA, D.DIA"),
                w.valores};
    case TipoInforme::TecnicoDia:
        return {QStringLiteral("SELECT D.IDTECNICO, CONVERT(VARCHAR(8), D.DIA, 112) AS FECHA, D.CANTIDAD, "
                               "V_TA_TECNICOS.NOMBRE, D.MINUTOS FROM (SELECT V_MV_DIARIOS.IDTECNICO") +
                    sumas + desde + w.sql + QStringLiteral(" GROUP BY V_MV_DIARIOS.IDTECNICO, ") + dia +
                    QStringLiteral(" LEFT OUTER JOIN V_TA_TECNICOS ON D.IDTECNICO = V_TA_TECNICOS.IDTECNICO"
                                   " ORDER BY D.IDTECNICO, D.DIA"),
                w.valores};
    case TipoInforme::TecnicoCliente:
        return {QStringLiteral("SELECT D.IDTECNICO, D.CUENTA, D.CANTIDAD, V_TA_TECNICOS.NOMBRE, D.MINUTOS, "
                               "MA_CUENTAS.DESCRIPCION FROM (SELECT V_MV_DIARIOS.IDTECNICO, V_MV_DIARIOS.CUENTA, "
                               "COUNT(*) AS CANTIDAD, SUM(V_MV_DIARIOS.MINUTOS) AS MINUTOS") +
                    desde + w.sql +
                    QStringLiteral(" GROUP BY V_MV_DIARIOS.IDTECNICO, V_MV_DIARIOS.CUENTA) AS D"
                                   " LEFT OUTER JOIN V_TA_TECNICOS ON D.IDTECNICO = V_TA_TECNICOS.IDTECNICO"
                                   " LEFT OUTER JOIN MA_CUENTAS ON D.CUENTA = MA_CUENTAS.CODIGO"
                                   " ORDER BY D.IDTECNICO, D.CUENTA"),
                w.valores};
    case TipoInforme::ClientePeriodo: {
        // The customer list with the period chosen (not a fixed one) in its two period figures. Each
        // figure reads the customer's own vouchers of its types, sought by customer and type in an
        // index that holds what it reads (schema script 298); the invoice types are one list, so
        // that the engine seeks each of them rather than reading every voucher of the customer.
        const QDateTime d = f.desde.isValid() ? QDateTime(f.desde, QTime(0, 0)) : QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        const QDateTime h =
            f.hasta.isValid() ? QDateTime(f.hasta, QTime(23, 59, 59)) : QDateTime(QDate(2200, 1, 1), QTime(23, 59, 59));
        return {QStringLiteral(
                    "SELECT A.CODIGO, A.RAZON_SOCIAL, A.CONTACTO, A.LOCALIDAD, B.DESCRIPCION, A.CLASIFICACION, "
                    "C.DESCRIPCION AS CATEGORIA,"
                    " (SELECT MIN(FECHA) FROM V_MV_CPTE WHERE A.CODIGO = V_MV_CPTE.CUENTA"
                    " AND V_MV_CPTE.TC IN ('FC', '  FC', 'FP', '  FP')) AS FH_ALTA,"
                    " (SELECT MAX(FECHA) FROM V_MV_CPTE WHERE A.CODIGO = V_MV_CPTE.CUENTA"
                    " AND V_MV_CPTE.TC IN ('FC', '  FC', 'FP', '  FP')) AS FH_ULTIMAFPFC,"
                    " (SELECT SUM(V_MV_CPTETAREAS.HORAS) FROM V_MV_CPTE LEFT JOIN V_MV_CPTETAREAS ON V_MV_CPTE.TC = "
                    "V_MV_CPTETAREAS.TC AND V_MV_CPTE.IDCOMPROBANTE = V_MV_CPTETAREAS.IDCOMPROBANTE"
                    " WHERE V_MV_CPTE.TC IN ('PR', '  PR') AND V_MV_CPTE.FECHA >= ? AND V_MV_CPTE.FECHA <= ?"
                    " AND (NROORDENDETRABAJO = '' OR NROORDENDETRABAJO IS NULL) AND A.CODIGO = V_MV_CPTE.CUENTA) AS "
                    "MINUTOS_PR,"
                    " (SELECT SUM(V_MV_DIARIOS.MINUTOS) FROM V_MV_CPTE LEFT JOIN V_MV_DIARIOS ON V_MV_CPTE.TC = "
                    "V_MV_DIARIOS.TC AND V_MV_CPTE.IDCOMPROBANTE = V_MV_DIARIOS.IDCOMPROBANTE"
                    " WHERE V_MV_CPTE.TC IN ('OT', '  OT') AND V_MV_CPTE.FECHA >= ? AND V_MV_CPTE.FECHA <= ? AND A.CODIGO = "
                    "V_MV_CPTE.CUENTA) AS MINUTOS_REALES"
                    " FROM VT_CLIENTES A LEFT OUTER JOIN TA_ESTADOS B ON A.PROVINCIA = B.CODIGO"
                    " LEFT OUTER JOIN V_TA_CATEGORIA C ON A.IDCATEGORIA = C.IDCATEGORIA ORDER BY A.CODIGO"),
                {d, h, d, h}};
    }
    }
    return {};
}

Sentencia ArmaConsultaGrafico(const FiltroInforme& f) {
    const Sentencia w = ArmaWhere(f);
    const QString medida =
        f.porCantidad ? QStringLiteral("COUNT(*) AS CANTIDAD") : QStringLiteral("SUM(V_MV_DIARIOS.MINUTOS) AS CANTIDAD");
    const QString codigo = CodigoInforme(f.tipo);
    // The key's names come with the rows (no look-up per slice), joined to each key once its diary
    // rows are summed; the technician and the customer stay separate columns, so a key is never
    // split or cut.
    if (codigo == QLatin1String("CD"))
        return {QStringLiteral("SELECT D.CUENTA, D.CANTIDAD, '' AS TECNICO, MA_CUENTAS.DESCRIPCION, '' AS NOMBRE FROM "
                               "(SELECT V_MV_DIARIOS.CUENTA, ") +
                    medida + QStringLiteral(" FROM V_MV_DIARIOS") + w.sql +
                    QStringLiteral(" GROUP BY V_MV_DIARIOS.CUENTA) AS D"
                                   " LEFT OUTER JOIN MA_CUENTAS ON D.CUENTA = MA_CUENTAS.CODIGO"),
                w.valores};
    if (codigo == QLatin1String("TD"))
        return {QStringLiteral("SELECT '' AS CUENTA, D.CANTIDAD, D.IDTECNICO, '' AS DESCRIPCION, V_TA_TECNICOS.NOMBRE FROM "
                               "(SELECT V_MV_DIARIOS.IDTECNICO, ") +
                    medida + QStringLiteral(" FROM V_MV_DIARIOS") + w.sql +
                    QStringLiteral(" GROUP BY V_MV_DIARIOS.IDTECNICO) AS D"
                                   " LEFT OUTER JOIN V_TA_TECNICOS ON V_TA_TECNICOS.IDTECNICO = D.IDTECNICO"),
                w.valores};
    if (codigo == QLatin1String("TC"))
        return {QStringLiteral("SELECT D.CUENTA, D.CANTIDAD, D.IDTECNICO, MA_CUENTAS.DESCRIPCION, V_TA_TECNICOS.NOMBRE "
                               "FROM (SELECT V_MV_DIARIOS.CUENTA, ") +
                    medida + QStringLiteral(", V_MV_DIARIOS.IDTECNICO FROM V_MV_DIARIOS") + w.sql +
                    QStringLiteral(" GROUP BY V_MV_DIARIOS.IDTECNICO, V_MV_DIARIOS.CUENTA) AS D"
                                   " LEFT OUTER JOIN V_TA_TECNICOS ON V_TA_TECNICOS.IDTECNICO = D.IDTECNICO"
                                   " LEFT OUTER JOIN MA_CUENTAS ON D.CUENTA = MA_CUENTAS.CODIGO"),
                w.valores};
    return {};
}

// ---- result grid ----

int ModeloInforme::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_filas.size()); }
int ModeloInforme::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QVariant ModeloInforme::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_filas.size())) return {};
    const Fila& f = m_filas[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return f.celdas[size_t(index.column())];
    case Qt::BackgroundRole:
        if (index.column() == 0) return {};
        if (f.tipo == Cabecera) return kGris;
        if (f.tipo == Total) return totalMinutos < 480 ? kRojo : kVerde;
        return {};
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
    case CodigoRole: return f.codigo;
    case ClaveRole: return f.clave;
    case SeleccionRole: return f.seleccion;
    case MinutosRole: return f.minutos;
    default: return {};
    }
}

QVariant ModeloInforme::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_titulos.size()) return {};
    return m_titulos.at(section);
}

void ModeloInforme::reemplaza(std::vector<Fila> filas, QStringList titulos) {
    beginResetModel();
    m_filas = std::move(filas);
    m_titulos = std::move(titulos);
    endResetModel();
}

ModeloInforme::Carga::Carga(ModeloInforme& m) : m_(m) {
    m_.beginResetModel();
    m_.m_filas.clear();
}

ModeloInforme::Carga::~Carga() {
    m_.m_titulos = std::move(titulos);
    m_.endResetModel();
}

void ModeloInforme::Ordena(int columna, bool ascendente) {
    if (columna < 0 || columna >= 6) return;
    QCollator col(QLocale(QLocale::Spanish, QLocale::Argentina));
    col.setCaseSensitivity(Qt::CaseInsensitive);
    auto clave = [&](const Fila& f) { return f.celdas[size_t(columna)].trimmed(); };
    auto menor = [&](const Fila& a, const Fila& b) {
        const QString x = clave(a), y = clave(b);
        bool nx = false, ny = false;
        const double dx = x.toDouble(&nx), dy = y.toDouble(&ny);
        if (nx && ny) return dx < dy;
        const QDate fx = QDate::fromString(x, QStringLiteral("dd/MM/yyyy")),
                    fy = QDate::fromString(y, QStringLiteral("dd/MM/yyyy"));
        if (fx.isValid() && fy.isValid()) return fx < fy;
        return col.compare(x, y) < 0;
    };
    beginResetModel();
    if (ascendente) std::stable_sort(m_filas.begin(), m_filas.end(), menor);
    else std::stable_sort(m_filas.begin(), m_filas.end(), [&](const Fila& a, const Fila& b) { return menor(b, a); });
    endResetModel();
}

// ---- detail grid ----

int ModeloDetalle::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_filas.size()); }
int ModeloDetalle::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 8; }
QVariant ModeloDetalle::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= int(m_filas.size())) return {};
    return m_filas[size_t(index.row())].celdas[size_t(index.column())];
}
QVariant ModeloDetalle::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const t[] = {"", "Cuenta", "Razon Social", "Fecha", "Tarea", "Tecnico", "Tiempo", ""};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 8) return {};
    return QString::fromUtf8(t[section]);
}
void ModeloDetalle::reemplaza(std::vector<Fila> filas) {
    beginResetModel();
    m_filas = std::move(filas);
    endResetModel();
}

// ---- the report ----

bool InformeTareas::Buscar(const FiltroInforme& f) {
    m_filtro = f;
    m_detalle.reemplaza({});
    const Sentencia s = ArmaConsulta(f);
    const QString codigo = CodigoInforme(f.tipo);
    const bool cliente = f.tipo == TipoInforme::Cliente;
    const bool periodo = f.tipo == TipoInforme::ClientePeriodo;
    std::shared_ptr<ado::Recordset> rs;
    if (!db().AbrirRecordset(s.sql, s.valores, rs)) {
        m_grilla.totalMinutos = m_grilla.totalCantidad = 0;
        m_grilla.reemplaza(std::vector<ModeloInforme::Fila>(1), {}); // the first row stays empty
        return false;
    }
    {
        // The grid is rewritten in place once the rows are at hand (no dialog can come up meanwhile).
        ModeloInforme::Carga carga(m_grilla);
        std::vector<ModeloInforme::Fila>& filas = carga.filas();
        // a detail line and the row after it for each record, besides the headers
        filas.reserve(size_t(std::max(0L, rs->RecordCount())) * 2 + 16);
        filas.emplace_back(); // the first row stays empty
        QStringList titulos;
        {
            // Captions: the names of F1, F3, F5, F2 and F0 as the report gives them.
            static const QHash<QString, QStringList> porCodigo = {
                {QStringLiteral("CD"),
                 {QString(), QStringLiteral("FECHA"), QStringLiteral("DESCRIPCION"), QStringLiteral("TIEMPO"),
                  QStringLiteral("CANTIDAD"), QStringLiteral("CUENTA")}},
                {QStringLiteral("TD"),
                 {QString(), QStringLiteral("FECHA"), QStringLiteral("Nombre"), QStringLiteral("TIEMPO"),
                  QStringLiteral("CANTIDAD"), QStringLiteral("IdTecnico")}},
                {QStringLiteral("TC"),
                 {QString(), QStringLiteral("CUENTA"), QStringLiteral("Nombre"), QStringLiteral("TIEMPO"),
                  QStringLiteral("CANTIDAD"), QStringLiteral("IdTecnico")}},
                {QStringLiteral("CP"),
                 {QString(), QStringLiteral("RAZON_SOCIAL"), QStringLiteral("LOCALIDAD"), QStringLiteral("CLASIFICACION"),
                  QStringLiteral("CONTACTO"), QStringLiteral("CODIGO")}},
            };
            titulos = porCodigo.value(codigo);
            // Column 1 holds the group's F0 on header lines and F1 on detail lines: its caption
            // names both ("CUENTA / FECHA"), and only F0 where the report has no detail lines.
            if (titulos.size() == 6)
                titulos[1] = cliente ? titulos[5] : titulos[5] + QStringLiteral(" / ") + titulos[1];
        }
        QString anterior; // the last line's group key, "F0-F3"
        QString previoF0, previoF3, previoClave5;
        size_t cabecera = 0;
        bool hayGrupo = false;
        qint64 grupoMinutos = 0, grupoCantidad = 0;
        auto cierraGrupo = [&] {
            if (!hayGrupo) return;
            ModeloInforme::Fila& c = filas[cabecera];
            c.minutos = grupoMinutos;
            c.cantidad = grupoCantidad;
            c.celdas[3] = TiempoGrupo(grupoMinutos);
            c.celdas[4] = QString::number(grupoCantidad);
        };
        // A year per customer and day has some 100,000 lines but only a few hundred different days,
        // times and counts: each text is made once and shared by the lines that show it.
        TextosRepetidos dias, tiempos, cantidades;
        ado::Fields& campos = rs->Fields();
        const int columnas = campos.Count();
        auto campo = [&](int i) -> const ado::Field* { return i < columnas ? &campos.Item(i) : nullptr; };
        const ado::Field *c0 = campo(0), *c1 = campo(1), *c2 = campo(2), *c3 = campo(3), *c4 = campo(4), *c5 = campo(5);
        auto texto = [](const ado::Field* c) { return c ? base::ToText(c->Value()).trimmed() : QString(); };
        auto entero = [](const ado::Field* c) -> qint64 {
            if (!c) return 0;
            const QVariant v = c->Value();
            return base::IsNullOrEmpty(v) ? 0 : v.toLongLong();
        };
        while (!rs->Eof()) {
            QString f0 = texto(c0), f1, f2, f3, f5, desc;
            qint64 cantidad = 0, minutos = 0;
            QDate dia;
            if (periodo) {
                f1 = texto(c1); // RAZON_SOCIAL
                f2 = texto(c2); // CONTACTO
                f3 = texto(c3); // LOCALIDAD
                f5 = texto(c5); // CLASIFICACION
            } else if (codigo == QLatin1String("TC")) {
                f1 = texto(c1);
                cantidad = entero(c2);
                f3 = texto(c3);
                minutos = entero(c4);
                desc = texto(c5);
            } else {
                dia = diaCompacto(texto(c1));
                f1 = dias.de(dia.isValid() ? dia.toJulianDay() : std::numeric_limits<qint64>::min(),
                             [&] { return diaTexto(dia); });
                cantidad = entero(c2);
                f3 = texto(c3);
                minutos = entero(c4);
            }
            if (!periodo) f5 = tiempos.de(minutos, [&] { return ObtieneHsMIn(0, minutos); });
            // Lines of one group repeat its key: the same texts are shared rather than kept once per line.
            const bool mismoF0 = hayGrupo && f0 == previoF0;
            if (mismoF0) f0 = previoF0;
            const bool mismaClave = mismoF0 && f3 == previoF3;
            if (mismaClave) f3 = previoF3;
            bool nuevoGrupo = false;
            if (!mismaClave) {
                // "F0-F3" without regard to case, as the keys were always compared
                const QString clave = f0 + QLatin1Char('-') + f3;
                nuevoGrupo = !hayGrupo || clave.compare(anterior, Qt::CaseInsensitive) != 0;
                anterior = clave;
            }
            if (nuevoGrupo) {
                cierraGrupo();
                // A new line unless the last one already names this group's first value.
                if (filas.size() == 1 || filas.back().celdas[1] != f0) filas.emplace_back();
                cabecera = filas.size() - 1;
                filas[cabecera].tipo = ModeloInforme::Cabecera;
                filas[cabecera].celdas[1] = f0;
                filas[cabecera].celdas[2] = f3;
                hayGrupo = true;
                grupoMinutos = grupoCantidad = 0;
            }
            if (!cliente) {
                // A group's detail lines follow one another: each goes into the row left after the one
                // before (the first into a row of its own under the header), a row still empty.
                if (nuevoGrupo) filas.emplace_back();
                ModeloInforme::Fila& d = filas.back();
                d.tipo = ModeloInforme::Detalle;
                d.celdas[1] = f1;
                d.celdas[3] = f5;
                d.celdas[4] = periodo ? f2 : cantidades.de(cantidad, [&] { return QString::number(cantidad); });
                d.minutos = minutos;
                d.cantidad = cantidad;
                d.fecha = dia;
                if (!periodo) {
                    // The code and the key stay apart; the hidden column shows them together.
                    d.codigo = codigo;
                    d.clave = f0;
                    d.seleccion = f1; // the day ("CD", "TD") or the customer ("TC")
                    if (!mismoF0) previoClave5 = codigo + f0;
                    d.celdas[5] = previoClave5;
                }
                if (codigo == QLatin1String("TC")) d.celdas[2] = desc;
            }
            if (!periodo) {
                grupoCantidad += cantidad;
                grupoMinutos += minutos;
            }
            // The row after the detail line: the next detail's, or the blank row between two groups.
            if (!cliente) filas.emplace_back();
            previoF0 = std::move(f0);
            previoF3 = std::move(f3);
            rs->MoveNext();
        }
        db().CierraRecordset(rs);
        cierraGrupo();

        // The grand total from the header lines, in 64 bits and in minutes.
        qint64 totalMinutos = 0, totalCantidad = 0;
        for (const ModeloInforme::Fila& fl : filas)
            if (fl.tipo == ModeloInforme::Cabecera) {
                totalMinutos += fl.minutos;
                totalCantidad += fl.cantidad;
            }
        if (filas.back().tipo != ModeloInforme::Vacia || filas.size() == 1) filas.emplace_back();
        ModeloInforme::Fila& total = filas.back();
        total.tipo = ModeloInforme::Total;
        total.celdas[3] = ObtieneHsMIn(0, totalMinutos);
        total.celdas[4] = QString::number(totalCantidad);
        total.minutos = totalMinutos;
        total.cantidad = totalCantidad;
        m_grilla.totalMinutos = totalMinutos;
        m_grilla.totalCantidad = totalCantidad;
        carga.titulos = titulos;
    }
    return CargarGrafico(f);
}

void InformeTareas::Vaciar() {
    m_grilla.reemplaza({}, {});
    m_grilla.totalMinutos = 0;
    m_grilla.totalCantidad = 0;
    m_detalle.reemplaza({});
    m_grafico.clear();
    m_filtro = FiltroInforme{};
}

bool InformeTareas::CargarGrafico(const FiltroInforme& f) {
    const QString codigo = CodigoInforme(f.tipo);
    if (codigo != QLatin1String("CD") && codigo != QLatin1String("TD") && codigo != QLatin1String("TC")) return true;
    const Sentencia s = ArmaConsultaGrafico(f);
    std::shared_ptr<ado::Recordset> rs;
    if (!db().AbrirRecordset(s.sql, s.valores, rs)) return false;
    std::vector<ItemGrafico> items;
    qint64 total = 0;
    while (!rs->Eof()) {
        ItemGrafico it;
        const QString cuenta = texto(rs, 0).trimmed();
        const QString tecnico = texto(rs, 2).trimmed();
        const QString descripcion = texto(rs, 3).trimmed();
        const QString nombre = texto(rs, 4).trimmed();
        it.monto = entero(rs, 1);
        if (codigo == QLatin1String("CD")) {
            it.clave = cuenta;
            it.texto = cuenta + QLatin1Char('-') + descripcion;
        } else if (codigo == QLatin1String("TD")) {
            it.clave = tecnico;
            it.texto = tecnico + QLatin1Char('-') + nombre;
        } else {
            it.clave = tecnico + QLatin1Char('-') + cuenta;
            it.texto = tecnico + QLatin1Char('-') + nombre + QStringLiteral("|-") + descripcion;
        }
        total += it.monto;
        if (it.monto != 0) items.push_back(std::move(it));
        rs->MoveNext();
    }
    db().CierraRecordset(rs);
    for (ItemGrafico& it : items) {
        it.porcentaje = total > 0 ? double(it.monto) * 100.0 / double(total) : 0;
        const QString p =
            QLocale(QLocale::Spanish, QLocale::Argentina).toString(it.porcentaje, 'f', 2).remove(QLatin1Char('.'));
        // The amount is the slice's time as every time reads (h:mm), or its count of diary rows.
        it.texto = (QStringLiteral("(%") + p + QStringLiteral(") ") + it.texto + QStringLiteral(" (") +
                    (f.porCantidad ? QString::number(it.monto) : ModGlobal::HorasMinutos(it.monto)) + QLatin1Char(')'))
                       .toUpper();
    }
    m_grafico = std::move(items);
    OrdenaGrafico(m_orden);
    return true;
}

void InformeTareas::OrdenaGrafico(OrdenGrafico orden) {
    m_orden = orden;
    auto& v = m_grafico;
    switch (orden) {
    case OrdenGrafico::Alfabetico:
        std::stable_sort(v.begin(), v.end(), [](const ItemGrafico& a, const ItemGrafico& b) { return a.clave < b.clave; });
        break;
    case OrdenGrafico::Ascendiente:
        std::stable_sort(v.begin(), v.end(), [](const ItemGrafico& a, const ItemGrafico& b) { return a.monto < b.monto; });
        break;
    case OrdenGrafico::Descendiente:
        std::stable_sort(v.begin(), v.end(), [](const ItemGrafico& a, const ItemGrafico& b) { return a.monto > b.monto; });
        break;
    }
}

bool InformeTareas::CargarDetalle(int fila, const QString& cuentaFiltro) {
    if (fila < 0 || fila >= int(m_grilla.filas().size())) return false;
    const ModeloInforme::Fila& r = m_grilla.filas()[size_t(fila)];
    if (r.tipo != ModeloInforme::Detalle || r.codigo.isEmpty()) return false;
    QString condicion;
    QVariantList valores;
    const QString filtro = cuentaFiltro.trimmed();
    if (r.codigo == QLatin1String("TC")) {
        condicion = QStringLiteral(" WHERE V_MV_DIARIOS.CUENTA = ? AND V_MV_DIARIOS.IDTECNICO = ?");
        valores = {r.seleccion, r.clave.rightJustified(4, QLatin1Char(' '))};
    } else {
        const QVariant desde = QDateTime(r.fecha, QTime(0, 0));
        const QVariant hasta = QDateTime(r.fecha, QTime(23, 59, 59));
        if (r.codigo == QLatin1String("CD")) {
            condicion =
                QStringLiteral(" WHERE V_MV_DIARIOS.FECHA >= ? AND V_MV_DIARIOS.FECHA <= ? AND V_MV_DIARIOS.CUENTA = ?");
            valores = {desde, hasta, r.clave};
        } else if (!filtro.isEmpty()) {
            condicion =
                QStringLiteral(" WHERE V_MV_DIARIOS.CUENTA = ? AND V_MV_DIARIOS.FECHA >= ? AND V_MV_DIARIOS.FECHA <= ?");
            valores = {filtro, desde, hasta};
        } else {
            condicion =
                QStringLiteral(" WHERE V_MV_DIARIOS.FECHA >= ? AND V_MV_DIARIOS.FECHA <= ? AND V_MV_DIARIOS.IDTECNICO = ?");
            valores = {desde, hasta, r.clave.rightJustified(4, QLatin1Char(' '))};
        }
    }
    const QString sql =
        QStringLiteral("SELECT V_MV_DIARIOS.ID AS IDTAREA, V_MV_DIARIOS.CUENTA, MA_CUENTAS.DESCRIPCION, V_MV_DIARIOS.FECHA, "
                       "V_MV_DIARIOS.DESCRIPCION AS TAREA, V_MV_DIARIOS.IDTECNICO, V_MV_DIARIOS.MINUTOS, "
                       "V_TA_TECNICOS.NOMBRE FROM VT_V_MV_DIARIOS_UNSOLOTECNICO AS V_MV_DIARIOS"
                       " LEFT OUTER JOIN MA_CUENTAS ON V_MV_DIARIOS.CUENTA = MA_CUENTAS.CODIGO"
                       " LEFT OUTER JOIN V_TA_TECNICOS ON V_MV_DIARIOS.IDTECNICO = V_TA_TECNICOS.IDTECNICO") +
        condicion + QStringLiteral(" ORDER BY V_MV_DIARIOS.CUENTA, V_MV_DIARIOS.FECHA");
    std::vector<ModeloDetalle::Fila> filas;
    std::shared_ptr<ado::Recordset> rs;
    if (!db().AbrirRecordset(sql, valores, rs)) {
        m_detalle.reemplaza({ModeloDetalle::Fila{}});
        return false;
    }
    while (!rs->Eof()) {
        ModeloDetalle::Fila d;
        d.celdas[1] = texto(rs, 1).trimmed();
        d.celdas[2] = texto(rs, 2).trimmed();
        const QVariant fecha = rs->Fields().Item(3).Value();
        d.celdas[3] =
            base::IsNullOrEmpty(fecha) ? QString() : fecha.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        d.celdas[4] = texto(rs, 4).trimmed();
        d.celdas[5] = texto(rs, 5).trimmed() + QLatin1Char('-') + texto(rs, 7).trimmed();
        const QVariant min = rs->Fields().Item(6).Value();
        if (!base::IsNullOrEmpty(min) && min.toLongLong() > 0) d.celdas[6] = TiempoGrupo(min.toLongLong());
        else d.celdas[6] = texto(rs, 6).trimmed();
        d.celdas[7] = texto(rs, 0).trimmed();
        filas.push_back(std::move(d));
        rs->MoveNext();
    }
    db().CierraRecordset(rs);
    filas.emplace_back(); // the empty last row
    m_detalle.reemplaza(std::move(filas));
    return true;
}

namespace {
// The sheet's view of the result grid: columns 1 to 4 under the captions the grid shows, so that
// each reads as what it holds (the customer's account or the technician over the days, the time
// under "TIEMPO"), never a code under "Fecha".
class VistaExportacion : public QAbstractTableModel {
public:
    explicit VistaExportacion(const ModeloInforme& m) : m_(m) {}
    int rowCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : m_.rowCount(); }
    int columnCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return m_.index(i.row(), i.column() + 1).data();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        static const char* const t[] = {"Fecha", "Descripcion", "Tiempo", "Cantidad"};
        if (o != Qt::Horizontal || role != Qt::DisplayRole || s < 0 || s > 3) return {};
        const QString propio = m_.headerData(s + 1, Qt::Horizontal).toString();
        return propio.isEmpty() ? QString::fromLatin1(t[s]) : propio;
    }

private:
    const ModeloInforme& m_;
};
} // namespace

office::XlsxExportResult InformeTareas::Exportar(const QString& archivo) const {
    VistaExportacion v(m_grilla);
    office::XlsxExportOptions o;
    o.defaultKind = office::CellKind::Text;
    o.kinds[3] = office::CellKind::Number;
    o.colouredHeader = false;
    o.widthsChars = {{0, 14}, {1, 40}, {2, 12}, {3, 10}};
    return office::ExportToXlsx(v, archivo, o);
}

} // namespace reports
