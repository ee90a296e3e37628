#pragma once
// The test company (and its statistics database) as files in a private data folder, gBaseDatos
// open on it as ADMIN, both clocks fixed on 10/03/2026 09:00, the scripted operator dialogs, and
// a task-entry panel whose user's technician is ADMIN's ("   6", SERGIO MARTINEZ).
#include "support/BaseEmpresa.h"
#include "support/TestSupport.h"
#include "support/Instantanea.h"
#include "support/ProgramaEnCarpeta.h"

#include "base/Avisos.h"
#include "base/Clock.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "app/frmMain.h"
#include "tasks/CargaTareas.h"
#include "tasks/FrmCargaTareas.h"
#include "tasks/Grabacion.h"
#include "tasks/PaginaTareasLista.h"
#include "tasks/PanelTareas.h"
#include "tools/demodb/DemoGenerator.h"
#include "workorders/PaginaOrdenesTrabajo.h"

#include <QApplication>
#include <QSize>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tareastest {

class TareasFixture : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        dbs = testsupport::iniciaProgramaEnCarpeta(datos);
        ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("ADMIN")));
        const QDateTime ahora(QDate(2026, 3, 10), QTime(9, 0));
        base::Clock::setWorkstationNow(ahora);
        base::Clock::setServerNow(ahora);
        p = std::make_unique<tasks::PanelTareas>();
        p->TecnicoUsuario = QStringLiteral("   6");
    }
    void TearDown() override {
        // What the test's last commands told goes out before the next test's windows exist.
        entregaAvisos();
        p.reset();
        app::setConstructorListaTareas(nullptr);
        app::setConstructorPanelTareas(nullptr);
        app::setDialogoAcceso(nullptr);
        inhouse::ConsultaCodigos::setSelector(nullptr);
        inhouse::UtilidadesComunes::setSelectorFecha(nullptr);
        tasks::setConsultaOrdenes(nullptr);
        tasks::setSiguienteCampo(nullptr);
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        dbs.reset();
        base::setDataDirForTests(QString());
        base::Clock::reset();
        ScriptedDialogsFixture::TearDown();
    }

    // The program's next turns: the notices of what the last commands changed reach the pages and
    // windows, and what those do on their own next turn (a list's summary) is done.
    static void entregaAvisos() {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }

    // The main window started on the test company as ADMIN with this library's panel, shown at
    // 1280 x 800 on the "Tareas" page.
    std::unique_ptr<app::frmMain> abreVentana() {
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        app::setConstructorPanelTareas(&tasks::FrmCargaTareas::Construye);
        app::setDialogoAcceso([](data::DatosDialogoAcceso& d) { d.Aceptar = false; });
        app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=EMPRESA;@Usuario=ADMIN;@Password=ADMIN;"));
        auto w = std::make_unique<app::frmMain>();
        w->Form_Load();
        w->resize(1280, 800);
        w->show();
        w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
        return w;
    }
    // "Nuevo" on the panel, order 0001-00000001-X and the task given, each field checked as the
    // operator leaves it.
    static void nuevaTareaDeLaOrden1(tasks::PanelTareas& m, const QString& tarea = QStringLiteral("3")) {
        tasks::NuevaEntrada(m);
        m.setTexto(QStringLiteral("NUMERO"), QStringLiteral("00000001"));
        m.setTexto(QStringLiteral("SUCURSAL"), QStringLiteral("0001"));
        tasks::Campo_Valida(m, QStringLiteral("LETRA"));
        m.setTexto(QStringLiteral("IdTarea"), tarea);
        tasks::Campo_Valida(m, QStringLiteral("IdTarea"));
    }
    // The main window started as ADMIN on a fresh demo company of `tareas` tasks (0: the
    // generator's own count) dated `hoy` (invalid: the generator's day), shown at `tamano` on the
    // "Tareas" page; `conLista` builds the page's list as the program does.
    std::unique_ptr<app::frmMain> abreDemo(int tareas, QSize tamano, bool conLista, QDate hoy = QDate()) {
        demodb::Options o;
        o.outDir = base::dataDir();
        o.name = QStringLiteral("DEMO");
        if (tareas > 0) o.tasks = tareas;
        if (hoy.isValid()) o.today = hoy;
        o.force = true;
        demodb::Generate(o);
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        if (conLista) app::setConstructorListaTareas(&tasks::PaginaTareasLista::Construye);
        app::setConstructorPanelTareas(&tasks::FrmCargaTareas::Construye);
        app::setDialogoAcceso([](data::DatosDialogoAcceso& d) { d.Aceptar = false; });
        app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=DEMO;@Usuario=ADMIN;@Password=ADMIN;"));
        auto w = std::make_unique<app::frmMain>();
        w->Form_Load();
        w->resize(tamano);
        w->show();
        w->Pestanas()->setCurrentIndex(app::pagina::Tareas);
        QApplication::processEvents();
        return w;
    }
    // A new task for a new order typed as a person would: "Nuevo", the customer, the task, the
    // second technician and the state.
    void tipeaNuevaTarea() {
        ASSERT_TRUE(tasks::PreparaOrdenTarea(*p));
        p->setTexto(QStringLiteral("CUENTA"), QStringLiteral("1120100002"));
        tasks::Campo_Valida(*p, QStringLiteral("CUENTA"));
        p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("3"));
        tasks::Campo_Valida(*p, QStringLiteral("IdTarea"));
        p->setTexto(QStringLiteral("IDTecnico2"), QStringLiteral("1"));
        p->setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("2"));
        p->setTexto(QStringLiteral("HoraInicio"), QStringLiteral("11:30"));
        p->rtxtFields()->setPlainText(QStringLiteral("Cargar gas en la cámara 2"));
        p->Prioridad = 1;
    }
    static tasks::FrmCargaTareas* panel(app::frmMain& w) {
        return w.Tareas().FrmCargaTareas->findChild<tasks::FrmCargaTareas*>();
    }

    // The texts of the message boxes shown so far ("title|text").
    QStringList mensajes() const {
        QStringList r;
        for (const auto& q : dlg->questions()) r << q.title + QLatin1Char('|') + q.prompt;
        return r;
    }
    void sqlite(const QString& sql, const QVariantList& params = {}) { dbs->exec(dbs->company(), sql, params); }
    QVariant valor(const QString& sql, const QVariantList& params = {}) { return dbs->scalar(dbs->company(), sql, params); }
    qint64 cuenta(const QString& tabla, const QString& where = QString()) {
        return dbs->count(dbs->company(), tabla, where);
    }

    // The look-up list answers the row whose key column equals `clave` (trimmed), or cancels.
    void eligeEnLista(const QString& clave) {
        inhouse::ConsultaCodigos::setSelector([clave](const ado::Recordset& filas, const QString&) -> long {
            auto& rs = const_cast<ado::Recordset&>(filas);
            const int col = rs.Fields().indexOf(inhouse::gConsultaCodigos().CampoClave);
            for (long r = 0; col >= 0 && r < filas.data().rowCount(); ++r)
                if (filas.value(r, col).toString().trimmed() == clave) return r;
            return -1;
        });
    }

    QTemporaryDir datos;
    std::unique_ptr<schema::TestDatabases> dbs;
    std::unique_ptr<tasks::PanelTareas> p;
};

// The panel on its own, without the task list's links, and a snapshot of the tables a task save,
// a state change or a finishing may touch (the orders' amounts and text with `conOrdenes`).
class PanelSinEnlaces : public TareasFixture {
protected:
    void SetUp() override {
        TareasFixture::SetUp();
    }
    void TearDown() override {
        TareasFixture::TearDown();
    }
    testsupport::Instantanea foto(bool conOrdenes = true) {
        QStringList tablas{QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("V_MV_DIARIOS"), QStringLiteral("V_MV_STATUS")};
        if (conOrdenes) tablas.prepend(QStringLiteral("V_MV_CPTE"));
        return testsupport::Instantanea::toma(dbs->company(), tablas);
    }
};

// The main window with the work-order page and the task list, on the "Tareas" page (loaded).
class AmbasPaginas : public TareasFixture {
protected:
    std::unique_ptr<app::frmMain> abreAmbas() {
        app::setConstructorListaTareas(&tasks::PaginaTareasLista::Construye);
        app::setConstructorPaginaOrdenes(&workorders::ConstruyePaginaOrdenes);
        auto w = abreVentana();
        QApplication::processEvents();
        return w;
    }
    void TearDown() override {
        app::setConstructorListaTareas(nullptr);
        app::setConstructorPaginaOrdenes(nullptr);
        TareasFixture::TearDown();
    }
    static workorders::PaginaOrdenesTrabajo& ordenes(app::frmMain& w) {
        return *w.findChild<workorders::PaginaOrdenesTrabajo*>();
    }
    static tasks::PaginaTareasLista& lista(app::frmMain& w) { return *tasks::PaginaTareasLista::De(w); }
    // The modal window of that class that the next action opens is handed to `haz`, then closed.
    // The action may let the window system run before it opens the window: the check comes again
    // on the next pass until the window is there.
    template <class D>
    static void alAbrirse(std::function<void(D&)> haz, int pasadas = 1000) {
        QTimer::singleShot(0, testsupport::ManoDelOperador(), [haz, pasadas] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) {
                if (pasadas > 0) alAbrirse<D>(haz, pasadas - 1);
                return;
            }
            haz(*d);
            if (d->isVisible()) d->reject();
        });
    }
};

} // namespace tareastest
