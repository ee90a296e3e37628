// bench-deps: agenda_app agenda_tasks agenda_accounts agenda_workorders agenda_news agenda_vouchers agenda_calendar agenda_reports agenda_messaging agenda_ui agenda_schema agenda_base agenda_demodb
// What the news page costs on a big company: the main window started as the program starts it, the
// "Novedades" page shown (its first visit: the oldest open record to today, every record the
// administrator may see), and
//
//   - the page's own load ("&Ejecutar"), from the click until the event loop is idle: the first rows
//     on screen and the page taking input (the rest is read as the operator scrolls);
//   - the news editor's F2 on a listed record (its detail changed), from the key until the event
//     loop is idle (the notice of what changed delivered, the list showing the record as stored),
//     against the save routine GrabaNovedad called bare on another listed record loaded the same
//     way; the two take turns at going first. Medians of sixteen: a save takes a millisecond or two,
//     of which the disk's flush alone varies by half from one save to the next.
//
// It also times a click on each column's header (the list sorted by it: the first rows of the new
// order on screen) on a list just loaded and after clicks on the other columns, the next page of a
// sorted list, and the page's read by itself; then an account's and a state's name changed in its
// catalogue (the write, with the triggers that take away the sort keys of their news) and a click on
// its column after it. AGENDA_BENCH_SOLO_ORDEN=1 stops after them.
//
// For comparison it also times, three times, the whole list read at once through the same
// statement (what every load and every save's notice read before), and the engine stepping through
// the page's first statement by itself.
//
//   AGENDA_BENCH_TAREAS=1000000 AGENDA_BENCH_CARPETA=/tmp/co1m taskset -c 2 build/bench/bench_acciones_novedades
//
// AGENDA_BENCH_CARPETA keeps the generated company (DEMO.db) between runs; a folder that holds one
// is used as it is. The F2s are also given apart for the records with a maintained unit (the clear
// folds its block away) and those without; AGENDA_BENCH_DETALLE=1 prints each F2 and bare save with
// its processor time, the F2's time in the key's handling, the layout passes, the paints and the
// queued calls, and what Qt delivered to the editor meanwhile (layout requests, paints, moves and
// resizes).
#include "support/SinPantalla.h"
#include "BenchSupport.h"
#include "ProgramaBench.h"
#include "main/Instalacion.h"

#include "app/PaginasMain.h"
#include "app/frmMain.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "base/ScriptedDialogs.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "news/FrmNovedades.h"
#include "news/Novedades.h"
#include "news/PaginaNovedades.h"
#include "platform/ado/sqlite/SqliteBackend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QSet>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

void hastaOcioso() { bench::hastaOcioso(3); }

using bench::ms;

using bench::registroVacio;

// What the window does during an action, counted as Qt delivers it: layout passes asked for, paint
// events, widgets moved or resized, in the editor and elsewhere.
struct CuentaEventos : QObject {
    QWidget* ventana = nullptr;
    int layouts = 0, pinturas = 0, geometrias = 0, pinturasFuera = 0;
    void empieza(QWidget* w) {
        ventana = w;
        layouts = pinturas = geometrias = pinturasFuera = 0;
    }
    bool eventFilter(QObject* o, QEvent* ev) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !o->isWidgetType()) return false;
        const bool propio = ventana && (w == ventana || ventana->isAncestorOf(w));
        switch (ev->type()) {
        case QEvent::LayoutRequest: layouts += propio; break;
        case QEvent::Paint: (propio ? pinturas : pinturasFuera)++; break;
        case QEvent::Resize:
        case QEvent::Move: geometrias += propio; break;
        default: break;
        }
        return false;
    }
};

// The time Qt's delivery of events takes during an action: the key that starts it (all of it), and
// within it or after it the layout passes, the paints and the queued calls and timers (each
// counted once, not again for what its delivery sends on).
class AppMedida : public QApplication {
public:
    using QApplication::QApplication;
    bool midiendo = false;
    double tecla = 0, disposicion = 0, pintura = 0, llamadas = 0;
    void empieza() {
        midiendo = true;
        tecla = disposicion = pintura = llamadas = 0;
    }
    bool notify(QObject* o, QEvent* ev) override {
        const QEvent::Type t = ev->type();
        double* cuenta = !midiendo                                          ? nullptr
                         : t == QEvent::KeyPress                            ? &tecla
                         : t == QEvent::LayoutRequest                       ? &disposicion
                         : t == QEvent::UpdateRequest || t == QEvent::Paint ? &pintura
                         : t == QEvent::MetaCall || t == QEvent::Timer      ? &llamadas
                                                                            : nullptr;
        if (!cuenta || m_dentro.contains(cuenta)) return QApplication::notify(o, ev);
        m_dentro.insert(cuenta);
        QElapsedTimer c;
        c.start();
        const bool r = QApplication::notify(o, ev);
        *cuenta += double(c.nsecsElapsed()) / 1e6;
        m_dentro.remove(cuenta);
        return r;
    }

private:
    QSet<double*> m_dentro;
};

// Milliseconds of processor time this thread has used.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

using bench::motor;

} // namespace

int main(int argc, char** argv) {
    testsupport::sinPantalla();
    AppMedida app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    int tareas = 0;
    base::ScriptedDialogs* dlg = nullptr;
    const QString carpeta = bench::preparaEmpresaGrande(dir.path(), &tareas, &dlg);
    agenda_main::InstalaPrograma();
    auto w = bench::ventanaPrincipal();
    w->Form_Load();
    w->setGeometry(0, 0, 1280, 800);
    w->show();
    hastaOcioso();
    news::PaginaNovedades* p = news::PaginaDeNovedades(*w);
    if (!p) return 1;
    // The page's first visit: the oldest open record to today.
    const double primera = ms([&] {
        w->Pestanas()->setCurrentIndex(app::pagina::Novedades);
        hastaOcioso();
    });
    news::ModeloNovedades& m = *p->Modelo;
    std::printf("company of %d tasks in %s; first visit %.1f ms, %d rows shown of the filter's\n", tareas,
                qPrintable(carpeta), primera, m.rowCount());

    // The filter the page runs, for the reads timed by themselves.
    news::FiltroNovedades f;
    f.FechaDesde = p->Campo(QStringLiteral("FechaDesde"))->text();
    f.FechaHasta = p->Campo(QStringLiteral("FechaHasta"))->text();
    f.Usuario = data::sesion().gUsuarioSistema;
    f.Hoy = base::Clock::workstationNow().date();

    // The page's own load, shown.
    std::vector<double> cargas;
    for (int k = 0; k < 10; ++k) {
        registroVacio();
        cargas.push_back(ms([&] {
            p->cmdEjecutarNov->click();
            hastaOcioso();
        }));
    }
    const int filasCarga = m.rowCount();

    // A click on each column's header, from the click until the event loop is idle: the first rows
    // of the new order on screen. In the states an office reaches:
    //   - on a list just loaded, the column clicked once (sorted by it going down) and again (going
    //     up), four times each column, a load before each pair;
    //   - the operator going on clicking one column after another, every click keeping the order of
    //     the ones before among its equal rows: four rounds of the nine columns.
    // Then the next page of a sorted list, read as the operator scrolls to the end of the rows read;
    // and, beside each click, the page's read by itself (ConsultaNovedades, the bare statement).
    constexpr int kClics = 4;
    const auto mediana = [](const std::vector<double>& v) { return v.empty() ? 0.0 : bench::median(v); };
    std::vector<std::vector<double>> primeros(9), segundos(9), seguidos(9), desnudos(9);
    std::vector<int> filasClic(9);
    std::vector<double> siguientesDetalle, siguientesPara, siguientesCuenta;
    for (int c = 0; c <= 8; ++c)
        for (int k = 0; k < kClics; ++k) {
            p->cmdEjecutarNov->click();
            hastaOcioso();
            registroVacio();
            primeros[size_t(c)].push_back(ms([&] {
                p->LvwNovedad_ColumnClick(c);
                hastaOcioso();
            }));
            filasClic[size_t(c)] = m.rowCount();
            registroVacio();
            segundos[size_t(c)].push_back(ms([&] {
                p->LvwNovedad_ColumnClick(c);
                hastaOcioso();
            }));
            if ((c == 5 || c == 2 || c == 3) && m.hayMas()) {
                registroVacio();
                (c == 5 ? siguientesDetalle : c == 2 ? siguientesPara : siguientesCuenta).push_back(ms([&] {
                    p->LvwNovedad->scrollToBottom();
                    hastaOcioso();
                }));
            }
            news::FiltroNovedades fo = f;
            fo.Orden = {{c, k % 2 == 0}};
            if (news::OrdenPorIndice(fo.Orden))
                desnudos[size_t(c)].push_back(ms([&] { news::ConsultaNovedades(fo, news::kFilasPorLectura); }));
        }
    // AGENDA_BENCH_PERFIL=1 prints the statements of the last round, and of the last read of each
    // order timed by itself below, each with the engine's time for it.
    const bool perfil = qEnvironmentVariableIntValue("AGENDA_BENCH_PERFIL") == 1;
    struct Perfil {
        bool activo = false;
        std::vector<std::pair<double, QString>> sentencias;
    } traza;
    if (perfil)
        sqlite3_trace_v2(
            bench::motor(), SQLITE_TRACE_PROFILE,
            [](unsigned, void* ctx, void* st, void* ns) {
                auto* t = static_cast<Perfil*>(ctx);
                if (t->activo)
                    t->sentencias.emplace_back(double(*static_cast<sqlite3_int64*>(ns)) / 1e6,
                                               QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(st))));
                return 0;
            },
            &traza);
    p->cmdEjecutarNov->click();
    hastaOcioso();
    for (int k = 0; k < kClics; ++k)
        for (int c = 0; c <= 8; ++c) {
            registroVacio();
            traza.activo = perfil;
            traza.sentencias.clear();
            seguidos[size_t(c)].push_back(ms([&] {
                p->LvwNovedad_ColumnClick(c);
                hastaOcioso();
            }));
            traza.activo = false;
            if (perfil) {
                news::FiltroNovedades fo = f;
                fo.Orden = m.orden();
                double motor = 0;
                for (const auto& x : traza.sentencias) motor += x.first;
                std::printf("  column %d clicked after the others: %.1f ms, its statements %.0f ms in the engine; its page read by "
                            "itself again %.1f ms\n",
                            c, seguidos[size_t(c)].back(), motor,
                            ms([&] { news::ConsultaNovedades(fo, news::kFilasPorLectura); }));
            }
            if (k < kClics - 1 || (c != 0 && c != 5 && c != 6)) traza.sentencias.clear();
            if (!traza.sentencias.empty()) std::printf("  the statements of column %d clicked after the others:\n", c);
            for (const auto& [tiempo, sql] : traza.sentencias) {
                // The engine's preparing of it by itself.
                sqlite3_stmt* st = nullptr;
                const QByteArray u = sql.toUtf8();
                const double prepara = ms([&] { sqlite3_prepare_v2(bench::motor(), u.constData(), int(u.size()), &st, nullptr); });
                sqlite3_finalize(st);
                std::printf("      %8.2f ms (prepared in %.2f ms, %d bytes)  %s\n", tiempo, prepara, int(u.size()),
                            qPrintable(sql.left(200)));
            }
        }
    p->cmdEjecutarNov->click();
    hastaOcioso();
    {
        const double carga = bench::median(cargas);
        std::printf("%-52s %10.1f ms\n", "news page load (\"&Ejecutar\"), shown", carga);
        std::printf("a click on a column header, medians of %d (x the load), and the page's read by itself:\n", kClics);
        std::printf("  %-26s %22s %22s %22s %10s\n", "column", "first click (down)", "again (up)", "after the others",
                    "bare read");
        std::vector<double> todos;
        for (int c = 0; c <= 8; ++c) {
            const double t1 = mediana(primeros[size_t(c)]), t2 = mediana(segundos[size_t(c)]),
                         t3 = mediana(seguidos[size_t(c)]);
            for (const auto* v : {&primeros[size_t(c)], &segundos[size_t(c)], &seguidos[size_t(c)]})
                todos.insert(todos.end(), v->begin(), v->end());
            const QString nombre = QStringLiteral("%1 \"%2\"").arg(c).arg(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            std::printf("  %-26s %10.1f ms (%5.2f x) %10.1f ms (%5.2f x) %10.1f ms (%5.2f x) %7.1f ms  %d rows shown\n",
                        qPrintable(nombre), t1, t1 / carga, t2, t2 / carga, t3, t3 / carga, mediana(desnudos[size_t(c)]),
                        filasClic[size_t(c)]);
        }
        std::printf("%-52s %10.1f ms (%.2f x the load)\n", "a column click, every column and state", bench::median(todos),
                    bench::median(todos) / carga);
        if (!siguientesDetalle.empty())
            std::printf("%-52s %10.1f ms\n", "  the next page of the list sorted by \"Detalle\"", mediana(siguientesDetalle));
        if (!siguientesPara.empty())
            std::printf("%-52s %10.1f ms\n", "  the next page of the list sorted by \"Asignado a\"", mediana(siguientesPara));
        if (!siguientesCuenta.empty())
            std::printf("%-52s %10.1f ms\n", "  the next page of the list sorted by \"Cuenta\"", mediana(siguientesCuenta));
    }
    // A few-valued column (the priority, "Asignado a", "Tarea", "De", "CodigoEstado") over each other
    // column's order, and several of them over one another: the page's read by itself, each way,
    // medians of three.
    {
        std::vector<QList<int>> ordenes;
        for (const int c : {0, 2, 4, 6, 8})
            for (int r = 0; r <= 8; ++r)
                if (r != c && r != 1) ordenes.push_back({c, r});
        for (const QList<int>& o : {QList<int>{0, 8, 7}, QList<int>{8, 0, 7}, QList<int>{6, 4, 5}, QList<int>{0, 4, 6, 5},
                                    QList<int>{2, 6, 0, 8, 3}})
            ordenes.push_back(o);
        std::printf("a few-valued column over another order, the page's read by itself, medians of 3 (down; up):\n");
        const auto mide = [&](const QList<int>& o, const char* que) {
            double t[2];
            bool porIndice = true;
            for (int sentido = 0; sentido < 2; ++sentido) {
                news::FiltroNovedades fo = f;
                for (int k = 0; k < o.size(); ++k) fo.Orden.append({o[k], (k + sentido) % 2 == 0});
                porIndice = porIndice && news::OrdenPorIndice(fo.Orden);
                std::vector<double> v;
                for (int k = 0; k < 3; ++k) {
                    traza.activo = perfil && k == 2;
                    traza.sentencias.clear();
                    v.push_back(ms([&] { news::ConsultaNovedades(fo, news::kFilasPorLectura); }));
                    traza.activo = false;
                }
                t[sentido] = bench::median(v);
                for (const auto& [tiempo, sql] : traza.sentencias)
                    std::printf("      %8.2f ms  %s\n", tiempo, qPrintable(sql.left(400)));
            }
            QString nombre;
            for (const int c : o) nombre += (nombre.isEmpty() ? QString() : QStringLiteral(" over ")) + QString::number(c);
            std::printf("  %-32s %8.1f ms; %8.1f ms%s%s\n", qPrintable(nombre), t[0], t[1], que,
                        porIndice ? "" : " (sorted by the engine whole: a click reads every row)");
        };
        for (const QList<int>& o : ordenes) mide(o, "");
        // A rare author: forty of the newest news of the filter (addressed to everyone) written by one
        // who wrote no other, first going down ("ZZ" after every other author): its page read through
        // its own key's index. Then put back.
        {
            data::DB_Dll& b = data::gBaseDatos();
            QStringList marcas;
            QVariantList ids;
            auto rs = b.AbreRecordset(QStringLiteral("SELECT TOP 40 ID FROM MV_AGENDANOVEDADES WHERE USUARIO = 'ADMIN' AND PARA = '' "
                                                     "ORDER BY FECHAHORA DESC"));
            while (rs && !rs->Eof()) {
                ids << (*rs)("ID");
                marcas << QStringLiteral("?");
                rs->MoveNext();
            }
            long n = 0;
            QString raro = QStringLiteral("UPDATE MV_AGENDANOVEDADES SET USUARIO = 'ZZRARO' WHERE ID IN (%1)").arg(marcas.join(','));
            b.EjecutaConsultaSQL(raro, ids, n);
            news::CompletaClavesOrden();
            for (const QList<int>& o : {QList<int>{6, 5}, QList<int>{6, 7}, QList<int>{6, 3}, QList<int>{6, 0, 5}, QList<int>{0, 6, 5}})
                mide(o, " (a rare author first going down)");
            QString vuelta = QStringLiteral("UPDATE MV_AGENDANOVEDADES SET USUARIO = 'ADMIN' WHERE USUARIO = 'ZZRARO'");
            b.EjecutaConsultaSQL(vuelta, {}, n);
            news::CompletaClavesOrden();
        }
        if (perfil) sqlite3_trace_v2(bench::motor(), 0, nullptr, nullptr);
    }
    // A name the list sorts by changed in its catalogue (the bare write, committed: the triggers take
    // away the kept key of every news that names it), then a click on its column, which writes those
    // keys again before it reads its page; twice each, the name changed and put back. The account of
    // the first listed record (a handful of news), and the state of the first listed record (a great
    // part of the list).
    {
        data::DB_Dll& b = data::gBaseDatos();
        const auto primera = [&](const char* sql) {
            auto rs = b.AbreRecordset(QString::fromLatin1(sql));
            return rs && !rs->Eof() ? (*rs)("V").toString() : QString();
        };
        struct Caso {
            const char* que;
            int columna;
            QString tabla, codigo, columnaCodigo, columnaNombre;
        };
        const QString cuenta = primera("SELECT TOP 1 LTRIM(RTRIM(CUENTA)) AS V FROM MV_AGENDANOVEDADES WHERE CUENTA <> '' ORDER BY FECHAHORA DESC");
        const QString estado = primera("SELECT TOP 1 CodigoEstado AS V FROM MV_AGENDANOVEDADES WHERE CodigoEstado IS NOT NULL ORDER BY FECHAHORA DESC");
        const Caso casos[] = {{"an account renamed", 3, QStringLiteral("MA_CUENTAS"), cuenta, QStringLiteral("CODIGO"),
                               QStringLiteral("DESCRIPCION")},
                              {"a state renamed", 8, QStringLiteral("V_TA_STATUS"), estado, QStringLiteral("CODIGOESTADO"),
                               QStringLiteral("Descripcion")}};
        for (const Caso& c : casos) {
            const QString nombre = primera(qPrintable(QStringLiteral("SELECT %1 AS V FROM %2 WHERE %3 = '%4'")
                                                          .arg(c.columnaNombre, c.tabla, c.columnaCodigo, c.codigo)));
            const int claves = primera(qPrintable(
                QStringLiteral("SELECT COUNT(*) AS V FROM MV_AGENDANOVEDADES WHERE LTRIM(RTRIM(%1)) = LTRIM(RTRIM('%2'))")
                    .arg(c.columna == 3 ? QStringLiteral("CUENTA") : QStringLiteral("CodigoEstado"), c.codigo))).toInt();
            std::vector<double> escrituras, clics;
            for (int k = 0; k < 2; ++k) {
                p->cmdEjecutarNov->click();
                hastaOcioso();
                registroVacio();
                escrituras.push_back(ms([&] {
                    QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(c.tabla, c.columnaNombre, c.columnaCodigo);
                    long n = 0;
                    b.EjecutaConsultaSQL(sql, {k == 0 ? nombre + QStringLiteral(" (b)") : nombre, c.codigo}, n);
                }));
                registroVacio();
                clics.push_back(ms([&] {
                    p->LvwNovedad_ColumnClick(c.columna);
                    hastaOcioso();
                }));
            }
            std::printf("%-52s %10.1f ms, then its column clicked %10.1f ms (%d news name it; each of two)\n", c.que,
                        mediana(escrituras), mediana(clics), claves);
            for (size_t k = 0; k < clics.size(); ++k)
                std::printf("  %-50s %10.1f ms, then its column clicked %10.1f ms\n", "", escrituras[k], clics[k]);
        }
    }
    if (qEnvironmentVariableIntValue("AGENDA_BENCH_SOLO_ORDEN") == 1) {
        w.reset();
        data::resetBasesDeDatos();
        return 0;
    }

    // The news save: the editor's F2 against GrabaNovedad, on listed records.
    // AGENDA_BENCH_GUARDADOS: another count (a profiler's run takes more).
    bool okGuardados = false;
    int kGuardados = qEnvironmentVariableIntValue("AGENDA_BENCH_GUARDADOS", &okGuardados);
    if (!okGuardados || kGuardados <= 0) kGuardados = 16;
    // Records assigned to a user, both sides alike: each save sends the assigned user its memo.
    QStringList asignadas;
    for (int fila = 0; fila < m.rowCount(); ++fila)
        if (!m.texto(fila, 2).trimmed().isEmpty()) asignadas << m.texto(fila, 9);
    if (asignadas.size() < 2 * kGuardados) {
        std::printf("the list shows %d assigned records, fewer than the saves need\n", int(asignadas.size()));
        return 1;
    }
    const QString sello = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
    std::vector<double> accion, desnuda, conUnidad, sinUnidad;
    const bool detalleAcciones = qEnvironmentVariableIntValue("AGENDA_BENCH_DETALLE") == 1;
    CuentaEventos eventos;
    // Counted and timed only when asked for: the F2 side alone would pay for it.
    if (detalleAcciones) app.installEventFilter(&eventos);
    const int lecturas0 = m.Lecturas;
    int relecturas = 0;
    for (int k = 0; k < kGuardados; ++k) {
        const QString idAccion = asignadas.at(2 * k), idDesnuda = asignadas.at(2 * k + 1);
        // A text no earlier run stored: a record that already holds it has nothing to save.
        const QString detalle = QStringLiteral("Revisado en la visita %1 (%2)").arg(k + 1).arg(sello);
        const auto deLaAccion = [&] {
            auto* e = new news::FrmNovedades(nullptr);
            e->ID = idAccion;
            e->Form_Load();
            e->show();
            hastaOcioso();
            e->PonTexto(QStringLiteral("Detalle"), detalle);
            dlg->clear();
            const int l0 = m.Lecturas;
            const bool unidad = e->FrmMantenimiento->isVisible();
            eventos.empieza(e);
            if (detalleAcciones) app.empieza();
            registroVacio();
            const double cpu0 = cpuMs();
            accion.push_back(ms([&] {
                QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
                QApplication::sendEvent(e, &f2);
                hastaOcioso();
            }));
            app.midiendo = false;
            const double cpu = cpuMs() - cpu0;
            (unidad ? conUnidad : sinUnidad).push_back(accion.back());
            if (detalleAcciones)
                std::printf(
                    "  F2 %2d on %s (%s): %.2f ms, processor %.2f ms (the key %.2f, in it or after it: layout %.2f, paint %.2f, "
                    "calls and timers %.2f); editor: %d layout requests, %d paints, %d moves/resizes; %d paints elsewhere\n",
                    k + 1, qPrintable(idAccion), unidad ? "unit" : "no unit", accion.back(), cpu, app.tecla, app.disposicion,
                    app.pintura, app.llamadas, eventos.layouts, eventos.pinturas, eventos.geometrias, eventos.pinturasFuera);
            eventos.ventana = nullptr;
            relecturas += m.Lecturas - l0;
            if (e->ID != QLatin1String("0") || !dlg->questions().empty())
                std::printf("the editor's save %d was not stored\n", k + 1);
            e->close();
            delete e;
            hastaOcioso();
        };
        const auto laDesnuda = [&] {
            news::Novedad n;
            if (!news::CargarNovedad(idDesnuda, n)) return;
            n.Detalle = detalle;
            const QSet<QString> cambiados{QStringLiteral("DETALLE")};
            registroVacio();
            bool grabada = false;
            const double cpu0 = cpuMs();
            desnuda.push_back(ms([&] { grabada = news::GrabaNovedad(n, false, &cambiados).Grabada; }));
            if (detalleAcciones)
                std::printf("  bare %2d on %s: %.2f ms, processor %.2f ms\n", k + 1, qPrintable(idDesnuda), desnuda.back(),
                            cpuMs() - cpu0);
            if (!grabada) std::printf("the bare save %d was not stored\n", k + 1);
            hastaOcioso(); // its notice, untimed
        };
        bench::enTurnos(k, deLaAccion, laDesnuda);
    }

    // For comparison: the whole list read at once, and the engine alone on the page's first statement.
    std::vector<double> todo;
    int filasTodo = 0;
    for (int k = 0; k < 3; ++k) todo.push_back(ms([&] { filasTodo = int(news::ConsultaNovedades(f).size()); }));
    double motorPrimeras = -1;
    if (sqlite3* db = motor()) {
        const auto lecturas = std::make_unique<bench::LecturasDe>();
        lecturas->graba(db, [&] { news::ConsultaNovedades(f, news::kFilasPorLectura); });
        motorPrimeras = bench::medianOf5([&] { lecturas->repite(); });
    }

    const double a = bench::median(accion), d = bench::median(desnuda);
    std::printf("%-52s %10s %10s %7s\n", "action", "ms", "bare ms", "ratio");
    std::printf("%-52s %10.1f %10s %7s   (%d rows shown; the engine alone on its first page %.1f ms)\n",
                "news page load (\"&Ejecutar\"), shown", bench::median(cargas), "", "", filasCarga, motorPrimeras);
    std::printf("%-52s %10.2f %10.2f %7.2f   (list statements during the saves: %d, %d of them re-reads)\n",
                "news editor F2 on a listed record, against GrabaNovedad", a, d, d > 0 ? a / d : 0.0,
                m.Lecturas - lecturas0, relecturas);
    std::printf("%-52s %10.2f %10s %7s   (%d of the %d records)\n", "  the F2 on records with a maintained unit",
                bench::median(conUnidad), "", "", int(conUnidad.size()), int(accion.size()));
    std::printf("%-52s %10.2f %10s %7s   (%d)\n", "  the F2 on records without one", bench::median(sinUnidad), "", "",
                int(sinUnidad.size()));
    std::printf("%-52s %10.1f %10s %7s   (%d rows)\n", "the whole list read at once (the former load)", bench::median(todo),
                "", "", filasTodo);
    void mideConversionEnTarea(app::frmMain&, news::PaginaNovedades&, base::ScriptedDialogs&);
    mideConversionEnTarea(*w, *p, *dlg);
    w.reset();
    data::resetBasesDeDatos();
    return 0;
}

// ---- "&Convertir en Tarea" ----
#include "main/ConversionNovedades.h"
#include "tasks/CargaTareas.h"
#include "tasks/FrmCargaTareas.h"

// "&Convertir en Tarea" on a listed record assigned to a user with a technician, from the command
// until the event loop is idle (the task panel filled from the record, the task saved on a new
// order, the record deleted, and the notices delivered: the list takes the record out, the hidden
// task and order pages mark themselves for their next visit), against ConvertirEnTarea called bare
// on another such listed record, the task library's steps working on a panel model of its own that
// is never shown. The two take turns at going first, after one untimed run of each (whichever runs
// first would pay alone for the statements prepared). Medians of ten.
void mideConversionEnTarea(app::frmMain& w, news::PaginaNovedades& p, base::ScriptedDialogs& dlg) {
    news::ModeloNovedades& m = *p.Modelo;
    const auto delPrograma = [&w]() -> tasks::PanelTareas* {
        QWidget* pagina = w.Pagina(app::pagina::Tareas);
        auto* panel = pagina ? pagina->findChild<tasks::FrmCargaTareas*>() : nullptr;
        return panel ? &panel->Modelo() : nullptr;
    };
    tasks::PanelTareas desnudo;
    if (tasks::PanelTareas* q = delPrograma()) desnudo.TecnicoUsuario = q->TecnicoUsuario;
    // The listed records the conversion takes: assigned to a user with a technician, of an account
    // and a task the panel accepts.
    constexpr int kCorridas = 10;
    QStringList ids;
    for (int fila = 0; fila < m.rowCount() && ids.size() < 2 * (kCorridas + 1); ++fila) {
        const QString id = m.texto(fila, 9).trimmed();
        auto rs = data::gBaseDatos().AbreRecordset(
            QStringLiteral(
                "SELECT COUNT(*) FROM MV_AGENDANOVEDADES N WHERE N.ID = ? AND LTRIM(RTRIM(N.PARA)) <> '' AND EXISTS "
                "(SELECT 1 FROM V_TA_TECNICOS T WHERE LTRIM(RTRIM(T.USUARIOASOCIADO)) = LTRIM(RTRIM(N.PARA)) OR "
                "LTRIM(RTRIM(T.NOMBRE)) = LTRIM(RTRIM(N.PARA))) AND EXISTS (SELECT 1 FROM VT_CLIENTES C WHERE "
                "LTRIM(RTRIM(C.CODIGO)) = LTRIM(RTRIM(N.CUENTA))) AND EXISTS (SELECT 1 FROM V_TA_TAREAS T WHERE "
                "LTRIM(RTRIM(T.IDTAREA)) = LTRIM(RTRIM(N.IDTAREA)))"),
            {id.toLongLong()});
        if (rs && !rs->Eof() && rs->Fields().Item(0).Value().toLongLong() > 0) ids << id;
    }
    if (ids.size() < 2 * (kCorridas + 1)) {
        std::printf("Convertir en Tarea: the list shows %d records to convert, fewer than the runs need\n",
                    int(ids.size()));
        return;
    }
    const auto sigue = [](const QString& id) {
        auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral("SELECT COUNT(*) FROM MV_AGENDANOVEDADES WHERE ID = ?"),
                                                   {id.toLongLong()});
        return rs && !rs->Eof() && rs->Fields().Item(0).Value().toLongLong() > 0;
    };
    std::vector<double> accion, desnuda;
    int lecturas = 0;
    for (int k = 0; k <= kCorridas; ++k) {
        const QString idAccion = ids.at(2 * k), idDesnuda = ids.at(2 * k + 1);
        const auto deLaAccion = [&] {
            const int f = m.filaDe(idAccion);
            if (f < 0) {
                std::printf("Convertir en Tarea: run %d, the list no longer shows its record\n", k);
                return;
            }
            p.LvwNovedad->setCurrentIndex(m.index(f, 0));
            p.LvwNovedad->selectionModel()->select(m.index(f, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // The task panel as an operator leaves it between tasks: nothing typed.
            if (tasks::PanelTareas* q = delPrograma()) tasks::LimpiarTarea(*q);
            bench::hastaOcioso(3);
            dlg.clear();
            dlg.queueAnswer(base::vb::Yes);
            const int l0 = m.Lecturas;
            bench::registroVacio();
            const double t = bench::ms([&] {
                p.EjecutaComando(QStringLiteral("ConvertirTarea"));
                bench::hastaOcioso(3);
            });
            if (k > 0) accion.push_back(t), lecturas += m.Lecturas - l0;
            if (sigue(idAccion)) std::printf("Convertir en Tarea: run %d left its record\n", k);
            for (const auto& q : dlg.questions()) std::printf("Convertir en Tarea: run %d said: %s\n", k, qPrintable(q.prompt));
        };
        const auto laDesnuda = [&] {
            news::setEnlaceTareas(programa::EnlaceConversionNovedades([&desnudo] { return &desnudo; }));
            dlg.clear();
            bench::registroVacio();
            news::Conversion c = news::Conversion::NoGrabada;
            const double t = bench::ms([&] { c = news::ConvertirEnTarea(idDesnuda); });
            news::setEnlaceTareas(programa::EnlaceConversionNovedades(delPrograma));
            if (k > 0) desnuda.push_back(t);
            if (c != news::Conversion::Convertida || sigue(idDesnuda))
                std::printf("Convertir en Tarea: the bare conversion %d stored nothing\n", k);
            for (const auto& q : dlg.questions()) std::printf("Convertir en Tarea: the bare run %d said: %s\n", k, qPrintable(q.prompt));
            bench::hastaOcioso(3); // its notices, untimed
        };
        bench::enTurnos(k, deLaAccion, laDesnuda);
    }
    const double a = bench::median(accion), d = bench::median(desnuda);
    std::printf("%-52s %10.2f %10.2f %7.2f   (list statements during the conversions: %d)\n",
                "news \"&Convertir en Tarea\", against ConvertirEnTarea", a, d, d > 0 ? a / d : 0.0, lecturas);
}
