#pragma once
// The work-order list's statement as it was written before the orders were read first (the
// applications joined on the right of the orders, the type tested in a list): the reference the
// rows of today's statement are compared with, one by one, on both engines. Header only, for the
// tests and the benchmarks.
#include "data/LectorFilas.h"
#include "workorders/ListaOrdenes.h"

namespace ordenesanterior {

using workorders::EsCampoOrdenFecha;
using workorders::FechaFiltro;
using workorders::FiltroOrdenes;
using workorders::SentenciaLista;
using workorders::TopDeTexto;

inline SentenciaLista SentenciaAnterior(const FiltroOrdenes& f) {
    SentenciaLista s;
    QString& q = s.sql;
    const int top = TopDeTexto(f.Top);
    q = QStringLiteral("SELECT  TOP ") + QString::number(top < 0 ? 500 : top) + QLatin1Char(' ');
    if (f.Agrupar)
        q += QStringLiteral(
            " V_MV_Cpte.*, MV_APLICACION.TC AS AP_TC, MV_APLICACION.IDComprobante AS AP_IDCPTE, v_mv_cronograma.principal, "
            "v_mv_cronograma.total_repeticiones,v_mv_cronograma.repeticiones,v_mv_cronograma.cada,"
            "v_mv_cronograma.frecuencia,isnull(v_mv_cronograma.idComprobanteOrigen, v_mv_cpte.idComprobante ) as "
            "IdComprobanteOrigen, ");
    else q += QStringLiteral(" V_MV_Cpte.*, MV_APLICACION.TC AS AP_TC, MV_APLICACION.IDComprobante AS AP_IDCPTE, ");
    q += QStringLiteral("(SELECT V_MA_MANTENIMIENTOS.DESCRIPCION FROM V_MA_MANTENIMIENTOS WHERE V_MV_CPTE.CODIGOMANT = "
                        "V_MA_MANTENIMIENTOS.CODIGO) AS DESCMANT ");
    q += QStringLiteral("FROM MV_APLICACION RIGHT OUTER JOIN V_MV_Cpte ON MV_APLICACION.IDComprobante_Origen = "
                        "V_MV_Cpte.IDCOMPROBANTE ");
    if (f.Agrupar)
        q += QStringLiteral("AND MV_APLICACION.TCO_ORIGEN = V_MV_Cpte.TC left outer join v_mv_cronograma on "
                            "v_mv_cpte.idcomprobante = v_mv_cronograma.idcomprobante  WHERE (V_MV_Cpte.TC IN (N'OT', N'  OT')) ");
    else q += QStringLiteral("AND MV_APLICACION.TCO_ORIGEN = V_MV_Cpte.TC WHERE (V_MV_Cpte.TC IN (N'OT', N'  OT'))");
    const QDateTime desde = FechaFiltro(f.FechaDesde), hasta = FechaFiltro(f.FechaHasta);
    if (desde.isValid()) {
        q += QStringLiteral(" AND V_MV_Cpte.FECHAESTINICIO >= ? ");
        s.valores << desde;
    }
    if (hasta.isValid()) {
        q += QStringLiteral(" AND V_MV_Cpte.FECHAESTINICIO <= ? ");
        s.valores << hasta;
    }
    if (!f.Cliente.trimmed().isEmpty()) {
        q += QStringLiteral(" AND V_MV_CPTE.CUENTA = ? ");
        s.valores << f.Cliente;
    }
    if (!f.TodosTecnicos && !f.Tecnicos.isEmpty()) {
        q += QStringLiteral(" AND (V_mv_Cpte.IDTECNICO IN (") + data::Marcas(f.Tecnicos.size()) + QStringLiteral(") )");
        for (const QString& t : f.Tecnicos) s.valores << t;
    }
    switch (f.Opcion) {
    case 0: q += QStringLiteral(" and V_mv_Cpte.Finalizada = 0 AND MV_APLICACION.TC IS NULL "); break;
    case 1: q += QStringLiteral(" and Finalizada = 1 AND MV_APLICACION.TC IS NULL "); break;
    case 3: q += QStringLiteral(" and NOT MV_APLICACION.TC IS NULL "); break;
    default: break;
    }
    if (f.Agrupar)
        q += QStringLiteral(" ORDER BY V_MV_CPTE.CUENTA,V_MV_CPTE.SUCURSALCUENTA,V_MV_Cronograma.IDCOMPROBANTEORIGEN,"
                            "V_MV_CPTE.Repeticion, V_MV_CPTE.FECHAESTINICIO, V_MV_CPTE.IDCOMPROBANTE");
    else if (EsCampoOrdenFecha(f.CampoOrden))
        q += QStringLiteral(" ORDER BY ") + f.CampoOrden.trimmed().toUpper() + QStringLiteral(", V_MV_CPTE.IDCOMPROBANTE");
    else // the TOP takes the first orders of a defined order, the same ones on every read and engine: by
         // date, then as stored, the order in which the embedded engine reads them through its date index
        q += QStringLiteral(" ORDER BY V_MV_CPTE.FECHA, V_MV_CPTE.ID");
    return s;
}

} // namespace ordenesanterior
