/*
 * Builds the SQL text and parameters for reading a table one page at a time; it runs no query and
 * keeps no state between calls. One group of functions takes the operator's select apart into
 * table, condition, order and aliases, and another composes the page and count statements from
 * such parts. Filter terms hold "?" marks while their values travel in a parallel list, so
 * wherever the filter text is repeated in a statement its values must be appended again, in the
 * same order. Names, conditions and orders go in as plain text, which is why column lists are
 * rebuilt by ColumnasValidas and names are bracketed by Corchetes.
 */
#include "controls/PaginadoSql.h"

#include "base/Runtime.h"
#include "platform/ado/Like.h"

#include <QRegularExpression>

namespace controls::PaginadoSql {

namespace {
const QString kPie = QStringLiteral("\r\nDe persistir el inconveniente comuníquese con el administrador del sistema.");

// Gives -1 when the text is absent, and the callers test for it before cutting the string.
int busca(const QString& texto, const QString& que, int desde = 0) {
    return int(texto.indexOf(que, desde, Qt::CaseInsensitive));
}

// A ";" outside quotes followed by more than blanks: a second statement.
bool variasSentencias(const QString& sql) {
    // Holds the character that closes the current quote, or null outside quotes. A doubled quote,
    // as in 'it''s', closes and reopens at once, so the scan stays in step.
    QChar comilla;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!comilla.isNull()) {
            if (c == comilla) comilla = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'[') {
            comilla = c == u'[' ? QChar(u']') : c;
        } else if (c == u';') {
            // A closing ";" with only blanks after it is accepted.
            if (!sql.mid(i + 1).trimmed().isEmpty()) return true;
        } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            return true; // a comment would hide what the grid appends
        } else if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            return true; // so would a block comment, closed or not
        }
    }
    return false;
}

// The order of a page query with the key after the chosen columns: rows that tie on the chosen
// columns still come in one order, so that the rows skipped for the pages before and the rows of
// this page never overlap nor leave one out. Without a chosen column the key alone orders the pages:
// two TOPs with no order may each read the rows in another order (an index for the key list, the
// table for the page), repeating rows and skipping others.
QString ordenConClave(const QString& orden, const QString& clave) {
    // Without a key there is nothing to break ties with, so the order stays as given.
    if (clave.trimmed().isEmpty()) return orden;
    if (orden.trimmed().isEmpty()) return QStringLiteral(" Order by ") + clave.trimmed() + QLatin1Char(' ');
    // Reduces an order item to its bare column name for comparing with the key: "T.[Id] desc"
    // loses the direction, then the table, then the brackets, and gives "Id".
    auto nombre = [](QString t) {
        t = t.trimmed();
        for (const char* s : {" asc", " desc"})
            if (t.endsWith(QLatin1String(s), Qt::CaseInsensitive)) t.chop(int(qstrlen(s)));
        t = t.trimmed();
        t = t.mid(t.lastIndexOf(QLatin1Char('.')) + 1);
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) t = t.mid(1, t.size() - 2);
        return t.trimmed();
    };
    static const QRegularExpression cabeza(QStringLiteral("^\\s*order\\s+by\\s+"), QRegularExpression::CaseInsensitiveOption);
    const auto m = cabeza.match(orden);
    if (!m.hasMatch()) return orden;
    // The key may already be among the chosen columns; it is not added twice, which SQL Server
    // would refuse in an order list.
    for (const QString& t : orden.mid(m.capturedLength()).split(QLatin1Char(',')))
        if (nombre(t).compare(nombre(clave), Qt::CaseInsensitive) == 0) return orden;
    // " Order by Nombre" with key Id becomes " Order by Nombre, Id ".
    return orden.trimmed().prepend(QLatin1Char(' ')) + QStringLiteral(", ") + clave.trimmed() + QLatin1Char(' ');
}

// The parentheses keep an OR inside the condition from splitting the filter off: "a=1 OR b=2"
// becomes "(a=1 OR b=2)" before the AND. The result is empty when there is nothing to restrict,
// and the Oracle branch of SentenciaPagina relies on that.
QString where(const QString& condicion, const Filtro& filtro) {
    QStringList partes;
    if (!condicion.trimmed().isEmpty()) partes << QLatin1Char('(') + condicion.trimmed() + QLatin1Char(')');
    for (const QString& t : filtro.terminos) partes << t;
    return partes.isEmpty() ? QString() : QStringLiteral(" WHERE ") + partes.join(QStringLiteral(" AND "));
}
} // namespace

// An empty result means the select is accepted; otherwise the first reason found is returned. The
// checks matter because TablaOrigen takes a single table and the page query wraps it and appends
// its own conditions and order.
QString MensajeNoAdmitida(const QString& sql) {
    if (busca(sql, QStringLiteral(" join ")) >= 0)
        return QStringLiteral("El objeto QzDbGrid no admite la palabra reservada ''JOIN'' dentro de la sentencia SQL "
                              "de selección.") +
               kPie;
    if (busca(sql, QStringLiteral(" group by ")) >= 0)
        return QStringLiteral("El objeto QzDbGrid no admite la palabra reservada ''GROUP BY'' dentro de la sentencia "
                              "SQL de selección.") +
               kPie;
    if (variasSentencias(sql))
        return QStringLiteral("El objeto QzDbGrid no admite más de una sentencia SQL ni comentarios dentro de la "
                              "sentencia de selección.") +
               kPie;
    return QString();
}

// Takes the first word after FROM: "SELECT a FROM Clientes WHERE b=1" gives "Clientes". The 5 is
// the length of "FROM " with its blank. Without FROM the result is empty.
QString TablaOrigen(const QString& sql) {
    const int f = busca(sql, QStringLiteral("FROM "));
    if (f < 0) return QString();
    const QString resto = sql.mid(f + 5).trimmed();
    const int b = int(resto.indexOf(QLatin1Char(' ')));
    return (b < 0 ? resto : resto.left(b)).trimmed();
}

// Collects the column aliases of a select as bracketed pairs. "SELECT Nombre as Cliente, Edad FROM
// T" gives [Nombre] with [Cliente]. The table always ends in an empty pair, even when there are no
// aliases, and EquiCampo skips it.
QList<ParEquivalencia> CargarEquivalencias(const QString& sql) {
    QList<ParEquivalencia> tabla{ParEquivalencia{}};
    QString s = sql;
    for (int p = busca(s, QStringLiteral(" as ")); p >= 0; p = busca(s, QStringLiteral(" as "))) {
        const QString despues = s.mid(p + 4).trimmed();
        QString aliasCrudo;
        // A bracketed alias may contain blanks, so it runs to the closing bracket; a bare one ends
        // at the first comma or blank, whichever comes earlier.
        if (despues.startsWith(QLatin1Char('['))) {
            const int cierre = int(despues.indexOf(QLatin1Char(']')));
            aliasCrudo = cierre < 0 ? despues : despues.left(cierre + 1);
        } else {
            const int coma = int(despues.indexOf(QLatin1Char(',')));
            const int blanco = int(despues.indexOf(QLatin1Char(' ')));
            if (coma >= 0 && (blanco < 0 || coma < blanco)) aliasCrudo = despues.left(coma);
            else aliasCrudo = blanco < 0 ? despues : despues.left(blanco);
        }
        QString alias = aliasCrudo;
        alias.remove(QLatin1Char(','));
        if (!alias.contains(QLatin1Char('['))) alias = QLatin1Char('[') + alias.trimmed() + QLatin1Char(']');

        const QString antes = s.left(p).trimmed();
        QString exprCruda;
        // The same reading backwards: from the last "[" when the expression ends in a bracket,
        // otherwise from just after the last comma or blank.
        if (antes.endsWith(QLatin1Char(']'))) {
            exprCruda = antes.mid(antes.lastIndexOf(QLatin1Char('[')));
        } else {
            const int coma = int(antes.lastIndexOf(QLatin1Char(',')));
            const int blanco = int(antes.lastIndexOf(QLatin1Char(' ')));
            exprCruda = antes.mid((coma > blanco ? coma : blanco) + 1);
        }
        QString expr = exprCruda;
        expr.remove(QLatin1Char(',')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        if (!expr.contains(QLatin1Char('['))) expr = QLatin1Char('[') + expr.trimmed() + QLatin1Char(']');

        // Fills the empty pair at the end and appends a new one, which keeps the table's closing
        // entry in place.
        tabla.last() = ParEquivalencia{expr, alias};
        tabla.append(ParEquivalencia{});
        // Uses the raw pieces, since the cleaned and bracketed forms may not occur in the text.
        // Removing the pair is what lets the next search reach the following alias.
        const QString par = exprCruda + QStringLiteral(" as ") + aliasCrudo;
        const QString previo = s;
        s.replace(par, QStringLiteral(" "), Qt::CaseInsensitive);
        // A pair written another way (two blanks before "as") is not found again: go past this
        // " as " so the walk always ends.
        if (s == previo) s = s.mid(p + 4);
    }
    return tabla;
}

// With equivalencia true it goes from expression to alias, with false from alias to expression. An
// unknown name comes back unchanged, which is how AplicarEquivalencias sees that there is nothing
// to replace.
QString EquiCampo(const QList<ParEquivalencia>& tabla, const QString& campo, bool equivalencia) {
    for (const auto& par : tabla) {
        if (par.Expresion.isEmpty() && par.Alias.isEmpty()) continue;
        if (equivalencia && par.Expresion.compare(campo, Qt::CaseInsensitive) == 0) return par.Alias;
        if (!equivalencia && par.Alias.compare(campo, Qt::CaseInsensitive) == 0) return par.Expresion;
    }
    return campo;
}

// With the pair [Nombre] and [Cliente], the list "[Cliente], [Edad]" becomes "[Nombre] as
// [Cliente], [Edad]". Items must be separated by exactly a comma and one blank to be told apart.
QString AplicarEquivalencias(const QList<ParEquivalencia>& tabla, const QString& lista) {
    QString resultado = lista;
    for (const QString& item : lista.split(QStringLiteral(", "))) {
        const QString resp = EquiCampo(tabla, item, false);
        if (resp.compare(item, Qt::CaseInsensitive) != 0)
            resultado.replace(item, resp + QStringLiteral(" as ") + item, Qt::CaseInsensitive);
    }
    return resultado;
}

// Returns what lies between WHERE and the order, or the end of the text if there is no order:
// "WHERE Activo=1 Order by Nombre" gives "Activo=1". The 5 is the length of "WHERE".
QString CondicionPropia(const QString& sql) {
    const int w = busca(sql, QStringLiteral("WHERE"));
    if (w < 0) return QString();
    int fin = busca(sql, QStringLiteral("order by"), w);
    if (fin < 0) fin = int(sql.size());
    return sql.mid(w + 5, fin - w - 5).trimmed();
}

// The leading blank stays in the result, so it can be appended directly to other SQL; the patterns
// that read an order allow it.
QString OrdenPropio(const QString& sql) {
    const int o = busca(sql, QStringLiteral(" Order by"));
    return o < 0 ? QString() : sql.mid(o);
}

QString SinOrden(const QString& sql) {
    const int o = busca(sql, QStringLiteral("Order by"));
    return o < 0 ? sql : sql.left(o);
}

// Rebuilds the column list from names it recognises instead of passing the text on. An item must
// be a plain name or a CONVERT of a date with its style number, and its column must be in campos
// or be the key; anything else is dropped without notice. With Nombre and Fecha known, "[Nombre],
// 1+1, CONVERT(NVARCHAR,[Fecha],103) AS [Fecha]" loses only "1+1". The result can be empty.
QString ColumnasValidas(const QString& camposSel, const QStringList& campos, const QString& clave) {
    static const QRegularExpression fecha(
        QStringLiteral(
            "^CONVERT\\s*\\(\\s*NVARCHAR\\s*,\\s*\\[([^\\]]+)\\]\\s*,\\s*(\\d{1,3})\\s*\\)\\s*AS\\s*\\[([^\\]]+)\\]$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression simple(QStringLiteral("^\\[([^\\]]+)\\]$|^([A-Za-z_][A-Za-z0-9_]*)$"));
    // items at the top level (the commas inside CONVERT( ) belong to it)
    QStringList items;
    QString actual;
    // Depth of open parentheses; a stray ")" cannot take it below 0, so later commas still
    // separate items.
    int nivel = 0;
    for (const QChar c : camposSel) {
        if (c == u'(') ++nivel;
        if (c == u')' && nivel > 0) --nivel;
        if (c == u',' && nivel == 0) {
            items << actual.trimmed();
            actual.clear();
        } else {
            actual += c;
        }
    }
    // The last item has no comma after it and is added here.
    items << actual.trimmed();
    // The key may be given with or without brackets, so the name is compared in both forms.
    auto conocido = [&](const QString& n) {
        return campos.contains(n, Qt::CaseInsensitive) || n.compare(clave, Qt::CaseInsensitive) == 0 ||
               Corchetes(n).compare(clave, Qt::CaseInsensitive) == 0;
    };
    QStringList limpios;
    for (const QString& item : items) {
        if (item.isEmpty()) continue;
        const auto f = fecha.match(item);
        if (f.hasMatch()) {
            // The alias has to equal the column's own name, so the converted column keeps the name
            // the rest of the query uses.
            if (conocido(f.captured(1)) && f.captured(1).compare(f.captured(3), Qt::CaseInsensitive) == 0)
                limpios << QStringLiteral("CONVERT(NVARCHAR,") + Corchetes(f.captured(1)) + QLatin1Char(',') +
                               f.captured(2) + QStringLiteral(") AS ") + Corchetes(f.captured(3));
            continue;
        }
        const auto m = simple.match(item);
        if (!m.hasMatch()) continue;
        const QString n = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (!conocido(n)) continue;
        limpios << (m.captured(1).isEmpty() && n.compare(clave, Qt::CaseInsensitive) == 0 ? n : Corchetes(n));
    }
    return limpios.join(QStringLiteral(", "));
}

// A "]" inside the name is doubled so that it does not end the name early: "a]b" becomes "[a]]b]".
QString Corchetes(const QString& nombre) {
    QString n = nombre;
    n.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + n + QLatin1Char(']');
}

// Puts the table name before each plain column: " Order by Nombre desc, Id" with Paginacion
// becomes " Order by Paginacion.Nombre desc, Paginacion.Id ". Items that already have a dot, or
// are not a simple name, pass unchanged, and so does a text that is not an order.
QString CalificaOrden(const QString& orden, const QString& tabla) {
    static const QRegularExpression cabeza(QStringLiteral("^\\s*order\\s+by\\s+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression clave(QStringLiteral("^(\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_]*)(\\s+(asc|desc))?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = cabeza.match(orden);
    if (!m.hasMatch()) return orden;
    QStringList items;
    for (const QString& item : orden.mid(m.capturedLength()).split(QLatin1Char(','))) {
        const QString t = item.trimmed();
        if (t.isEmpty()) continue;
        const auto k = clave.match(t);
        items << (k.hasMatch() && !t.contains(QLatin1Char('.')) ? tabla + QLatin1Char('.') + t : t);
    }
    return QStringLiteral(" Order by ") + items.join(QStringLiteral(", ")) + QLatin1Char(' ');
}

// An inner select named Paginacion picks the rows of the page, and the outer one takes the wanted
// columns from it. With 20 rows per page and 40 to skip, SQL Server reads TOP 20 whose key is not
// among the TOP 40 keys, and the embedded engine uses LIMIT 20 OFFSET 40.
Sentencia SentenciaPagina(const Pagina& p) {
    Sentencia s;
    const QString n = QString::number(p.filas);
    // A negative skip counts as 0; the key list is then empty and NOT IN excludes nothing, which
    // gives the first page.
    const QString skip = QString::number(std::max<qint64>(p.salto, 0));
    const QString W = where(p.condicion, p.filtro);
    // The embedded engine pages with LIMIT/OFFSET over one ordered read; the key list of the pages
    // before (SQL Server, Oracle) needs an order without ties.
    const QString O =
        p.motor == Motor::Embebido && !p.orden.trimmed().isEmpty() ? p.orden : ordenConClave(p.orden, p.clave);
    QString desde;
    switch (p.motor) {
    case Motor::SqlServer:
        desde = QStringLiteral(" FROM (SELECT TOP ") + n + QStringLiteral(" *  FROM ") + p.tabla +
                QStringLiteral(" WHERE ") + p.clave + QStringLiteral(" NOT IN (SELECT TOP ") + skip + QLatin1Char(' ') +
                p.clave + QStringLiteral(" FROM ") + p.tabla + QLatin1Char(' ') + W + QLatin1Char(' ') + O +
                QStringLiteral(") ");
        // The filter's first appearance is inside the key list, through W, so its values go in
        // first; they are added again below for the second appearance.
        s.params << p.filtro.params;
        if (!p.filtro.vacio()) {
            desde += QStringLiteral(" and ") + p.filtro.texto();
            s.params << p.filtro.params;
        }
        // The key list removes just the rows of earlier pages. The filter and condition must be
        // repeated outside it, or rows that match neither would fill the page.
        if (!p.condicion.trimmed().isEmpty()) desde += QStringLiteral(" and (") + p.condicion.trimmed() + QLatin1Char(')');
        desde += QLatin1Char(' ') + O + QStringLiteral(") AS Paginacion ");
        break;
    case Motor::Oracle:
        // W may be empty, so the ROWNUM limit of the key list opens with WHERE in that case and
        // with AND otherwise.
        desde = QStringLiteral(" FROM (SELECT *  FROM ") + p.tabla + QStringLiteral(" WHERE ROWNUM<=") + n +
                QStringLiteral(" AND ") + p.clave + QStringLiteral(" NOT IN (SELECT ") + p.clave + QStringLiteral(" FROM ") +
                p.tabla + QLatin1Char(' ') + W +
                (W.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + QStringLiteral(" ROWNUM<=") +
                skip + QLatin1Char(' ') + O + QStringLiteral(") ");
        s.params << p.filtro.params;
        if (!p.filtro.vacio()) {
            desde += QStringLiteral(" and ") + p.filtro.texto();
            s.params << p.filtro.params;
        }
        if (!p.condicion.trimmed().isEmpty()) desde += QStringLiteral(" and (") + p.condicion.trimmed() + QLatin1Char(')');
        // Oracle does not accept AS before a table alias, hence the difference from the other
        // engines.
        desde += QLatin1Char(' ') + O + QStringLiteral(")  Paginacion ");
        break;
    case Motor::Embebido:
        // The engine skips rows itself: no key list of the pages before.
        desde = QStringLiteral(" FROM (SELECT * FROM ") + p.tabla + W + QLatin1Char(' ') + O + QStringLiteral(" LIMIT ") +
                n + QStringLiteral(" OFFSET ") + skip + QStringLiteral(") AS Paginacion ");
        // The filter appears once in this form, so its values are added once.
        s.params << p.filtro.params;
        break;
    }
    // The order is repeated on the outer select because SQL does not promise that the order of an
    // inner one survives.
    s.sql = QStringLiteral("SELECT  ") + p.lista + desde + CalificaOrden(O, QStringLiteral("Paginacion"));
    return s;
}

// Shares where() with the page query, so the total is counted under the same condition and filter
// as the pages.
Sentencia SentenciaCuenta(const QString& tabla, const QString& condicion, const Filtro& filtro) {
    return Sentencia{QStringLiteral("SELECT COUNT(*) FROM ") + tabla + where(condicion, filtro), filtro.params};
}

// Adds a "contains" search: typing 50 sends the value "%50%". The conversion to text lets number
// columns be searched too, and wildcards in the typed text are escaped with the backslash named in
// the ESCAPE clause, so they match as ordinary characters.
void TerminoTexto(const QString& expresion, const QString& texto, Filtro& destino) {
    destino.terminos << QStringLiteral("CONVERT(NVARCHAR,") + expresion + QStringLiteral(") LIKE ? ESCAPE '\\'");
    destino.params << QLatin1Char('%') + ado::EscapaComodines(texto) + QLatin1Char('%');
}

// Returns false and leaves the filter untouched when the text is not a date.
bool TerminoFecha(const QString& expresion, const QString& texto, Filtro& destino) {
    if (!base::IsDate(texto)) return false;
    const QDateTime d = base::CDate(texto);
    // A date typed without a time stands for the whole day: 5 March matches from 5 March 00:00 up
    // to, but not including, 6 March 00:00, with two marks and two values. A text with ":" means
    // that exact moment, even at midnight.
    if (!texto.contains(QLatin1Char(':')) && d.time() == QTime(0, 0)) {
        destino.terminos << QStringLiteral("(") + expresion + QStringLiteral(" >= ? AND ") + expresion +
                                QStringLiteral(" < ?)");
        destino.params << d << d.addDays(1);
    } else {
        destino.terminos << expresion + QStringLiteral(" = ?");
        destino.params << d;
    }
    return true;
}

} // namespace controls::PaginadoSql
