// The task page's summary grid: worked today, the states under the filters, and the pending lines
// by task, customer and technician.
#include "tasks/ListaTareas.h"

#include "data/DB_Dll.h"
#include "data/ModFechas.h"
#include "platform/ado/Ado.h"
#include "tasks/Comun.h"
#include "tasks/ListaTareasComun.h"

namespace tasks {

using namespace detalle;

namespace {

// Whether the company file keeps the summary's counts as its lines and orders change
// (TA_RESUMEN_TAREAS, kept by the embedded engine's triggers). A server, and an embedded file
// opened without its upgrade, count from the tables. Asked on every count: a look at the catalogue
// costs nothing beside the counts, and no connection of an earlier company is trusted.
bool resumenMantenido() {
    const auto cn = data::gBaseDatos().Conexion();
    if (!cn || cn->target().kind != ado::ConnectionTarget::Embedded) return false;
    Lector l(lee(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'TA_RESUMEN_TAREAS'")));
    return l.filas() > 0 && l.v(0, 0).toInt() > 0;
}

} // namespace

std::vector<FilaResumen> ArmaResumen(const FiltroTareas& f, const QDateTime& ahora) {
    std::vector<FilaResumen> r;
    // Period and technicians on planned tasks; the technicians alone for the pending-and-finished
    // view's pending sections.
    QString filtro, filtroTecnicos;
    QVariantList valores, valoresTecnicos;
    const QVariant desde = fechaDesde(f.FechaDesde), hasta = fechaHasta(f.FechaHasta);
    if (desde.isValid()) filtro += QStringLiteral(" AND V_MV_CpteTareas.FechaEstInicio >= ?"), valores << desde;
    if (hasta.isValid()) filtro += QStringLiteral(" AND V_MV_CpteTareas.FechaEstInicio <= ?"), valores << hasta;
    const QStringList tec = tecnicosDelFiltro(f);
    if (!tec.isEmpty()) {
        filtroTecnicos = QStringLiteral(" AND (V_MV_CpteTareas.IDTECNICO IN (") + data::Marcas(tec.size()) +
                         QStringLiteral(") OR V_MV_CpteTareas.IDTECNICO2 IN (") + data::Marcas(tec.size()) +
                         QStringLiteral("))");
        for (int k = 0; k < 2; ++k)
            for (const QString& c : tec) valoresTecnicos << c;
        filtro += filtroTecnicos;
        valores += valoresTecnicos;
    }
    const bool ambas = f.Opcion == VT_FinalizadasYPendientes;
    const QString& filtroPend = ambas ? filtroTecnicos : filtro;
    const QVariantList& valoresPend = ambas ? valoresTecnicos : valores;
    // The counts the file keeps are of every line: a period or technicians are counted from the
    // tables.
    const bool mantenido = resumenMantenido();
    const bool guardadasPend = mantenido && filtroPend.isEmpty(), guardadasTodas = mantenido && filtro.isEmpty();
    const QString guardadas = QStringLiteral(" FROM TA_RESUMEN_TAREAS WHERE CLASE = ");
    const QString pendiente = QStringLiteral(" AND (V_MV_CpteTareas.FechaRealFin IS NULL)");
    const QString finalizada = QStringLiteral(" AND NOT V_MV_CpteTareas.FechaRealFin IS NULL");
    const QString junta = QStringLiteral(" FROM V_MV_CpteTareas INNER JOIN V_MV_Cpte ON V_MV_CpteTareas.TC = V_MV_Cpte.TC "
                                         "AND V_MV_CpteTareas.IDCOMPROBANTE = V_MV_Cpte.IDCOMPROBANTE "
                                         "WHERE V_MV_Cpte.TC IN ('OT', '  OT') AND V_MV_Cpte.ANULADA = 0");
    auto cabecera = [&](const QString& a, const QString& b, const QString& c, const QColor& fondo = QColor(1, 0, 0)) {
        FilaResumen fr;
        fr.c0 = a, fr.c1 = b, fr.c2 = c, fr.cabecera = true, fr.fondo = fondo;
        r.push_back(fr);
    };
    auto dato = [&](const QString& a, const QString& b, const QString& c, bool conClave = false) {
        FilaResumen fr;
        fr.c0 = a, fr.c1 = b, fr.c2 = c, fr.conClave = conClave;
        r.push_back(fr);
    };

    // A time reads as a clock does ("2:05", not "2:5", which reads as 2:50); a day without worked
    // hours has worked 0:00.
    const auto tiempo = [](const QString& minutos) {
        return ModGlobal::HorasMinutos(minutos.trimmed().isEmpty() ? 0 : qint64(base::Val(minutos)));
    };

    // Worked today: the day runs from its midnight to the next one.
    const QString hoy = ahora.date().toString(QStringLiteral("dd/MM/yy"));
    const QDateTime dia(ahora.date(), QTime(0, 0)), siguiente(ahora.date().addDays(1), QTime(0, 0));
    cabecera(QStringLiteral("TRABAJADO HOY ") + hoy, QStringLiteral("TIEMPO"), QStringLiteral("CASOS"), QColor(0, 0, 255));
    {
        Lector l(lee(QStringLiteral("SELECT minutos AS totalminutos, minutos / 60 AS horas, minutos % 60 AS minutos, "
                                    "cantidad FROM (SELECT SUM(MINUTOS) AS minutos, COUNT(*) AS cantidad FROM "
                                    "V_MV_Diarios WHERE FECHA >= ? AND FECHA < ?) a"),
                     {dia, siguiente}));
        for (long i = 0; i < l.filas(); ++i)
            dato(QStringLiteral("TIEMPO TOTAL  ") + hoy, tiempo(l.t(i, l.col("totalminutos"))), l.t(i, l.col("cantidad")));
    }
    {
        Lector l(lee(QStringLiteral("SELECT a.idtecnico, ISNULL(b.Nombre, 'No asignado') AS Nombre, minutos AS "
                                    "totalminutos, minutos / 60 AS horas, minutos % 60 AS minutos, cantidad FROM (SELECT "
                                    "idtecnico, SUM(MINUTOS) AS minutos, COUNT(*) AS cantidad FROM V_MV_Diarios WHERE "
                                    "FECHA >= ? AND FECHA < ? GROUP BY IDTecnico) a LEFT OUTER JOIN V_TA_Tecnicos b ON "
                                    "a.IDTecnico = b.IdTecnico"),
                     {dia, siguiente}));
        for (long i = 0; i < l.filas(); ++i)
            dato(l.t(i, l.col("Nombre")), tiempo(l.t(i, l.col("totalminutos"))), l.t(i, l.col("cantidad")));
    }

    cabecera(QStringLiteral("RESUMEN ESTADOS SEGUN FILTROS"), QStringLiteral("CANTIDAD"), QStringLiteral("CODIGO"));
    {
        Lector l(guardadasPend ? lee(QStringLiteral("SELECT TAREAS AS cantidad") + guardadas + QStringLiteral("'P'"))
                               : lee(QStringLiteral("SELECT COUNT(V_MV_CpteTareas.IDTAREA) AS cantidad") + junta +
                                         filtroPend + pendiente,
                                     valoresPend));
        if (l.filas() > 0) dato(QStringLiteral("PENDIENTES"), l.t(0, 0), QString());
    }
    {
        Lector l(guardadasTodas ? lee(QStringLiteral("SELECT TAREAS AS cantidad") + guardadas + QStringLiteral("'F'"))
                                : lee(QStringLiteral("SELECT COUNT(V_MV_CpteTareas.IDTAREA) AS cantidad") + junta +
                                          filtro + finalizada,
                                      valores));
        if (l.filas() > 0) dato(QStringLiteral("FINALIZADAS"), l.t(0, 0), QString());
    }

    cabecera(QStringLiteral("PENDIENTES P/TAREA"), QStringLiteral("CANTIDAD"), QStringLiteral("CODIGO"));
    {
        QHash<QString, QString> descripciones;
        Lector d(lee(QStringLiteral("SELECT IDTAREA, DESCRIPCION FROM V_TA_TAREAS")));
        for (long i = 0; i < d.filas(); ++i) descripciones.insert(mayus(d.t(i, 0)), d.t(i, 1));
        Lector l(guardadasTodas
                     ? lee(QStringLiteral("SELECT CLAVE1 AS IDTAREA, TAREAS AS cantidad") + guardadas +
                           QStringLiteral("'T' AND FILAS > 0 ORDER BY CLAVE1"))
                     : lee(QStringLiteral("SELECT IDTAREA, COUNT(IDTAREA) AS cantidad FROM V_MV_CpteTareas WHERE TC IN "
                                          "('OT', '  OT')") +
                               filtro + pendiente + QStringLiteral(" GROUP BY IDTAREA"),
                           valores));
        for (long i = 0; i < l.filas(); ++i) {
            const QString codigo = l.t(i, 0);
            const QString desc = descripciones.value(mayus(codigo));
            dato(desc.isEmpty() ? QStringLiteral("Sin descripcion") : desc, l.t(i, 1),
                 codigo + QString(20, QLatin1Char(' ')) + QStringLiteral("P1"), true);
        }
    }

    cabecera(QStringLiteral("RESUMEN PENDIENTES P/CLIENTE"), QStringLiteral("CANTIDAD"), QStringLiteral("CODIGO"));
    {
        // Customers with as many lines follow their names, whichever way the counts were taken.
        Lector l(guardadasPend
                     ? lee(QStringLiteral("SELECT CLAVE1 AS NOMBRE, CLAVE2 AS CUENTA, TAREAS AS cantidad") + guardadas +
                           QStringLiteral("'C' AND FILAS > 0 ORDER BY TAREAS DESC, CLAVE1, CLAVE2"))
                     : lee(QStringLiteral("SELECT * FROM (SELECT V_MV_Cpte.NOMBRE, V_MV_Cpte.CUENTA, "
                                          "COUNT(V_MV_CpteTareas.IDTAREA) AS cantidad") +
                               junta + filtroPend + pendiente +
                               QStringLiteral(" GROUP BY V_MV_Cpte.NOMBRE, V_MV_Cpte.CUENTA) a ORDER BY cantidad DESC, "
                                              "NOMBRE, CUENTA"),
                           valoresPend));
        for (long i = 0; i < l.filas(); ++i)
            dato(l.t(i, l.col("NOMBRE")), l.t(i, l.col("cantidad")), l.t(i, l.col("CUENTA")).trimmed(), true);
    }

    cabecera(QStringLiteral("PENDIENTES P/TECNICO"), QStringLiteral("CANTIDAD"), QStringLiteral("CODIGO"));
    {
        const QHash<QString, QString> nombres = tecnicos();
        Lector l(guardadasPend
                     ? lee(QStringLiteral("SELECT CLAVE1 AS IDTECNICO, TAREAS AS cantidad") + guardadas +
                           QStringLiteral("'E' AND FILAS > 0 ORDER BY CLAVE1"))
                     : lee(QStringLiteral("SELECT IDTECNICO, COUNT(IDTAREA) AS cantidad FROM V_MV_CpteTareas WHERE TC IN "
                                          "('OT', '  OT')") +
                               filtroPend + pendiente + QStringLiteral(" GROUP BY IDTECNICO"),
                           valoresPend));
        for (long i = 0; i < l.filas(); ++i) {
            const QString codigo = l.t(i, 0);
            // An empty code looks up "Sin tecnico asignado", which names nobody.
            const QString nombre = codigo.trimmed().isEmpty() ? QString() : nombres.value(mayus(codigo));
            dato(nombre.isEmpty() ? QStringLiteral("Sin Tecnico Asignado") : nombre, l.t(i, 1),
                 codigo + QString(20, QLatin1Char(' ')) + QStringLiteral("P"), true);
        }
    }
    return r;
}

PedidoResumen InterpretaResumen(const FilaResumen& fila) {
    PedidoResumen p;
    // Headers and the worked-time rows carry captions and counts, not keys: they filter nothing.
    if (!fila.conClave || fila.cabecera) return p;
    const QString k = fila.c2;
    // A customer row holds the whole account code (longer than nine characters in most
    // companies); task and technician rows hold the code, 20 blanks and their marker.
    if (!k.contains(QString(20, QLatin1Char(' ')))) {
        p.tipo = PedidoResumen::Cliente;
        p.valor = k.trimmed();
        return p;
    }
    const QString clave = k.left(9).trimmed();
    p.marca = k.isEmpty() ? QChar() : k.back();
    if (clave.size() > 4) {
        p.tipo = PedidoResumen::Cliente;
        p.valor = clave;
    } else if (p.marca == QLatin1Char('1')) {
        p.tipo = PedidoResumen::Tarea;
        p.valor = clave;
    } else {
        p.tipo = PedidoResumen::Tecnico;
        p.valor = clave;
    }
    return p;
}

} // namespace tasks
