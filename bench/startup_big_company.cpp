// bench-deps: agenda_app agenda_tasks agenda_accounts agenda_workorders agenda_news agenda_vouchers agenda_calendar agenda_reports agenda_messaging agenda_ui agenda_schema agenda_base agenda_demodb
// The program's start-up on a big demo company, as a user meets it: a fresh process started, the
// main window built, its start-up (connection, settings, login, schedules, the pages the user sees)
// and the window shown, up to the moment the event loop has nothing left to do. Against the replay
// of the reads that same start-up ran: every statement that answered rows, recorded on the data
// layer's connections with its bound values, prepared again on the engine on new connections and
// stepped to its end with each value read and thrown away, in the same process right after it.
// Five fresh processes; the ratio of the medians is printed first. Each process then goes on to both
// lists an operator finds loaded in the first minutes of a session (the work-order page shown and
// loaded, then the task page shown, which its first visit loads), and that time is printed too:
// start-up with both pages loaded.
//
//   AGENDA_BENCH_TAREAS=300000 build/bench/bench_startup_big_company   (100,000 tasks by default)
//
// AGENDA_BENCH_CARPETA keeps the generated company in a folder between runs (a folder holding a
// DEMO.db made by tools/demodb with today's date serves too); AGENDA_BENCH_VUELTAS=n
// runs only n start-ups in this process, without replay (for a profiler); AGENDA_BENCH_LECTURAS=file
// writes the recorded reads of the last start-up there, one statement a line.
#include "support/SinPantalla.h"
#include "BenchSupport.h"
#include "main/Instalacion.h"
#include "app/ConfigRegional.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/ScriptedDialogs.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/ado/sqlite/Extensions.h"
#include "ui/Iconos.h"
#include "app/PaginasMain.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Lectura {
    sqlite3* db;
    std::string sql; // with its bound values written in
};

bool g_graba = false;
std::vector<Lectura> g_lecturas;

// Each statement that answers rows and writes nothing, at the start of each of its runs; the
// statements a trigger runs are part of their own statement.
int traza(unsigned tipo, void*, void* p, void* x) {
    if (tipo != SQLITE_TRACE_STMT || !g_graba) return 0;
    auto* st = static_cast<sqlite3_stmt*>(p);
    const char* texto = static_cast<const char*>(x);
    if (texto && texto[0] == '-' && texto[1] == '-') return 0;
    if (sqlite3_column_count(st) == 0 || !sqlite3_stmt_readonly(st)) return 0;
    char* e = sqlite3_expanded_sql(st);
    if (e) g_lecturas.push_back({sqlite3_db_handle(st), e});
    sqlite3_free(e);
    return 0;
}

QString g_carpeta;

// Every piece of process-wide state the start-up reads put back, as at a new start.
void estadoInicial() {
    data::resetBasesDeDatos();
    data::resetSesion();
    data::resetConfiguracion();
    app::gFormatoFecha().clear();
    base::setDataDirForTests(g_carpeta);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, g_carpeta + QStringLiteral("/config"));
    app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=DEMO;@Usuario=ADMIN;@Password=ADMIN"));
    // A real start makes its pictures once; so does each measured start.
    ui::VaciaIconos();
}

using bench::hastaOcioso;

std::unique_ptr<app::frmMain> g_ventana;

// One start-up to an idle main window; answers its milliseconds.
double arranque() {
    g_ventana.reset();
    hastaOcioso();
    estadoInicial();
    g_lecturas.clear();
    g_graba = true;
    QElapsedTimer t;
    t.start();
    g_ventana = std::make_unique<app::frmMain>();
    agenda_main::EnlazaVentanaPrincipal(*g_ventana);
    g_ventana->Form_Load();
    g_ventana->setGeometry(0, 0, 1280, 800);
    g_ventana->showMaximized();
    hastaOcioso();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    g_graba = false;
    return ms;
}

// Both pages loaded after the idle window: the work-order page shown and its list loaded (unless
// the start loaded it already), then the task page shown, whose first visit loads its list.
void ambasPaginas() {
    g_ventana->Pestanas()->setCurrentIndex(app::pagina::OrdenesDeTrabajo);
    hastaOcioso();
    auto* ordenes = g_ventana->findChild<workorders::PaginaOrdenesTrabajo*>();
    if (ordenes && ordenes->Cargas == 0) ordenes->CargarListV();
    hastaOcioso();
    g_ventana->Pestanas()->setCurrentIndex(app::pagina::Tareas);
    hastaOcioso();
}

// The recorded reads once more in a plain step loop; answers the rows. Fresh: each on a new
// connection to the same file, opened as the data layer opens one (its collations, functions and
// cache settings), as a start-up meets its database; else on the start-up's own, warm connections.
qint64 repeticion(int* fallidas, bool nuevas) {
    qint64 filas = 0;
    std::map<sqlite3*, sqlite3*> conexiones;
    const auto conexion = [&](sqlite3* original) {
        if (!nuevas) return original;
        auto it = conexiones.find(original);
        if (it != conexiones.end()) return it->second;
        sqlite3* db = nullptr;
        sqlite3_open_v2(sqlite3_db_filename(original, "main"), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
        sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA mmap_size = 2147418112", nullptr, nullptr, nullptr);
        ado::sqlite::installExtensions(db);
        conexiones[original] = db;
        return db;
    };
    for (const Lectura& l : g_lecturas) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(conexion(l.db), l.sql.c_str(), -1, &st, nullptr) != SQLITE_OK || !st) {
            if (fallidas) ++*fallidas;
            continue;
        }
        filas += bench::recorreFilas(st);
        sqlite3_finalize(st);
    }
    for (auto& [original, db] : conexiones) sqlite3_close_v2(db);
    return filas;
}

// The tasks the company holds, counted on the file itself.
long long tareasDeLaEmpresa(const QString& carpeta) {
    sqlite3* db = nullptr;
    long long n = -1;
    const QByteArray archivo = (carpeta + QStringLiteral("/DEMO.db")).toLocal8Bit();
    if (sqlite3_open_v2(archivo.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // The company's columns are declared with the data layer's collation: without it the
        // statement cannot be prepared at all.
        ado::sqlite::installExtensions(db);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM V_MV_CPTETAREAS", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return n;
}

// A process started by the benchmark for one measured start-up: prints "ocioso" the moment its
// window is idle (where the parent stops its clock), then runs the replay and prints "listo" with
// the start-up's own milliseconds, the replay's milliseconds, the reads and rows, and the reads
// that failed.
int hijo() {
    g_carpeta = qEnvironmentVariable("AGENDA_BENCH_CARPETA");
    base::setDialogs(std::make_unique<base::ScriptedDialogs>());
    agenda_main::InstalaPrograma();
    data::DB_Dll::setAbreConexion([](ado::Connection& cn, const QString& cadena) {
        app::AbreConexionConEspera(cn, cadena);
        if (sqlite3* db = ado::sqlite::nativeHandle(cn)) sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &traza, nullptr);
    });
    const double ms = arranque();
    std::printf("ocioso\n");
    std::fflush(stdout);
    ambasPaginas();
    std::printf("paginas\n");
    std::fflush(stdout);
    int fallidas = 0;
    QElapsedTimer t;
    t.start();
    const qint64 filas = repeticion(&fallidas, true);
    const double r = double(t.nsecsElapsed()) / 1e6;
    std::printf("listo %.3f %.3f %zu %lld %d\n", ms, r, g_lecturas.size(), static_cast<long long>(filas), fallidas);
    std::fflush(stdout);
    const QString volcado = qEnvironmentVariable("AGENDA_BENCH_LECTURAS");
    if (!volcado.isEmpty()) {
        if (FILE* f = std::fopen(volcado.toLocal8Bit().constData(), "w")) {
            for (const Lectura& l : g_lecturas) std::fprintf(f, "%p\t%s\n", static_cast<void*>(l.db), l.sql.c_str());
            std::fclose(f);
        }
    }
    g_ventana.reset();
    data::resetBasesDeDatos();
    return fallidas == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    // The wall time of a fresh process starts before its first line: the measured process is a
    // child whose start the parent times up to the child's word that its window is idle.
    if (qEnvironmentVariableIsSet("AGENDA_BENCH_HIJO")) {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return hijo();
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // AGENDA_BENCH_CARPETA keeps the generated company between runs, for measuring the same big
    // company again without generating it anew.
    QTemporaryDir dir;
    int tareas = 0;
    bool generada = false;
    QElapsedTimer tg;
    tg.start();
    g_carpeta = bench::empresaGrande(dir.path(), &tareas, &generada);
    if (generada)
        std::printf("demo company with %d tasks dated around today written in %.1f s\n", tareas,
                    double(tg.elapsed()) / 1000.0);
    const int vueltas = qEnvironmentVariableIntValue("AGENDA_BENCH_VUELTAS");
    if (vueltas > 0) {
        base::setDialogs(std::make_unique<base::ScriptedDialogs>());
        agenda_main::InstalaPrograma();
        std::printf("first start-up (cold): %.1f ms\n", arranque());
        std::vector<double> solo;
        for (int i = 0; i < vueltas; ++i) solo.push_back(arranque());
        std::printf("%lld tasks: start-up to an idle main window %.1f ms (median of %d in one process, no replay)\n",
                    tareasDeLaEmpresa(g_carpeta),
                    bench::median(solo), vueltas);
        g_ventana.reset();
        data::resetBasesDeDatos();
        return 0;
    }
    std::vector<double> procesos, internos, repeticiones, conPaginas;
    size_t lecturas = 0;
    long long filas = 0;
    int fallidas = 0;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("AGENDA_BENCH_HIJO"), QStringLiteral("1"));
    env.insert(QStringLiteral("AGENDA_BENCH_CARPETA"), g_carpeta);
    for (int i = 0; i < 6; ++i) { // the first only warms the files and the disk cache
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        p.start(QCoreApplication::applicationFilePath(), {});
        QByteArray linea;
        double total = -1, paginas = -1;
        bool listo = false;
        // the clock stops at the word that the window is idle; the replay runs after it
        while (!listo && p.waitForReadyRead(120000)) {
            while (p.canReadLine()) {
                linea = p.readLine();
                if (linea.startsWith("ocioso")) total = double(t.nsecsElapsed()) / 1e6;
                if (linea.startsWith("paginas")) paginas = double(t.nsecsElapsed()) / 1e6;
                if (linea.startsWith("listo ")) {
                    listo = true;
                    break;
                }
            }
        }
        p.waitForFinished(120000);
        if (total < 0 || !listo) {
            std::fprintf(stderr, "the measured start-up did not finish\n");
            return 1;
        }
        const QList<QByteArray> campos = linea.trimmed().split(' ');
        if (i == 0 || campos.size() < 6) continue;
        procesos.push_back(total);
        conPaginas.push_back(paginas);
        internos.push_back(campos[1].toDouble());
        repeticiones.push_back(campos[2].toDouble());
        lecturas = size_t(campos[3].toULongLong());
        filas = campos[4].toLongLong();
        fallidas = campos[5].toInt();
    }
    const double a = bench::median(procesos), r = bench::median(repeticiones), in = bench::median(internos);
    const long long enLaEmpresa = tareasDeLaEmpresa(g_carpeta);
    std::printf("ratio %.2f: %lld tasks, a fresh process to an idle main window %.1f ms, the replay of its reads on new "
                "connections %.1f ms (medians of 5 processes)\n",
                a / r, enLaEmpresa, a, r);
    bench::imprimeCosteDeFallo();
    std::printf("start-up with both pages loaded (the order page shown and loaded, then the task page shown): %.1f ms "
                "(median of 5 processes)\n",
                bench::median(conPaginas));
    std::printf("of which the start-up inside the process (window built, loaded, shown, idle) %.1f ms; reads recorded: %zu "
                "statements, %lld rows%s\n",
                in, lecturas, filas, fallidas ? " (some could not be prepared again!)" : "");
    return 0;
}
