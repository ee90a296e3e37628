/*
 * Turns the state movements of a task into one HTML text and stores it, along with the style sheet
 * the page links to. writeHTML drives the work: ArmaPagina joins the head, a title table and one
 * row per movement, and the result is encoded and written, with a retry offered on failure. The
 * page names its style sheet without a folder, so writeStyleCSS has to be given the folder the
 * page is written to; which of the two is written first does not matter. The object keeps no state
 * between calls.
 */
#include "workorders/clsVerHistorialEstados.h"
#include "base/ArchivoSeguro.h"
#include "workorders/ABM_Varios.h"
#include "workorders/Ordenes.h"

#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringConverter>

namespace {

inhouse::UtilidadesComunes& u() { return inhouse::gUtil(); }
const QString CRLF = QStringLiteral("\r\n");
QString q2() { return QStringLiteral("\"\""); }
// Turns <, >, & and double quotes into entities and leaves single quotes as they are. Text that
// does not come from this code has to pass through here before it joins the page.
QString esc(const QString& s) { return s.toHtmlEscaped(); }

// The page's text in the single-byte code page it declares; characters outside it become "?"
// (the page's texts are Spanish, which it holds whole).
bool guarda(const QString& ruta, const QString& texto) {
    auto codificador = QStringEncoder(QStringConverter::Latin1);
    // Accented Spanish letters become one byte each, while a character such as the euro sign,
    // which Latin-1 lacks, is stored as "?".
    const QByteArray bytes = codificador.encode(texto);
    return base::GrabaArchivo(ruta, bytes);
}

} // namespace

// One entry per line of the style sheet. ArmaPagina uses the classes TableTitulo, TableDetalles,
// TableCaption and TableRow2 by name, so renaming one here without changing it there leaves that
// part of the page unstyled.
QStringList clsVerHistorialEstados::LineasEstilo() {
    return {
        "/* Rerudav oz Edivuzezezo: style sheet */",
        "/* Define colores, fuentes y atributos de estilo  */",
        QStringLiteral("/* Background de página */"),
        "body { background-color: #FFFFFF }",
        "/* Colores de los enlaces */",
        "A:active { COLOR: red; text-decoration: none}",
        "A:link { COLOR: black; text-decoration: none }",
        "A:visited { COLOR: black; text-decoration: none }",
        "A {COLOR: black; text-decoration: none }",
        "/* Colores generales */",
        ".Header { background: #EEEEEE; font-size: 17; FONT-WEIGHT: bolder; color: black;}",
        ".SubroutineHeader { COLOR: #3333cc; FONT-SIZE: 15; FONT-WEIGHT: bolder; Text-Decoration: Underline;}",
        "/* Colores de tabla */",
        ".TableTitulo{ background: #000066; font-size: 11; FONT-FAMILY: Verdana; Text-Decoration: Bold; color: #FFFFFF; }",
        ".TableCaption { background: #000066; font-size: 10; FONT-FAMILY: Verdana; color: #FFFFFF;}",
        ".TableSubcaption { background: #EEEEEE; font-size: 12; FONT-WEIGHT: bolder; color: #AA00AA;}",
        ".TableDetalles{ Border=0 CellPadding=3 CellSpacing=1;}",
        ".TableRow{ background: #34cccc; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
        ".TableRow2{ background: #EEEEEE; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
        ".TableRow3{ background: #FFAAAA ; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
        ".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
        ".TableRowColor { background: #FFFFFF; }",
        ".RowHeader { background: #EEEEFF;}",
        ".TableCABDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}",
        ".TableRowDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Italic;}",
        ".TableCabeceraCaption{ font-size: 11; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}",
        ".TableCabeceraValor{ font-size: 10; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}",
        ".TableCABpIE{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}",
        QStringLiteral("/* Barra de navegación */"),
        ".BotonEnabled {background-color:#EEEEFF; color:#0000FF;}",
        ".BotonDisabled {background-color:#CCCCFF; color:#000000;}",
    };
}

bool clsVerHistorialEstados::writeStyleCSS(const QString& strDirectorio) {
    // join puts CR LF only between entries, so one more is added to end the last line. The file
    // name has to stay equal to the one in the LINK of getCabeceraHTML, or the page loses its
    // styles.
    return guarda(u().AgregaBarra(strDirectorio) + QStringLiteral("Style_VeveDARU.css"), LineasEstilo().join(CRLF) + CRLF);
}

QString clsVerHistorialEstados::getCabeceraHTML(const QString& Titulo, bool blnWithFrames) const {
    QString producto = QCoreApplication::applicationName();
    // Without an application name the generator entry would be empty, so a fixed name takes its
    // place.
    if (producto.isEmpty()) producto = QStringLiteral("agenda");
    QString s = QStringLiteral("<HTML><HEAD>");
    s += QStringLiteral("<META NAME=") + q2() + QStringLiteral("; GENERATOR; ") + q2() + QStringLiteral("; CONTENT = ") +
         q2() + esc(producto) + q2() + QStringLiteral(" > ");
    s += QStringLiteral("<META HTTP-EQUIV=") + q2() + QStringLiteral("Content-Type") + q2() +
         QStringLiteral("; CONTENT = ") + q2() + QStringLiteral("; Text / html; Charset = iso - 8859 - 1; ") + q2() +
         QStringLiteral(" > ");
    s += QStringLiteral("<!-- Generado por Rerudav oz Edivuzezezo - ") +
         QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral("-->");
    s += QStringLiteral("<TITLE> ") + esc(Titulo) + QStringLiteral("</TITLE>");
    s += QStringLiteral("<LINK REL =\"stylesheet\" TYPE=\"text/css\" HREF=\"Style_VeveDARU.css\" TITLE=\"Style\">");
    s += QStringLiteral("</HEAD>");
    // A page with frames carries a FRAMESET where others carry the BODY, so the caller continues
    // the page itself in that case.
    if (!blnWithFrames) s += QStringLiteral("<BODY>");
    return s;
}

// Collects the page as a list of lines and joins them at the end. Database errors are not handled
// here: they pass to writeHTML, which can then build the page again from the start.
QString clsVerHistorialEstados::ArmaPagina(const QString& Titulo, const QString& TC, const QString& IdComprobante,
                                           const QString& IDTAREA) const {
    auto& db = data::gBaseDatos();
    QStringList l;
    // The window title is fixed; the Titulo received appears in the table at the top of the page
    // instead.
    l << getCabeceraHTML(QStringLiteral("VeveDaru"), false);
    l << QStringLiteral("<TABLE Border=0 CellPadding=3 CellSpacing=0 WIDTH=100%><TR CLASS=TableTitulo><td ALIGN=center >") +
             esc(Titulo) + QStringLiteral("</td><TD ALIGN=right ></td></TR></TABLE>&nbsp;");
    l << QStringLiteral("<TABLE CLASS=TableDetalles WIDTH=100%>");
    l << QStringLiteral("<TR> ");
    // These headings and the celdas list below are matched by position alone, so a column added or
    // moved in one has to change in the other.
    for (const char* c : {"Fecha", "Estado", "Observaciones", "Usuario", "Tecnico"})
        l << QStringLiteral("<TD CLASS=TableCaption> ") + QString::fromLatin1(c) + QStringLiteral(" </TD>");
    l << QStringLiteral("</TR>");

    // Newest first in the order every reader of the movements shares: the first row is the current
    // state.
    auto rs = ordenes::Lee(QStringLiteral("SELECT * FROM V_MV_STATUS WHERE TC IN (?, ?) AND IDCOMPROBANTE=? AND IDTAREA=? "
                                          "ORDER BY ") + ABM_Varios::OrdenMovimientos(),
                           inhouse::FormasCodigo(TC) + QVariantList{IdComprobante, u().CodigoFijo(IDTAREA, 4)});
    // With no movements the page still comes out with its title and headings, and writeHTML
    // answers true for it.
    if (rs && !rs->Eof()) {
        // No window events while the page is built: the window that asked for it may be closed
        // and deleted by one of them (it is opened not modal and deleted on close).
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString estado = u().ValorCampo(rs->Fields().Item(QStringLiteral("idEstado")).Value());
            const QString desc =
                u().ValorCampo(db.DatosTabla(QStringLiteral("V_TA_STATUS"), estado, QStringLiteral("DESCRIPCION"),
                                             QStringLiteral("CODIGOESTADO"), 8, QString(), true, false));
            const QString tecnico = u().ValorCampo(rs->Fields().Item(QStringLiteral("IdTecnico")).Value());
            QString celdaTecnico;
            // A movement without a technician gets an empty cell: no lookup is made and no lone
            // "-" is shown. The code is trimmed for the lookup but shown as stored.
            if (!tecnico.trimmed().isEmpty())
                celdaTecnico = tecnico + QLatin1Char('-') +
                               u().ValorCampo(db.DatosTabla(QStringLiteral("V_TA_TECNICOS"), tecnico.trimmed(),
                                                            QStringLiteral("Nombre"), QStringLiteral("Idtecnico"), 8,
                                                            QString(), true, false));
            const QStringList celdas = {
                u().ValorCampo(rs->Fields().Item(QStringLiteral("FECHAHORA")).Value()),
                estado + QStringLiteral(" - ") + desc,
                u().ValorCampo(rs->Fields().Item(QStringLiteral("Observaciones")).Value()),
                u().ValorCampo(rs->Fields().Item(QStringLiteral("Usuario")).Value()),
                celdaTecnico,
            };
            l << QStringLiteral("<TR>");
            QString fila;
            // Escaping happens here, in one place for the five cells, so the looked-up state
            // description and technician name are covered along with the movement's own texts.
            for (const QString& c : celdas)
                fila += QStringLiteral("<TD CLASS=TableRow2>") + esc(c) + QStringLiteral("</TD>");
            l << fila + QStringLiteral("</TR>");
        }
        l << QStringLiteral("</TABLE>");
    }
    return l.join(CRLF) + CRLF;
}

// Each pass ends in true or in one base::VbError, so a failed write and a failed query reach the
// operator through the same dialog. A retry runs ArmaPagina again, so the new attempt shows the
// movements as they are by then.
bool clsVerHistorialEstados::writeHTML(const QString& strNombreArchivo, const QString& Titulo, const QString& TC,
                                       const QString& IdComprobante, const QString& IDTAREA) {
    for (;;) {
        base::VbError error(0, QString());
        try {
            if (guarda(strNombreArchivo, ArmaPagina(Titulo, TC, IdComprobante, IDTAREA))) return true;
            // A failed write comes back as false and not as an exception, so an error is made for
            // it here to join the path of the others.
            error = base::VbError(75, QStringLiteral("No se pudo escribir el archivo ") + strNombreArchivo);
        } catch (const ordenes::FalloSql& e) {
            // A database failure without a number is given 440, so the dialog does not receive 0.
            error = base::VbError(e.numero ? e.numero : 440, e.descripcion);
        } catch (const base::VbError& e) {
            error = e;
        }
        qCWarning(lcOrdenes) << "historial no generado:" << error.Description();
        if (u().AvisoErrorComun(error, QVariant(), QStringLiteral("Generar")) != 4) return false;
    }
}
