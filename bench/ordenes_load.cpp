// bench-deps: agenda_workorders agenda_schema
// 50,000 work orders loaded the way the "Ordenes de Trabajo" page loads them, up to the first
// painted rows of the list: the statement with its bound values through the data layer, the
// set-wise look-ups (technicians, state catalogue, current states, budgets), the rows with their
// texts, colours and amounts, the model and the paint of the visible rows. Against the bare engine
// running every read the page runs (recorded on the data layer's connection during a load) on that
// same connection, reading every column's native value in its own step loop, timed in turns with the
// page.
#include "support/SinPantalla.h"
#include "BenchSupport.h"
#include "MotorBench.h"
#include "support/AbreEmbebida.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "schema/Fixtures.h"
#include "platform/ado/sqlite/Extensions.h"
#include "workorders/ListaOrdenes.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kOrdenes = 50000;

std::unique_ptr<schema::TestDatabases> g_dbs;
std::unique_ptr<QTableView> g_vista;

void creaDatos() {
    g_dbs = bench::empresaSinFilas();
    sqlite3* db = g_dbs->company();
    bench::ejecuta(db, "BEGIN");
    for (int t = 1; t <= 8; ++t) {
        const QByteArray sql = "INSERT INTO V_TA_TECNICOS (IdTecnico, Nombre) VALUES ('   " + QByteArray::number(t) +
                               "', 'TECNICO NUMERO " + QByteArray::number(t) + "')";
        bench::ejecuta(db, sql.constData());
    }
    bench::ejecuta(db, "INSERT INTO V_TA_STATUS (CODIGOESTADO, Descripcion, Color) VALUES ('   1', 'PENDIENTE', 8454143), "
                       "('   2', 'ASIGNADA', 16765056), ('   3', 'EN CURSO', 8454016), ('   5', 'FINALIZADA', 12632256)");
    sqlite3_stmt* ot = nullptr;
    sqlite3_stmt* st = nullptr;
    sqlite3_stmt* ap = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
                       "NOMBRE, COMENTARIOS, DOMICILIO, LOCALIDAD, IMPORTE, IDTECNICO, FECHAESTINICIO, FECHAESTFIN, "
                       "ANULADA, FINALIZADA, USUARIO) VALUES ('OT', ?, 0, '0001', ?, 'X', ?, ?, ?, ?, 'AV. SIEMPRE VIVA "
                       "742', 'CABA', ?, ?, ?, ?, 0, ?, 'ADMIN')",
                       -1, &ot, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, "
                       "SECUENCIA) VALUES (?, '   1', 'OT', ?, '   1', ?, '2026-03-01 09:00:00', 1)",
                       -1, &st, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, IMPORTE) VALUES "
                       "('FC', ?, 'OT', ?, 1)",
                       -1, &ap, nullptr);
    auto texto = [](sqlite3_stmt* s, int i, const QByteArray& v) {
        sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    };
    int mov = 0;
    for (int i = 1; i <= kOrdenes; ++i) {
        const QByteArray numero = QByteArray::number(i).rightJustified(8, '0');
        const QByteArray id = "0001" + numero + "X";
        const QByteArray dia = QDate(2025, 1, 1).addDays(i % 400).toString(Qt::ISODate).toLatin1();
        texto(ot, 1, id);
        texto(ot, 2, numero);
        texto(ot, 3, dia + " 00:00:00");
        texto(ot, 4, QByteArray::number(1120100000LL + i % 2000));
        texto(ot, 5, "CLIENTE DE PRUEBA NUMERO " + QByteArray::number(i % 2000));
        texto(ot, 6, "Revision del equipo de frio de la orden " + QByteArray::number(i));
        sqlite3_bind_double(ot, 7, 1500.0 + i % 977);
        texto(ot, 8, "   " + QByteArray::number(1 + i % 8));
        texto(ot, 9, dia + " 08:00:00");
        texto(ot, 10, dia + " 18:00:00");
        sqlite3_bind_int(ot, 11, i % 3 == 0 ? 1 : 0);
        sqlite3_step(ot);
        sqlite3_reset(ot);
        for (int k = 0; k < 2; ++k) {
            sqlite3_bind_int(st, 1, ++mov);
            texto(st, 2, id);
            texto(st, 3, k == 0 ? "   1" : (i % 3 == 0 ? "   5" : "   3"));
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        if (i % 10 == 0) {
            texto(ap, 1, "0002" + numero + "A");
            texto(ap, 2, id);
            sqlite3_step(ap);
            sqlite3_reset(ap);
        }
    }
    sqlite3_finalize(ot);
    sqlite3_finalize(st);
    sqlite3_finalize(ap);
    bench::ejecuta(db, "COMMIT");
}

void conecta() { testsupport::abreEmbebida(g_dbs->companyDatabase(), QStringLiteral("ADMIN"), false); }

// The page's path: statement, look-ups, rows, model, the first rows painted.
qint64 cargaPagina() {
    workorders::FiltroOrdenes f;
    f.Opcion = 2;
    f.Top = QString::number(kOrdenes);
    workorders::ResultadoLista r = workorders::CargaOrdenes(f);
    auto* m = static_cast<workorders::ModeloListaV*>(g_vista->model());
    const qint64 n = qint64(r.filas.size());
    m->Carga(std::move(r.filas));
    g_vista->viewport()->grab();
    return n;
}

bench::LecturasDe g_lecturas;

qint64 bare() { return g_lecturas.repite(); }

void BM_PaginaOrdenes(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(cargaPagina());
}
void BM_ConsultaDesnuda(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bare());
}
BENCHMARK(BM_PaginaOrdenes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ConsultaDesnuda)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    creaDatos();
    conecta();
    g_vista = std::make_unique<QTableView>();
    g_vista->setModel(new workorders::ModeloListaV(workorders::ColumnasOrdenes(), g_vista.get()));
    g_vista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    g_vista->verticalHeader()->setDefaultSectionSize(22);
    g_vista->resize(1200, 700);
    g_vista->show();
    qint64 a = 0, b = 0;
    cargaPagina(); // warm the page cache and the translation
    g_lecturas.graba(ado::sqlite::nativeHandle(*data::gBaseDatos().gCnn), [] { cargaPagina(); });
    // The fresh pages each side faults in per run (median): the memory a load takes anew.
    std::vector<double> pa, pb;
    const auto cuenta = [](std::vector<double>& v, auto&& f) {
        const long antes = bench::paginasNuevas();
        f();
        v.push_back(double(bench::paginasNuevas() - antes));
    };
    const bench::Medianas md = bench::medianasAlternas([&] { cuenta(pa, [&] { a = cargaPagina(); }); },
                                                       [&] { cuenta(pb, [&] { b = bare(); }); });
    const double ta = md.a, tb = md.b;
    std::printf("ratio %.2f: page to first painted rows against the engine running the page's reads\n", ta / tb);
    bench::imprimeCosteDeFallo();
    std::printf("fresh pages per run: page %.0f, engine %.0f (median)\n", bench::median(pa), bench::median(pb));
    std::printf("%d orders: page to first painted rows %.1f ms (%lld rows), its %zu reads on the engine %.1f ms (%lld rows "
                "in all)\n",
                kOrdenes, ta, static_cast<long long>(a), g_lecturas.cuantas(), tb, static_cast<long long>(b));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_vista.reset();
    data::resetBasesDeDatos();
    g_dbs.reset();
    return 0;
}
