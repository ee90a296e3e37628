// bench-deps: agenda_vouchers agenda_schema
// Print data of an invoice with 500 article lines (a lot with its import dispatch on every tenth
// line) through GeneraAuxiliarComprobantes, against the bare engine running the statements that
// the run sends: the voucher, its notes and lines read with prepared statements, the supplier code
// and dispatch looked up per line, one INSERT per row and the three updates, in one transaction.
#include "base/Paths.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/ado/sqlite/Extensions.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "schema/Fixtures.h"
#include "vouchers/printing/ImpresionComprobantes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>

namespace {

// With 500 lines, i % 10 gives 50 lots (LB-0, LB-10 up to LB-490) and i % 50 uses each of the 50
// articles on ten lines.
constexpr int kLineas = 500;
// Not owned: it points at a local of main, which sets it before the first use and clears it before
// returning. It is global because the timed functions take no arguments.
schema::TestDatabases* g_dbs = nullptr;

// Writes the invoice that both sides read, once and outside the timing. Its key '000900000500B' is
// branch 0009, number 00000500 and letter B joined, so the arguments in conElPrograma and the id
// in conSentenciasDesnudas must change together with it.
void creaComprobante() {
    auto ex = [](const QString& s, const QVariantList& p = {}) { g_dbs->exec(g_dbs->company(), s, p); };
    ex(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
                      "IMPORTE, MONEDA, CONDICIONIVA, UNEGOCIO) VALUES ('FC', '000900000500B', 0, '0009', '00000500', 'B', "
                      "'2024-03-05 00:00:00', '1120100001', 1234567.89, '   1', '3', '   1')"));
    ex(QStringLiteral("INSERT INTO V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_OBS, OBSERVACION) VALUES "
                      "('FC', '000900000500B', 0, 'EN', 'Entrega en obra de O''Higgins 1200')"));
    for (int a = 0; a < 50; ++a)
        ex(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOARTPROVEEDOR) VALUES (?, ?, ?)"),
           {QStringLiteral("BENCH-%1").arg(a), QStringLiteral("Artículo %1").arg(a), QStringLiteral("PRV-%1").arg(a)});
    for (int i = 0; i < kLineas; ++i) {
        const bool lote = i % 10 == 0;
        ex(QStringLiteral(
               "INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, "
               "CANTIDAD, IMPORTE, TOTAL, IMPORTE_S_IVA, ALICIVA, NRO_LOTE, NRO_SERIE, PORCDTO, IMPUESTOS, "
               "CANTIDADUD, IDUNIDADBASE, EQUIV_UDBASE, CANTIDAD_ORIGEN) VALUES ('FC', '000900000500B', 0, ?, ?, "
               "'UN  ', ?, 100, ?, 100, 21, ?, NULL, 0, 0, ?, 'UN  ', 1, ?)"),
           {QStringLiteral("BENCH-%1").arg(i % 50), QStringLiteral("Línea %1 del artículo %2").arg(i).arg(i % 50), 1 + i % 7,
            100 * (1 + i % 7), lote ? QVariant(QStringLiteral("LB-%1").arg(i)) : QVariant(), 1 + i % 7, 1 + i % 7});
        if (lote)
            ex(QStringLiteral("INSERT INTO stk_despachos (NroLote, ControladoPor, Descripcion) VALUES (?, 'ADUANA', ?)"),
               {QStringLiteral("LB-%1").arg(i), QStringLiteral("DESPACHO %1").arg(i)});
    }
}

// Answers the rows of the whole auxiliary table, or -1 when the generator does not report a
// complete result. The count is part of the measured time, as it is on the bare side.
qint64 conElPrograma() {
    QString tc = QStringLiteral("FC");
    const auto r = impresion::GeneraAuxiliarComprobantes(tc, QStringLiteral("0009"), QStringLiteral("00000500"),
                                                         QStringLiteral("B"), QStringLiteral("0"), 3);
    return r.completo() ? g_dbs->count(g_dbs->company(), QStringLiteral("AUX_MV_CPTE")) : -1;
}

// The bare engine: the same statements, prepared once, values copied as the engine gives them.
qint64 conSentenciasDesnudas() {
    // The same connection that main opened for the program, so both sides run with the same
    // connection settings and page cache.
    sqlite3* db = ado::sqlite::nativeHandle(*data::gBaseDatos().gCnn);
    auto prep = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        return st;
    };
    // SQLITE_TRANSIENT makes SQLite copy the text during the call. The line loop needs that,
    // because it passes pointers that belong to another statement's current row. A null pointer
    // binds NULL, which is how inserta leaves a section empty.
    auto texto = [](sqlite3_stmt* st, int i, const char* v) { sqlite3_bind_text(st, i, v, -1, SQLITE_TRANSIENT); };
    const char* estacion = "BENCH|bench";
    const char* tc = "FC  ";
    const char* id = "000900000500B";
    // One transaction around all the writes, so that the run pays for a single commit and not for
    // one per inserted row.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // Removes what the previous round inserted under this station; without it each repetition
    // would add its rows again and the final count would grow.
    sqlite3_stmt* borra = prep("DELETE FROM AUX_MV_CPTE WHERE USUARIO = ?");
    texto(borra, 1, estacion);
    sqlite3_step(borra);
    sqlite3_finalize(borra);
    // Binds the n texts to parameters 1 to n, then reads each column of each row as text and drops
    // it, so that fetching the values is paid for and not just the stepping.
    auto leeTodo = [&](const char* sql, int n, const char* const* valores) {
        sqlite3_stmt* st = prep(sql);
        for (int i = 0; i < n; ++i) texto(st, i + 1, valores[i]);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_text(st, c);
        sqlite3_finalize(st);
    };
    const char* clave[] = {tc, id};
    leeTodo("SELECT * FROM V_MV_CPTE WHERE TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = 0", 2, clave);
    leeTodo("SELECT OBSERVACION FROM V_MV_CPTE_OBSERV WHERE TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = 0 "
            "AND TIPO_OBS = 'EN' ORDER BY ID",
            2, clave);
    sqlite3_stmt* fila = prep("INSERT INTO AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO, SECCION) "
                              "VALUES (?, ?, ?, 0, ?, ?)");
    // Reuses one prepared statement. The reset after the step is what allows the next call to bind
    // again. With every dispatch found, a run inserts 4 opening rows, 500 lines, 50 dispatches and
    // 1 closing row: 555.
    auto inserta = [&](const char* tipo, const char* seccion) {
        texto(fila, 1, estacion), texto(fila, 2, tc), texto(fila, 3, id), texto(fila, 4, tipo), texto(fila, 5, seccion);
        sqlite3_step(fila);
        sqlite3_reset(fila);
    };
    inserta("", nullptr);
    leeTodo("SELECT * FROM V_MV_CPTETAREAS WHERE TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = 0 ORDER BY ID", 2, clave);
    inserta("3", nullptr);
    inserta("M", "Insumos - Materiales Utilizados - Productos");
    inserta("3", nullptr);
    sqlite3_stmt* lineas = prep("SELECT * FROM V_MV_CPTEINSUMOS WHERE TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = 0 "
                                "ORDER BY ID");
    texto(lineas, 1, tc), texto(lineas, 2, id);
    sqlite3_stmt* proveedor = prep("SELECT CODIGOARTPROVEEDOR FROM V_MA_ARTICULOS WHERE IDARTICULO = ?");
    // Only the stored lot is trimmed; the bound one is compared as it comes from the line.
    sqlite3_stmt* despacho = prep("SELECT * FROM stk_despachos WHERE LTRIM(RTRIM(NroLote)) = ?");
    sqlite3_stmt* in =
        prep("INSERT INTO AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO, COLUMNA1, COLUMNA2, "
             "COLUMNA3, COLUMNA4, COLUMNA5, COLUMNA6, COLUMNA7, COLUMNA8, COLUMNA9, COLUMNA10, COLUMNA11, "
             "COLUMNA12, COLUMNA13, COLUMNA14, COLUMNA15, CANTIDAD_ORIGEN, COLUMNA17, COLUMNA16, PIEDEPAGINA, "
             "IDARTICULO) VALUES (?,?,?,0,'IN',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const int cols = sqlite3_column_count(lineas);
    // Finds a column by name, ignoring case, since SELECT * leaves the positions to the table. The
    // two positions needed are looked up once before the loop, not per row.
    auto col = [&](const char* nombre) {
        for (int c = 0; c < cols; ++c)
            if (sqlite3_stricmp(sqlite3_column_name(lineas, c), nombre) == 0) return c;
        return -1;
    };
    const int cArt = col("IDARTICULO"), cLote = col("NRO_LOTE");
    while (sqlite3_step(lineas) == SQLITE_ROW) {
        const char* art = reinterpret_cast<const char*>(sqlite3_column_text(lineas, cArt));
        texto(proveedor, 1, art);
        // The code belongs to the proveedor statement and lives only until that is stepped or
        // reset, which is why its reset waits until the end of the loop body. An article without a
        // row gives an empty text.
        const char* codigo =
            sqlite3_step(proveedor) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(proveedor, 0)) : "";
        // Nine lines in ten have no lot and skip the dispatch query. When a dispatch is found, its
        // row goes in before the row of the line itself.
        if (sqlite3_column_type(lineas, cLote) != SQLITE_NULL) {
            texto(despacho, 1, reinterpret_cast<const char*>(sqlite3_column_text(lineas, cLote)));
            if (sqlite3_step(despacho) == SQLITE_ROW) inserta("XX", "dispatch");
            sqlite3_reset(despacho);
        }
        texto(in, 1, estacion), texto(in, 2, tc), texto(in, 3, id);
        // Copies the line's leading columns with their native types: parameter 4 takes column 0,
        // parameter 21 takes column 17, and the remainder wraps round if the table has fewer than
        // 18.
        for (int p = 4; p <= 21; ++p) sqlite3_bind_value(in, p, sqlite3_column_value(lineas, (p - 4) % cols));
        texto(in, 22, "21"), texto(in, 23, art), texto(in, 24, codigo), texto(in, 25, art);
        sqlite3_step(in);
        sqlite3_reset(in);
        sqlite3_reset(proveedor);
    }
    sqlite3_finalize(lineas), sqlite3_finalize(proveedor), sqlite3_finalize(despacho), sqlite3_finalize(in);
    inserta("ZZ", "LB-0 LB-10");
    leeTodo("SELECT * FROM V_MV_CPTE_OBSERV WHERE TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = 0 AND TIPO_OBS = 'OC' "
            "ORDER BY ID",
            2, clave);
    leeTodo("SELECT OBSERVACION FROM V_MV_CPTE_OBSERV WHERE TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = 0 "
            "AND TIPO_OBS = 'PP' ORDER BY ID",
            2, clave);
    sqlite3_finalize(fila);
    // Each update touches every row this run inserted for the voucher, so its cost grows with the
    // number of lines.
    for (const char* sql :
         {"UPDATE AUX_MV_CPTE SET IMPORTEENLETRAS = 'x' WHERE USUARIO = ? AND TC = ? AND IDCOMPROBANTE = ? "
          "AND IDCOMPLEMENTO = 0",
          "UPDATE AUX_MV_CPTE SET ENCABEZADO = 'x' WHERE USUARIO = ? AND TC = ? AND IDCOMPROBANTE = ? "
          "AND IDCOMPLEMENTO = 0",
          "UPDATE AUX_MV_CPTE SET FORMADEPAGO = 'x' WHERE USUARIO = ? AND TC = ? AND IDCOMPROBANTE = ? "
          "AND IDCOMPLEMENTO = 0"}) {
        sqlite3_stmt* st = prep(sql);
        texto(st, 1, estacion), texto(st, 2, tc), texto(st, 3, id);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return g_dbs->count(g_dbs->company(), QStringLiteral("AUX_MV_CPTE"));
}

// Keeps the fastest round in milliseconds, which leaves out rounds slowed by other work on the
// machine; filas ends with the last round's count.
double mejorDe(int veces, qint64 (*f)(), qint64& filas) {
    double mejor = 1e100;
    for (int i = 0; i < veces; ++i) {
        QElapsedTimer t;
        t.start();
        filas = f();
        mejor = std::min(mejor, double(t.nsecsElapsed()) / 1e6);
    }
    return mejor;
}

void BM_DatosImpresion(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(conElPrograma());
}
void BM_SentenciasDesnudas(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(conSentenciasDesnudas());
}
// The fixed iteration count stops the library from choosing its own number of repetitions. These
// lines only register the functions; they run from main, once the databases exist.
BENCHMARK(BM_DatosImpresion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SentenciasDesnudas)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared before dbs, so on return the databases are destroyed first and their folder
    // afterwards.
    QTemporaryDir datos;
    base::setDataDirForTests(datos.path());
    schema::TestDatabases dbs;
    g_dbs = &dbs;
    data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
    auto& b = data::gBaseDatos();
    b.gServidor = QStringLiteral("sqlite");
    b.gDBName = dbs.companyDatabase();
    b.gUsuario = b.gDBName;
    b.gUserPassWord = b.gDBName;
    b.OpenServerADODB(false, ado::adUseClient, QString(), true, false);
    if (!b.gOpenFlag) {
        std::printf("no se pudo abrir la base de prueba\n");
        return 1;
    }
    data::configuracion().gCantidadDecimales = QStringLiteral("2");
    // Fixed names keep the run independent of the machine's own; the bare side writes the same two
    // in its station text.
    inhouse::EstacionTrabajo::setNombresParaPruebas(QStringLiteral("BENCH"), QStringLiteral("bench"));
    creaComprobante();

    qint64 a = 0, d = 0;
    // One untimed run of each side, so that neither pays for a cold start in its measured rounds.
    conElPrograma(); // warm the caches and the translations
    conSentenciasDesnudas();
    const double ta = mejorDe(5, conElPrograma, a);
    const double td = mejorDe(5, conSentenciasDesnudas, d);
    std::printf("invoice of %d lines: print data %.1f ms (%lld rows), bare statements %.1f ms (%lld rows)\n", kLineas, ta,
                static_cast<long long>(a), td, static_cast<long long>(d));
    // Above 1 the program is slower than the bare engine: 30 ms against 20 ms prints 1.50.
    std::printf("ratio print data/bare: %.2f\n", ta / td);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Comes after the registered benchmarks, which still use the open connection, and before dbs
    // goes out of scope.
    data::resetBasesDeDatos();
    g_dbs = nullptr;
    return 0;
}
