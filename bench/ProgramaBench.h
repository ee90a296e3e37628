#pragma once
// What the benchmarks of the whole program (the main window on a big company) share: a step timed
// in milliseconds, and the engine's log folded back before each timed step.
#include "BenchSupport.h"
#include "app/Inicio.h"
#include "app/frmMain.h"
#include "base/Cede.h"
#include "base/Paths.h"
#include "base/ScriptedDialogs.h"
#include "data/DB_Dll.h"
#include "main/Instalacion.h"
#include "platform/ado/sqlite/SqliteBackend.h"

#include <QElapsedTimer>
#include <QSettings>
#include <memory>
#include <functional>
#include <sqlite3.h>

namespace bench {

// The program's surroundings on the big company (empresaGrande): its data folder, its settings and
// scripted answers to its questions (`dialogos`, when asked for). Answers the folder.
inline QString preparaEmpresaGrande(const QString& tmp, int* tareas, base::ScriptedDialogs** dialogos = nullptr) {
    const QString carpeta = empresaGrande(tmp, tareas);
    base::setDataDirForTests(carpeta);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, carpeta + QStringLiteral("/config"));
    auto d = std::make_unique<base::ScriptedDialogs>();
    if (dialogos) *dialogos = d.get();
    base::setDialogs(std::move(d));
    return carpeta;
}

// The operator's hand: a call queued on it (a zero-time delayed call, a queued call) is the operator
// acting on the windows an action shows, and reaches them inside the action, as the operator's input
// does. Any other call the bench queues is the program's to the gate, held until the action ends: a
// dialog the action runs would wait for an answer that never came.
//   QTimer::singleShot(0, bench::manoDelOperador(), [] { ... answers the dialog ... });
inline QObject* manoDelOperador() {
    static QObject* mano = [] {
        auto* o = new QObject; // lives as long as the program
        static const base::Compuerta::Admite admitida(o);
        return o;
    }();
    return mano;
}

inline double ms(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// A round of an action and its bare routine, each first in every other round, so that neither
// always runs on what the other left warm.
inline void enTurnos(int ronda, const std::function<void()>& accion, const std::function<void()>& desnuda) {
    if (ronda % 2) {
        desnuda();
        accion();
    } else {
        accion();
        desnuda();
    }
}

// The main window as the program makes it on the big company, for its administrator: made and linked
// to its pages, not yet loaded (its Form_Load is the caller's, timed or not). The program is
// installed first (agenda_main::InstalaPrograma), with any page of the caller's own.
inline std::unique_ptr<app::frmMain> ventanaPrincipal() {
    app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=DEMO;@Usuario=ADMIN;@Password=ADMIN"));
    auto w = std::make_unique<app::frmMain>();
    agenda_main::EnlazaVentanaPrincipal(*w);
    return w;
}

// The company's embedded engine, when the company is on it.
inline sqlite3* motor() {
    auto* b = dynamic_cast<ado::sqlite::SqliteBackend*>(data::gBaseDatos().gCnn->backend());
    return b ? b->handle() : nullptr;
}

// The engine's log folded back into the company file before each timed step, the action and its
// bare routine alike: otherwise the commit that finds the log past its limit folds it, inside
// whichever of the two happens to reach it, and one of them pays for the writes of the steps before.
inline void registroVacio() {
    if (sqlite3* db = motor()) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

} // namespace bench
