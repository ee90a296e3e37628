// bench-deps: agenda_ado
// Reading a 100,000-row list through the data layer against the bare engine doing the same work:
// prepare, step, every column into a QVariant of the column's type, kept row by row.
#include "platform/ado/Ado.h"
#include "platform/ado/DateText.h"
#include "platform/ado/sqlite/Extensions.h"
#include "base/Variant.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>

namespace {

constexpr int kRows = 100000;

QString g_file;
ado::ConnectionPtr g_cn;

void createDatabase() {
    g_cn = std::make_shared<ado::Connection>();
    g_cn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1;").arg(g_file));
    g_cn->Execute(QStringLiteral(
        "CREATE TABLE T (ID INT NOT NULL PRIMARY KEY, CODIGO VARCHAR(10), NOMBRE VARCHAR(50), DETALLE VARCHAR(100), "
        "IMPORTE MONEY, CANTIDAD INT, PRECIO FLOAT, FECHA DATETIME, ALTA DATETIME, ACTIVO BIT, OBS VARCHAR(200), NUMERO BIGINT)"));
    g_cn->BeginTrans();
    const QString insert = QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QDateTime base(QDate(2020, 1, 1), QTime(8, 0));
    for (int i = 0; i < kRows; ++i) {
        g_cn->Execute(insert, {i, QStringLiteral("C%1").arg(i % 5000), QStringLiteral("Cliente número %1").arg(i),
                               QStringLiteral("Detalle de la tarea %1 con un texto algo más largo").arg(i), i * 1.25, i % 97,
                               i / 7.0, base.addSecs(i * 600LL), i % 3 ? QVariant(base.addDays(i % 1000)) : base::Null(),
                               i % 2 == 0, i % 5 ? QVariant(QStringLiteral("observación")) : base::Null(), qint64(i) * 100000});
    }
    g_cn->CommitTrans();
}

// (a) the data layer
qint64 readWithRecordset() {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T"), g_cn);
    ado::Fields& f = rs.Fields();
    const int n = f.Count();
    qint64 check = 0;
    while (!rs.Eof()) {
        for (int c = 0; c < n; ++c) {
            const QVariant v = f.Item(c).Value();
            check += v.typeId();
        }
        rs.MoveNext();
    }
    return check;
}

// (b) the bare engine doing the same work
qint64 readBare() {
    sqlite3* db = ado::sqlite::nativeHandle(*g_cn);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM T", -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    enum Kind { Int, Double, Text, Date, Bool };
    std::vector<Kind> kinds(size_t(n), Text);
    for (int c = 0; c < n; ++c) {
        const QByteArray d = QByteArray(sqlite3_column_decltype(st, c)).toUpper();
        if (d.startsWith("INT") || d.startsWith("BIGINT")) kinds[size_t(c)] = Int;
        else if (d.startsWith("MONEY") || d.startsWith("FLOAT")) kinds[size_t(c)] = Double;
        else if (d.startsWith("DATETIME")) kinds[size_t(c)] = Date;
        else if (d.startsWith("BIT")) kinds[size_t(c)] = Bool;
    }
    const QVariant null = base::Null();
    std::vector<QVariant> cells;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                cells.push_back(null);
                continue;
            }
            switch (kinds[size_t(c)]) {
            case Int: cells.emplace_back(qint64(sqlite3_column_int64(st, c))); break;
            case Double: cells.emplace_back(sqlite3_column_double(st, c)); break;
            case Bool: cells.emplace_back(sqlite3_column_int(st, c) != 0); break;
            case Date: {
                ado::datetext::Parts p;
                ado::datetext::parseIso(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c), p);
                cells.emplace_back(ado::datetext::toDateTime(p));
                break;
            }
            case Text:
                cells.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                     sqlite3_column_bytes(st, c)));
                break;
            }
        }
    }
    sqlite3_finalize(st);
    qint64 check = 0;
    for (const QVariant& v : cells) check += v.typeId();
    return check;
}

double bestOf(int runs, qint64 (*f)(), qint64& check) {
    double best = 1e100;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        check = f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

void BM_RecordsetRead(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(readWithRecordset());
}
void BM_BareRead(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(readBare());
}
BENCHMARK(BM_RecordsetRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_file = dir.filePath(QStringLiteral("bench.db"));
    createDatabase();
    qint64 a = 0, b = 0;
    readWithRecordset(); // warm the page cache and the translation
    readBare();
    const double ta = bestOf(5, readWithRecordset, a);
    const double tb = bestOf(5, readBare, b);
    std::printf("rows %d x 12 columns: recordset %.1f ms, bare %.1f ms%s\n", kRows, ta, tb, a == b ? "" : " (checks differ!)");
    std::printf("ratio recordset/bare: %.2f\n", ta / tb);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_cn.reset();
    return 0;
}
