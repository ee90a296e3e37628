#pragma once
// Set-up shared by the benchmarks: the demo company written into a folder, the data layer's
// connection string for it, the best of a few timed runs, the median of five, and the yardstick of
// every read: the engine stepping through the same statement, each value read and dropped.
// Header-only, since every benchmark is one program built from its own source (see CMakeLists.txt).
#include "tools/demodb/DemoGenerator.h"
#include "platform/ado/DateText.h"
#include "platform/ado/sqlite/Translator.h"
#include "support/SentenciasMotor.h"
#include "CosteDePagina.h"
#include "base/Memoria.h"

#include <QAbstractEventDispatcher>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>
#include <QElapsedTimer>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// The program keeps the memory it frees (its start calls base::ConservaMemoriaLiberada): every
// benchmark runs under the same policy, the program's side and its baseline alike.
inline const bool kMemoriaComoElPrograma = (base::ConservaMemoriaLiberada(), true);

// The best of `runs` runs of f, in milliseconds: the least disturbed by the rest of the machine.
template <typename F>
double bestOf(int runs, F&& f) {
    double best = 1e100;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Milliseconds one run of f takes.
template <typename F>
double msOf(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The median of timed runs: the figure the speed goals are stated in. Runs of the two sides of a
// ratio taken in turn, so that the rest of the machine weighs on both alike.
inline double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}

// The median of five runs of f, in milliseconds (one run first, untimed, to warm the caches).
template <typename F>
double medianOf5(F&& f) {
    f();
    std::vector<double> t;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t.push_back(double(e.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[2];
}

// The medians of five runs of a and of b, in milliseconds, timed in turns (a, b, a, b...) so that
// both meet the same load of the machine; one untimed run of each first.
struct Medianas {
    double a = 0, b = 0;
};
// `entre` runs untimed before every run: what the program does between two actions (the event
// loop's turn after a window is painted, say).
template <typename A, typename B, typename E>
Medianas medianasAlternas(A&& a, B&& b, E&& entre) {
    entre();
    a();
    entre();
    b();
    std::vector<double> ta, tb;
    auto mide = [&entre](auto& f) {
        entre();
        QElapsedTimer e;
        e.start();
        f();
        return double(e.nsecsElapsed()) / 1e6;
    };
    for (int i = 0; i < 5; ++i) {
        ta.push_back(mide(a));
        tb.push_back(mide(b));
    }
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    return {ta[2], tb[2]};
}
template <typename A, typename B>
Medianas medianasAlternas(A&& a, B&& b) {
    return medianasAlternas(a, b, [] {});
}

inline volatile std::uint64_t g_sumidero = 0;

// The plain engine: the rows of a prepared statement stepped through, the value of each column read
// as the engine holds it and dropped. Answers the rows read; the statement is left reset.
inline qint64 recorreFilas(sqlite3_stmt* st) {
    const int n = sqlite3_column_count(st);
    qint64 filas = 0;
    std::uint64_t suma = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++filas;
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: suma += std::uint64_t(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: suma += std::uint64_t(sqlite3_column_double(st, c)); break;
            case SQLITE_NULL: break;
            case SQLITE_BLOB:
                suma += std::uintptr_t(sqlite3_column_blob(st, c)) + std::uint64_t(sqlite3_column_bytes(st, c));
                break;
            default: suma += std::uintptr_t(sqlite3_column_text(st, c)) + std::uint64_t(sqlite3_column_bytes(st, c));
            }
        }
    }
    sqlite3_reset(st);
    g_sumidero = suma;
    return filas;
}

// Binds the values of a statement's marks as the data layer binds them (dates as ISO text).
inline void enlaza(sqlite3_stmt* st, const QVariantList& valores) { testsupport::enlazaValores(st, valores); }

// A statement the engine runs as written (already in its dialect); null, with the engine's message
// on the error output, when it refuses it.
inline sqlite3_stmt* prepara(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.constData(), sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

// The plain step loop of one statement from its text: prepared, bound, stepped through, finalized.
inline qint64 pasoSimple(sqlite3* db, const QByteArray& sql, const QVariantList& valores = {}) {
    sqlite3_stmt* st = prepara(db, sql);
    if (!st) return -1;
    enlaza(st, valores);
    const qint64 filas = recorreFilas(st);
    sqlite3_finalize(st);
    return filas;
}

// The reads a path runs on a connection, as a baseline that does the same reading: every statement
// that answers rows and writes nothing, recorded (with its bound values written in) while the path
// runs once, then prepared once on the same connection and stepped through with each value read.
class LecturasDe {
public:
    LecturasDe() = default;
    LecturasDe(const LecturasDe&) = delete;
    LecturasDe& operator=(const LecturasDe&) = delete;
    ~LecturasDe() { suelta(); }

    template <typename F>
    void graba(sqlite3* db, F&& f) {
        suelta();
        m_db = db;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &traza, this);
        f();
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
        for (const std::string& sql : m_textos) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && st) m_sentencias.push_back(st);
            else {
                std::fprintf(stderr, "read not prepared again: %s\n", sql.c_str());
                sqlite3_finalize(st);
            }
        }
    }
    // The recorded reads once more; answers the rows.
    qint64 repite() const {
        qint64 filas = 0;
        for (sqlite3_stmt* st : m_sentencias) filas += recorreFilas(st);
        return filas;
    }
    size_t cuantas() const { return m_sentencias.size(); }

private:
    static int traza(unsigned tipo, void* yo, void* p, void* x) {
        auto* self = static_cast<LecturasDe*>(yo);
        auto* st = static_cast<sqlite3_stmt*>(p);
        const char* texto = static_cast<const char*>(x);
        if (tipo != SQLITE_TRACE_STMT || (texto && texto[0] == '-' && texto[1] == '-')) return 0;
        if (sqlite3_column_count(st) == 0 || !sqlite3_stmt_readonly(st)) return 0;
        if (char* e = sqlite3_expanded_sql(st)) {
            self->m_textos.emplace_back(e);
            sqlite3_free(e);
        }
        return 0;
    }
    void suelta() {
        for (sqlite3_stmt* st : m_sentencias) sqlite3_finalize(st);
        m_sentencias.clear();
        m_textos.clear();
    }
    sqlite3* m_db = nullptr;
    std::vector<std::string> m_textos;
    std::vector<sqlite3_stmt*> m_sentencias;
};

// Runs the event loop until it would wait for something to happen, `pasadas` times (what one pass
// queued for a later turn runs on the next).
inline void hastaOcioso(int pasadas = 1) {
    for (int i = 0; i < pasadas; ++i) {
        QEventLoop bucle;
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &bucle,
                         [&bucle] { bucle.quit(); });
        QTimer::singleShot(0, &bucle, [] {}); // the loop's first pass runs even when nothing is queued
        bucle.exec();
    }
}

// The text the engine runs for a statement as the program writes it (its first statement).
inline QByteArray traducida(const QString& sql) {
    const auto p = ado::sqlite::translate(sql);
    const auto todas = ado::sqlite::statementsOf(*p);
    return todas.empty() ? QByteArray() : todas.front()->sql.toUtf8();
}

// Writes the demo company with `tasks` tasks into `folder`, on a fixed "today" so that every run
// measures the same rows; answers the company database's file.
inline QString demoCompany(const QString& folder, int tasks) {
    demodb::Options o;
    o.outDir = folder;
    o.tasks = tasks;
    o.today = QDate(2026, 3, 5);
    return demodb::Generate(o).companyFile;
}

// The big company a benchmark of the whole program measures: AGENDA_BENCH_TAREAS tasks (100,000
// when not given), dated around the day it runs as an office's company is. AGENDA_BENCH_CARPETA
// names a folder that keeps it between runs (written when it holds none); otherwise it goes into
// `tmp`. Answers the folder; `tareas` gets the count asked, `generada` whether it was written now.
inline QString empresaGrande(const QString& tmp, int* tareas = nullptr, bool* generada = nullptr) {
    bool ok = false;
    int n = qEnvironmentVariableIntValue("AGENDA_BENCH_TAREAS", &ok);
    if (!ok || n <= 0) n = 100000;
    if (tareas) *tareas = n;
    const QString guardada = qEnvironmentVariable("AGENDA_BENCH_CARPETA");
    const QString carpeta = guardada.isEmpty() ? tmp : guardada;
    const bool escribe = guardada.isEmpty() || !QFileInfo::exists(guardada + QStringLiteral("/DEMO.db"));
    if (generada) *generada = escribe;
    if (escribe) {
        QDir().mkpath(carpeta);
        demodb::Options o;
        o.outDir = carpeta;
        o.tasks = n;
        o.today = QDate::currentDate();
        demodb::Generate(o);
    }
    return carpeta;
}

// The connection string the program gives the data layer for a company file on the embedded engine.
inline QString layerConnectionString(const QString& file) {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1;").arg(file);
}

} // namespace bench
