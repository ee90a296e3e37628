// The news list's reading: the filter's statement, the column sorts the engine makes through the
// kept sort keys and their indexes (a page at a time, value by value for a few-valued column), the
// keys' fill, and the records a notice names read again.
#include "news/Novedades.h"
#include "base/Variant.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "news/NovedadesLectura.h"
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace news {

using lectura::db;
using lectura::fechaHora;
using lectura::numeroTexto;
using lectura::texto;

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

// The sort key of a column computed from the news row alone: the name it is made of read by a
// subquery for that row, as the kept key is written, instead of a join that a reading would make
// for every row it walks, its key kept or not.
QString claveCalculada(int columna) {
    switch (columna) {
    case 3:
        return QStringLiteral("lista_clave((SELECT C.DESCRIPCION FROM MA_CUENTAS C WHERE C.CODIGO = LTRIM(RTRIM(N.CUENTA))))");
    case 4:
        return QStringLiteral("lista_clave((SELECT T.DESCRIPCION FROM V_TA_TAREAS T "
                              "WHERE LTRIM(RTRIM(T.IDTAREA)) = LTRIM(RTRIM(N.IDTAREA))))");
    case 8:
        return QStringLiteral("lista_clave(N.CODIGOESTADO, (SELECT S.DESCRIPCION FROM V_TA_STATUS S "
                              "WHERE LTRIM(RTRIM(S.CODIGOESTADO)) = LTRIM(RTRIM(N.CODIGOESTADO))))");
    default: return claveColumna(columna);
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
// are joined after; the keys the page is chosen by are computed from the news row alone.
// A further condition of a page's readings, with its values (on the news row alone).
struct Condicion {
    QString sql;
    QVariantList valores;
};

Sentencia sentenciaPagina(const FiltroNovedades& f, int filas, const FilaNovedad* despues, const Condicion* mas = nullptr) {
    const QString guardada = claveGuardada(f.Orden[0].Columna);
    // The keys of the columns after the first one, as the page's readings compute them: the kept key
    // where the row has it (the same bytes as the computed one), else computed; neither joins a name
    // for each row walked. The accounts' kept key is the one an administrator sees.
    std::optional<bool> cuentasGuardadas;
    const auto claveSiguiente = [&](int columna) {
        const QString g = claveGuardada(columna);
        if (columna == 3 && !cuentasGuardadas) cuentasGuardadas = veTodasLasCuentas();
        if (g.isEmpty() || (columna == 3 && !*cuentasGuardadas)) return claveCalculada(columna);
        return QStringLiteral("COALESCE(%1, %2)").arg(g, claveCalculada(columna));
    };
    QString orden = QStringLiteral(" ORDER BY ");
    for (int i = 0; i < f.Orden.size(); ++i)
        orden += QStringLiteral("CLAVE%1%2, ").arg(i).arg(f.Orden[i].Descendente ? QStringLiteral(" DESC") : QString());
    orden += QStringLiteral("FECHAHORA, ID");

    // The index of the first column whose date comes in the way the order takes it after the key:
    // the date's way when the date is the next sorted column, else going up (the last terms). A key
    // and a date the same way are the index of both going up, walked forward or back; the other way
    // round, the index of the key going down.
    // The detail over another column's order reads the whole group of its first detail and sorts it
    // by the columns after it, whichever way the date comes in the index: it walks the index going up,
    // backwards for the detail going down, which carries what that walk reads (schema script 328).
    const bool fechaDescendente = f.Orden.size() > 1 && f.Orden[1].Columna == 1 && f.Orden[1].Descendente;
    const bool grupoOrdenado = f.Orden.size() > 1 && f.Orden[1].Columna != 1;
    const QString indice =
        indiceOrden(f.Orden[0].Columna, !(grupoOrdenado && f.Orden[0].Columna == 5) && f.Orden[0].Descendente != fechaDescendente);
    Sentencia s;
    // One reading of the news: `conClave` says whether it reads the rows that keep their first key
    // (true), those without it (false), or all of them (no key kept for the first column).
    const auto lectura = [&](std::optional<bool> conClave, bool primera) {
        const QString clave0 = !conClave || *conClave ? (guardada.isEmpty() ? claveCalculada(f.Orden[0].Columna) : guardada)
                                                      : claveCalculada(f.Orden[0].Columna);
        QString sql = QStringLiteral("SELECT ");
        if (primera) sql += QStringLiteral("TOP %1 ").arg(filas);
        sql += QStringLiteral("N.ID AS ID, N.FECHAHORA AS FECHAHORA, %1 AS CLAVE0").arg(clave0);
        for (int i = 1; i < f.Orden.size(); ++i)
            sql += QStringLiteral(", %1 AS CLAVE%2").arg(claveSiguiente(f.Orden[i].Columna)).arg(i);
        sql += QStringLiteral(" FROM MV_AGENDANOVEDADES N INDEXED BY %1 WHERE ").arg(indice);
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
                terminos.append({claveSiguiente(f.Orden[i].Columna), f.Orden[i].Descendente, despues->Claves.value(i)});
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
// index gives by itself, or another such order, itself read value by value (then each combination
// of the leading columns' values in turn).
bool porValores(const QList<OrdenColumna>& orden) {
    // Followed by the date, the key's own index gives the order.
    if (orden.size() < 2 || orden[1].Columna == 1) return false;
    const int c = orden[0].Columna;
    if (c != 0 && c != 2 && c != 4 && c != 6 && c != 8) return false;
    return OrdenPorIndice(orden.mid(1));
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

// The rows of one value of a few-valued first column (or of one combination of the values of several
// such leading columns) are read through the index of the next sorted column, the engine leaving out
// the other values as it walks; where one of the values holds less than a twentieth of the news
// (that walk would go through much of the index for a page), through that value's own key's index,
// its rows sorted.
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

// The values a page of an order read value by value is among: one for each leading few-valued column
// so far, their condition on the rows (each key kept, or computed from the row alone), and the one
// that the fewest news hold (of the counts below).
struct ValoresFijos {
    Condicion condicion;
    int columnaRara = -1;
    QVariant valorRaro;
    long long cuantasRaro = -1;
};

// What one page's reading value by value learns once: how many news hold each value of a key (through
// the key's index, counted no further than a twentieth of the news: past that the value is no rare
// one, and a common state's count would walk a great part of the index), and how many were ever
// written (the highest ID).
class CuentaValores {
public:
    long long todas() {
        if (m_todas < 0) {
            auto rs = db().AbreRecordset(QStringLiteral("SELECT MAX(ID) AS T FROM MV_AGENDANOVEDADES"));
            m_todas = rs && !rs->Eof() ? (*rs)("T").toLongLong() : 0;
        }
        return m_todas;
    }
    long long de(int columna, const QVariant& valor) {
        const auto clave = std::make_pair(columna, valor.toByteArray());
        if (const auto it = m_cuantas.find(clave); it != m_cuantas.end()) return it->second;
        const long long hasta = (todas() + kParteDeValorRaro - 1) / kParteDeValorRaro;
        auto rs = db().AbreRecordset(QStringLiteral("SELECT COUNT(*) AS V FROM (SELECT TOP %2 N.ID FROM MV_AGENDANOVEDADES N "
                                                    "INDEXED BY %3 WHERE %1 = ?) R")
                                         .arg(claveGuardada(columna))
                                         .arg(hasta)
                                         .arg(indiceOrden(columna, false)),
                                     {valor});
        const long long n = rs && !rs->Eof() ? (*rs)("V").toLongLong() : 0;
        m_cuantas.emplace(clave, n);
        return n;
    }

private:
    long long m_todas = -1;
    std::map<std::pair<int, QByteArray>, long long> m_cuantas;
};

// The values so far and the next column's value.
ValoresFijos conValor(const ValoresFijos& fuera, int columna, const QVariant& valor, CuentaValores& cuentas) {
    ValoresFijos v = fuera;
    v.condicion.sql += QStringLiteral(" AND (%1 = ? OR (%1 IS NULL AND %2 = ?))").arg(claveGuardada(columna), claveCalculada(columna));
    v.condicion.valores << valor << valor;
    const long long n = cuentas.de(columna, valor);
    if (v.cuantasRaro < 0 || n < v.cuantasRaro) {
        v.columnaRara = columna;
        v.valorRaro = valor;
        v.cuantasRaro = n;
    }
    return v;
}

// Up to `filas` rows of the filter whose leading columns' keys are those values, in the order of the
// filter's columns (those after the leading ones), after `despues` (its keys those of the same
// columns) when given.
QList<FilaNovedad> filasDeValores(const FiltroNovedades& resto, const ValoresFijos& v, int filas, const FilaNovedad* despues,
                                  CuentaValores& cuentas) {
    const int claves = int(resto.Orden.size());
    if (v.cuantasRaro * kParteDeValorRaro >= cuentas.todas()) return leeFilas(sentenciaPagina(resto, filas, despues, &v.condicion), claves);
    const QString indice = indiceOrden(v.columnaRara, false);
    QString mas = QStringLiteral(" AND N.ID IN (SELECT N.ID FROM MV_AGENDANOVEDADES N INDEXED BY %4 WHERE %1 = ? UNION ALL "
                                 "SELECT N.ID FROM MV_AGENDANOVEDADES N INDEXED BY %4 %2WHERE %1 IS NULL AND %3 = ?)")
                      .arg(claveGuardada(v.columnaRara), nombresDeClave(v.columnaRara), claveColumna(v.columnaRara), indice);
    QVariantList valores = {v.valorRaro, v.valorRaro};
    // The other values (the rare one's again, at no cost: its rows are those read).
    mas += v.condicion.sql;
    valores << v.condicion.valores;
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
// rows of its values one after the other, each value's read as the other columns' order is read
// (value by value again where that order is), among the values `fuera` of the columns before.
QList<FilaNovedad> paginaPorValores(const FiltroNovedades& f, int filas, const FilaNovedad* despues, const ValoresFijos& fuera,
                                    CuentaValores& cuentas) {
    const OrdenColumna& o = f.Orden[0];
    FiltroNovedades resto = f;
    resto.Orden.removeFirst();
    const bool anidado = porValores(resto.Orden);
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
        const ValoresFijos v = conValor(fuera, o.Columna, *valor, cuentas);
        const int faltan = filas - int(r.size());
        QList<FilaNovedad> de = anidado ? paginaPorValores(resto, faltan, sigue ? &tras : nullptr, v, cuentas)
                                        : filasDeValores(resto, v, faltan, sigue ? &tras : nullptr, cuentas);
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
        if (porValores(f.Orden)) {
            CuentaValores cuentas;
            return paginaPorValores(f, filas, despues, ValoresFijos(), cuentas);
        }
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


} // namespace news
