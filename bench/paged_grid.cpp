// bench-deps: agenda_controls agenda_demodb agenda_ado Qt6::Sql
// The paged grid over 100,000 tasks (the demo company with its tasks made up to that number):
// a page change as the operator makes it (button, page statement through the data layer, model,
// column fitting, row numbers) against the bare paged query the engine runs for the same page
// (its own step loop reading native values), and against QSqlQuery doing the same.
//
//   bench_paged_grid [--tasks N] [--captura archivo.png]
#include "support/SinPantalla.h"
#include "BenchSupport.h"
#include "controls/QzDbGridUDB.h"
#include "platform/ado/Ado.h"
#include "platform/ado/sqlite/Extensions.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <cstdio>

namespace {

// Keeps only the address of the last cell read. Text from sqlite3_column_text is valid just until
// the next step or finalize, so nothing may read through this pointer.
volatile const void* g_sink = nullptr;
void sink(const void* p) { g_sink = p; }

// Replaces whatever tasks the company holds with IDs 1 to wanted. The values derive from the task
// number alone, so two runs with the same count time the same rows. One transaction spans the
// delete and the inserts; without it each insert would commit by itself.
void addTasks(sqlite3* db, int wanted) {
    sqlite3_exec(db, "DELETE FROM V_MV_CPTETAREAS", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO V_MV_CPTETAREAS (ID, TC, IDCOMPROBANTE, DESCRIPCION, HORAS, PRIORIDAD, FECHAESTINICIO) "
                       "VALUES (?, 'OT', ?, ?, ?, ?, ?)",
                       -1, &st, nullptr);
    static const char* const trabajos[] = {
        "Mantenimiento preventivo cámara", "Cambio de compresor",  "Carga de gas R410", "Limpieza de filtros",
        "Revisión tablero eléctrico",      "Service split 3000 fr"};
    const QDate inicio(2024, 1, 1);
    for (int i = 1; i <= wanted; ++i) {
        // Integer division puts three consecutive tasks on one order: tasks 3, 4 and 5 give
        // 100001, padded to "000100100001X".
        const QByteArray cpte = QStringLiteral("0001%1X").arg(100000 + i / 3, 8, 10, QLatin1Char('0')).toUtf8();
        // The work text goes in before the number, so a text holding a marker such as %1 would
        // catch the second arg. Task 1 becomes "Cambio de compresor #1".
        const QByteArray desc = QStringLiteral("%1 #%2").arg(QString::fromUtf8(trabajos[i % 6])).arg(i).toUtf8();
        // 7919 shares no factor with 900, so 900 consecutive tasks fall on 900 different days and
        // insertion order is far from date order. Task 1 lands on day 719, at 2025-12-20 09:13:00.
        // Year-first text also sorts by date.
        const QByteArray fecha = QDateTime(inicio.addDays((i * 7919) % 900), QTime(8 + i % 9, (i * 13) % 60))
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                     .toUtf8();
        sqlite3_bind_int(st, 1, i);
        // SQLITE_TRANSIENT makes the engine copy the bytes, as these buffers end with each pass of
        // the loop; -1 reads up to the closing null.
        sqlite3_bind_text(st, 2, cpte.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, desc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, 30 + (i * 7) % 240);
        sqlite3_bind_int(st, 5, 1 + i % 5);
        sqlite3_bind_text(st, 6, fecha.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        // A stepped statement refuses new bindings until it is reset.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace

// The stages share one grid and depend on their order: the table is filled before the first load,
// the timings in the statement's order come before the sort click, and the searches follow once
// the sort is taken off.
int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    int tareas = 100000;
    QString captura;
    const QStringList args = app.arguments();
    // Stops one short of the end because an option needs the argument after it; an option given
    // last is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--tasks")) tareas = args[i + 1].toInt();
        if (args[i] == QLatin1String("--captura")) captura = args[i + 1];
    }

    QTemporaryDir dir;
    const QString file = bench::demoCompany(dir.path(), 400);
    const QString cadena = bench::layerConnectionString(file);
    {
        // Held in a block of its own so that this handle is released before the grid is given the
        // same connection string.
        auto cn = std::make_shared<ado::Connection>();
        cn->Open(cadena);
        addTasks(ado::sqlite::nativeHandle(*cn), tareas);
    }

    const int tamano = 50;
    controls::QzDbGridUDB grilla;
    grilla.resize(1100, 600);
    grilla.pColorIntercalado = true;
    grilla.setColumnas(true);
    grilla.setPageSize(tamano);
    grilla.setSql(
        QStringLiteral("SELECT ID, TC, IDCOMPROBANTE, DESCRIPCION, HORAS, PRIORIDAD, FECHAESTINICIO FROM V_MV_CPTETAREAS"));
    grilla.pConnString = cadena;
    QElapsedTimer t;
    t.start();
    grilla.LoadQzDBGrid();
    const double carga = double(t.nsecsElapsed()) / 1e6;
    const qint64 ultima = grilla.UltimaPagina();

    // Page changes over pages spread across the whole list (the mean of each), in the statement's
    // own order and ordered by the date column, descending; the bare query reads the same pages.
    auto paginasRepartidas = [&] {
        // With 2000 pages the step is 50: pages 1, 51 up to 1951, then 2000, 41 in all. The
        // minimum step of 1 keeps the loop moving when there are fewer than 40 pages; the last
        // page is then listed twice.
        QList<qint64> r;
        for (qint64 p = 1; p <= ultima; p += std::max<qint64>(1, ultima / 40)) r << p;
        r << ultima;
        return r;
    };
    const QList<qint64> paginas = paginasRepartidas();
    // Goes through the list three times and keeps the fastest round, not the fastest page, then
    // divides by the pages. A slow first round with cold caches therefore drops out.
    auto media = [&](auto&& f) {
        double total = 0;
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            double suma = 0;
            for (qint64 p : paginas) {
                QElapsedTimer r;
                r.start();
                f(p);
                suma += double(r.nsecsElapsed()) / 1e6;
            }
            total = vuelta == 0 ? suma : std::min(total, suma);
        }
        return total / double(paginas.size());
    };
    // If the page asked for is already on show, page 1 is loaded instead, so a last page listed
    // twice still counts as a change.
    const double cambio = media([&](qint64 p) { grilla.CargarPagina(p == grilla.PaginaActual() ? 1 : p); });

    auto cn = std::make_shared<ado::Connection>();
    cn->Open(cadena);
    sqlite3* db = ado::sqlite::nativeHandle(*cn);
    // Text building, prepare, steps and finalize all fall inside the caller's clock. The engine
    // walks past the skipped rows, so later pages cost more: page 2000 of 50 rows has offset
    // 99,950.
    auto paginaCruda = [&](const char* orden, qint64 salto) {
        const QByteArray sql = QByteArray("SELECT TC, IDCOMPROBANTE, DESCRIPCION, HORAS, PRIORIDAD, FECHAESTINICIO, ID "
                                          "FROM V_MV_CPTETAREAS ") +
                               orden + " LIMIT " + QByteArray::number(tamano) + " OFFSET " + QByteArray::number(salto);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < 7; ++c) sink(sqlite3_column_text(st, c));
        sqlite3_finalize(st);
    };
    const double crudo = media([&](qint64 p) { paginaCruda("", (p - 1) * tamano); });

    // The sort click takes no column, so the current cell is set first. The 6 counts from zero
    // along the select list given to setSql.
    grilla.MsFlexGrid1->setCurrentIndex(grilla.Modelo()->index(0, 6)); // FECHAESTINICIO
    grilla.ImgOrdenDesc_Click();
    const double ordenada = media([&](qint64 p) { grilla.CargarPagina(p == grilla.PaginaActual() ? 1 : p); });
    const double crudoOrd = media([&](qint64 p) { paginaCruda("ORDER BY FECHAESTINICIO DESC", (p - 1) * tamano); });
    const double ultimaPag = bench::bestOf(5,
                                           [&] {
                                               // Two page changes per run, hence the division by 2
                                               // below.
                                               grilla.CargarPagina(1);
                                               grilla.CargarPagina(ultima);
                                           }) /
                             2;

    // Searches over all pages: a text in one column, and a day in the date column.
    grilla.ImgOrdenN_Click();
    grilla.CboFiltroCampo->setCurrentText(QStringLiteral("DESCRIPCION"));
    // Only tasks whose number leaves 1 when divided by 6 carry "compresor": 991 does, while 99
    // itself is "Limpieza de filtros".
    grilla.txtBuscar->setText(QStringLiteral("compresor #99"));
    t.restart();
    grilla.BuscarEnGrilla();
    const double buscaTexto = double(t.nsecsElapsed()) / 1e6;
    // Read before the next toolbar action and search, as the grid gives its count at the time of
    // the call.
    const qint64 hallados = grilla.TotalRegistros();
    grilla.Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
    grilla.CboFiltroCampo->setCurrentText(QStringLiteral("FECHAESTINICIO"));
    // Typed day first although the column stores year-first text with a time. With 100,000 tasks
    // about 111 share each day.
    grilla.txtBuscar->setText(QStringLiteral("15/03/2025"));
    t.restart();
    grilla.BuscarEnGrilla();
    const double buscaFecha = double(t.nsecsElapsed()) / 1e6;
    const qint64 delDia = grilla.TotalRegistros();
    grilla.Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));

    QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    qdb.setDatabaseName(file);
    qdb.open();
    // Reads the last page only, the one with the largest offset, so its time is not comparable
    // with the mean over the spread pages.
    const double qsql = bench::bestOf(5, [&] {
        QSqlQuery q(qdb);
        q.exec(QStringLiteral("SELECT TC, IDCOMPROBANTE, DESCRIPCION, HORAS, PRIORIDAD, FECHAESTINICIO, ID FROM "
                              "V_MV_CPTETAREAS LIMIT %1 OFFSET %2")
                   .arg(tamano)
                   .arg((ultima - 1) * tamano));
        while (q.next()) sink(q.value(0).constData());
    });

    std::printf("tasks: %lld, page size %d, pages %lld; first load (count, probe, first page): %.1f ms\n",
                grilla.TotalRegistros(), tamano, ultima, carga);
    std::printf("page change (mean over %lld pages spread over the list), grid: %.2f ms in the statement's order, "
                "%.2f ms ordered by date desc (first or last page of that order %.2f ms)\n",
                qint64(paginas.size()), cambio, ordenada, ultimaPag);
    std::printf("bare paged query, sqlite3 step loop: %.2f ms, ordered %.2f ms; QSqlQuery, same order, last page %.2f ms\n",
                crudo, crudoOrd, qsql);
    std::printf("search over all pages (count and first page): text \"compresor #99\" %.1f ms (%lld rows), "
                "day 15/03/2025 %.1f ms (%lld rows)\n",
                buscaTexto, hallados, buscaFecha, delDia);
    // Both sides of each ratio are means over the same page list: 3 ms against 2 ms prints 1.50.
    std::printf("ratio grid / bare query: %.2f in the statement's order, %.2f ordered by date (goal: within 2)\n",
                cambio / crudo, ordenada / crudoOrd);

    if (!captura.isEmpty()) {
        // The column set restored from the database, over the last page ordered by date.
        grilla.setCamposSel(
            QStringLiteral(" CONVERT(NVARCHAR,[FECHAESTINICIO],103) AS [FECHAESTINICIO], [DESCRIPCION], [HORAS], ID"));
        // Must come before the second grid loads, since that grid is given the same statement but
        // no column set.
        grilla.GrabaCampos();
        controls::QzDbGridUDB restaurada;
        restaurada.resize(1000, 520);
        restaurada.pColorIntercalado = true;
        restaurada.setColumnas(true);
        restaurada.setPageSize(tamano);
        restaurada.setSql(grilla.Sql().trimmed());
        restaurada.pConnString = cadena;
        restaurada.show();
        restaurada.LoadQzDBGrid();
        restaurada.CargarPagina(restaurada.UltimaPagina());
        // Lets pending layout and paint events run before the window is grabbed.
        app.processEvents();
        restaurada.grab().save(captura);
        // The column set printed is the second grid's own, so it shows what its load brought back.
        std::printf("screenshot: %s (column set: %s)\n", qPrintable(captura), qPrintable(restaurada.CamposSel()));
    }
    return 0;
}
