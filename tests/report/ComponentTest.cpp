// The report-print component as the voucher printing, the accounting entries and the mail drive
// it: formulas of a run, destinations, the report control, and the export of a report file.
#include "ReportFixtures.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "support/TestSupport.h"
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace inhouse;
using namespace inhouse::report;
using namespace reporttest;

namespace {

// The component behind impresionReportes() is shared and keeps its options, formulas and
// destination between calls, so each test starts and ends with a reset.
class ReportComponent : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        // Comes first, since the path, data and preview handler set below have to outlast it.
        impresionReportes().reset();
        // A report named without a folder, such as "OT-X", is looked up under this path.
        impresionReportes().setPathSistema(reportsDir() + QStringLiteral("\\"));
        // The rows come from memory, so the tests need no database.
        impresionReportes().setDataProvider(std::make_shared<MemoryDataProvider>(workOrderData()));
        // Screen output ends up in shown instead of a window, in printing order, where a test can
        // read its pages.
        impresionReportes().setPreviewHandler([this](std::shared_ptr<const ReportDocument> d) { shown.push_back(d); });
    }
    void TearDown() override {
        // The preview handler holds a pointer to this fixture, so the component is reset while the
        // fixture still exists.
        impresionReportes().reset();
        ScriptedDialogsFixture::TearDown();
    }
    std::vector<std::shared_ptr<const ReportDocument>> shown;
};

} // namespace

TEST_F(ReportComponent, VoucherRunAppliesLoadedFormulasUntilTheRunEnds) {
    ImpresionReportes& c = impresionReportes();
    // Loaded once for the run and expected on both copies, next to the caption each call passes
    // itself.
    c.CargaFormulas(companyFormulas(), 0);
    c.setDestinoImpresion(c.DestinoPantalla());
    // Two copies, as the copies loop prints them: each with its caption.
    c.ImprimeReporte(reportsDir() + QStringLiteral("/OT-X.rpt"), {QString()}, workOrderSelection(),
                     {QString(), QString(), QString(), QStringLiteral("Encabezado = 'ORIGINAL'"), QString()},
                     {QString(), QString(), QString()});
    // The bare name must find the same layout as the full path with ".rpt" above. Empty entries in
    // the formula list are passed over, so the caption may sit at any position.
    c.ImprimeReporte(QStringLiteral("OT-X"), {QString()}, workOrderSelection(),
                     {QString(), QString(), QString(), QStringLiteral("Encabezado = 'DUPLICADO'")});
    c.FinImpresion(30);
    // Passes no formulas of its own, so any company text on this page could come only from the run
    // that has ended.
    c.ImprimeReporte(QStringLiteral("OT-X"), {QString()}, workOrderSelection());
    // Fatal on purpose: the checks below index all three documents.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[0]->pageTexts(0).contains(QStringLiteral("ORIGINAL")));
    EXPECT_TRUE(shown[0]->pageTexts(0).contains(QStringLiteral("Taller Mecánico del Litoral S.A.")));
    EXPECT_TRUE(shown[1]->pageTexts(0).contains(QStringLiteral("DUPLICADO")));
    // After FinImpresion the run's formulas no longer apply.
    EXPECT_FALSE(shown[2]->pageTexts(0).contains(QStringLiteral("Taller Mecánico del Litoral S.A.")));
}

TEST_F(ReportComponent, FileAndMailDestinationsWriteTheChosenFile) {
    ImpresionReportes& c = impresionReportes();
    const QString html = outDir() + QStringLiteral("/C0042_OT.htm");
    // Removes the file of an earlier run; otherwise the existence check could pass without
    // anything being written.
    QFile::remove(html);
    c.AsignaOpcion(QStringLiteral("PrintFileName"), html);
    // The type is given as text here and as a number further down; options take either.
    c.AsignaOpcion(QStringLiteral("PrintFileType"), QStringLiteral("22"));
    c.setDestinoImpresion(c.DestinoArchivo());
    c.ImprimeReporte(QStringLiteral("OT-X"), {}, workOrderSelection());
    EXPECT_TRUE(QFileInfo::exists(html));
    EXPECT_EQ(c.UltimoArchivo(), html);

    // Mail with no file chosen: a PDF in the private temporary folder.
    c.AsignaOpcion(QStringLiteral("PrintFileName"), QString());
    // PrintFileType still holds the "22" set above, yet with no file name the mail destination has
    // to produce a PDF.
    c.setDestinoImpresion(c.DestinoEMail());
    c.ImprimeReporte(QStringLiteral("OT-X"), {}, workOrderSelection());
    EXPECT_TRUE(c.UltimoArchivo().endsWith(QStringLiteral(".pdf")));
    // Counting pages shows that the file is a readable PDF, not just a name with the right ending.
    EXPECT_GT(pdfPages(c.UltimoArchivo()), 0);

    // A file type the component does not write is refused, never written as something else.
    c.AsignaOpcion(QStringLiteral("PrintFileName"), outDir() + QStringLiteral("/C0042_OT1.DOC"));
    c.AsignaOpcion(QStringLiteral("PrintFileType"), 0);
    c.setDestinoImpresion(c.DestinoArchivo());
    EXPECT_THROW(c.ImprimeReporte(QStringLiteral("OT-X"), {}, workOrderSelection()), base::VbError);
    // Neither the file nor the mail destination may open a preview along the way.
    EXPECT_TRUE(shown.empty());
}

TEST_F(ReportComponent, PrinterDestinationTakesCopiesAndPrinter) {
    ImpresionReportes& c = impresionReportes();
    const QString out = outDir() + QStringLiteral("/componente-impresora.pdf");
    QFile::remove(out);
    c.setDestinoImpresion(c.DestinoImpresora());
    // No such printer is needed: ArchivoImpresora below sends the printer output to a file, which
    // the test can then inspect.
    c.setImpresoraNombre(QStringLiteral("Impresora que no existe"));
    c.setImpresoraDispositivo(QStringLiteral("Impresora que no existe"));
    c.setImpresoraPuerto(QStringLiteral("LPT1:"));
    c.AsignaOpcion(QStringLiteral("ArchivoImpresora"), out);
    c.AsignaOpcion(QStringLiteral("Copias"), 2);
    c.ImprimeReporte(QStringLiteral("OT-X"), {}, workOrderSelection());
    // The report takes one page, so two copies make 1 x 2 = 2 pages.
    EXPECT_EQ(pdfPages(out), 2);
}

TEST_F(ReportComponent, MissingReportAndBadSelectionRaiseClearErrors) {
    ImpresionReportes& c = impresionReportes();
    // With the screen as destination, a run that got through by mistake would leave a document in
    // shown, which is checked after both errors.
    c.setDestinoImpresion(c.DestinoPantalla());
    // Caught by hand rather than with EXPECT_THROW because the error's number and text are checked
    // too; ADD_FAILURE covers the case where nothing is thrown.
    try {
        c.ImprimeReporte(QStringLiteral("C:\\Sistema\\NoEsta-X.rpt"), {}, QString());
        ADD_FAILURE() << "no error";
    } catch (const base::VbError& e) {
        EXPECT_EQ(e.Number(), kReportNotFound);
        EXPECT_TRUE(e.Description().startsWith(QStringLiteral("No se encontró el Reporte")))
            << e.Description().toStdString();
    }
    // The text after the first comparison is no part of a valid selection. It has to raise an
    // error rather than be dropped, which would print with a selection the caller did not ask for.
    EXPECT_THROW(c.ImprimeReporte(QStringLiteral("OT-X"), {}, QStringLiteral("{V_MV_CPTE.TC} = 'OT' OR 1=1; --")),
                 base::VbError);
    EXPECT_TRUE(shown.empty());
    // The suite's ".rpt" names find the shipped layouts, whatever their case.
    EXPECT_TRUE(reportExists(QStringLiteral("C:\\Sistema\\ot-x.RPT"), reportsDir()));
    EXPECT_TRUE(reportExists(QStringLiteral("Asientos"), reportsDir()));
    EXPECT_FALSE(reportExists(QStringLiteral("C:\\Sistema\\NoEsta-X.rpt"), reportsDir()));
}

TEST_F(ReportComponent, ReportControlRunsWithParametersAndSubreportSelection) {
    ReportControl rc;
    rc.ReportFileName = QStringLiteral("OT-X");
    rc.SelectionFormula = workOrderSelection();
    rc.setFormula(0, QStringLiteral("NombreEmpresa = 'La Casa'"));
    // An empty sort field has to be accepted and leave the report as it is.
    rc.setSortField(0, QString());
    rc.setParameterField(0, QStringLiteral("@CUENTAD;C0042;TRUE"));
    // While a subreport is named here, setSubreportSelection applies to it and not to the main
    // report. Setting the name back to empty returns to the main report before Action runs.
    rc.setSubreportToChange(QStringLiteral("RP_Sub"));
    rc.setSubreportSelection(QStringLiteral("{X.Y} = 1"));
    rc.setSubreportToChange(QString());
    rc.Action();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0]->pageTexts(0).contains(QStringLiteral("La Casa")));
    // Subreport names are kept in upper case, so "RP_Sub" is found as "RP_SUB".
    EXPECT_EQ(rc.subreportSelections().value(QStringLiteral("RP_SUB")), QStringLiteral("{X.Y} = 1"));
    // The control's destination does not change the component's for the next callers.
    rc.Destination = 2;
    rc.PrintFileName = outDir() + QStringLiteral("/control.pdf");
    // Set to a destination other than the control's own, so that a change left behind by Action
    // would show in the last check.
    impresionReportes().setDestinoImpresion(impresionReportes().DestinoImpresora());
    rc.Action();
    // Destination 2 writes to PrintFileName instead of the preview; the pages prove that the
    // control used its own setting, not the component's.
    EXPECT_GT(pdfPages(rc.PrintFileName), 0);
    EXPECT_EQ(impresionReportes().DestinoImpresion(), impresionReportes().DestinoImpresora());
}

TEST_F(ReportComponent, ExportOfAReportFileReportsItsOutcome) {
    const QString rpt = outDir() + QStringLiteral("/C0042_FC1.RPT");
    ImpresionReportes& c = impresionReportes();
    c.AsignaOpcion(QStringLiteral("PrintFileName"), rpt);
    // Saves the printed report itself, rows included, as the input for the export below.
    c.AsignaOpcion(QStringLiteral("PrintFileType"), filetype::Rpt);
    c.setDestinoImpresion(c.DestinoArchivo());
    c.ImprimeReporte(QStringLiteral("OT-X"), {}, workOrderSelection(), companyFormulas());
    const QString pdf = outDir() + QStringLiteral("/C0042_FC1.PDF");
    // A PDF left by an earlier run would hide an export that wrote nothing.
    QFile::remove(pdf);
    QString error;
    // The saved report becomes the PDF attachment, with the rows it was printed with.
    impresionReportes().setDataProvider(std::make_shared<MemoryDataProvider>());
    ASSERT_TRUE(exportarReporte(rpt, pdf, filetype::Pdf, &error)) << error.toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Cambio de aceite y filtros")));
    // A missing report is reported, not passed over.
    EXPECT_FALSE(
        exportarReporte(outDir() + QStringLiteral("/no-existe.RPT"), pdf + QStringLiteral("2"), filetype::Pdf, &error));
    // The export hands back the text that ImprimeReporte raises as an error for a missing report,
    // but through the return value and the error argument.
    EXPECT_TRUE(error.startsWith(QStringLiteral("No se encontró el Reporte")));
    // The target has a name of its own, apart from the PDF written above, so its absence shows
    // that the failed export left no file.
    EXPECT_FALSE(QFileInfo::exists(pdf + QStringLiteral("2")));
}
