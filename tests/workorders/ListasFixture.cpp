/*
 * Prepares a generated demo company in a temporary folder before each test and undoes the
 * process-wide settings afterwards. SetUp first points the application's folders, hooks and clocks
 * at test values, then generates the database, opens it and loads the configuration, in that
 * order. The query helpers work on whatever database gBaseDatos has open at that moment, which
 * abre replaces when it starts the main window with a login of its own. Order ids and query
 * results are returned sorted, so tests can compare them directly.
 */
#include "ListasFixture.h"
#include "support/AbreEmbebida.h"

#include "app/ConfigRegional.h"
#include "app/Inicio.h"
#include "app/MenuExes.h"
#include "base/Clock.h"
#include "base/Paths.h"
#include "base/ScriptedDialogs.h"
#include "base/Variant.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "schema/Procedures.h"
#include "tools/demodb/DemoGenerator.h"
#include "ui/FrmMenus.h"
#include "ui/ModExportarExcel.h"

#include <QApplication>
#include <QSettings>
#include <algorithm>

namespace listastest {

void ListasFixture::SetUp() {
    ScriptedDialogsFixture::SetUp();
    ASSERT_TRUE(datos.isValid());
    // Has to come before the company is generated and opened, so that both use the temporary
    // folder.
    base::setDataDirForTests(datos.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, datos.filePath(QStringLiteral("config")));
    schema::RegisterProcedures();
    data::resetBasesDeDatos();
    data::resetSesion();
    data::resetConfiguracion();
    app::gFormatoFecha().clear();
    // Starts nothing and reports a fixed process id, so a test can follow the launch path without
    // a real program running.
    app::setIniciadorProcesos([](const QString&, const QStringList&) { return qint64(4242); });
    app::setConstructorPaginaOrdenes(&workorders::ConstruyePaginaOrdenes);
    app::setConstructorPaginaNotasPedido(&workorders::ConstruyePaginaNotasPedido);
    // A login that falls back to the access dialog is answered as not accepted instead of waiting
    // for someone.
    app::setDialogoAcceso([](data::DatosDialogoAcceso& d) { d.Aceptar = false; });
    ui::ModExportarExcel::setCarpetaExportacion(datos.filePath(QStringLiteral("export")));
    ui::ModExportarExcel::setVistaPrevia([](const QAbstractItemModel&, const office::XlsxExportOptions&) {});
    base::Clock::setServerNow(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
    // Both clocks and the generator's today below must stay on the same date, or the demo orders
    // shift against what the application takes as the present.
    base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
    demodb::Options o;
    o.outDir = datos.path();
    o.name = QStringLiteral("DEMO");
    o.today = QDate(2026, 3, 5);
    o.force = true;
    demodb::Generate(o);
    // The name must match the one just generated; abre uses it as well.
    ASSERT_TRUE(testsupport::abreEmbebida(QStringLiteral("DEMO"), QStringLiteral("ADMIN"), false));
    data::CargaConfiguracion();
}

// The hooks outlive the fixture object, so each is put back here, including the menu runner and
// the task loader that SetUp does not set but a test may. The databases are reset while the
// temporary folder still exists, since datos is removed only with the fixture.
void ListasFixture::TearDown() {
    ui::FrmMenus::setEjecutorMenu(nullptr);
    workorders::setCargaTareaDeOrden(nullptr);
    app::setConstructorPaginaOrdenes(nullptr);
    app::setConstructorPaginaNotasPedido(nullptr);
    app::setDialogoAcceso(nullptr);
    app::setIniciadorProcesos(nullptr);
    app::setLineaComando(QString());
    ui::ModExportarExcel::setCarpetaExportacion(QString());
    ui::ModExportarExcel::setVistaPrevia(nullptr);
    data::resetBasesDeDatos();
    data::resetSesion();
    data::resetConfiguracion();
    base::Clock::reset();
    base::setDataDirForTests(QString());
    ScriptedDialogsFixture::TearDown();
}

std::unique_ptr<app::frmMain> ListasFixture::abre(const QString& usuario, const QString& clave) {
    // Drops the connection and session SetUp opened, so that the window logs in by itself from the
    // command line.
    data::resetBasesDeDatos();
    data::resetSesion();
    data::resetConfiguracion();
    app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=DEMO;@Usuario=") + usuario + QStringLiteral(";@Password=") +
                         clave + QStringLiteral(";"));
    auto w = std::make_unique<app::frmMain>();
    w->Form_Load();
    w->resize(1280, 800);
    w->show();
    // Lets the pending show and layout events run before the test looks at the window.
    QApplication::processEvents();
    return w;
}

workorders::PaginaOrdenesTrabajo& ListasFixture::ordenes(app::frmMain& w) {
    auto* p = workorders::PaginaOrdenesDe(w);
    // Throwing ends the test with a message; returning a reference would need a page to exist.
    if (!p) throw std::runtime_error("la ventana no tiene la pagina de ordenes");
    return *p;
}

workorders::PaginaNotasPedidoLista& ListasFixture::notas(app::frmMain& w) {
    auto* p = workorders::PaginaNotasPedidoDe(w);
    if (!p) throw std::runtime_error("la ventana no tiene la pagina de notas de pedido");
    return *p;
}

// No rows and no recordset both give an empty list. Sorting here frees the callers' statements
// from needing an ORDER BY.
QStringList ListasFixture::columna(const QString& sql, const QVariantList& valores) {
    QStringList r;
    auto rs = data::gBaseDatos().AbreRecordset(sql, valores);
    while (rs && !rs->Eof()) {
        r << inhouse::gUtil().ValorCampo(rs->Fields().Item(0).Value());
        rs->MoveNext();
    }
    std::sort(r.begin(), r.end());
    return r;
}

QVariant ListasFixture::valor(const QString& sql, const QVariantList& valores) {
    auto rs = data::gBaseDatos().AbreRecordset(sql, valores);
    // With no row the result is an invalid variant, which converts to an empty text, zero or
    // false.
    return rs && !rs->Eof() ? rs->Fields().Item(0).Value() : QVariant();
}

// A failed ASSERT records the failure and returns from this method alone; the calling test goes
// on.
void ListasFixture::ejecuta(const QString& sql, const QVariantList& valores) {
    ASSERT_TRUE(data::gBaseDatos().EjecutaConsultaSQL(sql, valores)) << sql.toStdString();
}

QStringList ListasFixture::idsDe(const std::vector<workorders::FilaLista>& filas) {
    QStringList r;
    for (const auto& f : filas)
        if (!f.cabecera) r << f.clave.mid(4, 13);
    std::sort(r.begin(), r.end());
    return r;
}

QStringList ListasFixture::mensajes() const {
    QStringList r;
    for (const auto& q : dlg->questions())
        if (q.kind == QLatin1String("MsgBox")) r << q.prompt;
    return r;
}

} // namespace listastest
