#pragma once
// What the task list's sources share (the list and its summary grid): not part of the library's
// interface.
#include "data/LectorFilas.h"
#include "tasks/Comun.h"
#include "tasks/ListaTareas.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tasks::detalle {

inline QString mayus(const QString& s) { return s.trimmed().toUpper(); }

// The list's reader, its cells as text the way the list shows them.
class Lector : public data::LectorFilas {
public:
    using LectorFilas::LectorFilas;
    QString t(long fila, int col) const { return u().ValorCampo(v(fila, col)); }
};

// The technicians' names by code (upper case, without blanks around it).
QHash<QString, QString> tecnicos();
// The period control's texts as the first and last moment of their days; invalid when empty.
QVariant fechaDesde(const QString& t);
QVariant fechaHasta(const QString& t);
// The technicians' IN list of bound values; empty when every technician shows.
QStringList tecnicosDelFiltro(const FiltroTareas& f);

} // namespace tasks::detalle
