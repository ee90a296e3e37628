#pragma once
// Read-only look-ups of the voucher services: forward-only recordsets with bound values on
// the company connection. A statement the server refuses has been shown to the operator inside the
// data layer already; the caller then answers as if nothing was found.
#include "data/DB_Dll.h"
#include "platform/inhouse/UtilidadesComunes.h"

namespace vouchers::lectura {

inline data::DB_Dll& db() { return data::gBaseDatos(); }
inline inhouse::UtilidadesComunes& util() { return inhouse::gUtil(); }

// The rows of the statement, or null when it could not be opened.
inline ado::RecordsetPtr abre(const QString& sql, const QVariantList& params = {}) {
    ado::RecordsetPtr rs;
    if (!db().Conectada() || !db().AbrirRecordset(sql, params, rs)) return nullptr;
    return rs;
}
using data::HayFila;
inline QVariant valor(const ado::RecordsetPtr& rs, const QString& campo) { return rs->Fields().Item(campo).Value(); }
// A field as text, Null as "".
inline QString texto(const ado::RecordsetPtr& rs, const QString& campo) { return util().ValorCampo(valor(rs, campo)); }
// A field as a number, Null or empty as 0.
inline double numero(const ado::RecordsetPtr& rs, const QString& campo) { return util().ValorDoble(valor(rs, campo)); }
inline void cierra(const ado::RecordsetPtr& rs) {
    if (rs && rs->State() == ado::adStateOpen) db().CierraRecordset(rs);
}
// The first field of the first row as a number (0 when no row or Null).
inline double escalar(const QString& sql, const QVariantList& params, const QString& campo) {
    auto rs = abre(sql, params);
    const double v = HayFila(rs) ? numero(rs, campo) : 0;
    cierra(rs);
    return v;
}
inline QString fijo(const QString& codigo, int ancho) { return util().CodigoFijo(codigo, ancho); }

} // namespace vouchers::lectura
