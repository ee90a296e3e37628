/*
 * Gives each balances test its own program state: a company in a temporary folder, a small known
 * ledger, and replaced hooks for the page builder, the export folder and the access dialog. Tests
 * then open a window with abre, select the balances page with muestraSaldos, and read the result
 * through codigos and mensajes. The databases, session, configuration and hooks are shared by the
 * whole process, so what SetUp installs TearDown has to take back before the next test.
 */
#include "SaldosFixture.h"
#include "support/ProgramaEnCarpeta.h"

#include "app/Inicio.h"
#include "app/ConfigRegional.h"
#include "app/MenuExes.h"
#include "base/Paths.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "schema/Procedures.h"
#include "ui/ModExportarExcel.h"
#include "tools/demodb/DemoGenerator.h"

#include <QSettings>

namespace accountstest {

void SaldosFixture::SetUp() {
    // The base comes first, then the databases, because sqlite() and asiento() below work through
    // dbs.
    ScriptedDialogsFixture::SetUp();
    dbs = testsupport::iniciaProgramaEnCarpeta(datos);
    app::setConstructorPaginaSaldos(&accounts::ConstruyePaginaSaldos);
    ui::ModExportarExcel::setCarpetaExportacion(datos.filePath(QStringLiteral("export")));
    // Answers the access dialog with a refusal, so a login that fails does not wait for an
    // operator.
    app::setDialogoAcceso([](data::DatosDialogoAcceso& d) { d.Aceptar = false; });
    // Clears the lines the test company comes with, so the balances come from the lines below
    // alone.
    sqlite(QStringLiteral("DELETE FROM MV_ASIENTOS"));
    // Across both units this account has debits of 2500.50 and credits of 200, a balance of
    // 2300.50; unit 2 alone gives 800. The next two customers supply a negative balance, -50, and
    // a zero one.
    asiento(QStringLiteral("1120100001"), QStringLiteral("D"), 1500.50, QStringLiteral("   1"));
    asiento(QStringLiteral("1120100001"), QStringLiteral("D"), 1000, QStringLiteral("   2"));
    asiento(QStringLiteral("1120100001"), QStringLiteral("H"), 200, QStringLiteral("   2"));
    asiento(QStringLiteral("1120100002"), QStringLiteral("D"), 100, QStringLiteral("   1"));
    asiento(QStringLiteral("1120100002"), QStringLiteral("H"), 150, QStringLiteral("   1"));
    asiento(QStringLiteral("1120100003"), QStringLiteral("D"), 300, QStringLiteral("   1"));
    asiento(QStringLiteral("1120100003"), QStringLiteral("H"), 300, QStringLiteral("   1"));
    asiento(QStringLiteral("2110100001"), QStringLiteral("H"), 5000, QStringLiteral("   1"));
    asiento(QStringLiteral("2110100002"), QStringLiteral("D"), 10, QStringLiteral("   2"));
    asiento(QStringLiteral("2110100002"), QStringLiteral("H"), 20, QStringLiteral("   2"));
}

void SaldosFixture::TearDown() {
    // The program's shared state is reset while dbs and the data folder still exist; the base
    // fixture is torn down last, in reverse of SetUp.
    data::resetBasesDeDatos();
    data::resetSesion();
    data::resetConfiguracion();
    app::setDialogoAcceso(nullptr);
    app::setConstructorPaginaSaldos(nullptr);
    ui::ModExportarExcel::setCarpetaExportacion(QString());
    dbs.reset();
    base::setDataDirForTests(QString());
    ScriptedDialogsFixture::TearDown();
}

// Only account, side, amount and unit vary. The date and voucher are the same on each line, so
// tests must not tell lines apart by them.
void SaldosFixture::asiento(const QString& cuenta, const QString& dh, double importe, const QString& unidad) {
    sqlite(QStringLiteral(
               "INSERT INTO MV_ASIENTOS (CUENTA, [DEBE-HABER], IMPORTE, UNEGOCIO, FECHA, TC, SUCURSAL, NUMERO, LETRA) "
               "VALUES (?, ?, ?, ?, '2026-03-01 00:00:00', 'FC', '0001', '00000001', 'A')"),
           {cuenta, dh, importe, unidad});
}

std::unique_ptr<app::frmMain> SaldosFixture::abreSobreDemo() {
    demodb::Options o;
    o.outDir = base::dataDir();
    o.name = QStringLiteral("DEMO");
    o.force = true;
    demodb::Generate(o);
    // The command line is set before the window loads, as it names the company and user to start
    // with.
    app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=DEMO;@Usuario=ADMIN;@Password=ADMIN;"));
    data::resetBasesDeDatos();
    auto w = std::make_unique<app::frmMain>();
    w->Form_Load();
    w->resize(1280, 800);
    w->show();
    return w;
}

// The window is loaded but not shown; a test that depends on geometry or visible rows resizes and
// shows it itself.
std::unique_ptr<app::frmMain> SaldosFixture::abre(const QString& usuario, const QString& clave, const QString& base) {
    // Each window starts from a program that has not connected yet.
    data::resetBasesDeDatos();
    data::resetSesion();
    data::resetConfiguracion();
    app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=") + base + QStringLiteral(";@Usuario=") + usuario +
                         QStringLiteral(";@Password=") + clave + QStringLiteral(";"));
    auto w = std::make_unique<app::frmMain>();
    w->Form_Load();
    return w;
}

accounts::PaginaSaldosCuentas& SaldosFixture::pagina(app::frmMain& w) {
    accounts::PaginaSaldosCuentas* p = accounts::PaginaDe(w);
    // Throwing lets callers use a reference without a null check, and the test fails with this
    // text.
    if (!p) throw std::runtime_error("la ventana no tiene la pagina de saldos");
    return *p;
}

void SaldosFixture::muestraSaldos(app::frmMain& w) { w.Pestanas()->setCurrentIndex(app::pagina::Saldos); }

QStringList SaldosFixture::codigos(app::frmMain& w) {
    QStringList r;
    const accounts::ModeloSaldos* m = pagina(w).Modelo();
    // Follows the model's current order, so after a header click the codes come back as sorted.
    for (int i = 0; i < m->rowCount(); ++i) r << m->Texto(i, accounts::ModeloSaldos::Codigo);
    return r;
}

QStringList SaldosFixture::mensajes() const {
    QStringList r;
    // Keeps message boxes only, in the order asked. They pile up until the test calls
    // dlg->clear().
    for (const auto& q : dlg->questions())
        if (q.kind == QLatin1String("MsgBox")) r << q.prompt;
    return r;
}

} // namespace accountstest
