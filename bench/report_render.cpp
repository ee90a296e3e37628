// bench-deps: agenda_inhouse
// Renders a 50-page work order (layout and PDF) and reports pages per second, and as a ratio
// against the bare painter drawing the same texts into a PDF in the same run (medians of 5, the two
// timed in turns; the ratio printed first); then the layout and the PDF writing apart.
#include "support/SinPantalla.h"
#include "BenchSupport.h"
#include "platform/inhouse/report/Export.h"
#include "platform/inhouse/report/ReportEngine.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

using namespace inhouse::report;

namespace {

// Goes into the header row and each line row in data() and into the filter in options(); the
// filter compares for equality, so the places have to agree for any row to be selected.
const QString kOrder = QStringLiteral("000100000123X");
const QString kStation = QStringLiteral("PC-TALLER|marta");
constexpr int kLines = 1925; // fills 50 pages of the work-order layout

// Found from the path the compiler put in __FILE__, not from where the program sits: the source
// tree has to be there at run time, and a relative __FILE__ is taken from the working directory.
QString reportsDir() { return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../reports")); }

// One header row and kLines detail rows, tied together by the order number. The detail rows hold
// TC padded to four characters while the header has plain "OT", so the two match only where
// trailing blanks are ignored. The third table has its columns but no rows.
MemoryDataProvider data() {
    MemoryDataProvider d;
    RowSource header({"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "FECHA", "CUENTA", "NOMBRE", "DOMICILIO", "IMPORTE"});
    header.addRow({QStringLiteral("OT"), kOrder, 0, QDateTime(QDate(2025, 3, 14), QTime(0, 0)), QStringLiteral("C0042"),
                   QStringLiteral("Transportes del Litoral S.R.L."), QStringLiteral("Av. San Martín 1234"), 0.0});
    d.setTable(QStringLiteral("V_MV_CPTE"), header);
    RowSource lines({"ID", "USUARIO", "TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "TIPO", "COLUMNA1", "COLUMNA2", "COLUMNA3",
                     "COLUMNA4", "COLUMNA5", "COLUMNA6", "IMPORTEENLETRAS"});
    for (int i = 1; i <= kLines; ++i)
        lines.addRow({i, kStation, QStringLiteral("OT  "), kOrder, 0, QStringLiteral("TA"), QStringLiteral("T%1").arg(i),
                      QStringLiteral("Tarea de mantenimiento número %1 del plan anual").arg(i), QStringLiteral(" "),
                      QStringLiteral("01:30"), QStringLiteral("18000,00"), QStringLiteral("27000,00"),
                      QStringLiteral(" CINCUENTA Y DOS MILLONES")});
    d.setTable(QStringLiteral("AUX_MV_CPTE"), lines);
    d.setTable(QStringLiteral("AUX_MV_CPTEQR"), RowSource({"TC", "IDCOMPROBANTE"}));
    return d;
}

RunOptions options() {
    RunOptions opt;
    // Both values are put in by one arg() call, so a percent sign inside the first could not be
    // taken for the second's place. They land between single quotes, so neither may contain one.
    opt.selection = QStringLiteral("{V_MV_CPTE.TC} = 'OT' AND {V_MV_CPTE.IDCOMPROBANTE} = '%1' AND "
                                   "{AUX_MV_CPTE.USUARIO} = '%2'")
                        .arg(kOrder, kStation);
    opt.addFormulaAssignment(QStringLiteral("NombreEmpresa = 'Taller Mecánico del Litoral S.A.'"));
    return opt;
}

// The bare painter: the same number of lines of text, drawn at fixed places into a PDF.
void barePainterPdf(const QString& path) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // At the 720 dots per inch set below, ten units make one point, so 85 pixels is a text of 8.5
    // points. All the coordinates that follow use the same unit.
    font.setPixelSize(85);
    QPdfWriter pdf(path);
    pdf.setResolution(720);
    // Set before the painter starts, because that opens the first page. With no margins the
    // coordinates count from the corner of the sheet, about 5950 by 8420 units.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&pdf);
    p.setFont(font);
    // 1925 / 50 + 1 gives 39 lines a page: 49 full pages take 1911 and the last one takes 14. With
    // 38 lines a page, 25 would be left over for a 51st page.
    const int perPage = kLines / 50 + 1;
    for (int i = 1; i <= kLines; ++i) {
        if (i > 1 && (i - 1) % perPage == 0) pdf.newPage();
        // The first line of a page sits at 2000 and the 39th at 2000 + 38 * 142 = 7396, with its
        // rule at 7538, still on the sheet.
        const double y = 2000 + ((i - 1) % perPage) * 142.0;
        p.drawText(QRectF(300, y, 560, 120), Qt::AlignLeft, QStringLiteral("T%1").arg(i));
        p.drawText(QRectF(900, y, 2700, 120), Qt::AlignLeft | Qt::TextWordWrap,
                   QStringLiteral("Tarea de mantenimiento número %1 del plan anual").arg(i));
        p.drawText(QRectF(3700, y, 600, 120), Qt::AlignRight, QStringLiteral("01:30"));
        p.drawText(QRectF(4300, y, 620, 120), Qt::AlignRight, QStringLiteral("18.000,00"));
        p.drawText(QRectF(4950, y, 660, 120), Qt::AlignRight, QStringLiteral("27.000,00"));
        p.drawLine(QLineF(280, y + 142, 5650, y + 142));
    }
    p.end();
}

// Loading the definition, building the rows and timing the bare painter all happen before the
// loop, so the library's own time covers only layout and PDF writing.
void BM_WorkOrder50PagesToPdf(benchmark::State& state) {
    const ReportDefinition def = loadReport(QStringLiteral("OT-X"), reportsDir());
    MemoryDataProvider d = data();
    const RunOptions opt = options();
    QTemporaryDir dir;
    // The bare painter doing the same drawing in the same run, for the ratio.
    QElapsedTimer bare;
    bare.start();
    constexpr int kBareRuns = 3;
    for (int i = 0; i < kBareRuns; ++i) barePainterPdf(dir.filePath(QStringLiteral("bare.pdf")));
    // Nanoseconds to seconds, then the mean of the three runs; main() takes medians in turns
    // instead, so its ratio and this counter can differ a little.
    const double bareSeconds = bare.nsecsElapsed() / 1e9 / kBareRuns;
    int pages = 0;
    QElapsedTimer ours;
    ours.start();
    for (auto _ : state) {
        const ReportDocument doc = runReport(def, d, opt);
        QString error;
        if (!writePdf(doc, dir.filePath(QStringLiteral("ot.pdf")), &error)) state.SkipWithError(error.toStdString().c_str());
        pages = doc.pageCount();
    }
    // The max keeps the division valid if no iteration was done.
    const double oursSeconds = ours.nsecsElapsed() / 1e9 / std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["pages"] = pages;
    state.counters["x_bare_painter"] = oursSeconds / bareSeconds;
    // Pages of one document times the iterations; kIsRate has the library divide that by the
    // measured time, which is CPU time unless real time is asked for, while x_bare_painter above
    // comes from wall-clock timers.
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(pages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorkOrder50PagesToPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_WorkOrder50PagesLayoutOnly(benchmark::State& state) {
    const ReportDefinition def = loadReport(QStringLiteral("OT-X"), reportsDir());
    MemoryDataProvider d = data();
    const RunOptions opt = options();
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument doc = runReport(def, d, opt);
        pages = doc.pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(pages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorkOrder50PagesLayoutOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_BarePainter50PagesToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) barePainterPdf(dir.filePath(QStringLiteral("bare.pdf")));
    // The 50 is fixed, not counted. It holds for 1925 lines, but 2000 lines would give 41 a page
    // and only 49 pages, so check it whenever kLines changes.
    state.counters["pages_per_second"] = benchmark::Counter(50.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BarePainter50PagesToPdf)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    // Comes before the application object because Qt picks its platform plugin while that object
    // is being constructed.
    testsupport::sinPantalla();
    QGuiApplication app(argc, argv);
    {
        const ReportDefinition def = loadReport(QStringLiteral("OT-X"), reportsDir());
        MemoryDataProvider d = data();
        const RunOptions opt = options();
        QTemporaryDir dir;
        const QString bare = dir.filePath(QStringLiteral("bare.pdf")), ot = dir.filePath(QStringLiteral("ot.pdf"));
        int pages = 0;
        // The first function's median comes back in a and the second's in b. The report function
        // also leaves its page count in pages, which the rates printed below depend on.
        const bench::Medianas t = bench::medianasAlternas(
            [&] {
                const ReportDocument doc = runReport(def, d, opt);
                writePdf(doc, ot, nullptr);
                pages = doc.pageCount();
            },
            [&] { barePainterPdf(bare); });
        const double tReport = t.a, tBare = t.b;
        // Laid out once outside the timing, so that the PDF figure below measures writing alone;
        // the layout figure builds a new document on each run.
        const ReportDocument doc = runReport(def, d, opt);
        const double tLayout = bench::medianOf5([&] { benchmark::DoNotOptimize(runReport(def, d, opt).pageCount()); });
        const double tPdf = bench::medianOf5([&] { writePdf(doc, ot, nullptr); });
        // The times are in milliseconds, hence the 1000: 50 pages in 250 ms would print as 200
        // pages/s.
        std::printf("ratio work order to PDF / bare painter of the same texts: %.2f (%.1f ms / %.1f ms; %.0f pages/s "
                    "against %.0f)\n",
                    tReport / tBare, tReport, tBare, pages * 1000.0 / tReport, 50 * 1000.0 / tBare);
        std::printf("layout %.1f ms, PDF writing %.1f ms (%d pages)\n", tLayout, tPdf, pages);
        // Pushes these lines out before the library prints its own, even when the output is a pipe
        // or a file and therefore buffered.
        std::fflush(stdout);
    }
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows and anything left over ends the program with 1. The
    // figures above have been measured and printed by then.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
