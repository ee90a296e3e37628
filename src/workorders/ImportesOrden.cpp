#include "workorders/ImportesOrden.h"

#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/UtilidadesComunes.h"

namespace ordenes {

namespace {
data::DB_Dll& db() { return data::gBaseDatos(); }

QVariantList tipoOrden() { return inhouse::FormasCodigo(QStringLiteral("OT")); }

std::shared_ptr<ado::Recordset> lee(const QString& sql, const QVariantList& valores) {
    return db().AbreRecordset(sql, valores, ado::adOpenStatic);
}
void ejecuta(const QString& sql, const QVariantList& valores) {
    long filas = 0;
    QString s = sql;
    if (!db().EjecutaConsultaSQL(s, valores, filas))
        throw db().ErrorDeSentencia(base::err::StatementError,
                                    QStringLiteral("No se pudieron recalcular los importes de la orden de trabajo."));
}
QVariant valor(ado::Recordset& rs, const char* campo) {
    try {
        return rs.Fields().Item(QString::fromLatin1(campo)).Value();
    } catch (...) {
        return QVariant();
    }
}
} // namespace

bool RecalculaImportesOT(const QString& orden, const QString& descripcion, bool sinLineasEsCero) {
    const QVariantList clave = tipoOrden() + QVariantList{orden};
    // The order row is held first: two operations on lines of one order recompute one after the
    // other, each from the lines the other committed.
    auto ordenLeida = lee(QStringLiteral("SELECT COMENTARIOS FROM V_MV_CPTE WITH (UPDLOCK, HOLDLOCK) WHERE TC IN (?, ?) AND "
                                         "IDCOMPROBANTE = ?"),
                          clave);
    const bool sinTexto =
        ordenLeida && !ordenLeida->Eof() && inhouse::gUtil().ValorCampo(valor(*ordenLeida, "COMENTARIOS")).trimmed().isEmpty();
    auto rs = lee(QStringLiteral("SELECT VALORHORA_S_IVA, DESCRIPCION FROM V_MV_CPTETAREAS WHERE TC IN (?, ?) AND "
                                 "IDCOMPROBANTE = ? ORDER BY SECUENCIA, ID"),
                  clave);
    const bool hayLineas = rs && !rs->Eof();
    if (!hayLineas && !sinLineasEsCero) return false;
    double suma = 0;
    QString ultima;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
        // A line without an amount adds nothing.
        const QVariant v = valor(*rs, "VALORHORA_S_IVA");
        if (!base::IsNullOrEmpty(v) && base::IsNumeric(v)) suma += base::CDbl(v);
        ultima = inhouse::gUtil().ValorCampo(valor(*rs, "DESCRIPCION"));
    }
    if (!descripcion.trimmed().isEmpty()) ultima = descripcion;
    ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET IMPORTESERVICIOS = ? WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
            QVariantList{suma} + clave);
    // The order's own text stays: only an order without one takes the line's description.
    if (sinTexto && !ultima.trimmed().isEmpty())
        ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET COMENTARIOS = ? WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
                QVariantList{ultima} + clave);
    ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET IMPORTE_S_IVA = COALESCE(IMPORTESERVICIOS, 0) + COALESCE(IMPORTEINSUMOS, 0) + "
                           "COALESCE(IMPORTEOTROSCONCEPTOS, 0) WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?"),
            clave);
    // The amount with VAT from the new amount without VAT (a SET list reads the old columns).
    ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET IMPORTEIVA = IMPORTE_S_IVA * COALESCE(ALICIVA, 0) / 100.0, NETOGRAVADO = "
                           "IMPORTE_S_IVA, IMPORTE = IMPORTE_S_IVA + IMPORTE_S_IVA * COALESCE(ALICIVA, 0) / 100.0 WHERE TC IN "
                           "(?, ?) AND IDCOMPROBANTE = ?"),
            clave);
    return hayLineas;
}

} // namespace ordenes
