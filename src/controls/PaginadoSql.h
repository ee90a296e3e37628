#pragma once
// The statements of the paged grid, apart from its window: the checks of the host's SELECT, the
// alias table of its " as " clauses, the page statement for each engine, the row count and the
// search terms. Everything the operator types reaches the statements as a bound value; column
// names come only from the statement's own fields and are bracketed.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace controls {

struct ParEquivalencia {
    QString Expresion; // the SELECT-list expression, in brackets
    QString Alias; // the name the " as " clause gives it, in brackets
};

// The engine the page statement is written for.
enum class Motor { SqlServer, Oracle, Embebido };

struct Sentencia {
    QString sql;
    QVariantList params; // values of the "?" marks, in order
};

// The all-pages search: terms joined by " and ", each with its bound values.
struct Filtro {
    QStringList terminos;
    QVariantList params;
    bool vacio() const { return terminos.isEmpty(); }
    QString texto() const { return terminos.join(QStringLiteral(" and ")); }
};

namespace PaginadoSql {

// The operator message for a statement the grid does not take ("" when it takes it): a JOIN, a
// GROUP BY, or more than one statement.
QString MensajeNoAdmitida(const QString& sql);

// The word after the first "FROM " (any case), trimmed.
QString TablaOrigen(const QString& sql);

// The alias table of the statement's " as " clauses (ends with one empty record).
QList<ParEquivalencia> CargarEquivalencias(const QString& sql);
// The alias of an expression (equivalencia true) or the expression of an alias; the name itself
// when the table has no such pair. Case is ignored.
QString EquiCampo(const QList<ParEquivalencia>& tabla, const QString& campo, bool equivalencia);
// A field list ("[a], [b]") with every aliased name expanded to "expression as alias".
QString AplicarEquivalencias(const QList<ParEquivalencia>& tabla, const QString& lista);

// The statement's own condition: the text after its first WHERE up to its ORDER BY ("" when none).
QString CondicionPropia(const QString& sql);
// The statement's own ordering: from its first " Order by" on ("" when none).
QString OrdenPropio(const QString& sql);
// The statement without its ordering part.
QString SinOrden(const QString& sql);

// A saved column choice read back from the database, kept only as far as it names the
// statement's own fields (plain, or a date turned into text with a numeric style) and its key;
// anything else in it is dropped. Answers the choice rebuilt in the grid's own form.
QString ColumnasValidas(const QString& camposSel, const QStringList& campos, const QString& clave);

// A name in brackets (a closing bracket inside doubled).
QString Corchetes(const QString& nombre);

// An ordering part (" Order by k1 Asc , k2 Desc") with every plain or bracketed key qualified by
// the derived table's name, so that the outer query orders by the underlying column and not by a
// select-list alias of the same name (a date shown as text).
QString CalificaOrden(const QString& orden, const QString& tabla);

struct Pagina {
    Motor motor = Motor::SqlServer;
    QString lista; // L: the select list, aliases expanded
    QString tabla; // t
    QString clave; // PK
    qint64 filas = 0; // n
    qint64 salto = 0; // skip
    QString condicion; // the statement's own condition (no WHERE)
    Filtro filtro; // the search
    QString orden; // O: "" or " Order by ..."
};
Sentencia SentenciaPagina(const Pagina& p);

// One COUNT of the statement's rows under its own condition and the search.
Sentencia SentenciaCuenta(const QString& tabla, const QString& condicion, const Filtro& filtro);

// Search terms. A text is searched anywhere in the column's text; a date as the whole day it names
// (or the exact moment when a time is typed). Answers false for a date column when the text does
// not read as a date.
void TerminoTexto(const QString& expresion, const QString& texto, Filtro& destino);
bool TerminoFecha(const QString& expresion, const QString& texto, Filtro& destino);

} // namespace PaginadoSql
} // namespace controls
