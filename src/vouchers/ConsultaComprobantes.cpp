/*
 * Builds the SQL that lists vouchers of one type, as text with question marks plus the values to
 * bind to them in order. DecodificaModo turns the caller's word into a type and two flags;
 * ArmaConsultaCptes takes that mode, the caller's condition and the two search boxes, and picks
 * one statement by type, flags, configuration and whether a condition was given. Nothing is
 * executed here: the result is a text and value pair. Both halves grow together in an Armado, so
 * the order of its calls is the order of the parameters. The caller's condition enters as SQL
 * text, while type codes, typed searches and the quotation date limit are bound.
 */
#include "vouchers/ConsultaComprobantes.h"

#include "base/Runtime.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QRegularExpression>
#include <cmath>

namespace vouchers {

namespace {

constexpr auto CI = Qt::CaseInsensitive;

// A statement in pieces: literal text and bound values in order.
struct Armado {
    QString sql;
    // Holds one value for each question mark that v and formas write, in the same order. A
    // question mark added through t would have no value here and would shift every later binding.
    QVariantList p;
    Armado& t(const QString& s) {
        sql += s;
        return *this;
    }
    Armado& v(const QVariant& x) {
        sql += QStringLiteral("?");
        p << x;
        return *this;
    }
    // "(?, ?)" with the code in both alignments a stored row may hold it in.
    Armado& formas(const QVariantList& dos) {
        sql += QStringLiteral("(?, ?)");
        p += dos;
        return *this;
    }
};

// The comparison ignores case, so "si" equals "SI". Spaces count unless recortado is true: "SI "
// matches only in the trimmed form.
bool cfgEs(const QString& clave, const QString& valor, bool recortado = false) {
    QString v = ModGlobal::Cfg(clave);
    if (recortado) v = v.trimmed();
    return v.compare(valor, CI) == 0;
}

// A search box that still shows its hint counts as empty. The hint is compared without regard to
// case, so it must be the same text that the TextoBuscar functions return.
bool esTexto(const QString& caja, const QString& marcador) { return !caja.isEmpty() && caja.compare(marcador, CI) != 0; }

// The opening of the statements that list order notes ready to invoice: each note carries in
// "preparado" the quantity still to invoice of a line of a finished preparation.
QString prefijoPreparadas() {
    return QStringLiteral(" SELECT * FROM ( SELECT *  ,") +
           QStringLiteral(
               " (Select top 1 v_mv_cpteinsumos.cantidadafacturar from mv_preparacion_detalles  inner join mv_preparacion on "
               "mv_preparacion_detalles.idpreparacion = mv_preparacion.idpreparacion and not mv_preparacion.fecha_finalizacion is "
               "null inner join v_mv_cpteinsumos on mv_preparacion_detalles.tc=v_mv_cpteinsumos.tc  and "
               "mv_preparacion_detalles.idcomprobante=v_mv_cpteinsumos.idcomprobante and mv_preparacion_detalles.IdArticulo = "
               "v_mv_cpteinsumos.IdArticulo") +
           QStringLiteral(
               " LEFT JOIN VT_V_MV_INSUMOS_APLICACION on mv_preparacion_detalles.TC=VT_V_MV_INSUMOS_APLICACION.TCO_ORIGEN and "
               "mv_preparacion_detalles.IDCOMPROBANTE = VT_V_MV_INSUMOS_APLICACION.IdComprobanteOrigen and "
               "ltrim(mv_preparacion_detalles.IDARTICULO)=ltrim(VT_V_MV_INSUMOS_APLICACION.IDARTICULO) WHERE  "
               "v_mv_cpteinsumos.cantidadafacturar > 0") +
           QStringLiteral(
               " and (V_MV_CPTEINSUMOS.cantidadafacturar - isnull(VT_V_MV_INSUMOS_APLICACION.CantidadAplicada,0)) > 0 and "
               "v_mv_cpteinsumos.TC=V_MV_CPTE.tc and  v_mv_cpteinsumos.idcomprobante= V_MV_CPTE.idcomprobante) as preparado");
}

} // namespace

// This text is both the hint and the marker that ArmaConsultaCptes compares with the box content.
// A form that shows different wording would have its hint searched for as a name.
QString TextoBuscarNombre() { return QStringLiteral("Buscar por nombre..."); }
QString TextoBuscarNumero() { return QStringLiteral("Buscar por Numero..."); }

// A word missing from the table is returned unchanged as the type, with both flags off, so a plain
// "NP" gives the general NP list and "NP/PENDIENTES" the pending one. "RM/PENDIENTES_COMPRAS"
// changes the type too, to RMC.
ModoConsulta DecodificaModo(const QString& TC) {
    struct Palabra {
        const char* palabra;
        const char* tipo;
        bool pendientes;
        bool transporte;
    };
    // FP carries no pending flag because its branch in ArmaConsultaCptes tests the type alone;
    // "FP" and "FP/PENDIENTES" therefore give the same list. FC/ANTICIPOS likewise ends up the
    // same as plain "FC".
    static const Palabra palabras[] = {
        {"RM/PENDIENTES", "RM", true, false}, {"NP/PENDIENTES", "NP", true, false},
        {"OT/PENDIENTES", "OT", true, false}, {"RM/PENDIENTES_COMPRAS", "RMC", true, false},
        {"PR/PENDIENTES", "PR", true, false}, {"FC/ANTICIPOS", "FC", false, false},
        {"RM/TRANSPORTE", "RM", false, true}, {"FP/PENDIENTES", "FP", false, false},
    };
    // The whole word is compared, not a prefix, so the order of the rows does not matter even
    // though "RM/PENDIENTES" begins another entry.
    for (const auto& p : palabras)
        if (TC.compare(QLatin1String(p.palabra), CI) == 0) return {QString::fromLatin1(p.tipo), p.pendientes, p.transporte};
    return {TC, false, false};
}

// Filtro is both input and output: for OC, FP and transport lists the caller's string loses its
// leading WHERE. For the other types it is placed after AND as received, so it must be a bare
// condition. The order of the branches matters, since the pending variants of RMC, OT and NP are
// tested before the general branch for the same type.
SentenciaConsulta ArmaConsultaCptes(const ModoConsulta& modo, QString& Filtro, const QString& TxtNombre,
                                    const QString& TxtNumero) {
    // The trimmed, upper-case copy serves to choose the branch; the values bound for TC are
    // derived from modo.tipo as it came.
    const QString tipo = modo.tipo.trimmed().toUpper();
    const QVariantList tipos = inhouse::FormasCodigo(modo.tipo);
    const bool conFiltro = !Filtro.trimmed().isEmpty();

    // The search: the number takes the place of the name. Typed text is a bound value.
    QString busqueda;
    QVariant valorBusqueda;
    // With "ana" in the name box the bound value is "%ana%". The percent signs belong to the value
    // and not to the SQL. A percent sign or underscore typed by the user still works as a LIKE
    // wildcard.
    if (esTexto(TxtNombre, TextoBuscarNombre())) {
        busqueda = QStringLiteral(" AND NOMBRE LIKE ? ");
        valorBusqueda = QStringLiteral("%") + TxtNombre.trimmed() + QStringLiteral("%");
    }
    if (esTexto(TxtNumero, TextoBuscarNumero())) {
        busqueda = QStringLiteral(" AND IDCOMPROBANTE LIKE ? ");
        valorBusqueda = QStringLiteral("%") + TxtNumero.trimmed() + QStringLiteral("%");
    }
    // Must be called at the point where the search belongs in the text, because it adds its value
    // at that moment. " AND IDCOMPROBANTE LIKE ? " is split at the question mark: the first part
    // goes in as text, v writes the mark and stores the value, and the rest follows. With no
    // search it adds nothing, so callers can chain it unconditionally.
    auto conBusqueda = [&](Armado& a) -> Armado& {
        if (!busqueda.isEmpty()) {
            a.t(busqueda.section(QLatin1Char('?'), 0, 0));
            a.v(valorBusqueda);
            a.t(busqueda.section(QLatin1Char('?'), 1));
        }
        return a;
    };

    // Only a leading WHERE keyword is taken off the caller's condition: a WHERE inside it (a
    // sub-query, a word that holds the letters) is part of the condition.
    if (tipo == QLatin1String("OC") || tipo == QLatin1String("FP") || modo.transporte) {
        // The word boundary keeps a name that merely starts with those letters: "WHERE CUENTA = 1"
        // becomes " CUENTA = 1", while "WHEREX = 1" stays whole. The expression is static, so it
        // is built once.
        static const QRegularExpression inicial(QStringLiteral("^\\s*where\\b"), QRegularExpression::CaseInsensitiveOption);
        Filtro.remove(inicial);
    }
    // Carries its own AND, so the OC, FP and transport statements can append it with or without a
    // condition; a blank Filtro adds nothing but its spaces.
    const QString optFiltro = conFiltro ? QStringLiteral(" AND ") + Filtro : Filtro;

    const QString orden = QStringLiteral(" ORDER BY IDCOMPROBANTE DESC");
    Armado a;

    if (tipo == QLatin1String("RMC") && modo.pendientes) {
        a.t(QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM C_RemitosPendientes "
                           "with(nolock) WHERE TC IN "))
            .formas(tipos)
            .t(QStringLiteral(" "));
        conBusqueda(a).t(QStringLiteral(" AND ") + Filtro + orden);
    } else if (tipo == QLatin1String("RM") && modo.pendientes) {
        // Chooses the source of pending RM notes. With a condition, UsaRemitoContado alone decides
        // between V_RemitosPendientes and V_MV_CPTE. Without one, EntregaParcialRemito set to SI
        // also leads to V_MV_CPTE. The statements on V_MV_CPTE must exclude finished and blocked
        // notes themselves; those on V_RemitosPendientes add no such test.
        const bool contado = cfgEs(QStringLiteral("UsaRemitoContado"), QStringLiteral("SI"));
        if (conFiltro && contado) {
            a.t(QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, '' AS "
                               "OBSERVACIONES FROM V_RemitosPendientes with(nolock) WHERE TC IN "))
                .formas(tipos)
                .t(QStringLiteral(" "));
            conBusqueda(a).t(QStringLiteral(" AND ") + Filtro + orden);
        } else if (conFiltro) {
            // Both output columns carry the same text: OBSERVACIONES, or COMENTARIOS when the
            // former is null. An empty but non-null OBSERVACIONES is kept as it is.
            a.t(QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, CASE WHEN "
                               "OBSERVACIONES IS NULL THEN  COMENTARIOS ELSE OBSERVACIONES END AS OBSERVACIONES ,CASE WHEN "
                               "OBSERVACIONES IS NULL THEN  COMENTARIOS ELSE OBSERVACIONES END AS COMENTARIOS "
                               ",FechaHora_Grabacion FROM V_MV_CPTE with(nolock) WHERE COMPLEMENTARIO = 0 AND TC IN "))
                .formas(tipos);
            conBusqueda(a).t(QStringLiteral(" AND ") + Filtro + QStringLiteral("  AND FINALIZADA = 0 AND BLOQUEADA = 0") +
                             orden);
        } else if (contado && !cfgEs(QStringLiteral("EntregaParcialRemito"), QStringLiteral("SI"))) {
            a.t(QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM "
                               "V_RemitosPendientes with(nolock) WHERE TC IN "))
                .formas(tipos);
            conBusqueda(a).t(orden);
        } else {
            a.t(QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, "
                               "Importe,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE "
                               "COMPLEMENTARIO = 0 AND TC IN "))
                .formas(tipos);
            conBusqueda(a).t(QStringLiteral(" AND FINALIZADA = 0 AND BLOQUEADA = 0") + orden);
        }
    } else if (tipo == QLatin1String("T3")) {
        // The whole view is listed: neither the caller's condition nor the search boxes have any
        // effect for this type.
        a.t(QStringLiteral("SELECT * FROM V_MV_CPTETERCEROS  with(nolock)  ORDER BY ID,IDCOMPROBANTE, IDCOMPLEMENTO"));
    } else if (tipo == QLatin1String("NCPE") || tipo == QLatin1String("NDPR")) {
        a.t(QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC IN ")).formas(tipos);
        // The test SECUENCIA = 1 applies just when there is no condition; a caller that passes one
        // gets every row it matches. The search boxes are not used for these two types.
        if (conFiltro) a.t(QStringLiteral(" AND ") + Filtro + QStringLiteral(" ORDER BY SUCURSAL, NUMERO, LETRA DESC "));
        else a.t(QStringLiteral(" AND SECUENCIA = 1 ORDER BY SUCURSAL, NUMERO, LETRA DESC"));
    } else if (QStringList{"FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "RMC"}.contains(tipo)) {
        a.t(QStringLiteral("SELECT * FROM C_MV_CPTE  with(nolock)  WHERE TC IN ")).formas(tipos);
        conBusqueda(a);
        if (conFiltro) a.t(QStringLiteral(" AND ") + Filtro + QStringLiteral(" ORDER BY IDCOMPROBANTE DESC "));
        else a.t(orden);
    } else if (tipo == QLatin1String("OT") && modo.pendientes) {
        a.t(QStringLiteral(
                " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento,ID,FECHA, "
                "Importe,FechaHora_Grabacion,FechaHOra_Modificacion FROM V_OT_Pendientes with(nolock) WHERE TC IN "))
            .formas(tipos);
        conBusqueda(a).t(QStringLiteral(" AND ") + Filtro + orden);
    } else if (tipo == QLatin1String("OT")) {
        if (conFiltro) {
            a.t(QStringLiteral(
                    " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , ID,FECHA, "
                    "Importe,FechaHora_Grabacion,FechaHOra_Modificacion FROM V_OT_Pendientes with(nolock) WHERE TC IN "))
                .formas(tipos);
            conBusqueda(a).t(QStringLiteral(" AND ") + Filtro + orden);
        } else {
            a.t(QStringLiteral(
                    " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , ID,FECHA, Importe "
                    "FROM V_OT_Pendientes with(nolock) WHERE TC IN "))
                .formas(tipos);
            conBusqueda(a).t(QStringLiteral(" ") + orden);
        }
    } else if (tipo == QLatin1String("NP") && modo.pendientes) {
        const bool preparadas = cfgEs(QStringLiteral("FacturaNPPreparadas"), QStringLiteral("SI"), true);
        if (preparadas) {
            a.t(prefijoPreparadas() + QStringLiteral(" FROM V_MV_CPTE  with(nolock) WHERE TC IN ")).formas(tipos);
            conBusqueda(a);
            if (conFiltro) a.t(QStringLiteral(" AND ") + Filtro + QStringLiteral(" AND FINALIZADA = 0 and anulada = 0 "));
            else a.t(QStringLiteral(" AND FINALIZADA = 0 and anulada = 0"));
            // The order goes after the closing parenthesis, since SQL Server rejects ORDER BY
            // inside a derived table without TOP. The alias a is required there too.
            a.t(QStringLiteral(") as a WHERE preparado>0") + orden);
        } else if (conFiltro) {
            a.t(QStringLiteral(
                    " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, Importe, "
                    "FechaPreparacion, fechahora_grabacion,IdPalm,CASE WHEN OBSERVACIONES IS NULL THEN  COMENTARIOS "
                    "ELSE OBSERVACIONES END AS OBSERVACIONES ,CASE WHEN OBSERVACIONES IS NULL THEN  COMENTARIOS ELSE "
                    "OBSERVACIONES END AS COMENTARIOS ,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE  "
                    "with(nolock)  WHERE TC IN "))
                .formas(tipos);
            conBusqueda(a).t(QStringLiteral(" AND ") + Filtro + QStringLiteral(" AND FINALIZADA = 0 and anulada = 0") +
                             orden);
        } else {
            a.t(QStringLiteral(
                    " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, "
                    "Importe,FechaPreparacion,fechahora_grabacion,IdPalm,Observaciones,Fechahora_grabacion,"
                    "fechahora_modificacion,CASE WHEN OBSERVACIONES IS NULL THEN  COMENTARIOS ELSE OBSERVACIONES END "
                    "AS OBSERVACIONES ,CASE WHEN OBSERVACIONES IS NULL THEN  COMENTARIOS ELSE OBSERVACIONES END AS "
                    "COMENTARIOS  FROM V_MV_CPTE with(nolock) WHERE TC IN "))
                .formas(tipos);
            conBusqueda(a).t(QStringLiteral(" AND FINALIZADA = 0 and anulada = 0") + orden);
        }
    } else if (tipo == QLatin1String("PR") && modo.pendientes) {
        // Quotations stay valid for the days of "VigenciaPresupuestos" (none: no limit).
        const double dias = std::round(base::Val(ModGlobal::Cfg(QStringLiteral("VigenciaPresupuestos")).trimmed()));
        QVariant desde;
        // The limit starts at midnight, so its first day counts in full: 15 days with a server
        // date on the 20th gives the 5th at 00:00. Without a limit desde stays invalid, and
        // condicionFecha relies on that to add nothing.
        if (dias > 0) desde = QDateTime(ModGlobal::FechaServidor().date().addDays(-qint64(dias)), QTime(0, 0));
        auto condicionFecha = [&](Armado& x) {
            if (desde.isValid()) x.t(QStringLiteral(" and fecha >= ")).v(desde).t(QStringLiteral(" "));
        };
        const bool aprobados = cfgEs(QStringLiteral("NPSinAprobar"), QStringLiteral("NO"));
        if (conFiltro) {
            a.t(QStringLiteral(
                    " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, "
                    "comentarios,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC IN "))
                .formas(tipos);
            conBusqueda(a).t((aprobados ? QStringLiteral(" AND APROBADO = 1 AND ") : QStringLiteral(" AND   ")) + Filtro);
            // The date must follow the search in both text and values: the two type forms, then
            // the search pattern if there is one, then the date.
            condicionFecha(a);
            a.t(QStringLiteral(" AND FINALIZADA = 0") + orden);
        } else {
            // Without a condition the list comes from V_PR_PENDIENTES and adds no FINALIZADA test,
            // unlike the V_MV_CPTE statement above.
            a.t(QStringLiteral(
                    " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios FROM "
                    "V_PR_PENDIENTES with(nolock)  WHERE TC IN "))
                .formas(tipos);
            conBusqueda(a);
            condicionFecha(a);
            a.t(aprobados ? QStringLiteral(" AND APROBADO = 1") + orden : orden);
        }
    } else if (tipo == QLatin1String("OC")) {
        a.t(QStringLiteral(" SELECT FECHA, CUENTA , NOMBRE, ANULADA, APROBADO, TC,IDCOMPROBANTE, ID,Importe, comentarios, "
                           "Garantia FROM C_MV_CPTE  with(nolock) WHERE TC IN "))
            .formas(tipos);
        // C_MV_CPTE is queried here by FINALIZADO, whereas the V_MV_CPTE statements use
        // FINALIZADA; the two spellings are not interchangeable.
        conBusqueda(a).t(QStringLiteral(" AND (APROBADO = 1) AND (FINALIZADO = 0) AND (ANULADA = 0)") + optFiltro + orden);
    } else if (tipo == QLatin1String("FP")) {
        a.t(QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, "
                           "Importe,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC IN "))
            .formas(tipos)
            .t(QStringLiteral(" ") + optFiltro + QStringLiteral(" "));
        conBusqueda(a).t(QStringLiteral("  AND FINALIZADA = 0") + orden);
    } else if (modo.transporte) {
        // This statement binds no values and ignores the search boxes; its codes are written out
        // in both alignments, padded to four characters, which is why TKFC needs one form. The
        // tests on MV_APLICACION.TC discard notes without an application despite the outer join.
        // GROUP BY then folds a note with several applications into one row. TC exists in both
        // tables, so a condition on it must name the table.
        a.t(QStringLiteral("SELECT dbo.V_MV_Stock.TC, dbo.V_MV_Stock.IDCOMPROBANTE, dbo.V_MV_Stock.IDCOMPLEMENTO, "
                           "dbo.V_MV_Stock.FECHA,dbo.V_MV_Stock.CUENTAPROVEEDOR ") +
            QStringLiteral(" FROM         dbo.V_MV_Stock LEFT OUTER JOIN") +
            QStringLiteral(
                " dbo.MV_APLICACION ON dbo.V_MV_Stock.IDCOMPROBANTE = dbo.MV_APLICACION.IDComprobante_Origen AND") +
            QStringLiteral(" dbo.V_MV_Stock.TC = dbo.MV_APLICACION.Tco_Origen") +
            QStringLiteral(
                " WHERE     (dbo.V_MV_Stock.TC IN (N'RM', N'  RM')) AND (dbo.V_MV_Stock.IDVIAJE = N'TTE') AND "
                "(dbo.V_MV_Stock.Revisado = 0) AND (dbo.MV_APLICACION.TC IN (N'FC', N'  FC') OR dbo.MV_APLICACION.TC = N'TKFC' "
                "OR dbo.MV_APLICACION.TC IN (N'TK', N'  TK')) ") +
            optFiltro +
            QStringLiteral(
                " GROUP BY dbo.V_MV_Stock.TC,dbo.V_MV_Stock.IDCOMPROBANTE,dbo.V_MV_Stock.IDCOMPLEMENTO,dbo.V_MV_Stock."
                "FECHA,dbo.V_MV_Stock.CUENTAPROVEEDOR ORDER BY dbo.V_MV_Stock.FECHA "
                "DESC,dbo.V_MV_Stock.IDCOMPROBANTE,dbo.V_MV_Stock.IDCOMPLEMENTO"));
    } else {
        const QString ordenFecha = QStringLiteral(" ORDER BY  fecha DESC, idcomprobante desc  ");
        const bool preparadas =
            tipo == QLatin1String("NP") && cfgEs(QStringLiteral("FacturaNPPreparadas"), QStringLiteral("SI"), true);
        // With a condition, RM and NP lists leave out finished and blocked notes and those with
        // COMPLEMENTARIO other than 0. Without one the limits are looser: RM still drops blocked
        // and complementary notes but shows finished ones, and NP keeps all three kinds, subject
        // to preparado when FacturaNPPreparadas is SI.
        if (conFiltro && preparadas) {
            a.t(prefijoPreparadas() + QStringLiteral(" FROM V_MV_CPTE  with(nolock) WHERE COMPLEMENTARIO = 0 AND TC IN "))
                .formas(tipos);
            conBusqueda(a).t(QStringLiteral(" AND ") + Filtro + QStringLiteral(" AND FINALIZADA = 0 AND BLOQUEADA = 0 ") +
                             QStringLiteral(") as a WHERE preparado>0 ORDER BY  fecha DESC, idcomprobante desc "));
        } else if (conFiltro && (tipo == QLatin1String("RM") || tipo == QLatin1String("NP"))) {
            a.t(QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE COMPLEMENTARIO = 0 AND TC IN ")).formas(tipos);
            conBusqueda(a).t(QStringLiteral(" AND ") + Filtro + QStringLiteral(" AND FINALIZADA = 0 AND BLOQUEADA = 0 ") +
                             ordenFecha);
        } else if (conFiltro) {
            a.t(QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE TC IN ")).formas(tipos);
            conBusqueda(a).t(QStringLiteral(" AND ") + Filtro + ordenFecha);
        } else if (tipo == QLatin1String("RM")) {
            a.t(QStringLiteral(
                    "SELECT * FROM V_MV_CPTE  with(nolock)  WHERE COMPLEMENTARIO = 0 AND BLOQUEADA = 0 AND TC IN "))
                .formas(tipos);
            conBusqueda(a).t(ordenFecha);
        } else if (preparadas) {
            a.t(prefijoPreparadas() + QStringLiteral(" FROM V_MV_CPTE  with(nolock) WHERE   TC IN ")).formas(tipos);
            conBusqueda(a).t(QStringLiteral(" ) as a WHERE preparado>0") + ordenFecha);
        } else {
            a.t(QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE   TC IN ")).formas(tipos);
            conBusqueda(a).t(ordenFecha);
        }
    }
    return {a.sql, a.p};
}

} // namespace vouchers
