// Report export to files for mail attachments, and the mail HTML and style sheet.
#include "RecibosFixture.h"
#include "support/FallasArchivo.h"
#include "support/Impresion.h"

#include "base/Runtime.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "vouchers/receipts/Recibos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextBrowser>

using namespace recibostest;

namespace {

// Runs the external pdftotext, where the final "-" sends the text to standard output. If the
// program is missing or the PDF cannot be read, the result holds no text and the callers' searches
// fail.
QString textoPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The report engine is shared through impresionReportes(), so the options a test sets would
// outlive it. TearDown resets the engine before the base fixture is taken down, the reverse of the
// order in SetUp.
class Correo : public RecibosFixture {
protected:
    void SetUp() override {
        RecibosFixture::SetUp();
        testsupport::preparaImpresion();
    }
    void TearDown() override {
        inhouse::impresionReportes().reset();
        RecibosFixture::TearDown();
    }
    QString salida(const QString& nombre) const { return QDir(datos.path()).filePath(nombre); }
};

} // namespace

TEST_F(Correo, APreparedReceiptSavedAndExportedToPdf) {
    creaRecibos();
    // The first element is a placeholder: the formulas start at index 1, and mid(1) below drops it
    // before they are loaded.
    QStringList formulas{QString()};
    int copias = 1, lineas = -1;
    ASSERT_TRUE(recibos::GeneraAuxiliarRecibo_PagoCobranza(QStringLiteral("CB"), QStringLiteral("0001"),
                                                           QStringLiteral("00000010"), QStringLiteral("X"), QString(),
                                                           formulas, copias, lineas)
                    .ok);
    // The receipt printed to a saved report, as the mail of a voucher keeps it.
    auto& c = inhouse::impresionReportes();
    const QString rpt = salida(QStringLiteral("CB_0001-00000010.RPT"));
    // File name, type and destination must be in place before ImprimeReporte, and the file is
    // checked after FinImpresion has closed the job.
    c.AsignaOpcion(QStringLiteral("PrintFileName"), rpt);
    c.AsignaOpcion(QStringLiteral("PrintFileType"), inhouse::report::filetype::Rpt);
    c.setDestinoImpresion(c.DestinoArchivo());
    c.CargaFormulas(formulas.mid(1));
    // The filter picks this station and user's rows of the auxiliary table for the prepared
    // receipt. Its identifier joins the arguments given above: "0001", "00000010" and "X" make
    // "000100000010X".
    c.ImprimeReporte(QStringLiteral("CB"), {},
                     QStringLiteral("{AUX_MV_CPTE.USUARIO} = 'PC-CAJA|ANA' AND {AUX_MV_CPTE.TC} = 'CB' AND "
                                    "{AUX_MV_CPTE.IDCOMPROBANTE} = '000100000010X'"));
    c.FinImpresion();
    ASSERT_TRUE(QFileInfo::exists(rpt));

    const QString pdf = salida(QStringLiteral("recibo.pdf"));
    ASSERT_TRUE(recibos::ExportarArchivo(rpt, pdf, 31));
    EXPECT_TRUE(dlg->questions().isEmpty());
    const QString texto = textoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("FC-000100000101A"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CAJA CENTRAL")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Trece Mil Quinientos Pesos")));
    // The totals and the concept come through the formulas in the regional form.
    EXPECT_TRUE(texto.contains(QStringLiteral("14.000,00")));
    // The apostrophe matters: it also delimits text in expressions such as the selection above, so
    // the name has to come through the formula intact.
    EXPECT_TRUE(texto.contains(QStringLiteral("Cobranza de O'Higgins")));

    const QString pdf2 = salida(QStringLiteral("recibo2.pdf"));
    // The silent variant must produce the same content from the same saved report, so it gets its
    // own output file and cannot pass on the first one's.
    EXPECT_TRUE(recibos::ExportarReporte(rpt, pdf2, 31));
    EXPECT_TRUE(textoPdf(pdf2).contains(QStringLiteral("CAJA CENTRAL")));
}

// Both exports announce a missing report, including ExportarReporte, which stays silent when the
// export itself fails. That is why two messages are expected here, one per call.
TEST_F(Correo, AMissingReportIsToldAndWritesNothing) {
    const QString falta = salida(QStringLiteral("no-existe.rpt"));
    const QString pdf = salida(QStringLiteral("x.pdf"));
    EXPECT_FALSE(recibos::ExportarArchivo(falta, pdf, 31));
    EXPECT_FALSE(recibos::ExportarReporte(falta, pdf, 31));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    ASSERT_EQ(dlg->questions().size(), 2);
    for (const auto& q : dlg->questions()) {
        EXPECT_EQ(q.prompt, QStringLiteral("No se encontró el Reporte: \r\n") + falta);
        EXPECT_EQ(q.title, QStringLiteral("Aviso al Operador!!!"));
        EXPECT_EQ(q.flags, base::vb::Information);
    }
}

TEST_F(Correo, AFailedExportAsksAndAnswersFailure) {
    // The report is one from the source tree, so the failure comes from the destination: a folder
    // cannot be created under /proc, whatever the user's permissions.
    const QString rpt = QStringLiteral(AGENDA_SOURCE_DIR "/reports/CB.rpd");
    const QString destino = QStringLiteral("/proc/no-se-puede/recibo.pdf");
    // The answers are used in order. Retry leads to a second attempt, which fails and asks again;
    // Abort then ends the export with false. Two questions therefore prove that one retry really
    // took place.
    dlg->queueAnswer(base::vb::Retry);
    dlg->queueAnswer(base::vb::Abort);
    EXPECT_FALSE(recibos::ExportarArchivo(rpt, destino, 31));
    ASSERT_EQ(dlg->questions().size(), 2);
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("ExportarArchivo"));
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith(
        QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo ")));
    EXPECT_EQ(dlg->questions()[0].flags, base::vb::AbortRetryIgnore | base::vb::Question);
    // The silent export asks nothing and still says it failed.
    EXPECT_FALSE(recibos::ExportarReporte(rpt, destino, 31));
    EXPECT_EQ(dlg->questions().size(), 2);
}

TEST(CorreoHtml, TypedTextRendersAsItselfAndMarkupPasses) {
    QString vacio;
    EXPECT_EQ(recibos::TextoAHtml(vacio), QStringLiteral("<HTML><BODY></BODY></HTML>"));
    // TextoAHtml takes its argument by reference and turns the line breaks into "<BR>" and a
    // newline in the caller's string. The surrounding HTML and BODY tags appear just in the
    // returned value, as the check on dos shows.
    QString dos = QStringLiteral("uno\r\ndos");
    EXPECT_EQ(recibos::TextoAHtml(dos), QStringLiteral("<HTML><BODY>uno<BR>\ndos</BODY></HTML>"));
    EXPECT_EQ(dos, QStringLiteral("uno<BR>\ndos"));

    // The operator's text, escaped where it enters, reads as itself in a browser.
    const QString tipeado = QStringLiteral("Precio < 100 & > 50 para el Sr. Núñez: ¿café?\r\n<b>no es negrita</b> &amp;");
    // Escaping has to come before TextoAHtml; the other way round, the "<BR>" it inserts would be
    // escaped and shown as text. The typed "&amp;" must also read back as those five characters,
    // so ampersands are escaped along with the angle brackets.
    QString html = recibos::EscapaHtml(tipeado);
    QTextBrowser navegador;
    navegador.setHtml(recibos::TextoAHtml(html));
    EXPECT_EQ(navegador.toPlainText(), QString(tipeado).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // The program's own markup (a budget link) is not escaped.
    QString enlace = recibos::EscapaHtml(QStringLiteral("Ver presupuesto: ")) +
                     QStringLiteral("<a href=\"https://x/ac/budget_file?id=1&ib=2\">aquí</a>");
    const QString pagina = recibos::TextoAHtml(enlace);
    EXPECT_TRUE(pagina.contains(QStringLiteral("<a href=\"https://x/ac/budget_file?id=1&ib=2\">aquí</a>")));
}

TEST(CorreoHtml, ColoursAsHtml) {
    // The number keeps red in its lowest byte, then green, then blue, while HTML writes red first.
    // For example, 8421631 is 0x8080FF: red FF, green 80, blue 80, so "#FF8080". In 16777471, or
    // 0x010000FF, the byte above blue is dropped. Surrounding blanks are accepted, and a word
    // gives an empty result.
    const QList<std::pair<const char*, const char*>> casos = {
        {"255", "#FF0000"},      {"16711680", "#0000FF"},  {"0", "#000000"}, {"65280", "#00FF00"},
        {"16777471", "#FF0000"}, {" 8421631 ", "#FF8080"}, {"rojo", ""},     {"", ""}};
    for (const auto& [texto, html] : casos)
        EXPECT_EQ(recibos::ColorAHtml(QString::fromLatin1(texto)), QString::fromLatin1(html)) << texto;
}

TEST_F(Correo, StyleSheetInItsOwnFolderSkipsBadColours) {
    // Adds a missing colour, an unreadable one and a good one to the classifications already in
    // the fixture. D and E must be left out of the sheet without stopping F, which comes after
    // them.
    sqlite(QStringLiteral("INSERT INTO ta_clasificaciones (CODIGO, DESCRIPCION, COLOR) VALUES ('D', 'SIN COLOR', NULL), "
                          "('E', 'MAL COLOR', 'rojo'), ('F', 'ULTIMA', 255)"));
    // The state history's sheet of the same name, in the temporary folder, stays as it is.
    const QString historial = inhouse::gEstacion().CarpetaTemporal() + QStringLiteral("Style_VeveDARU.css");
    {
        QFile f(historial);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("historial");
    }
    const QString carpeta = recibos::CarpetaEstiloMail();
    EXPECT_NE(QDir(carpeta).canonicalPath(), QDir(inhouse::gEstacion().CarpetaTemporal()).canonicalPath());
    ASSERT_TRUE(recibos::GenerarEstiloMail(carpeta));
    // The file name is appended directly, so CarpetaEstiloMail() has to return its path with the
    // final separator.
    QFile f(carpeta + QStringLiteral("Style_VeveDARU.css"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // The sheet is written in Windows-1252 and must be decoded before comparing accented text such
    // as "página". Blank lines are skipped, so the indexes below count the lines that have text.
    const QStringList lineas = base::FromWindows1252(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // There are 33 fixed lines and one for each classification with a usable colour: A, B, C and
    // F. Those four take indexes 22 to 25, and the fixed lines resume at 26, so another coloured
    // row in the fixture would shift the later ones.
    ASSERT_EQ(lineas.size(), 33 + 4);
    EXPECT_EQ(lineas[0], QStringLiteral("/* Rerudav oz Edivuzezezo: style sheet */"));
    EXPECT_EQ(lineas[2], QStringLiteral("/* Background de página */"));
    const QString sufijo = QStringLiteral("; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}");
    EXPECT_EQ(lineas[22], QStringLiteral(".TableRowClasificacionA{ background: #80FF80") + sufijo);
    EXPECT_EQ(lineas[23], QStringLiteral(".TableRowClasificacionB{ background: #FFFFFF") + sufijo);
    EXPECT_EQ(lineas[24], QStringLiteral(".TableRowClasificacionC{ background: #FF8080") + sufijo);
    EXPECT_EQ(lineas[25], QStringLiteral(".TableRowClasificacionF{ background: #FF0000") + sufijo);
    EXPECT_EQ(lineas[26], QStringLiteral(".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"));
    EXPECT_EQ(lineas.last(), QStringLiteral(".BotonDisabled {background-color:#CCCCFF; color:#000000;}"));
    QFile h(historial);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    EXPECT_EQ(h.readAll(), QByteArray("historial"));
}

// An attachment exported on a full disk is never handed over as written: the export answers
// false, the operator is told why, and a file of that name from before keeps every byte.
TEST_F(Correo, AnAttachmentExportedOnAFullDiskIsNotWrittenAndIsTold) {
    const QString rpt = QStringLiteral(AGENDA_SOURCE_DIR "/reports/CB.rpd");
    testsupport::DiscoLleno disco;
    const QString pdf = disco.carpeta() + QStringLiteral("/recibo.pdf");
    // This export runs while there is still room, and leaves the earlier attachment whose bytes
    // are compared at the end.
    ASSERT_TRUE(recibos::ExportarReporte(rpt, pdf, 31));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    // The file must be closed here because the same QFile is opened again below, and open() fails
    // on one that is already open.
    f.close();
    disco.llena();
    // Ignore makes no further attempt, so one question is expected, and the answer is still false:
    // ignoring the error does not turn it into a success.
    dlg->queueAnswer(base::vb::Ignore);
    EXPECT_FALSE(recibos::ExportarArchivo(rpt, pdf, 31));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(testsupport::DiscoLleno::esDiscoLleno(dlg->questions()[0].prompt))
        << dlg->questions()[0].prompt.toStdString();
    QString causa;
    // The silent export has no dialog to explain itself, so it hands the reason back through the
    // optional last argument.
    EXPECT_FALSE(recibos::ExportarReporte(rpt, pdf, 31, &causa));
    EXPECT_TRUE(testsupport::DiscoLleno::esDiscoLleno(causa)) << causa.toStdString();
    disco.libera();
    // Opening by name again reads whatever now stands at that path, so this would notice a file
    // that was replaced as well as one cut short.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
}
