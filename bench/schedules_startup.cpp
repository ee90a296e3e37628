// bench-deps: agenda_workorders agenda_schema
// The start-up pass over 5,000 schedules (monthly, twelve repetitions, every occurrence already
// written, as at every program start after the first): the masters read, with their template
// orders and their existing occurrences read up front, the series walked, and the stamp of each
// master. Against the bare engine reaching the same result, in the same run.
#include "support/SinPantalla.h"
#include "MotorBench.h"
#include "base/Clock.h"
#include "BenchSupport.h"
#include "support/AbreEmbebida.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "schema/Fixtures.h"
#include "workorders/ModCronogramasOT.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kCronogramas = 5000;
// Together with kCronogramas this makes 5000 * 12 = 60,000 occurrences. The insert in bare()
// writes its 12 as a literal, so the two change together.
constexpr int kRepeticiones = 12;

std::unique_ptr<schema::TestDatabases> g_dbs;

// Four fixed digits, the index padded to eight and a letter: 42 gives 000900000042X. creaDatos()
// cuts the middle part out by position, so the widths matter.
QByteArray numeroOt(int i) { return "0009" + QByteArray::number(i).rightJustified(8, '0') + "X"; }

// Writes one work order and one master schedule per index, both under the same number, which is
// how a master finds its template. No occurrences are written here; the first pass in main() has
// to do that. The single transaction spares SQLite a commit for each row.
void creaDatos() {
    g_dbs = bench::empresaSinFilas();
    sqlite3* db = g_dbs->company();
    bench::ejecuta(db, "BEGIN");
    sqlite3_stmt* ot = nullptr;
    sqlite3_stmt* cr = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
                       "NOMBRE, ANULADA, FINALIZADA) VALUES ('OT', ?, 0, '0009', ?, 'X', '2026-01-10 00:00:00', ?, "
                       "'CLIENTE', 0, 0)",
                       -1, &ot, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO V_MV_CRONOGRAMA (Cuenta, CodigoMant, IdComprobante, Frecuencia, CADA, Fecha_Inicio, "
                       "Repeticiones, Total_Repeticiones, Principal) VALUES (?, '', ?, 'M', 1, '2026-01-10 08:00:00', "
                       "?, 0, 1)",
                       -1, &cr, nullptr);
    for (int i = 0; i < kCronogramas; ++i) {
        // The remainder spreads the schedules over 700 accounts: the first 100 get eight each and
        // the others seven.
        const QByteArray n = numeroOt(i), cuenta = QByteArray::number(1120100000LL + i % 700);
        sqlite3_bind_text(ot, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        // Skips the four leading digits and takes the eight of the number, leaving out the final
        // letter.
        sqlite3_bind_text(ot, 2, n.constData() + 4, 8, SQLITE_TRANSIENT);
        sqlite3_bind_text(ot, 3, cuenta.constData(), int(cuenta.size()), SQLITE_TRANSIENT);
        sqlite3_step(ot);
        sqlite3_reset(ot);
        sqlite3_bind_text(cr, 1, cuenta.constData(), int(cuenta.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(cr, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(cr, 3, kRepeticiones);
        sqlite3_step(cr);
        sqlite3_reset(cr);
    }
    sqlite3_finalize(ot);
    sqlite3_finalize(cr);
    bench::ejecuta(db, "COMMIT");
}

void conecta() { testsupport::abreEmbebida(g_dbs->companyDatabase(), QStringLiteral("ADMIN"), false); }

// Returns the constant, not a count taken from the pass, so the comparison in main() checks that
// bare() went through that many masters.
qint64 pasada() {
    ModCronogramasOT::ControlarCronogramas();
    return kCronogramas;
}

// The same result on the bare engine, the plainest fast way: the same three reads stepped into
// the same structures, the same walk over each series, the missing occurrences through one
// prepared insert and the stamps through one prepared update, all in one transaction.
qint64 bare() {
    sqlite3* db = g_dbs->company();
    sqlite3_stmt *maestros = nullptr, *plantillas = nullptr, *ocurrencias = nullptr, *inserta = nullptr, *sello = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT ID, IdComprobante, Cuenta, Fecha_Inicio, Repeticiones FROM V_MV_CRONOGRAMA WHERE "
                       "Principal = 1 ORDER BY Cuenta, IdComprobante",
                       -1, &maestros, nullptr);
    // Gives the masters whose work order really exists. DISTINCT keeps an order from coming back
    // once for each matching pair of rows.
    sqlite3_prepare_v2(db,
                       "SELECT DISTINCT C.IDCOMPROBANTE FROM V_MV_CPTE C INNER JOIN V_MV_CRONOGRAMA R ON "
                       "R.IdComprobante = C.IDCOMPROBANTE WHERE C.TC = 'OT' AND R.Principal = 1",
                       -1, &plantillas, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT IdComprobanteOrigen, Total_Repeticiones, Fecha_Inicio FROM V_MV_CRONOGRAMA WHERE "
                       "IdComprobanteOrigen IN (SELECT IdComprobante FROM V_MV_CRONOGRAMA WHERE Principal = 1)",
                       -1, &ocurrencias, nullptr);
    // The parameters are account, date, repetition number and order, then order and number once
    // more for the NOT EXISTS test, which keeps a repetition from being written twice even if the
    // hash below lacks it.
    sqlite3_prepare_v2(db,
                       "INSERT INTO V_MV_CRONOGRAMA (Cuenta,CodigoMant,IdComprobante,Frecuencia,Cada,Fecha_Inicio,"
                       "Repeticiones,Total_Repeticiones,IdComprobanteOrigen) SELECT ?,'','0','M',1,?,12,?,? WHERE NOT "
                       "EXISTS (SELECT 1 FROM V_MV_CRONOGRAMA WHERE IdComprobanteOrigen = ? AND Total_Repeticiones = ?)",
                       -1, &inserta, nullptr);
    // The stamp is the day main() sets on the clock, 14 December 2026, written as text; change
    // both together.
    sqlite3_prepare_v2(db, "UPDATE V_MV_CRONOGRAMA SET usuarios_si_fin = '14/12/26' WHERE ID = ?", -1, &sello, nullptr);
    // Makes a copy, since SQLite's pointer is good only until the statement is stepped again. A
    // Null gives an empty array.
    auto textoDe = [](sqlite3_stmt* st, int c) {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
    };
    struct Maestro {
        qint64 id;
        QByteArray ot, cuenta, inicio;
        int repeticiones;
    };
    // The three reads are run to their end before anything is written, because the inserts and
    // updates below change the very table they read.
    std::vector<Maestro> lista;
    while (sqlite3_step(maestros) == SQLITE_ROW)
        lista.push_back({sqlite3_column_int64(maestros, 0), textoDe(maestros, 1), textoDe(maestros, 2), textoDe(maestros, 3),
                         sqlite3_column_int(maestros, 4)});
    QSet<QByteArray> conPlantilla;
    while (sqlite3_step(plantillas) == SQLITE_ROW) conPlantilla.insert(textoDe(plantillas, 0));
    // Keyed by the master's order and the repetition number, with the stored date as value, so the
    // walk needs no query per occurrence. If a key came twice, the last row read would stay.
    QHash<QPair<QByteArray, int>, QByteArray> existentes;
    while (sqlite3_step(ocurrencias) == SQLITE_ROW)
        existentes.insert({textoDe(ocurrencias, 0), sqlite3_column_int(ocurrencias, 1)}, textoDe(ocurrencias, 2));
    // One year after the clock's day. The series made here end on 10 January 2027, so this limit
    // does not cut them.
    const QDate limite = QDate(2027, 12, 14);
    // Takes the write lock at the start instead of at the first insert or update, and one commit
    // then covers all the masters.
    bench::ejecuta(db, "BEGIN IMMEDIATE");
    qint64 n = 0;
    for (const Maestro& m : lista) {
        // A master without its work order gets no occurrences, but it is still stamped and counted
        // below.
        if (conPlantilla.contains(m.ot)) {
            QDate base = QDate::fromString(QString::fromLatin1(m.inicio.left(10)), Qt::ISODate);
            for (int k = 1; k <= std::min(m.repeticiones, 999); ++k) {
                // Each date is one month after the previous one, not k months after the start:
                // from 10 January 2026, k = 1 gives 10 February and k = 12 gives 10 January 2027.
                // A series starting on the 31st would drop to 28 February and then stay on the
                // 28th.
                const QDate proxima = base.addMonths(1);
                if (proxima > limite) break;
                base = proxima;
                auto it = existentes.constFind({m.ot, k});
                if (it != existentes.constEnd()) {
                    // The stored date takes the place of the computed one, so a moved occurrence
                    // shifts those still to be written: if the third is stored as 15 April, a
                    // missing fourth falls on 15 May.
                    base = QDate::fromString(QString::fromLatin1(it->left(10)), Qt::ISODate);
                    continue;
                }
                const QByteArray fecha = proxima.toString(Qt::ISODate).toLatin1() + " 08:00:00";
                // SQLITE_STATIC makes no copy, so the master and fecha must outlive the step. They
                // do, and every parameter is bound again before the next one.
                sqlite3_bind_text(inserta, 1, m.cuenta.constData(), int(m.cuenta.size()), SQLITE_STATIC);
                sqlite3_bind_text(inserta, 2, fecha.constData(), int(fecha.size()), SQLITE_STATIC);
                sqlite3_bind_int(inserta, 3, k);
                sqlite3_bind_text(inserta, 4, m.ot.constData(), int(m.ot.size()), SQLITE_STATIC);
                sqlite3_bind_text(inserta, 5, m.ot.constData(), int(m.ot.size()), SQLITE_STATIC);
                sqlite3_bind_int(inserta, 6, k);
                sqlite3_step(inserta);
                sqlite3_reset(inserta);
            }
        }
        sqlite3_bind_int64(sello, 1, m.id);
        sqlite3_step(sello);
        sqlite3_reset(sello);
        ++n;
    }
    bench::ejecuta(db, "COMMIT");
    for (sqlite3_stmt* s : {maestros, plantillas, ocurrencias, inserta, sello}) sqlite3_finalize(s);
    return n;
}

void BM_PasadaArranque(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(pasada());
}
void BM_ConsultasDesnudas(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bare());
}
BENCHMARK(BM_PasadaArranque)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ConsultasDesnudas)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    // Fixed before the first pass, so that the work does not depend on the day the benchmark runs.
    // The stamp and the limit in bare() are written to fit this date.
    base::Clock::setServerNow(QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
    creaDatos();
    conecta();
    QElapsedTimer t;
    t.start();
    pasada(); // the first start writes every occurrence
    std::printf("first pass (writes %d occurrences): %.1f ms\n", kCronogramas * kRepeticiones,
                double(t.nsecsElapsed()) / 1e6);
    qint64 a = 0, b = 0;
    const double ta = bench::bestOf(3, [&] { a = pasada(); });
    // Runs after the passes on the same database, so it finds the occurrences they left and mostly
    // repeats the reads, the walk and the stamps.
    const double tb = bench::bestOf(3, [&] { b = bare(); });
    std::printf("%d schedules: start-up pass %.1f ms, bare queries %.1f ms%s\n", kCronogramas, ta, tb,
                a == b ? "" : " (counts differ!)");
    std::printf("ratio pass/bare: %.2f\n", ta / tb);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The data layer lets go of its connections before the databases they were opened on are
    // destroyed.
    data::resetBasesDeDatos();
    g_dbs.reset();
    return 0;
}
