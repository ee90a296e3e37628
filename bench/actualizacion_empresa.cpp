// bench-deps: agenda_app agenda_tasks agenda_accounts agenda_workorders agenda_news agenda_vouchers agenda_calendar agenda_reports agenda_messaging agenda_ui agenda_schema agenda_base agenda_demodb
// The upgrade of a big company file of the
// version before script 230, as a user meets it: the program started on it (the main window built, its start-up with the
// upgrade under the progress sign, the window shown) up to the moment the event loop has nothing left to do. Against, in the
// same run: `cp` of the same file, and the scripts' statements the file lacks run bare on a copy of
// it (one transaction on a plain connection, committed, the connection closed). The goal: at most
// the larger of 4 times `cp` and the bare scripts plus 1.5 times `cp`. The progress sign's paints
// are recorded: the first one and the longest time between two while the upgrade runs.
//
//   AGENDA_BENCH_DATOS=/work/benchdata/118 AGENDA_BENCH_TAREAS=1000000 taskset -c 5 build/bench/bench_actualizacion_empresa
//
// AGENDA_BENCH_DATOS keeps the old-version file (VIEJA.db, made once: the demo generated and taken
// back to the form the scripts up to 225 make, without what the later ones made nor their record);
// AGENDA_BENCH_VUELTAS=n measures n rounds (3 unless said), each side's median printed;
// AGENDA_BENCH_SOLO=programa only the program's side (QT_LOGGING_RULES=agenda.schema.info=true prints
// what each step of the upgrade took).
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
#include "schema/FormaAnterior.h"
#include "schema/SqliteUtil.h"
#include "ui/Dll_Display.h"
#include "ui/Iconos.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include <QLabel>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString g_datos;

QString vieja() { return g_datos + QStringLiteral("/VIEJA.db"); }
QString carpetaDeVuelta() { return g_datos + QStringLiteral("/vuelta"); }

int numeroDe(const QString& script) {
    static const QRegularExpression re(QStringLiteral("/(\\d+)_"));
    const auto m = re.match(script);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QByteArray textoDe(const QString& script) {
    QFile f(QStringLiteral(":/schema/") + script);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file of the version before script 230, made once.
void hazVieja(int tareas) {
    const QString gen = g_datos + QStringLiteral("/generada");
    QDir().mkpath(gen);
    QElapsedTimer t;
    t.start();
    // A demo already written there (by tools/demodb: --out <folder>/generada --fecha 05/03/2026) serves.
    demodb::Result res;
    res.companyFile = gen + QStringLiteral("/DEMO.db");
    res.statisticsFile = gen + QStringLiteral("/QZ_ESTADISTICAS.db");
    if (!QFileInfo::exists(res.companyFile) || !QFileInfo::exists(res.statisticsFile)) {
        demodb::Options o;
        o.outDir = gen;
        o.tasks = tareas;
        o.today = QDate(2026, 3, 5);
        o.force = true;
        res = demodb::Generate(o);
        std::printf("demo company with %d tasks written in %.1f s\n", tareas, double(t.elapsed()) / 1000.0);
    }
    // The form of that version: a file made with the scripts up to 225 alone.
    const QString forma = g_datos + QStringLiteral("/FORMA225.db");
    QFile::remove(forma);
    {
        sqlite3* f = schema::sqlite::open(forma, true, true);
        schema::EnsureExtensions(f);
        for (const QString& s : schema::Scripts(schema::Database::Company))
            if (numeroDe(s) <= 225) schema::sqlite::exec(f, textoDe(s));
        schema::sqlite::close(f);
    }
    // The demo taken back to it: what the later scripts made is taken out (their tables, indexes,
    // triggers and columns), and so is their record.
    const QString tmp = vieja() + QStringLiteral(".tmp");
    QFile::remove(tmp);
    QFile::copy(res.companyFile, tmp); // the generated demo stays, should this be cut
    sqlite3* db = schema::sqlite::open(tmp, false, true);
    schema::EnsureExtensions(db);
    schema::VuelveALaForma(db, forma, 225);
    schema::sqlite::exec(db, "PRAGMA journal_mode = WAL");
    schema::sqlite::close(db);
    QFile::remove(forma);
    QFile::rename(tmp, vieja());
    QFile::remove(g_datos + QStringLiteral("/QZ_ESTADISTICAS.db"));
    QFile::copy(res.statisticsFile, g_datos + QStringLiteral("/QZ_ESTADISTICAS.db"));
    QFile::remove(res.companyFile);
    std::printf("file of the version before script 230 made in %.1f s in all: %s (%.2f GB)\n", double(t.elapsed()) / 1000.0,
                qPrintable(vieja()), double(QFileInfo(vieja()).size()) / 1e9);
}

// `cp` of the file, as the system's program does it; answers its milliseconds.
double copiaConCp(const QString& destino) {
    QFile::remove(destino);
    QElapsedTimer t;
    t.start();
    const int rc = QProcess::execute(QStringLiteral("cp"), {vieja(), destino});
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (rc != 0) std::fprintf(stderr, "cp failed\n");
    return ms;
}

void borra(const QString& ruta) {
    for (const QString& sufijo : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(ruta + sufijo);
}

// The statements of the scripts the file lacks, run bare on a copy of it: one transaction on a
// plain connection (the engine's functions and collation, which the statements use), committed, and
// the connection closed, which folds the engine's log into the file.
double scriptsDesnudos() {
    const QString copia = carpetaDeVuelta() + QStringLiteral("/DESNUDA.db");
    borra(copia);
    QProcess::execute(QStringLiteral("cp"), {vieja(), copia});
    QStringList faltan;
    {
        sqlite3* db = schema::sqlite::open(copia, false);
        schema::EnsureExtensions(db);
        const QStringList hechos = schema::AppliedScripts(db);
        schema::sqlite::close(db);
        for (const QString& s : schema::Scripts(schema::Database::Company))
            if (!hechos.contains(s, Qt::CaseInsensitive)) faltan << s;
    }
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(copia).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    ado::sqlite::installExtensions(db);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const QString& s : faltan) {
        const QByteArray texto = textoDe(s);
        // Statement by statement, as the engine reads them: a column a script completes that the file
        // has already is refused by the engine itself, changing nothing, and the rest goes on.
        QByteArray uno;
        for (const char c : texto) {
            uno += c;
            if (c != ';' || !sqlite3_complete(uno.constData())) continue;
            char* error = nullptr;
            if (sqlite3_exec(db, uno.constData(), nullptr, nullptr, &error) != SQLITE_OK && error &&
                !QByteArray(error).contains("duplicate column"))
                std::fprintf(stderr, "%s: %s\n", qPrintable(s), error);
            sqlite3_free(error);
            uno.clear();
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    borra(copia);
    return ms;
}

// The progress sign's paints, as the window system delivered them.
class Pinturas : public QObject {
public:
    std::vector<qint64> ns;
    QStringList lineas; // what the sign showed at each paint
    qint64 cierre = -1;
    QElapsedTimer reloj;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (auto* cartel = qobject_cast<ui::Lbf_CtrlDisplay*>(o)) {
            if (e->type() == QEvent::Paint) {
                ns.push_back(reloj.nsecsElapsed());
                lineas << cartel->LblCtrol(0)->text() + QStringLiteral(" / ") + cartel->LblCtrol(1)->text();
            }
            if (e->type() == QEvent::Hide) cierre = reloj.nsecsElapsed();
        }
        return false;
    }
};

struct Programa {
    double ms = 0;
    double primera = -1; // the sign's first paint, from the start
    double mayorHueco = -1; // the longest time without a paint while the sign showed
    size_t pinturas = 0;
    bool actualizada = false;
    QString huecoEn; // where the longest time without a paint was
};

Programa arranqueConActualizacion() {
    const QString carpeta = carpetaDeVuelta();
    const QString demo = carpeta + QStringLiteral("/DEMO.db");
    for (const QString& n : QDir(carpeta).entryList({QStringLiteral("DEMO.db*")}, QDir::Files | QDir::Hidden))
        QFile::remove(carpeta + QLatin1Char('/') + n);
    QProcess::execute(QStringLiteral("cp"), {vieja(), demo});
    data::resetBasesDeDatos();
    data::resetSesion();
    data::resetConfiguracion();
    app::gFormatoFecha().clear();
    base::setDataDirForTests(carpeta);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, carpeta + QStringLiteral("/config"));
    app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=DEMO;@Usuario=ADMIN;@Password=ADMIN"));
    ui::VaciaIconos();
    auto* dialogos = new base::ScriptedDialogs;
    base::setDialogs(std::unique_ptr<base::Dialogs>(dialogos));
    bench::hastaOcioso();
    Pinturas p;
    qApp->installEventFilter(&p);
    Programa r;
    p.reloj.start();
    {
        auto ventana = std::make_unique<app::frmMain>();
        agenda_main::EnlazaVentanaPrincipal(*ventana);
        ventana->Form_Load();
        ventana->setGeometry(0, 0, 1280, 800);
        ventana->showMaximized();
        bench::hastaOcioso();
        r.ms = double(p.reloj.nsecsElapsed()) / 1e6;
        for (const auto& q : dialogos->questions())
            r.actualizada = r.actualizada || q.prompt.contains(QStringLiteral("se actualizó"));
        if (!r.actualizada)
            for (const auto& q : dialogos->questions()) std::fprintf(stderr, "said: %s\n", qPrintable(q.prompt));
        ventana.reset();
    }
    qApp->removeEventFilter(&p);
    // The process-wide components keep the company's connection after the window: let go of it
    // now, or the next round's start would close the last handle of this round's file, deleted by
    // then, and wait for the system to free its gigabytes.
    inhouse::impresionReportes().setConexion(nullptr);
    inhouse::gConsultaCodigos().setConexion(nullptr);
    data::resetBasesDeDatos();
    r.pinturas = p.ns.size();
    if (!p.ns.empty()) {
        r.primera = double(p.ns.front()) / 1e6;
        qint64 hueco = 0;
        size_t donde = 0;
        for (size_t i = 1; i < p.ns.size(); ++i)
            if (p.ns[i] - p.ns[i - 1] > hueco) {
                hueco = p.ns[i] - p.ns[i - 1];
                donde = i;
            }
        if (donde > 0)
            r.huecoEn = QStringLiteral("at %1 s, from \"%2\" to \"%3\"")
                            .arg(double(p.ns[donde - 1]) / 1e9, 0, 'f', 1)
                            .arg(p.lineas.at(qsizetype(donde - 1)), p.lineas.at(qsizetype(donde)));
        if (p.cierre > 0) hueco = std::max(hueco, p.cierre - p.ns.back());
        r.mayorHueco = double(hueco) / 1e6;
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    g_datos = qEnvironmentVariable("AGENDA_BENCH_DATOS");
    if (g_datos.isEmpty()) g_datos = QDir::tempPath() + QStringLiteral("/agenda-bench-actualizacion");
    QDir().mkpath(g_datos);
    bool ok = false;
    int tareas = qEnvironmentVariableIntValue("AGENDA_BENCH_TAREAS", &ok);
    if (!ok || tareas <= 0) tareas = 100000;
    if (!QFileInfo::exists(vieja())) hazVieja(tareas);
    QDir().mkpath(carpetaDeVuelta());
    QFile::remove(carpetaDeVuelta() + QStringLiteral("/QZ_ESTADISTICAS.db"));
    QFile::copy(g_datos + QStringLiteral("/QZ_ESTADISTICAS.db"), carpetaDeVuelta() + QStringLiteral("/QZ_ESTADISTICAS.db"));
    base::setDialogs(std::make_unique<base::ScriptedDialogs>());
    agenda_main::InstalaPrograma();
    int vueltas = qEnvironmentVariableIntValue("AGENDA_BENCH_VUELTAS", &ok);
    if (!ok || vueltas <= 0) vueltas = 3;

    const QString cpDestino = carpetaDeVuelta() + QStringLiteral("/CP.db");
    copiaConCp(cpDestino); // warms the file in the system's cache, as the other sides find it
    std::vector<double> cps, desnudos, programas, huecos;
    double primera = 0;
    size_t pinturas = 0;
    bool todas = true;
    // AGENDA_BENCH_SOLO=programa measures the program's side alone (for a profiler; no goal judged).
    const bool soloPrograma = qEnvironmentVariable("AGENDA_BENCH_SOLO") == QLatin1String("programa");
    for (int i = 0; i < vueltas; ++i) {
        cps.push_back(soloPrograma ? 0.0 : copiaConCp(cpDestino));
        QFile::remove(cpDestino);
        desnudos.push_back(soloPrograma ? 0.0 : scriptsDesnudos());
        const Programa p = arranqueConActualizacion();
        programas.push_back(p.ms);
        huecos.push_back(p.mayorHueco);
        primera = std::max(primera, p.primera);
        pinturas = p.pinturas;
        todas = todas && p.actualizada;
        std::printf("round %d: cp %.0f ms, scripts bare %.0f ms, the program to an idle main window %.0f ms; the sign "
                    "first painted at %.0f ms, %zu paints, the longest time between two %.0f ms\n",
                    i + 1, cps.back(), desnudos.back(), programas.back(), p.primera, p.pinturas, p.mayorHueco);
        if (!p.huecoEn.isEmpty()) std::printf("  the longest time without a paint: %s\n", qPrintable(p.huecoEn));
        std::fflush(stdout);
    }
    const double cp = bench::median(cps), desnudo = bench::median(desnudos), prog = bench::median(programas);
    const double meta = std::max(4 * cp, desnudo + 1.5 * cp);
    std::printf("%s: the upgrade of %.2f GB from start to an idle main window %.0f ms against a goal of %.0f ms (the larger "
                "of 4 x cp %.0f and scripts bare %.0f + 1.5 x cp %.0f); medians of %d\n",
                prog <= meta ? "met" : "NOT met", double(QFileInfo(vieja()).size()) / 1e9, prog, meta, 4 * cp, desnudo,
                1.5 * cp, vueltas);
    const double hueco = *std::max_element(huecos.begin(), huecos.end());
    std::printf("%s: the progress sign first painted at %.0f ms at the latest, and never went more than %.0f ms without "
                "a paint (%zu paints in the last round)%s\n",
                hueco >= 0 && hueco <= 1000 && primera <= 1000 ? "met" : "NOT met", primera, hueco, pinturas,
                todas ? "" : "; some round did not upgrade!");
    return 0;
}
