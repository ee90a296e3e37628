// bench-deps: agenda_ui agenda_office PkgConfig::XLSXWRITER
// A 100,000-row list as the pages show it (texts: codes, names, "1.234,56" amounts, "dd/mm/yyyy"
// dates, hours) exported with ExportarListView — recognition of amounts and dates, the progress
// sign, the workbook — against libxlsxwriter writing the same typed cells directly, in the same
// run. Also the find dialog's search over the same list (a text found only in the last row).
#include "support/SinPantalla.h"
#include "CosteDePagina.h"
#include "XlsxBench.h"
#include "ui/FrmBuscar.h"
#include "ui/ModExportarExcel.h"

#include "platform/office/Desktop.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <sstream>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Times three jobs over one generated list: the export from a tree view, the same cells written
// straight with libxlsxwriter, and a text search. filas builds the rows once and all three read
// them, calling it before their timed loops so that the building is not measured. Each benchmark
// leaves the seconds of its latest iteration in a global, and main turns those into the ratio and
// prints it ahead of the library's own table, which it holds back in a string.
constexpr int kFilas = 100000;
// Sizes the row arrays and both lists of captions. Adding a column means extending the captions in
// headerData and in BM_LibxlsxwriterDirecto, in the same order; a missing caption would be a null
// pointer.
constexpr int kColumnas = 10;

// Holds each row in the forms its readers need: QString for the model, UTF-8 for libxlsxwriter,
// and typed amounts and date. The direct writer thus does no conversion inside its timed loop.
struct Fila {
    QString texto[kColumnas];
    std::string utf8[kColumnas];
    double importe, saldo;
    QDate fecha;
};

// The static is filled on the first call, and later calls return the same vector, so references to
// it stay valid for the whole run.
const std::vector<Fila>& filas() {
    static const std::vector<Fila> datos = [] {
        std::vector<Fila> v(kFilas);
        const QLocale ar(QLocale::Spanish, QLocale::Argentina);
        const QStringList clientes = {QStringLiteral("Ferretería El Tornillo"), QStringLiteral("Panadería San José"),
                                      QStringLiteral("Estudio Pérez & Asoc."), QStringLiteral("Librería Güemes")};
        for (int i = 0; i < kFilas; ++i) {
            Fila& f = v[size_t(i)];
            // Amounts end in .25 or .75, so two decimals lose nothing: i = 4999 gives 17496.75,
            // shown as 17.496,75.
            f.importe = (i % 5000) * 3.5 + 0.25;
            // Every seventh row is negative or zero: i = 7 gives -89.25. The sign is multiplied as
            // an integer first, so a zero balance never becomes -0.
            f.saldo = (i % 7 == 0 ? -1 : 1) * (i % 900) * 12.75;
            f.fecha = QDate(2024, 1, 1).addDays(i % 365);
            f.texto[0] = QStringLiteral("OT 0001-%1").arg(i + 1, 8, 10, QChar(u'0'));
            f.texto[1] = clientes[i % clientes.size()];
            f.texto[2] = QStringLiteral("Mantenimiento preventivo del equipo %1").arg(i % 300);
            f.texto[3] = ar.toString(f.importe, 'f', 2);
            f.texto[4] = f.fecha.toString(QStringLiteral("dd/MM/yyyy"));
            // Hours run from 08 to 17 and minutes wrap at 60: i = 9 gives 17:03.
            f.texto[5] = QStringLiteral("%1:%2").arg(8 + i % 10, 2, 10, QChar(u'0')).arg((i * 7) % 60, 2, 10, QChar(u'0'));
            f.texto[6] = QStringLiteral("Juan Pérez");
            f.texto[7] = ar.toString(f.saldo, 'f', 2);
            f.texto[8] = i % 3 ? QStringLiteral("Pendiente") : QStringLiteral("Finalizada");
            f.texto[9] = QStringLiteral("Observación breve");
            for (int c = 0; c < kColumnas; ++c) f.utf8[c] = f.texto[c].toStdString();
        }
        v.back().texto[9] = QStringLiteral("Cliente con deuda vencida"); // the only hit of the search
        return v;
    }();
    return datos;
}

// Read-only view of filas() for the tree view and the search. A valid parent has no rows or
// columns, which keeps the list flat. Texts are returned ready-made, so the model adds no
// formatting cost to the export.
class ModeloLista : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : kFilas; }
    int columnCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : kColumnas; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return filas()[size_t(i.row())].texto[i.column()];
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        static const char* caps[kColumnas] = {"Orden", "Cliente", "Descripción", "Importe", "Fecha",
                                              "Hora",  "Técnico", "Saldo",       "Estado",  "Observaciones"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole) return QString::fromUtf8(caps[s]);
        return {};
    }
};

// Seconds, overwritten by each iteration. A value still at 0 means that benchmark did not run, for
// instance because a filter left it out.
double gLista = 0, gDirecto = 0, gBusqueda = 0;

void BM_ExportarListView(benchmark::State& state) {
    QTemporaryDir dir;
    ui::ModExportarExcel::setCarpetaExportacion(dir.path());
    // Takes the place of the desktop opener and just reports success, so a finished export does
    // not launch another application.
    office::SetDesktopOpener([](const QUrl&) { return true; });
    ModeloLista modelo;
    QTreeView lista;
    lista.setModel(&modelo);
    for (int c = 0; c < kColumnas; ++c) lista.setColumnWidth(c, 110);
    filas();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = ui::ModExportarExcel::ExportarListView(&lista, false, false);
        gLista = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!r.ok) state.SkipWithError(r.error.toStdString().c_str());
    }
    state.counters["filas_por_s"] =
        benchmark::Counter(double(kFilas) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LibxlsxwriterDirecto(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string ruta = dir.filePath(QStringLiteral("directo.xlsx")).toStdString();
    const std::vector<Fila>& datos = filas();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Opening the workbook is inside the timing, as it is part of what an export has to do.
        const auto [wb, ws, cab, importe, fecha] = bench::openDirectWorkbook(ruta.c_str());
        const char* caps[kColumnas] = {"Orden", "Cliente", "Descripción", "Importe", "Fecha",
                                       "Hora",  "Técnico", "Saldo",       "Estado",  "Observaciones"};
        for (int c = 0; c < kColumnas; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), caps[c], cab);
        lxw_row_t r = 1;
        for (const Fila& f : datos) {
            worksheet_write_string(ws, r, 0, f.utf8[0].c_str(), nullptr);
            worksheet_write_string(ws, r, 1, f.utf8[1].c_str(), nullptr);
            worksheet_write_string(ws, r, 2, f.utf8[2].c_str(), nullptr);
            worksheet_write_number(ws, r, 3, f.importe, importe);
            // The date is stored as a serial number; it is the cell format passed along that makes
            // it show as a date.
            lxw_datetime d{f.fecha.year(), f.fecha.month(), f.fecha.day(), 0, 0, 0};
            worksheet_write_datetime(ws, r, 4, &d, fecha);
            worksheet_write_string(ws, r, 5, f.utf8[5].c_str(), nullptr);
            worksheet_write_string(ws, r, 6, f.utf8[6].c_str(), nullptr);
            worksheet_write_number(ws, r, 7, f.saldo, importe);
            worksheet_write_string(ws, r, 8, f.utf8[8].c_str(), nullptr);
            worksheet_write_string(ws, r, 9, f.utf8[9].c_str(), nullptr);
            ++r;
        }
        // libxlsxwriter puts the file together when the workbook is closed, so the clock must stop
        // after this call or much of the work would be missed. It also frees the workbook, which
        // the next iteration opens anew.
        if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("workbook_close");
        gDirecto = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["filas_por_s"] =
        benchmark::Counter(double(kFilas) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BuscarEnLista(benchmark::State& state) {
    ModeloLista modelo;
    filas();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const ui::HitBusqueda h = ui::BuscarEnModelo(modelo, 1, QStringLiteral("DEUDA VENCIDA"), 0);
        gBusqueda = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The hit's row counts from 1: the last row has index 99,999 in the model and is expected
        // here as 100,000.
        if (h.fila != kFilas) state.SkipWithError("no encontrado");
    }
    state.counters["filas_por_s"] =
        benchmark::Counter(double(kFilas) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ExportarListView)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibxlsxwriterDirecto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuscarEnLista)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The table of runs goes after the ratio, the figure the speed goal is stated in.
    std::ostringstream tabla;
    benchmark::ConsoleReporter consola;
    consola.SetOutputStream(&tabla);
    // The library writes its notes about the machine and the run to the error stream; sending them
    // to the same string keeps them from appearing before the ratio.
    consola.SetErrorStream(&tabla);
    benchmark::RunSpecifiedBenchmarks(&consola);
    benchmark::Shutdown();
    // Both times are needed for the ratio, and the check also avoids dividing by zero when only
    // some of the benchmarks were run.
    if (gLista > 0 && gDirecto > 0) {
        std::printf("razón tiempo exportador/directo: %.2f\n", gLista / gDirecto);
        bench::imprimeCosteDeFallo();
        std::printf("\n%d filas x %d columnas\n", kFilas, kColumnas);
        std::printf("ExportarListView:        %10.0f filas/s  (%.2f s)\n", kFilas / gLista, gLista);
        std::printf("libxlsxwriter directo:   %10.0f filas/s  (%.2f s)\n", kFilas / gDirecto, gDirecto);
    }
    if (gBusqueda > 0) std::printf("búsqueda en la lista (todas las columnas): %.0f ms\n", gBusqueda * 1000);
    std::fputs(tabla.str().c_str(), stdout);
    return 0;
}
