/*
 * Builds the reference SQL for the report's grid and for its chart, each with the values to bind.
 * ConsultaAnterior chooses by report type and GraficoAnterior by the code of that type. Both take
 * the filter from ArmaWhere and set its text between the joins and the GROUP BY, handing on its
 * values in the order received; the customer list has no such text and binds its own dates. The
 * functions run nothing: the caller executes the Sentencia.
 */
#pragma once
// The task-time report's statements as they were written before they grouped the diary rows first
// and joined the customer's and the technician's names to each group (they joined them to every
// diary row, then grouped): the reference the rows of today's statements are compared with, one by
// one, on both engines; and the customer list's as it was before its invoice types became one list.
// Kept word for word. Header only, for the tests and the benchmarks.
#include "reports/InformeTareas.h"

namespace informeanterior {

using reports::FiltroInforme;
using reports::Sentencia;
using reports::TipoInforme;

inline Sentencia ConsultaAnterior(const FiltroInforme& f) {
    const Sentencia w = reports::ArmaWhere(f);
    // The view takes the name V_MV_DIARIOS as its alias, so the columns here and the conditions
    // from ArmaWhere can name that table whichever source stands behind it.
    const QString desde = QStringLiteral(" FROM VT_V_MV_DIARIOS_UNSOLOTECNICO AS V_MV_DIARIOS");
    switch (f.tipo) {
    case TipoInforme::Cliente:
    case TipoInforme::ClienteDia:
        // Both types get one row per customer and day, so a list by customer alone still has to
        // add up the days. Style 112 writes the date as yyyymmdd, 5 March 2026 as 20260305: the
        // time of day drops out of the group, and text order is date order.
        return {QStringLiteral("SELECT V_MV_DIARIOS.CUENTA, CONVERT(VARCHAR(8), V_MV_DIARIOS.FECHA, 112) AS FECHA, "
                               "COUNT(*) AS CANTIDAD, MA_CUENTAS.DESCRIPCION, SUM(V_MV_DIARIOS.MINUTOS) AS MINUTOS") +
                    desde + QStringLiteral(" LEFT OUTER JOIN MA_CUENTAS ON V_MV_DIARIOS.CUENTA = MA_CUENTAS.CODIGO") +
                    w.sql +
                    QStringLiteral(" GROUP BY V_MV_DIARIOS.CUENTA, CONVERT(VARCHAR(8), V_MV_DIARIOS.FECHA, 112), "
                                   "MA_CUENTAS.DESCRIPCION ORDER BY V_MV_DIARIOS.CUENTA, FECHA"),
                w.valores};
    case TipoInforme::TecnicoDia:
        // The outer join keeps diary rows whose technician has no name record. An inner join would
        // drop them, and their minutes would be missing from the sums.
        return {QStringLiteral("SELECT V_MV_DIARIOS.IDTECNICO, CONVERT(VARCHAR(8), V_MV_DIARIOS.FECHA, 112) AS FECHA, "
                               "COUNT(*) AS CANTIDAD, V_TA_TECNICOS.NOMBRE, SUM(V_MV_DIARIOS.MINUTOS) AS MINUTOS") +
                    desde +
                    QStringLiteral(" LEFT OUTER JOIN V_TA_TECNICOS ON V_MV_DIARIOS.IDTECNICO = V_TA_TECNICOS.IDTECNICO") +
                    w.sql +
                    QStringLiteral(" GROUP BY V_MV_DIARIOS.IDTECNICO, CONVERT(VARCHAR(8), V_MV_DIARIOS.FECHA, 112), "
                                   "V_TA_TECNICOS.NOMBRE ORDER BY V_MV_DIARIOS.IDTECNICO, FECHA"),
                w.valores};
    case TipoInforme::TecnicoCliente:
        // Both names are joined before grouping, so a code found twice in either name table would
        // count its diary rows twice in COUNT and SUM. The result relies on one record per code.
        return {QStringLiteral("SELECT V_MV_DIARIOS.IDTECNICO, V_MV_DIARIOS.CUENTA, COUNT(*) AS CANTIDAD, "
                               "V_TA_TECNICOS.NOMBRE, SUM(V_MV_DIARIOS.MINUTOS) AS MINUTOS, MA_CUENTAS.DESCRIPCION") +
                    desde +
                    QStringLiteral(" LEFT OUTER JOIN V_TA_TECNICOS ON V_MV_DIARIOS.IDTECNICO = V_TA_TECNICOS.IDTECNICO"
                                   " LEFT OUTER JOIN MA_CUENTAS ON V_MV_DIARIOS.CUENTA = MA_CUENTAS.CODIGO") +
                    w.sql +
                    QStringLiteral(" GROUP BY V_MV_DIARIOS.IDTECNICO, V_MV_DIARIOS.CUENTA, V_TA_TECNICOS.NOMBRE, "
                                   "MA_CUENTAS.DESCRIPCION ORDER BY V_MV_DIARIOS.IDTECNICO, V_MV_DIARIOS.CUENTA"),
                w.valores};
    case TipoInforme::ClientePeriodo: {
        // The customer list with the period chosen (not a fixed one) in its two period figures.
        const QDateTime d = f.desde.isValid() ? QDateTime(f.desde, QTime(0, 0)) : QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        // An open end becomes the year 2200. A chosen one runs to 23:59:59, so that the comparison
        // with <= takes in the whole last day.
        const QDateTime h =
            f.hasta.isValid() ? QDateTime(f.hasta, QTime(23, 59, 59)) : QDateTime(QDate(2200, 1, 1), QTime(23, 59, 59));
        // Starts from the customers and works out the figures in subqueries, so a customer without
        // vouchers still gives a row, with nulls. The first and last invoice dates look at all
        // time; only the two sums of minutes use the period. Their four placeholders come in the
        // order from, to, from, to, which is why the values are d, h, d, h.
        return {
            QStringLiteral(
                "SELECT A.CODIGO, A.RAZON_SOCIAL, A.CONTACTO, A.LOCALIDAD, B.DESCRIPCION, A.CLASIFICACION, "
                "C.DESCRIPCION AS CATEGORIA,"
                " (SELECT MIN(FECHA) FROM V_MV_CPTE WHERE A.CODIGO = V_MV_CPTE.CUENTA AND (V_MV_CPTE.TC IN ('FC', '  FC') OR "
                "V_MV_CPTE.TC IN ('FP', '  FP'))) AS FH_ALTA,"
                " (SELECT MAX(FECHA) FROM V_MV_CPTE WHERE A.CODIGO = V_MV_CPTE.CUENTA AND (V_MV_CPTE.TC IN ('FC', '  FC') OR "
                "V_MV_CPTE.TC IN ('FP', '  FP'))) AS FH_ULTIMAFPFC,"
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
    // Reached by a type that has no case above; the result is an empty statement.
    return {};
}

inline Sentencia GraficoAnterior(const FiltroInforme& f) {
    const Sentencia w = reports::ArmaWhere(f);
    // Rows or minutes, the measure goes under the one name CANTIDAD, so a reader need not know
    // which was asked for.
    const QString medida =
        f.porCantidad ? QStringLiteral("COUNT(*) AS CANTIDAD") : QStringLiteral("SUM(V_MV_DIARIOS.MINUTOS) AS CANTIDAD");
    const QString codigo = reports::CodigoInforme(f.tipo);
    // The three statements return five columns in the same order: customer, measure, technician,
    // customer's name, technician's name. Constants fill the columns that a grouping does not
    // have. The third is called TECNICO here and IDTECNICO in the other two, so its position is
    // what they share.
    if (codigo == QLatin1String("CD"))
        return {QStringLiteral("SELECT V_MV_DIARIOS.CUENTA, ") + medida +
                    QStringLiteral(", '' AS TECNICO, MA_CUENTAS.DESCRIPCION, '' AS NOMBRE FROM V_MV_DIARIOS"
                                   " LEFT OUTER JOIN MA_CUENTAS ON V_MV_DIARIOS.CUENTA = MA_CUENTAS.CODIGO") +
                    w.sql + QStringLiteral(" GROUP BY V_MV_DIARIOS.CUENTA, MA_CUENTAS.DESCRIPCION"),
                w.valores};
    if (codigo == QLatin1String("TD"))
        return {QStringLiteral("SELECT '' AS CUENTA, ") + medida +
                    QStringLiteral(", V_MV_DIARIOS.IDTECNICO, '' AS DESCRIPCION, V_TA_TECNICOS.NOMBRE FROM V_MV_DIARIOS"
                                   " LEFT OUTER JOIN V_TA_TECNICOS ON V_TA_TECNICOS.IDTECNICO = V_MV_DIARIOS.IDTECNICO") +
                    w.sql + QStringLiteral(" GROUP BY V_MV_DIARIOS.IDTECNICO, V_TA_TECNICOS.NOMBRE"),
                w.valores};
    // Groups by the pair, so a technician gives one row per customer served. None of the three
    // chart statements has an ORDER BY: the row order is up to the engine, and a comparison must
    // not depend on it.
    if (codigo == QLatin1String("TC"))
        return {QStringLiteral("SELECT V_MV_DIARIOS.CUENTA, ") + medida +
                    QStringLiteral(", V_MV_DIARIOS.IDTECNICO, MA_CUENTAS.DESCRIPCION, V_TA_TECNICOS.NOMBRE FROM V_MV_DIARIOS"
                                   " LEFT OUTER JOIN V_TA_TECNICOS ON V_TA_TECNICOS.IDTECNICO = V_MV_DIARIOS.IDTECNICO"
                                   " LEFT OUTER JOIN MA_CUENTAS ON V_MV_DIARIOS.CUENTA = MA_CUENTAS.CODIGO") +
                    w.sql +
                    QStringLiteral(" GROUP BY V_MV_DIARIOS.IDTECNICO, V_MV_DIARIOS.CUENTA, V_TA_TECNICOS.NOMBRE, "
                                   "MA_CUENTAS.DESCRIPCION"),
                w.valores};
    return {};
}

} // namespace informeanterior
