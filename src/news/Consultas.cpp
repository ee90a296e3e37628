/*
 * Runs the look-ups by handing each query, its bound values and a title to one shared dialog
 * object through muestra, while the date goes to a picker of its own.
 */
#include "news/Consultas.h"
#include "news/Novedades.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "base/Clock.h"

namespace news {

namespace {
QString muestra(const QString& clave, const QString& sentencia, const QVariantList& valores, const QString& titulo) {
    auto& cc = inhouse::gConsultaCodigos();
    // The dialog object is shared, so the key column is set before each showing; otherwise the
    // previous look-up's column would remain.
    cc.CampoClave = clave;
    if (!cc.MuestraConsulta(inhouse::ConsultaCodigos::Pedido{sentencia, valores, titulo})) return QString();
    return cc.CodigoSeleccionado();
}
} // namespace

QString ConsultaCuentas() {
    return muestra(
        QStringLiteral("CODIGO"),
        QStringLiteral("SELECT CODIGO, DESCRIPCION, TIPOVISTA FROM MA_CUENTAS WHERE TIPOVISTA ='CL' OR TIPOVISTA = "
                       "'PR' ORDER BY DESCRIPCION"),
        {}, QStringLiteral("Cuentas"));
}

QString ConsultaTareas() {
    // CHARINDEX gives the position of N, or 0 without one: "AN" gives 2 and is listed, "A" is not.
    return muestra(QStringLiteral("IDTAREA"),
                   QStringLiteral("SELECT IDTAREA, DESCRIPCION FROM V_TA_TAREAS WHERE CHARINDEX('N',HABILITARPARA) > 0 "
                                  "ORDER BY DESCRIPCION"),
                   {}, QStringLiteral("Tareas"))
        .trimmed();
}

QString ConsultaMantenimientos(const QString& cuenta) {
    const QString base = QStringLiteral("select descripcion,  codigo, matricula, serie, modelo from  v_ma_mantenimientos");
    // A blank account lists every unit; otherwise the trimmed account is bound to the question
    // mark.
    if (cuenta.trimmed().isEmpty())
        return muestra(QStringLiteral("Codigo"), base + QStringLiteral(" order by descripcion"), {},
                       QStringLiteral("Mantenimientos"))
            .trimmed();
    return muestra(QStringLiteral("Codigo"), base + QStringLiteral(" where cuenta = ? order by descripcion"),
                   {cuenta.trimmed()}, QStringLiteral("Mantenimientos"))
        .trimmed();
}

// Text that is not a date proposes the workstation's today. When PideFecha answers false the text
// comes back unchanged; otherwise 5 March 2024 gives "05/03/2024".
QString ConsultaFecha(const QString& actual) {
    QDate d = FechaDeTexto(actual);
    if (!d.isValid()) d = base::Clock::workstationNow().date();
    if (!inhouse::gUtil().PideFecha(d)) return actual;
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace news
