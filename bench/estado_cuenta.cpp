// bench-deps: agenda_accounts agenda_schema
// The analytic statement of one customer with 10,000 open invoices (a third of them partly paid),
// built the way the statement mailing builds it: the work table reset, the account list, the open
// items from QZ_RP_ANALITICOCTACTE copied row by row, the balance at the end date and the cheques
// not yet due. Against the bare engine running the same statements (the open-items query read in
// its own step loop and each row written by one prepared insert, in one transaction), in the same
// run.
#include "support/AbreEmbebida.h"
#include "support/SinPantalla.h"
#include "MotorBench.h"
#include "BenchSupport.h"
#include "accounts/EstadoCuenta.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "schema/Fixtures.h"
#include "schema/Procedures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>
#include <memory>

namespace {

// Builds the analytic statement of one account in two ways over the same data: programa goes
// through the accounts module, desnudo runs hand-written SQL on the raw handle. filasClave counts
// the rows each leaves in AUX_MAYORES under one workstation key, and main flags a difference
// before comparing times. The data has to be created before the program connects, because both
// paths use the database owned by g_dbs. BENCH_COMPROBANTES changes the number of invoices; text
// that is not a number gives 0.
const int kComprobantes =
    qEnvironmentVariableIsSet("BENCH_COMPROBANTES") ? qEnvironmentVariableIntValue("BENCH_COMPROBANTES") : 10000;
// Used as both ends of the account range, so one account is reported. creaDatos does not add it to
// MA_CUENTAS; the fixture has to supply it for the steps that read that table to find a row.
const char* kCuenta = "1120100001";
const char* kClave = "PC1|ADMIN";

std::unique_ptr<schema::TestDatabases> g_dbs;

// Writes each invoice twice, as a voucher and as a debit entry. Every third one also gets a
// payment, again in two places: the application that links it to the invoice and a credit entry.
// Both sides must agree, because the open items and the account balance are read from different
// tables.
void creaDatos() {
    g_dbs = std::make_unique<schema::TestDatabases>();
    sqlite3* db = g_dbs->company();
    bench::ejecuta(db, "DELETE FROM V_MV_CPTE; DELETE FROM MV_ASIENTOS; DELETE FROM MV_APLICACION; DELETE FROM MV_CHEQUES");
    bench::ejecuta(db, "BEGIN");
    sqlite3_stmt* cpte = nullptr;
    sqlite3_stmt* asi = nullptr;
    sqlite3_stmt* apl = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
                       "IMPORTE, VENCIMIENTO, IDVENDEDOR, UNEGOCIO, MONEDA) VALUES ('FC', ?, 0, '0001', ?, 'A', ?, ?, ?, "
                       "?, '   1', '   1', '   1')",
                       -1, &cpte, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, DETALLE, IMPORTE, "
                       "[DEBE-HABER], VENCIMIENTO, IdVendedor, UNEGOCIO) VALUES (?, '0001', ?, ?, ?, ?, 'FACTURA', ?, ?, "
                       "?, '   1', '   1')",
                       -1, &asi, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, SUCURSAL, NUMERO, LETRA, CUENTA, TCO_ORIGEN, "
                       "IDCOMPROBANTE_ORIGEN, IMPORTE) VALUES ('CB', ?, '0001', ?, 'X', ?, 'FC', ?, ?)",
                       -1, &apl, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the bytes. Many arguments are temporaries, such as the
    // one made from "FC", and are gone when the call returns, before the statement is stepped.
    auto texto = [](sqlite3_stmt* s, int i, const QByteArray& v) {
        sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    };
    const QDate inicio(2020, 1, 1);
    for (int i = 0; i < kComprobantes; ++i) {
        const QByteArray numero = QByteArray::number(i + 1).rightJustified(8, '0');
        const QByteArray id = "0001" + numero + "A";
        // Dates repeat after 2000 days, so they run from 1 January 2020 to 22 June 2025 whatever
        // the number of invoices, inside the range both paths ask for.
        const QDate d = inicio.addDays(i % 2000);
        const QByteArray fecha = d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
        const QByteArray vto = d.addDays(30).toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
        // Amounts go from 1000 to 1976, so a payment of 400 leaves 600 to 1576 and no paid invoice
        // drops out of the open items.
        const double importe = 1000.0 + (i % 977);
        texto(cpte, 1, id);
        texto(cpte, 2, numero);
        texto(cpte, 3, fecha);
        texto(cpte, 4, kCuenta);
        sqlite3_bind_double(cpte, 5, importe);
        texto(cpte, 6, vto);
        sqlite3_step(cpte);
        sqlite3_reset(cpte);
        texto(asi, 1, "FC");
        texto(asi, 2, numero);
        texto(asi, 3, "A");
        texto(asi, 4, fecha);
        texto(asi, 5, kCuenta);
        sqlite3_bind_double(asi, 6, importe);
        texto(asi, 7, "D");
        texto(asi, 8, vto);
        sqlite3_step(asi);
        sqlite3_reset(asi);
        if (i % 3 == 0) {
            texto(apl, 1, "0001" + numero + "X");
            texto(apl, 2, numero);
            texto(apl, 3, kCuenta);
            // The origin is the invoice's own id, ending in A, while the payment's id ends in X.
            // For i = 0 they are 000100000001A and 000100000001X.
            texto(apl, 4, id);
            sqlite3_bind_double(apl, 5, 400);
            sqlite3_step(apl);
            sqlite3_reset(apl);
            texto(asi, 1, "CB");
            texto(asi, 2, numero);
            texto(asi, 3, "X");
            texto(asi, 4, fecha);
            texto(asi, 5, kCuenta);
            sqlite3_bind_double(asi, 6, 400);
            texto(asi, 7, "H");
            // sqlite3_reset keeps the bound values, so without this the credit entry would take
            // over the due date of the invoice's debit entry.
            sqlite3_bind_null(asi, 8);
            sqlite3_step(asi);
            sqlite3_reset(asi);
        }
    }
    // One cheque a week from 1 January 2026. Those from i = 24 (18 June) on fall after the 15 June
    // cutoff in desnudo: 26 cheques, 3900 in all.
    for (int i = 0; i < 50; ++i)
        bench::ejecuta(
            db, QStringLiteral("INSERT INTO MV_CHEQUES (Tipo, Cuenta, CuentaOrigen, fecha, vencimiento, Importe, Estado, "
                               "UNEGOCIO) VALUES ('R', '1110300001', '%1', '2026-01-01 00:00:00', '%2', 150, 'C', '   1')")
                    .arg(QString::fromLatin1(kCuenta),
                         QDate(2026, 1, 1).addDays(i * 7).toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
                    .toUtf8()
                    .constData());
    sqlite3_finalize(cpte);
    sqlite3_finalize(asi);
    sqlite3_finalize(apl);
    bench::ejecuta(db, "COMMIT");
}

// Needs g_dbs, so it runs after creaDatos. The session gets the same key that desnudo binds as ?2
// and filasClave counts by.
void conecta() {
    schema::RegisterProcedures();
    data::sesion().gSeccionEstacion = QString::fromLatin1(kClave);
    testsupport::abreEmbebida(g_dbs->companyDatabase(), QStringLiteral("ADMIN"), false);
}

// The program's path.
qint64 programa() {
    accounts::ParametrosCtaCte p;
    // These dates are repeated as literals in kAbiertos and in the balance statements of desnudo;
    // change them together or the two paths report different periods.
    p.FechaDesde = QStringLiteral("01/01/1980");
    p.FechaHasta = QStringLiteral("31/12/2050");
    p.CuentaDesde = p.CuentaHasta = QString::fromLatin1(kCuenta);
    p.Tipo = accounts::CtaCteAnalitico;
    p.IncluyeProforma = true;
    p.DetalleAplicaciones = true;
    // With BENCH_PASOS set, each progress call prints the time since this run began. The timer is
    // static, so the lambda can use it without a capture. The printing is part of the measured
    // time.
    if (qEnvironmentVariableIsSet("BENCH_PASOS")) {
        static QElapsedTimer t;
        t.start();
        p.MostrarProgreso = true;
        p.Progreso = [](const QString&, const QString& l2, const QString&) {
            std::printf("  %s at %lld ms\n", qPrintable(l2), static_cast<long long>(t.elapsed()));
        };
    }
    accounts::GeneraAuxiliarCtaCte(p);
    return p.HuboError ? -1 : 1;
}

// The same statements on the bare engine.
const char* kAbiertos =
    "SELECT V.CUENTA, V.FECHA, V.TC, V.SUCURSAL, V.NUMERO, V.LETRA, 'D', V.IMPORTE, V.SALDO, V.IDVENDEDOR, "
    "V.Vencimiento, T.DESCRIPCION, V.UNEGOCIO FROM VE_CPTES_SALDOS_UNEG V LEFT JOIN V_TA_CPTE T ON T.CODIGO = V.TC "
    "AND T.TALONARIO = 1 WHERE V.CUENTA >= ?1 AND V.CUENTA <= ?1 AND V.FECHA >= '1980-01-01 00:00:00' AND V.FECHA <= "
    "'2050-12-31 23:59:59' AND V.SALDO > 0.005 "
    "UNION ALL SELECT V.CUENTA, V.FECHA, V.TC, V.SUCURSAL, V.NUMERO, V.LETRA, 'H', -V.SALDO, -V.SALDO, V.IDVENDEDOR, "
    "NULL, T.DESCRIPCION, V.UNEGOCIO FROM VE_CPTES_CREDITOS_PENDIENTES V LEFT JOIN V_TA_CPTE T ON T.CODIGO = V.TC AND "
    "T.TALONARIO = 1 WHERE V.CUENTA >= ?1 AND V.CUENTA <= ?1 AND V.SALDO > 0.005 "
    "UNION ALL SELECT V.CUENTA, V.FECHA, V.TC, V.SUCURSAL, V.NUMERO, V.LETRA, 'H', -V.IMPORTE, -V.SALDO, NULL, "
    "V.Vencimiento, T.DESCRIPCION, V.UNEGOCIO FROM CO_CPTES_SALDOS_UNEG V LEFT JOIN V_TA_CPTE T ON T.CODIGO = V.TC AND "
    "T.TALONARIO = 1 WHERE V.CUENTA >= ?1 AND V.CUENTA <= ?1 AND V.SALDO > 0.005 ORDER BY 1, 2, 3, 5";

// Runs the steps in the order they depend on: clear the key's rows, copy the open items, add an
// account row, work out its balance, spread that balance over the items, then add the cheques.
// Returns the number of open items copied, without the account row.
qint64 desnudo() {
    sqlite3* db = g_dbs->company();
    QElapsedTimer reloj;
    reloj.start();
    auto corre = [&](const char* sql) {
        if (qEnvironmentVariableIsSet("BENCH_PASOS"))
            std::printf("  bare %.40s at %lld ms\n", sql, static_cast<long long>(reloj.elapsed()));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        // Both values are bound whatever the statement uses. Where it has no such parameter the
        // bind only returns an error code, which is ignored here, so one helper serves them all.
        sqlite3_bind_text(st, 1, kCuenta, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, kClave, -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
    };
    // Clearing first keeps repeated runs equal; otherwise each run would add its rows to those of
    // the one before.
    corre("DELETE FROM AUX_MAYORES WHERE USUARIO = ?2");
    corre("DELETE FROM AUX_TMP WHERE USUARIO = ?2");
    corre("INSERT INTO AUX_TMP (USUARIO, Cuenta) SELECT ?2, CODIGO FROM MA_CUENTAS WHERE CODIGO >= ?1 AND CODIGO <= ?1");
    sqlite3_stmt* sel = nullptr;
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, kAbiertos, -1, &sel, nullptr);
    sqlite3_bind_text(sel, 1, kCuenta, -1, SQLITE_STATIC);
    sqlite3_prepare_v2(db,
                       "INSERT INTO AUX_MAYORES (Cuenta, Fecha, TC, Sucursal, Numero, Letra, [IMPORTE-DEBE], "
                       "[IMPORTE-HABER], SALDO_PARCIAL, IdVendedor, Vencimiento, Detalle, USUARIO, unegocio) VALUES "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &ins, nullptr);
    // One transaction for the whole copy, so the rows share a single commit. IMMEDIATE takes the
    // write lock at the start rather than at the first insert.
    bench::ejecuta(db, "BEGIN IMMEDIATE");
    qint64 filas = 0;

    while (sqlite3_step(sel) == SQLITE_ROW) {
        const bool debe = sqlite3_column_text(sel, 6)[0] == 'D';
        const double importe = sqlite3_column_double(sel, 7);
        const double saldo = sqlite3_column_double(sel, 8);
        // Columns count from 0 and parameters from 1. The first six are copied with their type
        // unchanged; column 6, the D or H mark, is not stored, so the later positions no longer
        // line up.
        for (int c = 0; c < 6; ++c) sqlite3_bind_value(ins, c + 1, sqlite3_column_value(sel, c));
        // The balance's side gets the full amount and the other side the part already settled. An
        // invoice of 1000 with 600 open gives debit 1000 and credit |1000 - 600| = 400; a credit
        // of -500 wholly pending gives debit 0 and credit 500.
        sqlite3_bind_double(ins, 7, std::fabs(debe ? importe : importe - saldo));
        sqlite3_bind_double(ins, 8, std::fabs(debe ? importe - saldo : importe));
        sqlite3_bind_double(ins, 9, saldo);
        sqlite3_bind_value(ins, 10, sqlite3_column_value(sel, 9));
        sqlite3_bind_value(ins, 11, sqlite3_column_value(sel, 10));
        sqlite3_bind_value(ins, 12, sqlite3_column_value(sel, 11));
        sqlite3_bind_text(ins, 13, kClave, -1, SQLITE_STATIC);
        sqlite3_bind_value(ins, 14, sqlite3_column_value(sel, 12));
        sqlite3_step(ins);
        sqlite3_reset(ins);
        ++filas;
    }
    bench::ejecuta(db, "COMMIT");
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
    corre("SELECT CUENTA FROM MV_ASIENTOS WHERE FECHA > '2050-12-31 00:00:00' LIMIT 1");
    // This row leaves TC null, which is how the updates below tell the account row from the item
    // rows.
    corre("INSERT INTO AUX_MAYORES (CUENTA, SALDO_ACTUAL, USUARIO) SELECT CODIGO, 0, ?2 FROM MA_CUENTAS WHERE TITULO = 0 "
          "AND CODIGO >= ?1 AND CODIGO <= ?1");
    corre("UPDATE AUX_MAYORES SET SALDO_ACTUAL = IFNULL((SELECT SUM(CASE WHEN M.[DEBE-HABER] = 'D' THEN M.IMPORTE "
          "WHEN M.[DEBE-HABER] = 'H' THEN -M.IMPORTE ELSE 0 END) FROM MV_ASIENTOS M WHERE M.EsResumen = 0 AND M.FECHA <= "
          "'2050-12-31 00:00:00' AND M.CUENTA = AUX_MAYORES.CUENTA), 0) WHERE USUARIO = ?2 AND TC IS NULL");
    // Copies the account row's balance to its items, so it has to follow the update that computes
    // it; run earlier, it would spread the initial 0.
    corre("UPDATE AUX_MAYORES SET SALDO_ACTUAL = IFNULL((SELECT MAX(B.SALDO_ACTUAL) FROM AUX_MAYORES B WHERE B.USUARIO = "
          "?2 AND B.Cuenta = AUX_MAYORES.Cuenta AND B.TC IS NULL), 0) WHERE USUARIO = ?2 AND TC IS NOT NULL");
    corre("UPDATE AUX_MAYORES SET SALDO_ANTERIOR = (SELECT IFNULL(SUM(C.Importe), 0) FROM V_ChequesRecibidos C WHERE "
          "C.CuentaOrigen = AUX_MAYORES.CUENTA AND C.Vencimiento > '2026-06-15 00:00:00') WHERE USUARIO = ?2");
    return filas;
}

// Counts the account row too, so after desnudo it exceeds that function's return value by the
// account rows added. The key is written out in the SQL and must match kClave.
qint64 filasClave() {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(g_dbs->company(), "SELECT COUNT(*), SUM(SALDO_PARCIAL) FROM AUX_MAYORES WHERE USUARIO = 'PC1|ADMIN'",
                       -1, &st, nullptr);
    sqlite3_step(st);
    const qint64 n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

void BM_EstadoCuentaAnalitico(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(programa());
}
void BM_SentenciasDesnudas(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(desnudo());
}
BENCHMARK(BM_EstadoCuentaAnalitico)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SentenciasDesnudas)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    creaDatos();
    conecta();
    programa(); // warm the page cache and the translation
    // Has to be read before desnudo runs, since that deletes the rows of the same key and writes
    // its own.
    const qint64 nProg = filasClave();
    desnudo();
    const qint64 nBare = filasClave();
    const double tp = bench::bestOf(5, [&] { programa(); });
    const double tb = bench::bestOf(5, [&] { desnudo(); });
    std::printf("%d vouchers: analytic statement %.1f ms, bare statements %.1f ms%s\n", kComprobantes, tp, tb,
                nProg == nBare ? "" : " (row counts differ!)");
    std::printf("rows of the workstation: %lld; ratio statement/bare: %.2f\n", static_cast<long long>(nProg), tp / tb);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Comes before g_dbs is released, as the connection opened in conecta works on a database that
    // g_dbs owns.
    data::resetBasesDeDatos();
    g_dbs.reset();
    return 0;
}
