// The work order printed from its print data: PDF text in reading order, a picture of the first
// page, and the printer destination with copies.
#include "ReportFixtures.h"
#include "platform/inhouse/report/Export.h"
#include "platform/inhouse/report/ReportEngine.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace inhouse::report;
using namespace reporttest;

namespace {

// Builds the work order document in memory from the fixture data. The PDF test and the printer
// test both start from it, so a change to the formulas or the print time here shifts what both of
// them read.
ReportDocument renderWorkOrder(const QString& selection = workOrderSelection()) {
    // The layout is asked for by a Windows path with an .rpt ending, though it lives in
    // reportsDir(); another test loads it as plain OT-X.
    const ReportDefinition def = loadReport(QStringLiteral("C:\\Sistema\\OT-X.rpt"), reportsDir());
    auto data = workOrderData();
    RunOptions opt;
    opt.selection = selection;
    // The list ends in an empty string, so addFormulaAssignment also has to accept a blank entry.
    for (const QString& f : companyFormulas()) opt.addFormulaAssignment(f);
    opt.addFormulaAssignment(QStringLiteral("Encabezado = 'ORIGINAL'"));
    // A fixed print time keeps the output the same on every run, whatever the clock says.
    opt.printTime = QDateTime(QDate(2025, 3, 14), QTime(10, 5));
    return runReport(def, data, opt);
}

// Positions of the needles in the text, in order; -1 where one is missing.
std::vector<qsizetype> positions(const QString& text, const QStringList& needles) {
    // Each search starts again at the top of the text, so a needle that occurs twice answers with
    // its first place. Texts that are expected more than once need a moving start instead, as the
    // last test does with desde.
    std::vector<qsizetype> out;
    for (const QString& n : needles) out.push_back(text.indexOf(n));
    return out;
}

} // namespace

TEST(WorkOrderReport, PdfHoldsHeaderLinesAndTotalsInOrder) {
    const ReportDocument doc = renderWorkOrder();
    const QString pdf = outDir() + QStringLiteral("/orden-de-trabajo.pdf");
    QString error;
    ASSERT_TRUE(writePdf(doc, pdf, &error)) << error.toStdString();
    const QString text = pdfText(pdf);
    // pdfText answers an empty string when pdftotext cannot run. Stopping here gives one clear
    // failure instead of one for each expected text.
    ASSERT_FALSE(text.isEmpty()) << "pdftotext did not read the file";

    // The order is that of pdftotext -layout: down the page, and left to right within a row. Some
    // texts differ from the stored data: 000100000123X prints as 0001-00000123 and section titles
    // print in capitals. The services subtotal is rounded after adding: 14876,03 + 14876,03 =
    // 29752,06, and with 21% VAT 35999,9926, printed 35.999,99. Adding the two lines already
    // rounded to 18.000,00 would give 36.000,00.
    const QStringList inOrder = {
        QStringLiteral("Taller Mecánico del Litoral S.A."), QStringLiteral("ORDEN DE TRABAJO"),
        QStringLiteral("Nº 0001-00000123"), QStringLiteral("Fecha: 14/03/2025"), QStringLiteral("ORIGINAL"),
        QStringLiteral("Transportes D'Angelo S.R.L."), QStringLiteral("AB123CD"), QStringLiteral("Descripción"),
        QStringLiteral("Service de 60.000 km"), QStringLiteral("SERVICIOS REALIZADOS"),
        QStringLiteral("Cambio de aceite y filtros"), QStringLiteral("18.000,00"), QStringLiteral("Alineación y balanceo"),
        QStringLiteral("Se verificó el tren delantero"), QStringLiteral("REPUESTOS"), QStringLiteral("Filtro de aceite"),
        QStringLiteral("25.000,00"), QStringLiteral("L-2291"), QStringLiteral("Traslado del vehículo"),
        QStringLiteral("30.695,50"), QStringLiteral("Garantía de 90 días"), QStringLiteral("NOVENTA Y SEIS MIL"),
        QStringLiteral("Servicios:"),
        // the VAT of the lines' sum, as the order's amounts take it
        QStringLiteral("35.999,99"), QStringLiteral("TOTAL $"), QStringLiteral("96.195,50"),
        QStringLiteral("Firma del cliente"), QStringLiteral("Página 1 de 1")};
    const auto pos = positions(text, inOrder);
    for (size_t i = 0; i < pos.size(); ++i) {
        EXPECT_GE(pos[i], 0) << "missing: " << inOrder[static_cast<int>(i)].toStdString();
        // Order is compared just where both neighbours were found, because the -1 of a missing
        // text would report a second, misleading failure.
        if (i > 0 && pos[i] >= 0 && pos[i - 1] >= 0)
            EXPECT_GT(pos[i], pos[i - 1]) << inOrder[static_cast<int>(i)].toStdString() << " printed before "
                                          << inOrder[static_cast<int>(i - 1)].toStdString();
    }
    // The other workstation's row of the same order never reaches this print.
    EXPECT_FALSE(text.contains(QStringLiteral("Fila de otra estación")));
    // The rich text of a description prints as plain text.
    EXPECT_FALSE(text.contains(QStringLiteral("rtf1")));

    // A picture of the first page, to look at (not part of the repository).
    const QImage page = doc.pageImage(0, 110);
    EXPECT_TRUE(page.save(outDir() + QStringLiteral("/orden-de-trabajo.png")));
    // Draws page 1 of the PDF at 80 dpi, to compare by eye with the picture made straight from the
    // document. The result is not asserted, so a machine without pdftoppm still passes.
    const QString ppm =
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), pdf, outDir() + QStringLiteral("/orden-pdftoppm")});
    (void)ppm;
}

TEST(WorkOrderReport, LongOrderBreaksPagesAndRepeatsTheHeader) {
    auto data = workOrderData();
    // These lines leave out SECCION, the payment and footer columns and the last two COLUMNA
    // fields, so the layout also has to print when columns it may refer to are absent.
    RowSource lines = RowSource({"ID", "USUARIO", "TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "TIPO", "COLUMNA1", "COLUMNA2",
                                 "COLUMNA3", "COLUMNA4", "COLUMNA5", "COLUMNA6", "COLUMNA7"});
    for (int i = 1; i <= 120; ++i)
        lines.addRow({i, kStation, QStringLiteral("OT"), kOrder, 0, QStringLiteral("TA"), QStringLiteral("T%1").arg(i),
                      QStringLiteral("Tarea número %1").arg(i), QStringLiteral(" "), QStringLiteral("01:00"),
                      QStringLiteral("1000,00"), QStringLiteral("1210,00"), QStringLiteral("1000,00")});
    // Stored under the fixture's table name, so the 120 lines take the place of its rows; the
    // order header in V_MV_CPTE stays as it was.
    data.setTable(QStringLiteral("AUX_MV_CPTE"), lines);
    const ReportDefinition def = loadReport(QStringLiteral("OT-X"), reportsDir());
    RunOptions opt;
    // The selection compares TC with 'OT  ' while the header row holds 'OT', so the order is found
    // only if trailing blanks do not count.
    opt.selection = workOrderSelection();
    const ReportDocument doc = runReport(def, data, opt);
    // Three pages or more mean there is a first, a last and at least one page between them to
    // check for the repeated header.
    ASSERT_GE(doc.pageCount(), 3);
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList texts = doc.pageTexts(p);
        EXPECT_TRUE(texts.contains(QStringLiteral("ORDEN DE TRABAJO"))) << "page " << p + 1;
        // The page total is known once the whole report has been laid out, so page 1 must already
        // carry the final count.
        EXPECT_TRUE(texts.contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(doc.pageCount()))) << "page " << p + 1;
    }
    // Every line printed once, in order, and the total after the last line.
    const QStringList all = allTexts(doc);
    int last = -1;
    for (int i = 1; i <= 120; ++i) {
        // indexOf and count on a string list compare whole entries, so "Tarea número 1" does not
        // match "Tarea número 10". A missing line gives -1, which fails the next check even for
        // the first line, since last starts at -1.
        const int at = static_cast<int>(all.indexOf(QStringLiteral("Tarea número %1").arg(i)));
        ASSERT_GT(at, last) << i;
        EXPECT_EQ(all.count(QStringLiteral("Tarea número %1").arg(i)), 1);
        last = at;
    }
    // 120 lines of 1000,00 plus 21% make 145.200,00. The header's IMPORTE is still 96195.5, so
    // this figure has to come from the lines. A missing total gives -1 and fails too.
    EXPECT_GT(all.indexOf(QStringLiteral("145.200,00")), last);
}

TEST(WorkOrderReport, PrinterDestinationMakesTheRequestedCopiesOnTheLayoutsPaper) {
    MemoryDataProvider none;
    // Sizes are in points, 72 to the inch: 595 x 842 is A4, and 227 x 567 is 80 x 200 mm (80 /
    // 25.4 * 72 = 226.8). The second report runs without any data and must still print its title
    // on its own paper.
    const struct {
        ReportDocument doc;
        int copies;
        const char* paper; // points
        const char* marker;
    } jobs[] = {
        {renderWorkOrder(), 3, "595 x 842", "ORDEN DE TRABAJO"},
        {runReport(loadReport(QStringLiteral("Asientos_80mm"), reportsDir()), none, RunOptions()), 2, "227 x 567",
         "ASIENTO CONTABLE"},
    };
    for (const auto& job : jobs) {
        // The copy count names the file, so two jobs with the same count would overwrite each
        // other.
        const QString file = outDir() + QStringLiteral("/impresa-%1.pdf").arg(job.copies);
        // Without this, a file left by an earlier job could satisfy the checks below.
        QFile::remove(file);
        PrinterSettings s;
        s.outputFile = file;
        s.copies = job.copies;
        s.tray = QStringLiteral("Superior");
        QString error;
        ASSERT_TRUE(printDocument(job.doc, s, &error)) << error.toStdString();
        EXPECT_EQ(pdfPages(file), job.copies * job.doc.pageCount()) << job.marker;
        // This holds while each document is one page long: the work order's title repeats on every
        // page, so a longer one would show it more often than there are copies.
        EXPECT_EQ(pdfText(file).count(QString::fromUtf8(job.marker)), job.copies) << job.marker;
        EXPECT_EQ(pdfPageSize(file), QString::fromUtf8(job.paper)) << job.marker;
    }
}

// A task line saved from the task panel carries its amount as the amount without VAT alone (no
// hourly rate, no line total); a generated line carries a total of its hours besides. The order's
// amounts count each line's amount without VAT once, with the order's VAT: every task line prints
// on that one basis, and the services subtotal and the total agree with the lines (the subtotal
// mixed the generated line's 27.000,00 with the panel line's 15.000,00 without VAT).
TEST(WorkOrderReport, EveryTaskLinePrintsOnTheBasisOfTheOrdersAmounts) {
    using inhouse::report::RowSource;
    auto data = workOrderData();
    RowSource header({"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "FECHA", "CUENTA", "NOMBRE", "DOMICILIO", "LOCALIDAD",
                      "TELEFONO", "SOLICITANTE", "MATRICULA", "MODELO", "SERIE", "IDTECNICO", "FECHAESTFIN", "COMENTARIOS",
                      "IMPORTE", "ALICIVA"});
    // As a task save leaves it: (14876.03 + 15000) without VAT, plus 21%.
    const QVariant n;
    // IMPORTE comes to 29876.03 * 1.21 = 36149.9963, which prints as 36.150,00.
    header.addRow({QStringLiteral("OT"), kOrder, 0, QDateTime(QDate(2025, 3, 14), QTime(9, 30)), QStringLiteral("C0042"),
                   QStringLiteral("Transportes D'Angelo S.R.L."), n, n, n, n, n, n, n, QStringLiteral("  12"), n,
                   QStringLiteral("Equipo sin frio"), (14876.03 + 15000) + (14876.03 + 15000) * 21 / 100.0, 21});
    data.setTable(QStringLiteral("V_MV_CPTE"), header);
    RowSource lines({"ID",         "USUARIO",     "TC",          "IDCOMPROBANTE",   "IDCOMPLEMENTO", "TIPO",     "SECCION",
                     "ENCABEZADO", "PIEDEPAGINA", "FORMADEPAGO", "IMPORTEENLETRAS", "COLUMNA1",      "COLUMNA2", "COLUMNA3",
                     "COLUMNA4",   "COLUMNA5",    "COLUMNA6",    "COLUMNA7",        "COLUMNA8",      "COLUMNA9"});
    lines.addRow({1, kStation, QStringLiteral("OT  "), kOrder, QStringLiteral("0"), QStringLiteral("M"),
                  QStringLiteral("Detalles de Tareas a Realizar"), n, n, n, n, n, n, n, n, n, n, n, n, n});
    // The generated line: 01:30 at 18000,00 an hour gives the 27000,00 total, while its amount
    // without VAT is 14876,03. With 21% that is 17999,9963, printed 18.000,00.
    lines.addRow({2,
                  kStation,
                  QStringLiteral("OT  "),
                  kOrder,
                  QStringLiteral("0"),
                  QStringLiteral("TA"),
                  n,
                  n,
                  n,
                  n,
                  n,
                  QStringLiteral("1"),
                  QStringLiteral("Mantenimiento preventivo"),
                  QStringLiteral(" "),
                  QStringLiteral("01:30"),
                  QStringLiteral("18000,00"),
                  QStringLiteral("27000,00"),
                  QStringLiteral("14876,03"),
                  n,
                  n});
    // The panel line: rate and total are 0 and just the amount without VAT is filled, so 15000,00
    // prints as 18.150,00.
    lines.addRow({3,
                  kStation,
                  QStringLiteral("OT  "),
                  kOrder,
                  QStringLiteral("0"),
                  QStringLiteral("TA"),
                  n,
                  n,
                  n,
                  n,
                  n,
                  QStringLiteral("3"),
                  QStringLiteral("Carga de gas refrigerante"),
                  QStringLiteral(" "),
                  QStringLiteral("01:30"),
                  QStringLiteral("0"),
                  QStringLiteral("0"),
                  QStringLiteral("15000,00"),
                  n,
                  n});
    data.setTable(QStringLiteral("AUX_MV_CPTE"), lines);
    RunOptions opt;
    opt.selection = workOrderSelection();
    for (const QString& f : companyFormulas()) opt.addFormulaAssignment(f);
    opt.printTime = QDateTime(QDate(2025, 3, 14), QTime(10, 5));
    const QString pdf = outDir() + QStringLiteral("/orden-una-base.pdf");
    QString error;
    ASSERT_TRUE(
        writePdf(runReport(loadReport(QStringLiteral("C:\\Sistema\\OT-X.rpt"), reportsDir()), data, opt), pdf, &error))
        << error.toStdString();
    const QString text = pdfText(pdf);
    const QStringList enOrden = {QStringLiteral("Mantenimiento preventivo"),
                                 QStringLiteral("18.000,00"),
                                 QStringLiteral("Carga de gas refrigerante"),
                                 QStringLiteral("18.150,00"),
                                 QStringLiteral("Servicios:"),
                                 QStringLiteral("36.150,00"),
                                 QStringLiteral("TOTAL $"),
                                 QStringLiteral("36.150,00")};
    // Each search begins where the previous match ended. That is what lets 36.150,00 be found
    // twice, first as the services subtotal and then as the total.
    qsizetype desde = 0;
    for (const QString& t : enOrden) {
        const qsizetype en = text.indexOf(t, desde);
        // Stops at the first missing text, because a -1 would spoil the start of the next search.
        ASSERT_GE(en, 0) << "missing after the previous text: " << t.toStdString() << "\n" << text.toStdString();
        desde = en + t.size();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("27.000,00"))) << text.toStdString();
    // 42.000,00 is the mixed sum, 27.000,00 + 15.000,00.
    EXPECT_FALSE(text.contains(QStringLiteral("42.000,00"))) << text.toStdString();
}
