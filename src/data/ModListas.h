#pragma once
// List helpers: a SQL condition comparing one field with each value of a list, column positions of
// a list by caption, search in a list of texts, the "|"-separated lot and serial lists, and the
// customs-dispatch data of a lot.
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace ModGlobal {

// field + operator + quote + value + quote for each value, joined by Juntor; element 0 is always
// used, later blank ones are skipped when SaltaBlancos; AgregaNulo (a Boolean) appends
// Juntor + field + " is null ". The pieces are joined as given (the caller puts the blanks in).
// A value inside quotes has its quote characters doubled; without a quote text a value must be a
// number. Any failure (no element 0, a value that is no number, AgregaNulo no Boolean) raises a
// run-time error to the caller, which then runs nothing: no condition that matches every row is ever
// answered in place of the one asked for.
QString ArmaCondicionOr(const QString& Campo, const QString& Operador, const QStringList& Valores, const QString& Juntor,
                        const QString& Comilla, const QVariant& AgregaNulo = false, bool SaltaBlancos = false);

// The 1-based position of the first column whose caption, trimmed, equals Titulo trimmed (case is
// ignored); the column count plus 1 when none does. The list is a tree or table view (its header
// captions) or a list-box view (one column).
int IndColListView(const QString& Titulo, const QWidget* Lista);

// The first index from Inicio whose element equals Texto without regard to case, or -1.
int BuscaEnArray(const QStringList& Arreglo, const QString& Texto, int Inicio = 0);

// Splits a "|"-separated list: the entries in order, trimmed, followed by exactly one empty entry
// ("|A|B|", "A|B|" and "A|B" all give A, B, ""; an empty list gives only the empty entry).
void Cuenta_Series_Y_Lotes(const QString& Lista, QStringList& Arreglo);
QStringList Cuenta_Series_Y_Lotes(const QString& Lista);

// The lots whose parallel quantity is greater than 0, each followed by a blank. The end mark of
// code 255 is removed from the caller's lot list first.
QString Cuenta_Series_Lotes(QString& Lotes, const QString& Cantidades);

// The customs-dispatch data of a lot (stk_despachos): ControladoPor when not blank, and IdOrigen
// when the row's Descripcion is not blank. Outputs not set keep the caller's value.
void DatosDespachoLote(const QString& Lote, QString& ControladoPor, QString& IdOrigen);

} // namespace ModGlobal
