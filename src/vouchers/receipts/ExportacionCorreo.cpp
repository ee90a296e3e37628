// Report export to files for mail attachments, and the HTML and style sheet of mail bodies.
#include "vouchers/receipts/Recibos.h"
#include "base/ArchivoSeguro.h"

#include "base/Dialogs.h"
#include "base/ErrorProtocol.h"
#include "base/Paths.h"
#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/inhouse/report/Export.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "platform/inhouse/report/ReportDefinition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <optional>

// Exports reports to files and produces the HTML and style sheet for mail bodies. Both public
// export functions share one sequence of steps and differ in what they do after a failure: one
// asks the operator, the other logs and goes on. The HTML helpers work on strings alone, while the
// style sheet is built from fixed rules plus one rule per coloured classification in the database.
// That sheet is written only after the database has been read, so a failed query leaves an earlier
// file as it was.
Q_LOGGING_CATEGORY(lcCorreo, "agenda.vouchers.correo")

namespace recibos {

namespace {

inhouse::UtilidadesComunes& util() { return inhouse::gUtil(); }

// A blank name is rejected before the path search; otherwise the report exists if
// resolveReportPath finds a path for it from the system folder.
bool reporteExiste(const QString& Reporte) {
    if (Reporte.trimmed().isEmpty()) return false;
    return !inhouse::report::resolveReportPath(Reporte, inhouse::impresionReportes().pPathSistema()).isEmpty();
}

void avisoFaltaReporte(const QString& Reporte) {
    base::MsgBox(QStringLiteral("No se encontró el Reporte: \r\n") + Reporte, base::vb::Information,
                 QStringLiteral("Aviso al Operador!!!"));
}

// The export in its steps: run the report into a document, check the format, write the file.
// onError decides after each failure, as the caller's failure handling says.
bool exporta(const QString& Reporte, const QString& Destino, long Formato, const base::ErrorHandler& onError) {
    // This check comes before the steps, so a missing report shows its message from both export
    // functions, never reaches onError and leaves the causa of ExportarReporte unset.
    if (!reporteExiste(Reporte)) {
        avisoFaltaReporte(Reporte);
        return false;
    }
    // The steps capture these variables by reference and pass their results through them, so they
    // have to be declared before the list and outlive RunSteps.
    std::optional<inhouse::report::ReportDocument> doc;
    int tipo = int(Formato);
    bool escrito = false;
    const QString destino = base::localPath(Destino);
    const std::vector<base::Step> pasos = {
        [&] { doc = inhouse::impresionReportes().ejecutar(Reporte, inhouse::report::RunOptions()); },
        [&] {
            // An unknown Formato is not yet an error: the type is first deduced from the
            // destination's name, and the step fails only if that gives no known type either.
            if (!inhouse::report::isKnownFileType(tipo)) tipo = inhouse::report::fileTypeFromName(destino);
            if (!inhouse::report::isKnownFileType(tipo))
                throw base::VbError(5, QStringLiteral("Tipo de archivo no admitido: %1").arg(Formato),
                                    QStringLiteral("ExportarArchivo"));
        },
        [&] {
            // Reached without a document when the first step failed and the handler chose to go
            // on. Throwing here keeps the empty optional from being dereferenced.
            if (!doc)
                throw base::VbError(91, QStringLiteral("El reporte no se pudo abrir."), QStringLiteral("ExportarArchivo"));
            QString motivo;
            if (!inhouse::report::writeFile(*doc, destino, tipo, &motivo))
                throw base::VbError(75, motivo.isEmpty() ? QStringLiteral("No se pudo escribir el archivo.") : motivo,
                                    QStringLiteral("ExportarArchivo"));
            // Set only after writeFile reports success, so going on past a failed write cannot
            // pass for an export.
            escrito = true;
        },
    };
    base::RunSteps(pasos, onError, 20);
    // Both conditions matter: a file left by an earlier export exists but was not written now, and
    // a reported write has to have left a file on disk.
    return escrito && QFileInfo::exists(destino);
}

} // namespace

bool ExportarArchivo(const QString& Reporte, const QString& Destino, long Formato) {
    // The operator decides after each failure: Retry and Ignore map to their own outcomes, and any
    // other answer, such as Abort, leaves the sequence.
    return exporta(Reporte, Destino, Formato, [](const base::VbError& e, int) {
        const int r = base::MsgBox(QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo ") +
                                       QString::number(e.Number()) + QLatin1Char(' ') + e.Description(),
                                   base::vb::AbortRetryIgnore | base::vb::Question, QStringLiteral("ExportarArchivo"));
        return r == base::vb::Retry    ? base::OnError::Retry
               : r == base::vb::Ignore ? base::OnError::Next
                                       : base::OnError::Leave;
    });
}

bool ExportarReporte(const QString& Reporte, const QString& Destino, long Formato, QString* causa) {
    // Goes on after each failure without asking, so one cause can bring several errors: a report
    // that does not open also makes the writing step fail with 91.
    return exporta(Reporte, Destino, Formato, [causa](const base::VbError& e, int) {
        qCWarning(lcCorreo) << "exportación" << e.Number() << e.Description();
        // Keeps only the first description, the one nearest the cause, since later ones are often
        // its consequences. The string has to be empty on entry or nothing is stored; causa may be
        // null.
        if (causa && causa->isEmpty()) *causa = e.Description();
        return base::OnError::Next;
    });
}

// ------------------------------------------------------------------ mail HTML

QString EscapaHtml(const QString& Texto) {
    QString r;
    r.reserve(Texto.size());
    for (const QChar c : Texto) {
        // Each input character is looked at once, so the ampersands added here are not escaped
        // again. Quotes pass unchanged, which makes the result fit for text between tags but not
        // for attribute values.
        if (c == QLatin1Char('&')) r += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<')) r += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>')) r += QStringLiteral("&gt;");
        else r += c;
    }
    return r;
}

QString TextoAHtml(QString& Texto) {
    // Changes the caller's string, not a copy. Only the carriage return becomes a break; the line
    // feed of a CR LF pair stays and HTML shows it as a space, so a pair gives one break and a
    // lone line feed gives none. Nothing is escaped here: plain text has to go through EscapaHtml
    // first, because doing it afterwards would turn the breaks into visible text.
    Texto.replace(QLatin1Char('\r'), QStringLiteral("<BR>"));
    return QStringLiteral("<HTML>") + QStringLiteral("<BODY>") + Texto + QStringLiteral("</BODY>") +
           QStringLiteral("</HTML>");
}

// Converts a decimal colour whose lowest byte is red into the HTML order, red first. 33023 is
// 0080FF in hexadecimal, and swapping its outer pairs gives #FF8000. Text that is not a whole
// number gives an empty string, which callers take as no colour.
QString ColorAHtml(const QString& Texto) {
    bool ok = false;
    const qlonglong valor = Texto.trimmed().toLongLong(&ok);
    if (!ok) return QString();
    // The mask keeps the low 24 bits, so a negative or larger number still yields six digits: -1
    // becomes FFFFFF. The zero padding matters because the pairs are taken by position.
    const QString hex = QStringLiteral("%1").arg(quint64(valor) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); // BBGGRR
    return QLatin1Char('#') + hex.mid(4, 2) + hex.mid(2, 2) + hex.mid(0, 2);
}

// Only composes the path; the folder itself is created by GenerarEstiloMail when it is given this
// path.
QString CarpetaEstiloMail() { return util().AgregaBarra(inhouse::gEstacion().CarpetaTemporal() + QStringLiteral("correo")); }

bool GenerarEstiloMail(const QString& Carpeta) {
    const QString carpeta = util().AgregaBarra(base::localPath(Carpeta));
    // mkpath creates missing parent folders too and also succeeds when the folder already exists,
    // so repeated calls work.
    if (carpeta.isEmpty() || !QDir().mkpath(carpeta)) return false;
    QStringList l = {
        QStringLiteral("/* Rerudav oz Edivuzezezo: style sheet */"),
        QStringLiteral("/* Define colores, fuentes y atributos de estilo  */"),
        QStringLiteral("/* Background de página */"),
        QStringLiteral("body { background-color: #FFFFFF }"),
        QStringLiteral("/* Colores de los enlaces */"),
        QStringLiteral("A:active { COLOR: red; text-decoration: none}"),
        QStringLiteral("A:link { COLOR: black; text-decoration: none }"),
        QStringLiteral("A:visited { COLOR: black; text-decoration: none }"),
        QStringLiteral("A {COLOR: black; text-decoration: none }"),
        QStringLiteral("/* Colores generales */"),
        QStringLiteral(".Header { background: #EEEEEE; font-size: 17; FONT-WEIGHT: bolder; color: black;}"),
        QStringLiteral(
            ".SubroutineHeader { COLOR: #3333cc; FONT-SIZE: 15; FONT-WEIGHT: bolder; Text-Decoration: Underline;}"),
        QStringLiteral("/* Colores de tabla */"),
        QStringLiteral(
            ".TableTitulo{ background: #000066; font-size: 11; FONT-FAMILY: Verdana; Text-Decoration: Bold; color: "
            "#FFFFFF; }"),
        QStringLiteral(".TableCaption { background: #000066; font-size: 10; FONT-FAMILY: Verdana; color: #FFFFFF;}"),
        QStringLiteral(".TableSubcaption { background: #EEEEEE; font-size: 12; FONT-WEIGHT: bolder; color: #AA00AA;}"),
        QStringLiteral(".TableDetalles{ Border=0 CellPadding=3 CellSpacing=1;}"),
        QStringLiteral(".TableRow{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(".TableRow2{ background: #f0dab9; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(".TableRowPar{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(".TableRowImpar{ background: white; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(".TableNormal{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
    };
    try {
        auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral("select * from ta_clasificaciones"));
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            const QVariant color = rs->Fields().Item(QStringLiteral("Color")).Value();
            // A classification without a colour gets no rule of its own.
            if (!color.isValid() || color.isNull()) continue;
            const QString html = ColorAHtml(util().ValorCampo(color).trimmed());
            if (html.isEmpty()) {
                // one bad colour costs its own row only
                qCWarning(lcCorreo) << "color no válido en ta_clasificaciones" << color;
                continue;
            }
            // The class name ends in the classification's code: code 3 with colour 255 gives
            // .TableRowClasificacion3 with background #FF0000. HTML that colours its rows has to
            // build the name the same way.
            l << QStringLiteral(".TableRowClasificacion") +
                     util().ValorCampo(rs->Fields().Item(QStringLiteral("Codigo")).Value()).trimmed() +
                     QStringLiteral("{ background: ") + html +
                     QStringLiteral("; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}");
        }
    } catch (const base::VbError& e) {
        qCWarning(lcCorreo) << "clasificaciones" << e.Description();
        // Leaves before anything is written. A null recordset, by contrast, raises no error and
        // gives a sheet without classification rules.
        return false;
    }
    l << QStringLiteral(".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}")
      << QStringLiteral(".TableRowColor { background: #FFFFFF; }") << QStringLiteral(".RowHeader { background: #EEEEFF;}")
      << QStringLiteral(".TableCABDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}")
      << QStringLiteral(
             ".TableRowDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Italic;}")
      << QStringLiteral(
             ".TableCabeceraCaption{ font-size: 11; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}")
      << QStringLiteral(".TableCabeceraValor{ font-size: 10; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}")
      << QStringLiteral(".TableCABpIE{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}")
      << QStringLiteral("/* Barra de navegación */")
      << QStringLiteral(".BotonEnabled {background-color:#EEEEFF; color:#0000FF;}")
      << QStringLiteral(".BotonDisabled {background-color:#CCCCFF; color:#000000;}");

    // The accented letters in the comments take one byte each in Windows-1252, and the final CR LF
    // closes the last rule's line.
    const QByteArray bytes = base::ToWindows1252(l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // carpeta already went through AgregaBarra, so the file name is appended directly; the result
    // is that of the write.
    return base::GrabaArchivo(carpeta + QStringLiteral("Style_VeveDARU.css"), bytes);
}

} // namespace recibos
