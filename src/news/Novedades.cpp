#include "news/Novedades.h"
#include "base/Avisos.h"
#include "data/Cambios.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "base/VbError.h"
#include "calendar/Rt_Agenda.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "lookups/ModGlobalCuentas.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace news {

namespace {

data::DB_Dll& db() { return data::gBaseDatos(); }

const QString kAvisoOperador = QStringLiteral("Aviso al operador!!!");
const QString kNovedadInexistente =
    QStringLiteral("La novedad ya no existe: fue borrada o convertida en tarea desde otro puesto. No se grabó nada.");
const QString kNovedadCambiada =
    QStringLiteral("Otro puesto cambió la novedad (su detalle, el usuario asignado u otro dato) mientras se convertía en "
                   "tarea. No se grabó la tarea y la novedad queda como la dejó el otro puesto: vuelva a convertirla "
                   "para tomar lo último.");
const QString kNovedadConvertida =
    QStringLiteral("La novedad ya no existe: fue convertida en tarea o borrada desde otro puesto.");

EnlaceTareas& enlace() {
    static EnlaceTareas e;
    return e;
}

// A value as the statement builder stores it: without apostrophes, and the word NULL (any case)
// as Null.
QVariant textoGuardado(const QString& valor) {
    QString v = valor;
    v.remove(QLatin1Char('\''));
    if (v.toUpper() == QLatin1String("NULL")) return base::Null();
    return v;
}

QString texto(const QVariant& v) { return base::IsNullOrEmpty(v) ? QString() : v.toString(); }

QString numeroTexto(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString().trimmed();
    if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    return inhouse::gUtil().ValorCampo(v).trimmed();
}

QDateTime fechaHora(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return QDateTime();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString t = v.toString().trimmed();
    QDateTime d = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid()) d = QDateTime::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = Rt_Agenda::FechaHoraAgenda(t);
    return d;
}

QString fechaTexto(const QVariant& v) {
    const QDateTime d = fechaHora(v);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A stopwatch time stored as a date-time, back to its "hh:mm:ss" caption.
QString horaTexto(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return QString();
    const QDateTime d = fechaHora(v);
    if (d.isValid()) return d.toString(QStringLiteral("HH:mm:ss"));
    const QString t = v.toString().trimmed();
    const QTime h = QTime::fromString(t, QStringLiteral("H:mm:ss"));
    return h.isValid() ? h.toString(QStringLiteral("HH:mm:ss")) : t;
}

long long idNumerico(const QString& id, bool* ok) { return id.trimmed().toLongLong(ok); }

// The business unit's highest number plus 1. Inside a transaction the rows read stay locked until
// it ends, so two saves cannot claim the same number.
long long siguienteNumero(const QString& unidad, bool bloquea) {
    const QString pista = bloquea ? QStringLiteral(" WITH (UPDLOCK, HOLDLOCK) ") : QStringLiteral(" WITH(NOLOCK) ");
    auto rs = db().AbreRecordset(QStringLiteral("SELECT MAX(Numero) AS ultimo FROM MV_AGENDANOVEDADES") + pista +
                                     QStringLiteral("WHERE Unegocio = ?"),
                                 {unidad});
    if (!rs || rs->Eof()) return 0;
    return static_cast<long long>(std::llround(inhouse::gUtil().ValorMoneda(inhouse::gUtil().ValorCampo((*rs)("ultimo"))))) +
           1;
}

struct Prioridad {
    int numero = 2;
    QString palabra;
};

Prioridad prioridadDe(const Novedad& n) {
    Prioridad p;
    p.numero = n.OpcionPrioridad >= 1 && n.OpcionPrioridad <= 3 ? n.OpcionPrioridad : 4;
    p.palabra = PalabraPrioridad(p.numero);
    const QString codigo = n.CodigoEstado.trimmed();
    if (!codigo.isEmpty()) {
        auto rs = db().AbreRecordset(
            QStringLiteral("SELECT TOP 1 Tipo FROM V_TA_STATUS WITH(NOLOCK) WHERE LTRIM(RTRIM(CodigoEstado)) = ?"),
            {codigo});
        if (rs && !rs->Eof() && texto((*rs)("Tipo")).trimmed().compare(QLatin1String("F"), Qt::CaseInsensitive) == 0)
            p.numero = 4;
    }
    return p;
}

struct Fallo {
    QString mensaje;
};

// The unit's hours and dates as the update binds them: only the fields that hold something, so a
// cleared block never wipes the unit, and of those only the ones changed (when `cambiados` says).
QList<QPair<QString, QVariant>> valoresUnidad(const Mantenimiento& m, const QSet<QString>* cambiados) {
    QList<QPair<QString, QVariant>> r;
    auto toca = [&](const char* col) { return !cambiados || cambiados->contains(QString::fromLatin1(col).toUpper()); };
    auto horas = [&](const char* col, const QString& t) {
        if (!toca(col) || t.trimmed().isEmpty()) return;
        // Hours that are no number would be stored as 0.
        if (!inhouse::gUtil().EsImporte(t, false))
            throw Fallo{QStringLiteral("Las horas \"%1\" del mantenimiento no son válidas.").arg(t.trimmed())};
        r.append({QString::fromLatin1(col), inhouse::gUtil().ValorMoneda(t)});
    };
    auto fecha = [&](const char* col, const QString& t) {
        if (!toca(col) || t.trimmed().isEmpty()) return;
        const QDate d = FechaDeTexto(t);
        if (!d.isValid()) throw Fallo{QStringLiteral("La fecha \"%1\" del mantenimiento no es válida.").arg(t.trimmed())};
        r.append({QString::fromLatin1(col), QDateTime(d, QTime(0, 0))});
    };
    horas("HsActuales", m.HsActuales);
    horas("HsSemanales", m.HsSemanales);
    horas("HsMantenimiento", m.HsMantenimiento);
    fecha("FhUltimoMantenimiento", m.FhUltimoMantenimiento);
    fecha("FhProximoMantenimiento", m.FhProximoMantenimiento);
    fecha("FhProximoMantenimientoEsp", m.FhProximoMantenimientoEsp);
    fecha("FhUltimoMantenimientoEsp", m.FhUltimoMantenimientoEsp);
    horas("HsMantenimientoEsp", m.HsMantenimientoEsp);
    return r;
}

const QStringList kColumnas = {QStringLiteral("FECHAHORA"), QStringLiteral("USUARIO"),  QStringLiteral("IDTAREA"),
                               QStringLiteral("CUENTA"),    QStringLiteral("DETALLE"),  QStringLiteral("ADJUNTO"),
                               QStringLiteral("INICIO"),    QStringLiteral("FIN"),      QStringLiteral("PRIORIDAD"),
                               QStringLiteral("PARA"),      QStringLiteral("TIEMPO"),   QStringLiteral("CodigoEstado"),
                               QStringLiteral("Numero"),    QStringLiteral("Unegocio"), QStringLiteral("CodigoMant")};

// The fifteen values of a record, in the columns' order.
QVariantList valoresRegistro(const Novedad& n, const QDateTime& cuando, const QString& detalle, long long numero,
                             int prioridad) {
    auto& u = inhouse::gUtil();
    return {cuando,
            textoGuardado(data::sesion().gUsuarioSistema),
            textoGuardado(u.CodigoFijo(n.IdTarea, 4)),
            textoGuardado(n.Cuenta),
            textoGuardado(detalle),
            QString(),
            textoGuardado(n.Inicio),
            textoGuardado(n.Fin),
            prioridad,
            textoGuardado(n.Para.trimmed()),
            textoGuardado(n.Tiempo),
            textoGuardado(u.CodigoFijo(n.CodigoEstado.trimmed(), 4)),
            numero,
            UnidadNegocio(),
            textoGuardado(u.CodigoFijo(n.CodigoMant.trimmed(), 25))};
}

// The editor's fields each column is written from: an update writes a column only when one of
// them changed (the user and the emptied attachment go with every save).
QStringList camposDeColumna(const QString& columna) {
    static const QMap<QString, QStringList> m = {
        {QStringLiteral("FECHAHORA"), {QStringLiteral("FECHA"), QStringLiteral("HORA")}},
        {QStringLiteral("IDTAREA"), {QStringLiteral("IDTAREA")}},
        {QStringLiteral("CUENTA"), {QStringLiteral("CUENTA")}},
        {QStringLiteral("DETALLE"), {QStringLiteral("DETALLE")}},
        {QStringLiteral("INICIO"), {QStringLiteral("INICIO")}},
        {QStringLiteral("FIN"), {QStringLiteral("FIN")}},
        {QStringLiteral("TIEMPO"), {QStringLiteral("TIEMPO")}},
        // The state can force priority 4.
        {QStringLiteral("PRIORIDAD"), {QStringLiteral("PRIORIDAD"), QStringLiteral("CODIGOESTADO")}},
        {QStringLiteral("PARA"), {QStringLiteral("PARA")}},
        {QStringLiteral("CODIGOESTADO"), {QStringLiteral("CODIGOESTADO")}},
        {QStringLiteral("CODIGOMANT"), {QStringLiteral("CODIGOMANT")}},
    };
    return m.value(columna.toUpper());
}

QString sentenciaInsert() {
    QStringList marcas;
    for (int i = 0; i < kColumnas.size(); ++i) marcas << QStringLiteral("?");
    return QStringLiteral("INSERT INTO MV_AGENDANOVEDADES (") + kColumnas.join(QLatin1Char(',')) +
           QStringLiteral(") VALUES (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
}

void memo(const Novedad& n, const Prioridad& p) {
    if (n.Para.trimmed().isEmpty()) return;
    // The memo keeps the detail as typed: its four values are bound.
    db().AbreRecordset(QStringLiteral("EXEC QZ_ENVIAR_MEMO_ADMIN ?, ?, ?, ?"),
                       {data::sesion().gUsuarioSistema, n.Para.trimmed(),
                        QStringLiteral("Nueva Novedad (Prioridad: ") + p.palabra + QLatin1Char(')'), TextoMemo(n.Detalle)});
}

} // namespace

QString PalabraPrioridad(int prioridad) {
    switch (prioridad) {
    case 1: return QStringLiteral("Alta");
    case 2: return QStringLiteral("Intermedia");
    case 3: return QStringLiteral("Baja");
    default: return QStringLiteral("Finalizada");
    }
}

// ---- list ----

QStringList FilaNovedad::Textos() const {
    QString detalle = Detalle;
    detalle.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return {QString(100, QLatin1Char(' ')) + (Prioridad > 0 ? QString::number(Prioridad) : QString()),
            FechaHora.isValid() ? FechaHora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString(),
            Para,
            NombreCuenta,
            NombreTarea,
            detalle,
            De,
            Numero,
            CodigoEstado + QLatin1Char(' ') + NombreEstado,
            ID};
}

QDate FechaDeTexto(const QString& texto) {
    const QString t = texto.trimmed();
    static const QRegularExpression forma(QStringLiteral("^\\d{1,2}[/-]\\d{1,2}[/-](\\d{2}|\\d{4})$"));
    if (!forma.match(t).hasMatch()) return QDate();
    return Rt_Agenda::FechaHoraAgenda(t).date();
}

std::optional<QTime> HoraDeTexto(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return QTime(0, 0);
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = forma.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QTime h(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    if (!h.isValid()) return std::nullopt;
    return h;
}

namespace {

// The list's statement: the news the user may see within the filter, with their names joined (made
// once for each row read), in the list's order. `mas` is a further condition with its values.
struct Sentencia {
    QString sql;
    QVariantList valores;
};

// The sort key of a column of the list on the embedded engine: the column's text as the list shows it
// made into bytes that the engine orders as the list compares the texts (lista_clave), the date
// by its value.
QString claveColumna(int columna) {
    switch (columna) {
    case 0: return QStringLiteral("lista_clave(CASE WHEN N.PRIORIDAD > 0 THEN N.PRIORIDAD END)");
    case 1: return QStringLiteral("N.FECHAHORA");
    case 2: return QStringLiteral("lista_clave(N.PARA)");
    case 3: return QStringLiteral("lista_clave(C.DESCRIPCION)");
    case 4: return QStringLiteral("lista_clave(T.DESCRIPCION)");
    case 5: return QStringLiteral("lista_clave_renglon(N.DETALLE)");
    case 6: return QStringLiteral("lista_clave(N.USUARIO)");
    case 7: return QStringLiteral("lista_clave(N.NUMERO)");
    case 8: return QStringLiteral("lista_clave(N.CODIGOESTADO, S.DESCRIPCION)");
    default: return QStringLiteral("lista_clave(N.ID)");
    }
}

// The column of the news row that keeps a list column's sort key (the same lista_clave, written by
// the program and indexed with the date both ways), or empty: the date sorts by its own index. The
// names joined from other tables are kept too (the account's as an administrator sees it). A change
// to the row, or to the account, task or state it names, takes the key away (NULL) until the program
// writes it again.
QString claveGuardada(int columna) {
    switch (columna) {
    case 0: return QStringLiteral("N.ORDEN_PRIORIDAD");
    case 2: return QStringLiteral("N.ORDEN_PARA");
    case 3: return QStringLiteral("N.ORDEN_CUENTA");
    case 4: return QStringLiteral("N.ORDEN_TAREA");
    case 5: return QStringLiteral("N.ORDEN_DETALLE");
    case 6: return QStringLiteral("N.ORDEN_USUARIO");
    case 7: return QStringLiteral("N.ORDEN_NUMERO");
    case 8: return QStringLiteral("N.ORDEN_ESTADO");
    default: return QString();
    }
}

// Whether the session sees every account's name: the kept key of the account's name is the one an
// administrator sees, and a session kept from an account shows its news with an empty name.
bool veTodasLasCuentas() {
    if (db().gEsAdmin) return true;
    try {
        auto rs = db().AbreRecordset(QStringLiteral("SELECT TOP 1 CODIGO FROM @Admin_MA_CUENTAS WHERE Confidencial <> 0"));
        return !rs || rs->Eof();
    } catch (const base::VbError&) {
        return false;
    }
}

// The index a page sorted first by that column walks: the kept key's, with the date after it going
// up (`descendente`: the key going down), or the date's.
QString indiceOrden(int columna, bool descendente) {
    QString nombre;
    switch (columna) {
    case 0: nombre = QStringLiteral("PRIORIDAD"); break;
    case 1: return QStringLiteral("IX_MV_AGENDANOVEDADES_FECHA");
    case 2: nombre = QStringLiteral("PARA"); break;
    case 3: nombre = QStringLiteral("CUENTA"); break;
    case 4: nombre = QStringLiteral("TAREA"); break;
    case 5: nombre = QStringLiteral("DETALLE"); break;
    case 6: nombre = QStringLiteral("USUARIO"); break;
    case 8: nombre = QStringLiteral("ESTADO"); break;
    case 7: return QStringLiteral("IX_MV_AGENDANOVEDADES_ORDEN_NUMERO"); // few rows share a number
    default: return QString();
    }
    return QStringLiteral("IX_MV_AGENDANOVEDADES_ORDEN_") + nombre + (descendente ? QStringLiteral("_D") : QString());
}

const QString kJoinCuenta = QStringLiteral("LEFT JOIN MA_CUENTAS C ON C.CODIGO = LTRIM(RTRIM(N.CUENTA)) ");
const QString kJoinTarea = QStringLiteral("LEFT JOIN V_TA_TAREAS T ON LTRIM(RTRIM(T.IDTAREA)) = LTRIM(RTRIM(N.IDTAREA)) ");
const QString kJoinEstado =
    QStringLiteral("LEFT JOIN V_TA_STATUS S ON LTRIM(RTRIM(S.CODIGOESTADO)) = LTRIM(RTRIM(N.CODIGOESTADO)) ");

QString ordenLista(const FiltroNovedades& f) {
    QString r = QStringLiteral(" ORDER BY ");
    for (const OrdenColumna& o : f.Orden)
        r += claveColumna(o.Columna) + (o.Descendente ? QStringLiteral(" DESC, ") : QStringLiteral(", "));
    return r + QStringLiteral("N.FECHAHORA, N.ID");
}

// The filter's conditions (after WHERE), their values appended to v. Tells whether it bounds the
// date (then no row of it lacks one).
QString condicionesFiltro(const FiltroNovedades& f, bool conFechas, QVariantList& v, bool* acotaFecha = nullptr) {
    QString donde = QStringLiteral("(N.PARA = ? OR N.USUARIO = ? OR N.PARA = '')");
    v << f.Usuario << f.Usuario;
    auto dia = [&](const QString& t) { return t.trimmed().isEmpty() ? f.Hoy : FechaDeTexto(t); };
    const QDate desde = dia(f.FechaDesde), hasta = dia(f.FechaHasta);
    if (conFechas && desde.isValid()) {
        donde += QStringLiteral(" AND N.FECHAHORA >= ?");
        v << QDateTime(desde, QTime(0, 0));
    }
    if (hasta.isValid()) {
        donde += QStringLiteral(" AND N.FECHAHORA <= ?");
        v << QDateTime(hasta, QTime(23, 59, 59));
    }
    if (acotaFecha) *acotaFecha = (conFechas && desde.isValid()) || hasta.isValid();
    if (!f.Cuenta.trimmed().isEmpty()) {
        donde += QStringLiteral(" AND N.CUENTA = ?");
        v << f.Cuenta.trimmed();
    }
    if (!f.IdTarea.trimmed().isEmpty()) {
        donde += QStringLiteral(" AND N.IDTAREA = ?");
        v << inhouse::gUtil().CodigoFijo(f.IdTarea.trimmed(), 4);
    }
    QStringList prioridades;
    for (int i = 0; i < 4; ++i)
        if (f.Prioridades[size_t(i)]) prioridades << QString::number(i + 1);
    if (!prioridades.isEmpty()) donde += QStringLiteral(" AND N.PRIORIDAD IN (") + prioridades.join(QLatin1Char(',')) + ')';
    return donde;
}

const QString kColumnasLista = QStringLiteral(
    "N.ID, N.FECHAHORA, N.PARA, N.USUARIO, N.CUENTA, N.IDTAREA, N.PRIORIDAD, N.DETALLE, N.NUMERO, "
    "N.CODIGOESTADO, C.DESCRIPCION AS NOMBRECUENTA, T.DESCRIPCION AS NOMBRETAREA, S.DESCRIPCION AS NOMBREESTADO ");

Sentencia sentenciaLista(const FiltroNovedades& f, int filas, const QString& mas, const QVariantList& valoresMas,
                         bool conFechas = true) {
    Sentencia s;
    s.sql = QStringLiteral("SELECT ");
    if (filas > 0) s.sql += QStringLiteral("TOP %1 ").arg(filas);
    s.sql += kColumnasLista;
    for (int i = 0; i < f.Orden.size(); ++i)
        s.sql += QStringLiteral(", %1 AS CLAVE%2 ").arg(claveColumna(f.Orden[i].Columna)).arg(i);
    s.sql += QStringLiteral("FROM MV_AGENDANOVEDADES N ") + kJoinCuenta + kJoinTarea + kJoinEstado + QStringLiteral("WHERE ");
    s.sql += condicionesFiltro(f, conFechas, s.valores) + mas;
    s.valores << valoresMas;
    s.sql += ordenLista(f);
    return s;
}

// A term of a sorted list's order: its expression, its way and, for the rows after the last one
// read, that row's value of it.
struct Termino {
    QString expresion;
    bool descendente;
    QVariant valor;
};

// The rows after the one whose values the terms hold: each term in turn is equal to its value and
// the next one comes after it. A missing value comes first going up and last going down, as the
// engine sorts it.
QString despuesDe(const QList<Termino>& terminos, QVariantList& valores) {
    QStringList alguno;
    for (int i = 0; i < terminos.size(); ++i) {
        QString y;
        for (int j = 0; j < i; ++j) {
            y += QStringLiteral("%1 IS ? AND ").arg(terminos[j].expresion);
            valores << terminos[j].valor;
        }
        const Termino& t = terminos[i];
        y += t.descendente ? QStringLiteral("(%1 < ? OR (? IS NOT NULL AND %1 IS NULL))").arg(t.expresion)
                           : QStringLiteral("(%1 > ? OR (? IS NULL AND %1 IS NOT NULL))").arg(t.expresion);
        valores << t.valor << t.valor;
        alguno << QLatin1Char('(') + y + QLatin1Char(')');
    }
    return QStringLiteral(" AND (") + alguno.join(QStringLiteral(" OR ")) + ')';
}

// A page of the list sorted by the operator's columns (OrdenPorIndice): the IDs of the page chosen
// among the news alone, in the order of an index of the first sorted column (its kept key or the
// date) that the engine walks and leaves at the page's last row; the rows equal in it are few, or
// the next column is the date that the index holds after the key. Rows whose key a change took away
// are read apart, their key computed, and merged into the same order. The names of the page's rows
// are joined after.
// A further condition of a page's readings, with its values and the names it needs joined.
struct Condicion {
    QString sql;
    QVariantList valores;
    QString nombres;
};

Sentencia sentenciaPagina(const FiltroNovedades& f, int filas, const FilaNovedad* despues, const Condicion* mas = nullptr) {
    const QString guardada = claveGuardada(f.Orden[0].Columna);
    QString nombres; // the names the order needs, joined to choose the page
    for (const OrdenColumna& o : f.Orden) {
        if (o.Columna == 3 && !nombres.contains(kJoinCuenta)) nombres += kJoinCuenta;
        if (o.Columna == 4 && !nombres.contains(kJoinTarea)) nombres += kJoinTarea;
        if (o.Columna == 8 && !nombres.contains(kJoinEstado)) nombres += kJoinEstado;
    }
    if (mas && !mas->nombres.isEmpty() && !nombres.contains(mas->nombres)) nombres += mas->nombres;
    QString orden = QStringLiteral(" ORDER BY ");
    for (int i = 0; i < f.Orden.size(); ++i)
        orden += QStringLiteral("CLAVE%1%2, ").arg(i).arg(f.Orden[i].Descendente ? QStringLiteral(" DESC") : QString());
    orden += QStringLiteral("FECHAHORA, ID");

    // The index of the first column whose date comes in the way the order takes it after the key:
    // the date's way when the date is the next sorted column, else going up (the last terms). A key
    // and a date the same way are the index of both going up, walked forward or back; the other way
    // round, the index of the key going down.
    const bool fechaDescendente = f.Orden.size() > 1 && f.Orden[1].Columna == 1 && f.Orden[1].Descendente;
    const QString indice = indiceOrden(f.Orden[0].Columna, f.Orden[0].Descendente != fechaDescendente);
    Sentencia s;
    // One reading of the news: `conClave` says whether it reads the rows that keep their first key
    // (true), those without it (false), or all of them (no key kept for the first column).
    const auto lectura = [&](std::optional<bool> conClave, bool primera) {
        const QString clave0 = !conClave || *conClave ? (guardada.isEmpty() ? claveColumna(f.Orden[0].Columna) : guardada)
                                                      : claveColumna(f.Orden[0].Columna);
        QString sql = QStringLiteral("SELECT ");
        if (primera) sql += QStringLiteral("TOP %1 ").arg(filas);
        sql += QStringLiteral("N.ID AS ID, N.FECHAHORA AS FECHAHORA, %1 AS CLAVE0").arg(clave0);
        for (int i = 1; i < f.Orden.size(); ++i)
            sql += QStringLiteral(", %1 AS CLAVE%2").arg(claveColumna(f.Orden[i].Columna)).arg(i);
        sql += QStringLiteral(" FROM MV_AGENDANOVEDADES N INDEXED BY %1 ").arg(indice) + nombres + QStringLiteral("WHERE ");
        bool acotaFecha = false;
        sql += condicionesFiltro(f, true, s.valores, &acotaFecha);
        if (mas) {
            sql += mas->sql;
            s.valores << mas->valores;
        }
        if (conClave) sql += QStringLiteral(" AND %1 IS %2NULL").arg(guardada, *conClave ? QStringLiteral("NOT ") : QString());
        if (despues) {
            QList<Termino> terminos;
            terminos.append({clave0, f.Orden[0].Descendente, despues->Claves.value(0)});
            for (int i = 1; i < f.Orden.size(); ++i)
                terminos.append({claveColumna(f.Orden[i].Columna), f.Orden[i].Descendente, despues->Claves.value(i)});
            terminos.append({QStringLiteral("N.FECHAHORA"), false, despues->FechaHoraLeida});
            terminos.append({QStringLiteral("N.ID"), false, despues->ID.toLongLong()});
            // The index starts at the last row's value of its first column, instead of at its
            // first entry again. A row without it (no date) goes first going up, last going down.
            const QVariant& v0 = terminos[0].valor;
            const bool indice = !conClave || *conClave;
            if (indice && !base::IsNullOrEmpty(v0) && (!guardada.isEmpty() || !f.Orden[0].Descendente || acotaFecha)) {
                sql += QStringLiteral(" AND %1 %2 ?").arg(clave0, f.Orden[0].Descendente ? QStringLiteral("<=") : QStringLiteral(">="));
                s.valores << v0;
            }
            sql += despuesDe(terminos, s.valores);
        }
        return sql;
    };
    // Each reading appends its values in the order of its marks: the readings are made one after
    // the other.
    QString pagina;
    if (guardada.isEmpty()) {
        pagina = lectura(std::nullopt, true);
    } else {
        pagina = lectura(true, true);
        pagina += QStringLiteral(" UNION ALL ");
        pagina += lectura(false, false);
    }
    pagina += orden;
    QString claves = QStringLiteral(", %1 AS CLAVE0 ")
                         .arg(guardada.isEmpty() ? claveColumna(f.Orden[0].Columna)
                                                 : QStringLiteral("COALESCE(%1, %2)").arg(guardada, claveColumna(f.Orden[0].Columna)));
    for (int i = 1; i < f.Orden.size(); ++i)
        claves += QStringLiteral(", %1 AS CLAVE%2 ").arg(claveColumna(f.Orden[i].Columna)).arg(i);
    s.sql = QStringLiteral("SELECT ") + kColumnasLista + claves + QStringLiteral("FROM MV_AGENDANOVEDADES N ") + kJoinCuenta +
            kJoinTarea + kJoinEstado + QStringLiteral("WHERE N.ID IN (SELECT ID FROM (") + pagina + QStringLiteral(") P)") +
            ordenLista(f);
    return s;
}

QList<FilaNovedad> leeFilas(const Sentencia& s, int claves = 0) {
    QList<FilaNovedad> filas;
    auto rs = db().AbreRecordset(s.sql, s.valores);
    while (rs && !rs->Eof()) {
        FilaNovedad r;
        for (int i = 0; i < claves; ++i) r.Claves << (*rs)(QStringLiteral("CLAVE%1").arg(i));
        r.ID = numeroTexto((*rs)("ID"));
        const QVariant pri = (*rs)("PRIORIDAD");
        r.Prioridad = base::IsNullOrEmpty(pri) ? 0 : pri.toInt();
        r.FechaHoraLeida = (*rs)("FECHAHORA");
        r.FechaHora = fechaHora(r.FechaHoraLeida);
        r.Para = texto((*rs)("PARA"));
        r.NombreCuenta = texto((*rs)("NOMBRECUENTA"));
        r.NombreTarea = texto((*rs)("NOMBRETAREA"));
        r.Detalle = texto((*rs)("DETALLE"));
        r.De = texto((*rs)("USUARIO"));
        r.Numero = numeroTexto((*rs)("NUMERO"));
        r.CodigoEstado = texto((*rs)("CODIGOESTADO"));
        r.NombreEstado = texto((*rs)("NOMBREESTADO"));
        filas.append(r);
        rs->MoveNext();
    }
    return filas;
}

} // namespace

bool FilaNovedad::Antes(const FilaNovedad& otra) const {
    // The statement's order: by date (a record without one first), then by ID.
    const bool sinFecha = base::IsNullOrEmpty(FechaHoraLeida), otraSinFecha = base::IsNullOrEmpty(otra.FechaHoraLeida);
    if (sinFecha != otraSinFecha) return sinFecha;
    if (!sinFecha && FechaHora != otra.FechaHora) return FechaHora < otra.FechaHora;
    return ID.toLongLong() < otra.ID.toLongLong();
}

bool OrdenaLaSentencia() {
    const auto cn = db().Conexion();
    return db().Conectada() && cn && cn->target().kind == ado::ConnectionTarget::Embedded;
}

namespace {
// Whether an order whose first column has a handful of values (the priority, the user it is addressed
// to, the task, the author, the state) is read value by value: the other columns' order is one an
// index gives by itself.
bool porValores(const QList<OrdenColumna>& orden) {
    // Followed by the date, the key's own index gives the order.
    if (orden.size() < 2 || orden[1].Columna == 1) return false;
    const int c = orden[0].Columna;
    if (c != 0 && c != 2 && c != 4 && c != 6 && c != 8) return false;
    const QList<OrdenColumna> resto = orden.mid(1);
    return OrdenPorIndice(resto) && !porValores(resto);
}
} // namespace

bool OrdenPorIndice(const QList<OrdenColumna>& orden) {
    if (orden.isEmpty() || !OrdenaLaSentencia()) return false;
    const int c = orden[0].Columna;
    // The account's name is kept as an administrator sees it.
    if (c == 3 && !veTodasLasCuentas()) return false;
    // The date, the number, the detail and the account: few rows are equal in them, and the engine
    // sorts those few itself as it walks the index.
    if (c == 1 || c == 3 || c == 5 || c == 7) return true;
    // The priority, the user it is addressed to, the task, the author and the state: a handful of
    // values, each shared by a great part of the list, whose index holds the date after the key.
    if (claveGuardada(c).isEmpty()) return false;
    if (orden.size() == 1 || orden[1].Columna == 1) return true;
    // Over another column's order: value by value (porValores).
    return porValores(orden);
}

namespace {

// The rows of one value of a few-valued first column are read through the index of the next sorted
// column, the engine leaving out the other values as it walks; a value that holds less than a
// twentieth of the news (that walk would go through much of the index for a page) through its own
// key's index, its rows sorted.
constexpr int kParteDeValorRaro = 20;

QString nombresDeClave(int columna) {
    return columna == 4 ? kJoinTarea : columna == 8 ? kJoinEstado : QString();
}

// The value of the first column's key that comes next in the order's way after `desde` (the first
// one without it), among the kept keys and the keys of the rows that lack them; none at the end.
std::optional<QVariant> valorTras(const OrdenColumna& o, const QVariant* desde) {
    const QString guardada = claveGuardada(o.Columna), calculada = claveColumna(o.Columna);
    const QString extremo = o.Descendente ? QStringLiteral("MAX") : QStringLiteral("MIN");
    const QString tras = o.Descendente ? QStringLiteral(" < ?") : QStringLiteral(" > ?");
    const QString indice = indiceOrden(o.Columna, false);
    QVariantList valores;
    if (desde) valores << *desde;
    std::optional<QVariant> r;
    for (const QString& sql :
         {QStringLiteral("SELECT %1(%2) AS V FROM MV_AGENDANOVEDADES N INDEXED BY %3 WHERE %2 IS NOT NULL%4")
              .arg(extremo, guardada, indice, desde ? QStringLiteral(" AND ") + guardada + tras : QString()),
          // The rows without the key, few, found through its index: the engine would rather read them all.
          QStringLiteral("SELECT %1(%2) AS V FROM MV_AGENDANOVEDADES N INDEXED BY %3 %4WHERE %5 IS NULL%6")
              .arg(extremo, calculada, indice, nombresDeClave(o.Columna), guardada,
                   desde ? QStringLiteral(" AND ") + calculada + tras : QString())}) {
        auto rs = db().AbreRecordset(sql, valores);
        if (!rs || rs->Eof() || base::IsNullOrEmpty((*rs)("V"))) continue;
        const QVariant v = (*rs)("V");
        const QByteArray b = v.toByteArray();
        if (!r || (o.Descendente ? b > r->toByteArray() : b < r->toByteArray())) r = v;
    }
    return r;
}

// Up to `filas` rows of the filter whose first column's key is `valor`, in the order of the other
// columns, after `despues` (its keys those of the other columns) when given.
QList<FilaNovedad> filasDelValor(const FiltroNovedades& f, const QVariant& valor, int filas, const FilaNovedad* despues) {
    const OrdenColumna& o = f.Orden[0];
    const QString guardada = claveGuardada(o.Columna), calculada = claveColumna(o.Columna);
    FiltroNovedades resto = f;
    resto.Orden.removeFirst();
    const int claves = int(resto.Orden.size());
    // The value's rows (through its key's index) against the news (the highest ID: the rows ever
    // written, through the key's own index).
    auto rs = db().AbreRecordset(QStringLiteral("SELECT COUNT(*) AS V, (SELECT MAX(ID) FROM MV_AGENDANOVEDADES) AS T "
                                                "FROM MV_AGENDANOVEDADES N WHERE %1 = ?")
                                     .arg(guardada),
                                 {valor});
    const long long cuantas = rs && !rs->Eof() ? (*rs)("V").toLongLong() : 0;
    const long long todas = rs && !rs->Eof() ? (*rs)("T").toLongLong() : 0;
    if (cuantas * kParteDeValorRaro >= todas) {
        Condicion c;
        c.sql = QStringLiteral(" AND (%1 = ? OR (%1 IS NULL AND %2 = ?))").arg(guardada, calculada);
        c.valores = {valor, valor};
        c.nombres = nombresDeClave(o.Columna);
        return leeFilas(sentenciaPagina(resto, filas, despues, &c), claves);
    }
    const QString indice = indiceOrden(o.Columna, false);
    QString mas = QStringLiteral(" AND N.ID IN (SELECT N.ID FROM MV_AGENDANOVEDADES N INDEXED BY %4 WHERE %1 = ? UNION ALL "
                                 "SELECT N.ID FROM MV_AGENDANOVEDADES N INDEXED BY %4 %2WHERE %1 IS NULL AND %3 = ?)")
                      .arg(guardada, nombresDeClave(o.Columna), calculada, indice);
    QVariantList valores = {valor, valor};
    if (despues) {
        QList<Termino> terminos;
        for (int i = 0; i < claves; ++i)
            terminos.append({claveColumna(resto.Orden[i].Columna), resto.Orden[i].Descendente, despues->Claves.value(i)});
        terminos.append({QStringLiteral("N.FECHAHORA"), false, despues->FechaHoraLeida});
        terminos.append({QStringLiteral("N.ID"), false, despues->ID.toLongLong()});
        mas += despuesDe(terminos, valores);
    }
    return leeFilas(sentenciaLista(resto, filas, mas, valores), claves);
}

// A page of an order whose first column has a handful of values, over another column's order: the
// rows of its values one after the other, each value's read as the other columns' order is read.
QList<FilaNovedad> paginaPorValores(const FiltroNovedades& f, int filas, const FilaNovedad* despues) {
    const OrdenColumna& o = f.Orden[0];
    QList<FilaNovedad> r;
    FilaNovedad tras;
    std::optional<QVariant> valor;
    if (despues) {
        valor = despues->Claves.value(0);
        tras = *despues;
        tras.Claves.removeFirst();
    } else {
        valor = valorTras(o, nullptr);
    }
    bool sigue = despues != nullptr;
    while (valor && r.size() < filas) {
        QList<FilaNovedad> de = filasDelValor(f, *valor, filas - int(r.size()), sigue ? &tras : nullptr);
        for (FilaNovedad& x : de) {
            x.Claves.prepend(*valor);
            r.append(std::move(x));
        }
        sigue = false;
        valor = valorTras(o, &*valor);
    }
    return r;
}

} // namespace

QList<FilaNovedad> ConsultaNovedades(const FiltroNovedades& filtro, int filas, const FilaNovedad* despues) {
    FiltroNovedades f = filtro;
    if (!f.Orden.isEmpty() && !OrdenaLaSentencia()) f.Orden.clear();
    const int claves = int(f.Orden.size());
    if (claves > 0 && filas > 0 && OrdenPorIndice(f.Orden)) {
        if (porValores(f.Orden)) return paginaPorValores(f, filas, despues);
        return leeFilas(sentenciaPagina(f, filas, despues), claves);
    }
    if (!despues) return leeFilas(sentenciaLista(f, filas, QString(), {}), claves);
    if (claves > 0) {
        QList<Termino> terminos;
        for (int i = 0; i < claves; ++i)
            terminos.append({claveColumna(f.Orden[i].Columna), f.Orden[i].Descendente, despues->Claves.value(i)});
        terminos.append({QStringLiteral("N.FECHAHORA"), false, despues->FechaHoraLeida});
        terminos.append({QStringLiteral("N.ID"), false, despues->ID.toLongLong()});
        QVariantList valores;
        const QString mas = despuesDe(terminos, valores);
        return leeFilas(sentenciaLista(f, filas, mas, valores), claves);
    }
    // The rows after the last one read. Its date becomes the lower bound, so that the engine starts
    // reading at it through the index of dates instead of at the first date of the filter again.
    const QVariant fecha = despues->FechaHoraLeida;
    const qlonglong id = despues->ID.toLongLong();
    if (base::IsNullOrEmpty(fecha)) {
        // A record without a date comes before every dated one: the rest of the undated, then all
        // the dated ones.
        Sentencia s = sentenciaLista(f, filas, QStringLiteral(" AND (N.FECHAHORA IS NOT NULL OR N.ID > ?)"), {id});
        return leeFilas(s);
    }
    // The last row read is one of the filter's, so its date is not before the filter's first one.
    return leeFilas(sentenciaLista(f, filas, QStringLiteral(" AND N.FECHAHORA >= ? AND (N.FECHAHORA > ? OR N.ID > ?)"),
                                   {fecha, fecha, id}, false));
}

void CompletaClavesOrden() {
    if (!OrdenaLaSentencia()) return;
    // The statements that write the kept keys of the rows that lack them, each with the column that
    // marks such rows. The accounts are read whole (@Admin_): the key is of the name an administrator
    // sees, whoever's session writes it.
    struct Claves {
        const char* marca;
        const char* sentencia;
    };
    static const Claves claves[] = {
        {"ORDEN_NUMERO",
         "UPDATE MV_AGENDANOVEDADES SET ORDEN_PRIORIDAD = lista_clave(CASE WHEN PRIORIDAD > 0 THEN PRIORIDAD END), "
         "ORDEN_PARA = lista_clave(PARA), ORDEN_DETALLE = lista_clave_renglon(DETALLE), ORDEN_USUARIO = lista_clave(USUARIO), "
         "ORDEN_NUMERO = lista_clave(Numero) WHERE ORDEN_NUMERO IS NULL"},
        {"ORDEN_CUENTA",
         "UPDATE MV_AGENDANOVEDADES SET ORDEN_CUENTA = lista_clave((SELECT C.DESCRIPCION FROM @Admin_MA_CUENTAS C "
         "WHERE C.CODIGO = LTRIM(RTRIM(MV_AGENDANOVEDADES.CUENTA)))) WHERE ORDEN_CUENTA IS NULL"},
        {"ORDEN_TAREA",
         "UPDATE MV_AGENDANOVEDADES SET ORDEN_TAREA = lista_clave((SELECT T.DESCRIPCION FROM V_TA_TAREAS T "
         "WHERE LTRIM(RTRIM(T.IDTAREA)) = LTRIM(RTRIM(MV_AGENDANOVEDADES.IDTAREA)))) WHERE ORDEN_TAREA IS NULL"},
        {"ORDEN_ESTADO",
         "UPDATE MV_AGENDANOVEDADES SET ORDEN_ESTADO = lista_clave(CodigoEstado, (SELECT S.DESCRIPCION FROM V_TA_STATUS S "
         "WHERE LTRIM(RTRIM(S.CODIGOESTADO)) = LTRIM(RTRIM(MV_AGENDANOVEDADES.CodigoEstado)))) WHERE ORDEN_ESTADO IS NULL"},
    };
    for (const Claves& c : claves) {
        try {
            auto rs = db().AbreRecordset(QStringLiteral("SELECT TOP 1 ID FROM MV_AGENDANOVEDADES WHERE %1 IS NULL")
                                             .arg(QLatin1String(c.marca)));
            if (!rs || rs->Eof()) continue;
        } catch (const base::VbError&) {
            continue;
        }
        // A failure leaves the keys missing, which the list computes as it reads those rows.
        db().EjecutaConsultaSQL(QString::fromLatin1(c.sentencia));
    }
}

QList<FilaNovedad> ReleeNovedades(const FiltroNovedades& filtro, const QStringList& ids) {
    FiltroNovedades f = filtro;
    if (!f.Orden.isEmpty() && !OrdenaLaSentencia()) f.Orden.clear();
    QStringList marcas;
    QVariantList v;
    for (const QString& id : ids) {
        bool ok = false;
        const qlonglong n = id.trimmed().toLongLong(&ok);
        if (!ok) continue;
        marcas << QStringLiteral("?");
        v << n;
    }
    if (marcas.isEmpty()) return {};
    return leeFilas(sentenciaLista(f, 0, QStringLiteral(" AND N.ID IN (") + marcas.join(QLatin1Char(',')) + ')', v),
                    int(f.Orden.size()));
}

QDate FechaDesdePrimeraVisita(const QDate& hoy) {
    auto rs = db().AbreRecordset(
        QStringLiteral("SELECT TOP 1 FECHAHORA FROM MV_AGENDANOVEDADES WHERE prioridad <> 4 ORDER BY FECHAHORA"));
    if (!rs || rs->Eof()) return hoy;
    const QDateTime d = fechaHora((*rs)("FECHAHORA"));
    return d.isValid() ? d.date() : hoy;
}

// ---- single fields ----

std::optional<QString> DescripcionTareaNovedad(const QString& codigo) {
    auto rs = db().AbreRecordset(QStringLiteral("SELECT TOP 1 DESCRIPCION FROM V_TA_TAREAS WITH(NOLOCK) WHERE IDTAREA = ? "
                                                "AND CHARINDEX('N',HABILITARPARA)>0"),
                                 {inhouse::gUtil().CodigoFijo(codigo.trimmed(), 4)});
    if (!rs || rs->Eof()) return std::nullopt;
    return texto((*rs)("DESCRIPCION"));
}

std::optional<QString> DescripcionEstado(const QString& codigo) {
    auto rs =
        db().AbreRecordset(QStringLiteral("SELECT TOP 1 DESCRIPCION FROM V_TA_STATUS WITH(NOLOCK) WHERE CODIGOESTADO = ?"),
                           {inhouse::gUtil().CodigoFijo(codigo.trimmed(), 4)});
    if (!rs || rs->Eof()) return std::nullopt;
    return texto((*rs)("DESCRIPCION"));
}

std::optional<QString> CuentaDeMantenimiento(const QString& codigo) {
    auto rs = db().AbreRecordset(
        QStringLiteral("SELECT TOP 1 CUENTA FROM V_MA_MANTENIMIENTOS WITH(NOLOCK) WHERE LTRIM(RTRIM(CODIGO)) = ?"),
        {codigo.trimmed()});
    if (!rs || rs->Eof()) return std::nullopt;
    return texto((*rs)("CUENTA")).trimmed();
}

QString PrimerMantenimientoDeCuenta(const QString& cuenta) {
    auto rs = db().AbreRecordset(
        QStringLiteral("SELECT TOP 1 CODIGO FROM V_MA_MANTENIMIENTOS WITH(NOLOCK) WHERE cuenta = ?"), {cuenta.trimmed()});
    if (!rs || rs->Eof()) return QString();
    return texto((*rs)("CODIGO")).trimmed();
}

std::optional<QString> BuscaCuenta(QString& codigo) {
    QString buscado = codigo.trimmed();
    if (buscado.isEmpty()) return std::nullopt;
    std::shared_ptr<ado::Recordset> rs;
    bool opcional = false;
    if (!ModGlobal::ExisteCuenta(buscado, rs, true, opcional) || !rs || rs->Eof()) return std::nullopt;
    codigo = texto((*rs)("Codigo"));
    return texto((*rs)("Descripcion"));
}

// ---- numbering ----

QString UnidadNegocio() {
    const QString u = data::configuracion().gUNegocio;
    return u.trimmed().isEmpty() ? QStringLiteral("   1") : u;
}

QString UltimoEvento() { return QString::number(siguienteNumero(UnidadNegocio(), false)); }

// ---- load ----

bool LeeMantenimiento(const QString& codigo, Mantenimiento& m, QString* cuenta) {
    if (codigo.trimmed().isEmpty()) return false;
    auto rs = db().AbreRecordset(
        QStringLiteral("SELECT TOP 1 * FROM V_MA_MANTENIMIENTOS WITH(NOLOCK) WHERE LTRIM(RTRIM(CODIGO)) = ?"),
        {codigo.trimmed()});
    if (!rs || rs->Eof()) return false;
    auto horas = [&](const char* c) { return numeroTexto((*rs)(QString::fromLatin1(c))); };
    auto fecha = [&](const char* c) { return fechaTexto((*rs)(QString::fromLatin1(c))); };
    m.HsActuales = horas("HsActuales");
    m.HsMantenimiento = horas("HsMantenimiento");
    m.HsSemanales = horas("HsSemanales");
    m.HsMantenimientoEsp = horas("HsMantenimientoEsp");
    m.FhProximoMantenimiento = fecha("FhProximoMantenimiento");
    m.FhUltimoMantenimiento = fecha("FhUltimoMantenimiento");
    m.FhProximoMantenimientoEsp = fecha("FhProximoMantenimientoEsp");
    m.FhUltimoMantenimientoEsp = fecha("FhUltimoMantenimientoEsp");
    if (cuenta) *cuenta = texto((*rs)("CUENTA")).trimmed();
    return true;
}

bool CargarNovedad(const QString& id, Novedad& n) {
    bool ok = false;
    const long long clave = idNumerico(id, &ok);
    if (!ok) return false;
    auto rs = db().AbreRecordset(QStringLiteral("SELECT * FROM MV_AGENDANOVEDADES WHERE ID = ?"), {clave});
    if (!rs || rs->Eof()) return false;
    n.ID = QString::number(clave);
    const QDateTime cuando = fechaHora((*rs)("FECHAHORA"));
    n.Fecha = cuando.isValid() ? cuando.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    n.Hora = cuando.isValid() ? cuando.toString(QStringLiteral("HH:mm:ss")) : QString();
    n.Cuenta = texto((*rs)("CUENTA"));
    n.IdTarea = texto((*rs)("IDTAREA")).trimmed();
    n.Numero = numeroTexto((*rs)("Numero"));
    n.CodigoEstado = texto((*rs)("CODIGOESTADO")).trimmed();
    n.Detalle = texto((*rs)("Detalle"));
    n.Inicio = horaTexto((*rs)("Inicio"));
    n.Fin = horaTexto((*rs)("Fin"));
    n.Tiempo = texto((*rs)("Tiempo")).trimmed();
    n.CodigoMant = texto((*rs)("CodigoMant")).trimmed();
    n.Para = texto((*rs)("Para")).trimmed();
    const QVariant pri = (*rs)("Prioridad");
    const int p = base::IsNullOrEmpty(pri) ? 0 : pri.toInt();
    n.OpcionPrioridad = p >= 1 && p <= 3 ? p : 4;
    n.Unidad = Mantenimiento{};
    if (!n.CodigoMant.isEmpty()) LeeMantenimiento(n.CodigoMant, n.Unidad);
    return true;
}

// ---- save ----

QString TextoMemo(const QString& detalle) {
    if (detalle.size() <= 255) return detalle;
    return detalle.left(240) + QStringLiteral(" ...");
}

const QStringList& CamposUnidad() {
    static const QStringList c = {QStringLiteral("HsActuales"),         QStringLiteral("HsMantenimiento"),
                                  QStringLiteral("HsSemanales"),        QStringLiteral("FhUltimoMantenimiento"),
                                  QStringLiteral("FhProximoMantenimiento"), QStringLiteral("HsMantenimientoEsp"),
                                  QStringLiteral("FhUltimoMantenimientoEsp"), QStringLiteral("FhProximoMantenimientoEsp")};
    return c;
}

namespace {
// Each field of the record with where it lives in a Novedad.
struct CampoNovedad {
    const char* nombre;
    QString Novedad::*miembro;
    QString Mantenimiento::*unidad;
};
const CampoNovedad kCampos[] = {
    {"Fecha", &Novedad::Fecha, nullptr},
    {"Hora", &Novedad::Hora, nullptr},
    {"Numero", &Novedad::Numero, nullptr},
    {"Cuenta", &Novedad::Cuenta, nullptr},
    {"IdTarea", &Novedad::IdTarea, nullptr},
    {"Detalle", &Novedad::Detalle, nullptr},
    {"CodigoEstado", &Novedad::CodigoEstado, nullptr},
    {"Para", &Novedad::Para, nullptr},
    {"Inicio", &Novedad::Inicio, nullptr},
    {"Fin", &Novedad::Fin, nullptr},
    {"Tiempo", &Novedad::Tiempo, nullptr},
    {"CodigoMant", &Novedad::CodigoMant, nullptr},
    {"ConceptoNuevo", &Novedad::ConceptoNuevo, nullptr},
    {"FechaNueva", &Novedad::FechaNueva, nullptr},
    {"HoraNueva", &Novedad::HoraNueva, nullptr},
    {"HsActuales", nullptr, &Mantenimiento::HsActuales},
    {"HsMantenimiento", nullptr, &Mantenimiento::HsMantenimiento},
    {"HsSemanales", nullptr, &Mantenimiento::HsSemanales},
    {"FhUltimoMantenimiento", nullptr, &Mantenimiento::FhUltimoMantenimiento},
    {"FhProximoMantenimiento", nullptr, &Mantenimiento::FhProximoMantenimiento},
    {"HsMantenimientoEsp", nullptr, &Mantenimiento::HsMantenimientoEsp},
    {"FhUltimoMantenimientoEsp", nullptr, &Mantenimiento::FhUltimoMantenimientoEsp},
    {"FhProximoMantenimientoEsp", nullptr, &Mantenimiento::FhProximoMantenimientoEsp},
};
} // namespace

base::Cargados::Valores Valores(const Novedad& n) {
    base::Cargados::Valores v;
    for (const CampoNovedad& c : kCampos)
        v.insert(QString::fromLatin1(c.nombre), c.miembro ? n.*c.miembro : n.Unidad.*c.unidad);
    v.insert(QStringLiteral("Prioridad"), QString::number(n.OpcionPrioridad));
    return v;
}

void PonValores(Novedad& n, const base::Cargados::Valores& v) {
    for (auto it = v.cbegin(); it != v.cend(); ++it) {
        if (it.key().compare(QLatin1String("Prioridad"), Qt::CaseInsensitive) == 0) {
            n.OpcionPrioridad = it.value().toInt();
            continue;
        }
        for (const CampoNovedad& c : kCampos)
            if (it.key().compare(QLatin1String(c.nombre), Qt::CaseInsensitive) == 0) {
                (c.miembro ? n.*c.miembro : n.Unidad.*c.unidad) = it.value();
                break;
            }
    }
}

ResultadoGrabacion GrabaNovedad(const Novedad& n, bool ObligatorioMantenimiento, const QSet<QString>* cambiados,
                                bool cuentaComprobada) {
    ResultadoGrabacion r;
    auto rehusa = [&](const QString& mensaje, const QString& titulo, int icono) {
        r.Mensaje = mensaje;
        r.Titulo = titulo;
        r.Icono = icono;
        return r;
    };
    if (ObligatorioMantenimiento && n.CodigoMant.trimmed().isEmpty())
        return rehusa(QStringLiteral("Debe informar el Codigo de Mantenimiento"), QString(), 0);
    if (n.Detalle.trimmed().isEmpty())
        return rehusa(QStringLiteral("Debe completar el Detalle."), QStringLiteral("Aviso al Usuario"),
                      base::vb::Information);
    // A record never names an account that does not exist.
    if (QString cuenta = n.Cuenta.trimmed(); !cuenta.isEmpty() && !cuentaComprobada) {
        bool existe = false;
        try {
            existe = BuscaCuenta(cuenta).has_value();
        } catch (const base::VbError& e) {
            return rehusa(e.Description(), QStringLiteral("Atención"), base::vb::Critical);
        }
        if (!existe)
            return rehusa(QStringLiteral("La cuenta ingresada es inexistente."), QStringLiteral("Atención"),
                          base::vb::Critical);
    }
    // Dates are stored as dates: what is not one is said before anything is written.
    const QDate dia = FechaDeTexto(n.Fecha);
    const std::optional<QTime> hora = HoraDeTexto(n.Hora);
    if (!dia.isValid() || !hora)
        return rehusa(
            QStringLiteral("La fecha y hora de la novedad (%1 %2) no son válidas.").arg(n.Fecha.trimmed(), n.Hora.trimmed()),
            QStringLiteral("Atención"), base::vb::Critical);
    const QDateTime cuando(dia, *hora);
    const bool seguimiento = !n.ConceptoNuevo.trimmed().isEmpty() && !n.FechaNueva.trimmed().isEmpty();
    QDateTime cuandoNuevo;
    if (seguimiento) {
        const QDate d = FechaDeTexto(n.FechaNueva);
        const std::optional<QTime> h = HoraDeTexto(n.HoraNueva);
        if (!d.isValid() || !h)
            return rehusa(QStringLiteral("La fecha y hora para agendar (%1 %2) no son válidas.")
                              .arg(n.FechaNueva.trimmed(), n.HoraNueva.trimmed()),
                          QStringLiteral("Atención"), base::vb::Critical);
        cuandoNuevo = QDateTime(d, *h);
    }
    QList<QPair<QString, QVariant>> unidad;
    try {
        if (!n.CodigoMant.trimmed().isEmpty()) unidad = valoresUnidad(n.Unidad, cambiados);
    } catch (const Fallo& f) {
        return rehusa(f.mensaje, QStringLiteral("Atención"), base::vb::Critical);
    }

    data::DB_Dll& b = db();
    if (!b.Conectada())
        return rehusa(QStringLiteral("No hay conexión con la base de datos."), QStringLiteral("Atención"),
                      base::vb::Critical);
    try {
        const Prioridad p = prioridadDe(n);
        QString idSeguimiento; // the follow-up's ID ("" unknown: the notice then names the kind alone)
        ado::Transaction tx(b.Conexion());
        // A new record is inserted with the unit's next number. A record loaded into the editor is updated, never inserted again: when its row is gone
        // (deleted or converted into a task meanwhile) nothing is stored and the operator is told.
        const bool nueva = n.ID.trimmed().isEmpty() || n.ID.trimmed() == QLatin1String("0");
        bool esNumero = false;
        const long long clave = nueva ? 0 : idNumerico(n.ID, &esNumero);
        bool existe = false;
        long long numero = 0;
        if (!nueva) {
            if (!esNumero) throw Fallo{kNovedadInexistente};
            auto rs = b.AbreRecordset(
                QStringLiteral("SELECT ID, Numero FROM MV_AGENDANOVEDADES WITH (UPDLOCK, HOLDLOCK) WHERE ID = ?"), {clave});
            existe = rs && !rs->Eof();
            if (!existe) throw Fallo{kNovedadInexistente};
            numero = static_cast<long long>(std::llround((*rs)("Numero").toDouble()));
        }
        if (existe) {
            // The record keeps the business unit and the number it was stored with: another unit's
            // record stays in its unit, and its number cannot clash with one of the saving user's.
            QVariantList v = valoresRegistro(n, cuando, n.Detalle, numero, p.numero);
            QStringList pares;
            QVariantList valores;
            for (int i = 0; i < kColumnas.size(); ++i) {
                const QString& c = kColumnas.at(i);
                if (c == QLatin1String("Numero") || c == QLatin1String("Unegocio")) continue;
                // What the operator left as loaded is not written: the row read above, locked
                // until the commit, keeps it as stored.
                const QStringList campos = camposDeColumna(c);
                if (cambiados && !campos.isEmpty() &&
                    std::none_of(campos.cbegin(), campos.cend(), [&](const QString& f) { return cambiados->contains(f); }))
                    continue;
                pares << c + QStringLiteral(" = ?");
                valores << v.at(i);
            }
            valores << clave;
            // The row read above stays locked until the commit, so the update finds it.
            b.AbreRecordset(QStringLiteral("UPDATE MV_AGENDANOVEDADES SET ") + pares.join(QLatin1Char(',')) +
                                QStringLiteral(" WHERE ID = ?"),
                            valores);
            r.ID = QString::number(clave);
        } else {
            numero = siguienteNumero(UnidadNegocio(), true);
            b.AbreRecordset(sentenciaInsert(), valoresRegistro(n, cuando, n.Detalle, numero, p.numero));
            auto rs = b.AbreRecordset(QStringLiteral("SELECT ID FROM MV_AGENDANOVEDADES WHERE Unegocio = ? AND Numero = ?"),
                                      {UnidadNegocio(), numero});
            if (rs && !rs->Eof()) r.ID = numeroTexto((*rs)("ID"));
        }
        r.Numero = QString::number(numero);
        memo(n, p);
        if (!unidad.isEmpty()) {
            QStringList pares;
            QVariantList v;
            for (const auto& [columna, valor] : unidad) {
                pares << columna + QStringLiteral(" = ?");
                v << valor;
            }
            v << inhouse::gUtil().CodigoFijo(n.CodigoMant.trimmed(), 25);
            b.AbreRecordset(QStringLiteral("UPDATE V_MA_MANTENIMIENTOS SET ") + pares.join(QLatin1Char(',')) +
                                QStringLiteral(" WHERE CODIGO = ?"),
                            v);
        }
        if (seguimiento) {
            // The follow-up is always a new record, with the unit's next number.
            const long long nuevo = siguienteNumero(UnidadNegocio(), true);
            b.AbreRecordset(sentenciaInsert(), valoresRegistro(n, cuandoNuevo, n.ConceptoNuevo, nuevo, p.numero));
            // Its ID goes with the notice: a list shows the new record without reading itself again.
            auto rs = b.AbreRecordset(QStringLiteral("SELECT ID FROM MV_AGENDANOVEDADES WHERE Unegocio = ? AND Numero = ?"),
                                      {UnidadNegocio(), nuevo});
            if (rs && !rs->Eof()) idSeguimiento = numeroTexto((*rs)("ID"));
            memo(n, p);
            QString sql, error;
            QVariantList params;
            const QString fechaHoraTexto = cuandoNuevo.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            if (!Rt_Agenda::InsertarEventoAgenda(n.ConceptoNuevo, n.ConceptoNuevo, fechaHoraTexto,
                                                 Rt_Agenda::AgendaPara(Rt_Agenda::Origen::Novedad), QStringLiteral("NVDD"),
                                                 QString::number(nuevo), n.CodigoMant, n.Cuenta.trimmed(), true, sql,
                                                 &params, &error))
                throw base::VbError(base::err::TypeMismatch, error);
            b.AbreRecordset(sql, params);
            r.NumeroSeguimiento = QString::number(nuevo);
        }
        tx.commit();
        r.Grabada = true;
        base::Avisos::Publica(data::cambio::Novedad, r.ID);
        if (seguimiento) base::Avisos::Publica(data::cambio::Novedad, idSeguimiento);
        if (!unidad.isEmpty()) base::Avisos::Publica(data::cambio::Mantenimiento, n.CodigoMant.trimmed());
        if (!r.NumeroSeguimiento.isEmpty()) base::Avisos::Publica(data::cambio::Agenda);
        return r;
    } catch (const base::VbError& e) {
        r.ID.clear();
        r.Numero.clear();
        r.NumeroSeguimiento.clear();
        return rehusa(e.Description(), QStringLiteral("Atención"), base::vb::Critical);
    } catch (const Fallo& f) {
        r.ID.clear();
        r.Numero.clear();
        r.NumeroSeguimiento.clear();
        return rehusa(f.mensaje, QStringLiteral("Atención"), base::vb::Exclamation);
    }
}

// ---- conversion ----

void setEnlaceTareas(EnlaceTareas e) { enlace() = std::move(e); }

namespace {
// The values of a news row that its task is built from (the assignee stands for the technician),
// to tell whether the row read inside the task's transaction is still the one read before it.
QStringList valoresTarea(ado::Recordset& rs) {
    QStringList v;
    for (const char* c : {"FECHAHORA", "CUENTA", "IDTAREA", "DETALLE", "PARA", "TIEMPO", "PRIORIDAD"})
        v << texto(rs(QString::fromLatin1(c)));
    return v;
}
} // namespace

Conversion ConvertirEnTarea(const QString& id) {
    const EnlaceTareas& e = enlace();
    if (!e.Preparar || !e.Grabar) {
        base::MsgBox(QStringLiteral("La carga de tareas no está disponible."), base::vb::Information, kAvisoOperador);
        return Conversion::SinEnlace;
    }
    // The record and its checks come first: a refused conversion leaves the task panel as it was.
    TareaDesdeNovedad t;
    long long clave = 0;
    QStringList leida;
    try {
        bool ok = false;
        clave = idNumerico(id, &ok);
        std::shared_ptr<ado::Recordset> rs;
        if (ok)
            rs = db().AbreRecordset(
                QStringLiteral("SELECT N.*, T.DESCRIPCION AS DESCRIPCIONTAREA FROM MV_AGENDANOVEDADES N LEFT JOIN "
                               "V_TA_TAREAS T ON LTRIM(RTRIM(T.IDTAREA)) = LTRIM(RTRIM(N.IDTAREA)) WHERE N.ID = ?"),
                {clave});
        if (!rs || rs->Eof()) {
            base::MsgBox(kNovedadConvertida, base::vb::Information, kAvisoOperador);
            return Conversion::NoEncontrada;
        }
        leida = valoresTarea(*rs);
        const QString para = texto((*rs)("PARA")).trimmed();
        if (para.isEmpty()) {
            base::MsgBox(QStringLiteral("Para convertir una novedad en tarea deberá asignarle un usuario"),
                         base::vb::Information, kAvisoOperador);
            return Conversion::SinUsuario;
        }
        // The technician related to the user, as everywhere in the program; then one named after
        // the user, as offices that name their technicians so have always had it.
        QString idTecnico;
        for (const char* columna : {"USUARIOASOCIADO", "NOMBRE"}) {
            auto tec = db().AbreRecordset(QStringLiteral("SELECT TOP 1 IDTECNICO FROM V_TA_TECNICOS WITH(NOLOCK) WHERE "
                                                         "LTRIM(RTRIM(%1)) = ? ORDER BY IDTECNICO")
                                              .arg(QLatin1String(columna)),
                                          {para});
            idTecnico = tec && !tec->Eof() ? texto((*tec)("IDTECNICO")).trimmed() : QString();
            if (!idTecnico.isEmpty()) break;
        }
        if (idTecnico.isEmpty()) {
            base::MsgBox(QStringLiteral("No hay un tecnico u operador asociado al usuario ") + para +
                             QStringLiteral("\r\n-Desde Maestros, Tecnicos, deberá relacionar un tecnico con un usuario del "
                                            "sistema"),
                         base::vb::Information, kAvisoOperador);
            return Conversion::SinTecnico;
        }
        t.Fecha = fechaTexto((*rs)("FECHAHORA"));
        t.Cuenta = texto((*rs)("CUENTA"));
        t.IdTarea = texto((*rs)("IDTAREA"));
        t.Descripcion = texto((*rs)("DESCRIPCIONTAREA"));
        t.IdTecnico = inhouse::gUtil().CodigoFijo(idTecnico, 4);
        t.Detalle = texto((*rs)("DETALLE"));
        t.TiempoEstimado = texto((*rs)("TIEMPO"));
        const QVariant pri = (*rs)("PRIORIDAD");
        t.Prioridad = base::IsNullOrEmpty(pri) ? 0 : pri.toInt();
    } catch (const base::VbError& err) {
        base::MsgBox(err.Description(), base::vb::Critical, kAvisoOperador);
        return Conversion::NoGrabada;
    }
    // A task that cannot be placed on the placeholder order is not saved, and the news stays.
    if (!e.Preparar()) return Conversion::NoPreparada;
    // The record is taken inside the task's own transaction: the task is stored only when this
    // conversion deleted the news row, and only when the row still holds what the task was built
    // from. Another workstation that converted it first leaves nothing here to delete; one that
    // saved a new detail, assignee or other value of it meanwhile would lose that edit to a task
    // built from the older copy. Either way nothing of this one is stored.
    bool yaConvertida = false, cambiada = false;
    const auto reclama = [clave, leida, &yaConvertida, &cambiada] {
        auto rs = db().AbreRecordset(
            QStringLiteral("SELECT * FROM MV_AGENDANOVEDADES WITH (UPDLOCK, HOLDLOCK) WHERE ID = ?"), {clave});
        if (!rs || rs->Eof()) {
            yaConvertida = true;
            throw base::VbError(base::err::StatementError,
                                QStringLiteral("La novedad ya fue convertida en tarea (o borrada) desde otro puesto."));
        }
        if (valoresTarea(*rs) != leida) {
            cambiada = true;
            throw base::VbError(base::err::StatementError, kNovedadCambiada);
        }
        QString sql = QStringLiteral("DELETE FROM MV_AGENDANOVEDADES WHERE ID = ?");
        long borradas = 0;
        if (!db().EjecutaConsultaSQL(sql, {clave}, borradas))
            throw db().ErrorDeSentencia(base::err::StatementError, QStringLiteral("No se pudo quitar la novedad."));
        if (borradas != 1) {
            yaConvertida = true;
            throw base::VbError(base::err::StatementError,
                                QStringLiteral("La novedad ya fue convertida en tarea (o borrada) desde otro puesto."));
        }
    };
    if (!e.Grabar(t, reclama))
        return yaConvertida ? Conversion::YaConvertida : cambiada ? Conversion::Cambiada : Conversion::NoGrabada;
    // The record went with the task's transaction (the task tells its own notice).
    base::Avisos::Publica(data::cambio::Novedad, QString::number(clave));
    return Conversion::Convertida;
}

// ---- visit calculator ----

void CalculaVisita(Mantenimiento& m) {
    auto& u = inhouse::gUtil();
    const float semanales = float(u.ValorMoneda(m.HsSemanales));
    bool avisoHoras = false;
    // The next visit: the hours between maintenances at the unit's hours per day, rounded to whole
    // days half to even, after the last visit.
    auto proxima = [&](const QString& ultima, const QString& horasMant, QString& destino) {
        if (semanales <= 0) {
            if (!avisoHoras)
                base::MsgBox(QStringLiteral("Debe informar las horas semanales de uso del equipo."), base::vb::Information,
                             QStringLiteral("Atencion"));
            avisoHoras = true;
            return;
        }
        const float dias = float(u.ValorMoneda(horasMant)) / (semanales / 7.0f);
        // Rounded as the single-precision quotient reads, not its binary tail.
        const double leido = QString::number(double(dias), 'g', 7).toDouble();
        const QDate d = FechaDeTexto(ultima).addDays(qint64(base::RoundHalfEven(leido)));
        destino = d.toString(QStringLiteral("dd/MM/yyyy"));
    };
    if (FechaDeTexto(m.FhUltimoMantenimiento).isValid())
        proxima(m.FhUltimoMantenimiento, m.HsMantenimiento, m.FhProximoMantenimiento);
    else
        base::MsgBox(QStringLiteral("debe informar la fecha de la ultima visita, o fecha inicial"), base::vb::Information,
                     QStringLiteral("Atencion"));
    if (FechaDeTexto(m.FhUltimoMantenimientoEsp).isValid())
        proxima(m.FhUltimoMantenimientoEsp, m.HsMantenimientoEsp, m.FhProximoMantenimientoEsp);
}

} // namespace news
