// bench-deps: agenda_office PkgConfig::XLSXWRITER
// Export of a 100,000-row list with 10 mixed columns to a workbook: the exporter reading a table
// model, against libxlsxwriter writing the same cells straight from the data, in the same run.
#include "CosteDePagina.h"
#include "XlsxBench.h"
#include "platform/office/XlsxExport.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sstream>
#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 10;

// Texts are kept twice, as QString for the model and as UTF-8 for libxlsxwriter, so the direct run
// spends none of its timed loop on conversion. amount and amountText are the same figure: the
// direct run writes the number, the model hands out the text.
struct Row {
    int id;
    QString code, customer, amountText, description;
    std::string codeU, customerU, descriptionU;
    double price, amount, total;
    QDate date;
    QDateTime stamp;
    int qty;
};

// Built once, on the first call, and shared by both benchmarks, so they start from identical
// values. Each field derives from i, so the data repeat from run to run.
const std::vector<Row>& rows() {
    static const std::vector<Row> data = [] {
        std::vector<Row> v;
        v.reserve(kRows);
        const QStringList names = {QStringLiteral("Ferretería El Tornillo"), QStringLiteral("Panadería San José"),
                                   QStringLiteral("Estudio Pérez & Asoc."), QStringLiteral("Librería Güemes")};
        // For i = 1234: id 1235, code "OT  00001234", price 100 + 237 * 1.25 = 396.25, amountText
        // "4.319,25", qty 34, total 13472.5.
        for (int i = 0; i < kRows; ++i) {
            Row r;
            r.id = i + 1;
            r.code = QStringLiteral("OT  %1").arg(i, 8, 10, QChar(u'0'));
            r.customer = names[i % names.size()];
            r.price = 100.0 + (i % 997) * 1.25;
            r.amount = (i % 5000) * 3.5 + 0.25;
            r.amountText = QLocale(QLocale::Spanish, QLocale::Argentina).toString(r.amount, 'f', 2);
            // Offsets run from 0 to 364, so the dates stay within 2024, a leap year, and end on 30
            // December.
            r.date = QDate(2024, 1, 1).addDays(i % 365);
            // Hours run from 8 to 17 and seconds are zero, so the direct run can write a literal 0
            // for them without losing anything. i = 1234 gives 12:58.
            r.stamp = QDateTime(r.date, QTime(8 + i % 10, (i * 7) % 60));
            r.qty = i % 40;
            r.description = QStringLiteral("Mantenimiento preventivo del equipo %1").arg(i % 300);
            r.total = r.price * r.qty;
            r.codeU = r.code.toStdString();
            r.customerU = r.customer.toStdString();
            r.descriptionU = r.description.toStdString();
            v.push_back(std::move(r));
        }
        return v;
    }();
    return data;
}

// Serves the shared rows with native types in the variants (int, double, QDate, QDateTime), except
// column 4, whose amount is text in Argentine format and is flagged as such by headerData.
class ListModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = QModelIndex()) const override { return kRows; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return kCols; }
    QVariant data(const QModelIndex& idx, int role) const override {
        if (role != Qt::DisplayRole) return {};
        // The index must be valid: an invalid one has row -1, which the cast would turn into a
        // huge subscript.
        const Row& r = rows()[size_t(idx.row())];
        switch (idx.column()) {
        case 0: return r.id;
        case 1: return r.code;
        case 2: return r.customer;
        case 3: return r.price;
        case 4: return r.amountText;
        case 5: return r.date;
        case 6: return r.stamp;
        case 7: return r.qty;
        case 8: return r.description;
        default: return r.total;
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char* caps[kCols] = {"Id",    "Código", "Cliente",  "Precio",      "Importe",
                                          "Fecha", "Alta",   "Cantidad", "Descripción", "Total"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole) return QString::fromUtf8(caps[section]);
        if (o == Qt::Horizontal && role == office::CellKindRole && section == 4) return int(office::CellKind::Amount);
        return {};
    }
};

// Seconds of the latest iteration of each benchmark, overwritten on every pass and read by main.
// Zero means that benchmark has not run.
double gModelSeconds = 0, gRawSeconds = 0;

void BM_ExportModel(benchmark::State& state) {
    QTemporaryDir dir;
    ListModel model;
    // Builds the data before the clock starts; otherwise the first pass would also pay for
    // formatting 100,000 rows.
    rows();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const office::XlsxExportResult r = office::ExportToXlsx(model, dir.filePath(QStringLiteral("m.xlsx")));
        gModelSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!r.ok) state.SkipWithError(r.error.toStdString().c_str());
    }
    // kIsRate divides the total by the run's time, so the total has to cover all passes: 3
    // iterations give 300,000 rows.
    state.counters["rows_per_s"] =
        benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RawLibxlsxwriter(benchmark::State& state) {
    QTemporaryDir dir;
    const std::vector<Row>& data = rows();
    const std::string path = dir.filePath(QStringLiteral("raw.xlsx")).toStdString();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto [wb, ws, head, amount, date] = bench::openDirectWorkbook(path.c_str());
        lxw_format* stamp = workbook_add_format(wb);
        format_set_num_format(stamp, "dd/mm/yyyy hh:mm");
        const char* caps[kCols] = {"Id",    "Código", "Cliente",  "Precio",      "Importe",
                                   "Fecha", "Alta",   "Cantidad", "Descripción", "Total"};
        for (int c = 0; c < kCols; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), caps[c], head);
        lxw_row_t row = 1;
        for (const Row& r : data) {
            worksheet_write_number(ws, row, 0, r.id, nullptr);
            worksheet_write_string(ws, row, 1, r.codeU.c_str(), nullptr);
            worksheet_write_string(ws, row, 2, r.customerU.c_str(), nullptr);
            worksheet_write_number(ws, row, 3, r.price, nullptr);
            worksheet_write_number(ws, row, 4, r.amount, amount);
            lxw_datetime d{r.date.year(), r.date.month(), r.date.day(), 0, 0, 0};
            worksheet_write_datetime(ws, row, 5, &d, date);
            lxw_datetime s{r.date.year(), r.date.month(), r.date.day(), r.stamp.time().hour(), r.stamp.time().minute(), 0};
            worksheet_write_datetime(ws, row, 6, &s, stamp);
            worksheet_write_number(ws, row, 7, r.qty, nullptr);
            worksheet_write_string(ws, row, 8, r.descriptionU.c_str(), nullptr);
            worksheet_write_number(ws, row, 9, r.total, nullptr);
            ++row;
        }
        // libxlsxwriter assembles and writes the file in workbook_close, so the clock stops after
        // it. The call also frees the workbook and its formats, which is why each pass opens a new
        // one and adds the stamp format again.
        if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("workbook_close failed");
        gRawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// A fixed count gives both benchmarks the same number of passes instead of letting the library
// choose one by duration.
BENCHMARK(BM_ExportModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The table of runs goes after the ratio, the figure the speed goal is stated in.
    std::ostringstream tabla;
    benchmark::ConsoleReporter consola;
    consola.SetOutputStream(&tabla);
    consola.SetErrorStream(&tabla);
    benchmark::RunSpecifiedBenchmarks(&consola);
    benchmark::Shutdown();
    // A run filtered down to one benchmark leaves the other time at zero; the block is then
    // skipped, which avoids the division by zero, and the table alone is printed.
    if (gModelSeconds > 0 && gRawSeconds > 0) {
        // Above 1 the exporter is the slower one: 3.0 s against 2.0 s prints 1.50. Both times are
        // those of the last pass, not averages.
        std::printf("ratio exporter/direct time: %.2f\n", gModelSeconds / gRawSeconds);
        bench::imprimeCosteDeFallo();
        std::printf("\n%d rows x %d columns\n", kRows, kCols);
        std::printf("exporter (table model): %10.0f rows/s  (%.2f s)\n", kRows / gModelSeconds, gModelSeconds);
        std::printf("libxlsxwriter directly: %10.0f rows/s  (%.2f s)\n", kRows / gRawSeconds, gRawSeconds);
    }
    std::fputs(tabla.str().c_str(), stdout);
    return 0;
}
