#pragma once
// Small helpers the task-entry sources share (not part of the library's interface).
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "platform/ado/Ado.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <memory>

namespace tasks::detalle {

inline data::DB_Dll& db() { return data::gBaseDatos(); }
inline const inhouse::UtilidadesComunes& u() { return inhouse::gUtil(); }

// A colour number of the suite read from a row as a colour (a Null or unreadable colour is white).
inline QColor colorBgr(const QVariant& v) {
    if (base::IsNullOrEmpty(v) || !base::IsNumeric(v)) return QColor(255, 255, 255);
    return data::ColorWindows(qint64(base::CDbl(v)));
}

// Rows of a statement with bound values; raises base::VbError when it is refused.
inline std::shared_ptr<ado::Recordset> lee(const QString& sql, const QVariantList& valores = {}) {
    return db().AbreRecordset(sql, valores, ado::adOpenStatic);
}
using data::HayFila;
// A column's value (null when the column is missing).
inline QVariant valor(ado::Recordset& rs, const char* campo) {
    try {
        return rs.Fields().Item(QString::fromLatin1(campo)).Value();
    } catch (...) {
        return QVariant();
    }
}
// A column's value as text, Null as empty text.
inline QString texto(ado::Recordset& rs, const char* campo) { return u().ValorCampo(valor(rs, campo)); }
inline bool verdadero(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return false;
    try {
        return base::CBool(v);
    } catch (...) {
        return false;
    }
}
// The first row's column of a table whose trimmed key equals the trimmed value ("" when none).
QString datoTabla(const QString& tabla, const QString& valorBuscado, const QString& campoDevuelto, const QString& campo);
// The name of a technician (by trimmed code), "" when unknown.
QString nombreTecnico(const QString& codigo);

} // namespace tasks::detalle
