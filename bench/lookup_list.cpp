// bench-deps: agenda_inhouse agenda_demodb agenda_ado
// The F5 look-up list and the code search over 100,000 customers (the demo company with its
// customers made up to that number): the work done on the window's thread to open the list, to
// type a filter and to clear it, read a page at a time as the list does now, against reading
// every row into the list and filtering it in memory, as it did before. The plain engine reading
// the first page of the same statement is printed as the floor.
//
//   bench_lookup_list [--customers N]
#include "support/SinPantalla.h"
#include "BenchSupport.h"
#include "platform/ado/Ado.h"
#include "platform/ado/sqlite/Extensions.h"
#include "platform/inhouse/BusquedaCodigo.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <cstdio>

namespace {

volatile const unsigned char* g_sink = nullptr;
void benchmark_sink(const unsigned char* p) { g_sink = p; }

void addCustomers(sqlite3* db, int wanted) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM MA_CUENTAS WHERE TIPOVISTA = 'CL' AND TITULO = 0", -1, &st, nullptr);
    sqlite3_step(st);
    const int have = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* a = nullptr;
    sqlite3_stmt* b = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPOVISTA, TITULO) VALUES (?, ?, 'CL', 0)", -1, &a,
                       nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO MA_CUENTASADIC (CODIGO, LOCALIDAD, NUMERO_DOCUMENTO) VALUES (?, ?, ?)", -1, &b,
                       nullptr);
    static const char* const names[] = {"Refrigeración", "Frío", "Climatización", "Servicios", "Distribuidora", "Comercial"};
    static const char* const places[] = {"CABALLITO", "FLORES", "MORÓN", "QUILMES", "LANÚS", "BELGRANO", "TIGRE"};
    for (int i = have; i < wanted; ++i) {
        const QByteArray code = QByteArray::number(1129000000LL + i);
        const QByteArray name =
            QStringLiteral("%1 %2 %3 S.R.L.").arg(QString::fromUtf8(names[i % 6])).arg(i * 7919 % 100000).arg(i).toUtf8();
        const QByteArray doc = QByteArray::number(20000000000LL + i * 37LL);
        sqlite3_bind_text(a, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(a, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(a);
        sqlite3_reset(a);
        sqlite3_bind_text(b, 1, code.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(b, 2, places[i % 7], -1, SQLITE_STATIC);
        sqlite3_bind_text(b, 3, doc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(b);
        sqlite3_reset(b);
    }
    sqlite3_finalize(a);
    sqlite3_finalize(b);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    int customers = 100000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--customers")) customers = args[i + 1].toInt();

    QTemporaryDir dir;
    const QString file = bench::demoCompany(dir.path(), 400);
    auto cn = std::make_shared<ado::Connection>();
    cn->Open(bench::layerConnectionString(file));
    addCustomers(ado::sqlite::nativeHandle(*cn), customers);

    // the statement the F5 look-up of a customer field composes
    const QString sentencia = QStringLiteral("select RAZON_SOCIAL,CODIGO from VT_CLIENTES ");
    const QString filtro = QStringLiteral("frío 4");

    // before: every row read, filtered and sorted in memory by the list
    std::unique_ptr<ado::Recordset> todas;
    std::unique_ptr<inhouse::FrmConsultaCodigos> antes;
    const double abreAntes = bench::bestOf(3, [&] {
        antes.reset();
        todas = std::make_unique<ado::Recordset>();
        todas->Open(sentencia, QVariantList(), cn, ado::adOpenStatic, ado::adLockReadOnly);
        antes = std::make_unique<inhouse::FrmConsultaCodigos>(*todas, QStringLiteral("Clientes"));
    });
    const double filtraAntes = bench::bestOf(3, [&] {
        antes->TxtBuscar()->setText(QString());
        antes->TxtBuscar()->setText(filtro);
    });
    const double limpiaAntes = bench::bestOf(3, [&] {
        antes->TxtBuscar()->setText(filtro);
        antes->TxtBuscar()->setText(QString());
    });
    const long filasAntes = todas->RecordCount();

    // now: a page at a time, the database filters and sorts
    std::unique_ptr<inhouse::ListaPaginada> lista;
    std::unique_ptr<inhouse::FrmConsultaCodigos> ahora;
    const double abreAhora = bench::bestOf(5, [&] {
        ahora.reset();
        lista = std::make_unique<inhouse::ListaPaginada>(cn, sentencia, QVariantList());
        lista->Abre();
        ahora = std::make_unique<inhouse::FrmConsultaCodigos>(*lista, QStringLiteral("Clientes"));
    });
    const QString total = ahora->LblCantidad()->text();
    // each action timed alone, from the state before it
    auto accion = [&](const QString& desde, const QString& hasta) {
        double best = 1e100;
        for (int i = 0; i < 5; ++i) {
            ahora->TxtBuscar()->setText(desde);
            QElapsedTimer t;
            t.start();
            ahora->TxtBuscar()->setText(hasta);
            best = std::min(best, double(t.nsecsElapsed()) / 1e6);
        }
        return best;
    };
    const double filtraAhora = accion(QString(), filtro);
    const double limpiaAhora = accion(filtro, QString());
    const double ordenaAhora = bench::bestOf(3,
                                             [&] {
                                                 ahora->LvwConsulta()->sortByColumn(0, Qt::AscendingOrder);
                                                 ahora->LvwConsulta()->sortByColumn(0, Qt::DescendingOrder);
                                             }) /
                               2;
    const double masAhora = bench::bestOf(3, [&] {
        lista->Ordena(-1, Qt::AscendingOrder);
        lista->MasFilas();
    });

    // the floor: the engine reading the first page of the statement and counting its rows
    sqlite3* db = ado::sqlite::nativeHandle(*cn);
    const double pagina = bench::bestOf(5, [&] {
        for (const char* sql :
             {"SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES LIMIT 500", "SELECT COUNT(*) FROM VT_CLIENTES"}) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) benchmark_sink(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
    });

    // the code search over the same customers
    inhouse::BusquedaCodigo busqueda;
    busqueda.setConexion(cn);
    busqueda.Tabla = QStringLiteral("VT_CLIENTES");
    const double busca = bench::bestOf(5, [&] {
        busqueda.Buscar = QStringLiteral("frío 4");
        busqueda.Busqueda();
    });
    const double buscaRaro = bench::bestOf(5, [&] {
        busqueda.Buscar = QStringLiteral("no existe");
        busqueda.Busqueda();
    });

    std::printf("customers: %ld (%s)\n", filasAntes, qPrintable(total));
    std::printf(
        "F5 list, all rows in memory (before): open %.0f ms, filter \"%s\" %.0f ms, clear %.0f ms (filter + clear)\n",
        abreAntes, qPrintable(filtro), filtraAntes, limpiaAntes);
    std::printf("F5 list, paged (now): open %.1f ms, filter %.1f ms, clear %.1f ms, "
                "sort by a column %.1f ms, next page %.1f ms\n",
                abreAhora, filtraAhora, limpiaAhora, ordenaAhora, masAhora);
    std::printf("ratio open before/now: %.1f; the engine's first page and count: %.1f ms (open now / that %.2f)\n",
                abreAntes / abreAhora, pagina, abreAhora / pagina);
    std::printf("code search (50 rows, sorted by the database): common text %.1f ms, text found nowhere %.1f ms\n", busca,
                buscaRaro);
    antes.reset();
    ahora.reset();
    return 0;
}
