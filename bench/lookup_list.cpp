// bench-deps: agenda_inhouse agenda_demodb agenda_ado
// The F5 look-up list and the code search over 100,000 customers (the demo company with its
// customers made up to that number): the work done on the window's thread to open the list and to
// type a filter, against the plain engine stepping through the very statements the list runs for
// it (its page and its count, as the engine reads them), every value read and dropped; medians of
// 5, the ratio of the opening printed first. The older list that read every row and filtered it in
// memory is still timed for comparison.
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

// The statements a paged list ran, as it wrote them, with their values.
struct Sentencias {
    std::vector<std::pair<QString, QVariantList>> lista;
    inhouse::ListaPaginada::Lector lector(const std::shared_ptr<ado::Connection>& cn) {
        return [this, cn](const QString& sql, const QVariantList& valores) {
            lista.emplace_back(sql, valores);
            auto rs = std::make_shared<ado::Recordset>();
            rs->Open(sql, valores, cn, ado::adOpenStatic, ado::adLockReadOnly);
            return rs;
        };
    }
    // The same statements on the plain engine.
    void pasoSimple(sqlite3* db) const {
        for (const auto& [sql, valores] : lista) bench::pasoSimple(db, bench::traducida(sql), valores);
    }
};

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
    Sentencias alAbrir, alFiltrar;
    auto abre = [&](Sentencias* registro) {
        ahora.reset();
        lista = registro ? std::make_unique<inhouse::ListaPaginada>(registro->lector(cn), sentencia, QVariantList())
                         : std::make_unique<inhouse::ListaPaginada>(cn, sentencia, QVariantList());
        lista->Abre();
        ahora = std::make_unique<inhouse::FrmConsultaCodigos>(*lista, QStringLiteral("Clientes"));
    };
    abre(&alAbrir);
    const size_t deAbrir = alAbrir.lista.size();
    ahora->TxtBuscar()->setText(filtro);
    alFiltrar.lista.assign(alAbrir.lista.begin() + long(deAbrir), alAbrir.lista.end());
    alAbrir.lista.resize(deAbrir);
    sqlite3* db = ado::sqlite::nativeHandle(*cn);
    const double pasoFiltrar = bench::medianOf5([&] { alFiltrar.pasoSimple(db); });
    const bench::Medianas apertura = bench::medianasAlternas([&] { abre(nullptr); }, [&] { alAbrir.pasoSimple(db); });
    const double abreAhora = apertura.a, pasoAbrir = apertura.b;
    const QString total = ahora->LblCantidad()->text();
    // each action timed alone, from the state before it
    auto accion = [&](const QString& desde, const QString& hasta) {
        std::vector<double> t;
        for (int i = 0; i < 6; ++i) {
            ahora->TxtBuscar()->setText(desde);
            QElapsedTimer e;
            e.start();
            ahora->TxtBuscar()->setText(hasta);
            if (i > 0) t.push_back(double(e.nsecsElapsed()) / 1e6);
        }
        std::sort(t.begin(), t.end());
        return t[2];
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

    std::printf("ratio open / plain step loop of the list's statements: %.2f (%.1f ms / %.1f ms)\n",
                abreAhora / pasoAbrir, abreAhora, pasoAbrir);
    std::printf("ratio filter / plain step loop of the list's statements: %.2f (%.1f ms / %.1f ms)\n",
                filtraAhora / pasoFiltrar, filtraAhora, pasoFiltrar);
    std::printf("customers: %ld (%s)\n", filasAntes, qPrintable(total));
    std::printf(
        "F5 list, all rows in memory (before): open %.0f ms, filter \"%s\" %.0f ms, clear %.0f ms (filter + clear)\n",
        abreAntes, qPrintable(filtro), filtraAntes, limpiaAntes);
    std::printf("F5 list, paged (now): open %.1f ms, filter %.1f ms, clear %.1f ms, "
                "sort by a column %.1f ms, next page %.1f ms\n",
                abreAhora, filtraAhora, limpiaAhora, ordenaAhora, masAhora);
    std::printf("ratio open before/now: %.1f\n", abreAntes / abreAhora);
    std::printf("code search (50 rows, sorted by the database): common text %.1f ms, text found nowhere %.1f ms\n", busca,
                buscaRaro);
    antes.reset();
    ahora.reset();
    return 0;
}
